/*
 * Loads the levels and leveldefs tables and answers questions about levels and waypoints. Both
 * tables are indexed by level id and share one row count, nNumLevels, so levels has to be loaded
 * before leveldefs. The build step for levels checks waypoint numbers, counts the monsters in each
 * list and fills the display names; loading leveldefs also collects the ids of levels with a
 * portal value. Waypoint functions translate between level and waypoint number through the levels
 * rows, and set or test a waypoint's bit in a caller's history words through a constant bit table.
 */
#include "VqCommon/DATATBLS/Levels.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/IndexStandIn.h"

namespace {

DataTables& T = sgtDataTables;

// Level ids whose leveldefs row has a portal value, in ascending order. Owned here and freed
// together with leveldefs.
i32* gpnPortalLevels = nullptr;
i32 gnPortalLevels = 0;

// Waypoint i: word 1 + i / 16, bit i mod 16; word 0 is never touched.
struct BitTable {
  WaypointBit entries[MAX_WAYPOINT_FIELDS];
  i32 count;
  // Filled at compile time. Waypoint 20 gets word 1 + 20 / 16 = 2 and mask 1 << 4 = 16; the last
  // one, 111, gets word 7 and mask 0x8000, so a history needs at least 8 words.
  constexpr BitTable() : entries{}, count(MAX_WAYPOINT_FIELDS) {
    for (i32 i = 0; i < MAX_WAYPOINT_FIELDS; ++i)
      entries[i] = {static_cast<u16>(1 + i / 16), static_cast<u16>(1u << (i % 16))};
  }
};
constexpr BitTable kWaypointBits;

// Column names that are built (mon1 ... mon25 and the like) live here.
std::deque<std::string>& Names() {
  // A deque keeps its strings in place as it grows, which the char pointers held by the column
  // lists rely on.
  static std::deque<std::string> names;
  return names;
}
const char* Name(const std::string& name) { return Names().emplace_back(name).c_str(); }

void Add(std::vector<DataTableColumn>* c, const char* name, u32 type, u32 size, u32 offset, void* link = nullptr) {
  c->push_back({name, type, size, offset, link});
}
// count columns "<stem><first>" ... of one type, width bytes apart.
void AddRun(std::vector<DataTableColumn>* c, const char* stem, i32 first, i32 count, u32 type, u32 offset, u32 width,
            void* link = nullptr) {
  // With stem "mon", first 1 and width 2, "mon1" lands at offset, "mon2" at offset + 2, and so on.
  // The width must equal the element size of the target array.
  for (i32 i = 0; i < count; ++i)
    Add(c, Name(stem + std::to_string(first + i)), type, 0, offset + static_cast<u32>(i) * width, link);
}

#define LV(field) static_cast<u32>(offsetof(LevelsRecord, field))
const DataTableColumn* LevelsColumns() {
  static const std::vector<DataTableColumn> columns = [] {
    std::vector<DataTableColumn> c;
    // Made from the address of the monstats index pointer, not from its value. The list is built
    // once, on the first call, and this link stays in it for later loads.
    void* mon = ExcelLinkIndex(&T.pMonStatsIndex);
    Add(&c, "Id", EXCEL_TYPE_BYTE, 0, LV(nId));
    Add(&c, "Pal", EXCEL_TYPE_BYTE, 0, LV(nPal));
    Add(&c, "Act", EXCEL_TYPE_BYTE, 0, LV(nAct));
    Add(&c, "Teleport", EXCEL_TYPE_BYTE, 0, LV(nTeleport));
    Add(&c, "Rain", EXCEL_TYPE_BYTE, 0, LV(nRain));
    Add(&c, "Mud", EXCEL_TYPE_BYTE, 0, LV(nMud));
    Add(&c, "NoPer", EXCEL_TYPE_BYTE, 0, LV(nNoPer));
    Add(&c, "IsInside", EXCEL_TYPE_BYTE, 0, LV(nIsInside));
    Add(&c, "DrawEdges", EXCEL_TYPE_BYTE, 0, LV(nDrawEdges));
    Add(&c, "WarpDist", EXCEL_TYPE_INT, 0, LV(nWarpDist));
    AddRun(&c, "MonLvl", 1, 3, EXCEL_TYPE_SHORT, LV(nMonLvl), 2);
    // The number stands inside these names ("MonLvl1Ex"), so AddRun, which puts it at the end,
    // cannot build them.
    for (i32 d = 0; d < 3; ++d)
      Add(&c, Name("MonLvl" + std::to_string(d + 1) + "Ex"), EXCEL_TYPE_SHORT, 0, LV(nMonLvlEx) + d * 2);
    const char* suffix[3] = {"", "(N)", "(H)"};
    // One pass per difficulty. The density is an i32 and moves 4 bytes a step, while the two
    // unique monster limits are single bytes and move 1, so the (H) columns land at + 8 and + 2.
    for (i32 d = 0; d < 3; ++d) {
      Add(&c, Name(std::string("MonDen") + suffix[d]), EXCEL_TYPE_INT, 0, LV(nMonDen) + d * 4);
      Add(&c, Name(std::string("MonUMin") + suffix[d]), EXCEL_TYPE_BYTE, 0, LV(nMonUMin) + d);
      Add(&c, Name(std::string("MonUMax") + suffix[d]), EXCEL_TYPE_BYTE, 0, LV(nMonUMax) + d);
    }
    Add(&c, "MonWndr", EXCEL_TYPE_BYTE, 0, LV(nMonWndr));
    Add(&c, "MonSpcWalk", EXCEL_TYPE_BYTE, 0, LV(nMonSpcWalk));
    Add(&c, "Quest", EXCEL_TYPE_BYTE, 0, LV(nQuest));
    Add(&c, "rangedspawn", EXCEL_TYPE_BYTE, 0, LV(nRangedSpawn));
    Add(&c, "NumMon", EXCEL_TYPE_BYTE, 0, LV(nNumMon));
    // The monster columns hold names that become 16-bit numbers through the monstats link. The
    // numeric runs below, cpct and camt, need no link.
    AddRun(&c, "mon", 1, NUM_LEVEL_MONSTERS, EXCEL_TYPE_NAME_TO_WORD, LV(wMon), 2, mon);
    AddRun(&c, "nmon", 1, NUM_LEVEL_MONSTERS, EXCEL_TYPE_NAME_TO_WORD, LV(wNMon), 2, mon);
    AddRun(&c, "umon", 1, NUM_LEVEL_MONSTERS, EXCEL_TYPE_NAME_TO_WORD, LV(wUMon), 2, mon);
    AddRun(&c, "cmon", 1, NUM_LEVEL_AMBIENT, EXCEL_TYPE_NAME_TO_WORD, LV(wCMon), 2, mon);
    AddRun(&c, "cpct", 1, NUM_LEVEL_AMBIENT, EXCEL_TYPE_SHORT, LV(nCPct), 2);
    AddRun(&c, "camt", 1, NUM_LEVEL_AMBIENT, EXCEL_TYPE_SHORT, LV(nCAmt), 2);
    Add(&c, "Waypoint", EXCEL_TYPE_BYTE, 0, LV(nWaypoint));
    AddRun(&c, "ObjGrp", 0, NUM_LEVEL_OBJGROUPS, EXCEL_TYPE_BYTE, LV(nObjGrp), 1);
    AddRun(&c, "ObjPrb", 0, NUM_LEVEL_OBJGROUPS, EXCEL_TYPE_BYTE, LV(nObjPrb), 1);
    // One character less than the field, which leaves room for the terminator.
    Add(&c, "LevelName", EXCEL_TYPE_ASCII, LEVEL_NAME_CHARS - 1, LV(szLevelName));
    Add(&c, "LevelWarp", EXCEL_TYPE_ASCII, LEVEL_NAME_CHARS - 1, LV(szLevelWarp));
    Add(&c, "EntryFile", EXCEL_TYPE_ASCII, LEVEL_NAME_CHARS - 1, LV(szEntryFile));
    Add(&c, "Themes", EXCEL_TYPE_INT, 0, LV(nThemes));
    Add(&c, "FloorFilter", EXCEL_TYPE_INT, 0, LV(nFloorFilter));
    Add(&c, "BlankScreen", EXCEL_TYPE_INT, 0, LV(nBlankScreen));
    Add(&c, "SoundEnv", EXCEL_TYPE_BYTE, 0, LV(nSoundEnv));
    Add(&c, "end", EXCEL_TYPE_END, 0, 0);
    return c;
  }();
  return columns.data();
}
#undef LV

#define LD(field) static_cast<u32>(offsetof(LevelDefsRecord, field))
const DataTableColumn* LevelDefsColumns() {
  static const std::vector<DataTableColumn> columns = [] {
    std::vector<DataTableColumn> c;
    Add(&c, "QuestFlag", EXCEL_TYPE_INT, 0, LD(nQuestFlag));
    Add(&c, "QuestFlagEx", EXCEL_TYPE_INT, 0, LD(nQuestFlagEx));
    Add(&c, "Layer", EXCEL_TYPE_INT, 0, LD(nLayer));
    const char* suffix[3] = {"", "(N)", "(H)"};
    // X and Y alternate in column order but go to separate arrays: "SizeX(N)" fills nSizeX[1] and
    // "SizeY(N)" fills nSizeY[1].
    for (i32 d = 0; d < 3; ++d) {
      Add(&c, Name(std::string("SizeX") + suffix[d]), EXCEL_TYPE_INT, 0, LD(nSizeX) + d * 4);
      Add(&c, Name(std::string("SizeY") + suffix[d]), EXCEL_TYPE_INT, 0, LD(nSizeY) + d * 4);
    }
    Add(&c, "OffsetX", EXCEL_TYPE_INT, 0, LD(nOffsetX));
    Add(&c, "OffsetY", EXCEL_TYPE_INT, 0, LD(nOffsetY));
    Add(&c, "Depend", EXCEL_TYPE_INT, 0, LD(nDepend));
    Add(&c, "DrlgType", EXCEL_TYPE_INT, 0, LD(nDrlgType));
    Add(&c, "LevelType", EXCEL_TYPE_INT, 0, LD(nLevelType));
    Add(&c, "SubType", EXCEL_TYPE_INT, 0, LD(nSubType));
    Add(&c, "SubTheme", EXCEL_TYPE_INT, 0, LD(nSubTheme));
    Add(&c, "SubWaypoint", EXCEL_TYPE_INT, 0, LD(nSubWaypoint));
    Add(&c, "SubShrine", EXCEL_TYPE_INT, 0, LD(nSubShrine));
    AddRun(&c, "Vis", 0, NUM_LEVEL_LINKS, EXCEL_TYPE_INT, LD(nVis), 4);
    AddRun(&c, "Warp", 0, NUM_LEVEL_LINKS, EXCEL_TYPE_INT, LD(nWarp), 4);
    Add(&c, "Intensity", EXCEL_TYPE_BYTE, 0, LD(nIntensity));
    Add(&c, "Red", EXCEL_TYPE_BYTE, 0, LD(nRed));
    Add(&c, "Green", EXCEL_TYPE_BYTE, 0, LD(nGreen));
    Add(&c, "Blue", EXCEL_TYPE_BYTE, 0, LD(nBlue));
    Add(&c, "Portal", EXCEL_TYPE_INT, 0, LD(nPortal));
    Add(&c, "Position", EXCEL_TYPE_INT, 0, LD(nPosition));
    Add(&c, "SaveMonsters", EXCEL_TYPE_INT, 0, LD(nSaveMonsters));
    Add(&c, "LOSDraw", EXCEL_TYPE_INT, 0, LD(nLOSDraw));
    Add(&c, "end", EXCEL_TYPE_END, 0, 0);
    return c;
  }();
  return columns.data();
}
#undef LD

// Counts entries up to the first one that is negative as a signed 16-bit value. A list of 5, 9,
// 0xFFFF, 12 gives 2: what stands behind a gap is not counted. The bound comes first in the
// condition, so a full list does not read past its end.
u8 LeadingUsed(const u16* list) {
  u8 n = 0;
  while (n < NUM_LEVEL_MONSTERS && static_cast<i16>(list[n]) >= 0) ++n;
  return n;
}

// Row 0 is not accepted as a level, nor is any id while the table is unloaded. The level getters
// below use this test to fall back to null or 0.
bool InLevels(i32 id) { return T.ptLevels && id >= 1 && id < T.nNumLevels; }

}  // namespace

// Works on the rows already stored in T. On failure it leaves the reason in why, with badRow at -1
// when the fault lies with the table as a whole.
bool DataTablesBuildLevels(char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  // The comparison includes MAX_LEVELS itself, so the largest table accepted has MAX_LEVELS - 1
  // rows.
  if (T.nNumLevels >= MAX_LEVELS) {
    std::snprintf(why, whySize, "it holds %d rows, at most %d are allowed", T.nNumLevels, MAX_LEVELS - 1);
    return false;
  }
  for (i32 r = 0; r < T.nNumLevels; ++r) {
    LevelsRecord& l = T.ptLevels[r];
    // The waypoint flags have room for 112 waypoints; 255 is none.
    if (l.nWaypoint >= MAX_WAYPOINT_FIELDS && l.nWaypoint != LEVEL_NO_WAYPOINT) {
      *badRow = r;
      std::snprintf(why, whySize, "column Waypoint: its waypoint %u lies outside 0..%d and is not %u (none)",
                    l.nWaypoint, MAX_WAYPOINT_FIELDS - 1, LEVEL_NO_WAYPOINT);
      return false;
    }
    // These counts have no column of their own; they are derived here after the load, so they must
    // be refreshed if the lists change.
    l.nNumNormMon = LeadingUsed(l.wMon);
    l.nNumNightMon = LeadingUsed(l.wNMon);
    l.nNumUniqueMon = LeadingUsed(l.wUMon);
  }
  // The texts of the name keys: at most 39 characters and zeros behind them,
  // the keys read within their fields.
  if (!T.ptLevels) return true;
  // Each call reads the key at one offset of a record and writes the wide text at another,
  // stepping by the record size.
  DataTablesFillUnicodeNames(T.ptLevels, T.nNumLevels, sizeof(LevelsRecord), offsetof(LevelsRecord, szLevelName),
                             offsetof(LevelsRecord, wszLevelName), LEVEL_NAME_CHARS, LEVEL_NAME_CHARS);
  DataTablesFillUnicodeNames(T.ptLevels, T.nNumLevels, sizeof(LevelsRecord), offsetof(LevelsRecord, szLevelWarp),
                             offsetof(LevelsRecord, wszLevelWarp), LEVEL_NAME_CHARS, LEVEL_NAME_CHARS);
  return true;
}

void DataTablesLoadLevels(HKARCHIVE archive) {
  i32 rows = 0;
  {
    // Monster names read as unknown while monstats keeps no index.
    IndexStandIn monsters(&T.pMonStatsIndex, sgfCompileTxt);
    T.ptLevels = static_cast<LevelsRecord*>(
        DataTablesLoadTable(archive, "levels", LevelsColumns(), &rows, sizeof(LevelsRecord)));
  }
  // Set before the build step, which reads both the rows and their count from T.
  T.nNumLevels = rows;
  char why[160];
  i32 bad = -1;
  if (!DataTablesBuildLevels(why, sizeof(why), &bad)) DataTablesFatal("levels", bad, why, __LINE__);
}

void DataTablesFreeLevels() {
  DataTablesFreeRecords(T.ptLevels);
  T.ptLevels = nullptr;
  T.nNumLevels = 0;
}

LevelsRecord* DataTablesGetLevelsRecord(i32 eLevelID) { return InLevels(eLevelID) ? &T.ptLevels[eLevelID] : nullptr; }
u8 DataTablesGetLevelRain(i32 eLevelID) { return InLevels(eLevelID) ? T.ptLevels[eLevelID].nRain : 0; }
u8 DataTablesGetLevelMud(i32 eLevelID) { return InLevels(eLevelID) ? T.ptLevels[eLevelID].nMud : 0; }
u8 DataTablesGetLevelNoPer(i32 eLevelID) { return InLevels(eLevelID) ? T.ptLevels[eLevelID].nNoPer : 0; }

i32 DataTablesGetLevelMonsterLevel(i32 eLevelID, u8 difficulty, BOOL expansion) {
  // Level 1 is the answer for an unknown level or a difficulty above 2, which also keeps the array
  // index within 0..2.
  if (difficulty >= 3 || !InLevels(eLevelID)) return 1;
  const LevelsRecord& l = T.ptLevels[eLevelID];
  return expansion ? l.nMonLvlEx[difficulty] : l.nMonLvl[difficulty];
}

// Reads leveldefs rows using the row count of levels, so it runs after the two counts have been
// compared.
void DataTablesBuildPortalLevels() {
  i32 count = 0;
  // A first pass counts so that the list can be allocated at its exact size. With portal values in
  // rows 3 and 7 the count is 2 and the second pass stores 3, 7.
  for (i32 r = 0; r < T.nNumLevels; ++r)
    if (T.ptLevelDefs[r].nPortal) ++count;
  gnPortalLevels = count;
  // Without such levels no list is allocated, and the getter reports a count of 0.
  if (count == 0) return;
  gpnPortalLevels = static_cast<i32*>(MEM_ALLOC(static_cast<u32>(count) * 4));
  std::memset(gpnPortalLevels, 0, static_cast<std::size_t>(count) * 4);
  i32 n = 0;
  for (i32 r = 0; r < T.nNumLevels; ++r)
    if (T.ptLevelDefs[r].nPortal) gpnPortalLevels[n++] = r;
}

void DataTablesLoadLevelDefs(HKARCHIVE archive) {
  i32 rows = 0;
  T.ptLevelDefs = static_cast<LevelDefsRecord*>(
      DataTablesLoadTable(archive, "leveldefs", LevelDefsColumns(), &rows, sizeof(LevelDefsRecord)));
  // The same rows as levels, which keeps the count for both.
  if (rows != T.nNumLevels) {
    char why[128];
    std::snprintf(why, sizeof(why), "it holds %d rows, but levels holds %d", rows, T.nNumLevels);
    DataTablesFatal("leveldefs", -1, why, __LINE__);
  }
  DataTablesBuildPortalLevels();
}

// nNumLevels is left alone here, since it belongs to levels.
void DataTablesFreeLevelDefs() {
  DataTablesFreeRecords(T.ptLevelDefs);
  T.ptLevelDefs = nullptr;
  if (gpnPortalLevels) MEM_FREE(gpnPortalLevels);
  gpnPortalLevels = nullptr;
  gnPortalLevels = 0;
}

LevelDefsRecord* DataTablesGetLevelDefsRecord(i32 eLevelID) {
  // Id 0 is accepted here, in contrast to the levels getters. Once levels is freed its count is 0,
  // and this returns null for any id.
  if (!T.ptLevelDefs || eLevelID < 0 || eLevelID >= T.nNumLevels) return nullptr;
  return &T.ptLevelDefs[eLevelID];
}

const i32* DataTablesGetPortalLevels(i32* count) {
  if (count) *count = gnPortalLevels;
  return gpnPortalLevels;
}

BOOL WaypointGetLevelFromIndex(u16 wField, i32* level) {
  *level = 0;
  // The value for "no waypoint" must not reach the search, because it would match the first level
  // that has none.
  if (wField >= LEVEL_NO_WAYPOINT || !T.ptLevels) return 0;
  // Starts at 1, as row 0 does not count as a level. If two levels had the same waypoint number,
  // the lower id would win.
  for (i32 r = 1; r < T.nNumLevels; ++r) {
    if (T.ptLevels[r].nWaypoint == wField) {
      *level = r;
      return 1;
    }
  }
  return 0;
}

BOOL WaypointGetIndexFromLevel(i32 eLevelID, u16* wField) {
  *wField = LEVEL_NO_WAYPOINT;
  // The output already holds LEVEL_NO_WAYPOINT at this point, so an unknown level and a level
  // without a waypoint look the same to the caller.
  if (!InLevels(eLevelID)) return 0;
  *wField = T.ptLevels[eLevelID].nWaypoint;
  return *wField != LEVEL_NO_WAYPOINT;
}

namespace {
// Shared check for testing and setting a bit. A null history or a number of 112 or more halts the
// program, so a level's 255 must be sorted out by the caller beforehand.
const WaypointBit& WaypointEntry(const void* pHistory, u16 wField) {
  if (!pHistory || kWaypointBits.count != MAX_WAYPOINT_FIELDS || wField >= MAX_WAYPOINT_FIELDS) {
    LogPrintf("Waypoint %u of history %p: no such waypoint flag", wField, pHistory);
    ERROR_HALT(__LINE__);
  }
  return kWaypointBits.entries[wField];
}
}  // namespace

u16 WaypointIsActivated(const u16* pHistory, u16 wField) {
  const WaypointBit& e = WaypointEntry(pHistory, wField);
  // Returns the masked bit itself, not 1: an active waypoint 20 gives 16. Test for nonzero and do
  // not compare with 1.
  return pHistory[e.wWord] & e.wMask;
}

void WaypointActivate(u16* pHistory, u16 wField) {
  const WaypointBit& e = WaypointEntry(pHistory, wField);
  // Sets the one bit and keeps the other 15 of the word, so activating a waypoint twice changes
  // nothing. The cast is there because the operands of | are widened to int.
  pHistory[e.wWord] = static_cast<u16>(pHistory[e.wWord] | e.wMask);
}

const WaypointBit* WaypointGetBitTable(i32* count) {
  if (count) *count = kWaypointBits.count;
  return kWaypointBits.entries;
}
