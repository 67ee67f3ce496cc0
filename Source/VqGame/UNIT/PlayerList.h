// The relations players keep about each other. Until the player list is
// built: no relation flags.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The relation flags the player keeps about the other, masked.
u32 PlayerListGetRelation(Unit* player, Unit* other, u32 mask);
