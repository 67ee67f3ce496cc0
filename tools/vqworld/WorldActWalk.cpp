/*
 * Lays all levels on one plane of squares, floods it from the starts and reports what a player
 * cannot reach or cross. The Plane constructor first works out where a player can stand.
 * ActWalkCheck floods from the starts before it scans for pockets, because both use the same seen
 * marks and whatever is still unmarked then counts as a pocket. Exits are judged from the standing
 * squares alone, so the floods do not affect them.
 */
#include "WorldActWalk.h"

#include <algorithm>
#include <deque>

namespace vqworld {

namespace {

// Keeps a reference to the caller's levels, which must outlive it. m_stand and m_seen follow the
// same order, with one byte a square, row by row.
class Plane {
 public:
  explicit Plane(const std::vector<WalkPlaneLevel>& levels) : m_levels(levels) {
    m_stand.resize(levels.size());
    m_seen.resize(levels.size());
    for (size_t i = 0; i < levels.size(); ++i) {
      const size_t n = static_cast<size_t>(std::max(0, levels[i].w)) * static_cast<size_t>(std::max(0, levels[i].h));
      m_seen[i].assign(n, 0);
      m_stand[i].assign(n, 0);
    }
    // A separate pass, since Free looks into neighbouring levels and compares against their
    // m_stand sizes, which must all be set. With a level 10 wide at x 0, square 9 stands only if
    // square 10 of the next level is free.
    for (size_t i = 0; i < levels.size(); ++i) {
      const WalkPlaneLevel& l = levels[i];
      if (l.free.size() != m_stand[i].size()) continue;  // a level without its squares holds no player
      for (i32 y = l.y; y < l.y + l.h; ++y)
        for (i32 x = l.x; x < l.x + l.w; ++x)
          m_stand[i][At(l, x, y)] = Free(x, y) && Free(x - 1, y) && Free(x + 1, y) && Free(x, y - 1) && Free(x, y + 1);
    }
  }

  // The level holding the square, or -1.
  i32 LevelAt(i32 x, i32 y) const {
    // Where levels overlap, the first in the list owns the square.
    for (size_t i = 0; i < m_levels.size(); ++i) {
      const WalkPlaneLevel& l = m_levels[i];
      if (x >= l.x && y >= l.y && x < l.x + l.w && y < l.y + l.h) return static_cast<i32>(i);
    }
    return -1;
  }
  bool Stand(i32 x, i32 y) const {
    const i32 i = LevelAt(x, y);
    return i >= 0 && m_stand[static_cast<size_t>(i)][At(m_levels[static_cast<size_t>(i)], x, y)];
  }
  // Floods the player's squares joined to (x, y); the count of squares newly reached.
  i64 Flood(i32 x0, i32 y0) {
    if (!Stand(x0, y0) || Seen(x0, y0)) return 0;
    i64 n = 0;
    std::deque<std::pair<i32, i32>> todo{{x0, y0}};
    // Marked when queued, not when taken out, so no square is queued twice.
    Mark(x0, y0);
    while (!todo.empty()) {
      const auto [x, y] = todo.front();
      todo.pop_front();
      ++n;
      static constexpr i32 kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
      for (const auto& d : kSteps) {
        const i32 nx = x + d[0], ny = y + d[1];
        if (!Stand(nx, ny) || Seen(nx, ny)) continue;
        Mark(nx, ny);
        todo.emplace_back(nx, ny);
      }
    }
    return n;
  }
  bool Seen(i32 x, i32 y) const {
    const i32 i = LevelAt(x, y);
    return i >= 0 && m_seen[static_cast<size_t>(i)][At(m_levels[static_cast<size_t>(i)], x, y)];
  }

 private:
  static size_t At(const WalkPlaneLevel& l, i32 x, i32 y) {
    return static_cast<size_t>(y - l.y) * static_cast<size_t>(l.w) + static_cast<size_t>(x - l.x);
  }
  bool Free(i32 x, i32 y) const {
    const i32 i = LevelAt(x, y);
    if (i < 0) return false;
    const WalkPlaneLevel& l = m_levels[static_cast<size_t>(i)];
    return l.free.size() == m_stand[static_cast<size_t>(i)].size() && l.free[At(l, x, y)] != 0;
  }
  // The square must lie in a level, as -1 is not tested; Flood checks Stand first.
  void Mark(i32 x, i32 y) {
    const i32 i = LevelAt(x, y);
    m_seen[static_cast<size_t>(i)][At(m_levels[static_cast<size_t>(i)], x, y)] = 1;
  }

  const std::vector<WalkPlaneLevel>& m_levels;
  std::vector<std::vector<u8>> m_stand, m_seen;
};

const WalkPlaneLevel* FindLevel(const std::vector<WalkPlaneLevel>& levels, i32 id) {
  for (const WalkPlaneLevel& l : levels)
    if (l.id == id) return &l;
  return nullptr;
}

// Some player's square of the level's side of the stretch it shares with the
// other level has one beside it across.
bool Crosses(const Plane& plane, const WalkPlaneLevel& l, const WalkPlaneLevel& o, i32 side) {
  const bool vertical = side == 0 || side == 2;  // the shared side runs along y
  i32 inner = 0, outer = 0;
  switch (side) {
    // The levels must touch exactly: with o at x 0, 40 wide, and l at x 40, inner is 40 and outer
    // 39.
    case 0: if (o.x + o.w != l.x) return false; inner = l.x, outer = l.x - 1; break;
    case 1: if (o.y + o.h != l.y) return false; inner = l.y, outer = l.y - 1; break;
    case 2: if (l.x + l.w != o.x) return false; inner = l.x + l.w - 1, outer = l.x + l.w; break;
    case 3: if (l.y + l.h != o.y) return false; inner = l.y + l.h - 1, outer = l.y + l.h; break;
    default: return false;
  }
  // Only the common stretch counts: y 0-79 against 40-119 leaves 40-79. Without overlap the loop
  // does not run and the exit is closed.
  const i32 from = vertical ? std::max(l.y, o.y) : std::max(l.x, o.x);
  const i32 to = vertical ? std::min(l.y + l.h, o.y + o.h) : std::min(l.x + l.w, o.x + o.w);
  for (i32 k = from; k < to; ++k)
    if (vertical ? plane.Stand(inner, k) && plane.Stand(outer, k) : plane.Stand(k, inner) && plane.Stand(k, outer))
      return true;
  return false;
}

}  // namespace

ActWalkResult ActWalkCheck(const std::vector<WalkPlaneLevel>& levels, const std::vector<WalkPlaneStart>& starts) {
  ActWalkResult r;
  r.levels = static_cast<i32>(levels.size());
  Plane plane(levels);
  for (const WalkPlaneStart& s : starts) {
    // Only the first bad start is kept; flooding from it adds nothing and the other starts still
    // run.
    if (!plane.Stand(s.x, s.y) && r.startFault.empty())
      r.startFault = "square " + std::to_string(s.x) + " " + std::to_string(s.y) + " is no player's square";
    plane.Flood(s.x, s.y);
  }
  for (const WalkPlaneLevel& l : levels) {
    // Levels not joined to the town are skipped here, but their exits are still checked below.
    if (!l.flooded) continue;
    for (i32 y = l.y; y < l.y + l.h; ++y)
      for (i32 x = l.x; x < l.x + l.w; ++x) {
        if (!plane.Stand(x, y) || plane.Seen(x, y)) continue;
        // Flooding the pocket marks all its squares, even in other levels, so it counts once.
        const i64 n = plane.Flood(x, y);
        if (r.pockets++ == 0)
          r.firstPocket = "level " + std::to_string(l.id) + " square " + std::to_string(x) + " " + std::to_string(y) +
                          " (" + std::to_string(x - l.x) + " " + std::to_string(y - l.y) + " from its corner, " +
                          std::to_string(n) + " squares)";
      }
  }
  for (const WalkPlaneLevel& l : levels)
    for (const WalkPlaneExit& e : l.exits) {
      const WalkPlaneLevel* o = FindLevel(levels, e.other);
      // An exit to a level that is not in the list counts as closed too.
      if (o && Crosses(plane, l, *o, e.side)) continue;
      if (r.closedExits++ == 0)
        r.firstClosedExit = "level " + std::to_string(l.id) + " side " + std::to_string(e.side) + " to level " +
                            std::to_string(e.other);
    }
  return r;
}

}  // namespace vqworld
