/*
 * Raises and equips pets, lays curses, turns corpses into blasts or missiles, and answers damage
 * events with healing, absorption, slowing or shared damage. Start functions decide whether a
 * target may be used; the matching action functions check their own needs again, act, and mark the
 * unit with SKILLS_UNIT_ACTION_DONE. Summons go through SkillsMakeSkillPet for creation and
 * SkillsApplySummonColumns for what the skill row grants. Several of those steps add to the pet's
 * stats, so they are meant to run once per pet and in order. Area skills pass a context to a
 * callback that is run for the units found.
 */
#include "VqGame/SKILLS/SkillNec.h"

#include <algorithm>
#include <cstdlib>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitEvent.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatLevel = 12;
constexpr i32 kStatOwnerResist = 349;
constexpr i32 kStateCorpseUsed = 104;
constexpr i32 kStateCorpseMissiles = 118;
constexpr i32 kPetTargetList = 9;
constexpr i32 kMostUniqueMod = 42;
constexpr i32 kFlatLifeLimit = 0x100000;

bool InTown(Unit* u) { return u && DungeonIsTownRoom(UnitGetRoom(u)); }
Unit* Target(KGAMEDATA* game, Unit* unit) { return SUnitGetTargetUnit(game, unit); }
i32 Calc(Unit* caster, i32 calc, i32 skill, i32 level) { return SkillsEvalCalc(caster, calc, skill, level); }
bool ValidStat(i32 stat) { return sgptDataTables && stat >= 0 && stat < sgptDataTables->nNumItemStatCost; }
// State 0 passes here, so code for which 0 means none must test for that itself, as
// SkillsApplySummonColumns does.
bool ValidState(i32 state) { return sgptDataTables && state >= 0 && state < sgptDataTables->nNumStates; }

// Adds a percentage to a life value, dividing first once a factor is large, to keep the product
// small. 1000 at 50 gives exactly 1500; 2097152 at 50 gives 3145702, 26 short of the exact sum,
// since the division drops the remainder.
i64 GrowLife(i64 most, i64 percent) {
  if (most <= kFlatLifeLimit && percent <= 0x10000) return most + most * percent / 100;
  if (most <= kFlatLifeLimit) return most + percent / 100 * most;
  return most + most / 100 * percent;
}

}  // namespace

Unit* SkillsMakeSkillPet(KGAMEDATA* game, Unit* owner, i32 skillId, i32 level, u32 flags, i32 x, i32 y) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  if (!skill) return nullptr;
  i32 mode = 1;
  const i32 monster = SkillsGetSummonMonster(owner, skillId, level, &mode);
  // A negative id means the skill has no monster to summon, and callers take the null as a failed
  // cast.
  if (monster < 0) return nullptr;
  i32 petType = skill->nPettype;
  // A pet type past the end of the table falls back to type 0, so the pet is still made.
  if (!sgptDataTables || petType >= sgptDataTables->nNumPetType) petType = 0;
  PetCreateParams p{};
  p.dwFlags = flags;
  p.hOwner = owner;
  p.nMonster = monster;
  p.nMode = mode;
  p.nX = x;
  p.nY = y;
  p.nPetType = petType;
  p.nPetMax = Calc(owner, skill->nPetmax, skillId, level);
  return SkillsCreatePet(game, &p);
}

namespace {

Unit* MakePet(KGAMEDATA* game, Unit* owner, i32 skillId, i32 level, u32 flags, i32 x, i32 y) {
  return SkillsMakeSkillPet(game, owner, skillId, level, flags, x, y);
}

}  // namespace

namespace {

constexpr i32 kHookKindState = 1;
constexpr i32 kStatDefense = 31, kStatToHit = 19;

// A stat that carries item events brings its hooks along, once per stat.
void HookItemEvents(KGAMEDATA* game, Unit* pet, i32 stat) {
  const i32 value = StatsGetUnitStat(pet, stat, 0);
  // The stat id goes in the upper 16 bits with the lower half zero: stat 19 becomes 0x130000.
  if (value != 0) SUnitEventOnItemStat(game, pet, static_cast<u32>(stat) << 16, value);
}

// Flags are packed eight to a byte, lowest bit first: flag 10 is bit 2 of byte 1.
bool RowHasFlag(const SkillsRecord* row, i32 flag) { return (row->abFlags[flag / 8] >> (flag % 8)) & 1; }

}  // namespace

i32 SkillsApplySummonColumns(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skillId, i32 level, i32 itemLevel) {
  const SkillsRecord* skill = skillId ? DataTablesGetSkillsRecord(skillId) : nullptr;
  if (!skill || !pet) return 0;
  // Formulas are worked out for the owner, so its stats and skills count. A pet without an owner
  // stands in for itself.
  Unit* caster = owner ? owner : pet;
  const i16 stats[5] = {skill->nPassivestat1, skill->nPassivestat2, skill->nPassivestat3, skill->nPassivestat4,
                        skill->nPassivestat5};
  const i32 calcs[5] = {skill->nPassivecalc1, skill->nPassivecalc2, skill->nPassivecalc3, skill->nPassivecalc4,
                        skill->nPassivecalc5};
  for (i32 i = 0; i < 5; ++i) {
    if (!ValidStat(stats[i])) continue;
    // Passive columns are added straight to the pet's own stats, so a second call for the same pet
    // would add them again.
    StatsAddUnitStat(pet, stats[i], Calc(caster, calcs[i], skillId, level), 0);
    HookItemEvents(game, pet, stats[i]);
  }

  const i16 auraStats[6] = {skill->nAurastat1, skill->nAurastat2, skill->nAurastat3,
                            skill->nAurastat4, skill->nAurastat5, skill->nAurastat6};
  const i32 auraCalcs[6] = {skill->nAurastatcalc1, skill->nAurastatcalc2, skill->nAurastatcalc3,
                            skill->nAurastatcalc4, skill->nAurastatcalc5, skill->nAurastatcalc6};
  StatList* list = nullptr;
  for (i32 i = 0; i < 6; ++i) {
    if (!ValidStat(auraStats[i])) continue;
    const i32 value = Calc(caster, auraCalcs[i], skillId, level);
    if (value == 0) continue;
    // The list is made at the first value that is not zero, so a row whose aura formulas give
    // nothing leaves no empty list on the pet.
    if (!list) list = StatsAllocList(pet->pMemPool, 0, 0, pet->eType, pet->dwUnitId, __FILE__, __LINE__);
    if (!list) break;
    StatsListSetStatValue(list, auraStats[i], value, 0);
  }
  const i32 state = skill->nAurastate;
  const bool hasState = state >= 1 && ValidState(state);
  if (list) {
    if (hasState) StatsListSetState(list, state);
    StatsListLinkToUnit(pet, list, 1);
    // The hooks are set after the list is linked, because HookItemEvents reads the pet's total,
    // which does not include the list before that.
    for (i16 stat : auraStats)
      if (ValidStat(stat)) HookItemEvents(game, pet, stat);
  }
  if (hasState) UnitSetState(pet, state, 1);

  const i64 percent = Calc(caster, skill->nCalc1, skillId, level);
  if (percent != 0) {
    // Read after the passive and aura stats are in place, so life granted by them is raised by the
    // percentage too.
    const i64 most = StatsGetUnitStat(pet, kStatMaxLife, 0);
    // The lower bound matters for negative percentages: -100 would give 0, and the pet gets 1
    // instead. Current life is then set to the same value, so the pet starts at full life.
    const i32 grown = static_cast<i32>(std::clamp<i64>(GrowLife(most, percent), 1, INT32_MAX));
    StatsSetUnitStat(pet, kStatMaxLife, grown, 0);
    StatsSetUnitStat(pet, kStatLife, grown, 0);
  }
  const i16 skills[5] = {skill->nSumskill1, skill->nSumskill2, skill->nSumskill3, skill->nSumskill4,
                         skill->nSumskill5};
  const i32 skillCalcs[5] = {skill->nSumsk1calc, skill->nSumsk2calc, skill->nSumsk3calc, skill->nSumsk4calc,
                             skill->nSumsk5calc};
  for (i32 i = 0; i < 5; ++i) {
    if (skills[i] < 1 || !sgptDataTables || skills[i] >= sgptDataTables->nNumSkills) continue;
    const i32 at = Calc(caster, skillCalcs[i], skillId, level);
    if (at <= 0) continue;
    SkillsAddSkillToUnit(pet, skills[i], at, 0);
    const SkillsRecord* given = DataTablesGetSkillsRecord(skills[i]);
    // An aura given to the pet is also made its active skill. If several columns give auras, the
    // last one set stays active.
    if (given && RowHasFlag(given, SKILL_FLAG_AURA)) SkillsSetActiveSkill(pet, 0, skills[i], 0xFFFFFFFFu);
  }

  if (skill->nAuraevent1 >= 0 && game) {
    // Earlier hooks for this state are removed first; otherwise a second call would leave the pet
    // with each event registered twice.
    SUnitEventRemoveHooks(game, pet, kHookKindState, state);
    const i16 events[3] = {skill->nAuraevent1, skill->nAuraevent2, skill->nAuraevent3};
    const i16 funcs[3] = {skill->nAuraeventfunc1, skill->nAuraeventfunc2, skill->nAuraeventfunc3};
    // The first negative event ends the list, so an empty second column hides the third.
    for (i32 i = 0; i < 3 && events[i] >= 0; ++i)
      SkillsRegisterEventHook(game, pet, events[i], skillId, level, funcs[i], kHookKindState, state);
  }

  if (skill->nSumumod >= 1 && skill->nSumumod <= kMostUniqueMod)
    MonsterUniqueAddModifier(game, pet, skill->nSumumod, 1);
  if (skill->nSumoverlay >= 1 && sgptDataTables && skill->nSumoverlay < sgptDataTables->nNumOverlay)
    UnitSetOverlay(pet, skill->nSumoverlay, 0);
  // An item level of 0 asks for one to be worked out: three times the skill level, but no more
  // than the owner's level and at least 1. Skill level 4 with an owner at 20 gives 12; skill level
  // 10 gives 20.
  if (itemLevel == 0) {
    const i32 ownerLevel = owner ? StatsGetUnitStat(owner, kStatLevel, 0) : 1;
    itemLevel = std::max(std::min(3 * level, ownerLevel), 1);
  }
  SkillsEquipPet(game, owner, pet, skillId, level, itemLevel, 0);
  return 1;
}

BOOL SkillsSetPetLevel(KGAMEDATA* game, Unit* owner, Unit* pet, i32 level, i32 skillLevel) {
  if (!pet) return 0;
  if (level < 1) {
    const i32 ownerLevel = owner ? StatsGetUnitStat(owner, kStatLevel, 0) : 0;
    // Three quarters of the owner's level plus the skill level, capped at the owner's level. An
    // owner at 40 gives 35 with skill level 5, and 40 with skill level 20. Without an owner the
    // cap is 0 and the pet's level is left unchanged.
    level = std::min(std::max(ownerLevel * 3 / 4 + skillLevel, 1), ownerLevel);
    if (level <= 0) return 0;
  }
  StatsSetUnitStat(pet, kStatLevel, level, 0);
  if (!sgptDataTables || !sgptDataTables->ptMonLvl || sgptDataTables->nNumMonLvl < 1) return 0;
  // Levels past the table use its last row.
  const MonLvlRecord& row = sgptDataTables->ptMonLvl[std::min(level, sgptDataTables->nNumMonLvl - 1)];
  const i32 d = game ? std::clamp<i32>(game->bDifficulty, 0, 2) : 0;
  const i32 l = game && (game->bGameType || game->bLadder) ? 1 : 0;
  // Defense and to-hit are added, not set, so calling this again for the same pet would stack
  // them.
  StatsAddUnitStat(pet, kStatDefense, row.nAC[l][d], 0);
  StatsAddUnitStat(pet, kStatToHit, row.nTH[l][d], 0);
  return 1;
}

void SkillsEquipPet(KGAMEDATA* game, Unit* owner, Unit* pet, i32, i32 level, i32 itemLevel, BOOL onInitOnly) {
  if (!game || !pet || pet->eType != UNIT_MONSTER || !pet->pInventory || !sgptDataTables ||
      !sgptDataTables->ptMonEquip)
    return;
  const i32 classId = static_cast<i32>(pet->dwClassId);
  const i32 first = DataTablesGetMonFirstEquip(classId);
  const i32 rows = sgptDataTables->nNumMonEquip;
  if (first < 0 || first >= rows) return;
  const MonEquipRecord* table = sgptDataTables->ptMonEquip;
  // Just the first row of the class is asked, and its answer stands for the whole group.
  if (onInitOnly && table[first].nOnInit == 0) return;
  // Skips the leading rows that need a higher level. From the first that fits, the class's
  // remaining rows are used without another level check, so the rows have to be sorted by falling
  // level.
  i32 r = first;
  while (r < rows && table[r].wMonster == classId && table[r].nLevel > level) ++r;
  const u32 blank = DataTablesMakeCode("");
  for (; r < rows && table[r].wMonster == classId; ++r) {
    const MonEquipRecord& e = table[r];
    i32 count = 0;
    while (count < 3 && e.nLoc[count] >= 1 && e.nLoc[count] <= MONEQUIP_LAST_LOCATION) ++count;
    if (count == 0) continue;
    // The seed advances before the location is checked, so a row with choices uses one step
    // whether or not an item is given.
    SeedStep(&pet->tSeed);
    const u32 low = SeedGetLow(&pet->tSeed) & 0xFFFFu;
    // A power of two can use a mask, which gives the same as the remainder: a low part of 7 picks
    // 1 of 2 by mask and also 1 of 3 by division.
    const i32 pick = (count & (count - 1)) == 0 ? static_cast<i32>(low & static_cast<u32>(count - 1))
                                                : static_cast<i32>(low % static_cast<u32>(count));
    const i32 loc = e.nLoc[pick];
    // An occupied location is left alone, so earlier rows and items already worn take precedence.
    if (INVENTORYGetItemFromBodyLoc(pet->pInventory, loc)) continue;
    u32 code = e.dwItem[pick];
    if (code == blank) {
      Unit* worn = owner && owner->pInventory ? INVENTORYGetItemFromBodyLoc(owner->pInventory, loc) : nullptr;
      // A blank code asks for a copy of what the owner wears at the same place. If the owner wears
      // nothing there, the pet gets nothing from this row.
      if (!worn || worn->eType != UNIT_ITEM) continue;
      code = ITEMSGetCode(worn);
    }
    // Modifiers above 7 are treated as none.
    const i32 mod = e.nMod[pick] <= 7 ? e.nMod[pick] : 0;
    MonsterEquipItem(game, pet, code, loc, itemLevel, mod);
  }
}

void SkillsGivePetOwnerResists(Unit* owner, Unit* pet) {
  if (!owner || !pet) return;
  const i32 v = StatsGetUnitStat(owner, kStatOwnerResist, 0);
  if (v == 0) return;
  StatList* list = StatsAllocList(pet->pMemPool, 0, 0, pet->eType, pet->dwUnitId, __FILE__, __LINE__);
  if (!list) return;
  const struct {
    i32 stat, maxStat;
  } resists[] = {{39, 142}, {41, 144}, {43, 148}, {45, -1}};
  // A resist is skipped when the pet already has a positive value in the paired stat; the -1 marks
  // stat 45, which has no such test. Each call links a new list, so repeated calls would stack.
  for (const auto& r : resists)
    if (r.maxStat < 0 || StatsGetUnitStat(pet, r.maxStat, 0) < 1) StatsListSetStatValue(list, r.stat, v, 0);
  StatsListLinkToUnit(pet, list, 1);
}

void SkillsInitSummon(KGAMEDATA* game, Unit* owner, Unit* pet, i32 skill, i32 level) {
  SkillsSetPetLevel(game, owner, pet, 0, level);
  SkillsApplySummonColumns(game, owner, pet, skill, level, 0);
  // Comes last because it reads pet stats that the summon columns may just have set.
  SkillsGivePetOwnerResists(owner, pet);
}

i64 SkillsCorpseExplosionDamage(i64 baseLife, i64 calc1, i64 calc2, Unit* corpse) {
  // The roll goes from the first percentage towards the second: a base of 1000 with 60 and 100
  // starts at 600 with a span of 400. Equal or reversed percentages give the low value without
  // using the corpse's seed.
  const i64 low = baseLife * calc1 / 100, span = baseLife * calc2 / 100 - low;
  i64 roll = 0;
  if (span > 0 && corpse) roll = SeedRoll(&corpse->tSeed, static_cast<i32>(std::min<i64>(span, INT32_MAX)));
  return low + roll;
}

// Weakens the value when the corpse outranks the caster: 1000 from a level 40 corpse is 500 for a
// level 20 caster. A higher caster level gives no bonus, and a corpse without a level is not
// scaled.
i64 SkillsScaleByLevel(i64 value, i32 casterLevel, i32 corpseLevel) {
  if (corpseLevel <= 0 || casterLevel >= corpseLevel) return value;
  return value * std::max(casterLevel, 0) / corpseLevel;
}

// Differs from SrvStUsableCorpse in the corpse test alone, so each must be paired with the action
// that makes the same test.
i32 SrvStCorpseTarget(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* t = Target(game, unit);
  return t && !InTown(t) && MonsterCorpseCanBeTargeted(t, 0) ? 1 : 0;
}

i32 SrvStUsableCorpse(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* t = Target(game, unit);
  return t && !InTown(t) && MonsterIsUsableCorpseEx(t) ? 1 : 0;
}

i32 SrvStAlways(KGAMEDATA*, Unit*, i32, i32) { return 1; }

i32 SrvStTargetNotInTown(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* t = Target(game, unit);
  return t && !InTown(t) ? 1 : 0;
}

i32 SrvDoCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !skill) return 0;
  // -1 means the curse changes no stat and is allowed; any other id outside the table refuses the
  // cast.
  if (skill->nAurastat1 != -1 && !ValidStat(skill->nAurastat1)) return 0;
  if (!ValidState(skill->nAuratargetstate)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  CurseContext context;
  SkillsFillCurseContext(&context, game, unit, skillId, level);
  context.bAiCurse = skill->nAuratargetstate == 23 || skill->nAuratargetstate == 56;
  context.nDuration = Calc(unit, skill->nAuralencalc, skillId, level);
  // Curses that set state 23 or 56 are shortened by the difficulty's divisor: 600 frames with a
  // divisor of 2 last 300. A divisor of 0 leaves the length as it is.
  if (context.bAiCurse)
    if (const DifficultyLevelsRecord* d = DataTablesGetDifficultyLevelsRecord(game->bDifficulty))
      if (d->nAiCurseDivisor) context.nDuration /= d->nAiCurseDivisor;
  const i32 radius = MissSrvClampRadius(Calc(unit, skill->nAurarangecalc, skillId, level));
  SkillsForEachUnitAroundTarget(game, static_cast<u32>(skill->nAurafilter), unit, radius, SkillsCurseUnit, &context);
  return 1;
}

namespace {

// Shared by the calls of one blast, so the record in it has to stay unchanged.
struct BlastContext {
  KGAMEDATA* game;
  Unit* caster;
  Unit* corpse;
  DamageRecord record;
  i64 halfRadius2;
};

i32 Blast(SkillsRadiusContext* c, Unit* unit) {
  auto* b = static_cast<BlastContext*>(c->pArgument);
  DamageRecord record = b->record;
  const i64 dx = i64{UnitGetX(unit)} - UnitGetX(b->corpse), dy = i64{UnitGetY(unit)} - UnitGetY(b->corpse);
  // Units beyond the inner distance lose the physical part but keep the elemental one. The change
  // is made on a copy, or later units would lose it too. Comparing squares avoids a root.
  if (dx * dx + dy * dy > b->halfRadius2) record.nDam = 0;
  SkillsApplyDamageToUnit(b->game, b->caster, unit, &record);
  return 1;
}

}  // namespace

i64 SkillsCorpseBaseLife(KGAMEDATA* game, Unit* corpse) {
  if (!corpse) return 0;
  if (corpse->eType != UNIT_MONSTER) return StatsGetUnitBaseStat(corpse, kStatMaxLife, 0);
  MonsterLevelStats stats{};
  const BOOL rules = game && (game->bGameType || game->bLadder);
  const i32 difficulty = game ? std::clamp<i32>(game->bDifficulty, 0, 2) : 0;
  if (!DataTablesCalcMonsterLevelStats(static_cast<i32>(corpse->dwClassId), rules, difficulty,
                                       StatsGetUnitStat(corpse, kStatLevel, 0), MONLVL_LIFE, &stats))
    return StatsGetUnitBaseStat(corpse, kStatMaxLife, 0);
  // The mean of the two hit point values in 256ths: 10 and 20 give 30 * 128 = 3840, which is 15 *
  // 256.
  return (i64{stats.nMinHP} + stats.nMaxHP) * 128;
}

i32 SrvDoCorpseExplosion(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  Unit* corpse = Target(game, unit);
  if (!game || !unit || !skill || !corpse || !MonsterIsUsableCorpseEx(corpse)) return 0;
  // The corpse is marked as used before the damage is worked out, so that it cannot serve for a
  // second blast.
  UnitSetState(corpse, kStateCorpseUsed, 1);
  UnitMarkChanged(corpse);
  const i64 base = SkillsCorpseBaseLife(game, corpse);
  const i32 r = MissSrvClampRadius(Calc(unit, skill->nAurarangecalc, skillId, level));
  i64 damage = SkillsCorpseExplosionDamage(base, Calc(unit, skill->nCalc1, skillId, level),
                                           Calc(unit, skill->nCalc2, skillId, level), corpse);
  damage = SkillsScaleByLevel(damage, StatsGetUnitStat(unit, kStatLevel, 0), StatsGetUnitStat(corpse, kStatLevel, 0));
  const i64 share = std::clamp(Calc(unit, skill->nCalc3, skillId, level), 0, 100);
  BlastContext b{game, unit, corpse, {}, 0};
  i64 elemental = 0;
  // A row without a known element gives no elemental part, so its whole damage stays physical
  // whatever the share says.
  if (skill->nEType > 0 && skill->nEType <= 12) {
    elemental = damage * share / 100;
    MissileSrvAddElementDamage(skill->nEType, &b.record, static_cast<i32>(std::clamp<i64>(elemental, 0, INT32_MAX)));
    MissileSrvSetElementLength(skill->nEType, &b.record, SkillsGetElementalLength(unit, skillId, level, 0));
  }
  // The physical part is what the elemental share leaves: 1000 at a share of 40 splits into 400
  // and 600, so the total does not grow.
  b.record.nDam = static_cast<i32>(std::clamp<i64>(damage - elemental, 0, INT32_MAX));
  b.record.wResultFlags = DMG_RESULT_HIT;
  b.halfRadius2 = i64{r / 2} * (r / 2);
  // The search radius is rounded up while the inner distance is rounded down. A radius of 5
  // searches 3 squares but deals physical damage within 2.
  SkillsForEachUnitInRadius(game, corpse, 0, 0, (r + 1) / 2, static_cast<u32>(skill->nAurafilter), Blast, &b, 0);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return 1;
}

void SkillsExplodeCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  SrvDoCorpseExplosion(game, unit, skillId, level);
}

void SkillsListOwnersPet(KGAMEDATA* game, Unit* owner, Unit* pet, BOOL tellClient) {
  if (!game || !owner || !pet) return;
  // The update is sent for player owners alone, and just when the caller asks for it.
  if (tellClient && owner->eType == UNIT_PLAYER)
    if (ClientRecord* client = SUnitGetClient(owner)) SCmdSendPartyMemberUpdate(client, pet);
  // A monster's summons have no player list to join: they go with the other monsters.
  if (owner->dwTargetList < static_cast<u32>(TARGET_PLAYER_LISTS))
    TargetsAddUnitToList(game, pet, 0, static_cast<i32>(owner->dwTargetList));
  else
    TargetsAddUnit(game, pet, 0, kPetTargetList);
}

i32 SrvDoSummon(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  if (!game || !unit) return 0;
  Unit* pet = MakePet(game, unit, skillId, level, 0, 0, 0);
  if (!pet) return 0;
  SkillsInitSummon(game, unit, pet, skillId, level);
  SkillsListOwnersPet(game, unit, pet, 1);
  // Set after the pet exists, so a failed summon does not count as an action done.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return 1;
}

i32 SrvDoSummonFromCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* corpse = Target(game, unit);
  if (!game || !unit || !corpse || !MonsterCorpseCanBeTargeted(corpse, 0)) return 0;
  // The position is saved before the corpse is removed, as the pet is to stand in its place.
  const i32 x = UnitGetX(corpse), y = UnitGetY(corpse);
  SkillsRaiseDeadPenalty(game, unit);
  if (GameRoom* room = UnitGetRoom(corpse)) DungeonAddRoomPendingEntry(room, corpse->eType, corpse->dwUnitId);
  // The corpse is gone from here on, even if the pet cannot be made below.
  SUnitRemove(game, corpse);
  Unit* pet = MakePet(game, unit, skillId, level, PET_CREATE_AT_POINT, x, y);
  if (!pet) return 0;
  SkillsSetPetLevel(game, unit, pet, 0, level);
  // The steps are those of SkillsInitSummon, with the dressing put between level and columns.
  // SkillsEquipPet, run by the columns, skips filled body locations, so whatever was put there
  // first stays.
  SkillsDressPet(game, unit, pet, skillId, level);
  SkillsApplySummonColumns(game, unit, pet, skillId, level, 0);
  SkillsGivePetOwnerResists(unit, pet);
  SkillsListOwnersPet(game, unit, pet, 0);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return 1;
}

i32 SrvDoCorpseMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  // A row without a valid missile returns 1 and leaves the corpse unmarked, whereas an unusable
  // corpse below returns 0.
  if (!game || !unit || !skill || !sgptDataTables || skill->nSrvmissilea < 0 ||
      skill->nSrvmissilea >= sgptDataTables->nNumMissiles)
    return 1;
  Unit* corpse = Target(game, unit);
  if (!corpse || !MonsterIsUsableCorpseEx(corpse)) return 0;
  UnitSetState(corpse, kStateCorpseMissiles, 1);
  UnitMarkChanged(corpse);
  // The missiles start from the corpse, while the caster is passed as the unit behind them.
  MissSrvSpawnNova(game, unit, corpse, skill->nSrvmissilea, skillId, level, 0, 2, 0);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return 1;
}

i32 SrvDoResolveHit(KGAMEDATA* game, Unit* unit, i32, i32) {
  if (!game || !unit) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  if (Unit* target = Target(game, unit)) SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

// Twelve points around the target, at squared distances of 17 or 18, which makes a ring a little
// over four squares wide on each side. Order matters: the first point that yields a pet provides
// the leader.
constexpr SummonRingOffset SummonRingOffsets[SUMMON_RING_ENTRIES] = {
    {-1, -4}, {1, -4}, {3, -3}, {4, -1}, {4, 1}, {3, 3}, {-1, 4}, {1, 4}, {-3, 3}, {-4, 1}, {-4, -1}, {-3, -3},
};

i32 SrvDoSummonRing(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  i32 x = 0, y = 0;
  if (!game || !unit || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  Unit* first = nullptr;
  for (const SummonRingOffset& o : SummonRingOffsets) {
    const i32 px = x + o.nX, py = y + o.nY;
    GameRoom* room = RoomFindContainingPoint(UnitGetRoom(unit), px, py);
    // Points without a room or in town are skipped one by one, so the ring may come out with gaps.
    if (!room || DungeonIsTownRoom(room)) continue;
    Unit* pet = MakePet(game, unit, skillId, level, PET_CREATE_AT_POINT | PET_CREATE_UNMARKED, px, py);
    if (!pet) continue;
    // For the monster AI the first pet belongs to the caster and the later ones to the first pet,
    // which leads them. UnitSetOwner below still names the caster for the whole ring.
    Unit* leader = first ? first : unit;
    AiGeneralSetOwner(game, pet, leader->dwUnitId, leader->eType, 0, 0);
    if (first) AiGeneralAddFollower(game, first, pet);
    UnitSetOwner(pet, unit);
    UnitFaceTowards(pet, x, y);
    MonsterUniqueAddModifier(game, pet, 15, 1);
    SkillsApplySummonColumns(game, unit, pet, skillId, level, 0);
    TargetsAddUnit(game, pet, 0, kPetTargetList);
    if (!first) first = pet;
  }
  if (first) unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return first ? 1 : 0;
}

namespace {

constexpr i32 kStatAbsorbShown = 84;
constexpr i32 kStatSlowSource = 150;
constexpr i32 kStateSlowed = 24;
constexpr i32 kStatSlowRun = 67, kStatSlowWalk = 68, kStatSlowAttack = 69;
constexpr u32 kTypeFlagSlowCap = 12;
constexpr i32 kSlowFrames = 750;

// Objects, missiles and items do not count as alive, so callers need no type check of their own.
bool Alive(Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER) && !SUnitIsDead(u); }

}  // namespace

i32 SrvEventHealOther(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord* record, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !record || !skill || !ValidState(skill->nAuratargetstate)) return 0;
  // The healing works only while the unit carries the list that laid the state, as that list also
  // tells who cast it.
  StatList* list = StatsGetListWithState(unit, skill->nAuratargetstate);
  if (!list || !Alive(other)) return 0;
  const i64 life = StatsGetUnitStat(other, kStatLife, 0), most = StatsGetUnitStat(other, kStatMaxLife, 0);
  if (life < 1 || most < 1) return 0;
  Unit* caster = SUnitFindUnit(game, StatsListGetOwnerType(list), StatsListGetOwnerId(list));
  // The percentage is taken for whoever laid the state; if that unit is gone, the bearer is used
  // instead.
  const i64 percent = Calc(caster ? caster : unit, skill->nCalc1, skillId, level);
  // A hit of 1000 at 30 percent heals the other unit by 300, up to its maximum life.
  const i64 gain = i64{record->nDam} * percent / 100;
  StatsSetUnitStat(other, kStatLife, static_cast<i32>(std::clamp<i64>(life + gain, 1, most)), 0);
  // The table pointer needs no check here, since ValidState above has already failed without it.
  if (skill->nPrgoverlay >= 1 && skill->nPrgoverlay < sgptDataTables->nNumOverlay)
    UnitSetOverlay(other, skill->nPrgoverlay, 0);
  return 1;
}

i32 SrvEventAbsorbPhysical(KGAMEDATA*, i32, Unit* unit, Unit*, DamageRecord* record, i32 skillId, i32) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  if (!unit || !record || !skill || !ValidState(skill->nAurastate)) return 0;
  StatList* list = StatsGetListWithState(unit, skill->nAurastate);
  if (!list || !ValidStat(skill->nAurastat1) || record->nDam <= 0) return 0;
  const i64 pool = StatsListGetStat(list, skill->nAurastat1, 0);
  const i64 size = ValidStat(skill->nAurastat2) ? std::max(StatsListGetStat(list, skill->nAurastat2, 0), 1) : 1;
  // Kept aside because the record is overwritten on the next line. A pool of 500 takes a hit of
  // 300 whole and keeps 200; a hit of 800 leaves 300 in the record and ends the pool.
  const i64 damage = record->nDam;
  record->nDam = static_cast<i32>(std::max<i64>(damage - pool, 0));
  SkillsStoreAbsorbPool(unit, skill, list, pool - damage, size);
  return 1;
}

// Stores what remains of the pool, or ends the state when nothing does. In that case the list is
// freed, so the caller must not touch it afterwards.
void SkillsStoreAbsorbPool(Unit* unit, const SkillsRecord* skill, StatList* list, i64 left, i64 size) {
  if (left <= 0) {
    UnitSetState(unit, skill->nAurastate, 0);
    // The list has to be taken off the unit before it is freed, or the unit would still hold it.
    StatsRemoveListFromUnit(unit, list);
    StatsListFree(list);
    return;
  }
  StatsListSetStatValue(list, skill->nAurastat1, static_cast<i32>(std::min<i64>(left, INT32_MAX)), 0);
  const i64 shown = left * 100 / std::max<i64>(size, 1);
  // The shown percentage is refreshed in steps of at least 5, which spares updates for small hits.
  // With a size of 500, 200 left shows as 40, and the figure stays until the pool reaches 35
  // percent or less.
  if (std::llabs(shown - StatsListGetStat(list, kStatAbsorbShown, 0)) >= 5) {
    StatsListSetStatValue(list, kStatAbsorbShown, static_cast<i32>(std::min<i64>(shown, INT32_MAX)), 0);
    UnitSetStateUpdateBit(unit, skill->nAurastate, 1);
  }
}

i32 SrvEventSlowTarget(KGAMEDATA*, i32, Unit* unit, Unit* other, DamageRecord*, i32, i32) {
  if (!unit || !other) return 0;
  i32 percent = StatsGetUnitStat(unit, kStatSlowSource, 0);
  if (percent == 0) return 0;
  // Players are slowed by at most 50, and so are monsters with the type flag; other monsters by up
  // to 90. Other kinds of unit are not slowed.
  if (other->eType == UNIT_PLAYER) percent = std::min(percent, 50);
  else if (other->eType == UNIT_MONSTER)
    percent = std::min(percent, MonsterTestTypeFlag(other, kTypeFlagSlowCap) ? 50 : 90);
  else return 0;
  TimedStateParams p{unit, other, 0, 1, kSlowFrames, kStatSlowRun, -percent, kStateSlowed, nullptr};
  StatList* list = SkillsSetUnitStateStats(&p);
  if (!list) return 0;
  // Added to the list that already holds the run penalty, so the three end together when its time
  // is up.
  StatsListSetStatValue(list, kStatSlowWalk, -percent, 0);
  StatsListSetStatValue(list, kStatSlowAttack, -percent, 0);
  // Sets up the animation data again, now that the speed stats have changed.
  if (other->hPath) UnitSetAnimData(other, __FILE__, __LINE__);
  return 1;
}

i32 SrvEventOwnerPaysDamage(KGAMEDATA* game, i32, Unit* unit, Unit*, DamageRecord* record, i32, i32) {
  if (!game || !unit || unit->eType != UNIT_MONSTER || !record) return 0;
  Unit* owner = AiGeneralGetOwner(game, unit);
  if (!owner || owner == unit || !Alive(owner)) return 0;
  const i64 life = StatsGetUnitStat(owner, kStatLife, 0);
  // Life is counted in 256ths, so an owner with less than one whole point pays nothing.
  if (life < 256) return 0;
  const MonStatsRecord* mon = DataTablesGetMonStatsRecord(static_cast<i32>(unit->dwClassId));
  // The share comes from the first skill of the monster's class, not from the skill that
  // registered the event.
  const SkillsRecord* skill = mon ? DataTablesGetSkillsRecord(mon->wSkill[0]) : nullptr;
  if (!skill) return 0;
  const i64 cost = i64{record->nLifeDam} * skill->nParam5 / 100;
  if (cost <= 0) return 0;
  // With 1000 damage and an nParam5 of 40, the owner pays 400 and the monster takes 600. The owner
  // keeps at least one point, so this payment cannot kill it, while the monster's damage falls by
  // the full cost.
  StatsSetUnitStat(owner, kStatLife, static_cast<i32>(std::max<i64>(life - cost, 256)), 0);
  record->nLifeDam = static_cast<i32>(std::max<i64>(i64{record->nLifeDam} - cost, 0));
  return 1;
}
