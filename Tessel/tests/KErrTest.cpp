/*
 * Checks how errors are recorded, worded, shown and answered, with scripted answers in place of
 * real message boxes and with captured debugger output. Errors that end the program run in
 * death-test children: each expects its own exit code or text, while a display that wrongly
 * returns reaches std::_Exit(0). A child shares no memory with the test, so what happened inside
 * it is printed to stderr and matched there. Handlers, message sources and options last for the
 * whole process, so tests that set them in the parent put them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/PlatDebug.h"
#include "Platform/PlatError.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatThread.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KReg.h"
#include "VqTest.h"

namespace {

struct Box {
  std::string text, title;
  u32 style = 0;
  int shown = 0;
};

// Answers every box with `answer` and records the last one.
struct ScriptedBoxes {
  Box box;
  explicit ScriptedBoxes(int answer) {
    // The script keeps a pointer to this object, which therefore must not move and must outlive
    // every box that may be shown.
    PlatSetMessageBoxScript([this, answer](const std::string& text, const std::string& title, u32 style) {
      box.text = text;
      box.title = title;
      box.style = style;
      ++box.shown;
      return answer;
    });
  }
  // Removes the script before the box it writes to is gone.
  ~ScriptedBoxes() { PlatSetMessageBoxScript(nullptr); }
};

void SetOption(u32 id, u32 value) { KSetOption(id, &value, 4); }

TEST(KErrLastError, IsKeptPerThreadAndMirrorsTheSystemOne) {
  KErrSetLastError(0x8510007A);
  EXPECT_EQ(PlatGetLastError(), 0x8510007Au);
  // Starts at 1 so that the 0 expected below must have been read by the new thread.
  u32 seenByOther = 1, otherAfterSet = 0;
  std::thread other([&] {
    seenByOther = KErrGetLastError();
    KErrSetLastError(87);
    otherAfterSet = KErrGetLastError();
  });
  // The two results are read only after the join, so no other synchronisation is needed.
  other.join();
  EXPECT_EQ(seenByOther, 0u);
  EXPECT_EQ(otherAfterSet, 87u);
  // The 87 set by the other thread must not have reached this one.
  EXPECT_EQ(KErrGetLastError(), 0x8510007Au);
  KErrSetLastError(0);
}

TEST(KErrGetErrorText, OwnCodesHaveNoTextSystemCodesDo) {
  char text[256] = "x";
  EXPECT_FALSE(KErrGetErrorText(KERR_MEMORY_LEAK, text, sizeof(text)));
  // The buffer held "x", so the failed lookup must have emptied it instead of leaving old text
  // behind.
  EXPECT_STREQ(text, "");
  EXPECT_TRUE(KErrGetErrorText(PLAT_ERROR_INVALID_PARAMETER, text, sizeof(text)));
  EXPECT_STRNE(text, "");
  char small[5];
  EXPECT_TRUE(KErrGetErrorText(PLAT_ERROR_NOT_ENOUGH_MEMORY, small, sizeof(small)));
  // Text that doesn't fit is cut and still counts as success: five bytes hold four characters and
  // the terminator.
  EXPECT_EQ(std::string(small).size(), 4u);
  KErrSetLastError(0);
  EXPECT_FALSE(KErrGetErrorText(87, nullptr, 10));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(KErrGetErrorText(87, text, 0));
  // A registered source for a facility takes its codes over.
  EXPECT_TRUE(KErrRegisterMessageSource(0, nullptr, 0));
  // The null source has no text to give, and the lookup doesn't fall back to the system's own
  // messages.
  EXPECT_FALSE(KErrGetErrorText(PLAT_ERROR_INVALID_PARAMETER, text, sizeof(text)));
  // Drops the registration, and the next line shows that system texts are back.
  KErrDestroy();
  EXPECT_TRUE(KErrGetErrorText(PLAT_ERROR_INVALID_PARAMETER, text, sizeof(text)));
}

TEST(KErrDisplayError, MessageNamesTheCallerByKind) {
  struct Case {
    // Either a line number or one of the KERR_LINE_ values, which say what kind of thing the name
    // is. In the debugger line only the 57 appears in brackets; 0 and the special values leave
    // just the name.
    i32 line;
    const char* nameLine;  // the message's line for the name "Thing"
    const char* debugHead;  // the start of the debugger line
  };
  const Case cases[] = {
      {57, "File:\tThing\nLine:\t57\n", "Thing(57) : error 126: "},
      {0, "File:\tThing\nLine:\t0\n", "Thing : error 126: "},
      {KERR_LINE_FUNCTION, "Function:\tThing\n", "Thing : error 126: "},
      {KERR_LINE_OBJECT, "Object:\tThing\n", "Thing : error 126: "},
      {KERR_LINE_HANDLE, "Handle:\tThing\n", "Thing : error 126: "},
      {KERR_LINE_FILE, "File:\tThing\n", "Thing : error 126: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ScriptedBoxes boxes(PLAT_IDNO);
    PlatDebugCapture debug;
    // PLAT_IDNO declines to end the program, so the call returns 1 and the caller goes on.
    EXPECT_EQ(KErrDisplayError(KERR_MEMORY_LEAK, "Thing", c.line, "some detail", 1, 1), 1);
    const std::string& m = boxes.box.text;
    // Searching backwards from position 0 can match only at the start of the text. The decimal
    // number is the low half of the code: 0x007e is 126.
    EXPECT_EQ(m.rfind("This application has encountered a critical error:\n\nERROR #126 (0x8510007e)\n", 0), 0u) << m;
    EXPECT_NE(m.find("Program:\t"), std::string::npos);
    EXPECT_NE(m.find(c.nameLine), std::string::npos) << m;
    EXPECT_NE(m.find("\nsome detail\n\nDo you wish to terminate the application?"), std::string::npos) << m;
    // The title is the file name of the running program, read here through the Linux /proc link.
    EXPECT_EQ(boxes.box.title, std::filesystem::read_symlink("/proc/self/exe").filename().string());
    EXPECT_EQ(boxes.box.style & PLAT_MB_TYPEMASK, PLAT_MB_YESNOCANCEL);
    EXPECT_TRUE(boxes.box.style & PLAT_MB_ICONERROR);
    EXPECT_NE(debug.Text().find(std::string(c.debugHead) + "ERROR #126 (0x8510007e)\n"), std::string::npos)
        << debug.Text();
    // The displaying state has to be over by the time the call returns, or later errors would be
    // taken for nested ones.
    EXPECT_EQ(KErrIsDisplaying(), 0u);
  }
  // An assertion shows its extra text as an expression; no name, no name line.
  ScriptedBoxes boxes(PLAT_IDNO);
  // A null name leaves out the whole name line, so "File:" must not occur in the text even though
  // the line is 0.
  EXPECT_EQ(KErrDisplayError(KERR_ASSERTION, nullptr, 0, "count > 0", 1, 1), 1);
  EXPECT_NE(boxes.box.text.find("Expr:\tcount > 0\n\n"), std::string::npos) << boxes.box.text;
  EXPECT_EQ(boxes.box.text.find("File:"), std::string::npos);
  EXPECT_NE(boxes.box.text.find("ERROR #0 (0x85100000)"), std::string::npos);
}

TEST(KErrDisplayErrorDeathTest, AnswersDecideWhetherTheProgramEnds) {
  // "Yes" to a recoverable error ends the program with its exit code.
  EXPECT_EXIT(
      {
        ScriptedBoxes boxes(PLAT_IDYES);
        KErrDisplayError(KERR_MEMORY_LEAK, "a.cpp", 1, nullptr, 1, 3);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(3), "");
  // A fatal error shows OK and Cancel, and ends the program whatever the answer.
  EXPECT_EXIT(
      {
        ScriptedBoxes boxes(PLAT_IDOK);
        KErrDisplayError(KERR_FATAL_TEXT, "a.cpp", 1, "broken", 0, 4);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(4), "");
  EXPECT_EXIT(
      {
        PlatSetMessageBoxScript([](const std::string&, const std::string&, u32 style) {
          // Printed because the parent can't see the child's variables. The pattern "buttons=1"
          // then checks the button set of a fatal box.
          std::fprintf(stderr, "buttons=%u\n", style & PLAT_MB_TYPEMASK);
          return PLAT_IDCANCEL;
        });
        KErrDisplayError(KERR_FATAL_TEXT, "a.cpp", 1, "broken", 0, 5);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(5), "buttons=1");
  // The headless default answer of a fatal box is OK: the program ends.
  EXPECT_EXIT({
    KErrDisplayError(PLAT_ERROR_NOT_ENOUGH_MEMORY, "a.cpp", 9, nullptr, 0, 6);
    std::_Exit(0);
  }, ::testing::ExitedWithCode(6), "File:\ta.cpp\nLine:\t9");
}

void HostCallback(const char* title, const char* message, const char* const* extra, u32 unused, u32 line,
                  bool flag) {
  // The test matches this line to see what the callback received. For the message it prints only
  // whether there is one, so its wording isn't fixed here.
  std::fprintf(stderr, "host title=[%s] line=%u extra=%d unused=%u flag=%d has-message=%d\n", title, line,
               extra != nullptr, unused, flag, message && *message);
}

// Once a host callback is set, no box is shown at all. The scripted answer would be "Yes" and end
// the program with 1, so returning 1 from the recoverable error proves that the script was never
// asked. The fatal error still ends the program after the callback has run.
TEST(KErrDisplayErrorDeathTest, AHostCallbackReplacesTheBox) {
  EXPECT_EXIT(
      {
        ScriptedBoxes boxes(PLAT_IDYES);
        KErrSetQuarrowErrorFunction(HostCallback);
        BOOL goOn = KErrDisplayError(KERR_MEMORY_LEAK, "host.cpp", 12, nullptr, 1, 1);
        std::fprintf(stderr, "recoverable returned %d, boxes %d\n", goOn, boxes.box.shown);
        KErrDisplayError(KERR_MEMORY_LEAK, "host.cpp", 13, nullptr, 0, 7);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(7),
      "host title=\\[ERROR #126 \\(0x8510007e\\) host.cpp:12\\] line=12 extra=0 unused=0 flag=0 has-message=1\n"
      ".*recoverable returned 1, boxes 0\n.*host.cpp:13");
}

int gOrder[8];
int gCalls = 0;
// The comma expression notes the call and then returns 1, which lets the next handler run.
BOOL First(u32, const char*, const char*, i32, const char*) { return gOrder[gCalls++] = 1, 1; }
BOOL Second(u32, const char*, const char*, i32, const char* extra) {
  gOrder[gCalls++] = 2;
  // Builds a string from the extra text, so each display made while this handler is registered has
  // to pass one that isn't null.
  return std::string(extra) != "stop";
}

TEST(KErrHandlers, RunNewestFirstAndAZeroStopsThemAndTheBox) {
  ScriptedBoxes boxes(PLAT_IDNO);
  KErrRegisterHandler(First);
  KErrRegisterHandler(Second);
  gCalls = 0;
  EXPECT_EQ(KErrDisplayError(KERR_MEMORY_LEAK, "h.cpp", 1, "go", 1, 1), 1);
  // Stops the test here on a wrong count, since the next lines read both entries.
  ASSERT_EQ(gCalls, 2);
  EXPECT_EQ(gOrder[0], 2);
  EXPECT_EQ(gOrder[1], 1);
  EXPECT_EQ(boxes.box.shown, 1);

  gCalls = 0;
  EXPECT_EQ(KErrDisplayError(KERR_MEMORY_LEAK, "h.cpp", 1, "stop", 1, 1), 1);  // taken as "No"
  // The zero from Second, which runs first as the newest, kept First from being called. The box
  // count below stays at 1 for the same reason.
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(boxes.box.shown, 1);

  KErrRegisterHandler(Second);
  // Second was registered twice by now. If one registration were left, "stop" would end the chain
  // again and First would not run.
  KErrUnregisterHandler(Second);  // every registration of it
  gCalls = 0;
  KErrDisplayError(KERR_MEMORY_LEAK, "h.cpp", 1, "stop", 1, 1);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(gOrder[0], 1);
  // With Second gone nothing refuses the error, so the box appears again.
  EXPECT_EQ(boxes.box.shown, 2);

  EXPECT_EQ(KErrDestroy(), 1);
  gCalls = 0;
  KErrDisplayError(KERR_MEMORY_LEAK, "h.cpp", 1, "go", 1, 1);
  // KErrDestroy also dropped First, so no handler is left to count.
  EXPECT_EQ(gCalls, 0);
}

// Runs as a handler while the outer error is still on display, so both of its own errors are
// nested. The recoverable one comes back with 0, and the fatal one ends the program with 8, so the
// last message is printed only if that fails.
BOOL Reenter(u32, const char*, const char*, i32, const char*) {
  std::fprintf(stderr, "nested recoverable returned %d\n", KErrDisplayError(KERR_MEMORY_LEAK, "n.cpp", 2, nullptr, 1, 1));
  KErrDisplayError(KERR_FATAL_TEXT, "nested.cpp", 3, nullptr, 0, 8);
  std::fprintf(stderr, "nested fatal returned\n");
  return 1;
}

// Neither suppression nor a display already in progress may turn a fatal error into one the
// program survives.
TEST(KErrDisplayErrorDeathTest, FatalErrorsEndTheProgramEvenWhenTheyCannotBeShown) {
  // Suppressed: a recoverable error returns 0 without a box, a fatal one still ends the program.
  EXPECT_EXIT(
      {
        ScriptedBoxes boxes(PLAT_IDNO);
        PlatSetDebugToStderr(true);
        KErrSuppressErrors(1);
        std::fprintf(stderr, "suppressed recoverable returned %d, boxes %d\n",
                     KErrDisplayError(KERR_MEMORY_LEAK, "s.cpp", 1, nullptr, 1, 1), boxes.box.shown);
        KErrDisplayError(KERR_FATAL_TEXT, "s.cpp", 2, nullptr, 0, 9);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(9), "suppressed recoverable returned 0, boxes 0\n.*s.cpp\\(2\\) : error 132");
  // While a display is up: a nested recoverable error returns 0, a nested fatal one ends the program.
  EXPECT_EXIT(
      {
        KErrRegisterHandler(Reenter);
        KErrDisplayError(KERR_MEMORY_LEAK, "outer.cpp", 1, nullptr, 1, 1);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(8), "nested recoverable returned 0\n");
}

TEST(KErrDisplayErrorDeathTest, AFatalErrorWaitsForAnotherThreadsDisplay) {
  // Thread A shows a recoverable error that takes a while to answer; a fatal
  // error of the main thread meanwhile lets A's display finish before it ends
  // the program.
  EXPECT_EXIT(
      {
        PlatSetMessageBoxScript([](const std::string&, const std::string&, u32) {
          // Long enough for the main thread to notice the display and raise its fatal error while
          // this one is still open.
          PlatSleep(300);
          // The parent looks for this line. It would be missing if the fatal error ended the
          // program without waiting for the first answer.
          std::fprintf(stderr, "first display answered\n");
          return PLAT_IDNO;
        });
        std::thread a([] { KErrDisplayError(KERR_MEMORY_LEAK, "a.cpp", 1, nullptr, 1, 1); });
        while (!KErrIsDisplaying()) PlatSleep(1);
        KErrDisplayError(KERR_FATAL_TEXT, "b.cpp", 2, nullptr, 0, 7);
        a.join();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(7), "first display answered");
}

// KErrFatal takes its file and line from the last KErrSetContext of the same thread and ends the
// program with exit code 1.
TEST(KErrFatalDeathTest, UsesTheContextOnlyOfTheThreadThatSetIt) {
  EXPECT_EXIT(
      {
        KErrSetQuarrowErrorFunction(HostCallback);
        KErrSetContext("ctx.cpp", 12);
        KErrFatal("value %d", 5);
      },
      ::testing::ExitedWithCode(1), "host title=\\[ERROR #132 \\(0x85100084\\) ctx.cpp:12\\]");
  EXPECT_EXIT(
      {
        KErrSetQuarrowErrorFunction(HostCallback);
        std::thread([] { KErrSetContext("other.cpp", 40); }).join();
        KErrFatal("value %d", 5);
      },
      ::testing::ExitedWithCode(1), "host title=\\[ERROR #132 \\(0x85100084\\) :0\\]");
  // With no context and no host callback the formatted text still has to reach stderr before the
  // program ends.
  EXPECT_EXIT({ KErrFatal("the text %s", "shown"); }, ::testing::ExitedWithCode(1), "the text shown");
}

TEST(KErrReportHandleLeak, FollowsDebugMemoryAndOptionOne) {
  vqtest::TempRoot root;
  ScriptedBoxes boxes(PLAT_IDNO);
  struct Case {
    u32 debugMemory;
    u32 option1;
    bool debugLine;
    bool box;
  };
  // With "Debug Memory" at 0 nothing is reported, whatever the option says. At 1 the option
  // chooses the way: 1 writes a debugger line, 0 shows a box.
  for (Case c : {Case{0, 1, false, false}, Case{0, 0, false, false}, Case{1, 1, true, false}, Case{1, 0, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.debugMemory << "/" << c.option1);
    ASSERT_TRUE(KRegSaveValue("Internal", "Debug Memory", 0, c.debugMemory));
    // It has to come after the save, so that the next report reads the value just written.
    KErrDestroy();  // the value is read once per life of the error layer
    SetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, c.option1);
    // Sets the count back to zero, since one script serves all four cases.
    boxes.box = Box{};
    PlatDebugCapture debug;
    KErrReportHandleLeak("HKFILE", "Data\\x.txt");
    // Called without a detail, so the line must end after the type, with no empty brackets.
    KErrReportHandleLeak("HKARCHIVE");
    std::string text = debug.Text();
    EXPECT_EQ(text.find("Tessel Error : handle never released -- HKFILE (Data\\x.txt)\n") != std::string::npos,
              c.debugLine)
        << text;
    EXPECT_EQ(text.find("Tessel Error : handle never released -- HKARCHIVE\n") != std::string::npos, c.debugLine);
    // Each of the two leaks gets its own box.
    EXPECT_EQ(boxes.box.shown, c.box ? 2 : 0);
    if (c.box) {
      EXPECT_NE(boxes.box.text.find("ERROR #127 (0x8510007f)"), std::string::npos) << boxes.box.text;
      // The script keeps the last box only, so this is the second leak.
      EXPECT_NE(boxes.box.text.find("Handle:\tHKARCHIVE\n"), std::string::npos) << boxes.box.text;
    }
  }
  SetOption(KOPT_HANDLE_LEAKS_TO_DEBUGGER, 0);
  // Forgets the "Debug Memory" value read here, so that later tests read their own.
  KErrDestroy();
}

}  // namespace
