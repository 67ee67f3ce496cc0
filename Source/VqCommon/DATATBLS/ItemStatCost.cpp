/*
 * Loads the stat and property tables into the shared table root and works out what the stat
 * columns only imply. After a stat load the derived fields are cleared, the op settings of the
 * rows are turned into links stored on the stats they refer to, and the described stats are sorted
 * into a separate list. The property table names stats through the stat index, so while text is
 * compiled the stats have to be loaded before it. The remaining functions parse a property
 * parameter by name or number and give access to the loaded data.
 */
#include "VqCommon/DATATBLS/ItemStatCost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

DataTables& T = sgtDataTables;

#define IS(name, type, size, field, link) {name, type, size, offsetof(ItemStatCostRecord, field), link}
// For a bit column the size entry carries the bit number inside dwFlags. Bits 5 to 8 have no
// column because LinkOps sets them.
#define IS_BIT(name, bit) IS(name, EXCEL_TYPE_BIT, bit, dwFlags, nullptr)
#define IS_BYTE(name, field) IS(name, EXCEL_TYPE_BYTE, 0, field, nullptr)
#define IS_SHORT(name, field) IS(name, EXCEL_TYPE_SHORT, 0, field, nullptr)
#define IS_INT(name, field) IS(name, EXCEL_TYPE_INT, 0, field, nullptr)
#define IS_STAT(name, field) IS(name, EXCEL_TYPE_NAME_TO_WORD, 0, field, ExcelLinkIndex(&T.pItemStatCostIndex))
#define IS_STR(name, field) IS(name, EXCEL_TYPE_STRING_KEY, 0, field, ExcelLinkStringKey(DataTablesGetStringIndex))
const DataTableColumn kStatColumns[] = {
    IS("stat", EXCEL_TYPE_NAME_KEY_WORD, 0, wStat, ExcelLinkIndex(&T.pItemStatCostIndex)),
    IS_BIT("send other", 0),
    IS_BIT("signed", 1),
    IS_BIT("damagerelated", 2),
    IS_BIT("itemspecific", 3),
    IS_BIT("direct", 4),
    IS_BIT("updateanimrate", 9),
    IS_BIT("fmin", 10),
    IS_BIT("fcallback", 11),
    IS_BIT("saved", 12),
    IS_BIT("csvsigned", 13),
    IS_BYTE("send bits", nSendBits),
    IS_BYTE("send param bits", nSendParamBits),
    IS_BYTE("csvbits", nCsvBits),
    IS_BYTE("csvparam", nCsvParam),
    IS_INT("divide", nDivide),
    IS_INT("multiply", nMultiply),
    IS_INT("add", nAdd),
    IS_BYTE("valshift", nValShift),
    IS_BYTE("save bits", nSaveBits),
    IS_BYTE("1.09-save bits", nSaveBits109),
    IS_INT("save add", nSaveAdd),
    IS_INT("1.09-save add", nSaveAdd109),
    IS_INT("save param bits", nSaveParamBits),
    IS_INT("minaccr", nMinAccr),
    IS_BYTE("encode", nEncode),
    IS_STAT("maxstat", nMaxStat),
    IS_SHORT("descpriority", nDescPriority),
    IS_BYTE("descfunc", nDescFunc),
    IS_BYTE("descval", nDescVal),
    IS_STR("descstrpos", wDescStrPos),
    IS_STR("descstrneg", wDescStrNeg),
    IS_STR("descstr2", wDescStr2),
    IS_SHORT("dgrp", nDgrp),
    IS_BYTE("dgrpfunc", nDgrpFunc),
    IS_BYTE("dgrpval", nDgrpVal),
    IS_STR("dgrpstrpos", wDgrpStrPos),
    IS_STR("dgrpstrneg", wDgrpStrNeg),
    IS_STR("dgrpstr2", wDgrpStr2),
    IS("itemevent1", EXCEL_TYPE_NAME_TO_WORD, 0, nItemEvent[0], ExcelLinkIndex(&T.pEventsIndex)),
    IS("itemevent2", EXCEL_TYPE_NAME_TO_WORD, 0, nItemEvent[1], ExcelLinkIndex(&T.pEventsIndex)),
    IS_SHORT("itemeventfunc1", nItemEventFunc[0]),
    IS_SHORT("itemeventfunc2", nItemEventFunc[1]),
    IS_BYTE("keepzero", nKeepZero),
    IS_BYTE("op", nOp),
    IS_BYTE("op param", nOpParam),
    IS_STAT("op base", nOpBase),
    IS_STAT("op stat1", nOpStat[0]),
    IS_STAT("op stat2", nOpStat[1]),
    IS_STAT("op stat3", nOpStat[2]),
    IS_INT("stuff", nStuff),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef IS_STR
#undef IS_STAT
#undef IS_INT
#undef IS_SHORT
#undef IS_BYTE
#undef IS_BIT
#undef IS

// Column numbers start at 1 and array elements at 0, hence k - 1, doubled for the 16-bit fields.
// With k = 3, val3 goes to offset 10 + 4 = 14 and stat3 to 32 + 4 = 36.
#define PR_SLOT(k)                                                                                         \
  {"set" #k, EXCEL_TYPE_BYTE, 0, offsetof(PropertiesRecord, nSet) + (k - 1), nullptr},                     \
      {"val" #k, EXCEL_TYPE_SHORT, 0, offsetof(PropertiesRecord, nVal) + 2 * (k - 1), nullptr},            \
      {"func" #k, EXCEL_TYPE_BYTE, 0, offsetof(PropertiesRecord, nFunc) + (k - 1), nullptr},               \
      {"stat" #k, EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(PropertiesRecord, nStat) + 2 * (k - 1),             \
       ExcelLinkIndex(&T.pItemStatCostIndex)}
const DataTableColumn kPropertyColumns[] = {
    {"code", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(PropertiesRecord, wCode), ExcelLinkIndex(&T.pPropertiesIndex)},
    PR_SLOT(1), PR_SLOT(2), PR_SLOT(3), PR_SLOT(4), PR_SLOT(5), PR_SLOT(6), PR_SLOT(7),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef PR_SLOT

// Derived fields start clean whatever a twin holds there.
void ClearDerived(ItemStatCostRecord& r) {
  r.dwFlags &= ~STAT_FLAG_DERIVED;
  r.nOpMember = 0;
  r.nOpTarget = 0;
  r.nBaseOp45 = 0;
  // Read as unsigned, -1 is 65535 and lies above every allowed row, which is how LinkOps
  // recognises a free entry.
  for (i16& e : r.anOpBaseList) e = -1;
  std::memset(r.aOpTargets, 0, sizeof(r.aOpTargets));
}

// Records each relation on the other side as well: in the base's list of dependent stats and in a
// target slot of the op stat. Both are filled at their first free entry, so the derived fields
// must have been cleared.
void LinkOps() {
  const i32 n = T.nNumItemStatCost;
  ItemStatCostRecord* stats = T.ptItemStatCost;
  for (i32 s = 0; s < n; ++s) {
    ItemStatCostRecord& S = stats[s];
    // Only ops 1 to 13 count. Others become 0 and their base and op stats are not linked; a target
    // slot could not hold op 0 anyway, as that marks it free.
    if (S.nOp == 0 || S.nOp >= 14) {
      S.nOp = 0;
      continue;
    }
    // The cast turns -1 into 65535, so the single comparison with n rejects both a missing base
    // and one beyond the table.
    u16 base = static_cast<u16>(S.nOpBase);
    if (base < n) {
      ItemStatCostRecord& B = stats[base];
      B.nOpMember = 1;
      // When all 64 entries are taken the stat is left out of the list, though the base keeps its
      // member mark.
      for (i16& e : B.anOpBaseList) {
        if (static_cast<u16>(e) >= n) {
          e = static_cast<i16>(s);
          break;
        }
      }
      if (S.nOp == 4 || S.nOp == 5) S.nBaseOp45 = 1;
    }
    for (i16 opStat : S.nOpStat) {
      u16 t = static_cast<u16>(opStat);
      // The first empty op stat ends the list: with 12, -1, 30 only stat 12 is linked.
      if (t >= n) break;
      S.nOpMember = 1;
      ItemStatCostRecord& Tg = stats[t];
      StatOpTarget* slot = nullptr;
      for (StatOpTarget& e : Tg.aOpTargets) {
        if (e.nOp == 0) {
          slot = &e;
          break;
        }
      }
      // A target with all 16 slots in use gets no link and this pair sets no flags, but the next
      // op stat is still tried.
      if (!slot) continue;
      *slot = {S.nOpBase, static_cast<i16>(s), S.nOp, S.nOpParam};
      Tg.nOpTarget = 1;
      // The flags go on the stat that has the op, not on its target. One pair sets the mark of one
      // number only, 7 before 9 before 11: stat 9 with target 7 gets the stat 7 mark. Marks from
      // several op stats add up.
      if (s == 7 || t == 7)
        S.dwFlags |= STAT_FLAG_OP_STAT7 | STAT_FLAG_OP_FEEDS;
      else if (s == 9 || t == 9)
        S.dwFlags |= STAT_FLAG_OP_STAT9 | STAT_FLAG_OP_FEEDS;
      else if (s == 11 || t == 11)
        S.dwFlags |= STAT_FLAG_OP_STAT11 | STAT_FLAG_OP_FEEDS;
    }
  }
}

void BuildDescPriority() {
  std::vector<StatDescPriority> list;
  for (i32 s = 0; s < T.nNumItemStatCost; ++s)
    if (T.ptItemStatCost[s].nDescFunc != 0) list.push_back({static_cast<u16>(s), T.ptItemStatCost[s].nDescPriority});
  // Equal priorities keep row order.
  std::stable_sort(list.begin(), list.end(), [](const StatDescPriority& a, const StatDescPriority& b) {
    return ItemStatCostCompareDescPriority(&a, &b) < 0;
  });
  T.nDescPriorityStats = static_cast<i32>(list.size());
  // An empty list still gets a two-byte block, so zero bytes are not requested.
  // DataTablesFreeItemStatCost releases it.
  T.pwDescPriorityStats = static_cast<u16*>(MEM_ALLOC(list.empty() ? 2 : static_cast<u32>(list.size() * 2)));
  for (std::size_t i = 0; i < list.size(); ++i) T.pwDescPriorityStats[i] = list[i].wStat;
}

// The decimal prefix of a text that starts with "-" or a digit, wrapping as
// 32-bit arithmetic does.
i32 Decimal(const char* text) {
  bool negative = *text == '-';
  if (negative) ++text;
  // Unsigned arithmetic makes overflow wrap instead of being undefined. "-12" gives 0 - 12 = -12,
  // "4294967295" gives -1 and a lone "-" gives 0.
  u32 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<u32>(*text - '0');
  return static_cast<i32>(negative ? 0u - value : value);
}

}  // namespace

int ItemStatCostCompareDescPriority(const StatDescPriority* a, const StatDescPriority* b) {
  return a->nPriority < b->nPriority ? -1 : a->nPriority > b->nPriority ? 1 : 0;
}

bool DataTablesBuildItemStatCost(char* why, u32 whySize) {
  const i32 n = T.nNumItemStatCost;
  if (n > MAX_ITEMSTATCOST_ROWS) {
    std::snprintf(why, whySize, "it holds %d rows, at most %d are allowed", n, MAX_ITEMSTATCOST_ROWS);
    return false;
  }
  // A table without rows has no row 0 to read the level bits from.
  i32 bits = n > 0 ? T.ptItemStatCost[0].nStuff : 0;
  // Row 0 supplies the width if it is 1 to 8, otherwise 6 is used. The mask has that many low bits
  // set: 6 bits give 63, 8 give 255.
  if (bits < 1 || bits > 8) bits = DEFAULT_STAT_PARAM_LEVEL_BITS;
  T.nStatParamLevelBits = bits;
  T.nStatParamLevelMask = (1 << bits) - 1;
  // All rows are cleared before any is linked, because LinkOps writes into other rows and a later
  // clear would wipe links already made.
  for (i32 s = 0; s < n; ++s) ClearDerived(T.ptItemStatCost[s]);
  LinkOps();
  BuildDescPriority();
  return true;
}

void DataTablesLoadItemStatCost(HKARCHIVE archive) {
  T.pItemStatCostIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptItemStatCost = static_cast<ItemStatCostRecord*>(
      DataTablesLoadTable(archive, "itemstatcost", kStatColumns, &rows, sizeof(ItemStatCostRecord)));
  T.nNumItemStatCost = rows;
  DataTablesLogKeyRepeat("itemstatcost", "stat", T.ptItemStatCost, rows, sizeof(ItemStatCostRecord), 0, 2);
  char why[128];
  if (!DataTablesBuildItemStatCost(why, sizeof(why))) DataTablesFatal("itemstatcost", -1, why, __LINE__);
}

void DataTablesFreeItemStatCost() {
  DataTablesFreeRecords(T.ptItemStatCost);
  T.ptItemStatCost = nullptr;
  T.nNumItemStatCost = 0;
  ExcelIndexFree(T.pItemStatCostIndex);
  T.pItemStatCostIndex = nullptr;
  if (T.pwDescPriorityStats) MEM_FREE(T.pwDescPriorityStats);
  T.pwDescPriorityStats = nullptr;
  T.nDescPriorityStats = 0;
  T.nStatParamLevelBits = 0;
  T.nStatParamLevelMask = 0;
}

void DataTablesLoadProperties(HKARCHIVE archive) {
  T.pPropertiesIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptProperties = static_cast<PropertiesRecord*>(
      DataTablesLoadTable(archive, "properties", kPropertyColumns, &rows, sizeof(PropertiesRecord)));
  T.nNumProperties = rows;
  DataTablesLogKeyRepeat("properties", "code", T.ptProperties, rows, sizeof(PropertiesRecord), 0, 2);
}

void DataTablesFreeProperties() {
  DataTablesFreeRecords(T.ptProperties);
  T.ptProperties = nullptr;
  T.nNumProperties = 0;
  ExcelIndexFree(T.pPropertiesIndex);
  T.pPropertiesIndex = nullptr;
}

i32 DataTablesParsePropertyParam(const char* text, void* record, u32 offset, u32, i32, i32) {
  if (!record) return 0;
  i32 value = 0;
  if (text && *text) {
    if (*text == '-' || (*text >= '0' && *text <= '9')) {
      value = Decimal(text);
    } else {
      // The monster type index exists once montype has loaded.
      ExcelIndex* indexes[] = {T.pSkillsIndex, T.pMonTypeIndex, T.pStatesIndex};
      // A name found in several indexes resolves to the skill first, then the monster type, then
      // the state.
      for (ExcelIndex* index : indexes) {
        if (!index) continue;
        i32 hit = ExcelIndexGetIndexFromStr(index, text, 0);
        if (hit >= 0) {
          value = hit;
          break;
        }
      }
    }
  }
  // Copies bytes rather than storing through an i32 pointer, so the offset needs no alignment. An
  // unknown name stores 0, the same value as a hit on row 0.
  std::memcpy(static_cast<u8*>(record) + offset, &value, 4);
  return 0;
}

ItemStatCostRecord* DataTablesGetItemStatCostRecord(i32 stat) {
  if (!T.ptItemStatCost || stat < 0 || stat >= T.nNumItemStatCost) return nullptr;
  return &T.ptItemStatCost[stat];
}

const u16* ItemStatCostDescOrder(i32* count) {
  if (count) *count = T.nDescPriorityStats;
  return T.pwDescPriorityStats;
}
