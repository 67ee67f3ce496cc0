// Services of the client units and effects that the drawing uses, standing
// in until the client units and effects come: the unit-light option.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;

// The client's unit-light option (initially 1).
u32 UnitLightOption();

