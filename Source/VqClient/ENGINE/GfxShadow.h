// Ground shadows and health outlines: the shadow-casting layers of a unit's
// composite drawn again as a shadow on the ground, and for a few draws after
// some mode changes the outlined layers drawn in a colour telling the unit's
// remaining life.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// The ground shadow (from the room drawing): 1 drawn or nothing to draw, 0
// when the unit has none here.
u32 GfxDrawUnitShadow(Unit* unit);
// The health outline (from the unit drawing while its outline flash runs).
u32 GfxDrawUnitOutline(Unit* unit);
// Green, yellow or red by the share of life left; blue for an NPC one talks
// to; green for everything that is no monster.
u8 GfxGetHealthColor(Unit* unit);
// The same for units drawn from one image (missiles, items).
void GfxDrawSingleShadow(Unit* unit);
void GfxDrawSingleOutline(Unit* unit);
