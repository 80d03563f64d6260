/*
 * Writes a model as the bytes of an IQM file in two passes. The first collects the names into one
 * text block, lists the vertex arrays to write and plans an offset for each part; the second fills
 * a zeroed buffer at those offsets. LayOutModel checks the 32-bit limits between the passes, so
 * the narrowing casts of offsets in the second pass lose nothing. The text block must be complete
 * before the plan is made, since its size moves every part after it.
 */
#include "tools/iqm/file_layout.h"

#include <cstring>
#include <limits>
#include <map>

#include "tools/iqm/bytes.h"
#include "tools/iqm/format.h"

namespace iqm {

namespace {

// Names share one block whose first string is the empty one.
class TextBlock {
 public:
  // The block starts with a lone NUL, which makes offset 0 the empty name.
  TextBlock() : text_(1, '\0') {}
  // Returns where a name starts, appending it with its NUL the first time it is asked for. In a
  // fresh block "hip" gets 1, "leg" gets 5, and asking for "hip" again gives 1.
  uint32_t Offset(const std::string& name) {
    if (name.empty()) return 0;
    auto found = offsets_.find(name);
    if (found != offsets_.end()) return found->second;
    const uint32_t at = uint32_t(text_.size());
    text_ += name;
    text_ += '\0';
    offsets_.emplace(name, at);
    return at;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::map<std::string, uint32_t> offsets_;
};

// A vertex takes size * componentBytes bytes in its array: 12 for a position, 4 for blend indexes.
struct VertexArray {
  uint32_t type, format, size;
  const void* data;
  size_t componentBytes;
};

// Lists the arrays in the increasing type order that the parser demands. A new array has to be
// inserted at its place in that order, and needs a case in PutVertexData.
std::vector<VertexArray> VertexArrays(const Model& m) {
  std::vector<VertexArray> arrays{{kPosition, kFloat, 3, m.positions.data(), 4}};
  if (!m.texcoords.empty()) arrays.push_back({kTexcoord, kFloat, 2, m.texcoords.data(), 4});
  if (!m.normals.empty()) arrays.push_back({kNormal, kFloat, 3, m.normals.data(), 4});
  if (!m.tangents.empty()) arrays.push_back({kTangent, kFloat, 4, m.tangents.data(), 4});
  if (!m.blendIndexes.empty())
    arrays.push_back({kBlendIndexes, kUbyte, 4, m.blendIndexes.data(), 1});
  if (!m.blendWeights.empty())
    arrays.push_back({kBlendWeights, kUbyte, 4, m.blendWeights.data(), 1});
  if (!m.colours.empty()) arrays.push_back({kColor, kUbyte, 4, m.colours.data(), 1});
  // Array lengths follow from the number of positions, so a model without any writes no arrays at
  // all.
  if (m.positions.empty()) arrays.clear();
  return arrays;
}

// Offsets of every part, in file order, each 4-aligned.
struct Layout {
  uint64_t text, meshes, arrays, triangles, adjacency, joints, poses, anims, frames, bounds,
      comment, end;
  std::vector<uint64_t> arrayData;
};

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
uint64_t Aligned(uint64_t at) { return (at + 3) & ~uint64_t(3); }

Layout PlanLayout(const Model& m, const std::vector<VertexArray>& arrays, size_t textSize) {
  Layout l;
  uint64_t at = kHeaderSize;
  // Hands out the next free offset and moves past the part and its padding. With the next free
  // byte at 124, a 7-byte text is put at 124 and the following part at 132. An empty part gets 0
  // and moves nothing.
  auto place = [&](uint64_t bytes) {
    if (bytes == 0) return uint64_t(0);
    const uint64_t here = at;
    at = Aligned(at + bytes);
    return here;
  };
  l.text = place(textSize);
  l.meshes = place(m.meshes.size() * kMeshSize);
  l.arrays = place(arrays.size() * kVertexArraySize);
  for (const VertexArray& a : arrays) {
    // The room is reckoned from the positions, while the writers put down as many values as the
    // attribute holds, so each attribute listed must have one value per position.
    l.arrayData.push_back(place(uint64_t(m.positions.size()) * a.size * a.componentBytes));
  }
  l.triangles = place(m.triangles.size() * kTriangleSize);
  // The header has no count for the adjacency: readers take the triangle count, so a model that
  // has adjacency needs one entry per triangle. The bounds depend on the frame count in the same
  // way.
  l.adjacency = place(m.adjacency.size() * kTriangleSize);
  l.joints = place(m.joints.size() * kJointSize);
  l.poses = place(m.frames.poses.size() * kPoseSize);
  l.anims = place(m.animations.size() * kAnimSize);
  l.frames = place(uint64_t(m.frames.values.size()) * 2);
  l.bounds = place(m.bounds.size() * kBoundsSize);
  // The extra byte is the closing NUL; an empty comment is left out instead of being written as a
  // lone NUL.
  l.comment = place(m.comment.empty() ? 0 : m.comment.size() + 1);
  // This includes the padding after the last part, and becomes the header's filesize.
  l.end = at;
  return l;
}

template <size_t N>
void PutFloats(std::vector<unsigned char>& out, uint64_t at,
               const std::vector<std::array<float, N>>& values) {
  for (const auto& value : values) {
    for (size_t i = 0; i < N; ++i, at += 4) PutF32(out, size_t(at), value[i]);
  }
}

void PutBytes(std::vector<unsigned char>& out, uint64_t at, const std::vector<Bytes4>& values) {
  for (const Bytes4& value : values) {
    std::memcpy(&out[size_t(at)], value.data(), 4);
    at += 4;
  }
}

void PutVertexData(const Model& m, const VertexArray& a, std::vector<unsigned char>& out,
                   uint64_t at) {
  switch (a.type) {
    case kPosition:
      return PutFloats(out, at, m.positions);
    case kTexcoord:
      return PutFloats(out, at, m.texcoords);
    case kNormal:
      return PutFloats(out, at, m.normals);
    case kTangent:
      return PutFloats(out, at, m.tangents);
    case kBlendIndexes:
      return PutBytes(out, at, m.blendIndexes);
    case kBlendWeights:
      return PutBytes(out, at, m.blendWeights);
    // VertexArrays lists no other type, so what is left here is the colours.
    default:
      return PutBytes(out, at, m.colours);
  }
}

void PutHeader(const Model& m, const Layout& l, size_t textSize, size_t arrayCount,
               std::vector<unsigned char>& out) {
  std::memcpy(out.data(), kMagic, 16);
  // Fields not set below, the flags and the extensions among them, are written as 0.
  uint32_t field[kHeaderFieldCount] = {};
  field[kFieldVersion] = kVersion;
  field[kFieldFilesize] = uint32_t(l.end);
  field[kFieldNumText] = uint32_t(textSize), field[kFieldOfsText] = uint32_t(l.text);
  field[kFieldNumMeshes] = uint32_t(m.meshes.size()), field[kFieldOfsMeshes] = uint32_t(l.meshes);
  field[kFieldNumVertexArrays] = uint32_t(arrayCount);
  field[kFieldNumVertexes] = uint32_t(m.positions.size());
  field[kFieldOfsVertexArrays] = uint32_t(l.arrays);
  field[kFieldNumTriangles] = uint32_t(m.triangles.size());
  field[kFieldOfsTriangles] = uint32_t(l.triangles);
  field[kFieldOfsAdjacency] = uint32_t(l.adjacency);
  field[kFieldNumJoints] = uint32_t(m.joints.size()), field[kFieldOfsJoints] = uint32_t(l.joints);
  field[kFieldNumPoses] = uint32_t(m.frames.poses.size()),
  field[kFieldOfsPoses] = uint32_t(l.poses);
  field[kFieldNumAnims] = uint32_t(m.animations.size()), field[kFieldOfsAnims] = uint32_t(l.anims);
  field[kFieldNumFrames] = uint32_t(m.frameCount);
  field[kFieldNumFrameChannels] = uint32_t(m.frames.channelsPerFrame);
  field[kFieldOfsFrames] = uint32_t(l.frames), field[kFieldOfsBounds] = uint32_t(l.bounds);
  field[kFieldNumComment] = uint32_t(m.comment.empty() ? 0 : m.comment.size() + 1);
  field[kFieldOfsComment] = uint32_t(l.comment);
  // The 16 magic bytes come first, so field 3 lands at byte 28.
  for (int i = 0; i < kHeaderFieldCount; ++i) PutU32(out, 16 + 4 * size_t(i), field[i]);
}

void PutSkeleton(const Model& m, const Layout& l, TextBlock& names,
                 std::vector<unsigned char>& out) {
  for (size_t j = 0; j < m.joints.size(); ++j) {
    const size_t at = size_t(l.joints + j * kJointSize);
    // Names has already entered this name, so Offset only looks it up; a name added at this stage
    // would not fit the space planned for the text.
    PutU32(out, at, names.Offset(m.joints[j].name));
    // A parent of -1 is stored as 0xFFFFFFFF, which the parser turns back into -1.
    PutU32(out, at + 4, uint32_t(m.joints[j].parent));
    for (size_t c = 0; c < 10; ++c) PutF32(out, at + 8 + 4 * c, m.joints[j].channels[c]);
  }
  for (size_t p = 0; p < m.frames.poses.size(); ++p) {
    const size_t at = size_t(l.poses + p * kPoseSize);
    const PoseQuantisation& pose = m.frames.poses[p];
    // A pose without an entry in poseParents is written with parent -1.
    PutU32(out, at, uint32_t(p < m.poseParents.size() ? m.poseParents[p] : -1));
    PutU32(out, at + 4, pose.mask);
    for (size_t c = 0; c < 10; ++c) {
      // After the parent and the mask, the ten offsets fill bytes 8 to 47 and the ten scales bytes
      // 48 to 87.
      PutF32(out, at + 8 + 4 * c, pose.offset[c]);
      PutF32(out, at + 48 + 4 * c, pose.scale[c]);
    }
  }
  for (size_t i = 0; i < m.frames.values.size(); ++i) {
    PutU16(out, size_t(l.frames + 2 * i), m.frames.values[i]);
  }
  for (size_t a = 0; a < m.animations.size(); ++a) {
    const size_t at = size_t(l.anims + a * kAnimSize);
    const AnimationRecord& anim = m.animations[a];
    PutU32(out, at, names.Offset(anim.name));
    PutU32(out, at + 4, anim.firstFrame);
    PutU32(out, at + 8, anim.frameCount);
    PutF32(out, at + 12, anim.framerate);
    PutU32(out, at + 16, anim.loop ? kAnimLoop : 0);
  }
  for (size_t f = 0; f < m.bounds.size(); ++f) {
    const size_t at = size_t(l.bounds + f * kBoundsSize);
    const BoundsRecord& b = m.bounds[f];
    for (size_t i = 0; i < 3; ++i)
      PutF32(out, at + 4 * i, b.min[i]), PutF32(out, at + 12 + 4 * i, b.max[i]);
    PutF32(out, at + 24, b.xyRadius);
    PutF32(out, at + 28, b.radius);
  }
}

void PutGeometry(const Model& m, const Layout& l, const std::vector<VertexArray>& arrays,
                 TextBlock& names, std::vector<unsigned char>& out) {
  for (size_t i = 0; i < m.meshes.size(); ++i) {
    const size_t at = size_t(l.meshes + i * kMeshSize);
    const MeshRecord& mesh = m.meshes[i];
    PutU32(out, at, names.Offset(mesh.name));
    PutU32(out, at + 4, names.Offset(mesh.material));
    PutU32(out, at + 8, mesh.firstVertex);
    PutU32(out, at + 12, mesh.vertexCount);
    PutU32(out, at + 16, mesh.firstTriangle);
    PutU32(out, at + 20, mesh.triangleCount);
  }
  for (size_t i = 0; i < arrays.size(); ++i) {
    const size_t at = size_t(l.arrays + i * kVertexArraySize);
    // The second word is written as 0, and the parser does not look at it. The last word is the
    // offset of the array's values, which are written right after the record itself.
    const uint32_t record[5] = {arrays[i].type, 0, arrays[i].format, arrays[i].size,
                                uint32_t(l.arrayData[i])};
    for (size_t k = 0; k < 5; ++k) PutU32(out, at + 4 * k, record[k]);
    PutVertexData(m, arrays[i], out, l.arrayData[i]);
  }
  for (size_t t = 0; t < m.triangles.size(); ++t) {
    for (size_t k = 0; k < 3; ++k)
      PutU32(out, size_t(l.triangles + 12 * t + 4 * k), m.triangles[t][k]);
  }
  for (size_t t = 0; t < m.adjacency.size(); ++t) {
    for (size_t k = 0; k < 3; ++k)
      PutU32(out, size_t(l.adjacency + 12 * t + 4 * k), m.adjacency[t][k]);
  }
}

// Every name, in the order the records name them, so the block is laid
// out before anything refers to it.
TextBlock Names(const Model& m) {
  TextBlock names;
  for (const MeshRecord& mesh : m.meshes) names.Offset(mesh.name), names.Offset(mesh.material);
  for (const JointRecord& joint : m.joints) names.Offset(joint.name);
  for (const AnimationRecord& anim : m.animations) names.Offset(anim.name);
  return names;
}

}  // namespace

// Both limits are tested before bytes is touched, so a refused model leaves the caller's buffer as
// it was and costs no allocation of the file's size.
bool LayOutModel(const Model& m, std::vector<unsigned char>& bytes, std::string& error) {
  TextBlock names = Names(m);
  const std::vector<VertexArray> arrays = VertexArrays(m);
  const Layout layout = PlanLayout(m, arrays, names.text().size());
  // Loaders multiply the two counts in 32 bits.
  const uint64_t frameValues = uint64_t(m.frameCount) * m.frames.channelsPerFrame;
  // For example, 65536 frames of 65536 channels are 4294967296 values, one more than a 32-bit
  // count can hold.
  if (frameValues > std::numeric_limits<uint32_t>::max()) {
    error = "cannot write IQM: " + std::to_string(m.frameCount) + " frames of " +
            std::to_string(m.frames.channelsPerFrame) + " channels are " +
            std::to_string(frameValues) + " values, an index beyond 32 bits";
    return false;
  }
  if (layout.end > std::numeric_limits<uint32_t>::max()) {
    error = "cannot write IQM: the file would be " + std::to_string(layout.end) +
            " bytes, and its offsets are 32 bits";
    return false;
  }
  // The zero fill supplies the padding between parts and the NUL that ends the comment, neither of
  // which is written later.
  bytes.assign(size_t(layout.end), 0);
  PutHeader(m, layout, names.text().size(), arrays.size(), bytes);
  PutGeometry(m, layout, arrays, names, bytes);
  PutSkeleton(m, layout, names, bytes);
  // The block holds at least the empty name, so the text has a real offset even in a model without
  // names.
  std::memcpy(&bytes[size_t(layout.text)], names.text().data(), names.text().size());
  if (!m.comment.empty())
    std::memcpy(&bytes[size_t(layout.comment)], m.comment.data(), m.comment.size());
  return true;
}

}  // namespace iqm
