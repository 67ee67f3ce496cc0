/*
 * Loads the states table and derives two kinds of lookup from its flag bytes: one bit set of
 * states per flag, and compact lists of state numbers for a few flags and for states with an item
 * type. All of it lives in the shared sgtDataTables. The load creates the name index, reads the
 * records, stores their count and only then builds the derived data, because the builders loop
 * over that count. A table that breaks a rule ends in DataTablesFatal. Freeing clears the pointers
 * and counts together.
 */
#include "VqCommon/DATATBLS/States.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

DataTables& T = sgtDataTables;

// Links take the address of an index pointer, not its value, so the column table can be
// initialised before any index is created.
#define ST(name, type, field, link) {name, type, 0, offsetof(StatesRecord, field), link}
#define ST_OVERLAY(name, field) ST(name, EXCEL_TYPE_NAME_TO_WORD, field, ExcelLinkIndex(&T.pOverlayIndex))
#define ST_SHORT(name, field) ST(name, EXCEL_TYPE_SHORT, field, nullptr)
#define ST_BYTE(name, field) ST(name, EXCEL_TYPE_BYTE, field, nullptr)
// The third value is the bit number counted from the start of abFlags, so all flags share one
// offset; the other columns leave it 0.
#define ST_FLAG(name, bit) {name, EXCEL_TYPE_BIT, bit, offsetof(StatesRecord, abFlags), nullptr}
// The loader is given no column count, so the "end" entry has to stay last.
const DataTableColumn kColumns[] = {
    ST("state", EXCEL_TYPE_NAME_KEY_WORD, wState, ExcelLinkIndex(&T.pStatesIndex)),
    ST_OVERLAY("overlay1", wOverlay[0]),
    ST_OVERLAY("overlay2", wOverlay[1]),
    ST_OVERLAY("overlay3", wOverlay[2]),
    ST_OVERLAY("overlay4", wOverlay[3]),
    ST_OVERLAY("castoverlay", wCastOverlay),
    ST_OVERLAY("removerlay", wRemOverlay),
    ST_OVERLAY("pgsvoverlay", wPgsvOverlay),
    ST_FLAG("nosend", 0), ST_FLAG("aura", 1), ST_FLAG("hide", 2), ST_FLAG("transform", 3), ST_FLAG("pgsv", 4),
    ST_FLAG("active", 5), ST_FLAG("remhit", 6), ST_FLAG("damblue", 7), ST_FLAG("damred", 8),
    ST_FLAG("attblue", 9), ST_FLAG("attred", 10), ST_FLAG("curse", 11), ST_FLAG("curable", 12),
    ST_FLAG("plrstaydeath", 13), ST_FLAG("monstaydeath", 14), ST_FLAG("bossstaydeath", 15),
    ST_FLAG("disguise", 16), ST_FLAG("restrict", 17), ST_FLAG("blue", 18), ST_FLAG("armblue", 19),
    ST_FLAG("rfblue", 20), ST_FLAG("rcblue", 21), ST_FLAG("rlblue", 22), ST_FLAG("rpblue", 23),
    ST_FLAG("stambarblue", 24), ST_FLAG("armred", 25), ST_FLAG("rfred", 26), ST_FLAG("rcred", 27),
    ST_FLAG("rlred", 28), ST_FLAG("rpred", 29), ST_FLAG("exp", 30), ST_FLAG("shatter", 31), ST_FLAG("life", 32),
    ST_FLAG("udead", 33), ST_FLAG("green", 34), ST_FLAG("nooverlays", 35), ST_FLAG("noclear", 36),
    ST_FLAG("bossinv", 37), ST_FLAG("meleeonly", 38), ST_FLAG("notondead", 39),
    ST("stat", EXCEL_TYPE_NAME_TO_WORD, wStat, ExcelLinkIndex(&T.pItemStatCostIndex)),
    ST_SHORT("setfunc", nSetFunc),
    ST_SHORT("remfunc", nRemFunc),
    ST_SHORT("group", nGroup),
    ST_BYTE("colorpri", nColorPri),
    ST_BYTE("colorshift", nColorShift),
    ST_BYTE("light-r", nLightR),
    ST_BYTE("light-g", nLightG),
    ST_BYTE("light-b", nLightB),
    ST("onsound", EXCEL_TYPE_NAME_TO_WORD, wOnSound, ExcelLinkIndex(&T.pSoundsIndex)),
    ST("offsound", EXCEL_TYPE_NAME_TO_WORD, wOffSound, ExcelLinkIndex(&T.pSoundsIndex)),
    ST("itemtype", EXCEL_TYPE_CODE_TO_WORD, wItemType, ExcelLinkIndex(&T.pItemTypesIndex)),
    ST("itemtrans", EXCEL_TYPE_CODE_TO_BYTE, nItemTrans, ExcelLinkIndex(&T.pColorsIndex)),
    ST_BYTE("gfxtype", nGfxType),
    ST_SHORT("gfxclass", nGfxClass),
    ST("cltevent", EXCEL_TYPE_NAME_TO_WORD, wCltEvent, ExcelLinkIndex(&T.pEventsIndex)),
    ST_SHORT("clteventfunc", nCltEventFunc),
    ST_SHORT("cltactivefunc", nCltActiveFunc),
    ST_SHORT("srvactivefunc", nSrvActiveFunc),
    ST("skill", EXCEL_TYPE_NAME_TO_WORD, wSkill, ExcelLinkIndex(&T.pSkillNameListIndex)),
    ST("missile", EXCEL_TYPE_NAME_TO_WORD, wMissile, ExcelLinkIndex(&T.pMissilesIndex)),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef ST_FLAG
#undef ST_BYTE
#undef ST_SHORT
#undef ST_OVERLAY
#undef ST

// Flag 38 is bit 6 of byte 4. There is no range check here, so callers keep flag within 0-39.
bool HasFlag(const StatesRecord& s, i32 flag) { return (s.abFlags[flag / 8] >> (flag % 8)) & 1u; }

// Sized for every state, so filling a list needs no bounds check. An empty table still gets one
// zeroed entry, which keeps the pointer usable.
u16* NewList() {
  std::size_t bytes = T.nNumStates > 0 ? static_cast<std::size_t>(T.nNumStates) * 2 : 2;
  u16* list = static_cast<u16*>(MEM_ALLOC(static_cast<u32>(bytes)));
  std::memset(list, 0, bytes);
  return list;
}

void FreeList(u16** list, i16* count) {
  if (*list) MEM_FREE(*list);
  *list = nullptr;
  *count = 0;
}

}  // namespace

// Bits are only ORed in, so the caller passes zeroed words, one per 32 states begun. State 37 sets
// bit 5 of word 1.
void DataTablesBuildStateFlagBits(u32* bits, i32 flag) {
  for (i32 s = 0; s < T.nNumStates; ++s)
    if (HasFlag(T.ptStates[s], flag)) bits[s / 32] |= 1u << (s % 32);
}

// Numbers come out in ascending order. The old pointer is overwritten without being freed, so free
// an existing list first.
void DataTablesBuildStateFlagList(u16** list, i16* count, i32 flag) {
  *list = NewList();
  *count = 0;
  for (i32 s = 0; s < T.nNumStates; ++s)
    if (HasFlag(T.ptStates[s], flag)) (*list)[(*count)++] = static_cast<u16>(s);
}

// The offset is in bytes and must name a 16-bit field of StatesRecord.
void DataTablesBuildStateFieldList(u16** list, i16* count, u32 offset) {
  *list = NewList();
  *count = 0;
  for (i32 s = 0; s < T.nNumStates; ++s) {
    // Read as signed, so 0xFFFF becomes -1 and is left out, as is 0.
    i16 value = static_cast<i16>(KLoad16(reinterpret_cast<const u8*>(&T.ptStates[s]) + offset));
    if (value > 0) (*list)[(*count)++] = static_cast<u16>(s);
  }
}

// Both checks come before the first allocation, so a false return leaves no derived data behind.
// badRow stays -1 when the fault concerns the whole table.
bool DataTablesBuildStates(char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  const i32 n = T.nNumStates;
  if (n >= MAX_STATES) {
    std::snprintf(why, whySize, "it holds %d rows, fewer than %d are allowed", n, MAX_STATES);
    return false;
  }
  // The rules name states by number, other tables by name: the two must agree.
  for (i32 s = 0; s < n; ++s) {
    // If row 7 repeats the name of row 3, its number is 3 and row 7 is reported.
    if (T.ptStates[s].wState != s) {
      *badRow = s;
      std::snprintf(why, whySize, "its state number %u is not its row: its name repeats an earlier row's",
                    T.ptStates[s].wState);
      return false;
    }
  }
  // Rounds up: 100 states need 4 words per flag, so the 40 sets take 160 words, or 640 bytes.
  const i32 words = (n + 31) / 32;
  std::size_t bytes = static_cast<std::size_t>(40 * words) * 4;
  T.pStateFlagBits = static_cast<u32*>(MEM_ALLOC(static_cast<u32>(bytes ? bytes : 4)));
  std::memset(T.pStateFlagBits, 0, bytes ? bytes : 4);
  for (i32 f = 0; f < 40; ++f) {
    // Each set is a slice of the one block; with 4 words per flag, flag 5 starts at word 20.
    T.pStatesWithFlag[f] = T.pStateFlagBits + f * words;
    DataTablesBuildStateFlagBits(T.pStatesWithFlag[f], f);
  }
  DataTablesBuildStateFlagList(&T.pPgsvStates, &T.nNumPgsvStates, STATE_FLAG_PGSV);
  DataTablesBuildStateFlagList(&T.pCurseStates, &T.nNumCurseStates, STATE_FLAG_CURSE);
  DataTablesBuildStateFlagList(&T.pDisguiseStates, &T.nNumDisguiseStates, STATE_FLAG_DISGUISE);
  DataTablesBuildStateFlagList(&T.pActiveStates, &T.nNumActiveStates, STATE_FLAG_ACTIVE);
  DataTablesBuildStateFieldList(&T.pItemTypeStates, &T.nNumItemTypeStates, offsetof(StatesRecord, wItemType));
  return true;
}

void DataTablesLoadStates(HKARCHIVE archive) {
  // The "state" column links to this index, so it must exist before the table is read.
  T.pStatesIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptStates = static_cast<StatesRecord*>(DataTablesLoadTable(archive, "states", kColumns, &rows, sizeof(StatesRecord)));
  T.nNumStates = rows;
  DataTablesLogKeyRepeat("states", "state", T.ptStates, rows, sizeof(StatesRecord), 0, 2);
  char why[128];
  i32 bad = -1;
  if (!DataTablesBuildStates(why, sizeof(why), &bad)) DataTablesFatal("states", bad, why, __LINE__);
}

void DataTablesFreeStates() {
  if (T.pStateFlagBits) MEM_FREE(T.pStateFlagBits);
  T.pStateFlagBits = nullptr;
  // These point into the block freed above and must not be freed themselves.
  for (u32*& p : T.pStatesWithFlag) p = nullptr;
  FreeList(&T.pPgsvStates, &T.nNumPgsvStates);
  FreeList(&T.pCurseStates, &T.nNumCurseStates);
  FreeList(&T.pDisguiseStates, &T.nNumDisguiseStates);
  FreeList(&T.pActiveStates, &T.nNumActiveStates);
  FreeList(&T.pItemTypeStates, &T.nNumItemTypeStates);
  DataTablesFreeRecords(T.ptStates);
  T.ptStates = nullptr;
  ExcelIndexFree(T.pStatesIndex);
  T.pStatesIndex = nullptr;
  // With the count at 0, loops over the states do nothing after the free.
  T.nNumStates = 0;
}

// Reads the record itself, not the bit sets; a missing table or an out-of-range state or flag
// gives false.
bool DataTablesStateHasFlag(i32 state, i32 flag) {
  if (!T.ptStates || state < 0 || state >= T.nNumStates || flag < 0 || flag >= 40) return false;
  return HasFlag(T.ptStates[state], flag);
}
