// Clicks on the item panels become requests: every pick-up, placement,
// swap, equip, stack, socket, use or sale is a client message, and the item
// carries the pending mark until the server answers. Outside single-player
// games requests are spaced by the throttle.
#include "VqClient/UI/invclick.h"
#include "VqClient/UI/spellsel.h"

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UI/Panel.h"
#include "VqClient/UI/PanelStandIns.h"
#include "VqClient/UI/useitem.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/npcshop.h"
#include "VqClient/UI/shop.h"
#include "VqClient/UI/trade.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/inv.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Item.h"
#include "VqClient/UNIT/ItemPending.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UI/ScrollText.h"
#include "VqClient/UI/golddialog.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemPrice.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {

// In this cursor state the held item is being applied to a target, not carried, so a click sends
// 0x27 and never a placement.
constexpr u32 kUseCursor = CURSOR_TRADE_ITEM;
// Item codes hold four characters with the first in the lowest byte: b is 0x62, o is 0x6F, x is
// 0x78, and the padding space 0x20 sits on top.
constexpr u32 kCubeCode = 0x20786F62;    // "box "
constexpr u32 kQuestFlag = 0x1000;
constexpr i32 kQuestItemType = 39;
constexpr u32 kButtonSound = 4;
constexpr u32 kBeltSound = 235;
constexpr u32 kSwapSound = 1;
constexpr u32 kSpeechCannot = 19;
constexpr u32 kSpeechRequirements = 20;

// What must survive between messages: the throttle's clock, the two button presses between down
// and up, and two flags that are read and cleared through the accessors at the end.
struct ClickState {
  // Tick count of the last request the throttle let through; games of type 0 and 1 never write it.
  u32 lastAction = 0;
  // Set to 1 when a pick-up, or an equip by 0x1A or 0x1B, was sent. Nothing here clears it except
  // a call of InvSetActionDone.
  u32 actionDone = 0;
  u32 goldPressed = 0;
  u32 closePressed = 0;
  u32 cubeFromStash = 0;
};
ClickState gClick;

bool Open(u32 state) { return GetUIStateUnchecked(state) != 0; }
bool ExpansionGame() { return ClientIsExpansionGame() != 0; }
// Tested on button presses only; a release is still handled, so a press made earlier can be taken
// back.
bool Refused() { return ClientIsGameEnding() || IsPlayerDead(); }
void Screen(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

// Null counts as not pending, so an optional item such as the other arm's can be tested without a
// null check.
bool Pending(Unit* item) { return item && ItemIsPending(item) != 0; }
void Mark(Unit* item) {
  if (item) ItemSetPending(item);
}
// No item becomes all ones instead of a null dereference.
u32 Id(Unit* item) { return item ? item->dwUnitId : 0xFFFFFFFFu; }
void DropSound(Unit* item) { SoundPlayAtUnit(ItemGetDropSound(item), nullptr, 0, 0, 0); }
void Sound(u32 row) { SoundPlayAtUnit(static_cast<i32>(row), nullptr, 0, 0, 0); }

void Point(void* message, i32* x, i32* y) { CtrlPanelMessagePoint(message, x, y); }
// Handled without breaking the chain, and the break.
void MarkHandled(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  m->useResult = 1;
  m->result = 0;
}
void Consume(void* message) { CtrlPanelConsume(message); }

// The row picks the grid's dimensions for the page and the game kind; the inventory searches need
// it together with the page number.
i32 RowOf(Unit* owner, u8 page) { return UnitGetInventoryRecordIndex(owner, page, ExpansionGame() ? 1 : 0); }

// Turns a pixel into a cell. With left 400 and boxWidth 29, x 460 gives 60 / 29 = cell 2. The
// point must lie inside the grid: the difference is divided as unsigned, so one pixel too far left
// gives 148102320, not cell 0. A box size of 0 is taken as 1 to avoid dividing by zero.
void Cell(const InvGridInfo& g, i32 x, i32 y, i32* cx, i32* cy) {
  const u32 bw = g.boxWidth ? g.boxWidth : 1, bh = g.boxHeight ? g.boxHeight : 1;
  *cx = static_cast<i32>(static_cast<u32>(x - g.left) / bw);
  *cy = static_cast<i32>(static_cast<u32>(y - g.top) / bh);
}

// Any one of three signs is enough: the item's own flag, its record's quest field or its type. An
// item without a record can only qualify by the flag.
bool QuestItem(Unit* item) {
  if (ITEMSDataTestFlags(item, kQuestFlag)) return true;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  return row && (row->nQuest != 0 || ITEMSGetType(item) == kQuestItemType);
}

Unit* ActiveNpc() { return NpcMenuGetActiveNpc(); }

// Offers an item to the NPC shop; an accepted offer waits for its verdict.
void OfferToShop(Unit* owner, Unit* item) {
  const InvHoverState& hv = InvGetHoverState();
  // The third argument tells the shop whether the item is the player's own (1) or lies in another
  // unit's grid (0). Mode and cursor change only when the offer is accepted; otherwise both stay
  // as they were.
  if (item && NpcShopTransaction(owner, item, owner == GetPlayerUnit() ? 1 : 0, hv.mouseX, hv.mouseY, 0, 0, 0)) {
    InvSetPanelMode(5);
    SetCursorItem(nullptr);
  }
}

// Ctrl-click: a sale to the NPC being talked to. Nothing is asked without
// one, and a quest item is refused aloud, so neither leaves a mark that no
// answer would clear.
void SellToNpc(Unit* player, Unit* item) {
  // InvGridClick has already tested the pending mark and taken the throttle's slot, so neither is
  // tested again here.
  Unit* npc = ActiveNpc();
  if (!npc) return;
  if (QuestItem(item)) {
    UnitSndPlayerSpeech(player, kSpeechCannot);
    return;
  }
  // The price is worked out on the client and travels with the request, next to the item's current
  // mode.
  const i32 price = ITEMSGetTransactionCost(player, item, ClientGetDifficulty(), ClientGetQuestRecord(),
                                            static_cast<i32>(npc->dwClassId), 1);
  SendCmdDDDD(0x33, npc->dwUnitId, item->dwUnitId, item->dwMode, static_cast<u32>(price));
  Mark(item);
}

// Asks to put the cursor item into the cube without opening it. Returns 1 only if the request went
// out; the caller then has to mark the item and play its sound. The cube page is searched in the
// same inventory that holds the cube, and the cell found only proves there is room: it is not
// sent. A full cube is answered with speech.
u32 CubeRule(Unit* owner, Inventory* inventory, Unit* cube, Unit* cursor) {
  if (Pending(cursor) || !InvActionThrottle()) return 0;
  i32 fx = 0, fy = 0;
  if (!INVENTORYFindPageSpace(inventory, cursor, RowOf(owner, INV_PAGE_CUBE), &fx, &fy, INV_PAGE_CUBE)) {
    UnitSndPlayerSpeech(owner, kSpeechCannot);
    return 0;
  }
  SendCmdDD(0x2A, Id(cube), Id(cursor));
  return 1;
}

// Chooses the request by how many items the cursor item would cover. None: a plain placement.
// Exactly one: stack, socket, scroll into book, cube or swap, tried in that order. Two or more:
// into a cube if the swap search yields one, otherwise the placement test decides. The result is 1
// even when nothing was sent, so the click counts as consumed and is not treated as a miss.
u32 PlaceCursorItem(Unit* owner, Inventory* inventory, i32 x, i32 y, const InvGridInfo& grid, u8 page,
                    Unit* cursor) {
  const InvHoverState& hv = InvGetHoverState();
  const i32 row = RowOf(owner, page);
  Unit* covered = nullptr;
  i32 count = 0;
  // Tested at the hover target kept by the mouse-move code, not at the click's point, so the
  // outcome matches the highlighted cells.
  INVENTORYTestGridLocation(inventory, cursor, hv.targetX, hv.targetY, row, &covered, &count, page);
  u32 sent = 0;
  bool single = count == 1 && covered;
  if (count >= 2) {
    Unit* partner = nullptr;
    if (INVENTORYFindSwapItem(inventory, cursor, hv.targetX, hv.targetY, row, &partner, page, 0) && partner &&
        ITEMSGetCode(partner) == kCubeCode) {
      if (CubeRule(owner, inventory, partner, cursor)) {
        // This branch returns before the shared marking at the end, so it has to mark the item
        // itself.
        Mark(cursor);
        DropSound(cursor);
      }
      return 1;
    }
    single = false;
  }
  if (!single) {
    // A cube is not placed on the cube's own page; the click is swallowed without a request.
    if (page == INV_PAGE_CUBE && ITEMSGetCode(cursor) == kCubeCode) return 1;
    i32 cx = 0, cy = 0;
    InvCellFromMouse(x, y, grid, cursor, &cx, &cy);
    Unit* none = nullptr;
    i32 n = 0;
    // The throttle comes last in the condition because a yes from it uses up the slot: a spot
    // where the item does not fit must not delay the next request.
    if (INVENTORYTestGridLocation(inventory, cursor, cx, cy, row, &none, &n, page) && !Pending(cursor) &&
        InvActionThrottle()) {
      SendCmdDDDD(0x18, Id(cursor), static_cast<u32>(cx), static_cast<u32>(cy), page);
      sent = 1;
    }
  } else if (ITEMSCanStackTogether(cursor, covered)) {
    // No stacking while trading (mode 11) or on the own offer's page.
    if (!Pending(cursor) && InvGetPanelMode() != 11 && page != INV_PAGE_TRADE_OWN && InvActionThrottle()) {
      SendCmdDD(0x21, Id(covered), Id(cursor));
      sent = 1;
    }
  } else if (hv.targetX >= 0 && hv.targetY >= 0) {
    // An item of type 22 goes into one of type 18 only if their first suffixes are equal, that is,
    // if both stand for the same spell.
    const bool tome = ITEMSIsA(cursor, 22) && ITEMSIsA(covered, 18) &&
                      ITEMSGetSuffix(cursor, 0) == ITEMSGetSuffix(covered, 0);
    if (InvCanSocketItem(covered, cursor)) {
      if (!Pending(cursor) && InvActionThrottle()) {
        SendCmdDD(0x28, Id(covered), Id(cursor));
        sent = 1;
      }
    } else if (tome) {
      if (!Pending(cursor) && !Pending(covered) && InvGetPanelMode() != 11 && InvActionThrottle()) {
        SkillHotkeyClearEmptyScrolls();
        SendCmdDD(0x29, Id(covered), Id(cursor));
        sent = 1;
      }
    } else if (ITEMSGetCode(covered) == kCubeCode) {
      sent = CubeRule(owner, inventory, covered, cursor);
    } else {
      // The item to swap with comes from its own search, and both items must be free of pending
      // requests. The hover cell is sent so that the server knows where the cursor item should go.
      Unit* partner = nullptr;
      if (INVENTORYFindSwapItem(inventory, cursor, hv.targetX, hv.targetY, row, &partner, page, 1) && partner &&
          !Pending(cursor) && !Pending(partner) && page != INV_PAGE_TRADE_OWN && InvActionThrottle()) {
        SendCmdDDDD(0x1F, Id(cursor), Id(partner), static_cast<u32>(hv.targetX), static_cast<u32>(hv.targetY));
        sent = 1;
      }
    }
  }
  // Marked only after a request really went out: a mark without a request would have no answer to
  // clear it, and the item would stay locked.
  if (sent) {
    Mark(cursor);
    DropSound(cursor);
  }
  return 1;
}

// A slot's item off to the cursor (or, in the shop's modes, to the shop).
void PickUpSlot(Unit* player, Inventory* inventory, i32 location) {
  Unit* item = INVENTORYGetItemFromBodyLoc(inventory, location);
  // An empty slot sends nothing in the first branch; in the second, OfferToShop ignores a null
  // item.
  if (InvModeAllowsBodyPickup()) {
    if (item && !Pending(item) && InvActionThrottle()) {
      SendCmdW(0x1C, static_cast<u16>(location));
      Mark(item);
      gClick.actionDone = 1;
    }
  } else if (InvGetPanelMode() < 19) {
    OfferToShop(player, item);
  }
}

}  // namespace

// A yes takes the slot, so call this last, after every test that could still refuse the request.
// While a trade agreement is waiting, the first attempt only withdraws it and is refused; the
// click has to be repeated.
bool InvActionThrottle() {
  const u32 type = ClientGetGameType();
  if (type == 0 || type == 1) return true;
  if (TradeIsWaiting()) {
    TradeWithdraw();
    return false;
  }
  const u32 now = PlatGetTickCount();
  // Unsigned subtraction stays right when the tick count wraps: last 0xFFFFFFF0 and now 0x100 give
  // 272, which passes. Exactly 250 ms is still refused, 251 passes.
  if (now - gClick.lastAction <= INV_THROTTLE_MS) return false;
  gClick.lastAction = now;
  return true;
}

// One click on a grid cell. The result tells whether the click meant something here, not whether a
// request was sent: a pending item or a refusing throttle still gives 1. On 0 in the player's
// grid, InvOnLeftButtonDown ends the applying of an item.
u32 InvGridClick(Unit* owner, Inventory* inventory, i32 x, i32 y, u32 keyFlags, const InvGridInfo& grid, u8 page) {
  if (page == INV_PAGE_NONE || !owner || !inventory) return 0;
  InvLayoutRefresh();
  i32 cx = 0, cy = 0;
  Cell(grid, x, y, &cx, &cy);
  const i32 row = RowOf(owner, page);
  Unit* player = GetPlayerUnit();
  Unit* cursor = GetCursorItem();
  // Must come before the placement code: an item being applied is also the cursor item and would
  // otherwise be put down.
  if (CursorGetState() == kUseCursor) {
    Unit* target = INVENTORYGetItemAtCell(inventory, cx, cy, nullptr, nullptr, row, page);
    if (!target || !cursor) return 0;
    if (owner != player || page == INV_PAGE_TRADE_OTHER || page == INV_PAGE_TRADE_OWN) return 0;
    if (!Pending(target) && InvActionThrottle()) {
      SendCmdDD(0x27, Id(target), Id(cursor));
      // The target gets the mark here, not the item being applied.
      Mark(target);
    }
    return 1;
  }
  if (!cursor) {
    Unit* item = INVENTORYGetItemAtCell(inventory, cx, cy, nullptr, nullptr, row, page);
    if (!item) return 0;
    if (InvModeAllowsGridPickup() && owner == player) {
      if (Pending(item) || !InvActionThrottle()) return 1;
      // A negative key state means the key is down. Control is tested before shift, so with both
      // held the click is a sale and not a move to the belt.
      if (PlatGetKeyState(PLAT_VK_CONTROL) < 0) {
        SellToNpc(player, item);
      } else if ((keyFlags & PLAT_MK_SHIFT) && ITEMSIsBeltable(item) && page == INV_PAGE_INVENTORY) {
        SendCmdD(0x63, Id(item));
        Sound(kBeltSound);
        Mark(item);
      } else {
        SendCmdD(0x19, Id(item));
        gClick.actionDone = 1;
        Mark(item);
      }
      return 1;
    }
    // Reached for another unit's items, or when the mode forbids picking up; below mode 19 the
    // click is then an offer to the shop.
    if (InvGetPanelMode() < 19) {
      OfferToShop(owner, item);
      return 1;
    }
    return 0;
  }
  return PlaceCursorItem(owner, inventory, x, y, grid, page, cursor);
}

// INVENTORYCanEquipAt sorts the click into a code, and each code has its own request. Locations 4
// and 5 are the two arms and act as a pair: codes 2, 4 and 7 also involve the item in the other
// arm. Each request is sent only if the items its case tests are free of the pending mark.
u32 InvBodyLocClick(Unit* player, Inventory* inventory, i32 location) {
  if (location <= 0 || location >= INV_BODY_LOCS || !player || !inventory) return 0;
  Unit* cursor = GetCursorItem();
  Unit* slot = INVENTORYGetItemFromBodyLoc(inventory, location);
  const bool arm = location == 4 || location == 5;
  const i32 otherLoc = location == 4 ? 5 : 4;
  Unit* other = arm ? INVENTORYGetItemFromBodyLoc(inventory, otherLoc) : nullptr;
  if (CursorGetState() == kUseCursor && cursor && slot) {
    if (!Pending(slot) && InvActionThrottle()) {
      SendCmdDD(0x27, Id(slot), Id(cursor));
      Mark(slot);
    }
    return 1;
  }
  const i32 code = INVENTORYCanEquipAt(player, cursor, location, 0);
  switch (code) {
    case 0:
      if (cursor) {
        const i32 cls = ITEMSGetTypeClass(cursor);
        // A second check, with the last argument 1, picks the speech. If it succeeds and the
        // item's class is 7 or the player's own, the requirements line is spoken; otherwise the
        // plain refusal.
        const bool wrongOnlyByNeeds = INVENTORYCanEquipAt(player, cursor, location, 1) != 0 &&
                                      (cls == 7 || cls == static_cast<i32>(player->dwClassId));
        UnitSndPlayerSpeech(player, wrongOnlyByNeeds ? kSpeechRequirements : kSpeechCannot);
      }
      break;
    case 1:
      if (!Pending(cursor) && InvActionThrottle()) {
        SendCmdDD(0x1A, Id(cursor), static_cast<u32>(location));
        Mark(cursor);
        DropSound(cursor);
        gClick.actionDone = 1;
      }
      break;
    case 2:
      // The other arm's item is affected too, so it must be free as well and is marked together
      // with the cursor item.
      if (arm && !Pending(cursor) && !Pending(other) && InvActionThrottle()) {
        SendCmdDD(0x1B, Id(cursor), static_cast<u32>(location));
        Mark(cursor);
        Mark(other);
        DropSound(cursor);
        gClick.actionDone = 1;
      }
      break;
    case 3: PickUpSlot(player, inventory, location); break;
    case 4:
      if (!arm) break;
      // The item in the other arm is the one taken. In mode 4 it goes straight to the shop; in the
      // other modes PickUpSlot chooses between cursor and shop.
      if (InvGetPanelMode() != 4) PickUpSlot(player, inventory, otherLoc);
      else if (other) OfferToShop(player, other);
      break;
    case 5:
      if (!Pending(cursor) && InvActionThrottle()) {
        SendCmdDD(0x1D, Id(cursor), static_cast<u32>(location));
        Mark(cursor);
        DropSound(cursor);
      }
      break;
    case 6:
      if (arm && InvGetPanelMode() != 11 && !Pending(cursor) && InvActionThrottle()) {
        SendCmdDD(0x21, Id(slot), Id(cursor));
        Mark(cursor);
        DropSound(cursor);
      }
      break;
    case 7:
      // The cursor item displaces both arms at once, so all three items must be free, and all
      // three are marked.
      if (arm && !Pending(cursor) && !Pending(slot) && !Pending(other) && InvActionThrottle()) {
        SendCmdDD(0x1E, Id(cursor), static_cast<u32>(location));
        Mark(cursor);
        Mark(slot);
        Mark(other);
      }
      break;
    default: break;
  }
  return 1;
}

// Right-click use, tried in order: transmogrify, use, read. The result 0 makes the caller end the
// applying of an item, if one is under way.
u32 InvUseItemAt(u8 page, i32 x, i32 y, Unit* unit, Inventory* inventory) {
  if (!unit || !inventory) return 0;
  InvLayoutRefresh();
  const InvGridInfo& grid = InvGetPageGrid(page == INV_PAGE_STASH ? INV_PAGE_STASH : INV_PAGE_INVENTORY);
  i32 cx = 0, cy = 0;
  Cell(grid, x, y, &cx, &cy);
  Unit* item = INVENTORYGetItemAtCell(inventory, cx, cy, nullptr, nullptr, RowOf(unit, page), page);
  if (!item) return 0;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!row) return 0;
  // Transmogrifying needs an empty cursor; with an item in hand the click falls through to the
  // tests below.
  if (!GetCursorItem() && row->nTransmogrify) {
    if (Pending(item)) return 0;
    SendCmdD(0x4C, Id(item));
    Mark(item);
    return 1;
  }
  if (ITEMSIsUseable(item)) {
    if (Pending(item) || !InvActionThrottle()) return 0;
    // Remembers that the cube was used while the stash was open; InvGetCubeFromStash hands this
    // on.
    if (Open(UIStateStash) && ITEMSGetCode(item) == kCubeCode) gClick.cubeFromStash = 1;
    // The request carries the unit's position; a unit without a path sends 0, 0.
    const i32 px = unit->hPath ? PathGetX(static_cast<UnitPath*>(unit->hPath)) : 0;
    const i32 py = unit->hPath ? PathGetY(static_cast<UnitPath*>(unit->hPath)) : 0;
    SendCmdDDD(0x20, Id(item), static_cast<u32>(px), static_cast<u32>(py));
    Mark(item);
    SoundPlayAtUnit(ItemGetUseSound(item), nullptr, 0, 0, 0);
    InvClearGridHover();
    return 1;
  }
  // Books and scrolls that are read open the reading window.
  if (row->nUnique) {
    const u32 code = ITEMSGetCode(item);
    if (code == 0x20737274 || code == 0x20736B62 || code == 0x20646B62) TextOpenScrollWindow(item);  // trs bks bkd
    return 1;
  }
  return 0;
}

// Keeps clicks beside the panels from reaching the game view, in resolution 2 only. With a screen
// of 800 by 600, points below y 552 and points over the belt are left alone, and in shift mode 1
// so is everything left of x 400.
void InvSwallowViewClick(void* message, i32 x, i32 y) {
  if (VqGfxGetResolution() != 2) return;
  i32 w = 0, h = 0;
  Screen(&w, &h);
  if (BeltIsPointOverAt(x, y) || y > h - 48) return;
  const u32 shift = ViewGetShiftMode();
  if (shift == 1 && x < w / 2) return;
  if (CursorGetState() == kUseCursor) CancelUseCursor();
  // Stands after the cancel on purpose of order: in shift mode 3 with no other panel mode, a click
  // in the left half goes on to the view, but an item being applied has been given up first.
  if (shift == 3 && InvGetPanelMode() == 0 && x < w / 2) return;
  Consume(message);
  InvClearHoverFlags();
}

// Order matters: the gold and close buttons first, then the inventory panel, then the second grid
// that belongs to the mode, and last the swallowing of clicks that hit none of them.
void InvOnLeftButtonDown(void* message) {
  if (Refused()) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  const i32 mode = InvGetPanelMode();
  if (!BeltIsPopupRowsShown()) {
    if (InvPointInGoldButton(x, y) && (mode == 0 || mode == 11 || mode == 12 || mode == 15)) {
      // Only arms the button; the dialog opens on release. There is no return, so the click still
      // runs through the panel code and is consumed there.
      gClick.goldPressed = 1;
      Sound(kButtonSound);
    }
    if (InvPointInCloseButton(x, y) && (mode == 0 || mode == 19)) {
      // Armed here and carried out by InvOnLeftButtonUp.
      gClick.closePressed = 1;
      Sound(kButtonSound);
      Consume(message);
      return;
    }
  }
  Unit* player = GetPlayerUnit();
  Inventory* inventory = player ? player->pInventory : nullptr;
  const u32 keys = static_cast<u32>(KMsgParams(message)->wparam);
  if (!BeltIsPointOverAt(x, y) && InvPointInPanel(x, y)) {
    // Reached when the press was not armed above, in other modes or with the belt's popup rows
    // shown; the panel's state is then changed at once, on the press.
    if (InvPointInCloseButton(x, y)) {
      SetUIState(UIStateInventory, 1, 0);
      Sound(kButtonSound);
      return;
    }
    Consume(message);
    u32 consumed = 0;
    bool taken = true;
    if (InvPointInPlayerGrid(x, y)) {
      consumed = InvGridClick(player, inventory, x, y, keys, InvGetLayout(INV_LAYOUT_PLAYER).grid, 0);
    } else if (const i32 loc = InvBodyLocAt(x, y)) {
      Unit* cursor = GetCursorItem();
      Unit* slot = inventory ? INVENTORYGetItemFromBodyLoc(inventory, loc) : nullptr;
      // Socketing into a worn item goes before equipping, which would otherwise treat the click as
      // a swap. The click counts as consumed even if the request is held back.
      if (CursorGetState() != kUseCursor && InvCanSocketItem(slot, cursor)) {
        if (!Pending(cursor) && InvActionThrottle()) {
          SendCmdDD(0x28, Id(slot), Id(cursor));
          Mark(cursor);
          DropSound(cursor);
        }
        consumed = 1;
      } else {
        consumed = InvBodyLocClick(player, inventory, loc);
      }
    } else {
      taken = false;
      if (ExpansionGame() && InvPointInWeaponTab(y, x)) {
        // Returns before the cancel below, so switching weapon sets does not end the applying of
        // an item.
        InvRequestWeaponSwap();
        return;
      }
    }
    // A click in the panel that hit nothing usable gives up the item being applied.
    if (!consumed && CursorGetState() == kUseCursor) CancelUseCursor();
    InvClearHoverFlags();
    if (!taken) InvSwallowViewClick(message, x, y);
    return;
  }
  // Consumes the message whatever the click achieved; the returned value matters only to the trade
  // case.
  auto grid = [&](const InvGridInfo& g, u8 page) {
    const u32 consumed = InvGridClick(player, inventory, x, y, keys, g, page);
    Consume(message);
    InvClearHoverFlags();
    return consumed;
  };
  switch (mode) {
    case 11: {
      // The own offer's grid bounds count inclusively here.
      const InvGridInfo& g = InvGetLayout(INV_LAYOUT_TRADE_OWN).grid;
      if (x >= g.left && x <= g.right && y >= g.top && y <= g.bottom) {
        // A click that counted withdraws the trade agreement, even if it sent no request, for
        // example on a pending item.
        if (grid(g, INV_PAGE_TRADE_OWN)) TradeWithdraw();
        return;
      }
      break;
    }
    case 12:
      if (InvPointInStashGrid(x, y)) {
        grid(InvGetPageGrid(INV_PAGE_STASH), INV_PAGE_STASH);
        return;
      }
      break;
    case 14:
      if (InvPointInCubeGrid(x, y)) {
        grid(InvGetPageGrid(INV_PAGE_CUBE), INV_PAGE_CUBE);
        return;
      }
      break;
    default: break;
  }
  InvSwallowViewClick(message, x, y);
}

void InvOnLeftButtonUp(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  gClick.closePressed = 0;
  const bool belt = BeltIsPointOverAt(x, y) != 0;
  if (!belt && InvPointInCloseButton(x, y)) SetUIState(UIStateInventory, 1, 0);
  // Only mode 0 acts on the gold press here. Releasing outside the button drops the press without
  // opening the dialog.
  if (gClick.goldPressed && InvGetPanelMode() == 0) {
    gClick.goldPressed = 0;
    if (InvPointInGoldButton(x, y) && !GoldDialogIsOpen()) GoldDialogOpen(GOLD_DIALOG_DROP);
  }
  ClientClearMouseHeld();
  if (!belt && InvPointInPanel(x, y)) Consume(message);
}

void InvOnRightButtonDown(void* message) {
  if (Refused()) return;
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  InvLayoutRefresh();
  if (BeltIsPointOverAt(x, y) || !InvPointInPanel(x, y)) return;
  // Sets the result early but leaves the chain intact; it is broken only at the end, so a right
  // click in mode 0 that used nothing does not stop the other handlers.
  MarkHandled(message);
  Unit* player = GetPlayerUnit();
  u32 used = 0;
  if (InvPointInPlayerGrid(x, y)) used = InvUseItemAt(INV_PAGE_INVENTORY, x, y, player, player ? player->pInventory : nullptr);
  const i32 mode = InvGetPanelMode();
  if (!used) {
    if (CursorGetState() == kUseCursor) CancelUseCursor();
    if (mode == 0) return;
  }
  // In these shop modes a right click in the panel also returns the shop to browsing, whether or
  // not an item was used.
  if (mode == 2 || mode == 3 || mode == 4) NpcShopBackToBrowse();
  KMsgBreakHandlerChain(KMsgParams(message));
}

void InvOnLeftButtonDownFromItemUse(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  InvSetMousePos(x, y);
  // Consumed before the panel test, so a click outside the panel goes nowhere while an item is
  // being applied.
  Consume(message);
  InvLayoutRefresh();
  if (InvPointInPanel(x, y)) InvOnLeftButtonDown(message);
}

u32 InvCloseButtonDownFromItemUse(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  Consume(message);
  InvLayoutRefresh();
  if (InvPointInCloseButton(x, y)) gClick.closePressed = 1;
  return 1;
}

u32 InvCloseButtonUpFromItemUse(void* message) {
  i32 x = 0, y = 0;
  Point(message, &x, &y);
  Consume(message);
  InvLayoutRefresh();
  // Closes only if both press and release were on the button. The press is cleared after this test
  // and in every case, so a release elsewhere cannot leave it armed.
  if (gClick.closePressed && InvPointInPanel(x, y) && InvPointInCloseButton(x, y)) ItemUsePanelClose();
  gClick.closePressed = 0;
  return 1;
}

void InvRequestWeaponSwap() {
  if (!ExpansionGame() || !SysIsExpansionInstalled()) return;
  Sound(kSwapSound);
  SendCmdB(0x60);
  Unit* player = GetPlayerUnit();
  if (!player || !player->pInventory) return;
  // Both arm items are locked until the server answers; the shown set itself is changed by
  // InvToggleWeaponSet on confirmation.
  Mark(INVENTORYGetItemFromBodyLoc(player->pInventory, 4));
  Mark(INVENTORYGetItemFromBodyLoc(player->pInventory, 5));
}

void InvOnWeaponSwapKey(void* message) {
  // Bit 30 of a key message's lparam is set if the key was already down, so holding the key asks
  // for one swap only.
  const u32 repeat = static_cast<u32>(KMsgParams(message)->lparam) & (1u << 30);
  if (ExpansionGame() && !repeat && !Open(UIStateChat)) InvRequestWeaponSwap();
  Consume(message);
}

void CancelUseCursor() {
  if (CursorGetState() != kUseCursor) return;
  // Only the request goes out; the cursor state is not touched here.
  if (Unit* item = GetCursorItem()) SendCmdDD(0x27, item->dwUnitId, item->dwUnitId);
}

u32 InvGetActionDone() { return gClick.actionDone; }
void InvSetActionDone(u32 done) { gClick.actionDone = done; }
u32 InvGoldButtonIsPressed() { return gClick.goldPressed; }
u32 InvCloseButtonIsPressed() { return gClick.closePressed; }
void InvSetCloseButtonPressed(u32 on) { gClick.closePressed = on; }
void InvSetGoldButtonPressed(u32 on) { gClick.goldPressed = on; }
u32 InvGetCubeFromStash() { return gClick.cubeFromStash; }
void InvSetCubeFromStash(u32 on) { gClick.cubeFromStash = on; }

// Leaves actionDone and cubeFromStash as they are; those are cleared through their own setters.
void InvClickReset() {
  gClick.lastAction = 0;
  gClick.goldPressed = 0;
  gClick.closePressed = 0;
}
