// A small figure for the IQM tests, as IQE text, and the steps from it to
// IQM bytes and back.
#pragma once

#include <string>
#include <vector>

#include "tools/iqe_document/document.h"
#include "tools/iqm/reader.h"

namespace iqm_test {

// Three joints (root, arm, hand), two meshes with texture coordinates,
// normals and weights, two animations ("wave", looping at 24 fps, 3 frames;
// "rest", 10 fps, 1 frame).
std::string FigureIqe();

// The document as the checker reads it with its geometry; no errors.
iqe_document::Document ReadDocument(const std::string& text);

// Written with tool "iqm-tests", version "1"; fails the test on refusal.
std::vector<unsigned char> Written(const iqe_document::Document& document,
                                   std::vector<std::string>* warnings = nullptr);

// The same with the document's order of triangles and vertices kept
// (WriteOptions::keepOrder), for tests that name vertices by the
// document's numbers.
std::vector<unsigned char> WrittenInDocumentOrder(const iqe_document::Document& document,
                                                  std::vector<std::string>* warnings = nullptr);

// The document the built iqe-export writes for `arguments` (a model file
// and its options), read with its geometry; `name` names its scratch file.
iqe_document::Document ExportedDocument(const std::string& arguments, const std::string& name);

// The header's uint32 field (0 for version) of a file.
uint32_t HeaderField(const std::vector<unsigned char>& bytes, int field);
void SetHeaderField(std::vector<unsigned char>& bytes, int field, uint32_t value);

}  // namespace iqm_test
