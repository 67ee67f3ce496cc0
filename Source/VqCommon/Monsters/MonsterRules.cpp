// The small monster rules that the server's monster code and AI and the
// client's monster display share: families and ranks, row flags, corpses,
// mode missiles, spawns, the family member that suits a level and the
// difficulty scaling.
#include <atomic>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitAnim.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u16 kNone = 0xFFFF;
constexpr i32 kModeDeath = 0;
constexpr i32 kModeDead = 12;
constexpr i32 kModeWalk = 2;
constexpr i32 kSpawnModeDefault = 1;
constexpr i32 kNumSpawnModes = 16;
constexpr i32 kState146 = 146;
constexpr i32 kFamily78 = 78;

bool IsMonster(const Unit* unit) { return unit && unit->eType == UNIT_MONSTER; }

// Joins the unit check and the row lookup, so callers test one pointer for null, non-monster and
// unknown class alike.
const MonStatsRecord* RowOf(const Unit* unit) {
  return IsMonster(unit) ? DataTablesGetMonStatsRecord(unit->dwClassId) : nullptr;
}

// Returns the masked bit, not 1: bit 5 gives 32. Callers that promise 0 or 1 convert it
// themselves.
u32 RowFlag(const Unit* unit, i32 bit) {
  const MonStatsRecord* r = RowOf(unit);
  return r ? r->dwFlags & (1u << bit) : 0;
}

// A u16 link of the tables as a class: 0xFFFF is none (-1).
i32 Link(u16 v) { return v == kNone ? -1 : v; }

// Families named by number: beyond the table they give -1.
i32 AtRank(i32 family, i32 rank) {
  // The check comes first so that a family number the loaded table lacks ends as -1 instead of
  // being walked. Rank 0 gives the family's base class.
  if (DataTablesValidateMonStatsId(family) < 0) return -1;
  return MonsterStepNextInClass(family, rank);
}

i32 Valid(i32 classId) { return DataTablesValidateMonStatsId(classId); }

// Modes outside 0..15 become mode 1.
i32 SpawnMode(i32 mode) { return mode >= 0 && mode < kNumSpawnModes ? mode : kSpawnModeDefault; }

// The missile column of a monster mode; null for modes without one.
const u16* ModeMissile(const MonStatsRecord* r, u32 mode) {
  switch (mode) {
    case 4: return &r->awMissiles[MONSTATS_MISS_A1];
    case 5: return &r->awMissiles[MONSTATS_MISS_A2];
    case 7: return &r->awMissiles[MONSTATS_MISS_C];
    case 8: return &r->awMissiles[MONSTATS_MISS_S1];
    case 9: return &r->awMissiles[MONSTATS_MISS_S2];
    case 10: return &r->awMissiles[MONSTATS_MISS_S3];
    case 11: return &r->awMissiles[MONSTATS_MISS_S4];
    case 14: return &r->awMissiles[MONSTATS_MISS_SQ];
    default: return nullptr;
  }
}

// Did this tick pass a frame with an attack event (1 or 2)?
bool PassedAttackFrame(Unit* unit) {
  if (!unit->nAnimEvent) return false;
  i32 frame = 0, count = 0;
  UnitGetAnimFrameRaw(unit, &frame, &count);
  // Frames carry 8 fraction bits, so the shift leaves whole frames: frame 0x480 at rate 0x100
  // gives p = 3 and c = 4. If both are equal, no new frame was entered this tick.
  const i32 p = (frame - unit->nAnimRate) >> 8;
  const i32 c = frame >> 8;
  if (p >= c) return false;
  // The scan ends at the first attack event. One on p itself gives false, as the tick began on
  // that frame; a later one gives true. At the start of an animation p can be -1, so the scan
  // begins at 0 and an event on frame 0 still counts.
  for (i32 f = p < 0 ? 0 : p; f <= c; ++f) {
    const u8 e = UnitGetAnimEventAt(unit, f);
    if (e == 1 || e == 2) return f > p;
  }
  return false;
}

// One bit a class: rank warnings are logged once per class, from any game's
// thread.
std::atomic<u32> g_rankLogged[(MAX_MONSTATS_ROWS + 31) / 32];

[[gnu::cold, gnu::noinline]] void LogDeepRank(i32 classId, i32 rank) {
  if (classId < 0 || classId >= MAX_MONSTATS_ROWS) return;
  // Class 70 uses bit 6 of word 2.
  const u32 bit = 1u << (classId & 31);
  // fetch_or sets the bit and returns the old word in one step, so of several threads only one
  // finds the bit clear and logs. Relaxed order is enough, since the bit guards no other data.
  if (g_rankLogged[classId >> 5].fetch_or(bit, std::memory_order_relaxed) & bit) return;
  LogPrintf("Monster class %d stands at rank %d of its family; the rank-3 values are used\n", classId, rank);
}

// A stat id with a numerator and denominator for each raised difficulty; {10, 12} turns 120 into
// 100.
struct DifficultyScale {
  i32 nStat;
  i32 nNightmare[2];
  i32 nHell[2];
};
constexpr DifficultyScale kDifficultyScale[] = {
    {7, {1, 2}, {1, 2}},
    {31, {10, 12}, {10, 12}},
    {13, {10, 17}, {10, 26}},
};
constexpr i32 kLevelsPerDifficulty = 25;

// Indexed by rank 0..3; the first column goes to a, the second to b.
constexpr i32 kRankValues[4][2] = {{0, 1}, {1, 0}, {1, 0}, {-1, 0}};

}  // namespace

// ---- families and row flags ----

i32 DataTablesGetMonsterBaseId(i32 classId) {
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(classId);
  // A class without a row stands as its own base.
  return r ? r->wBaseId : classId;
}

i32 MonsterStepNextInClass(i32 classId, i32 steps) {
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(classId);
  if (!r) return -1;
  // Zero or fewer steps jump to the family's base, while positive steps count from the given
  // class, not from the base.
  if (steps <= 0) return r->wBaseId;
  i32 c = classId;
  for (i32 i = 0; i < steps; ++i) {
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(c);
    if (!row) break;
    // After the last member c becomes -1, which has no row, so the next pass stops and -1 is
    // returned.
    c = Link(row->wNextInClass);
  }
  return c;
}

u32 MonsterTestStats2Flag(i32 classId, u32 bit) {
  const MonStats2Record* r = DataTablesGetMonStats2Record(classId);
  // The bound on bit also keeps the shift below defined, as shifting a 32-bit value by 32 or more
  // is not.
  if (!r || bit >= 32) return 0;
  return r->dwFlags & (1u << bit);
}

u32 MONSTERGetClassComponentCode(i32 classId, u32 component, u32 variant) {
  const MonStats2Record* r = DataTablesGetMonStats2Record(classId);
  if (!r || component >= NUM_MONSTER_COMPONENTS || variant >= MAX_COMPONENT_VARIANTS) return 0;
  const u8 row = r->anVariantCodes[component][variant];
  // 255 marks a variant without a code.
  return row == 255 ? 0 : DataTablesGetCompCode(row);
}

u32 MONSTERGetComponentCode(Unit* monster, u32 component, u32 variant) {
  if (!monster || monster->eType != UNIT_MONSTER) return 0;
  return MONSTERGetClassComponentCode(static_cast<i32>(monster->dwClassId), component, variant);
}

i32 MonsterIsDemon(const Unit* unit) { return RowFlag(unit, MONSTATS_FLAG_DEMON) ? 1 : 0; }

u32 MonsterIsPrimeEvil(const Unit* unit) { return RowFlag(unit, MONSTATS_FLAG_PRIMEEVIL); }

i32 MonsterIsUndead(const Unit* unit) {
  return RowFlag(unit, MONSTATS_FLAG_LUNDEAD) || RowFlag(unit, MONSTATS_FLAG_HUNDEAD) ? 1 : 0;
}

u32 MonsterIsBoss(const MonStatsRecord* row, const Unit* unit) {
  if (!IsMonster(unit)) return 0;
  // A caller that already holds the row can pass it and spare the lookup; it is not checked
  // against the unit's class.
  if (!row) row = RowOf(unit);
  return row ? row->dwFlags & (1u << MONSTATS_FLAG_BOSS) : 0;
}

i32 MonsterIsNpcOrInTown(const Unit* unit) {
  if (!IsMonster(unit)) return 0;
  if (RowFlag(unit, MONSTATS_FLAG_NPC) || RowFlag(unit, MONSTATS_FLAG_INTOWN)) return 1;
  // The unit's own flag can mark it even if its row does not.
  return (unit->dwFlags & UNIT_FLAG_NPC_LIKE) ? 1 : 0;
}

i32 MonsterIsFamily78(const Unit* unit, i32 flag) {
  return IsMonster(unit) && flag == 0 && MonsterGetBaseId(unit) == kFamily78 ? 1 : 0;
}

i32 MonsterIsDeadOrDying(const Unit* unit) {
  return IsMonster(unit) && (unit->dwMode == kModeDeath || unit->dwMode == kModeDead) ? 1 : 0;
}

i32 MonsterIsSoft(const Unit* unit) {
  if (!IsMonster(unit)) return 0;
  const MonStats2Record* r = DataTablesGetMonStats2Record(unit->dwClassId);
  return r && (r->dwFlags & MONSTATS2_SOFT) ? 1 : 0;
}

i32 UnitIsSelectableCorpse(Unit* unit) {
  // A monster still in its death mode does not count yet, unlike in MonsterIsDeadOrDying.
  if (!IsMonster(unit) || unit->dwMode != kModeDead) return 0;
  const MonStats2Record* r = DataTablesGetMonStats2Record(unit->dwClassId);
  if (!r || !(r->dwFlags & MONSTATS2_CORPSESEL) || (r->dwFlags & MONSTATS2_DEADCOL)) return 0;
  return StatsUnitHasUdeadState(unit) ? 0 : 1;
}

i32 MonsterCanSwitchAI(i32 classId) {
  const MonStatsRecord* r = DataTablesGetMonStatsRecord(classId);
  if (!r || !DataTablesMonsterHasMode(classId, kModeWalk)) return 0;
  // The boss flag wins: such a class is refused even when its switch flag is set.
  if (r->dwFlags & (1u << MONSTATS_FLAG_BOSS)) return 0;
  return (r->dwFlags & (1u << MONSTATS_FLAG_SWITCHAI)) ? 1 : 0;
}

i32 MonsterGetSpecialClass(const Unit* unit) {
  if (!IsMonster(unit)) return 0;
  switch (unit->dwClassId) {
    case 271: return 1;
    case 338: return 2;
    case 359: return 3;
    case 560:
    case 561: return 4;
    default: return 0;
  }
}

// ---- missiles and spawns ----

i32 MonsterGetModeMissile(Unit* unit, i32 atEventFrame) {
  const MonStatsRecord* r = RowOf(unit);
  if (!r) return -1;
  if (atEventFrame && !PassedAttackFrame(unit)) return -1;
  const u16* column = ModeMissile(r, unit->dwMode);
  // -1 covers all refusals: no row, no attack frame passed, a mode without a column, or an empty
  // column.
  return column ? Link(*column) : -1;
}

i32 MonsterGetSpawnInfo(Unit* unit, i32 useMonsterRow, i32 skillId, i32 ignored, i32* mode, i32* x, i32* y) {
  (void)ignored;
  if (!unit) return -1;
  i32 classId = -1, m = kSpawnModeDefault, px = UnitGetX(unit), py = UnitGetY(unit);
  // A unit without a monster row falls through to the skill even when useMonsterRow is set.
  const MonStatsRecord* r = useMonsterRow ? RowOf(unit) : nullptr;
  if (r) {
    classId = Valid(Link(r->wSpawn));
    // The offsets are signed bytes, so 0xFE moves the spawn by -2. The skill branch has no offsets
    // and spawns on the unit itself.
    px += static_cast<i8>(r->nSpawnX);
    py += static_cast<i8>(r->nSpawnY);
    m = SpawnMode(r->nSpawnMode);
  } else {
    const SkillsRecord* s = DataTablesGetSkillsRecord(skillId);
    if (!s) return -1;
    classId = Valid(s->nSummon);
    m = SpawnMode(s->nSummode);
  }
  // Leaves the outputs untouched, so callers must test the result before they read them.
  if (classId < 0) return -1;
  if (mode) *mode = m;
  if (x) *x = px;
  if (y) *y = py;
  return classId;
}

void MonsterGetMinionSpawn(Unit* unit, i32* classId, i32* x, i32* y, i32* mode, i32 extra,
                           MonsterClassCallback callback) {
  // A non-monster leaves the outputs as they were; a monster whose family has no case below gets
  // class 0 at 0, 0 in mode 1.
  if (!IsMonster(unit)) return;
  i32 rank = 0;
  // Most cases carry the unit's rank over to the minion's family: rank 2 of family 206 spawns the
  // class two steps along family 15.
  DataTablesGetMonStatsPair(unit->dwClassId, nullptr, &rank);
  const i32 ux = UnitGetX(unit), uy = UnitGetY(unit);
  const auto* path = static_cast<const UnitPath*>(unit->hPath);
  i32 c = 0, sx = 0, sy = 0, m = kSpawnModeDefault;
  switch (MonsterGetBaseId(unit)) {
    case 206: c = AtRank(15, rank), sx = ux, sy = uy + 3; break;
    case 228: {
      // Here the room's level, not the rank, picks the member.
      c = Valid(96) < 0 ? -1 : MonsterGetLevelClassOfFamily(UnitGetRoom(unit), 96);
      sx = ux, sy = uy + 2;
      break;
    }
    // The minion appears at the path's target rather than beside the unit.
    case 267: c = Valid(6), sx = PathGetTargetX(path), sy = PathGetTargetY(path), m = 8; break;
    case 284: c = AtRank(68, rank), sx = ux + 8, sy = uy, m = 8; break;
    case 298: c = AtRank(301, rank), sx = PathGetTargetX(path), sy = PathGetTargetY(path); break;
    case 321: c = Valid(unit->dwClassId == 711 ? 712 : 19), sx = ux, sy = uy; break;
    case 334: c = AtRank(114, rank), sx = ux - 2, sy = uy - 2; break;
    case 484: c = AtRank(453, rank), sx = ux, sy = uy + 3; break;
    case 526:
    case 528:
      // These two families leave the class to the caller, so the callback is required for them.
      if (!callback) ERROR_HALT(__LINE__);
      c = callback(unit), sx = ux + 2, sy = uy + 2;
      break;
    case 537:
      c = AtRank(540, rank), sx = ux, sy = uy + 2;
      // This case also changes the unit, not just the outputs.
      UnitSetState(unit, kState146, 1);
      break;
    case 544: {
      // For this family classId is an input too: a passed 570 is kept with mode 1 and no class
      // roll, so callers must set the variable before the call.
      const i32 given = classId ? *classId : -1;
      if (given == 570) {
        c = given;
      } else {
        // Adds 0 or 1 step to extra, drawn from the unit's own seed.
        const i32 steps = static_cast<i32>(SeedRollAlt(&unit->tSeed, 2)) + extra;
        c = AtRank(562, steps);
        m = 4;
      }
      // Each axis shifts by -12..11. The x roll comes before the y roll, and the order matters
      // because both advance the same seed.
      sx = ux + static_cast<i32>(SeedRollAlt(&unit->tSeed, 24)) - 12;
      sy = uy + static_cast<i32>(SeedRollAlt(&unit->tSeed, 24)) - 12;
      break;
    }
    default: break;
  }
  if (classId) *classId = c;
  if (x) *x = sx;
  if (y) *y = sy;
  if (mode) *mode = m;
}

i32 MonsterGetLevelClassOfFamily(GameRoom* room, i32 classId) {
  if (!room) return classId;
  const LevelsRecord* level = DataTablesGetLevelsRecord(DungeonGetLevelId(room));
  if (!level || level->nNumNormMon == 0) return classId;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  if (!row) return classId;
  const i32 base = row->wBaseId;
  // Proves the base has a row, which the walk below reads without a null check.
  if (!DataTablesGetMonStatsRecord(base)) return classId;
  for (i32 i = 0; i < level->nNumNormMon && i < NUM_LEVEL_MONSTERS; ++i) {
    const MonStatsRecord* listed = DataTablesGetMonStatsRecord(level->wMon[i]);
    // A family member the level already lists wins, the first one in list order, whatever its own
    // level.
    if (listed && listed->wBaseId == base) return level->wMon[i];
  }
  // With a level value of 20 the limit is 21, so a chain of next members at 12, 18 and 25 stops at
  // the one of 18.
  const i32 highest = level->nMonLvlEx[0] + 1;
  // If the first step is already too high, the class passed in is returned, not the base.
  i32 at = base, reached = classId;
  // The family size bounds the walk, so links that form a ring still end.
  for (i32 step = 0; step < row->nFamilySize; ++step) {
    // The row of at exists: it is the base or a member checked on the pass before.
    const i32 next = Link(DataTablesGetMonStatsRecord(at)->wNextInClass);
    const MonStatsRecord* n = DataTablesGetMonStatsRecord(next);
    if (!n || n->nLevel[0] > highest) break;
    at = reached = next;
  }
  return reached;
}

// ---- difficulty and rank ----

void MonsterApplyDifficulty(Unit* unit, i32 flag, i32 difficulty) {
  if (flag != 0 || difficulty <= 0) return;
  const MonStatsRecord* r = RowOf(unit);
  // Monsters of alignment 1 keep their stats and level.
  if (!r || r->nAlign == 1) return;
  for (const DifficultyScale& s : kDifficultyScale) {
    // Difficulty 1 takes the first pair, any higher one the second.
    const i32* pair = difficulty == 1 ? s.nNightmare : s.nHell;
    StatsSetUnitStat(unit, s.nStat, MathMulDiv(StatsGetUnitBaseStat(unit, s.nStat, 0), pair[0], pair[1]), 0);
  }
  // The level is replaced, not scaled: a row level of 10 at difficulty 2 becomes 60.
  StatsSetUnitStat(unit, STATS_LEVEL, r->nLevel[0] + kLevelsPerDifficulty * difficulty, 0);
}

void MonsterGetRankValues(Unit* unit, i32* a, i32* b) {
  // A non-monster halts here, where the other queries return 0.
  if (!IsMonster(unit)) ERROR_HALT(__LINE__);
  i32 rank = 0;
  DataTablesGetMonStatsPair(unit->dwClassId, nullptr, &rank);
  // The value table ends at rank 3, so deeper ranks are logged once per class and share its last
  // row.
  if (rank > 3) {
    LogDeepRank(unit->dwClassId, rank);
    rank = 3;
  }
  if (a) *a = kRankValues[rank][0];
  if (b) *b = kRankValues[rank][1];
}

i32 MonsterGetComponentLightRadius(Unit* unit) {
  if (!IsMonster(unit) || !unit->uTypeData) return 0;
  const auto* data = static_cast<const MonsterData*>(unit->uTypeData);
  // Built on the first call and kept. Components with these codes are passed over before the item
  // lookup.
  static const u32 kSkipped[] = {DataTablesMakeCode("lit"), DataTablesMakeCode("med"), DataTablesMakeCode("hvy")};
  i32 best = 0;
  for (i32 c = 0; c < NUM_MONSTER_COMPONENTS; ++c) {
    const u32 code = DataTablesGetMonsterComponentCode(unit, c, data->anComponents[c]);
    if (!code || code == kSkipped[0] || code == kSkipped[1] || code == kSkipped[2]) continue;
    i32 index = -1;
    const ItemsRecord* item = DataTablesGetItemsRecordFromCode(code, &index);
    // The brightest component counts; radii are not added, so 3 and 5 give 5.
    if (item && item->nLightradius > best) best = item->nLightradius;
  }
  return best;
}
