// The vertical scroll bar and the progress bar.
#include "VqWin/Src/VqWinScrollbar.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinState.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"

namespace {

// Implements a vertical scroll bar and a bar that fills from left to right. The create routines
// fill in a record, hang its handlers on the head and register it last. Presses and wheel steps
// change the value, hold it between 0 and the maximum, then scroll the linked text box and call
// the change callback, in that order. Drawing also drives dragging, by replaying a button press
// while the thumb is held. With a maximum of 0 the bar is neither drawn nor moved by a press.
void CheckType(const ControlRecord* control, u32 type) {
  if (!control || control->eType != type) ErrorHaltWithReason("control of the wrong type", "", GetReturnAddress(), __LINE__);
}

// The cast works because the ControlRecord is the record's first member; the type must be checked
// before it, as the cast itself tests nothing.
WinProgressBarRecord* Bar(ControlRecord* c) {
  CheckType(c, VqWIN_PROGRESSBAR);
  return reinterpret_cast<WinProgressBarRecord*>(c);
}

constexpr i32 kArrow = 10;  // arrows, thumb and track pieces are 10 high

WinScrollbarRecord* Scroll(ControlRecord* c) {
  CheckType(c, VqWIN_SCROLLBAR);
  return reinterpret_cast<WinScrollbarRecord*>(c);
}

bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

// The thumb's travel; a bar too short for one still moves by 1 pixel
// (dragging divides by it).
i32 Track(const ControlRecord* c) {
  const i32 l = c->nHeight - 3 * kArrow;
  return l >= 1 ? l : 1;
}

void Clamp(WinScrollbarRecord* r) {
  if (r->nValue < 0) r->nValue = 0;
  if (r->nValue > r->nMaximum) r->nValue = r->nMaximum;
}

// The thumb's top edge, counted from the top of the bar: height 130, maximum 20 and value 5 give 5
// * 100 / 20 + 10 = 35. The maximum must not be 0; the 64-bit product keeps large values from
// overflowing.
i32 ThumbTop(const WinScrollbarRecord* r) {
  return static_cast<i32>(static_cast<i64>(r->nValue) * Track(&r->head) / r->nMaximum) + kArrow;
}

void DrawFrame(ControlRecord* c, u32 frame, i32 bottom) { VqWinDrawCelFrame(c->hCelFile, frame, c->nX, bottom, 5); }

// NaN fails both comparisons and would reach the cast, so the caller has to turn it away first.
i32 ClampToI32(double v) {
  constexpr double lo = std::numeric_limits<i32>::min(), hi = std::numeric_limits<i32>::max();
  return static_cast<i32>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

// ---- scroll bar ------------------------------------------------------------------------------

ControlRecord* VqWinScrollbarCreate(const std::uintptr_t* args, u32 count) {
  if (count < 6) ErrorHaltWithReason("scroll bar: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* r = reinterpret_cast<WinScrollbarRecord*>(VqWinNewControl(sizeof(WinScrollbarRecord), VqWIN_SCROLLBAR, args));
  r->head.hCelFile = reinterpret_cast<CelFile*>(args[4]);
  r->head.pfCallback = reinterpret_cast<ControlCallback>(args[5]);
  r->head.pfDraw = VqWinScrollbarDraw;
  r->head.pfMouseDown = VqWinScrollbarOnMouseDown;
  r->head.pfMouseUp = VqWinScrollbarOnMouseUp;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinScrollbarDestroy(ControlRecord* bar) {
  Scroll(bar);
  return VqWinControlUnregister(bar);
}

u32 VqWinScrollbarGetMaxValue(ControlRecord* bar) {
  if (auto hook = VqWinGetControlHooks().scrollbarGetMaxValue) return hook(bar);
  return static_cast<u32>(Scroll(bar)->nMaximum);
}

u32 VqWinScrollbarSetMaxValue(ControlRecord* bar, i32 maximum) {
  // A text box passes its lines minus its visible lines, which is negative when everything fits: 8
  // - 10 is stored as 0 and the bar is no longer drawn.
  Scroll(bar)->nMaximum = maximum > 0 ? maximum : 0;
  return 1;
}

i32 VqWinScrollbarGetValue(ControlRecord* bar) { return Scroll(bar)->nValue; }

u32 VqWinScrollbarSetValue(ControlRecord* bar, i32 value) {
  WinScrollbarRecord* r = Scroll(bar);
  // Nobody is told of the change, so VqWinTextBoxScrollTo can write its position back here during
  // a mouse change without starting another round.
  r->nValue = value < r->nMaximum ? value : r->nMaximum;
  return 1;
}

u32 VqWinScrollbarSetPageStep(ControlRecord* bar, i32 step) {
  Scroll(bar)->nPageStep = step;
  return 1;
}

i32 VqWinScrollbarGetPageStep(ControlRecord* bar) { return Scroll(bar)->nPageStep; }

u32 VqWinScrollbarSetTextBox(ControlRecord* bar, ControlRecord* textBox) {
  Scroll(bar)->pTextBox = textBox;
  return 1;
}

u32 VqWinScrollbarSetChangeCallback(ControlRecord* bar, ControlMessageFn callback) {
  Scroll(bar)->pfChange = callback;
  return 1;
}

u32 VqWinScrollbarOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  WinScrollbarRecord* r = Scroll(c);
  // A right-button press on the bar is consumed all the same.
  if (m->message != PLAT_WM_LBUTTONDOWN || !Live(c) || r->nMaximum == 0) return 1;
  i32 mx = 0, my = 0;
  VqWinGetMousePosition(&mx, &my);
  // The bar's y is its bottom edge, so ly counts down from its top.
  const i32 lx = mx - c->nX, ly = my - (c->nY - c->nHeight);
  if (lx < 0 || lx > c->nWidth) return 0;
  const i32 l = Track(c);
  const i32 t = ThumbTop(r);
  if (t <= ly && ly <= t + kArrow) r->bDragging = 1;
  // A pressed arrow latches until release: while it is held, the other arrow, the thumb and the
  // track change nothing, which is what the empty branch below is for.
  if (ly < kArrow + 1 && !r->bDownPressed && !r->bDragging) {
    r->bUpPressed = 1;
    --r->nValue;
  } else if (ly > c->nHeight - kArrow && !r->bUpPressed && !r->bDragging) {
    r->bDownPressed = 1;
    ++r->nValue;
  } else if (r->bUpPressed || r->bDownPressed) {
  } else if (r->bDragging) {
    // On a track of 100 with a maximum of 20, ly 61 gives 50 * 20 / 100 = 10. A pointer beyond
    // either end gives a value out of range, which Clamp brings back.
    r->nValue = static_cast<i32>(static_cast<i64>(ly - (kArrow + 1)) * r->nMaximum / l);
  } else {
    i32 step = r->nPageStep;
    if (step == 0) {
      // One page is one thumb height of track: a track of 100 has 10 pages, so a maximum of 55
      // moves by 5.
      const i32 pages = l / kArrow > 1 ? l / kArrow : 1;
      step = r->nMaximum / pages;
      if (step < 1) step = 1;
    }
    if (ly < t) r->nValue -= step;
    else if (ly > t + kArrow) r->nValue += step;
  }
  // Must come before the two calls below, so that the text box and the callback get a value in
  // range.
  Clamp(r);
  if (r->pTextBox) VqWinTextBoxScrollTo(r->pTextBox, r->nValue);
  if (r->pfChange) r->pfChange(c, m);
  return VqWinRunClick(c, m);
}

u32 VqWinScrollbarOnMouseUp(ControlRecord* c, MSGPARAMS*) {
  WinScrollbarRecord* r = Scroll(c);
  if (!r->bUpPressed && !r->bDownPressed && !r->bDragging) return 0;
  r->bUpPressed = r->bDownPressed = r->bDragging = 0;
  return 1;
}

u32 VqWinScrollbarOnWheel(MSGPARAMS* m, ControlRecord* c, i32 steps) {
  if (auto hook = VqWinGetControlHooks().scrollbarOnWheel) return hook(m, c, steps);
  WinScrollbarRecord* r = Scroll(c);
  if (r->bDragging) return 0;
  // One step per message, whatever the count.
  if (steps > 0) {
    --r->nValue;
    r->bUpPressed = 1;
  } else if (steps < 0) {
    ++r->nValue;
    r->bDownPressed = 1;
  }
  Clamp(r);
  if (r->pTextBox) VqWinTextBoxScrollTo(r->pTextBox, r->nValue);
  if (r->pfChange) r->pfChange(c, m);
  return 0;
}

void VqWinScrollbarDraw(ControlRecord* c) {
  WinScrollbarRecord* r = Scroll(c);
  if (!Live(c) || r->nMaximum == 0) return;
  // Ends the drag even when the release never reached VqWinScrollbarOnMouseUp.
  if (!VqWinIsMouseDown()) r->bDragging = 0;
  if (r->bDragging) {
    MSGPARAMS m{};
    m.message = PLAT_WM_LBUTTONDOWN;
    // Done before the drawing, so the thumb appears at its new value. The change callback runs on
    // each of these replays too, with a message that is zero but for its type.
    VqWinScrollbarOnMouseDown(c, &m);
  }
  if (!c->hCelFile) return;
  DrawFrame(c, r->bDownPressed ? 3 : 1, c->nY - 1);
  if (c->nHeight - kArrow > kArrow) {
    i32 bottom = c->nY - 1;
    // Pieces are stacked upward from the down arrow. At a height of 125 the eleventh reaches 5
    // pixels into the up arrow, so that arrow has to be drawn after them.
    for (i32 k = kArrow; k < c->nHeight - kArrow;) {
      k += kArrow;
      bottom -= kArrow;
      DrawFrame(c, 5, bottom);
    }
  }
  DrawFrame(c, r->bUpPressed ? 2 : 0, c->nY - c->nHeight + 9);
  // The thumb's bottom row, 9 below its top: ThumbTop's example of 35 becomes 19 + 25 = 44 here,
  // so the picture and the hit test agree.
  DrawFrame(c, 4, c->nY - c->nHeight + 19 + static_cast<i32>(static_cast<i64>(c->nHeight - 3 * kArrow) * r->nValue / r->nMaximum));
}

// ---- progress bar ------------------------------------------------------------------------------

ControlRecord* VqWinProgressBarCreate(const std::uintptr_t* args, u32 count) {
  if (count < 4) ErrorHaltWithReason("progress bar: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* r = reinterpret_cast<WinProgressBarRecord*>(VqWinNewControl(sizeof(WinProgressBarRecord), VqWIN_PROGRESSBAR, args));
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
  // A width of 200 at 0.25 fills 50; a fraction above 1 paints past the width.
  const i32 fill = ClampToI32(std::trunc(static_cast<double>(c->nWidth) * r->fValue));
  const i32 right = ClampToI32(static_cast<double>(c->nX) + fill);
  const i32 bottom = ClampToI32(static_cast<double>(c->nY) + c->nHeight);
  DrawFilledRect(c->nX, c->nY, right, bottom, VqWinGetNearestPaletteIndex(255, 0, 0), 5);
}
