// What the picking and the cursor need of the unit graphics: the frames of
// a unit's components as the unit drawing takes them (ENGINE/GfxDraw.cpp),
// and the item pictures.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

// A component's current frame: its size, offset and the image's frame count.
struct GfxComponentFrame {
  i32 width, height;
  i32 offsetX, offsetY;
  u32 frameCount;
};
// The unit's graphics box test is the unit drawing's (ENGINE/GfxUnit.h).
// The frame of a component's image at the unit's direction, loaded at once;
// false when the component has no image or the image lacks the frame.
bool GfxGetComponentFrame(Unit* unit, u32 component, i32 frame, GfxComponentFrame* out);
// Whether a component is selectable is the unit graphics helpers' (ENGINE/GfxUtil.h).
// The size of an item's picture; false when it has none.
bool GfxGetItemImageSize(Unit* item, i32* width, i32* height);
// The item drawing is the unit drawing's (ENGINE/GfxUnit.h).
u32 GfxDrawItem(Unit* item, i32 x, i32 y);
