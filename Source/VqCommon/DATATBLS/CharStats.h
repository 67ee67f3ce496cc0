// The playable classes (charstats: start attributes, growth, speeds, skill
// panel texts, start equipment and skills) and the experience each class
// needs per character level; and the printable names of units.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

struct Unit;

inline constexpr i32 NUM_CHARSTATS_CLASSES = 7;  // the experience table's class columns
inline constexpr i32 NUM_CHARSTATS_START_ITEMS = 10;
inline constexpr i32 NUM_CHARSTATS_SKILLS = 10;
// Characters of the class name text, its final 0 included.
inline constexpr u32 CHARSTATS_NAME_CHARS = 16;

// One start item of a class.
struct CharStatsStartItem {
  u32 dwItemCode;  // four-character item code, spaces when empty
  u8 nBodyLoc;     // row of bodylocs, 0xFF when unknown
  u8 nCount;
  u8 reserved[2];
};
static_assert(sizeof(CharStatsStartItem) == 8);

// charstats, 196 bytes a record; row n is class n.
struct CharStatsRecord {
  char16_t wszClassName[CHARSTATS_NAME_CHARS];  // filled at load from "class"; 0 in the twin
  char szClassName[16];                         // the class's text key
  u8 nStr;
  u8 nDex;
  u8 nInt;
  u8 nVit;
  u8 nStamina;
  u8 nLifeAdd;
  u8 nPercentStr;
  u8 nPercentInt;
  u8 nPercentDex;
  u8 nPercentVit;
  u8 nManaRegen;
  u8 reserved59;
  i32 nToHitFactor;
  u8 nWalkVelocity;
  u8 nRunVelocity;
  u8 nRunDrain;
  u8 nLifePerLevel;
  u8 nStaminaPerLevel;
  u8 nManaPerLevel;
  u8 nLifePerVitality;
  u8 nStaminaPerVitality;
  u8 nManaPerMagic;
  u8 nBlockFactor;
  u8 reserved74[2];
  u32 dwBaseWClass;  // four-character weapon class
  u8 nStatPerLevel;
  u8 reserved81;
  u16 wStrAllSkills;  // string ids
  u16 wStrSkillTab[3];
  u16 wStrClassOnly;
  CharStatsStartItem aStartItems[NUM_CHARSTATS_START_ITEMS];
  u16 wStartSkill;  // skill number, 0xFFFF when unknown
  u16 awSkills[NUM_CHARSTATS_SKILLS];
  u8 reserved194[2];
};
static_assert(sizeof(CharStatsRecord) == 196);
static_assert(offsetof(CharStatsRecord, szClassName) == 32 && offsetof(CharStatsRecord, nManaRegen) == 58 &&
              offsetof(CharStatsRecord, nToHitFactor) == 60 && offsetof(CharStatsRecord, nWalkVelocity) == 64 &&
              offsetof(CharStatsRecord, nManaPerMagic) == 72 && offsetof(CharStatsRecord, nBlockFactor) == 73 &&
              offsetof(CharStatsRecord, dwBaseWClass) == 76 && offsetof(CharStatsRecord, nStatPerLevel) == 80 &&
              offsetof(CharStatsRecord, wStrAllSkills) == 82 && offsetof(CharStatsRecord, wStrClassOnly) == 90 &&
              offsetof(CharStatsRecord, aStartItems) == 92 && offsetof(CharStatsRecord, wStartSkill) == 172 &&
              offsetof(CharStatsRecord, awSkills) == 174);

// experience, 32 bytes a record. Row 0 holds each class's maximum level and
// the ratio below level 1; row L + 1 the experience of level L and its ratio.
struct ExperienceRecord {
  u32 dwClass[NUM_CHARSTATS_CLASSES];
  i32 nExpRatio;
};
static_assert(sizeof(ExperienceRecord) == 32);

// Loads charstats and fills the class names (the "class" key's text, at
// most 15 characters and a final 0).
void DataTablesLoadCharStats(HKARCHIVE archive);
void DataTablesFreeCharStats();
CharStatsRecord* DataTablesGetCharStatsTable();
// The class's row, null for a class without one; fatal when not loaded.
CharStatsRecord* DataTablesGetCharStatsRecord(i32 charClass);

// Loads experience; a table without row 0, or a class maximum whose level
// row the table does not hold, ends the load.
void DataTablesLoadExperience(HKARCHIVE archive);
void DataTablesFreeExperience();
// The checks of the experience load: true when they hold, else false with
// the class column (-1 for the table) and the reason.
bool DataTablesCheckExperience(const ExperienceRecord* records, i32 rows, i32* badClass, char* why, u32 whySize);

// A class outside 0-6 reads class 0 in all of these; they end the program
// when the table is not loaded, except the ratio, which is 0 then.
u32 DataTablesGetMaxLevel(i32 charClass);
// The experience of a level; a level outside the table's level rows reads
// the nearest one.
u32 DataTablesGetExperienceForLevel(i32 charClass, i32 level);
// The level an experience reaches, at most the class's maximum.
u32 DataTablesGetLevelFromExperience(i32 charClass, u32 experience);
// Row 0's ratio for a level of 0 or less, 0 above class 0's maximum level.
i32 DataTablesGetExperienceRatio(i32 level);

// For each record, the 16-bit text of the 8-bit key at keyOffset (a field
// of keySize bytes) into the field of `length` characters at textOffset: at
// most length - 1 characters and zeros after them, so the text always ends
// inside its field.
void DataTablesFillUnicodeNames(void* records, i32 count, u32 recordSize, u32 keyOffset, u32 textOffset,
                                u32 length, u32 keySize);
// True when each record's text field of `size` bytes at `offset` ends inside
// it; otherwise false with the first row that does not and the reason.
bool DataTablesCheckTexts(const void* records, i32 rows, u32 recordSize, u32 offset, u32 size, const char* column,
                          i32* badRow, char* why, u32 whySize);

// A printable 8-bit name of a unit, or of a unit type and class, in buffer
// (at most size - 1 characters and a NUL); returns the buffer.
char* DataTablesGetUnitName(const Unit* unit, char* buffer, u32 size);
char* DataTablesGetUnitNameByClass(u32 unitType, i32 classId, char* buffer, u32 size);
