// The act's level layout: the chain rules' options, the backtracking solver
// with its validators and its bound, the first act's flags, and the layout
// written into a generator's levels (rectangles, paired slots, exit lists).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "OutdoorWorld.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/OutPlace.h"
#include "VqCommon/DRLG/Preset.h"

namespace {

// b shares a side with a along at least one tile.
bool SharesEdge(const DrlgRect& a, const DrlgRect& b) {
  // Spans are half open: a rect at x 1000 with width 64 ends at 1064, and one starting at 1064
  // does not overlap it in x. The strict comparisons also keep out rects that meet only at a
  // corner.
  const bool xs = a.nX < b.nX + b.nWidth && b.nX < a.nX + a.nWidth;
  const bool ys = a.nY < b.nY + b.nHeight && b.nY < a.nY + a.nHeight;
  // Edges must meet on one axis while the spans overlap on the other. Rects that overlap on both
  // axes fail, so a true result also means that neither covers part of the other.
  return ((a.nX + a.nWidth == b.nX || b.nX + b.nWidth == a.nX) && ys) ||
         ((a.nY + a.nHeight == b.nY || b.nY + b.nHeight == a.nY) && xs);
}

// Sets up a chain in the state a rule sees when the solver has placed row 0 and turns to row 1, so
// that a rule can be called directly, without a solver or validator.
struct Bench {
  OutPlaceChainRow rows[3];
  OutPlaceChainContext ctx;
  // Row 0 holds p; row 1 (size w x h, after p) is placed by the rule.
  Bench(OutPlaceRule rule, DrlgRect p, i32 w, i32 h, u32 seed, i32 prevChoice = -1) {
    // A row names its rule, its level and the row it follows, with -1 for none. A null rule ends
    // the chain.
    rows[0] = {OutPlaceAtOffset, 1, -1, -1};
    rows[1] = {rule, 2, 0, -1};
    rows[2] = {nullptr, 0, -1, -1};
    SeedRecord s;
    SeedInit(&s, seed);
    OutPlaceChainInit(&ctx, rows, s);
    ctx.tRect[0] = p;
    // Some rules read the predecessor's choice as well as its rect, so a test of such a rule must
    // pass a choice that matches p.
    ctx.nChoice[0] = ctx.nFirstChoice[0] = prevChoice;
    ctx.tRect[1] = DrlgRect{0, 0, w, h};
    // These offsets are far from the predecessors used below, near 1000, so a rect found at x 77
    // can only have come from its own offset.
    ctx.nOffsetX[1] = 77;
    ctx.nOffsetY[1] = 88;
    // The rules work on the row that nIndex names.
    ctx.nIndex = 1;
    ctx.nLevelId = 2;
  }
};

TEST(OutPlace, OptionRulesTryEachOptionOnceAndTouchTheirPredecessor) {
  struct Case {
    const char* name;
    OutPlaceRule rule;
    // An option is a pair of choice and alt, so four sides with two alts each count as 8.
    i32 options;  // 0: never exhausted
    bool touches;
    DrlgRect p;
  };
  const DrlgRect square{1000, 1000, 64, 64};
  const Case cases[] = {
      {"beside 4", OutPlaceBeside4, 4, true, square},
      {"beside centred 8", OutPlaceBesideCentred8, 8, true, square},
      {"beside aligned", OutPlaceBesideAligned, 8, true, square},
      {"beside resized", OutPlaceBesideResized, 8, true, DrlgRect{1000, 1000, 120, 120}},
      {"below", OutPlaceBelow, 1, true, square},
      {"beside two", OutPlaceBesideTwo, 2, true, square},
      {"beside 8", OutPlaceBeside8, 8, true, square},
      {"right of town", OutPlaceRightOfTown, 0, true, square},
      {"tall or wide left", OutPlaceTallOrWideLeft, 0, true, DrlgRect{1000, 1000, 64, 400}},
      {"at offset", OutPlaceAtOffset, 0, false, square},
      {"tall or wide at offset", OutPlaceTallOrWideAtOffset, 0, false, square},
  };
  for (const Case& c : cases)
    for (u32 seed = 0; seed < 16; ++seed) {
      Bench b(c.rule, c.p, 48, 80, seed);
      std::set<std::pair<i32, i32>> options;
      i32 calls = 0;
      // The cap ends the loop for rules that never run out; 20 is well above the largest option
      // count, 8.
      while (calls < 20 && c.rule(&b.ctx)) {
        ++calls;
        options.insert({b.ctx.nChoice[1], b.ctx.nAlt[1]});
        if (c.touches) {
          EXPECT_TRUE(SharesEdge(b.ctx.tRect[1], c.p)) << c.name << " option " << b.ctx.nChoice[1];
        } else {
          // Rules that ignore the predecessor must give the row's own offset.
          EXPECT_EQ(b.ctx.tRect[1].nX, 77) << c.name;
        }
      }
      if (c.options == 0) {
        EXPECT_EQ(calls, 20) << c.name;
      } else {
        // The seed may change where a rule starts but not how many options it offers. As many
        // different pairs as calls means that none came twice.
        EXPECT_EQ(calls, c.options) << c.name << " seed " << seed;
        EXPECT_EQ(options.size(), static_cast<size_t>(c.options)) << c.name << " seed " << seed;
      }
    }
}

TEST(OutPlace, TallOrWideBesideFollowsThePredecessorsShape) {
  // The predecessor's option 0 is tall (64 x 160), 1 wide (160 x 64).
  for (i32 p = 0; p < 2; ++p) {
    // The rect and the choice handed to Bench describe the same shape: p = 0 is 64 x 160 and p = 1
    // is 160 x 64.
    const DrlgRect prev{2000, 2000, p == 0 ? 64 : 160, p == 0 ? 160 : 64};
    for (u32 seed = 0; seed < 8; ++seed) {
      // The size is passed as 0 x 0 because this rule sets it along with the position.
      Bench b(OutPlaceTallOrWideBeside, prev, 0, 0, seed, p);
      i32 calls = 0;
      while (calls < 5 && OutPlaceTallOrWideBeside(&b.ctx)) {
        ++calls;
        const DrlgRect r = b.ctx.tRect[1];
        EXPECT_EQ(r.nWidth, b.ctx.nChoice[1] == 0 ? 64 : 160);
        EXPECT_TRUE(SharesEdge(r, prev)) << "p " << p << " c " << b.ctx.nChoice[1];
      }
      // Both shapes are offered once and then the rule gives up. The cap of 5 leaves room for a
      // surplus option to show.
      EXPECT_EQ(calls, 2);
    }
  }
}

// Two rows worked out: OutPlaceBeside4 option 2 puts R above P, y = 1000 - 80 = 920, with its left
// edge on P's centre, x = 1000 + 32 = 1032. Option 0 puts it below, y = 1064, with its right edge
// on that centre, x = 1032 - 48 = 984.
TEST(OutPlace, RulePositionsAndSizesByOption) {
  struct Case {
    OutPlaceRule rule;
    // An alt of -1 marks a rule that is stepped by its choice alone.
    i32 choice, alt;
    i32 x, y, w, h;
  };
  // P = (1000, 1000, 64, 64), R 48 x 80 unless the rule sizes it.
  const Case cases[] = {
      {OutPlaceBeside4, 0, -1, 984, 1064, 48, 80},        {OutPlaceBeside4, 2, -1, 1032, 920, 48, 80},
      {OutPlaceBeside4, 3, -1, 1064, 1000, 48, 80},       {OutPlaceBesideCentred8, 5, -1, 1032, 920, 48, 80},
      {OutPlaceBesideCentred8, 3, -1, 952, 1048, 48, 80}, {OutPlaceBesideAligned, 1, 0, 952, 976, 48, 80},
      {OutPlaceBesideAligned, 3, 1, 1064, 976, 48, 80},   {OutPlaceBesideResized, 1, 0, 904, 1024, 96, 56},
      {OutPlaceBesideResized, 2, 1, 1024, 904, 56, 96},   {OutPlaceBeside8, 5, -1, 1000, 920, 48, 80},
  };
  for (const Case& c : cases) {
    Bench b(c.rule, DrlgRect{1000, 1000, 64, 64}, 48, 80, 1);
    // Step once from the option before: the option comes next.
    const i32 n = c.rule == OutPlaceBeside4 ? 4 : 8;
    if (c.alt < 0) {
      // Adding n before taking the remainder keeps option 0 from going negative: with n = 4 it
      // starts from 3.
      b.ctx.nChoice[1] = (c.choice + n - 1) % n;
    } else {
      // (choice + alt) then alt + 1: from (choice - 1, 1) to (choice, 0), from (choice, 0) to (choice, 1).
      b.ctx.nChoice[1] = c.alt == 0 ? (c.choice + 3) % 4 : c.choice;
      // Choice 1 with alt 0 starts from (0, 1), and choice 3 with alt 1 starts from (3, 0).
      b.ctx.nAlt[1] = c.alt == 0 ? 1 : 0;
      b.ctx.nFirstAlt[1] = 0;
    }
    // The first choice marks where a round began, and coming back to it ends the round. Putting it
    // one past the wanted option, 6 for option 5 of 8, keeps this single step from being taken for
    // the end.
    b.ctx.nFirstChoice[1] = (c.choice + 1) % n;
    ASSERT_EQ(c.rule(&b.ctx), 1u);
    // If the rule landed on another option, the position checks below would compare the wrong row,
    // so the test stops here.
    ASSERT_EQ(b.ctx.nChoice[1], c.choice);
    const DrlgRect r = b.ctx.tRect[1];
    EXPECT_EQ(r.nX, c.x) << c.choice << "/" << c.alt;
    EXPECT_EQ(r.nY, c.y) << c.choice << "/" << c.alt;
    EXPECT_EQ(r.nWidth, c.w);
    EXPECT_EQ(r.nHeight, c.h);
  }
}

// Sizes of the first act's levels for the solver's runs.
void SizeFirstActA(OutPlaceChainContext* ctx) {
  // Row 2 is left at 0 x 0 because its rule chooses the size.
  const DrlgRect sizes[] = {{0, 0, 80, 80}, {0, 0, 64, 96}, {0, 0, 0, 0}, {0, 0, 56, 56}, {0, 0, 64, 64}};
  for (i32 i = 0; i < 5; ++i) ctx->tRect[i] = sizes[i];
  // Row 0 is the one placed by offset here; the rows after it take their place from their
  // predecessors.
  ctx->nOffsetX[0] = 4000;
  ctx->nOffsetY[0] = 4000;
}

TEST(OutPlace, SolvedChainsSatisfyTheirValidator) {
  // The solver is run on the real table, so the checks below read each row's predecessor from the
  // same table.
  const OutPlaceChainRow* table = OutPlaceGetChain(OUTPLACE_FIRST_A);
  for (u32 seedValue = 0; seedValue < 500; ++seedValue) {
    SeedRecord seed;
    SeedInit(&seed, seedValue);
    OutPlaceChainContext ctx;
    OutPlaceChainInit(&ctx, table, seed);
    SizeFirstActA(&ctx);
    ASSERT_EQ(OutPlaceChainSolve(&ctx, OutPlaceCheckFirstActA), 1u) << seedValue;
    for (i32 i = 0; i < 5; ++i) {
      // Each row must touch its predecessor and stay clear of every other earlier row. The
      // predecessor is left out of the second check because sharing a side already rules out an
      // overlap.
      const i32 p = table[i].nPrev;
      if (p >= 0) {
        EXPECT_TRUE(SharesEdge(ctx.tRect[i], ctx.tRect[p])) << "row " << i;
      }
      for (i32 j = 0; j < i; ++j) {
        if (j != p) {
          // With a gap of 0 rects may touch but not overlap.
          EXPECT_TRUE(DrlgRectsApart(ctx.tRect[i], ctx.tRect[j], 0)) << "rows " << j << ", " << i;
        }
      }
    }
    // Row 3 is the town (level 1) after row 2; row 4 (level 17) shares row 1 with row 2.
    EXPECT_EQ(OutPlaceFirstTownFits(ctx.nChoice[2] + 4 * ctx.nAlt[2], ctx.nChoice[3] + 4 * ctx.nAlt[3]), 1u);
    EXPECT_NE(ctx.nChoice[4], ctx.nChoice[2]);
    // The resized row is 56 x 96 or 96 x 56, and both add up to 152.
    EXPECT_EQ(ctx.tRect[2].nWidth + ctx.tRect[2].nHeight, 152);
  }
}

TEST(OutPlace, ChainsThatCannotHoldReportFailure) {
  struct Case {
    const char* name;
    OutPlaceChainRow rows[3];
    OutPlaceValidator validator;
    // The row the solver reports as failed; -1 leaves it unchecked.
    i32 failedRow;
  };
  // Two levels at one offset; a first row that runs out of options; a
  // validator that takes nothing.
  const Case cases[] = {
      {"one offset", {{OutPlaceAtOffset, 1, -1, -1}, {OutPlaceAtOffset, 2, -1, -1}, {nullptr, 0, -1, -1}},
       OutPlaceCheckApart, 1},
      {"first row exhausted", {{OutPlaceBeside4, 1, -1, -1}, {nullptr, 0, -1, -1}, {nullptr, 0, -1, -1}},
       [](const OutPlaceChainContext*, i32) -> u32 { return 0; }, 0},
      {"beside rejected", {{OutPlaceAtOffset, 1, -1, -1}, {OutPlaceBeside4, 2, 0, -1}, {nullptr, 0, -1, -1}},
       [](const OutPlaceChainContext*, i32 i) -> u32 { return i == 0; }, -1},
  };
  for (const Case& c : cases) {
    SeedRecord seed;
    SeedInit(&seed, 3);
    OutPlaceChainContext ctx;
    OutPlaceChainInit(&ctx, c.rows, seed);
    // With equal sizes and equal offsets, the two levels of the first case cover each other
    // exactly, whatever the seed.
    for (DrlgRect& r : ctx.tRect) r = DrlgRect{0, 0, 40, 40};
    EXPECT_EQ(OutPlaceChainSolve(&ctx, c.validator), 0u) << c.name;
    if (c.failedRow >= 0) {
      EXPECT_EQ(ctx.nFailedRow, c.failedRow) << c.name;
    }
    // OutPlaceAtOffset never reports that it has run out, so exhausted options alone cannot end
    // every search. The number of rule calls has to stay within the bound as well.
    EXPECT_LE(ctx.nRuleCalls, OUTPLACE_MAX_RULE_CALLS) << c.name;
  }
}

TEST(OutPlace, ValidatorsOfTheFirstAct) {
  const OutPlaceChainRow* b = OutPlaceGetChain(OUTPLACE_FIRST_B);
  struct Case {
    DrlgRect row1;
    u32 accepted;
  };
  // Row 0 (level 39) at (1000, 1000, 100, 100): nothing may stand in the 200
  // tiles above it, nor on it.
  const Case cases[] = {
      {{1000, 850, 50, 50}, 0},  {{1040, 700, 50, 101}, 0}, {{1000, 751, 50, 50}, 0},
      {{1000, 750, 50, 50}, 1},  {{1100, 900, 50, 50}, 1},  {{950, 1000, 50, 50}, 1},
      {{1050, 1050, 10, 10}, 0},
  };
  // The strip above row 0 reaches from y 800 to 1000. A rect at y 751 with height 50 ends at 801
  // and is refused; at 750 it ends at 800, just touches the strip and is accepted. Touching row 0
  // from the left or right is accepted too.
  for (const Case& c : cases) {
    OutPlaceChainContext ctx;
    OutPlaceChainInit(&ctx, b, SeedRecord{1, 666});
    ctx.tRect[0] = DrlgRect{1000, 1000, 100, 100};
    ctx.tRect[1] = c.row1;
    EXPECT_EQ(OutPlaceCheckFirstActB(&ctx, 1), c.accepted) << c.row1.nX << ", " << c.row1.nY;
  }
  // Level 17 may not take the side level 2 took beside level 3.
  const OutPlaceChainRow* a = OutPlaceGetChain(OUTPLACE_FIRST_A);
  OutPlaceChainContext ctx;
  OutPlaceChainInit(&ctx, a, SeedRecord{1, 666});
  // These rects lie far apart, so overlap cannot be the reason for a refusal and the choices of
  // rows 2 and 4 decide alone.
  ctx.tRect[0] = DrlgRect{0, 0, 10, 10};
  ctx.tRect[2] = DrlgRect{100, 0, 10, 10};
  ctx.tRect[3] = DrlgRect{200, 0, 10, 10};
  ctx.tRect[4] = DrlgRect{300, 0, 10, 10};
  ctx.nChoice[2] = 1;
  ctx.nChoice[4] = 1;
  EXPECT_EQ(OutPlaceCheckFirstActA(&ctx, 4), 0u);
  ctx.nChoice[4] = 2;
  EXPECT_EQ(OutPlaceCheckFirstActA(&ctx, 4), 1u);
  // The town table's corners and its bounds.
  EXPECT_EQ(OutPlaceFirstTownFits(3, 6), 1u);
  EXPECT_EQ(OutPlaceFirstTownFits(3, 5), 0u);
  EXPECT_EQ(OutPlaceFirstTownFits(7, 7), 1u);
  // Indices outside 0 to 7 are answered with 0 instead of being looked up.
  EXPECT_EQ(OutPlaceFirstTownFits(8, 0), 0u);
  EXPECT_EQ(OutPlaceFirstTownFits(-1, 0), 0u);
}

TEST(OutPlace, FirstActFlagsByOptions) {
  struct Case {
    i32 level, choice, next;
    u32 flags;
  };
  // Level 2 depends on both choices: choice 2 gives 0x88 when the next row has 2, 0x208 when it
  // has 1 and nothing when it has 3. Levels 4 and 17 get 0x4 for choice 1.
  const Case cases[] = {
      {4, 1, 0, 0x4},    {2, 1, 0, 0},      {3, 1, 0, 0},      {17, 2, 1, 0},     {17, 1, 0, 0x4},
      {5, 3, 3, 0x10},   {2, 1, 1, 0x410},  {2, 2, 2, 0x88},   {2, 3, 2, 0x108},  {2, 2, 3, 0},
      {6, 2, 1, 0x8},    {2, 0, 0, 0x8},    {4, 0, 0, 0},      {2, 2, 1, 0x208},
  };
  for (const Case& c : cases) {
    // A level and its outdoor info on the stack are enough here, as the flags come from the level
    // id and the choices. The type and builder data must be set for the level to count as an
    // outdoor one.
    DrlgOutdoorInfo info{};
    DrlgLevel level{};
    level.nDrlgType = OUTDOOR_DRLG_TYPE;
    level.pBuilderData = &info;
    level.eLevelId = c.level;
    // The entries after the first two are zero. The level is row 0, so its next row is entry 1.
    const i32 choices[OUTPLACE_MAX_ROWS] = {c.choice, c.next};
    OutPlaceSetFirstActFlags(&level, 0, choices);
    EXPECT_EQ(info.dwFlags, c.flags) << c.level << ": " << c.choice << ", " << c.next;
  }
}

// ---- the layout in a generator ----------------------------------------------------------

class OutPlaceAct : public vqtest::OutdoorKit {
 protected:
  void TearDown() override {
    // The act goes first, while the level rows it was laid out from still hold the test's values.
    if (m_world) ActFree(m_world);
    m_world = nullptr;
    for (const auto& [id, record] : m_levels) *DataTablesGetLevelDefsRecord(id) = record;
    m_levels.clear();
    OutdoorKit::TearDown();
  }
  // The level's row with a size, an offset and a type, for this test only.
  void Row(i32 id, i32 w, i32 h, i32 x = 0, i32 y = 0, i32 drlgType = OUTDOOR_DRLG_TYPE) {
    LevelDefsRecord* r = DataTablesGetLevelDefsRecord(id);
    ASSERT_NE(r, nullptr);
    // A level may be set more than once in a test, but only its first state is the one to restore.
    if (!m_levels.count(id)) m_levels[id] = *r;
    for (i32 d = 0; d < 3; ++d) {
      r->nSizeX[d] = w;
      r->nSizeY[d] = h;
    }
    r->nOffsetX = x;
    r->nOffsetY = y;
    // A negative type keeps the one in the table, as the town, level 1, needs below.
    if (drlgType >= 0) r->nDrlgType = drlgType;
  }
  // A generator of the act without its town built.
  Drlg* Bare(u8 actNo, u32 seed) {
    // One act exists at a time, so a Drlg or level pointer from an earlier call is dead after this
    // one.
    if (m_world) ActFree(m_world);
    m_world = ActCreate(actNo, seed, 0, nullptr, 0, nullptr, 0, nullptr, nullptr);
    return ActGetDrlg(m_world);
  }
  WorldAct* m_world = nullptr;
  std::map<i32, LevelDefsRecord> m_levels;
};

TEST_F(OutPlaceAct, FirstActLevelsPairTheirSlotsAndBorderEachOther) {
  // Levels 4 and 39 get offsets as the starting points of the two chains. The other outdoor levels
  // have none and are placed beside their predecessors.
  Row(4, 80, 80, 4000, 4000);
  Row(3, 64, 96);
  Row(2, 56, 96);
  Row(1, 56, 56, 0, 0, -1);
  Row(17, 64, 64);
  Row(39, 80, 80, 2000, 5000);
  Row(26, 40, 40, 2200, 4800, 0);
  Row(7, 64, 64);
  Row(6, 64, 64);
  Row(5, 64, 64);
  const i32 ids[] = {1, 2, 3, 4, 5, 6, 7, 17, 26, 39};
  for (u32 seed = 0; seed < 40; ++seed) {
    Drlg* drlg = Bare(0, seed);
    // The seed is copied before the layout runs, because the layout may advance the generator's
    // own.
    const SeedRecord before = drlg->tSeed;
    ASSERT_EQ(OutPlaceLayoutAct(drlg, 0), 1u) << seed;
    // Chain B ran from the seed chain A was given.
    OutPlaceChainContext b;
    OutPlaceChainInit(&b, OutPlaceGetChain(OUTPLACE_FIRST_B), before);
    // The second chain is solved again outside the generator, with the sizes and offsets of the
    // same level rows. Equal positions show that both solves began with the same seed.
    for (i32 i = 0; i < 5; ++i) {
      const LevelDefsRecord* r = DataTablesGetLevelDefsRecord(OutPlaceGetChain(OUTPLACE_FIRST_B)[i].nLevelId);
      // Row wrote the same size to all three entries, so entry 0 stands for any of them.
      b.tRect[i] = DrlgRect{0, 0, r->nSizeX[0], r->nSizeY[0]};
      b.nOffsetX[i] = r->nOffsetX;
      b.nOffsetY[i] = r->nOffsetY;
    }
    ASSERT_EQ(OutPlaceChainSolve(&b, OutPlaceCheckFirstActB), 1u);
    for (i32 i = 0; i < 5; ++i) {
      const DrlgLevel* level = DrlgFindLevel(drlg, OutPlaceGetChain(OUTPLACE_FIRST_B)[i].nLevelId);
      EXPECT_EQ(level->nTileX, b.tRect[i].nX);
      EXPECT_EQ(level->nTileY, b.tRect[i].nY);
    }
    for (i32 a : ids) {
      const DrlgRect ra = DrlgLevelGetRect(DrlgGetLevel(drlg, a));
      const i32* slots = DrlgGetExitLevelIds(drlg, a);
      const i32* warps = DrlgGetExitWarpIds(drlg, a);
      for (i32 s = 0; s < 8; ++s) {
        // A slot of 0 is empty, and a warp id other than -1 marks a way that is no shared border.
        // Neither has to be answered from a neighbouring side.
        if (slots[s] == 0 || warps[s] != -1) continue;
        // Every border slot is answered by the other level and lies on a shared side.
        const i32* back = DrlgGetExitLevelIds(drlg, slots[s]);
        // The level must be somewhere in its neighbour's eight slots; the slot numbers need not
        // match.
        EXPECT_NE(std::find(back, back + 8, a), back + 8) << a << " -> " << slots[s];
        EXPECT_TRUE(SharesEdge(ra, DrlgLevelGetRect(DrlgGetLevel(drlg, slots[s])))) << a << " -> " << slots[s];
      }
      // Levels that are not outdoor give no info and have no exit list to check.
      if (const DrlgOutdoorInfo* info = OutdoorGetInfo(DrlgGetLevel(drlg, a)))
        for (const DrlgRoomExit* e = info->ptExits; e; e = e->ptNext) {
          EXPECT_NE(e->nDirection, -1) << a;
          // The value is 1 for an exit to a preset level and 0 for the rest.
          EXPECT_EQ(e->nValue, static_cast<const DrlgLevel*>(e->ptOther)->nDrlgType == PRESET_DRLG_TYPE ? 1 : 0);
        }
    }
  }
}

TEST_F(OutPlaceAct, JungleLevelsStackLowestFirstWithTheCityAbove) {
  // Level 75 has a fixed offset and is the anchor for the levels that follow.
  Row(75, 64, 64, 3000, 6000, 0);
  for (i32 id = 76; id <= 78; ++id) Row(id, 64, 192);
  for (i32 id = 79; id <= 83; ++id) Row(id, 96, 64);
  for (u32 seed = 0; seed < 20; ++seed) {
    Drlg* drlg = Bare(2, seed);
    ASSERT_EQ(OutPlaceLayoutAct(drlg, 2), 1u) << seed;
    const DrlgLevel* j76 = DrlgFindLevel(drlg, 76);
    const DrlgLevel* j78 = DrlgFindLevel(drlg, 78);
    // The layout also gives the jungle levels their block defs, which the block builder needs
    // later.
    ASSERT_NE(j76->pnJungleDefs, nullptr);
    // Smaller y is further up. Equal values are allowed, so two neighbouring levels may also stand
    // side by side.
    EXPECT_GE(j76->nTileY, DrlgFindLevel(drlg, 77)->nTileY);
    EXPECT_GE(DrlgFindLevel(drlg, 77)->nTileY, j78->nTileY);
    // The city stands centred on level 78, each level on the one before.
    i32 top = j78->nTileY;
    for (i32 id = 79; id <= 83; ++id) {
      const DrlgLevel* c = DrlgFindLevel(drlg, id);
      EXPECT_EQ(c->nTileY + c->nTileHeight, top) << id;
      // Centring puts a 96 wide city level 16 tiles to the left of the 64 wide level 78: 48 - 32 =
      // 16.
      EXPECT_EQ(c->nTileX + c->nTileWidth / 2, j78->nTileX + j78->nTileWidth / 2) << id;
      top = c->nTileY;
    }
    // Each pair of the nine levels is compared once. Touching is fine at a gap of 0, which the
    // stacked city levels rely on.
    for (i32 a = 75; a <= 83; ++a)
      for (i32 b = a + 1; b <= 83; ++b)
        EXPECT_TRUE(DrlgRectsApart(DrlgLevelGetRect(DrlgFindLevel(drlg, a)), DrlgLevelGetRect(DrlgFindLevel(drlg, b)), 0))
            << a << ", " << b;
  }
}

}  // namespace
