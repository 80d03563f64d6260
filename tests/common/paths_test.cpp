// Telling a file's kind by its extension, as iqe-export and iqe-check do for
// .iqm: only the last component counts, in any case.
#include "tools/common/paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HasExtension, OnlyTheLastComponentInAnyCase) {
  const struct {
    const char* path;
    bool iqm;
  } cases[] = {
      {"wuson.iqm", true},
      {"out/WUSON.IQM", true},
      {"c:\\models\\a.Iqm", true},
      {"wuson.iqe", false},
      {"wuson.iqm.iqe", false},
      {"wuson.iqmx", false},
      {"models.iqm/wuson", false},
      {"models.iqm\\wuson", false},
      {"iqm", false},
      {"", false},
      {"-", false},
  };
  for (const auto& c : cases) EXPECT_EQ(common::HasExtension(c.path, ".iqm"), c.iqm) << c.path;
}

}  // namespace
