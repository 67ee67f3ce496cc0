/*
 * Runs a client game session from the first request to the last clean-up. ClientGameSession asks
 * the server for a game, builds the client's state with ClientGameInit, pumps messages through
 * ClientFrame until a frame reports the end, then closes the game and frees what the session
 * built. FrameBody carries the work in between: input, clock, in-process server, incoming
 * messages, game step, drawing. Its timing lives in gFrame, while file-level flags such as
 * gStarted and gEnding let message handlers steer it from outside. Hosted games instead step their
 * server on LocalServerThread, which shares its stop and ready flags with the main thread under
 * gServerLock.
 */
#include "VqClient/UI/npcmenu.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/Critter.h"
#include "VqClient/GAME/ClientEvents.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "VqClient/DRAW/dWeather.h"
#include "VqClient/GAME/Cinematic.h"
#include "VqClient/GAME/DebugOverlay.h"
#include "VqClient/ENGINE/PalShift.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Record.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/DRAW/DrawStandIns.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/CORE/ClientMouse.h"
#include "VqClient/GAME/View.h"
#include "VqClient/ENGINE/GfxPreload.h"
#include "VqClient/ENGINE/GfxUtil.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundSystem.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/ChatCmd.h"
#include "VqClient/UI/LoadingScreen.h"
#include "VqClient/UI/UIStandIn.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DATATBLS/LevelGen.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/GAME/Host.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqCMPTileCache.h"
#include "media/VqGfx.h"
#include "net/Gh/GhClient.h"
#include "net/SRC/Client.h"

namespace {

// The sound data budget of a game.

ClientFrameState gFrame{};
BOOL gStarted = 0;
BOOL gLoading = 0;
u32 gLoadingTime = 0;
BOOL gEnding = 0;
u32 gGameStartTime = 0;
// Keeps FrameBody from holding a single-player game behind a menu or a minimized window. It does
// not close the game: gEnding does that.
BOOL gLeaveRequested = 0;
BOOL gLeavePending = 0;  // a close before the join completed: its leave waits for it
BOOL gClosedWhileConnecting = 0;
BOOL gGameClosed = 0;
WorldAct* gAct = nullptr;
// The room the player stood in at the last frame (compared, never read).
const GameRoom* gEventRoom = nullptr;
// Two words allocated by ClientGameInit and freed by ClientShutdown. Outside that span the pointer
// is null: ClientSetActSeeds then drops its values and ClientGetActSeeds reports zeros.
u32* gSeedPair = nullptr;
u32 gConstructorValue = 0;
u32 gColorFileFlag = 0;
u32 gActionStamp = 0;
u32 gEffectSlot = 0;
u8 gDifficulty = 0;
u8 gExpansionGame = 0;
u8 gRulesFlag = 0;
// How many ClearScreen calls the next world draw makes. ClientDrawWorld uses up the whole count in
// one draw.
i32 gClearCountdown = 0;
BOOL gViewCreated = 0;
ClientFrameHook gFrameHook = nullptr;

// The hosted games' server thread and what it shares with the frame.
PlatCritSect* gServerLock = nullptr;
// This flag and gServerReady are read and written under gServerLock once the thread exists.
// StartServerThread sets both without the lock, which works because it does so before the thread
// starts.
BOOL gServerStop = 0;
BOOL gServerReady = 0;
PlatThread* gServerThread = nullptr;

// The hosted game is the in-process server's game 1.
u32 HostedGamePlayers() { return SrvCountPlayers(1); }

ClientServerAccess ServerDefaults() {
  // The initializer is positional, so the calls must stay in the order of ClientServerAccess's
  // fields.
  return ClientServerAccess{SrvPumpNetMessages, SrvUpdateAllGames, SrvFlushAndCloseGames, SrvShutdownAllGames,
                            SrvInit, SrvStop, HostedGamePlayers, SrvIsStepDue};
}

ClientServerAccess gServer = ServerDefaults();

// A full game is taken off the online service's list; one that has room
// again is put back with its name, password, description and flags.
void AdvertiseByPlayerCount(u32* last) {
  // Acts only when the count crosses CLIENT_ADVERTISE_BELOW (4): going from 3 to 4 calls stopGame,
  // from 4 to 3 calls createGame, and from 1 to 2 is merely remembered. The caller keeps last
  // between calls, and it stays unchanged when there is no host interface or no player counter.
  const GhClientInterface* host = ClientGetHostInterface();
  if (!host || !gServer.countPlayers) return;
  const u32 count = gServer.countPlayers();
  if (count == *last) return;
  if (*last < CLIENT_ADVERTISE_BELOW && count >= CLIENT_ADVERTISE_BELOW) {
    if (host->stopGame) host->stopGame();
  } else if (*last >= CLIENT_ADVERTISE_BELOW && count < CLIENT_ADVERTISE_BELOW && host->createGame) {
    StartOptions* o = ClientGetStartOptions();
    const u8 difficulty = o ? startfields::Difficulty(o) : 0;
    const u16 status = o ? startfields::CharacterStatus(o) : 0;
    // Difficulty 1 or 2 fills the low two bits, hardcore adds 4 and expansion adds 8. A hardcore
    // expansion game at difficulty 2 gives 2 + 4 + 8 = 14.
    const u32 flags = (difficulty == 1 ? 1u : difficulty == 2 ? 2u : 0u) +
                      (status & startfields::kStatusHardcore ? 4u : 0u) +
                      (status & startfields::kStatusExpansion ? 8u : 0u);
    const char* none = "";
    host->createGame(
        ClientGetGameName() ? ClientGetGameName() : none, ClientGetGamePassword() ? ClientGetGamePassword() : none,
        o && o->moduleText2[0] ? startfields::Description(o) : none, flags);
  }
  *last = count;
}

void FrameStateZero() {
  // This also drops the pool pointer, so a live pool has to be destroyed first, as ClientShutdown
  // does. The interval is put back at once because FrameBody divides by it.
  gFrame = ClientFrameState{};
  gFrame.interval = CLIENT_FRAME_INTERVAL_MS;
}

void RestartStats(u32 now) {
  gFrame.periodStart = now;
  // Assumes the nominal rate, 1000 / 40 = 25 frames, until a full period has been counted. A zero
  // here would make ClientComputeFrameSkip add a skip for a slow machine.
  gFrame.framesPerSecond = 25;
  gFrame.skippedPerSecond = 0;
  gFrame.drawnInPeriod = 0;
  gFrame.skippedInPeriod = 0;
}

void DrawRoutineWorld(u32 noCursor) { ClientDrawWorld(noCursor); }
// The world, and the two disc prompts.
constexpr ClientDrawRoutine kDrawRoutines[3] = {DrawRoutineWorld, ClientDrawPopup, ClientDrawPopup};

// Waits on the layer clock (so on the test clock in tests) for the thread's end.
bool WaitForServerThread(u32 ms) {
  // The unsigned difference stays right when the tick count wraps. On false the thread is still
  // running and gServerThread still refers to it.
  const u32 start = PlatGetTickCount();
  while (!PlatThreadHasEnded(gServerThread)) {
    if (PlatGetTickCount() - start >= ms) return false;
    PlatSleep(10);
    // Under the test clock the main thread's sleeps pass no real time, but the
    // thread's last steps need some: without it a loaded machine would see the
    // thread "still running" and the run would no longer repeat.
    if (PlatTestClockActive()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void StartServerThread() {
  // The lock must exist before the thread starts, since LocalServerThread takes it in its first
  // ReadFlags. With ready at 0 the thread only sleeps and rereads its flags until the session
  // raises it.
  if (!gServerLock) gServerLock = new PlatCritSect;
  gServerStop = 0;
  gServerReady = 0;
  gServerThread = PlatThreadStart(LocalServerThread, nullptr, "LocalServer");
}

void ReadFlags(BOOL* stop, BOOL* ready) {
  PlatCritSectLock hold(*gServerLock);
  *stop = gServerStop;
  *ready = gServerReady;
}

}  // namespace

ClientFrameState& ClientGetFrameState() { return gFrame; }

void ClientSetServerAccess(const ClientServerAccess* access) { gServer = access ? *access : ServerDefaults(); }
const ClientServerAccess& ClientGetServerAccess() { return gServer; }

u32 ClientComputeFrameSkip(u32 framesBehind, u32 fps) {
  // Adds one for a rate under 7 and one for each backlog mark reached: 2, 10, 20 and 30 frames.
  // Being 12 behind at 20 frames a second gives 2; being 30 behind at 5 gives 5.
  return (fps < 7 ? 1 : 0) + (framesBehind >= 2 ? 1 : 0) + (framesBehind > 9 ? 1 : 0) +
         (framesBehind >= 20 ? 1 : 0) + (framesBehind >= 30 ? 1 : 0);
}

void ClientUpdateFrameStats(u32 now) {
  // The counts cover about three seconds, hence the division by 3, which rounds down: 75 drawn
  // frames give 25, 74 give 24.
  if (now - gFrame.periodStart > CLIENT_STATS_PERIOD_MS) {
    gFrame.framesPerSecond = gFrame.drawnInPeriod / 3;
    gFrame.skippedPerSecond = gFrame.skippedInPeriod / 3;
    gFrame.periodStart = now;
    gFrame.drawnInPeriod = 0;
    gFrame.skippedInPeriod = 0;
  }
}

void ClientBlockCatchUp(u32 ms) {
  const u32 until = PlatGetTickCount() + ms;
  // The later of the two deadlines, on the wrapping clock.
  if (static_cast<i32>(until - gFrame.catchUpDeadline) > 0) gFrame.catchUpDeadline = until;
}

void ClientSelectDrawRoutine(u32 index) {
  // Entries 1 and 2 of the table hold the same function, so the stored index is what distinguishes
  // them.
  if (index >= 3) ERROR_HALT(__LINE__);
  gFrame.drawRoutineIndex = index;
  gFrame.drawRoutine = kDrawRoutines[index];
}

// System messages are drained before game messages. In both loops a negative length marks the end,
// and it is still handed to the handler before the loop breaks; a length of zero does not stop the
// loop.
void ReceiveServerMessages() {
  if (NetClientQueueOverflowed()) {
    // The server sent more than the client takes: the connection is lost.
    if (!gEnding) {
      LogPrintf("The server's messages passed %u bytes or %u messages waiting; the connection is given up.",
                NET_CLIENT_QUEUE_MAX_BYTES, NET_CLIENT_QUEUE_MAX_MESSAGES);
      ClientEndGameWithCode(CLIENT_END_CONNECTION_LOST);
    }
    return;
  }
  u8 buffer[NET_MAX_MESSAGE];
  for (;;) {
    const i32 n = NetClientPopSystemMessage(buffer, sizeof(buffer));
    if (n > 0) ClientTraceMessage(CLIENT_TRACE_FROM_SERVER, buffer, static_cast<u32>(n));
    ClientHandleSystemMessage(buffer, n);
    PlatSleep(0);
    if (n < 0) break;
  }
  for (;;) {
    const i32 n = NetClientPopGameMessage(buffer, sizeof(buffer));
    if (n > 0) ClientTraceMessage(CLIENT_TRACE_FROM_SERVER, buffer, static_cast<u32>(n));
    DispatchServerMessages(buffer, n);
    PlatSleep(0);
    if (n < 0) break;
  }
}

void ClientCheckConnection() {
  // Single-player types have no connection to watch. For the others there are separate limits: one
  // for a lost connection after the start, one for a load that runs past 300000 ms, and one for a
  // game that neither starts nor loads within 30001 ms of ClientGameInit.
  const u32 type = ClientGetGameType();
  if (ClientTypeIsSinglePlayer(type)) return;
  const u32 now = PlatGetTickCount();
  if (!NetClientIsConnected() && !gEnding && gStarted) ClientEndGameWithCode(CLIENT_END_CONNECTION_LOST);
  if (gLoading && now - gLoadingTime > CLIENT_LOADING_TIMEOUT_MS) ClientEndGameWithCode(CLIENT_END_CONNECTION_LOST);
  if (now - gGameStartTime >= CLIENT_START_TIMEOUT_MS && !gStarted && !gEnding && !gLoading)
    ClientEndGameWithCode(6);
  // Types 7 and 9 do not wait out the start limit: without a connection they end on the next
  // check.
  if (!ClientIsConnected() && !gStarted && !gEnding && !gLoading && (type == 7 || type == 9))
    ClientEndGameWithCode(6);
}

void ClientDrawWorld(u32 noCursor) {
  UICheckFrameState();
  // The first world frame after loading ends the loading screen.
  if (UILoadingScreenIsActive()) UILoadingScreenEnd();
  // Both early returns come before anything is drawn, so VqGfxEndFrame is reached only after a
  // BeginScene that succeeded.
  if (VqGfxUpdateMinimized()) return;
  if (!BeginScene(0, 0, 0, 0)) return;
  VqWinPaletteFadeStep();
  ViewUpdateOrigin();
  // The first world draw after a loading screen sets up the level's weather.
  if (!EnvIsLoaded() && gStarted && GetPlayerRoom()) EnvLoad(DungeonGetLevelId(GetPlayerRoom()));
  EnvUpdate();
  // Must come before ViewDrawWorld. An act can start between the last game step and this draw, and
  // its tile files would otherwise still be in the queue.
  ClientLoadQueuedTiles();
  ViewDrawWorld();
  DrawUI(ViewGetClientView());
  VqWinDrawFrame();
  if (!noCursor) CursorDraw();
  ClientDrawDebugOverlay();
  // ClientStartAct sets the count to 1, so the first world draw after an act start clears once,
  // after the overlay and before the frame ends.
  while (gClearCountdown > 0) {
    ClearScreen(0);
    --gClearCountdown;
  }
  VqGfxEndFrame();
}

namespace {
// The tile files an act start queued, loaded before the next frame draws.
std::vector<std::string> gTileQueue;
// Every act shows these besides its level types' own.
const char* const kActStartTiles[] = {"data\\global\\tiles\\act1\\barracks\\warp.zi1",
                                      "data\\global\\tiles\\act1\\outdoors\\blank.zi1"};
}  // namespace

void ClientInitNewRooms() {
  if (!gAct) return;
  for (GameRoom* room = ActGetFirstRoom(gAct); room; room = room->ptNextInAct) {
    // The flag makes set-up happen once per room, so this walk can run on every game step and
    // touch only new rooms. It is raised after all five set-up calls.
    if (room->dwRoomFlags & ROOM_FLAG_POPULATED) continue;
    ClientSkillRoomSetup(room);
    ClientCreateRoomPresetUnits(room);
    CritterSpawnRoom(room);
    ClientEventRoomActivated(room);
    ClientSkillRoomStart(room);
    room->dwRoomFlags |= ROOM_FLAG_POPULATED;
  }
}

void ClientGameFrame() {
  gFrame.frameTime = PlatGetTickCount();
  ClientLoadQueuedTiles();
  ClientInitNewRooms();
  ClientUnitsUpdateAll();
  GameRoom* room = GetPlayerRoom();
  NpcMenuTrackPlayerRoom(room);
  // Fires on a change to another room, not on losing the room. A null room is still remembered
  // below, so coming back to the same room after a frame without one fires the event again.
  if (room && room != gEventRoom) ClientEventPlayerRoomChanged(room);
  gEventRoom = room;
  ClientEventFrame();
  if (gAct) ActUpdateAroundRoom(room);
  ClientSkillTimersRun(gFrame.gameFrame);
  GfxPreloadTick(1);
  if (gAct && ActEnvUpdate(gAct, room)) ClientObjectsRefreshTimeOfDay();
  if (gAct) ActUpdateRoomLists(gAct);
  AutomapUpdate();
  // A save of this machine's server that failed during play.
  if (ClientTypeIsSinglePlayer(ClientGetGameType()) || ClientTypeIsHosted(ClientGetGameType())) ClientTellFailedSave(true);
  // Counted after the step's work, so ClientSkillTimersRun saw the number before the increase. The
  // act's periodic update first runs when the count reaches 13, then at 26, about every 520 ms.
  ++gFrame.gameFrame;
  if (gAct && gFrame.gameFrame % CLIENT_ACT_PERIOD_FRAMES == 0) ActPeriodicUpdate(gAct);
}

namespace {
u32 FrameBody();
void CloseGame();
}

void ClientSetFrameHook(ClientFrameHook hook) { gFrameHook = hook; }

u32 ClientFrame(u32) {
  // The hook runs after held frames too, because the early returns for menus and minimized windows
  // are inside FrameBody.
  const u32 result = FrameBody();
  if (gFrameHook) gFrameHook();
  return result;
}

u32 ClientFrameMsUntilDue() {
  if (gEnding || gFrame.lastStepTime == 0) return 0;
  // The signed difference turns an overdue step into a negative number, reported as 0. With the
  // last step at 1000, tick 1025 gives 15 and tick 1050 gives 0.
  const i32 left = static_cast<i32>(gFrame.lastStepTime + gFrame.interval - PlatGetTickCount());
  return left > 0 ? static_cast<u32>(left) : 0;
}

namespace {
// Whether this frame takes a game step: the in-process server's schedule for
// the single-player types, the frame's 40 ms otherwise.
bool StepsThisFrame(bool single) {
  // Only a forecast, made before the server is pumped and stepped; it changes no clock. A last
  // step time of 0 counts as due, matching FrameBody, which treats the first frame as one full
  // interval late.
  if (single && gServer.stepDue) return gServer.stepDue() != 0;
  return gFrame.lastStepTime == 0 || PlatGetTickCount() - gFrame.lastStepTime >= gFrame.interval;
}

u32 FrameBody() {
  Unit* player = GetPlayerUnit();
  const u32 type = ClientGetGameType();
  const bool single = ClientTypeIsSinglePlayer(type);
  // A game asked to end is never held: its leave must reach the server.
  if (single && !gLeaveRequested && !gEnding) {
    // Returning here leaves the in-process server unstepped, which is what pauses the game. Moving
    // lastStepTime along keeps the pause from counting as lost time to catch up on afterwards.
    if (VqGfxUpdateMinimized()) {
      gFrame.lastStepTime = PlatGetTickCount();
      return 0;
    }
    // The menu hold pauses the same way but goes on drawing and ticking sound. It needs a player
    // with a room, so a game still being joined keeps running under an open menu.
    if ((GetUIStateUnchecked(UIStateGameMenu) || GetUIStateUnchecked(UIStateKeyConfig)) && player &&
        PlayerUnitHasRoom(player)) {
      gFrame.lastStepTime = PlatGetTickCount();
      if (gFrame.drawRoutine) gFrame.drawRoutine(0);
      SoundTick();
      return 0;
    }
  }
  RecorderPlaybackStep();
  // A replayed press and the held repeat after it come in one frame, as a
  // live press between frames and the next frame's repeat do.
  PlayerClickFrameReset();
  // Held buttons repeat in the frame that steps, so what they send follows
  // every message the step before left, live as in a recording's playback,
  // which replays a step's messages at its first frame.
  if (StepsThisFrame(single)) {
    if (ClientGetLeftActive()) MouseLeftHeldRepeat();
    if (ClientGetRightActive()) MouseRightHeldRepeat();
  }
  ClientPollStandStill();

  const u32 now = PlatGetTickCount();
  gFrame.frameTime = now;
  // Pretends a whole interval has passed, so the first frame is due at once and elapsed is 40
  // rather than the full tick count.
  if (gFrame.lastStepTime == 0) gFrame.lastStepTime = now - gFrame.interval;
  ClientUpdateFrameStats(now);

  u32 elapsed = now - gFrame.lastStepTime;
  const bool due = elapsed >= gFrame.interval;
  if (due) {
    gFrame.lastStepTime = now;
    // Within the block set by ClientBlockCatchUp a late frame counts as one step and the backlog
    // is dropped. If 45 ms passed, the 5 ms overrun is kept; if 200 ms passed, the 160 lost are
    // cut to 39, so the next step is due 1 ms later. Setting elapsed to 40 makes the corrections
    // further down see a punctual frame.
    if (static_cast<i32>(now - gFrame.catchUpDeadline) < 0) {
      const u32 lost = elapsed - gFrame.interval;
      gFrame.lastStepTime = now - (lost < gFrame.interval - 1 ? lost : gFrame.interval - 1);
      gFrame.skipCounter = 0;
      RestartStats(now);
      elapsed = gFrame.interval;
    }
    if (gStarted) ClientUpdatePlayerMode();
  }

  bool serverStepped = false;
  if (single) {
    // The in-process sync reads the server's units on the thread that steps them.
    if (type == 0) ClientSyncSetServerThread();
    gServer.pump();
    serverStepped = gServer.update(1) != 0;
    // Type 0 flushes only after a step, with force set. The other single-player types flush on
    // every frame without force.
    if (type == 0) {
      if (serverStepped) gServer.flush(1, 0);
    } else {
      gServer.flush(0, 0);
    }
  }

  // Comes after the in-process server's step, so messages that step has already queued are handled
  // before the client's own step.
  ReceiveServerMessages();
  ChatPumpOnlineEvents();
  ClientCheckConnection();

  if (gStarted) {
    bool stepped = false;
    if (single) {
      // In single-player games the client steps only when the server did, which keeps both at the
      // same pace; the frame's own clock then only decides on drawing.
      if (serverStepped) {
        ClientGameFrame();
        stepped = true;
        if (elapsed <= gFrame.interval) {
          gFrame.skipCounter = 0;
        } else if (elapsed < 2 * gFrame.interval) {
          // Carries the overrun into the next interval. After 55 ms lastStepTime becomes now - 15,
          // so the next step is due in 25 ms.
          gFrame.lastStepTime += gFrame.interval - elapsed;
          gFrame.skipCounter = 0;
        } else {
          // At 80 ms or more, late steps are drawn alternately. From 0 the counter is set to 1,
          // the draw is skipped and the increment below makes it 2; the next late step resets it
          // to 0 and draws. The next step is made due 1 ms from now.
          gFrame.skipCounter = gFrame.skipCounter <= 1 ? 1 : 0;
          gFrame.lastStepTime += 1 - gFrame.interval;
        }
      }
    } else if (due) {
      ClientGameFrame();
      // Moves the clock by exactly one interval, so no time is lost. After 130 ms lastStepTime is
      // now - 90, and the following frames step again, one step each, until the backlog is gone.
      gFrame.lastStepTime += gFrame.interval - elapsed;
      stepped = true;
      const u32 level =
          gFrame.framesPerSecond > 28 ? 0 : ClientComputeFrameSkip(elapsed / gFrame.interval, gFrame.framesPerSecond);
      // The counter rises on each frame and a draw needs 0. At level 1 the counter goes 0 (drawn),
      // 1 (skipped), then 2, which exceeds the level and is reset to 0, so one frame is skipped
      // between drawn ones.
      if (gFrame.skipCounter > static_cast<i32>(level)) gFrame.skipCounter = 0;
    } else if (gFrame.framesPerSecond > 22) {
      gFrame.skipCounter = 0;
    }
    // Input between frames, live or replayed at the next frame's start, meets
    // the click lock let go.
    PlayerClickFrameReset();
    ClientUnitsUpdateVisibility();
    HoverUpdate();
    ClientLogUnitPoints();
    if (gFrame.skipCounter == 0 && PlayerUnitHasRoom(player)) {
      if (gFrame.drawRoutine) gFrame.drawRoutine(0);
      ++gFrame.drawnFrames;
      ++gFrame.drawnInPeriod;
      ++gFrame.drawnTotal;
    } else if (due) {
      ++gFrame.skippedInPeriod;
    }
    // Sound advances once per game step, not once per drawn frame, so its pace does not depend on
    // the drawing rate.
    if (stepped) SoundTick();
    ++gFrame.skipCounter;
  } else {
    VqGfxUpdateMinimized();
  }

  if (!gEnding) return 0;
  CloseGame();
  return 1;
}

void CloseGame() {
  // Both the ending frame and ClientGameSession call this, and the flag lets only the first call
  // through. ClientGameInit lowers it for the next game.
  if (gGameClosed) return;
  gGameClosed = 1;
  const u32 type = ClientGetGameType();
  ClientLogEvent("ending");
  UILoadingScreenFree();
  VqWinLoadActPalette(0);
  UICloseAllPanels(1, 0);
  if (ClientTypeIsSinglePlayer(type)) gServer.stopGames();
  ClientTellFailedSave(false);
  if (ClientTypeIsHosted(type) && gServerThread) {
    {
      // The lock must be let go before the wait below. The thread takes it to read the stop flag,
      // and holding it here would keep the thread from ending.
      PlatCritSectLock hold(*gServerLock);
      gServerStop = 1;
    }
    if (WaitForServerThread(CLIENT_SERVER_THREAD_WAIT_MS)) {
      ClientJoinLocalServerThread();
    } else {
      // Still running: the server stays up until the thread has ended.
      LogPrintf("The local server thread did not end within %u ms; the server stays up until it has.",
                CLIENT_SERVER_THREAD_WAIT_MS);
      ClientLogEvent("server thread still running");
    }
  }
}
}  // namespace

void ClientStartLocalServerThreadForTest() {
  StartServerThread();
  PlatCritSectLock hold(*gServerLock);
  gServerReady = 1;
}

void ClientStopLocalServerThreadForTest() {
  if (!gServerThread) return;
  {
    PlatCritSectLock hold(*gServerLock);
    gServerStop = 1;
  }
  ClientJoinLocalServerThread();
}

BOOL ClientIsLocalServerThreadRunning() { return gServerThread != nullptr; }

// Waits as long as it takes and does nothing when no thread is recorded. It also collects a thread
// that CloseGame gave up waiting for, since gServerThread stays set in that case.
void ClientJoinLocalServerThread() {
  if (!gServerThread) return;
  // A thread waited for is told to stop first, whatever way the game ended.
  {
    PlatCritSectLock hold(*gServerLock);
    gServerStop = 1;
  }
  while (!PlatThreadHasEnded(gServerThread)) PlatSleep(10);
  PlatThreadJoin(gServerThread, PLAT_INFINITE);
  gServerThread = nullptr;
  // Deleted only after the join, because the thread locks it on each pass of its loop.
  delete gServerLock;
  gServerLock = nullptr;
}

void LocalServerThread(void*) {
  u32 players = 0;
  BOOL stop = 0, ready = 0;
  ReadFlags(&stop, &ready);
  // A pass that steps the server flushes its output, sleeps 30 ms and checks the player count; a
  // pass without a step sleeps 10 ms. The stop flag is looked at once per pass, so stopping takes
  // up to one pass plus the final clean-up.
  while (!stop) {
    if (ready) {
      gServer.pump();
      if (gServer.update(1) == 0) {
        PlatSleep(10);
        // The continue jumps over the read at the foot of the loop. Without this one, a thread
        // whose server has no step to run would not notice the stop flag.
        ReadFlags(&stop, &ready);
        continue;
      }
      gServer.flush(0, 0);
      PlatSleep(30);
      AdvertiseByPlayerCount(&players);
    } else {
      PlatSleep(10);
    }
    ReadFlags(&stop, &ready);
  }
  // The games are stopped and the last flush made on this thread, after its final step, so no step
  // of this loop can overlap them.
  gServer.stopGames();
  gServer.flush(0, 1);
  LogPrintf("Open server thread shut down");
}

void ClientGameInit() {
  ClientClearEndTimer();
  CritterPlayerReset();
  ClientEventReset();
  gEventRoom = nullptr;
  gLoading = 0;
  ClientSetStandStill(0);
  // Must come before the pool is created and the draw routine chosen, since it would wipe both
  // pointers.
  FrameStateZero();
  PoolSystemCreate(&gFrame.pool, "Client Pool System", CLIENT_POOL_SIZE, CLIENT_POOL_BLOCK);
  ClientUnitTablesClear();
  ClientMessagesReset();
  // A new game's connection has sent nothing yet: a first request equal to
  // the last game's last one must still reach the server.
  SendResetLastMessage();
  SetPlayerUnit(nullptr);
  ClientReadColorFile();
  if (!gViewCreated) {
    ViewCreate();
    gViewCreated = 1;
  }
  ViewSetShiftMode(0);
  GfxUtilInit();
  UIInitGameScreen();
  UIMemoryBudgetInit(gFrame.pool, 1);
  UILoadingScreenStart();
  UILoadingScreenDraw(0);
  const u32 type = ClientGetGameType();
  if (type >= 6 && type <= 9) SendSaveFile(1);
  PalShiftInit();
  UIPanelsLoad();
  // A connection that already failed starts the game as ending, so the first frame closes it and
  // the usual clean-up still runs.
  gEnding = ClientGetConnectFailed() ? 1 : 0;
  gGameStartTime = PlatGetTickCount();
  ClientSelectDrawRoutine(0);
  gFrame.gameFrame = 0;
  gFrame.drawnFrames = 0;
  ViewResetOffset();
  LightMapClear();
  EnvInit();
  gEffectSlot = 0;
  ClientSkillTimersInit();
  gSeedPair = static_cast<u32*>(MEM_ALLOC(2 * sizeof(u32)));
  gSeedPair[0] = gSeedPair[1] = 0;
  ChatInit();
  gLeaveRequested = 0;
  gLeavePending = 0;
  gGameClosed = 0;
  gStarted = 0;
  // Comes after the resets above, which would erase the request. As gStarted is 0 here,
  // ClientRequestLeave only marks the leave as pending, and ClientSetStarted sends it later.
  if (gClosedWhileConnecting) {
    gClosedWhileConnecting = 0;
    ClientRequestLeave();
  }
}

// Order matters: units are freed while the act and its rooms still exist, and the pool is
// destroyed before FrameStateZero clears the pointer to it. Clearing gViewCreated makes the next
// ClientGameInit create a new view.
void ClientShutdown() {
  gTileQueue.clear();
  ClientSkillTimersInit();
  EnvFreeImages();
  PalShiftFree();
  ClientUnitsFreeAll();
  LightFreeAll();
  EnvFree();
  ClientMessagesReset();
  if (gAct) ActFree(gAct);
  gAct = nullptr;
  ViewFree();
  gViewCreated = 0;
  UIPanelsFree();
  if (gFrame.pool) PoolSystemDestroy(gFrame.pool);
  FrameStateZero();
  if (gSeedPair) MEM_FREE(gSeedPair);
  gSeedPair = nullptr;
}


void ClientPreloadActTiles(u32 act) {
  i32 count = 0;
  const LvlTypesRecord* rows = DataTablesGetLvlTypesRows(&count);
  for (i32 t = 0; rows && t < count; ++t) {
    if (rows[t].nAct != act) continue;
    for (const auto& field : rows[t].szFile) {
      // The length is bounded by the field's size, so a name that fills its field without a
      // terminator is read correctly. Empty names and "0" are left out.
      const std::string name(field, strnlen(field, sizeof(field)));
      if (!name.empty() && name != "0") gTileQueue.push_back(name);
    }
  }
  for (const char* file : kActStartTiles) gTileQueue.emplace_back(file);
}

void ClientLoadQueuedTiles() {
  // A file that fails to load is logged and not retried, because the queue is emptied either way.
  for (const std::string& path : gTileQueue) {
    TileFindTable* table = nullptr;
    if (!VqCMPTileProjectLoad(&table, path.c_str())) LogPrintf("Act tile file %s cannot be preloaded", path.c_str());
  }
  gTileQueue.clear();
}

u32 ClientGetQueuedTileCount() { return static_cast<u32>(gTileQueue.size()); }
// The returned text belongs to the queue and is valid only until the queue changes.
const char* ClientGetQueuedTile(u32 index) { return index < gTileQueue.size() ? gTileQueue[index].c_str() : nullptr; }

void ClientStartAct(u32 act, u32 seed, u32 secondSeedWord, u32 constructorValue) {
  // The act number comes from the server: one that names no act is dropped.
  if (act >= static_cast<u32>(NUM_ACTS)) {
    LogPrintf("The server named act %u to start, which is no act; the request is dropped.", act);
    return;
  }
  ClientPreloadActTiles(act);
  if (gAct) ActFree(gAct);
  // The seeds first: the automap's town and preset callbacks pick the
  // game's file slot by them.
  ClientSetActSeeds(seed, secondSeedWord);
  gAct = ActCreate(static_cast<u8>(act), seed, 1, nullptr, gDifficulty, nullptr, static_cast<i32>(constructorValue),
                   AutomapPresetRoomBuilt, AutomapAddTownMap);
  LightMapInit(gAct);
  AutomapInitColors();
  UILoadingScreenEnd();
  UISetPaletteAct(act);
  UILoadingScreenDraw(0);
  ClientSetActSeeds(seed, secondSeedWord);
  ViewSeedDecoration(seed);
  gConstructorValue = constructorValue;
  gClearCountdown = 1;
  // Loading an act can take many frames' time. For the next 10 seconds FrameBody drops such a
  // backlog instead of running steps in a burst.
  ClientBlockCatchUp(CLIENT_ACT_CATCH_UP_BLOCK_MS);
}

namespace {
// Where the controlled unit ended the game: two runs of one input compare by it.
void LogFinalSquare() {
  Unit* unit = GetPlayerUnit();
  if (!unit) return;
  ClientLogEvent("final square %d %d", UnitGetX(unit), UnitGetY(unit));
  LogPrintf("final square %d %d", UnitGetX(unit), UnitGetY(unit));
}
}  // namespace

i32 ClientGameSession() {
  // Has to be tested before ClientGameInit, which clears the end timer. ClientLeaveGame sets the
  // value back to 0.
  if (!ClientIsEndTimerRunning()) ClientSetQuitProgram(1);
  ClientCinematicsReset();
  ViewBuildLightRamps();
  PushWindowHandlerSets();
  CursorInit();
  const PlatHwnd window = ClientGetMainWindow();
  RegisterHandlerTable(window, GameInputTable, GAME_INPUT_ROWS);
  ClientAddMouseTables();

  const u32 type = ClientGetGameType();
  const ClientSettings& s = ClientGetSettings();
  // Types 3, 7 and 9 join an existing game by id and token. The rest request one by name, and the
  // hosted types among them also start their server thread here, which idles until ClientGameInit
  // is done.
  if (type == 3 || type == 7 || type == 9) {
    SendJoinGame(s.joinId, s.joinToken);
  } else {
    SendGameRequest(s.gameName);
    if (ClientTypeIsHosted(type)) StartServerThread();
  }
  {
    StartOptions* o = ClientGetStartOptions();
    SoundSystemInit(o ? o->soundBkg : 0);
  }
  ClientGameInit();
  RecorderStartSession();
  PoolSystemSetFlag(nullptr, 0);
  if (ClientTypeIsHosted(type) && gServerLock) {
    PlatCritSectLock hold(*gServerLock);
    // Raised only after ClientGameInit, which resets the message state and the tables that the
    // server's first messages will fill.
    gServerReady = 1;
  }

  PumpMessages(ClientFrame);
  // A quit message ends the pump before the frame has closed the game.
  CloseGame();
  LogFinalSquare();

  SoundStopEverything();
  MusicStop();
  if (ClientIsEndTimerRunning() && !ClientIsGameCompleted() && !ClientIsExpansionEndingPending())
    PumpMessages(ClientEndWait);
  if (RecorderIsRecordRequested()) RecorderWriteFile();
  RecorderEndRecording();
  const BOOL inputTaken = ClientRunEndScreens();

  ClientShutdown();
  SoundSystemShutdown();
  ViewFreeLightRamps();
  CursorShutdown();
  VqWinNukeCaches();
  ClientStateQueuePush(CLIENT_STATE_SHUTDOWN);
  // When the end screens report that they took the input, the handler tables are left alone here;
  // otherwise they are removed in step with their registration at the session's start.
  if (!inputTaken) {
    UnregisterHandlerTable(window, GameInputTable, GAME_INPUT_ROWS);
    ClientRemoveMouseTables();
  }
  const GhClientInterface* host = ClientGetHostInterface();
  if ((type == 2 || type == 3 || type == 6 || type == 7) && host && host->leaveGame) host->leaveGame();
  return CLIENT_STATE_LEAVE;
}

// The row counts here must match those in ClientRemoveMouseTables.
void ClientAddMouseTables() {
  const PlatHwnd w = ClientGetMainWindow();
  RegisterHandlerTable(w, MouseWheelTable, 1);
  RegisterHandlerTable(w, MiddleButtonTable, 2);
  RegisterHandlerTable(w, ExtraButtonTable, 2);
}

void ClientRemoveMouseTables() {
  const PlatHwnd w = ClientGetMainWindow();
  UnregisterHandlerTable(w, MouseWheelTable, 1);
  UnregisterHandlerTable(w, MiddleButtonTable, 2);
  UnregisterHandlerTable(w, ExtraButtonTable, 2);
}

// Unlike ClientRequestLeave, this raises gEnding itself, so the game closes on this machine
// without waiting for the server's answer.
void ClientLeaveGame() {
  ClientSetQuitProgram(0);
  gLeaveRequested = 1;
  SendLeaveGame();
  gEnding = 1;
}

void ClientClearScreen() {
  if (!gStarted) return;
  if (!UICloseAllPanels(0, 1)) {
    AutomapRecenter(1);
    UICloseAllPanels(1, 0);
  }
}

u32 ClientGetGameFrame() { return gFrame.gameFrame; }
u32 ClientGetFrameTime() { return gFrame.frameTime; }
u32 ClientGetFramesPerSecond() { return gFrame.framesPerSecond; }
u32 ClientGetSkippedPerSecond() { return gFrame.skippedPerSecond; }
u32 ClientGetDrawnFrames() { return gFrame.drawnFrames; }
BOOL ClientIsGameEnding() { return gEnding; }
void ClientSetGameEnding() { gEnding = 1; }
BOOL ClientIsStarted() { return gStarted; }
void ClientSetStarted(BOOL started) {
  if (started && !gStarted) ClientLogEvent("started");
  gStarted = started ? 1 : 0;
  // The pending mark is cleared before sending, so a leave asked for during the join goes out
  // once. Lowering the started flag leaves a pending leave waiting.
  if (gStarted && gLeavePending) {
    gLeavePending = 0;
    SendLeaveGame();
  }
}
void ClientRequestLeave() {
  gLeaveRequested = 1;
  // A leave before the join completes would reach no game: it goes once the
  // game has started.
  if (gStarted) {
    SendLeaveGame();
  } else {
    gLeavePending = 1;
  }
}
void ClientSetLoading(BOOL loading) {
  gLoading = loading ? 1 : 0;
  // Each raise restarts the 300000 ms loading limit, even if loading was already on.
  if (loading) gLoadingTime = PlatGetTickCount();
}
BOOL ClientIsLoading() { return gLoading; }
void ClientSetLeaveRequested(BOOL on) { gLeaveRequested = on ? 1 : 0; }
BOOL ClientIsLeaveRequested() { return gLeaveRequested; }
void ClientSetClosedWhileConnecting(BOOL on) { gClosedWhileConnecting = on ? 1 : 0; }
BOOL ClientWasClosedWhileConnecting() { return gClosedWhileConnecting; }
void ClientReadColorFile() {
  gColorFileFlag = 0;
  u32 size = 0;
  u8* bytes = static_cast<u8*>(ArchiveLoadOptionalFile(nullptr, "Data\\Local\\Color.txt", &size));
  if (!bytes) return;
  // Compares with the character '1', not the number. A missing or empty file leaves the flag at 0.
  gColorFileFlag = size >= 1 && bytes[0] == '1' ? 1 : 0;
  MEM_FREE(bytes);
}

u32 ClientGetColorFileFlag() { return gColorFileFlag; }
u32 ClientGetLastRoundTrip() { return 0; }
u32 ClientGetActionStamp() { return gActionStamp; }
void ClientSetActionStamp(u32 value) { gActionStamp = value; }
u32 ClientGetEffectSlot() { return gEffectSlot; }
void ClientSetEffectSlot(u32 value) { gEffectSlot = value; }
void ClientSetDifficulty(u8 difficulty) { gDifficulty = difficulty; }
u8 ClientGetDifficulty() { return gDifficulty; }
void ClientSetExpansionGame(u8 on) { gExpansionGame = on; }
u8 ClientIsExpansionGame() { return gExpansionGame; }
void ClientSetGameRulesFlag(u8 flag) { gRulesFlag = flag; }
u8 ClientGetGameRulesFlag() {
  const u32 type = ClientGetGameType();
  // Only types 2 and 3 report the stored flag; for other types the result is 1 whatever was set.
  return type == 2 || type == 3 ? gRulesFlag : 1;
}
WorldAct* ClientGetCurrentAct() { return gAct; }
void ClientSetActSeeds(u32 seed, u32 second) {
  if (!gSeedPair) return;
  gSeedPair[0] = seed;
  gSeedPair[1] = second;
}

void ClientGetActSeeds(u32* seed, u32* second) {
  if (seed) *seed = gSeedPair ? gSeedPair[0] : 0;
  if (second) *second = gSeedPair ? gSeedPair[1] : 0;
}
