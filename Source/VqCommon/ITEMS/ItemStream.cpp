#include "VqCommon/ITEMS/ItemStream.h"

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"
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

constexpr u32 kTerminator = 0x1FF;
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

constexpr i32 kStatDefence = 31;
constexpr i32 kStatBlock = 20;
constexpr i32 kStatArmourSpeed = 67;
constexpr i32 kStatWeaponSpeed = 68;
constexpr i32 kStatDurability = 72;
constexpr i32 kStatMaxDurability = 73;
constexpr i32 kStatGold = 14;
constexpr i32 kStatQuantity = 70;
constexpr i32 kStatSockets = 194;
constexpr i32 kStatPoisonCount = 326;
constexpr i32 kStatQuestDifficulty = 356;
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

const ItemsRecord* RowOrHalt(Unit* item, int line) {
  const ItemsRecord* r = DataTablesGetItemsRecord(item->dwClassId);
  if (!r) ERROR_HALT(line);
  return r;
}

// Field widths come from table cells: anything past 32 bits is read as 32.
i32 Width(i32 n) { return n < 0 ? 0 : (n > 32 ? 32 : n); }

const ItemStatCostRecord* StatRow(i32 stat) { return DataTablesGetItemStatCostRecord(stat); }
i32 SaveBits(const ItemStatCostRecord* r) { return r ? Width(r->nSaveBits) : 0; }
i32 SaveAdd(const ItemStatCostRecord* r) { return r ? r->nSaveAdd : 0; }
i32 ValShift(const ItemStatCostRecord* r) { return r ? (r->nValShift & 31) : 0; }

// The rows of the three affix runs.
void AffixRuns(i32* suffixes, i32* prefixes) {
  const MagicItemModsDataTblDesc* d = DataTablesGetMagicItemModsTblDesc();
  if (!d || !d->ptItemMods) {
    *suffixes = *prefixes = 0;
    return;
  }
  *suffixes = static_cast<i32>(d->ptPrefixes - d->ptSuffixes);
  *prefixes = static_cast<i32>(d->ptAutoMagic - d->ptPrefixes);
}

u32 RebasePrefix(u32 id) {
  i32 s = 0, p = 0;
  AffixRuns(&s, &p);
  return id > static_cast<u32>(s) ? id - static_cast<u32>(s) : id;
}

u32 RebaseAuto(u32 id) {
  i32 s = 0, p = 0;
  AffixRuns(&s, &p);
  const u32 base = static_cast<u32>(s + p);
  return id > base ? id - base : id;
}

u16 UnbasePrefix(u32 v) {
  i32 s = 0, p = 0;
  AffixRuns(&s, &p);
  return static_cast<u16>(v ? v + static_cast<u32>(s) : 0);
}

u16 UnbaseAuto(u32 v) {
  i32 s = 0, p = 0;
  AffixRuns(&s, &p);
  return static_cast<u16>(v ? v + static_cast<u32>(s + p) : 0);
}

// Writing gathers the fields in a word and hands the stream 32 bits at a
// time: one stream call per field would cost more than the record's rules.
struct Sink {
  BitBuffer* b;
  u64 acc = 0;
  i32 have = 0;
  void Write(u32 v, i32 n) {
    acc |= static_cast<u64>(v) << have;
    have += n;
    if (have >= 32) {
      // On a byte boundary with room, the word goes in as four bytes.
      if (b->nBit == 0 && static_cast<i64>(b->nBytesDone) * 8 + 32 <= b->nLength) {
        KStore32(b->pCurrent, static_cast<u32>(acc));
        b->pCurrent += 4;
        b->nBytesDone += 4;
      } else {
        BitBufferWrite(b, static_cast<u32>(acc), 32);
      }
      acc >>= 32;
      have -= 32;
    }
  }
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
  ~Source() { Sync(); }
  Source(const Source&) = delete;
  Source& operator=(const Source&) = delete;
  u32 Read(i32 n) {
    if (n <= 0) return 0;
    if (pos + n > length) {
      overflow = true;
      n = static_cast<i32>(length - pos);
      if (n <= 0) return 0;
    }
    const i64 byte = pos >> 3;
    const i32 shift = static_cast<i32>(pos & 7);
    u64 w = 0;
    if (byte + 8 <= length / 8) {
      w = KLoad32(base + byte) | static_cast<u64>(KLoad32(base + byte + 4)) << 32;
    } else {
      for (i64 i = 0; i < 8 && byte + i < length / 8; ++i) w |= static_cast<u64>(base[byte + i]) << (8 * i);
    }
    pos += n;
    const u32 v = static_cast<u32>(w >> shift);
    return n == 32 ? v : v & ((1u << n) - 1);
  }
  void Sync() {
    b->nBytesDone = static_cast<i32>(pos >> 3);
    b->nBit = static_cast<i32>(pos & 7);
    b->pCurrent = const_cast<u8*>(base) + b->nBytesDone;
    if (overflow) b->bOverflow = 1;
  }
};

void Put(Sink& b, u32 v, i32 n) {
  if (n < 32) {
    const u32 most = (1u << n) - 1;
    if (v > most) v = most;
  }
  b.Write(v, n);
}
u32 Get(BitBuffer* b, i32 n) { return BitBufferReadBits(b, n); }
u32 Get(Source& b, i32 n) { return b.Read(n); }

// A stat value in its row's save field: value + save add, clamped.
void PutStat(Sink& b, const ItemStatCostRecord* row, i32 value) {
  Put(b, static_cast<u32>(value) + static_cast<u32>(SaveAdd(row)), SaveBits(row));
}
i32 GetStat(Source& b, const ItemStatCostRecord* row) {
  return static_cast<i32>(Get(b, SaveBits(row)) - static_cast<u32>(SaveAdd(row)));
}

void PutPosition(Unit* item, const ItemData* d, Sink& b) {
  const u32 mode = UnitGetMode(item);
  Put(b, mode, 3);
  if (mode == 3 || mode == 5) {
    Put(b, item->hPath ? static_cast<u32>(UnitGetX(item)) : 0, 16);
    Put(b, item->hPath ? static_cast<u32>(UnitGetY(item)) : 0, 16);
  } else {
    Put(b, d->bodyLocation, 4);
    Put(b, item->hPath ? static_cast<u32>(UnitGetX(item)) : 0, 4);
    Put(b, item->hPath ? static_cast<u32>(UnitGetY(item)) : 0, 4);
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
    d->page = static_cast<u8>(Get(b, 3) - 1);
  }
  if (item->hPath) {
    UnitSetStaticX(item, x);
    UnitSetStaticY(item, y);
  }
  // Items have no animation to start: the mode is all the record sets.
  item->dwMode = mode;
}

void PutName(Sink& b, const char* name) {
  for (i32 i = 0; i < kMaxNameChars && name[i]; ++i) Put(b, static_cast<u8>(name[i]), 7);
  Put(b, 0, 7);
}

// Characters to the 0; the field keeps the first 15.
void GetName(Source& b, ItemData* d) {
  i32 n = 0;
  for (;;) {
    const u32 c = Get(b, 7);
    if (c == 0) break;
    if (n < kMaxNameChars) d->personalName[n++] = static_cast<char>(c);
  }
  d->personalName[n] = 0;
}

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
  const bool set = d->saveExtra[1] != 0;
  Put(b, set ? 1 : 0, 1);
  if (!set) return;
  Put(b, d->saveExtra[0], 32);
  Put(b, d->saveExtra[1], 32);
  Put(b, 0, 32);
}

void GetSaveExtra(Unit* item, Source& b, i32 version) {
  u32 first = 0, second = 0;
  if (Get(b, 1)) {
    first = Get(b, 32);
    second = Get(b, 32);
    if (version > 93) Get(b, 32);
  }
  ITEMSDataSetSaveExtra(item, first, second);
}

void PutGold(Unit* item, Sink& b) {
  const i32 amount = StatsGetUnitStat(item, kStatGold, 0);
  const bool big = amount >= 4096;
  Put(b, big ? 1 : 0, 1);
  Put(b, static_cast<u32>(amount), big ? 32 : 12);
}

void GetGold(Unit* item, Source& b) {
  const bool big = Get(b, 1) != 0;
  StatsSetUnitStat(item, kStatGold, static_cast<i32>(Get(b, big ? 32 : 12)), 0);
}

void PutBaseStat(Sink& b, i32 stat, i32 value) { PutStat(b, StatRow(stat), value); }

void PutDurability(Unit* item, Sink& b) {
  const i32 most = StatsGetUnitBaseStat(item, kStatMaxDurability, 0);
  PutBaseStat(b, kStatMaxDurability, most);
  if (most != 0) PutBaseStat(b, kStatDurability, StatsGetUnitStat(item, kStatDurability, 0));
}

void GetDurability(Unit* item, Source& b) {
  const i32 most = GetStat(b, StatRow(kStatMaxDurability));
  StatsSetUnitStat(item, kStatMaxDurability, most, 0);
  if (most != 0) StatsSetUnitStat(item, kStatDurability, GetStat(b, StatRow(kStatDurability)), 0);
}

// The base stats of a weapon from its row, lowered for low quality.
void SetWeaponDamage(Unit* item, const ItemsRecord* r, i32 quality) {
  auto low = [](i32 v, i32 floor) { return 3 * v / 4 > floor ? 3 * v / 4 : floor; };
  if (quality == ITEM_QUALITY_LOW) {
    if (r->nMaxdam) StatsSetUnitStat(item, 22, low(r->nMaxdam, 2), 0);
    if (r->nMindam) StatsSetUnitStat(item, 21, low(r->nMindam, 1), 0);
    if (r->nX2handmaxdam) StatsSetUnitStat(item, 24, low(r->nX2handmaxdam, 2), 0);
    if (r->nX2handmindam) StatsSetUnitStat(item, 23, low(r->nX2handmindam, 1), 0);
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
  if (ITEMSIsEthereal(item)) {
    static const i32 kStats[] = {21, 22, 23, 24, 159, 160};
    for (i32 s : kStats) StatsSetUnitStat(item, s, StatsGetUnitBaseStat(item, s, 0) * 3 / 2, 0);
  }
}

// The stats that follow the first of a group (their slot in the table of
// values a group wrote, -1 for others), and the first of each group.
constexpr i32 kGroupSeconds = 8;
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
  switch (first) {
    case 17: case 48: case 50: case 52: return 2;
    case 54: case 57: return 3;
    default: return 0;
  }
}

i32 GroupSecond(i32 first) { return first == 17 ? 18 : first + 1; }

void PutList(Sink& b, StatList* list) {
  if (list) {
    StatEntry entries[kMaxListEntries];
    i32 written[kGroupSeconds] = {};
    const i32 n = StatsListCopyEntries(list, entries, kMaxListEntries);
    for (i32 i = 0; i < n; ++i) {
      const i32 stat = entries[i].wStatId;
      const ItemStatCostRecord* row = StatRow(stat);
      if (!row || SaveBits(row) == 0 || stat == kStatPoisonCount || stat >= kMaxListEntries) continue;
      const i32 value = entries[i].nValue >> ValShift(row);
      if (value == 0) continue;
      const i32 slot = SecondSlot(stat);
      if (slot >= 0 && value == written[slot]) continue;
      Put(b, static_cast<u32>(stat), kStatIdBits);
      const i32 group = GroupSize(stat);
      if (group) {
        PutStat(b, row, value);
        for (i32 k = 1; k < group; ++k) {
          const i32 next = k == 1 ? GroupSecond(stat) : stat + 2;
          const i32 v = StatsListGetBaseStat(list, next, 0);
          PutStat(b, StatRow(next), v);
          written[SecondSlot(next)] = v;
        }
        continue;
      }
      const i32 paramBits = Width(row->nSaveParamBits);
      if (paramBits > 0) Put(b, entries[i].wLayer, paramBits);
      PutStat(b, row, value);
    }
  }
  Put(b, kTerminator, kStatIdBits);
}

StatList* SetList(Unit* item, i32 i) {
  StatList* l = StatsGetListWithState(item, kStateSetFirst + i);
  return l && (StatsListGetFlags(l) & kListItem) ? l : nullptr;
}

// The item's list of the state, made and linked when it has none; null when
// the item has no unit list to link it to.
StatList* ListFor(Unit* item, i32 state, u32 flags) {
  StatList* l = state == 0 ? StatsGetListWithStateAndFlag(item, 0, kListItem) : StatsGetListWithState(item, state);
  if (l) return l;
  l = StatsAllocList(item->pMemPool, flags, 0, kOwnerItem, item->dwUnitId, __FILE__, __LINE__);
  StatsListLinkToUnit(item, l, 1);
  if (!StatsListGetParent(l)) {
    StatsListFree(l);
    return nullptr;
  }
  StatsListSetState(l, state);
  return l;
}

void ReadEntry(Source& b, StatList* list, const ItemStatCostRecord* row, i32 stat) {
  const i32 paramBits = Width(row->nSaveParamBits);
  const i32 layer = paramBits > 0 ? static_cast<i32>(Get(b, paramBits) & 0xFFFFu) : 0;
  const u32 field = Get(b, SaveBits(row)) - static_cast<u32>(SaveAdd(row));
  StatsListSetStat(list, stat, static_cast<i32>(field << ValShift(row)), layer);
}

// Reads entries to the terminator; false when the list refuses the record.
bool GetList(Unit* item, Source& b, i32 state, u32 flags) {
  StatList* list = ListFor(item, state, flags);
  if (!list) return false;
  bool lastWasZero = false;
  for (;;) {
    const i32 stat = static_cast<i32>(Get(b, kStatIdBits));
    if (static_cast<u32>(stat) == kTerminator) return true;
    if (stat == 0 && lastWasZero) return false;
    lastWasZero = stat == 0;
    // Without its row the entry's width is unknown: nothing after it can be read.
    const ItemStatCostRecord* row = StatRow(stat);
    if (!row) return false;
    if (stat <= 3) {
      StatsListSetStat(list, stat, GetStat(b, row), 0);
    } else if (stat == 17) {
      ITEMSRestoreBaseStats(item, 17);
      StatsListSetStat(list, 17, GetStat(b, row), 0);
      ITEMSRestoreBaseStats(item, 18);
      StatsListSetStat(list, 18, GetStat(b, StatRow(18)), 0);
    } else if (GroupSize(stat)) {
      StatsListSetStat(list, stat, GetStat(b, row), 0);
      for (i32 k = 1; k < GroupSize(stat); ++k) {
        const i32 next = stat + k;
        StatsListSetStat(list, next, GetStat(b, StatRow(next)), 0);
      }
      if (stat == 57) StatsListSetStat(list, kStatPoisonCount, 1, 0);
    } else {
      ReadEntry(b, list, row, stat);
    }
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
      if (ITEMSIsA(item, kTypeCharm) && full) {
        const u32 prefix = RebasePrefix(d->prefix[0]);
        Put(b, prefix ? 1 : 0, 1);
        Put(b, prefix ? prefix : d->suffix[0], 11);
      }
      if (ITEMSIsA(item, kTypePotion) && !ITEMSIsA(item, kTypeEar)) Put(b, static_cast<u32>(d->fileIndex), 10);
      if (ITEMSIsA(item, kTypeScroll) || ITEMSIsA(item, kTypeBook)) Put(b, d->suffix[0], 5);
      break;
    case ITEM_QUALITY_MAGIC:
      if (!full) break;
      Put(b, RebasePrefix(d->prefix[0]), 11);
      Put(b, d->suffix[0], 11);
      break;
    case ITEM_QUALITY_SET:
    case ITEM_QUALITY_UNIQUE:
      if (full) Put(b, d->fileIndex < 0 ? 0xFFFu : static_cast<u32>(d->fileIndex), 12);
      break;
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED:
      if (full) {
        Put(b, d->rarePrefix, 8);
        Put(b, d->rareSuffix, 8);
      }
      if (d->quality == ITEM_QUALITY_TEMPERED) break;
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) {
        const u32 prefix = RebasePrefix(d->prefix[i]);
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
bool GetQualityPart(Unit* item, ItemData* d, Source& b, bool full) {
  switch (d->quality) {
    case ITEM_QUALITY_LOW:
    case ITEM_QUALITY_HIGH:
      d->fileIndex = static_cast<i32>(Get(b, 3));
      return true;
    case ITEM_QUALITY_NORMAL:
      if (ITEMSIsA(item, kTypeCharm) && full) {
        const bool prefix = Get(b, 1) != 0;
        const u32 v = Get(b, 11);
        if (prefix)
          d->prefix[0] = UnbasePrefix(v);
        else
          d->suffix[0] = static_cast<u16>(v);
      }
      if (ITEMSIsA(item, kTypePotion) && !ITEMSIsA(item, kTypeEar)) d->fileIndex = static_cast<i32>(Get(b, 10));
      if (ITEMSIsA(item, kTypeScroll) || ITEMSIsA(item, kTypeBook)) d->suffix[0] = static_cast<u16>(Get(b, 5));
      return true;
    case ITEM_QUALITY_MAGIC:
      if (full) {
        d->prefix[0] = UnbasePrefix(Get(b, 11));
        d->suffix[0] = static_cast<u16>(Get(b, 11));
      }
      return true;
    case ITEM_QUALITY_SET: {
      if (!full) return true;
      const u32 v = Get(b, 12);
      if (!sgptDataTables || v >= static_cast<u32>(sgptDataTables->nNumSetItems) || !sgptDataTables->ptSetItems)
        return false;
      d->fileIndex = sgptDataTables->ptSetItems[v].wRow;
      return true;
    }
    case ITEM_QUALITY_UNIQUE: {
      if (!full) return true;
      const u32 v = Get(b, 12);
      const bool known = sgptDataTables && v < static_cast<u32>(sgptDataTables->nNumUniqueItems);
      d->fileIndex = known ? static_cast<i32>(v) : -1;
      return true;
    }
    case ITEM_QUALITY_RARE:
    case ITEM_QUALITY_CRAFTED:
    case ITEM_QUALITY_TEMPERED:
      if (full) {
        ITEMSSetRarePrefix(item, static_cast<u16>(Get(b, 8)));
        ITEMSSetRareSuffix(item, static_cast<u16>(Get(b, 8)));
      }
      if (d->quality == ITEM_QUALITY_TEMPERED) return true;
      for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) {
        d->prefix[i] = Get(b, 1) ? UnbasePrefix(Get(b, 11)) : 0;
        d->suffix[i] = Get(b, 1) ? static_cast<u16>(Get(b, 11)) : 0;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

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
  Put(b, static_cast<u32>(ITEMSCountSocketedItems(item)), 3);
  if (saveForm) Put(b, item->dwInitSeed, 32);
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
    const RunesRecord* word = ITEMSFindRuneWord(item);
    Put(b, word ? word->wNameStr : 0xFFFFu, 16);
  }
  if (d->flags & ITEMFLAG_EAR)
    PutEar(b, d);
  else if (d->flags & ITEMFLAG_PERSONALIZED)
    PutName(b, d->personalName);
  if (saveForm) PutSaveExtra(b, d);
  if (ITEMSIsA(item, kTypeArmour)) {
    PutBaseStat(b, kStatDefence, StatsGetUnitBaseStat(item, kStatDefence, 0));
    PutDurability(item, b);
  } else if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    PutDurability(item, b);
  } else if (ITEMSIsA(item, kTypeGold)) {
    PutGold(item, b);
  }
  if (ITEMSIsStackable(item)) Put(b, static_cast<u32>(StatsGetUnitStat(item, kStatQuantity, 0)), 9);
  if (d->flags & ITEMFLAG_SOCKETED)
    Put(b, static_cast<u32>(StatsGetUnitBaseStat(item, kStatSockets, 0)), SaveBits(StatRow(kStatSockets)));
  if (!full) return;
  if (badQuality) {
    PutList(b, nullptr);
    if (d->flags & ITEMFLAG_RUNEWORD) PutList(b, nullptr);
    return;
  }
  u32 mask = 0;
  if (d->quality == ITEM_QUALITY_SET) {
    for (i32 i = 0; i < kSetLists; ++i)
      if (SetList(item, i)) mask |= 1u << i;
    Put(b, mask, kSetLists);
  }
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
  if (d->flags & ITEMFLAG_EAR) {
    PutEar(b, d);
  } else {
    Put(b, r->dwCode, 32);
    if (ITEMSIsA(item, kTypeGold)) PutGold(item, b);
  }
  const ItemStatCostRecord* quest = StatRow(kStatQuestDifficulty);
  if (r->nQuest && r->nQuestdiffcheck && quest)
    PutStat(b, quest, StatsGetUnitStat(item, kStatQuestDifficulty, 0) >> ValShift(quest));
  if (saveForm) PutSaveExtra(b, d);
}

}  // namespace

void ITEMSWriteFullBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 baseOnly) {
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
  u32 word = (d->flags & ~(ITEMFLAG_NEVER_STORED | ITEMFLAG_COMPACT_BODY | ITEMFLAG_BASE_ONLY)) | ITEMFLAG_WAS_READ;
  if (r->nCompactsave) word |= ITEMFLAG_COMPACT_BODY;
  if (baseOnly) word = (word & ~ITEMFLAG_ETHEREAL) | ITEMFLAG_BASE_ONLY;
  if (saveForm)
    Put(b, ITEM_RECORD_MARKER, 16);
  else if (!(word & ITEMFLAG_IDENTIFIED))
    word &= ~ITEMFLAG_SOCKETED;
  Put(b, word, 32);
  if (word & ITEMFLAG_COMPACT_BODY)
    CompactBody(item, b, saveForm);
  else
    FullBody(item, b, saveForm, baseOnly);
  b.Flush();
  // Exactly as many records follow as the count field said (at most 7).
  if (!baseOnly && withSocketed && !(word & ITEMFLAG_COMPACT_BODY)) {
    i32 left = ITEMSCountSocketedItems(item);
    left = left < 7 ? left : 7;
    for (Unit* s = INVENTORYGetFirstItem(item->pInventory); s && left > 0; s = INVENTORYGetNextItem(s), --left) {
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
  return b.bOverflow ? 0 : n;
}

void ITEMSReadStatEntry(BitBuffer* bits, StatList* list, const ItemStatCostRecord* row, i32 stat, i32 version) {
  (void)version;
  Source b(bits);
  ReadEntry(b, list, row, stat);
}

namespace {

i32 ReadFull(Unit* item, Source& b, i32 saveForm, i32 baseOnly, i32* socketedCountOut, i32 version) {
  ItemData* d = DataOrHalt(item, __LINE__);
  ITEMSDataSetVersion(item, static_cast<u16>(Get(b, 10)));
  GetPosition(item, d, b);
  const i32 row = DataTablesGetItemsIndexFromCode(Get(b, 32));
  if (row >= 0) item->dwClassId = row;
  // An unknown code keeps the unit's class; a unit without a base row
  // cannot be read further.
  const ItemsRecord* r = DataTablesGetItemsRecord(item->dwClassId);
  if (!r) return -1;
  if (baseOnly) {
    d->nLevelId = 1;
    d->quality = ITEM_QUALITY_LOW;
    return 1;
  }
  const i32 socketed = static_cast<i32>(Get(b, 3));
  if (socketedCountOut) *socketedCountOut = socketed;
  if (saveForm) {
    item->dwInitSeed = Get(b, 32);
    SeedInit(&item->tSeed, item->dwInitSeed);
  }
  const i32 level = static_cast<i32>(Get(b, 7));
  d->nLevelId = level < 1 ? 1 : level;
  d->quality = static_cast<i32>(Get(b, 4));
  d->invGfxVariant = Get(b, 1) ? static_cast<u8>(Get(b, 3)) : 0;
  d->autoAffix = Get(b, 1) ? UnbaseAuto(Get(b, 11)) : 0;
  const bool full = saveForm || (d->flags & ITEMFLAG_IDENTIFIED);
  bool accepted = GetQualityPart(item, d, b, full);
  if (d->flags & ITEMFLAG_RUNEWORD) d->prefix[0] = static_cast<u16>(Get(b, 16));
  if (d->flags & ITEMFLAG_EAR)
    GetEar(b, d);
  else if (d->flags & ITEMFLAG_PERSONALIZED)
    GetName(b, d);
  if (saveForm) GetSaveExtra(item, b, version);
  if (ITEMSIsA(item, kTypeArmour)) {
    StatsSetUnitStat(item, kStatDefence, GetStat(b, StatRow(kStatDefence)), 0);
    StatsSetUnitStat(item, kStatBlock, r->nBlock, 0);
    StatsSetUnitStat(item, kStatArmourSpeed, -r->nSpeed, 0);
    GetDurability(item, b);
  } else if (ITEMSIsA(item, ITEMTYPE_WEAPON_TYPE)) {
    StatsSetUnitStat(item, kStatWeaponSpeed, -r->nSpeed, 0);
    SetWeaponDamage(item, r, d->quality);
    GetDurability(item, b);
  } else if (ITEMSIsA(item, kTypeGold)) {
    GetGold(item, b);
  }
  if (ITEMSIsStackable(item)) StatsSetUnitStat(item, kStatQuantity, static_cast<i32>(Get(b, 9)), 0);
  if (d->flags & ITEMFLAG_SOCKETED)
    ITEMSRestoreSocketCount(item, static_cast<i32>(Get(b, SaveBits(StatRow(kStatSockets)))));
  if (!full) return accepted && !b.overflow ? 1 : -1;
  u32 mask = 0;
  if (d->quality == ITEM_QUALITY_SET) mask = Get(b, kSetLists);
  if (accepted) accepted = GetList(item, b, 0, kListItem);
  for (i32 i = 0; i < kSetLists && accepted; ++i)
    if (mask & (1u << i)) accepted = GetList(item, b, kStateSetFirst + i, kListSetBonus);
  if (accepted && (d->flags & ITEMFLAG_RUNEWORD)) accepted = GetList(item, b, kStateRuneWord, kListItem);
  return accepted ? 1 : -1;
}

i32 ReadCompact(Unit* item, Source& b, i32 saveForm, i32 version) {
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
  const ItemsRecord* r = DataTablesGetItemsRecord(row);
  if (row < 0 || !r) return -1;
  item->dwClassId = row;
  if (!ear && ITEMSIsA(item, kTypeGold)) GetGold(item, b);
  if (ITEMSIsA(item, kTypeScroll)) {
    if (code == ItemCode("tsc ")) d->suffix[0] = 0;
    if (code == ItemCode("isc ")) d->suffix[0] = 1;
  }
  if (r->nQuest && r->nQuestdiffcheck) {
    const ItemStatCostRecord* quest = StatRow(kStatQuestDifficulty);
    StatList* own = quest ? ListFor(item, 0, kListItem) : nullptr;
    if (!own) return -1;
    const u32 v = Get(b, SaveBits(quest)) - static_cast<u32>(SaveAdd(quest));
    StatsListSetStat(own, kStatQuestDifficulty, static_cast<i32>(v << ValShift(quest)), 0);
  }
  if (saveForm) GetSaveExtra(item, b, version);
  item->dwInitSeed = 0;
  SeedInit(&item->tSeed, 0);
  d->nLevelId = 1;
  d->quality = ITEM_QUALITY_NORMAL;
  return 1;
}

}  // namespace

i32 ITEMSReadFullBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 baseOnly, i32* socketedCountOut, i32 version) {
  Source b(bits);
  return ReadFull(item, b, saveForm, baseOnly, socketedCountOut, version);
}

i32 ITEMSReadCompactBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 version) {
  Source b(bits);
  return ReadCompact(item, b, saveForm, version);
}

i32 ITEMSReadFromSave(Unit* item, const u8* buffer, i32 size, i32 saveForm, i32* socketedCountOut, i32 version,
                      i32* errorOut) {
  ItemData* d = DataOrHalt(item, __LINE__);
  i32 scratch = 0;
  i32* error = errorOut ? errorOut : &scratch;
  *error = 1;
  if (socketedCountOut) *socketedCountOut = 0;
  if (version < ITEM_RECORD_VERSION || !buffer || size <= 0) return 0;
  BitBuffer b;
  // The reader never writes: only aligning a writer's stream touches bytes.
  BitBufferInit(&b, const_cast<u8*>(buffer), size);
  if (saveForm && BitBufferReadSigned(&b, 16) != static_cast<i32>(ITEM_RECORD_MARKER)) return 0;
  Source src(&b);
  u32 word = Get(src, 32);
  const bool baseOnly = (word & ITEMFLAG_BASE_ONLY) != 0;
  word &= ~ITEMFLAG_BASE_ONLY;
  d->flags = word & ~ITEMFLAG_NEVER_STORED;
  d->nLevelId = 1;
  d->rarePrefix = d->rareSuffix = 0;
  for (i32 i = 0; i < ITEM_AFFIX_SLOTS; ++i) d->prefix[i] = d->suffix[i] = 0;
  i32 result = -1;
  if (src.overflow) {
    result = -1;
  } else if (word & ITEMFLAG_COMPACT_BODY) {
    result = ReadCompact(item, src, saveForm, version);
    if (socketedCountOut) *socketedCountOut = 0;
  } else {
    result = ReadFull(item, src, saveForm, baseOnly ? 1 : 0, socketedCountOut, version);
  }
  src.Sync();
  // A record cut short reads as zeros: refuse it rather than keep them.
  *error = result <= 0 || b.bOverflow ? 1 : 0;
  return BitBufferGetBytesUsed(&b);
}

i32 ITEMSReadSummary(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* out, i32 version) {
  ItemStreamSummary s{};
  s.nItemIndex = -1;
  if (out) *out = s;
  if (version < ITEM_RECORD_VERSION || !buffer || size <= 0) return 0;
  BitBuffer b;
  BitBufferInit(&b, const_cast<u8*>(buffer), size);
  if (saveForm && BitBufferReadSigned(&b, 16) != static_cast<i32>(ITEM_RECORD_MARKER)) return 0;
  s.dwFlags = Get(&b, 32);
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
  const u32 code = (s.dwFlags & ITEMFLAG_EAR) ? ItemCode("ear ") : Get(&b, 32);
  s.nItemIndex = DataTablesGetItemsIndexFromCode(code);
  if (!(s.dwFlags & (ITEMFLAG_COMPACT_BODY | ITEMFLAG_BASE_ONLY))) s.nSocketedCount = static_cast<i32>(Get(&b, 3));
  if (b.bOverflow) return 0;
  if (out) *out = s;
  return 1;
}

i32 ITEMSReadSaveSimple(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* out) {
  return ITEMSReadSummary(buffer, size, saveForm, out, ITEM_RECORD_VERSION);
}
