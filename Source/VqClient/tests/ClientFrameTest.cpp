// The client frame on the test clock: when a 40 ms step is due, catching up
// and the catch-up block, drawing or skipping frames, the pause of
// single-player games, the in-process server's step, and closing the game.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "net/Gh/GhClient.h"
#include "net/SRC/Client.h"

namespace {

u32 gDraws = 0;
void CountDraw(u32) { ++gDraws; }

// The in-process server as the frame sees it.
struct FakeServer {
  u32 pumps = 0, updates = 0, flushes = 0, stops = 0;
  bool steps = true;
  u32 lastFlushForce = 9;
};
FakeServer gServer;
const ClientServerAccess kFake = {
    [] { ++gServer.pumps; },
    [](BOOL) -> u64 {
      ++gServer.updates;
      return gServer.steps ? 1 : 0;
    },
    [](BOOL force, BOOL) -> u64 {
      ++gServer.flushes;
      gServer.lastFlushForce = force;
      return 1;
    },
    [] { ++gServer.stops; },
    []() -> BOOL { return 1; },
    []() -> BOOL { return 1; },
    nullptr,
};

u32 Ignore(const u8*, u32 length) { return length; }

class ClientFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    PlatTestClockEnable(true);
    m_now = PlatTestClockNow() + 100000;
    PlatTestClockAdvanceTo(m_now);
    ClientSetServerAccess(&kFake);
    ClientSetTransportSend(Ignore);
    gServer = FakeServer{};
    gDraws = 0;
    ClientResetSettings();
    m_renderer = gpGfxRenderer;
    gpGfxRenderer = vqgfxtest::MemoryRenderer();
  }
  void TearDown() override {
    UICloseAllPanels(1, 0);
    ClientShutdown();
    ClientClearEndTimer();
    SetPlayerUnit(nullptr);
    NetClientClose();
    gpGfxRenderer = m_renderer;
    ClientSetServerAccess(nullptr);
    ClientSetTransportSend(nullptr);
    PlatTestClockEnable(false);
  }
  // A game of the type that has started, with a controlled unit in a room.
  void Start(u32 type, u32 fps = 25) {
    ClientGetSettings().gameType = type;
    ClientGameInit();
    ClientGetFrameState().drawRoutine = CountDraw;
    ClientGetFrameState().framesPerSecond = fps;
    ClientGetFrameState().periodStart = Now();
    ClientSetStarted(1);
    m_adjacent[0] = &m_room;
    m_room.ppAdjacentRooms = m_adjacent;
    m_room.nAdjacentRooms = 1;
    m_path.hRoom = &m_room;
    m_unit.eType = UNIT_PLAYER;
    m_unit.dwMode = 1;  // standing: a dead player opens no panel
    m_unit.hPath = &m_path;
    SetPlayerUnit(&m_unit);
    // An in-process transport counts as connected.
    NetClientStart(NET_MODE_LOCAL, nullptr);
  }
  u32 Now() const { return static_cast<u32>(PlatTestClockNow()); }
  void Advance(u32 ms) {
    m_now = PlatTestClockNow() + ms;
    PlatTestClockAdvanceTo(m_now);
  }
  ClientFrameState& F() { return ClientGetFrameState(); }
  u64 m_now = 0;
  GameRoom m_room{};
  GameRoom* m_adjacent[1] = {};
  UnitPath m_path{};
  Unit m_unit{};
  RendererInterface* m_renderer = nullptr;
};

TEST_F(ClientFrameTest, TheFrameSkipLevelCountsTheFramesBehind) {
  struct Case {
    u32 behind, fps, level;
  };
  const Case cases[] = {{30, 5, 5}, {1, 25, 0}, {2, 25, 1}, {9, 25, 1}, {10, 25, 2},
                        {19, 25, 2}, {20, 25, 3}, {0, 6, 1}, {0, 7, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(ClientComputeFrameSkip(c.behind, c.fps), c.level) << c.behind << " " << c.fps;
}

TEST_F(ClientFrameTest, ANetworkGame100MsBehindStepsOnceAndIsDueAgainAtOnce) {
  Start(2);
  // The frame reads the clock before anything in it sleeps.
  const u32 at = Now();
  F().lastStepTime = at - 100;
  F().skipCounter = 2;  // above level 1: drawn again
  ClientFrame(0);
  EXPECT_EQ(ClientGetGameFrame(), 1u);
  EXPECT_EQ(F().lastStepTime, at - 60);
  EXPECT_EQ(gDraws, 1u);
  EXPECT_EQ(F().skipCounter, 1);
  // With level 1 a counter of 1 stays: the next due frame is skipped.
  F().lastStepTime = Now() - 80;
  ClientFrame(0);
  EXPECT_EQ(ClientGetGameFrame(), 2u);
  EXPECT_EQ(gDraws, 1u);
  EXPECT_EQ(F().skippedInPeriod, 1u);
}

TEST_F(ClientFrameTest, AboveTwentyEightFramesASecondEveryFrameIsDrawn) {
  Start(2, 29);
  F().lastStepTime = Now() - 400;  // ten frames behind
  F().skipCounter = 1;
  ClientFrame(0);
  EXPECT_EQ(gDraws, 1u);
  // Not due, but fast enough: drawn as well.
  F().lastStepTime = Now();
  ClientFrame(0);
  EXPECT_EQ(ClientGetGameFrame(), 1u);
  EXPECT_EQ(gDraws, 2u);
}

TEST_F(ClientFrameTest, TheStatisticsTakeThreeSecondPeriods) {
  Start(2);
  F().drawnInPeriod = 87;
  F().skippedInPeriod = 10;
  F().periodStart = Now() - 3000;
  ClientUpdateFrameStats(Now());
  EXPECT_EQ(ClientGetFramesPerSecond(), 25u);  // not past 3000 ms yet
  ClientUpdateFrameStats(Now() + 1);
  EXPECT_EQ(ClientGetFramesPerSecond(), 29u);
  EXPECT_EQ(ClientGetSkippedPerSecond(), 3u);
  EXPECT_EQ(F().drawnInPeriod, 0u);
  // A period with no frame drawn: 0 frames a second.
  ClientUpdateFrameStats(Now() + 3002);
  EXPECT_EQ(ClientGetFramesPerSecond(), 0u);
}

TEST_F(ClientFrameTest, TheCatchUpBlockDropsLostTime) {
  Start(2);
  ClientBlockCatchUp(10000);
  u32 at = Now();
  F().lastStepTime = at - 500;
  F().skipCounter = 3;
  ClientFrame(0);
  EXPECT_EQ(ClientGetGameFrame(), 1u);
  // At most one interval less one is kept, and the step counts as on time.
  EXPECT_EQ(F().lastStepTime, at - 39);
  EXPECT_EQ(ClientGetFramesPerSecond(), 25u);
  EXPECT_EQ(gDraws, 1u);
  // After the deadline lost time counts again.
  Advance(10000);
  at = Now();
  F().lastStepTime = at - 500;
  ClientFrame(0);
  EXPECT_EQ(F().lastStepTime, at - 460);
}

TEST_F(ClientFrameTest, ASinglePlayerStepFollowsTheServersStep) {
  struct Case {
    u32 type;
    bool serverSteps;
    u32 gameFrames;
    u32 flushes;
    u32 force;
  };
  const Case cases[] = {{0, true, 1, 1, 1}, {0, false, 0, 0, 9}, {1, true, 1, 1, 0}, {1, false, 0, 1, 0}};
  for (const Case& c : cases) {
    Start(c.type);
    gServer = FakeServer{};
    gServer.steps = c.serverSteps;
    F().skipCounter = 1;
    gDraws = 0;
    ClientFrame(0);
    EXPECT_EQ(gServer.pumps, 1u);
    EXPECT_EQ(ClientGetGameFrame(), c.gameFrames) << c.type << c.serverSteps;
    EXPECT_EQ(gServer.flushes, c.flushes) << c.type << c.serverSteps;
    EXPECT_EQ(gServer.lastFlushForce, c.force) << c.type << c.serverSteps;
    // No step and a skip counter above 0: no new picture.
    EXPECT_EQ(gDraws, c.serverSteps ? 1u : 0u) << c.type << c.serverSteps;
    ClientShutdown();
  }
}

TEST_F(ClientFrameTest, TheGameMenuPausesASinglePlayerGameWithoutCatchingUpLater) {
  Start(0);
  SetUIState(UIStateGameMenu, 0, 0);
  for (int i = 0; i < 10; ++i) {
    Advance(100);
    ClientFrame(0);
  }
  EXPECT_EQ(gDraws, 10u);
  EXPECT_EQ(gServer.updates, 0u);
  EXPECT_EQ(ClientGetGameFrame(), 0u);
  EXPECT_EQ(F().lastStepTime, Now());
  SetUIState(UIStateGameMenu, 1, 0);
  Advance(40);
  ClientFrame(0);
  ClientFrame(0);
  EXPECT_EQ(ClientGetGameFrame(), 2u);  // the server stepped each frame here
  EXPECT_LE(Now() - F().lastStepTime, 40u);
}

TEST_F(ClientFrameTest, AHeldGameAskedToLeaveStepsItsServerUntilItEnds) {
  // The close's leave must reach the server, whatever holds the game.
  for (u32 held : {UIStateGameMenu, UIStateKeyConfig}) {
    Start(0);
    gServer = FakeServer{};
    SetUIState(held, 0, 0);
    Advance(40);
    ClientFrame(0);
    EXPECT_EQ(gServer.updates, 0u) << held;
    ClientSetLeaveRequested(1);
    Advance(40);
    ClientFrame(0);
    EXPECT_EQ(gServer.updates, 1u) << held;
    ClientSetGameEnding();
    EXPECT_EQ(ClientFrame(0), 1u) << held << ": the game did not close";
    SetUIState(held, 1, 0);
    ClientShutdown();
  }
}

TEST_F(ClientFrameTest, TheEndingFlagClosesTheGame) {
  struct Case {
    u32 type;
    u32 serverStops;
  };
  const Case cases[] = {{0, 1}, {1, 1}, {2, 0}, {5, 0}};
  for (const Case& c : cases) {
    Start(c.type);
    gServer = FakeServer{};
    EXPECT_EQ(ClientFrame(0), 0u);
    SetUIState(5, 0, 0);
    ClientSetGameEnding();
    EXPECT_EQ(ClientFrame(0), 1u) << c.type;
    EXPECT_EQ(gServer.stops, c.serverStops) << c.type;
    EXPECT_EQ(GetUIStateUnchecked(5), 0u);
    ClientShutdown();
  }
}

TEST_F(ClientFrameTest, TheWatchdogEndsNetworkGamesThatNeverStart) {
  Start(2);
  ClientSetStarted(0);
  // A frame's own waits move the test clock a few milliseconds.
  Advance(29990);
  ClientFrame(0);
  EXPECT_EQ(ClientGetEndCode(), 0u);
  Advance(20);
  ClientFrame(0);
  EXPECT_EQ(ClientGetEndCode(), 6u);
  ClientClearEndTimer();
  ClientShutdown();
  // A started game whose connection drops ends with code 7.
  Start(2);
  NetClientClose();
  ClientFrame(0);
  EXPECT_EQ(ClientGetEndCode(), 7u);
}

}  // namespace


namespace {

std::atomic<bool> gRelease{false};
std::atomic<u32> gThreadSteps{0};
const ClientServerAccess kStuck = {
    [] {},
    [](BOOL) -> u64 {
      ++gThreadSteps;
      // A server step that does not end until the test lets it.
      while (!gRelease.load()) PlatSleep(5);
      return 1;
    },
    [](BOOL, BOOL) -> u64 { return 1; },
    [] {},
    []() -> BOOL { return 1; },
    []() -> BOOL { return 1; },
    nullptr,
};

TEST_F(ClientFrameTest, AHostedGameClosesEvenWhenItsServerThreadDoesNotEnd) {
  gRelease = false;
  gThreadSteps = 0;
  ClientSetServerAccess(&kStuck);
  ClientGetSettings().gameType = 6;
  std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Host");
  // The session's start of the thread, without the session around it.
  ClientGameInit();
  ClientGetFrameState().drawRoutine = CountDraw;
  ClientStartLocalServerThreadForTest();
  while (gThreadSteps.load() == 0) PlatSleep(1);
  ClientSetGameEnding();
  const u64 before = PlatTestClockNow();
  EXPECT_EQ(ClientFrame(0), 1u);
  EXPECT_GE(PlatTestClockNow() - before, 10000u);
  // Nothing is taken down under the running thread: it is still there.
  EXPECT_EQ(ClientIsLocalServerThreadRunning(), 1);
  gRelease = true;
  ClientJoinLocalServerThread();
  EXPECT_EQ(ClientIsLocalServerThreadRunning(), 0);
  ClientSetServerAccess(&kFake);
}

}  // namespace

namespace {

// The online service as a hosted game's thread sees it.
std::vector<std::string> gHostCalls;
std::atomic<u32> gCountAt{0};
const u32 kCounts[] = {1, 2, 4, 5, 3, 3, 1};
u32 Advertise(const char* name, const char* password, const char* description, u32 flags) {
  gHostCalls.push_back(std::string("advertise ") + name + "/" + password + "/" + description + " " +
                       std::to_string(flags));
  return 1;
}
u32 StopAdvertising() {
  gHostCalls.push_back("stop");
  return 1;
}

const ClientServerAccess kCounting = {
    [] {},
    [](BOOL) -> u64 { return gCountAt.load() < 7 ? 1 : 0; },
    [](BOOL, BOOL) -> u64 { return 1; },
    [] {},
    []() -> BOOL { return 1; },
    []() -> BOOL { return 1; },
    []() -> u32 {
      const u32 at = gCountAt.load();
      if (at < 7) gCountAt.store(at + 1);
      return kCounts[at < 7 ? at : 6];
    },
};

TEST_F(ClientFrameTest, AHostedGameLeavesTheServiceListWhileFullAndComesBackWithRoom) {
  static GhClientInterface host{};
  host.createGame = Advertise;
  host.stopGame = StopAdvertising;
  ClientSetHostInterface(&host);
  StartOptions o{};
  std::snprintf(o.gameName, sizeof(o.gameName), "Hosted");
  std::snprintf(o.moduleText1, sizeof(o.moduleText1), "pw");
  std::snprintf(o.moduleText2, sizeof(o.moduleText2), "come in");
  o.moduleData1[8] = 2;    // difficulty
  o.charFlags = 4 | 0x20;  // hardcore, expansion character
  ClientSetStartOptions(&o);
  gHostCalls.clear();
  gCountAt = 0;
  ClientSetServerAccess(&kCounting);
  ClientGetSettings().gameType = 8;
  std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Host");
  ClientGameInit();
  ClientClearEndTimer();  // no save file to upload here
  ClientGetFrameState().drawRoutine = CountDraw;
  ClientStartLocalServerThreadForTest();
  while (gCountAt.load() < 7) PlatSleep(10);
  ClientSetGameEnding();
  EXPECT_EQ(ClientFrame(0), 1u);
  EXPECT_EQ(ClientIsLocalServerThreadRunning(), 0);
  EXPECT_EQ(gHostCalls, (std::vector<std::string>{"stop", "advertise Hosted/pw/come in 14"}));
  ClientSetHostInterface(nullptr);
  ClientSetStartOptions(nullptr);
  ClientSetServerAccess(&kFake);
}

}  // namespace

namespace {

std::vector<std::vector<u8>> gSessionSent;
u32 CatchSession(const u8* bytes, u32 length) {
  gSessionSent.emplace_back(bytes, bytes + length);
  return length;
}

// The session around the frame: what it sends first by game type, the
// hosted games' thread, and the state it hands on.
TEST_F(ClientFrameTest, TheSessionAsksForAGameOrJoinsOneAndHandsOnToLeave) {
  PlatLayerSetHeadless(true);
  const PlatHwnd window = PlatWindowCreate(PlatDefWindowProc);
  ASSERT_NE(window, 0u);
  ClientSetMainWindowForTest(window);
  ClientSetTransportSend(CatchSession);
  struct Case {
    u32 type;
    u8 first;
  };
  const Case cases[] = {{0, 0x67}, {1, 0x67}, {3, 0x68}, {6, 0x67}, {9, 0x68}};
  for (const Case& c : cases) {
    gSessionSent.clear();
    ClientStateQueueClear();
    ClientGetSettings().gameType = c.type;
    std::snprintf(ClientGetSettings().userName, CLIENT_NAME_SIZE, "Hero");
    // A failed connect: the first frame closes the game.
    ClientSetConnectFailed(1);
    EXPECT_EQ(ClientGameSession(), CLIENT_STATE_LEAVE) << c.type;
    ASSERT_FALSE(gSessionSent.empty());
    EXPECT_EQ(gSessionSent[0][0], c.first) << c.type;
    EXPECT_EQ(gSessionSent[0].size(), c.first == 0x67 ? 46u : 37u);
    EXPECT_EQ(ClientStateQueueCount(), 1u);
    EXPECT_EQ(ClientStateQueuePop(), CLIENT_STATE_SHUTDOWN);
    EXPECT_EQ(ClientIsLocalServerThreadRunning(), 0);
    ClientClearEndTimer();
  }
  ClientSetConnectFailed(0);
  ClientSetTransportSend(Ignore);
  ClientSetMainWindowForTest(0);
  KMsgUnregisterAllWindows();
  PlatWindowDestroy(window);
}

// The repeat check of the sender looks at what this game sent: a request
// that repeats the last one of the game before goes out.
TEST_F(ClientFrameTest, ANewGamesFirstRequestIsSentEvenWhenItRepeatsTheLastGamesLast) {
  ClientSetTransportSend(CatchSession);
  gSessionSent.clear();
  const u8 walk[] = {0x01, 0x08, 0x01, 0xFC, 0x00};
  SendToServer(walk, sizeof(walk));
  SendToServer(walk, sizeof(walk));
  ASSERT_EQ(gSessionSent.size(), 1u);
  ClientGameInit();
  SendToServer(walk, sizeof(walk));
  EXPECT_EQ(gSessionSent.size(), 2u);
  ClientSetTransportSend(Ignore);
}

}  // namespace
