// The kit's acts walked from their towns and the checks that say where they
// could not be: act --check over every act, gen --check's rules on exit
// stretches, borders and the cross chambers, each failing on a kit that
// breaks what it tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SampleKitSuite.h"
#include "VqTest.h"
#include "kit/Kit.h"
#include "kit/OutdoorKitWriter.h"
#include "kit/PresetMapWriter.h"

namespace {

class OutdoorExitPassable : public vqtest::SampleKitSuite {
 protected:
  static vqtest::RunResult World(const std::vector<std::string>& args, const std::string& dir = "") {
    return RunTool("vqworld", args, dir);
  }
  // The kit copied beside it, maps laid over it as loose files (by their
  // paths below the tiles).
  static std::string Laid(const std::string& name, const std::vector<std::pair<std::string, std::vector<u8>>>& maps) {
    namespace fs = std::filesystem;
    const std::string set = File(name);
    fs::copy(Dir(), set, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (const auto& [path, map] : maps) {
      const fs::path file = fs::path(set) / "DATA/GLOBAL/TILES" / path;
      fs::create_directories(file.parent_path());
      vqtest::WriteText(file.string(), std::string(map.begin(), map.end()));
    }
    return set;
  }
};

TEST_F(OutdoorExitPassable, EveryActIsWalkedFromItsTownWithNoPocketOrClosedExit) {
  for (int act = 0; act <= 4; ++act) {
    SCOPED_TRACE(testing::Message() << "act " << act);
    const vqtest::RunResult r = World({"act", "--act", std::to_string(act), "--seeds", "0-3", "--check"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_GE(lines.size(), 4u) << r.out;
    for (int seed = 0; seed < 4; ++seed) {
      const std::string head = "act " + std::to_string(act) + " seed " + std::to_string(seed) + " levels ";
      EXPECT_EQ(lines[static_cast<size_t>(seed)].rfind(head, 0), 0u) << lines[static_cast<size_t>(seed)];
      EXPECT_NE(lines[static_cast<size_t>(seed)].find(" pockets 0 closed-exits 0"), std::string::npos)
          << lines[static_cast<size_t>(seed)];
    }
  }
}

// The first act's corner pieces walled along the town, as they were.
TEST_F(OutdoorExitPassable, ASealedTownFailsTheWalkAndTheSecondLevelsCheck) {
  const std::string sealed = File("sealed-town");
  std::string why;
  ASSERT_TRUE(vqdata::MakeSampleData(vqtest::SourceDir() + "/data", sealed, &why, "sealed-town")) << why;
  vqtest::RunResult r = World({"act", "--act", "0", "--seeds", "0-3", "--check"}, sealed);
  EXPECT_EQ(r.exitCode, 2) << r.out;
  // The town beside the level's left side (piece 2) and above it (piece 3).
  EXPECT_NE(r.err.find("first closed exit: level 2 side 0 to level 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("first closed exit: level 2 side 1 to level 1"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("first pocket: level 2 "), std::string::npos) << r.err;

  r = World({"gen", "--level", "2", "--seeds", "0-3", "--check"}, sealed);
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.err.find("the exit to level 1 (side 0) has no passable square on its stretch"), std::string::npos)
      << r.err;
  for (const char* level : {"2", "132"}) {
    r = World({"gen", "--level", level, "--seeds", "0-3", "--check"});
    EXPECT_EQ(r.exitCode, 0) << level << ": " << r.err;
    EXPECT_EQ(r.out, std::string("level ") + level + " seeds 0-3 checked 4 failed 0\n");
  }
}

// The cross's chambers walled all round (no doors) keep the fillers the
// builder links to them out.
TEST_F(OutdoorExitPassable, CrossChambersWithoutDoorsFailTheCrossingRule) {
  std::vector<std::pair<std::string, std::vector<u8>>> maps;
  for (int mask : {1, 2, 3, 4, 8, 12}) {
    char path[32];
    std::snprintf(path, sizeof path, "Mazes/T35/c%02d.vpm", mask);
    maps.emplace_back(path, vqdata::BuildPresetMapFile(vqdata::BuildChamberMap(24, mask, vqdata::ChamberExtra::kNone)));
  }
  const std::string set = Laid("closed-cross", maps);
  const vqtest::RunResult r = World({"gen", "--level", "132", "--seeds", "0-1", "--check"}, set);
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.err.find("are linked but no cross passes between them"), std::string::npos) << r.err;
}

// The first act's bottom border piece open: its ring lets a player out
// where no gate and no neighbour's open stretch is.
TEST_F(OutdoorExitPassable, ABorderOpenOutsideItsGatesFailsTheRingRule) {
  vqdata::OutdoorRole role;
  role.firstDef = role.lastDef = 4;
  vqdata::PresetMapSource open;
  std::string why;
  ASSERT_TRUE(vqdata::BuildOutdoorShape("open", role, &open, &why)) << why;
  const std::string set = Laid("open-border", {{vqdata::OutdoorShapePath("edge:s", role), vqdata::BuildPresetMapFile(open)}});
  const vqtest::RunResult r = World({"gen", "--level", "3", "--seeds", "0-3", "--check"}, set);
  EXPECT_EQ(r.exitCode, 2) << r.out;
  EXPECT_NE(r.err.find("is open outside a gate and an open stretch"), std::string::npos) << r.err;
}

}  // namespace
