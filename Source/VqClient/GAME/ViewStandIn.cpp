// Stand-in of the view and its room passes until issue 59 builds them: the
// world draws nothing.
#include "VqClient/GAME/View.h"

namespace {
i32 gWidth = 640;
i32 gHeight = 440;
}  // namespace

void ViewBuildLightRamps() {}
void ViewFreeLightRamps() {}
void ViewCreate() {}
void ViewFree() {}
void ViewResetOffset() {}
void ViewDrawWorld() {}
void ViewSetSize(i32 width, i32 height) {
  gWidth = width;
  gHeight = height;
}
i32 ViewGetWidth() { return gWidth; }
i32 ViewGetHeight() { return gHeight; }
void ViewMarkDirty() {}
