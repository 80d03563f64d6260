/*
 * Turns the records of an IQM model into the checker's document and works out bounds for each
 * frame. DocumentOfModel copies meshes, animations, vertices, triangles and joints, then the
 * frames' poses. FrameBounds fills just the parts of a document that skinning needs, moves the
 * vertices frame by frame and boxes the result. Both ask FramesDecodable before they call
 * DecodedFrame, which reads the frame values without checking their number.
 */
#include "tools/iqm/model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/check/skinning.h"
#include "tools/iqm/format.h"

namespace iqm {

namespace {

check::Affine PoseOfFloats(const std::array<float, 10>& channels) {
  Channels c;
  for (size_t i = 0; i < 10; ++i) c[i] = channels[i];
  return PoseFromChannels(c);
}

// firstTriangle is not carried over: DocumentOfModel goes by it and records the mesh of each
// triangle in meshOfTriangle.
void AddMeshesAndAnimations(const Model& model, check::Document& doc) {
  for (const MeshRecord& record : model.meshes) {
    check::Mesh mesh;
    mesh.name = record.name;
    mesh.material = record.material;
    mesh.firstVertex = record.firstVertex;
    mesh.vertexCount = record.vertexCount;
    mesh.triangleCount = record.triangleCount;
    doc.meshes.push_back(mesh);
  }
  for (const AnimationRecord& record : model.animations) {
    check::Animation animation;
    animation.name = record.name;
    animation.framerate = record.framerate;
    animation.framerateGiven = true;
    animation.loop = record.loop;
    animation.firstFrame = record.firstFrame;
    animation.frameCount = record.frameCount;
    doc.animations.push_back(animation);
  }
}

void AddVertices(const Model& model, check::Document& doc) {
  const size_t count = model.positions.size();
  for (const Float3& p : model.positions) {
    doc.positions.push_back({p[0], p[1], p[2]});
    doc.baseBounds.Add(doc.positions.back());
  }
  // Sized even where the file has no blends, as SkinnedVertex looks a blend up for each vertex.
  doc.blends.resize(count);
  if (model.blendIndexes.size() == count && model.blendWeights.size() == count) {
    for (size_t v = 0; v < count; ++v) {
      for (size_t i = 0; i < 4; ++i) {
        doc.blends[v].joints[i] = model.blendIndexes[v][i];
        // A byte becomes a fraction of 255: 255 gives 1 and 51 gives 0.2.
        doc.blends[v].weights[i] = float(model.blendWeights[v][i] / 255.0);
      }
    }
  }
  // An optional array counts only with one entry per vertex. Without the test of count, a model of
  // no vertices would claim to have them, since an empty array's size equals 0.
  doc.hasTexcoords = model.texcoords.size() == count && count > 0;
  if (doc.hasTexcoords) doc.texcoords = model.texcoords;
  doc.hasNormals = model.normals.size() == count && count > 0;
  for (size_t v = 0; doc.hasNormals && v < count; ++v) {
    doc.normals.push_back({model.normals[v][0], model.normals[v][1], model.normals[v][2]});
  }
  doc.hasColours = model.colours.size() == count && count > 0;
  for (size_t v = 0; doc.hasColours && v < count; ++v) {
    std::array<float, 4> colour;
    for (size_t i = 0; i < 4; ++i) colour[i] = float(model.colours[v][i] / 255.0);
    doc.colours.push_back(colour);
  }
}

}  // namespace

namespace {

// A frame whose poses vary no channel stores no values, so the size of the values alone puts no
// limit on frameCount. This ties the poses decoded to the bytes the records take: 10,000 bytes
// allow 640,000 poses, or kLeastPosesDecoded if that is more.
size_t MostPosesDecoded(const Model& model) {
  const size_t bytes = model.frames.values.size() * 2 + model.bounds.size() * kBoundsSize +
                       model.positions.size() * 12 + model.triangles.size() * 12 +
                       model.joints.size() * kJointSize + model.frames.poses.size() * kPoseSize;
  return std::max(kLeastPosesDecoded, 64 * bytes);
}

}  // namespace

bool FramesDecodable(const Model& model) {
  const size_t joints = model.joints.size();
  // No joints ends it here, which also keeps the division below from dividing by zero.
  if (model.frames.poses.size() != joints || joints == 0) return false;
  size_t channels = 0;
  for (const PoseQuantisation& pose : model.frames.poses) {
    if (pose.mask >> 10 != 0) return false;
    for (int c = 0; c < 10; ++c) channels += pose.mask >> c & 1u;
  }
  // The values must fill the frames exactly, or DecodedFrame would read past their end. Dividing
  // by joints, not multiplying frameCount by it, keeps the last test from overflowing.
  return channels == model.frames.channelsPerFrame &&
         model.frames.values.size() == model.frameCount * channels &&
         model.frameCount <= MostPosesDecoded(model) / joints;
}

// Needs FramesDecodable to have held and frame to be below frameCount.
std::vector<Channels> DecodedFrame(const Model& model, size_t frame) {
  const size_t poses = model.frames.poses.size();
  std::vector<Channels> result(poses);
  // Frames lie end to end: with 7 channels per frame, frame 2 starts at value 14.
  const uint16_t* value = model.frames.values.data() + frame * model.frames.channelsPerFrame;
  for (size_t j = 0; j < poses; ++j) {
    const PoseQuantisation& pose = model.frames.poses[j];
    for (int c = 0; c < 10; ++c) {
      const bool varies = (pose.mask >> c & 1u) != 0;
      // Only a channel set in the mask takes a value from the stream. Advancing for a fixed one
      // would put each later channel out of step.
      result[j][size_t(c)] = DecodedChannel(pose, c, varies ? *value++ : 0);
    }
  }
  return result;
}

check::Document DocumentOfModel(const Model& model) {
  check::Document doc;
  doc.hasGeometry = true;
  AddMeshesAndAnimations(model, doc);
  doc.vertexCount = model.positions.size();
  doc.triangleCount = model.triangles.size();
  doc.frameCount = model.frameCount;
  AddVertices(model, doc);
  for (size_t m = 0; m < model.meshes.size(); ++m) {
    const MeshRecord& mesh = model.meshes[m];
    // Added as size_t, so that the 32-bit sum cannot wrap where size_t is wider. A mesh that
    // starts past the last triangle gets an empty range.
    const size_t end =
        std::min(model.triangles.size(), size_t(mesh.firstTriangle) + mesh.triangleCount);
    for (size_t t = mesh.firstTriangle; t < end; ++t) {
      const Triangle& triangle = model.triangles[t];
      // A triangle with a vertex out of range is dropped, so doc.triangles can be shorter than
      // doc.triangleCount, which keeps the model's number. AddVertices has to run first, as the
      // test reads doc.positions.
      if (std::max({triangle[0], triangle[1], triangle[2]}) >= doc.positions.size()) continue;
      doc.triangles.push_back(triangle);
      doc.meshOfTriangle.push_back(m);
    }
  }
  for (const JointRecord& record : model.joints) {
    doc.joints.push_back({record.name, record.parent, 0});
    doc.basePoses.push_back(PoseOfFloats(record.channels));
  }
  // The poses go in frame by frame, joint j of frame f at f x joints + j. If the frames cannot be
  // decoded, framePoses stays empty while frameCount keeps its number.
  if (FramesDecodable(model)) {
    doc.framePoses.reserve(model.frameCount * model.joints.size());
    for (size_t f = 0; f < model.frameCount; ++f) {
      for (const Channels& c : DecodedFrame(model, f))
        doc.framePoses.push_back(PoseFromChannels(c));
    }
  }
  return doc;
}

namespace {

// One vertex under the skin matrices, as check::Skin moves it.
check::Vec3 SkinnedVertex(const check::Document& doc, const std::vector<check::Affine>& skin,
                          size_t v) {
  const check::Vec3& p = doc.positions[v];
  const check::Blend& blend = doc.blends[v];
  check::Vec3 sum;
  double total = 0;
  for (size_t i = 0; i < 4; ++i) {
    const double w = blend.weights[i];
    const int32_t joint = blend.joints[i];
    if (w <= 0 || joint < 0 || size_t(joint) >= skin.size()) continue;
    const check::Vec3 q = check::Transform(skin[size_t(joint)], p);
    sum.x += w * q.x, sum.y += w * q.y, sum.z += w * q.z;
    total += w;
  }
  // Dividing by the weight used makes up for skipped influences: if half the weight names a
  // missing joint, the other half alone places the vertex. With no weight left, the vertex stays
  // at its base position.
  return total > 0 ? check::Vec3{sum.x / total, sum.y / total, sum.z / total} : p;
}

// With no positions, the box and both radii come out as 0.
BoundsRecord OutwardBounds(const std::vector<check::Vec3>& positions) {
  check::Bounds box;
  double xy = 0, radius = 0;
  for (const check::Vec3& p : positions) {
    box.Add(p);
    xy = std::max(xy, std::sqrt(p.x * p.x + p.y * p.y));
    radius = std::max(radius, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
  }
  // Outward to floats, so the box holds every vertex it was made from.
  const float down = -std::numeric_limits<float>::infinity();
  const float up = std::numeric_limits<float>::infinity();
  auto below = [&](double v) {
    const float f = float(v);
    // The nearest float to 0.1 lies just above it, so a lower bound of 0.1 steps down one float,
    // to about 0.09999999.
    return double(f) > v ? std::nextafter(f, down) : f;
  };
  auto above = [&](double v) {
    const float f = float(v);
    return double(f) < v ? std::nextafter(f, up) : f;
  };
  BoundsRecord record;
  if (!box.empty) {
    record.min = {below(box.min.x), below(box.min.y), below(box.min.z)};
    record.max = {above(box.max.x), above(box.max.y), above(box.max.z)};
  }
  record.xyRadius = above(xy);
  record.radius = above(radius);
  return record;
}

}  // namespace

// Frame by frame, so that the frames' poses are never all held at once,
// with the base pose inverted once; skinned as the checker skins.
std::vector<BoundsRecord> FrameBounds(const Model& model) {
  std::vector<BoundsRecord> result;
  if (!FramesDecodable(model)) return result;
  check::Document doc;
  AddVertices(model, doc);
  std::vector<check::Affine> base;
  for (const JointRecord& record : model.joints) {
    doc.joints.push_back({record.name, record.parent, 0});
    base.push_back(PoseOfFloats(record.channels));
  }
  std::vector<check::Affine> inverseBase = check::AbsolutePoses(doc.joints, base);
  for (check::Affine& pose : inverseBase) pose = check::Inverse(pose);
  std::vector<check::Affine> posed(model.joints.size()), skin(model.joints.size());
  std::vector<check::Vec3> positions(doc.positions.size());
  result.reserve(model.frameCount);
  for (size_t f = 0; f < model.frameCount; ++f) {
    const std::vector<Channels> frame = DecodedFrame(model, f);
    for (size_t j = 0; j < frame.size(); ++j) posed[j] = PoseFromChannels(frame[j]);
    const std::vector<check::Affine> absolute = check::AbsolutePoses(doc.joints, posed);
    // The inverse base pose takes a vertex into the joint's space and the frame's pose takes it
    // out again, so a frame equal to the base pose moves nothing, rounding aside.
    for (size_t j = 0; j < skin.size(); ++j) skin[j] = check::Multiply(absolute[j], inverseBase[j]);
    for (size_t v = 0; v < positions.size(); ++v) positions[v] = SkinnedVertex(doc, skin, v);
    result.push_back(OutwardBounds(positions));
  }
  return result;
}

}  // namespace iqm
