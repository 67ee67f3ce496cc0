// Unique items: fixed, named variants of base items with up to twelve
// properties, numbered by row, with a name index rebuilt at every load.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"

inline constexpr i32 MAX_UNIQUE_ITEMS = 32767;
inline constexpr i32 NUM_UNIQUE_PROPS = 12;

enum : u32 {
  UNIQUE_ENABLED = 1u << 0,
  UNIQUE_NOLIMIT = 1u << 1,
  UNIQUE_CARRY1 = 1u << 2,
  UNIQUE_LADDER = 1u << 3,
};

// uniqueitems, 332 bytes a record.
struct UniqueItemsRecord {
  u16 wRow;        // derived: its own row
  char szIndex[32];  // the name, also its string key
  u16 wNameStr;    // derived: the string id of the name, 5383 when the tables lack it
  i16 nVersion;
  u8 reserved38[2];
  u32 dwCode;      // the base item's code
  u32 dwFlags;     // UNIQUE_*
  i16 nRarity;
  u8 reserved50[2];
  i16 nLvl;
  i16 nLvlReq;
  u8 nChrTransform;
  u8 nInvTransform;
  char szFlippyFile[32];
  char szInvFile[32];
  u8 reserved122[2];
  i32 nCostMult;
  i32 nCostAdd;
  i16 nDropSound;
  i16 nUseSound;
  u8 nDropSfxFrame;
  u8 reserved137[3];
  PropertyModifier aProps[NUM_UNIQUE_PROPS];
};
static_assert(sizeof(UniqueItemsRecord) == 332);
static_assert(offsetof(UniqueItemsRecord, szIndex) == 2 && offsetof(UniqueItemsRecord, wNameStr) == 34 &&
              offsetof(UniqueItemsRecord, dwCode) == 40 && offsetof(UniqueItemsRecord, dwFlags) == 44 &&
              offsetof(UniqueItemsRecord, nLvl) == 52 && offsetof(UniqueItemsRecord, nChrTransform) == 56 &&
              offsetof(UniqueItemsRecord, szFlippyFile) == 58 && offsetof(UniqueItemsRecord, szInvFile) == 90 &&
              offsetof(UniqueItemsRecord, nCostMult) == 124 && offsetof(UniqueItemsRecord, nDropSound) == 132 &&
              offsetof(UniqueItemsRecord, nDropSfxFrame) == 136 && offsetof(UniqueItemsRecord, aProps) == 140);

// Loads uniqueitems, numbers its rows, builds the name index and the name
// string ids; 32767 rows or more end the load.
void DataTablesLoadUniqueItems(HKARCHIVE archive);
void DataTablesFreeUniqueItems();
// The derived data of loaded rows; false with the reason for too many rows.
bool DataTablesBuildUniqueItems(char* why, u32 whySize);
