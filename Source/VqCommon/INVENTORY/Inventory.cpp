/*
 * Keeps the records behind a unit's items: links threaded through each item's own InventoryNode,
 * cell arrays made on first use, and two pool-allocated side lists. Items enter through the append
 * functions or as the cursor item, and INVENTORYRemoveItem takes them out of whichever of these
 * holds them. The append functions only link: item count, grid number, placement, static position
 * and cells are the caller's to keep in step. Most entry points answer null, 0 or nothing for a
 * record that fails INVENTORYIsValid, while the link helpers expect arguments already checked.
 */
#include "VqCommon/INVENTORY/Inventory.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/INVENTORY/InventoryAppearance.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// One row of 13 cells, so a body location is directly the cell's x with y 0; the belt uses its 16
// slots the same way.
constexpr InventoryGridDesc kBodyDesc{INV_BODY_CELLS, 1};
constexpr InventoryGridDesc kBeltDesc{INV_BELT_CELLS, 1};

ItemData* ItemDataOf(Unit* item) { return ITEMSGetItemData(item); }

// Null when the item has no item data. The link helpers use the result unchecked, so their callers
// must have made sure the data exists.
InventoryNode* NodeOf(Unit* item) {
  ItemData* d = ItemDataOf(item);
  return d ? &d->node : nullptr;
}

// Unlinking an item that is in no list changes nothing: both its links are null and it is neither
// first nor last. That is why the ends are compared with the item before they are moved.
void UnlinkFromGrid(InventoryGrid* grid, Unit* item) {
  InventoryNode* n = NodeOf(item);
  if (n->prevInGrid)
    NodeOf(n->prevInGrid)->nextInGrid = n->nextInGrid;
  else if (grid->firstItem == item)
    grid->firstItem = n->nextInGrid;
  if (n->nextInGrid)
    NodeOf(n->nextInGrid)->prevInGrid = n->prevInGrid;
  else if (grid->lastItem == item)
    grid->lastItem = n->prevInGrid;
  // Cleared links let a second unlink, or a later append, start from a clean node.
  n->prevInGrid = n->nextInGrid = nullptr;
}

// The same scheme over the inventory-wide links. The item count is left alone; INVENTORYRemoveItem
// lowers it.
void UnlinkFromList(Inventory* inv, Unit* item) {
  InventoryNode* n = NodeOf(item);
  if (n->prevItem)
    NodeOf(n->prevItem)->nextItem = n->nextItem;
  else if (inv->firstItem == item)
    inv->firstItem = n->nextItem;
  if (n->nextItem)
    NodeOf(n->nextItem)->prevItem = n->prevItem;
  else if (inv->lastItem == item)
    inv->lastItem = n->prevItem;
  n->prevItem = n->nextItem = nullptr;
}

// The line number is passed in because __LINE__ written here would name this helper for every
// allocation.
void* PoolAlloc(Inventory* inv, u32 size, int line) { return MemPoolAlloc(inv->pool, size, __FILE__, line); }
void PoolFree(Inventory* inv, void* block, int line) { MemPoolFree(inv->pool, block, __FILE__, line); }

}  // namespace

bool INVENTORYIsValid(const Inventory* inventory) { return inventory && inventory->magic == INVENTORY_MAGIC; }

// An item without a static path answers 0, which can't be told apart from a real position 0.
i32 INVENTORYItemStaticX(Unit* item) {
  auto* p = item ? static_cast<StaticPath*>(item->hPath) : nullptr;
  return p ? p->nX : 0;
}
i32 INVENTORYItemStaticY(Unit* item) {
  auto* p = item ? static_cast<StaticPath*>(item->hPath) : nullptr;
  return p ? p->nY : 0;
}
void INVENTORYSetItemStaticPos(Unit* item, i32 x, i32 y) {
  // The path is made on the first placement only; later moves write into the same one.
  if (!item->hPath) UnitAllocStaticPath(item, __FILE__, __LINE__);
  auto* p = static_cast<StaticPath*>(item->hPath);
  p->nX = x;
  p->nY = y;
}

// The item must be in no inventory list beforehand, since its old links are overwritten without
// mending its former neighbours. The item count isn't raised here, so the caller does that, as
// INVENTORYStoreItem does.
void INVENTORYAppendItem(Inventory* inventory, Unit* item) {
  InventoryNode* n = NodeOf(item);
  n->inventory = inventory;
  n->prevItem = inventory->lastItem;
  n->nextItem = nullptr;
  if (inventory->lastItem)
    NodeOf(inventory->lastItem)->nextItem = item;
  else
    inventory->firstItem = item;
  inventory->lastItem = item;
}

// Links the item into the grid's list only. The cells it covers and its one-based grid number are
// separate state, and INVENTORYRemoveItem needs the grid number to find this list again.
void INVENTORYAppendToGrid(InventoryGrid* grid, Unit* item) {
  InventoryNode* n = NodeOf(item);
  n->prevInGrid = grid->lastItem;
  n->nextInGrid = nullptr;
  if (grid->lastItem)
    NodeOf(grid->lastItem)->nextInGrid = item;
  else
    grid->firstItem = item;
  grid->lastItem = item;
}

// ---- creation and release ----

Inventory* INVENTORYAlloc(PoolSystem* pool, Unit* owner) {
  // An explicit pool wins; the owner's pool is only the fallback.
  if (!pool && owner) pool = owner->pMemPool;
  auto* inv = static_cast<Inventory*>(MemPoolAlloc(pool, sizeof(Inventory), __FILE__, __LINE__));
  if (!inv) return nullptr;
  // Zeroing makes all the lists empty and the grid array absent, so only fields whose resting
  // value isn't zero are set below.
  std::memset(static_cast<void*>(inv), 0, sizeof(Inventory));
  inv->magic = INVENTORY_MAGIC;
  inv->pool = pool;
  inv->owner = owner;
  // -1 means no wielded weapon, because 0 could be a unit id.
  inv->wieldItemId = -1;
  if (owner) {
    owner->pInventory = inv;
    inv->ownerId = static_cast<i32>(owner->dwUnitId);
  }
  return inv;
}

void INVENTORYFreeGrids(Inventory* inventory) {
  if (!INVENTORYIsValid(inventory)) return;
  for (Unit* it = inventory->firstItem; it; it = INVENTORYGetNextItem(it)) {
    if (InventoryNode* n = NodeOf(it)) {
      // Grid number 0 means no grid. With it set, a later INVENTORYRemoveItem skips the grid part
      // and doesn't look for cells that are gone.
      n->gridNumber = 0;
      n->prevInGrid = n->nextInGrid = nullptr;
    }
  }
  for (i32 g = 0; g < inventory->gridCount; ++g)
    if (inventory->grids[g].cells) PoolFree(inventory, inventory->grids[g].cells, __LINE__);
  if (inventory->grids) PoolFree(inventory, inventory->grids, __LINE__);
  inventory->grids = nullptr;
  inventory->gridCount = 0;
  inventory->wieldItemId = -1;
  // This comes after the grids are gone, so removing the cursor item finds a grid count of 0 and
  // touches no cells.
  INVENTORYSetCursorItem(inventory, nullptr);
}

void INVENTORYFree(Inventory* inventory) {
  if (!INVENTORYIsValid(inventory)) return;
  // The cursor item isn't in the item list, so INVENTORYRemoveAllItems wouldn't reach it and its
  // node would keep pointing at the freed record.
  if (inventory->cursorItem) INVENTORYRemoveItem(inventory->cursorItem);
  INVENTORYRemoveAllItems(inventory);
  for (i32 g = 0; g < inventory->gridCount; ++g)
    if (inventory->grids[g].cells) PoolFree(inventory, inventory->grids[g].cells, __LINE__);
  if (inventory->grids) PoolFree(inventory, inventory->grids, __LINE__);
  // The owner may already have been given another inventory; its pointer is cleared only if it
  // still names this one.
  if (inventory->owner && inventory->owner->pInventory == inventory) inventory->owner->pInventory = nullptr;
  INVENTORYClearDeltaList(inventory);
  for (InvLinkNode* l = inventory->linkFirst; l;) {
    // The next pointer is read before the node goes back to the pool.
    InvLinkNode* next = l->next;
    PoolFree(inventory, l, __LINE__);
    l = next;
  }
  inventory->magic = 0;
  // The record itself goes last, since each earlier release reads the pool from it.
  PoolFree(inventory, inventory, __LINE__);
}

void INVENTORYRemoveAllItems(Inventory* inventory) {
  if (!INVENTORYIsValid(inventory)) return;
  // Each removal moves firstItem on. A failed one would leave it in place and loop forever, hence
  // the halt.
  while (inventory->firstItem)
    if (!INVENTORYRemoveItem(inventory->firstItem)) ERROR_HALT(__LINE__);
}

// Unlike INVENTORYRemoveAllItems, a failed removal ends the call with 0 instead of halting, with
// the remaining items still listed. An inventory that is already empty answers 1.
i32 INVENTORYEmpty(Inventory* inventory) {
  if (!INVENTORYIsValid(inventory)) return 0;
  if (Unit* cursor = inventory->cursorItem) {
    // The item outlives the record: it must not point at it afterwards.
    if (InventoryNode* n = NodeOf(cursor)) n->inventory = nullptr;
    inventory->cursorItem = nullptr;
  }
  inventory->wieldItemId = -1;
  while (inventory->firstItem)
    if (!INVENTORYRemoveItem(inventory->firstItem)) return 0;
  return 1;
}

// ---- item list and lookups ----

Unit* INVENTORYGetFirstItem(Inventory* inventory) {
  return INVENTORYIsValid(inventory) ? inventory->firstItem : nullptr;
}
// Removing an item clears its next link, so a loop that removes items must fetch the next one
// first or start again from firstItem.
Unit* INVENTORYGetNextItem(Unit* item) {
  InventoryNode* n = NodeOf(item);
  return n ? n->nextItem : nullptr;
}
Unit* INVENTORYUnitIsItem(Unit* unit) { return unit && unit->eType == UNIT_ITEM ? unit : nullptr; }
u32 INVENTORYGetItemId(Unit* item) { return INVENTORYUnitIsItem(item) ? item->dwUnitId : 0; }
InventoryNode* INVENTORYGetItemNode(Unit* item) { return NodeOf(item); }
i8 INVENTORYGetItemPlacement(Unit* item) {
  InventoryNode* n = NodeOf(item);
  return n ? static_cast<i8>(n->placement) : 0;
}
// The cursor item counts as in the inventory, because INVENTORYSetCursorItem sets its node's
// inventory too.
i32 INVENTORYIsItemInInventory(Inventory* inventory, Unit* item) {
  InventoryNode* n = NodeOf(item);
  return INVENTORYIsValid(inventory) && n && n->inventory == inventory ? 1 : 0;
}
Unit* INVENTORYGetItemIfInInventory(Inventory* inventory, Unit* item) {
  return INVENTORYIsItemInInventory(inventory, item) ? item : nullptr;
}
// Listed items only; the cursor item isn't counted.
i32 INVENTORYGetItemCount(Inventory* inventory) { return INVENTORYIsValid(inventory) ? inventory->itemCount : 0; }
i32 INVENTORYGetOwnerId(Inventory* inventory) { return INVENTORYIsValid(inventory) ? inventory->ownerId : -1; }
void INVENTORYSetOwnerId(Inventory* inventory, i32 id) {
  if (INVENTORYIsValid(inventory)) inventory->ownerId = id;
}
Unit* INVENTORYGetCursorItem(Inventory* inventory) {
  return INVENTORYIsValid(inventory) ? inventory->cursorItem : nullptr;
}
i32 INVENTORYGetItemCellX(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsValid(inventory) || !INVENTORYUnitIsItem(item)) return 0;
  return INVENTORYItemStaticX(item);
}
i32 INVENTORYGetItemBodyLoc(Inventory* inventory, Unit* item) {
  const i32 x = INVENTORYGetItemCellX(inventory, item);
  // Positions 11 and 12 exist in the body grid but answer 0 here, as does an item that is refused:
  // x 10 gives 10, x 11 gives 0.
  return x < 11 ? x : 0;
}

i32 INVENTORYCountUnidentifiedItems(Unit* unit) {
  if (!unit || !INVENTORYIsValid(unit->pInventory)) return 0;
  i32 n = 0;
  for (Unit* it = unit->pInventory->firstItem; it; it = INVENTORYGetNextItem(it)) {
    ItemData* d = ItemDataOf(it);
    // Counted are unidentified items on the body, or placed on page 0 or 3; those in the belt or
    // on other pages are passed over.
    if (!d || (d->flags & ITEMFLAG_IDENTIFIED)) continue;
    if (d->node.placement == INV_PLACE_BODY || (d->node.placement == INV_PLACE_PAGE && (d->page == 0 || d->page == 3)))
      ++n;
  }
  return n;
}

// ---- linking ----

i32 INVENTORYRemoveItem(Unit* item) {
  if (!INVENTORYUnitIsItem(item)) return 0;
  ItemData* d = ItemDataOf(item);
  if (!d) return 0;
  Inventory* inv = d->node.inventory;
  if (!INVENTORYIsValid(inv)) return 0;
  // The stored number is one-based, so 0 turns into -1 and fails the range test below; number 3 is
  // grid 2, the first page.
  const i32 g = d->node.gridNumber - 1;
  if (g >= 0 && g < inv->gridCount && inv->grids[g].cells) {
    InventoryGrid* grid = &inv->grids[g];
    UnlinkFromGrid(grid, item);
    const i32 x = INVENTORYItemStaticX(item), y = INVENTORYItemStaticY(item);
    if (g == INV_GRID_BODY || g == INV_GRID_BELT) {
      // Body and belt items cover one cell whatever their size.
      if (x >= 0 && x < grid->width && y >= 0 && y < grid->height && grid->cells[y * grid->width + x] == item)
        grid->cells[y * grid->width + x] = nullptr;
    } else {
      u8 w = 0, h = 0;
      // Cells are row-major: in a grid 10 wide, an item of 2 by 2 at x 3, y 2 holds cells 23, 24,
      // 33 and 34. The loops clip to the grid, and only cells that really hold this item are
      // emptied, so a neighbour is never erased.
      ITEMSGetItemDimensions(item, &w, &h);
      for (i32 cy = y < 0 ? 0 : y; cy < y + h && cy < grid->height; ++cy)
        for (i32 cx = x < 0 ? 0 : x; cx < x + w && cx < grid->width; ++cx)
          if (grid->cells[cy * grid->width + cx] == item) grid->cells[cy * grid->width + cx] = nullptr;
    }
  }
  // The cursor item was never appended or counted, so it must neither be unlinked from the list
  // nor lower the count.
  if (inv->cursorItem == item) {
    inv->cursorItem = nullptr;
  } else {
    UnlinkFromList(inv, item);
    --inv->itemCount;
  }
  d->node.inventory = nullptr;
  d->node.gridNumber = 0;
  d->node.placement = INV_PLACE_NONE;
  d->ownerPlayerId = -1;
  if (inv->owner) StatsRemoveItemStats(inv->owner, item);
  // The wielded weapon is kept as an id, not a pointer, so it has to be forgotten by comparison.
  if (inv->wieldItemId == static_cast<i32>(item->dwUnitId)) inv->wieldItemId = -1;
  return 1;
}

Unit* INVENTORYRemoveItemSafe(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsItemInInventory(inventory, item)) return nullptr;
  return INVENTORYRemoveItem(item) ? item : nullptr;
}

i32 INVENTORYStoreItem(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsValid(inventory) || !INVENTORYUnitIsItem(item) || !ItemDataOf(item)) return 0;
  // Only an inventory whose owner is itself an item takes items here. With another owner, or none,
  // the call answers 1 and changes nothing, so a 1 alone doesn't show that the item was stored.
  if (!inventory->owner || inventory->owner->eType != UNIT_ITEM) return 1;
  // Leaves any former inventory first, because appending overwrites the links. The result is
  // ignored: 0 simply means there was nothing to leave.
  INVENTORYRemoveItem(item);
  INVENTORYAppendItem(inventory, item);
  // The count before this item serves as its x, so the first item stored gets 0 and the third gets
  // 2. The increment must therefore come after.
  INVENTORYSetItemStaticPos(item, inventory->itemCount, 0);
  ItemData* d = ItemDataOf(item);
  d->node.gridNumber = 0;
  d->node.placement = INV_PLACE_PAGE;
  ++inventory->itemCount;
  d->ownerPlayerId = -1;
  return 1;
}

// A null item removes the present cursor item from the inventory altogether. A real one is
// recorded without joining the item list or the count.
void INVENTORYSetCursorItem(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsValid(inventory)) return;
  if (!item) {
    if (inventory->cursorItem) INVENTORYRemoveItem(inventory->cursorItem);
    return;
  }
  InventoryNode* n = NodeOf(item);
  if (!n) return;
  inventory->cursorItem = item;
  n->inventory = inventory;
}

// ---- grids ----

InventoryGrid* INVENTORYGetGrid(Inventory* inventory, i32 index, const InventoryGridDesc* descriptor) {
  if (!INVENTORYIsValid(inventory) || index < 0 || index >= INV_MAX_GRIDS) return nullptr;
  if (index < inventory->gridCount) {
    InventoryGrid* grid = &inventory->grids[index];
    if (!descriptor) return grid->cells ? grid : nullptr;
    if (!grid->cells) {
      grid->width = descriptor->width;
      grid->height = descriptor->height;
      const u32 bytes = static_cast<u32>(grid->width) * grid->height * sizeof(Unit*);
      // A descriptor of zero area still gets one pointer's worth of memory, so non-null cells keep
      // meaning that the grid was made.
      grid->cells = static_cast<Unit**>(PoolAlloc(inventory, bytes ? bytes : sizeof(Unit*), __LINE__));
      std::memset(static_cast<void*>(grid->cells), 0, bytes ? bytes : sizeof(Unit*));
    }
    return grid->width == descriptor->width && grid->height == descriptor->height ? grid : nullptr;
  }
  if (!descriptor) return nullptr;
  const u32 count = static_cast<u32>(index) + 1;
  // Growing may move the array, so an InventoryGrid pointer obtained earlier must not be used
  // after a call that adds a grid.
  auto* grids = static_cast<InventoryGrid*>(
      MemPoolRealloc(inventory->pool, inventory->grids, count * sizeof(InventoryGrid), __FILE__, __LINE__));
  // Only the new tail is zeroed. Asking for index 4 with two grids present makes the count 5 and
  // leaves grids 2 and 3 without cells until they are asked for with a descriptor.
  std::memset(static_cast<void*>(grids + inventory->gridCount), 0,
              (count - static_cast<u32>(inventory->gridCount)) * sizeof(InventoryGrid));
  inventory->grids = grids;
  inventory->gridCount = static_cast<i32>(count);
  // The index is now inside the array, so this second call takes the branch above, makes the cells
  // and goes no deeper.
  return INVENTORYGetGrid(inventory, index, descriptor);
}

Unit* INVENTORYGetItemFromBodyLoc(Inventory* inventory, i32 location) {
  if (location < 0 || location >= INV_BODY_CELLS) return nullptr;
  // The body grid once made, read in place: drawing asks for it many times a frame.
  if (INVENTORYIsValid(inventory) && inventory->gridCount > INV_GRID_BODY) {
    const InventoryGrid& body = inventory->grids[INV_GRID_BODY];
    if (body.cells && body.width == kBodyDesc.width && body.height == kBodyDesc.height) return body.cells[location];
  }
  InventoryGrid* g = INVENTORYGetGrid(inventory, INV_GRID_BODY, &kBodyDesc);
  return g ? g->cells[location] : nullptr;
}

Unit* const* INVENTORYGetBodyCells(Inventory* inventory) {
  InventoryGrid* g = INVENTORYGetGrid(inventory, INV_GRID_BODY, &kBodyDesc);
  return g ? g->cells : nullptr;
}

Unit* INVENTORYGetBeltItem(Inventory* inventory, i32 slot) {
  if (slot < 0 || slot >= INV_BELT_CELLS) return nullptr;
  InventoryGrid* g = INVENTORYGetGrid(inventory, INV_GRID_BELT, &kBeltDesc);
  return g ? g->cells[slot] : nullptr;
}

bool INVENTORYGetPageDesc(i32 layoutRow, InventoryGridDesc* out) {
  if (layoutRow < 0 || layoutRow >= NUM_INVENTORY_PAGES || !sgptInventoryInitStats) return false;
  InventoryGridInfo info;
  DataTablesGetInventoryGridInfo(layoutRow, 0, &info);
  out->width = info.nGridX;
  out->height = info.nGridY;
  return true;
}

Unit* INVENTORYGetItemAtCell(Inventory* inventory, i32 x, i32 y, i32* outX, i32* outY, i32 layoutRow, u8 page) {
  InventoryGridDesc desc;
  if (!INVENTORYGetPageDesc(layoutRow, &desc)) return nullptr;
  // A byte page plus 2 stays within 2 to 257. Looking at a cell creates the page's grid if it is
  // missing.
  InventoryGrid* g = INVENTORYGetGrid(inventory, INV_GRID_FIRST_PAGE + page, &desc);
  if (!g || x < 0 || y < 0 || x >= g->width || y >= g->height) return nullptr;
  Unit* item = g->cells[y * g->width + x];
  if (item) {
    // The position given back is the item's own, not the cell asked for, so a hit on any cell of a
    // large item yields the same pair. An empty cell leaves both outputs untouched.
    if (outX) *outX = INVENTORYItemStaticX(item);
    if (outY) *outY = INVENTORYItemStaticY(item);
  }
  return item;
}

// ---- delta list ----

void INVENTORYAddItemIdToList(Inventory* inventory, Unit* item) {
  if (!INVENTORYIsValid(inventory) || !INVENTORYUnitIsItem(item)) return;
  const i32 id = static_cast<i32>(item->dwUnitId);
  // Each id is listed once, found by a walk of the whole list; order is that of first addition.
  if (INVENTORYIsItemIdListed(inventory, id)) return;
  auto* node = static_cast<InvDeltaNode*>(PoolAlloc(inventory, sizeof(InvDeltaNode), __LINE__));
  if (!node) ERROR_HALT(__LINE__);
  node->itemId = id;
  node->next = nullptr;
  if (inventory->deltaLast)
    inventory->deltaLast->next = node;
  else
    inventory->deltaFirst = node;
  inventory->deltaLast = node;
}
i32 INVENTORYIsItemIdListed(Inventory* inventory, i32 id) {
  if (!INVENTORYIsValid(inventory)) return 0;
  for (InvDeltaNode* n = inventory->deltaFirst; n; n = n->next)
    if (n->itemId == id) return 1;
  return 0;
}
InvDeltaNode* INVENTORYGetFirstDeltaNode(Inventory* inventory) {
  return INVENTORYIsValid(inventory) ? inventory->deltaFirst : nullptr;
}
InvDeltaNode* INVENTORYGetDeltaNodeNext(InvDeltaNode* node) { return node ? node->next : nullptr; }
i32 INVENTORYGetDeltaNodeItemId(InvDeltaNode* node) { return node ? node->itemId : 0; }
void INVENTORYClearDeltaList(Inventory* inventory) {
  if (!INVENTORYIsValid(inventory)) return;
  for (InvDeltaNode* n = inventory->deltaFirst; n;) {
    InvDeltaNode* next = n->next;
    PoolFree(inventory, n, __LINE__);
    n = next;
  }
  // Both ends are reset; a stale last pointer would make the next addition write into a freed
  // node.
  inventory->deltaFirst = inventory->deltaLast = nullptr;
}

// ---- linked units ----

void INVENTORYAddLink(Inventory* inventory, u32 unitId, u32 secondKey, u32 value) {
  if (!INVENTORYIsValid(inventory)) return;
  auto* node = static_cast<InvLinkNode*>(PoolAlloc(inventory, sizeof(InvLinkNode), __LINE__));
  node->value = value;
  node->unitId = unitId;
  node->secondKey = secondKey;
  node->next = nullptr;
  if (inventory->linkLast)
    inventory->linkLast->next = node;
  else
    inventory->linkFirst = node;
  inventory->linkLast = node;
  // Links of value 0 are listed but not counted, so the count can be lower than the number of
  // nodes. INVENTORYRemoveLink applies the same test.
  if (value) ++inventory->linkCount;
}
i32 INVENTORYRemoveLink(Inventory* inventory, u32 unitId, u32 value) {
  if (!INVENTORYIsValid(inventory)) return 0;
  InvLinkNode* prev = nullptr;
  for (InvLinkNode* n = inventory->linkFirst; n; prev = n, n = n->next) {
    // Both id and value must match, and only the first such node goes; equal links need one call
    // each.
    if (n->unitId != unitId || n->value != value) continue;
    if (prev)
      prev->next = n->next;
    else
      inventory->linkFirst = n->next;
    // When the last node goes, the one before it becomes last, or null if the list is now empty.
    if (inventory->linkLast == n) inventory->linkLast = prev;
    if (n->value) --inventory->linkCount;
    PoolFree(inventory, n, __LINE__);
    return 1;
  }
  return 0;
}
InvLinkNode* INVENTORYGetFirstLink(Inventory* inventory) {
  return INVENTORYIsValid(inventory) ? inventory->linkFirst : nullptr;
}
i32 INVENTORYGetLinkCount(Inventory* inventory) { return INVENTORYIsValid(inventory) ? inventory->linkCount : 0; }
InvLinkNode* INVENTORYGetLinkNext(InvLinkNode* node) { return node ? node->next : nullptr; }
u32 INVENTORYGetLinkUnitId(InvLinkNode* node) { return node ? node->unitId : 0; }
u32 INVENTORYGetLinkSecondKey(InvLinkNode* node) { return node ? node->secondKey : 0; }
u32 INVENTORYGetLinkValue(InvLinkNode* node) { return node ? node->value : 0; }

void NoOpEightArgs(void*, void*, void*, void*, void*, void*, void*, void*) {}
void NoOpTwoArgs(void*, void*) {}
void NoOpTwoArgsEx(void*, void*) {}
void NoOpOneArg(Inventory*) {}
i32 ReturnZeroTwoArgs(Unit*, Unit*) { return 0; }

// Answers the placement, not the page number held in the item data.
i8 INVENTORYGetItemNodePage(Unit* item) { return INVENTORYGetItemPlacement(item); }
InvLinkNode* INVENTORYGetLinkedUnitList(Inventory* inventory) { return INVENTORYGetFirstLink(inventory); }
u32 LinkedUnitNodeGetUnitId(InvLinkNode* node) { return INVENTORYGetLinkUnitId(node); }
InvLinkNode* LinkedUnitNodeGetNext(InvLinkNode* node) { return INVENTORYGetLinkNext(node); }
void INVENTORYAddCorpse(Inventory* inventory, u32 corpseId, u32 secondKey, u32 value) {
  INVENTORYAddLink(inventory, corpseId, secondKey, value);
}
// Removes only a link added with value 1; one added for the same id with another value stays.
i32 INVENTORYRemoveCorpse(Inventory* inventory, u32 corpseId) { return INVENTORYRemoveLink(inventory, corpseId, 1); }
InvLinkNode* INVENTORYGetFirstCorpse(Inventory* inventory) { return INVENTORYGetFirstLink(inventory); }
i32 INVENTORYGetCorpseCount(Inventory* inventory) { return INVENTORYGetLinkCount(inventory); }

void INVENTORYGetAppearance(Unit* unit, u8* components, u8* colours) {
  INVENTORYBuildAppearance(unit, components, colours);
}
