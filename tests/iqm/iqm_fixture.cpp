/*
 * Takes the test figure from IQE text through the checker to a document, and from there through
 * the writer to IQM bytes, which tests then read or patch by header field. A second route runs the
 * built tool and reads back the file it exports. Failures are reported with EXPECT, so a helper
 * still returns what it has and the calling test goes on. No state is kept between calls.
 */
#include "tests/iqm/iqm_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/held_frames_iqm.h"
#include "tests/support/tool_run.h"
#include "tools/iqe_document/document_check.h"
#include "tools/iqm/bytes.h"
#include "tools/iqm/writer.h"

namespace iqm_test {

// The tests for damaged files quote byte offsets, vertex numbers and coordinates that come from
// this text, so an edit here changes what they expect. The fm lines number vertices within their
// own mesh: "fm 0 2 1" of the second mesh means vertices 4, 6 and 5 of the file.
std::string FigureIqe() {
  return "# Inter-Quake Export\n"
         "joint \"root\" -1\n"
         "pq 0 0 0  0 0 0 1\n"
         "joint \"arm\" 0\n"
         "pq 0 1 0  0 0 0 1\n"
         "joint \"hand\" 1\n"
         "pq 1 0 0  0 0 0.3826834 0.9238795\n"
         "mesh \"body\"\n"
         "material \"skin\"\n"
         "vp -0.5 0 0\nvt 0 1\nvn 0 0 1\nvb 0 1\n"
         "vp 0.5 0 0\nvt 1 1\nvn 0 0 1\nvb 0 1\n"
         "vp -0.5 1.5 0\nvt 0 0\nvn 0 0 1\nvb 0 0.6 1 0.4\n"
         "vp 0.5 1.5 0\nvt 1 0\nvn 0 0 1\nvb 1 0.7 0 0.2 2 0.1\n"
         "fm 0 2 1\n"
         "fm 1 2 3\n"
         "mesh \"hand\"\n"
         "material \"glove\"\n"
         "vp 1 1 0\nvt 0 0\nvn 0 0 1\nvb 2 1\n"
         "vp 1.5 1 0\nvt 1 0\nvn 0 0 1\nvb 2 0.75 1 0.25\n"
         "vp 1 1.5 0\nvt 0 1\nvn 0 0 1\nvb 2 1\n"
         "fm 0 2 1\n"
         "animation \"wave\"\n"
         "framerate 24\n"
         "loop\n"
         "frame\n"
         "pq 0 0 0  0 0 0 1\npq 0 1 0  0 0 0 1\npq 1 0 0  0 0 0.3826834 0.9238795\n"
         "frame\n"
         "pq 0 0.1 0  0 0 0.0998334 0.9950042\npq 0 1 0  0 0 0 1\n"
         "pq 1 0 0  0 0 0.5 0.8660254 1 2 1\n"
         "frame\n"
         "pq 0 0.2 0  0 0 0.1986693 0.9800666\npq 0 1 0  0 0 -0.2 0.9797959\n"
         "pq 1 0 0  0 0 0.7071068 0.7071068\n"
         "animation \"rest\"\n"
         "framerate 10\n"
         "frame\n"
         "pq 0 0 0  0 0 0 1\npq 0 1 0  0 0 0 1\npq 1 0 0  0 0 0.3826834 0.9238795\n";
}

iqe_document::Document ReadDocument(const std::string& text) {
  iqe_document::CheckOptions options;
  // Asks the checker to keep the vertices and triangles in the document, as the writer needs them.
  options.keepGeometry = true;
  iqe_document::CheckResult result = iqe_document::CheckText(text, options);
  EXPECT_EQ(result.findings.Errors(), 0u);
  // The document is a member of a local, which a plain return would copy, so it is moved out.
  return std::move(result.document);
}

std::vector<unsigned char> Written(const iqe_document::Document& document,
                                   std::vector<std::string>* warnings) {
  std::vector<unsigned char> bytes;
  std::vector<std::string> given;
  std::string error;
  // The writer's warnings do not fail the test; they go to the caller if a pointer was given.
  EXPECT_TRUE(test_support::WriteIqmOfHeldFrames(document, {"iqm-tests", "1"}, bytes, given, error))
      << error;
  if (warnings != nullptr) *warnings = given;
  return bytes;
}

std::vector<unsigned char> WrittenInDocumentOrder(const iqe_document::Document& document,
                                                  std::vector<std::string>* warnings) {
  std::vector<unsigned char> bytes;
  std::vector<std::string> given;
  std::string error;
  iqm::WriteOptions options{"iqm-tests", "1"};
  // The one difference from Written: a vertex keeps its number from the text, so a finding can
  // name it.
  options.keepOrder = true;
  EXPECT_TRUE(test_support::WriteIqmOfHeldFrames(document, options, bytes, given, error)) << error;
  if (warnings != nullptr) *warnings = given;
  return bytes;
}

iqe_document::Document ExportedDocument(const std::string& arguments, const std::string& name) {
  const std::string path =
      ::testing::TempDir() + "kestrove_iqm_" + std::to_string(::getpid()) + "_" + name + ".iqe";
  const test_support::ToolRun run = test_support::RunShellCommand(
      "\"" + std::string(KESTROVE_TOOL_PATH) + "\" " + arguments + " -o \"" + path + "\"");
  EXPECT_EQ(run.exitCode(), 0) << run.output;
  iqe_document::CheckOptions options;
  options.keepGeometry = true;
  const iqe_document::FileCheck file = iqe_document::CheckFile(path, options);
  // Removed once it has been read and before the checks, so a failed check leaves no file behind.
  std::remove(path.c_str());
  EXPECT_TRUE(file.readable);
  EXPECT_EQ(file.result.findings.Errors(), 0u);
  return file.result.document;
}

uint32_t HeaderField(const std::vector<unsigned char>& bytes, int field) {
  // The fields follow the 16-byte magic, 4 bytes each: field 6 is at 16 + 24 = 40. Nothing here
  // checks the length, so the bytes must reach past the field.
  return iqm::GetU32(bytes.data() + 16 + 4 * field);
}

void SetHeaderField(std::vector<unsigned char>& bytes, int field, uint32_t value) {
  iqm::PutU32(bytes, size_t(16 + 4 * field), value);
}

}  // namespace iqm_test
