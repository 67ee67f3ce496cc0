// The help screen (UI state 33): a darkened view, a bordered sheet of the
// controls with the player's key bindings and labels pointing at the control
// panel; and the help button (UI state 34) shown until the help was opened once.
#pragma once

#include "Platform/PlatTypes.h"

// The rows of UI state 33's input table.
void HelpScreenOnLeftButtonDown(void* params);
void HelpScreenOnLeftButtonUp(void* params);
void HelpScreenOnEscape(void* params);
void HelpScreenOnChar(void* params);
// The rows of UI state 34's input table.
void HelpOverlayOnLeftButtonDown(void* params);
void HelpOverlayOnLeftButtonUp(void* params);

// Draw-all: the border for the current resolution (reloaded each frame), the
// darkened view, the sheet, the help button.
void HelpScreenDrawBorder();
void HelpScreenDrawBackground();
void HelpScreenDraw();
void HelpOverlayDraw();
void HelpScreenFree();
// The help screen closed: a mini panel it opened closes again.
void HelpScreenClose();
// The remembered "Help Menu" value (0 until the help button was used).
u32 HelpIsMenuSeen();
// Tests: forget the cached value so the next call reads it again.
void HelpResetMenuSeen();
