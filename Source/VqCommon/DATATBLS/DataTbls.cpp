#include "VqCommon/DATATBLS/DataTbls.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "VqCommon/DATATBLS/Affixes.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/Automap.h"
#include "VqCommon/DATATBLS/Belts.h"
#include "VqCommon/DATATBLS/Books.h"
#include "VqCommon/DATATBLS/CharStats.h"
#include "VqCommon/DATATBLS/CubeMain.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "VqCommon/DATATBLS/Formula.h"
#include "VqCommon/DATATBLS/Gems.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"
#include "VqCommon/DATATBLS/Inventory.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "media/VqCMPTileCache.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/ItemTypes.h"
#include "VqCommon/DATATBLS/Hireling.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonSounds.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/MonTypes.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/DATATBLS/PathField.h"
#include "VqCommon/DATATBLS/QualityItems.h"
#include "VqCommon/DATATBLS/Sets.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/States.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DATATBLS/Tokens.h"
#include "VqCommon/DATATBLS/TreasureClass.h"
#include "VqCommon/DATATBLS/UniqueItems.h"

DataTables sgtDataTables{};
DataTables* sgptDataTables = &sgtDataTables;
BOOL sgfCompileTxt = 0;

namespace {

// The twin's row count, ahead of the records.
constexpr u32 kTwinHeader = 4;
// The largest formula-code buffer: the largest signed 32-bit value.
constexpr i64 kCodeLimit = 2147483647;

// "<folder>\<name><extension>", refused when it does not fit a path.
std::string TablePath(const char* name, const char* extension) {
  char path[PLAT_MAX_PATH];
  int n = std::snprintf(path, sizeof(path), "%s\\%s%s", DATATBLS_FOLDER, name, extension);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof(path))
    DataTablesFatal(name, -1, "the table name is too long", __LINE__);
  return path;
}

// Writes bytes as a file under the working folder (a temporary file renamed
// over the old one), creating its folders; fatal with the path when it fails.
void WriteWorkingFile(const std::string& gamePath, const void* data, std::size_t size) {
  std::string host = PlatPathToHost(gamePath.c_str());
  if (!FileCreateDirectoryTree(gamePath.c_str()) || host.empty() || !PlatFileWriteAtomic(host.c_str(), data, size)) {
    DataTablesFatalText(__LINE__, "Data tables: cannot write the twin %s (%s, error %u)", gamePath.c_str(),
                        host.empty() ? "?" : host.c_str(), PlatGetLastError());
  }
}

// Reads a file under the working folder whole into a MemAlloc block (with the
// same spare bytes as ArchiveLoadFile); null when it cannot be read.
void* ReadWorkingFile(const std::string& gamePath, u32* size) {
  *size = 0;
  std::string host = PlatPathToHost(gamePath.c_str());
  std::vector<u8> bytes;
  if (host.empty() || !PlatFileReadAll(host.c_str(), &bytes)) {
    LogPrintf("Error opening file: %s", gamePath.c_str());
    return nullptr;
  }
  if (bytes.size() > 0x7FFFFFFFu) {
    LogPrintf("Error reading file: %s is too large", gamePath.c_str());
    return nullptr;
  }
  u8* buffer = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes.size() + 800)));
  if (!bytes.empty()) std::memcpy(buffer, bytes.data(), bytes.size());
  std::memset(buffer + bytes.size(), 0, 800);
  *size = static_cast<u32>(bytes.size());
  return buffer;
}

// The text of a table: "leveldefs" has none of its own and reads "levels".
const char* TextName(const char* name) { return strcasecmp(name, "leveldefs") == 0 ? "levels" : name; }

// A text of one complete header row and nothing after it.
bool HeaderOnly(const void* text, u32 size) {
  const char* t = static_cast<const char*>(text);
  const void* cr = size ? std::memchr(t, '\r', size) : nullptr;
  return cr && static_cast<const char*>(cr) + 2 == t + size && static_cast<const char*>(cr)[1] == '\n';
}

// The compile step: text -> records -> twin. With mayBeEmpty a text of its
// header row alone is a table of no rows.
void CompileTable(HKARCHIVE archive, const char* name, const DataTableColumn* columns, u32 recordSize,
                  bool mayBeEmpty) {
  const char* textName = TextName(name);
  u32 size = 0;
  void* text = DataTablesReadTxt(archive, textName, ".txt", &size, __FILE__, __LINE__);
  if (!text)
    DataTablesFatal(name, -1, ("its text " + TablePath(textName, ".txt") + " cannot be read").c_str(), __LINE__);
  if (mayBeEmpty && HeaderOnly(text, size)) {
    MEM_FREE(text);
    DataTablesWriteBin((std::string(name) + ".bin").c_str(), nullptr, 0, 0);
    return;
  }
  ExcelTable* table = ExcelTableParse(text, size);
  if (!table) DataTablesFatal(name, -1, "its text has no complete header row or no data row", __LINE__);
  i32 rows = ExcelTableGetRowCount(table);
  u64 bytes = static_cast<u64>(rows) * recordSize;
  if (rows < 0 || bytes > 0x7FFFFFF0u - kTwinHeader) DataTablesFatal(name, -1, "its text has too many rows", __LINE__);
  void* records = nullptr;
  if (rows > 0) {
    records = MEM_ALLOC(static_cast<u32>(bytes));
    std::memset(records, 0, bytes);
    if (!ExcelTableFillRecords(table, columns, records, rows, static_cast<i32>(recordSize)))
      DataTablesFatal(name, -1, "its text does not fit its columns", __LINE__);
  }
  ExcelTableFree(table);
  DataTablesWriteBin((std::string(name) + ".bin").c_str(), records, static_cast<u32>(bytes), static_cast<u32>(rows));
  if (records) MEM_FREE(records);
}

}  // namespace

void DataTablesFatal(const char* table, i32 row, const char* reason, int line) {
  if (row >= 0) DataTablesFatalText(line, "Data table %s, row %d: %s", table, row, reason);
  DataTablesFatalText(line, "Data table %s: %s", table, reason);
}

void DataTablesFatalText(int line, const char* format, ...) {
  char text[1024];
  va_list ap;
  va_start(ap, format);
  if (std::vsnprintf(text, sizeof(text), format, ap) < 0) text[0] = 0;
  va_end(ap);
  LogPrintf("%s", text);
  ErrorHaltWithReason(text, "", GetReturnAddress(), line);
}

u32 DataTablesMakeCode(const char* text) {
  char c[4] = {' ', ' ', ' ', ' '};
  for (int i = 0; i < 4 && text && text[i]; ++i) c[i] = text[i];
  return ExcelMakeCode(c[0], c[1], c[2], c[3]);
}

i32 DataTablesCompileFormulaCell(const char* text, u8* field, u8** buffer, i32* used, i32* capacity,
                                 i32 (*function)(const char*), i32 (*arity)(i32),
                                 i32 (*symbol)(const char*, i32*, i32, i32)) {
  i32 offset = -1;
  if (text && *text) {
    u8 code[1024];
    i32 length = FormulaCompile(text, code, sizeof(code), function, arity, symbol);
    if (length > 0) offset = DataTablesAppendCode(buffer, used, capacity, code, length);
  }
  KStore32(field, static_cast<u32>(offset));
  return 0;
}

bool DataTablesCheckFormulaOffsets(const void* records, i32 rows, u32 recordSize, const u32* offsets, i32 count,
                                   i32 codeSize, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  const u8* base = static_cast<const u8*>(records);
  for (i32 r = 0; r < rows; ++r) {
    for (i32 k = 0; k < count; ++k) {
      i32 offset = static_cast<i32>(KLoad32(base + static_cast<std::size_t>(r) * recordSize + offsets[k]));
      if (offset == -1 || (offset >= 0 && offset < codeSize)) continue;
      *badRow = r;
      std::snprintf(why, whySize, "its formula at byte %u holds the offset %d, outside the %d bytes of its code",
                    offsets[k], offset, codeSize);
      return false;
    }
  }
  return true;
}

void DataTablesLoadMonsterTables(HKARCHIVE archive) {
  DataTablesLoadUniqueNames(archive);  // uniquetitle, uniqueprefix, uniquesuffix, uniqueappellation
  DataTablesLoadMonLvl(archive);
  DataTablesLoadTreasureClasses(archive);  // after the item, unique and set tables
  DataTablesLoadMonStats2(archive);        // before monstats, whose "MonStatsEx" names its rows
  DataTablesLoadMonProp(archive);
  DataTablesLoadMonSounds(archive);
  DataTablesLoadMonSeq(archive);  // before monstats, whose skill modes name sequences
  DataTablesLoadMonStats(archive);
  DataTablesLoadMonUMod(archive);
  DataTablesLoadSuperUniques(archive);  // after monstats, whose names its classes are
  DataTablesLoadMonPreset(archive);     // after superuniques and monstats, whose names it places
  DataTablesLoadHireling(archive);
  DataTablesLoadNpc(archive);
  DataTablesLoadMonEquip(archive);  // last: it writes into the monstats rows
}

void DataTablesFreeMonsterTables() {
  DataTablesFreeMonEquip();
  DataTablesFreeNpc();
  DataTablesFreeHireling();
  DataTablesFreeMonPreset();
  DataTablesFreeSuperUniques();
  DataTablesFreeMonUMod();
  DataTablesFreeMonStats();
  DataTablesFreeMonStats2();
  DataTablesFreeMonProp();
  DataTablesFreeMonSounds();
  DataTablesFreeMonSeq();
  DataTablesFreeTreasureClasses();
  DataTablesFreeMonLvl();
  DataTablesFreeUniqueNames();
}

i32 DataTablesLogKeyRepeat(const char* table, const char* column, const void* records, i32 rows, u32 recordSize,
                           u32 offset, u32 width) {
  if (!sgfCompileTxt || !records) return -1;
  const u8* base = static_cast<const u8*>(records);
  for (i32 r = 0; r < rows; ++r) {
    const u8* field = base + static_cast<std::size_t>(r) * recordSize + offset;
    u32 value = width == 2 ? KLoad16(field) : KLoad32(field);
    if (value != static_cast<u32>(r)) {
      LogPrintf("Data table %s, row %d, column %s: the name repeats an earlier row's, so every later row's number "
                "is one lower in the tables that name them",
                table, r, column);
      return r;
    }
  }
  return -1;
}

bool DataTablesCheckTwin(const void* twin, u32 size, u32 recordSize, i32* rows, char* why, u32 whySize) {
  if (rows) *rows = 0;
  if (!twin || size < kTwinHeader) {
    std::snprintf(why, whySize, "the twin holds %u bytes, too few for its row count", size);
    return false;
  }
  u32 count = 0;
  std::memcpy(&count, twin, kTwinHeader);
  u64 need = kTwinHeader + static_cast<u64>(count) * recordSize;
  // The program writes exact twins only: a lowered row count or bytes
  // appended are as wrong as a twin cut short.
  if (count > 0x7FFFFFFFu || size != need) {
    std::snprintf(why, whySize, "the twin holds %u bytes, but %u rows of %u bytes need %llu", size, count,
                  recordSize, static_cast<unsigned long long>(need));
    return false;
  }
  if (rows) *rows = static_cast<i32>(count);
  return true;
}

namespace {

// A twin keeps a name key's values but not its names: the names come from
// the key column of the text beside it, filled as compiling fills them, and
// only when that text numbers the rows exactly as the twin does. Without such
// a text the index stays empty and rows are named by number alone.
void FillNameKeys(HKARCHIVE archive, const char* name, const DataTableColumn* columns, const void* twin, i32 rows,
                  u32 recordSize) {
  for (const DataTableColumn* c = columns; c->nType != EXCEL_TYPE_END; ++c) {
    if (c->nType != EXCEL_TYPE_NAME_KEY_WORD && c->nType != EXCEL_TYPE_NAME_KEY_INT) continue;
    ExcelIndex** target = static_cast<ExcelIndex**>(c->pLink);
    const u32 width = c->nType == EXCEL_TYPE_NAME_KEY_WORD ? 2 : 4;
    if (!target || !*target || (*target)->nCount != 0 || rows == 0 || c->nOffset + width > recordSize) continue;
    const char* textName = TextName(name);
    u32 size = 0;
    void* text = DataTablesReadTxt(archive, textName, ".txt", &size, __FILE__, __LINE__);
    ExcelTable* table = text ? ExcelTableParse(text, size) : nullptr;
    const char* why = nullptr;
    if (!text)
      why = "there is no text beside its twin";
    else if (!table || ExcelTableGetRowCount(table) != rows)
      why = "its text has another number of rows than its twin";
    ExcelIndex* names = ExcelIndexCreate(__FILE__, __LINE__);
    if (!why) {
      std::vector<u32> values(static_cast<std::size_t>(rows), 0);
      const DataTableColumn key[] = {{c->pszName, c->nType, 0, 0, ExcelLinkIndex(&names)},
                                     {"end", EXCEL_TYPE_END, 0, 0, nullptr}};
      if (!ExcelTableFillRecords(table, key, values.data(), rows, sizeof(u32))) why = "its text's keys do not fit";
      const u8* base = static_cast<const u8*>(twin) + kTwinHeader;
      for (i32 r = 0; !why && r < rows; ++r) {
        const u8* field = base + static_cast<std::size_t>(r) * recordSize + c->nOffset;
        if ((width == 2 ? KLoad16(field) : KLoad32(field)) != values[static_cast<std::size_t>(r)])
          why = "its text names its rows otherwise than its twin";
      }
    }
    ExcelTableFree(table);
    if (why)
      LogPrintf("Data table %s, column %s: %s, so its rows are known by number only", name, c->pszName, why);
    else
      std::swap(**target, *names);  // the target is empty: it takes the names, the stand-in the nothing
    ExcelIndexFree(names);
  }
}

void* LoadTable(HKARCHIVE archive, const char* name, const DataTableColumn* columns, i32* rows, u32 recordSize,
                bool mayBeEmpty) {
  if (!name || !columns || recordSize == 0) ERROR_HALT(__LINE__);
  u32 size = 0;
  void* twin = nullptr;
  if (sgfCompileTxt) {
    CompileTable(archive, name, columns, recordSize, mayBeEmpty);
    // The twin just written, not one the file layer might find in an archive.
    twin = ReadWorkingFile(TablePath(name, ".bin"), &size);
  } else {
    twin = DataTablesReadTxt(archive, name, ".bin", &size, __FILE__, __LINE__);
  }
  std::string path = TablePath(name, ".bin");
  if (!twin) DataTablesFatal(name, -1, ("its twin " + path + " cannot be read").c_str(), __LINE__);
  i32 count = 0;
  char why[160];
  if (!DataTablesCheckTwin(twin, size, recordSize, &count, why, sizeof(why)))
    DataTablesFatal(name, -1, (path + ": " + why).c_str(), __LINE__);
  if (rows) *rows = count;
  if (!sgfCompileTxt) FillNameKeys(archive, name, columns, twin, count, recordSize);
  return static_cast<u8*>(twin) + kTwinHeader;
}

}  // namespace

void* DataTablesLoadTable(HKARCHIVE archive, const char* name, const DataTableColumn* columns, i32* rows,
                          u32 recordSize) {
  return LoadTable(archive, name, columns, rows, recordSize, false);
}

void* DataTablesLoadTableOrEmpty(HKARCHIVE archive, const char* name, const DataTableColumn* columns, i32* rows,
                                 u32 recordSize) {
  return LoadTable(archive, name, columns, rows, recordSize, true);
}

void DataTablesFreeRecords(void* records) {
  if (!records) return;
  MEM_FREE(static_cast<u8*>(records) - kTwinHeader);
}

void DataTablesSetBinOnly(BOOL value) { sgfCompileTxt = value ? 0 : 1; }

void DataTablesWriteBin(const char* fileName, const void* records, u32 byteCount, u32 rowCount) {
  std::vector<u8> twin(kTwinHeader + static_cast<std::size_t>(byteCount));
  std::memcpy(twin.data(), &rowCount, kTwinHeader);
  if (byteCount) std::memcpy(twin.data() + kTwinHeader, records, byteCount);
  WriteWorkingFile(TablePath(fileName, ""), twin.data(), twin.size());
}

void* DataTablesReadTxt(HKARCHIVE archive, const char* name, const char* extension, u32* size, const char*, int) {
  if (size) *size = 0;
  std::string path = TablePath(name, extension);
  return ArchiveLoadFile(archive, path.c_str(), size);
}

i32 DataTablesAppendCode(u8** buffer, i32* used, i32* capacity, const void* code, i32 length) {
  if (!buffer || !used || !capacity || length < 0 || (length > 0 && !code)) ERROR_HALT(__LINE__);
  i64 cap = *capacity;
  bool grow = false;
  while (static_cast<i64>(*used) + length >= cap) {
    cap += 1024;
    if (cap >= kCodeLimit) return 0;
    grow = true;
  }
  if (grow) {
    *buffer = static_cast<u8*>(MEM_REALLOC(*buffer, static_cast<u32>(cap)));
    *capacity = static_cast<i32>(cap);
  }
  i32 offset = *used;
  if (length > 0) std::memcpy(*buffer + offset, code, static_cast<std::size_t>(length));
  *used += length;
  return offset;
}

void DataTablesLoadCodeBin(HKARCHIVE archive, const char* codeName, u8** buffer, i32* used, i32* capacity) {
  if (!codeName || !buffer || !used || !capacity) ERROR_HALT(__LINE__);
  std::string path = TablePath(codeName, ".bin");
  u32 size = 0;
  void* code = nullptr;
  if (sgfCompileTxt) {
    // Written even when no formula was compiled, so that the twin read back
    // is this run's and not an older one.
    WriteWorkingFile(path, *buffer, *buffer ? static_cast<std::size_t>(*used) : 0);
    if (*buffer) MEM_FREE(*buffer);
    *buffer = nullptr;
    code = ReadWorkingFile(path, &size);
  } else {
    HKFILE file = nullptr;
    if (FileOpen(path.c_str(), &file)) {
      u32 length = FileGetSize(file, nullptr);
      FileClose(file);
      // An empty code twin is a table without formulas.
      code = length == 0 ? MEM_ALLOC(800) : ArchiveLoadFile(archive, path.c_str(), &size);
    } else {
      LogPrintf("Error opening file: %s", path.c_str());
    }
  }
  if (!code) DataTablesFatal(codeName, -1, ("its formula-code twin " + path + " cannot be read").c_str(), __LINE__);
  *buffer = static_cast<u8*>(code);
  *used = static_cast<i32>(size);
  *capacity = static_cast<i32>(size);
}

u16 DataTablesGetStringIndex(const char* text) {
  u16 id = StringTableGetStringByKey(text ? text : "", nullptr);
  return id == 0 ? DATATBLS_NO_TEXT : id;
}

AnimDataTable* DataTablesGetAnimData() { return sgtDataTables.pAnimData; }

// ---- load and free order ------------------------------------------------------------

namespace {

struct LoadStep {
  const char* what;
  void (*load)(HKARCHIVE archive, BOOL tileFlag, BOOL gameTypeFlag);
};

void LoadCodeListsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadCodeLists(archive); }
void LoadItemTypesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadItemTypes(archive); }
void LoadMonTypeStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadMonType(archive); }
void LoadSoundsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadSounds(archive); }
void LoadPetTypesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadPetTypes(archive); }
void FreeSoundsStep(HKARCHIVE, BOOL, BOOL) { DataTablesFreeSounds(); }
void LoadOverlayStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadOverlay(archive); }
void LoadItemStatCostStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadItemStatCost(archive); }
void LoadPropertiesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadProperties(archive); }
void LoadMissilesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadMissiles(archive); }
void LoadStatesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadStates(archive); }
void LoadSkillsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadSkills(archive); }
void LoadItemsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadItems(archive); }
void LoadMagicAffixesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadMagicAffixes(archive); }
void LoadRareAffixesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadRareAffixes(archive); }
void LoadUniqueItemsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadUniqueItems(archive); }
void LoadQualityItemsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadQualityItems(archive); }
void LoadLowQualityItemsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadLowQualityItems(archive); }
void LoadItemRatioStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadItemRatio(archive); }
void LoadSetsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadSets(archive); }
void LoadGemsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadGems(archive); }
void LoadRunesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadRunes(archive); }
void LoadBooksStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadBooks(archive); }
void LoadGambleStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadGamble(archive); }
void LoadTokensStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadTokens(archive); }
void LoadMonsterTablesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadMonsterTables(archive); }
void LoadAnimDataStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadAnimDataStep(archive); }
void LoadMonItemPercentStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadMonItemPercent(archive); }
void LoadArenaStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadArena(archive); }
void LoadCharTemplateStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadCharTemplate(archive); }
// The level tables.
void LoadLevelsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadLevels(archive); }
void LoadLevelDefsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadLevelDefs(archive); }
void LoadLvlTypesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadLvlTypes(archive); }
void LoadLevelTypeTilesStep(HKARCHIVE archive, BOOL tileFlag, BOOL) {
  if (tileFlag) DataTablesLoadLevelTypeTiles(archive);
}
void LoadLvlPrestStep(HKARCHIVE archive, BOOL tileFlag, BOOL) { DataTablesLoadLvlPrest(archive, tileFlag); }
void LoadLvlWarpStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadLvlWarp(archive); }
void LoadLvlMazeStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadLvlMaze(archive); }
void LoadLvlSubStep(HKARCHIVE archive, BOOL tileFlag, BOOL gameTypeFlag) {
  DataTablesLoadLvlSub(archive, tileFlag, gameTypeFlag);
}
void LoadAutomapStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadAutomap(archive); }
void LoadDifficultyLevelsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadDifficultyLevels(archive); }
// classes, experience, objects, inventory and belts
void LoadCharStatsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadCharStats(archive); }
void LoadExperienceStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadExperience(archive); }
void LoadObjectsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadObjects(archive); }
void LoadObjGroupStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadObjGroup(archive); }
void LoadShrinesStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadShrines(archive); }
void LoadInventoryStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadInventory(archive); }
void LoadBeltsStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadBelts(archive); }

void LoadFieldStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadField(archive); }
void LoadCubeMainStep(HKARCHIVE archive, BOOL, BOOL) { DataTablesLoadCubeMain(archive); }
void FreeFieldStep() { FieldFree(); }

// The load order is a dependency order: a table whose columns look codes or
// names up comes after the table that fills that index.
const LoadStep kLoadSteps[] = {
    {"code lists", LoadCodeListsStep},  // compcode; the other lists only when compiling
    {"itemtypes", LoadItemTypesStep},  // first of the item tables, which convert its codes
    {"montype", LoadMonTypeStep},  // before the properties' parameters and the monster tables, which name types
    {"sounds", LoadSoundsStep},  // only when compiling: a name index for the tables up to the last
    {"pettype", LoadPetTypesStep},  // before skills, which name pet types
    {"overlay", LoadOverlayStep},   // before missiles, states and skills, which name overlays
    {"itemstatcost", LoadItemStatCostStep},  // before every table that names stats
    {"properties", LoadPropertiesStep},
    {"missiles", LoadMissilesStep},  // with its code twin; before states and skills, which name missiles
    {"states", LoadStatesStep},  // before skills and items, which name states
    {"skills", LoadSkillsStep},  // with skilldesc and both code twins; fills the pet types' summons
    {"charstats", LoadCharStatsStep},  // after skills and the body locations, which its columns name
    {"arena", LoadArenaStep},
    {"chartemplate", LoadCharTemplateStep},
    {"items", LoadItemsStep},  // weapons, armor and misc with their formula code
    {"magic affixes", LoadMagicAffixesStep},  // magicsuffix, magicprefix, automagic
    {"rare affixes", LoadRareAffixesStep},    // raresuffix, rareprefix
    {"uniqueitems", LoadUniqueItemsStep},
    {"sets", LoadSetsStep},  // with setitems
    {"gems", LoadGemsStep},  // links the item records to their gems
    {"books", LoadBooksStep},
    {"qualityitems", LoadQualityItemsStep},
    {"lowqualityitems", LoadLowQualityItemsStep},
    {"runes", LoadRunesStep},
    {"itemratio", LoadItemRatioStep},
    {"gamble", LoadGambleStep},  // after the items, whose codes and levels it reads
    {"tokens", LoadTokensStep},  // plrtype, plrmode; monmode; objtype, objmode; composit; armtype
    {"experience", LoadExperienceStep},
    {"animation data", LoadAnimDataStep},  // "AnimData.vq"; before monstats, whose speeds it gives
    {"monster tables", LoadMonsterTablesStep},
    {"levels", LoadLevelsStep},  // after monstats, whose names the monster lists look up
    {"leveldefs", LoadLevelDefsStep},
    {"lvltypes", LoadLvlTypesStep},
    {"level-type tiles", LoadLevelTypeTilesStep},  // only with the tile flag
    {"lvlprest", LoadLvlPrestStep},                // with the tile flag
    {"lvlwarp", LoadLvlWarpStep},
    {"lvlmaze", LoadLvlMazeStep},
    {"lvlsub", LoadLvlSubStep},  // with the tile flag and the game-type flag
    {"automap", LoadAutomapStep},
    {"objects", LoadObjectsStep},
    {"objgroup", LoadObjGroupStep},
    {"shrines", LoadShrinesStep},
    {"inventory", LoadInventoryStep},
    {"field", LoadFieldStep},  // "expfield.vq"
    {"belts", LoadBeltsStep},
    {"monitempercent", LoadMonItemPercentStep},
    {"cubemain", LoadCubeMainStep},  // after the items, item types, uniques and set items its cells name
    {"difficultylevels", LoadDifficultyLevelsStep},  // last of all tables
    {"sounds released", FreeSoundsStep},
};
static_assert(sizeof(kLoadSteps) / sizeof(kLoadSteps[0]) == 49);

struct FreeStep {
  const char* what;
  void (*free)();
};

const FreeStep kFreeSteps[] = {
    {"code lists", DataTablesFreeCodeLists},
    {"charstats", DataTablesFreeCharStats},
    {"missiles", DataTablesFreeMissiles},
    {"overlay", DataTablesFreeOverlay},
    {"skills", DataTablesFreeSkills},  // with the skill descriptions
    {"itemstatcost", DataTablesFreeItemStatCost},
    {"states", DataTablesFreeStates},
    {"pettype", DataTablesFreePetTypes},
    {"items", DataTablesFreeItems},
    {"properties", DataTablesFreeProperties},
    {"magic affixes", DataTablesFreeMagicAffixes},
    {"rare affixes", DataTablesFreeRareAffixes},
    {"uniqueitems", DataTablesFreeUniqueItems},
    {"sets", DataTablesFreeSets},  // with setitems
    {"qualityitems", DataTablesFreeQualityItems},
    {"lowqualityitems", DataTablesFreeLowQualityItems},
    {"gems", DataTablesFreeGems},
    {"books", DataTablesFreeBooks},
    {"itemratio", DataTablesFreeItemRatio},
    {"gamble", DataTablesFreeGamble},
    {"itemtypes", DataTablesFreeItemTypes},
    {"montype", DataTablesFreeMonType},
    {"tokens", DataTablesFreeTokens},
    {"experience", DataTablesFreeExperience},
    {"animation data", DataTablesFreeAnimDataStep},
    {"monster tables", DataTablesFreeMonsterTables},
    {"levels", DataTablesFreeLevels},
    {"leveldefs", DataTablesFreeLevelDefs},
    {"lvltypes", DataTablesFreeLvlTypes},
    {"lvlprest", DataTablesFreeLvlPrest},
    {"lvlwarp", DataTablesFreeLvlWarp},
    {"lvlmaze", DataTablesFreeLvlMaze},
    {"level-type tiles", DataTablesFreeLevelTypeTiles},
    {"lvlsub", DataTablesFreeLvlSub},
    {"automap", DataTablesFreeAutomap},
    {"objects", DataTablesFreeObjects},
    {"objgroup", DataTablesFreeObjGroup},
    {"shrines", DataTablesFreeShrines},
    {"inventory", DataTablesFreeInventory},
    {"runes", DataTablesFreeRunes},  // with the block it may have grown into
    {"field", FreeFieldStep},
    {"belts", DataTablesFreeBelts},
    {"monitempercent", DataTablesFreeMonItemPercent},
    {"arena", DataTablesFreeArena},
    {"cubemain", DataTablesFreeCubeMain},
    {"chartemplate", DataTablesFreeCharTemplate},
    {"difficultylevels", DataTablesFreeDifficultyLevels},
};
static_assert(sizeof(kFreeSteps) / sizeof(kFreeSteps[0]) == 47);

}  // namespace

void DataTablesLoadAll(HKARCHIVE archive, BOOL tileFlag, BOOL gameTypeFlag) {
  for (const LoadStep& step : kLoadSteps)
    if (step.load) step.load(archive, tileFlag, gameTypeFlag);
}

void DataTablesFreeAll() {
  for (const FreeStep& step : kFreeSteps)
    if (step.free) step.free();
  // The load releases the sounds itself, unless it stopped early.
  DataTablesFreeSounds();
  // The tile files the levels of these tables loaded, on either side: a
  // server-side program has no tile cache whose shutdown would free them.
  VqCMPTileProjectFreeAll();
  sgtDataTables = DataTables{};
}

const char* DataTablesGetLoadStepName(i32 step, BOOL* built) {
  constexpr i32 n = static_cast<i32>(sizeof(kLoadSteps) / sizeof(kLoadSteps[0]));
  if (step < 0 || step >= n) return nullptr;
  if (built) *built = kLoadSteps[step].load != nullptr;
  return kLoadSteps[step].what;
}

const char* DataTablesGetFreeStepName(i32 step, BOOL* built) {
  constexpr i32 n = static_cast<i32>(sizeof(kFreeSteps) / sizeof(kFreeSteps[0]));
  if (step < 0 || step >= n) return nullptr;
  if (built) *built = kFreeSteps[step].free != nullptr;
  return kFreeSteps[step].what;
}
