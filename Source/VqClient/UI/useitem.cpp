// The item-use panel: an item from the cursor goes into its one slot, and
// accept asks the server (an object's request) or the active NPC (its
// service) to use it; a one-line dialog waits for the answer.
#include "VqClient/UI/useitem.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatTime.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientArchive.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/dialog.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Gfx.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"

namespace {

constexpr u8 kMsgUse = 0x44;
constexpr u32 kActionUse = 3, kActionCancel = 2;
constexpr u32 kClickGapMs = 400;
constexpr u32 kFlagUsable = 0x10;
constexpr i32 kSoundButton = 1, kSoundAccept = 2, kSoundRefused = 3, kSoundDone = 5;
constexpr u16 kWaiting = 3353;
constexpr u32 kBlend = 5;
constexpr u32 kItemModeShown = 0, kItemModeCursor = 4;

// Coordinates are offsets from the panel's origin. pressed picks the drawn frame (firstFrame + 1);
// armed lets a release count as a click.
struct Button {
  u16 hover;
  i32 labelX, labelY, imageX, imageY, left, right, top, bottom;
  u32 firstFrame;
  u8 pressed, armed;
};
// The order matters: ReleaseButtons confirms for index 0 and cancels for index 1, and DrawHover
// replaces the hover string of index 0.
Button gButtons[2] = {{4017, 122, 256, 122, 256, 122, 154, 224, 256, 16, 0, 0},
                      {4143, 177, 256, 177, 256, 177, 209, 224, 256, 10, 0, 0}};

// OPEN and FILLED alternate as the item goes in and out; Confirm moves FILLED to WAITING, and
// server answer 4 brings it back to FILLED.
u32 gState = ITEM_USE_CLOSED;
u32 gMode = ITEM_USE_MODE_OBJECT;
u32 gObjectId = 0;
// A unit id, not a pointer: DrawSlotItem looks the item up on each draw and draws nothing if it is
// gone.
u32 gSlotItem = 0;
UIDialog* gWait = nullptr;
u32 gLastClick = 0;
bool gRegistered = false;
CelFile* gUpgradeImage = nullptr;
CelFile* gObjectImage = nullptr;

void OnButtonDown(void* message);
void OnButtonUp(void* message);
void OnMouseMove(void* message);
void OnCancelKey(void* message);
void Swallow(void* message);

constexpr u32 M = WINHANDLER_MESSAGE;
constexpr u32 K = WINHANDLER_KEYDOWN;
const WindowMessageHandler kInput[] = {
    {M, PLAT_WM_LBUTTONUP, OnButtonUp},     {M, PLAT_WM_LBUTTONDOWN, OnButtonDown},
    {M, PLAT_WM_RBUTTONDOWN, OnButtonDown}, {M, PLAT_WM_RBUTTONUP, OnButtonUp},
    {M, PLAT_WM_MOUSEMOVE, OnMouseMove},    {K, PLAT_VK_ESCAPE, OnCancelKey},
    {K, PLAT_VK_SPACE, OnCancelKey},        {M, PLAT_WM_CHAR, Swallow}};
constexpr u32 kInputRows = sizeof(kInput) / sizeof(kInput[0]);

i32 Px() { return UIGetPanelOffsetX(); }
i32 Py() { return UIPanelTop(); }
void Sound(i32 row) { SoundPlayAtUnit(row, nullptr, 0, 0, 0); }

void Handled(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

Unit* CursorItem() {
  Unit* player = GetPlayerUnit();
  return player && player->pInventory ? INVENTORYGetCursorItem(player->pInventory) : nullptr;
}

u32 PlayerId() {
  Unit* player = GetPlayerUnit();
  return player ? player->dwUnitId : 0xFFFFFFFFu;
}

void SendUse(u32 itemId, u32 action) { SendCmdDDDD(kMsgUse, PlayerId(), gObjectId, itemId, action); }

// gRegistered keeps the table from being added or removed twice. Without a window nothing changes,
// so a later call can still do the work.
void Register(bool on) {
  const PlatHwnd window = ClientGetMainWindow();
  if (!window || on == gRegistered) return;
  if (on)
    RegisterHandlerTable(window, kInput, kInputRows);
  else
    UnregisterHandlerTable(window, kInput, kInputRows);
  gRegistered = on;
}

// The dialog is closed only while it is still the current one; otherwise just the pointer is
// dropped, so a different dialog is left alone.
void CloseWait() {
  if (gWait && DialogGetCurrent() == gWait) DialogClose(gWait);
  gWait = nullptr;
}

// Sends nothing to the server. A caller that abandons the request must send the cancel or close
// the NPC menu itself.
void Shutdown() {
  gState = ITEM_USE_CLOSED;
  Register(false);
  CloseWait();
  SetUIState(UIStateItemUse, 1, 0);
  HoverSetExclusionRect(nullptr);
}

// gMode must be set before this call, because the failure path reads it to choose whom to tell.
void Open() {
  UICloseAllPanels(0, 0);
  gState = ITEM_USE_OPEN;
  gSlotItem = 0;
  // Counts the opening as a click, so presses in the first 400 ms are ignored.
  gLastClick = PlatGetTickCount();
  for (Button& b : gButtons) b.pressed = b.armed = 0;
  Register(true);
  InvOpenForItemUse();
  if (SetUIState(UIStateItemUse, 0, 0)) {
    ClientResetMouseState();
    const HoverRect blocked{Px() + 107, Py() + 91, Px() + 222, Py() + 278};
    HoverSetExclusionRect(&blocked);
    return;
  }
  if (gMode == ITEM_USE_MODE_NPC)
    NpcMenuClose();
  else
    SendUse(0, kActionCancel);
  Shutdown();
}

// Filling hides the item from the cursor but leaves it as the inventory's cursor item, so emptying
// just shows it again. In the other two states nothing happens.
void ToggleItem(Unit* item) {
  if (gState == ITEM_USE_OPEN) {
    gState = ITEM_USE_FILLED;
    SetCursorItem(nullptr);
    if (item) {
      gSlotItem = item->dwUnitId;
      Sound(ItemGetDropSound(item));
    }
  } else if (gState == ITEM_USE_FILLED) {
    gState = ITEM_USE_OPEN;
    gSlotItem = 0;
    if (item) {
      SetCursorItem(item);
      Sound(kSoundButton);
    }
  }
}

// The active NPC's service takes the item.
bool NpcTakes(Unit* item) {
  switch (NpcMenuGetActiveNpcClass()) {
    case 154: return ITEMSCanBeUpgradedByService(item) != 0;
    case 511: return ITEMSCanAddSockets(item) != 0;
    case 512: return ITEMSCanBePersonalized(item) != 0;
    default: return false;
  }
}

// Checked on the way out as well as in, since OnButtonDown asks before each toggle. The code
// comparison covers four bytes, so the trailing space counts.
bool Accepted(Unit* item) {
  if (!ITEMSDataTestFlags(item, kFlagUsable)) return false;
  if (gMode == ITEM_USE_MODE_NPC) return NpcTakes(item);
  const ItemsRecord* row = DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId));
  return row && std::memcmp(&row->dwCode, "hst ", 4) == 0;
}

void Point(void* message, i32* x, i32* y) { CtrlPanelMessagePoint(message, x, y); }
bool InButton(const Button& b, i32 x, i32 y) {
  return x >= Px() + b.left && x <= Px() + b.right && y >= Py() + b.top && y <= Py() + b.bottom;
}
// The far edges are excluded: x offsets 123 to 211 and y offsets 106 to 220 hit. That ends above
// the buttons' top of 224, so one press can't hit both.
bool InSlot(i32 x, i32 y) {
  const i32 lx = x - Px(), ly = y - Py();
  return lx >= 123 && lx < 212 && ly >= 106 && ly < 221;
}

void PressButtons(i32 x, i32 y) {
  for (Button& b : gButtons) b.pressed = b.armed = 0;
  for (Button& b : gButtons)
    if (InButton(b, x, y)) {
      Sound(kSoundButton);
      b.pressed = b.armed = 1;
    }
}

// Works only on a filled slot. The request goes out even if the dialog could not be created.
void Confirm() {
  if (gState != ITEM_USE_FILLED) return;
  Sound(kSoundAccept);
  gWait = DialogCreate(150, 130, [] { return 0; }, nullptr, 0, 0, 1, 0, 0, 0, 1);
  if (gWait) {
    DialogSetSelectStyle(gWait, 0);
    DialogAddLine(gWait, StringTableGetString(kWaiting), 15, 0, 0, 1, nullptr, 0);
  }
  // While WAITING, ItemUsePanelClose refuses and the cancel keys do nothing, so the player can't
  // withdraw the item.
  gState = ITEM_USE_WAITING;
  if (gMode == ITEM_USE_MODE_OBJECT)
    SendUse(gSlotItem, kActionUse);
  else
    NpcMenuSendAction(gSlotItem);
}

// 1 when a button was hit.
bool ReleaseButtons(i32 x, i32 y) {
  bool hit = false;
  for (u32 i = 0; i < 2; ++i) {
    // The release must land on the button that was armed: pressing accept and letting go over
    // cancel does nothing.
    if (!gButtons[i].armed || !InButton(gButtons[i], x, y)) continue;
    hit = true;
    Sound(kSoundButton);
    for (Button& b : gButtons) b.pressed = b.armed = 0;
    if (i == 0)
      Confirm();
    else
      ItemUsePanelClose();
    break;
  }
  for (Button& b : gButtons) b.pressed = b.armed = 0;
  return hit;
}

void OnButtonDown(void* message) {
  Handled(message);
  const u32 now = PlatGetTickCount();
  // Unsigned subtraction stays right when the tick counter wraps: last 0xFFFFFF00 and now 0x100
  // give 512 ms, so the press counts. An ignored press doesn't restart the gap.
  if (now - gLastClick < kClickGapMs) return;
  gLastClick = now;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  if (gState == ITEM_USE_OPEN || gState == ITEM_USE_FILLED) {
    if (InvPointInPanel(x, y)) {
      if (gState == ITEM_USE_OPEN)
        InvOnLeftButtonDownFromItemUse(message);
      else
        InvCloseButtonDownFromItemUse(message);
      return;
    }
    PressButtons(x, y);
  }
  // The slot item stays the inventory's cursor item: a click on a filled
  // slot finds it there and takes it back.
  Unit* item = CursorItem();
  if (!item || !InSlot(x, y) || !DataTablesGetItemsRecord(static_cast<i32>(item->dwClassId))) return;
  if (Accepted(item))
    ToggleItem(item);
  else
    Sound(kSoundRefused);
}

void OnButtonUp(void* message) {
  Handled(message);
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  // With a filled slot the buttons come first, and the inventory sees the release only when
  // neither was hit.
  if (gState == ITEM_USE_FILLED) {
    if (!ReleaseButtons(x, y) && InvPointInPanel(x, y)) InvCloseButtonUpFromItemUse(message);
    return;
  }
  if (InvPointInPanel(x, y)) InvCloseButtonUpFromItemUse(message);
  if (gState != ITEM_USE_CLOSED) ReleaseButtons(x, y);
}

// Unlike the other input handlers, this one doesn't call Handled to stop the chain.
void OnMouseMove(void* message) {
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  BeltIsPointOver(message);
  if (gState == ITEM_USE_OPEN) InvOnMouseMoveFromItemUse(message);
}

// The key is consumed in every state, but it cancels only before the request is sent.
void OnCancelKey(void* message) {
  Handled(message);
  if (gState != ITEM_USE_OPEN && gState != ITEM_USE_FILLED) return;
  // ToggleItem hid the item on filling, so it is shown on the cursor again before the panel goes.
  if (gState == ITEM_USE_FILLED) SetCursorItem(CursorItem());
  if (gMode == ITEM_USE_MODE_OBJECT)
    SendUse(0, kActionCancel);
  else
    NpcMenuClose();
  Shutdown();
}

void Swallow(void* message) { Handled(message); }

u16 AcceptHover() {
  if (gMode == ITEM_USE_MODE_OBJECT) return 3401;
  switch (NpcMenuGetActiveNpcClass()) {
    case 511: return 22748;
    case 512: return 22749;
    default: return 4017;
  }
}

u16 Instruction() {
  switch (NpcMenuGetActiveNpcClass()) {
    case 511: return 22750;
    case 512: return 22747;
    default: return 10076;
  }
}

void DrawHover(i32 mx, i32 my) {
  i32 w = 0, h = 0;
  UIGetScreenSize(&w, &h);
  if (mx >= 320 || my >= h - 48) return;
  for (u32 i = 0; i < 2; ++i) {
    const Button& b = gButtons[i];
    if (!InButton(b, mx, my)) continue;
    const char16_t* text = StringTableGetString(i == 0 ? AcceptHover() : b.hover);
    if (!text) continue;
    const i32 tw = VqWinGetTextWidth(text), th = static_cast<i32>(VqWinGetFontHeight());
    const i32 lx = Px() + b.labelX, ly = Py() + b.labelY;
    // The box leaves 6 pixels on each side of the text: for accept, with a text 100 wide, the box
    // spans offsets 82 to 194 and the text 88 to 188, centred on the button at 138.
    GfxDrawRectangle(lx - tw / 2 + 10, ly - th - 42, tw + 12, th + 6, 0, 2);
    VqWinDrawText(text, lx - tw / 2 + 16, ly - 38, 0, 0);
  }
}

void DrawInstruction() {
  u32 count = 0;
  TextLine* lines = VqWinWrapText(StringTableGetString(Instruction()), &count, 300);
  i32 row = 0;
  // Lines are centred on offset 160 and 20 pixels apart: the third has its y at offset 70.
  for (TextLine* l = lines; l; l = l->next, ++row)
    VqWinDrawText(l->text, Px() + 160 - VqWinGetTextWidth(l->text) / 2, Py() + 30 + 20 * row, 4, 0);
  VqWinFreeTextLines(lines);
}

void DrawSlotItem() {
  Unit* item = FindClientUnit(gSlotItem, UNIT_ITEM);
  i32 w = 0, h = 0;
  if (!item || !GfxGetItemImageSize(item, &w, &h)) return;
  const u32 mode = item->dwMode;
  // The mode is changed just for the draw and then put back; an item that was already in mode 0 is
  // left in mode 4.
  item->dwMode = kItemModeShown;
  // Images under 112 pixels tall are centred down the slot: height 56 gives 106 + 29 = 135. Those
  // of 112 or more start at 106.
  GfxDrawItem(item, Px() + 167 - w / 2, Py() + (h < 112 ? 106 + (114 - h) / 2 : 106));
  item->dwMode = mode == kItemModeShown ? kItemModeCursor : mode;
}

}  // namespace

void ItemUseOpenForNpc() {
  gMode = ITEM_USE_MODE_NPC;
  Open();
}

void ItemUseOnServerMessage(u32 objectId, u32 subCode, u32 flag) {
  // Answers belong to the open panel and the unit it serves: a stray one
  // would close another panel or take the cursor item.
  if (subCode != 0) {
    // In NPC mode gObjectId may still hold an earlier object's id, so the NPC's own id is compared
    // instead.
    const u32 serves = gMode == ITEM_USE_MODE_NPC ? NpcMenuGetInteraction()->npcId : gObjectId;
    if (gState == ITEM_USE_CLOSED || objectId != serves) {
      LogPrintf("item-use panel: answer %u names unit %u, not the open panel's %u; it is dropped", subCode, objectId,
                gState == ITEM_USE_CLOSED ? 0u : serves);
      return;
    }
  }
  switch (subCode) {
    case 0:
      gMode = ITEM_USE_MODE_OBJECT;
      gObjectId = objectId;
      Open();
      break;
    case 1: Shutdown(); break;
    // The item is still in the slot, so the player can accept again or take it back.
    case 4:
      gState = ITEM_USE_FILLED;
      CloseWait();
      break;
    // The item leaves the inventory's cursor slot whichever value flag has; flag only picks the
    // sound.
    case 5:
      if (Unit* player = GetPlayerUnit(); player && player->pInventory) INVENTORYSetCursorItem(player->pInventory, nullptr);
      Sound(flag == 0 ? kSoundRefused : kSoundDone);
      Shutdown();
      break;
    case 6:
    case 7:
      Shutdown();
      NpcMenuClose();
      break;
    default:
      // The message handler drops the other codes.
      LogPrintf("item-use panel: answer %u is none; nothing changes", subCode);
      break;
  }
}

u32 ItemUsePanelClose() {
  if (gState == ITEM_USE_WAITING) return 0;
  if (gState == ITEM_USE_FILLED) SetCursorItem(CursorItem());
  Sound(kSoundButton);
  if (gMode == ITEM_USE_MODE_NPC)
    NpcMenuClose();
  else
    SendUse(0, kActionCancel);
  Shutdown();
  return 1;
}

void ItemUseLoad() {
  gState = ITEM_USE_CLOSED;
  gObjectId = 0;
  gLastClick = 0;
  gSlotItem = 0;
  for (Button& b : gButtons) b.pressed = b.armed = 0;
  if (!gUpgradeImage) gUpgradeImage = LoadUIImage("menu\\upgrade");
  if (!gObjectImage) gObjectImage = LoadUIImage("menu\\cubeback");
}

void ItemUseFree() {
  if (gState != ITEM_USE_CLOSED) Shutdown();
  // Catches handlers left registered while the state already reads closed, as after an ItemUseLoad
  // on an open panel.
  Register(false);
  for (CelFile** cel : {&gUpgradeImage, &gObjectImage}) {
    if (*cel) FreeArchiveFile(*cel);
    *cel = nullptr;
  }
}

void ItemUseDraw() {
  if (gState == ITEM_USE_CLOSED) {
    // The state opened without the panel (the framework's own opening).
    SetUIState(UIStateItemUse, 1, 0);
    return;
  }
  if (IsPlayerDead()) {
    Shutdown();
    return;
  }
  // Both early returns lie above this line, so the earlier font is put back on every path that
  // changed it.
  const FontId before = VqWinSetFont(1);
  if (CelFile* image = gMode == ITEM_USE_MODE_NPC ? gUpgradeImage : gObjectImage)
    VqWinDrawCelFrame(image, 0, Px() + 105, Py() + 270, kBlend);
  if (CelFile* cel = UIGetBuySellButtonCel())
    for (const Button& b : gButtons)
      VqWinDrawCelFrame(cel, b.firstFrame + (b.pressed ? 1 : 0), Px() + b.imageX, Py() + b.imageY, kBlend);
  DrawHover(GetMouseX(), GetMouseY());
  if (gMode == ITEM_USE_MODE_NPC) DrawInstruction();
  if (gWait) DialogDraw(gWait);
  VqWinSetFont(before);
  // Not drawn while WAITING: the item vanishes from the slot when accept is confirmed and returns
  // with answer 4.
  if (gState == ITEM_USE_FILLED) DrawSlotItem();
}

u32 ItemUseGetState() { return gState; }
u32 ItemUseGetMode() { return gMode; }
u32 ItemUseGetSlotItemId() { return gSlotItem; }
