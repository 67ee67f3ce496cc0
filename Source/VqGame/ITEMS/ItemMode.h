// The item modes: the place an item is in, the announcements its holder's
// next update sends (its command flags), and the operations every mode
// shares. The modes themselves live beside this file by kind: effects on the
// holder (ItemEffects), grid pages (ItemPlace), picking up and dropping
// (ItemPickUp), equipping (ItemEquip) and the announcements (InvMode).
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

// Item flag bits (ItemData's flag word) the modes set or read.
enum : u32 {
  ITEM_MODE_FLAG_CHANGED = 0x1,
  ITEM_MODE_FLAG_SENT_2 = 0x2,
  ITEM_MODE_FLAG_TARGETING = 0x4,
  ITEM_MODE_FLAG_STACK_FULL = 0x8,
  ITEM_MODE_FLAG_LEAVING = 0x20,
  ITEM_MODE_FLAG_INTO_ARM = 0x40,
  ITEM_MODE_FLAG_OUT_OF_ARM = 0x80,
  ITEM_MODE_FLAG_DISABLED = 0x100,
  ITEM_MODE_FLAG_RESTORED = 0x200,
  ITEM_MODE_FLAG_BELT_DOWN = 0x400,
  ITEM_MODE_FLAG_UNMET = 0x4000,
  ITEM_MODE_FLAG_SWAP_SENT = 0x40000,
};

// Command flags: the one announcement each mode asks of the holder's update.
enum : u32 {
  ITEM_CMD_FREE = 0x1,
  ITEM_CMD_PLACED = 0x2,
  ITEM_CMD_TAKEN = 0x4,
  ITEM_CMD_EQUIPPED = 0x8,
  ITEM_CMD_UNEQUIPPED = 0x10,
  ITEM_CMD_SWAPPED = 0x20,
  ITEM_CMD_PICKED_UP = 0x40,
  ITEM_CMD_AUTO_PLACED = 0x80,
  ITEM_CMD_STACKED = 0x100,
  ITEM_CMD_AUTO_EQUIPPED = 0x200,
  ITEM_CMD_BELTED = 0x400,
  ITEM_CMD_FROM_BELT = 0x800,
  ITEM_CMD_BELT_SWAP = 0x1000,
  ITEM_CMD_AUTO_BELTED = 0x2000,
  ITEM_CMD_HAND_TO_PAGE = 0x4000,
  ITEM_CMD_EQUIP_STORED = 0x8000,
  ITEM_CMD_IN_HAND = 0x10000,
  ITEM_CMD_20000 = 0x20000,
  ITEM_CMD_STORED_SWAP = 0x40000,
  ITEM_CMD_80000 = 0x80000,
  ITEM_CMD_ON_CURSOR = 0x100000,
  ITEM_CMD_SWITCHED = 0x200000,
};

// Unit flag bits of an item unit the modes touch.
enum : u32 {
  ITEM_UNIT_CHANGED = 0x1,
  ITEM_UNIT_ON_GROUND = 0x2,
  ITEM_UNIT_NOT_SENT = 0x10,
  ITEM_UNIT_DROPPED = 0x1000,
  ITEM_UNIT_GROUND_LISTED = 0x2000000,
};

// The items' timed-event handlers by event type (0..12); empty slots are null.
using ItemEventHandler = void (*)(KGAMEDATA* game, Unit* item);
inline constexpr i32 ITEM_EVENT_HANDLERS = 13;
extern const ItemEventHandler ItemEventHandlerTable[ITEM_EVENT_HANDLERS];

// The bookkeeping every mode ends with: the command flag, the item in its
// holder's changed-item list and the holder's update flags raised.
void ItemModeAnnounce(Unit* holder, Unit* item, u32 commandFlag);
// Whether the item holds socketed items (its own inventory lists any).
BOOL ItemModeHasSocketedItems(Unit* item);
// The item of that id among the game's items: null with out set when none
// exists, null with out clear when the unit is not an item.
Unit* ItemModeFindItem(KGAMEDATA* game, u32 itemId, BOOL* out);

// Clears item flag 0x4 on the unit's items; a player's client is told (0x3F).
void ItemModeCancelItemTargeting(Unit* unit);
// A ground item (mode 3, without unit flag 0x10) to the client's player:
// 0x9C action 2 when it was dropped (unit flag 0x1000), else 3.
void ItemModeSendGroundItem(Unit* item, ClientRecord* client);
// The same for an item changed this frame (unit flag 0x1).
void ItemModeSendGroundItemIfChanged(Unit* item, ClientRecord* client);
// Takes an item of the unit's inventory out and frees it (tell: the unit's
// client is told the unit is gone). An item not held is a broken invariant.
void ItemModeRemoveItem(KGAMEDATA* game, Unit* unit, Unit* item, BOOL tell);
// Tells the owner the item is used up (0x9D action 5, extra 0x20), frees it.
void ItemModeConsumeItem(KGAMEDATA* game, Unit* unit, Unit* item);
// Destroys the unit's cursor item when it is that item; 1 then.
i32 ItemModeDropCursorItem(KGAMEDATA* game, Unit* unit, Unit* item);
// Removes a stored, equipped or cursor item of the unit with its message;
// an equipped one is freed once its removal has been announced.
void ItemModeRemoveAnyItem(KGAMEDATA* game, Unit* unit, Unit* item);
// The items' default timed-event handler: a type without a handler is a
// broken invariant.
void ItemModeRunItemEvent(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
void ItemModeUpdateTimedStats(KGAMEDATA* game, Unit* item);
// Called after a unit's items changed or were sent; nothing to do.
void ItemModeNoOp(Unit* unit);
// 4<->5, 6<->7, 11<->12; 0 for any other location.
i32 ItemModeGetPairedLocation(i32 location);


// Item types the modes name by what they are, found in the loaded item type
// table so the rules hold whatever its row order; -1 when it has none:
// the first type shooting the ammunition type, the first worn at the two
// body locations (255: none), the missile and the melee weapon types (the
// two kinds right under the weapon type, the missile one above the bows).
inline constexpr i32 kTypeArrows = 5, kTypeBolts = 6;
i32 ItemModeTypeShooting(i32 ammo);
i32 ItemModeTypeWornAt(u8 loc1, u8 loc2);
i32 ItemModeMissileWeaponType();
i32 ItemModeMeleeType();

// A new item unit (new id, in the game's store, in no place) rebuilt from the
// item's save form, the items in its sockets copied into it; null when it
// cannot be made.
Unit* ItemModeDuplicateItem(KGAMEDATA* game, Unit* item, i32 zero1, i32 zero2);
// A copy whose class was changed rebuilt on its new base item (*item
// replaced; the old unit freed). 0, with *item null, when it cannot be.
BOOL ItemModeChangeItemClass(KGAMEDATA* game, Unit** item, i32 zero1, i32 zero2);
// The item modes' own release of an item of item type 19 that leaves a
// player (stand-in: nothing to release yet).
void ItemModeReleaseType19Item(KGAMEDATA* game, Unit* player, Unit* item);

#include "VqGame/ITEMS/ItemBelt.h"
#include "VqGame/ITEMS/ItemCorpse.h"
#include "VqGame/ITEMS/ItemDurability.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/ITEMS/ItemPlace.h"
#include "VqGame/ITEMS/ItemSocket.h"
#include "VqGame/ITEMS/ItemStack.h"
#include "VqGame/ITEMS/ItemUse.h"
