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
// The green-blood colour table of the palette shifts (none in the stand-in).
const u8* PalShiftGetGreenBloodTable();

// Until the unit names, shadows, weather and palette shifts come: a rain or a
// mud splash at a floor's screen point and 16.16 square (none drawn), a
// unit's shadow node (its shadow is drawn with the unit), the rain's
// intensity 0.0-1.0 (no rain).
void EnvSpawnRainSplash(i32 screenX, i32 screenY, i32 x, i32 y);
void EnvSpawnMudSplash(i32 screenX, i32 screenY, i32 x, i32 y);
void GfxDrawUnitShadow(Unit* unit);
double EnvGetRainIntensity();
