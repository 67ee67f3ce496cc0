// The item-use panel over the kit's town: opened by the server for an object
// that asks for an item, the slot taking only what the asker accepts, the
// request and the server's answers, all through the main window's queue.
#include "KitItem.h"
#include "NpcTownKit.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/useitem.h"

namespace {

// The tests play both ends of the exchange: Answer and direct Dispatch calls stand for the
// server's 0x58 messages, ClickAt and Key post the player's input, and gSent shows what the client
// sent back. A click on the slot takes the panel from open to filled, accept takes it to waiting,
// and the server's answer then returns it to filled or closes it. The held item stays on the
// player's cursor until answer 5 takes it, so the tests check cursor and slot together.
constexpr u32 kObject = 55;

class ItemUsePanel : public NpcKit {
 protected:
  void SetUp() override {
    NpcKit::SetUp();
    // Hold puts its items on the cursor through this inventory. A fatal failure here keeps the
    // test body from running without one.
    ASSERT_NE(m_player->pInventory, nullptr);
  }
  void TearDown() override {
    // The cursor is emptied first, so the inventory does not point at an item already taken out of
    // the client's unit table.
    INVENTORYSetCursorItem(m_player->pInventory, nullptr);
    if (GetUIState(UIStateItemUse)) ItemUsePanelClose();
    for (Unit* it : m_held) {
      RemoveClientUnit(it->dwUnitId, UNIT_ITEM);
    }
    m_held.clear();
    NpcKit::TearDown();
  }
  // An item of the kit's row on the player's cursor, known to the client;
  // usable with item flag 0x10.
  Unit* Hold(const char* code, bool usable) {
    // Ids count up with the held list, 900 for the first item and 901 for the second, so the items
    // of one test stay distinct in the client's table. An earlier item keeps its entry after a
    // later one replaces it on the cursor.
    Unit* it = vqtest::NewKitItem(code, 900 + static_cast<u32>(m_held.size()), 4);
    ITEMSDataSetFlags(it, 0x10, usable ? 1 : 0);
    EXPECT_EQ(ClientUnitTableInsert(it), 1);
    m_held.push_back(it);
    INVENTORYSetCursorItem(m_player->pInventory, it);
    return it;
  }
  static void Answer(u8 sub, u8 flag = 0) {
    // The unit id takes four bytes, low byte first; 55 fits in the first, so the other three are
    // 0. Answer(5, 1) dispatches the bytes 58 37 00 00 00 05 01 in hex.
    Dispatch({0x58, u8(kObject), 0, 0, 0, sub, flag});
  }
  void ClickAt(i32 x, i32 y) {
    // The clock moves 450 ms before the click, past the 400 ms in which a second click is ignored,
    // so calls in a row all count. x and y are relative to the panel and become screen coordinates
    // below.
    Advance(450);
    const i32 sx = UIGetPanelOffsetX() + x, sy = UIPanelTop() + y;
    Post(PLAT_WM_MOUSEMOVE, sx, sy);
    Post(PLAT_WM_LBUTTONDOWN, sx, sy, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, sx, sy);
  }
  void ClickSlot() { ClickAt(160, 150); }
  void ClickAccept() { ClickAt(138, 240); }
  std::vector<u8> Use(u32 item, u32 action) {
    // The tests expect action 3 with the item's id after accept, and action 2 with item 0 after a
    // cancel.
    return Dwords(0x44, {m_player->dwUnitId, kObject, item, action});
  }
  std::vector<Unit*> m_held;
};

TEST_F(ItemUsePanel, AnObjectTakesOnlyAUsableItemOfItsCode) {
  Answer(0);
  ASSERT_TRUE(GetUIState(UIStateItemUse));
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
  EXPECT_EQ(ItemUseGetMode(), ITEM_USE_MODE_OBJECT);
  // The accepted item comes last because the cases share one open panel: each refusal must leave
  // the slot empty for the next case, and the checks after the loop need it filled.
  const struct Case {
    const char* what;
    const char* code;
    bool usable;
    bool taken;
  } cases[] = {
      {"another code", "hp1", true, false},
      {"its code without flag 0x10", "hst", false, false},
      {"its code, usable", "hst", true, true},
  };
  for (const Case& c : cases) {
    Unit* it = Hold(c.code, c.usable);
    ClickSlot();
    EXPECT_EQ(ItemUseGetState(), c.taken ? ITEM_USE_FILLED : ITEM_USE_OPEN) << c.what;
    EXPECT_EQ(ItemUseGetSlotItemId(), c.taken ? it->dwUnitId : 0u) << c.what;
    EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), it) << "the item stays the cursor item: " << c.what;
  }
  // A second click within 400 ms is ignored; a later one takes the item back.
  const u32 id = ItemUseGetSlotItemId();
  // This click is posted by hand because ClickSlot would first wait 450 ms, and the click would
  // then count.
  const i32 sx = UIGetPanelOffsetX() + 160, sy = UIPanelTop() + 150;
  Post(PLAT_WM_LBUTTONDOWN, sx, sy, PLAT_MK_LBUTTON);
  Post(PLAT_WM_LBUTTONUP, sx, sy);
  EXPECT_EQ(ItemUseGetSlotItemId(), id);
  ClickSlot();
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
}

TEST_F(ItemUsePanel, AcceptWaitsForTheServerWhoseAnswersCloseOrReturnToTheSlot) {
  Answer(0);
  Unit* it = Hold("hst", true);
  ClickSlot();
  ASSERT_EQ(ItemUseGetState(), ITEM_USE_FILLED);
  // Cleared here so that the 0x44 messages counted below start with the accept click.
  gSent.clear();
  ClickAccept();
  EXPECT_EQ(SentWith(0x44), std::vector<std::vector<u8>>{Use(it->dwUnitId, 3)});
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_WAITING);
  EXPECT_EQ(DialogGetOpenCount(), 1u) << "the waiting line";
  // While waiting nothing closes it.
  EXPECT_EQ(ItemUsePanelClose(), 0u);
  Key(PLAT_VK_ESCAPE);
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_WAITING);
  EXPECT_EQ(SentWith(0x44).size(), 1u);
  // 4: back to the slot, the item still in it.
  Answer(4);
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_FILLED);
  EXPECT_EQ(ItemUseGetSlotItemId(), it->dwUnitId);
  EXPECT_EQ(DialogGetOpenCount(), 0u);
  // 5: done, the item is gone from the cursor and the panel closes.
  ClickAccept();
  // The second accept needs no new click on the slot, since answer 4 left the item in it.
  ASSERT_EQ(ItemUseGetState(), ITEM_USE_WAITING);
  Answer(5, 1);
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_CLOSED);
  EXPECT_FALSE(GetUIState(UIStateItemUse));
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
}

TEST_F(ItemUsePanel, EscapeOrTheCancelButtonTellTheObjectOnce) {
  const struct Case {
    const char* what;
    bool withItem, byButton;
  } cases[] = {{"escape, slot empty", false, false},
               {"escape, slot filled", true, false},
               {"the cancel button, slot filled", true, true}};
  for (const Case& c : cases) {
    // Each case opens the panel anew, because the case before it ended with the panel closed.
    Answer(0);
    ASSERT_TRUE(GetUIState(UIStateItemUse)) << c.what;
    Unit* it = nullptr;
    if (c.withItem) {
      it = Hold("hst", true);
      ClickSlot();
      ASSERT_EQ(ItemUseGetState(), ITEM_USE_FILLED) << c.what;
    }
    gSent.clear();
    if (c.byButton)
      ClickAt(190, 240);
    else
      Key(PLAT_VK_ESCAPE);
    // Comparing the whole list checks count as well as content: one message, naming item 0 even
    // when the slot held an item.
    EXPECT_EQ(SentWith(0x44), std::vector<std::vector<u8>>{Use(0, 2)}) << c.what;
    EXPECT_FALSE(GetUIState(UIStateItemUse)) << c.what;
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_CLOSED) << c.what;
    if (it) {
      EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), it) << "back on the cursor: " << c.what;
    }
    // A cancelled item is still the cursor item, so it is removed to let the next case start with
    // an empty cursor.
    INVENTORYSetCursorItem(m_player->pInventory, nullptr);
  }
}

TEST_F(ItemUsePanel, TheServerClosesItAndRefusesAnswersThatAreNone) {
  Answer(0);
  ASSERT_TRUE(GetUIState(UIStateItemUse));
  // Codes 2, 3 and past 7 are dropped as the message arrives.
  for (u8 sub : {2, 3, 8, 200}) {
    Answer(sub);
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_OPEN) << int(sub);
  }
  Answer(1);
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_CLOSED);
  EXPECT_FALSE(GetUIState(UIStateItemUse));
}

TEST_F(ItemUsePanel, AnswersNamingAnotherUnitOrComingWhileClosedAreDropped) {
  Unit* it = Hold("hst", true);
  Answer(5, 1);
  EXPECT_FALSE(GetUIState(UIStateItemUse));
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), it) << "a closed panel takes no cursor item";
  Answer(0);
  ASSERT_EQ(ItemUseGetState(), ITEM_USE_OPEN);
  for (u8 sub : {1, 4, 5, 6, 7}) {
    // The id is 56 instead of 55 while the codes are ones the panel knows, so the id alone is what
    // gets the answer dropped.
    Dispatch({0x58, u8(kObject + 1), 0, 0, 0, sub, 1});
    EXPECT_EQ(ItemUseGetState(), ITEM_USE_OPEN) << int(sub);
    EXPECT_TRUE(GetUIState(UIStateItemUse)) << int(sub);
    EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), it) << int(sub);
  }
}

TEST_F(ItemUsePanel, AnNpcServiceTakesWhatItsNpcAcceptsAndAsksThroughTheMenu) {
  Unit* smith = Npc(154);
  ASSERT_NE(smith, nullptr);
  // The smith's menu entry (its quest's state asks for it) opens the panel.
  auto open = [&] {
    Interact(UNIT_MONSTER, smith->dwUnitId, {{3, 1}});
    Frames(6);
    Choose(S(4017));
  };
  open();
  ASSERT_TRUE(GetUIState(UIStateItemUse));
  EXPECT_EQ(ItemUseGetMode(), ITEM_USE_MODE_NPC);
  // Escape in this mode ends the talk instead of telling an object.
  gSent.clear();
  Key(PLAT_VK_ESCAPE);
  EXPECT_FALSE(GetUIState(UIStateItemUse));
  EXPECT_TRUE(SentWith(0x44).empty());
  open();
  ASSERT_TRUE(GetUIState(UIStateItemUse));
  const struct Case {
    const char* what;
    const char* code;
    bool usable;
    bool taken;
  } cases[] = {
      {"the object's code, which the smith does not take", "hst", true, false},
      {"a weapon its row keeps from the service", "axe", true, false},
      {"a sword without flag 0x10", "swd", false, false},
      {"a plain sword", "swd", true, true},
  };
  Unit* taken = nullptr;
  for (const Case& c : cases) {
    Unit* it = Hold(c.code, c.usable);
    ClickSlot();
    EXPECT_EQ(ItemUseGetState(), c.taken ? ITEM_USE_FILLED : ITEM_USE_OPEN) << c.what;
    // Kept for the 0x38 check, which needs the id of the item in the slot and not of a refused
    // one.
    if (c.taken) taken = it;
  }
  ASSERT_NE(taken, nullptr);
  gSent.clear();
  ClickAccept();
  EXPECT_EQ(SentWith(0x38), std::vector<std::vector<u8>>{Dwords(0x38, {0, smith->dwUnitId, taken->dwUnitId})});
  EXPECT_TRUE(SentWith(0x44).empty()) << "the object's message is not the service's";
  ASSERT_EQ(ItemUseGetState(), ITEM_USE_WAITING);
  // The object's answer is not the smith's; the smith's closes the panel.
  Answer(5, 1);
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_WAITING);
  const u32 id = smith->dwUnitId;
  // The smith's id is known only at run time, so all four bytes are cut from it, low byte first:
  // an id of 0x0102 would give 02 01 00 00.
  Dispatch({0x58, u8(id), u8(id >> 8), u8(id >> 16), u8(id >> 24), 5, 1});
  EXPECT_EQ(ItemUseGetState(), ITEM_USE_CLOSED);
  EXPECT_EQ(INVENTORYGetCursorItem(m_player->pInventory), nullptr);
}

}  // namespace
