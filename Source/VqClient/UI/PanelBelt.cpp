// The belt in the control panel's row: its slots, pop-up rows, key labels,
// hover and highlight, and the requests its clicks and keys send.
#include <set>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Platform/PlatInput.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/npcshop.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/invtext.h"
#include "VqClient/UI/itemdesc.h"
#include "VqClient/UI/invclick.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinImage.h"
#include "media/VqGfx.h"

namespace {

// Keeps the belt's state in one shared record, draws it, and turns hover, clicks and keys into
// requests. BeltDraw refreshes the belt type from the worn item, and drawing and hit tests both
// fetch their box layout by that type, so they agree. Mouse moves choose the hovered slot and open
// or close the pop-up rows; BeltDraw and BeltDrawHoverText then show the result. Clicks and uses
// change no belt contents here: they send a command and mark the item pending, which blocks
// further requests for it while the mark stays.
constexpr i32 kNoBeltType = 2;
constexpr i32 kBeltLocation = 8;
constexpr i32 kBeltItemType = 19;
constexpr u32 kApplyingFlag = 4;
constexpr u32 kHirelingPetType = 7;
constexpr i32 kSlotSize = 29;
constexpr i32 kLabelWidth = 28;

// popupShown says that the extra rows are wanted, popupByHover that the mouse opened them, and
// upperRowsShown that the last draw really had rows above the first. The item pointers are
// borrowed, so they must be cleared through BeltClearHoveredItem or BeltResetHover before their
// unit goes away.
struct BeltState {
  i32 type = kNoBeltType;
  u32 popupShown = 0;
  u32 popupByHover = 0;
  u32 upperRowsShown = 0;
  u32 hover = 0;
  i32 hoveredSlot = -1;
  Unit* hovered = nullptr;
  Unit* lastHovered = nullptr;
  i32 hoverX = -1, hoverY = -1;
  u8 ready[4] = {};
};
BeltState gBelt;

bool Pending(Unit* item) { return item && ItemIsPending(item) != 0; }
void MarkPending(Unit* item) {
  if (item) ItemSetPending(item);
}

std::set<u32> gLoggedRowless;

void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}
i32 ScreenMode() { return VqGfxGetResolution() == 2 ? 1 : 0; }
bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }

// Fetched anew on each call, because belt type and resolution can change between calls. The zeroed
// record has no boxes if the lookup writes nothing, and the count is capped to what the box array
// holds.
BeltsRecord Record() {
  BeltsRecord record{};
  DataTablesGetBeltRecord(gBelt.type, ScreenMode(), &record);
  if (record.nBoxes > NUM_BELT_BOXES) record.nBoxes = NUM_BELT_BOXES;
  return record;
}

// Does no range check; the slot must be below the record's nBoxes.
const BeltBox& Box(const BeltsRecord& record, i32 slot) { return record.ptBoxStats[slot]; }

// An item without an items row is shown and used as not usable (logged once).
const ItemsRecord* RowOf(Unit* item) {
  const ItemsRecord* row = item ? DataTablesGetItemsRecord(item->dwClassId) : nullptr;
  // The insert runs for items without a row alone, and succeeds once per unit id, so repeated
  // draws don't fill the log.
  if (item && !row && gLoggedRowless.insert(item->dwUnitId).second)
    LogPrintf("belt item %u has no items row: shown and used as not usable", item->dwUnitId);
  return row;
}

bool Usable(Unit* item) { return RowOf(item) && ITEMSIsUseable(item); }

Inventory* OwnInventory() {
  Unit* unit = GetControlUnit();
  return unit ? unit->pInventory : nullptr;
}

// No belt sets type 2, the single row. An item that isn't a belt, lacks a row or has a type out of
// range leaves the previous type in place.
void UpdateType(Inventory* inventory) {
  Unit* belt = inventory ? INVENTORYGetItemFromBodyLoc(inventory, kBeltLocation) : nullptr;
  if (!belt) {
    gBelt.type = kNoBeltType;
    return;
  }
  if (!RowOf(belt) || ITEMSGetType(belt) != kBeltItemType) return;
  const i32 type = ITEMSGetBeltType(belt);
  if (type < 0 || type >= NUM_BELT_TYPES) {
    static std::set<u32> logged;
    if (logged.insert(belt->dwUnitId).second)
      LogPrintf("belt %u has belt type %d: the belt keeps type %d", belt->dwUnitId, type, gBelt.type);
    return;
  }
  gBelt.type = type;
}

// The pop-up row pictures a belt type shows above the panel.
u32 PopupRowImages(i32 type) {
  // One less than BeltGetRowCount for every type, since the panel itself shows the first row.
  // Change both together.
  switch (type) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    case 3: return 3;
    case 4: return 1;
    case 5: return 2;
    default: return 3;
  }
}

void DrawLabel(const BeltBox& box, i32 slot) {
  const u32 command = CmdUseBelt1 + static_cast<u32>(slot);
  // Binding 1 is preferred over binding 0; 2 stands for no key, and then no label is drawn.
  const u32 bindingSlot = KeyBindingGetKey(command, 1) != -1 ? 1 : KeyBindingGetKey(command, 0) != -1 ? 0 : 2;
  if (bindingSlot == 2) return;
  const char16_t* name = KeyBindingGetKeyName(command, bindingSlot);
  if (!name) return;
  // The name loses characters from its end until it fits into the slot.
  std::u16string label = name;
  while (!label.empty() && VqWinGetTextWidth(label.c_str()) > kLabelWidth) label.pop_back();
  VqWinDrawText(label.c_str(), box.nLeft + 2, box.nBottom - 2, 4, 0);
}

void DrawCursorHighlight(const BeltsRecord& record, Inventory* inventory) {
  Unit* cursor = GetCursorItem();
  // The slot was remembered from an earlier mouse move and the belt may have shrunk since, so it
  // is checked against the current record before it is used as an index.
  if (!cursor || !gBelt.hover || gBelt.hoveredSlot < 0 || gBelt.hoveredSlot >= record.nBoxes) return;
  CtrlPanelInitBeltColors();
  Unit* occupant = INVENTORYGetBeltItem(inventory, gBelt.hoveredSlot);
  const bool beltable = RowOf(cursor) && ITEMSIsBeltable(cursor);
  // Red for an item that can't go into a belt, green for a free slot and olive for one where the
  // held item would change places with another.
  u32 colour = 0;
  if (!occupant && beltable) colour = 1;
  else if (occupant && beltable) colour = 3;
  const BeltBox& box = Box(record, gBelt.hoveredSlot);
  GfxDrawRectangle(box.nLeft, box.nTop, kSlotSize, kSlotSize, CtrlPanelGetBeltColor(colour), 0);
}

void Handled(void* message) { CtrlPanelConsume(message); }
void Point(void* message, i32* x, i32* y) { CtrlPanelMessagePoint(message, x, y); }

bool InBeltRow(i32 x, i32 y) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  // The same rectangle as BeltRow in the panel's click handling; the two must stay equal, or hover
  // and clicks would cover different areas.
  return x >= w / 2 + 23 && x <= w / 2 + 145 && y >= h - 39 && y <= h - 10;
}

bool Refused() { return ClientIsGameEnding() || IsPlayerDead(); }

}  // namespace

void BeltDraw() {
  Inventory* inventory = OwnInventory();
  // The font in use is put back at the end, so drawing the belt doesn't change the text drawn
  // after it.
  const FontId before = VqWinSetFont(1);
  UpdateType(inventory);
  // The pop-up lasts while UI state 31 is open or the mouse holds it open; the game menu hides it
  // in both cases.
  if ((!Open(UIStateBelt) && !gBelt.popupByHover) || Open(UIStateGameMenu)) gBelt.popupShown = 0;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  gBelt.upperRowsShown = 0;
  if (gBelt.popupShown) {
    // The row pictures are stacked upwards in steps of 32 pixels: h - 41, h - 73, h - 105.
    for (u32 i = 0; i < PopupRowImages(gBelt.type); ++i)
      if (CelFile* rows = CtrlPanelGetPopBelt())
        VqWinDrawCelFrame(rows, 0, w / 2 + 21, h - 41 - 32 * static_cast<i32>(i), 5);
    gBelt.upperRowsShown = gBelt.type != kNoBeltType ? 1 : 0;
  }
  const BeltsRecord record = Record();
  CtrlPanelInitBeltColors();
  for (i32 i = 0; i < record.nBoxes; ++i) {
    // Slots 0 to 3 lie in the panel; those from 4 on are drawn only with the pop-up rows.
    if (i > 3 && !gBelt.upperRowsShown) break;
    Unit* item = inventory ? INVENTORYGetBeltItem(inventory, i) : nullptr;
    if (!item) continue;
    const BeltBox& box = Box(record, i);
    const bool usable = Usable(item);
    // Red takes precedence over the green of the hovered item. The rectangle is drawn before the
    // item and so lies behind it.
    if (ITEMSDataTestFlags(item, kApplyingFlag) || !usable || Pending(item))
      GfxDrawRectangle(box.nLeft, box.nTop, kSlotSize, kSlotSize, CtrlPanelGetBeltColor(0), 0);
    else if (item == gBelt.hovered && gBelt.hover)
      GfxDrawRectangle(box.nLeft, box.nTop, kSlotSize, kSlotSize, CtrlPanelGetBeltColor(1), 0);
    GfxDrawItem(item, box.nLeft, box.nTop);
    if (i < 4 && usable) DrawLabel(box, i);
  }
  if (gBelt.type != kNoBeltType || Open(UIStateBelt) || gBelt.popupShown) DrawCursorHighlight(record, inventory);
  VqWinSetFont(before);
}

void BeltDrawHoverText() {
  Unit* item = gBelt.hovered;
  // While the cursor holds an item there is the slot highlight but no text.
  if (!gBelt.hover || !item || GetCursorItem()) return;
  // An item in an upper row may still be remembered after the pop-up has closed; its text goes
  // with the row.
  if (gBelt.hoveredSlot >= 4 && !gBelt.popupShown) return;
  char16_t name[128] = {}, properties[256] = {};
  ItemPopupBuildName(item, name, 128);
  if (ITEMSGetQuality(item) != 3) ItemDescAppendProperties(item, properties, 256, 1, nullptr);
  UITextAddColour(properties, 256, 3);
  UITextAddColour(name, 128, 0);
  std::u16string text = std::u16string(properties) + name;
  char16_t price[64] = {};
  // The price is added just while the shop is in browse mode and has a text for this item.
  if (ShopIsBrowseMode() && NpcShopGetPriceText(item, 1, nullptr, price, 64) && price[0]) {
    if (const char16_t* s = StringTableGetString(3998)) text += s;
    text += price;
  }
  if (gBelt.hoverX >= 0 && gBelt.hoverY >= 0) VqWinSetHoverText(text.c_str(), gBelt.hoverX, gBelt.hoverY, 0, 1);
}

void BeltPinPopup() { gBelt.popupShown = 1; }

void BeltClearHoveredItem() { gBelt.hovered = gBelt.lastHovered = nullptr; }

// Also finds boxes in hidden rows, so callers first check that the point lies over the visible
// belt. Gaps between boxes give -1.
i32 BeltHitTest(i32 x, i32 y) {
  const BeltsRecord record = Record();
  for (i32 i = 0; i < record.nBoxes; ++i) {
    const BeltBox& b = Box(record, i);
    if (b.nLeft <= x && x <= b.nRight && b.nTop <= y && y <= b.nBottom) return i;
  }
  return -1;
}

u32 BeltIsPointOverAt(i32 x, i32 y) {
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (gBelt.popupShown) {
    const BeltsRecord record = Record();
    if (record.nBoxes < 4) return 0;
    // The first box of the top row and the last of the bottom row span the whole pop-up: 12 and 3
    // with 16 boxes, 0 and 3 with 4. Fewer than 4 boxes would make the index negative, hence the
    // test above.
    const BeltBox& top = Box(record, record.nBoxes - 4);
    const BeltBox& last = Box(record, 3);
    return x >= top.nLeft && x <= last.nRight && y >= top.nTop && y <= last.nBottom ? 1 : 0;
  }
  return y > h - 48 && InBeltRow(x, y) ? 1 : 0;
}

u32 BeltIsPointOver(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  return BeltIsPointOverAt(x, y);
}

void BeltOnClick(i32 x, i32 y, Inventory* inventory) {
  const i32 slot = BeltHitTest(x, y);
  if (slot < 0 || CursorGetState() == 6) return;
  Unit* occupant = inventory ? INVENTORYGetBeltItem(inventory, slot) : nullptr;
  if (Unit* cursor = GetCursorItem()) {
    if (!RowOf(cursor) || !ITEMSIsBeltable(cursor)) return;
    // A pending item sends no second request, though the drop sound plays again. An occupied slot
    // sends 0x25 with both item ids, a free one 0x23 with the slot number.
    if (!Pending(cursor)) {
      if (occupant) SendCmdDD(0x25, cursor->dwUnitId, occupant->dwUnitId);
      else SendCmdDD(0x23, cursor->dwUnitId, static_cast<u16>(slot));
      MarkPending(cursor);
    }
    SoundPlayAtUnit(static_cast<u32>(ItemGetDropSound(cursor)), nullptr, 0, 0, 0);
    return;
  }
  if (occupant && !Pending(occupant)) {
    SendCmdD(0x24, occupant->dwUnitId);
    MarkPending(occupant);
  }
}

void BeltOnHover(i32 x, i32 y, Inventory* inventory) {
  const i32 slot = BeltHitTest(x, y);
  // Over a gap the previous hover stays as it was.
  if (slot < 0 || CursorGetState() == 6) return;
  gBelt.hoveredSlot = slot;
  if (GetCursorItem()) {
    gBelt.hover = 1;
    gBelt.hovered = gBelt.lastHovered = nullptr;
    return;
  }
  Unit* item = inventory ? INVENTORYGetBeltItem(inventory, slot) : nullptr;
  if (!item) {
    gBelt.hover = 0;
    gBelt.hovered = gBelt.lastHovered = nullptr;
    return;
  }
  gBelt.hover = 1;
  // Moving within the same item keeps the text where it is; a new item puts it at the middle of
  // its box, 14 of 29 pixels in.
  if (item != gBelt.lastHovered) {
    gBelt.hovered = gBelt.lastHovered = item;
    const BeltsRecord record = Record();
    gBelt.hoverX = Box(record, slot).nLeft + 14;
    gBelt.hoverY = Box(record, slot).nTop;
  }
}

void BeltUseSlot(Inventory* inventory, Unit* unit, u32 forHireling, i32 slot) {
  // Outside an expansion game every use is for the player, even with shift held.
  if (!ClientIsExpansionGame()) forHireling = 0;
  if (GetCursorItem() || Open(UIStateGameMenu)) return;
  Unit* item = inventory ? INVENTORYGetBeltItem(inventory, slot) : nullptr;
  if (!item) return;
  const ItemsRecord* row = RowOf(item);
  if (!row) return;
  // Such an item opens its scroll window and sends no use request.
  if (row->nUnique == 1 || row->nQuest == 1) {
    TextOpenScrollWindow(item);
    return;
  }
  if (row->nUseable != 1) {
    UnitSndPlayerSpeech(unit, 20);
    return;
  }
  if (Pending(item)) return;
  SendCmdDDD(0x26, item->dwUnitId, forHireling ? 1 : 0, 0);
  MarkPending(item);
  // The pet is looked up for the sound alone; the request has already gone out. If none is found,
  // the item's own use sound plays.
  const u32 hireling = forHireling ? RosterFindPetId(unit, kHirelingPetType, 0) : ROSTER_NO_ID;
  if (hireling != ROSTER_NO_ID) {
    const bool potion = ITEMSIsA(item, 76) || ITEMSIsA(item, 81) || ITEMSIsA(item, 80);
    UnitSndPlayEventSound(hireling, UNIT_MONSTER, potion ? 84 : 85);
  } else {
    SoundPlayAtUnit(static_cast<u32>(ItemGetUseSound(item)), nullptr, 0, 0, 0);
  }
  // Hides the hover text and highlight until the mouse moves over the belt again.
  gBelt.hover = 0;
}

void BeltUseSlotKey(u32 slot) {
  if (slot > 3 || ClientIsGameEnding() || IsPlayerDead() || gBelt.ready[slot] != 1) return;
  Unit* unit = GetControlUnit();
  // The high bit of the key state means the key is down; shift gives the item to the hireling.
  const u32 shift = (static_cast<u16>(PlatGetKeyState(PLAT_VK_SHIFT)) & 0x8000) ? 1 : 0;
  BeltUseSlot(unit ? unit->pInventory : nullptr, unit, shift, static_cast<i32>(slot));
}

u32 BeltIsPopupRowsShown() { return gBelt.upperRowsShown; }
u32 BeltIsPopupShown() { return gBelt.popupShown; }
i32 BeltGetType() { return gBelt.type; }

i32 BeltGetRowCount() {
  switch (gBelt.type) {
    case 0: return 3;
    case 1: return 2;
    case 2: return 1;
    case 3: return 4;
    case 4: return 2;
    case 5: return 3;
    default: return 4;
  }
}

void BeltSetSlotFlag(i32 slot, u32 flag) {
  if (slot < 0 || slot > 3) return;
  gBelt.ready[slot] = flag ? 1 : 0;
}

u32 BeltGetSlotFlag(i32 slot) { return slot >= 0 && slot <= 3 ? gBelt.ready[slot] : 0; }

void BeltResetHover() {
  // A position of -1 also keeps BeltDrawHoverText from placing a text before the next hover.
  gBelt.hoveredSlot = gBelt.hoverX = gBelt.hoverY = -1;
  gBelt.hover = 0;
  gBelt.hovered = gBelt.lastHovered = nullptr;
}

void BeltHidePopup() { gBelt.popupShown = 0; }

void BeltOnClearScreenKey(void*) { UICloseAllPanels(1, 0); }

// ---- the control panel's belt handlers ----

void CtrlPanelOnMouseMove(void* message) {
  if (!ClientIsStarted() || Refused()) return;
  // While the left button is held, hover and pop-up stay as they are.
  if (ClientGetLeftButtonState() == MOUSE_PRESSED) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  Inventory* inventory = OwnInventory();
  if (gBelt.popupShown) {
    if (BeltIsPointOverAt(x, y)) {
      // A pop-up opened by UI state 31 keeps the mouse move to itself; one opened by hovering lets
      // it go on to other handlers.
      if (Open(UIStateBelt)) Handled(message);
      BeltOnHover(x, y, inventory);
    } else {
      // Leaving the belt closes a pop-up that hovering opened, but not one that UI state 31 keeps
      // open.
      gBelt.hover = gBelt.popupByHover = 0;
      if (!Open(UIStateBelt)) gBelt.popupShown = 0;
    }
    return;
  }
  // Entering the panel's belt row opens the pop-up, unless the game menu is open. The move is
  // consumed either way.
  if (InBeltRow(x, y)) {
    if (!Open(UIStateGameMenu)) {
      gBelt.popupShown = gBelt.popupByHover = 1;
      BeltOnHover(x, y, inventory);
    }
    Handled(message);
    return;
  }
  gBelt.hover = 0;
}

void CtrlPanelOnRightButtonDown(void* message) {
  if (Refused()) return;
  if (!BeltIsPointOver(message)) {
    gBelt.hover = 0;
    return;
  }
  // Consumed before the slot is known, so a right click in a gap between boxes doesn't pass
  // through the belt.
  Handled(message);
  if (CursorGetState() == 6) CancelUseCursor();
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  const i32 slot = BeltHitTest(x, y);
  if (slot < 0) return;
  Unit* unit = GetControlUnit();
  // Bit 0x0004 of a mouse message's wparam is the shift key, which gives the item to the hireling
  // as with the belt keys.
  const u32 shift = (static_cast<u32>(KMsgParams(message)->wparam) & 0x0004) ? 1 : 0;
  BeltUseSlot(unit ? unit->pInventory : nullptr, unit, shift, slot);
}
