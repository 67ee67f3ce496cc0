// The game client module (start modes 1 and 5): its run function, the state
// loop that walks start, connect, the game session, leave and shut-down, and
// the client's globals that every other part of the client reads.
#pragma once

#include "Corbel/Src/Module.h"
#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatTypes.h"

// The module-table names.
ModuleInterface* ClientQueryInterface(void* instance);
void ClientReleaseInterface();
u32 ClientRun(StartOptions* options);

ModuleInterface* ClientModuleGetInterface(void* instance);
void ClientModuleRelease();
u32 ClientModuleRun(void* instance, StartOptions* options);

// Client states; 1 ends the loop.
enum : i32 {
  CLIENT_STATE_DONE = 1,
  CLIENT_STATE_SESSION = 2,
  CLIENT_STATE_START = 3,
  CLIENT_STATE_SHUTDOWN = 4,
  CLIENT_STATE_CONNECT = 5,
  CLIENT_STATE_LEAVE = 6,
  CLIENT_STATE_COUNT = 7,
};
inline constexpr u32 CLIENT_STATE_QUEUE_SIZE = 5;
inline constexpr u32 CLIENT_JOIN_WAIT_MS = 10000;
inline constexpr u32 CLIENT_LEAVE_WAIT_MS = 10000;
inline constexpr u32 CLIENT_TILE_CACHE_BYTES = 6291456;
inline constexpr u32 CLIENT_ADDRESS_SIZE = 264;
inline constexpr u32 CLIENT_NAME_SIZE = 16;
inline constexpr u32 CLIENT_REALM_SIZE = 32;
inline constexpr const char* CLIENT_DEFAULT_SERVER = "127.0.0.1";
inline constexpr const char* CLIENT_DEFAULT_SERVER_ALT = "127.0.0.1";

void ClientSetQuitProgram(u32 flag);
u32 ClientGetQuitProgram();
// The FIFO of states to run next; a sixth push or a pop of an empty queue halts.
void ClientStateQueuePush(i32 state);
i32 ClientStateQueuePop();
void ClientStateQueueClear();
u32 ClientStateQueueCount();
i32 ClientGetCurrentState();
// Runs the state loop from state 3 until a handler returns 1; a result outside
// 1-6 halts. Tests replace handlers through ClientSetStateHandler.
using ClientStateHandler = i32 (*)();
void ClientRunStateLoop();
void ClientSetStateHandler(i32 state, ClientStateHandler handler);  // null: the built-in one
// The module's result for the quit flag and game type: 0, 3 or 4.
u32 ClientResultMode(u32 quitFlag, u32 gameType);

// What the start-up appliers fill.
struct ClientSettings {
  char serverAddress[CLIENT_ADDRESS_SIZE];
  char serverAddressAlt[CLIENT_ADDRESS_SIZE];
  char gameName[CLIENT_NAME_SIZE];
  u32 gameType;
  u16 joinId;
  u32 joinToken;
  u8 characterClass;
  char userName[CLIENT_NAME_SIZE];
  char realmName[CLIENT_REALM_SIZE];
  u32 renderer;
  u32 windowed;
  // The game server's port; a hosted game listens on it (0: any free one).
  u16 serverPort;
};
ClientSettings& ClientGetSettings();
// Back to the built-in values (the addresses, everything else zero).
void ClientResetSettings();

StartOptions* ClientGetStartOptions();
void ClientSetStartOptions(StartOptions* options);
// The online-service interface; none until the front end registers one.
const GhClientInterface* ClientGetHostInterface();
void ClientSetHostInterface(const GhClientInterface* host);
// The StartOptions texts, or null when empty.
const char* ClientGetGameName();
const char* ClientGetGamePassword();
const char* ClientGetServerAddressText();
BOOL ClientIsHardcoreCharacter();
void ClientMarkCharacterDied();
u32 ClientGetGameType();
u32 ClientGetConnectFailed();
void ClientSetConnectFailed(u32 flag);
// Set by system message 0xAF, cleared by 0xB0.
u32 ClientIsConnected();
void ClientSetConnected(u32 flag);
// Shuts the in-process server down when this module started it; 0 otherwise.
u32 ClientStopLocalServer();
// A character file this machine's server could not write, told to the player:
// a red message line while a game runs, else an error box. Nothing when every
// write worked.
void ClientTellFailedSave(bool inGame);
u32 ClientIsLocalServerStarted();
// Types 0 and 1 step the server from the client frame; 6 and 8 host it on a thread.
inline bool ClientTypeIsSinglePlayer(u32 type) { return type == 0 || type == 1; }
inline bool ClientTypeIsHosted(u32 type) { return type == 6 || type == 8; }

// Resolution mode 0 (640 x 480) or 2 (800 x 600); nothing when it is the
// current one. The view takes the screen less the 40-pixel panel.
inline constexpr i32 CLIENT_PANEL_HEIGHT = 40;
// Then the view shift and the automap follow and the panels lay out anew.
void ClientSetResolution(u32 mode);
// The "Resolution" setting at client start: 0 for 640 x 480, anything else
// (or none) for 800 x 600.
void ClientReadResolution();

// Command line of the client: the option table, the appliers and the stored
// default command line. 0 stops the run.
u32 ClientParseCommandLine(StartOptions* options);
// The named character of a game played from this machine's saves (the local
// and the open game types) is made new when it has no file yet, as the front
// end's creation would; the data tables must be loaded.
void ClientPrepareCharacter();
// Parses a text against the client's own switches (as the stored default
// command line is); the parser's verdict.
u32 ClientProcessCommandLineText(const char* text);
// The recorder's switches given as whole words of the program's command line
// ("-r", "-p"): the start-up options leave them to the client. A word that only
// begins so ("-pal", "-realm") is another option's.
void ClientApplyRecorderSwitches(const char* commandLine);
// Nonzero once a start-up setting was refused in this process (the program's
// exit status is 1 then).
u32 ClientGetStartRefused();
// How many times the help box was shown in this run (at most once).
u32 ClientGetHelpShownCount();
void ClientResetHelpShown();
// The commit test of option "c": 1 when the 96 MiB came from the pool and
// were touched, 0 when the pool refused them.
u32 ClientCommitTest();

// The state handlers and their waits.
i32 ClientStateStart();
i32 ClientStateConnect();
i32 ClientStateLeave();
i32 ClientStateShutdown();
u32 ClientConnectWait(u32 idleCount);
u32 ClientJoinWait(u32 idleCount);
// Pumps with a connect or join wait; the window's close meanwhile is kept for
// the game's start instead of destroying the window under a game that goes on.
u32 ClientPumpWhileConnecting(u32 (*idle)(u32));
u32 ClientLeaveWait(u32 idleCount);
void ClientSetConnectStartTime(u32 tick);

// Session events for a driver's log ("state 3", "server started mode 1", ...).
using ClientEventSink = void (*)(const char* line);
void ClientSetEventSink(ClientEventSink sink);
void ClientLogEvent(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A test switch: the transport's in-process start is refused, as when the
// server side could not take the client.
void ClientSetRefuseLocalStart(u32 on);
