// The belt: putting in, taking out and exchanging at a position, each column
// packed toward row 0, and the positions a smaller belt loses moved to the
// grid or the ground, each told to the client.
#include "ItemModeKit.h"
#include "Tessel/KBytes.h"

namespace srvtest {
namespace {

class ItemBelt : public ItemModeKit {
 protected:
  // (item id, extra flag 0x20 in its record) of each 0x9C action 15 sent.
  std::vector<std::pair<u32, bool>> Discards() {
    std::vector<std::pair<u32, bool>> out;
    for (const auto& m : Sent())
      if (m[0] == 0x9C && m[NetMsgItemAction::kAction] == 15)
        out.emplace_back(KLoad32(&m[NetMsgItemAction::kItemId]),
                         (KLoad32(&m[NetMsgItemAction::kStream]) & 0x20) != 0);
    return out;
  }
};

TEST_F(ItemBelt, TakingAnItemPacksItsColumn) {
  Unit* top = InBelt("hp1", 1);
  Unit* mid = InBelt("hp1", 5);
  Unit* low = InBelt("hp1", 9);
  ASSERT_TRUE(top && mid && low);
  EXPECT_EQ(top->dwMode, ITEM_MODE_BELT);
  EXPECT_EQ(ITEMSDataGetPage(top), 0xFF);

  BOOL out = 0;
  ASSERT_EQ(ItemModeTakeFromBelt(m_game, m_player, top->dwUnitId, &out), 1);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), top);
  EXPECT_EQ(top->dwMode, ITEM_MODE_CURSOR);
  EXPECT_EQ(InBeltAt(1), mid);
  EXPECT_EQ(InBeltAt(5), low);
  EXPECT_EQ(InBeltAt(9), nullptr);
  EXPECT_EQ(InBeltAt(13), nullptr);
  EXPECT_EQ(INVENTORYItemStaticX(mid), 1);
  EXPECT_TRUE(ITEMSDataTestFlags(low, ITEM_MODE_FLAG_BELT_DOWN));

  // With a cursor item nothing more comes out of the belt.
  EXPECT_EQ(ItemModeTakeFromBelt(m_game, m_player, mid->dwUnitId, &out), 0);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(InBeltAt(1), mid);
}

TEST_F(ItemBelt, RefusalsChangeNothing) {
  Unit* potion = InBelt("hp1", 0);
  ASSERT_NE(potion, nullptr);
  struct Case {
    const char* what;
    i32 (*call)(KGAMEDATA* g, Unit* p, Unit* cursor, Unit* belt, BOOL* out);
    i32 result;
    BOOL out;
  };
  const Case cases[] = {
      {"a ring into the belt", [](KGAMEDATA* g, Unit* p, Unit* c, Unit*, BOOL* o) {
         return ItemModePutInBelt(g, p, c->dwUnitId, 1, 0, o); }, 0, 0},
      {"a missing item into the belt", [](KGAMEDATA* g, Unit* p, Unit*, Unit*, BOOL* o) {
         return ItemModePutInBelt(g, p, 0xFFFF0, 1, 0, o); }, 0, 1},
      {"a belt item put in again", [](KGAMEDATA* g, Unit* p, Unit*, Unit* b, BOOL* o) {
         return ItemModePutInBelt(g, p, b->dwUnitId, 1, 0, o); }, 0, 1},
      {"a ring for the belt item", [](KGAMEDATA* g, Unit* p, Unit* c, Unit* b, BOOL* o) {
         return ItemModeSwapBeltItem(g, p, c->dwUnitId, b->dwUnitId, o); }, 0, 0},
      {"the cursor item taken from the belt", [](KGAMEDATA* g, Unit* p, Unit* c, Unit*, BOOL* o) {
         return ItemModeTakeFromBelt(g, p, c->dwUnitId, o); }, 0, 0},
  };
  Unit* ring = OnCursor("rin");
  for (const Case& c : cases) {
    BOOL out = 7;
    EXPECT_EQ(c.call(m_game, m_player, ring, potion, &out), c.result) << c.what;
    EXPECT_EQ(out, c.out) << c.what;
    EXPECT_EQ(InBeltAt(0), potion) << c.what;
    EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), ring) << c.what;
  }
}

TEST_F(ItemBelt, SwappingExchangesAtTheBeltPosition) {
  Unit* belted = InBelt("hp1", 6);
  Unit* held = OnCursor("mp1");
  ASSERT_TRUE(belted && held);
  BOOL out = 0;
  ASSERT_EQ(ItemModeSwapBeltItem(m_game, m_player, held->dwUnitId, belted->dwUnitId, &out), 1);
  EXPECT_EQ(InBeltAt(6), held);
  EXPECT_EQ(held->dwMode, ITEM_MODE_BELT);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), belted);
  EXPECT_EQ(belted->dwMode, ITEM_MODE_CURSOR);
  EXPECT_EQ(Announced().size(), 2u);

  // The former belt item stored, the new one taken out again: a swap naming
  // an item no longer in the belt sets out.
  ITEMSDataSetPage(belted, 0);
  ASSERT_TRUE(ItemModePlaceItemInInventory(__FILE__, __LINE__, m_game, m_player, belted->dwUnitId, 0, 0, 1, 1, nullptr));
  ASSERT_EQ(ItemModeTakeFromBelt(m_game, m_player, held->dwUnitId, &out), 1);
  EXPECT_EQ(ItemModeSwapBeltItem(m_game, m_player, held->dwUnitId, belted->dwUnitId, &out), 0);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), held);
}

TEST_F(ItemBelt, AnItemDroppedPickedUpAndBeltedInOneUpdateKeepsItsPosition) {
  Unit* low = InBelt("hp1", 1);
  Unit* potion = InBelt("hp1", 5);
  ASSERT_TRUE(low && potion);
  // Several requests of one frame: off the belt, to the ground, back onto
  // the cursor and into the belt where it was.
  BOOL out = 0;
  ASSERT_EQ(ItemModeTakeFromBelt(m_game, m_player, potion->dwUnitId, &out), 1);
  ItemModeDropToGround(m_game, m_player, potion->dwUnitId);
  ASSERT_EQ(potion->dwMode, ITEM_MODE_ON_GROUND);
  ItemModePickUpToCursor(m_game, m_player, potion->dwUnitId, &out);
  ASSERT_EQ(ItemModePutInBelt(m_game, m_player, potion->dwUnitId, 5, 0, &out), 1);
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9C, 14}}));
  EXPECT_EQ(INVENTORYItemStaticX(potion), 5);
  EXPECT_EQ(InBeltAt(5), potion);

  // Taken again, it packs its own column: the potion above it comes down.
  Unit* above = InBelt("hp1", 9);
  ASSERT_EQ(ItemModeTakeFromBelt(m_game, m_player, potion->dwUnitId, &out), 1);
  EXPECT_EQ(InBeltAt(1), low);
  EXPECT_EQ(InBeltAt(5), above);
  EXPECT_EQ(InBeltAt(9), nullptr);
}

TEST_F(ItemBelt, ASmallerBeltMovesLostPositionsToTheGridThenTheGround) {
  Unit* big = OnCursor("bl3");
  ASSERT_NE(big, nullptr);
  const i32 wide = ItemModeBeltBoxes(big), plain = ItemModeBeltBoxes(nullptr);
  ASSERT_GT(wide, plain);
  BOOL out = 0;
  ASSERT_EQ(ItemModeEquipItem(m_game, m_player, big->dwUnitId, 8, 1, &out), 1);
  InvModeClearUnitItemUpdates(m_player);
  Sent();
  std::vector<Unit*> kept, lost;
  for (i32 p = 0; p < wide; ++p) (p < plain ? kept : lost).push_back(InBelt("hp1", p));

  // Page 0 is filled but for one cell: one lost item goes there, the rest to
  // the ground.
  while (true) {
    Unit* ring = OnCursor("rin");
    if (!ItemModeAutoPlaceInPage(m_game, m_player, ring, 0, 0, __FILE__, __LINE__)) {
      ItemModeDropCursorItem(m_game, m_player, ring);
      break;
    }
  }
  // One cell freed.
  Unit* last = nullptr;
  for (Unit* it = INVENTORYGetFirstItem(m_player->pInventory); it; it = INVENTORYGetNextItem(it))
    if (it->dwMode == ITEM_MODE_STORED) last = it;
  ASSERT_NE(last, nullptr);
  ItemModeRemoveItem(m_game, m_player, last, 0);
  InvModeClearUnitItemUpdates(m_player);
  Sent();

  ASSERT_EQ(ItemModeUnequipItem(m_game, m_player, 8, 0, &out), 1);
  std::vector<std::pair<u32, bool>> want;
  for (Unit* it : lost) want.emplace_back(it->dwUnitId, true);
  EXPECT_EQ(Discards(), want);
  for (i32 p = 0; p < plain; ++p) EXPECT_EQ(InBeltAt(p), kept[p]) << p;
  for (i32 p = plain; p < wide; ++p) EXPECT_EQ(InBeltAt(p), nullptr) << p;
  EXPECT_EQ(lost[0]->dwMode, ITEM_MODE_STORED);
  EXPECT_EQ(ITEMSDataGetPage(lost[0]), 0);
  for (size_t i = 1; i < lost.size(); ++i) EXPECT_EQ(lost[i]->dwMode, ITEM_MODE_ON_GROUND) << i;
}

}  // namespace
}  // namespace srvtest
