// Object creation and init: the creation checks, the flags the row gives,
// the pre-operate roll and the init rows' seeds, rolls and events.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TableKeep.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/OBJECTS/objrgn.h"

namespace {

using srvtest::Keep;

// A plain row of the sample data (no init, no operation) that the tests
// reshape.
constexpr i32 kPlain = 4;

// Fixture whose tests make one object, reshape its table row and run the init again under a chosen
// mode and seed, so that one object can serve many cases and its rolls repeat exactly.
class ObjectInit : public srvtest::UnitKit {
 protected:
  ObjectsRecord* Row() { return DataTablesGetObjectsRecord(kPlain); }
  // Runs the init again on an object, as made in `mode`, with the object
  // seed set to `seed`.
  void Reinit(Unit* o, u32 mode, u32 seed) {
    // Seed and mode must both be in place before ObjectsInit, which draws from this seed and
    // starts from this mode. Flags are not reset here, so one set by a test is still on the object
    // when the init runs.
    SeedInit(ObjRgnGetSeed(m_game), seed);
    o->dwMode = mode;
    ObjectsInit(m_game, o, o->dwUnitId, UnitGetRoom(o), UnitGetX(o), UnitGetY(o));
  }
  static u8 Param(Unit* o) { return static_cast<ObjectData*>(o->uTypeData)->nObjectCode1; }
  // An object of the plain row with the init row set (the row is restored
  // after the test).
  Unit* WithInit(u8 initFn) {
    // Saved before nInitFn changes, else the altered row would be what is restored. Call this once
    // per test: a second call would save the altered row.
    m_keepRow = std::make_unique<Keep<ObjectsRecord>>(Row());
    Row()->nInitFn = initFn;
    return New(UNIT_OBJECT, kPlain);
  }
  static LevelsRecord* LevelOf(Unit* o) { return DataTablesGetLevelsRecord(DungeonGetLevelId(UnitGetRoom(o))); }
  // Held by the fixture, not by a test's scope, so the row stays altered for every Reinit of the
  // test.
  std::unique_ptr<Keep<ObjectsRecord>> m_keepRow;
};

TEST_F(ObjectInit, ClassesOutsideTheRealRowsAreNotMade) {
  // Covers a negative class, the constant bound and beyond, and the table's own row count.
  for (i32 cls : {-1, OBJECTS_CLASSES, OBJECTS_CLASSES + 5, DataTablesGetObjectsCount(), 100000})
    EXPECT_EQ(New(UNIT_OBJECT, cls), nullptr) << cls;
  Unit* o = New(UNIT_OBJECT, kPlain);
  ASSERT_NE(o, nullptr);
  // A new object has no owner, which reads as -1.
  EXPECT_EQ(ObjectsGetOwnerId(o), -1);
}

TEST_F(ObjectInit, SelectableAndAttackableComeFromTheCreationMode) {
  Keep<ObjectsRecord> keep(Row());
  struct Case {
    const char* name;
    u8 initFn;
    u32 mode;
    u8 selectable0, selectable1;
    u8 attackable;
    u32 wantMode;
    bool wantSelectable;
  };
  // The creation mode picks the nSelectable entry, not the mode the init ends in: with InitFn 14
  // the object goes from 0 to 1, yet stays selectable from entry 0 although entry 1 is 0.
  const std::vector<Case> cases = {
      {"mode 0 selectable", 0, 0, 1, 0, 0, 0, true},
      {"mode 1 not selectable", 0, 1, 1, 0, 1, 1, false},
      {"the init's mode 1 keeps mode 0's flag", 14, 0, 1, 0, 0, 1, true},
      {"the init's mode 2 keeps mode 0's flag", 8, 0, 0, 1, 0, 2, false},
      {"a mode of 8 or more starts as 0", 0, 9, 1, 0, 1, 0, true},
      {"an InitFn past the table runs no init", 200, 0, 1, 0, 0, 0, true},
  };
  // The cases share one object, so the init must clear flags as well as set them: attackable is
  // set by the second case and has to be gone in the third.
  Unit* o = New(UNIT_OBJECT, kPlain);
  ASSERT_NE(o, nullptr);
  for (const Case& c : cases) {
    Row()->nInitFn = c.initFn;
    Row()->nSelectable[0] = c.selectable0;
    Row()->nSelectable[1] = c.selectable1;
    Row()->nIsAttackable = c.attackable;
    Reinit(o, c.mode, 77);
    EXPECT_EQ(o->dwMode, c.wantMode) << c.name;
    EXPECT_EQ((o->dwFlags & OBJECT_FLAG_SELECTABLE) != 0, c.wantSelectable) << c.name;
    EXPECT_EQ((o->dwFlags & OBJECT_FLAG_ATTACKABLE) != 0, c.attackable != 0) << c.name;
  }
}

TEST_F(ObjectInit, PreOperateStartsOneInFourteenOpenUnlessFlagged) {
  Keep<ObjectsRecord> keep(Row());
  Row()->nInitFn = 0;
  Row()->nPreOperate = 1;
  Unit* o = New(UNIT_OBJECT, kPlain);
  ASSERT_NE(o, nullptr);
  i32 open = 0;
  // One in 14 of 14000 seeds is 1000; the margin of 120 is about four standard deviations, and the
  // fixed seeds make the count the same on each run.
  for (u32 s = 1; s <= 14000; ++s) {
    Reinit(o, 0, s);
    open += o->dwMode == 2;
  }
  EXPECT_NEAR(open, 1000, 120);
  // The flag outlives Reinit, so all 2000 runs below see it; without it about 143 of them would
  // open.
  o->dwFlags |= OBJECT_FLAG_NO_PREOPERATE;
  open = 0;
  for (u32 s = 1; s <= 2000; ++s) {
    Reinit(o, 0, s);
    open += o->dwMode == 2;
  }
  EXPECT_EQ(open, 0);
}

TEST_F(ObjectInit, TrapChanceFollowsTheLevelsMonsterLevel) {
  Unit* o = WithInit(2);
  ASSERT_NE(o, nullptr);
  LevelsRecord* level = LevelOf(o);
  ASSERT_NE(level, nullptr);
  Keep<i16> keepLevel(&level->nMonLvl[0]);
  // Percent chance M / 8 + 5, truncating toward zero.
  struct Case {
    i16 m;
    i32 percent;
  };
  // For example 80 / 8 + 5 = 15, and -20 / 8 truncates to -2, giving 3. -47 gives -5 + 5 = 0, so
  // no traps are expected.
  for (const Case& c : std::vector<Case>{{0, 5}, {80, 15}, {-20, 3}, {-47, 0}, {400, 55}}) {
    level->nMonLvl[0] = c.m;
    i32 trapped = 0;
    for (u32 s = 1; s <= 4000; ++s) {
      Reinit(o, 0, s);
      const u8 kind = Param(o);
      EXPECT_LE(kind, 8);
      trapped += kind != 0;
    }
    // Of 4000 seeds, one percent is 40, so 15 percent expects 600 trapped objects.
    EXPECT_NEAR(trapped, c.percent * 40, 100) << "M " << c.m;
  }
}

TEST_F(ObjectInit, AnUnlockableRowSeedsTheUnitOneStepEarlier) {
  Unit* o = WithInit(3);
  ASSERT_NE(o, nullptr);
  LevelsRecord* level = LevelOf(o);
  Keep<i16> keepLevel(&level->nMonLvl[0]);
  level->nMonLvl[0] = -40;  // no trap: the trap check takes one roll only
  for (u8 lockable : {0, 1}) {
    // The expected seed is replayed by hand: from 4242 the unit's seed is taken after two steps
    // when the row is not lockable and after three when it is.
    Row()->nLockable = lockable;
    Reinit(o, 0, 4242);
    SeedRecord expect;
    SeedInit(&expect, 4242);
    SeedStep(&expect);               // the trap check
    if (lockable) SeedStep(&expect);  // the lock check
    SeedStep(&expect);
    SeedRecord unit;
    // The remainder plus 1 lies in 1 to 65534, so the unit is never seeded with 0.
    SeedInit(&unit, SeedGetLow(&expect) % 65534 + 1);
    EXPECT_EQ(SeedGetLow(&o->tSeed), SeedGetLow(&unit)) << "lockable " << int(lockable);
    EXPECT_EQ(SeedGetHigh(&o->tSeed), 666u);
    // The mask leaves the top bit out of the check; the lower seven must be 0 because -40 / 8 + 5
    // gives no chance of a trap.
    EXPECT_EQ(Param(o) & 0x7F, 0);
  }
}

TEST_F(ObjectInit, ShrinesFourFiveAndSixteenAreRemapped) {
  Keep<ObjectsRecord> keep(Row());
  Row()->nInitFn = 1;
  Row()->nParm[0] = 2;  // effect class 3
  Unit* o = New(UNIT_OBJECT, kPlain);
  ASSERT_NE(o, nullptr);
  std::vector<std::unique_ptr<Keep<u8>>> classes;
  std::vector<std::unique_ptr<Keep<i32>>> mins;
  for (i32 s = 0; s < DataTablesGetShrinesCount(); ++s) {
    // Every shrine is saved because the loops below overwrite the whole table. A minimum level of
    // 0 keeps the level from ruling any shrine out.
    classes.push_back(std::make_unique<Keep<u8>>(&DataTablesGetShrinesRecord(s)->nEffectClass));
    mins.push_back(std::make_unique<Keep<i32>>(&DataTablesGetShrinesRecord(s)->nLevelMin));
    DataTablesGetShrinesRecord(s)->nLevelMin = 0;
  }
  struct Case {
    i32 only;  // the one shrine of effect class 3
    i32 want;
  };
  for (const Case& c : std::vector<Case>{{4, 2}, {5, 3}, {1, 1}}) {
    // With a single shrine in class 3 the pick cannot depend on the seed, so a different result
    // can only come from the remapping: 4 becomes 2, 5 becomes 3 and 1 stays.
    for (i32 s = 0; s < DataTablesGetShrinesCount(); ++s)
      DataTablesGetShrinesRecord(s)->nEffectClass = s == c.only ? 3 : 1;
    // The region data is made anew after the table edit and before Reinit, which writes its seed
    // into it.
    ObjRgnFree(m_game);
    ObjRgnCreate(m_game);
    Reinit(o, 0, 9);
    EXPECT_EQ(Param(o), c.want) << "shrine " << c.only;
    EXPECT_EQ(ObjectGetShrineRecord(o), DataTablesGetShrinesRecord(c.want));
  }
  // An effect class without shrines gives none.
  for (i32 s = 0; s < DataTablesGetShrinesCount(); ++s) DataTablesGetShrinesRecord(s)->nEffectClass = 7;
  ObjRgnFree(m_game);
  ObjRgnCreate(m_game);
  Reinit(o, 0, 9);
  EXPECT_EQ(Param(o), 0);
}

TEST_F(ObjectInit, ALevelBelowEveryShrineKeepsTheEighthPick) {
  Keep<ObjectsRecord> keep(Row());
  Row()->nInitFn = 1;
  Row()->nParm[0] = 0;
  Unit* o = New(UNIT_OBJECT, kPlain);
  ASSERT_NE(o, nullptr);
  std::vector<std::unique_ptr<Keep<i32>>> mins;
  for (i32 s = 0; s < DataTablesGetShrinesCount(); ++s) {
    mins.push_back(std::make_unique<Keep<i32>>(&DataTablesGetShrinesRecord(s)->nLevelMin));
    // No level reaches 10000, so every pick is turned down and the init runs out of tries.
    DataTablesGetShrinesRecord(s)->nLevelMin = 10000;
  }
  Reinit(o, 0, 31);
  SeedRecord seed;
  SeedInit(&seed, 31);
  i32 s = 0;
  // Replays the eight picks, keeping only the last. Shrine 0 is never drawn, as the 1 is added to
  // the roll.
  for (i32 i = 0; i < 8; ++i) s = 1 + static_cast<i32>(SeedRoll(&seed, DataTablesGetShrinesCount() - 1));
  if (s == 4) s = 2;
  if (s == 5) s = 3;
  EXPECT_EQ(Param(o), s);
  // Equal seeds show that the init made exactly these eight rolls and none after them.
  EXPECT_EQ(SeedGetLow(ObjRgnGetSeed(m_game)), SeedGetLow(&seed));
}

TEST_F(ObjectInit, InitRowsScheduleTheirEvents) {
  Keep<ObjectsRecord> keep(Row());
  Unit* o = New(UNIT_OBJECT, kPlain);
  ASSERT_NE(o, nullptr);
  // nFrameCnt counts in 256ths of a frame: 2560 would be 10 frames, and the event falls one frame
  // later, at 11.
  const i32 end = Row()->nFrameCnt[1] / 256 + 1;
  struct Case {
    const char* name;
    u8 initFn;
    u32 mode;
    u32 wantMode;
    std::vector<std::pair<i32, i32>> events;  // type, delay
  };
  const std::vector<Case> cases = {
      {"timer 3", 24, 0, 0, {{3, 25}}},
      {"timer 9 in mode 1", 51, 1, 1, {{9, 35}}},
      {"timer 9 not in mode 0", 51, 0, 0, {}},
      {"mode 1 timers", 59, 0, 1, {{7, 27}, {1, end}}},
      {"mode 1 timers not from mode 2", 59, 2, 2, {}},
      {"mode 2 by default", 22, 0, 0, {{0, 25}}},
  };
  // Delays count from this frame, so a delay of 25 is expected at frame 125.
  m_game->nFrame = 100;
  for (const Case& c : cases) {
    Row()->nInitFn = c.initFn;
    Row()->nMode[0] = 1;
    Reinit(o, c.mode, 5);
    EXPECT_EQ(o->dwMode, c.wantMode) << c.name;
    for (i32 t = 0; t < 12; ++t) {
      // Types the case does not list must read 0, which also catches events left by the case
      // before: type 3 from the first case must be gone in the second.
      i32 want = 0;
      for (const auto& [type, delay] : c.events)
        if (type == t) want = 100 + delay;
      EXPECT_EQ(EventGetNextFrameOfType(o, t), want) << c.name << " type " << t;
    }
  }
}

TEST_F(ObjectInit, AMarkedSpotOpensTheObjectAndEmptiesTheList) {
  Unit* o = WithInit(17);
  ASSERT_NE(o, nullptr);
  GameRoom* room = UnitGetRoom(o);
  // Empty entries on both sides of the real spot check that the search passes over them and that
  // the whole list is still emptied.
  ObjRgnAddMarkedSpot(m_game, nullptr, nullptr);
  ObjRgnAddMarkedSpot(m_game, o, room);
  ObjRgnAddMarkedSpot(m_game, nullptr, nullptr);
  Reinit(o, 0, 3);
  EXPECT_EQ(o->dwMode, 1u);
  EXPECT_EQ(ObjRgnGet(m_game)->pMarkedSpots, nullptr);
  // No spot: a town room's object starts open.
  Reinit(o, 0, 3);
  // The first run used up the list, so this one takes the path without a spot, and the mode
  // depends on where the kit placed the object.
  EXPECT_EQ(o->dwMode, DungeonIsTownRoom(room) ? 2u : 0u);
}

}  // namespace
