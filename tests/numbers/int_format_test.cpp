// Every %i the plug-in writes must match the C library's: the int32
// boundaries, pushed through each field that prints a raw host integer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "hostsim/host.h"
#include "tests/support/test_host.h"

namespace {

std::vector<int32_t> Int32Boundaries() {
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  std::vector<int32_t> values = {kMin, kMin + 1, -1, 0, 1, kMax - 1, kMax};
  // Counting in int64_t lets the loop end: after 1000000000 the next power, 10000000000, fails the
  // test, where an int32_t would have overflowed. Each value pushed still fits, the largest being
  // 1000000001. These are the points where the digit count changes, such as 99, 100 and 101.
  for (int64_t power = 1; power <= kMax; power *= 10) {
    for (int64_t v : {power - 1, power, power + 1}) {
      values.push_back(static_cast<int32_t>(v));
      values.push_back(static_cast<int32_t>(-v));
    }
  }
  // Stops at 2^30, because 2^31 and 2^31 + 1 do not fit an int32_t; the edges of the range are in
  // the initial list. Small values such as 0 and 1 come up repeatedly, which is harmless because
  // the test compares by position.
  for (int shift = 0; shift < 31; ++shift) {
    const int64_t power = int64_t{1} << shift;
    for (int64_t v : {power - 1, power, power + 1}) {
      values.push_back(static_cast<int32_t>(v));
      values.push_back(static_cast<int32_t>(-v));
    }
  }
  return values;
}

// A format may use fewer than three integers, since printf ignores surplus arguments.
std::string Printf(const char* format, int32_t a, int32_t b = 0, int32_t c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The lines of the document that start with `prefix`, in order.
std::vector<std::string> LinesStartingWith(const std::string& document, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream stream(document);
  for (std::string line; std::getline(stream, line);) {
    // compare clamps to the line's length, so a line shorter than the prefix simply does not
    // match.
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line);
  }
  return lines;
}

// Bone i + 1 hangs from bone i, whose index field holds values[i]; the
// triangles are the values three at a time and the vertices' bone numbers
// four at a time, padded with zeros.
host_model::ModelDesc ModelPrinting(const std::vector<int32_t>& values) {
  host_model::ModelDesc model;
  // One bone more than there are values: a joint line shows its parent's index field, so the last
  // value needs a child to print it. The last bone's own 0 is never a parent's index.
  for (size_t i = 0; i <= values.size(); ++i) {
    model.bones.push_back(
        test_support::Bone("b" + std::to_string(i), i < values.size() ? values[i] : 0,
                           static_cast<int>(i) - 1, host_model::IdentityMatrix()));
  }
  // Twelve is the least common multiple of 3 and 4, so the same list divides into whole triangles
  // and whole vertices. The 253 boundary values become 264, giving 88 triangles and 66 vertices.
  std::vector<int32_t> padded = values;
  while (padded.size() % 12 != 0) padded.push_back(0);
  host_model::MeshDesc mesh;
  mesh.name = "m";
  const size_t vertices = padded.size() / 4;
  mesh.positions->assign(3 * vertices, 1.0f);
  mesh.normals->assign(3 * vertices, 0.0f);
  mesh.texCoords->assign(2 * vertices, 0.0f);
  mesh.boneIndices = padded;
  mesh.boneWeights->assign(padded.size(), 0.25f);
  host_model::AddMesh(model, mesh, padded);
  return model;
}

TEST(Int32Format, BoundariesWrittenLikeCLibraryInEveryField) {
  const std::vector<int32_t> values = Int32Boundaries();
  hostsim::Host host;
  std::string error;
  ASSERT_TRUE(host.Load(KESTROVE_PLUGIN_PATH, error)) << error;
  hostsim::MemorySink sink;
  ASSERT_TRUE(host.ExportModel(".iqe", ModelPrinting(values), nullptr, sink));

  // Must pad exactly as ModelPrinting does, or the expected lines no longer line up with the
  // exported ones.
  std::vector<int32_t> padded = values;
  while (padded.size() % 12 != 0) padded.push_back(0);
  std::vector<std::string> joints = {"joint \"b0\" -1"}, triangles, weights;
  for (size_t i = 0; i < values.size(); ++i) {
    joints.push_back(Printf("joint \"b%i\" %i", static_cast<int32_t>(i + 1), values[i]));
  }
  for (size_t i = 0; i < padded.size(); i += 3) {
    triangles.push_back(Printf("fm %i %i %i", padded[i], padded[i + 1], padded[i + 2]));
  }
  for (size_t i = 0; i < padded.size(); i += 4) {
    // Built in two halves because Printf takes at most three integers and this line has four; the
    // first half ends in the space that joins them.
    weights.push_back(Printf("\tvb %i 0.250000 %i 0.250000 ", padded[i], padded[i + 1]) +
                      Printf("%i 0.250000 %i 0.250000", padded[i + 2], padded[i + 3]));
  }

  // Comparing whole vectors also catches a missing, extra or reordered line.
  EXPECT_EQ(LinesStartingWith(sink.text, "joint "), joints);
  EXPECT_EQ(LinesStartingWith(sink.text, "fm "), triangles);
  EXPECT_EQ(LinesStartingWith(sink.text, "\tvb"), weights);
}

}  // namespace
