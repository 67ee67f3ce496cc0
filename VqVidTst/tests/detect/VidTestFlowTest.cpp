// The video test tool as a user runs it, headless: the full run with its
// answers and what it leaves in the user's store, a second copy, a run killed
// inside the Direct3D test and the next run's crash dialog, Skip Test and
// Cancel, the colour-depth warning and a window class that cannot be
// registered; and the language and string rules inside the tool.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "DetectKit.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatRegistry.h"
#include "VqVidTst/Src/VidTestFlow.h"
#include "VqVidTst/Src/VidTestResources.h"

namespace {

// The same path as in VidTestConfig.cpp; the test markers lie under it beside the device values.
constexpr const char* kKey = "SOFTWARE\\Quarrow Entertainment\\Vharune II\\VideoConfig";

// Starts the built tool as a separate process and then reads what it left in the registry and in
// its log. Both processes must use the same root for this to work.
class VidTest : public detecttest::DetectKit {
 protected:
  std::string Tool() const { return vqtest::BinDir() + "/VqVidTst"; }
  // The root variable sends the tool's store and log into this test's folder, where Dword, Text
  // and ToolLog look for them.
  std::vector<std::string> Env() const { return {"VQ_HEADLESS=1", "VHARUNE2_ROOT=" + m_root.Path()}; }
  vqtest::RunResult Run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{Tool()};
    argv.insert(argv.end(), args.begin(), args.end());
    return vqtest::RunProgram(argv, Env(), m_root.Path(), 120);
  }
  // The value was written by another process, so the cache is dropped before every read; the
  // polling below depends on it. A value that is not 4 bytes long counts as missing.
  static bool Dword(const char* name, u32* out) {
    PlatRegResetCache();
    PlatRegKey* key = nullptr;
    if (PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey, PLAT_KEY_READ, &key) != 0) return false;
    u32 size = 4, type = 0;
    const bool ok = PlatRegQueryValue(key, name, &type, out, &size) == 0 && size == 4;
    PlatRegCloseKey(key);
    return ok;
  }
  // Tells a missing key, a missing value and an empty text apart, since an unusable slot is
  // expected to be stored with an empty name.
  static std::string Text(const char* name) {
    PlatRegResetCache();
    PlatRegKey* key = nullptr;
    if (PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, kKey, PLAT_KEY_READ, &key) != 0) return "<no key>";
    // The buffer is zeroed and the query is given one byte less than its size, so the text ends in
    // a zero even if the stored one has none.
    char buf[300] = {};
    u32 size = sizeof(buf) - 1, type = 0;
    const bool ok = PlatRegQueryValue(key, name, &type, buf, &size) == 0;
    PlatRegCloseKey(key);
    return ok ? std::string(buf) : "<missing>";
  }
  std::string ToolLog() const { return vqtest::ReadText(PlatGetFolder(PLAT_FOLDER_STATE) + "/VqVideoTest.txt"); }
};

TEST_F(VidTest, AHeadlessRunStoresTheChoiceTheSlotsAndTheMarkers) {
  // An answer pairs a dialog with the control to press or select: button 1 in dialog 101, then
  // choice 1006 in dialog 102.
  const vqtest::RunResult r = Run({"--answer", "101=1", "--answer", "102=1006"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("=== dialog 101: Vharune II Setup - Video Test"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(*) 1006 DirectDraw (2D): software"), std::string::npos) << r.out;
  u32 v = 99;
  ASSERT_TRUE(Dword("Render", &v));
  EXPECT_EQ(v, 0u);
  EXPECT_EQ(Text("DeviceName"), "software");
  ASSERT_TRUE(Dword("dwFlags", &v));
  // 3 is bit 0 for the primary driver and bit 1 for 32-bit cutscenes, the same flags the
  // DirectDraw detection test expects of this driver.
  EXPECT_EQ(v, 3u);
  // A marker is 2 once its test has ended; the killed run further down shows the 1 it holds while
  // the test is running.
  for (const char* m : {"TestDDraw", "TestD3D", "TestGLIDE"}) {
    ASSERT_TRUE(Dword(m, &v)) << m;
    EXPECT_EQ(v, 2u) << m;
  }
  // All five slots must be stored, unusable ones too, so the name may be empty but not missing.
  for (int s = 0; s < 5; ++s) {
    const std::string n = std::to_string(s);
    EXPECT_TRUE(Dword(("Recommend" + n).c_str(), &v)) << s;
    EXPECT_TRUE(Dword(("dwFlags" + n).c_str(), &v)) << s;
    EXPECT_NE(Text(("DeviceName" + n).c_str()), "<missing>") << s;
  }
  const std::string log = ToolLog();
  for (const char* line : {"DDrawDetect...", "Direct3DDetect...", "GlideDetect...", "\tValid version of DirectX found. (4.7.0.700)",
                           "\t\tPassed requirements for Vharune II.", "Recommending ddraw0 in final dialog.",
                           "Video Test application completed without error."})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  // The DirectX version is answered, never stored.
  EXPECT_EQ(vqtest::ReadText(PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER)).find("DirectX"), std::string::npos);
  EXPECT_EQ(vqtest::ReadText(PlatRegGetStorePath(PLAT_HKEY_LOCAL_MACHINE)).find("DirectX"), std::string::npos);
}

TEST_F(VidTest, ASecondCopyShowsString30AndEndsWithTheBoxsAnswer) {
  const std::string out = m_root.Path() + "/first.out", err = m_root.Path() + "/first.err";
  const vqtest::StartedProgram first = vqtest::StartProgram({Tool()}, Env(), out, err);
  // The first copy holds its lock once its log has begun.
  for (int i = 0; i < 200 && ToolLog().find("... continuing Video Test") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const vqtest::RunResult second = Run({});
  EXPECT_EQ(second.exitCode, 1);  // OK
  EXPECT_NE((second.out + second.err).find("The Video Test is already running."), std::string::npos)
      << second.out << second.err;
  // Nothing else ends the first copy here, so it is killed and then waited for before its root is
  // removed.
  kill(first.pid, SIGKILL);
  vqtest::WaitProgram(first, 30);
}

TEST_F(VidTest, AToolKilledInsideTheDirect3DTestLeavesItsMarkerAndTheNextRunOffersIt) {
  const std::string out = m_root.Path() + "/first.out", err = m_root.Path() + "/first.err";
  const vqtest::StartedProgram first = vqtest::StartProgram({Tool()}, Env(), out, err);
  u32 v = 0;
  bool inside = false;
  for (int i = 0; i < 600 && !inside; ++i) {
    // Both halves are needed: v keeps its old value when the read fails. The loop gives up after
    // 600 tries of 20 ms, about twelve seconds.
    inside = Dword("TestD3D", &v) && v == 1;
    if (!inside) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(inside);
  // SIGKILL cannot be caught, so the tool gets no chance to tidy up and the marker stays as a real
  // crash would leave it.
  kill(first.pid, SIGKILL);
  const vqtest::RunResult killed = vqtest::WaitProgram(first, 30);
  EXPECT_EQ(killed.signal, SIGKILL);
  ASSERT_TRUE(Dword("TestD3D", &v));
  EXPECT_EQ(v, 1u);
  // DirectDraw was tested first and had ended, which is why the next dialog does not offer it.
  ASSERT_TRUE(Dword("TestDDraw", &v));
  EXPECT_EQ(v, 2u);

  // The next run: the crash dialog offers only the Direct3D test; left
  // unchecked, the test is skipped and its slots are stored empty.
  const vqtest::RunResult next = Run({"--answer", "101=1"});
  ASSERT_EQ(next.exitCode, 0) << next.out << next.err;
  EXPECT_NE(next.out.find("=== dialog 105: A previous attempt to run the Video Test crashed."), std::string::npos)
      << next.out;
  EXPECT_NE(next.out.find("[ ] 1018 Test Direct3D"), std::string::npos);
  EXPECT_EQ(next.out.find("1017 Test DirectDraw"), std::string::npos);
  EXPECT_EQ(next.out.find("1019 Test Glide"), std::string::npos);
  EXPECT_NE(ToolLog().find("Showing d3d as an optional test."), std::string::npos);
  for (const char* slot : {"2", "3"}) {
    // Empty but present: skipping the test still rewrites its two slots, so nothing from an
    // earlier run can stay in them.
    EXPECT_EQ(Text((std::string("DeviceName") + slot).c_str()), "") << slot;
    ASSERT_TRUE(Dword((std::string("Recommend") + slot).c_str(), &v));
    EXPECT_EQ(v, 0u);
  }
  // A skipped test keeps its 1, so the run after this one offers it again, and the last part of
  // the test uses that.
  ASSERT_TRUE(Dword("TestD3D", &v));
  EXPECT_EQ(v, 1u);
  // Checked, the test runs again.
  const vqtest::RunResult again = Run({"--answer", "101=1", "--answer", "105=1018"});
  ASSERT_EQ(again.exitCode, 0);
  ASSERT_TRUE(Dword("TestD3D", &v));
  EXPECT_EQ(v, 2u);
}

TEST_F(VidTest, SkipTestShowsTheStoredSlotsAndCancelEndsTheRun) {
  // A full run first, so that the stored slots have something for Skip Test to show.
  ASSERT_EQ(Run({"--answer", "101=1"}).exitCode, 0);
  const vqtest::RunResult skip = Run({"--answer", "101=4"});
  // Skip Test leads to exit code 1 even though the choice dialog was shown as usual.
  EXPECT_EQ(skip.exitCode, 1) << skip.out;
  EXPECT_NE(skip.out.find("<4 Skip Test>"), std::string::npos) << skip.out;
  EXPECT_NE(skip.out.find("(*) 1006 DirectDraw (2D): software"), std::string::npos) << skip.out;
  EXPECT_NE(ToolLog().find("User selected configuration only."), std::string::npos);
  const vqtest::RunResult cancel = Run({"--answer", "101=2"});
  // The tool ends with -1, of which a process exit status keeps the low eight bits: 255.
  EXPECT_EQ(cancel.exitCode, 255);
  // An answer without its "=BUTTON" half is refused with the usage text and exit code 2, before
  // any dialog.
  const vqtest::RunResult bad = Run({"--answer", "101"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("ID=BUTTON"), std::string::npos);
  EXPECT_EQ(Run({"--help"}).exitCode, 0);
}

TEST_F(VidTest, TheLanguageNumberPicksTheTablesRowAndItsTexts) {
  struct Case {
    i32 number;
    u32 id, codePage;
  };
  // 2, 13 and -1 all lead to the row of 1031, so the number is not a plain index that must be in
  // range; 0 gives 1033.
  const Case cases[] = {{6, 1041, 932}, {2, 1031, 1252}, {13, 1031, 1252}, {-1, 1031, 1252}, {10, 1045, 1250},
                        {0, 1033, 1252}};
  for (const Case& c : cases) {
    EXPECT_EQ(VidTestSetLanguage(c.number), c.id) << c.number;
    EXPECT_EQ(VidTestGetCodePage(), c.codePage) << c.number;
  }
  // A language without resources of its own reads the English texts.
  VidTestSetLanguage(11);
  EXPECT_EQ(VidTestLoadString(6), "Vharune II Setup - Video Test");
  VidTestSetLanguage(2);
  EXPECT_EQ(VidTestLoadString(6), "Vharune II - Videotest");
  // The language is state of this process and is put back to 0. The child below gets its own
  // through the argument 2, and Cancel ends it before any test runs.
  VidTestSetLanguage(0);
  const vqtest::RunResult german = Run({"--answer", "101=2", "2"});
  EXPECT_NE(german.out.find("=== dialog 101: Vharune II - Videotest"), std::string::npos) << german.out;
}

TEST_F(VidTest, EveryLanguageHasEveryStringWithTheSameSpecifiersAndEveryDialog) {
  // Counts "%s", "%d" and "%%". Since "%%" is matched as one piece, the d of "%%d" is not taken
  // for a specifier.
  const std::regex spec("%[sd%]");
  for (u32 lang : VidTestResourceLanguages()) {
    for (i32 id : {3, 4, 5, 6, 7, 11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 22, 23, 24, 25, 29, 30, 31, 32, 33, 34, 35,
                   36, 37, 38, 39}) {
      const char* text = VidTestFindString(lang, id);
      ASSERT_NE(text, nullptr) << lang << " " << id;
      const std::string en = VidTestFindString(1033, id), t = text;
      auto count = [&](const std::string& s) {
        return std::distance(std::sregex_iterator(s.begin(), s.end(), spec), std::sregex_iterator());
      };
      // These texts are used as formats, so a translation with more specifiers than the English
      // one would read arguments that were not passed. The count is compared, not the kind or the
      // order.
      EXPECT_EQ(count(t), count(en)) << lang << " " << id;
    }
    for (i32 dialog : {101, 102, 104, 105}) {
      const VidTestTemplate* t = VidTestFindTemplate(lang, dialog);
      ASSERT_NE(t, nullptr) << lang << " " << dialog;
      // Code addresses controls by id in whichever template is loaded, so a translation that
      // dropped or added one would behave differently from the English dialog.
      EXPECT_EQ(t->controls.size(), VidTestFindTemplate(1033, dialog)->controls.size());
    }
  }
}

// The run inside this process, on the headless layer: its exit code, what it
// printed and its log.
struct InProcessRun {
  int exitCode = 0;
  std::string out, log;
};
// Calls the tool's main function directly, so the test can prepare state the tool will meet, such
// as the display depth or a taken class name. The exit code arrives as returned, -1 and not 255.
// The log lines are those since the kit's SetUp cleared them.
InProcessRun RunHere(VidTestOptions options) {
  options.headless = true;
  InProcessRun r;
  testing::internal::CaptureStdout();
  r.exitCode = VidTestMain(options);
  r.out = testing::internal::GetCapturedStdout();
  for (const std::string& l : VidTestLogLines()) r.log += l + "\n";
  return r;
}

// A display below 256 colours (or one whose depth cannot be read) is warned
// of with string 19 and caption 18: Cancel ends the run with -1 before the
// progress window, OK goes on to the end.
struct DepthCase {
  const char* name;
  u32 bits;
  i32 answer;  // to box 19; 0 takes its default
  bool warned;
  int exitCode;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const DepthCase& c, std::ostream* os) { *os << c.name; }

// The kit already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ColourDepth : public detecttest::DetectKit, public testing::WithParamInterface<DepthCase> {
 protected:
  void TearDown() override {
    // The depth belongs to the process and not to the fixture, so it is set back for the tests
    // that follow.
    PlatDisplaySetHeadlessBitsPerPixel(32);
    DetectKit::TearDown();
  }
};

TEST_P(ColourDepth, BelowEightBitsTheWarningAsksAndCancelEndsTheRun) {
  const DepthCase& c = GetParam();
  PlatDisplaySetHeadlessBitsPerPixel(c.bits);
  VidTestOptions options;
  options.answers[101] = {1};
  // With no entry for box 19 the tool takes the box's default, which the printed buttons show to
  // be OK.
  if (c.answer) options.answers[19] = {c.answer};
  const InProcessRun r = RunHere(options);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
  // The whole caption and text are compared, so a change to string 18 or 19 shows up here.
  const bool warned = r.out.find("=== box 19: Low color warning!\nWarning: your display appears to be running in less "
                                 "than 256 color mode.") != std::string::npos;
  EXPECT_EQ(warned, c.warned) << r.out;
  if (c.warned) {
    EXPECT_NE(r.out.find("<1 OK> default\n<2 Cancel>\n"), std::string::npos) << r.out;
  }
  EXPECT_NE(r.log.find("Enumerating display device"), std::string::npos) << r.log;
  // Exit code 0 stands for a run that got past the warning, and the two log lines below must be
  // present in exactly those cases.
  const bool wentOn = c.exitCode == 0;
  EXPECT_EQ(r.log.find("Creating running dialog") != std::string::npos, wentOn) << r.log;
  EXPECT_EQ(r.log.find("Video Test application completed without error.") != std::string::npos, wentOn) << r.log;
  // A finished run leaves no window class behind.
  EXPECT_FALSE(PlatGetClassInfo("Enumeration Class", nullptr));
}

// 8 bits make 256 colours and are the first depth without a warning; 4 is below it, and 0 stands
// for a depth that cannot be read. Both depths are tried with Cancel and with going on, the
// unreadable one through the default answer.
const DepthCase kDepthCases[] = {
    {"FourBitsCancelled", 4, 2, true, -1},
    {"FourBitsContinued", 4, 1, true, 0},
    {"UnreadableByDefaultContinued", 0, 0, true, 0},
    {"UnreadableCancelled", 0, 2, true, -1},
    {"EightBitsNotWarned", 8, 2, false, 0},
};
// GoogleTest allows only letters, digits and underscores in these suffixes, so a new case needs a
// name of that kind.
INSTANTIATE_TEST_SUITE_P(VidTest, ColourDepth, testing::ValuesIn(kDepthCases),
                         [](const testing::TestParamInfo<DepthCase>& i) { return std::string(i.param.name); });

// A window class that cannot be registered (its name already taken) shows
// the base library's error box with the system's code and ends the run with
// -1 whatever the answer, before any test runs.
TEST_F(VidTest, AClassThatCannotBeRegisteredShowsTheErrorBoxAndEndsTheRun) {
  // The class has to be taken in the same process as the run, which is why this test uses RunHere
  // and not the built program.
  PlatWndClass taken{};
  taken.proc = &PlatDefWindowProc;
  taken.className = "Enumeration Class";
  ASSERT_TRUE(PlatRegisterClass(&taken));
  VidTestOptions options;
  options.answers[101] = {1};
  const InProcessRun r = RunHere(options);
  // Released before the expectations, because the name would otherwise stay taken for every later
  // test that opens an enumeration window.
  PlatUnregisterClass("Enumeration Class");
  EXPECT_EQ(r.exitCode, -1) << r.out;
  EXPECT_NE(r.out.find("=== box 0: VqVIDTST.EXE\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("(1410)\n<1 OK> default\n<2 Cancel>"), std::string::npos) << r.out;
  EXPECT_NE(r.log.find("OSDetect passed: Registering window class..."), std::string::npos) << r.log;
  // The run must stop at the registration: no success line, no first test and no final dialog.
  for (const char* never : {"... Done Registering window class", "DDrawDetect...", "Creating final dialog ..."})
    EXPECT_EQ(r.log.find(never), std::string::npos) << never << "\n" << r.log;
  // The progress window's thread ended with the run.
  EXPECT_EQ(VidTestProgressText(), "");
}

}  // namespace
