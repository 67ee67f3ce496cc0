/*
 * Runs the game headless over TCP as a host, as an automated player that joins a host, or as a
 * load run that starts several of both as child processes and adds up what they print. HostMain
 * and BotMain parse their arguments, move to their own state root, fill a static run record
 * reached through a global pointer, install callbacks and block in RunGame until the game ends.
 * Frame hooks then drive input, logs and the timed leave, while the host's step timing and message
 * trace run on the server's threads. LoadMain plays no game itself: it relies on the exact text
 * and exit codes of the other two, so those formats must change together.
 */
#include "PlayHost.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "Exe/GameMain.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatSocket.h"
#include "Platform/PlatStopRequest.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "PlayKit.h"
#include "PlayOutputs.h"
#include "PlayRequests.h"
#include "ToolArgs.h"
#include "ToolRoot.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/GameEnd.h"
#include "VqClient/GAME/Roster.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Player.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Host.h"
#include "net/Hall/HallJoinProof.h"
#include "net/SRC/Client.h"
#include "net/SRC/Server.h"

// Handed to posix_spawn unchanged, so the children of a load run inherit this process's
// environment, VHARUNE2_ROOT included.
extern char** environ;

namespace playhost {

// The defaults, ranges and exit codes quoted here are written out again by hand in the parsers and
// the returns below, so a change to either side needs the same change in the other.
const char* const kHelp =
    "\nGames over TCP, on the real clock, each host and bot in a state root of its own\n"
    "below VHARUNE2_ROOT:\n"
    "usage: vqplay DATADIR host [--gametype 6|8] [--port P] [--name NAME] [--seconds S]\n"
    "              [--roster FILE] [--trace FILE] [--level L]\n"
    "       vqplay DATADIR bot --connect HOST:PORT --name NAME [--seed S] [--seconds S]\n"
    "              [--from 127.0.0.X] [--trace FILE] [--roster FILE] [--script FILE]\n"
    "              [--state FILE] [--fight] [--requests FILE] [--log FILE]\n"
    "              [--realm-join TOKEN:HASH]\n"
    "       vqplay DATADIR load --hosts H --bots K --seconds S [--level L] [--fight]\n"
    "A NAME is 2 to 15 letters with at most one of ' - _ inside (else exit 1).\n"
    "host: hosts game 1 over TCP (game type 8 by default) with its own player NAME\n"
    "(default Host) on port P (4000; 0 picks a free one, printed as \"port N\" once it\n"
    "listens); leaves after S seconds (60) or on SIGTERM, then prints one JSON line of\n"
    "the server's counters and steps. --trace writes one line per message between its\n"
    "server and each of its clients (its own player's too), \"CLIENT STEP c2s|s2c ID HEX\"\n"
    "(CLIENT the server's id of the client, STEP the server's steps); --level moves each\n"
    "other player to level L's entry once it stands in its town.\n"
    "bot: joins game 1 of the host as NAME (game type 7) from the address given (the\n"
    "system's choice by default), uploading its character (made new when its save folder\n"
    "has none); every 50 steps it clicks a random point of the view, every 250 steps it\n"
    "presses the first phrase's key; leaves after S seconds (30) and prints \"joined J\n"
    "steps N sent N received N\". --trace writes one line per message as run does.\n"
    "--realm-join joins the realm game of the token and hash of a realm join reply as\n"
    "character NAME of the account the reply was made for (game type 3), sending the\n"
    "hash as the join's token: the realm's game host keeps the character, nothing is\n"
    "uploaded.\n"
    "--script plays the platform layer's input script (as run's, on the real clock)\n"
    "in place of the clicks and the phrases; --state writes a state line as run's\n"
    "(through the act's rooms) after each game step. --fight: every 10 steps the bot\n"
    "aims at the nearest living monster it may hit, with an attack when it stands within\n"
    "3 squares or after four requests at the same monster, its right-hand skill when\n"
    "farther, through the client's own requests, in place of the clicks (with none in\n"
    "sight it clicks a random point every 50 steps); \"kills N\" counts those that\n"
    "died while aimed at.\n"
    "--requests plays the request lines as run's (in place of the clicks and the phrases)\n"
    "and --log gets their \"FRAME request STEP LINE\" lines and the script's aim and pick\n"
    "lines as run's (FRAME the bot's frames).\n"
    "--roster (host and bot): a line each time the client's party roster changes while\n"
    "its game runs: STEP own ID roster ID:NAME:CLASS:LEVEL[:PARTY]... in the roster's\n"
    "order (PARTY the player's party id while it is in one).\n"
    "Exit 0 after a clean leave, 3 when the join failed (\"end code N\" printed first),\n"
    "2 when the game ended otherwise (a host too, when its game needed the quit message\n"
    "after its close).\n"
    "load: H hosts (1-8) on free ports with K bots each (0-7, each from its own loopback\n"
    "address) for S seconds, --level L given to each host and --fight to each bot;\n"
    "prints one JSON line of the totals; exit 0 when every bot joined and left cleanly,\n"
    "else 2.\n";

namespace {

// Names the tool in each failure message and in the call that picks the temporary state root.
constexpr const char* kTool = "vqplay";
// Hosts and bots play a new amazon.
constexpr u8 kAmazon = 0;
// A game still running this long after its close is told to quit.
constexpr u32 kEndGraceMs = 20000;
// A hosted game steps 25 times a second; a host that keeps up makes this.
constexpr double kRealtimeSteps = 24.5;
// The bot's user clicks and speaks every so many steps.
constexpr u32 kClickEvery = 50;
// A multiple of kClickEvery, so a step that speaks also clicks first: step 250 does both, step 200
// only clicks.
constexpr u32 kSayEvery = 250;
// A fighting bot picks its foe every so many steps; within this many squares
// it strikes, farther it casts.
constexpr u32 kFightEvery = 10;
constexpr i32 kStrikeReach = 3;
// Counts requests at one foe, not steps: with one request every kFightEvery steps, four casts take
// about 40 steps before the bot walks in.
constexpr u32 kCastsBeforeClosing = 4;
// The client flag of a unit that may be hit.
constexpr u32 kMayBeHit = 0x4;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The game's end module: whatever the client hands over to ends the program.
u32 EndRun(StartOptions*) { return MODE_END; }
// A static object, so EndGet can hand out its address at any time and EndRelease has nothing to
// free.
ModuleInterface gEnd = {EndRun};
ModuleInterface* EndGet(void*) { return &gEnd; }
void EndRelease() {}

// The game allows one copy per state root: each host and bot keeps its own
// below the run's root, named after its player, so a bot's character stays
// there for its next run.
bool UseOwnRoot(const char* kind, const std::string& name) {
  // Has to come first, because the variable read next is the base that the own folder is built on;
  // an unset or empty base makes the whole call fail.
  toolroot::UseTemporaryRoot(kTool);
  const char* base = std::getenv("VHARUNE2_ROOT");
  if (!base || !*base) return false;
  // The path is copied into a string of its own before setenv replaces the variable, since the
  // pointer from getenv may not survive that. A host named Host gets BASE/host-Host, so a host and
  // a bot of the same name still do not share a folder.
  const std::string own = std::string(base) + "/" + kind + "-" + name;
  std::error_code ec;
  std::filesystem::create_directories(own, ec);
  if (ec) return false;
  // The new root is set both in the environment and in the platform layer, and only then is the
  // registry cache reset, so that later reads start from the new place.
  setenv("VHARUNE2_ROOT", own.c_str(), 1);
  PlatSetPersistentRoot(own.c_str());
  PlatRegResetCache();
  return true;
}

// The game program over the data folder, headless, the real clock.
int RunGame(const std::string& dir, const std::string& line) {
  // Blocks until the game ends. The settings, hooks and server access of the caller must be in
  // place before the call, as nothing returns to it in between.
  PlatSetInstallFolder(dir.c_str());
  PlatLayerSetHeadless(true);
  // Both modes the client could hand over to when a game is left are replaced by the end module.
  // EndRun answers MODE_END, so leaving the game ends the program and does not open a menu that
  // nobody would operate.
  GameGetModuleTable()[MODE_LAUNCHER] = {EndGet, EndRelease};
  GameGetModuleTable()[MODE_MULTIPLAYER] = {EndGet, EndRelease};
  char program[] = "vqplay";
  // The whole command line travels as one argument, in a writable buffer closed with a zero
  // because argv holds plain char pointers.
  std::vector<char> text(line.begin(), line.end());
  text.push_back(0);
  char* argv[2] = {program, text.data()};
  return GameMain(2, argv);
}

// Posts the close once the deadline passed, and the quit when the game still
// runs long after it: a missing answer cannot hang the run.
class Closer {
 public:
  // Starts the deadline. It is called before RunGame, so the time the game needs to load and to
  // join counts towards the seconds.
  void Arm(double seconds) {
    m_start = Clock::now();
    m_seconds = seconds;
  }
  // From the frame hook.
  void Frame() {
    // After the close was posted this returns at its first test, so a passed deadline posts one
    // close and not one per frame.
    if (m_closed || SecondsSince(m_start) < m_seconds) return;
    Close();
  }
  void Close() {
    if (m_closed) return;
    m_closed = true;
    // The tick of the close is kept for Watch, which measures its grace period from here and not
    // from the deadline.
    m_closedAt = PlatGetTickCount();
    PlatPostMessage(ClientGetMainWindow(), PLAT_WM_CLOSE, 0, 0);
  }
  // Called each frame after Frame. It does nothing until Close has run, and m_quit keeps it from
  // posting the quit twice. With a close at tick 5000, the quit follows on the first frame past
  // tick 25000.
  void Watch() {
    if (m_closed && !m_quit && PlatGetTickCount() - m_closedAt > kEndGraceMs) {
      m_quit = true;
      PlatPostQuitMessage(0);
    }
  }
  // Tells a leave this class asked for from a game that ended by itself; BotMain bases its exit
  // code on that.
  bool Closed() const { return m_closed; }
  // True once the close alone was not enough, which both mains report as a failed end.
  bool Quit() const { return m_quit; }
  double Elapsed() const { return SecondsSince(m_start); }

 private:
  Clock::time_point m_start = Clock::now();
  double m_seconds = 0;
  bool m_closed = false;
  bool m_quit = false;
  u32 m_closedAt = 0;
};

// ---- host ---------------------------------------------------------------------------------

// The client's party roster, one line each time it changes.
struct RosterLog {
  // Null when no roster was asked for; Frame and Close then do nothing, so callers need no test of
  // their own.
  std::FILE* file = nullptr;
  std::string last;
  // An empty path counts as success and leaves the log off. An opened file is line buffered, so
  // each change can be read while the game still runs.
  bool Open(const std::string& path) {
    if (path.empty()) return true;
    if (!(file = std::fopen(path.c_str(), "w"))) return false;
    std::setvbuf(file, nullptr, _IOLBF, 0);
    return true;
  }
  // Builds the full line each frame and compares it with the one written last. The step number is
  // left out of the comparison, or each new step would look like a change. A line reads "250 own 1
  // roster 1:Host:0:1", with ":2" added to an entry whose party id is 2.
  void Frame() {
    if (!file || !ClientIsStarted()) return;
    const Unit* own = GetPlayerUnit();
    std::string line = "own " + (own ? std::to_string(own->dwUnitId) : std::string("-")) + " roster";
    for (RosterEntry* e = RosterNext(nullptr); e; e = RosterNext(e))
    {
      line += " " + std::to_string(RosterGetId(e)) + ":" + e->name + ":" + std::to_string(RosterGetClass(e)) + ":" +
              std::to_string(RosterGetLevel(e));
      if (e->partyId != ROSTER_NO_PARTY) line += ":" + std::to_string(e->partyId);
    }
    if (line == last) return;
    last = line;
    std::fprintf(file, "%u %s\n", ClientGetGameFrame(), line.c_str());
  }
  // Clears the pointer after closing, so a second call or a late Frame does nothing.
  void Close() {
    if (file) std::fclose(file);
    file = nullptr;
  }
};

// What one hosted game shares between the frame hook and the server's threads. The step figures
// are atomic because the server side writes them while others read; the trace file has a lock; the
// remaining fields are set before the game starts or used from the frame hook.
struct HostRun {
  Closer closer;
  bool portShown = false;
  std::FILE* trace = nullptr;
  // Taps may report from more than one server thread, and this keeps their lines from mixing.
  std::mutex traceLock;
  // Stays at -1 when no --level was given, which HostFrame reads as "move nobody".
  i32 level = -1;
  std::string name;     // the host's own player
  std::set<u32> moved;  // the remote players sent to the level
  std::atomic<u64> steps{0};
  std::atomic<u64> worstStepUs{0};
  std::atomic<u64> firstStepUs{0}, lastStepUs{0};
  Clock::time_point start = Clock::now();
  // The server functions as they were before the timed one was put in; TimedUpdate calls through
  // this copy.
  ClientServerAccess real{};
  RosterLog roster;
};
// The hooks are plain functions without a context argument, so they find their run here. It must
// be set before any hook is installed, and there is one run per process.
HostRun* gHost = nullptr;

u64 MicrosSince(Clock::time_point start) {
  return static_cast<u64>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
}

// The server thread's step, timed.
u64 TimedUpdate(BOOL limitCatchUp) {
  const u64 before = MicrosSince(gHost->start);
  const u64 ran = gHost->real.update(limitCatchUp);
  if (!ran) return ran;
  const u64 after = MicrosSince(gHost->start);
  // fetch_add returns the count from before, so only the first step stores its start time. The
  // last end time is overwritten by each step, and the two bound the span HostMain divides by.
  if (gHost->steps.fetch_add(1) == 0) gHost->firstStepUs = before;
  gHost->lastStepUs = after;
  // Raises the maximum without a lock. A failed exchange reloads worst, so the loop ends when this
  // step's time is stored or when a value at least as large is already there.
  u64 worst = gHost->worstStepUs.load();
  while (after - before > worst && !gHost->worstStepUs.compare_exchange_weak(worst, after - before)) {
  }
  return ran;
}

// Every message between the server and each of its clients (the server's threads).
void HostTrace(u32 clientId, u32 direction, const u8* bytes, u32 length) {
  if (!gHost->trace) return;
  // The line is built before the lock is taken, so server threads hold each other up only for the
  // write itself. It starts with the client's id, followed by the server's step count at that
  // moment.
  const std::string line = std::to_string(clientId) + " " +
                           playkit::TraceLine(static_cast<u32>(gHost->steps.load()), direction, bytes, length);
  std::lock_guard<std::mutex> hold(gHost->traceLock);
  std::fputs(line.c_str(), gHost->trace);
}

// Runs once per client frame. The closer comes last, and Watch directly after Frame.
void HostFrame() {
  if (gHost->level >= 0) playkit::MoveRemotePlayersToLevel(gHost->level, gHost->name.c_str(), &gHost->moved);
  // The port is known only once the server exists, which matters for port 0. The flush is needed
  // because stdout on a pipe is fully buffered: LoadMain waits for this line before it starts the
  // bots.
  if (!gHost->portShown && NetServerGet()) {
    gHost->portShown = true;
    std::printf("port %u\n", NetServerGetPort());
    std::fflush(stdout);
  }
  gHost->roster.Frame();
  gHost->closer.Frame();
  gHost->closer.Watch();
}

// The name rule of the save files, before anything is written.
bool CheckName(const std::string& name, std::string* why) {
  if (NameIsValid(name)) return true;
  *why = "--name takes a character name: 2 to 15 letters, at most one of ' - _ inside";
  return false;
}

}  // namespace

bool NameIsValid(const std::string& name) {
  // The length is tested first, so 2 to 15 characters remain for the character rule, whose limit
  // of 16 leaves room for the closing zero.
  return name.size() >= 2 && name.size() < 16 && SrvIsValidCharName(name.c_str(), 16);
}

// Options are read from the third entry on. Nothing is written to disk until they have all been
// accepted.
int HostMain(const std::string& dir, const std::vector<std::string>& args) {
  long long gameType = 8, port = NET_DEFAULT_PORT, seconds = 60, level = -1;
  std::string name = "Host", v, why, rosterPath, tracePath;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has = i + 1 < args.size();
    // With no next argument v still holds the previous option's value, so each branch tests has
    // before it uses v.
    if (has) v = args[i + 1];
    if (a == "--gametype") {
      // The range 6 to 8 would let 7 through, the type a bot uses to join, so it is refused
      // separately.
      if (!has || !toolargs::Number(v, 6, 8, &gameType) || gameType == 7)
        return toolargs::Fail(kTool, "--gametype takes 6 or 8");
    } else if (a == "--port") {
      if (!has || !toolargs::Number(v, 0, 65535, &port)) return toolargs::Fail(kTool, "--port takes 0 to 65535");
    } else if (a == "--name") {
      if (!has || !CheckName(v, &why)) return toolargs::Fail(kTool, has ? why : "--name takes a name");
      name = v;
    } else if (a == "--seconds") {
      if (!has || !toolargs::Number(v, 1, 86400, &seconds)) return toolargs::Fail(kTool, "--seconds takes 1 to 86400");
    } else if (a == "--roster") {
      if (!has) return toolargs::Fail(kTool, "--roster takes a file");
      rosterPath = v;
    } else if (a == "--trace") {
      if (!has) return toolargs::Fail(kTool, "--trace takes a file");
      tracePath = v;
    } else if (a == "--level") {
      if (!has || !toolargs::Number(v, 1, 1023, &level)) return toolargs::Fail(kTool, "--level takes a level number");
    } else {
      return toolargs::Fail(kTool, "unknown argument " + a + " (--help)");
    }
    // Steps over the value; each option of the host takes one.
    ++i;
  }
  // Must precede the making of the character, whose file would otherwise land in the shared root.
  if (!UseOwnRoot("host", name)) return toolargs::Fail(kTool, "no state root of its own");
  PlatSetInstallFolder(dir.c_str());
  if (!PlrSaveMakeLocalCharacter(name.c_str(), kAmazon)) return toolargs::Fail(kTool, "the character's file could not be written");

  // Static, so the object stays valid for server threads and hooks however this function is left.
  static HostRun run;
  gHost = &run;
  if (!run.roster.Open(rosterPath)) return toolargs::Fail(kTool, "cannot write " + rosterPath);
  if (!tracePath.empty()) {
    if (!(run.trace = std::fopen(tracePath.c_str(), "w"))) return toolargs::Fail(kTool, "cannot write " + tracePath);
    std::setvbuf(run.trace, nullptr, _IOLBF, 0);
    // Installed only for a trace, so a plain host does not pay for a call on each message.
    playkit::ServerTapsInstallAll(HostTrace);
  }
  run.level = static_cast<i32>(level);
  run.name = name;
  run.closer.Arm(static_cast<double>(seconds));
  // The real functions have to be saved before the replacement is set; taken afterwards,
  // run.real.update would be TimedUpdate and would call itself.
  run.real = ClientGetServerAccess();
  ClientServerAccess timed = run.real;
  timed.update = TimedUpdate;
  ClientSetServerAccess(&timed);
  // Port 0 passes through as it is, and the port really taken is printed by HostFrame.
  ClientGetSettings().serverPort = static_cast<u16>(port);
  ClientSetFrameHook(HostFrame);
  PlatStopRequestPostsClose(nullptr);

  char line[256];
  std::snprintf(line, sizeof(line), "-expand -w -gametype %lld -s 127.0.0.1 -name %s -ama -gamename %s", gameType, name.c_str(),
                name.c_str());
  const int status = RunGame(dir, line);
  // The callbacks are removed before the files they write to are closed: first the frame hook for
  // the roster, then the taps for the trace.
  ClientSetFrameHook(nullptr);
  run.roster.Close();
  playkit::ServerTapsInstallAll(nullptr);
  if (run.trace) std::fclose(run.trace);
  run.trace = nullptr;

  const NetServerCounters c = NetServerGetCounters();
  // The times are in microseconds. From the start of the first step to the end of the last there
  // is one interval fewer than steps: 1501 steps from 2000000 to 62000000 give 1500 / 60 = 25.00 a
  // second.
  const double span = (run.lastStepUs.load() - run.firstStepUs.load()) / 1e6;
  const u64 steps = run.steps.load();
  const double perSecond = steps > 1 && span > 0 ? (steps - 1) / span : 0;
  // LoadMain looks these keys up by their exact text, with the quotes, colon and single space, so
  // renaming or respacing one makes it read 0 there.
  std::printf(
      "{\"connections\": %u, \"accepted\": %u, \"refused\": %u, \"msgs_in\": %llu, \"msgs_out\": %llu, "
      "\"bytes_in\": %llu, \"bytes_out\": %llu, \"seconds\": %.2f, \"steps\": %llu, \"steps_per_s\": %.2f, "
      "\"worst_step_ms\": %.2f}\n",
      c.connections, c.accepted, c.refused, static_cast<unsigned long long>(c.msgsIn),
      static_cast<unsigned long long>(c.msgsOut), static_cast<unsigned long long>(c.bytesIn),
      static_cast<unsigned long long>(c.bytesOut), run.closer.Elapsed(), static_cast<unsigned long long>(steps),
      perSecond, run.worstStepUs.load() / 1000.0);
  std::fflush(stdout);
  // Takes the timed functions out again before the local they were set from goes out of scope.
  ClientSetServerAccess(nullptr);
  // A game that needed the quit after its close did not end as it should.
  if (status == 0 && run.closer.Quit()) return 2;
  // Closed() is not tested here, because a stop request posts its close without passing through
  // the closer and is still a proper end.
  return status;
}

// ---- bot ----------------------------------------------------------------------------------

namespace {

// State of one bot, used by the frame hook, the trace sink and the script callbacks through gBot.
// The counters at the end of the run are what BotMain prints.
struct BotRun {
  Closer closer;
  std::FILE* trace = nullptr;
  std::FILE* state = nullptr;
  std::FILE* log = nullptr;
  u64 random = 1;
  u32 frames = 0;
  // The last game step the bot has acted on; it is also the number printed as steps.
  u32 lastStep = 0;
  u32 sent = 0;
  u32 received = 0;
  // Set on the first frame with a started game and not cleared again, so a game that is lost later
  // still counts as joined.
  bool joined = false;
  bool scripted = false;  // the input script plays the user
  bool fight = false;     // the bot fights instead of clicking
  u32 foeId = 0;          // the monster aimed at last, 0 none
  u32 casts = 0;          // the requests aimed at it since
  u32 kills = 0;
  // Kept after the first lookup, so that LetGo releases the same key that Say pressed.
  u32 sayKey = KEY_NONE;
  // What to let go of on the next frame.
  bool buttonDown = false;
  bool keyDown = false;
  RosterLog roster;
};
BotRun* gBot = nullptr;

u32 NextRandom(u32 below) {
  // A fixed 64-bit LCG: the same seed clicks the same points on every machine.
  gBot->random = gBot->random * 6364136223846793005ull + 1442695040888963407ull;
  // The upper 31 bits are used because the low bits of such a generator repeat in short cycles. A
  // bound of 0, such as a view without size, is treated as 1 and yields 0 instead of dividing by
  // zero.
  return static_cast<u32>((gBot->random >> 33) % (below ? below : 1));
}

// Packs a position as mouse messages carry it, y in the high half and x in the low: (100, 50)
// becomes 0x00320064. The mask keeps a negative x from spilling into y.
PlatLParam Point(i32 x, i32 y) { return static_cast<PlatLParam>((static_cast<u32>(y) << 16) | (static_cast<u32>(x) & 0xFFFF)); }

// A click as the window gets it: the pointer moves there, the left button
// goes down now and comes up on the next frame.
void Click() {
  const i32 x = static_cast<i32>(NextRandom(static_cast<u32>(ViewGetWidth())));
  const i32 y = static_cast<i32>(NextRandom(static_cast<u32>(ViewGetHeight())));
  PlatHwnd w = ClientGetMainWindow();
  PlatSetCursorPos(x, y);
  PlatPostMessage(w, PLAT_WM_MOUSEMOVE, 0, Point(x, y));
  PlatInputSetKeyDown(PLAT_VK_LBUTTON, true);
  PlatPostMessage(w, PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, Point(x, y));
  gBot->buttonDown = true;
}

// The first key bound to the first phrase.
u32 SayKey() {
  const KeyBindingRecord* rows = KeyBindingsTable();
  for (u32 i = 0; i < KEY_BINDING_ROWS; ++i)
    if (rows[i].command == CmdSay1 && rows[i].key != KEY_NONE) return rows[i].key;
  return KEY_NONE;
}

// Builds the word that goes with a key message: repeat count 1, the scan code from bit 16, the
// extended flag at bit 24, and the two top bits for a release. Scan code 0x1E gives 0x001E0001
// down and 0xC01E0001 up.
PlatLParam KeyBits(u32 vk, bool down) {
  u32 scan = 0;
  bool extended = false;
  PlatInputScanCodeOfKey(vk, &scan, &extended);
  u32 l = 1u | (scan & 0xFF) << 16;
  if (extended) l |= 1u << 24;
  if (!down) l |= 3u << 30;
  return static_cast<PlatLParam>(l);
}

void Say() {
  // Looked up on first use and again on later calls as long as no key is bound; without one the
  // bot stays silent.
  if (gBot->sayKey == KEY_NONE) gBot->sayKey = SayKey();
  if (gBot->sayKey == KEY_NONE) return;
  PlatInputSetKeyDown(gBot->sayKey, true);
  PlatPostMessage(ClientGetMainWindow(), PLAT_WM_KEYDOWN, gBot->sayKey, KeyBits(gBot->sayKey, true));
  gBot->keyDown = true;
}

// Called at the start of each frame, before any new press, so a button or key stays down until the
// frame after the one that pressed it. The release is posted where the pointer is now.
void LetGo() {
  PlatHwnd w = ClientGetMainWindow();
  if (gBot->buttonDown) {
    gBot->buttonDown = false;
    PlatInputSetKeyDown(PLAT_VK_LBUTTON, false);
    i32 x = 0, y = 0;
    PlatGetCursorPos(&x, &y);
    PlatPostMessage(w, PLAT_WM_LBUTTONUP, 0, Point(x, y));
  }
  if (gBot->keyDown) {
    gBot->keyDown = false;
    PlatInputSetKeyDown(gBot->sayKey, false);
    PlatPostMessage(w, PLAT_WM_KEYUP, gBot->sayKey, KeyBits(gBot->sayKey, false));
  }
}

// The nearest living monster the controlled unit may hit, or null.
Unit* gFoe = nullptr;
i32 gFoeDistance = 0;
Unit* NearestFoe(Unit* player) {
  gFoe = nullptr;
  // The lambda is passed without captures, so the player's unit and the best find so far travel
  // through static variables.
  static Unit* self;
  self = player;
  ClientForEachMonsterUnit([](Unit* m) {
    if (!(m->dwFlags & kMayBeHit) || ClientUnitIsDead(m)) return;
    const i32 d = UnitGetEdgeDistance(self, m);
    // Strictly less, so of two monsters equally far the one visited first stays the foe.
    if (!gFoe || d < gFoeDistance) gFoe = m, gFoeDistance = d;
  });
  return gFoe;
}

// Counts the last foe's death, then aims at the nearest: an attack on the
// unit (left-hand skill) near, the right-hand skill far.
void Fight() {
  // Runs before the test of the player, so a kill still counts when the bot has died meanwhile.
  // Clearing foeId prevents counting the same death again. A foe that was dropped for a nearer one
  // is no longer followed.
  if (gBot->foeId) {
    Unit* last = FindClientUnit(gBot->foeId, UNIT_MONSTER);
    if (last && ClientUnitIsDead(last)) {
      ++gBot->kills;
      gBot->foeId = 0;
    }
  }
  Unit* player = GetPlayerUnit();
  if (!player || ClientUnitIsDead(player)) return;
  Unit* foe = NearestFoe(player);
  if (!foe) {
    // Nothing in sight: wander, or a bot whose entry lies far from every
    // monster would stand there for the whole run.
    if (gBot->lastStep % kClickEvery == 0) Click();
    return;
  }
  // A new foe starts at 0 and each further request adds one: the requests with casts 0 to 3 use
  // the right-hand skill when far, and the fifth, with casts at 4, strikes from any distance.
  gBot->casts = foe->dwUnitId == gBot->foeId ? gBot->casts + 1 : 0;
  gBot->foeId = foe->dwUnitId;
  // A foe that outlived a few casts stands where missiles do not reach it
  // (past a wall, out of range): the bot walks in and strikes.
  constexpr u32 kLeftOnUnit = 6, kRightOnUnit = 13;
  const bool strike = gFoeDistance <= kStrikeReach || gBot->casts >= kCastsBeforeClosing;
  ClientRequestAction(strike ? kLeftOnUnit : kRightOnUnit, player, UNIT_MONSTER, static_cast<i32>(foe->dwUnitId));
}

// Order matters here: last frame's press is released first, then the logs and requests see the new
// step, then the bot acts, and lastStep is moved up only at the end because the tests above
// compare against it.
void BotFrame() {
  ++gBot->frames;
  if (ClientIsStarted()) gBot->joined = true;
  LetGo();
  const u32 steps = ClientGetGameFrame();
  if (gBot->state && steps != gBot->lastStep) std::fputs(playkit::StateLine(steps).c_str(), gBot->state);
  // Request lines wait until the game has started and the bot's own unit exists.
  if (steps != gBot->lastStep && ClientIsStarted() && GetPlayerUnit()) playreq::OnStep(steps);
  // Walks through each step since the last frame, so a slow frame does not skip an action: going
  // from step 48 to 51 still clicks for step 50. Nothing is pressed once the close was posted or
  // when a script or request file plays the user.
  while (!gBot->scripted && gBot->lastStep < steps && !gBot->closer.Closed()) {
    ++gBot->lastStep;
    if (gBot->fight) {
      if (gBot->lastStep % kFightEvery == 0 && ClientIsStarted()) Fight();
      continue;
    }
    if (gBot->lastStep % kClickEvery == 0) Click();
    if (gBot->lastStep % kSayEvery == 0) Say();
  }
  // Also catches up when the loop did not run, for a scripted bot or after the close.
  gBot->lastStep = steps;
  gBot->roster.Frame();
  gBot->closer.Frame();
  gBot->closer.Watch();
}

void BotTrace(u32 direction, const u8* bytes, u32 length) {
  // Empty messages are neither counted nor traced. The counters run without a trace file too,
  // since the final line prints them.
  if (length == 0) return;
  if (direction == CLIENT_TRACE_TO_SERVER) {
    ++gBot->sent;
  } else {
    ++gBot->received;
  }
  if (!gBot->trace) return;
  const std::string line = playkit::TraceLine(gBot->frames, direction == CLIENT_TRACE_TO_SERVER
                                                                 ? playkit::kToServer
                                                                 : playkit::kFromServer,
                                              bytes, length);
  std::fputs(line.c_str(), gBot->trace);
}

void BotLog(const char* line) {
  if (gBot->log) std::fprintf(gBot->log, "%u %s\n", gBot->frames, line);
}

// Passes each delivered script event on to the request player, so the two can be used together.
void BotDelivered(const PlatInputEvent&) { playreq::OnScriptEvent(); }

// The script's aims and picks as run's, their lines in the log.
bool BotAim(i32 type, i32 classId, i32* x, i32* y) {
  std::string line;
  const bool aimed = playkit::Aim(type, classId, x, y, &line);
  BotLog(line.c_str());
  return aimed;
}

void BotPick(u32 code, bool cursor) {
  std::string line;
  playkit::Pick(code, cursor, &line);
  BotLog(line.c_str());
}

bool ParseConnect(const std::string& text, std::string* host, long long* port) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  *host = text.substr(0, colon);
  return toolargs::Number(text.substr(colon + 1), 1, 65535, port);
}

}  // namespace

int BotMain(const std::string& dir, const std::vector<std::string>& args) {
  long long seed = 1, seconds = 30, port = 0;
  std::string name, host, tracePath, rosterPath, scriptPath, statePath, logPath, v, why;
  u32 from = 0;
  bool fight = false;
  // The token starts at -1, outside the accepted range, to mark a run without --realm-join; the
  // hash may be 0 and cannot serve as that mark.
  long long realmToken = -1, realmHash = 0;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has = i + 1 < args.size();
    if (has) v = args[i + 1];
    if (a == "--realm-join") {
      const size_t colon = has ? v.find(':') : std::string::npos;
      // A token that yields game id 0 is refused as well, because the id is what the join names
      // its game by.
      if (colon == std::string::npos || !toolargs::Number(v.substr(0, colon), 1, 0xFFFFFFFFll, &realmToken) ||
          !toolargs::Number(v.substr(colon + 1), 0, 0xFFFFFFFFll, &realmHash) ||
          HallGameIdOfToken(static_cast<u32>(realmToken)) == 0)
        return toolargs::Fail(kTool, "--realm-join takes TOKEN:HASH, the numbers of a realm join reply");
    } else if (a == "--connect") {
      if (!has || !ParseConnect(v, &host, &port)) return toolargs::Fail(kTool, "--connect takes HOST:PORT");
    } else if (a == "--name") {
      if (!has || !CheckName(v, &why)) return toolargs::Fail(kTool, has ? why : "--name takes a name");
      name = v;
    } else if (a == "--seed") {
      if (!has || !toolargs::Number(v, 0, 0xFFFFFFFFll, &seed)) return toolargs::Fail(kTool, "--seed takes a number");
    } else if (a == "--seconds") {
      if (!has || !toolargs::Number(v, 1, 86400, &seconds)) return toolargs::Fail(kTool, "--seconds takes 1 to 86400");
    } else if (a == "--from") {
      if (!has || v.rfind("127.", 0) != 0 || !PlatSocketParseDotted(v.c_str(), &from))
        return toolargs::Fail(kTool, "--from takes a 127.x.x.x address");
    } else if (a == "--trace") {
      if (!has) return toolargs::Fail(kTool, "--trace takes a file");
      tracePath = v;
    } else if (a == "--roster") {
      if (!has) return toolargs::Fail(kTool, "--roster takes a file");
      rosterPath = v;
    } else if (a == "--script") {
      if (!has) return toolargs::Fail(kTool, "--script takes a file");
      scriptPath = v;
    } else if (a == "--state") {
      if (!has) return toolargs::Fail(kTool, "--state takes a file");
      statePath = v;
    } else if (a == "--requests") {
      if (!has) return toolargs::Fail(kTool, "--requests takes a file");
      // The file is read while the options are parsed, so a bad line stops the run before a state
      // folder is made.
      if (!playreq::Load(v, &why)) return toolargs::Fail(kTool, why);
    } else if (a == "--log") {
      if (!has) return toolargs::Fail(kTool, "--log takes a file");
      logPath = v;
    } else if (a == "--fight") {
      fight = true;
      // A flag without a value: continue skips the step over a value, which would swallow the next
      // option.
      continue;
    } else {
      return toolargs::Fail(kTool, "unknown argument " + a + " (--help)");
    }
    ++i;
  }
  if (host.empty()) return toolargs::Fail(kTool, "bot needs --connect HOST:PORT");
  const bool realm = realmToken >= 0;
  if (!scriptPath.empty() && !playout::CheckScriptFile(scriptPath, &why)) return toolargs::Fail(kTool, why);
  if (name.empty()) return toolargs::Fail(kTool, "bot needs --name NAME");
  if (!UseOwnRoot("bot", name)) return toolargs::Fail(kTool, "no state root of its own");
  PlatSetInstallFolder(dir.c_str());
  static BotRun run;
  gBot = &run;
  if (!tracePath.empty()) {
    if (!(run.trace = std::fopen(tracePath.c_str(), "w"))) return toolargs::Fail(kTool, "cannot write " + tracePath);
    std::setvbuf(run.trace, nullptr, _IOLBF, 0);
  }
  if (!statePath.empty()) {
    if (!(run.state = std::fopen(statePath.c_str(), "w"))) return toolargs::Fail(kTool, "cannot write " + statePath);
    // One line per step is a lot of output, so this file is fully buffered with 64 KB and becomes
    // complete when it is closed. The other logs are line buffered.
    std::setvbuf(run.state, nullptr, _IOFBF, 1 << 16);
  }
  if (!run.roster.Open(rosterPath)) return toolargs::Fail(kTool, "cannot write " + rosterPath);
  if (!logPath.empty()) {
    if (!(run.log = std::fopen(logPath.c_str(), "w"))) return toolargs::Fail(kTool, "cannot write " + logPath);
    std::setvbuf(run.log, nullptr, _IOLBF, 0);
  }
  if (playreq::Loaded()) {
    run.scripted = true;
    playreq::SetLog(BotLog);
  }
  // A realm join makes no local character, since nothing is uploaded there.
  if (!realm && !PlrSaveMakeLocalCharacter(name.c_str(), kAmazon))
    return toolargs::Fail(kTool, "the character's file could not be written");
  // Doubling and adding one gives each seed its own odd start value: 0 becomes 1, 1 becomes 3.
  run.random = static_cast<u64>(seed) * 2 + 1;
  run.fight = fight;
  if (!scriptPath.empty()) {
    run.scripted = true;
    // Set before RunGame, along with the hooks, so the script and its callbacks are in place when
    // the game starts.
    setenv("VQ_INPUT_SCRIPT", scriptPath.c_str(), 1);
    PlatInputSetAimHook(BotAim);
    PlatInputSetPickHook(BotPick);
    PlatInputSetDeliveryHook(BotDelivered);
  }
  run.closer.Arm(static_cast<double>(seconds));
  ClientGetSettings().serverPort = static_cast<u16>(port);
  NetClientDefault().SetLocalAddress(from);
  ClientSetFrameHook(BotFrame);
  ClientSetTraceSink(BotTrace);

  char line[512];
  if (realm) {
    const u32 token = static_cast<u32>(realmToken);
    // The two numbers go separate ways: the token is turned into the id of the game to join, and
    // the hash is handed over here, before the game starts, to be sent with the join.
    SCmdSetRealmJoin(true, static_cast<u32>(realmHash));
    std::snprintf(line, sizeof(line), "-expand -w -gametype 3 -joinid %u -s %s -name %s -ama", HallGameIdOfToken(token),
                  host.c_str(), name.c_str());
  } else {
    std::snprintf(line, sizeof(line), "-expand -w -gametype 7 -joinid 1 -s %s -name %s -ama", host.c_str(),
                  name.c_str());
  }
  // The returned status is not used; the outcome is judged from what the hooks recorded in run.
  RunGame(dir, line);
  SCmdSetRealmJoin(false);
  // All callbacks are removed before the files are closed, because they test the file pointers for
  // null and these keep their old values after fclose.
  ClientSetFrameHook(nullptr);
  ClientSetTraceSink(nullptr);
  PlatInputSetAimHook(nullptr);
  PlatInputSetPickHook(nullptr);
  PlatInputSetDeliveryHook(nullptr);
  playreq::SetLog(nullptr);
  if (run.trace) std::fclose(run.trace);
  if (run.log) std::fclose(run.log);
  if (run.state) std::fclose(run.state);
  run.roster.Close();
  const u32 code = ClientGetEndCode();
  if (!run.joined) std::printf("end code %u\n", code);
  // LoadMain searches this line for "joined 1" and " kills ", so the wording is part of the
  // interface between the two.
  std::printf("joined %d steps %u sent %u received %u", run.joined ? 1 : 0, run.lastStep, run.sent, run.received);
  if (run.fight) std::printf(" kills %u", run.kills);
  std::printf("\n");
  std::fflush(stdout);
  if (!run.joined) return 3;
  // The bot was in the game but the closer had not asked to leave, so the game ended from the
  // other side or by a failure.
  if (!run.closer.Closed()) {
    std::printf("ended before the leave: end code %u\n", code);
    return 2;
  }
  if (run.closer.Quit()) {
    std::printf("no end after the leave\n");
    return 2;
  }
  return 0;
}

// ---- load --------------------------------------------------------------------------------

namespace {

// A run of the program with its standard output on a pipe.
struct Child {
  // -1 until the child is started, which the callers test before sending a signal.
  pid_t pid = -1;
  int out = -1;
  std::string text;
  int status = -1;
};

// Starts argv[0] as a path, without a search through PATH, with its standard output on the pipe;
// standard error stays the parent's. On failure both ends of the pipe are closed and false is
// returned.
bool Spawn(const std::vector<std::string>& argv, Child* c) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> raw;
  // The pointers refer to the strings in argv, which outlive the call; the list must end with a
  // null.
  for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
  raw.push_back(nullptr);
  const int r = posix_spawn(&c->pid, raw[0], &actions, nullptr, raw.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or reading would not reach the end of the pipe after
  // the child has exited.
  close(fds[1]);
  if (r != 0) {
    close(fds[0]);
    return false;
  }
  c->out = fds[0];
  return true;
}

bool ReadMore(Child* c) {
  char buffer[512];
  const ssize_t n = read(c->out, buffer, sizeof(buffer));
  // End of output and a read error are treated alike: there is nothing more to gather.
  if (n <= 0) return false;
  c->text.append(buffer, static_cast<size_t>(n));
  return true;
}

// Reads until the text holds a whole line starting with prefix, or the child's end.
bool ReadLineStarting(Child* c, const std::string& prefix) {
  for (;;) {
    for (size_t at = 0; at < c->text.size();) {
      const size_t end = c->text.find('\n', at);
      if (end == std::string::npos) break;
      if (c->text.compare(at, prefix.size(), prefix) == 0) return true;
      at = end + 1;
    }
    if (!ReadMore(c)) return false;
  }
}

void Finish(Child* c) {
  // Reads to the end before waiting. The other way round, a child with a full pipe would block on
  // its write while the parent waits for its exit.
  while (ReadMore(c)) {
  }
  close(c->out);
  int status = 0;
  waitpid(c->pid, &status, 0);
  // A normal exit keeps its code; an end by signal becomes 128 plus the signal, so SIGTERM (15)
  // gives 143 and cannot be taken for a clean 0.
  c->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// A number of the host's JSON line; 0 when it has none.
double JsonNumber(const std::string& text, const std::string& key) {
  // The closing quote is part of the search, so "steps" does not match "steps_per_s". The 4 covers
  // two quotes, the colon and the space: for "seconds" 11 characters are skipped to reach the
  // number.
  const size_t at = text.find("\"" + key + "\": ");
  if (at == std::string::npos) return 0;
  return std::strtod(text.c_str() + at + key.size() + 4, nullptr);
}

// Names of letters only: the character-name rule takes no digits.
std::string Letters(u32 n) {
  std::string s;
  s += static_cast<char>('a' + n / 26 % 26);
  s += static_cast<char>('a' + n % 26);
  return s;
}

}  // namespace

int LoadMain(const std::string& self, const std::string& dir, const std::vector<std::string>& args) {
  long long hosts = 0, bots = 0, seconds = 0, level = -1;
  bool fight = false;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool has = i + 1 < args.size();
    const std::string v = has ? args[i + 1] : "";
    if (a == "--hosts") {
      if (!has || !toolargs::Number(v, 1, 8, &hosts)) return toolargs::Fail(kTool, "--hosts takes 1 to 8");
    } else if (a == "--bots") {
      if (!has || !toolargs::Number(v, 0, 7, &bots)) return toolargs::Fail(kTool, "--bots takes 0 to 7");
    } else if (a == "--seconds") {
      if (!has || !toolargs::Number(v, 1, 3600, &seconds)) return toolargs::Fail(kTool, "--seconds takes 1 to 3600");
    } else if (a == "--level") {
      if (!has || !toolargs::Number(v, 1, 1023, &level)) return toolargs::Fail(kTool, "--level takes a level number");
    } else if (a == "--fight") {
      fight = true;
      continue;
    } else {
      return toolargs::Fail(kTool, "unknown argument " + a + " (--help)");
    }
    ++i;
  }
  if (!hosts || !seconds) return toolargs::Fail(kTool, "load needs --hosts H --bots K --seconds S");
  // Done once before the children start, so they inherit one common root and each adds its own
  // folder below it.
  toolroot::UseTemporaryRoot(kTool);
  // A host outlives its bots; it is told to leave once they are done.
  const std::string hostSeconds = std::to_string(seconds + 120);
  std::vector<Child> hostRuns(static_cast<size_t>(hosts)), botRuns;
  std::vector<std::string> ports;
  // Hosts are started one after another, each only after the one before has printed its port, so
  // the bots below find a listening server.
  for (u32 h = 0; h < hosts; ++h) {
    Child& c = hostRuns[h];
    std::vector<std::string> argv = {self, dir, "host", "--port", "0", "--seconds", hostSeconds, "--name", "Host" + Letters(h)};
    if (level >= 0) argv.insert(argv.end(), {"--level", std::to_string(level)});
    if (!Spawn(argv, &c) ||
        !ReadLineStarting(&c, "port ")) {
      std::fprintf(stderr, "vqplay: host %u did not start\n", h);
      for (u32 k = 0; k <= h; ++k)
        if (hostRuns[k].pid > 0) kill(hostRuns[k].pid, SIGTERM);
      return 2;
    }
    ports.push_back(std::to_string(std::atoi(c.text.c_str() + c.text.find("port ") + 5)));
  }
  for (u32 h = 0; h < hosts; ++h) {
    for (u32 k = 0; k < bots; ++k) {
      Child c;
      const std::string from = "127.0." + std::to_string(h + 1) + "." + std::to_string(k + 2);
      // There are at most 7 bots per host, so h * 7 + k is different for each; names, and with
      // them the state folders, and seeds do not collide.
      const std::string name = "Bot" + Letters(h * 7 + k);
      std::vector<std::string> argv = {self, dir, "bot", "--connect", "127.0.0.1:" + ports[h], "--name", name, "--seed",
                                       std::to_string(h * 7 + k + 1), "--seconds", std::to_string(seconds), "--from",
                                       from};
      if (fight) argv.push_back("--fight");
      // A bot that could not be started is left out of the list; the clean count then falls short
      // of hosts times bots and the run returns 2.
      if (Spawn(argv, &c)) botRuns.push_back(c);
    }
  }
  u32 joined = 0, clean = 0, kills = 0;
  // Waits for the bots in turn. One that finishes earlier leaves its few lines in its pipe until
  // its turn comes.
  for (Child& c : botRuns) {
    Finish(&c);
    if (c.text.find("joined 1") != std::string::npos) ++joined;
    if (c.status == 0) ++clean;
    const size_t at = c.text.find(" kills ");
    if (at != std::string::npos) kills += static_cast<u32>(std::strtoul(c.text.c_str() + at + 7, nullptr, 10));
  }
  double connections = 0, inPerS = 0, outPerS = 0, bytesOutPerS = 0, worst = 0;
  bool realtime = true;
  for (Child& c : hostRuns) {
    // The hosts are told to leave only now, with the bots done, and print their JSON line on the
    // way out, which Finish then collects.
    if (c.pid > 0) kill(c.pid, SIGTERM);
    Finish(&c);
    const size_t json = c.text.find('{');
    const std::string line = json == std::string::npos ? "" : c.text.substr(json);
    const double span = JsonNumber(line, "seconds");
    connections += JsonNumber(line, "connections");
    // Each host's totals are divided by its own running time before they are added. A host without
    // a JSON line reads as 0 and is skipped here, but its missing step rate still clears realtime
    // below.
    if (span > 0) {
      inPerS += JsonNumber(line, "msgs_in") / span;
      outPerS += JsonNumber(line, "msgs_out") / span;
      bytesOutPerS += JsonNumber(line, "bytes_out") / span;
    }
    worst = std::max(worst, JsonNumber(line, "worst_step_ms"));
    if (c.status != 0 || JsonNumber(line, "steps_per_s") < kRealtimeSteps) realtime = false;
  }
  std::printf(
      "{\"hosts\": %lld, \"bots\": %zu, \"joined\": %u, \"connections\": %.0f, \"msgs_in_per_s\": %.1f, "
      "\"msgs_out_per_s\": %.1f, \"bytes_out_per_s\": %.1f, \"worst_step_ms\": %.2f, \"realtime_ok\": %s",
      hosts, botRuns.size(), joined, connections, inPerS, outPerS, bytesOutPerS, worst, realtime ? "true" : "false");
  if (fight) std::printf(", \"kills\": %u", kills);
  std::printf("}\n");
  // The step rate is reported in realtime_ok but does not change the exit code, which depends on
  // the bots alone.
  return clean == hosts * bots && joined == clean ? 0 : 2;
}

}  // namespace playhost
