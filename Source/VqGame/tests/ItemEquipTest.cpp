// Equipping: the placement codes each message takes, requirements, the arm
// pairs, the quiver rule, the weapon-set exchange and automatic equipping.
#include <algorithm>

#include "ItemModeKit.h"
#include "VqGame/ITEMS/ItemEquip.h"

namespace srvtest {
namespace {

// Drives the equip, unequip, arm swap and weapon-set calls on the fixture's player and judges them
// by item mode, body location, cursor and the item messages his client gets. Items come from
// OnCursor already identified, so a refusal stems from what the test changes afterwards or from
// the player's stats. Announced sends the pending changes and then clears their marks, so each
// check of it covers only what happened since the last clear. Strong is called first where
// requirements are not the subject, because the kit's player has 10 strength and 10 dexterity.
class ItemEquip : public ItemModeKit {
 protected:
  void Strong() {
    StatsSetUnitStat(m_player, kStatStrength, 500, 0);
    StatsSetUnitStat(m_player, kStatDexterity, 500, 0);
  }
  // The item passes through the cursor on its way to the body. A refused equip only records a
  // failure, and the pointer is returned all the same.
  Unit* Worn(const char* code, i32 location) {
    Unit* item = OnCursor(code);
    EXPECT_TRUE(ItemModeEquipItem(m_game, m_player, item->dwUnitId, location, 1, nullptr)) << code;
    return item;
  }
};

TEST_F(ItemEquip, AHelmOnAndOffAndTheRequirements) {
  Unit* helm = OnCursor("hlm");
  BOOL out = 0;
  // The helm needs strength 25: 24 is refused, 25 wears it.
  StatsSetUnitStat(m_player, kStatStrength, 24, 0);
  EXPECT_EQ(ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 1, 0, &out), 0);
  EXPECT_EQ(helm->dwMode, ITEM_MODE_CURSOR);
  // Drains whatever the refused try left, so the check after the successful equip sees that equip
  // alone.
  Announced();
  StatsSetUnitStat(m_player, kStatStrength, 25, 0);
  ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 1, 0, &out));
  EXPECT_EQ(helm->dwMode, ITEM_MODE_BODY);
  EXPECT_EQ(ITEMSDataGetBodyLocation(helm), 1);
  // Each pair is message id and action: 6 for an item put on from the cursor, 8 further down for
  // one taken off to it.
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9D, 6}}));
  ASSERT_TRUE(ItemModeUnequipItem(m_game, m_player, 1, 0, &out));
  EXPECT_EQ(helm->dwMode, ITEM_MODE_CURSOR);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), helm);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9D, 8}}));

  // Unidentified, or a 100-strength sword: refused; out only when the
  // placement allowed it and the requirements refused it.
  ITEMSDataSetFlags(helm, ITEMFLAG_IDENTIFIED, 0);
  EXPECT_EQ(ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 1, 0, &out), 0);
  EXPECT_EQ(out, INVENTORYCanEquipAt(m_player, helm, 1, 0) == 1);
  EXPECT_EQ(ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 3, 0, &out), 0);
  EXPECT_EQ(out, 0) << "a location it never fits";
  // Destroys the helm and frees the cursor for the sword; the helm pointer is dead from here on.
  ItemModeDropCursorItem(m_game, m_player, helm);
  // Unlike the helm, the sword is refused while identified: the player has the 25 strength set
  // above and the kit's 10 dexterity.
  Unit* sword = OnCursor("swd");
  EXPECT_EQ(ItemModeEquipItem(m_game, m_player, sword->dwUnitId, 4, 0, &out), 0);
  EXPECT_EQ(out, INVENTORYCanEquipAt(m_player, sword, 4, 0) == 1);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), sword);
}

TEST_F(ItemEquip, ATwoHandedWeaponBesideAShieldGoesInOnlyInHand) {
  Strong();
  Unit* shield = Worn("shd", 5);
  Unit* big = OnCursor("2hs");
  // Code 2 is the shield-only case: the weapon needs both arms and the other one is taken. The
  // plain equip refuses it and only ItemModeEquipInHand carries it out, so the rest of the test
  // depends on this code.
  ASSERT_EQ(INVENTORYCanEquipAt(m_player, big, 4, 0), 2);
  BOOL out = 0;
  EXPECT_EQ(ItemModeEquipItem(m_game, m_player, big->dwUnitId, 4, 0, &out), 0);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), big);
  InvModeClearUnitItemUpdates(m_player);
  ASSERT_TRUE(ItemModeEquipInHand(m_game, m_player, big->dwUnitId, 4, 0, &out));
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 4), big);
  // One item goes on and one comes off, so the cursor can hold the shield and no grid room is
  // needed.
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), shield);
  EXPECT_EQ(shield->dwMode, ITEM_MODE_CURSOR);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9D, 7}}));
}

TEST_F(ItemEquip, AHandSwapSendsTheOtherArmToThePageAndTheOldWeaponToTheCursor) {
  Strong();
  Unit* sword = Worn("swd", 4);
  Unit* shield = Worn("shd", 5);
  InvModeClearUnitItemUpdates(m_player);
  Unit* big = OnCursor("2hs");
  // With both arms full the code is 7, not the 2 of a shield alone. Two items must come off for
  // the one going on, and the cursor can hold only one of them, so the shield needs room on page
  // 0.
  ASSERT_EQ(INVENTORYCanEquipAt(m_player, big, 4, 0), 7);
  BOOL out = 0;
  // Refused by its requirements before anything moves.
  ITEMSDataSetFlags(big, ITEMFLAG_IDENTIFIED, 0);
  EXPECT_EQ(ItemModeSwapHandItem(m_game, m_player, big->dwUnitId, 4, &out), 0);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 5), shield);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), big);
  // A shield stored before the requirements were checked would show up here even if it were put
  // back later.
  EXPECT_TRUE(Announced().empty());
  ITEMSDataSetFlags(big, ITEMFLAG_IDENTIFIED, 1);
  // The weapon is identified again and the player strong enough, so location 3 itself is what gets
  // refused; the arms are 4 and 5.
  EXPECT_EQ(ItemModeSwapHandItem(m_game, m_player, big->dwUnitId, 3, &out), 0) << "arms only";

  ASSERT_TRUE(ItemModeSwapHandItem(m_game, m_player, big->dwUnitId, 4, &out));
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 4), big);
  EXPECT_EQ(big->dwMode, ITEM_MODE_BODY);
  EXPECT_EQ(shield->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(ITEMSDataGetPage(shield), 0);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), sword);
  EXPECT_EQ(sword->dwMode, ITEM_MODE_CURSOR);
  // Three items changed place. Actions 8 and 6 are the taking off and putting on seen in the first
  // test, which leaves 17 for the shield's way into the grid. The loop asks only that each pair is
  // present and leaves their order open.
  const auto sent = Announced();
  for (const std::pair<u8, u8>& want : {std::pair<u8, u8>{0x9D, 17}, {0x9D, 8}, {0x9D, 6}})
    EXPECT_NE(std::find(sent.begin(), sent.end(), want), sent.end()) << int(want.second);

  // The shield back on from the grid: only onto a free location.
  EXPECT_EQ(ItemModeEquipStoredItem(m_game, m_player, shield->dwUnitId, 4), 0);
  // Unequipping puts the weapon on the cursor, so the sword is dropped first and the weapon after
  // it. Both arms and the cursor are then empty, and location 5 can take the shield.
  ItemModeDropCursorItem(m_game, m_player, sword);
  ASSERT_TRUE(ItemModeUnequipItem(m_game, m_player, 4, 0, &out));
  ItemModeDropCursorItem(m_game, m_player, big);
  InvModeClearUnitItemUpdates(m_player);
  ASSERT_TRUE(ItemModeEquipStoredItem(m_game, m_player, shield->dwUnitId, 5));
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 5), shield);
  EXPECT_EQ(shield->dwMode, ITEM_MODE_BODY);
  // The page was 0 while the shield lay in the grid and becomes 0xFF once it is worn.
  EXPECT_EQ(ITEMSDataGetPage(shield), 0xFF);
  // Going straight from the grid to the body has its own action, 20, instead of the 6 used from
  // the cursor.
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9D, 20}}));
  EXPECT_EQ(ItemModeEquipStoredItem(m_game, m_player, shield->dwUnitId, 5), 0) << "no longer stored";
}

TEST_F(ItemEquip, ArmPairs) {
  // The same two codes appear under several classes: swd with axe is allowed for class 4 but
  // refused for 0 and 6.
  struct Case {
    const char* name;
    u32 playerClass;
    const char* a;
    const char* b;
    bool allowed;
  } cases[] = {
      {"a class-4 player holds two swords", 4, "swd", "axe", true},
      {"another class does not", 0, "swd", "axe", false},
      {"a class-6 player holds two claws", 6, "clw", "cl2", true},
      {"but not two swords", 6, "swd", "axe", false},
      {"a one-handed weapon and a shield", 0, "swd", "shd", true},
      {"a bow and arrows", 0, "bow", "aqv", true},
      {"a crossbow and bolts", 0, "xbw", "cqv", true},
      {"a bow and bolts", 0, "bow", "cqv", false},
      {"two rings", 0, "rin", "rin", true},
      {"a ring and a sword", 0, "rin", "swd", false},
      {"a two-handed sword with anything", 4, "2hs", "swd", false},
  };
  for (const Case& c : cases) {
    // The arm profile is taken from the player as well as the item, so the class must be set
    // before the profiles are asked for. The items are never put on, so requirements and occupied
    // arms play no part.
    m_player->dwClassId = c.playerClass;
    Unit* a = Make(c.a, 2, 5, 1, 2);
    Unit* b = Make(c.b, 2, 5, 3, 4);
    ASSERT_TRUE(a && b) << c.name;
    EXPECT_EQ(ItemModeArmsPairAllowed(ItemModeGetArmProfile(m_player, a), ItemModeGetArmProfile(m_player, b)) != 0,
              c.allowed)
        << c.name;
  }
  m_player->dwClassId = 0;
}

TEST_F(ItemEquip, ArrowsAreEquippedAutomaticallyOnlyBesideABow) {
  Strong();
  Unit* arrows = Make("aqv", 2, 10, 1, 2);
  ASSERT_NE(arrows, nullptr);
  // Made directly and not through OnCursor, the arrows leave the cursor free for the bow but must
  // be identified by hand.
  ITEMSDataSetFlags(arrows, ITEMFLAG_IDENTIFIED, 1);
  i32 location = 0;
  EXPECT_FALSE(ItemModeFindEquipLocation(m_player, arrows, &location, 0));
  Worn("bow", 4);
  EXPECT_TRUE(ItemModeFindEquipLocation(m_player, arrows, &location, 0));
  // The bow is in arm 4, so the arrows are sent to the other arm, 5.
  EXPECT_EQ(location, 5);
  ITEMSDataSetFlags(arrows, ITEMFLAG_IDENTIFIED, 0);
  // The bow is still worn and the last argument is now 1, yet the missing flag alone is enough to
  // refuse.
  EXPECT_FALSE(ItemModeFindEquipLocation(m_player, arrows, &location, 1)) << "never unidentified";
}

TEST_F(ItemEquip, TheWeaponSetExchangeFlipsTheSwitchFlag) {
  Strong();
  Unit* bow = Worn("bow", 4);
  InvModeClearUnitItemUpdates(m_player);
  const u8 before = ClientGetSwitchFlag(m_client);
  // Empties the queue so that a 0x97 found later can only come from the exchange.
  Sent();
  BOOL out = 0;
  ASSERT_TRUE(ItemModeSwitchWeaponSets(m_game, m_player, &out));
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 4), nullptr);
  // Location 11 is the other set's counterpart of 4. That set was empty, so nothing comes back to
  // 4.
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 11), bow);
  EXPECT_EQ(ClientGetSwitchFlag(m_client), before ? 0 : 1);
  bool switchSent = false;
  // Looked for before Announced is called, because Announced throws away the queued messages
  // first.
  for (const auto& m : Sent()) switchSent |= m[0] == 0x97;
  EXPECT_TRUE(switchSent);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9D, 23}}));
  ASSERT_TRUE(ItemModeSwitchWeaponSets(m_game, m_player, &out));
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 4), bow);
  // Two exchanges must restore both the bow's place and the flag's starting value.
  EXPECT_EQ(ClientGetSwitchFlag(m_client), before);
}

}  // namespace
}  // namespace srvtest
