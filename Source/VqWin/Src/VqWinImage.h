// The passive controls: images, framed and animated images, and the timer
// (an invisible control that calls back after a delay or at intervals).
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "media/VqGfx.h"
#include "VqWin/Src/VqWinMain.h"

// A control's click callback, kept in its callback slot: the control and the
// message it came with (a message holding only the control when the control
// calls back on its own); nonzero = consumed.
using WinControlClickFn = u32 (*)(ControlRecord* control, MSGPARAMS* message);
ControlCallback VqWinClickSlot(WinControlClickFn fn);
// A zeroed record of size bytes with its type and the words x, y, width, height.
ControlRecord* VqWinNewControl(u32 size, u32 type, const std::uintptr_t* xywh);
// Runs the control's click callback; 0 when it has none.
u32 VqWinRunClick(ControlRecord* control, MSGPARAMS* message);

// ---- images ---------------------------------------------------------------------------------

// A caller-owned row; a row whose handler is null ends the table. Coordinates
// are local: x from the image's left edge, bottom y from its top edge.
struct ImageHotSpot {
  i32 nX;
  i32 nBottomY;
  i32 nWidth;
  i32 nHeight;
  ControlMessageFn pfHandler;
};

// Image, framed image and animated image all carry this record type.
struct WinImageRecord {
  ControlRecord head;
  i32 nFirstFrame;
  i32 nDrawMode;
  const ImageHotSpot* pHotSpots;
};

struct WinFramedImageRecord {
  WinImageRecord image;
  i32 nEdgeWidth;
  i32 nEdgeHeight;
};

// The factory's rows. Image: x, y, width, height, cel, click callback,
// hot-spot table, key-down handler. Framed: x, y, width, height, cel, edge
// width, edge height.
ControlRecord* VqWinImageCreate(const std::uintptr_t* args, u32 count);
ControlRecord* VqWinFramedImageCreate(const std::uintptr_t* args, u32 count);
u32 VqWinImageDestroy(ControlRecord* image);
void VqWinImageDraw(ControlRecord* image);
void VqWinFramedImageDraw(ControlRecord* image);
u32 VqWinImageOnMouseDown(ControlRecord* image, MSGPARAMS* message);
u32 VqWinImageSetCel(ControlRecord* image, CelFile* cel, const ImageHotSpot* hotSpots);
u32 VqWinImageSetPosition(ControlRecord* image, i32 x, i32 bottomY);
// Clamped to the cel's frames.
u32 VqWinImageSetFrame(ControlRecord* image, i32 frame);
// Images always draw in mode 5, whatever is asked.
u32 VqWinImageSetDrawMode(ControlRecord* image, i32 mode);
u32 VqWinImageGetFrameCount(ControlRecord* image);
// Source and destination rectangles {left, right, top, bottom}: the same size
// is one clipped draw, else the source cell is tiled and the last tiles clipped.
void VqWinImageTileRect(CelFile* cel, const GfxClipRect* source, const GfxClipRect* dest);
// A frame the cel lacks is skipped (logged once per cel); 1 when drawn.
u32 VqWinDrawCelFrame(CelFile* cel, u32 frame, i32 x, i32 y, u32 mode);
// The control's cel as a grid of 256 x 256 cells over its rectangle, row k
// column c frame first + rowStride k + c.
void VqWinDrawCelGrid(ControlRecord* control, u32 first, i32 rowStride, u32 mode);

// ---- animated image ---------------------------------------------------------------------------

enum : i32 { VqWIN_ANIM_IDLE, VqWIN_ANIM_HOVER, VqWIN_ANIM_OPENING, VqWIN_ANIM_ON, VqWIN_ANIM_CLOSING };

// Caller-owned, five rows by state; the cel variables are read at every use.
struct AnimImageStateRow {
  CelFile* const* ppMainCel;
  CelFile* const* ppOverlayCel;  // may be null
  i32 nOverlayMode;
  i32 nFrameTime;  // 40 ms units; 0 holds the frame
};

struct WinAnimImageRecord {
  ControlRecord head;
  const AnimImageStateRow* pStates;
  i32 nFrameTime;  // without a state table
  u32 dwStartTick;
  i32 nFrame;
  i32 nState;
  i32 nDrawMode;
  ControlMessageFn pfStateChange;  // lParam 1 entering hover, 0 leaving
  i32 bPlaying;
};

// The factory's row: x, y, width, height, cel, frame time, click callback,
// state table, draw mode, state-change callback.
ControlRecord* VqWinAnimImageCreate(const std::uintptr_t* args, u32 count);
void VqWinAnimImageDraw(ControlRecord* image);
u32 VqWinAnimImageOnMouseDown(ControlRecord* image, MSGPARAMS* message);
u32 VqWinAnimImageHitTest(ControlRecord* image, i32 mouseX);
i32 VqWinAnimImageGetState(ControlRecord* image);
// 0 while opening or closing.
u32 VqWinAnimImageClose(ControlRecord* image);
u32 VqWinAnimImageSetPlaying(ControlRecord* image, i32 on);

// ---- timer ----------------------------------------------------------------------------------

struct WinTimerRecord {
  ControlRecord head;
  i32 nInterval;  // whole seconds one-shot, milliseconds repeating
  u32 dwStartTick;
};

// The factory's row: interval, click callback.
ControlRecord* VqWinTimerCreate(const std::uintptr_t* args, u32 count);
u32 VqWinTimerDestroy(ControlRecord* timer);
void VqWinTimerSetRepeating(ControlRecord* timer);
// Space no longer fires it.
void VqWinTimerDisableSkipKey(ControlRecord* timer);
void VqWinTimerTickOnce(ControlRecord* timer);
void VqWinTimerTickRepeat(ControlRecord* timer);
u32 VqWinTimerOnKeyDown(ControlRecord* timer, MSGPARAMS* message);
// All repeating timers share one next-fire time; tests start it afresh.
void VqWinTimerResetSchedule();
