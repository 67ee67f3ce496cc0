/*
 * Runs the whole game on a second thread and lets it and the test take strict turns. Start
 * prepares an install folder, sets the hooks and launches the thread. The frame hook then counts
 * frames and game steps and blocks the game once the asked-for step is reached. Step, and at the
 * end Leave, hand the turn over and wait for it to come back. Requests such as Post or KillPlayer
 * are only stored, and the game thread carries them out when it next resumes. The hooks reach the
 * session through one global pointer, so a single session can exist at a time.
 */
#include "ClientHarness.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>

#include "Exe/GameMain.h"
#include "Platform/PlatDisplay.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Platform/PlatWindowLocal.h"
#include "PlayKit.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqTest.h"
#include "tools/yaq/YaqArchive.h"

namespace vqtest {

namespace {

// A session that takes no game step in this many frames gives the test its
// turn back (Start fails, Step returns short).
constexpr u32 kStallFrames = 20000;
// A game not ended this many frames after Leave's close gets a quit message.
constexpr u32 kEndGraceFrames = 20000;
constexpr const char* kClasses[] = {"ama", "sor", "nec", "pal", "bar"};

// The sample kit: the build's, or else one made once per test program.
const std::string& KitDir(std::string* why) {
  static TempDir dir;
  static std::string path;
  // The kit is looked for or made once. After a failure path stays empty and later calls do not
  // retry, so they can report only the general reason.
  static bool tried = false;
  if (!tried) {
    tried = true;
#ifdef VQ_HARNESS_KIT
    if (Exists(std::string(VQ_HARNESS_KIT) + "/made")) path = VQ_HARNESS_KIT;
#endif
    if (path.empty()) {
      // The kit's own maker compiles the tables' twins, as a start without
      // compiling needs them.
      const RunResult r =
          RunProgram({BinDir() + "/vqdata", "make", dir / "kit"}, {"VHARUNE2_ROOT=" + dir / "root"});
      if (r.exitCode == 0)
        path = dir / "kit";
      else
        *why = "vqdata make: " + r.err;
    }
  }
  if (path.empty() && why->empty()) *why = "no sample kit";
  return path;
}

// The session's install folder: a link to each file of the kit, so that what
// the game writes there (the install copy of the default keys) replaces a
// link of this session and never reaches the kit, which later sessions and
// other test programs read.
bool LinkKit(const std::string& kit, const std::string& install, const std::vector<std::string>& without,
             std::string* why) {
  // With the error code passed in, a kit folder that cannot be opened gives an empty loop and the
  // error is reported below, instead of an exception here.
  std::error_code error;
  for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(kit, error)) {
    const std::filesystem::path to = std::filesystem::path(install) / e.path().filename();
    if (std::find(without.begin(), without.end(), e.path().filename().string()) != without.end()) continue;
    // A kept root holds the links (or the game's own copies) of its earlier sessions.
    if (std::filesystem::symlink_status(to).type() != std::filesystem::file_type::not_found) continue;
    std::filesystem::create_symlink(e.path(), to, error);
    if (error) break;
  }
  if (error) *why = "the session's install folder: " + error.message();
  return !error;
}

// Has to run after LinkKit, which would otherwise find the name taken and leave the archive alone,
// while here the archive is meant to win over the kit's link.
bool WriteArchives(const std::vector<HarnessOptions::Archive>& archives, const std::string& install,
                   std::string* why) {
  for (const HarnessOptions::Archive& a : archives) {
    std::vector<yaq::SourceFile> files;
    for (const auto& [name, data] : a.files) {
      files.emplace_back();
      files.back().name = name;
      files.back().data = data;
    }
    std::string error;
    // In place of the kit's file of that name: its link goes, so the write
    // never reaches the kit that other sessions read.
    std::error_code gone;
    // Removing a link leaves its target in place. The error is ignored because a name the kit does
    // not have is a normal case.
    std::filesystem::remove(install + "/" + a.file, gone);
    if (!yaq::WriteArchive(install + "/" + a.file, files, yaq::PackOptions{}, nullptr, &error))
      return *why = a.file + ": " + error, false;
  }
  return true;
}

// Fits playkit::Aim to the signature of the input layer's hook; the text line it also produces is
// dropped.
bool AimHook(i32 type, i32 classId, i32* x, i32* y) {
  std::string line;
  return playkit::Aim(type, classId, x, y, &line);
}

// Stands in for the launcher and multiplayer modules: when the game switches to either one, its
// run returns MODE_END at once.
u32 EndRun(StartOptions*) { return MODE_END; }
ModuleInterface gEnd = {EndRun};
ModuleInterface* EndGet(void*) { return &gEnd; }
void EndRelease() {}

}  // namespace

// State shared by the two threads. The mutex guards the handover of the turn; most other fields
// are used without it, which holds up because one thread is blocked whenever the other touches
// them. Code that reads or writes them outside its turn would be a data race.
struct ClientHarness::Session {
  HarnessOptions options;
  std::vector<PlatInputEvent> script;
  std::unique_ptr<TempRoot> root;
  std::thread game;

  std::mutex mutex;
  std::condition_variable turn;
  // Set to true by the test and to false by the game thread, either at the end of a frame or when
  // GameMain has returned.
  bool gameTurn = false;  // the game runs; the test waits
  bool ended = false;
  bool left = false;
  int status = -1;

  // Written by the game thread in its turn only.
  u32 frames = 0;
  u32 steps = 0;
  // The step count at which the game gives the turn back. Starting at 1 makes Start return after
  // the first game step.
  u32 target = 1;
  // The frame of the latest step, or of the latest resume if that came later; stalls are measured
  // from here.
  u32 framesAtStep = 0;
  u32 syncMismatches = 0;
  u32 firstMismatchFrame = ~0u;
  bool leaving = false;
  u32 leftAt = 0;
  bool quitPosted = false;
  struct Message {
    u32 message, wParam, lParam;
  };
  std::vector<Message> posts;
  bool killPending = false;
  bool grantPending = false;
  i32 grantStats = 0, grantSkills = 0;
  std::string clientTrace, serverTrace, state;

  void RunGame();
  void OnFrame();
  void GiveTurnBack();
  void KillServerPlayer();
  void GrantServerPoints();
  // From the test: lets the game run until it gives the turn back or ends.
  void RunUntilTurn();
};

namespace {
// The hooks are plain functions without a context argument, so they find their session here. Start
// sets it before the thread exists and Leave clears it after the join, so it does not change while
// the game runs.
ClientHarness::Session* gSession = nullptr;

// This sink is installed for every session, so the taps option is tested here; the server's taps
// are installed only when the option is on.
void OnClientTrace(u32 direction, const u8* bytes, u32 length) {
  if (gSession && gSession->options.taps)
    gSession->clientTrace += playkit::TraceLine(gSession->frames, direction, bytes, length);
}
void OnServerTrace(u32 direction, const u8* bytes, u32 length) {
  if (gSession) gSession->serverTrace += playkit::TraceLine(gSession->frames, direction, bytes, length);
}
void OnFrameHook() {
  if (gSession) gSession->OnFrame();
}
}  // namespace

void ClientHarness::Session::RunGame() {
  PlatLayerSetHeadless(!options.sdl);
  PlatTestClockEnable(true);
  GameSetBackgroundLoads(0);
  // The options form one string passed as a single argument. The default options give "-expand -w
  // -gametype 0 -seed 1 -name Hero -ama".
  std::string line = "-expand -w -gametype " + std::to_string(options.gameType) + " -seed " +
                     std::to_string(options.seed) + " -name " + options.name + " -" + options.charClass;
  for (const std::string& o : options.gameOptions) line += " " + o;
  char program[] = "harness";
  char* args[2] = {program, line.data()};
  const int result = GameMain(2, args);
  GameSetBackgroundLoads(1);
  // SDL keeps its per-thread data (the error text) for the threads it did not
  // start until told to let it go.
  if (options.sdl) SDL_TLSCleanup();
  // The last handover: clearing gameTurn together with setting ended wakes a test still waiting in
  // Start, Step or Leave, whichever way the game came to its end.
  std::lock_guard<std::mutex> lock(mutex);
  status = result;
  ended = true;
  gameTurn = false;
  turn.notify_all();
}

void ClientHarness::Session::GiveTurnBack() {
  std::unique_lock<std::mutex> lock(mutex);
  gameTurn = false;
  turn.notify_all();
  // The predicate keeps the game blocked through spurious wakeups, until RunUntilTurn sets
  // gameTurn again.
  turn.wait(lock, [&] { return gameTurn; });
}

void ClientHarness::Session::RunUntilTurn() {
  std::unique_lock<std::mutex> lock(mutex);
  // After the end no thread is left to clear gameTurn, so waiting here would never finish.
  if (ended) return;
  gameTurn = true;
  turn.notify_all();
  turn.wait(lock, [&] { return !gameTurn; });
}

void ClientHarness::Session::OnFrame() {
  ++frames;
  const u32 now = ClientGetGameFrame();
  // Frames outnumber steps or equal them at best; the sync check and the state line belong to
  // steps, so frames without a new one skip them.
  if (now != steps) {
    steps = now;
    framesAtStep = frames;
    // The counter is raised only on a disagreement, and its old value of 0 picks out the first
    // one, whose frame is kept.
    if (!ClientSyncAgrees(nullptr, 0) && syncMismatches++ == 0) firstMismatchFrame = frames;
    if (options.taps) state += playkit::StateLine(frames);
  }
  // While leaving, the turn is not given back per frame any more: the game runs freely until
  // RunGame reports the end. The quit message is posted once, as a second way out if the close has
  // not ended the game.
  if (leaving) {
    if (!quitPosted && frames - leftAt >= kEndGraceFrames) {
      quitPosted = true;
      PlatPostQuitMessage(0);
    }
    return;
  }
  // After Start, Step(10) sets target to 11, so frames pass through here until steps reaches 11 or
  // 20000 frames go by without a step. In the second case Step returns fewer than 10.
  if (steps < target && frames - framesAtStep < kStallFrames) return;
  GiveTurnBack();
  // Restarts the stall count. Without this, a game resumed after a stall would still be over the
  // limit and would stop again on the next frame.
  framesAtStep = frames;
  for (const Message& m : posts) PlatPostMessage(ClientGetMainWindow(), m.message, m.wParam, m.lParam);
  posts.clear();
  // The exchange clears the flag as it reads it, so one request acts once.
  if (std::exchange(killPending, false)) KillServerPlayer();
  if (std::exchange(grantPending, false)) GrantServerPoints();
  // Leave sets this flag while the game is blocked above. The close goes out after the stored
  // posts, so messages posted just before Leave are queued ahead of it.
  if (leaving) {
    leftAt = frames;
    PlatPostMessage(ClientGetMainWindow(), PLAT_WM_CLOSE, 0, 0);
  }
}

// Between two client frames, so no server frame runs.
void ClientHarness::Session::KillServerPlayer() {
  Unit* own = GetPlayerUnit();
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return;
  // The client's unit id finds the matching server unit. Without a controlled unit the result is
  // null and nothing but the lock and unlock happens.
  Unit* player = own ? SUnitFindUnit(game, UNIT_PLAYER, own->dwUnitId) : nullptr;
  // A player already dying or dead is left alone, so the death mode is not started a second time.
  if (player && player->dwMode != PLRMODE_DEATH && player->dwMode != PLRMODE_DEAD) {
    StatsSetUnitStat(player, STATS_HITPOINTS, 0, 0);
    StartModeID(game, player, PLRMODES_NO_SKILL, PLRMODE_DEATH, player->eType, player->dwUnitId, 0);
  }
  SrvUnlockInProcessGame(game);
}

void ClientHarness::Session::GrantServerPoints() {
  Unit* own = GetPlayerUnit();
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return;
  if (Unit* player = own ? SUnitFindUnit(game, UNIT_PLAYER, own->dwUnitId) : nullptr) {
    // The values are set, not added: granting 5 to a player who has 3 unspent points leaves 5.
    StatsSetUnitStat(player, 4, grantStats, 0);
    StatsSetUnitStat(player, 5, grantSkills, 0);
  }
  SrvUnlockInProcessGame(game);
}

ClientHarness::ClientHarness() = default;

ClientHarness::~ClientHarness() { Leave(); }

bool ClientHarness::Start(const HarnessOptions& options, std::string* why) {
  std::string reason;
  // Gives the checks below a string to write to even when the caller wants no reason.
  if (!why) why = &reason;
  // Covers a session of this harness and one of another harness object. A game that ended by
  // itself still counts until Leave has been called.
  if ((m_session && !m_session->left) || gSession) return *why = "a session runs already", false;
  if (options.gameType > 1) return *why = "game type " + std::to_string(options.gameType), false;
  bool known = false;
  for (const char* c : kClasses) known = known || options.charClass == c;
  if (!known) return *why = "class " + options.charClass, false;
  // The name goes unquoted into a command line split by spaces, so a blank would cut it short and
  // turn the rest into another option.
  if (options.name.empty() || options.name.find_first_of(" \t\"") != std::string::npos)
    return *why = "name \"" + options.name + "\"", false;
  const std::string& kit = KitDir(why);
  if (kit.empty()) return false;
  std::string text;
  for (const std::string& l : m_script) text += l + "\n";
  std::vector<PlatInputEvent> events;
  // Parsing comes before any folder or hook is touched, so a refused script leaves nothing to
  // undo.
  if (!PlatInputParseScript(text.data(), text.size(), &events, why)) return false;

  auto s = std::make_unique<Session>();
  s->options = options;
  s->script = std::move(events);
  // A root of the session's own is made only when the caller brings none. A caller's root is not
  // owned here and has to stay alive until the session is left.
  if (!options.root) s->root = std::make_unique<TempRoot>();
  const std::string install = options.root ? options.root->Install() : s->root->Install();
  if (!LinkKit(kit, install, options.withoutKitFiles, why) || !WriteArchives(options.archives, install, why))
    return false;
  PlatInputSetScript(s->script);
  PlatInputSetAimHook(AimHook);
  GameGetModuleTable()[MODE_LAUNCHER] = {EndGet, EndRelease};
  GameGetModuleTable()[MODE_MULTIPLAYER] = {EndGet, EndRelease};
  // The pointer and the hooks must be in place before the thread starts, or the first frames would
  // run uncounted and the turn would not come back.
  gSession = s.get();
  ClientSetTraceSink(OnClientTrace);
  ClientSetFrameHook(OnFrameHook);
  if (options.taps) playkit::ServerTapsInstall(OnServerTrace);
  m_session = std::move(s);
  Session& session = *m_session;
  {
    std::unique_lock<std::mutex> lock(session.mutex);
    // Set before the thread is created, and the lock is held until the wait, so a very early end
    // of the game cannot slip past unnoticed.
    session.gameTurn = true;
    session.game = std::thread([&session] { session.RunGame(); });
    session.turn.wait(lock, [&] { return !session.gameTurn; });
  }
  if (session.ended || session.steps == 0) {
    *why = session.ended ? "the game ended before its first step"
                         : "no game step in " + std::to_string(kStallFrames) + " frames";
    // Joins the thread and removes the hooks, which also marks the session as left, so another
    // Start can follow a failed one.
    Leave();
    return false;
  }
  return true;
}

u32 ClientHarness::Step(u32 n) {
  if (!Running() || n == 0) return 0;
  Session& s = *m_session;
  const u32 before = s.steps;
  // Counted from the steps already taken: with 11 behind it, Step(3) runs to 14. The subtraction
  // below then gives what really ran.
  s.target = before + n;
  s.RunUntilTurn();
  return s.steps - before;
}

bool ClientHarness::Post(u32 message, u32 wParam, u32 lParam) {
  if (!Running()) return false;
  // No lock is needed because the game is blocked between calls. The message is delivered at the
  // next Step or Leave.
  m_session->posts.push_back({message, wParam, lParam});
  return true;
}

bool ClientHarness::KillPlayer() {
  if (!Running()) return false;
  m_session->killPending = true;
  return true;
}

bool ClientHarness::GrantPoints(i32 stats, i32 skills) {
  if (!Running()) return false;
  // Only one grant is kept, so a second call before the game resumes replaces the first one's
  // values.
  m_session->grantPending = true;
  m_session->grantStats = stats;
  m_session->grantSkills = skills;
  return true;
}

bool ClientHarness::Script(const std::vector<std::string>& lines, std::string* why) {
  std::string reason;
  if (!why) why = &reason;
  if (Running()) return *why = "a session runs", false;
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  if (!playkit::CheckScript(text, why)) return false;
  // Stored only once the whole text is accepted, so a refused script leaves the earlier lines in
  // force. They stay until replaced, and each Start of this harness parses them again.
  m_script = lines;
  return true;
}

HarnessFrame ClientHarness::Frame() const {
  HarnessFrame f;
  if (!Frame(&f)) return HarnessFrame{};
  return f;
}

bool ClientHarness::Frame(HarnessFrame* out) const {
  const HarnessFrameView view = FrameView();
  if (!view.pixels) return false;
  out->width = view.width;
  out->height = view.height;
  // Widening before the multiplication makes the pixel count a size_t product; a 640 by 480 frame
  // copies 307200 bytes.
  out->pixels.assign(view.pixels, view.pixels + static_cast<size_t>(view.width) * view.height);
  out->palette.assign(view.palette, view.palette + 256 * sizeof(PlatPaletteEntry));
  return true;
}

HarnessFrameView ClientHarness::FrameView() const {
  // The game waits between steps, so nothing presents while the test reads.
  HarnessFrameView view;
  const PlatPaletteEntry* palette = nullptr;
  if (!PlatDisplayLastPresentedView(&view.pixels, &palette, &view.width, &view.height)) return HarnessFrameView{};
  view.palette = reinterpret_cast<const u8*>(palette);
  return view;
}

// Returns a reference into the session, so it ends when a later Start replaces the session or the
// harness is destroyed. The static string gives it something to refer to before the first Start.
const std::string& ClientHarness::ClientTrace() const {
  static const std::string kNone;
  return m_session ? m_session->clientTrace : kNone;
}
const std::string& ClientHarness::ServerTrace() const {
  static const std::string kNone;
  return m_session ? m_session->serverTrace : kNone;
}
const std::string& ClientHarness::State() const {
  static const std::string kNone;
  return m_session ? m_session->state : kNone;
}

std::string ClientHarness::DumpLevel(HarnessSide side) const {
  // The level is read from the live game, unlike the traces, so after the end there is only an
  // empty text.
  if (!Running()) return std::string();
  return playkit::LevelText(side == HarnessSide::kServer ? playkit::Side::kServer : playkit::Side::kClient);
}

int ClientHarness::Leave() {
  if (!m_session || m_session->left) return -1;
  Session& s = *m_session;
  if (!s.ended) {
    // Written while the game is blocked; the mutex taken in RunUntilTurn makes it visible to the
    // game thread when it wakes.
    s.leaving = true;
    s.RunUntilTurn();
  }
  // The join comes before the hooks and gSession are cleared, so the messages of the shutdown are
  // still traced and no hook runs while they are being removed. It is also needed when the game
  // ended by itself, since destroying a joinable std::thread terminates the program.
  if (s.game.joinable()) s.game.join();
  const int status = s.status;
  playkit::ServerTapsInstall(nullptr);
  ClientSetTraceSink(nullptr);
  ClientSetFrameHook(nullptr);
  PlatInputSetScript({});
  PlatInputSetAimHook(nullptr);
  gSession = nullptr;
  s.left = true;
  // The traces stay readable until the next Start; the root goes now.
  s.root.reset();
  return status;
}

// False as soon as the game has ended, even before Leave; the counters below keep their last
// values until the next session replaces them.
bool ClientHarness::Running() const { return m_session && !m_session->ended && !m_session->left; }
u32 ClientHarness::GameSteps() const { return m_session ? m_session->steps : 0; }
u32 ClientHarness::Frames() const { return m_session ? m_session->frames : 0; }
u32 ClientHarness::SyncMismatches() const { return m_session ? m_session->syncMismatches : 0; }
u32 ClientHarness::FirstMismatchFrame() const { return m_session ? m_session->firstMismatchFrame : ~0u; }

}  // namespace vqtest
