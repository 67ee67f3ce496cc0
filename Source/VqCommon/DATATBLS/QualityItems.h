// Item quality tables: the superior-quality modifiers, the low-quality name
// prefixes, and the quality chances by class-specific, exceptional and version.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// qualityitems, 112 bytes a record.
struct QualityItemsRecord {
  u8 nArmor;
  u8 nWeapon;
  u8 nShield;
  u8 nScepter;
  u8 nWand;
  u8 nStaff;
  u8 nBow;
  u8 nBoots;
  u8 nGloves;
  u8 nBelt;
  u8 nNumMods;
  u8 reserved11;
  struct Mod {
    i32 nProperty;  // property, -1 none
    i32 nParam;
    i32 nMin;
    i32 nMax;
  } aMods[2];
  char szEffect1[32];
  char szEffect2[32];
  u16 wEffect1Str;  // derived: set when "effect1" is not empty
  u16 wEffect2Str;
};
static_assert(sizeof(QualityItemsRecord) == 112);
static_assert(offsetof(QualityItemsRecord, nNumMods) == 10 && offsetof(QualityItemsRecord, aMods) == 12 &&
              offsetof(QualityItemsRecord, szEffect1) == 44 && offsetof(QualityItemsRecord, szEffect2) == 76 &&
              offsetof(QualityItemsRecord, wEffect1Str) == 108);

// lowqualityitems, 34 bytes a record.
struct LowQualityItemsRecord {
  char szName[32];
  u16 wNameStr;  // derived
};
static_assert(sizeof(LowQualityItemsRecord) == 34);

// itemratio, 68 bytes a record.
struct ItemRatioRecord {
  i32 nUnique, nUniqueDivisor, nUniqueMin;
  i32 nRare, nRareDivisor, nRareMin;
  i32 nSet, nSetDivisor, nSetMin;
  i32 nMagic, nMagicDivisor, nMagicMin;
  i32 nHiQuality, nHiQualityDivisor;
  i32 nNormal, nNormalDivisor;
  i16 nVersion;
  u8 nUber;
  u8 nClassSpecific;
};
static_assert(sizeof(ItemRatioRecord) == 68);
static_assert(offsetof(ItemRatioRecord, nNormalDivisor) == 60 && offsetof(ItemRatioRecord, nVersion) == 64 &&
              offsetof(ItemRatioRecord, nUber) == 66 && offsetof(ItemRatioRecord, nClassSpecific) == 67);

template <typename Record>
struct QualityDataTblDesc {
  i32 nSize;
  Record* ptItemMods;
};

void DataTablesLoadQualityItems(HKARCHIVE archive);
void DataTablesLoadLowQualityItems(HKARCHIVE archive);
void DataTablesLoadItemRatio(HKARCHIVE archive);
// The string ids of the rows the descriptors hold, from their texts.
void DataTablesBuildQualityItems();
void DataTablesBuildLowQualityItems();
void DataTablesFreeQualityItems();
void DataTablesFreeLowQualityItems();
void DataTablesFreeItemRatio();
QualityDataTblDesc<QualityItemsRecord>* DataTablesGetQualityItemsTblDesc();
QualityDataTblDesc<LowQualityItemsRecord>* DataTablesGetLowQualityItemsTblDesc();
QualityDataTblDesc<ItemRatioRecord>* DataTablesGetItemRatioTblDesc();
// The record, null outside the table.
QualityItemsRecord* DataTablesGetQualityItemsRecord(i32 row);
LowQualityItemsRecord* DataTablesGetLowQualityItemsRecord(i32 row);
// The ratio row for the item and version (0 or 100; another is the caller's
// broken invariant): class-specific and exceptional as the item is, the
// highest version not above the given one, the later row on a tie; null for
// none.
ItemRatioRecord* DataTablesGetItemRatioRecord(i32 item, u16 version);
