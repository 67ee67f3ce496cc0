#include "VqGame/GAME/Level.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/UNIT/SUnit.h"

void LevelFreeGameUnits(KGAMEDATA* game) {
  if (!game) ERROR_HALT(__LINE__);
  SUnitRemoveAllOfType(game, UNIT_MONSTER);
  SUnitRemoveAllOfType(game, UNIT_OBJECT);
  PlayerRemoveAll(game);
  ItemsRemoveAllItems(game);
  SUnitRemoveAllOfType(game, UNIT_MISSILE);
  // The store itself: what the passes above stepped over (items held by an
  // item that went first), then the room tiles.
  for (u32 type = UNIT_PLAYER; type < UNIT_ROOMTILE; ++type) SUnitRemoveAllOfType(game, type);
  SUnitRemoveAllRoomTiles(game);
}
