#include "VqCommon/DUNGEON/DungeonLevels.h"

#include "VqCommon/DATATBLS/Levels.h"

i32 DungeonGetListedLevelBit(i32 level) {
  i32 count = 0;
  const i32* levels = DataTablesGetPortalLevels(&count);
  for (i32 i = 0; levels && i < count && i < 32; ++i)
    if (levels[i] == level) return static_cast<i32>(1u << i);
  return 0;
}
