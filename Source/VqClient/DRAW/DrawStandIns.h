// Services of the client units and effects that the drawing uses, standing
// in until the client units and effects come: the unit-light option and no
// level light override.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;

// The client's unit-light option (initially 1).
u32 UnitLightOption();
// The per-level light override; 0 when none (the stand-in has none).
u32 LevelLightOverride(GameRoom* room, u8* red, u8* green, u8* blue);

