// Item types: the kinds that item rows name, each counting as up to two more
// general types. Whether a type is (or reaches) another is answered from a
// type x type bit matrix built at every load.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Entries of the walk's stack; a walk with more than kItemTypesWalkLimit
// entries still pending answers no.
inline constexpr i32 ITEMTYPES_WALK_STACK = 128;
inline constexpr i32 ITEMTYPES_WALK_LIMIT = 124;

// itemtypes, 228 bytes a record; the row is the item type index.
struct ItemTypesRecord {
  u32 dwCode;       // its code in the item type code index
  i16 nEquiv1;      // first more general type, -1 none
  i16 nEquiv2;      // second, counted only when the first is above 0
  u8 nRepair;
  u8 nBody;
  u8 nBodyLoc1;     // body location row, 255 none
  u8 nBodyLoc2;
  i16 nShoots;      // item type, -1 none
  i16 nQuiver;
  u8 nThrowable;
  u8 nReload;
  u8 nReEquip;
  u8 nAutoStack;
  u8 nMagic;
  u8 nRare;
  u8 nNormal;
  u8 nCharm;
  u8 nGem;
  u8 nBeltable;
  u8 nMaxSock1;
  u8 nMaxSock25;
  u8 nMaxSock40;
  u8 nTreasureClass;
  u8 nRarity;
  u8 nStaffMods;    // player class, 255 none
  u8 nCostFormula;
  u8 nClass;        // player class, 255 none; below 7 the type is class-specific
  u8 nStorePage;
  u8 nVarInvGfx;
  char szInvGfx[6][32];
};
static_assert(sizeof(ItemTypesRecord) == 228);
static_assert(offsetof(ItemTypesRecord, nEquiv2) == 6 && offsetof(ItemTypesRecord, nBodyLoc1) == 10 &&
              offsetof(ItemTypesRecord, nShoots) == 12 && offsetof(ItemTypesRecord, nQuiver) == 14 &&
              offsetof(ItemTypesRecord, nThrowable) == 16 && offsetof(ItemTypesRecord, nTreasureClass) == 29 &&
              offsetof(ItemTypesRecord, nStaffMods) == 31 && offsetof(ItemTypesRecord, nClass) == 33 &&
              offsetof(ItemTypesRecord, nVarInvGfx) == 35 && offsetof(ItemTypesRecord, szInvGfx) == 36);

// Creates the code index, loads itemtypes (registering its codes when only
// the twin was read) and builds the IsA matrix. Equivalences that form a
// cycle end the load with the row.
void DataTablesLoadItemTypes(HKARCHIVE archive);
// Frees the matrix, the records and the index.
void DataTablesFreeItemTypes();
// The record, null outside the table.
ItemTypesRecord* DataTablesGetItemTypeStatsByIndex(i32 index);
// 1 when type a is type b or reaches it through equivalences; every type is a
// type 0 or below. Fills the matrix; the rules ask the matrix.
i32 ItemTypesIsAWalk(i32 a, i32 b);
// The bit of (a, b) of the loaded matrix; false outside the table.
bool DataTablesItemTypeIsA(i32 a, i32 b);

// The checks and the matrix of the loader on loaded records: false with the
// row and the reason when the equivalences form a cycle. Builds the matrix
// into the root record on success.
bool DataTablesBuildItemTypesIsA(char* why, u32 whySize, i32* badRow);

// ---- the walk shared by the tables of types with equivalences ------------------------
// Item types and monster types both count as more general types of their own
// table: the walk, its cycle check and its bit matrix are one for both.
inline constexpr i32 TYPE_EQUIV_MAX = 3;
struct TypeEquivTable {
  i32 nTypes;
  i32 nEquivs;  // equivalence columns a row has, at most TYPE_EQUIV_MAX
  // The k-th equivalence of a row as stored (signed; 0 or below names none).
  i32 (*equiv)(i32 row, i32 k);
  i32 nBelowOneAnswer;  // what a walk to type 0 or below answers
};
// 1 when type a is type b or reaches it through equivalences: a later
// equivalence counts only under a positive first one, and an equivalence of
// 0 or below is skipped.
i32 DataTablesTypeWalk(const TypeEquivTable& table, i32 a, i32 b);
// Checks the equivalences (a cycle, or an equivalence naming no row, is false
// with the row and reason) and builds the type x type matrix: *words words a
// row, MemAlloc'd into *matrix.
bool DataTablesBuildTypeMatrix(const TypeEquivTable& table, u32** matrix, i32* words, char* why, u32 whySize,
                               i32* badRow);
// The bit (a, b) of such a matrix; false outside it.
bool DataTablesTypeMatrixBit(const u32* matrix, i32 words, i32 types, i32 a, i32 b);
