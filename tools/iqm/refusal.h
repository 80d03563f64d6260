// The one wording in which the IQM writer refuses what it cannot write.
#pragma once

#include <string>

namespace iqm {

// False, with "cannot write IQM: reason" in `error`.
inline bool RefuseToWrite(std::string& error, const std::string& reason) {
  error = "cannot write IQM: " + reason;
  return false;
}

}  // namespace iqm
