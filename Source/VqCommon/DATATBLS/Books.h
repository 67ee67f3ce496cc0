// Books (the skill, icon and prices of each tome and scroll) and the gamble
// list: item indexes sorted by item level with, for each character level, how
// many of them are on offer.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

inline constexpr i32 NUM_GAMBLE_LEVELS = 100;

// books, 32 bytes a record.
struct BooksRecord {
  u16 wName;
  u8 nSpellIcon;
  u8 reserved3;
  i32 nPSpell;
  i32 nScrollSkill;  // skill row, -1 none
  i32 nBookSkill;
  i32 nBaseCost;
  i32 nCostPerCharge;
  u32 dwScrollSpellCode;
  u32 dwBookSpellCode;
};
static_assert(sizeof(BooksRecord) == 32);
static_assert(offsetof(BooksRecord, nPSpell) == 4 && offsetof(BooksRecord, nScrollSkill) == 8 &&
              offsetof(BooksRecord, nBaseCost) == 16 && offsetof(BooksRecord, dwScrollSpellCode) == 24 &&
              offsetof(BooksRecord, dwBookSpellCode) == 28);

// gamble, 12 bytes a row while loading; its twin holds the code and zeros.
struct GambleRecord {
  u32 dwCode;
  i32 nLevel;  // derived: the item's level
  i32 nItem;   // derived: the item index
};
static_assert(sizeof(GambleRecord) == 12);

struct BookItemModsDataTblDesc {
  i32 nSize;
  BooksRecord* ptItemMods;
};

struct GambleDataTblDesc {
  i32 nSize;
  i32* pnItems;  // item indexes by item level, lowest first; null for none
  i32 anItemsUpToLevel[NUM_GAMBLE_LEVELS];  // [L]: leading entries of level L or less (1-99)
};

void DataTablesLoadBooks(HKARCHIVE archive);
void DataTablesFreeBooks();
BookItemModsDataTblDesc* DataTablesGetBooksTblDesc();
// The record, null outside the table.
BooksRecord* DataTablesGetBooksRecord(i32 row);
// Loads gamble after the items; a code that names no item ends the load.
void DataTablesLoadGamble(HKARCHIVE archive);
void DataTablesFreeGamble();
GambleDataTblDesc* DataTablesGetGambleTblDesc();
// -1, 0 or 1 by item level, as unsigned numbers.
int GambleCompareLevel(const GambleRecord* a, const GambleRecord* b);

// Fills the gamble descriptor from loaded rows; false with the row and reason
// for a code that names no item.
bool DataTablesBuildGamble(GambleRecord* rows, i32 count, char* why, u32 whySize, i32* badRow);
