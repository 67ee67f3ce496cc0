// The vertical scroll bar and the progress bar.
#include "VqWin/Src/VqWinScrollbar.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"

namespace {

void CheckType(const ControlRecord* control, u32 type) {
  if (!control || control->eType != type) ErrorHaltWithReason("control of the wrong type", "", GetReturnAddress(), __LINE__);
}

WinProgressBarRecord* Bar(ControlRecord* c) {
  CheckType(c, VqWIN_PROGRESSBAR);
  return reinterpret_cast<WinProgressBarRecord*>(c);
}

i32 ClampToI32(double v) {
  constexpr double lo = std::numeric_limits<i32>::min(), hi = std::numeric_limits<i32>::max();
  return static_cast<i32>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

// ---- progress bar ------------------------------------------------------------------------------

ControlRecord* VqWinProgressBarCreate(const std::uintptr_t* args, u32 count) {
  if (count < 4) ErrorHaltWithReason("progress bar: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* r = static_cast<WinProgressBarRecord*>(MEM_ALLOC(sizeof(WinProgressBarRecord)));
  std::memset(r, 0, sizeof(WinProgressBarRecord));
  r->head.eType = VqWIN_PROGRESSBAR;
  r->head.nX = static_cast<i32>(args[0]);
  r->head.nY = static_cast<i32>(args[1]);
  r->head.nWidth = static_cast<i32>(args[2]);
  r->head.nHeight = static_cast<i32>(args[3]);
  r->head.pfDraw = VqWinProgressBarDraw;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinProgressBarDestroy(ControlRecord* bar) {
  Bar(bar);
  return VqWinControlUnregister(bar);
}

u32 VqWinProgressBarSetValue(ControlRecord* bar, float value) {
  Bar(bar)->fValue = value;
  return 1;
}

void VqWinProgressBarDraw(ControlRecord* c) {
  WinProgressBarRecord* r = Bar(c);
  if (!(c->dwFlags & VqWIN_FLAG_VISIBLE) || !(c->dwFlags & VqWIN_FLAG_ENABLED)) return;
  // A NaN fraction has no width; huge ones stop at the 32-bit edge.
  if (std::isnan(r->fValue)) return;
  const i32 fill = ClampToI32(std::trunc(static_cast<double>(c->nWidth) * r->fValue));
  const i32 right = ClampToI32(static_cast<double>(c->nX) + fill);
  const i32 bottom = ClampToI32(static_cast<double>(c->nY) + c->nHeight);
  DrawFilledRect(c->nX, c->nY, right, bottom, VqWinGetNearestPaletteIndex(255, 0, 0), 5);
}
