// vqworld layout over a made kit: the checked seed ranges of the acts the kit
// lays out, the two sides' equal dumps, and a kit whose chain can never hold
// ending with the chain named instead of running on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

// Runs the tool's layout command. Without --dump its text goes to standard output, where most of
// these tests read it.
class WorldLayoutTool : public vqtest::SampleKitSuite {
 protected:
  static vqtest::RunResult Run(const std::vector<std::string>& args, const std::string& dir = "") {
    std::vector<std::string> all = {"layout"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool("vqworld", all, dir);
  }
  // Drops the heading, which names the side, so that the two sides' layouts can be compared.
  static std::string FromLine2(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(end + 1);
  }
};

TEST_F(WorldLayoutTool, CheckedSeedsPassAndBothSidesAgree) {
  for (const char* act : {"0", "2"}) {
    vqtest::RunResult r = Run({"--act", act, "--seeds", "0-99", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string("layout act ") + act + " seeds 0-99 checked 100 failed 0\n");
    vqtest::RunResult server = Run({"--act", act, "--seed", "1234"});
    vqtest::RunResult client = Run({"--act", act, "--seed", "1234", "--side", "client"});
    ASSERT_EQ(server.exitCode, 0) << server.err;
    ASSERT_EQ(client.exitCode, 0) << client.err;
    EXPECT_EQ(Lines(server.out)[0], std::string("layout act ") + act + " seed 1234 side server");
    EXPECT_EQ(FromLine2(server.out), FromLine2(client.out));
    // Two truth values that must differ: for act 0 the text "level 1" has to be present, for act 2
    // absent. It is a plain text search, so "level 10" would match as well.
    EXPECT_NE(server.out.find("level 1") == std::string::npos, std::string(act) == "0");
  }
  // The jungle's levels carry their block defs.
  vqtest::RunResult jungle = Run({"--act", "2", "--seed", "5"});
  // The leading line break ties the word to the start of a line.
  EXPECT_NE(jungle.out.find("\njungle "), std::string::npos) << jungle.out;
}

TEST_F(WorldLayoutTool, ARelativeDumpIsWrittenWhereTheToolWasStarted) {
  // Used as the working directory of the run, so that the relative name d.txt has a known place to
  // land.
  vqtest::TempDir here;
  const vqtest::RunResult r =
      vqtest::RunProgram({vqtest::BinDir() + "/vqworld", Dir(), "layout", "--act", "0", "--seed", "1234", "--dump", "d.txt"},
                         {"VHARUNE2_ROOT=" + File("root"), "VQ_LOG_TO_STDERR=1"}, here.Path());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(vqtest::ReadText(here.Path() + "/d.txt").find("layout act 0 seed 1234"), std::string::npos);
  // Looks in the other likely place, in case the tool resolves the name against its data folder.
  EXPECT_FALSE(vqtest::Exists(Dir() + "/d.txt")) << "written into the data folder";
}

TEST_F(WorldLayoutTool, AChainThatNeverHoldsEndsNamingIt) {
  const std::string kit = File("layout-loop");
  std::string why;
  ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", kit, &why, "layout-loop")) << why;
  vqtest::RunResult r = Run({"--act", "0", "--seed", "1"}, kit);
  // 255 is a stopped run. The log below shows that the search gives up after a fixed number of
  // rule calls, so the test ends too.
  EXPECT_EQ(r.exitCode, 255);
  // The text breaks off after the level's number, leaving the rest of the message free.
  EXPECT_NE(r.err.find("chain first act B: no layout after 100000 rule calls (row 1, level 26"), std::string::npos)
      << r.err;
}

TEST_F(WorldLayoutTool, RefusedArguments) {
  struct Case {
    std::vector<std::string> args;
    const char* why;
  };
  // The reasons name the option or the accepted range, so a case refused for some other cause
  // fails.
  const Case cases[] = {
      {{"--seed", "1"}, "layout needs --act A"},
      {{"--act", "0"}, "layout needs --seed S"},
      {{"--act", "5", "--seed", "1"}, "--act takes 0-4"},
      {{"--act", "0", "--seeds", "9-3"}, "--seeds takes FIRST-LAST"},
      {{"--act", "0", "--seed", "1", "--side", "both"}, "--side takes server or client"},
      {{"--act", "0", "--seed", "1", "--bogus"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    vqtest::RunResult r = Run(c.args);
    // Any code but 0 will do here, while the gen tests ask for exactly 1.
    EXPECT_NE(r.exitCode, 0) << c.why;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
  }
}

}  // namespace
