// The Glide renderer (video mode 4): the renderer interface drawn through the
// board library "glide3x.dll", textures held in the board's texture memory
// by the renderer's own block caches.
#pragma once

#include "Platform/PlatTypes.h"
#include "media/VqGfx.h"

class PlatCritSect;

// The renderer's slot table.
extern RendererInterface gtGlideRenderer;

// ---- tests ----------------------------------------------------------------------------
PlatCritSect* GlidePauseSection();
u32 GlideIsWindowOpen();
u32 GlideFloorCachesOn();
i32 GlideTmuCount();
// The palette as last downloaded (0xFFRRGGBB) and the light table.
const u32* GlidePaletteTable();
const u8* GlideLightTableBytes();
