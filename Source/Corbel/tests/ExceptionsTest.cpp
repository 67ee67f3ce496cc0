// The crash record file, the annotated stack dump, the stack crawl into the
// log and the symbol search path.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Corbel/Src/Exceptions.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "Tessel/KReg.h"
#include "VqTest.h"

namespace {

// The default log goes to standard error, where the tests read it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using ::testing::HasSubstr;
using ::testing::Not;

// ---- the crash record file ----

std::vector<u8> Record(u32 a, u32 b, u32 c, std::vector<u32> values, u32 claimed = ~0u) {
  // Lays a record out as it stands in the file: three words, a value count, then the values, each
  // word low byte first. Two values make 16 + 2 * 4 = 24 bytes. A `claimed` other than ~0u
  // replaces the true count, so a head can promise more values than follow it.
  std::vector<u8> out;
  auto put = [&](u32 v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<u8>(v >> (8 * i)));
  };
  put(a), put(b), put(c), put(claimed == ~0u ? static_cast<u32>(values.size()) : claimed);
  for (u32 v : values) put(v);
  return out;
}

void Append(std::vector<u8>* to, const std::vector<u8>& bytes) { to->insert(to->end(), bytes.begin(), bytes.end()); }

// The top byte is widened before its shift: left as an int, a byte of 0x80 or more would be
// shifted into the sign bit.
u32 Le32(const u8* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<u32>(p[3]) << 24); }

TEST(Crashdump, RecordsWrittenAreReadBackCondensedAndTheFileIsGone) {
  vqtest::TempDir dir;
  const std::string path = dir / "Crashdump";
  const u32 values[] = {10, 20};
  // Three equal records must come back as one entry with a repetition count of 3.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(CrashdumpAppendRecordTo(path.c_str(), 1, 2, 3, 2, values));
  ASSERT_TRUE(CrashdumpAppendRecordTo(path.c_str(), 7, 8, 9, 0, nullptr));
  const u32 nine[9] = {};
  EXPECT_FALSE(CrashdumpAppendRecordTo(path.c_str(), 1, 1, 1, 9, nine));  // more than the format holds
  u64 size = 0;
  ASSERT_TRUE(PlatFileSize(path.c_str(), &size));
  // Three records of 24 bytes and one bare head of 16 make 88, so the refused record left nothing
  // behind, not even its head.
  EXPECT_EQ(size, 3u * 24 + 16);

  u8 buffer[1500];
  // Goes in as the room in the buffer and comes back as the bytes filled, so it has to be set
  // again before each read.
  u32 used = sizeof(buffer);
  ASSERT_TRUE(CrashdumpReadSummaryFrom(path.c_str(), buffer, &used));
  EXPECT_FALSE(vqtest::Exists(path));
  // One byte counts the entries. An entry is 2 bytes of repetitions, 12 for the three words, 1 for
  // the value count and 4 per value: 23 with two values, 15 with none.
  ASSERT_EQ(used, 1u + 23 + 15);
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(buffer[1] | (buffer[2] << 8), 3);  // repetitions
  // The first entry starts at 1, so its words lie at 3, 7 and 11, its value count at 15 and its
  // values at 16 and 20.
  EXPECT_EQ(Le32(buffer + 3), 1u);
  EXPECT_EQ(Le32(buffer + 11), 3u);
  EXPECT_EQ(buffer[15], 2);
  EXPECT_EQ(Le32(buffer + 16), 10u);
  EXPECT_EQ(Le32(buffer + 20), 20u);
  // The second entry starts at 1 + 23 = 24, and its first word follows the two repetition bytes.
  EXPECT_EQ(buffer[24] | (buffer[25] << 8), 1);
  EXPECT_EQ(Le32(buffer + 26), 7u);

  // Read again: the file is gone.
  used = sizeof(buffer);
  EXPECT_FALSE(CrashdumpReadSummaryFrom(path.c_str(), buffer, &used));
}

TEST(Crashdump, TheFileLivesInTheLogFolder) {
  vqtest::TempRoot root;
  const u32 values[] = {5};
  // Without a path argument the file goes under the current root, so the TempRoot has to exist
  // before this call.
  ASSERT_TRUE(CrashdumpAppendRecord(4, 5, 6, 1, values));
  EXPECT_TRUE(vqtest::Exists(root.Path() + "/state/GameLogs/Crashdump"));
  u8 buffer[1500];
  u32 used = sizeof(buffer);
  ASSERT_TRUE(CrashdumpReadSummary(buffer, &used));
  EXPECT_EQ(used, 1u + 19);
  EXPECT_EQ(buffer[0], 1);
  EXPECT_FALSE(vqtest::Exists(root.Path() + "/state/GameLogs/Crashdump"));
}

TEST(Crashdump, ABrokenRecordStopsTheReaderAndKeepsWhatCameBefore) {
  // Expected are the entries kept and the summary's size. Reading does not resume after a bad
  // record: in the first case the third record is whole, yet it is not counted. In the second,
  // 0x80000000 values of 4 bytes would wrap to a size of 0 in 32 bits, so a size check on that
  // product would let the record pass.
  struct Case {
    const char* name;
    std::vector<std::vector<u8>> records;
    u32 count;
    u32 used;
  } cases[] = {
      {"more values than the format allows", {Record(1, 1, 1, {5}), Record(2, 2, 2, {}, 9), Record(3, 3, 3, {})}, 1,
       1 + 19},
      {"a huge value count", {Record(1, 1, 1, {}, 0x80000000), Record(2, 2, 2, {})}, 0, 1},
      {"cut inside the values", {Record(1, 1, 1, {}), Record(2, 2, 2, {4, 5, 6}, 3)}, 1, 1 + 15},
      {"cut inside the head", {Record(1, 1, 1, {6}), std::vector<u8>{1, 2, 3}}, 1, 1 + 19},
      {"empty file", {}, 0, 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<u8> file;
    for (const auto& r : c.records) Append(&file, r);
    // Record() writes whole values, so this cut is made by hand: the last record loses 6 of its 28
    // bytes and keeps one and a half of three values. The text must match the name in the table,
    // or the file stays whole and two entries come back.
    if (std::string(c.name) == "cut inside the values") file.erase(file.end() - 6, file.end());
    u8 buffer[1500];
    u32 used = 0;
    // Here the room is an argument of its own and `used` is only a result. With no records the
    // data pointer may be null and the size is 0; the summary is then a single zero byte.
    CrashdumpSummarize(file.data(), file.size(), buffer, &used, sizeof(buffer));
    EXPECT_EQ(buffer[0], c.count);
    EXPECT_EQ(used, c.used);
  }
}

TEST(Crashdump, ASummaryKeepsTheFirstDistinctRecordsThatFit) {
  std::vector<u8> file;
  // In the file each record takes 16 + 32 = 48 bytes; the 47 are the size of its summary entry, 15
  // + 32.
  for (u32 i = 0; i < 40; ++i) Append(&file, Record(i, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}));  // 47 bytes each
  // This comes after the summary is full, so the reader has to go on to the end of the file and
  // still match records against the entries it kept.
  Append(&file, Record(0, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}));                            // a repeat of the first
  u8 buffer[1500];
  u32 used = 0;
  CrashdumpSummarize(file.data(), file.size(), buffer, &used, sizeof(buffer));
  EXPECT_EQ(buffer[0], 31);  // 1 + 31 * 47 = 1458; a 32nd would pass 1500
  EXPECT_EQ(used, 1u + 31 * 47);
  EXPECT_EQ(buffer[1], 2);  // the repeat was counted on the first
  // The last kept entry, number 30, starts at 1 + 30 * 47; the 2 skips its repetitions.
  EXPECT_EQ(Le32(buffer + 1 + 30 * 47 + 2), 30u);

  // Small records too are kept only while one of the largest size still fits.
  file.clear();
  for (u32 i = 0; i < 5; ++i) Append(&file, Record(i, 0, 0, {}));
  // The room is 63 bytes. Before the second record 16 are used, and 16 + 47 = 63 just fits; before
  // the third 31 are used, and 31 + 47 = 78 does not. Four entries of 15 bytes would have fitted
  // by their own size.
  CrashdumpSummarize(file.data(), file.size(), buffer, &used, 1 + 47 + 15);
  EXPECT_EQ(buffer[0], 2);
  EXPECT_EQ(used, 1u + 15 + 15);
}

// ---- the annotated stack dump ----

std::string gDump;
// Appends, so the text is complete however many calls deliver it. Clear gDump before each dump, or
// rows of the last one are found again.
void Collect(void*, const char* text) { gDump += text; }

// Its address is the code word the dump has to recognise. As that is the very start of the
// function, the annotation must give its name with offset +0000.
__attribute__((noinline)) void KnownCodeTarget() { __asm__ volatile("" ::: "memory"); }

TEST(ExcAnnotatedStackDump, RowsEndAfterACodeWordWhichIsAnnotated) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto* mem = static_cast<u8*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(mem, MAP_FAILED);
  // The page after the data cannot be read, so the dump has to notice the end and print a row for
  // it instead of faulting.
  mprotect(mem + page, page, PROT_NONE);
  // 40 bytes at the end of the readable page: a code word first, then data.
  u8* stack = mem + page - 40;
  const u64 code = reinterpret_cast<u64>(&KnownCodeTarget);
  std::memcpy(stack, &code, 8);
  std::memcpy(stack + 8, "ABCDEFGHIJKLMNOP", 16);
  // 0x01 has no printable form, so these bytes must show as dots in the text column.
  std::memset(stack + 24, 0x01, 16);

  // Symbols are loaded before the module list is made, and the list is freed before they are
  // unloaded.
  ASSERT_TRUE(ExcLoadImageHelp());
  ExcModule* list = ExcLogModuleList();
  ASSERT_NE(list, nullptr);
  gDump.clear();
  ExcAnnotatedStackDump(code, reinterpret_cast<u64>(stack), list, Collect, nullptr);
  ExcFreeModuleList(list);
  ExcUnloadImageHelp();
  munmap(mem, 2 * page);

  char row[128];
  // A row head is 14 spaces, 16 hex digits and a colon, 31 characters; DumpRows depends on the
  // same widths.
  std::snprintf(row, sizeof(row), "              %016llX:", static_cast<unsigned long long>(reinterpret_cast<u64>(stack)));
  const std::size_t first = gDump.find(row);
  ASSERT_NE(first, std::string::npos) << gDump;
  // The first row is the code word alone, padded to the text column.
  const std::string rowText = gDump.substr(first, gDump.find('\n', first) - first);
  // 17 is a space and the word's 16 digits; 19 is the blank place of a second word and the two
  // spaces before the text; 8 is the text of the one word.
  EXPECT_EQ(rowText.size(), std::strlen(row) + 17 + 19 + 8) << rowText;
  char note[128];
  std::snprintf(note, sizeof(note), "\n                           // 0x%016llX - ", static_cast<unsigned long long>(code));
  EXPECT_THAT(gDump, HasSubstr(std::string(note) + "ExceptionsTest - ") );
  EXPECT_THAT(gDump, HasSubstr("KnownCodeTarget()+0000\n\n"));
  // The next row starts 8 bytes on and holds 16 bytes of text.
  std::snprintf(row, sizeof(row), "              %016llX: 4142434445464748 494A4B4C4D4E4F50  ABCDEFGHIJKLMNOP\n",
                static_cast<unsigned long long>(reinterpret_cast<u64>(stack) + 8));
  EXPECT_THAT(gDump, HasSubstr(row));
  EXPECT_THAT(gDump, HasSubstr("0101010101010101 0101010101010101  ................\n"));
  // Then the page ends.
  std::snprintf(row, sizeof(row), "              %016llX:<unreadable>\n",
                static_cast<unsigned long long>(reinterpret_cast<u64>(stack) + 40));
  EXPECT_THAT(gDump, HasSubstr(row));
  EXPECT_THAT(gDump, HasSubstr("// EIP = 0x"));
}

// The rows of a dump: address and byte count of each.
std::vector<std::pair<u64, u64>> DumpRows(const std::string& dump) {
  std::vector<std::pair<u64, u64>> rows;
  const std::string lead(14, ' ');
  for (std::size_t at = 0; at < dump.size();) {
    std::size_t nl = dump.find('\n', at);
    if (nl == std::string::npos) nl = dump.size();
    const std::string line = dump.substr(at, nl - at);
    at = nl + 1;
    // Rows are told from headings and annotations by shape alone: 14 spaces in front and the colon
    // at position 30.
    if (line.size() < 31 || line.compare(0, 14, lead) != 0 || line[30] != ':') continue;
    const u64 address = std::stoull(line.substr(14, 16), nullptr, 16);
    u64 bytes = 0;
    // Each word is a space and 16 digits. A missing second word leaves two spaces in a row, as
    // does the gap before the text, and either ends the count, giving 8 or 16. An "<unreadable>"
    // row counts 0 bytes.
    for (std::size_t p = 31; p + 17 <= line.size() && line[p] == ' ' && line[p + 1] != ' '; p += 17) bytes += 8;
    rows.emplace_back(address, bytes);
  }
  return rows;
}

TEST(ExceptionsStackDump, EndsWhereTheArgumentAndEnvironmentStringsBegin) {
  const u64 first = PlatProcessArgumentsStart(), last = PlatProcessArgumentsEnd();
  ASSERT_NE(first, 0u);
  ASSERT_GT(last, first);
  // An environment string as the process was started with it.
  u64 known = 0;
  // setenv can put a string outside the area the process started with, and kLogToStderr has
  // already called it, so only a pointer inside that area will do.
  for (char** e = environ; *e && !known; ++e) {
    const u64 at = reinterpret_cast<u64>(*e);
    if (at >= first && at < last) known = at;
  }
  ASSERT_NE(known, 0u);
  struct Case {
    const char* what;
    u64 stackPointer;
    u64 end;  // where the rows must end
  } cases[] = {
      {"just below the strings", first - 64, first},
      {"among the strings", known, known},
  };
  ASSERT_TRUE(ExcLoadImageHelp());
  ExcModule* list = ExcLogModuleList();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gDump.clear();
    ExcAnnotatedStackDump(c.stackPointer, c.stackPointer, list, Collect, nullptr);
    const auto rows = DumpRows(gDump);
    // Rows must join without a gap, each starting where the last one ended. For a start among the
    // strings `next` must not move at all: not one byte of them may be dumped.
    u64 next = c.stackPointer;
    for (const auto& [address, bytes] : rows) {
      EXPECT_EQ(address, next) << gDump;
      next = address + bytes;
    }
    EXPECT_EQ(next, c.end) << gDump;
  }
  ExcFreeModuleList(list);
  ExcUnloadImageHelp();
}

// ---- the crawl ----

__attribute__((noinline)) bool CrawlHere() {
  // Context and frames are taken in this function, which is kept out of line so that the crawl has
  // a frame named CrawlHere() to report.
  PlatCpuContext context;
  PlatCaptureContext(&context);
  u64 frames[PLAT_MAX_FRAMES];
  const u32 n = PlatCaptureFrames(frames, PLAT_MAX_FRAMES);
  return sShowStack(PlatThreadCurrentId(), &context, frames, n);
}

TEST(ExcStackCrawl, WritesModulesDumpAndFramesIntoTheLog) {
  ASSERT_TRUE(kLogToStderr);
  vqtest::TempRoot root;
  ::testing::internal::CaptureStderr();
  // Both results are only checked once the capture has ended; an ASSERT leaving the test earlier
  // would leave standard error captured.
  const bool loaded = ExcLoadImageHelp();
  const bool crawled = CrawlHere();
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(crawled);
  EXPECT_THAT(log, HasSubstr("imagehlp.dll loaded for better stack crawls."));
  EXPECT_THAT(log, HasSubstr("User defined symbols path: "));
  EXPECT_THAT(log, HasSubstr("Enumerate modules..."));
  EXPECT_THAT(log, HasSubstr("Symbols Loaded for 'ExceptionsTest'"));
  EXPECT_THAT(log, HasSubstr("Annotated stack dump"));
  EXPECT_THAT(log, HasSubstr("Stack Crawl:"));
  EXPECT_THAT(log, HasSubstr("ExceptionsTest!(anonymous namespace)::CrawlHere()+"));
  EXPECT_THAT(log, HasSubstr("ExceptionsTest.cpp, "));
  EXPECT_THAT(log, HasSubstr(" frames dumped"));

  // Turned off in the registry, it says so and writes nothing more.
  ASSERT_TRUE(KRegSaveValue("Vharune II", "NoStackDump", 0, 1));
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(CrawlHere());
  const std::string off = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(off, HasSubstr("sShowStack: Stack dump turned off in registry"));
  EXPECT_THAT(off, Not(HasSubstr("Stack Crawl:")));
  ExcUnloadImageHelp();
}

TEST(ExcStackCrawl, QuickWalksNameTheirCaller) {
  ASSERT_TRUE(ExcLoadImageHelp());
  ::testing::internal::CaptureStderr();
  QuickStackWalkHere("Quick");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, HasSubstr("[Quick]     "));
  EXPECT_THAT(log, HasSubstr("ExcStackCrawl_QuickWalksNameTheirCaller_Test::TestBody()+"));
  EXPECT_THAT(log, HasSubstr("QuickStackWalk: "));
  EXPECT_THAT(log, HasSubstr(" cycles, 0 avg"));
  // The shared session is counted: released as often as it was taken, it closes.
  ASSERT_TRUE(s_DoSymInitialize());
  EXPECT_TRUE(ExcSymRelease(false));  // its own reference remains
  EXPECT_FALSE(ExcSymRelease(true));
  ExcUnloadImageHelp();
}

TEST(ExcBuildSymbolPath, ProgramFolderFirstThenTheEnvironment) {
  char folder[1024];
  ASSERT_TRUE(ExcGetModuleFolder(folder, sizeof(folder)));
  const std::string exe = PlatGetExecutablePath();
  EXPECT_EQ(std::string(folder), exe.substr(0, exe.rfind('/')));
  // The refused call gets the same buffer that the lines below still read as the program's folder,
  // so it must leave the contents alone.
  EXPECT_FALSE(ExcGetModuleFolder(folder, 4));  // does not fit

  setenv("_NT_SYMBOL_PATH", "/sym/one", 1);
  // The current folder belongs to the whole process, so it is kept here and put back at the end,
  // as the variable is removed.
  const std::string cwd = PlatGetCurrentFolder();
  PlatSetCurrentFolder(folder);
  char path[4096];
  // The checks below use rfind(prefix, 0) == 0, which asks only whether the path starts that way;
  // more entries may follow.
  ASSERT_NE(ExcBuildSymbolPath(path, sizeof(path)), nullptr);
  // The current folder is the program's: it is not listed twice.
  EXPECT_EQ(std::string(path).rfind(std::string(folder) + ";/sym/one", 0), 0u) << path;
  // Now the current folder differs from the program's and must appear as "/" between it and the
  // variable's entry.
  PlatSetCurrentFolder("/");
  ::testing::internal::CaptureStderr();
  ASSERT_NE(ExcBuildSymbolPath(path, sizeof(path)), nullptr);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(path).rfind(std::string(folder) + ";/;/sym/one", 0), 0u) << path;
  // The log names the variable; its value stays out of it.
  EXPECT_THAT(logged, HasSubstr("User defined symbols path: " + std::string(folder) + ";/;%_NT_SYMBOL_PATH%"));
  EXPECT_THAT(logged, Not(HasSubstr("/sym/one")));
  PlatSetCurrentFolder(cwd.c_str());
  unsetenv("_NT_SYMBOL_PATH");
}

}  // namespace
