// Code lists: the small fixed vocabularies (body locations, elements, modes,
// classes, colors, events, monster AIs ...) whose row numbers the other
// tables store. Their twins already hold those numbers, so only compcode is
// loaded in normal start-up; the other lists serve the lookups of later
// tables while texts are compiled.
#pragma once

#include "Corbel/Src/ExcelIndex.h"
#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

// Creates each list's index and loads the lists in their fixed order; after
// compcode it returns unless sgfCompileTxt is on.
void DataTablesLoadCodeLists(HKARCHIVE archive);
// Frees every loaded list's records and index.
void DataTablesFreeCodeLists();
// The compcode record (its four-character code) of the row, 0 outside the table.
u32 DataTablesGetCompCode(i32 index);

// One code list as its loader sees it, for the loader and the dump.
struct CodeListInfo {
  const char* file;        // the table's file name
  const char* column;      // its one column
  bool names;              // a name list (16-bit values) rather than a code list
  bool always;             // loaded in normal start-up too
  u32** codes;             // the records of a code list
  u16** values;            // the records of a name list
  ExcelIndex** index;
  i32* count;              // the kept row count, or null
};
// The lists in load order; *n gets their number.
const CodeListInfo* DataTablesGetCodeLists(i32* n);
