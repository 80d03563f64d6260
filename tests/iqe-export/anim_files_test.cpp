// The names --all-anims gives its files and the compiler command it prints.
#include "tools/iqe-export/anim_files.h"

#include <gtest/gtest.h>

namespace {

TEST(AnimFiles, NamesBecomeFileNames) {
  struct Case {
    std::string name;
    size_t index;
    std::string part;
  };
  // Every byte other than a letter, digit, dot, underscore or hyphen becomes one underscore, so
  // each slash goes and the dots of "../../etc/passwd" stay. The work is per byte: the two UTF-8
  // bytes of an accented e give two underscores. A name that is empty, "." or ".." makes no usable
  // file name, and the animation's index stands in for it.
  for (const Case& c :
       {Case{"Walk", 0, "Walk"}, Case{"Armature|Action", 1, "Armature_Action"},
        Case{"run fast", 2, "run_fast"}, Case{"../../etc/passwd", 3, ".._.._etc_passwd"},
        Case{"..", 4, "4"}, Case{".", 5, "5"}, Case{"", 6, "6"},
        Case{"idle.v2-final", 7, "idle.v2-final"}, Case{"a\\b\"c\nd", 8, "a_b_c_d"},
        Case{"\xc3\xa9t\xc3\xa9", 9, "__t__"}}) {
    EXPECT_EQ(iqe_export::FileNamePart(c.name, c.index), c.part) << c.name;
  }
}

// The first animation keeps the default for loops, and the rates are one whole number and one
// fraction, so the command's number format is tested on both.
model_import::ImportedModel TwoAnimations(const std::string& first, const std::string& second,
                                          bool secondLoops) {
  model_import::ImportedModel imported;
  imported.animations.resize(2);
  imported.animations[0].name = first;
  imported.animations[0].fps = 24;
  imported.animations[1].name = second;
  imported.animations[1].fps = 12.5;
  imported.animations[1].loops = secondLoops;
  imported.sampled.resize(2);
  // Each sampled entry refers to its animation by position in the animations list.
  imported.sampled[0].index = 0;
  imported.sampled[1].index = 1;
  return imported;
}

TEST(AnimFiles, TheCommandNamesEachAnimationItsRateAndWhetherItLoops) {
  const model_import::ImportedModel imported = TwoAnimations("Walk", "Idle", true);
  const std::vector<iqe_export::AnimFile> files =
      iqe_export::AnimFilesFor("out/hero.iqe", imported);
  // Stops the test here on a wrong count, since the lines below index both entries.
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "out/hero_Walk.iqe");
  EXPECT_EQ(files[1].path, "out/hero_Idle.iqe");
  // The options for an animation come before its file, and the output is the model's path with
  // .iqm in place of .iqe.
  EXPECT_EQ(iqe_export::CompilerCommand("out/hero.iqe", files, imported),
            "iqe-compile out/hero.iqm --name Walk --fps 24 out/hero_Walk.iqe --name Idle --fps "
            "12.5 --loop "
            "out/hero_Idle.iqe");
}

TEST(AnimFiles, NamesThatMeetOrNeedQuotingStayApart) {
  // Both names clean to it_s_on, so the second file takes its index, 1, as a suffix. The names
  // themselves differ and reach --name unchanged.
  const model_import::ImportedModel imported = TwoAnimations("it's on", "it's_on", false);
  const std::vector<iqe_export::AnimFile> files = iqe_export::AnimFilesFor("my hero.iqe", imported);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].path, "my hero_it_s_on.iqe");
  EXPECT_EQ(files[1].path, "my hero_it_s_on_1.iqe");
  // Quoted for the shell where the user runs it.
#if defined(_WIN32)
  EXPECT_EQ(
      iqe_export::CompilerCommand("my hero.iqe", files, imported),
      "iqe-compile \"my hero.iqm\" --name \"it's on\" --fps 24 \"my hero_it_s_on.iqe\" --name "
      "it's_on --fps 12.5 \"my hero_it_s_on_1.iqe\"");
#else
  // A POSIX shell allows no single quote inside single quotes: the text closes the quote, adds an
  // escaped one and opens it again.
  EXPECT_EQ(iqe_export::CompilerCommand("my hero.iqe", files, imported),
            "iqe-compile 'my hero.iqm' --name 'it'\\''s on' --fps 24 'my hero_it_s_on.iqe' --name "
            "'it'\\''s_on' --fps 12.5 'my hero_it_s_on_1.iqe'");
#endif
}

model_import::ImportedModel Animations(const std::vector<std::string>& names) {
  model_import::ImportedModel imported;
  for (size_t a = 0; a < names.size(); ++a) {
    imported.animations.emplace_back();
    imported.animations.back().name = names[a];
    imported.animations.back().fps = 30;
    imported.sampled.emplace_back();
    imported.sampled.back().index = a;
  }
  return imported;
}

// Names made unique after cleaning, against every name taken before them:
// no file is written twice and no --name repeats.
TEST(AnimFiles, NoTwoFilesAndNoTwoNamesMeet) {
  struct Case {
    std::vector<std::string> names;
    std::string command;
  };
  // The suffix is the animation's index, raised while the result is taken: the third "a" would be
  // a_2, which the first animation holds, so it becomes a_3. File names that differ only in case
  // count as equal, while --name keeps Walk, walk and WALK apart. An unnamed animation takes its
  // index, 0, which pushes the real "0" to 0_1 and "0_1" on to 0_1_2.
  for (const Case& c : {
           Case{{"a_2", "a", "a"},
                "iqe-compile m.iqm --name a_2 --fps 30 m_a_2.iqe --name a --fps 30 m_a.iqe --name "
                "a_3 --fps "
                "30 m_a_3.iqe"},
           Case{{"Walk", "walk", "WALK"},
                "iqe-compile m.iqm --name Walk --fps 30 m_Walk.iqe --name walk --fps 30 "
                "m_walk_1.iqe --name "
                "WALK --fps 30 m_WALK_2.iqe"},
           Case{{"", "0", "0_1"},
                "iqe-compile m.iqm --name 0 --fps 30 m_0.iqe --name 0_1 --fps 30 m_0_1.iqe --name "
                "0_1_2 "
                "--fps 30 m_0_1_2.iqe"},
           Case{{"run", "run", "run_1", "run"},
                "iqe-compile m.iqm --name run --fps 30 m_run.iqe --name run_1 --fps 30 m_run_1.iqe "
                "--name "
                "run_1_2 --fps 30 m_run_1_2.iqe --name run_3 --fps 30 m_run_3.iqe"},
       }) {
    const model_import::ImportedModel imported = Animations(c.names);
    const std::vector<iqe_export::AnimFile> files = iqe_export::AnimFilesFor("m.iqe", imported);
    // The command prints both names and paths, so one comparison covers the two kinds of clash.
    EXPECT_EQ(iqe_export::CompilerCommand("m.iqe", files, imported), c.command);
  }
}

}  // namespace
