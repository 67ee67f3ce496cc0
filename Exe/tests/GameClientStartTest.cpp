// The client modes' start and end in the module loop: the game log under the
// LOG option, the language library around the run, and the failed start
// without a library.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Corbel/Src/GameLog.h"
#include "Corbel/Src/LangLib.h"
#include "Exe/GameMain.h"
#include "Exe/Options.h"
#include "Platform/PlatMsgBox.h"
#include "Corbel/Src/SysInfo.h"
#include "VqClient/CORE/ClientAppliers.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqGame/GAME/Game.h"
#include "VqTest.h"

namespace {

struct Seen {
  int runs = 0;
  bool language = false;
  bool logOpen = false;
};
Seen gSeen;
std::string gLog;

u32 ClientRunStub(StartOptions*) {
  ++gSeen.runs;
  gSeen.language = LanguageResourceIsLoaded();
  gSeen.logOpen = vqtest::Exists(gLog);
  return MODE_END;
}
ModuleInterface gClient = {ClientRunStub};
ModuleInterface* ClientGet(void*) { return &gClient; }
void ClientRelease() {}

class ClientStart : public testing::Test {
 protected:
  void SetUp() override {
    vqtest::RunResult made = vqtest::RunProgram({vqtest::BinDir() + "/vqdata", "make", m_root.Install()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    SysFillSystemInfo();  // the renderer and the codec size themselves by it
    m_saved = GameGetModuleTable()[MODE_EXPAND];
    GameGetModuleTable()[MODE_EXPAND] = {ClientGet, ClientRelease};
    gSeen = Seen();
    gLog = m_root.Path() + "/state/" + GAME_LOG_FILE_NAME;
    PlatSetMessageBoxQuiet(true);
  }
  void TearDown() override {
    GameGetModuleTable()[MODE_EXPAND] = m_saved;
    PlatSetMessageBoxQuiet(false);
  }
  vqtest::TempRoot m_root;
  ModuleEntry m_saved{};
};

TEST_F(ClientStart, TheLogOptionKeepsTheGameLogAndTheLibraryIsLoadedForTheRun) {
  StartOptions options{};
  options.log = 1;
  EXPECT_EQ(GameRun(nullptr, &options, MODE_EXPAND), 0);
  EXPECT_EQ(gSeen.runs, 1);
  EXPECT_TRUE(gSeen.language);
  EXPECT_TRUE(gSeen.logOpen);
  EXPECT_FALSE(LanguageResourceIsLoaded());
  std::string text = vqtest::ReadText(gLog);
  EXPECT_NE(text.find("\tLog Started\n"), std::string::npos) << text;
  EXPECT_NE(text.find("PROFILING DUMP FREQUENCY"), std::string::npos) << text;
  EXPECT_NE(text.find("FUNCTION:                  Com Path Step, TIME            0, COUNT     0\n"), std::string::npos)
      << text;
}

TEST_F(ClientStart, WithoutTheLogOptionNoGameLogIsMade) {
  StartOptions options{};
  EXPECT_EQ(GameRun(nullptr, &options, MODE_EXPAND), 0);
  EXPECT_EQ(gSeen.runs, 1);
  EXPECT_FALSE(vqtest::Exists(gLog));
}

TEST_F(ClientStart, WithoutALanguageLibraryTheClientDoesNotRun) {
  std::string box;
  PlatSetMessageBoxScript([&box](const std::string& text, const std::string&, u32) {
    box = text;
    return 0;
  });
  std::remove((m_root.Install() + "/Vq.LNG").c_str());
  StartOptions options{};
  EXPECT_EQ(GameRun(nullptr, &options, MODE_EXPAND), 0);
  PlatSetMessageBoxScript(nullptr);
  EXPECT_EQ(gSeen.runs, 0);
  EXPECT_EQ(box, "Unable to start LNG manager.");
}

}  // namespace

namespace {

// The option table's parse reaches the client's appliers: the last class
// flag, the act counted from 1 and the name cut to the client's 15 characters.
TEST(ClientStartOptions, TheCommandLineReachesTheAppliersThroughTheOptionTable) {
  ClientResetSettings();
  StartOptions o{};
  OptionsParseCommandLine("-ama -bar -act 5 -name abcdefghijklmnopqrst -serverip 0 -gatherhallip 0", &o);
  ASSERT_EQ(ApplyStartupSettings(&o), 1u);
  EXPECT_EQ(ClientGetSettings().characterClass, 4);
  EXPECT_EQ(SrvGetStartAct(), 4);
  EXPECT_STREQ(ClientGetSettings().userName, "abcdefghijklmno");
  ClientResetSettings();
  SrvSetStartAct(0);
}

}  // namespace
