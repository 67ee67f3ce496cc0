// What every item mode shares: requests naming items that are gone or
// elsewhere, the ground item's introduction, the removals, the cancelled item
// target, the changed-item list and the items' event table.
#include "ItemModeKit.h"
#include "VqGame/GAME/Event.h"

namespace srvtest {
namespace {

// Exercises the item modes at their edges: missing ids, items in the wrong place, copies, removals
// and two moves before one update. News reaches the client in two ways that the tests keep apart:
// messages queued at once, read with Sent, and changes marked on the holder, which Announced turns
// into messages. Queues and marks left by the setup are cleared first where they would blur a
// check. Where an item is to be freed, its id is saved beforehand and looked up afterwards, since
// the pointer can no longer be used.
class ItemModes : public ItemModeKit {};
// The same world under a name ending in DeathTest, which makes googletest run these cases ahead of
// the ordinary suites.
class ItemModesDeathTest : public ItemModeKit {};

TEST_F(ItemModes, RequestsForItemsGoneOrElsewhereAreRefusedWithOut) {
  Unit* helm = OnGround("hlm");
  ASSERT_NE(helm, nullptr);
  const u32 gone = 0x7FFFFFF0u;
  struct Case {
    const char* name;
    std::function<i32(BOOL*)> call;
    // Expected out value: 1 where the request names an item that is not where it should be.
    // Unequip names only a location, so an empty one is refused with 0.
    BOOL out;
  } cases[] = {
      {"equip of a missing id", [&](BOOL* o) { return ItemModeEquipItem(m_game, m_player, gone, 1, 0, o); }, 1},
      {"equip of a ground item", [&](BOOL* o) { return ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 1, 0, o); },
       1},
      {"take of a ground item",
       [&](BOOL* o) { return ItemModeTakeStoredItem(m_game, m_player, helm->dwUnitId, o, 1, 0, nullptr, 0); }, 1},
      {"auto pick-up of a missing id", [&](BOOL* o) { return ItemModeAutoPickUp(m_game, m_player, gone, o); }, 1},
      {"unequip of an empty location", [&](BOOL* o) { return ItemModeUnequipItem(m_game, m_player, 1, 0, o); }, 0},
      {"equip at a location a client made up",
       [&](BOOL* o) { return ItemModeEquipItem(m_game, m_player, helm->dwUnitId, 200, 0, o); }, 1},
  };
  for (const Case& c : cases) {
    // 2 is neither expected value, so a call that returns without writing out is caught.
    BOOL out = 2;
    EXPECT_EQ(c.call(&out), 0) << c.name;
    EXPECT_EQ(out, c.out) << c.name;
    // The cases share one helm, so one that moved it would also spoil those after it.
    EXPECT_EQ(helm->dwMode, ITEM_MODE_ON_GROUND) << c.name;
  }
}

TEST_F(ItemModes, ACopyIsFoundByItsIdAndDropsOnce) {
  Unit* helm = OnCursor("hlm");
  Unit* copy = ItemModeDuplicateItem(m_game, helm, 0, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy->dwUnitId, helm->dwUnitId);
  EXPECT_EQ(ItemModeFindItem(m_game, copy->dwUnitId, nullptr), copy);
  // Already in the store, it reaches the ground without a second entry.
  WorldPoint at{UnitGetX(m_player), UnitGetY(m_player)};
  // The same point goes in as both arguments: it starts as the player's position, and what the
  // call leaves in it is the square used for the drop.
  GameRoom* room = ItemsFindDropCoord(UnitGetRoom(m_player), &at, &at, 1, 0);
  ASSERT_NE(room, nullptr);
  ItemsDropItemAt(m_game, copy, room, at.nX, at.nY);
  EXPECT_EQ(UnitGetRoom(copy), room);
  EXPECT_EQ(ItemModeFindItem(m_game, copy->dwUnitId, nullptr), copy);
}

TEST_F(ItemModes, AGroundItemIsIntroducedByItsMarks) {
  struct Case {
    u32 flags;
    std::vector<std::pair<u8, u8>> sent;
  } cases[] = {{ITEM_UNIT_NOT_SENT, {}}, {ITEM_UNIT_DROPPED, {{0x9C, 2}}}, {0, {{0x9C, 3}}}};
  for (const Case& c : cases) {
    Unit* item = OnGround("hlm");
    ASSERT_NE(item, nullptr);
    // Both marks are cleared before the case's own is set, because putting the item on the ground
    // may have left one. Marked unsent it gives no message, marked dropped action 2, and with
    // neither mark action 3.
    item->dwFlags = (item->dwFlags & ~(ITEM_UNIT_NOT_SENT | ITEM_UNIT_DROPPED)) | c.flags;
    Sent();
    ItemModeSendGroundItem(item, m_client);
    std::vector<std::pair<u8, u8>> got;
    for (const auto& m : Sent()) got.emplace_back(m[0], m[NetMsgItemAction::kAction]);
    EXPECT_EQ(got, c.sent) << std::hex << c.flags;
  }
}

TEST_F(ItemModes, RemovalsTellTheClientAndFreeTheItem) {
  // Only the cursor item is destroyed as the cursor's.
  Unit* cursor = OnCursor("hlm");
  // This item exists in the game but nobody holds it, so the refusal must leave the real cursor
  // item where it is.
  Unit* other = Make("cap", 2, 5, 3, 4);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(ItemModeDropCursorItem(m_game, m_player, other), 0);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), cursor);
  const u32 cursorId = cursor->dwUnitId;
  Sent();
  EXPECT_EQ(ItemModeDropCursorItem(m_game, m_player, cursor), 1);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, cursorId), nullptr);
  // The cursor's removal is told at once by its own message, 0x42, without waiting for an update.
  ASSERT_EQ(Sent().front()[0], 0x42);

  // A stored item: 0x9D action 5 with the leaving flag, then gone.
  Unit* stored = OnCursor("cap");
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, stored, 0, 0, __FILE__, __LINE__));
  const u32 storedId = stored->dwUnitId;
  Sent();
  ItemModeRemoveAnyItem(m_game, m_player, stored);
  const auto m = Sent();
  // Exactly one message, queued during the call itself: the stored item is freed there, so no
  // later update could describe it.
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0][0], 0x9D);
  EXPECT_EQ(m[0][NetMsgItemAction::kAction], 5);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, storedId), nullptr);

  // An equipped item comes off unannounced until the update, which frees it.
  Unit* worn = OnCursor("cap");
  ASSERT_TRUE(ItemModeEquipItem(m_game, m_player, worn->dwUnitId, 1, 1, nullptr));
  // Drops the marks of the equip; otherwise its announcement would mix with that of the removal.
  InvModeClearUnitItemUpdates(m_player);
  const u32 wornId = worn->dwUnitId;
  ItemModeRemoveAnyItem(m_game, m_player, worn);
  EXPECT_EQ(INVENTORYGetItemFromBodyLoc(m_player->pInventory, 1), nullptr);
  // The worn item has to outlive the removal until its action 8 is sent. Announced sends it and
  // then clears the marks, so worn must not be read after this line.
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9D, 8}}));
  InvModeClearUnitItemUpdates(m_player);
  EXPECT_EQ(SUnitFindUnit(m_game, UNIT_ITEM, wornId), nullptr);
}

TEST_F(ItemModes, ACancelledItemTargetTellsOnlyAPlayersClient) {
  Unit* item = OnCursor("cap");
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, m_player, item, 0, 0, __FILE__, __LINE__));
  // Sets the flag by hand in place of a real use that waits for a target.
  ITEMSDataSetFlags(item, ITEM_MODE_FLAG_TARGETING, 1);
  Sent();
  ItemModeCancelItemTargeting(m_player);
  EXPECT_FALSE(ITEMSDataTestFlags(item, ITEM_MODE_FLAG_TARGETING));
  const auto m = Sent();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0][0], 0x3F);

  Unit* monster = New(UNIT_MONSTER, 0, SUNIT_CREATE_PLACE, 1, 0, true);
  ASSERT_NE(monster, nullptr);
  // The placement below needs an inventory, which a new monster may not have.
  if (!monster->pInventory) INVENTORYAlloc(m_game->pMemPool, monster);
  Unit* held = Make("cap", 2, 5, 5, 6);
  ASSERT_TRUE(ItemModeAutoPlaceInPage(m_game, monster, held, 0, 0, __FILE__, __LINE__));
  ITEMSDataSetFlags(held, ITEM_MODE_FLAG_TARGETING, 1);
  ItemModeCancelItemTargeting(monster);
  EXPECT_FALSE(ITEMSDataTestFlags(held, ITEM_MODE_FLAG_TARGETING));
  // The monster's flag is cleared just like the player's, but it has no client to tell, and the
  // player's client must not hear of it.
  EXPECT_TRUE(Sent().empty());
}

// Announced by the first flag that names where it is now: a pick-up's own
// message would put it back on the client's cursor.
TEST_F(ItemModes, AnItemMovedTwiceIsListedOnceAndAnnouncedWhereItIsNow) {
  Unit* helm = OnGround("hlm");
  ASSERT_NE(helm, nullptr);
  BOOL out = 0;
  // No update runs between this pick-up and the placement below, so both changes are pending on
  // the same item.
  ItemModePickUpToCursor(m_game, m_player, helm->dwUnitId, &out);
  ASSERT_EQ(helm->dwMode, ITEM_MODE_CURSOR);
  ITEMSDataSetPage(helm, 0);
  ASSERT_TRUE(ItemModePlaceItemInInventory(__FILE__, __LINE__, m_game, m_player, helm->dwUnitId, 0, 0, 0, 1, nullptr));
  i32 listed = 0;
  // Walks the holder's changed-item list and adds 1 for each node with the helm's id; a second
  // node would make it 2.
  for (InvDeltaNode* n = INVENTORYGetFirstDeltaNode(m_player->pInventory); n; n = INVENTORYGetDeltaNodeNext(n))
    listed += INVENTORYGetDeltaNodeItemId(n) == static_cast<i32>(helm->dwUnitId);
  EXPECT_EQ(listed, 1);
  // Only the placement is told, as 0x9C with action 4, and nothing of the stay on the cursor.
  EXPECT_EQ(Announced(), (std::vector<std::pair<u8, u8>>{{0x9C, 4}}));
}

TEST_F(ItemModes, TheEventTableHasThreeSlots) {
  // Pairs work in both directions: 4 gives 5, 7 gives 6 and 12 gives 11. A location without a
  // partner, such as 1, gives 0.
  EXPECT_EQ(ItemModeGetPairedLocation(4), 5);
  EXPECT_EQ(ItemModeGetPairedLocation(7), 6);
  EXPECT_EQ(ItemModeGetPairedLocation(12), 11);
  EXPECT_EQ(ItemModeGetPairedLocation(1), 0);
  for (i32 type = 0; type < ITEM_EVENT_HANDLERS; ++type)
    EXPECT_EQ(ItemEventHandlerTable[type] != nullptr, type == 3 || type == 4 || type == 12) << type;
  Unit* item = OnCursor("cap");
  // The check is that these two filled slots return without halting; slot 3 is only tested for
  // being filled.
  ItemModeRunItemEvent(m_game, item, 4, 0, 0);
  ItemModeRunItemEvent(m_game, item, 12, 0, 0);
}

TEST_F(ItemModesDeathTest, AnItemEventWithoutAHandlerHalts) {
  Unit* item = OnCursor("cap");
  // Type 0 is an empty slot and 13 lies above the highest filled one, 12; both must halt and not
  // be ignored. The item is made outside the macro, so a halt while creating it cannot pass for
  // the expected one.
  EXPECT_HALTS(ItemModeRunItemEvent(m_game, item, 0, 0, 0));
  EXPECT_HALTS(ItemModeRunItemEvent(m_game, item, 13, 0, 0));
}

}  // namespace
}  // namespace srvtest
