/*
 * Loads, checks, hands out and frees two tables of the root record: the difficulty levels and the
 * pet types. The column lists tie text columns to record fields, and the loader spine uses them to
 * produce the record arrays. Each loader stores its array and row count in the root, then runs the
 * matching check, and a failed check ends the program. The checks themselves only return false
 * with a reason, so they touch no shared state. Difficulty records can be fetched only between
 * load and free.
 */
#include "VqCommon/DATATBLS/DifficultyLevels.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelIndex.h"
#include "Corbel/Src/ExcelTable.h"
#include "VqCommon/DATATBLS/DataTbls.h"

namespace {

DataTables& T = sgtDataTables;

// Offsets come from the record itself, but twins hold raw records and are checked by size alone.
// Reordering fields of equal size therefore needs freshly compiled twins, or old ones load with
// values in the wrong fields.
#define DIFF_INT(name, field) {name, EXCEL_TYPE_INT, 0, offsetof(DifficultyLevelsRecord, field), nullptr}
const DataTableColumn kDifficultyColumns[] = {
    DIFF_INT("ResistPenalty", nResistPenalty),
    DIFF_INT("DeathExpPenalty", nDeathExpPenalty),
    DIFF_INT("UberCodeOddsNormal", nUberCodeOddsNormal),
    DIFF_INT("UberCodeOddsGood", nUberCodeOddsGood),
    DIFF_INT("MonsterSkillBonus", nMonsterSkillBonus),
    DIFF_INT("MonsterFreezeDivisor", nMonsterFreezeDivisor),
    DIFF_INT("MonsterColdDivisor", nMonsterColdDivisor),
    DIFF_INT("AiCurseDivisor", nAiCurseDivisor),
    DIFF_INT("UltraCodeOddsNormal", nUltraCodeOddsNormal),
    DIFF_INT("UltraCodeOddsGood", nUltraCodeOddsGood),
    DIFF_INT("LifeStealDivisor", nLifeStealDivisor),
    DIFF_INT("ManaStealDivisor", nManaStealDivisor),
    DIFF_INT("UniqueDamageBonus", nUniqueDamageBonus),
    DIFF_INT("ChampionDamageBonus", nChampionDamageBonus),
    DIFF_INT("HireableBossDamagePercent", nHireableBossDamagePercent),
    DIFF_INT("MonsterCEDamagePercent", nMonsterCEDamagePercent),
    DIFF_INT("StaticFieldMin", nStaticFieldMin),
    DIFF_INT("GambleRare", nGambleRare),
    DIFF_INT("GambleSet", nGambleSet),
    DIFF_INT("GambleUnique", nGambleUnique),
    DIFF_INT("GambleUber", nGambleUber),
    DIFF_INT("GambleUltra", nGambleUltra),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef DIFF_INT

// The icon texts keep their NUL inside their own 32-byte slot; the last one
// has a 33-byte field that overlaps nothing.
constexpr u32 kIconChars = 31;
constexpr u32 kLastIconChars = 32;

// The size value depends on the column type: a bit number within dwFlags for the bit columns
// (drawhp is bit 5, mask 0x20), a character limit for the icon texts.
#define PET(name, type, size, field, link) {name, type, size, offsetof(PetTypeRecord, field), link}
// The name key links to the address of the root's index pointer, not to its value, so this list
// can be built before the index exists.
const DataTableColumn kPetTypeColumns[] = {
    PET("pet type", EXCEL_TYPE_NAME_KEY_INT, 0, dwPetType, ExcelLinkIndex(&T.pPetTypeIndex)),
    PET("warp", EXCEL_TYPE_BIT, 0, dwFlags, nullptr),
    PET("range", EXCEL_TYPE_BIT, 1, dwFlags, nullptr),
    PET("partysend", EXCEL_TYPE_BIT, 2, dwFlags, nullptr),
    PET("unsummon", EXCEL_TYPE_BIT, 3, dwFlags, nullptr),
    PET("automap", EXCEL_TYPE_BIT, 4, dwFlags, nullptr),
    PET("drawhp", EXCEL_TYPE_BIT, 5, dwFlags, nullptr),
    PET("group", EXCEL_TYPE_SHORT, 0, nGroup, nullptr),
    PET("basemax", EXCEL_TYPE_SHORT, 0, nBaseMax, nullptr),
    PET("name", EXCEL_TYPE_STRING_KEY, 0, wName, ExcelLinkStringKey(DataTablesGetStringIndex)),
    PET("icontype", EXCEL_TYPE_BYTE, 0, nIconType, nullptr),
    PET("baseicon", EXCEL_TYPE_ASCII, kIconChars, szBaseIcon, nullptr),
    PET("micon1", EXCEL_TYPE_ASCII, kIconChars, szMIcon1, nullptr),
    PET("micon2", EXCEL_TYPE_ASCII, kIconChars, szMIcon2, nullptr),
    PET("micon3", EXCEL_TYPE_ASCII, kIconChars, szMIcon3, nullptr),
    PET("micon4", EXCEL_TYPE_ASCII, kLastIconChars, szMIcon4, nullptr),
    PET("mclass1", EXCEL_TYPE_SHORT, 0, nMClass1, nullptr),
    PET("mclass2", EXCEL_TYPE_SHORT, 0, nMClass2, nullptr),
    PET("mclass3", EXCEL_TYPE_SHORT, 0, nMClass3, nullptr),
    PET("mclass4", EXCEL_TYPE_SHORT, 0, nMClass4, nullptr),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef PET

}  // namespace

bool DataTablesCheckDifficultyLevels(i32 rows, char* why, u32 whySize) {
  if (rows == NUM_DIFFICULTY_LEVELS) return true;
  std::snprintf(why, whySize, "it holds %d rows, exactly %d are needed", rows, NUM_DIFFICULTY_LEVELS);
  return false;
}

// Stops at the first broken row. badRow stays -1 when the row count itself is refused, which the
// fatal report takes as "no row". An empty table passes, while exactly MAX_PET_TYPES rows are
// already too many.
bool DataTablesCheckPetTypes(const PetTypeRecord* records, i32 rows, i32* badRow, char* why, u32 whySize) {
  *badRow = -1;
  if (rows < 0 || rows >= MAX_PET_TYPES) {
    std::snprintf(why, whySize, "it holds %d rows, fewer than %d are allowed", rows, MAX_PET_TYPES);
    return false;
  }
  for (i32 r = 0; r < rows; ++r) {
    const PetTypeRecord& p = records[r];
    // The cast keeps its value because negative counts were refused above. With 10 rows, 0 to 9
    // pass and 10 or 0xFFFFFFFF fail.
    if (p.dwPetType >= static_cast<u32>(rows)) {
      *badRow = r;
      std::snprintf(why, whySize, "its pet type value %u lies outside the table's %d rows", p.dwPetType, rows);
      return false;
    }
    // No column above fills this count, so its range is checked on the loaded record.
    if (p.nNumPetSkills < 0 || p.nNumPetSkills > MAX_PET_SKILLS) {
      *badRow = r;
      std::snprintf(why, whySize, "its summon count %d lies outside 0..%d", p.nNumPetSkills, MAX_PET_SKILLS);
      return false;
    }
    // Readers take the icons as terminated texts.
    const char* icons[] = {p.szBaseIcon, p.szMIcon1, p.szMIcon2, p.szMIcon3, p.szMIcon4};
    // The pointers above lose the array lengths, and the last field is longer than the others, so
    // each size is kept beside its text.
    const std::size_t sizes[] = {sizeof(p.szBaseIcon), sizeof(p.szMIcon1), sizeof(p.szMIcon2), sizeof(p.szMIcon3),
                                 sizeof(p.szMIcon4)};
    for (int i = 0; i < 5; ++i) {
      // The search is bounded by the field, so an unterminated text is found without reading past
      // it. Number 0 in the message is the base icon, 1 to 4 the micon texts.
      if (!std::memchr(icons[i], 0, sizes[i])) {
        *badRow = r;
        std::snprintf(why, whySize, "its icon text %d has no end inside its field", i);
        return false;
      }
    }
  }
  return true;
}

void DataTablesLoadDifficultyLevels(HKARCHIVE archive) {
  i32 rows = 0;
  T.ptDifficultyLevels = static_cast<DifficultyLevelsRecord*>(
      DataTablesLoadTable(archive, "difficultylevels", kDifficultyColumns, &rows, sizeof(DifficultyLevelsRecord)));
  T.nNumDifficultyLevels = rows;
  char why[128];
  if (!DataTablesCheckDifficultyLevels(rows, why, sizeof(why)))
    DataTablesFatal("difficultylevels", -1, why, __LINE__);
}

// Clearing the pointer and count makes a later lookup halt instead of reading freed records, and
// lets this run again harmlessly, as a null array is ignored.
void DataTablesFreeDifficultyLevels() {
  DataTablesFreeRecords(T.ptDifficultyLevels);
  T.ptDifficultyLevels = nullptr;
  T.nNumDifficultyLevels = 0;
}

// Out-of-range difficulties are clamped to the nearest row: with 3 rows, -1 gives row 0 and 7
// gives row 2. The result points into the loaded table, so it is valid only until the table is
// freed.
DifficultyLevelsRecord* DataTablesGetDifficultyLevelsRecord(i32 difficulty) {
  if (!T.ptDifficultyLevels || T.nNumDifficultyLevels <= 0) ERROR_HALT(__LINE__);
  if (difficulty < 0) difficulty = 0;
  if (difficulty >= T.nNumDifficultyLevels) difficulty = T.nNumDifficultyLevels - 1;
  return &T.ptDifficultyLevels[difficulty];
}

void DataTablesLoadPetTypes(HKARCHIVE archive) {
  // The index must exist before the table loads, since the name key column reaches it through the
  // root.
  T.pPetTypeIndex = ExcelIndexCreate(__FILE__, __LINE__);
  i32 rows = 0;
  T.ptPetType = static_cast<PetTypeRecord*>(
      DataTablesLoadTable(archive, "pettype", kPetTypeColumns, &rows, sizeof(PetTypeRecord)));
  T.nNumPetType = rows;
  char why[128];
  i32 bad = -1;
  if (!DataTablesCheckPetTypes(T.ptPetType, rows, &bad, why, sizeof(why)))
    DataTablesFatal("pettype", bad, why, __LINE__);
}

void DataTablesFreePetTypes() {
  DataTablesFreeRecords(T.ptPetType);
  T.ptPetType = nullptr;
  T.nNumPetType = 0;
  // The index is a separate allocation that freeing the records does not release.
  ExcelIndexFree(T.pPetTypeIndex);
  T.pPetTypeIndex = nullptr;
}
