// A room's preset units made into server units: where and how they are
// made, the levels that leave some out, the object count of level 134 over
// the game's rooms, and a warp whose destination room the warp itself builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "PlayerClientKit.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "TableKeep.h"
#include "ServerFixture.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitPreset.h"
#include "WorldGrid.h"
#include "WorldKit.h"

namespace {

// A preset record: type, class, mode, offset in the room, flags.
struct Rec {
  i32 type, cls, mode, x, y;
  u32 flags;
};
using Made = std::vector<std::pair<i32, i32>>;  // (type, class) of the units made

class SUnitPreset : public srvtest::ServerFixture {
 protected:
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(true); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    srvtest::ServerFixture::SetUp();
    m_handle = Create("presets");
    m_game = SrvLockGame(m_handle);
    ASSERT_NE(m_game, nullptr);
  }
  void TearDown() override {
    m_keep2.reset();
    Drop();
    SrvUnlockGame(m_game);
    CloseAll();
    srvtest::ServerFixture::TearDown();
  }

  // A row of rooms of the level as the game's act 0.
  void Build(i32 level, i32 width = 1) {
    Drop();
    vqworld::GridSpec spec;
    spec.width = width;
    spec.levelId = level;
    std::string why;
    m_grid = vqworld::GridCreate(spec, &why);
    ASSERT_NE(m_grid, nullptr) << why;
    m_game->apActs[0] = m_grid->act;
  }
  void Drop() {
    if (!m_grid) return;
    SUnitRemoveAllOfType(m_game, UNIT_MONSTER);
    SUnitRemoveAllOfType(m_game, UNIT_OBJECT);
    SUnitRemoveAllOfType(m_game, UNIT_ITEM);
    SUnitRemoveAllRoomTiles(m_game);
    m_game->apActs[0] = nullptr;  // the grid frees its act
    vqworld::GridFree(m_grid);
    m_grid = nullptr;
  }
  GameRoom* Room(int x) const { return vqworld::GridRoom(m_grid, x, 0); }
  // The records in list order.
  void Put(int room, std::vector<Rec> recs) {
    DrlgRoom* d = vqworld::GridDrlgRoom(m_grid, room, 0);
    std::reverse(recs.begin(), recs.end());  // each one goes to the front
    for (const Rec& r : recs) {
      PresetUnit* p = DrlgRoomAddPresetUnit(d, RoomTilePool(d), r.type, r.cls, r.mode, r.x, r.y);
      p->dwFlags = r.flags;
    }
  }
  // The units of the room, oldest first.
  std::vector<Unit*> Units(int room) {
    std::vector<Unit*> out;
    for (Unit* u = *DungeonGetRoomUnitList(Room(room)); u; u = u->ptRoomNext) out.push_back(u);
    std::sort(out.begin(), out.end(), [](Unit* a, Unit* b) {
      return a->eType != b->eType ? a->eType < b->eType : a->dwUnitId < b->dwUnitId;
    });
    return out;
  }
  Made Kinds(int room) {
    Made out;
    for (Unit* u : Units(room)) out.emplace_back(static_cast<i32>(u->eType), u->dwClassId);
    return out;
  }

  // An enabled monster class without minions that spawns on its very square
  // (kept till the test ends), -1 when the kit has none.
  i32 LoneMonsterOnItsSquare() {
    for (i32 c = 0; c < sgtDataTables.nNumMonStats; ++c) {
      const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
      if (!row || !(row->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) || row->wMinion[0] != 0xFFFF ||
          !DataTablesGetMonStats2Record(c))
        continue;
      m_keep2 = std::make_unique<srvtest::Keep<MonStats2Record>>(DataTablesGetMonStats2Record(c));
      DataTablesGetMonStats2Record(c)->nSpawnCol = 3;
      return c;
    }
    return -1;
  }

  u32 m_handle = 0;
  KGAMEDATA* m_game = nullptr;
  vqworld::Grid* m_grid = nullptr;
  std::unique_ptr<srvtest::Keep<MonStats2Record>> m_keep2;
};

TEST_F(SUnitPreset, RecordsBecomeUnitsAtTheRoomsOriginPlusTheirOffset) {
  Build(1);
  Put(0, {
             {5, 1, 0, 2, 3, 0},     // a room tile
             {2, 2, 1, 4, 5, 0},     // an object in mode 1
             {2, 3, 0, 6, 6, 0x1},   // not spawned
             {5, 2, 0, 7, 7, 0x3},   // not spawned either
             {2, 573, 0, 8, 8, 0},   // no unit and no error
             {2, 9999, 0, 8, 8, 0},  // no such object row: dropped
             {4, 0, 3, 9, 9, 0},     // a fixed item on the ground
         });
  SUnitSpawnRoomPresets(m_game, Room(0));
  const std::vector<Unit*> made = Units(0);
  ASSERT_EQ(Kinds(0), (Made{{2, 2}, {4, 0}, {5, 1}}));
  const RoomCoords& o = Room(0)->tRoomCoords;
  const i32 at[][2] = {{4, 5}, {9, 9}, {2, 3}};
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(UnitGetX(made[i]), o.nGameX + at[i][0]) << i;
    EXPECT_EQ(UnitGetY(made[i]), o.nGameY + at[i][1]) << i;
    EXPECT_EQ(made[i]->dwFlags & SUNIT_FLAG_FROM_PRESET, SUNIT_FLAG_FROM_PRESET) << i;
  }
  EXPECT_EQ(made[0]->dwMode, 1u);
  EXPECT_EQ(ITEMSGetQuality(made[1]), ITEM_QUALITY_NORMAL);
  // A null game does nothing.
  SUnitSpawnRoomPresets(nullptr, Room(0));
  EXPECT_EQ(Units(0).size(), 3u);
}

TEST_F(SUnitPreset, FourLevelsLeaveOutTheirObjectClasses) {
  const std::vector<Rec> recs = {{2, 26, 0, 1, 1, 0}, {2, 268, 0, 2, 2, 0}, {2, 269, 0, 3, 3, 0},
                                 {2, 397, 0, 4, 4, 0}, {2, 2, 0, 5, 5, 0},   {5, 1, 0, 6, 6, 0}};
  // Each level's list leaves out only the classes it names (the sample
  // tables have no rows for them, so the other levels' cases keep to the
  // classes they leave out).
  const struct Case {
    i32 level;
    std::vector<Rec> recs;
    Made made;
  } cases[] = {
      {136, {recs[0], recs[1], recs[2], recs[4], recs[5]}, {{2, 2}, {5, 1}}},
      {133, {recs[3], recs[4], recs[5]}, {{2, 2}, {5, 1}}},
      {135, {recs[3], recs[4], recs[5]}, {{2, 2}, {5, 1}}},
  };
  for (const Case& c : cases) {
    Build(c.level);
    Put(0, c.recs);
    SUnitSpawnRoomPresets(m_game, Room(0));
    EXPECT_EQ(Kinds(0), c.made) << c.level;
    EXPECT_EQ(m_game->nPresetObjectCount, 0u) << c.level;
  }
}

TEST_F(SUnitPreset, Level134LeavesOutOneObjectCountedOverTheGamesRooms) {
  for (u32 seed : {0u, 1u, 2u, 7u}) {
    Build(134, 3);
    m_game->dwInitSeed = seed;
    m_game->nPresetObjectCount = 0;
    // Class 402 is never made and never counted; tiles are not counted.
    Put(0, {{2, 1, 0, 1, 1, 0}, {2, 402, 0, 2, 2, 0}, {2, 2, 0, 3, 3, 0}});
    Put(1, {{5, 1, 0, 1, 1, 0}, {2, 3, 0, 2, 2, 0}});
    Put(2, {{2, 4, 0, 1, 1, 0}, {2, 5, 0, 2, 2, 0}, {2, 6, 0, 3, 3, 0}});
    for (int r = 0; r < 3; ++r) SUnitSpawnRoomPresets(m_game, Room(r));
    std::vector<i32> objects;
    for (int r = 0; r < 3; ++r)
      for (Unit* u : Units(r))
        if (u->eType == UNIT_OBJECT) objects.push_back(u->dwClassId);
    std::sort(objects.begin(), objects.end());
    std::vector<i32> want = {1, 2, 3, 4, 5, 6};
    want.erase(want.begin() + (seed % 3 + 2));  // the third, fourth or fifth
    EXPECT_EQ(objects, want) << seed;
    EXPECT_EQ(m_game->nPresetObjectCount, 6u) << seed;
  }
}

TEST_F(SUnitPreset, ActivatingARoomSpawnsItsPresetsOnce) {
  Build(1, 2);
  Put(0, {{5, 1, 0, 2, 2, 0}});
  Put(1, {{2, 2, 0, 2, 2, 0}});
  SrvActivateRoom(m_game, Room(0));
  SrvActivateRoom(m_game, Room(0));
  EXPECT_EQ(Kinds(0), (Made{{5, 1}}));
  EXPECT_TRUE(Kinds(1).empty());
  m_grid->act->bRoomsAdded = 1;
  SrvActivateNewRooms(m_game);
  EXPECT_EQ(Kinds(0), (Made{{5, 1}}));
  EXPECT_EQ(Kinds(1), (Made{{2, 2}}));
}

using RoomPresets = SUnitPreset;

TEST_F(RoomPresets, APresetMonsterTakesItsParameterListIntoItsAi) {
  const i32 cls = LoneMonsterOnItsSquare();
  ASSERT_GE(cls, 0);
  Build(1);
  Put(0, {{1, cls, 1, 4, 4, 0}});
  DrlgRoom* d = vqworld::GridDrlgRoom(m_grid, 0, 0);
  PresetUnit* p = d->ptPresetUnits;
  ASSERT_NE(p, nullptr);
  PresetUnitPath two{2, nullptr};
  PresetUnitPathPoint points[2] = {{1, 3, 4}, {2, 5, 6}};
  two.pPoints = points;
  p->ptPath = PresetCopyPath(RoomTilePool(d), &two);
  SUnitSpawnRoomPresets(m_game, Room(0));
  EXPECT_EQ(p->ptPath, nullptr);
  std::vector<Unit*> made = Units(0);
  ASSERT_EQ(made.size(), 1u);
  ASSERT_EQ(made[0]->eType, static_cast<u32>(UNIT_MONSTER));
  auto* list = static_cast<PresetUnitPath*>(*AiGeneralGetParams(made[0]));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->nPoints, 2);
  EXPECT_EQ(list->pPoints[1].nX, 5);
  EXPECT_EQ(list->pPoints[1].nAction, 2);
  // Preset numbers past every block name nothing.
  Put(0, {{1, sgtDataTables.nNumMonStats + sgtDataTables.nNumSuperUniques + 40, 1, 6, 6, 0}});
  SUnitSpawnPreset(m_game, Room(0), d->ptPresetUnits);
  EXPECT_EQ(Units(0).size(), 1u);
}

TEST_F(RoomPresets, AMonsterKeepsTheRecordOfTheSquareItWasSpawnedOn) {
  const i32 cls = LoneMonsterOnItsSquare();
  ASSERT_GE(cls, 0);
  Build(1);
  // An object record on the square the second monster takes: only monster
  // records count.
  Put(0, {{1, cls, 1, 4, 4, 0}, {2, 2, 0, 8, 8, 0x1}});
  PresetUnit* p = vqworld::GridDrlgRoom(m_grid, 0, 0)->ptPresetUnits;
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->nUnitType, 1);
  SUnitSpawnRoomPresets(m_game, Room(0));
  std::vector<Unit*> made = Units(0);
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(static_cast<MonsterData*>(made[0]->uTypeData)->pPresetRecord, p);
  const RoomCoords& o = Room(0)->tRoomCoords;
  Unit* other = MonsterSpawnAt(m_game, Room(0), o.nGameX + 8, o.nGameY + 8, cls, 1, -1, 0);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(UnitGetX(other), o.nGameX + 8);
  EXPECT_EQ(static_cast<MonsterData*>(other->uTypeData)->pPresetRecord, nullptr);
  // Anything but a monster keeps what it had.
  Unit* object = SUnitCreate(m_game, UNIT_OBJECT, 2, o.nGameX + 2, o.nGameY + 9, Room(0), SUNIT_CREATE_PLACE, 0, 0);
  ASSERT_NE(object, nullptr);
  const u8* data = static_cast<const u8*>(object->uTypeData);
  const std::vector<u8> before(data, data + sizeof(ObjectData));
  MonsterSetPresetRecord(object, p);
  MonsterSetPresetRecord(nullptr, p);
  EXPECT_EQ(std::memcmp(before.data(), object->uTypeData, sizeof(ObjectData)), 0);
}

// The town's warp tiles lead into levels whose rooms nobody built yet.
class SUnitWarp : public srvtest::PlayerClientKit {};

TEST_F(SUnitWarp, AWarpIntoARoomItBuildsArrivesAtTheTile) {
  // The whole town, its rooms' units made; the levels beyond it stay unbuilt.
  DrlgLevel* town = DrlgGetLevel(ActGetDrlg(m_game->apActs[0]), DungeonGetTownLevelId(0));
  ASSERT_NE(town, nullptr);
  for (DrlgRoom* r = town->ptRoomFirst; r; r = r->ptNext) DrlgActivateRoom(r);
  SrvActivateNewRooms(m_game);
  // A town warp tile whose far room is not built yet.
  Unit* tile = nullptr;
  DrlgRoom* far = nullptr;
  for (Unit* u = m_game->ptRoomTileUnits; u && !tile; u = u->pHashNext) {
    GameRoom* room = UnitGetRoom(u);
    if (!room || DungeonGetLevelId(room) != 1) continue;
    for (DrlgWarpLink* l = room->ptDrlgRoom->ptWarpLinks; l && !tile; l = l->ptNext)
      if (l->ptWarp && l->ptWarp->nId == u->dwClassId && l->ptOtherRoom && !l->ptOtherRoom->ptGameRoom) {
        tile = u;
        far = l->ptOtherRoom;
      }
  }
  ASSERT_NE(tile, nullptr) << "the town has no warp tile into an unbuilt room";
  const i32 to = far->ptDrlgLevel->eLevelId;
  // The far room built as the generator builds the rooms near a player: a
  // game room whose units would wait for the next frame's new rooms.
  GameRoom* farRoom = DrlgActivateRoom(far);
  ASSERT_NE(farRoom, nullptr);
  ASSERT_FALSE(farRoom->dwRoomFlags & ROOM_FLAG_POPULATED);
  ASSERT_TRUE(SUnitTeleport(m_game, m_player, UnitGetRoom(tile), UnitGetX(tile), UnitGetY(tile), 0, 0));
  Ids();
  SUnitWarpPlayer(m_game, m_player, tile);
  GameRoom* arrived = UnitGetRoom(m_player);
  ASSERT_NE(arrived, nullptr);
  EXPECT_EQ(DungeonGetLevelId(arrived), to);
  // The arrival room got its units with the warp: the tile back is among them.
  Unit* back = nullptr;
  for (Unit* u = *DungeonGetRoomUnitList(arrived); u; u = u->ptRoomNext)
    if (u->eType == UNIT_ROOMTILE) back = u;
  ASSERT_NE(back, nullptr);
  EXPECT_LE(std::abs(UnitGetX(m_player) - UnitGetX(back)) + std::abs(UnitGetY(m_player) - UnitGetY(back)), 8);
  // The client loads the room first; the walk out is told with mode byte 1.
  const std::vector<u8> ids = Ids();
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), 0x07);
  EXPECT_NE(std::find(ids.begin(), ids.end(), 0x0D), ids.end());
}

}  // namespace
