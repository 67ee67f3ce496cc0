/*
 * Turns the rows of the automap table into numeric records and picks the cel that stands for a
 * tile. Loading translates the level and tile names into list positions, counts the usable cels
 * and notes, for each level type, where its run of rows starts and ends. A lookup goes through
 * that run only, takes the first row that fits and rolls the module's own seed to choose among the
 * row's cels. The cel array, its count, the ranges and the seed are shared state, filled by
 * loading; freeing resets all but the seed.
 */
#include "VqCommon/DATATBLS/Automap.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/RANDOM/Seed.h"

namespace {

// A name's position is the level type number used by lookups and ranges, so reordering entries
// renumbers the types.
const char* const kLevelTypeNames[NUM_LEVEL_TYPES] = {
    "None",        "1 Town",      "1 Wilderness", "1 Cave",     "1 Crypt",    "1 Monestary", "1 Courtyard",
    "1 Barracks",  "1 Jail",      "1 Cathedral",  "1 Catacombs", "1 Oldtown", "2 Town",      "2 Sewer",
    "2 Harem",     "2 Basement",  "2 Desert",     "2 Tomb",     "2 Lair",     "2 Arcane",    "3 Town",
    "3 Jungle",    "3 Vazavi",    "3 Spider",     "3 Dungeon",  "3 Sewer",    "4 Town",      "4 Mesa",
    "4 Lava",      "5 Town",      "5 Siege",      "5 Barricade", "5 Temple",  "5 Ice",       "5 Throne",
    "5 Lava"};
// Positions serve as tile kinds in the same way: "fl" is 0 and "fi" is 19.
const char* const kTileNames[NUM_BASE_TILES] = {"fl",  "wl", "wr", "wtlr", "wtll", "wtr", "wbl",
                                                "wbr", "wld", "wrd", "wle", "wre", "co", "sh",
                                                "tr",  "rf", "ld", "rd", "fd", "fi"};

AutomapCelRecord* sgptAutomapCels = nullptr;
i32 sgnAutomapCels = 0;
AutomapTypeRange sgtAutomapTypeRange[NUM_LEVEL_TYPES];
// Advances with the rolls made in lookups, so the cel chosen depends on the lookups that came
// before.
SeedRecord sgtAutomapSeed;

// The text lengths 15 and 7 are one less than their 16- and 8-byte fields. Cel2 to Cel4 step by 4
// bytes through the nCel array.
const DataTableColumn kAutomapColumns[] = {
    {"LevelName", EXCEL_TYPE_ASCII, 15, offsetof(AutomapRecord, szLevelName), nullptr},
    {"TileName", EXCEL_TYPE_ASCII, 7, offsetof(AutomapRecord, szTileName), nullptr},
    {"Style", EXCEL_TYPE_BYTE, 0, offsetof(AutomapRecord, nStyle), nullptr},
    {"StartSequence", EXCEL_TYPE_BYTE, 0, offsetof(AutomapRecord, nStartSequence), nullptr},
    {"EndSequence", EXCEL_TYPE_BYTE, 0, offsetof(AutomapRecord, nEndSequence), nullptr},
    {"Cel1", EXCEL_TYPE_INT, 0, offsetof(AutomapRecord, nCel), nullptr},
    {"Cel2", EXCEL_TYPE_INT, 0, offsetof(AutomapRecord, nCel) + 4, nullptr},
    {"Cel3", EXCEL_TYPE_INT, 0, offsetof(AutomapRecord, nCel) + 8, nullptr},
    {"Cel4", EXCEL_TYPE_INT, 0, offsetof(AutomapRecord, nCel) + 12, nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};

// The position of a name in a list, 0 for a name starting with "0", -1 for
// none. The name is read within its field.
i32 Find(const char* const* list, i32 count, const char* field, std::size_t fieldSize) {
  // At most 16 bytes go into the 17-byte zeroed buffer, so the copy ends in a NUL even if the
  // field has none. The comparison is case-sensitive, and an empty field matches nothing.
  char name[17] = {};
  std::memcpy(name, field, fieldSize < sizeof(name) - 1 ? fieldSize : sizeof(name) - 1);
  if (name[0] == '0') return 0;
  for (i32 i = 0; i < count; ++i)
    if (std::strcmp(list[i], name) == 0) return i;
  return -1;
}

i32 FindOrHalt(const char* const* list, i32 count, const char* name, const char* what) {
  // strnlen keeps the copy in Find from reading past the end of a short string.
  i32 i = Find(list, count, name, strnlen(name, 16));
  if (i >= 0) return i;
  DataTablesFatalText(__LINE__, "Data table automap: \"%.16s\" is no %s name", name, what);
}

void ResetRanges() {
  for (AutomapTypeRange& r : sgtAutomapTypeRange) r = {-1, -1};
}

}  // namespace

// Fills a fresh array and publishes it only when every row has passed. The ranges are cleared at
// the start, so after a failure each level type has no rows.
bool DataTablesBuildAutomap(const AutomapRecord* rows, i32 count, char* why, u32 whySize, i32* badRow) {
  *badRow = -1;
  ResetRanges();
  std::size_t bytes = static_cast<std::size_t>(count > 0 ? count : 0) * sizeof(AutomapCelRecord);
  AutomapCelRecord* cels = static_cast<AutomapCelRecord*>(MEM_ALLOC(static_cast<u32>(bytes ? bytes : 1)));
  // The zeroing matters: nCelNum is counted up from 0 below.
  std::memset(cels, 0, bytes);
  for (i32 i = 0; i < count; ++i) {
    const AutomapRecord& a = rows[i];
    AutomapCelRecord& c = cels[i];
    c.nLevelType = Find(kLevelTypeNames, NUM_LEVEL_TYPES, a.szLevelName, sizeof(a.szLevelName));
    c.nTileKind = Find(kTileNames, NUM_BASE_TILES, a.szTileName, sizeof(a.szTileName));
    // Must come before the ranges are built, where the level type is used as an array index and -1
    // would write outside the array. When both names are unknown, the level name is reported.
    if (c.nLevelType < 0 || c.nTileKind < 0) {
      *badRow = i;
      if (c.nLevelType < 0)
        std::snprintf(why, whySize, "column LevelName: \"%.16s\" is no level type", a.szLevelName);
      else
        std::snprintf(why, whySize, "column TileName: \"%.8s\" is no tile kind", a.szTileName);
      MEM_FREE(cels);
      return false;
    }
    c.nStyle = a.nStyle;
    c.nStartSequence = a.nStartSequence;
    c.nEndSequence = a.nEndSequence;
    // Counting stops at the first -1: cels 5, 7, -1, 9 give a count of 2, and the 9 is never
    // chosen.
    for (i32 k = 0; k < NUM_AUTOMAP_CELS; ++k) c.nCel[k] = a.nCel[k];
    while (c.nCelNum < NUM_AUTOMAP_CELS && c.nCel[c.nCelNum] != -1) ++c.nCelNum;
    // A row without cels would leave the lookup nothing to roll among.
    if (c.nCelNum == 0) {
      *badRow = i;
      std::snprintf(why, whySize, "column Cel1: the row has no cel");
      MEM_FREE(cels);
      return false;
    }
  }
  sgptAutomapCels = cels;
  sgnAutomapCels = count;
  // A level type split into several runs keeps its last run only.
  for (i32 i = 0; i < count;) {
    i32 t = cels[i].nLevelType;
    // With level types 1, 1, 2, 1 in rows 0 to 3, type 1 first gets 0..2 and then 3..4, so rows 0
    // and 1 are no longer reached.
    sgtAutomapTypeRange[t].nFirst = i;
    while (i < count && cels[i].nLevelType == t) ++i;
    sgtAutomapTypeRange[t].nEnd = i;
  }
  return true;
}

void DataTablesLoadAutomap(HKARCHIVE archive) {
  SeedInitDefault(&sgtAutomapSeed);
  SeedInit(&sgtAutomapSeed, 0);
  i32 rows = 0;
  AutomapRecord* records =
      static_cast<AutomapRecord*>(DataTablesLoadTable(archive, "automap", kAutomapColumns, &rows, sizeof(AutomapRecord)));
  char why[128];
  i32 bad = -1;
  bool ok = DataTablesBuildAutomap(records, rows, why, sizeof(why), &bad);
  // The raw rows can go before the error is reported, because the reason was already written into
  // the local buffer.
  DataTablesFreeRecords(records);
  if (!ok) DataTablesFatal("automap", bad, why, __LINE__);
}

void DataTablesFreeAutomap() {
  if (sgptAutomapCels) MEM_FREE(sgptAutomapCels);
  sgptAutomapCels = nullptr;
  sgnAutomapCels = 0;
  // Clearing the ranges makes later lookups return -1 instead of indexing the freed array.
  ResetRanges();
}

i32 DataTablesGetAutomapLevelTypeIndex(const char* name) {
  return FindOrHalt(kLevelTypeNames, NUM_LEVEL_TYPES, name, "level type");
}

i32 DataTablesGetAutomapTileIndex(const char* name) { return FindOrHalt(kTileNames, NUM_BASE_TILES, name, "tile kind"); }

// The first matching row wins, so a row that accepts any style or sequence hides later rows of the
// same level type and tile kind that it also covers.
i32 DataTablesGetAutomapCel(i32 eLevelType, i32 tileKind, i32 style, i32 sequence) {
  if (eLevelType == 0) return -1;
  if (eLevelType < 0 || eLevelType >= NUM_LEVEL_TYPES) {
    LogPrintf("Data table automap: level type %d lies outside 0..%d", eLevelType, NUM_LEVEL_TYPES - 1);
    ERROR_HALT(__LINE__);
  }
  const AutomapTypeRange& range = sgtAutomapTypeRange[eLevelType];
  if (range.nFirst == -1) return -1;
  if (range.nEnd == -1 || range.nEnd > sgnAutomapCels || range.nFirst > range.nEnd) {
    LogPrintf("Data table automap: the rows %d..%d of level type %d are no range", range.nFirst, range.nEnd,
              eLevelType);
    ERROR_HALT(__LINE__);
  }
  for (i32 i = range.nFirst; i < range.nEnd; ++i) {
    const AutomapCelRecord& c = sgptAutomapCels[i];
    if (c.nLevelType != eLevelType || c.nTileKind != tileKind) continue;
    if (c.nStyle != AUTOMAP_ANY && c.nStyle != style) continue;
    // Both ends are included: start 2 and end 4 accept 2, 3 and 4. A start of 255 ignores the end
    // as well.
    if (c.nStartSequence != AUTOMAP_ANY && (sequence < c.nStartSequence || sequence > c.nEndSequence)) continue;
    // The roll happens only once a row has matched, which keeps the seed unchanged when -1 is
    // returned.
    return c.nCel[SeedRoll(&sgtAutomapSeed, c.nCelNum)];
  }
  return -1;
}

const AutomapCelRecord* DataTablesGetAutomapCels(i32* count) {
  if (count) *count = sgnAutomapCels;
  return sgptAutomapCels;
}

const AutomapTypeRange* DataTablesGetAutomapTypeRanges() { return sgtAutomapTypeRange; }

// Out-of-range numbers give an empty string here, whereas the cel lookup halts on them.
const char* DataTablesGetAutomapLevelTypeName(i32 levelType) {
  return levelType >= 0 && levelType < NUM_LEVEL_TYPES ? kLevelTypeNames[levelType] : "";
}

const char* DataTablesGetAutomapTileName(i32 tileKind) {
  return tileKind >= 0 && tileKind < NUM_BASE_TILES ? kTileNames[tileKind] : "";
}
