// The kit's outdoor levels through vqworld: every builder's levels pass gen's
// checks over a few seeds and dump alike however they are built, the first
// act's roads reach their hub, the layouts of every act hold, and a kit whose
// chain can never hold stops the act naming the chain. (The full seed ranges
// are run by hand; these keep to what CI can afford.)
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

class WorldOutdoorKit : public vqtest::SampleKitSuite {
 protected:
  static std::string FromLine2(const std::string& text) {
    const size_t end = text.find('\n');
    return end == std::string::npos ? std::string() : text.substr(end + 1);
  }
  // The dump without its unit lines, and the unit lines with their room.
  static std::pair<std::string, std::multiset<std::string>> SplitUnits(const std::string& text) {
    std::string rest, room;
    std::multiset<std::string> units;
    for (const std::string& line : Lines(text)) {
      if (line.rfind("room ", 0) == 0) room = line;
      if (line.rfind("unit ", 0) == 0)
        units.insert(room + " " + line);
      else
        rest += line + "\n";
    }
    return {rest, units};
  }
  // gen --check over seeds 0-3, and seed 1234 built four other ways.
  static void CheckLevels(const std::vector<int>& levels) {
    for (int level : levels) {
      const std::string l = std::to_string(level);
      SCOPED_TRACE("level " + l);
      vqtest::RunResult check = RunTool("vqworld", {"gen", "--level", l, "--seeds", "0-3", "--check"});
      EXPECT_EQ(check.exitCode, 0) << check.err;
      EXPECT_EQ(check.out, "level " + l + " seeds 0-3 checked 4 failed 0\n");
      const std::vector<std::string> base = {"gen", "--level", l, "--seed", "1234"};
      vqtest::RunResult first = RunTool("vqworld", base);
      ASSERT_EQ(first.exitCode, 0) << first.err;
      const std::vector<std::vector<std::string>> others = {
          {}, {"--side", "client"}, {"--rebuild"}, {"--order", "reverse"}};
      for (const auto& extra : others) {
        std::vector<std::string> args = base;
        args.insert(args.end(), extra.begin(), extra.end());
        vqtest::RunResult again = RunTool("vqworld", args);
        ASSERT_EQ(again.exitCode, 0) << again.err;
        if (extra.empty() || extra[0] != "--side") {
          EXPECT_TRUE(FromLine2(again.out) == FromLine2(first.out)) << (extra.empty() ? "rerun" : extra[0]);
          continue;
        }
        // The client adds its own decorations (the river's posts and railings)
        // to a room's units: everything else is alike, and the server's units
        // are the client's too.
        const auto [serverRest, serverUnits] = SplitUnits(FromLine2(first.out));
        const auto [clientRest, clientUnits] = SplitUnits(FromLine2(again.out));
        EXPECT_TRUE(serverRest == clientRest) << "client";
        EXPECT_TRUE(std::includes(clientUnits.begin(), clientUnits.end(), serverUnits.begin(), serverUnits.end()));
      }
    }
  }
};

TEST_F(WorldOutdoorKit, TheFirstActsLevelsCheckAndDumpAlike) { CheckLevels({1, 21, 2, 3, 4, 5, 6, 7, 17, 39}); }

TEST_F(WorldOutdoorKit, TheDesertAndFourthActLevelsCheckAndDumpAlike) {
  CheckLevels({41, 42, 43, 44, 45, 46, 134, 104, 105, 106, 108});
}

TEST_F(WorldOutdoorKit, TheJungleCityAndFifthActLevelsCheckAndDumpAlike) {
  CheckLevels({76, 77, 78, 79, 80, 81, 82, 83, 110, 111, 112, 117});
}

// Every road of the fields ends at the one hub of its level, with a chain of
// tile points between.
TEST_F(WorldOutdoorKit, TheFieldsRoadsReachTheirHub) {
  for (int level = 2; level <= 7; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    vqtest::RunResult r = RunTool("vqworld", {"gen", "--level", std::to_string(level), "--seed", "1234"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int roads = 0;
    std::string hub;
    for (const std::string& line : Lines(r.out)) {
      if (line.rfind("road ", 0) != 0) continue;
      ++roads;
      std::istringstream in(line);
      std::string word, end, start, thisHub;
      int points = 0;
      while (in >> word) {
        if (word == "hub") {
          std::string x, y;
          in >> x >> y;
          thisHub = x + " " + y;
        } else if (word == "points") {
          in >> points;
        }
      }
      EXPECT_GE(points, 2) << line;
      if (hub.empty()) hub = thisHub;
      EXPECT_EQ(thisHub, hub) << line;
    }
    EXPECT_GE(roads, 2);
  }
}

TEST_F(WorldOutdoorKit, EveryActsLayoutHolds) {
  for (const char* act : {"0", "1", "2", "3", "4"}) {
    vqtest::RunResult r = RunTool("vqworld", {"layout", "--act", act, "--seeds", "0-49", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string("layout act ") + act + " seeds 0-49 checked 50 failed 0\n");
  }
}

// The act's generator lays out its levels when the act is made: a chain that
// never holds stops it, the log naming the chain, and leaves nothing behind.
TEST_F(WorldOutdoorKit, AnActWhoseChainNeverHoldsStopsNamingIt) {
  const std::string kit = File("layout-loop");
  std::string why;
  ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", kit, &why, "layout-loop")) << why;
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan ? ":" : "") +
                              "detect_leaks=1:detect_stack_use_after_return=1";
  vqtest::RunResult r =
      vqtest::RunProgram({vqtest::BinDir() + "/vqworld", kit, "act", "--act", "0", "--seed", "1"},
                         {"VHARUNE2_ROOT=" + File("root"), "VQ_LOG_TO_STDERR=1", options});
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("chain first act B: no layout after 100000 rule calls (row 1, level 26"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("act 0 has no level layout"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
  // The sample kit's act is made.
  vqtest::RunResult good = RunTool("vqworld", {"act", "--act", "0", "--seed", "1"});
  EXPECT_EQ(good.exitCode, 0) << good.err;
}

}  // namespace
