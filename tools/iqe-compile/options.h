// What iqe-compile is asked to do: the usage text, the one settings record
// and the parser that fills it from the command line.
#pragma once

#include <string>
#include <vector>

#include "tools/iqm/writer.h"
#include "tools/merge/animations.h"

namespace iqe_compile {

std::string Usage();

struct Input {
  std::string path;
  merge::InputOptions options;  // the options given just before it
};

struct Settings {
  std::string output;
  std::vector<Input> inputs;  // the first gives the meshes
  double scale = 1;
  iqm::WriteOptions write;  // --keep-order; the tool names itself when it writes
  bool verbose = false;     // -v: what the ordering did to each mesh
  bool help = false;
  bool version = false;
};

// Fills `settings` from the command line; false with what is wrong in `error`.
bool ParseOptions(int argc, char** argv, Settings& settings, std::string& error);

}  // namespace iqe_compile
