// Tab-separated text tables: parsing in place, and conversion of the rows into
// fixed-size records as an array of column descriptors prescribes.
#pragma once

#include <cstddef>

#include "Corbel/Src/ExcelIndex.h"
#include "Platform/PlatTypes.h"

// Most header cells a table may have, and most descriptors an array may hold.
inline constexpr i32 EXCELMAXCELLS = 280;
// The byte that ends every row after its CR.
inline constexpr u8 SYM_EOL = 10;

// Column type codes. Key types (10, 12, 14, 16-18) are converted in a pass of
// their own before every other column, so lookups may name rows further down.
enum : u32 {
  EXCEL_TYPE_END = 0,             // ends the descriptor array
  EXCEL_TYPE_ASCII = 1,           // text of at most nSizeOrBit characters and a NUL
  EXCEL_TYPE_INT = 2,             // number, 32 bits
  EXCEL_TYPE_SHORT = 3,           // number, low 16 bits
  EXCEL_TYPE_BYTE = 4,            // number, low 8 bits
  EXCEL_TYPE_BYTE_OR = 5,         // number, low 8 bits, only from a non-empty cell; in groups of nSizeOrBit
  EXCEL_TYPE_UBYTE = 6,           // as BYTE
  EXCEL_TYPE_ASCII2 = 7,          // as ASCII
  EXCEL_TYPE_UINT = 8,            // as INT
  EXCEL_TYPE_CODE = 9,            // four-character code, 4 bytes
  EXCEL_TYPE_CODE_KEY = 10,       // key: code filed in the linked index, 4 bytes stored
  EXCEL_TYPE_CODE_TO_INT = 11,    // code looked up in the linked index, 32 bits (-1 unknown)
  EXCEL_TYPE_CODE_KEY_BYTE = 12,  // key: as CODE_KEY, value at most 255, first code byte stored
  EXCEL_TYPE_CODE_TO_BYTE = 13,   // lookup, low 8 bits
  EXCEL_TYPE_CODE_KEY_WORD = 14,  // key: as CODE_KEY, value at most 65535, first two code bytes stored
  EXCEL_TYPE_CODE_TO_WORD = 15,   // lookup, low 16 bits
  EXCEL_TYPE_NAME_TEXT = 16,      // key: text in a field of nSizeOrBit bytes, then added as a name
  EXCEL_TYPE_NAME_KEY_WORD = 17,  // key: name given or added, its value in 16 bits
  EXCEL_TYPE_NAME_KEY_INT = 18,   // key: as NAME_KEY_WORD, 32 bits
  EXCEL_TYPE_NAME_TO_INT = 19,    // name looked up in the linked index, 32 bits (-1 unknown)
  EXCEL_TYPE_NAME_TO_WORD = 20,   // lookup, low 16 bits
  EXCEL_TYPE_NAME_TO_BYTE = 21,   // lookup, low 8 bits
  EXCEL_TYPE_STRING_KEY = 22,     // the string-key callback's 16-bit result
  EXCEL_TYPE_CALLBACK = 23,       // the column callback writes the record
  EXCEL_TYPE_CALLBACK_B = 24,     // as CALLBACK
  EXCEL_TYPE_CALLBACK_C = 25,     // as CALLBACK (formulas, property codes)
  EXCEL_TYPE_BIT = 26,            // bit nSizeOrBit of the field: set for a number other than 0
};

// Type 22: the cell text (at most 256 characters) to a 16-bit value.
using ExcelStringKeyCallback = u16 (*)(const char* text);
// Types 23-25: the cell text (at most 256 characters; null for a column the
// file lacks), the row's record, nOffset, nSizeOrBit, the row number and the
// column position. The result is not used.
using ExcelColumnCallback = i32 (*)(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column);

// One column of a record as a loader describes it. Lives only in memory, so its
// two pointers are native.
struct DataTableColumn {
  const char* pszName;  // the header name, matched in any letter case
  u32 nType;            // EXCEL_TYPE_*
  u32 nSizeOrBit;       // characters (1, 7), field size (16), group length (5), bit (26), for callbacks (23-25)
  u32 nOffset;          // byte offset of the field in the record
  void* pLink;          // types 10-21: ExcelIndex**; 22: ExcelStringKeyCallback; 23-25: ExcelColumnCallback
};
static_assert(sizeof(void*) == 8, "the descriptor layout below is the 64-bit one");
static_assert(offsetof(DataTableColumn, pszName) == 0 && offsetof(DataTableColumn, nType) == 8 &&
                  offsetof(DataTableColumn, nSizeOrBit) == 12 && offsetof(DataTableColumn, nOffset) == 16 &&
                  offsetof(DataTableColumn, pLink) == 24 && sizeof(DataTableColumn) == 32,
              "DataTableColumn is name, type, size or bit, offset, link");

// The link slot of a descriptor, for each kind of link.
inline void* ExcelLinkIndex(ExcelIndex** variable) { return variable; }
inline void* ExcelLinkStringKey(ExcelStringKeyCallback callback) {
  return reinterpret_cast<void*>(callback);
}
inline void* ExcelLinkColumn(ExcelColumnCallback callback) { return reinterpret_cast<void*>(callback); }

// A parsed table. Parsing turns every TAB and CR into NUL, so each cell is a
// NUL-terminated string and each row ends with its LF.
struct ExcelTable {
  char* pData;      // the text; the table owns it (global memory pool)
  char* pFirstRow;  // the first byte of the first data row
  i32 nRowCount;    // data rows
  i32 nCellCount;   // header cells
  u32 nSize;        // bytes of the text
  u32* pRowEnds;    // per data row, the offset of its LF from pData
  i32 nFirstBadRow; // the first row whose cells do not match the header, or -1
};

// Parses the text (size bytes; taken over, and freed on failure). Null when the
// header row is incomplete or nothing follows it, and, reported as an error,
// when the text is malformed: a CR without LF, more than EXCELMAXCELLS header
// cells.
ExcelTable* ExcelTableParse(void* buffer, u32 size);
i32 ExcelTableGetRowCount(const ExcelTable* table);
// Converts row r into the record at records + r * nMemSpan; nMemHgt records
// must hold every row. Returns 0, after reporting it, when a row of the file
// does not fit its header or a key outgrows its field: the records are then
// incomplete and the caller drops the table. Mistakes of the caller (sizes,
// descriptors that do not fit the record, a missing index) are fatal. A
// callback writes only the record it is handed: the cells that read nothing
// but their text may already be converted for the rows after its own.
BOOL ExcelTableFillRecords(ExcelTable* table, const DataTableColumn* columns, void* records, i32 nMemHgt,
                           i32 nMemSpan);
// Frees the text and the table; null is ignored.
void ExcelTableFree(ExcelTable* table);
