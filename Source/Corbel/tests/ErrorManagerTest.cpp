// The error manager: the halt and its report, reports of every kind, nested
// reports, fatal errors of several threads, the start-up and the core
// library's errors reaching the same report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/CrashReporter.h"
#include "Corbel/Src/ErrorManager.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "Tessel/KErr.h"
#include "VqTest.h"

namespace {

// The default log goes to standard error, where the tests read it.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

using ::testing::ExitedWithCode;
using ::testing::HasSubstr;
using ::testing::Not;

const void* Location(std::uintptr_t address) { return reinterpret_cast<const void*>(address); }

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ErrorHaltDeathTest, ReportsTheHaltWithTheWholeCodeLocationAndExitsWith255) {
  ASSERT_TRUE(kLogToStderr);
  EXPECT_EXIT(ErrorHalt("", Location(0x12AB34CD), 77), ExitedWithCode(255),
              "\\[Halt\\] \\(Unrecoverable internal error 12ab34cd\\) failed at \\(77\\)");
  // A 64-bit location keeps its high half.
  EXPECT_EXIT(ErrorHalt("", Location(0x7F0012AB34CDull), 5), ExitedWithCode(255),
              "Unrecoverable internal error 7f0012ab34cd\\) failed at \\(5\\)");
  EXPECT_EXIT(ErrorHalt("Game.cpp", Location(0x40), 9), ExitedWithCode(255),
              "internal error 00000040\\) failed at Game.cpp\\(9\\)");
  // The check's own location, as the macro takes it.
  EXPECT_EXIT(ERROR_HALT(1234), ExitedWithCode(255), "internal error [0-9a-f]{8,16}\\) failed at \\(1234\\)");
}

// A halt with a reason: the reason line stands right before the Halt line,
// which stays as it was, and opens the report's summary.
TEST(ErrorHaltDeathTest, AReasonGoesAheadOfTheHaltLineAndOpensTheSummary) {
  EXPECT_EXIT(ErrorHaltWithReason("Data table t, row 3: why", "", Location(0x12AB34CD), 77), ExitedWithCode(255),
              "Data table t, row 3: why\n\\[Halt\\] \\(Unrecoverable internal error 12ab34cd\\) failed at \\(77\\)\n"
              "Crash report: ");
  // No reason is a plain halt.
  EXPECT_EXIT(ErrorHaltWithReason("", "", Location(0x40), 9), ExitedWithCode(255),
              "\n\\[Halt\\] \\(Unrecoverable internal error 00000040\\) failed at \\(9\\)");
  vqtest::TempRoot root;
  CrashForgetRoot();
  EXPECT_EXIT(ErrorHaltWithReason("the reason", "", Location(0x40), 9), ExitedWithCode(255), "");
  std::vector<PlatDirEntry> entries;
  ASSERT_TRUE(PlatListDirectory((root.Path() + "/state/QuarrowError").c_str(), &entries));
  ASSERT_EQ(entries.size(), 1u);
  const std::string report =
      vqtest::ReadText(root.Path() + "/state/QuarrowError/" + entries[0].name + "/Crash.txt");
  EXPECT_THAT(report, HasSubstr("<Inspector.Summary:>\nthe reason\n[Halt] (Unrecoverable internal error 00000040) "
                                "failed at (9)\n<:Inspector.Summary>\n"));
  CrashForgetRoot();
}

TEST(ErrorHaltDeathTest, TheExitHandlersRunAfterTheReport) {
  EXPECT_EXIT(
      {
        std::atexit([] { std::fprintf(stderr, "exit handler ran\n"); });
        ErrorHalt("", Location(0x1000), 12);
      },
      ExitedWithCode(255), "failed at \\(12\\)\n(.|\n)*exit handler ran");
  // A halt inside an exit handler still ends the process with the halt's code.
  EXPECT_EXIT(
      {
        std::atexit([] { ErrorHalt("", Location(0x2000), 88); });
        std::exit(0);
      },
      ExitedWithCode(255), "failed at \\(88\\)");
}

struct ReportCase {
  int kind;
  const char* file;
  int line;
  const char* format;
  const char* summary;
};

const ReportCase kReports[] = {
    {ERROR_KIND_WARNING, "Units.cpp", 40, "unit %d", "[Warning] (unit 7) failed at Units.cpp(40)"},
    {ERROR_KIND_REGISTRY, "", 3, "mode %s", "[Registry Error] (mode x) failed at (3)"},
    {ERROR_KIND_OUT_OF_MEMORY, "Pool.cpp", 1, "%d bytes", "[Out of Memory Error] (7 bytes) failed at Pool.cpp(1)"},
    {ERROR_KIND_ASSERTION, "A.cpp", 2, nullptr, "[Assertion Failure] (<no reason given>) failed at A.cpp(2)"},
    {ERROR_KIND_NONE, nullptr, 0, "none", "[No Error] (none) failed at (0)"},
    {ERROR_KIND_DEADLOCK, "D.cpp", 10, "lock", "[Deadlock] (lock) failed at D.cpp(10)"},
    {42, "K.cpp", 1, "odd", "[Unknown Error] (odd) failed at K.cpp(1)"},
};

TEST(ErrorReport, EveryKindReportsItsSummaryAndReturns) {
  for (const ReportCase& c : kReports) {
    SCOPED_TRACE(c.summary);
    ::testing::internal::CaptureStderr();
    // Both the number and the text argument are passed; each format uses one.
    if (c.format && std::string(c.format).find("%s") != std::string::npos)
      ErrorReport(c.kind, c.file, c.line, c.format, "x");
    else
      ErrorReport(c.kind, c.file, c.line, c.format, 7);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr(c.summary));
    EXPECT_THAT(err, HasSubstr("---finished error callback---"));
    // The flag is clear again, for fatal kinds too once the report is done.
    EXPECT_EQ(ErrorIsReporting(), 0u);
  }
}

TEST(ErrorReport, OnlyTheFatalKindsLeaveACrashReport) {
  // A refused file (a text table with a short row, say) is an error the
  // program goes on after: the log tells it, and no report is written.
  struct Case {
    int kind;
    bool report;
  } cases[] = {
      {ERROR_KIND_FILE_READ, false}, {ERROR_KIND_WARNING, false},      {ERROR_KIND_REGISTRY, false},
      {ERROR_KIND_UNKNOWN, false},   {ERROR_KIND_OUT_OF_MEMORY, true}, {ERROR_KIND_ASSERTION, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    vqtest::TempRoot root;
    CrashForgetRoot();
    ::testing::internal::CaptureStderr();
    ErrorReport(c.kind, "Table.cpp", 9, "text table data row %d: %s", 3, "too few fields");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("(text table data row 3: too few fields) failed at Table.cpp(9)"));
    std::vector<PlatDirEntry> entries;
    PlatListDirectory((root.Path() + "/state/QuarrowError").c_str(), &entries);
    EXPECT_EQ(entries.size(), c.report ? 1u : 0u);
    EXPECT_EQ(ErrorIsReporting(), 0u);
    CrashForgetRoot();
  }
}

TEST(ErrorReport, AReportDuringAReportOnlyWritesTheNestedErrorLine) {
  ASSERT_TRUE(ErrorSetReporting(1));  // as the crash report does while it writes
  EXPECT_EQ(ErrorIsReporting(), 1u);
  ::testing::internal::CaptureStderr();
  ErrorReport(ERROR_KIND_HALT, "Inner.cpp", 12, "inner %d", 5);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("***** ENCOUNTERED ERROR DURING ERROR HANDLING!!!\nInner.cpp,12\ninner %d\n*****"));
  EXPECT_THAT(err, Not(HasSubstr("[Halt]")));
  ErrorSetReporting(0);
  EXPECT_EQ(ErrorIsReporting(), 0u);

  // The flag belongs to the thread that took it: another thread neither takes
  // it nor gives it back.
  ASSERT_TRUE(ErrorSetReporting(1));
  BOOL took = 1;
  std::thread([&] {
    took = ErrorSetReporting(1);
    ErrorSetReporting(0);
  }).join();
  EXPECT_FALSE(took);
  EXPECT_EQ(ErrorIsReporting(), 1u);
  ErrorSetReporting(0);
}

TEST(ErrorHaltDeathTest, AnotherThreadsHaltWaitsForTheReportInProgress) {
  EXPECT_EXIT(
      {
        ErrorSetReporting(1);  // this thread is writing a report
        std::thread halting([] { ErrorHalt("", Location(0x3100), 31); });
        PlatSleep(300);
        std::fprintf(stderr, "first report finished\n");
        ErrorSetReporting(0);
        halting.join();  // the halt ends the process
      },
      ExitedWithCode(255), "first report finished\n(.|\n)*failed at \\(31\\)");
}

TEST(ErrorHaltDeathTest, OfTwoThreadsHaltingOnlyOneReportsAndEndsTheProcess) {
  EXPECT_EXIT(
      {
        ErrorSetReporting(1);
        std::thread a([] { ErrorHalt("", Location(0x4100), 41); });
        std::thread b([] {
          ErrorHalt("", Location(0x4200), 42);
          std::fprintf(stderr, "a halt returned\n");
        });
        PlatSleep(300);
        std::fprintf(stderr, "first report finished\n");
        ErrorSetReporting(0);
        a.join();
        b.join();
      },
      ExitedWithCode(255), ::testing::Truly([](const std::string& err) {
        const std::size_t finished = err.find("first report finished");
        const std::size_t halt = err.find("[Halt]");
        const bool first = Count(err, "failed at (41)") > 0, second = Count(err, "failed at (42)") > 0;
        return first != second && finished != std::string::npos && halt > finished &&
               err.find("a halt returned") == std::string::npos;
      }));
}

TEST(ErrorManagerDeathTest, AWrongBitMaskEntryEndsTheStartUp) {
  u32 single[32], inverted[32];
  for (int i = 0; i < 32; ++i) {
    single[i] = gdwBitMasks[i];
    inverted[i] = gdwInvBitMasks[i];
  }
  ErrorCheckBitMasks(single, inverted);  // the program's own tables pass
  single[5] = 0x40;
  EXPECT_EXIT(ErrorCheckBitMasks(single, inverted), ExitedWithCode(255), "failed at \\(1398\\)");
  single[5] = gdwBitMasks[5];
  inverted[31] = 0xFFFFFFFF;
  EXPECT_EXIT(ErrorCheckBitMasks(single, inverted), ExitedWithCode(255), "failed at \\(1399\\)");
}

TEST(ErrorManager, StartUpFillsTheProductRecordAndWritesTheLogHeader) {
  ::testing::internal::CaptureStderr();
  ErrorManagerInit("Vharune II", "v1.14", 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(err, HasSubstr("Vharune II running under "));
  EXPECT_THAT(err, HasSubstr("Computer name: "));

  const ErrorProductRecord* product = ErrorGetProductRecord();
  EXPECT_EQ(product->projectId, 264u);
  EXPECT_STREQ(product->productName, "Vharune II");
  EXPECT_STREQ(product->milestone, "Vq 1.14d");
  EXPECT_STREQ(product->buildNumber, "77");
  EXPECT_STREQ(product->assignments, ".ClassicErrorReporter");

  // Once started, a second call writes only another header, or nothing.
  ::testing::internal::CaptureStderr();
  ErrorManagerInit("Vharune II", "v1.14", 1);
  ErrorManagerInit("Vharune II", "v1.14", 0);
  err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Count(err, "Vharune II running under "), 1u);
}

TEST(ErrorManagerDeathTest, TheCoreLibrarysFatalErrorsReachTheSameReport) {
  EXPECT_EXIT(
      {
        ErrorManagerInit("Vharune II", "v1.14", 0);
        KErrDisplayError(KERR_FATAL_TEXT, "Archive.cpp", 57, "sector 3 cannot be decoded", 0, 3);
      },
      ExitedWithCode(3),
      "ERROR #132 \\(0x85100084\\) Archive.cpp:57\n"
      "This application has encountered a critical error(.|\n)*sector 3 cannot be decoded");
  // While another thread halts, the core library's error waits for that end.
  EXPECT_EXIT(
      {
        ErrorManagerInit("Vharune II", "v1.14", 0);
        ErrorSetReporting(1);
        std::thread halting([] { ErrorHalt("", Location(0x5100), 51); });
        PlatSleep(100);
        std::thread core([] { KErrDisplayError(KERR_FATAL_TEXT, "Core.cpp", 1, "core", 0, 3); });
        PlatSleep(200);
        ErrorSetReporting(0);
        halting.join();
        core.join();
      },
      ExitedWithCode(255), "failed at \\(51\\)");
}

}  // namespace
