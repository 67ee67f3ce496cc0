// Parses any bytes as a text table and converts it with a descriptor set that
// holds every column type, then checks the records and indexes it produced.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"
#include "fuzz/FuzzRoot.h"

namespace {

// Distance in bytes between two records. The furthest descriptor, c0 at 152, has no link; the last
// linked callback, c25 at 128, ends at 136 at the latest.
constexpr u32 kSpan = 192;
constexpr u32 kCallbackBytes = 8;  // each callback writes at most this many bytes at its offset

// Set for each input before the fill, so that Column can test the row and column it is handed.
i32 gRows = 0;
i32 gColumns = 0;

// Any fixed function of the text would do as a key: "ab" gives 2 * 31 + 97 = 159, and an empty
// text gives 0.
u16 StringKey(const char* text) {
  const size_t len = std::strlen(text);
  FuzzCheck(len <= 256);
  return static_cast<u16>(len * 31 + (len ? static_cast<u8>(text[0]) : 0));
}

// Leaves a trace in the record: the length's low byte (256 is stored as 0) at sizeOrBit, and at
// byte 4 a mark, 1 for text or 2 for null. Keeping sizeOrBit below 4 stops the length from
// overwriting the mark.
i32 Column(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column) {
  FuzzCheck(record != nullptr && offset + kCallbackBytes <= kSpan && sizeOrBit < 4);
  FuzzCheck(row >= 0 && row < gRows && column >= 0 && column < gColumns);
  u8* field = static_cast<u8*>(record) + offset;
  const size_t len = text ? std::strlen(text) : 0;
  FuzzCheck(len <= 256);
  field[sizeOrBit] = static_cast<u8>(len);
  field[4] = text ? 1 : 2;
  return 1;
}

// The descriptors hold the addresses of these pointers, not their values, so the table can stay
// constant while each input gets new indexes.
ExcelIndex* gCodeKey;
ExcelIndex* gCodeByte;
ExcelIndex* gCodeWord;
ExcelIndex* gNameText;
ExcelIndex* gNameWord;
ExcelIndex* gNameInt;

// Key columns and the columns that look codes or names up share an index, as k10 and l11 share
// gCodeKey. o5, p5 and q5 share byte 15, and x26 and y26 share the field at 136. s0 and c0 have no
// link, which covers the null case.
const DataTableColumn kColumns[] = {
    {"a1", EXCEL_TYPE_ASCII, 6, 0, nullptr},
    {"i2", EXCEL_TYPE_INT, 0, 8, nullptr},
    {"s3", EXCEL_TYPE_SHORT, 0, 12, nullptr},
    {"b4", EXCEL_TYPE_BYTE, 0, 14, nullptr},
    {"o5", EXCEL_TYPE_BYTE_OR, 3, 15, nullptr},
    {"p5", EXCEL_TYPE_BYTE_OR, 0, 15, nullptr},
    {"q5", EXCEL_TYPE_BYTE_OR, 0, 15, nullptr},
    {"u6", EXCEL_TYPE_UBYTE, 0, 16, nullptr},
    {"a7", EXCEL_TYPE_ASCII2, 3, 17, nullptr},
    {"u8", EXCEL_TYPE_UINT, 0, 24, nullptr},
    {"c9", EXCEL_TYPE_CODE, 0, 28, nullptr},
    {"k10", EXCEL_TYPE_CODE_KEY, 0, 32, ExcelLinkIndex(&gCodeKey)},
    {"l11", EXCEL_TYPE_CODE_TO_INT, 0, 36, ExcelLinkIndex(&gCodeKey)},
    {"k12", EXCEL_TYPE_CODE_KEY_BYTE, 0, 40, ExcelLinkIndex(&gCodeByte)},
    {"l13", EXCEL_TYPE_CODE_TO_BYTE, 0, 41, ExcelLinkIndex(&gCodeByte)},
    {"k14", EXCEL_TYPE_CODE_KEY_WORD, 0, 42, ExcelLinkIndex(&gCodeWord)},
    {"l15", EXCEL_TYPE_CODE_TO_WORD, 0, 44, ExcelLinkIndex(&gCodeWord)},
    {"n16", EXCEL_TYPE_NAME_TEXT, 40, 48, ExcelLinkIndex(&gNameText)},
    {"n17", EXCEL_TYPE_NAME_KEY_WORD, 0, 88, ExcelLinkIndex(&gNameWord)},
    {"n18", EXCEL_TYPE_NAME_KEY_INT, 0, 92, ExcelLinkIndex(&gNameInt)},
    {"m19", EXCEL_TYPE_NAME_TO_INT, 0, 96, ExcelLinkIndex(&gNameWord)},
    {"m20", EXCEL_TYPE_NAME_TO_WORD, 0, 100, ExcelLinkIndex(&gNameText)},
    {"m21", EXCEL_TYPE_NAME_TO_BYTE, 0, 102, ExcelLinkIndex(&gNameInt)},
    {"s22", EXCEL_TYPE_STRING_KEY, 0, 104, ExcelLinkStringKey(StringKey)},
    {"c23", EXCEL_TYPE_CALLBACK, 0, 112, ExcelLinkColumn(Column)},
    {"c24", EXCEL_TYPE_CALLBACK_B, 1, 120, ExcelLinkColumn(Column)},
    {"c25", EXCEL_TYPE_CALLBACK_C, 3, 128, ExcelLinkColumn(Column)},
    {"x26", EXCEL_TYPE_BIT, 13, 136, nullptr},
    {"y26", EXCEL_TYPE_BIT, 0, 136, nullptr},
    {"d", EXCEL_TYPE_INT, 0, 140, nullptr},  // two descriptors of one name
    {"d", EXCEL_TYPE_CODE, 0, 144, nullptr},
    {"s0", EXCEL_TYPE_STRING_KEY, 0, 148, nullptr},
    {"c0", EXCEL_TYPE_CALLBACK, 0, 152, nullptr},
    {"end", EXCEL_TYPE_END, 0, 0, nullptr},
};
// Leaves out the closing "end" row, which gives 33.
constexpr i32 kDescriptors = sizeof(kColumns) / sizeof(kColumns[0]) - 1;

// Codes must rise strictly, so a duplicate fails too. Looking a code up must give the entry's
// nValue, which need not be its position.
void CheckCodes(ExcelIndex* index) {
  for (i32 i = 1; i < index->nCount; ++i) FuzzCheck(index->pCodes[i - 1].dwCode < index->pCodes[i].dwCode);
  for (i32 i = 0; i < index->nCount; ++i) {
    char text[5];
    FuzzCheck(ExcelIndexGetCodeFromIndex(index, i, text) == 1 && text[4] == 0);
    const ExcelCodeEntry& e = index->pCodes[i];
    FuzzCheck(ExcelIndexGetIndexFromCode(index, e.dwCode, 0) == e.nValue);
  }
}

void CheckNames(ExcelIndex* index) {
  for (i32 i = 0; i < index->nCount; ++i) {
    const char* name = ExcelIndexGetStrFromIndex(index, i, 0);
    FuzzCheck(std::strlen(name) <= 31);
    if (std::strcmp(name, "???") != 0) FuzzCheck(ExcelIndexGetIndexFromStr(index, name, 0) == i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  // No path below frees this copy, not even the return on a null table, so the parser has to take
  // the buffer over.
  char* text = static_cast<char*>(MEM_ALLOC(static_cast<u32>(size)));
  if (size) std::memcpy(text, data, size);
  ExcelTable* table = ExcelTableParse(text, static_cast<u32>(size));
  if (!table) return 0;
  gRows = ExcelTableGetRowCount(table);
  // Upper bound for the column Column may see: the table's own cells plus one for each descriptor.
  gColumns = table->nCellCount + kDescriptors;
  FuzzCheck(gRows >= 0 && table->nCellCount >= 1 && table->nCellCount <= EXCELMAXCELLS);
  ExcelIndex** indexes[] = {&gCodeKey, &gCodeByte, &gCodeWord, &gNameText, &gNameWord, &gNameInt};
  // The indexes must exist before the fill, which reaches them through the descriptors.
  for (ExcelIndex** index : indexes) *index = ExcelIndexCreate(__FILE__, __LINE__);
  // Room for one record even when the table has no rows. gRows stays 0 then, so any call of Column
  // would fail its row check.
  const i32 rows = gRows > 0 ? gRows : 1;
  u8* records = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(rows) * kSpan));
  // The mark of Column must start at 0, or the test for 1 or 2 below would prove nothing.
  std::memset(records, 0, static_cast<size_t>(rows) * kSpan);
  const BOOL filled = ExcelTableFillRecords(table, kColumns, records, rows, kSpan);
  if (filled) {
    for (i32 r = 0; r < gRows; ++r) {
      const u8* rec = records + static_cast<size_t>(r) * kSpan;
      // a1 has size 6 at offset 0, so a zero must lie in bytes 0 to 6; n16 has 40 bytes at 48, its
      // zero included.
      FuzzCheck(std::memchr(rec, 0, 7) != nullptr && std::memchr(rec + 48, 0, 40) != nullptr);
      // Byte 116 is the mark of c23: offset 112 plus 4.
      FuzzCheck(rec[116] == 1 || rec[116] == 2);  // every row called the callback once, with or without text
    }
  }
  // Runs after a failed fill as well: the indexes must be sorted and consistent however far the
  // fill got.
  CheckCodes(gCodeKey);
  CheckCodes(gCodeByte);
  CheckCodes(gCodeWord);
  CheckNames(gNameText);
  CheckNames(gNameWord);
  CheckNames(gNameInt);
  for (ExcelIndex** index : indexes) {
    ExcelIndexFree(*index);
    *index = nullptr;
  }
  MEM_FREE(records);
  ExcelTableFree(table);
  return 0;
}
