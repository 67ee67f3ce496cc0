// The client's game session (client state 2) and its frame: the 40 ms game
// step, the in-process server's step for single-player games, the server
// messages, drawing or skipping the frame, and closing the game. Hosted
// games step their server on LocalServerThread instead.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct WorldAct;

inline constexpr u32 CLIENT_FRAME_INTERVAL_MS = 40;
inline constexpr u32 CLIENT_STATS_PERIOD_MS = 3000;
inline constexpr u32 CLIENT_ACT_CATCH_UP_BLOCK_MS = 10000;
inline constexpr u32 CLIENT_SERVER_THREAD_WAIT_MS = 10000;
inline constexpr u32 CLIENT_LOADING_TIMEOUT_MS = 300000;
inline constexpr u32 CLIENT_START_TIMEOUT_MS = 30001;
// The act's periodic update runs on every 13th game step.
inline constexpr u32 CLIENT_ACT_PERIOD_FRAMES = 13;
inline constexpr u32 CLIENT_POOL_SIZE = 0x40000;
inline constexpr u32 CLIENT_POOL_BLOCK = 0x1000;

// What the frame keeps between calls; game init and shut-down zero it.
using ClientDrawRoutine = void (*)(u32 noCursor);
struct ClientFrameState {
  u32 drawRoutineIndex;
  ClientDrawRoutine drawRoutine;
  PoolSystem* pool;
  u32 frameTime;
  u32 lastStepTime;  // 0: not yet set
  u32 drawnFrames;
  u32 gameFrame;
  u32 interval;
  u32 periodStart;
  u32 drawnInPeriod;
  u32 skippedInPeriod;
  u32 framesPerSecond;
  u32 skippedPerSecond;
  u32 drawnTotal;
  u32 catchUpDeadline;
  i32 skipCounter;
};
ClientFrameState& ClientGetFrameState();

// The in-process server as the client reaches it; tests put their own in
// (null restores the server's own calls).
struct ClientServerAccess {
  void (*pump)();                     // the server's network input into its games
  u64 (*update)(BOOL limitCatchUp);   // nonzero when a server step ran
  u64 (*flush)(BOOL force, BOOL final);
  void (*stopGames)();
  BOOL (*init)();
  BOOL (*stop)();
  u32 (*countPlayers)();  // players of the hosted game (null: none counted)
  BOOL (*stepDue)();      // whether update would step now (null: the frame's own clock says)
};
// Below this many players a hosted game is advertised by the online service.
inline constexpr u32 CLIENT_ADVERTISE_BELOW = 4;
void ClientSetServerAccess(const ClientServerAccess* access);
const ClientServerAccess& ClientGetServerAccess();

i32 ClientGameSession();
// Called at the end of every client frame (a driver's frame count).
using ClientFrameHook = void (*)();
void ClientSetFrameHook(ClientFrameHook hook);
u32 ClientFrame(u32 idleCount);
// Milliseconds until the frame's next 40 ms step is due; 0 when one is due
// now or the game is closing.
u32 ClientFrameMsUntilDue();
// One game step: the act's new rooms, the units, the act's steps around the
// controlled unit's room (its environment among them) and the automap.
void ClientGameFrame();
// The client's set-up of every room of the act it has not met yet.
void ClientInitNewRooms();
void ClientGameInit();
void ClientShutdown();
void ClientStartAct(u32 act, u32 seed, u32 secondSeedWord, u32 constructorValue);
// The act's tile files (every file of its level types, then the two every act
// shows) queued for loading; the next game step or draw loads them into the
// tile files' cache and empties the queue.
void ClientPreloadActTiles(u32 act);
void ClientLoadQueuedTiles();
// The queue: its length, and its file names (null past the end).
u32 ClientGetQueuedTileCount();
const char* ClientGetQueuedTile(u32 index);
void ClientBlockCatchUp(u32 ms);
// 0-5: how many due frames are skipped between drawn ones.
u32 ClientComputeFrameSkip(u32 framesBehind, u32 fps);
void ClientUpdateFrameStats(u32 now);
void ClientCheckConnection();
void ReceiveServerMessages();
void ClientDrawWorld(u32 noCursor);
void ClientSelectDrawRoutine(u32 index);

u32 ClientGetGameFrame();
u32 ClientGetFrameTime();
u32 ClientGetFramesPerSecond();
u32 ClientGetSkippedPerSecond();
u32 ClientGetDrawnFrames();
BOOL ClientIsGameEnding();
void ClientSetGameEnding();
BOOL ClientIsStarted();
// Server message 0x04 raises it, 0x05 lowers it (with the loading flag).
void ClientSetStarted(BOOL started);
void ClientSetLoading(BOOL loading);
BOOL ClientIsLoading();
void ClientSetLeaveRequested(BOOL on);
// The user's leave (the close): sent at once while the game runs; before its
// join completes it is kept and sent once the game has started.
void ClientRequestLeave();
BOOL ClientIsLeaveRequested();
// A close while the game connects and joins: the game's start takes it as the
// user's leave (the game's own flags are set afresh there).
void ClientSetClosedWhileConnecting(BOOL on);
BOOL ClientWasClosedWhileConnecting();
void ClientLeaveGame();
// The local colour flag: the first byte of "Data\Local\Color.txt" is "1".
void ClientReadColorFile();
u32 ClientGetColorFileFlag();
u32 ClientGetLastRoundTrip();
u32 ClientGetActionStamp();
void ClientSetActionStamp(u32 value);
u32 ClientGetEffectSlot();
void ClientSetEffectSlot(u32 value);
void ClientSetDifficulty(u8 difficulty);
u8 ClientGetDifficulty();
void ClientSetExpansionGame(u8 on);
u8 ClientIsExpansionGame();
void ClientSetGameRulesFlag(u8 flag);
u8 ClientGetGameRulesFlag();
void ClientClearScreen();
void ClientAddMouseTables();
void ClientRemoveMouseTables();
WorldAct* ClientGetCurrentAct();
// The act's seed pair, kept from the session's start to its end.
void ClientSetActSeeds(u32 seed, u32 second);
void ClientGetActSeeds(u32* seed, u32* second);

// The hosted games' server thread.
void LocalServerThread(void* unused);
// 1 while the thread runs (between its start and its end).
BOOL ClientIsLocalServerThreadRunning();
// Waits for the thread's end without a limit, then forgets it.
void ClientJoinLocalServerThread();
// Starts the thread with its flags cleared and ready set, as the session does.
void ClientStartLocalServerThreadForTest();
// Sets the thread's stop flag under its lock and waits for its end.
void ClientStopLocalServerThreadForTest();
