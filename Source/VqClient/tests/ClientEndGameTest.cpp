// How a game ends: the first end code kept for the end wait, the messages of
// the codes, the progression an ending gives, and the end-game screen's OK
// button, on the headless layer and the test clock.
#include <gtest/gtest.h>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "media/VqGfx.h"
#include "WorldKit.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// Drives the end of a game through state the client module keeps between calls: end code, end
// timer, completion, start options and the OK button. The base fixture resets that state around
// each test and turns on the test clock, so a sleep moves the time the timers read. The derived
// fixtures add a window and the end screen's input table, one on a memory renderer, the other on
// the sample kit's data. Input then passes through ClientWindowProc to the handlers, whose result
// the tests read back.
class ClientEndGame : public testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientClearEndTimer();
  }
  void TearDown() override {
    ClientClearEndTimer();
    ClientResetSettings();
    PlatMsgReset();
    PlatTestClockEnable(false);
  }
};

TEST_F(ClientEndGame, TheFirstCodeStaysUntilTheEndWaitHasRunOut) {
  // Set beforehand to show that ending a game with a code withdraws the request to quit the
  // program.
  ClientSetQuitProgram(1);
  ClientEndGameWithCode(7);
  EXPECT_EQ(ClientGetEndCode(), 7u);
  EXPECT_EQ(ClientGetQuitProgram(), 0u);
  EXPECT_TRUE(ClientIsGameEnding());
  // The wait lasts 2500: at 2499 code 8 is still turned away and does not restart the timer, and
  // one step later the timer has run out.
  PlatSleep(2499);
  ClientEndGameWithCode(8);
  EXPECT_EQ(ClientGetEndCode(), 7u);
  EXPECT_TRUE(ClientIsEndTimerRunning());
  PlatSleep(1);
  EXPECT_FALSE(ClientIsEndTimerRunning());
  // Once the wait is over a new code is taken, but 40 is kept as 9; the message table likewise
  // gives both 5372.
  ClientEndGameWithCode(40);
  EXPECT_EQ(ClientGetEndCode(), 9u);

  // A pending ending keeps the end screens for itself.
  ClientClearEndTimer();
  ClientSetExpansionEndingPending(1);
  ClientEndGameWithCode(6);
  EXPECT_FALSE(ClientIsEndTimerRunning());
  ClientClearEndTimer();
  ClientSetGameCompleted();
  ClientEndGameWithCode(6);
  EXPECT_FALSE(ClientIsEndTimerRunning());
}

TEST_F(ClientEndGame, EachCodeNamesItsMessage) {
  struct Case {
    u32 code;
    BOOL expansion;
    // Only some codes depend on the expansion flag: 20 goes from 5364 to 21794 and 21 from 5363 to
    // 21793. Different codes may share a text, as 5 and 28 do.
    u16 id;
  } cases[] = {
      {0, 0, 5365},  {5, 0, 5371},  {6, 0, 5370},  {7, 0, 5357},   {9, 0, 5372},   {19, 0, 5360},
      {20, 0, 5364}, {21, 0, 5363}, {20, 1, 21794}, {21, 1, 21793}, {22, 1, 5362}, {25, 0, 10101},
      {28, 0, 5371}, {40, 0, 5372},
  };
  for (const Case& c : cases) EXPECT_EQ(ClientEndMessageId(c.code, c.expansion), c.id) << c.code << " " << c.expansion;
}

TEST_F(ClientEndGame, TimersRunOutAndClearThemselves) {
  ClientTimer timer = {static_cast<u32>(PlatTestClockNow()), 100};
  EXPECT_TRUE(ClientTimerRunning(&timer));
  EXPECT_FALSE(ClientTimerExpired(&timer));
  PlatSleep(100);
  EXPECT_TRUE(ClientTimerExpired(&timer));
  // ClientTimerExpired is more than a query: the call that finds the time over also zeroes the
  // timer, after which it keeps answering true while ClientTimerRunning answers false.
  EXPECT_EQ(timer.start, 0u);
  EXPECT_EQ(timer.duration, 0u);
  EXPECT_FALSE(ClientTimerRunning(&timer));
  EXPECT_TRUE(ClientTimerExpired(&timer));  // a cleared timer counts as run out
}

TEST_F(ClientEndGame, TheExpansionEndingSetsTheProgressionAndMaySkipTheScreen) {
  struct Case {
    u8 difficulty;
    u32 progression;
    BOOL shown;
    // Depends on the difficulty alone, 4 * difficulty + 5, whatever the character had before. The
    // old progression decides only whether the screen is shown: on difficulty 0 a value of 4 shows
    // it, 8 and 12 skip it.
    u32 next;
  } cases[] = {
      {0, 12, 0, 5}, {0, 8, 0, 5}, {0, 4, 1, 5}, {1, 12, 0, 9}, {1, 8, 1, 9}, {2, 12, 1, 13}, {2, 0, 1, 13},
  };
  for (const Case& c : cases) {
    // The other status bits (hardcore, expansion) stay.
    const u16 status = static_cast<u16>((c.progression << 8) | 0x24);
    // Neither 0 nor 1, so a call that leaves the output unwritten fails the check.
    BOOL shown = 2;
    const u16 after = ClientExpansionEndStatus(c.difficulty, status, &shown);
    EXPECT_EQ(shown, c.shown) << int(c.difficulty) << " " << c.progression;
    EXPECT_EQ(ClientProgression(after), c.next) << int(c.difficulty) << " " << c.progression;
    // The mask drops bits 8 to 12, which hold the progression: a status of 0x0C24 is progression
    // 12 over the kept bits 0x24.
    EXPECT_EQ(after & 0xE0FF, 0x24) << int(c.difficulty);
  }
}

TEST_F(ClientEndGame, CompletingTheGameGivesTheDifficultysProgression) {
  StartOptions options{};
  startfields::SetCharacterStatus(&options, 0x0024);
  // The module keeps this pointer and writes the new status through it, so the local options must
  // outlive its use; the null at the end of the test detaches them.
  ClientSetStartOptions(&options);
  for (u8 d : {0, 1, 2}) {
    ClientClearEndTimer();
    ClientSetDifficulty(d);
    ClientSetGameCompleted();
    EXPECT_TRUE(ClientIsGameCompleted());
    // Gives 4, 8 and 12, each one below what the expansion ending sets for the same difficulty.
    EXPECT_EQ(ClientProgression(startfields::CharacterStatus(&options)), 4u * (d + 1u));
    EXPECT_EQ(startfields::CharacterStatus(&options) & 0xE0FF, 0x24);
  }
  ClientSetStartOptions(nullptr);
}

class ClientEndGameScreen : public ClientEndGame {
 protected:
  // The base goes first, since the layer must be headless before a window is created. The input
  // table needs the window's handle and so comes last.
  void SetUp() override {
    ClientEndGame::SetUp();
    vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
    ASSERT_EQ(VqGfxInitialize(nullptr, ClientWindowProc, 1, 1), 1u);
    ASSERT_NE(VqGfxCreateWindow(1, 0), 0u);
    m_window = VqGfxGetWindow();
    ClientSetMainWindowForTest(m_window);
    GetScreenSize(&m_width, &m_height);
    RegisterHandlerTable(m_window, EndGameScreenInputTable, END_SCREEN_INPUT_ROWS);
  }
  void TearDown() override {
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    VqGfxDestroyWindow();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    ClientEndGame::TearDown();
  }
  // The screen reads the cursor module's mouse position.
  void Send(u32 message, i32 x, i32 y, PlatLParam lparam = 0) {
    ClientSetMousePos(x, y);
    ClientWindowProc(m_window, message, 0, lparam);
  }
  PlatHwnd m_window = 0;
  i32 m_width = 0, m_height = 0;
};

TEST_F(ClientEndGameScreen, OkConfirmsOnAReleaseInsideTheButtonOrAFreshKey) {
  // The button's box includes its edges: 97 pixels wide and 33 high. On a 640 x 480 screen it
  // spans x 272 to 368 and y 368 to 400.
  const i32 cx = m_width / 2, bottom = m_height - 80, top = m_height - 112;
  struct Case {
    const char* what;
    i32 pressX, pressY, releaseX, releaseY;
    // The two are independent: pressed follows the point of the press, confirmed only the point of
    // the release. Hence the last row confirms without ever having shown the button pressed.
    BOOL pressed, confirmed;
  } cases[] = {
      {"inside", cx, bottom, cx, bottom, 1, 1},
      {"corners", cx - 48, top, cx + 48, bottom, 1, 1},
      {"released outside", cx, bottom, cx + 49, bottom, 1, 0},
      {"pressed outside, released inside", cx, top - 1, cx, top, 0, 1},
  };
  for (const Case& c : cases) {
    ClientClearEndTimer();
    for (u32 down : {PLAT_WM_LBUTTONDOWN, PLAT_WM_RBUTTONDOWN}) {
      // Clears the confirmation too; otherwise the left button's result would still stand when the
      // right one is tried.
      ClientClearEndTimer();
      Send(down, c.pressX, c.pressY);
      EXPECT_EQ(ClientEndScreenOkPressed(), c.pressed) << c.what;
      // Relies on each button's up message being numbered one above its down message, as in Win32.
      Send(down + 1, c.releaseX, c.releaseY);
      EXPECT_EQ(ClientEndScreenOkPressed(), 0) << c.what;
      EXPECT_EQ(ClientEndScreenOkConfirmed(), c.confirmed) << c.what;
    }
  }
  // A key still held from the game repeats with bit 30: no confirmation.
  ClientClearEndTimer();
  Send(PLAT_WM_KEYDOWN, 0, 0, static_cast<PlatLParam>(1u << 30));
  EXPECT_EQ(ClientEndScreenOkConfirmed(), 0);
  Send(PLAT_WM_KEYDOWN, 0, 0, 1);
  EXPECT_EQ(ClientEndScreenOkConfirmed(), 1);
}

TEST_F(ClientEndGameScreen, TheCompletedGamesScreenRunsUntilOkAndSendsTheModuleBack) {
  // The window starts with the game's own table, so the posted keys can confirm only if
  // ClientRunEndScreens puts the end screen's handlers in place itself.
  UnregisterHandlerTable(m_window, EndGameScreenInputTable, END_SCREEN_INPUT_ROWS);
  RegisterHandlerTable(m_window, GameInputTable, GAME_INPUT_ROWS);
  ClientSetGameCompleted();
  ClientSetQuitProgram(1);
  // The screen follows the classic ending's cinematic; with direct file access
  // its missing video archive asks for no disc, so the keys reach the screen.
  FileSystemStart(1, 0);
  // Both keys are queued in advance because the call below does not return until OK is confirmed.
  // The first is a held key's repeat and is ignored; the second ends the screen.
  PlatPostMessage(m_window, PLAT_WM_KEYDOWN, 0, static_cast<PlatLParam>(1u << 30));
  PlatPostMessage(m_window, PLAT_WM_KEYDOWN, 0, 1);
  // The present count runs on across tests, so only its growth means anything.
  const u32 presents = vqgfxtest::MemoryPresentCount();
  EXPECT_TRUE(ClientRunEndScreens());
  FileSystemStart(0, 0);
  EXPECT_TRUE(ClientEndScreenOkConfirmed());
  EXPECT_EQ(ClientGetQuitProgram(), 0u);
  EXPECT_GT(vqgfxtest::MemoryPresentCount(), presents);
  // The classic screen is 640 x 480.
  GetScreenSize(&m_width, &m_height);
  EXPECT_EQ(m_width, 640);
  EXPECT_EQ(m_height, 480);
}

// The same screens over the sample kit, its texts and pictures, drawn by the
// windowed software renderer.
class ClientEndGameKit : public ClientEndGame {
 protected:
  static void SetUpTestSuite() { vqtest::WorldKit::OpenKit(true); }
  static void TearDownTestSuite() { vqtest::WorldKit::CloseKit(); }
  void SetUp() override {
    ClientEndGame::SetUp();
    ASSERT_EQ(VqGfxInitialize(nullptr, ClientWindowProc, 1, 1), 1u);
    ASSERT_NE(VqGfxCreateWindow(1, 0), 0u);
    ClientSetMainWindowForTest(VqGfxGetWindow());
    RegisterHandlerTable(VqGfxGetWindow(), EndGameScreenInputTable, END_SCREEN_INPUT_ROWS);
  }
  void TearDown() override {
    KMsgUnregisterAllWindows();
    ClientSetMainWindowForTest(0);
    VqGfxDestroyWindow();
    VqGfxShutdown();
    ClientEndGame::TearDown();
  }
};

TEST_F(ClientEndGameKit, EveryEndCodeHasItsMessage) {
  for (u32 code = 0; code <= CLIENT_END_CODE_MAX; ++code) {
    const char16_t* text = StringTableGetString(ClientEndMessageId(code, 0));
    // An assertion that stops the test, because the next line reads through the pointer.
    ASSERT_NE(text, nullptr) << code;
    EXPECT_NE(text[0], u'\0') << "end code " << code;
  }
  for (u16 id = 5098; id <= 5102; ++id) EXPECT_NE(StringTableGetString(id)[0], u'\0') << id;
}

TEST_F(ClientEndGameKit, TheEndGameScreenDrawsThePictureAndTheButtonUntilOk) {
  ClientSetGameCompleted();
  // Past the palette's fade in.
  for (u32 i = 0; i < 64; ++i) ASSERT_EQ(EndGameScreen(i), 0u);
  std::vector<u8> rgb;
  u32 w = 0, h = 0;
  ASSERT_TRUE(PlatDisplayLastPresented(&rgb, &w, &h));
  // Pixels are three bytes each, row after row: in a 640 wide picture (272, 385) starts at byte
  // (385 * 640 + 272) * 3 = 740016.
  auto at = [&](u32 x, u32 y) { return std::vector<u8>(&rgb[(y * w + x) * 3], &rgb[(y * w + x) * 3] + 3); };
  // The picture, and the button's left rim (index 1) beside its label.
  EXPECT_NE(at(300, 150), std::vector<u8>(3, 0));
  // The expected colour comes from the kept palette, so it matches only once the fade has reached
  // full strength.
  const PaletteEntry& rim = VqGfxGetKeptPalette()[1];
  EXPECT_EQ(at(w / 2 - 48, h - 95), (std::vector<u8>{rim.red, rim.green, rim.blue}));
  ClientWindowProc(VqGfxGetWindow(), PLAT_WM_KEYDOWN, 0, 1);
  // The screen returns 0 while it waits and 1 on the first call after the fresh key.
  EXPECT_EQ(EndGameScreen(64), 1u);
}

}  // namespace
