// Unit modes over the sample kit: the property tables, mode changes, the
// rates a mode takes from the speed stats, object, missile and item starts
// and the moving-mode test.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMode.h"

namespace {

constexpr i32 kTorch = 4;      // not synchronised; mode 1 FrameDelta 5 from frame 2
constexpr i32 kDoor = 2;       // synchronised
constexpr i32 kFirebolt = 2;   // animrate 1024
constexpr i32 kHalfSrc = 7;    // AnimLen 0

// Fixture that builds units by hand and keeps what it attached to them, so that paths and object
// data can be taken off again before the base class tears down.
class UnitModeKit : public itemtest::ItemKit {
 protected:
  void TearDown() override {
    for (Unit* u : m_pathed) {
      PathFree(nullptr, static_cast<UnitPath*>(u->hPath));
      u->hPath = nullptr;
    }
    // The object data belongs to m_data, not to the units, so the pointers are cleared before the
    // base teardown runs.
    for (Unit* u : m_objects) u->uTypeData = nullptr;
    ItemKit::TearDown();
  }
  Unit* Mover(u32 type, i32 cls, bool path = false) {
    Unit* u = NewUnit(type, cls);
    u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    // Velocity and attack rate in percent, as the unit creators start them.
    StatsSetUnitStat(u, 67, 100, 0);
    StatsSetUnitStat(u, 68, 100, 0);
    if (type == UNIT_PLAYER) SkillsInitPlayerSkills(u);
    if (path) {
      PathCreate(nullptr, nullptr, 10, 10, u, 0);
      m_pathed.push_back(u);
    }
    return u;
  }
  Unit* Object(i32 cls) {
    Unit* o = NewUnit(UNIT_OBJECT, cls);
    // Each record is allocated on its own: the unit keeps a raw pointer to it, which must stay
    // valid when the vector grows.
    m_data.emplace_back(std::make_unique<ObjectData>());
    std::memset(m_data.back().get(), 0, sizeof(ObjectData));
    m_data.back()->pObjectTxt = DataTablesGetObjectsRecord(cls);
    o->uTypeData = m_data.back().get();
    m_objects.push_back(o);
    // A fixed seed makes the rate jitter repeatable and lets a test see whether a start drew from
    // it.
    SeedInit(&o->tSeed, 12345);
    return o;
  }
  // The rate of the unit in the mode with the stat at the value.
  i32 RateWith(Unit* u, u32 mode, i32 stat, i32 value, i32 layer = 0) {
    // The old value is put back after the rate is computed, so one table row doesn't influence the
    // next. The mode and the rate stay changed.
    const i32 old = StatsGetUnitStat(u, stat, layer);
    StatsSetUnitStat(u, stat, value, layer);
    // Written directly instead of through UnitSetMode, so only the rate calculation runs and
    // setting the same mode twice is no special case.
    u->dwMode = mode;
    UnitSetAnimData(u, __FILE__, __LINE__);
    StatsSetUnitStat(u, stat, old, layer);
    return u->nAnimRate;
  }
  std::vector<Unit*> m_pathed;
  std::vector<Unit*> m_objects;
  std::vector<std::unique_ptr<ObjectData>> m_data;
};

TEST_F(UnitModeKit, PropertyTablesAnswerNoColumnBeyondTheirModes) {
  struct Case {
    u32 type;
    i32 cls;
    u32 mode;
    i32 column;
    i32 expected;
  };
  // The same mode number means different things by type: 17 is a death mode for a player and
  // answers 0 for a monster. Class 410 differs from class 0 in mode 8. Modes past the table, such
  // as 20 for players and 16 for monsters, and the unknown column 5 answer 0.
  const Case cases[] = {
      {UNIT_PLAYER, 0, 2, UNITMODE_MOVE, 1},          {UNIT_PLAYER, 0, 7, UNITMODE_ATTACK, 1},
      {UNIT_PLAYER, 0, 13, UNITMODE_SKILL_MOVE, 1},   {UNIT_PLAYER, 0, 17, UNITMODE_DEATH, 1},
      {UNIT_PLAYER, 0, 19, UNITMODE_MOVE, 0},         {UNIT_PLAYER, 0, 20, UNITMODE_DEATH, 0},
      {UNIT_PLAYER, 0, 0xFFFFFFFF, UNITMODE_DEATH, 0}, {UNIT_MONSTER, 0, 8, UNITMODE_MOVE, 1},
      {UNIT_MONSTER, 410, 8, UNITMODE_MOVE, 0},       {UNIT_MONSTER, 410, 8, UNITMODE_SKILL_MOVE, 1},
      {UNIT_MONSTER, 0, 12, UNITMODE_DEATH, 1},       {UNIT_MONSTER, 0, 15, UNITMODE_MOVE, 1},
      {UNIT_MONSTER, 0, 16, UNITMODE_MOVE, 0},        {UNIT_MONSTER, 0, 17, UNITMODE_DEATH, 0},
      {UNIT_OBJECT, 0, 0, UNITMODE_DEATH, 0},         {UNIT_PLAYER, 0, 2, 5, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnitModeTableGet(c.type, c.cls, c.mode, c.column), c.expected)
        << c.type << " " << c.cls << " " << c.mode << " " << c.column;
}

TEST_F(UnitModeKit, SettingTheSameModeMarksTheUnitExceptAnIdleMonster) {
  Unit* p = Mover(UNIT_PLAYER, 0);
  Unit* m = Mover(UNIT_MONSTER, 0);
  p->dwMode = 1;
  m->dwMode = 1;
  EXPECT_EQ(UnitSetMode(p, 1), 0);
  EXPECT_TRUE(p->dwFlags & UNIT_FLAG_CHANGED);
  // The result is 0 for both units since no mode changed; only the flag tells them apart.
  EXPECT_EQ(UnitSetMode(m, 1), 0);
  EXPECT_FALSE(m->dwFlags & UNIT_FLAG_CHANGED);
  // Mode 4 shows that the exception belongs to mode 1 and not to monsters in general.
  m->dwMode = 4;
  EXPECT_EQ(UnitSetMode(m, 4), 0);
  EXPECT_TRUE(m->dwFlags & UNIT_FLAG_CHANGED);
  EXPECT_EQ(UnitSetMode(m, 1), 1);
  EXPECT_EQ(m->dwMode, 1u);
  EXPECT_NE(m->pAnimData, nullptr);
  EXPECT_EQ(UnitSetMode(nullptr, 1), 0);
  Unit* tile = NewUnit(UNIT_ROOMTILE, 0);
  EXPECT_EQ(UnitSetMode(tile, 3), 0);
  // A refused unit type must also keep its old mode.
  EXPECT_EQ(tile->dwMode, 0u);
}

TEST_F(UnitModeKit, RatesFollowTheSpeedStatsWithinTheirLimits) {
  Unit* p = Mover(UNIT_PLAYER, 0);
  p->dwMode = 7;
  UnitSetAnimData(p, __FILE__, __LINE__);
  // Expected rates are written relative to the record's speed, so they hold for whatever value the
  // kit's table has.
  const i32 speed = static_cast<i32>(p->pAnimData->dwSpeed);
  ASSERT_GT(speed, 0);
  struct Case {
    const char* what;
    u32 mode;
    i32 stat;
    i32 value;
    i32 expected;
  };
  // A bonus b counts as 120 * b / (120 + b) percent: 30 gives 3600 / 150 = 24, so 124 percent. For
  // a cast at -100 this is -12000 / 20 = -600, and the rate ends at 0, with no floor of 15 as for
  // attacks. At -120 the divisor is 0 and the base speed is kept. Rows with stat 0 leave the speed
  // stats as they are.
  const Case cases[] = {
      {"attack at -100 still 15 percent", 7, 68, -100, speed * 15 / 100},
      {"attack capped at 175", 7, 68, 1000, speed * 175 / 100},
      {"attack at the base rate", 7, 0, 0, speed},
      {"attack with a speed bonus", 7, 93, 30, speed * (100 + 120 * 30 / 150) / 100},
      {"cast capped at 175", 10, 105, 1000, speed * 175 / 100},
      {"cast slowed below 0 rests", 10, 105, -100, 0},
      {"a bonus stat of -cap divides by nothing", 10, 105, -120, speed},
      {"get hit at half", 4, 0, 0, speed / 2},
      {"block at half", 9, 0, 0, speed / 2},
      {"death at the record's speed", 0, 69, 500, speed},
      {"other modes by stat 69", 1, 69, 40, speed * 40 / 100},
      {"other modes at least 15", 1, 69, -40, speed * 15 / 100},
  };
  for (const Case& c : cases) EXPECT_EQ(RateWith(p, c.mode, c.stat, c.value), c.expected) << c.what;
  // A sequence mode takes 30 off the attack rate and stores it as the sequence rate too.
  UnitSetUsedSkill(p, SkillsAddSkill(p, 38));
  // 100 percent less 30 leaves 70.
  EXPECT_EQ(RateWith(p, 18, 0, 0), speed * 70 / 100);
  EXPECT_EQ(p->nSeqRate, speed * 70 / 100);
  // The rate is limited to 0 up to 0x7FFF; 0x9000 would turn negative in a signed 16-bit value.
  UnitSetAnimSpeed(p, 0x9000);
  EXPECT_EQ(p->nAnimRate, 0x7FFF);
  UnitSetAnimSpeed(p, -5);
  EXPECT_EQ(p->nAnimRate, 0);
}

TEST_F(UnitModeKit, MovingUnitsScaleBothAnimationAndPathVelocity) {
  Unit* p = Mover(UNIT_PLAYER, 0, true);
  Unit* m = Mover(UNIT_MONSTER, 1, true);  // wolf: Velocity 8
  auto* path = static_cast<UnitPath*>(p->hPath);
  EXPECT_EQ(RateWith(p, 2, 67, -100), 213 * 25 / 100) << "never below 25 percent";
  // The walking velocity 6 is 1536 with 8 fraction bits; 25 percent of it is 384. The percentage
  // that scales the animation also scales the path, which keeps the two in step.
  EXPECT_EQ(PathGetVelocity(path), (6 << 8) * 25 / 100);
  EXPECT_EQ(RateWith(p, 3, 67, 150), 101 * 150 / 100);
  EXPECT_EQ(PathGetVelocity(path), (6 << 8) * 150 / 100);
  EXPECT_EQ(RateWith(p, 19, 0, 0), 213);
  // Mode 19, the player's knockback, sets a fixed velocity of 16 in place of the class's 6.
  EXPECT_EQ(PathGetVelocity(path), 0x1000);
  // Called for its effect on the path; the returned rate is not used.
  RateWith(m, 2, 0, 0);
  EXPECT_EQ(PathGetVelocity(static_cast<UnitPath*>(m->hPath)), 8 << 8);
  // Without a path the rate is left alone.
  Unit* q = Mover(UNIT_PLAYER, 0);
  // 77 is a marker that no calculation here produces, so getting it back shows the rate was not
  // touched.
  q->nAnimRate = 77;
  EXPECT_EQ(RateWith(q, 2, 0, 0), 77);
}

TEST_F(UnitModeKit, RunningAddsTheClassRunSpeedUntilTheNextMode) {
  Unit* p = Mover(UNIT_PLAYER, 0, true);
  EXPECT_EQ(UnitSetMode(p, 3), 1);
  // Run speed 9 over walk speed 6 is 150 percent, so running adds 50 to the 100 the unit starts
  // with.
  EXPECT_EQ(StatsGetUnitStat(p, 67, 0), 100 + 9 * 100 / 6 - 100);
  EXPECT_EQ(UnitSetMode(p, 1), 1);
  // The 50 must come off again with the next mode, or each run would leave the unit faster than
  // before.
  EXPECT_EQ(StatsGetUnitStat(p, 67, 0), 100);
  i32 walk = 0, run = 0;
  PlayerGetClassVelocities(0, 0, &walk, &run);
  EXPECT_EQ(walk, 6);
  EXPECT_EQ(run, 9);
  PlayerGetClassVelocities(0, 99, &walk, &run);
  // An index without velocities overwrites the earlier 6 with 0 instead of leaving the output
  // alone.
  EXPECT_EQ(walk, 0);
}

TEST_F(UnitModeKit, ObjectsMissilesAndItemsStartFromTheirRows) {
  Unit* torch = Object(kTorch);
  Unit* door = Object(kDoor);
  // Kept from before the start, so that an unchanged value proves no random number was drawn.
  u32 low = SeedGetLow(&torch->tSeed);
  torch->dwMode = 1;
  EXPECT_EQ(UnitStartModeAnimation(torch), 1);
  EXPECT_EQ(torch->nAnimRate, 5) << "a FrameDelta below 8 has no jitter";
  EXPECT_EQ(SeedGetLow(&torch->tSeed), low) << "and draws nothing";
  EXPECT_EQ(torch->nAnimFrame, 2 << 8);
  EXPECT_EQ(torch->nFrameCount, 6 << 8);
  EXPECT_EQ(UnitModeHasCollision(torch), 1);
  torch->dwMode = 0;
  UnitStartModeAnimation(torch);
  // Here FrameDelta is 256 and the rate lies from 240 to 271: 16 off, plus a draw below 32. That
  // width is an eighth of 256, while an eighth of 5 rounds down to 0.
  EXPECT_GE(torch->nAnimRate, 256 - 16);
  EXPECT_LT(torch->nAnimRate, 256 - 16 + 32);
  EXPECT_NE(SeedGetLow(&torch->tSeed), low);
  EXPECT_EQ(UnitModeHasCollision(torch), 0);
  door->dwMode = 1;
  low = SeedGetLow(&door->tSeed);
  UnitStartModeAnimation(door);
  EXPECT_EQ(door->nAnimRate, 256) << "synchronised: exactly FrameDelta";
  EXPECT_EQ(SeedGetLow(&door->tSeed), low);
  i32 frame = -1, count = -1;
  UnitGetAnimFrame(door, &frame, &count);
  EXPECT_EQ(count, 12);

  Unit* bolt = NewUnit(UNIT_MISSILE, kFirebolt);
  EXPECT_EQ(UnitStartModeAnimation(bolt), 1);
  // The row's animrate of 1024 gives 256, one frame per tick.
  EXPECT_EQ(bolt->nAnimRate, 256);
  EXPECT_EQ(bolt->nFrameCount, 8 << 8);
  Unit* half = NewUnit(UNIT_MISSILE, kHalfSrc);
  UnitStartModeAnimation(half);
  EXPECT_EQ(half->nFrameCount, 0);
  Unit* none = NewUnit(UNIT_MISSILE, 5000);
  // Values set beforehand show that a missile class without a row returns 0 and leaves frame and
  // event as they were.
  none->nAnimFrame = 0x345;
  none->nAnimEvent = 3;
  EXPECT_EQ(UnitStartModeAnimation(none), 0);
  EXPECT_EQ(none->nAnimFrame, 0x345);
  EXPECT_EQ(none->nAnimEvent, 3);

  Unit* item = NewItem("rin");
  item->dwMode = 3;
  UnitStartModeAnimation(item);
  EXPECT_EQ(item->nAnimRate, 0);
  // In mode 3 the item rests on the last of its 17 frames at rate 0; mode 5 below starts at frame
  // 0 and moves one frame per tick.
  EXPECT_EQ(item->nAnimFrame, 16 << 8);
  EXPECT_EQ(item->nFrameCount, 17 << 8);
  item->dwMode = 5;
  UnitStartModeAnimation(item);
  EXPECT_EQ(item->nAnimRate, 0x100);
  EXPECT_EQ(item->nAnimFrame, 0);
}

TEST_F(UnitModeKit, MovingModeByTypeAndMode) {
  Unit* p = Mover(UNIT_PLAYER, 0);
  Unit* m = Mover(UNIT_MONSTER, 0);
  Unit* o = Object(kTorch);
  struct Case {
    Unit* unit;
    u32 mode;
    i32 expected;
  };
  // Mode 3 moves a player but not a monster. Monster mode 8 answers 0 here although the property
  // table marks it as a move for class 0, so the two queries can't stand in for each other.
  const Case cases[] = {{p, 2, 1}, {p, 3, 1}, {p, 6, 1}, {p, 7, 0}, {p, 20, 0}, {m, 2, 1},
                        {m, 15, 1}, {m, 8, 0}, {m, 3, 0}, {o, 2, 0}};
  for (const Case& c : cases) {
    c.unit->dwMode = c.mode;
    EXPECT_EQ(UnitIsInMovingMode(c.unit), c.expected) << c.unit->eType << " " << c.mode;
  }
  EXPECT_EQ(UnitIsInMovingMode(nullptr), 0);
  // The tests of the shown mode.
  p->dwMode = 10;
  EXPECT_TRUE(UnitModeIsCast(p));
  p->dwMode = 19;
  EXPECT_TRUE(UnitModeIsKnockback(p));
  // Knockback is mode 13 for a monster and 19 for a player, so these tests must look at the unit
  // type before the number.
  m->dwMode = 13;
  EXPECT_TRUE(UnitModeIsKnockback(m));
  m->dwMode = 12;
  EXPECT_TRUE(UnitModeIsDeath(m));
  EXPECT_FALSE(UnitModeIsGetHit(o));
  UnitSetUsedSkill(p, SkillsAddSkill(p, 39));  // seqtrans SC
  p->dwMode = 18;
  // Mode 18 is the sequence mode and says nothing itself about the kind of action; the skill's
  // seqtrans, SC here, makes it count as a cast.
  EXPECT_TRUE(UnitModeIsCast(p));
}

}  // namespace
