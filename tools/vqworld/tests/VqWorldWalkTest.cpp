// vqworld walk and path over a kit made in a temporary folder: the walk to a
// square of the town on both sides, the checked pair runs of both unit kinds,
// and the refused arguments.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

// Run takes no folder here, so every test works on the suite's unaltered kit.
class WorldWalkTool : public vqtest::SampleKitSuite {
 protected:
  static vqtest::RunResult Run(const std::vector<std::string>& args) { return RunTool("vqworld", args); }
  // The square of the town's corner tile for the seed, from its dump's level line.
  static std::pair<i32, i32> TownCorner(const char* seed) {
    vqtest::RunResult gen = Run({"gen", "--level", "1", "--seed", seed, "--layout-only"});
    EXPECT_EQ(gen.exitCode, 0) << gen.err;
    for (const std::string& line : Lines(gen.out)) {
      i32 x = 0, y = 0;
      // Both numbers must be read for the line to count. The rect is in tiles and a tile is 5
      // squares wide, so a rect at 200 100 gives the square 1000 500.
      if (std::sscanf(line.c_str(), "level 1 type 1 rect %d %d", &x, &y) == 2) return {x * 5, y * 5};
    }
    // Marks the test as failed but still returns a pair, because a fatal assertion cannot be used
    // in a function that returns a value.
    ADD_FAILURE() << "no level line in " << gen.out;
    return {0, 0};
  }
};

// The squares are worked out from the town's corner because the dump gives its place by seed. The
// target lies 8 squares across and 16 up from the entry, so at one square a frame the walk needs
// at least 16 frames; 400 leaves ample room for detours.
TEST_F(WorldWalkTool, APlayerWalksFromTheEntryToTheSquareAlikeOnBothSides) {
  // The entry is 63 63 squares from the town's corner; the target 55 47.
  const auto [cx, cy] = TownCorner("1234");
  const std::string to = std::to_string(cx + 55) + "," + std::to_string(cy + 47);
  const std::vector<std::string> walk = {"walk",   "--level", "1",   "--seed",   "1234",
                                         "--from", "entry",   "--to", to, "--frames", "400"};
  vqtest::RunResult server = Run(walk);
  std::vector<std::string> clientArgs = walk;
  clientArgs.insert(clientArgs.end(), {"--side", "client"});
  vqtest::RunResult client = Run(clientArgs);
  ASSERT_EQ(server.exitCode, 0) << server.err;
  EXPECT_EQ(client.exitCode, 0) << client.err;
  // The whole output is compared, so both sides must agree on every frame and not just on the end.
  EXPECT_EQ(client.out, server.out);
  const std::vector<std::string> lines = Lines(server.out);
  // The least a walk that arrives can print: the start, one frame and the result. The indexing
  // below relies on it.
  ASSERT_GE(lines.size(), 3u);
  i32 x = cx + 63, y = cy + 63;
  EXPECT_EQ(lines.front(), "start " + std::to_string(x) + " " + std::to_string(y));
  EXPECT_EQ(lines.back(), "reached");
  // Frames count up from 1 and a step at the default speed crosses at most
  // one square on each axis.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    // The bounds skip the start line and the closing "reached", so line i is also frame i.
    i32 frame = 0, nx = 0, ny = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "frame %d %d %d", &frame, &nx, &ny), 3) << lines[i];
    EXPECT_EQ(frame, static_cast<i32>(i));
    EXPECT_LE(std::abs(nx - x), 1) << lines[i];
    EXPECT_LE(std::abs(ny - y), 1) << lines[i];
    x = nx;
    y = ny;
  }
  // The last frame must stand on the target itself. The leading space keeps a longer number that
  // merely ends in the same digits from matching.
  EXPECT_TRUE(lines[lines.size() - 2].ends_with(" " + std::to_string(cx + 55) + " " + std::to_string(cy + 47)))
      << lines[lines.size() - 2];

  // Too few frames: the unit is on its way, not there.
  vqtest::RunResult shortWalk = Run({"walk", "--level", "1", "--seed", "1234", "--from", "entry", "--to", to,
                                     "--frames", "5"});
  // Five frames cannot cover 16 squares. A walk that stops short exits with 1, the same status as
  // a refused argument, and is told apart by its "stopped" line.
  EXPECT_EQ(shortWalk.exitCode, 1);
  EXPECT_EQ(Lines(shortWalk.out).back(), "stopped");
}

TEST_F(WorldWalkTool, CheckedPairsHoldForPlayersAndMonsters) {
  struct Case {
    const char* level;
    const char* unit;
    const char* type;
  };
  for (const Case& c : {Case{"1", "player", "7"}, Case{"21", "player", "0"}, Case{"21", "monster", "2"},
                        Case{"21", "monster", "15"}}) {
    SCOPED_TRACE(std::string(c.level) + " " + c.unit + " " + c.type);
    vqtest::RunResult r = Run({"path", "--level", c.level, "--seed", "7", "--type", c.type, "--pairs", "60", "--unit",
                               c.unit, "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    long long pairs = 0, found = 0, maxexp = -1;
    // The summary is the last line, and all three numbers have to be read before they are
    // compared.
    ASSERT_EQ(std::sscanf(Lines(r.out).back().c_str(), "pairs %lld found %lld maxexp %lld", &pairs, &found, &maxexp),
              3)
        << r.out;
    EXPECT_EQ(pairs, 60);
    // Without this, a run in which every request failed could pass the check with no path tested.
    EXPECT_GT(found, 0);
    EXPECT_LE(maxexp, 2000);
  }
  // A lower budget is the bound checked.
  vqtest::RunResult low = Run({"path", "--level", "21", "--seed", "7", "--type", "0", "--pairs", "40", "--budget",
                               "5", "--check"});
  EXPECT_EQ(low.exitCode, 0) << low.out;
  EXPECT_NE(low.out.find("maxexp 5"), std::string::npos) << low.out;
}

TEST_F(WorldWalkTool, RefusedArgumentsAndTypes) {
  for (const char* command : {"walk", "path"}) {
    vqtest::RunResult help = Run({command, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find(std::string("usage: vqworld DATADIR ") + command), std::string::npos);
  }
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const std::vector<std::string> walk = {"walk", "--level", "1", "--seed", "1", "--from", "entry", "--to", "255,247"};
  // Works on a copy of the base command, so options added for one case do not leak into the next.
  auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> a = walk;
    a.insert(a.end(), more.begin(), more.end());
    return a;
  };
  // Types 2 and 4 are known numbers refused for the walker, while 17 is outside what the option
  // takes, hence the different messages. The last case gives path an option that only walk has.
  const Case cases[] = {
      {with({"--type", "2"}), "a player never takes path type 2"},
      {with({"--type", "4"}), "not a walking type"},
      {with({"--type", "17"}), "--type takes"},
      {with({"--unit", "monster:9999"}), "no monster class"},
      {with({"--unit", "ghost"}), "--unit takes"},
      {{"walk", "--level", "1", "--seed", "1", "--from", "entry"}, "walk needs --from and --to"},
      {{"walk", "--level", "1", "--seed", "1", "--from", "1,2,3", "--to", "5,5"}, "--from takes"},
      {{"walk", "--level", "1", "--seed", "1", "--from", "3,3", "--to", "5,5"}, "no room of level 1 holds 3,3"},
      {{"walk", "--level", "999", "--seed", "1", "--from", "entry", "--to", "5,5"}, "no level 999"},
      {{"path", "--level", "1", "--seed", "1", "--type", "7", "--pairs", "5"}, "path needs"},
      {{"path", "--level", "1", "--seed", "1", "--type", "7", "--pairs", "5", "--check", "--frames", "3"},
       "unknown option --frames"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    vqtest::RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    // A walk that stops short also exits with 1, so it is the message that proves the arguments
    // were refused.
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}

}  // namespace
