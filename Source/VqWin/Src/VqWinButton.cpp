// The push button.
#include "VqWin/Src/VqWinButton.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/StringTable.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinState.h"
#include "media/VqSoundFast.h"

namespace {

constexpr FontId kFontLarge = 9;   // 35 high and up
constexpr FontId kFontSmall = 10;  // the rest
constexpr u32 kLabelBlend = 4;

// The cast works because the control head is the first member of the button record. A null control
// or one of another type halts here, before a field is read through the wrong layout.
WinButtonRecord* Button(ControlRecord* c) {
  if (!c || c->eType != VqWIN_BUTTON) ErrorHaltWithReason("control of the wrong type", "", GetReturnAddress(), __LINE__);
  return reinterpret_cast<WinButtonRecord*>(c);
}

bool Live(const ControlRecord* c) {
  return (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED);
}

bool Plain(const WinButtonRecord* r) { return !(r->nStyle & (VqWIN_BUTTON_STICKY | VqWIN_BUTTON_TOGGLE)); }

bool PressedLook(const WinButtonRecord* r) { return (r->bDown && r->bShownDown) || r->nKeyPress != 0; }

// Click callbacks may free controls: only the dispatcher, which holds the
// dead list, may reach them.
u32 Click(ControlRecord* c, MSGPARAMS* m) {
  // Without a callback nothing can be freed, so the check for a held dead list is skipped.
  if (!c->pfCallback) return 0;
  if (sgtWindowData.deadChildrenLocked <= 0)
    ErrorHaltWithReason("deadChildrenLocked > 0", "", GetReturnAddress(), __LINE__);
  return VqWinRunClick(c, m);
}

// Runs with the dead list held, as the dispatcher would.
template <typename Fn>
u32 Locked(Fn fn) {
  // A counter and not a flag, so a call made inside another one does not release the list early.
  ++sgtWindowData.deadChildrenLocked;
  const u32 result = fn();
  --sgtWindowData.deadChildrenLocked;
  return result;
}

void CopyLabel(WinButtonRecord* r, const char16_t* text) {
  u32 n = 0;
  if (text)
    for (; n < VqWIN_BUTTON_LABEL_MAX - 1 && text[n]; ++n) r->szLabel[n] = text[n];
  r->szLabel[n] = 0;
}

// Text wider than the button starts at its left edge instead of being centred past it. With width
// 100, a text of 60 starts 20 in and one of 120 starts at x.
i32 Left(i32 x, i32 width, const char16_t* text) {
  const i32 spare = (width - VqWinGetTextWidth(text)) / 2;
  return x + (spare > 0 ? spare : 0);
}

void DrawLabel(WinButtonRecord* r, i32 adjust) {
  const ControlRecord& c = r->head;
  VqWinSetFont(r->nFont);
  const i32 fh = static_cast<i32>(VqWinGetFontHeight());
  const i32 dx = PressedLook(r) ? -2 : 0, dy = PressedLook(r) ? 2 : 0;
  if (r->nStyle & VqWIN_BUTTON_TWOLINES) {
    const i32 q = (c.nHeight - fh) / 3;
    const char16_t* second = StringTableGetString(static_cast<u16>(r->nSecondLineId));
    VqWinDrawTextBlend(second, Left(c.nX, c.nWidth, second) + dx, c.nY - q + adjust + dy, r->dwLabelColor, 0,
                       kLabelBlend);
    VqWinDrawTextBlend(r->szLabel, Left(c.nX, c.nWidth, r->szLabel) + dx, c.nY - 2 * q + adjust + dy, r->dwLabelColor,
                       0, kLabelBlend);
    return;
  }
  // The button's y is its bottom edge, so the label moves up by half the spare height. With height
  // 35, font height 15 and adjust 4 it is drawn 6 above y, or 4 above while pressed.
  VqWinDrawTextBlend(r->szLabel, Left(c.nX, c.nWidth, r->szLabel) + dx, c.nY - (c.nHeight - fh) / 2 + adjust + dy,
                     r->dwLabelColor, 0, kLabelBlend);
}

}  // namespace

ControlRecord* VqWinButtonCreate(const std::uintptr_t* args, u32 count) {
  if (count < 11) ErrorHaltWithReason("button: too few creation words", "", GetReturnAddress(), __LINE__);
  auto* r = reinterpret_cast<WinButtonRecord*>(VqWinNewControl(sizeof(WinButtonRecord), VqWIN_BUTTON, args));
  r->head.hCelFile = reinterpret_cast<CelFile*>(args[4]);
  r->head.pfCallback = reinterpret_cast<ControlCallback>(args[5]);
  r->nHotKey = static_cast<i32>(args[6]);
  r->nBaseFrame = static_cast<i32>(args[7]);
  r->nStyle = static_cast<i32>(args[8]);
  if (const u16 id = static_cast<u16>(args[9])) CopyLabel(r, StringTableGetString(id));
  r->pfHover = reinterpret_cast<ControlMessageFn>(args[10]);
  const i32 w = r->head.nWidth, h = r->head.nHeight;
  // The picture is tiled in steps of 256, so a large button takes several frames per state. A 272
  // by 35 button needs 2 x 1 = 2 frames: its pressed look starts at base + 2 and its disabled one
  // at base + 4.
  r->nFramesPerState = ((w + 255) / 256) * ((h + 255) / 256);
  r->nDisabledOffset = r->nStyle & VqWIN_BUTTON_DISABLEDCEL ? 2 * r->nFramesPerState : 0;
  r->head.pfDraw = VqWinButtonDraw;
  r->head.pfMouseDown = VqWinButtonOnMouseDown;
  r->head.pfMouseUp = VqWinButtonOnMouseUp;
  if (r->nHotKey) r->head.pfKeyDown = VqWinButtonOnKeyDown;
  r->head.dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  VqWinControlRegister(&r->head);
  return &r->head;
}

u32 VqWinButtonDestroy(ControlRecord* button) {
  Button(button);
  return VqWinControlUnregister(button);
}

u32 VqWinButtonIsDown(ControlRecord* button) {
  const WinButtonRecord* r = Button(button);
  return r->bDown && r->bShownDown ? 1 : 0;
}

// A release leaves sticky and toggle buttons as they are, so a sticky one stays down until this
// clears it.
void VqWinButtonSetDown(ControlRecord* button, i32 down) {
  WinButtonRecord* r = Button(button);
  r->bDown = r->bShownDown = down;
}

void VqWinButtonSetLabel(ControlRecord* button, FontId font, const char16_t* text, u32 color) {
  WinButtonRecord* r = Button(button);
  r->nFont = font;
  CopyLabel(r, text);
  r->dwLabelColor = color;
}

void VqWinButtonSetLabelId(ControlRecord* button, FontId font, u16 stringId, u32 color) {
  VqWinButtonSetLabel(button, font, StringTableGetString(stringId), color);
}

void VqWinButtonSetSecondLineId(ControlRecord* button, u16 stringId) { Button(button)->nSecondLineId = stringId; }

void VqWinButtonSetRect(ControlRecord* button, i32 x, i32 y, i32 width, i32 height) {
  Button(button);
  button->nX = x;
  button->nY = y;
  button->nWidth = width;
  button->nHeight = height;
}

void VqWinButtonSetBaseFrame(ControlRecord* button, i32 frame) { Button(button)->nBaseFrame = frame; }

// Left and top edges count, right and bottom do not. With y 100 and height 20 the rows are 80 to
// 99.
u32 VqWinButtonHitTest(ControlRecord* button, i32 px, i32 py) {
  const ControlRecord* c = &Button(button)->head;
  return c->nX <= px && px < c->nX + c->nWidth && c->nY - c->nHeight <= py && py < c->nY ? 1 : 0;
}

namespace {
u32 HitsMouse(ControlRecord* c) {
  i32 mx = 0, my = 0;
  VqWinGetMousePosition(&mx, &my);
  return VqWinButtonHitTest(c, mx, my);
}
}  // namespace

void VqWinButtonDraw(ControlRecord* c) {
  WinButtonRecord* r = Button(c);
  i32 f = r->nBaseFrame;
  if (Live(c)) {
    // A held plain button looks pressed only while the cursor is on it.
    if (r->bDown) r->bShownDown = Plain(r) ? static_cast<i32>(HitsMouse(c)) : 1;
    if (PressedLook(r)) f += r->nFramesPerState;
  } else {
    f += r->nDisabledOffset;
  }
  if (c->dwFlags & VqWIN_FLAG_VISIBLE) {
    if (c->hCelFile) {
      // A disabled button without its own image has offset 0 and shows the normal frame, so mode 1
      // in place of 5 is what sets it apart.
      const u32 mode = !(c->dwFlags & VqWIN_FLAG_ENABLED) && !(r->nStyle & VqWIN_BUTTON_DISABLEDCEL) ? 1 : 5;
      // Rows of a button's cel are 4 frames apart whatever its width.
      VqWinDrawCelGrid(c, static_cast<u32>(f), 4, mode);
    }
    i32 adjust = 1;
    // Height 35 and up gives 4, exactly 32 gives 3, other heights above 20 give 2 and the rest
    // keep 1.
    if (c->nHeight >= 35) adjust = 4;
    else if (c->nHeight == 32) adjust = 3;
    else if (c->nHeight > 20) adjust = 2;
    r->nFont = c->nHeight >= 35 ? kFontLarge : kFontSmall;
    r->dwLabelColor = 0;
    if (r->szLabel[0]) DrawLabel(r, adjust);
  }
  // After the look of a keyboard press the button is up: with shown down
  // left at 1 the next release anywhere would click it again.
  if (r->nKeyPress == 2) {
    r->nKeyPress = 0;
    r->bShownDown = 0;
  } else if (r->nKeyPress == 1) {
    r->nKeyPress = 2;
  }
  if (r->pfHover) {
    // Under a modal layer the button reports no hover, wherever the cursor is. The callback comes
    // last, when the draw has finished with the record.
    r->bHovered = VqWinGetModalLayer() ? 0 : static_cast<i32>(HitsMouse(c));
    MSGPARAMS m{};
    m.lparam = static_cast<PlatLParam>(r->bHovered);
    Locked([&] { return r->pfHover(c, &m); });
  }
}

u32 VqWinButtonOnMouseDown(ControlRecord* c, MSGPARAMS* m) {
  WinButtonRecord* r = Button(c);
  if (!Live(c)) return 0;
  if (r->nStyle & VqWIN_BUTTON_TOGGLE) {
    r->bDown = !r->bDown;
    r->bShownDown = !r->bShownDown;
  } else {
    // A button already down takes the press without sound or click, so a sticky one runs its
    // callback once per setting.
    if (r->bDown && r->bShownDown) return 1;
    r->bDown = r->bShownDown = 1;
  }
  if (!(r->nStyle & VqWIN_BUTTON_SILENT)) VqSoundUiPlay(VqWIN_BUTTON_SOUND);
  // Sticky and toggle buttons click here; a plain one waits for the release, which can still be
  // cancelled by moving off it.
  if (!Plain(r)) Click(c, m);
  return 1;
}

u32 VqWinButtonOnMouseUp(ControlRecord* c, MSGPARAMS* m) {
  WinButtonRecord* r = Button(c);
  // Kept from the free list while it runs: the callback may destroy it.
  c->dwFlags |= VqWIN_FLAG_INCLICK;
  u32 result = 0;
  if (Live(c) && Plain(r)) {
    r->bDown = 0;
    // Shown down holds what the last draw found, so a release after the cursor left gives no
    // click. Down is already 0, so the callback sees the button as up.
    if (r->bShownDown) result = Click(c, m);
    r->bShownDown = 0;
  }
  c->dwFlags &= ~VqWIN_FLAG_INCLICK;
  return result;
}

namespace {
// The keyboard's press: the look for two draws, a press with the message and
// a release with a message holding only the button.
u32 KeyPress(ControlRecord* c, MSGPARAMS* m) {
  Button(c)->nKeyPress = 1;
  // No draw runs between a plain button's press and release, so shown down is still 1 and the
  // click happens wherever the cursor is.
  const u32 result = Locked([&] { return VqWinButtonOnMouseDown(c, m); });
  MSGPARAMS up{};
  Locked([&] { return VqWinButtonOnMouseUp(c, &up); });
  return result;
}
}  // namespace

u32 VqWinButtonOnKeyDown(ControlRecord* c, MSGPARAMS* m) {
  const WinButtonRecord* r = Button(c);
  // A character message carries a character code, not a virtual key: 'p' is 112, the same number
  // as the F1 key, and would fire an F1 button.
  if (m->message == PLAT_WM_CHAR || static_cast<i32>(m->wparam) != r->nHotKey) return 0;
  return KeyPress(c, m);
}

u32 VqWinButtonPress(ControlRecord* button, MSGPARAMS* message) {
  if (auto hook = VqWinGetControlHooks().buttonPress) return hook(button, message);
  KeyPress(button, message);
  return 0;
}

u32 VqWinButtonOnWheel(MSGPARAMS* message, ControlRecord* button, i32 steps) {
  if (auto hook = VqWinGetControlHooks().buttonOnWheel) return hook(message, button, steps);
  (void)message;
  WinButtonRecord* r = Button(button);
  if (!Live(button) || r->bDown || r->bShownDown) return 0;
  if ((steps > 0 && (r->nStyle & VqWIN_BUTTON_WHEELUP)) || (steps < 0 && (r->nStyle & VqWIN_BUTTON_WHEELDOWN))) {
    MSGPARAMS m{};
    // The notch runs the callback directly, with an empty message and neither sound nor pressed
    // look.
    Locked([&] { return Click(button, &m); });
  }
  return 0;
}
