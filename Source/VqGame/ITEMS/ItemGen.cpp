/*
 * Rolls what the quality of an item adds: magic affixes, rare names, a set row, superior or
 * low-quality changes and class skills. ItemGenPickMagicAffix sends each pick to a classic or an
 * expansion picker by the item's version. The rare and crafted steps call it repeatedly, store the
 * ids in the item's slots, and only then apply the mods and add class skills. Nearly all draws
 * come from one seed in the item's data, so adding, dropping or moving a draw changes every later
 * roll of the same item. Affix ids are the table row plus one, with 0 for none.
 */
#include "VqGame/ITEMS/ItemGen.h"

#include <algorithm>
#include "Corbel/Src/ErrorManager.h"

#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/ITEMS/Items.h"

namespace {

// CandidateList::Add drops rows beyond this number.
constexpr i32 kMaxCandidates = 511;
// Bounds the redraws in AddClassicAffix, which could otherwise go on forever when every fitting
// affix is already present.
constexpr i32 kRepeatDraws = 252;
constexpr i32 kSuperiorTracked = 10;
// Class ids run from 0 to 6, so 7 says that an item belongs to no class.
constexpr i32 kNoClass = 7;
constexpr i32 kClassicSet29 = 29;
constexpr u32 kItemListFlags = 0x40;
// Tells ITEMMODSApplyQualityMods which kind of table row it is being handed.
constexpr i32 kMagicSource = 0, kSuperiorSource = 1, kSetSource = 4;

// id is the row plus one for affixes and rare names, but the plain row for set items.
struct Candidate {
  i32 id;
  const void* row;
  i32 weight;
};

// Too large to build on the stack for each pick, so the functions that use it keep one per thread.
// They must set count to 0 before filling it, or rows of an earlier item would remain.
struct CandidateList {
  Candidate items[kMaxCandidates];
  i32 count = 0;
  void Add(i32 id, const void* row, i32 weight = 1) {
    if (count < kMaxCandidates) items[count++] = {id, row, weight};
  }
};

// Two different thresholds: an item of version 1 takes the expansion rules, yet is not of the
// expansion format, which starts at 100 and is what admits table rows of version 100 and up.
bool Expansion(Unit* item) { return ITEMSDataGetVersion(item) != 0; }
bool ExpansionFormat(Unit* item) { return ITEMSDataGetVersion(item) >= 100; }
SeedRecord* Seed(Unit* item) { return ITEMSDataGetHRand(item); }
// Moves the seed on once. Callers use only the lowest bits of the result.
u32 Step(Unit* item) {
  SeedStep(Seed(item));
  return SeedGetLow(Seed(item));
}
// Gives 0 to n - 1, which lets the result serve as an index. n must be above 0, so callers test
// for empty lists first.
i32 Draw(Unit* item, i32 n) { return SeedRollRange(Seed(item), 0, n); }

// The rows [first, end) of one part of the affix table, as indexes into it.
void AffixRange(const MagicItemModsDataTblDesc* d, bool prefix, bool automatic, i32* first, i32* end) {
  *first = *end = 0;
  // Without a table the range stays empty, and ItemGenPickMagicAffix then returns 0 before
  // drawing.
  if (!d || !d->ptItemMods) return;
  auto at = [d](const MagicAffixRecord* p) { return p ? static_cast<i32>(p - d->ptItemMods) : d->nSize; };
  // The table holds suffixes, then prefixes, then automatic affixes. With parts starting at 0, 700
  // and 1400, the prefixes are rows 700 to 1399. A part without a pointer counts as starting at
  // the table's end and is therefore empty.
  const i32 suffixes = at(d->ptSuffixes), prefixes = at(d->ptPrefixes), autos = at(d->ptAutoMagic);
  if (automatic) {
    *first = autos;
    *end = d->nSize;
  } else if (prefix) {
    *first = prefixes;
    *end = autos;
  } else {
    *first = suffixes;
    *end = prefixes;
  }
  *end = std::clamp(*end, *first, d->nSize);
}

// Rows below version 100 suit every item.
bool VersionAdmits(Unit* item, i32 version) { return version < 100 || ExpansionFormat(item); }

const MagicAffixRecord* Affix(i32 id) { return id > 0 ? DataTablesGetMagicAffixRecord(id) : nullptr; }

i32 AffixGroupOf(i32 id) {
  const MagicAffixRecord* a = Affix(id);
  return a ? a->nGroup : 0;
}

// Gives every fitting row the same chance. The level limit is the item's level plus 2, worked in
// 64 bits so the sum cannot overflow, and kept within 1 to 99.
i32 PickClassic(Unit* item, BOOL spawnableOnly, i32 wanted, i32 first, i32 end, const MagicItemModsDataTblDesc* d) {
  const i32 level = static_cast<i32>(std::clamp<i64>(static_cast<i64>(ITEMSDataGetLevelId(item)) + 2, 1, 99));
  static thread_local CandidateList list;
  list.count = 0;
  for (i32 i = first; i < end; ++i) {
    const MagicAffixRecord* a = &d->ptItemMods[i];
    if (spawnableOnly && !a->nSpawnable) continue;
    if (!VersionAdmits(item, a->nVersion) || a->nLevel > level || !ITEMMODSAffixFitsItem(item, a)) continue;
    list.Add(i + 1, a);
  }
  if (list.count == 0) return 0;
  // Drawn even when a certain affix is wanted, so the seed moves on equally in both cases.
  const i32 r = Draw(item, list.count);
  if (wanted <= 0) return list.items[r].id;
  // wanted counts from 1 within the part: with first at 700 and wanted 3 the id is 703, which is
  // row 702. It is given only if that row passed all the tests above.
  for (i32 k = 0; k < list.count; ++k)
    if (list.items[k].id == first + wanted) return list.items[k].id;
  return 0;
}

// Picks by weight, and also tests rarity, class, group and the affixes the item already has.
i32 PickExpansion(Unit* item, BOOL spawnableOnly, i32 wanted, i32 group, i32 first, i32 end,
                  const MagicItemModsDataTblDesc* d) {
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  const i32 base = row ? row->nLevel : 0;
  const i32 magicLevel = row ? row->nMagicLvl : 0;
  // An item's level may be anything a dropper's stat held: worked in 64 bits.
  i64 wide = std::max(ITEMSDataGetLevelId(item), base);
  if (magicLevel > 0) {
    wide += magicLevel;
  } else {
    const i64 h = base / 2;
    // For a base level of 45, h is 22 and the formulas change over at 77. Item level 60 gives 38,
    // and item level 85 gives 2 * 85 - 99 = 71. At 77 both give 55, so there is no jump.
    wide = wide < 99 - h ? wide - h : 2 * wide - 99;
  }
  const i32 level = static_cast<i32>(std::clamp<i64>(wide, 1, 99));
  const i32 quality = ITEMSGetQuality(item);
  const bool rareLike = quality == ITEM_QUALITY_RARE || quality == ITEM_QUALITY_CRAFTED ||
                        quality == ITEM_QUALITY_TEMPERED;
  const i32 typeClass = ITEMSGetTypeClass(item);
  auto passes = [&](const MagicAffixRecord* a, bool levelTests) {
    if (spawnableOnly && !a->nSpawnable) return false;
    if (!VersionAdmits(item, a->nVersion)) return false;
    // A maximum level of 0 means there is no upper limit.
    if (levelTests && (a->nLevel > level || (a->nMaxLevel != 0 && a->nMaxLevel < level))) return false;
    if (!a->nRare && rareLike) return false;
    if (!ITEMMODSAffixFitsItem(item, a)) return false;
    if (group && a->nGroup != group) return false;
    if (a->nFrequency == 0) return false;
    // Refuses only when both the affix and the item name a class and the two differ.
    if (a->nClassSpecific != 0xFF && typeClass != kNoClass && typeClass != a->nClassSpecific) return false;
    // At most one affix of a group per item. Group 0 means no group and is exempt.
    return !(a->nGroup && ItemGenHasAffixGroup(item, a->nGroup));
  };
  // A wanted affix skips the level limits but must pass the other tests. Unlike the classic
  // picker, this makes no draw.
  if (wanted > 0) {
    const i32 i = first + wanted - 1;
    return i < end && passes(&d->ptItemMods[i], false) ? i + 1 : 0;
  }
  static thread_local CandidateList list;
  list.count = 0;
  i32 total = 0;
  for (i32 i = first; i < end; ++i) {
    const MagicAffixRecord* a = &d->ptItemMods[i];
    if (!passes(a, true)) continue;
    // With a magic level on the base item, higher affixes become likelier: frequency 4 at level 20
    // weighs 80 instead of 4.
    const i32 weight = magicLevel > 0 ? a->nFrequency * a->nLevel : a->nFrequency;
    list.Add(i + 1, a, weight);
    total += weight;
  }
  if (list.count == 0) return 0;
  // For weights 3 and 5 the draw is 0 to 8: 0 to 2 take the first row, 3 to 7 the second, and 8
  // takes none.
  i32 r = SeedRollRange(Seed(item), 0, total + 1);
  for (i32 k = 0; k < list.count; ++k) {
    r -= list.items[k].weight;
    if (r < 0) return list.items[k].id;
  }
  return 0;  // the draw landed on the total: no affix
}

// An id of 0 or one without a row does nothing, so empty slots can be passed in.
void ApplyAffix(Unit* item, i32 id) {
  if (const MagicAffixRecord* a = Affix(id)) ITEMMODSApplyQualityMods(kMagicSource, nullptr, item, a, 0, 0);
}

void ApplyAllAffixes(Unit* item) {
  for (i32 s = 0; s < ITEM_AFFIX_SLOTS; ++s) {
    ApplyAffix(item, ITEMSGetPrefix(item, s));
    ApplyAffix(item, ITEMSGetSuffix(item, s));
  }
}

i32 CountSide(Unit* item, bool prefix) {
  i32 n = 0;
  for (i32 s = 0; s < ITEM_AFFIX_SLOTS; ++s) n += (prefix ? ITEMSGetPrefix(item, s) : ITEMSGetSuffix(item, s)) ? 1 : 0;
  return n;
}

bool HasOnSide(Unit* item, bool prefix, i32 id) {
  for (i32 s = 0; s < ITEM_AFFIX_SLOTS; ++s)
    if ((prefix ? ITEMSGetPrefix(item, s) : ITEMSGetSuffix(item, s)) == id) return true;
  return false;
}

// Takes the first empty slot of the side. Callers make sure there is one, since a full side halts.
void Store(Unit* item, bool prefix, i32 id) {
  for (i32 s = 0; s < ITEM_AFFIX_SLOTS; ++s) {
    if ((prefix ? ITEMSGetPrefix(item, s) : ITEMSGetSuffix(item, s)) != 0) continue;
    if (prefix) ITEMSSetPrefix(item, static_cast<u16>(id), s);
    else ITEMSSetSuffix(item, static_cast<u16>(id), s);
    return;
  }
  ERROR_HALT(__LINE__);  // a fourth affix on one side
}

// One affix of the classic passes: drawn again against repeats and groups.
bool AddClassicAffix(Unit* item, bool prefix, i32 wanted) {
  // The classic picker does not look at what the item already has, so repeats and used groups are
  // sorted out here. An id of 0 ends the attempt at once.
  for (i32 k = 0; k < kRepeatDraws; ++k) {
    const i32 id = ItemGenPickMagicAffix(item, 1, 1, 0, prefix, wanted, 0);
    if (id == 0) return false;
    const i32 group = AffixGroupOf(id);
    if (HasOnSide(item, prefix, id) || (group && ItemGenHasAffixGroup(item, group))) continue;
    Store(item, prefix, id);
    return true;
  }
  return false;
}

// Both names are drawn before either is tested, so the seed moves on alike even if one is not
// found. The item is changed only when both exist.
bool PickBothRareNames(Unit* item) {
  const i32 prefix = ItemGenPickRareName(item, 1);
  const i32 suffix = ItemGenPickRareName(item, 0);
  if (!prefix || !suffix) return false;
  ITEMSSetRarePrefix(item, static_cast<u16>(prefix));
  ITEMSSetRareSuffix(item, static_cast<u16>(suffix));
  return true;
}

// Worked in 64 bits and held at 255: with factor 2, a durability of 60 becomes 120 and one of 140
// becomes 255.
void CapDurabilityTimes(Unit* item, i32 factor) {
  for (const i32 stat : {STATS_DURABILITY, STATS_MAXDURABILITY}) {
    const i64 v = static_cast<i64>(StatsGetUnitBaseStat(item, stat, 0)) * factor;
    StatsSetUnitStat(item, stat, static_cast<i32>(std::min<i64>(v, 255)), 0);
  }
}

// A level from the params is raised to at least 1, while the item's own level is used as it is.
i32 ItemLevel(Unit* item, ItemCreateParams* params) {
  return params ? std::max(1, params->nItemLevel) : ITEMSDataGetLevelId(item);
}

bool SkillFitsItem(Unit* item, i32 skill) {
  const SkillsRecord* s = DataTablesGetSkillsRecord(skill);
  if (!s) return false;
  const i16 types[3] = {s->nItypea1, s->nItypea2, s->nItypea3};
  // An empty first type means the skill has no restriction, whatever the other two hold.
  if (types[0] <= 0) return true;
  for (const i16 t : types)
    if (t > 0 && ITEMSIsA(item, t)) return true;
  return false;
}

}  // namespace

// Rounds down before the floor is applied: 75 percent of 10 is 7, and 75 percent of 1 is 0, which
// a floor of 1 turns into 1.
i32 ItemGenPercentAtLeast(i32 value, i32 percent, i32 floor) {
  const i64 v = static_cast<i64>(value) * percent / 100;
  return static_cast<i32>(std::max<i64>(v, floor));
}

// Empty slots count as group 0, so asking for group 0 would match nearly any item. Callers test
// for a nonzero group first.
BOOL ItemGenHasAffixGroup(Unit* item, i32 group) {
  for (i32 s = 0; s < ITEM_AFFIX_SLOTS; ++s)
    if (AffixGroupOf(ITEMSGetPrefix(item, s)) == group || AffixGroupOf(ITEMSGetSuffix(item, s)) == group) return 1;
  return 0;
}

i32 ItemGenPickMagicAffix(Unit* item, BOOL spawnableOnly, BOOL force, BOOL apply, BOOL prefix, i32 wanted,
                          i32 group) {
  if (!ITEMSGetItemData(item)) return 0;
  const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
  const bool expansion = Expansion(item);
  i32 first, end;
  // On an expansion item a nonzero group selects the automatic part, whatever prefix says. Classic
  // items ignore the group.
  AffixRange(d, prefix != 0, expansion && group != 0, &first, &end);
  if (first >= end) return 0;
  // The seed is stepped before force is looked at, so forced and unforced picks use it alike.
  // Without force, an even number means no affix.
  if ((Step(item) & 1) == 0 && !force) return 0;
  const i32 id = expansion ? PickExpansion(item, spawnableOnly, wanted, group, first, end, d)
                           : PickClassic(item, spawnableOnly, wanted, first, end, d);
  if (id && apply) ApplyAffix(item, id);
  return id;
}

// In this table the prefixes run to the end. Each fitting name has the same chance, and the id is
// again the row plus one.
i32 ItemGenPickRareName(Unit* item, BOOL prefix) {
  const RareItemModsDataTblDesc* d = DataTablesGetRareItemModsTblDesc();
  if (!d || !d->ptItemMods || !ITEMSGetItemData(item)) return 0;
  const i32 suffixes = d->ptSuffixes ? static_cast<i32>(d->ptSuffixes - d->ptItemMods) : d->nSize;
  const i32 prefixes = d->ptPrefixes ? static_cast<i32>(d->ptPrefixes - d->ptItemMods) : d->nSize;
  const i32 first = prefix ? prefixes : suffixes, end = prefix ? d->nSize : prefixes;
  static thread_local CandidateList list;
  list.count = 0;
  for (i32 i = first; i < end; ++i)
    if (ITEMMODSRareAffixFitsItem(item, &d->ptItemMods[i])) list.Add(i + 1, &d->ptItemMods[i]);
  if (list.count == 0) return 0;
  return list.items[Draw(item, list.count)].id;
}

// Names come first, then the number of passes, then one affix at most per pass. The mods are
// applied only after all affixes are chosen.
BOOL ItemGenMakeRare(Unit* item, ItemCreateParams* params) {
  if (!ITEMSCanBeRare(item) || !PickBothRareNames(item)) return 0;
  const bool type58 = ITEMSGetType(item) == 58;
  i32 added = 0;
  if (!Expansion(item)) {
    // 3 or 4 passes for type 58, otherwise 4 to 6.
    const i32 passes = type58 ? 3 + Draw(item, 2) : 4 + Draw(item, 3);
    for (i32 p = 0; p < passes; ++p) {
      // Stepped even when a full side leaves no choice, which keeps the number of draws
      // independent of that.
      const u32 low = Step(item);
      bool prefix;
      if (CountSide(item, true) == ITEM_AFFIX_SLOTS) prefix = false;
      else if (CountSide(item, false) == ITEM_AFFIX_SLOTS) prefix = true;
      else prefix = (low & 1) == 0;
      if (CountSide(item, prefix) < ITEM_AFFIX_SLOTS && AddClassicAffix(item, prefix, 0)) ++added;
    }
  } else {
    // Indexed by three seed bits: 3 passes come up once in eight, 4 twice, 5 three times and 6
    // twice.
    static constexpr i32 kPasses[8] = {3, 4, 4, 5, 5, 5, 6, 6};
    const i32 passes = type58 ? 3 + Draw(item, 2) : kPasses[Step(item) & 7];
    // A side is closed when its three slots are taken or when a pick for it found nothing. With
    // both closed the remaining passes are dropped.
    bool full[2] = {false, false};  // [prefix]
    for (i32 p = 0; p < passes && !(full[0] && full[1]); ++p) {
      const u32 low = Step(item);
      bool prefix = (low & 1) == 0;
      if (full[prefix]) prefix = !prefix;
      for (i32 side = 0; side < 2; ++side) {
        const i32 have = CountSide(item, prefix);
        // An affix named in the params is asked for only while the side is still empty, so it is
        // tried as the first one there.
        const i32 wanted = params && have == 0 ? (prefix ? params->nPrefix : params->nSuffix) : 0;
        const i32 id = ItemGenPickMagicAffix(item, 1, 1, 0, prefix, wanted > 0 ? wanted : 0, 0);
        if (id) {
          Store(item, prefix, id);
          ++added;
          if (CountSide(item, prefix) == ITEM_AFFIX_SLOTS) full[prefix] = true;
          break;
        }
        full[prefix] = true;
        prefix = !prefix;
        if (full[prefix]) break;
      }
    }
  }
  // Names alone do not make a rare item, so without any affix the result is 0.
  if (!added) return 0;
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
  ApplyAllAffixes(item);
  ItemGenAddStaffMods(item, params);
  return 1;
}

BOOL ItemGenMakeCrafted(Unit* item, ItemCreateParams* params) {
  if (!PickBothRareNames(item)) return 0;
  const i32 level = ItemLevel(item, params);
  // The draw gives 0 to 4 and this sets its minimum: at level 40 a draw of 0 becomes 2 passes, and
  // above level 70 there are always 4.
  const i32 floor = level <= 30 ? 1 : level <= 50 ? 2 : level <= 70 ? 3 : 4;
  const i32 count = std::max(Draw(item, 5), floor);
  for (i32 k = 0; k < count; ++k) {
    const u32 low = Step(item);
    bool prefix;
    if (CountSide(item, true) == ITEM_AFFIX_SLOTS) prefix = false;
    else if (CountSide(item, false) == ITEM_AFFIX_SLOTS) prefix = true;
    else prefix = (low & 1) == 0;
    if (CountSide(item, prefix) == ITEM_AFFIX_SLOTS) continue;
    const i32 wanted = params && CountSide(item, prefix) == 0 ? (prefix ? params->nPrefix : params->nSuffix) : 0;
    // A pass that finds nothing just leaves the item with fewer affixes. Unlike the rare step, the
    // result stays 1 even with none.
    AddClassicAffix(item, prefix, wanted > 0 ? wanted : 0);
  }
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
  ApplyAllAffixes(item);
  ItemGenAddStaffMods(item, params);
  return 1;
}

BOOL ItemGenPickSet(Unit* item, ItemCreateParams* params) {
  const DataTables* t = sgptDataTables;
  if (!t || !t->ptSetItems || !ITEMSGetItemData(item)) return 0;
  const u32 code = ITEMSGetCode(item);
  i32 chosen = -1;
  if (!Expansion(item)) {
    CapDurabilityTimes(item, 2);
    i32 classic = 0;
    while (classic < t->nNumSets && t->ptSets[classic].nVersion < 100) ++classic;
    if (classic == 0) return 0;
    // Kept so that a search without a match can put the seed back, as if no draw had been made.
    SeedRecord saved = *Seed(item);
    // The walk starts at a random set and wraps around: with 10 sets and a start of 8 it visits 8,
    // 9, 0 and so on.
    const i32 start = Draw(item, classic);
    for (i32 k = 0; k < classic; ++k) {
      const i32 set = (start + k) % classic;
      for (i32 m = 0; m < NUM_SET_MEMBERS; ++m) {
        const SetItemsRecord* s = DataTablesGetSetMember(set, m);
        if (s && s->dwItem == code) {
          chosen = s->wRow;
          break;
        }
      }
    }
    if (chosen < 0) {
      *Seed(item) = saved;
      return 0;
    }
  } else {
    static thread_local CandidateList list;
    list.count = 0;
    i32 total = 0;
    const i32 level = ItemLevel(item, params);
    // Items of set 29 take part only when the create flags allow it.
    const bool allow29 = params && (params->dwCreateFlags & ITEM_CREATE_FROM_391);
    // A restored item names its row; a new one names 1 + the row it wants.
    const i32 wanted = !params ? -1 : params->bRestore ? params->nFileIndex : params->nFileIndex - 1;
    for (i32 i = 0; i < t->nNumSetItems; ++i) {
      const SetItemsRecord* s = &t->ptSetItems[i];
      if (!VersionAdmits(item, s->nSetVersion) || s->nLvl > level || s->dwItem != code) continue;
      if (s->nSet == kClassicSet29 && !allow29) continue;
      // The wanted row is taken at once without a draw, but only after it has passed the version,
      // level, code and set tests above.
      if (i == wanted) {
        chosen = i;
        break;
      }
      // A rarity of 0 counts as 1, so such a row can still come up.
      const i32 weight = s->nRarity ? s->nRarity : 1;
      list.Add(i, s, weight);
      total += weight;
    }
    if (chosen < 0 && list.count) {
      // Drawn below the total, not up to it as for affixes, so there is no outcome reserved for no
      // set.
      i32 r = Draw(item, total);
      for (i32 k = 0; k < list.count; ++k) {
        r -= list.items[k].weight;
        if (r < 0) {
          chosen = list.items[k].id;
          break;
        }
      }
    }
    if (chosen < 0) return 0;
  }
  ITEMSSetFileIndex(item, chosen);
  ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 0);
  ITEMMODSApplyQualityMods(kSetSource, nullptr, item, DataTablesGetSetItemsRecord(chosen), 0, 0);
  return 1;
}

// Draws rows until one fits or all have been tried, which gives each fitting row an equal chance.
BOOL ItemGenMakeSuperior(Unit* item, ItemCreateParams* params) {
  const QualityDataTblDesc<QualityItemsRecord>* d = DataTablesGetQualityItemsTblDesc();
  if (!d || !d->ptItemMods || d->nSize <= 0) return 0;
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  i32 n = d->nSize;
  // Throwable items and those without durability can get only the first four rows.
  if (ITEMSIsThrowable(item) || (row && row->nNodurability)) n = std::min(n, 4);
  n = std::min(n, kSuperiorTracked);  // the tried marks hold this many rows
  bool tried[kSuperiorTracked] = {};
  // left counts rows not yet tried. A repeated draw does not lower it, so the loop ends only after
  // each row has been seen.
  for (i32 left = n; left > 0;) {
    // For a power of two the seed is masked, for other sizes it is drawn by range. The two are
    // separate paths through the seed, so they should not be merged.
    const i32 r = (n & (n - 1)) == 0 ? static_cast<i32>(SeedRandomMask(Seed(item), n)) : Draw(item, n);
    if (tried[r]) continue;
    const QualityItemsRecord* q = &d->ptItemMods[r];
    if (ITEMMODSHiQualityFitsItem(item, q)) {
      ITEMSSetFileIndex(item, r);
      ITEMMODSApplyQualityMods(kSuperiorSource, nullptr, item, q, 0, 0);
      ItemGenAddStaffMods(item, params);
      return 1;
    }
    tried[r] = true;
    --left;
  }
  return 0;
}

BOOL ItemGenMakeLowQuality(Unit* item, ItemCreateParams* params) {
  const QualityDataTblDesc<LowQualityItemsRecord>* d = DataTablesGetLowQualityItemsTblDesc();
  if (d && d->nSize > 0) ITEMSSetFileIndex(item, Draw(item, d->nSize));
  const ItemsRecord* row = ITEMSGetItemsRecord(item);
  if (row && ITEMSHasDurability(item)) {
    // With a base durability of 40 the maximum becomes 13, and the current value 6 plus a draw of
    // 0 to 5.
    const i32 m = std::max(1, Expansion(item) ? row->nDurability * 33 / 100 : row->nDurability / 3);
    // This draw uses the unit's own seed and so does not shift the later quality draws.
    const i32 dur = std::max(1, m / 2 + SeedRollRange(&item->tSeed, 0, m / 2));
    StatsSetUnitStat(item, STATS_DURABILITY, dur, 0);
    StatsSetUnitStat(item, STATS_MAXDURABILITY, m, 0);
  }
  auto cut = [item](i32 stat, i32 floor) {
    // A stat of 0 is left alone. Otherwise the floor would give the item a stat it does not have.
    const i32 v = StatsGetUnitBaseStat(item, stat, 0);
    if (v) StatsSetUnitStat(item, stat, ItemGenPercentAtLeast(v, 75, floor), 0);
  };
  BOOL result = 0;
  if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    cut(STATS_MAXDAMAGE, 2);
    cut(STATS_SECONDARY_MAXDAMAGE, 2);
    cut(STATS_MINDAMAGE, 1);
    cut(STATS_SECONDARY_MINDAMAGE, 1);
    if (ITEMSIsThrowable(item)) {
      cut(STATS_THROW_MINDAMAGE, 2);
      cut(STATS_THROW_MAXDAMAGE, 1);
    }
    result = 1;
  } else if (ITEMSIsA(item, 50)) {
    cut(STATS_ARMORCLASS, 1);
    result = 1;
  }
  // Classic low-quality items get no class skills. The result is 1 only for weapons and items of
  // type 50, although the row and durability may have been set for others too.
  if (Expansion(item)) ItemGenAddStaffMods(item, params);
  return result;
}

// Does nothing for items without a class from 0 to 6. Otherwise it rolls how many skills there
// are, then for each one a tier, a skill of that tier and its level.
void ItemGenAddStaffMods(Unit* item, ItemCreateParams* params) {
  const DataTables* t = sgptDataTables;
  const i32 cls = ITEMSGetStaffMods(item);
  if (!t || cls < 0 || cls >= kNoClass || !t->pClassSkillCount || !t->pClassSkillList ||
      t->pClassSkillCount[cls] <= 0)
    return;
  // The first skill of the class. The ids are worked out from it, five to a tier, so they have to
  // be consecutive.
  const i32 s0 = t->pClassSkillList[cls * t->nClassSkillListSize];
  const i32 level = ItemLevel(item, params);
  const bool expansion = Expansion(item);
  const i32 bonus = expansion && params && (params->dwCreateFlags & ITEM_CREATE_STAFF_BY_LEVEL) ? level : 0;
  const i64 r = static_cast<i64>(Draw(item, 100)) + bonus;
  i32 count;
  // Without a bonus, 0 to 30 gives no skill, 31 to 70 one, 71 to 90 two and 91 to 99 three. The
  // level bonus shifts the roll upwards and secures at least one.
  if (r < 31) count = expansion && bonus ? 1 : 0;
  else if (r <= 70) count = 1;
  else if (r <= 90) count = 2;
  else count = 3;
  i32 tier = level <= 11 ? 1 : level <= 18 ? 2 : level <= 24 ? 3 : 4;
  if (expansion && level >= 37 && ExpansionFormat(item)) tier = 5;
  const bool low = ITEMSGetQuality(item) == ITEM_QUALITY_LOW;
  i32 chosen[3] = {-1, -1, -1};
  StatList* list = nullptr;
  for (i32 k = 0; k < count; ++k) {
    const i32 roll = Draw(item, 100);
    // Around the item's tier: 81 and up goes one higher, 31 to 80 stays, 11 to 30 goes one lower
    // and 0 to 10 two lower, but not below 1.
    i32 tt = roll > 80 ? tier + 1 : roll > 30 ? tier : roll > 10 ? tier - 1 : tier - 2;
    tt = std::max(tt, 1);
    if (expansion && low) tt = std::min(tt, 4);
    // Looks only at the skills chosen so far, the first k entries.
    auto repeat = [&](i32 s) { return std::find(chosen, chosen + k, s) != chosen + k; };
    i32 skill = 0;
    if (!expansion) {
      // Ends because a tier has five skills, at most two are already taken and only one more is
      // barred.
      do {
        skill = s0 + (tt - 1) * 5 + Draw(item, 100) % 5;
      } while (skill == 73 || repeat(skill));
    } else {
      // Limited to six tries, since a tier may have no skill that fits the item. After that the
      // last one drawn stands.
      for (i32 tries = 0; tries < 6; ++tries) {
        skill = s0 + (tt - 1) * 5 + Draw(item, 100) % 5;
        if (!repeat(skill) && SkillFitsItem(item, skill)) break;
      }
    }
    chosen[k] = skill;
    // Without a bonus, 0 to 59 gives level 1, 60 to 89 level 2 and 90 up level 3. Half the level
    // bonus is added to the roll.
    const i32 lr = Draw(item, 100) + bonus / 2;
    i32 skillLevel = lr >= 90 ? 3 : lr >= 60 ? 2 : 1;
    if (ExpansionFormat(item) && low) skillLevel = 1;
    // The list is looked up or made only once a skill is there to store, so an item that rolls
    // none gets no empty list.
    if (!list) {
      list = StatsGetListWithFlag(item, kItemListFlags);
      if (!list) {
        list = StatsAllocList(UnitGetMemoryPool(item), kItemListFlags, 0, UNIT_ITEM, item->dwUnitId, __FILE__,
                              __LINE__);
        StatsListLinkToUnit(item, list, 1);
      }
    }
    // The skill id goes in beside the stat, which lets several skills share one stat in the list.
    StatsListSetStat(list, STATS_ITEM_SINGLESKILL, skillLevel, skill);
  }
}

// Tells two misses apart: -1 when there is no table, and the table's size when no row has the
// code.
i32 ItemGenGetBookIndex(Unit* item, BOOL scroll) {
  const BookItemModsDataTblDesc* d = DataTablesGetBooksTblDesc();
  if (!d || !d->ptItemMods) return -1;
  const u32 code = ITEMSGetCode(item);
  for (i32 i = 0; i < d->nSize; ++i)
    if ((scroll ? d->ptItemMods[i].dwScrollSpellCode : d->ptItemMods[i].dwBookSpellCode) == code) return i;
  return d->nSize;
}

// ---- the quality step's names ----

i32 ItemsPickAffix(Unit* item, KGAMEDATA*, BOOL must, i32, BOOL prefix, i32 wanted) {
  // Only picks: apply is 0, so storing the id and applying its mods is left to the caller.
  return ItemGenPickMagicAffix(item, 1, must, 0, prefix, wanted, 0);
}

// Passes over the spawnable test, and the group is what leads an expansion item to the automatic
// part of the table.
i32 ItemsPickAutoAffix(Unit* item, KGAMEDATA*, BOOL must, i32, i32 group, i32 wanted, BOOL) {
  return ItemGenPickMagicAffix(item, 0, must, 0, 1, wanted, group);
}

BOOL ItemsPickRareNames(Unit* item) { return PickBothRareNames(item) ? 1 : 0; }
BOOL ItemsSetupLowQuality(Unit* item, KGAMEDATA*, ItemCreateParams* p) { return ItemGenMakeLowQuality(item, p); }
BOOL ItemsSetupSuperior(Unit* item, KGAMEDATA*, ItemCreateParams* p) { return ItemGenMakeSuperior(item, p); }
BOOL ItemsSetupRare(Unit* item, KGAMEDATA*, ItemCreateParams* p) { return ItemGenMakeRare(item, p); }
BOOL ItemsSetupCrafted(Unit* item, KGAMEDATA*, ItemCreateParams* p) { return ItemGenMakeCrafted(item, p); }
BOOL ItemsPickSet(Unit* item, KGAMEDATA*, ItemCreateParams* p) { return ItemGenPickSet(item, p); }
void ItemsAddStaffSkills(Unit* item, ItemCreateParams* p) { ItemGenAddStaffMods(item, p); }

const BooksRecord* ItemsGetBookRow(Unit* item) {
  // Items of type 22 are looked up by the scroll's code, all others by the book's.
  const i32 row = ItemGenGetBookIndex(item, ITEMSIsA(item, 22) ? 1 : 0);
  return row >= 0 ? DataTablesGetBooksRecord(row) : nullptr;
}
