// Stand-ins of the client units and effects for the drawing.
#include "VqClient/DRAW/DrawStandIns.h"

u32 UnitLightOption() { return 1; }
u32 LevelLightOverride(GameRoom*, u8*, u8*, u8*) { return 0; }
