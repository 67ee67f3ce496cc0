// The relations each player keeps toward every other player of his game: the
// relation flags (1 loot permission, 2 and 4 set by the party screen, 8
// hostile; the low 16 bits go to clients), the party state between the two
// as the party screen shows it (0, 1, 2 or 4) and a value the party screen
// keeps there. Filled as players join, emptied as they leave.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

struct PlayerListEntry {
  u32 nOtherId;
  u32 dwFlags;
  u32 nValue;
  u32 nPartyState;
  PlayerListEntry* pNext;
};

inline constexpr u32 PLAYERLIST_LOOT = 1;
inline constexpr u32 PLAYERLIST_HOSTILE = 8;

// The entry player -> other, made on demand (nothing for the player himself
// or a corpse: null).
PlayerListEntry* PlayerListGetOrAddEntry(KGAMEDATA* game, Unit* player, Unit* other);
PlayerListEntry* PlayerListFind(Unit* player, u32 otherId);
void PlayerListAdd(KGAMEDATA* game, Unit* player, Unit* other);
void PlayerListRemove(Unit* player, Unit* other);
// The entries both ways and the first messages between the two.
void PlayerListConnect(KGAMEDATA* game, Unit* existing, Unit* joining);
// Connects the player with every player of the game.
void PlayerListJoin(KGAMEDATA* game, Unit* player);
// Takes the player out of every other list and frees his own list.
void PlayerListFree(KGAMEDATA* game, Unit* player);

// Sets or clears the flags of player -> other, then tells every player.
void PlayerListChangeFlags(Unit* player, Unit* other, u32 mask, BOOL set);
// flags & mask (0 for the player himself or without an entry).
u32 PlayerListGetRelation(Unit* player, Unit* other, u32 mask);
u32 PlayerListTestRelationFlags(Unit* player, u32 otherId, u32 mask);
// The low 16 bits of the flags (0 without an entry).
u16 PlayerListGetFlags(Unit* player, Unit* other);
// Every player learns the flags of the pair.
void PlayerListSendFlags(Unit* player, Unit* other);

void PlayerListSetPartyState(Unit* player, Unit* other, u32 state);
// 1 for the player himself, 0 without an entry.
u32 PlayerListGetPartyState(Unit* player, Unit* other);
// The player's client learns his party state toward the other.
void PlayerListSendPartyState(Unit* player, Unit* other);
// Every entry of state 2 whose other player exists becomes 1 when that player
// is in a party, else 0, and is sent.
void PlayerListRefreshPartyStates(KGAMEDATA* game, Unit* player);

// Sets the value and stamps the player's last-value tick.
void PlayerListSetValue(Unit* player, Unit* other, u32 value);
// The value; without another player the player's last-value tick.
u32 PlayerListGetValue(Unit* player, Unit* other);
