// Assimp scenes turned into the host's flat model and animation.
#include "hostsim/assimp_import.h"

#include <assimp/config.h>
#include <assimp/postprocess.h>

#include <algorithm>
#include <assimp/Importer.hpp>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace hostsim {
namespace {

using NodesByName = std::unordered_map<std::string, const aiNode*>;
using NodeSet = std::unordered_set<const aiNode*>;

// Stands in twice: as ticks per second when an animation states no positive rate, and as frames
// per second when DefaultFps rejects the stated one.
constexpr double kFallbackTickRate = 30.0;
// Together with kRawPoseBytes, this lets FitsRawAnim bound the encoded size, because HostAnim
// counts its raw bytes in an int32.
constexpr size_t kRawAnimHeaderBytes = 16;
constexpr size_t kRawPoseBytes = 12 * sizeof(float);

// Visits a node before its children. BuildSkeleton and CollectAnimatedNodes depend on that order
// to find a parent's number when its child arrives. The visitor is taken by reference, so callers
// pass a named lambda.
template <typename Visit>
void ForEachNode(const aiNode* node, Visit& visit) {
  visit(node);
  for (unsigned i = 0; i < node->mNumChildren; ++i) ForEachNode(node->mChildren[i], visit);
}

// The first node of a name in depth-first order wins, as with aiNode::FindNode.
NodesByName IndexNodesByName(const aiScene& scene) {
  NodesByName byName;
  // emplace leaves an existing entry alone, which is what makes the first node of a duplicated
  // name win.
  auto add = [&](const aiNode* node) { byName.emplace(node->mName.C_Str(), node); };
  ForEachNode(scene.mRootNode, add);
  return byName;
}

const aiNode* FindNode(const NodesByName& byName, const aiString& name) {
  const auto found = byName.find(name.C_Str());
  return found == byName.end() ? nullptr : found->second;
}

// A mesh referenced by two nodes yields two instances, and each is later baked with its own node's
// transform. The pointers belong to the scene.
struct MeshInstance {
  const aiNode* node;
  const aiMesh* mesh;
};

std::vector<MeshInstance> MeshInstances(const aiScene& scene) {
  std::vector<MeshInstance> instances;
  auto add = [&](const aiNode* node) {
    for (unsigned i = 0; i < node->mNumMeshes; ++i) {
      // A mesh number outside the scene's array is skipped instead of being read.
      if (node->mMeshes[i] < scene.mNumMeshes) {
        instances.push_back({node, scene.mMeshes[node->mMeshes[i]]});
      }
    }
  };
  ForEachNode(scene.mRootNode, add);
  return instances;
}

// A vertex counts as weighted when a bone that names an existing node gives it a positive weight.
// A mesh with vertices but no bones therefore returns true, and a mesh with no vertices returns
// false. BuildSkeleton uses the answer to decide whether the mesh's own node must become a joint.
bool HasUnweightedVertex(const aiMesh& mesh, const NodesByName& byName) {
  std::vector<bool> weighted(mesh.mNumVertices, false);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone& bone = *mesh.mBones[b];
    // AddBoneWeights drops the weights of such a bone, so they must not count here either.
    // Otherwise a vertex could end up with no influence while its mesh node is absent from the
    // skeleton.
    if (FindNode(byName, bone.mName) == nullptr) continue;
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight& weight = bone.mWeights[w];
      if (weight.mVertexId < mesh.mNumVertices && weight.mWeight > 0) {
        weighted[weight.mVertexId] = true;
      }
    }
  }
  return std::find(weighted.begin(), weighted.end(), false) != weighted.end();
}

NodeSet NodesNamedByBones(const aiScene& scene, const NodesByName& byName) {
  NodeSet nodes;
  for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
    const aiMesh& mesh = *scene.mMeshes[m];
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
      if (const aiNode* node = FindNode(byName, mesh.mBones[b]->mName)) nodes.insert(node);
    }
  }
  return nodes;
}

// Reads the channels of all animations, not just the one to be exported, so the skeleton does not
// change with the chosen animation.
NodeSet NodesNamedByChannels(const aiScene& scene, const NodesByName& byName) {
  NodeSet nodes;
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation& animation = *scene.mAnimations[a];
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
      if (const aiNode* node = FindNode(byName, animation.mChannels[c]->mNodeName)) {
        nodes.insert(node);
      }
    }
  }
  return nodes;
}

// Closes the set upwards, so each joint's chain reaches the scene root without gaps.
void AddAncestors(NodeSet& nodes) {
  // Iterates over a copy because inserting into an unordered_set can rehash it and invalidate the
  // iterators of a running loop.
  const std::vector<const aiNode*> named(nodes.begin(), nodes.end());
  for (const aiNode* node : named) {
    for (const aiNode* up = node->mParent; up != nullptr; up = up->mParent) nodes.insert(up);
  }
}

aiVector3D TransformNormal(const aiMatrix3x3& normalMatrix, const aiVector3D& normal) {
  aiVector3D n = normalMatrix * normal;
  const float length = n.Length();
  // Written as !(length > 0) so that a NaN length is caught as well as zero. Dividing by such a
  // length would spread NaN or infinity into the model.
  if (!(length > 0) || !std::isfinite(length)) return aiVector3D(0, 0, 0);
  return n / length;
}

std::string MaterialName(const aiScene& scene, const aiMesh& mesh) {
  if (mesh.mMaterialIndex >= scene.mNumMaterials) return std::string();
  aiString name;
  if (scene.mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_NAME, name) != AI_SUCCESS) {
    return std::string();
  }
  return name.C_Str();
}

using Influence = std::pair<int32_t, float>;  // joint, weight

// Adds to an existing entry when the joint is already listed, as happens when two bones of a mesh
// share a name. Without the merge one joint could take several of the four slots.
void AddInfluence(std::vector<Influence>& influences, int32_t joint, float weight) {
  for (Influence& influence : influences) {
    if (influence.first == joint) {
      influence.second += weight;
      return;
    }
  }
  influences.emplace_back(joint, weight);
}

// Keeps the four strongest, scaled to sum 1; a vertex nothing holds follows
// `rigidJoint` alone.
void PackStrongestFour(std::vector<Influence> influences, int32_t rigidJoint,
                       std::vector<int32_t>& indices, std::vector<float>& weights) {
  // Equal weights are ordered by joint number. AddInfluence leaves each joint in the list once, so
  // the order is total and the same input gives the same four.
  std::sort(influences.begin(), influences.end(), [](const Influence& a, const Influence& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  });
  if (influences.size() > 4) influences.resize(4);
  // The sum is taken after the cut, so the kept weights are scaled up to make good the dropped
  // ones. For 0.5, 0.3, 0.2, 0.1 and 0.05 the last is dropped, the sum is 1.1, and 0.5 becomes
  // about 0.4545.
  float sum = 0;
  for (const Influence& influence : influences) sum += influence.second;
  // Both tests read the same unchanged sum, so the list must be replaced before sum is set to 1. A
  // rigidJoint of -1 becomes joint 0, which keeps the stored number a valid index.
  if (!(sum > 0)) influences.assign(1, Influence(std::max(rigidJoint, 0), 1.0f));
  if (!(sum > 0)) sum = 1;
  // Pushes four pairs whatever the list length, padding with joint 0 at weight 0, because readers
  // find vertex v at position v * 4.
  for (size_t slot = 0; slot < 4; ++slot) {
    const bool used = slot < influences.size();
    indices.push_back(used ? influences[slot].first : 0);
    weights.push_back(used ? influences[slot].second / sum : 0.0f);
  }
}

void AddBoneWeights(const aiMesh& mesh, const aiNode* meshNode, const Skeleton& skeleton,
                    const NodesByName& byName, MeshDesc& desc, std::vector<std::string>& warnings) {
  // Weights arrive per bone but are stored per vertex, so they are gathered into one list per
  // vertex first and packed afterwards.
  std::vector<std::vector<Influence>> influences(mesh.mNumVertices);
  for (unsigned b = 0; b < mesh.mNumBones; ++b) {
    const aiBone& bone = *mesh.mBones[b];
    const aiNode* node = FindNode(byName, bone.mName);
    const int joint = node != nullptr ? skeleton.Find(node) : -1;
    if (joint < 0) {
      const std::string warning = std::string("bone \"") + bone.mName.C_Str() + "\" of mesh \"" +
                                  mesh.mName.C_Str() + "\" names no node; its weights are dropped";
      // A mesh placed by several nodes comes through here once per placement, so the same text is
      // recorded a single time.
      if (std::find(warnings.begin(), warnings.end(), warning) == warnings.end()) {
        warnings.push_back(warning);
      }
      continue;
    }
    for (unsigned w = 0; w < bone.mNumWeights; ++w) {
      const aiVertexWeight& weight = bone.mWeights[w];
      // Must accept the same weights as HasUnweightedVertex. A vertex left empty here is then one
      // for which BuildSkeleton has already made the mesh's node a joint.
      if (weight.mVertexId < mesh.mNumVertices && weight.mWeight > 0) {
        AddInfluence(influences[weight.mVertexId], joint, weight.mWeight);
      }
    }
  }
  std::vector<int32_t> indices;
  std::vector<float> weights;
  // May be -1 when the mesh's node is no joint. That happens for meshes whose vertices are all
  // weighted, and PackStrongestFour then has no need of it.
  const int32_t rigidJoint = skeleton.Find(meshNode);
  for (const std::vector<Influence>& vertex : influences) {
    PackStrongestFour(vertex, rigidJoint, indices, weights);
  }
  desc.boneIndices = std::move(indices);
  desc.boneWeights = std::move(weights);
}

// Bakes the node's global transform into the vertices, so positions come out in model space, the
// same space as the bones' absolute matrices.
void AddGeometry(const aiMesh& mesh, const aiMatrix4x4& global, MeshDesc& desc) {
  // Normals need the inverse transpose: under uneven scaling the plain matrix would tilt them off
  // the surface. The translation is left out by the 3x3 conversion.
  const aiMatrix3x3 normalMatrix = aiMatrix3x3(global).Inverse().Transpose();
  std::vector<float> positions, normals, texCoords;
  for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
    const aiVector3D p = global * mesh.mVertices[v];
    positions.insert(positions.end(), {p.x, p.y, p.z});
    if (mesh.HasNormals()) {
      const aiVector3D n = TransformNormal(normalMatrix, mesh.mNormals[v]);
      normals.insert(normals.end(), {n.x, n.y, n.z});
    }
    if (mesh.HasTextureCoords(0)) {
      // Assimp puts the origin at the bottom left, the host at the top left.
      const aiVector3D& uv = mesh.mTextureCoords[0][v];
      texCoords.insert(texCoords.end(), {uv.x, 1.0f - uv.y});
    }
  }
  desc.positions = std::move(positions);
  // A missing channel becomes nullopt and not an empty vector, so it stays distinct from a mesh
  // that has normals but no vertices. Texture coordinates follow the same rule.
  desc.normals =
      mesh.HasNormals() ? std::optional<std::vector<float>>(std::move(normals)) : std::nullopt;
  desc.texCoords = mesh.HasTextureCoords(0)
                       ? std::optional<std::vector<float>>(std::move(texCoords))
                       : std::nullopt;
}

// The indices are relative to this mesh's own vertices. A face without exactly three corners is
// left out, which keeps the list in whole triples.
std::vector<int32_t> Triangles(const aiMesh& mesh) {
  std::vector<int32_t> triangles;
  for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
    const aiFace& face = mesh.mFaces[f];
    if (face.mNumIndices != 3) continue;
    for (unsigned i = 0; i < 3; ++i) triangles.push_back(static_cast<int32_t>(face.mIndices[i]));
  }
  return triangles;
}

// Sampling ----------------------------------------------------------------

template <typename Key, typename Value, typename Blend>
Value SampleKeys(const Key* keys, unsigned count, double ticks, const Value& fallback,
                 Blend blend) {
  // Keys must be sorted by time. With no keys the fallback is returned, and times outside the
  // track hold its first or last value without extrapolating.
  if (count == 0) return fallback;
  if (ticks <= keys[0].mTime) return keys[0].mValue;
  if (ticks >= keys[count - 1].mTime) return keys[count - 1].mValue;
  // Finds the first key later than ticks. The two returns above guarantee that it is neither the
  // first key nor the end, so next[-1] exists. With keys at 0, 10 and 20 and ticks at 12.5, before
  // is 10, next is 20 and the factor is 0.25.
  const Key* next = std::upper_bound(keys, keys + count, ticks,
                                     [](double t, const Key& key) { return t < key.mTime; });
  const Key& before = next[-1];
  const double span = next->mTime - before.mTime;
  const float factor = span > 0 ? static_cast<float>((ticks - before.mTime) / span) : 0.0f;
  return blend(before.mValue, next->mValue, factor);
}

aiVector3D Lerp(const aiVector3D& a, const aiVector3D& b, float factor) {
  return a + (b - a) * factor;
}

aiQuaternion Slerp(const aiQuaternion& a, const aiQuaternion& b, float factor) {
  aiQuaternion out;
  aiQuaternion::Interpolate(out, a, b, factor);
  return out.Normalize();
}

// A channel replaces the node's own transform and is not added to it. A node without a channel
// keeps its stored transform for the whole animation.
aiMatrix4x4 AnimatedLocal(const aiNode* node, const aiNodeAnim* channel, double ticks) {
  if (channel == nullptr) return node->mTransformation;
  aiVector3D scaling, position;
  aiQuaternion rotation;
  // The decomposed parts serve as fallbacks per track: a channel with rotation keys alone keeps
  // the node's own position and scaling.
  node->mTransformation.Decompose(scaling, rotation, position);
  position = SampleKeys(channel->mPositionKeys, channel->mNumPositionKeys, ticks, position, Lerp);
  rotation = SampleKeys(channel->mRotationKeys, channel->mNumRotationKeys, ticks, rotation, Slerp);
  scaling = SampleKeys(channel->mScalingKeys, channel->mNumScalingKeys, ticks, scaling, Lerp);
  // Files store keys a little off unit length; a pose is a pure rotation.
  return aiMatrix4x4(scaling, rotation.Normalize(), position);
}

// Every node of the scene, parents first, with its channel in one animation.
struct AnimatedNodes {
  std::vector<const aiNode*> nodes;
  // Index of the parent within nodes, or -1 for the scene root; smaller than the node's own index.
  std::vector<int> parents;
  // Null where the animation does not touch the node.
  std::vector<const aiNodeAnim*> channels;
  std::unordered_map<const aiNode*, size_t> positions;
};

AnimatedNodes CollectAnimatedNodes(const aiScene& scene, const aiAnimation& animation) {
  AnimatedNodes table;
  auto add = [&](const aiNode* node) {
    // The root's null parent is not in the map, so it gets -1. Any other parent was added earlier
    // by the parents-first walk.
    const auto parent = table.positions.find(node->mParent);
    table.parents.push_back(parent == table.positions.end() ? -1
                                                            : static_cast<int>(parent->second));
    table.positions.emplace(node, table.nodes.size());
    table.nodes.push_back(node);
  };
  ForEachNode(scene.mRootNode, add);
  table.channels.assign(table.nodes.size(), nullptr);
  const NodesByName byName = IndexNodesByName(scene);
  for (unsigned c = 0; c < animation.mNumChannels; ++c) {
    const aiNodeAnim* channel = animation.mChannels[c];
    const aiNode* node = FindNode(byName, channel->mNodeName);
    if (node == nullptr) continue;
    const aiNodeAnim*& slot = table.channels[table.positions.at(node)];
    // When two channels name the same node, the first one is kept.
    if (slot == nullptr) slot = channel;
  }
  return table;
}

void ComposeGlobals(const AnimatedNodes& table, double ticks, std::vector<aiMatrix4x4>& globals) {
  globals.resize(table.nodes.size());
  // One forward pass is enough because a parent's global matrix is finished before its children
  // read it. The caller keeps the vector between frames, so its storage is reused.
  for (size_t i = 0; i < table.nodes.size(); ++i) {
    const aiMatrix4x4 local = AnimatedLocal(table.nodes[i], table.channels[i], ticks);
    globals[i] = table.parents[i] < 0 ? local : globals[table.parents[i]] * local;
  }
}

// Listing and options -------------------------------------------------------

int FindAnimation(const aiScene& scene, const std::string& nameOrIndex) {
  // Names are tried before numbers, so an animation called "2" is chosen over the one at index 2.
  // Among equal names the first wins.
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    if (nameOrIndex == scene.mAnimations[a]->mName.C_Str()) return static_cast<int>(a);
  }
  // The limit of nine digits keeps std::stoi within int: the largest value let through is
  // 999,999,999.
  if (nameOrIndex.empty() || nameOrIndex.find_first_not_of("0123456789") != std::string::npos ||
      nameOrIndex.size() > 9) {
    return -1;
  }
  const int index = std::stoi(nameOrIndex);
  return index < static_cast<int>(scene.mNumAnimations) ? index : -1;
}

// Checks that header and poses fit an int32 byte count. The limit is (2,147,483,647 - 16) / 48 =
// 44,739,242 poses, so 100 joints allow 447,392 frames. The largest int32 is refused outright
// because FrameCount returns it for a count it had to clamp.
bool FitsRawAnim(int32_t frames, size_t joints) {
  const size_t limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  return frames < std::numeric_limits<int32_t>::max() &&
         static_cast<size_t>(frames) * joints <= (limit - kRawAnimHeaderBytes) / kRawPoseBytes;
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  std::replace(text.begin(), text.end(), '\r', ' ');
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The format must consume exactly one double. Output beyond 63 characters is cut off.
std::string Format(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

// Triangulate splits polygons, and SortByPType separates primitive types so that the removal
// property set in the AssimpFile constructor can discard points and lines. Smooth normals are
// generated for meshes that come without any.
unsigned AssimpImportFlags() {
  return aiProcess_Triangulate | aiProcess_JoinIdenticalVertices | aiProcess_GenSmoothNormals |
         aiProcess_LimitBoneWeights | aiProcess_SortByPType;
}

AssimpFile::AssimpFile() : importer_(std::make_unique<Assimp::Importer>()) {
  // Points and lines have no place in a triangle list.
  importer_->SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
}

AssimpFile::~AssimpFile() = default;

// The importer owns the scene, so another Read or the end of this object invalidates the scene and
// the aiNode pointers taken from it, including those in a Skeleton. On failure error is never
// empty.
bool AssimpFile::Read(const std::string& path, std::string& error) {
  scene_ = importer_->ReadFile(path, AssimpImportFlags());
  if (scene_ == nullptr) {
    error = OneLine(importer_->GetErrorString());
    if (error.empty()) error = "Assimp read no scene";
    return false;
  }
  if (scene_->mRootNode == nullptr) {
    scene_ = nullptr;
    error = "the file holds no node hierarchy";
    return false;
  }
  return true;
}

// A joint's number is its position in nodes; -1 means the node is no joint. The search is linear.
int Skeleton::Find(const aiNode* node) const {
  const auto found = std::find(nodes.begin(), nodes.end(), node);
  return found == nodes.end() ? -1 : static_cast<int>(found - nodes.begin());
}

// Nodes named by mesh bones decide the joints; animation channels are consulted if there are none.
// For Root > Hip > Knee with a mesh fully weighted to Knee, Hip and Root join as ancestors, giving
// numbers 0, 1, 2 and parents -1, 0, 1.
Skeleton BuildSkeleton(const aiScene& scene) {
  const NodesByName byName = IndexNodesByName(scene);
  NodeSet joints = NodesNamedByBones(scene, byName);
  if (joints.empty()) joints = NodesNamedByChannels(scene, byName);
  // Must precede the mesh loop below. Otherwise the unweighted meshes of a static scene would make
  // joints of their own nodes and give the model a skeleton.
  if (joints.empty()) return {};
  for (const MeshInstance& instance : MeshInstances(scene)) {
    if (HasUnweightedVertex(*instance.mesh, byName)) joints.insert(instance.node);
  }
  // Runs after the mesh nodes are added so that their ancestors are included too.
  AddAncestors(joints);

  Skeleton skeleton;
  std::unordered_map<const aiNode*, int> positions;
  auto add = [&](const aiNode* node) {
    if (joints.count(node) == 0) return;
    int parent = -1;
    // positions holds joints already visited, so a parent's number is lower than its child's.
    for (const aiNode* up = node->mParent; up != nullptr && parent < 0; up = up->mParent) {
      const auto found = positions.find(up);
      if (found != positions.end()) parent = found->second;
    }
    positions.emplace(node, static_cast<int>(skeleton.nodes.size()));
    skeleton.nodes.push_back(node);
    skeleton.parents.push_back(parent);
  };
  ForEachNode(scene.mRootNode, add);
  return skeleton;
}

// Assimp names elements by row letter and column number, with the translation in column 4, while
// Matrix43 stores one axis after another. Reading column by column makes the switch: a translation
// of (5, 6, 7) lands in m[9] to m[11]. The bottom row is dropped, so the matrix must be affine.
Matrix43 ToMatrix43(const aiMatrix4x4& m) {
  return Matrix43{{m.a1, m.b1, m.c1, m.a2, m.b2, m.c2, m.a3, m.b3, m.c3, m.a4, m.b4, m.c4}};
}

// Multiplies ancestors on from the left, up to and including the scene root. It uses the stored
// transforms, so this is the rest pose and not an animated one.
aiMatrix4x4 GlobalTransform(const aiNode* node) {
  aiMatrix4x4 global = node->mTransformation;
  for (const aiNode* up = node->mParent; up != nullptr; up = up->mParent) {
    global = up->mTransformation * global;
  }
  return global;
}

ModelDesc BuildModel(const aiScene& scene, const Skeleton& skeleton,
                     std::vector<std::string>& warnings) {
  const NodesByName byName = IndexNodesByName(scene);
  ModelDesc model;
  for (size_t j = 0; j < skeleton.nodes.size(); ++j) {
    BoneDesc bone;
    bone.name = skeleton.nodes[j]->mName.C_Str();
    bone.index = static_cast<int32_t>(j);
    bone.parent = skeleton.parents[j];
    bone.absolute = ToMatrix43(GlobalTransform(skeleton.nodes[j]));
    model.bones.push_back(std::move(bone));
  }
  for (const MeshInstance& instance : MeshInstances(scene)) {
    const aiMesh& mesh = *instance.mesh;
    MeshDesc desc;
    desc.name = std::string(mesh.mName.C_Str());
    desc.material = MaterialName(scene, mesh);
    AddGeometry(mesh, GlobalTransform(instance.node), desc);
    // Without joints there is nothing for an index to refer to, so both arrays stay absent instead
    // of being filled with joint 0.
    if (skeleton.nodes.empty()) {
      desc.boneIndices = std::nullopt;
      desc.boneWeights = std::nullopt;
    } else {
      AddBoneWeights(mesh, instance.node, skeleton, byName, desc, warnings);
    }
    AddMesh(model, std::move(desc), Triangles(mesh));
  }
  return model;
}

double TickRate(const aiAnimation& animation) {
  return animation.mTicksPerSecond > 0 ? animation.mTicksPerSecond : kFallbackTickRate;
}

// Assimp reports a file's time unit as its tick rate: for BVH and FBX that is
// the file's frame rate, but X files count 4,800 ticks a second and glTF
// counts milliseconds.  Rates above this are time units, not frame rates.
constexpr double kMaxFileFrameRate = 240.0;

double DefaultFps(const aiAnimation& animation) {
  // A rate of 120 is kept, while 4,800, 1,000 or 0 gives 30.
  const double rate = animation.mTicksPerSecond;
  return rate > 0 && rate <= kMaxFileFrameRate ? rate : kFallbackTickRate;
}

int32_t FrameCount(const aiAnimation& animation, double fps) {
  // Converts ticks to seconds and then to frames. Both ends of the span get a frame: 60 ticks at
  // 30 ticks a second and 30 fps give 60 intervals, hence 61 frames.
  const double frames = animation.mDuration * fps / TickRate(animation);
  // Also catches NaN; an animation without length still has one pose.
  if (!(frames > 0)) return 1;
  // The small allowance keeps a duration that is a whole number of frames
  // from losing its last frame to rounding.
  const double whole = std::floor(frames + 1e-6) + 1;
  // Clamps before the cast because converting an out-of-range double to int32 is undefined
  // behaviour.
  const double limit = std::numeric_limits<int32_t>::max();
  return whole >= limit ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(whole);
}

AnimDesc SampleAnimation(const aiScene& scene, const Skeleton& skeleton,
                         const aiAnimation& animation, double fps) {
  // The skeleton must have been built from this same scene, or the at() lookup below throws.
  const AnimatedNodes table = CollectAnimatedNodes(scene, animation);
  std::vector<size_t> jointNodes;
  for (const aiNode* node : skeleton.nodes) jointNodes.push_back(table.positions.at(node));

  AnimDesc anim;
  anim.boneCount = static_cast<int32_t>(skeleton.nodes.size());
  anim.frameCount = FrameCount(animation, fps);
  anim.poses.reserve(static_cast<size_t>(anim.boneCount) * anim.frameCount);
  std::vector<aiMatrix4x4> globals;
  for (int32_t f = 0; f < anim.frameCount; ++f) {
    // Keeps the last frame from landing past the end when FrameCount's allowance has rounded up.
    const double ticks = std::min(f * TickRate(animation) / fps, animation.mDuration);
    ComposeGlobals(table, ticks, globals);
    for (size_t j = 0; j < jointNodes.size(); ++j) {
      const aiMatrix4x4& global = globals[jointNodes[j]];
      const int parent = skeleton.parents[j];
      if (parent < 0) {
        anim.poses.push_back(ToMatrix43(global));
      } else {
        // Inverse() works in place, so it is applied to a copy; other joints still need the
        // parent's global matrix. The product expresses the joint relative to its parent, whereas
        // a root joint keeps its full global transform.
        aiMatrix4x4 inverseParent = globals[jointNodes[parent]];
        inverseParent.Inverse();
        anim.poses.push_back(ToMatrix43(inverseParent * global));
      }
    }
  }
  return anim;
}

bool ImportModelFile(const std::string& path, const ImportOptions& options, ImportedModel& imported,
                     std::string& error) {
  // The scene is freed when this function returns, so what goes into imported must be copies and
  // not pointers into the scene.
  AssimpFile file;
  if (!file.Read(path, error)) return false;
  const aiScene& scene = file.scene();
  const Skeleton skeleton = BuildSkeleton(scene);
  imported.model = BuildModel(scene, skeleton, imported.warnings);
  // Summaries are made for all animations before one is chosen, so they are filled in even when
  // the choice below fails.
  for (unsigned a = 0; a < scene.mNumAnimations; ++a) {
    const aiAnimation& animation = *scene.mAnimations[a];
    AnimationSummary summary;
    summary.name = animation.mName.C_Str();
    summary.durationTicks = animation.mDuration;
    summary.ticksPerSecond = animation.mTicksPerSecond;
    summary.fps = options.fps.value_or(DefaultFps(animation));
    summary.frameCount = FrameCount(animation, summary.fps);
    imported.animations.push_back(summary);
  }
  // A file without animations is fine unless one was asked for by name or number; that request
  // goes on to the error below.
  if (options.noAnimation || (scene.mNumAnimations == 0 && !options.animation)) return true;

  const int chosen = options.animation ? FindAnimation(scene, *options.animation) : 0;
  // Reached with options.animation set, since the default choice is 0; that is why it can be
  // dereferenced in the message.
  if (chosen < 0) {
    error = "no animation \"" + *options.animation + "\" in " + path + " (it has " +
            std::to_string(scene.mNumAnimations) + ")";
    return false;
  }
  // A model without joints has nothing to animate; the plug-in refuses it.
  if (skeleton.nodes.empty()) return true;
  const AnimationSummary& summary = imported.animations[chosen];
  // Checked before sampling, which would otherwise try to hold the oversized pose list in memory.
  if (!FitsRawAnim(summary.frameCount, skeleton.nodes.size())) {
    error = "animation \"" + summary.name + "\" is too long at " + Format("%g", summary.fps) +
            " frames per second";
    return false;
  }
  // Set even when sampling is turned off, so a caller can learn the length without paying for the
  // poses.
  imported.frameCount = summary.frameCount;
  if (options.sampleAnimation) {
    imported.rawAnim =
        EncodeAnim(SampleAnimation(scene, skeleton, *scene.mAnimations[chosen], summary.fps));
  }
  return true;
}

// The animation numbers printed here are the ones FindAnimation accepts.
std::string DescribeModel(const ImportedModel& imported) {
  const ModelDesc& model = imported.model;
  std::string text = "meshes: " + std::to_string(model.meshes.size()) + "\n";
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const MeshDesc& mesh = model.meshes[m];
    text += "  " + std::to_string(m) + " \"" + mesh.name.value_or("") +
            "\": " + std::to_string(mesh.positions ? mesh.positions->size() / 3 : 0) +
            " vertices, " + std::to_string(mesh.triangleCount) + " triangles, material \"" +
            mesh.material.value_or("") + "\"\n";
  }
  text += "joints: " + std::to_string(model.bones.size()) + "\n";
  for (size_t j = 0; j < model.bones.size(); ++j) {
    const BoneDesc& bone = model.bones[j];
    text += "  " + std::to_string(j) + " \"" + bone.name + "\" ";
    text += bone.parent < 0 ? std::string("root")
                            : "parent " + std::to_string(bone.parent) + " \"" +
                                  model.bones[bone.parent].name + "\"";
    text += "\n";
  }
  text += "animations: " + std::to_string(imported.animations.size()) + "\n";
  for (size_t a = 0; a < imported.animations.size(); ++a) {
    const AnimationSummary& animation = imported.animations[a];
    // Applies the same fallback as TickRate, since a summary and not the aiAnimation is at hand.
    // With 60 ticks, no rate and the default fps, the line reads 60 ticks at 30 ticks/s (assumed)
    // = 2 s, 61 frames at 30 fps.
    const double tickRate =
        animation.ticksPerSecond > 0 ? animation.ticksPerSecond : kFallbackTickRate;
    text += "  " + std::to_string(a) + " \"" + animation.name +
            "\": " + Format("%g", animation.durationTicks) + " ticks at " +
            (animation.ticksPerSecond > 0 ? Format("%g", animation.ticksPerSecond) + " ticks/s"
                                          : Format("%g", tickRate) + " ticks/s (assumed)") +
            " = " + Format("%g", animation.durationTicks / tickRate) + " s, " +
            std::to_string(animation.frameCount) + " frames at " + Format("%g", animation.fps) +
            " fps\n";
  }
  return text;
}

}  // namespace hostsim
