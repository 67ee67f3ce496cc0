// The bounded best-first search: at most 200 nodes on fixed per-thread
// scratch, open nodes kept in one list sorted on insertion, improvements of
// closed nodes passed on to their children. It ends at the target or, when
// the pool runs out, at the node that came closest.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"

namespace {

constexpr i32 kPoolSize = 200;
constexpr i32 kBuckets = 128;
constexpr i32 kStackSize = kPoolSize * 8;
constexpr i16 kNone = -1;

// Nodes refer to each other by index into the pool, with kNone for no link. A node sits in one
// hash table at a time, open or closed, which is why a single nBucketNext serves both.
struct AStarNode {
  PathPoint tSquare;
  i16 nF;
  i16 nH;
  i16 nG;
  i16 nParent;
  i16 anChildren[8];
  i16 nBucketNext;
  i16 nOpenNext;
  bool bClosed;
};

// Shared by every helper here and overwritten by the next search on the same thread, so node
// indices mean nothing once PathFindAStar has returned.
struct AStarScratch {
  AStarNode nodes[kPoolSize];
  i32 nCount;
  i16 anOpen[kBuckets];
  i16 anClosed[kBuckets];
  i16 nOpenHead;
  i16 anStack[kStackSize];
};

thread_local AStarScratch t_scratch;

// Neighbours in the order they are visited.
constexpr i8 kVisitX[8] = {-1, -1, 1, 1, -1, 0, 1, 0};
constexpr i8 kVisitY[8] = {-1, 1, -1, 1, 0, -1, 0, 1};

// Equals the cheapest cost over open ground under StepCost: for dx 5 and dy 2 it gives 2 * 5 + 2 =
// 12, the same as two diagonal steps at 3 plus three straight ones at 2. It is 0 only when both
// points are the same square.
i32 Estimate(PathPoint a, PathPoint b) {
  i32 dx = std::abs(a.wX - b.wX), dy = std::abs(a.wY - b.wY);
  return 2 * std::max(dx, dy) + std::min(dx, dy);
}

i32 StepCost(PathPoint a, PathPoint b) { return a.wX != b.wX && a.wY != b.wY ? 3 : 2; }

// The mask keeps the result within 0 to 127 and works only while kBuckets is a power of two.
// Square (3, 4) gives 93 + 68 = 161, which lands in bucket 33.
i32 Bucket(PathPoint p) { return (p.wX * 31 + p.wY * 17) & (kBuckets - 1); }

i16 Find(const i16* table, PathPoint p) {
  AStarScratch& s = t_scratch;
  for (i16 i = table[Bucket(p)]; i != kNone; i = s.nodes[i].nBucketNext)
    if (s.nodes[i].tSquare.wX == p.wX && s.nodes[i].tSquare.wY == p.wY) return i;
  return kNone;
}

void Link(i16* table, i16 node) {
  AStarNode& n = t_scratch.nodes[node];
  i32 b = Bucket(n.tSquare);
  n.nBucketNext = table[b];
  table[b] = node;
}

// Follows the address of each link rather than the node, so removing the first node of a chain
// needs no special case. The square must not have changed since Link, as it selects the bucket.
void Unlink(i16* table, i16 node) {
  AStarScratch& s = t_scratch;
  for (i16* link = &table[Bucket(s.nodes[node].tSquare)]; *link != kNone; link = &s.nodes[*link].nBucketNext)
    if (*link == node) {
      *link = s.nodes[node].nBucketNext;
      return;
    }
}

// Fills the slots from the front, so the first kNone marks the end of the list. Eight slots
// suffice because a node is expanded once and has eight neighbours.
void AddChild(i16 parent, i16 child) {
  for (i16& c : t_scratch.nodes[parent].anChildren)
    if (c == kNone) {
      c = child;
      return;
    }
}

void Improve(i16 node, i16 parent, i32 g) {
  AStarNode& n = t_scratch.nodes[node];
  n.nParent = parent;
  n.nG = static_cast<i16>(g);
  n.nF = static_cast<i16>(n.nH + g);
}

// Passes an improvement of a closed node on to everything reached from it.
void Propagate(i16 start) {
  AStarScratch& s = t_scratch;
  i32 top = 0;
  s.anStack[top++] = start;
  while (top > 0) {
    i16 node = s.anStack[--top];
    for (i16 c : s.nodes[node].anChildren) {
      // Slots are filled in order, so nothing follows the first empty one.
      if (c == kNone) break;
      i32 g = s.nodes[node].nG + StepCost(s.nodes[node].tSquare, s.nodes[c].tSquare);
      // The child list also holds nodes whose best parent is another node, even this node's own
      // parent. Skipping equal or higher costs, with every step costing at least 2, keeps parent
      // links free of loops.
      if (s.nodes[c].nG <= g) continue;
      Improve(c, node, g);
      // Every push lowers a cost, so the stack drains; a full one drops the rest.
      if (top < kStackSize) s.anStack[top++] = c;
    }
  }
}

// Sets every field of the slot, directly or through Link and the open list, so nodes left by an
// earlier search need no clearing. Returns kNone without touching anything when the pool is full.
i16 NewNode(PathPoint square, i16 parent, i32 g, PathPoint target) {
  AStarScratch& s = t_scratch;
  if (s.nCount >= kPoolSize) return kNone;
  i16 id = static_cast<i16>(s.nCount++);
  AStarNode& n = s.nodes[id];
  n.tSquare = square;
  n.nH = static_cast<i16>(Estimate(square, target));
  n.nG = static_cast<i16>(g);
  n.nF = static_cast<i16>(n.nH + g);
  n.nParent = parent;
  std::fill(std::begin(n.anChildren), std::end(n.anChildren), kNone);
  n.bClosed = false;
  Link(s.anOpen, id);
  // Ahead of every node whose f is not below its own.
  i16* link = &s.nOpenHead;
  while (*link != kNone && s.nodes[*link].nF < n.nF) link = &s.nodes[*link].nOpenNext;
  // Among equal f values the newest node goes first: added to a list of 10, 12, 12, a node with f
  // 12 lands right after the 10.
  n.nOpenNext = *link;
  *link = id;
  return id;
}

// False when the pool ran out.
bool Expand(PathSearch* search, i16 node) {
  AStarScratch& s = t_scratch;
  for (i32 i = 0; i < 8; ++i) {
    const AStarNode& n = s.nodes[node];
    PathPoint q{static_cast<u16>(n.tSquare.wX + kVisitX[i]), static_cast<u16>(n.tSquare.wY + kVisitY[i])};
    if (CollisionTestPattern(search->hRoomStart, q.wX, q.wY, search->nFootprintPattern,
                             static_cast<u16>(search->nBlockMask)))
      continue;
    i32 g = n.nG + StepCost(n.tSquare, q);
    i16 open = Find(s.anOpen, q);
    if (open != kNone) {
      // The child is recorded even when this route is no cheaper, because a later improvement of
      // this node may make it so.
      AddChild(node, open);
      if (g < s.nodes[open].nG) Improve(open, node, g);
      continue;
    }
    i16 closed = Find(s.anClosed, q);
    if (closed != kNone) {
      AddChild(node, closed);
      if (g < s.nodes[closed].nG) {
        Improve(closed, node, g);
        // A closed node has already handed its old cost to its neighbours, and it is not expanded
        // again, so they are corrected here.
        Propagate(closed);
      }
      continue;
    }
    i16 fresh = NewNode(q, node, g, search->tTarget);
    if (fresh == kNone) return false;
    AddChild(node, fresh);
  }
  return true;
}

i16 PopOpen() {
  AStarScratch& s = t_scratch;
  i16 head = s.nOpenHead;
  if (head == kNone) return kNone;
  s.nOpenHead = s.nodes[head].nOpenNext;
  // Unlink has to come before Link: both use nBucketNext, and linking first would overwrite the
  // rest of the open chain.
  Unlink(s.anOpen, head);
  Link(s.anClosed, head);
  s.nodes[head].bClosed = true;
  return head;
}

}  // namespace

i32 PathFindAStar(PathSearch* search) {
  UnitPath* path = search->ptPath;
  path->nPointCount = 0;
  const PathPoint target = search->tTarget;
  if (path->hTarget) {
    // A target unit boxed in on every side is not worth the search.
    constexpr i8 kRingX[8] = {-2, -2, 2, 2, -2, 0, 2, 0};
    constexpr i8 kRingY[8] = {-2, 2, -2, 2, 0, -2, 0, 2};
    bool open = false;
    for (i32 i = 0; i < 8 && !open; ++i)
      open = CollisionTestPattern(search->hRoomStart, target.wX + kRingX[i], target.wY + kRingY[i],
                                  search->nFootprintPattern, static_cast<u16>(search->nBlockMask)) == 0;
    // One free square among the eight at offset 2 is enough to go on. The point count is already 0
    // here, so the path is left empty.
    if (!open) return 0;
  }
  AStarScratch& s = t_scratch;
  s.nCount = 0;
  std::fill(std::begin(s.anOpen), std::end(s.anOpen), kNone);
  std::fill(std::begin(s.anClosed), std::end(s.anClosed), kNone);
  s.nOpenHead = kNone;
  // The first node gets index 0. The tests against 0 below rely on this to recognise the root.
  NewNode(search->tStartCoord, kNone, 0, target);

  i16 best = kNone;
  for (i16 node = PopOpen(); node != kNone; node = PopOpen()) {
    const AStarNode& n = s.nodes[node];
    // Closest to the target wins. At equal distance a later node takes over only if its cost is
    // more than 5 higher: against g 10, a g of 15 is passed over and 16 is taken.
    if (best == kNone || n.nH < s.nodes[best].nH || (n.nH == s.nodes[best].nH && n.nG > s.nodes[best].nG + 5))
      best = node;
    if (n.nH == 0) break;
    // Refusal by PathSpendExpansion or a full pool ends the loop but not the function: the path to
    // the best node so far is still built.
    if (!PathSpendExpansion() || !Expand(search, node)) break;
  }
  // Best at the root means that no expanded node came closer than the start, so there is nothing
  // to walk.
  if (best == kNone || best == 0) return 0;

  // Turning points from best back to the root, the root itself never.
  PathPoint squares[MAXPATHLEN];
  i32 count = 0;
  squares[count++] = s.nodes[best].tSquare;
  i32 outX = 0, outY = 0;
  {
    const AStarNode& b = s.nodes[best];
    const AStarNode& p = s.nodes[b.nParent];
    outX = b.tSquare.wX - p.tSquare.wX;
    outY = b.tSquare.wY - p.tSquare.wY;
  }
  // Keeps a square only where the step into it differs from the step out of it. For (1,1), (2,1),
  // (3,1), (4,2) with the root first, (4,2) is stored as the end, (3,1) as a turn, and (2,1) is
  // skipped.
  for (i16 node = s.nodes[best].nParent; node != 0; node = s.nodes[node].nParent) {
    const AStarNode& n = s.nodes[node];
    const AStarNode& p = s.nodes[n.nParent];
    i32 inX = n.tSquare.wX - p.tSquare.wX, inY = n.tSquare.wY - p.tSquare.wY;
    if (inX != outX || inY != outY) {
      // A route with too many turns is given up whole rather than cut short, and nPointCount stays
      // 0.
      if (count >= MAXPATHLEN) return 0;
      squares[count++] = n.tSquare;
    }
    outX = inX;
    outY = inY;
  }
  if (count > PATH_MAX_POINTS) return 0;
  for (i32 i = 0; i < count; ++i) path->atPoints[i] = squares[count - 1 - i];
  path->nPointCount = count;
  return count;
}

i32 PathFindPlayerWay(PathSearch* search) {
  UnitPath* path = search->ptPath;
  path->nStepIndex = 0;
  path->nPointCount = 0;
  const i32 r = PathFindToward(search);
  const PathPoint start = search->tStartCoord, target = search->tTarget;
  if (r > 0) {
    const PathPoint last = path->atPoints[r - 1];
    // The end must also differ from the start, since PathFindToward can return the unit's own
    // square as a single point when it is blocked at once but already near enough.
    if (PathNearDistance(last, target) <= search->nNearDistance && (last.wX != start.wX || last.wY != start.wY))
      return r;
  }
  // Beyond a squared distance of 324, which is 18 * 18, the result of the greedy walk stands, even
  // if it is 0.
  if (PathGetDistanceSquared(start.wX, start.wY, target.wX, target.wY) > 324) return r;
  if (i32 n = PathFindAStar(search)) return n;
  // The second walk is needed only when the first one gave points, because PathFindAStar has reset
  // the count.
  if (r == 0) return 0;
  // The bounded search wrote over the points: walk toward again.
  return PathFindToward(search);
}
