/*
 * Gives monsters their champion, unique and boss standing and the minions that go with it. A
 * monster's data holds a list of modifier numbers ended by 0, along with type flags and indices
 * that small accessors read and change. The pick functions weigh the monumod rows for the game's
 * difficulty and roll the monster's own seed, and MonsterRollModifiers stores the results. Boss
 * spawns go through MonsterSpawn, then mark the unit and make it its own owner.
 * MonsterSpawnMinions copies modifiers from the leader's list, so that list has to be filled
 * first.
 */
#include "VqGame/MONSTER/MonsterSpecial.h"

#include <algorithm>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterPopulate.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/QUESTS/QuestServices.h"

namespace {

// Keeps row numbers within the u8 entries of a modifier list and within the arrays indexed by row.
constexpr i32 kPickRows = 256;
// Row 0 is not a modifier that MonUModIsKnown accepts; its constant is read as the champion
// chance.
constexpr i32 kChampionChanceRow = 0;
constexpr u32 kSpawnMode = 1;
constexpr u16 kBossSpawnFlags = MONSTER_SPAWN_NO_MINIONS;
// MONSTER_SPAWN_GIVEN_ID, MONSTER_SPAWN_NO_MINIONS and MONSTER_SPAWN_NO_FAMILY_MODS: 0x20 + 0x40 +
// 0x2.
constexpr u32 kNumberedSpawnFlags = 0x62;
constexpr u16 kBossOpenMask = 0x3C01;
constexpr i32 kMinionRadius = 3;
constexpr i64 kMaxMinionSpan = 256;

MonsterData* DataOf(Unit* monster) {
  return monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
}

// Falls back to the table by class id when the monster's data carries no row pointer.
const MonStatsRecord* RowOf(Unit* monster) {
  MonsterData* d = DataOf(monster);
  if (!d) return nullptr;
  return d->pMonStatsTxt ? d->pMonStatsTxt : DataTablesGetMonStatsRecord(static_cast<i32>(monster->dwClassId));
}

bool Flag(const MonStatsRecord* row, i32 bit) { return row && (row->dwFlags & (1u << bit)); }

i32 UModRows() { return std::min(sgtDataTables.ptMonUMod ? sgtDataTables.nNumMonUMod : 0, kPickRows); }

// A roll below a total that may pass 32 bits: one step, the low word masked
// for a power of two, else taken modulo.
u64 RollBelow(SeedRecord* seed, u64 total) {
  // Callers rule out a total of 0 first, since the mask would then be all ones and leave the
  // result unbounded. A total of 8 takes low & 7, a total of 6 takes low % 6.
  SeedStep(seed);
  const u64 low = SeedGetLow(seed);
  return (total & (total - 1)) == 0 ? low & (total - 1) : low % total;
}

// Without a game the answer is 3, which the pick functions refuse before they index a weight
// column.
i32 Difficulty(KGAMEDATA* game) { return game ? game->bDifficulty : 3; }

// The first candidate whose weight exceeds what is left of r.
i32 PickFrom(const i32* rows, const i64* weights, i32 count, u64 r) {
  // Weights 5, 3 and 2 with r = 6: 5 is not above 6, so r becomes 1, and 3 is above 1, so the
  // second row is picked.
  for (i32 i = 0; i < count; ++i) {
    if (static_cast<u64>(weights[i]) > r) return rows[i];
    r -= static_cast<u64>(weights[i]);
  }
  return 0;
}

void LogUnknown(const char* where, i32 modifier) {
  LogPrintf("[%s] modifier %d names no monumod row the server handles; skipped", where, modifier);
}

}  // namespace

// ---- accessors ----

u8* MonsterGetUniqueModifiers(Unit* monster) {
  MonsterData* d = DataOf(monster);
  // This is the monster's own list, not a copy, so writing through it changes the monster.
  return d ? static_cast<u8*>(d->pModifiers) : nullptr;
}

u16 MonsterGetNameSeed(Unit* monster) {
  MonsterData* d = DataOf(monster);
  return d ? d->wNameSeed : MONSTER_NO_NAME_SEED;
}

void MonsterSetNameSeed(Unit* monster, u16 seed) {
  if (MonsterData* d = DataOf(monster)) d->wNameSeed = seed;
}

BOOL MonsterTestTypeFlag(Unit* monster, u32 mask) {
  MonsterData* d = DataOf(monster);
  return d && (d->dwTypeFlags & mask) ? 1 : 0;
}

void MonsterSetTypeFlags(Unit* monster, u32 bits, BOOL on) {
  if (MonsterData* d = DataOf(monster)) d->dwTypeFlags = on ? d->dwTypeFlags | bits : d->dwTypeFlags & ~bits;
}

u16 MonsterGetUniqueIndex(Unit* monster) {
  MonsterData* d = DataOf(monster);
  return d ? d->wUniqueIndex : MONSTER_NO_UNIQUE;
}

void MonsterSetUniqueIndex(Unit* monster, u16 index) {
  if (MonsterData* d = DataOf(monster)) d->wUniqueIndex = index;
}

// The stored index is read as a super unique's only while the type flag says so.
u16 MonsterGetSuperUniqueIndex(Unit* monster) {
  return MonsterTestTypeFlag(monster, MONSTER_TYPE_SUPERUNIQUE) ? MonsterGetUniqueIndex(monster) : MONSTER_NO_UNIQUE;
}

BOOL MonsterHasModifiers(Unit* monster) {
  const u8* list = MonsterGetUniqueModifiers(monster);
  return list && list[0] ? 1 : 0;
}

// The list ends at its first 0 or at its full length, so a full list has no 0 to stop at.
u32 MonsterCountModifiers(const u8* list) {
  if (!list) return 0;
  u32 n = 0;
  while (n < MONSTER_MODIFIER_SLOTS && list[n]) ++n;
  return n;
}

// 0 is refused because it marks the end of a list.
BOOL MonUModIsKnown(i32 modifier) {
  return modifier > 0 && modifier < MONSTER_MODIFIER_NUMBERS && modifier < UModRows() ? 1 : 0;
}

// Answers the slot written, or MONSTER_MODIFIER_SLOTS when nothing was added: no list, an unknown
// number or a full list. Duplicates are not looked for; MonsterRollModifiers avoids them with its
// taken array.
u32 MonsterAddModifier(Unit* monster, i32 modifier) {
  u8* list = MonsterGetUniqueModifiers(monster);
  if (!list) return MONSTER_MODIFIER_SLOTS;
  if (!MonUModIsKnown(modifier)) {
    LogUnknown("MonsterAddModifier", modifier);
    return MONSTER_MODIFIER_SLOTS;
  }
  const u32 slot = MonsterCountModifiers(list);
  if (slot < MONSTER_MODIFIER_SLOTS) list[slot] = static_cast<u8>(modifier);
  return slot;
}

BOOL MonsterIsOfType(Unit* monster, i32 type) {
  const MonStatsRecord* row = RowOf(monster);
  return row && DataTablesMonTypeIsA(row->wMonType, type) ? 1 : 0;
}

// Answers -1 for no monster, and the monster's own class when its row names no valid minion.
i32 MonsterGetMinionClass(Unit* monster) {
  if (!monster) return -1;
  const MonStatsRecord* row = RowOf(monster);
  if (row && DataTablesGetMonStatsRecord(row->wMinion[0])) return row->wMinion[0];
  return static_cast<i32>(monster->dwClassId);
}

// The flag is tested first so that a second call does not raise the region's count again. A
// monster whose level has no region is still flagged.
void MonsterMarkUnique(Unit* monster, KGAMEDATA* game) {
  MonsterData* d = DataOf(monster);
  if (!d || (d->dwTypeFlags & MONSTER_TYPE_UNIQUE)) return;
  if (MonsterRegion* r = MonsterRegionGetByIndex(MonsterRegionsOf(game), MonsterGetLevelId(monster)))
    r->nUniques += 1;
  d->dwTypeFlags |= MONSTER_TYPE_UNIQUE;
}

BOOL MonsterIsSpecial(Unit* monster) {
  return MonsterTestTypeFlag(monster, MONSTER_TYPE_SUPERUNIQUE | MONSTER_TYPE_CHAMPION | MONSTER_TYPE_UNIQUE |
                                          MONSTER_TYPE_MINION);
}

const MonLvlRecord* DataTablesGetMonLvlRecord(i32 level) {
  if (!sgtDataTables.ptMonLvl || level < 0 || level >= sgtDataTables.nNumMonLvl) return nullptr;
  return &sgtDataTables.ptMonLvl[level];
}

const MonUModRecord* MonUModGetRecord(i32 row) {
  if (!sgtDataTables.ptMonUMod || row < 0 || row >= sgtDataTables.nNumMonUMod) return nullptr;
  return &sgtDataTables.ptMonUMod[row];
}

i32 MonUModGetConstant(i32 row) {
  const MonUModRecord* r = MonUModGetRecord(row);
  return r ? r->nConstants : 0;
}

// ---- choice ----

BOOL MonUModIsAllowed(i32 row, BOOL expansion, Unit* monster) {
  const MonUModRecord* r = MonUModGetRecord(row);
  if (!r || !r->nEnabled) return 0;
  // Rows of version 100 and above need the expansion.
  if (!expansion && r->nVersion >= 100) return 0;
  // 0 and 0xFFFF are empty places in the exclusion list.
  for (u16 excluded : r->wExclude)
    if (excluded != 0xFFFF && excluded > 0 && MonsterIsOfType(monster, excluded)) return 0;
  const i32 cls = monster ? static_cast<i32>(monster->dwClassId) : -1;
  // Values 1 and 3 ask for a mode the class must have; 2 refuses classes flagged as melee or as
  // barred from multishot. A null monster has no row, so 2 lets it through.
  switch (r->nFPick) {
    case 1: return DataTablesMonsterHasMode(cls, 4) ? 1 : 0;
    case 2: {
      const MonStatsRecord* stats = RowOf(monster);
      return Flag(stats, MONSTATS_FLAG_ISMELEE) || Flag(stats, MONSTATS_FLAG_NOMULTISHOT) ? 0 : 1;
    }
    case 3: return DataTablesMonsterHasMode(cls, 2) ? 1 : 0;
    default: return 1;
  }
}

namespace {

// The candidates of one pick; the total of their weights in 64 bits.
u64 Candidates(KGAMEDATA* game, Unit* monster, bool champion, const u8* taken, i32* rows, i64* weights,
               i32* count) {
  const i32 d = Difficulty(game);
  const BOOL expansion = game->bExpansion ? 1 : 0;
  u64 total = 0;
  *count = 0;
  for (i32 row = 0; row < UModRows(); ++row) {
    const MonUModRecord* r = MonUModGetRecord(row);
    // nChampion splits the table in two, so a row is a candidate for champions or for uniques, not
    // for both.
    if ((r->nChampion != 0) != champion || (taken && taken[row])) continue;
    const i32 weight = champion ? r->nCPick[d] : r->nUPick[d];
    if (weight <= 0 || !MonUModIsAllowed(row, expansion, monster)) continue;
    rows[*count] = row;
    weights[*count] = weight;
    *count += 1;
    total += static_cast<u64>(weight);
  }
  return total;
}

}  // namespace

i32 MonUModPickChampion(KGAMEDATA* game, Unit* monster) {
  if (!game || !monster || Difficulty(game) >= 3) return 0;
  i32 rows[kPickRows], count = 0;
  i64 weights[kPickRows];
  const u64 total = Candidates(game, monster, true, nullptr, rows, weights, &count);
  // Unlike MonUModPickUnique, this leaves the seed where it was when there is no candidate.
  if (total == 0) return 0;
  return PickFrom(rows, weights, count, RollBelow(&monster->tSeed, total));
}

i32 MonUModPickUnique(KGAMEDATA* game, Unit* monster, const u8* taken) {
  if (!game || !monster || Difficulty(game) >= 3) return 0;
  i32 rows[kPickRows], count = 0;
  i64 weights[kPickRows];
  const u64 total = Candidates(game, monster, false, taken, rows, weights, &count);
  // This pick steps the seed even when nothing can be chosen.
  if (total == 0) {
    SeedStep(&monster->tSeed);
    return 0;
  }
  return PickFrom(rows, weights, count, RollBelow(&monster->tSeed, total));
}

// Makes the monster a champion with at most one new modifier, or adds distinct unique modifiers to
// its list. A list that already holds 8 is left alone before any roll.
void MonsterRollModifiers(Unit* monster, KGAMEDATA* game, BOOL mayBeChampion) {
  u8* list = MonsterGetUniqueModifiers(monster);
  if (!game || !list || Difficulty(game) >= 3) return;
  const u32 had = MonsterCountModifiers(list);
  if (had >= 8) return;
  if (mayBeChampion &&
      static_cast<i32>(SeedRollAlt(&monster->tSeed, 100)) < MonUModGetConstant(kChampionChanceRow)) {
    // With a constant of 20, rolls of 0 to 19 come here. The flag is set before the pick and stays
    // even if no champion row can be chosen.
    MonsterSetTypeFlags(monster, MONSTER_TYPE_CHAMPION, 1);
    if (const i32 pick = MonUModPickChampion(game, monster)) MonsterAddModifier(monster, pick);
    return;
  }
  // The result is unused, but the call belongs to the seed's sequence; without it the picks below
  // could come out differently.
  SeedRoll(&monster->tSeed, 1);
  // One modifier on difficulty 0, two on 1 and three on 2, cut to the slots still free.
  const u32 n = std::min<u32>(1 + Difficulty(game), MONSTER_MODIFIER_SLOTS - had);
  u8 taken[kPickRows] = {};
  // Bars the modifiers the monster already has, so the picks below cannot repeat them.
  for (u32 i = 0; i < had; ++i) taken[list[i]] = 1;
  for (u32 i = 0; i < n; ++i) {
    const i32 pick = MonUModPickUnique(game, monster, taken);
    if (pick == 0) break;
    MonsterAddModifier(monster, pick);
    taken[pick] = 1;
  }
}

// Copies the leader's modifiers whose row has nXfer set. With 5, 9 and 17 on the leader and 9 not
// transferable, the follower gets 5 and 17. fromStart writes over the follower's list from slot 0;
// otherwise the copies go after its own entries.
void MonsterCopyTransferModifiers(Unit* leader, Unit* follower, BOOL fromStart) {
  const u8* from = MonsterGetUniqueModifiers(leader);
  u8* to = MonsterGetUniqueModifiers(follower);
  if (!from || !to || from == to) return;
  u32 slot = fromStart ? 0 : MonsterCountModifiers(to);
  for (u32 i = 0; i < MONSTER_MODIFIER_SLOTS && from[i] && slot < MONSTER_MODIFIER_SLOTS; ++i) {
    // An unknown number ends the copy here; entries written before it stay.
    if (!MonUModIsKnown(from[i])) {
      LogUnknown("MonsterCopyTransferModifiers", from[i]);
      return;
    }
    if (MonUModGetRecord(from[i])->nXfer) to[slot++] = from[i];
  }
}

// ---- spawns ----

namespace {

// The boss's own bookkeeping once it stands.
Unit* BecomeBoss(KGAMEDATA* game, Unit* boss) {
  // A failed spawn passes through as null, so callers hand over their result unchecked.
  if (!boss) return nullptr;
  // Both type flags are set before the quest hook runs, so the hook meets a monster already
  // marked.
  MonsterMarkUnique(boss, game);
  MonsterSetTypeFlags(boss, MONSTER_TYPE_BOSS, 1);
  QuestsUniqueMonsterHook(game, boss);
  AiGeneralSetOwner(game, boss, boss->dwUnitId, boss->eType, 1, 1);
  return boss;
}

// Turns a test's marker into null so that nothing below dereferences it.
Unit* Real(Unit* u) { return u == MONSTER_SPAWN_FITS ? nullptr : u; }

}  // namespace

// Tries ever looser places until the boss stands: the exact point, then rings out to 15 squares,
// and for a numbered boss also a free square and a nearby open point. (0, 0) asks for a free
// square from the start, and a unitId of -1 means no fixed id.
Unit* MonsterSpawnBoss(KGAMEDATA* game, GameRoom* room, i32 x, i32 y, i32 unitId, i32 classId) {
  if (!game || !room) return nullptr;
  if (x == 0 && y == 0 && !MonsterFindFreeSquare(game, room, nullptr, classId, &x, &y, 1)) return nullptr;
  if (unitId == -1) {
    Unit* boss = Real(MonsterSpawnAt(game, room, x, y, classId, kSpawnMode, -1, kBossSpawnFlags));
    if (!boss) boss = Real(MonsterSpawnAt(game, room, x, y, classId, kSpawnMode, 5, kBossSpawnFlags));
    return BecomeBoss(game, boss);
  }
  const u32 id = static_cast<u32>(unitId);
  Unit* boss = Real(MonsterSpawnWithId(game, room, x, y, classId, kSpawnMode, id, -1, kNumberedSpawnFlags));
  if (!boss) boss = Real(MonsterSpawnWithId(game, room, x, y, classId, kSpawnMode, id, 5, kNumberedSpawnFlags));
  i32 fx = 0, fy = 0;
  // The free square is skipped when it equals the wanted point, which has already failed.
  if (!boss && MonsterFindFreeSquare(game, room, nullptr, classId, &fx, &fy, 1) && (fx != x || fy != y))
    boss = Real(MonsterSpawnWithId(game, room, fx, fy, classId, kSpawnMode, id, -1, kNumberedSpawnFlags));
  if (!boss) {
    WorldPoint p{x, y};
    GameRoom* at = nullptr;
    // The open point may lie in another room, so the spawn uses the room handed back in at.
    if (CollisionFindNearbyOpenCoord(room, &p, 1, kBossOpenMask, &at) && at)
      boss = Real(MonsterSpawnWithId(game, at, p.nX, p.nY, classId, kSpawnMode, id, -1, kNumberedSpawnFlags));
  }
  return BecomeBoss(game, boss);
}

// Works on a copy, so the caller's record keeps its point, mode, radius and flags. There is one
// exact try and no wider search.
Unit* MonsterSpawnBossFromRecord(MonsterSpawnRequest* record) {
  if (!record || !record->pGame || !record->pRoom) return nullptr;
  KGAMEDATA* game = record->pGame;
  MonsterSpawnRequest r = *record;
  if (r.nX == 0 && r.nY == 0 && !MonsterFindFreeSquare(game, r.pRoom, r.pGenerator, r.nClass, &r.nX, &r.nY, 1))
    return nullptr;
  r.nMode = kSpawnMode;
  r.nRadius = -1;
  r.wFlags = kBossSpawnFlags;
  return BecomeBoss(game, Real(MonsterSpawn(&r)));
}

// The free square is found first and then tried exactly, so a refusal there gives null without
// another search.
Unit* MonsterSpawnFromList(KGAMEDATA* game, GameRoom* room, GeneratorRoom* generator, i32 classId, u16 flags) {
  i32 x = 0, y = 0;
  if (!game || !room || !MonsterFindFreeSquare(game, room, generator, classId, &x, &y, 1)) return nullptr;
  return Real(MonsterSpawnInGeneratorRoom(game, room, generator, x, y, classId, kSpawnMode, -1, flags));
}

// Answers how many minions were made, not how many were tried. A class of 0 or above is spread
// over the leader's room; a negative one means the leader's own minion class, placed close to it.
// Champions get none.
i32 MonsterSpawnMinions(i32 classId, i32 minimum, i32 maximum, Unit* leader, KGAMEDATA* game) {
  if (!game || !leader || MonsterTestTypeFlag(leader, MONSTER_TYPE_CHAMPION)) return 0;
  const i32 cls = classId >= 0 ? classId : MonsterGetMinionClass(leader);
  if (!DataTablesGetMonStatsRecord(cls)) return 0;
  // Table values: a span past a pack's size is cut so that the count stays bounded.
  const i64 span = std::clamp<i64>(static_cast<i64>(maximum) - minimum + 1, 0, kMaxMinionSpan);
  // A minimum of 2 and a maximum of 4 give a span of 3, so 2 plus a roll of 0 to 2. The sum is
  // done in 64 bits and both parts are capped.
  const i64 count = std::min<i64>(minimum, kMaxMinionSpan) + SeedRoll(&leader->tSeed, static_cast<i32>(span));
  i32 made = 0;
  for (i64 i = 0; i < count; ++i) {
    Unit* minion =
        classId >= 0 ? MonsterSpawnFromList(game, UnitGetRoom(leader), nullptr, cls, MONSTER_SPAWN_NO_MINIONS)
                     : Real(MonsterSpawnNearUnit(game, leader, cls, kSpawnMode, kMinionRadius, MONSTER_SPAWN_NO_MINIONS));
    if (!minion) continue;
    // The copies go after any modifiers the minion gained from its own spawn.
    MonsterCopyTransferModifiers(leader, minion, 0);
    AiGeneralSetOwner(game, minion, leader->dwUnitId, leader->eType, 0, 0);
    AiGeneralAddFollower(game, leader, minion);
    MonsterAiInheritLeader(minion, leader);
    MonsterSetTypeFlags(minion, MONSTER_TYPE_MINION, 1);
    ++made;
  }
  return made;
}
