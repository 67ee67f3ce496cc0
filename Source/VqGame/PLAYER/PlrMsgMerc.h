// Message 0x61: a player equips its hired mercenary from the cursor and takes
// its worn items back; each item moves as a new unit of its new owner.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// Mercenary events raised on a move.
inline constexpr u16 MERC_EVENT_REFUSED = 85;
inline constexpr u16 MERC_EVENT_NOT_WORN = 86;
inline constexpr u16 MERC_EVENT_WORN = 87;

i32 PlrMsgOnMercenaryItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
// The worn item at the body location onto the player's cursor: 0, 2 when
// nothing can come out, 3 for a bad request.
i32 PlrMsgTakeFromMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary, i32 location);
// The cursor item to the mercenary (used, or worn when its class may): 1 when
// it left the cursor.
i32 PlrMsgGiveToMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary, Unit* item);
// 1 when the mercenary wears a copy of the item, anything it wore there
// coming back on the player's cursor.
i32 PlrMsgEquipMercenary(KGAMEDATA* game, Unit* player, Unit* mercenary, Unit* item);
// Whether a mercenary of the class may wear the item (by its types).
BOOL PlrMsgMercenaryMayWear(i32 monsterClass, Unit* item);
