// Window points as game squares, through the view's origin.
#include "Corbel/Src/ErrorManager.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"

void ClientViewOrigin(i32* x, i32* y) {
  i32 cx = 0, cy = 0;
  ClientUnitGetSquare(GetPlayerUnit(), &cx, &cy);
  if (cx == 0 && cy == 0) {
    *x = *y = 0;
    return;
  }
  DungeonGameToScreenCoords(&cx, &cy);
  *x = cx - CLIENT_VIEW_WIDTH / 2;
  *y = cy - CLIENT_VIEW_HEIGHT / 2;
}

void ClientScreenToWorld(i32* x, i32* y) {
  if (!x || !y) ERROR_HALT(__LINE__);
  i32 ox, oy;
  ClientViewOrigin(&ox, &oy);
  *x += ox;
  *y += oy;
  DungeonScreenToGameCoords(x, y);
}
