#include "tools/iqm/model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/check/skinning.h"

namespace iqm {

namespace {

check::Affine PoseOfFloats(const std::array<float, 10>& channels) {
  Channels c;
  for (size_t i = 0; i < 10; ++i) c[i] = channels[i];
  return PoseFromChannels(c);
}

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
  doc.blends.resize(count);
  if (model.blendIndexes.size() == count && model.blendWeights.size() == count) {
    for (size_t v = 0; v < count; ++v) {
      for (size_t i = 0; i < 4; ++i) {
        doc.blends[v].joints[i] = model.blendIndexes[v][i];
        doc.blends[v].weights[i] = float(model.blendWeights[v][i] / 255.0);
      }
    }
  }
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

bool FramesDecodable(const Model& model) {
  const size_t joints = model.joints.size();
  if (model.frames.poses.size() != joints || joints == 0) return false;
  size_t channels = 0;
  for (const PoseQuantisation& pose : model.frames.poses) {
    if (pose.mask >> 10 != 0) return false;
    for (int c = 0; c < 10; ++c) channels += pose.mask >> c & 1u;
  }
  return channels == model.frames.channelsPerFrame &&
         model.frames.values.size() == model.frameCount * channels &&
         model.frameCount <= kMostPosesDecoded / joints;
}

std::vector<Channels> DecodedFrame(const Model& model, size_t frame) {
  const size_t poses = model.frames.poses.size();
  std::vector<Channels> result(poses);
  const uint16_t* value = model.frames.values.data() + frame * model.frames.channelsPerFrame;
  for (size_t j = 0; j < poses; ++j) {
    const PoseQuantisation& pose = model.frames.poses[j];
    for (int c = 0; c < 10; ++c) {
      const bool varies = (pose.mask >> c & 1u) != 0;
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
    const size_t end =
        std::min(model.triangles.size(), size_t(mesh.firstTriangle) + mesh.triangleCount);
    for (size_t t = mesh.firstTriangle; t < end; ++t) {
      const Triangle& triangle = model.triangles[t];
      if (std::max({triangle[0], triangle[1], triangle[2]}) >= doc.positions.size()) continue;
      doc.triangles.push_back(triangle);
      doc.meshOfTriangle.push_back(m);
    }
  }
  for (const JointRecord& record : model.joints) {
    doc.joints.push_back({record.name, record.parent, 0});
    doc.basePoses.push_back(PoseOfFloats(record.channels));
  }
  if (FramesDecodable(model)) {
    doc.framePoses.reserve(model.frameCount * model.joints.size());
    for (size_t f = 0; f < model.frameCount; ++f) {
      for (const Channels& c : DecodedFrame(model, f))
        doc.framePoses.push_back(PoseFromChannels(c));
    }
  }
  return doc;
}

std::vector<BoundsRecord> FrameBounds(const check::Document& document) {
  std::vector<BoundsRecord> result;
  for (size_t f = 0; f < document.frameCount; ++f) {
    const check::SkinnedPose skinned = check::Skin(document, check::FramePoses(document, f));
    check::Bounds box;
    double xy = 0, radius = 0;
    for (const check::Vec3& p : skinned.positions) {
      box.Add(p);
      xy = std::max(xy, std::sqrt(p.x * p.x + p.y * p.y));
      radius = std::max(radius, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    }
    // Outward to floats, so the box holds every vertex it was made from.
    const float down = -std::numeric_limits<float>::infinity();
    const float up = std::numeric_limits<float>::infinity();
    auto below = [&](double v) {
      float f = float(v);
      return double(f) > v ? std::nextafter(f, down) : f;
    };
    auto above = [&](double v) {
      float f = float(v);
      return double(f) < v ? std::nextafter(f, up) : f;
    };
    BoundsRecord record;
    if (!box.empty) {
      record.min = {below(box.min.x), below(box.min.y), below(box.min.z)};
      record.max = {above(box.max.x), above(box.max.y), above(box.max.z)};
    }
    record.xyRadius = above(xy);
    record.radius = above(radius);
    result.push_back(record);
  }
  return result;
}

}  // namespace iqm
