// The data tables: the root record through which the program reaches every
// loaded table, and the loader spine that reads a table from its compiled twin
// (compiling the twin from the table's text first when asked to).
//
// A twin is a 32-bit row count followed by the raw little-endian records; the
// loaded record array is the twin's file buffer itself, 4 bytes in. Indexes
// and derived lists are not stored in twins: loaders rebuild what they need.
#pragma once

#include <bit>

#include "Corbel/Src/ExcelTable.h"
#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Records are read in place from twin buffers, so the host must share the
// twins' byte order.
static_assert(std::endian::native == std::endian::little, "twins are little-endian records read in place");

// The folder of the text tables and their twins.
inline constexpr const char* DATATBLS_FOLDER = "DATA\\GLOBAL\\EXCEL";
// The string id that stands for "no text".
inline constexpr u16 DATATBLS_NO_TEXT = 5382;

// Records of the tables; each is declared with its table.
struct DifficultyLevelsRecord;
struct PetTypeRecord;
struct StatesRecord;
struct HirelingRecord;
struct NpcRecord;
struct TreasureClass;
struct MonStatsRecord;
struct MonSoundsRecord;
struct MonStats2Record;
struct MonPresetRecord;
struct SuperUniquesRecord;
struct MissilesRecord;
struct MonLvlRecord;
struct MonSeqRecord;
struct MonSeqRange;
struct SkillDescRecord;
struct SkillsRecord;
struct OverlayRecord;
struct CharStatsRecord;
struct ItemStatCostRecord;
struct MonEquipRecord;
struct ItemTypesRecord;
struct SetsRecord;
struct SetItemsRecord;
struct UniqueItemsRecord;
struct MonPropRecord;
struct MonTypeRecord;
struct MonUModRecord;
struct LevelsRecord;
struct LevelDefsRecord;
struct LvlPrestRecord;
struct AnimDataTable;
struct ExperienceRecord;
struct PropertiesRecord;
struct SoundsRecord;

inline constexpr i32 NUM_STATE_FLAGS = 40;
inline constexpr i32 NUM_CHEST_TREASURE_CLASSES = 45;
inline constexpr i32 NUM_MONPRESET_ACTS = 5;
inline constexpr i32 NUM_SUPERUNIQUE_HCIDX = 66;

// The root record of the data tables. It lives only in memory, so its
// pointers are native. Members are zero until their loader runs; code lists
// other than compcode, monai and monplace keep no row count.
struct DataTables {
  u32* ptPlayerClass;
  ExcelIndex* pPlayerClassIndex;
  u32* ptBodyLocs;
  ExcelIndex* pBodyLocsIndex;
  u32* ptStorePage;
  ExcelIndex* pStorePageIndex;
  u32* ptElemTypes;
  ExcelIndex* pElemTypesIndex;
  u32* ptHitClass;
  ExcelIndex* pHitClassIndex;
  u32* ptMonMode;
  ExcelIndex* pMonModeIndex;
  u32* ptPlrMode;
  ExcelIndex* pPlrModeIndex;
  u32* ptSkillCalc;
  ExcelIndex* pSkillCalcIndex;  // the symbols of skill formulas
  u8* pbSkillsCode;             // formula code of skills
  i32 nSkillsCodeSize;
  i32 nSkillsCodeCapacity;
  u8* pbSkillDescCode;  // formula code of skill descriptions
  i32 nSkillDescCodeSize;
  i32 nSkillDescCodeCapacity;
  u32* ptMissCalc;
  ExcelIndex* pMissCalcIndex;  // the symbols of missile formulas
  u8* pbMissilesCode;          // formula code of missiles
  i32 nMissilesCodeSize;
  i32 nMissilesCodeCapacity;
  u16* ptSkillNameList;             // the skill names of skills.txt as a list
  ExcelIndex* pSkillNameListIndex;  // for states and missiles, which load before skills
  u16* ptEvents;
  ExcelIndex* pEventsIndex;
  u32* ptCompCode;
  ExcelIndex* pCompCodeIndex;
  i32 nNumCompCode;
  u16* ptMonAi;
  ExcelIndex* pMonAiIndex;
  i32 nNumMonAi;
  ExcelIndex* pItemsCodeIndex;
  u8* pbItemsCode;  // formula code of items
  i32 nItemsCodeSize;
  i32 nItemsCodeCapacity;
  PropertiesRecord* ptProperties;
  ExcelIndex* pPropertiesIndex;
  i32 nNumProperties;
  ExcelIndex* pRunesIndex;  // created and freed with the runes; nothing fills it
  u32* ptHireDesc;
  ExcelIndex* pHireDescIndex;
  StatesRecord* ptStates;
  ExcelIndex* pStatesIndex;
  i32 nNumStates;
  u32* pStateFlagBits;                     // one block for the bit arrays below
  u32* pStatesWithFlag[NUM_STATE_FLAGS];   // per state flag: bit s set when state s has it
  u16* pPgsvStates;
  i16 nNumPgsvStates;
  u16* pCurseStates;
  i16 nNumCurseStates;
  u16* pDisguiseStates;
  i16 nNumDisguiseStates;
  u16* pActiveStates;
  i16 nNumActiveStates;
  u16* pItemTypeStates;
  i16 nNumItemTypeStates;
  SoundsRecord* ptSounds;  // a name list, released at the end of loading
  ExcelIndex* pSoundsIndex;
  i32 nNumSounds;
  HirelingRecord* ptHireling;
  i32 nNumHireling;
  i32 aHirelingFirstRow[2][256];
  NpcRecord* ptNpc;
  i32 nNumNpc;
  u32* ptColors;
  ExcelIndex* pColorsIndex;
  ExcelIndex* pTreasureClassIndex;
  TreasureClass* ptTreasureClass;
  i32 nNumTreasureClass;
  TreasureClass* apChestTreasureClass[NUM_CHEST_TREASURE_CLASSES];
  MonStatsRecord* ptMonStats;
  ExcelIndex* pMonStatsIndex;
  i32 nNumMonStats;
  MonSoundsRecord* ptMonSounds;
  ExcelIndex* pMonSoundsIndex;
  i32 nNumMonSounds;
  MonStats2Record* ptMonStats2;
  ExcelIndex* pMonStats2Index;
  i32 nNumMonStats2;
  u16* ptMonPlace;
  ExcelIndex* pMonPlaceIndex;
  i32 nNumMonPlace;
  MonPresetRecord* ptMonPreset;
  MonPresetRecord* aptMonPresetByAct[NUM_MONPRESET_ACTS];
  i32 anMonPresetByAct[NUM_MONPRESET_ACTS];
  SuperUniquesRecord* ptSuperUniques;
  ExcelIndex* pSuperUniquesIndex;
  i32 nNumSuperUniques;
  u16 awSuperUniqueByHcIdx[NUM_SUPERUNIQUE_HCIDX];
  MissilesRecord* ptMissiles;
  ExcelIndex* pMissilesIndex;
  i32 nNumMissiles;
  MonLvlRecord* ptMonLvl;
  i32 nNumMonLvl;
  MonSeqRecord* ptMonSeq;
  ExcelIndex* pMonSeqIndex;
  i32 nNumMonSeq;
  MonSeqRange* ptMonSeqRanges;
  i32 nNumMonSeqRanges;
  SkillDescRecord* ptSkillDesc;
  ExcelIndex* pSkillDescIndex;
  i32 nNumSkillDesc;
  SkillsRecord* ptSkills;
  ExcelIndex* pSkillsIndex;
  i32 nNumSkills;
  i32* pClassSkillCount;  // 7 counts
  i32 nClassSkillListSize;
  u16* pClassSkillList;   // 7 rows of nClassSkillListSize skills
  i32 nNumPassiveSkills;
  u16* pPassiveSkills;
  ExcelIndex* pOverlayIndex;
  OverlayRecord* ptOverlay;
  i32 nNumOverlay;
  CharStatsRecord* ptCharStats;
  i32 nNumCharStats;
  ItemStatCostRecord* ptItemStatCost;
  ExcelIndex* pItemStatCostIndex;
  i32 nNumItemStatCost;
  u16* pwDescPriorityStats;
  i32 nDescPriorityStats;
  MonEquipRecord* ptMonEquip;
  i32 nNumMonEquip;
  PetTypeRecord* ptPetType;
  ExcelIndex* pPetTypeIndex;
  i32 nNumPetType;
  ExcelIndex* pItemTypesIndex;
  ItemTypesRecord* ptItemTypes;
  i32 nNumItemTypes;
  i32 nItemTypesIsAWords;
  u32* pdwItemTypesIsA;
  ExcelIndex* pSetsIndex;
  SetsRecord* ptSets;
  i32 nNumSets;
  ExcelIndex* pSetItemsIndex;
  SetItemsRecord* ptSetItems;
  i32 nNumSetItems;
  ExcelIndex* pUniqueItemsIndex;
  UniqueItemsRecord* ptUniqueItems;
  i32 nNumUniqueItems;
  ExcelIndex* pMonPropIndex;
  MonPropRecord* ptMonProp;
  i32 nNumMonProp;
  ExcelIndex* pMonTypeIndex;
  MonTypeRecord* ptMonType;
  i32 nNumMonType;
  u32* pdwMonTypeEquiv;
  i32 nMonTypeEquivWords;
  ExcelIndex* pMonUModIndex;
  MonUModRecord* ptMonUMod;
  i32 nNumMonUMod;
  LevelsRecord* ptLevels;
  i32 nNumLevels;
  LevelDefsRecord* ptLevelDefs;
  LvlPrestRecord* ptLvlPrest;
  i32 nNumLvlPrest;
  i32 nStatParamLevelBits;
  i32 nStatParamLevelMask;
  AnimDataTable* pAnimData;
  ExperienceRecord* ptExperience;
  i32 nNumExperience;  // kept, so that no accessor reads past the level rows
  DifficultyLevelsRecord* ptDifficultyLevels;
  i32 nNumDifficultyLevels;  // exactly NUM_DIFFICULTY_LEVELS once loaded
};

extern DataTables sgtDataTables;
extern DataTables* sgptDataTables;

// On: every table is compiled from its text into a new twin before it is
// loaded. Chosen once, before DataTablesLoadAll.
extern BOOL sgfCompileTxt;

// ---- the loader spine ------------------------------------------------------------

// Loads a table into an array of recordSize-byte records (compiling its twin
// from the text first when sgfCompileTxt is on); *rows gets the row count when
// rows is not null. A text or twin that cannot be read, a text the parser
// refuses, a twin that cannot be written and a twin of any size other than
// its row count's are fatal.
void* DataTablesLoadTable(HKARCHIVE archive, const char* name, const DataTableColumn* columns, i32* rows,
                          u32 recordSize);
// The same for a list that may hold nothing: a text of its header row alone
// compiles to a twin of no rows, as such a twin loads.
void* DataTablesLoadTableOrEmpty(HKARCHIVE archive, const char* name, const DataTableColumn* columns, i32* rows,
                                 u32 recordSize);
// Frees a record array of DataTablesLoadTable; null is ignored.
void DataTablesFreeRecords(void* records);
// Nonzero turns compiling off, 0 turns it on.
void DataTablesSetBinOnly(BOOL value);
// Writes a twin (the row count, then byteCount bytes of records) as the file
// of that name in the tables' folder under the working folder, creating the
// folders; a twin that cannot be written is fatal, with its path in the log.
void DataTablesWriteBin(const char* fileName, const void* records, u32 byteCount, u32 rowCount);
// Reads "<tables folder>\<name><extension>" whole (MemAlloc; freed with
// MemFree); null when it cannot be read. file and line name the caller.
void* DataTablesReadTxt(HKARCHIVE archive, const char* name, const char* extension, u32* size, const char* file,
                        int line);
// Appends code to a formula-code buffer that grows by 1024 bytes at a time;
// returns the code's offset, or 0 when the buffer cannot grow any further.
i32 DataTablesAppendCode(u8** buffer, i32* used, i32* capacity, const void* code, i32 length);
// After a table that compiles formulas is loaded: when compiling, writes the
// buffer as the code twin "<codeName>.bin" and frees it; then reads the code
// twin back into the buffer members. A missing code twin is fatal.
void DataTablesLoadCodeBin(HKARCHIVE archive, const char* codeName, u8** buffer, i32* used, i32* capacity);
// The string-key callback of the tables: the key's string id, 5382 for an
// empty or unknown key.
u16 DataTablesGetStringIndex(const char* text);

// Loads every table in the load order; the tile flag makes the level-type
// tiles load with the tables, the game-type flag goes to the level
// substitutions.
void DataTablesLoadAll(HKARCHIVE archive, BOOL tileFlag, BOOL gameTypeFlag);
// Frees every table in the free order; the root record is zero afterwards.
void DataTablesFreeAll();
// The name of step n of the load order and of the free order (null beyond
// the last); *built is 0 for a step whose table is not built yet.
const char* DataTablesGetLoadStepName(i32 step, BOOL* built);
const char* DataTablesGetFreeStepName(i32 step, BOOL* built);
// The monster tables in their order, and their release.
void DataTablesLoadMonsterTables(HKARCHIVE archive);
void DataTablesFreeMonsterTables();

// The loaded animation data.
AnimDataTable* DataTablesGetAnimData();

// ---- checks shared by the loaders ------------------------------------------------------

// True when a twin of size bytes holds its row count and exactly that many
// records of recordSize bytes (*rows gets the count); otherwise false with the
// reason.
bool DataTablesCheckTwin(const void* twin, u32 size, u32 recordSize, i32* rows, char* why, u32 whySize);
// In compile mode, the first row of a table whose key column (a name key
// whose value numbers the rows, 16 or 32 bits at offset) holds another
// number than its row: a repeated name, which shifts every later row's
// number. Writes one log line with the table, row and column; returns the
// row, or -1 (always -1 when not compiling).
i32 DataTablesLogKeyRepeat(const char* table, const char* column, const void* records, i32 rows, u32 recordSize,
                           u32 offset, u32 width);
// The four-character code of a text as code cells read it: its first four
// characters, missing ones spaces.
u32 DataTablesMakeCode(const char* text);
// A formula cell of a table: compiles text (null for a column the file lacks)
// with the lookups into a 1024-byte work buffer and appends the code to the
// table's code buffer; the offset goes to field (-1 for none or a failure).
i32 DataTablesCompileFormulaCell(const char* text, u8* field, u8** buffer, i32* used, i32* capacity,
                                 i32 (*function)(const char*), i32 (*arity)(i32),
                                 i32 (*symbol)(const char*, i32*, i32, i32));
// True when every formula field (at the given offsets of each record) holds
// -1 or an offset inside the code's codeSize bytes; otherwise false with the
// row and reason.
bool DataTablesCheckFormulaOffsets(const void* records, i32 rows, u32 recordSize, const u32* offsets, i32 count,
                                   i32 codeSize, char* why, u32 whySize, i32* badRow);
// A broken check on loaded data: logs the table, the row (-1 for none) and
// the reason, then ends the program with that line on standard error and at
// the top of the crash report.
[[noreturn]] void DataTablesFatal(const char* table, i32 row, const char* reason, int line);
// The same for a data file that is no table: the whole line as printf gives it.
[[noreturn]] void DataTablesFatalText(int line, const char* format, ...) __attribute__((format(printf, 2, 3)));
