// What the picking and the cursor need of the unit graphics: the unit's
// screen box, the frames of its components and the item pictures.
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
// The frame of a component's image at the unit's direction; false when the
// component has no image.
bool GfxGetComponentFrame(Unit* unit, u32 component, i32 frame, GfxComponentFrame* out);
// Whether the unit's current composite marks the component selectable.
u32 GfxUnitLayerSelectable(Unit* unit, u32 component);
// The size of an item's picture; false when it has none.
bool GfxGetItemImageSize(Unit* item, i32* width, i32* height);
// The item drawing is the unit drawing's (ENGINE/GfxUnit.h).
u32 GfxDrawItem(Unit* item, i32 x, i32 y);

// Test hooks of the stand-in: a unit's box {left, top, right, bottom}
// relative to its screen point (answering the unit drawing's hit test, grown
// by 16 pixels on each side, while any box is set), and its components' frames.
void GfxStandInSetBox(Unit* unit, i32 left, i32 top, i32 right, i32 bottom);
void GfxStandInSetComponent(Unit* unit, u32 component, const GfxComponentFrame& frame, u32 selectable);
void GfxStandInSetItemSize(Unit* item, i32 width, i32 height);
void GfxStandInClear();
