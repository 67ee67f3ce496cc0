// Window points as game squares, through the origin of the view as drawn.
#include "Corbel/Src/ErrorManager.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/View.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "media/VqGfx.h"

void ClientScreenToWorld(i32* x, i32* y) {
  if (!x || !y) ERROR_HALT(__LINE__);
  // The projection draws the rows toward the top narrower and lower; a click
  // is taken back to the flat view's pixel.
  if (VqGfxIsPerspectiveOn()) {
    i32 width = 0, height = 0;
    ClientGetScreenSize(&width, &height);
    const i32 half = width / 2;
    *y -= *y / 40;
    if (half > 0) *x += (40 - *y / 4) * (*x - half) / half;
  }
  // The origin is the one the frame was drawn with, the shake's offsets in it.
  *x += ViewGetOriginX();
  *y += ViewGetOriginY();
  DungeonScreenToGameCoords(x, y);
}
