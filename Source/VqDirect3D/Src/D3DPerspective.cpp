// The renderer's perspective: the hardware renderers' projection over this
// renderer's centre, depth table, screen size and sprite scale.
#include "Corbel/Src/MemPool.h"
#include "VqDirect3D/Src/D3DLocal.h"

// Keeps the renderer's one perspective record and hands it to the shared projection functions.
// Startup allocates and builds the depth table, each projection copies in the current screen size
// first, and the sprite scale stays in the record for the image code until it is reset to 256.
GfxPerspective gD3DPerspective;

namespace {

void Sized() {
  gD3DPerspective.width = gD3DScreenWidth;
  gD3DPerspective.height = gD3DScreenHeight;
}

}  // namespace

void Direct3DPerspectiveStartup() {
  // A second startup keeps the table it has and only rebuilds its contents.
  if (!gD3DPerspective.table)
    gD3DPerspective.table = static_cast<i32*>(MEM_ALLOC(GFX_DEPTH_ENTRIES * sizeof(i32)));
  GfxPerspectiveBuildTable(&gD3DPerspective);
}

void Direct3DPerspectiveShutdown() {
  if (gD3DPerspective.table) MEM_FREE(gD3DPerspective.table);
  gD3DPerspective.table = nullptr;
  // 256 stands for full size, since the image code multiplies by this scale and divides by 256.
  gD3DPerspective.spriteScale = 256;
}

u32 Direct3DIsPerspectiveOn() {
  const FrontDisplaySettings* s = Direct3DSettings();
  // Without settings the answer is 0.
  return s && s->perspectiveCapable && s->perspectiveOn ? 1 : 0;
}

void Direct3DPerspectiveSetCenter(i32 x, i32 y) {
  gD3DPerspective.centerX = x;
  gD3DPerspective.centerY = y;
}

void Direct3DPerspectiveProject(i32 x, i32 y, i32 height, i32* screenX, i32* screenY) {
  Sized();
  GfxPerspectiveProject(gD3DPerspective, x, y, height, screenX, screenY);
}

i32 Direct3DPerspectiveProjectScaled(i32 x, i32 y, i32, i32* screenX, i32* screenY, u32 large) {
  Sized();
  return GfxPerspectiveProjectScaled(&gD3DPerspective, x, y, screenX, screenY, large);
}

void Direct3DPerspectiveResetScale() { gD3DPerspective.spriteScale = 256; }
