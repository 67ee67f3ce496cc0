#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Exe/GameMain.h"
#include "Platform/PlatError.h"
#include "Platform/PlatRegistry.h"
#include "Tessel/KReg.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "Corbel/Src/SysInfo.h"
#include "VqTest.h"

#if defined(VQ_SANITIZED) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
// A halt ends the process with the data archives still open, whose records
// the heaps drop at exit: not leaks of the code under test.
#define OPEN_ARCHIVES_AT_EXIT_ARE_EXPECTED() __lsan_disable()
#else
#define OPEN_ARCHIVES_AT_EXIT_ARE_EXPECTED() (void)0
#endif

namespace {

TEST(GameMain, ModeWordsAfterDashes) {
  struct Case {
    const char* line;
    u32 mode;
  } cases[] = {
      {"", 4},
      {"-expand", 5},
      {"-client", 4},  // never accepted from the command line
      {"-launcher -multiplayer", 3},
      {"-serverish", 2},  // words match as prefixes of tokens
      {"-modstate0", 0},
      {"-w -SERVER", 4},  // case-sensitive
      {"-multiplayer -launcher", 4},
  };
  for (const Case& c : cases) {
    u32 mode = 4;
    EXPECT_EQ(ModeParseCommandLine(c.line, &mode), 1);
    EXPECT_EQ(mode, c.mode) << c.line;
  }
}

std::string LoadString(const char* value) {
  char buf[2048] = {0};
  if (!KRegLoadString(GAME_PRODUCT_KEY, value, 0, buf, sizeof(buf))) return "<missing>";
  return buf;
}

u32 LoadNumber(const char* value) {
  u32 n = 12345;
  KRegLoadValue(GAME_PRODUCT_KEY, value, 0, &n);
  return n;
}

TEST(GameMain, CommandLineIsStoredAndReusedOnce) {
  vqtest::TempRoot root;
  // An empty command line with UseCmdLine 0 stays empty.
  const char* line = "";
  CommandLineFromRegistry(&line);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(LoadString("CmdLine"), "-skiptogatherhall");
  EXPECT_EQ(LoadNumber("UseCmdLine"), 0u);

  // A given command line is stored for the next start.
  line = "-w -name Kara";
  CommandLineFromRegistry(&line);
  EXPECT_STREQ(line, "-w -name Kara");
  EXPECT_EQ(LoadString("CmdLine"), "-w -name Kara -skiptogatherhall");

  // With UseCmdLine set (as the front end does before an update), an empty
  // command line takes the stored one, and the flag is cleared.
  KRegSaveValue(GAME_PRODUCT_KEY, "UseCmdLine", 0, 1);
  line = "";
  CommandLineFromRegistry(&line);
  EXPECT_STREQ(line, "-w -name Kara -skiptogatherhall");
  EXPECT_EQ(LoadNumber("UseCmdLine"), 0u);
  line = "";
  CommandLineFromRegistry(&line);
  EXPECT_STREQ(line, "");
}

TEST(GameMain, OldProductKeyIsMigratedOnce) {
  vqtest::TempRoot root;
  PlatRegKey* k = nullptr;
  ASSERT_EQ(PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarrow Entertainment\\Vharune II Beta", &k), 0u);
  u32 n = 3;
  PlatRegSetValue(k, "Resolution", PLAT_REG_DWORD, &n, 4);
  PlatRegSetValue(k, "InstallPath", PLAT_REG_SZ, "C:\\Game", 8);
  PlatRegCloseKey(k);

  RegistryMigrateOldKey();

  EXPECT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarrow Entertainment\\Vharune II Beta",
                           PLAT_KEY_READ, &k),
            PLAT_ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarrow Entertainment\\Vharune II", PLAT_KEY_READ, &k),
            0u);
  u32 got = 0, size = 4, type = 0;
  EXPECT_EQ(PlatRegQueryValue(k, "Resolution", &type, &got, &size), 0u);
  EXPECT_EQ(got, 3u);
  char path[32];
  size = sizeof(path);
  EXPECT_EQ(PlatRegQueryValue(k, "InstallPath", &type, path, &size), 0u);
  EXPECT_STREQ(path, "C:\\Game");
  PlatRegCloseKey(k);
}

// The sample data archives in the root's install folder, which GameRun opens.
// The renderer and the codec size themselves by the system information that
// the program's start fills in.
void MakeSampleData(const vqtest::TempRoot& root) {
  SysFillSystemInfo();
  vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", root.Install()});
  ASSERT_EQ(made.exitCode, 0) << made.err;
}

// A module that counts its runs and returns a scripted next mode.
int gRuns = 0, gReleases = 0;
u32 gNext = 0;
BOOL gCompiling = 0;
u32 FakeRun(StartOptions*) {
  ++gRuns;
  gCompiling = sgfCompileTxt;
  return gNext;
}
ModuleInterface gFake = {FakeRun};
ModuleInterface* FakeGet(void*) { return &gFake; }
void FakeRelease() { ++gReleases; }

TEST(GameMain, ModuleLoopStepRunsTheRowOfTheCurrentMode) {
  ModuleEntry* table = GameGetModuleTable();
  ModuleEntry saved = table[MODE_LAUNCHER];
  table[MODE_LAUNCHER] = {FakeGet, FakeRelease};
  vqtest::TempRoot root;
  MakeSampleData(root);
  StartOptions options{};
  gRuns = gReleases = 0;
  gNext = MODE_END;
  // Start-up with the launcher mode: the loop runs the fake module once and ends.
  EXPECT_EQ(GameRun(nullptr, &options, MODE_LAUNCHER), 0);
  EXPECT_EQ(gRuns, 1);
  EXPECT_EQ(gReleases, 1);
  EXPECT_FALSE(gCompiling);
  // A mode outside 1..5 ends the loop like mode 0; the switch "txt" reaches
  // the data tables before any module runs.
  gNext = 9;
  options.txt = 1;
  EXPECT_EQ(GameRun(nullptr, &options, MODE_LAUNCHER), 0);
  EXPECT_EQ(gRuns, 2);
  EXPECT_TRUE(gCompiling);
  DataTablesSetBinOnly(1);
  table[MODE_LAUNCHER] = saved;
}

TEST(GameMainDeathTest, EmptyRowsAreFatal) {
  vqtest::TempRoot root;
  MakeSampleData(root);
  ModuleEntry* table = GameGetModuleTable();
  StartOptions options{};
  EXPECT_EXIT(GameRun(nullptr, &options, MODE_SERVER), testing::ExitedWithCode(255), "failed at \\(307\\)");
  ModuleEntry saved = table[MODE_LAUNCHER];
  table[MODE_LAUNCHER] = {FakeGet, nullptr};
  EXPECT_EXIT(
      {
        OPEN_ARCHIVES_AT_EXIT_ARE_EXPECTED();
        GameRun(nullptr, &options, MODE_LAUNCHER);
      },
      testing::ExitedWithCode(255), "failed at \\(308\\)");
  table[MODE_LAUNCHER] = saved;
}

TEST(GameMain, CommandLineTextFromArguments) {
  char a0[] = "Game", a1[] = "-w", a2[] = "-name", a3[] = "Two Words";
  char* argv[] = {a0, a1, a2, a3};
  char out[64];
  GameBuildCommandLine(4, argv, out, sizeof(out));
  EXPECT_STREQ(out, "-w -name \"Two Words\"");
  GameBuildCommandLine(1, argv, out, sizeof(out));
  EXPECT_STREQ(out, "");
}

}  // namespace
