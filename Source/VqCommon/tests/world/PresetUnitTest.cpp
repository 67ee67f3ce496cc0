// Preset units over hand-made map records: the seeded drops of the copy,
// paths copied and moved with their units, the hand-over to rooms at the
// room's edges, the units some definitions add, list taking and pop areas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/RANDOM/Seed.h"

namespace {

using Unit = std::tuple<i32, i32, i32, i32, i32, u32>;  // type, class, mode, x, y, flags

std::vector<Unit> UnitsOf(const PresetUnit* list) {
  std::vector<Unit> out;
  for (const PresetUnit* u = list; u; u = u->ptNext)
    out.emplace_back(u->nUnitType, u->nClassId, u->nMode, u->nX, u->nY, u->dwFlags);
  return out;
}

// A level in the global pool with one region over a map record of the test's
// own; the map is not the cache's, so the region forgets it before it goes.
class PresetUnitFixture : public testing::Test {
 protected:
  void SetUp() override {
    PresetInstall();  // the kind-2 room data
    m_savedMonsters = sgtDataTables.nNumMonStats;
    m_savedSupers = sgtDataTables.nNumSuperUniques;
    sgtDataTables.nNumMonStats = 400;
    sgtDataTables.nNumSuperUniques = 10;
    m_level.ptDrlg = &m_drlg;
    m_level.eLevelId = 5;
    m_record.nPops = 4;
    m_map.nSizeX = 16;
    m_map.nSizeY = 8;
    m_floor.assign(17 * 9, 0);
    m_map.nFloorLayers = 1;
    m_map.pFloorLayers[0] = m_floor.data();
    m_region = PresetCreateRegionForTest();
  }
  void TearDown() override {
    for (DrlgRoom* r : m_rooms) DrlgRoomFree(r);
    while (PresetUnit* u = m_map.ptPresetUnits) {
      m_map.ptPresetUnits = u->ptNext;
      PresetFreeUnit(nullptr, u);
    }
    m_region->ptFile = nullptr;
    PresetFreeRegions(nullptr, m_region);
    sgtDataTables.nNumMonStats = m_savedMonsters;
    sgtDataTables.nNumSuperUniques = m_savedSupers;
  }
  PresetRegion* PresetCreateRegionForTest() {
    auto* region = static_cast<PresetRegion*>(MEM_POOL_ALLOC(nullptr, sizeof(PresetRegion)));
    *region = PresetRegion{};
    region->ptLvlPrest = &m_record;
    region->ptFile = &m_map;
    region->tRect = {10, 20, 16, 8};
    region->bUnitsPending = 1;
    return region;
  }
  // Appends to the map's list, so the list runs in the order given.
  PresetUnit* AddToMap(i32 type, i32 classId, i32 x, i32 y, u32 flags = 0) {
    auto* u = static_cast<PresetUnit*>(MEM_POOL_ALLOC(nullptr, sizeof(PresetUnit)));
    *u = PresetUnit{};
    u->nUnitType = type;
    u->nClassId = classId;
    u->nMode = 1;
    u->nX = x;
    u->nY = y;
    u->dwFlags = flags;
    PresetUnit** link = &m_map.ptPresetUnits;
    while (*link) link = &(*link)->ptNext;
    *link = u;
    return u;
  }
  DrlgRoom* Room(i32 x, i32 y, i32 w, i32 h) {
    DrlgRoom* room = DrlgRoomCreate(&m_level, PRESET_ROOM_KIND);
    room->nTileX = x;
    room->nTileY = y;
    room->nTileWidth = w;
    room->nTileHeight = h;
    PresetGetRoomData(room)->ptRegion = m_region;
    m_rooms.push_back(room);
    return room;
  }

  Drlg m_drlg{};
  DrlgLevel m_level{};
  LvlPrestRecord m_record{};
  PresetMapFile m_map{};
  std::vector<u32> m_floor;
  PresetRegion* m_region = nullptr;
  std::vector<DrlgRoom*> m_rooms;
  i32 m_savedMonsters = 0;
  i32 m_savedSupers = 0;
};

TEST_F(PresetUnitFixture, CopiesDropUnitsByTheirSeededStepAndRepeatWithTheSeed) {
  // Conditional classes take one step each; the others never step.
  struct Kind {
    i32 type, classId;
    bool (*keep)(u32 low);
  };
  const Kind kinds[] = {
      {1, 204, [](u32 low) { return low % 3 == 0; }},
      {1, 7, nullptr},
      {1, 204, [](u32 low) { return low % 3 == 0; }},
      {1, 372, [](u32 low) { return low % 3 == 0; }},
      {1, 400 + 3, nullptr},  // a super-unique reference
      {1, 410 + 33, [](u32 low) { return (low & 3) != 0; }},
      {1, 410 + 34, [](u32 low) { return (low & 1) != 0; }},
      {1, 410 + 35, [](u32 low) { return (low & 3) == 0; }},
      {1, 410 + 36, nullptr},
      {2, 196, [](u32 low) { return (low & 1) == 0; }},
      {2, 261, [](u32 low) { return (low & 1) == 0; }},
      {2, 581, [](u32 low) { return (low & 3) != 0; }},
      {2, 5, nullptr},
      {5, 204, nullptr},
      {1, 204, [](u32 low) { return low % 3 == 0; }},
  };
  for (size_t i = 0; i < std::size(kinds); ++i)
    AddToMap(kinds[i].type, kinds[i].classId, static_cast<i32>(i), 2 * static_cast<i32>(i));
  for (u32 seed : {1u, 99u, 12345u, 0xDEADBEEFu}) {
    SCOPED_TRACE(seed);
    SeedRecord roll;
    SeedInit(&roll, seed);
    std::vector<Unit> want;
    for (size_t i = 0; i < std::size(kinds); ++i) {
      bool keep = true;
      if (kinds[i].keep) {
        SeedStep(&roll);
        keep = kinds[i].keep(SeedGetLow(&roll));
      }
      // Prepended, moved by the region's corner in game squares.
      if (keep)
        want.insert(want.begin(), Unit{kinds[i].type, kinds[i].classId, 1, static_cast<i32>(i) + 50,
                                       2 * static_cast<i32>(i) + 100, 0});
    }
    for (int again = 0; again < 2; ++again) {
      PresetCopyRegionUnits(nullptr, m_region, seed);
      EXPECT_EQ(UnitsOf(m_region->ptRegionUnits), want);
      PresetUnit* list = nullptr;
      EXPECT_EQ(PresetTakeList(&m_region->ptRegionUnits, &list), list);
      EXPECT_EQ(m_region->ptRegionUnits, nullptr);
      while (list) {
        PresetUnit* next = list->ptNext;
        PresetFreeUnit(nullptr, list);
        list = next;
      }
    }
  }
}

TEST_F(PresetUnitFixture, PathsAreCopiedAndMovedWithTheirUnit) {
  PresetUnit* unit = AddToMap(1, 7, 3, 4);
  auto* path = static_cast<PresetUnitPath*>(MEM_POOL_ALLOC(nullptr, sizeof(PresetUnitPath)));
  path->nPoints = 2;
  path->pPoints = static_cast<PresetUnitPathPoint*>(MEM_POOL_ALLOC(nullptr, 2 * sizeof(PresetUnitPathPoint)));
  path->pPoints[0] = {1, 3, 4};
  path->pPoints[1] = {2, 8, 9};
  unit->ptPath = path;
  PresetUnit* copy = PresetCopyUnit(nullptr, unit, 10, -2);
  ASSERT_NE(copy->ptPath, nullptr);
  const auto* moved = static_cast<const PresetUnitPath*>(copy->ptPath);
  EXPECT_NE(moved, path);
  EXPECT_NE(moved->pPoints, path->pPoints);
  ASSERT_EQ(moved->nPoints, 2);
  EXPECT_EQ(std::tie(moved->pPoints[1].nAction, moved->pPoints[1].nX, moved->pPoints[1].nY),
            std::make_tuple(2, 18, 7));
  EXPECT_EQ(path->pPoints[1].nX, 8);  // the file's own path is left alone
  EXPECT_EQ(copy->ptNext, nullptr);
  PresetFreeUnit(nullptr, copy);
  // A map's far unit wraps instead of overflowing; it lies in no room.
  unit->nX = INT32_MAX;
  path->pPoints[1].nY = INT32_MAX;
  copy = PresetCopyUnit(nullptr, unit, 1000, 1000);
  EXPECT_EQ(copy->nX, INT32_MIN + 999);
  EXPECT_EQ(static_cast<const PresetUnitPath*>(copy->ptPath)->pPoints[1].nY, INT32_MIN + 999);
  PresetFreeUnit(nullptr, copy);
  unit->nX = 3;
  path->pPoints[1].nY = 9;
  // A room freed with units from the region frees their paths too.
  PresetCopyRegionUnits(nullptr, m_region, 1);
  DrlgRoom* room = Room(10, 20, 8, 8);
  PresetMoveUnitsToRoom(room);
  ASSERT_NE(room->ptPresetUnits, nullptr);
  EXPECT_NE(room->ptPresetUnits->ptPath, nullptr);
}

TEST_F(PresetUnitFixture, RoomsTakeTheUnitsInsideTheirHalfOpenRectangle) {
  // Region (10, 20): level squares are the map's plus (50, 100).
  AddToMap(2, 5, 0, 0);     // (50, 100): the left room's corner
  AddToMap(2, 6, 39, 39);   // the left room's last square
  AddToMap(2, 7, 40, 0);    // the left room's far edge: the right room's
  AddToMap(2, 8, 79, 39);   // the right room's last square
  AddToMap(2, 9, 80, 10);   // beyond both rooms: stays in the region
  AddToMap(2, 10, 10, 40);  // below both
  PresetCopyRegionUnits(nullptr, m_region, 1);
  DrlgRoom* left = Room(10, 20, 8, 8);
  DrlgRoom* right = Room(18, 20, 8, 8);
  PresetMoveUnitsToRoom(left);
  PresetMoveUnitsToRoom(right);
  auto sorted = [](std::vector<Unit> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(UnitsOf(left->ptPresetUnits)), (std::vector<Unit>{{2, 5, 1, 0, 0, 0}, {2, 6, 1, 39, 39, 0}}));
  EXPECT_EQ(sorted(UnitsOf(right->ptPresetUnits)), (std::vector<Unit>{{2, 7, 1, 0, 0, 0}, {2, 8, 1, 39, 39, 0}}));
  EXPECT_EQ(sorted(UnitsOf(m_region->ptRegionUnits)),
            (std::vector<Unit>{{2, 9, 1, 130, 110, 0}, {2, 10, 1, 60, 140, 0}}));
  // A second move finds nothing more for the room.
  PresetMoveUnitsToRoom(left);
  EXPECT_EQ(UnitsOf(left->ptPresetUnits).size(), 2u);
}

TEST_F(PresetUnitFixture, TheCentreMonsterNeedsItsClassInTheTable) {
  struct Case {
    i32 monsters;
    std::vector<Unit> want;
  };
  // Region (10, 20) of 16 x 8: its centre tile is (18, 24).
  const Case cases[] = {{400, {{1, 266, 1, 90, 120, 0}}}, {267, {{1, 266, 1, 90, 120, 0}}}, {266, {}}, {0, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.monsters);
    sgtDataTables.nNumMonStats = c.monsters;
    PresetAddCentreMonster(nullptr, m_region);
    EXPECT_EQ(UnitsOf(m_region->ptRegionUnits), c.want);
    while (PresetUnit* u = m_region->ptRegionUnits) {
      m_region->ptRegionUnits = u->ptNext;
      PresetFreeUnit(nullptr, u);
    }
  }
}

TEST_F(PresetUnitFixture, PlacingUnitsAddsTheDefinitionsUnitsOnceAndOnlyOnTheirSide) {
  // Floor row 0 holds the rail key (2, 24) at column 3.
  m_floor[3] = (2u << 20) | (24u << 8);
  struct Case {
    i32 def, levelId, fileIndex;
    u32 client;
    size_t units;  // added at the first placement
  };
  const Case cases[] = {
      {5, 2, 3, 0, 1},  {5, 2, 2, 0, 0},  {5, 3, 3, 0, 0}, {8, 2, 3, 0, 0},
      // One post row (8 rows of 5 squares from row 20: one post) and 8 rails of 5.
      {1, 5, 0, 1, 1 + 8 * 5}, {1, 5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "def " << c.def << " level " << c.levelId << " file " << c.fileIndex
                                    << " client " << c.client);
    m_region->nDefId = c.def;
    m_region->nFileIndex = c.fileIndex;
    m_region->bUnitsPending = 1;
    m_level.eLevelId = c.levelId;
    DrlgRoom* room = Room(10, 20, 8, 8);
    if (c.client) room->dwFlags |= DRLGROOM_KEEP_PRESET_UNITS;
    PresetPlaceRoomUnits(room);
    EXPECT_TRUE(room->dwFlags & DRLGROOM_PRESET_UNITS_PLACED);
    EXPECT_EQ(m_region->bUnitsPending, 0u);
    std::vector<Unit> added = UnitsOf(m_region->ptRegionUnits);
    EXPECT_EQ(added.size(), c.units);
    if (c.client && !added.empty()) {
      // Decorations are mode-0 objects flagged as added.
      for (const Unit& u : added) {
        EXPECT_EQ(std::get<0>(u), PRESETUNIT_OBJECT);
        EXPECT_EQ(std::get<2>(u), 0);
        EXPECT_EQ(std::get<5>(u), PRESETUNIT_ADDED);
      }
      EXPECT_EQ(std::count(added.begin(), added.end(), Unit{2, 65, 0, (10 + 3 + 1) * 5, 100, PRESETUNIT_ADDED}), 1);
      EXPECT_EQ(std::count(added.begin(), added.end(), Unit{2, 40, 0, (10 + 3) * 5 - 5, 100, PRESETUNIT_ADDED}), 1);
    }
    // Pending is cleared: a second room adds nothing.
    DrlgRoom* second = Room(18, 20, 8, 8);
    if (c.client) second->dwFlags |= DRLGROOM_KEEP_PRESET_UNITS;
    PresetPlaceRoomUnits(second);
    EXPECT_EQ(UnitsOf(m_region->ptRegionUnits).size(), c.units);
    while (PresetUnit* u = m_region->ptRegionUnits) {
      m_region->ptRegionUnits = u->ptNext;
      PresetFreeUnit(nullptr, u);
    }
  }
}

TEST_F(PresetUnitFixture, PopCornersBecomeRectanglesAndIdsTheirGroup) {
  m_region->pnPopIds = static_cast<i32*>(MEM_POOL_ALLOC(nullptr, 4 * sizeof(i32)));
  m_region->pnPopValues = static_cast<i32*>(MEM_POOL_ALLOC(nullptr, 4 * sizeof(i32)));
  m_region->pdwPopStart = static_cast<u32*>(MEM_POOL_ALLOC(nullptr, 4 * sizeof(u32)));
  m_region->pnPopRects = static_cast<i32*>(MEM_POOL_ALLOC(nullptr, 16 * sizeof(i32)));
  const i32 ids[] = {8, 11, 12, 29};
  const i32 corners[][4] = {{2, 3, 5, 7}, {5, 7, 2, 3}, {4, 4, 4, 4}, {6, 2, 0, 0}};
  for (i32 i = 0; i < 4; ++i) {
    m_region->pnPopIds[i] = ids[i];
    for (i32 k = 0; k < 4; ++k) m_region->pnPopRects[i * 4 + k] = corners[i][k];
  }
  PresetFinishPops(m_region, 4);
  ASSERT_EQ(m_region->nPops, 4);
  std::vector<std::vector<i32>> got;
  for (i32 i = 0; i < 4; ++i)
    got.push_back({m_region->pnPopIds[i], m_region->pnPopRects[i * 4], m_region->pnPopRects[i * 4 + 1],
                   m_region->pnPopRects[i * 4 + 2], m_region->pnPopRects[i * 4 + 3]});
  EXPECT_EQ(got, (std::vector<std::vector<i32>>{
                     {1, 12, 23, 4, 5}, {1, 12, 23, 4, 5}, {2, 14, 24, 1, 1}, {6, 10, 20, 7, 3}}));
}

}  // namespace
