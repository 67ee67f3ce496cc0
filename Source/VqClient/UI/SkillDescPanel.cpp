/*
 * Draws two skill blocks on the character panel, each with a name, a damage range and an attack
 * rating. The skill's description row supplies two numbers that index a damage table and an attack
 * table. Damage functions compute and draw their own result, while attack functions return up to
 * two ratings and colours for the panel to draw. Some functions switch weapon stat lists on the
 * unit while computing, and later figures read the same stats, so the order of switching and
 * reading matters. Figures from two arms or two sources are stacked in one box when both are
 * nonzero.
 */
#include "VqClient/UI/SkillDescPanel.h"

#include <algorithm>
#include <cstdio>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UI/PanelText.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/SkillDescDamage.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIShared.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/PlayerAttack.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

// A text box in 640 by 480 panel coordinates: left edge, vertical position and right edge, with
// text centred between the edges.
struct LayoutRow {
  i32 x1, y, x2;
};
// Two groups of six: the left skill starts at entry 0 and the right skill at entry 6. Within a
// group, 0 is the name, 1 the damage label, 2 the damage value, 3 the rating label and 5 the
// rating value.
LayoutRow gLayout[12] = {
    {162, 93, 258},  {162, 101, 258}, {263, 98, 307},  {162, 160, 270}, {162, 163, 270}, {270, 160, 310},
    {162, 117, 258}, {162, 125, 258}, {263, 122, 307}, {162, 184, 270}, {162, 187, 270}, {270, 184, 310},
};
// How far the upper of two stacked values sits above the box's own position.
i32 gUpperOffset = 6;
// Guards the layout change, which subtracts from the table and would drift further if repeated.
bool gLayoutAdjusted = false;
// Optional listener for drawn values; null means nobody is told.
SkillDescPanelRecorder gRecorder = nullptr;

constexpr i32 kShieldType = 51, kWeaponType = 45, kShieldSkill = 117, kShieldState = 101, kThrowBonusState = 78;

i32 Stat(Unit* unit, i32 stat) { return StatsGetUnitStat(unit, stat, 0); }
// Turns 256ths into whole points, rounding down: 640 gives 2, and -1 gives -1 where a division
// would give 0.
i32 Floor256(i32 v) { return v >> 8; }

// A missing string becomes an empty one, so callers can draw or copy the result without a null
// test.
const char16_t* T(u16 id) {
  const char16_t* text = StringTableGetString(id);
  return text ? text : u"";
}

void Ascii(char16_t* out, u32 size, const char* text) { Unicode::win2Unicode(out, text, size); }

void Record(const char16_t* text, i32 y, u32 colour) {
  if (gRecorder) gRecorder(text, y, colour);
}

// A value's text when min and max may be equal: one number then.
void PairText(char16_t* out, u32 size, i32 min, i32 max) {
  if (min == max) {
    char b[16];
    std::snprintf(b, sizeof(b), "%d", min);
    Ascii(out, size, b);
  } else {
    SkillDescFormatDamageRange(out, size, min, max);
  }
}

// Stacks two ranges, or draws one at normal size when the other is 0-0. If both are empty the
// second is drawn, and SkillDescDrawDamageRange widens it to "0-1".
void Split(i32 min1, i32 max1, u32 c1, i32 min2, i32 max2, u32 c2, i32 x1, i32 y, i32 x2) {
  if (min1 == 0 && max1 == 0) return SkillDescDrawDamageRange(min2, max2, c2, x1, y, x2);
  if (min2 == 0 && max2 == 0) return SkillDescDrawDamageRange(min1, max1, c1, x1, y, x2);
  char16_t a[32], b[32];
  PairText(a, 32, min1, max1);
  PairText(b, 32, min2, max2);
  SkillDescDrawTwoValues(a, b, x1, y, x2, c1, c2);
}

i32 Id(const SkillsRecord* row) { return row->wSkill; }

struct Terms {
  i32 percent, flat;
};
// Evaluates the description row's first two damage formulas. Most callers use them as a percentage
// and a flat amount; Damage8 uses them as a multiplier and a divisor. Without a description row
// both are 0.
Terms DescTerms(Unit* unit, const SkillsRecord* row, i32 level) {
  const SkillDescRecord* d =
      row->nSkilldesc >= 0 && row->nSkilldesc < sgtDataTables.nNumSkillDesc ? &sgtDataTables.ptSkillDesc[row->nSkilldesc]
                                                                           : nullptr;
  if (!d) return {0, 0};
  return {SkillsEvalDescCalc(unit, d->nDdamCalc[0], Id(row), level),
          SkillsEvalDescCalc(unit, d->nDdamCalc[1], Id(row), level)};
}

void AddSkillPhysical(Unit* unit, const SkillsRecord* row, i32 level, i32* min, i32* max) {
  *min += Floor256(SkillsGetMinDamage(unit, Id(row), level, 0));
  *max += Floor256(SkillsGetMaxDamage(unit, Id(row), level, 0));
}

u32 ElementColour(const SkillsRecord* row) { return SkillDescGetElementColour(row->nEType); }

void Draw(i32 min, i32 max, i32 colour, i32 x1, i32 y, i32 x2) {
  SkillDescDrawDamageRange(min, max, static_cast<u32>(colour), x1, y, x2);
}

// Switches an active weapon's list, linked to the unit, off; 1 when it did.
bool SwitchOff(Unit* unit, Unit* item) {
  if (!item || !ITEMSIsA(item, kWeaponType) || !ITEMSIsActive(item) || !item->pStatList) return false;
  i32 applied = 0;
  // A list with another owner, or none, is left as it is, and false tells the caller there is
  // nothing to switch back on.
  if (StatsGetUnitParentListOwner(item, &applied) != unit) return false;
  StatsSetItemListActive(unit, item, 0);
  return true;
}

// ---- damage functions ----

void Damage7(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  const Terms t = DescTerms(unit, row, level);
  i32 min = 0, max = 0, colour = 0;
  // 128 keeps the weapon at full share, because the row's share is applied below to weapon and
  // elemental damage together: a total of 20 with nSrcDam 64 becomes 10.
  SkillDescCalcWeaponDamage(unit, t.percent, &min, &max, &colour, t.flat, skill, 128, nullptr, 0);
  SkillDescAddElementalStatDamage(unit, &min, &max, &colour, skill);
  if (row->nSrcDam != 128) {
    min = MathMulDiv(min, row->nSrcDam, 128);
    max = MathMulDiv(max, row->nSrcDam, 128);
  }
  // The skill's own damage is added after the scaling and so counts in full.
  AddSkillPhysical(unit, row, level, &min, &max);
  SkillDescAddSkillElementalDamage(unit, row, level, &min, &max, &colour);
  Draw(min, max, colour, x1, y, x2);
}

// Runs the callback for each arm and draws the results as one or two ranges. The skill's elemental
// damage is worked out once and added to each arm that has a result.
void ArmsDamage(Skill* skill, const SkillsRecord* row, Unit* unit, i32 level, SkillDescArmCallback callback,
                i32 percent, i32 flat, i32 x1, i32 y, i32 x2, bool withElemental) {
  if (!skill || !row || !callback) return;
  i32 emin = 0, emax = 0, ecolour = 0;
  if (withElemental) SkillDescAddSkillElementalDamage(unit, row, level, &emin, &emax, &ecolour);
  // The skill's colour is only a starting value; a callback that sets its own colour replaces it.
  i32 main[3] = {0, 0, ecolour}, other[3] = {0, 0, ecolour};
  SkillDescForEachArmWeapon(unit, main, other, callback, percent, flat, skill, level);
  auto share = [&](i32* v) {
    // An arm at 0-0 must stay empty. Giving it the elemental damage would make Split show a second
    // range for a weapon that is not there.
    if (v[0] == 0 && v[1] == 0) return;
    v[0] = v[0] * row->nSrcDam / 128 + emin;
    v[1] = v[1] * row->nSrcDam / 128 + emax;
  };
  share(main);
  share(other);
  Split(main[0], main[1], static_cast<u32>(main[2]), other[0], other[1], static_cast<u32>(other[2]), x1, y, x2);
}

void FullWeaponCallback(Unit* unit, i32* a, i32* b, i32* c, i32 e1, i32 e2, Skill* skill, i32 srcDam, Unit* weapon) {
  SkillDescCalcFullWeaponDamage(unit, a, b, c, e1, e2, skill, srcDam, weapon);
}
void ThrowCallback(Unit* unit, i32* a, i32* b, i32* c, i32 e1, i32 e2, Skill* skill, i32 srcDam, Unit* weapon) {
  SkillDescCalcThrowDamage(unit, a, b, c, e1, e2, skill, srcDam, weapon);
}

void Damage1(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  // A unit that cannot dual-wield takes the single-weapon path, which also adds the skill's
  // physical damage; the two-arm path adds only its elemental damage.
  if (!UnitCanDualWield(unit)) return Damage7(unit, skill, row, level, x1, y, x2);
  const Terms t = DescTerms(unit, row, level);
  ArmsDamage(skill, row, unit, level, FullWeaponCallback, t.percent, t.flat, x1, y, x2, true);
}

void Damage2(Unit* unit, Skill*, const SkillsRecord* row, i32, i32 x1, i32 y, i32 x2) {
  // The row's damage is shifted by nHitShift and brought down by 8 bits in one step. A negative
  // shift count is not allowed in C++, hence the two branches: nMinDam 3 gives 3 at shift 8 and 1
  // at shift 7.
  const i32 shift = row->nHitShift - 8;
  const i64 base = shift >= 0 ? static_cast<i64>(row->nMinDam) << shift : row->nMinDam >> -shift;
  const i32 v = static_cast<i32>(base) + Stat(unit, 137);
  // Both ends are equal, so the drawing code widens the figure by one: 3 appears as "3-4".
  Draw(v, v, 0, x1, y, x2);
}

void Damage3(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  i32 min = 0, max = 0, colour = 0;
  SkillDescCalcThrowDamage(unit, &min, &max, &colour, 0, 0, skill, 0, nullptr);
  // Only the thrown damage takes the row's share; the skill's elemental damage follows in full.
  // Without a throwable weapon the first part is 0-0.
  min = min * row->nSrcDam / 128;
  max = max * row->nSrcDam / 128;
  SkillDescAddSkillElementalDamage(unit, row, level, &min, &max, &colour);
  Draw(min, max, colour, x1, y, x2);
}

void Damage4(Unit* unit, Skill* skill, const SkillsRecord*, i32, i32 x1, i32 y, i32 x2) {
  Unit* other = SkillDescSwitchToOtherArm(unit);
  // No pair of arm weapons means nothing was switched and nothing is drawn.
  if (!other) return;
  i32 min = 0, max = 0, colour = 0;
  SkillDescCalcThrowDamage(unit, &min, &max, &colour, 0, 0, skill, 0, other);
  // The other arm's stats are still applied here, so the main arm has to be restored before
  // anything else reads the unit.
  SkillDescSwitchToMainArm(unit);
  Draw(min, max, colour, x1, y, x2);
}

void Damage5(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  // The skill's element supplies the starting colour, which the weapon step may replace. With
  // nSrcDam 0 that step returns at once and this colour stands.
  i32 min = 0, max = 0, colour = static_cast<i32>(ElementColour(row));
  SkillDescAddScaledWeaponDamage(unit, &min, &max, &colour, skill, row->nSrcDam, nullptr);
  AddSkillPhysical(unit, row, level, &min, &max);
  i32 emin = Floor256(SkillsGetElementalMinDamage(unit, Id(row), level, 1));
  i32 emax = Floor256(SkillsGetElementalMaxDamage(unit, Id(row), level, 1));
  if (row->nEType == 5) {
    const i32 length = SkillsGetElementalLength(unit, Id(row), level, 1);
    emin = static_cast<i32>(static_cast<i64>(emin) * length / 256);
    emax = static_cast<i32>(static_cast<i64>(emax) * length / 256);
  }
  Draw(min + emin, max + emax, colour, x1, y, x2);
}

// Keeps weapon damage and skill damage in separate pairs so that they appear as two lines. With
// nSrcDam 0 the weapon pair stays empty and a single range is drawn.
void Damage6(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  i32 wmin = 0, wmax = 0, wcolour = 0;
  SkillDescAddScaledWeaponDamage(unit, &wmin, &wmax, &wcolour, skill, row->nSrcDam, nullptr);
  i32 smin = 0, smax = 0;
  AddSkillPhysical(unit, row, level, &smin, &smax);
  smin += Floor256(SkillsGetElementalMinDamage(unit, Id(row), level, 1));
  smax += Floor256(SkillsGetElementalMaxDamage(unit, Id(row), level, 1));
  // The unit's own stats for the skill's element join the skill's line, without any percentage.
  SkillDescAddOneElementStatDamage(row->nEType, unit, &smin, &smax);
  Split(wmin, wmax, static_cast<u32>(wcolour), smin, smax, ElementColour(row), x1, y, x2);
}

void Damage8(Unit* unit, Skill*, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  const Terms t = DescTerms(unit, row, level);
  // A zero term becomes 1, which keeps the product alive and prevents a division by zero. With a
  // at 2, b at 5 and emin at 512 the result is 2 * 512 * 25 / 5 >> 8 = 20.
  const i64 a = t.percent ? t.percent : 1, b = t.flat ? t.flat : 1;
  const i64 emin = SkillsGetElementalMinDamage(unit, Id(row), level, 1);
  const i64 emax = SkillsGetElementalMaxDamage(unit, Id(row), level, 1);
  const i32 min = static_cast<i32>((a * emin * 25 / b) >> 8), max = static_cast<i32>((a * emax * 25 / b) >> 8);
  Draw(min, max, static_cast<i32>(ElementColour(row)), x1, y, x2);
}

void Damage9(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  i32 colour = static_cast<i32>(ElementColour(row));
  const i64 emin = SkillsGetElementalMinDamage(unit, Id(row), level, 1);
  const i64 emax = SkillsGetElementalMaxDamage(unit, Id(row), level, 1);
  // Physical and elemental damage are summed in 256ths before the factor of 75, so fractions
  // count: nMinDam 2 at shift 8 with no elemental part gives 512 * 75 / 256 = 150.
  i32 min = static_cast<i32>(((static_cast<i64>(row->nMinDam) << row->nHitShift) + emin) * 75 / 256);
  i32 max = static_cast<i32>(((static_cast<i64>(row->nMaxDam) << row->nHitShift) + emax) * 75 / 256);
  // Weapon damage is added afterwards and is not multiplied by 75.
  SkillDescAddScaledWeaponDamage(unit, &min, &max, &colour, skill, row->nSrcDam, nullptr);
  Draw(min, max, colour, x1, y, x2);
}

void Damage10(Unit* unit, Skill*, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  Unit* item = nullptr;
  if (!unit->pInventory || !INVENTORYGetSecondaryArmItem(unit->pInventory, &item) || !item) return;
  // Needs an active shield in the secondary arm; otherwise the function returns without drawing.
  if (!ITEMSIsA(item, kShieldType) || !ITEMSIsActive(item)) return;
  const ItemsRecord* irow = DataTablesGetItemsRecord(item->dwClassId);
  if (!irow) return;
  // The base comes from the item's table record, not from the unit's stats.
  i32 min = irow->nMindam, max = irow->nMaxdam;
  // While the shield state is on, a unit that has the shield skill adds that skill's physical
  // damage at its own level, before the percentages below.
  if (UnitHasState(unit, kShieldState)) {
    if (Skill* own = SkillsGetUnitSkill(unit, kShieldSkill)) {
      const i32 l = SkillsGetLevel(unit, own, 1);
      min += Floor256(SkillsGetMinDamage(unit, kShieldSkill, l, 1));
      max += Floor256(SkillsGetMaxDamage(unit, kShieldSkill, l, 1));
    }
  }
  i32 p = SkillsGetParam34ByLevel(Id(row), level);
  if (irow->nStrbonus) p += Stat(unit, 0) * irow->nStrbonus / 100;
  if (irow->nDexbonus) p += Stat(unit, 2) * irow->nDexbonus / 100;
  // Floored at -90 before stats 18 and 17 are added separately to the minimum and the maximum.
  p = std::max(p + Stat(unit, 25), -90);
  i32 colour = 0;
  // With both states set this picks 3, whereas the weapon damage code ends up with 1.
  if (StatsUnitHasDamblueState(unit)) colour = 3;
  else if (StatsUnitHasDamredState(unit)) colour = 1;
  min += min * (p + Stat(unit, 18)) / 100;
  max += max * (p + Stat(unit, 17)) / 100;
  Draw(min, max, colour, x1, y, x2);
}

void Damage11(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  i32 colour = static_cast<i32>(ElementColour(row));
  i32 min = 0, max = 0;
  SkillDescAddScaledWeaponDamage(unit, &min, &max, &colour, skill, row->nSrcDam, nullptr);
  Unit* weapon = UnitGetWeaponForSkill(unit, 1);
  const bool twoHanded = weapon && unit->pInventory && INVENTORYGetTwoHandedState(unit, unit->pInventory) == 2;
  // Floors the base at 1-2 and keeps the maximum from falling below the minimum, so the shares
  // below have something to work on.
  i32 bmin = std::max(Stat(unit, twoHanded ? 23 : 21), 1);
  i32 bmax = std::max({Stat(unit, twoHanded ? 24 : 22), 2, bmin});
  const struct {
    i32 calc, mastery;
  } shares[] = {{row->nCalc1, 329}, {row->nCalc2, 331}, {row->nCalc3, 330}};
  // Each share is a percentage of the weapon base, itself raised by its paired stat: a calc of 50
  // with a mastery of 20 becomes 60, and a base of 10-20 then adds 6-12.
  for (const auto& s : shares) {
    i32 c = SkillsEvalCalc(unit, s.calc, Id(row), level);
    const i32 mastery = Stat(unit, s.mastery);
    if (c != 0 && mastery != 0) c += MathMulDiv(c, mastery, 100);
    min += MathMulDiv(bmin, c, 100);
    max += MathMulDiv(bmax, c, 100);
  }
  // Colour 3 stands in when neither the skill's element nor the weapon step gave one.
  if (colour == 0) colour = 3;
  Draw(min, max, colour, x1, y, x2);
}

void Damage12(Unit* unit, Skill*, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  i32 min = 0, max = 0, colour = 0;
  SkillDescAddSkillElementalDamage(unit, row, level, &min, &max, &colour);
  // At the floor of -90 a tenth is left: 100 becomes 10.
  const i32 p = std::max(Stat(unit, 25), -90);
  min += min * p / 100;
  max += max * p / 100;
  Draw(min, max, colour, x1, y, x2);
}

void Damage13(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  // The row's first formula travels as the callback's first extra value and arrives in
  // SkillDescCalcThrowDamage as its percentage.
  ArmsDamage(skill, row, unit, level, ThrowCallback, SkillsEvalCalc(unit, row->nCalc1, Id(row), level), 0, x1, y, x2,
             true);
}

void Damage14(Unit* unit, Skill* skill, const SkillsRecord* row, i32, i32 x1, i32 y, i32 x2) {
  i32 min = 0, max = 0, colour = 0;
  // Passing 0 for srcDam makes the weapon code use the row's own share.
  SkillDescCalcWeaponDamage(unit, 0, &min, &max, &colour, 0, skill, 0, nullptr, 0);
  const i32 p = Id(row) >= 0 && Id(row) < sgtDataTables.nNumSkills ? row->nParam5 : 0;
  min += min * p / 100;
  max += max * p / 100;
  // Added after the nParam5 percentage, which therefore raises weapon damage alone.
  SkillDescAddElementalStatDamage(unit, &min, &max, &colour, skill);
  Draw(min, max, colour, x1, y, x2);
}

// The kick's damage and the skill's physical minimum, both raised by p.
void Kick(Unit* unit, const SkillsRecord* row, i32 level, i32 p, i32 withBonus, i32* min, i32* max) {
  i32 kmin = 0, kmax = 0, p2 = p;
  // The kick receives p2 by address, so its half uses whatever value comes back, while the skill's
  // half keeps p. A kick of 20 at 50 percent plus a skill minimum of 10 at 30 percent gives 20 +
  // 10 + 10 + 3 = 43.
  SkillsGetKickDamage(unit, &kmin, &kmax, &p2);
  const i32 smin = Floor256(SkillsGetMinDamage(unit, Id(row), level, withBonus));
  const i32 smax = Floor256(SkillsGetMaxDamage(unit, Id(row), level, withBonus));
  *min = kmin + MathMulDiv(kmin, p2, 100) + smin + MathMulDiv(smin, p, 100);
  *max = kmax + MathMulDiv(kmax, p2, 100) + smax + MathMulDiv(smax, p, 100);
}

void Damage15(Unit* unit, Skill*, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  // Charge percentages and the skill's own are added, not compounded. A nonzero sum gives colour
  // 3, which charge elemental damage may still replace.
  const i32 p = SkillDescGetChargeDamagePercent() + SkillsGetParam12ByLevel(Id(row), level);
  i32 colour = p != 0 ? 3 : 0, min = 0, max = 0;
  Kick(unit, row, level, p, 1, &min, &max);
  SkillDescAddChargeElementalDamage(unit, &min, &max, &colour);
  Draw(min, max, colour, x1, y, x2);
}

void Damage16(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  i32 colour = static_cast<i32>(ElementColour(row)), min = 0, max = 0;
  Kick(unit, row, level, SkillDescGetChargeDamagePercent(), 0, &min, &max);
  // The formula's percentage compounds with the charge percentage already inside Kick, and it is
  // applied before elemental damage so that the latter stays out of it.
  const i32 c = SkillsEvalCalc(unit, row->nCalc1, Id(row), level);
  min += MathMulDiv(min, c, 100);
  max += MathMulDiv(max, c, 100);
  Unit* wield = unit->pInventory ? INVENTORYGetWieldItem(unit->pInventory) : nullptr;
  Unit* other = nullptr;
  if (unit->pInventory) INVENTORYGetSecondaryArmItem(unit->pInventory, &other);
  // The wielded weapon's stats are taken off before the elemental stats are read, so they do not
  // count towards a kick. The result records whether this call did so, and only then is the list
  // switched on again.
  const bool wieldOff = SwitchOff(unit, wield);
  if (other != wield) SwitchOff(unit, other);
  SkillDescAddElementalStatDamage(unit, &min, &max, &colour, skill);
  if (wieldOff) StatsSetItemListActive(unit, wield, 1);
  Draw(min, max, colour, x1, y, x2);
}

// Shows weapon damage and the skill's elemental damage as two lines. The weapon is taken at full
// share, so nSrcDam plays no part; the terms flag decides whether the description formulas
// contribute.
void Damage17(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2, bool terms) {
  const Terms t = terms ? DescTerms(unit, row, level) : Terms{0, 0};
  i32 wmin = 0, wmax = 0, wcolour = 0;
  SkillDescCalcWeaponDamage(unit, t.percent, &wmin, &wmax, &wcolour, t.flat, skill, 128, nullptr, 0);
  SkillDescAddElementalStatDamage(unit, &wmin, &wmax, &wcolour, skill);
  i32 emin = 0, emax = 0, ecolour = 0;
  SkillDescAddSkillElementalDamage(unit, row, level, &emin, &emax, &ecolour);
  Split(wmin, wmax, static_cast<u32>(wcolour), emin, emax, static_cast<u32>(ecolour), x1, y, x2);
}
// This wrapper and the next fix the terms flag, giving both forms the signature the table needs.
void Damage17Terms(Unit* u, Skill* s, const SkillsRecord* r, i32 l, i32 x1, i32 y, i32 x2) {
  Damage17(u, s, r, l, x1, y, x2, true);
}
void Damage23(Unit* u, Skill* s, const SkillsRecord* r, i32 l, i32 x1, i32 y, i32 x2) {
  Damage17(u, s, r, l, x1, y, x2, false);
}

void Damage19(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  if (UnitCanDualWield(unit)) return Damage1(unit, skill, row, level, x1, y, x2);
  const Terms t = DescTerms(unit, row, level);
  i32 min = 0, max = 0, colour = 0;
  // With srcDam 0 the row's share scales the weapon part and leaves elemental stats whole. Nothing
  // of the skill's own damage is added, unlike in Damage7.
  SkillDescCalcFullWeaponDamage(unit, &min, &max, &colour, t.percent, t.flat, skill, 0, nullptr);
  Draw(min, max, colour, x1, y, x2);
}

void Damage20(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  if (!UnitCanDualWield(unit)) return Damage7(unit, skill, row, level, x1, y, x2);
  const Terms t = DescTerms(unit, row, level);
  // The final false leaves the skill's elemental damage out of both arms; the single-weapon path
  // above includes it.
  ArmsDamage(skill, row, unit, level, FullWeaponCallback, t.percent, t.flat, x1, y, x2, false);
}

void Damage21(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  Unit* weapon = unit->pInventory ? INVENTORYGetWieldItem(unit->pInventory) : nullptr;
  // Nothing is drawn unless the wielded item can be thrown.
  if (!weapon || !ITEMSIsThrowable(weapon)) return;
  const ItemsRecord* irow = DataTablesGetItemsRecord(weapon->dwClassId);
  i32 p = 0;
  if (irow && irow->nStrbonus) p += Stat(unit, 0) * irow->nStrbonus / 100;
  if (irow && irow->nDexbonus) p += Stat(unit, 2) * irow->nDexbonus / 100;
  p = std::max(p + Stat(unit, 25), -90);
  i32 min = Stat(unit, 159), max = Stat(unit, 160);
  min += min * (Stat(unit, 18) + p) / 100;
  max += max * (Stat(unit, 17) + p) / 100;
  // The item-type bonus needs the throw bonus state and compounds with the percentages above: 10
  // at 50 percent is 15, and a bonus of 20 makes it 18.
  const i32 bonus = UnitHasState(unit, kThrowBonusState) ? SkillsGetItemTypeBonus(unit, weapon, skill, 1) : 0;
  min += MathMulDiv(min, bonus, 100);
  max += MathMulDiv(max, bonus, 100);
  // Placed before the share is taken, so the unit's elemental stats are scaled by nSrcDam along
  // with the throw. The skill's elemental damage comes after it and is not.
  SkillDescAddOneElementStatDamage(row->nEType, unit, &min, &max);
  max = std::max(max, min);
  min = MathMulDiv(min, row->nSrcDam, 128);
  max = MathMulDiv(max, row->nSrcDam, 128);
  i32 colour = 0;
  SkillDescAddSkillElementalDamage(unit, row, level, &min, &max, &colour);
  Draw(min, max, colour, x1, y, x2);
}

// Takes the row's share of the throw damage and keeps the skill's elemental damage on a line of
// its own.
void Damage22(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32 x1, i32 y, i32 x2) {
  i32 tmin = 0, tmax = 0, tcolour = 0;
  SkillDescCalcThrowDamage(unit, &tmin, &tmax, &tcolour, 0, 0, skill, 0, nullptr);
  tmin = MathMulDiv(tmin, row->nSrcDam, 128);
  tmax = MathMulDiv(tmax, row->nSrcDam, 128);
  i32 emin = 0, emax = 0, ecolour = 0;
  SkillDescAddSkillElementalDamage(unit, row, level, &emin, &emax, &ecolour);
  Split(tmin, tmax, static_cast<u32>(tcolour), emin, emax, static_cast<u32>(ecolour), x1, y, x2);
}

// ---- attack-rating functions ----

void Attack1(Unit* unit, Skill* skill, const SkillsRecord*, i32 level, i32* r1, i32* c1, i32*, i32*) {
  // Fills the first rating only; the second keeps the caller's zero, which makes the panel draw
  // one number.
  SkillDescCalcAttackRating(unit, nullptr, r1, c1, level, skill);
}

void Attack2(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32* r1, i32* c1, i32* r2, i32* c2) {
  if (!UnitCanDualWield(unit)) return Attack1(unit, skill, row, level, r1, c1, r2, c2);
  i32 main[3] = {0, 0, 0}, other[3] = {0, 0, 0};
  // The level has to go in as the second extra value, where the rating callback expects it. That
  // callback writes the colour to its second output, so the colours are read from index 1, not 2.
  // With a single weapon the second rating stays 0.
  SkillDescForEachArmWeapon(unit, main, other, SkillDescAttackRatingForArm, 0, level, skill, level);
  *r1 = main[0];
  *c1 = main[1];
  *r2 = other[0];
  *c2 = other[1];
}

void Attack3(Unit* unit, Skill* skill, const SkillsRecord*, i32 level, i32* r1, i32* c1, i32*, i32*) {
  SkillDescCalcAttackRatingPlain(unit, nullptr, r1, c1, level, skill);
}

// Shows the other arm's rating alone by moving it into the first slot. Without a second weapon
// that rating is 0, so the panel draws none.
void Attack4(Unit* unit, Skill* skill, const SkillsRecord* row, i32 level, i32* r1, i32* c1, i32* r2, i32* c2) {
  if (!UnitCanDualWield(unit)) return;
  Attack2(unit, skill, row, level, r1, c1, r2, c2);
  *r1 = *r2;
  *c1 = *c2;
  *r2 = *c2 = 0;
}

// Takes the base rating with the wielded weapon's stats off, then restores the weapon before
// reading the percentages, so its share of stat 119 still counts.
void Attack5(Unit* unit, Skill*, const SkillsRecord* row, i32 level, i32* r1, i32* c1, i32*, i32*) {
  Unit* weapon = unit->pInventory ? INVENTORYGetWieldItem(unit->pInventory) : nullptr;
  i32 applied = 0;
  Unit* owner = weapon && weapon->pStatList ? StatsGetUnitParentListOwner(weapon, &applied) : nullptr;
  if (weapon && weapon->pStatList) StatsSetItemListActive(unit, weapon, 0);
  i32 rating = PlayerCalcAttackRating(unit);
  if (weapon && weapon->pStatList) {
    // A list that belonged to a unit gets its former applied flag back. One without an owner is
    // detached instead of staying linked through this call.
    if (owner)
      StatsSetItemListActive(unit, weapon, applied);
    else
      StatsRemoveItemStats(unit, weapon);
  }
  i32 colour = 0;
  i32 percent = Stat(unit, 119) + SkillsGetToHit(unit, Id(row), level);
  if (SkillsRowHasFlag(row, 3) && Stat(unit, 325) != 0) {
    percent += Stat(unit, 325);
    colour = 3;
  }
  rating += rating * percent / 100;
  if (StatsUnitHasAttblueState(unit)) colour = 3;
  if (StatsUnitHasAttredState(unit)) colour = 1;
  *r1 = rating;
  *c1 = colour;
}

// Slots by the description row's damage number: 0 and 25-35 show nothing.
constexpr SkillDescDamageFunc SkillDescDamageFuncTable[SKILLDESC_DAMAGE_SLOTS] = {
    nullptr,       Damage1,  Damage2,  Damage3,  Damage4,  Damage5,       Damage6,  Damage7,  Damage8,
    Damage9,       Damage10, Damage11, Damage12, Damage13, Damage14,      Damage15, Damage16, Damage17Terms,
    Damage7,       Damage19, Damage20, Damage21, Damage22, Damage23,      Damage5,
};
// Slots by the description row's attack number: 0 and 6-17 show nothing.
constexpr SkillDescAttackFunc SkillDescAttackFuncTable[SKILLDESC_ATTACK_SLOTS] = {
    nullptr, Attack1, Attack2, Attack3, Attack4, Attack5,
};

// Null stands for a missing skill row or a description number outside the table, and callers draw
// nothing then.
const SkillDescRecord* DescRow(const SkillsRecord* row) {
  if (!row || row->nSkilldesc < 0 || row->nSkilldesc >= sgtDataTables.nNumSkillDesc) return nullptr;
  return &sgtDataTables.ptSkillDesc[row->nSkilldesc];
}

i32 ScreenX(i32 x) { return x + UIGetPanelOffsetX(); }
i32 ScreenY(i32 y) {
  // Layout positions assume a height of 480, so extra height moves them down: at 600 a position
  // gains 120 besides the panel offset.
  i32 w = 640, h = 480;
  ClientGetScreenSize(&w, &h);
  return y + UIGetPanelOffsetY() + h - 480;
}

void AdjustLayout() {
  if (gLayoutAdjusted) return;
  // Set before the language test, so the language at the first call settles the layout for the
  // rest of the run.
  gLayoutAdjusted = true;
  const int language = StringTableGetLanguage();
  if (language < 6 || language > 9) return;
  // Languages 6 to 9 get both skill names one unit higher and a wider gap between stacked values.
  gLayout[0].y -= 1;
  gLayout[6].y -= 1;
  gUpperOffset = 7;
}

// Values pass through here and reach the recorder at their final position. Names and labels are
// drawn directly and are not recorded.
void Centred(const char16_t* text, i32 x1, i32 y, i32 x2, u32 colour) {
  Record(text, y, colour);
  DrawTextCentered(x1, y, x2, text, colour);
}

}  // namespace

// Null covers both an out-of-range number and an empty slot, so callers need one test.
SkillDescDamageFunc SkillDescGetDamageFunc(i32 slot) {
  return slot >= 0 && slot < SKILLDESC_DAMAGE_SLOTS ? SkillDescDamageFuncTable[slot] : nullptr;
}
SkillDescAttackFunc SkillDescGetAttackFunc(i32 slot) {
  return slot >= 0 && slot < SKILLDESC_ATTACK_SLOTS ? SkillDescAttackFuncTable[slot] : nullptr;
}

void SkillDescPanelSetRecorder(SkillDescPanelRecorder recorder) { gRecorder = recorder; }

void SkillDescFormatDamageRange(char16_t* out, u32 size, i32 min, i32 max) {
  char b[48];
  // Plain numbers below 10000, rounded thousands from there on: 12345 and 23456 give "12K-23K",
  // and 9500 with 12600 gives "9500-13K".
  if (min < 10000 && max < 10000)
    std::snprintf(b, sizeof(b), "%d-%d", min, max);
  else if (min >= 10000)
    std::snprintf(b, sizeof(b), "%s%dK-%dK", "", (min + 500) / 1000, (max + 500) / 1000);
  else
    std::snprintf(b, sizeof(b), "%s%d-%dK", "", min, (max + 500) / 1000);
  Ascii(out, size, b);
}

void SkillDescDrawDamageRange(i32 min, i32 max, u32 colour, i32 x1, i32 y, i32 x2) {
  // A range never shows equal or inverted ends: 5-5 is drawn as "5-6".
  if (max <= min) max = min + 1;
  char16_t text[48];
  SkillDescFormatDamageRange(text, 48, min, max);
  const i32 w = VqWinGetTextWidth(text);
  // The width is taken before a font is chosen here, and 11/7 of it must fit the box. In a box 44
  // wide a width of 28 gives 44 and fits; 29 gives 45 and switches to font 6, one unit higher.
  if (w * 11 / 7 > x2 - x1) {
    VqWinSetFont(6);
    y -= 1;
  } else {
    VqWinSetFont(1);
  }
  Centred(text, x1, y, x2, colour);
}

// Both values share one box. The lower sits 2 below its position and the upper gUpperOffset above,
// normally 8 apart.
void SkillDescDrawTwoValues(const char16_t* text1, const char16_t* text2, i32 x1, i32 y, i32 x2, u32 colour1,
                            u32 colour2) {
  VqWinSetFont(6);
  Centred(text1, x1, y - gUpperOffset, x2, colour1);
  Centred(text2, x1, y + 2, x2, colour2);
}

void SkillDescDrawValue(i32 value, u32 colour, i32 x1, i32 y, i32 x2) {
  char b[16];
  std::snprintf(b, sizeof(b), "%d", value);
  char16_t text[16];
  Ascii(text, 16, b);
  // From 1000 upwards, and for four digits or more, font 0 is used instead of font 1.
  VqWinSetFont(value < 1000 ? 1 : 0);
  Centred(text, x1, y, x2, colour);
}

// Draws one block, with b as the index of its first layout entry, 0 or 6. Without a skill row or
// description row nothing is drawn, not even the name.
void SkillDescDrawPanelSkill(Unit* unit, Skill* skill, i32 b) {
  const SkillsRecord* row = SkillsGetSkillsTxt(skill);
  const SkillDescRecord* desc = DescRow(row);
  if (!row || !desc) return;
  const i32 level = SkillsGetLevel(unit, skill, 1);
  const i32 id = SkillsGetSkillId(skill);
  VqWinSetFont(6);
  char16_t name[33];
  // Copied because the name is upper-cased in place; the terminator is written by hand in case the
  // text fills all 32 characters.
  Unicode::strncpy(name, T(SkillDescGetAltStringId(id)), 32);
  name[32] = 0;
  UITextToUpper(name);
  const LayoutRow* l = &gLayout[b];
  DrawTextCentered(ScreenX(l[0].x1), ScreenY(l[0].y), ScreenX(l[0].x2), name, 0);
  const i32 reason = ClientSkillCheckUsable(unit, skill);
  // Any other reason leaves just the name: both function pointers become null and the figures are
  // skipped.
  const bool shown = reason == 0 || reason == 1 || reason == 6 || reason == 8;
  const SkillDescDamageFunc damage = shown ? SkillDescGetDamageFunc(desc->nDescDam) : nullptr;
  const SkillDescAttackFunc attack = shown ? SkillDescGetAttackFunc(desc->nDescAtt) : nullptr;
  if (damage) {
    DrawTextCentered(ScreenX(l[1].x1), ScreenY(l[1].y), ScreenX(l[1].x2), T(4061), 0);
    damage(unit, skill, row, level, ScreenX(l[2].x1), ScreenY(l[2].y), ScreenX(l[2].x2));
  }
  if (!attack) return;
  i32 r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  attack(unit, skill, row, level, &r1, &c1, &r2, &c2);
  // Two zero ratings mean the attack function had nothing to show, so the label is left out too.
  if (r1 == 0 && r2 == 0) return;
  // Set again because drawing the damage may have changed the font.
  VqWinSetFont(6);
  char16_t label[201];
  SkillDescFormatString(label, 201, id == 0 ? 4065 : 4063, "s", name);
  char16_t* rest = nullptr;
  const i32 x1 = ScreenX(l[3].x1), y = ScreenY(l[3].y), x2 = ScreenX(l[3].x2);
  // The split works on the label buffer itself, leaving the first line there and pointing rest at
  // the second. The two lines then sit 4 above and 4 below the normal position.
  if (TextSplitAtLineBreak(label, &rest)) {
    DrawTextCentered(x1, y - 4, x2, label, 0);
    DrawTextCentered(x1, y + 4, x2, rest, 0);
  } else {
    DrawTextCentered(x1, y, x2, label, 0);
  }
  const i32 vx1 = ScreenX(l[5].x1), vy = ScreenY(l[5].y), vx2 = ScreenX(l[5].x2);
  if (r2 != 0) {
    char a[16], bb[16];
    std::snprintf(a, sizeof(a), "%d", r1);
    std::snprintf(bb, sizeof(bb), "%d", r2);
    char16_t t1[16], t2[16];
    Ascii(t1, 16, a);
    Ascii(t2, 16, bb);
    SkillDescDrawTwoValues(t1, t2, vx1, vy, vx2, static_cast<u32>(c1), static_cast<u32>(c2));
  } else if (r1 != 0) {
    SkillDescDrawValue(r1, static_cast<u32>(c1), vx1, vy, vx2);
  }
}

void SkillDescDrawPanelSkills(Unit* unit) {
  // Has to precede the drawing, since it shifts the name entries that both blocks read.
  AdjustLayout();
  if (!unit) return;
  SkillDescDrawPanelSkill(unit, UnitGetLeftSkill(unit), 0);
  SkillDescDrawPanelSkill(unit, UnitGetRightSkill(unit), 6);
}

// Runs the same attack function as the panel but skips the usability check and draws nothing. Only
// the first rating is returned: the main arm's for Attack2, the other arm's for Attack4.
i32 SkillDescGetPanelAttackRating(Unit* unit, i32 left) {
  if (!unit) return 0;
  Skill* skill = left ? UnitGetLeftSkill(unit) : UnitGetRightSkill(unit);
  const SkillsRecord* row = SkillsGetSkillsTxt(skill);
  const SkillDescRecord* desc = DescRow(row);
  if (!row || !desc) return 0;
  const SkillDescAttackFunc attack = SkillDescGetAttackFunc(desc->nDescAtt);
  if (!attack) return 0;
  i32 r1 = 0, c1 = 0, r2 = 0, c2 = 0;
  attack(unit, skill, row, SkillsGetLevel(unit, skill, 1), &r1, &c1, &r2, &c2);
  return r1;
}
