/*
 * Checks the table reader by building small tab-separated texts, parsing them and converting their
 * rows into byte records through descriptor lists ended by EXCEL_TYPE_END. A run follows one path:
 * parse a pool copy, fill the records, free the table, then compare the records, the captured
 * stderr and what the indexes hold. Expected values are written out as bytes, computed by a plain
 * second reading of the rules, or taken from converting the same rows one at a time. Descriptors
 * hold the address of an index pointer, so an index must exist when the fill runs and outlive the
 * look-ups made in it. The global call and row lists and the filed indexes are shared between
 * tests and callbacks, so a test resets them before it converts.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"

namespace {

// Parses a copy of the text in a pool buffer of exactly its size, so that any
// read past the text is caught; with spare, 800 bytes of separators and rubbish
// follow it, as behind a loaded file.
ExcelTable* ParseText(const std::string& text, bool spare = false) {
  // The extra bytes are allocated but left out of the size given to the parser. A result that
  // differs between the two modes therefore means that something behind the text was read.
  const u32 extra = spare ? 800 : 0;
  const u32 size = static_cast<u32>(text.size());
  char* buffer = static_cast<char*>(MEM_ALLOC(size + extra));
  std::memcpy(buffer, text.data(), size);
  // The pattern holds tabs and a CR LF pair, so a scan running over the end would find believable
  // cells and row ends there instead of stopping by luck.
  for (u32 i = 0; i < extra; ++i) buffer[size + i] = "x\t\r\n7"[i % 5];
  return ExcelTableParse(buffer, size);
}

// Writes the low bytes of v, lowest first, to compare with record memory: LE(1003, 2) gives EB 03,
// since 1003 is 0x3EB. Higher bytes are dropped, which the narrow field cases use. bytes may be 4
// at most, as a shift by 32 is undefined for a 32-bit value.
std::string LE(u32 v, int bytes) {
  std::string s;
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
  return s;
}

// The fields read back from a record of the table-of-files descriptors.
struct Row {
  // Four characters, padded with spaces as the record stores them, so a cell "ab" is expected here
  // as "ab" and two spaces.
  std::string code;
  std::string name;
  i32 num;
  // Row number that the look-up found, or -1 if the code is not in the index.
  i32 ref;
  bool operator==(const Row&) const = default;
};

// Lets gtest print the rows when EXPECT_EQ on two row vectors fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.code << "," << r.name << "," << r.num << "," << r.ref << "}";
}

// Keeps the two stages apart, so a case can tell a text refused by the parser from one that parses
// and is then refused by the fill. The rows stay empty unless the fill succeeded.
struct TableRun {
  bool parsed = false;
  bool filled = false;
  std::vector<Row> rows;
  std::string errors;
};

// Converts a text with a key column "code", a text "name", a number "num" and
// a lookup "ref" of codes in the same table.
TableRun RunTable(const std::string& text, bool spare) {
  constexpr u32 kSpan = 20;
  ExcelIndex* index = ExcelIndexCreate(__FILE__, __LINE__);
  // The record is 20 bytes: the code in 0-3, up to seven characters of name and their NUL in 4-11,
  // num in 12-15 and ref in 16-19. The key and the look-up share one index, so ref can name rows
  // of the table being converted.
  const DataTableColumn columns[] = {
      {"code", EXCEL_TYPE_CODE_KEY, 0, 0, ExcelLinkIndex(&index)},
      {"name", EXCEL_TYPE_ASCII, 7, 4, nullptr},
      {"num", EXCEL_TYPE_INT, 0, 12, nullptr},
      {"ref", EXCEL_TYPE_CODE_TO_INT, 0, 16, ExcelLinkIndex(&index)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  TableRun run;
  // Capturing starts before the parse because a bad header is reported there and not by the fill.
  // gtest allows one stderr capture at a time, so this must be closed by GetCapturedStderr before
  // the next run begins.
  testing::internal::CaptureStderr();
  ExcelTable* table = ParseText(text, spare);
  run.parsed = table != nullptr;
  if (table) {
    const i32 n = ExcelTableGetRowCount(table);
    // At least one record is allocated so that data() is a real pointer even for a table without
    // rows.
    std::vector<u8> records(static_cast<size_t>(n > 0 ? n : 1) * kSpan, 0);
    run.filled = ExcelTableFillRecords(table, columns, records.data(), n, kSpan) != 0;
    for (i32 r = 0; run.filled && r < n; ++r) {
      const u8* rec = records.data() + r * kSpan;
      Row row;
      // A code fills its four bytes without a NUL, so its length is given; the name on the next
      // line is NUL-terminated and is read up to there.
      row.code.assign(reinterpret_cast<const char*>(rec), 4);
      row.name = reinterpret_cast<const char*>(rec + 4);
      // The fields are copied out with memcpy because the records are a plain byte vector, not an
      // array of a struct with these members.
      std::memcpy(&row.num, rec + 12, 4);
      std::memcpy(&row.ref, rec + 16, 4);
      run.rows.push_back(row);
    }
    ExcelTableFree(table);
  }
  run.errors = testing::internal::GetCapturedStderr();
  ExcelIndexFree(index);
  return run;
}

const char kHead[] = "code\tname\tnum\tref\r\n";

// Some expectations need working out. "12a" is 12 * 10 + (97 - 48) = 169, and a single space is 32
// - 48 = -16. With codes ab, ab, bb the second ab is filed under the code one higher, which is bb
// as the first letter is the lowest byte; the real bb then moves on to cb. So the look-ups of ab,
// bb and cb give 0, 1 and 2, while the records keep the codes as written.
TEST(ExcelTable, TableOfFiles) {
  // The string with a raw NUL is built with its length of 13, as the constructor would otherwise
  // stop at the NUL. As the parser itself ends cells with NUL, that row counts as having five
  // cells under a header of four.
  struct Case {
    const char* what;
    std::string text;
    bool parsed;
    bool filled;
    std::vector<Row> rows;
    const char* error;  // a text the report holds, or null for no report
  } cases[] = {
      {"well formed", std::string(kHead) + "ab\tAxe\t12\tcd\r\ncd\tBow\t-7\tab\r\n", true, true,
       {{"ab  ", "Axe", 12, 1}, {"cd  ", "Bow", -7, 0}}, nullptr},
      {"missing last line end: that row is not converted", std::string(kHead) + "ab\tAxe\t12\tcd\r\ncd\tBow\t-7\tab",
       true, true, {{"ab  ", "Axe", 12, -1}}, nullptr},
      {"lone LF stays in the cell", std::string(kHead) + "ab\tA\nx\t1\t\r\n", true, true,
       {{"ab  ", "A\nx", 1, -1}}, nullptr},
      {"LF line ends only: the header never ends", "code\tname\nab\tAxe\n", false, false, {}, nullptr},
      {"lone CR in a data row", std::string(kHead) + "ab\tA\rx\t1\t\r\n", false, false, {},
       "data row 0: *data == SYM_EOL"},
      {"lone CR in the header", "code\rname\r\nab\tx\r\n", false, false, {}, "header: *data == SYM_EOL"},
      {"CR as the very last byte", std::string(kHead) + "ab\tx\t1\tab\r", false, false, {},
       "data row 0: *data == SYM_EOL"},
      {"header only", kHead, false, false, {}, nullptr},
      {"a row with too few cells", std::string(kHead) + "ab\tAxe\t1\tab\r\ncd\tBow\t2\r\n", true, false, {},
       "data row 1: *data == SYM_EOL"},
      {"the last row with too few cells", std::string(kHead) + "ab\r\n", true, false, {},
       "data row 0: *data == SYM_EOL"},
      {"a lone LF that makes an extra cell", std::string(kHead) + "ab\tAxe\t1\t\t\ncd\r\n", true, false, {},
       "data row 0: *data == SYM_EOL"},
      {"a raw NUL splits a cell", std::string(kHead) + std::string("ab\tA\0x\t1\tab\r\n", 13), true, false, {},
       "data row 0: *data == SYM_EOL"},
      {"numbers take every character as a digit", std::string(kHead) + "a\tx\t12a\t\r\nb\tx\t \t\r\nc\tx\t-\t\r\nd\tx\t\t\r\n",
       true, true,
       {{"a   ", "x", 169, -1}, {"b   ", "x", -16, -1}, {"c   ", "x", 0, -1}, {"d   ", "x", 0, -1}}, nullptr},
      {"an Expansion row disappears",
       std::string(kHead) + "ab\tAxe\t1\tcd\r\nExpansion\r\ncd\tBow\t2\tab\r\nExpansion\tjunk\r\nef\t\t3\t\r\n", true,
       true, {{"ab  ", "Axe", 1, 1}, {"cd  ", "Bow", 2, 0}, {"ef  ", "", 3, -1}}, nullptr},
      {"only the exact cell marks the expansion", std::string(kHead) + "Expansions\tx\t1\t\r\nexpansion\ty\t2\t\r\n",
       true, true, {{"Expa", "x", 1, -1}, {"expa", "y", 2, -1}}, nullptr},
      {"an unterminated marker row", std::string(kHead) + "ab\tAxe\t1\tab\r\nExpansion", true, true,
       {{"ab  ", "Axe", 1, 0}}, nullptr},
      {"duplicate codes: the second is filed one higher",
       std::string(kHead) + "ab\tfirst\t1\tab\r\nab\tsecond\t2\tbb\r\nbb\tthird\t3\tcb\r\n", true, true,
       {{"ab  ", "first", 1, 0}, {"ab  ", "second", 2, 1}, {"bb  ", "third", 3, 2}}, nullptr},
      {"header in another order and case, with an unknown column",
       "REF\tExtra\tNum\tCODE\tName\r\nab\t?\t5\tab\tlong name here\r\n", true, true,
       {{"ab  ", "long na", 5, 0}}, nullptr},
      {"columns the file lacks", "num\tcode\r\n4\tq\r\n", true, true, {{"q   ", "", 4, -1}}, nullptr},
  };
  for (const Case& c : cases) {
    // Running each text with and without bytes behind it shows that the stated size alone ends the
    // text. This matters most for the cases that end in a lone CR or in a row without its line
    // end.
    for (bool spare : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (spare ? " (spare bytes behind)" : ""));
      const TableRun run = RunTable(c.text, spare);
      EXPECT_EQ(run.parsed, c.parsed);
      EXPECT_EQ(run.filled, c.filled);
      EXPECT_EQ(run.rows, c.rows);
      // Without an expected report the captured text must not contain "failed at". Other output on
      // stderr does not fail the case.
      if (c.error)
        EXPECT_NE(run.errors.find(c.error), std::string::npos) << run.errors;
      else
        EXPECT_EQ(run.errors.find("failed at"), std::string::npos) << run.errors;
    }
  }
}

// Without key columns the fill pass alone finds the rows that do not match the
// header, and never walks past them.
TEST(ExcelTable, RowsNotMatchingTheHeaderWithoutKeys) {
  // The header's b has no descriptor, so its cell is stepped over in each row. The cell count is
  // still checked against the header's three cells, not against the two descriptors.
  const DataTableColumn columns[] = {
      {"a", EXCEL_TYPE_INT, 0, 0, nullptr},
      {"c", EXCEL_TYPE_ASCII, 2, 4, nullptr},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  struct Case {
    const char* what;
    const char* text;
    const char* error;
  } cases[] = {
      {"the last row short", "a\tb\tc\r\n1\t2\t3\r\n4\t5\r\n", "data row 1: *data == SYM_EOL"},
      {"one cell only", "a\tb\tc\r\n1\t2\t3\r\n4\r\n7\t8\t9\r\n", "data row 1: *data == SYM_EOL"},
      {"a cell too many", "a\tb\tc\r\n1\t2\t3\t\r\n", "data row 0: *data == SYM_EOL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExcelTable* table = ParseText(c.text);
    // These texts still parse: a row with a wrong number of cells comes to light in the fill.
    ASSERT_NE(table, nullptr);
    // Room for three records of eight bytes, the most rows any of the cases has. Passing more
    // records than the table has rows is allowed.
    u8 rec[3][8] = {};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ExcelTableFillRecords(table, columns, rec, 3, 8));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
    ExcelTableFree(table);
  }
}

// Numbers, codes and texts of random cells of every length, the last of them
// ending right at the end of the buffer, against the rules read plainly.
TEST(ExcelTable, CellRulesOnRandomCells) {
  // A fixed seed gives the same cells on each run, so a failure can be repeated.
  std::mt19937 rng(3);
  // The alphabet has no tab, CR or LF, so a generated cell cannot split its row. The minus stands
  // in it twice to come up more often, and the three bytes above 0x7F are negative when read as
  // signed characters.
  const char alphabet[] = "0123456789-- a\x80\xE9\xFF+";
  std::vector<std::string> cells;
  for (int i = 0; i < 3000; ++i) {
    std::string cell;
    // Lengths run from 0 to 18. That covers empty cells, numbers too long for 32 bits and texts
    // longer than the nine characters kept.
    const size_t len = rng() % 19;
    for (size_t k = 0; k < len; ++k) cell.push_back(alphabet[rng() % (sizeof(alphabet) - 1)]);
    cells.push_back(cell);
  }
  std::string text = "n\tc\tt\r\n";
  // The same cell is read as number, code and text, so one random string checks three conversions.
  for (const std::string& cell : cells) text += cell + "\t" + cell + "\t" + cell + "\r\n";
  // The record takes 18 bytes: number 0-3, code 4-7, then nine characters and a NUL in 8-17. The
  // last field ends exactly with the record, so a text written one byte too far would spoil the
  // next row's number.
  const DataTableColumn columns[] = {
      {"n", EXCEL_TYPE_INT, 0, 0, nullptr},
      {"c", EXCEL_TYPE_CODE, 0, 4, nullptr},
      {"t", EXCEL_TYPE_ASCII, 9, 8, nullptr},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  ExcelTable* table = ParseText(text);
  ASSERT_NE(table, nullptr);
  std::vector<u8> records(cells.size() * 18);
  ASSERT_TRUE(ExcelTableFillRecords(table, columns, records.data(), static_cast<i32>(cells.size()), 18));
  // The table is freed before the records are compared, so they must hold copies and no pointers
  // into the text.
  ExcelTableFree(table);
  for (size_t i = 0; i < cells.size(); ++i) {
    const std::string& cell = cells[i];
    SCOPED_TRACE(cell);
    // Unsigned arithmetic makes long digit strings wrap modulo 2^32 without undefined behaviour,
    // which is the result expected of the reader too.
    u32 number = 0;
    // A minus counts as a sign in the first place alone. Further on it is a digit of 45 - 48 = -3,
    // so "--5" becomes -3 * 10 + 5 = -25 and, negated, 25.
    const bool negative = !cell.empty() && cell[0] == '-';
    for (size_t k = negative ? 1 : 0; k < cell.size(); ++k)
      number = number * 10 + static_cast<u32>(static_cast<signed char>(cell[k]) - 48);
    if (negative) number = 0 - number;
    std::string code = cell.substr(0, 4);
    // Shorter codes are filled up with spaces, so an empty cell is expected as four spaces and not
    // as zero bytes.
    code.resize(4, ' ');
    const u8* rec = records.data() + i * 18;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec), 4), LE(number, 4));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 4), 4), code);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(rec + 8)), cell.substr(0, 9));
  }
}

// Fixes the layout the parse leaves in the buffer: a tab becomes a NUL, and of a CR LF pair the CR
// becomes a NUL while the LF stays as the row's end mark. The fill reads that layout, so a change
// to it has to be made in both.
TEST(ExcelTable, ParseSplitsInPlace) {
  ExcelTable* table = ParseText("a\tb\r\nx\t\r\nExpansion\r\n\tyz\r\ntail\tend");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->nCellCount, 2);
  // Two of the four lines after the header count: the Expansion line is removed, and "tail\tend"
  // has no line end.
  EXPECT_EQ(table->nRowCount, 2);
  EXPECT_EQ(std::memcmp(table->pData, "a\0b\0\n", 5), 0);
  // The marker row is gone: the rows follow each other without a gap.
  EXPECT_EQ(std::memcmp(table->pFirstRow, "x\0\0\n\0yz\0\n", 9), 0);
  ExcelTableFree(table);

  // A header followed by some bytes but no complete row gives a table of zero rows. A header with
  // nothing at all behind it gives null, as the "header only" case of TableOfFiles shows.
  ExcelTable* empty = ParseText("a\r\nno row end");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(ExcelTableGetRowCount(empty), 0);
  ExcelTableFree(empty);
  EXPECT_EQ(ParseText(""), nullptr);
}

// Tries the largest header that is accepted and the one a single cell longer, which must give null
// and a report naming the broken condition.
TEST(ExcelTable, HeaderCellLimit) {
  // Builds distinct names and one row of empty cells: header(3) gives "c0\tc1\tc2\r\n\t\t\r\n". A
  // row of n cells needs n - 1 tabs.
  auto header = [](int cells) {
    std::string h;
    for (int i = 0; i < cells; ++i) h += (i ? "\tc" : "c") + std::to_string(i);
    return h + "\r\n" + std::string(static_cast<size_t>(cells - 1), '\t') + "\r\n";
  };
  ExcelTable* most = ParseText(header(EXCELMAXCELLS));
  ASSERT_NE(most, nullptr);
  EXPECT_EQ(most->nCellCount, EXCELMAXCELLS);
  ExcelTableFree(most);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ParseText(header(EXCELMAXCELLS + 1)), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("file->nCellCount <= EXCELMAXCELLS"), std::string::npos);
}

// What one column callback call saw.
struct CallbackCall {
  // Tells a column the file lacks, for which the callback gets a null text, from a cell that is
  // there but empty. Both leave the text member empty.
  bool hadText;
  // An own copy, since the tests look at the calls after the table has been freed.
  std::string text;
  u32 offset;
  u32 sizeOrBit;
  i32 row;
  i32 column;
};
// Appended to by RecordCall and never emptied by it; a test clears the list just before the fill
// whose calls it checks.
std::vector<CallbackCall> gCalls;

// Notes the arguments and leaves a trace in the record: the text's length cut to a byte, or 0xAB
// for a null text. A text of 256 characters thus writes 0, the same as an empty one, and the noted
// text tells them apart.
i32 RecordCall(const char* text, void* record, u32 offset, u32 sizeOrBit, i32 row, i32 column) {
  gCalls.push_back({text != nullptr, text ? text : "", offset, sizeOrBit, row, column});
  static_cast<u8*>(record)[offset] = static_cast<u8>(text ? std::strlen(text) : 0xAB);
  return 1;
}

// The id gives away the length of the text received: "abc" yields 1003. The 300-character cell is
// expected to yield 1256, which shows that 256 characters reach the function.
u16 StringId(const char* text) { return static_cast<u16>(1000 + std::strlen(text)); }

// Chooses the descriptor's link and what its index holds beforehand. NewCodes and NewNames start
// with an empty index, Codes and Names with known rows; None passes a null link, which string keys
// and callbacks accept by leaving the record alone.
enum class Link { None, NewCodes, Codes, NewNames, Names, StringKey, Callback };

// Every column type: the record starts as sixteen bytes of fill; the field is
// converted from the cell (or the column is absent from the file) and the
// record must then begin with the expected bytes and keep the fill after them.
TEST(ExcelTable, EveryColumnType) {
  // Two of the cases keep its c_str(), so the string must live as long as the table of cases.
  const std::string kLong(300, 'k');
  // Narrow fields keep the low bits: 70000 is stored as 4464 in a short and 300 as 44 in a byte.
  // The byte 0xE9 is -23 when signed, so "1\xE9" is 10 - 23 - 48 = -61. With size 4,
  // EXCEL_TYPE_ASCII stores four characters and a NUL, while EXCEL_TYPE_NAME_TEXT stores three and
  // a NUL.
  struct Case {
    u32 type;
    // Its meaning depends on the type: a length for texts, a bit number for bits, and for
    // callbacks a number handed through unchanged.
    u32 sizeOrBit;
    Link link;
    const char* cell;  // null: the file has no such column
    // 0xEE shows which bytes were written. The bit cases use 0x00 to see a bit being set and 0xFF
    // to see it cleared while its neighbours keep their value.
    u8 fill;
    // Covers the bytes written and no others, so an empty string means that the record stays
    // untouched. An empty byte-or cell does that but an absent byte-or column writes 0; for a bit
    // it is the other way round, as an empty cell clears it and an absent column changes nothing.
    // Bit 9 is bit 1 of the second byte, hence 0x0200.
    std::string expect;
  } cases[] = {
      {EXCEL_TYPE_ASCII, 4, Link::None, "abcdef", 0xEE, std::string("abcd\0", 5)},
      {EXCEL_TYPE_ASCII, 4, Link::None, "ab", 0xEE, std::string("ab\0", 3)},
      {EXCEL_TYPE_ASCII, 4, Link::None, nullptr, 0xEE, std::string("\0", 1)},
      {EXCEL_TYPE_INT, 0, Link::None, "12a", 0xEE, LE(169, 4)},
      {EXCEL_TYPE_INT, 0, Link::None, " ", 0xEE, LE(static_cast<u32>(-16), 4)},
      {EXCEL_TYPE_INT, 0, Link::None, "-7", 0xEE, LE(static_cast<u32>(-7), 4)},
      {EXCEL_TYPE_INT, 0, Link::None, "-", 0xEE, LE(0, 4)},
      {EXCEL_TYPE_INT, 0, Link::None, "4294967297", 0xEE, LE(1, 4)},
      {EXCEL_TYPE_INT, 0, Link::None, "1\xE9", 0xEE, LE(static_cast<u32>(10 - 23 - 48), 4)},  // a signed byte
      {EXCEL_TYPE_INT, 0, Link::None, nullptr, 0xEE, LE(0, 4)},
      {EXCEL_TYPE_SHORT, 0, Link::None, "70000", 0xEE, LE(70000 & 0xFFFF, 2)},
      {EXCEL_TYPE_SHORT, 0, Link::None, nullptr, 0xEE, LE(0, 2)},
      {EXCEL_TYPE_BYTE, 0, Link::None, "300", 0xEE, LE(44, 1)},
      {EXCEL_TYPE_BYTE, 0, Link::None, nullptr, 0xEE, LE(0, 1)},
      {EXCEL_TYPE_BYTE_OR, 0, Link::None, "7", 0xEE, LE(7, 1)},
      {EXCEL_TYPE_BYTE_OR, 0, Link::None, "", 0xEE, ""},
      {EXCEL_TYPE_BYTE_OR, 0, Link::None, nullptr, 0xEE, LE(0, 1)},
      {EXCEL_TYPE_UBYTE, 0, Link::None, "255", 0xEE, LE(255, 1)},
      {EXCEL_TYPE_UBYTE, 0, Link::None, nullptr, 0xEE, LE(0, 1)},
      {EXCEL_TYPE_ASCII2, 2, Link::None, "xyz", 0xEE, std::string("xy\0", 3)},
      {EXCEL_TYPE_ASCII2, 2, Link::None, nullptr, 0xEE, std::string("\0", 1)},
      {EXCEL_TYPE_UINT, 0, Link::None, "4294967295", 0xEE, LE(0xFFFFFFFF, 4)},
      {EXCEL_TYPE_UINT, 0, Link::None, nullptr, 0xEE, LE(0, 4)},
      {EXCEL_TYPE_CODE, 0, Link::None, "ab", 0xEE, "ab  "},
      {EXCEL_TYPE_CODE, 0, Link::None, "abcdef", 0xEE, "abcd"},
      {EXCEL_TYPE_CODE, 0, Link::None, "", 0xEE, "    "},
      {EXCEL_TYPE_CODE, 0, Link::None, nullptr, 0xEE, LE(0, 4)},
      {EXCEL_TYPE_CODE_KEY, 0, Link::NewCodes, "hp", 0xEE, "hp  "},
      {EXCEL_TYPE_CODE_KEY, 0, Link::NewCodes, nullptr, 0xEE, LE(0, 4)},
      {EXCEL_TYPE_CODE_TO_INT, 0, Link::Codes, "bow", 0xEE, LE(1, 4)},
      {EXCEL_TYPE_CODE_TO_INT, 0, Link::Codes, "", 0xEE, LE(2, 4)},  // the row with the blank code
      {EXCEL_TYPE_CODE_TO_INT, 0, Link::Codes, "cap", 0xEE, LE(0xFFFFFFFF, 4)},
      {EXCEL_TYPE_CODE_TO_INT, 0, Link::Codes, nullptr, 0xEE, LE(0xFFFFFFFF, 4)},
      {EXCEL_TYPE_CODE_KEY_BYTE, 0, Link::NewCodes, "hp", 0xEE, "h"},
      {EXCEL_TYPE_CODE_KEY_BYTE, 0, Link::NewCodes, nullptr, 0xEE, LE(0, 1)},
      {EXCEL_TYPE_CODE_TO_BYTE, 0, Link::Codes, "bow", 0xEE, LE(1, 1)},
      {EXCEL_TYPE_CODE_TO_BYTE, 0, Link::Codes, "cap", 0xEE, LE(0xFF, 1)},
      {EXCEL_TYPE_CODE_TO_BYTE, 0, Link::Codes, nullptr, 0xEE, LE(0xFF, 1)},
      {EXCEL_TYPE_CODE_KEY_WORD, 0, Link::NewCodes, "hp", 0xEE, "hp"},
      {EXCEL_TYPE_CODE_KEY_WORD, 0, Link::NewCodes, nullptr, 0xEE, LE(0, 2)},
      {EXCEL_TYPE_CODE_TO_WORD, 0, Link::Codes, "axe", 0xEE, LE(0, 2)},
      {EXCEL_TYPE_CODE_TO_WORD, 0, Link::Codes, "cap", 0xEE, LE(0xFFFF, 2)},
      {EXCEL_TYPE_CODE_TO_WORD, 0, Link::Codes, nullptr, 0xEE, LE(0xFFFF, 2)},
      {EXCEL_TYPE_NAME_TEXT, 4, Link::NewNames, "Fire Ball", 0xEE, std::string("Fir\0", 4)},
      {EXCEL_TYPE_NAME_TEXT, 4, Link::NewNames, nullptr, 0xEE, std::string("\0", 1)},
      {EXCEL_TYPE_NAME_KEY_WORD, 0, Link::Names, "Poison", 0xEE, LE(2, 2)},
      {EXCEL_TYPE_NAME_KEY_WORD, 0, Link::Names, "COLD", 0xEE, LE(1, 2)},
      {EXCEL_TYPE_NAME_KEY_WORD, 0, Link::Names, nullptr, 0xEE, LE(0, 2)},
      {EXCEL_TYPE_NAME_KEY_INT, 0, Link::Names, "Poison", 0xEE, LE(2, 4)},
      {EXCEL_TYPE_NAME_KEY_INT, 0, Link::Names, nullptr, 0xEE, LE(0, 4)},
      {EXCEL_TYPE_NAME_TO_INT, 0, Link::Names, "COLD", 0xEE, LE(1, 4)},
      {EXCEL_TYPE_NAME_TO_INT, 0, Link::Names, "ice", 0xEE, LE(0xFFFFFFFF, 4)},
      {EXCEL_TYPE_NAME_TO_INT, 0, Link::Names, nullptr, 0xEE, LE(0xFFFFFFFF, 4)},
      {EXCEL_TYPE_NAME_TO_WORD, 0, Link::Names, "fire", 0xEE, LE(0, 2)},
      {EXCEL_TYPE_NAME_TO_WORD, 0, Link::Names, "ice", 0xEE, LE(0xFFFF, 2)},
      {EXCEL_TYPE_NAME_TO_WORD, 0, Link::Names, nullptr, 0xEE, LE(0xFFFF, 2)},
      {EXCEL_TYPE_NAME_TO_BYTE, 0, Link::Names, "Cold", 0xEE, LE(1, 1)},
      {EXCEL_TYPE_NAME_TO_BYTE, 0, Link::Names, "ice", 0xEE, LE(0xFF, 1)},
      {EXCEL_TYPE_NAME_TO_BYTE, 0, Link::Names, nullptr, 0xEE, LE(0xFF, 1)},
      {EXCEL_TYPE_STRING_KEY, 0, Link::StringKey, "abc", 0xEE, LE(1003, 2)},
      {EXCEL_TYPE_STRING_KEY, 0, Link::StringKey, "", 0xEE, LE(1000, 2)},
      {EXCEL_TYPE_STRING_KEY, 0, Link::StringKey, kLong.c_str(), 0xEE, LE(1256, 2)},
      {EXCEL_TYPE_STRING_KEY, 0, Link::StringKey, nullptr, 0xEE, LE(0, 2)},
      {EXCEL_TYPE_STRING_KEY, 0, Link::None, "abc", 0xEE, ""},
      {EXCEL_TYPE_CALLBACK, 9, Link::Callback, "four", 0xEE, LE(4, 1)},
      {EXCEL_TYPE_CALLBACK, 9, Link::Callback, nullptr, 0xEE, LE(0xAB, 1)},
      {EXCEL_TYPE_CALLBACK, 9, Link::None, "four", 0xEE, ""},
      {EXCEL_TYPE_CALLBACK_B, 9, Link::Callback, kLong.c_str(), 0xEE, LE(0, 1)},  // 256 cut to a byte
      {EXCEL_TYPE_CALLBACK_B, 9, Link::Callback, nullptr, 0xEE, LE(0xAB, 1)},
      {EXCEL_TYPE_CALLBACK_C, 9, Link::Callback, "", 0xEE, LE(0, 1)},
      {EXCEL_TYPE_CALLBACK_C, 9, Link::Callback, nullptr, 0xEE, LE(0xAB, 1)},
      {EXCEL_TYPE_BIT, 3, Link::None, "1", 0x00, LE(0x08, 1)},
      {EXCEL_TYPE_BIT, 9, Link::None, "-5", 0x00, LE(0x0200, 2)},
      {EXCEL_TYPE_BIT, 3, Link::None, "0", 0xFF, LE(0xF7, 1)},
      {EXCEL_TYPE_BIT, 3, Link::None, "", 0xFF, LE(0xF7, 1)},
      {EXCEL_TYPE_BIT, 3, Link::None, nullptr, 0xFF, ""},
      {EXCEL_TYPE_BIT, 3, Link::None, nullptr, 0x00, ""},
  };
  constexpr u32 kSpan = 16;
  // An offset other than 0 reveals a conversion that writes to the start of the record, and leaves
  // bytes in front of the field that must stay as they were.
  constexpr u32 kOffset = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " cell " + (c.cell ? "\"" + std::string(c.cell) + "\"" : "absent"));
    ExcelIndex* index = ExcelIndexCreate(__FILE__, __LINE__);
    // Rows are numbered in the order of adding: axe is 0, bow is 1 and the blank code is 2. An
    // empty cell reads as four spaces and so finds that last one.
    if (c.link == Link::Codes) {
      ExcelIndexAddCode(index, ExcelMakeCode('a', 'x', 'e'));
      ExcelIndexAddCode(index, ExcelMakeCode('b', 'o', 'w'));
      ExcelIndexAddCode(index, ExcelMakeCode(' '));
    } else if (c.link == Link::Names) {
      // Gives Fire row 0 and cold row 1, in mixed case because names are matched without regard to
      // it. A new name filed by a key column gets row 2.
      ExcelIndexAddStr(index, "Fire");
      ExcelIndexAddStr(index, "cold");
    }
    void* link = nullptr;
    if (c.link == Link::StringKey) link = ExcelLinkStringKey(StringId);
    else if (c.link == Link::Callback) link = ExcelLinkColumn(RecordCall);
    else if (c.link != Link::None) link = ExcelLinkIndex(&index);
    // The descriptor says "Field" and the header "field", so each case also relies on column names
    // matching whatever their case.
    const DataTableColumn columns[] = {
        {"Field", c.type, c.sizeOrBit, kOffset, link},
        {"end", EXCEL_TYPE_END, 0, 0, nullptr},
    };
    // A column without a descriptor stands first, so the tested cell is at place 1 and not at 0.
    // An empty cell keeps its column in the header, while a null one leaves the column out
    // altogether.
    const std::string text = c.cell ? std::string("other\tfield\r\nx\t") + c.cell + "\r\n" : "other\r\nx\r\n";
    ExcelTable* table = ParseText(text);
    ASSERT_NE(table, nullptr);
    u8 record[kSpan];
    std::memset(record, c.fill, sizeof(record));
    gCalls.clear();
    EXPECT_TRUE(ExcelTableFillRecords(table, columns, record, 1, kSpan));
    ExcelTableFree(table);

    // The expected record is fill up to the offset, then the field's bytes, then fill to the end,
    // so a write on either side of the field fails the comparison.
    std::string expect = std::string(kOffset, static_cast<char>(c.fill)) + c.expect;
    expect.resize(kSpan, static_cast<char>(c.fill));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record), kSpan), expect);

    if (c.link == Link::Callback) {
      ASSERT_EQ(gCalls.size(), 1u);
      EXPECT_EQ(gCalls[0].hadText, c.cell != nullptr);
      if (c.cell) {
        // Callbacks get at most 256 characters of a cell; for shorter cells the cut changes
        // nothing.
        EXPECT_EQ(gCalls[0].text, std::string(c.cell).substr(0, 256));
      }
      EXPECT_EQ(gCalls[0].offset, kOffset);
      EXPECT_EQ(gCalls[0].sizeOrBit, 9u);
      EXPECT_EQ(gCalls[0].row, 0);
      EXPECT_EQ(gCalls[0].column, 1);  // the cell's place, or the first place after the header's one cell
    }
    // Key columns do two jobs, so the index is checked besides the record. The byte and word kinds
    // store only the front of the code, yet the index must hold all of "hp".
    if (c.cell && (c.type == EXCEL_TYPE_CODE_KEY || c.type == EXCEL_TYPE_CODE_KEY_BYTE ||
                   c.type == EXCEL_TYPE_CODE_KEY_WORD)) {
      EXPECT_EQ(ExcelIndexGetIndexFromCode(index, ExcelMakeCode('h', 'p'), 0), 0);
    }
    // The name is filed as it was cut for the record: "Fire Ball" is found as "FIR", not by its
    // full text.
    if (c.cell && c.type == EXCEL_TYPE_NAME_TEXT) {
      EXPECT_EQ(ExcelIndexGetIndexFromStr(index, "FIR", 0), 0);
    }
    // A name key reuses the row of a name already filed, so COLD gives 1, while Poison is new and
    // gives 2.
    if (c.cell && (c.type == EXCEL_TYPE_NAME_KEY_WORD || c.type == EXCEL_TYPE_NAME_KEY_INT)) {
      EXPECT_EQ(ExcelIndexGetIndexFromStr(index, c.cell, 0), std::string(c.cell) == "COLD" ? 1 : 2);
    }
    ExcelIndexFree(index);
  }
}

// A list table and a table that names its rows: every code and name is found,
// and a missing one gives -1, 0xFFFF or 0xFF by the field's width.
TEST(ExcelTable, LookupsFindEveryRow) {
  // More than 256 rows, so that the byte-wide fields have to wrap as well.
  constexpr int kRows = 300;
  std::string list = "code\tname\r\n";
  std::string refs = "c32\tc16\tc8\tn32\tn16\tn8\r\n";
  // Makes a different two-letter code for each row: 0 is "aa", 27 is "bb" and 299 is "nl".
  auto code = [](int i) { return std::string{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26)}; };
  for (int i = 0; i < kRows; ++i) {
    const std::string c = code(i), n = "Name " + std::to_string(i);
    list += c + "\t" + n + "\r\n";
    refs += c + "\t" + c + "\t" + c + "\t" + n + "\t" + n + "\t" + n + "\r\n";
  }
  // One more row, number 300, whose three codes and three names are in neither index.
  refs += "zzz\tzzz\tzzz\tnobody\tnobody\tnobody\r\n";

  ExcelIndex* codes = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndex* names = ExcelIndexCreate(__FILE__, __LINE__);
  // One pass over the list files both indexes, so row i has number i in the codes and in the
  // names. The second table is looked up against them after the first one is gone.
  const DataTableColumn listColumns[] = {
      {"code", EXCEL_TYPE_CODE_KEY, 0, 0, ExcelLinkIndex(&codes)},
      {"name", EXCEL_TYPE_NAME_KEY_INT, 0, 4, ExcelLinkIndex(&names)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  ExcelTable* table = ParseText(list);
  ASSERT_NE(table, nullptr);
  std::vector<u8> listRecords(kRows * 8);
  ASSERT_TRUE(ExcelTableFillRecords(table, listColumns, listRecords.data(), kRows, 8));
  ExcelTableFree(table);

  // The two byte fields sit side by side and pad closes the record, so there are no gaps; the
  // assertion below guards the size, which is passed on as the record span.
  struct Ref {
    i32 c32;
    u16 c16;
    u8 c8;
    u8 n8;
    i32 n32;
    u16 n16;
    u16 pad;
  };
  static_assert(sizeof(Ref) == 16);
  const DataTableColumn refColumns[] = {
      {"c32", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(Ref, c32), ExcelLinkIndex(&codes)},
      {"c16", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(Ref, c16), ExcelLinkIndex(&codes)},
      {"c8", EXCEL_TYPE_CODE_TO_BYTE, 0, offsetof(Ref, c8), ExcelLinkIndex(&codes)},
      {"n32", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(Ref, n32), ExcelLinkIndex(&names)},
      {"n16", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(Ref, n16), ExcelLinkIndex(&names)},
      {"n8", EXCEL_TYPE_NAME_TO_BYTE, 0, offsetof(Ref, n8), ExcelLinkIndex(&names)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  table = ParseText(refs);
  ASSERT_NE(table, nullptr);
  std::vector<Ref> out(kRows + 1);
  ASSERT_TRUE(ExcelTableFillRecords(table, refColumns, out.data(), kRows + 1, sizeof(Ref)));
  ExcelTableFree(table);
  for (int i = 0; i < kRows; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(out[i].c32, i);
    EXPECT_EQ(out[i].c16, i);
    // Row numbers are cut to the field: row 256 reads as 0, and row 255 reads as 0xFF, the same
    // byte a missing code gives.
    EXPECT_EQ(out[i].c8, static_cast<u8>(i));
    EXPECT_EQ(out[i].n32, i);
    EXPECT_EQ(out[i].n16, i);
    EXPECT_EQ(out[i].n8, static_cast<u8>(i));
  }
  EXPECT_EQ(out[kRows].c32, -1);
  EXPECT_EQ(out[kRows].c16, 0xFFFF);
  EXPECT_EQ(out[kRows].c8, 0xFF);
  EXPECT_EQ(out[kRows].n32, -1);
  EXPECT_EQ(out[kRows].n16, 0xFFFF);
  EXPECT_EQ(out[kRows].n8, 0xFF);
  ExcelIndexFree(codes);
  ExcelIndexFree(names);
}

// The indexes a filing callback adds to while a table is converted.
ExcelIndex* gFiledCodes = nullptr;
ExcelIndex* gFiledNames = nullptr;

// Packs four characters with the first in the lowest byte and spaces for the missing ones: "ab"
// gives 0x20206261. The cast through u8 keeps a character above 127 from spreading its sign into
// the higher bytes, and anything after the fourth character is ignored.
u32 CodeOf(const std::string& text) {
  u32 v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<u32>(static_cast<u8>(i < static_cast<int>(text.size()) ? text[i] : ' ')) << (8 * i);
  return v;
}

// "+c XY" files a code, "+n Name" a name, in the middle of the conversion.
i32 FileKey(const char* text, void*, u32, u32, i32, i32) {
  // Most cells of the column are empty and an absent column gives null, so both must pass without
  // filing. The length test also makes sure that text + 3 points at a key of one character or
  // more.
  if (!text || std::strlen(text) < 4 || text[0] != '+') return 1;
  if (text[1] == 'c') ExcelIndexAddCode(gFiledCodes, CodeOf(text + 3));
  if (text[1] == 'n') ExcelIndexAddStr(gFiledNames, text + 3);
  return 1;
}

// Large tables answer their look-ups from a table of their own; converted all
// at once, a table must give the records that converting its rows one by one
// gives, also when a callback files keys between the look-ups.
TEST(ExcelTable, ALargeTableLooksUpAsItsRowsDoOneByOne) {
  constexpr int kKnown = 150, kRows = 400;
  auto code = [](int i) { return std::string{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26), 'q'}; };
  auto name = [](int i) { return "Name " + std::to_string(i); };
  std::mt19937 rng(11);
  // The filing cell stands first in the header although its descriptor comes second, so a row can
  // look up the very key it files.
  std::string header = "file\tc32\tn32\tn16\r\n";
  std::vector<std::string> rows;
  // Counts keys filed so far, codes and names together. Each number goes to just one of the two
  // indexes, so a look-up for it in the other one misses.
  int added = 0;
  for (int r = 0; r < kRows; ++r) {
    std::string file, c, n, n2;
    // Rows 3, 10, 17 and so on file one new key each; the first is number 150, either the code
    // "ufq" or the name "Name 150". The increment after the comma belongs to the if as well.
    if (r % 7 == 3) file = (rng() % 2 ? "+c " + code(kKnown + added) : "+n " + name(kKnown + added)), ++added;
    // Six picks in ten take one of the first 150 keys. Two take a later number, up to three past
    // the newest one filed, which may be filed in a later row or never; one takes a text that is
    // never filed, and one an empty cell. A key filed later must be missed in the whole table too,
    // as it is row by row.
    auto pick = [&](bool names) {
      const int k = static_cast<int>(rng() % 10);
      const int i = k < 6 ? static_cast<int>(rng() % kKnown) : kKnown + static_cast<int>(rng() % (added + 3));
      if (k == 9) return std::string();
      if (!names) return k == 8 ? std::string("zz!") : code(i);
      std::string t = k == 8 ? std::string("Nobody") : name(i);
      // About a third of the names are put in capitals, so the faster look-up has to fold case
      // just as the index does.
      if (rng() % 3 == 0) for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      return t;
    };
    c = pick(false);
    n = pick(true);
    n2 = pick(true);
    rows.push_back(file + "\t" + c + "\t" + n + "\t" + n2 + "\r\n");
  }

  struct Rec {
    i32 c32;
    // pad is where the filing callback's descriptor points; FileKey writes nothing there, so it is
    // not compared.
    i32 n32;
    u16 n16;
    u16 pad;
  };
  const DataTableColumn columns[] = {
      {"c32", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(Rec, c32), ExcelLinkIndex(&gFiledCodes)},
      {"file", EXCEL_TYPE_CALLBACK, 0, offsetof(Rec, pad), ExcelLinkColumn(FileKey)},
      {"n32", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(Rec, n32), ExcelLinkIndex(&gFiledNames)},
      {"n16", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(Rec, n16), ExcelLinkIndex(&gFiledNames)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  // Gives both conversions the same start, with rows 0 to 149 filed in codes and names. Pointers
  // that are not null are freed first, so they must never be left pointing at a freed index.
  auto freshIndexes = [&] {
    if (gFiledCodes) ExcelIndexFree(gFiledCodes);
    if (gFiledNames) ExcelIndexFree(gFiledNames);
    gFiledCodes = ExcelIndexCreate(__FILE__, __LINE__);
    gFiledNames = ExcelIndexCreate(__FILE__, __LINE__);
    for (int i = 0; i < kKnown; ++i) {
      ExcelIndexAddCode(gFiledCodes, CodeOf(code(i)));
      ExcelIndexAddStr(gFiledNames, name(i).c_str());
    }
  };

  freshIndexes();
  std::string all = header;
  for (const std::string& r : rows) all += r;
  ExcelTable* table = ParseText(all);
  ASSERT_NE(table, nullptr);
  std::vector<Rec> whole(kRows);
  ASSERT_TRUE(ExcelTableFillRecords(table, columns, whole.data(), kRows, sizeof(Rec)));
  ExcelTableFree(table);

  // Renewed once before the loop and not for each row: the keys filed by the whole table must be
  // gone, but those filed by row r must stay for the rows after it.
  freshIndexes();
  int found = 0;
  for (int r = 0; r < kRows; ++r) {
    SCOPED_TRACE(rows[r]);
    table = ParseText(header + rows[r]);
    ASSERT_NE(table, nullptr);
    Rec one{};
    ASSERT_TRUE(ExcelTableFillRecords(table, columns, &one, 1, sizeof(Rec)));
    ExcelTableFree(table);
    EXPECT_EQ(whole[r].c32, one.c32);
    EXPECT_EQ(whole[r].n32, one.n32);
    EXPECT_EQ(whole[r].n16, one.n16);
    // Counts two look-ups a row, so 800 is the most it can reach. The bounds below keep the
    // comparison from passing on a text where everything hits or everything misses.
    found += (one.c32 >= 0) + (one.n32 >= 0);
  }
  // The cases are mixed: most look-ups find their row, some do not.
  EXPECT_GT(found, kRows);
  EXPECT_LT(found, 2 * kRows);
  ExcelIndexFree(gFiledCodes);
  ExcelIndexFree(gFiledNames);
  // Nulled so that freshIndexes does not free them a second time if the test is run again in the
  // same process.
  gFiledCodes = gFiledNames = nullptr;
}

std::vector<i32> gSeenRows;

// Sums what the record's cells gave, as a callback that reads its record.
i32 SeeRecord(const char* text, void* record, u32 offset, u32, i32 row, i32) {
  EXPECT_EQ(text, nullptr);
  gSeenRows.push_back(row);
  const u8* r = static_cast<const u8*>(record);
  u32 sum = 0;
  for (u32 i = 0; i < offset; ++i) sum = sum * 31 + r[i];
  std::memcpy(static_cast<u8*>(record) + offset, &sum, 2);
  // The rounds with this callback are still expected to fill, so a return of 0 does not refuse the
  // table.
  return 0;
}

// Rows are converted in blocks: a table of several blocks, its overlapping
// fields written in header order and its look-ups of codes and names, gives
// what converting its rows one by one gives, also with a callback that reads
// the record, and a short row in the third block leaves every row before it
// converted.
TEST(ExcelTable, BlocksOfRowsConvertAsSingleRowsDo) {
  constexpr int kRows = 300;
  std::mt19937 rng(3);
  // Draws 0 to most characters from the set, so empty cells are among them.
  auto pick = [&](const char* set, int most) {
    std::string t;
    for (int n = static_cast<int>(rng() % static_cast<u32>(most + 1)); n > 0; --n) t.push_back(set[rng() % std::strlen(set)]);
    return t;
  };
  const std::string header = "n\tt\tb\to\tref\tname\tx\r\n";
  std::vector<std::string> rows;
  for (int r = 0; r < kRows; ++r)
    rows.push_back(pick("-0123456789", 6) + "\t" + pick("abc XYZ", 9) + "\t" + pick("01", 1) + "\t" + pick("57", 1) +
                   "\t" + pick("abc", 2) + "\t" + pick("aAbB", 2) + "\t" + pick("q", 3) + "\r\n");
  // Has no gaps between its members, which lets whole records be compared with memcmp. The
  // callback reads the 18 bytes in front of pad.
  struct Rec {
    i32 n;
    char t[6];
    u8 bits;
    u8 byteOr;
    i32 ref;
    i16 name;
    u16 pad;
  };
  ExcelIndex* codes = ExcelIndexCreate(__FILE__, __LINE__);
  ExcelIndex* names = ExcelIndexCreate(__FILE__, __LINE__);
  for (const char* c : {"a", "b", "ab", "ba", "cc", "abc"}) ExcelIndexAddCode(codes, CodeOf(c));
  for (const char* n : {"a", "ab", "", "bb", "Ba"}) ExcelIndexAddStr(names, n);
  // The x column writes into the second byte of ref, so its result depends on the look-up being
  // stored first. The last two descriptors are absent from the header and share pad: "gone" writes
  // 0xFFFF there, which the callback overwrites in the rounds that use it.
  const DataTableColumn columns[] = {
      {"n", EXCEL_TYPE_INT, 0, offsetof(Rec, n), nullptr},
      {"t", EXCEL_TYPE_ASCII, 5, offsetof(Rec, t), nullptr},
      {"b", EXCEL_TYPE_BIT, 2, offsetof(Rec, bits), nullptr},
      {"o", EXCEL_TYPE_BYTE_OR, 1, offsetof(Rec, byteOr), nullptr},
      {"ref", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(Rec, ref), ExcelLinkIndex(&codes)},
      {"name", EXCEL_TYPE_NAME_TO_WORD, 0, offsetof(Rec, name), ExcelLinkIndex(&names)},
      {"x", EXCEL_TYPE_BYTE, 0, offsetof(Rec, ref) + 1, nullptr},  // over a look-up: written after it
      {"gone", EXCEL_TYPE_CODE_TO_WORD, 0, offsetof(Rec, pad), ExcelLinkIndex(&codes)},
      {"seen", EXCEL_TYPE_CALLBACK, 0, offsetof(Rec, pad), ExcelLinkColumn(SeeRecord)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  constexpr int kWithout = 8;  // the descriptors without the callback
  DataTableColumn plain[kWithout + 1];
  std::memcpy(plain, columns, sizeof(DataTableColumn) * kWithout);
  // Entry 8 is the callback and entry 9 the end marker, which must close the shortened list too.
  plain[kWithout] = columns[kWithout + 1];
  // Captured by reference, so setting it in a round decides which descriptor list convert uses
  // from then on.
  bool withCallback = false;
  auto convert = [&](const std::string& text, Rec* out, int n) {
    ExcelTable* table = ParseText(text);
    EXPECT_NE(table, nullptr);
    const BOOL ok = ExcelTableFillRecords(table, withCallback ? columns : plain, out, n, sizeof(Rec));
    ExcelTableFree(table);
    return ok;
  };
  // Bit 0 of the round puts in the short row and bit 1 adds the callback, which gives the four
  // combinations.
  for (const int round : {0, 1, 2, 3}) {
    const bool shortRow = round & 1;
    withCallback = round & 2;
    SCOPED_TRACE(round);
    gSeenRows.clear();
    std::string all = header;
    for (int r = 0; r < kRows; ++r) all += shortRow && r == 140 ? "1\t2\r\n" : rows[r];
    std::vector<Rec> whole(kRows);
    // A known pattern in each record shows later which ones the fill never reached.
    for (Rec& rec : whole) std::memset(&rec, 0x5A, sizeof(rec));
    testing::internal::CaptureStderr();
    EXPECT_EQ(convert(all, whole.data(), kRows), shortRow ? 0 : 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("data row 140") != std::string::npos, shortRow) << errors;
    std::vector<i32> inOrder;
    for (int r = 0; withCallback && r < (shortRow ? 140 : kRows); ++r) inOrder.push_back(r);
    // Compared before the single-row conversions below, since each of those appends a row 0 to the
    // same list.
    EXPECT_EQ(gSeenRows, inOrder);
    for (int r = 0; r < kRows; ++r) {
      Rec one;
      std::memset(&one, 0x5A, sizeof(one));
      // From the short row on nothing is converted here either, so the comparison that follows
      // demands that the large table left those records in their 0x5A pattern.
      if (!(shortRow && r >= 140)) ASSERT_TRUE(convert(header + rows[r], &one, 1));
      ASSERT_EQ(std::memcmp(&whole[r], &one, sizeof(Rec)), 0) << "row " << r << ": " << rows[r];
      if (shortRow && r >= 140) continue;
      u32 x = 0;  // the last cell, all 'q': written over the look-up after it
      // Each q is the digit 113 - 48 = 65, so "qq" is 65 * 10 + 65 = 715 and its low byte 203.
      // That byte must show up as bits 8 to 15 of ref, whatever row the look-up stored there.
      for (size_t i = rows[r].rfind('\t') + 1; rows[r][i] == 'q'; ++i) x = x * 10 + ('q' - 48);
      EXPECT_EQ(static_cast<u8>(static_cast<u32>(whole[r].ref) >> 8), static_cast<u8>(x)) << rows[r];
    }
  }
  ExcelIndexFree(codes);
  ExcelIndexFree(names);
}

// Where the key columns stand decides whether the key pass's split serves the
// fill pass too: a table gives the same records, the same indexes and the same
// refusal whatever the order of its header, also with a row of 64 KiB and more
// (whose cell ends no 16-bit offset holds).
TEST(ExcelTable, HeaderOrderLeavesTheRecordsAsTheyAre) {
  constexpr int kRows = 200;
  std::mt19937 rng(5);
  auto pick = [&](const char* set, int most) {
    std::string t;
    for (int n = static_cast<int>(rng() % static_cast<u32>(most + 1)); n > 0; --n) t.push_back(set[rng() % std::strlen(set)]);
    return t;
  };
  // Canonical cell order: code, family, name, n, b, ref, parent, x (unknown).
  std::vector<std::vector<std::string>> rows;
  for (int r = 0; r < kRows; ++r)
    rows.push_back({pick("abc", 3), pick("xyXY", 2), pick("abc XYZ", 20), pick("-0123456789", 6), pick("01", 1),
                    pick("abc", 3), pick("xyXY", 2), pick("qr", 5)});
  // Sixteen characters and a NUL make name 17 bytes long, and bits then brings n to a multiple of
  // four. Without gaps, memcmp compares nothing but fields and fill.
  struct Rec {
    u32 code;
    u16 family;
    char name[17];
    u8 bits;
    i32 n;
    i32 ref;
    i32 parent;
  };
  // Still null when the descriptors are built. They keep the addresses of these pointers, and
  // convert sets the pointers before it fills.
  ExcelIndex* codes = nullptr;
  ExcelIndex* names = nullptr;
  const DataTableColumn columns[] = {
      {"code", EXCEL_TYPE_CODE_KEY, 0, offsetof(Rec, code), ExcelLinkIndex(&codes)},
      {"family", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(Rec, family), ExcelLinkIndex(&names)},
      {"name", EXCEL_TYPE_ASCII, 16, offsetof(Rec, name), nullptr},
      {"n", EXCEL_TYPE_INT, 0, offsetof(Rec, n), nullptr},
      {"b", EXCEL_TYPE_BIT, 1, offsetof(Rec, bits), nullptr},
      {"ref", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(Rec, ref), ExcelLinkIndex(&codes)},
      {"parent", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(Rec, parent), ExcelLinkIndex(&names)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  // A place in this list is the cell's number in rows and in the order vectors. The last one, x,
  // has no descriptor.
  const char* const heads[] = {"code", "family", "name", "n", "b", "ref", "parent", "x"};
  struct Run {
    BOOL ok;
    std::vector<Rec> records;
    std::string errors;
    std::vector<i32> codeValues, nameValues;
  };
  // Writes the same rows with their columns in the given order. A negative row number switches the
  // long or the short row off.
  auto convert = [&](const std::vector<int>& order, int longRow, int shortRow) {
    std::string text;
    // The last entry of the order closes the line instead of adding a tab; this needs each number
    // to occur once in the order.
    for (int c : order) text += std::string(heads[c]) + (c == order.back() ? "\r\n" : "\t");
    for (int r = 0; r < kRows; ++r) {
      for (int c : order) {
        std::string cell = rows[r][static_cast<size_t>(c)];
        // The long cell goes into the column without a descriptor, so it changes the positions
        // within the row but none of the converted values.
        if (r == longRow && c == 7) cell.assign(70000, 'q');
        text += cell + (c == order.back() ? "\r\n" : "\t");
      }
      // Added after row 120 and not in its place, so the report names data row 121 and the table
      // has 201 rows. That is why one record more than kRows is set aside.
      if (r == shortRow) text += "a\tb\r\n";
    }
    codes = ExcelIndexCreate(__FILE__, __LINE__);
    names = ExcelIndexCreate(__FILE__, __LINE__);
    Run run;
    run.records.resize(kRows + 1);
    std::memset(static_cast<void*>(run.records.data()), 0x5A, run.records.size() * sizeof(Rec));
    ExcelTable* table = ParseText(text);
    EXPECT_NE(table, nullptr);
    testing::internal::CaptureStderr();
    run.ok = ExcelTableFillRecords(table, columns, run.records.data(), ExcelTableGetRowCount(table), sizeof(Rec));
    run.errors = testing::internal::GetCapturedStderr();
    ExcelTableFree(table);
    // Asks for each row's own key while the indexes still exist. The random keys repeat often, so
    // this also compares how the two orders number duplicates.
    for (int r = 0; r < kRows; ++r) {
      run.codeValues.push_back(ExcelIndexGetIndexFromCode(codes, CodeOf(rows[r][0]), 0));
      run.nameValues.push_back(ExcelIndexGetIndexFromStr(names, rows[r][1].c_str(), 0));
    }
    ExcelIndexFree(codes);
    ExcelIndexFree(names);
    return run;
  };
  const std::vector<int> keysFirst = {0, 1, 2, 3, 4, 5, 6, 7};
  // With x in front, each later cell of the long row ends beyond 65535; in the other order x comes
  // last and the rest keep small offsets.
  const std::vector<int> keysLast = {7, 2, 3, 4, 5, 6, 1, 0};
  struct Case {
    const char* what;
    int longRow;
    int shortRow;
  } cases[] = {{"plain", -1, -1}, {"a row of 70000 bytes", 150, -1}, {"a short row", -1, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Run a = convert(keysFirst, c.longRow, c.shortRow);
    const Run b = convert(keysLast, c.longRow, c.shortRow);
    EXPECT_EQ(a.ok, c.shortRow < 0);
    EXPECT_EQ(b.ok, a.ok);
    EXPECT_EQ(a.errors.find("data row 121") != std::string::npos, c.shortRow >= 0) << a.errors;
    EXPECT_EQ(b.errors.find("data row 121") != std::string::npos, c.shortRow >= 0) << b.errors;
    if (!a.ok) continue;  // a refused table's records are not used
    EXPECT_EQ(a.codeValues, b.codeValues);
    EXPECT_EQ(a.nameValues, b.nameValues);
    // Includes the spare record behind the last row, so a write past the table in one of the
    // orders shows up.
    for (int r = 0; r <= kRows; ++r)
      ASSERT_EQ(std::memcmp(&a.records[r], &b.records[r], sizeof(Rec)), 0) << "row " << r;
    int found = 0;
    for (int r = 0; r < kRows; ++r) found += a.records[r].ref >= 0;
    EXPECT_GT(found, kRows / 4);  // the look-ups find rows of their own table
  }
}

// Name look-ups of many cells go through a hash of folded names: they find
// what the index's own search finds, for names of every length and for
// characters next to A-Z and above 127, the last cell ending the buffer.
TEST(ExcelTable, NameLookupsOfManyCellsFindWhatTheIndexFinds) {
  std::mt19937 rng(9);
  // @ and [ are the neighbours of A and Z, as the backquote and { are of a and z, which catches a
  // case fold with its range off by one. 0xC1 and 0xDA are A and Z with the top bit set and must
  // not be taken for letters.
  const char alphabet[] = "@AZ[`az{ 09\x80\xC1\xDA\xFF";
  auto pick = [&](int most) {
    std::string t;
    for (int n = static_cast<int>(rng() % static_cast<u32>(most + 1)); n > 0; --n)
      t.push_back(alphabet[rng() % (sizeof(alphabet) - 1)]);
    return t;
  };
  ExcelIndex* names = ExcelIndexCreate(__FILE__, __LINE__);
  std::vector<std::string> known;
  for (int i = 0; i < 60; ++i) {
    known.push_back(pick(40));
    ExcelIndexAddStr(names, known.back().c_str());
  }
  std::string text = "n\r\n";
  std::vector<std::string> cells;
  for (int r = 0; r < 400; ++r) {
    // Two cells in three repeat a known name and the rest are random, so hits and misses are both
    // tried.
    std::string cell = rng() % 3 ? known[rng() % known.size()] : pick(40);
    for (char& ch : cell)
      if (rng() % 2) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    cells.push_back(cell);
    text += cell + "\r\n";
  }
  const DataTableColumn columns[] = {
      {"n", EXCEL_TYPE_NAME_TO_INT, 0, 0, ExcelLinkIndex(&names)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  ExcelTable* table = ParseText(text);
  ASSERT_NE(table, nullptr);
  std::vector<i32> out(cells.size());
  ASSERT_TRUE(ExcelTableFillRecords(table, columns, out.data(), static_cast<i32>(cells.size()), 4));
  ExcelTableFree(table);
  int found = 0;
  for (size_t r = 0; r < cells.size(); ++r) {
    EXPECT_EQ(out[r], ExcelIndexGetIndexFromStr(names, cells[r].c_str(), 0)) << "row " << r << ": " << cells[r];
    found += out[r] >= 0;
  }
  // Guards against a comparison that agrees merely because both searches find nothing.
  EXPECT_GT(found, 100);
  ExcelIndexFree(names);
}

TEST(ExcelTable, KeysAreInBeforeLookups) {
  // Row 0 names row 2 of its own table, which the key pass has filed already.
  ExcelIndex* index = ExcelIndexCreate(__FILE__, __LINE__);
  // The look-up stands before the key both here and in the header, so one pass from left to right
  // and top to bottom could not find row 2 while it converts row 0.
  const DataTableColumn columns[] = {
      {"next", EXCEL_TYPE_CODE_TO_INT, 0, 4, ExcelLinkIndex(&index)},
      {"id", EXCEL_TYPE_CODE_KEY, 0, 0, ExcelLinkIndex(&index)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  ExcelTable* table = ParseText("next\tid\r\nc\ta\r\na\tb\r\n\tc\r\n");
  ASSERT_NE(table, nullptr);
  // Each row is a pair: the code at [r][0] and the row number found for "next" at [r][1].
  i32 rec[3][2] = {};
  ASSERT_TRUE(ExcelTableFillRecords(table, columns, rec, 3, 8));
  ExcelTableFree(table);
  EXPECT_EQ(rec[0][1], 2);
  EXPECT_EQ(rec[1][1], 0);
  EXPECT_EQ(rec[2][1], -1);  // four spaces: no row has an empty code
  ExcelIndexFree(index);
}

// A header cell goes to the last descriptor of its name that is still free. In "a\ta" with two
// descriptors the first cell, 5, goes to the field at offset 4 and the second, 6, to the one at
// offset 0, which gives {6, 5}. A descriptor left without a cell counts as absent and writes 0.
TEST(ExcelTable, HeaderToDescriptorMatching) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<DataTableColumn> columns;  // without the end marker
    std::vector<i32> expect;               // the record's 32-bit fields
  } cases[] = {
      {"a header naming a column twice: the first is used", "a\tA\r\n1\t2\r\n",
       {{"a", EXCEL_TYPE_INT, 0, 0, nullptr}}, {1}},
      {"two descriptors of one name: the later takes the cell, the other is absent", "a\r\n5\r\n",
       {{"a", EXCEL_TYPE_INT, 0, 0, nullptr}, {"A", EXCEL_TYPE_INT, 0, 4, nullptr}}, {0, 5}},
      {"two of each: the first cell goes to the later descriptor", "a\ta\r\n5\t6\r\n",
       {{"a", EXCEL_TYPE_INT, 0, 0, nullptr}, {"a", EXCEL_TYPE_INT, 0, 4, nullptr}}, {6, 5}},
      {"unknown cells are skipped in every row", "x\tb\ty\r\n1\t2\t3\r\n4\t5\t6\r\n",
       {{"B", EXCEL_TYPE_INT, 0, 0, nullptr}}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DataTableColumn> columns = c.columns;
    columns.push_back({"end", EXCEL_TYPE_END, 0, 0, nullptr});
    ExcelTable* table = ParseText(c.text);
    ASSERT_NE(table, nullptr);
    // Room for two records, as the cases have at most two rows; just the first record is compared
    // below.
    std::vector<i32> rec(c.expect.size() * 2, 0x5A5A);
    ASSERT_TRUE(ExcelTableFillRecords(table, columns.data(), rec.data(), ExcelTableGetRowCount(table),
                                      static_cast<i32>(c.expect.size() * 4)));
    ExcelTableFree(table);
    EXPECT_EQ(std::vector<i32>(rec.begin(), rec.begin() + static_cast<long>(c.expect.size())), c.expect);
  }
}

TEST(ExcelTable, ByteOrGroupsShareAByte) {
  // The first descriptor of a group carries the number of its members, here 3, and the others
  // carry 0. They must follow each other and share one offset.
  const DataTableColumn columns[] = {
      {"g1", EXCEL_TYPE_BYTE_OR, 3, 0, nullptr},
      {"g2", EXCEL_TYPE_BYTE_OR, 0, 0, nullptr},
      {"g3", EXCEL_TYPE_BYTE_OR, 0, 0, nullptr},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  ExcelTable* table = ParseText("g3\tg1\tg2\r\n1\t2\t\r\n\t\t3\r\n\t\t\r\n");
  ASSERT_NE(table, nullptr);
  u8 rec[3] = {9, 9, 9};
  ASSERT_TRUE(ExcelTableFillRecords(table, columns, rec, 3, 1));
  ExcelTableFree(table);
  // The cells are not combined bit by bit: 1 and 2 would then give 3. Each non-empty cell replaces
  // the byte, so g1 with its 2 wins over g3, which comes earlier in the header.
  EXPECT_EQ(rec[0], 2);  // the last non-empty cell in header order
  EXPECT_EQ(rec[1], 3);
  EXPECT_EQ(rec[2], 9);  // all empty: left as it was
}

TEST(ExcelTable, CallbacksSeeRowsAndColumnPositions) {
  const DataTableColumn columns[] = {
      {"late", EXCEL_TYPE_CALLBACK, 1, 1, ExcelLinkColumn(RecordCall)},
      {"gone", EXCEL_TYPE_CALLBACK_B, 2, 2, ExcelLinkColumn(RecordCall)},
      {"away", EXCEL_TYPE_CALLBACK_C, 3, 3, ExcelLinkColumn(RecordCall)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
  ExcelTable* table = ParseText("x\ty\tlate\r\n\t\tA\r\n\t\tBB\r\n");
  ASSERT_NE(table, nullptr);
  u8 rec[2][4] = {};
  gCalls.clear();
  ASSERT_TRUE(ExcelTableFillRecords(table, columns, rec, 2, 4));
  ExcelTableFree(table);
  // Two rows with three callback columns each; absent columns are called for each row too. The
  // calls come row by row, so row r starts at entry r * 3.
  ASSERT_EQ(gCalls.size(), 6u);
  for (int r = 0; r < 2; ++r) {
    const CallbackCall* call = &gCalls[r * 3];
    EXPECT_TRUE(call[0].hadText);
    EXPECT_EQ(call[0].text, r ? "BB" : "A");
    EXPECT_EQ(call[0].column, 2);
    EXPECT_EQ(call[1].hadText, false);
    EXPECT_EQ(call[1].column, 3);  // absent ones count on after the header cells
    EXPECT_EQ(call[1].offset, 2u);
    EXPECT_EQ(call[2].column, 4);
    EXPECT_EQ(call[2].sizeOrBit, 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(call[k].row, r);
  }
  // The length of "BB", written by the callback at offset 1 of the second record.
  EXPECT_EQ(rec[1][1], 2);
}

// Rows are numbered from 0, so 256 rows just fit a byte and 65536 a 16-bit field; one row more
// needs the number 256 or 65536 and must be refused.
TEST(ExcelTable, KeysOutgrowingTheirField) {
  struct Case {
    u32 type;
    int rows;
    bool fits;
  } cases[] = {
      {EXCEL_TYPE_CODE_KEY_BYTE, 256, true},
      {EXCEL_TYPE_CODE_KEY_BYTE, 257, false},
      {EXCEL_TYPE_CODE_KEY_WORD, 65536, true},
      {EXCEL_TYPE_CODE_KEY_WORD, 65537, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " rows " + std::to_string(c.rows));
    std::string text = "k\r\n";
    // Counts in base 26 with the fastest letter first: 27 becomes "bbaa". The codes are all
    // different, so no key is moved to another code and the number of rows alone decides.
    for (int i = 0; i < c.rows; ++i)
      text += std::string{static_cast<char>('a' + i % 26), static_cast<char>('a' + i / 26 % 26),
                          static_cast<char>('a' + i / 676 % 26), static_cast<char>('a' + i / 17576)} + "\r\n";
    ExcelIndex* index = ExcelIndexCreate(__FILE__, __LINE__);
    const DataTableColumn columns[] = {
        {"k", c.type, 0, 0, ExcelLinkIndex(&index)},
        {"end", EXCEL_TYPE_END, 0, 0, nullptr},
    };
    ExcelTable* table = ParseText(text);
    ASSERT_NE(table, nullptr);
    // Two bytes for each record suit the 16-bit key and leave one spare for the byte key.
    std::vector<u8> rec(static_cast<size_t>(c.rows) * 2);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ExcelTableFillRecords(table, columns, rec.data(), c.rows, 2) != 0, c.fits);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.find("code key above") != std::string::npos, !c.fits) << errors;
    ExcelTableFree(table);
    ExcelIndexFree(index);
  }
}

// Mistakes of the calling program end it.
TEST(ExcelTableDeathTest, BrokenDescriptorsAndBuffersAreFatal) {
  // Tells a link that leads to a null index pointer from a descriptor that has no link at all;
  // both must end the program.
  ExcelIndex* none = nullptr;
  // Spans of 4 put the size cases one step over the edge: an int at offset 1 ends at byte 5, four
  // characters need a fifth byte for their NUL, and bit 32 lies in the fifth byte. The table has
  // two rows, so one record is too few.
  struct Case {
    const char* what;
    std::vector<DataTableColumn> columns;
    i32 hgt;
    i32 span;
  } cases[] = {
      {"nMemHgt 0", {{"a", EXCEL_TYPE_INT, 0, 0, nullptr}}, 0, 4},
      {"nMemSpan 0", {{"a", EXCEL_TYPE_INT, 0, 0, nullptr}}, 2, 0},
      {"fewer records than rows", {{"a", EXCEL_TYPE_INT, 0, 0, nullptr}}, 1, 4},
      {"a broken byte-or group",
       {{"a", EXCEL_TYPE_BYTE_OR, 3, 0, nullptr}, {"b", EXCEL_TYPE_BYTE_OR, 0, 0, nullptr},
        {"c", EXCEL_TYPE_BYTE, 0, 0, nullptr}},
       2, 4},
      {"a byte-or group running into the end marker", {{"a", EXCEL_TYPE_BYTE_OR, 2, 0, nullptr}}, 2, 4},
      {"a field past the record", {{"a", EXCEL_TYPE_INT, 0, 1, nullptr}}, 2, 4},
      {"a text and its NUL past the record", {{"a", EXCEL_TYPE_ASCII, 4, 0, nullptr}}, 2, 4},
      {"a bit past the record", {{"a", EXCEL_TYPE_BIT, 32, 0, nullptr}}, 2, 4},
      {"an unknown type", {{"a", 27, 0, 0, nullptr}}, 2, 4},
      {"a lookup without its index", {{"a", EXCEL_TYPE_CODE_TO_INT, 0, 0, ExcelLinkIndex(&none)}}, 2, 4},
      {"a key without its index", {{"a", EXCEL_TYPE_CODE_KEY, 0, 0, nullptr}}, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<DataTableColumn> columns = c.columns;
    columns.push_back({"end", EXCEL_TYPE_END, 0, 0, nullptr});
    // The statement runs in a child process, which must exit with code 255 and print the message.
    // The test itself goes on to the next case.
    EXPECT_EXIT(
        {
          ExcelTable* table = ParseText("a\r\n1\r\n2\r\n");
          u8 rec[8] = {};
          ExcelTableFillRecords(table, columns.data(), rec, c.hgt, c.span);
        },
        testing::ExitedWithCode(255), "Unrecoverable internal error");
  }

  // One descriptor over the limit. They may share a name and an offset, as the file has no column
  // x and each of them writes a single byte at 0.
  std::vector<DataTableColumn> many(EXCELMAXCELLS + 1, {"x", EXCEL_TYPE_BYTE, 0, 0, nullptr});
  many.push_back({"end", EXCEL_TYPE_END, 0, 0, nullptr});
  auto fill = [&](const DataTableColumn* columns) {
    ExcelTable* table = ParseText("a\r\n1\r\n");
    u8 rec[1] = {};
    const BOOL filled = ExcelTableFillRecords(table, columns, rec, 1, 1);
    ExcelTableFree(table);
    return filled;
  };
  EXPECT_EXIT(fill(many.data()), testing::ExitedWithCode(255), "Unrecoverable internal error");
  // Starting one entry further on leaves the same list one shorter, so the limit itself is shown
  // to be allowed.
  EXPECT_TRUE(fill(many.data() + 1));  // exactly EXCELMAXCELLS descriptors
}

}  // namespace
