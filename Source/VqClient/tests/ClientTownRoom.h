// A client's first messages of a town game, handed to its dispatch: the load
// of act 1 (0x03) and the town room past the town's corner (0x07).
#pragma once

#include <vector>

#include "TownSquares.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/Dungeon.h"

namespace vqtest {

// The act's first room after both messages; null when the act or the room
// did not load.
inline GameRoom* ClientLoadTownRoom() {
  std::vector<u8> act = {0x03, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  DispatchServerMessages(act.data(), static_cast<i32>(act.size()));
  if (!ClientGetCurrentAct()) return nullptr;
  std::vector<u8> room = TownRoomMessage(ClientGetCurrentAct(), 0x07);
  DispatchServerMessages(room.data(), static_cast<i32>(room.size()));
  return ActGetFirstRoom(ClientGetCurrentAct());
}

// A free square with free squares around it (3 each side, 6 east), away from
// the room's edges; false when the room has none.
inline bool ClientFreeSquare(GameRoom* room, i32* x, i32* y) {
  DungeonRect r{};
  DungeonGetRoomGameRect(room, &r);
  for (i32 ty = r.nTop + 4; ty < r.nBottom - 4; ++ty)
    for (i32 tx = r.nLeft + 4; tx < r.nRight - 8; ++tx)
      if (!CollisionTestRect(room, tx - 3, ty - 3, 10, 7, 0xFFFF)) {
        *x = tx;
        *y = ty;
        return true;
      }
  return false;
}

}  // namespace vqtest
