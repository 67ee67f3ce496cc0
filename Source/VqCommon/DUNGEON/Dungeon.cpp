#include "VqCommon/DUNGEON/Dungeon.h"

namespace {

// The first level of each act after the first, then the bound of level ids.
constexpr i32 kNextActFirstLevel[] = {40, 75, 103, 109, 1024};

}  // namespace

i32 DungeonGetLevelId(const GameRoom* room) {
  // No rooms exist yet, so every room lies in no level.
  (void)room;
  return 0;
}

i32 DungeonGetActFromLevelId(i32 levelId) {
  for (i32 act = 0; act < 5; ++act)
    if (levelId < kNextActFirstLevel[act]) return act;
  return 0;
}
