#include "WalkSoak.h"

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <vector>

#include "CharLab.h"
#include "SessionRun.h"
#include "SrvScript.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "media/VqCMPTileCache.h"

namespace vqsrv {

namespace {

constexpr char kName[] = "Walker";
constexpr i32 kReach = 30;       // targets lie within this many squares on each axis
constexpr u32 kTriesPerTarget = 20;
constexpr u32 kEnterFrames = 200;
constexpr u32 kHistorySlots = 20;
constexpr i64 kHistoryMinDistanceSq = 45;
constexpr u32 kHistoryMinTicks = 25;
constexpr i32 kSpeedShift = 4;  // the per-frame step is velocity << 4 in 16.16
// A town NPC that steps into a planned walk stops the walker beside it; the
// walk is then asked again from there, as a player clicks again, and its new
// path goes round the NPC. At most this many times a walk.
constexpr u32 kDetours = 4;
constexpr u32 kDetourWait = 25;  // frames before the walk is asked again
constexpr i32 kBesideNpc = 2;  // squares on each axis between a stopped walker and the NPC that stopped it

struct Sample {
  i32 x = 0, y = 0;
  u32 mode = 0;
  i32 velocity = 0;
  std::vector<PathPoint> points;
  u8 historyIndex = 0;
  u32 historyTick = 0;
  u32 history[kHistorySlots][2] = {};
};

bool Look(Sample* s) {
  KGAMEDATA* game = nullptr;
  Unit* p = SessionLockPlayer(kName, &game);
  if (!p) return false;
  s->x = UnitGetX(p);
  s->y = UnitGetY(p);
  s->mode = p->dwMode;
  const auto* path = static_cast<const UnitPath*>(p->hPath);
  s->velocity = PathGetVelocity(path);
  s->points.resize(static_cast<size_t>(PathGetSteps(path, nullptr)));
  PathGetSteps(path, s->points.data());
  const PlayerData* d = UnitGetPlayerData(p);
  s->historyIndex = d->nRecentIndex;
  s->historyTick = d->dwRecentTick;
  for (u32 i = 0; i < kHistorySlots; ++i)
    for (u32 k = 0; k < 2; ++k) s->history[i][k] = d->adwRecentPairs[i][k];
  SrvUnlockGame(game);
  return true;
}

// Whether the walker could stand on the square (its own footprint aside).
bool FreeForWalker(i32 x, i32 y) {
  KGAMEDATA* game = nullptr;
  Unit* p = SessionLockPlayer(kName, &game);
  if (!p) return false;
  auto* path = static_cast<UnitPath*>(p->hPath);
  PathRemoveUnitFootprint(p, 1);
  const bool free = CollisionTestPattern(UnitGetRoom(p), x, y, path->nFootprintPattern,
                                         static_cast<u16>(PathGetBlockMask(path))) == 0;
  PathAddUnitFootprint(p);
  SrvUnlockGame(game);
  return free;
}

// The squares of the town the walker stands in: targets stay inside it, as
// its gates lead out into the level beside it, where the town's modes end.
struct Rect {
  i32 x = 0, y = 0, width = 0, height = 0;
  bool Holds(i32 px, i32 py) const { return px >= x && py >= y && px < x + width && py < y + height; }
};

Rect TownRect() {
  Rect r;
  KGAMEDATA* game = nullptr;
  Unit* p = SessionLockPlayer(kName, &game);
  if (!p) return r;
  const u8 act = p->nAct;
  if (DrlgLevel* level = DrlgGetLevel(ActGetDrlg(game->apActs[act]), DungeonGetTownLevelId(act)))
    r = {level->nTileX * 5, level->nTileY * 5, level->nTileWidth * 5, level->nTileHeight * 5};
  SrvUnlockGame(game);
  return r;
}

// Whether a town NPC (a monster of a class with the "npc" flag) stands within
// kBesideNpc squares on each axis of the square, in the walker's room or a
// neighbour.
bool TownNpcBeside(i32 x, i32 y) {
  KGAMEDATA* game = nullptr;
  Unit* p = SessionLockPlayer(kName, &game);
  if (!p) return false;
  bool beside = false;
  GameRoom** rooms = nullptr;
  u32 count = 0;
  GameRoom* own = UnitGetRoom(p);
  if (own) DungeonGetAdjacentRooms(own, &rooms, &count);
  for (u32 i = 0; i <= count && !beside; ++i) {
    GameRoom* room = i < count ? rooms[i] : own;
    Unit** list = room ? DungeonGetRoomUnitList(room) : nullptr;
    for (Unit* u = list ? *list : nullptr; u && !beside; u = u->ptRoomNext) {
      const MonStatsRecord* row = u->eType == UNIT_MONSTER ? DataTablesGetMonStatsRecord(u->dwClassId) : nullptr;
      beside = row && (row->dwFlags & (1u << MONSTATS_FLAG_NPC)) && std::abs(UnitGetX(u) - x) <= kBesideNpc &&
               std::abs(UnitGetY(u) - y) <= kBesideNpc;
    }
  }
  SrvUnlockGame(game);
  return beside;
}

u32 MapSeed() {
  KGAMEDATA* game = nullptr;
  if (!SessionLockPlayer(kName, &game)) return 0;
  const u32 seed = game->dwInitSeed;
  SrvUnlockGame(game);
  return seed;
}

// The frames a walk along the points takes: each leg at the path's speed,
// the step landing on each point.
u64 PathFrames(i32 x, i32 y, const std::vector<PathPoint>& points, i32 velocity) {
  const double step = static_cast<double>(static_cast<i64>(velocity) << kSpeedShift) / 65536.0;
  if (step <= 0) return ~0ull;
  u64 frames = 0;
  for (const PathPoint& p : points) {
    const double leg = std::hypot(static_cast<double>(p.wX - x), static_cast<double>(p.wY - y));
    frames += static_cast<u64>(std::ceil(leg / step - 1e-9));
    x = p.wX;
    y = p.wY;
  }
  return frames;
}

class Walker {
 public:
  Walker(WalkSoakResult* out, std::FILE* log) : m_out(out), m_log(log), m_host(false, 0) {}

  bool Enter(std::string* why) {
    if (!m_host.Ok()) return *why = "the server's transport did not start", false;
    SessionStep create, upload, enter;
    if (!SessionParseLine(std::string("at 1 peer 1 create Soak 1 0 0 ") + kName + " 4", ".", &create, why) ||
        !SessionParseLine("at 5 peer 1 enter", ".", &enter, why))
      return false;
    upload.frame = 3;
    upload.peer = 1;
    upload.messages = SessionUploadMessages(CharHeaderOnly(0, kName, 0));
    for (const SessionStep* s : {&create, &upload, &enter}) {
      while (m_frame < s->frame) Frame();
      if (m_host.Send(*s, why) == ~0u) return false;
    }
    Sample now;
    for (u32 f = 0; f < kEnterFrames; ++f) {
      Frame();
      if (Look(&now) && now.mode == PLRMODE_TOWNNEUTRAL) {
        m_last = now;
        m_town = TownRect();
        if (m_log) std::fprintf(m_log, "mapseed %u\n", MapSeed());
        return true;
      }
    }
    return *why = "the walker did not come to stand in the town", false;
  }

  void Walk(RandomChooser& rng) {
    const i32 tx = m_last.x + static_cast<i32>(rng.Next(2 * kReach + 1)) - kReach;
    const i32 ty = m_last.y + static_cast<i32>(rng.Next(2 * kReach + 1)) - kReach;
    if (!m_town.Holds(tx, ty) || (tx == m_last.x && ty == m_last.y)) return;
    const i32 x0 = m_last.x, y0 = m_last.y;
    Leg leg = Go(tx, ty);
    if (!leg.counted) return;
    // Stopped short beside a town NPC that walked into the path: asked again
    // a second later, as a player clicks again, the walk routes round it and
    // that leg is held to the same rules; a search that no longer reaches the
    // target with the NPC beside the walker leaves the walk uncounted, as any
    // target the search does not reach.
    for (u32 detour = 0; detour < kDetours && (leg.s.x != tx || leg.s.y != ty) &&
                         leg.s.mode == PLRMODE_TOWNNEUTRAL && TownNpcBeside(leg.s.x, leg.s.y);
         ++detour) {
      for (u32 f = 0; f < kDetourWait; ++f) Frame();
      leg = Go(tx, ty);
      if (!leg.counted) return;
    }
    ++m_out->targets;
    const Sample& s = m_last;
    if (m_log) std::fprintf(m_log, "walk %d %d to %d %d ended %d %d\n", x0, y0, tx, ty, s.x, s.y);
    const std::string where = "walk " + std::to_string(m_out->targets) + " to " + std::to_string(tx) + " " +
                              std::to_string(ty) + ": ";
    if (leg.frames > leg.expected + 2) Fault(&m_out->late, where + std::to_string(leg.frames) + " frames, its path " +
                                                              std::to_string(leg.expected));
    if (s.x != tx || s.y != ty || s.mode != PLRMODE_TOWNNEUTRAL)
      Fault(&m_out->wrong, where + "ended at " + std::to_string(s.x) + " " + std::to_string(s.y) + " in mode " +
                               std::to_string(s.mode));
  }

  bool Standing() const { return m_last.mode == PLRMODE_TOWNNEUTRAL; }

 private:
  struct Leg {
    bool counted = false;  // the path the search found reaches the target
    u64 frames = 0, expected = 0;
    Sample s;
  };

  // One 0x01 to the target, followed until the walker stands (or the cap).
  Leg Go(i32 tx, i32 ty) {
    Leg leg;
    SessionStep walk;
    std::string why;
    SessionParseLine("at 1 peer 1 walk " + std::to_string(tx) + " " + std::to_string(ty), ".", &walk, &why);
    const i32 x0 = m_last.x, y0 = m_last.y;
    m_host.Send(walk, &why);
    Sample& s = leg.s;
    Frame();
    if (!Look(&s)) return leg;
    CheckHistory(s);
    // Every target the search reaches counts: its path ends on the square, or
    // near enough for the search to count it arrived, beside a free target.
    bool counted = s.mode == PLRMODE_TOWNWALK && !s.points.empty();
    if (counted) {
      const PathPoint last = s.points.back(), target{static_cast<u16>(tx), static_cast<u16>(ty)};
      counted = (last.wX == tx && last.wY == ty) || (PathNearDistance(last, target) <= 1 && FreeForWalker(tx, ty));
    }
    leg.expected = counted ? PathFrames(x0, y0, s.points, s.velocity) : 0;
    leg.frames = 1;
    const u64 cap = counted ? leg.expected * 3 + 50 : 500;
    while (s.mode != PLRMODE_TOWNNEUTRAL && leg.frames < cap) {
      Frame();
      ++leg.frames;
      if (!Look(&s)) return leg;
      CheckHistory(s);
    }
    m_last = s;
    leg.counted = counted;
    return leg;
  }

  void Frame() {
    ++m_frame;
    m_host.Frame();
    m_host.Collect(m_frame, nullptr);
    ++m_out->frames;
  }

  void Fault(u64* counter, const std::string& what) {
    ++*counter;
    if (m_out->first.empty()) m_out->first = what;
  }

  // Each new entry stands more than the rule's distance from the one before
  // it and was taken more than its ticks after it; at most one a frame.
  void CheckHistory(const Sample& s) {
    if (s.historyIndex != m_last.historyIndex) {
      const u32 added = (s.historyIndex + kHistorySlots - m_last.historyIndex) % kHistorySlots;
      const u32 at = (s.historyIndex + kHistorySlots - 1) % kHistorySlots;
      const u32 before = (at + kHistorySlots - 1) % kHistorySlots;
      const i64 dx = static_cast<i64>(s.history[at][0]) - static_cast<i64>(s.history[before][0]);
      const i64 dy = static_cast<i64>(s.history[at][1]) - static_cast<i64>(s.history[before][1]);
      if (added != 1 || dx * dx + dy * dy <= kHistoryMinDistanceSq ||
          (m_seenEntry && s.historyTick - m_last.historyTick <= kHistoryMinTicks))
        Fault(&m_out->history, "history entry " + std::to_string(at) + " at frame " + std::to_string(m_frame));
      m_seenEntry = true;
    }
    m_last.historyIndex = s.historyIndex;
    m_last.historyTick = s.historyTick;
  }

  WalkSoakResult* m_out;
  std::FILE* m_log;
  SessionServer m_host;
  u32 m_frame = 0;
  Sample m_last;
  Rect m_town;
  bool m_seenEntry = false;
};

}  // namespace

bool RunWalkSoak(u32 seed, u32 targets, WalkSoakResult* out, std::string* why, std::FILE* log) {
  *out = WalkSoakResult{};
  SrvSetFixedSeed(static_cast<i32>(seed & 0x7FFFFFFF));
  bool ok = false;
  {
    Walker walker(out, log);
    RandomChooser rng(seed);
    ok = walker.Enter(why);
    for (u64 tries = 0; ok && out->targets < targets && tries < static_cast<u64>(targets) * kTriesPerTarget; ++tries)
      walker.Walk(rng);
  }
  SrvSetFixedSeed(-1);
  VqCMPTileProjectFreeAll();
  return ok;
}

}  // namespace vqsrv
