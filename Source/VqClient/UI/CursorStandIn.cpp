// Stand-in of the cursor until issue 60 builds it: nothing is drawn.
#include "VqClient/UI/Cursor.h"

void CursorInit() {}
void CursorDraw() {}
void CursorShutdown() {}
void CursorSetStates(int) {}
