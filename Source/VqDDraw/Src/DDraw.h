// The full-screen software renderer (video mode 3): frames drawn by the
// rasteriser into an 8-bit surface in system memory, copied to a palettised
// full-screen display with a flip chain, and a gamma ramp over the palette.
#pragma once

#include "Platform/PlatDDraw.h"
#include "Platform/PlatTypes.h"
#include "media/VqGfx.h"

class PlatCritSect;

// The renderer's slot table.
extern RendererInterface gtDDrawRenderer;

// The name of a display result as the published header has it ("< unknown >"
// for any other value).
const char* DDrawResultName(PlatDDResult result);
// "***** DirectDraw error: %s - %s (0x%x)" in the log, unless the result is
// DDERR_SURFACEBUSY or DDERR_SURFACELOST.
void DDrawLogError(const char* message, PlatDDResult result);

// ---- the video slots (DDrawVideo.cpp) ------------------------------------------------
void DDrawPlayCutscene(const char* name, u32 mode, void (*callback)());
void DDrawVideoOpen(const char* name, VideoRecord* video, u8 kind);
void DDrawVideoDrawFrame(VideoRecord* video);
void DDrawVideoClose(VideoRecord* video);
// The core's state they read.
bool DDrawIsMinimized();
bool DDrawIsWindowOpen();
PlatDDSurface* DDrawPrimarySurface();
const PaletteEntry* DDrawKeptPalette();
void DDrawSetCutscenePlaying(u32 on);

// ---- tests ----------------------------------------------------------------------------
// The frame section (null outside OpenDisplay .. Shutdown).
PlatCritSect* DDrawPauseSection();
// The flip chain made: 2, 1 or 0 back buffers.
u32 DDrawBackBufferCount();
// The palette entries as the display receives them (after gamma and contrast).
const PlatPaletteEntry* DDrawDisplayEntries();
// The device choice Initialize read: flags and whether a GUID is used.
u32 DDrawDeviceFlags();
const char* DDrawDeviceName();
