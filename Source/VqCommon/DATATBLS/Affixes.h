// Magic affixes (suffixes, prefixes and automatic affixes in one array) and
// rare name parts (suffixes and prefixes in another), each numbered from 1.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"

inline constexpr i32 NUM_MAGIC_AFFIX_MODS = 3;

// magicsuffix, magicprefix and automagic, 144 bytes a record.
struct MagicAffixRecord {
  char szName[32];  // string key of the name
  u16 wNameStr;     // derived: its string id, 0 when the tables lack it
  i16 nVersion;
  PropertyModifier aMods[NUM_MAGIC_AFFIX_MODS];
  u8 nSpawnable;
  u8 reserved85;
  u8 nTransformColor;  // color, 255 none
  u8 reserved87;
  i32 nLevel;
  i32 nGroup;
  i32 nMaxLevel;
  u8 nRare;
  u8 nLevelReq;
  u8 nClassSpecific;  // player class, 255 none
  u8 nClass;
  u8 nClassLevelReq;
  u8 reserved105;
  i16 nIType[7];  // item types, -1 none
  i16 nEType[5];
  u8 nFrequency;
  u8 reserved131;
  i32 nDivide;
  i32 nMultiply;
  i32 nAdd;
};
static_assert(sizeof(MagicAffixRecord) == 144);
static_assert(offsetof(MagicAffixRecord, wNameStr) == 32 && offsetof(MagicAffixRecord, aMods) == 36 &&
              offsetof(MagicAffixRecord, nSpawnable) == 84 && offsetof(MagicAffixRecord, nTransformColor) == 86 &&
              offsetof(MagicAffixRecord, nLevel) == 88 && offsetof(MagicAffixRecord, nRare) == 100 &&
              offsetof(MagicAffixRecord, nClassLevelReq) == 104 && offsetof(MagicAffixRecord, nIType) == 106 &&
              offsetof(MagicAffixRecord, nEType) == 120 && offsetof(MagicAffixRecord, nFrequency) == 130 &&
              offsetof(MagicAffixRecord, nDivide) == 132 && offsetof(MagicAffixRecord, nAdd) == 140);

// raresuffix and rareprefix, 72 bytes a record.
struct RareAffixRecord {
  u8 reserved0[12];
  u16 wNameStr;  // derived: the string id of "name", 0 when the tables lack it
  i16 nVersion;
  i16 nIType[7];
  i16 nEType[4];
  char szName[32];
  u8 reserved70[2];
};
static_assert(sizeof(RareAffixRecord) == 72);
static_assert(offsetof(RareAffixRecord, wNameStr) == 12 && offsetof(RareAffixRecord, nIType) == 16 &&
              offsetof(RareAffixRecord, nEType) == 30 && offsetof(RareAffixRecord, szName) == 38);

struct MagicItemModsDataTblDesc {
  i32 nSize;
  MagicAffixRecord* ptItemMods;
  MagicAffixRecord* ptSuffixes;
  MagicAffixRecord* ptPrefixes;
  MagicAffixRecord* ptAutoMagic;
};

struct RareItemModsDataTblDesc {
  i32 nSize;
  RareAffixRecord* ptItemMods;
  RareAffixRecord* ptSuffixes;
  RareAffixRecord* ptPrefixes;
};

void DataTablesLoadMagicAffixes(HKARCHIVE archive);
void DataTablesFreeMagicAffixes();
MagicItemModsDataTblDesc* DataTablesGetMagicItemModsTblDesc();
// Affix number n (1..nSize) is record n - 1; null outside. Asking before the
// load is the caller's broken invariant.
MagicAffixRecord* DataTablesGetMagicAffixRecord(i32 number);
void DataTablesLoadRareAffixes(HKARCHIVE archive);
void DataTablesFreeRareAffixes();
RareItemModsDataTblDesc* DataTablesGetRareItemModsTblDesc();
RareAffixRecord* DataTablesGetRareAffixRecord(i32 number);
