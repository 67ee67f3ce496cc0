// The item modes as the units and events call them. Until the item modes are
// built the default event handler reports its calls and withdrawing an
// item's effects does nothing.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Item modes (nMode of an item).
enum : u32 {
  ITEM_MODE_STORED = 0,
  ITEM_MODE_BODY = 1,
  ITEM_MODE_BELT = 2,
  ITEM_MODE_ON_GROUND = 3,
  ITEM_MODE_CURSOR = 4,
  ITEM_MODE_DROPPING = 5,
  ITEM_MODE_SOCKETED = 6,
};

// The items' default timed-event handler.
void ItemModeRunItemEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void ItemModeWithdrawItem(Unit* holder, Unit* item, BOOL force, BOOL clampVitals);
