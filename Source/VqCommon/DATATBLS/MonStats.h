// Monster statistics (one row per monster class: names, family links, links
// into the other monster tables, speeds, AI, treasure, and the base values of
// the three difficulties) and monster levels (the percentages that scale them).
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_MONSTAT_SKILLS = 8;
inline constexpr i32 NUM_MONSTAT_DIFFICULTIES = 3;
// Row counts from here on end the load: class numbers travel as signed 16 bits.
inline constexpr i32 MAX_MONSTATS_ROWS = 32767;
// A family walk this long has met a "NextInClass" cycle.
inline constexpr i32 MONSTATS_FAMILY_WALK_LIMIT = 256;
// From this row on the run speed comes from the run animation itself.
inline constexpr i32 MONSTATS_FIRST_RUN_ANIM_ROW = 410;
inline constexpr u32 MONSTATS_SPEED_LIMIT = 32767;

// Monster modes the table names.
enum : i32 {
  MONMODE_WALK = 2,
  MONMODE_SEQUENCE = 14,
  MONMODE_RUN = 15,
};

// Bits of MonStatsRecord::dwFlags, by bit number.
enum : i32 {
  MONSTATS_FLAG_ISSPAWN = 0,
  MONSTATS_FLAG_ISMELEE = 1,
  MONSTATS_FLAG_NORATIO = 2,
  MONSTATS_FLAG_OPENDOORS = 3,
  MONSTATS_FLAG_SETBOSS = 4,
  MONSTATS_FLAG_BOSSXFER = 5,
  MONSTATS_FLAG_BOSS = 6,
  MONSTATS_FLAG_PRIMEEVIL = 7,
  MONSTATS_FLAG_NPC = 8,
  MONSTATS_FLAG_INTERACT = 9,
  MONSTATS_FLAG_INTOWN = 10,
  MONSTATS_FLAG_LUNDEAD = 11,
  MONSTATS_FLAG_HUNDEAD = 12,
  MONSTATS_FLAG_DEMON = 13,
  MONSTATS_FLAG_FLYING = 14,
  MONSTATS_FLAG_KILLABLE = 15,
  MONSTATS_FLAG_SWITCHAI = 16,
  MONSTATS_FLAG_NOMULTISHOT = 17,
  MONSTATS_FLAG_NEVERCOUNT = 18,
  MONSTATS_FLAG_PETIGNORE = 19,
  MONSTATS_FLAG_DEATHDMG = 20,
  MONSTATS_FLAG_GENERICSPAWN = 21,
  MONSTATS_FLAG_ZOO = 22,
  MONSTATS_FLAG_PLACESPAWN = 23,
  MONSTATS_FLAG_INVENTORY = 24,
  MONSTATS_FLAG_ENABLED = 25,
  MONSTATS_FLAG_NOSHLDBLOCK = 26,
  MONSTATS_FLAG_NOAURA = 27,
  MONSTATS_FLAG_RANGEDTYPE = 28,
};

// Missiles of MonStatsRecord::awMissiles, by place.
enum : i32 {
  MONSTATS_MISS_A1,
  MONSTATS_MISS_A2,
  MONSTATS_MISS_S1,
  MONSTATS_MISS_S2,
  MONSTATS_MISS_S3,
  MONSTATS_MISS_S4,
  MONSTATS_MISS_C,
  MONSTATS_MISS_SQ,
  NUM_MONSTATS_MISSILES
};

// monstats, 424 bytes a record. Links are rows of their tables (0xFFFF none);
// triples hold the normal, nightmare and hell values. FirstEquip, the speeds
// and the family fields are derived at every load and 0 in the twin.
struct MonStatsRecord {
  u16 wId;
  u16 wBaseId;
  u16 wNextInClass;
  u16 wNameStr;
  u16 wDescStr;
  u8 reserved10[2];
  u32 dwFlags;
  u32 dwCode;
  u16 wMonSound;
  u16 wUMonSound;
  u16 wMonStatsEx;
  u16 wMonProp;
  u16 wMonType;
  u16 wAI;
  u16 wSpawn;
  u8 nSpawnX;
  u8 nSpawnY;
  u8 nSpawnMode;
  u8 reserved37;
  u16 wMinion[2];
  i16 nFirstEquip;  // the first monequip row of the class, -1 none
  u8 nPartyMin;
  u8 nPartyMax;
  u8 nRarity;
  u8 nMinGrp;
  u8 nMaxGrp;
  u8 nSparsePopulate;
  i16 nVelocity;
  i16 nRun;
  u16 wWalkSpeed;
  u16 wRunSpeed;
  u16 awMissiles[NUM_MONSTATS_MISSILES];
  u8 nFamilySize;
  u8 nFamilyPosition;
  u8 nAlign;
  u8 nTransLvl;
  u8 nThreat;
  u8 nAiDel[3];
  u8 nAiDist[3];
  u8 reserved85;
  i16 nAiParam[8][3];
  u16 wTreasureClass[3][4];  // difficulty, then TreasureClass1-4
  u8 nTCQuestId;
  u8 nTCQuestCP;
  u8 nDrain[3];
  u8 nToBlock[3];
  u8 nCrit;
  u8 reserved167;
  u16 wSkillDamage;
  i16 nLevel[3];
  i16 nMinHP[3];
  i16 nMaxHP[3];
  i16 nAC[3];
  i16 nA1TH[3];
  i16 nA2TH[3];
  i16 nS1TH[3];
  i16 nExp[3];
  i16 nA1MinD[3];
  i16 nA1MaxD[3];
  i16 nA2MinD[3];
  i16 nA2MaxD[3];
  i16 nS1MinD[3];
  i16 nS1MaxD[3];
  u8 nElMode[3];
  u8 nElType[3];
  u8 nElPct[3][3];  // element, difficulty
  u8 reserved269;
  i16 nElMinD[3][3];
  i16 nElMaxD[3][3];
  i16 nElDur[3][3];
  i16 nResDm[3];
  i16 nResMa[3];
  i16 nResFi[3];
  i16 nResLi[3];
  i16 nResCo[3];
  i16 nResPo[3];
  u8 nColdEffect[3];
  u8 reserved363;
  i32 nSendSkills;
  u16 wSkill[NUM_MONSTAT_SKILLS];
  u8 nSkillMode[NUM_MONSTAT_SKILLS];           // written by the mode cells while compiling
  u16 wSkillSequence[NUM_MONSTAT_SKILLS];      // monseq sequence of mode SQ, 0xFFFF none
  u8 nSkillLevel[NUM_MONSTAT_SKILLS];
  i32 nDamageRegen;
  u8 nSplEndDeath;
  u8 nSplGetModeChart;
  u8 nSplEndGeneric;
  u8 nSplClientEnd;
};
static_assert(sizeof(MonStatsRecord) == 424);
static_assert(offsetof(MonStatsRecord, dwFlags) == 12 && offsetof(MonStatsRecord, wMonSound) == 20 &&
              offsetof(MonStatsRecord, wMinion) == 38 && offsetof(MonStatsRecord, nFirstEquip) == 42 &&
              offsetof(MonStatsRecord, nVelocity) == 50 && offsetof(MonStatsRecord, wWalkSpeed) == 54 &&
              offsetof(MonStatsRecord, awMissiles) == 58 && offsetof(MonStatsRecord, nFamilySize) == 74 &&
              offsetof(MonStatsRecord, nAiParam) == 86 && offsetof(MonStatsRecord, wTreasureClass) == 134 &&
              offsetof(MonStatsRecord, nTCQuestId) == 158 && offsetof(MonStatsRecord, wSkillDamage) == 168 &&
              offsetof(MonStatsRecord, nLevel) == 170 && offsetof(MonStatsRecord, nS1MaxD) == 248 &&
              offsetof(MonStatsRecord, nElMode) == 254 && offsetof(MonStatsRecord, nElPct) == 260 &&
              offsetof(MonStatsRecord, nElMinD) == 270 && offsetof(MonStatsRecord, nElDur) == 306 &&
              offsetof(MonStatsRecord, nResDm) == 324 && offsetof(MonStatsRecord, nColdEffect) == 360 &&
              offsetof(MonStatsRecord, nSendSkills) == 364 && offsetof(MonStatsRecord, wSkill) == 368 &&
              offsetof(MonStatsRecord, nSkillMode) == 384 && offsetof(MonStatsRecord, wSkillSequence) == 392 &&
              offsetof(MonStatsRecord, nSkillLevel) == 408 && offsetof(MonStatsRecord, nDamageRegen) == 416 &&
              offsetof(MonStatsRecord, nSplEndDeath) == 420);

// The record's size for the modules that reach its fields by offset.
inline constexpr u32 MONSTATS_RECORD_SIZE = sizeof(MonStatsRecord);

// monlvl, 120 bytes a record; row n is monster level n. Each pair is the
// plain percentages and the "L-" ones, each a triple by difficulty.
struct MonLvlRecord {
  i32 nAC[2][3];
  i32 nTH[2][3];
  i32 nHP[2][3];
  i32 nDM[2][3];
  i32 nXP[2][3];
};
static_assert(sizeof(MonLvlRecord) == 120);
static_assert(offsetof(MonLvlRecord, nTH) == 24 && offsetof(MonLvlRecord, nHP) == 48 &&
              offsetof(MonLvlRecord, nDM) == 72 && offsetof(MonLvlRecord, nXP) == 96);

// Mask bits of DataTablesCalcMonsterLevelStats.
enum : u32 {
  MONLVL_LIFE = 0x1,
  MONLVL_DEFENSE = 0x2,
  MONLVL_EXPERIENCE = 0x4,
  MONLVL_ATTACK1 = 0x8,
  MONLVL_ATTACK2 = 0x10,
  MONLVL_SKILL1 = 0x20,
  MONLVL_ELEMENT1 = 0x40,
  MONLVL_ELEMENT2 = 0x80,
  MONLVL_ELEMENT3 = 0x100,
};

// A monster's level-scaled statistics; the caller zeroes it.
struct MonsterLevelStats {
  i32 nMinHP;
  i32 nMaxHP;
  i32 nAC;
  i32 nTH;
  i32 nExp;
  i32 nA1MinD;
  i32 nA1MaxD;
  i32 nA2MinD;
  i32 nA2MaxD;
  i32 nS1MinD;
  i32 nS1MaxD;
  i32 nElMinD;
  i32 nElMaxD;
  i32 nElDur;
};
static_assert(sizeof(MonsterLevelStats) == 56);

struct MonStats2Record;
struct MonSoundsRecord;

void DataTablesLoadMonLvl(HKARCHIVE archive);
void DataTablesFreeMonLvl();
// Creates the name index, loads the rows and derives families and speeds.
// In compile mode a text whose "SkNmode" column stands before (or without)
// its "SkillN" is fatal, as is every failed check of DataTablesBuildMonStats.
void DataTablesLoadMonStats(HKARCHIVE archive);
void DataTablesFreeMonStats();

// The skill mode cells ("Sk1mode" to "Sk8mode", slot = skill - 1): a plain
// monster mode, or mode SQ with a monseq sequence.
i32 MonStatsSkillModeToken(const char* text, void* record, u32 offset, u32 slot, i32 row, i32 column);
// True when every "SkNmode" of the header row of a monstats text stands after
// its "SkillN"; otherwise false naming the column. Only the header is read.
bool DataTablesCheckMonStatsHeader(const char* text, u32 size, char* why, u32 whySize);

// The speed of a class's animation in a monster mode.
using MonStatsAnimSpeedFn = u32 (*)(i32 classId, i32 mode);
// The post-load steps over the loaded rows: the row limit, the base repair,
// the families and the speeds (every walk speed before any run speed, so that
// a base standing later in the table is complete). False with the row (-1
// for none) and the reason when a check fails; the rows may then be half
// derived.
bool DataTablesBuildMonStats(MonStatsAnimSpeedFn animSpeed, char* why, u32 whySize, i32* badRow);
// The speed of the class's animation in the mode from the animation data; the
// default entry's speed when there is no entry. Fatal while the animation
// data is not loaded.
u32 DataTablesGetMonsterAnimSpeed(i32 classId, i32 mode);

// The record, null outside the table or when it is not loaded.
MonStatsRecord* DataTablesGetMonStatsRecord(i32 classId);
// The class when it is a row of the table, else -1.
i32 DataTablesValidateMonStatsId(i32 classId);
inline i32 DataTablesCheckMonStatsId(i32 classId) { return DataTablesValidateMonStatsId(classId); }
// The number of rows, 0 when the table is not loaded.
i32 DataTablesGetMonStatsCount();
// The family position of the class, with its family size and position when
// asked; 0 for both outside the table.
i32 DataTablesGetMonStatsPair(i32 classId, i32* familySize, i32* familyPosition);
// Sets the class's "Velocity" (low 16 bits); outside the table nothing
// changes. Fatal while the table is not loaded.
void DataTablesSetMonStatsVelocity(i32 classId, i32 velocity);
// Nonzero when flag bit n (MONSTATS_FLAG_*) of the class is set; 0 outside
// the table or for a bit beyond the 32 flag bits.
u32 DataTablesMonStatsHasFlag(i32 classId, i32 bit);
// Fills the stats the mask asks for from the class's values of the difficulty
// (clamped to 0..2), scaled by the monster level's row (the last row for a
// level beyond the table; "L-" columns with lFlag). 1 when filled; 0, out
// untouched, when the class or the level has no row.
i32 DataTablesCalcMonsterLevelStats(i32 classId, BOOL lFlag, i32 difficulty, i32 level, u32 mask,
                                    MonsterLevelStats* out);
// The monstats2 row the class's "MonStatsEx" names; null when either index is
// outside its table.
MonStats2Record* DataTablesGetMonStats2Record(i32 classId);
// The monsounds row the class's "MonSound" names; null when either table is
// missing or either index outside its table.
MonSoundsRecord* DataTablesGetMonSoundsRecordForClass(i32 classId);
