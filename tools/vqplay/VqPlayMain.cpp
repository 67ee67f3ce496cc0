// vqplay: starts the game program as the game client over a sample data
// folder (headless, on the test clock, the windowed renderer), lets the
// client run its state loop and session, closes the window after a number of
// frames as a user would, and writes what happened: a line per session event
// and a line per message through the client's transport.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Exe/GameMain.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "ToolArgs.h"
#include "ToolRoot.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrSave.h"
#include "CharLab.h"

namespace {

constexpr const char* kTool = "vqplay";
constexpr const char* kHelp =
    "usage: vqplay DATADIR run [--gametype 0|1] [--seed N] [--name NAME] [--class ama|sor|nec|pal|bar]\n"
    "              [--frames N] [--script FILE] [--log FILE] [--trace FILE] [--state FILE]\n"
    "              [--refuse-local-start] [-- GAME-OPTIONS]\n"
    "Runs the game program as the game client over the sample data in DATADIR (made by\n"
    "\"vqdata make DATADIR\"), headless and on the test clock. A character without a save\n"
    "file is made new, as the front end's character creation does.\n"
    "  --gametype T   0 (default) or 1: the single-player game types\n"
    "  --seed N       the game seed (default 1)\n"
    "  --name NAME    the character's name (default Hero)\n"
    "  --class C      the character's class (default ama)\n"
    "  --frames N     after N game steps (or N frames while no step runs) the window is\n"
    "                 closed as a user would (default 100)\n"
    "  --script FILE  the platform layer's input script\n"
    "  --log FILE     one line per session event: FRAME EVENT ARGS\n"
    "  --trace FILE   one line per message through the client's transport: FRAME c2s|s2c ID HEX\n"
    "  --state FILE   after each game step: FRAME mode M x X y Y level L act A seed 0xS rooms N\n"
    "                 hover TYPE ID (the controlled unit, its level, the client's act and its\n"
    "                 rooms, the unit under the cursor; - for none)\n"
    "  --refuse-local-start  the transport refuses the in-process start\n"
    "  -- OPTIONS     further options of the game program\n"
    "Exit status: 0 when the client module ended, 1 on bad arguments, 255 on a fatal error.\n";

// A game that is not ended this many frames after the close gets a quit
// message, so a missing answer of the server cannot hang the probe (the
// checks require that it never comes).
constexpr u32 kEndGraceFrames = 20000;

struct Run {
  std::FILE* log = nullptr;
  std::FILE* trace = nullptr;
  std::FILE* state = nullptr;
  u32 lastStep = 0;
  bool saveMade = false;
  std::string name;
  u8 charClass = 0;
  u32 charFlags = 0;
  u32 frames = 0;
  u32 closeAfter = 100;
  bool closed = false;
  u32 closedAt = 0;
  bool quitPosted = false;
};
Run gRun;

void OnEvent(const char* line) {
  if (gRun.log) std::fprintf(gRun.log, "%u %s\n", gRun.frames, line);
}

void OnTrace(u32 direction, const u8* bytes, u32 length) {
  if (!gRun.trace || length == 0) return;
  std::fprintf(gRun.trace, "%u %s %02x ", gRun.frames, direction == CLIENT_TRACE_TO_SERVER ? "c2s" : "s2c",
               bytes[0]);
  for (u32 i = 0; i < length; ++i) std::fprintf(gRun.trace, "%02x", bytes[i]);
  std::fputc('\n', gRun.trace);
}

// The character's file as the front end's creation writes it: a header-only
// image of a new character, once the data tables are read.
void MakeNewCharacter() {
  gRun.saveMade = true;
  const std::string path = PlrSaveFilePath(gRun.name.c_str());
  if (path.empty() || PlatFileExists(path.c_str())) return;
  const std::vector<u8> image = vqsrv::CharHeaderOnly(gRun.charClass, gRun.name, gRun.charFlags);
  if (!PlrSaveWriteFile(gRun.name.c_str(), image.data(), static_cast<u32>(image.size())))
    std::fprintf(stderr, "vqplay: the new character's file could not be written\n");
}

u32 CountRooms(const WorldAct* act) {
  u32 n = 0;
  for (const GameRoom* r = ActGetFirstRoom(act); r; r = r->ptNextInAct) ++n;
  return n;
}

void WriteState() {
  Unit* u = GetPlayerUnit();
  if (u) {
    GameRoom* room = UnitGetRoom(u);
    std::fprintf(gRun.state, "%u mode %u x %d y %d level ", gRun.frames, u->dwMode, UnitGetX(u), UnitGetY(u));
    if (room)
      std::fprintf(gRun.state, "%d", DungeonGetLevelId(room));
    else
      std::fputc('-', gRun.state);
  } else {
    std::fprintf(gRun.state, "%u mode - x - y - level -", gRun.frames);
  }
  if (const WorldAct* act = ClientGetCurrentAct()) {
    u32 seed = 0;
    ClientGetActSeeds(&seed, nullptr);
    std::fprintf(gRun.state, " act %u seed 0x%x rooms %u", ClientGetActNumber(), seed, CountRooms(act));
  } else {
    std::fprintf(gRun.state, " act - seed - rooms -");
  }
  if (Unit* hover = GetHoverUnit()) {
    std::fprintf(gRun.state, " hover %u %u\n", hover->eType, hover->dwUnitId);
  } else {
    std::fprintf(gRun.state, " hover - -\n");
  }
}

void OnFrame() {
  ++gRun.frames;
  if (!gRun.saveMade) MakeNewCharacter();
  const u32 steps = ClientGetGameFrame();
  if (gRun.state && steps != gRun.lastStep) WriteState();
  gRun.lastStep = steps;
  if (!gRun.closed && (steps >= gRun.closeAfter || (steps == 0 && gRun.frames >= gRun.closeAfter))) {
    gRun.closed = true;
    gRun.closedAt = gRun.frames;
    PlatPostMessage(ClientGetMainWindow(), PLAT_WM_CLOSE, 0, 0);
  }
  if (gRun.closed && !gRun.quitPosted && gRun.frames - gRun.closedAt >= kEndGraceFrames) {
    gRun.quitPosted = true;
    OnEvent("no end after the close: quit");
    PlatPostQuitMessage(0);
  }
}

// The probe runs one game: whatever module the client hands over to ends
// the program instead.
u32 EndRun(StartOptions*) { return MODE_END; }
ModuleInterface gEnd = {EndRun};
ModuleInterface* EndGet(void*) { return &gEnd; }
void EndRelease() {}

constexpr u32 kExpansionCharacter = 0x20;
constexpr const char* kClasses[] = {"ama", "sor", "nec", "pal", "bar"};

// The class number of a class switch ("-ama" 0, ...).
u8 ClassNumber(const std::string& option) {
  for (u8 c = 0; c < 5; ++c)
    if (option == std::string("-") + kClasses[c]) return c;
  return 0;
}

bool ClassSwitch(const std::string& name, std::string* out) {
  for (const char* c : kClasses) {
    if (name == c) {
      *out = "-" + name;
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (toolargs::WantsHelp(args)) return toolargs::Help(kHelp);
  if (args.size() < 2 || args[1] != "run") return toolargs::Fail(kTool, "usage: vqplay DATADIR run [options] (--help)");
  char* absolute = realpath(args[0].c_str(), nullptr);
  if (!absolute) return toolargs::Fail(kTool, "no data folder " + args[0]);
  const std::string dir = absolute;
  std::free(absolute);
  long long gameType = 0, seed = 1, frames = 100;
  std::string name = "Hero", charClass = "-ama", script, logPath, tracePath, statePath, extra;
  bool refuse = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= args.size()) return false;
      *out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--") {
      for (size_t k = i + 1; k < args.size(); ++k) extra += " " + args[k];
      break;
    } else if (a == "--gametype") {
      if (!value(&v) || !toolargs::Number(v, 0, 1, &gameType))
        return toolargs::Fail(kTool, "--gametype takes 0 or 1");
    } else if (a == "--seed") {
      if (!value(&v) || !toolargs::Number(v, 1, 0x7FFFFFFF, &seed))
        return toolargs::Fail(kTool, "--seed takes a number from 1");
    } else if (a == "--frames") {
      if (!value(&v) || !toolargs::Number(v, 1, 10000000, &frames))
        return toolargs::Fail(kTool, "--frames takes a number from 1");
    } else if (a == "--name") {
      if (!value(&name) || name.empty() || name.find_first_of(" \t\"") != std::string::npos)
        return toolargs::Fail(kTool, "--name takes a name without spaces");
    } else if (a == "--class") {
      if (!value(&v) || !ClassSwitch(v, &charClass)) return toolargs::Fail(kTool, "--class takes ama, sor, nec, pal or bar");
    } else if (a == "--script") {
      if (!value(&script)) return toolargs::Fail(kTool, "--script takes a file");
    } else if (a == "--log") {
      if (!value(&logPath)) return toolargs::Fail(kTool, "--log takes a file");
    } else if (a == "--trace") {
      if (!value(&tracePath)) return toolargs::Fail(kTool, "--trace takes a file");
    } else if (a == "--state") {
      if (!value(&statePath)) return toolargs::Fail(kTool, "--state takes a file");
    } else if (a == "--refuse-local-start") {
      refuse = true;
    } else {
      return toolargs::Fail(kTool, "unknown argument " + a + " (--help)");
    }
  }

  toolroot::UseTemporaryRoot(kTool);
  PlatSetInstallFolder(dir.c_str());
  if (!script.empty()) setenv("VQ_INPUT_SCRIPT", script.c_str(), 1);
  PlatLayerSetHeadless(true);
  PlatTestClockEnable(true);

  if (!logPath.empty() && !(gRun.log = std::fopen(logPath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + logPath);
  if (!tracePath.empty() && !(gRun.trace = std::fopen(tracePath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + tracePath);
  if (!statePath.empty() && !(gRun.state = std::fopen(statePath.c_str(), "w")))
    return toolargs::Fail(kTool, "cannot write " + statePath);
  // Line by line, so a run that halts still leaves what it wrote.
  for (std::FILE* f : {gRun.log, gRun.trace, gRun.state})
    if (f) std::setvbuf(f, nullptr, _IOLBF, 0);
  gRun.name = name;
  gRun.charClass = ClassNumber(charClass);
  // The game runs as an expansion game (-expand): so is the character.
  gRun.charFlags = kExpansionCharacter;
  gRun.closeAfter = static_cast<u32>(frames);
  ClientSetEventSink(OnEvent);
  ClientSetTraceSink(OnTrace);
  ClientSetFrameHook(OnFrame);
  ClientSetRefuseLocalStart(refuse ? 1 : 0);

  char line[2048];
  std::snprintf(line, sizeof(line), "-expand -w -gametype %lld -seed %lld -name %s %s%s", gameType, seed,
                name.c_str(), charClass.c_str(), extra.c_str());
  GameGetModuleTable()[MODE_LAUNCHER] = {EndGet, EndRelease};
  GameGetModuleTable()[MODE_MULTIPLAYER] = {EndGet, EndRelease};
  char program[] = "vqplay";
  char* gameArgs[2] = {program, line};
  const int status = GameMain(2, gameArgs);
  if (gRun.log) std::fclose(gRun.log);
  if (gRun.trace) std::fclose(gRun.trace);
  if (gRun.state) std::fclose(gRun.state);
  return status;
}
