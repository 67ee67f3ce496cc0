// Overlays drawn over units, the scores of arena games, and ready-made
// character templates by class and level.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Template levels are 0-63; the level index has one entry a level.
inline constexpr i32 NUM_CHARTEMPLATE_LEVELS = 64;
inline constexpr i32 NUM_CHARTEMPLATE_ITEMS = 15;
inline constexpr i32 NUM_CHARTEMPLATE_SKILLS = 9;

// overlay, 132 bytes a record.
struct OverlayRecord {
  u16 wOverlay;
  char szFilename[64];
  i16 nVersion;
  i32 nFrames;
  u8 nPreDraw;
  u8 reserved73[3];
  i32 n1ofN;
  u8 nDir;
  u8 nOpen;
  u8 nBeta;
  u8 reserved83;
  i32 nXOffset;
  i32 nYOffset;
  i32 nHeight[4];
  i32 nAnimRate;
  i32 nInitRadius;
  i32 nRadius;
  i32 nLoopWaitTime;
  u8 nTrans;
  u8 nRed;
  u8 nGreen;
  u8 nBlue;
  u8 nNumDirections;
  u8 nLocalBlood;
  u8 reserved130[2];
};
static_assert(sizeof(OverlayRecord) == 132);
static_assert(offsetof(OverlayRecord, szFilename) == 2 && offsetof(OverlayRecord, nVersion) == 66 &&
              offsetof(OverlayRecord, nFrames) == 68 && offsetof(OverlayRecord, n1ofN) == 76 &&
              offsetof(OverlayRecord, nDir) == 80 && offsetof(OverlayRecord, nXOffset) == 84 &&
              offsetof(OverlayRecord, nHeight) == 92 && offsetof(OverlayRecord, nAnimRate) == 108 &&
              offsetof(OverlayRecord, nLoopWaitTime) == 120 && offsetof(OverlayRecord, nTrans) == 124 &&
              offsetof(OverlayRecord, nNumDirections) == 128);

// arena, one row of 28 bytes.
struct ArenaRecord {
  i32 nSuicide;
  i32 nPlayerKill;
  i32 nPlayerKillPercent;
  i32 nMonsterKill;
  i32 nPlayerDeath;
  i32 nPlayerDeathPercent;
  i32 nMonsterDeath;
};
static_assert(sizeof(ArenaRecord) == 28);

// chartemplate, 240 bytes a record; rows ordered by level.
struct CharTemplateRecord {
  char szName[30];
  u8 nClass;  // player class, 255 none
  u8 nLevel;  // 0-63
  u8 nAct;
  u8 nStr;
  u8 nDex;
  u8 nInt;
  u8 nVit;
  u8 nMana;
  u8 nHitpoints;
  u8 nManaRegenBonus;
  u8 nVelocity;
  u8 nAttackRate;
  u8 nOtherRate;
  u8 reserved43;
  i32 nRightSkill;
  i32 nSkill[NUM_CHARTEMPLATE_SKILLS];
  i32 nSkillLevel[NUM_CHARTEMPLATE_SKILLS];
  struct Item {
    u32 dwCode;
    u8 nLoc;
    u8 nCount;
    u8 reserved[2];
  } aItems[NUM_CHARTEMPLATE_ITEMS];
};
static_assert(sizeof(CharTemplateRecord) == 240);
static_assert(offsetof(CharTemplateRecord, nClass) == 30 && offsetof(CharTemplateRecord, nOtherRate) == 42 &&
              offsetof(CharTemplateRecord, nRightSkill) == 44 && offsetof(CharTemplateRecord, nSkill) == 48 &&
              offsetof(CharTemplateRecord, nSkillLevel) == 84 && offsetof(CharTemplateRecord, aItems) == 120);

void DataTablesLoadOverlay(HKARCHIVE archive);
void DataTablesFreeOverlay();
// The row; null outside the table.
const OverlayRecord* DataTablesGetOverlayRecord(i32 overlay);
// Fields of an overlay row; 0 outside the table.
i32 DataTablesGetOverlayFrames(i32 overlay);
i32 DataTablesGetOverlayPreDraw(i32 overlay);
i32 DataTablesGetOverlay1ofN(i32 overlay);
i32 DataTablesGetOverlayDir(i32 overlay);
i32 DataTablesGetOverlayXOffset(i32 overlay);
i32 DataTablesGetOverlayYOffset(i32 overlay);
i32 DataTablesGetOverlayTrans(i32 overlay);
// 1 when the overlay gives light (either radius nonzero), else 0; the radii
// and colour are written either way (all 0 outside the table).
i32 DataTablesGetOverlayLight(i32 overlay, i32* initRadius, i32* radius, u8* red, u8* green, u8* blue);

// Loads arena; any count but one row ends the load.
void DataTablesLoadArena(HKARCHIVE archive);
void DataTablesFreeArena();
// The row; an index other than 0 is the caller's broken invariant.
ArenaRecord* DataTablesGetArenaRecord(i32 index);

// Loads chartemplate and its level index; levels going down, or of 64 and
// more, end the load with the row.
void DataTablesLoadCharTemplate(HKARCHIVE archive);
void DataTablesFreeCharTemplate();
i32 DataTablesGetCharTemplateCount();
// Template number (from 1) of a level: true when it names a row. For numbers
// and levels from outside (a client's join request).
bool DataTablesCharTemplateExists(i32 number, i32 level);
// The row of the template; a number or level that names none is the caller's
// broken invariant (check with DataTablesCharTemplateExists first).
CharTemplateRecord* DataTablesGetCharTemplateRecord(i32 number, i32 level);
i32 DataTablesGetCharTemplateClass(i32 number, i32 level);
// The first row of each level, 0 for a level no row has.
const i32* DataTablesGetCharTemplateLevelFirst();

// The level index of loaded templates; false with the row and reason when
// the levels go down or leave 0-63.
bool DataTablesBuildCharTemplateLevels(const CharTemplateRecord* records, i32 rows, char* why, u32 whySize,
                                       i32* badRow);
// The loaded statics, for the dump and the tests.
const ArenaRecord* DataTablesArenaRows(i32* rows);
const CharTemplateRecord* DataTablesCharTemplateRows();
