// Difficulty levels (the per-difficulty tuning of the rules, exactly three
// rows) and pet types (the kinds of pets a player can have).
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_DIFFICULTY_LEVELS = 3;
// pettype holds fewer rows than this.
inline constexpr i32 MAX_PET_TYPES = 256;
inline constexpr i32 MAX_PET_SKILLS = 15;

// difficultylevels, one 88-byte record per difficulty (row d is difficulty d).
struct DifficultyLevelsRecord {
  i32 nResistPenalty;
  i32 nDeathExpPenalty;
  i32 nUberCodeOddsNormal;
  i32 nUberCodeOddsGood;
  i32 nMonsterSkillBonus;
  i32 nMonsterFreezeDivisor;
  i32 nMonsterColdDivisor;
  i32 nAiCurseDivisor;
  i32 nUltraCodeOddsNormal;
  i32 nUltraCodeOddsGood;
  i32 nLifeStealDivisor;
  i32 nManaStealDivisor;
  i32 nUniqueDamageBonus;
  i32 nChampionDamageBonus;
  i32 nHireableBossDamagePercent;
  i32 nMonsterCEDamagePercent;
  i32 nStaticFieldMin;
  i32 nGambleRare;
  i32 nGambleSet;
  i32 nGambleUnique;
  i32 nGambleUber;
  i32 nGambleUltra;
};
static_assert(sizeof(DifficultyLevelsRecord) == 88);
static_assert(offsetof(DifficultyLevelsRecord, nResistPenalty) == 0 &&
              offsetof(DifficultyLevelsRecord, nManaStealDivisor) == 44 &&
              offsetof(DifficultyLevelsRecord, nLifeStealDivisor) == 40 &&
              offsetof(DifficultyLevelsRecord, nStaticFieldMin) == 64 &&
              offsetof(DifficultyLevelsRecord, nGambleUltra) == 84);

// Flag bits of a pet type.
enum : u32 {
  PETTYPE_WARP = 1u << 0,
  PETTYPE_RANGE = 1u << 1,
  PETTYPE_PARTYSEND = 1u << 2,
  PETTYPE_UNSUMMON = 1u << 3,
  PETTYPE_AUTOMAP = 1u << 4,
  PETTYPE_DRAWHP = 1u << 5,
};

// pettype, 224 bytes a record. The first four icon texts lie 32 bytes apart,
// so each holds at most 31 characters and its NUL; the last one's field of 33
// bytes holds 32 and its NUL.
struct PetTypeRecord {
  u32 dwPetType;         // its value in the name index
  u32 dwFlags;           // PETTYPE_*
  i16 nGroup;
  i16 nBaseMax;
  u16 wName;             // string id, 5382 for none
  u8 nIconType;
  char szBaseIcon[32];
  char szMIcon1[32];
  char szMIcon2[32];
  char szMIcon3[32];
  char szMIcon4[33];
  u8 reserved176[2];
  i16 nMClass1;
  i16 nMClass2;
  i16 nMClass3;
  i16 nMClass4;
  u8 reserved186[2];
  i32 nNumPetSkills;     // filled after the skills load; 0 in the twin
  u16 awPetSkills[MAX_PET_SKILLS];
  u8 reserved222[2];
};
static_assert(sizeof(PetTypeRecord) == 224);
static_assert(offsetof(PetTypeRecord, dwFlags) == 4 && offsetof(PetTypeRecord, nGroup) == 8 &&
              offsetof(PetTypeRecord, nBaseMax) == 10 && offsetof(PetTypeRecord, wName) == 12 &&
              offsetof(PetTypeRecord, nIconType) == 14 && offsetof(PetTypeRecord, szBaseIcon) == 15 &&
              offsetof(PetTypeRecord, szMIcon1) == 47 && offsetof(PetTypeRecord, szMIcon2) == 79 &&
              offsetof(PetTypeRecord, szMIcon3) == 111 && offsetof(PetTypeRecord, szMIcon4) == 143 &&
              offsetof(PetTypeRecord, nMClass1) == 178 && offsetof(PetTypeRecord, nMClass4) == 184 &&
              offsetof(PetTypeRecord, nNumPetSkills) == 188 && offsetof(PetTypeRecord, awPetSkills) == 192);

// Loads difficultylevels; a count other than NUM_DIFFICULTY_LEVELS is fatal.
void DataTablesLoadDifficultyLevels(HKARCHIVE archive);
void DataTablesFreeDifficultyLevels();
// The record of the difficulty clamped to the table's rows; fatal when the
// table is not loaded.
DifficultyLevelsRecord* DataTablesGetDifficultyLevelsRecord(i32 difficulty);

// Creates the name index and loads pettype; MAX_PET_TYPES rows or more, or a
// row whose index value or summon count lies outside its table, is fatal.
void DataTablesLoadPetTypes(HKARCHIVE archive);
void DataTablesFreePetTypes();

// The checks of the two loaders on loaded records: true when they hold, else
// false with the failing row (-1 for the table) and the reason.
bool DataTablesCheckDifficultyLevels(i32 rows, char* why, u32 whySize);
bool DataTablesCheckPetTypes(const PetTypeRecord* records, i32 rows, i32* badRow, char* why, u32 whySize);
