// The client module's state loop, its result, its queue and its command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "Tessel/KReg.h"
#include "VqTest.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "net/SRC/Client.h"

namespace {

// Every line the state loop reports lands here through the event sink. SetUp empties it, so a test
// compares only its own run.
std::vector<std::string> gEvents;
void Note(const char* line) { gEvents.emplace_back(line); }

// Popping an empty queue halts the client, so this handler works only when an earlier state has
// queued the next one. The walk test shows that the start state does so.
i32 Connect() { return ClientStateQueuePop(); }
// The queued SHUTDOWN is not meant for this handler's own successor. The loop goes to LEAVE first,
// and Leave pops SHUTDOWN as its result.
i32 Session() {
  ClientStateQueuePush(CLIENT_STATE_SHUTDOWN);
  return CLIENT_STATE_LEAVE;
}
i32 Leave() { return ClientStateQueuePop(); }
i32 Returns0() { return 0; }
i32 Returns7() { return 7; }
// Five queued states fit, as the first-in-first-out test shows, so the halt is expected at the
// sixth push and the return is not reached.
i32 PushesSix() {
  for (int i = 0; i < 6; ++i) ClientStateQueuePush(CLIENT_STATE_LEAVE);
  return CLIENT_STATE_DONE;
}

// Puts short handlers in place of the connect, session and leave states, so the loop runs to its
// end without a server or a game. Start and shutdown keep their own code.
class ClientModule : public testing::Test {
 protected:
  void SetUp() override {
    gEvents.clear();
    ClientSetEventSink(Note);
    ClientSetStateHandler(CLIENT_STATE_CONNECT, Connect);
    ClientSetStateHandler(CLIENT_STATE_SESSION, Session);
    ClientSetStateHandler(CLIENT_STATE_LEAVE, Leave);
  }
  void TearDown() override {
    // Handlers, sink and queue outlive a test. Clearing every state also removes whatever a test
    // put over the three set above.
    for (i32 s = 0; s < CLIENT_STATE_COUNT; ++s) ClientSetStateHandler(s, nullptr);
    ClientSetEventSink(nullptr);
    ClientStateQueueClear();
  }
};

TEST_F(ClientModule, TheResultFollowsTheQuitFlagAndTheGameType) {
  // Indexed by game type: types 2, 3, 6 and 7 give 3 and the other seven give 4. With the quit
  // flag set the type no longer matters and the result is 0.
  const u32 withoutQuit[11] = {4, 4, 3, 3, 4, 4, 3, 3, 4, 4, 4};
  for (u32 type = 0; type <= 10; ++type) {
    EXPECT_EQ(ClientResultMode(1, type), 0u) << type;
    EXPECT_EQ(ClientResultMode(0, type), withoutQuit[type]) << type;
  }
}

TEST_F(ClientModule, EveryGameWalksStartConnectSessionLeaveShutdown) {
  ClientRunStateLoop();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"state 3", "state 5", "state 2", "state 6", "state 4", "state 1"}));
  EXPECT_EQ(ClientStateQueueCount(), 0u);
  EXPECT_EQ(ClientGetQuitProgram(), 1u);
}

TEST_F(ClientModule, ResultsOutsideTheStatesAndAFullQueueHalt) {
  struct Case {
    const char* what;
    ClientStateHandler handler;
  };
  const Case cases[] = {{"0", Returns0}, {"7", Returns7}, {"a sixth queued state", PushesSix}};
  for (const Case& c : cases) {
    // Only the session handler changes, so the loop still has to come through start and connect
    // before it meets the bad result.
    ClientSetStateHandler(CLIENT_STATE_SESSION, c.handler);
    // The death check runs the loop in a child process, so the halted run leaves this process's
    // queue and states as they were for the next case. The empty pattern accepts whatever is
    // printed.
    EXPECT_DEATH(ClientRunStateLoop(), "") << c.what;
  }
  // Popping an empty queue halts too.
  ClientStateQueueClear();
  EXPECT_DEATH(ClientStateQueuePop(), "");
}

TEST_F(ClientModule, TheQueueIsFirstInFirstOut) {
  // The order is neither rising nor falling, so a stack, which would give 3, 5, 6, 4, 2, and a
  // sorted queue would both fail.
  for (i32 s : {2, 4, 6, 5, 3}) ClientStateQueuePush(s);
  for (i32 s : {2, 4, 6, 5, 3}) EXPECT_EQ(ClientStateQueuePop(), s);
}

// Boxes are kept quiet so that a help box cannot stop the run. The help count and the settings are
// process-wide and are reset before each test.
class ClientModuleCommandLine : public testing::Test {
 protected:
  void SetUp() override {
    PlatSetMessageBoxQuiet(true);
    ClientResetHelpShown();
    ClientResetSettings();
  }
  void TearDown() override {
    PlatSetMessageBoxQuiet(false);
    ClientResetSettings();
  }
  vqtest::TempRoot m_root;
};

StartOptions Plain() {
  StartOptions o{};
  std::snprintf(o.serverIp, sizeof(o.serverIp), "0");
  std::snprintf(o.gatherhallIp, sizeof(o.gatherhallIp), "0");
  std::snprintf(o.name, sizeof(o.name), "0");
  return o;
}

// The client's own switches come from the stored default command line.
void StoreDefault(const char* line) { KRegSaveString("Vharune II", "Default Command Line", 0, line); }

TEST_F(ClientModuleCommandLine, ModeGameStillStartsInState3AndNoNameBecomesTheUsers) {
  StoreDefault("-mode Game");
  StartOptions o = Plain();
  ASSERT_EQ(ClientParseCommandLine(&o), 1u);
  EXPECT_EQ(ClientGetCurrentState(), CLIENT_STATE_SESSION);
  EXPECT_NE(ClientGetSettings().userName[0], 0);
  EXPECT_EQ(ClientGetHelpShownCount(), 0u);
  // DONE from the first state ends the loop at once, so no later state runs. The current state
  // then reads START, although parsing had left it at SESSION.
  ClientSetStateHandler(CLIENT_STATE_START, []() -> i32 { return CLIENT_STATE_DONE; });
  ClientRunStateLoop();
  EXPECT_EQ(ClientGetCurrentState(), CLIENT_STATE_START);
  // This fixture's TearDown leaves state handlers alone, so the test has to remove its own.
  ClientSetStateHandler(CLIENT_STATE_START, nullptr);
}

TEST_F(ClientModuleCommandLine, TheHelpBoxShowsAtMostOnceARun) {
  struct Case {
    const char* line;
    u32 shown;
  };
  // Three help switches on one line still count as one box. A mode that is not accepted brings up
  // the same box, while "-set" shows none.
  const Case cases[] = {{"-? -h -help", 1}, {"-mode Lobby", 1}, {"-set x", 0}};
  for (const Case& c : cases) {
    // Without the reset the count of 1 from the first line would carry over, hiding a missing box
    // in the second case and failing the third, which expects 0.
    ClientResetHelpShown();
    StoreDefault(c.line);
    StartOptions o = Plain();
    ClientParseCommandLine(&o);
    EXPECT_EQ(ClientGetHelpShownCount(), c.shown) << c.line;
  }
  // The user the help is kept from never sees it; a name that only starts
  // like it does.
  const char* user = std::getenv("USER");
  // Copied because setenv below may invalidate the pointer that getenv returned.
  const std::string saved = user ? user : "";
  for (const char* name : {"zavev", "zavevx"}) {
    setenv("USER", name, 1);
    ClientResetHelpShown();
    StoreDefault("-?");
    StartOptions o = Plain();
    ClientParseCommandLine(&o);
    EXPECT_EQ(ClientGetHelpShownCount(), std::string(name) == "zavev" ? 0u : 1u) << name;
  }
  // A variable that was not set at all is removed again rather than left behind as an empty one.
  if (user) setenv("USER", saved.c_str(), 1); else unsetenv("USER");
  StoreDefault("-set x");
  StartOptions again = Plain();
  ClientParseCommandLine(&again);
  // "-set" stored its value as the next default line.
  char stored[64] = {};
  ASSERT_TRUE(KRegLoadString("Vharune II", "Default Command Line", 0, stored, sizeof(stored)));
  EXPECT_STREQ(stored, "x");
}

// A character file this machine's server could not write: told in an error
// box once the game has ended, with the server's text; nothing more after.
TEST_F(ClientModuleCommandLine, FailedSaveToldInABoxAtTheEnd) {
  std::vector<std::string> boxes;
  // The script holds a reference to the local list, so it is taken out again before the results
  // are checked and the list goes away.
  PlatSetMessageBoxScript([&](const std::string& text, const std::string&, u32 style) {
    boxes.push_back(text);
    EXPECT_EQ(style & PLAT_MB_ICONERROR, u32{PLAT_MB_ICONERROR});
    return 0;
  });
  // Takes away any failure an earlier test left pending; otherwise the first call below would show
  // a box for it.
  PlrSaveTakeFailure(nullptr, 0);
  ClientTellFailedSave(false);
  EXPECT_TRUE(boxes.empty()) << "every write worked";
  const std::string folder = m_root.Path() + "/saves", file = folder + "/Hero.vqs";
  // Makes a folder under the very name the save file needs, so the write is bound to fail whatever
  // rights the user has.
  ASSERT_TRUE(std::filesystem::create_directories(file));
  PlrSaveSetFolder(folder);
  const u8 image[4] = {1, 2, 3, 4};
  EXPECT_FALSE(PlrSaveWriteFile("Hero", image, sizeof(image)));
  PlrSaveSetFolder("");
  ClientTellFailedSave(false);
  // Telling a failure uses it up. The second call finds nothing, which is why just one box is
  // expected.
  ClientTellFailedSave(false);
  PlatSetMessageBoxScript({});
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Hero could not be saved: " + file + " is a folder.");
}

TEST_F(ClientModuleCommandLine, AnActOutside0To5StopsTheRun) {
  StartOptions o{};
  // 6 is the first value past the upper end. The refusal shows both in the result 0 and in the
  // text on stderr, so the capture has to start before the parse.
  o.act = 6;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ClientParseCommandLine(&o), 0u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("ACT 6"), std::string::npos);
}

TEST_F(ClientModuleCommandLine, TheCommitTestTouchesEveryPageAndGivesTheBlockBack) {
  EXPECT_EQ(ClientCommitTest(), 1u);
}

}  // namespace


namespace {

// The waits are timed on the test clock. TearDown closes the connection and clears the end timer
// before that clock is switched off.
class ClientModuleWaits : public testing::Test {
 protected:
  void SetUp() override {
    PlatTestClockEnable(true);
    ClientResetSettings();
    ClientClearEndTimer();
  }
  void TearDown() override {
    NetClientClose();
    ClientClearEndTimer();
    ClientSetConnectFailed(0);
    ClientResetSettings();
    PlatTestClockEnable(false);
  }
};

TEST_F(ClientModuleWaits, AJoinWithoutTheServersWordEndsWithCode6After10000Ms) {
  // An in-process start nobody answers: the connection is up, 0xAF never comes.
  NetClientStart(NET_MODE_LOCAL, nullptr);
  const u64 start = PlatTestClockNow();
  // The join limit counts from this moment, so it has to be set before the pump starts.
  ClientSetConnectStartTime(static_cast<u32>(start));
  EXPECT_EQ(PumpMessages(ClientJoinWait), 1u);
  const u64 waited = PlatTestClockNow() - start;
  // The limit has to be passed, not just reached: at 10000 ms the wait still goes on. The upper
  // bound leaves less than 10 ms for the polling step.
  EXPECT_GT(waited, 10000u);
  EXPECT_LT(waited, 10010u);
  EXPECT_EQ(ClientGetEndCode(), 6u);
  EXPECT_EQ(ClientGetConnectFailed(), 1u);
  EXPECT_EQ(ClientIsConnected(), 0u);
  // The end wait that follows the session takes the end timer's 2500 ms.
  const u64 endStart = PlatTestClockNow();
  // The test starts no end timer itself and SetUp cleared any old one, so the 2500 ms come from
  // the code under test.
  PumpMessages(ClientEndWait);
  EXPECT_GE(PlatTestClockNow() - endStart, 2500u);
  EXPECT_LT(PlatTestClockNow() - endStart, 2520u);
  EXPECT_EQ(ClientIsEndTimerRunning(), 0);
}

TEST_F(ClientModuleWaits, TheServersConnectionMessageEndsTheJoinWait) {
  NetClientStart(NET_MODE_LOCAL, nullptr);
  const u8 up[2] = {0xAF, 0x00};
  // Delivered before the pump runs, so the message is already there when the wait begins. The
  // local connection has to be started first.
  NetClientDeliverLocal(up, 2);
  ClientSetConnectStartTime(static_cast<u32>(PlatTestClockNow()));
  EXPECT_EQ(PumpMessages(ClientJoinWait), 1u);
  EXPECT_EQ(ClientIsConnected(), 1u);
  EXPECT_EQ(ClientGetEndCode(), 0u);
}

}  // namespace

namespace {

class ClientModuleScreen : public testing::Test {
 protected:
  void SetUp() override {
    SysFillSystemInfo();
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    // The fixture keeps its own copy because the renderer is installed by address. It has to stay
    // alive until TearDown clears the renderers.
    m_renderer = *vqgfxtest::MemoryRenderer();
    vqgfxtest::InstallRenderer(1, &m_renderer);
    ASSERT_EQ(VqWinStartGraphics(nullptr, 1, 1, 1), 1u);
    ASSERT_EQ(VqWinInit(1, 0), 1u);
  }
  // Undoes SetUp from the top down: the window goes first, then the graphics, and only then the
  // renderer they draw with.
  void TearDown() override {
    VqWinShutdown();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    KMsgUnregisterAllWindows();
  }
  RendererInterface m_renderer{};
};

TEST_F(ClientModuleScreen, TheScreenModeSizesTheViewAboveThePanel) {
  struct Case {
    u32 mode;
    i32 width, height;
    bool relayout;  // the automap and the panels follow only a real switch
  };
  // Both heights are 40 short of the usual 600 and 480 rows. Mode 2 comes twice in a row so that
  // the second call is no switch.
  const Case cases[] = {{2, 800, 560, true}, {2, 800, 560, false}, {0, 640, 440, true}};
  AutomapSetMode(AUTOMAP_MODE_SMALL);
  std::vector<i32> centres;
  for (const Case& c : cases) {
    // A mark no layout would give. If it is still there after the call, the automap was not laid
    // out again.
    AutomapSetCentreOffset(12345, 0);
    ClientSetResolution(c.mode);
    EXPECT_EQ(VqGfxGetResolution(), c.mode);
    EXPECT_EQ(ViewGetWidth(), c.width) << c.mode;
    EXPECT_EQ(ViewGetHeight(), c.height) << c.mode;
    i32 x = 0, y = 0;
    AutomapGetCentreOffset(&x, &y);
    EXPECT_EQ(x != 12345, c.relayout) << c.mode;
    if (c.relayout) centres.push_back(x);
  }
  // Set back before the ASSERT below, which would leave the test early on a failure.
  AutomapSetMode(AUTOMAP_MODE_FULL);
  // Only the two real switches add a centre: first the one for width 800, then the one for 640.
  ASSERT_EQ(centres.size(), 2u);
  EXPECT_GT(centres[0], centres[1]) << "the small map's corner moves with the width";
}

}  // namespace
