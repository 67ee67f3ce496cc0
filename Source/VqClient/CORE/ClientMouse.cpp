/*
 * Turns mouse messages into clicks of the controlled player and into key commands. A press marks
 * its button active, and the held-repeat functions send further clicks only while that mark
 * stands, so PlayerHandleClick can end a press by returning 0. Button states are tracked even
 * before the game starts, but sending clicks and consuming messages need ClientIsStarted. The
 * handlers share the button records, the consumed flag and the modifier flags with the setters at
 * the end.
 */
#include "VqClient/CORE/ClientMouse.h"

#include "Platform/PlatInput.h"
#include "Tessel/KMsg.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"

namespace {

struct Button {
  u32 state = MOUSE_RELEASED;
  u32 active = 0;
  u32 repeat = 0;  // left: repeated since the press; right: used
};
Button gLeft, gRight;
// Nonzero mutes the held repeats of the left button, not of the right; a press or release of
// either button clears it again.
u32 gConsumed = 0;
u32 gRunHeld = 0;
u32 gAlwaysRun = 0;
u32 gStandStill = 0;
i32 gWheel = 0;

// Coordinates are signed 16-bit halves of lparam: 0x0064FFFF gives x = -1 and y = 100, where an
// unsigned read would give x = 65535.
i32 MessageX(const MSGPARAMS* m) { return static_cast<i16>(static_cast<u32>(m->lparam) & 0xFFFF); }
i32 MessageY(const MSGPARAMS* m) { return static_cast<i16>((static_cast<u32>(m->lparam) >> 16) & 0xFFFF); }
u32 HighWord(const MSGPARAMS* m) { return (static_cast<u32>(m->wparam) >> 16) & 0xFFFF; }

bool ControlIsPlayer() {
  const Unit* unit = GetControlUnit();
  return unit && unit->eType == UNIT_PLAYER;
}

// Sets 0 as the message's answer, so the window procedure skips the default handling, and stops
// the handlers further along the chain.
void Consume(MSGPARAMS* m) {
  m->useResult = 1;
  m->result = 0;
  KMsgBreakHandlerChain(m);
}

// A press or release on a panel is left to the panel's own handlers, and
// never walks, runs or casts under it.
bool OnPanel(i32 x, i32 y) { return UIPanelsHoldPoint(x, y) != 0; }

}  // namespace

void MouseLeftDown(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  gLeft.state = MOUSE_PRESSED;
  gConsumed = 0;
  HoverUnlock();
  if (!ClientIsStarted()) return;
  if (OnPanel(MessageX(m), MessageY(m))) {
    // The message stays unconsumed, and clearing active keeps a held button from walking the
    // player when the pointer later leaves the panel.
    gLeft.active = 0;
    return;
  }
  gLeft.active = 1;
  if (ControlIsPlayer())
    gLeft.active = PlayerHandleClick(CLICK_LEFT_PRESS, MessageX(m), MessageY(m), ClientGetModifierFlags());
  Consume(m);
}

void MouseLeftUp(void* message) { MouseLeftRelease(message); }

// The message is ignored and the pointer position is read instead, because OnActivateApp also
// calls this with a message that carries no coordinates.
void MouseLeftRelease(void*) {
  gLeft.state = MOUSE_RELEASED;
  gLeft.active = 0;
  gLeft.repeat = 0;
  gConsumed = 0;
  HoverUnlock();
  if (ClientIsStarted() && ControlIsPlayer() && !OnPanel(GetMouseX(), GetMouseY()))
    PlayerHandleClick(CLICK_LEFT_RELEASE, GetMouseX(), GetMouseY(), ClientGetModifierFlags());
}

void MouseRightDown(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  gRight.state = MOUSE_PRESSED;
  gConsumed = 0;
  HoverUnlock();
  if (!ClientIsStarted() || ViewGetShiftMode() == 3) return;
  if (OnPanel(MessageX(m), MessageY(m))) return;
  gRight.active = 1;
  if (ControlIsPlayer())
    gRight.active = PlayerHandleClick(CLICK_RIGHT_PRESS, MessageX(m), MessageY(m), ClientGetModifierFlags());
  Consume(m);
}

void MouseRightUp(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  gRight.state = MOUSE_RELEASED;
  gRight.active = 0;
  gRight.repeat = 1;
  gConsumed = 0;
  HoverUnlock();
  if (!ClientIsStarted() || OnPanel(MessageX(m), MessageY(m))) return;
  // The release passes the message's own key-state bits, not the modifiers.
  if (ControlIsPlayer())
    gRight.active = PlayerHandleClick(CLICK_RIGHT_RELEASE, MessageX(m), MessageY(m),
                                      static_cast<u32>(m->wparam) & 0xFFFF);
  Consume(m);
}

void MouseWheel(void* message) {
  MSGPARAMS* m = KMsgParams(message);
  if (!ClientIsStarted()) return;
  // The amount is signed, so turning back subtracts. Small turns add up: with a delta of 120, two
  // messages of 60 send one step and the sum restarts at 0.
  gWheel += static_cast<i16>(HighWord(m));
  if (gWheel >= PLAT_WHEEL_DELTA || gWheel <= -PLAT_WHEEL_DELTA) {
    KeyCommandsOnWheel(gWheel / PLAT_WHEEL_DELTA);
    gWheel = 0;
  }
  Consume(m);
}

void MouseMiddleDown(void* message) {
  if (!ClientIsStarted()) return;
  KeyCommandsOnMouseButton(KEY_MOUSE_MIDDLE, 1);
  Consume(KMsgParams(message));
}

void MouseMiddleUp(void* message) {
  if (!ClientIsStarted()) return;
  KeyCommandsOnMouseButton(KEY_MOUSE_MIDDLE, 0);
  Consume(KMsgParams(message));
}

namespace {
void Extra(void* message, BOOL down) {
  MSGPARAMS* m = KMsgParams(message);
  if (!ClientIsStarted()) return;
  // The high word tells which extra button it was; other values run no command but are still
  // consumed.
  switch (HighWord(m)) {
    case 1: KeyCommandsOnMouseButton(KEY_MOUSE_4, down); break;
    case 2: KeyCommandsOnMouseButton(KEY_MOUSE_5, down); break;
    default: break;
  }
  Consume(m);
}
}  // namespace

void MouseExtraDown(void* message) { Extra(message, 1); }
void MouseExtraUp(void* message) { Extra(message, 0); }

void MouseLeftHeldRepeat() {
  gLeft.state = MOUSE_HELD;
  if (!ClientIsStarted() || !gLeft.active || gConsumed) return;
  gLeft.repeat = 1;
  if (ControlIsPlayer()) PlayerHandleClick(CLICK_LEFT_HELD, GetMouseX(), GetMouseY(), ClientGetModifierFlags());
}

void MouseRightHeldRepeat() {
  gRight.state = MOUSE_HELD;
  if (!ClientIsStarted() || !gRight.active) return;
  gRight.repeat = 1;
  if (ControlIsPlayer()) PlayerHandleClick(CLICK_RIGHT_HELD, GetMouseX(), GetMouseY(), ClientGetModifierFlags());
}

void ClientPollStandStill() {
  for (u32 slot : {1u, 0u}) {
    const i16 key = KeyBindingGetKey(CmdStandStill, slot);
    // A negative key is skipped as an empty slot; a negative key state has its top bit set, which
    // means the key is down now.
    if (key >= 0 && PlatGetAsyncKeyState(static_cast<u32>(key)) < 0) {
      gStandStill = 1;
      return;
    }
  }
  gStandStill = 0;
}

u32 ClientGetLeftButtonState() { return gLeft.state; }
u32 ClientGetRightButtonState() { return gRight.state; }
u32 ClientGetLeftActive() { return gLeft.active; }
u32 ClientGetRightActive() { return gRight.active; }
u32 ClientIsLeftRepeating() { return gLeft.repeat; }
u32 ClientIsRightUsed() { return gRight.repeat; }
u32 ClientGetModifierFlags() {
  // The two flags combine: running while standing still gives 8 + 4 = 12.
  u32 flags = 0;
  if (gRunHeld || gAlwaysRun) flags |= CLICK_FLAG_RUN;
  if (gStandStill) flags |= CLICK_FLAG_STAND_STILL;
  return flags;
}
void ClientSetClickConsumed(u32 consumed) { gConsumed = consumed; }
void ClientSetRunHeld(u32 held) { gRunHeld = held; }
u32 ClientGetRunHeld() { return gRunHeld; }
void ClientSetAlwaysRun(u32 on) { gAlwaysRun = on; }
u32 ClientGetAlwaysRun() { return gAlwaysRun; }
void ClientSetStandStill(u32 on) { gStandStill = on; }
u32 ClientGetStandStill() { return gStandStill; }
i32 ClientGetWheelAccumulator() { return gWheel; }

void ClientReleaseRightButton() {
  gRight.state = MOUSE_RELEASED;
  gRight.active = 0;
  gRight.repeat = 1;
  gConsumed = 0;
  ClearHoverUnit();
}

void ClientResetMouseState() {
  gLeft = Button{};
  gRight = Button{};
  ClearHoverUnit();
}

// Leaves state alone: with active at 0 the repeats send nothing until a handler sets it again,
// even if the button is still down.
u32 ClientClearMouseHeld() {
  gLeft.active = gLeft.repeat = 0;
  gRight.active = gRight.repeat = 0;
  return 0;
}
