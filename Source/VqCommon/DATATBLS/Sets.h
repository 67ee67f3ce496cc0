// Sets and set items: the sets with their partial and full bonuses, the set
// items with their own and added properties, and the links between them
// built at every load.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/ItemStatCost.h"

inline constexpr i32 MAX_SETS = 32767;
inline constexpr i32 NUM_SET_MEMBERS = 6;

// sets, 296 bytes a record; the row is the set number.
struct SetsRecord {
  u16 wIndex;
  u16 wName;
  i16 nVersion;
  u8 reserved6[6];
  i32 nMembers;  // derived: 0-6
  PropertyModifier aPartial[8];
  PropertyModifier aFull[8];
  u32 adwMembers[NUM_SET_MEMBERS];  // derived: set item rows, read with DataTablesGetSetMember
};
static_assert(sizeof(SetsRecord) == 296);
static_assert(offsetof(SetsRecord, nMembers) == 12 && offsetof(SetsRecord, aPartial) == 16 &&
              offsetof(SetsRecord, aFull) == 144 && offsetof(SetsRecord, adwMembers) == 272);

// setitems, 440 bytes a record; the row is the set item number.
struct SetItemsRecord {
  u16 wRow;          // derived
  char szIndex[32];  // the name, also its string key
  i16 nSetVersion;   // derived: its set's version when linked
  u16 wNameStr;      // derived: 5383 when the tables lack the key
  u8 reserved38[2];
  u32 dwItem;        // the base item's code
  i16 nSet;          // set number, -1 none
  u16 wSetPosition;  // derived: 0-5 when linked
  i16 nLvl;
  i16 nLvlReq;
  i32 nRarity;
  i32 nCostMult;
  i32 nCostAdd;
  u8 nChrTransform;
  u8 nInvTransform;
  char szFlippyFile[32];
  char szInvFile[32];
  i16 nDropSound;
  i16 nUseSound;
  u8 nDropSfxFrame;
  u8 nAddFunc;
  PropertyModifier aProps[9];
  PropertyModifier aAdded[10];
};
static_assert(sizeof(SetItemsRecord) == 440);
static_assert(offsetof(SetItemsRecord, nSetVersion) == 34 && offsetof(SetItemsRecord, wNameStr) == 36 &&
              offsetof(SetItemsRecord, dwItem) == 40 && offsetof(SetItemsRecord, nSet) == 44 &&
              offsetof(SetItemsRecord, nLvl) == 48 && offsetof(SetItemsRecord, nRarity) == 52 &&
              offsetof(SetItemsRecord, nChrTransform) == 64 && offsetof(SetItemsRecord, szFlippyFile) == 66 &&
              offsetof(SetItemsRecord, nDropSound) == 130 && offsetof(SetItemsRecord, nAddFunc) == 135 &&
              offsetof(SetItemsRecord, aProps) == 136 && offsetof(SetItemsRecord, aAdded) == 280);

// Loads sets, then setitems, numbers and names the set items and links them
// into their sets; 32767 rows or more in either end the load.
void DataTablesLoadSets(HKARCHIVE archive);
void DataTablesFreeSets();
// Member k (0 to its count - 1) of a set; null outside.
SetItemsRecord* DataTablesGetSetMember(i32 set, i32 member);
// The derived data of loaded rows; false with the table and reason.
bool DataTablesBuildSets(const char** table, char* why, u32 whySize);
