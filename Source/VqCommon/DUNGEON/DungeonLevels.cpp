/*
 * Turns portal levels into bits of a 32-bit mask and back, with the list position as bit number in
 * both directions.
 */
#include "VqCommon/DUNGEON/DungeonLevels.h"

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"

i32 DungeonGetListedLevelBit(i32 level) {
  i32 count = 0;
  const i32* levels = DataTablesGetPortalLevels(&count);
  // The bound of 32 keeps the shift within the width of the mask.
  for (i32 i = 0; levels && i < count && i < 32; ++i)
    if (levels[i] == level) return static_cast<i32>(1u << i);
  return 0;
}

void DungeonGetPortalLevels(PoolSystem* pool, u32 mask, i32** levels, i32* count) {
  if (!levels || !count) ERROR_HALT(__LINE__);
  *levels = nullptr;
  *count = 0;
  i32 listed = 0;
  const i32* list = DataTablesGetPortalLevels(&listed);
  // Checked before the loop, because picked and the mask both hold 32 entries at most.
  if (listed > 32) ERROR_HALT(__LINE__);
  i32 picked[32];
  i32 n = 0;
  u32 bit = 1;
  for (i32 i = 0; list && i < listed; ++i, bit <<= 1)
    if (mask & bit) picked[n++] = list[i];
  if (n == 0) return;
  *levels = static_cast<i32*>(MEM_POOL_ALLOC(pool, static_cast<u32>(n) * sizeof(i32)));
  if (!*levels) ERROR_HALT(__LINE__);
  for (i32 i = 0; i < n; ++i) (*levels)[i] = picked[i];
  *count = n;
}
