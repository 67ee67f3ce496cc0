#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "VqTest.h"

namespace {

namespace fs = std::filesystem;

std::string Today(const char* format = "%02d%02d%02d") {
  PlatLocalTime t;
  PlatGetLocalTime(&t);
  char b[32];
  std::snprintf(b, sizeof(b), format, t.year % 100, t.month, t.day);
  return b;
}

// A fresh root, the log prefix "Vq" and a running log manager.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    LogSetPrefix("Vq");
    LogManagerStart();
  }
  void TearDown() override { LogManagerStop(); }
  std::string Folder() const { return m_root.Path() + "/state/GameLogs"; }
  std::string File(const std::string& name = "") const { return Folder() + "/Vq" + name + Today() + ".txt"; }
  std::string Read(const std::string& name = "") const {
    return vqtest::Exists(File(name)) ? vqtest::ReadText(File(name)) : std::string("<missing>");
  }

  vqtest::TempRoot m_root;
};

std::atomic<u64> gFakeMs{0};
u64 FakeClock() { return gFakeMs.load(); }

std::string DashLine() { return std::string(63, '-') + "\n"; }

// The text after the three header lines, with the time stamps taken out.
std::string Body(const std::string& file) {
  std::size_t p = 0;
  for (int i = 0; i < 3 && p != std::string::npos; ++i) p = file.find('\n', p) + 1;
  return p == std::string::npos ? file : file.substr(p);
}

bool LooksLikeStamp(const std::string& s) {
  return s.size() >= 14 && s[2] == ':' && s[5] == ':' && s[8] == '.' && s[12] == ' ' && s[13] == ' ';
}

TEST_F(LogTest, LinesGoToDailyFilesWithTheStartupHeader) {
  LogPrintf("hello %d", 5);
  LogPrintfTo("HACK", "named %s", "line");
  LogAppendTo("HACK", "no newline|");
  LogAppendRaw("raw|");
  LogAppendRawTo("HACK", "rawnamed\n");
  LogFlush();

  std::string main = Read();
  ASSERT_EQ(main.rfind(DashLine(), 0), 0u) << main;
  std::string host = PlatGetComputerName().substr(0, 63);
  EXPECT_NE(main.find(host + " Realm startup at " + Today("20%02d-%02d-%02d") + " "), std::string::npos) << main;
  std::string body = Body(main);
  ASSERT_TRUE(LooksLikeStamp(body)) << body;
  EXPECT_EQ(body.substr(14), "hello 5\nraw|");

  std::string named = Body(Read("HACK"));
  ASSERT_TRUE(LooksLikeStamp(named)) << named;
  EXPECT_EQ(named.substr(14, 11), "named line\n");
  std::string rest = named.substr(25);
  ASSERT_TRUE(LooksLikeStamp(rest)) << rest;
  EXPECT_EQ(rest.substr(14), "no newline|rawnamed\n");

  const char* paths[20];
  LogGetFilePaths(paths, 20);
  EXPECT_NE(std::string(paths[0]).find("Vq" + Today() + ".txt"), std::string::npos) << paths[0];
  EXPECT_NE(std::string(paths[1]).find("VqHACK" + Today() + ".txt"), std::string::npos) << paths[1];
  EXPECT_STREQ(paths[2], "");
}

TEST_F(LogTest, BadConversionsAndLongTexts) {
  // A wide string that has no multibyte form cannot be formatted.
  const wchar_t bad[] = {static_cast<wchar_t>(0xD800), 0};
  LogPrintf("%ls", bad);
  std::string longText(4095, 'x');
  LogPrintf("%s", longText.c_str());
  LogPrintf("after");
  LogFlush();
  std::string body = Body(Read());
  const std::string shown = "Bad message: format string is '%ls'\n";
  EXPECT_EQ(body.substr(14, shown.size()), shown) << body;
  std::size_t at = body.find(longText);
  ASSERT_NE(at, std::string::npos);
  // The newline did not fit: the next stamp follows the 4095 characters at once.
  EXPECT_TRUE(LooksLikeStamp(body.substr(at + 4095))) << body.substr(at + 4095, 30);
}

TEST_F(LogTest, NothingIsWrittenBeforeTheStartOrAfterTheStop) {
  LogManagerStop();
  LogPrintf("dropped while stopped");
  LogQueueHexDump(nullptr, "t", "abc", 3, 1, 0, 0);
  LogFlush();  // returns at once
  EXPECT_FALSE(vqtest::Exists(File()));
  LogManagerStart();
  LogPrintf("kept");
  LogManagerStop();  // the queue is written before the writer ends
  std::string text = Read();
  EXPECT_EQ(text.find("dropped"), std::string::npos);
  EXPECT_NE(text.find("kept"), std::string::npos);
  LogManagerStart();
}

TEST_F(LogTest, HeadersByHowAFileIsOpened) {
  // An existing file opened first after the start still gets the start-up header.
  fs::create_directories(Folder());
  vqtest::WriteText(File(), "older line\n");
  LogPrintf("one");
  LogFlush();
  std::string first = Read();
  EXPECT_EQ(first.rfind("older line\n" + DashLine(), 0), 0u) << first;
  EXPECT_NE(first.find("Realm startup"), std::string::npos);
  // Opened again after a flush: appended, no header.
  LogPrintf("two");
  LogFlush();
  std::string second = Read();
  EXPECT_EQ(second.substr(0, first.size()), first);
  ASSERT_TRUE(LooksLikeStamp(second.substr(first.size())));
  EXPECT_EQ(second.substr(first.size() + 14), "two\n");
}

TEST_F(LogTest, TheTwentiethNamedLogEvictsTheOldestWriter) {
  // Each log is written at its own tick of a clock that never reaches the idle limit.
  gFakeMs = PlatMonotonicMs();
  PlatSetClockSource(FakeClock);
  LogPrintf("warm up");  // the first clean-up of a run closes every file
  PlatSleep(200);
  std::vector<std::string> names;
  for (int i = 0; i < 19; ++i) {
    names.push_back("L" + std::to_string(i));
    LogPrintfTo(names.back().c_str(), "first");
    for (int k = 0; k < 200 && Read(names.back()) == "<missing>"; ++k) PlatSleep(2);
    gFakeMs += 10;
  }
  // Nineteen named slots are open; the twentieth takes the one written longest ago.
  LogPrintfTo("NEW", "new log");
  LogPrintfTo("L0", "again");
  LogFlush();
  const char* paths[20];
  LogGetFilePaths(paths, 20);
  int newSlot = -1, l0Slot = -1;
  for (int i = 1; i < 20; ++i) {
    if (std::string(paths[i]).find("VqNEW") != std::string::npos) newSlot = i;
    if (std::string(paths[i]).find("VqL0" + Today()) != std::string::npos) l0Slot = i;
  }
  EXPECT_GE(newSlot, 1);
  EXPECT_GE(l0Slot, 1);
  EXPECT_NE(newSlot, l0Slot);
  // L0 reopened in append mode: both of its lines are there, the header once.
  std::string l0 = Read("L0");
  EXPECT_NE(l0.find("first"), std::string::npos);
  EXPECT_NE(l0.find("again"), std::string::npos);
  EXPECT_EQ(l0.find("Realm startup"), l0.rfind("Realm startup"));
  // The new log was opened by a slot that had opened a file before: date header.
  std::string fresh = Read("NEW");
  EXPECT_EQ(fresh.find("Realm startup"), std::string::npos) << fresh;
  EXPECT_NE(fresh.find(" " + Today("20%02d-%02d-%02d") + "\n"), std::string::npos) << fresh;
  PlatSetClockSource(nullptr);
}

// Open descriptors of the process that name the file.
int OpenCount(const std::string& file) {
  int count = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    std::error_code ec2;
    if (fs::read_symlink(e.path(), ec2) == fs::path(file)) ++count;
  }
  return count;
}

TEST_F(LogTest, IdleFilesAreClosed) {
  gFakeMs = PlatMonotonicMs();
  PlatSetClockSource(FakeClock);
  // Each line is in the file before the clock moves on.
  auto written = [this](const std::string& text) {
    for (int i = 0; i < 1000 && Read().find(text) == std::string::npos; ++i) PlatSleep(5);
    return Read().find(text) != std::string::npos;
  };
  auto waitClosed = [this] {
    for (int i = 0; i < 1000 && OpenCount(File()) != 0; ++i) PlatSleep(5);
    return OpenCount(File()) == 0;
  };
  // The first clean-up of a run closes every file; let it pass.
  LogPrintf("warm up");
  ASSERT_TRUE(written("warm up"));
  PlatSleep(200);
  LogPrintf("open me");
  ASSERT_TRUE(written("open me"));
  EXPECT_EQ(OpenCount(File()), 1);
  gFakeMs += 4000;
  PlatSleep(150);
  EXPECT_EQ(OpenCount(File()), 1) << "closed before 5 s idle";
  gFakeMs += 1500;
  EXPECT_TRUE(waitClosed());
  // Busy, but open for more than 15 s: closed as well.
  LogPrintf("again");
  ASSERT_TRUE(written("again"));
  for (int step = 0; step < 5; ++step) {
    gFakeMs += 3000;
    LogPrintf("busy %d", step);
    ASSERT_TRUE(written("busy " + std::to_string(step)));
  }
  PlatSleep(100);
  EXPECT_EQ(OpenCount(File()), 1) << "closed after exactly 15 s";
  gFakeMs += 1;
  EXPECT_TRUE(waitClosed());
  PlatSetClockSource(nullptr);
}

TEST(LogCleanup, OnlyOldDatedLogsOfTheProgramAreDeleted) {
  vqtest::TempRoot root;
  std::string folder = root.Path() + "/state/GameLogs";
  fs::create_directories(folder);
  struct File {
    std::string name;
    bool deleted;
  };
  const File files[] = {
      {"VqLOG090101.txt", true},           // 2009
      {"VqLOG950101.txt", true},           // 1995
      {"vq990101.TXT", true},              // the prefix and extension without case
      {"Vq" + Today() + ".txt", false},    // today
      {"Vq890101.txt", false},             // 2089: in the future
      {"Vqnotes.txt", false},              // no date
      {"VqLOGab0101.txt", false},          // no digits
      {"Vq091301.txt", false},             // month 13
      {"VqABCDEFGHIJKLMNOP090101.txt", false},  // a log name of 16 characters
      {"other090101.txt", false},          // another prefix
      {"Vq090101.txt.bak", false},
  };
  for (const File& f : files) vqtest::WriteText(folder + "/" + f.name, "x");
  fs::create_directories(folder + "/Vq090102.txt");  // a folder is never removed

  LogSetPrefix("Vq");
  LogManagerStart();
  for (int i = 0; i < 400 && vqtest::Exists(folder + "/VqLOG090101.txt"); ++i) PlatSleep(5);
  PlatSleep(100);
  LogManagerStop();
  for (const File& f : files) EXPECT_EQ(!vqtest::Exists(folder + "/" + f.name), f.deleted) << f.name;
  EXPECT_TRUE(fs::is_directory(folder + "/Vq090102.txt"));
}

TEST(LogCleanup, TheWorkingFolderIsNeverCleaned) {
  // A root too long for a path: no documents folder, so the logs go to the
  // working folder, and the clean-up leaves that folder alone.
  vqtest::TempDir work;
  vqtest::TempRoot root;
  PlatSetPersistentRoot((root.Path() + "/" + std::string(250, 'r')).c_str());
  vqtest::WriteText(work.Path() + "/Vq090101.txt", "old");
  std::string saved = PlatGetCurrentFolder();
  ASSERT_TRUE(PlatSetCurrentFolder(work.Path().c_str()));
  char folder[260];
  LogGetFolder(folder, sizeof(folder));
  EXPECT_STREQ(folder, "");
  LogSetPrefix("Vq");
  LogManagerStart();
  LogPrintf("to the working folder");
  PlatSleep(300);
  LogManagerStop();
  PlatSetCurrentFolder(saved.c_str());
  EXPECT_TRUE(vqtest::Exists(work.Path() + "/Vq090101.txt"));
  EXPECT_NE(vqtest::ReadText(work.Path() + "/Vq" + Today() + ".txt").find("to the working folder"),
            std::string::npos);
}

TEST_F(LogTest, HexDumps) {
  const char data[21] = "0123456789ABCDEF\x01wxy";
  LogQueueHexDump(nullptr, "T ", data, 20, 1, 0, 0);
  LogQueueHexDump(nullptr, "N ", data, 4, 1, 0, 1);
  LogQueueHexDump(nullptr, "U ", reinterpret_cast<const void*>(16), 20, 1, 0, 0);
  LogFlush();
  std::string body = Body(Read());
  std::vector<std::string> rows;
  for (std::size_t p = 0; p < body.size();) {
    std::size_t e = body.find('\n', p);
    rows.push_back(body.substr(p, e - p));
    p = e + 1;
  }
  ASSERT_EQ(rows.size(), 5u) << body;
  ASSERT_TRUE(LooksLikeStamp(rows[0]));
  EXPECT_EQ(rows[0].substr(14), "T 0000: 30313233 34353637 38394142 43444546  0123456789ABCDEF");
  EXPECT_EQ(rows[1], std::string(14, ' ') + "T 0010: 01777879" + std::string(29, ' ') + ".wxy");
  EXPECT_EQ(rows[2].substr(14), "N 0000: 30313233");
  EXPECT_EQ(rows[3].substr(14), "U 0000:<unreadable>");
  EXPECT_EQ(rows[4], std::string(14, ' ') + "U 0010:<unreadable>");
}

TEST_F(LogTest, FileSizeAndRanges) {
  LogPrintf("abcdef");
  LogFlush();
  std::string text = Read();
  u32 size = LogGetFileSize(nullptr);
  EXPECT_EQ(size, text.size());
  EXPECT_EQ(LogGetFileSize("NOPE"), 0u);

  char* range = static_cast<char*>(LogReadRange(nullptr, 2, 10));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(std::string(range), text.substr(2, 8));
  MEM_FREE(range);
  range = static_cast<char*>(LogReadRange(nullptr, 5, 5));
  ASSERT_NE(range, nullptr);
  EXPECT_EQ(range[0], 0);
  MEM_FREE(range);
  // Backwards, beyond the end and a missing log fail instead of giving zeros.
  EXPECT_EQ(LogReadRange(nullptr, 10, 2), nullptr);
  EXPECT_EQ(LogReadRange(nullptr, 0, size + 1), nullptr);
  EXPECT_EQ(LogReadRange(nullptr, 0, 0xFFFFFFFF), nullptr);
  EXPECT_EQ(LogReadRange("NOPE", 0, 1), nullptr);
}

TEST(LogDeathTest, BrokenInvariants) {
  vqtest::TempRoot root;
  LogSetPrefix("Vq");
  EXPECT_EXIT(
      {
        LogManagerStart();
        LogPrintfTo("SIXTEEN_LETTERS_", "x");
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        LogManagerStart();
        va_list none{};
        LogQueueMessage(nullptr, 1, 1, nullptr, none);
      },
      testing::ExitedWithCode(255), "");
}

TEST(LogDisk, FreeSpaceOfTheSaveFolder) {
  vqtest::TempRoot root;
  EXPECT_GT(SysGetSaveDiskFreeSpace(), 0u);
}

}  // namespace
