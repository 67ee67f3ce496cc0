/*
 * Computes the minimum, maximum and colour of weapon, elemental, charge-up and thrown damage, and
 * attack ratings, from the unit's current stats. Most damage functions add to the caller's pair,
 * so the parts can be chained; the throw and attack-rating functions start their numbers afresh.
 * Colour is one slot that later parts overwrite, so call order decides which colour survives. The
 * unit's stats depend on which weapon's stat list is applied, so the two-arm path switches lists
 * around each callback and handles the main arm last, leaving it applied.
 */
#include "VqClient/UI/SkillDescDamage.h"

#include <algorithm>

#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/PlayerAttack.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kFinishing = 3;     // skill flag
constexpr i32 kThrowingPotion = 38;  // item type drawn apart from weapons
constexpr i32 kWeaponType = 45;
constexpr i32 kItemBonusState = 78;
constexpr i32 kRightArm = 4, kLeftArm = 5;

i32 Stat(Unit* unit, i32 stat) { return StatsGetUnitStat(unit, stat, 0); }

const SkillsRecord* Row(Skill* skill) { return skill ? skill->pSkillsTxt : nullptr; }

bool Finishing(Skill* skill) {
  const SkillsRecord* row = Row(skill);
  return row && SkillsRowHasFlag(row, kFinishing);
}

// A weapon named by the caller wins, which lets the two-arm path ask about a given arm. Null falls
// back to the wielded item and may stay null.
Unit* Wielded(Unit* unit, Unit* weapon) {
  if (weapon) return weapon;
  return unit && unit->pInventory ? INVENTORYGetWieldItem(unit->pInventory) : nullptr;
}

// The second test overwrites the first, so with both states set the colour is 1. With neither set,
// the caller's colour stays.
void DamageColour(Unit* unit, i32* colour) {
  if (StatsUnitHasDamblueState(unit)) *colour = 3;
  if (StatsUnitHasDamredState(unit)) *colour = 1;
}

void AttackColour(Unit* unit, i32* colour) {
  if (StatsUnitHasAttblueState(unit)) *colour = 3;
  if (StatsUnitHasAttredState(unit)) *colour = 1;
}

// Handed to the callback after validation: row is not null, level and charges are above 0, and
// skill lies inside the skills table.
struct Charge {
  i32 skill, level, charges;
  const SkillsRecord* row;
};

// Calls back for each charge-up state the unit carries with its charging
// skill, level and a count of charges above 0.
template <typename F>
void ForEachCharge(Unit* unit, F&& f) {
  if (!unit) return;
  const DataTables& t = sgtDataTables;
  for (i32 i = 0; i < t.nNumPgsvStates && t.pPgsvStates; ++i) {
    const i32 state = t.pPgsvStates[i];
    if (!UnitHasState(unit, state)) continue;
    StatList* list = StatsGetListWithState(unit, state);
    if (!list) continue;
    // The state's own stat list records the skill that charged it (350) and that skill's level
    // (351). Skill 0 is rejected along with out-of-range ids before the table lookup.
    const i32 skill = StatsListGetStat(list, 350, 0);
    if (skill <= 0 || skill >= t.nNumSkills) continue;
    const SkillsRecord* row = DataTablesGetSkillsRecord(skill);
    const i32 level = StatsListGetStat(list, 351, 0);
    if (!row || level <= 0) continue;
    // The charging skill's row names the stat that counts the charges, so the row has to be found
    // first and the stat number checked against the table size.
    const i32 stat = row->nAurastat1;
    if (stat < 0 || stat >= t.nNumItemStatCost) continue;
    const i32 charges = StatsListGetStat(list, stat, 0);
    if (charges <= 0) continue;
    f(Charge{skill, level, charges, row});
  }
}

// The element-5 total from the unit's stats, grown by its mastery or not.
void PoisonTotal(Unit* unit, bool mastery, i32* min, i32* max) {
  i32 pmin = Stat(unit, 57), pmax = Stat(unit, 58);
  const i32 p = Stat(unit, 332);
  if (mastery && p != 0) {
    pmin += SkillDescPercentOf(pmin, p);
    pmax += SkillDescPercentOf(pmax, p);
  }
  i32 length = Stat(unit, 101);
  // Stat 101 overrides the length when positive; otherwise stat 59 is averaged over the count.
  // With stat 59 at 150 and a count of 3 the length is 50, and a pmin of 128 then adds 50 * 128 >>
  // 8 = 25. The product is taken in 64 bits so it cannot overflow before the shift.
  if (length <= 0) {
    i32 count = Stat(unit, 326);
    if (count < 2) count = 1;
    length = Stat(unit, 59) / count;
  }
  *min += static_cast<i32>((static_cast<i64>(length) * pmin) >> 8);
  *max += static_cast<i32>((static_cast<i64>(length) * pmax) >> 8);
}

bool Active(Unit* item) { return item && ITEMSIsActive(item); }

// Main and other arm weapons when both pass the switch's tests.
bool ArmPair(Unit* unit, Unit** main, Unit** other) {
  *main = *other = nullptr;
  // Both outputs are cleared first, and main may be filled in even when the result is false.
  // SkillDescSwitchToMainArm relies on that.
  if (!unit || !unit->pInventory || !UnitCanDualWield(unit)) return false;
  *main = INVENTORYGetWieldItem(unit->pInventory);
  if (!*main) return false;
  const i32 at = INVENTORYGetItemBodyLoc(unit->pInventory, *main);
  *other = INVENTORYGetItemFromBodyLoc(unit->pInventory, at == kRightArm ? kLeftArm : kRightArm);
  // The other item must be a separate one of weapon type, and both must be active; a shield in
  // that arm therefore makes no pair.
  return *other && *other != *main && ITEMSIsA(*other, kWeaponType) && Active(*main) && Active(*other);
}

void Apply(Unit* unit, Unit* item, i32 applied) {
  if (item && item->pStatList) StatsSetItemListActive(unit, item, applied);
}

}  // namespace

// Takes no unit and reads the player's. Charges multiply the level's percentage: 20 percent at 3
// charges adds 60, and several charge-up states add together.
i32 SkillDescGetChargeDamagePercent() {
  i32 sum = 0;
  ForEachCharge(GetPlayerUnit(), [&](const Charge& c) {
    if (c.row->nPrgdam == 1) sum += SkillsGetParam12ByLevel(c.skill, c.level) * c.charges;
  });
  return sum;
}

void SkillDescAddChargeElementalDamage(Unit* unit, i32* min, i32* max, i32* colour) {
  ForEachCharge(unit, [&](const Charge& c) {
    const DataTables& t = sgtDataTables;
    // Without a description row the skill's own elemental damage is used, turned from 256ths into
    // whole points. The charge count does not scale it and the colour is left alone.
    if (c.row->nSkilldesc < 0 || c.row->nSkilldesc >= t.nNumSkillDesc) {
      *min += SkillsGetElementalMinDamage(unit, c.skill, c.level, 1) >> 8;
      *max += SkillsGetElementalMaxDamage(unit, c.skill, c.level, 1) >> 8;
      return;
    }
    const SkillDescRecord& d = t.ptSkillDesc[c.row->nSkilldesc];
    // The charge count picks one of three columns: 1 charge reads index 0, 3 read index 2, and 5
    // are clamped to index 2 as well.
    const i32 n = std::clamp(c.charges, 1, 3) - 1;
    *min += SkillsEvalDescCalc(unit, d.nDmMin[n], c.skill, c.level);
    *max += SkillsEvalDescCalc(unit, d.nDmMax[n], c.skill, c.level);
    if (d.nDmElem[n] >= 1 && d.nDmElem[n] <= 12) *colour = static_cast<i32>(SkillDescGetElementColour(d.nDmElem[n]));
  });
}

// Builds a base range, takes the srcDam share of it, then applies the summed percentage and lastly
// the flat amounts. The percentage multiplies the whole output, so anything already in min and max
// grows with it; pass zeros to get the weapon's part alone.
i32 SkillDescCalcWeaponDamage(Unit* unit, i32 percent, i32* min, i32* max, i32* colour, i32 flat, Skill* skill,
                              i32 srcDam, Unit* weapon, i32 useWeaponStats) {
  const SkillsRecord* row = Row(skill);
  if (!row || !unit || !unit->pInventory) return 0;
  weapon = Wielded(unit, weapon);
  i32 bmin, bmax;
  if (weapon && useWeaponStats) {
    bmin = Stat(weapon, 21);
    bmax = Stat(weapon, 22);
  } else if (weapon) {
    const bool two = INVENTORYGetTwoHandedState(unit, unit->pInventory) == 2;
    bmin = Stat(unit, two ? 23 : 21);
    bmax = Stat(unit, two ? 24 : 22);
  } else {
    // Bare hands add 1 and 2, so a unit with both stats at 0 still has a base of 1-2.
    bmin = Stat(unit, 21) + 1;
    bmax = Stat(unit, 22) + 2;
  }
  // A srcDam of 0 asks for the row's own share, and 128 is the full share: a base of 10 at 64
  // becomes 5.
  if (srcDam == 0) srcDam = row->nSrcDam;
  if (srcDam != 128) {
    bmin = bmin * srcDam / 128;
    bmax = bmax * srcDam / 128;
  }
  // Skipped when the row's share is 0 too. Otherwise the floors of 1 and 2 keep a small share from
  // being divided away to nothing.
  if (srcDam != 0) {
    *min += std::max(bmin, 1);
    *max += std::max(bmax, 2);
  }
  percent += Stat(unit, 25) + SkillsGetItemTypeBonus(unit, weapon, skill, 1);
  if (SkillsRowHasFlag(row, kFinishing)) {
    const i32 charge = SkillDescGetChargeDamagePercent();
    if (charge != 0) {
      percent += charge;
      *colour = 3;
    }
  }
  i32 itemFlat = 0;
  if (weapon) {
    // The weapon's bonuses say how much of stats 0 and 2 counts: stat 0 at 150 with a bonus of 75
    // adds 112 percent. Without a weapon, stat 0 counts in full.
    const i32 str = ITEMSGetStrengthBonus(weapon), dex = ITEMSGetDexterityBonus(weapon);
    if (str != 0) percent += Stat(unit, 0) * str / 100;
    if (dex != 0) percent += Stat(unit, 2) * dex / 100;
    itemFlat = Stat(weapon, 111);
  } else {
    percent += Stat(unit, 0);
  }
  DamageColour(unit, colour);
  // The floor comes before stats 18 and 17 join in, so those are added on top of it. With percent
  // 40 and stat 18 at 10, a minimum of 10 becomes 150 * 10 / 100 = 15; itemFlat and flat are added
  // after and are not multiplied.
  percent = std::max(percent, -90);
  *min = (Stat(unit, 18) + percent + 100) * *min / 100 + itemFlat + flat;
  *max = (Stat(unit, 17) + percent + 100) * *max / 100 + itemFlat + flat;
  return 1;
}

void SkillDescAddElementalStatDamage(Unit* unit, i32* min, i32* max, i32* colour, Skill* skill) {
  struct Element {
    i32 minStat, maxStat, percentStat, colour;
  };
  // Order matters for the colour, since each later row with damage replaces the earlier one. A
  // percentStat of -1 means the row has no percentage to apply.
  static constexpr Element kRows[] = {{48, 49, 329, 1}, {50, 51, 330, 9}, {54, 55, 331, 3}, {52, 53, -1, 3}};
  for (const Element& e : kRows) {
    i32 mn = Stat(unit, e.minStat), mx = Stat(unit, e.maxStat);
    const i32 p = e.percentStat >= 0 ? Stat(unit, e.percentStat) : 0;
    if (p != 0) {
      mn += SkillDescPercentOf(mn, p);
      mx += SkillDescPercentOf(mx, p);
    }
    // An inverted pair is flattened to its maximum: 10-6 counts as 6-6.
    if (mn >= mx) mn = mx;
    *min += mn;
    *max += mx;
    if (mn != 0 || mx != 0) *colour = e.colour;
  }
  if (Stat(unit, 58) != 0) {
    *colour = 2;
    PoisonTotal(unit, true, min, max);
  }
  // Tests the running total, including what the caller brought in. Once it is positive, the range
  // starts at 1 or more and has a width: 5-5 becomes 5-6.
  if (*max > 0) {
    *min = std::max(*min, 1);
    *max = std::max(*max, *min + 1);
  }
  // Charge damage comes after that adjustment and may replace the element's colour; the unit's
  // damage states then have the last word.
  if (Finishing(skill)) SkillDescAddChargeElementalDamage(unit, min, max, colour);
  DamageColour(unit, colour);
}

// Adds a single element's raw stats, without percentages, colour or any ordering of minimum and
// maximum. Elements 4 and 12 share one pair of stats.
void SkillDescAddOneElementStatDamage(i32 element, Unit* unit, i32* min, i32* max) {
  switch (element) {
    case 1: *min += Stat(unit, 48); *max += Stat(unit, 49); break;
    case 2: *min += Stat(unit, 50); *max += Stat(unit, 51); break;
    case 3: *min += Stat(unit, 52); *max += Stat(unit, 53); break;
    case 4:
    case 12: *min += Stat(unit, 54); *max += Stat(unit, 55); break;
    case 5:
      if (Stat(unit, 58) != 0) PoisonTotal(unit, false, min, max);
      break;
    default: break;
  }
}

void SkillDescCalcFullWeaponDamage(Unit* unit, i32* min, i32* max, i32* colour, i32 percent, i32 flat, Skill* skill,
                                   i32 srcDam, Unit* weapon) {
  // The weapon step must come first, because its percentage would otherwise multiply the elemental
  // damage as well. Here srcDam scales the weapon part alone.
  SkillDescCalcWeaponDamage(unit, percent, min, max, colour, flat, skill, srcDam, weapon, 0);
  SkillDescAddElementalStatDamage(unit, min, max, colour, skill);
}

void SkillDescAddScaledWeaponDamage(Unit* unit, i32* min, i32* max, i32* colour, Skill* skill, i32 factor,
                                    Unit* weapon) {
  if (factor == 0) return;
  // Separate totals keep the weapon percentage away from the caller's numbers and let factor scale
  // weapon and elemental damage together: 10-20 at 96 adds 7-15.
  i32 tmin = 0, tmax = 0;
  SkillDescCalcWeaponDamage(unit, 0, &tmin, &tmax, colour, 0, skill, 128, weapon, 0);
  SkillDescAddElementalStatDamage(unit, &tmin, &tmax, colour, skill);
  *min += tmin * factor / 128;
  *max += tmax * factor / 128;
}

void SkillDescCalcThrowDamage(Unit* unit, i32* min, i32* max, i32* colour, i32 percent, i32, Skill* skill, i32,
                              Unit* weapon) {
  *min = *max = 0;
  weapon = Wielded(unit, weapon);
  if (!skill || !weapon || !ITEMSIsThrowable(weapon)) return;
  if (ITEMSIsA(weapon, kThrowingPotion)) {
    const i32 m = ITEMSGetMissileType(weapon);
    *colour = 0;
    // Potion damage comes from its missile instead of the unit's stats. Both parts are in 256ths
    // and are shifted down only after the division below, so fractions survive until then.
    i32 lo = MissilesGetMinPhysicalDamage(nullptr, unit, m, 1) + MissilesGetElementalMinDamage(nullptr, unit, m, 1);
    i32 hi = MissilesGetMaxPhysicalDamage(nullptr, unit, m, 1) + MissilesGetElementalMaxDamage(nullptr, unit, m, 1);
    switch (MissilesGetElementType(m)) {
      case 1: *colour = 1; break;
      case 2: *colour = 4; break;
      case 4: *colour = 3; break;
      case 5: {
        *colour = 2;
        // For element 5 the total is divided by the length over 25, at least 1: a length of 100
        // divides by 4.
        const i32 d = std::max(MissilesGetElementalLength(nullptr, unit, m, 1) / 25, 1);
        lo /= d;
        hi /= d;
        break;
      }
      default: break;
    }
    lo >>= 8;
    hi >>= 8;
    *min = lo;
    *max = std::max(hi, lo);
    return;
  }
  const i32 str = ITEMSGetStrengthBonus(weapon), dex = ITEMSGetDexterityBonus(weapon);
  i32 p = Stat(unit, 25);
  if (str != 0) p += Stat(unit, 0) * str / 100;
  if (dex != 0) p += Stat(unit, 2) * dex / 100;
  p = std::max(p, -90);
  *min = Stat(unit, 159);
  *max = Stat(unit, 160);
  *min += *min * (Stat(unit, 18) + p) / 100;
  *max += *max * (Stat(unit, 17) + p) / 100;
  // This second percentage compounds with the first: a base of 10 with 50 percent is 15, and 20
  // percent more makes it 18. The item-type bonus counts only under state 78.
  i32 p2 = percent;
  if (UnitHasState(unit, kItemBonusState)) p2 += SkillsGetItemTypeBonus(unit, weapon, skill, 1);
  *min += MathMulDiv(*min, p2, 100);
  *max += MathMulDiv(*max, p2, 100);
  *max = std::max(*max, *min);
  // Elemental damage gets its own pair, so its range adjustment does not see the thrown damage.
  i32 emin = 0, emax = 0;
  SkillDescAddElementalStatDamage(unit, &emin, &emax, colour, skill);
  *min += emin;
  *max += std::max(emax, emin);
}

namespace {

// Raises the unit's base rating by a summed percentage: 200 with 35 percent gives 270. The plain
// form leaves out the charge bonus and takes the item-type bonus only under state 78. A throwing
// potion starts from 0, which no percentage can raise.
i32 AttackRating(Unit* unit, Unit* weapon, i32* rating, i32* colour, i32 level, Skill* skill, bool plain) {
  const SkillsRecord* row = Row(skill);
  if (!unit || !row) return 0;
  *colour = 0;
  *rating = PlayerCalcAttackRating(unit);
  weapon = Wielded(unit, weapon);
  if (weapon && ITEMSGetType(weapon) == kThrowingPotion) *rating = 0;
  i32 percent = Stat(unit, 119) + SkillsGetToHit(unit, row->wSkill, level);
  if (!plain || UnitHasState(unit, kItemBonusState)) percent += SkillsGetItemTypeBonus(unit, weapon, skill, 0);
  if (!plain && SkillsRowHasFlag(row, kFinishing) && Stat(unit, 325) != 0) {
    percent += Stat(unit, 325);
    *colour = 3;
  }
  *rating += *rating * percent / 100;
  if (plain) *colour = 0;
  AttackColour(unit, colour);
  return 1;
}

}  // namespace

i32 SkillDescCalcAttackRating(Unit* unit, Unit* weapon, i32* rating, i32* colour, i32 level, Skill* skill) {
  return AttackRating(unit, weapon, rating, colour, level, skill, false);
}

i32 SkillDescCalcAttackRatingPlain(Unit* unit, Unit* weapon, i32* rating, i32* colour, i32 level, Skill* skill) {
  return AttackRating(unit, weapon, rating, colour, level, skill, true);
}

// Fits the rating to the arm callback's shape: the rating lands in the first output, the colour in
// the second, and the level travels as the second extra value.
void SkillDescAttackRatingForArm(Unit* unit, i32* rating, i32* colour, i32*, i32, i32 level, Skill* skill, i32,
                                 Unit* weapon) {
  SkillDescCalcAttackRating(unit, weapon, rating, colour, level, skill);
}

// Takes the main weapon's stats off before putting the other's on, so the two do not add up. Null
// means nothing was switched; after any other result the caller has to switch back.
Unit* SkillDescSwitchToOtherArm(Unit* unit) {
  Unit *main, *other;
  if (!ArmPair(unit, &main, &other)) return nullptr;
  Apply(unit, main, 0);
  Apply(unit, other, 1);
  return other;
}

Unit* SkillDescSwitchToMainArm(Unit* unit) {
  Unit *main, *other;
  if (ArmPair(unit, &main, &other)) {
    Apply(unit, other, 0);
    Apply(unit, main, 1);
  } else if (Active(main)) {
    Apply(unit, main, 1);
  }
  return main;
}

i32 SkillDescForEachArmWeapon(Unit* unit, i32* main, i32* other, SkillDescArmCallback callback, i32 extra1,
                              i32 extra2, Skill* skill, i32) {
  if (!unit || !unit->pInventory || !UnitCanDualWield(unit)) return 0;
  auto kept = [](Unit* it) { return Active(it) && !ITEMSIsA(it, kThrowingPotion) ? it : nullptr; };
  Unit* right = kept(INVENTORYGetItemFromBodyLoc(unit->pInventory, kRightArm));
  Unit* left = kept(INVENTORYGetItemFromBodyLoc(unit->pInventory, kLeftArm));
  // The other arm goes first so that the main arm's stats are the ones left applied. A refused
  // switch zeroes that arm's first two values and skips its callback.
  if (right && left) {
    if (Unit* o = SkillDescSwitchToOtherArm(unit)) {
      callback(unit, &other[0], &other[1], &other[2], extra1, extra2, skill, 0, o);
    } else {
      other[0] = other[1] = 0;
    }
    if (Unit* m = SkillDescSwitchToMainArm(unit)) {
      callback(unit, &main[0], &main[1], &main[2], extra1, extra2, skill, 0, m);
    } else {
      main[0] = main[1] = 0;
    }
  } else {
    // With fewer than two usable arm weapons only main is filled and other keeps the caller's
    // values. The null weapon makes callbacks look up the wielded item themselves.
    Unit* w = INVENTORYGetWieldItem(unit->pInventory);
    if (Active(w)) Apply(unit, w, 1);
    callback(unit, &main[0], &main[1], &main[2], extra1, extra2, skill, 0, nullptr);
  }
  return 1;
}
