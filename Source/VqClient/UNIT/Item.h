// The client's item units: where an item is (its mode), its drop to the
// ground, its per-frame update and release, and the sounds its rows name.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

// Item modes on the client.
enum : u32 {
  ITEM_CLIENT_STORED = 0,
  ITEM_CLIENT_BODY = 1,
  ITEM_CLIENT_BELT = 2,
  ITEM_CLIENT_GROUND = 3,
  ITEM_CLIENT_CURSOR = 4,
  ITEM_CLIENT_DROPPING = 5,
  ITEM_CLIENT_OTHER = 6,
};

// Applies a mode and, for the ground modes, a place; isNew for the client's
// own set-up of a new unit. A mode of 7 or more, or a ground mode without a
// room, changes nothing (logged).
void ItemClientInit(Unit* unit, GameRoom* room, i32 x, i32 y, u32 mode, i32 isNew);
void ItemClientFree(Unit* unit);
void ItemClientUpdate(Unit* unit);
// A replayed mode message: kind 2 only; record[0] ground flag, record[1] mode.
void ItemClientSetMode(u32 kind, Unit* unit, const i32 record[2]);
void ItemClientSetModeAndPage(Unit* item, i32 x, i32 y, u32 mode, i32 findRoom, u8 page);
void ItemPlayDropSound(Unit* item);
// Sound rows, 0 when none.
i32 ItemGetDropSound(Unit* item);
i32 ItemGetDropSoundAndFrame(Unit* item, i32* frame);
i32 ItemGetUseSound(Unit* item);
