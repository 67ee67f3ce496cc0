// The view as the client core drives it: light ramps, the view record and
// the world drawing.
#pragma once

#include "Platform/PlatTypes.h"

void ViewBuildLightRamps();
void ViewFreeLightRamps();
void ViewCreate();
void ViewFree();
void ViewResetOffset();
void ViewDrawWorld();
// The world view's size in pixels.
void ViewSetSize(i32 width, i32 height);
i32 ViewGetWidth();
i32 ViewGetHeight();
// Marks the view for a redraw of its rooms.
void ViewMarkDirty();
