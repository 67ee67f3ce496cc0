// Taking items back from a corpse: worn items to their own body location or
// its free pair, else the grid; the rest equipped, belted or stored; what
// fits nowhere stays on the corpse.
#include "ItemModeKit.h"

namespace srvtest {
namespace {

// Runs ItemModeTakeItemsFromCorpse between two player units of one game: m_corpse, made anew in
// SetUp, gives its items up and m_player receives them. A test first dresses or fills either unit
// through Wear and Store, then makes the call once and looks at where the items ended. The result
// is 1 in the tests where everything moved and 0 where something stayed behind.
class ItemCorpse : public ItemModeKit {
 protected:
  void SetUp() override {
    ItemModeKit::SetUp();
    m_corpse = SeededPlayer();
    ASSERT_NE(m_corpse, nullptr);
    if (!m_corpse->pInventory) INVENTORYAlloc(m_game->pMemPool, m_corpse);
    StatsSetUnitStat(m_corpse, kStatLevel, 1, 0);
    StatsSetUnitStat(m_corpse, kStatStrength, 10, 0);
    StatsSetUnitStat(m_corpse, kStatDexterity, 10, 0);
  }
  // The item passes through the unit's own cursor, so that cursor must be free. A refused equip
  // marks the test failed but still returns the item; null means only that no item was made.
  Unit* Wear(Unit* unit, const char* code, i32 location) {
    Unit* item = OnCursor(code, unit);
    if (!item) return nullptr;
    EXPECT_TRUE(ItemModeEquipItem(m_game, unit, item->dwUnitId, location, 1, nullptr)) << code;
    InvModeClearUnitItemUpdates(unit);
    return item;
  }
  // Returns null once page 0 has no room. The item is then dropped to empty the cursor, so the
  // next call can try again and the helper can end a fill loop.
  Unit* Store(Unit* unit, const char* code) {
    Unit* item = OnCursor(code, unit);
    if (!item) return nullptr;
    if (!ItemModeAutoPlaceInPage(m_game, unit, item, 0, 0, __FILE__, __LINE__)) {
      ItemModeDropCursorItem(m_game, unit, item);
      return nullptr;
    }
    InvModeClearUnitItemUpdates(unit);
    return item;
  }
  bool OnCorpse(Unit* item) { return INVENTORYIsItemInInventory(m_corpse->pInventory, item); }
  Unit* m_corpse = nullptr;
};

TEST_F(ItemCorpse, WornItemsGoBackToTheirLocationOrTheGrid) {
  Unit* cap = Wear(m_corpse, "cap", 1);
  Unit* boots = Wear(m_corpse, "bl2", 8);
  Unit* ring = Store(m_corpse, "rin");
  ASSERT_TRUE(cap && boots && ring);
  Unit* own = Wear(m_player, "cap", 1);  // the receiver's head is taken
  ASSERT_NE(own, nullptr);

  EXPECT_EQ(ItemModeTakeItemsFromCorpse(m_game, m_player, m_corpse), 1);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 1), own);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 8), boots);
  EXPECT_EQ(boots->dwMode, ITEM_MODE_BODY);
  EXPECT_TRUE(INVENTORYIsItemInInventory(m_player->pInventory, ring));
  EXPECT_EQ(INVENTORYGetFirstItem(m_corpse->pInventory), nullptr);
}

TEST_F(ItemCorpse, AWeaponGoesToTheFreeArmBesideAShield) {
  Unit* dagger = Wear(m_corpse, "dag", 4);
  Unit* shield = Wear(m_player, "shd", 4);
  ASSERT_TRUE(dagger && shield);
  // The dagger's own location, 4, holds the shield, so 5 must be empty for the pair rule to be
  // what places it.
  ASSERT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 5), nullptr);
  EXPECT_EQ(ItemModeTakeItemsFromCorpse(m_game, m_player, m_corpse), 1);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 5), dagger);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 4), shield);
}

TEST_F(ItemCorpse, WhatFitsNowhereStaysOnTheCorpse) {
  Unit* armour = Store(m_corpse, "bdy");
  Unit* cap = Wear(m_corpse, "cap", 1);
  ASSERT_TRUE(armour && cap);
  // Locations 1 and 3 are taken first, so neither the cap nor the armour can be equipped; the loop
  // then fills the grid with rings until one no longer fits.
  Wear(m_player, "cap", 1);
  Wear(m_player, "bdy", 3);
  while (Store(m_player, "rin")) {
  }
  EXPECT_EQ(ItemModeTakeItemsFromCorpse(m_game, m_player, m_corpse), 0);
  EXPECT_TRUE(OnCorpse(armour));
  EXPECT_TRUE(OnCorpse(cap));
  // The cap must still be worn, not merely held: a failed move leaves mode and location as they
  // were.
  EXPECT_EQ(cap->dwMode, ITEM_MODE_BODY);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_corpse->pInventory, 1), cap);
  EXPECT_EQ(armour->dwMode, ITEM_MODE_STORED);
}

TEST_F(ItemCorpse, AQuestItemTheReceiverHoldsStaysOnTheCorpse) {
  Unit* box = Store(m_corpse, "box");
  Unit* ring = Store(m_corpse, "rin");
  ASSERT_TRUE(box && ring);
  ASSERT_NE(Store(m_player, "box"), nullptr);
  // The ring crosses although the box stays, so one refused item makes the result 0 without
  // stopping the others.
  EXPECT_EQ(ItemModeTakeItemsFromCorpse(m_game, m_player, m_corpse), 0);
  EXPECT_TRUE(OnCorpse(box));
  EXPECT_TRUE(INVENTORYIsItemInInventory(m_player->pInventory, ring));
}

TEST_F(ItemCorpse, AWornItemWhoseNeedsAreUnmetGoesToTheGrid) {
  // The sword needs strength 100; the receiver has 10.
  Unit* sword = Wear(m_corpse, "swd", 4);
  ASSERT_NE(sword, nullptr);
  EXPECT_EQ(ItemModeTakeItemsFromCorpse(m_game, m_player, m_corpse), 1);
  // The arm is free, so the unmet strength alone sends the sword to the grid.
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 4), nullptr);
  EXPECT_EQ(sword->dwMode, ITEM_MODE_STORED);
  EXPECT_TRUE(INVENTORYIsItemInInventory(m_player->pInventory, sword));
  EXPECT_FALSE(OnCorpse(sword));
}

}  // namespace
}  // namespace srvtest
