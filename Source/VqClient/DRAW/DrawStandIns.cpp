// Stand-ins of the client units and effects for the drawing.
#include "VqClient/DRAW/DrawStandIns.h"

u32 UnitLightOption() { return 1; }
u32 LevelLightOverride(GameRoom*, u8*, u8*, u8*) { return 0; }

void EnvSpawnRainSplash(i32, i32, i32, i32) {}
void EnvSpawnMudSplash(i32, i32, i32, i32) {}
double EnvGetRainIntensity() { return 0.0; }
