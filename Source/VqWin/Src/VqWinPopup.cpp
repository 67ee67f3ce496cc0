/*
 * Runs a single context menu as a modal control. Creating one replaces the menu before it and
 * registers an empty record at the mouse; added rows then widen it and make it grow upward from
 * that point. Its tick turns the mouse position into a hovered row, and drawing and mouse-down
 * both rely on that stored row. Control hooks, where set, take over the active test, the
 * mouse-down and the destruction.
 */
#include "VqWin/Src/VqWinPopup.h"

#include <algorithm>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"

namespace {

PopupRecord* gPopup = nullptr;

[[noreturn]] void Halt(const char* why, int line) { ErrorHaltWithReason(why, "", GetReturnAddress(), line); }

PopupRecord* Popup(ControlRecord* c) {
  if (!c || c->eType != VqWIN_POPUP) Halt("control of the wrong type", __LINE__);
  return reinterpret_cast<PopupRecord*>(c);
}

bool Live(const ControlRecord* c) { return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED); }

void DrawPopup(ControlRecord* c) { VqWinPopupDraw(c); }
void TickPopup(ControlRecord* c) { VqWinPopupTick(c); }

}  // namespace

void VqWinPopupCreate() {
  VqWinPopupDestroy();
  auto* p = static_cast<PopupRecord*>(MEM_ALLOC(sizeof(PopupRecord)));
  std::memset(p, 0, sizeof(PopupRecord));
  p->head.eType = VqWIN_POPUP;
  p->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE | VqWIN_FLAG_MODAL;
  VqWinGetMousePosition(&p->head.nX, &p->head.nY);
  p->head.pfDraw = DrawPopup;
  p->head.pfTick = TickPopup;
  p->hovered = -1;
  VqWinControlRegister(&p->head);
  gPopup = p;
}

u32 VqWinPopupAddItem(const PopupItem* item) {
  if (!gPopup || !item) return 0;
  PopupRecord* p = Popup(&gPopup->head);
  if (p->count >= static_cast<i32>(VqWIN_POPUP_ROWS)) return 0;
  PopupItem& row = p->items[p->count];
  row = *item;
  // Text that fills the array is cut to 63 characters, so measuring and drawing find an end.
  row.text[63] = 0;
  // The width is measured in the font that VqWinPopupDraw selects; another font here would give a
  // box that does not fit its text.
  VqWinSetFont(1);
  p->head.nWidth = std::max(p->head.nWidth, VqWinGetTextWidth(row.text));
  ++p->count;
  p->head.nHeight = VqWIN_POPUP_ROW_HEIGHT * p->count;
  return 1;
}

PopupRecord* VqWinPopupCurrent() { return gPopup; }

u32 VqWinPopupIsActive() {
  if (VqWinGetControlHooks().popupIsActive) return VqWinGetControlHooks().popupIsActive();
  return gPopup && Live(&gPopup->head) ? 1 : 0;
}

u32 VqWinPopupOnMouseDown(MSGPARAMS* m) {
  if (VqWinGetControlHooks().popupOnMouseDown) return VqWinGetControlHooks().popupOnMouseDown(m);
  if (!gPopup) return 0;
  PopupRecord* p = Popup(&gPopup->head);
  if (p->hovered < 0 || p->hovered >= p->count || !p->items[p->hovered].handler) return 0;
  // The record is not touched after this call, so a handler may destroy or replace the popup.
  p->items[p->hovered].handler();
  return 1;
}

void VqWinPopupDestroy() {
  if (VqWinGetControlHooks().popupDestroy) {
    VqWinGetControlHooks().popupDestroy();
    return;
  }
  if (!gPopup) return;
  // Freed at the end of the frame with the other dead controls.
  VqWinControlUnregister(&gPopup->head);
  gPopup = nullptr;
}

u32 VqWinPopupTick(ControlRecord* c) {
  PopupRecord* p = Popup(c);
  if (!Live(c)) return 0;
  p->hovered = -1;
  i32 x = 0, y = 0;
  VqWinGetMousePosition(&x, &y);
  // The bottom edge counts as inside. With three rows and nY 300, y 299 gives row 2 but y 300
  // gives row 3, which no row matches when drawing and which mouse-down rejects.
  if (x >= c->nX && x <= c->nX + c->nWidth && y >= c->nY - c->nHeight && y <= c->nY)
    p->hovered = (y - (c->nY - c->nHeight)) / VqWIN_POPUP_ROW_HEIGHT;
  return 1;
}

u32 VqWinPopupDraw(ControlRecord* c) {
  PopupRecord* p = Popup(c);
  if (!Live(c)) return 0;
  const GfxRect box{c->nX - 5, c->nY - c->nHeight - 5, c->nX + c->nWidth + 5, c->nY + 5};
  DrawRectFrame(&box, 255);
  DrawFilledRect(box.left, box.top, box.right, box.bottom, VqWinGetNearestPaletteIndex(63, 63, 63), 2);
  VqWinSetFont(1);
  // The last row's text sits at nY and earlier ones 20 higher each: with three rows and nY 300
  // they are at 260, 280 and 300.
  for (i32 i = 0; i < p->count; ++i)
    VqWinDrawText(p->items[i].text, c->nX, c->nY - VqWIN_POPUP_ROW_HEIGHT * (p->count - 1 - i), i == p->hovered ? 3 : 0,
                  0);
  return 1;
}
