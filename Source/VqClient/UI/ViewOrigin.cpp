// The world view's origin and shift.
#include "VqClient/UI/ViewOrigin.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "media/VqGfx.h"

namespace {

// Both are written by ViewSetShiftMode alone and start as the uncovered view.
u32 gMode = 0;
i32 gShift = 0;
i32 gRawX = 0, gRawY = 0;

void ScreenSize(i32* w, i32* h) {
  *w = 640;
  *h = 480;
  ClientGetScreenSize(w, h);
}

}  // namespace

u32 ViewGetShiftMode() { return gMode; }
i32 ViewGetShift() { return gShift; }

void ViewSetShiftMode(u32 mode) {
  gMode = mode;
  i32 w, h;
  ScreenSize(&w, &h);
  // At a screen width of 800, mode 1 gives -200 and mode 2 gives 200.
  if (mode == 0 || mode == 3) gShift = 0;
  if (mode == 1) gShift = -(w / 4);
  if (mode == 2) gShift = w / 4;
  VqGfxSetViewShift(gShift);
  // A view size of 0 or less falls back to the screen's, less 40 rows in height.
  const i32 viewW = ViewGetWidth() > 0 ? ViewGetWidth() : w;
  const i32 viewH = ViewGetHeight() > 0 ? ViewGetHeight() : h - 40;
  const i32 q = viewW / 4;
  if (ClientView* view = ViewGetClientView()) {
    switch (mode) {
      case 1:
        ViewSetRect(view, -q, 0, viewW - q, viewH);
        break;
      case 2:
        ViewSetRect(view, q, 0, viewW + q, viewH);
        break;
      default:
        ViewSetRect(view, 0, 0, viewW, viewH);
        break;
    }
  }
  if (mode == 3) ClientClearMouseHeld();
}

// The shift is subtracted, so at -200 the origin grows by 200 and units land 200 pixels further
// left.
i32 ViewGetOriginX() { return gRawX - gShift; }
i32 ViewGetOriginY() { return gRawY - 8; }
i32 ViewGetRawOriginX() { return gRawX; }
i32 ViewGetRawOriginY() { return gRawY; }

void ViewUpdateOrigin() {
  Unit* unit = GetPlayerUnit();
  // Without a player unit the last origin stays in force.
  if (!unit) return;
  i32 w, h;
  ScreenSize(&w, &h);
  gRawX = UnitGetPixelX(unit) - w / 2;
  gRawY = UnitGetPixelY(unit) - h / 2 + 16;
  ViewApplyShake(&gRawX, &gRawY);
}

void ViewScreenToWorld(i32* x, i32* y) {
  if (!x || !y) ERROR_HALT(__LINE__);
  if (VqGfxIsPerspectiveOn()) {
    i32 w, h;
    ScreenSize(&w, &h);
    const i32 half = w / 2;
    *y -= *y / 40;
    // Uses the y reduced just above. With width 800, the point (600, 400) first becomes y 390,
    // then x gains (40 - 97) * 200 / 400 = -28 and ends at 572.
    if (half > 0) *x += (40 - *y / 4) * (*x - half) / half;
  }
  *x += ViewGetOriginX();
  *y += gRawY;
  DungeonScreenToGameCoords(x, y);
}
