/*
 * Builds reproducible random items from the loaded data tables and reports on them. ItemGenMake
 * settles version, quality and base row, gets the unit from GenItems, then layers base stats,
 * quality mods, an automatic affix, the ethereal change and sockets on it; Describe turns the
 * result into text. The picks made here all draw from one GenRng, so the order of the draws is
 * part of the result: adding, dropping or moving one changes what a seed yields from there on.
 * ItemGenCommand runs this in a loop and tears down in a fixed order: units, then pool, then
 * tables.
 */
#include "ItemGenProbe.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "DataHost.h"
#include "InventoryProbe.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemMods.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemSets.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "tools/ToolArgs.h"

namespace vqrules {

// m_units owns the new unit, so the pointer a caller gets is borrowed and dies at the next Clear.
// Quality and level are defaults: ItemGenMake replaces them, Filler leaves them as they are.
Unit* GenItems::New(i32 row) {
  Unit* u = UnitAlloc(m_pool, UNIT_ITEM, __FILE__, __LINE__);
  u->dwUnitId = m_nextId++;
  u->dwClassId = row;
  StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
  ITEMSDataInit(m_pool, u);
  UnitAllocStaticPath(u, __FILE__, __LINE__);
  ITEMSSetQuality(u, ITEM_QUALITY_NORMAL);
  ITEMSDataSetFlags(u, ITEMFLAG_IDENTIFIED, 1);
  ITEMSDataSetLevelId(u, 1);
  m_units.push_back(u);
  return u;
}

// Restarting the ids at 1 makes the units of the next item come out alike however many items were
// made before it.
void GenItems::Clear() {
  FreeProbeUnits(m_pool, &m_units);
  m_nextId = 1;
}

namespace {

constexpr i32 kMaxTries = 24;

// Without a loaded table the count is 0, and loops over the rows do nothing.
i32 ItemRows() {
  const ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  return d ? d->nSize : 0;
}

// The negative answer is what lets PickNamedRow step past a set or unique row whose base item does
// not exist.
i32 RowOfCode(u32 code) {
  i32 row = -1;
  return DataTablesGetItemsRecordFromCode(code, &row) ? row : -1;
}

// The magic affixes: suffixes, prefixes and automatic ones, numbered from 1.
struct AffixRuns {
  i32 suffixes = 0, prefixes = 0, automatic = 0;
  AffixRuns() {
    const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
    if (!d || !d->ptItemMods) return;
    // One array holds the three runs in the order suffixes, prefixes, automatic, so pointer
    // differences give the first two lengths and the table size the third. With 3 suffixes, 2
    // prefixes and 9 rows, the suffixes are numbers 1-3, the prefixes 4-5 and the automatic ones
    // 6-9.
    suffixes = static_cast<i32>(d->ptPrefixes - d->ptSuffixes);
    prefixes = static_cast<i32>(d->ptAutoMagic - d->ptPrefixes);
    automatic = d->nSize - suffixes - prefixes;
  }
};

// A fitting affix of the run first..first+n-1, 0 when none fits (a few tries,
// then a sweep from a random start, so that the result depends on the seed only).
i32 FittingAffix(GenRng& r, Unit* item, i32 first, i32 n, bool rareOnly) {
  if (n <= 0) return 0;
  // One draw picks the start and the sweep then tries each number of the run once, wrapping at its
  // end: first 4, n 3 and start 2 try 6, 4, 5. An empty run returns earlier and spends no draw.
  const i32 start = static_cast<i32>(r.Below(static_cast<u32>(n)));
  for (i32 k = 0; k < n; ++k) {
    const i32 number = first + (start + k) % n;
    const MagicAffixRecord* a = DataTablesGetMagicAffixRecord(number);
    if (!a || (rareOnly && !a->nRare)) continue;
    if (ITEMMODSAffixFitsItem(item, a)) return number;
  }
  return 0;
}

// The same wrapping sweep as FittingAffix, over the rare-name table, which also stores suffixes
// before prefixes and counts from 1: with 100 suffixes the prefix names begin at 101. 0 means that
// no name fits, and ApplyQuality stores it as it is.
i32 FittingRareName(GenRng& r, Unit* item, bool prefix) {
  const RareItemModsDataTblDesc* d = DataTablesGetRareItemModsTblDesc();
  if (!d || !d->ptItemMods) return 0;
  const i32 suffixes = static_cast<i32>(d->ptPrefixes - d->ptSuffixes);
  const i32 first = prefix ? suffixes + 1 : 1;
  const i32 n = prefix ? d->nSize - suffixes : suffixes;
  if (n <= 0) return 0;
  const i32 start = static_cast<i32>(r.Below(static_cast<u32>(n)));
  for (i32 k = 0; k < n; ++k) {
    const i32 number = first + (start + k) % n;
    const RareAffixRecord* a = DataTablesGetRareAffixRecord(number);
    if (a && ITEMMODSRareAffixFitsItem(item, a)) return number;
  }
  return 0;
}

// Callers pass a number that FittingAffix has just returned, so its record is known to exist.
void ApplyAffix(Unit* item, i32 number) {
  ITEMMODSApplyQualityMods(0, nullptr, item, DataTablesGetMagicAffixRecord(number), 0, 0);
}

// Base stats from the row, as a new item gets them.
void BaseStats(GenRng& r, Unit* item) {
  // A zero column sets no stat at all, which keeps empty entries out of the item's list.
  const ItemsRecord* rec = ITEMSGetItemsRecord(item);
  if (rec->nMindam) StatsSetUnitStat(item, 21, rec->nMindam, 0);
  if (rec->nMaxdam) StatsSetUnitStat(item, 22, rec->nMaxdam, 0);
  if (rec->nX2handmindam) StatsSetUnitStat(item, 23, rec->nX2handmindam, 0);
  if (rec->nX2handmaxdam) StatsSetUnitStat(item, 24, rec->nX2handmaxdam, 0);
  if (rec->nMinmisdam) StatsSetUnitStat(item, 159, rec->nMinmisdam, 0);
  if (rec->nMaxmisdam) StatsSetUnitStat(item, 160, rec->nMaxmisdam, 0);
  if (rec->nMaxac > 0) {
    // Taking the lower of the two bounds keeps the range at one value or more. A row of 10 to 14
    // gives 10 + Below(5); a row whose minimum 9 lies above its maximum 6 gives 6.
    const i32 lo = rec->nMinac < rec->nMaxac ? rec->nMinac : rec->nMaxac;
    StatsSetUnitStat(item, 31, lo + static_cast<i32>(r.Below(static_cast<u32>(rec->nMaxac - lo + 1))), 0);
  }
  // Both durability stats start at the row's value, so the item is undamaged. Rows marked as
  // having no durability get neither stat.
  if (rec->nDurability && !rec->nNodurability) {
    StatsSetUnitStat(item, 73, rec->nDurability, 0);
    StatsSetUnitStat(item, 72, rec->nDurability, 0);
  }
  if (ITEMSIsStackable(item) && rec->nMaxstack > 0) {
    // A stack holds at least one piece, and a maximum below the minimum is raised to it: 0 to 20
    // rolls 1-20, while 5 to 3 gives 5.
    const i32 lo = rec->nMinstack > 0 ? rec->nMinstack : 1;
    const i32 hi = rec->nMaxstack > lo ? rec->nMaxstack : lo;
    StatsSetUnitStat(item, 70, lo + static_cast<i32>(r.Below(static_cast<u32>(hi - lo + 1))), 0);
  }
}

// Quality 5 or 7: a row of the table whose base item exists; the item row
// follows from it. -1 when the table has none.
i32 PickNamedRow(GenRng& r, bool set, i32* itemRow) {
  // On failure *itemRow stays untouched, so the base row that ItemGenMake rolled beforehand still
  // stands when it falls back to normal quality.
  const i32 n = set ? sgptDataTables->nNumSetItems : sgptDataTables->nNumUniqueItems;
  if (n <= 0) return -1;
  const i32 start = static_cast<i32>(r.Below(static_cast<u32>(n)));
  for (i32 k = 0; k < n; ++k) {
    const i32 row = (start + k) % n;
    const u32 code = set ? sgptDataTables->ptSetItems[row].dwItem : sgptDataTables->ptUniqueItems[row].dwCode;
    const i32 item = RowOfCode(code);
    if (item >= 0) {
      *itemRow = item;
      return row;
    }
  }
  return -1;
}

// An affix is carried at most once.
bool Holds(Unit* item, i32 number) {
  // Prefix and suffix numbers come from separate runs of one numbering, so testing both arrays for
  // the same number cannot mix up two affixes.
  for (i32 k = 0; k < ITEM_AFFIX_SLOTS; ++k)
    if (ITEMSGetPrefix(item, k) == number || ITEMSGetSuffix(item, k) == number) return true;
  return false;
}

// The count in most is of attempts, not of affixes. An attempt is used up when its side is full,
// when nothing fits or when the item already holds the number, so an item may end with fewer
// affixes or with none.
void MagicAffixes(GenRng& r, Unit* item, i32 most, bool rare) {
  const AffixRuns runs;
  i32 prefixes = 0, suffixes = 0;
  for (i32 k = 0; k < most; ++k) {
    const bool prefix = r.Chance(2);
    i32& used = prefix ? prefixes : suffixes;
    if (used >= ITEM_AFFIX_SLOTS) continue;
    const i32 number = prefix ? FittingAffix(r, item, runs.suffixes + 1, runs.prefixes, rare)
                              : FittingAffix(r, item, 1, runs.suffixes, rare);
    if (!number || Holds(item, number)) continue;
    if (prefix) {
      ITEMSSetPrefix(item, static_cast<u16>(number), used);
    } else {
      ITEMSSetSuffix(item, static_cast<u16>(number), used);
    }
    // The slot moves on only after an affix was stored, so each side fills from slot 0 without
    // gaps.
    ++used;
    ApplyAffix(item, number);
  }
}

void ApplyQuality(GenRng& r, GenItems& items, Unit*& item, i32 quality) {
  (void)items;
  switch (quality) {
    case ITEM_QUALITY_HIGH: {
      const QualityDataTblDesc<QualityItemsRecord>* d = DataTablesGetQualityItemsTblDesc();
      const i32 n = d ? d->nSize : 0;
      // Below(0) would return without drawing. Passing 1 for an empty table still spends a draw,
      // so the random sequence does not depend on whether the table has rows.
      const i32 start = static_cast<i32>(r.Below(static_cast<u32>(n > 0 ? n : 1)));
      for (i32 k = 0; k < n; ++k) {
        const i32 row = (start + k) % n;
        const QualityItemsRecord* q = DataTablesGetQualityItemsRecord(row);
        if (!ITEMMODSHiQualityFitsItem(item, q)) continue;
        ITEMSSetFileIndex(item, row);
        ITEMMODSApplyQualityMods(1, nullptr, item, q, 0, 0);
        return;
      }
      // With no fitting row the item drops to normal, so it never claims high quality without a
      // row behind it. ItemGenCommand reads the quality back from the item and so counts the
      // outcome, not the roll.
      ITEMSSetQuality(item, ITEM_QUALITY_NORMAL);
      return;
    }
    case ITEM_QUALITY_MAGIC: MagicAffixes(r, item, 1 + static_cast<i32>(r.Below(2)), false); return;
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED:
      ITEMSSetRarePrefix(item, static_cast<u16>(FittingRareName(r, item, true)));
      ITEMSSetRareSuffix(item, static_cast<u16>(FittingRareName(r, item, false)));
      // Three to six attempts. Only rare items insist on affixes marked for rares; crafted and
      // tempered ones take any that fits.
      MagicAffixes(r, item, 3 + static_cast<i32>(r.Below(4)), quality == ITEM_QUALITY_RARE);
      return;
    case ITEM_QUALITY_SET: ITEMMODSApplyQualityMods(4, nullptr, item, nullptr, 0, 0); return;
    case ITEM_QUALITY_UNIQUE: ITEMMODSApplyQualityMods(3, nullptr, item, nullptr, 0, 0); return;
    default: return;
  }
}

// The rune words that fit the item: the rune rows exist and the item is of
// an included type and of none excluded.
const RunesRecord* FittingRuneWord(GenRng& r, Unit* item, i32 maxSockets) {
  const ItemModsDataTblDesc<RunesRecord>* d = DataTablesGetRunesTblDesc();
  if (!d || !d->ptItemMods || d->nSize <= 0) return nullptr;
  const i32 start = static_cast<i32>(r.Below(static_cast<u32>(d->nSize)));
  for (i32 k = 0; k < d->nSize; ++k) {
    const RunesRecord* w = &d->ptItemMods[(start + k) % d->nSize];
    if (!w->nComplete) continue;
    i32 runes = 0;
    while (runes < 6 && w->nRune[runes] >= 0 && DataTablesGetItemsRecord(w->nRune[runes])) ++runes;
    // Runes are counted from the front, six at most, and the word must fit the sockets allowed:
    // one of 3 runes is passed over for an item that may have 2.
    if (runes == 0 || runes > maxSockets) continue;
    bool excluded = false, included = false;
    // Both type lists end at their first entry below 1. One excluded type outweighs any number of
    // included ones, and a word with an empty include list matches nothing.
    for (i32 t = 0; t < 3 && w->nEType[t] >= 1; ++t) excluded = excluded || ITEMSIsA(item, w->nEType[t]);
    for (i32 t = 0; t < 6 && w->nIType[t] >= 1; ++t) included = included || ITEMSIsA(item, w->nIType[t]);
    if (included && !excluded) return w;
  }
  return nullptr;
}

// A gem filler: its mods for the holder's gem-apply type, as socketing does.
Unit* Filler(GenItems& items, GenRng& r, Unit* holder, i32 row) {
  Unit* f = items.New(row);
  ITEMSDataSetVersion(f, ITEMSDataGetVersion(holder));
  // Both seeds are set before the gem's mods go on, so whatever those mods roll from the item's
  // own seeds follows from the run's seed too.
  SeedInit(ITEMSDataGetHRand(f), r.Next());
  SeedInit(&f->tSeed, r.Next());
  const ItemsRecord* rec = ITEMSGetItemsRecord(f);
  // The gem row has to name this item in return. An item whose offset leads to another item's gem
  // row becomes a filler without mods.
  if (const GemsRecord* gem = DataTablesGetGemsRecord(rec->nGemoffset))
    if (gem->nItem == row) ITEMMODSApplyQualityMods(2, nullptr, f, gem, ITEMSGemApplyType(holder), 0);
  // The first filler creates the holder's inventory, from the same pool as the units.
  if (!holder->pInventory) INVENTORYAlloc(items.Pool(), holder);
  INVENTORYStoreItem(holder->pInventory, f);
  return f;
}

// Does nothing for qualities above high or for items that cannot hold others, and leaves a third
// of the remaining ones unsocketed.
void FillSockets(GenItems& items, GenRng& r, Unit* item) {
  const i32 quality = ITEMSGetQuality(item);
  if (!ITEMSHasInventory(item) || quality > ITEM_QUALITY_HIGH) return;
  const i32 most = ITEMSGetMaxSockets(item);
  if (most <= 0 || r.Chance(3)) return;
  // Half of the items look for a rune word. When none fits, the null falls through to the gem path
  // below.
  const RunesRecord* word = r.Chance(2) ? FittingRuneWord(r, item, most) : nullptr;
  if (word) {
    i32 runes = 0;
    while (runes < 6 && word->nRune[runes] >= 0) ++runes;
    ITEMSSetSocketCount(item, runes);
    // The count is read back because the setter may not grant what was asked. Stopping here avoids
    // putting runes into too few sockets.
    if (ITEMSGetSocketCount(item) != runes) return;
    Unit* last = nullptr;
    // Fillers go in by the word's own rune order, and the last one is handed on to
    // ITEMMODSApplyRuneWord.
    for (i32 k = 0; k < runes; ++k) last = Filler(items, r, item, word->nRune[k]);
    ITEMMODSApplyRuneWord(item, last);
    return;
  }
  ITEMSSetSocketCount(item, 1 + static_cast<i32>(r.Below(static_cast<u32>(most))));
  const i32 sockets = ITEMSGetSocketCount(item);
  const ItemModsDataTblDesc<GemsRecord>* gems = DataTablesGetGemsTblDesc();
  if (!gems || gems->nSize <= 0) return;
  // Zero and full are both possible: 3 sockets give 0 to 3 fillers. A gem row without a usable
  // item uses up its turn and leaves a socket empty.
  const i32 filled = static_cast<i32>(r.Below(static_cast<u32>(sockets + 1)));
  for (i32 k = 0; k < filled; ++k) {
    const GemsRecord* gem = &gems->ptItemMods[r.Below(static_cast<u32>(gems->nSize))];
    if (gem->nItem >= 0 && DataTablesGetItemsRecord(gem->nItem)) Filler(items, r, item, gem->nItem);
  }
}

// The format must consume exactly three long long values; callers' narrower fields are widened by
// the parameters.
void Line(std::string* out, const char* indent, const char* fmt, long long a, long long b, long long c) {
  char buf[96];
  std::snprintf(buf, sizeof(buf), fmt, a, b, c);
  *out += indent;
  *out += buf;
}

void Describe(Unit* item, const char* indent, std::string* out) {
  const ItemData* d = ITEMSGetItemData(item);
  char head[192];
  const u32 code = ITEMSGetCode(item);
  char text[5] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                  static_cast<char>((code >> 16) & 0xFF), static_cast<char>((code >> 24) & 0xFF), 0};
  // A padding space becomes the terminator, so the code "ear " prints as ear.
  for (char& c : text)
    if (c == ' ') c = 0;
  std::snprintf(head, sizeof(head),
                "%scode %s quality %d version %u level %d flags 0x%08X file %d rare %u %u auto %u"
                " prefix %u %u %u suffix %u %u %u\n",
                indent, text, d->quality, d->version, d->nLevelId, d->flags, d->fileIndex, d->rarePrefix,
                d->rareSuffix, d->autoAffix, d->prefix[0], d->prefix[1], d->prefix[2], d->suffix[0], d->suffix[1],
                d->suffix[2]);
  *out += head;
  // The extra entry keeps the buffer from being empty for an item without stats.
  std::vector<StatEntry> entries(static_cast<std::size_t>(StatsGetUnitFullStatCount(item)) + 1);
  const i32 n = StatsGetUnitTotals(item, entries.data(), static_cast<i32>(entries.size()));
  for (i32 k = 0; k < n; ++k)
    Line(out, indent, "  stat %lld %lld %lld\n", entries[k].wStatId, entries[k].wLayer, entries[k].nValue);
  if (!ITEMSHasInventory(item) || !item->pInventory) return;
  // Four more spaces for each level of nesting, so a filler's lines stand apart from its holder's.
  const std::string deeper = std::string(indent) + "    ";
  for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s; s = INVENTORYGetNextItem(s))
    Describe(s, deeper.c_str(), out);
}

int Fail(const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); }

}  // namespace

Unit* ItemGenMake(GenItems& items, GenRng& r, const ItemGenOptions& o) {
  // The draw happens only when no version is fixed. The same seed therefore gives different items
  // with and without --version, not just different version numbers.
  const u16 version = static_cast<u16>(o.version >= 0 ? o.version : (r.Chance(2) ? 0 : 100));
  i32 quality = 1 + static_cast<i32>(r.Below(9));
  i32 row = static_cast<i32>(r.Below(static_cast<u32>(ItemRows())));
  i32 named = -1;
  if (quality == ITEM_QUALITY_SET || quality == ITEM_QUALITY_UNIQUE) {
    named = PickNamedRow(r, quality == ITEM_QUALITY_SET, &row);
    if (named < 0) quality = ITEM_QUALITY_NORMAL;
  }
  if (quality <= ITEM_QUALITY_HIGH && r.Chance(3)) {
    // Socketable rows are few: given a share of their own.
    std::vector<i32> socketable;
    for (i32 k = 0; k < ItemRows(); ++k)
      if (ITEMSHasInventoryByIndex(k) && ITEMSGetGemSocketsByIndex(k) > 0) socketable.push_back(k);
    if (!socketable.empty()) row = socketable[r.Below(static_cast<u32>(socketable.size()))];
  }
  Unit* item = items.New(row);
  ITEMSDataSetVersion(item, version);
  // The start seed must be read off the generator straight after it is seeded, because any later
  // roll from it would change the low word that gets recorded.
  item->dwInitSeed = r.Next();
  SeedInit(&item->tSeed, item->dwInitSeed);
  SeedInit(ITEMSDataGetHRand(item), r.Next());
  ITEMSDataSetStartSeed(item, SeedGetLow(ITEMSDataGetHRand(item)));
  ITEMSDataSetLevelId(item, 1 + static_cast<i32>(r.Below(99)));
  ITEMSSetQuality(item, quality);
  // Has to precede ApplyQuality: its set and unique cases pass no record, so the chosen row
  // travels with the item as its file index.
  if (named >= 0) ITEMSSetFileIndex(item, named);
  if (!r.Chance(5)) ITEMSDataSetFlags(item, ITEMFLAG_IDENTIFIED, 1);
  BaseStats(r, item);
  // Rows of their own (hi-quality, set, unique) name the file index already.
  if (quality != ITEM_QUALITY_HIGH && named < 0) ITEMSRollType11Variant(item);
  ApplyQuality(r, items, item, quality);
  // Newer items may get an automatic affix beside their others.
  if (version >= 100 && quality != ITEM_QUALITY_SET && quality != ITEM_QUALITY_UNIQUE && r.Chance(4)) {
    const AffixRuns runs;
    const i32 a = FittingAffix(r, item, runs.suffixes + runs.prefixes + 1, runs.automatic, false);
    if (a) {
      ITEMSSetAutoAffix(item, static_cast<u16>(a));
      ApplyAffix(item, a);
    }
  }
  if (version >= 100 && ITEMSHasDurability(item) && r.Chance(6)) ITEMMODSApplyEthereal(item);
  // Comes last because Filler copies the holder's version and picks gem mods by the holder.
  FillSockets(items, r, item);
  return item;
}

std::string ItemGenDescribe(Unit* item) {
  std::string out;
  Describe(item, "", &out);
  return out;
}

int ItemGenCommand(const std::string& dir, const std::vector<std::string>& args) {
  long long seed = 1, count = 100, version = -1;
  std::string dump;
  bool server = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // An option that lacks its value matches none of the branches and ends in the unknown-option
    // error.
    const bool more = i + 1 < args.size();
    if (args[i] == "--seed" && more) {
      if (!toolargs::Number(args[++i], 0, 0xFFFFFFFFll, &seed)) return Fail("item-gen: --seed takes a number");
    } else if (args[i] == "--count" && more) {
      if (!toolargs::Number(args[++i], 0, 10000000ll, &count)) return Fail("item-gen: --count takes 0-10000000");
    } else if (args[i] == "--version" && more) {
      if (!toolargs::Number(args[++i], 0, 0xFFFF, &version)) return Fail("item-gen: --version takes 0-65535");
    } else if (args[i] == "--side" && more) {
      const std::string& s = args[++i];
      if (s != "server" && s != "client") return Fail("item-gen: --side takes server or client");
      server = s == "server";
    } else if (args[i] == "--dump" && more) {
      // The tables are read from within the data folder: a relative path is the caller's.
      std::error_code ec;
      dump = std::filesystem::absolute(args[++i], ec).string();
    } else {
      return Fail("item-gen: unknown option " + args[i]);
    }
  }
  LogSetPrefix("VqRules");
  std::string why;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return Fail(why);
  std::ofstream file;
  if (!dump.empty()) {
    file.open(dump, std::ios::binary | std::ios::trunc);
    if (!file) {
      vqdata::DataHostStopWithTables();
      return toolargs::Fail("vqrules", "item-gen: cannot write " + dump);
    }
  }
  PoolSystem* pool = nullptr;
  if (server) PoolSystemCreate(&pool, "item-gen", 0x10000, 0);
  // Slot 0 of the qualities catches values outside 1-9 and is not printed. The versions are split
  // into those below 100 and those from 100 up.
  i64 qualities[10] = {}, versions[2] = {}, socketed = 0, ethereal = 0, runeWords = 0;
  {
    // This scope ends before the pool is destroyed: the destructor of GenItems returns its units
    // to the pool and must still find it alive.
    GenItems items(pool);
    GenRng r(static_cast<u32>(seed));
    ItemGenOptions o;
    o.version = static_cast<i32>(version);
    for (long long n = 0; n < count; ++n) {
      Unit* it = ItemGenMake(items, r, o);
      const i32 q = ITEMSGetQuality(it);
      ++qualities[q >= 0 && q <= 9 ? q : 0];
      ++versions[ITEMSDataGetVersion(it) >= 100 ? 1 : 0];
      if (ITEMSHasSocketedItems(it)) ++socketed;
      if (ITEMSIsEthereal(it)) ++ethereal;
      if (ITEMSDataTestFlags(it, ITEMFLAG_RUNEWORD)) ++runeWords;
      if (file) file << "item " << n << "\n" << ItemGenDescribe(it);
      // Freeing after each item keeps memory level over long runs and lets the ids start over.
      items.Clear();
    }
  }
  if (pool) PoolSystemDestroy(pool);
  vqdata::DataHostStopWithTables();
  if (file) {
    file.close();
    if (!file) return toolargs::Fail("vqrules", "item-gen: cannot write " + dump);
  }
  std::printf("items %lld\nqualities", count);
  for (i32 q = 1; q <= 9; ++q) std::printf(" %lld", static_cast<long long>(qualities[q]));
  std::printf("\nversions %lld %lld\nsocketed %lld\nethereal %lld\nrunewords %lld\n",
              static_cast<long long>(versions[0]), static_cast<long long>(versions[1]),
              static_cast<long long>(socketed), static_cast<long long>(ethereal),
              static_cast<long long>(runeWords));
  return 0;
}

}  // namespace vqrules
