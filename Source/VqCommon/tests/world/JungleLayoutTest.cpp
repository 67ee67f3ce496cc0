// The jungle's branches above the town and the defs of their blocks: every
// opening of a block meets the opposite opening of its neighbour, the blocks
// of all three branches hang together, and sizes that make no block grid are
// refused instead of drawn.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DRLG/DrlgRoom.h"
#include "VqCommon/DRLG/OutPlace.h"

namespace {

constexpr DrlgRect kTown{640, 4096, 64, 96};
constexpr i32 kW = 64, kH = 192;

TEST(JungleLayout, BlockDefsByOpenings) {
  struct Case {
    u32 bits;
    i32 def;
  };
  const Case cases[] = {
      {0x00, 0},   {0x01, 530}, {0x0F, 544}, {0x05, 534},  // path bits only
      {0x21, 545}, {0x12, 548}, {0x8E, 0},   {0x1F, 0},    // one pocket beside a path; none fits
      {0x10, 575}, {0x30, 577}, {0xC0, 584}, {0x70, 0},    // pockets only
      {0x61, 0},   {0x31, 0},                              // two pockets beside a path have no def
  };
  for (const Case& c : cases) EXPECT_EQ(JungleBlockDef(c.bits), c.def) << std::hex << c.bits;
}

TEST(JungleLayout, AttachTypesSitAboveOrBesideTheBase) {
  const DrlgRect base{100, 1000, kW, kH};
  struct Case {
    i32 type, x, y;
  };
  const Case cases[] = {{0, 100, 808}, {1, 36, 936}, {2, 164, 936}, {3, 36, 872}, {4, 164, 872}};
  for (const Case& c : cases) {
    const DrlgRect r = JungleAttach(base, c.type, kW, kH);
    EXPECT_EQ(r.nX, c.x) << c.type;
    EXPECT_EQ(r.nY, c.y) << c.type;
    EXPECT_TRUE(DrlgRectsApart(r, base, 0)) << c.type;
  }
}

// The openings of a def, by the def table itself.
std::map<i32, u32> OpeningsOfDefs() {
  std::map<i32, u32> out;
  for (u32 bits = 1; bits < 256; ++bits)
    if (const i32 def = JungleBlockDef(bits)) out[def] = bits;
  return out;
}

// Six blocks high as the kit's, and other heights whose thirds are whole
// blocks: a branch beside another joins it on the row its path starts, also
// when its path is drawn again.
TEST(JungleLayout, BranchesHangTogetherAndOpeningsMeet) {
  const std::map<i32, u32> openings = OpeningsOfDefs();
  std::map<i32, i32> failed;  // by height
  for (const i32 h : {kH, 96, 288})
    for (u32 seedValue = 0; seedValue < 300; ++seedValue) {
      SeedRecord seed;
      SeedInit(&seed, seedValue);
      JungleBranch br[JUNGLE_BRANCHES];
      const u32 ok = JungleLayoutRun(nullptr, &seed, kTown, kW, h, br);
      if (h != kH && !ok) {  // every seed holds at the kit's height
        ++failed[h];
        continue;
      }
      ASSERT_EQ(ok, 1u) << seedValue;
      // Sorted lowest first; the first branch stands right above the town.
      EXPECT_GE(br[0].tRect.nY, br[1].tRect.nY);
      EXPECT_GE(br[1].tRect.nY, br[2].tRect.nY);
      i32 roots = 0;
      for (const JungleBranch& b : br)
        if (b.nParent == -1) {
          ++roots;
          EXPECT_EQ(b.tRect.nX, kTown.nX);
          EXPECT_EQ(b.tRect.nY, kTown.nY - h);
        }
      EXPECT_EQ(roots, 1);
      std::map<std::pair<i32, i32>, u32> blocks;  // block position -> openings
      for (i32 j = 0; j < JUNGLE_BRANCHES; ++j) {
        EXPECT_EQ(br[j].tRect.nWidth, kW);
        EXPECT_LE(br[j].nSpecials, 3);
        for (i32 k = j + 1; k < JUNGLE_BRANCHES; ++k) EXPECT_TRUE(DrlgRectsApart(br[j].tRect, br[k].tRect, 0));
        i32 specials = 0;
        for (i32 r = 0; r < h / JUNGLE_BLOCK; ++r)
          for (i32 c = 0; c < JUNGLE_COLS; ++c) {
            const i32 def = br[j].pnDefs[r * JUNGLE_COLS + c];
            if (def == 0) continue;
            ASSERT_TRUE(openings.count(def)) << "height " << h << " seed " << seedValue << " def " << def;
            if (def > JUNGLE_SPECIAL_DEF) ++specials;
            blocks[{(br[j].tRect.nX - kTown.nX) / JUNGLE_BLOCK + c, br[j].tRect.nY / JUNGLE_BLOCK + r}] =
                openings.at(def);
          }
        EXPECT_EQ(specials, br[j].nSpecials);
      }
      // up, down, right, left for paths; the same four for pockets.
      constexpr i32 dx[4] = {0, 0, 1, -1}, dy[4] = {-1, 1, 0, 0}, opp[4] = {1, 0, 3, 2};
      constexpr u32 path[4] = {8, 4, 2, 1}, pocket[4] = {0x80, 0x40, 0x20, 0x10};
      for (const auto& [at, bits] : blocks)
        for (i32 d = 0; d < 4; ++d) {
          const auto n = blocks.find({at.first + dx[d], at.second + dy[d]});
          const u32 there = n == blocks.end() ? 0 : n->second;
          EXPECT_EQ((bits & path[d]) != 0, (there & path[opp[d]]) != 0) << "height " << h << " seed " << seedValue;
          EXPECT_EQ((bits & pocket[d]) != 0, (there & pocket[opp[d]]) != 0) << "height " << h << " seed " << seedValue;
        }
      // One piece: every block is reached from any other through openings.
      std::set<std::pair<i32, i32>> seen;
      std::vector<std::pair<i32, i32>> todo{blocks.begin()->first};
      while (!todo.empty()) {
        const auto at = todo.back();
        todo.pop_back();
        if (!seen.insert(at).second) continue;
        for (i32 d = 0; d < 4; ++d)
          if (blocks.at(at) & (path[d] | pocket[d])) todo.push_back({at.first + dx[d], at.second + dy[d]});
      }
      EXPECT_EQ(seen.size(), blocks.size()) << "height " << h << " seed " << seedValue;
      JungleFreeBranches(nullptr, br);
    }
  // Short branches find no drawing for some seeds, and say so; most hold.
  for (const auto& [h, n] : failed) EXPECT_LT(n, 150) << "height " << h;
}

TEST(JungleLayout, SizesWithoutABlockGridAreRefused) {
  struct Case {
    i32 w, h;
  };
  // Not two blocks wide; not whole blocks high; no rows at all.
  const Case cases[] = {{96, 192}, {32, 192}, {64, 100}, {64, 0}, {0, 0}, {-64, 192}};
  for (const Case& c : cases) {
    SeedRecord seed;
    SeedInit(&seed, 7);
    JungleBranch br[JUNGLE_BRANCHES];
    EXPECT_EQ(JungleLayoutRun(nullptr, &seed, kTown, c.w, c.h, br), 0u) << c.w << " x " << c.h;
    for (const JungleBranch& b : br) EXPECT_EQ(b.pnDefs, nullptr);
  }
}

TEST(JungleLayout, HeightsWhoseThirdsAreNotBlocksEndOrFail) {
  // A third of 128 tiles is no whole block: a branch beside another lies off
  // the block grid, even when a stacked branch makes the extents whole. Such
  // a seed fails; an accepted one has every branch on the grid.
  i32 failed = 0;
  for (u32 seedValue = 0; seedValue < 50; ++seedValue) {
    SeedRecord seed;
    SeedInit(&seed, seedValue);
    JungleBranch br[JUNGLE_BRANCHES];
    if (!JungleLayoutRun(nullptr, &seed, kTown, kW, 128, br)) {
      ++failed;
      continue;
    }
    for (const JungleBranch& b : br) {
      EXPECT_EQ((b.tRect.nX - kTown.nX) % JUNGLE_BLOCK, 0) << seedValue;
      EXPECT_EQ((b.tRect.nY - kTown.nY) % JUNGLE_BLOCK, 0) << seedValue;
    }
    JungleFreeBranches(nullptr, br);
  }
  EXPECT_GT(failed, 0);
}

}  // namespace
