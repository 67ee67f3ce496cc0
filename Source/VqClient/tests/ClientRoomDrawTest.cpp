// The world view's drawing passes: fades and hides, a wall's light samples,
// the light grids of floors and roofs, and what each pass hands the renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/GAME/RoomDraw.h"
#include "VqClient/GAME/View.h"
#include "VqClient/GAME/Wall2.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DRLG/DrlgTiles.h"
#include "VqCommon/DRLG/RoomTile.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// One renderer call as a recorder saw it. The recorders fill only what their entry point receives:
// wall draws leave the grid empty, floor draws leave the samples empty, and a blended draw leaves
// both empty. DrawTile gets no alpha, so 255 is recorded for it, and a blended draw keeps its
// blend value in the alpha field.
struct Call {
  std::string name;
  const TileHandle* tile;
  i32 x, y;
  u32 alpha;
  std::vector<u32> lights;           // a wall's six samples
  std::vector<LightGridEntry> grid;  // a floor block's 64 entries
};
// Global because the renderer table takes plain functions, which have no fixture to write to. The
// order of the entries is the order of drawing, which several tests check by index.
std::vector<Call> gCalls;

u32 NoteTile(TileHandle* t, i32 x, i32 y, const u32* lights, u32) {
  gCalls.push_back({"DrawTile", t, x, y, 255, std::vector<u32>(lights, lights + 6), {}});
  return 1;
}
u32 NoteTileAlpha(TileHandle* t, i32 x, i32 y, const u32* lights, u32, u8 alpha) {
  gCalls.push_back({"DrawTileAlpha", t, x, y, alpha, std::vector<u32>(lights, lights + 6), {}});
  return 1;
}
u32 NoteBlended(TileHandle* t, i32 x, i32 y, u8 blend, u32) {
  gCalls.push_back({"DrawTileBlended", t, x, y, blend, {}, {}});
  return 1;
}
// The 64 entries are copied during the call, so a test can compare them later whatever the drawing
// code does with its grid afterwards.
u32 NoteFloor(TileHandle* t, const void* grid, i32 x, i32 y, i32, i32, u8 alpha, u32, u32) {
  const auto* g = static_cast<const LightGridEntry*>(grid);
  gCalls.push_back({"DrawFloorBlock", t, x, y, alpha, {}, std::vector<LightGridEntry>(g, g + 64)});
  return 1;
}

// A tile image of only the record fields the drawing reads.
struct Image {
  // Starts zeroed, so a field that a test does not set reads as 0.
  u8 record[TILE_RECORD_SIZE] = {};
  TileHandle handle{};
  Image(u32 direction, u16 flags, u16 roofHeight = 0) {
    // The handle points into this same object. An Image must therefore stay where it was built: a
    // copy's handle would still point at the first one's record.
    handle.record = record;
    std::memcpy(record + TILE_DIRECTION, &direction, 4);
    std::memcpy(record + TILE_HEIGHT_OFFSET, &roofHeight, 2);
    std::memcpy(record + TILE_FLAGS, &flags, 2);
  }
};

// The light map's cell (c, r) holds intensity c + 48 r (mod 256).
u8 CellLight(i32 c, i32 r) { return static_cast<u8>(c + 48 * r); }

class ClientRoomDraw : public testing::Test {
 protected:
  void SetUp() override {
    // A copy of the memory renderer's table, so that replacing four entries leaves the shared one
    // as it was. The other entries keep the memory renderer's functions.
    m_table = *vqgfxtest::MemoryRenderer();
    m_table.DrawTile = NoteTile;
    m_table.DrawTileAlpha = NoteTileAlpha;
    m_table.DrawTileBlended = NoteBlended;
    m_table.DrawFloorBlock = NoteFloor;
    vqgfxtest::InstallRenderer(1, &m_table);
    ASSERT_TRUE(VqGfxSelectRenderer(1));
    gCalls.clear();
    LightMapInit(nullptr);
    LightMapClear();
    // With the origin at 0 a light-map cell has the same numbers as its square, which lets the
    // tests pass square numbers straight to CellLight.
    LightMapSetOrigin(0, 0);
    for (i32 r = 0; r < LIGHT_GRID_SIZE; ++r)
      for (i32 c = 0; c < LIGHT_GRID_SIZE; ++c) {
        LightCell* cell = LightMapCell(c, r);
        cell->intensity = CellLight(c, r);
        // One value for all three colours, so only the intensity tells cells apart. Intensities
        // repeat every 16 rows, because 48 * 16 is a multiple of 256.
        cell->red = cell->green = cell->blue = 200;
      }
    m_view = static_cast<ClientView*>(MEM_ALLOC(sizeof(ClientView)));
    // The pool hands out raw memory and no constructor runs. The zeroes give the view offsets of 0
    // until a test sets them.
    std::memset(m_view, 0, sizeof(*m_view));
    DrawListInit(m_view);
    m_view->screen = ViewRect{0, 0, 640, 480};
    m_view->draw = ViewRect{-80, -80, 720, 433};
    DrawListSizeGrid(m_view);
    // Must follow DrawListSizeGrid, as both the cell pointer and the count are read from the list
    // here.
    std::memset(m_view->drawList.cells, 0, sizeof(DrawListCell) * m_view->drawList.cellsAllocated);
  }
  void TearDown() override {
    // The list lives inside the view, so its own memory goes first and the view after it.
    DrawListFree(m_view);
    MEM_FREE(m_view);
    LightMapClear();
    VqGfxSetLightQuality(0);
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
  }
  DrawListCell& Cell(u32 k) { return m_view->drawList.cells[k]; }
  RendererInterface m_table{};
  ClientView* m_view = nullptr;
};

DrlgTile Tile(TileHandle* image, u32 layer, i32 x = 100, i32 y = 100) {
  DrlgTile t{};
  t.ptTile = image;
  // Puts the layer number in the layer field of the flags. Layer 3 gives 0xC000, and layer 0
  // leaves the field empty, which the wall pass and the early pass treat differently.
  t.dwFlags = layer * DRLGTILE_LAYER_UNIT;
  // DrlgTile{} would leave alpha 0. Full alpha is the starting point, and tests lower it where
  // they want the alpha path.
  t.bAlpha = 255;
  t.nScreenX = x;
  t.nScreenY = y;
  return t;
}

}  // namespace

TEST(ClientRoomFade, FadeAndHideSteps) {
  constexpr u32 end = 50000;
  // A fade lasts 500 ms and ends at `end`, so `end - 1` is 499 ms in: -127 * 499 / 500 truncates
  // to -126, and 255 - 126 is 129, one short of the target. At `end` itself the fade is already
  // over. A fade that arrives at 0 sets ROOMTILE_NOT_DRAWN, while WALLFADE_HIDE_AT_END alone
  // leaves the alpha at 255 and sets DRLGTILE_HIDDEN.
  const struct {
    u8 fade, from, to;
    u32 now, software;
    u8 alpha, fadeAfter;
    u32 flagsAfter;
  } cases[] = {
      {WALLFADE_FADING, 255, 128, end - 250, 0, 192, WALLFADE_FADING, 0},  // 255 + (-127 * 250) / 500
      {WALLFADE_FADING, 255, 128, end - 250, 1, 128, 0, 0},               // software: at once
      {WALLFADE_FADING, 128, 255, end, 0, 255, 0, 0},
      {WALLFADE_FADING, 128, 0, end + 1, 0, 0, 0, ROOMTILE_NOT_DRAWN},
      {WALLFADE_FADING | WALLFADE_HIDE_AT_END, 255, 128, end - 1, 0, 129, WALLFADE_FADING | WALLFADE_HIDE_AT_END, 0},
      {WALLFADE_HIDE_AT_END, 0, 0, end, 0, 255, 0, DRLGTILE_HIDDEN},
  };
  for (const auto& c : cases) {
    DrlgTile t{};
    t.bAlpha = 255;
    t.bWallFade = c.fade;
    t.bWallFadeFrom = c.from;
    t.bWallFadeTo = c.to;
    t.dwWallFadeEnd = end;
    RoomTileFadeStep(&t, c.now, c.software);
    EXPECT_EQ(t.bAlpha, c.alpha) << int(c.from) << "->" << int(c.to) << " at " << c.now;
    EXPECT_EQ(t.bWallFade, c.fadeAfter);
    EXPECT_EQ(t.dwFlags, c.flagsAfter);
  }
  // Alpha back above 0 draws the tile again.
  DrlgTile t{};
  t.dwFlags = ROOMTILE_NOT_DRAWN;
  t.bWallFade = WALLFADE_FADING;
  t.bWallFadeTo = 10;
  RoomTileFadeStep(&t, 1, 1);
  EXPECT_EQ(t.dwFlags, 0u);
}

// The node's position 160 is square 20, at eight units a square. In the table the unfaded walls
// with a line of samples take it two squares to the high side (22) and the faded ones two squares
// to the low side (18). Directions 3 and 4 run diagonally across the corner, and direction 5 takes
// its samples from the node's own square.
TEST_F(ClientRoomDraw, WallSamplesFollowTheDirectionAndTheFadeState) {
  const struct {
    u32 direction;
    u8 fade;
    i32 first[2], last[2];  // squares of samples 0 and 5 from the node's square (20, 20)
  } cases[] = {
      {1, 0, {22, 25}, {22, 15}}, {6, WALLFADE_FADED, {18, 25}, {18, 15}}, {2, 0, {15, 22}, {25, 22}},
      {7, WALLFADE_FADED, {15, 18}, {25, 18}}, {3, 0, {22, 25}, {25, 22}}, {4, WALLFADE_FADED, {15, 18}, {18, 15}},
      {5, 0, {20, 20}, {20, 20}},
  };
  for (const auto& c : cases) {
    Image image(c.direction, 0);
    DrlgTile t = Tile(&image.handle, 1);
    t.bWallFade = c.fade;
    u32 samples[6] = {};
    ASSERT_EQ(RoomWallLightSamples(&t, 160, 160, samples), 6u) << c.direction;
    // A sample packs intensity in the low byte and the three colours above it. For direction 1 the
    // first cell is (22, 25): 22 + 48 * 25 = 1222, which is 198 mod 256. The last, (22, 15), gives
    // 230.
    EXPECT_EQ(samples[0], CellLight(c.first[0], c.first[1]) | 200u << 8 | 200u << 16 | 200u << 24) << c.direction;
    EXPECT_EQ(samples[5] & 0xFF, CellLight(c.last[0], c.last[1])) << c.direction;
  }
  // Directions without wall samples return 0 and must leave the caller's array alone, which the
  // sevens show.
  for (u32 none : {0u, 10u}) {
    Image image(none, 0);
    DrlgTile t = Tile(&image.handle, 1);
    u32 samples[6] = {7, 7, 7, 7, 7, 7};
    EXPECT_EQ(RoomWallLightSamples(&t, 160, 160, samples), 0u);
    EXPECT_EQ(samples[0], 7u);
  }
}

TEST_F(ClientRoomDraw, FloorBlocksTakeTheLightMapUnlessTheirImageIsFullyLit) {
  Image plain(0, 0), bright(0, 0x100), skipped(0, 0);
  const u32 skip = 1;
  // A nonzero word at TILE_SPARE keeps the floor tile from being drawn, and from being marked as
  // drawn.
  std::memcpy(skipped.record + TILE_SPARE, &skip, 4);
  FloorDrawContext context{};
  context.view = m_view;
  DrlgTile a = Tile(&plain.handle, 1), b = Tile(&bright.handle, 1), c = Tile(&skipped.handle, 1),
           hidden = Tile(&plain.handle, 1), off = Tile(&plain.handle, 1), outside = Tile(&plain.handle, 1);
  hidden.dwFlags |= DRLGTILE_HIDDEN;
  off.dwFlags |= ROOMTILE_NOT_DRAWN;
  RoomDrawFloorTile(&context, &a, 0, 10, 20, 10, 12);
  RoomDrawFloorTile(&context, &b, 0, 10, 20, 10, 12);
  RoomDrawFloorTile(&context, &c, 0, 10, 20, 10, 12);
  RoomDrawFloorTile(&context, &hidden, 0, 10, 20, 10, 12);
  RoomDrawFloorTile(&context, &off, 0, 10, 20, 10, 12);
  RoomDrawFloorTile(&context, &outside, 0, 720, 20, 10, 12);  // the clip's right edge is out
  // Only the plain and the bright tile get through, in that order, so call 0 is the plain one and
  // call 1 the bright one.
  ASSERT_EQ(gCalls.size(), 2u);
  for (u32 r = 0; r < 8; ++r)
    for (u32 col = 0; col < 8; ++col) {
      // The 8 by 8 block starts one square before the tile on both axes: a tile at (10, 12) covers
      // squares 9 to 16 by 11 to 18. Its first entry is CellLight(9, 11) = 537, or 25 mod 256.
      EXPECT_EQ(gCalls[0].grid[r * 8 + col].intensity, CellLight(9 + static_cast<i32>(col), 11 + static_cast<i32>(r)));
      EXPECT_EQ(gCalls[1].grid[r * 8 + col].intensity, 255);
      EXPECT_EQ(gCalls[1].grid[r * 8 + col].blue, 255);
    }
  EXPECT_EQ(a.dwFlags & ROOMTILE_DRAWN, ROOMTILE_DRAWN);
  EXPECT_EQ(c.dwFlags & ROOMTILE_DRAWN, 0u);
}

TEST_F(ClientRoomDraw, VertexGridsPlaceTheirCornersAndCanFillOnlyTheFour) {
  // Six points a side, the corners of a tile of five by five squares.
  LightGridEntry grid[36];
  for (u32 corners : {0u, 1u}) {
    // A known pattern, so that entries the corner-only fill must not touch can be recognised. It
    // is laid anew for each round, or the full fill's values would remain.
    std::memset(grid, 0xAB, sizeof(grid));
    LightGridFillVertices(grid, 300, 100, 10, 12, 0, 0, corners);
    for (u32 r = 0; r < 6; ++r)
      for (u32 c = 0; c < 6; ++c) {
        const LightGridEntry& e = grid[r * 6 + c];
        const bool corner = (r == 0 || r == 5) && (c == 0 || c == 5);
        if (corners && !corner) {
          EXPECT_EQ(e.intensity, 0xAB) << r << "," << c;
          continue;
        }
        EXPECT_EQ(e.intensity, CellLight(10 + static_cast<i32>(c), 12 + static_cast<i32>(r)));
        // A step along c moves the point 16 right and 8 down, a step along r 16 left and 8 down.
        // Point (5, 0) thus lies at (380, 140), and (5, 5) straight below the start at (300, 180).
        EXPECT_EQ(e.x, 300 + (static_cast<i32>(c) - static_cast<i32>(r)) * 16);
        EXPECT_EQ(e.y, 100 + static_cast<i32>(c + r) * 8);
      }
  }
  // A side panel moves the points by a quarter of the screen.
  LightGridFillVerticesBright(grid, 300, 100, 1);
  EXPECT_EQ(grid[0].x, 300 - 160);
  LightGridFillVerticesBright(grid, 300, 100, 2);
  EXPECT_EQ(grid[0].x, 300 + 160);
  EXPECT_EQ(grid[35].intensity, 255);
}

// All five tiles share one cell, so what is drawn depends on each tile's own flags, alpha and
// orientation and not on its place in the grid.
TEST_F(ClientRoomDraw, WallPassDrawsLayeredWallsByAlphaAndSkipsHiddenOnesAndRoofs) {
  Image image(1, 0);
  DrlgTile opaque = Tile(&image.handle, 1, 200, 150), faded = Tile(&image.handle, 2), gone = Tile(&image.handle, 1),
           flat = Tile(&image.handle, 0), roof = Tile(&image.handle, 1);
  faded.bAlpha = 128;
  gone.dwFlags |= ROOMTILE_NOT_DRAWN;
  roof.nOrientation = WALL_ORIENT_ROOF;
  m_view->offsetX = 50;
  m_view->offsetY = 30;
  ViewDrawList& list = m_view->drawList;
  for (DrlgTile* t : {&opaque, &faded, &gone, &flat, &roof}) DrawListAddWall(&list, t, &Cell(0), 0, 0);
  // The same list is drawn twice: two visible walls over two frames make four calls. A tile marked
  // ROOMTILE_DRAWN by the first frame must still be drawn in the second.
  for (int frame = 0; frame < 2; ++frame) RoomDrawWallsAndUnits(m_view);
  ASSERT_EQ(gCalls.size(), 4u) << "the roof is skipped, not drawn or fatal";
  EXPECT_EQ(gCalls[0].name, "DrawTile");
  // The view's offset is taken off the tile's screen point: 200 - 50 and 150 - 30.
  EXPECT_EQ(gCalls[0].x, 150);
  EXPECT_EQ(gCalls[0].y, 120);
  EXPECT_EQ(gCalls[1].name, "DrawTileAlpha");
  EXPECT_EQ(gCalls[1].alpha, 128u);
  EXPECT_EQ(opaque.dwFlags & ROOMTILE_DRAWN, ROOMTILE_DRAWN);
  EXPECT_EQ(roof.dwFlags & ROOMTILE_DRAWN, 0u);

  // The early pass draws the wall without layer bits, and its flat tiles blended.
  gCalls.clear();
  DrlgTile shadow = Tile(&image.handle, 0);
  DrawListAddFlatTile(&list, &shadow, &Cell(0), 0, 0);
  RoomDrawEarlyNodes(m_view);
  // The flat tile comes first and the layerless wall second. The layered walls in the same cell
  // are left to the wall pass.
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].name, "DrawTileBlended");
  // This is the blend value handed to DrawTileBlended, not an opacity.
  EXPECT_EQ(gCalls[0].alpha, 4u);
  EXPECT_EQ(gCalls[1].name, "DrawTile");
  EXPECT_EQ(flat.dwFlags & ROOMTILE_DRAWN, ROOMTILE_DRAWN);
  // The call is expected to end the program. The death test runs it in a child process, so the
  // list here is unchanged.
  EXPECT_DEATH(RoomDrawCellWalls(&Cell(0), 2, m_view), "");
}

// The roof pass takes a roof once for every L of 1 to 4 whose bits its layer
// field holds all of: the field 3 (0xC000) holds those of 1, 2 and 3.
TEST_F(ClientRoomDraw, RoofsDrawOnceForEveryLayerTheirFieldHolds) {
  Image low(0, 0), high(0, 0, 40);
  // Field 1 matches only layer 1, so `one` is drawn once. Field 3 matches layers 1, 2 and 3 but
  // not 4, so `three` is drawn three times.
  DrlgTile one = Tile(&low.handle, 1, 100, 200), three = Tile(&high.handle, 3, 100, 200), hidden = Tile(&low.handle, 2);
  hidden.dwFlags |= DRLGTILE_HIDDEN;
  three.bAlpha = 128;
  ViewDrawList& list = m_view->drawList;
  // `three` is added before `one`, yet `one` must come out first within layer 1. The node position
  // (80, 96) is square (10, 12), and entry 9 of a block is row 1, column 1, which falls on that
  // square.
  for (DrlgTile* t : {&three, &one, &hidden}) DrawListAddRoof(&list, t, &Cell(3), 80, 96);
  RoomDrawRoofs(m_view);
  ASSERT_EQ(gCalls.size(), 4u);
  EXPECT_EQ(gCalls[0].tile, &low.handle);
  for (u32 k = 1; k < 4; ++k) EXPECT_EQ(gCalls[k].tile, &high.handle) << k;
  // The tile's point (100, 200) lands 80 to the right and 80 up. The raised roof goes up by its
  // further 40, from 120 to 80.
  EXPECT_EQ(gCalls[0].x, 180);
  EXPECT_EQ(gCalls[0].y, 120);
  EXPECT_EQ(gCalls[1].y, 80) << "raised by its roof height";
  EXPECT_EQ(gCalls[1].alpha, 128u);
  // Light-map light of the node's square for a flat roof, the act's for a raised one.
  EXPECT_EQ(gCalls[0].grid[9].intensity, CellLight(10, 12));
  // The light map would give 10 + 48 * 12 = 586, or 74 mod 256, so 255 can't have come from it.
  EXPECT_EQ(gCalls[1].grid[9].intensity, 255);
}

// Edge tiles: a run of three beyond the drawn floors on each side the
// controlled unit comes near (30 and 25 squares, 33 and 23 with perspective),
// its start snapped to the tile grid, each at its own screen point.
TEST_F(ClientRoomDraw, EdgeTilesRunBeyondTheFloorsOnTheSidesTheUnitComesNear) {
  struct Square {
    i32 x, y;
    bool operator==(const Square&) const = default;
  };
  // The run starts one tile step of five beyond the floors, snapped down to a multiple of five. A
  // low limit of 71 gives 65 and 69 gives 60; a high limit of 124 gives 125. The unit's other
  // coordinate is snapped too, 103 to 100. On the low sides the run goes towards lower squares, on
  // the high sides towards higher ones. In the last case each minimum lies above its maximum,
  // which must draw nothing.
  const struct {
    const char* what;
    i32 perspective, ux, uy, minX, maxX, minY, maxY;
    std::vector<Square> drawn;
  } cases[] = {
      {"far from every side", 0, 100, 100, 60, 130, 60, 130, {}},
      {"near the low x side", 0, 100, 103, 71, 130, 60, 130, {{65, 100}, {65, 95}, {65, 90}}},
      {"31 from it: near only with perspective", 0, 100, 100, 69, 130, 60, 130, {}},
      {"31 from it, with perspective", 1, 100, 100, 69, 130, 60, 130, {{60, 100}, {60, 95}, {60, 90}}},
      {"24 from the high x side", 0, 100, 100, 60, 124, 60, 130, {{125, 100}, {125, 105}, {125, 110}}},
      {"24 from it, with perspective", 1, 100, 100, 60, 124, 60, 130, {}},
      {"near the low y side", 0, 102, 100, 60, 130, 75, 130, {{100, 70}, {95, 70}, {90, 70}}},
      {"near the high y side", 0, 100, 100, 60, 130, 60, 120, {{100, 125}, {105, 125}, {110, 125}}},
      {"no floor drawn", 0, 100, 100, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, {}},
  };
  Image image(0, 0);
  DrlgTile edge = Tile(&image.handle, 1);
  // Wide enough to clip nothing, so a missing edge tile can only come from the distance rule.
  m_view->draw = ViewRect{-100000, -100000, 100000, 100000};
  for (const auto& c : cases) {
    gCalls.clear();
    FloorDrawContext context{};
    context.view = m_view;
    context.drawEdges = 1;
    context.perspective = c.perspective;
    // Two different offsets of opposite sign, so swapped axes or a wrong sign would show.
    context.offsetX = 7;
    context.offsetY = -9;
    context.minX = c.minX;
    context.maxX = c.maxX;
    context.minY = c.minY;
    context.maxY = c.maxY;
    RoomDrawEdgeTiles(&context, &edge, c.ux, c.uy);
    std::vector<Square> drawn;
    for (const Call& call : gCalls) {
      ASSERT_EQ(call.name, "DrawFloorBlock") << c.what;
      // Back from the screen point to the square: x = (gx - gy - 5) * 16 + 7, y = (gx + gy + 5) * 8 + 40 - 9.
      const i32 d = (call.x - 7) / 16 + 5, s = (call.y + 9 - 40) / 8 - 5;
      // Here d is gx - gy and s is gx + gy. Square (65, 100) is drawn at (-633, 1391), which gives
      // d = -35 and s = 165, and so 65 and 100 again.
      drawn.push_back({(s + d) / 2, (s - d) / 2});
      // The divisions above drop remainders, so a point slightly off the grid could still yield
      // the right square. Projecting the square forward again catches that for x.
      EXPECT_EQ(call.x, (drawn.back().x - drawn.back().y - 5) * 16 + 7) << c.what;
    }
    EXPECT_EQ(drawn, c.drawn) << c.what;
  }
}

TEST(ClientRoomEdges, OnlyLevelsThatAskDrawEdgesAndOnlyAtResolutionTwoWithNoPanel) {
  LevelsRecord asks{}, plain{};
  asks.nDrawEdges = 1;
  // The level must ask, the shift must be 0 and the resolution must be 2, all at once. Each row
  // that fails breaks one of these, and a null level counts as one that does not ask.
  const struct {
    const LevelsRecord* level;
    i32 shift, resolution;
    u32 wanted;
  } cases[] = {
      {&asks, 0, 2, 1}, {&asks, 0, 1, 0}, {&asks, 1, 2, 0}, {&asks, 2, 2, 0}, {&asks, 3, 2, 0},
      {&plain, 0, 2, 0}, {nullptr, 0, 2, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RoomDrawEdgesWanted(c.level, c.shift, c.resolution), c.wanted)
        << (c.level == &asks) << " shift " << c.shift << " res " << c.resolution;
}
