// Until the menu composite previews come, an image only keeps what it is
// given: one still frame in one direction for every mode.
#include <cstring>
#include <mutex>
#include <set>

#include "VqWin/Src/VqWinComposite.h"

// Keeps a record of what callers set on each preview image and hands it back through the state
// getter. Creation enters the new pointer in a live set, freeing deletes a pointer only when it is
// in that set, and the count is the set's size. One lock guards the set and the fail mask; the
// setters and getters accept null and work on the record without the lock.
struct VqWinComposite {
  VqWinCompositeState state;
};

namespace {

constexpr u32 kFrames = 1;
constexpr u32 kDirections = 1;

std::mutex gLock;
std::set<VqWinComposite*> gLive;
u32 gFailMask = 0;

}  // namespace

VqWinComposite* VqWinCompositeCreate(u32 token, u32 set, const u8* components, const u8* colours) {
  std::lock_guard<std::mutex> lock(gLock);
  // Bit n refuses token n, so a mask of 5 refuses tokens 0 and 2. Tokens from 32 up are kept out
  // because shifting by the full width is undefined.
  if (token < 32 && (gFailMask >> token & 1)) return nullptr;
  auto* image = new VqWinComposite{};
  image->state.token = token;
  image->state.set = set;
  image->state.flags = 1;
  // A null array leaves its codes at 255; any other must hold VQWIN_COMPOSITE_CODES bytes.
  std::memset(image->state.components, 255, VQWIN_COMPOSITE_CODES);
  std::memset(image->state.colours, 255, VQWIN_COMPOSITE_CODES);
  if (components) std::memcpy(image->state.components, components, VQWIN_COMPOSITE_CODES);
  if (colours) std::memcpy(image->state.colours, colours, VQWIN_COMPOSITE_CODES);
  gLive.insert(image);
  return image;
}

void VqWinCompositeFree(VqWinComposite* image) {
  std::lock_guard<std::mutex> lock(gLock);
  if (image && gLive.erase(image)) delete image;
}

void VqWinCompositeFreeAll() {
  std::lock_guard<std::mutex> lock(gLock);
  for (VqWinComposite* image : gLive) delete image;
  gLive.clear();
}

void VqWinCompositeSetMode(VqWinComposite* image, u32 mode) {
  if (!image) return;
  image->state.mode = mode;
  // A mode change rewinds the frame, so set the mode first.
  image->state.frame = 0;
}
void VqWinCompositeSetDirection(VqWinComposite* image, u32 direction) {
  if (image) image->state.direction = direction < kDirections ? direction : kDirections - 1;
}
void VqWinCompositeSetFrame(VqWinComposite* image, u32 frame) {
  // The bound itself may be stored: 300 becomes 256.
  if (image) image->state.frame = frame < kFrames * 256 ? frame : kFrames * 256;
}
u32 VqWinCompositeGetFrameCount(const VqWinComposite* image) { return image ? kFrames : 0; }
void VqWinCompositeSetX(VqWinComposite* image, i32 x) {
  if (image) image->state.x = x;
}
void VqWinCompositeSetY(VqWinComposite* image, i32 y) {
  if (image) image->state.y = y;
}
u32 VqWinCompositeGetFlags(const VqWinComposite* image) { return image ? image->state.flags : 0; }
void VqWinCompositeSetFlags(VqWinComposite* image, u32 flags) {
  if (image) image->state.flags = flags;
}
const VqWinCompositeState* VqWinCompositeGetState(const VqWinComposite* image) {
  return image ? &image->state : nullptr;
}
u32 VqWinCompositeCount() {
  std::lock_guard<std::mutex> lock(gLock);
  return static_cast<u32>(gLive.size());
}
void VqWinCompositeFailTokens(u32 mask) {
  std::lock_guard<std::mutex> lock(gLock);
  gFailMask = mask;
}
