/*
 * Packs an item into a bit stream and reads it back, in a full form with quality, affixes and stat
 * lists or a compact form without them. Writing goes through a Sink that gathers fields into
 * 32-bit words, reading through a Source that keeps its own position and hands it back to the
 * stream. Fields carry no names or lengths, so each writer and its reader must agree on order,
 * widths and conditions. A Layout built from the version argument adapts the reader to older
 * widths, affix numbering and stat ids. Flags must be on the item before a body is read, because
 * they decide which fields follow. Reading stops or fails on an unreadable version, a refused list
 * or a stream that ends early.
 */
#include "VqCommon/ITEMS/ItemStream.h"

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/UniqueItems.h"
#include "VqCommon/INVENTORY/Inventory.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemTypesIsA.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// All nine bits set, the largest number a stat id field can hold, so a stat id has to stay below
// 511 to be told from the end of a list.
constexpr u32 kTerminator = 0x1FF;
// Sizes the entry buffer and is also the first stat id that cannot be written.
constexpr i32 kMaxListEntries = 511;
constexpr i32 kStatIdBits = 9;
constexpr i32 kMaxNameChars = ITEM_NAME_SIZE - 1;

constexpr i32 kTypeGold = 4;
constexpr i32 kTypeEar = 7;
constexpr i32 kTypeCharm = 13;
constexpr i32 kTypeBook = 18;
constexpr i32 kTypeScroll = 22;
constexpr i32 kTypePotion = 40;
constexpr i32 kTypeArmour = 50;

// These states and flags have the same values as those in ItemSets.h and have to stay equal,
// because the lists made while reading are the ones the set and rune word code looks up.
constexpr i32 kStateSetFirst = 165;
constexpr i32 kSetLists = 5;
constexpr i32 kStateRuneWord = 171;
constexpr u32 kListItem = 0x40;
constexpr u32 kListSetBonus = 0x2040;
constexpr u32 kOwnerItem = 4;

bool IsItem(const Unit* u) { return u && u->eType == UNIT_ITEM; }

ItemData* DataOrHalt(Unit* item, int line) {
  if (!IsItem(item) || !item->uTypeData) ERROR_HALT(line);
  return static_cast<ItemData*>(item->uTypeData);
}

// Reads through the item without a null test, so callers run DataOrHalt first.
const ItemsRecord* RowOrHalt(Unit* item, int line) {
  const ItemsRecord* r = DataTablesGetItemsRecord(item->dwClassId);
  if (!r) ERROR_HALT(line);
  return r;
}

// Field widths come from table cells: anything past 32 bits is read as 32.
i32 Width(i32 n) { return n < 0 ? 0 : (n > 32 ? 32 : n); }

const ItemStatCostRecord* StatRow(i32 stat) { return DataTablesGetItemStatCostRecord(stat); }
// A missing row or a width of 0 makes the field vanish from the record; writer and reader then
// both skip it.
i32 SaveBits(const ItemStatCostRecord* r) { return r ? Width(r->nSaveBits) : 0; }
i32 SaveAdd(const ItemStatCostRecord* r) { return r ? r->nSaveAdd : 0; }
// Masked to 0 to 31, because shifting a 32-bit value by 32 or more is undefined in C++.
i32 ValShift(const ItemStatCostRecord* r) { return r ? (r->nValShift & 31) : 0; }

// The rows of the three affix runs.
void AffixRuns(i32* suffixes, i32* prefixes) {
  // One array holds the suffixes, then the prefixes, then the automatic affixes, so the distance
  // between two run starts is a row count.
  const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
  if (!d || !d->ptItemMods) {
    *suffixes = *prefixes = 0;
    return;
  }
  *suffixes = static_cast<i32>(d->ptPrefixes - d->ptSuffixes);
  *prefixes = static_cast<i32>(d->ptAutoMagic - d->ptPrefixes);
}

// Turns a row number of the whole array into one within the prefix run: after 700 suffix rows, row
// 705 becomes 5. An id of 0 stays 0 and goes on meaning none.
u32 RebasePrefix(u32 id) {
  i32 s = 0, p = 0;
  AffixRuns(&s, &p);
  return id > static_cast<u32>(s) ? id - static_cast<u32>(s) : id;
}

u32 RebaseAuto(u32 id) {
  i32 s = 0, p = 0;
  AffixRuns(&s, &p);
  const u32 base = static_cast<u32>(s + p);
  // With 700 suffixes and 650 prefixes the base is 1350, so row 1352 becomes 2.
  return id > base ? id - base : id;
}

// How the records of one format version are laid out: the item-stat-cost
// columns that size their fields and what their stored affix ids are
// relative to. Versions compare as unsigned numbers.
struct Layout {
  // The version the caller passes in, which governs the reading; the number inside the record is
  // merely stored on the item.
  u32 version;
  bool oldColumns;   // below 93: the 1.09 columns, and no layer in a generic entry
  i32 prefixOffset;  // added to a stored prefix id
  i32 autoOffset;    // added to a stored automatic affix id
};

Layout LayoutOf(u32 version) {
  i32 s = 0, p = 0;
  AffixRuns(&s, &p);
  // The affix runs of older tables were laid out with fewer rows before them.
  i32 prefixLess = 0, autoLess = 0;
  switch (version) {
    case 72: case 73: case 80: case 81: case 82: prefixLess = 661; autoLess = 1262; break;
    case 83: case 84: prefixLess = 674; autoLess = 1265; break;
    case 85: case 86: case 87: prefixLess = 675; autoLess = 1266; break;
    case 88: prefixLess = 729; autoLess = 1440; break;
    default: break;
  }
  // For versions without a case the offsets are the full run starts and undo the rebasing above.
  // With 700 suffix rows, version 83 gets a prefix offset of 26, so a stored 680 becomes row 706.
  return {version, version < 93, s - prefixLess, s + p - autoLess};
}

// A stored id made a row number again; an id before the table is none.
u16 Unbase(u32 v, i32 offset) {
  // Tested before the offset is added, or an absent affix would turn into a real row.
  if (!v) return 0;
  // Summed in 64 bits, so neither a negative offset nor a large stored id can wrap.
  const i64 id = static_cast<i64>(v) + offset;
  return static_cast<u16>(id > 0 && id <= 0xFFFF ? id : 0);
}

// Writing gathers the fields in a word and hands the stream 32 bits at a
// time: one stream call per field would cost more than the record's rules.
struct Sink {
  // Fields still held in acc are not yet in the stream, so Flush must run before anything else
  // writes to it or measures it.
  BitBuffer* b;
  u64 acc = 0;
  i32 have = 0;
  void Write(u32 v, i32 n) {
    // Fewer than 32 bits are pending between calls and n is at most 32, so the sum fits in 64
    // bits. The value may have no bits above n, or they would spill into the next field; Put sees
    // to that.
    acc |= static_cast<u64>(v) << have;
    have += n;
    if (have >= 32) {
      // On a byte boundary with room, the word goes in as four bytes.
      if (b->nBit == 0 && static_cast<i64>(b->nBytesDone) * 8 + 32 <= b->nLength) {
        KStore32(b->pCurrent, static_cast<u32>(acc));
        b->pCurrent += 4;
        b->nBytesDone += 4;
      } else {
        // Takes the case of a stream that stands inside a byte or has less than a whole word of
        // room left.
        BitBufferWrite(b, static_cast<u32>(acc), 32);
      }
      // Keeps what did not fit: 25 pending bits and a 12-bit field make 37, so 32 go out and 5
      // stay.
      acc >>= 32;
      have -= 32;
    }
  }
  // Writes the remaining bits without padding and leaves the sink empty for further use.
  void Flush() {
    if (have) BitBufferWrite(b, static_cast<u32>(acc), have);
    acc = 0;
    have = 0;
  }
};

// Reading takes its fields straight from the stream's bytes and gives the
// stream its position (and overflow flag) back when done.
struct Source {
  BitBuffer* b;
  // Start of the whole buffer, found by going back the bytes already done, so that pos can count
  // bits from there.
  const u8* base;
  i64 pos;
  i64 length;
  bool overflow;
  explicit Source(BitBuffer* bits)
      : b(bits),
        base(bits->pCurrent - bits->nBytesDone),
        pos(static_cast<i64>(bits->nBytesDone) * 8 + bits->nBit),
        length(bits->nLength),
        overflow(bits->bOverflow != 0) {}
  // Hands the position back when the scope ends, so a caller can go on reading from the stream
  // afterwards.
  ~Source() { Sync(); }
  // A copy would also write its position into the stream on destruction and could move it back.
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  // Fields lie low bit first. At pos 13 a 9-bit field starts in byte 1 at bit 5 and leaves pos at
  // 22.
  u32 Read(i32 n) {
    if (n <= 0) return 0;
    // Past the end the overflow flag is set and just the remaining bits are returned, then 0 for
    // every later read. Callers can therefore read on and test the flag once.
    if (pos + n > length) {
      overflow = true;
      n = static_cast<i32>(length - pos);
      if (n <= 0) return 0;
    }
    const i64 byte = pos >> 3;
    const i32 shift = static_cast<i32>(pos & 7);
    u64 w = 0;
    // Eight bytes cover a shift of up to 7 plus 32 bits. Near the end the window is filled byte by
    // byte instead, so nothing beyond the buffer is loaded.
    if (byte + 8 <= length / 8) {
      w = KLoad32(base + byte) | static_cast<u64>(KLoad32(base + byte + 4)) << 32;
    } else {
      for (i64 i = 0; i < 8 && byte + i < length / 8; ++i) w |= static_cast<u64>(base[byte + i]) << (8 * i);
    }
    pos += n;
    const u32 v = static_cast<u32>(w >> shift);
    // The full width is returned apart, because shifting 1u by 32 is undefined.
    return n == 32 ? v : v & ((1u << n) - 1);
  }
  // At pos 22 the stream gets 2 bytes done and bit 6. Overflow is passed on but not cleared, so an
  // earlier overflow of the stream survives.
  void Sync() {
    b->nBytesDone = static_cast<i32>(pos >> 3);
    b->nBit = static_cast<i32>(pos & 7);
    b->pCurrent = const_cast<u8*>(base) + b->nBytesDone;
    if (overflow) b->bOverflow = 1;
  }
};

void Put(Sink& b, u32 v, i32 n) {
  if (n < 32) {
    // Saturates where a plain cut would wrap: 20 in a 4-bit field is stored as 15, not 4. With a
    // width of 0 the value becomes 0 and no bits are written.
    const u32 most = (1u << n) - 1;
    if (v > most) v = most;
  }
  b.Write(v, n);
}
u32 Get(BitBuffer* b, i32 n) { return BitBufferReadBits(b, n); }
u32 Get(Source& b, i32 n) { return b.Read(n); }

// A stat value in its row's save field: value + save add, clamped.
void PutStat(Sink& b, const ItemStatCostRecord* row, i32 value) {
  // With an add of 10 and 6 bits, 30 is stored as 40, and 60 would be 70 and is stored as 63.
  Put(b, static_cast<u32>(value) + static_cast<u32>(SaveAdd(row)), SaveBits(row));
}
// The field width and add of a row as records of the layout store it.
i32 FieldBits(const ItemStatCostRecord* r, const Layout& L) {
  return r ? Width(L.oldColumns ? r->nSaveBits109 : r->nSaveBits) : 0;
}
i32 FieldAdd(const ItemStatCostRecord* r, const Layout& L) {
  return r ? (L.oldColumns ? r->nSaveAdd109 : r->nSaveAdd) : 0;
}
i32 GetStat(Source& b, const ItemStatCostRecord* row, const Layout& L) {
  // Undoes the save add: 40 with an add of 10 gives 30, and 0 gives -10. Subtracting unsigned
  // numbers keeps this defined.
  return static_cast<i32>(Get(b, FieldBits(row, L)) - static_cast<u32>(FieldAdd(row, L)));
}

void PutPosition(Unit* item, const ItemData* d, Sink& b) {
  const u32 mode = UnitGetMode(item);
  Put(b, mode, 3);
  // Modes 3 and 5 carry wide coordinates and neither a body location nor a page; the other modes
  // carry small cell coordinates with both.
  if (mode == 3 || mode == 5) {
    Put(b, item->hPath ? static_cast<u32>(UnitGetX(item)) : 0, 16);
    Put(b, item->hPath ? static_cast<u32>(UnitGetY(item)) : 0, 16);
  } else {
    Put(b, d->bodyLocation, 4);
    Put(b, item->hPath ? static_cast<u32>(UnitGetX(item)) : 0, 4);
    Put(b, item->hPath ? static_cast<u32>(UnitGetY(item)) : 0, 4);
    // Stored one higher so that 0 can mean no page: 0xFF goes out as 0 and page 2 as 3.
    Put(b, d->page == 0xFF ? 0u : static_cast<u32>(d->page) + 1, 3);
  }
}

void GetPosition(Unit* item, ItemData* d, Source& b) {
  const u32 mode = Get(b, 3);
  i32 x = 0, y = 0;
  if (mode == 3 || mode == 5) {
    x = static_cast<i32>(Get(b, 16));
    y = static_cast<i32>(Get(b, 16));
  } else {
    d->bodyLocation = static_cast<u8>(Get(b, 4));
    x = static_cast<i32>(Get(b, 4));
    y = static_cast<i32>(Get(b, 4));
    // The opposite of the writer's shift: 0 minus 1 narrows to 0xFF, no page.
    d->page = static_cast<u8>(Get(b, 3) - 1);
  }
  // Without a path the coordinates are dropped, but their bits have been read, so the fields after
  // them still line up.
  if (item->hPath) {
    UnitSetStaticX(item, x);
    UnitSetStaticY(item, y);
  }
  // Items have no animation to start: the mode is all the record sets.
  item->dwMode = mode;
}

void PutName(Sink& b, const char* name) {
  // Seven bits per character; the 0 after the last one is the sole mark of the name's length.
  for (i32 i = 0; i < kMaxNameChars && name[i]; ++i) Put(b, static_cast<u8>(name[i]), 7);
  Put(b, 0, 7);
}

// Characters to the 0; the field keeps the first 15.
void GetName(Source& b, ItemData* d) {
  i32 n = 0;
  for (;;) {
    const u32 c = Get(b, 7);
    if (c == 0) break;
    // Characters beyond the field's size are read and dropped, since stopping early would leave
    // the stream in the middle of the name. At the end of the stream reads turn to 0, which also
    // ends the loop.
    if (n < kMaxNameChars) d->personalName[n++] = static_cast<char>(c);
  }
  d->personalName[n] = 0;
}

// Ears reuse the file index, here 3 bits wide, and add a level and a name.
void PutEar(Sink& b, const ItemData* d) {
  Put(b, static_cast<u32>(d->fileIndex), 3);
  Put(b, d->nameLevel, 7);
  PutName(b, d->personalName);
}

void GetEar(Source& b, ItemData* d) {
  d->fileIndex = static_cast<i32>(Get(b, 3));
  d->nameLevel = static_cast<u8>(Get(b, 7));
  GetName(b, d);
}

// The writer adds a third word 0 after the pair, which the reader drops.
void PutSaveExtra(Sink& b, const ItemData* d) {
  // The second word decides: when it is 0 the pair is not written, whatever the first word holds.
  const bool set = d->saveExtra[1] != 0;
  Put(b, set ? 1 : 0, 1);
  if (!set) return;
  Put(b, d->saveExtra[0], 32);
  Put(b, d->saveExtra[1], 32);
  Put(b, 0, 32);
}

void GetSaveExtra(Unit* item, Source& b, const Layout& L) {
  u32 first = 0, second = 0;
  // Records before version 87 carry no save-extra flag.
  if (L.version > 86 && Get(b, 1)) {
    first = Get(b, 32);
    second = Get(b, 32);
    // The dropped third word exists from version 94 on; versions 87 to 93 have the flag and the
    // pair alone.
    if (L.version > 93) Get(b, 32);
  }
  ITEMSDataSetSaveExtra(item, first, second);
}

void PutGold(Unit* item, Sink& b) {
  const i32 amount = StatsGetUnitStat(item, STATS_GOLD, 0);
  // 4095 is the largest number 12 bits hold. It takes 13 bits with its flag, and 4096 takes 33.
  const bool big = amount >= 4096;
  Put(b, big ? 1 : 0, 1);
  Put(b, static_cast<u32>(amount), big ? 32 : 12);
}

void GetGold(Unit* item, Source& b) {
  const bool big = Get(b, 1) != 0;
  StatsSetUnitStat(item, STATS_GOLD, static_cast<i32>(Get(b, big ? 32 : 12)), 0);
}

void PutBaseStat(Sink& b, i32 stat, i32 value) { PutStat(b, StatRow(stat), value); }

void PutDurability(Unit* item, Sink& b) {
  const i32 most = StatsGetUnitBaseStat(item, STATS_MAXDURABILITY, 0);
  PutBaseStat(b, STATS_MAXDURABILITY, most);
  // The current value is left out when the maximum is 0, and the reader returns early on the same
  // condition.
  if (most != 0) PutBaseStat(b, STATS_DURABILITY, StatsGetUnitStat(item, STATS_DURABILITY, 0));
}

void GetDurability(Unit* item, Source& b, const Layout& L) {
  const i32 most = GetStat(b, StatRow(STATS_MAXDURABILITY), L);
  StatsSetUnitStat(item, STATS_MAXDURABILITY, most, 0);
  if (most == 0) return;
  // Before version 96 durability took 8 bits, whatever its row's width.
  const ItemStatCostRecord* row = StatRow(STATS_DURABILITY);
  const i32 bits = L.version <= 95 ? 8 : FieldBits(row, L);
  StatsSetUnitStat(item, STATS_DURABILITY, static_cast<i32>(Get(b, bits) - static_cast<u32>(FieldAdd(row, L))), 0);
}

// The base stats of a weapon from its row, lowered for low quality.
void SetWeaponDamage(Unit* item, const ItemsRecord* r, i32 quality) {
  // Three quarters in whole numbers, with a floor: a maximum of 10 becomes 7, and a maximum of 2
  // would become 1 and is held at 2.
  auto low = [](i32 v, i32 floor) { return 3 * v / 4 > floor ? 3 * v / 4 : floor; };
  if (quality == ITEM_QUALITY_LOW) {
    if (r->nMaxdam) StatsSetUnitStat(item, 22, low(r->nMaxdam, 2), 0);
    if (r->nMindam) StatsSetUnitStat(item, 21, low(r->nMindam, 1), 0);
    if (r->nX2handmaxdam) StatsSetUnitStat(item, 24, low(r->nX2handmaxdam, 2), 0);
    if (r->nX2handmindam) StatsSetUnitStat(item, 23, low(r->nX2handmindam, 1), 0);
    // The maximum throwing damage decides for both throwing stats, so non-throwing weapons get
    // neither.
    if (r->nMaxmisdam) {
      StatsSetUnitStat(item, 159, low(r->nMinmisdam, 1), 0);
      StatsSetUnitStat(item, 160, low(r->nMaxmisdam, 2), 0);
    }
  } else {
    StatsSetUnitStat(item, 22, r->nMaxdam, 0);
    StatsSetUnitStat(item, 21, r->nMindam, 0);
    StatsSetUnitStat(item, 24, r->nX2handmaxdam, 0);
    StatsSetUnitStat(item, 23, r->nX2handmindam, 0);
    if (r->nMaxmisdam) {
      StatsSetUnitStat(item, 159, r->nMinmisdam ? r->nMinmisdam : 1, 0);
      StatsSetUnitStat(item, 160, r->nMaxmisdam, 0);
    }
  }
  // Runs last, on the values just stored: a maximum of 10 is 15 on a normal ethereal weapon, and 7
  // and then 10 on a low quality one. The item's flags must be set by then.
  if (ITEMSIsEthereal(item)) {
    static const i32 kStats[] = {21, 22, 23, 24, 159, 160};
    for (i32 s : kStats) StatsSetUnitStat(item, s, StatsGetUnitBaseStat(item, s, 0) * 3 / 2, 0);
  }
}

// The stats that follow the first of a group (their slot in the table of
// values a group wrote, -1 for others), and the first of each group.
constexpr i32 kGroupSeconds = 8;
// Every stat that GroupSecond or the third member of a group can yield needs a slot here, because
// PutList uses the result as an index without a test.
i32 SecondSlot(i32 stat) {
  switch (stat) {
    case 18: return 0;
    case 49: return 1;
    case 51: return 2;
    case 53: return 3;
    case 55: return 4;
    case 56: return 5;
    case 58: return 6;
    case 59: return 7;
    default: return -1;
  }
}

i32 GroupSize(i32 first) {
  // The groups are 17-18, 48-49, 50-51, 52-53, 54 to 56 and 57 to 59. One id is stored and the
  // values follow without ids of their own.
  switch (first) {
    case 17: case 48: case 50: case 52: return 2;
    case 54: case 57: return 3;
    default: return 0;
  }
}

i32 GroupSecond(i32 first) { return first == 17 ? 18 : first + 1; }

// Writes each storable entry as id, optional layer and value, then the terminator. A null list is
// just the terminator, so the reader finds an end in either case.
void PutList(Sink& b, StatList* list) {
  if (list) {
    StatEntry entries[kMaxListEntries];
    i32 written[kGroupSeconds] = {};
    const i32 n = StatsListCopyEntries(list, entries, kMaxListEntries);
    for (i32 i = 0; i < n; ++i) {
      const i32 stat = entries[i].wStatId;
      const ItemStatCostRecord* row = StatRow(stat);
      // Left out are stats without a save field, the poison count, which the reader restores
      // itself with group 57, and ids that would collide with the terminator.
      if (!row || SaveBits(row) == 0 || stat == STATS_ITEM_POISON_COUNT || stat >= kMaxListEntries) continue;
      const i32 value = entries[i].nValue >> ValShift(row);
      if (value == 0) continue;
      const i32 slot = SecondSlot(stat);
      // A value that already went out behind its group's first stat is not repeated; one that
      // differs gets an entry of its own.
      if (slot >= 0 && value == written[slot]) continue;
      Put(b, static_cast<u32>(stat), kStatIdBits);
      const i32 group = GroupSize(stat);
      if (group) {
        PutStat(b, row, value);
        for (i32 k = 1; k < group; ++k) {
          const i32 next = k == 1 ? GroupSecond(stat) : stat + 2;
          const i32 v = StatsListGetBaseStat(list, next, 0);
          PutStat(b, StatRow(next), v);
          // Remembered so that the follower's own entry can be recognised later in the loop.
          written[SecondSlot(next)] = v;
        }
        continue;
      }
      const i32 paramBits = Width(row->nSaveParamBits);
      // The layer comes before the value and exists only for rows with parameter bits; the reader
      // decides by the same column.
      if (paramBits > 0) Put(b, entries[i].wLayer, paramBits);
      PutStat(b, row, value);
    }
  }
  Put(b, kTerminator, kStatIdBits);
}

StatList* SetList(Unit* item, i32 i) {
  StatList* l = StatsGetListWithState(item, kStateSetFirst + i);
  // A list that holds the state without the item flag does not count as one of the item's own
  // bonus lists.
  return l && (StatsListGetFlags(l) & kListItem) ? l : nullptr;
}

// The item's list of the state, made and linked when it has none; null when
// the item has no unit list to link it to.
StatList* ListFor(Unit* item, i32 state, u32 flags) {
  // State 0 is not particular to one list, so the item flag has to pick it out; the other states
  // are enough by themselves.
  StatList* l = state == 0 ? StatsGetListWithStateAndFlag(item, 0, kListItem) : StatsGetListWithState(item, state);
  if (l) return l;
  l = StatsAllocList(item->pMemPool, flags, 0, kOwnerItem, item->dwUnitId, __FILE__, __LINE__);
  StatsListLinkToUnit(item, l, 1);
  // No parent after linking means the link failed. The list would belong to nobody, so it is freed
  // here.
  if (!StatsListGetParent(l)) {
    StatsListFree(l);
    return nullptr;
  }
  StatsListSetState(l, state);
  return l;
}

void ReadEntry(Source& b, StatList* list, const ItemStatCostRecord* row, i32 stat, const Layout& L,
               i32 storeAs) {
  const i32 paramBits = L.oldColumns ? 0 : Width(row->nSaveParamBits);
  // Old columns carry no layer, so their entries go to layer 0.
  const i32 layer = paramBits > 0 ? static_cast<i32>(Get(b, paramBits) & 0xFFFFu) : 0;
  const u32 field = Get(b, FieldBits(row, L)) - static_cast<u32>(FieldAdd(row, L));
  // Reverses the writer: a field of 40 with an add of 10 and a shift of 8 is stored as 30 * 256 =
  // 7680. A storeAs of 0 or more replaces the entry's own id.
  StatsListSetStat(list, storeAs >= 0 ? storeAs : stat, static_cast<i32>(field << ValShift(row)), layer);
}

// Stats that older records stored under other ids, in fixed widths or
// packed; true when the id was one of them at the record's version.
bool ReadOldEntry(Source& b, StatList* list, i32 stat, const Layout& L) {
  const u32 v = L.version;
  // Each path that returns false does so before reading any bits, so GetList can still read the
  // same entry in the usual way.
  if (v > 92) return false;
  auto set = [&](i32 id, i32 value, i32 layer) { StatsListSetStat(list, id, value, layer); };
  auto fixed = [&](i32 bits, i32 add) { return static_cast<i32>(Get(b, bits)) - add; };
  switch (stat) {
    case 1:
    case 3:
      if (v > 85) return false;
      set(stat, GetStat(b, StatRow(stat), L), 0);
      // The entry holds a second value without an id: stat 1 brings stat 9, stat 3 brings stat 7.
      // The latter is stored shifted by 8, so a field value of 5 becomes 1280.
      if (stat == 1)
        set(9, GetStat(b, StatRow(9), L), 0);
      else
        set(7, static_cast<i32>(static_cast<u32>(GetStat(b, StatRow(7), L)) << 8), 0);
      return true;
    case 48:
      if (v > 81) return false;
      set(48, fixed(6, 0), 0);
      set(49, fixed(7, 0), 0);
      return true;
    case 50:
    case 54:
      // The id names the first stat of the group, but the single 7-bit value belongs to the one
      // after it, 51 or 55.
      if (v > 81) return false;
      set(stat + 1, fixed(7, 0), 0);
      return true;
    case 57:
      // Two fields, no third value; the poison count is set to 1 just as for newer records.
      if (v > 81) return false;
      set(57, fixed(7, 0), 0);
      set(58, fixed(8, 0), 0);
      set(STATS_ITEM_POISON_COUNT, 1, 0);
      return true;
    case 23:
    case 24:
    case 74:
    case 79:
    case 80:
      // Fixed widths stand in for the row's columns, and the second number is the add: 25 read for
      // stat 79 means 5.
      if (v > 89) return false;
      switch (stat) {
        case 23: set(23, fixed(5, 0), 0); break;
        case 24: set(24, fixed(6, 0), 0); break;
        case 74: set(74, fixed(5, 10), 0); break;
        case 79: set(79, fixed(8, 20), 0); break;
        default: set(80, fixed(7, 20), 0); break;
      }
      return true;
    case 134:
      if (v > 89) return false;
      // The 16 bits are read to keep the stream in step and then dropped; the stat is simply set
      // to 1.
      Get(b, 16);
      set(134, 1, 0);
      return true;
    case 126:
      set(126, fixed(4, 0), 1);
      return true;
    default: break;
  }
  // Every three ids from 92 on fold onto their middle one: 92 to 94 become 93, 95 to 97 become 96,
  // and so on up to 105. Up to version 87 the middle id itself used a plain 6-bit field.
  if (stat >= 92 && stat <= 106) {
    // Each of the five pairs kept its two ids, read by their own rows.
    const i32 first = 93 + (stat - 92) / 3 * 3;
    if (stat == first && v <= 87) {
      set(stat, fixed(6, 0), 0);
      return true;
    }
    const ItemStatCostRecord* row = StatRow(stat);
    if (!row) return false;
    ReadEntry(b, list, row, stat, L, first);
    return true;
  }
  // The old ids each stood for one layer of stat 83: ids 83 to 87 map through the table, 179 and
  // 180 become layers 5 and 6.
  if ((stat >= 83 && stat <= 87) || stat == 179 || stat == 180) {
    static constexpr i32 kLayers[] = {0, 3, 2, 1, 4};
    set(83, fixed(3, 0), stat <= 87 ? kLayers[stat - 83] : stat - 174);
    return true;
  }
  if ((stat >= 107 && stat <= 109) || (stat >= 181 && stat <= 187)) {
    // Nine bits of skill below five bits of level: 2596 is skill 36 at level 5.
    const u32 packed = Get(b, 14);
    const i32 skill = static_cast<i32>(packed & 0x1FF), level = static_cast<i32>(packed >> 9);
    const ItemStatCostRecord* row = StatRow(107);
    const i32 bits = row ? FieldBits(row, L) : 3;
    // The largest level the row's field holds, 7 for 3 bits. Widths of 31 and up are handled apart
    // to keep the signed shift in range.
    const i32 most = bits >= 31 ? 0x7FFFFFFF : (1 << bits) - 1;
    // A skill the tables cannot describe, or a level the field cannot hold, is dropped.
    if (level > 0 && level <= most && ITEMSSkillHasDesc(skill)) set(107, level, skill);
    return true;
  }
  if (stat >= 188 && stat <= 193) {
    // Five low bits and five bits of level. A low part of 7 gives layer 1 + 8 * 2 = 17, since each
    // group of three starts a new block of eight; the level is capped at 7.
    const u32 packed = Get(b, 10);
    const i32 low = static_cast<i32>(packed & 31), level = static_cast<i32>(packed >> 5);
    set(188, level < 7 ? level : 7, low % 3 + 8 * (low / 3));
    return true;
  }
  if (stat >= 195 && stat <= 203) {
    // Nine bits of skill, five of level and the value above them. Ids 195 to 203 fold by threes
    // onto 195, 198 and 201, and skill 36 at level 3 gives layer 2307.
    const u32 packed = Get(b, 21);
    const i32 skill = static_cast<i32>(packed & 0x1FF), level = static_cast<i32>((packed >> 9) & 31);
    set(195 + (stat - 195) / 3 * 3, static_cast<i32>(packed >> 14), (level & 63) + 64 * skill);
    return true;
  }
  if (stat >= 204 && stat <= 213) {
    // The additional bit of later versions widens the topmost part, the maximum. Ten charges of
    // twenty are stored as 10 + 256 * 20 = 5130, with skill and level packed into the layer.
    const u32 packed = Get(b, v <= 73 ? 29 : 30);
    const DataTables& t = sgtDataTables;
    const i32 skill = static_cast<i32>(packed & 0x1FF), level = static_cast<i32>((packed >> 9) & 31);
    const i32 charges = static_cast<i32>((packed >> 14) & 0xFF), most = static_cast<i32>(packed >> 22);
    set(204, charges + 256 * most, (skill << t.nStatParamLevelBits) + (level & t.nStatParamLevelMask));
    return true;
  }
  return false;
}

// Older records kept one value for stat 83 at five layers where the current
// ones keep stat 127.
void FoldOldSkillTabs(StatList* list) {
  const i32 value = StatsListGetStat(list, 83, 0);
  if (value <= 0) return;
  // Layers 0 to 4 must all hold the same positive value, or the separate entries stay as they are.
  for (i32 layer = 1; layer <= 4; ++layer)
    if (StatsListGetStat(list, 83, layer) != value) return;
  // Cleared before stat 127 is set, so the bonus is not counted twice.
  for (i32 layer = 0; layer <= 6; ++layer) StatsListSetStat(list, 83, 0, layer);
  StatsListSetStat(list, 127, value, 0);
}

// Reads entries to the terminator; false when the list refuses the record.
bool GetList(Unit* item, Source& b, i32 state, u32 flags, const Layout& L) {
  StatList* list = ListFor(item, state, flags);
  // Refused before any entry is read, so the stream stays at the list's first id and the caller
  // must not read on.
  if (!list) return false;
  bool lastWasZero = false;
  for (;;) {
    const i32 stat = static_cast<i32>(Get(b, kStatIdBits));
    if (static_cast<u32>(stat) == kTerminator) {
      // Waits for the terminator because the entries for the separate layers may come in any
      // order.
      if (L.version <= 92) FoldOldSkillTabs(list);
      return true;
    }
    // One stat 0 entry is valid, two in a row mean the stream holds no real entries, as
    // zero-filled data would read.
    if (stat == 0 && lastWasZero) return false;
    lastWasZero = stat == 0;
    // Asked first, because at the old versions the current rows would give these ids the wrong
    // width.
    if (ReadOldEntry(b, list, stat, L)) {
      if (b.overflow) return false;
      continue;
    }
    // Without its row the entry's width is unknown: nothing after it can be read.
    const ItemStatCostRecord* row = StatRow(stat);
    if (!row) return false;
    if (stat <= 3) {
      StatsListSetStat(list, stat, GetStat(b, row, L), 0);
    } else if (stat == 17) {
      // The item's damage stats are raised to the row's values before 17 is stored, and the
      // minimum ones before 18. Stat 18 follows without an id of its own.
      ITEMSRestoreBaseStats(item, 17);
      StatsListSetStat(list, 17, GetStat(b, row, L), 0);
      ITEMSRestoreBaseStats(item, 18);
      StatsListSetStat(list, 18, GetStat(b, StatRow(18), L), 0);
    } else if (GroupSize(stat)) {
      StatsListSetStat(list, stat, GetStat(b, row, L), 0);
      // The followers are read in the writer's order, each with the width and add of its own row.
      for (i32 k = 1; k < GroupSize(stat); ++k) {
        const i32 next = stat + k;
        StatsListSetStat(list, next, GetStat(b, StatRow(next), L), 0);
      }
      if (stat == 57) StatsListSetStat(list, STATS_ITEM_POISON_COUNT, 1, 0);
    } else {
      ReadEntry(b, list, row, stat, L, -1);
    }
    // Checked after each entry, so a record that ends early stops the loop.
    if (b.overflow) return false;
  }
}

void PutQualityPart(Unit* item, ItemData* d, Sink& b, bool full) {
  switch (d->quality) {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_HIGH:
      Put(b, static_cast<u32>(d->fileIndex), 3);
      break;
    case ITEM_QUALITY_NORMAL:
      // A normal charm has a prefix or a suffix but not both: one bit tells which, and one 11-bit
      // id follows.
      if (ITEMSIsA(item, kTypeCharm) && full) {
        const u32 prefix = RebasePrefix(d->prefix[0]);
        Put(b, prefix ? 1 : 0, 1);
        Put(b, prefix ? prefix : d->suffix[0], 11);
      }
      if (ITEMSIsA(item, kTypePotion) && !ITEMSIsA(item, kTypeEar)) Put(b, static_cast<u32>(d->fileIndex), 10);
      // This suffix is the book row that also supplies the spell icon.
      if (ITEMSIsA(item, kTypeScroll) || ITEMSIsA(item, kTypeBook)) Put(b, d->suffix[0], 5);
      break;
    case ITEM_QUALITY_MAGIC:
      if (!full) break;
      Put(b, RebasePrefix(d->prefix[0]), 11);
      Put(b, d->suffix[0], 11);
      break;
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_UNIQUE:
      // A missing row goes out as twelve set bits; the reader turns unknown unique rows into -1
      // and refuses unknown set rows.
      if (full) Put(b, d->fileIndex < 0 ? 0xFFFu : static_cast<u32>(d->fileIndex), 12);
      break;
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED:
      if (full) {
        Put(b, d->rarePrefix, 8);
        Put(b, d->rareSuffix, 8);
      }
      // Tempered items end after their two name ids and have no affix slots in the record.
      if (d->quality == ITEM_QUALITY_TEMPERED) break;
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) {
        const u32 prefix = RebasePrefix(d->prefix[i]);
        // Each id has a presence bit in front, so an empty slot costs two bits and a full one 24.
        Put(b, prefix ? 1 : 0, 1);
        if (prefix) Put(b, prefix, 11);
        Put(b, d->suffix[i] ? 1 : 0, 1);
        if (d->suffix[i]) Put(b, d->suffix[i], 11);
      }
      break;
    default:
      break;
  }
}

// False for a quality or set row the record may not hold.
// The set item of a set whose base item is the code: older records named the
// set, not its item. -1 when there is none.
i32 SetItemOfSet(u32 set, u32 code) {
  // Ids that would turn negative as signed numbers are refused before the cast.
  const SetsRecord* s = set <= 0x7FFFFFFFu ? DataTablesGetSetsRecord(static_cast<i32>(set)) : nullptr;
  if (!s) return -1;
  for (i32 m = 0; m < s->nMembers; ++m) {
    const SetItemsRecord* item = DataTablesGetSetMember(static_cast<i32>(set), m);
    // The base item's code picks the member; the first match wins.
    if (item && item->dwItem == code) return item->wRow;
  }
  return -1;
}

// Reads what PutQualityPart wrote, under the same type and quality tests. False makes the caller
// refuse the record, though it first reads the fields that follow.
bool GetQualityPart(Unit* item, ItemData* d, Source& b, bool full, const Layout& L, u32 code) {
  switch (d->quality) {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_HIGH:
      d->fileIndex = static_cast<i32>(Get(b, 3));
      return true;
    case ITEM_QUALITY_NORMAL:
      if (ITEMSIsA(item, kTypeCharm) && full) {
        const bool prefix = Get(b, 1) != 0;
        const u32 v = Get(b, 11);
        // A prefix id has to be moved back to the prefix run; suffixes come first in the array, so
        // their ids are row numbers already.
        if (prefix)
          d->prefix[0] = Unbase(v, L.prefixOffset);
        else
          d->suffix[0] = static_cast<u16>(v);
      }
      if (ITEMSIsA(item, kTypePotion) && !ITEMSIsA(item, kTypeEar)) d->fileIndex = static_cast<i32>(Get(b, 10));
      if (ITEMSIsA(item, kTypeScroll) || ITEMSIsA(item, kTypeBook)) d->suffix[0] = static_cast<u16>(Get(b, 5));
      return true;
    case ITEM_QUALITY_MAGIC:
      if (full) {
        d->prefix[0] = Unbase(Get(b, 11), L.prefixOffset);
        d->suffix[0] = static_cast<u16>(Get(b, 11));
      }
      return true;
    case ITEM_QUALITY_SET: {
      if (!full) return true;
      const u32 v = Get(b, 12);
      // Up to version 92 the field is a set id, so the member is found through the record's item
      // code.
      if (L.version <= 92) {
        d->fileIndex = SetItemOfSet(v, code);
        return d->fileIndex >= 0;
      }
      if (!sgptDataTables || v >= static_cast<u32>(sgptDataTables->nNumSetItems) || !sgptDataTables->ptSetItems)
        return false;
      d->fileIndex = sgptDataTables->ptSetItems[v].wRow;
      return true;
    }
    case ITEM_QUALITY_UNIQUE: {
      if (!full) return true;
      const u32 v = Get(b, 12);
      // An unknown unique row is kept as -1 and the item still loads, unlike an unknown set row.
      const bool known = sgptDataTables && v < static_cast<u32>(sgptDataTables->nNumUniqueItems);
      d->fileIndex = known ? static_cast<i32>(v) : -1;
      return true;
    }
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED: {
      if (full) {
        ITEMSSetRarePrefix(item, static_cast<u16>(Get(b, 8)));
        ITEMSSetRareSuffix(item, static_cast<u16>(Get(b, 8)));
      }
      if (d->quality == ITEM_QUALITY_TEMPERED) return true;
      // Up to version 89 these ids were stored one lower.
      const u32 lower = L.version <= 89 ? 1 : 0;
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) {
        // At version 89 a stored 4 means 5, so the one is added before the prefix offset.
        d->prefix[i] = Get(b, 1) ? Unbase(Get(b, 11) + lower, L.prefixOffset) : 0;
        d->suffix[i] = Get(b, 1) ? static_cast<u16>(Get(b, 11) + lower) : 0;
      }
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Clamps like Put but writes straight to the stream, so a Sink with pending bits on the same
// stream has to be flushed first.
void ITEMSWriteClampedBits(BitBuffer* b, u32 value, i32 n) {
  if (n < 32) {
    const u32 most = (1u << n) - 1;
    if (value > most) value = most;
  }
  BitBufferWrite(b, value, n);
}

namespace {

void FullBody(Unit* item, Sink& b, i32 saveForm, i32 baseOnly) {
  ItemData* d = DataOrHalt(item, __LINE__);
  const ItemsRecord* r = RowOrHalt(item, __LINE__);
  // Saves hold everything; a message about an unidentified item leaves out what identifying it
  // would show.
  const bool full = saveForm || (d->flags & ITEMFLAG_IDENTIFIED);
  Put(b, d->version, 10);
  PutPosition(item, d, b);
  if (baseOnly) {
    // An empty normcode cell loads as spaces, which name no row.
    const u32 norm = ITEMSGetNormCode(item);
    Put(b, DataTablesGetItemsIndexFromCode(norm) >= 0 ? norm : r->dwCode, 32);
    return;
  }
  Put(b, r->dwCode, 32);
  // Three bits, so more than 7 fillers are announced as 7; ITEMSWriteRecord then sends no more
  // than that.
  Put(b, static_cast<u32>(ITEMSCountSocketedItems(item)), 3);
  if (saveForm) Put(b, item->dwInitSeed, 32);
  // The raised level is stored on the item itself, not just in the record.
  if (d->nLevelId < 1) d->nLevelId = 1;
  Put(b, static_cast<u32>(d->nLevelId < 99 ? d->nLevelId : 99), 7);
  Put(b, static_cast<u32>(d->quality), 4);
  // A quality the record cannot carry goes out as its number with the body
  // of a normal item and empty lists; readers refuse it.
  const bool badQuality = d->quality < ITEM_QUALITY_LOW || d->quality > ITEM_QUALITY_TEMPERED;
  if (badQuality) d->quality = ITEM_QUALITY_NORMAL;
  const bool variant = ITEMSGetVarInvGfx(item) != 0;
  Put(b, variant ? 1 : 0, 1);
  if (variant) Put(b, d->invGfxVariant, 3);
  const u32 autoAffix = RebaseAuto(d->autoAffix);
  Put(b, autoAffix ? 1 : 0, 1);
  if (autoAffix) Put(b, autoAffix, 11);
  PutQualityPart(item, d, b, full);
  if (d->flags & ITEMFLAG_RUNEWORD) {
    // The word is looked up afresh from the sockets. When none matches, 0xFFFF keeps the field in
    // place, as the flag has already promised it.
    const RunesRecord* word = ITEMSFindRuneWord(item);
    Put(b, word ? word->wNameStr : 0xFFFFu, 16);
  }
  if (d->flags & ITEMFLAG_EAR)
    PutEar(b, d);
  else if (d->flags & ITEMFLAG_PERSONALIZED)
    PutName(b, d->personalName);
  if (saveForm) PutSaveExtra(b, d);
  if (ITEMSIsA(item, kTypeArmour)) {
    PutBaseStat(b, STATS_ARMORCLASS, StatsGetUnitBaseStat(item, STATS_ARMORCLASS, 0));
    PutDurability(item, b);
  } else if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    PutDurability(item, b);
  } else if (ITEMSIsA(item, kTypeGold)) {
    PutGold(item, b);
  }
  // The quantity field ends at 511; larger stacks are stored as that.
  if (ITEMSIsStackable(item)) Put(b, static_cast<u32>(StatsGetUnitStat(item, STATS_QUANTITY, 0)), 9);
  // The message form clears the socketed bit of an unidentified item's
  // header, so the count it withholds is not written either.
  if ((d->flags & ITEMFLAG_SOCKETED) && full)
    Put(b, static_cast<u32>(StatsGetUnitBaseStat(item, STATS_ITEM_NUMSOCKETS, 0)),
        SaveBits(StatRow(STATS_ITEM_NUMSOCKETS)));
  // The message form of an unidentified item ends here, without any stat list.
  if (!full) return;
  if (badQuality) {
    // The lists are still written, empty, so the record keeps the shape its flags announce.
    PutList(b, nullptr);
    if (d->flags & ITEMFLAG_RUNEWORD) PutList(b, nullptr);
    return;
  }
  u32 mask = 0;
  if (d->quality == ITEM_QUALITY_SET) {
    // The mask tells the reader which lists follow: lists 0 and 2 give 5, and then two lists come
    // in that order.
    for (i32 i = 0; i < kSetLists; ++i)
      if (SetList(item, i)) mask |= 1u << i;
    Put(b, mask, kSetLists);
  }
  // This list is written even when the item has none, as a bare terminator; the set lists come
  // after it and the rune word's comes last.
  PutList(b, StatsGetListWithStateAndFlag(item, 0, kListItem));
  for (i32 i = 0; i < kSetLists; ++i)
    if (mask & (1u << i)) PutList(b, SetList(item, i));
  if (d->flags & ITEMFLAG_RUNEWORD) PutList(b, StatsGetListWithState(item, kStateRuneWord));
}

void CompactBody(Unit* item, Sink& b, i32 saveForm) {
  ItemData* d = DataOrHalt(item, __LINE__);
  const ItemsRecord* r = RowOrHalt(item, __LINE__);
  Put(b, d->version, 10);
  PutPosition(item, d, b);
  // An ear needs no item code, since the flag in the header already names it and the reader
  // supplies the code.
  if (d->flags & ITEMFLAG_EAR) {
    PutEar(b, d);
  } else {
    Put(b, r->dwCode, 32);
    if (ITEMSIsA(item, kTypeGold)) PutGold(item, b);
  }
  const ItemStatCostRecord* quest = StatRow(STATS_QUEST_ITEM_DIFFICULTY);
  // Written only when the row is a quest item with a difficulty check, a condition the reader can
  // repeat once it knows the code.
  if (r->nQuest && r->nQuestdiffcheck && quest)
    PutStat(b, quest, StatsGetUnitStat(item, STATS_QUEST_ITEM_DIFFICULTY, 0) >> ValShift(quest));
  if (saveForm) PutSaveExtra(b, d);
}

}  // namespace

void ITEMSWriteFullBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 baseOnly) {
  // The sink lives for this one call and has to be flushed here, or its last bits would be lost.
  Sink b{bits};
  FullBody(item, b, saveForm, baseOnly);
  b.Flush();
}

void ITEMSWriteCompactBody(Unit* item, BitBuffer* bits, i32 saveForm) {
  Sink b{bits};
  CompactBody(item, b, saveForm);
  b.Flush();
}

i32 ITEMSWriteRecord(Unit* item, BitBuffer* bits, i32 saveForm, i32 withSocketed, i32 baseOnly) {
  Sink b{bits};
  ItemData* d = DataOrHalt(item, __LINE__);
  const ItemsRecord* r = RowOrHalt(item, __LINE__);
  // Drops the flags that describe the record or are not stored, then sets again below those that
  // fit this call.
  u32 word = (d->flags & ~(ITEMFLAG_NEVER_STORED | ITEMFLAG_COMPACT_BODY | ITEMFLAG_BASE_ONLY)) | ITEMFLAG_WAS_READ;
  if (r->nCompactsave) word |= ITEMFLAG_COMPACT_BODY;
  // A base-only record has no stats for the ethereal flag to act on, so the flag is left out.
  if (baseOnly) word = (word & ~ITEMFLAG_ETHEREAL) | ITEMFLAG_BASE_ONLY;
  if (saveForm)
    Put(b, ITEM_RECORD_MARKER, 16);
  else if (!(word & ITEMFLAG_IDENTIFIED))
    word &= ~ITEMFLAG_SOCKETED;
  Put(b, word, 32);
  // The written header word decides the body, and the reader chooses by the same bit.
  if (word & ITEMFLAG_COMPACT_BODY)
    CompactBody(item, b, saveForm);
  else
    FullBody(item, b, saveForm, baseOnly);
  // Needed before the fillers, which write to the same stream through sinks of their own.
  b.Flush();
  // Exactly as many records follow as the count field said (at most 7).
  if (!baseOnly && withSocketed && !(word & ITEMFLAG_COMPACT_BODY)) {
    i32 left = ITEMSCountSocketedItems(item);
    left = left < 7 ? left : 7;
    for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s && left > 0; s = INVENTORYGetNextItem(s), --left) {
      // Each filler's record starts on a whole byte, so it can be read as a buffer of its own.
      BitBufferByteAlign(bits);
      ITEMSWriteRecord(s, bits, saveForm, withSocketed, 0);
    }
  }
  return BitBufferGetBytesUsed(bits);
}

i32 ITEMSWriteToSave(Unit* item, u8* buffer, i32 size, i32 saveForm, i32 withSocketed, i32 baseOnly) {
  BitBuffer b;
  BitBufferInit(&b, buffer, size);
  const i32 n = ITEMSWriteRecord(item, &b, saveForm, withSocketed, baseOnly);
  // An overflowed buffer holds a cut record, so 0 is returned in place of its size.
  return b.bOverflow ? 0 : n;
}

// Reads the layer and value of one entry whose id the caller has already taken from the stream.
void ITEMSReadStatEntry(BitBuffer* bits, StatList* list, const ItemStatCostRecord* row, i32 stat, i32 version) {
  Source b(bits);
  ReadEntry(b, list, row, stat, LayoutOf(static_cast<u32>(version)), -1);
}

namespace {

// Follows FullBody field by field and returns 1 or -1. The item's flags must already be those of
// the record, because the ear, name, rune word and socket fields depend on them.
i32 ReadFull(Unit* item, Source& b, i32 saveForm, i32 baseOnly, i32* socketedCountOut, const Layout& L) {
  ItemData* d = DataOrHalt(item, __LINE__);
  ITEMSDataSetVersion(item, static_cast<u16>(Get(b, 10)));
  GetPosition(item, d, b);
  const u32 code = Get(b, 32);
  const i32 row = DataTablesGetItemsIndexFromCode(code);
  if (row >= 0) item->dwClassId = row;
  // An unknown code keeps the unit's class; a unit without a base row
  // cannot be read further.
  const ItemsRecord* r = DataTablesGetItemsRecord(item->dwClassId);
  if (!r) return -1;
  if (baseOnly) {
    // A base-only record ends with the code, so level and quality get fixed values.
    d->nLevelId = 1;
    d->quality = ITEM_QUALITY_LOW;
    return 1;
  }
  const i32 socketed = static_cast<i32>(Get(b, 3));
  if (socketedCountOut) *socketedCountOut = socketed;
  if (saveForm) {
    item->dwInitSeed = Get(b, 32);
    // The running seed is restarted from the stored one, so later rolls follow from the record.
    SeedInit(&item->tSeed, item->dwInitSeed);
  }
  const i32 level = static_cast<i32>(Get(b, 7));
  d->nLevelId = level < 1 ? 1 : level;
  d->quality = static_cast<i32>(Get(b, 4));
  d->invGfxVariant = Get(b, 1) ? static_cast<u8>(Get(b, 3)) : 0;
  d->autoAffix = 0;
  if (Get(b, 1)) {
    // Up to version 88 the stored id named a table of its own: it is dropped.
    const u32 stored = Get(b, 11);
    if (L.version > 88) d->autoAffix = Unbase(stored + (L.version == 89 ? 1 : 0), L.autoOffset);
  }
  const bool full = saveForm || (d->flags & ITEMFLAG_IDENTIFIED);
  // A refused quality part does not end the reading at once: the fixed fields are still read,
  // while the stat lists are skipped.
  bool accepted = GetQualityPart(item, d, b, full, L, code);
  // This word fills the first prefix, which a rune word item does not otherwise use.
  if (d->flags & ITEMFLAG_RUNEWORD) d->prefix[0] = static_cast<u16>(Get(b, 16));
  if (d->flags & ITEMFLAG_EAR)
    GetEar(b, d);
  else if (d->flags & ITEMFLAG_PERSONALIZED)
    GetName(b, d);
  if (saveForm) GetSaveExtra(item, b, L);
  if (ITEMSIsA(item, kTypeArmour)) {
    StatsSetUnitStat(item, STATS_ARMORCLASS, GetStat(b, StatRow(STATS_ARMORCLASS), L), 0);
    // Block and speed are not in the record; they come from the base row, with speed negated.
    StatsSetUnitStat(item, STATS_TOBLOCK, r->nBlock, 0);
    StatsSetUnitStat(item, STATS_VELOCITY, -r->nSpeed, 0);
    GetDurability(item, b, L);
  } else if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    StatsSetUnitStat(item, STATS_ATTACK_RATE, -r->nSpeed, 0);
    // Has to come after quality and flags are known, since low quality and ethereal both change
    // the damage.
    SetWeaponDamage(item, r, d->quality);
    GetDurability(item, b, L);
  } else if (ITEMSIsA(item, kTypeGold)) {
    GetGold(item, b);
  }
  if (ITEMSIsStackable(item))
    StatsSetUnitStat(item, STATS_QUANTITY, static_cast<i32>(Get(b, L.version <= 80 ? 8 : 9)), 0);
  // The stored count passes through the cell and type limits, so it can come out smaller than the
  // record says.
  if (d->flags & ITEMFLAG_SOCKETED)
    ITEMSRestoreSocketCount(item, static_cast<i32>(Get(b, FieldBits(StatRow(STATS_ITEM_NUMSOCKETS), L))));
  if (!full) return accepted && !b.overflow ? 1 : -1;
  u32 mask = 0;
  // Before version 85 a set item had no bonus lists.
  if (d->quality == ITEM_QUALITY_SET && L.version > 84) mask = Get(b, kSetLists);
  // One refused list stops the rest, because the start of the next one is then unknown.
  if (accepted) accepted = GetList(item, b, 0, kListItem, L);
  for (i32 i = 0; i < kSetLists && accepted; ++i)
    if (mask & (1u << i)) accepted = GetList(item, b, kStateSetFirst + i, kListSetBonus, L);
  if (accepted && (d->flags & ITEMFLAG_RUNEWORD)) accepted = GetList(item, b, kStateRuneWord, kListItem, L);
  return accepted ? 1 : -1;
}

i32 ReadCompact(Unit* item, Source& b, i32 saveForm, const Layout& L) {
  ItemData* d = DataOrHalt(item, __LINE__);
  ITEMSDataSetVersion(item, static_cast<u16>(Get(b, 10)));
  GetPosition(item, d, b);
  u32 code = ItemCode("ear ");
  const bool ear = (d->flags & ITEMFLAG_EAR) != 0;
  if (ear)
    GetEar(b, d);
  else
    code = Get(b, 32);
  const i32 row = DataTablesGetItemsIndexFromCode(code);
  // Records before version 93 carry no quest difficulty, so their code is
  // not checked: one that names no row keeps the unit's class.
  const bool questField = L.version > 92;
  if (row >= 0)
    item->dwClassId = row;
  else if (questField)
    return -1;
  const ItemsRecord* r = DataTablesGetItemsRecord(item->dwClassId);
  if (!r && questField) return -1;
  if (r && !ear && ITEMSIsA(item, kTypeGold)) GetGold(item, b);
  // A compact scroll has no suffix field, so its book row follows from its code.
  if (r && ITEMSIsA(item, kTypeScroll)) {
    if (code == ItemCode("tsc ")) d->suffix[0] = 0;
    if (code == ItemCode("isc ")) d->suffix[0] = 1;
  }
  if (questField && r->nQuest && r->nQuestdiffcheck) {
    const ItemStatCostRecord* quest = StatRow(STATS_QUEST_ITEM_DIFFICULTY);
    // The list is needed before the value can be stored, and an item that cannot hold one is
    // refused.
    StatList* own = quest ? ListFor(item, 0, kListItem) : nullptr;
    if (!own) return -1;
    const u32 v = Get(b, SaveBits(quest)) - static_cast<u32>(SaveAdd(quest));
    StatsListSetStat(own, STATS_QUEST_ITEM_DIFFICULTY, static_cast<i32>(v << ValShift(quest)), 0);
  }
  if (saveForm) GetSaveExtra(item, b, L);
  // The compact form stores no seed, level or quality, so fixed values replace whatever the unit
  // held.
  item->dwInitSeed = 0;
  SeedInit(&item->tSeed, 0);
  d->nLevelId = 1;
  d->quality = ITEM_QUALITY_NORMAL;
  return 1;
}

// Versions compare as unsigned numbers; those before the oldest layout or
// after the current one are refused, with the version in the log (a later
// layout is not this one, whatever its bits would read as).
bool Readable(i32 version) {
  // A negative version becomes a huge unsigned number and fails the upper limit.
  const u32 v = static_cast<u32>(version);
  if (v >= ITEM_RECORD_OLDEST_VERSION && v <= static_cast<u32>(ITEM_RECORD_VERSION)) return true;
  LogPrintf("Item record of format version %u refused: versions %u to %u are read\n", v, ITEM_RECORD_OLDEST_VERSION,
            static_cast<u32>(ITEM_RECORD_VERSION));
  return false;
}

}  // namespace

// Reads a body without its header, so the caller must have put the record's flags on the item
// beforehand.
i32 ITEMSReadFullBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 baseOnly, i32* socketedCountOut, i32 version) {
  if (!Readable(version)) return -1;
  Source b(bits);
  return ReadFull(item, b, saveForm, baseOnly, socketedCountOut, LayoutOf(static_cast<u32>(version)));
}

i32 ITEMSReadCompactBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 version) {
  if (!Readable(version)) return -1;
  Source b(bits);
  return ReadCompact(item, b, saveForm, LayoutOf(static_cast<u32>(version)));
}

i32 ITEMSReadFromSave(Unit* item, const u8* buffer, i32 size, i32 saveForm, i32* socketedCountOut, i32 version,
                      i32* errorOut) {
  ItemData* d = DataOrHalt(item, __LINE__);
  i32 scratch = 0;
  i32* error = errorOut ? errorOut : &scratch;
  *error = 1;
  if (socketedCountOut) *socketedCountOut = 0;
  // Bad input returns 0 bytes with the error left at 1 and the item's data untouched.
  if (!buffer || size <= 0 || !Readable(version)) return 0;
  const Layout L = LayoutOf(static_cast<u32>(version));
  BitBuffer b;
  // The reader never writes: only aligning a writer's stream touches bytes.
  BitBufferInit(&b, const_cast<u8*>(buffer), size);
  // Read before the Source is made, because a Source takes its starting position from the stream
  // when it is constructed.
  if (saveForm && BitBufferReadSigned(&b, 16) != static_cast<i32>(ITEM_RECORD_MARKER)) return 0;
  Source src(&b);
  u32 word = Get(src, 32);
  const bool baseOnly = (word & ITEMFLAG_BASE_ONLY) != 0;
  // Describes the record and not the item, so it does not reach the item's flags.
  word &= ~ITEMFLAG_BASE_ONLY;
  d->flags = word & ~ITEMFLAG_NEVER_STORED;
  // Earlier affixes and names would otherwise remain wherever the record has no field for them.
  d->nLevelId = 1;
  d->rarePrefix = d->rareSuffix = 0;
  for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) d->prefix[i] = d->suffix[i] = 0;
  i32 result = -1;
  if (src.overflow) {
    result = -1;
  } else if (word & ITEMFLAG_COMPACT_BODY) {
    result = ReadCompact(item, src, saveForm, L);
    // A compact record has no socket count, so no filler records are to be expected after it.
    if (socketedCountOut) *socketedCountOut = 0;
  } else {
    result = ReadFull(item, src, saveForm, baseOnly ? 1 : 0, socketedCountOut, L);
  }
  // The overflow flag and the byte count below come from the stream, which is out of date until
  // this call.
  src.Sync();
  // A record cut short reads as zeros: refuse it rather than keep them.
  *error = result <= 0 || b.bOverflow ? 1 : 0;
  // The byte count is returned on a failed read too, so callers have to test the error and not the
  // size.
  return BitBufferGetBytesUsed(&b);
}

// Reads the leading fields without needing a unit, in the order both bodies share up to the item
// code.
i32 ITEMSReadSummary(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* out, i32 version) {
  ItemStreamSummary s{};
  s.nItemIndex = -1;
  // The output is reset before any test, so after a refusal it shows item index -1 rather than old
  // contents.
  if (out) *out = s;
  if (!buffer || size <= 0 || !Readable(version)) return 0;
  BitBuffer b;
  BitBufferInit(&b, const_cast<u8*>(buffer), size);
  if (saveForm && BitBufferReadSigned(&b, 16) != static_cast<i32>(ITEM_RECORD_MARKER)) return 0;
  s.dwFlags = Get(&b, 32);
  // The record's own version number is skipped; the argument decides how it is read.
  Get(&b, 10);
  s.nMode = static_cast<u8>(Get(&b, 3));
  if (s.nMode == 3 || s.nMode == 5) {
    s.wX = static_cast<u16>(Get(&b, 16));
    s.wY = static_cast<u16>(Get(&b, 16));
  } else {
    s.nBodyLocation = static_cast<u8>(Get(&b, 4));
    s.wX = static_cast<u16>(Get(&b, 4));
    s.wY = static_cast<u16>(Get(&b, 4));
    s.nPage = static_cast<u8>(Get(&b, 3) - 1);
  }
  u32 code = (s.dwFlags & ITEMFLAG_EAR) ? ItemCode("ear ") : Get(&b, 32);
  // A code that was renamed in version 93.
  if (static_cast<u32>(version) <= 92 && code == ItemCode("nec ")) code = ItemCode("neg ");
  s.nItemIndex = DataTablesGetItemsIndexFromCode(code);
  // Compact and base-only records have no count field, so the count stays 0 for them.
  if (!(s.dwFlags & (ITEMFLAG_COMPACT_BODY | ITEMFLAG_BASE_ONLY))) s.nSocketedCount = static_cast<i32>(Get(&b, 3));
  // A cut record leaves the reset output in place instead of a half-filled one.
  if (b.bOverflow) return 0;
  if (out) *out = s;
  return 1;
}

// For records in the current format, where the caller has no version to pass.
i32 ITEMSReadSaveSimple(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* out) {
  return ITEMSReadSummary(buffer, size, saveForm, out, ITEM_RECORD_VERSION);
}

i32 ITEMSReadSaveHeader(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* out, i32 version) {
  return ITEMSReadSummary(buffer, size, saveForm, out, version);
}
