// The belt: the requests its clicks and keys send over kit potions, its
// highlight colours, and its pop-up as the mouse reaches it through the
// window's queue.
#include "SoundRequests.h"
#include "UIPanelKit.h"

#include "Platform/PlatInput.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

// Event 84's sound for a hireling of an ordinary class: the thanks for a
// potion of the hireling's three potion types.
constexpr i32 kHirelingThanks = 4625;

std::vector<std::vector<u8>> gSent;
u32 Catch(const u8* bytes, u32 length) {
  gSent.emplace_back(bytes, bytes + length);
  return length;
}

std::vector<u8> Message(u8 id, std::initializer_list<u32> values) {
  std::vector<u8> m{id};
  for (u32 v : values)
    for (int i = 0; i < 4; ++i) m.push_back(static_cast<u8>(v >> (8 * i)));
  return m;
}

class Belt : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqGfxSetResolution(0, 1);
    VqWinInitFonts();
    RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    UIPanelsLoad();
    INVENTORYAlloc(nullptr, &m_player);
    gSent.clear();
    ClientSetTransportSend(Catch);
    ClientSetStarted(1);
    UITakeStandInCalls();
  }
  void TearDown() override {
    ClientSetStarted(0);
    ClientSetTransportSend(nullptr);
    SetCursorItem(nullptr);
    for (i32 s = 0; s < 4; ++s) BeltSetSlotFlag(s, 0);
    BeltResetHover();
    BeltHidePopup();
    UICloseAllPanels(1, 0);
    UIPanelsFree();
    VqWinFreeFonts();
    UnregisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
    UIPanelKit::TearDown();
  }
  Unit* Item(const char* code) { return NewItem(code, 0); }
  // A potion in a belt slot, confirmed by the server when ready.
  Unit* Belted(i32 slot, u32 ready = 1) {
    Unit* it = Item("hp1");
    it->dwMode = 2;
    EXPECT_TRUE(INVENTORYPlaceInBelt(m_player.pInventory, it, slot));
    BeltSetSlotFlag(slot, ready);
    return it;
  }
  BeltBox Box(i32 slot) {
    BeltBox box{};
    DataTablesGetBeltSlotBox(BeltGetType(), 0, &box, slot);
    return box;
  }
  void Post(u32 message, i32 x, i32 y, PlatWParam wparam = 0) {
    if (message == PLAT_WM_MOUSEMOVE) ClientSetMousePos(x, y);
    PlatPostMessage(m_window, message, wparam, static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (x & 0xFFFF)));
    PlatMsg msg{};
    while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  }
  void ClickSlot(i32 slot) {
    const BeltBox b = Box(slot);
    const i32 x = b.nLeft + 5, y = b.nTop + 5;
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
  }
  // The colours of the 29 x 29 outlines drawn in the last pass.
  static std::vector<u32> Outlines() {
    std::vector<u32> out;
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      i32 l = 0, t = 0, r = 0, b = 0;
      u32 colour = 0, blend = 0;
      if (std::sscanf(line.c_str(), "DrawFilledRect %d %d %d %d %u %u", &l, &t, &r, &b, &colour, &blend) == 6 &&
          r - l == 29 && b - t == 29)
        out.push_back(colour);
    }
    return out;
  }
};

TEST_F(Belt, AUseKeyWaitsForTheServersConfirmationAndAsksOnce) {
  Unit* potion = Belted(0, 0);
  BeltUseSlotKey(0);
  EXPECT_TRUE(gSent.empty()) << "not yet confirmed";
  BeltSetSlotFlag(0, 1);
  BeltUseSlotKey(0);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], Message(0x26, {potion->dwUnitId, 0, 0}));
  BeltUseSlotKey(0);
  EXPECT_EQ(gSent.size(), 1u) << "the request is under way";
  BeltUseSlotKey(1);
  EXPECT_EQ(gSent.size(), 1u) << "an empty slot";
  // Key 2, as the window's queue delivers it, reaches the same use.
  Unit* second = Belted(1);
  KeyCommandsSetMode(KEY_MODE_ON, 1);
  PlatPostMessage(m_window, PLAT_WM_KEYDOWN, '2', 1);
  PlatMsg msg{};
  while (PlatPeekMessage(&msg, true)) PlatDispatchMessage(&msg);
  ASSERT_EQ(gSent.size(), 2u);
  EXPECT_EQ(gSent[1], Message(0x26, {second->dwUnitId, 0, 0}));
}

TEST_F(Belt, ClicksPutSwapAndTakeWithTheirHighlight) {
  Unit* potion = Belted(0);
  struct Case {
    const char* what;
    i32 slot;
    bool cursor;
    u32 colour;  // index of the belt colours
    u8 id;
  } cases[] = {
      {"a potion over an occupied slot swaps (olive)", 0, true, 3, 0x25},
      {"a potion over an empty slot is put in (green)", 2, true, 1, 0x23},
      {"no cursor item takes the slot's item", 0, false, 0, 0x24},
  };
  for (const Case& c : cases) {
    gSent.clear();
    Unit* held = nullptr;
    if (c.cursor) {
      held = Item("mp1");
      held->dwMode = 4;
      SetCursorItem(held);
    }
    const BeltBox b = Box(c.slot);
    Post(PLAT_WM_MOUSEMOVE, b.nLeft + 5, b.nTop + 5);
    if (c.cursor) {
      vqgfxtest::RecordingClear();
      CtrlPanelDraw();
      const std::vector<u32> outlines = Outlines();
      ASSERT_FALSE(outlines.empty()) << c.what;
      EXPECT_EQ(outlines.back(), CtrlPanelGetBeltColor(c.colour)) << c.what;
    }
    ClickSlot(c.slot);
    ASSERT_EQ(gSent.size(), 1u) << c.what;
    EXPECT_EQ(gSent[0][0], c.id) << c.what;
    const std::vector<u8> expected = c.id == 0x25   ? Message(0x25, {held->dwUnitId, potion->dwUnitId})
                                     : c.id == 0x23 ? Message(0x23, {held->dwUnitId, 2})
                                                    : Message(0x24, {potion->dwUnitId});
    EXPECT_EQ(gSent[0], expected) << c.what;
    SetCursorItem(nullptr);
  }
  // A right click uses the slot's item; outside an expansion game never for
  // the hireling, even with shift.
  BeltSetSlotFlag(0, 1);  // the server's answer ends the request
  ItemClearPending(potion);
  gSent.clear();
  const BeltBox b = Box(0);
  Post(PLAT_WM_RBUTTONDOWN, b.nLeft + 5, b.nTop + 5, 0x0004);
  Post(PLAT_WM_RBUTTONUP, b.nLeft + 5, b.nTop + 5);
  ASSERT_EQ(gSent.size(), 1u);
  EXPECT_EQ(gSent[0], Message(0x26, {potion->dwUnitId, 0, 0}));
}

TEST_F(Belt, AShiftRightClickUsesTheItemOnTheHirelingInExpansionGamesOnly) {
  // The hireling the client knows (a kit monster of the roster's pet type 7)
  // cries its event sound; the sounds answer every row up to the hireling's.
  soundrequests::Start(kHirelingThanks);
  Unit hireling{};
  hireling.eType = UNIT_MONSTER;
  hireling.dwUnitId = 900;
  ASSERT_EQ(ClientUnitTableInsert(&hireling), 1);
  Unit* potion = Belted(0);
  const i32 useSound = ItemGetUseSound(potion);
  struct Case {
    const char* what;
    u8 expansion;
    bool hireling;
    u32 flag;
    i32 sound;  // the hireling's event sound 84, else the item's own
  } cases[] = {
      // The kit's healing potion is of the first of the three potion types.
      {"an expansion game with a hireling", 1, true, 1, kHirelingThanks},
      {"an expansion game without one", 1, false, 1, useSound},
      {"a classic game", 0, true, 0, useSound},
  };
  for (const Case& c : cases) {
    ClientSetExpansionGame(c.expansion);
    if (c.hireling) RosterPetsAdd(hireling.dwUnitId, m_player.dwUnitId, 7, 0);
    BeltSetSlotFlag(0, 1);  // the last request answered
    ItemClearPending(potion);
    SendResetLastMessage();  // the client drops a request repeated at once
    gSent.clear();
    SoundStopAll();
    SoundUpdateInstances(0);
    const BeltBox b = Box(0);
    Post(PLAT_WM_RBUTTONDOWN, b.nLeft + 5, b.nTop + 5, 0x0004);
    Post(PLAT_WM_RBUTTONUP, b.nLeft + 5, b.nTop + 5);
    ASSERT_EQ(gSent.size(), 1u) << c.what;
    EXPECT_EQ(gSent[0], Message(0x26, {potion->dwUnitId, c.flag, 0})) << c.what;
    EXPECT_EQ(soundrequests::Last(), c.sound) << c.what;
    if (c.hireling) RosterPetsRemove(hireling.dwUnitId);
  }
  ClientSetExpansionGame(0);
  ClientUnitTablesClear();  // the hireling is the test's own, not the table's to free
  UnitSndFreeUnit(&hireling);
  soundrequests::Stop();
}

TEST_F(Belt, TheKeyLabelIsCutToFitItsSlot) {
  Belted(0);
  struct Case {
    const char* what;
    u32 key;
    bool cut;
  } cases[] = {{"a digit", '1', false}, {"the kit's long name of the space bar", PLAT_VK_SPACE, true}};
  for (const Case& c : cases) {
    u32 message = 0;
    ASSERT_EQ(KeyBindingSet(CmdUseBelt1, 1, c.key, &message), 1u) << c.what;
    const FontId before = VqWinSetFont(1);
    std::u16string name = KeyBindingGetKeyName(CmdUseBelt1, 1);
    const size_t whole = name.size();
    while (!name.empty() && VqWinGetTextWidth(name.c_str()) > 28) name.pop_back();
    VqWinSetFont(before);
    u32 glyphs = 0;
    for (char16_t ch : name) glyphs += ch != u' ' ? 1 : 0;
    ASSERT_GT(glyphs, 0u) << c.what;
    EXPECT_EQ(name.size() < whole, c.cut) << c.what;
    vqgfxtest::RecordingClear();
    BeltDraw();
    u32 drawn = 0;
    for (const std::string& line : vqgfxtest::RecordingLog()) drawn += line.rfind("DrawImageRecolored", 0) == 0;
    EXPECT_EQ(drawn, glyphs) << c.what;
  }
  KeyBindingClear(CmdUseBelt1, 1);
}

TEST_F(Belt, ClicksOnTheBeltNeverWalk) {
  Belted(0);
  const BeltBox b = Box(3);
  Post(PLAT_WM_MOUSEMOVE, b.nLeft + 5, b.nTop + 5);
  Post(PLAT_WM_LBUTTONDOWN, b.nLeft + 5, b.nTop + 5, PLAT_MK_LBUTTON);
  EXPECT_NE(ClientGetLeftButtonState(), static_cast<u32>(MOUSE_PRESSED)) << "the world saw the press";
  Post(PLAT_WM_LBUTTONUP, b.nLeft + 5, b.nTop + 5);
  EXPECT_TRUE(gSent.empty()) << "an empty slot with nothing on the cursor asks nothing";
}

TEST_F(Belt, ThePopUpShowsFromTheRowAndASashNeverDrawsAbove) {
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  Belted(0);
  ASSERT_EQ(BeltGetType(), 2);  // no belt worn: the sash
  Post(PLAT_WM_MOUSEMOVE, w / 2 + 30, h - 20);
  EXPECT_EQ(BeltIsPopupShown(), 1u);
  vqgfxtest::RecordingClear();
  CtrlPanelDraw();
  EXPECT_EQ(BeltIsPopupRowsShown(), 0u);
  EXPECT_TRUE(Drawn("DATA\\GLOBAL\\UI\\Panel\\ctrlpnl_popbelt").empty());
  EXPECT_EQ(BeltGetRowCount(), 1);
  Post(PLAT_WM_MOUSEMOVE, w / 2 + 30, h - 100);
  EXPECT_EQ(BeltIsPopupShown(), 0u) << "off the belt it closes";
  // The belt key's state holds it open.
  ASSERT_EQ(SetUIState(UIStateBelt, 0, 0), 1u);
  DrawUI(nullptr);
  EXPECT_EQ(BeltIsPopupShown(), 1u);
}

TEST_F(Belt, ABrokenBeltOrABeltItemWithoutARowIsNotFatal) {
  // A worn belt of type 3 (four rows); then its row claims a type the belts
  // table has not: the belt keeps type 3.
  Unit* belt = Item("bl3");
  belt->dwMode = 1;
  ASSERT_TRUE(INVENTORYPlaceItemAtBodyLoc(m_player.pInventory, belt, 8));
  ItemsRecord* row = DataTablesGetItemsRecord(belt->dwClassId);
  BeltDraw();
  EXPECT_EQ(BeltGetType(), 3);
  EXPECT_EQ(BeltGetRowCount(), 4);
  const u8 kept = row->nBelt;
  row->nBelt = 200;
  BeltDraw();
  row->nBelt = kept;
  EXPECT_EQ(BeltGetType(), 3);
  // A belt item whose class has no items row: outlined as not usable, and
  // neither its key nor a click uses it.
  Unit* odd = Belted(1);
  odd->dwClassId = 0x7FFF;
  vqgfxtest::RecordingClear();
  BeltDraw();
  EXPECT_EQ(Outlines(), (std::vector<u32>{CtrlPanelGetBeltColor(0)}));
  BeltUseSlotKey(1);
  const BeltBox b = Box(1);
  Post(PLAT_WM_RBUTTONDOWN, b.nLeft + 5, b.nTop + 5);
  EXPECT_TRUE(gSent.empty());
  odd->dwClassId = belt->dwClassId;  // let the release find a row
}

}  // namespace
