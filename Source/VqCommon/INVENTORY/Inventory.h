// A unit's inventory: every item it holds in one list, grids for the body
// slots, the belt and each page, the cursor item and the wielded weapon, and
// the server's two side lists (touched item ids, linked units).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct PoolSystem;

inline constexpr u32 INVENTORY_MAGIC = 0x01020304;
inline constexpr i32 INV_GRID_BODY = 0;
inline constexpr i32 INV_GRID_BELT = 1;
inline constexpr i32 INV_GRID_FIRST_PAGE = 2;
inline constexpr i32 INV_BODY_CELLS = 13;
inline constexpr i32 INV_BELT_CELLS = 16;
// Grid indexes: body, belt and the 256 pages a byte can name.
inline constexpr i32 INV_MAX_GRIDS = 258;

struct InventoryGrid {
  Unit* firstItem;
  Unit* lastItem;
  u8 width;
  u8 height;
  Unit** cells;  // row-major, width * height
};

struct InvDeltaNode {
  i32 itemId;
  InvDeltaNode* next;
};

struct InvLinkNode {
  u32 value;
  u32 unitId;
  u32 secondKey;
  InvLinkNode* next;
};

struct Inventory {
  u32 magic;
  PoolSystem* pool;
  Unit* owner;
  Unit* firstItem;
  Unit* lastItem;
  InventoryGrid* grids;
  i32 gridCount;
  i32 wieldItemId;
  Unit* cursorItem;
  i32 ownerId;
  i32 itemCount;
  InvDeltaNode* deltaFirst;
  InvDeltaNode* deltaLast;
  InvLinkNode* linkFirst;
  InvLinkNode* linkLast;
  i32 linkCount;
};

// A grid's size, as grids are created from.
struct InventoryGridDesc {
  u8 width;
  u8 height;
};

// ---- creation and release ----
Inventory* INVENTORYAlloc(PoolSystem* pool, Unit* owner);
void INVENTORYFree(Inventory* inventory);
// Frees the grids (the items stay listed, in no grid), forgets the wielded
// weapon and drops the cursor item.
void INVENTORYFreeGrids(Inventory* inventory);
// The server's name for INVENTORYBuildAppearance: 16 component bytes and 16
// colour bytes, filled with 0xFF by the caller.
void INVENTORYGetAppearance(Unit* unit, u8* components, u8* colours);
void INVENTORYRemoveAllItems(Inventory* inventory);
i32 INVENTORYEmpty(Inventory* inventory);

// ---- item list and lookups (null or 0 for a bad record or a non-item) ----
Unit* INVENTORYGetFirstItem(Inventory* inventory);
Unit* INVENTORYGetNextItem(Unit* item);
Unit* INVENTORYUnitIsItem(Unit* unit);
u32 INVENTORYGetItemId(Unit* item);
struct InventoryNode* INVENTORYGetItemNode(Unit* item);
i8 INVENTORYGetItemPlacement(Unit* item);
i8 INVENTORYGetItemNodePage(Unit* item);  // the same
i32 INVENTORYIsItemInInventory(Inventory* inventory, Unit* item);
Unit* INVENTORYGetItemIfInInventory(Inventory* inventory, Unit* item);
i32 INVENTORYGetItemCount(Inventory* inventory);
i32 INVENTORYGetOwnerId(Inventory* inventory);
void INVENTORYSetOwnerId(Inventory* inventory, i32 id);
Unit* INVENTORYGetCursorItem(Inventory* inventory);
i32 INVENTORYGetItemCellX(Inventory* inventory, Unit* item);
i32 INVENTORYGetItemBodyLoc(Inventory* inventory, Unit* item);
i32 INVENTORYCountUnidentifiedItems(Unit* unit);

// ---- linking ----
i32 INVENTORYRemoveItem(Unit* item);
Unit* INVENTORYRemoveItemSafe(Inventory* inventory, Unit* item);
i32 INVENTORYStoreItem(Inventory* inventory, Unit* item);
void INVENTORYSetCursorItem(Inventory* inventory, Unit* item);

// ---- grids ----
// Index 0..257; null beyond it.
InventoryGrid* INVENTORYGetGrid(Inventory* inventory, i32 index, const InventoryGridDesc* descriptor);
Unit* INVENTORYGetItemFromBodyLoc(Inventory* inventory, i32 location);
// The body places as one array (made when missing; null when it cannot be), read
// live: a pass over every place reads it in place of a lookup per place.
Unit* const* INVENTORYGetBodyCells(Inventory* inventory);
Unit* INVENTORYGetBeltItem(Inventory* inventory, i32 slot);
Unit* INVENTORYGetItemAtCell(Inventory* inventory, i32 x, i32 y, i32* outX, i32* outY, i32 layoutRow, u8 page);
// The page grid's size under a layout row (0..15, screen mode 0); false for
// a row outside the table.
bool INVENTORYGetPageDesc(i32 layoutRow, InventoryGridDesc* out);

// ---- delta list ----
void INVENTORYAddItemIdToList(Inventory* inventory, Unit* item);
i32 INVENTORYIsItemIdListed(Inventory* inventory, i32 id);
InvDeltaNode* INVENTORYGetFirstDeltaNode(Inventory* inventory);
InvDeltaNode* INVENTORYGetDeltaNodeNext(InvDeltaNode* node);
i32 INVENTORYGetDeltaNodeItemId(InvDeltaNode* node);
void INVENTORYClearDeltaList(Inventory* inventory);

// ---- linked units ----
void INVENTORYAddLink(Inventory* inventory, u32 unitId, u32 secondKey, u32 value);
i32 INVENTORYRemoveLink(Inventory* inventory, u32 unitId, u32 value);
InvLinkNode* INVENTORYGetFirstLink(Inventory* inventory);
i32 INVENTORYGetLinkCount(Inventory* inventory);
InvLinkNode* INVENTORYGetLinkNext(InvLinkNode* node);
u32 INVENTORYGetLinkUnitId(InvLinkNode* node);
u32 INVENTORYGetLinkSecondKey(InvLinkNode* node);
u32 INVENTORYGetLinkValue(InvLinkNode* node);
// The names the server calls them by; a corpse is a link of value 1.
InvLinkNode* INVENTORYGetLinkedUnitList(Inventory* inventory);
u32 LinkedUnitNodeGetUnitId(InvLinkNode* node);
InvLinkNode* LinkedUnitNodeGetNext(InvLinkNode* node);
void INVENTORYAddCorpse(Inventory* inventory, u32 corpseId, u32 secondKey, u32 value);
// The corpse list: remove by id, the first node, the nodes in use.
i32 INVENTORYRemoveCorpse(Inventory* inventory, u32 corpseId);
InvLinkNode* INVENTORYGetFirstCorpse(Inventory* inventory);
i32 INVENTORYGetCorpseCount(Inventory* inventory);

// Hooks that other subsystems call at fixed points; they do nothing.
void NoOpEightArgs(void*, void*, void*, void*, void*, void*, void*, void*);
void NoOpTwoArgs(void*, void*);
void NoOpTwoArgsEx(void*, void*);
void NoOpOneArg(Inventory* inventory);
i32 ReturnZeroTwoArgs(Unit* unit, Unit* item);

// ---- internal helpers shared with placement ----
bool INVENTORYIsValid(const Inventory* inventory);
// Static position of an item (its cell or body location).
i32 INVENTORYItemStaticX(Unit* item);
i32 INVENTORYItemStaticY(Unit* item);
void INVENTORYSetItemStaticPos(Unit* item, i32 x, i32 y);
// Appends to the item list and to a grid's list.
void INVENTORYAppendItem(Inventory* inventory, Unit* item);
void INVENTORYAppendToGrid(InventoryGrid* grid, Unit* item);
