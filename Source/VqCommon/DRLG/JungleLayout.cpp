// The jungle's three branches above the town: a winding path up each branch
// of two block columns, up to three side pockets, joints between branches;
// every block's openings become a lvlprest def.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/OutPlace.h"

namespace {

// The low four bits hold path openings and the next four pocket openings in the same order, so a
// pocket bit is its path bit shifted left by four.
enum : u32 { UP = 8, DOWN = 4, RIGHT = 2, LEFT = 1 };
// Pocket directions 0 up, 1 down, 2 right, 3 left.
constexpr i32 kDx[4] = {0, 0, 1, -1};
constexpr i32 kDy[4] = {-1, 1, 0, 0};
constexpr u32 kPathBit[4] = {UP, DOWN, RIGHT, LEFT};
constexpr u32 kPocketBit[4] = {0x80, 0x40, 0x20, 0x10};
constexpr i32 kOpposite[4] = {1, 0, 3, 2};

// Path bits 1..14 by pocket bit 0x10, 0x20, 0x40, 0x80.
constexpr i32 kPocketDefs[15][4] = {
    {0, 0, 0, 0},       {0, 545, 546, 547}, {548, 0, 549, 550}, {0, 0, 551, 552}, {553, 554, 0, 555},
    {0, 556, 0, 557},   {558, 0, 0, 559},   {0, 0, 0, 560},     {561, 562, 563, 0}, {0, 564, 565, 0},
    {566, 0, 567, 0},   {0, 0, 568, 0},     {569, 570, 0, 0},   {0, 571, 0, 0},     {572, 0, 0, 0},
};
// Pocket bits alone (bits >> 4).
constexpr i32 kPocketOnly[16] = {0, 575, 576, 577, 578, 579, 580, 0, 581, 582, 583, 0, 584, 0, 0, 0};

// Row-major cell arrays over the three branches with a border of one cell. owner is the branch
// index plus one, order the step number of the path there or 0, mark 1 for a joint and 2 for a
// pocket candidate. bits collects the openings and is overwritten with lvlprest def ids at the end
// of a drawing.
struct Grid {
  i32 w = 0, h = 0;
  i32* owner = nullptr;
  i32* order = nullptr;
  i32* mark = nullptr;
  u32* bits = nullptr;
  bool In(i32 x, i32 y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  i32 At(i32 x, i32 y) const { return y * w + x; }
};

i32 Low(SeedRecord* seed) {
  SeedStep(seed);
  return static_cast<i32>(SeedGetLow(seed) & 0xFFFF);
}

void SetMark(Grid& g, i32 x, i32 y, i32 v) {
  if (g.In(x, y)) g.mark[g.At(x, y)] = v;
}

enum Outcome { DRAWN, RESTART, FAILED };

// Step 4 for branch i: its path, pockets and joints.
Outcome DrawBranch(Grid& g, SeedRecord* seed, JungleBranch* br, i32 i, i32 rows, i32* side) {
  // Draws one branch into the grid. Its own cells are cleared first, so a redraw leaves the other
  // branches alone. The path climbs from the bottom row to the top one, and a drawing with fewer
  // than two pocket candidates is thrown away and drawn again.
  JungleBranch& b = br[i];
  const i32 bottom = b.nCellY + rows - 1;
  i32 candidates = 0;
  for (i32 redraw = 0;; ++redraw) {
    if (redraw >= JUNGLE_MAX_REDRAWS) return FAILED;
    for (i32 y = b.nCellY; y <= bottom; ++y)
      for (i32 x = b.nCellX; x < b.nCellX + JUNGLE_COLS; ++x) {
        if (!g.In(x, y)) continue;
        const i32 at = g.At(x, y);
        g.owner[at] = i + 1;
        g.order[at] = g.mark[at] = 0;
        g.bits[at] = 0;
      }
    // A branch beside its parent draws again from the side of its joint: the
    // side its last walk left would start the path away from the parent.
    if (i > 0) *side = b.nAttach & 1;
    i32 col = b.nCellX + *side;
    if (i > 0) {
      // The path's first block is the joint to the parent; the block beside it is the first pocket
      // candidate, which is why the count below starts at 1.
      SetMark(g, col, bottom, 1);
      SetMark(g, *side == 0 ? col + 1 : col - 1, bottom, 2);
    }
    for (i32 k = 0; k < b.nBranch; ++k) {
      // A branch beside this one starts its path on its bottom row, beside
      // the joint: rows 3 (types 1, 2) and 1 (types 3, 4) of a branch six
      // blocks high, other rows at other heights.
      static constexpr i32 kJx[5] = {0, 0, 1, 0, 1};
      const JungleBranch& a = br[b.nAttached[k]];
      // A branch above this one meets its top row; one at the side meets the row level with that
      // branch's own bottom.
      const i32 row = a.nAttach == 0 ? b.nCellY : a.nCellY + rows - 1;
      SetMark(g, b.nCellX + kJx[a.nAttach], row, 1);
    }
    candidates = i > 0 ? 1 : 0;
    // Branch 1 counts its steps from 200. Six rows take at most ten steps, so at that height the
    // paths of two branches hold no consecutive numbers, which JoinPaths would open to each other.
    i32 v = (i + 1) * 100;
    i32 s = 0;
    for (i32 row = bottom; row >= b.nCellY;) {
      if (g.In(col, row)) g.order[g.At(col, row)] = v;
      ++v;
      // A change of side is a step within the same row, rolled at one in three. It needs s above
      // 0, so it cannot follow straight on another change, and the top row has none.
      if (s > 0 && row != b.nCellY && SeedRoll(seed, 3) == 0) {
        s = 0;
        *side = 1 - *side;
        col = b.nCellX + *side;
        continue;
      }
      ++s;
      const i32 other = b.nCellX + (1 - *side);
      // s of 2 or more means the path rose into this row without changing side, so the other block
      // is off the path and can hold a pocket. Joints keep their mark, and grid row 1 gets no
      // pockets here.
      if (s >= 2 && row > 1 && g.In(other, row) && g.mark[g.At(other, row)] == 0) {
        g.mark[g.At(other, row)] = 2;
        ++candidates;
      }
      --row;
    }
    if (candidates >= 2) break;
  }
  while (candidates > 3) {
    // Drops one random candidate, counted in row order, until three are left; k falls below zero
    // at the cleared block and ends both loops.
    i32 k = static_cast<i32>(SeedRoll(seed, candidates));
    for (i32 y = b.nCellY; y <= bottom && k >= 0; ++y)
      for (i32 x = b.nCellX; x < b.nCellX + JUNGLE_COLS && k >= 0; ++x) {
        if (!g.In(x, y) || g.mark[g.At(x, y)] != 2) continue;
        if (k-- == 0) g.mark[g.At(x, y)] = 0;
      }
    --candidates;
  }
  return DRAWN;
}

// Step 5: the openings along the paths and through the joints.
void JoinPaths(Grid& g) {
  for (i32 y = 0; y < g.h; ++y)
    for (i32 x = 0; x < g.w; ++x) {
      const i32 at = g.At(x, y);
      u32 f = 0;
      if (g.mark[at] == 1) {
        // A joint opens to the path block beside it that has the lowest step number in its own
        // branch, and both blocks get the opening.
        i32 best = -1;
        for (i32 d = 0; d < 4; ++d) {
          const i32 nx = x + kDx[d], ny = y + kDy[d];
          if (!g.In(nx, ny)) continue;
          const i32 n = g.At(nx, ny);
          if (g.owner[n] != g.owner[at] || g.order[n] == 0) continue;
          if (best == -1 || g.order[n] < g.order[g.At(x + kDx[best], y + kDy[best])]) best = d;
        }
        if (best != -1) {
          f = kPathBit[best];
          g.bits[g.At(x + kDx[best], y + kDy[best])] |= kPathBit[kOpposite[best]];
        }
        for (i32 d = 0; d < 4; ++d) {
          const i32 nx = x + kDx[d], ny = y + kDy[d];
          if (!g.In(nx, ny)) continue;
          const i32 n = g.At(nx, ny);
          if (g.mark[n] == 1 && g.owner[n] != g.owner[at]) f |= kPathBit[d];
        }
      }
      if (const i32 o = g.order[at]; o != 0)
        for (i32 d = 0; d < 4; ++d) {
          const i32 nx = x + kDx[d], ny = y + kDy[d];
          if (!g.In(nx, ny)) continue;
          // Consecutive steps open to each other: step 203 opens to 202 and 204 beside it.
          const i32 diff = g.order[g.At(nx, ny)] - o;
          if (diff == 1 || diff == -1) f |= kPathBit[d];
        }
      g.bits[at] |= f;
    }
}

// True only for a block with path openings alone. 15 and values with a pocket bit, 16 and up, are
// turned away, because JungleBlockDef has no def for one more pocket there.
bool Joinable(u32 bits) { return bits >= 1 && bits <= 14; }

// Step 6: pockets open onto a path block beside them; false when one cannot.
bool OpenPockets(Grid& g, SeedRecord* seed) {
  for (i32 y = 0; y < g.h; ++y)
    for (i32 x = 0; x < g.w; ++x) {
      const i32 at = g.At(x, y);
      u32 s = g.bits[at];
      // Rolled for each cell before the mark is tested, so blocks without a pocket move the seed
      // too; moving the roll below the test would change the drawings that follow.
      const i32 d0 = Low(seed) & 3;
      const bool empty = s == 0;
      if (g.mark[at] != 2) continue;
      auto neighbour = [&](i32 d) { return g.In(x + kDx[d], y + kDy[d]) ? g.At(x + kDx[d], y + kDy[d]) : -1; };
      for (i32 k = 0; k < 4; ++k) {
        const i32 d = (d0 + k) & 3;
        const i32 n = neighbour(d);
        if (n >= 0 && g.owner[n] == g.owner[at] && Joinable(g.bits[n])) {
          s |= kPocketBit[d];
          break;
        }
      }
      if (s == 0) return false;
      if (empty) {
        bool found = false;
        for (i32 k = 0; k < 4 && !found; ++k) {
          const i32 d = (d0 + k) & 3;
          const i32 n = neighbour(d);
          // Pockets of two branches may share an opening if the other has not been handled yet;
          // handled ones have mark 0.
          if (n >= 0 && g.owner[n] != g.owner[at] && g.mark[n] == 2) {
            s |= kPocketBit[d];
            found = true;
          }
        }
        // Both rolls are made whatever found says, which keeps the seed in step. When the first is
        // odd and no pocket was paired, a second path block beside this one is opened too, if one
        // qualifies.
        const bool extra = (Low(seed) & 1) != 0 && !found;
        const i32 d1 = Low(seed) & 3;
        if (extra)
          for (i32 k = 0; k < 4; ++k) {
            const i32 d = (d1 + k) & 3;
            const i32 n = neighbour(d);
            if (n >= 0 && Joinable(g.bits[n]) && !(s & kPocketBit[d])) {
              s |= kPocketBit[d];
              break;
            }
          }
      }
      for (i32 d = 0; d < 4; ++d) {
        const i32 n = neighbour(d);
        // The block on the other side gets the matching bit, which lifts a path block above 14 and
        // so closes it to later pockets.
        if ((s & kPocketBit[d]) && n >= 0) g.bits[n] |= kPocketBit[kOpposite[d]];
      }
      g.mark[at] = 0;
      g.bits[at] |= s;
    }
  return true;
}

void Free(PoolSystem* pool, Grid& g) {
  for (void* p : {static_cast<void*>(g.owner), static_cast<void*>(g.order), static_cast<void*>(g.mark),
                  static_cast<void*>(g.bits)})
    if (p) MEM_POOL_FREE(pool, p);
  g = Grid{};
}

}  // namespace

// Places a branch of w by h tiles against base, which is taken to be w wide too. With h 48, types
// 1 and 2 start 16 tiles above the base's top at its left and right, and types 3 and 4 start 32
// above; type 0 sits on top.
DrlgRect JungleAttach(const DrlgRect& base, i32 type, i32 w, i32 h) {
  switch (type) {
    case 0: return DrlgRect{base.nX, base.nY - h, w, h};
    case 1: return DrlgRect{base.nX - w, base.nY - h / 3, w, h};
    case 2: return DrlgRect{base.nX + w, base.nY - h / 3, w, h};
    case 3: return DrlgRect{base.nX - w, base.nY - 2 * h / 3, w, h};
    default: return DrlgRect{base.nX + w, base.nY - 2 * h / 3, w, h};
  }
}

// Turns openings into a def, 0 for none. Path 12, up and down, gives 541 alone and 569 with a
// pocket at the left. A second pocket on a path block meets a value above 14 and gives 0.
i32 JungleBlockDef(u32 bits) {
  if (bits == 0) return 0;
  const u32 path = bits & 0xF;
  const u32 pockets = (bits >> 4) & 0xF;
  if (path == 0) return kPocketOnly[pockets];
  if (pockets == 0) return 529 + static_cast<i32>(path);
  i32 value = static_cast<i32>(path);
  for (i32 k = 0; k < 4; ++k) {
    if (!(pockets & (1u << k))) continue;
    // A def already drawn takes no second pocket.
    if (value < 1 || value > 14) return 0;
    value = kPocketDefs[value][k];
    if (value == 0) return 0;
  }
  return value;
}

u32 JungleLayoutRun(PoolSystem* pool, SeedRecord* seed, const DrlgRect& town, i32 w, i32 h,
                    JungleBranch out[JUNGLE_BRANCHES]) {
  // Cleared first, so a failure leaves no def pointers for the caller to free.
  std::memset(out, 0, sizeof(JungleBranch) * JUNGLE_BRANCHES);
  if (w != JUNGLE_COLS * JUNGLE_BLOCK || h < JUNGLE_BLOCK || h % JUNGLE_BLOCK != 0 || h > 64 * JUNGLE_BLOCK) {
    LogPrintf("Jungle: branches of %d x %d tiles do not make blocks two wide", w, h);
    return 0;
  }
  const i32 rows = h / JUNGLE_BLOCK;
  JungleBranch br[JUNGLE_BRANCHES] = {};
  i32 minX = town.nX, maxX = town.nX + w, minY = town.nY - h;
  const i32 maxY = town.nY;
  br[0].tRect = JungleAttach(town, 0, w, h);
  br[0].nParent = -1;
  for (i32 n = 1; n < JUNGLE_BRANCHES; ++n) {
    DrlgRect cand{};
    i32 b = 0, t = 0;
    bool placed = false;
    for (i32 tries = 0; tries < JUNGLE_MAX_REDRAWS && !placed; ++tries) {
      // The parent is one of the n branches already placed; both rolls repeat until the candidate
      // overlaps none of them or the tries run out.
      b = static_cast<i32>(SeedRoll(seed, n));
      t = static_cast<i32>(SeedRoll(seed, 5));
      cand = JungleAttach(br[b].tRect, t, w, h);
      placed = true;
      for (i32 j = 0; j < n; ++j)
        if (!DrlgRectsApart(cand, br[j].tRect, 0)) placed = false;
    }
    if (!placed) {
      LogPrintf("Jungle: no room for branch %d", n);
      return 0;
    }
    if (br[b].nBranch >= JUNGLE_MAX_ATTACH) {
      LogPrintf("Jungle: branch %d takes a fourth branch", b);
      return 0;
    }
    br[n].tRect = cand;
    br[n].nAttach = t;
    br[n].nParent = b;
    br[b].nAttached[br[b].nBranch++] = n;
    if (cand.nX < minX) minX = cand.nX;
    if (cand.nY < minY) minY = cand.nY;
    if (cand.nX + w > maxX) maxX = cand.nX + w;
  }
  if ((maxX - minX) % JUNGLE_BLOCK != 0 || (maxY - minY) % JUNGLE_BLOCK != 0) {
    LogPrintf("Jungle: extents %d x %d are not whole blocks", maxX - minX, maxY - minY);
    return 0;
  }
  // Whole extents do not put every branch on the grid: a branch beside
  // another moves by thirds of its height.
  for (i32 n = 0; n < JUNGLE_BRANCHES; ++n)
    if ((br[n].tRect.nX - minX) % JUNGLE_BLOCK != 0 || (br[n].tRect.nY - minY) % JUNGLE_BLOCK != 0) {
      LogPrintf("Jungle: branch %d at (%d, %d) is off the block grid", n, br[n].tRect.nX, br[n].tRect.nY);
      return 0;
    }
  Grid g;
  // Two extra cells give a border around the branches; nCellX and nCellY are one higher for the
  // same reason.
  g.w = (maxX - minX) / JUNGLE_BLOCK + 2;
  g.h = (maxY - minY) / JUNGLE_BLOCK + 2;
  const u32 cells = static_cast<u32>(g.w * g.h) * 4u;
  g.owner = static_cast<i32*>(MEM_POOL_ALLOC(pool, cells));
  g.order = static_cast<i32*>(MEM_POOL_ALLOC(pool, cells));
  g.mark = static_cast<i32*>(MEM_POOL_ALLOC(pool, cells));
  g.bits = static_cast<u32*>(MEM_POOL_ALLOC(pool, cells));
  for (JungleBranch& b : br) {
    b.nCellX = (b.tRect.nX - minX) / JUNGLE_BLOCK + 1;
    b.nCellY = (b.tRect.nY - minY) / JUNGLE_BLOCK + 1;
    // Taken once; a restart draws into the same arrays.
    b.pnDefs = static_cast<i32*>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(rows * JUNGLE_COLS) * 4u));
  }
  bool done = false;
  for (i32 restart = 0; restart < JUNGLE_MAX_RESTARTS && !done; ++restart) {
    std::memset(g.owner, 0, cells);
    std::memset(g.order, 0, cells);
    std::memset(g.mark, 0, cells);
    std::memset(g.bits, 0, cells);
    bool failed = false;
    for (i32 i = 0; i < JUNGLE_BRANCHES && !failed; ++i) {
      i32 side = i == 0 ? Low(seed) & 1 : (br[i].nAttach & 1);
      if (DrawBranch(g, seed, br, i, rows, &side) == FAILED) failed = true;
    }
    // A branch that uses up its redraws ends the run; unfit pockets or openings only start another
    // drawing.
    if (failed) break;
    JoinPaths(g);
    if (!OpenPockets(g, seed)) continue;
    bool defined = true;
    for (i32 at = 0; at < g.w * g.h && defined; ++at) {
      const u32 bits = g.bits[at];
      const i32 def = JungleBlockDef(bits);
      // Bits without a def draw again, as an unjoinable pocket does.
      if (bits != 0 && def == 0) defined = false;
      // From here the cell holds a def instead of bits; a restart clears the grid, so a half
      // converted one does not carry over.
      g.bits[at] = static_cast<u32>(def);
    }
    if (!defined) continue;
    for (JungleBranch& b : br) {
      b.nSpecials = 0;
      for (i32 r = 0; r < rows; ++r)
        for (i32 c = 0; c < JUNGLE_COLS; ++c) {
          const i32 x = b.nCellX + c, y = b.nCellY + r;
          const i32 def = g.In(x, y) ? static_cast<i32>(g.bits[g.At(x, y)]) : 0;
          b.pnDefs[r * JUNGLE_COLS + c] = def;
          if (def > JUNGLE_SPECIAL_DEF) ++b.nSpecials;
        }
    }
    done = true;
  }
  Free(pool, g);
  if (!done) {
    LogPrintf("Jungle: no drawing after %d restarts", JUNGLE_MAX_RESTARTS);
    JungleFreeBranches(pool, br);
    return 0;
  }
  // Sorts by falling y, the order in which OutPlaceJungle hands out level numbers. nParent and
  // nAttached are not renumbered and still count in the order of placing.
  for (i32 pass = 0; pass < JUNGLE_BRANCHES; ++pass)
    for (i32 j = 0; j + 1 < JUNGLE_BRANCHES; ++j)
      if (br[j].tRect.nY < br[j + 1].tRect.nY) {
        const JungleBranch t = br[j];
        br[j] = br[j + 1];
        br[j + 1] = t;
      }
  // The def arrays pass to the caller with this copy.
  std::memcpy(out, br, sizeof(br));
  return 1;
}

void JungleFreeBranches(PoolSystem* pool, JungleBranch branches[JUNGLE_BRANCHES]) {
  for (i32 j = 0; j < JUNGLE_BRANCHES; ++j) {
    if (branches[j].pnDefs) MEM_POOL_FREE(pool, branches[j].pnDefs);
    branches[j].pnDefs = nullptr;
  }
}

DrlgLevel* OutPlaceJungle(Drlg* drlg, const DrlgLevel* town) {
  if (!drlg || !town) ERROR_HALT(__LINE__);
  const LevelDefsRecord* defs = DataTablesGetLevelDefsRecord(76);
  if (!defs) {
    LogPrintf("Jungle: level 76 has no level row");
    return nullptr;
  }
  const i32 d = drlg->bDifficulty < 3 ? drlg->bDifficulty : 2;
  JungleBranch br[JUNGLE_BRANCHES];
  if (!JungleLayoutRun(drlg->ptMemPool, &drlg->tSeed, DrlgLevelGetRect(town), defs->nSizeX[d], defs->nSizeY[d], br)) {
    LogPrintf("Act %d, jungle layout: failed (act seed %u)", drlg->bActNo, drlg->dwActSeed);
    return nullptr;
  }
  DrlgLevel* last = nullptr;
  for (i32 j = 0; j < JUNGLE_BRANCHES; ++j) {
    DrlgLevel* level = DrlgGetLevel(drlg, 76 + j);
    // The level takes over the branch's array, so one from an earlier layout is freed first.
    if (level->pnJungleDefs) MEM_POOL_FREE(drlg->ptMemPool, level->pnJungleDefs);
    level->pnJungleDefs = br[j].pnDefs;
    level->nJungleSpecials = br[j].nSpecials;
    level->nTileX = br[j].tRect.nX;
    level->nTileY = br[j].tRect.nY;
    level->nTileWidth = br[j].tRect.nWidth;
    level->nTileHeight = br[j].tRect.nHeight;
    last = level;
  }
  // Level 78, the branch with the smallest y after the sort.
  return last;
}
