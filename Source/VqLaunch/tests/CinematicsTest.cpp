// The cinematics screen: which videos each progress level unlocks in both
// layouts, the localised paths and their fallback, the disc prompts, and
// the way back to the main menu.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Corbel/Src/SysInfo.h"
#include "LaunchFixture.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Cinematics.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinAux.h"

namespace {

class Cinematics : public launchtest::Toolkit {
 protected:
  void TearDown() override {
    SysSetExpansionInstalled(-1);
    KRegDeleteValue("Vharune II", AUX_VALUE_NAME, 0);
    Toolkit::TearDown();
  }
  // "1" for each enabled video button, "0" for each disabled one.
  static std::string Enabled() {
    std::string out;
    for (u32 k = 0; k < CinematicsButtonCount(); ++k) out += VqWinIsControlEnabled(CinematicsButton(k)) ? '1' : '0';
    return out;
  }
};

TEST_F(Cinematics, TheProgressLevelUnlocksTheVideosOfEitherLayout) {
  StartToolkit();
  const struct {
    int expansion;
    const char* value;  // null: no value yet
    const char* enabled;
  } cases[] = {
      {0, nullptr, "10000"},    {0, "2.7.11.4", "11000"},   {0, "2.7.11.16", "11111"},
      {0, "2.7.11.1", "11111"}, {1, nullptr, "1000000"},    {1, "2.7.11.8", "1111000"},
      // Bits 1, 4, 5 and 7: level 6, all but the expansion's ending.
      {1, "2.7.11.178", "1111110"}, {1, "2.7.11.1", "1111111"}, {1, "not numbers", "1000000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value ? c.value : "(none)") + (c.expansion ? " expansion" : " classic"));
    SysSetExpansionInstalled(c.expansion);
    KRegDeleteValue("Vharune II", AUX_VALUE_NAME, 0);
    if (c.value) KRegSaveString("Vharune II", AUX_VALUE_NAME, 0, c.value);
    CinematicsOpen();
    EXPECT_EQ(Enabled(), c.enabled);
    // A first visit leaves the default behind.
    char stored[64] = {};
    ASSERT_TRUE(KRegLoadString("Vharune II", AUX_VALUE_NAME, 0, stored, sizeof(stored)));
    // A value that does not parse counts as none: written afresh.
    if (!c.value || c.enabled == std::string("1000000") || c.enabled == std::string("10000")) {
      EXPECT_STREQ(stored, "2.7.11.34");
    }
    // Below the layout's last video the level is the count of those offered.
    const std::string offered = c.enabled, log = Log(), said = "Launcher: screen cinematics level ";
    const std::size_t last = log.rfind(said);
    ASSERT_NE(last, std::string::npos);
    if (offered.find('0') != std::string::npos)
      EXPECT_EQ(std::atoi(log.c_str() + last + said.size()), static_cast<int>(offered.find('0')));
  }
  EXPECT_EQ(Count(Log(), "Launcher: screen cinematics"), 9u);
}

TEST_F(Cinematics, APathMissingInTheLanguageFallsBack) {
  StartToolkit();
  ASSERT_EQ(VqWinArchivesOpenVideo(nullptr, 0), 1u);
  char path[260];
  VqWinLocalizedVideoPath("%s\\video\\%s\\vqintro%s.bik", "640x292", path, sizeof(path));
  EXPECT_STREQ(path, "DATA\\LOCAL\\video\\ENG\\vqintro640x292.bik");
  // English is language 0: its fallback is the other language of the set.
  VqWinLocalizedVideoPath("%s\\video\\%s\\nothing%s.bik", "640x146", path, sizeof(path));
  EXPECT_STREQ(path, "DATA\\LOCAL\\video\\CHI\\nothing640x146.bik");
  VqWinArchivesClose();
}

TEST_F(Cinematics, TheDiscPromptsAnswerByTheirButtons) {
  // The video prompt: OK (Enter), then cancel (Escape); the game prompt's
  // one button is OK.
  StartToolkit("at 300 key 13\nat 800 key 27\nat 1300 key 13\n");
  EXPECT_TRUE(CinematicsVideoDiscPrompt());
  EXPECT_EQ(MenuPopupControlCount(), 0u);
  EXPECT_FALSE(CinematicsVideoDiscPrompt());
  EXPECT_TRUE(CinematicsGameDiscPrompt());
}

TEST_F(Cinematics, ADisabledVideoDoesNothingAndEscapeGoesBack) {
  // The act 2 button's middle (262..534, 324..359), then Escape.
  StartToolkit("at 300 move 398 341\nat 310 ldown\nat 320 lup\nat 800 key 27\n");
  SysSetExpansionInstalled(0);
  CinematicsOpen();
  RunFor(600);
  EXPECT_EQ(Count(Log(), "Launcher: screen cinematics"), 1u);
  EXPECT_EQ(Count(Log(), "Launcher: screen main-menu"), 0u);
  RunFor(600);
  EXPECT_EQ(Count(Log(), "Launcher: screen main-menu"), 1u);
}

}  // namespace
