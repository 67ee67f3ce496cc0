// Stand-in of the view and its room passes until issue 59 builds them: the
// world draws nothing.
#include "VqClient/GAME/View.h"

void ViewBuildLightRamps() {}
void ViewFreeLightRamps() {}
void ViewCreate() {}
void ViewFree() {}
void ViewResetOffset() {}
void ViewDrawWorld() {}
