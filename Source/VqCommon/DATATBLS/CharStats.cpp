/*
 * Loads the class and experience tables into the shared sgtDataTables and answers questions about
 * levels, experience and unit names from them. Each load reads the rows, stores pointer and count,
 * then checks the contents and ends through DataTablesFatal when a rule is broken, so the getters
 * can rely on those rules. Class names take a second pass that looks up each row's text key, so
 * the string table must be ready before charstats is loaded. Unit names also draw on the monster,
 * object and item tables and fall back to the type and number.
 */
#include "VqCommon/DATATBLS/CharStats.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Items.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/UNITS/Units.h"

namespace {

DataTables& T = sgtDataTables;

#define CS(name, type, size, field, link) {name, type, size, offsetof(CharStatsRecord, field), link}
#define CS_BYTE(name, field) CS(name, EXCEL_TYPE_BYTE, 0, field, nullptr)
#define CS_TEXT(name, field) CS(name, EXCEL_TYPE_STRING_KEY, 0, field, ExcelLinkStringKey(DataTablesGetStringIndex))
// Start items are numbered from 1 in the column names and from 0 in the record: CS_ITEM(3) makes
// the columns item3, item3loc and item3count, which fill aStartItems[2].
#define CS_ITEM(k)                                                                                         \
  CS("item" #k, EXCEL_TYPE_CODE, 0, aStartItems[k - 1].dwItemCode, nullptr),                              \
      CS("item" #k "loc", EXCEL_TYPE_CODE_TO_BYTE, 0, aStartItems[k - 1].nBodyLoc,                        \
         ExcelLinkIndex(&T.pBodyLocsIndex)),                                                               \
      CS_BYTE("item" #k "count", aStartItems[k - 1].nCount)
#define CS_SKILL(name, field) CS(name, EXCEL_TYPE_NAME_TO_WORD, 0, field, ExcelLinkIndex(&T.pSkillsIndex))
// The size given for the class text is 15, one less than its field, which leaves a byte for the
// NUL that DataTablesLoadCharStats insists on. wszClassName has no column, as it is filled after
// the load.
const DataTableColumn kCharStatsColumns[] = {
    CS("class", EXCEL_TYPE_ASCII, sizeof(CharStatsRecord::szClassName) - 1, szClassName, nullptr),
    CS_BYTE("str", nStr),
    CS_BYTE("dex", nDex),
    CS_BYTE("int", nInt),
    CS_BYTE("vit", nVit),
    CS_BYTE("stamina", nStamina),
    CS_BYTE("hpadd", nLifeAdd),
    CS_BYTE("PercentStr", nPercentStr),
    CS_BYTE("PercentInt", nPercentInt),
    CS_BYTE("PercentDex", nPercentDex),
    CS_BYTE("PercentVit", nPercentVit),
    CS_BYTE("ManaRegen", nManaRegen),
    CS("ToHitFactor", EXCEL_TYPE_INT, 0, nToHitFactor, nullptr),
    CS_BYTE("WalkVelocity", nWalkVelocity),
    CS_BYTE("RunVelocity", nRunVelocity),
    CS_BYTE("RunDrain", nRunDrain),
    CS_BYTE("LifePerLevel", nLifePerLevel),
    CS_BYTE("StaminaPerLevel", nStaminaPerLevel),
    CS_BYTE("ManaPerLevel", nManaPerLevel),
    CS_BYTE("LifePerVitality", nLifePerVitality),
    CS_BYTE("StaminaPerVitality", nStaminaPerVitality),
    CS_BYTE("ManaPerMagic", nManaPerMagic),
    CS_BYTE("BlockFactor", nBlockFactor),
    CS("basewclass", EXCEL_TYPE_CODE, 0, dwBaseWClass, nullptr),
    CS_BYTE("StatPerLevel", nStatPerLevel),
    CS_TEXT("StrAllSkills", wStrAllSkills),
    CS_TEXT("StrSkillTab1", wStrSkillTab[0]),
    CS_TEXT("StrSkillTab2", wStrSkillTab[1]),
    CS_TEXT("StrSkillTab3", wStrSkillTab[2]),
    CS_TEXT("StrClassOnly", wStrClassOnly),
    CS_ITEM(1),
    CS_ITEM(2),
    CS_ITEM(3),
    CS_ITEM(4),
    CS_ITEM(5),
    CS_ITEM(6),
    CS_ITEM(7),
    CS_ITEM(8),
    CS_ITEM(9),
    CS_ITEM(10),
    CS_SKILL("StartSkill", wStartSkill),
    CS_SKILL("Skill 1", awSkills[0]),
    CS_SKILL("Skill 2", awSkills[1]),
    CS_SKILL("Skill 3", awSkills[2]),
    CS_SKILL("Skill 4", awSkills[3]),
    CS_SKILL("Skill 5", awSkills[4]),
    CS_SKILL("Skill 6", awSkills[5]),
    CS_SKILL("Skill 7", awSkills[6]),
    CS_SKILL("Skill 8", awSkills[7]),
    CS_SKILL("Skill 9", awSkills[8]),
    CS_SKILL("Skill 10", awSkills[9]),
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef CS_SKILL
#undef CS_ITEM
#undef CS_TEXT
#undef CS_BYTE
#undef CS

#define EXP(name, field) {name, EXCEL_TYPE_INT, 0, offsetof(ExperienceRecord, field), nullptr}
const DataTableColumn kExperienceColumns[] = {
    EXP("Amazon", dwClass[0]),    EXP("Sorceress", dwClass[1]), EXP("Necromancer", dwClass[2]),
    EXP("Paladin", dwClass[3]),   EXP("Barbarian", dwClass[4]), EXP("Druid", dwClass[5]),
    EXP("Assassin", dwClass[6]),  EXP("ExpRatio", nExpRatio),   {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
#undef EXP

// Used for the error text of DataTablesCheckExperience; the order must match the dwClass indexes
// in kExperienceColumns.
const char* const kClassColumns[NUM_CHARSTATS_CLASSES] = {"Amazon",    "Sorceress", "Necromancer", "Paladin",
                                                          "Barbarian", "Druid",     "Assassin"};

// Keeps the index inside dwClass: classes -1 and 7 both become 0, where 7 would otherwise run past
// the seven class entries.
i32 ClassOrZero(i32 charClass) { return charClass >= 0 && charClass < NUM_CHARSTATS_CLASSES ? charClass : 0; }

// Halts unless row 0 exists, so callers may read the maximum levels without a test.
// DataTablesGetExperienceRatio does its own test instead, because it answers 0 for a table that is
// not loaded.
const ExperienceRecord* Experience() {
  if (!T.ptExperience || T.nNumExperience <= 0) ERROR_HALT(__LINE__);
  return T.ptExperience;
}

// A text of at most size bytes of a record, terminated: fields read from a
// twin need not hold their NUL.
void CopyKey(char* out, const void* field, std::size_t size) {
  // The NUL goes to out[size], so out needs size + 1 bytes: 17 for the 16-byte class key.
  std::memcpy(out, field, size);
  out[size] = 0;
}

}  // namespace

void DataTablesFillUnicodeNames(void* records, i32 count, u32 recordSize, u32 keyOffset, u32 textOffset,
                                u32 length, u32 keySize) {
  // The sums are made in 64 bits so that a large offset cannot wrap round to a small value and
  // pass. keySize stops at 511 because CopyKey writes one byte more than that into key. Null
  // records halt even for a count of 0.
  if (!records || count < 0 || length == 0 || keySize == 0 || keySize >= 512 ||
      keyOffset + static_cast<u64>(keySize) > recordSize ||
      textOffset + static_cast<u64>(length) * sizeof(char16_t) > recordSize)
    ERROR_HALT(__LINE__);
  char key[512];
  for (i32 r = 0; r < count; ++r) {
    u8* record = static_cast<u8*>(records) + static_cast<std::size_t>(r) * recordSize;
    char16_t* text = reinterpret_cast<char16_t*>(record + textOffset);
    // Clearing the whole field leaves zeros behind a short text. It happens before the key is
    // read, so the key and text fields of a record must not overlap.
    std::memset(text, 0, length * sizeof(char16_t));
    CopyKey(key, record + keyOffset, keySize);
    // One character fewer than the field, so the name always ends in it.
    Unicode::strncpy(text, StringTableGetTextByKey(key), length - 1);
    text[length - 1] = 0;
  }
}

bool DataTablesCheckTexts(const void* records, i32 rows, u32 recordSize, u32 offset, u32 size, const char* column,
                          i32* badRow, char* why, u32 whySize) {
  *badRow = -1;
  for (i32 r = 0; r < rows; ++r) {
    const u8* field = static_cast<const u8*>(records) + static_cast<std::size_t>(r) * recordSize + offset;
    // The search covers exactly the field: in 16 bytes, 15 characters and a NUL pass, while 16
    // characters without one fail. An empty text passes, and so does a table of no rows.
    if (std::memchr(field, 0, size)) continue;
    *badRow = r;
    std::snprintf(why, whySize, "column %s: its text has no end inside its %u bytes", column, size);
    return false;
  }
  return true;
}

void DataTablesLoadCharStats(HKARCHIVE archive) {
  i32 rows = 0;
  T.ptCharStats = static_cast<CharStatsRecord*>(
      DataTablesLoadTable(archive, "charstats", kCharStatsColumns, &rows, sizeof(CharStatsRecord)));
  T.nNumCharStats = rows;
  // Readers take the key as a terminated text.
  char why[128];
  i32 bad = -1;
  // This runs before the names are filled, so a row with an unended key is reported instead of
  // being looked up.
  if (!DataTablesCheckTexts(T.ptCharStats, rows, sizeof(CharStatsRecord), offsetof(CharStatsRecord, szClassName),
                            sizeof(CharStatsRecord::szClassName), "class", &bad, why, sizeof(why)))
    DataTablesFatal("charstats", bad, why, __LINE__);
  DataTablesFillUnicodeNames(T.ptCharStats, rows, sizeof(CharStatsRecord), offsetof(CharStatsRecord, szClassName),
                             offsetof(CharStatsRecord, wszClassName), CHARSTATS_NAME_CHARS,
                             sizeof(CharStatsRecord::szClassName));
}

void DataTablesFreeCharStats() {
  DataTablesFreeRecords(T.ptCharStats);
  // With the pointer and count reset, DataTablesGetUnitNameByClass falls back to the class number
  // instead of reading freed rows.
  T.ptCharStats = nullptr;
  T.nNumCharStats = 0;
}

CharStatsRecord* DataTablesGetCharStatsTable() { return T.ptCharStats; }

CharStatsRecord* DataTablesGetCharStatsRecord(i32 charClass) {
  if (!T.ptCharStats) ERROR_HALT(__LINE__);
  if (charClass < 0 || charClass >= T.nNumCharStats) return nullptr;
  return &T.ptCharStats[charClass];
}

bool DataTablesCheckExperience(const ExperienceRecord* records, i32 rows, i32* badClass, char* why, u32 whySize) {
  *badClass = -1;
  // Tested first, as the loop below reads row 0.
  if (rows < 1 || !records) {
    std::snprintf(why, whySize, "it holds %d rows, at least the row of maximum levels is needed", rows);
    return false;
  }
  for (i32 c = 0; c < NUM_CHARSTATS_CLASSES; ++c) {
    // Level L is row L + 1: the maximum level's row must be there.
    const u32 max = records[0].dwClass[c];
    // With 101 rows a maximum of 99 passes, since its row 100 is the last one, and a maximum of
    // 100 is refused. The 64-bit sum keeps a maximum of 4294967295 from wrapping to 0 and passing.
    // Even a maximum of 0 needs two rows.
    if (static_cast<u64>(max) + 1 >= static_cast<u64>(rows)) {
      *badClass = c;
      std::snprintf(why, whySize, "column %s: its maximum level %u has no row among the table's %d", kClassColumns[c],
                    max, rows);
      return false;
    }
  }
  return true;
}

void DataTablesLoadExperience(HKARCHIVE archive) {
  i32 rows = 0;
  T.ptExperience = static_cast<ExperienceRecord*>(
      DataTablesLoadTable(archive, "experience", kExperienceColumns, &rows, sizeof(ExperienceRecord)));
  T.nNumExperience = rows;
  char why[160];
  i32 bad = -1;
  // A failing class column is reported as row 0, where the maximum levels stand; the reason text
  // already names the column.
  if (!DataTablesCheckExperience(T.ptExperience, rows, &bad, why, sizeof(why)))
    DataTablesFatal("experience", bad < 0 ? -1 : 0, why, __LINE__);
}

void DataTablesFreeExperience() {
  DataTablesFreeRecords(T.ptExperience);
  T.ptExperience = nullptr;
  T.nNumExperience = 0;
}

u32 DataTablesGetMaxLevel(i32 charClass) { return Experience()[0].dwClass[ClassOrZero(charClass)]; }

u32 DataTablesGetExperienceForLevel(i32 charClass, i32 level) {
  const ExperienceRecord* e = Experience();
  // Rows 1 .. rows - 1 are the levels; the load made sure every class's
  // maximum is among them.
  const i32 last = T.nNumExperience - 2;
  // With row 0 alone last is -1, and there is no level row to clamp to.
  if (last < 0) return 0;
  if (level < 0) level = 0;
  // The clamp follows the table's rows, not the class's own maximum: with 101 rows last is 99, so
  // level 150 reads row 100 and level -5 reads row 1.
  if (level > last) level = last;
  return e[level + 1].dwClass[ClassOrZero(charClass)];
}

u32 DataTablesGetLevelFromExperience(i32 charClass, u32 experience) {
  const ExperienceRecord* e = Experience();
  const i32 c = ClassOrZero(charClass);
  const u32 max = e[0].dwClass[c];
  // Climbs one level for each row whose amount is reached. If rows 1 to 3 hold 0, 500 and 1500 and
  // the maximum allows it, 499 gives level 1 and 500 gives level 2. The climb stops at the first
  // larger amount, so a column must not decrease. The row test keeps n + 1 inside the table.
  u32 n = 0;
  while (n < max && static_cast<i64>(n) + 1 < T.nNumExperience && experience >= e[n + 1].dwClass[c]) ++n;
  return n;
}

i32 DataTablesGetExperienceRatio(i32 level) {
  if (!T.ptExperience || T.nNumExperience <= 0) return 0;
  const ExperienceRecord* e = T.ptExperience;
  if (level <= 0) return e[0].nExpRatio;
  // The ratio is one column for all classes, so class 0's maximum stands for them all. With 101
  // rows, level 99 reads row 100 and level 100 returns 0 whatever the maximum says. The level is
  // positive here, so the unsigned cast keeps its value.
  if (static_cast<u32>(level) > e[0].dwClass[0] || level >= T.nNumExperience - 1) return 0;
  return e[level + 1].nExpRatio;
}

char* DataTablesGetUnitNameByClass(u32 unitType, i32 classId, char* buffer, u32 size) {
  // A size of 0 leaves no room even for the NUL, so the buffer is returned untouched.
  if (!buffer || size == 0) return buffer;
  buffer[0] = 0;
  switch (unitType) {
    case UNIT_PLAYER:
      if (T.ptCharStats && classId >= 0 && classId < T.nNumCharStats) {
        char key[sizeof(CharStatsRecord::szClassName) + 1];
        // The name printed for a player is the 8-bit text key, not the looked-up wszClassName. An
        // empty key falls through to the numbered form, such as "player 9".
        CopyKey(key, T.ptCharStats[classId].szClassName, sizeof(CharStatsRecord::szClassName));
        if (key[0]) {
          std::snprintf(buffer, size, "%s", key);
          return buffer;
        }
      }
      std::snprintf(buffer, size, "player %d", classId);
      return buffer;
    case UNIT_MONSTER:
      if (T.ptMonStats && classId >= 0 && classId < T.nNumMonStats) {
        const u16 name = T.ptMonStats[classId].wNameStr;
        // Only a missing string id leads to the numbered form; the converted text is returned
        // without a test for being empty.
        if (name != DATATBLS_NO_TEXT) {
          Unicode::unicode2Win(buffer, StringTableGetString(name), size);
          return buffer;
        }
      }
      std::snprintf(buffer, size, "monster %d", classId);
      return buffer;
    case UNIT_OBJECT:
      // The range is tested here because the record is used below without a null test.
      if (classId >= 0 && classId < DataTablesGetObjectsCount()) {
        char name[sizeof(ObjectsRecord::szName) + 1];
        CopyKey(name, DataTablesGetObjectsRecord(classId)->szName, sizeof(ObjectsRecord::szName));
        if (name[0]) {
          std::snprintf(buffer, size, "%s", name);
          return buffer;
        }
      }
      std::snprintf(buffer, size, "object %d", classId);
      return buffer;
    case UNIT_MISSILE:
      std::snprintf(buffer, size, "missile %d", classId);
      return buffer;
    case UNIT_ITEM:
      // The null test stands in for the range and load tests that the other cases make themselves.
      if (const ItemsRecord* item = DataTablesGetItemsRecord(classId)) {
        if (item->wNamestr != DATATBLS_NO_TEXT) {
          Unicode::unicode2Win(buffer, StringTableGetString(item->wNamestr), size);
          return buffer;
        }
      }
      std::snprintf(buffer, size, "item %d", classId);
      return buffer;
    default:
      std::snprintf(buffer, size, "%s", "Invalid Unit Type");
      return buffer;
  }
}

char* DataTablesGetUnitName(const Unit* unit, char* buffer, u32 size) {
  if (!buffer || size == 0) return buffer;
  if (!unit) {
    std::snprintf(buffer, size, "%s", "NULL Unit");
    return buffer;
  }
  // Types above UNIT_ITEM stop here with "Invalid Unit"; a lower type without a case in
  // DataTablesGetUnitNameByClass still gets "Invalid Unit Type".
  if (unit->eType > UNIT_ITEM) {
    std::snprintf(buffer, size, "%s", "Invalid Unit");
    return buffer;
  }
  return DataTablesGetUnitNameByClass(unit->eType, unit->dwClassId, buffer, size);
}
