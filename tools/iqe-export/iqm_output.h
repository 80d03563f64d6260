// An .iqm target: the plug-in writes one IQE document per animation, which
// is read back and compiled into the one IQM file with every animation,
// each under its own name, rate and loop flag.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/check/document.h"
#include "tools/iqm/cache_order.h"

namespace iqe_export {

// One animation of the IQM file: the host's raw data the plug-in exports,
// and what IQM says of it that IQE does not.
struct IqmAnimation {
  const std::vector<uint8_t>* raw = nullptr;
  std::string name;
  std::string stem;  // the name it takes where `name` is taken
  double fps = 0;
  bool loop = false;
};

// Exports through the plug-in into the open file `fd`, with `raw` as the
// animation (null for none); answers the exit code, having said why on
// standard error.
using IqeExport = std::function<int(const std::vector<uint8_t>* raw, int fd)>;

struct IqmTarget {
  std::string shownName;  // for messages
  const char* toolVersion;
  int fd;                  // where the file goes
  bool keepOrder = false;  // the document's order of triangles and vertices
  // Where given, gets what the ordering did (for -v, and for --check to
  // compare the file's vertices with the model's).
  iqm::CacheOrder* orderDone = nullptr;
};

// Compiles the documents the plug-in writes for `animations` (none: the
// model alone) into the target; `bytes` gets the file's size.  Warnings of
// what IQM holds only nearly go to `warn`.  Answers the exit code, with
// what went wrong in `error` unless the export said so itself.
int WriteIqmOutput(const IqeExport& exportIqe, const std::vector<IqmAnimation>& animations,
                   const IqmTarget& target, uint64_t& bytes,
                   const std::function<void(const std::string&)>& warn, std::string& error);

}  // namespace iqe_export
