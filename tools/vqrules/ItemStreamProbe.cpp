/*
 * Tests the item record writer and reader against each other and makes sample records for other
 * tests. MadeItem builds one item to order and RandomItem one from a seed; Write turns them into
 * bytes, ReadWithSocketed and CheckMessage read those back, and ItemRoundTrip demands that a copy
 * writes the same bytes again. ItemReaderBytes feeds arbitrary bytes to the reader, while
 * ItemEncodeOldLayout and ItemBrokenRecords compose records that the normal writer would not. The
 * units of a step belong to an Items holder and die with it, so no Unit pointer may outlive its
 * scope. The subcommands at the end wrap this, with the data tables loaded around each run.
 */
#include "ItemStreamProbe.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/LogManager.h"
#include "DataHost.h"
#include "InventoryProbe.h"
#include "tools/ToolArgs.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemStream.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace vqrules {

namespace {

// Room for a save record together with those of its socketed items. Callers of Write take an empty
// result to mean that the item did not fit.
constexpr i32 kBufferSize = 8192;

// The item units of one probe step, freed together (inventories first: they
// unlink the items they hold).
struct Items {
  std::vector<Unit*> units;
  u32 nextId = 1;
  Items() = default;
  // Copies are ruled out because two holders would free the same units.
  Items(const Items&) = delete;
  Items& operator=(const Items&) = delete;
  ~Items() { Clear(); }
  void Clear() {
    // nextId is left running, so ids stay distinct for the whole life of the holder.
    FreeProbeUnits(nullptr, &units);
  }
  // A bare item unit of the row, as a reader gets it (null pool, like the client).
  Unit* Blank(i32 row) {
    // Quality, flags and level stay as ITEMSDataInit leaves them, since the reader is to fill them
    // in. Readers here pass row 0 as a placeholder, which the record's own row then replaces.
    Unit* u = UnitAlloc(nullptr, UNIT_ITEM, __FILE__, __LINE__);
    u->dwUnitId = nextId++;
    u->dwClassId = row;
    StatsAllocUnitList(u, 0, nullptr, nullptr, __FILE__, __LINE__);
    ITEMSDataInit(nullptr, u);
    UnitAllocStaticPath(u, __FILE__, __LINE__);
    units.push_back(u);
    return u;
  }
  // The writing side starts from here: unlike Blank, this gives an item with a definite quality,
  // level and identified flag.
  Unit* Item(i32 row) {
    Unit* it = Blank(row);
    ITEMSSetQuality(it, ITEM_QUALITY_NORMAL);
    ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
    ITEMSDataSetLevelId(it, 1);
    return it;
  }
  // The inventory is created with the first child. Children must be added in record order, because
  // the writer emits them in the order the inventory holds them and the round trip compares bytes.
  void Socket(Unit* parent, Unit* child) {
    if (!parent->pInventory) INVENTORYAlloc(nullptr, parent);
    INVENTORYStoreItem(parent->pInventory, child);
  }
};

i32 ItemRowCount() {
  ItemStatsDataTblDesc* d = DataTablesGetItemStatsTblDesc();
  return d ? d->nSize : 0;
}

// The first character sits in the lowest byte: 0x20726165 gives "ear", the padding space being
// dropped.
std::string CodeText(u32 code) {
  std::string s;
  for (int i = 0; i < 4; ++i) {
    const char c = static_cast<char>((code >> (8 * i)) & 0xFF);
    if (c && c != ' ') s += c;
  }
  return s;
}

// A small generator of its own, so that the items do not depend on the
// game's roll.
struct Rng {
  u64 state;
  explicit Rng(u32 seed) : state(0x9E3779B97F4A7C15ull ^ seed) {}
  u32 Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The upper half is returned because the low bits of a generator modulo a power of two repeat
    // in short cycles.
    return static_cast<u32>(state >> 32);
  }
  // A bound of 0 gives 0 and does not advance the state.
  u32 Below(u32 n) { return n ? Next() % n : 0; }
  bool Chance(u32 in) { return Below(in) == 0; }
};

// Affix numbers count from 1 through suffixes, prefixes and automatic ones, and 0 means none. With
// 10 suffixes and 20 prefixes, Prefix answers 11-30 and Auto starts at 31. Nothing here asks
// whether an affix fits the item, as the record merely carries the number.
struct AffixRuns {
  i32 suffixes = 0, prefixes = 0, automatic = 0;
  AffixRuns() {
    const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
    if (!d || !d->ptItemMods) return;
    suffixes = static_cast<i32>(d->ptPrefixes - d->ptSuffixes);
    prefixes = static_cast<i32>(d->ptAutoMagic - d->ptPrefixes);
    automatic = d->nSize - suffixes - prefixes;
  }
  u16 Suffix(Rng& r) const { return static_cast<u16>(suffixes ? 1 + r.Below(suffixes) : 0); }
  u16 Prefix(Rng& r) const { return static_cast<u16>(prefixes ? suffixes + 1 + r.Below(prefixes) : 0); }
  u16 Auto(Rng& r) const { return static_cast<u16>(automatic ? suffixes + prefixes + 1 + r.Below(automatic) : 0); }
};

// Stats a list may carry in a record that reads back as it was: saved bits,
// and none that the record also carries from the unit's totals.
std::vector<i32> ListStats() {
  std::vector<i32> out;
  const i32 rows = sgptDataTables ? sgptDataTables->nNumItemStatCost : 0;
  // Ids stop at 510 because 511 is the 9-bit value 0x1FF, which ends a stat list in the record.
  for (i32 s = 0; s < rows && s < 511; ++s) {
    const ItemStatCostRecord* r = DataTablesGetItemStatCostRecord(s);
    // A stat saved in no bits would be lost on the way, and StatValue cannot build a field wider
    // than 32 bits.
    if (!r || r->nSaveBits == 0 || r->nSaveBits > 32) continue;
    // RandomItem sets 14, 70, 72 and 356 by itself, outside the random lists.
    if (s == 14 || s == 70 || s == 72 || s == 326 || s == 356) continue;
    // Op stats feed the totals the record reads: their order of arrival shows.
    if (r->nOpMember || r->nOpTarget || r->nOp) continue;
    out.push_back(s);
  }
  return out;
}

// FillList keeps these ids at layer 0 even when their row has parameter bits; it treats ids 0 to 3
// the same way.
bool InGroup(i32 s) { return s == 17 || s == 18 || (s >= 48 && s <= 59); }

// A value of the stat that its field holds: nonzero, within the field, a
// whole multiple of its shift.
i32 StatValue(Rng& r, i32 stat) {
  const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(stat);
  const i32 bits = row->nSaveBits;
  // Shifting a 32-bit value by 32 is undefined, so the full width has a case of its own here and
  // in the draw below.
  const u32 most = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
  for (;;) {
    const u32 field = bits >= 32 ? r.Next() : r.Below(most + 1);
    // Undoes the offset that saving adds. With 7 bits and an offset of 20 the field's 0-127 stand
    // for -20 to 107, and field 20 would mean zero and is drawn again. A field of one bit or more
    // has a nonzero choice, so the loop ends; ListStats guarantees that width.
    const i32 v = static_cast<i32>(field - static_cast<u32>(row->nSaveAdd));
    if (v == 0) continue;
    // Shifting up last leaves the low bits clear, so nothing is lost when saving shifts them away:
    // 5 with a shift of 8 becomes 1280.
    return static_cast<i32>(static_cast<u32>(v) << (row->nValShift & 31));
  }
}

// Makes n draws, not n distinct stats: one stat may come up more than once. An empty choice of
// stats leaves the list as it is.
void FillList(Rng& r, const std::vector<i32>& stats, StatList* list, i32 n) {
  for (i32 k = 0; k < n && !stats.empty(); ++k) {
    const i32 s = stats[r.Below(static_cast<u32>(stats.size()))];
    const ItemStatCostRecord* row = DataTablesGetItemStatCostRecord(s);
    i32 layer = 0;
    if (row->nSaveParamBits > 0 && !InGroup(s) && s > 3) {
      // The layer has to fit the row's parameter field: 5 bits allow 0-31. Wider fields are held
      // to 16 bits.
      const i32 bits = row->nSaveParamBits < 16 ? row->nSaveParamBits : 16;
      layer = static_cast<i32>(r.Below(1u << bits));
    }
    StatsListSetStat(list, s, StatValue(r, s), layer);
  }
}

// Once linked, the list goes with the item, so callers do not free it. The state tells the lists
// apart: RandomItem uses 0 for plain stats, 165-169 for set lists and 171 for a rune word's list.
StatList* NewList(Unit* item, u32 flags, i32 state) {
  StatList* l = StatsAllocList(nullptr, flags, 0, UNIT_ITEM, item->dwUnitId, __FILE__, __LINE__);
  StatsListLinkToUnit(item, l, 1);
  StatsListSetState(l, state);
  return l;
}

// Writes 1 to 15 characters and a terminator, so out needs 16 bytes. The characters run from 0x20
// to 0x7E, all of printable ASCII.
void RandomName(Rng& r, char* out) {
  const i32 n = 1 + static_cast<i32>(r.Below(15));
  for (i32 i = 0; i < n; ++i) out[i] = static_cast<char>(0x20 + r.Below(0x5F));
  out[n] = 0;
}

// One random item of any kit row, with its socketed items.
Unit* RandomItem(Items& items, Rng& r, const AffixRuns& affixes, const std::vector<i32>& stats) {
  // The draws follow a fixed order, and both ItemRandomRecords and ItemRoundTrip seed afresh and
  // call this once per item. With equal seeds, record k of the one is therefore item k of the
  // other, which helps to get at the bytes of a failing item.
  const i32 row = static_cast<i32>(r.Below(static_cast<u32>(ItemRowCount())));
  Unit* it = items.Item(row);
  ItemData* d = ITEMSGetItemData(it);
  const ItemsRecord* rec = DataTablesGetItemsRecord(row);
  it->dwInitSeed = r.Next();
  SeedInit(&it->tSeed, it->dwInitSeed);
  // The version is a 10-bit field, so 0 to 1023 covers its whole range; about half of the items
  // get 100.
  d->version = static_cast<u16>(r.Chance(2) ? 100 : r.Below(1024));
  d->flags = 0;
  if (!r.Chance(4)) d->flags |= ITEMFLAG_IDENTIFIED;
  // Bits the record ignores or derives: the writer sets its own.
  static const u32 kNoise[] = {0x1, 0x100, 0x4000, ITEMFLAG_NEVER_STORED, ITEMFLAG_COMPACT_BODY, ITEMFLAG_BASE_ONLY};
  for (u32 bit : kNoise)
    if (r.Chance(6)) d->flags |= bit;
  if (r.Chance(5)) d->flags |= ITEMFLAG_ETHEREAL;
  it->dwMode = r.Below(8);
  // Modes 3 and 5 carry two 16-bit coordinates. The others carry a body location, two 4-bit
  // coordinates and a page, so each branch rolls values that fill its own fields and no more.
  if (it->dwMode == 3 || it->dwMode == 5) {
    UnitSetStaticX(it, static_cast<i32>(r.Below(0x10000)));
    UnitSetStaticY(it, static_cast<i32>(r.Below(0x10000)));
  } else {
    d->bodyLocation = static_cast<u8>(r.Below(16));
    UnitSetStaticX(it, static_cast<i32>(r.Below(16)));
    UnitSetStaticY(it, static_cast<i32>(r.Below(16)));
    // 0xFF stands for no page. Pages end at 6 because the record stores page + 1 in three bits.
    d->page = r.Chance(3) ? 0xFF : static_cast<u8>(r.Below(7));
  }
  static const i32 kLevels[] = {0, 1, 99, 120};
  // A quarter of the items take an edge value. The level field has seven bits, so 120 still fits.
  d->nLevelId = r.Chance(4) ? kLevels[r.Below(4)] : 1 + static_cast<i32>(r.Below(99));
  d->quality = 1 + static_cast<i32>(r.Below(9));
  d->invGfxVariant = static_cast<u8>(r.Below(8));
  if (r.Chance(3)) d->autoAffix = affixes.Auto(r);
  switch (d->quality) {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_HIGH: d->fileIndex = static_cast<i32>(r.Below(8)); break;
    case ITEM_QUALITY_NORMAL:
      // A few types give a normal item extra fields in the record; ItemEncodeOldLayout refuses
      // these types for that reason.
      if (ITEMSIsA(it, 13)) {
        if (r.Chance(2))
          d->prefix[0] = affixes.Prefix(r);
        else
          d->suffix[0] = affixes.Suffix(r);
      }
      if (ITEMSIsA(it, 40)) d->fileIndex = static_cast<i32>(r.Below(1024));
      if (ITEMSIsA(it, 22) || ITEMSIsA(it, 18)) d->suffix[0] = static_cast<u16>(r.Below(32));
      break;
    case ITEM_QUALITY_MAGIC:
      if (!r.Chance(4)) d->prefix[0] = affixes.Prefix(r);
      if (!r.Chance(4)) d->suffix[0] = affixes.Suffix(r);
      break;
    case ITEM_QUALITY_SET:
      d->fileIndex = static_cast<i32>(r.Below(static_cast<u32>(sgptDataTables->nNumSetItems)));
      break;
    case ITEM_QUALITY_UNIQUE:
      // One in five has no unique row at all; -1 has to survive the trip as well.
      d->fileIndex = r.Chance(5) ? -1 : static_cast<i32>(r.Below(static_cast<u32>(sgptDataTables->nNumUniqueItems)));
      break;
    default:
      d->rarePrefix = static_cast<u16>(r.Below(256));
      d->rareSuffix = static_cast<u16>(r.Below(256));
      // Tempered items get the two name numbers but no affixes.
      if (d->quality == ITEM_QUALITY_TEMPERED) break;
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) {
        if (r.Chance(2)) d->prefix[i] = affixes.Prefix(r);
        if (r.Chance(2)) d->suffix[i] = affixes.Suffix(r);
      }
      break;
  }
  // An item is either an ear or personalized, never both, because the two share personalName.
  if (rec->dwCode == ItemCode("ear ") && !r.Chance(8)) {
    d->flags |= ITEMFLAG_EAR;
    d->fileIndex = static_cast<i32>(r.Below(8));
    d->nameLevel = static_cast<u8>(r.Below(128));
    RandomName(r, d->personalName);
  } else if (r.Chance(5)) {
    d->flags |= ITEMFLAG_PERSONALIZED;
    RandomName(r, d->personalName);
  }
  if (r.Chance(4)) {
    d->saveExtra[0] = r.Next();
    // Setting the low bit keeps the second word nonzero outside the deliberate third of zeros, and
    // Coverage counts the item by that word.
    d->saveExtra[1] = r.Chance(3) ? 0 : r.Next() | 1;
  }
  // Base stats, as the record carries them.
  if (ITEMSIsA(it, 50)) StatsSetUnitStat(it, 31, static_cast<i32>(r.Below(2048)) - 10, 0);
  if (ITEMSIsA(it, 50) || ITEMSIsA(it, ITEMTYPE_WEAPON_TYPE)) {
    // A quarter get a maximum of 0. Stat 72 is then left unset, just as the record omits it when
    // stat 73 is zero.
    const i32 most = r.Chance(4) ? 0 : static_cast<i32>(r.Below(256));
    StatsSetUnitStat(it, 73, most, 0);
    if (most) StatsSetUnitStat(it, 72, static_cast<i32>(r.Below(512)), 0);
  }
  if (ITEMSIsA(it, 4)) {
    // 4095 and 4096 lie on either side of the switch from a 12-bit to a 32-bit gold field, and
    // Coverage asks for both. The other half of the draws shift a random word by 0-31 bits to
    // spread over all magnitudes.
    static const i32 kGold[] = {0, 1, 4095, 4096, 0x7FFFFFFF};
    StatsSetUnitStat(it, 14, r.Chance(2) ? kGold[r.Below(5)] : static_cast<i32>(r.Next() >> (r.Below(32))), 0);
  }
  if (ITEMSIsStackable(it)) StatsSetUnitStat(it, 70, static_cast<i32>(r.Below(512)), 0);
  if (rec->nQuest && rec->nQuestdiffcheck) {
    StatList* own = NewList(it, 0x40, 0);
    StatsListSetStat(own, 356, static_cast<i32>(r.Below(4)), 0);
  }
  // Sockets, their fillers and rune words.
  const i32 gmr = ItemRowOfCode("gmr"), gms = ItemRowOfCode("gms");
  if (rec->nHasinv && rec->nGemsockets && r.Chance(2)) {
    ITEMSRestoreSocketCount(it, 1 + static_cast<i32>(r.Below(6)));
    const i32 sockets = ITEMSGetSocketCount(it);
    const bool word = d->quality <= ITEM_QUALITY_HIGH && !ITEMSIsA(it, 13) && r.Chance(2);
    if (word) d->flags |= ITEMFLAG_RUNEWORD;
    // A rune word needs every socket filled; any other item gets from none up to all of them.
    const i32 filled = word ? sockets : static_cast<i32>(r.Below(static_cast<u32>(sockets) + 1));
    // With 3 sockets a word takes gms, gmr, gms; with any other count it alternates from gmr.
    for (i32 k = 0; k < filled; ++k) {
      // The sample words: ruby, sapphire (and ruby again).
      const i32 gem = word ? (k % 2 == 0 ? (sockets == 3 ? gms : gmr) : (sockets == 3 ? gmr : gms))
                           : (r.Chance(2) ? gmr : gms);
      Unit* g = items.Item(gem);
      g->dwMode = 6;
      // A third of the fillers carry one to three draws of stats, so that records nested behind
      // another also contain lists.
      if (r.Chance(3)) FillList(r, stats, NewList(g, 0x40, 0), 1 + static_cast<i32>(r.Below(3)));
      items.Socket(it, g);
    }
  } else if (d->quality <= ITEM_QUALITY_HIGH && !ITEMSIsA(it, 13) && r.Chance(10)) {
    // The word's name lands where affixes live: only items without them.
    d->flags |= ITEMFLAG_RUNEWORD;
  }
  // The count may be 0, which links an empty list. That is a different case from the third of
  // items that get no list here.
  if (!r.Chance(3)) FillList(r, stats, NewList(it, 0x40, 0), static_cast<i32>(r.Below(10)));
  if (d->quality == ITEM_QUALITY_SET)
    for (i32 i = 0; i < 5; ++i)
      if (r.Chance(2)) FillList(r, stats, NewList(it, 0x2040, 165 + i), static_cast<i32>(r.Below(4)));
  // Applies to both ways of getting the flag above: sockets filled with a word, and the bare flag
  // without sockets.
  if (d->flags & ITEMFLAG_RUNEWORD) FillList(r, stats, NewList(it, 0x40, 171), static_cast<i32>(r.Below(5)));
  return it;
}

std::vector<u8> Write(Unit* item, bool save, bool withSocketed, bool baseOnly = false) {
  // The message form has its own size limit, so a record that outgrows it fails here even if it
  // would fit the save buffer.
  std::vector<u8> out(save ? kBufferSize : ITEM_MESSAGE_RECORD_SIZE);
  const i32 n = ITEMSWriteToSave(item, out.data(), static_cast<i32>(out.size()), save ? 1 : 0, withSocketed ? 1 : 0,
                                 baseOnly ? 1 : 0);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// Two digits a byte without separators, so the bytes of a failing record can be rebuilt from the
// message.
std::string Hex(const std::vector<u8>& b) {
  std::string s;
  char t[4];
  for (u8 c : b) {
    std::snprintf(t, sizeof(t), "%02x", c);
    s += t;
  }
  return s;
}

// Reads a save record and the records of its socketed items into new units.
Unit* ReadWithSocketed(Items& items, const std::vector<u8>& bytes, std::string* why) {
  // Units go into items as soon as they are made, so a failed read leaks nothing: they are freed
  // with the holder.
  Unit* n = items.Blank(0);
  i32 sockets = 0, error = 0;
  // The socketed records follow the item's own without a gap. The reader returns the bytes it
  // used, which is where the next record starts, and sockets says how many follow.
  i32 at = ITEMSReadFromSave(n, bytes.data(), static_cast<i32>(bytes.size()), 1, &sockets, 96, &error);
  if (error) {
    *why = "the reader refused a written record " + Hex(bytes);
    return nullptr;
  }
  for (i32 k = 0; k < sockets; ++k) {
    Unit* s = items.Blank(0);
    i32 more = 0;
    const i32 used = ITEMSReadFromSave(s, bytes.data() + at, static_cast<i32>(bytes.size()) - at, 1, &more, 96, &error);
    // Nesting is one level deep: a socketed item that announces children of its own counts as a
    // failure.
    if (error || more != 0) {
      *why = "the reader refused socketed item " + std::to_string(k) + " of " + Hex(bytes);
      return nullptr;
    }
    at += used;
    items.Socket(n, s);
  }
  // Leftover bytes mean that writer and reader disagree about a length, even though no single read
  // reported an error.
  if (at != static_cast<i32>(bytes.size())) {
    *why = "the records used " + std::to_string(at) + " of " + std::to_string(bytes.size()) + " bytes";
    return nullptr;
  }
  return n;
}

// Asks for active and inactive lists alike, so a list of either kind counts.
bool HasLists(Unit* item) {
  return StatsListGetFirstChild(item->pStatList, 0) != nullptr || StatsListGetFirstChild(item->pStatList, 1) != nullptr;
}

bool CheckMessage(Items& items, Unit* original, std::string* why) {
  // Code, quality and mode must survive for every item. After that the paths part: an identified
  // item's message has to read back completely, while an unidentified one's must hold back what
  // the player may not see yet. A message record holds one item without its fillers.
  ItemData* o = ITEMSGetItemData(original);
  const std::vector<u8> message = Write(original, false, false);
  if (message.empty()) {
    *why = "the message form did not fit";
    return false;
  }
  Unit* m = items.Blank(0);
  i32 error = 0, sockets = 0;
  ITEMSReadFromSave(m, message.data(), static_cast<i32>(message.size()), 0, &sockets, 96, &error);
  if (error) {
    *why = "the reader refused a message record " + Hex(message);
    return false;
  }
  ItemData* d = ITEMSGetItemData(m);
  // A compact record carries no quality: it reads as a normal item.
  const bool compact = DataTablesGetItemsRecord(original->dwClassId)->nCompactsave != 0;
  // Mode is a 3-bit field, hence the mask.
  if (m->dwClassId != original->dwClassId || (!compact && d->quality != o->quality) ||
      m->dwMode != (original->dwMode & 7)) {
    *why = "the message form changed code, quality or mode";
    return false;
  }
  if (o->flags & ITEMFLAG_IDENTIFIED) {
    // The client reads each socketed item from its own message.
    for (Unit* s = original->pInventory ? INVENTORYGetFirstItem(original->pInventory) : nullptr; s;
         s = INVENTORYGetNextItem(s)) {
      const std::vector<u8> sm = Write(s, false, false);
      Unit* c = items.Blank(0);
      ITEMSReadFromSave(c, sm.data(), static_cast<i32>(sm.size()), 0, nullptr, 96, &error);
      if (error) {
        *why = "the reader refused a socketed item's message";
        return false;
      }
      // The copies are put into the sockets before m is written again, since an item with empty
      // sockets could write another record than the original did.
      items.Socket(m, c);
    }
    const std::vector<u8> again = Write(m, false, false);
    if (again != message) {
      *why = "an identified item's message form reads back as another: " + Hex(message) + " then " + Hex(again);
      return false;
    }
    return true;
  }
  // Without a quality in the record, the checks by quality below have nothing to compare.
  if (compact) return true;
  // Unidentified: the withheld details stay out.
  bool withheld = !HasLists(m) && d->rarePrefix == 0 && d->rareSuffix == 0 && !(d->flags & ITEMFLAG_SOCKETED);
  if (o->quality == ITEM_QUALITY_MAGIC) withheld = withheld && d->prefix[0] == 0 && d->suffix[0] == 0;
  if (o->quality == ITEM_QUALITY_SET || o->quality == ITEM_QUALITY_UNIQUE) withheld = withheld && d->fileIndex == 0;
  // Rare and crafted affixes are not held back: they must arrive equal to the original's, so
  // losing one fails here too.
  if (o->quality == ITEM_QUALITY_RARE || o->quality == ITEM_QUALITY_CRAFTED)
    for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i)
      withheld = withheld && d->prefix[i] == o->prefix[i] && d->suffix[i] == o->suffix[i];
  if (!withheld) {
    *why = "an unidentified item's message form carried a withheld detail: " + Hex(message);
    return false;
  }
  // From magic quality up there is also a base-only form. It must show neither the true quality
  // nor the true row: the item reads as low quality, in the row that ITEMSGetNormCode names.
  if (o->quality >= ITEM_QUALITY_MAGIC) {
    const std::vector<u8> plain = Write(original, false, false, true);
    Unit* p = items.Blank(0);
    ITEMSReadFromSave(p, plain.data(), static_cast<i32>(plain.size()), 0, nullptr, 96, &error);
    i32 norm = DataTablesGetItemsIndexFromCode(ITEMSGetNormCode(original));
    // A norm code without a row leaves the item's own row as the expected one.
    if (norm < 0) norm = original->dwClassId;
    if (error || p->dwClassId != norm || ITEMSGetQuality(p) != ITEM_QUALITY_LOW) {
      *why = "the base-only form " + Hex(plain) + " did not read as the plain base: error " + std::to_string(error) +
             ", row " + std::to_string(p->dwClassId) + ", quality " + std::to_string(ITEMSGetQuality(p));
      return false;
    }
  }
  return true;
}

// Options go into the item data as given, without checks, so values that no real item has can be
// encoded too. The unit belongs to items; null comes back only when the code has no row.
Unit* MadeItem(Items& items, const ItemEncodeOptions& o, std::string* why) {
  const i32 row = ItemRowOfCode(o.code);
  if (row < 0) {
    *why = "no item of code " + o.code;
    return nullptr;
  }
  Unit* it = items.Item(row);
  ItemData* d = ITEMSGetItemData(it);
  d->quality = o.quality;
  d->version = static_cast<u16>(o.itemVersion);
  if (!o.identified) d->flags &= ~ITEMFLAG_IDENTIFIED;
  it->dwMode = static_cast<u32>(o.mode);
  UnitSetStaticX(it, o.x);
  UnitSetStaticY(it, o.y);
  // Other types have no durability fields in the record, so the option has no effect on them. Both
  // stats get the same value: an undamaged item.
  if (o.durability > 0 && (ITEMSIsA(it, 50) || ITEMSIsA(it, ITEMTYPE_WEAPON_TYPE))) {
    StatsSetUnitStat(it, 73, o.durability, 0);
    StatsSetUnitStat(it, 72, o.durability, 0);
  }
  return it;
}

void Line(std::string* out, const char* name, long long v) {
  *out += name;
  *out += ' ';
  *out += std::to_string(v);
  *out += '\n';
}

void ListLines(std::string* out, const char* prefix, StatList* list) {
  // At most 512 entries are copied and printed, each as stat/layer and value.
  StatEntry e[512];
  const i32 n = StatsListCopyEntries(list, e, 512);
  for (i32 i = 0; i < n; ++i) {
    char t[96];
    std::snprintf(t, sizeof(t), "%s %u/%u %d\n", prefix, e[i].wStatId, e[i].wLayer, e[i].nValue);
    *out += t;
  }
}

// Writes bits [0, bits) of from into a fresh stream, then the tail.
std::vector<u8> Splice(const std::vector<u8>& from, i32 bits, const std::vector<std::pair<u32, i32>>& tail) {
  // The 16 extra bytes bound the tail: its fields may take 128 bits at most.
  std::vector<u8> out(from.size() + 16);
  BitBuffer src, dst;
  // The buffer type wants a writable pointer, but src is only read from.
  BitBufferInit(&src, const_cast<u8*>(from.data()), static_cast<i32>(from.size()));
  BitBufferInit(&dst, out.data(), static_cast<i32>(out.size()));
  // The cut may fall inside a byte, so the copy goes through bit buffers, at most 32 bits at a
  // time: 70 bits go as 32, 32 and 6.
  for (i32 left = bits; left > 0;) {
    const i32 n = left < 32 ? left : 32;
    BitBufferWrite(&dst, BitBufferReadBits(&src, n), n);
    left -= n;
  }
  for (const auto& [v, n] : tail) BitBufferWrite(&dst, v, n);
  out.resize(static_cast<std::size_t>(BitBufferGetBytesUsed(&dst)));
  return out;
}

}  // namespace

bool ItemEncode(const ItemEncodeOptions& o, std::vector<u8>* out, std::string* why) {
  Items items;
  Unit* it = MadeItem(items, o, why);
  if (!it) return false;
  *out = Write(it, !o.message, !o.message);
  return true;
}

// Writes the fields by hand because ITEMSWriteToSave takes no format version. The sequence of puts
// is the layout itself: a field moved, dropped or given another width shifts all that follow, and
// the reader loses its place.
bool ItemEncodeOldLayout(const ItemEncodeOptions& o, u32 version, std::vector<u8>* out, std::string* why) {
  if (version < ITEM_RECORD_OLDEST_VERSION || version > ITEM_RECORD_VERSION) {
    *why = "layouts of format versions 72 to 96 are written";
    return false;
  }
  Items items;
  Unit* it = MadeItem(items, o, why);
  if (!it) return false;
  const ItemData* d = ITEMSGetItemData(it);
  const ItemsRecord* r = DataTablesGetItemsRecord(it->dwClassId);
  const bool typedPart = ITEMSIsA(it, 13) || ITEMSIsA(it, 40) || ITEMSIsA(it, 22) || ITEMSIsA(it, 18);
  if (r->nCompactsave || o.quality < ITEM_QUALITY_LOW || o.quality > ITEM_QUALITY_HIGH ||
      (o.quality == ITEM_QUALITY_NORMAL && typedPart)) {
    *why = "the older layouts are written for items of quality 1 to 3 with a full body and no typed fields";
    return false;
  }
  // Versions below 93 take a stat's width and offset from the row's separate 109 columns.
  const bool save = !o.message, old = version < 93;
  const bool full = save || (d->flags & ITEMFLAG_IDENTIFIED);
  std::vector<u8> bytes(kBufferSize);
  BitBuffer b;
  BitBufferInit(&b, bytes.data(), kBufferSize);
  auto put = [&](u32 v, i32 n) { ITEMSWriteClampedBits(&b, v, n); };
  // A stat in the field of its row's columns for the version.
  auto stat = [&](i32 id, i32 value, i32 bits) {
    // The offset is added before writing: value 10 with an offset of 10 is stored as 20. A
    // negative bits takes the width from the row, and a stat without a row writes a zero-width
    // field.
    const ItemStatCostRecord* c = DataTablesGetItemStatCostRecord(id);
    const i32 add = c ? (old ? c->nSaveAdd109 : c->nSaveAdd) : 0;
    put(static_cast<u32>(value + add), bits >= 0 ? bits : c ? (old ? c->nSaveBits109 : c->nSaveBits) : 0);
  };
  if (save) put(ITEM_RECORD_MARKER, 16);
  // The socketed flag is cleared because this function writes no fillers.
  put((d->flags & ~(u32{ITEMFLAG_NEVER_STORED} | ITEMFLAG_SOCKETED)) | ITEMFLAG_WAS_READ, 32);
  put(d->version, 10);
  put(it->dwMode, 3);
  if (it->dwMode == 3 || it->dwMode == 5) {
    put(static_cast<u32>(UnitGetX(it)), 16);
    put(static_cast<u32>(UnitGetY(it)), 16);
  } else {
    put(d->bodyLocation, 4);
    put(static_cast<u32>(UnitGetX(it)), 4);
    put(static_cast<u32>(UnitGetY(it)), 4);
    // Shifted by one so that 0 can mean no page: page 0 is stored as 1, page 6 as 7 and 0xFF as 0.
    put(d->page == 0xFF ? 0u : d->page + 1u, 3);
  }
  put(r->dwCode, 32);
  put(0, 3);
  if (save) put(it->dwInitSeed, 32);
  put(static_cast<u32>(d->nLevelId), 7);
  put(static_cast<u32>(d->quality), 4);
  const bool variant = ITEMSGetVarInvGfx(it) != 0;
  // A single bit tells whether the three variant bits follow at all.
  put(variant ? 1 : 0, 1);
  if (variant) put(d->invGfxVariant, 3);
  put(0, 1);
  if (d->quality != ITEM_QUALITY_NORMAL) put(static_cast<u32>(d->fileIndex), 3);
  // Save records from version 87 on have one more bit here, while messages never do.
  if (save && version > 86) put(0, 1);
  const i32 most = StatsGetUnitBaseStat(it, 73, 0);
  const bool armour = ITEMSIsA(it, 50) != 0;
  if (armour) stat(31, StatsGetUnitBaseStat(it, 31, 0), -1);
  if (armour || ITEMSIsA(it, ITEMTYPE_WEAPON_TYPE)) {
    stat(73, most, -1);
    // Stat 72 follows only a nonzero stat 73. Through version 95 it takes 8 bits, later the width
    // from its row.
    if (most) stat(72, StatsGetUnitStat(it, 72, 0), version <= 95 ? 8 : -1);
  } else if (ITEMSIsA(it, 4)) {
    const i32 gold = StatsGetUnitStat(it, 14, 0);
    // The first bit picks the width: 4095 goes out as 0 and 12 bits, 4096 as 1 and 32 bits.
    put(gold >= 4096 ? 1 : 0, 1);
    put(static_cast<u32>(gold), gold >= 4096 ? 32 : 12);
  }
  // The stack field grew from 8 to 9 bits after version 80.
  if (ITEMSIsStackable(it)) put(static_cast<u32>(StatsGetUnitStat(it, 70, 0)), version <= 80 ? 8 : 9);
  // The terminator of an empty stat list. The message of an unidentified item has no lists and so
  // gets none.
  if (full) put(0x1FF, 9);
  *out = std::vector<u8>(bytes.begin(), bytes.begin() + BitBufferGetBytesUsed(&b));
  return true;
}

bool ItemDecodeLines(const std::vector<u8>& bytes, bool message, i32 version, std::string* out, std::string* why) {
  // The cast turns a negative version into a huge one, so it passes this test and is refused as
  // too new by the next.
  if (static_cast<u32>(version) < ITEM_RECORD_OLDEST_VERSION) {
    *why = "format version " + std::to_string(static_cast<u32>(version)) + " is older than the oldest read (" +
           std::to_string(ITEM_RECORD_OLDEST_VERSION) + ")";
    return false;
  }
  if (static_cast<u32>(version) > static_cast<u32>(ITEM_RECORD_VERSION)) {
    *why = "format version " + std::to_string(static_cast<u32>(version)) + " is newer than the current one (" +
           std::to_string(ITEM_RECORD_VERSION) + ")";
    return false;
  }
  Items items;
  Unit* it = items.Blank(0);
  i32 sockets = 0, error = 0;
  // Reads the first record and no further. The bytes and socketed lines tell the caller where it
  // ended and how many more records should follow.
  const i32 used = ITEMSReadFromSave(it, bytes.data(), static_cast<i32>(bytes.size()), message ? 0 : 1, &sockets,
                                     version, &error);
  if (error) {
    *why = bytes.empty() ? "an empty record" : "the record does not read as an item";
    return false;
  }
  ItemData* d = ITEMSGetItemData(it);
  const ItemsRecord* rec = DataTablesGetItemsRecord(it->dwClassId);
  // Cleared only after a successful read, so a refusal leaves the caller's text as it was.
  out->clear();
  Line(out, "bytes", used);
  *out += "code " + CodeText(rec ? rec->dwCode : 0) + "\n";
  Line(out, "index", it->dwClassId);
  char t[64];
  std::snprintf(t, sizeof(t), "flags 0x%08x\n", d->flags);
  *out += t;
  Line(out, "version", d->version);
  Line(out, "mode", it->dwMode);
  Line(out, "x", UnitGetX(it));
  Line(out, "y", UnitGetY(it));
  if (it->dwMode != 3 && it->dwMode != 5) {
    Line(out, "bodylocation", d->bodyLocation);
    Line(out, "page", d->page);
  }
  Line(out, "socketed", sockets);
  // The seed and the save-extra words exist only in the save form, so a message prints neither.
  if (!message) Line(out, "seed", it->dwInitSeed);
  Line(out, "level", d->nLevelId);
  Line(out, "quality", d->quality);
  Line(out, "variant", d->invGfxVariant);
  Line(out, "autoaffix", d->autoAffix);
  Line(out, "fileindex", d->fileIndex);
  for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) {
    std::snprintf(t, sizeof(t), "prefix%d", i);
    Line(out, t, d->prefix[i]);
    std::snprintf(t, sizeof(t), "suffix%d", i);
    Line(out, t, d->suffix[i]);
  }
  Line(out, "rareprefix", d->rarePrefix);
  Line(out, "raresuffix", d->rareSuffix);
  if (d->flags & (ITEMFLAG_EAR | ITEMFLAG_PERSONALIZED)) *out += std::string("name ") + d->personalName + "\n";
  if (d->flags & ITEMFLAG_EAR) Line(out, "namelevel", d->nameLevel);
  if (!message) {
    Line(out, "saveextra0", d->saveExtra[0]);
    Line(out, "saveextra1", d->saveExtra[1]);
  }
  ListLines(out, "base", it->pStatList);
  // Active lists come first, then inactive ones. Each line starts with the list's state, so a list
  // of state 165 prints as list165.
  for (i32 inactive = 0; inactive < 2; ++inactive)
    for (StatList* l = StatsListGetFirstChild(it->pStatList, inactive); l; l = StatsListGetNext(l)) {
      std::snprintf(t, sizeof(t), "list%d", StatsListGetState(l));
      ListLines(out, t, l);
    }
  return true;
}

std::vector<std::vector<u8>> ItemRandomRecords(u32 seed, i32 count, bool message) {
  Rng r(seed);
  const AffixRuns affixes;
  const std::vector<i32> stats = ListStats();
  std::vector<std::vector<u8>> out;
  for (i32 i = 0; i < count; ++i) {
    // A holder per item frees its units before the next one is made.
    Items items;
    Unit* it = RandomItem(items, r, affixes, stats);
    out.push_back(Write(it, !message, !message));
  }
  return out;
}

std::vector<std::pair<std::string, std::vector<u8>>> ItemBrokenRecords() {
  std::vector<std::pair<std::string, std::vector<u8>>> out;
  Items items;
  std::string why;
  ItemEncodeOptions o;
  o.identified = true;
  Unit* ring = MadeItem(items, o, &why);
  const std::vector<u8> good = Write(ring, true, true);
  // One byte short, so the reader runs out of data inside the record.
  out.emplace_back("cut.rec", std::vector<u8>(good.begin(), good.end() - 1));
  std::vector<u8> marker = good;
  // Spoils the first byte of the marker and leaves the rest of the record intact.
  marker[0] = 0x59;
  out.emplace_back("marker5159.rec", marker);
  // The bare ring's record ends with its own list's terminator: the lists
  // start 9 bits before the end.
  BitBuffer b;
  std::vector<u8> scratch(kBufferSize);
  BitBufferInit(&b, scratch.data(), kBufferSize);
  // Written once more into a bit buffer because Write reports whole bytes, and the padding would
  // hide where the last bit lies.
  ITEMSWriteRecord(ring, &b, 1, 0, 0);
  // A record that ends 3 bits after 20 whole bytes has 163 bits, so its 9-bit terminator starts at
  // bit 154.
  const i32 lists = b.nBytesDone * 8 + b.nBit - 9;
  // The real width of stat 0 keeps the reader in step, so zero2.rec differs from a sound record
  // only in listing the stat twice.
  const i32 strength = DataTablesGetItemStatCostRecord(0)->nSaveBits;
  // 0x1FE is the highest id below the terminator 0x1FF.
  out.emplace_back("stat1fe.rec", Splice(good, lists, {{0x1FE, 9}, {5, 8}, {0x1FF, 9}}));
  out.emplace_back("zero2.rec", Splice(good, lists, {{0, 9}, {5, strength}, {0, 9}, {5, strength}, {0x1FF, 9}}));
  for (i32 q : {0, 15}) {
    // Both values fit the 4-bit quality field but lie outside 1-9. This changes the ring itself,
    // so it comes after the records that need it whole.
    ITEMSSetQuality(ring, q);
    out.emplace_back("quality" + std::to_string(q) + ".rec", Write(ring, true, true));
  }
  return out;
}

// What the random items covered: every row and quality and each kind of
// detail the record carries.
struct Coverage {
  // Ten entries let the qualities 1-9 serve as indexes directly.
  std::vector<i32> rows, qualities = std::vector<i32>(10);
  i32 ears = 0, names = 0, socketed = 0, words = 0, setLists = 0, gold4095 = 0, gold4096 = 0, stacks = 0,
      hidden = 0, extra = 0;
  void Count(Unit* it) {
    ItemData* d = ITEMSGetItemData(it);
    // Sized at the first item, when the tables are sure to be loaded.
    if (rows.empty()) rows.resize(static_cast<std::size_t>(ItemRowCount()));
    ++rows[static_cast<std::size_t>(it->dwClassId)];
    ++qualities[static_cast<std::size_t>(d->quality)];
    ears += (d->flags & ITEMFLAG_EAR) != 0;
    names += (d->flags & ITEMFLAG_PERSONALIZED) != 0;
    socketed += ITEMSCountSocketedItems(it) > 0;
    // The flag alone is not enough: the fillers must also form a word that ITEMSFindRuneWord
    // knows.
    words += ITEMSFindRuneWord(it) != nullptr && (d->flags & ITEMFLAG_RUNEWORD);
    // Looks among the inactive lists of a set item.
    setLists += d->quality == ITEM_QUALITY_SET && StatsListGetFirstChild(it->pStatList, 1) != nullptr;
    const i32 gold = ITEMSIsA(it, 4) ? StatsGetUnitStat(it, 14, 0) : 0;
    gold4095 += gold == 4095;
    gold4096 += gold == 4096;
    stacks += ITEMSIsStackable(it) && StatsGetUnitStat(it, 70, 0) > 0;
    hidden += !(d->flags & ITEMFLAG_IDENTIFIED);
    extra += d->saveExtra[1] != 0;
  }
  // Names the first gap found, in the order rows, qualities, kinds; empty when there is none.
  std::string Missing() const {
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (!rows[k]) return "row " + std::to_string(k);
    for (i32 q = 1; q <= 9; ++q)
      if (!qualities[static_cast<std::size_t>(q)]) return "quality " + std::to_string(q);
    const std::pair<const char*, i32> kinds[] = {{"ears", ears},         {"names", names},
                                                 {"socketed items", socketed}, {"rune words", words},
                                                 {"set lists", setLists}, {"gold 4095", gold4095},
                                                 {"gold 4096", gold4096}, {"stacks", stacks},
                                                 {"unidentified items", hidden}, {"save-extra words", extra}};
    for (const auto& [name, n] : kinds)
      if (!n) return name;
    return "";
  }
};

bool ItemRoundTrip(u32 seed, i32 count, std::string* why) {
  Rng r(seed);
  const AffixRuns affixes;
  const std::vector<i32> stats = ListStats();
  Coverage covered;
  for (i32 i = 0; i < count; ++i) {
    Items items;
    Unit* it = RandomItem(items, r, affixes, stats);
    covered.Count(it);
    const std::string at = "item " + std::to_string(i) + " (row " + std::to_string(it->dwClassId) + "): ";
    const std::vector<u8> saved = Write(it, true, true);
    if (saved.empty()) {
      *why = at + "the save form did not fit";
      return false;
    }
    Unit* copy = ReadWithSocketed(items, saved, why);
    if (!copy) {
      *why = at + *why;
      return false;
    }
    // Comparing the bytes of a second write covers every field the record carries, without a list
    // of fields to keep up to date.
    const std::vector<u8> again = Write(copy, true, true);
    if (again != saved) {
      *why = at + "the copy writes " + Hex(again) + " for " + Hex(saved);
      return false;
    }
    ItemStreamSummary s{};
    // The summary reader parses the record separately, so its row and mode are held against the
    // item as well.
    if (!ITEMSReadSaveSimple(saved.data(), static_cast<i32>(saved.size()), 1, &s) || s.nItemIndex != it->dwClassId ||
        s.nMode != (it->dwMode & 7)) {
      *why = at + "the summary does not match";
      return false;
    }
    if (!CheckMessage(items, it, why)) {
      *why = at + *why;
      return false;
    }
  }
  // A long enough run that missed a kind of item proves less than it says.
  const std::string missing = count >= 5000 ? covered.Missing() : "";
  // Runs below 5000 items skip this, as a rare kind may simply not have come up.
  if (!missing.empty()) {
    *why = "no item of the run had " + missing;
    return false;
  }
  return true;
}

bool ItemReaderBytes(const u8* input, std::size_t size, std::string* why) {
  if (size == 0) return true;
  // The first byte picks the format version the rest is read as.
  const i32 version = static_cast<i32>(ITEM_RECORD_OLDEST_VERSION) +
                      input[0] % (ITEM_RECORD_VERSION - static_cast<i32>(ITEM_RECORD_OLDEST_VERSION) + 1);
  // There are 25 versions, 72 to 96: a first byte of 24 gives 96, 25 gives 72 again and 30 gives
  // 77. An input of one byte leaves an empty record, which is tested as well.
  const u8* data = input + 1;
  const i32 n = static_cast<i32>(size - 1);
  for (i32 save = 0; save < 2; ++save) {
    Items items;
    Unit* it = items.Blank(0);
    // Starting at -1 proves that the reader sets both outputs: one left alone fails the checks
    // below.
    i32 sockets = -1, error = -1;
    const i32 used = ITEMSReadFromSave(it, data, n, save, &sockets, version, &error);
    if (error != 0 && error != 1) {
      *why = "the error output is neither 0 nor 1";
      return false;
    }
    // The reader may not claim more bytes than it was given, nor more than 7 socketed items.
    if (used < 0 || used > n || sockets < 0 || sockets > 7) {
      *why = "the reader answered " + std::to_string(used) + " bytes of " + std::to_string(n);
      return false;
    }
    // Whatever was read, the unit writes again without halting.
    std::vector<u8> out(kBufferSize);
    ITEMSWriteToSave(it, out.data(), kBufferSize, save, 1, 0);
    ItemStreamSummary s{};
    const i32 ok = ITEMSReadSummary(data, n, save, &s, version);
    if (ok && s.nItemIndex >= ItemRowCount()) {
      *why = "the summary names a row past the table";
      return false;
    }
    // One version older than the oldest layout is refused whole.
    Unit* older = items.Blank(0);
    // Refusal has three signs, all required: no bytes used, the error output at 1 and no summary.
    if (ITEMSReadFromSave(older, data, n, save, nullptr, static_cast<i32>(ITEM_RECORD_OLDEST_VERSION) - 1, &error) != 0 ||
        error != 1 || ITEMSReadSummary(data, n, save, &s, static_cast<i32>(ITEM_RECORD_OLDEST_VERSION) - 1) != 0) {
      *why = "a record of version 71 was not refused";
      return false;
    }
    // And one newer than the current layout.
    Unit* newer = items.Blank(0);
    if (ITEMSReadFromSave(newer, data, n, save, nullptr, ITEM_RECORD_VERSION + 1, &error) != 0 || error != 1 ||
        ITEMSReadSummary(data, n, save, &s, ITEM_RECORD_VERSION + 1) != 0) {
      *why = "a record of version 97 was not refused";
      return false;
    }
  }
  return true;
}

}  // namespace vqrules

// ---- the subcommands ----

namespace vqrules {

namespace {

int Fail(const std::string& why) { return toolargs::Fail("vqrules", why + " (vqrules --help)"); }

using toolargs::Number;

// Called while options are parsed, before the tables are loaded, because those are read from
// within the data folder and a relative path could then lead elsewhere. If the path cannot be
// resolved it is used as given.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(path, ec);
  return ec ? path : p.string();
}

bool WriteBytes(const std::string& path, const std::vector<u8>& bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A file that could not be opened is caught here too, since writing to such a stream leaves it
  // failed.
  return static_cast<bool>(f);
}

// Runs fn with the tables of dir loaded; fn's exit status.
template <typename Fn>
int WithItemTables(const std::string& dir, Fn fn) {
  LogSetPrefix("VqRules");
  std::string why;
  if (!vqdata::DataHostStartWithTables(dir, "vqrules", &why)) return Fail(why);
  // fn has to return its status instead of exiting, or the tables would not be stopped.
  const int status = fn();
  vqdata::DataHostStopWithTables();
  return status;
}

int Encode(const std::string& dir, const std::vector<std::string>& args) {
  ItemEncodeOptions o;
  std::string out, random, broken;
  // A layout of 0 means the current writer; any other value sends --out through
  // ItemEncodeOldLayout.
  long long seed = 1, count = 16, layout = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    long long v = 0;
    const bool more = i + 1 < args.size();
    const std::string& a = args[i];
    if (a == "--code" && more) {
      o.code = args[++i];
    } else if (a == "--quality" && more) {
      if (!Number(args[++i], 0, 15, &v)) return Fail("item-encode: --quality takes 0-15");
      o.quality = static_cast<i32>(v);
    } else if (a == "--identified") {
      o.identified = true;
    } else if (a == "--mode" && more) {
      if (!Number(args[++i], 0, 7, &v)) return Fail("item-encode: --mode takes 0-7");
      o.mode = static_cast<i32>(v);
    } else if ((a == "--x" || a == "--y") && more) {
      if (!Number(args[++i], 0, 0xFFFF, &v)) return Fail("item-encode: " + a + " takes 0-65535");
      (a == "--x" ? o.x : o.y) = static_cast<i32>(v);
    } else if (a == "--message") {
      o.message = true;
    } else if (a == "--version" && more) {
      // This is the item's own version, a 10-bit field in the record. The format version of the
      // record is chosen with --layout.
      if (!Number(args[++i], 0, 1023, &v)) return Fail("item-encode: --version takes 0-1023");
      o.itemVersion = static_cast<i32>(v);
    } else if (a == "--durability" && more) {
      if (!Number(args[++i], 1, 0xFFFF, &v)) return Fail("item-encode: --durability takes 1-65535");
      o.durability = static_cast<i32>(v);
    } else if (a == "--layout" && more) {
      if (!Number(args[++i], ITEM_RECORD_OLDEST_VERSION, ITEM_RECORD_VERSION, &layout))
        return Fail("item-encode: --layout takes a format version of 72-96");
    } else if (a == "--out" && more) {
      out = Absolute(args[++i]);
    } else if (a == "--random" && more) {
      random = Absolute(args[++i]);
    } else if (a == "--seed" && more) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &seed)) return Fail("item-encode: --seed takes a number");
    } else if (a == "--count" && more) {
      if (!Number(args[++i], 1, 100000, &count)) return Fail("item-encode: --count takes 1-100000");
    } else if (a == "--broken" && more) {
      broken = Absolute(args[++i]);
    } else {
      return Fail("item-encode: unknown option " + a);
    }
  }
  // The three outputs may be combined in one call; they are then written in the order broken,
  // random, out.
  if (out.empty() && random.empty() && broken.empty()) return Fail("item-encode needs --out, --random or --broken");
  return WithItemTables(dir, [&] {
    std::error_code ec;
    if (!broken.empty()) {
      // The error code is not looked at: a folder that could not be made shows up as a failed
      // write just below.
      std::filesystem::create_directories(broken, ec);
      for (const auto& [name, bytes] : ItemBrokenRecords())
        if (!WriteBytes(broken + "/" + name, bytes)) return toolargs::Fail("vqrules", "cannot write " + name);
    }
    if (!random.empty()) {
      std::filesystem::create_directories(random, ec);
      for (int form = 0; form < 2; ++form) {
        // Both passes start from the same seed, so save007.rec and msg007.rec hold the same item
        // in its two forms.
        const auto records = ItemRandomRecords(static_cast<u32>(seed), static_cast<i32>(count), form == 1);
        for (std::size_t k = 0; k < records.size(); ++k) {
          char name[32];
          std::snprintf(name, sizeof(name), "/%s%03zu.rec", form ? "msg" : "save", k);
          if (!WriteBytes(random + name, records[k])) return toolargs::Fail("vqrules", "cannot write " + random);
        }
      }
    }
    if (!out.empty()) {
      std::vector<u8> bytes;
      std::string why;
      const bool made = layout ? ItemEncodeOldLayout(o, static_cast<u32>(layout), &bytes, &why) : ItemEncode(o, &bytes, &why);
      if (!made) return toolargs::Fail("vqrules", "item-encode: " + why);
      if (!WriteBytes(out, bytes)) return toolargs::Fail("vqrules", "cannot write " + out);
      std::printf("%zu bytes\n", bytes.size());
    }
    return 0;
  });
}

int Decode(const std::string& dir, const std::vector<std::string>& args) {
  std::string file;
  bool message = false;
  long long version = ITEM_RECORD_VERSION;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--message") {
      message = true;
    } else if (args[i] == "--version" && i + 1 < args.size()) {
      // Takes versions outside 72-96 on purpose, so that the refusal in ItemDecodeLines can be
      // reached from the command line.
      if (!Number(args[++i], 0, 0xFFFF, &version)) return Fail("item-decode: --version takes a number");
    } else if (file.empty() && args[i].rfind("--", 0) != 0) {
      file = Absolute(args[i]);
    } else {
      return Fail("item-decode: unknown option " + args[i]);
    }
  }
  if (file.empty()) return Fail("item-decode needs FILE");
  // Read before the tables are loaded, so a missing file fails without that work.
  std::ifstream f(file, std::ios::binary);
  if (!f) return toolargs::Fail("vqrules", "refused: cannot read " + file);
  const std::vector<u8> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return WithItemTables(dir, [&] {
    std::string out, why;
    if (!ItemDecodeLines(bytes, message, static_cast<i32>(version), &out, &why)) {
      // A fixed word, so the output for a refused record does not depend on the reason.
      std::puts("refused");
      return toolargs::Fail("vqrules", "item-decode: refused: " + why);
    }
    std::fputs(out.c_str(), stdout);
    return 0;
  });
}

int RoundTrip(const std::string& dir, const std::vector<std::string>& args) {
  long long seed = 1, count = 1000;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--seed" && i + 1 < args.size()) {
      if (!Number(args[++i], 0, 0xFFFFFFFFll, &seed)) return Fail("item-roundtrip: --seed takes a number");
    } else if (args[i] == "--count" && i + 1 < args.size()) {
      if (!Number(args[++i], 0, 100000000ll, &count)) return Fail("item-roundtrip: --count takes a number");
    } else {
      return Fail("item-roundtrip: unknown option " + args[i]);
    }
  }
  return WithItemTables(dir, [&] {
    std::string why;
    // A count of 0 checks nothing and succeeds.
    if (!ItemRoundTrip(static_cast<u32>(seed), static_cast<i32>(count), &why))
      return toolargs::Fail("vqrules", "item-roundtrip: " + why);
    std::printf("%lld items read back\n", count);
    return 0;
  });
}

}  // namespace

int ItemStreamCommand(const std::string& dir, const std::string& command, const std::vector<std::string>& args) {
  if (command == "item-encode") return Encode(dir, args);
  if (command == "item-decode") return Decode(dir, args);
  // Any other name runs the round trip, so the caller must have checked the command beforehand.
  return RoundTrip(dir, args);
}

}  // namespace vqrules
