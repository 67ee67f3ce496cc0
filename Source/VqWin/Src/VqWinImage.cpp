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

void CheckType(const ControlRecord* control, u32 type) {
  if (!control || control->eType != type) ErrorHaltWithReason("control of the wrong type", "", GetReturnAddress(), __LINE__);
}

bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

// A message that holds only the control: the control goes beside it.
u32 CallBack(ControlRecord* c) {
  MSGPARAMS m{};
  return VqWinRunClick(c, &m);
}

constexpr u32 kNoLight = 0xFFFFFFFFu;
constexpr i32 kCell = 256;

// Cels already reported for a missing frame: one line each.
std::vector<const CelFile*> gReportedCels;

WinImageRecord* Image(ControlRecord* c) {
  CheckType(c, VqWIN_IMAGE);
  return reinterpret_cast<WinImageRecord*>(c);
}

WinImageRecord* NewImage(u32 size, const std::uintptr_t* args) {
  auto* r = static_cast<WinImageRecord*>(MEM_ALLOC(size));
  std::memset(r, 0, size);
  r->head.eType = VqWIN_IMAGE;
  r->head.nX = static_cast<i32>(args[0]);
  r->head.nY = static_cast<i32>(args[1]);
  r->head.nWidth = static_cast<i32>(args[2]);
  r->head.nHeight = static_cast<i32>(args[3]);
  r->head.hCelFile = reinterpret_cast<CelFile*>(args[4]);
  r->nDrawMode = 5;
  return r;
}

bool Inside(i32 px, i32 py, i32 x, i32 bottom, i32 w, i32 h) {
  return x <= px && px < x + w && bottom - h <= py && py < bottom;
}

WinTimerRecord* Timer(ControlRecord* c) {
  CheckType(c, VqWIN_TIMER);
  return reinterpret_cast<WinTimerRecord*>(c);
}

}  // namespace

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
  VqWinControlRegister(&r->head);
  return &r->head;
}

ControlRecord* VqWinFramedImageCreate(const std::uintptr_t* args, u32 count) {
  if (count < 7) ErrorHaltWithReason("framed image: too few creation words", "", GetReturnAddress(), __LINE__);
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
  const i32 cols = (c->nWidth + 255) >> 8;
  const i32 fullRows = ((c->nHeight + 255) >> 8) - 1;
  u32 f = static_cast<u32>(r->nFirstFrame);
  // Full rows top to bottom, then the last row on the bottom edge.
  for (i32 k = 0; k <= fullRows; ++k) {
    const i32 bottom = k < fullRows ? c->nY - c->nHeight + 257 + kCell * k : c->nY;
    for (i32 col = 0; col < cols; ++col)
      VqWinDrawCelFrame(c->hCelFile, f++, c->nX + kCell * col, bottom, static_cast<u32>(r->nDrawMode));
  }
}

void VqWinImageTileRect(CelFile* cel, const GfxClipRect* s, const GfxClipRect* d) {
  const i32 sw = s->right - s->left, sh = s->bottom - s->top;
  const i32 dw = d->right - d->left, dh = d->bottom - d->top;
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;  // an empty cell
  CelContext context{};
  context.hCel = cel;
  if (!VqCMPCelContextIsValid(&context)) {
    VqWinDrawCelFrame(cel, 0, 0, 0, 5);  // reports it
    return;
  }
  if (sw == dw && sh == dh) {
    DrawImageClipped(&context, d->left - s->left, d->bottom - s->bottom + kCell, d, 5);
    return;
  }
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

void VqWinFramedImageDraw(ControlRecord* c) {
  Image(c);
  auto* r = reinterpret_cast<WinFramedImageRecord*>(c);
  if (!c->hCelFile) return;
  const i32 cw = r->nEdgeWidth, ch = r->nEdgeHeight;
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
  const i32 lx = mx - c->nX, ly = my - (c->nY - c->nHeight);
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

// ---- timer ----------------------------------------------------------------------------------

ControlRecord* VqWinTimerCreate(const std::uintptr_t* args, u32 count) {
  if (count < 2) ErrorHaltWithReason("timer: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* t = static_cast<WinTimerRecord*>(MEM_ALLOC(sizeof(WinTimerRecord)));
  std::memset(t, 0, sizeof(WinTimerRecord));
  t->head.eType = VqWIN_TIMER;
  t->nInterval = static_cast<i32>(static_cast<u32>(args[0]));
  t->dwStartTick = PlatGetTickCount();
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

void VqWinTimerSetRepeating(ControlRecord* timer) { Timer(timer)->head.pfTick = VqWinTimerTickRepeat; }

void VqWinTimerDisableSkipKey(ControlRecord* timer) { Timer(timer)->head.pfKeyDown = nullptr; }

void VqWinTimerTickOnce(ControlRecord* timer) {
  WinTimerRecord* t = Timer(timer);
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
  gTimerNextFire = now + static_cast<u32>(t->nInterval);
}

u32 VqWinTimerOnKeyDown(ControlRecord* timer, MSGPARAMS* message) {
  Timer(timer);
  if (message->message == PLAT_WM_CHAR || message->wparam != PLAT_VK_SPACE) return 0;
  CallBack(timer);
  return 1;
}

void VqWinTimerResetSchedule() { gTimerNextFire = 0; }
