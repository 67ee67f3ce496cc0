// The iterative-deepening search: depth-first passes under a growing cost
// threshold over a per-thread cost grid of the rooms between start and
// target, 900 nodes and 10000 iterations a pass.
#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 MAXPROOM = 50000;
// The largest (w + 6)(h + 6) with w h <= MAXPROOM and both sides >= 5.
constexpr i32 kGridCells = 110066;
constexpr i32 kNodes = 900;
constexpr i32 kPassIterations = 10000;
// Stands for no node in the index fields and for a failed pass.
constexpr i16 kNone = -1;

struct DeepeningNode {
  i16 nF;
  i16 nH;
  i16 nG;
  // The node is used up at 5. Children start at 0 and try five directions; the root starts at -3
  // and tries all eight.
  i16 nTries;
  PathPoint tSquare;
  i32 nRow;    // row of the order table
  i32 nEntry;  // current entry of the row
  i32 nDir;
  i16 nParent;
  // The one child slot of this node, used again for each direction it tries, so the pool grows
  // with depth and not with the number of squares tried.
  i16 nChild;
};

struct DeepeningScratch {
  i32 grid[kGridCells];
  DeepeningNode nodes[kNodes];
};

// Shared by all searches of a thread, so one search must end before the next begins.
thread_local DeepeningScratch t_deep;

// First increment: added to the parent's direction; later ones to the
// node's current direction.
constexpr i8 kOrder[8][8] = {
    {0, 1, 6, 3, 4, 5, 2, 7}, {0, 1, 6, 3, 1, 3, 6, 1}, {0, 1, 1, 1, 1, 1, 2, 7}, {1, 1, 1, 1, 1, 3, 6, 1},
    {6, 4, 3, 6, 1, 3, 2, 7}, {7, 7, 7, 7, 7, 5, 2, 7}, {0, 7, 7, 7, 7, 5, 2, 7}, {0, 7, 2, 5, 7, 5, 2, 7},
};

constexpr i8 kRandomTurn[32] = {-2, -1, 0, 1, 2, -2, -1, 0, 1, 2, -2, -1, 0, 1, 2, -2,
                                -1, 0,  1, 2, -2, -1, 0, 1, 2, -2, -1, 0, 1, 2, -1, 1};

// The exact cost on open ground, with 2 for a straight step and 3 for a diagonal one: offsets (5,
// 2) give 12, two diagonals and three straights. It therefore never exceeds the real remaining
// cost.
i32 Estimate(PathPoint a, PathPoint b) {
  i32 dx = std::abs(a.wX - b.wX), dy = std::abs(a.wY - b.wY);
  return 2 * std::max(dx, dy) + std::min(dx, dy);
}

struct Pass {
  PathSearch* search;
  SeedRecord* seed;  // random turns (type 16) only
  i32 boxX, boxY, boxW, boxH;
  i32 near2;
  bool poolFull = false;
  bool budgetSpent = false;

  i32 Turn(i32 dir, i32 increment) {
    if (seed) {
      SeedStep(seed);
      increment += kRandomTurn[SeedGetLow(seed) & 31];
    }
    return (dir + increment) & 7;
  }
  bool Inside(PathPoint p) const {
    // Both edges count as inside, so a neighbour can lie one square beyond them; the margin of 3
    // cells in Cell keeps its index within the grid.
    return p.wX >= boxX && p.wX <= boxX + boxW && p.wY >= boxY && p.wY <= boxY + boxH;
  }
  i32& Cell(PathPoint p) {
    return t_deep.grid[(p.wY - boxY + 3) * (boxW + 6) + (p.wX - boxX + 3)];
  }
  void NextEntry(DeepeningNode& n) {
    // Increments add up. Row 0 without random turns visits offsets 0, 1, 7, 2, 6, 3, 5, 4 from the
    // first direction, widening to both sides.
    if (n.nEntry < 7) n.nDir = Turn(n.nDir, kOrder[n.nRow][++n.nEntry]);
  }
  // The next direction of the node, backing up over used-up nodes; kNone
  // when the root is used up.
  i16 Advance(i16 node) {
    DeepeningNode* n = &t_deep.nodes[node];
    if (n->nTries < 4) NextEntry(*n);
    ++n->nTries;
    // A used-up node also costs its parent the direction that led to it, so the parent moves on
    // before it is tested in turn.
    while (n->nTries == 5) {
      if (node == 0) return kNone;
      node = n->nParent;
      n = &t_deep.nodes[node];
      NextEntry(*n);
      ++n->nTries;
    }
    return node;
  }
  // The node found, or kNone.
  i16 Run(i32 threshold, i32 h0, i32* count) {
    const PathPoint target = search->tTarget;
    DeepeningNode& root = t_deep.nodes[0];
    root = {static_cast<i16>(h0), static_cast<i16>(h0), 0, -3, search->tStartCoord, 0, 0,
            PathGetPreferredDir(search->tStartCoord, target), kNone, kNone};
    *count = 1;
    i16 node = 0;
    for (i32 iterations = 0;;) {
      DeepeningNode& n = t_deep.nodes[node];
      if (n.tSquare.wX == target.wX && n.tSquare.wY == target.wY) return node;
      if (++iterations > kPassIterations) return kNone;
      // The budget runs on over all passes of a request, unlike the iteration count, so spending
      // it ends the whole search.
      if (!PathSpendExpansion()) {
        budgetSpent = true;
        return kNone;
      }
      // The way leaves the box: the unit walks there and searches again.
      if (!Inside(n.tSquare)) return node;
      i32 dx = 0, dy = 0;
      PathDirStep(n.nDir, &dx, &dy);
      const PathPoint next{static_cast<u16>(n.tSquare.wX + dx), static_cast<u16>(n.tSquare.wY + dy)};
      // 0 is a square not yet seen, 1 a blocked one, and other values are the lowest cost at which
      // it was reached.
      i32& cell = Cell(next);
      if (cell == 0 && CollisionTestPattern(search->hRoomStart, next.wX, next.wY, search->nFootprintPattern,
                                            static_cast<u16>(search->nBlockMask))) {
        // The cheapest step costs 2, so a 1 is below any g and the next test refuses the square
        // without asking the collision map again, in later passes too.
        cell = 1;
        if ((node = Advance(node)) == kNone) return kNone;
        continue;
      }
      const i32 g = n.nG + ((n.nDir & 1) ? 3 : 2);
      // An equal cost must pass: the grid keeps its costs between passes, and a deeper pass has to
      // walk again over squares the last one reached at the same cost.
      if (cell != 0 && cell < g) {
        if ((node = Advance(node)) == kNone) return kNone;
        continue;
      }
      cell = g;
      const i32 h = Estimate(next, target);
      if (g + h > threshold) {
        if ((node = Advance(node)) == kNone) return kNone;
        continue;
      }
      i16 child = n.nChild;
      if (child == kNone) {
        if (*count >= kNodes) {
          poolFull = true;
          return kNone;
        }
        child = static_cast<i16>((*count)++);
        t_deep.nodes[child].nChild = kNone;
        n.nChild = child;
      }
      DeepeningNode& c = t_deep.nodes[child];
      c.nParent = node;
      c.nF = static_cast<i16>(g + h);
      c.nH = static_cast<i16>(h);
      c.nG = static_cast<i16>(g);
      c.nTries = 0;
      c.tSquare = next;
      // The row is the goal's direction relative to the travel direction. Travelling 6 with the
      // goal toward 0 gives row 2, which without random turns tries 6, 7, 0, 1, 2.
      c.nRow = (PathGetPreferredDir(next, target) - n.nDir) & 7;
      c.nEntry = 0;
      c.nDir = Turn(n.nDir, kOrder[c.nRow][0]);
      node = child;
      // A near distance of 1 accepts h = 0 alone, since the next smallest h is 2. A near distance
      // of 2 accepts h below 4, which adds the eight neighbours.
      if (h < near2) return node;
    }
  }
};

}  // namespace

i32 PathFindIdaStar(PathSearch* search) {
  UnitPath* path = search->ptPath;
  path->nPointCount = 0;
  const i32 near2 = 2 * search->nNearDistance;

  RoomCoords s{}, t{};
  DungeonGetRoomCoords(search->hRoomStart, &s);
  i32 bx = s.nGameX, by = s.nGameY, bw = s.nSizeGameX, bh = s.nSizeGameY;
  // The box spans both rooms. A start room at x 100 and a target room at x 60, each 40 wide, give
  // x 60 and width 80.
  if (search->hRoomTarget && search->hRoomTarget != search->hRoomStart) {
    DungeonGetRoomCoords(search->hRoomTarget, &t);
    if (t.nGameX < s.nGameX) {
      bx = t.nGameX;
      bw = s.nGameX + s.nSizeGameX - t.nGameX;
    } else {
      bw = t.nGameX + t.nSizeGameX - s.nGameX;
    }
    if (t.nGameY < s.nGameY) {
      by = t.nGameY;
      bh = s.nGameY + s.nSizeGameY - t.nGameY;
    } else {
      bh = t.nGameY + t.nSizeGameY - s.nGameY;
    }
  }
  // The target's room adds no width on this axis, so 10 squares are added on each side to leave
  // space for a detour.
  if (bw == s.nSizeGameX) {
    bx -= 10;
    bw += 20;
  }
  if (bh == s.nSizeGameY) {
    by -= 10;
    bh += 20;
  }
  // The rooms come from the act, the target from a click: a box too large
  // for the grid refuses the request instead of ending the game.
  if (bw <= 0 || bh <= 0 || static_cast<i64>(bw) * bh > MAXPROOM ||
      static_cast<i64>(bw + 6) * (bh + 6) > kGridCells) {
    LogPrintf("path search box %d x %d refused", bw, bh);
    return 0;
  }
  // Cleared once per request and not per pass; just the part this box uses.
  std::fill(t_deep.grid, t_deep.grid + (bw + 6) * (bh + 6), 0);

  const bool random = search->ePathType == PATH_TYPE_IDASTAR_RANDOM;
  Pass pass{search, random && path->hUnit ? &path->hUnit->tSeed : nullptr, bx, by, bw, bh, near2};
  const i32 h0 = Estimate(search->tStartCoord, search->tTarget);
  i32 threshold = random ? h0 + h0 / 2 : h0;
  // Never below the first threshold. With h0 = 20 and a parameter of 32 the passes run at 20, 25
  // and 30.
  const i32 limit = std::max(threshold, static_cast<i32>(search->nSearchParam));
  i16 found = kNone;
  for (;;) {
    i32 count = 0;
    found = pass.Run(threshold, h0, &count);
    if (found != kNone || pass.poolFull || pass.budgetSpent) break;
    threshold += 5;
    if (threshold >= limit) break;
  }
  // Node 0 is the start itself, which has no parent to trace back to.
  if (found == kNone || found == 0) return 0;

  // Turning points from the found node back to the root, the root never.
  PathPoint squares[MAXPATHLEN];
  i32 count = 0;
  const DeepeningNode* nodes = t_deep.nodes;
  squares[count++] = nodes[found].tSquare;
  i32 outDir = -1;
  {
    const DeepeningNode& f = nodes[found];
    const DeepeningNode& p = nodes[f.nParent];
    // Steps of -1..1 on both axes map to nine different numbers, so one comparison tells whether
    // the direction changed.
    outDir = (f.tSquare.wX - p.tSquare.wX) * 3 + (f.tSquare.wY - p.tSquare.wY);
  }
  for (i16 node = nodes[found].nParent; node != 0; node = nodes[node].nParent) {
    const DeepeningNode& n = nodes[node];
    const DeepeningNode& p = nodes[n.nParent];
    const i32 inDir = (n.tSquare.wX - p.tSquare.wX) * 3 + (n.tSquare.wY - p.tSquare.wY);
    if (inDir != outDir) {
      if (count >= MAXPATHLEN) return 0;
      squares[count++] = n.tSquare;
    }
    outDir = inDir;
  }
  if (count < 2 || count > PATH_MAX_POINTS) return 0;
  // The squares were gathered from the end backward; the path is stored in walking order.
  for (i32 i = 0; i < count; ++i) path->atPoints[i] = squares[count - 1 - i];
  path->nPointCount = count;
  return count;
}
