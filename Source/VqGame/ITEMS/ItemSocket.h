// Sockets: a filler put into a socket of a host item (its own inventory), the
// rune word the filled sockets spell, and socketed items copied to a new host.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The cursor filler into a free socket of the host; 1 when it went in.
// hostCarried: the host must be stored or worn (message 0x28; the loader
// passes 0).
i32 ItemModeInsertIntoSocket(KGAMEDATA* game, Unit* player, u32 fillerId, u32 hostId, BOOL* out, BOOL announce,
                             BOOL clearCursor, BOOL hostCarried, BOOL recharge);
// Every socketed item of the old host copied into the new host; 0 at the
// first failure.
i32 ItemModeCopySocketedItems(KGAMEDATA* game, Unit* player, Unit* oldHost, Unit* newHost, BOOL announce);
