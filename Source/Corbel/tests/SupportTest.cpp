/*
 * Exercises the support layer: file trust, program launching, fault texts and their boxes,
 * assertions and a few low-level helpers. Message boxes go to a script that records them and
 * supplies the answer, so nothing waits for a user. Fault texts come from registered providers,
 * asked in order, and are formatted only if their conversions match those the caller expects.
 * Calls that end the process run in child processes and are judged by exit code 255. Providers and
 * callbacks are global, so the tests that set them also clear them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/Support.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatPath.h"
#include "VqTest.h"

namespace {

// Scripted boxes: each records its text, style and caption and gives the answer.
struct Boxes {
  std::vector<std::string> texts;
  std::vector<u32> styles;
  int answer = 0;
  Boxes() {
    PlatSetMessageBoxQuiet(true);
    // The script holds a pointer to this object, so it must stay where it is while installed. The
    // answer is read when a box appears, which lets a test change it between calls.
    PlatSetMessageBoxScript([this](const std::string& text, const std::string& title, u32 style) {
      EXPECT_EQ(title, SUPPORT_BOX_CAPTION);
      texts.push_back(text);
      styles.push_back(style);
      return answer;
    });
  }
  ~Boxes() {
    // Removed before the members go away, or a later box would write into destroyed vectors.
    PlatSetMessageBoxScript(nullptr);
    PlatSetMessageBoxQuiet(false);
  }
};

TEST(SupportTrust, NoProgramReadsAsSigned) {
  vqtest::TempDir dir;
  vqtest::WriteText(dir / "prog", "x");
  std::string game = PlatHostToGamePath(dir / "prog");
  // 4 stands for a file that cannot be examined: no path, an empty one or a missing file. An
  // existing file without a signature gives 1.
  EXPECT_EQ(FileVerifyTrust(nullptr), 4u);
  EXPECT_EQ(FileVerifyTrust(""), 4u);
  EXPECT_EQ(FileVerifyTrust((game + "missing").c_str()), 4u);
  EXPECT_EQ(FileVerifyTrust(game.c_str()), 1u);
  EXPECT_FALSE(FileIsSignedByMaker(game.c_str()));
  // Filled beforehand to show that a failed query clears the buffer and leaves no old name in it.
  char org[64] = "x";
  EXPECT_FALSE(FileGetSignerOrganization(game.c_str(), org, sizeof(org)));
  EXPECT_STREQ(org, "");
}

TEST(SupportPrograms, LaunchStartsWithoutWaiting) {
  EXPECT_TRUE(ProcessLaunch("\\bin\\true"));
  EXPECT_FALSE(ProcessLaunch("\\no\\such\\program"));
  EXPECT_FALSE(ProcessLaunch(""));
}

bool FirstProvider(u32 id, char* buffer, u32 size) {
  if (id != 1) return false;
  // The doubled percent signs pass through snprintf as single ones, so the provider hands out a
  // format string, not finished text.
  std::snprintf(buffer, size, "Cannot open %%s (error %%d)");
  return true;
}
// Its text for id 1 loses to FirstProvider, which is registered earlier. Ids 2 to 4 give formats
// that must not be used with the caller's arguments.
bool SecondProvider(u32 id, char* buffer, u32 size) {
  switch (id) {
    case 1: std::snprintf(buffer, size, "second"); return true;
    case 2: std::snprintf(buffer, size, "swapped %%d %%s"); return true;
    case 3: std::snprintf(buffer, size, "writes %%n"); return true;
    case 4: std::snprintf(buffer, size, "wide %%99999s"); return true;
    default: return false;
  }
}

TEST(SupportFaults, TextsFromSourcesAreFormattedOnlyWhenTheyMatch) {
  char text[512];
  // Starts without providers, whatever ran before, so the default text is what comes back.
  MessageSourceShutdown();
  MessageSourceGetText(1, text, sizeof(text));
  EXPECT_STREQ(text, "VqHell Fault error.");
  MessageSourceRegister(FirstProvider);
  MessageSourceRegister(SecondProvider);
  MessageSourceGetText(1, text, sizeof(text));
  EXPECT_STREQ(text, "Cannot open %s (error %d)");  // the first that answers
  MessageSourceGetText(2, text, sizeof(text));
  EXPECT_STREQ(text, "swapped %d %s");
  MessageSourceGetText(9, text, sizeof(text));
  EXPECT_STREQ(text, "VqHell Fault error.");

  Boxes boxes;
  // The second argument names the conversions that the arguments fit. Id 1 matches them and is
  // formatted; ids 2 to 4 do not, so their text is shown raw with its percent signs.
  ShowFaultMessage(1, "Cannot open %s (error %d)", "save.vqs", 5);
  ShowFaultMessage(2, "%s: %d", "x", 1);  // the text would read an int as a string
  ShowFaultMessage(3, "-");
  ShowFaultMessage(4, "%s", "x");
  ShowFaultMessage(9, "-");
  ASSERT_EQ(boxes.texts.size(), 5u);
  EXPECT_EQ(boxes.texts[0], "Cannot open save.vqs (error 5)");
  EXPECT_EQ(boxes.texts[1], "swapped %d %s");
  EXPECT_EQ(boxes.texts[2], "writes %n");
  EXPECT_EQ(boxes.texts[3], "wide %99999s");
  EXPECT_EQ(boxes.texts[4], "VqHell Fault error.");
  EXPECT_EQ(boxes.styles[0] & PLAT_MB_ICONERROR, PLAT_MB_ICONERROR);

  boxes.answer = PLAT_IDRETRY;
  EXPECT_TRUE(FaultRetryBox(1, "Cannot open %s (error %d)", "a", 1));
  // The box offers Retry and Cancel with the second button, Cancel, as the default. Retry returns
  // true.
  EXPECT_EQ(boxes.styles.back() & (PLAT_MB_TYPEMASK | PLAT_MB_DEFMASK), PLAT_MB_RETRYCANCEL | PLAT_MB_DEFBUTTON2);
  MessageSourceShutdown();
  MessageSourceGetText(1, text, sizeof(text));
  EXPECT_STREQ(text, "VqHell Fault error.");
}

TEST(SupportFaults, ExpectedConversions) {
  struct Case {
    const char* format;
    const char* expected;
    bool matches;
  };
  // What counts is the type and order of the arguments: %d equals %i, %x equals %u, and flags or
  // small widths do not matter. The length does (%lu against %u), and a '*' takes an argument of
  // its own. %n is refused even when both sides have it, and so are a width or precision of 1000.
  const Case cases[] = {
      {"%s and %d", "%s or %i", true},
      {"%5.2f%%", "%f", true},
      {"%-8s|%04x", "%s%u", true},
      {"%lu", "%lu", true},
      {"%*d", "%*d", true},
      {"plain", "", true},
      {"%lu", "%u", false},
      {"%d %s", "%s %d", false},
      {"%s", "%s%s", false},
      {"%*d", "%d", false},
      {"%n", "%n", false},
      {"%1000d", "%d", false},
      {"%.1000s", "%s", false},
      {"%q", "", false},
      {"trailing %", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatMatchesExpected(c.format, c.expected), c.matches) << c.format << " / " << c.expected;
}

TEST(SupportFaultsDeathTest, CancelAndFatalEndTheProcess) {
  EXPECT_EXIT(
      {
        Boxes boxes;
        boxes.answer = PLAT_IDCANCEL;
        FaultRetryBox(7, "-");
      },
      testing::ExitedWithCode(255), "");
  EXPECT_EXIT(FaultFatalBox(7, "-"), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(FatalMessageBox("bye"), testing::ExitedWithCode(255), "");
  EXPECT_EXIT(ProcessTerminateSelf(), testing::ExitedWithCode(255), "");
}

int gAssertCalls = 0;
void AssertSeen(const char* file, int line, const char* expression) {
  ++gAssertCalls;
  EXPECT_STREQ(file, "f.cpp");
  EXPECT_EQ(line, 12);
  EXPECT_STREQ(expression, "x > 0");
}

TEST(SupportBoxes, AssertionBox) {
  Boxes boxes;
  EXPECT_EQ(AssertSetCallback(AssertSeen), nullptr);
  boxes.answer = PLAT_IDRETRY;
  // Retry returns true, meaning break, and Ignore returns false, meaning continue. The callback
  // runs both times.
  EXPECT_TRUE(AssertFailedBox("f.cpp", 12, "x > 0"));
  boxes.answer = PLAT_IDIGNORE;
  EXPECT_FALSE(AssertFailedBox("f.cpp", 12, "x > 0"));
  EXPECT_EQ(gAssertCalls, 2);
  EXPECT_EQ(boxes.texts[0],
            "An assertion has failed.\n\nFile:\t\tf.cpp\nLine:\t\t12\nExpression:\tx > 0\n\nAbort to exit, Retry to "
            "break, Ignore to continue");
  EXPECT_EQ(boxes.styles[0] & PLAT_MB_TYPEMASK, PLAT_MB_ABORTRETRYIGNORE);
  // Setting a callback returns the previous one. Clearing it here also keeps AssertSeen, which
  // expects "f.cpp", out of the Abort case below.
  EXPECT_EQ(AssertSetCallback(nullptr), AssertSeen);
  EXPECT_EQ(ErrorMessageBox("note"), 1);
  EXPECT_EQ(boxes.texts.back(), "note");
  boxes.answer = PLAT_IDABORT;
  EXPECT_EXIT(AssertFailedBox("a", 1, "b"), testing::ExitedWithCode(255), "");
}

TEST(SupportLowLevel, Helpers) {
  EXPECT_EQ(BitScanLowest(0), 0u);
  EXPECT_EQ(BitScanLowest(1), 1u);
  // Positions count from 1, since 0 means that no bit is set: 12 is binary 1100, its lowest set
  // bit is the third, so the result is 3.
  EXPECT_EQ(BitScanLowest(12), 3u);
  EXPECT_EQ(BitScanLowest(0x80000000u), 32u);

  const u8 src[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
  u8 dst[3][6];
  std::memset(dst, 0xEE, sizeof(dst));
  // Rows are 6 bytes apart in the target and 4 in the source, and 3 bytes of each are copied. The
  // fourth byte of a target row therefore keeps its 0xEE.
  BlockCopyRect(dst, src, 6, 4, 3, 3);
  EXPECT_EQ(dst[0][0], 1);
  EXPECT_EQ(dst[1][2], 7);
  EXPECT_EQ(dst[2][2], 11);
  EXPECT_EQ(dst[1][3], 0xEE);
  // True means equal, the reverse of memcmp's zero.
  EXPECT_TRUE(BlockCompare(src[0], src[0], 4));
  EXPECT_FALSE(BlockCompare(src[0], src[1], 4));

  u8* pages = static_cast<u8*>(SysPageAlloc(10000));
  ASSERT_NE(pages, nullptr);
  for (int i = 0; i < 10000; ++i) EXPECT_EQ(pages[i], 0);
  // The last requested byte must be writable too, with a size that is no multiple of a 4096-byte
  // page.
  pages[9999] = 7;
  SysPageFree(pages);
  SysPageFree(nullptr);
  EXPECT_EQ(SysPageAlloc(0), nullptr);

  u64 value = 0;
  // The two halves of the value differ, so an exchange that moved just 32 bits would be noticed.
  AtomicExchange64(&value, 0x123456789ABCDEF0ull);
  EXPECT_EQ(AtomicRead64(&value), 0x123456789ABCDEF0ull);
}

}  // namespace
