// A player takes an item off the ground onto the cursor or straight into his
// possession, after the quest-item rules allow it; gold goes to his gold
// stat, merging items merge; and he drops the cursor item (a dropped cube
// pours out its contents).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

void ItemModePickUpToCursor(KGAMEDATA* game, Unit* player, u32 itemId, BOOL* out);
i32 ItemModeAutoPickUp(KGAMEDATA* game, Unit* player, u32 itemId, BOOL* out);
void ItemModePickUpGold(KGAMEDATA* game, Unit* gold, Unit* player);
BOOL ItemModeMayTakeItem(KGAMEDATA* game, Unit* player, Unit* item);
// Whether an item of the list before `item` is the same quest item.
BOOL ItemModeHasSameQuestItem(Unit* item, Unit* first, i32 row);
void ItemModeLeaveOnGround(KGAMEDATA* game, Unit* item, Unit* player, u16 event);
BOOL ItemModeMergeOnPickUp(KGAMEDATA* game, Unit* player, Unit* item);
void ItemModeDropToGround(KGAMEDATA* game, Unit* player, u32 itemId);
void ItemModeEmptyDroppedContainer(KGAMEDATA* game, Unit* player, Unit* item);
// The room steps of taking an item off the ground: a pending entry for its
// room, its footprint cleared, out of the room's unit list.
void ItemModeTakeOffGround(Unit* item);
