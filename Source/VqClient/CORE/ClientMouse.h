// The game's mouse buttons as the client core keeps them.
#pragma once

// Forgets the buttons held down, so a press on a screen does not act on the next.
void ClientClearMouseHeld();
