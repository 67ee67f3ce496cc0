// Services of the client units and effects that the drawing uses, standing
// in until the client units and effects come: no environment
// draws, no level light override.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;

// The client's unit-light option (initially 1).
u32 UnitLightOption();
// The per-level light override; 0 when none (the stand-in has none).
u32 LevelLightOverride(GameRoom* room, u8* red, u8* green, u8* blue);

// Keeps UnitFlag2Visible of each client unit, once a frame: visible while in
// one of the client's rooms (the active rooms around its player).
void ClientUnitUpdateVisibility();
// Draws one unit of the world view with the light map's value at its position.
void ClientDrawWorldUnit(Unit* unit, u32 light, u32 flag);
// The green-blood colour table of the palette shifts (none in the stand-in).
const u8* PalShiftGetGreenBloodTable();
