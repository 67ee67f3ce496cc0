/*
 * Runs the client from start options to exit mode. ClientModuleRun applies the options, loads
 * language, strings and tables, then drives a state machine in which each handler returns the next
 * state; its closing step gives back what the run took on each way out. Connect and leave take
 * their following state from a small queue, so it must be pushed before they finish. The waiting
 * functions are polled by the message pump and end it by returning nonzero. Connection flags,
 * settings and the option pointer are file-wide and shared between these steps.
 */
#include "VqClient/CORE/ClientModule.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/GameLog.h"
#include "Corbel/Src/LangLib.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatCommandLine.h"
#include "Platform/PlatMsgBox.h"
#include "VqClient/UI/text.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KCmd.h"
#include "Tessel/KReg.h"
#include "media/VqCMPItemPal.h"
#include "media/VqCMPTileCache.h"
#include "VqClient/CORE/ClientAppliers.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/CORE/ClientStartFields.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Record.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/AutomapDraw.h"
#include "VqClient/UI/UIPanels.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/ITEMS/ItemColor.h"
#include "VqGame/GAME/Host.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "net/SRC/Client.h"
#include "net/SRC/Server.h"
#include "Corbel/Src/QServer/QServer.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr const char* kDefaultCommandLine = "Default Command Line";
constexpr const char* kHelpSuppressUser = "zavev";
constexpr const char* kHelpText =
    "Available command line options:\n  -set[default command line]\t\tSet new default command line string\n  "
    "-lng[lngfile]\t\t\tUse \"lngfile\" for language resources\n";
constexpr u32 kCommitTestBytes = 100663296;  // 96 MiB
constexpr u32 kPageSize = 4096;
constexpr u32 kTcpIpHost = 8, kTcpIpJoin = 9, kOpenHost = 6, kOpenJoin = 7;

void* gInstance = nullptr;
char gProgramPath[260] = {};
StartOptions* gOptions = nullptr;
i32 gState = 0;
i32 gQueue[CLIENT_STATE_QUEUE_SIZE] = {};
u32 gQueueCount = 0;
u32 gQuit = 1;
u32 gResult = 0;
ClientSettings gSettings{};
const GhClientInterface* gHost = nullptr;
u32 gLocalServerStarted = 0;
u32 gConnectStart = 0;
u32 gConnectFailed = 0;
u32 gConnected = 0;
u32 gLeaveStart = 0;
u32 gHelpShown = 0;
u32 gHelpShownCount = 0;
u32 gRefuseLocalStart = 0;
u32 gStartRefused = 0;
ClientEventSink gEventSink = nullptr;
ClientStateHandler gHandlers[CLIENT_STATE_COUNT] = {};

// The in-process server's game table, the module's storage.
GameTable* gGameTable = nullptr;

ModuleInterface gInterface = {ClientRun};

// A state without a built-in handler gives null, and the state loop halts on it unless
// ClientSetStateHandler supplied one.
ClientStateHandler BuiltIn(i32 state) {
  switch (state) {
    case CLIENT_STATE_SESSION: return ClientGameSession;
    case CLIENT_STATE_START: return ClientStateStart;
    case CLIENT_STATE_SHUTDOWN: return ClientStateShutdown;
    case CLIENT_STATE_CONNECT: return ClientStateConnect;
    case CLIENT_STATE_LEAVE: return ClientStateLeave;
    default: return nullptr;
  }
}

const char* TextOrNull(const char* text) { return text && text[0] ? text : nullptr; }

void ShowHelp() {
  if (gHelpShown) return;
  // Set before the user name is checked, so help is handled once until ClientResetHelpShown, while
  // the counter counts only boxes put up.
  gHelpShown = 1;
  const std::string user = PlatGetUserName().substr(0, 15);
  if (user == kHelpSuppressUser) return;
  ++gHelpShownCount;
  PlatMessageBox(kHelpText, "", 0);
}

BOOL OptionHelp(const CMDPARAMS*, const char*) {
  ShowHelp();
  return 0;
}

BOOL OptionSetDefault(const CMDPARAMS* p, const char*) {
  // Stored for later starts: ClientParseCommandLine reads it back under the same key. A missing
  // value stores an empty string, which is treated there as no default line.
  KRegSaveString(kProductKey, kDefaultCommandLine, 0, p && p->stringValue ? p->stringValue : "");
  return 1;
}

// Only slot 2 of the state names has a name; the match lasts until the run
// sets state 3.
BOOL OptionMode(const CMDPARAMS* p, const char*) {
  static const char* const kStateNames[CLIENT_STATE_COUNT] = {nullptr, nullptr, "Game"};
  const char* value = p ? p->stringValue : nullptr;
  for (i32 i = 0; i < CLIENT_STATE_COUNT; ++i) {
    if (value && kStateNames[i] && strcasecmp(value, kStateNames[i]) == 0) {
      gState = i;
      return 1;
    }
  }
  ShowHelp();
  return 0;
}

BOOL OptionCommitTest(const CMDPARAMS*, const char*) {
  ClientCommitTest();
  return 1;
}

BOOL OptionRecord(const CMDPARAMS*, const char*) {
  RecorderRequestRecord();
  return 1;
}
BOOL OptionPlayback(const CMDPARAMS*, const char*) {
  RecorderRequestPlayback();
  return 1;
}

// The language option of the language resources: the library to load.
BOOL OptionLanguage(const CMDPARAMS* p, const char*) {
  LanguageResourceSetName(p && p->stringValue ? p->stringValue : "");
  return 1;
}
const CMDOPTION kLanguageOption = {KCMD_STRING, 0x434C0009, "lng", OptionLanguage};

void CommandLineError(const CMDERROR* error) {
  if (error && error->message) LogPrintf("Command line: %s", error->message);
  ShowHelp();
}

// Options are removed by id, so each needs its own number. The language option's 0x434C0009 is
// this base plus 9, next after the eight client options.
enum : u32 { kOptionBase = 0x434C0000 };
const CMDOPTION kClientCommandLineOptions[8] = {
    {KCMD_SWITCH, kOptionBase + 1, "?", OptionHelp},
    {KCMD_SWITCH, kOptionBase + 2, "h", OptionHelp},
    {KCMD_SWITCH, kOptionBase + 3, "help", OptionHelp},
    {KCMD_STRING, kOptionBase + 4, "set", OptionSetDefault},
    {KCMD_STRING, kOptionBase + 5, "mode", OptionMode},
    {KCMD_SWITCH, kOptionBase + 6, "c", OptionCommitTest},
    {KCMD_SWITCH, kOptionBase + 7, "r", OptionRecord},
    {KCMD_SWITCH, kOptionBase + 8, "p", OptionPlayback},
};

void UnregisterOptions() {
  for (const CMDOPTION& o : kClientCommandLineOptions) KCmdUnregisterArg(o.id);
  KCmdUnregisterArg(kLanguageOption.id);
}

void StartInProcessServer() {
  // The table is made once and kept until ClientStopLocalServer deletes it. It is handed over
  // before init, and the flag set here is what lets that stop function act.
  if (!gGameTable) gGameTable = SrvNewGameTable();
  SrvSetGameTable(gGameTable, gGameTable);
  gLocalServerStarted = 1;
  ClientGetServerAccess().init();
}

// Brings up both ends of the local transport, server side before client side, and pumps messages
// until ClientConnectWait reports an end. The caller starts the in-process game server after this
// returns.
void StartLocal(u32 mode) {
  NetServerInit(mode, 1);
  NetServerSetHackListEnabled(0);
  // The refusing switch takes the in-process server away from the transport,
  // so its start is not answered.
  if (gRefuseLocalStart) NetClientDefault().SetLocalServer(nullptr);
  NetClientStart(mode, nullptr);
  ClientLogEvent("server started mode %u", mode);
  PumpMessages(ClientConnectWait);
}

}  // namespace

// ---- module table -------------------------------------------------------------------------

ModuleInterface* ClientQueryInterface(void* instance) { return ClientModuleGetInterface(instance); }
void ClientReleaseInterface() { ClientModuleRelease(); }
u32 ClientRun(StartOptions* options) { return ClientModuleRun(gInstance, options); }

ModuleInterface* ClientModuleGetInterface(void* instance) {
  gInstance = instance;
  return &gInterface;
}

void ClientModuleRelease() { GameLogClose(); }

void ClientLogEvent(const char* format, ...) {
  // Without a sink nothing is formatted. Lines are cut to 255 characters, and the sink gets a
  // stack buffer it must copy to keep.
  if (!gEventSink) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  gEventSink(line);
}
void ClientSetEventSink(ClientEventSink sink) { gEventSink = sink; }
void ClientSetRefuseLocalStart(u32 on) { gRefuseLocalStart = on; }

// The quit flag outranks the game type. With it clear, type 6 returns to MODE_MULTIPLAYER and type
// 8 to MODE_LAUNCHER.
u32 ClientResultMode(u32 quitFlag, u32 gameType) {
  if (quitFlag) return MODE_END;
  return gameType == 2 || gameType == 3 || gameType == 6 || gameType == 7 ? MODE_MULTIPLAYER : MODE_LAUNCHER;
}

u32 ClientModuleRun(void* instance, StartOptions* options) {
  // Only the pointer is kept, so the options must outlive the later getters that read through it.
  gOptions = options;
  PoolSystemReleaseUnused(nullptr);
  PoolSystemSetFlag(nullptr, 1);
  gInstance = instance;
  std::snprintf(gProgramPath, sizeof(gProgramPath), "%s", PlatGetExecutablePath().c_str());

  // What this run took, given back in the reverse order on every way out.
  bool ownLanguage = false, ownStrings = false, tables = false, controls = false;
  // Each return goes through here. The flags are true only for steps that succeeded, so an early
  // exit releases only what was taken.
  auto finish = [&](u32 mode) {
    VqWinSetWindowProcOverride(nullptr);
    if (controls) VqWinStopControls();
    // The in-process server saves its characters as it stops: the tables it
    // reads go after it.
    ClientStopLocalServer();
    ClientTellFailedSave(false);
    // The acts of the client and of the in-process server loaded tile files;
    // both are gone now.
    VqCMPTileShutdown(0);
    if (tables) DataTablesFreeAll();
    if (ownStrings) StringTableUnload();
    if (ownLanguage) LanguageResourceUnload();
    gResult = mode;
    ClientLogEvent("exit mode %u", gResult);
    return gResult;
  };

  if (!ClientParseCommandLine(options)) return finish(MODE_END);
  // Resources that were loaded before this run are not its own and stay loaded at the end. A
  // failed load clears the flag so that finish does not unload it.
  ownLanguage = !LanguageResourceIsLoaded();
  if (ownLanguage && !LanguageResourceLoad()) {
    ownLanguage = false;
    return finish(MODE_END);
  }
  // The window library's start loads the act 1 palette and hands its colour
  // tables to the renderer: the floors are drawn through its light tables.
  VqWinStartControls();
  controls = true;
  // Its item palettes are loaded now: items are drawn in their colours.
  ITEMSSetColorMapFunction(VqCMPGetItemColorMap);
  ClientReadResolution();
  VqWinSetWindowProcOverride(ClientWindowProc);
  ownStrings = !StringTableIsLoaded();
  if (ownStrings && !StringTableLoad(nullptr, SysIsExpansionInstalled())) {
    ownStrings = false;
    return finish(MODE_END);
  }
  DataTablesLoadAll(nullptr, 0, gSettings.gameType == 6);
  tables = true;
  ClientPrepareCharacter();
  // The floors and walls the view draws come through the tile cache.
  VqCMPStartTileCache(nullptr, CLIENT_TILE_CACHE_BYTES);

  ClientRunStateLoop();
  return finish(ClientResultMode(gQuit, gSettings.gameType));
}

void ClientRunStateLoop() {
  gState = CLIENT_STATE_START;
  // Quitting is the default: unless something clears the flag during the run, ClientResultMode
  // gives MODE_END.
  gQuit = 1;
  ClientStateQueueClear();
  for (;;) {
    ClientLogEvent("state %d", gState);
    ClientStateHandler handler = gHandlers[gState] ? gHandlers[gState] : BuiltIn(gState);
    if (!handler) ERROR_HALT(__LINE__);
    const i32 next = handler();
    // Valid next states run from 1 to CLIENT_STATE_COUNT - 1; 0 halts too. CLIENT_STATE_DONE is
    // logged and ends the loop without a handler, so gState keeps the last state that ran.
    if (next >= CLIENT_STATE_COUNT || next <= 0) ERROR_HALT(__LINE__);
    if (next == CLIENT_STATE_DONE) {
      ClientLogEvent("state %d", next);
      return;
    }
    gState = next;
  }
}

void ClientSetStateHandler(i32 state, ClientStateHandler handler) {
  if (state < 0 || state >= CLIENT_STATE_COUNT) ERROR_HALT(__LINE__);
  gHandlers[state] = handler;
}

i32 ClientGetCurrentState() { return gState; }
void ClientSetQuitProgram(u32 flag) { gQuit = flag; }
u32 ClientGetQuitProgram() { return gQuit; }

void ClientStateQueuePush(i32 state) {
  if (gQueueCount >= CLIENT_STATE_QUEUE_SIZE) ERROR_HALT(__LINE__);
  gQueue[gQueueCount++] = state;
}

i32 ClientStateQueuePop() {
  if (gQueueCount == 0) ERROR_HALT(__LINE__);
  const i32 first = gQueue[0];
  // First in, first out: with 2 and 5 queued, 2 is returned and 5 moves to the front. For a single
  // entry the move covers zero bytes.
  std::memmove(gQueue, gQueue + 1, (gQueueCount - 1) * sizeof(gQueue[0]));
  --gQueueCount;
  return first;
}

void ClientStateQueueClear() { gQueueCount = 0; }
u32 ClientStateQueueCount() { return gQueueCount; }

// ---- globals --------------------------------------------------------------------------------

ClientSettings& ClientGetSettings() { return gSettings; }

void ClientResetSettings() {
  gSettings = ClientSettings{};
  std::snprintf(gSettings.serverAddress, sizeof(gSettings.serverAddress), "%s", CLIENT_DEFAULT_SERVER);
  std::snprintf(gSettings.serverAddressAlt, sizeof(gSettings.serverAddressAlt), "%s", CLIENT_DEFAULT_SERVER_ALT);
  gSettings.serverPort = NET_DEFAULT_PORT;
}

namespace {
// Fills the settings during static initialisation, so they hold the default addresses and port
// before the first run copies options over them.
struct SettingsInit {
  SettingsInit() { ClientResetSettings(); }
} gSettingsInit;
}  // namespace

StartOptions* ClientGetStartOptions() { return gOptions; }
void ClientSetStartOptions(StartOptions* options) { gOptions = options; }
const GhClientInterface* ClientGetHostInterface() { return gHost; }
void ClientSetHostInterface(const GhClientInterface* host) { gHost = host; }
// These text getters read the start options, not the settings, and give null for both missing
// options and an empty text.
const char* ClientGetGameName() { return gOptions ? TextOrNull(gOptions->gameName) : nullptr; }
const char* ClientGetGamePassword() { return gOptions ? TextOrNull(startfields::Password(gOptions)) : nullptr; }
const char* ClientGetServerAddressText() { return gOptions ? TextOrNull(gOptions->serverIp) : nullptr; }
BOOL ClientIsHardcoreCharacter() {
  return gOptions && (startfields::CharacterStatus(gOptions) & startfields::kStatusHardcore) ? 1 : 0;
}
void ClientMarkCharacterDied() {
  // Adds the died bit by OR so that the other status bits, the hardcore one among them, stay.
  if (gOptions)
    startfields::SetCharacterStatus(gOptions, startfields::CharacterStatus(gOptions) | startfields::kStatusDied);
}
u32 ClientGetGameType() { return gSettings.gameType; }
u32 ClientGetConnectFailed() { return gConnectFailed; }
void ClientSetConnectFailed(u32 flag) { gConnectFailed = flag; }
u32 ClientIsConnected() { return gConnected; }
void ClientSetConnected(u32 flag) { gConnected = flag; }
u32 ClientIsLocalServerStarted() { return gLocalServerStarted; }

u32 ClientStopLocalServer() {
  if (!gLocalServerStarted) return 0;
  // Cleared first, so a second call returns 0 and does nothing. The server thread is then joined,
  // the games are stopped before the server, and the table is deleted last, since the server was
  // given it.
  gLocalServerStarted = 0;
  // Nothing is taken down under a server thread that is still running.
  if (ClientIsLocalServerThreadRunning()) {
    LogPrintf("Waiting for the local server thread before the server shuts down.");
    ClientJoinLocalServerThread();
  }
  ClientGetServerAccess().stopGames();
  ClientGetServerAccess().stop();
  SrvDeleteGameTable(gGameTable);
  gGameTable = nullptr;
  return 1;
}

constexpr u32 kTextRed = 1;  // the fonts' colour 1

void ClientTellFailedSave(bool inGame) {
  char text[600];
  if (!PlrSaveTakeFailure(text, sizeof(text))) return;
  ClientLogEvent("save failed: %s", text);
  if (!inGame) {
    PlatMessageBox(text, "Save", PLAT_MB_OK | PLAT_MB_ICONERROR);
    return;
  }
  std::u16string line;
  // Only ASCII is carried over to the wide text. Each byte from 0x80 up becomes a question mark,
  // so a two-byte UTF-8 letter shows as two.
  for (const char* c = text; *c; ++c) line += static_cast<unsigned char>(*c) < 0x80 ? static_cast<char16_t>(*c) : u'?';
  TextAddMessage(line.c_str(), kTextRed);
}

void ClientSetResolution(u32 mode) {
  const u32 current = VqGfxGetResolution();
  if (mode == current) return;
  i32 width = 0, height = 0;
  // The size of the current mode is the fallback for modes other than 0 and 2. Mode 2 gives a view
  // of 800 by 600 less the panel height.
  VqGfxGetResolutionSize(current, &width, &height);
  if (mode == 0) {
    width = 640;
    height = 480;
  } else if (mode == 2) {
    width = 800;
    height = 600;
  }
  ViewSetSize(width, height - CLIENT_PANEL_HEIGHT);
  VqGfxSetResolution(mode, 0);
  // The shift and the view's rectangle follow the new width.
  ViewSetShiftMode(ViewGetShiftMode());
  AutomapRecenter(1);
  UIOnResolutionChange();
}

void ClientReadResolution() {
  u32 resolution = 1;  // a missing value means 800 x 600
  KRegLoadValue(kProductKey, "Resolution", 0, &resolution);
  ClientSetResolution(resolution ? 2 : 0);
}

// ---- command line ---------------------------------------------------------------------------

u32 ClientGetStartRefused() { return gStartRefused; }

u32 ClientGetHelpShownCount() { return gHelpShownCount; }
void ClientResetHelpShown() {
  gHelpShown = 0;
  gHelpShownCount = 0;
}

u32 ClientCommitTest() {
  u8* block = static_cast<u8*>(MEM_ALLOC(kCommitTestBytes));
  if (!block) {
    LogPrintf("The commit test could not have %u bytes.", kCommitTestBytes);
    return 0;
  }
  // Writes one byte in each 4096-byte page, 24576 writes in all, so that each page is touched
  // without filling the block.
  for (u32 at = 0; at < kCommitTestBytes; at += kPageSize) block[at] = 0;
  MEM_FREE(block);
  return 1;
}

u32 ClientProcessCommandLineText(const char* text) {
  // Clears registrations left from before, so the same ids are not registered twice; the second
  // call below leaves the parser without these options.
  UnregisterOptions();
  KCmdRegisterOptions(kClientCommandLineOptions, 8);
  KCmdRegisterOptions(&kLanguageOption, 1);
  const u32 taken = KCmdProcessCommandLine(text ? text : "", 0, nullptr, CommandLineError) ? 1 : 0;
  UnregisterOptions();
  return taken;
}

void ClientApplyRecorderSwitches(const char* commandLine) {
  std::string word;
  // The loop has no end test of its own: the terminator is treated like a blank so that the last
  // word is compared too, and only then does it return. "-r  -p" yields -r, an empty word and -p;
  // "-rp" matches neither switch.
  for (const char* p = commandLine ? commandLine : "";; ++p) {
    if (*p && *p != ' ' && *p != '\t') {
      word += *p;
      continue;
    }
    if (word == "-r") RecorderRequestRecord();
    if (word == "-p") RecorderRequestPlayback();
    word.clear();
    if (!*p) return;
  }
}

u32 ClientParseCommandLine(StartOptions* options) {
  // The start options go first: a refusal ends parsing before the stored line is read. The stored
  // default line is processed in full, while the actual command line is searched only for the two
  // recorder switches.
  if (!ApplyStartupSettings(options)) {
    gStartRefused = 1;
    return 0;
  }
  char stored[1024] = {};
  if (KRegLoadString(kProductKey, kDefaultCommandLine, 0, stored, sizeof(stored)) && stored[0])
    ClientProcessCommandLineText(stored);
  ClientApplyRecorderSwitches(PlatGetCommandLine().c_str());
  if (!gSettings.userName[0]) SysGetDefaultCharacterName(gSettings.userName, sizeof(gSettings.userName));
  return 1;
}

void ClientPrepareCharacter() {
  // The games whose character file lives on this machine: the local and the
  // open ones (the others keep their characters on the realm).
  const u32 type = gSettings.gameType;
  if (!ClientTypeIsSinglePlayer(type) && !(type >= 6 && type <= 9)) return;
  // The module runs the expansion's client (mode 5): an expansion character.
  if (!PlrSaveMakeLocalCharacter(gSettings.userName, gSettings.characterClass))
    LogPrintf("The character %s could not be made.", gSettings.userName);
}

// ---- states ---------------------------------------------------------------------------------

namespace {
void OnConnectingWindowClose(void* p) {
  MSGPARAMS* m = KMsgParams(p);
  // Only notes the wish to close and answers the message here with 0; the pump is not ended from
  // this handler.
  ClientSetClosedWhileConnecting(1);
  m->useResult = 1;
  m->result = 0;
}
const WindowMessageHandler ConnectingInputTable[1] = {{WINHANDLER_MESSAGE, PLAT_WM_CLOSE, OnConnectingWindowClose}};
}  // namespace

u32 ClientPumpWhileConnecting(u32 (*idle)(u32)) {
  const PlatHwnd window = ClientGetMainWindow();
  // The close handler is in place only while this pump runs; left registered, it would turn later
  // closes of the window into this flag as well. Without a window the pump runs alone.
  if (window) RegisterHandlerTable(window, ConnectingInputTable, 1);
  const u32 result = PumpMessages(idle);
  if (window) UnregisterHandlerTable(window, ConnectingInputTable, 1);
  return result;
}

i32 ClientStateStart() {
  // ClientStateConnect pops this as its next state when its waits are over.
  ClientStateQueuePush(CLIENT_STATE_SESSION);
  return CLIENT_STATE_CONNECT;
}

i32 ClientStateConnect() {
  gConnected = 0;
  ClientSetClosedWhileConnecting(0);
  const u32 type = gSettings.gameType;
  // TCP/IP and open games meet on the port the settings name, when they name one.
  if (type == kTcpIpHost || type == kTcpIpJoin || type == kOpenHost || type == kOpenJoin)
    if (const u16 port = NetGamePortSetting()) gSettings.serverPort = port;
  if (type == 0 || type == 1) {
    StartLocal(type == 0 ? NET_MODE_LOCAL : NET_MODE_LOCAL_DELAYED);
    StartInProcessServer();
  } else if (ClientTypeIsHosted(type)) {
    // A TCP/IP or open host listens at the address the settings name, when they name
    // one; later servers listen at every address again.
    const u32 listen = type == kTcpIpHost || type == kOpenHost ? NetLocalAddressSetting() : 0;
    if (listen) QSSetListenAddress(listen);
    if (!NetServerInit(NET_MODE_SOCKETS, 1, gSettings.serverPort))
      LogPrintf("The hosted game's server could not listen on port %u.", gSettings.serverPort);
    if (listen) QSSetListenAddress(0);
    NetServerSetBanThreshold(8);
    NetServerSetHackListEnabled(0);
    // The own player joins where the server listens, the port it picked too.
    NetClientDefault().SetPort(NetServerGetPort());
    // The host's own player connects through sockets too; only after that wait is the in-process
    // game server started.
    NetClientStart(NET_MODE_SOCKETS, gSettings.serverAddress);
    ClientLogEvent("server started mode %u", NET_MODE_SOCKETS);
    ClientPumpWhileConnecting(ClientConnectWait);
    StartInProcessServer();
  } else {
    NetClientDefault().SetPort(gSettings.serverPort);
    NetClientStart(NET_MODE_SOCKETS, type == 4 ? gSettings.serverAddressAlt : gSettings.serverAddress);
    ClientPumpWhileConnecting(ClientConnectWait);
  }
  // The join clock starts here, after the transport wait, so time spent connecting does not count
  // against CLIENT_JOIN_WAIT_MS.
  gConnectStart = PlatGetTickCount();
  gConnectFailed = 0;
  ClientPumpWhileConnecting(ClientJoinWait);
  return ClientStateQueuePop();
}

void ClientSetConnectStartTime(u32 tick) { gConnectStart = tick; }

i32 ClientStateLeave() {
  gLeaveStart = PlatGetTickCount();
  // The wait still handles incoming messages, so it has to finish before the client side closes.
  // Then the server thread is joined, and only after that does the server side stop.
  PumpMessages(ClientLeaveWait);
  NetClientClose();
  const u32 type = gSettings.gameType;
  // The server thread still reads the transport's server side.
  if (ClientIsLocalServerThreadRunning()) {
    LogPrintf("Waiting for the local server thread before the transport's server side stops.");
    ClientJoinLocalServerThread();
  }
  // Only local and hosted games opened a server side here; a joined game has none to stop.
  if (ClientTypeIsSinglePlayer(type) || ClientTypeIsHosted(type)) NetServerStop();
  return ClientStateQueuePop();
}

i32 ClientStateShutdown() {
  RecorderFreeBlocks();
  ViewFreeLightRamps();
  CursorShutdown();
  RosterFreeAll();
  RosterPetsFreeAll();
  PopWindowHandlerSets();
  return CLIENT_STATE_DONE;
}

u32 ClientConnectWait(u32) {
  const u32 type = gSettings.gameType;
  // While a local game is minimized the wait holds: 0 keeps the pump going without asking for the
  // connection.
  if (ClientTypeIsSinglePlayer(type) && VqGfxUpdateMinimized()) return 0;
  const i32 state = NetClientWaitConnected();
  if (state == NET_CONNECT_PENDING) return 0;
  if (state == NET_CONNECT_DONE) return 1;
  // A state that is neither pending nor done counts as a failure. It also returns 1, since success
  // and failure both end the wait.
  ClientEndGameWithCode(6);
  gConnectFailed = 1;
  gConnected = 0;
  return 1;
}

namespace {
void HandleOneSystemMessage() {
  u8 buffer[NET_MAX_MESSAGE];
  const i32 n = NetClientPopSystemMessage(buffer, sizeof(buffer));
  // Only a real message is traced, but the handler is called either way, so it must accept an n of
  // zero or less.
  if (n > 0) ClientTraceMessage(CLIENT_TRACE_FROM_SERVER, buffer, static_cast<u32>(n));
  ClientHandleSystemMessage(buffer, n);
}
}  // namespace

u32 ClientJoinWait(u32) {
  const u32 type = gSettings.gameType;
  if (ClientTypeIsSinglePlayer(type) && VqGfxUpdateMinimized()) {
    HandleOneSystemMessage();
    return gConnected;
  }
  if (PlatGetTickCount() - gConnectStart > CLIENT_JOIN_WAIT_MS) {
    ClientEndGameWithCode(6);
    gConnectFailed = 1;
    gConnected = 0;
    return 1;
  }
  if (NetClientIsConnected()) {
    HandleOneSystemMessage();
    if (!gConnected) PlatSleep(1);
    return gConnected;
  }
  // The transport is no longer connected, so there is nothing to wait for: 1 ends the wait with
  // gConnected as it stands.
  return 1;
}

u32 ClientLeaveWait(u32) {
  VqGfxUpdateMinimized();
  // In a local game the in-process server is pumped from here, so that it goes on working while
  // the client waits to leave.
  if (ClientTypeIsSinglePlayer(gSettings.gameType)) ClientGetServerAccess().pump();
  HandleOneSystemMessage();
  // Gives up after the limit even when still connected; before that, the wait ends once gConnected
  // is 0.
  if (PlatGetTickCount() - gLeaveStart > CLIENT_LEAVE_WAIT_MS) return 1;
  if (gConnected) PlatSleep(1);
  return gConnected ? 0 : 1;
}
