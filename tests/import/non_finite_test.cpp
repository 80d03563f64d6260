// IQE's readers read no infinity or NaN: a file whose animation leads to one
// is refused, naming the animation.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "tests/support/gltf_writer.h"
#include "tools/import/model_import.h"

namespace {

// One node that slides along X to `x` over a second.
std::string SlideTo(float x) { return gltf_writer::SlidingNode({0, 1}, {0, 0, 0, x, 0, 0}); }

TEST(NonFinite, AnAnimationThatLeadsToInfinityOrNaNIsRefused) {
  struct Case {
    float x;
    std::string error;  // empty: read
  };
  const std::string refused = "animation \"slide\" holds a pose that is not a finite number";
  for (const Case& c : {Case{2, ""}, Case{std::numeric_limits<float>::infinity(), refused},
                        Case{std::numeric_limits<float>::quiet_NaN(), refused}}) {
    const gltf_writer::TempFile file("slide.gltf", SlideTo(c.x));
    model_import::ImportedModel imported;
    std::string error;
    EXPECT_EQ(model_import::ImportModelFile(file.path(), {}, imported, error), c.error.empty());
    EXPECT_EQ(error, c.error) << c.x;
  }
}

}  // namespace
