// The window library's core: the control factory and lists, flags, focus and
// the modal layer, the menus' message and frame loop and the input dispatch.
#include "VqWin/Src/VqWinMain.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinState.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"

// Keeps the menus' controls and carries frames and input to them, all through the shared state in
// sgtWindowData. The factory turns a creation row into arguments for a creator, and registered
// controls form a live list whose order is that of drawing and of input. Destroying a control
// parks its record on a free list, which is emptied at the end of a frame unless a handler is
// still running. The loop handles waiting messages first and draws when a frame is due. Input
// starts at the modal layer if one is set, otherwise at the head of the list.
WindowData sgtWindowData{};
u32 gWinLoopRunning = 1;
u32 gWinAppActive = 1;
u32 gWinOwnCursor = 0;
u32 gWinScreenshotNumber = 1;

namespace {

constexpr u32 kFrameMs = 40;
constexpr u32 kCelWord = 8;  // stands for the cel file in a creator's argument list

// Word numbers count from 1, and word 1, the type, is in no row. A row with eleven words has no
// closing 0 and ends with the array.
struct CreatorRow {
  ControlCreator create;
  u8 words[11];  // word numbers, 0 ends the list
};

// The factory's rows: which words each creator gets, in its order.
const CreatorRow kCreators[VqWIN_TYPE_COUNT] = {
    {nullptr, {}},
    {VqWinEditBoxCreate, {2, 3, 4, 5, 6, 7, kCelWord, 10, 9, 12, 11}},
    {VqWinImageCreate, {2, 3, 4, 5, kCelWord, 9, 10, 11}},
    {VqWinAnimImageCreate, {2, 3, 4, 5, kCelWord, 6, 9, 10, 7, 11}},
    {VqWinTextBoxCreate, {2, 3, 4, 5, 6, 7, kCelWord, 9, 12, 11, 10}},
    {VqWinScrollbarCreate, {2, 3, 4, 5, kCelWord, 9}},
    {VqWinButtonCreate, {2, 3, 4, 5, kCelWord, 9, 6, 10, 12, 7, 11}},
    {VqWinListCreate, {2, 3, 4, 5, 10, 11}},
    {VqWinTimerCreate, {2, 9}},
    {VqWinSmackCreate, {2, 3, 4, 5, 9}},
    {VqWinProgressBarCreate, {2, 3, 4, 5}},
    {nullptr, {}},  // popups are made by their own module
    {VqWinAccountListCreate, {2, 3, 4, 5, 12, 11}},
    {VqWinFramedImageCreate, {2, 3, 4, 5, kCelWord, 6, 7}},
};

// By record type; 3 and 13 are never reached (their records are of type 2).
const ControlDestroyer kDestroyers[VqWIN_TYPE_COUNT] = {
    nullptr,
    VqWinEditBoxDestroy,
    VqWinImageDestroy,
    VqWinAnimImageDestroy,
    VqWinTextBoxDestroy,
    VqWinScrollbarDestroy,
    VqWinButtonDestroy,
    VqWinListDestroy,
    VqWinTimerDestroy,
    VqWinSmackDestroy,
    VqWinProgressBarDestroy,
    nullptr,
    VqWinAccountListDestroy,
    VqWinImageDestroy,
};

WindowData& W() { return sgtWindowData; }

void CheckControl(ControlRecord* control) {
  if (!control) ErrorHaltWithReason("ptChild != NULL", "", GetReturnAddress(), __LINE__);
}

// Input goes to the modal layer, or to the whole list.
ControlRecord* InputStart() { return W().modalFirst ? W().modalFirst : W().liveHead; }

// While the counter is above 0 VqWinFreeDeadControls frees nothing, so a handler may destroy its
// own control and the caller can still read the record afterwards. Being a counter, it allows
// nested calls.
u32 CallLocked(ControlMessageFn fn, ControlRecord* control, MSGPARAMS* m) {
  ++W().deadChildrenLocked;
  u32 result = fn(control, m);
  --W().deadChildrenLocked;
  return result;
}

void Handled(MSGPARAMS* m) {
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

// nY is the bottom edge and lies outside: nY 200 with height 50 covers 150 to 199. A control's own
// test replaces the rectangle and gets only the x position.
bool IsHit(ControlRecord* c) {
  if (c->pfHitTest) return c->pfHitTest(c, W().mouseX) != 0;
  return c->nX <= W().mouseX && W().mouseX < c->nX + c->nWidth && c->nY - c->nHeight <= W().mouseY &&
         W().mouseY < c->nY;
}

// Controls registered later are drawn over earlier ones. The flag decides only the drawing pass;
// which controls get input depends on modalFirst.
void DrawControls(u32 modal) {
  for (ControlRecord* c = W().liveHead; c; c = c->pNext)
    if (((c->dwFlags & VqWIN_FLAG_MODAL) != 0) == (modal != 0) && c->pfDraw) c->pfDraw(c);
}

void DrawBackground(i32 screenHeight) {
  CelFile* cel = W().backgroundCel;
  if (!cel) return;
  const u32 frames = VqCMPCelFileGetFramesPerDir(cel);
  // The picture is cut into 256-pixel tiles, four across and three down, placed by their bottom
  // edges. Frame 6 goes to column 2 of row 1, at x 512 and y 512. The limit of 12 also keeps f / 4
  // inside rowBottom.
  const i32 rowBottom[3] = {256, 512, screenHeight - 1};
  CelContext context{};
  context.hCel = cel;
  for (u32 f = 0; f < 12 && f < frames; ++f) {
    context.nFrame = f;
    DrawImage(&context, 256 * static_cast<i32>(f % 4), rowBottom[f / 4], 255, 5, nullptr);
  }
}

void DrawCursor() {
  if (!W().cursorCel || !gWinOwnCursor) return;
  CelContext context{};
  context.hCel = W().cursorCel;
  context.nFrame = W().cursorFrame;
  W().cursorDrawnX = W().mouseX > 0 ? W().mouseX : 0;
  W().cursorDrawnY = (W().mouseY > 0 ? W().mouseY : 0) - 1;
  DrawImage(&context, W().cursorDrawnX, W().cursorDrawnY, 255, 5, nullptr);
}

// The member pointer lets characters and key presses share this walk. A focused edit box is asked
// first, but not when it lies behind the modal layer; then the controls are asked in order until
// one returns non-zero. The message counts as handled even if nobody wanted it.
void KeyDispatch(MSGPARAMS* m, ControlMessageFn ControlRecord::*routine, u32 (*editBox)(ControlRecord*, MSGPARAMS*)) {
  ControlRecord* focus = W().focus;
  if (focus && focus->eType == VqWIN_EDITBOX && VqWinIsInModalLayer(focus)) {
    ++W().deadChildrenLocked;
    u32 consumed = editBox(focus, m);
    --W().deadChildrenLocked;
    if (consumed) {
      Handled(m);
      return;
    }
  }
  for (ControlRecord* c = InputStart(); c; c = c->pNext)
    if (c->*routine && CallLocked(c->*routine, c, m)) break;
  Handled(m);
}

// How far the mouse lies outside a scroll bar on each axis (0 when within).
void Offsets(const ControlRecord* s, i64* dx, i64* dy) {
  // Signed distances: for a bar at x 300 with width 10, a mouse at 250 gives -50 and one at 330
  // gives 20. They are 64 bits wide because VqWinNearerScrollbar squares them.
  const i64 mx = W().mouseX, my = W().mouseY;
  *dx = mx < s->nX ? mx - s->nX : mx >= s->nX + s->nWidth ? mx - (s->nX + s->nWidth) : 0;
  *dy = my < s->nY - s->nHeight ? my - (s->nY - s->nHeight) : my >= s->nY ? my - s->nY : 0;
}

}  // namespace

// ---- controls ----------------------------------------------------------------------------

ControlRecord* VqWinCreateControl(const ControlCreateInfo* info) {
  if (!info) return nullptr;
  const std::uintptr_t type = info->word[0];
  // A type without a creator is refused here, so a hook cannot supply one for it.
  if (type == 0 || type >= VqWIN_TYPE_COUNT || !kCreators[type].create) return nullptr;
  // Word 8 is the address of a variable holding the cel, read at this moment, so the variable must
  // be filled before the control is created.
  CelFile* const* celVariable = reinterpret_cast<CelFile* const*>(info->word[7]);
  const std::uintptr_t cel = celVariable ? reinterpret_cast<std::uintptr_t>(*celVariable) : 0;
  std::uintptr_t args[11];
  u32 n = 0;
  for (u8 w : kCreators[type].words) {
    if (!w) break;
    // For a list, words 2, 3, 4, 5, 10 and 11 become args[0] to args[5] and n is 6, the least that
    // VqWinListCreate accepts.
    args[n++] = w == kCelWord ? cel : info->word[w - 1];
  }
  const ControlCreator hook = VqWinControlCreateHook(static_cast<u32>(type));
  return (hook ? hook : kCreators[type].create)(args, n);
}

u32 VqWinDestroyControl(ControlRecord** control) {
  if (!control) return 0;
  // The caller's pointer is cleared before the destroyer runs, and also when 0 is returned.
  ControlRecord* c = *control;
  *control = nullptr;
  if (!c || c->eType >= VqWIN_TYPE_COUNT || !kDestroyers[c->eType]) return 0;
  return kDestroyers[c->eType](c);
}

u32 VqWinControlRegister(ControlRecord* control) {
  // The control must not be on the list yet: registering it twice would link it to itself, and
  // walks over the list would never end.
  control->pNext = nullptr;
  ControlRecord** tail = &W().liveHead;
  while (*tail) tail = &(*tail)->pNext;
  *tail = control;
  return 1;
}

u32 VqWinControlUnregister(ControlRecord* control) {
  // Drops each reference the shared state holds to the control, since its memory will be freed
  // later.
  if (W().focus == control) W().focus = nullptr;
  if (W().requestedFocus == control) W().requestedFocus = nullptr;
  if (W().escapeButton == control) W().escapeButton = nullptr;
  // Only the loss of the layer's first control ends the layer; input then goes to the whole list
  // again.
  if (W().modalFirst == control) {
    W().modalFirst = nullptr;
    W().dim = 0;
  }
  if (!W().liveHead) return 0;
  for (ControlRecord** p = &W().liveHead; *p; p = &(*p)->pNext) {
    if (*p == control) {
      *p = control->pNext;
      // Must follow the unlinking, because it clears control->pNext. A control that was not on the
      // live list is not put on the free list.
      VqWinControlToFreeList(control);
      break;
    }
  }
  return 1;
}

// Only the record itself is freed later, so a destroyer must release whatever else the control
// owns.
void VqWinControlToFreeList(ControlRecord* control) {
  control->pNext = nullptr;
  ControlRecord** tail = &W().freeHead;
  while (*tail) tail = &(*tail)->pNext;
  *tail = control;
}

u32 VqWinFreeDeadControls() {
  if (W().deadChildrenLocked > 0) return 1;
  // Frees from the head and stops at the first record with the given bit set; those behind it wait
  // for a later pass or call. An enabled head without VqWIN_FLAG_INCLICK survives the first pass
  // and goes in the second.
  auto freeHeadWhile = [](u32 clearBit) {
    while (W().freeHead && !(W().freeHead->dwFlags & clearBit)) {
      ControlRecord* dead = W().freeHead;
      W().freeHead = dead->pNext;
      MEM_FREE(dead);
    }
  };
  freeHeadWhile(VqWIN_FLAG_ENABLED);
  freeHeadWhile(VqWIN_FLAG_INCLICK);
  return 1;
}

void VqWinSetControlEnabled(ControlRecord* control, u32 on) {
  if (!control) return;
  if (on) control->dwFlags |= VqWIN_FLAG_ENABLED;
  else control->dwFlags &= ~VqWIN_FLAG_ENABLED;
}

// Returns the masked bit, not 1, so test it against 0. A null control halts here, while
// VqWinSetControlEnabled ignores it.
u32 VqWinIsControlEnabled(ControlRecord* control) {
  CheckControl(control);
  return control->dwFlags & VqWIN_FLAG_ENABLED;
}

void VqWinSetControlVisible(ControlRecord* control, u32 on) {
  CheckControl(control);
  if (on) control->dwFlags |= VqWIN_FLAG_VISIBLE;
  else control->dwFlags &= ~VqWIN_FLAG_VISIBLE;
}

u32 VqWinIsControlVisible(ControlRecord* control) {
  CheckControl(control);
  return control->dwFlags & VqWIN_FLAG_VISIBLE;
}

void VqWinSetControlModal(ControlRecord* control, u32 on) {
  if (!control) return;
  if (on) control->dwFlags |= VqWIN_FLAG_MODAL;
  else control->dwFlags &= ~VqWIN_FLAG_MODAL;
}

u32 VqWinSetControlCel(ControlRecord* control, CelFile* cel) {
  if (control) control->hCelFile = cel;
  return 1;
}

u32 VqWinGetControlType(ControlRecord* control) { return control ? control->eType : 0; }

// Only records a request; VqWinGetFocus reports the old control until the message loop takes the
// request over.
u32 VqWinSetFocus(ControlRecord* control) {
  // Only edit boxes keep a selection to lose.
  if (W().requestedFocus && W().requestedFocus != control && W().requestedFocus->eType == VqWIN_EDITBOX)
    VqWinEditBoxDeselect(W().requestedFocus);
  W().requestedFocus = control;
  return 1;
}

ControlRecord* VqWinGetFocus() { return W().focus; }

// The layer is the first control and everything after it on the live list, so controls registered
// later join it. Null ends the layer.
u32 VqWinSetModalLayer(ControlRecord* first, u32 dim) {
  W().modalFirst = first;
  W().dim = dim;
  return 1;
}

ControlRecord* VqWinGetModalLayer() { return W().modalFirst; }

u32 VqWinIsInModalLayer(ControlRecord* control) {
  // Without a layer every control counts as inside, even null.
  if (!W().modalFirst) return 1;
  for (ControlRecord* c = W().modalFirst; c; c = c->pNext)
    if (c == control) return 1;
  return 0;
}

void VqWinSetEscapeButton(ControlRecord* button) { W().escapeButton = button; }

u32 VqWinSetBackground(CelFile* cel) {
  W().backgroundCel = cel;
  return 1;
}

u32 VqWinSetCursorCel(CelFile* cel) {
  W().cursorCel = cel;
  return 1;
}

void VqWinSetCursorDrawn(u32 on) { gWinOwnCursor = on; }

u32 VqWinIsMouseInRect(const PlatRect* rect) {
  if (!rect) return 0;
  return W().mouseX >= rect->left && W().mouseX < rect->right && W().mouseY >= rect->top && W().mouseY < rect->bottom
             ? 1
             : 0;
}

u32 VqWinIsMouseDown() { return W().mouseDown; }
u32 VqWinIsCtrlDown() { return W().ctrlDown; }
ControlRecord* VqWinGetLiveControls() { return W().liveHead; }
ControlRecord* VqWinGetDeadControls() { return W().freeHead; }

// ---- loop and frame ------------------------------------------------------------------------

u32 VqWinMessageLoop(WinFrameCallback perFrame) {
  u32 frame = 0;
  u32 last = PlatGetTickCount();
  i32 budget = 0;
  while (gWinLoopRunning) {
    PlatMsg msg{};
    if (PlatPeekMessage(&msg, false)) {
      gWinLoopRunning = PlatGetMessage(&msg) ? 1 : 0;
      if (!gWinLoopRunning && W().quitCallback) W().quitCallback();
      PlatTranslateMessage(&msg);
      PlatDispatchMessage(&msg);
      // Empties the queue before any frame is considered, so frames are drawn only when no message
      // waits.
      continue;
    }
    const u32 now = PlatGetTickCount();
    u32 elapsed = now - last;
    // A long stall counts as one second at most, which limits the frames to catch up on.
    if (elapsed > 1000) elapsed = 1000;
    last = now;
    budget -= static_cast<i32>(elapsed);
    if (budget <= 0) {
      // Adding rather than setting carries lateness over: a budget of 10 less 25 elapsed is -15,
      // and 25 ms remain until the next frame.
      budget += kFrameMs;
      if (budget < -1000) budget = 0;
      // Runs before the drawing, so its changes show in the same frame. Numbers start at 0.
      if (perFrame) perFrame(frame);
      ++frame;
      VqWinDrawFrame();
    }
    // Reached only with an empty queue, so keys already waiting still go to the control that had
    // the focus when they came.
    W().focus = W().requestedFocus;
    // Waiting for a message up to the next frame keeps an active menu from
    // spinning a core; in the background the wait is at most 20 ms.
    u32 wait;
    if (gWinAppActive) wait = budget > 0 ? static_cast<u32>(budget) : 0;
    else wait = budget >= 0 && budget <= 20 ? static_cast<u32>(budget) : 20;
    PlatWaitMessage(wait);
  }
  VqWinDrawFrame();
  // Sets the flag again so that an enclosing loop goes on and a later one can start. After a quit
  // it stays 0, and those loops end too.
  if (!W().quit) gWinLoopRunning = 1;
  return 0;
}

// The loop ends at its next test of the flag; when called from perFrame, that frame is still
// drawn.
u32 VqWinStopMessageLoop() {
  gWinLoopRunning = 0;
  return 1;
}

void VqWinSetQuitCallback(void (*callback)()) { W().quitCallback = callback; }

void VqWinDrawFrame() {
  if (!gpGfxRenderer) return;
  if (VqGfxUpdateMinimized()) return;
  // Ticks run even while windowProcOverride stops the drawing, but not without a renderer or when
  // minimized. Those early returns also leave dead controls waiting.
  for (ControlRecord* c = W().liveHead; c; c = c->pNext)
    if (c->pfTick) c->pfTick(c);
  if (W().windowProcOverride) return;
  i32 width = 0, height = 0;
  GetScreenSize(&width, &height);
  if (BeginScene(0, 0, 0, 0)) {
    ClearScreen(0);
    DrawBackground(height);
    DrawControls(0);
    for (u32 pass = 0; pass < 3; ++pass) VqWinDrawPreviews(pass);
    // Placed between the two passes, so it darkens the background, the plain controls and the
    // previews but not the modal controls or the cursor.
    if (W().dim) DrawFilledRectAlpha(0, 0, width, height, 0, 127);
    DrawControls(1);
    DrawCursor();
    VqGfxEndFrame();
  }
  // Comes after the walks over the live list, when this frame no longer needs the records.
  VqWinFreeDeadControls();
}

// ---- input dispatch --------------------------------------------------------------------------

void VqWinOnMouseButton(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // Comes first because the hit tests below read the stored mouse position.
  VqWinOnMouseMove(p);
  if (VqWinPopupIsActive()) {
    u32 consumed = VqWinPopupOnMouseDown(m);
    // Any button message closes the popup; one it did not consume goes on to the controls.
    VqWinPopupDestroy();
    if (consumed) return;
  }
  if (m->message == PLAT_WM_LBUTTONDOWN || m->message == PLAT_WM_RBUTTONDOWN) {
    W().mouseDown = 1;
    // A control under the mouse that returns 0 lets the press through to the next one hit, as the
    // list does after a selection.
    for (ControlRecord* c = InputStart(); c; c = c->pNext)
      if (IsHit(c) && c->pfMouseDown && CallLocked(c->pfMouseDown, c, m)) break;
  } else {
    W().mouseDown = 0;
    // The release goes to every control from the input start on, wherever the mouse is, so one
    // pressed earlier learns of it after the mouse has left.
    for (ControlRecord* c = InputStart(); c; c = c->pNext)
      if (c->pfMouseUp) CallLocked(c->pfMouseUp, c, m);
  }
  Handled(m);
}

void VqWinOnChar(void* p) {
  KeyDispatch(KMsgParams(p), &ControlRecord::pfChar, VqWinEditBoxOnChar);
}

void VqWinOnKeyDown(void* p) {
  KeyDispatch(KMsgParams(p), &ControlRecord::pfKeyDown, VqWinEditBoxOnKeyDown);
}

void VqWinOnEscape(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  ControlRecord* button = W().escapeButton;
  // A button behind the modal layer is not pressed; Escape is then an ordinary key.
  if (button && VqWinIsInModalLayer(button)) {
    ++W().deadChildrenLocked;
    VqWinButtonPress(button, m);
    --W().deadChildrenLocked;
    Handled(m);
    return;
  }
  VqWinOnKeyDown(p);
}

void VqWinOnMouseWheel(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // The high word is signed and one notch is 120: 0xFF88 is -120 and gives -1, while 60 gives 0.
  const i32 steps = static_cast<i16>((static_cast<u64>(m->wparam) >> 16) & 0xFFFF) / 120;
  if (VqWinPopupIsActive()) return;
  ControlRecord* chosen = nullptr;
  // Keeps the better of each pair; bars that are hidden, disabled or have no range are left out.
  for (ControlRecord* c = InputStart(); c; c = c->pNext)
    if (c->eType == VqWIN_SCROLLBAR && (c->dwFlags & VqWIN_FLAG_VISIBLE) && (c->dwFlags & VqWIN_FLAG_ENABLED) &&
        VqWinScrollbarGetMaxValue(c) > 0)
      chosen = VqWinNearerScrollbar(chosen, c);
  ++W().deadChildrenLocked;
  // Buttons are asked only if no scroll bar took the wheel.
  bool done = chosen && VqWinScrollbarOnWheel(m, chosen, steps);
  for (ControlRecord* c = InputStart(); c && !done; c = c->pNext)
    if (c->eType == VqWIN_BUTTON && VqWinButtonOnWheel(m, c, steps)) done = true;
  --W().deadChildrenLocked;
  Handled(m);
}

ControlRecord* VqWinNearerScrollbar(ControlRecord* a, ControlRecord* b) {
  if (!a) return b;
  if (!b) return a;
  i64 adx, ady, bdx, bdy;
  Offsets(a, &adx, &ady);
  Offsets(b, &bdx, &bdy);
  // Beside means the mouse is level with the bar and left of it or on it, as when it is over
  // content with the bar at its right edge.
  const bool aBeside = ady == 0 && adx <= 0, bBeside = bdy == 0 && bdx <= 0;
  // Neither distance is positive here, so the larger is the nearer: -50 beats -250.
  if (aBeside && bBeside) return adx > bdx ? a : b;
  // Being beside outweighs distance: a bar 200 to the right wins over one that ends 20 to the left
  // of the mouse.
  if (aBeside) return a;
  if (bBeside) return b;
  // Squared distances give the same order as real ones without a root; a tie goes to b.
  return adx * adx + ady * ady < bdx * bdx + bdy * bdy ? a : b;
}
