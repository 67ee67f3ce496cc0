// The game's target lists: ten small lists of units kept for the monster
// code's target search. Lists 0 to 7 are headed by one player each and hold
// its pets and summons behind it; lists 8 and 9 hold other monsters. A unit
// keeps the index of its list, SUNIT_NO_TARGET_LIST in none.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

inline constexpr i32 TARGET_LISTS = 10;
inline constexpr i32 TARGET_PLAYER_LISTS = 8;

struct TargetListNode {
  Unit* pUnit;
  u32 dwFlags;
  TargetListNode* pNext;
  TargetListNode* pPrev;
};

// A player in no list heads the first free player list while the game has
// fewer than 9 clients.
void TargetsStartPlayerList(KGAMEDATA* game, Unit* player, u32 flags);
// Lists 8 and 9: at the head.
void TargetsAddUnit(KGAMEDATA* game, Unit* unit, u32 flags, i32 list);
// Lists 0 to 7 with a head: right behind the head.
void TargetsAddUnitToList(KGAMEDATA* game, Unit* unit, u32 flags, i32 list);
// Out of its list (a player list's head stays); its index becomes none.
void TargetsRemoveUnit(KGAMEDATA* game, Unit* unit);
// Every node of the unit's list freed, each member in none.
void TargetsFreeList(KGAMEDATA* game, Unit* unit);
// The head node of a list, or null.
TargetListNode* TargetsGetList(KGAMEDATA* game, i32 list);
