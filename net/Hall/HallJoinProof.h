// What a client joining a realm game takes from the realm's join reply: the
// game's id for the join's game field (the hash goes in its token field).
#pragma once

#include "Platform/PlatTypes.h"

// The realm's game token carries the game server's id of the game in its low
// 16 bits.
inline u16 HallGameIdOfToken(u32 token) { return static_cast<u16>(token & 0xFFFF); }
