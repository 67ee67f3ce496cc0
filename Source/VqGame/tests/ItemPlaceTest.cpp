// Items between the cursor and the grid pages: placing at a cell or the
// first free place, taking onto the cursor, the swap that tests its cell
// before anything moves, and the cube.
#include "ItemModeKit.h"

namespace srvtest {
namespace {

class ItemPlace : public ItemModeKit {
 protected:
  i32 Place(Unit* item, i32 x, i32 y, u8 page, BOOL automatic = 0) {
    ITEMSDataSetPage(item, page);
    return ItemModePlaceItemInInventory(__FILE__, __LINE__, m_game, m_player, item->dwUnitId, x, y, automatic, 1,
                                        nullptr);
  }
};

TEST_F(ItemPlace, PlacingClampsTheCellAndAnnouncesAction4) {
  Unit* cap = OnCursor("rin");
  ASSERT_TRUE(Place(cap, -1, 3, 0));
  EXPECT_EQ(INVENTORYItemStaticX(cap), 0);
  EXPECT_EQ(INVENTORYItemStaticY(cap), 3);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(ITEMSDataGetPage(cap), 0);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9C, 4}}));

  // Taken back: the cursor's again, announced as action 5.
  BOOL out = 0;
  ASSERT_TRUE(ItemModeTakeStoredItem(m_game, m_player, cap->dwUnitId, &out, 1, 0, nullptr, 0));
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), cap);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_CURSOR);
  EXPECT_EQ(ITEMSDataGetPage(cap), 0xFF);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9D, 5}}));
}

TEST_F(ItemPlace, ANewItemPlacedKeepsTheCursorItem) {
  Unit* held = OnCursor("cap");
  Unit* fresh = Make("hlm", 2, 5, 7, 8);
  ASSERT_NE(fresh, nullptr);
  fresh->dwMode = ITEM_MODE_CURSOR;
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, fresh, 0, 0, __FILE__, __LINE__));
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), held);
}

TEST_F(ItemPlace, TheCursorIsNotTakenFromTheItemItHolds) {
  Unit* held = OnCursor("cap");
  Unit* fresh = Make("hlm", 2, 5, 7, 8);
  ASSERT_NE(fresh, nullptr);
  const u32 mode = fresh->dwMode;
  EXPECT_EQ(ItemModePutOnCursor(m_game, m_player, fresh), 0);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), held);
  EXPECT_EQ(fresh->dwMode, mode);
  EXPECT_TRUE(Announced().empty());
  // The item it holds may be put there again.
  EXPECT_EQ(ItemModePutOnCursor(m_game, m_player, held), 1);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), held);
}

TEST_F(ItemPlace, ASwapThatDoesNotFitMovesNothing) {
  Unit* stored = OnCursor("cap");
  ASSERT_TRUE(Place(stored, 0, 0, 0));
  Unit* big = OnCursor("bdy");
  BOOL out = 0;
  // The grid is 10 wide: an armour at x 9 falls off it.
  EXPECT_EQ(ItemModeSwapStoredItem(m_game, m_player, big->dwUnitId, stored->dwUnitId, 9, 0, &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), big);
  EXPECT_EQ(stored->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(INVENTORYItemStaticX(stored), 0);

  ASSERT_TRUE(ItemModeSwapStoredItem(m_game, m_player, big->dwUnitId, stored->dwUnitId, 0, 0, &out));
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), stored);
  EXPECT_EQ(big->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(stored->dwMode, ITEM_MODE_CURSOR);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9C, 13}, {0x9C, 13}}));
}

TEST_F(ItemPlace, TheCubeTakesOnlyTheCursorItem) {
  Unit* cube = OnCursor("box");
  ASSERT_TRUE(Place(cube, 0, 0, 0));
  Unit* ground = OnGround("cap");
  BOOL out = 0;
  EXPECT_EQ(ItemModePutIntoContainer(m_game, m_player, ground->dwUnitId, cube->dwUnitId, &out), 1);
  EXPECT_EQ(ground->dwMode, ITEM_MODE_ON_GROUND);
  EXPECT_EQ(ITEMSDataGetPage(ground), 0xFF);

  Unit* cap = OnCursor("cap");
  EXPECT_EQ(ItemModePutIntoContainer(m_game, m_player, cap->dwUnitId, cube->dwUnitId, &out), 1);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(ITEMSDataGetPage(cap), 3);

  // The cube itself never goes into a slot of its own page.
  Unit* second = OnCursor("box");
  EXPECT_EQ(ItemModeSwapStoredItem(m_game, m_player, second->dwUnitId, cap->dwUnitId, 0, 0, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(cap->dwMode, ITEM_MODE_STORED);
}

}  // namespace
}  // namespace srvtest
