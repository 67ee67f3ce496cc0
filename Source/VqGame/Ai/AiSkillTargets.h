// What the AI shares with the skill, object and unique-monster code: the
// mode a resurrected monster rises in, a random free point near a unit, and
// the damage an object's trap deals to a unit standing in it.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

// The mode a resurrected monster rises in: its class's resurrect skill
// becomes the used skill when valid; the resurrect mode when below 16, else
// 1 (1 too without the flag or a monster).
i32 AiGetResurrectMode(Unit* monster, BOOL flag);
// 1 after the path's target point became a random square within -20..19 of
// the unit on each axis whose footprint is free (up to 10 tries); 0 when
// none was.
BOOL AiPickRandomNearbyPoint(KGAMEDATA* game, Unit* unit);
// The object's "Damage" percent of min plus a roll of its seed below
// (max - min + 256); 0 (logged once) for a row of no damage or min above max.
i32 AiTrapDamageRoll(Unit* object, i32 min, i32 max);
// The trap's hit on a unit outside town: a chance from the unit's level,
// dexterity and defense against the object's seed, then damage of the kind
// (1 fire, 2 lightning, 3 cold) from its life. 1 when it was hit.
BOOL AiTrapHit(KGAMEDATA* game, Unit* object, Unit* unit, i32 kind);
