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

}  // namespace
