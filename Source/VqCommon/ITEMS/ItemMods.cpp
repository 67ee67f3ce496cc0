/*
 * Turns rows of item mods into stats on a stat list, and holds the fitting rules, rolls and
 * packed-value helpers that go with them. ITEMMODSApplyQualityMods picks the mods for a kind and
 * hands them to ITEMMODSApplyMod, which branches on the item's version. Version 0 items go through
 * ApplyLegacy and its table of call families, while the rest run the slots of a property row
 * through RunFunc. Both paths write to the list that ReceivingList finds or creates on the holder,
 * which is the owner or, without one, the item itself. Rolls draw from the item's seed where it
 * has one, so the order of rolls affects the values.
 */
#include "VqCommon/ITEMS/ItemMods.h"

#include <climits>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemModCallTable.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Exclusive upper bound on function numbers; 36 is the highest one RunFunc handles.
constexpr i32 kNumFuncs = 37;
// FindCharged walks lists by this same flag, which is how charges stored by a mod are found again.
constexpr u32 kItemListFlags = 0x40;
constexpr u32 kPartialSetListFlags = 0x2040;
constexpr i32 kFirstPartialSetState = 165;
// Deeper sockets than an item in a gem in an item are not searched.
constexpr i32 kMaxSocketDepth = 2;

bool IsItem(const Unit* u) { return u && u->eType == UNIT_ITEM; }

// Takes 64-bit input so callers can do sums that would overflow 32 bits and narrow them here. The
// bounds themselves must fit in 32 bits.
i32 Clamp(i64 v, i64 lo, i64 hi) { return static_cast<i32>(v < lo ? lo : v > hi ? hi : v); }

// Everything one mod application carries through the slot functions.
struct ModCall {
  // The mod source, numbered as in ITEMMODSApplyQualityMods. Kind 1 makes RunFunc and ApplyLegacy
  // restore base stats in cases where other kinds do not.
  i32 kind;
  Unit* holder;  // the unit whose list receives the stats
  Unit* item;    // the item the mod belongs to (its seed rolls)
  const ItemMod* mod;
  StatList* list;
};

// The item the item-only rules look at: the holder when it is one.
Unit* TargetItem(const ModCall& c) {
  // The holder wins over the mod's own item: when one item's mod is applied to another, sockets,
  // durability and damage rules must look at the receiver. The result is null when neither is an
  // item.
  if (IsItem(c.holder)) return c.holder;
  return IsItem(c.item) ? c.item : nullptr;
}

// Falls back to the holder's seed when the item has none, and may return null, which RollRange and
// ChargedSkill handle.
SeedRecord* RollSeed(const ModCall& c) {
  if (SeedRecord* s = ITEMSDataGetHRand(c.item)) return s;
  return c.holder ? &c.holder->tSeed : nullptr;
}

// min..max inclusive (reversed bounds swapped); excludeMax: the oldest
// items' range, max - min values from min.
i32 RollRange(SeedRecord* seed, i32 lo, i32 hi, bool excludeMax) {
  if (lo > hi) {
    const i32 t = lo;
    lo = hi;
    hi = t;
  }
  // A fixed range uses up no roll, so the seed stays where it was. Without a seed the low bound is
  // the result.
  if (lo == hi || !seed) return lo;
  // For 3..7 the span is 5, giving 3 to 7; with excludeMax it is 4, giving 3 to 6.
  i64 span = static_cast<i64>(hi) - lo + (excludeMax ? 0 : 1);
  // Bounds far apart can span more than an i32 holds, and SeedRoll is passed an i32.
  if (span > INT_MAX) span = INT_MAX;
  return static_cast<i32>(lo + static_cast<i64>(SeedRoll(seed, static_cast<i32>(span))));
}

i32 Roll(const ModCall& c) { return c.mod ? RollRange(RollSeed(c), c.mod->nMin, c.mod->nMax, false) : 0; }

bool StatValid(i32 stat) { return stat >= 0 && stat < sgptDataTables->nNumItemStatCost; }

// The common store step; the unshifted value.
i32 Store(const ModCall& c, i32 set, i32 stat, i32 value, i32 layer) {
  // A zero writes nothing, even when set is on, so an earlier value stays. As the result of slot 0
  // it also makes later slots roll for themselves.
  if (value == 0 || !c.mod || !StatValid(stat)) return 0;
  const ItemStatCostRecord* s = DataTablesGetItemStatCostRecord(stat);
  const u32 shift = s ? (s->nValShift & 31u) : 0;
  // The shift is done unsigned so that negative or large values do not overflow a signed type. A
  // value of 5 with a shift of 8 is stored as 1280.
  const i32 shifted = static_cast<i32>(static_cast<u32>(value) << shift);
  if (set) {
    StatsListSetStat(c.list, stat, shifted, layer);
  } else {
    StatsListAddStat(c.list, stat, shifted, layer);
  }
  // The count goes along with the poison damage: adding raises it by one per store, while setting
  // only makes sure it is not zero.
  if (stat == STATS_POISONMAXDAM) {
    if (!set) {
      StatsListAddStat(c.list, STATS_ITEM_POISON_COUNT, 1, 0);
    } else if (StatsListGetStat(c.list, STATS_ITEM_POISON_COUNT, 0) == 0) {
      StatsListSetStat(c.list, STATS_ITEM_POISON_COUNT, 1, 0);
    }
  }
  // Returning the shifted number would make a later slot that reuses it shift it twice.
  return value;
}

const ItemsRecord* BaseRowByCode(Unit* item) {
  if (!ITEMSGetItemsRecord(item)) return nullptr;
  i32 row = -1;
  return DataTablesGetItemsRecordFromCode(ITEMSGetCode(item), &row);
}

// Base stats rewritten from the base row before a percentage lands on them.
void RestoreBase(Unit* item, i32 stat) {
  if (!IsItem(item)) return;
  const ItemsRecord* r = BaseRowByCode(item);
  if (!r) return;
  // Zero columns are skipped, so a hand kind the base row does not define keeps its present stat.
  auto put = [&](i32 s, i32 v) {
    if (v != 0) StatsSetUnitStat(item, s, v, 0);
  };
  // Armor ends one above the larger of its base stat and the row's maximum. With a row maximum of
  // 45, a base of 40 becomes 46 and a base of 50 becomes 51.
  if ((stat == 16 || stat == 31) && ITEMSIsA(item, 50) && r->nMaxac != 0) {
    const i64 base = static_cast<i64>(StatsGetUnitBaseStat(item, 31, 0)) + 1;
    const i64 top = static_cast<i64>(r->nMaxac) + 1;
    StatsSetUnitStat(item, 31, Clamp(base > top ? base : top, INT_MIN, INT_MAX), 0);
  } else if ((stat == 17 || stat == 22) && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    put(22, r->nMaxdam);
    put(24, r->nX2handmaxdam);
    if (ITEMSIsThrowable(item)) put(160, r->nMaxmisdam);
  } else if ((stat == 18 || stat == 21) && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    put(21, r->nMindam);
    put(23, r->nX2handmindam);
    if (ITEMSIsThrowable(item)) put(159, r->nMinmisdam);
  }
}

// Lets several slots share the roll of slot 0. A previous result of 0 counts as none and causes a
// fresh roll.
i32 PrevOrRoll(const ModCall& c, i32 prev) { return prev != 0 ? prev : Roll(c); }

// The base row damage targets of funcs 5 and 6: one stat per hand kind and
// whether the weapon conditions let it take damage.
struct DamageTarget {
  i32 stat;
  // Damage from the base row, used by DamageFunc to limit negative amounts; 0 means no limit
  // applies.
  i32 base;
  bool allowed;
};

void DamageTargets(Unit* item, const ItemsRecord* r, bool maximum, DamageTarget out[3]) {
  const bool weapon = ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE) != 0;
  const i32 one = maximum ? r->nMaxdam : r->nMindam;
  const i32 two = maximum ? r->nX2handmaxdam : r->nX2handmindam;
  const i32 mis = maximum ? r->nMaxmisdam : r->nMinmisdam;
  // A weapon with no one-hand damage but some two-hand damage skips the one-hand stat, and the
  // next line mirrors this. Non-weapons, and weapons with both columns at 0, take both stats.
  out[0] = {maximum ? 22 : 21, one, !(weapon && one == 0 && two != 0)};
  out[1] = {maximum ? 24 : 23, two, !(weapon && two == 0 && one != 0)};
  out[2] = {maximum ? 160 : 159, mis, !(weapon && !ITEMSIsThrowable(item))};
}

// Funcs 5 and 6.
i32 DamageFunc(const ModCall& c, i32 set, i32 value, bool maximum) {
  Unit* item = TargetItem(c);
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r) return 0;
  DamageTarget t[3];
  DamageTargets(item, r, maximum, t);
  for (const DamageTarget& d : t) {
    if (!d.allowed) continue;
    i32 amount = value;
    // Keeps a negative mod from pushing the damage below its floor. With a base of 3 and a value
    // of -5, a minimum stat gets -2 and ends at 1, while a maximum stat gets -3 and ends at 0.
    if (d.base != 0 && static_cast<i64>(d.base) + value < 1) amount = maximum ? -d.base : 1 - d.base;
    if (amount != 0) Store(c, set, d.stat, amount, 0);
  }
  // Returns the requested value and not the limited amounts, so later slots reuse the number that
  // was rolled.
  return value;
}

i32 PercentDamage(const ModCall& c, i32 set, i32 value) {
  // A holder that is not an item has no base row to restore or measure against, so the percentages
  // are stored as they are.
  if (!IsItem(c.holder)) {
    Store(c, set, 18, value, 0);
    Store(c, set, 17, value, 0);
    return 1;
  }
  Unit* item = c.holder;
  // Both restores come before the percentages are stored, so that these apply to the base row's
  // damage.
  RestoreBase(item, 17);
  RestoreBase(item, 18);
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  const i32 m = r ? (r->nMaxdam > r->nX2handmaxdam ? r->nMaxdam : r->nX2handmaxdam) : 0;
  // The larger of the one-hand and two-hand maximum decides. At 20 damage, 10 percent adds 2 and
  // is stored as a percentage; at 9 damage, 1 percent adds nothing and takes the branch.
  if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE) && static_cast<i64>(m) + MathMulDiv(m, value, 100) <= m) {
    // Too small a percentage to show: one point of maximum damage instead.
    return DamageFunc(c, set, 1, true);
  }
  Store(c, set, 18, value, 0);
  Store(c, set, 17, value, 0);
  return value;
}

i32 Sockets(const ModCall& c, i32 prev) {
  Unit* item = TargetItem(c);
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r) return 0;
  i32 cap = 6;
  // The cap is the lowest of 6, the item's cell count and its own socket limit. A 2 by 3 item with
  // a limit of 3 gets at most 3.
  const i32 cells = r->nInvwidth * r->nInvheight;
  if (cells < cap) cap = cells;
  const i32 most = ITEMSGetMaxSockets(item);
  if (most < cap) cap = most;
  // An item that can hold no sockets is left without the flag and the count.
  if (cap <= 0) return 0;
  i32 n = prev;
  // The count comes from slot 0, then from a roll, then from the parameter; the first positive one
  // is used, and the clamp lifts a missing one to 1.
  if (n <= 0) n = Roll(c);
  if (n <= 0) n = c.mod ? c.mod->nParam : 0;
  n = Clamp(n, 1, cap);
  ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
  // Written to the item itself and not to the call's list, so the sockets do not depend on that
  // list.
  StatsSetUnitStat(item, STATS_ITEM_NUMSOCKETS, n, 0);
  return n;
}

bool SkillValid(i32 skill) { return skill >= 0 && skill < sgptDataTables->nNumSkills; }

// The level of a skill an item grants by event or charges.
i32 GrantedSkillLevel(Unit* item, i32 skill, i32 max) {
  // A positive max is the level itself; zero and negative values derive it from the item's level
  // and the skill's required level.
  if (max > 0) return max;
  const i64 r = SkillsGetRequiredLevel(skill);
  const i64 level = ITEMSDataGetLevelId(item);
  if (max == 0) {
    // One level per four item levels above the requirement: item level 50 and requirement 18 give
    // 32 / 4 + 1 = 9, then limited by the skill's maximum level.
    i64 v = (level - r) / 4 + 1;
    if (v < 1) v = 1;
    const i32 top = SkillsGetMaxLevel(skill);
    if (v >= top) v = top;
    return Clamp(v, INT_MIN, INT_MAX);
  }
  // -max in 64 bits: max may be INT_MIN.
  i64 d = 99 - r;
  if (d < 1) d = 1;
  // A negative max splits the levels from the requirement up to 99 into that many steps. With
  // requirement 19 and max -20 a step is 80 / 20 = 4, so item level 59 gives 40 / 4 = 10. The
  // floors of 1 around this line keep the next division from dividing by zero.
  d /= -static_cast<i64>(max);
  if (d < 1) d = 1;
  i64 v = (level - r) / d;
  if (v < 1) v = 1;
  return Clamp(v, INT_MIN, INT_MAX);
}

i32 SkillOnEvent(const ModCall& c, i32 set, i32 stat) {
  const i32 skill = c.mod->nParam;
  if (!SkillValid(skill)) return 0;
  // Here the mod's minimum is the chance and its maximum is the level rule, so neither is used as
  // a roll range. A chance below 1 becomes 5.
  i32 chance = c.mod->nMin;
  if (chance < 1) chance = 5;
  const i32 level = GrantedSkillLevel(TargetItem(c), skill, c.mod->nMax);
  // The skill and level form the layer: skill 40 at level 5 gives 40 * 64 + 5 = 2565. The mask
  // keeps the level out of the skill's bits.
  return Store(c, set, stat, chance, skill * 64 + (level & 63));
}

// The bit split comes from the data tables. Storing and searching must both build the layer here,
// or charges would not be found again.
i32 ChargedLayer(i32 skill, i32 level) {
  return (skill << sgptDataTables->nStatParamLevelBits) + (level & sgptDataTables->nStatParamLevelMask);
}

i32 ChargedSkill(const ModCall& c, i32 set, i32 stat) {
  Unit* item = TargetItem(c);
  const i32 skill = c.mod->nParam;
  if (!item || !DataTablesGetSkillsRecord(skill)) return 0;
  const i32 level = GrantedSkillLevel(item, skill, c.mod->nMax);
  i64 charges = c.mod->nMin;
  // Zero means 5 charges. A negative minimum grows with the level: -20 at level 8 gives 20 + 160 /
  // 8 = 40.
  if (charges == 0) {
    charges = 5;
  } else if (charges < 0) {
    charges = -charges + (-charges * level) / 8;
  }
  // Maximum and current charges each get one byte in the stored value, hence the limit of 255.
  const i32 most = Clamp(charges, 1, 255);
  SeedRecord* seed = RollSeed(c);
  // The item starts with at least an eighth of its charges plus one, and never more than the
  // maximum: for 40 the result is 6 plus a roll of 0 to 34. Without a seed it is the lowest of
  // these.
  const i32 current = (most / 8 + 1 + static_cast<i32>(seed ? SeedRoll(seed, most - most / 8) : 0)) & 0xFF;
  (void)set;
  // Always set, whatever the row says, because adding two packed values would mix their fields. A
  // maximum of 40 with 6 left is stored as 10246.
  Store(c, 1, stat, most * 256 + current, ChargedLayer(skill, level));
  return most;
}

// period + (high * 1024 + low) * 4, bounds and period clamped.
i32 PackTimed(i32 period, i32 min, i32 max, i32* high) {
  // Each bound gets ten bits with an offset of 256, so -256 to 767 can be held. Period 1 with
  // bounds 10 and 50 packs as (306 * 1024 + 266) * 4 + 1 = 1254441, which ITEMSGetTimedValue takes
  // apart again.
  const i32 lo = Clamp(static_cast<i64>(min) + 256, 0, 1023);
  const i32 hi = Clamp(static_cast<i64>(max) + 256, 0, 1023);
  if (high) *high = hi;
  return Clamp(period, 0, 3) + (hi * 1024 + lo) * 4;
}

// One slot of a property row; its result becomes prev after slot 0.
i32 RunFunc(const ModCall& c, i32 func, i32 set, i32 stat, i32 val, i32 prev) {
  const ItemMod* m = c.mod;
  switch (func) {
    case 1:
    case 2: {
      const i32 v = Roll(c);
      // Base stats are rewritten before the store. Func 2 does this for every kind, func 1 for
      // kind 1 alone; funcs 3 and 4 differ in the same way but reuse the previous result.
      if (IsItem(c.holder) && (func == 2 || c.kind == 1)) RestoreBase(c.holder, stat);
      return Store(c, set, stat, v, 0);
    }
    case 3:
    case 4: {
      const i32 v = PrevOrRoll(c, prev);
      if (IsItem(c.holder) && (func == 4 || c.kind == 1)) RestoreBase(c.holder, stat);
      return Store(c, set, stat, v, 0);
    }
    case 5: return DamageFunc(c, set, PrevOrRoll(c, prev), false);
    case 6: return DamageFunc(c, set, PrevOrRoll(c, prev), true);
    case 7: return PercentDamage(c, set, PrevOrRoll(c, prev));
    case 8: return Store(c, set, stat, PrevOrRoll(c, prev), 0);
    case 9: {
      if (!SkillValid(m->nParam)) return 0;
      return Store(c, set, stat, PrevOrRoll(c, prev), m->nParam);
    }
    // Splits the parameter into groups of three spaced eight layers apart: 7 gives 1 + 2 * 8 = 17.
    case 10: {
      // Layers are 16 bits: a huge parameter wraps there instead of overflowing.
      const i64 layer = (m->nParam % 3) + static_cast<i64>(m->nParam / 3) * 8;
      return Store(c, set, stat, PrevOrRoll(c, prev), static_cast<i32>(layer & 0xFFFF));
    }
    case 11: return SkillOnEvent(c, set, stat);
    // The roles are swapped here: the parameter is the value, and the roll picks the layer.
    case 12: return Store(c, set, stat, m->nParam, Roll(c));
    case 13: {
      const i32 v = Store(c, set, stat, Roll(c), 0);
      Unit* item = TargetItem(c);
      if (v != 0 && item) {
        // Read after the store so that the new durability can count, then stat 72 is filled up to
        // it.
        const i32 most = StatsGetUnitMaxDurability(item);
        if (most > 0) StatsSetUnitStat(item, 72, most, 0);
      }
      return v;
    }
    case 14: return Sockets(c, prev);
    // Stat 21 goes through DamageFunc to reach each hand kind the item allows; other stats take
    // the plain minimum. Func 16 does the same with the maximum and stat 22.
    case 15: return stat == 21 ? DamageFunc(c, set, m->nMin, false) : Store(c, set, stat, m->nMin, 0);
    case 16: return stat == 22 ? DamageFunc(c, set, m->nMax, true) : Store(c, set, stat, m->nMax, 0);
    case 17: {
      // A nonzero parameter takes the place of the roll, and then no seed is used up.
      const i32 v = m->nParam != 0 ? m->nParam : Roll(c);
      if (v == 0) return 0;
      return stat == 22 ? DamageFunc(c, set, v, true) : Store(c, set, stat, v, 0);
    }
    case 18: {
      i32 high = 0;
      const i32 packed = PackTimed(m->nParam, m->nMin, m->nMax, &high);
      // Set and not added, since a sum of packed values would spill across the period and bounds.
      Store(c, 1, stat, packed, 0);
      return high;
    }
    case 19: return ChargedSkill(c, set, stat);
    case 20:
      // This add does not go through Store, so the stat is checked against the table size here.
      if (TargetItem(c) && sgptDataTables->nNumItemStatCost > STATS_INDESTRUCTIBLE)
        StatsListAddStat(c.list, STATS_INDESTRUCTIBLE, 1, 0);
      return 0;
    // The row's fixed value is the layer and the roll the value; func 36 has them the other way
    // round.
    case 21: return Store(c, set, stat, Roll(c), val);
    case 22: return Store(c, set, stat, Roll(c), m->nParam & 0xFFFF);
    case 23: {
      Unit* item = TargetItem(c);
      // An item that is already ethereal is skipped, because ITEMMODSApplyEthereal multiplies the
      // base stats again on each call.
      if (item && !ITEMSIsEthereal(item) && ITEMSHasDurability(item)) ITEMMODSApplyEthereal(item);
      return 0;
    }
    case 24: return Store(c, set, stat, PrevOrRoll(c, prev), m->nParam);
    case 36: return Store(c, set, stat, val, Roll(c));
    default: return 0;
  }
}

bool FuncExists(i32 func) { return (func >= 1 && func <= 24) || func == 36; }

// The holder's list of that state, created when missing.
StatList* ReceivingList(Unit* holder, i32 state, u32 listFlags) {
  if (!holder) ERROR_HALT(__LINE__);
  // An existing list is reused, so mods with the same holder, state and flags gather in one list.
  StatList* list = StatsGetListWithStateOrFlag(holder, state, listFlags);
  if (list) return list;
  list = StatsAllocList(UnitGetMemoryPool(holder), listFlags, 0, holder->eType, holder->dwUnitId, __FILE__,
                        __LINE__);
  if (!list) ERROR_HALT(__LINE__);
  StatsListLinkToUnit(holder, list, 1);
  StatsListSetState(list, state);
  return list;
}

// ---- the legacy path ----

struct LegacyCall {
  ModCall c;
  i32 remove;
};

i32 LegacyRoll(const LegacyCall& l) {
  // Version 0 items keep the range that leaves out the maximum.
  const bool oldest = IsItem(l.c.item) && ITEMSDataGetVersion(l.c.item) == 0;
  return RollRange(RollSeed(l.c), l.c.mod->nMin, l.c.mod->nMax, oldest);
}

// Adds, or with remove takes the list's value back to 0.
void LegacyAdd(const LegacyCall& l, i32 stat, i32 value, i32 layer) {
  if (!StatValid(stat)) return;
  if (l.remove) {
    // The passed value is ignored on removal, since a fresh roll need not match the one stored. A
    // list holding 7 gets -7.
    StatsListAddStat(l.c.list, stat, -StatsListGetStat(l.c.list, stat, layer), layer);
    if (stat == STATS_POISONMAXDAM)
      StatsListAddStat(l.c.list, STATS_ITEM_POISON_COUNT, -StatsListGetStat(l.c.list, STATS_ITEM_POISON_COUNT, 0), 0);
    return;
  }
  // Checked after the removal branch, so a roll of 0 does not stop a removal.
  if (value == 0) return;
  StatsListAddStat(l.c.list, stat, value, layer);
  if (stat == STATS_POISONMAXDAM) StatsListAddStat(l.c.list, STATS_ITEM_POISON_COUNT, 1, 0);
}

i32 LegacyScaled(i32 stat, i32 value) {
  // This path does not use the shift from the stat table, so these stats are scaled here: 10 is
  // stored as 2560.
  const bool vital = (stat >= 6 && stat <= 11) || stat == 216 || stat == 217;
  return vital ? static_cast<i32>(static_cast<u32>(value) * 256u) : value;
}

// The damage family and the 21 pair: under the weapon conditions of funcs 5
// and 6, no clamping.
void LegacyDamage(const LegacyCall& l, bool maximum, i32 value) {
  Unit* item = TargetItem(l.c);
  const ItemsRecord* r = ITEMSGetItemsRecord(item);
  if (!r) return;
  DamageTarget t[3];
  DamageTargets(item, r, maximum, t);
  for (const DamageTarget& d : t)
    if (d.allowed) LegacyAdd(l, d.stat, value, 0);
}

void ApplyLegacy(const LegacyCall& l) {
  const ItemMod* m = l.c.mod;
  const i32 row = m->nProperty;
  // Indexed without a check; ITEMMODSApplyMod has already rejected rows outside the table.
  const ItemModCall& call = sgtItemModCall[row];
  const i32 stat = call.wStat;
  Unit* item = TargetItem(l.c);
  switch (call.eFamily) {
    case IMF_ADD:
    case IMF_ADD_RESTORE: {
      const i32 v = LegacyRoll(l);
      if (call.eFamily == IMF_ADD_RESTORE || l.c.kind == 1) RestoreBase(item, stat);
      LegacyAdd(l, stat, LegacyScaled(stat, v), 0);
      break;
    }
    case IMF_PARAM:
      if ((stat >= 16 && stat <= 18) || l.c.kind == 1) RestoreBase(item, stat);
      LegacyAdd(l, stat, LegacyScaled(stat, m->nParam), 0);
      break;
    case IMF_STAT127:
    case IMF_SPEED: LegacyAdd(l, stat, LegacyRoll(l), 0); break;
    case IMF_DAMAGE: LegacyDamage(l, stat == 22, LegacyRoll(l)); break;
    case IMF_PERCENT_DAMAGE:
      // Each of the two stats gets its own roll, unlike PercentDamage, which stores one value in
      // both.
      for (const i32 s : {17, 18}) {
        const i32 v = LegacyRoll(l);
        RestoreBase(item, s);
        LegacyAdd(l, s, v, 0);
      }
      break;
    case IMF_RESISTANCES: {
      const i32 v = LegacyRoll(l);
      // One roll is shared by four stats two apart: a first stat of 10 would also write 12, 14 and
      // 16.
      for (i32 k = 0; k < 4; ++k) LegacyAdd(l, stat + 2 * k, v, 0);
      break;
    }
    case IMF_PAIR:
      if (stat == 21) {
        LegacyDamage(l, false, m->nMin);
        LegacyDamage(l, true, m->nMax);
      } else {
        LegacyAdd(l, stat, m->nMin, 0);
        LegacyAdd(l, stat + 1, m->nMax, 0);
      }
      break;
    case IMF_TRIPLE:
      LegacyAdd(l, stat, m->nMin, 0);
      LegacyAdd(l, stat + 1, m->nMax, 0);
      LegacyAdd(l, stat + 2, m->nParam, 0);
      break;
    case IMF_SINGLE_SKILL:
      if (SkillValid(m->nParam)) LegacyAdd(l, stat, LegacyRoll(l), m->nParam);
      break;
    case IMF_STAT126: LegacyAdd(l, stat, LegacyRoll(l), 1); break;
    case IMF_CLASS_SKILLS: {
      // All of these are stored under stat 83 with the table's stat turned into a layer: 83 to 87
      // give 0 to 4, so 85 gives 2, while 179 gives 5 and anything else 6.
      const i32 layer = stat >= 83 && stat <= 87 ? stat - 83 : stat == 179 ? 5 : 6;
      LegacyAdd(l, 83, LegacyRoll(l), layer);
      break;
    }
    case IMF_SOCKETS:
      // Changes the item directly, so a removal has nothing on the list to take back and leaves
      // the flag and count alone.
      if (item && !l.remove) {
        ITEMSDataSetFlags(item, ITEMFLAG_SOCKETED, 1);
        ITEMSRestoreSocketCount(item, m->nParam);
      }
      break;
    case IMF_TIMED:
      // Out-of-range periods and bounds from the tables are clamped, not fatal.
      if (!l.remove && StatValid(stat))
        StatsListSetStat(l.c.list, stat, PackTimed(m->nParam, m->nMin, m->nMax, nullptr), 0);
      break;
    case IMF_NO_DURABILITY:
      if (item && !l.remove) {
        StatsSetUnitStat(item, 73, 0, 0);
        StatsSetUnitStat(item, 72, 0, 0);
      }
      break;
    case IMF_CHARGED_SKILL:
      if (!l.remove) ChargedSkill(l.c, 1, stat);
      break;
    case IMF_NOTHING: break;
  }
}

// The partial-set mod k (0..9) of a set item: its state and list flags.
void PartialSetState(const SetItemsRecord* row, i32 k, i32* state, u32* flags) {
  // With a nonzero nAddFunc, mods share a state in pairs: 0 and 1 use 165, and 8 and 9 use 169.
  // Otherwise they join the item's ordinary mods under state 0.
  if (row->nAddFunc != 0) {
    *state = kFirstPartialSetState + k / 2;
    *flags = kPartialSetListFlags;
  } else {
    *state = 0;
    *flags = kItemListFlags;
  }
}

void ApplyList(i32 kind, Unit* owner, Unit* item, const ItemMod* mods, i32 n, i32 remove) {
  // A negative property marks an empty entry; it is skipped and does not end the list.
  for (i32 i = 0; i < n; ++i)
    if (mods[i].nProperty >= 0) ITEMMODSApplyMod(kind, owner, item, &mods[i], 0, kItemListFlags, remove);
}

i32 FindCharged(Unit* item, i32 layer, i32 depth, StatList** outList, i32* outValue) {
  if (!item) return 0;
  for (StatList* l = StatsGetListWithFlag(item, kItemListFlags); l; l = StatsGetNextListWithFlag(l, kItemListFlags)) {
    // A skill with no charges left is still found, because the maximum in the upper bits keeps the
    // value from being zero.
    const i32 v = StatsListGetStat(l, STATS_CHARGED_SKILL, layer);
    if (v != 0) {
      *outList = l;
      *outValue = v;
      return 1;
    }
  }
  // The item's own lists are searched before its sockets, and the first match wins. Depth 0 is the
  // item, and the search stops below depth 2.
  if (depth >= kMaxSocketDepth || !ITEMSHasInventory(item)) return 0;
  for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s; s = INVENTORYGetNextItem(s))
    if (FindCharged(s, layer, depth + 1, outList, outValue)) return 1;
  return 0;
}

bool ChargedArgsValid(i32 skill, i32 level) { return level >= 1 && level <= 63 && SkillValid(skill); }

}  // namespace

i32 ITEMMODSApplyPropertyRow(i32 kind, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags) {
  if (!mod || mod->nProperty < 0 || mod->nProperty >= sgptDataTables->nNumProperties) return 0;
  const PropertiesRecord* p = &sgptDataTables->ptProperties[mod->nProperty];
  Unit* holder = owner ? owner : item;
  // The list is fetched, and created if need be, before any slot runs, so it can exist even when
  // the row stores nothing.
  ModCall c{kind, holder, item, mod, ReceivingList(holder, state, listFlags)};
  i32 prev = 0;
  i32 first = 0;
  for (i32 slot = 0; slot < NUM_PROPERTY_SLOTS; ++slot) {
    const i32 func = p->nFunc[slot];
    // The first function number that is not handled, 0 included, ends the row, so later slots are
    // not reached.
    if (func >= kNumFuncs || !FuncExists(func)) break;
    const i32 r = RunFunc(c, func, p->nSet[slot], p->nStat[slot], p->nVal[slot], prev);
    // Only slot 0 feeds the others. If it stores 12, later slots with func 3 store 12 as well, not
    // the result of the slot before them.
    if (slot == 0) {
      prev = r;
      first = r;
    }
  }
  return first;
}

i32 ITEMMODSApplyMod(i32 kind, Unit* owner, Unit* item, const ItemMod* mod, i32 state, u32 listFlags,
                     i32 remove) {
  // Anything that is not an item counts as version 1 and takes the property-row path.
  const i32 version = IsItem(item) ? ITEMSDataGetVersion(item) : 1;
  if (version >= 1) return ITEMMODSApplyPropertyRow(kind, owner, item, mod, state, listFlags);
  if (!mod) ERROR_HALT(__LINE__);
  // The row must lie inside both the loaded property table and the fixed call table that
  // ApplyLegacy reads.
  if (mod->nProperty < 0 || mod->nProperty >= sgptDataTables->nNumProperties ||
      mod->nProperty >= NUM_ITEM_MOD_CALLS)
    return 0;
  Unit* holder = owner ? owner : item;
  LegacyCall l{{kind, holder, item, mod, ReceivingList(holder, state, listFlags)}, remove};
  ApplyLegacy(l);
  return 1;
}

// The kind decides what sourceRow must point to: an affix, quality or gem row, or a single mod for
// kinds 6 and 7. Kinds 3 and 4 ignore it and find their row through the item's file index. A
// missing row applies nothing.
void ITEMMODSApplyQualityMods(i32 kind, Unit* owner, Unit* item, const void* sourceRow, i32 gemApplyType,
                              i32 remove) {
  switch (kind) {
    case 0: {
      const auto* r = static_cast<const MagicAffixRecord*>(sourceRow);
      if (r) ApplyList(kind, owner, item, r->aMods, NUM_MAGIC_AFFIX_MODS, remove);
      break;
    }
    case 1: {
      const auto* r = static_cast<const QualityItemsRecord*>(sourceRow);
      if (!r) break;
      for (const QualityItemsRecord::Mod& q : r->aMods) {
        // Quality rows use their own mod layout, so each is copied into a local ItemMod that lives
        // only for the call.
        const ItemMod m{q.nProperty, q.nParam, q.nMin, q.nMax};
        if (m.nProperty >= 0) ITEMMODSApplyMod(kind, owner, item, &m, 0, kItemListFlags, remove);
      }
      break;
    }
    case 2:
    case 5: {
      const auto* r = static_cast<const GemsRecord*>(sourceRow);
      // A gem-apply type outside the three lists names no list: nothing.
      if (!r || gemApplyType < 0 || gemApplyType > 2) break;
      const ItemMod* mods = gemApplyType == 0 ? r->aWeapon : gemApplyType == 1 ? r->aHelm : r->aShield;
      ApplyList(kind, owner, item, mods, 3, remove);
      break;
    }
    case 3: {
      const UniqueItemsRecord* u = IsItem(item) ? DataTablesGetUniqueItemsRecord(ITEMSGetFileIndex(item)) : nullptr;
      if (!u) break;
      ApplyList(kind, owner, item, u->aProps, NUM_UNIQUE_PROPS, remove);
      break;
    }
    case 4: {
      const SetItemsRecord* s = IsItem(item) ? DataTablesGetSetItemsRecord(ITEMSGetFileIndex(item)) : nullptr;
      if (!s) break;
      // Version 0 set items take just the first 2 entries; later ones take 9.
      ApplyList(kind, owner, item, s->aProps, ITEMSDataGetVersion(item) == 0 ? 2 : 9, remove);
      for (i32 k = 0; k < 10; ++k) {
        if (s->aAdded[k].nProperty < 0) continue;
        i32 state = 0;
        u32 flags = 0;
        PartialSetState(s, k, &state, &flags);
        ITEMMODSApplyMod(kind, owner, item, &s->aAdded[k], state, flags, remove);
      }
      break;
    }
    case 6:
    case 7: {
      const auto* m = static_cast<const ItemMod*>(sourceRow);
      if (m && m->nProperty >= 0) ITEMMODSApplyMod(kind, owner, item, m, 0, kItemListFlags, remove);
      break;
    }
    default: break;
  }
}

void ITEMMODSApplySingleMod(Unit* item, const ItemMod* mod) {
  // With no owner, the item itself holds the list and receives the stats.
  ITEMMODSApplyMod(7, nullptr, item, mod, 0, kItemListFlags, 0);
  if (ITEMSIsEthereal(item)) ITEMMODSApplyEthereal(item);
}

void ITEMMODSApplyEthereal(Unit* item) {
  if (!item) ERROR_HALT(__LINE__);
  ITEMSDataSetFlags(item, ITEMFLAG_ETHEREAL, 1);
  auto raise = [item](i32 stat) {
    // Half as much again, rounded toward zero: a base of 21 becomes 31. The product is 64-bit so
    // that large stats do not overflow before the clamp.
    const i64 v = static_cast<i64>(StatsGetUnitBaseStat(item, stat, 0)) * 3 / 2;
    StatsSetUnitStat(item, stat, Clamp(v, INT_MIN, INT_MAX), 0);
  };
  if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    for (const i32 s : {21, 22, 23, 24, 159, 160}) raise(s);
  } else {
    raise(31);
  }
}

// ---- fitting ----

namespace {

// Is-a any of the types, stopping at the first below 1.
bool IsAnyOf(Unit* item, const i16* types, i32 n) {
  for (i32 i = 0; i < n && types[i] >= 1; ++i)
    if (ITEMSIsA(item, types[i])) return true;
  return false;
}

bool OlderGeneration(Unit* item) { return ITEMSDataGetVersion(item) < 100; }

}  // namespace

i32 ITEMMODSAffixFitsItem(Unit* item, const MagicAffixRecord* affix) {
  if (!IsItem(item) || !affix) return 0;
  if (OlderGeneration(item) && (ITEMSIsStackable(item) || ITEMSIsThrowable(item))) return 0;
  // An item that cannot have sockets refuses an affix whose first mod sets the socket count,
  // judged by the first slot of its property row. A first mod without a valid property is refused
  // too.
  if (!ITEMSHasInventory(item) || ITEMSGetMaxSockets(item) == 0) {
    const i32 p = affix->aMods[0].nProperty;
    const bool valid = p >= 0 && p < sgptDataTables->nNumProperties;
    if (!valid || sgptDataTables->ptProperties[p].nStat[0] == STATS_ITEM_NUMSOCKETS) return 0;
  }
  // Excluded types win over included ones. An empty exclusion list rules out nothing, while an
  // empty inclusion list fits nothing.
  if (IsAnyOf(item, affix->nEType, 5)) return 0;
  return IsAnyOf(item, affix->nIType, 7) ? 1 : 0;
}

i32 ITEMMODSRareAffixFitsItem(Unit* item, const RareAffixRecord* rare) {
  if (!IsItem(item) || !rare) return 0;
  if (OlderGeneration(item) && (ITEMSIsStackable(item) || ITEMSIsThrowable(item))) return 0;
  // Rows with a version above 99 are kept for items of version 100 and later.
  if (rare->nVersion > 99 && OlderGeneration(item)) return 0;
  if (IsAnyOf(item, rare->nEType, 4)) return 0;
  return IsAnyOf(item, rare->nIType, 7) ? 1 : 0;
}

i32 ITEMMODSHiQualityFitsItem(Unit* item, const QualityItemsRecord* row) {
  if (!IsItem(item) || !row) return 0;
  const i32 type = ITEMSGetType(item);
  // The listed types have columns of their own and are decided in the switch. A type 26 item with
  // nWeapon set but nStaff clear does not fit. The armor test below works the same way.
  if (row->nWeapon && ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE) && type != 26 && type != 27 && type != 35 &&
      type != 24 && type != 25)
    return 1;
  if (row->nArmor && ITEMSIsA(item, 50) && type != 2 && type != 15 && type != 16 && type != 19) return 1;
  switch (type) {
    case 2: return row->nShield ? 1 : 0;
    case 24: return row->nScepter ? 1 : 0;
    case 25: return row->nWand ? 1 : 0;
    case 26: return row->nStaff ? 1 : 0;
    case 27:
    case 35: return row->nBow ? 1 : 0;
    case 15: return row->nBoots ? 1 : 0;
    case 16: return row->nGloves ? 1 : 0;
    case 19: return row->nBelt ? 1 : 0;
    default: return 0;
  }
}

i32 ITEMSRollType11Variant(Unit* item) {
  if (!IsItem(item) || ITEMSGetType(item) != 11) return 0;
  static constexpr i32 kVariants[] = {0, 1, 2, 3, 9, 7};
  SeedRecord* seed = ITEMSDataGetHRand(item);
  // The variant is rolled before the value, from the same seed; swapping the two would change what
  // a given seed produces.
  const i32 v = kVariants[SeedRoll(seed, 6)];
  ITEMSSetFileIndex(item, v);
  i32 value = 1;
  // Variants 9 and 7 get 256, 512, 768 or 1024; the others keep 1.
  if (v == 9 || v == 7) value = (1 + static_cast<i32>(SeedRandomMask(seed, 4) & 3)) * 256;
  StatsSetUnitStat(item, 71, value, 0);
  return 1;
}

// ---- charged skills ----

i32 ITEMSFindChargedSkill(Unit* item, i32 skill, i32 level, i32* outCharges, StatList** outList) {
  if (!ChargedArgsValid(skill, level)) return 0;
  StatList* list = nullptr;
  i32 value = 0;
  // The outputs are written only after a match, so on failure the caller's variables are
  // unchanged.
  if (!FindCharged(item, ChargedLayer(skill, level), 0, &list, &value)) return 0;
  if (outCharges) *outCharges = value & 0xFF;
  if (outList) *outList = list;
  return 1;
}

i32 ITEMSSetChargedSkillCharges(Unit* item, i32 skill, i32 level, i32 charges) {
  if (!ChargedArgsValid(skill, level)) return 0;
  const i32 layer = ChargedLayer(skill, level);
  StatList* list = nullptr;
  i32 value = 0;
  if (!FindCharged(item, layer, 0, &list, &value)) return 0;
  const i32 most = value >> 8;
  // A maximum outside one byte is not a value ChargedSkill would pack, so it is refused.
  if (most < 1 || most > 255) return 0;
  // Charges cannot pass the stored maximum: with 40, a request for 50 gives 40 and a negative one
  // gives 0.
  const i32 current = Clamp(charges, 0, most);
  StatsListSetStatEx(list, STATS_CHARGED_SKILL, most * 256 + current, layer, StatsListGetOwnerUnit(list));
  return 1;
}

// ---- packed values ----

void ITEMSUnpackSkillLayer(i32 v, i32* outSkill, i32* outLevel) {
  // Nine bits of skill with five bits of level above them: 2600 is skill 40 at level 5.
  // SkillOnEvent and ChargedLayer put the level in the low bits, so their layers cannot be read
  // with this.
  if (outSkill) *outSkill = v & 0x1FF;
  if (outLevel) *outLevel = (v >> 9) & 0x1F;
}

void ITEMSUnpackSkillEvent(i32 v, i32* outSkill, i32* outLevel, i32* outA, i32* outB) {
  ITEMSUnpackSkillLayer(v, outSkill, outLevel);
  if (outA) *outA = (v >> 14) & 0xFF;
  if (outB) *outB = (v >> 22) & 0xFF;
}

void ITEMSUnpackSkillChance(i32 v, i32* outSkill, i32* outLevel, i32* outChance) {
  ITEMSUnpackSkillLayer(v, outSkill, outLevel);
  if (outChance) *outChance = (v >> 14) & 0x7F;
}

void ITEMSUnpackClassTab(i32 v, i32* outClass, i32* outTab, i32* outLevel) {
  // All three outputs are required here, while the other unpackers accept null. A value of 113
  // gives class 5, tab 2 and level 3.
  if (!outClass || !outTab || !outLevel) ERROR_HALT(__LINE__);
  *outClass = (v & 0x1F) / 3;
  *outTab = (v & 0x1F) % 3;
  *outLevel = (v >> 5) & 0x1F;
}

i32 ITEMSGetTimedValue(i32 v, i32 angle, i32* outPeriod, i32* outLow, i32* outHigh) {
  const i32 p = v & 3;
  const i32 low = ((v >> 2) & 0x3FF) - 256;
  const i32 high = ((v >> 12) & 0x3FF) - 256;
  if (outPeriod) *outPeriod = p;
  if (outLow) *outLow = low;
  if (outHigh) *outHigh = high;
  // Distance in degrees from the peak, which lies at 90 times the period.
  i64 d = static_cast<i64>(angle) - 90 * p;
  if (d < 0) d = -d;
  // Rounds to the nearest 15 degrees, so the value moves in steps: 52 becomes 45 and 53 becomes
  // 60.
  d = ((d + 7) / 15) * 15;
  if (d < 0) d = 0;
  if (d >= 359) d = 359;
  // Takes the shorter way round the circle: 270 becomes 90.
  if (d > 180) d = 360 - d;
  // Falls evenly from the high bound at the peak to the low bound 180 degrees away. With bounds 10
  // and 50, period 1 and angle 180, the distance is 90 and the result is 30.
  return static_cast<i32>(high - (static_cast<i64>(high - low) * d) / 180);
}

// Changes the charges of a skill the item already has; it does not add one, and returns 0 if none
// is found.
i32 ITEMSSetChargedSkill(Unit* item, i32 skill, i32 level, i32 charges) {
  return ITEMSSetChargedSkillCharges(item, skill, level, charges);
}
