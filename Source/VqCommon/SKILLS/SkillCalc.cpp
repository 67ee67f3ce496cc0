/*
 * Computes the numbers of a skill for a unit and level from its table row: parameters, mana,
 * to-hit, damage and durations, plus item type bonuses read from the unit's stats. A formula is
 * found by its offset and run by Evaluate, which hands FormulaEvaluate a CalcContext; parameter
 * codes inside the formula come back through Resolve to ParamOfRow, and function calls through
 * kFunctions. ParamOfRow can itself start another formula, so the path is recursive, and the
 * thread's nesting count ends it. Damage and length functions run formulas too, through Percent.
 * Sums are made in 64 bits and wrapped to 32.
 */
#include "VqCommon/SKILLS/SkillCalc.h"

#include <atomic>
#include <cstddef>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/INVENTORY/InventoryPlace.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/SKILLS/Skills.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/PlayerAttack.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Lives on Evaluate's stack for one evaluation and reaches the callbacks as a void pointer, so
// nothing may keep its address afterwards.
struct CalcContext {
  Unit* unit;
  i32 skill;
  i32 level;
  const SkillsRecord* row;  // of the skill, null for a bad id
};

// Declared ahead because Resolve calls it, while its body stands in the second unnamed namespace
// below.
i32 ParamOfRow(const SkillsRecord* r, Unit* unit, i32 code, i32 skillId, i32 level);

// Param1..Param8 stand side by side in the record.
static_assert(offsetof(SkillsRecord, nParam8) == offsetof(SkillsRecord, nParam1) + 7 * sizeof(i32));
// k runs from 0 to 7 and is not checked, so callers must keep it in range; k 2 reads nParam3.
// Copying bytes avoids indexing past nParam1 as if it were an array.
i32 Param(const SkillsRecord* r, i32 k) {
  i32 v;
  std::memcpy(&v, reinterpret_cast<const u8*>(r) + offsetof(SkillsRecord, nParam1) + k * sizeof(i32), sizeof v);
  return v;
}

// The nesting count of the skill and missile formulas (see SkillsFormulaNest).
thread_local i32 t_depth = 0;
// One bit a skill row: its nesting was cut once and said so.
std::atomic<u32> g_deepLogged[(MAX_SKILLS + 31) / 32];

// To be asked before a SkillsFormulaNest is made: at depth 8 the ninth nest is refused. A skill id
// outside the table is refused as well, just without a log line, since it has no bit.
bool TooDeep(i32 skill) {
  if (t_depth < SKILL_CALC_MAX_DEPTH) return false;
  if (skill >= 0 && skill < MAX_SKILLS) {
    const u32 bit = 1u << (skill & 31);
    // fetch_or returns the word as it was before, so one thread alone sees the bit clear and logs.
    // Skill 37 uses bit 5 of word 1. Relaxed order is enough because the bit guards no other data.
    if (!(g_deepLogged[skill >> 5].fetch_or(bit, std::memory_order_relaxed) & bit))
      LogPrintf("Skills: formulas of skill %d nest deeper than %d; the inner value is 0\n", skill,
                SKILL_CALC_MAX_DEPTH);
  }
  return true;
}

// Integer arithmetic of the table values wraps like the 32-bit machine's.
i32 Wrap(i64 v) { return static_cast<i32>(static_cast<u32>(static_cast<u64>(v))); }
// The mask keeps the shift within 0..31, as a wider or negative one is undefined in C++; a shift
// of 33 acts as 1. Shifting the unsigned value lets overflow wrap.
i32 Shl(i32 v, i32 shift) { return static_cast<i32>(static_cast<u32>(v) << (shift & 31)); }

const SkillsRecord* Row(i32 skill) { return DataTablesGetSkillsRecord(skill); }

// Level 1 gives a itself; a 10, b 3 at level 4 give 19. The product is 64 bits wide so that it
// cannot overflow before Wrap.
i32 Linear(i32 a, i32 b, i32 level) { return level < 1 ? 0 : Wrap(static_cast<i64>(a) + i64{level - 1} * b); }
// Adds a floor to the curve: below level 1 this is 0, where SkillsGetDiminishingParam would still
// give its starting value.
i32 Diminishing(i32 a, i32 b, i32 level) { return level < 1 ? 0 : SkillsGetDiminishingParam(level, a, b); }

// Tells a column without a formula from a formula whose result is 0, which the value of
// SkillsEvalCalc alone cannot do.
bool HasCode(i32 calc) {
  i32 length = 0;
  return DataTablesGetSkillCode(calc, &length) != nullptr;
}

// Raises v by the formula's percentage: v 200 with a result of 50 gives 300, and a negative result
// lowers it. Without a formula, or with a result of 0, v comes back unchanged.
i32 Percent(i32 v, i32 calc, Unit* unit, i32 skill, i32 level) {
  if (!HasCode(calc)) return v;
  const i32 p = SkillsEvalCalc(unit, calc, skill, level);
  return p ? Wrap(static_cast<i64>(v) + MathMulDiv(v, p, 100)) : v;
}

// ---- formula functions ----

i32 FnMin(i32 a, i32 b, i32, void*) { return a < b ? a : b; }
i32 FnMax(i32 a, i32 b, i32, void*) { return a > b ? a : b; }

// Both ends are included: a 3 and b 7 give a span of 5, and the roll over it is added to a. It
// draws on the unit's own seed; without a unit the result is a.
i32 FnRand(i32 a, i32 b, i32, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  if (!c) return 0;
  if (a >= b) return a;
  // The span is taken in 64 bits because b - a + 1 can exceed an i32 when a is far below zero. A
  // span that SeedRoll's i32 argument cannot hold falls back to a.
  const i64 span = static_cast<i64>(b) - a + 1;
  if (span > 0x7FFFFFFF || !c->unit) return a;
  return Wrap(a + static_cast<i64>(SeedRoll(&c->unit->tSeed, static_cast<i32>(span))));
}

// Reads a code of another skill at the level the unit has in it, bonuses included, not at the
// level of the running formula. A unit without the skill gives level 0: curve codes such as 0 then
// yield 0, while the plain columns 8..15 still read.
i32 FnSkill(i32 id, i32 code, i32, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  if (!c) return 0;
  const Skill* s = c->unit ? SkillsGetUnitSkill(c->unit, id) : nullptr;
  const i32 level = s ? SkillsGetLevel(c->unit, s, 1) : 0;
  return SkillsGetParamByCode(c->unit, code, id, level);
}

// Reads a missile at the level of the running skill. It opens a nest of its own because missile
// numbers can lead back into skill formulas, and a cycle between the two must count toward the
// limit.
i32 FnMiss(i32 missile, i32 code, i32, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  if (!c || TooDeep(c->skill)) return 0;
  SkillsFormulaNest nest;
  return MissilesGetParamByCode(nullptr, c->unit, code, missile, c->level);
}

// Mode 1 reads the base stat, any other mode the full one. The mode has no effect on a player's
// stat 19, and an id outside the stat table gives 0.
i32 FnStat(i32 stat, i32 mode, i32, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  if (!c || !c->unit || stat < 0 || stat >= sgtDataTables.nNumItemStatCost) return 0;
  // The attack rating is a player's; other units read their stat, so a
  // table formula never halts on a monster.
  if (stat == 19 && c->unit->eType == UNIT_PLAYER) return PlayerCalcAttackRating(c->unit);
  return mode == 1 ? StatsGetUnitBaseStat(c->unit, stat, 0) : StatsGetUnitStat(c->unit, stat, 0);
}

// Works in two steps: levelCode is read on the running skill, and its value becomes the level at
// which code is read on skill id. With levelCode 16 at level 5, code 0 gives Param1 + 4 * Param2
// of skill id.
i32 FnSkLvl(i32 id, i32 levelCode, i32 code, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  if (!c) return 0;
  const i32 v = SkillsGetParamByCode(c->unit, levelCode, c->skill, c->level);
  return SkillsGetParamByCode(c->unit, code, id, v);
}

// The entries carry no names, only a position and an argument count, so their order is part of the
// formula format. Evaluate passes the table length as a plain 7, which must change along with the
// table.
const FormulaFunction kFunctions[] = {
    {FnMin, 2}, {FnMax, 2}, {FnRand, 2}, {FnSkill, 2}, {FnMiss, 2}, {FnStat, 2}, {FnSkLvl, 3},
};

i32 Resolve(i32 code, void* context) {
  auto* c = static_cast<CalcContext*>(context);
  return ParamOfRow(c->row, c->unit, code, c->skill, c->level);
}

// The depth test comes before the nest, and the nest's destructor restores the count on return.
// Null code gives 0 without touching the count.
i32 Evaluate(const u8* code, i32 length, Unit* unit, i32 skill, i32 level) {
  if (!code || TooDeep(skill)) return 0;
  SkillsFormulaNest nest;
  // The row is looked up once here, so the parameter codes of the formula need no lookup of their
  // own.
  CalcContext c{unit, skill, level, Row(skill)};
  return FormulaEvaluate(code, length, Resolve, kFunctions, 7, &c);
}

// k is 0..2 and unchecked. A skill without a description and a missile id without a record both
// give -1.
i32 DescMissile(i32 skill, i32 k) {
  const SkillDescRecord* d = SkillsGetSkillDescRecord(skill);
  if (!d) return -1;
  const i32 m = d->nDescMissile[k];
  return DataTablesGetMissileRecord(m) ? m : -1;
}

// Elemental numbers of a description missile: 0 min, 1 max, 2 length.
i32 DescMissileValue(Unit* unit, i32 skill, i32 k, i32 what, i32 level) {
  if (level < 1) return 0;
  const i32 m = DescMissile(skill, k);
  if (m < 0) return 0;
  if (what == 0) return MissilesGetElementalMinDamage(nullptr, unit, m, level);
  if (what == 1) return MissilesGetElementalMaxDamage(nullptr, unit, m, level);
  return MissilesGetElementalLength(nullptr, unit, m, level);
}

// Gives the offset of a formula, not its value. The default stands for code 72, so the caller must
// have ruled out codes below 54 and above 72 first.
i32 FormulaColumn(const SkillsRecord* r, i32 code) {
  switch (code) {
    case 54: return r->nAuralencalc;
    case 55: return r->nCalc1;
    case 56: return r->nCalc2;
    case 57: return r->nCalc3;
    case 58: return r->nCalc4;
    case 59: return r->nAurarangecalc;
    case 60: return r->nAurastatcalc1;
    case 61: return r->nAurastatcalc2;
    case 62: return r->nAurastatcalc3;
    case 63: return r->nAurastatcalc4;
    case 64: return r->nAurastatcalc5;
    case 65: return r->nAurastatcalc6;
    case 66: return r->nPassivecalc1;
    case 67: return r->nPassivecalc2;
    case 68: return r->nPassivecalc3;
    case 69: return r->nPassivecalc4;
    case 70: return r->nPassivecalc5;
    case 71: return r->nPetmax;
    default: return r->nSkpoints;
  }
}

// The largest positive value among the unit's layers of the stat whose layer
// is a type the item belongs to.
i32 BestTypeLayer(Unit* unit, Unit* item, i32 stat) {
  if (!unit || !item) return 0;
  // Room for 64 layers; the second bound in the loop keeps it inside the array should the returned
  // count be larger.
  StatEntry entries[64];
  const i32 n = StatsGetUnitStatEntries(unit, stat, entries, 64);
  i32 best = 0;
  // Takes the largest value, not the sum. The cheap value test comes first, so ITEMSIsA runs just
  // for layers that would beat the best so far; negative values lose to the starting 0.
  for (i32 i = 0; i < n && i < 64; ++i)
    if (entries[i].nValue > best && ITEMSIsA(item, entries[i].wLayer)) best = entries[i].nValue;
  return best;
}

}  // namespace

// ---- formulas and parameters ----

i32 SkillsEvalCalc(Unit* unit, i32 calc, i32 skillId, i32 level) {
  i32 length = 0;
  const u8* code = DataTablesGetSkillCode(calc, &length);
  return Evaluate(code, length, unit, skillId, level);
}

// Same context and nesting as SkillsEvalCalc, but the offset points into the description code.
// Offsets of the two code tables are not interchangeable.
i32 SkillsEvalDescCalc(Unit* unit, i32 calc, i32 skillId, i32 level) {
  i32 length = 0;
  const u8* code = DataTablesGetSkillDescCode(calc, &length);
  return Evaluate(code, length, unit, skillId, level);
}

i32 SkillsEvalCalcDepth() { return t_depth; }
// Does not test the limit itself; the caller does that first. The count belongs to the thread, so
// a nest must end on the thread that opened it.
SkillsFormulaNest::SkillsFormulaNest() { ++t_depth; }
SkillsFormulaNest::~SkillsFormulaNest() { --t_depth; }

i32 SkillsGetParamByCode(Unit* unit, i32 code, i32 skillId, i32 level) {
  return ParamOfRow(Row(skillId), unit, code, skillId, level);
}

namespace {

// Codes fall into groups: 0..7 level curves, 8..15 raw columns, 16 the level, 17..53 computed
// numbers, 54..72 formula columns of the same row. The range check at the top also protects the
// default of FormulaColumn.
i32 ParamOfRow(const SkillsRecord* r, Unit* unit, i32 code, i32 skillId, i32 level) {
  if (!r || code < 0 || code > SKILL_CALC_MAX_CODE) return 0;
  // The columns and the level first: most formulas read only these.
  if (code >= 8 && code <= 15) return Param(r, code - 8);
  if (code == 16) return level;
  switch (code) {
    case 0: return Linear(r->nParam1, r->nParam2, level);
    case 1: return Diminishing(r->nParam1, r->nParam2, level);
    case 2: return Linear(r->nParam3, r->nParam4, level);
    case 3: return Diminishing(r->nParam3, r->nParam4, level);
    case 4: return Linear(r->nParam5, r->nParam6, level);
    case 5: return Diminishing(r->nParam5, r->nParam6, level);
    case 6: return Linear(r->nParam7, r->nParam8, level);
    // Calls the curve without the floor of Diminishing: at level 0 this code gives nParam7, or
    // nParam8 if that is lower, where codes 1, 3 and 5 give 0.
    case 7: return SkillsGetDiminishingParam(level, r->nParam7, r->nParam8);
    // The shift turns 1/256 units into whole points; codes 38 and 39 return the same numbers
    // unshifted.
    case 17: return SkillsGetElementalMinDamage(unit, skillId, level, 0) >> 8;
    case 18: return SkillsGetElementalMaxDamage(unit, skillId, level, 0) >> 8;
    case 19: case 51: return SkillsGetElementalLength(unit, skillId, level, 0);
    case 20: return SkillsGetToHit(unit, skillId, level);
    // The level is tested here because SkillsGetManaCost does not: at level 0 it would give nMana
    // - nLvlmana.
    case 21: return level < 1 ? 0 : SkillsGetManaCost(skillId, level) >> 8;
    case 22: {
      if (level < 1) return 0;
      const i32 base = Wrap(i64{level - 1} * r->nLvlmana + r->nMana);
      // Multiplying before halving keeps the half: a base of 3 gives 37. With nMana 4, nLvlmana 2
      // and nManashift 8, level 3 has base 8 and the result is 100.
      return Shl(Wrap(i64{base} * 25 / 2), r->nManashift) >> 8;
    }
    case 23: case 24: case 25: return SkillsGetPassiveItemTypeBonus(unit, skillId, level, code - 23);
    case 26: case 27: case 28: case 29: case 30: case 31: case 32: case 33: case 34:
      // Three codes per description missile: minimum, maximum, length. Code 30 is the maximum of
      // the second missile. Damage is shifted to whole points, length is not.
      return (code - 26) % 3 == 2 ? DescMissileValue(unit, skillId, (code - 26) / 3, 2, level)
                                  : DescMissileValue(unit, skillId, (code - 26) / 3, (code - 26) % 3, level) >> 8;
    case 35: case 36: case 37: {
      const MissilesRecord* m = DataTablesGetMissileRecord(DescMissile(skillId, code - 35));
      // Grows with the level itself, not level - 1: nRange 20 and nLevRange 2 at level 5 give 30.
      return m ? Wrap(m->nRange + i64{level} * m->nLevRange) : 0;
    }
    case 38: return SkillsGetElementalMinDamage(unit, skillId, level, 0);
    case 39: return SkillsGetElementalMaxDamage(unit, skillId, level, 0);
    case 40: return unit ? StatsGetUnitStat(unit, 12, 0) : 0;
    // The level without bonuses, unlike the one FnSkill uses.
    case 41: {
      const Skill* s = unit ? SkillsGetUnitSkill(unit, skillId) : nullptr;
      return s ? SkillsGetLevel(unit, s, 0) : 0;
    }
    case 42: return level < 1 ? 0 : SkillsGetManaCost(skillId, level);
    case 43: case 44: case 45: case 46: case 47: case 48:
      // Two codes per missile, left in 1/256 units: code 46 is the maximum of the second one.
      return DescMissileValue(unit, skillId, (code - 43) / 2, (code - 43) % 2, level);
    case 49: return SkillsGetElementalMinDamage(unit, skillId, level, 1) >> 8;
    case 50: return SkillsGetElementalMaxDamage(unit, skillId, level, 1) >> 8;
    case 52: return SkillsGetElementalMinDamage(unit, skillId, level, 1);
    case 53: return SkillsGetElementalMaxDamage(unit, skillId, level, 1);
    default:
      // Runs with the same skill and level, and Evaluate counts the nest. A column that refers to
      // itself therefore ends with an inner 0 instead of recursing forever.
      return SkillsEvalCalc(unit, FormulaColumn(r, code), skillId, level);
  }
}

}  // namespace

i32 SkillsGetParam1(i32 skillId) { return Row(skillId) ? Row(skillId)->nParam1 : 0; }
i32 SkillsGetParam2(i32 skillId) { return Row(skillId) ? Row(skillId)->nParam2 : 0; }
i32 SkillsGetParam3(i32 skillId) { return Row(skillId) ? Row(skillId)->nParam3 : 0; }
i32 SkillsGetParam4(i32 skillId) { return Row(skillId) ? Row(skillId)->nParam4 : 0; }
i32 SkillsGetParam5(i32 skillId) { return Row(skillId) ? Row(skillId)->nParam5 : 0; }
i32 SkillsGetParam6(i32 skillId) { return Row(skillId) ? Row(skillId)->nParam6 : 0; }

i32 SkillsGetParam12ByLevel(i32 skillId, i32 level) {
  const SkillsRecord* r = Row(skillId);
  return r ? Linear(r->nParam1, r->nParam2, level) : 0;
}
i32 SkillsGetParam34ByLevel(i32 skillId, i32 level) {
  const SkillsRecord* r = Row(skillId);
  return r ? Linear(r->nParam3, r->nParam4, level) : 0;
}
i32 SkillsGetParam56ByLevel(i32 skillId, i32 level) {
  const SkillsRecord* r = Row(skillId);
  return r ? Linear(r->nParam5, r->nParam6, level) : 0;
}

i32 SkillsGetDiminishingParam(i32 level, i32 lo, i32 hi) {
  // A level below 0 would divide by zero at -6 and turn the curve over.
  const i64 l = level < 0 ? 0 : level;
  // The percentage of the way from lo to hi. Level 10 gives 1100 / 16 = 68, so lo 10 and hi 60
  // yield 44. It reaches 100 at level 60 and would pass it later, hence the cap at hi below.
  const i64 q = 110 * l / (l + 6);
  const i64 v = lo + (i64{hi} - lo) * q / 100;
  return Wrap(v < hi ? v : hi);
}

// The level comes before the id, the reverse of SkillsGetParam12ByLevel. Both are i32, so the
// compiler accepts swapped arguments.
i32 SkillsGetDiminishingParam12(i32 level, i32 skillId) {
  const SkillsRecord* r = Row(skillId);
  return r ? Diminishing(r->nParam1, r->nParam2, level) : 0;
}
i32 SkillsGetDiminishingParam34(i32 level, i32 skillId) {
  const SkillsRecord* r = Row(skillId);
  return r ? Diminishing(r->nParam3, r->nParam4, level) : 0;
}
i32 SkillsGetDiminishingParam56(i32 level, i32 skillId) {
  const SkillsRecord* r = Row(skillId);
  return r ? Diminishing(r->nParam5, r->nParam6, level) : 0;
}

// Sums a growth per level whose rate changes after levels 8, 16, 22 and 28. Level 18 with rates 1,
// 2 and 3 gives 7 * 1 + 8 * 2 + 2 * 3 = 29. Level 1 and below add nothing.
i32 SkillsCalcLevelBands(i32 level, i32 b1, i32 b2, i32 b3, i32 b4, i32 b5) {
  if (level <= 1) return 0;
  const i64 l = level;
  i64 v;
  if (l <= 8) {
    v = (l - 1) * b1;
  } else if (l <= 16) {
    v = 7 * i64{b1} + (l - 8) * b2;
  } else if (l <= 22) {
    v = 7 * i64{b1} + 8 * i64{b2} + (l - 16) * b3;
  } else if (l <= 28) {
    v = 7 * i64{b1} + 8 * i64{b2} + 6 * i64{b3} + (l - 22) * b4;
  } else {
    v = 7 * i64{b1} + 8 * i64{b2} + 6 * i64{b3} + 6 * i64{b4} + (l - 28) * b5;
  }
  return Wrap(v);
}

i32 SkillsGetToHit(Unit* unit, i32 skillId, i32 level) {
  const SkillsRecord* r = Row(skillId);
  if (!r || level < 1) return 0;
  // A formula replaces the two columns entirely, even when it yields 0.
  if (HasCode(r->nToHitCalc)) return SkillsEvalCalc(unit, r->nToHitCalc, skillId, level);
  return Linear(r->nToHit, r->nLevToHit, level);
}

// The level is not bounded here. nMana 5, nLvlmana 1 and nManashift 8 at level 3 give 7 * 256 =
// 1792; with nManashift 7 they give 896, which is 3.5 points.
i32 SkillsGetManaCost(i32 skillId, i32 level) {
  const SkillsRecord* r = Row(skillId);
  if (!r) return 0;
  return Shl(Wrap(i64{level - 1} * r->nLvlmana + r->nMana), r->nManashift);
}

i32 SkillsGetManaCostPoints(i32 skillId, i32 level) {
  // Ids come in requests: a bad one costs nothing rather than halting.
  const i32 v = SkillsGetManaCost(skillId, level) >> 8;
  // A negative nLvlmana can push the cost below zero. The clamp is made here; SkillsGetManaCost
  // keeps the sign.
  return v < 0 ? 0 : v;
}

// ---- damage ----

i32 SkillsGetKickBase(Unit* unit, i32 third) {
  // For a player with stats 0 and 2 adding up to 100, x is 80: a quarter gives 20 * 256 = 5120, a
  // third 26 * 256 = 6656.
  i32 x;
  if (unit && unit->eType == UNIT_PLAYER)
    x = Wrap(i64{StatsGetUnitStat(unit, 2, 0)} - 20 + StatsGetUnitStat(unit, 0, 0));
  else
    x = Wrap(3 * i64{unit ? StatsGetUnitStat(unit, 12, 0) : 0});
  // Keeps the result from going negative; x of 1 or 2 still divides down to 0.
  if (x < 1) x = 1;
  return Shl(third ? x / 3 : x / 4, 8);
}

namespace {

// Adds the weapon's share, the flat column and the level bands, then applies the percentage and
// shifts last. There is no level test: the bands are 0 up to level 1, so level 0 starts from the
// same sum as level 1.
i32 PhysicalDamage(Unit* unit, i32 skillId, i32 level, i32 useWeapon, bool max) {
  const SkillsRecord* r = Row(skillId);
  // A bad id gives the range 1 to 2, unshifted, rather than 0.
  if (!r) return max ? 2 : 1;
  // A kick skips the weapon, bands, percentage and nHitShift. The max flag selects a third of the
  // base instead of a quarter.
  if (SkillsRowHasFlag(r, SKILL_FLAG_KICK)) return SkillsGetKickBase(unit, max);
  i64 w = 0;
  if (r->nSrcDam && useWeapon && unit) {
    Unit* weapon = UnitGetWeaponForSkill(unit, 0);
    i32 d;
    // In two-handed state 2 the weapon's own stats 23 and 24 are read instead of the unit's 21 and
    // 22.
    if (weapon && unit->pInventory && INVENTORYGetTwoHandedState(unit, unit->pInventory) == 2)
      d = StatsGetUnitStat(weapon, max ? 24 : 23, 0);
    else
      d = StatsGetUnitStat(unit, max ? 22 : 21, 0);
    // nSrcDam counts in 128ths: 96 with a stat of 40 gives 30.
    w = i64{r->nSrcDam} * d / 128;
  }
  const i32 v = max ? Wrap(w + r->nMaxDam +
                           SkillsCalcLevelBands(level, r->nMaxLevDam1, r->nMaxLevDam2, r->nMaxLevDam3,
                                                r->nMaxLevDam4, r->nMaxLevDam5))
                    : Wrap(w + r->nMinDam +
                           SkillsCalcLevelBands(level, r->nMinLevDam1, r->nMinLevDam2, r->nMinLevDam3,
                                                r->nMinLevDam4, r->nMinLevDam5));
  return Shl(Percent(v, r->nDmgSymPerCalc, unit, skillId, level), r->nHitShift);
}

}  // namespace

i32 SkillsGetMinDamage(Unit* unit, i32 skillId, i32 level, i32 useWeapon) {
  return PhysicalDamage(unit, skillId, level, useWeapon, false);
}
i32 SkillsGetMaxDamage(Unit* unit, i32 skillId, i32 level, i32 useWeapon) {
  return PhysicalDamage(unit, skillId, level, useWeapon, true);
}

i32 SkillsGetElementalMinDamage(Unit* unit, i32 skillId, i32 level, i32 withBonus) {
  const SkillsRecord* r = Row(skillId);
  if (!r || level < 1) return 0;
  // Shifted before the percentage, unlike physical damage, so fractions survive: 3 points at
  // nHitShift 8 are 768, and 50 percent more is 1152, or 4.5 points.
  i32 v = Shl(Wrap(r->nEMin + i64{SkillsCalcLevelBands(level, r->nEMinLev1, r->nEMinLev2, r->nEMinLev3,
                                                        r->nEMinLev4, r->nEMinLev5)}),
              r->nHitShift);
  // The formula is left out for a minimum of at most 256 after the shift, unless nEMinLev1 is set.
  if (v > 256 || r->nEMinLev1 != 0) v = Percent(v, r->nEDmgSymPerCalc, unit, skillId, level);
  // The unit's bonus is taken from the value already raised, so the two compound: 1000 raised by
  // 50 and then 10 percent gives 1650.
  if (withBonus && unit) v = Wrap(i64{v} + SkillsGetElementalPercentBonus(r->nEType, unit, v));
  return v;
}

i32 SkillsGetElementalMaxDamage(Unit* unit, i32 skillId, i32 level, i32 withBonus) {
  const SkillsRecord* r = Row(skillId);
  if (!r || level < 1) return 0;
  i32 v = Shl(Wrap(r->nEMax + i64{SkillsCalcLevelBands(level, r->nEMaxLev1, r->nEMaxLev2, r->nEMaxLev3,
                                                        r->nEMaxLev4, r->nEMaxLev5)}),
              r->nHitShift);
  // Applied whatever the size of the value, without the threshold of the minimum.
  v = Percent(v, r->nEDmgSymPerCalc, unit, skillId, level);
  if (withBonus && unit) v = Wrap(i64{v} + SkillsGetElementalPercentBonus(r->nEType, unit, v));
  return v;
}

i32 SkillsGetElementalLength(Unit* unit, i32 skillId, i32 level, i32) {
  const SkillsRecord* r = Row(skillId);
  if (!r || level < 1) return 0;
  const i64 l = level;
  // Three bands here, the last without an upper end: level 20 with rates 10, 5 and 2 adds 70 + 40
  // + 8 = 118. The result is not shifted.
  i64 bands;
  if (l <= 8)
    bands = (l - 1) * r->nELevLen1;
  else if (l <= 16)
    bands = 7 * i64{r->nELevLen1} + (l - 8) * r->nELevLen2;
  else
    bands = 7 * i64{r->nELevLen1} + 8 * i64{r->nELevLen2} + (l - 16) * r->nELevLen3;
  return Percent(Wrap(r->nELen + bands), r->nELenSymPerCalc, unit, skillId, level);
}

// Returns just the amount to add, not the raised value: 1500 with a stat of 10 gives 150. Elements
// 4 and 12 share one stat, and an element without a case gives 0.
i32 SkillsGetElementalPercentBonus(i32 element, Unit* unit, i32 value) {
  i32 stat;
  switch (element) {
    case 1: stat = 329; break;
    case 2: stat = 330; break;
    case 4: case 12: stat = 331; break;
    case 5: stat = 332; break;
    default: return 0;
  }
  const i32 s = unit ? StatsGetUnitStat(unit, stat, 0) : 0;
  return s ? MathMulDiv(value, s, 100) : 0;
}

i32 SkillsGetPassiveItemTypeBonus(Unit* unit, i32 skillId, i32 level, i32 hand) {
  const SkillsRecord* r = Row(skillId);
  if (!r || level < 1) return 0;
  const i16 stats[5] = {r->nPassivestat1, r->nPassivestat2, r->nPassivestat3, r->nPassivestat4, r->nPassivestat5};
  const i32 calcs[5] = {r->nPassivecalc1, r->nPassivecalc2, r->nPassivecalc3, r->nPassivecalc4, r->nPassivecalc5};
  // Works from the skill's row, not from the stats the unit has. The two arrays run in parallel
  // and the first match wins; hand 1 matches stat 343 or 346.
  for (i32 k = 0; k < 5; ++k)
    if (stats[k] == 342 + hand || stats[k] == 345 + hand) return SkillsEvalCalc(unit, calcs[k], skillId, level);
  return 0;
}

i32 SkillsGetThrowItemTypeBonus(Unit* unit, Unit* item, Skill* skill, i32 hand, i32* applied) {
  const SkillsRecord* r = SkillsGetSkillsTxt(skill);
  if (!r || !item || !ITEMSIsThrowable(item)) return 0;
  if (r->nRange != 2 || !ITEMSTypeIsA(r->nItypea1, SKILL_ITEMTYPE_THROWING)) return 0;
  // Lets the caller tell a throw with a bonus of 0 from no throw. It is not written on the earlier
  // returns, so the caller must clear it beforehand.
  if (applied) *applied = 1;
  return BestTypeLayer(unit, item, 345 + hand);
}

i32 SkillsGetItemTypeBonus(Unit* unit, Unit* item, Skill* skill, i32 hand) {
  if (!unit || !item) return 0;
  if (!skill && unit->pSkills) skill = SkillsGetUsedSkillOfList(unit->pSkills);
  i32 applied = 0;
  const i32 thrown = skill ? SkillsGetThrowItemTypeBonus(unit, item, skill, hand, &applied) : 0;
  // Tests the flag, not the value, so a throw without a bonus does not fall through to stats 342
  // and up.
  if (applied) return thrown;
  return BestTypeLayer(unit, item, 342 + hand);
}

i32 SkillsGetState42Param(Unit* unit, i32 skillId) {
  StatList* list = unit ? StatsGetListWithState(unit, 42) : nullptr;
  if (!list) return 0;
  // Multiplies before dividing to keep precision: stat 40 with Param1 of 2 gives 10.
  return Wrap(i64{StatsListGetStat(list, 25, 0)} * SkillsGetParam1(skillId) / 8);
}
