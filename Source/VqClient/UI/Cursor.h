// The game's cursor as the client core drives it.
#pragma once

#include "Platform/PlatTypes.h"

void CursorInit();
void CursorDraw();
void CursorShutdown();
// Both cursor state words.
void CursorSetStates(int state);
// The mouse position in screen pixels.
void CursorGetPosition(i32* x, i32* y);
