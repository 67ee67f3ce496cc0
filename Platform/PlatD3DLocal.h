// What the 3D full-screen layer and its OpenGL backend share; not for use
// outside the layer.
#pragma once

#include <string>

#include "Platform/PlatD3D.h"

namespace platd3d {

// The display: two colour buffers that flip, stored top row first, shown
// through a gamma table.
struct GlDisplay;

GlDisplay* GlOpen(PlatHwnd window, u32 width, u32 height, std::string* why);
void GlClose(GlDisplay* display);
// Whole buffers as X8R8G8B8 rows `pitch` bytes apart.
void GlRead(GlDisplay* display, int buffer, u8* pixels, u32 pitch);
void GlWrite(GlDisplay* display, int buffer, const u8* pixels, u32 pitch);
void GlClear(GlDisplay* display, int buffer, u32 argb);
// Shows a buffer through the ramp (3 x 256 16-bit entries).
void GlPresent(GlDisplay* display, int buffer, const u16 (*ramp)[256], u32 interval);
void GlFinish(GlDisplay* display);

// A 16-bit texture (A1R5G5B5, or R5G6B5 when `rgb565`) and its upload.
u32 GlMakeTexture(GlDisplay* display, u32 width, u32 height);
void GlUploadTexture(GlDisplay* display, u32 name, u32 width, u32 height, bool rgb565, const u8* pixels, u32 pitch);
void GlDeleteTexture(GlDisplay* display, u32 name);

struct GlDrawState {
  int target = 0;
  u32 blendEnable = 0, sourceBlend = 0, destBlend = 0;
  u32 alphaTest = 0, alphaFunc = 0, alphaRef = 0;
  u32 colorOp = 0;   // D3DTOP_*: modulate reads the texture
  u32 texture = 0;   // 0: none
  bool linear = false;
};
void GlDraw(GlDisplay* display, const GlDrawState& state, u32 type, const PlatD3DTLVertex* vertices, u32 count);

}  // namespace platd3d
