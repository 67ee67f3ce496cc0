// The game's mouse buttons as the client core keeps them: a press, a repeat
// every frame while held and a release for each of the two buttons, turned
// into the controlled player's clicks; the movement modifiers; the wheel and
// the extra buttons routed to the key commands bound to them.
#pragma once

#include "Platform/PlatTypes.h"

// MouseButtonState values.
enum : u32 { MOUSE_PRESSED = 4, MOUSE_HELD = 8, MOUSE_RELEASED = 16 };
// Click kinds of PlayerHandleClick.
enum : u32 {
  CLICK_LEFT_PRESS = 0,
  CLICK_LEFT_HELD = 1,
  CLICK_LEFT_RELEASE = 2,
  CLICK_RIGHT_PRESS = 3,
  CLICK_RIGHT_HELD = 4,
  CLICK_RIGHT_RELEASE = 5,
};
// Modifier flags of a click.
enum : u32 { CLICK_FLAG_STAND_STILL = 4, CLICK_FLAG_RUN = 8 };

// Window-message handlers of the game tables.
void MouseLeftDown(void* message);
void MouseLeftUp(void* message);
void MouseLeftRelease(void* message);
void MouseRightDown(void* message);
void MouseRightUp(void* message);
void MouseWheel(void* message);
void MouseMiddleDown(void* message);
void MouseMiddleUp(void* message);
void MouseExtraDown(void* message);
void MouseExtraUp(void* message);

// Per-frame calls while a button is active, and the stand-still key poll.
void MouseLeftHeldRepeat();
void MouseRightHeldRepeat();
void ClientPollStandStill();

u32 ClientGetLeftButtonState();
u32 ClientGetRightButtonState();
u32 ClientGetLeftActive();
u32 ClientGetRightActive();
u32 ClientIsLeftRepeating();
u32 ClientIsRightUsed();
// 8 while running (held or always), + 4 while standing still.
u32 ClientGetModifierFlags();
void ClientSetClickConsumed(u32 consumed);
void ClientSetRunHeld(u32 held);
u32 ClientGetRunHeld();
void ClientSetAlwaysRun(u32 on);
u32 ClientGetAlwaysRun();
void ClientSetStandStill(u32 on);
u32 ClientGetStandStill();
i32 ClientGetWheelAccumulator();
// The right button let go without a click (the window lost the focus).
void ClientReleaseRightButton();
// Both buttons released, their flags cleared and the hover unit forgotten.
void ClientResetMouseState();
// Forgets the buttons held down, so a press on a screen does not act on the next.
u32 ClientClearMouseHeld();
