// The amazon's skill rows. Every melee row prepares the same strike: the
// hit roll, the damage percent, the element's conversion and damage, then
// the pending hit at the row's weapon share; do rows resolve it at once.
#include "VqGame/SKILLS/SkillAma.h"

#include <algorithm>
#include <cstdint>

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/ITEMS/ItemDurability.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/SkillSor.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// A strike at this share is left for the hit's resolution to roll; any other share is rolled by
// PrepareStrike itself.
constexpr i32 kFullWeaponShare = 128;
// The melee filter is the ranged one with bit 0x20000 added, so a change to the low bits has to be
// made in both.
constexpr u32 kRangedFilter = 3, kMeleeFilter = 0x20003;
// Widens only the searches around the unit. The stored target in SrvDoChainMeleeStrikes is tested
// with UnitIsInAttackRange and no extra.
constexpr i32 kMeleeReachExtra = 4;
constexpr i32 kStatMissileDamage = 25, kStatDurability = 72, kStatQuantity = 70, kStatLevel = 12;
constexpr i32 kStatLife = 6, kStatMaxLife = 7;
constexpr i32 kItemTypeWeapon = 45;
constexpr i32 kEventPetEnd = 7, kEventAi = 2;
constexpr i32 kDecoyModifier = 21, kDecoyOverlay = 171, kFighterState = 93;
constexpr i32 kFighterAiDelay = 20;
constexpr i32 kTargetList = 9;

const SkillsRecord* RowOf(i32 skillId) { return DataTablesGetSkillsRecord(skillId); }
// Guards each table-driven missile id before creation; a negative column or an unloaded table
// counts as no missile.
bool ValidMissile(i32 m) { return m >= 0 && sgptDataTables && m < sgptDataTables->nNumMissiles; }
// Null for a null unit or one without a skill list, so callers need a single test before they
// touch the skill's variables.
Skill* UsedSkill(Unit* unit) { return unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr; }
i32 Calc(Unit* unit, i32 calc, i32 skillId, i32 level) { return SkillsEvalCalc(unit, calc, skillId, level); }
// Carries a plain number through a callback's pointer argument. Going through intptr_t keeps the
// sign, and the callback must cast it back and not dereference it.
void* AsArg(i32 v) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(v)); }

// Gives 0 so that a start row can return it directly and refuse the skill; only players get the
// item pass that follows an attack.
i32 EmptySupply(KGAMEDATA* game, Unit* unit) {
  if (unit && unit->eType == UNIT_PLAYER) PlrModesAfterAttackItems(game, unit);
  return 0;
}

// "srvmissilea", or "srvmissileb" for a weapon class other than 1.
i32 WeaponMissile(Unit* unit, const SkillsRecord* row) {
  // A negative "srvmissileb" falls back to "srvmissilea", which may itself be negative, so callers
  // pass the result to ValidMissile.
  return UnitGetWeaponClass(unit) != 1 && row->nSrvmissileb >= 0 ? row->nSrvmissileb : row->nSrvmissilea;
}

// The standard strike prepared as the target's pending hit. share is the
// weapon's part in 1/128 (0: none).
void PrepareStrike(KGAMEDATA* game, Unit* unit, Unit* target, const SkillsRecord* row, i32 skillId, i32 level,
                   bool toHit, i32 percent, i32 share, bool elementAlways = true) {
  // The record starts zeroed and is handed on after a miss too, so the miss is registered with its
  // result flags and no damage. Without toHit the roll gets a bonus of 0, not the skill's.
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, toHit ? SkillsGetToHit(unit, skillId, level) : 0, 0);
  if (record.wResultFlags & DMG_RESULT_HIT) {
    // The percent goes in before the weapon roll below, which receives this same record.
    record.nDamPct = percent;
    // Conversion needs an element on the row. The element is set only for a positive percent, so a
    // calc of 0 converts nothing.
    if (row->nEType) {
      const i32 conversion = Calc(unit, row->nCalc4, skillId, level);
      record.nConvPct = conversion;
      if (conversion > 0) record.bConvElem = row->nEType;
    }
    // With elementAlways false, a row without an element gets no elemental fill at all;
    // SrvDoChainMeleeStrikes asks for this.
    if (elementAlways || row->nEType) SkillsFillElementalDamage(unit, &record, skillId, level);
    // A share of 64 rolls half the weapon's damage now, 0 rolls none and leaves what is already in
    // the record, and both mark it computed. At 128 neither happens. The cap of 255 fits the u8
    // parameter: 300 would otherwise wrap to 44.
    if (share != kFullWeaponShare) {
      // The weapon's share rolled here; none at all for a share of 0.
      if (share > 0) SUnitDmgRollDamage(game, unit, target, &record, 0, static_cast<u8>(std::min(share, 255)));
      record.dwHitFlags |= DMG_HIT_COMPUTED;
    }
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
}

// An empty column (0) means the whole weapon here. SrvStStrikeNoToHit passes the column straight
// through instead, so there 0 means no weapon damage.
i32 ShareOf(const SkillsRecord* row) { return row->nSrcDam ? row->nSrcDam : kFullWeaponShare; }

// The layout shared by the counting start rows and the chain do rows: variable 1 holds the strikes
// left, 2 the target's type, 3 its id. Without a target the id is -1, the same value the searches
// use to begin from the start.
void RememberTarget(Skill* used, i32 strikes, Unit* target) {
  SkillsSetSkillVar1(used, strikes);
  SkillsSetSkillVar2(used, target ? static_cast<i32>(target->eType) : 1);
  SkillsSetSkillVar3(used, target ? static_cast<i32>(target->dwUnitId) : -1);
}

i32 MeleeRadius(Unit* unit) { return UnitGetMeleeRange(unit) + kMeleeReachExtra; }

// Travels through the radius walk as context->pArgument. It lives on SrvDoStateInRadius's stack,
// so the callback may read it but must not keep the pointer.
struct StateRequest {
  i32 nSkill, nLevel, nDuration, nState, nStat, nValue;
};

}  // namespace

// ---- shared ----

void SkillsMissileAddDamagePercent(Unit* missile, void* percent) {
  // The pointer is really the number packed by AsArg. It is added to the missile's stat, so a
  // percent already there stays.
  const i32 p = static_cast<i32>(reinterpret_cast<std::intptr_t>(percent));
  if (missile) StatsAddUnitStat(missile, kStatMissileDamage, p, 0);
}

// Wears a durable weapon by amount, or spends quantity on a stackable one or one without
// durability. The chance is a percent set against a roll on 100, so 0 leaves the weapon alone.
void SkillsWearWeaponOrQuantity(Unit* unit, Unit* weapon, i32 chance, i32 amount) {
  if (!unit || !weapon || !ITEMSIsA(weapon, kItemTypeWeapon)) return;
  KGAMEDATA* game = unit->pGame;
  if (!ITEMSIsStackable(weapon) && ITEMSHasDurability(weapon)) {
    if (static_cast<i32>(SeedRoll(&unit->tSeed, 100)) >= chance) return;
    // The difference is taken in 64 bits so that an extreme amount can't overflow. Durability 12
    // less 1 stores 11 and tells the client; 1 less 1 gives 0 and takes the break branch instead.
    const i64 value = i64{StatsGetUnitStat(weapon, kStatDurability, 0)} - amount;
    if (value > 0) {
      StatsSetUnitStat(weapon, kStatDurability, static_cast<i32>(std::min<i64>(value, INT32_MAX)), 0);
      if (ClientRecord* client = SUnitGetClient(unit))
        SCmdSendItemStat(client, weapon, 1, kStatDurability, static_cast<u32>(value), 0);
    } else if (game) {
      // The weapon is not touched again after this call; keep it the last use. Without a game the
      // durability stays as it was.
      ItemModeBreakItem(game, unit, weapon);
    }
  } else if (StatsGetUnitStat(weapon, kStatQuantity, 0) > 0) {
    // The amount plays no part for quantity. The roll comes before the game test, so the unit's
    // seed advances either way.
    if (static_cast<i32>(SeedRoll(&unit->tSeed, 100)) < chance && game) SkillsConsumeQuantity(game, unit);
  }
}

// Run once for each unit the radius walk offers. The state's source is the caster from the
// context, the target the unit found; 1 when the state was laid.
i32 SkillsStateInRadiusCallback(SkillsRadiusContext* context, Unit* unit) {
  if (!context || !context->pArgument || !unit) return 0;
  const auto* r = static_cast<const StateRequest*>(context->pArgument);
  TimedStateParams p{};
  p.pSource = context->pSource;
  p.pTarget = unit;
  p.nSkill = r->nSkill;
  p.nLevel = r->nLevel;
  p.nDuration = r->nDuration;
  p.nStat = r->nStat;
  p.nStatValue = r->nValue;
  p.nState = r->nState;
  return SkillsSetUnitStateStats(&p) ? 1 : 0;
}

// ---- start rows ----

i32 SrvStAmaRequireAmmo(KGAMEDATA* game, Unit* unit, i32, i32) {
  // Only checks the supply; nothing is spent here.
  return SkillsHasAmmo(unit) ? 1 : EmptySupply(game, unit);
}

i32 SrvStRequireTargetUnit(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  return RowOf(skillId) && unit && SUnitGetTargetUnit(game, unit) ? 1 : 0;
}

i32 SrvStStrikeNoToHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = row && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  // The strike is only prepared. It lands when a do row calls SUnitDmgResolvePendingHit for the
  // same target, as SrvDoMissileBurstPastTarget does.
  PrepareStrike(game, unit, target, row, skillId, level, false, Calc(unit, row->nCalc1, skillId, level), row->nSrcDam);
  return 1;
}

i32 SrvStWeaponStrikeWear(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = row && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  // Hostility is tested before the hit roll, so a friendly target costs neither a seed roll nor
  // weapon wear.
  if (!target || !SUnitsAreHostile(game, unit, target)) return 0;
  DamageRecord record{};
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, SkillsGetToHit(unit, skillId, level), 0);
  if (record.wResultFlags & DMG_RESULT_HIT) {
    record.nDamPct = Calc(unit, row->nCalc1, skillId, level);
    // Unlike PrepareStrike, this rolls the weapon even at the full share of 128, which is why the
    // computed flag below is set without a condition.
    SUnitDmgRollDamage(game, unit, target, &record, 0, static_cast<u8>(std::min(ShareOf(row), 255)));
    const i32 conversion = Calc(unit, row->nCalc4, skillId, level);
    if (row->nEType && conversion > 0) {
      record.nConvPct = conversion;
      record.bConvElem = row->nEType;
    }
    SkillsFillElementalDamage(unit, &record, skillId, level);
    record.dwHitFlags |= DMG_HIT_COMPUTED;  // the damage is final
    // Wear belongs to the hit branch, so a miss costs no durability. Calc2 is the chance and calc3
    // the amount.
    Unit* weapon = UnitGetWeaponForSkill(unit, 0);
    if (weapon && ITEMSHasDurability(weapon))
      SkillsWearWeaponOrQuantity(unit, weapon, Calc(unit, row->nCalc2, skillId, level),
                                 Calc(unit, row->nCalc3, skillId, level));
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  return 1;
}

i32 SrvStCountRangedTargets(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = UsedSkill(unit);
  if (!game || !row || !used) return 0;
  // Tested before the search, so an empty supply leaves the skill's variables untouched.
  if (!SkillsHasAmmo(unit)) return EmptySupply(game, unit);
  const i32 radius = Calc(unit, row->nAurarangecalc, skillId, level);
  Unit* target = SUnitGetTargetUnit(game, unit);
  i32 count = 0;
  // With a target already chosen only the number of units matters. Otherwise the search from id -1
  // supplies both the first target and the count.
  if (target) count = SkillsCountUnitsInRadius(game, unit, 0, 0, radius, kRangedFilter);
  else target = SkillsFindNextUnitById(game, unit, 0, 0, radius, kRangedFilter, static_cast<u32>(-1), &count);
  const i32 hi = Calc(unit, row->nCalc1, skillId, level);
  // std::clamp needs its low bound at or below the high one, so calc3 is capped by calc1. With
  // calc1 5 and calc3 2, one unit found gives 2 strikes and nine give 5; calc3 8 would be taken as
  // 5.
  const i32 lo = std::min(Calc(unit, row->nCalc3, skillId, level), hi);
  RememberTarget(used, std::clamp(count, lo, hi), target);
  // One use spends quantity once, however many missiles follow; SrvDoChainMissileStrikes spends
  // none.
  SkillsConsumeQuantity(game, unit);
  return 1;
}

i32 SrvStCountMeleeTargets(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = UsedSkill(unit);
  if (!game || !row || !used) return 0;
  const i32 radius = MeleeRadius(unit);
  Unit* target = SUnitGetTargetUnit(game, unit);
  i32 count = 0;
  if (target) {
    count = SkillsCountUnitsInRadius(game, unit, 0, 0, radius, kMeleeFilter);
  } else {
    target = SkillsFindNextUnitById(game, unit, 0, 0, radius, kMeleeFilter, static_cast<u32>(-1), &count);
    if (!target) {
      // With nobody in reach the row still succeeds and stores zero strikes, where
      // SrvStPickMeleeTarget refuses the skill.
      SkillsSetSkillVar1(used, 0);
      return 1;
    }
  }
  // The count limits the strikes: three units in reach and calc1 of 5 give 3.
  RememberTarget(used, std::min(count, Calc(unit, row->nCalc1, skillId, level)), target);
  return 1;
}

i32 SrvStElementStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = row && UsedSkill(unit) ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  DamageRecord record{};
  // The roll gets no skill bonus, whatever the level.
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, 0, 0);
  if (record.wResultFlags & DMG_RESULT_HIT) {
    record.nDamPct = Calc(unit, row->nCalc1, skillId, level);
    if (row->nEType) {
      const i32 conversion = Calc(unit, row->nCalc4, skillId, level);
      record.nConvPct = conversion;
      if (conversion > 0) record.bConvElem = row->nEType;
    }
    const i64 lo = SkillsGetElementalMinDamage(unit, skillId, level, 1);
    const i64 hi = SkillsGetElementalMaxDamage(unit, skillId, level, 1);
    // Widened to 64 bits and held at 0 or more, so a maximum below the minimum yields just the
    // minimum. From 10 to 40 the span is 30, and the roll on it is added to 10.
    const i64 span = std::clamp<i64>(hi - lo, 0, INT32_MAX);
    record.nLigt = static_cast<i32>(std::clamp<i64>(lo + SeedRoll(&unit->tSeed, static_cast<i32>(span)), 0, INT32_MAX));
  }
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  return 1;
}

i32 SrvStPickMeleeTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = UsedSkill(unit);
  if (!game || !row || !used) return 0;
  Unit* target = SUnitGetTargetUnit(game, unit);
  if (!target) target = SkillsFindNextUnitById(game, unit, 0, 0, MeleeRadius(unit), kMeleeFilter, static_cast<u32>(-1), nullptr);
  if (!target) {
    SkillsSetSkillVar1(used, 0);
    return 0;
  }
  // Calc1 is stored without counting the units in reach, unlike SrvStCountMeleeTargets.
  RememberTarget(used, Calc(unit, row->nCalc1, skillId, level), target);
  return 1;
}

// ---- do rows ----

i32 SrvDoStateInRadius(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  // Both columns index tables, so a row without a valid state or stat ends here, before anything
  // is laid.
  if (row->nAuratargetstate < 0 || row->nAuratargetstate >= StatesGetNumStates()) return 0;
  if (row->nAurastat1 < 0 || !sgptDataTables || row->nAurastat1 >= sgptDataTables->nNumItemStatCost) return 0;
  // The calcs are worked out once on the caster, so every unit reached gets the same duration and
  // value.
  StateRequest r{skillId,
                 level,
                 Calc(unit, row->nAuralencalc, skillId, level),
                 row->nAuratargetstate,
                 row->nAurastat1,
                 Calc(unit, row->nAurastatcalc1, skillId, level)};
  SkillsForEachUnitInRadius(game, unit, 0, 0, Calc(unit, row->nAurarangecalc, skillId, level),
                            static_cast<u32>(row->nAurafilter), SkillsStateInRadiusCallback, &r, 1);
  return 1;
}

i32 SrvDoStrike(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = row && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  // Has to come before PrepareStrike, which makes the monster's hit and damage rolls.
  if (unit->eType == UNIT_MONSTER) MonsterSetAttackStats(unit, 8);
  PrepareStrike(game, unit, target, row, skillId, level, true, Calc(unit, row->nCalc1, skillId, level), ShareOf(row));
  // Prepared and resolved in the same call, so no pending hit is left for a later row.
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

i32 SrvDoMissileFan(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit) return 0;
  // Set ahead of all the checks below, so a cast that finds no row, point or missile still counts
  // as acted.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  if (!row) return 0;
  i32 tx = 0, ty = 0;
  if (!SkillsGetTargetPoint(game, unit, &tx, &ty)) return 1;
  // Table values: the fan is 0..64 missiles.
  const i32 n = std::clamp(Calc(unit, row->nCalc1, skillId, level), 0, SKILLS_FAN_MOST);
  // The direction to the target is scaled up, then turned into a sideways step. The missiles all
  // start at the unit and aim at points along that line across the target.
  i32 dx = tx - UnitGetX(unit), dy = ty - UnitGetY(unit);
  SkillsScaleUpDirection(&dx, &dy);
  SkillsPerpendicularStep(&dx, &dy);
  // Multiplying before halving keeps the half step for odd counts. Four missiles with a step of
  // (2, 0) aim at tx-4, tx-2, tx and tx+2.
  i32 ax = tx - dx * n / 2, ay = ty - dy * n / 2;
  const i32 missile = WeaponMissile(unit, row);
  if (!ValidMissile(missile)) return 0;
  const i32 c3 = Calc(unit, row->nCalc3, skillId, level);
  // How many missiles in the middle go without the extra flag; a calc of 0 means all of them.
  const i32 plain = std::clamp(c3 ? c3 : n, 0, n);
  // With 10 missiles and 4 plain, 3 come before, so indices 3 to 6 are plain and 0 to 2 and 7 to 9
  // flagged. An odd remainder falls to the far end: 8 with 3 plain flags two before and three
  // after.
  const i32 before = (n - plain) / 2;
  MissileCreateParams p{};
  p.hOwner = unit;
  p.hOrigin = unit;
  p.nMissile = missile;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  p.nActivateFrames = Calc(unit, row->nCalc2, skillId, level);
  // One parameter block serves the whole fan; only the flags and the aim point change between
  // missiles.
  for (i32 i = 0; i < n; ++i) {
    const bool flagged = i < before || i >= before + plain;
    p.dwFlags = MISSILE_CREATE_TARGET_POINT | MISSILE_CREATE_ACTIVATE | (flagged ? MISSILE_CREATE_FLAG_2 : 0u);
    p.nTargetX = ax;
    p.nTargetY = ay;
    MissilesCreateMissile(game, &p);
    ax += dx;
    ay += dy;
  }
  return 1;
}

i32 SrvDoWeaponMissile(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  i32 tx = 0, ty = 0;
  if (!row || !SkillsGetTargetPoint(game, unit, &tx, &ty)) return 0;
  const i32 missile = WeaponMissile(unit, row);
  if (!ValidMissile(missile)) return 0;
  // The target unit is optional. Without one the missile flies to the point, with the
  // time-to-target flag set.
  Unit* target = SUnitGetTargetUnit(game, unit);
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_TARGET_POINT | (target ? 0u : MISSILE_CREATE_TIME_TO_TARGET);
  p.hOwner = unit;
  p.hOrigin = unit;
  p.hTarget = target;
  p.nMissile = missile;
  p.nTargetX = tx;
  p.nTargetY = ty;
  p.nSkill = skillId;
  p.nSkillLevel = level;
  // A percent of 0 installs no init callback at all.
  if (const i32 percent = Calc(unit, row->nCalc1, skillId, level)) {
    p.pfnInit = SkillsMissileAddDamagePercent;
    p.pInitArg = AsArg(percent);
  }
  if (Unit* m = MissilesCreateMissile(game, &p)) {
    // Value 1 records the kind of aim: 1 for a unit, 2 for a bare point.
    MissileSetUserValue1(m, target ? 1u : 2u);
    // The offset from unit to target is packed as x in the low 16 bits and y in the high 16. The
    // masks stop a negative x from spilling into y: (5, -3) becomes 0xFFFD0005. A reader must
    // sign-extend both halves.
    const u32 ox = static_cast<u32>(tx - UnitGetX(unit)) & 0xFFFFu, oy = static_cast<u32>(ty - UnitGetY(unit)) & 0xFFFFu;
    MissileSetUserValue2(m, (oy << 16) + ox);
  }
  return 1;
}

i32 SrvDoMissileBurstPastTarget(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit) return 0;
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  Unit* target = row ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  // The strike a start row left pending lands first. It lands even when the missile id below
  // proves invalid.
  SUnitDmgResolvePendingHit(game, unit, target);
  const i32 n = std::clamp(Calc(unit, row->nCalc1, skillId, level), 0, SKILLS_FAN_MOST);
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  if (!ValidMissile(missile)) return 0;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
  p.hOwner = unit;
  p.nMissile = missile;
  p.nX = UnitGetX(target);
  p.nY = UnitGetY(target);
  // Mirrors the unit through the target, so the missiles leave the target and head away from the
  // unit: from 10 with the target at 14 they aim at 18.
  p.nTargetX = 2 * UnitGetX(target) - UnitGetX(unit);
  p.nTargetY = 2 * UnitGetY(target) - UnitGetY(unit);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  p.pfnInit = SkillsInitWanderingMissile;
  for (i32 i = 0; i < n; ++i) {
    // The index is the only thing that differs between the missiles of the burst, and the init
    // callback receives it.
    p.pInitArg = AsArg(i);
    MissilesCreateMissile(game, &p);
  }
  return 1;
}

// Fires one missile per call and restarts the mode for the next. With 3 strikes stored and targets
// to be found, it runs three times, passing the next target between runs through the skill's
// variables.
i32 SrvDoChainMissileStrikes(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = UsedSkill(unit);
  if (!game || !row || !used) return 0;
  const i32 radius = Calc(unit, row->nAurarangecalc, skillId, level);
  i32 left = SkillsGetSkillVar1(used);
  if (left <= 0) return 0;
  // The target is kept as type and id, not as a pointer, because it may be gone by the next run.
  // If so, the search goes on from the stored id.
  Unit* target = SUnitFindUnit(game, static_cast<u32>(SkillsGetSkillVar2(used)), static_cast<u32>(SkillsGetSkillVar3(used)));
  if (!target)
    target = SkillsFindNextUnitById(game, unit, 0, 0, radius, kRangedFilter, static_cast<u32>(SkillsGetSkillVar3(used)),
                                    nullptr);
  if (!target) return 1;
  // Points the unit's path at the current target, which changes from run to run.
  PathSetTargetUnit(static_cast<UnitPath*>(unit->hPath), target);
  const i32 missile = WeaponMissile(unit, row);
  if (!ValidMissile(missile)) return 0;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_POINT;
  p.hOwner = unit;
  p.hOrigin = unit;
  p.nMissile = missile;
  p.nX = UnitGetX(unit);
  p.nY = UnitGetY(unit);
  p.nTargetX = UnitGetX(target);
  p.nTargetY = UnitGetY(target);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  p.pfnInit = SkillsMissileAddDamagePercent;
  p.pInitArg = AsArg(Calc(unit, row->nCalc2, skillId, level));
  MissilesCreateMissile(game, &p);
  // The strike is counted whether or not the missile could be created, so the chain always runs
  // down.
  SkillsSetSkillVar1(used, --left);
  if (left <= 0) return 0;
  Unit* next = SkillsFindNextUnitById(game, unit, 0, 0, radius, kRangedFilter, target->dwUnitId, nullptr);
  // With no further target the mode is not restarted, and the chain ends even with strikes left.
  if (!next) return 1;
  // The next target must be stored before the restart, since the next run reads it from these
  // variables.
  SkillsSetSkillVar2(used, static_cast<i32>(next->eType));
  SkillsSetSkillVar3(used, static_cast<i32>(next->dwUnitId));
  SkillsRestartMode(unit, row->nParam6);
  return 1;
}

i32 SrvDoChainMeleeStrikes(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Skill* used = UsedSkill(unit);
  if (!game || !row || !used) return 0;
  const i32 radius = MeleeRadius(unit);
  Unit* target = SUnitFindUnit(game, static_cast<u32>(SkillsGetSkillVar2(used)), static_cast<u32>(SkillsGetSkillVar3(used)));
  // A target that has moved out of attack range is replaced as if it were gone; the missile chain
  // has no such test.
  if (!target || !UnitIsInAttackRange(unit, target, 0))
    target = SkillsFindNextUnitById(game, unit, 0, 0, radius, kMeleeFilter, static_cast<u32>(SkillsGetSkillVar3(used)),
                                    nullptr);
  if (!target) return 0;
  PrepareStrike(game, unit, target, row, skillId, level, true, Calc(unit, row->nCalc2, skillId, level), ShareOf(row),
                false);
  SUnitDmgResolvePendingHit(game, unit, target);
  // Counted after the strike, so the variable holds what is left for later runs. Only a restart
  // continues the chain, as this row returns 0 in every case.
  const i32 left = SkillsGetSkillVar1(used) - 1;
  SkillsSetSkillVar1(used, left);
  if (left > 0)
    if (Unit* next = SkillsFindNextUnitById(game, unit, 0, 0, radius, kMeleeFilter, target->dwUnitId, nullptr)) {
      SkillsSetSkillVar2(used, static_cast<i32>(next->eType));
      SkillsSetSkillVar3(used, static_cast<i32>(next->dwUnitId));
      SkillsRestartMode(unit, row->nParam2);
    }
  return 0;
}

i32 SrvDoMissileFromTargetToNext(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  Unit* target = row && unit ? SUnitGetTargetUnit(game, unit) : nullptr;
  if (!target) return 0;
  // The strike on the first target lands before the search, so it counts even when no second unit
  // is found.
  SUnitDmgResolvePendingHit(game, unit, target);
  // The search is centred on the target, not the unit, and starts after the target's own id.
  Unit* next = SkillsFindNextUnitById(game, unit, UnitGetX(target), UnitGetY(target),
                                      Calc(unit, row->nCalc1, skillId, level), kRangedFilter, target->dwUnitId, nullptr);
  if (!next) return 0;
  const i32 missile = SkillsGetChargedMissile(unit, skillId);
  if (!ValidMissile(missile)) return 0;
  MissileCreateParams p{};
  p.dwFlags = MISSILE_CREATE_TARGET_POINT;
  p.hOwner = unit;
  // The missile leaves from the struck target, while the unit remains its owner.
  p.hOrigin = target;
  p.nMissile = missile;
  p.nTargetX = UnitGetX(next);
  p.nTargetY = UnitGetY(next);
  p.nSkill = skillId;
  p.nSkillLevel = level;
  // Value 1 carries calc2 here, not the kind of aim that SrvDoWeaponMissile stores in it.
  if (Unit* m = MissilesCreateMissile(game, &p))
    MissileSetUserValue1(m, static_cast<u32>(Calc(unit, row->nCalc2, skillId, level)));
  return 1;
}

namespace {

// The skill's pet at the unit's target point, owned by the unit.
Unit* SkillPetAtTarget(KGAMEDATA* game, Unit* unit, const SkillsRecord* row, i32 skillId, i32 level) {
  // Mode 1 stands unless SkillsGetSummonMonster writes another.
  i32 mode = 1;
  const i32 monster = SkillsGetSummonMonster(unit, skillId, level, &mode);
  if (monster < 0) return nullptr;
  // A pet type past the end of the table falls back to type 0.
  const i32 petType = sgptDataTables && row->nPettype < sgptDataTables->nNumPetType ? row->nPettype : 0;
  // Set only once there is a monster to summon, but before the target point is looked up.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  i32 x = 0, y = 0;
  if (!SkillsGetTargetPoint(game, unit, &x, &y)) return nullptr;
  PetCreateParams p{};
  p.dwFlags = PET_CREATE_AT_POINT;
  p.hOwner = unit;
  p.nMonster = monster;
  p.nMode = mode;
  p.nX = x;
  p.nY = y;
  p.nPetType = petType;
  p.nPetMax = Calc(unit, row->nPetmax, skillId, level);
  Unit* pet = SkillsCreatePet(game, &p);
  if (pet) UnitSetOwner(pet, unit);
  return pet;
}

}  // namespace

i32 SrvDoSummonDecoy(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  if (!game || !unit || !row) return 0;
  Unit* pet = SkillPetAtTarget(game, unit, row, skillId, level);
  if (!pet) return 0;
  // The pet's life is calc3 percent of the owner's maximum: 800 at 50 gives 400. Maximum and
  // current life are set alike, so it starts at full life.
  const i32 life = MathMulDiv(StatsGetUnitStat(unit, kStatMaxLife, 0), Calc(unit, row->nCalc3, skillId, level), 100);
  StatsSetUnitStat(pet, kStatMaxLife, life, 0);
  StatsSetUnitStat(pet, kStatLife, life, 0);
  StatsSetUnitStat(pet, kStatLevel, StatsGetUnitStat(unit, kStatLevel, 0), 0);
  SkillsSetPetLevel(game, unit, pet, StatsGetUnitStat(unit, kStatLevel, 0), level);
  SkillsApplySummonColumns(game, unit, pet, skillId, level, 0);
  // At least one frame ahead, so a calc of 0 or less still schedules the end in the future. Frame
  // 1000 with calc2 250 ends at 1250; the sum is made in 64 bits and capped.
  const i64 end = i64{game->nFrame} + std::max(Calc(unit, row->nCalc2, skillId, level), 1);
  EventAddToUnit(game, pet, kEventPetEnd, static_cast<i32>(std::min<i64>(end, INT32_MAX)), 0, 0);
  MonsterUniqueAddModifier(game, pet, kDecoyModifier, 1);
  if (sgptDataTables && kDecoyOverlay < sgptDataTables->nNumOverlay) UnitSetOverlay(pet, kDecoyOverlay, 0);
  TargetsAddUnitToList(game, pet, 0, kTargetList);
  return 1;
}

i32 SrvDoSummonFighter(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = RowOf(skillId);
  // Unlike the decoy, this summon is for players only; other units fail before any pet is made.
  if (!game || !unit || !row || unit->eType != UNIT_PLAYER) return 0;
  Unit* pet = SkillPetAtTarget(game, unit, row, skillId, level);
  if (!pet) return 0;
  SkillsSetPetLevel(game, unit, pet, StatsGetUnitStat(unit, kStatLevel, 0), level);
  SkillsApplySummonColumns(game, unit, pet, skillId, level, Calc(unit, row->nCalc2, skillId, level));
  // AI events already queued are removed first, so the pet has just the one added below: created
  // on frame 1000, it first acts on 1020.
  EventRemoveUnitEventsOfType(game, pet, kEventAi, 0);
  EventAddToUnit(game, pet, kEventAi, game->nFrame + kFighterAiDelay, 0, 0);
  UnitSetState(pet, kFighterState, 1);
  TargetsAddUnitToList(game, pet, 0, kTargetList);
  return 1;
}
