#include "Exe/GameMain.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/GameLog.h"
#include "Corbel/Src/LangLib.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/PacketHuffman.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatStopRequest.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KReg.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqGame/GAME/Game.h"
#include "VqLaunch/Src/Launch.h"
#include "VqMulti/Chat/ChatIgnoreList.h"
#include "VqMulti/Src/MultiModule.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "net/Gh/GhClient.h"
#include "net/Mcp.h"

namespace {

// Service status record, with the Windows numbers.
enum : u32 {
  SERVICE_WIN32_OWN_PROCESS = 0x10,
  SERVICE_STOPPED = 1,
  SERVICE_STOP_PENDING = 3,
  SERVICE_RUNNING = 4,
  SERVICE_CONTROL_STOP = 1,
  SERVICE_CONTROL_INTERROGATE = 4,
  SERVICE_CONTROL_SHUTDOWN = 5,
};

struct ServiceStatus {
  u32 serviceType = SERVICE_WIN32_OWN_PROCESS;
  u32 currentState = SERVICE_RUNNING;
  u32 controlsAccepted = 5;  // stop and shut-down
  u32 exitCode = 0;
  u32 serviceExitCode = 0;
  u32 checkPoint = 0;
  u32 waitHint = 0;
};

void* gInstance = nullptr;
u32 gCurrentMode = MODE_LAUNCHER;
u32 gServiceFlag = 0;
ServiceStatus gServiceStatus;
char gRegistryCommandLine[1024];

// What a started run must give back at its end.
struct Running {
  StartOptions* options = nullptr;
  bool graphics = false;
  bool sound = false;
  bool pending = false;
};
Running gRunning;

// VQ_TRANSPORT_TRACE=FILE: one line per message through the client's
// transport, "FRAME c2s|s2c ID HEX", for runs that check what was sent.
std::FILE* gTransportTrace = nullptr;

void WriteTransportTrace(u32 direction, const u8* bytes, u32 length) {
  if (!gTransportTrace || length == 0) return;
  std::fprintf(gTransportTrace, "%u %s %02x ", ClientGetGameFrame(),
               direction == CLIENT_TRACE_TO_SERVER ? "c2s" : "s2c", bytes[0]);
  for (u32 i = 0; i < length; ++i) std::fprintf(gTransportTrace, "%02x", bytes[i]);
  std::fputc('\n', gTransportTrace);
  std::fflush(gTransportTrace);
}

// VQ_SERVER_TRACE=FILE: what a game this program hosts receives from every
// client, "CLIENT c2s ID HEX" (the server thread writes it).
std::FILE* gServerTrace = nullptr;

void WriteServerTrace(u32 clientId, const u8* message, u32 length) {
  if (!gServerTrace || length == 0) return;
  std::string line = std::to_string(clientId) + " c2s ";
  char hex[3];
  std::snprintf(hex, sizeof(hex), "%02x", message[0]);
  line += hex;
  line += ' ';
  for (u32 i = 0; i < length; ++i) {
    std::snprintf(hex, sizeof(hex), "%02x", message[i]);
    line += hex;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), gServerTrace);
  std::fflush(gServerTrace);
}

std::FILE* OpenTrace(const char* variable) {
  const char* path = std::getenv(variable);
  if (!path || !*path) return nullptr;
  std::FILE* f = std::fopen(path, "w");
  if (!f) LogPrintf("%s: cannot write %s", variable, path);
  return f;
}

void StartTransportTrace() {
  if (!gTransportTrace && (gTransportTrace = OpenTrace("VQ_TRANSPORT_TRACE")))
    ClientSetTraceSink(WriteTransportTrace);
  if (!gServerTrace && (gServerTrace = OpenTrace("VQ_SERVER_TRACE"))) SrvSetReceiveTap(WriteServerTrace);
}

void OrderedShutDown() {
  if (!gRunning.pending) return;
  gRunning.pending = false;
  LogPrintf("Shut-down: sound, graphics, archives, loader, realm client, pools.");
  if (gRunning.sound) VqSoundShutdown();
  if (gRunning.graphics) {
    VqWinShutdown();
    VqGfxShutdown();
  }
  gRunning.sound = gRunning.graphics = false;
  VqWinCloseDataArchives();
  AsyncDataStop();
  McpDisconnect();
  StartOptions* options = gRunning.options;
  if (options->comInt && options->comInt->disconnect) options->comInt->disconnect();
  ChatFreeIgnoreList();
  PoolSystemDestroy(nullptr);
  LogPrintf("Shut-down finished.");
}

const char* const kModeWords[MODE_COUNT] = {"modstate0", "client", "server", "multiplayer", "launcher", "expand"};

// The module table, indexed by mode. Rows 0 and 2 are empty.
ModuleEntry gModuleTable[MODE_COUNT] = {
    {nullptr, nullptr},
    {ClientQueryInterface, ClientReleaseInterface},
    {nullptr, nullptr},
    {MultiQueryInterface, MultiReleaseInterface},
    {LaunchQueryInterface, LaunchRelease},
    {ClientQueryInterface, ClientReleaseInterface},
};

// The system-survey program: a separate program that may be installed beside the game.
constexpr const char* kSurveyProgram = "VqSurvey";
constexpr const char* kSurveyDataFolder = "Survey\\";

// A termination or interrupt signal: the main window closes and the ordered
// shut-down runs (a second signal ends the program at once).
void NoteStopSignal(int signal) {
  const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal";
  LogPrintf("Stop requested by %s: closing the main window.", name);
}

// Where the data archives were looked for, and how to make them.
void ReportMissingData() {
  std::string install = PlatGetFolder(PLAT_FOLDER_INSTALL);
  char game[PLAT_MAX_PATH];
  if (SysGetInstallPath(game, sizeof(game))) install = PlatPathToHost(game);
  LogPrintf("Start-up failed: the data archives could not be opened in %s.", install.c_str());
  std::fprintf(stderr,
               "%s: the data archives (vqdata.yaq, vqsfx.yaq, vqspeech.yaq) could not be opened in the install "
               "folder %s.\nMake the sample ones with \"vqdata make DIR\" and point VHARUNE2_INSTALL_DIR at DIR "
               "(./run.sh does both).\n",
               GAME_PRODUCT_NAME, install.c_str());
}

void ReportServiceStatus() {
  // No service manager exists to receive the status; the record is kept for its readers.
}

// Writes the four bytes of the language code, most significant first.
void WriteLocaleFile(const std::string& gamePath, u32 code) {
  if (!FileCreateDirectoryTree(gamePath.c_str())) return;
  std::string host = PlatPathToHost(gamePath.c_str());
  if (host.empty()) return;
  u8 bytes[4] = {static_cast<u8>(code >> 24), static_cast<u8>(code >> 16), static_cast<u8>(code >> 8),
                 static_cast<u8>(code)};
  if (PlatFile* f = PlatFileOpen(host.c_str(), PLAT_FILE_WRITE | PLAT_FILE_CREATE | PLAT_FILE_TRUNCATE)) {
    PlatFileWrite(f, bytes, 4);
    PlatFileClose(f);
  }
}

}  // namespace

ModuleEntry* GameGetModuleTable() { return gModuleTable; }
u32 GameGetCurrentMode() { return gCurrentMode; }

void GameBuildCommandLine(int argc, char** argv, char* out, std::size_t outSize) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    std::string arg = argv[i];
    bool quote = arg.empty() || arg.find_first_of(" \t") != std::string::npos;
    if (quote) line += '"';
    line += arg;
    if (quote) line += '"';
  }
  if (outSize == 0) return;
  std::size_t n = line.size() < outSize - 1 ? line.size() : outSize - 1;
  std::memcpy(out, line.data(), n);
  out[n] = 0;
}

int WinMain(void* instance, void*, const char* commandLine, int) {
  gInstance = instance;
  if (ServiceStartIfInstalled()) return 0;
  char program[] = "vqserver";
  char* args[2] = {program, const_cast<char*>(commandLine ? commandLine : "")};
  return GameMain(2, args);
}

bool ServiceStartIfInstalled() {
  // The NT family: ask for the service. No service manager exists here, so the
  // answer is always "not installed" and the normal path runs.
  if (!PlatServiceIsInstalled(GAME_SERVICE_NAME)) return false;
  int argc = 0;
  ServiceMain(argc, nullptr);
  return true;
}

void ServiceMain(int argc, char** argv) {
  gServiceFlag = 1;
  gServiceStatus.currentState = SERVICE_RUNNING;
  ReportServiceStatus();
  GameMain(argc, argv);
  gServiceStatus.currentState = SERVICE_STOPPED;
  ReportServiceStatus();
  gServiceFlag = 0;
}

void ServiceControlHandler(u32 control) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      gServiceStatus.currentState = SERVICE_STOP_PENDING;
      ReportServiceStatus();
      break;
    case SERVICE_CONTROL_INTERROGATE:
      ReportServiceStatus();
      break;
    default:
      break;
  }
}

int GameMain(int argc, char** argv) {
  const char* commandLine = "";
  if (argc > 1) commandLine = argv[argc - 1];

  char version[PLAT_MAX_PATH];
  std::snprintf(version, sizeof(version), "v%d.%02d", GAME_VERSION_MAJOR, GAME_VERSION_MINOR);

  LogSetPrefix("Vq");
  ErrorManagerInit(GAME_PRODUCT_NAME, version, 1);
  PlatStopRequestPostsClose(NoteStopSignal);

  // A program that started this one may wait for this event to learn the game is up.
  if (PlatNamedEvent* ev = PlatOpenNamedEvent(GAME_STARTUP_EVENT)) {
    PlatSetNamedEvent(ev);
    PlatCloseNamedEvent(ev);
  }

  CommandLineFromRegistry(&commandLine);
  RegistryMigrateOldKey();

  u32 mode = MODE_LAUNCHER;
  ModeParseCommandLine(commandLine, &mode);

  static StartOptions options;
  if (!OptionsLoad(&options, commandLine)) {
    ChatFreeIgnoreList();
    return 1;
  }

  // OpenGL is not a renderer of its own; Direct3D is the full-screen default.
  options.openGl = 0;
  if (options.glide == 0) options.d3d = options.window == 0 ? 1 : 0;

  return GameRun(gInstance, &options, mode);
}

void CommandLineFromRegistry(const char** commandLine) {
  if ((*commandLine)[0]) {
    char stored[2048];
    std::snprintf(stored, sizeof(stored), "%s -skiptogatherhall", *commandLine);
    KRegSaveString(GAME_PRODUCT_KEY, "CmdLine", 0, stored);
  } else {
    u32 useStored = 0;
    KRegLoadValue(GAME_PRODUCT_KEY, "UseCmdLine", 0, &useStored);
    if (useStored) {
      gRegistryCommandLine[0] = 0;
      KRegLoadString(GAME_PRODUCT_KEY, "CmdLine", 0, gRegistryCommandLine, sizeof(gRegistryCommandLine));
      *commandLine = gRegistryCommandLine;
    } else {
      KRegSaveString(GAME_PRODUCT_KEY, "CmdLine", 0, "-skiptogatherhall");
    }
  }
  // One-shot: the front end sets it before it restarts the program for an update.
  KRegSaveValue(GAME_PRODUCT_KEY, "UseCmdLine", 0, 0);

  if (gServiceFlag) {
    gRegistryCommandLine[0] = 0;
    KRegLoadString(GAME_PRODUCT_KEY, "SvcCmdLine", 0, gRegistryCommandLine, sizeof(gRegistryCommandLine));
    *commandLine = gRegistryCommandLine;
  }
}

void RegistryMigrateOldKey() {
  PlatRegKey* oldKey = nullptr;
  if (PlatRegOpenKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarrow Entertainment\\Vharune II Beta", PLAT_KEY_READ,
                     &oldKey) == PLAT_ERROR_SUCCESS) {
    PlatRegKey* newKey = nullptr;
    if (PlatRegCreateKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarrow Entertainment\\Vharune II", &newKey) ==
        PLAT_ERROR_SUCCESS) {
      for (u32 index = 0;; ++index) {
        char name[260];
        u8 data[1024];
        u32 nameSize = sizeof(name), dataSize = sizeof(data), type = 0;
        if (PlatRegEnumValue(oldKey, index, name, &nameSize, &type, data, &dataSize) != PLAT_ERROR_SUCCESS) break;
        if (PlatRegSetValue(newKey, name, type, data, dataSize) != PLAT_ERROR_SUCCESS) break;
      }
      PlatRegCloseKey(newKey);
    }
    PlatRegCloseKey(oldKey);
    PlatRegDeleteKey(PLAT_HKEY_LOCAL_MACHINE, "SOFTWARE\\Quarrow Entertainment\\Vharune II Beta");
  }

  char installPath[PLAT_MAX_PATH];
  if (SysGetInstallPath(installPath, sizeof(installPath)) && gServiceFlag) {
    std::string host = PlatPathToHost(installPath);
    if (!host.empty()) PlatSetCurrentFolder(host.c_str());
  }
}

int ModeParseCommandLine(const char* commandLine, u32* mode) {
  std::size_t n = std::strlen(commandLine);
  char* copy = static_cast<char*>(MEM_ALLOC(static_cast<u32>(n + 1)));
  std::memcpy(copy, commandLine, n + 1);
  char* save = nullptr;
  for (char* token = strtok_r(copy, "-", &save); token; token = strtok_r(nullptr, "-", &save)) {
    for (u32 i = 0; i < MODE_COUNT; ++i) {
      if (i == MODE_CLIENT) continue;
      if (std::strncmp(token, kModeWords[i], std::strlen(kModeWords[i])) == 0) *mode = i;
    }
  }
  MEM_FREE(copy);
  return 1;
}

void SurveyProgramPrepare() {
  char code[8] = {0};
  StringTableGetLanguageCode(code, 3);
  u32 languageCode = 0;
  std::memcpy(&languageCode, code, 4);

  char appData[PLAT_MAX_PATH];
  if (SysGetMakerAppDataPath(appData, sizeof(appData))) {
    std::string base = std::string(appData) + kSurveyDataFolder;
    WriteLocaleFile(base + "VqDV\\locale", languageCode);
    if (SysIsExpansionInstalled()) WriteLocaleFile(base + "VqXP\\locale", languageCode);
  }

  char folder[1024];
  if (!SysGetProgramFolder(folder, sizeof(folder))) return;
  std::string survey = std::string(folder) + kSurveyProgram;
  if (FileIsSignedByMaker(survey.c_str())) ProcessLaunch(survey.c_str());
}

u32 ModuleRunLoopStep(StartOptions* options) {
  if (gCurrentMode < 1 || gCurrentMode >= MODE_COUNT) return MODE_END;
  if (!gModuleTable[gCurrentMode].getInterface) ERROR_HALT(307);
  if (!gModuleTable[gCurrentMode].release) ERROR_HALT(308);
  ModuleInterface* module = gModuleTable[gCurrentMode].getInterface(gInstance);
  // The client's run keeps the game log (LOG) and needs the language library.
  const bool client = gCurrentMode == MODE_CLIENT || gCurrentMode == MODE_EXPAND;
  if (client && options->log) GameLogEnable(1);
  u32 next = MODE_END;
  if (!client || LanguageResourceLoad()) {
    next = module->run(options);
    if (client) {
      ProfileDump();
      LanguageResourceUnload();
    }
  }
  gModuleTable[gCurrentMode].release();
  if (client) GameLogClose();
  return next;
}

namespace {
std::atomic<BOOL> gBackgroundLoads{1};
}  // namespace

void GameSetBackgroundLoads(BOOL background) { gBackgroundLoads.store(background); }

namespace {

// The renderer and the main window in the mode; a message and 0 when either fails.
u32 StartGraphicsIn(void* instance, u32 videoMode, StartOptions* options, bool quiet) {
  // A start that may fall back leaves its failure to the fallback's one line.
  struct Quiet {
    explicit Quiet(bool on) { VqGfxSetQuietFailures(on ? 1 : 0); }
    ~Quiet() { VqGfxSetQuietFailures(0); }
  } hush(quiet);
  if (!VqWinStartGraphics(instance, videoMode, options->window, options->noCompress == 0)) {
    if (quiet) return 0;
    LogPrintf("Start-up failed: the renderer could not be started.");
    std::fprintf(stderr, "%s: the renderer could not be started.\n", GAME_PRODUCT_NAME);
    return 0;
  }
  if (options->perspective && videoMode >= 4) VqGfxSetPerspective(1);
  if (!VqWinInit(options->window, options->expansion ? 2 : 0)) {
    VqGfxShutdown();
    if (quiet) return 0;
    LogPrintf("Start-up failed: the main window could not be created.");
    std::fprintf(stderr, "%s: the main window could not be created.\n", GAME_PRODUCT_NAME);
    return 0;
  }
  return 1;
}

}  // namespace

u32 GameStartGraphics(void* instance, u32* videoMode, StartOptions* options) {
  // A full-screen hardware renderer that cannot start (no OpenGL, no board, no
  // window it can draw in) gives way to the full-screen software one.
  const bool fallback = !options->window && *videoMode >= 4;
  if (StartGraphicsIn(instance, *videoMode, options, fallback)) return 1;
  if (!fallback) return 0;
  // Another copy holding the window is no renderer's fault.
  if (PlatFindWindow(GAME_PRODUCT_KEY)) {
    LogPrintf("Start-up failed: the main window could not be created.");
    std::fprintf(stderr, "%s: the main window could not be created.\n", GAME_PRODUCT_NAME);
    return 0;
  }
  const char* line = "Graphics: video mode %u could not be started; falling back to the full-screen software renderer "
                     "(video mode 3)";
  LogPrintf(line, *videoMode);
  std::fprintf(stderr, line, *videoMode);
  std::fputc('\n', stderr);
  *videoMode = VIDEO_MODE_FALLBACK;
  return StartGraphicsIn(instance, *videoMode, options, false);
}

int GameRun(void* instance, StartOptions* options, u32 startMode) {
  if (options->crashApp) {
    // Exercises the crash handler.
    volatile int* volatile fault = nullptr;
    *fault = 0;
  }
  gCurrentMode = startMode;
  StartTransportTrace();

  FileSystemStart(options->direct, 0);
  AsyncDataStart(gBackgroundLoads.load());
  HuffmanInit();
  // A start that fails gives back what the options' load made.
  auto failedStart = [] {
    VqWinCloseDataArchives();
    ChatFreeIgnoreList();
    return 1;
  };

  if (gCurrentMode != MODE_SERVER) {
    if (!VqWinOpenDataArchives()) {
      ReportMissingData();
      return failedStart();
    }
    if (!VqWinArchivesOpen(VqWinPromptPlayDisc, VqWinPromptExpansionDisc, options)) {
      LogPrintf("Start-up failed: the optional archives could not be opened.");
      std::fprintf(stderr, "%s: the optional archives could not be opened.\n", GAME_PRODUCT_NAME);
      return failedStart();
    }
    options->expansion = SysIsExpansionInstalled() ? 1 : 0;
    SurveyProgramPrepare();
  }

  StringTableGetLanguage();

  u32 videoMode = options->glide ? 4 : options->window ? 1 : options->d3d ? 6 : 3;

  bool& graphics = gRunning.graphics;
  bool& sound = gRunning.sound;
  graphics = sound = false;
  if (gCurrentMode != MODE_SERVER) {
    if (!GameStartGraphics(instance, &videoMode, options)) return failedStart();
    graphics = true;
  }
  // A quit during a movie leaves the program through exit(): the same
  // shut-down runs then.
  gRunning.options = options;
  gRunning.pending = true;
  static bool exitHook = false;
  if (!exitHook) {
    exitHook = true;
    std::atexit(OrderedShutDown);
  }

  if (options->quality) VqGfxToggleLightQuality();
  if (options->gamma) SetGamma(options->gamma);
  if (options->vsync) VqGfxEnableVSync();

  u32 fixedAspect = 1;
  KRegLoadValue(GAME_PRODUCT_KEY, "Fixed Aspect Ratio", 0, &fixedAspect);
  if (options->aspect || fixedAspect != 1) VqGfxDisableFixedAspect();

  if (!options->expansion) KRegSaveValue(GAME_PRODUCT_KEY, "Resolution", 0, 0);
  // The switch "txt" makes the client's table load compile every text first.
  DataTablesSetBinOnly(options->txt == 0);

  if (!options->noSound && gCurrentMode != MODE_SERVER) {
    VqSoundInit(options->expansion, options->soundBkg);
    sound = true;
  }

  while (gCurrentMode != MODE_END) {
    if (gCurrentMode == MODE_SERVER) {
      if (sound) {
        VqSoundShutdown();
        sound = false;
      }
      if (graphics) {
        VqWinShutdown();
        VqGfxShutdown();
        graphics = false;
      }
    }
    gCurrentMode = ModuleRunLoopStep(options);
  }

  OrderedShutDown();
  // A start-up setting the client refused, or string tables the launcher could
  // not load, end the program as a failed start.
  return ClientGetStartRefused() || LaunchGetStartRefused() ? 1 : 0;
}
