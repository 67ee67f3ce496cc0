// Where an item may go and putting it there: the one placement routine, room
// on a page with its packing score, drop and swap tests, the wielded weapon,
// the equip test, the belt, stack searches and the trade check.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct Inventory;
struct PoolSystem;

// 1 on success; 0 and nothing changed on failure.
i32 INVENTORYPlaceItem(Inventory* inventory, Unit* item, i32 x, i32 y, i32 gridIndex, i32 layoutRow);
i32 INVENTORYPlaceItemAtBodyLoc(Inventory* inventory, Unit* item, i32 location);
i32 INVENTORYPlaceItemInPage(Inventory* inventory, Unit* item, i32 x, i32 y, i32 layoutRow, u8 page);
i32 INVENTORYPlaceInBelt(Inventory* inventory, Unit* item, i32 slot);

// Players best fit, others first fit; height-1 items searched from the right.
i32 INVENTORYFindPageSpace(Inventory* inventory, Unit* item, i32 layoutRow, i32* outX, i32* outY, u8 page);
i32 INVENTORYAutoPlaceItemInPage(Inventory* inventory, Unit* item, i32 layoutRow, u8 page);
i32 INVENTORYAutoPlaceInPage(Inventory* inventory, Unit* item, i32 layoutRow, i32 zero, u8 page);  // the same
// The scan over a grid of cells (null = free), for the page search and its
// callers: best fit or first fit, w x h at the best (x, y); 0 when none.
i32 INVENTORYFindSpaceInCells(Unit* const* cells, i32 width, i32 height, i32 w, i32 h, bool bestFit, i32* outX,
                              i32* outY);

i32 INVENTORYTestGridLocation(Inventory* inventory, Unit* item, i32 x, i32 y, i32 layoutRow, Unit** outItem,
                              i32* outCount, u8 page);
i32 INVENTORYFindSwapItem(Inventory* inventory, Unit* item, i32 x, i32 y, i32 layoutRow, Unit** outItem, u8 page,
                          i32 boxFlag);

// ---- wield bookkeeping ----
Unit* INVENTORYGetWieldItem(Inventory* inventory);
Unit* INVENTORYGetNonWieldArmItem(Inventory* inventory);
void INVENTORYUpdateWieldOnEquip(Inventory* inventory, Unit* item);
void INVENTORYUpdateWieldOnRemove(Inventory* inventory, Unit* item);
i32 INVENTORYGetPrimaryWeapon(Inventory* inventory, Unit** outItem, i32* outLocation, i32* outIsWield);
i32 INVENTORYGetSecondaryArmItem(Inventory* inventory, Unit** outItem);
Unit* INVENTORYFindBodyItemByComponent(Inventory* inventory, i32 component);
// 5 or 6 when the item is the one that search finds for component 5 or 6;
// else 0.
i32 INVENTORYGetHandOfItem(Inventory* inventory, Unit* item);
i32 INVENTORYGetTwoHandedState(Unit* unit, Inventory* inventory);
void INVENTORYGetOtherArmItem(Unit* unit, Inventory* inventory, Unit** inOutItem, i32 location);
i32 INVENTORYHasRoomForBodyItem(Inventory* inventory, i32 test, i32 location, i32 layoutRow);
// Whether the item at the location would find room on the page: the same.
i32 INVENTORYBodyItemFitsPage(Inventory* inventory, Unit* item, i32 location, i32 layoutRow);
// The item at the arm location other than this one (4 and 5).
Unit* INVENTORYGetOtherHandItem(Inventory* inventory, i32 location);

// ---- equip test: codes 0..7 ----
i32 INVENTORYCanEquipAt(Unit* unit, Unit* item, i32 location, i32 skip);
i32 INVENTORYArmItemsCompatible(Unit* a, Unit* b, Unit* unit);

// ---- belt ----
i32 INVENTORYBeltHasSameKind(Inventory* inventory, Unit* item);
i32 ITEMSCanGoToBelt(Inventory* inventory, Unit* item);
i32 INVENTORYFindBeltSlot(Inventory* inventory, Unit* item, i32* outSlot);
i32 INVENTORYFindBeltPosition(Inventory* inventory, Unit* item, i32* outSlot);  // the same
i32 ITEMSMayAutoBelt(Inventory* inventory, Unit* item);                        // ITEMSCanGoToBelt
i32 INVENTORYAutoPlaceInBelt(Inventory* inventory, Unit* item);
i32 INVENTORYGetBeltSlotOccupant(Inventory* inventory, Unit* item, i32 slot, Unit** outItem);
// The usable belt slots: numboxes of the belt item's belt type, type 2 without one.
i32 INVENTORYGetBeltBoxes(Inventory* inventory);

// ---- stack and item searches on page 0 ----
Unit* INVENTORYFindStackTarget(Inventory* inventory, Unit* item, Unit* start);
Unit* INVENTORYFindBodyStackTarget(Inventory* inventory, Unit* item, Unit* start);
Unit* INVENTORYFindTypeStackTarget(Inventory* inventory, Unit* item, Unit* start);
// A tome with room for the scroll's kind: the same.
Unit* INVENTORYFindTomeWithRoom(Inventory* inventory, Unit* item, Unit* start);
Unit* INVENTORYFindItemOfType(Inventory* inventory, i32 type, Unit* start);

// 1 when each side's page-2 offer fits the other's page 0; else 0 with the
// side that does not fit (0 the first unit's offer, 1 the second's).
i32 INVENTORYCanCompleteTrade(PoolSystem* pool, Unit* unitA, Unit* unitB, i32* side);
