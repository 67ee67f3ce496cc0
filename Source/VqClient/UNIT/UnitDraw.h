// Three steps of the client's unit drawing: a new unit's drawing record and
// graphics, whether line of sight lets a unit be drawn this frame, and
// drawing one unit of the view's draw list, marking it drawn.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// Flag bits this drawing keeps on a unit.
inline constexpr u32 UNIT_FLAG_DRAWN = 0x10000000;    // drawn on screen (the automap reads it)

// At creation or a class change; a unit type outside players to items is fatal.
void ClientUnitSetupGraphics(Unit* unit);
// 1 when the unit may be drawn (visible flag set), 0 when line of sight hides
// it (flag cleared); a null unit answers 1.
u32 ClientUnitUpdateVisibility(Unit* unit);
// Once a frame: every unit of both client tables.
void ClientUnitsUpdateVisibility();
// One unit of the draw list at its position with the light (packed
// intensity | red << 8 | green << 16 | blue << 24); 1 when drawn.
u32 DrawListDrawUnit(Unit* unit, u32 light, u32 secondPass);
