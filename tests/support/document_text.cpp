#include "tests/support/document_text.h"

#include <cstdio>

namespace test_support {

std::string JointLines(const std::string& name, int32_t parent, const std::string& pmValues) {
  return "joint \"" + name + "\" " + std::to_string(parent) + "\n\tpm " + pmValues + "\n";
}

std::string TranslatedPmValues(float x, float y, float z) {
  char text[128];
  std::snprintf(text, sizeof text, "%f %f %f  ", static_cast<double>(x), static_cast<double>(y),
                static_cast<double>(z));
  return text + std::string(kUnturnedAxes);
}

std::string MissingAttributeMessage(const std::string& quotedName, const std::string& what) {
  return "WARNING: Mesh \"" + quotedName + "\" has no " + what + "; they are written as zero.\n";
}

}  // namespace test_support
