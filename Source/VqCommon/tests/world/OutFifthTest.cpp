// The fifth act's builder: its substitution def map and cell test, the twin
// chain along the border (and where it ends early), exit presets and the row
// of level 110.
#include <gtest/gtest.h>

#include "OutdoorWorld.h"
#include "VqCommon/DRLG/OutBuild.h"

namespace {

using OutFifth = vqtest::OutdoorKit;

TEST_F(OutFifth, SubstitutionDefsAndTheCellTest) {
  Act(4);
  DrlgLevel* l112 = Outdoor(112, 6, 6, 31);
  struct Map {
    i32 kind, offset, def;
  };
  // For level 112 kind 49 gives 914 + offset up to 16 in these rows, and offset 31 gives 915
  // again. The negative results are no defs: -5 goes with the offset that fits any cell, -6 with a
  // pair that has no mapping.
  const Map maps[] = {{49, 1, 915}, {49, 16, 930}, {49, 31, 915}, {48, 1, 883}, {48, 3, 882},
                      {48, 7, 894}, {48, 30, 0},   {48, 31, -5},  {48, 9, -6},  {47, 1, -6}};
  for (const Map& m : maps) EXPECT_EQ(FifthSubDefMap(l112, m.kind, m.offset), m.def) << m.kind << "/" << m.offset;
  DrlgLevel* l117 = Outdoor(117, 6, 6, 31);
  // The same kind and offset give another def on another level: 987 here against 915 on level 112.
  EXPECT_EQ(FifthSubDefMap(l117, 49, 1), 987);
  EXPECT_EQ(FifthSubDefMap(l117, 48, 2), 957);
  // Offset 31 of kind 48 fits any cell, gate or not; offset 30 only empty cells off the gates.
  DrlgGridCellOp(&OutdoorGetInfo(l112)->tCellFlagGrid, 2, 2, OUTDOOR_CELL_GATE, GRID_OP_OR);
  struct Fit {
    i32 x, y, current, kind, offset;
    u32 fits;
  };
  // Cell (2, 2) is the gate. A mapped def fits only where the current def equals it: 49/1 maps to
  // 915, so 915 fits and 916 does not. 48/9 maps to -6 and does not fit even an empty cell.
  const Fit fits[] = {{2, 2, 915, 48, 31, 1}, {1, 1, 0, 48, 31, 1}, {1, 1, 0, 48, 30, 1}, {2, 2, 0, 48, 30, 0},
                      {1, 1, 915, 48, 30, 0}, {1, 1, 915, 49, 1, 1}, {1, 1, 916, 49, 1, 0}, {1, 1, 0, 48, 9, 0}};
  for (const Fit& f : fits)
    EXPECT_EQ(FifthSubCellTest(l112, f.x, f.y, f.current, f.kind, f.offset), f.fits)
        << f.current << " " << f.kind << "/" << f.offset;
}

TEST_F(OutFifth, TheBorderChainTurnsPiecesIntoTwinsUntilItEnds) {
  // The row counts from def 881 for a piece and from 893 for its twin, so row 3 is 884 before and
  // 896 after.
  struct Piece {
    i32 x, y, row;
  };
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    std::vector<Piece> twins;  // expected twin rows after
    Piece untouched;           // a cell the chain never reaches (row -1: empty)
  };
  // The whole chain runs down column 6 and then left along row 6, two cells a step. In the second
  // case (6, 2) is empty, so the chain ends there and the piece at (6, 4) stays 884.
  const Case cases[] = {
      {"whole chain",
       {{6, 0, 3}, {6, 2, 3}, {6, 4, 3}, {6, 6, 0}, {4, 6, 0}, {2, 6, 0}},
       {{6, 2, 3}, {6, 4, 3}, {6, 6, 0}, {4, 6, 0}, {2, 6, 0}},
       {0, 0, -1}},
      {"a cell without a piece", {{6, 0, 3}, {6, 4, 3}}, {}, {6, 4, 3}},
      {"a step off the grid", {{6, 0, 2}}, {}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    Act(4);
    DrlgLevel* level = Outdoor(112, 8, 8, 31);
    // Pieces of 16 tiles cover 2 x 2 cells, which is why the chain's cells are two apart.
    for (i32 def = 881; def <= 906; ++def) Size(def, 16, 16);
    for (const Piece& p : c.pieces) OutdoorPlacePreset(level, p.x, p.y, 881 + p.row, -1, 0);
    FifthReplaceBorderChain(level);
    // Both end pieces stand in every case, even when the chain between them breaks off at once.
    EXPECT_EQ(OutdoorPresetAt(level, 6, 0), 906) << c.name;
    EXPECT_EQ(OutdoorPresetAt(level, 0, 6), 905) << c.name;
    for (const Piece& t : c.twins) EXPECT_EQ(OutdoorPresetAt(level, t.x, t.y), 893 + t.row) << c.name;
    if (c.untouched.row >= 0) {
      EXPECT_EQ(OutdoorPresetAt(level, c.untouched.x, c.untouched.y), 881 + c.untouched.row) << c.name;
    }
  }
}

TEST_F(OutFifth, ExitPresetsAtTheFirstGateOfEachSide) {
  Act(4);
  DrlgLevel* level = Outdoor(112, 10, 10, 31);
  for (i32 def = 907; def <= 910; ++def) Size(def, 16, 16);
  DrlgGrid* g = &OutdoorGetInfo(level)->tCellFlagGrid;
  // The top and right sides get two gates each. The top pair is set with the larger x first, so
  // the result depends on the position along the side and not on the order of setting.
  for (const auto& [x, y] : {std::pair{6, 0}, {4, 0}, {2, 8}, {0, 6}, {8, 3}, {8, 5}})
    DrlgGridCellOp(g, x, y, OUTDOOR_CELL_GATE, GRID_OP_OR);
  FifthPlaceExitPresets(level);
  EXPECT_EQ(OutdoorPresetAt(level, 4, 0), 909);
  // The presets are two cells wide, so the bottom and right sides of a 10 x 10 level are read at
  // 8, not 9.
  EXPECT_EQ(OutdoorPresetAt(level, 2, 8), 908);
  EXPECT_EQ(OutdoorPresetAt(level, 0, 6), 910);
  EXPECT_EQ(OutdoorPresetAt(level, 8, 3), 907);
  EXPECT_EQ(OutdoorPresetAt(level, 6, 0), 0);
}

TEST_F(OutFifth, LevelOneHundredTenIsARowOfFifteenPieces) {
  Act(4);
  DrlgLevel* level = Outdoor(110, 30, 4, 31);
  for (i32 def = 865; def <= 879; ++def) Size(def, 16, 32);
  OutdoorBuildFifthAct(level);
  // Each piece is 2 x 4 cells and fills the level's height. The row runs from right to left: 865
  // stands at x = 28 and 879 at x = 0.
  for (i32 i = 0; i < 15; ++i) EXPECT_EQ(OutdoorPresetAt(level, 28 - 2 * i, 0), 865 + i) << i;
}

}  // namespace
