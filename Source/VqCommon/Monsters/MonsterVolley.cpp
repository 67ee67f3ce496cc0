#include "VqCommon/Monsters/MonsterVolley.h"

#include "VqCommon/RANDOM/Seed.h"

i32 MonsterVolleyOffsets(u32 shooterId, i32 count, MonsterVolleyShot* out) {
  if (!out || count < 1) return 0;
  if (count > MONSTER_VOLLEY_MAX_SHOTS) count = MONSTER_VOLLEY_MAX_SHOTS;
  SeedRecord seed;
  SeedSet(&seed, MONSTER_VOLLEY_SEED, shooterId);
  i32 dx = 5, dy = 5;
  for (i32 i = 0; i < count; ++i) {
    // Each odd roll turns its axis over, so the shots ring the aim point.
    SeedStep(&seed);
    if (seed.dwLow & 1) dx = -dx;
    SeedStep(&seed);
    if (seed.dwLow & 1) dy = -dy;
    out[i] = {dx, dy};
  }
  return count;
}
