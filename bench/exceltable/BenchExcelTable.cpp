// Parsing and converting generated 10 MB text tables, each set against a plain
// memchr split of the same bytes into lines and cells.
//
// "wide": shaped like the largest data tables: about sixty columns, a code key,
// a name key, numbers (many cells empty), codes and names looked up in lists of
// a few hundred entries, texts, flags, a string-key callback, and columns no
// descriptor names. "narrow": fourteen short columns whose every row files a
// code and a name and looks one of each up in indexes of the table's own size,
// the worst case for the indexes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/ExcelTable.h"
#include "Corbel/Src/MemPool.h"

namespace {

// 10u << 20 is 10485760 bytes. The text builders test this size before they start a row, so a text
// ends with a whole row and overshoots the target by less than one row.
constexpr size_t kTargetBytes = 10u << 20;
const char kAlnum[] = "abcdefghijklmnopqrstuvwxyz0123456789";

// Source of the generated cells. The same seed gives the same text on every run, because
// std::mt19937 has a fixed output sequence and the draws use a plain modulo. Each draw moves the
// state on, so adding, dropping or reordering one draw changes all cells after it.
class Generator {
 public:
  explicit Generator(u32 seed) : m_rng(seed) {}
  // Gives 0 to n - 1, so n must not be zero.
  u32 Below(u32 n) { return static_cast<u32>(m_rng() % n); }
  // With n of zero the result is an empty string, which callers use to get cells that are
  // sometimes empty.
  std::string Pick(const char* set, u32 n) {
    std::string s;
    const u32 len = static_cast<u32>(std::strlen(set));
    for (u32 i = 0; i < n; ++i) s.push_back(set[Below(len)]);
    return s;
  }
  // Below(3) is zero about one time in three, and that case gives the empty cell. Otherwise the
  // cell is a decimal number from 0 to below - 1.
  std::string Number(u32 below) { return Below(3) ? std::to_string(Below(below)) : std::string(); }
  // Distinct codes of three or four characters.
  std::string Code(u32 i) {
    // The index is written in base 36 with the lowest digit first, so 37 gives "bba". From 46656
    // (36 cubed) on a fourth digit follows, and 46656 itself gives "aaab". That digit starts at
    // 'b', so codes stay distinct up to 36 to the fourth power.
    std::string s{kAlnum[i % 36], kAlnum[i / 36 % 36], kAlnum[i / 1296 % 36]};
    if (i >= 46656) s.push_back(kAlnum[i / 46656 % 36]);
    return s;
  }

 private:
  std::mt19937 m_rng;
};

// Each cell is closed by a tab, the last of a row too; EndRow relies on that trailing tab.
void Add(std::string* row, const std::string& cell) {
  row->append(cell);
  row->push_back('\t');
}

// Turns the last cell's tab into the carriage return: "a\tb\t" becomes "a\tb\r\n". At least one
// Add must come before it in the row, since the last character is overwritten without a look at
// it.
void EndRow(std::string* row) {
  row->back() = '\r';
  row->push_back('\n');
}

// ---------------------------------------------------------------- wide table

constexpr int kNumbers = 20;
// These counts size the arrays of WideRecord and also drive the loops in WideColumns and WideText.
// Use the constants in all three places, or header, cells and record offsets stop matching.
constexpr int kCodeRefs = 8;
constexpr int kNameRefs = 6;
constexpr int kTexts = 4;
// Columns that appear in the text alone: WideColumns has no entry for them, so their cells have no
// place in the record.
constexpr int kUnknown = 10;
// WideText draws references from a range slightly larger than each list, so that some lookups find
// nothing.
constexpr u32 kListSize = 600;
constexpr u32 kNameListSize = 300;

// Target of one row of the wide table. The descriptors reach the fields through offsetof plus a
// stride written as a number (4, 2 or 24), so a change of an element type here needs the same
// change in WideColumns.
struct WideRecord {
  u32 code;
  char name[32];
  // Each number column has a four-byte slot whatever its column type, which lets one stride serve
  // integers, shorts and bytes alike.
  i32 numbers[kNumbers];
  i32 codeRefs[kCodeRefs];
  i16 nameRefs[kNameRefs];
  char texts[kTexts][24];
  // The four flag columns share this word, each naming its own bit from 0 to 3.
  u32 flags;
  u8 group;
  u8 pad;
  u16 stringId;
};

// The descriptors are given the address of these pointers, not an index, because ParseAndConvert
// puts a fresh index into them for each iteration, long after the columns were built. They refer
// to a live index just between its creation and its release in one iteration.
ExcelIndex* gWideCodes;
ExcelIndex* gWideNames;
ExcelIndex* gTypeList;   // filled once, outside the timing
ExcelIndex* gSkillList;

u16 StringId(const char* text) { return static_cast<u16>(text[0] ? 100 + static_cast<u8>(text[0]) : 5382); }

// Builds the descriptors in the order in which WideText writes its cells. The name pointers are
// borrowed from the static list, which each call clears and refills with the same names in the
// same order.
std::vector<DataTableColumn> WideColumns() {
  static std::vector<std::string> names;
  names.clear();
  // The 47 names must fit without the vector growing. A short string may keep its characters
  // inside the object, so a reallocation would move the text that earlier descriptors point at.
  // Raise the number if columns are added beyond it.
  names.reserve(64);
  std::vector<DataTableColumn> c;
  auto col = [&](std::string name, u32 type, u32 size, size_t offset, void* link) {
    // The name is stored first, so that the descriptor takes its pointer from the stored string
    // and not from the parameter, which dies with the call.
    names.push_back(std::move(name));
    c.push_back({names.back().c_str(), type, size, static_cast<u32>(offset), link});
  };
  col("code", EXCEL_TYPE_CODE_KEY, 0, offsetof(WideRecord, code), ExcelLinkIndex(&gWideCodes));
  col("name", EXCEL_TYPE_NAME_TEXT, 32, offsetof(WideRecord, name), ExcelLinkIndex(&gWideNames));
  for (int i = 0; i < kNumbers; ++i) {
    // The types take turns: num0 is an integer, num1 a short, num2 a byte, num3 an integer again.
    // WideText uses the same i % 3 to keep the byte columns below 256.
    const u32 type = i % 3 == 0 ? EXCEL_TYPE_INT : (i % 3 == 1 ? EXCEL_TYPE_SHORT : EXCEL_TYPE_BYTE);
    col("num" + std::to_string(i), type, 0, offsetof(WideRecord, numbers) + 4 * static_cast<size_t>(i), nullptr);
  }
  for (int i = 0; i < kCodeRefs; ++i)
    col("type" + std::to_string(i), EXCEL_TYPE_CODE_TO_INT, 0, offsetof(WideRecord, codeRefs) + 4 * static_cast<size_t>(i),
        ExcelLinkIndex(&gTypeList));
  for (int i = 0; i < kNameRefs; ++i)
    col("skill" + std::to_string(i), EXCEL_TYPE_NAME_TO_WORD, 0,
        offsetof(WideRecord, nameRefs) + 2 * static_cast<size_t>(i), ExcelLinkIndex(&gSkillList));
  for (int i = 0; i < kTexts; ++i)
    col("text" + std::to_string(i), EXCEL_TYPE_ASCII, 23, offsetof(WideRecord, texts) + 24 * static_cast<size_t>(i),
        nullptr);
  // For a bit column the size field carries the bit number.
  for (u32 bit = 0; bit < 4; ++bit) col("flag" + std::to_string(bit), EXCEL_TYPE_BIT, bit, offsetof(WideRecord, flags), nullptr);
  col("group", EXCEL_TYPE_BYTE_OR, 1, offsetof(WideRecord, group), nullptr);
  // Here the link is a callback and not an index.
  col("desc", EXCEL_TYPE_STRING_KEY, 0, offsetof(WideRecord, stringId), ExcelLinkStringKey(StringId));
  // The list is handed over as a bare pointer without a count, so this entry has to mark its end.
  col("end", EXCEL_TYPE_END, 0, 0, nullptr);
  return c;
}

// Built on the first call and kept. The benchmarks ask for it before they enter their timing loop,
// so generating the text is not measured.
const std::string& WideText() {
  static const std::string text = [] {
    Generator g(12345);
    std::string t;
    for (const DataTableColumn& d : WideColumns())
      if (d.nType != EXCEL_TYPE_END) Add(&t, d.pszName);
    // The unnamed columns stand at the end of the header, and their cells must therefore come last
    // in each row.
    for (int i = 0; i < kUnknown; ++i) Add(&t, "*comment" + std::to_string(i));
    EndRow(&t);
    for (u32 r = 0; t.size() < kTargetBytes; ++r) {
      // Keys in a shuffled order: filing them is neither an append nor a chain.
      const u32 key = (r * 7919u) % 200000u;
      // 7919 shares no factor with 200000, so the keys do not repeat within the first 200000 rows:
      // rows 0, 1 and 26 get 0, 7919 and 5894.
      Add(&t, g.Code(key));
      // The code inside the name keeps names distinct even where the random tail is empty. The
      // longest has 17 characters, well within the 32 bytes of the field.
      Add(&t, "Name " + g.Code(key) + " " + g.Pick(kAlnum, g.Below(8)));
      for (int i = 0; i < kNumbers; ++i) Add(&t, g.Number(i % 3 == 2 ? 256 : 20000));
      // About three cells in four are empty. The others draw from 620 codes while the list holds
      // the first 600, so about one in 31 of them is not found.
      for (int i = 0; i < kCodeRefs; ++i) Add(&t, g.Below(4) ? std::string() : g.Code(g.Below(kListSize + 20)));
      // Two cells in three are empty here, and the numbers 300 to 309 name skills that the list
      // lacks.
      for (int i = 0; i < kNameRefs; ++i)
        Add(&t, g.Below(3) ? std::string() : "Skill " + std::to_string(g.Below(kNameListSize + 10)));
      for (int i = 0; i < kTexts; ++i) Add(&t, g.Pick(kAlnum, g.Below(12)));
      for (int i = 0; i < 4; ++i) Add(&t, g.Below(2) ? "1" : "");
      Add(&t, g.Below(4) ? "" : "3");
      Add(&t, g.Below(2) ? "strDesc" + std::to_string(r % 1000) : "");
      for (int i = 0; i < kUnknown; ++i) Add(&t, g.Below(3) ? "" : g.Pick("abcdefghij klmnop", g.Below(30)));
      EndRow(&t);
    }
    return t;
  }();
  return text;
}

// ---------------------------------------------------------------- narrow table

struct NarrowRecord {
  u32 code;
  char name[32];
  i32 level;
  i16 min;
  i16 max;
  u8 flag;
  u8 group;
  u8 bits;
  u8 pad;
  i32 ref;
  u32 type;
  i32 cost;
  u32 mul;
  u16 family;
  u16 pad2;
  i32 parent;
};

// The narrow table's "code" column files into gCodes and its "ref" column looks up in it; "family"
// and "parent" share gNames in the same way.
ExcelIndex* gCodes;
ExcelIndex* gNames;

std::vector<DataTableColumn> NarrowColumns() {
  return {
      {"code", EXCEL_TYPE_CODE_KEY, 0, offsetof(NarrowRecord, code), ExcelLinkIndex(&gCodes)},
      {"name", EXCEL_TYPE_ASCII, 31, offsetof(NarrowRecord, name), nullptr},
      {"level", EXCEL_TYPE_INT, 0, offsetof(NarrowRecord, level), nullptr},
      {"min", EXCEL_TYPE_SHORT, 0, offsetof(NarrowRecord, min), nullptr},
      {"max", EXCEL_TYPE_SHORT, 0, offsetof(NarrowRecord, max), nullptr},
      {"flag", EXCEL_TYPE_BYTE, 0, offsetof(NarrowRecord, flag), nullptr},
      {"group", EXCEL_TYPE_BYTE_OR, 0, offsetof(NarrowRecord, group), nullptr},
      {"spawn", EXCEL_TYPE_BIT, 3, offsetof(NarrowRecord, bits), nullptr},
      {"ref", EXCEL_TYPE_CODE_TO_INT, 0, offsetof(NarrowRecord, ref), ExcelLinkIndex(&gCodes)},
      {"type", EXCEL_TYPE_CODE, 0, offsetof(NarrowRecord, type), nullptr},
      {"cost", EXCEL_TYPE_INT, 0, offsetof(NarrowRecord, cost), nullptr},
      {"mul", EXCEL_TYPE_UINT, 0, offsetof(NarrowRecord, mul), nullptr},
      {"family", EXCEL_TYPE_NAME_KEY_WORD, 0, offsetof(NarrowRecord, family), ExcelLinkIndex(&gNames)},
      {"parent", EXCEL_TYPE_NAME_TO_INT, 0, offsetof(NarrowRecord, parent), ExcelLinkIndex(&gNames)},
      {"end", EXCEL_TYPE_END, 0, 0, nullptr},
  };
}

const std::string& NarrowText() {
  static const std::string text = [] {
    Generator g(54321);
    std::vector<std::string> families;
    // The family and parent columns both draw from these 400 names, so a parent may be a family
    // that no row so far has held.
    for (int i = 0; i < 400; ++i) families.push_back("Family " + g.Pick(kAlnum, 6));
    std::string t;
    for (const DataTableColumn& d : NarrowColumns())
      if (d.nType != EXCEL_TYPE_END) Add(&t, d.pszName);
    Add(&t, "*comment");
    EndRow(&t);
    for (u32 r = 0; t.size() < kTargetBytes; ++r) {
      // Codes in a shuffled order, so that filing them is no append.
      const u32 key = (r * 7919u) % 200000u;
      Add(&t, g.Code(key));
      Add(&t, g.Pick("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghij", 8 + g.Below(12)));
      Add(&t, std::to_string(g.Below(100)));
      Add(&t, std::to_string(g.Below(500)));
      Add(&t, std::to_string(g.Below(5000)));
      Add(&t, std::to_string(g.Below(2)));
      Add(&t, g.Below(3) ? "" : "7");
      Add(&t, std::to_string(g.Below(2)));
      // Picks a row from 0 to r and repeats the key formula for it, so the reference names the
      // code of this row or of an earlier one. Both formulas must change together.
      Add(&t, g.Code((g.Below(r + 1) * 7919u) % 200000u));
      Add(&t, g.Pick(kAlnum, 4));
      Add(&t, std::to_string(g.Below(100000)));
      Add(&t, std::to_string(g.Below(256)));
      Add(&t, families[g.Below(400)]);
      Add(&t, families[g.Below(400)]);
      Add(&t, g.Pick(kAlnum, g.Below(10)));
      EndRow(&t);
    }
    return t;
  }();
  return text;
}

// ---------------------------------------------------------------- runs

template <typename Record>
void ParseAndConvert(benchmark::State& state, const std::string& text, const std::vector<DataTableColumn>& columns,
                     ExcelIndex** a, ExcelIndex** b) {
  const u32 size = static_cast<u32>(text.size());
  i64 rows = 0;
  // One record for every 64 bytes of text, 163840 for a text of the target size. Rows must
  // therefore average at least 64 bytes, which a new, shorter table has to respect.
  std::vector<Record> records(size / 64);
  for (auto _ : state) {
    state.PauseTiming();
    // The parse takes a writable buffer, so each iteration hands it a copy of its own and the
    // shared text stays as generated.
    char* buffer = static_cast<char*>(MEM_ALLOC(size));
    std::memcpy(buffer, text.data(), size);
    *a = ExcelIndexCreate(__FILE__, __LINE__);
    *b = ExcelIndexCreate(__FILE__, __LINE__);
    // Clears what the last iteration converted, so that each fill starts from the same zeroed
    // records.
    std::memset(static_cast<void*>(records.data()), 0, records.size() * sizeof(Record));
    state.ResumeTiming();

    // The timed part runs from here to the fill: parsing, counting and converting. Allocation,
    // index creation and release lie in the paused stretches on both sides.
    ExcelTable* table = ExcelTableParse(buffer, size);
    const i32 n = ExcelTableGetRowCount(table);
    if (static_cast<size_t>(n) > records.size()) state.SkipWithError("more rows than expected");
    const BOOL ok = ExcelTableFillRecords(table, columns.data(), records.data(), n, sizeof(Record));
    if (!ok) state.SkipWithError("the table was refused");
    rows = n;

    state.PauseTiming();
    ExcelTableFree(table);
    ExcelIndexFree(*a);
    ExcelIndexFree(*b);
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
  // The iteration count is widened first, so the product is computed in 64 bits; 410 iterations of
  // 10 MB would already pass 32 bits.
  state.SetBytesProcessed(static_cast<i64>(state.iterations()) * size);
}

// The baseline: every line and every cell found with memchr, nothing converted.
void MemchrSplit(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    const char* p = text.data();
    const char* const end = p + text.size();
    size_t cells = 0, bytes = 0;
    while (p < end) {
      const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!eol) eol = end;
      while (p < eol) {
        const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(eol - p)));
        // The last cell of a line has no tab and ends at the line feed, so its carriage return
        // counts as one of its bytes: "a\tbc\r\n" gives 2 cells and 4 bytes.
        if (!tab) tab = eol;
        ++cells;
        bytes += static_cast<size_t>(tab - p);
        p = tab + 1;
      }
      p = eol + 1;
    }
    // Without a use of the totals the compiler could drop the whole scan.
    benchmark::DoNotOptimize(cells);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<i64>(state.iterations()) * static_cast<i64>(text.size()));
}

// Must run before the wide table is converted, since its type and skill columns look up in these
// two lists. They are created together, so one pointer tells whether both exist.
void FillLists() {
  if (gTypeList) return;
  Generator g(99);
  gTypeList = ExcelIndexCreate(__FILE__, __LINE__);
  gSkillList = ExcelIndexCreate(__FILE__, __LINE__);
  for (u32 i = 0; i < kListSize; ++i) {
    // 37 shares no factor with 600, so each code from 0 to 599 is filed once but out of order: 0,
    // 37, 74, and at i = 17 back to 29.
    const std::string code = g.Code(i * 37u % kListSize);
    // The codes here have three characters, so the byte left over in the four-byte value stays a
    // space.
    u32 v = 0x20202020u;
    std::memcpy(&v, code.data(), code.size());
    ExcelIndexAddCode(gTypeList, v);
  }
  for (u32 i = 0; i < kNameListSize; ++i) ExcelIndexAddStr(gSkillList, ("Skill " + std::to_string(i * 7 % kNameListSize)).c_str());
}

void BM_WideParseAndConvert(benchmark::State& state) {
  FillLists();
  // The two index pointers passed here must be the ones the columns link to, as ParseAndConvert
  // creates the indexes through them.
  ParseAndConvert<WideRecord>(state, WideText(), WideColumns(), &gWideCodes, &gWideNames);
}
void BM_WideMemchrSplit(benchmark::State& state) { MemchrSplit(state, WideText()); }
void BM_NarrowParseAndConvert(benchmark::State& state) {
  ParseAndConvert<NarrowRecord>(state, NarrowText(), NarrowColumns(), &gCodes, &gNames);
}
void BM_NarrowMemchrSplit(benchmark::State& state) { MemchrSplit(state, NarrowText()); }

BENCHMARK(BM_WideParseAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WideMemchrSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowParseAndConvert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NarrowMemchrSplit)->Unit(benchmark::kMillisecond);

}  // namespace
