// Stand-ins of the client units and effects for the drawing.
#include "VqClient/DRAW/DrawStandIns.h"

u32 UnitLightOption() { return 1; }
