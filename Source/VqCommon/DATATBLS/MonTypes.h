// Monster types with their equivalence matrix, the per-difficulty starting
// properties of monster classes, the modifiers of unique and champion
// monsters, and the equipment monsters start with.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"
#include "VqCommon/DATATBLS/MonStats.h"

// montype, 12 bytes a record; the row is the type.
struct MonTypeRecord {
  u16 wType;      // its name's value
  u16 wEquiv[3];  // more general types, 0xFFFF none; the later ones count only under the first
  u16 wStrSing;   // string ids
  u16 wStrPlur;
};
static_assert(sizeof(MonTypeRecord) == 12);
static_assert(offsetof(MonTypeRecord, wEquiv) == 2 && offsetof(MonTypeRecord, wStrSing) == 8 &&
              offsetof(MonTypeRecord, wStrPlur) == 10);

inline constexpr i32 NUM_MONPROP_DIFFICULTIES = 3;
inline constexpr i32 NUM_MONPROP_SLOTS = 6;

// monprop, 312 bytes a record.
struct MonPropRecord {
  i32 nId;
  struct Slot {
    i32 nProp;  // properties row, -1 none
    i32 nPar;
    i32 nMin;
    i32 nMax;
  } aSlots[NUM_MONPROP_DIFFICULTIES][NUM_MONPROP_SLOTS];
  u8 nChance[NUM_MONPROP_DIFFICULTIES][NUM_MONPROP_SLOTS];
  u8 reserved310[2];
};
static_assert(sizeof(MonPropRecord) == 312);
static_assert(offsetof(MonPropRecord, aSlots) == 4 && offsetof(MonPropRecord, aSlots[1][0]) == 100 &&
              offsetof(MonPropRecord, aSlots[2][5].nMax) == 288 && offsetof(MonPropRecord, nChance) == 292);

// The modifiers past this many rows are never read.
inline constexpr i32 MAX_MONUMOD_ROWS = 256;

// monumod, 32 bytes a record.
struct MonUModRecord {
  u16 wUniqueMod;
  u8 reserved2[2];
  i16 nVersion;
  u8 nEnabled;
  u8 nXfer;
  u8 nChampion;
  u8 nFPick;
  u16 wExclude[2];  // montype rows, 0xFFFF none
  i16 nCPick[3];    // per difficulty
  i16 nUPick[3];
  u8 reserved26[2];
  i32 nConstants;
};
static_assert(sizeof(MonUModRecord) == 32);
static_assert(offsetof(MonUModRecord, nVersion) == 4 && offsetof(MonUModRecord, wExclude) == 10 &&
              offsetof(MonUModRecord, nCPick) == 14 && offsetof(MonUModRecord, nUPick) == 20 &&
              offsetof(MonUModRecord, nConstants) == 28);

// Equipment tables of this many rows or more are refused.
inline constexpr i32 MAX_MONEQUIP_ROWS = 32767;
// Body locations an equipment place may keep; others become 0.
inline constexpr u8 MONEQUIP_LAST_LOCATION = 10;

// monequip, 28 bytes a record; the rows of one monster follow each other.
struct MonEquipRecord {
  u16 wMonster;  // monstats row, 0xFFFF none
  i16 nLevel;
  u8 nOnInit;
  u8 reserved5[3];
  u32 dwItem[3];  // item codes, four spaces empty
  u8 nLoc[3];     // body locations
  u8 nMod[3];
  u8 reserved26[2];
};
static_assert(sizeof(MonEquipRecord) == 28);
static_assert(offsetof(MonEquipRecord, dwItem) == 8 && offsetof(MonEquipRecord, nLoc) == 20 &&
              offsetof(MonEquipRecord, nMod) == 23);

// Creates the name index, loads montype and builds the equivalence matrix;
// equivalences that form a cycle end the load with the row.
void DataTablesLoadMonType(HKARCHIVE archive);
void DataTablesFreeMonType();
// 1 when type a counts as type b (fills the matrix; readers ask the matrix).
i32 MonTypeIsA(i32 a, i32 b);
// The bit (a, b) of the loaded matrix; false outside the table.
bool DataTablesMonTypeIsA(i32 a, i32 b);
// The checks and the matrix on loaded records: false with the row and the
// reason when the equivalences form a cycle or name no row.
bool DataTablesBuildMonTypeEquiv(char* why, u32 whySize, i32* badRow);

void DataTablesLoadMonProp(HKARCHIVE archive);
void DataTablesFreeMonProp();
// Loads monumod; rows past the 256th are ignored.
void DataTablesLoadMonUMod(HKARCHIVE archive);
void DataTablesFreeMonUMod();
// Loads monequip, links each monster class to its first row and clears the
// places whose location or item is not one.
void DataTablesLoadMonEquip(HKARCHIVE archive);
void DataTablesFreeMonEquip();
// The post-load steps of monequip on loaded records; false with the reason for
// a table of too many rows.
bool DataTablesLinkMonEquip(char* why, u32 whySize);
// The first monequip row of a monster class (-1 none or no class).
i32 DataTablesGetMonFirstEquip(i32 monster);
