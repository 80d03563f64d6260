// The plug-in's log as iqe-export shows it: each line its own, begun with the
// tool's name, the model's in a batch, and the kind of message in lower case.
#include "tools/iqe-export/voice.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whole strings are compared, so the order of the lines and the newlines count too. A message of
// two lines gives two complete lines: the second has no kind of its own and takes over the first
// one's. A final newline that the text lacks is added.
TEST(PluginLog, EveryLineBeginsWithTheToolsNameAndKeepsItsKind) {
  struct Case {
    std::string text;
    // Drops a warning altogether, which leaves the empty string, while an error still comes
    // through with all its lines.
    bool quiet;
    // Empty means that no model part is written. Control bytes in it are escaped like those in the
    // text: byte 7 shows as \x07.
    std::string batchModel;
    std::string shown;
  };
  for (const Case& c : {
           Case{"WARNING: Mesh \"a\" has no normals.\n", false, "",
                "iqe-export: warning: Mesh \"a\" has no normals.\n"},
           Case{"WARNING: Mesh \"a\" has no normals.\n", false, "m/box.fbx",
                "iqe-export: m/box.fbx: warning: Mesh \"a\" has no normals.\n"},
           Case{"ERROR: IQE output is only supported for skeletal models!\n", false, "b.x",
                "iqe-export: b.x: error: IQE output is only supported for skeletal models!\n"},
           Case{"WARNING: Stand-alone animations cannot be converted to IQE.\nNothing will be "
                "written.\n",
                false, "",
                "iqe-export: warning: Stand-alone animations cannot be converted to IQE.\n"
                "iqe-export: warning: Nothing will be written.\n"},
           Case{"WARNING: dropped\n", true, "b.x", ""},
           Case{"ERROR: kept\nand its reason", true, "",
                "iqe-export: error: kept\n"
                "iqe-export: error: and its reason\n"},
           Case{"a line of no kind", false, "", "iqe-export: a line of no kind\n"},
           Case{"WARNING: Mesh \"\x1b[31m\" has no normals.\n", false, "\x07.x",
                "iqe-export: \\x07.x: warning: Mesh \"\\x1B[31m\" has no normals.\n"},
       }) {
    EXPECT_EQ(iqe_export::PluginLogLines(c.text, c.quiet, c.batchModel), c.shown) << c.text;
  }
}

}  // namespace
