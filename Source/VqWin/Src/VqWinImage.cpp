// The passive controls: images, framed and animated images and the timer.
#include "VqWin/Src/VqWinImage.h"

#include <cstring>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinControls.h"
#include "media/VqCMPCel.h"

namespace {

// One schedule for every repeating timer: the first tick fires at once.
u32 gTimerNextFire = 0;

// The casts in Image, Timer and Anim rest on this check, which also halts on null. Plain, framed
// and animated images share VqWIN_IMAGE, so it cannot tell them apart: the caller must hand each
// function the kind of image it was written for.
void CheckType(const ControlRecord* control, u32 type) {
  if (!control || control->eType != type) ErrorHaltWithReason("control of the wrong type", "", GetReturnAddress(), __LINE__);
}

// Both bits are needed: with either one cleared, VqWinImageDraw draws nothing and
// VqWinImageOnMouseDown lets the press through.
bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

// A message that holds only the control: the control goes beside it.
u32 CallBack(ControlRecord* c) {
  MSGPARAMS m{};
  return VqWinRunClick(c, &m);
}

constexpr u32 kNoLight = 0xFFFFFFFFu;
// Side of the square cells large images are cut into; the + 255 and >> 8 below divide by this same
// size, rounding up.
constexpr i32 kCell = 256;

// Cels already reported for a missing frame: one line each.
std::vector<const CelFile*> gReportedCels;

// The cast works because ControlRecord is the first member, and it suits a framed image too, whose
// record begins with a whole WinImageRecord. An animated image has other fields after the head.
WinImageRecord* Image(ControlRecord* c) {
  CheckType(c, VqWIN_IMAGE);
  return reinterpret_cast<WinImageRecord*>(c);
}

// The size is a parameter so that a framed image can allocate its longer record through the same
// path. Fields not set here stay zero: first frame 0 and no hot spots.
WinImageRecord* NewImage(u32 size, const std::uintptr_t* args) {
  auto* r = reinterpret_cast<WinImageRecord*>(VqWinNewControl(size, VqWIN_IMAGE, args));
  r->head.hCelFile = reinterpret_cast<CelFile*>(args[4]);
  r->nDrawMode = 5;
  return r;
}

// The rectangle is given by its bottom edge and is half-open: x 10, width 5, bottom 20, height 5
// takes in x 10 to 14 and y 15 to 19.
bool Inside(i32 px, i32 py, i32 x, i32 bottom, i32 w, i32 h) {
  return x <= px && px < x + w && bottom - h <= py && py < bottom;
}

WinTimerRecord* Timer(ControlRecord* c) {
  CheckType(c, VqWIN_TIMER);
  return reinterpret_cast<WinTimerRecord*>(c);
}

}  // namespace

// Size must cover the whole derived record, not just the head. Zeroing leaves the callback slots
// null, which the code here reads as "none". The control is not registered yet; each factory does
// that itself.
ControlRecord* VqWinNewControl(u32 size, u32 type, const std::uintptr_t* xywh) {
  auto* c = static_cast<ControlRecord*>(MEM_ALLOC(size));
  std::memset(c, 0, size);
  c->eType = type;
  c->nX = static_cast<i32>(xywh[0]);
  c->nY = static_cast<i32>(xywh[1]);
  c->nWidth = static_cast<i32>(xywh[2]);
  c->nHeight = static_cast<i32>(xywh[3]);
  return c;
}

// The slot has a different function type, so the pointer is cast on the way in and VqWinRunClick
// casts it back before the call. Whatever is stored in pfCallback must therefore have the
// WinControlClickFn signature.
ControlCallback VqWinClickSlot(WinControlClickFn fn) { return reinterpret_cast<ControlCallback>(fn); }

u32 VqWinRunClick(ControlRecord* control, MSGPARAMS* message) {
  if (!control->pfCallback) return 0;
  return reinterpret_cast<WinControlClickFn>(control->pfCallback)(control, message);
}

// ---- images ---------------------------------------------------------------------------------

u32 VqWinDrawCelFrame(CelFile* cel, u32 frame, i32 x, i32 y, u32 mode) {
  CelContext context{};
  context.hCel = cel;
  context.nFrame = frame;
  // Checked before drawing so that a bad frame number costs one log line, not one per redraw. The
  // report is keyed by cel alone, so a second bad frame of the same cel stays silent.
  if (!VqCMPCelContextIsValid(&context)) {
    bool seen = false;
    for (const CelFile* c : gReportedCels) seen = seen || c == cel;
    if (!seen) {
      gReportedCels.push_back(cel);
      LogPrintf("control image: frame %u is not in its cel (%u frames), not drawn", frame,
                cel ? VqCMPCelFileGetFramesPerDir(cel) : 0u);
    }
    return 0;
  }
  DrawImage(&context, x, y, kNoLight, mode, nullptr);
  return 1;
}

ControlRecord* VqWinImageCreate(const std::uintptr_t* args, u32 count) {
  if (count < 8) ErrorHaltWithReason("image: too few creation words", "", GetReturnAddress(), __LINE__);
  WinImageRecord* r = NewImage(sizeof(WinImageRecord), args);
  r->head.pfCallback = reinterpret_cast<ControlCallback>(args[5]);
  r->pHotSpots = reinterpret_cast<const ImageHotSpot*>(args[6]);
  r->head.pfKeyDown = reinterpret_cast<ControlMessageFn>(args[7]);
  r->head.pfDraw = VqWinImageDraw;
  r->head.pfMouseDown = VqWinImageOnMouseDown;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  // Registered last, when the slots and flags are filled in, so the control is complete before
  // anything can reach it through the registry.
  VqWinControlRegister(&r->head);
  return &r->head;
}

ControlRecord* VqWinFramedImageCreate(const std::uintptr_t* args, u32 count) {
  if (count < 7) ErrorHaltWithReason("framed image: too few creation words", "", GetReturnAddress(), __LINE__);
  // This row carries no click callback and no hot spots; both stay null, so a press on the frame
  // ends in VqWinRunClick returning 0.
  auto* r = reinterpret_cast<WinFramedImageRecord*>(NewImage(sizeof(WinFramedImageRecord), args));
  r->nEdgeWidth = static_cast<i32>(args[5]);
  r->nEdgeHeight = static_cast<i32>(args[6]);
  r->image.head.pfDraw = VqWinFramedImageDraw;
  r->image.head.pfMouseDown = VqWinImageOnMouseDown;
  r->image.head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&r->image.head);
  return &r->image.head;
}

u32 VqWinImageDestroy(ControlRecord* image) {
  Image(image);
  return VqWinControlUnregister(image);
}

void VqWinImageDraw(ControlRecord* c) {
  WinImageRecord* r = Image(c);
  if (!Live(c) || !c->hCelFile) return;
  // The stride equals the column count, so consecutive frames fill the grid row by row. A width of
  // 640 gives 3 columns, and the second row starts at first frame + 3.
  VqWinDrawCelGrid(c, static_cast<u32>(r->nFirstFrame), (c->nWidth + 255) >> 8, static_cast<u32>(r->nDrawMode));
}

void VqWinDrawCelGrid(ControlRecord* c, u32 first, i32 rowStride, u32 mode) {
  const i32 cols = (c->nWidth + 255) >> 8;
  // One less than the row count, since the last row is placed by the bottom edge instead. A height
  // of 480 with nY 479 makes 2 rows: the first has its bottom at 479 - 480 + 257 = 256, the second
  // at 479. A height of 0 gives -1 and the loop draws nothing.
  const i32 fullRows = ((c->nHeight + 255) >> 8) - 1;
  // Full rows top to bottom, then the last row on the bottom edge.
  for (i32 k = 0; k <= fullRows; ++k) {
    const i32 bottom = k < fullRows ? c->nY - c->nHeight + 257 + kCell * k : c->nY;
    for (i32 col = 0; col < cols; ++col)
      VqWinDrawCelFrame(c->hCelFile, first + static_cast<u32>(rowStride * k + col), c->nX + kCell * col, bottom, mode);
  }
}

void VqWinImageTileRect(CelFile* cel, const GfxClipRect* s, const GfxClipRect* d) {
  const i32 sw = s->right - s->left, sh = s->bottom - s->top;
  const i32 dw = d->right - d->left, dh = d->bottom - d->top;
  // Arises in a framed image with an edge of 0, or one no wider than its two edges: at width 20
  // with edges of 10 the middle column has no width left.
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;  // an empty cell
  CelContext context{};
  context.hCel = cel;
  if (!VqCMPCelContextIsValid(&context)) {
    VqWinDrawCelFrame(cel, 0, 0, 0, 5);  // reports it
    return;
  }
  if (sw == dw && sh == dh) {
    // The whole cel is placed so that the source cell falls on the destination, and the clip hides
    // the rest. Source 246 to 256 both ways, onto left 90 and bottom 200, puts the cel at x -156
    // with its bottom at 200, so its column 246 lands on 90.
    DrawImageClipped(&context, d->left - s->left, d->bottom - s->bottom + kCell, d, 5);
    return;
  }
  // Rounded up so that a partial tile covers the remainder: a 250 wide destination with a 100 wide
  // source takes 3 tiles, the last clipped to 50. Each tile moves the cel by one source cell and
  // clips to its own slot, which keeps neighbouring parts of the cel out.
  const i32 nx = (dw + sw - 1) / sw, ny = (dh + sh - 1) / sh;
  for (i32 j = 0; j < ny; ++j)
    for (i32 i = 0; i < nx; ++i) {
      GfxClipRect clip{};
      clip.left = d->left + i * sw;
      clip.right = d->right < clip.left + sw ? d->right : clip.left + sw;
      clip.top = d->top + j * sh;
      clip.bottom = d->bottom < clip.top + sh ? d->bottom : clip.top + sh;
      DrawImageClipped(&context, d->left - s->left + i * sw, d->top - s->top + kCell + j * sh, &clip, 5);
    }
}

// Cuts frame 0 into a 3 x 3 grid. Corners have the same size in source and destination and are
// drawn once; the sides and the centre are tiled to fill whatever the control's size leaves
// between them.
void VqWinFramedImageDraw(ControlRecord* c) {
  Image(c);
  auto* r = reinterpret_cast<WinFramedImageRecord*>(c);
  if (!c->hCelFile) return;
  const i32 cw = r->nEdgeWidth, ch = r->nEdgeHeight;
  // With an edge width of 16 the source columns are cut at 0, 16, 240 and 256. A control 300 wide
  // has its own cuts at 0, 16, 284 and 300 from its left, so the 224 wide middle is tiled over
  // 268: one full tile and one clipped to 44.
  const i32 sx[4] = {0, cw, kCell - cw, kCell};
  const i32 sy[4] = {0, ch, kCell - ch, kCell};
  const i32 top = c->nY - c->nHeight;
  const i32 dx[4] = {c->nX, c->nX + cw, c->nX + c->nWidth - cw, c->nX + c->nWidth};
  const i32 dy[4] = {top, top + ch, c->nY - ch, c->nY};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const GfxClipRect source{sx[col], sx[col + 1], sy[row], sy[row + 1]};
      const GfxClipRect dest{dx[col], dx[col + 1], dy[row], dy[row + 1]};
      VqWinImageTileRect(c->hCelFile, &source, &dest);
    }
}

u32 VqWinImageOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  WinImageRecord* r = Image(c);
  if (!Live(c)) return 0;
  i32 mx = 0, my = 0;
  VqWinGetMousePosition(&mx, &my);
  // nY is the bottom edge, so the height is taken off to get the top-left origin that hot-spot
  // rows are written in.
  const i32 lx = mx - c->nX, ly = my - (c->nY - c->nHeight);
  // Rows are tried in table order, so where two overlap the earlier one wins. A hit returns its
  // handler's result even when that is 0; the click callback runs only when no row is hit.
  if (r->pHotSpots) {
    for (const ImageHotSpot* h = r->pHotSpots; h->pfHandler; ++h)
      if (Inside(lx, ly, h->nX, h->nBottomY, h->nWidth, h->nHeight)) return h->pfHandler(c, m);
  }
  return VqWinRunClick(c, m);
}

u32 VqWinImageSetCel(ControlRecord* c, CelFile* cel, const ImageHotSpot* hotSpots) {
  WinImageRecord* r = Image(c);
  c->hCelFile = cel;
  r->pHotSpots = hotSpots;
  return 1;
}

u32 VqWinImageSetPosition(ControlRecord* c, i32 x, i32 bottomY) {
  Image(c);
  c->nX = x;
  c->nY = bottomY;
  return 1;
}

// The clamp reads the cel held now, so set a new cel before its frame. With 4 frames, -1 becomes 0
// and 9 becomes 3; with no cel or no frames the result is 0.
u32 VqWinImageSetFrame(ControlRecord* c, i32 frame) {
  WinImageRecord* r = Image(c);
  const i32 last = c->hCelFile ? static_cast<i32>(VqCMPCelFileGetFramesPerDir(c->hCelFile)) - 1 : 0;
  r->nFirstFrame = frame < 0 ? 0 : frame > last ? (last > 0 ? last : 0) : frame;
  return 1;
}

u32 VqWinImageSetDrawMode(ControlRecord* c, i32) {
  Image(c)->nDrawMode = 5;
  return 1;
}

u32 VqWinImageGetFrameCount(ControlRecord* c) {
  Image(c);
  return c->hCelFile ? VqCMPCelFileGetFramesPerDir(c->hCelFile) : 0;
}

// ---- animated image ---------------------------------------------------------------------------

namespace {

WinAnimImageRecord* Anim(ControlRecord* c) {
  CheckType(c, VqWIN_IMAGE);
  return reinterpret_cast<WinAnimImageRecord*>(c);
}

// Once there is a state table, the cel in the head no longer counts. The result is null when the
// row has no cel variable or that variable holds null.
CelFile* MainCel(const WinAnimImageRecord* r) {
  if (!r->pStates) return r->head.hCelFile;
  CelFile* const* v = r->pStates[r->nState].ppMainCel;
  return v ? *v : nullptr;
}

u32 Frames(CelFile* cel) { return cel ? VqCMPCelFileGetFramesPerDir(cel) : 0; }

// Frame 0 of a cel, or null when it has none.
CelFrame* FirstFrame(CelFile* cel) {
  CelContext context{};
  context.hCel = cel;
  return VqCMPCelContextIsValid(&context) ? VqCMPCelGetFrame(&context) : nullptr;
}

// State, frame and start tick change together because the draw works out the frame from the time
// since the start tick; with an old tick the new state would begin partway through.
void Restart(WinAnimImageRecord* r, i32 state) {
  r->nState = state;
  r->nFrame = 0;
  r->dwStartTick = PlatGetTickCount();
}

// Called at the start of each draw that has a state table, so states move only as the image is
// redrawn. Idle and hover follow the mouse, and the callback runs only on a change between them.
// With 10 frames, opening passes to on, and closing to hover, once the frame reaches 8. A row
// without a main cel counts as 1 frame and passes on at the next draw. After closing, the
// following draw decides whether hover falls back to idle.
void UpdateState(WinAnimImageRecord* r) {
  const i32 n = MainCel(r) ? static_cast<i32>(Frames(MainCel(r))) : 1;
  if (r->nState == VqWIN_ANIM_IDLE || r->nState == VqWIN_ANIM_HOVER) {
    const i32 now = VqWinAnimImageHitTest(&r->head, 0) ? VqWIN_ANIM_HOVER : VqWIN_ANIM_IDLE;
    if (now != r->nState) {
      r->nState = now;
      if (r->pfStateChange) {
        MSGPARAMS m{};
        m.lparam = now == VqWIN_ANIM_HOVER ? 1 : 0;
        r->pfStateChange(&r->head, &m);
      }
    }
  } else if (r->nState == VqWIN_ANIM_OPENING && r->nFrame >= n - 2) {
    Restart(r, VqWIN_ANIM_ON);
  } else if (r->nState == VqWIN_ANIM_CLOSING && r->nFrame >= n - 2) {
    Restart(r, VqWIN_ANIM_HOVER);
  }
  if (r->nFrame > n) {
    r->nFrame = 0;
    r->dwStartTick = PlatGetTickCount();
  }
}

}  // namespace

ControlRecord* VqWinAnimImageCreate(const std::uintptr_t* args, u32 count) {
  if (count < 10) ErrorHaltWithReason("animated image: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* r = reinterpret_cast<WinAnimImageRecord*>(VqWinNewControl(sizeof(WinAnimImageRecord), VqWIN_IMAGE, args));
  r->head.hCelFile = reinterpret_cast<CelFile*>(args[4]);
  r->nFrameTime = static_cast<i32>(args[5]);
  r->head.pfCallback = reinterpret_cast<ControlCallback>(args[6]);
  r->pStates = reinterpret_cast<const AnimImageStateRow*>(args[7]);
  // A mode word of 0 selects the default mode 5.
  r->nDrawMode = args[8] ? static_cast<i32>(args[8]) : 5;
  r->pfStateChange = reinterpret_cast<ControlMessageFn>(args[9]);
  r->bPlaying = 1;
  r->dwStartTick = PlatGetTickCount();
  r->head.pfDraw = VqWinAnimImageDraw;
  r->head.pfMouseDown = VqWinAnimImageOnMouseDown;
  if (r->pStates) r->head.pfHitTest = VqWinAnimImageHitTest;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&r->head);
  return &r->head;
}

// Draws the frame chosen by the previous call and then works out the next one from elapsed time,
// so slow redraws skip frames and do not stretch the animation.
void VqWinAnimImageDraw(ControlRecord* c) {
  WinAnimImageRecord* r = Anim(c);
  if (!c->hCelFile && !r->pStates) return;
  if (r->pStates) UpdateState(r);
  CelFile* main = MainCel(r);
  CelFile* overlay = nullptr;
  i32 overlayMode = 0, frameTime = r->nFrameTime, x = c->nX, y = c->nY;
  if (r->pStates) {
    const AnimImageStateRow& row = r->pStates[r->nState];
    overlay = row.ppOverlayCel ? *row.ppOverlayCel : nullptr;
    overlayMode = row.nOverlayMode;
    frameTime = row.nFrameTime;
  } else if (CelFrame* f = FirstFrame(main)) {
    // Frame 0 lands on the control's corner.
    x -= VqCMPCelGetOffsetX(f);
    y -= VqCMPCelGetOffsetY(f);
  }
  if (main) VqWinDrawCelFrame(main, static_cast<u32>(r->nFrame), x, y, static_cast<u32>(r->nDrawMode));
  if (overlay) VqWinDrawCelFrame(overlay, static_cast<u32>(r->nFrame), x, y, static_cast<u32>(overlayMode));
  const i32 n = static_cast<i32>(Frames(main));
  // The n <= 1 test also protects the modulo by n - 1 below from dividing by zero.
  if (frameTime <= 0 || n <= 1 || !r->bPlaying) return;
  // A frame time of 2 gives 2 * 1000 / 25 = 80 ms per frame. The tick subtraction below is
  // unsigned, so it stays right when the tick counter wraps.
  const u32 period = static_cast<u32>(frameTime) * 1000u / 25u;
  const u32 steps = (PlatGetTickCount() - r->dwStartTick) / period;
  // Opening and closing run once and hold at the last frame, which lets UpdateState see the end.
  // Other states loop over frames 0 to n - 2: with 10 frames, step 9 shows frame 0 again.
  if (r->nState == VqWIN_ANIM_OPENING || r->nState == VqWIN_ANIM_CLOSING)
    r->nFrame = steps < static_cast<u32>(n - 1) ? static_cast<i32>(steps) : n - 1;
  else
    r->nFrame = static_cast<i32>(steps % static_cast<u32>(n - 1));
}

// The area is frame 0 of the current state's cel, not the control's width and height, and the
// mouse is read afresh, so the argument goes unused. The frame's offsets are taken from the mouse
// position, which equals adding them to the rectangle.
u32 VqWinAnimImageHitTest(ControlRecord* c, i32) {
  WinAnimImageRecord* r = Anim(c);
  // A row without a main cel has no rectangle.
  CelFrame* f = FirstFrame(MainCel(r));
  if (!f) return 0;
  i32 mx = 0, my = 0;
  VqWinGetMousePosition(&mx, &my);
  const i32 px = mx - VqCMPCelGetOffsetX(f), py = my - VqCMPCelGetOffsetY(f);
  return Inside(px, py, c->nX, c->nY, static_cast<i32>(VqCMPCelGetWidth(f)), static_cast<i32>(VqCMPCelGetHeight(f)))
             ? 1
             : 0;
}

u32 VqWinAnimImageOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  WinAnimImageRecord* r = Anim(c);
  if (!c->pfCallback) return 0;
  const u32 result = VqWinRunClick(c, m);
  // The state moves only if the callback consumed the click, and it is read after the callback
  // ran: if that already called VqWinAnimImageClose, the state is closing and is not restarted
  // here. Clicks while idle, opening or closing reach the callback but change no state.
  if (result) {
    if (r->nState == VqWIN_ANIM_ON) Restart(r, VqWIN_ANIM_CLOSING);
    else if (r->nState == VqWIN_ANIM_HOVER) Restart(r, VqWIN_ANIM_OPENING);
  }
  return result;
}

i32 VqWinAnimImageGetState(ControlRecord* c) { return Anim(c)->nState; }

u32 VqWinAnimImageClose(ControlRecord* c) {
  WinAnimImageRecord* r = Anim(c);
  if (r->nState == VqWIN_ANIM_ON) {
    Restart(r, VqWIN_ANIM_CLOSING);
    return 1;
  }
  // Idle and hover give 1 because nothing is open. A 0 means a run is in progress and the request
  // had no effect, so the caller has to ask again later.
  return r->nState == VqWIN_ANIM_OPENING || r->nState == VqWIN_ANIM_CLOSING ? 0 : 1;
}

// Stops only the frame count; hover is still tracked, but an opening or closing run cannot reach
// its end. The start tick is left alone, so playing resumes at the frame the clock has reached by
// then.
u32 VqWinAnimImageSetPlaying(ControlRecord* c, i32 on) {
  Anim(c)->bPlaying = on;
  return 1;
}

// ---- timer ----------------------------------------------------------------------------------

ControlRecord* VqWinTimerCreate(const std::uintptr_t* args, u32 count) {
  if (count < 2) ErrorHaltWithReason("timer: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* t = static_cast<WinTimerRecord*>(MEM_ALLOC(sizeof(WinTimerRecord)));
  std::memset(t, 0, sizeof(WinTimerRecord));
  t->head.eType = VqWIN_TIMER;
  t->nInterval = static_cast<i32>(static_cast<u32>(args[0]));
  t->dwStartTick = PlatGetTickCount();
  // Every timer starts as a one-shot that the space key can also fire; the two setters below
  // change that after creation.
  t->head.pfTick = VqWinTimerTickOnce;
  t->head.pfKeyDown = VqWinTimerOnKeyDown;
  t->head.pfCallback = reinterpret_cast<ControlCallback>(args[1]);
  t->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&t->head);
  return &t->head;
}

u32 VqWinTimerDestroy(ControlRecord* timer) {
  Timer(timer);
  return VqWinControlUnregister(timer);
}

// Swapping the tick also changes the unit of the interval given at creation: 5 means seconds to
// the one-shot tick and milliseconds to this one.
void VqWinTimerSetRepeating(ControlRecord* timer) { Timer(timer)->head.pfTick = VqWinTimerTickRepeat; }

void VqWinTimerDisableSkipKey(ControlRecord* timer) { Timer(timer)->head.pfKeyDown = nullptr; }

void VqWinTimerTickOnce(ControlRecord* timer) {
  WinTimerRecord* t = Timer(timer);
  // Example for the test below: started at 1900 ms with interval 2, the start counts as second 1,
  // so it first fires at 4000 ms, when 4 - 1 exceeds 2.
  if (!Live(timer)) return;
  // Whole seconds on each side, compared unsigned; nothing resets, so it
  // keeps firing until the owner ends it.
  if (PlatGetTickCount() / 1000 - t->dwStartTick / 1000 > static_cast<u32>(t->nInterval)) CallBack(timer);
}

void VqWinTimerTickRepeat(ControlRecord* timer) {
  WinTimerRecord* t = Timer(timer);
  const u32 now = PlatGetTickCount();
  if (now < gTimerNextFire) return;
  CallBack(timer);
  // Counted from the time read before the callback, so the time the callback takes does not
  // lengthen the period.
  gTimerNextFire = now + static_cast<u32>(t->nInterval);
}

u32 VqWinTimerOnKeyDown(ControlRecord* timer, MSGPARAMS* message) {
  Timer(timer);
  // On Windows one press of space yields both a key-down and a character message, each with 32 in
  // wparam; leaving out the character keeps a press from firing twice.
  if (message->message == PLAT_WM_CHAR || message->wparam != PLAT_VK_SPACE) return 0;
  CallBack(timer);
  return 1;
}

void VqWinTimerResetSchedule() { gTimerNextFire = 0; }
