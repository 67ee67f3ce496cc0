/*
 * Loads, checks and serves the generator's tables. A load call reads rows through
 * DataTablesLoadTable with a column list that ties column names to record offsets. For lvltypes,
 * lvlprest and lvlsub a build step then prefixes the file names, the last two also loading maps on
 * request. A build failure comes back as text and a row number, which the load call turns into a
 * fatal error. Preset rows live in the shared sgtDataTables, the other rows in pointers here. Tile
 * blocks need lvltypes loaded first, and map slots must be released while the row count that sized
 * them still stands.
 */
#include "VqCommon/DATATBLS/LevelGen.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DRLG/DrlgPreset.h"
#include "media/VqCMPTile.h"

namespace {

DataTables& T = sgtDataTables;

LvlTypesRecord* sgptDrlgLevelTypeDefs = nullptr;
i32 sgnDrlgLevelTypeDefs = 0;
// One allocation cut into blocks of LEVEL_TYPE_TILE_BLOCK bytes, one per level type: type 3 starts
// at byte 3 * 4096 = 12288. Null means the tiles are not loaded.
u8* sgptLevelTypeTiles = nullptr;
LvlWarpRecord* sgptWarpDefs = nullptr;
i32 sgnWarpDefs = 0;
LvlMazeRecord* sgptMazeDefs = nullptr;
i32 sgnMazeDefs = 0;
LvlSubRecord* sgptTileSubs = nullptr;
i32 sgnTileSubs = 0;
// Indexed by substitution type and holding a row index into sgptTileSubs. It stays null when no
// row has a type above 0.
i32* sgpnTileSubsTypeStart = nullptr;
i32 sgnTileSubsTypes = 0;  // entries of the type map: the largest type + 1
// One slot per lvlsub row, under the row's own index. The slot of a row whose map was skipped
// stays null.
PresetMapFile** sgpptSubsFiles = nullptr;
// Six slots per lvlprest row, row after row: file f of row r sits at r * NUM_LVLPREST_FILES + f.
PresetMapFile** sgpptPresetFiles = nullptr;

// The column lists keep bare char pointers into these strings. A deque does not move its elements
// when it grows at the end, so earlier pointers stay valid; a vector would move the strings and
// leave the pointers dangling.
std::deque<std::string>& Names() {
  static std::deque<std::string> names;
  return names;
}
const char* Name(const std::string& name) { return Names().emplace_back(name).c_str(); }

void Add(std::vector<DataTableColumn>* c, const char* name, u32 type, u32 size, u32 offset) {
  c->push_back({name, type, size, offset, nullptr});
}
// Builds numbered columns for an i32 array. With stem "Prob", first 0 and count 5 it gives Prob0
// at offset up to Prob4 at offset + 16.
void AddInts(std::vector<DataTableColumn>* c, const char* stem, i32 first, i32 count, u32 offset) {
  for (i32 i = 0; i < count; ++i)
    Add(c, Name(stem + std::to_string(first + i)), EXCEL_TYPE_INT, 0, offset + static_cast<u32>(i) * 4);
}
// Closes a list with its end marker, so it has to be the last entry added.
void End(std::vector<DataTableColumn>* c) { Add(c, "end", EXCEL_TYPE_END, 0, 0); }

const DataTableColumn* LvlTypesColumns() {
  // Built on the first call and kept for the life of the program, so the pointer returned from
  // data() stays good and a reload does not add the built names again.
  static const std::vector<DataTableColumn> columns = [] {
    std::vector<DataTableColumn> c;
    // Column names count from 1 while the array counts from 0, and each field takes 59 characters
    // plus a terminator: "File 1" is at offset 0, "File 2" at 60 and "File 32" at 1860, just below
    // nAct at 1920.
    for (i32 i = 0; i < NUM_LVLTYPE_FILES; ++i)
      Add(&c, Name("File " + std::to_string(i + 1)), EXCEL_TYPE_ASCII, TILE_NAME_CHARS,
          offsetof(LvlTypesRecord, szFile) + static_cast<u32>(i) * (TILE_NAME_CHARS + 1));
    Add(&c, "Act", EXCEL_TYPE_BYTE, 0, offsetof(LvlTypesRecord, nAct));
    Add(&c, "Expansion", EXCEL_TYPE_INT, 0, offsetof(LvlTypesRecord, nExpansion));
    End(&c);
    return c;
  }();
  return columns.data();
}

#define LP(name, field) Add(&c, name, EXCEL_TYPE_INT, 0, offsetof(LvlPrestRecord, field))
const DataTableColumn* LvlPrestColumns() {
  static const std::vector<DataTableColumn> columns = [] {
    std::vector<DataTableColumn> c;
    LP("Def", nDef);
    LP("LevelId", nLevelId);
    LP("Populate", nPopulate);
    LP("Logicals", nLogicals);
    LP("Outdoors", nOutdoors);
    LP("Animate", nAnimate);
    LP("KillEdge", nKillEdge);
    LP("FillBlanks", nFillBlanks);
    LP("Expansion", nExpansion);
    LP("SizeX", nSizeX);
    LP("SizeY", nSizeY);
    LP("AutoMap", nAutoMap);
    LP("Scan", nScan);
    LP("Pops", nPops);
    LP("PopPad", nPopPad);
    LP("Files", nFiles);
    // Here the names have no space before the number ("File1"), unlike the "File 1" of lvltypes.
    // The offsets advance by 60 bytes in the same way.
    for (i32 i = 0; i < NUM_LVLPREST_FILES; ++i)
      Add(&c, Name("File" + std::to_string(i + 1)), EXCEL_TYPE_ASCII, TILE_NAME_CHARS,
          offsetof(LvlPrestRecord, szFile) + static_cast<u32>(i) * (TILE_NAME_CHARS + 1));
    LP("Zi1Mask", nZi1Mask);
    End(&c);
    return c;
  }();
  return columns.data();
}
#undef LP

#define LW(name, field) Add(&c, name, EXCEL_TYPE_INT, 0, offsetof(LvlWarpRecord, field))
const DataTableColumn* LvlWarpColumns() {
  static const std::vector<DataTableColumn> columns = [] {
    std::vector<DataTableColumn> c;
    LW("Id", nId);
    LW("SelectX", nSelectX);
    LW("SelectY", nSelectY);
    LW("SelectDX", nSelectDX);
    LW("SelectDY", nSelectDY);
    LW("ExitWalkX", nExitWalkX);
    LW("ExitWalkY", nExitWalkY);
    LW("OffsetX", nOffsetX);
    LW("OffsetY", nOffsetY);
    LW("LitVersion", nLitVersion);
    LW("Tiles", nTiles);
    Add(&c, "Direction", EXCEL_TYPE_ASCII, 1, offsetof(LvlWarpRecord, szDirection));
    End(&c);
    return c;
  }();
  return columns.data();
}
#undef LW

const DataTableColumn* LvlMazeColumns() {
  static const std::vector<DataTableColumn> columns = [] {
    std::vector<DataTableColumn> c;
    Add(&c, "Level", EXCEL_TYPE_INT, 0, offsetof(LvlMazeRecord, nLevel));
    // The three columns fill nRooms[0], [1] and [2], which lie 4 bytes apart.
    Add(&c, "Rooms", EXCEL_TYPE_INT, 0, offsetof(LvlMazeRecord, nRooms));
    Add(&c, "Rooms(N)", EXCEL_TYPE_INT, 0, offsetof(LvlMazeRecord, nRooms) + 4);
    Add(&c, "Rooms(H)", EXCEL_TYPE_INT, 0, offsetof(LvlMazeRecord, nRooms) + 8);
    Add(&c, "SizeX", EXCEL_TYPE_INT, 0, offsetof(LvlMazeRecord, nSizeX));
    Add(&c, "SizeY", EXCEL_TYPE_INT, 0, offsetof(LvlMazeRecord, nSizeY));
    Add(&c, "Merge", EXCEL_TYPE_INT, 0, offsetof(LvlMazeRecord, nMerge));
    End(&c);
    return c;
  }();
  return columns.data();
}

const DataTableColumn* LvlSubColumns() {
  static const std::vector<DataTableColumn> columns = [] {
    std::vector<DataTableColumn> c;
    Add(&c, "Type", EXCEL_TYPE_INT, 0, offsetof(LvlSubRecord, nType));
    Add(&c, "File", EXCEL_TYPE_ASCII, TILE_NAME_CHARS, offsetof(LvlSubRecord, szFile));
    Add(&c, "CheckAll", EXCEL_TYPE_INT, 0, offsetof(LvlSubRecord, nCheckAll));
    Add(&c, "BordType", EXCEL_TYPE_INT, 0, offsetof(LvlSubRecord, nBordType));
    Add(&c, "Zi1Mask", EXCEL_TYPE_INT, 0, offsetof(LvlSubRecord, nZi1Mask));
    Add(&c, "GridSize", EXCEL_TYPE_INT, 0, offsetof(LvlSubRecord, nGridSize));
    // Each call covers five neighbouring columns, Prob0 to Prob4 and likewise for Trials and Max.
    // abState has no column, so no cell of the table reaches it.
    AddInts(&c, "Prob", 0, NUM_LVLSUB_THEMES, offsetof(LvlSubRecord, nProb));
    AddInts(&c, "Trials", 0, NUM_LVLSUB_THEMES, offsetof(LvlSubRecord, nTrials));
    AddInts(&c, "Max", 0, NUM_LVLSUB_THEMES, offsetof(LvlSubRecord, nMax));
    Add(&c, "Expansion", EXCEL_TYPE_INT, 0, offsetof(LvlSubRecord, nExpansion));
    End(&c);
    return c;
  }();
  return columns.data();
}

// The name of a field as the log shows it, read within its field.
std::string FieldText(const char* field) { return std::string(field, strnlen(field, TILE_NAME_CHARS + 1)); }

// A file-name field into a tile path, or false with the column and name.
bool Prefix(char* field, const char* column, char* why, u32 whySize) {
  if (DataTablesPrefixTilePath(field)) return true;
  // The precision in the format bounds how much of the name is copied, and FieldText stops at the
  // field's end even when the name has no terminator.
  std::snprintf(why, whySize, "column %s: its file name \"%.60s\" is longer than %d characters", column,
                FieldText(field).c_str(), TILE_NAME_SHORT_CHARS);
  return false;
}

// Whether rows of the expansion count: asked once per use.
bool ExpansionMissing() { return !SysIsExpansionInstalled(); }

// A level type's block of slots is its set of tile files. The codec logs why
// a file is refused; a level type without its tiles ends the load.
static_assert(sizeof(TileFileSet) <= LEVEL_TYPE_TILE_BLOCK);
// The block is used as a TileFileSet in place, which the size assertion above makes possible. The
// caller passes the same block for each file of a level type.
void LoadTileFile(void** slots, const char* path, i32 row) {
  if (!VqCMPTileFileLoad(reinterpret_cast<TileFileSet*>(slots), path))
    DataTablesFatal("lvltypes", row, ("the tile file " + std::string(path) + " cannot be loaded").c_str(), __LINE__);
}

// The checked way to a row for the accessors below. A bad index is treated as a programming error:
// it is logged and the program halts, so callers need no null check.
LvlTypesRecord& LevelType(i32 levelType) {
  if (!sgptDrlgLevelTypeDefs) {
    LogPrintf("Data table lvltypes: level type %d asked for before the table is loaded", levelType);
    ERROR_HALT(__LINE__);
  }
  if (levelType < 0 || levelType >= sgnDrlgLevelTypeDefs) {
    LogPrintf("Data table lvltypes: level type %d lies outside its %d rows", levelType, sgnDrlgLevelTypeDefs);
    ERROR_HALT(__LINE__);
  }
  return sgptDrlgLevelTypeDefs[levelType];
}

// Takes the address of the slot pointer so that it can null it, which makes a second call do
// nothing. The count must be the one the slots were allocated with, or maps are missed or memory
// past the array is read.
void FreeSlots(PresetMapFile*** slots, i32 count) {
  if (!*slots) return;
  for (i32 i = 0; i < count; ++i) PresetReleaseMapFile(&(*slots)[i]);
  MEM_FREE(*slots);
  *slots = nullptr;
}

// Slots start as null, meaning no map loaded. A count of 0 still gets room for one pointer, since
// a null array is what the other functions read as "maps not loaded".
PresetMapFile** NewSlots(i32 count) {
  std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 1) * sizeof(PresetMapFile*);
  auto* slots = static_cast<PresetMapFile**>(MEM_ALLOC(static_cast<u32>(bytes)));
  std::memset(slots, 0, bytes);
  return slots;
}

}  // namespace

const LvlTypesRecord* DataTablesGetLvlTypesRows(i32* count) {
  // The count pointer is optional in these row getters. Before a load and after a free they give a
  // null pointer and a count of 0.
  if (count) *count = sgnDrlgLevelTypeDefs;
  return sgptDrlgLevelTypeDefs;
}
const LvlWarpRecord* DataTablesGetLvlWarpRows(i32* count) {
  if (count) *count = sgnWarpDefs;
  return sgptWarpDefs;
}
const LvlMazeRecord* DataTablesGetLvlMazeRows(i32* count) {
  if (count) *count = sgnMazeDefs;
  return sgptMazeDefs;
}
const LvlSubRecord* DataTablesGetLvlSubRows(i32* count) {
  if (count) *count = sgnTileSubs;
  return sgptTileSubs;
}

// Works in place and is meant to run once per loaded name: a second pass would put the folder in
// front again.
bool DataTablesPrefixTilePath(char* name) {
  std::size_t length = strnlen(name, TILE_NAME_CHARS + 1);
  // The folder is 17 characters and the separator 1, so 41 + 18 = 59 just fills the field with its
  // terminator. A field without a terminator measures 60 and is refused here too, before anything
  // is changed.
  if (length > static_cast<std::size_t>(TILE_NAME_SHORT_CHARS)) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (name[i] == '/') name[i] = '\\';
  // Names of one character or none, such as the "0" that ends a tile list, stay as they are,
  // because later code compares against them or tests their length.
  if (length < 2) return true;
  char joined[TILE_NAME_CHARS + 1];
  // Joined in a separate buffer because source and destination would overlap in the field itself.
  int n = std::snprintf(joined, sizeof(joined), "%s\\%s", TILE_FOLDER, name);
  if (n < 0 || n > TILE_NAME_CHARS) return false;
  // The extra byte copies the terminator along with the path.
  std::memcpy(name, joined, static_cast<std::size_t>(n) + 1);
  return true;
}

// ---- level types ------------------------------------------------------------------

bool DataTablesBuildLvlTypes(LvlTypesRecord* rows, i32 count, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  // The rows become the current table before they are checked, so after a failure the free
  // function still finds them.
  sgptDrlgLevelTypeDefs = rows;
  sgnDrlgLevelTypeDefs = rows ? count : 0;
  for (i32 r = 0; r < sgnDrlgLevelTypeDefs; ++r) {
    for (i32 f = 0; f < NUM_LVLTYPE_FILES; ++f) {
      // Prefixing covers the whole row, including names behind the "0" that ends the list, so one
      // overlong name there also fails the build.
      if (Prefix(sgptDrlgLevelTypeDefs[r].szFile[f], ("File " + std::to_string(f + 1)).c_str(), why, whySize))
        continue;
      *badRow = r;
      return false;
    }
  }
  return true;
}

void DataTablesLoadLvlTypes(HKARCHIVE archive) {
  i32 rows = 0;
  auto* records = static_cast<LvlTypesRecord*>(
      DataTablesLoadTable(archive, "lvltypes", LvlTypesColumns(), &rows, sizeof(LvlTypesRecord)));
  char why[192];
  i32 bad = -1;
  if (!DataTablesBuildLvlTypes(records, rows, why, sizeof(why), &bad)) DataTablesFatal("lvltypes", bad, why, __LINE__);
}

void DataTablesFreeLvlTypes() {
  DataTablesFreeRecords(sgptDrlgLevelTypeDefs);
  sgptDrlgLevelTypeDefs = nullptr;
  sgnDrlgLevelTypeDefs = 0;
}

i32 DataTablesGetLvlTypesCount() { return sgnDrlgLevelTypeDefs; }

LvlTypesRecord* DataTablesGetLvlTypesRecord(i32 levelType) { return &LevelType(levelType); }

// An index outside the table halts the program in LevelType; it does not answer false.
BOOL DataTablesLvlTypeIsInAct(i32 levelType, u8 act) { return LevelType(levelType).nAct == act; }

void DataTablesGetLvlTypeFile(i32 levelType, i32 n, char* out) {
  const LvlTypesRecord& t = LevelType(levelType);
  // Cleared before the range check on n, so the caller gets an empty string for a file number
  // outside 0..31. The level type itself has already been checked by then.
  out[0] = 0;
  if (n < 0 || n >= NUM_LVLTYPE_FILES) return;
  std::string name = FieldText(t.szFile[n]);
  std::memcpy(out, name.c_str(), name.size() + 1);
}

// Must follow DataTablesLoadLvlTypes, which supplies both the row count that sizes the blocks and
// the prefixed paths read here. The archive argument is not used.
void DataTablesLoadLevelTypeTiles(HKARCHIVE) {
  if (!sgptDrlgLevelTypeDefs) {
    LogPrintf("Data table lvltypes: its tile files asked for before the table is loaded");
    ERROR_HALT(__LINE__);
  }
  std::size_t bytes = static_cast<std::size_t>(sgnDrlgLevelTypeDefs) * LEVEL_TYPE_TILE_BLOCK;
  // An empty table still allocates one byte, which keeps the pointer non-null and so marks the
  // tiles as loaded.
  sgptLevelTypeTiles = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes ? bytes : 1)));
  // The blocks are cleared before the first file is loaded, so a level type that loads no files
  // has a block of zeros.
  std::memset(sgptLevelTypeTiles, 0, bytes);
  const bool noExpansion = ExpansionMissing();
  for (i32 r = 0; r < sgnDrlgLevelTypeDefs; ++r) {
    const LvlTypesRecord& t = sgptDrlgLevelTypeDefs[r];
    for (i32 f = 0; f < NUM_LVLTYPE_FILES; ++f) {
      std::string name = FieldText(t.szFile[f]);
      // The list ends at a "0" that the prefix step left untouched. A row with two names followed
      // by "0" loads two files and ignores whatever stands behind.
      if (name == "0") break;
      // The flag belongs to the row, so without the expansion none of its files are loaded. The
      // block still exists, zeroed, and the other level types keep their place.
      if (noExpansion && t.nExpansion) continue;
      LoadTileFile(DataTablesGetLevelTypeTiles(r), name.c_str(), r);
    }
  }
}

void DataTablesFreeLevelTypeTiles() {
  if (sgptLevelTypeTiles) MEM_FREE(sgptLevelTypeTiles);
  sgptLevelTypeTiles = nullptr;
}

// Unlike the row accessors, this answers null for a bad index and does not halt, so the caller has
// to test the result.
void** DataTablesGetLevelTypeTiles(i32 levelType) {
  if (!sgptLevelTypeTiles || levelType < 0 || levelType >= sgnDrlgLevelTypeDefs) return nullptr;
  return reinterpret_cast<void**>(sgptLevelTypeTiles + static_cast<std::size_t>(levelType) * LEVEL_TYPE_TILE_BLOCK);
}

// ---- preset maps ------------------------------------------------------------------

bool DataTablesBuildLvlPrest(BOOL tileFlag, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  // Allocated on the first build with the tile flag and reused by a later one. Without the flag
  // the array stays null and DataTablesGetLvlPrestFiles returns null.
  if (tileFlag && !sgpptPresetFiles) sgpptPresetFiles = NewSlots(T.nNumLvlPrest * NUM_LVLPREST_FILES);
  const bool noExpansion = ExpansionMissing();
  for (i32 r = 0; r < T.nNumLvlPrest; ++r) {
    LvlPrestRecord& p = T.ptLvlPrest[r];
    // A skipped row keeps its names short and its slots null, but it stays in the table, so row
    // indexes are the same with and without the expansion.
    if (noExpansion && p.nExpansion) continue;
    for (i32 f = 0; f < NUM_LVLPREST_FILES; ++f) {
      if (!Prefix(p.szFile[f], ("File" + std::to_string(f + 1)).c_str(), why, whySize)) {
        *badRow = r;
        return false;
      }
      // After prefixing, a real name is well over 2 characters, while an empty field or a "0" is
      // still shorter. Those leave their slot null.
      if (tileFlag && std::strlen(p.szFile[f]) >= 2) {
        // With six files per row, file index 2 of row 3 uses slot 3 * 6 + 2 = 20.
        PresetMapFile** slot = &sgpptPresetFiles[r * NUM_LVLPREST_FILES + f];
        char map[256];
        // On failure the map buffer holds the text that goes into the message.
        if (!PresetTryGetMapFile(slot, nullptr, p.szFile[f], map, sizeof(map))) {
          *badRow = r;
          std::snprintf(why, whySize, "column File%d: its map %s", f + 1, map);
          return false;
        }
        // The region a map covers is the definition's size when it has one.
        if (p.nSizeX != 0 && p.nSizeY != 0 && ((*slot)->nSizeX != p.nSizeX || (*slot)->nSizeY != p.nSizeY)) {
          *badRow = r;
          std::snprintf(why, whySize, "column File%d: its map %s: size %d x %d, not the definition's %d x %d", f + 1,
                        p.szFile[f], (*slot)->nSizeX, (*slot)->nSizeY, p.nSizeX, p.nSizeY);
          return false;
        }
      }
    }
  }
  return true;
}

void DataTablesLoadLvlPrest(HKARCHIVE archive, BOOL tileFlag) {
  i32 rows = 0;
  // Rows and count go into the shared structure first, because the build step takes no rows as
  // arguments and reads them from there.
  T.ptLvlPrest = static_cast<LvlPrestRecord*>(
      DataTablesLoadTable(archive, "lvlprest", LvlPrestColumns(), &rows, sizeof(LvlPrestRecord)));
  T.nNumLvlPrest = rows;
  char why[192];
  i32 bad = -1;
  if (!DataTablesBuildLvlPrest(tileFlag, why, sizeof(why), &bad)) DataTablesFatal("lvlprest", bad, why, __LINE__);
}

void DataTablesFreeLvlPrest() {
  // The slots go first: their number comes from nNumLvlPrest, which is set to 0 below.
  FreeSlots(&sgpptPresetFiles, T.nNumLvlPrest * NUM_LVLPREST_FILES);
  DataTablesFreeRecords(T.ptLvlPrest);
  T.ptLvlPrest = nullptr;
  T.nNumLvlPrest = 0;
}

// The index is a row number, not the value of the Def column. A bad index or an unloaded table
// gives null.
LvlPrestRecord* DataTablesGetLvlPrestRecord(i32 index) {
  if (!T.ptLvlPrest || index < 0 || index >= T.nNumLvlPrest) return nullptr;
  return &T.ptLvlPrest[index];
}

LvlPrestRecord* DataTablesGetLvlPrestForLevel(i32 levelId) {
  // The first row wins when several name the same level. The pointer test in the loop condition
  // makes an unloaded table give null.
  for (i32 r = 0; T.ptLvlPrest && r < T.nNumLvlPrest; ++r)
    if (T.ptLvlPrest[r].nLevelId == levelId) return &T.ptLvlPrest[r];
  return nullptr;
}

PresetMapFile** DataTablesGetLvlPrestFiles(i32 index) {
  // A non-null result points to the first of the row's six slots, and each of those can still be
  // null.
  if (!sgpptPresetFiles || index < 0 || index >= T.nNumLvlPrest) return nullptr;
  return &sgpptPresetFiles[index * NUM_LVLPREST_FILES];
}

// ---- warps and mazes ------------------------------------------------------------------

void DataTablesLoadLvlWarp(HKARCHIVE archive) {
  // The table has no file names to prefix, so there is no build step and the loader writes the
  // count directly.
  sgptWarpDefs = static_cast<LvlWarpRecord*>(
      DataTablesLoadTable(archive, "lvlwarp", LvlWarpColumns(), &sgnWarpDefs, sizeof(LvlWarpRecord)));
}

void DataTablesFreeLvlWarp() {
  DataTablesFreeRecords(sgptWarpDefs);
  sgptWarpDefs = nullptr;
  sgnWarpDefs = 0;
}

i32 DataTablesGetLvlWarpCount() { return sgnWarpDefs; }

LvlWarpRecord* DataTablesGetLvlWarpRecord(i32 warpId, char direction) {
  for (i32 r = 0; sgptWarpDefs && r < sgnWarpDefs; ++r) {
    LvlWarpRecord& w = sgptWarpDefs[r];
    // 'b' is a wildcard on both sides: asking for 'b' takes the first row with the id, and a row
    // marked 'b' answers any direction. Asking for 'l' passes over a row marked 'r'. Row order
    // therefore decides between several matches.
    if (w.nId == warpId && (direction == 'b' || w.szDirection[0] == 'b' || w.szDirection[0] == direction)) return &w;
  }
  LogPrintf("Data table lvlwarp: no warp %d for the direction '%c'", warpId, direction);
  // Nothing is returned behind this point, so the function depends on the halt not coming back.
  // The maze lookup below does the same.
  ERROR_HALT(__LINE__);
}

void DataTablesLoadLvlMaze(HKARCHIVE archive) {
  sgptMazeDefs = static_cast<LvlMazeRecord*>(
      DataTablesLoadTable(archive, "lvlmaze", LvlMazeColumns(), &sgnMazeDefs, sizeof(LvlMazeRecord)));
}

void DataTablesFreeLvlMaze() {
  DataTablesFreeRecords(sgptMazeDefs);
  sgptMazeDefs = nullptr;
  sgnMazeDefs = 0;
}

i32 DataTablesGetLvlMazeCount() { return sgnMazeDefs; }

LvlMazeRecord* DataTablesGetLvlMazeRecord(i32 levelId) {
  for (i32 r = 0; sgptMazeDefs && r < sgnMazeDefs; ++r)
    if (sgptMazeDefs[r].nLevel == levelId) return &sgptMazeDefs[r];
  LogPrintf("Data table lvlmaze: no maze for level %d", levelId);
  ERROR_HALT(__LINE__);
}

// ---- tile substitutions ------------------------------------------------------------------

bool DataTablesBuildLvlSub(LvlSubRecord* rows, i32 count, BOOL loadMaps, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  // The old map is dropped first, so calling with null rows leaves no map pointing into a
  // forgotten table.
  if (sgpnTileSubsTypeStart) MEM_FREE(sgpnTileSubsTypeStart);
  sgpnTileSubsTypeStart = nullptr;
  sgnTileSubsTypes = 0;
  sgptTileSubs = rows;
  sgnTileSubs = rows ? count : 0;
  // Starting at 0 means negative types never raise it, and a table with no type above 0 gets no
  // map at all.
  i32 largest = 0;
  for (i32 r = 0; r < sgnTileSubs; ++r) {
    // The type map has an entry for every type up to the largest.
    if (sgptTileSubs[r].nType > MAX_LVLSUB_TYPE) {
      *badRow = r;
      std::snprintf(why, whySize, "column Type: its type %d lies above %d", sgptTileSubs[r].nType, MAX_LVLSUB_TYPE);
      return false;
    }
    if (sgptTileSubs[r].nType > largest) largest = sgptTileSubs[r].nType;
  }
  // Rows with types 0, 0, 1, 1, 2 give largest 2 and a map of three entries: 0, 2, 4.
  if (largest > 0) {
    // Entry t: the first row of the last run of type t.
    sgnTileSubsTypes = largest + 1;
    std::size_t bytes = static_cast<std::size_t>(sgnTileSubsTypes) * sizeof(i32);
    sgpnTileSubsTypeStart = static_cast<i32*>(MEM_ALLOC(static_cast<u32>(bytes)));
    std::memset(sgpnTileSubsTypeStart, 0, bytes);
    // Starting from type 0 lets leading rows of type 0 pass without a write; the zeroed entry 0
    // already names row 0.
    i32 last = 0;
    for (i32 r = 0; r < sgnTileSubs; ++r) {
      i32 type = sgptTileSubs[r].nType;
      if (type == last) continue;
      // A negative type has no entry, but it still becomes the last type seen and so ends the run
      // before it.
      if (type >= 0) sgpnTileSubsTypeStart[type] = r;
      last = type;
    }
  }
  if (loadMaps && !sgpptSubsFiles) sgpptSubsFiles = NewSlots(sgnTileSubs);
  const bool noExpansion = ExpansionMissing();
  for (i32 r = 0; r < sgnTileSubs; ++r) {
    LvlSubRecord& s = sgptTileSubs[r];
    // Prefixed before the expansion test, so unlike lvlprest the names of skipped rows are checked
    // and changed too.
    if (!Prefix(s.szFile, "File", why, whySize)) {
      *badRow = r;
      return false;
    }
    if ((noExpansion && s.nExpansion) || !loadMaps) continue;
    char map[256];
    // The slot has the row's own index, so files and records can be walked side by side.
    if (!PresetTryGetMapFile(&sgpptSubsFiles[r], nullptr, s.szFile, map, sizeof(map))) {
      *badRow = r;
      std::snprintf(why, whySize, "column File: its map %s", map);
      return false;
    }
    // A map that loads but has no clusters is refused as well, with the row reported like a failed
    // load.
    if (sgpptSubsFiles[r]->nClusters == 0) {
      *badRow = r;
      std::snprintf(why, whySize, "column File: its map %s holds no clusters", s.szFile);
      return false;
    }
  }
  return true;
}

void DataTablesLoadLvlSub(HKARCHIVE archive, BOOL tileFlag, BOOL gameTypeFlag) {
  i32 rows = 0;
  auto* records = static_cast<LvlSubRecord*>(
      DataTablesLoadTable(archive, "lvlsub", LvlSubColumns(), &rows, sizeof(LvlSubRecord)));
  char why[192];
  i32 bad = -1;
  // Either flag is enough to have the maps loaded; with neither, the rows and the type map are
  // built and the slot array stays null.
  if (!DataTablesBuildLvlSub(records, rows, tileFlag || gameTypeFlag, why, sizeof(why), &bad))
    DataTablesFatal("lvlsub", bad, why, __LINE__);
}

void DataTablesFreeLvlSub() {
  // Both steps here need sgnTileSubs, and the state of each row has to be freed while the row
  // itself still exists. The records and the count therefore go last.
  FreeSlots(&sgpptSubsFiles, sgnTileSubs);
  for (i32 r = 0; sgptTileSubs && r < sgnTileSubs; ++r) DrlgTileSubFreeState(&sgptTileSubs[r]);
  DataTablesFreeRecords(sgptTileSubs);
  sgptTileSubs = nullptr;
  sgnTileSubs = 0;
  if (sgpnTileSubsTypeStart) MEM_FREE(sgpnTileSubsTypeStart);
  sgpnTileSubsTypeStart = nullptr;
  sgnTileSubsTypes = 0;
}

i32 DataTablesGetLvlSubCount() { return sgnTileSubs; }

const i32* DataTablesGetLvlSubTypeStarts(i32* count) {
  if (count) *count = sgnTileSubsTypes;
  return sgpnTileSubsTypeStart;
}

PresetMapFile** DataTablesGetLvlSubFiles() { return sgpptSubsFiles; }

LvlSubRecord* DataTablesGetLvlSubRecord(i32 type) {
  // The map pointer is tested as well, because a table whose types are 0 or below has rows but no
  // map. In that case even type 0 halts.
  if (type < 0 || !sgptTileSubs || !sgpnTileSubsTypeStart || type >= sgnTileSubsTypes) {
    LogPrintf("Data table lvlsub: substitution type %d lies outside the types 0..%d of its %d rows", type,
              sgnTileSubsTypes - 1, sgnTileSubs);
    ERROR_HALT(__LINE__);
  }
  // The map gives the first row of a run. The rest of the type's rows follow it directly, so a
  // caller can walk on while nType stays the same.
  return &sgptTileSubs[sgpnTileSubsTypeStart[type]];
}
