// vqworld gen over a made kit: the town's and the maze's dumps, their
// agreement across runs, sides, rebuilds and activation orders, the seed-range
// check, and the broken maps laid over the town as loose files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"
#include "kit/PresetMapWriter.h"

namespace {

// An "exit" line of a room: dir runs 0 west, 1 north, 2 east, 3 south, and x, y are the corner of
// the room on the other side, not a point on the shared side.
struct Exit {
  int dir, x, y;
};

// A "room" line with the exit, unit and game lines that follow it. Positions and sizes are in the
// units of the level's rectangle, each five map squares wide.
struct Room {
  int x = 0, y = 0, w = 0, h = 0, def = 0;
  std::vector<Exit> exits;
  std::vector<std::string> units;  // "TYPE CLASS MODE X Y"
  // Stays false unless the room has a line that begins with "game seed ".
  bool game = false;
};

// The parts of a dump the tests look at. The level line is kept as text, so a test can compare it
// whole or scan numbers out of it.
struct Dump {
  std::string side, level;
  std::vector<Room> rooms;
  int tiles = 0;
};

// Sorts lines by their first word. Exit, unit and game lines go to the latest room read, so the
// result depends on the dump's order; before the first room they are skipped, as are lines with
// other first words. An empty text gives no rooms, which the tests' room counts then catch.
Dump ReadDump(const std::string& text) {
  Dump d;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string word;
    w >> word;
    if (word == "side") {
      w >> d.side;
    } else if (word == "level") {
      d.level = line;
    } else if (word == "room") {
      Room r;
      // The word between the size and the def number is read only to step over it.
      w >> r.x >> r.y >> r.w >> r.h >> word >> r.def;
      d.rooms.push_back(r);
    } else if (word == "exit" && !d.rooms.empty()) {
      Exit e{};
      w >> e.dir >> e.x >> e.y;
      d.rooms.back().exits.push_back(e);
    } else if (word == "unit" && !d.rooms.empty()) {
      // Drops "unit " and keeps the rest as text: "unit 5 1 0 22 22" becomes "5 1 0 22 22", the
      // form the tests count.
      d.rooms.back().units.push_back(line.substr(5));
    } else if (word == "game" && !d.rooms.empty()) {
      d.rooms.back().game = line.rfind("game seed ", 0) == 0;
    } else if (word == "tile") {
      ++d.tiles;
    }
  }
  return d;
}

// The text after its first line. That line names the side, so a server's and a client's dump can
// be alike only from the second on. Text without a line break gives an empty string, and two empty
// strings compare equal: a caller should know that its reference dump is not empty.
std::string FromLine2(const std::string& text) {
  const size_t end = text.find('\n');
  return end == std::string::npos ? std::string() : text.substr(end + 1);
}

// Runs the tool's gen command on the suite's kit or on a changed copy of it. Run hands back the
// raw result, for tests of exit codes and logs; Gen builds on it for tests that need a dump.
class WorldGenTool : public vqtest::SampleKitSuite {
 protected:
  // Puts the subcommand first, so callers list only its options. A test that changed a copy of the
  // kit gives that copy's folder as dir.
  static vqtest::RunResult Run(const std::vector<std::string>& args, const std::string& dir = "") {
    std::vector<std::string> all = {"gen"};
    all.insert(all.end(), args.begin(), args.end());
    return RunTool("vqworld", all, dir);
  }
  // The dump of a run that must succeed; empty after a failure.
  static std::string Gen(const std::vector<std::string>& args, const std::string& dir = "") {
    // Each call writes to a new name (dump-0, dump-1 and so on), so a run that writes nothing
    // cannot pass off an earlier run's dump as its own.
    const std::string path = File("dump-" + std::to_string(s_dumps++));
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--dump", path});
    vqtest::RunResult r = Run(all, dir);
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and so works only
    // in void functions. Callers go on with an empty string.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.exitCode == 0 ? vqtest::ReadText(path) : std::string();
  }
  // Static because Gen is, and because GoogleTest makes a new fixture object for each test: a
  // plain member would start again at 0 and reuse file names.
  static inline int s_dumps = 0;
};

TEST_F(WorldGenTool, TheTownIsNineRoomsWithTheWarpInTheThirdOfTheTopRow) {
  const Dump d = ReadDump(Gen({"--level", "1", "--seed", "1234"}));
  EXPECT_EQ(d.side, "server");
  // Where the act's layout put it.
  int x0 = -1, y0 = -1;
  // The corner is free to vary with the act's layout, so it is read first and then put back into
  // the expected line. That leaves the type, the size and the room count fixed.
  ASSERT_EQ(std::sscanf(d.level.c_str(), "level 1 type 1 rect %d %d", &x0, &y0), 2) << d.level;
  EXPECT_EQ(d.level, "level 1 type 1 rect " + std::to_string(x0) + " " + std::to_string(y0) + " 24 24 rooms 9");
  ASSERT_EQ(d.rooms.size(), 9u);
  // Counts along the rows: k = 5 is column 2 of row 1, so its room must lie at (x0 + 16, y0 + 8).
  // This pins the order of the rooms as well as their places.
  for (size_t k = 0; k < 9; ++k) {
    const Room& r = d.rooms[k];
    SCOPED_TRACE(testing::Message() << "room " << r.x << " " << r.y);
    // By (y, x): rows of three from the town's corner.
    EXPECT_EQ(std::tie(r.x, r.y, r.w, r.h), std::make_tuple(x0 + 8 * int(k % 3), y0 + 8 * int(k / 3), 8, 8));
    EXPECT_TRUE(r.game);
    const bool warp = r.x == x0 + 16 && r.y == y0;
    EXPECT_EQ(std::count(r.units.begin(), r.units.end(), "5 1 0 22 22"), warp ? 1 : 0);
  }
  // Floors, the two border walls beside the corner's pair (3 and 4) but for
  // their gates of seven tiles, the 2 x 2 block, the row at y 16, the warp
  // and its hidden lit copy, and the house east of the start (its corner's
  // pair, one west, three north, two east and four south walls, a post, and
  // the roof over its three inside tiles).
  EXPECT_EQ(d.tiles, 24 * 24 + 2 * 16 + 2 + 4 + 12 + 1 + 1 + 13 + 3);
}

TEST_F(WorldGenTool, TheMazeIsTenJoinedChambersWithOneToThreeStairs) {
  for (const char* seed : {"1234", "1", "77"}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const Dump d = ReadDump(Gen({"--level", "21", "--seed", seed}));
    EXPECT_EQ(d.level, "level 21 type 7 rect 200 40 96 96 rooms 10");
    ASSERT_EQ(d.rooms.size(), 10u);
    // Rooms by corner, so that an exit can be followed to its neighbour. The pointers hold because
    // d.rooms is not changed after this.
    std::map<std::pair<int, int>, const Room*> at;
    for (const Room& r : d.rooms) at[{r.x, r.y}] = &r;
    int stairs = 0;
    for (const Room& r : d.rooms) {
      SCOPED_TRACE(testing::Message() << "room " << r.x << " " << r.y);
      EXPECT_EQ(std::tie(r.w, r.h), std::make_tuple(8, 8));
      EXPECT_TRUE(r.x >= 200 && r.y >= 40 && r.x + 8 <= 296 && r.y + 8 <= 136);
      for (const Room& o : d.rooms)
        if (&o != &r) {
          // Two 8 x 8 rooms overlap only if they are less than 8 apart on both axes. Neighbours
          // exactly 8 apart touch and pass.
          EXPECT_FALSE(std::abs(o.x - r.x) < 8 && std::abs(o.y - r.y) < 8) << "overlaps " << o.x << " " << o.y;
        }
      int mask = 0;
      for (const Exit& e : r.exits) {
        // Indexed by dir, but the bits do not follow its order: west 1, north 8, east 2, south 4.
        // A chamber open to west and east has mask 3, so its def is 170 when plain (167 + 3) and
        // 185 with stairs (182 + 3).
        static const int kBits[4] = {1, 8, 2, 4};
        static const int kDx[4] = {-8, 0, 8, 0}, kDy[4] = {0, -8, 0, 8};
        ASSERT_TRUE(e.dir >= 0 && e.dir < 4);
        mask |= kBits[e.dir];
        EXPECT_EQ(std::make_pair(e.x, e.y), std::make_pair(r.x + kDx[e.dir], r.y + kDy[e.dir]));
        const auto other = at.find({e.x, e.y});
        // Fatal, because the next line dereferences the iterator.
        ASSERT_NE(other, at.end());
        const std::vector<Exit>& back = other->second->exits;
        // The opposite of dir is two steps on, modulo 4: west 0 pairs with east 2, north 1 with
        // south 3. Exactly one way back also rules out a doubled exit, which would be counted
        // twice when its neighbour's turn comes.
        EXPECT_EQ(std::count_if(back.begin(), back.end(),
                                [&](const Exit& b) { return b.dir == (e.dir + 2) % 4 && b.x == r.x && b.y == r.y; }),
                  1);
      }
      const bool holds = std::count(r.units.begin(), r.units.end(), "5 2 0 22 22") == 1;
      // Mask 15's chamber is 182 as well; a stairs room is its second variant.
      if (r.def == 182 + mask && mask != 15) {
        // Def and unit must agree: a stairs variant holds the stairs' unit once, and a plain
        // chamber does not.
        ++stairs;
        EXPECT_TRUE(holds);
      } else {
        EXPECT_EQ(r.def, 167 + mask);
        EXPECT_FALSE(holds);
      }
    }
    EXPECT_GE(stairs, 1);
    EXPECT_LE(stairs, 3);
  }
}

// Chambers whose corners carry one wall, the later side's, leave a gap
// beside an unlinked neighbour's corner: the seeded check names the pair.
TEST_F(WorldGenTool, ChambersWithOneWallCornersFailTheCrossingCheck) {
  namespace fs = std::filesystem;
  const std::string set = File("one-wall-corners");
  // The changed maps go into a copy, since the kit in Dir() also serves the suite's other tests.
  fs::copy(Dir(), set, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  const std::string folder = set + "/DATA/GLOBAL/TILES/Act1/Maze";
  fs::create_directories(folder);
  // The 15 masks with at least one open side, so each linked chamber's map is replaced.
  for (int mask = 1; mask <= 15; ++mask) {
    vqdata::PresetMapSource m = vqdata::BuildChamberMap(8, mask, vqdata::ChamberExtra::kNone);
    // The same bits as in the maze's exits: a set bit is an open side, so these flags are true
    // where the side is walled.
    const bool west = !(mask & 1), north = !(mask & 8), east = !(mask & 2), south = !(mask & 4);
    auto side = [&](int x, int y, bool vertical, u32 main) {
      // The shift binds before the or: main starts at bit 20 and bit 0 stays set. The orientation
      // of the same cell must change with it, 1 for a vertical wall and 2 for the other.
      m.Cell(m.walls[0], x, y) = 0x1u | main << 20;
      m.Cell(m.orientations[0], x, y) = vertical ? 1 : 2;
    };
    // A corner is rewritten only where both sides that meet there are walled; 0 and 7 are the
    // first and last cells of a chamber of 8. Mask 1, open to the west alone, changes (7, 0) and
    // (7, 7). Mask 3 changes none.
    if (west && north) side(0, 0, false, 1);
    if (north && east) side(7, 0, true, 2);
    if (east && south) side(7, 7, false, 2);
    if (south && west) side(0, 7, false, 2);
    const std::vector<u8> bytes = vqdata::BuildPresetMapFile(m);
    char name[16];
    std::snprintf(name, sizeof name, "/c%02d.vpm", mask);
    vqtest::WriteText(folder + name, std::string(bytes.begin(), bytes.end()));
  }
  // Forty seeds give many neighbouring pairs that are not linked. Exit code 2 means that a check
  // failed; refused arguments end with 1 and a stopped build with 255.
  vqtest::RunResult r = Run({"--level", "21", "--seeds", "0-39", "--check"}, set);
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.err.find("are not linked but a cross passes at square"), std::string::npos) << r.err;
  // The maps open gaps but must not block a linked pair, so the opposite fault may not appear.
  EXPECT_EQ(r.err.find("are linked but no cross passes"), std::string::npos) << r.err;
}

TEST_F(WorldGenTool, DumpsAgreeAcrossRunsSidesRebuildsAndOrders) {
  for (const char* level : {"1", "21"}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const std::vector<std::string> base = {"--level", level, "--seed", "1234"};
    const std::string first = Gen(base);
    // Without this, two failed runs would compare as equal empty texts.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.rfind("side server\n", 0), 0u);
    // The empty entry is a plain second run. The last one joins a random order, a rebuild and the
    // client's side, to catch what shows only when they are combined.
    const std::vector<std::vector<std::string>> variants = {
        {},
        {"--side", "client"},
        {"--rebuild"},
        {"--order", "reverse"},
        {"--order", "random:9", "--rebuild", "--side", "client"},
    };
    for (const std::vector<std::string>& v : variants) {
      std::vector<std::string> args = base;
      args.insert(args.end(), v.begin(), v.end());
      SCOPED_TRACE(testing::PrintToString(v));
      const std::string other = Gen(args);
      const bool client = std::find(v.begin(), v.end(), "client") != v.end();
      EXPECT_EQ(other.rfind(client ? "side client\n" : "side server\n", 0), 0u);
      EXPECT_EQ(FromLine2(other), FromLine2(first));
    }
    // Without --dump the same text goes to standard output.
    vqtest::RunResult out = Run(base);
    EXPECT_EQ(out.exitCode, 0);
    // Compared with its first line too, since both runs are the server's.
    EXPECT_EQ(out.out, first);
  }
  // Another seed, another maze.
  EXPECT_NE(FromLine2(Gen({"--level", "21", "--seed", "1235"})), FromLine2(Gen({"--level", "21", "--seed", "1234"})));
}

TEST_F(WorldGenTool, SeedRangeCheckPassesOnTheKitAndFaultsALevelWithoutRooms) {
  // The town, its maze, and the first act's quest levels and halls.
  for (const char* level : {"21", "1", "8", "20", "25", "34", "36", "37"}) {
    vqtest::RunResult r = Run({"--level", level, "--seeds", "0-59", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The range includes both ends: 0-59 is 60 seeds.
    EXPECT_EQ(r.out, std::string("level ") + level + " seeds 0-59 checked 60 failed 0\n");
    // Faults are logged as "seed N: ...", so a passing range must log no such text.
    EXPECT_EQ(r.err.find("seed "), std::string::npos) << r.err;
  }
  // Level 30 has a row but no builder in the kit.
  vqtest::RunResult empty = Run({"--level", "30", "--seeds", "3-4", "--check"});
  EXPECT_EQ(empty.exitCode, 2);
  // Both seeds are counted and named, which shows that the check goes on after its first fault.
  EXPECT_EQ(empty.out, "level 30 seeds 3-4 checked 2 failed 2\n");
  for (const char* fault : {"seed 3: the level has no rooms", "seed 4: the level has no rooms"})
    EXPECT_NE(empty.err.find(fault), std::string::npos) << empty.err;
}

TEST_F(WorldGenTool, BrokenMapsOverTheTownStopTheBuildOrLoseTheirUnit) {
  namespace fs = std::filesystem;
  // The reference for the one broken map that still builds.
  const std::string normal = Gen({"--level", "1", "--seed", "1234"});
  struct Case {
    const char* map;
    int exitCode;
    const char* reason;  // in the log, after the file's name
  };
  // A reason marks a map that must stop the build with 255. A null one marks a map that must
  // build, and its dump is then compared with the unbroken town's.
  const Case cases[] = {
      {"map-cut.vpm", 255, "cut in the objects"},
      {"map-size.vpm", 255, "size 23 x 24, not the region's 24 x 24"},
      {"map-negid.vpm", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.map);
    const std::string set = File(std::string("laid-") + c.map);
    fs::copy(Dir(), set, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::create_directories(set + "/DATA/GLOBAL/TILES/Act1/Town");
    vqtest::CopyFile(vqtest::SourceDir() + "/data/broken/" + c.map, set + "/DATA/GLOBAL/TILES/Act1/Town/town.vpm");
    const std::string dump = File(std::string("dump-") + c.map);
    // Leak checks whatever the environment says: the stopped build must leave
    // nothing behind either. With frames off the stack the act that was being
    // built is no root of the check.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Options already set are kept in front, joined by a colon: "a=1" gives
    // "ASAN_OPTIONS=a=1:detect_leaks=1:...". The sanitizer lets a later option override an earlier
    // one, so the two added here win.
    const std::string options = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan ? ":" : "") +
                                "detect_leaks=1:detect_stack_use_after_return=1";
    std::vector<std::string> argv = {vqtest::BinDir() + "/vqworld", set, "gen", "--level", "1", "--seed", "1234",
                                     "--dump", dump};
    vqtest::RunResult r =
        vqtest::RunProgram(argv, {"VHARUNE2_ROOT=" + File("root"), "VQ_LOG_TO_STDERR=1", options});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Sanitizer reports carry this word in their heading, whichever of the tools finds the fault.
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    if (c.reason) {
      // The file is laid with forward slashes but logged under its name in the data set, with
      // backslashes.
      const std::string named = std::string("DATA\\GLOBAL\\TILES\\Act1\\Town\\town.vpm: ");
      EXPECT_NE(r.err.find(named + c.reason), std::string::npos) << r.err;
      // The data-table loader's fatal ends the run.
      EXPECT_NE(r.err.find("Data table lvlprest"), std::string::npos) << r.err;
    } else {
      // The object of id -5 is dropped; the rest is the town's.
      EXPECT_EQ(FromLine2(vqtest::ReadText(dump)), FromLine2(normal));
    }
  }
}

TEST_F(WorldGenTool, TheLayoutOnlyDumpIsTheDumpWithoutUnitAndGameLines) {
  for (const char* level : {"1", "21"}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const std::string full = Gen({"--level", level, "--seed", "77"});
    const std::string layout = Gen({"--level", level, "--seed", "77", "--layout-only"});
    std::istringstream in(full);
    std::string kept, line;
    bool dropped = false;
    while (std::getline(in, line)) {
      if (line.rfind("unit ", 0) == 0 || line.rfind("game ", 0) == 0) {
        dropped = true;
        continue;
      }
      // getline strips the line break, so it is put back to compare byte for byte.
      kept += line + "\n";
    }
    // Had the full dump no such lines, the comparison would prove nothing about leaving them out.
    EXPECT_TRUE(dropped);
    EXPECT_EQ(layout, kept);
  }
}

TEST_F(WorldGenTool, HelpAndRefusedArguments) {
  vqtest::RunResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: vqworld DATADIR gen --level L --seed S"), std::string::npos);
  EXPECT_NE(help.out.find("--check"), std::string::npos);
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  const Case cases[] = {
      {{"--seed", "1"}, "needs --level"},
      {{"--level", "1"}, "needs --seed"},
      {{"--level", "0", "--seed", "1"}, "--level takes"},
      {{"--level", "1", "--seed", "1", "--order", "sideways"}, "--order takes"},
      {{"--level", "1", "--seed", "1", "--order", "random:x"}, "--order takes"},
      {{"--level", "1", "--seed", "1", "--side", "both"}, "--side takes"},
      {{"--level", "21", "--seeds", "0-9"}, "--seeds goes with --check"},
      {{"--level", "21", "--seeds", "9-0", "--check"}, "--seeds takes FIRST-LAST"},
      {{"--level", "21", "--seed", "1", "--check", "--rebuild"}, "--check takes only"},
      {{"--level", "21", "--seed", "1", "--check", "--layout-only"}, "--check takes only"},
      {{"--level", "1", "--seed", "1", "--bogus"}, "unknown option"},
      {{"--level", "1", "--seed", "1", "--anim-steps", "x"}, "--anim-steps takes"},
      {{"--level", "21", "--seed", "1", "--check", "--map", File("m")}, "--check takes only"},
      {{"--level", "21", "--seed", "1", "--check", "--anim-steps", "3"}, "--check takes only"},
      {{"--level", "1", "--seed", "1", "--png", File("no/such/folder/p.png")}, "cannot write"},
      {{"--level", "1000", "--seed", "1"}, "no level 1000"},
      {{"--level", "1", "--seed", "1", "--dump", File("no/such/folder/d")}, "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    vqtest::RunResult r = Run(c.args);
    // Exactly 1, which tells a refusal from a failed check (2) and from a stopped build (255).
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
  }
}

// ---- the new levels -------------------------------------------------------------

// Every maze of the kit and the house: seeded checks, and dumps alike from
// line 2 on whoever builds them in whatever order (the outdoor levels, whose
// client adds decorations of its own, in WorldOutdoorKitTest).
class WorldGenLevels : public WorldGenTool, public testing::WithParamInterface<int> {};

TEST_P(WorldGenLevels, CheckedSeedsPassAndDumpsAgree) {
  const std::string level = std::to_string(GetParam());
  vqtest::RunResult check = Run({"--level", level, "--seeds", "0-19", "--check"});
  EXPECT_EQ(check.exitCode, 0) << check.err;
  EXPECT_EQ(check.out, "level " + level + " seeds 0-19 checked 20 failed 0\n");
  const std::vector<std::string> base = {"--level", level, "--seed", "1234"};
  const std::string first = Gen(base);
  ASSERT_FALSE(first.empty());
  for (const std::vector<std::string>& v : std::vector<std::vector<std::string>>{
           {}, {"--side", "client"}, {"--rebuild"}, {"--order", "reverse"}}) {
    SCOPED_TRACE(testing::PrintToString(v));
    std::vector<std::string> args = base;
    args.insert(args.end(), v.begin(), v.end());
    EXPECT_EQ(FromLine2(Gen(args)), FromLine2(first));
  }
}

// The last argument names each instance, such as Level38. GoogleTest wants these names unique, so
// a level may be listed only once.
INSTANTIATE_TEST_SUITE_P(Kit, WorldGenLevels,
                         testing::Values(38, 9, 18, 28, 29, 35, 47, 50, 53, 64, 66, 74, 86, 92, 95, 100, 107, 115,
                                         123, 129, 132),
                         [](const testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

TEST_F(WorldGenTool, TheHouseIsThreeAreasAndItsFramesStepTogether) {
  const std::string dump = Gen({"--level", "38", "--seed", "1234", "--anim-steps", "10"});
  std::map<std::string, std::set<int>> roomsOf;  // area id: the rooms it lies in
  std::map<std::string, int> anims;
  int rooms = 0, visible = 0, hidden = 0;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string word;
    w >> word;
    if (word == "room") ++rooms;
    if (word == "area") {
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      std::string id;
      w >> x0 >> y0 >> x1 >> y1 >> id;
      // rooms has already counted the room above this line, so it serves as that room's number.
      // The set counts an area with several rectangles in one room once.
      roomsOf[id].insert(rooms);
    }
    // Keyed by the whole line, so cells in step with each other fall under one key and a cell out
    // of step would add another.
    if (word == "anim") ++anims[line];
    // The spaces at both ends matter: " 0 5 0 " does not match inside " 10 5 0 ".
    if (word == "tile" && line.find("floor") != std::string::npos && line.find(" 0 5 0 ") != std::string::npos) {
      // The flags are the line's last field, in hexadecimal; bit 0x8 marks a hidden tile.
      const unsigned flags = std::stoul(line.substr(line.rfind(' ') + 1), nullptr, 16);
      ++((flags & 0x8) ? hidden : visible);
    }
  }
  EXPECT_EQ(rooms, 4);
  // The inside in all four rooms, the outside in three, the filler in the
  // top-right room only.
  std::multiset<size_t> spread;
  // Only the number of rooms per area is compared, so the test does not depend on the ids.
  for (const auto& [id, in] : roomsOf) spread.insert(in.size());
  EXPECT_EQ(roomsOf.size(), 3u);
  EXPECT_EQ(spread, (std::multiset<size_t>{1, 3, 4}));
  // The house's floor animates off the rooms' borders: 8 x 8 cells less 15.
  EXPECT_EQ(anims, (std::map<std::string, int>{{"anim 0 5 0 frames 3 pos 32", 49}, {"anim 1 5 0 frames 2 pos 288", 1}}));
  // One frame of each floor shown, two hidden.
  EXPECT_EQ(visible, 49);
  // 49 cells with three frames each make 147 tiles: 49 shown and 98 hidden.
  EXPECT_EQ(hidden, 98);
}

TEST_F(WorldGenTool, MapsAndImagesOfTheLevelsSquares) {
  struct Case {
    const char* level;
    int width, height;  // squares; 0: the level's rectangle, which the act's layout gives
    const char* glyphs;
  };
  // Copied by value, because a width and height of 0 are filled in from the dump below. The fixed
  // sizes are five squares per unit: the maze's 96 gives 480.
  for (Case c : {Case{"21", 480, 480, " #.W"}, Case{"38", 80, 80, "#."}, Case{"2", 0, 0, "#."}}) {
    SCOPED_TRACE(c.level);
    const std::string map = File(std::string("map-") + c.level), png = File(std::string("png-") + c.level);
    const Dump d = ReadDump(Gen({"--level", c.level, "--seed", "7", "--map", map, "--png", png}));
    if (c.width == 0) {
      int x = 0, y = 0, w = 0, h = 0;
      // %*d reads the level and type without storing them, so four conversions are counted.
      ASSERT_EQ(std::sscanf(d.level.c_str(), "level %*d type %*d rect %d %d %d %d", &x, &y, &w, &h), 4) << d.level;
      c.width = 5 * w;
      c.height = 5 * h;
    }
    const std::vector<std::string> rows = Lines(vqtest::ReadText(map));
    ASSERT_EQ(static_cast<int>(rows.size()), c.height);
    std::set<char> seen;
    for (int y = 0; y < c.height; ++y) {
      ASSERT_EQ(static_cast<int>(rows[static_cast<size_t>(y)].size()), c.width) << y;
      seen.insert(rows[static_cast<size_t>(y)].begin(), rows[static_cast<size_t>(y)].end());
    }
    // Equality of sets asks for both: each listed glyph occurs and no other does.
    EXPECT_EQ(seen, std::set<char>(c.glyphs, c.glyphs + std::strlen(c.glyphs)));
    const std::string image = vqtest::ReadText(png);
    // The reads below go up to byte 23.
    ASSERT_GT(image.size(), 24u);
    // The first byte of a PNG signature is not a letter, so the name is read from the second.
    EXPECT_EQ(image.substr(1, 3), "PNG");
    // PNG stores numbers with the high byte first. The inner cast keeps a byte of 0x80 or more
    // from being sign-extended where char is signed.
    auto be32 = [&](size_t at) {
      return (static_cast<unsigned>(static_cast<unsigned char>(image[at])) << 24) |
             (static_cast<unsigned>(static_cast<unsigned char>(image[at + 1])) << 16) |
             (static_cast<unsigned>(static_cast<unsigned char>(image[at + 2])) << 8) |
             static_cast<unsigned>(static_cast<unsigned char>(image[at + 3]));
    };
    // The width follows 8 bytes of signature, 4 of chunk length and 4 of chunk type, so it starts
    // at 16, with the height at 20.
    EXPECT_EQ(be32(16), static_cast<unsigned>(c.width));
    EXPECT_EQ(be32(20), static_cast<unsigned>(c.height));
  }
}

TEST_F(WorldGenTool, ASubstitutionMapWithoutClustersStopsTheBuildNamingIt) {
  namespace fs = std::filesystem;
  const std::string set = File("laid-sub");
  fs::copy(Dir(), set, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::create_directories(set + "/DATA/GLOBAL/TILES/Act1/Outdoors");
  vqtest::CopyFile(vqtest::SourceDir() + "/data/broken/sub-noclusters.vpm",
                   set + "/DATA/GLOBAL/TILES/Act1/Outdoors/subrock.vpm");
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Leaks are not looked for in this run; the exit code and the log decide it.
  const std::string options = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
  vqtest::RunResult r = vqtest::RunProgram(
      {vqtest::BinDir() + "/vqworld", set, "gen", "--level", "2", "--seed", "1234", "--dump", File("dump-sub")},
      {"VHARUNE2_ROOT=" + File("root"), "VQ_LOG_TO_STDERR=1", options});
  EXPECT_EQ(r.exitCode, 255) << r.err;
  EXPECT_NE(r.err.find("its map DATA\\GLOBAL\\TILES\\Act1\\Outdoors\\subrock.vpm holds no clusters"), std::string::npos)
      << r.err;
}

TEST_F(WorldGenTool, AMazeAskingTwentyThousandRoomsGrowsWithinItsSizeAndSaysWhy) {
  const std::string set = File("rooms20000");
  std::string why;
  // Builds a separate kit with the named variation, leaving the suite's own as it is.
  ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", set, &why, "lvlmaze-rooms20000")) << why;
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string options = std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan ? ":" : "") + "detect_leaks=0";
  vqtest::RunResult r = vqtest::RunProgram({vqtest::BinDir() + "/vqworld", set, "gen", "--level", "21", "--seed", "7"},
                                           {"VHARUNE2_ROOT=" + File("root"), "VQ_LOG_TO_STDERR=1", options});
  // Grown at random, the rooms keep within the level: it builds, saying so.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The level is 96 x 96 and a chamber 8 x 8, so 12 x 12 = 144 fit.
  EXPECT_NE(r.err.find("Maze level 21: 20000 rooms asked, the level holds 144; growing to 144"), std::string::npos)
      << r.err;
  // The text ends before the number of rooms, which is left open.
  EXPECT_NE(r.out.find("level 21 type 7 rect 200 40 96 96 rooms "), std::string::npos) << r.out;
}

}  // namespace
