/*
 * Looks at the counts and flags a document carries for data that IQM output drops or recomputes,
 * and words one warning for each kind present; a document with none gives an empty list.
 */
#include "tools/iqm/partly_kept.h"

#include "tools/common/text.h"

namespace iqm {
namespace {

// Bit n of `arrays` stands for custom array vn: a value of 5 has bits 0 and 2 set and names "v0,
// v2". The count only chooses between singular and plural.
std::string CustomArrays(unsigned arrays) {
  std::string names;
  size_t count = 0;
  for (unsigned n = 0; n < 10; ++n) {
    if ((arrays & (1u << n)) == 0) continue;
    names += (names.empty() ? "v" : ", v") + std::to_string(n);
    ++count;
  }
  return count == 1 ? "custom vertex array " + names + " is not carried over"
                    : "custom vertex arrays " + names + " are not carried over";
}

}  // namespace

std::vector<std::string> PartlyKeptWarnings(const iqe_document::Document& doc) {
  std::vector<std::string> warnings;
  if (doc.blendsPastFour > 0) {
    warnings.push_back(common::Count(doc.blendsPastFour, "vertex is", "vertices are") +
                       " weighted by more than four joints: the four largest are kept");
  }
  if (doc.customArrays != 0) warnings.push_back(CustomArrays(doc.customArrays));
  if (doc.arrayDeclarations > 0) {
    warnings.push_back(common::Count(doc.arrayDeclarations, "vertexarray declaration is",
                                     "vertexarray declarations are") +
                       " ignored");
  }
  if (doc.hasTangents)
    warnings.push_back("vx tangents are computed again from the positions and texture coordinates");
  return warnings;
}

}  // namespace iqm
