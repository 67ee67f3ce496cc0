/*
 * Holds the basic weapon rows (attack, throw, fixed damage hit, pet dismissal) and the three
 * tables through which a row number becomes a function. A start row checks that the skill may
 * begin and returns 0 to refuse; a do row carries out the action. The two halves share no
 * arguments beyond unit, skill and level, so state passes through the unit: the used skill's var 1
 * carries a pet id, and a pending hit kept for the attacker and target pair carries damage until
 * it is resolved. Start, do and event rows are numbered separately, each by its position in its
 * own table.
 */
#include "VqGame/SKILLS/SkillTables.h"

#include "VqGame/UNIT/SUnitEvent.h"

#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/SKILLS/SkilPal.h"
#include "VqGame/SKILLS/SkillAma.h"
#include "VqGame/SKILLS/SkillAssassin.h"
#include "VqGame/SKILLS/SkillBar.h"
#include "VqGame/SKILLS/SkillDruid.h"
#include "VqGame/SKILLS/SkillItem.h"
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/SKILLS/SkillNec.h"
#include "VqGame/SKILLS/SkillSor.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/PLAYER/Player.h"

#include <algorithm>

namespace {

// This 38 is a state flag, while the 38 of kItemTypeNoAttack below is an item type. The two belong
// to different number spaces and must not be merged.
constexpr i32 kStateFlagMeleeOnly = 38;
constexpr i32 kStatAttackToHit = 325;
constexpr i32 kStatToHit = 19;
constexpr i32 kStatMissileBonus = 25;
// A nonzero value of this stat on an item lets Throw accept it even when ITEMSIsThrowable says no.
constexpr i32 kStatThrowable = 125;
constexpr i32 kItemTypeNoAttack = 38;
// SrvDoAttack fires this missile type without taking any quantity; other ranged types use up
// ammunition.
constexpr i32 kArrowMissile = 27;
// A bit mask tested against the pet type's dwFlags, not a bit number.
constexpr i32 kPetFlagUnsummon = 0x8;

// The result may be null, so callers test it before touching the target.
Unit* Target(KGAMEDATA* game, Unit* unit) { return SUnitGetTargetUnit(game, unit); }
// Both halves of the plain attack ask this: SrvStAttack to choose its start check, SrvDoAttack to
// choose how the hit is resolved. A change here affects both.
bool MeleeOnly(Unit* unit) { return StatsUnitHasStateFlag(unit, kStateFlagMeleeOnly); }

// Fires the ranged missile toward the target, the ammunition taken.
i32 FireAndTakeAmmo(KGAMEDATA* game, Unit* unit, i32 missile, i32 skillId, i32 level, bool lob, bool takeAmmo) {
  // A failed launch is not reported: the quantity is still taken when asked for, and the caller
  // still gets 1.
  Unit* m = lob ? SkillsFireLobMissile(game, missile, unit, skillId, level, 0, 0, 0, 0, 0)
                : SkillsFireMissileToTarget(game, missile, unit, skillId, level, 0, 0, 0, 0, 0);
  if (takeAmmo) SkillsConsumeQuantity(game, unit);
  (void)m;
  return 1;
}

// Shared refusal for start rows. The 0 stops the skill, and a player's items are first given their
// after-attack handling. A null unit is accepted because SrvStRequireAmmo passes its unit on
// unchecked.
i32 NoAmmo(KGAMEDATA* game, Unit* unit) {
  if (unit && unit->eType == UNIT_PLAYER) PlrModesAfterAttackItems(game, unit);
  return 0;
}

// Common body of do rows 3 and 5, which differ in the hand the item comes from. It returns 0 with
// nothing changed when there is no throwable item; past that point the throw counts as done.
i32 Throw(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level, bool otherHand) {
  if (!unit || !unit->pInventory) return 0;
  Unit* weapon = nullptr;
  i32 location = 0, wielded = 0;
  INVENTORYGetPrimaryWeapon(unit->pInventory, &weapon, &location, &wielded);
  Unit* item = nullptr;
  // Chooses between the primary weapon itself and the item in the opposite slot. With location 4
  // and wielded 1, a plain throw takes the weapon and an other-hand throw takes slot 5. With
  // wielded 0 the choice is reversed, so the plain throw takes the opposite slot.
  const bool own = otherHand ? !wielded : wielded;
  // The primary weapon may be null here; the test below catches that along with an empty opposite
  // slot.
  if (own) item = weapon;
  else item = INVENTORYGetItemFromBodyLoc(unit->pInventory, location == 5 ? 4 : 5);
  if (!item || !(ITEMSIsThrowable(item) || StatsGetUnitStat(item, kStatThrowable, 0))) return 0;
  // Set only after the item has passed, so a refused throw leaves the flag as it was. SrvDoAttack
  // sets it before its checks instead.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // Read from the item before the quantity is taken, since the missile has to match what was
  // thrown.
  const i32 missileType = ITEMSGetMissileType(item);
  // Item type 38 is lobbed, anything else flies straight to the target. SrvDoAttack turns this
  // same type away, so throwing is the way such an item is used here.
  Unit* missile = ITEMSIsA(item, kItemTypeNoAttack)
                      ? SkillsFireLobMissile(game, missileType, unit, skillId, level, 0, 0, 0, 0, 0)
                      : SkillsFireMissileToTarget(game, missileType, unit, skillId, level, 0, 0, 0, 0, 0);
  // Taken whether or not a missile was created.
  SkillsConsumeQuantity(game, unit);
  if (missile) {
    i32 applied = 0;
    // The two bonuses differ by the fourth argument: 0 gives the value added to stat 19, 1 the
    // value added to stat 25. They go on the missile, not the thrower, so they count for this
    // throw alone and need no removal afterwards. The applied output is not used.
    StatsAddUnitStat(missile, kStatToHit, SkillsGetThrowItemTypeBonus(unit, item, nullptr, 0, &applied), 0);
    StatsAddUnitStat(missile, kStatMissileBonus, SkillsGetThrowItemTypeBonus(unit, item, nullptr, 1, &applied), 0);
  }
  return 1;
}

}  // namespace

// The form check comes first, so a unit under such a state never reaches the ammunition test.
// Otherwise a melee attack starts at once, and a ranged one needs ammunition.
i32 SrvStAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  if (!unit) return 0;
  if (MeleeOnly(unit)) return SkillsStartFormAttack(game, unit, skillId, level);
  if (!COMPOSITIsRangedAttack(unit) || SkillsHasAmmo(unit)) return 1;
  return NoAmmo(game, unit);
}

// Unlike SrvStAttack, this demands ammunition whatever the unit's attack type or state.
i32 SrvStRequireAmmo(KGAMEDATA* game, Unit* unit, i32, i32) { return SkillsHasAmmo(unit) ? 1 : NoAmmo(game, unit); }

// Deals the row's own damage with no hit roll: the result flags are written outright as a hit with
// knockback, and the computed flag marks the damage as already filled in. The level plays no part.
i32 SrvStFixedDamageHit(KGAMEDATA* game, Unit* unit, i32 skillId, i32) {
  Unit* target = Target(game, unit);
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!target || !row) return 0;
  DamageRecord record{};
  record.dwHitFlags = DMG_HIT_COMPUTED;
  record.wResultFlags = DMG_RESULT_HIT | DMG_RESULT_KNOCKBACK;
  // Table values: the shift is taken within 0..31 and the base within i32.
  record.nDam = static_cast<i32>(std::clamp<i64>(i64{row->nMinDam} * (i64{1} << (row->nHitShift & 31)), INT32_MIN,
                                                INT32_MAX));
  record.dwHitClass = 1;
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  return 1;
}

// Accepts only a monster that the casting player owns and whose pet type allows dismissal. The
// choice is kept on the used skill for SrvDoUnsummonPet, so that row depends on this one having
// run.
i32 SrvStPickOwnPet(KGAMEDATA* game, Unit* unit, i32, i32) {
  Unit* target = Target(game, unit);
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (!target || target->eType != UNIT_MONSTER || !unit || unit->eType != UNIT_PLAYER || !used) return 0;
  if (AiGeneralGetOwner(game, target) != unit) return 0;
  const i32 type = PlayerPetsGetPetType(unit, target);
  // The type indexes ptPetType just below, so both ends of the range are checked, as is the table
  // pointer itself.
  if (type < 0 || !sgptDataTables || type >= sgptDataTables->nNumPetType) return 0;
  if (!(sgptDataTables->ptPetType[type].dwFlags & kPetFlagUnsummon)) return 0;
  // The id is stored rather than the pointer, so no unit pointer is held between the start and the
  // do. The cast to i32 and back to u32 in SrvDoUnsummonPet keeps all 32 bits, even for ids above
  // INT32_MAX.
  SkillsSetSkillVar1(used, static_cast<i32>(target->dwUnitId));
  return 1;
}

i32 SrvDoUnsummonPet(KGAMEDATA* game, Unit* unit, i32, i32) {
  Skill* used = unit && unit->pSkills ? UnitGetUsedSkill(unit) : nullptr;
  if (!used) return 0;
  // Ownership and pet type are not checked again; the id is taken as SrvStPickOwnPet left it.
  PlayerPetsRemovePet(game, unit, static_cast<u32>(SkillsGetSkillVar1(used)), 1);
  return 1;
}

// A ranged attack ends with the missile launch, while a melee one builds a damage record and
// resolves it in the same call. The order matters: roll the hit, add the charge bonuses, hand the
// record over, then resolve.
i32 SrvDoAttack(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  if (!unit) return 0;
  // Set before any check, so the action counts as done even when a missing target or an unsuitable
  // weapon makes this return 0.
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // Non-player units have no skill weapon looked up, so the item type test below never blocks
  // them.
  Unit* weapon = unit->eType == UNIT_PLAYER ? PlayerGetSkillWeapon(unit) : nullptr;
  if (weapon && ITEMSIsA(weapon, kItemTypeNoAttack)) return 0;
  if (COMPOSITIsRangedAttack(unit)) {
    i32 value = 0;
    const i32 missile = UnitGetRangedMissileType(unit, &value);
    return FireAndTakeAmmo(game, unit, missile, skillId, level, false, missile != kArrowMissile);
  }
  Unit* target = Target(game, unit);
  if (!target) return 0;
  DamageRecord record{};
  // The attacker's stat 325 is passed as the to-hit value for this roll. The charge helpers below
  // receive the record with its result flags already set.
  record.wResultFlags = SUnitDmgRollHit(game, unit, target, StatsGetUnitStat(unit, kStatAttackToHit, 0), 0);
  SkillsAddChargeDamagePercent(game, unit, target, &record);
  // The weapon's damage is rolled by the prepare step itself.
  SkillsAddChargeDamageEffects(game, unit, target, &record);
  SUnitDmgCheckFatal(game, unit, target, &record, 0);
  // Under a form state the hit is resolved by SkillsResolveHitNow, and neither the finishing moves
  // nor the normal resolve below is run.
  if (MeleeOnly(unit)) return SkillsResolveHitNow(game, unit, level);
  // From here the work is on the pending hit found for this attacker and target, not on the local
  // record. Finishing moves must come before the resolve so that they can still act on that hit.
  // With no pending hit they are skipped.
  if (DamageRecord* pending = SUnitDmgGetPendingHit(unit, target)) SkillsRunFinishingMoves(game, unit, target, pending);
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

// Finishes a hit prepared earlier, adding up to three optional effects chosen by the row: an
// overlay on the target, a timed state on the target and a lasting state on the attacker. The
// first two need the pending hit's result flags, so the hit is resolved last.
i32 SrvDoAttackWithStates(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* row = DataTablesGetSkillsRecord(skillId);
  if (!unit || !row) return 0;
  const i32 overlays = sgptDataTables ? sgptDataTables->nNumOverlay : 0;
  if (row->nSrvoverlay >= 1 && row->nSrvoverlay <= overlays) {
    Unit* target = Target(game, unit);
    if (!target) return 0;
    DamageRecord* pending = SUnitDmgGetPendingHit(unit, target);
    // Without a pending hit there is nothing to judge the effect by, so the row ends with 1 here,
    // before the attacker's state, the done flag and the resolve. The target state block does the
    // same.
    if (!pending) return 1;
    if (pending->wResultFlags & DMG_RESULT_HIT) UnitSetOverlay(target, row->nSrvoverlay, 0);
  }
  const i32 states = StatesGetNumStates();
  // State 0 is accepted for the target, whereas the attacker's state further down must be above 0.
  if (row->nAuratargetstate >= 0 && row->nAuratargetstate < states) {
    Unit* target = Target(game, unit);
    if (!target) return 0;
    DamageRecord* pending = SUnitDmgGetPendingHit(unit, target);
    if (!pending) return 1;
    if (pending->wResultFlags & DMG_RESULT_HIT) {
      const i32 state = row->nAuratargetstate;
      // The length is at least one frame, and the sum is made in 64 bits and capped. At frame 1000
      // a calc of 250 expires at 1250, and a calc of 0 or less at 1001.
      const i64 length = std::max(SkillsEvalCalc(unit, row->nAuralencalc, skillId, level), 1);
      const i32 expiry = static_cast<i32>(std::min<i64>(i64{game->nFrame} + length, INT32_MAX));
      // An existing list is reused, so striking again renews the state's expiry and stats instead
      // of stacking a second list.
      StatList* list = StatsGetListWithState(target, state);
      if (!list) {
        list = StatsAllocList(target->pMemPool, STATLIST_TIMED, expiry, target->eType, target->dwUnitId, __FILE__,
                              __LINE__);
        if (list) {
          StatsListSetState(list, state);
          StatsListLinkToUnit(target, list, 1);
          StatsListSetRemoveCallback(list, SkillsEndStateDefault);
        }
      }
      if (list) {
        // Needed for a reused list, which still carries its earlier expiry; for a new one it
        // repeats the value given at allocation. The event is queued for the same frame, so the
        // two must stay in step.
        StatsListSetExpireFrame(list, expiry);
        EventAddToUnit(game, target, SKILLS_EVENT_TIMED_STATS, expiry, 0, 0);
        UnitSetState(target, state, 1);
        SkillsSetAuraStatsInList(list, unit, skillId, level);
      }
    }
  }
  if (row->nAurastate > 0 && row->nAurastate < states) {
    StatList* list = StatsGetListWithState(unit, row->nAurastate);
    if (!list) {
      // Allocated with no timed flag and expiry 0, and no event is queued, so unlike the target's
      // state this one is given no end time here.
      list = StatsAllocList(unit->pMemPool, 0u, 0, unit->eType, unit->dwUnitId, __FILE__, __LINE__);
      if (list) {
        StatsListSetState(list, row->nAurastate);
        StatsListSetRemoveCallback(list, SkillsEndStateDefault);
        StatsListLinkToUnit(unit, list, 1);
      }
    }
    UnitSetState(unit, row->nAurastate, 1);
    if (list) SkillsSetAuraStatsInList(list, unit, skillId, level);
  }
  unit->dwFlags |= SKILLS_UNIT_ACTION_DONE;
  // Looked up afresh because the earlier lookups sit inside blocks that a row may skip. For such a
  // row a missing target is first noticed here, after the attacker's state and the done flag have
  // been set.
  Unit* target = Target(game, unit);
  if (!target) return 0;
  SUnitDmgResolvePendingHit(game, unit, target);
  return 1;
}

i32 SrvDoThrow(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) { return Throw(game, unit, skillId, level, false); }
i32 SrvDoThrowOtherHand(KGAMEDATA* game, Unit* unit, i32 skillId, i32 level) {
  return Throw(game, unit, skillId, level, true);
}

i32 SkillsStartFormAttack(KGAMEDATA*, Unit*, i32, i32) { return 0; }

// One line per row: the entry, or the empty slot with the row's name.
constexpr SrvStFunc SrvStFuncTable[91] = {
    nullptr,  // 0
    SrvStAttack,  // 1
    SrvStFixedDamageHit,  // 2
    SrvStPickOwnPet,  // 3
    SrvStAmaRequireAmmo,  // 4
    SrvStRequireTargetUnit,  // 5
    SrvStStrikeNoToHit,  // 6
    SrvStWeaponStrikeWear,  // 7
    SrvStCountRangedTargets,  // 8
    SrvStCountMeleeTargets,  // 9
    SrvStElementStrike,  // 10
    SrvStChannelledMissile,  // 11
    SrvStTargetInAuraRange,  // 12
    SrvStResetTargetCycle,  // 13
    SrvStTargetPointOutsideTown,  // 14
    SrvStCorpseTarget,  // 15
    SrvStPrepareSkillHit,  // 16
    SrvStUsableCorpse,  // 17
    SrvStAlways,  // 18
    SrvStTargetNotInTown,  // 19
    SrvStItemOnGround,  // 20
    SrvStRevivableCorpse,  // 21
    SrvStHostileTargetOutsideTown,  // 22
    SrvStTargetInRange,  // 23
    nullptr,  // 24 SrvStKickSequence
    SrvStTargetUnit,  // 25
    nullptr,  // 26 SrvStChannelMissile
    nullptr,  // 27 SrvStFinishingStrike
    SrvStStateBuff,  // 28
    SrvStWeaponHit,  // 29
    nullptr,  // 30
    SrvStCharge,  // 31
    SrvStStrikeWithSelfState,  // 32
    SrvStRequireValuedCorpse,  // 33
    SrvStRequireUsableCorpse,  // 34
    SrvStElementalStrike,  // 35
    SrvStHasShield,  // 36
    SrvStPickMeleeTarget,  // 37
    SrvStSpinStart,  // 38
    SrvStStrikeWithTimedSelfState,  // 39
    SrvStLeapStart,  // 40
    SrvStLeapAttackStart,  // 41
    SrvStMonsterStrike,  // 42
    SrvStBecomeUntargetable,  // 43
    SrvStResurface,  // 44
    SrvStSubmerge,  // 45
    SrvStRememberTargetPoint,  // 46
    SrvStMonsterLeap,  // 47
    SrvStPathToTarget,  // 48
    SrvStReserveSpawnSpot,  // 49
    SrvStPrepareEmptyHit,  // 50
    SrvStClearTargetFlags,  // 51
    SrvStSetTargetFlags,  // 52
    SrvStMonsterChannel,  // 53
    SrvStChargeTarget,  // 54
    SrvStRollHitCount,  // 55
    SrvStHitAndRemember,  // 56
    nullptr,  // 57 SrvStFormStrike
    nullptr,  // 58 SrvStSkillHit
    SrvStChannelStart,  // 59
    SrvStLeechHit,  // 60
    SrvStRestoreSelf,  // 61
    SrvStRememberSpawn,  // 62
    SrvStCorpseMissileFromOwner,  // 63
    SrvStNeedsTarget,  // 64
    SrvStRequireAmmo,  // 65
    nullptr,  // 66
    nullptr,  // 67
    nullptr,  // 68
    nullptr,  // 69
    nullptr,  // 70
    nullptr,  // 71
    nullptr,  // 72
    nullptr,  // 73
    nullptr,  // 74
    nullptr,  // 75
    nullptr,  // 76
    nullptr,  // 77
    nullptr,  // 78
    nullptr,  // 79
    nullptr,  // 80
    nullptr,  // 81
    nullptr,  // 82
    nullptr,  // 83
    nullptr,  // 84
    nullptr,  // 85
    nullptr,  // 86
    nullptr,  // 87
    nullptr,  // 88
    nullptr,  // 89
    nullptr,  // 90
};

// Do rows, indexed by position; the trailing numbers only mirror it. Fill an empty slot in place,
// since inserting or removing a line would shift every later row onto the wrong function. Numbers
// do not match across tables: start 3 stores the pet id that do 4 reads, and start 13 arms the
// cycle of do 29. Null slots occur between filled ones, so a valid index does not guarantee a
// function.
constexpr SrvDoFunc SrvDoFuncTable[191] = {
    nullptr,  // 0
    SrvDoAttack,  // 1
    SrvDoAttackWithStates,  // 2
    SrvDoThrow,  // 3
    SrvDoUnsummonPet,  // 4
    SrvDoThrowOtherHand,  // 5
    SrvDoStateInRadius,  // 6
    SrvDoStrike,  // 7
    SrvDoMissileFan,  // 8
    SrvDoAlternateStrikes,  // 9
    SrvDoWeaponMissile,  // 10
    SrvDoMissileBurstPastTarget,  // 11
    SrvDoChainMissileStrikes,  // 12
    SrvDoChainMeleeStrikes,  // 13
    SrvDoMissileFromTargetToNext,  // 14
    SrvDoSummonDecoy,  // 15
    SrvDoSummonFighter,  // 16
    SrvDoWanderingMissiles,  // 17
    SrvDoSelfStateWithHooks,  // 18
    SrvDoChannelPulse,  // 19
    SrvDoLifePercentDamage,  // 20
    SrvDoRemoteInteract,  // 21
    SrvDoNova,  // 22
    SrvDoPassiveStateWithHooks,  // 23
    SrvDoMissileWall,  // 24
    SrvDoAllyStateStats,  // 25
    SrvDoMissileWithField1,  // 26
    SrvDoTeleport,  // 27
    SrvDoPlaceMissile,  // 28
    SrvDoStrikeNextTarget,  // 29
    SrvDoCurse,  // 30
    SrvDoSummonFromCorpse,  // 31
    SrvDoResolveHit,  // 32
    nullptr,  // 33 SrvDoKnockChanceHit
    SrvDoChargeUpStrike,  // 34
    nullptr,  // 35 SrvDoDualWieldChargeUp
    nullptr,  // 36 SrvDoChargedNovaAtTarget
    nullptr,  // 37 SrvDoMissileCircleWave
    nullptr,  // 38 SrvDoRadiusBlast
    nullptr,  // 39 SrvDoMissileScatter
    SrvDoMissileAtPoint,  // 40
    nullptr,  // 41 SrvDoMissileSpray
    nullptr,  // 42 SrvDoKickSequence
    nullptr,  // 43 SrvDoMissileRain
    nullptr,  // 44 SrvDoSummonAtCasterPosition
    nullptr,  // 45 SrvDoSummonAtTargetPointForOwner
    nullptr,  // 46 SrvDoAlternatingStrike
    nullptr,  // 47 SrvDoAreaAiCurse
    nullptr,  // 48 SrvDoChannelMissile
    nullptr,  // 49 SrvDoSummonScaledByLevel
    nullptr,  // 50 SrvDoFinisherBlast
    nullptr,  // 51 SrvDoAreaConvertOrDamage
    nullptr,  // 52 SrvDoChargedTeleportStrike
    nullptr,  // 53 SrvDoUnitRadiusHit
    nullptr,  // 54 SrvDoAreaHitPulse
    SrvDoCorpseExplosion,  // 55
    SrvDoSummon,  // 56
    SrvDoSummonFromItem,  // 57
    SrvDoReviveCorpse,  // 58
    SrvDoAttractCurse,  // 59
    SrvDoSummonWithFlankMissiles,  // 60
    SrvDoConvertCurse,  // 61
    SrvDoSummonRing,  // 62
    SrvDoCorpseMissiles,  // 63
    SrvDoSacrificeHit,  // 64
    SrvDoAura,  // 65
    SrvDoDamageAura,  // 66
    SrvDoCharge,  // 67
    SrvDoNovaWithState,  // 68
    SrvDoFindPotion,  // 69
    SrvDoStrikeNextTargetOnOddFrames,  // 70
    SrvDoTaunt,  // 71
    SrvDoFindItem,  // 72
    SrvDoSkillMissile,  // 73
    SrvDoThrowWeaponMissile,  // 74
    SrvDoCorpseMissile,  // 75
    SrvDoSpinStep,  // 76
    SrvDoLeap,  // 77
    SrvDoLeapAttack,  // 78
    SrvDoConvert,  // 79
    SrvDoMissileAtTarget,  // 80
    SrvDoColdAura,  // 81
    SrvDoCorpseHealAura,  // 82
    SrvDoStrikeAndRearm,  // 83
    SrvDoSpawnBroodAndDie,  // 84
    SrvDoFamilyMissile,  // 85
    SrvDoHealSelfPercent,  // 86
    SrvDoSpawnTowardTarget,  // 87
    SrvDoSweepingMissile,  // 88
    SrvDoMonsterLeap,  // 89
    SrvDoSetSequenceFrame,  // 90
    SrvDoSpawnAtReservedSpot,  // 91
    SrvDoStrikeAndFireMissile,  // 92
    SrvDoMissileNearTarget,  // 93
    SrvDoFreezeAnimationAtStart,  // 94
    SrvDoMonsterChannelMissile,  // 95
    SrvDoHealTargetRandomPercent,  // 96
    SrvDoReviveTarget,  // 97
    SrvDoTeleportToPathTarget,  // 98
    SrvDoDoubleRing,  // 99
    SrvDoElementalStrike,  // 100
    SrvDoMissileFacingTarget,  // 101
    SrvDoScatteredMissiles,  // 102
    SrvDoMonsterCharge,  // 103
    SrvDoSpawnFormation,  // 104
    SrvDoMissileLine,  // 105
    SrvDoTargetNova,  // 106
    SrvDoDrainBite,  // 107
    SrvDoEatCorpse,  // 108
    SrvDoStrikeSequence,  // 109
    SrvDoRangedOrSkillMissile,  // 110
    SrvDoStateOnAlliedKin,  // 111
    SrvDoRandomCurse,  // 112
    SrvDoUseBookOrScroll,  // 113
    SrvDoSummonWithoutTargetList,  // 114
    SrvDoSummonInMode8,  // 115
    SrvDoShapeShift,  // 116
    nullptr,  // 117 SrvDoMissileVolley
    nullptr,  // 118 SrvDoWanderingVolley
    SrvDoSummonAtTargetPoint,  // 119
    SrvDoStackingHitBuff,  // 120
    nullptr,  // 121 SrvDoFormStrike
    nullptr,  // 122 SrvDoLeechHit
    nullptr,  // 123 SrvDoPlacedMissile
    SrvDoPeriodicState,  // 124
    SrvDoPerpendicularMissile,  // 125
    SrvDoChannelledVolley,  // 126
    SrvDoHealOwnerFromHit,  // 127
    SrvDoOrderAttack,  // 128
    SrvDoGrabOrRelease,  // 129
    SrvDoFourWayBurst,  // 130
    SrvDoTransformOrCurse,  // 131
    SrvDoMonsterOffsetMissile,  // 132
    SrvDoMarkForRebirth,  // 133
    SrvDoAreaDamage,  // 134
    SrvDoSpawnRemembered,  // 135
    SrvDoTimedMissile,  // 136
    SrvDoConsumeCorpse,  // 137
    SrvDoMissileRowAcross,  // 138
    SrvDoMissileWithDirection,  // 139
    SrvDoSpawnGroup,  // 140
    SrvDoExplodeCorpsesAround,  // 141
    nullptr,  // 142 SrvDoSkillAreaHit
    nullptr,  // 143 SrvDoMissileCircleWaveAlt
    SrvDoSummonTrio,  // 144
    SrvDoPeriodicBlast,  // 145
    nullptr,  // 146 SrvDoPeriodicMissile
    nullptr,  // 147 SrvDoFollowOwner
    SrvDoComponentMissileA,  // 148
    SrvDoComponentMissileB,  // 149
    SrvDoShieldStrike,  // 150
    SrvDoMissileFromTarget,  // 151
    SrvDoMonsterChannelMissile2,  // 152
    nullptr,  // 153
    nullptr,  // 154
    nullptr,  // 155
    nullptr,  // 156
    nullptr,  // 157
    nullptr,  // 158
    nullptr,  // 159
    nullptr,  // 160
    nullptr,  // 161
    nullptr,  // 162
    nullptr,  // 163
    nullptr,  // 164
    nullptr,  // 165
    nullptr,  // 166
    nullptr,  // 167
    nullptr,  // 168
    nullptr,  // 169
    nullptr,  // 170
    nullptr,  // 171
    nullptr,  // 172
    nullptr,  // 173
    nullptr,  // 174
    nullptr,  // 175
    nullptr,  // 176
    nullptr,  // 177
    nullptr,  // 178
    nullptr,  // 179
    nullptr,  // 180
    nullptr,  // 181
    nullptr,  // 182
    nullptr,  // 183
    nullptr,  // 184
    nullptr,  // 185
    nullptr,  // 186
    nullptr,  // 187
    nullptr,  // 188
    nullptr,  // 189
    nullptr,  // 190
};

// Event rows have a signature of their own, taking the other unit and the damage record, so they
// cannot share a table with the start and do rows. Position is again the row number: slot 24 must
// stay SrvEventManaAbsorb. Slots 0 and 32 to 49 are null.
constexpr SrvEventHookFunc SrvEventFuncTable[50] = {
    nullptr,  // 0
    SrvEventReturnFire,  // 1
    SrvEventFreezeAttacker,  // 2
    SrvEventElementalRetort,  // 3
    SrvEventReflectDamage,  // 4
    SrvEventHealOther,  // 5
    SrvEventReturnDamage,  // 6
    SrvEventKnockback,  // 7
    SrvEventOverrideMonsterAi,  // 8
    SrvEventCastCurse,  // 9
    SrvEventReturnElement2Damage,  // 10
    SrvEventReturnElement1Damage,  // 11
    SrvEventReturnElement4Damage,  // 12
    SrvEventManaFromDamage,  // 13
    SrvEventFreeze,  // 14
    SrvEventDrainRegen,  // 15
    SrvEventTakeLifeFraction,  // 16
    SrvEventRestoreMana,  // 17
    SrvEventRestoreLifeFromDemon,  // 18
    SrvEventSlow,  // 19
    SrvEventCastSkillOnAttack,  // 20
    SrvEventCastSkillWhenStruck,  // 21
    SrvEventAbsorbPhysical,  // 22
    SrvEventLifeSteal,  // 23
    SrvEventManaAbsorb,  // 24
    SrvEventAbsorbElemental,  // 25
    SrvEventOwnerPaysDamage,  // 26
    SrvEventSlowTarget,  // 27
    SrvEventRestoreLife,  // 28
    SrvEventSetState172,  // 29
    SrvEventCastSkill,  // 30
    SrvEventReanimateOnDeath,  // 31
    nullptr,  // 32
    nullptr,  // 33
    nullptr,  // 34
    nullptr,  // 35
    nullptr,  // 36
    nullptr,  // 37
    nullptr,  // 38
    nullptr,  // 39
    nullptr,  // 40
    nullptr,  // 41
    nullptr,  // 42
    nullptr,  // 43
    nullptr,  // 44
    nullptr,  // 45
    nullptr,  // 46
    nullptr,  // 47
    nullptr,  // 48
    nullptr,  // 49
};
