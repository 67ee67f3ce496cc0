// The windowed software renderer (video mode 1): frames composed by the
// rasteriser in an 8-bit top-down bitmap in memory and stretched onto the
// main window's client area with the current palette.
#pragma once

#include "Platform/PlatTypes.h"
#include "media/VqGfx.h"
#include "media/VqVideoPlay.h"

class PlatCritSect;

// The renderer's slot table.
extern RendererInterface gtGdiRenderer;

// The screen size of a resolution id: 640 x 480 for 0, 1344 x 700 for 3,
// 800 x 600 for any other.
void GdiResolutionSize(u32 id, i32* width, i32* height);

// ---- the video slots (GdiVideo.cpp) ---------------------------------------------------
// A cinematic is skipped in a window: nothing plays, the skip is logged.
void GdiPlayCutscene(const char* name, u32 mode, void (*callback)());
void GdiVideoOpen(const char* name, VideoRecord* video, u8 kind);
void GdiVideoDrawFrame(VideoRecord* video);
void GdiVideoClose(VideoRecord* video);
// Where the panel is drawn: the back buffer and the kept palette.
SoftwarePanelTarget GdiPanelTarget();

// ---- tests ----------------------------------------------------------------------------
// The frame section (null outside OpenDisplay .. Shutdown).
PlatCritSect* GdiPauseSection();
// The back buffer's pixels (null without a display).
u8* GdiBackBuffer();
