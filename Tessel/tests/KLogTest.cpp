/*
 * Drives logs through their public calls and checks the text that reaches the files or the
 * debugger. Exact layout is compared with golden files, after timestamps have been replaced by
 * markers, while buffering is checked through file sizes. Text may stay in a log's buffer, so a
 * test flushes, closes or destroys the log before it expects the whole text on disk. Options and
 * the last error are shared by all logs, so tests that change an option put it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PlatDebug.h"
#include "Platform/PlatError.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KLog.h"
#include "VqTest.h"

namespace {

std::string Golden(const char* name) { return vqtest::ReadText(vqtest::SourceDir() + "/Tessel/tests/data/" + name); }

void SetOption(u32 id, u32 value) { KSetOption(id, &value, 4); }

HKLOG Create(const std::string& path) {
  HKLOG log = 0;
  EXPECT_TRUE(KLogCreate(path.c_str(), 0, &log));
  EXPECT_NE(log, 0u);
  return log;
}

// The length of the timestamp "month/day hh:mm:ss.mmm  " at the start of a
// line, or 0.
std::size_t StampLength(const std::string& line) {
  std::size_t i = 0;
  // Moves the shared position past the digits and stops at the maximum, so a longer run of digits
  // fails at the next literal. "7/4 09:05:03.120" and its two blanks give 18.
  auto number = [&](std::size_t minDigits, std::size_t maxDigits) {
    std::size_t n = 0;
    while (i < line.size() && n < maxDigits && line[i] >= '0' && line[i] <= '9') ++i, ++n;
    return n >= minDigits;
  };
  // Steps forward on a mismatch too, which does no harm: the chain below stops there and the
  // result is 0.
  auto literal = [&](char c) { return i < line.size() && line[i++] == c; };
  bool ok = number(1, 2) && literal('/') && number(1, 2) && literal(' ') && number(2, 2) && literal(':') &&
            number(2, 2) && literal(':') && number(2, 2) && literal('.') && number(3, 3) && literal(' ') &&
            literal(' ');
  return ok ? i : 0;
}

// Timestamps change from run to run: each one becomes "<T>", and the blanks
// that stand for it on dump lines become "<t>".
std::string Normalised(const std::string& text) {
  std::string out;
  std::size_t stampLength = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // A last line without a line end is still taken, up to the end of the text.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(start, end - start);
    if (std::size_t n = StampLength(line)) {
      // The width changes with the digits of the date, so the latest stamp's length is kept to
      // measure the blanks on the dump rows after it. Any indent beyond them stays visible.
      stampLength = n;
      line = "<T>" + line.substr(n);
    } else if (stampLength && line.compare(0, stampLength, std::string(stampLength, ' ')) == 0) {
      line = "<t>" + line.substr(stampLength);
    }
    out += line;
    start = end;
  }
  return out;
}

TEST(KLogFile, LinesStatusLinesAndDumpsWithoutTimestampsMatchTheGoldenFile) {
  vqtest::TempDir dir;
  HKLOG log = Create(dir / "plain.log");
  KLogSetTimestamps(log, 0);
  KLogWrite(log, "first line %d", 1);
  KLogSetIndent(log, 4);
  KLogWrite(log, "indent is ignored without timestamps");
  KLogWriteStatus(log, "status %s", "one");
  KLogWriteStatus(log, "status %s", "two");
  KLogWrite(log, "after the status");
  // The data holds a zero byte, so the count of 10 has to be given and can't come from a string
  // length.
  KLogDump(log, "ABCD\0\x01\x7f~xy", 10);
  KLogWriteStatus(log, "status kept by the dump");
  KLogDump(log, "\xff \tZ", 4);
  KLogWriteStatus(log, "pending at close");
  KLogClose(log);
  EXPECT_EQ(vqtest::ReadText(dir / "plain.log"), Golden("klog_plain.golden"));
}

TEST(KLogFile, TimestampsAndIndentsMatchTheGoldenFile) {
  vqtest::TempDir dir;
  HKLOG log = Create(dir / "stamped.log");
  KLogWrite(log, "top");
  // Both setters return the indent they replace, so the results run 0, 2, 5, 200. The 200 comes
  // back unchanged: a cap applies to the printed line, not to the stored value.
  EXPECT_EQ(KLogSetIndent(log, 2), 0);
  KLogWrite(log, "two deep");
  EXPECT_EQ(KLogChangeIndent(log, 3), 2);
  KLogDump(log, "0123456789abcdef", 16);
  EXPECT_EQ(KLogSetIndent(log, 200), 5);
  KLogWrite(log, "capped");
  EXPECT_EQ(KLogSetIndent(log, -4), 200);
  KLogWrite(log, "negative");
  KLogSetTimestamps(log, 0);
  KLogWrite(log, "untimed");
  KLogClose(log);
  EXPECT_EQ(Normalised(vqtest::ReadText(dir / "stamped.log")), Golden("klog_stamped.golden"));
}

TEST(KLogFile, TheBufferIsWrittenAtTheFirstCommitPast48K) {
  vqtest::TempDir dir;
  HKLOG log = Create(dir / "big.log");
  KLogSetTimestamps(log, 0);
  // With its line end each line takes 1000 bytes. 49 lines stay below 48K, which is 49152 bytes,
  // and the fiftieth passes it.
  const std::string line(998, 'x');
  for (int i = 0; i < 49; ++i) KLogWrite(log, "%s", line.c_str());
  EXPECT_EQ(vqtest::ReadText(dir / "big.log").size(), 0u);  // 49000 bytes, still buffered
  KLogWrite(log, "%s", line.c_str());
  EXPECT_EQ(vqtest::ReadText(dir / "big.log").size(), 50000u);
  KLogWrite(log, "tail");
  KLogFlush(log);
  EXPECT_EQ(vqtest::ReadText(dir / "big.log").size(), 50006u);
  KLogWriteStatus(log, "not finished");
  KLogFlushAll();  // a status line is no finished line
  EXPECT_EQ(vqtest::ReadText(dir / "big.log").size(), 50006u);
  KLogClose(log);
  // Closing finishes the pending status line: 12 characters and a line end bring 50006 to 50020.
  EXPECT_EQ(vqtest::ReadText(dir / "big.log").size(), 50020u);
}

TEST(KLogFile, NothingRunsPastTheBuffer) {
  vqtest::TempDir dir;
  HKLOG log = Create(dir / "edge.log");
  KLogSetIndent(log, 128);
  // A line longer than the buffer is cut to fit it, its line end kept.
  const std::string huge(70000, 'h');
  KLogSetTimestamps(log, 0);
  KLogWrite(log, "%s", huge.c_str());
  // A long status line late in the buffer, then a line and a large dump with
  // the widest prefix.
  const std::string filler(40000, 'f');
  const std::string status(20000, 's');
  KLogWrite(log, "%s", filler.c_str());
  // Filler and status take 40002 + 20002 = 60004 bytes of the 65536, so the next line, with its
  // stamp and 128 blanks, starts close to the buffer's end.
  KLogWriteStatus(log, "%s", status.c_str());
  KLogSetTimestamps(log, 1);
  KLogWrite(log, "after");
  std::vector<u8> data(100000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<u8>(i * 7);
  KLogDump(log, data.data(), static_cast<u32>(data.size()));
  KLogClose(log);

  std::string text = vqtest::ReadText(dir / "edge.log");
  ASSERT_GE(text.size(), 65536u);
  EXPECT_EQ(text.substr(0, 65536), std::string(65534, 'h') + "\r\n");
  std::size_t at = 65536;
  EXPECT_EQ(text.substr(at, 40002), filler + "\r\n");
  at += 40002;
  // The status line is kept whole by the line after it.
  EXPECT_EQ(text.substr(at, 20002), status + "\r\n");
  at += 20002;
  std::size_t afterEnd = text.find("\r\n", at);
  EXPECT_EQ(text.substr(afterEnd - 5, 5), "after");
  std::string dump = text.substr(afterEnd + 2);
  std::size_t lines = 0;
  for (char c : dump) lines += c == '\n';
  // 100000 bytes at eight a row make 12500 rows. The last starts at 99992, hex 18698, so its
  // offset outgrows four digits.
  EXPECT_EQ(lines, 12500u);
  EXPECT_NE(dump.find(std::string(128, ' ') + "18698: "), std::string::npos);
}

TEST(KLogFile, CommittedTextGoesToTheDebuggerWithOptionFive) {
  vqtest::TempDir dir;
  HKLOG log = Create(dir / "debug.log");
  KLogSetTimestamps(log, 0);
  SetOption(KOPT_LOG_FILES, 1);
  {
    PlatDebugCapture debug;
    KLogWrite(log, "a");
    KLogWriteStatus(log, "s1");
    KLogWriteStatus(log, "s2");
    // Status lines are held back until something commits them.
    EXPECT_EQ(debug.Text(), "a\r\n");
    KLogWrite(log, "b");
    // The second status took the place of the first, and the next line commits it ahead of itself.
    EXPECT_EQ(debug.Text(), "a\r\ns2\r\nb\r\n");
  }
  SetOption(KOPT_LOG_FILES, 0);
  {
    PlatDebugCapture debug;
    KLogWrite(log, "quiet");
    EXPECT_EQ(debug.Text(), "");
  }
  KLogClose(log);
}

TEST(KLogFile, BadArgumentsAndUnknownLogs) {
  vqtest::TempDir dir;
  // A value that is no result, so the checks show that a failed create sets the handle to 0.
  HKLOG log = 55;
  KErrSetLastError(0);
  EXPECT_FALSE(KLogCreate("", 0, &log));
  EXPECT_EQ(log, 0u);
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(KLogCreate((dir / "x.log").c_str(), 0, nullptr));
  log = 55;
  PlatSetLastError(0);
  EXPECT_FALSE(KLogCreate((dir / "no/such/folder/x.log").c_str(), 0, &log));
  EXPECT_EQ(log, 0u);
  EXPECT_EQ(PlatGetLastError(), PLAT_ERROR_FILE_NOT_FOUND);  // the system's reason

  // An existing file is replaced; ids count up and a closed one names nothing.
  vqtest::WriteText(dir / "old.log", "old contents");
  HKLOG a = Create(dir / "old.log");
  HKLOG b = Create(dir / "other.log");
  EXPECT_EQ(b, a + 1);
  KLogClose(a);
  EXPECT_EQ(vqtest::ReadText(dir / "old.log"), "");
  EXPECT_EQ(KLogSetIndent(a, 3), 0);
  // The second call would return 3 if the first had stored its indent under the closed id.
  EXPECT_EQ(KLogSetIndent(a, 3), 0);
  EXPECT_EQ(KLogChangeIndent(a, 3), 0);
  KLogWrite(a, "lost");
  KLogDump(a, "x", 1);
  KLogClose(a);
  KLogDump(b, nullptr, 0);
  KLogClose(b);
  EXPECT_EQ(vqtest::ReadText(dir / "old.log"), "");
}

TEST(KLogFile, DestroyClosesOpenLogsAndReportsThemAsLeaked) {
  vqtest::TempDir dir;
  KErrNoteDebugMemory(1);
  SetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, 1);
  HKLOG log = Create(dir / "leak.log");
  KLogSetTimestamps(log, 0);
  KLogWrite(log, "kept");
  {
    PlatDebugCapture debug;
    KLogDestroy();
    EXPECT_NE(debug.Text().find("Tessel Error : handle never released -- HKLOG\n"), std::string::npos);
  }
  // The line was never flushed by the test, so destroying the logs must have written it.
  EXPECT_EQ(vqtest::ReadText(dir / "leak.log"), "kept\r\n");
  KLogWrite(log, "gone");  // the handle names nothing now
  SetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, 0);
  KErrNoteDebugMemory(0);
}

}  // namespace
