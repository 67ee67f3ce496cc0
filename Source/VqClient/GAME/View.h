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

// ---- window points as squares ----
inline constexpr i32 CLIENT_VIEW_WIDTH = 640;
inline constexpr i32 CLIENT_VIEW_HEIGHT = 440;
// The screen point at the window's top left: the controlled unit's square
// sits at the view's centre; (0, 0) without a controlled unit.
void ClientViewOrigin(i32* x, i32* y);
// A window point (pixels) becomes the game square under it.
void ClientScreenToWorld(i32* x, i32* y);
