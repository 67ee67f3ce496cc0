#include "VqCommon/DUNGEON/DungeonLevels.h"

#include "VqCommon/DUNGEON/PortalLevels.h"

i32 DungeonGetListedLevelBit(i32 level) {
  i32 levels[32];
  i32 n = DungeonPortalLevels(levels, 32);
  for (i32 i = 0; i < n && i < 32; ++i)
    if (levels[i] == level) return static_cast<i32>(1u << i);
  return 0;
}
