// Services of the client units and effects that the drawing uses, standing
// in until the client units and effects come: no environment
// draws, no level light override, no splashes, no weather.
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;

// The client's unit-light option (initially 1).
u32 UnitLightOption();
// The per-level light override; 0 when none (the stand-in has none).
u32 LevelLightOverride(GameRoom* room, u8* red, u8* green, u8* blue);

// Until the weather comes: a rain or a mud splash at a floor's screen point
// and 16.16 square (none drawn), the rain's intensity 0.0-1.0 (no rain).
void EnvSpawnRainSplash(i32 screenX, i32 screenY, i32 x, i32 y);
void EnvSpawnMudSplash(i32 screenX, i32 screenY, i32 x, i32 y);
double EnvGetRainIntensity();
