// Stand-in of the cursor until issue 60 builds it: nothing is drawn, and the
// position is the pointer's.
#include "VqClient/UI/Cursor.h"

#include "Platform/PlatWindow.h"

void CursorInit() {}
void CursorDraw() {}
void CursorShutdown() {}
void CursorSetStates(int) {}

void CursorGetPosition(i32* x, i32* y) {
  *x = 0;
  *y = 0;
  PlatGetCursorPos(x, y);
}
