// Stand-in of the unit graphics until issue 59 builds them: boxes, component
// frames and item sizes are what a test gave; nothing else has any. Items
// are drawn by the unit drawing (ENGINE/GfxDraw.cpp).
#include <unordered_map>
#include <utility>

#include "VqClient/UNIT/Gfx.h"
#include "VqClient/ENGINE/GfxUnit.h"

namespace {
// Edges relative to the screen position handed to BoxHitTest, not absolute screen coordinates.
struct Box {
  i32 left, top, right, bottom;
};
struct Component {
  GfxComponentFrame frame;
  u32 selectable;
};
struct PartKey {
  const Unit* unit;
  u32 component;
  bool operator==(const PartKey&) const = default;
};
// Mixes the unit's address with the component number. Keys that collide are still told apart by
// PartKey's equality, so the mix affects speed alone.
struct PartHash {
  std::size_t operator()(const PartKey& k) const {
    return std::hash<const void*>()(k.unit) * 31 + k.component;
  }
};
std::unordered_map<const Unit*, Box> gBoxes;
std::unordered_map<PartKey, Component, PartHash> gComponents;
std::unordered_map<const Unit*, std::pair<i32, i32>> gItemSizes;

// Shifts the box to the unit's screen position and widens it by 16 on each side, edges included:
// with left -10, right 10 and screenX 100, pointX passes from 74 to 126. A unit without a box is
// not hit.
u32 BoxHitTest(Unit* unit, i32 screenX, i32 screenY, i32 pointX, i32 pointY) {
  auto it = gBoxes.find(unit);
  if (it == gBoxes.end()) return 0;
  const Box& b = it->second;
  return pointX >= screenX + b.left - 16 && pointX <= screenX + b.right + 16 && pointY >= screenY + b.top - 16 &&
         pointY <= screenY + b.bottom + 16;
}

}  // namespace

// The frame number is ignored, so one stored frame answers for all of them. On false, out keeps
// what the caller had in it.
bool GfxGetComponentFrame(Unit* unit, u32 component, i32, GfxComponentFrame* out) {
  auto it = gComponents.find(PartKey{unit, component});
  if (it == gComponents.end()) return false;
  *out = it->second.frame;
  return true;
}

u32 GfxUnitLayerSelectable(Unit* unit, u32 component) {
  auto it = gComponents.find(PartKey{unit, component});
  return it == gComponents.end() ? 0 : it->second.selectable;
}

bool GfxGetItemImageSize(Unit* item, i32* width, i32* height) {
  auto it = gItemSizes.find(item);
  if (it == gItemSizes.end()) return false;
  *width = it->second.first;
  *height = it->second.second;
  return true;
}

// Each call also installs BoxHitTest as the hook, so the first box is enough to turn it on.
void GfxStandInSetBox(Unit* unit, i32 left, i32 top, i32 right, i32 bottom) {
  gBoxes[unit] = {left, top, right, bottom};
  GfxSetHitTestHookForTest(BoxHitTest);
}
void GfxStandInSetComponent(Unit* unit, u32 component, const GfxComponentFrame& frame, u32 selectable) {
  gComponents[PartKey{unit, component}] = {frame, selectable};
}
void GfxStandInSetItemSize(Unit* item, i32 width, i32 height) { gItemSizes[item] = {width, height}; }
// The maps are keyed by address, so an entry left behind could answer for a later unit allocated
// at the same place.
void GfxStandInClear() {
  GfxSetHitTestHookForTest(nullptr);
  gBoxes.clear();
  gComponents.clear();
  gItemSizes.clear();
}
