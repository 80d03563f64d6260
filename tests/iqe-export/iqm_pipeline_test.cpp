// iqe-export -o NAME.iqm compiles the plug-in's documents as they are
// written: the file is the one the two steps it stands for give, -o
// NAME.iqe and then iqe-compile with the options the export prints, byte
// for byte but for the tool the comment names.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "tests/iqe-export/tool_folder.h"
#include "tests/support/animated_models.h"
#include "tests/support/tool_run.h"
#include "tools/iqm/format.h"

namespace {

using test_support::ModelPath;
using test_support::ReadFile;
using test_support::ToolRun;

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

uint32_t HeaderField(const std::string& file, int field) {
  const size_t at = 16 + 4 * size_t(field);
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i)
    value |= uint32_t(static_cast<unsigned char>(file[at + i])) << (8 * i);
  return value;
}

// An IQM file cut in two: all that comes before its comment, which ends the
// file, with the header's size and comment length (which the tool's name
// changes) as zeros; and the comment.
struct SplitFile {
  std::string body;
  std::string comment;
};

SplitFile Split(const std::string& file) {
  SplitFile split;
  if (file.size() < 124) return split;
  const uint32_t comment = HeaderField(file, iqm::kFieldOfsComment);
  if (comment == 0 || comment >= file.size()) return split;
  split.body = file.substr(0, comment);
  for (int field : {iqm::kFieldFilesize, iqm::kFieldNumComment})
    split.body.replace(16 + 4 * size_t(field), 4, 4, '\0');
  split.comment = file.substr(comment);
  split.comment.resize(split.comment.find('\0'));
  return split;
}

class IqmPipeline : public test_support::ToolFolder {
 protected:
  // `source` (a model with its options, or --sample) to direct.iqm, and
  // with `iqeOptions` to steps.iqe, which iqe-compile compiles with the
  // options the export printed (none where it printed no command).
  void ExpectTheTwoStepsFile(const std::string& source, const std::string& iqeOptions) {
    const ToolRun direct = RunTool(source + " -o direct.iqm");
    ASSERT_EQ(direct.exitCode(), 0) << direct.output;
    const ToolRun steps = RunTool(source + " " + iqeOptions + " -o steps.iqe");
    ASSERT_EQ(steps.exitCode(), 0) << steps.output;
    const size_t command = steps.output.rfind("iqe-compile steps.iqm ");
    std::string arguments = "steps.iqm steps.iqe";
    if (command != std::string::npos) {
      arguments = steps.output.substr(command + std::string("iqe-compile ").size());
      arguments = arguments.substr(0, arguments.find('\n'));
    }
    const ToolRun compiled = RunInFolder(KESTROVE_COMPILE_TOOL_PATH, "", arguments);
    ASSERT_EQ(compiled.exitCode(), 0) << arguments << "\n" << compiled.output;
    const SplitFile a = Split(ReadFile((folder_ / "direct.iqm").string()));
    const SplitFile b = Split(ReadFile((folder_ / "steps.iqm").string()));
    EXPECT_EQ(a.comment, "Written by iqe-export " KESTROVE_VERSION);
    EXPECT_EQ(b.comment, "Written by iqe-compile " KESTROVE_VERSION);
    ASSERT_FALSE(a.body.empty());
    EXPECT_TRUE(a.body == b.body) << "the files differ before their comments: " << arguments;
  }
};

struct PipelineCase {
  const char* name;
  std::string source;
  std::string iqeOptions;  // what writes the documents the .iqm file holds
};

const PipelineCase kPipelineCases[] = {
    {"Sample", "--sample", ""},
    {"OneAnimation", Quoted(ModelPath("BVH/01_03.bvh")), ""},
    {"EveryAnimation", Quoted(ModelPath("X/Testwuson.X")), "--all-anims"},
    {"AllAnimsIntoOneFile", "--all-anims " + Quoted(ModelPath("X/Testwuson.X")), ""},
    {"OneOfThree", Quoted(ModelPath("X/Testwuson.X")) + " --anim Wuson_Walk", ""},
    {"NoAnimation", Quoted(ModelPath("X/Testwuson.X")) + " --no-anim", ""},
    {"NoSkeleton", Quoted(ModelPath("Collada/duck.dae")), ""},
    {"RenamedAnimations", Quoted(ModelPath("MDL/MDL (HL1)/man.mdl")), "--all-anims"},
    {"AnimsFrom",
     Quoted(ModelPath("BVH/01_01.bvh")) + " --anims-from " + Quoted(ModelPath("BVH/01_03.bvh")),
     ""},
    {"AnimsFromAPartialSkeleton",
     Quoted(ModelPath("BVH/01_01.bvh")) + " --anims-from " +
         Quoted(ModelPath("BVH/Boxing_Toes.bvh")),
     ""},
};

class IqmPipelineCases : public IqmPipeline, public testing::WithParamInterface<PipelineCase> {};

TEST_P(IqmPipelineCases, WritesTheFileOfTheTwoStepsItReplaces) {
  ExpectTheTwoStepsFile(GetParam().source, GetParam().iqeOptions);
}

INSTANTIATE_TEST_SUITE_P(IqmPipeline, IqmPipelineCases, testing::ValuesIn(kPipelineCases),
                         [](const testing::TestParamInfo<PipelineCase>& info) {
                           return info.param.name;
                         });

// Every animated model of assimp-testmodels, each with all its animations.
class EveryAnimatedModelThroughThePipeline : public IqmPipeline {};

TEST_F(EveryAnimatedModelThroughThePipeline, WritesTheFileOfTheTwoStepsItReplaces) {
  const test_support::AnimatedModels models =
      test_support::ListAnimatedModels(KESTROVE_TEST_MODELS);
  ASSERT_GT(models.files.size(), 0u);
  for (const std::string& file : models.files) {
    SCOPED_TRACE(file);
    ExpectTheTwoStepsFile(Quoted(ModelPath(file)), "--all-anims");
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      std::filesystem::remove(entry.path());
  }
}

}  // namespace
