// Maze growth kept to its level's size: a level of 800 x 800 tiles asking
// for 10,000 rooms ends quickly with its rooms inside it, a negative room
// count is refused, and the growth that looks up its rooms by cell grows
// the same maze as one that looks at every room.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Maze.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "WorldKit.h"

namespace {

constexpr i32 kMazeLevel = 21;  // 800 x 800 tiles of 8 x 8 rooms in the set, asking 10,000

class MazeGrowthBox : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true, "maze-huge"); }
  static void TearDownTestSuite() { CloseKit(); }
  void TearDown() override {
    if (m_act) ActFree(m_act);
    m_act = nullptr;
  }
  Drlg* Act(u32 seed) {
    if (m_act) ActFree(m_act);
    m_act = ActCreate(0, seed, 0, nullptr, 0, nullptr, DungeonGetTownLevelId(0), nullptr, nullptr);
    return ActGetDrlg(m_act);
  }
  // A level's log lines: the test's own root, its log prefix.
  static std::string LogOf(const vqtest::TempRoot& root) {
    LogFlush();
    std::string text;
    for (const auto& e : std::filesystem::directory_iterator(root.Path() + "/state/GameLogs"))
      if (e.path().filename().string().rfind("MazeBox", 0) == 0) text += vqtest::ReadText(e.path().string());
    return text;
  }

  // The maze's row asking n rooms at every difficulty; put back after the test.
  void AskRooms(i32 n) {
    LvlMazeRecord* row = DataTablesGetLvlMazeRecord(kMazeLevel);
    ASSERT_NE(row, nullptr);
    if (!m_kept) m_row.Keep(row);
    m_kept = true;
    row->nRooms[0] = row->nRooms[1] = row->nRooms[2] = n;
  }

  WorldAct* m_act = nullptr;
  vqtest::KeptRow<LvlMazeRecord> m_row;
  bool m_kept = false;
};

// Rooms in list order: the rectangle, the chamber, and the exits in their
// order (direction and the far room's corner).
using RoomKey = std::tuple<i32, i32, i32, i32, i32, std::vector<std::tuple<i32, i32, i32>>>;
std::vector<RoomKey> KeysOf(const DrlgLevel* level) {
  std::vector<RoomKey> out;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    std::vector<std::tuple<i32, i32, i32>> exits;
    for (const DrlgRoomExit* e = r->ptExits; e; e = e->ptNext) {
      const auto* other = static_cast<const DrlgRoom*>(e->ptOther);
      exits.emplace_back(e->nDirection, other->nTileX, other->nTileY);
    }
    const PresetRoomData* data = PresetGetRoomData(r);
    out.emplace_back(r->nTileX, r->nTileY, r->nTileWidth, r->nTileHeight, data ? data->nDefId : -1, exits);
  }
  return out;
}

TEST_F(MazeGrowthBox, AHugeLevelEndsInASecondWithItsRoomsInside) {
  vqtest::TempRoot root;
  LogSetPrefix("MazeBox");
  LogManagerStart();
  Drlg* drlg = Act(7);
  DrlgLevel* level = DrlgGetLevel(drlg, kMazeLevel);
  ASSERT_EQ(level->nTileWidth, 800);
  const std::clock_t start = std::clock();
  DrlgBuildLevel(level);
  const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  EXPECT_LT(cpu, 1.0);
  // Most of what the level holds, none of it outside.
  EXPECT_GT(level->nRooms, 9000);
  EXPECT_LE(level->nRooms, 10000);
  const DrlgRect box = DrlgLevelGetRect(level);
  i32 outside = 0;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    outside += r->nTileX < box.nX || r->nTileY < box.nY || r->nTileX + r->nTileWidth > box.nX + box.nWidth ||
               r->nTileY + r->nTileHeight > box.nY + box.nHeight;
  EXPECT_EQ(outside, 0);
  const std::string log = LogOf(root);
  LogManagerStop();
  // The level holds the 10,000 it asks; growth at random from its middle
  // reaches nearly all of them before its tries run out.
  EXPECT_EQ(log.find("rooms asked, the level holds"), std::string::npos) << log;
  EXPECT_NE(log.find("Maze level 21: growth stopped at " + std::to_string(level->nRooms) + " of 10000 rooms asked after"),
            std::string::npos)
      << log;
}

TEST_F(MazeGrowthBox, ANegativeRoomCountIsRefusedWithALine) {
  AskRooms(-5);
  vqtest::TempRoot root;
  LogSetPrefix("MazeBox");
  LogManagerStart();
  DrlgLevel* level = DrlgGetLevel(Act(3), kMazeLevel);
  DrlgBuildLevel(level);
  EXPECT_EQ(level->nRooms, 4);  // the first maze's ring of 2 x 2 only
  const std::string log = LogOf(root);
  LogManagerStop();
  EXPECT_NE(log.find("Maze level 21: a room count of -5 is refused; the maze keeps its 4 rooms"), std::string::npos)
      << log;
}

// A fixed room far out of the way leaves the growth's seeds alone; put off
// the rooms' grid it makes the growth look at every room, on it not. Both
// grow the same maze, for small and large room counts.
TEST_F(MazeGrowthBox, LookingUpCellsGrowsWhatLookingAtEveryRoomGrows) {
  for (i32 rooms : {12, 300, 2500}) {
    AskRooms(rooms);
    std::vector<RoomKey> grown[2];
    for (i32 offGrid = 0; offGrid < 2; ++offGrid) {
      SCOPED_TRACE(testing::Message() << rooms << " rooms, off the grid " << offGrid);
      Drlg* drlg = Act(11);
      DrlgLevel* level = DrlgGetLevel(drlg, kMazeLevel);
      DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
      DrlgRoom* centre = DrlgRoomCreate(level, PRESET_ROOM_KIND);
      MazeRoomSetSize(centre);
      centre->nTileX = level->nTileX + 396;
      centre->nTileY = level->nTileY + 396;
      DrlgLevelAddRoom(level, centre);
      DrlgRoom* far = DrlgRoomCreate(level, PRESET_ROOM_KIND);
      MazeRoomSetSize(far);
      far->nTileX = level->nTileX + 4 + offGrid;
      far->nTileY = level->nTileY + 4;
      DrlgLevelAddRoom(level, far);
      MazeRoomSetChoice(far, 167, -1, 0);
      MazeGrow(level);
      EXPECT_GT(level->nRooms, rooms / 2);
      grown[offGrid] = KeysOf(level);
      for (RoomKey& k : grown[offGrid])
        if (std::get<0>(k) < level->nTileX + 12 && std::get<1>(k) == level->nTileY + 4) std::get<0>(k) = -1;
      DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
    }
    EXPECT_EQ(grown[0], grown[1]) << rooms << " rooms";
  }
}

}  // namespace
