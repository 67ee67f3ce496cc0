// The automap's cells: the classes and the order that keeps one cell per
// class at a position, the balanced trees, the cell blocks, the 16-bit range,
// the town maps' grids, the 80-pixel exploration step and a town room of the
// sample world revealed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/Automap.h"
#include "VqClient/UI/AutomapFile.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/Units.h"
#include "ClientTownRoom.h"
#include "WorldKit.h"

namespace {

class Automap : public testing::Test {
 protected:
  void SetUp() override {
    ClientSetStartOptions(nullptr);  // no character: nothing is saved
    AutomapCellsInit();
    AutomapSetLevel(1);
  }
  void TearDown() override { AutomapCellsShutdown(); }
};

TEST_F(Automap, FramesHaveTheirClassesAndTheRestNone) {
  const std::pair<i32, i32> cases[] = {{0, 0},    {3, 0},     {4, -1},    {6, 1},    {8, 1},     {9, -1},
                                       {20, 4},   {38, 4},    {39, 5},    {121, 11}, {172, 11},  {259, 12},
                                       {267, 13}, {338, 14},  {475, 15},  {476, -1}, {522, 16},  {534, 17},
                                       {535, -1}, {2047, -1}, {2048, -1}, {-1, -1},  {-32768, -1}};
  for (auto [frame, cls] : cases) EXPECT_EQ(AutomapGetCellClass(frame), cls) << frame;
}

struct Kept {
  std::vector<i32> frames;
};
void KeepFrames(const AutomapCell* c, void* context) { static_cast<Kept*>(context)->frames.push_back(c->frame); }

TEST_F(Automap, APositionKeepsOneCellPerClassAndTheFirstClasslessOne) {
  struct Case {
    const char* what;
    std::vector<i32> inserted;
    std::vector<i32> kept;  // in tree order
  };
  const Case cases[] = {
      {"two of one class keep the first", {1, 0}, {1}},
      {"two classes both stay", {6, 0}, {0, 6}},
      {"two classless frames keep the first", {5, 4}, {5}},
      {"a classless frame after a classed one is dropped", {0, 4}, {0}},
      {"a classed frame after a classless one stays", {4, 0}, {0, 4}},
      {"one of each of three classes", {11, 13, 12, 0, 14, 2}, {0, 11, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AutomapFreeCells();
    for (i32 f : c.inserted) AutomapAddCell(f, 40, -8, AUTOMAP_TREE_FLOORS, 0);
    Kept kept;
    AutomapWalkTree(AUTOMAP_TREE_FLOORS, KeepFrames, &kept);
    EXPECT_EQ(kept.frames, c.kept);
    // Dropped cells keep their slots until the next reset.
    EXPECT_EQ(AutomapGetCellSlotsUsed(), c.inserted.size());
  }
}

// Height of a subtree, or -1 when a balance field or the height rule is broken.
i32 CheckedHeight(const AutomapCell* c) {
  if (!c) return 0;
  const i32 l = CheckedHeight(c->left), r = CheckedHeight(c->right);
  if (l < 0 || r < 0 || r - l != c->balance || std::abs(r - l) > 1) return -1;
  return 1 + std::max(l, r);
}

TEST_F(Automap, TreesStayBalancedAndInRowOrder) {
  // A walk row by row and a scattered order, as a player explores.
  for (const bool scattered : {false, true}) {
    SCOPED_TRACE(scattered);
    AutomapFreeCells();
    std::set<std::pair<i32, i32>> want;
    u32 seed = 12345;
    for (i32 i = 0; i < 3000; ++i) {
      i32 x = i % 60, y = i / 60;
      if (scattered) {
        seed = seed * 1103515245u + 12345u;
        x = static_cast<i32>(seed >> 16) % 90 - 45;
        y = static_cast<i32>(seed >> 8) % 70 - 35;
      }
      AutomapAddCell(4, x, y, AUTOMAP_TREE_WALLS, 0);
      want.insert({y, x});
    }
    EXPECT_EQ(AutomapCountTree(AUTOMAP_TREE_WALLS), want.size());
    const AutomapLevel* level = AutomapGetCurrentLevel();
    ASSERT_NE(level, nullptr);
    const i32 height = CheckedHeight(level->trees[AUTOMAP_TREE_WALLS]);
    ASSERT_GT(height, 0);
    // A height-balanced tree is at most about 1.44 log2(n) high.
    EXPECT_LE(height, 18);
    std::vector<std::pair<i32, i32>> walked;
    AutomapWalkTree(AUTOMAP_TREE_WALLS, [](const AutomapCell* c, void* out) {
      static_cast<std::vector<std::pair<i32, i32>>*>(out)->emplace_back(c->y, c->x);
    }, &walked);
    const std::vector<std::pair<i32, i32>> sorted(want.begin(), want.end());
    EXPECT_EQ(walked, sorted);
  }
}

TEST_F(Automap, CellsComeFromBlocksOf512ReusedAfterAReset) {
  std::vector<AutomapCell*> first;
  for (i32 i = 0; i < 513; ++i) first.push_back(AutomapAllocCell());
  EXPECT_EQ(AutomapGetCellSlotsUsed(), 513u);
  // Slots of one block lie side by side; the 513th starts another block.
  EXPECT_EQ(first[511] - first[0], 511);
  EXPECT_EQ(first[511]->frame, 0);
  AutomapAddCell(3, 0, 0, AUTOMAP_TREE_FLOORS, 0);
  AutomapFreeCells();
  EXPECT_EQ(AutomapGetCellSlotsUsed(), 0u);
  EXPECT_EQ(AutomapCountCells(), 0u);
  AutomapCell* again = AutomapAllocCell();
  EXPECT_EQ(again->saved, 0u);
  EXPECT_EQ(again->left, nullptr);
}

TEST_F(Automap, ACellOutsideSixteenBitsIsDroppedNotFatal) {
  struct Case {
    i32 frame, x, y;
    bool taken;
  };
  const Case cases[] = {{1, 32767, -32768, true}, {2, 32768, 0, false}, {3, 0, -32769, false},
                        {40000, 0, 0, false},     {-32768, 5, 5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    EXPECT_EQ(AutomapAddCell(c.frame, c.x, c.y, AUTOMAP_TREE_UNITS, 0), c.taken);
  }
  EXPECT_EQ(AutomapCountTree(AUTOMAP_TREE_UNITS), 2u);
}

struct Piece {
  i32 frame, x, y;
  bool operator==(const Piece& o) const { return frame == o.frame && x == o.x && y == o.y; }
};
std::vector<Piece> TownPieces() {
  std::vector<Piece> out;
  AutomapWalkTree(AUTOMAP_TREE_TOWN, [](const AutomapCell* c, void* o) {
    static_cast<std::vector<Piece>*>(o)->push_back(Piece{c->frame, c->x, c->y});
  }, &out);
  std::sort(out.begin(), out.end(), [](const Piece& a, const Piece& b) { return a.frame < b.frame; });
  return out;
}

TEST_F(Automap, TownMapsLayTheirGridsOfPieces) {
  struct Case {
    i32 level, variant;
    std::vector<i32> frames;
    u32 sheet;
  };
  const Case cases[] = {
      {40, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18}, 1},
      {40, 0, {21, 22, 23, 24, 26, 27, 28, 29, 31, 32, 33, 34, 37, 38}, 1},
      {40, 7, {21, 22, 23, 24, 26, 27, 28, 29, 31, 32, 33, 34, 37, 38}, 1},
      {103, 0, {0, 1, 2, 3}, 2},
      {109, 1, {0, 1, 2, 3, 4, 5}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " variant " << c.variant);
    AutomapCellsInit();
    AutomapSetLevel(0);
    AutomapAddTownMap(c.level, c.variant, 10, 10);
    std::vector<i32> frames;
    for (const Piece& p : TownPieces()) frames.push_back(p.frame);
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(AutomapGetCurrentLevel()->sheet, c.sheet);
  }
  // The grid of 103 around tile (10, 10), automap (0, 80): 136 x 90 pieces
  // from (0 - 136 + 3, 80 - 90 + 50).
  AutomapCellsInit();
  AutomapSetLevel(0);
  AutomapAddTownMap(103, 0, 10, 10);
  const std::vector<Piece> want = {{0, -133, 40}, {1, 3, 40}, {2, -133, 130}, {3, 3, 130}};
  EXPECT_EQ(TownPieces(), want);
  // Another level has no town map: nothing is added.
  AutomapCellsInit();
  AutomapSetLevel(0);
  AutomapAddTownMap(41, 0, 10, 10);
  EXPECT_EQ(AutomapCountCells(), 0u);
  EXPECT_EQ(AutomapGetCurrentLevel()->sheet, 0u);
}

TEST_F(Automap, OnlyTheCurrentLayerHoldsCellsAndTheSameLayerKeepsThem) {
  AutomapAddCell(3, 8, 4, AUTOMAP_TREE_FLOORS, 0);
  AutomapLevel* one = AutomapGetCurrentLevel();
  EXPECT_EQ(AutomapSetLevel(1), one);
  EXPECT_EQ(AutomapCountCells(), 1u);
  // Another layer starts empty; without a character nothing was kept for 1.
  AutomapLevel* two = AutomapSetLevel(2);
  EXPECT_NE(two, one);
  EXPECT_EQ(AutomapCountCells(), 0u);
  EXPECT_EQ(AutomapSetLevel(1), one);
  EXPECT_EQ(AutomapCountCells(), 0u);
}

// A controlled unit standing still at a pixel position in a room with one
// drawn monster; a reveal marks the monster looked at.
class AutomapStep : public Automap {
 protected:
  void SetUp() override {
    Automap::SetUp();
    m_adjacent[0] = &m_room;
    m_room.ppAdjacentRooms = m_adjacent;
    m_room.nAdjacentRooms = 1;
    m_path.pRoom = &m_room;
    m_player.eType = UNIT_OBJECT;  // a unit with a fixed pixel position
    m_player.hPath = &m_path;
    m_seen.eType = UNIT_MONSTER;
    m_seen.dwClassId = -1;
    m_room.ptUnitFirst = &m_seen;
    SetPlayerUnit(&m_player);
  }
  void TearDown() override {
    SetPlayerUnit(nullptr);
    Automap::TearDown();
  }
  bool StepRevealsAt(i32 x, i32 y) {
    m_path.nPixelX = x;
    m_path.nPixelY = y;
    m_seen.dwFlags = UNIT_FLAG_DRAWN;
    AutomapUpdate();
    return (m_seen.dwFlags & UNIT_FLAG_ON_AUTOMAP) != 0;
  }
  GameRoom m_room{};
  GameRoom* m_adjacent[1] = {};
  StaticPath m_path{};
  Unit m_player{};
  Unit m_seen{};
};

TEST_F(AutomapStep, ExplorationWaitsFor80PixelUnitsOfWalk) {
  struct Case {
    i32 x, y;
    bool reveals;
  };
  // From the last update at (0, 0): max + min / 2 must reach 80.
  const Case cases[] = {{79, 0, false}, {80, 0, true},    {0, -80, true},   {60, 40, true},
                        {60, 39, false}, {-60, 40, true}, {54, 53, true},   {53, 53, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    AutomapCellsInit();
    EXPECT_EQ(StepRevealsAt(c.x, c.y), c.reveals);
  }
  // Small steps add up from the last update, not from the last frame.
  AutomapCellsInit();
  EXPECT_FALSE(StepRevealsAt(40, 0));
  EXPECT_FALSE(StepRevealsAt(79, 0));
  EXPECT_TRUE(StepRevealsAt(80, 0));
  EXPECT_FALSE(StepRevealsAt(150, 0));
  EXPECT_TRUE(StepRevealsAt(160, 0));
}

TEST_F(AutomapStep, AMovedUnitSkipsTwoStepsAndAUnitIsLookedAtOnce) {
  AutomapCellsInit();
  AutomapSkipUpdates();
  EXPECT_FALSE(StepRevealsAt(200, 0));
  EXPECT_FALSE(StepRevealsAt(200, 0));
  EXPECT_TRUE(StepRevealsAt(200, 0));
  // A unit not drawn on screen is not looked at.
  m_path.nPixelX = 400;
  m_seen.dwFlags = 0;
  AutomapUpdate();
  EXPECT_EQ(m_seen.dwFlags & UNIT_FLAG_ON_AUTOMAP, 0u);
  // Without a controlled unit the step waits rather than halting.
  SetPlayerUnit(nullptr);
  AutomapUpdate();
}

// A town room of the sample world.
class AutomapWorld : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    ClientResetSettings();
    ClientGameInit();
    ClientSetStartOptions(nullptr);
    AutomapCellsInit();
  }
  void TearDown() override {
    AutomapCellsShutdown();
    ClientShutdown();
  }
};

TEST_F(AutomapWorld, ATownRoomRevealedByForceGivesFloorsAndWallsOnce) {
  GameRoom* room = vqtest::ClientLoadTownRoom();
  ASSERT_NE(room, nullptr);
  const u32 layer = AutomapGetLevelLayer(DungeonGetLevelId(room));
  AutomapSetLevel(layer);
  AutomapFreeCells();
  // Unforced, only drawn tiles count: none has been drawn.
  AutomapRevealRoom(room, 0);
  EXPECT_EQ(AutomapCountCells(), 0u);
  AutomapRevealRoom(room, 1);
  const u32 floors = AutomapCountTree(AUTOMAP_TREE_FLOORS);
  EXPECT_GT(floors, 0u);
  i32 count = 0;
  DrlgTile* tiles = DungeonGetRoomFloorTiles(room, &count);
  ASSERT_GT(count, 0);
  for (i32 i = 0; i < count; ++i) EXPECT_NE(tiles[i].dwFlags & ROOMTILE_ON_AUTOMAP, 0u) << i;
  // Each tile is looked at once.
  const u32 slots = AutomapGetCellSlotsUsed();
  AutomapRevealRoom(room, 1);
  EXPECT_EQ(AutomapGetCellSlotsUsed(), slots);
  // Every floor cell lies on the room's tiles' automap positions (80 x 40
  // screen pixels a tile, a tenth of them).
  std::vector<std::pair<i32, i32>> cells;
  AutomapWalkTree(AUTOMAP_TREE_FLOORS, [](const AutomapCell* c, void* out) {
    static_cast<std::vector<std::pair<i32, i32>>*>(out)->emplace_back(c->x, c->y);
  }, &cells);
  for (auto [x, y] : cells) {
    EXPECT_EQ(x % 8, 0) << x;
    EXPECT_EQ(y % 4, 0) << y;
  }
}

}  // namespace
