#include "tools/iqe-export/builtin_figure.h"

namespace iqe_export {
namespace {

// A frame is a twelfth of the cycle, so every angle the animation turns
// through is one of a few, written out below: the C library's sin and cos
// differ in the last bit between builds, and the sample is to be the same
// bytes on every one.
constexpr int kFrameCount = 12;

// The body bobs by 0.05 * sin(2 * phase): that height for
// |sin(2 * phase)| = sin(30 degrees * k), k = 0..3.
constexpr float kBob[] = {0, 0.025f, 0.0433012702f, 0.05f};

struct Turn {
  float cos, sin;
};
// The arms swing through 0.6 * sin(phase) radians and the spine and head
// sway through 0.1 * sin(phase): cos and sin of those angles, for
// |sin(phase)| = sin(30 degrees * k).
constexpr Turn kSway[] = {{1, 0},
                          {0.99875026f, 0.0499791693f},
                          {0.996252343f, 0.0864943278f},
                          {0.995004165f, 0.0998334166f}};
constexpr Turn kSwing[] = {{1, 0},
                           {0.955336489f, 0.295520207f},
                           {0.868010294f, 0.496546201f},
                           {0.825335615f, 0.564642473f}};

// sin(2 pi * twelfths / 12) as a sign and a step k, its size being
// sin(30 degrees * k).
struct Phase {
  int step;
  float sign;
};

Phase PhaseOf(int twelfths) {
  const int within = twelfths % 12;
  const int half = within % 6;
  return {half <= 3 ? half : 6 - half, within < 6 ? 1.0f : -1.0f};
}

// Turned by the angle of `turn` times `sign` about the Z axis and placed at
// (x, y, z).
Matrix43 RotationZ(const Turn& turn, float sign, float x, float y, float z) {
  const float c = turn.cos;
  const float s = sign * turn.sin;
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
host_model::MeshDesc BodyMesh() {
  host_model::MeshDesc mesh;
  mesh.name = std::string("body");
  mesh.material = std::string("skin");
  // Each row's height and its texture coordinate, the height over 2.4.
  const float rows[][2] = {{0.0f, 0}, {1.0f, 0.416666657f}, {1.8f, 0.74999994f}, {2.4f, 1}};
  const int heightBone[] = {0, 1, 1, 2};
  for (int r = 0; r < 4; ++r) {
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? -0.4f : 0.4f;
      const float y = rows[r][0];
      mesh.positions->insert(mesh.positions->end(), {x, y, 0});
      mesh.normals->insert(mesh.normals->end(), {0, 0, 1});
      mesh.texCoords->insert(mesh.texCoords->end(), {static_cast<float>(side), rows[r][1]});
      const int bone = heightBone[r];
      const float weight = bone == 1 ? 1.0f : 0.75f;
      mesh.boneIndices->insert(mesh.boneIndices->end(), {bone, 1, 0, 0});
      mesh.boneWeights->insert(mesh.boneWeights->end(), {weight, 1.0f - weight, 0, 0});
    }
  }
  return mesh;
}

host_model::MeshDesc HatMesh() {
  host_model::MeshDesc mesh;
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

host_model::ModelDesc BuiltInFigure() {
  host_model::ModelDesc model;
  for (int i = 0; i < 5; ++i) {
    const Joint& joint = kJoints[i];
    host_model::BoneDesc bone;
    bone.name = joint.name;
    bone.index = i;
    bone.parent = joint.parent;
    bone.absolute = host_model::TranslationMatrix(joint.x, joint.y, joint.z);
    model.bones.push_back(bone);
  }
  host_model::AddMesh(model, BodyMesh(), StripTriangles(4));
  host_model::AddMesh(model, HatMesh(), {0, 2, 1});
  return model;
}

host_model::AnimDesc BuiltInFigureAnimation() {
  host_model::AnimDesc anim;
  anim.boneCount = 5;
  anim.frameCount = kFrameCount;
  for (int f = 0; f < kFrameCount; ++f) {
    const Phase phase = PhaseOf(f);
    const Phase bob = PhaseOf(2 * f);
    const Turn& sway = kSway[phase.step];
    const Turn& swing = kSwing[phase.step];
    // Parent-relative poses: each joint's offset from its parent.
    anim.poses.push_back(host_model::TranslationMatrix(0, bob.sign * kBob[bob.step], 0));
    anim.poses.push_back(RotationZ(sway, phase.sign, 0, 1, 0));
    anim.poses.push_back(RotationZ(sway, -phase.sign, 0, 1, 0));
    anim.poses.push_back(RotationZ(swing, phase.sign, 0.5f, 0.8f, 0));
    anim.poses.push_back(RotationZ(swing, -phase.sign, -0.5f, 0.8f, 0));
  }
  return anim;
}

}  // namespace iqe_export
