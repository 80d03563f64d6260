// The round trip: models exported to IQE by the built tool, read by the
// checker, written as IQM and read back by our reader skin, frame by frame,
// where the IQE's own skinning puts them, within the bound the stored bytes
// allow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "tests/iqm/iqm_fixture.h"
#include "tests/support/held_frames_iqm.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqe_document/skinning.h"
#include "tools/iqm/reader.h"
#include "tools/iqm/writer.h"

namespace {

using iqe_document::Affine;
using iqe_document::Document;
using iqe_document::Vec3;

double Distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                   (a.z - b.z) * (a.z - b.z));
}

double Diagonal(const iqe_document::Bounds& b) { return Distance(b.min, b.max); }

// The largest error a joint's stored pose can carry, as a distance at
// `reach` from the joint: half a step of each channel (a quaternion off by
// d in each component turns by at most 4d radians once normalised), and
// the float rounding of the joint record.
double PoseErrorBound(const iqm::Model& model, size_t joint, double reach) {
  const iqm::PoseQuantisation& pose = model.frames.poses[joint];
  double t = 0, q = 0, s = 0;
  for (int c = 0; c < 10; ++c) {
    const double half = (pose.mask >> c & 1u) ? double(pose.scale[c]) / 2 : 0.0;
    (c < 3 ? t : c < 7 ? q : s) = std::max(c < 3 ? t : c < 7 ? q : s, half);
  }
  double offsets = 0;
  for (int c = 0; c < 10; ++c) offsets = std::max(offsets, std::fabs(double(pose.offset[c])));
  const double floatRounding = 4e-7 * (offsets + 1) * (reach + 1);
  return std::sqrt(3.0) * t + 4 * q * reach + std::sqrt(3.0) * s * reach + 2 * floatRounding;
}

// How far the pose matrix is from a rotation times a scale, as a distance
// at `reach`: the text's decimals leave even a rotation a little off, and
// the file holds the nearest rotation.
double NotARotation(const Affine& pose, double reach) {
  double columns[3][3], longest = 0;
  for (int j = 0; j < 3; ++j) {
    const double length = std::sqrt(pose.m[0][j] * pose.m[0][j] + pose.m[1][j] * pose.m[1][j] +
                                    pose.m[2][j] * pose.m[2][j]);
    longest = std::max(longest, length);
    for (int i = 0; i < 3; ++i) columns[j][i] = length > 0 ? pose.m[i][j] / length : 0;
  }
  double defect = 0;
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      defect =
          std::max(defect, std::fabs(columns[a][0] * columns[b][0] + columns[a][1] * columns[b][1] +
                                     columns[a][2] * columns[b][2]));
    }
  }
  return 3 * defect * longest * reach;
}

// The joints of the IQM by their names in the IQE; joints of one name in
// the order they come.
std::vector<size_t> IqeJoints(const Document& iqe, const Document& iqm) {
  std::multimap<std::string, size_t> byName;
  for (size_t j = 0; j < iqe.joints.size(); ++j) byName.emplace(iqe.joints[j].name, j);
  std::vector<size_t> result;
  for (const iqe_document::Joint& joint : iqm.joints) {
    const auto found = byName.find(joint.name);
    result.push_back(found->second);
    byName.erase(found);
  }
  return result;
}

struct Comparison {
  double worst = 0;       // largest deviation
  double worstRatio = 0;  // largest deviation / bound
};

// At frame f: each vertex of the IQM is within, of the IQE's skinned vertex,
// the weight bytes' error times the spread of its joints' skinned places, plus
// the pose bound summed down the chains of its joints.
void CompareFrame(const Document& iqe, const iqm::ReadResult& read, size_t f, double size,
                  double announcedShift, Comparison& result) {
  const Document& doc = read.result.document;
  const std::vector<size_t> iqeJoint = IqeJoints(iqe, doc);
  const std::vector<Affine> iqeFrame = iqe_document::FramePoses(iqe, f);
  const std::vector<Affine> base = iqe_document::AbsolutePoses(iqe.joints, iqe.basePoses);
  const std::vector<Affine> posed =
      iqe_document::AbsolutePoses(iqe.joints, iqe_document::FramePoses(iqe, f));
  const iqe_document::SkinnedPose expected =
      iqe_document::Skin(iqe, iqe_document::FramePoses(iqe, f));
  const iqe_document::SkinnedPose actual =
      iqe_document::Skin(doc, iqe_document::FramePoses(doc, f));
  std::vector<double> chainBound(doc.joints.size(), 0);
  for (size_t j = 0; j < doc.joints.size(); ++j) {
    const int parent = doc.joints[j].parent;
    const size_t k = iqeJoint[j];
    chainBound[j] = PoseErrorBound(read.model, j, 2 * size) + NotARotation(iqeFrame[k], 2 * size) +
                    NotARotation(iqe.basePoses[k], 2 * size) +
                    (parent >= 0 ? chainBound[size_t(parent)] : 0);
  }
  ASSERT_EQ(actual.positions.size(), expected.positions.size());
  for (size_t v = 0; v < expected.positions.size(); ++v) {
    double bound = 1e-6 * size + announcedShift;
    // Weight per IQE joint, stored and exact: a pair the bytes round to 0
    // counts with its whole weight.
    std::map<size_t, std::pair<double, double>> weights;
    const iqe_document::Blend& stored = doc.blends[v];
    for (size_t i = 0; i < 4; ++i) {
      if (stored.weights[i] <= 0) continue;
      weights[iqeJoint[size_t(stored.joints[i])]].first += stored.weights[i];
      bound += stored.weights[i] * chainBound[size_t(stored.joints[i])];
    }
    for (size_t i = 0; i < 4; ++i) {
      if (iqe.blends[v].weights[i] > 0)
        weights[size_t(iqe.blends[v].joints[i])].second += iqe.blends[v].weights[i];
    }
    for (const auto& [j, pair] : weights) {
      const Vec3 alone = iqe_document::Transform(
          iqe_document::Multiply(posed[j], iqe_document::Inverse(base[j])), iqe.positions[v]);
      bound += std::fabs(pair.first - pair.second) * Distance(alone, expected.positions[v]);
    }
    const double deviation = Distance(actual.positions[v], expected.positions[v]);
    result.worst = std::max(result.worst, deviation);
    result.worstRatio = std::max(result.worstRatio, deviation / bound);
    if (deviation > bound) {
      ADD_FAILURE() << "frame " << f << ", vertex " << v << ": off by " << deviation << ", bound "
                    << bound;
      return;
    }
  }
}

// Writes the document in its own order (vertex v of the file is the
// document's), reads it back, and compares the first, middle and last frame
// of every animation; returns the worst deviation over the size.  The
// ordered file skins to the same vertices (cache_order_test.cpp).
double RoundTrip(const Document& iqe, const std::string& name) {
  std::vector<unsigned char> bytes;
  std::vector<std::string> warnings;
  std::string error;
  iqm::WriteOptions options{"iqm-tests", "1"};
  options.keepOrder = true;
  EXPECT_TRUE(test_support::WriteIqmOfHeldFrames(iqe, options, bytes, warnings, error)) << error;
  for (const std::string& warning : warnings)
    std::printf("%s: %s\n", name.c_str(), warning.c_str());
  const iqm::ReadResult read = iqm::ReadIqm(bytes.data(), bytes.size());
  EXPECT_TRUE(read.headerReadable);
  EXPECT_EQ(read.result.findings.Errors(), 0u)
      << name << ": "
      << (read.result.findings.shown.empty() ? "" : read.result.findings.shown[0].message);
  const Document& doc = read.result.document;
  EXPECT_EQ(doc.positions.size(), iqe.positions.size());
  EXPECT_EQ(doc.triangles, iqe.triangles);
  EXPECT_EQ(doc.frameCount, iqe.frameCount);
  EXPECT_EQ(doc.animations.size(), iqe.animations.size());
  const double size = std::max(Diagonal(iqe.baseBounds), 1e-30);
  // A joint IQM cannot hold moves its vertices by up to what its warning says.
  double announcedShift = 0;
  for (const std::string& warning : warnings) {
    const size_t at = warning.find("shift by up to ");
    if (at != std::string::npos)
      announcedShift = std::max(announcedShift, std::atof(warning.c_str() + at + 15));
  }
  Comparison comparison;
  for (const iqe_document::Animation& animation : iqe.animations) {
    if (animation.frameCount == 0) continue;
    for (size_t f : {size_t(0), animation.frameCount / 2, animation.frameCount - 1}) {
      CompareFrame(iqe, read, animation.firstFrame + f, size, announcedShift, comparison);
    }
  }
  std::printf("%-45s %zu warnings, largest deviation %.3g of the size (%.3g), %.2f of its bound\n",
              name.c_str(), warnings.size(), comparison.worst / size, size, comparison.worstRatio);
  return comparison.worst / size;
}

Document Exported(const std::string& arguments, const std::string& name) {
  return iqm_test::ExportedDocument(arguments, name);
}

TEST(RoundTrip, TheBuiltInFigureSkinsAsItsDocument) {
  const Document iqe = Exported("--sample", "figure");
  ASSERT_GT(iqe.frameCount, 2u);
  EXPECT_LT(RoundTrip(iqe, "built-in figure"), 1e-3);
}

#ifdef KESTROVE_TEST_MODELS
struct ModelCase {
  const char* file;
  const char* animation;  // --anim, or empty for the first
  // The largest deviation as a share of the size: the weight bytes' 1e-3,
  // unless the file's own content allows no better (said where it is so).
  double share = 1e-3;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.file; }

class RoundTripModels : public ::testing::TestWithParam<ModelCase> {};

TEST_P(RoundTripModels, SkinsAsTheIqeWithinTheStoredBytesBound) {
  const std::string file = std::string(KESTROVE_TEST_MODELS) + "/" + GetParam().file;
  std::string arguments = "\"" + file + "\"";
  if (*GetParam().animation != '\0') arguments += std::string(" --anim ") + GetParam().animation;
  std::string name = GetParam().file;
  std::replace(name.begin(), name.end(), '/', '_');
  const Document iqe = Exported(arguments, name);
  ASSERT_GT(iqe.joints.size(), 0u);
  ASSERT_GT(iqe.frameCount, 0u);
  // The weight bytes set the bound --check holds an IQM file to: 1e-3 of the size.
  EXPECT_LT(RoundTrip(iqe, GetParam().file), GetParam().share);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RoundTripModels,
    ::testing::Values(ModelCase{"X/Testwuson.X", "Wuson_Run"},
                      ModelCase{"X/Testwuson.X", "Wuson_Walk"}, ModelCase{"X/BCN_Epileptic.X", ""},
                      ModelCase{"FBX/huesitos.fbx", ""},
                      ModelCase{"FBX/animation_with_skeleton.fbx", ""},
                      ModelCase{"glTF2/simple_skin/simple_skin.gltf", ""},
                      ModelCase{"Collada/box_nested_animation.dae", ""},
                      // Whole turns make every quaternion channel span [-1, 1], so each
                      // step of 2/65535 turns a joint by up to 6e-5, and the 16-bit
                      // steps add up down a deep chain.
                      ModelCase{"Collada/anims_with_full_rotations_between_keys.DAE", "", 2.5e-3},
                      ModelCase{"SMD/WusonSMD.smd", ""}, ModelCase{"BVH/01_01.bvh", ""},
                      ModelCase{"MDL/MDL (HL1)/man.mdl", "walk"},
                      // Box02 holds a shear, which IQM cannot: the warning announces 6.5.
                      ModelCase{"ASE/anim2.ASE", "", 0.06}, ModelCase{"LWS/move_xz_spline.lws", ""},
                      ModelCase{"CSM/ThomasFechten.csm", ""}));
#endif

}  // namespace
