// Repeated warnings folded into one line with a count and the first names.
#include "tools/iqe-export/warning_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using iqe_export::FoldRepeated;
using Lines = std::vector<std::string>;

// A list of lines and the list it must become; `what` is shown when the case fails.
struct FoldCase {
  const char* what;
  Lines lines;
  Lines folded;
};

// Lines fold when they agree in all but their first quoted name. Bones j3 and j4 share mesh cyl
// and become one line; j5 belongs to box and stays alone. The folded line stands where its first
// member stood, and the names stop at three, so four meshes show a, b, c and an ellipsis. Lines
// without a quoted name stay separate even when they are equal.
TEST(WarningFold, TheSameWarningForManyNamesIsOneLine) {
  const FoldCase cases[] = {
      {"four meshes: the first three named, in order, the period kept",
       {"WARNING: Mesh \"a\" has no normals.\n", "WARNING: Mesh \"b\" has no normals.\n",
        "WARNING: Mesh \"c\" has no normals.\n", "WARNING: Mesh \"d\" has no normals.\n"},
       {"WARNING: Mesh has no normals (4 meshes: \"a\", \"b\", \"c\", ...).\n"}},
      {"two: both named; other lines keep their places",
       {"ERROR: first\n", "WARNING: Mesh \"a\" has no normals.\n", "WARNING: between\n",
        "WARNING: Mesh \"b\" has no normals.\n"},
       {"ERROR: first\n", "WARNING: Mesh has no normals (2 meshes: \"a\", \"b\").\n",
        "WARNING: between\n"}},
      {"the first quoted name is the one that differs",
       {"bone \"j3\" of mesh \"cyl\" names no node", "bone \"j4\" of mesh \"cyl\" names no node",
        "bone \"j5\" of mesh \"box\" names no node"},
       {"bone of mesh \"cyl\" names no node (2 bones: \"j3\", \"j4\")",
        "bone \"j5\" of mesh \"box\" names no node"}},
      {"one of a kind and lines without a name stay as they are",
       {"animation \"run\" gives no frame rate", "no name here", "no name here"},
       {"animation \"run\" gives no frame rate", "no name here", "no name here"}},
      {"the same name twice still counts twice",
       {"Mesh \"\" has no normals.", "Mesh \"\" has no normals."},
       {"Mesh has no normals (2 meshes: \"\", \"\")."}},
  };
  // Whole lists are compared, so a line lost, added or moved fails the case.
  for (const FoldCase& c : cases) EXPECT_EQ(FoldRepeated(c.lines), c.folded) << c.what;
}

}  // namespace
