/*
 * Makes the random choices behind population: which class, whether a unique or a group, and which
 * looks an entry gets. The caller supplies the seed, so the same seed and region state give the
 * same answers, and each roll made or skipped shifts the ones after it. The class and pack rolls
 * only read the region's weights and counters; making variants writes new sets into the entry.
 */
#include "VqGame/MONSTER/MonsterRolls.h"

#include <algorithm>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqGame/GAME/Game.h"

namespace {

// A leader and three followers around it, all of the call's class.
const MonsterSpawnTemplateEntry kDefaultPackEntries[] = {{0, 0, 1}, {1, 1, 3}, {-1, 1, 3}, {1, -1, 3}};
const MonsterSpawnTemplate kDefaultPack = {4, 0, kDefaultPackEntries};

constexpr i32 kRerolls = 3;

// Classes come from level lists and spawn columns, so the range is checked before the table is
// asked.
const MonStatsRecord* RowOf(i32 cls) {
  return cls < 0 || cls >= sgtDataTables.nNumMonStats ? nullptr : DataTablesGetMonStatsRecord(cls);
}

bool SameVariant(const u8* a, const u8* b) { return std::memcmp(a, b, MONSTER_REGION_SET_BYTES) == 0; }

}  // namespace

// Failure returns 0 with a null outRow. Class 0 looks the same, so callers have to test the row.
i32 MonsterRollClass(KGAMEDATA* game, MonsterRegion* region, SeedRecord* seed, const MonStatsRecord** outRow,
                     u8 chance, BOOL unique) {
  if (outRow) *outRow = nullptr;
  if (!game || !region || !seed) return 0;
  i32 cls = 0;
  // Only difficulty 0 uses the level's unique list, with equal chances; otherwise a unique is
  // drawn by weight like any monster.
  if (unique && game->bDifficulty == 0) {
    const LevelsRecord* level = DataTablesGetLevelsRecord(region->nLevelId);
    const i32 m = level ? std::min<i32>(level->nNumUniqueMon, NUM_LEVEL_MONSTERS) : 0;
    if (m == 0) return 0;
    cls = level->wUMon[SeedRoll(seed, m)];
  } else {
    // A weight of 0 has nothing to pick from either (and no roll to make).
    if (region->nEntries == 0 || region->nRaritySum == 0) return 0;
    // With rarities 3 and 2 the roll gives 1 to 5: 1 to 3 picks the first entry, 4 and 5 the
    // second.
    i32 r = static_cast<i32>(SeedRoll(seed, static_cast<i32>(region->nRaritySum))) + 1;
    for (i32 i = 0; i < region->nEntries; ++i) {
      r -= region->aEntries[i].nRarity;
      cls = region->aEntries[i].nClass;
      if (r <= 0) break;
    }
    const MonStatsRecord* row = RowOf(cls);
    if (row && (row->dwFlags & (1u << MONSTATS_FLAG_PLACESPAWN)) && row->wSpawn != 0xFFFF &&
        static_cast<i32>(SeedRoll(seed, 100)) > chance)
      cls = row->wSpawn;
  }
  if (outRow) *outRow = RowOf(cls);
  return cls;
}

i32 MonsterRollPackKind(MonsterRegion* region, SeedRecord* seed) {
  if (!region || !seed) return 2;
  // Below the minimum, the chance of a unique grows with the share of rooms activated: 3 of 12
  // gives 25 in 100, and all of them makes it certain.
  if (region->nUniques < region->nMonUMin && region->nRoomTotal != 0 &&
      static_cast<i32>(SeedRoll(seed, 100)) < region->nActivatedRooms * 100 / region->nRoomTotal)
    return 0;
  // Rolls 0 to 5 pass, six in 100.
  if (region->nUniques < region->nMonUMax && SeedRoll(seed, 100) <= 5) return 0;
  return SeedRoll(seed, 100) <= 35 ? 1 : 2;
}

const MonsterSpawnTemplate* MonsterDefaultPackTemplate(SeedRecord* seed) {
  // The template is fixed, yet the seed still moves one step, which the caller's later rolls
  // depend on.
  if (seed) SeedStep(seed);
  return &kDefaultPack;
}

void MonsterRegionMakeVariants(SeedRecord* seed, MonsterRegionEntry* entry, i32 count) {
  if (!seed || !entry) ERROR_HALT(__LINE__);
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(entry->nClass);
  if (!row2) return;
  const i32 made = entry->nSets;
  // Two extra variants allow 1 << 2 = 4 distinct sets, those already made included. The cap of 16
  // bounds the shift.
  const i32 distinct = 1 << std::min<i32>(row2->nExtraVariants, 16);
  count = std::min({count, distinct - made, static_cast<i32>(MONSTER_REGION_SETS) - made});
  if (count <= 0) return;
  const u8* counts = row2->anVariantCount;
  // The first set rolls every component. One with fewer than two variants becomes 0 without using
  // a roll.
  if (entry->nSets == 0) {
    u8* first = entry->aSets[0];
    for (i32 c = 0; c < MONSTER_REGION_SET_BYTES; ++c)
      first[c] = counts[c] < 2 ? 0 : static_cast<u8>(SeedRoll(seed, counts[c]));
    entry->nSets = 1;
    --count;
  }
  i32 list[MONSTER_REGION_SET_BYTES];
  i32 listed = 0;
  for (i32 c = 0; c < MONSTER_REGION_SET_BYTES; ++c)
    if (counts[c] >= 2) list[listed++] = c;
  if (listed == 0) return;
  // All later sets differ from the first in at most these two components, chosen once per call.
  i32 chosen[2] = {list[0], -1};
  if (listed >= 2) {
    const i32 a = static_cast<i32>(SeedRoll(seed, listed));
    chosen[0] = list[a];
    std::copy(list + a + 1, list + listed, list + a);
    --listed;
    chosen[1] = list[SeedRoll(seed, listed)];
  }
  for (; count > 0 && entry->nSets < MONSTER_REGION_SETS; --count) {
    u8* v = entry->aSets[entry->nSets];
    for (i32 tries = 0;; ++tries) {
      std::memcpy(v, entry->aSets[0], MONSTER_REGION_SET_BYTES);
      for (i32 c : chosen)
        if (c >= 0) v[c] = static_cast<u8>(SeedRoll(seed, counts[c]));
      bool repeated = false;
      for (i32 s = 0; s < entry->nSets && !repeated; ++s) repeated = SameVariant(v, entry->aSets[s]);
      // One try and up to three rerolls; after that a repeated set is kept, which bounds the loop.
      if (!repeated || tries >= kRerolls) break;
    }
    entry->nSets += 1;
  }
}
