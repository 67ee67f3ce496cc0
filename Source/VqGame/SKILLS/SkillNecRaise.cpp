// The necromancer's rows that take over monsters or stand them up again:
// the prepared skill hit, the revive and its cost, the attract and convert
// curses, the flanked summon, the pet look, the life steal and the reflected
// damage, and a hireling's share of its owner's heals.
#include <algorithm>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/ITEMS/ItemEquip.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/MISSILES/MissSpawn.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Life and maximum life are kept in 1/256 points, so 100 points are stored as 25600; every heal
// and life value here is in that unit.
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatLevel = 12;
// The target list that attracted and converted monsters and the flanked summon are put on. A
// revived monster goes on its owner's own list instead.
constexpr i32 kPetTargetList = 9;
constexpr i32 kStateLookSource = 97, kStatLook = 351;
constexpr i32 kStateRaised = 96;
constexpr i32 kOverlayDrain = 151;
constexpr i32 kDrainingClass = 290;
constexpr i32 kPenaltyClass = 3;
constexpr i32 kMercenaryPetType = 3;
constexpr u32 kSummonedFlag = 0x80000000u;
constexpr u32 kRaisedFlags = 0x0402000E;
constexpr u16 kFootprint = 0x8000, kFreeMask = 0x3C01;
constexpr i32 kEventCommandEnd = 10, kEventDeath = 7, kEventAi = 2, kEventRaiseEnd = 8;

Unit* Target(KGAMEDATA* game, Unit* unit) { return SUnitGetTargetUnit(game, unit); }
i32 Calc(Unit* caster, i32 calc, i32 skill, i32 level) { return SkillsEvalCalc(caster, calc, skill, level); }
// False also while the data tables are not loaded, so a table value can be tested before it is
// used as a stat id; ValidState does the same for states.
bool ValidStat(i32 stat) { return sgptDataTables && stat >= 0 && stat < sgptDataTables->nNumItemStatCost; }
bool ValidState(i32 state) { return sgptDataTables && state >= 0 && state < sgptDataTables->nNumStates; }
bool InTown(Unit* u) { return u && DungeonIsTownRoom(UnitGetRoom(u)); }
// Only players and monsters can count as alive; a missile, an object, an item or null gives false.
bool Alive(Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER) && !SUnitIsDead(u); }
// Saturates instead of wrapping when a 64-bit result goes back into a 32-bit stat: 3000000000
// becomes 2147483647.
i32 Clamp32(i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); }

// Shortens a curse's time by the difficulty's divisor: 300 frames with a divisor of 4 last 75. A
// missing record or a divisor of 0 leaves the time as it was, which also avoids dividing by zero.
i32 AiCurseFrames(KGAMEDATA* game, i32 frames) {
  const DifficultyLevelsRecord* d = game ? DataTablesGetDifficultyLevelsRecord(game->bDifficulty) : nullptr;
  return d && d->nAiCurseDivisor ? frames / d->nAiCurseDivisor : frames;
}

// The percent of damage that can be drained from this monster class at the game's difficulty. The
// clamp keeps the index inside the three difficulty columns, and a class without a row gives 0.
// The monster must not be null.
i32 DrainOf(KGAMEDATA* game, Unit* monster) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(monster->dwClassId));
  return row ? row->nDrain[std::clamp<i32>(game ? game->bDifficulty : 0, 0, 2)] : 0;
}

// Heals the unit by up to amount (1/256 points); what it took.
i64 Heal(Unit* unit, i64 amount) {
  if (!unit || amount <= 0) return 0;
  const i64 life = StatsGetUnitStat(unit, kStatLife, 0), most = StatsGetUnitStat(unit, kStatMaxLife, 0);
  // Missing life bounds the heal, and life already above the maximum gives 0 rather than a
  // negative heal that would take life away.
  const i64 took = std::clamp<i64>(most - life, 0, amount);
  if (took) StatsSetUnitStat(unit, kStatLife, Clamp32(life + took), 0);
  return took;
}

// The owner first gets its share percent, the unit the rest; what the unit
// cannot take goes to the owner as well.
void ShareHeal(Unit* unit, Unit* owner, i64 amount, i64 ownerPercent) {
  i64 toOwner = owner ? amount * std::clamp<i64>(ownerPercent, 0, 100) / 100 : 0;
  const i64 took = Heal(unit, amount - toOwner);
  // Must come after the unit's heal, since only then is it known how much was left over.
  toOwner += amount - toOwner - took;
  if (owner) Heal(owner, toOwner);
  UnitSetOverlay(unit, kOverlayDrain, 0);
  if (owner && ownerPercent > 0) UnitSetOverlay(owner, kOverlayDrain, 0);
}

// Finds who put the state on by the type and id kept in its stat list. The result may be null, so
// callers need a fallback.
Unit* StateCaster(KGAMEDATA* game, StatList* list) {
  return list ? SUnitFindUnit(game, StatsListGetOwnerType(list), StatsListGetOwnerId(list)) : nullptr;
}

// An attracted or converted unit going back to its own side.
void EndTakeOver(Unit* unit, i32 state, StatList* list) {
  if (!unit) return;
  SUnitSetAlignment(unit, 0, 0);
  if (unit->pGame) TargetsRemoveUnit(unit->pGame, unit);
  SkillsEndStateDefault(unit, state, list);
}

// Gives the monster's AI one command and schedules the event that ends it. At least one frame is
// used, so a duration of 0 or less still puts the end in a later frame than the current one.
void OrderCommand(KGAMEDATA* game, Unit* monster, u32 command, u32 targetId, i32 frames) {
  AiCommand order{};
  order.dwId = command;
  order.adwParams[0] = targetId;
  AiGeneralPushCommand(game, monster, &order);
  EventAddToUnit(game, monster, kEventCommandEnd, game->nFrame + std::max(frames, 1), 0, 0);
}

}  // namespace

void SkillsRaiseDeadPenalty(KGAMEDATA* game, Unit* caster) {
  // Any other unit or player class pays nothing, so the revive can call this without testing the
  // caster first.
  if (!game || !caster || caster->eType != UNIT_PLAYER || caster->dwClassId != kPenaltyClass) return;
  DamageRecord record{};
  record.dwHitFlags = DMG_HIT_NOT_HOSTILE;
  record.wResultFlags = DMG_RESULT_GETHIT;
  // The cost is dealt as damage from the caster to itself rather than by writing the life stat. A
  // maximum of 800 points (204800) costs 25600, which is 100 points.
  record.nDam = record.nLifeDam = StatsGetUnitStat(caster, kStatMaxLife, 0) / 8;
  SUnitDmgApplyDamage(game, caster, caster, 0, &record);
  SUnitDmgApplyHitResult(game, caster, caster, &record);
}

// The header's extern declaration must come before this definition: a constexpr array alone would
// have internal linkage and other sources could not link to it.
constexpr u8 PetLookTable[PET_LOOK_ROWS][9] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, 0, 0, 0, 1, 1}, {1, 1, 0, 0, 0, 0, 1, 1, 2}, {1, 1, 0, 0, 0, 0, 1, 1, 2},
    {1, 1, 1, 0, 0, 1, 1, 1, 3}, {2, 2, 1, 0, 0, 1, 1, 1, 3}, {2, 2, 1, 0, 0, 1, 1, 2, 4},
    {2, 3, 1, 0, 0, 1, 2, 2, 4}, {2, 3, 1, 0, 0, 1, 2, 2, 4},
};

void SkillsSetPetLook(Unit* pet, i32 look, BOOL withSeven, BOOL randomLook) {
  u8* parts = pet && pet->eType == UNIT_MONSTER ? MonsterGetComponents(pet) : nullptr;
  if (!parts) return;
  // Numbers outside the table are pulled to its ends, so a look of 20 uses row 10 and a negative
  // one row 0.
  const u8* row = PetLookTable[std::clamp(look, 0, PET_LOOK_ROWS - 1)];
  // The row's columns are not in component order, so each is copied by hand. A new column needs
  // its own line here.
  parts[0] = row[0];
  parts[1] = row[2];
  parts[8] = row[3];
  parts[9] = row[4];
  parts[2] = row[5];
  parts[3] = row[6];
  parts[4] = row[7];
  // Components 7 and 5 keep their present values when their conditions fail; they are not reset to
  // 0.
  if (withSeven) parts[7] = row[1];
  if (!randomLook) parts[5] = row[8];
}

void SkillsDressPet(KGAMEDATA*, Unit* owner, Unit* pet, i32 skillId, i32 level) {
  if (!owner || !pet || pet->eType != UNIT_MONSTER) return;
  const bool armed = pet->dwClassId == PET_LOOK_ARMED_CLASS, random = pet->dwClassId == PET_LOOK_RANDOM_CLASS;
  if (!armed && !random) return;
  StatList* list = StatsGetListWithState(owner, kStateLookSource);
  // The look number comes from a state on the owner, not from the pet. Without that state it is 1.
  const i32 look = list ? StatsListGetStat(list, kStatLook, 0) : 1;
  if (armed) {
    const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
    // The owner's seed is rolled only from level 3 on and when the skill exists, because the tests
    // before it stop early. Moving the roll forward would change the owner's later random results.
    // With Param1 at 30 the component is set when the roll is below 30.
    const bool seven = level > 2 && skill && static_cast<i32>(SeedRoll(&owner->tSeed, 100)) < skill->nParam1;
    SkillsSetPetLook(pet, look, seven, 0);
    return;
  }
  SkillsSetPetLook(pet, look, 0, 1);
  // This branch uses the pet's own seed and leaves the owner's alone. The two low bits give 0 to
  // 3, and components 11 and 12 share that one value.
  SeedStep(&pet->tSeed);
  const u32 roll = SeedGetLow(&pet->tSeed) & 3;
  if (u8* parts = MonsterGetComponents(pet)) parts[11] = parts[12] = static_cast<u8>(roll);
  AiGeneralSetValue(pet, 1, 1);
  AiGeneralSetValue(pet, 2, 0);
}

// Both the start check and the revive itself call this, so a corpse that stopped qualifying
// between the two is refused.
BOOL SkillsIsRevivableCorpse(Unit* corpse) {
  if (!corpse || corpse->eType != UNIT_MONSTER || !SUnitIsDead(corpse)) return 0;
  const MonStats2Record* look = DataTablesGetMonStats2Record(static_cast<i32>(corpse->dwClassId));
  if (!look || !(look->dwFlags & MONSTATS2_REVIVE)) return 0;
  return MonsterCorpseCanBeTargeted(corpse, 0) && SkillsCanOverrideMonsterAi(corpse, 7) ? 1 : 0;
}

i64 SkillsRevivedLife(i64 life, i32 casterLevel, i32 monsterLevel) {
  // This also guards the division below against a monster level of 0 or less.
  if (casterLevel >= monsterLevel || monsterLevel <= 0) return life;
  // Multiplies before dividing to keep precision: 25600 with caster level 20 and monster level 40
  // gives 12800. A caster level of 0 or less would give 0, which the lower bound raises to 1.
  return std::max<i64>(life * std::max(casterLevel, 0) / monsterLevel, 1);
}

i32 SrvStPrepareSkillHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  Unit* target = Target(game, unit);
  if (!game || !unit || !skill || !target || InTown(target)) return 0;
  DamageRecord record{};
  // A miss skips the whole damage build, but the record still goes through the fatal check below
  // and the function still returns 1.
  if (SkillsRollSkillHit(game, unit, target, skill, skillId, level, &record, 0) & DMG_RESULT_HIT) {
    // Calc1 sets the flat damage and calc4, when above 0, adds damage of the skill's element. Both
    // must be in the record before the roll, which also takes the source damage share; a SrcDam of
    // 0 counts as 128.
    record.nDam = Calc(unit, skill->nCalc1, skillId, level);
    const i32 extra = Calc(unit, skill->nCalc4, skillId, level);
    if (extra > 0) SkillsAddElementalDamage(unit, &record, skill->nEType, extra, 0, nullptr, nullptr);
    SkillsFillElementalDamage(unit, &record, skillId, level);
    SUnitDmgRollDamage(game, unit, target, &record, 0, skill->nSrcDam ? skill->nSrcDam : 128);
    record.dwHitFlags |= DMG_HIT_COMPUTED;
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  return 1;
}

i32 SrvStRevivableCorpse(KGAMEDATA* game, Unit* unit, i32, i32) {
  return SkillsIsRevivableCorpse(Target(game, unit));
}

// Stands the target corpse up as the caster's pet. The order is place, mode, detaching from the
// old master, level and life, summon columns, new owner, and last the pet and target lists. The
// level and life steps read the monster's old level, so they must stay together.
i32 SrvDoReviveCorpse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  Unit* corpse = Target(game, unit);
  if (!game || !unit || !skill || !SkillsIsRevivableCorpse(corpse)) return 0;
  GameRoom* room = UnitGetRoom(corpse);
  if (!room) return 0;
  SkillsRaiseDeadPenalty(game, unit);
  const i32 size = UnitGetSizeX(corpse);
  CollisionRemoveUnitFootprint(room, UnitGetX(corpse), UnitGetY(corpse), size, kFootprint);
  // Starts as the corpse's position and is passed by address to the search; the teleport below
  // uses the coordinates it then holds together with the room returned.
  WorldPoint at{UnitGetX(corpse), UnitGetY(corpse)};
  GameRoom* free = CollisionFindFreeCoord(room, &at, size, kFreeMask, 0);
  if (!free) return 0;
  corpse->dwFlags |= kRaisedFlags;
  MonsterRescheduleEvents(game, corpse);
  MonsterModeRequest request;
  MonsterModeFillRequest(&request, 1, corpse, nullptr, 0, 0);
  MonsterModeSet(game, &request);
  // Ties to an earlier master are cut here, well before the caster is set as the new owner.
  SkillsDetachFromMaster(corpse);
  EventRemoveUnitEventsOfType(game, corpse, kEventRaiseEnd, 0);
  SUnitTeleport(game, corpse, free, at.nX, at.nY, 1, 1);

  const i32 classId = static_cast<i32>(corpse->dwClassId);
  i32 monsterLevel = StatsGetUnitStat(corpse, kStatLevel, 0);
  const i32 casterLevel = StatsGetUnitStat(unit, kStatLevel, 0);
  MonsterLevelStats stats{};
  const BOOL rules = game->bGameType || game->bLadder;
  DataTablesCalcMonsterLevelStats(classId, rules, std::clamp<i32>(game->bDifficulty, 0, 2), monsterLevel, MONLVL_LIFE,
                                  &stats);
  // Life is worked out afresh from the class table at the monster's own level, not from what it
  // had before dying. A range of 90 to 110 averages 100 points, or 25600, before the level
  // scaling.
  const i64 life = SkillsRevivedLife((i64{stats.nMinHP} + stats.nMaxHP) / 2 * 256, casterLevel, monsterLevel);
  // Lowered only after the life was scaled: with the level already cut, the two levels would be
  // equal and the life would not shrink.
  if (casterLevel < monsterLevel) {
    monsterLevel = std::max(casterLevel, 1);
    StatsSetUnitStat(corpse, kStatLevel, monsterLevel, 0);
  }
  StatsSetUnitStat(corpse, kStatMaxLife, Clamp32(std::max<i64>(life, 1)), 0);
  StatsSetUnitStat(corpse, kStatLife, Clamp32(std::max<i64>(life, 1)), 0);
  // The fresh level and life are stored first, so the skill's summon columns are applied to the
  // revived values and are not overwritten by them.
  SkillsApplySummonColumns(game, unit, corpse, skillId, level, 0);

  AiGeneralSetOwner(game, corpse, unit->dwUnitId, unit->eType, 0, 0);
  MonsterAiInheritLeader(corpse, unit);
  // Pending AI events are dropped before a new one is set 15 frames ahead, so no earlier thinking
  // event runs beside it.
  EventRemoveUnitEventsOfType(game, corpse, kEventAi, 0);
  EventAddToUnit(game, corpse, kEventAi, game->nFrame + 15, 0, 0);
  SUnitSetAlignment(corpse, 2, 0);
  AiGeneralRemoveAllCommands(game, corpse);
  corpse->dwFlags |= kSummonedFlag;
  UnitSetState(corpse, kStateRaised, 1);
  // Calc2 is the pet's lifetime in frames. At 0 or less no death event is scheduled and the
  // modifier is not added, so the pet has no time limit from here.
  if (const i32 frames = Calc(unit, skill->nCalc2, skillId, level); frames > 0) {
    MonsterUniqueAddModifier(game, corpse, 21, 0);
    EventAddToUnit(game, corpse, kEventDeath, game->nFrame + frames, 0, 0);
  }
  i32 petType = skill->nPettype;
  // A pet type outside the table falls back to row 0.
  if (petType < 0 || petType >= sgptDataTables->nNumPetType) petType = 0;
  // Only players keep a pet list with a maximum; a monster caster's revive skips this step.
  if (unit->eType == UNIT_PLAYER)
    PlayerPetsAddPet(game, unit, corpse, petType, Calc(unit, skill->nPetmax, skillId, level));
  TargetsAddUnitToList(game, corpse, 0, static_cast<i32>(unit->dwTargetList));
  PathRecalcUnitFootprint(corpse);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return 1;
}

namespace {

// The shared test for both curses. Alignment 0 is required, so a monster already switched to 1 by
// a curse is not taken again until the state's end sets it back. The null and type tests must stay
// first, as the later ones use the unit.
bool TakeOverable(KGAMEDATA* game, Unit* caster, Unit* u, i32 overrideRow) {
  return u && u->eType == UNIT_MONSTER && UnitGetAlignment(u) == 0 && SkillsCanOverrideMonsterAi(u, overrideRow) &&
         Alive(u) && !InTown(u) && SUnitsAreHostile(game, caster, u);
}

struct AttractContext {
  KGAMEDATA* game;
  Unit* caster;
  Unit* target;
  i32 frames;
};

// Called for each unit around the cursed one. The cursed unit is skipped so it is never told to
// attack itself; command 2 is used against a monster and 1 against anything else.
i32 OrderAttack(Unit* unit, void* argument) {
  auto* c = static_cast<AttractContext*>(argument);
  if (unit == c->target || !TakeOverable(c->game, c->caster, unit, 19)) return 0;
  OrderCommand(c->game, unit, c->target->eType == UNIT_MONSTER ? 2 : 1, c->target->dwUnitId, c->frames);
  return 1;
}

struct ConvertContext {
  CurseContext curse;
};

// Called for each unit in the area. Nothing about the unit changes until the timed state is in
// place, because that state's end is what gives the unit back.
i32 Convert(Unit* unit, void* argument) {
  CurseContext& c = static_cast<ConvertContext*>(argument)->curse;
  KGAMEDATA* game = c.pGame;
  if (!TakeOverable(game, c.pCaster, unit, 11)) return 0;
  TimedStateParams params{c.pCaster, unit, c.nSkill, c.nLevel, c.nDuration, -1, 0, c.nState, EndTakeOver};
  StatList* list = SkillsSetUnitStateStats(&params);
  if (!list) return 0;
  for (i32 i = 0; i < CURSE_STATS; ++i)
    if (c.anStats[i] >= 0)
      if (const i32 v = SkillsAdjustCurseResist(unit, c.anStats[i], c.anValues[i])) StatsListSetStatValue(list, c.anStats[i], v, 0);
  if (c.bRefreshAnim) UnitSetAnimData(unit, __FILE__, __LINE__);
  SUnitSetAlignment(unit, 1, 0);
  TargetsAddUnit(game, unit, 0, kPetTargetList);
  OrderCommand(game, unit, 3, 0, c.nDuration);
  return 1;
}

}  // namespace

i32 SrvDoAttractCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  Unit* target = Target(game, unit);
  if (!game || !unit || !skill || !TakeOverable(game, unit, target, 19)) return 0;
  // A first stat of -1 is allowed and means none, but the state must exist, since its end is what
  // undoes the curse.
  if ((skill->nAurastat1 != -1 && !ValidStat(skill->nAurastat1)) || !ValidState(skill->nAuratargetstate)) return 0;
  const i32 radius = MissSrvClampRadius(Calc(unit, skill->nAurarangecalc, skillId, level));
  const i32 frames = AiCurseFrames(game, Calc(unit, skill->nAuralencalc, skillId, level));
  TimedStateParams params{unit, target, skillId, level, frames, -1, 0, skill->nAuratargetstate, EndTakeOver};
  // If the state cannot be set, the function leaves before the alignment and lists are touched;
  // otherwise the target would stay switched with nothing to switch it back.
  if (!SkillsSetUnitStateStats(&params)) return 0;
  SUnitSetAlignment(target, 1, 0);
  TargetsAddUnit(game, target, 0, kPetTargetList);
  SkillsDetachFromMaster(target);
  AttractContext context{game, unit, target, frames};
  // The context lies on this function's stack, so the callback may use its pointer only during
  // this call.
  SkillsForEachUnitAroundTarget(game, static_cast<u32>(skill->nAurafilter), unit, radius, OrderAttack, &context);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return 1;
}

i32 SrvDoConvertCurse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  if (!game || !unit || !skill || !ValidState(skill->nAuratargetstate)) return 0;
  // Set before any monster is looked for, so the action counts as done even when nothing in the
  // area can be converted.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  ConvertContext context;
  // Only the second to sixth stats: the first is not the convert's.
  const i16 first = skill->nAurastat1;
  SkillsFillCurseContext(&context.curse, game, unit, skillId, level);
  CurseContext& c = context.curse;
  // Moves the slots down by one and empties the last: A, B, C becomes B, C, -1. It is done only
  // when slot 0 really holds the skill's first stat; otherwise a wanted stat would be dropped.
  if (first >= 0 && c.anStats[0] == first) {
    for (i32 i = 0; i + 1 < CURSE_STATS; ++i) {
      c.anStats[i] = c.anStats[i + 1];
      c.anValues[i] = c.anValues[i + 1];
    }
    c.anStats[CURSE_STATS - 1] = -1;
  }
  // Replaces the duration in the filled context with one cut by the difficulty, so it has to
  // follow the fill.
  c.nDuration = AiCurseFrames(game, Calc(unit, skill->nAuralencalc, skillId, level));
  const i32 radius = MissSrvClampRadius(Calc(unit, skill->nAurarangecalc, skillId, level));
  SkillsForEachUnitAroundTarget(game, static_cast<u32>(skill->nAurafilter), unit, radius, Convert, &context);
  return 1;
}

i32 SrvDoSummonWithFlankMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  i32 x = 0, y = 0;
  if (!game || !unit || !skill || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(unit), x, y);
  if (!room || DungeonIsTownRoom(room)) return 0;
  Unit* pet = SkillsMakeSkillPet(game, unit, skillId, level, PET_CREATE_AT_POINT | PET_CREATE_UNMARKED, x, y);
  if (!pet) return 0;
  AiGeneralSetOwner(game, pet, unit->dwUnitId, unit->eType, 0, 0);
  MonsterUniqueAddModifier(game, pet, 15, 1);
  SkillsApplySummonColumns(game, unit, pet, skillId, level, 0);
  TargetsAddUnit(game, pet, 0, kPetTargetList);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // Each of the two missiles carries half of calc2, rounded down: 25 gives 12. When the half is 1
  // or less, or the missile row is out of range, the summon still stands and counts as a success.
  const i32 half = Calc(unit, skill->nCalc2, skillId, level) / 2;
  const i32 row = skill->nSrvmissilea;
  if (half <= 1 || row < 0 || row >= sgptDataTables->nNumMissiles) return 1;
  const i32 px = UnitGetX(pet), py = UnitGetY(pet);
  i32 dx = UnitGetX(unit) - px, dy = UnitGetY(unit) - py;
  // With caster and pet on the same spot there is no direction to turn, so one is made up;
  // otherwise both missiles would aim at their own starting point.
  if (dx == 0 && dy == 0) dx = 1;
  // The line from pet to caster turned a quarter each way. With the caster at (10, 5) and the pet
  // at (10, 10), dx is 0 and dy is -5, so the aims are (15, 10) and (5, 10).
  const i32 aims[2][2] = {{px - dy, py + dx}, {px + dy, py - dx}};
  for (const auto& aim : aims) {
    MissileCreateParams p{};
    p.dwFlags = 0x21;
    p.hOwner = pet;
    p.hOrigin = pet;
    p.nMissile = row;
    p.nX = px;
    p.nY = py;
    p.nTargetX = aim[0];
    p.nTargetY = aim[1];
    p.nSkill = skillId;
    p.nSkillLevel = level;
    if (Unit* m = MissSrvCreateMissile(game, &p)) {
      // The missile carries the pet's id, not the summoner's, along with its half of calc2.
      MissileSetUserValue1(m, pet->dwUnitId);
      MissileSetUserValue2(m, static_cast<u32>(half));
    }
  }
  return 1;
}

i32 SrvEventReflectDamage(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord* record, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  if (!game || !record || !skill || !Alive(unit) || !other || !ValidState(skill->nAuratargetstate)) return 0;
  StatList* list = StatsGetListWithState(unit, skill->nAuratargetstate);
  if (!list || record->nDam < 1) return 0;
  Unit* caster = StateCaster(game, list);
  // The percent is worked out for whoever cast the state; if that unit can no longer be found, the
  // struck unit stands in.
  Unit* by = caster ? caster : unit;
  // The struck unit decides first: an ordinary monster uses calc1. For players and special
  // monsters the attacker decides, calc2 against a player and calc3 against anything else.
  const i32 calc = unit->eType == UNIT_MONSTER && !MonsterIsSpecial(unit) ? skill->nCalc1
                   : other->eType == UNIT_PLAYER                          ? skill->nCalc2
                                                                          : skill->nCalc3;
  // Widened to 64 bits before multiplying, so large damage cannot overflow; 2560 at 150 percent
  // gives 3840.
  const i64 reflected = i64{record->nDam} * Calc(by, calc, skillId, level) / 100;
  DamageRecord back{};
  back.nDam = Clamp32(reflected);
  back.wResultFlags = static_cast<u16>(skill->nResultFlags | DMG_RESULT_NO_HOOKS);
  back.dwHitFlags = static_cast<u32>(skill->nHitFlags);
  back.dwHitClass = static_cast<u32>(skill->nHitClass);
  SUnitDmgApplyDamage(game, other, unit, 1, &back);
  // The reflection is finished here. The rest is a heal, given only when the attacker is of the
  // draining class with alignment 0.
  if (other->eType != UNIT_MONSTER || other->dwClassId != kDrainingClass || UnitGetAlignment(other) != 0) return 1;
  const i32 drain = DrainOf(game, other);
  if (drain <= 0) return 1;
  const i64 amount = drain == 100 ? reflected : reflected * drain / 100;
  Unit* owner = AiGeneralGetOwner(game, unit);
  if (owner == unit) owner = nullptr;
  // Tested again because damage has been applied since the first check.
  if (!Alive(unit) || (owner && !Alive(owner))) return 1;
  // A fifth of the drainable amount, split evenly. With 10000 reflected and a drain of 50 percent,
  // 5000 becomes 1000, and unit and owner are offered 500 each.
  ShareHeal(unit, owner, amount / 5, 50);
  return 1;
}

i32 SrvEventLifeSteal(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord* record, i32 skillId, i32 level) {
  const SkillsRecord* skill = DataTablesGetSkillsRecord(skillId);
  if (!game || !record || !skill || !other) return 0;
  i32 drain = 0;
  // Players can be drained in full, alignment 0 monsters by their class's percent; everything else
  // ends the event with 0.
  if (other->eType == UNIT_PLAYER) drain = 100;
  else if (other->eType == UNIT_MONSTER && UnitGetAlignment(other) == 0) drain = DrainOf(game, other);
  if (drain <= 0) return 0;
  // Capped by the life the other unit has at this moment: damage of 5000 against a life of 2000
  // counts as 2000 at most.
  const i64 amount = std::min<i64>(i64{record->nDam} * drain / 100, StatsGetUnitStat(other, kStatLife, 0));
  Unit* owner = unit && unit->eType == UNIT_MONSTER ? AiGeneralGetOwner(game, unit) : nullptr;
  if (owner == unit) owner = nullptr;
  if (!Alive(unit) || (owner && !Alive(owner)) || amount <= 0) return 0;
  const i64 heal = amount * SkillsLifeStealPercent(skill->nParam1, skill->nParam2, level) / 100;
  // Param3 is the owner's percent. Below 1 nothing is set aside, yet an owner still receives what
  // the unit cannot take.
  ShareHeal(unit, owner, heal, skill->nParam3 >= 1 ? skill->nParam3 : 0);
  return 1;
}

i64 SkillsLifeStealPercent(i64 low, i64 high, i32 level) {
  const i64 l = std::max(level, 0);
  // The gain flattens as the level grows. From 10 to 50 at level 6, 110 * 6 / 12 is 55, and 55
  // percent of 40 adds 22, giving 32. The inner term reaches 100 at level 60 and passes it later,
  // so the outer minimum is needed.
  return std::min(low + (high - low) * (110 * l / (l + 6)) / 100, high);
}

i32 SkillsShareHealWithMercenary(KGAMEDATA* game, Unit* player, i32 amount) {
  Unit* merc = player ? PlayerPetsGetMercenary(game, player, kMercenaryPetType, 0) : nullptr;
  if (!merc || merc->eType != UNIT_MONSTER || merc->dwClassId != kDrainingClass || SUnitIsDead(merc)) return amount;
  // An amount of 0 is a request for a full heal, not an empty one, so callers must not pass a heal
  // that merely rounded down to 0.
  if (amount == 0) {
    StatsSetUnitStat(merc, kStatLife, StatsGetUnitStat(merc, kStatMaxLife, 0), 0);
    return 0;
  }
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(merc->dwClassId));
  // The share is Param6 of the first skill in the hireling's class row; without that row or skill
  // the player keeps the whole amount.
  const SkillsRecord* skill = row ? DataTablesGetSkillsRecord(row->wSkill[0]) : nullptr;
  if (!skill) return amount;
  // Only what the hireling really took is subtracted. Of 1000 at 25 percent it is offered 250; if
  // it lacks just 100, the player keeps 900.
  return Clamp32(amount - Heal(merc, i64{amount} * skill->nParam6 / 100));
}

BOOL SkillsIsGolemItem(Unit* item) {
  if (!item || item->eType != UNIT_ITEM || item->dwMode != ITEM_MODE_ON_GROUND) return 0;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  return row && (row->nBitfield1 & 2) && ITEMSDataTestFlags(item, 0x10) && ITEMSGetOwnerId(item) == -1 ? 1 : 0;
}

i32 SrvStItemOnGround(KGAMEDATA* game, Unit* unit, i32, i32) { return SkillsIsGolemItem(Target(game, unit)); }

i32 SrvDoSummonFromItem(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  Unit* item = Target(game, unit);
  if (!game || !unit || !SkillsIsGolemItem(item)) return 0;
  // The pet is made before the item is touched, so when it cannot be made the item stays on the
  // ground.
  Unit* pet = SkillsMakeSkillPet(game, unit, skillId, level, PET_CREATE_AT_POINT, UnitGetX(item), UnitGetY(item));
  if (!pet) return 0;
  if (pet->pInventory) {
    // The item leaves the ground and becomes the pet's cursor item before the equip call, which
    // names it by id and puts it in the first body location its type allows.
    ItemModeTakeOffGround(item);
    item->dwFlags &= ~(ITEM_UNIT_ON_GROUND | ITEM_UNIT_GROUND_LISTED);
    item->dwMode = ITEM_MODE_CURSOR;
    INVENTORYSetCursorItem(pet->pInventory, item);
    u8 first = 0, second = 0;
    ITEMSGetBodyLocs(item, &first, &second);
    BOOL full = 0;
    ItemModeEquipItem(game, pet, item->dwUnitId, first, 1, &full);
  }
  // Runs after the equip step, so the summon is set up with the item already handed over.
  SkillsInitSummon(game, unit, pet, skillId, level);
  SkillsListOwnersPet(game, unit, pet, 1);
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  return 1;
}
