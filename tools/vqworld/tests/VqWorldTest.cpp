// vqworld over a made kit: the act and env dumps, the exit codes, and a kit
// without the act 0 floors stopping the act with the file named, and the
// activation script probe on both sides.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Source/VqCommon/RANDOM/Seed.h"
#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"

namespace {

// Runs vqworld as a separate command and judges it by exit status, stdout and stderr. Tests that
// alter the data pass their own folder as dir; the others leave it empty and share the suite's
// kit, so nothing here may write into that shared kit.
class WorldActTool : public vqtest::SampleKitSuite {
 protected:
  static vqtest::RunResult Run(const std::vector<std::string>& args, const std::string& dir = "") {
    return RunTool("vqworld", args, dir);
  }
};

// Works out each act's expected dump again from the seed, so a change in the number or order of
// the tool's draws shows up as a wrong drlg line.
TEST_F(WorldActTool, ActLinesPerSeed) {
  for (int a = 0; a < 5; ++a) {
    SCOPED_TRACE(a);
    vqtest::RunResult r = Run({"act", "--act", std::to_string(a), "--seeds", "0-199"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    // Four lines for each of 200 seeds. This has to stop the test when it fails, because the
    // checks below index lines up to s * 4 + 3.
    ASSERT_EQ(lines.size(), 800u);
    for (u32 s = 0; s < 200; ++s) {
      // One record serves the whole seed: its first step gives the base, and the act's own draws
      // continue from there. An extra step before either would shift every later value.
      SeedRecord seed{s, 666};
      SeedStep(&seed);
      const u32 base = seed.dwLow;
      int t1 = 0, t2 = 0, coin = 0;
      if (a == 1) {
        // A tie throws away both draws, not just the second, so each round uses two steps. Draws
        // of 3 and 3 are repeated; 3 and 5 end as tombs 69 and 71, within the range 66 to 72.
        do {
          SeedStep(&seed);
          t1 = static_cast<int>(seed.dwLow % 7);
          SeedStep(&seed);
          t2 = static_cast<int>(seed.dwLow % 7);
        } while (t1 == t2);
        t1 += 66;
        t2 += 66;
      } else if (a == 2) {
        // Act 2 takes one further step and keeps its lowest bit. The acts without such draws print
        // zeros for tombs and coin.
        SeedStep(&seed);
        coin = static_cast<int>(seed.dwLow & 1);
      }
      // Both tables are indexed by act number, 0 to 4.
      const char* fillers[] = {"filler 0 0 0", "filler 0 0 1", "filler 0 29 12", "filler none", "filler none"};
      const int towns[] = {1, 40, 75, 103, 109};
      EXPECT_EQ(lines[s * 4], "act " + std::to_string(a) + " seed " + std::to_string(s) + " side server town " +
                                  std::to_string(towns[a]));
      EXPECT_EQ(lines[s * 4 + 1], "drlg seedbase " + std::to_string(base) + " tombs " + std::to_string(t1) + " " +
                                      std::to_string(t2) + " coin " + std::to_string(coin));
      EXPECT_EQ(lines[s * 4 + 2], fillers[a]);
      EXPECT_EQ(lines[s * 4 + 3], "env phase 2 code 0 angle 0 intensity 128 rgb 255 255 255 cycle 128");
    }
  }
  vqtest::RunResult c = Run({"act", "--act", "1", "--seed", "4", "--side", "client"});
  vqtest::RunResult s = Run({"act", "--act", "1", "--seed", "4"});
  ASSERT_EQ(c.exitCode, 0) << c.err;
  EXPECT_EQ(Lines(c.out)[0], "act 1 seed 4 side client town 0");
  // The first line differs by side and town, so both outputs are compared from their first newline
  // on.
  EXPECT_EQ(c.out.substr(c.out.find('\n')), s.out.substr(s.out.find('\n')));
}

TEST_F(WorldActTool, EnvReportsEverySeventeenDegrees) {
  vqtest::RunResult r = Run({"env", "--act", "0", "--ticks", "4400"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The angle grows by one a tick and 128 of it make a degree: 17 * 128 = 2176 and 34 * 128 =
  // 4352. The next report would come at 6528, past the 4400 ticks asked for.
  EXPECT_EQ(r.out, "tick 2176 phase 2 code 0 angle 2176 degree 17\ntick 4352 phase 2 code 0 angle 4352 degree 34\n");
  // One tick short of the first report, which must give empty output and still count as success.
  vqtest::RunResult none = Run({"env", "--act", "0", "--ticks", "2175"});
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_EQ(none.out, "");
}

TEST_F(WorldActTool, HelpAndRefusedArguments) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--help"}, {"act", "--help"}, {"env", "--help"}}) {
    vqtest::RunResult r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << args[0];
    EXPECT_NE(r.out.find("usage: vqworld"), std::string::npos);
  }
  // The reason is a fragment looked for in stderr, so the rest of the message may change freely.
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"act", "--act", "5", "--seed", "1"}, "--act takes 0-4"},
      {{"act", "--seed", "1"}, "needs --act"},
      {{"act", "--act", "0"}, "needs --seed"},
      {{"act", "--act", "0", "--seeds", "9-3"}, "--seeds takes FIRST-LAST"},
      {{"act", "--act", "0", "--seed", "1", "--side", "both"}, "--side takes"},
      {{"env", "--act", "0"}, "needs --ticks"},
      {{"env", "--act", "0", "--ticks", "-1"}, "--ticks takes"},
      {{"fly"}, "unknown subcommand"},
      {{"act", "--act", "0", "--seed", "1", "--bogus"}, "unknown option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    vqtest::RunResult r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
  // This folder is never created. A missing data folder exits with 1 like a bad argument, whereas
  // a kit that lacks a needed file exits with 255.
  vqtest::RunResult missing = Run({"act", "--act", "0", "--seed", "1"}, File("nowhere"));
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.err.find("no folder"), std::string::npos);
}

TEST_F(WorldActTool, AKitWithoutTheTownFloorsStopsTheActNamingTheFile) {
  namespace fs = std::filesystem;
  // The sources are copied first so that the removal below touches only the copy and not the
  // source tree.
  const std::string data = File("data"), out = File("nofloor");
  fs::copy(vqtest::SourceDir() + "/data", data, fs::copy_options::recursive);
  fs::remove(data + "/tiles/Act1/Town/Floor.zi1.txt");
  std::string why;
  // Making the kit has to succeed even without the floor source; the failure under test belongs to
  // the run of the act.
  ASSERT_TRUE(vqdata::MakeSampleData(data, out, &why)) << why;
  vqtest::RunResult r = Run({"act", "--act", "0", "--seed", "1"}, out);
  EXPECT_EQ(r.exitCode, 255);
  EXPECT_NE(r.err.find("DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.zi1"), std::string::npos) << r.err;
  // The other acts never read that file.
  vqtest::RunResult other = Run({"act", "--act", "1", "--seed", "1"}, out);
  EXPECT_EQ(other.exitCode, 0) << other.err;

  // A refused file laid over the archived one as a loose file stops it alike.
  struct Broken {
    const char* name;
    u32 version, count, records;
  };
  // Each case breaks one thing. The first is whole but for its version; the second claims 3
  // records, which need 276 + 3 * 96 = 564 bytes, in a file of 372.
  const Broken broken[] = {{"version 6", 6, 1, 1}, {"count past the file", 7, 3, 1}};
  for (const Broken& b : broken) {
    SCOPED_TRACE(b.name);
    // The folder is named by version, so two cases with the same version would be laid over each
    // other.
    const std::string set = File("laid-" + std::to_string(b.version));
    fs::copy(Dir(), set, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    std::string bytes(276 + 96 * b.records, '\0');
    // Writes a 32-bit value low byte first, whatever the host's byte order: 276 becomes 14 01 00
    // 00 in hex.
    auto put = [&](size_t at, u32 v) {
      for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    put(0, b.version);
    put(4, 6);
    put(0x10C, b.count);
    // The records start right behind the header, whose last field is this offset itself: 0x110 + 4
    // = 276.
    put(0x110, 276);
    fs::create_directories(set + "/DATA/GLOBAL/Tiles/Act1/Town");
    vqtest::WriteText(set + "/DATA/GLOBAL/Tiles/Act1/Town/Floor.zi1", bytes);
    vqtest::RunResult laid = Run({"act", "--act", "0", "--seed", "1"}, set);
    EXPECT_EQ(laid.exitCode, 255);
    EXPECT_NE(laid.err.find("DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.zi1"), std::string::npos) << laid.err;
  }
}

}  // namespace

namespace {

// One room line of an activate dump.
struct RoomLine {
  // Starts at -1, outside the 0 to 4 the test expects, so a status that was never read cannot pass
  // for a real one.
  int status = -1;
  std::array<unsigned, 4> refs{};
  int built = -1, game = -1;
  unsigned long long stamp = 0;
};

// The level and counts lines are kept whole for comparing as text; rooms are keyed by column, then
// row.
struct Step {
  std::string title, level, counts;
  std::map<std::pair<int, int>, RoomLine> rooms;
};

// Every line belongs to the last "step" line above it, and lines before the first one are dropped.
// A file that cannot be opened gives no steps, so callers check the count before they index.
std::vector<Step> ReadSteps(const std::string& path) {
  std::ifstream in(path);
  std::vector<Step> steps;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("step ", 0) == 0) {
      steps.emplace_back();
      steps.back().title = line;
    } else if (steps.empty()) {
      continue;
    } else if (line.rfind("level ", 0) == 0) {
      steps.back().level = line;
    } else if (line.rfind("counts ", 0) == 0) {
      steps.back().counts = line;
    } else if (line.rfind("room ", 0) == 0) {
      std::istringstream w(line);
      std::string word;
      int c = 0, r = 0;
      RoomLine room;
      // The word reads swallow the labels between the numbers, so the order here must match the
      // dump's line field by field.
      w >> word >> c >> r >> word >> room.status >> word >> room.refs[0] >> room.refs[1] >> room.refs[2] >>
          room.refs[3] >> word >> room.built >> word >> room.game >> word >> room.stamp;
      steps.back().rooms[{c, r}] = room;
    }
  }
  return steps;
}

}  // namespace

// Activation over a 6 x 6 grid on both sides: every step's counters against
// a recount of the references held, statuses, game rooms, stamps, and the
// rebuild after the level was released.
TEST_F(WorldActTool, RoomActivationScriptOnBothSides) {
  const std::string dir = File("act");
  std::filesystem::create_directories(dir);
  // Step k of a dump is the state after script[k - 1], step 0 being the set-up. The checks below
  // use fixed step numbers: 7 is the first "leave" and 9 is "idle 11", so inserting a command
  // means renumbering them.
  const std::vector<std::string> script = {"move 2 2",  "move 3 2",   "prebuild 7", "hold 0 0", "prebuild 5",
                                           "release 0 0", "leave",    "untile",     "idle 11",  "move 2 2",
                                           "hold 5 5",  "release 5 5", "leave"};
  {
    // The block closes the stream, and so flushes the script to disk, before the tool opens it.
    std::ofstream f(dir + "/script");
    for (const std::string& l : script) f << l << "\n";
  }
  std::map<std::string, std::vector<Step>> sides;
  for (const char* side : {"server", "client"}) {
    vqtest::RunResult r = Run({"activate", "--test-grid", "6x6", "--side", side, "--script", dir + "/script", "--dump",
                               dir + "/" + side});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    sides[side] = ReadSteps(dir + "/" + side);
    ASSERT_EQ(sides[side].size(), script.size() + 1) << side;
  }
  // Stamps: room k (row-major, from 1) from the k-th step of the level seed.
  SeedRecord act{1, 666};
  SeedStep(&act);
  // The level's seed is the act's first step plus 3. Each room then takes the next step as its own
  // seed and is stamped with one step of that; k = 8 is column 2, row 1.
  SeedRecord level{act.dwLow + 3, 666};
  std::map<std::pair<int, int>, unsigned long long> stamps;
  for (int k = 0; k < 36; ++k) {
    SeedStep(&level);
    SeedRecord room{level.dwLow, 666};
    SeedStep(&room);
    stamps[{k % 6, k / 6}] = room.dwLow;
  }

  for (auto& [side, steps] : sides) {
    SCOPED_TRACE(side);
    const bool client = side == "client";
    int playerX = -1, playerY = -1;
    std::set<std::pair<int, int>> holds;
    for (size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(steps[k].title);
      // Replays the command into the expected player and holds. The remaining commands, such as
      // prebuild and idle, must leave the references as they are, so they change nothing here.
      if (k > 0) {
        std::istringstream w(script[k - 1]);
        std::string op;
        int c = 0, r = 0;
        w >> op >> c >> r;
        if (op == "move") playerX = c, playerY = r;
        if (op == "leave") playerX = playerY = -1;
        if (op == "hold") holds.insert({c, r});
        if (op == "release") holds.erase({c, r});
      }
      if (steps[k].rooms.empty()) {
        EXPECT_EQ(steps[k].level, "level rooms 0 players 0 delay 0");
        continue;
      }
      ASSERT_EQ(steps[k].rooms.size(), 36u);
      // The recount: a reference of level L gives the 3 x 3 ring L + 1 and so on.
      std::map<std::pair<int, int>, std::array<unsigned, 4>> want;
      // Counts every way to reach a room, not just whether it is reached. A player alone at 2 2
      // gives that room 1, 1, 9 and 49 references for levels 0 to 3. The lambda receives itself as
      // a parameter because it cannot name itself.
      auto add = [&](auto&& self, int x, int y, int l) -> void {
        // Stopping at the edge also cuts every way that would leave the grid and come back, so
        // border rooms count fewer references.
        if (x < 0 || y < 0 || x > 5 || y > 5) return;
        ++want[{x, y}][static_cast<size_t>(l)];
        if (l < 3)
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) self(self, x + dx, y + dy, l + 1);
      };
      if (playerX >= 0) add(add, playerX, playerY, 0);
      // A hold enters at level 1, so it spreads one ring less than the player, who enters at level
      // 0.
      for (const auto& h : holds) add(add, h.first, h.second, 1);
      for (const auto& [at, room] : steps[k].rooms) {
        SCOPED_TRACE(testing::Message() << "room " << at.first << " " << at.second);
        const std::array<unsigned, 4> refs = want[at];
        EXPECT_EQ(room.refs, refs);
        int status = 4;
        // Counting down leaves the lowest level with a reference as the status: counts 0, 1, 2, 4
        // give 1. With none held it stays 4.
        for (int i = 3; i >= 0; --i)
          if (refs[static_cast<size_t>(i)]) status = i;
        EXPECT_EQ(room.status, status);
        // Statuses 0 and 1 require a game room on both sides, but only the client must have
        // dropped it at 4. The cases between are left open.
        if (status <= 1) { EXPECT_EQ(room.game, 1); }
        if (client && status == 4) { EXPECT_EQ(room.game, 0); }
        EXPECT_EQ(room.stamp, stamps[at]);
      }
    }
    // Before the first reference no room is built; after the last "leave"
    // (add then remove) the room lines are the set-up's, built and game
    // aside on the server.
    for (size_t k : {size_t{0}, size_t{7}, steps.size() - 1})
      for (const auto& [at, room] : steps[k].rooms) {
        const RoomLine& setup = steps[0].rooms[at];
        EXPECT_EQ(room.status, setup.status);
        EXPECT_EQ(room.refs, setup.refs);
        if (client || k == 0) { EXPECT_EQ(room.built, 0); }
        if (client || k == 0) { EXPECT_EQ(room.game, 0); }
      }
    // After "idle 11" the level holds no rooms. The "move 2 2" that follows builds them again, and
    // the stamp check above then proves they come back with the same seeds.
    EXPECT_EQ(steps[9].level, "level rooms 0 players 0 delay 0");
    EXPECT_TRUE(steps[9].rooms.empty());
  }
  // The two sides agree on references and statuses at every step.
  for (size_t k = 0; k < sides["server"].size(); ++k) {
    EXPECT_EQ(sides["server"][k].level, sides["client"][k].level) << k;
    if (sides["client"][k].rooms.empty()) continue;
    for (const auto& [at, room] : sides["server"][k].rooms) {
      // Only references and statuses are compared, since the server may keep rooms built or in the
      // game that the client has let go.
      const RoomLine& other = sides["client"][k].rooms[at];
      EXPECT_EQ(room.refs, other.refs) << k;
      EXPECT_EQ(room.status, other.status) << k;
    }
  }
}

TEST_F(WorldActTool, ActivateRefusesBadScriptsAndArgumentsWithTheLine) {
  const std::string dir = File("actbad");
  std::filesystem::create_directories(dir);
  {
    std::ofstream f(dir + "/script");
    f << "# a comment\nmove 1 1\nmove 9 0\n";
  }
  vqtest::RunResult r = Run({"activate", "--test-grid", "3x3", "--script", dir + "/script", "--dump", dir + "/d"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("script line 2"), std::string::npos) << r.err;
  // The set-up and "move 1 1" are still in the dump, so the steps before the refused move are
  // written out.
  EXPECT_EQ(ReadSteps(dir + "/d").size(), 2u);
  // In turn: a grid of no width, no script option, a script file that does not exist, and an
  // unknown side.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"activate", "--test-grid", "0x3", "--script", "s", "--dump", "d"},
        {"activate", "--test-grid", "3x3", "--dump", "d"},
        {"activate", "--test-grid", "3x3", "--script", dir + "/none", "--dump", dir + "/d2"},
        {"activate", "--test-grid", "3x3", "--side", "both", "--script", "s", "--dump", "d"}}) {
    vqtest::RunResult b = Run(bad);
    EXPECT_EQ(b.exitCode, 1) << bad[2];
    EXPECT_FALSE(b.err.empty());
  }
  vqtest::RunResult h = Run({"activate", "--help"});
  EXPECT_EQ(h.exitCode, 0);
  EXPECT_NE(h.out.find("--test-grid WxH"), std::string::npos);
}
