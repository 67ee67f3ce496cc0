// The level generator's frame: coordinate conversions, room rectangles,
// exit-slot overrides, levels built by a test builder (seeds, centres, room
// lookups), player references over levels and the release of idle levels,
// the automap hand-over of preset levels and the skill-table accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqTest.h"
#include "WorldGrid.h"
#include "WorldKit.h"
#include "media/VqCMPTileCache.h"

namespace {

// ---- conversions --------------------------------------------------------------------

using InPlace = void (*)(i32*, i32*);
using Out = void (*)(i32, i32, i32*, i32*);

TEST(LevelFrameCoords, InPlaceConversions) {
  struct Case {
    const char* name;
    InPlace fn;
    i32 x, y, wantX, wantY;
  };
  const Case cases[] = {
      {"game to screen", DungeonGameToScreenCoords, 3, 1, 32, 32},
      {"game to screen negative", DungeonGameToScreenCoords, -2, 5, -112, 24},
      {"screen to game", DungeonScreenToGameCoords, 32, 32, 3, 1},
      // Arithmetic shifts round toward minus infinity.
      {"screen to game negative", DungeonScreenToGameCoords, -1, 0, -1, 0},
      {"screen to game below", DungeonScreenToGameCoords, 0, -1, -1, -1},
      {"fine to screen", DungeonFineToScreenCoords, 10, 3, 3, 3},
      {"fine to screen negative", DungeonFineToScreenCoords, 0, 1, -1, 0},
      {"tile to game", DungeonTileToGameCoords, -3, 7, -15, 35},
      {"tile to screen", DungeonTileToScreenCoords, 2, 1, 80, 120},
      {"screen to tile", DungeonScreenToTileCoords, 160, 80, 2, 0},
      // Division truncates toward 0 here, unlike the out form.
      {"screen to tile truncates", DungeonScreenToTileCoords, -1, 0, 0, 0},
      {"screen to tile exact negative", DungeonScreenToTileCoords, -160, 0, -1, 1},
      {"iso axes", DungeonScreenToIsoAxes, 5, -3, -1, -11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i32 x = c.x, y = c.y;
    c.fn(&x, &y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

TEST(LevelFrameCoords, OutConversions) {
  struct Case {
    const char* name;
    Out fn;
    i32 x, y, wantX, wantY;
  };
  const Case cases[] = {
      {"screen to tile", DungeonScreenToTileCoordsOut, 160, 80, 2, 0},
      {"screen to tile just below 0", DungeonScreenToTileCoordsOut, -1, 0, -1, 0},
      // An exact negative quotient still goes one below.
      {"screen to tile exact negative", DungeonScreenToTileCoordsOut, -160, 0, -2, 1},
      {"screen to tile zero", DungeonScreenToTileCoordsOut, 0, 0, 0, 0},
      {"screen to game", DungeonScreenToGameCoordsOut, 32, 32, 3, 1},
      {"screen to game exact negative", DungeonScreenToGameCoordsOut, -32, 0, -2, 1},
      {"game to tile", DungeonGameToTileCoordsOut, 14, 15, 2, 3},
      {"game to tile negative", DungeonGameToTileCoordsOut, -1, -5, -1, -2},
      {"tile to game", DungeonTileToGameCoordsOut, -2, 4, -10, 20},
      {"tile corner", DungeonTileToScreenCorner, 2, 1, 0, 200},
      {"game corner", DungeonGameToScreenCorner, 3, 1, 16, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    i32 x = 99, y = 99;
    c.fn(c.x, c.y, &x, &y);
    EXPECT_EQ(x, c.wantX);
    EXPECT_EQ(y, c.wantY);
  }
}

TEST(LevelFrameCoords, ScreenAndGameRoundTrip) {
  for (i32 gx = -7; gx <= 7; ++gx)
    for (i32 gy = -7; gy <= 7; ++gy) {
      i32 x = gx, y = gy;
      DungeonGameToScreenCoords(&x, &y);
      DungeonScreenToGameCoords(&x, &y);
      EXPECT_EQ(x, gx);
      EXPECT_EQ(y, gy);
    }
}

// ---- rectangles ---------------------------------------------------------------------

TEST(LevelFrameRects, SharedEdge) {
  struct Case {
    DrlgRect a, b;
    i32 want;
  };
  const Case cases[] = {
      {{10, 0, 4, 4}, {6, 0, 4, 4}, 0},     // a's left on b's right
      {{2, 0, 4, 4}, {6, 0, 4, 4}, 2},      // a's right on b's left
      {{0, 10, 4, 4}, {0, 6, 4, 4}, 1},     // a's top on b's bottom
      {{0, 2, 4, 4}, {0, 6, 4, 4}, 3},      // a's bottom on b's top
      {{0, 0, 4, 4}, {9, 9, 2, 2}, -1},     // apart
      {{0, 0, 4, 4}, {0, 0, 4, 4}, -1},     // the same rectangle
      // The x edges come first even when the y edges touch as well.
      {{10, 10, 4, 4}, {6, 6, 4, 4}, 0},
      {{2, 2, 4, 4}, {6, 6, 4, 4}, 2},
      // Only the edge lines count, not an overlap along them.
      {{10, 50, 4, 4}, {6, 0, 4, 4}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.nX << "," << c.a.nY << " " << c.b.nX << "," << c.b.nY);
    EXPECT_EQ(DrlgRectsSharedEdge(c.a, c.b), c.want);
  }
}

// A level with hand-made rooms, no generator.
struct HandLevel {
  DrlgLevel level{};
  std::vector<DrlgRoom> rooms;
  explicit HandLevel(const std::vector<DrlgRect>& rects, DrlgRect at = {0, 0, 0, 0}) : rooms(rects.size()) {
    level.nTileX = at.nX;
    level.nTileY = at.nY;
    level.nTileWidth = at.nWidth;
    level.nTileHeight = at.nHeight;
    for (size_t i = 0; i < rects.size(); ++i) {
      DrlgRoom& r = rooms[i];
      r = DrlgRoom{};
      r.nTileX = rects[i].nX;
      r.nTileY = rects[i].nY;
      r.nTileWidth = rects[i].nWidth;
      r.nTileHeight = rects[i].nHeight;
      r.bStatus = DRLG_STATUS_NONE;
      r.ptDrlgLevel = &level;
      DrlgLevelAddRoom(&level, &r);
    }
  }
};

TEST(LevelFrameRects, BoundsAndAlignment) {
  HandLevel hand({{-3, 4, 8, 8}, {5, -2, 8, 4}, {20, 10, 2, 6}}, {100, 200, 30, 20});
  i32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  DrlgLevelGetRoomBounds(&hand.level, &x0, &y0, &x1, &y1);
  EXPECT_EQ(std::vector<i32>({x0, y0, x1, y1}), std::vector<i32>({-3, -2, 22, 16}));
  DrlgLevelAlignRooms(&hand.level);
  std::vector<i32> at;
  for (const DrlgRoom& r : hand.rooms) {
    at.push_back(r.nTileX);
    at.push_back(r.nTileY);
  }
  EXPECT_EQ(at, std::vector<i32>({100, 206, 108, 200, 123, 212}));
  EXPECT_EQ(hand.rooms[0].nTileWidth, 8);
  // A box exactly the level's size fits.
  HandLevel exact({{0, 0, 4, 4}, {4, 4, 4, 4}}, {10, 10, 8, 8});
  DrlgLevelAlignRooms(&exact.level);
  EXPECT_EQ(exact.rooms[1].nTileX, 14);
}

TEST(LevelFrameDeathTest, AlignmentNeedsRoomsThatFit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DrlgLevelAlignRooms(nullptr), testing::ExitedWithCode(255), "");
  HandLevel empty({}, {0, 0, 10, 10});
  EXPECT_EXIT(DrlgLevelAlignRooms(&empty.level), testing::ExitedWithCode(255), "");
  HandLevel wide({{0, 0, 6, 2}, {5, 0, 6, 2}}, {0, 0, 10, 10});
  EXPECT_EXIT(DrlgLevelAlignRooms(&wide.level), testing::ExitedWithCode(255), "");
  HandLevel tall({{0, 0, 2, 6}, {0, 5, 2, 6}}, {0, 0, 10, 10});
  EXPECT_EXIT(DrlgLevelAlignRooms(&tall.level), testing::ExitedWithCode(255), "");
}

TEST(LevelFrameDeathTest, ActLevelCallsNeedAnAct) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(DungeonReleaseIdleLevels(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ActUpdate(nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(DungeonGetRoomLevelCentres(nullptr), testing::ExitedWithCode(255), "");
}

TEST(LevelFrameRects, EntryPointsStopAtThirtyTwo) {
  DrlgLevel level{};
  for (i32 i = 0; i < 40; ++i) DrlgLevelAddEntryPoint(&level, i, -i, i % 14);
  EXPECT_EQ(level.nEntries, 32);
  EXPECT_EQ(level.tEntries[31].nX, 31);
  EXPECT_EQ(level.tEntries[31].nY, -31);
  EXPECT_EQ(level.tEntries[31].nKind, 31 % 14);
}

// ---- exit-slot overrides ------------------------------------------------------------

DrlgVisInfo MakeVis(std::vector<std::pair<i32, i32>> slots) {
  DrlgVisInfo vis{};
  vis.eLevelId = 5;
  for (i32 s = 0; s < 8; ++s) {
    vis.nVis[s] = s < static_cast<i32>(slots.size()) ? slots[static_cast<size_t>(s)].first : 0;
    vis.nWarp[s] = s < static_cast<i32>(slots.size()) ? slots[static_cast<size_t>(s)].second : -1;
  }
  return vis;
}

TEST(LevelFrameVisInfo, SetExitSlotRules) {
  struct Case {
    const char* name;
    std::vector<std::pair<i32, i32>> before;
    i32 level, warp, slot;
    std::vector<std::pair<i32, i32>> after;
  };
  const std::vector<std::pair<i32, i32>> full = {{2, -1}, {3, -1}, {4, 1}, {6, -1},
                                                 {7, -1}, {8, -1}, {9, -1}, {10, 2}};
  std::vector<std::pair<i32, i32>> fullAfterSlot = full;
  fullAfterSlot[3] = {11, 5};
  const Case cases[] = {
      {"a slot leading there takes the warp", {{2, -1}, {3, 4}}, 3, 9, 0, {{2, -1}, {3, 9}}},
      {"the given slot", {{2, -1}}, 3, 7, 4, {{2, -1}, {0, -1}, {0, -1}, {0, -1}, {3, 7}}},
      {"the first free slot", {{2, -1}, {0, 5}, {0, -1}}, 3, 7, -1, {{2, -1}, {0, 5}, {3, 7}}},
      {"a full record without a slot", full, 11, 5, -1, full},
      {"a full record with a slot", full, 11, 5, 3, fullAfterSlot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrlgVisInfo vis = MakeVis(c.before);
    DrlgVisInfoSetExit(&vis, c.level, c.warp, c.slot);
    const DrlgVisInfo want = MakeVis(c.after);
    for (i32 s = 0; s < 8; ++s) {
      EXPECT_EQ(vis.nVis[s], want.nVis[s]) << "slot " << s;
      EXPECT_EQ(vis.nWarp[s], want.nWarp[s]) << "slot " << s;
    }
  }
}

// ---- levels over the kit ------------------------------------------------------------

// What the test builder makes: cols x rows rooms of 8 x 8 tiles from the
// level's corner, a number of rooms rolled from the level seed unless set,
// flags per room in making order.
struct TestLayout {
  i32 cols = 2;
  i32 rows = 0;  // 0: 1 + roll % 4
  std::vector<u32> flags;
  i32 inits = 0;
  i32 builds = 0;
  std::vector<u32> frees;  // keep of each free
};
TestLayout gLayout;

void TestInit(DrlgLevel* level) {
  ++gLayout.inits;
  level->nTileX = 40 + level->eLevelId * 100;
  level->nTileY = 40;
  level->nTileWidth = 64;
  level->nTileHeight = 64;
}

void TestBuild(DrlgLevel* level) {
  ++gLayout.builds;
  PoolSystem* pool = level->ptDrlg->ptMemPool;
  i32 rows = gLayout.rows;
  if (rows == 0) {
    SeedStep(&level->tSeed);
    rows = 1 + static_cast<i32>(SeedGetLow(&level->tSeed) % 4);
  }
  size_t k = 0;
  for (i32 r = 0; r < rows; ++r)
    for (i32 c = 0; c < gLayout.cols; ++c, ++k) {
      auto* room = static_cast<DrlgRoom*>(MEM_POOL_ALLOC(pool, sizeof(DrlgRoom)));
      *room = DrlgRoom{};
      room->nTileX = level->nTileX + c * 8;
      room->nTileY = level->nTileY + r * 8;
      room->nTileWidth = room->nTileHeight = 8;
      room->bStatus = DRLG_STATUS_NONE;
      room->ptDrlgLevel = level;
      room->dwFlags = k < gLayout.flags.size() ? gLayout.flags[k] : 0;
      SeedStep(&level->tSeed);
      SeedInit(&room->tSeed, SeedGetLow(&level->tSeed));
      SeedStep(&room->tSeed);
      room->dwSeedStamp = SeedGetLow(&room->tSeed);
      DrlgLevelAddRoom(level, room);
    }
}

void TestFree(DrlgLevel*, u32 keep) { gLayout.frees.push_back(keep); }

const DrlgLevelBuilder kTestBuilder = {TestInit, TestBuild, TestFree};

// The set-up of the maze and preset builders: the level places itself.
void PlacingInit(DrlgLevel* level) { DrlgPlaceLevel(level->ptDrlg, level); }
const DrlgLevelBuilder kPlacingBuilder = {PlacingInit, nullptr, nullptr};

class LevelFrameKit : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() {
    OpenKit(true);
  }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override { gLayout = TestLayout{}; }
  void TearDown() override {
    if (m_act) ActFree(m_act);
    for (i32 id : m_overrides) DrlgSetLevelBuilderOverride(id, nullptr);
  }

  // A client act (no town built) whose levels of the ids use the test builder.
  Drlg* Act(std::vector<i32> ids, u32 seed = 7, u8 actNo = 0) {
    for (i32 id : ids) DrlgSetLevelBuilderOverride(id, &kTestBuilder);
    m_overrides.insert(m_overrides.end(), ids.begin(), ids.end());
    m_act = ActCreate(actNo, seed, 1, nullptr, 0, nullptr, 0, nullptr, nullptr);
    return ActGetDrlg(m_act);
  }

  static std::vector<DrlgRoom*> Rooms(const DrlgLevel* level) {
    std::vector<DrlgRoom*> out;
    for (DrlgRoom* r = level->ptRoomFirst; r; r = r->ptNext) out.push_back(r);
    return out;
  }

  WorldAct* m_act = nullptr;
  std::vector<i32> m_overrides;
};

TEST_F(LevelFrameKit, TombLevelsOfTheSecondActDiffer) {
  for (u32 seed = 0; seed < 200; ++seed) {
    WorldAct* act = ActCreate(1, seed * 7919u + 3u, 1, nullptr, 0, nullptr, 0, nullptr, nullptr);
    const Drlg* drlg = ActGetDrlg(act);
    EXPECT_GE(drlg->eTombLevelId, 66);
    EXPECT_LE(drlg->eTombLevelId, 72);
    EXPECT_GE(drlg->eTombLevelId2, 66);
    EXPECT_LE(drlg->eTombLevelId2, 72);
    EXPECT_NE(drlg->eTombLevelId, drlg->eTombLevelId2) << "seed " << seed;
    ActFree(act);
  }
}

TEST_F(LevelFrameKit, LevelsReadTheirTableRowsAndPlaceThemselves) {
  Drlg* drlg = Act({});
  // The act's layout made its levels first; later levels go in front.
  DrlgLevel* oldest = DrlgGetLastLevel(drlg);
  ASSERT_NE(oldest, nullptr);
  EXPECT_EQ(oldest->eLevelId, 4);  // the first row of the act's first chain
  DrlgLevel* maze = DrlgGetLevel(drlg, 21);
  EXPECT_EQ(maze->nDrlgType, 1);
  EXPECT_EQ(maze->nLevelType, 7);
  EXPECT_EQ(maze->dwFlags & DRLGLEVEL_CLIENT, DRLGLEVEL_CLIENT);
  EXPECT_EQ(DrlgGetLevel(drlg, 21), maze);
  // A level id from outside the table makes a level that builds nothing.
  DrlgLevel* stray = DrlgGetLevel(drlg, 5000);
  EXPECT_EQ(stray->nDrlgType, 0);
  DrlgBuildLevel(stray);
  EXPECT_EQ(stray->ptRoomFirst, nullptr);
  EXPECT_EQ(drlg->ptLevelFirst, stray);
  EXPECT_EQ(DrlgGetLastLevel(drlg), oldest);

  DrlgPlaceLevel(drlg, maze);
  EXPECT_EQ(std::vector<i32>({maze->nTileX, maze->nTileY, maze->nTileWidth, maze->nTileHeight}),
            std::vector<i32>({200, 40, 96, 96}));

  LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(21);
  const LevelDefsRecord saved = *defs;
  // Sizes by difficulty; a level it depends on gives the base point.
  defs->nSizeX[2] = 33;
  defs->nSizeY[2] = 44;
  defs->nDepend = 1;
  drlg->bDifficulty = 2;
  DrlgPlaceLevel(drlg, maze);
  const DrlgLevel* town = DrlgFindLevel(drlg, 1);
  ASSERT_NE(town, nullptr);  // made on the way
  EXPECT_EQ(std::vector<i32>({maze->nTileX, maze->nTileY, maze->nTileWidth, maze->nTileHeight}),
            std::vector<i32>({town->nTileX + 200, town->nTileY + 40, 33, 44}));
  drlg->bDifficulty = 0;
  // A level whose set-up places it and that depends on itself is placed
  // from (0, 0) instead of making itself without end.
  defs->nDepend = 21;
  DrlgSetLevelBuilderOverride(21, &kPlacingBuilder);
  m_overrides.push_back(21);
  WorldAct* other = ActCreate(0, 7, 1, nullptr, 0, nullptr, 0, nullptr, nullptr);
  const DrlgLevel* self = DrlgGetLevel(ActGetDrlg(other), 21);
  EXPECT_EQ(std::vector<i32>({self->nTileX, self->nTileY, self->nTileWidth}), std::vector<i32>({200, 40, 96}));
  i32 records = 0;
  for (const DrlgLevel* l = ActGetDrlg(other)->ptLevelFirst; l; l = l->ptNext) records += l->eLevelId == 21;
  EXPECT_EQ(records, 1);
  ActFree(other);
  *defs = saved;
}

TEST_F(LevelFrameKit, TableColumnAccessors) {
  EXPECT_EQ(DrlgGetDrlgTypeOf(1), 2);
  EXPECT_EQ(DrlgGetDrlgTypeOf(21), 1);
  EXPECT_EQ(DrlgGetLevelTypeOf(21), 7);
  EXPECT_EQ(DrlgGetLevelTypeOf(-1), 0);
  EXPECT_EQ(DrlgGetDrlgTypeOf(MAX_LEVELS), 0);
  LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(4);
  const LevelDefsRecord saved = *defs;
  defs->nSaveMonsters = 1;
  defs->nLOSDraw = 3;
  EXPECT_EQ(DrlgGetSaveMonsters(4), 1);
  EXPECT_EQ(DrlgGetLOSDraw(4), 3);
  *defs = saved;
  i32 types = 0;
  const LvlTypesRecord* rows = DataTablesGetLvlTypesRows(&types);
  ASSERT_GT(types, 1);
  EXPECT_EQ(DrlgGetLevelTypeAct(1), rows[1].nAct);
  EXPECT_EQ(DrlgGetLevelTypeAct(types), 0);
  for (i32 id : {1, 40, 75, 103, 109}) EXPECT_EQ(DrlgIsTownLevel(id), 1u) << id;
  for (i32 id : {0, 2, 21, 39, 120}) EXPECT_EQ(DrlgIsTownLevel(id), 0u) << id;
}

TEST_F(LevelFrameKit, SkillTableAccessors) {
  const i32 skills = sgptDataTables->nNumSkills;
  ASSERT_GT(skills, 0);
  SkillsRecord* record = DataTablesGetSkillsRecord(0);
  const i32 p7 = record->nParam7, p8 = record->nParam8;
  record->nParam7 = 12;
  record->nParam8 = -3;
  struct Case {
    i32 skill, level, want;
  };
  const Case cases[] = {{0, 1, 12}, {0, 5, 0}, {0, 0, 0}, {0, -4, 0}, {-1, 3, 0}, {skills, 3, 0}};
  for (const Case& c : cases) EXPECT_EQ(SkillsGetLinearParam(c.skill, c.level), c.want) << c.skill << " " << c.level;
  record->nParam7 = p7;
  record->nParam8 = p8;

  const i32 passives = SkillsGetPassiveCount();
  EXPECT_EQ(passives, sgptDataTables->nNumPassiveSkills);
  for (i32 i = 0; i < passives; ++i) EXPECT_EQ(SkillsGetPassiveSkill(i), sgptDataTables->pPassiveSkills[i]);
  EXPECT_EQ(SkillsGetPassiveSkill(-1), -1);
  EXPECT_EQ(SkillsGetPassiveSkill(passives), -1);
}

TEST_F(LevelFrameKit, OverrideRecordsCopyTheTableOnce) {
  Drlg* drlg = Act({});
  // Level 9 borders no level of the act's layout: no record yet.
  EXPECT_EQ(DrlgFindVisInfo(drlg, 9), nullptr);
  DrlgAddVisInfo(drlg, 9);
  DrlgVisInfo* vis = DrlgFindVisInfo(drlg, 9);
  ASSERT_NE(vis, nullptr);
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(9);
  for (i32 s = 0; s < 8; ++s) {
    EXPECT_EQ(vis->nVis[s], defs->nVis[s]);
    EXPECT_EQ(vis->nWarp[s], defs->nWarp[s]);
  }
  vis->nWarp[0] = 9;
  DrlgVisInfo* const next = vis->ptNext;
  DrlgAddVisInfo(drlg, 9);  // already there: kept as changed
  EXPECT_EQ(DrlgFindVisInfo(drlg, 9), vis);
  EXPECT_EQ(vis->nWarp[0], 9);
  EXPECT_EQ(drlg->ptVisInfoList, vis);
  EXPECT_EQ(vis->ptNext, next);
  DrlgAddVisInfo(drlg, 21);
  EXPECT_EQ(drlg->ptVisInfoList->eLevelId, 21);  // newest first
  EXPECT_EQ(drlg->ptVisInfoList->ptNext, vis);
  EXPECT_EQ(DrlgFindVisInfo(drlg, 9), vis);
}

TEST_F(LevelFrameKit, BuildsReseedAndGiveTheSameRooms) {
  Drlg* drlg = Act({5});
  DrlgLevel* level = DrlgGetLevel(drlg, 5);
  EXPECT_EQ(gLayout.inits, 1);
  SeedStep(&level->tSeed);  // a build must not depend on the seed's state
  DrlgBuildLevel(level);
  SeedRecord expect;
  SeedInit(&expect, drlg->dwLevelSeedBase + 5);
  SeedStep(&expect);
  const i32 rows = 1 + static_cast<i32>(SeedGetLow(&expect) % 4);
  std::vector<DrlgRoom*> rooms = Rooms(level);
  ASSERT_EQ(static_cast<i32>(rooms.size()), rows * 2);
  EXPECT_EQ(level->nRooms, rows * 2);
  std::vector<std::vector<u32>> first;
  for (DrlgRoom* r : rooms)
    first.push_back({r->dwSeedStamp, static_cast<u32>(r->nTileX), static_cast<u32>(r->nTileY)});
  const SeedRecord after = level->tSeed;
  // Saved-state bits survive a release with keep.
  rooms[0]->nResetValue = 1;
  rooms.back()->nResetValue = 3;
  DrlgFreeLevelContents(drlg->ptMemPool, level, 1);
  EXPECT_EQ(level->ptRoomFirst, nullptr);
  EXPECT_EQ(level->nRooms, 0);
  EXPECT_EQ(gLayout.frees, std::vector<u32>({1}));

  DrlgBuildLevel(level);
  EXPECT_EQ(gLayout.builds, 2);
  std::vector<std::vector<u32>> second;
  rooms = Rooms(level);
  for (DrlgRoom* r : rooms)
    second.push_back({r->dwSeedStamp, static_cast<u32>(r->nTileX), static_cast<u32>(r->nTileY)});
  EXPECT_EQ(second, first);
  EXPECT_EQ(level->tSeed.dwLow, after.dwLow);
  EXPECT_EQ(level->tSeed.dwHigh, after.dwHigh);
  EXPECT_EQ(rooms[0]->nResetValue, 1);
  EXPECT_EQ(rooms.back()->nResetValue, 1);
  for (size_t i = 1; i + 1 < rooms.size(); ++i) EXPECT_EQ(rooms[i]->nResetValue, 0);
}

TEST_F(LevelFrameKit, ReleasesKeepOnlyWhatTheNextBuildNeeds) {
  gLayout.rows = 1;
  Drlg* drlg = Act({5});
  DrlgLevel* level = DrlgGetLevel(drlg, 5);
  PoolSystem* pool = drlg->ptMemPool;
  for (u32 keep : {1u, 0u}) {
    SCOPED_TRACE(keep);
    DrlgBuildLevel(level);
    DrlgLevelAddEntryPoint(level, 1, 2, 3);
    void* scratch = level->pBuilderScratch ? level->pBuilderScratch : MEM_POOL_ALLOC(pool, 16);
    level->pBuilderScratch = scratch;
    for (i32 i = 0; i < 2; ++i) {
      auto* choice = static_cast<DrlgPresetFileChoice*>(MEM_POOL_ALLOC(pool, sizeof(DrlgPresetFileChoice)));
      *choice = DrlgPresetFileChoice{i, 3, 1, static_cast<DrlgPresetFileChoice*>(level->ptPresetChoices)};
      level->ptPresetChoices = choice;
    }
    DrlgFreeLevelContents(pool, level, keep);
    EXPECT_EQ(level->ptRoomFirst, nullptr);
    EXPECT_EQ(level->nEntries, 0);
    EXPECT_EQ(level->ptPresetChoices, nullptr);
    EXPECT_EQ(level->pBuilderScratch, keep ? scratch : nullptr);
    EXPECT_EQ(level->pnSavedRoomStates != nullptr, keep != 0);
    EXPECT_EQ(level->nSavedRoomStates, keep ? 2 : 0);
  }
  EXPECT_EQ(gLayout.frees, std::vector<u32>({1, 0}));
}

TEST_F(LevelFrameKit, CentresOfStartAndWarpRoomsStopAtNine) {
  // Level 1 leads through slot 0 with warp 1; slot 1 leads nowhere, no warp.
  gLayout.rows = 7;
  gLayout.cols = 2;
  gLayout.flags.assign(14, 0);
  gLayout.flags[0] = 0x10;   // slot 0, warped: recorded
  gLayout.flags[1] = 0x20;   // slot 1, no warp: not recorded
  gLayout.flags[2] = 0x20 | 0x10000;  // start candidate: recorded
  for (size_t k = 3; k < 13; ++k) gLayout.flags[k] = (k % 2) ? 0x10000 : 0x20000;
  Drlg* drlg = Act({1});
  DrlgLevel* level = DrlgGetLevel(drlg, 1);
  DrlgBuildLevel(level);
  const DrlgLevelCentres& c = level->tExitCentres;
  ASSERT_EQ(c.nCount, 9);
  // Rooms are walked newest first: the last made comes first.
  std::vector<DrlgRoom*> made = Rooms(level);
  std::reverse(made.begin(), made.end());
  // Room 13 has no flags; start rooms 12..4 fill the nine; 3, 2 and the
  // warped exit room 0 are dropped.
  std::vector<size_t> want = {12, 11, 10, 9, 8, 7, 6, 5, 4};
  for (i32 i = 0; i < 9; ++i) {
    const DrlgRoom* r = made[want[static_cast<size_t>(i)]];
    EXPECT_EQ(c.nX[i], (r->nTileX + 4) * 5) << i;
    EXPECT_EQ(c.nY[i], (r->nTileY + 4) * 5) << i;
  }
  GameRoom fake{};
  fake.ptDrlgRoom = made[0];
  EXPECT_EQ(DungeonGetRoomLevelCentres(&fake), &level->tExitCentres);
  EXPECT_EQ(DrlgRoomGetLevelCentres(made[0]), &level->tExitCentres);

  // Few enough rooms: every start room and the warped exit room, in list order.
  DrlgFreeLevelContents(drlg->ptMemPool, level, 0);
  EXPECT_EQ(c.nCount, 0);
  gLayout.rows = 2;
  gLayout.flags = {0x10, 0x20, 0x20 | 0x10000, 0};
  DrlgBuildLevel(level);
  made = Rooms(level);
  std::reverse(made.begin(), made.end());
  ASSERT_EQ(c.nCount, 2);
  EXPECT_EQ(std::vector<i32>({c.nX[0], c.nY[0], c.nX[1], c.nY[1]}),
            std::vector<i32>({(made[2]->nTileX + 4) * 5, (made[2]->nTileY + 4) * 5, (made[0]->nTileX + 4) * 5,
                              (made[0]->nTileY + 4) * 5}));
}

TEST_F(LevelFrameKit, RoomAtTileSearchOrder) {
  // Levels 10 and 11 lie apart from every level of the act's layout.
  gLayout.rows = 2;
  Drlg* drlg = Act({10, 11});
  DrlgLevel* ten = DrlgGetLevel(drlg, 10);     // tiles (1040, 40) on
  DrlgLevel* eleven = DrlgGetLevel(drlg, 11);  // tiles (1140, 40) on
  EXPECT_EQ(DrlgFindLevelAtTile(drlg, 1040, 40), 10);
  EXPECT_EQ(DrlgFindLevelAtTile(drlg, 1203, 103), 11);
  EXPECT_EQ(DrlgFindLevelAtTile(drlg, 1204, 40), 0);

  // Found by the level rectangle, the level built on demand.
  DrlgRoom* a = DrlgGetRoomAtTile(1049, 41, drlg, nullptr, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ptDrlgLevel, ten);
  EXPECT_EQ(a->nTileX, 1048);
  EXPECT_EQ(gLayout.builds, 1);
  EXPECT_EQ(eleven->ptRoomFirst, nullptr);
  // The hint holds it; then one of the hint's nearby rooms does.
  EXPECT_EQ(DrlgGetRoomAtTile(1050, 42, drlg, a, nullptr), a);
  DrlgRoom* b = DrlgLevelFindRoomAtTile(ten, 1041, 49);
  DrlgRoom* nearby[2] = {a, b};
  a->ppNearby = nearby;
  a->nNearby = 2;
  EXPECT_EQ(DrlgGetRoomAtTile(1041, 49, nullptr, a, nullptr), b);
  a->ppNearby = nullptr;
  a->nNearby = 0;
  // The given level wins over the rectangles; no room there: null.
  EXPECT_EQ(DrlgGetRoomAtTile(1041, 49, drlg, nullptr, eleven), nullptr);
  EXPECT_NE(eleven->ptRoomFirst, nullptr);
  EXPECT_EQ(DrlgGetRoomAtTile(1141, 49, drlg, a, eleven)->ptDrlgLevel, eleven);
  // Outside every known level: level 0, which has no rooms.
  EXPECT_EQ(DrlgGetRoomAtTile(5, 5, drlg, nullptr, nullptr), nullptr);
  ASSERT_NE(DrlgFindLevel(drlg, 0), nullptr);
  EXPECT_EQ(DrlgFindLevel(drlg, 0)->ptRoomFirst, nullptr);
}

TEST_F(LevelFrameKit, ReferencesReachOneRingOfExitLevels) {
  // Levels 1 and 21 name each other; 21 and 22 through an override.
  Drlg* drlg = Act({});
  DrlgAddVisInfo(drlg, 21);
  DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, 21), 22, -1, -1);
  DrlgLevel* town = DrlgGetLevel(drlg, 1);
  DrlgLevel* maze = DrlgGetLevel(drlg, 21);
  DrlgAddLevelReference(town, 1);
  EXPECT_EQ(town->nPlayers, 1);
  EXPECT_EQ(maze->nPlayers, 1);
  EXPECT_EQ(DrlgFindLevel(drlg, 22), nullptr);  // two rings away: untouched
  DrlgAddLevelReference(maze, 1);
  EXPECT_EQ(maze->nPlayers, 2);
  EXPECT_EQ(town->nPlayers, 2);
  ASSERT_NE(DrlgFindLevel(drlg, 22), nullptr);
  EXPECT_EQ(DrlgFindLevel(drlg, 22)->nPlayers, 1);
  EXPECT_EQ(DrlgFindLevel(drlg, 22)->nReleaseDelay, 10);
  // Never below 0.
  for (i32 i = 0; i < 4; ++i) DrlgAddLevelReference(town, -1);
  EXPECT_EQ(town->nPlayers, 0);
  EXPECT_EQ(maze->nPlayers, 0);
  EXPECT_EQ(maze->nReleaseDelay, 10);

  // Moving between rooms: nothing within a level, one each way across.
  DrlgRoom inTown1{}, inTown2{}, inMaze{};
  inTown1.ptDrlgLevel = inTown2.ptDrlgLevel = town;
  inMaze.ptDrlgLevel = maze;
  DrlgChangeActiveLevel(nullptr, &inTown1);
  EXPECT_EQ(std::vector<i32>({town->nPlayers, maze->nPlayers}), std::vector<i32>({1, 1}));
  DrlgChangeActiveLevel(&inTown1, &inTown2);
  EXPECT_EQ(std::vector<i32>({town->nPlayers, maze->nPlayers}), std::vector<i32>({1, 1}));
  DrlgChangeActiveLevel(&inTown2, &inMaze);
  EXPECT_EQ(std::vector<i32>({town->nPlayers, maze->nPlayers}), std::vector<i32>({1, 1}));
  EXPECT_EQ(DrlgFindLevel(drlg, 22)->nPlayers, 2);
  GameRoom g{};
  g.ptDrlgRoom = &inMaze;
  DungeonChangeActiveLevel(&g, nullptr);
  EXPECT_EQ(std::vector<i32>({town->nPlayers, maze->nPlayers}), std::vector<i32>({0, 0}));
  DungeonMovePlayerLevel(nullptr, &g);
  EXPECT_EQ(maze->nPlayers, 1);
}

TEST_F(LevelFrameKit, IdleLevelsGoAfterTenChecks) {
  gLayout.rows = 1;
  Drlg* drlg = Act({5});
  DrlgLevel* level = DrlgGetLevel(drlg, 5);
  DrlgBuildLevel(level);
  DrlgAddLevelReference(level, 1);
  for (i32 i = 0; i < 30; ++i) DrlgReleaseIdleLevels(drlg);
  EXPECT_NE(level->ptRoomFirst, nullptr);  // a player holds it
  DrlgAddLevelReference(level, -1);
  for (i32 i = 1; i <= 10; ++i) {
    ActUpdate(m_act);
    ASSERT_NE(level->ptRoomFirst, nullptr) << "check " << i;
  }
  // A room in a status list, or with built tiles, refuses: ten more checks.
  for (u32 flags : {0u, static_cast<u32>(DRLGROOM_TILES_BUILT)}) {
    DrlgRoom* room = level->ptRoomFirst;
    room->bStatus = flags ? DRLG_STATUS_NONE : 2;
    room->dwFlags = flags;
    DungeonReleaseIdleLevels(m_act);
    EXPECT_EQ(level->nReleaseDelay, 10);
    room->bStatus = DRLG_STATUS_NONE;
    room->dwFlags = 0;
    for (i32 i = 1; i <= 10; ++i) {
      DrlgReleaseIdleLevels(drlg);
      ASSERT_NE(level->ptRoomFirst, nullptr) << "check " << i;
    }
  }
  DrlgReleaseIdleLevels(drlg);
  EXPECT_EQ(level->ptRoomFirst, nullptr);
  EXPECT_EQ(gLayout.frees, std::vector<u32>({1}));  // released with keep
  ASSERT_NE(level->pnSavedRoomStates, nullptr);
  // Released levels are not checked again until rebuilt.
  DrlgReleaseIdleLevels(drlg);
  EXPECT_EQ(gLayout.frees.size(), 1u);
}

TEST_F(LevelFrameKit, ActiveBorderRoomsOfExitLevelsHoldALevel) {
  // Level 10 leads to 11 through slot 0 and 11 back to 10 through slot 2
  // (levels the act's layout does not link).
  gLayout.rows = 1;
  gLayout.flags = {0x10, 0x40};
  Drlg* drlg = Act({10, 11});
  DrlgAddVisInfo(drlg, 10);
  DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, 10), 11, -1, 0);
  DrlgAddVisInfo(drlg, 11);
  DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, 11), 10, -1, 2);
  DrlgLevel* ten = DrlgGetLevel(drlg, 10);
  DrlgLevel* eleven = DrlgGetLevel(drlg, 11);
  DrlgBuildLevel(ten);
  DrlgBuildLevel(eleven);
  eleven->nPlayers = 1;  // eleven stays built
  std::vector<DrlgRoom*> elevenRooms = Rooms(eleven);
  DrlgRoom* border = elevenRooms[0]->dwFlags & 0x40 ? elevenRooms[0] : elevenRooms[1];
  DrlgRoom* inner = border == elevenRooms[0] ? elevenRooms[1] : elevenRooms[0];
  auto links = [&](DrlgRoom* room) {
    room->ppNearby = static_cast<DrlgRoom**>(MEM_POOL_ALLOC(drlg->ptMemPool, 2 * sizeof(DrlgRoom*)));
    room->ppNearby[0] = room;
    room->ppNearby[1] = ten->ptRoomFirst;
    room->nNearby = 2;
    auto* link = static_cast<DrlgWarpLink*>(MEM_POOL_ALLOC(drlg->ptMemPool, sizeof(DrlgWarpLink)));
    *link = DrlgWarpLink{};
    link->ptOtherRoom = ten->ptRoomFirst;
    room->ptWarpLinks = link;
  };
  links(border);
  links(inner);

  inner->bStatus = 0;  // active, but not on the border
  border->bStatus = 1;
  EXPECT_EQ(DrlgCanReleaseLevel(ten), 0u);
  EXPECT_NE(border->ppNearby, nullptr);
  border->bStatus = DRLG_STATUS_NONE;
  EXPECT_EQ(DrlgCanReleaseLevel(ten), 1u);
  // The border room forgets the rooms about to go; the inner room keeps its.
  EXPECT_EQ(border->ppNearby, nullptr);
  EXPECT_EQ(border->nNearby, 0);
  EXPECT_EQ(border->ptWarpLinks, nullptr);
  EXPECT_EQ(inner->nNearby, 2);
  EXPECT_NE(inner->ptWarpLinks, nullptr);
  inner->bStatus = DRLG_STATUS_NONE;
}

// The automap hand-over: what the callbacks were given.
struct AutomapLog {
  std::vector<std::vector<i32>> towns;
  std::vector<GameRoom*> rooms;
};
AutomapLog gAutomap;
void OnTown(i32 id, i32 file, i32 x, i32 y) { gAutomap.towns.push_back({id, file, x, y}); }
void OnRoom(GameRoom* room) { gAutomap.rooms.push_back(room); }

TEST_F(LevelFrameKit, AutomapOfPresetLevels) {
  gAutomap = AutomapLog{};
  gLayout.rows = 1;
  Drlg* drlg = Act({40, 5, 6});
  DrlgLevel* town = DrlgGetLevel(drlg, 40);
  DrlgLevelRunAutomap(town, 3);  // no callbacks: nothing
  drlg->pfnAutomapTown = OnTown;
  drlg->pfnAutomapRoom = OnRoom;
  DrlgLevelRunAutomap(town, 3);
  ASSERT_EQ(gAutomap.towns.size(), 1u);
  EXPECT_EQ(gAutomap.towns[0], std::vector<i32>({40, 3, 40 + 4000 + 32, 40 + 32}));
  EXPECT_TRUE(gAutomap.rooms.empty());
  EXPECT_EQ(town->ptRoomFirst, nullptr);  // a town is not built here

  // Another level: its exit levels are built, its rooms activated and shown.
  DrlgAddVisInfo(drlg, 5);
  DrlgVisInfoSetExit(DrlgFindVisInfo(drlg, 5), 6, -1, 0);
  DrlgLevel* five = DrlgGetLevel(drlg, 5);
  DrlgBuildLevel(five);
  std::vector<DrlgRoom*> rooms = Rooms(five);
  GameRoom shown[2]{};
  for (size_t i = 0; i < rooms.size(); ++i) {
    rooms[i]->ptGameRoom = &shown[i];
    rooms[i]->dwFlags |= DRLGROOM_TILE_FILES_LOADED | DRLGROOM_PRESET_UNITS_PLACED | DRLGROOM_TILES_BUILT;
  }
  gAutomap.towns.clear();
  DrlgLevelRunAutomap(five, 0);
  EXPECT_TRUE(gAutomap.towns.empty());
  EXPECT_EQ(gAutomap.rooms, std::vector<GameRoom*>({&shown[0], &shown[1]}));
  EXPECT_NE(DrlgGetLevel(drlg, 6)->ptRoomFirst, nullptr);
  for (DrlgRoom* r : rooms) {
    r->ptGameRoom = nullptr;
    r->dwFlags = 0;
  }
  // The room step needs its callback.
  drlg->pfnAutomapRoom = nullptr;
  gAutomap.rooms.clear();
  DrlgLevelRunAutomap(five, 0);
  EXPECT_TRUE(gAutomap.rooms.empty());
}

TEST_F(LevelFrameKit, ServerActsBuildTheirTown) {
  gLayout.rows = 1;
  DrlgSetLevelBuilderOverride(1, &kTestBuilder);
  m_overrides.push_back(1);
  m_act = ActCreate(0, 11, 0, nullptr, 0, nullptr, 1, nullptr, nullptr);
  const DrlgLevel* town = DrlgFindLevel(ActGetDrlg(m_act), 1);
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->nRooms, 2);
  EXPECT_EQ(gLayout.builds, 1);
  // A client act has the town where its layout put it, but does not build it.
  WorldAct* client = ActCreate(0, 11, 1, nullptr, 0, nullptr, 0, nullptr, nullptr);
  const DrlgLevel* placed = DrlgFindLevel(ActGetDrlg(client), 1);
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->ptRoomFirst, nullptr);
  EXPECT_EQ(gLayout.builds, 1);
  ActFree(client);
}

}  // namespace
