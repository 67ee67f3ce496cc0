// The sound scene on the headless mixer and the test clock: each case plays
// its timeline from the sample data and hands back all it took.
#include <gtest/gtest.h>

#include <string>

#include "SceneKitSupport.h"
#include "VqTest.h"

namespace {

TEST(SoundScene, EveryCasePlaysItsTimelineAndExitsClean) {
  struct Case {
    const char* name;
    const char* timeline;
  };
  const Case cases[] = {
      {"levels",
       "0 ms: tone300 volume 255 pan 128\n500 ms: tone300 volume 128 pan 128\n1000 ms: tone300 volume 255 pan 0\n"
       "1500 ms: tone300 volume 255 pan 255\n2000 ms: tone300 volume 255 pan 64\n"
       "2500 ms: tone300 volume 255 pan 192\n"},
      {"loop", "0 ms: loop looping from byte 40000\n4000 ms: loop stopped\n"},
      {"ui", "0 ms: ui five stereo sounds\n700 ms: ui ui800m\n"},
      {"music", "0 ms: music on\n5000 ms: music off\n"},
  };
  vqtest::TempRoot root;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vqtest::RunResult r = vqtest::RunProgram(
        {vqtest::BinDir() + "/vqscene", scenetest::SampleData().Path(), "--scene", "sound", "--case", c.name},
        {"VHARUNE2_ROOT=" + root.Path(), "VQ_TEST_CLOCK=1", "VQ_HEADLESS=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string("sound device null\n") + c.timeline);
    EXPECT_EQ(r.err.find("memory never released"), std::string::npos) << r.err;
  }
}

}  // namespace
