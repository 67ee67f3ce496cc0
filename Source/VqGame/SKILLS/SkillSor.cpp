// The sorceress's skill rows. What a row fires, which state it sets and for
// how long come from the skill's row; the code adds the geometry, the order
// of the steps and the few fixed numbers. Monsters owning these skills run
// the same rows.
#include "VqGame/SKILLS/SkillSor.h"

#include <algorithm>
#include <cstdint>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemPickUp.h"
#include "VqGame/MISSILES/MissMode.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillDruid.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitEvent.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// Life and mana are kept in 1/256 points, so 10 points are stored as 2560. This is why the code
// below shifts by 8 or multiplies by 256 when it meets whole points.
constexpr i32 kStatLife = 6, kStatMaxLife = 7, kStatMana = 8;
// MarkSkill writes these two stats to a state's list, and SkillsDropTrailMissile reads them back
// to learn which skill and level laid the state.
constexpr i32 kStatStateSkill = 350, kStatStateLevel = 351;
constexpr i32 kStateChannel = 12, kStateTrail = 13;
constexpr i32 kWanderFramesMost = 77;
constexpr i32 kHookKey = 1;
constexpr u32 kHitClassSkill = 13;
constexpr u16 kLifePercentResult = 0x4001, kRetortResult = 0x4021, kFreezeResult = 0x20;
constexpr u16 kKnockbackResult = 0x9;
constexpr u16 kTeleportMask = 0x804;
constexpr i32 kPickUpTypes[] = {22, 4, 38, 56, 9, 41};
constexpr i32 kEventNotPickable = 19;
constexpr i32 kSummonTrio = 3;
// The two arrays pair up by index: the pets stand at (-1, -1), (0, 0) and (1, -1) from the target
// point.
constexpr i32 kTrioDx[kSummonTrio] = {-1, 0, 1}, kTrioDy[kSummonTrio] = {-1, 0, -1};

const SkillsRecord* RowOf(i32 skillId) { return DataTablesGetSkillsRecord(skillId); }
// Rejects the negative ids of unset columns, ids past the table's end, and any id while the tables
// are absent. The stat and overlay tests below work the same way.
bool ValidMissile(i32 m) { return m >= 0 && sgptDataTables && m < sgptDataTables->nNumMissiles; }
bool ValidState(i32 s) { return s >= 0 && s < StatesGetNumStates(); }
bool ValidStat(i32 s) { return s >= 0 && sgptDataTables && s < sgptDataTables->nNumItemStatCost; }
bool ValidOverlay(i32 o) { return o >= 0 && sgptDataTables && o < sgptDataTables->nNumOverlay; }
// A unit without a room counts as not in town, so code that needs a room must test for one itself.
bool InTown(const Unit* unit) {
  const GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return room && DungeonIsTownRoom(room);
}
bool PlayerOrMonster(const Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }
// Only a negative level becomes 1; level 0 stays 0.
i32 Level1(i32 level) { return level < 0 ? 1 : level; }
Skill* UsedSkill(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }

// Fills owner, origin, position and skill, and leaves the target point and the init callback
// empty. Callers that pass MISSILE_CREATE_TARGET_POINT add the target themselves where they need
// one.
MissileCreateParams OwnMissile(Unit* unit, i32 missile, i32 skillId, i32 level, u32 flags) {
  MissileCreateParams p{};
  p.dwFlags = flags;
  p.hOwner = unit;
  p.hOrigin = unit;
  p.nMissile = missile;
  p.nX = UnitGetX(unit);
  p.nY = UnitGetY(unit);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  return p;
}

// The point held by a room outside town, searched from the unit's room.
bool PointOutsideTown(Unit* unit, i32 x, i32 y) {
  GameRoom* room = UnitGetRoom(unit);
  if (!room) return false;
  // A point in no room that can be found from here gives false as well, so callers refuse it just
  // like a point in town.
  GameRoom* at = RoomFindContainingPoint(room, x, y);
  return at && !DungeonIsTownRoom(at);
}

void MarkSkill(StatList* list, i32 skillId, i32 level) {
  StatsListSetStatValue(list, kStatStateSkill, skillId, 0);
  StatsListSetStatValue(list, kStatStateLevel, level, 0);
}

// The row's "aurastate" for "auralencalc" frames on the target.
StatList* StateOn(const SkillsRecord* row, Unit* unit, Unit* target, i32 skillId, i32 level,
                  void (*end)(Unit*, i32, StatList*)) {
  TimedStateParams p{};
  p.pSource = unit;
  p.pTarget = target;
  p.nSkill = skillId;
  p.nLevel = level;
  p.nDuration = SkillsEvalCalc(unit, row->nAuralencalc, skillId, level);
  // No stat travels with the params; callers add theirs to the returned list, which is null when
  // the state could not be set.
  p.nStat = -1;
  p.nState = row->nAurastate;
  p.pfnEnd = end;
  return SkillsSetUnitStateStats(&p);
}

StatList* SelfState(const SkillsRecord* row, Unit* unit, i32 skillId, i32 level,
                    void (*end)(Unit*, i32, StatList*)) {
  return StateOn(row, unit, unit, skillId, level, end);
}

// The skill's three hooks keyed (1, state), the old ones of the state
// dropped first; nothing without a first event kind.
void RegisterStateHooks(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 skillId, i32 level) {
  if (row->nAuraevent1 < 0) return;
  SUnitEventRemoveHooks(game, unit, kHookKey, row->nAurastate);
  // The loop ends at the first negative kind, so an event placed after an empty column is not
  // registered.
  const i32 kinds[] = {row->nAuraevent1, row->nAuraevent2, row->nAuraevent3};
  const i32 funcs[] = {row->nAuraeventfunc1, row->nAuraeventfunc2, row->nAuraeventfunc3};
  for (i32 i = 0; i < 3 && kinds[i] >= 0; ++i)
    SkillsRegisterEventHook(game, unit, kinds[i], skillId, level, funcs[i], kHookKey, row->nAurastate);
}

// Shared by the callbacks of one cast. nMinimum is in 1/256 points, nPercent is a share of current
// life, and nThreshold is a percentage of maximum life, where 0 turns that test off.
struct LifePercentContext {
  i32 nMinimum;
  i32 nPercent;
  i32 nThreshold;
  i32 nLength;
  i32 nElement;
};

// Works out the loss in whole life points, converts it to 1/256 points, adjusts it for a negative
// resistance and applies it as elemental damage. Units that are dead or at the threshold are left
// alone with a result of 0.
i32 LifePercentCallback(SkillsRadiusContext* context, Unit* unit) {
  if (!context || !context->pArgument || !unit) return 0;
  const auto* c = static_cast<const LifePercentContext*>(context->pArgument);
  KGAMEDATA* game = context->pGame;
  Unit* caster = context->pSource;
  const i64 life = StatsGetUnitStat(unit, kStatLife, 0) >> 8;
  if (life < 1) return 0;
  // With a threshold of 33 and 300 maximum life, units at 99 points or less are skipped.
  if (c->nThreshold != 0 && life <= (i64{StatsGetUnitStat(unit, kStatMaxLife, 0) >> 8}) * c->nThreshold / 100) return 0;
  i64 d = life * c->nPercent / 100;
  // The percentage alone must leave one point: 100 percent of 40 life gives 39.
  if (life - d < 1) d = life - 1;
  i64 amount = d * 256;
  // The minimum comes after that cap and is not limited by it, so a unit with little life can
  // still be given the full minimum.
  if (amount < c->nMinimum) amount = c->nMinimum;
  DamageRecord record{};
  i32 resist = -1, chosen = c->nElement;
  // A trial call with an amount of 0. It serves to learn which resistance stat applies and which
  // element was chosen; its record is thrown away below.
  SkillsAddElementalDamage(caster, &record, c->nElement, 0, c->nLength, &resist, &chosen);
  if (resist >= 0) {
    // At a resistance of -50, an amount of 3000 becomes 3000 * 100 / 150 = 2000, and the later
    // bonus of one half makes it 3000 again.
    const i64 r = StatsGetUnitStat(unit, resist, 0);
    // The damage code's vulnerability bonus brings this back to the amount;
    // a resistance of -100 or below would divide by 0 or less: kept.
    if (r < 0 && r > -100) amount = amount * 100 / (100 - r);
  }
  record = DamageRecord{};
  // Passes the element chosen in the trial call instead of the row's, so the resistance read above
  // belongs to the damage dealt. The clamp keeps the 64-bit amount within the i32 parameter.
  SkillsAddElementalDamage(caster, &record, chosen, static_cast<i32>(std::clamp<i64>(amount, 0, INT32_MAX)), c->nLength,
                           nullptr, nullptr);
  record.dwHitClass |= kHitClassSkill;
  record.bHitClassSet = 1;
  record.wResultFlags = kLifePercentResult;
  SUnitDmgApplyDamage(game, caster, unit, 1, &record);
  SUnitDmgApplyHitResult(game, caster, unit, &record);
  return 1;
}

// The field of one entry of the mana-absorb order; monsterOnly entries
// count only without an attacker or against a monster of no special class.
struct AbsorbEntry {
  // A pointer to member lets the absorb loop both read and lower the field of whichever record it
  // is given.
  i32 DamageRecord::*pField;
  bool bPlainAttackerOnly;
};
// The order matters: earlier fields draw on the mana first, and later ones get what is left of it.
constexpr AbsorbEntry kAbsorbOrder[] = {
    {&DamageRecord::nDam, false},  {&DamageRecord::nFire, false}, {&DamageRecord::nLigt, false},
    {&DamageRecord::nCold, false}, {&DamageRecord::nMagc, false}, {&DamageRecord::nLife, true},
    {&DamageRecord::nMana, true},  {&DamageRecord::nStam, true},
};

}  // namespace

// ---- start rows ----

i32 SrvStChannelledMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  // A channel that is already running passes without this mana test. The row's cost is in whole
  // points, so a cost of 5 is compared as 1280.
  if (!UnitHasState(unit, kStateChannel) && i64{StatsGetUnitStat(unit, kStatMana, 0)} < i64{row->nStartmana} * 256)
    return 0;
  if (!ValidMissile(row->nSrvmissilea)) return 0;
  return SkillsChannelStart(game, unit, skillId, level, row->nSrvmissilea);
}

// Range is the only condition for objects, items and other targets. Players and monsters must also
// be hostile, with neither side in town.
i32 SrvStTargetInAuraRange(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = game && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!row || !target) return 0;
  const i64 r = SkillsEvalCalc(unit, row->nAurarangecalc, skillId, level);
  // Squared distances are compared in 64 bits, which needs no root and lets a large range be
  // squared without overflow.
  const i64 d2 = PathGetDistanceSquared(UnitGetX(unit), UnitGetY(unit), UnitGetX(target), UnitGetY(target));
  if (d2 > r * r) return 0;
  if (!PlayerOrMonster(target)) return 1;
  return SUnitsAreHostile(game, unit, target) && !InTown(target) && !InTown(unit) ? 1 : 0;
}

// Prepares the two variables that SrvDoStrikeNextTarget works with: variable 1 holds the last unit
// struck, with -1 for none, and variable 2 at 1 marks the first run, which sets the state instead
// of striking.
i32 SrvStResetTargetCycle(KGAMEDATA*, Unit* unit, i32 skillId, i32) {
  Skill* used = UsedSkill(unit);
  if (!used || !RowOf(skillId)) return 0;
  SkillsSetSkillVar1(used, -1);
  SkillsSetSkillVar2(used, 1);
  return 1;
}

i32 SrvStTargetPointOutsideTown(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  i32 x = 0, y = 0;
  if (!game || !unit || !RowOf(skillId) || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  return PointOutsideTown(unit, x, y) ? 1 : 0;
}

// ---- do rows ----

void SkillsInitWanderingMissile(Unit* missile, void* index) {
  // The pointer carries the missile's index as a plain number and is not an address to follow.
  const i32 i = static_cast<i32>(reinterpret_cast<std::intptr_t>(index));
  MissileData* data = MissileGetData(missile);
  if (!data) return;
  if (MissileGetTotalFrames(missile) > kWanderFramesMost) {
    MissileSetTotalFrames(missile, kWanderFramesMost);
    MissileSetCurrentFrame(missile, kWanderFramesMost);  // the frames left
  }
  auto* path = static_cast<UnitPath*>(missile->hPath);
  if (!path) return;
  // Adding the index gives missiles with the same target their own seeds: at x 5000 they get 5000,
  // 5001 and 5002. Without it they would all start from one seed. It has to be done before the
  // path is found.
  SeedInit(&missile->tSeed, static_cast<u32>(PathGetTargetX(path) + i));
  PathSetType(path, PATH_TYPE_ZIGZAG);
  // Uses the frame count after the cap above, so the path length follows the shortened life.
  PathSetMaxDistance(path, MissileGetTotalFrames(missile));
  PathFindPath(path, missile, 0);
}

i32 SrvDoWanderingMissiles(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  // Set before the missile is checked, so the action counts as done on the failing return too.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  if (!ValidMissile(missile)) return 0;
  const i32 n = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  for (i32 i = 0; i < n; ++i) {
    i32 x = 0, y = 0;
    SkillsGetTargetPoint(game, unit, &x, &y);
    // The coordinates start at 0 in each round, so a failed target lookup ends here. That missile
    // is skipped, and the row still returns 1.
    if (!x || !y) continue;
    MissileCreateParams p = OwnMissile(unit, missile, skillId, level, MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT);
    p.nTargetX = x;
    p.nTargetY = y;
    p.pfnInit = SkillsInitWanderingMissile;
    p.pInitArg = reinterpret_cast<void*>(static_cast<std::intptr_t>(i));
    MissilesCreateMissile(game, &p);
  }
  return 1;
}

// The end callback of SrvDoSelfStateWithHooks. It removes the hooks under the key and state that
// RegisterStateHooks used; otherwise they would outlive the state and keep firing.
void SkillsEndStateWithHooks(Unit* unit, i32 state, StatList* list) {
  if (!unit) return;
  SUnitEventRemoveHooks(unit->pGame, unit, kHookKey, state);
  SkillsEndStateDefault(unit, state, list);
}

i32 SrvDoSelfStateWithHooks(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !ValidState(row->nAurastate)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // Has to come before the new state is set, as it is called with that same state and would
  // otherwise act on the one just laid.
  SkillsRemoveStateGroup(unit, row->nAurastate, 1);
  StatList* list = SelfState(row, unit, skillId, level, SkillsEndStateWithHooks);
  if (!list) return 0;
  SkillsSetAuraStatsInList(list, unit, skillId, level);
  SkillsSetPassiveStatsInList(unit, list, row, skillId, level);
  MarkSkill(list, skillId, level);
  RegisterStateHooks(game, unit, row, skillId, level);
  UnitSetStateUpdateBit(unit, row->nAurastate, 1);
  return 1;
}

// Unlike SrvDoSelfStateWithHooks, it sets no action flag, clears no state group and installs no
// end callback. Repeated runs do not pile up hooks, because RegisterStateHooks drops the state's
// old ones first.
i32 SrvDoPassiveStateWithHooks(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !ValidState(row->nAurastate)) return 0;
  // A first stat of -1 means that the row has none and is accepted; any other id must exist in the
  // table.
  if (row->nAurastat1 != -1 && !ValidStat(row->nAurastat1)) return 0;
  StatList* list = SelfState(row, unit, skillId, level, nullptr);
  if (!list) return 0;
  SkillsSetPassiveStatsInList(unit, list, row, skillId, level);
  MarkSkill(list, skillId, level);
  RegisterStateHooks(game, unit, row, skillId, level);
  return 1;
}

i32 SrvDoChannelPulse(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  return SkillsChannelPulse(game, unit, skillId, level, row->nSrvmissilea);
}

// Evaluates the row's formulas once and hands them to LifePercentCallback for each unit in range.
// Its context lives on this stack frame, so it is valid only during the search.
i32 SrvDoLifePercentDamage(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  const DifficultyLevelsRecord* difficulty = DataTablesGetDifficultyLevelsRecord(game->bDifficulty);
  if (!difficulty) return 0;
  LifePercentContext c{};
  c.nMinimum = SkillsEvalCalc(unit, row->nCalc2, skillId, level);
  c.nPercent = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  // Outside expansion games the threshold is 0, so units can be reduced regardless of how little
  // life they have left.
  c.nThreshold = game->bExpansion ? difficulty->nStaticFieldMin : 0;
  c.nLength = SkillsGetElementalLength(unit, skillId, level, 1);
  c.nElement = row->nEType;
  SkillsForEachUnitInRadius(game, unit, 0, 0, SkillsEvalCalc(unit, row->nAurarangecalc, skillId, level),
                            static_cast<u32>(row->nAurafilter), LifePercentCallback, &c, 0);
  return 1;
}

// Branches on what the target is: players and monsters are struck, objects operated and items
// picked up. The caster must be a player who is not busy.
i32 SrvDoRemoteInteract(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || unit->eType != UNIT_PLAYER || PlayerIsBusy(unit)) return 0;
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (!target) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  switch (target->eType) {
    case UNIT_PLAYER:
    case UNIT_MONSTER: {
      if (!SUnitsAreHostile(game, unit, target) || InTown(target) || InTown(unit)) return 0;
      // The parameter is a chance in 100: with 25, a roll below 25 adds the knockback flags.
      const bool knockback = static_cast<i32>(SeedRollAlt(&unit->tSeed, 100)) < row->nParam2;
      DamageRecord record{};
      SkillsFillPhysicalDamage(unit, &record, skillId, level);
      SkillsFillElementalDamage(unit, &record, skillId, level);
      // The row's flags are added to what the fill calls put in the record, while a hit class in
      // the row replaces the one there; 0 keeps it.
      record.dwHitFlags |= row->nHitFlags;
      record.wResultFlags |= row->nResultFlags;
      if (row->nHitClass) record.dwHitClass = row->nHitClass;
      if (knockback) record.wResultFlags |= kKnockbackResult;
      SUnitDmgApplyDamage(game, unit, target, 1, &record);
      SUnitDmgApplyHitResult(game, unit, target, &record);
      return 1;
    }
    case UNIT_OBJECT: {
      i32 handled = 0;
      ObjectsOperate(game, unit, UNIT_OBJECT, target->dwUnitId, &handled);
      return 1;
    }
    case UNIT_ITEM: {
      // The first matching type picks the item up and ends the call. An item of none of these
      // types gives the caster an event instead, and both ways return 1.
      for (const i32 type : kPickUpTypes) {
        if (!ITEMSIsA(target, type)) continue;
        BOOL out = 0;
        ItemModeAutoPickUp(game, unit, target->dwUnitId, &out);
        return 1;
      }
      SUnitSetEventId(unit, kEventNotPickable, unit->dwUnitId);
      return 1;
    }
    default:
      return 1;
  }
}

i32 SrvDoNova(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  if (!ValidMissile(missile)) return 0;
  // The missile's own velocity and the skill's bonus are added in 64 bits and clamped, so extreme
  // table values saturate instead of wrapping.
  const i64 velocity = i64{DataTablesGetMissileVelocity(missile, level)} + SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  SkillsFireNova(game, unit, unit, missile, skillId, level, static_cast<i32>(std::clamp<i64>(velocity, INT32_MIN, INT32_MAX)));
  return 1;
}

// Sends two missiles from the target point in opposite directions, at right angles to the line
// from the caster, and may put a third at the middle.
i32 SrvDoMissileWall(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  if (!SkillsCanPlaceMissile(game, unit, row->nSrvmissilea)) return 0;
  i32 x = 0, y = 0;
  // A target unit's position takes precedence over the path's target point.
  if (Unit* target = SUnitGetTargetUnit(game, unit)) {
    x = UnitGetX(target);
    y = UnitGetY(target);
  } else if (auto* path = static_cast<UnitPath*>(unit->hPath)) {
    x = PathGetTargetX(path);
    y = PathGetTargetY(path);
  }
  // A coordinate of 0 means that no target was found, as both start at 0.
  if (!x || !y || !PointOutsideTown(unit, x, y)) return 0;
  const i32 dx = UnitGetX(unit) - x, dy = UnitGetY(unit) - y;
  // Turns the vector from the point to the caster a quarter both ways. A caster at (10, 20) aiming
  // at (16, 20) has dx -6 and dy 0, so the ends are (16, 14) and (16, 26).
  const i32 ends[2][2] = {{x - dy, y + dx}, {x + dy, y - dx}};
  for (const auto& end : ends) {
    MissileCreateParams p =
        OwnMissile(unit, row->nSrvmissilea, skillId, level, MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT);
    p.nX = x;
    p.nY = y;
    p.nTargetX = end[0];
    p.nTargetY = end[1];
    MissilesCreateMissile(game, &p);
  }
  // The middle missile is optional: a row without a valid second missile still makes the wall.
  if (ValidMissile(row->nSrvmissileb)) {
    MissileCreateParams p = OwnMissile(unit, row->nSrvmissileb, skillId, level, MISSILE_CREATE_AT_POINT);
    p.nX = x;
    p.nY = y;
    MissilesCreateMissile(game, &p);
  }
  return 1;
}

i32 SrvDoAllyStateStats(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !ValidState(row->nAurastate)) return 0;
  if (row->nAurastat1 != -1 && !ValidStat(row->nAurastat1)) return 0;
  Unit* target = SUnitGetTargetUnit(game, unit);
  // No target, or one that is not an ally, puts the state on the caster instead of failing.
  if (!target || !SUnitsAreAllies(unit, target)) target = unit;
  StatList* list = StateOn(row, unit, target, skillId, level, nullptr);
  if (!list) return 0;
  const i16 stats[] = {row->nAurastat1, row->nAurastat2, row->nAurastat3, row->nAurastat4, row->nAurastat5, row->nAurastat6};
  const i32 calcs[] = {row->nAurastatcalc1, row->nAurastatcalc2, row->nAurastatcalc3,
                       row->nAurastatcalc4, row->nAurastatcalc5, row->nAurastatcalc6};
  for (i32 i = 0; i < 6; ++i) {
    // An invalid column is skipped and does not end the list, so stats after a gap still count.
    if (!ValidStat(stats[i])) continue;
    if (const i32 v = SkillsEvalCalc(unit, calcs[i], skillId, level)) StatsListSetStatValue(list, stats[i], v, 0);
  }
  UnitSetStateUpdateBit(target, row->nAurastate, 1);
  return 1;
}

namespace {

// Shared by the two rows below. The first formula's value is stored on the missile after it has
// been created, so code that runs during the creation does not see it yet.
i32 MissileWithField1(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, bool fromTarget) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  const i32 v = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  i32 dx = 0, dy = 0;
  if (fromTarget)
    if (Unit* target = SUnitGetTargetUnit(game, unit)) {
      // These are offsets from the caster, not coordinates: from (10, 10) to a target at (13, 8)
      // gives (3, -2). Without a target both stay 0.
      dx = UnitGetX(target) - UnitGetX(unit);
      dy = UnitGetY(target) - UnitGetY(unit);
    }
  Unit* missile = SkillsFireMissileToTarget(game, row->nSrvmissilea, unit, skillId, level, dx, dy, 0, 0, 0);
  if (!missile) return 0;
  MissileSetUserValue1(missile, static_cast<u32>(v));
  return 1;
}

}  // namespace

i32 SrvDoMissileWithField1(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return MissileWithField1(game, unit, skillId, level, false);
}
i32 SrvDoMissileFromTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return MissileWithField1(game, unit, skillId, level, true);
}

i32 SrvDoTeleport(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  i32 x = 0, y = 0;
  if (!game || !unit || !RowOf(skillId) || !SkillsGetTargetPoint(game, unit, &x, &y)) return 0;
  GameRoom* room = UnitGetRoom(unit);
  const LevelsRecord* levels = room ? DataTablesGetLevelsRecord(DungeonGetLevelId(room)) : nullptr;
  if (!levels) return 0;
  // The level decides: 0 forbids teleporting, 2 allows it only when the line to the point tests
  // clear, and other values skip the line test.
  if (levels->nTeleport == 0) return 0;
  if (levels->nTeleport == 2 && UnitTestLineToPoint(unit, x, y, kTeleportMask)) return 0;
  return SUnitTeleport(game, unit, nullptr, x, y, 0, 0);
}

i32 SrvDoPlaceMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !ValidMissile(row->nSrvmissilea)) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  if (!SkillsCanPlaceMissile(game, unit, row->nSrvmissilea)) return 0;
  return SkillsFireMissile(game, unit, skillId, level, row->nSrvmissilea, 0, 0) ? 1 : 0;
}

// Gives null when either unit is in town, so callers must expect no missile even with valid ids.
Unit* SkillsMissileAtUnit(KGAMEDATA* game, i32 missile, i32 skillId, i32 level, Unit* caster, Unit* unit) {
  if (!caster || !unit || InTown(caster) || InTown(unit)) return nullptr;
  return SkillsFireMissile(game, caster, skillId, level, missile, UnitGetX(unit), UnitGetY(unit));
}

// Run repeatedly during one use of the skill. The first run after SrvStResetTargetCycle lays the
// state, and later runs each strike the next unit, remembered by id in variable 1.
i32 SrvDoStrikeNextTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = UsedSkill(unit);
  if (!game || !row || !used || !ValidMissile(row->nSrvmissilea) || !ValidState(row->nAurastate)) return 0;
  // Both conditions are needed for a strike. If the state has run out, the other branch lays it
  // again, and this run strikes nobody.
  if (UnitHasState(unit, row->nAurastate) && SkillsGetSkillVar2(used) == 0) {
    Unit* next = SkillsFindNextUnitById(game, unit, 0, 0, row->nParam7, 3, static_cast<u32>(SkillsGetSkillVar1(used)),
                                        nullptr);
    if (!next) {
      // The round is over: this run strikes nobody, and -1 makes the next one start the search
      // afresh.
      SkillsSetSkillVar1(used, -1);
    } else {
      if (Unit* missile = SkillsMissileAtUnit(game, row->nSrvmissilea, skillId, level, unit, next)) {
        // The missile exists only for its hit. It is made to collide with the unit at once and is
        // then removed, so it does not travel.
        MissileSrvCollide(game, missile, next, 1);
        SUnitRemove(game, missile);
      }
      SUnitMsgQueueSkillProgress(unit, static_cast<u16>(skillId), static_cast<u16>(level), 0, next, 0, 0);
      // Stored even when no missile could be made, so the cycle moves on instead of trying the
      // same unit again.
      SkillsSetSkillVar1(used, static_cast<i32>(next->dwUnitId));
    }
  } else if (StatList* list = SelfState(row, unit, skillId, level, nullptr)) {
    MarkSkill(list, skillId, level);
  }
  SkillsSetSkillVar2(used, 0);
  return 1;
}

// Makes up to three pets from consecutive monster rows, starting at the summon's row. It succeeds
// if at least one was made, so a blocked place does not undo the others.
i32 SrvDoSummonTrio(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  i32 mode = 1;
  const i32 monster = SkillsGetSummonMonster(unit, skillId, level, &mode);
  if (monster < 0 || !sgptDataTables || row->nPettype >= sgptDataTables->nNumPetType) return 0;
  i32 x = 0, y = 0;
  if (!UnitGetRoom(unit) || !SkillsGetTargetPoint(game, unit, &x, &y) || !PointOutsideTown(unit, x, y)) return 0;
  Unit* owner = unit;
  // A monster of a special class that itself has an AI owner summons on that owner's behalf, so
  // the pets are credited to the owner.
  if (unit->eType == UNIT_MONSTER && MonsterGetSpecialClass(unit))
    if (Unit* aiOwner = AiGeneralGetOwner(game, unit)) owner = aiOwner;
  // An absolute game frame and not a length: frame 1000 with a duration of 250 gives 1250. The sum
  // is made in 64 bits and clamped when it is stored.
  const i64 end = i64{game->nFrame} + SkillsGetParam12ByLevel(skillId, level);
  i32 made = 0;
  for (i32 i = 0; i < kSummonTrio; ++i) {
    // Rows past the table's end are no monster: that pet is skipped.
    if (monster + i >= sgptDataTables->nNumMonStats) continue;
    PetCreateParams p{};
    p.dwFlags = PET_CREATE_AT_POINT;
    p.hOwner = owner;
    p.nMonster = monster + i;
    p.nMode = mode;
    p.nX = x + kTrioDx[i];
    p.nY = y + kTrioDy[i];
    p.nPetType = row->nPettype;
    p.nPetMax = SkillsEvalCalc(owner, row->nPetmax, skillId, level);
    Unit* pet = SkillsCreatePet(game, &p);
    if (!pet) continue;
    ++made;
    SkillsAddSkillToUnit(pet, skillId, level, 0);
    SkillsApplySummonColumns(game, owner, pet, skillId, level, 0);
    AiGeneralSetValue(pet, 1, static_cast<i32>(std::clamp<i64>(end, 0, INT32_MAX)));
    // Pets of a monster take over its alignment, so they side with their owner.
    if (owner->eType == UNIT_MONSTER) SUnitSetAlignment(pet, UnitGetAlignment(owner), 0);
  }
  return made > 0 ? 1 : 0;
}

// ---- event rows ----

i32 SrvEventReturnFire(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 skillId, i32 level) {
  // Answers a missile with one of the unit's own, aimed at the position of the shooter and not at
  // that of the missile. The shooter must be hostile.
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !other || !row) return 0;
  Unit* owner = SUnitGetOwner(game, other);
  if (!owner || !SUnitsAreHostile(game, unit, owner) || !ValidMissile(row->nSrvmissilea)) return 0;
  if (other->eType != UNIT_MISSILE) return 0;
  const MissilesRecord* hit = DataTablesGetMissileRecord(static_cast<i32>(other->dwClassId));
  // Only missiles whose row carries the return-fire flag are answered.
  if (!hit || !(hit->dwFlags & MISSILE_RETURN_FIRE)) return 0;
  MissileCreateParams p = OwnMissile(unit, row->nSrvmissilea, skillId, Level1(level), MISSILE_CREATE_TARGET_POINT);
  p.nTargetX = UnitGetX(owner);
  p.nTargetY = UnitGetY(owner);
  MissilesCreateMissile(game, &p);
  return 1;
}

i32 SrvEventFreezeAttacker(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord* record, i32 skillId,
                           i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !PlayerOrMonster(other)) return 0;
  // An event that comes with a record needs some nDam in it; an event without a record passes.
  if (record && record->nDam <= 0) return 0;
  DamageRecord freeze{};
  freeze.wResultFlags = kFreezeResult;
  // The record holds no damage, just the freeze flag and its length.
  freeze.nFLen = SkillsEvalCalc(unit, row->nCalc1, skillId, Level1(level));
  SUnitDmgApplyDamage(game, unit, other, 1, &freeze);
  if (ValidOverlay(row->nCltoverlaya)) UnitSetOverlay(other, row->nCltoverlaya, 0);
  return 1;
}

// Does not look at the incoming damage record: a player or monster as the other unit is enough.
// What it deals back comes from the skill's own elemental damage at this level.
i32 SrvEventElementalRetort(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord*, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row || !PlayerOrMonster(other)) return 0;
  DamageRecord retort{};
  SkillsFillElementalDamage(unit, &retort, skillId, Level1(level));
  retort.dwHitClass |= kHitClassSkill;
  retort.bHitClassSet = 1;
  retort.wResultFlags = kRetortResult;
  SUnitDmgApplyDamage(game, unit, other, 1, &retort);
  SUnitDmgApplyHitResult(game, unit, other, &retort);
  if (ValidOverlay(row->nCltoverlaya)) UnitSetOverlay(other, row->nCltoverlaya, 0);
  return 1;
}

// Lowers the incoming record field by field and pays for it with mana. The first formula is the
// percentage absorbed, the second the mana price in sixteenths, so 16 costs one for one.
i32 SrvEventManaAbsorb(KGAMEDATA* game, i32, Unit* unit, Unit* other, DamageRecord* record, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !record || !row || !ValidState(row->nAurastate)) return 0;
  StatList* list = StatsGetListWithState(unit, row->nAurastate);
  if (!list) return 0;
  level = Level1(level);
  const i64 p = SkillsEvalCalc(unit, row->nCalc1, skillId, level);
  if (p < 1) return 0;
  // A price of at least 1 keeps the division by c in the loop from dividing by zero.
  const i64 c = std::max(SkillsEvalCalc(unit, row->nCalc2, skillId, level), 1);
  i64 m = std::max(StatsGetUnitStat(unit, kStatMana, 0), 0);
  const bool plainAttacker = !other || (other->eType == UNIT_MONSTER && MonsterGetSpecialClass(other) == 0);
  i64 total = 0;
  for (const AbsorbEntry& e : kAbsorbOrder) {
    if (e.bPlainAttackerOnly && !plainAttacker) continue;
    const i64 v = record->*e.pField;
    if (v <= 0) continue;
    // In 64 bits: table values and large pools must not wrap.
    const i64 a = std::min(v * p / 100, m * 16 / c);
    // With 50 percent, a price of 32, 1000 damage and 800 mana, the share is 500 but the mana pays
    // for 800 * 16 / 32 = 400. The field drops to 600 and the mana to 800 - 400 * 32 / 16 = 0.
    record->*e.pField = static_cast<i32>(v - a);
    total += a;
    m -= a * c / 16;
    if (m < 1) m = 0;
  }
  StatsSetUnitStat(unit, kStatMana, static_cast<i32>(std::min<i64>(m, INT32_MAX)), 0);
  // The overlay is one of eight in a row, picked by the direction to the other unit. Testing the
  // first and the last covers the whole run before an offset is added.
  if (other && total >= 1 && ValidOverlay(row->nPrgoverlay) && ValidOverlay(row->nPrgoverlay + 7)) {
    const i32 d = DirectionConvert64To8(UnitGetDirectionToPoint(unit, UnitGetX(other), UnitGetY(other)));
    UnitSetOverlay(unit, row->nPrgoverlay + d, 0);
  }
  // Running out of mana ends the state. The list is taken off the unit before it is freed and must
  // not be used afterwards. A unit that came in without mana ends up here as well.
  if (m == 0) {
    UnitSetState(unit, row->nAurastate, 0);
    StatsRemoveListFromUnit(unit, list);
    StatsListFree(list);
  }
  return 1;
}

// ---- the trail ----

void SkillsDropTrailMissile(KGAMEDATA* game, Unit* unit) {
  // Nothing is dropped unless the unit's path reports movement, so a unit standing still leaves no
  // trail.
  if (!game || !unit || !PathTestMovedFlag(static_cast<UnitPath*>(unit->hPath))) return;
  StatList* list = StatsGetListWithState(unit, kStateTrail);
  if (!list || !sgptDataTables) return;
  const i32 skillId = StatsListGetStat(list, kStatStateSkill, 0);
  // A list that MarkSkill did not fill gives skill 0 and is refused here, before the id is used to
  // find a row.
  if (skillId <= 0 || skillId >= sgptDataTables->nNumSkills) return;
  const i32 level = Level1(StatsListGetStat(list, kStatStateLevel, 0));
  const SkillsRecord* row = RowOf(skillId);
  if (!row || !ValidMissile(row->nSrvmissilea) || !UnitGetRoom(unit) || InTown(unit)) return;
  MissileCreateParams p =
      OwnMissile(unit, row->nSrvmissilea, skillId, level, MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT);
  MissilesCreateMissile(game, &p);
}
