// Preset regions over the kit's town and small maps written for the test:
// the town level built from its file into 8 x 8 rooms, the warp room's unit,
// region cutting, the file choice, the scan's exit, entry and start marks,
// rebuilds, and a map whose size is not its region's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "kit/PresetMapWriter.h"
#include "media/VqCMPTileCache.h"

namespace {

const bool kLogEcho = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using Unit = std::tuple<i32, i32, i32, i32, i32>;  // type, class, mode, x, y

std::vector<Unit> UnitsOf(const DrlgRoom* room) {
  std::vector<Unit> out;
  for (const PresetUnit* u = room->ptPresetUnits; u; u = u->ptNext)
    out.emplace_back(u->nUnitType, u->nClassId, u->nMode, u->nX, u->nY);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<DrlgRect> RectsOf(const DrlgLevel* level) {
  std::vector<DrlgRect> out;
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) out.push_back(DrlgRoomGetRect(r));
  std::sort(out.begin(), out.end(), [](const DrlgRect& a, const DrlgRect& b) {
    return std::tie(a.nY, a.nX) < std::tie(b.nY, b.nX);
  });
  return out;
}

DrlgRoom* RoomAt(const DrlgLevel* level, i32 x, i32 y) {
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    if (r->nTileX == x && r->nTileY == y) return r;
  return nullptr;
}

// Level 21 as one stairs chamber at its corner, its exit slot 0 leading back
// to the town: the town's warp has a room to link with.
void StairsInit(DrlgLevel* level) { DrlgPlaceLevel(level->ptDrlg, level); }
void StairsBuild(DrlgLevel* level) {
  PresetRegion* region =
      PresetCreateRegion(level, 185, DrlgRect{level->nTileX, level->nTileY, 8, 8}, SeedGetLow(&level->tSeed));
  PresetBuildRegionRooms(level, region, 0x10, 0);
}
const DrlgLevelBuilder kStairsBuilder = {StairsInit, StairsBuild, nullptr};

class PresetRegionKit : public vqtest::WorldKit {
 protected:
  void SetUp() override { DrlgSetLevelBuilderOverride(21, &kStairsBuilder); }
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void TearDown() override {
    if (m_act) ActFree(m_act);
    m_act = nullptr;
    DrlgSetLevelBuilderOverride(21, nullptr);
    EXPECT_EQ(PresetMapCacheCount(nullptr), SubstitutionMapsHeld());  // every region gave its file back
  }
  // The substitution tables keep their maps while they are loaded.
  static i32 SubstitutionMapsHeld() {
    i32 count = 0;
    std::set<std::string> held;
    const LvlSubRecord* rows = DataTablesGetLvlSubRows(&count);
    for (i32 r = 0; r < count; ++r)
      if (PresetFindCacheEntry(rows[r].szFile)) held.insert(rows[r].szFile);
    return static_cast<i32>(held.size());
  }
  // A server act builds its town at creation.
  Drlg* Town(u32 seed = 1234, u32 client = 0) {
    m_act = ActCreate(0, seed, client, nullptr, 0, nullptr, client ? 0 : DungeonGetTownLevelId(0), nullptr,
                      nullptr);
    return ActGetDrlg(m_act);
  }
  // A map written into the kit's folder as a loose file.
  static std::string WriteMap(const std::string& name, const vqdata::PresetMapSource& map) {
    const std::filesystem::path path = std::filesystem::path(KitDir()) / "DATA/GLOBAL/TILES/PresetRegionTest" / name;
    std::filesystem::create_directories(path.parent_path());
    const std::vector<u8> bytes = vqdata::BuildPresetMapFile(map);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
    return "DATA\\GLOBAL\\TILES\\PresetRegionTest\\" + name;
  }

  WorldAct* m_act = nullptr;
};

TEST_F(PresetRegionKit, TheTownIsNineRoomsOfItsFileAndTheWarpRoomHoldsItsTile) {
  Drlg* drlg = Town();
  DrlgLevel* level = DrlgFindLevel(drlg, 1);
  ASSERT_NE(level, nullptr);
  ASSERT_NE(level->ptRoomFirst, nullptr);
  // Where the act's layout put it.
  const i32 x0 = level->nTileX, y0 = level->nTileY;
  std::vector<DrlgRect> want;
  for (i32 y = y0; y < y0 + 24; y += 8)
    for (i32 x = x0; x < x0 + 24; x += 8) want.push_back({x, y, 8, 8});
  const std::vector<DrlgRect> got = RectsOf(level);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(std::tie(got[i].nX, got[i].nY, got[i].nWidth, got[i].nHeight),
              std::tie(want[i].nX, want[i].nY, want[i].nWidth, want[i].nHeight));
  }
  EXPECT_EQ(level->nRooms, 9);

  const PresetLevelData* data = PresetGetLevelData(level);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->ptRegion, nullptr);
  EXPECT_EQ(data->nFileIndex, data->ptRegion->nFileIndex);
  EXPECT_EQ(data->ptRegion->nDefId, 103);  // the kit row naming level 1
  ASSERT_NE(data->ptRegion->ptFile, nullptr);  // "Scan" loads it at build time

  // The scan marks the warp's slot on the room that holds it and the start
  // object's room; every room carries the slots of the levels the town
  // borders (no warp), which the layout gave it; "Populate" 0 leaves every
  // room unpopulated.
  u32 borders = 0;
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
    if (DrlgLevelGetExitLevelIds(level)[s] != 0 && DrlgLevelGetExitWarpId(level, s) == -1) borders |= 0x10u << s;
  EXPECT_NE(borders, 0u);
  DrlgRoom* warpRoom = RoomAt(level, x0 + 16, y0);
  DrlgRoom* startRoom = RoomAt(level, x0 + 8, y0 + 8);
  ASSERT_NE(warpRoom, nullptr);
  ASSERT_NE(startRoom, nullptr);
  EXPECT_EQ(warpRoom->dwFlags & DRLGROOM_EXIT_SLOTS, 0x10u | borders);
  EXPECT_EQ(startRoom->dwFlags & DRLGROOM_START_CANDIDATE, DRLGROOM_START_CANDIDATE);
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
    EXPECT_EQ(r->nKind, PRESET_ROOM_KIND);
    EXPECT_EQ(r->dwTileFileMask, 3u);
    EXPECT_TRUE(r->dwFlags & DRLGROOM_UNPOPULATED);
    EXPECT_STREQ(DrlgRoomGetPresetName(r), "DATA\\GLOBAL\\TILES\\Act1\\Town\\town.vpm");
    if (r != warpRoom) {
      EXPECT_EQ(r->dwFlags & DRLGROOM_EXIT_SLOTS, borders) << r->nTileX << "," << r->nTileY;
    }
    if (r != startRoom) {
      EXPECT_EQ(r->dwFlags & DRLGROOM_START_CANDIDATE, 0u) << r->nTileX << "," << r->nTileY;
    }
  }

  ASSERT_NE(DrlgActivateRoom(warpRoom), nullptr);
  EXPECT_TRUE(warpRoom->dwFlags & DRLGROOM_PRESET_UNITS_PLACED);
  EXPECT_EQ(UnitsOf(warpRoom), (std::vector<Unit>{{5, 1, 0, 22, 22}}));
  ASSERT_NE(warpRoom->ptTiles, nullptr);
  EXPECT_GT(warpRoom->ptTiles->nFloors, 0);
  EXPECT_GT(warpRoom->ptTiles->nWalls, 0);
  // The file's units moved from the region into the room that holds them:
  // the start object, the crate beside it and the seller, each at its
  // square less the room's corner.
  DrlgActivateRoom(startRoom);
  const i32 rx = (startRoom->nTileX - x0) * 5, ry = (startRoom->nTileY - y0) * 5;
  EXPECT_EQ(UnitsOf(startRoom), (std::vector<Unit>{{PRESETUNIT_MONSTER, 148, 1, 45 - rx, 75 - ry},
                                                   {PRESETUNIT_OBJECT, 1, 0, 60 - rx, 60 - ry},
                                                   {PRESETUNIT_OBJECT, 7, 0, 56 - rx, 60 - ry}}));
}

TEST_F(PresetRegionKit, ARebuildGivesTheSameRoomsAndUnits) {
  Drlg* drlg = Town(77);
  DrlgLevel* level = DrlgFindLevel(drlg, 1);
  ASSERT_NE(level, nullptr);
  auto snapshot = [&]() {
    std::vector<std::vector<i32>> out;
    for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
      out.push_back({r->nTileX, r->nTileY, static_cast<i32>(r->dwFlags), static_cast<i32>(r->dwSeedStamp)});
    const PresetRegion* region = PresetGetLevelRegions(level);
    for (const PresetUnit* u = region ? region->ptRegionUnits : nullptr; u; u = u->ptNext)
      out.push_back({u->nUnitType, u->nClassId, u->nX, u->nY});
    return out;
  };
  const auto first = snapshot();
  const i32 fileChosen = PresetGetLevelData(level)->nFileIndex;
  for (u32 keep : {1u, 0u}) {
    SCOPED_TRACE(keep);
    DrlgFreeLevelContents(drlg->ptMemPool, level, keep);
    EXPECT_EQ(PresetGetLevelRegions(level), nullptr);
    EXPECT_EQ(PresetMapCacheCount(nullptr), 0);
    if (!keep) {
      // A level made anew: its set-up places it at its row and draws a file;
      // then it is where the act's layout put it, with the layout's file.
      const DrlgRect placed = DrlgLevelGetRect(level);
      const i32 file = fileChosen;
      EXPECT_EQ(level->pBuilderData, nullptr);
      PresetInitLevel(level);
      level->nTileX = placed.nX;
      level->nTileY = placed.nY;
      PresetGetLevelData(level)->nFileIndex = file;
    }
    DrlgBuildLevel(level);
    EXPECT_EQ(snapshot(), first);
  }
  DrlgRoom* warpRoom = RoomAt(level, level->nTileX + 16, level->nTileY);
  ASSERT_NE(warpRoom, nullptr);
  DrlgActivateRoom(warpRoom);
  EXPECT_EQ(UnitsOf(warpRoom), (std::vector<Unit>{{5, 1, 0, 22, 22}}));
}

TEST_F(PresetRegionKit, ADefinitionWithoutFilesGivesFileZeroToRegionAndLevel) {
  // The house: the act's layout chooses no file for it, as it does the town's.
  LvlPrestRecord* record = DataTablesGetLvlPrestForLevel(38);
  const LvlPrestRecord saved = *record;
  record->nFiles = 0;
  Drlg* drlg = Town(1234, 1);  // a client act builds no town at creation
  DrlgLevel* level = DrlgGetLevel(drlg, 38);
  const PresetLevelData* data = PresetGetLevelData(level);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->nFileIndex, -1);
  EXPECT_EQ(data->ptRegion, nullptr);
  DrlgBuildLevel(level);
  *record = saved;
  ASSERT_NE(data->ptRegion, nullptr);
  EXPECT_EQ(data->ptRegion->nFileIndex, 0);
  EXPECT_EQ(data->nFileIndex, 0);
  EXPECT_EQ(level->nRooms, 4);
  for (const DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    EXPECT_TRUE(r->dwFlags & DRLGROOM_KEEP_PRESET_UNITS);
}

TEST_F(PresetRegionKit, RegionsAreCutIntoRoomsOfAtMostEightTiles) {
  struct Case {
    i32 w, h;
    u32 single;
    std::vector<std::vector<i32>> rooms;  // x, y, w, h from the region's corner
  };
  const Case cases[] = {
      {20, 12, 0, {{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 4, 8}, {0, 8, 8, 4}, {8, 8, 8, 4}, {16, 8, 4, 4}}},
      {8, 8, 0, {{0, 0, 8, 8}}},
      {3, 9, 0, {{0, 0, 3, 8}, {0, 8, 3, 1}}},
      {20, 12, 1, {{0, 0, 20, 12}}},
  };
  Drlg* drlg = Town();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " single " << c.single);
    // The chamber definition reads no file at build time ("Scan" and "Pops" 0).
    DrlgLevel* level = DrlgGetLevel(drlg, 21);
    PresetRegion* region = PresetCreateRegion(level, 169, DrlgRect{200, 40, c.w, c.h}, 5);
    region->tRect.nWidth = c.w;  // the chamber definition is 8 x 8
    region->tRect.nHeight = c.h;
    EXPECT_EQ(PresetGetLevelRegions(level), region);
    DrlgRoom* last = PresetBuildRegionRooms(level, region, 0x100, c.single);
    std::vector<std::vector<i32>> got;
    for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) {
      got.insert(got.begin(), {r->nTileX - 200, r->nTileY - 40, r->nTileWidth, r->nTileHeight});
      EXPECT_TRUE(r->dwFlags & 0x100);
      EXPECT_EQ(PresetGetRoomData(r)->dwFixed, c.single);
      EXPECT_EQ(PresetGetRoomDefId(r), 169);
    }
    EXPECT_EQ(got, c.rooms);
    EXPECT_EQ(last, level->ptRoomFirst);
    EXPECT_EQ(region->ptFile, nullptr);
    DrlgFreeLevelContents(drlg->ptMemPool, level, 0);
  }
}

TEST_F(PresetRegionKit, ScanMarksExitsEntriesAndPopsOfItsMap) {
  vqdata::PresetMapSource map;
  map.sizeX = 16;
  map.sizeY = 16;
  map.Resize(1, 1);
  auto marker = [&](i32 x, i32 y, u32 main, u32 sub, u32 orientation = 10) {
    map.Cell(map.walls[0], x, y) = 0x1 | (main << 20) | (sub << 8);
    map.Cell(map.orientations[0], x, y) = orientation;
  };
  marker(9, 2, 3, 0);     // exit slot 3 in grid cell (1, 0)
  marker(2, 9, 5, 7);     // sub 7 without bit 31: no exit
  marker(3, 3, 6, 4, 9);  // not a marker orientation
  marker(1, 1, 31, 2);    // entry kind 7
  marker(4, 5, 30, 3);    // entry kind 3
  marker(6, 6, 32, 0);    // entry kind 10
  marker(16, 16, 2, 0);   // the extra row and column: grid cell (2, 2)
  marker(2, 2, 12, 9);    // pop 12 from (2, 2) to (5, 1)
  marker(5, 1, 12, 9);
  marker(7, 3, 29, 4);    // pop 29 without its second corner
  marker(8, 8, 20, 1);    // beyond the definition's two pops: ignored
  // Start objects (the kit's object row 1): one in grid cell (0, 1), the
  // others beyond the grid, where no room takes their mark.
  map.objects = {{2, 151, 12, 45, 0}, {2, 151, 5000, 40, 0}, {2, 151, 40, 900, 0}, {2, 2 + 150, 50, 50, 0}};
  const std::string name = WriteMap("scan.vpm", map);

  Drlg* drlg = Town();
  DrlgLevel* level = DrlgGetLevel(drlg, 21);
  LvlPrestRecord* record = DataTablesGetLvlPrestRecord(169);
  const LvlPrestRecord saved = *record;
  std::snprintf(record->szFile[0], sizeof(record->szFile[0]), "%s", name.c_str());
  record->nScan = 1;
  record->nPops = 2;
  record->nSizeX = record->nSizeY = 16;
  const i32 entriesBefore = level->nEntries;
  PresetRegion* region = PresetCreateRegion(level, 169, DrlgRect{100, 200, 16, 16}, 1);
  PresetBuildRegionRooms(level, region, 0, 0);
  *record = saved;

  std::vector<std::vector<i32>> flags;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    flags.insert(flags.begin(), {r->nTileX, r->nTileY, static_cast<i32>(r->dwFlags & DRLGROOM_EXIT_SLOTS)});
  EXPECT_EQ(flags, (std::vector<std::vector<i32>>{{100, 200, 0}, {108, 200, 0x80}, {100, 208, 0}, {108, 208, 0}}));
  std::vector<i32> starts;
  for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext)
    starts.insert(starts.begin(), static_cast<i32>(r->dwFlags & DRLGROOM_START_CANDIDATE));
  EXPECT_EQ(starts, (std::vector<i32>{0, 0, 0x30000, 0}));
  std::vector<std::vector<i32>> entries;
  for (i32 i = entriesBefore; i < level->nEntries; ++i)
    entries.push_back({level->tEntries[i].nX, level->tEntries[i].nY, level->tEntries[i].nKind});
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::vector<i32>>{{101, 201, 7}, {104, 205, 3}, {106, 206, 10}}));
  ASSERT_EQ(region->nPops, 2);
  std::vector<std::vector<i32>> pops;
  for (i32 i = 0; i < region->nPops; ++i)
    pops.push_back({region->pnPopIds[i], region->pnPopValues[i], region->pnPopRects[i * 4],
                    region->pnPopRects[i * 4 + 1], region->pnPopRects[i * 4 + 2], region->pnPopRects[i * 4 + 3]});
  EXPECT_EQ(pops, (std::vector<std::vector<i32>>{{2, 9, 102, 201, 4, 2}, {6, 4, 100, 200, 8, 4}}));
  DrlgFreeLevelContents(drlg->ptMemPool, level, 0);
}

TEST_F(PresetRegionKit, AMapOfAnotherSizeThanItsRegionIsFatalNamingIt) {
  vqdata::PresetMapSource map;
  map.sizeX = 8;
  map.sizeY = 7;
  map.Resize(1, 1);
  const std::string name = WriteMap("short.vpm", map);
  Drlg* drlg = Town();
  DrlgLevel* level = DrlgGetLevel(drlg, 21);
  LvlPrestRecord* record = DataTablesGetLvlPrestRecord(169);
  const LvlPrestRecord saved = *record;
  std::snprintf(record->szFile[0], sizeof(record->szFile[0]), "%s", name.c_str());
  record->nScan = 1;
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* asan = std::getenv("ASAN_OPTIONS");
  const std::string oldAsan = asan ? asan : "";
  setenv("ASAN_OPTIONS", (oldAsan.empty() ? std::string("detect_leaks=0") : oldAsan + ":detect_leaks=0").c_str(), 1);
  EXPECT_EXIT(
      {
        PresetRegion* region = PresetCreateRegion(level, 169, DrlgRect{100, 200, 8, 8}, 1);
        PresetBuildRegionRooms(level, region, 0, 0);
      },
      testing::ExitedWithCode(255), "short.vpm: size 8 x 7, not the region's 8 x 8");
  if (asan)
    setenv("ASAN_OPTIONS", oldAsan.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
  *record = saved;
}

}  // namespace
