// The shop's left-hand panel: tabs over the NPC's stock, the four shop
// buttons and the panel modes they arm, and the clicks on the NPC's grid.
#include "VqClient/UI/shop.h"

#include <cstdio>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/npcshop.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr u32 kDrawMode = 5;
constexpr i32 kStashGoldStat = 15;
// The repair-all string id doubles as a marker: ShopDrawButtonHover compares a button's string
// with it to decide whether a cost must be worked into the hover text.
constexpr u16 kGoldLabel = 3315, kRepairAllText = 10095;
constexpr u32 kClickSound = 0;
constexpr u16 kSpeechCannot = 19;
constexpr u16 kFrameRepairAll = 18;
// One row per layout, holding the left edge of each button relative to the panel's left side. Row
// n has n + 1 buttons, and the places past them are zero. SetButtons picks row 3.
constexpr i32 kButtonX[4][4] = {{273}, {169, 273}, {169, 221, 273}, {116, 169, 221, 273}};

// Field order is active, pressed, string, mode, frame, cursor frame. Buy therefore arms panel mode
// 2, draws frame 2 (3 while pressed) and shows trade cursor 3.
constexpr ShopButton kBuy{1, 0, 3335, 2, 2, 3};
constexpr ShopButton kSell{1, 0, 3336, 3, 4, 4};
constexpr ShopButton kRepair{1, 0, 3338, 4, 6, 1};
// Repair all acts at once on release, so its mode is 1, the browse mode, and it arms no trade
// cursor.
constexpr ShopButton kRepairAll{1, 0, kRepairAllText, 1, kFrameRepairAll, 8};
// Mode 9 is what ShopOnLeftButtonUp tests to close the shop, before any mode is set.
constexpr ShopButton kClose{1, 0, 4144, 9, 10, 1};
// Fills a slot without a usable button. With active at 0, a click on it counts as a click beside
// the buttons and it gets no hover text.
constexpr ShopButton kEmpty{0, 0, 0, 1, 0, 1};

// Panel state that outlives a single shop visit, which is why ShopOpen resets selections, timer
// and last button before it uses them.
struct ShopPanel {
  ShopTab tabs[SHOP_TABS] = {{42, 20, 4036, 0, 0}, {121, 20, 4037, 0, 0}, {201, 20, 4037, 0, 0}, {281, 20, 4039, 0, 0}};
  ShopButton buttons[SHOP_BUTTONS] = {};
  u32 buttonCount = 0;
  u32 layout = 3;
  // Highest tab that ShopSelectTab's search reaches before it wraps to 0; SetButtons sets it to 1
  // for gambling and 3 otherwise.
  u32 lastTab = 3;
  // Index into buttons of the button ShopReturnToButton arms again; -1 means none.
  i32 lastButton = -1;
  u16 lastButtonFrame = 0;
  // Tick count after which the stock may be counted; 0 means no wait is running.
  u32 tabTimer = 0;
  u32 tabsStale = 0;
  u32 repairAllActive = 0;
  // Set when a mouse press lands on an active button, so that a release acts only if its press
  // began there.
  u32 buttonHeld = 0;
  CelFile* tabImage = nullptr;
  // Limits the tab image to one load attempt, so a failed load is not repeated each frame.
  u32 tabImageTried = 0;
};
ShopPanel gShop;

// The size starts as 640 by 480, which stands unless ClientGetScreenSize writes other values.
void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}
// Panel rows are measured upwards from this line. With a height of 480 and an offset of 0 it is
// 480, and the button row starts at 480 - 109 = 371.
i32 Bottom() {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  return UIGetPanelOffsetY() + h;
}
void Sound(u32 row) { SoundPlayAtUnit(static_cast<i32>(row), nullptr, 0, 0, 0); }
void Consume(void* message) { CtrlPanelConsume(message); }
void Point(void* message, i32* x, i32* y) { CtrlPanelMessagePoint(message, x, y); }
void DrawFrame(CelFile* cel, u32 frame, i32 x, i32 y) {
  if (cel) VqWinDrawCelFrame(cel, frame, x, y, kDrawMode);
}

Unit* Npc() { return NpcMenuGetNpc(); }
Unit* PlayerCursorItem() {
  Unit* player = GetPlayerUnit();
  return player && player->pInventory ? INVENTORYGetCursorItem(player->pInventory) : nullptr;
}
// The cursor back to what the player holds (its free state when nothing).
void ResetCursor() { SetCursorItem(PlayerCursorItem()); }
// An item being applied; the armed buttons' trade cursor is not one.
bool UseCursor() {
  const u32 s = CursorGetState();
  return s == CURSOR_TRADE_ITEM || s == CURSOR_TRADE_FLAG;
}
// Bounds are inclusive. Here 1 is browsing, 2 buy, 3 sell, 4 repair, 5 the sale wait, 6 the
// confirmation, 7 the error and 9 closing; 0 is what ShopResetPanel leaves.
bool ModeIn(i32 lo, i32 hi) {
  const i32 m = InvGetPanelMode();
  return m >= lo && m <= hi;
}
void UnpressAll() {
  for (ShopButton& b : gShop.buttons) b.pressed = 0;
}

const InvLayoutRow& NpcRow() { return InvGetLayout(INV_LAYOUT_NPC); }
bool InNpcPanelX(i32 x) { return x >= NpcRow().rect.left && x <= NpcRow().rect.right; }
bool InNpcGrid(i32 x, i32 y) {
  const InvGridInfo& g = NpcRow().grid;
  return x >= g.left && x <= g.right && y >= g.top && y <= g.bottom;
}
// The row spans the whole panel width, wider than the buttons, so clicks in the gaps are caught
// here while ButtonAt returns -1 for them.
bool InButtonRow(i32 x, i32 y) {
  return InNpcPanelX(x) && y >= Bottom() - 109 && y <= NpcRow().rect.bottom;
}
// The configured button whose box holds the point (boundaries outside); -1 none.
i32 ButtonAt(i32 x, i32 y) {
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  for (u32 i = 0; i < gShop.buttonCount; ++i) {
    const i32 bx = ox + kButtonX[gShop.layout][i];
    // Both comparisons are strict: button 1 of layout 3 has its edge at 169, so it takes x from ox
    // + 170 to ox + 213.
    if (x > bx && x < bx + 45 && y > b - 109 && y < b - 65) return static_cast<i32>(i);
  }
  return -1;
}
i32 PressedButton() {
  for (u32 i = 0; i < gShop.buttonCount; ++i)
    if (gShop.buttons[i].pressed) return static_cast<i32>(i);
  return -1;
}

// The arguments are copied, so pressed flags can change in gShop while the constants stay as they
// are.
void SetButtons(u32 lastTab, const ShopButton& a, const ShopButton& b, const ShopButton& c, const ShopButton& d) {
  gShop.lastTab = lastTab;
  gShop.buttons[0] = a;
  gShop.buttons[1] = b;
  gShop.buttons[2] = c;
  gShop.buttons[3] = d;
  gShop.buttonCount = SHOP_BUTTONS;
  gShop.layout = 3;
}

bool ClassIn(i32 cls, std::initializer_list<i32> list) {
  for (i32 c : list)
    if (c == cls) return true;
  return false;
}

}  // namespace

// Gambling is tested first because it depends on the visit, not the class: the same class may also
// stand in a list below, which would give it the wrong last tab.
void ShopConfigureButtons() {
  const i32 cls = NpcMenuShopRecord()->npcClass;
  if (NpcShopIsGamble()) {
    SetButtons(1, kBuy, kSell, kEmpty, kClose);
  } else if (ClassIn(cls, {147, 148, 177, 199, 202, 252, 254, 255, 405, 512, 513})) {
    SetButtons(3, kBuy, kSell, kEmpty, kClose);
  } else if (ClassIn(cls, {154, 178, 253, 257, 511})) {
    SetButtons(3, kBuy, kSell, kRepair, kRepairAll);
  } else {
    // The button array keeps its old contents; a count of 0 is what stops drawing, hit tests and
    // PressedButton from reaching them.
    gShop.buttonCount = 0;
  }
  UnpressAll();
}

// Order matters: the buttons are configured first because that sets lastTab, and the timer is set
// before ShopSelectTab because a running timer makes that call return without counting.
void ShopOpen() {
  InvSetGoldButtonPressed(0);
  gShop.lastButton = -1;
  InvSetGridPage(0);
  for (ShopTab& t : gShop.tabs) t.selected = t.hasItems = 0;
  InvSetActionDone(0);
  InvSetPanelMode(1);
  ShopConfigureButtons();
  const i32 cls = NpcMenuShopRecord()->npcClass;
  // A timer left from the last shop would hold this one's tabs.
  gShop.tabTimer = 0;
  gShop.tabsStale = 0;
  u32 tab = 0;
  if (ClassIn(cls, {154, 511})) tab = 1;
  else if (ClassIn(cls, {148, 177, 178, 202, 252, 253, 255, 257, 405, 513})) tab = 3;
  // For these classes the tabs stay empty until the delay has passed and ShopDrawFrame finds them
  // marked stale. Other classes have their stock counted at once by the call below.
  if (ClassIn(cls, {147, 512, 154, 511, 148, 177, 178, 202, 252, 253, 255, 257, 405, 513})) {
    gShop.tabTimer = PlatGetTickCount() + SHOP_TAB_DELAY_MS;
    // The sum can wrap to exactly 0, which would read as no timer, so it is moved to 1.
    if (gShop.tabTimer == 0) gShop.tabTimer = 1;
  }
  // The class's tab is the current one until the stock is counted.
  InvSetGridPage(static_cast<u8>(tab));
  ShopSelectTab(tab);
}

// Counts the NPC's items per page, then shows the wanted tab or, if it is empty, the next one with
// stock. Returns with nothing changed while the timer runs or when there is no NPC inventory.
void ShopSelectTab(u32 tab) {
  if (tab >= 5) tab = 0;
  Unit* npc = Npc();
  if (gShop.tabTimer != 0 || !npc || !npc->pInventory) return;
  u32 counts[5] = {};
  for (Unit* item = INVENTORYGetFirstItem(npc->pInventory); item; item = INVENTORYGetNextItem(item)) {
    const u32 page = ITEMSDataGetPage(item);
    if (page < 5) ++counts[page];
  }
  InvSetGridPage(static_cast<u8>(tab));
  for (u32 i = 0; i < SHOP_TABS; ++i) {
    gShop.tabs[i].hasItems = counts[i] != 0;
    gShop.tabs[i].selected = 0;
  }
  if (counts[tab]) {
    if (tab < SHOP_TABS) gShop.tabs[tab].selected = 1;
    return;
  }
  u32 tried = tab;
  for (u32 step = 0; step < 4; ++step) {
    // The search wraps after lastTab. From empty tab 2 with lastTab 3 it tries 3, 0, 1 and 2; with
    // lastTab 1, starting at 0, it tries 1, 0, 1 and 0.
    tried = tried >= gShop.lastTab || tried == 255 ? 0 : tried + 1;
    if (tried < SHOP_TABS && counts[tried]) {
      gShop.tabs[tried].selected = 1;
      InvSetGridPage(static_cast<u8>(tried));
      return;
    }
  }
  // Nothing was found, so no tab is selected, and the grid page becomes the last one tried.
  InvSetGridPage(static_cast<u8>(tried));
}

// Does no counting itself. The next ShopDrawFrame with an NPC and no running timer recounts, so
// several stock changes between frames cost one count.
void ShopMarkTabsStale() { gShop.tabsStale = 1; }

void ShopResetPanel() {
  gShop.buttonHeld = 0;
  InvSetPanelMode(0);
  InvSetMousePos(0, 0);
  // The cursor is cleared only when the player holds nothing; a held item stays on it.
  if (!PlayerCursorItem()) SetCursorItem(nullptr);
}

void ShopClearLastMouse() { InvSetMousePos(0, 0); }

void NpcShopBackToBrowse() {
  UnpressAll();
  InvSetPanelMode(1);
  ResetCursor();
}

void ShopLeaveSaleWait() {
  if (InvGetPanelMode() == 5) NpcShopBackToBrowse();
}

// An unexpected earlier mode is logged, but the change to mode 6 happens regardless.
void ShopSetConfirmMode() {
  if (InvGetPanelMode() != 5) LogPrintf("shop confirm mode asked for from mode %d", InvGetPanelMode());
  InvSetPanelMode(6);
}

// Returns 1 only on the change into mode 6, so a repeated call can be told from the first.
u32 ShopEnterConfirm() {
  const bool changed = InvGetPanelMode() != 6;
  InvSetPanelMode(6);
  return changed ? 1 : 0;
}

void ShopEnterMode7() { InvSetPanelMode(7); }

void ShopLeaveMode7() {
  if (InvGetPanelMode() != 7) LogPrintf("shop error mode left from mode %d", InvGetPanelMode());
  UnpressAll();
  InvSetPanelMode(1);
  ResetCursor();
}

// Unlike NpcShopBackToBrowse, this leaves the pressed flags as they are.
void ShopBackToBrowse() {
  InvSetPanelMode(1);
  ResetCursor();
}

void ShopRememberButton() {
  // Must be read before UnpressAll, which clears the flags PressedButton looks for.
  gShop.lastButton = PressedButton();
  UnpressAll();
  InvSetPanelMode(1);
  ResetCursor();
}

// Arms the remembered button again, with its mode and trade cursor. Does nothing outside modes 1
// to 4, while the player holds an item, or when the cursor is in some other state.
void ShopReturnToButton() {
  if (!ModeIn(1, 4) || PlayerCursorItem()) return;
  const u32 s = CursorGetState();
  if (s != CURSOR_TRADE && s != CURSOR_NORMAL && s != CURSOR_ROTATING) return;
  UnpressAll();
  InvSetPanelMode(1);
  ResetCursor();
  const i32 i = gShop.lastButton;
  // ShopRememberButton can record repair all, which has no mode to return to, so the panel then
  // stays in browse mode.
  if (i >= 0 && i < static_cast<i32>(gShop.buttonCount) && gShop.buttons[i].frame != kFrameRepairAll) {
    ShopButton& b = gShop.buttons[i];
    b.pressed = 1;
    InvSetPanelMode(static_cast<i32>(b.mode));
    CursorSetTradeMode(b.cursorFrame, 0);
  }
  const InvHoverState& hv = InvGetHoverState();
  Unit* npc = Npc();
  // The mouse may not have moved since the mode changed, so the hover is redone at its last
  // position.
  if (npc && npc->pInventory && InNpcGrid(hv.mouseX, hv.mouseY))
    InvHoverGrid(NpcRow().grid, npc, npc->pInventory, nullptr, hv.mouseX, hv.mouseY, InvGetGridPage());
}

// Covers buy and sell as well as plain browsing; repair, mode 4, has its own test.
u32 ShopIsBrowseMode() { return ModeIn(1, 3) ? 1 : 0; }
u32 ShopIsRepairMode() { return InvGetPanelMode() == 4 ? 1 : 0; }
u32 ShopIsRepairAllActive() { return gShop.repairAllActive; }
u32 ShopIsOpenMode() { return ModeIn(1, 4) || InvGetPanelMode() == 9 ? 1 : 0; }

u32 ShopCanResetCursor() {
  if (!ModeIn(1, 4) || PlayerCursorItem()) return 0;
  const u32 s = CursorGetState();
  return s == CURSOR_TRADE || s == CURSOR_NORMAL || s == CURSOR_ROTATING ? 1 : 0;
}

// ---- input ----

void ShopOnLeftButtonDown(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  // In later modes, such as the sale wait or the confirmation, the click is swallowed so that
  // nothing under the pointer reacts.
  if (!ModeIn(0, 4)) {
    Consume(message);
    return;
  }
  const bool belt = BeltIsPointOverAt(x, y) != 0;
  if (!belt && InvPointInCloseButton(x, y)) {
    InvSetCloseButtonPressed(1);
    Sound(kClickSound);
    Consume(message);
    return;
  }
  Unit* npc = Npc();
  // With an item being applied, clicks take a separate path: the belt cancels, the area left of
  // the player's panel targets NPC stock, and the player's panel goes to the inventory code.
  if (UseCursor()) {
    if (belt) {
      NpcShopBackToBrowse();
      Consume(message);
      return;
    }
    const InvRect& panel = InvGetLayout(INV_LAYOUT_PLAYER).rect;
    if (x <= panel.left && y <= panel.bottom) {
      Consume(message);
      if (InNpcGrid(x, y) && CursorGetState() != CURSOR_TRADE_ITEM && npc && npc->pInventory) {
        i32 cx = 0, cy = 0;
        const InvGridInfo& g = NpcRow().grid;
        // InNpcGrid has already ensured x is not left of the grid, so the unsigned difference
        // cannot wrap. An offset of 60 with boxes 29 wide gives cell 2; a box size of 0 is
        // replaced by 1 to avoid dividing by zero.
        cx = static_cast<i32>(static_cast<u32>(x - g.left) / (g.boxWidth ? g.boxWidth : 1));
        cy = static_cast<i32>(static_cast<u32>(y - g.top) / (g.boxHeight ? g.boxHeight : 1));
        const u8 page = InvGetGridPage();
        Unit* item = INVENTORYGetItemAtCell(npc->pInventory, cx, cy, nullptr, nullptr,
                                            UnitGetInventoryRecordIndex(npc, page, ClientIsExpansionGame()), page);
        if (item && NpcShopTransaction(GetPlayerUnit(), item, 0, x, y, 0, 0, 0)) ResetCursor();
      }
      return;
    }
    if (InvPointInPanel(x, y)) InvOnLeftButtonDown(message);
    return;
  }
  if (belt) {
    NpcShopBackToBrowse();
    Consume(message);
    return;
  }
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  if (x >= ox && x <= w / 2 - 1 && y >= b - 479 && y <= b - 449) {
    Consume(message);
    // Tab 4 stands for no tab hit. Right edges belong to the tab on their left, so x = ox + 160 is
    // tab 1, except that ox + 320 falls outside tab 3.
    u32 tab = 4;
    if (x <= ox + 80) tab = 0;
    else if (x <= ox + 160) tab = 1;
    else if (x <= ox + 240) tab = 2;
    else if (x < ox + 320) tab = 3;
    // Empty tabs and the tab already shown ignore the click, though it was consumed above.
    if (tab < SHOP_TABS && gShop.tabs[tab].hasItems && tab != InvGetGridPage()) {
      Sound(kClickSound);
      gShop.tabTimer = 0;
      ShopSelectTab(tab);
    }
    return;
  }
  if (InButtonRow(x, y)) {
    Consume(message);
    const i32 i = ButtonAt(x, y);
    if (i < 0 || !gShop.buttons[i].active) {
      NpcShopBackToBrowse();
      return;
    }
    Sound(kClickSound);
    ShopButton& button = gShop.buttons[i];
    // At most one button stays down: pressing a second releases the first, and pressing the one
    // already down lifts it and returns to browsing. The new button's mode is set on release, in
    // ShopOnLeftButtonUp.
    const i32 other = PressedButton();
    if (other >= 0 && other != i) {
      gShop.buttons[other].pressed = 0;
      button.pressed = 1;
    } else if (button.pressed) {
      button.pressed = 0;
      InvSetPanelMode(1);
      ResetCursor();
    } else {
      button.pressed = 1;
    }
    gShop.buttonHeld = 1;
    return;
  }
  // Only browse and buy clicks pick from the NPC's stock here; in sell and repair mode the click
  // falls through to the general inventory handler.
  if (InNpcGrid(x, y) && ModeIn(1, 2) && npc && npc->pInventory) {
    Consume(message);
    InvGridClick(npc, npc->pInventory, x, y, static_cast<u32>(KMsgParams(message)->wparam), NpcRow().grid,
                 InvGetGridPage());
    InvClearHoverFlags();
    return;
  }
  InvOnLeftButtonDown(message);
}

void ShopOnLeftButtonUp(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  InvSetCloseButtonPressed(0);
  if (UseCursor() && GetCursorItem()) return;
  bool acted = false;
  if (gShop.buttonHeld) {
    gShop.buttonHeld = 0;
    const i32 i = ButtonAt(x, y);
    // The pressed test rejects a release over a different button, and also the release that
    // follows lifting a button that was down.
    if (i >= 0 && gShop.buttons[i].pressed) {
      acted = true;
      ShopButton& button = gShop.buttons[i];
      if (button.mode == 9) {
        Consume(message);
        ResetCursor();
        NpcShopClose();
        return;
      }
      if (gShop.lastTab > 4) {
        LogPrintf("shop's last tab %u is out of range; the shop closes", gShop.lastTab);
        NpcShopClose();
        return;
      }
      InvSetPanelMode(static_cast<i32>(button.mode));
      if (button.frame == 14 || button.frame == 12) {
        InvResetSelection();
      } else if (button.frame == kFrameRepairAll) {
        // The flag is up just for the length of this call, so code reached from the transaction
        // can learn through ShopIsRepairAllActive that everything is being repaired.
        gShop.repairAllActive = 1;
        NpcShopTransaction(GetPlayerUnit(), nullptr, 0, x, y, 0, 0, 1);
        gShop.repairAllActive = 0;
      } else {
        CursorSetTradeMode(button.cursorFrame, 0);
        // Remembered for ShopReturnToButton. Repair all takes the branch above and leaves the
        // earlier choice in place.
        gShop.lastButton = i;
        gShop.lastButtonFrame = button.frame;
      }
      Consume(message);
    }
  }
  // Skipped after a button acted, since that would replace the trade cursor just set, and while
  // another button is still armed.
  if (!acted && PressedButton() < 0 && ShopCanResetCursor()) ResetCursor();
  if (!PlayerCursorItem() && !BeltIsPointOverAt(x, y) && InvPointInCloseButton(x, y) && ModeIn(0, 4)) {
    Consume(message);
    ResetCursor();
    NpcShopClose();
    return;
  }
  InvOnLeftButtonUp(message);
}

void ShopOnRightButtonDown(void* message) {
  Unit* player = GetPlayerUnit();
  if (ClientIsGameEnding() || !player || IsPlayerDead()) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  if (InvPointInPlayerGrid(x, y)) {
    InvOnRightButtonDown(message);
    return;
  }
  if (BeltIsPointOverAt(x, y)) return;
  Consume(message);
  // Done before the held-item test below, so an item being applied is cancelled even if the
  // handler then returns.
  if (CursorGetState() == CURSOR_TRADE_ITEM) CancelUseCursor();
  if (PlayerCursorItem()) return;
  const i32 mode = InvGetPanelMode();
  if (mode == 1 || mode == 2) {
    if (InvPointInPanel(x, y)) return;
    const InvHoverState& hv = InvGetHoverState();
    Unit* npc = Npc();
    Unit* item = hv.item;
    // The hover state holds a pointer from an earlier mouse move, so the item is looked up in the
    // NPC's inventory before it is traded.
    if (item && hv.onGrid && npc && npc->pInventory && INVENTORYIsItemInInventory(npc->pInventory, item)) {
      NpcShopTransaction(player, item, 0, x, y, static_cast<u32>(KMsgParams(message)->wparam), 1, 0);
      ResetCursor();
    } else if (ShopCanResetCursor()) {
      ResetCursor();
    }
  } else if (mode == 14) {
    if (InvPointInCubeGrid(x, y)) UnitSndPlayerSpeech(player, kSpeechCannot);
  } else if (mode == 12) {
    if (InvPointInPanel(x, y)) InvOnRightButtonDown(message);
    else if (InvPointInStashGrid(x, y)) InvUseItemAt(INV_PAGE_STASH, x, y, player, player->pInventory);
  }
  // The mode is read again here, so a right click that bought in mode 2 also disarms the buy
  // button.
  if (ModeIn(2, 4)) NpcShopBackToBrowse();
}

void ShopOnMouseMove(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  if (!ModeIn(0, 4)) return;
  InvLayoutRefresh();
  // While an item is on the cursor, stock under the pointer gets no hover.
  if (GetCursorItem() && InNpcPanelX(x) && x < NpcRow().rect.right) return;
  Unit* npc = Npc();
  if (npc && npc->pInventory && InNpcGrid(x, y)) {
    InvHoverGrid(NpcRow().grid, npc, npc->pInventory, nullptr, x, y, InvGetGridPage());
    return;
  }
  InvOnMouseMove(message);
}

void ShopOnCancelKey(void* message) {
  if (!ModeIn(1, 4) && InvGetPanelMode() != 9) return;
  // With chat open the key is left unconsumed and the shop stays as it is.
  if (GetUIStateUnchecked(UIStateChat)) return;
  InvMarkNpcLayoutStale();
  ResetCursor();
  Consume(message);
  gShop.buttonHeld = 0;
  NpcShopClose();
  ShopClearLastMouse();
  InvResetSelection();
}

// ---- drawing ----

void ShopDrawFrame() {
  const u32 now = PlatGetTickCount();
  // The signed difference survives tick wraparound: a timer of 0xFFFFFFF0 and a tick of 0x10
  // differ by 32, so the wait is over.
  if (gShop.tabTimer && static_cast<i32>(now - gShop.tabTimer) > 0) gShop.tabTimer = 0;
  // Runs after the timer check, so the frame that ends the delay also fills the tabs. The flag
  // stays up until an NPC is present.
  if (gShop.tabsStale && gShop.tabTimer == 0 && Npc()) {
    ShopSelectTab(InvGetGridPage());
    gShop.tabsStale = 0;
  }
  // The action-done flag is polled once a frame: the armed button is released, browsing resumes
  // and the flag is cleared so this happens once.
  if (InvGetActionDone()) {
    UnpressAll();
    InvSetPanelMode(1);
    ResetCursor();
    InvSetActionDone(0);
  }
  i32 w = 0, h = 0;
  Screen(&w, &h);
  const i32 ox = UIGetPanelOffsetX(), b = Bottom();
  NpcInteraction* record = NpcMenuShopRecord();
  if (!record->shopImage) record->shopImage = LoadUIImage("Panel\\buysell");
  DrawFrame(record->shopImage, 0, ox, b - 224);
  DrawFrame(record->shopImage, 1, ox + 256, b - 224);
  DrawFrame(record->shopImage, 2, ox, b - 48);
  DrawFrame(record->shopImage, 3, ox + 256, b - 48);
  if (Unit* npc = Npc()) InvDrawGridItems(npc);
  CelFile* buttons = UIGetBuySellButtonCel();
  for (u32 i = 0; i < gShop.buttonCount; ++i) {
    const ShopButton& button = gShop.buttons[i];
    // The pressed picture directly follows the normal one: sell draws frame 4, or 5 when pressed.
    DrawFrame(buttons, button.frame + button.pressed, ox + kButtonX[gShop.layout][i] - 1, b - 63);
  }
  if (!gShop.tabImage && !gShop.tabImageTried) {
    gShop.tabImage = LoadUIImage("Panel\\buyselltabs");
    gShop.tabImageTried = 1;
  }
  const FontId before = VqWinSetFont(1);
  for (u32 i = 0; i < SHOP_TABS; ++i) {
    const ShopTab& tab = gShop.tabs[i];
    // A tab without stock is left out, but the others keep their places, because x comes from the
    // index and not from a running position.
    if (!tab.hasItems) continue;
    // Selected pictures are frames 0 to 3 and unselected ones follow four later, so tab 2 uses
    // frame 2 or 6.
    DrawFrame(gShop.tabImage, tab.selected ? i : i + 4, ox + 80 * static_cast<i32>(i), b - 449);
    if (!NpcShopIsGamble())
      VqWinDrawText(StringTableGetString(tab.string), ox + tab.centreX, b - 480 + tab.offsetY, tab.selected ? 0 : 4,
                    1);
  }
  VqWinDrawText(StringTableGetString(kGoldLabel), ox + 21, b - 106, 0, 0);
  if (Unit* player = GetPlayerUnit()) {
    // The longest 32-bit value, -2147483648, needs 11 characters plus the terminator, so 16 is
    // enough.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", StatsGetUnitStat(player, kStashGoldStat, 0));
    char16_t text[16] = {};
    for (u32 i = 0; digits[i] && i + 1 < 16; ++i) text[i] = static_cast<char16_t>(digits[i]);
    // Subtracting the text width makes the number end at ox + 198 whatever its length.
    VqWinDrawText(text, ox + 198 - VqWinGetTextWidth(text), b - 106, 0, 0);
  }
  VqWinSetFont(before);
  ShopDrawButtonHover();
}

void ShopDrawButtonHover() {
  if (!ModeIn(1, 9)) return;
  const InvHoverState& hv = InvGetHoverState();
  const i32 x = hv.mouseX, y = hv.mouseY;
  if (!InButtonRow(x, y)) return;
  const i32 i = ButtonAt(x, y);
  if (i < 0 || !gShop.buttons[i].active) return;
  const ShopButton& button = gShop.buttons[i];
  const i32 bx = UIGetPanelOffsetX() + kButtonX[gShop.layout][i];
  if (button.string != kRepairAllText) {
    VqWinSetHoverText(StringTableGetString(button.string), bx, Bottom() - 100, 0, 1);
    return;
  }
  // The cost is computed again on each hover draw, so the text follows changes in the player's
  // items.
  const i32 cost = ITEMSGetRepairCost(nullptr, GetPlayerUnit(), NpcMenuShopRecord()->npcClass,
                                      ClientGetDifficulty(), ClientGetQuestRecord(), nullptr);
  char16_t text[128] = {};
  StringTableFormatInt(text, cost, 128);
  char16_t line[160] = {};
  const char16_t* pattern = StringTableGetString(kRepairAllText);
  u32 n = 0;
  // Copies the pattern and puts the formatted cost in place of %d. Both loops stop at 159
  // characters, and the zeroed buffer supplies the terminator.
  for (const char16_t* p = pattern; p && *p && n + 1 < 160; ++p) {
    if (p[0] == u'%' && p[1] == u'd') {
      for (const char16_t* q = text; *q && n + 1 < 160; ++q) line[n++] = *q;
      ++p;
      continue;
    }
    line[n++] = *p;
  }
  VqWinSetHoverText(line, bx, Bottom() - 100, 0, 1);
}

// ---- views ----

const ShopTab* ShopGetTabs() { return gShop.tabs; }
const ShopButton* ShopGetButtons() { return gShop.buttons; }
u32 ShopGetButtonCount() { return gShop.buttonCount; }
u32 ShopGetLastTab() { return gShop.lastTab; }
i32 ShopGetLastButton() { return gShop.lastButton; }
u32 ShopGetTabTimer() { return gShop.tabTimer; }
// Gives the offset inside the panel, without the panel's own x offset; an index out of range
// returns 0.
i32 ShopGetButtonX(u32 i) { return i < SHOP_BUTTONS ? kButtonX[gShop.layout][i] : 0; }
