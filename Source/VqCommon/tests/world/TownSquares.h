// Where the act's layout put a town: tests that name the town's rooms and
// squares take them from its rectangle.
#pragma once

#include <vector>

#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DUNGEON/Dungeon.h"

namespace vqtest {

// The town level's rectangle in tiles (level 1 unless said).
inline DrlgRect TownRect(WorldAct* act, i32 townId = 1) {
  return DrlgLevelGetRect(DrlgGetLevel(ActGetDrlg(act), townId));
}

// A room message (0x07 load, 0x08 release): the town room whose corner is
// (dx, dy) tiles from the town's corner, the first room past its corner row
// and column unless said.
inline std::vector<u8> TownRoomMessage(WorldAct* act, u8 id, i32 townId = 1, i32 dx = 8, i32 dy = 8) {
  const DrlgRect r = TownRect(act, townId);
  const i32 x = r.nX + dx, y = r.nY + dy;
  return {id, static_cast<u8>(x), static_cast<u8>(x >> 8), static_cast<u8>(y), static_cast<u8>(y >> 8),
          static_cast<u8>(townId)};
}

}  // namespace vqtest
