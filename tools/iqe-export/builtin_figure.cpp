#include "tools/iqe-export/builtin_figure.h"

#include <cmath>

namespace iqe_export {
namespace {

constexpr int kFrameCount = 12;
constexpr float kPi = 3.14159265358979f;

// Turned by `angle` radians about the Z axis and placed at (x, y, z).
Matrix43 RotationZ(float angle, float x, float y, float z) {
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return Matrix43{{c, s, 0, -s, c, 0, 0, 0, 1, x, y, z}};
}

struct Joint {
  const char* name;
  int parent;
  float x, y, z;  // model-space position; axes as model space
};

constexpr Joint kJoints[] = {
    {"root", -1, 0, 0, 0},       {"spine", 0, 0, 1, 0},        {"head", 1, 0, 2, 0},
    {"arm_l", 1, 0.5f, 1.8f, 0}, {"arm_r", 1, -0.5f, 1.8f, 0},
};

// A quad strip up the body: each vertex shared between the spine and the bone
// at its height.
hostsim::MeshDesc BodyMesh() {
  hostsim::MeshDesc mesh;
  mesh.name = std::string("body");
  mesh.material = std::string("skin");
  const float rows[][2] = {{0.0f, 0}, {1.0f, 0}, {1.8f, 1}, {2.4f, 2}};
  const int heightBone[] = {0, 1, 1, 2};
  for (int r = 0; r < 4; ++r) {
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? -0.4f : 0.4f;
      const float y = rows[r][0];
      mesh.positions->insert(mesh.positions->end(), {x, y, 0});
      mesh.normals->insert(mesh.normals->end(), {0, 0, 1});
      mesh.texCoords->insert(mesh.texCoords->end(), {static_cast<float>(side), y / 2.4f});
      const int bone = heightBone[r];
      const float weight = bone == 1 ? 1.0f : 0.75f;
      mesh.boneIndices->insert(mesh.boneIndices->end(), {bone, 1, 0, 0});
      mesh.boneWeights->insert(mesh.boneWeights->end(), {weight, 1.0f - weight, 0, 0});
    }
  }
  return mesh;
}

hostsim::MeshDesc HatMesh() {
  hostsim::MeshDesc mesh;
  mesh.name = std::string("hat");
  mesh.material = std::string("felt");
  *mesh.positions = {-0.3f, 2.5f, 0, 0.3f, 2.5f, 0, 0, 3.0f, 0};
  *mesh.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  *mesh.texCoords = {0, 0, 1, 0, 0.5f, 1};
  *mesh.boneIndices = {2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0};
  *mesh.boneWeights = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
  return mesh;
}

// Front faces wound clockwise seen from the side the normals face, as IQE's
// readers take them.
std::vector<int32_t> StripTriangles(int rows) {
  std::vector<int32_t> triangles;
  for (int r = 0; r + 1 < rows; ++r) {
    const int a = 2 * r, b = a + 1, c = a + 2, d = a + 3;
    triangles.insert(triangles.end(), {a, d, b, a, c, d});
  }
  return triangles;
}

}  // namespace

hostsim::ModelDesc BuiltInFigure() {
  hostsim::ModelDesc model;
  for (int i = 0; i < 5; ++i) {
    const Joint& joint = kJoints[i];
    hostsim::BoneDesc bone;
    bone.name = joint.name;
    bone.index = i;
    bone.parent = joint.parent;
    bone.absolute = hostsim::TranslationMatrix(joint.x, joint.y, joint.z);
    model.bones.push_back(bone);
  }
  hostsim::AddMesh(model, BodyMesh(), StripTriangles(4));
  hostsim::AddMesh(model, HatMesh(), {0, 2, 1});
  return model;
}

hostsim::AnimDesc BuiltInFigureAnimation() {
  hostsim::AnimDesc anim;
  anim.boneCount = 5;
  anim.frameCount = kFrameCount;
  for (int f = 0; f < kFrameCount; ++f) {
    const float phase = 2 * kPi * static_cast<float>(f) / kFrameCount;
    const float sway = 0.1f * std::sin(phase);
    const float swing = 0.6f * std::sin(phase);
    // Parent-relative poses: each joint's offset from its parent.
    anim.poses.push_back(hostsim::TranslationMatrix(0, 0.05f * std::sin(2 * phase), 0));
    anim.poses.push_back(RotationZ(sway, 0, 1, 0));
    anim.poses.push_back(RotationZ(-sway, 0, 1, 0));
    anim.poses.push_back(RotationZ(swing, 0.5f, 0.8f, 0));
    anim.poses.push_back(RotationZ(-swing, -0.5f, 0.8f, 0));
  }
  return anim;
}

}  // namespace iqe_export
