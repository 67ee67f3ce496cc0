/*
 * Keeps one record per level with the classes that may appear there, their looks and running
 * counts. The regions are built together on first need, in rising level order from one seed of
 * their own, so an extra roll for one level shifts every later one. Spawns, kills, alignment
 * changes and level moves then adjust the counters, and units marked as not counted stay out of
 * the living and killed totals. Population and the pack rolls read the densities, weights and
 * unique counts kept here.
 */
#include "VqGame/MONSTER/MonsterRegion.h"

#include <algorithm>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRolls.h"

namespace {

constexpr i32 kRangedRetries = 20;
constexpr i32 kNoEntryClasses[] = {195, 196, 294, 296};
constexpr i32 kAlignmentUncounted = 4;
constexpr u16 kListEnd = 0x8000;
constexpr u16 kDataNotCounted = 0x2;
constexpr u32 kTypeUniqueCounted = 0x8;

// The type check comes first because uTypeData is monster data only for a monster.
MonsterData* DataOf(Unit* unit) {
  return unit && unit->eType == UNIT_MONSTER ? static_cast<MonsterData*>(unit->uTypeData) : nullptr;
}

bool RowFlag(const MonStatsRecord* row, i32 bit) { return row && (row->dwFlags & (1u << bit)); }

bool Counted(Unit* unit) { return !MonsterTestDataFlag(unit, kDataNotCounted); }

i32 Alignment(Unit* unit) { return unit ? UnitGetAlignment(unit) : 0; }

// The filled entries of a level list.
i32 ListLength(const u16* list, i32 n) {
  // Stops at the first entry with the top bit set, 0xFFFF included, so nothing behind a gap is
  // seen.
  i32 k = 0;
  while (k < n && list[k] != 0xFFFF && !(list[k] & kListEnd)) ++k;
  return k;
}

// A full region drops the entry silently, so a caller that goes on to use the last entry must
// check for room first. nRaritySum is left to the caller.
void AddEntry(MonsterRegion* r, i32 classId, u8 rarity) {
  if (r->nEntries >= MONSTER_REGION_ENTRIES) return;
  MonsterRegionEntry& e = r->aEntries[r->nEntries++];
  e = {};
  e.nClass = static_cast<i16>(classId);
  e.nRarity = rarity;
}

void Build(KGAMEDATA* game, MonsterRegion* r, const LevelsRecord* level, SeedRecord* seed) {
  // The clamp keeps the index within the three difficulty columns.
  const i32 d = std::clamp<i32>(game->bDifficulty, 0, 2);
  r->nAct = level->nAct;
  r->nLevelId = level->nId;
  r->nRoomTotal = -1;
  r->nTurretMode = -1;
  r->nQuest = level->nQuest;
  if (!DataTablesGetDifficultyLevelsRecord(d)) {
    // The Part halts here; a table without the row leaves the level empty.
    LogPrintf("monster region of level %d left empty: no difficulty row %d", level->nId, d);
    return;
  }
  r->nMonDen = level->nMonDen[d];
  r->nMonUMin = level->nMonUMin[d];
  r->nMonUMax = level->nMonUMax[d];
  r->nMonWndr = level->nMonWndr;

  // Difficulties 1 and 2 share the second list.
  const u16* source = d == 0 ? level->wMon : level->wNMon;
  i32 candidates[NUM_LEVEL_MONSTERS];
  i32 count = ListLength(source, NUM_LEVEL_MONSTERS);
  for (i32 i = 0; i < count; ++i) candidates[i] = source[i];
  // Takes the smallest of the level's wanted number, the region's capacity and the list's length.
  i32 n = std::min<i32>({level->nNumMon, MONSTER_REGION_ENTRIES, count});
  for (i32 draw = 0; draw < n && count > 0; ++draw) {
    i32 at = static_cast<i32>(SeedRoll(seed, count));
    // The first draw is repeated up to 20 times until it hits a ranged class. If none turns up,
    // the last draw stands.
    if (draw == 0 && level->nRangedSpawn) {
      for (i32 t = 0; t < kRangedRetries; ++t) {
        if (RowFlag(DataTablesGetMonStatsRecord(candidates[at]), MONSTATS_FLAG_RANGEDTYPE)) break;
        at = static_cast<i32>(SeedRoll(seed, count));
      }
    }
    const i32 cls = candidates[at];
    // Closes the gap so that no list position is drawn twice: removing index 1 from 5, 9, 12
    // leaves 5, 12.
    std::copy(candidates + at + 1, candidates + count, candidates + at);
    --count;
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
    // A class that may not spawn has already used its draw, so the region can end up with fewer
    // entries than n.
    if (!RowFlag(row, MONSTATS_FLAG_ISSPAWN)) continue;
    r->nPicked += 1;
    r->nRaritySum += row->nRarity;
    AddEntry(r, cls, row->nRarity);
  }
  // Looks are rolled only after every class is drawn, which keeps the number of variants from
  // influencing the choice of classes in this region.
  for (i32 i = 0; i < r->nEntries; ++i) MonsterRegionMakeVariants(seed, &r->aEntries[i], static_cast<i32>(MONSTER_REGION_SETS));
}

MonsterRegion* RegionOfUnit(MonsterRegions* regions, Unit* unit) {
  return MonsterRegionGetByIndex(regions, MonsterGetLevelId(unit));
}

}  // namespace

void MonsterRegionsCreate(KGAMEDATA* game) {
  if (!game || game->pMonsterRegions) return;
  if (!game->bRegionSeeded) {
    // A copy of the game's seed one step on; the game's own stream is left as it is.
    game->tRegionSeed = game->tSeed;
    SeedStep(&game->tRegionSeed);
    game->bRegionSeeded = 1;
  }
  auto* regions = static_cast<MonsterRegions*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(MonsterRegions)));
  // At least one slot, so the array is never empty. Slot 0 stays null because level ids start at 1
  // here.
  const i32 levels = std::max<i32>(sgtDataTables.nNumLevels, 1);
  regions->nCount = levels;
  regions->ppRegions =
      static_cast<MonsterRegion**>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(MonsterRegion*) * levels));
  for (i32 id = 1; id < levels; ++id) {
    const LevelsRecord* level = DataTablesGetLevelsRecord(id);
    if (!level) continue;
    auto* r = static_cast<MonsterRegion*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(MonsterRegion)));
    Build(game, r, level, &game->tRegionSeed);
    r->nLevelId = id;
    regions->ppRegions[id] = r;
  }
  game->pMonsterRegions = regions;
}

void MonsterRegionsFree(KGAMEDATA* game) {
  if (!game || !game->pMonsterRegions) return;
  MonsterRegions* regions = game->pMonsterRegions;
  // The regions go first, then the array that points to them, then the holder.
  for (i32 id = 0; id < regions->nCount; ++id)
    if (regions->ppRegions[id]) MEM_POOL_FREE(game->pMemPool, regions->ppRegions[id]);
  MEM_POOL_FREE(game->pMemPool, regions->ppRegions);
  MEM_POOL_FREE(game->pMemPool, regions);
  // Cleared so that MonsterRegionsOf can build again. bRegionSeeded stays set, so a rebuild goes
  // on from where the region seed stands.
  game->pMonsterRegions = nullptr;
}

MonsterRegions* MonsterRegionsOf(KGAMEDATA* game) {
  if (!game) return nullptr;
  if (!game->pMonsterRegions) MonsterRegionsCreate(game);
  return game->pMonsterRegions;
}

MonsterRegion* MonsterRegionGetByIndex(MonsterRegions* regions, i32 levelId) {
  if (!regions || levelId <= 0 || levelId >= regions->nCount) return nullptr;
  return regions->ppRegions[levelId];
}

MonsterRegion* MonsterRegionOfRoom(KGAMEDATA* game, GameRoom* room) {
  return room ? MonsterRegionGetByIndex(MonsterRegionsOf(game), DungeonGetLevelId(room)) : nullptr;
}

MonsterRegionEntry* MonsterRegionGetEntry(MonsterRegions* regions, GameRoom* room, Unit* unit) {
  if (!regions || !room || !unit) return nullptr;
  const i32 cls = static_cast<i32>(unit->dwClassId);
  // Refused before the lookup, so these classes get null even if the region lists them.
  for (i32 c : kNoEntryClasses)
    if (c == cls) return nullptr;
  MonsterRegion* r = MonsterRegionGetByIndex(regions, DungeonGetLevelId(room));
  if (!r) return nullptr;
  for (i32 i = 0; i < r->nEntries; ++i)
    if (r->aEntries[i].nClass == cls) return &r->aEntries[i];
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(cls);
  // A class not yet listed is added only if its second record has more than two pieces in total,
  // and only while there is room.
  if (r->nEntries >= MONSTER_REGION_ENTRIES || !row2 || row2->nTotalPieces <= 2) return nullptr;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
  KGAMEDATA* game = unit->pGame;
  SeedRecord* seed = game ? &game->tRegionSeed : &unit->tSeed;
  // The rarity is stored but not added to nRaritySum, so MonsterRollClass, which stops within that
  // sum, does not pick entries added here.
  AddEntry(r, cls, row ? row->nRarity : 0);
  MonsterRegionMakeVariants(seed, &r->aEntries[r->nEntries - 1], static_cast<i32>(MONSTER_REGION_SETS));
  // Points into the region's own array, so it is valid only until MonsterRegionsFree.
  return &r->aEntries[r->nEntries - 1];
}

void MonsterRegionCountSpawn(MonsterRegions* regions, GameRoom* room, Unit* unit, BOOL notCounted) {
  if (!unit) return;
  if (notCounted) {
    // The mark stays on the unit, so the later kill and alignment calls skip it too.
    MonsterSetDataFlags(unit, kDataNotCounted, 1);
    return;
  }
  MonsterRegion* r = MonsterRegionGetByIndex(regions, room ? DungeonGetLevelId(room) : MonsterGetLevelId(unit));
  if (r) r->nLiving += 1;
}

void MonsterRegionAlignmentChanged(MonsterRegions* regions, Unit* unit, i32 oldAlignment, i32 newAlignment) {
  MonsterRegion* r = RegionOfUnit(regions, unit);
  // A level with a quest number keeps its living count unchanged when alignments change.
  if (!r || !Counted(unit) || r->nQuest != 0 || !DataOf(unit)) return;
  if (unit->dwMode == 0 || unit->dwMode == 12) return;
  // Moving from 0 to 1 or 2 takes the unit out of the living count, and returning to 0 puts it
  // back. Going from 0 to 4 takes nothing out, so coming back from 4 must add nothing.
  if (oldAlignment == 0 && (newAlignment == 1 || newAlignment == 2)) r->nLiving -= 1;
  if (newAlignment == 0 && oldAlignment != 0 && oldAlignment != kAlignmentUncounted) r->nLiving += 1;
}

void MonsterRegionCountKill(MonsterRegions* regions, Unit* unit) {
  MonsterRegion* r = RegionOfUnit(regions, unit);
  if (r && Counted(unit) && Alignment(unit) == 0) r->nKilled += 1;
}

// Undoes MonsterRegionCountKill under the same tests, so the two cancel out only while the unit's
// level, mark and alignment are the same at both calls.
void MonsterRegionUncountKill(MonsterRegions* regions, Unit* unit) {
  MonsterRegion* r = RegionOfUnit(regions, unit);
  if (r && Counted(unit) && Alignment(unit) == 0) r->nKilled -= 1;
}

void MonsterRegionMove(MonsterRegions* regions, i32 oldLevel, i32 newLevel, BOOL corpse, BOOL flagged,
                       BOOL notCounted, Unit* unit) {
  // Without a unit there is no alignment to test, so the three flags alone decide whether the old
  // level loses one living monster.
  if (!unit) {
    if (!corpse && !flagged && !notCounted)
      if (MonsterRegion* r = MonsterRegionGetByIndex(regions, oldLevel)) r->nLiving -= 1;
    return;
  }
  if (oldLevel != newLevel) MonsterSetLevelId(unit, newLevel);
  MonsterRegion* r = MonsterRegionGetByIndex(regions, newLevel);
  if (!r || notCounted || Alignment(unit) != 0) return;
  r->nLiving -= 1;
  if (DataOf(unit) && (DataOf(unit)->dwTypeFlags & kTypeUniqueCounted)) r->nUniques -= 1;
}
