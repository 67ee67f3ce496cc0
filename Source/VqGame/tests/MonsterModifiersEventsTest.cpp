// A monster's modifier events: the dispatcher's kinds, the charged bolts that
// fire at most once in ten frames, the timed life that ends a monster, the
// events armed when a mode starts, the critical strike, the death effects,
// the group that dies together, the revival, the element and extra shots of
// a unique's missiles, the aura and the knockback mark.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "MonsterKit.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/UNIT/SUnitDmg.h"

namespace srvtest {
namespace {

// Each test writes modifier numbers straight into a husk's list, then calls the modifier
// dispatcher or starts a mode, and reads back stats, type flags, the mode or the frame at which
// the next event of type 7 is due. No frames are run: a due event is checked by its frame number,
// and its effect is had by calling the dispatcher by hand. The data tables outlive a test, so a
// test that changes a row holds it in a Keep, which puts the old value back at the end of its
// scope.
constexpr i32 kModifierEvent = 7;

class MonsterModifiersEvents : public MonsterKit {
 protected:
  // Clears every slot before copying, so that only the given numbers can act. The copy has no
  // bound of its own: mods must hold at most MONSTER_MODIFIER_SLOTS numbers. Nothing is dispatched
  // here, so the list first matters at the next event or mode change. Null when the spawn fails.
  Unit* WithList(std::vector<u8> mods, bool unique, i32 dx = 0, i32 dy = 0) {
    Unit* m = Spawn("husk", dx, dy);
    if (!m) return nullptr;
    u8* l = MonsterGetUniqueModifiers(m);
    std::fill(l, l + MONSTER_MODIFIER_SLOTS, 0);
    std::copy(mods.begin(), mods.end(), l);
    MonsterSetTypeFlags(m, MONSTER_TYPE_UNIQUE, unique);
    return m;
  }
  // Goes through the mode request, not a write to dwMode, because the tests depend on what a
  // mode's start sets off, such as arming event 7. There is no target, and the position is 0, 0.
  void Mode(Unit* m, u32 mode) {
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, mode, m, nullptr, 0, 0);
    MonsterModeSet(Game(), &r);
  }
};

TEST_F(MonsterModifiersEvents, ChargedBoltsFireOnceInTenFrames) {
  Unit* m = WithList({17}, true);
  ASSERT_NE(m, nullptr);
  struct Step {
    i32 frame;
    // The gap is counted from the last volley: after 100, frames 101 and 109 are too early and 110
    // is exactly ten later. After 125, 126 is refused again.
    bool fires;
  } steps[] = {{100, true}, {101, false}, {109, false}, {110, true}, {125, true}, {126, false}};
  for (const Step& s : steps) {
    Game()->nFrame = s.frame;
    MonsterHitEvent hit{nullptr, nullptr};
    MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_HIT_RESOLVED, &hit);
    // The flag speaks for the latest event only. It is set at 100 and must read 0 at 101, so an
    // event that fires nothing also has to clear it.
    EXPECT_EQ(MonsterTestTypeFlag(m, MONSTER_TYPE_CHARGED_BOLT_FIRED), s.fires ? 1 : 0) << "frame " << s.frame;
  }
  // Without the unique flag (a minion's copy) nothing fires.
  Unit* minion = WithList({17}, false, 3);
  ASSERT_NE(minion, nullptr);
  // Far past frame 126, so the ten-frame gap cannot be the reason that the minion stays silent.
  Game()->nFrame = 500;
  MonsterModifierEvent(Game(), minion, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_EQ(MonsterTestTypeFlag(minion, MONSTER_TYPE_CHARGED_BOLT_FIRED), 0);
}

TEST_F(MonsterModifiersEvents, ModesArmThePeriodicEventOfTheirModifiers) {
  struct Case {
    const char* what;
    std::vector<u8> mods;
    bool unique;
    u32 mode;
    i32 after;  // frames until the event, -1 none
  } cases[] = {
      {"17 when hit", {17}, true, 3, 2},
      {"17 of a minion", {17}, false, 3, -1},
      {"20 when hit", {20}, false, 3, 2},
      {"20 walking", {20}, false, 2, -1},
      {"no modifiers", {}, true, 3, -1},
  };
  i32 dx = 0;
  for (const Case& c : cases) {
    Unit* m = WithList(c.mods, c.unique, dx);
    // Three squares further for the next husk, since the earlier ones stay on the map.
    dx += 3;
    ASSERT_NE(m, nullptr) << c.what;
    // Drops whatever the spawn may have armed, so that the frame read below can only come from the
    // mode change.
    EventRemoveUnitEventsOfType(Game(), m, kModifierEvent, 0);
    Mode(m, c.mode);
    const i32 next = EventGetNextFrameOfType(m, kModifierEvent);
    // A next frame of 0 means that no event is queued, which is how the table's -1 is checked.
    if (c.after < 0) EXPECT_EQ(next, 0) << c.what;
    else EXPECT_EQ(next, Game()->nFrame + c.after) << c.what;
  }
}

TEST_F(MonsterModifiersEvents, ATimedLifeEndsWhenItFallsDueButWaitsOutAHold) {
  Unit* m = WithList({21}, false);
  ASSERT_NE(m, nullptr);
  // While state 54 is on, the event must not kill; it puts itself off by 3 frames instead.
  UnitSetState(m, 54, 1);
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_NE(m->dwMode, 0u);
  EXPECT_EQ(EventGetNextFrameOfType(m, kModifierEvent), Game()->nFrame + 3);
  UnitSetState(m, 54, 0);
  // The repeat is called directly, without waiting the 3 frames, so the cleared state is all that
  // differs from the first call.
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_EQ(m->dwMode, 0u) << "it dies";
}

TEST_F(MonsterModifiersEvents, UnknownNumbersInTheListDoNothing) {
  Unit* m = WithList({200, 43, 60}, true);
  ASSERT_NE(m, nullptr);
  // Every kind from 0 to 5 comes with null data, so an unknown number must be passed over before
  // anything reads that data.
  for (i32 kind = 0; kind < 6; ++kind) MonsterModifierEvent(Game(), m, kind, nullptr);
  EXPECT_NE(m->dwMode, 0u);
}

TEST_F(MonsterModifiersEvents, ACriticalStrikeDoublesEveryDamageKind) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
  Keep<u8> keep(&row->nCrit);
  // Chances of 0 and 100 take the luck out of the roll: the first must leave the record as it is,
  // the second must double it.
  for (u8 crit : {u8{0}, u8{100}}) {
    row->nCrit = crit;
    DamageRecord r{};
    r.nDam = 10, r.nFire = 3, r.nLigt = 4, r.nMagc = 5, r.nCold = 6, r.nPois = 7, r.nMana = 9;
    MonsterRollCritical(m, &r, nullptr);
    const i32 k = crit ? 2 : 1;
    // Mana is the exception to the doubling: at 100 the 10 of nDam becomes 20, but nMana stays 9.
    EXPECT_EQ(std::vector<i32>({r.nDam, r.nFire, r.nLigt, r.nMagc, r.nCold, r.nPois, r.nMana}),
              std::vector<i32>({10 * k, 3 * k, 4 * k, 5 * k, 6 * k, 7 * k, 9}))
        << int(crit);
  }
}

// Counts one room's list only, so a missile that lies in a neighbouring room is missed. A null
// room counts as 0.
i32 MissilesIn(GameRoom* room) {
  i32 n = 0;
  for (Unit* u = room ? *DungeonGetRoomUnitList(room) : nullptr; u; u = u->ptRoomNext) n += u->eType == UNIT_MISSILE;
  return n;
}

// The monster is both owner and origin, which lets its modifiers act on the shot. The aim is a
// point, 4 and 1 squares off, so no target unit is needed. May return null, which callers must
// check.
Unit* FireFrom(KGAMEDATA* game, Unit* m, i32 missile) {
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_TARGET_POINT;
  p.hOwner = m;
  p.hOrigin = m;
  p.nMissile = missile;
  p.nTargetX = UnitGetX(m) + 4;
  p.nTargetY = UnitGetY(m) + 1;
  p.nSkillLevel = 1;
  return MissilesCreateMissile(game, &p);
}

TEST_F(MonsterModifiersEvents, DeathEffectsActOnlyOnceTheMonsterIsDown) {
  Unit* player = NewPlayer(1, 0);
  Unit* m = WithList({32}, true);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(m, nullptr);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
  Keep<MonStatsRecord> keep(row);
  // The per-difficulty columns used here end at index 2, hence the cap.
  const i32 d = std::min<i32>(Game()->bDifficulty, 2);
  // Equal minimum and maximum leave no spread in the damage roll.
  row->nElMinD[0][d] = row->nElMaxD[0][d] = 40;
  row->nAiParam[2][d] = 4;
  StatsSetUnitStat(player, 39, 0, 0);  // no fire resistance
  // Taken before the first event, so that one value serves both checks: unchanged while the
  // monster lives, lower after its death.
  const i32 before = StatsGetUnitStat(player, 6, 0);
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_EQ(StatsGetUnitStat(player, 6, 0), before) << "a living monster's death effect waits";
  Mode(m, 0);
  EXPECT_EQ(EventGetNextFrameOfType(m, kModifierEvent), Game()->nFrame + 4) << "death arms the effect";
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_PERIODIC, nullptr);
  EXPECT_LT(StatsGetUnitStat(player, 6, 0), before) << "the fire ring burns the player beside it";
}

TEST_F(MonsterModifiersEvents, ABurstingMonsterDiesWhenStruck) {
  struct Case {
    const char* what;
    std::vector<u8> mods;
    u32 mode;
    bool dies;
  } cases[] = {{"struck", {33}, 3, true}, {"walking", {33}, 2, false}, {"struck without it", {}, 3, false}};
  i32 dx = 0;
  for (const Case& c : cases) {
    Unit* m = WithList(c.mods, false, dx);
    dx += 3;
    ASSERT_NE(m, nullptr) << c.what;
    EventRemoveUnitEventsOfType(Game(), m, kModifierEvent, 0);
    Mode(m, c.mode);
    // Mode 0 is dying and 12 is dead. Either counts, as some families play the dying animation and
    // others lie dead at once.
    EXPECT_EQ(m->dwMode == 0 || m->dwMode == 12, c.dies) << c.what << " " << m->dwMode;
    EXPECT_EQ(EventGetNextFrameOfType(m, kModifierEvent), c.dies ? Game()->nFrame + 4 : 0) << c.what;
  }
}

TEST_F(MonsterModifiersEvents, AGroupDiesWithAnyOfItsMembers) {
  struct Case {
    const char* what;
    bool modifier;
    i32 first;  // 0 the leader, 1 a minion
  } cases[] = {{"the leader falls", true, 0}, {"a minion falls", true, 1}, {"without the modifier", false, 1}};
  i32 dy = 0;
  for (const Case& c : cases) {
    std::vector<u8> mods;
    if (c.modifier) mods.push_back(15);
    Unit* group[3] = {WithList(mods, false, 0, dy), WithList(mods, false, 3, dy), WithList(mods, false, 6, dy)};
    for (Unit* u : group) ASSERT_NE(u, nullptr) << c.what;
    dy += 3;
    // The leader is made its own owner first, then each follower is given the leader's id and
    // added to its list. The modifier can only reach the others through these links.
    AiGeneralSetOwner(Game(), group[0], group[0]->dwUnitId, UNIT_MONSTER, 1, 0);
    for (Unit* f : {group[1], group[2]}) {
      AiGeneralSetOwner(Game(), f, group[0]->dwUnitId, UNIT_MONSTER, 0, 0);
      AiGeneralAddFollower(Game(), group[0], f);
    }
    // Only this one member is sent to its death; if the others fall, the modifier did it.
    Mode(group[c.first], 0);
    for (Unit* u : group) {
      const bool down = u->dwMode == 0 || u->dwMode == 12;
      if (c.modifier || u == group[c.first]) EXPECT_TRUE(down) << c.what << " " << u->dwUnitId;
      else EXPECT_FALSE(down) << c.what << " " << u->dwUnitId;
    }
  }
}

TEST_F(MonsterModifiersEvents, TheSecondDamagePairRidesOnTheFirst) {
  Unit* m = WithList({19}, false);
  ASSERT_NE(m, nullptr);
  StatsSetUnitStat(m, 21, 3, 0);
  StatsSetUnitStat(m, 22, 7, 0);
  StatsSetUnitStat(m, 23, 5, 0);
  StatsSetUnitStat(m, 24, 9, 0);
  // The pointer argument carries the number 2 itself, not an address, so it must not be
  // dereferenced.
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_BEFORE_MODE, reinterpret_cast<void*>(uintptr_t{2}));
  // Slightly less than the second pair is added: 5 and 9 bring 4 and 8, giving 7 and 15.
  EXPECT_EQ(StatsGetUnitBaseStat(m, 21, 0), 3 + 4);
  EXPECT_EQ(StatsGetUnitBaseStat(m, 22, 0), 7 + 8);
}

TEST_F(MonsterModifiersEvents, ARandomElementTakesTheLevelTablesDamage) {
  // A row is one element: the stat for its minimum, the one for its maximum, and a third stat or
  // -1 where it has none.
  static constexpr i32 kGroups[5][3] = {{48, 49, -1}, {50, 51, -1}, {52, 53, -1}, {54, 55, 56}, {57, 58, 59}};
  for (bool unique : {true, false}) {
    Unit* m = WithList({27}, unique, unique ? 0 : 3);
    ASSERT_NE(m, nullptr);
    for (const auto& g : kGroups)
      for (i32 stat : g)
        if (stat >= 0) StatsSetUnitStat(m, stat, 0, 0);
    // Steps a copy, so the monster's own seed is still untouched when the event rolls. The
    // forecast holds only while the event's first roll is the one that picks the element; an extra
    // roll before it would break this test.
    SeedRecord model = m->tSeed;
    SeedStep(&model);
    const auto& g = kGroups[SeedGetLow(&model) % 5];
    const MonLvlRecord* lvl = DataTablesGetMonLvlRecord(StatsGetUnitBaseStat(m, 12, 0));
    ASSERT_NE(lvl, nullptr);
    const i32 rules = Game()->bGameType || Game()->bLadder ? 1 : 0;
    // Held in 64 bits so that multiplying by the percentage below cannot overflow.
    const i64 dm = lvl->nDM[rules][std::min<i32>(Game()->bDifficulty, 2)];
    MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_BEFORE_MODE, reinterpret_cast<void*>(uintptr_t{2}));
    i32 set = 0;
    for (const auto& h : kGroups) set += StatsGetUnitBaseStat(m, h[1], 0) != 0;
    if (!unique) {
      EXPECT_EQ(set, 0) << "a minion's copy does nothing";
      continue;
    }
    EXPECT_EQ(StatsGetUnitBaseStat(m, g[0], 0), dm * MonUModGetConstant(28) / 100);
    EXPECT_EQ(StatsGetUnitBaseStat(m, g[1], 0), dm * MonUModGetConstant(31) / 100);
    if (g[2] >= 0) {
      EXPECT_EQ(StatsGetUnitBaseStat(m, g[2], 0), 40);
    }
    // At most one, not exactly one: the division by 100 may round a small maximum down to 0, and
    // then no element is counted.
    EXPECT_LE(set, 1);
  }
}

TEST_F(MonsterModifiersEvents, MissilesOfAUniqueFlyThreeAbreast) {
  struct Case {
    const char* what;
    bool unique;
    i32 missile;
    bool firing;
    // Includes the shot itself, so 3 means two extra.
    i32 made;
  } cases[] = {{"a unique's arrow", true, 0, false, 3},
               {"a minion's arrow", false, 0, false, 1},
               {"a row without multishot", true, 7, false, 1},
               {"while the extra shots fly", true, 0, true, 1}};
  i32 dx = 0;
  for (const Case& c : cases) {
    Unit* m = WithList({29}, c.unique, dx);
    dx += 3;
    ASSERT_NE(m, nullptr) << c.what;
    // Raised by hand to put the monster in the midst of its extra shots. A shot made then adds no
    // more, which keeps the extras from multiplying.
    MonsterSetTypeFlags(m, MONSTER_TYPE_MULTISHOT_FIRING, c.firing);
    GameRoom* room = UnitGetRoom(m);
    // Missiles of earlier cases may still be in the room, so only the difference counts.
    const i32 before = MissilesIn(room);
    ASSERT_NE(FireFrom(Game(), m, c.missile), nullptr) << c.what;
    EXPECT_EQ(MissilesIn(room) - before, c.made) << c.what;
    // The flag must end as it began: lowered again after a volley of three, and left up if it was
    // up before the shot.
    EXPECT_EQ(MonsterTestTypeFlag(m, MONSTER_TYPE_MULTISHOT_FIRING), c.firing ? 1 : 0) << c.what;
  }
}

TEST_F(MonsterModifiersEvents, AUniquesMissileCarriesItsRandomElement) {
  Unit* m = WithList({27}, true);
  ASSERT_NE(m, nullptr);
  Unit* missile = FireFrom(Game(), m, 0);
  ASSERT_NE(missile, nullptr);
  i32 set = 0;
  for (i32 stat : {49, 51, 53, 55, 58}) set += StatsGetUnitBaseStat(missile, stat, 0) != 0;
  const MonLvlRecord* lvl = DataTablesGetMonLvlRecord(StatsGetUnitBaseStat(m, 12, 0));
  ASSERT_NE(lvl, nullptr);
  const i32 rules = Game()->bGameType || Game()->bLadder ? 1 : 0;
  const i64 dm = lvl->nDM[rules][std::min<i32>(Game()->bDifficulty, 2)];
  // With a maximum rounded down to 0 the count below would be 0 even though an element was chosen,
  // so this is ruled out first.
  ASSERT_GT(dm * MonUModGetConstant(31) / 100, 0) << "the kit's level row gives the element some damage";
  EXPECT_EQ(set, 1);
  Unit* gate = FireFrom(Game(), m, 8);
  if (gate) {
    for (i32 stat : {49, 51, 53, 55, 58}) EXPECT_EQ(StatsGetUnitBaseStat(gate, stat, 0), 0) << "a row that refuses it";
  }
}

// The aura by level and name seed, modelled from the rows' minimum levels.
TEST_F(MonsterModifiersEvents, TheAuraFollowsLevelAndNameSeed) {
  // The last skill is open only from level 20, where the roll is over 7 rows and not 6. kDivide
  // runs parallel to this list.
  static constexpr i32 kSkills[] = {98, 102, 108, 114, 123, 122, 118};
  static constexpr i32 kDivide[] = {6, 6, 5, 7, 8, 8, 8};
  Unit* m = WithList({30}, true);
  ASSERT_NE(m, nullptr);
  // 0 is treated as level 1, 19 and 20 lie on either side of the seventh row, and 900 passes the
  // upper limit: even 900 / 8 = 112 is cut to 99.
  for (i32 level : {0, 1, 19, 20, 45, 900})
    for (u16 seed : {u16{1}, u16{777}, u16{5382}, u16{65535}}) {
      StatsSetUnitStat(m, 12, level, 0);
      MonsterSetNameSeed(m, seed);
      const i32 own = std::max(level, 1);
      SeedRecord model{};
      // The roll starts from the name seed alone, so a monster gets the same aura each time it is
      // asked.
      SeedInit(&model, seed);
      const i32 row = static_cast<i32>(SeedRoll(&model, own >= 20 ? 7 : 6));
      i32 skill = 0, skillLevel = 0;
      MonsterChooseAura(m, &skill, &skillLevel);
      EXPECT_EQ(skill, kSkills[row]) << level << " " << seed;
      EXPECT_EQ(skillLevel, std::clamp(own / kDivide[row], 1, 99)) << level << " " << seed;
    }
  // Superunique 37 has a fixed skill, whatever its seed rolls. The level still follows that
  // skill's divisor: 40 / 8 = 5.
  MonsterSetTypeFlags(m, MONSTER_TYPE_SUPERUNIQUE, 1);
  MonsterSetUniqueIndex(m, 37);
  StatsSetUnitStat(m, 12, 40, 0);
  i32 skill = 0, level = 0;
  MonsterChooseAura(m, &skill, &level);
  EXPECT_EQ(skill, 122);
  EXPECT_EQ(level, 5);
}

TEST_F(MonsterModifiersEvents, AFallenPackMemberRisesAtMostTwice) {
  struct Case {
    const char* what;
    bool unique;
    i32 revived;
    bool blocked;
    i32 revivedAfter;
    i32 retryAfter;  // frames until the retry, -1 none
  } cases[] = {{"a plain corpse rises", false, 0, false, 1, -1},
               {"once more", false, 1, false, 2, -1},
               {"not a third time", false, 2, false, 2, -1},
               {"a unique stays down", true, 0, false, 0, -1},
               {"a covered corpse waits", false, 0, true, 0, 21}};
  i32 dx = 0;
  for (const Case& c : cases) {
    Unit* m = WithList({34}, c.unique, dx);
    dx += 3;
    ASSERT_NE(m, nullptr) << c.what;
    MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
    Keep<MonStatsRecord> keep(row);
    const i32 d = std::min<i32>(Game()->bDifficulty, 2);
    // Sets the wait before a retry: 2 gives 21 frames here and 3 gives 31 in the next test, ten
    // for each unit and one more.
    row->nAiParam[0][d] = 2;
    row->nAiParam[6][d] = 0;  // no revival armed at death
    Mode(m, 0);
    Mode(m, 12);
    ASSERT_EQ(m->dwMode, 12u) << c.what;
    // Value 1 of the AI data counts the revivals so far; at 2 the corpse stays down.
    AiGeneralSetValue(m, 1, c.revived);
    GameRoom* room = UnitGetRoom(m);
    if (c.blocked) CollisionSetFlagsAt(room, UnitGetX(m), UnitGetY(m), 0x0001);
    // Removes what dying may have armed, so that an event found later is the retry.
    EventRemoveUnitEventsOfType(Game(), m, kModifierEvent, 0);
    MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_PERIODIC, nullptr);
    // Lifted before the checks, so the square does not stay blocked for the cases that follow.
    if (c.blocked) CollisionClearFlagsAt(room, UnitGetX(m), UnitGetY(m), 0x0001);
    EXPECT_EQ(AiGeneralGetValue(m, 1), c.revivedAfter) << c.what;
    const i32 next = EventGetNextFrameOfType(m, kModifierEvent);
    if (c.retryAfter < 0) EXPECT_EQ(next, 0) << c.what;
    else EXPECT_EQ(next, Game()->nFrame + c.retryAfter) << c.what;
    if (c.revivedAfter > c.revived) {
      // Event type 2 is the monster's think; a risen monster waits 51 frames for its first.
      EXPECT_EQ(EventGetNextFrameOfType(m, 2), Game()->nFrame + 51) << c.what;
    }
  }
}

TEST_F(MonsterModifiersEvents, TheRevivalIsArmedAtDeathByChance) {
  for (i32 chance : {0, 100}) {
    Unit* m = WithList({34}, false, chance ? 3 : 0);
    ASSERT_NE(m, nullptr);
    MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
    Keep<MonStatsRecord> keep(row);
    const i32 d = std::min<i32>(Game()->bDifficulty, 2);
    row->nAiParam[0][d] = 3;
    row->nAiParam[6][d] = static_cast<i16>(chance);
    Mode(m, 0);
    const i32 next = EventGetNextFrameOfType(m, kModifierEvent);
    if (chance) EXPECT_EQ(next, Game()->nFrame + 31);
    else EXPECT_EQ(next, 0);
  }
}

TEST_F(MonsterModifiersEvents, AnAreaMonsterTakesTheAreasLevel) {
  Unit* m = WithList({14}, false);
  ASSERT_NE(m, nullptr);
  // A level set by hand, which the event has to overwrite with the area's.
  StatsSetUnitStat(m, 12, 99, 0);
  MonsterModifierEvent(Game(), m, MONSTER_MOD_EVENT_BEFORE_MODE, reinterpret_cast<void*>(uintptr_t{2}));
  const i32 area = std::max(DataTablesGetLevelMonsterLevel(MonsterGetLevelId(m),
                                                           static_cast<u8>(std::min<i32>(Game()->bDifficulty, 2)),
                                                           Game()->bExpansion != 0),
                            1);
  EXPECT_EQ(StatsGetUnitBaseStat(m, 12, 0), area);
  // Stat 19 follows the new level up to a cap: an area of 10 gives 60, and from 40 on it is 90.
  EXPECT_EQ(StatsGetUnitBaseStat(m, 19, 0), std::min(area + 50, 90));
}

TEST_F(MonsterModifiersEvents, AGetHitKnocksBackOnlyTheLivingOfItsFamily) {
  Unit* m = Spawn("husk");
  ASSERT_NE(m, nullptr);
  MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(m->dwClassId));
  Keep<u16> keep(&row->wBaseId);
  struct Case {
    const char* what;
    u16 family;
    u16 flags;
    i32 state;
    u32 mode;
    bool knocked;
  } cases[] = {{"a get-hit", 78, DMG_RESULT_GETHIT, 0, 1, true},
               {"no get-hit", 78, DMG_RESULT_HIT, 0, 1, false},
               {"another family", 79, DMG_RESULT_GETHIT, 0, 1, false},
               {"state 1 holds it", 78, DMG_RESULT_GETHIT, 1, 1, false},
               {"dying", 78, DMG_RESULT_GETHIT, 0, 0, false}};
  for (const Case& c : cases) {
    row->wBaseId = c.family;
    UnitSetState(m, 1, c.state);
    const u32 mode = m->dwMode;
    // Written directly and put back after the call, because a real request for mode 0 would kill
    // the monster the remaining cases still need.
    m->dwMode = c.mode;
    DamageRecord r{};
    r.wResultFlags = c.flags;
    MonsterMarkKnockback(m, &r);
    m->dwMode = mode;
    UnitSetState(m, 1, 0);
    EXPECT_EQ((r.wResultFlags & DMG_RESULT_KNOCKBACK) != 0, c.knocked) << c.what;
  }
}

}  // namespace
}  // namespace srvtest
