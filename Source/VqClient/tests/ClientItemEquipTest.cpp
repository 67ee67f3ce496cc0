// The client's equipment re-check: which worn items count for their holder
// as its stats and arms change, over the kit's item rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientMsgKit.h"
#include "KitItem.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/ItemEquip.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillList.h"

namespace vqtest {
namespace {

constexpr i32 kBonusStat = 1;  // each test item gives 5 of it
constexpr u32 kWithheld = 0x100;

class ClientItemEquip : public ClientMsgKit {
 protected:
  void SetUp() override {
    ClientMsgKit::SetUp();
    INVENTORYAlloc(nullptr, m_player);
    StatsSetUnitStat(m_player, 0, 100, 0);
    StatsSetUnitStat(m_player, 2, 100, 0);
    StatsSetUnitStat(m_player, 12, 30, 0);
  }
  void TearDown() override {
    for (auto& [r, strength] : m_rows) r->nReqstr = strength;
    INVENTORYFree(m_player->pInventory);
    m_player->pInventory = nullptr;
    for (Unit* it : m_items) {
      ITEMSDataRelease(nullptr, it);
      UnitFree(it, __FILE__, __LINE__);
    }
    ClientMsgKit::TearDown();
  }
  // An identified item of the row worn at the location, strength need given.
  Unit* Wear(const char* code, i32 location, i16 strength = 0, Unit* holder = nullptr) {
    if (!holder) holder = m_player;
    Unit* it = NewKitItem(code, 500 + static_cast<u32>(m_items.size()), 1);
    ItemsRecord* r = DataTablesGetItemsRecord(static_cast<i32>(it->dwClassId));
    m_rows.emplace_back(r, r->nReqstr);
    r->nReqstr = strength;
    ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
    StatsSetUnitStat(it, kBonusStat, 5, 0);
    m_items.push_back(it);
    EXPECT_TRUE(INVENTORYPlaceItemAtBodyLoc(holder->pInventory, it, location)) << code;
    if (location != 11 && location != 12) ItemApplyStatsToOwner(it, holder, 0);
    return it;
  }
  static bool Counts(Unit* it) { return StatsGetUnitParentListOwner(it, nullptr) != nullptr; }
  static bool Unmet(Unit* it) { return ITEMSDataTestFlags(it, ITEMFLAG_INACTIVE) != 0; }
  i32 Bonus() { return StatsGetUnitStat(m_player, kBonusStat, 0); }
  void Twice() {
    ItemRecheckEquipment(m_player);
    ItemRecheckEquipment(m_player);
  }
  std::vector<Unit*> m_items;
  std::vector<std::pair<ItemsRecord*, i16>> m_rows;  // with the strength need they had
};

TEST_F(ClientItemEquip, StrengthBelowTheNeedDisablesTheItemAndRaisingItEnablesIt) {
  Unit* helm = Wear("hlm", 1, 25);
  ASSERT_TRUE(Counts(helm));
  const i32 worn = Bonus();
  struct Step {
    i32 strength;
    bool counts;
  };
  for (const Step s : {Step{24, false}, Step{25, true}, Step{10, false}, Step{100, true}}) {
    StatsSetUnitStat(m_player, 0, s.strength, 0);
    Twice();
    EXPECT_EQ(Counts(helm), s.counts) << s.strength;
    EXPECT_EQ(Unmet(helm), !s.counts) << s.strength;
    EXPECT_EQ(Bonus(), s.counts ? worn : worn - 5) << s.strength;
  }
}

// The helm (location 1) is checked before the armour (3) whose strength it
// needs: the armour's own need disables it in the first re-check, the helm
// falls in the second. Worn, the armour counts its own strength; taken out,
// it needs the whole 30 again.
TEST_F(ClientItemEquip, TwoRechecksDisableAnItemThatNeededWhatTheFirstDisabled) {
  Unit* helm = Wear("hlm", 1, 25);
  Unit* armour = Wear("bdy", 3, 30);
  StatsSetUnitStat(armour, 0, 10, 0);
  struct Step {
    i32 strength;
    bool helmCounts, armourCounts;
  };
  for (const Step s : {Step{19, false, false}, Step{20, false, false}, Step{30, true, true}, Step{20, true, true},
                       Step{19, false, false}}) {
    StatsSetUnitStat(m_player, 0, s.strength, 0);
    ItemRecheckEquipmentTwice(m_player);
    EXPECT_EQ(Counts(helm), s.helmCounts) << s.strength;
    EXPECT_EQ(Counts(armour), s.armourCounts) << s.strength;
  }
}

// The long bow's type names the arrows' type as the quiver it needs.
TEST_F(ClientItemEquip, ABowCountsOnlyWithItsQuiverInTheOtherArm) {
  Unit* bow = Wear("lbw", 4);
  ItemRecheckEquipment(m_player);
  EXPECT_TRUE(Unmet(bow));
  EXPECT_FALSE(Counts(bow));
  Unit* arrows = Wear("aqv", 5);
  Twice();
  EXPECT_FALSE(Unmet(bow));
  EXPECT_TRUE(Counts(bow));
  EXPECT_TRUE(Counts(arrows));
  // A shield in the other arm is no quiver.
  INVENTORYRemoveItemSafe(m_player->pInventory, arrows);
  StatsRemoveItemStats(m_player, arrows);
  Wear("shd", 5);
  ItemRecheckEquipment(m_player);
  EXPECT_TRUE(Unmet(bow));
}

TEST_F(ClientItemEquip, WithheldAndSecondSetItemsKeepTheirStatsOut) {
  struct Case {
    const char* what;
    u8 location;    // the item's own record (it sits in slot 1)
    u32 flags;      // set on the item before the re-check
    bool counts;    // after it
    bool unmet;
  };
  const Case cases[] = {
      {"withheld, not applied, need met", 1, kWithheld, false, false},
      {"withheld, not applied, need unmet", 1, kWithheld | ITEMFLAG_INACTIVE, false, true},
      {"not applied, unmet: enabled", 1, ITEMFLAG_INACTIVE, true, false},
      {"second set: flag cleared, nothing applied", 11, ITEMFLAG_INACTIVE, false, false},
      {"second set, other arm", 12, ITEMFLAG_INACTIVE, false, false},
  };
  for (const Case& c : cases) {
    Unit* it = Wear("hlm", 1, 0);
    StatsRemoveItemStats(m_player, it);
    ITEMSDataSetBodyLocation(it, c.location);
    ITEMSDataSetFlags(it, c.flags, 1);
    Twice();
    EXPECT_EQ(Counts(it), c.counts) << c.what;
    EXPECT_EQ(Unmet(it), c.unmet) << c.what;
    ITEMSDataSetBodyLocation(it, 1);
    INVENTORYRemoveItemSafe(m_player->pInventory, it);
    StatsRemoveItemStats(m_player, it);
  }
}

TEST_F(ClientItemEquip, TheSelectedRightSkillComesBackWithItsItem) {
  Unit* helm = Wear("hlm", 1, 50);
  ASSERT_NE(SkillsAddSkill(m_player, 0), nullptr);
  Skill* granted = SkillsAddSkill(m_player, 3);
  ASSERT_NE(granted, nullptr);
  SkillsSetRightSkill(m_player, 3, -1);
  StatsSetUnitStat(m_player, 0, 10, 0);
  Twice();
  ASSERT_TRUE(Unmet(helm));
  // Something else was chosen meanwhile; the re-check picks the noted one.
  SkillsSetRightSkill(m_player, 0, -1);
  ItemSkillSnapshot noted{0, 3, -1, -1};
  ItemRestoreSelectedSkills(m_player, &noted);
  EXPECT_EQ(SkillsGetSkillId(UnitGetRightSkill(m_player)), 3);
}

TEST_F(ClientItemEquip, ARecheckThatChangesNothingLeavesTheModeAlone) {
  Wear("hlm", 1, 25);
  m_player->dwMode = 3;
  Twice();
  EXPECT_EQ(m_player->dwMode, 3u);
  StatsSetUnitStat(m_player, 0, 1, 0);
  ItemRecheckEquipment(m_player);
  EXPECT_NE(m_player->dwMode, 3u) << "a change starts the stand again";
}

// A helm beyond its wearer's strength is switched off by a re-check only on
// a player, or on a unit flagged as carrying equipment (an equipped monster);
// other units keep what they wear as it is.
TEST_F(ClientItemEquip, OnlyPlayersAndEquippedMonstersAreRechecked) {
  constexpr u32 kCarriesEquipment = 0x200;
  struct Case {
    const char* what;
    u32 type, flags;
    bool rechecked;
  } cases[] = {
      {"a player", UNIT_PLAYER, 0, true},
      {"an equipped monster", UNIT_MONSTER, kCarriesEquipment, true},
      {"a monster without the flag", UNIT_MONSTER, 0, false},
      {"an object without the flag", UNIT_OBJECT, 0, false},
  };
  u32 id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* unit = c.type == UNIT_PLAYER ? m_player : MakeUnit(c.type, id++);
    unit->dwFlags |= c.flags;
    if (!unit->pInventory) INVENTORYAlloc(nullptr, unit);
    Unit* helm = Wear("hlm", 1, 50, unit);
    StatsSetUnitStat(unit, 0, 10, 0);
    ItemRecheckEquipment(unit);
    EXPECT_EQ(Unmet(helm), c.rechecked);
    EXPECT_EQ(Counts(helm), !c.rechecked);
    INVENTORYRemoveItemSafe(unit->pInventory, helm);
    StatsRemoveItemStats(unit, helm);
    if (unit != m_player) {
      INVENTORYFree(unit->pInventory);
      unit->pInventory = nullptr;
    }
  }
  // No unit, or a message naming none: nothing.
  ItemRecheckEquipment(nullptr);
  const u8 absent[7] = {0x47, 1, 0, 99, 0, 0, 0};
  ItemRecheckUnitFromMessage(absent);
}

TEST_F(ClientItemEquip, AnInsertedGemWithoutAnItemHolderAppliesNothing) {
  Unit* gem = Wear("gmr", 1, 0);
  StatsRemoveItemStats(m_player, gem);
  const i32 before = Bonus();
  ItemApplyStatsToOwner(gem, m_player, 0);  // logged
  EXPECT_EQ(Bonus(), before);
  EXPECT_FALSE(Counts(gem));
}

// Plain attacks of a unit with a weapon in each arm alternate between skill
// 0 and skill 5; a shield or a thrown potion in the other arm keeps skill 0.
TEST_F(ClientItemEquip, TwoWeaponsAlternateThePlainAttackBetweenTheArms) {
  ASSERT_NE(SkillsAddSkill(m_player, 0), nullptr);
  ASSERT_NE(SkillsAddSkill(m_player, 5), nullptr);
  Skill* attack = SkillsGetSkillByIdAndOwner(m_player, 0, -1);
  const struct Case {
    const char* what;
    const char* left;
    std::vector<i32> skills;  // of successive plain attacks
  } cases[] = {
      {"two axes", "axe", {5, 0, 5, 0}},
      {"an axe and a shield", "shd", {0, 0, 0}},
      {"an axe and a thrown potion", "tpt", {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* right = Wear("axe", 4);
    Unit* left = Wear(c.left, 5);
    SkillsSetSkillVar4(attack, 0);
    for (i32 want : c.skills) {
      SkillStartRecord r{0, -1, 0, 0, 1};
      ClientSkillPickDualWieldSkill(&r, m_player);
      EXPECT_EQ(r.skill, want);
      if (want) {
        EXPECT_EQ(SkillsGetSkillId(UnitGetUsedSkill(m_player)), want);
      }
    }
    // Another skill than the plain attack is left alone.
    SkillStartRecord other{3, -1, 0, 0, 1};
    ClientSkillPickDualWieldSkill(&other, m_player);
    EXPECT_EQ(other.skill, 3);
    for (Unit* it : {right, left}) {
      INVENTORYRemoveItemSafe(m_player->pInventory, it);
      StatsRemoveItemStats(m_player, it);
    }
  }
}

}  // namespace
}  // namespace vqtest
