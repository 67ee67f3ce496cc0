// Monster creation: the monster data, appearance, level-scaled statistics,
// skills and properties of a new monster, its class changes, attack
// statistics and release.
#include <algorithm>
#include <cstdint>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/Chat/Chat.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRegion.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/SKILLS/SkillsMonster.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

constexpr i32 kEventAi = 2;
constexpr i32 kEventRegen = 3;
constexpr i32 kStateNoGetHit = 54;

// Life and maximum life are held in 256ths of a point; a monster of 10 life stores 2560.
constexpr i32 kStatLife = 6;
constexpr i32 kStatMaxLife = 7;
constexpr i32 kStatLevel = 12;
constexpr i32 kStatExperience = 13;
constexpr i32 kStatToHit = 19;
constexpr i32 kStatToBlock = 20;
constexpr i32 kStatMinDamage = 21;
constexpr i32 kStatMaxDamage = 22;
constexpr i32 kStatDefence = 31;
constexpr i32 kStatVelocity = 67;
constexpr i32 kStatAttackRate = 68;
constexpr i32 kStatOtherAnimRate = 69;
constexpr i32 kStatRegen = 74;
constexpr i32 kStatPlayers = 100;
// The six resistances: ResDm, ResMa, ResFi, ResLi, ResCo, ResPo.
constexpr i32 kResistStats[6] = {36, 37, 39, 41, 43, 45};

// Marks the stat list that MonsterInitStats links and MonsterSetAttackStats writes. A monster
// without this list is taken as having no statistics.
constexpr u32 kBaseListFlag = 0x1;
constexpr u32 kPropertyListFlags = 0x40;
constexpr u32 kUnitFlagMonster = 0x2 | 0x8;
constexpr u32 kUnitFlagAttackable = 0x4;
constexpr u32 kUnitFlagPetIgnore = 0x40000000;
// The largest whole life whose 256ths still fit a positive i32: 0x7FFFFF << 8 is 0x7FFFFF00.
constexpr i32 kMaxLife = 0x7FFFFF;

// The classes that always take the first difficulty's columns.
constexpr i32 kFirstDifficultyClasses[] = {271, 338, 359, 560, 561};

MonsterData* DataOf(Unit* monster) {
  return monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
}

// The bit is an index, not a mask, and a null row reads as the flag being clear.
bool RowFlag(const MonStatsRecord* row, i32 bit) { return row && (row->dwFlags & (1u << bit)); }

// The game's level-rules condition: its game-type byte or its ladder bit.
BOOL LevelRules(KGAMEDATA* game) { return game && (game->bGameType || game->bLadder) ? 1 : 0; }

// The difficulty column of the class's table rows. In difficulty 2 class 271 still reads column 0,
// while a class not listed reads column 2; a null game counts as difficulty 0.
i32 ColumnOf(KGAMEDATA* game, i32 classId) {
  for (i32 c : kFirstDifficultyClasses)
    if (c == classId) return 0;
  return std::clamp<i32>(game ? game->bDifficulty : 0, 0, 2);
}

// Above column 0 an expansion game takes the level from the monster's area, unless the row is
// marked NORATIO or BOSS. The area is read from the monster data, so nLevelId has to be set before
// this runs. The first-difficulty classes arrive with column 0 and so keep their row's level.
i32 MonsterLevelOf(KGAMEDATA* game, Unit* unit, const MonStatsRecord* row, i32 d) {
  if (game && game->bExpansion && d > 0 && !RowFlag(row, MONSTATS_FLAG_NORATIO) && !RowFlag(row, MONSTATS_FLAG_BOSS))
    return DataTablesGetLevelMonsterLevel(MonsterGetLevelId(unit), static_cast<u8>(d), 1);
  return row->nLevel[d];
}

i32 ClampI32(i64 v) {
  return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX));
}

// A roll below n on the monster's seed; a power of two is masked.
i32 RollVariant(Unit* unit, i32 n) {
  if (n <= 0) return 0;
  // Clearing the lowest set bit leaves zero just for powers of two: 4 & 3 is 0 and takes the mask,
  // 6 & 5 is 4 and takes the general roll. The two paths are separate seed calls, so changing the
  // choice can change what later rolls give.
  if ((n & (n - 1)) == 0) return static_cast<i32>(SeedRandomMask(&unit->tSeed, n));
  return static_cast<i32>(SeedRoll(&unit->tSeed, n));
}

void RollAppearance(Unit* unit, MonsterData* d, const MonStats2Record* row2, const MonsterRegionEntry* entry) {
  // The count is capped at the array's size, so the rolled index below stays inside aSets even if
  // the entry says more.
  const i32 sets = entry ? std::min<i32>(entry->nSets, MONSTER_REGION_SETS) : 0;
  if (sets > 0) {
    std::copy_n(entry->aSets[RollVariant(unit, sets)], NUM_COMPONENTS, d->anComponents);
  } else {
    for (i32 c = 0; c < NUM_COMPONENTS; ++c)
      d->anComponents[c] = static_cast<u8>(RollVariant(unit, row2->anVariantCount[c]));
  }
  // These two classes overwrite component 10 after either branch, so a preset set does not decide
  // it. Class 312 copies one roll into components 10 and 11, which therefore match.
  if (unit->dwClassId == 311) {
    d->anComponents[10] = static_cast<u8>(SeedRoll(&unit->tSeed, 4));
  } else if (unit->dwClassId == 312) {
    const u8 v = static_cast<u8>(SeedRoll(&unit->tSeed, 4));
    d->anComponents[10] = v;
    d->anComponents[11] = v;
  }
}

// In classic games on the higher difficulties the classes not of alignment 1
// are weaker and of a higher level.
void ApplyClassicDifficulty(Unit* unit, const MonStatsRecord* row, BOOL expansion, i32 d) {
  if (expansion || d < 1 || d > 2 || row->nAlign == 1) return;
  // The statistics are read back from the unit, so this has to run after they are set. Maximum
  // life is halved, and current life is only lowered when it would exceed the new maximum.
  const i32 maxLife = StatsGetUnitBaseStat(unit, kStatMaxLife, 0) / 2;
  StatsSetUnitStat(unit, kStatMaxLife, maxLife, 0);
  StatsSetUnitStat(unit, kStatLife, std::min(maxLife, StatsGetUnitBaseStat(unit, kStatLife, 0)), 0);
  StatsSetUnitStat(unit, kStatDefence, StatsGetUnitBaseStat(unit, kStatDefence, 0) * 10 / 12, 0);
  // The product is formed in 64 bits because ten times the experience may not fit 32. At
  // difficulty 1 an experience of 1700 becomes 1000; at difficulty 2 one of 2600 becomes 1000.
  StatsSetUnitStat(unit, kStatExperience,
                   ClampI32(static_cast<i64>(StatsGetUnitBaseStat(unit, kStatExperience, 0)) * 10 / (d == 1 ? 17 : 26)),
                   0);
  // The level builds on the first column whatever the row says for this difficulty: a first level
  // of 10 gives 35 at difficulty 1 and 60 at difficulty 2. MonsterSetAttackStats later reads this
  // value back.
  StatsSetUnitStat(unit, kStatLevel, row->nLevel[0] + 25 * d, 0);
}

void AddSkills(Unit* unit, const MonStatsRecord* row, i32 skillBonus, KGAMEDATA* game) {
  if (!unit->pSkills) unit->pSkills = SkillsAllocList(game->pMemPool, __FILE__, __LINE__);
  for (i32 i = 0; i < NUM_MONSTAT_SKILLS; ++i) {
    const i32 skill = row->wSkill[i];
    // 0xFFFF marks an empty slot. A slot with level 0 is skipped before the bonus is added, so the
    // difficulty's bonus raises skills the row grants but never grants one itself.
    if (skill == 0xFFFF || skill < 0 || skill >= sgptDataTables->nNumSkills || row->nSkillLevel[i] <= 0) continue;
    SkillsSetLevel(unit, skill, row->nSkillLevel[i] + skillBonus, 0, 0, 0);
    Skill* s = SkillsGetUnitSkill(unit, skill);
    // Through the signed cast a mode byte of 0xFF becomes -1, and the skill then keeps the mode it
    // was created with.
    const i8 mode = static_cast<i8>(row->nSkillMode[i]);
    if (s && mode >= 0) SkillsSetSkillMode(s, mode);
  }
}

void ApplyProperties(Unit* unit, const MonPropRecord* prop, i32 d) {
  if (!prop) return;
  for (i32 i = 0; i < NUM_MONPROP_SLOTS; ++i) {
    const MonPropRecord::Slot& slot = prop->aSlots[d][i];
    // The first negative property ends the list; slots after it are not looked at.
    if (slot.nProp < 0) break;
    const i32 chance = prop->nChance[d][i];
    // A chance of 0 means the property is applied without a roll. Otherwise a chance of 25 applies
    // it for rolls 0 to 24 and skips it for 25 to 99.
    if (chance != 0 && static_cast<i32>(SeedRoll(&unit->tSeed, 100)) >= chance) continue;
    const PropertyModifier mod{slot.nProp, slot.nPar, slot.nMin, slot.nMax};
    ITEMMODSApplyPropertyRow(0, unit, nullptr, &mod, 0, kPropertyListFlags);
  }
}

// DamageRegen is a share in 4096ths of the whole-point life, not of the stored 256ths: 5000 life
// with a value of 8 gives 40000 / 4096, which is 9. The product is taken in 64 bits before
// dividing.
i32 RegenOf(const MonStatsRecord* row, i32 life, i32 classId) {
  i32 regen = row->nDamageRegen;
  if (regen < 0 || regen > 4095) {
    // A table value never halts the game: it is clamped, said once per class.
    static thread_local i32 s_lastLogged = -1;
    if (s_lastLogged != classId) {
      LogPrintf("[MonsterInitStats] class %d has DamageRegen %d outside 0..4095; it is clamped", classId, regen);
      s_lastLogged = classId;
    }
    regen = std::clamp(regen, 0, 4095);
  }
  return ClampI32(static_cast<i64>(life) * regen / 4096);
}

}  // namespace

// Both bonuses grow by 50 a player up to 350 at eight. The second formulas also give 350 at nine
// players, so nobody gains from the ninth; from there life grows by 50 a player and experience by
// 10, giving 400 and 360 at ten. Either output may be null.
void MonsterBonusForPlayers(i32 players, i32* lifeBonus, i32* expBonus) {
  const i32 n = std::max(players, 1);
  const i32 life = n <= 8 ? 50 * (n - 1) : (n - 2) * 50;
  const i32 exp = n <= 8 ? 50 * (n - 1) : (n * 5 + 130) * 2;
  if (lifeBonus) *lifeBonus = life;
  if (expBonus) *expBonus = exp;
}

// Two players give 8, which is 8/128 or 6.25 percent. Eight players give 56 and nine give 72 - 16,
// again 56; the tenth brings it to 64.
i32 MonsterDamageBonusForPlayers(i32 players) {
  if (players <= 1) return 0;
  return players <= 8 ? 8 * (players - 1) : 8 * players - 16;
}

bool MonsterGetPlayerBonus(KGAMEDATA* game, Unit* monster, MonsterPlayerBonus* out) {
  if (!out) return false;
  *out = {0, 0, 0, 0, 1};
  MonsterData* d = DataOf(monster);
  if (!d || !d->pMonStatsTxt || !game) return false;
  // The cap is written back into the game, not just into the record, so this getter can change the
  // game's difficulty byte.
  game->bDifficulty = static_cast<u8>(std::min<i32>(game->bDifficulty, 2));
  out->nDifficulty = game->bDifficulty;
  if (const DifficultyLevelsRecord* diff = DataTablesGetDifficultyLevelsRecord(out->nDifficulty))
    out->nSkillBonus = diff->nMonsterSkillBonus;
  // A monster of nonzero alignment gets the difficulty and its skill bonus, but stays at one
  // player with no life or experience bonus.
  if (d->pMonStatsTxt->nAlign != 0) return true;
  out->nPlayers = std::max(PlayerCountForScaling(game), 1);
  MonsterBonusForPlayers(out->nPlayers, &out->nLifeBonus, &out->nExpBonus);
  return true;
}

// Sets up the monster data for a new unit and again for a class change. The AI record, mode record
// and interaction list are allocated here without looking at old pointers, so a unit that already
// has them must go through MonsterFree first, as MonsterChangeClass does.
void MonsterInit(KGAMEDATA* game, GameRoom* room, Unit* unit, u32 id) {
  unit->dwFlags |= kUnitFlagMonster;
  unit->dwUnitId = id;
  EventFreeUnitEvents(game, unit);
  MonsterData* d = DataOf(unit);
  if (!d) return;
  d->wUniqueIndex = MONSTER_NO_UNIQUE;
  if (!d->pModifiers) d->pModifiers = d->anModifiers;
  // Until a unique's name is rolled its seed reads as no name.
  d->wNameSeed = MONSTER_NO_NAME_SEED;
  d->nLastMode = 1;
  d->pAiControl = AiGeneralCreateControl(game);
  d->pModeRecord = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(MonsterModeRecord));
  // The row follows the unit's class id and has to be in place before the statistics, which do
  // nothing without it.
  d->pMonStatsTxt = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
  if (RowFlag(d->pMonStatsTxt, MONSTATS_FLAG_INTERACT)) d->pInteractingPlayers = MonsterAICreateInteractionList(game);
  const i32 levelId = room ? DungeonGetLevelId(room) : 0;
  // MonsterLevelOf reads the area from here during MonsterInitStats, so it is stored before that
  // call. It is stored again after the AI assignment, so the room's level stands whatever the
  // calls between left there.
  d->nLevelId = levelId;
  // Every monster keeps its own stat list (its alignment and states live
  // there), even one whose rows leave it without statistics.
  if (!unit->pStatList) StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  MonsterInitStats(game, room, MonsterRegionGetEntry(MonsterRegionsOf(game), room, unit), unit);
  // A held monster changing class keeps no AI until it is let go.
  MonsterAIAssignOwn(game, unit, 0);
  d->nLevelId = levelId;
  if (unit->dwMode >= 16) {
    // A spawn or preset mode comes from data: above 15 it is refused.
    LogPrintf("[MonsterInit] class %u was made in mode %u; it starts neutral", unit->dwClassId, unit->dwMode);
    unit->dwMode = 1;
  }
  // Modes 0 and 12 are the dead ones. A living monster is attached to the level's quests and has
  // its animation reset, while a dead one enters its mode through the mode setter instead.
  if (unit->dwMode != 0 && unit->dwMode != 12) {
    QuestsAttachLevelUnit(game, unit, room, 0);
    if (unit->pAnimData || unit->hAnimSequence) SUnitResetAnimation(unit);
  } else {
    SUnitSetMode(game, unit, unit->dwMode);
  }
}

// Turns the class's rows, the game's difficulty and its player count into the new monster's
// statistics. The seed is used in a fixed order, appearance, then life, then properties, so a roll
// added or moved here changes the results after it for the same seed. Without either table row the
// unit is left as it is, with no base list.
void MonsterInitStats(KGAMEDATA* game, GameRoom*, const MonsterRegionEntry* regionEntry, Unit* unit) {
  MonsterData* d = DataOf(unit);
  if (!d || !d->pMonStatsTxt) return;
  const MonStatsRecord* row = d->pMonStatsTxt;
  const MonStats2Record* row2 = DataTablesGetMonStats2Record(static_cast<i32>(unit->dwClassId));
  if (!row2) return;
  const i32 classId = static_cast<i32>(unit->dwClassId);
  RollAppearance(unit, d, row2, regionEntry);

  MonsterPlayerBonus bonus;
  // The result can be ignored: when no bonus applies the record is still filled with zeros and one
  // player.
  MonsterGetPlayerBonus(game, unit, &bonus);
  // The column may be 0 while bonus.nDifficulty is higher, for the classes tied to the first
  // difficulty. Table lookups use the column; the classic adjustment below uses the real
  // difficulty.
  const i32 col = ColumnOf(game, classId);
  const i32 level = MonsterLevelOf(game, unit, row, col);

  if (!unit->pStatList) StatsAllocUnitList(unit, 0, nullptr, nullptr, __FILE__, __LINE__);
  StatsSetUnitStat(unit, kStatLevel, level, 0);
  StatsSetUnitStat(unit, kStatPlayers, bonus.nPlayers, 0);
  const i16* resists[6] = {row->nResDm, row->nResMa, row->nResFi, row->nResLi, row->nResCo, row->nResPo};
  for (i32 i = 0; i < 6; ++i) StatsSetUnitStat(unit, kResistStats[i], resists[i][col], 0);
  StatsSetUnitStat(unit, kStatToBlock, row->nToBlock[col], 0);
  StatsSetUnitStat(unit, kStatAttackRate, 100, 0);
  StatsSetUnitStat(unit, kStatVelocity, 75, 0);
  StatsSetUnitStat(unit, kStatOtherAnimRate, 100, 0);
  // 128 stands for full life on the scale of MonsterGetLifePercent, which matches a monster
  // created at its maximum.
  StatsSetUnitStat(unit, STATS_LIFE_PERCENT_SENT, 128, 0);

  MonsterLevelStats stats{};
  DataTablesCalcMonsterLevelStats(classId, LevelRules(game), col, level, MONLVL_LIFE | MONLVL_DEFENSE | MONLVL_EXPERIENCE,
                                  &stats);
  // The range includes both ends: 10 to 14 gives a span of 5 and a life from 10 to 14. When the
  // span is not positive the minimum is taken and no roll is spent.
  const i32 span = stats.nMaxHP - stats.nMinHP + 1;
  i64 life = stats.nMinHP + (span > 0 ? static_cast<i32>(SeedRoll(&unit->tSeed, span)) : 0);
  // With three players the bonus is 100 percent, so 200 life becomes 400. The sum stays in 64 bits
  // until it is capped, and only then is it shifted into 256ths.
  life += life * bonus.nLifeBonus / 100;
  const i32 lifeValue = static_cast<i32>(std::clamp<i64>(life, 0, kMaxLife));
  StatsSetUnitStat(unit, kStatMaxLife, lifeValue << 8, 0);
  StatsSetUnitStat(unit, kStatLife, lifeValue << 8, 0);
  StatsSetUnitStat(unit, kStatDefence, stats.nAC, 0);
  const i64 exp = static_cast<i64>(stats.nExp) + static_cast<i64>(stats.nExp) * bonus.nExpBonus / 100;
  StatsSetUnitStat(unit, kStatExperience, ClampI32(exp), 0);
  StatsSetUnitStat(unit, kStatRegen, RegenOf(row, lifeValue, classId), 0);

  // This has to follow the life, defence, experience and level above, since it reads them back and
  // rewrites them.
  ApplyClassicDifficulty(unit, row, game->bExpansion, bonus.nDifficulty);
  // MonsterSetAttackStats puts damage and to-hit into this list, so it must exist before the
  // monster's attack statistics are first set. An existing one is reused.
  if (!StatsGetListWithFlag(unit, kBaseListFlag)) {
    StatList* base = StatsAllocList(game->pMemPool, kBaseListFlag, 0, UNIT_MONSTER, unit->dwUnitId, __FILE__, __LINE__);
    StatsListLinkToUnit(unit, base, 1);
  }

  // An NPC's inventory is its class's shared store, which outlives the unit.
  if (!(RowFlag(row, MONSTATS_FLAG_NPC) && !unit->pInventory && NpcProxyLinkUnit(game, unit)) &&
      RowFlag(row, MONSTATS_FLAG_INVENTORY) && !unit->pInventory)
    unit->pInventory = INVENTORYAlloc(game->pMemPool, unit);
  AddSkills(unit, row, bonus.nSkillBonus, game);
  if (row2->dwFlags & MONSTATS2_ISATT) unit->dwFlags |= kUnitFlagAttackable;
  if (RowFlag(row, MONSTATS_FLAG_PETIGNORE)) unit->dwFlags |= kUnitFlagPetIgnore;
  ApplyProperties(unit, MonsterGetMonProp(unit), col);
  SkillsSetMonsterSkillLevels(unit, -1, level, level, 0);
}

// Works out to-hit, damage and elemental damage for one mode and stores them in the base list.
// To-hit and physical damage are set, not added, so entering another mode replaces them instead of
// piling up.
void MonsterSetAttackStats(Unit* unit, u32 mode) {
  MonsterData* d = DataOf(unit);
  if (!d || !d->pMonStatsTxt || !unit->pGame) return;
  KGAMEDATA* game = unit->pGame;
  const MonStatsRecord* row = d->pMonStatsTxt;
  SkillOwnerDamage bonus{};
  SkillsGetOwnerSkillDamage(game, unit, &bonus);
  StatList* base = StatsGetListWithFlag(unit, kBaseListFlag);
  const i32 classId = static_cast<i32>(unit->dwClassId);
  if (!base) {
    // A class without its graphics row comes out bare: the table's gap never
    // halts the game; its attacks keep no statistics, said once per class.
    static thread_local i32 s_lastLogged = -1;
    if (s_lastLogged != classId) {
      LogPrintf("[MonsterSetAttackStats] class %d has no base statistics (no graphics row); none are set", classId);
      s_lastLogged = classId;
    }
    return;
  }
  const i32 col = ColumnOf(game, classId);
  // The level comes from the unit's statistic and not from the row, so the classic raise of
  // ApplyClassicDifficulty counts here as well.
  const i32 level = StatsGetUnitBaseStat(unit, kStatLevel, 0);
  // The attack set: A2 for mode 5, S1 for modes 7 and 8, A1 otherwise.
  const u32 set = mode == 5 ? MONLVL_ATTACK2 : mode == 7 || mode == 8 ? MONLVL_SKILL1 : MONLVL_ATTACK1;
  MonsterLevelStats s{};
  DataTablesCalcMonsterLevelStats(classId, LevelRules(game), col, level, set, &s);
  i64 toHit = i64{s.nTH} + bonus.nToHit;
  i64 minD = i64{set == MONLVL_ATTACK2 ? s.nA2MinD : set == MONLVL_SKILL1 ? s.nS1MinD : s.nA1MinD} + bonus.nMinDamage;
  i64 maxD = i64{set == MONLVL_ATTACK2 ? s.nA2MaxD : set == MONLVL_SKILL1 ? s.nS1MaxD : s.nA1MaxD} + bonus.nMaxDamage;
  i32 dmgBonus = 0;
  const i32 difficulty = std::clamp<i32>(game->bDifficulty, 0, 2);
  if (!game->bExpansion) {
    if (difficulty > 0 && row->nAlign != 1) {
      // Classic games weaken the attack: 12 damage becomes 10 and a to-hit of 15 becomes 10. The
      // skill bonus was added beforehand and shrinks with it.
      minD = minD * 10 / 12;
      maxD = maxD * 10 / 12;
      toHit = toHit * 10 / 15;
    }
  } else if (difficulty > 0 && row->nAlign == 0) {
    // The player count is the one MonsterInitStats stored in the monster, not a fresh count of the
    // game. With four players the bonus is 24, so a to-hit of 128 becomes 152.
    dmgBonus = MonsterDamageBonusForPlayers(StatsGetUnitBaseStat(unit, kStatPlayers, 0));
    if (dmgBonus) {
      toHit += toHit * dmgBonus / 128;
      minD += minD * dmgBonus / 128;
      maxD += maxD * dmgBonus / 128;
    }
  }
  StatsListSetStat(base, kStatMinDamage, ClampI32(minD), 0);
  StatsListSetStat(base, kStatMaxDamage, ClampI32(maxD), 0);
  StatsListSetStat(base, kStatToHit, ClampI32(toHit), 0);

  static constexpr u32 kElementMask[3] = {MONLVL_ELEMENT1, MONLVL_ELEMENT2, MONLVL_ELEMENT3};
  for (i32 e = 0; e < 3; ++e) {
    // An element slot acts just in the mode its row names. Several slots may name the same mode,
    // and each then makes its own chance roll.
    if (row->nElMode[e] != mode) continue;
    const i32 pct = row->nElPct[e][col];
    // A percentage of 100 or more spends no roll; 30 passes for rolls 0 to 29.
    if (pct <= 99 && static_cast<i32>(SeedRoll(&unit->tSeed, 100)) >= pct) continue;
    MonsterLevelStats el{};
    DataTablesCalcMonsterLevelStats(classId, LevelRules(game), col, level, kElementMask[e], &el);
    i64 lo = el.nElMinD, hi = el.nElMaxD, dur = el.nElDur;
    if (dmgBonus) {
      lo += lo * dmgBonus / 128;
      hi += hi * dmgBonus / 128;
      dur += dur * dmgBonus / 128;
    }
    i32 type = row->nElType[e];
    // Type 10 is replaced by a type drawn from the monster's seed. A row with no duration then
    // gets 25, so that a drawn type that uses a length has one.
    if (type == 10) {
      type = 1 + static_cast<i32>(SeedRoll(&unit->tSeed, 10));
      if (dur == 0) dur = 25;
    }
    // Inside the loop this name hides the attack-set mask above. Values are held in 64 bits until
    // here and saturate at the i32 limits.
    auto set = [&](i32 stat, i64 v) { StatsListSetStat(base, stat, ClampI32(v), 0); };
    switch (type) {
      case 1: set(48, lo), set(49, hi); break;
      case 2: set(50, lo), set(51, hi); break;
      case 3: set(52, lo), set(53, hi); break;
      case 4: set(54, lo), set(55, hi), set(56, dur); break;
      // This type is stored on a finer scale than the others: a minimum of 3 is kept as 30 and a
      // duration of 50 as 100.
      case 5: set(57, lo * 10), set(58, hi * 10), set(59, dur * 2); break;
      case 6: set(60, lo); break;
      case 7: set(62, lo); break;
      case 8: set(64, lo); break;
      case 11: set(STATS_ELEM11_MIN, lo), set(STATS_ELEM11_MAX, hi), set(STATS_ELEM11_LENGTH, dur); break;
      default: break;
    }
  }
}

// Rebuilds the unit in place as another class. The row is checked before anything is released, so
// a refused change leaves the monster untouched.
i32 MonsterChangeClass(KGAMEDATA* game, Unit* unit, i32 classId, u32 mode) {
  if (!DataOf(unit)) return 0;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  if (!row || !RowFlag(row, MONSTATS_FLAG_ENABLED)) return 0;
  GameRoom* room = UnitGetRoom(unit);
  const u32 id = unit->dwUnitId;
  MonsterFree(game, unit);
  // The class id changes between the two calls on purpose: MonsterFree decides by the old row, and
  // MonsterInit looks up the new one from this id.
  unit->dwClassId = static_cast<u32>(classId);
  MonsterInit(game, room, unit, id);
  SUnitSetMode(game, unit, mode);
  return 1;
}

// Releases what hangs on the unit but not the unit or its monster data, so MonsterInit can fill
// them again. Pointers are cleared as they are freed, which keeps a later call from freeing them
// twice.
void MonsterFree(KGAMEDATA* game, Unit* unit) {
  MonsterData* d = DataOf(unit);
  SUnitDmgFreePending(game, unit);
  // A shared NPC store is only unlinked, because it belongs to the proxy and other units may still
  // use it.
  if (unit->pInventory && NpcProxyOwnsInventory(game, unit)) {
    unit->pInventory = nullptr;
  } else if (unit->pInventory && !(d && RowFlag(d->pMonStatsTxt, MONSTATS_FLAG_INTERACT))) {
    // The items go before the inventory that holds them; once it is freed they could no longer be
    // reached through it.
    SUnitRemoveInventoryItems(game, unit);
    INVENTORYFree(unit->pInventory);
    unit->pInventory = nullptr;
  }
  if (unit->pOverheadMsg) {
    ChatFreeMessage(unit->pMemPool, unit->pOverheadMsg);
    unit->pOverheadMsg = nullptr;
  }
  if (d) {
    MonsterAIFreeInteractionList(game, static_cast<NpcInteractionList*>(d->pInteractingPlayers));
    d->pInteractingPlayers = nullptr;
    SCmdPartyRecordsForget(game, unit);
    AiGeneralFreeControl(game, static_cast<MonsterAiControl*>(d->pAiControl));
    d->pAiControl = nullptr;
    if (d->pModeRecord) MEM_POOL_FREE(game->pMemPool, d->pModeRecord);
    d->pModeRecord = nullptr;
  }
  EventFreeUnitEvents(game, unit);
}

void MonsterStopEvents(KGAMEDATA* game, Unit* unit) {
  EventRemoveUnitEventsOfType(game, unit, kEventAi, 0);
  EventRemoveUnitEventsOfType(game, unit, kEventRegen, 0);
}

void MonsterRescheduleEvents(KGAMEDATA* game, Unit* monster) {
  MonsterData* d = DataOf(monster);
  if (!d) return;
  // The pending think is removed before one is added, so repeated calls do not queue several. A
  // dead monster ends up with none.
  EventRemoveUnitEventsOfType(game, monster, kEventAi, 0);
  const u32 mode = monster->dwMode;
  if (mode == 0 || mode == 12) return;
  const i32 family = d->pMonStatsTxt ? d->pMonStatsTxt->wBaseId : -1;
  // These families get a think in any living mode; others get one only in mode 1. The think falls
  // due two frames from now, so frame 100 schedules it for 102.
  const bool always = family == 110 || family == 118 || family == 136 || family == 247;
  if (mode == 1 || always) EventAddToUnit(game, monster, kEventAi, game->nFrame + 2, 0, 0);
}

void MonsterRestartModeAt(KGAMEDATA* game, Unit* unit, i32 x, i32 y) {
  MonsterData* d = DataOf(unit);
  if (!d || !d->pMonStatsTxt) return;
  // The path keeps speed in 256ths: a row speed of 6 is set as 1536.
  if (unit->hPath) PathSetVelocity(static_cast<UnitPath*>(unit->hPath), d->pMonStatsTxt->nVelocity << 8);
  UnitSetAnimData(unit, __FILE__, __LINE__);
  MonsterModeRequest request;
  MonsterModeFillRequest(&request, unit->dwMode, unit, nullptr, x, y);
  MonsterModeSet(game, &request, 0);
}

void MonsterRemoveAll(KGAMEDATA* game) { SUnitRemoveAllOfType(game, UNIT_MONSTER); }

void MonsterKillClassesInLevel(KGAMEDATA* game, i32 classA, i32 classB, i32 levelId) {
  if (!game) return;
  const i32 act = DungeonGetActFromLevelId(levelId);
  // The act is checked as an index before apActs is read, and an act that has not been created has
  // no rooms to walk.
  if (act < 0 || act >= static_cast<i32>(GAME_ACTS) || !game->apActs[act]) return;
  for (GameRoom* room = ActGetFirstRoom(game->apActs[act]); room; room = room->ptNextInAct) {
    if (levelId != 0 && DungeonGetLevelId(room) != levelId) continue;
    for (Unit* u = *DungeonGetRoomUnitList(room); u;) {
      // The death may move the unit in its room's list: the next is kept first.
      Unit* next = u->ptRoomNext;
      const i32 cls = static_cast<i32>(u->dwClassId);
      // The type check matters because class ids are numbered per unit type, so an object in the
      // room may carry the same number as a monster class.
      if (DataOf(u) && (cls == classA || cls == classB) && u->dwMode != 0 && u->dwMode != 12 &&
          UnitGetAlignment(u) == 0) {
        // The mode setter takes no monster in state 54: the death clears it.
        UnitSetState(u, kStateNoGetHit, 0);
        MonsterModeRequest request;
        MonsterModeFillRequest(&request, 0, u, nullptr, UnitGetX(u), UnitGetY(u));
        MonsterModeSet(game, &request, 0);
      }
      u = next;
    }
  }
}

Unit* MonsterEquipItem(KGAMEDATA* game, Unit* monster, u32 itemCode, i32 bodyLocation, i32 itemLevel, i32 quality) {
  if (!game || !DataOf(monster)) return nullptr;
  if (!monster->pInventory) monster->pInventory = INVENTORYAlloc(game->pMemPool, monster);
  i32 classId = -1;
  // The inventory is made before the code is looked up, so a monster keeps its new empty inventory
  // even when no item results.
  if (!DataTablesGetItemsRecordFromCode(itemCode, &classId) || classId < 0) return nullptr;
  Unit* item = ItemsCreateBasic(monster, classId, game, ITEM_MODE_CURSOR, quality, 0, 0, itemLevel, 0, 0, 0);
  if (!item) return nullptr;
  ITEMSDataSetFlags(item, ITEMFLAG_NOT_PLAIN, 1);
  if (bodyLocation == 0) return item;
  // The item is placed on the cursor first because the equip request takes it from there by its
  // id.
  ItemModePutOnCursor(game, monster, item);
  if (!ItemModeEquipItem(game, monster, item->dwUnitId, bodyLocation, 1, nullptr)) {
    // The cursor is emptied before the item is removed, so the inventory is not left pointing at a
    // unit that is gone.
    INVENTORYSetCursorItem(monster->pInventory, nullptr);
    ItemsRemoveItem(game, item);
    return nullptr;
  }
  StatsSetUnitStat(item, STATS_DURABILITY, StatsGetUnitStat(item, STATS_MAXDURABILITY, 0), 0);
  return item;
}

void MonsterClearTargetIfUnit(KGAMEDATA*, Unit* unit, Unit* target) {
  if (!DataOf(unit) || !target || !unit->hPath) return;
  auto* path = static_cast<UnitPath*>(unit->hPath);
  // A monster that has since turned to another target keeps it. When it matches, unit and
  // coordinates are cleared together, so the path does not go on aiming at the old point.
  if (PathGetTargetUnit(path) != target) return;
  PathSetTargetUnit(path, nullptr);
  PathSetTargetCoords(path, 0, 0);
}

// With 50 of 200 life the result is 32. Life is stored in 256ths, so multiplying by 128 can pass
// 32 bits and is done in 64.
i32 MonsterGetLifePercent(Unit* monster) {
  if (!monster) return 128;
  const i64 max = StatsGetUnitMaxHitPoints(monster);
  const i64 now = StatsGetUnitStat(monster, STATS_HITPOINTS, 0);
  if (max <= 0 || now >= max) return 128;
  return static_cast<i32>(now * 128 / max);
}

i32 MonsterGetLastMode(Unit* monster) {
  MonsterData* d = DataOf(monster);
  // The fallback of 1 is the same neutral mode that MonsterInit gives a new monster.
  return d ? d->nLastMode : 1;
}
void MonsterSetLastMode(Unit* monster, i32 mode) {
  if (MonsterData* d = DataOf(monster)) d->nLastMode = mode;
}
i32 MonsterGetLevelId(Unit* monster) {
  MonsterData* d = DataOf(monster);
  return d ? d->nLevelId : 0;
}
void MonsterSetLevelId(Unit* monster, i32 levelId) {
  if (MonsterData* d = DataOf(monster)) d->nLevelId = levelId;
}
// The record belongs to the monster data and is freed by MonsterFree, so the pointer must not be
// kept across a class change.
MonsterModeRecord* MonsterGetModeRecord(Unit* monster) {
  MonsterData* d = DataOf(monster);
  return d ? static_cast<MonsterModeRecord*>(d->pModeRecord) : nullptr;
}
const MonPropRecord* MonsterGetMonProp(Unit* monster) {
  MonsterData* d = DataOf(monster);
  if (!d || !d->pMonStatsTxt || !sgptDataTables) return nullptr;
  const i32 row = d->pMonStatsTxt->wMonProp;
  // The row number comes from table data and is checked against the loaded count before it is used
  // as an index.
  if (row < 0 || row >= sgptDataTables->nNumMonProp) return nullptr;
  return &sgptDataTables->ptMonProp[row];
}

