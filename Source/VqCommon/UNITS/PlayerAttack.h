// A player's attack rating, as the item formulas and the combat rules read it.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Stat 19 + 5 * (dexterity - 7) + the class's to-hit factor; fatal for null
// or a non-player.
i32 PlayerCalcAttackRating(Unit* player);
