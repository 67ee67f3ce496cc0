// The game's cursor as the client core drives it.
#pragma once

void CursorInit();
void CursorDraw();
void CursorShutdown();
// Both cursor state words.
void CursorSetStates(int state);
