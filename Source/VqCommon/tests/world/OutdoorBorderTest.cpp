// Outdoor level borders on small hand-made outdoor records: the straight and
// corner presets of a level without neighbours, a stretch shared with a
// preset level, the openings of the first acts, the alternate style's
// corners, exits marked in the grids, the alternate style's runs, and the
// dead corners blocked up to the grid's edge.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "OutdoorWorld.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DRLG/Outdoor.h"

namespace {

class OutdoorBorderKit : public vqtest::OutdoorKit {
 protected:
  void SetUp() override {
    // Border pieces, openings and corners of one cell each.
    for (i32 def = 4; def <= 23; ++def) Size(def, 8, 8);
    for (i32 def = 364; def <= 375; ++def) Size(def, 8, 8);
  }
  // A 4 x 4-cell level (32 x 32 tiles at (400, 40)) with its outline built
  // from the exits given (direction, neighbour's rectangle, value).
  struct Exit {
    i32 direction;
    DrlgRect rect;
    i32 value;
  };
  DrlgLevel* Bordered(i32 levelId, const std::vector<Exit>& exits = {}, i32 levelType = 2) {
    DrlgLevel* level = Outdoor(levelId, 4, 4, levelType);
    level->nTileX = 400;
    level->nTileY = 40;
    level->nTileWidth = level->nTileHeight = 32;
    DrlgOutdoorInfo* info = OutdoorGetInfo(level);
    i32 neighbour = 3;
    for (const Exit& e : exits) {
      DrlgLevel* other = DrlgGetLevel(ActGetDrlg(m_act), neighbour++);
      other->nTileX = e.rect.nX;
      other->nTileY = e.rect.nY;
      other->nTileWidth = e.rect.nWidth;
      other->nTileHeight = e.rect.nHeight;
      auto* node = static_cast<DrlgRoomExit*>(MEM_POOL_ALLOC_ZERO(nullptr, sizeof(DrlgRoomExit)));
      node->ptOther = other;
      node->nDirection = e.direction;
      node->nValue = e.value;
      node->nKind = DRLGEXIT_LEVEL;
      node->ptNext = info->ptExits;
      info->ptExits = node;
    }
    DrlgVerBuildOutline(nullptr, &info->ptOutline, DrlgLevelGetRect(level), 0, info->ptExits);
    OutdoorNormaliseOutline(nullptr, &info->ptOutline);
    return level;
  }
  static std::vector<std::vector<u32>> Defs(const DrlgLevel* level) {
    std::vector<std::vector<u32>> out(4, std::vector<u32>(4));
    for (i32 y = 0; y < 4; ++y)
      for (i32 x = 0; x < 4; ++x) out[y][x] = OutdoorPresetAt(const_cast<DrlgLevel*>(level), x, y);
    return out;
  }
};

using OutdoorBorderPresets = OutdoorBorderKit;

TEST_F(OutdoorBorderPresets, ALevelWithoutNeighboursGetsItsStraightAndCornerPieces) {
  DrlgLevel* level = Bordered(2);
  OutdoorMarkExits(level);
  OutdoorPlaceBorderPresets(level);
  // Bottom-left 8, top-left 9, top-right 10, bottom-right 11; sides 5 (left),
  // 6 (top), 7 (right), 4 (bottom).
  EXPECT_EQ(Defs(level), (std::vector<std::vector<u32>>{{9, 6, 6, 10}, {5, 0, 0, 7}, {5, 0, 0, 7}, {8, 4, 4, 11}}));
  EXPECT_EQ(Picture(level, [&](i32 x, i32 y) {
              const u32 f = Flags(level, x, y);
              if (f & (OUTDOOR_CELL_GATE | OUTDOOR_CELL_BLOCKED | OUTDOOR_CELL_ALTEDGE)) return '!';
              return (f & OUTDOOR_CELL_EDGE) ? 'E' : '.';
            }),
            "EEEE\nE..E\nE..E\nEEEE\n");
}

TEST_F(OutdoorBorderPresets, AStretchSharedWithAPresetLevelGetsOnlyItsCorners) {
  // The neighbour above covers cells 1..2 of the top side.
  DrlgLevel* level = Bordered(2, {{1, DrlgRect{408, 8, 16, 32}, 1}});
  OutdoorMarkExits(level);
  OutdoorPlaceBorderPresets(level);
  // Corners of the stretch by the 3dx + dy codes of the preset neighbour:
  // rows 9 and 10 of the table (defs 13 and 14).
  EXPECT_EQ(Defs(level)[0], (std::vector<u32>{9, 13, 14, 10}));
  for (i32 x = 0; x < 4; ++x) {
    EXPECT_FALSE(Flags(level, x, 0) & OUTDOOR_CELL_GATE) << x;
  }
}

TEST_F(OutdoorBorderPresets, OpeningsTowardsAnOrdinaryNeighbourByAct) {
  struct Case {
    const char* what;
    i32 levelId;
    u32 gate;   // flags of the stretch's middle cell (gate and file)
    u32 first;  // the first of the second act's opening pair, at the middle cell
  };
  const Case cases[] = {
      {"first act: file 3", 2, 0x30400, 0},
      {"level 17: file 4", 17, 0x40400, 0},
      {"second act: a pair of presets", 41, 0, 373},
      {"third act: nothing", 76, 0, 0},
      {"fourth act: file 3", 104, 0x30400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Act(static_cast<u8>(DungeonGetActFromLevelId(c.levelId)));
    DrlgLevel* level = Bordered(c.levelId, {{1, DrlgRect{408, 8, 16, 32}, 0}});
    OutdoorPlaceBorderPresets(level);
    EXPECT_EQ(Flags(level, 1, 0) & (OUTDOOR_CELL_GATE | OUTDOOR_CELL_FILE), c.gate);
    // Its second, one cell on, gives way to the corner at the stretch's end.
    if (c.first) {
      EXPECT_EQ(OutdoorPresetAt(level, 1, 0), static_cast<i32>(c.first));
    }
  }
}

TEST_F(OutdoorBorderPresets, TaggedCornersTakeTheAlternateStylesPieces) {
  struct Case {
    u8 incoming, outgoing;  // the tags of the left side and of the top side
    u32 def;                // at the top-left corner
  };
  for (const Case& c : {Case{1, 1, 19}, Case{1, 0, 20}, Case{0, 1, 21}, Case{0, 0, 9}}) {
    SCOPED_TRACE(testing::Message() << int(c.incoming) << int(c.outgoing));
    DrlgLevel* level = Bordered(2);
    DrlgVertex* bottomLeft = OutdoorGetInfo(level)->ptOutline;
    bottomLeft->bTag = c.incoming;
    bottomLeft->ptNext->bTag = c.outgoing;
    OutdoorPlaceBorderPresets(level);
    EXPECT_EQ(Defs(level)[0][0], c.def);
    EXPECT_EQ(Flags(level, 0, 1) & OUTDOOR_CELL_ALTEDGE, c.incoming ? u32{OUTDOOR_CELL_ALTEDGE} : 0u);
  }
}

TEST_F(OutdoorBorderPresets, LevelTypesWithoutABorderClassGetNone) {
  DrlgLevel* level = Bordered(2, {}, 3);
  OutdoorPlaceBorderPresets(level);
  for (const auto& row : Defs(level))
    for (u32 def : row) {
      EXPECT_EQ(def, 0u);
    }
}

using OutdoorBorderExits = OutdoorBorderKit;

TEST_F(OutdoorBorderExits, SharedStretchesMarkTheirExitSlotAndEdge) {
  Act(0);
  // The level's slot of level 3 (slot 2 unless the act's layout gave it one)
  // leads to the neighbour on the right, rows 1..2.
  DrlgAddVisInfo(ActGetDrlg(m_act), 2);
  DrlgVisInfo* vis = DrlgFindVisInfo(ActGetDrlg(m_act), 2);
  DrlgVisInfoSetExit(vis, 3, -1, 2);
  u32 bit = 0;
  for (i32 s = 0; s < LEVEL_VIS_MAX; ++s)
    if (vis->nVis[s] == 3) bit = 0x10u << s;
  ASSERT_NE(bit, 0u);
  DrlgLevel* level = Bordered(2, {{2, DrlgRect{432, 48, 32, 16}, 0}});
  OutdoorMarkExits(level);
  EXPECT_EQ(Picture(level, [&](i32 x, i32 y) {
              const bool slot = RoomFlags(level, x, y) & bit;
              const bool edge = Flags(level, x, y) & OUTDOOR_CELL_EDGE;
              return slot && edge ? 'S' : edge ? 'E' : slot ? '?' : '.';
            }),
            "....\n...S\n...S\n....\n");
  DrlgVertex interior{};
  interior.nX = 1;
  interior.nY = 1;
  EXPECT_EQ(OutdoorExitBitForCell(level, &interior), 0u);
  DrlgVertex left{};
  left.nX = 0;
  left.nY = 2;
  EXPECT_EQ(OutdoorExitBitForCell(level, &left), 0u);  // the probe meets no exit
}

TEST_F(OutdoorBorderExits, TheAlternateStyleRunsFromTheBottomLeftOverTheTop) {
  DrlgLevel* level = Bordered(5);
  OutdoorTagAltBorder(level);
  std::vector<u8> tags;
  const DrlgVertex* v = OutdoorGetInfo(level)->ptOutline;
  do {
    tags.push_back(v->bTag);
    v = v->ptNext;
  } while (v != OutdoorGetInfo(level)->ptOutline);
  EXPECT_EQ(tags, (std::vector<u8>{1, 1, 0, 0}));  // the left and the top sides
  EXPECT_TRUE(OutdoorGetFlags(level) & OUTDOOR_ALT_BORDER);
  // A neighbour on the left side stops the run where it starts.
  DrlgLevel* shared = Bordered(6, {{0, DrlgRect{368, 48, 32, 16}, 0}});
  OutdoorTagAltBorder(shared);
  v = OutdoorGetInfo(shared)->ptOutline;
  do {
    EXPECT_EQ(v->bTag, 0);
    v = v->ptNext;
  } while (v != OutdoorGetInfo(shared)->ptOutline);
  EXPECT_FALSE(OutdoorGetFlags(shared) & OUTDOOR_ALT_BORDER);
}

using OutdoorBorderCorners = OutdoorBorderKit;

TEST_F(OutdoorBorderCorners, DeadCornersAreBlockedUpToTheGridsEdge) {
  struct Case {
    const char* what;
    std::vector<std::pair<i32, i32>> edges;
    const char* picture;
  };
  const Case cases[] = {
      // Without edge cells every walk ends at the grid's edge.
      {"no edge at all", {}, "BBBB\nBBBB\nBBBB\nBBBB\n"},
      {"a corner cut off", {{1, 0}, {0, 1}, {1, 1}}, "BEBB\nEEBB\nBBBB\nBBBB\n"},
      {"edges at every corner", {{0, 0}, {3, 0}, {0, 3}, {3, 3}}, "E..E\n....\n....\nE..E\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrlgLevel* level = Bordered(2);
    for (const auto& [x, y] : c.edges)
      DrlgGridCellOp(&OutdoorGetInfo(level)->tCellFlagGrid, x, y, OUTDOOR_CELL_EDGE, GRID_OP_OR);
    OutdoorBlockDeadCorners(level);
    EXPECT_EQ(Picture(level, [&](i32 x, i32 y) {
                const u32 f = Flags(level, x, y);
                return (f & OUTDOOR_CELL_EDGE) ? 'E' : (f & OUTDOOR_CELL_BLOCKED) ? 'B' : '.';
              }),
              c.picture);
  }
}

}  // namespace
