// The relations players keep about each other. Until the player list is
// built: no relation flags and nothing to free.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The relation flags the player keeps about the other, masked.
u32 PlayerListGetRelation(Unit* player, Unit* other, u32 mask);
// The same toward the other player's id (1: loot permission).
u32 PlayerListTestRelationFlags(Unit* player, u32 otherId, u32 mask);
// Takes the player out of every other list and frees its own list.
void PlayerListFree(KGAMEDATA* game, Unit* player);
