/*
 * Puts items into a unit's grids (body, belt, pages) and answers the questions asked before such a
 * move: is there room, what lies underneath, may it be equipped, does it stack, would a trade fit.
 * The placement helpers end in INVENTORYPlaceItem, which refuses bad input before it changes
 * anything. Searches for page space share one cell scanner, which also works on the scratch grids
 * of the trade check. The state shared between calls is the inventory itself: its grid cells, its
 * item lists and wieldItemId, which names the wielded weapon by unit id, or is -1. The tests only
 * report, so a caller acts on an answer while the grids are still unchanged.
 */
#include "VqCommon/INVENTORY/InventoryPlace.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRequirements.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Body and belt are single rows: the slot number is x, y is 0, and an item takes one cell there
// whatever its size on a page.
constexpr InventoryGridDesc kBodyDesc{INV_BODY_CELLS, 1};
constexpr InventoryGridDesc kBeltDesc{INV_BELT_CELLS, 1};
constexpr u32 kModeGround = 3;
// The score of a spot with no open side. It lies above ordinary scores, and the search stops as
// soon as it sees it.
constexpr i32 kEnclosed = 255;

ItemData* DataOf(Unit* item) { return ITEMSGetItemData(item); }

// The item's size; false for a non-item, no data or a zero side.
bool Dimensions(Unit* item, i32* w, i32* h) {
  if (!INVENTORYUnitIsItem(item) || !DataOf(item)) return false;
  u8 bw = 0, bh = 0;
  ITEMSGetItemDimensions(item, &bw, &bh);
  *w = bw;
  *h = bh;
  return bw > 0 && bh > 0;
}

// Null for a layout row without a page description. The page number is an offset from
// INV_GRID_FIRST_PAGE, not a grid index.
InventoryGrid* PageGrid(Inventory* inv, i32 layoutRow, u8 page) {
  InventoryGridDesc desc;
  if (!INVENTORYGetPageDesc(layoutRow, &desc)) return nullptr;
  return INVENTORYGetGrid(inv, INV_GRID_FIRST_PAGE + page, &desc);
}

// There is no bounds check here: the caller must have clipped the rectangle to the grid. Only null
// counts as free, so any non-null pointer blocks a cell, a marker included.
inline __attribute__((always_inline)) bool RectFree(Unit* const* cells, i32 width, i32 x, i32 y, i32 w, i32 h) {
  for (i32 cy = y; cy < y + h; ++cy)
    for (i32 cx = x; cx < x + w; ++cx)
      if (cells[cy * width + cx]) return false;
  return true;
}

void Fill(Unit** cells, i32 width, i32 x, i32 y, i32 w, i32 h, Unit* item) {
  for (i32 cy = y; cy < y + h; ++cy)
    for (i32 cx = x; cx < x + w; ++cx) cells[cy * width + cx] = item;
}

// Counts how much of the rectangle's outline touches a wall or an occupied cell. A 2x2 item in the
// corner of an empty 10x4 grid scores 2 for the left wall and 2 for the top, 4 of a possible 8. At
// the full 2 * (w + h) the answer becomes kEnclosed.
inline __attribute__((always_inline)) i32 ContactScore(Unit* const* cells, i32 W, i32 H, i32 x, i32 y, i32 w, i32 h) {
  i32 s = 0;
  // The wall case also guards the index: at x 0 the cell to the left would belong to the previous
  // row, or lie before the array. The other three sides are guarded alike.
  if (x == 0) {
    s += h;
  } else {
    for (i32 cy = y; cy < y + h; ++cy) s += cells[cy * W + x - 1] != nullptr;
  }
  if (x + w >= W) {
    s += h;
  } else {
    for (i32 cy = y; cy < y + h; ++cy) s += cells[cy * W + x + w] != nullptr;
  }
  if (y == 0) {
    s += w;
  } else {
    for (i32 cx = x; cx < x + w; ++cx) s += cells[(y - 1) * W + cx] != nullptr;
  }
  if (y + h >= H) {
    s += w;
  } else {
    for (i32 cx = x; cx < x + w; ++cx) s += cells[(y + h) * W + cx] != nullptr;
  }
  return s >= 2 * (w + h) ? kEnclosed : s;
}

// The ground item leaves its room and its collision square before it enters a grid.
void LeaveWorld(Unit* item) {
  if (item->dwMode != kModeGround) return;
  GameRoom* room = UnitGetRoom(item);
  if (!room) return;
  // Done for server units only, and before the item is taken out of the room the entry is added
  // to.
  if (item->dwFlagsEx & UNIT_FLAGEX_SERVER_UNIT) DungeonAddRoomPendingEntry(room, UNIT_ITEM, item->dwUnitId);
  CollisionClearRect(room, UnitGetX(item), UnitGetY(item), UnitGetSizeX(item), UnitGetSizeY(item),
                     static_cast<u16>(UnitGetCollisionMask(item)));
  UnitRemoveFromRoom(item);
}

// -1 without a unit; otherwise the record depends on the unit's expansion flag, so the same unit
// must be asked for both the lookup and the placement.
i32 LayoutRowOf(Unit* unit) {
  if (!unit) return -1;
  return UnitGetInventoryRecordIndex(unit, 0, UnitTestFlagEx(unit, UNIT_FLAGEX_EXPANSION));
}

// The weapon (type 45) in a body slot, or null.
Unit* WeaponAt(Inventory* inv, i32 location) {
  Unit* it = INVENTORYGetItemFromBodyLoc(inv, location);
  return it && ITEMSIsA(it, ITEMTYPE_WEAPON_TYPE) ? it : nullptr;
}

}  // namespace

// ---- placement ----

i32 INVENTORYPlaceItem(Inventory* inventory, Unit* item, i32 x, i32 y, i32 gridIndex, i32 layoutRow) {
  // Returns 1 when placed and 0 when refused. All refusals come before LeaveWorld, so a failed
  // call leaves the item where it was, on the ground or in its old grid.
  i32 w = 0, h = 0;
  if (!INVENTORYIsValid(inventory) || !Dimensions(item, &w, &h) || gridIndex < 0 || gridIndex >= INV_MAX_GRIDS)
    return 0;
  InventoryGridDesc desc;
  if (gridIndex == INV_GRID_BODY || gridIndex == INV_GRID_BELT) {
    // The true size is dropped for slots, but Dimensions must still have succeeded, so an item
    // with a zero side is refused here too.
    w = h = 1;
    desc = gridIndex == INV_GRID_BODY ? kBodyDesc : kBeltDesc;
    if (x < 0 || x >= desc.width || y != 0) return 0;
  } else {
    if (!INVENTORYGetPageDesc(layoutRow, &desc)) return 0;
    if (x < 0 || y < 0 || x + w > desc.width || y + h > desc.height) return 0;
  }
  InventoryGrid* grid = INVENTORYGetGrid(inventory, gridIndex, &desc);
  // The item's present cells still count as taken, since it is removed from its old place only
  // further down. Moving it one cell over within the same page therefore fails if the old and new
  // rectangles overlap.
  if (!grid || !RectFree(grid->cells, grid->width, x, y, w, h)) return 0;
  LeaveWorld(item);
  // The old links must go before the item is appended to the new list and grid, because one node
  // in the item's data carries them.
  INVENTORYRemoveItem(item);
  INVENTORYAppendItem(inventory, item);
  INVENTORYAppendToGrid(grid, item);
  Fill(grid->cells, grid->width, x, y, w, h, item);
  ItemData* d = DataOf(item);
  // Stored one higher than the grid index used for the lookup; readers of gridNumber must subtract
  // one.
  d->node.gridNumber = static_cast<i8>(gridIndex + 1);
  ++inventory->itemCount;
  INVENTORYSetItemStaticPos(item, x, y);
  d->ownerPlayerId = inventory->owner && inventory->owner->eType == UNIT_PLAYER
                         ? static_cast<i32>(inventory->owner->dwUnitId)
                         : -1;
  // Written for page grids only. An item moved to the body or the belt keeps its last page number,
  // so page means something only together with INV_PLACE_PAGE.
  if (gridIndex >= INV_GRID_FIRST_PAGE) d->page = static_cast<u8>(gridIndex - INV_GRID_FIRST_PAGE);
  // Locations 0 to 10 are worn; 11 and up are the swap slots. The body loops further down stop at
  // 10 for the same reason.
  if (gridIndex == INV_GRID_BODY)
    d->node.placement = x <= 10 ? INV_PLACE_BODY : INV_PLACE_SWAP;
  else
    d->node.placement = gridIndex == INV_GRID_BELT ? INV_PLACE_BELT : INV_PLACE_PAGE;
  return 1;
}

i32 INVENTORYPlaceItemAtBodyLoc(Inventory* inventory, Unit* item, i32 location) {
  if (location < 0 || location >= INV_BODY_CELLS) return 0;
  return INVENTORYPlaceItem(inventory, item, location, 0, INV_GRID_BODY, 0);
}

i32 INVENTORYPlaceItemInPage(Inventory* inventory, Unit* item, i32 x, i32 y, i32 layoutRow, u8 page) {
  return INVENTORYPlaceItem(inventory, item, x, y, INV_GRID_FIRST_PAGE + page, layoutRow);
}

// Stricter than INVENTORYPlaceItem, which would take any size into a belt cell: here the item must
// be 1x1 and beltable. The number of boxes the worn belt offers is not looked at;
// INVENTORYFindBeltSlot does that.
i32 INVENTORYPlaceInBelt(Inventory* inventory, Unit* item, i32 slot) {
  i32 w = 0, h = 0;
  if (!Dimensions(item, &w, &h) || w != 1 || h != 1 || !ITEMSIsBeltable(item)) return 0;
  if (slot < 0 || slot >= INV_BELT_CELLS) return 0;
  return INVENTORYPlaceItem(inventory, item, slot, 0, INV_GRID_BELT, 0);
}

// ---- room on a page ----

i32 INVENTORYFindSpaceInCells(Unit* const* cells, i32 W, i32 H, i32 w, i32 h, bool bestFit, i32* outX, i32* outY) {
  // Also keeps lastX and lastY from going negative, so each candidate rectangle lies wholly inside
  // the grid, as RectFree requires.
  if (w <= 0 || h <= 0 || w > W || h > H) return 0;
  // Cells beyond W - w or H - h never fit: the scans skip them, in order.
  const i32 lastX = W - w, lastY = H - h;
  // A best of 0 means nothing found. Best fit can still rely on it, although an untouched spot
  // scores 0: a free rectangle can be slid until it meets a wall or an item, and that spot scores
  // at least 1.
  i32 best = 0, bx = 0, by = 0;
  auto candidate = [&](i32 x, i32 y) __attribute__((always_inline)) -> bool {  // true: stop the scan
    if (!RectFree(cells, W, x, y, w, h)) return false;
    if (!bestFit) {
      bx = x, by = y, best = 1;
      return true;
    }
    const i32 s = ContactScore(cells, W, H, x, y, w, h);
    // Strictly greater, so the earliest spot wins a tie and the scan order decides. In an empty
    // 10x4 grid a 1x1 item scores 2 in each corner and lands at (9, 3), the first one scanned; a
    // 2x2 item scores 4 in each corner and lands at (0, 0).
    if (s > best) best = s, bx = x, by = y;
    return s == kEnclosed;
  };
  bool done = false;
  // Items one cell high fill from the right-hand column, higher ones from the left, which keeps
  // small items apart from large ones. Best fit takes the low ones bottom up and the high ones row
  // by row; first fit goes down each column.
  if (h == 1) {
    for (i32 x = lastX; x >= 0 && !done; --x) {
      if (bestFit) {
        for (i32 y = lastY; y >= 0 && !done; --y) done = candidate(x, y);
      } else {
        for (i32 y = 0; y <= lastY && !done; ++y) done = candidate(x, y);
      }
    }
  } else if (bestFit) {
    for (i32 y = 0; y <= lastY && !done; ++y)
      for (i32 x = 0; x <= lastX && !done; ++x) done = candidate(x, y);
  } else {
    for (i32 x = 0; x <= lastX && !done; ++x)
      for (i32 y = 0; y <= lastY && !done; ++y) done = candidate(x, y);
  }
  if (best <= 0) return 0;
  *outX = bx;
  *outY = by;
  return 1;
}

// Player inventories get the best-fit search, others the first free spot. The outputs may be null
// and are left alone when there is no room.
i32 INVENTORYFindPageSpace(Inventory* inventory, Unit* item, i32 layoutRow, i32* outX, i32* outY, u8 page) {
  i32 w = 0, h = 0;
  if (!INVENTORYIsValid(inventory) || !Dimensions(item, &w, &h)) return 0;
  InventoryGrid* grid = PageGrid(inventory, layoutRow, page);
  if (!grid) return 0;
  const bool bestFit = inventory->owner && inventory->owner->eType == UNIT_PLAYER;
  i32 x = 0, y = 0;
  if (!INVENTORYFindSpaceInCells(grid->cells, grid->width, grid->height, w, h, bestFit, &x, &y)) return 0;
  if (outX) *outX = x;
  if (outY) *outY = y;
  return 1;
}

i32 INVENTORYAutoPlaceItemInPage(Inventory* inventory, Unit* item, i32 layoutRow, u8 page) {
  i32 x = 0, y = 0;
  if (!INVENTORYFindPageSpace(inventory, item, layoutRow, &x, &y, page)) return 0;
  return INVENTORYPlaceItem(inventory, item, x, y, INV_GRID_FIRST_PAGE + page, layoutRow);
}

// ---- drop and swap tests ----

i32 INVENTORYTestGridLocation(Inventory* inventory, Unit* item, i32 x, i32 y, i32 layoutRow, Unit** outItem,
                              i32* outCount, u8 page) {
  if (outCount) *outCount = 0;
  i32 w = 0, h = 0;
  if (page == 0xFF || x < 0 || y < 0 || !INVENTORYIsValid(inventory) || !Dimensions(item, &w, &h)) return 0;
  InventoryGrid* grid = PageGrid(inventory, layoutRow, page);
  if (!grid) return 0;
  i32 answer = 1, count = 0;
  Unit* last = nullptr;
  for (i32 cy = y; cy < y + h; ++cy) {
    // Running past the bottom returns at once with outCount still 0, while running past the right
    // edge only ends the row, and the items met are still reported.
    if (cy >= grid->height) return 0;
    for (i32 cx = x; cx < x + w; ++cx) {
      if (cx >= grid->width) {
        answer = 0;
        break;
      }
      Unit* under = grid->cells[cy * grid->width + cx];
      if (!under) continue;
      answer = 0;
      if (under == last) break;
      last = under;
      if (outItem) *outItem = under;
      ++count;
    }
  }
  if (outCount) *outCount = count;
  return answer;
}

// Answers 1 when the rectangle covers no item or exactly one, however many cells that one fills.
// Over empty cells outItem is not written, so preset it to null to tell a plain drop from a swap.
// A second item resets it to null and answers 0.
i32 INVENTORYFindSwapItem(Inventory* inventory, Unit* item, i32 x, i32 y, i32 layoutRow, Unit** outItem, u8 page,
                          i32 boxFlag) {
  i32 w = 0, h = 0;
  if (!INVENTORYIsValid(inventory) || !Dimensions(item, &w, &h) || page == 0xFF) return 0;
  InventoryGrid* grid = PageGrid(inventory, layoutRow, page);
  if (!grid || x < 0 || y < 0 || x + w > grid->width || y + h > grid->height) return 0;
  Unit* found = nullptr;
  for (i32 cy = y; cy < y + h; ++cy)
    for (i32 cx = x; cx < x + w; ++cx) {
      Unit* under = grid->cells[cy * grid->width + cx];
      if (!under) continue;
      // With boxFlag set, an item with this code may not be swapped out, even if it is the only
      // one underneath.
      if (boxFlag && ITEMSGetCode(under) == ItemCode("box ")) return 0;
      if (found && found != under) {
        if (outItem) *outItem = nullptr;
        return 0;
      }
      found = under;
      if (outItem) *outItem = under;
    }
  return 1;
}

// ---- wield bookkeeping ----

Unit* INVENTORYGetWieldItem(Inventory* inventory) {
  if (!INVENTORYIsValid(inventory) || inventory->wieldItemId == -1) return nullptr;
  for (i32 loc : {5, 4}) {
    Unit* w = WeaponAt(inventory, loc);
    if (w && static_cast<i32>(w->dwUnitId) == inventory->wieldItemId) return w;
  }
  return nullptr;
}

// The weapon in the hand opposite the wielded one. Null if that hand is empty or holds something
// other than a weapon, and also if the wielded id matches neither hand.
Unit* INVENTORYGetNonWieldArmItem(Inventory* inventory) {
  if (!INVENTORYIsValid(inventory) || inventory->wieldItemId == -1) return nullptr;
  Unit* a5 = WeaponAt(inventory, 5);
  Unit* a4 = WeaponAt(inventory, 4);
  if (a5 && static_cast<i32>(a5->dwUnitId) == inventory->wieldItemId) return a4;
  if (a4 && static_cast<i32>(a4->dwUnitId) == inventory->wieldItemId) return a5;
  return nullptr;
}

// Needs the item's body location already set, so it runs after placement. An inactive weapon only
// loses the mark, it never gains it.
void INVENTORYUpdateWieldOnEquip(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsValid(inventory) || !INVENTORYUnitIsItem(item) || !ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) return;
  const i32 loc = ITEMSDataGetBodyLocation(item);
  if (loc != 4 && loc != 5) return;
  const i32 id = static_cast<i32>(item->dwUnitId);
  if (!ITEMSIsActive(item)) {
    if (inventory->wieldItemId == id) inventory->wieldItemId = -1;
    return;
  }
  Unit* current = INVENTORYGetWieldItem(inventory);
  // The new weapon takes the mark when nobody validly holds it or the holder is of type 38.
  // Otherwise the holder keeps it, and a repeated call for the holder itself clears the mark.
  if (inventory->wieldItemId == -1 || !current || ITEMSIsA(current, 38))
    inventory->wieldItemId = id;
  else if (inventory->wieldItemId == id)
    inventory->wieldItemId = -1;
}

// Reads the body location from the item, so it must run while that still names the hand being
// emptied.
void INVENTORYUpdateWieldOnRemove(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsValid(inventory) || !INVENTORYUnitIsItem(item) || !ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) return;
  if (inventory->wieldItemId == static_cast<i32>(item->dwUnitId)) inventory->wieldItemId = -1;
  const i32 loc = ITEMSDataGetBodyLocation(item);
  if (loc != 4 && loc != 5) return;
  Unit* other = INVENTORYGetItemFromBodyLoc(inventory, loc == 4 ? 5 : 4);
  // The opposite hand's active item takes the mark without a type check; INVENTORYGetWieldItem
  // filters by weapon type when it reads the id.
  if (other && other != item && ITEMSIsActive(other)) inventory->wieldItemId = static_cast<i32>(other->dwUnitId);
}

// Location 4 is tried before 5, whichever is wielded; outIsWield tells the two cases apart. On
// failure only outItem is reset, the other outputs keep the caller's values.
i32 INVENTORYGetPrimaryWeapon(Inventory* inventory, Unit** outItem, i32* outLocation, i32* outIsWield) {
  if (outItem) *outItem = nullptr;
  if (!INVENTORYIsValid(inventory)) return 0;
  for (i32 loc : {4, 5}) {
    Unit* w = WeaponAt(inventory, loc);
    if (!w || !ITEMSIsActive(w)) continue;
    if (outItem) *outItem = w;
    if (outLocation) *outLocation = loc;
    if (outIsWield) *outIsWield = inventory->wieldItemId == static_cast<i32>(w->dwUnitId) ? 1 : 0;
    return 1;
  }
  return 0;
}

i32 INVENTORYGetSecondaryArmItem(Inventory* inventory, Unit** outItem) {
  if (outItem) *outItem = nullptr;
  if (!INVENTORYIsValid(inventory)) return 0;
  for (i32 loc : {4, 5}) {
    Unit* it = INVENTORYGetItemFromBodyLoc(inventory, loc);
    if (it && ITEMSIsActive(it) && ITEMSIsA(it, 51)) {
      if (outItem) *outItem = it;
      return 1;
    }
  }
  return 0;
}

namespace {

// The component a body item answers to: an unwielded one-handed weapon of
// the classes that change hands answers to the left hand, a wielded one to
// the right, any other its row's. -1 for an item whose row is gone (it came
// in a record).
i32 BodyItemComponent(const Inventory* inventory, Unit* item) {
  const ItemsRecord* row = item->eType == UNIT_ITEM ? DataTablesGetItemsRecord(item->dwClassId) : nullptr;
  if (!row) return -1;
  // Weapon class numbers 2, 3 and 12.
  const u32 w = row->dwWclass;
  // With wieldItemId at -1 no weapon matches, so each weapon of these classes answers 6.
  if (w == ItemCode("1hs ") || w == ItemCode("1ht ") || w == ItemCode("ht1 "))
    return static_cast<i32>(item->dwUnitId) == inventory->wieldItemId ? 5 : 6;
  return row->nComponent;
}

// The body grid's cells in location order (0..10 at least), null before the
// grid is made.
Unit* const* BodyCells(const Inventory* inventory) {
  if (inventory->gridCount <= INV_GRID_BODY) return nullptr;
  const InventoryGrid& g = inventory->grids[INV_GRID_BODY];
  return g.width * g.height > 10 ? g.cells : nullptr;
}

}  // namespace

// The first match in location order wins, and swap slots are not searched. INVENTORYGetHandOfItem
// follows the same order, so both agree on which item owns a hand.
Unit* INVENTORYFindBodyItemByComponent(Inventory* inventory, i32 component) {
  if (!INVENTORYIsValid(inventory)) return nullptr;
  Unit* const* cells = BodyCells(inventory);
  for (i32 loc = 0; cells && loc <= 10; ++loc)
    if (cells[loc] && BodyItemComponent(inventory, cells[loc]) == component) return cells[loc];
  return nullptr;
}

i32 INVENTORYGetHandOfItem(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsValid(inventory) || !item) return 0;
  const i32 hand = BodyItemComponent(inventory, item);
  if (hand != 5 && hand != 6) return 0;
  // The item is that hand's when no earlier body item answers to it.
  Unit* const* cells = BodyCells(inventory);
  for (i32 loc = 0; cells && loc <= 10; ++loc) {
    if (cells[loc] == item) return hand;
    if (cells[loc] && BodyItemComponent(inventory, cells[loc]) == hand) return 0;
  }
  return 0;
}

// Answers 2 when a two-handed grip is in use, 1 when both hands are full and at least one item
// could be held either way, and -1 otherwise. An item that can be held either way counts as 2 when
// it is alone, because the free hand can join it.
i32 INVENTORYGetTwoHandedState(Unit* unit, Inventory* inventory) {
  Unit* a = INVENTORYGetItemFromBodyLoc(inventory, 5);
  Unit* b = INVENTORYGetItemFromBodyLoc(inventory, 4);
  auto either = [&](Unit* it) { return unit && ITEMSIsOneOrTwoHandedFor(unit, it); };
  if (a && b) {
    if (either(a) || either(b)) return 1;
    return ITEMSIsTwoHanded(a) || ITEMSIsTwoHanded(b) ? 2 : -1;
  }
  Unit* one = a ? a : b;
  if (!one) return -1;
  return ITEMSIsTwoHanded(one) || either(one) ? 2 : -1;
}

// Fills in an empty hand with the two-handed item held by the other one. An item already in
// inOutItem is kept.
void INVENTORYGetOtherArmItem(Unit* unit, Inventory* inventory, Unit** inOutItem, i32 location) {
  if (!inOutItem || *inOutItem || INVENTORYGetTwoHandedState(unit, inventory) != 2) return;
  if (location == 4) *inOutItem = INVENTORYGetItemFromBodyLoc(inventory, 5);
  if (location == 5) *inOutItem = INVENTORYGetItemFromBodyLoc(inventory, 4);
}

i32 INVENTORYHasRoomForBodyItem(Inventory* inventory, i32 test, i32 location, i32 layoutRow) {
  Unit* it = INVENTORYGetItemFromBodyLoc(inventory, location);
  if (!it || !test) return 0;
  i32 x = 0, y = 0;
  return INVENTORYFindPageSpace(inventory, it, layoutRow, &x, &y, 0);
}

// ---- equip test ----

i32 INVENTORYArmItemsCompatible(Unit* a, Unit* b, Unit* unit) {
  if (!a || !b) return 1;
  const i32 shootsA = ITEMSGetShoots(a), shootsB = ITEMSGetShoots(b);
  // Must come first: a launcher and its matching ammunition belong together, yet the quiver and
  // two-handed tests below could refuse the pair.
  if ((shootsA > 0 && ITEMSIsA(b, shootsA)) || (shootsB > 0 && ITEMSIsA(a, shootsB))) return 1;
  if (ITEMSGetQuiver(a) > 0 || ITEMSGetQuiver(b) > 0) return 0;
  for (Unit* it : {a, b})
    if (ITEMSIsTwoHanded(it) && !(unit && ITEMSIsOneOrTwoHandedFor(unit, it))) return 0;
  const bool weaponA = ITEMSIsA(a, ITEMTYPE_WEAPON_TYPE), weaponB = ITEMSIsA(b, ITEMTYPE_WEAPON_TYPE);
  if (weaponA && weaponB) {
    if (!unit) return 0;
    if (unit->eType == UNIT_PLAYER) {
      // Two weapons at once depend on who holds them: player class 4 may pair any, class 6 only
      // two of type 67. Without a unit the pair is refused.
      if (unit->dwClassId == 4) return 1;
      if (unit->dwClassId == 6) return ITEMSIsA(a, 67) && ITEMSIsA(b, 67) ? 1 : 0;
      return 0;
    }
    if (unit->eType == UNIT_MONSTER) {
      const i32 mon = DataTablesCheckMonStatsId(unit->dwClassId);
      if (mon == 417 || mon == 418) return ITEMSIsA(a, 67) && ITEMSIsA(b, 67) ? 1 : 0;
      return mon >= 540 && mon <= 542 ? 1 : 0;
    }
    return 0;
  }
  // One weapon beside one non-weapon is fine; two non-weapons are not.
  return weaponA || weaponB ? 1 : 0;
}

// With an item: 1 goes into the free slot, 2 the slot is free but the other hand conflicts, 5
// swaps with the occupant, 6 stacks onto it, 7 swaps and the other hand's item must move to page
// 0, where it has room. With a null item: 3 the slot is filled, 4 it is empty but the other hand
// holds a two-handed item. 0 is a refusal.
i32 INVENTORYCanEquipAt(Unit* unit, Unit* item, i32 location, i32 skip) {
  if (!unit || !INVENTORYIsValid(unit->pInventory)) return 0;
  Inventory* inv = unit->pInventory;
  if (item) {
    if (!ITEMSCheckBodyLocation(item, location)) return 0;
    if (!skip && !ITEMSCheckRequirements(item, unit, 0, nullptr, nullptr, nullptr)) return 0;
  }
  if (location <= 0 || location >= INV_BODY_CELLS) return 0;
  Unit* cur = INVENTORYGetItemFromBodyLoc(inv, location);
  // Locations 4 and 5 are a pair, as are their swap counterparts 11 and 12. Other slots have no
  // partner and skip the compatibility tests.
  i32 other = -1;
  switch (location) {
    case 4: other = 5; break;
    case 5: other = 4; break;
    case 11: other = 12; break;
    case 12: other = 11; break;
    default: break;
  }
  if (other < 0) {
    if (item) return cur ? 5 : 1;
    return cur ? 3 : 0;
  }
  Unit* oth = INVENTORYGetItemFromBodyLoc(inv, other);
  if (item && cur) {
    // Stacking is tested before swapping, or a stackable item would be exchanged with its own
    // kind.
    if (ITEMSCanStackTogether(item, cur)) return 6;
    if (INVENTORYArmItemsCompatible(item, oth, unit)) return 5;
    i32 x = 0, y = 0;
    return oth && INVENTORYFindPageSpace(inv, oth, LayoutRowOf(unit), &x, &y, 0) ? 7 : 0;
  }
  if (item) return INVENTORYArmItemsCompatible(item, oth, unit) ? 1 : 2;
  if (cur) return 3;
  return oth && ITEMSIsTwoHanded(oth) ? 4 : 0;
}

// ---- belt ----

i32 INVENTORYGetBeltBoxes(Inventory* inventory) {
  if (!sgptBeltInitStats) return 0;
  i32 type = 2;
  if (Unit* belt = INVENTORYGetItemFromBodyLoc(inventory, 8))
    if (const ItemsRecord* r = ITEMSGetItemsRecord(belt)) type = r->nBelt;
  if (type < 0 || type >= NUM_BELT_TYPES) type = 2;
  BeltsRecord rec;
  DataTablesGetBeltRecord(type, 0, &rec);
  return rec.nBoxes > INV_BELT_CELLS ? INV_BELT_CELLS : rec.nBoxes;
}

// Looks at the bottom row only, slots 0 to 3, because each column is judged by its lowest item.
// The two codes below are refused whatever the belt holds.
i32 INVENTORYBeltHasSameKind(Inventory* inventory, Unit* item) {
  if (!INVENTORYUnitIsItem(item)) return 0;
  const u32 code = ITEMSGetCode(item);
  if (code == ItemCode("isc ") || code == ItemCode("tsc ")) return 0;
  for (i32 s = 0; s < 4; ++s) {
    Unit* held = INVENTORYGetBeltItem(inventory, s);
    if (held && ITEMSArePotionsOfSameKind(held, item)) return 1;
  }
  return 0;
}

// Unlike the other tests it halts on a non-item or a missing row instead of answering 0, so check
// the item first.
i32 ITEMSCanGoToBelt(Inventory* inventory, Unit* item) {
  if (!INVENTORYUnitIsItem(item)) ERROR_HALT(__LINE__);
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r) ERROR_HALT(__LINE__);
  return r->nAutobelt ? 1 : INVENTORYBeltHasSameKind(inventory, item);
}

i32 INVENTORYFindBeltSlot(Inventory* inventory, Unit* item, i32* outSlot) {
  i32 w = 0, h = 0;
  if (!INVENTORYIsValid(inventory) || !Dimensions(item, &w, &h) || w != 1 || h != 1 || !ITEMSIsBeltable(item))
    return 0;
  const i32 boxes = INVENTORYGetBeltBoxes(inventory);
  for (i32 c = 0; c < 4; ++c) {
    Unit* top = INVENTORYGetBeltItem(inventory, c);
    if (!top || !ITEMSArePotionsOfSameKind(top, item)) continue;
    // Climbs one column in steps of four. With a matching item in slot 1 and 8 boxes, slot 5 is
    // offered if empty; slot 9 is past the end, and the next column is tried.
    for (i32 s = c; s < INV_BELT_CELLS; s += 4) {
      if (s >= boxes) break;
      if (!INVENTORYGetBeltItem(inventory, s)) {
        if (outSlot) *outSlot = s;
        return 1;
      }
    }
  }
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  // Only an autobelt item may start a new column; others must join one of their own kind.
  if (r && r->nAutobelt)
    for (i32 s = 0; s < 4; ++s)
      if (!INVENTORYGetBeltItem(inventory, s)) {
        if (outSlot) *outSlot = s;
        return 1;
      }
  return 0;
}

i32 INVENTORYAutoPlaceInBelt(Inventory* inventory, Unit* item) {
  i32 slot = -1;
  if (!INVENTORYFindBeltSlot(inventory, item, &slot) || slot < 0 || slot >= INV_BELT_CELLS) return 0;
  return INVENTORYPlaceInBelt(inventory, item, slot);
}

// The answer speaks of the item, not of the slot: an empty or out-of-range slot still gives 1,
// with outItem null.
i32 INVENTORYGetBeltSlotOccupant(Inventory* inventory, Unit* item, i32 slot, Unit** outItem) {
  i32 w = 0, h = 0;
  if (!Dimensions(item, &w, &h) || w != 1 || h != 1 || !ITEMSIsBeltable(item)) return 0;
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r || r->nUseable != 1 || r->nBelt != 1) return 0;
  if (outItem) *outItem = slot >= 0 && slot < INV_BELT_CELLS ? INVENTORYGetBeltItem(inventory, slot) : nullptr;
  return 1;
}

// ---- stack and item searches ----

namespace {

InventoryGrid* SearchGrid(Inventory* inv, i32 index) {
  if (!INVENTORYIsValid(inv)) return nullptr;
  if (index == INV_GRID_FIRST_PAGE && inv->owner && inv->owner->eType == UNIT_PLAYER)
    return PageGrid(inv, LayoutRowOf(inv->owner), 0);
  return INVENTORYGetGrid(inv, index, nullptr);
}

// A start that is not in this grid gives null, not a search from the top. With afterStart the
// start is skipped, so passing the last result steps to the next one; without it the start may be
// returned again.
template <typename Match>
Unit* WalkGrid(InventoryGrid* grid, Unit* start, bool afterStart, Match match) {
  if (!grid) return nullptr;
  Unit* it = grid->firstItem;
  if (start) {
    while (it && it != start) it = INVENTORYGetItemNode(it)->nextInGrid;
    if (it && afterStart) it = INVENTORYGetItemNode(it)->nextInGrid;
  }
  for (; it; it = INVENTORYGetItemNode(it)->nextInGrid)
    if (match(it)) return it;
  return nullptr;
}

// Strictly less: a stack of 20 with a maximum of 20 is full and no target.
bool BelowMax(Unit* it) { return StatsGetUnitStat(it, 70, 0) < ITEMSGetMaxStack(it); }

}  // namespace

// Start itself is tested again, so a caller can keep passing the same target until it is full and
// the search moves on.
Unit* INVENTORYFindStackTarget(Inventory* inventory, Unit* item, Unit* start) {
  return WalkGrid(SearchGrid(inventory, INV_GRID_FIRST_PAGE), start, false,
                  [&](Unit* it) { return ITEMSCanStackTogether(item, it) && BelowMax(it); });
}

Unit* INVENTORYFindBodyStackTarget(Inventory* inventory, Unit* item, Unit* start) {
  return WalkGrid(SearchGrid(inventory, INV_GRID_BODY), start, false,
                  [&](Unit* it) { return ITEMSCanStackTogether(item, it) && BelowMax(it); });
}

// Matches by type 18 and equal first prefix, not by ITEMSCanStackTogether, so the added item may
// be of another type than the target.
Unit* INVENTORYFindTypeStackTarget(Inventory* inventory, Unit* item, Unit* start) {
  return WalkGrid(SearchGrid(inventory, INV_GRID_FIRST_PAGE), start, false, [&](Unit* it) {
    return ITEMSIsA(it, 18) && ITEMSGetPrefix(it, 0) == ITEMSGetPrefix(item, 0) && BelowMax(it);
  });
}

Unit* INVENTORYFindItemOfType(Inventory* inventory, i32 type, Unit* start) {
  return WalkGrid(SearchGrid(inventory, INV_GRID_FIRST_PAGE), start, true,
                  [&](Unit* it) { return ITEMSIsA(it, type) != 0; });
}

// ---- trade check ----

namespace {

// Reserves cells in the scratch grids: a dedicated marker, never a real item.
Unit gTradeReserved;

// A scratch copy of the unit's page-0 grid; null when the unit has none.
InventoryGrid* CopyPage(Inventory* scratch, Unit* unit) {
  InventoryGridDesc desc;
  if (!INVENTORYGetPageDesc(LayoutRowOf(unit), &desc)) return nullptr;
  InventoryGrid* copy = INVENTORYGetGrid(scratch, INV_GRID_FIRST_PAGE, &desc);
  if (!copy) return nullptr;
  InventoryGrid* own = PageGrid(unit->pInventory, LayoutRowOf(unit), 0);
  // Copy and original are sized from the same layout row, which makes the byte count right for
  // both. Only cell pointers are copied; the items stay linked in the unit's own lists.
  if (own) std::memcpy(copy->cells, own->cells, sizeof(Unit*) * desc.width * desc.height);
  return copy;
}

// Every page-2 item of from's list finds room in the grid, reserving it.
bool OfferFits(Unit* from, InventoryGrid* grid) {
  if (!INVENTORYIsValid(from->pInventory)) return true;
  for (Unit* it = from->pInventory->firstItem; it; it = INVENTORYGetNextItem(it)) {
    ItemData* d = ITEMSGetItemData(it);
    // Both tests are needed, as page keeps an old value once an item leaves the pages.
    if (!d || d->node.placement != INV_PLACE_PAGE || d->page != 2) continue;
    i32 w = 0, h = 0, x = 0, y = 0;
    if (!grid || !Dimensions(it, &w, &h)) return false;
    if (!INVENTORYFindSpaceInCells(grid->cells, grid->width, grid->height, w, h, false, &x, &y)) return false;
    // Without the reservation, two offered items could both be promised the same free cells. Items
    // are fitted in list order and never moved again, so the answer depends on that order.
    Fill(grid->cells, grid->width, x, y, w, h, &gTradeReserved);
  }
  return true;
}

}  // namespace

// Each offer is tried against the other unit's page 0. On failure side is 0 when unitA's offer
// does not fit unitB, 1 for the reverse; if both fail only 0 is reported. It is not written on
// success.
i32 INVENTORYCanCompleteTrade(PoolSystem* pool, Unit* unitA, Unit* unitB, i32* side) {
  if (!unitA || !unitB) return 0;
  Inventory* scratchA = INVENTORYAlloc(pool, nullptr);
  Inventory* scratchB = INVENTORYAlloc(pool, nullptr);
  InventoryGrid* gridA = CopyPage(scratchA, unitA);
  InventoryGrid* gridB = CopyPage(scratchB, unitB);
  i32 result = 1;
  if (!OfferFits(unitA, gridB)) {
    if (side) *side = 0;
    result = 0;
  } else if (!OfferFits(unitB, gridA)) {
    if (side) *side = 1;
    result = 0;
  }
  // Scratch grids hold borrowed pointers only: no item is in their lists.
  INVENTORYFree(scratchA);
  INVENTORYFree(scratchB);
  return result;
}

// The unnamed fourth argument is ignored.
i32 INVENTORYAutoPlaceInPage(Inventory* inventory, Unit* item, i32 layoutRow, i32, u8 page) {
  return INVENTORYAutoPlaceItemInPage(inventory, item, layoutRow, page);
}
i32 INVENTORYBodyItemFitsPage(Inventory* inventory, Unit*, i32 location, i32 layoutRow) {
  return INVENTORYHasRoomForBodyItem(inventory, 1, location, layoutRow);
}
// Any location other than 4 is treated as 5 and gives the item in 4.
Unit* INVENTORYGetOtherHandItem(Inventory* inventory, i32 location) {
  return INVENTORYGetItemFromBodyLoc(inventory, location == 4 ? 5 : 4);
}
i32 INVENTORYFindBeltPosition(Inventory* inventory, Unit* item, i32* outSlot) {
  return INVENTORYFindBeltSlot(inventory, item, outSlot);
}
i32 ITEMSMayAutoBelt(Inventory* inventory, Unit* item) { return ITEMSCanGoToBelt(inventory, item); }
Unit* INVENTORYFindTomeWithRoom(Inventory* inventory, Unit* item, Unit* start) {
  return INVENTORYFindTypeStackTarget(inventory, item, start);
}
