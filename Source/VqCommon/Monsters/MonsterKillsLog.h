// The per-player kill log: one word per monster class in the player's data,
// a kill count in bits 0-27 and the seen mark in bits 28-31; and the table of
// each monster class's byte per animation component.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct PlayerData;

inline constexpr u32 KILL_LOG_COUNT_MASK = 0x0FFFFFFF;
inline constexpr u32 KILL_LOG_SEEN_MASK = 0xF0000000;
inline constexpr u32 KILL_LOG_MAX_KILLS = 1000000;

// A class of NUM_MONSTERCLASS or more, and a unit without player data, are
// the caller's broken invariants.
PlayerData* KillLogMarkSeen(Unit* player, i32 eType);
PlayerData* KillLogAddKill(Unit* player, i32 eType);
u32 KillLogGetKills(Unit* player, i32 eType);
i32 KillLogIsSeen(Unit* player, i32 eType);
i32 KillLogClear(Unit* player);

// The table byte of the monster's class and the component (both in range).
u8 MonsterGetComponentByte(Unit* monster, i32 component);
