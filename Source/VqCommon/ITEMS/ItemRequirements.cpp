/*
 * Works out an item's level need as a running maximum over its quality, base row, sockets and
 * granted skills, then adds the item's own level adjustment. The requirement check compares that
 * need, and the strength and dexterity needs, with the unit's stats, and afterwards applies the
 * identified, quantity and class tests. The type 13 check filters by item state and page before
 * handing over to the same routine. No state is kept between calls.
 */
#include "VqCommon/ITEMS/ItemRequirements.h"

#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMath.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Socketed items are counted this deep and no deeper.
constexpr i32 kSocketDepth = 2;

i32 Max(i32 a, i32 b) { return a > b ? a : b; }

// An index of 0 or less means an empty slot and leaves the running maximum as it is, so calls can
// be nested.
i32 AffixNeed(i32 current, i32 affix, Unit* unit) {
  return affix > 0 ? ITEMSMaxAffixLevelRequirement(current, DataTablesGetMagicAffixRecord(affix), unit) : current;
}

i32 SkillNeeds(Unit* item, Unit* unit, i32 stat, bool classPenalty, i32 r) {
  StatEntry entries[64];
  const i32 n = StatsGetUnitStatEntries(item, stat, entries, 64);
  for (i32 i = 0; i < n; ++i) {
    const SkillsRecord* s = DataTablesGetSkillsRecord(entries[i].wLayer);
    if (!s) continue;
    i32 need = s->nReqlevel;
    if (classPenalty) {
      // A skill bound to no class up to 6 has no owner, so with the penalty on it costs 6 more
      // levels for everyone. A null unit or a monster pays it too: required level 18 becomes 24.
      const bool own = unit && unit->eType == UNIT_PLAYER && s->nCharclass <= 6 &&
                       unit->dwClassId == static_cast<i32>(s->nCharclass);
      if (!own) need += 6;
    }
    r = Max(r, need);
  }
  return r;
}

// Calls itself for socketed items with depth + 1; the limit ends the descent even when sockets are
// nested deeper.
i32 LevelRequirement(Unit* item, Unit* unit, i32 depth) {
  ItemData* d = ITEMSGetItemData(item);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!d || !row) return 0;
  i32 r = 0;
  switch (d->quality) {
    case ITEM_QUALITY_MAGIC:
      r = AffixNeed(AffixNeed(AffixNeed(0, d->prefix[0], unit), d->suffix[0], unit), d->autoAffix, unit);
      break;
    case ITEM_QUALITY_SET:
      if (const SetItemsRecord* s = DataTablesGetSetItemsRecord(d->fileIndex))
        if (s->nLvlReq >= 0) r = s->nLvlReq;
      break;
    case ITEM_QUALITY_RARE:
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) r = AffixNeed(AffixNeed(r, d->prefix[i], unit), d->suffix[i], unit);
      r = AffixNeed(r, d->autoAffix, unit);
      break;
    case ITEM_QUALITY_UNIQUE:
      if (d->fileIndex >= 0)
        if (const UniqueItemsRecord* u = DataTablesGetUniqueItemsRecord(d->fileIndex)) {
          // The need of a version 0 unique is waived only for a unit without the expansion flag;
          // with no unit given it counts.
          const bool counts = !unit || UnitTestFlagEx(unit, UNIT_FLAGEX_EXPANSION) || d->version >= 1;
          if (counts && u->nLvlReq >= 0) r = u->nLvlReq;
        }
      break;
    case ITEM_QUALITY_CRAFTED: {
      i32 found = 0;
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i)
        for (i32 a : {d->prefix[i], d->suffix[i]})
          if (a > 0 && DataTablesGetMagicAffixRecord(a)) {
            r = AffixNeed(r, a, unit);
            ++found;
          }
      // Each affix that names a row adds 3 on top of a fixed 10: a highest need of 40 with four
      // affixes gives 40 + 10 + 12 = 62.
      r += 10 + 3 * found;
      const i32 cap = static_cast<i32>(DataTablesGetMaxLevel(0)) - 1;
      // The cap comes before the base row, sockets and skills are compared, so those can still
      // raise the need above it.
      if (r > cap) r = cap;
      break;
    }
    default:
      break;
  }
  r = Max(r, row->nLevelreq);
  if (depth < kSocketDepth && row->nHasinv)
    for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s; s = INVENTORYGetNextItem(s))
      r = Max(r, LevelRequirement(s, unit, depth + 1));
  r = SkillNeeds(item, unit, 107, false, r);
  r = SkillNeeds(item, unit, 97, true, r);
  // The adjustment must come last, or a later maximum could undo a reduction. A socketed item has
  // its own applied before its need is compared here. The sum is 64-bit, so it saturates instead
  // of wrapping.
  const i64 total = static_cast<i64>(r) + StatsGetUnitStat(item, 92, 0);
  return total > 0 ? static_cast<i32>(total > 0x7FFFFFFF ? 0x7FFFFFFF : total) : 0;
}

}  // namespace

i32 ITEMSMaxAffixLevelRequirement(i32 current, const MagicAffixRecord* affix, Unit* unit) {
  if (!affix) return current;
  i32 need = affix->nLevelReq;
  // A unit of the affix's class gets the class need, which replaces the general one even when it
  // is higher; 0xFF means no class is named.
  if (affix->nClass != 0xFF && unit && unit->dwClassId == affix->nClass) need = affix->nClassLevelReq;
  return Max(current, need);
}

void ITEMSSumSocketedStat(Unit* item, i32 statId, i32* total) {
  *total = 0;
  // An item in another mode than 1 reports 0, whatever it has socketed.
  if (!ITEMSHasInventory(item) || UnitGetMode(item) != 1) return;
  for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s; s = INVENTORYGetNextItem(s))
    *total += StatsGetUnitStat(s, statId, 0);
}

i32 ITEMSCalcLevelRequirement(Unit* item, Unit* unit) { return LevelRequirement(item, unit, 0); }

i32 ITEMSGetLevelRequirement(Unit* item, Unit* unit) { return ITEMSCalcLevelRequirement(item, unit); }

i32 ITEMSCheckRequirements(Unit* item, Unit* unit, i32 alreadyEquipped, i32* strengthOk, i32* dexterityOk,
                           i32* levelOk) {
  // Cleared first, so the early exit below leaves each output at 0.
  for (i32* o : {strengthOk, dexterityOk, levelOk})
    if (o) *o = 0;
  ItemData* d = ITEMSGetItemData(item);
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (!d || !row) return 0;
  bool str = true, dex = true, lvl = true;
  const i32 p = StatsGetUnitStatFast(item, 91, 0);
  i32 extraStr = p ? MathMulDiv(row->nReqstr, p, 100) : 0;
  i32 extraDex = p ? MathMulDiv(row->nReqdex, p, 100) : 0;
  // The ethereal cut is a flat 10 after the percentage: need 100 with p at -20 becomes 100 - 20 -
  // 10 = 70.
  if (d->flags & ITEMFLAG_ETHEREAL) {
    extraStr -= 10;
    extraDex -= 10;
  }
  const i64 needStr = static_cast<i64>(row->nReqstr) + extraStr;
  const i64 needDex = static_cast<i64>(row->nReqdex) + extraDex;
  i64 s = StatsGetUnitStat(unit, 0, 0);
  // A strength of 0 or less fails even when the need itself is 0 or negative.
  if (s <= 0 || s < needStr) {
    str = false;
  } else if (alreadyEquipped && StatsGetUnitParentListOwner(item, nullptr)) {
    i32 socketed = 0;
    ITEMSSumSocketedStat(item, 0, &socketed);
    // An equipped item may not meet its need through its own sockets: strength 105 with 10 from
    // them counts as 95 and fails a need of 100.
    s -= socketed;
    if (s <= 0 || s < needStr) str = false;
  }
  i64 x = StatsGetUnitStat(unit, 2, 0);
  if (x <= 0 || x < needDex) {
    dex = false;
  } else if (alreadyEquipped) {
    i32 socketed = 0;
    ITEMSSumSocketedStat(item, 2, &socketed);
    x -= socketed;
    if (x <= 0 || x < needDex) dex = false;
  }
  if (StatsGetUnitStat(unit, 12, 0) < ITEMSCalcLevelRequirement(item, unit)) lvl = false;
  // Written before the tests below, so a caller can see all three needs met while the answer is
  // still 0 for another reason.
  if (strengthOk) *strengthOk = str;
  if (dexterityOk) *dexterityOk = dex;
  if (levelOk) *levelOk = lvl;
  if (!str || !dex || !lvl || !(d->flags & ITEMFLAG_IDENTIFIED)) return 0;
  // An item of type 18 with nothing left in stat 70 cannot be used.
  if (ITEMSIsA(item, 18) && StatsGetUnitStat(item, 70, 0) <= 0) return 0;
  const i32 c = ITEMSGetTypeClass(item);
  // 7 means the type is bound to no class, so any unit that got this far may use it.
  if (c == 7) return 1;
  if (!unit) return 0;
  if (unit->eType == UNIT_PLAYER) return unit->dwClassId == c ? 1 : 0;
  if (unit->eType == UNIT_MONSTER) {
    const i32 mon = DataTablesCheckMonStatsId(unit->dwClassId);
    // Among monsters only these two may use class-bound items, and only those of class 4.
    return (mon == 560 || mon == 561) && c == 4 ? 1 : 0;
  }
  return 0;
}

i32 ITEMSCheckType13Use(Unit* item, Unit* unit) {
  if (!ITEMSIsActive(item) || !INVENTORYUnitIsItem(item) || !ITEMSIsA(item, 13)) return 0;
  if (ITEMSDataGetPage(item) != 0) return 0;
  // Passing 0 skips the subtraction of socketed stats, since the item is not being tested as worn.
  return ITEMSCheckRequirements(item, unit, 0, nullptr, nullptr, nullptr);
}
