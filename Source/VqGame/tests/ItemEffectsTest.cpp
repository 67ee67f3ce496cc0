// What items do to their holder: life kept in proportion to a changed
// maximum, worn items switched off and on by their requirements, and items
// that change nothing while the holder is in state 7.
#include "ItemModeKit.h"
#include "VqGame/GAME/Game.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqGame/SKILLS/Skills.h"

namespace srvtest {
namespace {

constexpr i32 kPoint = 256;

class ItemEffects : public ItemModeKit {
 protected:
  void Vitals(i32 maxLife, i32 life) {
    StatsSetUnitStat(m_player, STATS_MAXHP, maxLife * kPoint, 0);
    StatsSetUnitStat(m_player, STATS_HITPOINTS, life * kPoint, 0);
  }
  // A cursor item of the code giving the stat, equipped at the location.
  Unit* Wear(const char* code, i32 location, i32 stat, i32 value) {
    Unit* item = OnCursor(code);
    if (!item) return nullptr;
    StatsSetUnitStat(item, stat, value, 0);
    EXPECT_TRUE(ItemModeEquipItem(m_game, m_player, item->dwUnitId, location, 1, nullptr)) << code;
    return item;
  }
};

TEST_F(ItemEffects, LifeFollowsItsMaximumInProportion) {
  struct Case {
    const char* name;
    i32 oldMax, newMax, life, want;
  } cases[] = {
      {"200 to 300 points with 100 points of life", 200 * kPoint, 300 * kPoint, 100 * kPoint, 150 * kPoint},
      {"no life stays none", 200 * kPoint, 300 * kPoint, 0, 0},
      {"a maximum of a point or less divides by a point", kPoint / 2, 2 * kPoint, kPoint / 2, kPoint},
      {"never above the new maximum", 300 * kPoint, 100 * kPoint, 300 * kPoint, 100 * kPoint},
      {"at least one", 300 * kPoint, 1, 10, 1},
  };
  for (const Case& c : cases) {
    StatsSetUnitStat(m_player, STATS_HITPOINTS, c.life, 0);
    ItemModeOnStatChanged(m_game, m_player, nullptr, StatKey(STATS_MAXHP, 0), c.oldMax, c.newMax);
    EXPECT_EQ(Life(), c.want) << c.name;
  }
}

// A large new maximum over a small old one makes a product beyond the int
// range: the current value goes to the new maximum, not to one.
TEST_F(ItemEffects, ProportionOverflowGivesTheNewMaximum) {
  struct Case {
    const char* name;
    i32 stat, oldMax, newMax, current, want;
  } cases[] = {
      {"life at its old maximum", STATS_MAXHP, 300 * kPoint, INT32_MAX, 300 * kPoint, INT32_MAX},
      {"mana just past the int range", 9, kPoint, 1 << 30, 3 * kPoint, 1 << 30},
      {"stamina within range stays in proportion", 11, 1 << 16, 1 << 20, 1 << 10, 1 << 14},
  };
  for (const Case& c : cases) {
    StatsSetUnitStat(m_player, c.stat - 1, c.current, 0);
    ItemModeOnStatChanged(m_game, m_player, nullptr, StatKey(c.stat, 0), c.oldMax, c.newMax);
    EXPECT_EQ(StatsGetUnitStat(m_player, c.stat - 1, 0), c.want) << c.name;
  }
}

TEST_F(ItemEffects, AWornItemsLifeRaisesLifeWithItsMaximum) {
  Vitals(200, 100);
  Unit* helm = Wear("cap", 1, STATS_MAXHP, 100 * kPoint);
  ASSERT_NE(helm, nullptr);
  EXPECT_EQ(MaxLife(), 300 * kPoint);
  EXPECT_EQ(Life(), 150 * kPoint);
  ASSERT_TRUE(ItemModeUnequipItem(m_game, m_player, 1, 0, nullptr));
  EXPECT_EQ(MaxLife(), 200 * kPoint);
  EXPECT_EQ(Life(), 100 * kPoint);
}

TEST_F(ItemEffects, APlayerInState7NeitherGainsNorLoses) {
  Vitals(200, 100);
  UnitSetState(m_player, 7, 1);
  Unit* helm = Wear("cap", 1, STATS_MAXHP, 100 * kPoint);
  ASSERT_NE(helm, nullptr);
  EXPECT_EQ(MaxLife(), 200 * kPoint);
  UnitSetState(m_player, 7, 0);
}

TEST_F(ItemEffects, AStrengthRequirementSwitchesAWornItemOffAndOn) {
  Vitals(200, 200);
  StatsSetUnitStat(m_player, kStatDexterity, 100, 0);
  StatsSetUnitStat(m_player, kStatStrength, 90, 0);
  // The cap's ten points of strength carry the sword's requirement of 100.
  Unit* cap = Wear("cap", 1, kStatStrength, 10);
  ASSERT_NE(cap, nullptr);
  Unit* sword = Wear("swd", 4, STATS_MAXHP, 50 * kPoint);
  ASSERT_NE(sword, nullptr);
  EXPECT_FALSE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
  EXPECT_EQ(MaxLife(), 250 * kPoint);

  ASSERT_TRUE(ItemModeUnequipItem(m_game, m_player, 1, 0, nullptr));
  EXPECT_TRUE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
  EXPECT_EQ(MaxLife(), 200 * kPoint) << "a switched-off item's stats do not count";

  // Meeting the requirement again switches it back on in the same refresh.
  ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, cap->dwUnitId, 1, 0, nullptr));
  EXPECT_FALSE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
  EXPECT_EQ(MaxLife(), 250 * kPoint);
}

// The server frame re-checks a player's worn items when the day cycle moves
// on and when the player joins: strength lost in between switches the sword
// off there, and a frame with neither leaves it on.
class ItemRecheck : public ItemEffects {
 protected:
  // A sword worn on strength that has since dropped below its requirement.
  Unit* SwordBeyondStrength() {
    Vitals(200, 200);
    StatsSetUnitStat(m_player, kStatDexterity, 100, 0);
    StatsSetUnitStat(m_player, kStatStrength, 100, 0);
    Unit* sword = Wear("swd", 4, STATS_MAXHP, 50 * kPoint);
    if (!sword) return nullptr;
    EXPECT_FALSE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
    SrvGameFrame(m_game);  // whatever the first frame reports is behind us
    StatsSetUnitStat(m_player, kStatStrength, 80, 0);
    SrvGameFrame(m_game);
    EXPECT_FALSE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET)) << "nothing re-checked it yet";
    EXPECT_EQ(MaxLife(), 250 * kPoint);
    return sword;
  }
  WorldAct* Act() const {
    for (WorldAct* act : m_game->apActs)
      if (act) return act;
    return nullptr;
  }
};

TEST_F(ItemRecheck, DayCycleRecheckSwitchesOffWhatTheStrengthNoLongerCarries) {
  Unit* sword = SwordBeyondStrength();
  ASSERT_NE(sword, nullptr);
  ASSERT_NE(Act(), nullptr);
  EnvAdvancePhase(Act(), UnitGetRoom(m_player));
  SrvGameFrame(m_game);
  EXPECT_TRUE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
  EXPECT_EQ(MaxLife(), 200 * kPoint) << "a switched-off item's stats do not count";
}

TEST_F(ItemRecheck, JoinRecheckSwitchesOffWhatTheStrengthNoLongerCarries) {
  Unit* sword = SwordBeyondStrength();
  ASSERT_NE(sword, nullptr);
  for (const u32 state : {u32{CLIENT_STATE_CHANGING_ACT}, u32{CLIENT_STATE_PLACED}}) {
    SCOPED_TRACE(state);
    StatsSetUnitStat(m_player, kStatStrength, 100, 0);
    ItemModeRefreshItems(m_game, m_player, 0);
    ASSERT_FALSE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
    StatsSetUnitStat(m_player, kStatStrength, 80, 0);
    ClientSetState(m_client, state);
    SrvGameFrame(m_game);
    ASSERT_EQ(ClientGetState(m_client), u32{CLIENT_STATE_PLAYING}) << "the view room is ready";
    EXPECT_TRUE(ITEMSDataTestFlags(sword, ITEM_MODE_FLAG_UNMET));
    EXPECT_EQ(MaxLife(), 200 * kPoint);
  }
}

TEST_F(ItemEffects, ArrowsCountOnlyBesideTheirBow) {
  Vitals(200, 200);
  StatsSetUnitStat(m_player, kStatStrength, 500, 0);
  StatsSetUnitStat(m_player, kStatDexterity, 500, 0);
  Unit* bow = Wear("bow", 4, STATS_MAXHP, 0);
  ASSERT_NE(bow, nullptr);
  Unit* arrows = Wear("aqv", 5, STATS_MAXHP, 40 * kPoint);
  ASSERT_NE(arrows, nullptr);
  EXPECT_TRUE(ItemModeRequirementsMet(m_player, arrows));
  EXPECT_EQ(MaxLife(), 240 * kPoint);

  ASSERT_TRUE(ItemModeUnequipItem(m_game, m_player, 4, 0, nullptr));
  EXPECT_FALSE(ItemModeRequirementsMet(m_player, arrows));
  EXPECT_TRUE(ITEMSDataTestFlags(arrows, ITEM_MODE_FLAG_UNMET));
  EXPECT_EQ(MaxLife(), 200 * kPoint);
  ItemModeDropCursorItem(m_game, m_player, bow);

  ASSERT_NE(Wear("bow", 4, STATS_MAXHP, 0), nullptr);
  EXPECT_FALSE(ITEMSDataTestFlags(arrows, ITEM_MODE_FLAG_UNMET));
  EXPECT_EQ(MaxLife(), 240 * kPoint);
}

// Only a weapon thrown and not swung (of type 48, not 46) trades the left
// hand's skill for skill 2; every kit thrown weapon is also swung, so a
// sword, like a bow, leaves the hand's skill as it is.
TEST_F(ItemEffects, ASwungWeaponLeavesTheLeftHandsSkillAsItIs) {
  StatsSetUnitStat(m_player, kStatStrength, 500, 0);
  StatsSetUnitStat(m_player, kStatDexterity, 500, 0);
  if (!m_player->pSkills) GTEST_SKIP() << "the kit's player has no skill list";
  constexpr i32 kBowSkill = 61;  // needs a bow, not arrows
  ASSERT_NE(SkillsAddSkill(m_player, kBowSkill), nullptr);
  SkillsSetLevel(m_player, kBowSkill, 1, 0, 0, 0);
  SkillsSetActiveSkill(m_player, 1, kBowSkill, 0xFFFFFFFFu);
  auto left = [&] {
    Skill* s = SkillsGetLeftSkillOfList(m_player->pSkills);
    return s ? SkillsGetSkillId(s) : 0;
  };
  ASSERT_EQ(left(), kBowSkill);

  for (const char* code : {"swd", "tkn"}) {
    Unit* weapon = OnCursor(code);
    ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, weapon->dwUnitId, 4, 0, nullptr)) << code;
    EXPECT_EQ(left(), kBowSkill) << code;
    i32 remembered = 0;
    u32 owner = 0;
    PlayerGetRememberedLeftSkill(m_player, &remembered, &owner);
    EXPECT_NE(remembered, kBowSkill) << code << ": nothing was traded, so nothing is remembered";
    ASSERT_TRUE(ItemModeUnequipItem(m_game, m_player, 4, 0, nullptr)) << code;
    ItemModeDropCursorItem(m_game, m_player, weapon);
  }
  Unit* bow = OnCursor("bow");
  ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, bow->dwUnitId, 4, 0, nullptr));
  EXPECT_EQ(left(), kBowSkill);
}

}  // namespace
}  // namespace srvtest
