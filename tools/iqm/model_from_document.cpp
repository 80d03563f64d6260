/*
 * Builds the records of an IQM model from a parsed document and its collected frames, or refuses
 * with a reason. ModelFromDocument checks the counts, finds a joint order, lays out the geometry,
 * and then fills the skeleton, blends, vertex attributes, adjacency, animations and bounds. Two
 * mappings tie these steps together: newIndex takes a document joint to its written place, and
 * geometry.source takes a written vertex to the document vertex it copies. The document's vertex
 * arrays are freed after their last use, so a step moved later can find its input empty.
 */
#include "tools/iqm/model_from_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "tools/common/reader_limits.h"
#include "tools/common/text.h"
#include "tools/iqe_document/skinning.h"
#include "tools/iqm/adjacency.h"
#include "tools/iqm/blend_weights.h"
#include "tools/iqm/cache_order.h"
#include "tools/iqm/format.h"
#include "tools/iqm/frame_bounds.h"
#include "tools/iqm/frame_collector.h"
#include "tools/iqm/joint_order.h"
#include "tools/iqm/loadable.h"
#include "tools/iqm/mesh_geometry.h"
#include "tools/iqm/mesh_split.h"
#include "tools/iqm/refusal.h"
#include "tools/iqm/shear_warnings.h"
#include "tools/iqm/tangents.h"

namespace iqm {

namespace {

using iqe_document::Document;

constexpr uint64_t kMost32 = std::numeric_limits<uint32_t>::max();

// Runs before anything is emptied, so a refusal here leaves the document whole. Later steps index
// basePoses by joint and blends by vertex without looking at the sizes again, and so rely on the
// equalities tested here.
bool CheckCounts(const Document& doc, std::string& error) {
  if (!doc.hasGeometry) return RefuseToWrite(error, "the document was read without its geometry");
  if (doc.joints.size() > common::kMostJoints) {
    return RefuseToWrite(error, std::to_string(doc.joints.size()) +
                                    " joints; IQM's blend indexes are bytes, so at most " +
                                    std::to_string(common::kMostJoints));
  }
  if (doc.basePoses.size() != doc.joints.size() ||
      // Poses a document holds beside the frames handed over must still be
      // its frames'.
      (!doc.framePoses.empty() && doc.framePoses.size() != doc.frameCount * doc.joints.size()) ||
      doc.blends.size() != doc.positions.size()) {
    return RefuseToWrite(error,
                         "the document's poses or blends do not match its joints, frames and "
                         "vertices");
  }
  // Frames x channels and the file size are checked when laid out.
  const uint64_t counts[] = {doc.positions.size(), doc.triangles.size(), doc.frameCount,
                             doc.triangles.size() * 3};
  // Triangles are also counted by their corners: 1,431,655,765 of them give 4,294,967,295 and
  // pass, and one more is refused.
  for (uint64_t count : counts) {
    if (count > kMost32)
      return RefuseToWrite(error, std::to_string(count) + " is an index beyond 32 bits");
  }
  return true;
}

// Quantises once for each document vertex and then copies through `source`, so a vertex written
// twice has the same bytes in both places and counts once among the unbound. model.joints must
// already be filled, as the warning names the first of them.
bool AddBlends(const Document& doc, const std::vector<size_t>& newIndex,
               const std::vector<uint32_t>& source, Model& model,
               std::vector<std::string>& warnings, std::string& error) {
  if (doc.joints.empty()) {
    // Without joints the blend arrays stay empty, which loses nothing only if no vertex has a
    // weight, so a single positive one is enough to refuse.
    for (size_t v = 0; v < doc.blends.size(); ++v) {
      for (size_t i = 0; i < 4; ++i) {
        if (doc.blends[v].weights[i] > 0) {
          return RefuseToWrite(error, "vertex " + std::to_string(v) + " is bound to joint " +
                                          std::to_string(doc.blends[v].joints[i]) +
                                          " of a file without joints");
        }
      }
    }
    return true;
  }
  size_t unbound = 0;
  std::vector<QuantisedBlend> quantised;
  quantised.reserve(doc.positions.size());
  for (size_t v = 0; v < doc.positions.size(); ++v) {
    iqe_document::Blend blend = doc.blends[v];
    for (size_t i = 0; i < 4; ++i) {
      // Written as a negation so that a NaN weight is skipped as 0 is. The joint number beside a
      // skipped weight is neither checked nor renumbered.
      if (!(blend.weights[i] > 0)) continue;
      const int32_t joint = blend.joints[i];
      if (joint < 0 || size_t(joint) >= doc.joints.size()) {
        return RefuseToWrite(error, "vertex " + std::to_string(v) + " is bound to joint " +
                                        std::to_string(joint) + ", and there are " +
                                        std::to_string(doc.joints.size()) + " joints");
      }
      // Must follow the range test: a negative joint cast to size_t would index far beyond
      // newIndex.
      blend.joints[i] = int32_t(newIndex[size_t(joint)]);
    }
    quantised.push_back(QuantiseBlend(blend));
    // A first weight of 0 is taken as no binding at all: weights 0 0 0 0 become 255 0 0 0, which
    // keeps the sum of 255 that the reader checks for.
    if (quantised.back().weights[0] == 0) {
      ++unbound;
      quantised.back().weights[0] = 255;  // index 0, the first root once parents come first
    }
  }
  for (uint32_t v : source) {
    model.blendIndexes.push_back(quantised[v].indexes);
    model.blendWeights.push_back(quantised[v].weights);
  }
  if (unbound > 0) {
    warnings.push_back(std::to_string(unbound) + (unbound == 1 ? " vertex is" : " vertices are") +
                       " bound to no joint; IQM binds every vertex, so they follow joint " +
                       common::Quoted(model.joints.empty() ? "" : model.joints[0].name));
  }
  return true;
}

std::vector<iqe_document::Vec3> Positions(const Document& doc,
                                          const std::vector<uint32_t>& source) {
  std::vector<iqe_document::Vec3> positions;
  positions.reserve(source.size());
  for (uint32_t v : source) positions.push_back(doc.positions[v]);
  return positions;
}

// Empty unless the document has one pair for each vertex, so a list of another length is dropped
// whole rather than indexed past its end.
std::vector<std::array<float, 2>> Texcoords(const Document& doc,
                                            const std::vector<uint32_t>& source) {
  std::vector<std::array<float, 2>> texcoords;
  if (doc.hasTexcoords && doc.texcoords.size() == doc.positions.size()) {
    for (uint32_t v : source) texcoords.push_back(doc.texcoords[v]);
  }
  return texcoords;
}

// Needs the document's positions and texture coordinates still in place, and runs before large
// meshes are split, so that the tangents come from the triangles of whole meshes.
void AddTangents(const Document& doc, Geometry& geometry) {
  geometry.tangents = Tangents(Positions(doc, geometry.source), Texcoords(doc, geometry.source),
                               geometry.normals, geometry.triangles);
}

// The document's vertex each written vertex copies, once the cache order
// (where there was one) has moved them.
std::vector<uint32_t> DocumentVertices(std::vector<uint32_t> source, const CacheOrder* order) {
  // Joins two mappings: if the cache order puts old vertex 7 first and source[7] is 3, written
  // vertex 0 copies document vertex 3. With no order, or one of another length, `source` stands as
  // it is.
  if (order == nullptr || order->sourceVertex.size() != source.size()) return source;
  std::vector<uint32_t> moved(source.size());
  for (size_t v = 0; v < moved.size(); ++v) moved[v] = source[order->sourceVertex[v]];
  return moved;
}

// `source` names the document's vertex each written vertex copies; the
// normals and tangents are theirs.
void AddVertexAttributes(const Document& doc, const std::vector<uint32_t>& source,
                         const std::vector<iqe_document::Vec3>& normals,
                         std::vector<Float4>& tangents, Model& model) {
  // Positions, texture coordinates and colours are looked up through `source`; normals and
  // tangents already stand one for each written vertex and are taken in sequence.
  const std::vector<iqe_document::Vec3> positions = Positions(doc, source);
  for (const iqe_document::Vec3& p : positions)
    model.positions.push_back({float(p.x), float(p.y), float(p.z)});
  model.texcoords = Texcoords(doc, source);
  for (const iqe_document::Vec3& n : normals)
    model.normals.push_back({float(n.x), float(n.y), float(n.z)});
  model.tangents = std::move(tangents);
  if (doc.hasColours && doc.colours.size() == doc.positions.size()) {
    for (uint32_t v : source) {
      Bytes4 bytes;
      for (size_t i = 0; i < 4; ++i) {
        // The clamp keeps the cast within a byte, and with 0.0 as its first argument std::max
        // turns a NaN into 0. Adding 0.5 before the floor rounds to the nearest: a colour of 0.5
        // gives 127.5 and is stored as 128.
        const double c = std::min(1.0, std::max(0.0, double(doc.colours[v][i])));
        bytes[i] = uint8_t(std::floor(c * 255 + 0.5));
      }
      model.colours.push_back(bytes);
    }
  }
}

}  // namespace

namespace {

// `parent` indexes newIndex unchecked, so JointOrder must have refused parents out of range first.
// `base` is in the document's order, while the records are appended in the written one.
bool AddJoints(const Document& doc, const std::vector<size_t>& order,
               const std::vector<size_t>& newIndex, const std::vector<Decomposition>& base,
               Model& model, RefusalPlace& place, std::string& error) {
  for (size_t j : order) {
    const int parent = doc.joints[j].parent;
    JointRecord record{doc.joints[j].name, parent < 0 ? -1 : int32_t(newIndex[size_t(parent)]), {}};
    // The sign is settled before the check, so that what is checked is the rotation that is
    // stored.
    const Channels channels = WithCanonicalRotation(base[j].channels);
    if (!CheckBasePoseLoadable(doc, j, channels, place, error)) return false;
    for (size_t c = 0; c < 10; ++c) record.channels[c] = float(channels[c]);
    model.joints.push_back(record);
    // The pose repeats its joint's parent, since the reader reports a pose whose parent differs.
    model.poseParents.push_back(record.parent);
  }
  return true;
}

bool AddSkeleton(const Document& doc, FrameCollector& frames, const std::vector<size_t>& order,
                 const std::vector<size_t>& newIndex, Model& model,
                 std::vector<std::string>& warnings, RefusalPlace& place, std::string& error) {
  std::vector<Decomposition> base;
  for (const iqe_document::Affine& pose : doc.basePoses) base.push_back(DecomposePose(pose));
  if (!AddJoints(doc, order, newIndex, base, model, place, error) ||
      !CheckFramesLoadable(doc, frames, place, error))
    return false;
  // Taken only once the frames have passed their check, so a refusal comes before any frame
  // reaches the model.
  model.frames = frames.TakeQuantised(doc.joints.size());
  model.frameCount = doc.frameCount;  // with no joints, frames of no channels
  // The shear warnings fetch poses through this after the quantised frames are taken, so the
  // collector must still answer for kept frames then.
  const FramePosesOf kept = [&](size_t f) { return frames.KeptFrame(f); };
  for (std::string& warning : ShearWarnings(doc, base, frames.PoseFlags(), kept))
    warnings.push_back(std::move(warning));
  return true;
}

// The model holds its own copy of what these held: freed at once, so that
// a large mesh is never held twice while the rest is made.
template <typename... Arrays>
void Release(Arrays&... arrays) {
  (std::vector<typename Arrays::value_type>().swap(arrays), ...);
}

// Names are copied, not moved: the document keeps its animations for naming a refusal in the last
// check.
void AddAnimations(const Document& doc, Model& model) {
  for (const iqe_document::Animation& animation : doc.animations) {
    model.animations.push_back({animation.name, uint32_t(animation.firstFrame),
                                uint32_t(animation.frameCount), float(animation.framerate),
                                animation.loop});
  }
}

}  // namespace

// `model` is reset at once and filled step by step, so after a false return it may be empty,
// partial or even complete, and must not be used.
bool ModelFromDocument(Document& doc, FrameCollector& frames, const std::string& comment,
                       Model& model, std::vector<std::string>& warnings, std::string& error,
                       RefusalPlace* place, CacheOrder* cacheOrder) {
  model = Model();
  // Stands in when the caller wants no place, so that the checks can write to a reference without
  // testing for null.
  RefusalPlace unused;
  RefusalPlace& at = place != nullptr ? *place : unused;
  at = RefusalPlace();
  if (!CheckCounts(doc, error)) return false;
  // Emptied as it goes, the document no longer holds its geometry: written
  // again, it is refused rather than written without its vertices.
  doc.hasGeometry = false;
  frames.FinishCollecting();
  if (!frames.Matches(doc, error) || !CheckDocumentLoadable(doc, at, error)) return false;
  std::vector<size_t> order;
  if (!JointOrder(doc.joints, order, error)) return false;
  std::vector<size_t> newIndex(order.size());
  // Inverts the order: with order {2, 0, 1}, document joint 2 is written first and newIndex
  // becomes {1, 2, 0}.
  for (size_t i = 0; i < order.size(); ++i) newIndex[order[i]] = i;
  Geometry geometry;
  if (!GeometryOfDocument(doc, geometry, error)) return false;
  // From here on the normals are read from `geometry`, which has its own.
  Release(doc.normals);
  AddTangents(doc, geometry);
  std::string split = SplitLargeMeshes(geometry);
  if (!split.empty()) warnings.push_back(std::move(split));
  model.meshes = std::move(geometry.meshes);
  model.triangles = std::move(geometry.triangles);
  // The skeleton comes first because AddBlends reads the name of model.joints[0].
  if (!AddSkeleton(doc, frames, order, newIndex, model, warnings, at, error) ||
      !AddBlends(doc, newIndex, geometry.source, model, warnings, error))
    return false;
  Release(doc.blends);
  AddVertexAttributes(doc, geometry.source, geometry.normals, geometry.tangents, model);
  Release(doc.texcoords, doc.colours, geometry.normals);
  // The normals and tangents are those of the document's order to the bit,
  // and move with their vertices; adjacency and bounds follow the final
  // order.
  if (cacheOrder != nullptr) *cacheOrder = OrderForVertexCache(model);
  // geometry.source still follows the order before the cache reordering, so it is brought up to
  // date before Adjacency uses it with the document's positions, which are freed only afterwards.
  const std::vector<uint32_t> documentVertex =
      DocumentVertices(std::move(geometry.source), cacheOrder);
  model.adjacency = Adjacency(doc.positions, model.triangles, &documentVertex);
  Release(doc.positions);
  AddAnimations(doc, model);
  // Computed last among the arrays, as it reads the finished model; a model without frames has no
  // bounds.
  if (model.frameCount > 0) model.bounds = FrameBounds(model);
  model.comment = comment;
  return CheckModelLoadable(doc, model, order, at, error);
}

}  // namespace iqm
