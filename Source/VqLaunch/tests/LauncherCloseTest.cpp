// Every screen and popup the launcher opens without a network leaves again by
// Escape and by its close button (Exit, Cancel, Back, No, OK of a notice),
// the key and the click going through SDL's event queue as a player's do.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "LaunchFixture.h"
#include "Platform/PlatWindowLocal.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqGame/PLAYER/PlrSave2.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchStartFields.h"

namespace {

namespace fs = std::filesystem;

// The scripted steps that reach a screen, and a press of its close button or
// of Escape at 1500 ms; the window is closed at 2500 ms.
std::string Click(u32 at, i32 x, i32 y) {
  const std::string t = std::to_string(at);
  return "at " + t + " move " + std::to_string(x) + " " + std::to_string(y) + "\nat " + std::to_string(at + 10) +
         " ldown\nat " + std::to_string(at + 20) + " lup\n";
}
const std::string kEscape = "at 1500 key 27\nat 1510 keyup 27\n";
const std::string kSecondEscape = "at 2000 key 27\nat 2010 keyup 27\n";
const std::string kDown = "at 800 key 40\nat 810 keyup 40\n";

struct Case {
  const char* name;
  bool firstRun;   // the title first
  bool saved;      // a character "Hero" in the save folder
  u32 flags;       // its save's flags
  std::string reach;
  std::string leave;
  const char* screens;  // every screen the run opened, in order
  bool endsAtOnce;      // the leave ends the launcher itself
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The buttons' middles, from their rows' rectangles.
constexpr i32 kSinglePlayer[2] = {400, 207};
const std::string kToSelection = Click(500, kSinglePlayer[0], kSinglePlayer[1]);
const std::string kToOther = Click(500, 400, 315);

const Case kCases[] = {
    {"TitleByEscape", true, false, 0, "", kEscape, "logo title main-menu", false},
    {"MainMenuByEscape", false, false, 0, "", kEscape, "main-menu", true},
    {"MainMenuByExitGame", false, false, 0, "", Click(1500, 400, 550), "main-menu", true},
    {"OtherMultiplayerByEscape", false, false, 0, kToOther, kEscape, "main-menu other-multiplayer main-menu", false},
    {"OtherMultiplayerByCancel", false, false, 0, kToOther, Click(1500, 400, 550),
     "main-menu other-multiplayer main-menu", false},
    {"GatewayChoiceByEscape", false, false, 0, Click(500, 300, 278), kEscape, "main-menu gateways main-menu", false},
    {"GatewayChoiceByOk", false, false, 0, Click(500, 300, 278), Click(1500, 329, 522), "main-menu gateways main-menu",
     false},
    {"CreditsByEscape", false, false, 0, Click(500, 330, 515), kEscape, "main-menu credits main-menu", false},
    {"CinematicsByEscape", false, false, 0, Click(500, 470, 515), kEscape, "main-menu cinematics main-menu", false},
    {"TcpIpByEscape", false, false, 0, kToOther + Click(800, 400, 332), kEscape,
     "main-menu other-multiplayer tcpip other-multiplayer", false},
    {"OnlineNoticeByEscape", false, false, 0, Click(500, 400, 248), kEscape, "main-menu logon main-menu connecting main-menu",
     false},
    {"SelectionByEscape", false, true, 0, kToSelection, kEscape, "main-menu char-select main-menu", false},
    {"SelectionByExit", false, true, 0, kToSelection, Click(1500, 97, 554), "main-menu char-select main-menu", false},
    // Without a saved character Single Player opens the creation at once;
    // leaving it shows the (empty) selection.
    {"CreationByEscape", false, false, 0, kToSelection, kEscape, "main-menu char-create char-select", false},
    {"CreationByBack", false, false, 0, kToSelection, Click(1500, 97, 554), "main-menu char-create char-select", false},
    // A popup of the selection closes alone and keeps the character: only a
    // second Escape leaves the selection. Down selects the saved character.
    {"DeletePopupByEscape", false, true, 0, kToSelection + kDown + Click(1000, 257, 554), kEscape + kSecondEscape,
     "main-menu char-select main-menu", false},
    {"DeletePopupByNo", false, true, 0, kToSelection + kDown + Click(1000, 257, 554),
     Click(1500, 319, 382) + kSecondEscape, "main-menu char-select main-menu", false},
    {"DifficultyPopupByEscape", false, true, 0x400, kToSelection + kDown + "at 1000 key 13\nat 1010 keyup 13\n",
     kEscape + kSecondEscape, "main-menu char-select main-menu", false},
    // A dead hardcore character's notice leads back into the selection.
    {"DeadHardcoreNoticeByEscape", false, true, 0x0C, kToSelection + kDown + "at 1000 key 13\nat 1010 keyup 13\n",
     kEscape + kSecondEscape, "main-menu char-select char-select main-menu", false},
    {"DeadHardcoreNoticeByOk", false, true, 0x0C, kToSelection + kDown + "at 1000 key 13\nat 1010 keyup 13\n",
     Click(1500, 400, 382) + kSecondEscape, "main-menu char-select char-select main-menu", false},
};

// Whether the window's close was delivered: a launcher that ended before it
// ended by the press.
bool gCloseDelivered = false;
void NoteDelivery(const PlatInputEvent& e) {
  if (e.kind == PLAT_INPUT_CLOSE) gCloseDelivered = true;
}

class LauncherClose : public launchtest::FrontEnd, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    // The window is SDL's, so the script's input goes through its queue.
    PlatLayerSetHeadless(false);
    fs::remove_all(SaveFolder());
    LaunchSetPlayPath(LAUNCH_PLAY_SINGLE);
    gCloseDelivered = false;
    PlatInputSetDeliveryHook(NoteDelivery);
  }
  void TearDown() override {
    PlatInputSetDeliveryHook(nullptr);
    FrontEnd::TearDown();
    PlatLayerSetHeadless(true);
  }
};

TEST_P(LauncherClose, EscapeAndTheCloseButtonLeaveIt) {
  const Case& c = GetParam();
  StartOptions options{};
  std::snprintf(options.name, sizeof(options.name), "Hero");
  launchfields::SetShownLogo(&options, c.firstRun ? 0 : 1);
  if (c.saved) {
    const std::vector<u8> image = PlrSaveNewCharacterImage(0, "Hero", c.flags);
    fs::create_directories(SaveFolder());
    ASSERT_TRUE(PlrSaveWriteFile("Hero", image.data(), static_cast<u32>(image.size())));
  }
  Start(c.reach + c.leave + "at 2500 close\n");
  ASSERT_NE(platwin::SdlWindowOf(sgtWindowData.mainWindow), nullptr) << "no SDL window: the input would not go through SDL";
  EXPECT_EQ(LaunchRun(&options), 0u);
  const bool closed = gCloseDelivered;
  Stop();
  const std::string log = Log();
  EXPECT_EQ(launchtest::LauncherScreens(log), c.screens) << log;
  EXPECT_EQ(!closed, c.endsAtOnce) << (closed ? "the window's close ended it" : "it ended before the close") << "\n"
                                   << log;
  EXPECT_EQ(log.find("Launcher: chosen "), std::string::npos) << log;
  if (c.saved) {
    EXPECT_TRUE(fs::exists(PlrSaveFilePath("Hero"))) << "the character is gone";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLauncherScreen, LauncherClose, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
