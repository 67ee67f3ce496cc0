// Hirelings (per id, game version, act and difficulty a ladder of rows by
// level) and the trade settings of the town NPCs.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_HIRELING_IDS = 256;
inline constexpr i16 HIRELING_EXPANSION_VERSION = 100;
inline constexpr i32 NUM_HIRELING_SKILLS = 6;

// hireling, 280 bytes a record. The rows of one id and version stand
// together, ordered by level.
struct HirelingRecord {
  i16 nVersion;  // 0 classic, 100 expansion
  u8 reserved2[2];
  i32 nId;          // 0..255
  i32 nClass;       // monstats row
  i32 nAct;         // from 1
  i32 nDifficulty;  // from 1
  i32 nSeller;
  i32 nGold;
  i32 nLevel;
  i32 nExpPerLvl;
  i32 nHp;
  i32 nHpPerLvl;
  i32 nDefense;
  i32 nDefPerLvl;
  i32 nStr;
  i32 nStrPerLvl;
  i32 nDex;
  i32 nDexPerLvl;
  i32 nAr;
  i32 nArPerLvl;
  i32 nShare;
  i32 nDmgMin;
  i32 nDmgMax;
  i32 nDmgPerLvl;
  i32 nResist;
  i32 nResistPerLvl;
  i32 nDefaultChance;
  i32 nHead;
  i32 nTorso;
  i32 nWeapon;
  i32 nShield;
  i32 nSkill[NUM_HIRELING_SKILLS];  // skill rows, -1 none
  i32 nChance[NUM_HIRELING_SKILLS];
  i32 nChancePerLvl[NUM_HIRELING_SKILLS];
  u8 nMode[NUM_HIRELING_SKILLS];
  u8 nSkillLevel[NUM_HIRELING_SKILLS];
  u8 nLvlPerLvl[NUM_HIRELING_SKILLS];
  u8 nHireDesc;  // hireling description code
  char szNameFirst[32];
  char szNameLast[32];
  u8 reserved275;
  u16 wNameFirstId;  // computed at load, 0 in the twin
  u16 wNameLastId;
};
static_assert(sizeof(HirelingRecord) == 280);
static_assert(offsetof(HirelingRecord, nId) == 4 && offsetof(HirelingRecord, nLevel) == 28 &&
              offsetof(HirelingRecord, nShare) == 76 && offsetof(HirelingRecord, nDefaultChance) == 100 &&
              offsetof(HirelingRecord, nSkill) == 120 && offsetof(HirelingRecord, nChance) == 144 &&
              offsetof(HirelingRecord, nChancePerLvl) == 168 && offsetof(HirelingRecord, nMode) == 192 &&
              offsetof(HirelingRecord, nSkillLevel) == 198 && offsetof(HirelingRecord, nLvlPerLvl) == 204 &&
              offsetof(HirelingRecord, nHireDesc) == 210 && offsetof(HirelingRecord, szNameFirst) == 211 &&
              offsetof(HirelingRecord, szNameLast) == 243 && offsetof(HirelingRecord, wNameFirstId) == 276);

// npc, 76 bytes a record.
struct NpcRecord {
  i32 nNpc;  // monstats row
  i32 nSellMult;
  i32 nBuyMult;
  i32 nRepMult;
  i32 nQuestFlag[3];
  i32 nQuestSellMult[3];
  i32 nQuestBuyMult[3];
  i32 nQuestRepMult[3];
  i32 nMaxBuy[3];  // per difficulty
};
static_assert(sizeof(NpcRecord) == 76);
static_assert(offsetof(NpcRecord, nQuestFlag) == 16 && offsetof(NpcRecord, nQuestRepMult) == 52 &&
              offsetof(NpcRecord, nMaxBuy) == 64);

// Loads hireling, computes the name ids and the first row of each id and
// version. With the expansion installed a row without a first name, with a
// last name id not above the first or with an id outside 0..255 ends the
// load; so does any row of an id and version standing apart from the others
// or below the level of the one before.
void DataTablesLoadHireling(HKARCHIVE archive);
void DataTablesFreeHireling();
// The post-load steps on loaded rows; false with the row and reason.
bool DataTablesBuildHireling(bool expansion, char* why, u32 whySize, i32* badRow);

// Lookups of the rows of one version: a nonzero flag the expansion's
// (version 100), zero the classic ones (version 0).
// The row of the id with the highest level not above the given one; its
// first row when even that is above; null for an id outside 0..255 or
// without rows.
HirelingRecord* DataTablesGetHirelingRecord(BOOL expansion, i32 id, i32 level);
// The next row after previous (from the first with null) whose name range
// holds the string id; null when none.
HirelingRecord* DataTablesGetNextHirelingByName(BOOL expansion, u16 stringId, const HirelingRecord* previous);
HirelingRecord* DataTablesGetNextHirelingByClass(BOOL expansion, i32 monsterClass, const HirelingRecord* previous);
// Difficulties and acts from 0.
HirelingRecord* DataTablesGetNextHirelingBySeller(BOOL expansion, i32 seller, i32 difficulty,
                                                  const HirelingRecord* previous);
// With a previous row of a level other than 0, only rows of that level.
HirelingRecord* DataTablesGetNextHirelingByAct(BOOL expansion, i32 act, i32 difficulty,
                                               const HirelingRecord* previous);

void DataTablesLoadNpc(HKARCHIVE archive);
void DataTablesFreeNpc();
// The first row of the monster class, null when none.
NpcRecord* DataTablesGetNpcRecord(i32 monsterClass);
