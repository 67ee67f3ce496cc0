/*
 * Runs many games full of scripted players on a server inside this process and measures the CPU
 * time it spends and the frame rate the games reach. RunBusyGames fixes the seed, builds a Busy,
 * calls Setup and goes on to Run if that succeeds. Setup creates the games, joins and uploads the
 * players, waits until they stand, optionally warps them, then spawns monsters and probes for
 * squares to walk to. Run repeats Drive, Frame and Collect on the calling thread, using the
 * handles and targets Setup stored. Units are read while their game is locked, and each lock is
 * released before the next step.
 */
#include "BusyGames.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

#include "CharLab.h"
#include "SessionRun.h"
#include "SrvScript.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/CCmd.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/UNIT/SUnit.h"
#include "media/VqCMPTileCache.h"

namespace vqsrv {

namespace {

constexpr u32 kEvery = 10;           // frames between a player's walks
constexpr u32 kSetupFrames = 400;
constexpr u32 kCreateFrames = 50;    // test clock: steps to bring everyone in
constexpr u32 kSetupSeconds = 120;   // real clock
constexpr i32 kProbeReach = 40;
constexpr i32 kProbeStep = 3;
// 40 ms a frame is 25 frames a second; it paces the real clock and also turns frame numbers into
// the ping's time.
constexpr u32 kFrameMs = 40;
constexpr i32 kSpawnRadius = 8;

// User plus system time of all threads in the process, so it includes both the server's threads
// and the one driving the load.
double ProcessCpu() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Counts the calling thread alone, which lets Run take the driver's own work out of the process
// total.
double ThreadCpu() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Character names take letters only: the game and the player in base 26.
std::string PlayerName(u32 game, u32 player) {
  std::string s = "Busy";
  // Lowest digit first, always four letters: game 3, player 2 gives 3 * 8 + 2 = 26, so "Busyabaa".
  // The factor 8 keeps names distinct for up to 8 players a game; player 8 of game 0 would share
  // its name with player 0 of game 1.
  for (u32 v = game * 8 + player, i = 0; i < 4; ++i, v /= 26) s += static_cast<char>('a' + v % 26);
  return s;
}

// Five bytes: the id, then x at offset 1 and y at offset 3, 16 bits each. Drive uses this layout
// for both moves and position reports.
std::vector<u8> PointMessage(u8 id, i32 x, i32 y) {
  std::vector<u8> m(5, 0);
  m[0] = id;
  ScriptPut16(m, 1, static_cast<u32>(x));
  ScriptPut16(m, 3, static_cast<u32>(y));
  return m;
}

class Busy {
 public:
  Busy(const BusyOptions& o)
      : m_o(o), m_host(false, o.threads, o.games * o.players, o.realClock), m_rng(o.seed) {}

  bool Setup(std::string* why) {
    // The comma form stores the reason in *why and then returns false; the other failure returns
    // use it too.
    if (!m_host.Ok()) return *why = "the server's transport did not start", false;
    for (u32 g = 0; g < m_o.games; ++g) {
      SessionStep s;
      if (!SessionParseLine("at 1 peer 1 create Busy" + std::to_string(g) + " 1 0 0 " + PlayerName(g, 0) + " 4", ".",
                            &s, why))
        return false;
      // The parsed line says peer 1 for each game, so the real peer number has to replace it
      // before sending.
      s.peer = Peer(g, 0);
      if (m_host.Send(s, why) == ~0u) return false;
    }
    // Waits on the last game's creator and stops early once it is in. The loop below still checks
    // each game, so running out of steps ends in an error there.
    for (u32 f = 0; f < kCreateFrames && !Created(m_o.games - 1); ++f) Step();
    for (u32 g = 0; g < m_o.games; ++g) {
      const u32 handle = Created(g);
      KGAMEDATA* game = handle ? SrvLockGame(handle) : nullptr;
      if (!game) return *why = "game " + std::to_string(g) + " was not created", false;
      m_handles.push_back(handle);
      const u16 gameId = game->wGameId;
      SrvUnlockGame(game);
      for (u32 p = 1; p < m_o.players; ++p) {
        // This step is not sent: the line is parsed just to build the join message, whose bytes
        // CCmdReadJoin then decodes into r.
        SessionStep s;
        if (!SessionParseLine("at 1 peer 1 join " + std::to_string(gameId) + " 0 14 " + PlayerName(g, p), ".", &s, why))
          return false;
        // Only the first game takes joins from the network; the others are
        // joined as the join message would join them.
        const u32 conn = m_host.Connection(Peer(g, p), why);
        CCmdJoinRequest r{};
        if (!conn || !CCmdReadJoin(s.messages[0].data(), static_cast<u32>(s.messages[0].size()), &r) ||
            !CCmdCheckJoinGame(conn, r) || !SrvJoinGame(conn, r))
          return *why = "player " + PlayerName(g, p) + " could not join", false;
      }
    }
    // A frame runs between the joins, the header uploads and the 0x6B messages, so each stage is
    // handed over before the next one starts.
    Step();
    for (u32 g = 0; g < m_o.games; ++g)
      for (u32 p = 0; p < m_o.players; ++p) {
        SessionStep s;
        s.peer = Peer(g, p);
        s.messages = SessionUploadMessages(CharHeaderOnly(0, PlayerName(g, p), 0));
        if (m_host.Send(s, why) == ~0u) return false;
      }
    Step();
    for (u32 g = 0; g < m_o.games; ++g)
      for (u32 p = 0; p < m_o.players; ++p) {
        SessionStep s;
        s.peer = Peer(g, p);
        s.messages.push_back({0x6B});
        if (m_host.Send(s, why) == ~0u) return false;
      }
    if (!WaitStanding(false, why)) return false;
    // A negative level leaves the players in town.
    if (m_o.level >= 0) {
      for (u32 g = 0; g < m_o.games; ++g)
        for (u32 p = 0; p < m_o.players; ++p) {
          SessionStep s;
          s.peer = Peer(g, p);
          // The joined players came in without the session's join line: the
          // warp finds each by its character's name.
          s.name = PlayerName(g, p);
          s.warpLevel = m_o.level;
          if (m_host.Send(s, why) == ~0u) return false;
        }
      if (!WaitStanding(true, why)) return false;
    }
    // Both come after any warp, because they work around where the players stand at that moment:
    // monsters go beside them and the targets are measured from there.
    Spawn();
    return Probe(why);
  }

  void Run(BusyResult* out) {
    const std::vector<i32> before = GameFrames();
    const double cpu0 = ProcessCpu(), driver0 = ThreadCpu();
    const double inFrames0 = m_host.DriverServerCpu();
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (u32 f = 0;; ++f) {
      if (m_o.realClock) {
        if (std::chrono::steady_clock::now() - start >= std::chrono::seconds(m_o.seconds)) break;
      } else if (f >= m_o.frames) {
        break;
      }
      Drive(f);
      m_host.Frame();
      m_host.Collect(m_frame, nullptr);
      ++m_frame;
      if (m_o.realClock) {
        // The deadline advances by a fixed 40 ms from the start, not from when the frame ended, so
        // a slow frame is followed by shorter sleeps and the average rate holds.
        next += std::chrono::milliseconds(kFrameMs);
        std::this_thread::sleep_until(next);
      }
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double driver = ThreadCpu() - driver0;
    const std::vector<i32> after = GameFrames();
    out->wallSeconds = wall;
    // Process time less this thread's, plus the part of this thread that m_host counts as server
    // work. With 10 s in the process, 3 s on this thread and 2 s of those in the server, the
    // result is 9 s.
    out->serverCpuSeconds = ProcessCpu() - cpu0 - driver + (m_host.DriverServerCpu() - inFrames0);
    out->frames = 0;
    double minFps = -1;
    for (size_t g = 0; g < after.size(); ++g) {
      // A game that can no longer be locked reads as frame 0, and the clamp turns the negative
      // difference into no progress, which pulls the minimum rate down to 0.
      const i32 n = std::max(0, after[g] - before[g]);
      out->frames += static_cast<u64>(n);
      const double fps = wall > 0 ? n / wall : 0;
      if (minFps < 0 || fps < minFps) minFps = fps;
    }
    out->minGameFps = std::max(0.0, minFps);
    out->monsters = Monsters(&out->monsterHits);
    out->spawned = m_spawned;
  }

 private:
  // Numbers run from 1 to games * players, the count given to m_host. With 4 players a game, game
  // 2, player 1 is peer 10.
  u32 Peer(u32 g, u32 p) const { return g * m_o.players + p + 1; }

  void Step() {
    m_host.Frame();
    m_host.Collect(m_frame++, nullptr);
    if (m_o.realClock) std::this_thread::sleep_for(std::chrono::milliseconds(kFrameMs));
  }

  // The handle of game g once its creator's record is in it, else 0.
  u32 Created(u32 g) const {
    const u32 id = ClientGetIdByName(PlayerName(g, 0).c_str());
    return id ? ClientGetGameHandleById(id) : 0;
  }

  // Every player standing, in its town or (inLevel) in the asked level.
  bool WaitStanding(bool inLevel, std::string* why) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kSetupSeconds);
    for (u32 f = 0;; ++f) {
      // Stepping before the first check gives messages just sent a frame to act. The test clock
      // gives up after about 400 steps; the 120 second limit holds on both clocks.
      Step();
      if (AllStanding(inLevel)) return true;
      if ((!m_o.realClock && f > kSetupFrames) || std::chrono::steady_clock::now() > until) {
        *why = inLevel ? "the players did not all come to stand in level " + std::to_string(m_o.level)
                       : "the players did not all come to stand in their towns";
        return false;
      }
    }
  }

  bool AllStanding(bool inLevel) {
    for (u32 g = 0; g < m_o.games; ++g)
      for (u32 p = 0; p < m_o.players; ++p) {
        KGAMEDATA* game = nullptr;
        Unit* u = SessionLockPlayer(PlayerName(g, p), &game);
        if (!u) return false;
        // A player that arrives by a warp stands as it stood in town.
        const bool standing = (u->dwMode == PLRMODE_TOWNNEUTRAL || (inLevel && u->dwMode == PLRMODE_NEUTRAL)) &&
                              (!inLevel || DungeonGetLevelId(UnitGetRoom(u)) == m_o.level);
        // Unlocked after the unit's last use and before the early return, so neither way out keeps
        // the game locked.
        SrvUnlockGame(game);
        if (!standing) return false;
      }
    return true;
  }

  // The squares around the first player that its path search reaches; the
  // games share one seed, so its town and levels serve every player.
  bool Probe(std::string* why) {
    KGAMEDATA* game = nullptr;
    Unit* u = SessionLockPlayer(PlayerName(0, 0), &game);
    if (!u) return *why = "the first player is gone", false;
    auto* path = static_cast<UnitPath*>(u->hPath);
    const i32 x0 = UnitGetX(u), y0 = UnitGetY(u);
    // Offsets run -40, -37 and so on to 38, 27 on each axis, so at most 729 squares are tried.
    // Zero is not among them, so the player's own square is not a candidate.
    for (i32 dy = -kProbeReach; dy <= kProbeReach; dy += kProbeStep)
      for (i32 dx = -kProbeReach; dx <= kProbeReach; dx += kProbeStep) {
        const i32 x = x0 + dx, y = y0 + dy;
        if (x < 0 || y < 0) continue;
        PathSetTargetCoords(path, x, y);
        PathFindPath(path, u, 0);
        // A search may end short of its goal, so a square counts only if the last step lands
        // exactly on it.
        if (PathGetStepCount(path) > 0 && PathGetLastStepX(path) == x && PathGetLastStepY(path) == y)
          m_targets.push_back({static_cast<u16>(x), static_cast<u16>(y)});
        PathClearSteps(path);
      }
    SrvUnlockGame(game);
    if (m_targets.empty()) return *why = "no square around the first player is reachable", false;
    return true;
  }

  // Every player, on its turn of every 10 frames: a walk or a run to a
  // reachable square, a ping and a report of where it stands.
  void Drive(u32 f) {
    std::string why;
    for (u32 g = 0; g < m_o.games; ++g)
      for (u32 p = 0; p < m_o.players; ++p) {
        // Adding g and p spreads the load over frames: game 2, player 1 acts on frames 7, 17, 27
        // and so on.
        if ((f + g + p) % kEvery) continue;
        SessionStep s;
        s.peer = Peer(g, p);
        // Probe fails on an empty list, so there is always a square to draw from.
        const PathPoint t = m_targets[m_rng.Next(static_cast<u32>(m_targets.size()))];
        s.messages.push_back(PointMessage(m_rng.Next(2) ? 0x03 : 0x01, t.wX, t.wY));
        std::vector<u8> ping(13, 0);
        ping[0] = 0x6D;
        ScriptPut32(ping, 1, m_frame * kFrameMs);
        s.messages.push_back(ping);
        KGAMEDATA* game = nullptr;
        // If the player can't be found, the move and the ping still go out, without a position
        // report.
        if (Unit* u = SessionLockPlayer(PlayerName(g, p), &game)) {
          s.messages.push_back(PointMessage(0x5F, UnitGetX(u), UnitGetY(u)));
          SrvUnlockGame(game);
        }
        m_host.Send(s, &why);
      }
  }

  // The monsters in the games; their hits on players so far into *hits.
  // The asked monsters beside each game's first player (not measured).
  void Spawn() {
    for (u32 g = 0; g < m_o.games && !m_o.spawn.empty(); ++g) {
      KGAMEDATA* game = nullptr;
      Unit* u = SessionLockPlayer(PlayerName(g, 0), &game);
      if (!u) continue;
      for (const auto& [cls, count] : m_o.spawn)
        for (u32 i = 0; i < count; ++i) {
          // Null and MONSTER_SPAWN_FITS are not counted, so the total can be below the number
          // asked for.
          Unit* m = MonsterSpawnNearUnit(game, u, cls, 1, kSpawnRadius, 0);
          if (m && m != MONSTER_SPAWN_FITS) ++m_spawned;
        }
      SrvUnlockGame(game);
    }
  }

  // Walks each bucket's chain in the monster table and counts units whatever their mode, including
  // ones Spawn did not place. Games that can't be locked add nothing.
  u64 Monsters(u64* hits) {
    u64 n = 0;
    *hits = 0;
    for (u32 handle : m_handles) {
      KGAMEDATA* game = SrvLockGame(handle);
      if (!game) continue;
      *hits += game->dwMonsterHits;
      Unit** table = SUnitGetTable(game, UNIT_MONSTER);
      for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
        for (Unit* u = table[b]; u; u = u->pHashNext) ++n;
      SrvUnlockGame(game);
    }
    return n;
  }

  std::vector<i32> GameFrames() {
    std::vector<i32> frames;
    for (u32 handle : m_handles) {
      KGAMEDATA* game = SrvLockGame(handle);
      // Pushing 0 for a missing game keeps the list in step with m_handles, so Run can subtract
      // the two lists index by index.
      frames.push_back(game ? game->nFrame : 0);
      if (game) SrvUnlockGame(game);
    }
    return frames;
  }

  BusyOptions m_o;
  SessionServer m_host;
  RandomChooser m_rng;
  // Carries on from Setup into Run, so frame numbers and ping times keep rising across both.
  u32 m_frame = 1;
  std::vector<u32> m_handles;
  std::vector<PathPoint> m_targets;
  u64 m_spawned = 0;
};

}  // namespace

bool RunBusyGames(const BusyOptions& o, BusyResult* out, std::string* why) {
  *out = BusyResult{};
  // Setup relies on this check: it looks up game games - 1 and probes from player 0 of game 0.
  if (o.games == 0 || o.players == 0) return *why = "no games or no players", false;
  // The mask drops the top bit so the seed stays non-negative as an i32 and can't equal the -1
  // passed at the end.
  SrvSetFixedSeed(static_cast<i32>(o.seed & 0x7FFFFFFF));
  bool ok = false;
  {
    // The inner scope destroys Busy, and the server it holds, before the seed is reset and the
    // tile projects are freed.
    Busy busy(o);
    ok = busy.Setup(why);
    if (ok) busy.Run(out);
  }
  SrvSetFixedSeed(-1);
  VqCMPTileProjectFreeAll();
  return ok;
}

}  // namespace vqsrv
