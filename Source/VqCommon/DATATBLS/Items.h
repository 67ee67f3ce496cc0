// Item base records: every weapon, armour and miscellaneous item kind, joined
// from three files into one array whose positions are the item indexes; the
// item code index; the item formula code (twin "itemscode") and its
// vocabulary; and the list from old item indexes to current ones.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Item indexes are 16-bit wherever tables and saves keep them.
inline constexpr i32 MAX_ITEMS = 65536;
inline constexpr i32 NUM_ITEM_FORMULAS = 5;

// weapons, armor and misc, 424 bytes a record.
struct ItemsRecord {
  char szFlippyfile[32];
  char szInvfile[32];
  char szUniqueinvfile[32];
  char szSetinvfile[32];
  u32 dwCode;
  u32 dwNormcode;
  u32 dwUbercode;
  u32 dwUltracode;
  u32 dwAlternategfx;
  i32 nPSpell;
  i16 nState;
  i16 nCstate1;
  i16 nCstate2;
  i16 nStat1;
  i16 nStat2;
  i16 nStat3;
  i32 nCalc1;
  i32 nCalc2;
  i32 nCalc3;
  i32 nLen;
  u8 nSpelldesc;
  u8 reserved181[1];
  u16 wSpelldescstr;
  i32 nSpelldesccalc;
  u32 dwBetterGem;
  u32 dwWclass;
  u32 dwX2handedwclass;
  u32 dwTMogType;
  i32 nMinac;
  i32 nMaxac;
  i32 nGambleCost;
  i32 nSpeed;
  i32 nBitfield1;
  i32 nCost;
  i32 nMinstack;
  i32 nMaxstack;
  i32 nSpawnstack;
  i32 nGemoffset;
  u16 wNamestr;
  i16 nVersion;
  i16 nAutoPrefix;
  i16 nMissiletype;
  u8 nRarity;
  u8 nLevel;
  u8 nMindam;
  u8 nMaxdam;
  u8 nMinmisdam;
  u8 nMaxmisdam;
  u8 nX2handmindam;
  u8 nX2handmaxdam;
  u8 nRangeadder;
  u8 reserved261[1];
  i16 nStrbonus;
  i16 nDexbonus;
  i16 nReqstr;
  i16 nReqdex;
  u8 nAbsorbs;
  u8 nInvwidth;
  u8 nInvheight;
  u8 nBlock;
  u8 nDurability;
  u8 nNodurability;
  u8 nMissile;
  u8 nComponent;
  u8 nRArm;
  u8 nLArm;
  u8 nTorso;
  u8 nLegs;
  u8 nRspad;
  u8 nLspad;
  u8 nX2handed;
  u8 nUseable;
  i16 nType;
  i16 nType2;
  u8 nSubtype;
  u8 reserved291[1];
  i16 nDropsound;
  i16 nUsesound;
  u8 nDropsfxframe;
  u8 nUnique;
  u8 nQuest;
  u8 nQuestdiffcheck;
  u8 nTransparent;
  u8 nTranstbl;
  u8 reserved302[1];
  u8 nLightradius;
  u8 nBelt;
  u8 nAutobelt;
  u8 nStackable;
  u8 nSpawnable;
  u8 nSpellicon;
  u8 nDurwarning;
  u8 nQntwarning;
  u8 nHasinv;
  u8 nGemsockets;
  u8 nTransmogrify;
  u8 nTMogMin;
  u8 nTMogMax;
  u8 nHitClass;
  u8 nX1or2handed;
  u8 nGemapplytype;
  u8 nLevelreq;
  u8 nMagicLvl;
  u8 nTransform;
  u8 nInvTrans;
  u8 nCompactsave;
  u8 nSkipName;
  u8 nNameable;
  u8 abStore[5][17];  // per shop slot: Min, Max, MagicMin, MagicMax, MagicLvl
  u8 reserved411[1];
  u32 dwNightmareUpgrade;
  u32 dwHellUpgrade;
  u8 nPermStoreItem;
  u8 nMultibuy;
  u8 reserved422[2];
};
static_assert(sizeof(ItemsRecord) == 424);
static_assert(offsetof(ItemsRecord, szFlippyfile) == 0 &&
              offsetof(ItemsRecord, dwNormcode) == 132 &&
              offsetof(ItemsRecord, nState) == 152 &&
              offsetof(ItemsRecord, nStat3) == 162 &&
              offsetof(ItemsRecord, nSpelldesc) == 180 &&
              offsetof(ItemsRecord, dwX2handedwclass) == 196 &&
              offsetof(ItemsRecord, nSpeed) == 216 &&
              offsetof(ItemsRecord, nSpawnstack) == 236 &&
              offsetof(ItemsRecord, nMissiletype) == 250 &&
              offsetof(ItemsRecord, nMinmisdam) == 256 &&
              offsetof(ItemsRecord, nStrbonus) == 262 &&
              offsetof(ItemsRecord, nInvwidth) == 271 &&
              offsetof(ItemsRecord, nMissile) == 276 &&
              offsetof(ItemsRecord, nLegs) == 281 &&
              offsetof(ItemsRecord, nType) == 286 &&
              offsetof(ItemsRecord, nDropsfxframe) == 296 &&
              offsetof(ItemsRecord, nTranstbl) == 301 &&
              offsetof(ItemsRecord, nSpawnable) == 307 &&
              offsetof(ItemsRecord, nGemsockets) == 312 &&
              offsetof(ItemsRecord, nX1or2handed) == 317 &&
              offsetof(ItemsRecord, nInvTrans) == 322 &&
              offsetof(ItemsRecord, dwHellUpgrade) == 416 &&
              offsetof(ItemsRecord, nMultibuy) == 421);

struct ItemStatsDataTblDesc {
  i32 nSize;
  ItemsRecord* ptItemStats;
  ItemsRecord* ptWeapons;
  i32 nWeapons;
  ItemsRecord* ptArmor;
  i32 nArmor;
  ItemsRecord* ptMisc;
  i32 nMisc;
  u16* pwIndexOldToCurrent;  // the item indexes of the version 0 records, then zeros
};

extern const u32 kItemFormulaOffsets[NUM_ITEM_FORMULAS];

// Loads weapons, armor and misc into one array with the code index (rebuilt
// from the records when only twins were read), the formula code and the
// old-to-current list; 65536 items or more, or a formula offset outside the
// code, end the load.
void DataTablesLoadItems(HKARCHIVE archive);
void DataTablesFreeItems();
ItemStatsDataTblDesc* DataTablesGetItemStatsTblDesc();
// The record, null for an index (as unsigned) not below the item count.
ItemsRecord* DataTablesGetItemsRecord(i32 item);
// The record of a code and its index; null and index 0 for an unknown code.
ItemsRecord* DataTablesGetItemsRecordFromCode(u32 code, i32* item);
// The item index of a code, -1 for an unknown one.
i32 DataTablesGetItemsIndexFromCode(u32 code);
// The current index of an old one, -1 outside the item count.
i32 DataTablesGetItemIndexFromOldIndex(i32 old);
i32 DataTablesCompileItemFormula(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);
// Formula vocabulary: "min" 0, "max" 1, "rand" 2, "stat" 3 (two arguments
// each); inside stat() a stat name is its row, "base" 1, "mod" 2, else 0.
i32 DataTablesItemFormulaFunction(const char* name);
i32 DataTablesItemFormulaArgCount(i32 function);
i32 DataTablesItemFormulaSymbol(const char* name, i32* constant, i32 op, i32 function);
// The code of a formula offset and the bytes from there to the buffer's end.
const u8* DataTablesGetItemCode(i32 offset, i32* length);

// The post-load checks and derived data on the joined array (the root
// record's code members and the descriptor): false with the row and reason.
bool DataTablesBuildItems(char* why, u32 whySize, i32* badRow);
