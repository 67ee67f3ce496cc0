// The item modes as the units and events call them. Until the item modes are
// built the default event handler reports its calls, withdrawing an item's
// effects does nothing, and the placements below put the item straight into
// place by the inventory rules, without messages or effects.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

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

// The item at the body location taken off into no place (stand-in: the
// inventory rules' removal); the item, null when there is none.
Unit* ItemModeUnequip(KGAMEDATA* game, Unit* player, i32 location);
// An inventory item onto the empty body location; 1 when it went there.
i32 ItemModeEquipFromInventory(KGAMEDATA* game, Unit* player, Unit* item, i32 location);
// Whether the player may equip the item, with the body location it takes.
BOOL ItemModeCanEquip(Unit* player, Unit* item, i32* location);
// A new item unit (new id, in no place and not in the store) rebuilt from the
// item's save form, the items in its sockets copied into it; null when it
// cannot be made.
Unit* ItemModeDuplicateItem(KGAMEDATA* game, Unit* item, i32 zero1, i32 zero2);
// The item modes' own release of an item of item type 19 that leaves a
// player (stand-in: nothing to release yet).
void ItemModeReleaseType19Item(KGAMEDATA* game, Unit* player, Unit* item);

// Marks a new item (mode 4) as the unit's cursor item; 1.
i32 ItemModePutOnCursor(KGAMEDATA* game, Unit* unit, Unit* item);
// The cursor item of that id into the belt (automatic: the first fitting
// slot, else the position); 1 when it went in.
i32 ItemModePutInBelt(KGAMEDATA* game, Unit* player, u32 itemId, i32 position, BOOL automatic, BOOL* out);
// The item at the first free place of the page (0 the inventory grid); a
// placed cursor item leaves the cursor. 1 when placed.
i32 ItemModeAutoPlaceInPage(KGAMEDATA* game, Unit* unit, Unit* item, BOOL fromGround, u8 page, const char* file,
                            int line);
// The cursor item of that id at the body location; 1 when equipped.
i32 ItemModeEquipItem(KGAMEDATA* game, Unit* unit, u32 itemId, i32 location, BOOL ignoreRequirements, BOOL* out);

// A ground item (mode 3, not marked for a new introduction) to the client's
// player: 0x9C action 2 when it was dropped (unit flag 0x1000), else 3.
void ItemModeSendGroundItem(Unit* item, ClientRecord* client);
// The same for an item changed this frame (unit flag 0x1).
void ItemModeSendGroundItemIfChanged(Unit* item, ClientRecord* client);
// stand-in (durability and repair): marks the item broken (item flag 0x100)
// until breaking withdraws its effects and tells its holder.
void ItemModeBreakItem(KGAMEDATA* game, Unit* owner, Unit* item);
