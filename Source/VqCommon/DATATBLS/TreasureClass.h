// Treasure classes: named, weighted lists of what can drop (items, other
// classes, unique and set items), built at every load from the item tables
// (one automatic class per item type and level band) and from the rows of
// treasureclassex, plus the chest classes of every act and difficulty; and
// the small monitempercent table.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_TREASURE_ITEMS = 10;
// Class numbers are 16-bit; this many classes or more end the load.
inline constexpr i32 MAX_TREASURE_CLASSES = 65535;
inline constexpr i32 NUM_TREASURE_QUALITIES = 6;
inline constexpr i32 NUM_TREASURE_MODIFIERS = 6;

// treasureclassex, 736 bytes a record; the rows live only while the classes
// are built.
struct TreasureClassRecord {
  char szName[32];
  i32 nPicks;
  i16 nGroup;
  i16 nLevel;
  i16 anQuality[NUM_TREASURE_QUALITIES];  // magic, rare, set, unique; two no column fills
  i32 nNoDrop;
  char aszItem[NUM_TREASURE_ITEMS][64];
  i32 anProb[NUM_TREASURE_ITEMS];
};
static_assert(sizeof(TreasureClassRecord) == 736);
static_assert(offsetof(TreasureClassRecord, nPicks) == 32 && offsetof(TreasureClassRecord, nGroup) == 36 &&
              offsetof(TreasureClassRecord, anQuality) == 40 && offsetof(TreasureClassRecord, nNoDrop) == 52 &&
              offsetof(TreasureClassRecord, aszItem) == 56 && offsetof(TreasureClassRecord, anProb) == 696);

enum : u16 {
  TREASURE_UNIQUE = 0x1,
  TREASURE_SET = 0x2,
  TREASURE_CLASS = 0x4,
  TREASURE_EXPANSION = 0x10,  // no classic range
};

// The modifiers of an entry, in this order: "cm", "cr", "cs", "cu", "ce", "cg".
enum : i32 { TC_MOD_CM, TC_MOD_CR, TC_MOD_CS, TC_MOD_CU, TC_MOD_CE, TC_MOD_CG };

// Memory only. An entry's range ends where the next one's begins, the last
// one's at its class's total.
struct TreasureClassEntry {
  u32 dwClassicStart;
  u32 dwStart;
  u16 wItem;  // item row, class number, or the base item of a unique or set item
  i16 nRow;   // the unique or set item row; also "mul", "ma" and "mg"
  u16 wFlags;  // TREASURE_*
  i16 anMods[NUM_TREASURE_MODIFIERS];
};

struct TreasureClass {
  u16 wGroup;  // 0 none; neighbours of one group form a level ladder
  i16 nLevel;
  i32 nEntries;
  u32 dwClassicTotal;
  u32 dwTotal;
  i32 nPicks;  // never 0
  i32 nNoDrop;
  i16 anQuality[NUM_TREASURE_QUALITIES];
  TreasureClassEntry* pEntries;
};

// monitempercent, 4 bytes a record.
struct MonItemPercentRecord {
  u8 nHeartPercent;
  u8 nBodyPartPercent;
  u8 nTreasureClassPercent;
  u8 nComponentPercent;
};
static_assert(sizeof(MonItemPercentRecord) == 4);

struct MonItemPercentDataTblDesc {
  i32 nPercent;
  MonItemPercentRecord* ptPercent;
};

// Builds every class after the item, item type, unique and set tables.
void DataTablesLoadTreasureClasses(HKARCHIVE archive);
void DataTablesFreeTreasureClasses();
// The build itself over rows of treasureclassex (the loader's, or any).
void DataTablesBuildTreasureClasses(const TreasureClassRecord* rows, i32 count);
// Parses an item cell into a new entry of the class (the tests and the fuzz
// target call it directly).
void TreasureClassParseItemCell(const char* text, TreasureClass* treasure, i32 probability);
// Creates a class of that name (its number is its place) and returns it.
TreasureClass* TreasureClassCreate(const char* name);

TreasureClass* DataTablesGetTreasureClassByName(const char* name);
// Upgraded within its group to the highest rung the level reaches; null for
// 0 or a number past the classes.
TreasureClass* DataTablesGetTreasureClass(u16 index, i32 level);
// [difficulty 0-2][act 0-4][letter 0-2], each clamped; may be null.
TreasureClass* DataTablesGetChestTreasureClass(i32 difficulty, i32 act, i32 letter);
// The automatic groups numbered by the last build.
i32 DataTablesGetAutoTreasureClassGroups();

void DataTablesLoadMonItemPercent(HKARCHIVE archive);
void DataTablesFreeMonItemPercent();
MonItemPercentDataTblDesc* DataTablesGetMonItemPercentTblDesc();
// Null outside the table; the table not loaded is the caller's broken
// invariant.
MonItemPercentRecord* DataTablesGetMonItemPercentRecord(i32 index);
