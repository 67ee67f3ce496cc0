// Containers and their traps: what an opening drops and how the container
// ends, the lock and its key, the trap armed on opening and fired 35 frames
// later, the trap kinds a level remaps, and barrels that set each other off.
#include <gtest/gtest.h>

#include "ObjectKit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/OBJECTS/objrgn.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/GAME/Level.h"

namespace {

using srvtest::Keep;

constexpr i32 kBox = 4;  // a plain kit row the tests reshape
constexpr i32 kBarrel = 11;

class ObjectContainers : public srvtest::ObjectKit {
 protected:
  // Items dropped by opening a fresh container `trials` times: the count of
  // each opening.
  std::vector<i32> Openings(u8 fn, u8 param, u8 flags, Unit* by, i32 trials) {
    std::vector<i32> counts;
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!m_world->TownSquare(20, &x, &y, &room)) return counts;
    Object(kBox, fn);
    for (i32 t = 0; t < trials; ++t) {
      Unit* o = SUnitCreate(m_game, UNIT_OBJECT, kBox, x, y, room, SUNIT_CREATE_PLACE, 0, 0);
      if (!o) break;
      ClearItems(o);
      Data(o)->nObjectCode1 = param;
      SUnitSetOperateByte(o, flags);
      Operate(o, by);
      counts.push_back(static_cast<i32>(Around(o, UNIT_ITEM).size()));
      ClearItems(o);
      SUnitRemove(m_game, o);
    }
    return counts;
  }
};

class ObjectTraps : public srvtest::ObjectKit {};

TEST_F(ObjectContainers, OpeningsDropByTheirRules) {
  OneItemChests("swd ");
  Unit* keyless = New(UNIT_PLAYER, 6, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(keyless, nullptr);
  struct Case {
    const char* name;
    u8 fn;
    u8 param;
    u8 flags;
    Unit* by;
    i32 minEach, maxEach;   // items of every opening
    double minEmpty, maxEmpty;  // share of openings that dropped nothing
  };
  const std::vector<Case> cases = {
      {"lockable, unlocked: one roll, a quarter empty", 4, 0, 0, m_player, 0, 1, 0.15, 0.35},
      {"locked, opened keyless by class 6: two rolls", 4, 0x80, 0, keyless, 2, 2, 0.0, 0.0},
      {"special: never empty", 4, 0, 1, m_player, 1, 11, 0.0, 0.0},
      {"plain container: always one roll", 14, 0, 0, m_player, 1, 1, 0.0, 0.0},
      {"small container: a roll of 20 or less", 3, 0, 0, m_player, 0, 1, 0.68, 0.90},
      {"ambush container: one roll", 1, 0, 0, m_player, 1, 1, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    const std::vector<i32> counts = Openings(c.fn, c.param, c.flags, c.by, 200);
    ASSERT_EQ(counts.size(), 200u) << c.name;
    i32 empty = 0;
    for (i32 n : counts) {
      EXPECT_GE(n, c.minEach) << c.name;
      EXPECT_LE(n, c.maxEach) << c.name;
      empty += n == 0;
    }
    EXPECT_GE(empty / 200.0, c.minEmpty) << c.name;
    EXPECT_LE(empty / 200.0, c.maxEmpty) << c.name;
  }
}

TEST_F(ObjectContainers, HowEachContainerEnds) {
  struct Case {
    const char* name;
    u8 fn;
    u8 param;
    u32 mode;
    bool emptyTreasure;
    i32 result;
    u32 wantMode;
    bool wantSelectable;
    u16 wantPlayerEvent;
  };
  const std::vector<Case> cases = {
      {"container opens", 14, 0, 0, false, 1, 1, false, 0},
      {"container only from mode 0", 14, 0, 2, false, 0, 2, true, 0},
      {"locked without a key stays shut", 4, 0x80, 0, false, 0, 0, true, 22},
      {"lockable without Mode1 ends in mode 2", 4, 0, 0, false, 1, 2, false, 0},
      {"ambush container with nothing to drop stays shut", 1, 0, 0, true, 0, 0, true, 0},
      {"region container with nothing to drop stays shut", 68, 0, 0, true, 0, 0, true, 0},
      {"breakable breaks", 5, 0, 0, false, 1, 1, false, 0},
      {"erupting object without a drop stays", 48, 0, 0, true, 1, 0, true, 0},
  };
  for (const Case& c : cases) {
    OneItemChests("swd ", c.emptyTreasure);
    Unit* o = Object(kBox, c.fn, c.mode);
    ASSERT_NE(o, nullptr);
    Row(kBox)->nMode[1] = 0;
    o->dwFlags |= OBJECT_FLAG_SELECTABLE;
    Data(o)->nObjectCode1 = c.param;
    m_player->wPendingEvent = 0;
    EXPECT_EQ(Operate(o, m_player), c.result) << c.name;
    EXPECT_EQ(o->dwMode, c.wantMode) << c.name;
    EXPECT_EQ(Selectable(o), c.wantSelectable) << c.name;
    EXPECT_EQ(m_player->wPendingEvent, c.wantPlayerEvent) << c.name;
    ClearItems(o);
    SUnitRemove(m_game, o);
  }
}

TEST_F(ObjectContainers, BarrelsSetEachOtherOff) {
  // Barrels 2 and 4 squares to the east of the first: the first sets off the
  // nearer, which sets off the farther; one 12 squares away stays.
  Unit* a = Object(kBarrel, 7);
  ASSERT_NE(a, nullptr);
  GameRoom* room = UnitGetRoom(a);
  const i32 x = UnitGetX(a), y = UnitGetY(a);
  std::vector<Unit*> others;
  for (i32 dx : {2, 4, 16}) {
    ASSERT_EQ(RoomFindContainingPoint(room, x + dx, y), room);
    others.push_back(SUnitCreate(m_game, UNIT_OBJECT, kBarrel, x + dx, y, room, SUNIT_CREATE_PLACE, 0, 0));
    ASSERT_NE(others.back(), nullptr);
  }
  EXPECT_EQ(Operate(a, m_player), 1);
  EXPECT_EQ(a->dwMode, 1u);
  EXPECT_EQ(others[0]->dwMode, 1u);
  EXPECT_EQ(others[1]->dwMode, 1u);
  EXPECT_EQ(others[2]->dwMode, 0u);
  EXPECT_FALSE(Selectable(others[0]));
  // An exploded barrel does nothing more.
  EXPECT_EQ(Operate(a, m_player), 0);
}

TEST_F(ObjectContainers, GoldSpillsAndStrayCodesDrop) {
  Unit* o = Object(kBox, 0);
  ASSERT_NE(o, nullptr);
  ClearItems(o);
  GameRoom* room = UnitGetRoom(o);
  Unit* gold = ItemsDropGoldAt(m_game, room, UnitGetX(o) + 1, UnitGetY(o));
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(ITEMSGetItemsRecord(gold)->dwCode, ItemCode("gld "));
  EXPECT_GT(StatsGetUnitStat(gold, STATS_GOLD, 0), 0);
  // A code the items table lacks drops nothing.
  EXPECT_EQ(ObjectDropItemByCode(m_game, o, ItemCode("zzz "), 0), nullptr);
  EXPECT_NE(ObjectDropItemByCode(m_game, o, ItemCode("swd "), 0), nullptr);
}

TEST_F(ObjectTraps, AnOpenedContainerFiresItsTrap35FramesLater) {
  OneItemChests("swd ");
  Unit* o = Object(kBox, 14);
  ASSERT_NE(o, nullptr);
  Data(o)->nObjectCode1 = 5;  // the object pair
  const i32 before = static_cast<i32>(Around(o, UNIT_OBJECT).size());
  m_game->nFrame = 200;
  EXPECT_EQ(Operate(o, m_player), 1);
  EXPECT_EQ(o->wPendingEvent, 13);
  EXPECT_EQ(EventGetNextFrameOfType(o, 4), 235);
  RunFrames(34);
  EXPECT_EQ(static_cast<i32>(Around(o, UNIT_OBJECT).size()), before);
  RunFrames(1);
  EXPECT_GT(static_cast<i32>(Around(o, UNIT_OBJECT).size()), before);
  // Kinds 0 and 10 or more arm nothing.
  for (u8 kind : {0, 10, 127}) {
    Unit* c = Object(kBox, 14);
    ASSERT_NE(c, nullptr);
    Data(c)->nObjectCode1 = kind;
    Operate(c, m_player);
    EXPECT_EQ(EventGetNextFrameOfType(c, 4), 0) << int(kind);
  }
}

TEST_F(ObjectTraps, LevelsRemapTheKindThatFires) {
  struct Case {
    i32 kind, level, fired;
  };
  const std::vector<Case> cases = {
      {1, 10, 2},  {1, 40, 1},  {3, 10, 2},  {3, 25, 3}, {3, 39, 2}, {3, 40, 3}, {4, 39, 2},
      {4, 40, 4},  {8, 74, 8},  {8, 75, 2},  {8, 120, 2}, {5, 10, 5}, {6, 10, 6}, {9, 80, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ObjectTrapKindFired(c.kind, c.level), c.fired) << c.kind << " in " << c.level;
}

TEST_F(ObjectTraps, AnAmbushOf234IsNeverArmedInTheFirstAct) {
  Unit* o = Object(kBox, 14);
  ASSERT_NE(o, nullptr);
  ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(m_game, DungeonGetLevelId(UnitGetRoom(o)));
  ASSERT_NE(lr, nullptr);
  ASSERT_EQ(DungeonGetActFromLevelId(DungeonGetLevelId(UnitGetRoom(o))), 0);
  for (u8 kind : {8, 9}) {
    lr->nTrapMonster = -1;  // no region class fits: 234
    ObjOperateParams p{m_game, o, m_player, ObjRgnGetSeed(m_game), kBox};
    EXPECT_EQ(ObjRgnGetTrapMonster(m_game, o), 234);
    ObjectsArmTrap(&p, kind);
    EXPECT_EQ(EventGetNextFrameOfType(o, 4), 0) << int(kind);
    // Another trap monster arms the ambush.
    lr->nTrapMonster = 5;
    ObjectsArmTrap(&p, kind);
    EXPECT_EQ(EventGetNextFrameOfType(o, 4), m_game->nFrame + 35) << int(kind);
    EventRemoveUnitEventsOfType(m_game, o, 4, 0);
  }
}

TEST_F(ObjectTraps, TheTrapMonsterComesFromTheLevelsClasses) {
  Unit* o = Object(kBox, 0);
  ASSERT_NE(o, nullptr);
  const i32 level = DungeonGetLevelId(UnitGetRoom(o));
  MonsterRegion* region = MonsterRegionGetByIndex(MonsterRegionsOf(m_game), level);
  ASSERT_NE(region, nullptr);
  ObjRgnLevelRecord* lr = ObjRgnGetLevelRecord(m_game, level);
  struct Case {
    std::vector<i16> classes;
    i32 want;
  };
  const std::vector<Case> cases = {
      {{}, 234}, {{7}, 5}, {{12, 172}, 170}, {{30, 386, 5}, 383}, {{388}, 387}, {{3}, 0}, {{40, 50}, 234},
  };
  const Keep<MonsterRegion> keep(region);
  for (const Case& c : cases) {
    region->nEntries = static_cast<u8>(c.classes.size());
    for (size_t i = 0; i < c.classes.size(); ++i) region->aEntries[i].nClass = c.classes[i];
    lr->nTrapMonster = -1;
    EXPECT_EQ(ObjRgnGetTrapMonster(m_game, o), c.want) << c.classes.size();
    // Chosen once per level.
    region->nEntries = 0;
    EXPECT_EQ(ObjRgnGetTrapMonster(m_game, o), c.want);
  }
}

}  // namespace

namespace {

// The kit's own rows, as the maze's groups place them (their init run): each
// opens into mode 1, is no longer selectable, and drops by its operate row.
TEST_F(ObjectContainers, TheKitsContainersOpenByTheirRows) {
  OneItemChests("swd ");
  struct Case {
    const char* name;
    i32 cls;
    i32 minItems, maxItems;
  };
  const std::vector<Case> cases = {
      {"lockable chest, unlocked", 57, 0, 1},  {"special chest: never empty", 58, 1, 11},
      {"small container", 52, 0, 1},           {"breakable urn", 94, 0, 1},
      {"ambush log: one roll", 95, 1, 1},      {"exploding barrel", 11, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* o = New(UNIT_OBJECT, c.cls, SUNIT_CREATE_PLACE, 0);
    ASSERT_NE(o, nullptr) << c.name;
    ClearItems(o);
    // The lock and the trap are rolled at init; this opening wants neither.
    Data(o)->nObjectCode1 = 0;
    EXPECT_TRUE(Selectable(o)) << c.name;
    EXPECT_EQ(Operate(o, m_player), 1) << c.name;
    EXPECT_EQ(o->dwMode, 1u) << c.name;
    EXPECT_FALSE(Selectable(o)) << c.name;
    const i32 items = static_cast<i32>(Around(o, UNIT_ITEM).size());
    EXPECT_GE(items, c.minItems) << c.name;
    EXPECT_LE(items, c.maxItems) << c.name;
    ClearItems(o);
    SUnitRemove(m_game, o);
  }
}

}  // namespace

namespace {

// The kit's floor trap (row 103) in the maze: a player on its square is
// noticed at its first look, stung at the next (mode 1), and the trap then
// rests and looks again; a player a few squares off is never noticed.
TEST_F(ObjectTraps, AFloorTrapStingsWhoStandsOnItAndRests) {
  constexpr i32 kMaze = 21, kFloorTrap = 103;
  i32 x = 0, y = 0;
  ASSERT_GT(m_world->BuildLevel(kMaze, &x, &y), 0);
  LevelWarpPlayer(m_game, m_player, kMaze, 0);
  GameRoom* room = UnitGetRoom(m_player);
  ASSERT_NE(room, nullptr);
  ASSERT_EQ(DungeonGetLevelId(room), kMaze);
  Unit* trap = SUnitCreate(m_game, UNIT_OBJECT, kFloorTrap, UnitGetX(m_player) + 2, UnitGetY(m_player), room,
                           SUNIT_CREATE_PLACE, 0, 0);
  ASSERT_NE(trap, nullptr);
  StatsSetUnitStat(m_player, STATS_HITPOINTS + 1, 500 << 8, 0);
  StatsSetUnitStat(m_player, STATS_HITPOINTS, 500 << 8, 0);
  const u8& state = Data(trap)->nObjectCode1;
  // Frames run until the trap's state is `want`: how many, or -1 past `most`.
  auto until = [&](u8 want, i32 most) {
    for (i32 n = 0; n <= most; ++n, RunFrames(1))
      if (state == want) return n;
    return -1;
  };
  // A few squares off: its looks notice nothing.
  ASSERT_TRUE(SUnitTeleport(m_game, m_player, nullptr, UnitGetX(trap) + 3, UnitGetY(trap), 1, 0));
  ASSERT_GE(UnitGetDistance(m_player, trap), 1);
  const i32 life = StatsGetUnitStat(m_player, STATS_HITPOINTS, 0);
  EXPECT_EQ(until(1, 60), -1);
  EXPECT_EQ(trap->dwMode, 0u);
  EXPECT_EQ(StatsGetUnitStat(m_player, STATS_HITPOINTS, 0), life);
  // On its square: noticed within a look, stung at the next.
  ASSERT_TRUE(SUnitTeleport(m_game, m_player, nullptr, UnitGetX(trap), UnitGetY(trap), 1, 0));
  ASSERT_EQ(UnitGetDistance(m_player, trap), 0);
  EXPECT_GE(until(1, 15), 0);
  EXPECT_EQ(trap->dwMode, 0u);
  EXPECT_EQ(StatsGetUnitStat(m_player, STATS_HITPOINTS, 0), life);
  EXPECT_GE(until(2, 25), 0);
  EXPECT_EQ(trap->dwMode, 1u);
  EXPECT_LT(StatsGetUnitStat(m_player, STATS_HITPOINTS, 0), life);
  // The sting's animation over, the trap is set again.
  EXPECT_GE(until(0, (DataTablesGetObjectsRecord(kFloorTrap)->nFrameCnt[1] >> 8) + 1), 0);
  EXPECT_EQ(trap->dwMode, 0u);
}

}  // namespace
