// Skill lists over the sample kit: which record an id resolves to, levels with
// their bonuses and caps, removal and its hands, passive lists, the mode maps
// of shape-shifted forms, target reseeds and sequence ids.
#include <gtest/gtest.h>

#include "ItemKit.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"

namespace {

constexpr i32 kAttack = 0;          // maxlvl 1
constexpr i32 kSummonWolf = 5;      // a monster sequence slot of the skeleton
constexpr i32 kAmaStrike = 6;       // Amazon class skill
constexpr i32 kAmaMastery = 7;      // passive state 174
constexpr i32 kSorStrike = 10;      // Sorceress class skill
constexpr i32 kSequenceStrike = 38;  // seqnum 1
constexpr i32 kFiller = 199;
constexpr i32 kMasteryState = 174;  // the masteries' own, without an overlay

class SkillListKit : public itemtest::ItemKit {
 protected:
  // NewUnit alone leaves a unit without a skill list, and adding a skill to such a unit returns
  // null. Units made through Player and Monster therefore get an empty list here.
  Unit* WithSkills(Unit* u) {
    u->pSkills = SkillsAllocList(nullptr, __FILE__, __LINE__);
    return u;
  }
  Unit* Player(i32 cls = 0) { return WithSkills(NewUnit(UNIT_PLAYER, cls)); }
  Unit* Monster(i32 cls = 0) { return WithSkills(NewUnit(UNIT_MONSTER, cls)); }
  // An item-granted record as an item's "+skill" leaves it: not charged.
  Skill* ItemRecord(Unit* u, i32 id, i32 item, i32 level) {
    // The arguments run owner item, skill id, level, charges, and a last flag that removes the
    // record when it is 1. The record is then looked up by id and owner. The unit must be a player
    // and the level above 0, or no record is made and the lookup gives null.
    SkillsAddItemSkill(u, item, id, level, 0, 0);
    Skill* s = SkillsGetSkillByIdAndOwner(u, id, item);
    // Cleared by hand because SkillsGetUnitSkill passes over records that have this flag set.
    s->bCharged = 0;
    return s;
  }
};

TEST_F(SkillListKit, ResolvesOwnRecordsBeforeItemRecordsAndNeverCharged) {
  struct Case {
    const char* what;
    std::vector<std::pair<i32, i32>> records;  // (owner, level); owner -1 own, 900+ charged items
    i32 expected;                              // index into records, -1 none
  };
  const Case cases[] = {
      {"own after item", {{501, 7}, {-1, 1}}, 1},
      {"own before item", {{-1, 1}, {501, 7}}, 0},
      {"higher item level", {{501, 2}, {502, 5}, {503, 3}}, 1},
      {"tie keeps the first", {{501, 4}, {502, 4}}, 0},
      {"charged only", {{901, 9}}, -1},
      {"charged is passed over", {{901, 9}, {502, 2}}, 1},
  };
  for (const Case& c : cases) {
    // A new player for each case, so records from an earlier case cannot be the ones that resolve.
    Unit* p = Player();
    std::vector<Skill*> made;
    for (auto [owner, level] : c.records) {
      if (owner < 0) {
        Skill* s = SkillsAddSkill(p, kAmaStrike);
        // Written straight into the record, which sets the level without going through the maximum
        // or the passive list.
        s->nSkillLevel = level;
        made.push_back(s);
      } else if (owner >= 900) {
        // Ten charges, and bCharged is left as the add set it, unlike in ItemRecord. The record
        // must lose to an uncharged one whatever its level: 901 at level 9 yields to 502 at level
        // 2.
        SkillsAddItemSkill(p, owner, kAmaStrike, level, 10, 0);
        made.push_back(SkillsGetSkillByIdAndOwner(p, kAmaStrike, owner));
      } else {
        made.push_back(ItemRecord(p, kAmaStrike, owner, level));
      }
    }
    // Compared by pointer, since all the records share one id. An own record wins at any level, so
    // own level 1 beats item level 7. Among items the highest level wins: levels 2, 5 and 3 give
    // index 1.
    EXPECT_EQ(SkillsGetUnitSkill(p, kAmaStrike), c.expected < 0 ? nullptr : made[c.expected]) << c.what;
  }
}

TEST_F(SkillListKit, AddingAtTheMaximumRaisesOnlyMonsters) {
  Unit* p = Player();
  Unit* m = Monster();
  // The first pass makes the records at level 1, which is already this skill's maximum. The next
  // two leave the player at 1 and take the monster to 2 and then 3.
  for (i32 i = 0; i < 3; ++i) {
    SkillsAddSkill(p, kAttack);
    SkillsAddSkill(m, kAttack);
  }
  EXPECT_EQ(SkillsGetOwnBaseLevel(p, kAttack), 1);
  EXPECT_EQ(SkillsGetOwnBaseLevel(m, kAttack), 3);
  // One record each: the level rose in place.
  EXPECT_EQ(SkillsGetFirstSkill(p->pSkills)->pNextSkill, nullptr);
  // Bad ids and units without lists make nothing.
  EXPECT_EQ(SkillsAddSkill(p, -1), nullptr);
  EXPECT_EQ(SkillsAddSkill(p, 100000), nullptr);
  EXPECT_EQ(SkillsAddSkill(NewUnit(UNIT_PLAYER), kAttack), nullptr);
  EXPECT_EQ(SkillsAddSkill(nullptr, kAttack), nullptr);
}

TEST_F(SkillListKit, LevelsTakeTheirBonusesWithinTheCaps) {
  Unit* p = Player(0);
  Skill* own = SkillsAddSkill(p, kAmaStrike);
  Skill* other = SkillsAddSkill(p, kSorStrike);
  Skill* item = ItemRecord(p, kAmaStrike, 501, 4);
  // The last argument is the stat's layer. For stat 97 it is the skill id, so each bonus reaches
  // one skill; for stat 83 below it is the class.
  StatsSetUnitStat(p, 97, 5, kAmaStrike);
  StatsSetUnitStat(p, 97, 5, kSorStrike);
  EXPECT_EQ(SkillsGetLevel(p, own, 1), 1 + 3) << "a class skill takes at most 3 from stat 97";
  EXPECT_EQ(SkillsGetLevel(p, other, 1), 1 + 5) << "another class's skill takes all of it";
  EXPECT_EQ(SkillsGetLevel(p, item, 1), 4) << "item records get no bonus levels";
  StatsSetUnitStat(p, 83, 2, 0);  // the class's skills
  StatsSetUnitStat(p, 127, 1, 0);  // all skills
  EXPECT_EQ(SkillsGetLevel(p, own, 1), 1 + 3 + 2 + 1);
  EXPECT_EQ(SkillsGetLevel(p, other, 1), 1 + 5 + 1);
  // A last argument of 0 asks for the level without bonuses, so the 6 levels gained above drop
  // out.
  EXPECT_EQ(SkillsGetLevel(p, own, 0), 1);
  // Setting replaces the earlier 1 in stat 127, so the sum is 1 + 3 + 2 - 50 = -44, which is held
  // at 0.
  StatsSetUnitStat(p, 127, -50, 0);
  EXPECT_EQ(SkillsGetLevel(p, own, 1), 0) << "never negative";
  StatsSetUnitStat(p, 127, 100000, 0);
  // The sum would be 1 + 3 + 2 + 100000. With bonuses the ceiling comes from the level table and
  // not from the skill's own maximum.
  EXPECT_EQ(SkillsGetLevel(p, own, 1), static_cast<i32>(DataTablesGetMaxLevel(0)));
  // A monster's own level-1 skill takes at most 3 from stat 97.
  Unit* m = Monster();
  Skill* ms = SkillsAddSkill(m, kAmaStrike);
  StatsSetUnitStat(m, 97, 5, kAmaStrike);
  EXPECT_EQ(SkillsGetLevel(m, ms, 1), 4);
  EXPECT_EQ(SkillsGetBonusLevels(nullptr, ms), 0);
  EXPECT_EQ(SkillsGetLevel(nullptr, ms, 1), 0);
}

TEST_F(SkillListKit, LoweringTheLastLevelRemovesTheSkillItsHandAndItsPassiveList) {
  Unit* p = Player(0);
  // Gives the attack and the class's starting skills, and puts the attack in both hands. The
  // mastery is therefore at level 1 before the next add.
  SkillsInitPlayerSkills(p);
  Skill* attack = SkillsGetSkillByIdAndOwner(p, kAttack, -1);
  ASSERT_NE(attack, nullptr);
  ASSERT_NE(SkillsGetUnitSkill(p, kAmaMastery), nullptr);  // the Amazon's Skill 5
  SkillsAddSkill(p, kAmaMastery);                           // level 2
  SkillsSetLeftSkill(p, kAmaMastery, -1);
  EXPECT_TRUE(UnitHasState(p, kMasteryState));
  // Fatal on failure, because the stat reads further down use this list.
  ASSERT_NE(StatsGetListWithState(p, kMasteryState), nullptr);

  SkillsLowerSkillLevel(p, kAmaMastery, 0, 0);
  EXPECT_EQ(SkillsGetOwnBaseLevel(p, kAmaMastery), 1);
  EXPECT_TRUE(UnitHasState(p, kMasteryState)) << "a skill still known keeps its passive state";
  // Losing a level also counts as a change: the list must now say 1 where it said 2.
  EXPECT_EQ(StatsListGetStat(StatsGetListWithState(p, kMasteryState), STATS_PASSIVE_LEVEL, 0), 1);

  // Set again so that the mastery is in the left hand when its record goes, whatever the first
  // lowering did to the hand.
  SkillsSetLeftSkill(p, kAmaMastery, -1);
  SkillsLowerSkillLevel(p, kAmaMastery, 0, 0);
  EXPECT_EQ(SkillsGetUnitSkill(p, kAmaMastery), nullptr);
  // The emptied hand falls back to the player's own attack record.
  EXPECT_EQ(UnitGetLeftSkill(p), attack);
  EXPECT_FALSE(UnitHasState(p, kMasteryState));
  EXPECT_EQ(StatsGetListWithState(p, kMasteryState), nullptr);

  // Removing the attack itself leaves no hand on a freed record.
  SkillsRemoveSkill(p, kAttack, 0);
  // With the attack gone there is no record to fall back on, so both hands become null.
  EXPECT_EQ(UnitGetLeftSkill(p), nullptr);
  EXPECT_EQ(UnitGetRightSkill(p), nullptr);
}

TEST_F(SkillListKit, PassiveListIsRebuiltOnlyForANewLevel) {
  Unit* p = Player(0);
  SkillsAddSkill(p, kAmaMastery);
  StatList* list = StatsGetListWithState(p, kMasteryState);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_SKILL, 0), kAmaMastery);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_LEVEL, 0), 1);
  // A marker that a rebuild would overwrite with the skill id. If it is still there, the refresh
  // left the list alone.
  StatsListSetStat(list, STATS_PASSIVE_SKILL, 999, 0);
  SkillsRefreshPassiveList(p, kAmaMastery);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_SKILL, 0), 999) << "same level: untouched";
  SkillsAddSkill(p, kAmaMastery);
  // The rise from 1 to 2 refills the same list object, so the pointer stays valid and the marker
  // is replaced.
  EXPECT_EQ(StatsGetListWithState(p, kMasteryState), list);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_SKILL, 0), kAmaMastery);
  EXPECT_EQ(StatsListGetStat(list, STATS_PASSIVE_LEVEL, 0), 2);
  // A level of 0 drops the list.
  SkillsSetLevel(p, kAmaMastery, 0, 0, 0, 0);
  EXPECT_EQ(StatsGetListWithState(p, kMasteryState), nullptr);
}

TEST_F(SkillListKit, HandsTakeOnlyRecordsThatExist) {
  Unit* p = Player(0);
  SkillsInitPlayerSkills(p);
  Skill* attack = UnitGetLeftSkill(p);
  ASSERT_NE(attack, nullptr);
  EXPECT_EQ(UnitGetRightSkill(p), attack);
  // Ids come in requests: a bad one, or one the player lacks, changes nothing.
  for (i32 id : {-1, 100000, 0x7FFFFFFF, kSorStrike, kAmaStrike}) {
    SkillsSetLeftSkill(p, id, -1);
    SkillsSetRightSkill(p, id, -1);
    EXPECT_EQ(UnitGetLeftSkill(p), attack) << id;
    EXPECT_EQ(UnitGetRightSkill(p), attack) << id;
  }
  // The counterpart to the refusals above: the second record in the list is one the player has, so
  // the hand must change. Without this, a setter that did nothing would pass.
  SkillsSetRightSkill(p, SkillsGetSkillId(SkillsGetFirstSkill(p->pSkills)->pNextSkill), -1);
  EXPECT_EQ(UnitGetRightSkill(p), SkillsGetFirstSkill(p->pSkills)->pNextSkill);
}

TEST_F(SkillListKit, ModeMapsFollowTheMonsterModeSetsAndRefuseModesBeyondThem) {
  // In the first table cls is the monster class taken as a form; in the second it is the player's
  // class. The mode is unsigned, so 0xFFFFFFFF stands for a request of -1 and must be refused like
  // any number that is too large.
  struct Case {
    u32 mode;
    i32 cls;
    u32 expected;
  };
  // Class 0 (skeleton) has DT NU WL GH A1 A2 DD; class 1 (wolf) lacks A2 and
  // has RN; -1 has no row.
  const Case toMonster[] = {{0, 0, 0},  {3, 0, 2},  {3, 1, 15}, {8, 0, 5},  {8, 1, 4},  {10, 0, 4},
                            {9, 1, 3},  {12, 0, 1}, {4, 0, 3},  {19, 0, 1}, {0, -1, 1}, {2, -1, 1},
                            {20, 0, 1}, {0xFFFFFFFF, 1, 1}};
  // Player mode 3 gives the wolf 15, its run, but the skeleton has none and walks with 2. Mode 8
  // gives the skeleton 5, its second attack, and the wolf falls back to 4. A class without a row
  // gives 1 even for mode 0.
  for (const Case& c : toMonster)
    EXPECT_EQ(UnitGetMonsterModeFromPlayerMode(c.mode, c.cls), c.expected) << c.mode << " " << c.cls;
  // The way back depends on the class too: monster mode 4 becomes 12 for class 6 and 7 for class
  // 0. Modes 16 and up give 1.
  const Case toPlayer[] = {{4, 6, 12}, {4, 0, 7}, {15, 0, 3}, {14, 0, 18}, {16, 0, 1}, {0xFFFFFFFF, 6, 1}};
  for (const Case& c : toPlayer)
    EXPECT_EQ(UnitGetPlayerModeFromMonsterMode(c.mode, c.cls), c.expected) << c.mode << " " << c.cls;
}

TEST_F(SkillListKit, TheSameTargetTwiceGivesSeedsSevenApart) {
  Unit* p = Player(0);
  Skill* s = SkillsAddSkill(p, kAmaStrike);
  Unit* other = NewUnit(UNIT_MONSTER, 0);
  (void)other;
  SkillsReseedForTarget(p, 1, kAmaStrike);
  // The unit type sits above the low 16 bits and the unit id is added to it. Here the key is the
  // player's own.
  const u32 key = (UNIT_PLAYER << 16) + p->dwUnitId;
  EXPECT_EQ(static_cast<u32>(SkillsGetSkillVar2(s)), key);
  EXPECT_EQ(SeedGetLow(&p->tSeed), key);
  SkillsReseedForTarget(p, 1, kAmaStrike);
  // The skill's second variable remembers the last key. Meeting the same key again stores it plus
  // 7 and seeds with that, so a repeated use does not replay the same random numbers.
  EXPECT_EQ(static_cast<u32>(SkillsGetSkillVar2(s)), key + 7);
  EXPECT_EQ(SeedGetLow(&p->tSeed), key + 7);
  // Without a path the point key is 0, a new target.
  SkillsReseedForTarget(p, 0, kAmaStrike);
  // A different key replaces the stored one outright; nothing of the added 7 carries over.
  EXPECT_EQ(SkillsGetSkillVar2(s), 0);
}

TEST_F(SkillListKit, SequenceIdsComeFromTheRowOrTheMonsterSlot) {
  Unit* p = Player(0);
  Unit* skeleton = Monster(0);
  Unit* wolf = Monster(1);
  struct Case {
    Unit* unit;
    i32 skill;
    i32 expected;
  };
  const Case cases[] = {
      {p, kSequenceStrike, 1}, {p, kAmaStrike, 0}, {p, kFiller, 0},  {skeleton, kSummonWolf, 1},
      {skeleton, kAttack, 0},  {wolf, kSummonWolf, 0}, {wolf, kAmaStrike, 0},
  };
  // Skill 5 gives 1 on the skeleton, whose class has it in a sequence slot, and 0 on the wolf,
  // whose class does not. For the player the number comes from the skill's row.
  for (const Case& c : cases) {
    Skill* s = SkillsAddSkill(c.unit, c.skill);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SkillsGetSequenceId(c.unit, s), c.expected) << c.skill;
  }
  EXPECT_EQ(SkillsGetSequenceId(nullptr, SkillsGetUnitSkill(p, kSequenceStrike)), 0);
  EXPECT_EQ(SkillsGetSequenceId(p, nullptr), 0);
}

TEST_F(SkillListKit, TableAnswersForGoodAndBadIds) {
  struct Case {
    i32 id;
    i32 maxLevel;
    i32 cls;
    i32 passive;
  };
  const Case cases[] = {{kAttack, 1, 7, 0},        {kAmaStrike, 20, 0, 0}, {kAmaMastery, 20, 0, kMasteryState},
                        {kSorStrike, 20, 1, 0},    {-1, 20, 7, 0},         {100000, 20, 7, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(SkillsGetMaxLevel(c.id), c.maxLevel) << c.id;
    EXPECT_EQ(SkillsGetClass(c.id), c.cls) << c.id;
    // Starts at a value no case expects, which shows that the class is written even when the call
    // returns false: a bad id still yields 7, meaning no class.
    i32 cls = -5;
    EXPECT_EQ(SkillsGetClassEx(c.id, &cls), c.cls != 7) << c.id;
    EXPECT_EQ(cls, c.cls);
    EXPECT_EQ(SkillsGetPassiveState(c.id), c.passive) << c.id;
  }
  // The class lists hold each class's skills in table order.
  ASSERT_GT(SkillsGetCountByClass(0), 0);
  EXPECT_EQ(SkillsGetClassSkillByIndex(0, 0), kAmaStrike);
  // The count itself is one past the last valid index.
  EXPECT_EQ(SkillsGetClassSkillByIndex(0, SkillsGetCountByClass(0)), -1);
  EXPECT_EQ(SkillsGetCountByClass(7), 0);
  EXPECT_EQ(SkillsGetClassSkillByIndex(-1, 0), -1);
}

TEST_F(SkillListKit, NewRecordsAnimateWithTheirUnitsMode) {
  Unit* assassin = Player(6);
  SkillsInitPlayerSkills(assassin);  // Summon Wolf is its Skill 5
  // The same skill gives 16 here and 10 for the amazon below, so the mode depends on the unit's
  // class as well as on the row.
  EXPECT_EQ(SkillsGetSkillModeEx(SkillsGetUnitSkill(assassin, kSummonWolf)), 16);
  Unit* amazon = Player(0);
  EXPECT_EQ(SkillsGetSkillModeEx(SkillsAddSkill(amazon, kSummonWolf)), 10);
  EXPECT_EQ(SkillsGetSkillModeEx(SkillsAddSkill(amazon, kSequenceStrike)), 18);
  Unit* m = Monster(0);
  EXPECT_EQ(SkillsGetSkillModeEx(SkillsAddSkill(m, kSequenceStrike)), 4) << "its monanim";
  Skill* s = SkillsAddSkill(m, kAmaStrike);
  // Both refused values come before the check, one just above the range and one below it, so the
  // mode must still be the 0 it started with.
  SkillsSetSkillMode(s, 33);
  SkillsSetSkillMode(s, -1);
  EXPECT_EQ(SkillsGetSkillModeEx(s), 0) << "modes outside 0..32 are not taken";
  SkillsSetSkillMode(s, 32);
  EXPECT_EQ(SkillsGetSkillModeEx(s), 32);
}

TEST_F(SkillListKit, ItemSkillsComeAndGoWithTheirItem) {
  Unit* p = Player(0);
  SkillsInitPlayerSkills(p);
  Skill* attack = UnitGetLeftSkill(p);
  SkillsAddItemSkill(p, 600, kSequenceStrike, 3, 12, 0);
  Skill* s = SkillsGetSkillByIdAndOwner(p, kSequenceStrike, 600);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->eMode, 18);
  SkillsAddItemSkill(p, 601, kSorStrike, 1, 0, 0);
  EXPECT_EQ(SkillsGetSkillByIdAndOwner(p, kSorStrike, 601)->eMode, 8);
  SkillsAddItemSkill(p, 602, kAmaMastery, 1, 0, 0);
  EXPECT_EQ(SkillsGetSkillByIdAndOwner(p, kAmaMastery, 602)->eMode, 10) << "no anim: cast";
  i32 owner = 0, id = 0, level = 0, charges = 0;
  EXPECT_EQ(SkillsGetItemSkillInfo(s, &owner, &id, &level, &charges), 1);
  EXPECT_EQ(owner, 600);
  EXPECT_EQ(id, kSequenceStrike);
  EXPECT_EQ(level, 3);
  EXPECT_EQ(charges, 12);
  EXPECT_EQ(SkillsGetItemSkillInfo(attack, &owner, nullptr, nullptr, nullptr), 0);
  // The record goes into the right hand and also becomes the used skill, so its removal has two
  // references to clear.
  SkillsSetRightSkill(p, kSequenceStrike, 600);
  UnitSetUsedSkill(p, s);
  EXPECT_EQ(UnitGetRightSkill(p), s);
  // The final 1 removes the record that matches item and skill. The right hand then returns to the
  // attack, while the used skill becomes null with no fallback.
  SkillsAddItemSkill(p, 600, kSequenceStrike, 3, 0, 1);
  EXPECT_EQ(SkillsGetSkillByIdAndOwner(p, kSequenceStrike, 600), nullptr);
  EXPECT_EQ(UnitGetRightSkill(p), attack);
  EXPECT_EQ(UnitGetUsedSkill(p), nullptr);
  // Monsters and level 0 take none.
  Unit* m = Monster();
  SkillsAddItemSkill(m, 600, kAmaStrike, 1, 0, 0);
  SkillsAddItemSkill(p, 603, kAmaStrike, 0, 0, 0);
  EXPECT_EQ(SkillsGetFirstSkill(m->pSkills), nullptr);
  EXPECT_EQ(SkillsGetSkillByIdAndOwner(p, kAmaStrike, 603), nullptr);
}

}  // namespace
