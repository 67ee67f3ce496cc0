// The controls scene driven by input scripts on the test clock: what the
// callbacks print, and the same frames and prints on both backends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SceneKitSupport.h"
#include "VqTest.h"

namespace {

struct SceneRun {
  vqtest::RunResult result;
  std::string png;
};

class ControlsScene : public testing::Test {
 protected:
  SceneRun Play(const std::string& script, const std::string& frames, bool sdl) {
    const std::string out = m_out.Path() + (sdl ? "/sdl.png" : "/headless.png");
    std::vector<std::string> env = {"VHARUNE2_ROOT=" + m_root.Path(), "VQ_TEST_CLOCK=1"};
    env.push_back(sdl ? "VQ_HEADLESS=0" : "VQ_HEADLESS=1");
    if (!script.empty())
      env.push_back("VQ_INPUT_SCRIPT=" + vqtest::SourceDir() + "/tools/vqscene/scripts/controls-" + script + ".txt");
    SceneRun r;
    r.result = vqtest::RunProgram({vqtest::BinDir() + "/vqscene", scenetest::SampleData().Path(), "--scene",
                                   "controls", "--frames", frames, "--out", out},
                                  env);
    r.png = vqtest::ReadText(out);
    return r;
  }
  vqtest::TempRoot m_root;
  vqtest::TempDir m_out;
};

TEST_F(ControlsScene, ScriptsPrintWhatTheCallbacksHearOnBothBackends) {
  struct Case {
    const char* script;
    const char* frames;
    const char* prints;
  } cases[] = {
      {"click", "40", "8 click Plain\n"},
      // Released off the button: none; moved back before the release: one.
      {"press-off", "40", "14 click Plain\n"},
      {"sticky", "40", "6 click Sticky\n"},
      {"enter", "40", "6 click HotKey\n"},
      {"wheel", "40", "6 scroll 1\n6 click Wheel\n"},
      {"hover", "40", "6 anim 1\n10 click Anim\n"},
      // The one-shot timer fires once, past its 3 s in whole seconds, and ends itself.
      {"", "150", "101 timer\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const SceneRun headless = Play(c.script, c.frames, false);
    ASSERT_EQ(headless.result.exitCode, 0) << headless.result.err;
    EXPECT_EQ(headless.result.out, c.prints);
    const SceneRun sdl = Play(c.script, c.frames, true);
    ASSERT_EQ(sdl.result.exitCode, 0) << sdl.result.err;
    EXPECT_EQ(sdl.result.out, headless.result.out);
    EXPECT_FALSE(headless.png.empty());
    EXPECT_TRUE(sdl.png == headless.png) << "the last frames differ";
  }
}

// The README's run: a script named from the folder the tool was started in,
// though the tool works in the data folder.
TEST_F(ControlsScene, ARelativeScriptIsReadFromTheStartFolder) {
  const vqtest::RunResult r = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqscene", scenetest::SampleData().Path(), "--scene", "controls", "--frames", "40"},
      {"VHARUNE2_ROOT=" + m_root.Path(), "VQ_TEST_CLOCK=1", "VQ_HEADLESS=1",
       "VQ_INPUT_SCRIPT=tools/vqscene/scripts/controls-sticky.txt"},
      vqtest::SourceDir());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "6 click Sticky\n");
}

}  // namespace

namespace {

struct EntryRuns {
  std::string prints[2], pngs[2];  // headless, SDL's dummy driver
};

// The entry scene driven by a script of tools/vqscene/scripts on both backends.
EntryRuns PlayEntry(const std::string& script, const std::string& frames) {
  vqtest::TempRoot root;
  vqtest::TempDir out;
  EntryRuns runs;
  for (int sdl = 0; sdl < 2; ++sdl) {
    const std::string png = out.Path() + (sdl ? "/sdl.png" : "/headless.png");
    vqtest::RunResult r = vqtest::RunProgram(
        {vqtest::BinDir() + "/vqscene", scenetest::SampleData().Path(), "--scene", "entry", "--frames", frames, "--out",
         png},
        {"VHARUNE2_ROOT=" + root.Path(), "VQ_TEST_CLOCK=1", sdl ? "VQ_HEADLESS=0" : "VQ_HEADLESS=1",
         "VQ_INPUT_SCRIPT=" + vqtest::SourceDir() + "/tools/vqscene/scripts/" + script});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    runs.prints[sdl] = r.out;
    runs.pngs[sdl] = vqtest::ReadText(png);
  }
  return runs;
}

TEST(EntryScene, TypingClipboardWheelAndClicksPrintTheSameOnBothBackends) {
  const EntryRuns runs = PlayEntry("entry-typing.txt", "100");
  EXPECT_EQ(runs.prints[1], runs.prints[0]);
  EXPECT_TRUE(runs.pngs[1] == runs.pngs[0]) << "the last frames differ";
  const std::string& p = runs.prints[0];
  for (const char* line : {"0 lines Log 41 top 32\n", " change Name \"h\xC3\xA9llo\"\n", " change Pass 6\n",
                           " change Digits \"12\"\n", " enter Digits \"12\"\n", " change Note \"12\"\n",
                           " top Log 31\n", " list Menu 2\n", " run Menu 2\n", " account \"acc6\"\n"})
    EXPECT_NE(p.find(line), std::string::npos) << line << "\n" << p;
  // The letters typed into Digits were refused; the password's length only.
  EXPECT_EQ(p.find("Digits \"12a"), std::string::npos) << p;
  EXPECT_EQ(p.find("secret"), std::string::npos) << p;
}

// Enter types its carriage return on either backend, so the multi-line box
// breaks its line there: the same text and the same frame on both.
TEST(PlatInputRoad, EnterBreaksTheLineOfAMultiLineBoxOnEitherBackend) {
  const EntryRuns runs = PlayEntry("entry-lines.txt", "40");
  EXPECT_NE(runs.prints[0].find(" change Note \"ab\r\ncd\"\n"), std::string::npos) << runs.prints[0];
  EXPECT_EQ(runs.prints[1], runs.prints[0]);
  EXPECT_FALSE(runs.pngs[0].empty());
  EXPECT_TRUE(runs.pngs[1] == runs.pngs[0]) << "the last frames differ";
}

}  // namespace
