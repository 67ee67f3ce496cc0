// The debug overlay over the world view (frame rate, skipped frames, round
// trip, memory, the renderer in use and, in its long form, the graphics
// caches), and the client's copy of the renderer choice made at start-up.
#pragma once

#include "Platform/PlatTypes.h"

// 1 GDI in a window, 3 DirectDraw, 4 Glide, 5 OpenGL, 6 Direct3D, 7 RAVE.
u32 ClientGetRendererChoice();
// Glide and above: effects that only three-dimensional renderers draw.
u32 ClientIs3DRenderer();
void ClientSetGamma(u32 value);

// Every drawn frame: counts frames and, while the overlay is on, prints it.
void ClientDrawDebugOverlay();
// "/framerate": the long overlay on, or any overlay off.
void ClientToggleDebugOverlay();
// "/fps": the short overlay on or off.
void ClientToggleFpsOverlay();
u32 ClientDebugOverlayIsOn();
u32 ClientDebugOverlayShowsDetails();
// Frames drawn in the last full second the overlay counted.
u32 ClientGetDrawnFramesPerSecond();
