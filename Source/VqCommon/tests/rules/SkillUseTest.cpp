// Use and learn checks of skills over the sample kit: the reason codes in
// their order, the weapon sets with their one-way pairing, mana and its
// stand-ins, restrictions, charges, delays, requirements, ranged missiles and
// corpses.
#include <gtest/gtest.h>

#include <functional>

#include "ItemKit.h"
#include "../world/CollisionRooms.h"
#include "Corbel/Src/ExcelIndex.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"

namespace {

// Puts players, monsters and items of the sample kit into chosen states and compares the answers
// of the skill checks with expected codes. Most tests walk a local table of cases and make a fresh
// unit for each row, so a stat, state or item set by one row cannot reach the next. Order matters
// in a row: the unit needs its skill list before a skill is added, and the row's setup comes after
// the defaults it overrides. Skills are mostly found by name through the loaded tables. The last
// two tests stand outside the fixture, because they expect the process to exit.
constexpr i32 kRestrictState = 101;  // of group restrict
// Lifts the minimum-mana check: with this state set, Min Mana passes even at 0 mana.
constexpr i32 kFreeMinMana = 12;
// Makes hit points pay in place of mana. Phys Calc then passes with 1024 hit points and no mana at
// all.
constexpr i32 kLifeForMana = 114;
// The state alone does not block Delayed Cast; the skill's level has to give a wait as well.
constexpr i32 kDelayState = 121;
// Turns a range 3 skill held with a bow from ranged (2) to melee (1).
constexpr i32 kMeleeOnly = 42;

class SkillUse : public itemtest::ItemKit {
 protected:
  // An unknown name fails the test here but still returns the negative id, so the checks that
  // follow run on with it and may fail as a consequence.
  static i32 Id(const char* name) {
    const i32 id = ExcelIndexGetIndexFromStr(sgtDataTables.pSkillsIndex, name, 0);
    EXPECT_GE(id, 0) << name;
    return id;
  }
  // A player with mana and life to spare.
  Unit* Player(i32 cls = 0) {
    Unit* p = NewPlayer(cls);
    // SkillsAddSkill needs this list to be there; TearDown frees it through the unit.
    p->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    // Far above the thresholds the cases probe (1024 and 1280), so a row meets a mana or life
    // refusal only when its own setup lowers the value or sets a state.
    StatsSetUnitStat(p, STATS_MANA, 100000, 0);
    StatsSetUnitStat(p, STATS_HITPOINTS, 100000, 0);
    return p;
  }
  // Wears an item in three steps: the inventory slot, the location kept in the item's own data,
  // and last the update of the wielded weapon. A failed placement is reported with EXPECT, since
  // ASSERT cannot be used in a function that returns a value, and the item is returned all the
  // same.
  Unit* Equip(Unit* u, const char* code, i32 location) {
    Unit* item = NewItem(code);
    EXPECT_EQ(INVENTORYPlaceItemAtBodyLoc(u->pInventory, item, location), 1) << code;
    ITEMSDataSetBodyLocation(item, static_cast<u8>(location));
    INVENTORYUpdateWieldOnEquip(u->pInventory, item);
    return item;
  }
  // SkillsFreeList reaches the list through its unit, so this has to run before the base class
  // tears down. Units that never got a list are passed over.
  void TearDown() override {
    for (Unit* u : m_units)
      if (u->pSkills) SkillsFreeList(u);
    ItemKit::TearDown();
  }
};

// Where a row breaks two conditions at once, the expected code tells which check answers first:
// aura before passive, weapons before mana, mana before restriction, restriction before minimum
// mana. Swapping two checks in SkillsCanUseSkill would show up in these rows.
TEST_F(SkillUse, ReasonCodesInTheirOrder) {
  struct Case {
    const char* what;
    const char* skill;
    // Runs after the skill has been added and overrides the mana and life that Player gave.
    std::function<void(Unit*)> setup;
    i32 reason;
  };
  auto none = [](Unit*) {};
  const Case cases[] = {
      {"plain", "Phys Calc", none, SKILL_USE_OK},
      {"not in game", "Not In Game", none, SKILL_USE_NOT_IN_GAME},
      {"a row never in game (Portal)", "Portal", none, SKILL_USE_NOT_IN_GAME},
      {"aura before passive", "Aura Passive", none, SKILL_USE_AURA},
      {"passive", "Passive Stats", none, SKILL_USE_PASSIVE},
      {"weapons before mana", "Pair Check", [](Unit* p) { StatsSetUnitStat(p, STATS_MANA, 0, 0); },
       SKILL_USE_NO_WEAPON},
      {"mana before restrict", "Disguise Cast",
       [](Unit* p) {
         StatsSetUnitStat(p, STATS_MANA, 0, 0);
         UnitSetState(p, kRestrictState, 1);
       },
       SKILL_USE_NO_MANA},
      {"mana", "Phys Calc", [](Unit* p) { StatsSetUnitStat(p, STATS_MANA, 1023, 0); }, SKILL_USE_NO_MANA},
      {"mana enough", "Phys Calc", [](Unit* p) { StatsSetUnitStat(p, STATS_MANA, 1024, 0); }, SKILL_USE_OK},
      {"life for mana", "Phys Calc",
       [](Unit* p) {
         // Mana is emptied so that hit points alone can pay. Both are kept in 256ths of a point,
         // so 1024 is 4 points, exactly the cost.
         StatsSetUnitStat(p, STATS_MANA, 0, 0);
         StatsSetUnitStat(p, STATS_HITPOINTS, 1024, 0);
         UnitSetState(p, kLifeForMana, 1);
       },
       SKILL_USE_OK},
      {"life short", "Phys Calc",
       [](Unit* p) {
         // Mana is still 100000 here, yet NO_MANA is expected: under this state mana does not
         // count, and 1023 hit points are one unit short.
         StatsSetUnitStat(p, STATS_HITPOINTS, 1023, 0);
         UnitSetState(p, kLifeForMana, 1);
       },
       SKILL_USE_NO_MANA},
      {"disguised", "Disguise Cast",
       [](Unit* p) {
         // The same skill at 0 mana answered NO_MANA above; the flag is what lets it through.
         StatsSetUnitStat(p, STATS_MANA, 0, 0);
         p->dwFlagsEx |= UNIT_FLAGEX_DISGUISED;
       },
       SKILL_USE_OK},
      {"restrict 0 restricted", "Restrict Zero", [](Unit* p) { UnitSetState(p, kRestrictState, 1); },
       SKILL_USE_RESTRICTED},
      {"restrict 0 free", "Restrict Zero", none, SKILL_USE_OK},
      {"restrict 1", "Restrict One", [](Unit* p) { UnitSetState(p, kRestrictState, 1); }, SKILL_USE_OK},
      {"restrict 2 free", "Restrict Two", none, SKILL_USE_RESTRICTED},
      {"restrict 2 listed", "Restrict Two", [](Unit* p) { UnitSetState(p, kRestrictState, 1); }, SKILL_USE_OK},
      {"restrict before min mana", "Restrict Zero",
       [](Unit* p) {
         // At 0 mana this skill still gets as far as the restriction check, whose code is the one
         // expected.
         UnitSetState(p, kRestrictState, 1);
         StatsSetUnitStat(p, STATS_MANA, 0, 0);
       },
       SKILL_USE_RESTRICTED},
      {"min mana", "Min Mana", [](Unit* p) { StatsSetUnitStat(p, STATS_MANA, 1279, 0); }, SKILL_USE_NO_MANA},
      {"min mana met", "Min Mana", [](Unit* p) { StatsSetUnitStat(p, STATS_MANA, 1280, 0); }, SKILL_USE_OK},
      {"min mana freed", "Min Mana",
       [](Unit* p) {
         StatsSetUnitStat(p, STATS_MANA, 0, 0);
         UnitSetState(p, kFreeMinMana, 1);
       },
       SKILL_USE_OK},
      {"delay", "Delayed Cast", [](Unit* p) { UnitSetState(p, kDelayState, 1); }, SKILL_USE_DELAY},
      {"delay off", "Delayed Cast", none, SKILL_USE_OK},
      {"scroll without quantity", "Scroll Bolt", none, SKILL_USE_NO_WEAPON},
  };
  for (const Case& c : cases) {
    Unit* p = Player();
    Skill* s = SkillsAddSkill(p, Id(c.skill));
    // The row is picked by its label. If the label changed, the skill would stay at level 1, where
    // the delay is 1 - 2 = -1, and the row would no longer be refused.
    if (std::string(c.what) == "delay") {
      SkillsAddSkill(p, Id(c.skill));
      SkillsAddSkill(p, Id(c.skill));  // level 3: delay lvl-2 is 1
    }
    c.setup(p);
    EXPECT_EQ(SkillsCanUseSkill(p, s), c.reason) << c.what;
  }
  // Delay at level 1 is -1: no wait.
  Unit* p = Player();
  Skill* delayed = SkillsAddSkill(p, Id("Delayed Cast"));
  UnitSetState(p, kDelayState, 1);
  EXPECT_EQ(SkillsCanUseSkill(p, delayed), SKILL_USE_OK);
  // The table showed NO_WEAPON for this skill without a quantity. The delay state set just above
  // is still on the player and does not touch this skill.
  Skill* scroll = SkillsAddSkill(p, Id("Scroll Bolt"));
  SkillsSetQuantity(scroll, 3);
  EXPECT_EQ(SkillsCanUseSkill(p, scroll), SKILL_USE_OK);
  // A monster has no minimum mana.
  Unit* m = NewOwner(UNIT_MONSTER, 0);
  m->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  // The check is called directly, so no earlier check of SkillsCanUseSkill can decide the answer.
  EXPECT_EQ(SkillsCheckMinMana(m, SkillsAddSkill(m, Id("Min Mana"))), 1);
}

// A skill granted by an item is found by skill id and the item's unit id together. Charges are
// looked at in two places, on the skill record and in stat 204 of the item, and each gives its own
// reason code when it runs out.
TEST_F(SkillUse, ItemSkillsNeedLevelAndCharges) {
  Unit* p = Player();
  Unit* wand = NewItem("swd");
  ASSERT_EQ(INVENTORYPlaceItemInPage(p->pInventory, wand, 0, 0, 0, 0), 1);
  const i32 id = Id("Phys Calc");
  SkillsAddItemSkill(p, static_cast<i32>(wand->dwUnitId), id, 3, 5, 0);
  Skill* s = SkillsGetSkillByIdAndOwner(p, id, static_cast<i32>(wand->dwUnitId));
  ASSERT_NE(s, nullptr);
  // Builds the key under which the item keeps its charges: the skill id above, the level in the
  // low six bits. It has to match the skill's current level, so it is computed from the record and
  // not written as 3.
  const i32 layer = (id << ITEM_SKILL_LEVEL_SHIFT) + (SkillsGetLevel(p, s, 0) & 63);
  // Low byte 3 means three charges left. The upper byte is 2 in this write and in the next, so the
  // low byte alone changes the answer.
  StatsSetUnitStat(wand, 204, 0x0203, layer);
  EXPECT_EQ(SkillsCanUseSkill(p, s), SKILL_USE_OK);
  StatsSetUnitStat(wand, 204, 0x0200, layer);
  EXPECT_EQ(SkillsCanUseSkill(p, s), SKILL_USE_NO_WEAPON) << "no charge left in the low byte";
  EXPECT_EQ(SkillsHasEnoughMana(p, s), 1) << "charges, not mana";
  // Now the record and the item are both out of charges, and the code changes from NO_WEAPON to
  // NO_MANA: the record's own count is looked at first.
  SkillsSetCharges(s, 0);
  EXPECT_EQ(SkillsCanUseSkill(p, s), SKILL_USE_NO_MANA);
  // An item no longer in the inventory does not stop the skill.
  Unit* gone = NewItem("swd");
  SkillsAddItemSkill(p, static_cast<i32>(gone->dwUnitId), Id("Fire Calc"), 1, 5, 0);
  Skill* g = SkillsGetSkillByIdAndOwner(p, Id("Fire Calc"), static_cast<i32>(gone->dwUnitId));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(SkillsItemHasCharges(p, g), 1);
  // A record of level 0 answers 7.
  SkillsAddItemSkill(p, static_cast<i32>(wand->dwUnitId), Id("Hit Calc"), 0, 5, 0);
  Skill* zero = SkillsGetSkillByIdAndOwner(p, Id("Hit Calc"), static_cast<i32>(wand->dwUnitId));
  // If no record is found for level 0 there is nothing to check, so the code is compared only when
  // one exists.
  if (zero) {
    EXPECT_EQ(SkillsCanUseSkill(p, zero), SKILL_USE_NO_LEVEL);
  }
}

// The sets of a skill against the items at body locations 4 and 5: set a
// takes the first pairing it accepts, and then only set b may take the other
// hand.
TEST_F(SkillUse, WeaponSetsPairOneWay) {
  struct Case {
    const char* skill;
    // Item codes for the two hands; the loop equips a hand only when its code is not empty.
    const char* loc4;
    const char* loc5;
    i32 pass;
  };
  // Pair Check with axe and sword: set a accepts the axe at 4 first, set b then has to take the
  // sword and refuses, so the result is 0. With sword and axe, a takes the sword and b the axe,
  // giving 1. In the ammunition rows the quiver has to fit the weapon: xbw fails with aqv and
  // passes with cqv.
  const Case cases[] = {
      // Pair Check: a mele, b axe. An axe first and a sword second would pass
      // swapped; the pairing tried first decides.
      {"Pair Check", "axe", "swd", 0},
      {"Pair Check", "swd", "axe", 1},
      {"Pair Check", "", "", 0},
      {"Pair Check", "axe", "axe", 1},
      // One Hand: a wpn with b empty takes a bare hand beside no weapon.
      {"One Hand", "", "", 1},
      {"One Hand", "swd", "", 1},
      {"One Hand", "shd", "", 1},
      // Etype Check: a wpn but thrw, b shld but swrd.
      {"Etype Check", "tkn", "shd", 0},
      {"Etype Check", "swd", "shd", 1},
      {"Etype Check", "axe", "", 0},
      // Shooting weapons need ammunition unless the skill needs none.
      {"No Ammo", "bow", "", 1},
      {"Ammo Shot", "bow", "", 0},
      {"Ammo Shot", "bow", "aqv", 1},
      {"Ammo Shot", "xbw", "aqv", 0},
      {"Ammo Shot", "xbw", "cqv", 1},
      {"Phys Calc", "", "", 1},
  };
  for (const Case& c : cases) {
    Unit* p = Player();
    if (*c.loc4) Equip(p, c.loc4, 4);
    // Quivers hold 20 shots.
    if (*c.loc5) StatsSetUnitStat(Equip(p, c.loc5, 5), 70, 20, 0);
    Skill* s = SkillsAddSkill(p, Id(c.skill));
    EXPECT_EQ(SkillsCheckWeapons(p, s), c.pass) << c.skill << " " << c.loc4 << "/" << c.loc5;
    // A row that passes the weapon check must also come through the full check, which shows that
    // no other condition stood in the way.
    if (c.pass) {
      EXPECT_EQ(SkillsCanUseSkill(p, s), SKILL_USE_OK) << c.skill << " " << c.loc4 << "/" << c.loc5;
    }
  }
  // Broken or inactive items pass only the basic attack.
  Unit* p = Player();
  Unit* sword = Equip(p, "swd", 4);
  // One Hand passes both with this sword and with a bare hand, so a 0 here means that a broken
  // item fails outright and does not count as an empty hand.
  ITEMSDataSetFlags(sword, ITEMFLAG_BROKEN, 1);
  EXPECT_EQ(SkillsCheckWeapons(p, SkillsAddSkill(p, Id("One Hand"))), 0);
  // A unit without an inventory fails a skill with sets.
  Unit* bare = NewUnit(UNIT_MONSTER, 0);
  bare->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
  EXPECT_EQ(SkillsCheckWeapons(bare, SkillsAddSkill(bare, Id("One Hand"))), 0);
  EXPECT_EQ(SkillsCheckWeapons(bare, SkillsAddSkill(bare, Id("Phys Calc"))), 1);
}

// Skills 2, 4 and 5 check the hand's weapon: a throwable one for 2 and 4, a
// weapon in the other hand of a two-weapon unit for 5.
TEST_F(SkillUse, ThrowAndDualSkillsCheckTheHands) {
  struct Case {
    // Class 4 is the two-weapon class of these rows: with sword and axe, skill 5 passes for it and
    // fails for class 0.
    i32 cls;
    i32 skill;
    const char* loc4;
    const char* loc5;
    i32 pass;
  };
  // The throw rows tell the hands apart. Skill 2 looks at location 4, so class 4 passes with
  // tkn/swd and fails with swd/tkn. Skill 4 looks at location 5, so swd/tkn passes and tkn alone
  // at 4 fails. For skill 5 a shield or nothing at 5 is not enough, and skill 0 asks for no
  // weapon.
  const Case cases[] = {
      {0, 2, "tkn", "", 1}, {0, 2, "swd", "", 0},  {0, 2, "", "", 0},      {4, 2, "tkn", "swd", 1},
      {4, 2, "swd", "tkn", 0}, {0, 4, "swd", "tkn", 1}, {0, 4, "swd", "", 0},  {0, 4, "tkn", "", 0},
      {0, 5, "swd", "axe", 0}, {4, 5, "swd", "axe", 1}, {4, 5, "swd", "shd", 0}, {4, 5, "swd", "", 0},
      {0, 0, "", "", 1},
  };
  for (const Case& c : cases) {
    Unit* p = Player(c.cls);
    if (*c.loc4) Equip(p, c.loc4, 4);
    if (*c.loc5) Equip(p, c.loc5, 5);
    Skill* s = SkillsAddSkill(p, c.skill);
    EXPECT_EQ(SkillsHasWeaponForSkill(p, s), c.pass)
        << "class " << c.cls << " skill " << c.skill << " " << c.loc4 << "/" << c.loc5;
  }
  // A non-zero stat 125 makes any item a throw.
  Unit* p = Player();
  // The same sword at 4 fails skill 2 in the table, so the stat alone turns the answer.
  StatsSetUnitStat(Equip(p, "swd", 4), 125, 1, 0);
  EXPECT_EQ(SkillsHasWeaponForSkill(p, SkillsAddSkill(p, 2)), 1);
}

TEST_F(SkillUse, LearnAndStatRequirements) {
  const i32 late = Id("Learned Late");  // level 10; Ama Strike, Mastery, Nova
  Unit* p = Player();
  EXPECT_EQ(SkillsGetRequiredLevel(late), 10);
  // An id without a row answers the largest i32, a level that no unit gets past.
  EXPECT_EQ(SkillsGetRequiredLevel(-1), 0x7FFFFFFF);
  EXPECT_EQ(SkillsGetNextLevelRequirement(p, late), 10);
  EXPECT_EQ(SkillsGetNextLevelRequirement(p, 100000), 0x7FFFFFFF);
  // The missing skills are the reason, not the level: the level is left alone until this same call
  // passes below.
  EXPECT_EQ(SkillsCanLearn(p, late), 0);
  SkillsAddSkill(p, Id("Ama Strike"));
  SkillsAddSkill(p, Id("Ama Mastery"));
  EXPECT_EQ(SkillsCanLearn(p, late), 0) << "two of three";
  SkillsAddSkill(p, Id("Ama Nova"));
  EXPECT_EQ(SkillsCanLearn(p, late), 1);
  SkillsAddSkill(p, late);
  SkillsAddSkill(p, late);
  // Two levels are held by now, so the next one asks for 10 + 2 = 12.
  EXPECT_EQ(SkillsGetNextLevelRequirement(p, late), 12);
  StatsSetUnitStat(p, 12, 11, 0);
  EXPECT_EQ(SkillsCanLearn(p, late), 0) << "level 11 below the next 12";
  EXPECT_EQ(SkillsCanLearn(p, Id("Phys Calc")), 1);
  EXPECT_EQ(SkillsCanLearn(p, -1), 0);

  struct Stats {
    i32 level, str, dex, intl, vit, meets;
  };
  // The first row meets each requirement exactly, and every other row is one short in a single
  // stat. This pins each comparison as "at least" and tests it alone.
  const Stats stats[] = {
      {10, 20, 30, 40, 50, 1}, {9, 20, 30, 40, 50, 0}, {10, 19, 30, 40, 50, 0},
      {10, 20, 29, 40, 50, 0}, {10, 20, 30, 39, 50, 0}, {10, 20, 30, 40, 49, 0},
  };
  for (const Stats& s : stats) {
    Unit* q = Player();
    StatsSetUnitStat(q, 12, s.level, 0);
    StatsSetUnitStat(q, 0, s.str, 0);
    // Stat ids do not follow the column order: dexterity is 2 and intl is 1.
    StatsSetUnitStat(q, 2, s.dex, 0);
    StatsSetUnitStat(q, 1, s.intl, 0);
    StatsSetUnitStat(q, 3, s.vit, 0);
    EXPECT_EQ(SkillsMeetsStatRequirements(q, late), s.meets) << s.level << " " << s.str << " " << s.dex;
  }
  EXPECT_EQ(SkillsMeetsStatRequirements(p, Id("Not In Game")), 0);
  EXPECT_EQ(SkillsIsEnhanceable(-1), 0);
}

TEST_F(SkillUse, RangeTypeAndRangedMissiles) {
  Unit* p = Player();
  // The answers are 2 for ranged, 1 for melee and 0 when there is no unit.
  EXPECT_EQ(SkillsGetRangeType(p, SkillsAddSkill(p, Id("Throw Calc"))), 2);
  EXPECT_EQ(SkillsGetRangeType(p, SkillsAddSkill(p, 0)), 1);
  EXPECT_EQ(SkillsGetRangeType(nullptr, nullptr), 0);
  // Range 3 follows the weapon; the melee-only state makes a player's melee.
  const i32 either = Id("Either Range");
  EXPECT_EQ(SkillsGetRangeType(p, SkillsAddSkill(p, either)), 1);
  Unit* archer = Player();
  Equip(archer, "bow", 4);
  archer->dwMode = 7;  // the class is read in an attack mode
  Skill* s = SkillsAddSkill(archer, either);
  EXPECT_EQ(SkillsGetRangeType(archer, s), 2);
  UnitSetState(archer, kMeleeOnly, 1);
  EXPECT_EQ(SkillsGetRangeType(archer, s), 1);

  // A marker value: with neither stat set the function answers 0 and has to leave the output
  // untouched.
  i32 value = -5;
  EXPECT_EQ(UnitGetRangedMissileType(nullptr, &value), 0);
  Unit* m = NewUnit(UNIT_MONSTER, 0);
  EXPECT_EQ(UnitGetRangedMissileType(m, &value), 0);
  EXPECT_EQ(value, -5);
  StatsSetUnitStat(m, 158, 3, 0);
  EXPECT_EQ(UnitGetRangedMissileType(m, &value), 41);
  EXPECT_EQ(value, 3);
  // Stat 158 still holds 3, so missile 27 with value 9 shows that stat 157 wins when both are set.
  StatsSetUnitStat(m, 157, 9, 0);
  EXPECT_EQ(UnitGetRangedMissileType(m, &value), 27);
  EXPECT_EQ(value, 9);
}

TEST_F(SkillUse, UsableCorpses) {
  // The kit's skeleton (0) may be selected as a corpse; the wolf (1) is soft
  // but not selectable.
  struct Case {
    i32 cls;
    u32 mode;
    // Expected answers of the checks; -1 in the last two columns means that the row does not test
    // that call.
    i32 usable, soft, targeted, targetedDying;
  };
  // The skeleton is usable in mode 12 but not in modes 0 and 1. The wolf is in mode 12 as well,
  // and still even the soft check answers 0, because a corpse that cannot be selected is refused
  // first or last alike.
  const Case cases[] = {
      {0, 12, 1, 0, -1, -1}, {0, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 0, 0}, {1, 12, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Unit* m = NewUnit(UNIT_MONSTER, c.cls);
    m->dwMode = c.mode;
    EXPECT_EQ(MonsterIsUsableCorpse(m), c.usable) << c.cls << " " << c.mode;
    EXPECT_EQ(MonsterIsUsableCorpseEx(m), c.usable);
    EXPECT_EQ(MonsterIsUsableSoftCorpse(m), c.soft);
    if (c.targeted >= 0) {
      EXPECT_EQ(MonsterCorpseCanBeTargeted(m, 0), c.targeted);
    }
    if (c.targetedDying >= 0) {
      EXPECT_EQ(MonsterCorpseCanBeTargeted(m, 1), c.targetedDying);
    }
  }
  Unit* player = Player();
  // The mode that makes the skeleton usable does nothing for a player; the unit type decides.
  player->dwMode = 12;
  EXPECT_EQ(MonsterIsUsableCorpse(player), 0);
  EXPECT_EQ(MonsterIsUsableCorpse(nullptr), 0);
}

// The point two squares past the target along the line from the unit, moved
// to the nearest free square when blocked, needing a clear line.
TEST_F(SkillUse, PointBehindTarget) {
  collision_test::World world;
  // Room coordinates count five squares each: 40 * 5 = 200, and 4 * 5 = 20 squares across.
  GameRoom* room = world.AddRoom(40, 40, 4, 4);  // squares 200..219
  world.Build();
  struct Case {
    const char* what;
    i32 tx, ty;               // the path's target point
    std::vector<std::pair<i32, i32>> walls;
    u16 bits;
    i32 result, x, y;         // x, y -1: any free square but the blocked one
  };
  // Straight line: from 205 to 209 the offset is 4 and the distance 4, so 2 * 4 / 4 = 2 squares
  // are added, giving 211. On the diagonal whole-number division leaves 8 / 6 = 1 on each axis,
  // giving 210, 210. A target on the unit itself has no direction, and the answer is 0.
  const Case cases[] = {
      {"open", 209, 205, {}, 0, 1, 211, 205},
      {"diagonal", 209, 209, {}, 0, 1, 210, 210},  // distance 6: 2 * 4 / 6
      {"on the unit", 205, 205, {}, 0, 0, 0, 0},
      {"blocked point moves", 209, 205, {{211, 205}}, COL_BLOCK_WALK, 1, -1, -1},
      {"door on the line", 209, 205, {{207, 205}}, COL_DOOR, 0, 0, 0},
      {"missile wall on the line", 209, 205, {{208, 205}}, COL_BLOCK_MISSILE, 0, 0, 0},
      {"vision wall is no block", 209, 205, {{208, 205}}, COL_BLOCK_VISION, 1, 211, 205},
  };
  for (const Case& c : cases) {
    for (auto [wx, wy] : c.walls) CollisionSetFlagsAt(room, wx, wy, c.bits);
    Unit* p = Player();
    UnitPath* path = PathCreate(nullptr, room, 205, 205, p, 0);
    ASSERT_NE(path, nullptr);
    PathSetTargetCoords(path, c.tx, c.ty);
    i32 x = 0, y = 0;
    // With no target unit, the point set on the path is what is aimed at.
    EXPECT_EQ(SkillsFindPointBehindTarget(p, nullptr, &x, &y), c.result) << c.what;
    if (c.result && c.x >= 0) {
      EXPECT_EQ(x, c.x) << c.what;
      EXPECT_EQ(y, c.y) << c.what;
    } else if (c.result) {
      // Which free square gets chosen is not pinned, just that it is not the wall and has none of
      // the tested collision bits.
      EXPECT_FALSE(x == c.walls[0].first && y == c.walls[0].second) << c.what;
      EXPECT_EQ(CollisionTestPattern(room, x, y, 0, 0x1C09), 0u) << c.what;
    }
    EXPECT_EQ(SkillsIsPointOutsideTown(p, 211, 205), 1) << "a room of no town level";
    EXPECT_EQ(SkillsIsPointOutsideTown(p, 500, 500), 0) << "no room there";
    UnitRemoveFromRoom(p);
    PathFree(nullptr, path);
    // The player lives on until TearDown, so it must not keep a pointer to the freed path.
    p->hPath = nullptr;
    // The room is shared by all rows. A door left at 207, 205 would still stop the last row, which
    // expects a clear line.
    for (auto [wx, wy] : c.walls) CollisionClearFlagsAt(room, wx, wy, c.bits);
  }
}

// The target is given a null room and stands at 10, 10. EXPECT_EXIT runs the call in a child
// process, so the exit with code 255 happens there and the units are still freed here.
TEST(SkillUseDeathTest, PointBehindTargetOutsideEveryRoomHalts) {
  Unit* p = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
  Unit* target = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
  UnitAllocStaticPath(target, __FILE__, __LINE__);
  UnitSetStaticPosition(target, nullptr, 10, 10);
  i32 x = 0, y = 0;
  EXPECT_EXIT(SkillsFindPointBehindTarget(p, target, &x, &y), testing::ExitedWithCode(255), "");
  UnitFreeStaticPath(target, __FILE__, __LINE__);
  UnitFree(target, __FILE__, __LINE__);
  UnitFree(p, __FILE__, __LINE__);
}

// A null skill is a halt with code 255, not one of the reason codes, so callers have to test for a
// missing skill themselves.
TEST(SkillUseDeathTest, NullRecordsHalt) {
  Unit* p = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
  EXPECT_EXIT(SkillsCanUseSkill(p, nullptr), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(SkillsHasEnoughMana(p, nullptr), testing::ExitedWithCode(255), "");
  UnitFree(p, __FILE__, __LINE__);
}

}  // namespace
