// The renderer's tiles and floors on the layer's recording backend: tile
// textures and their slots, the screen-space view with the side panels, the
// blends, perspective meshes with the panel's shift, file bytes that draw
// nothing, and floors lit at their corners or at every vertex.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "D3DFixture.h"

namespace {

using ::testing::HasSubstr;
using d3dtest::r;

// Builds tiles from block offsets: a wall has one block for each pair in the list, a floor a
// single block at the origin.
struct Tile : vqtest::GfxTile {
  using GfxTile::GfxTile;
  static Tile Wall(std::vector<std::pair<i16, i16>> at, u32 type = 1) { return Tile(std::move(at), type, kWall); }
  static Tile Floor(u16 format = BLOCK_FORMAT_8BIT, u8 pixel = 5) { return Tile({{0, 0}}, 0, format, pixel); }
};

const u32 kWhite[6] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};

// The texels of a pool's item, row by row.
std::vector<u16> Texels(D3DTextureCache& cache, i16 index, u32 width, u32 height) {
  // Item indices are one-based, as in the tile's own slots, so 0 must not be passed here.
  std::vector<u16> out;
  PlatD3DSurface* s = cache.tItems[index - 1].surface;
  PlatD3DSurfaceDesc d;
  // EXPECT is used because the ASSERT macros return without a value and cannot stand in a function
  // that returns a vector.
  EXPECT_EQ(PlatD3DLock(s, &d, DDLOCK_WAIT | DDLOCK_READONLY), D3D_OK);
  // Rows are stepped by the pitch, which may be wider than the texels asked for.
  for (u32 y = 0; y < height; ++y)
    for (u32 x = 0; x < width; ++x) out.push_back(static_cast<const u16*>(d.surface)[y * (d.pitch / 2) + x]);
  PlatD3DUnlock(s);
  return out;
}

// Makes 36 records of 12 bytes: four light bytes at 255, then x and y. Columns step by (16, 8) and
// rows by (-16, 8), which forms a diamond: vertex 0 is at (100, 100), 5 at (180, 140), 35 at (100,
// 180) and 30 at (20, 140).
std::vector<u8> Grid() {
  std::vector<u8> g(36 * 12, 0);
  for (u32 e = 0; e < 36; ++e) {
    std::memset(&g[e * 12], 255, 4);
    KStore32(&g[e * 12 + 4], 100 + 16 * (e % 6) - 16 * (e / 6));
    KStore32(&g[e * 12 + 8], 100 + 8 * (e % 6) + 8 * (e / 6));
  }
  return g;
}

class D3DTile : public d3dtest::D3DRendererTest {};
class D3DWall : public d3dtest::D3DRendererTest {};
class D3DFloor : public d3dtest::D3DRendererTest {};

// A transparent texel is 0, and three sources must give it: texels that no block covers, pixels of
// colour 0, and wall rows that hold no run.
TEST_F(D3DTile, FloorAndBlockTexturesKeepBlackAndTheClearTransparent) {
  const std::vector<u8> g = Grid();
  Tile clear = Tile::Floor(0);
  ASSERT_EQ(r->DrawFloorBlock(&clear.handle, g.data(), 0, 0, 0, 0, 255, 0, 0), 1u);
  for (u16 t : Texels(gtD3DFloorCache, clear.FloorIndex(), 256, 128)) ASSERT_EQ(t, 0) << "no block has pixels";
  Tile black = Tile::Floor(BLOCK_FORMAT_8BIT, 0);
  ASSERT_EQ(r->DrawFloorBlock(&black.handle, g.data(), 0, 0, 0, 0, 255, 0, 0), 1u);
  ASSERT_EQ(Direct3DPaletteTexel(0), 0);
  const std::vector<u16> bt = Texels(gtD3DFloorCache, black.FloorIndex(), 256, 128);
  for (size_t i = 0; i < bt.size(); ++i) ASSERT_EQ(bt[i], 0) << "black floor pixels " << i;
  Tile grey = Tile::Floor();
  ASSERT_EQ(r->DrawFloorBlock(&grey.handle, g.data(), 0, 0, 0, 0, 255, 0, 0), 1u);
  EXPECT_EQ(Texels(gtD3DFloorCache, grey.FloorIndex(), 256, 128)[7 * 256 + 16], Direct3DPaletteTexel(5));
  // A wall block whose first row is only the pair (0, 0), its others black then colour 5.
  std::vector<u8> runs = {0, 0};
  // A run is a skip, a count and then that many pixels, and the pair (0, 0) ends the row. {0, 2,
  // 0, 5} therefore writes colours 0 and 5 at columns 0 and 1, which are texels 32 and 33 in the
  // second row.
  for (int row = 1; row < 32; ++row) runs.insert(runs.end(), {0, 2, 0, 5, 0, 0});
  Tile wall({{0, -32}}, 1, BLOCK_FORMAT_8BIT | BLOCK_FORMAT_WALL, 5, runs);
  ASSERT_EQ(r->DrawTile(&wall.handle, 100, 100, kWhite, 0), 1u);
  const std::vector<u16> t = Texels(gtD3DSubtileCache, wall.BlockIndex(0), 32, 32);
  for (u32 x = 0; x < 32; ++x) EXPECT_EQ(t[x], 0) << "the (0, 0) row stays clear";
  EXPECT_EQ(t[32], 0) << "black is transparent";
  EXPECT_EQ(t[33], Direct3DPaletteTexel(5));
}

// A floor takes one slot for the whole tile and a wall one slot for each block. The slot index
// kept in the tile makes the second draw find its texture, and the release has to clear it along
// with the cache's count, or a later draw would use a freed slot.
TEST_F(D3DTile, ASecondBindTouchesAndTheReleaseFreesTheSlots) {
  const std::vector<u8> g = Grid();
  Tile floor = Tile::Floor();
  r->DrawFloorBlock(&floor.handle, g.data(), 0, 0, 0, 0, 255, 0, 0);
  r->DrawFloorBlock(&floor.handle, g.data(), 0, 0, 0, 0, 255, 0, 0);
  EXPECT_EQ(Count("LoadTexture"), 1u) << "one slot filled once";
  EXPECT_EQ(gtD3DFloorCache.nNumItems, 1);
  Tile wall = Tile::Wall({{0, -32}, {32, -32}});
  r->DrawTile(&wall.handle, 100, 100, kWhite, 0);
  EXPECT_EQ(gtD3DSubtileCache.nNumItems, 2);
  Direct3DReleaseTileTextures(&floor.handle);
  Direct3DReleaseTileTextures(&wall.handle);
  EXPECT_EQ(floor.FloorIndex(), 0);
  EXPECT_EQ(wall.BlockIndex(0), 0);
  EXPECT_EQ(wall.BlockIndex(1), 0);
  EXPECT_EQ(gtD3DFloorCache.nNumItems, 0);
  EXPECT_EQ(gtD3DSubtileCache.nNumItems, 0);
}

// A block that starts at column 240 would run past the 256-texel width. It is logged and skipped,
// while the floor itself is still drawn with a texture that stays clear.
TEST_F(D3DTile, FloorBlocksOutsideTheTextureAreLeftOut) {
  const std::vector<u8> g = Grid();
  Tile outside({{240, 0}}, 0, BLOCK_FORMAT_8BIT);
  EXPECT_THAT(Logged([&] { EXPECT_EQ(r->DrawFloorBlock(&outside.handle, g.data(), 0, 0, 0, 0, 255, 0, 0), 1u); }),
              HasSubstr("outside the texture"));
  for (u16 t : Texels(gtD3DFloorCache, outside.FloorIndex(), 256, 128)) ASSERT_EQ(t, 0);
}

TEST_F(D3DWall, ScreenBlocksStayLeftOfThePanelAndAboveTheControls) {
  struct C {
    u32 panel;
    i32 x, y;
    bool drawn;
  };
  // The block's left edge at x, its bottom edge at y.
  for (const C& c : {C{1, 319, 100, true}, C{1, 320, 100, false}, C{0, 320, 100, true}, C{2, 287, 100, false},
                     C{2, 288, 100, true}, C{0, 100, 480 - 16, true}, C{0, 100, 480 - 15, false},
                     C{0, -32, 100, true}, C{0, -33, 100, false}}) {
    Tile wall = Tile::Wall({{0, -32}});
    PlatD3DClearLog();
    // Unlike the image calls, a tile call answers 0 when nothing of it was drawn.
    EXPECT_EQ(r->DrawTile(&wall.handle, c.x, c.y, kWhite, c.panel), c.drawn ? 1u : 0u)
        << c.panel << " " << c.x << " " << c.y;
    EXPECT_EQ(Draws().size(), c.drawn ? 1u : 0u);
  }
}

// The setting is read at each draw, so the same tile changes from opaque to alpha 192 without
// being bound again. DrawTileAlpha decides by its own argument: 128 blends, 255 turns blending
// off.
TEST_F(D3DWall, BlendedTilesAreOpaqueWithoutBlendedShadows) {
  Tile wall = Tile::Wall({{0, -32}});
  m_settings.blendedShadows = 0;
  ASSERT_EQ(r->DrawTileBlended(&wall.handle, 100, 100, 255, 0), 1u);
  EXPECT_EQ(Draws().back().blendEnable, 0u);
  EXPECT_EQ(Draws().back().vertices[0].diffuse >> 24, 255u);
  m_settings.blendedShadows = 1;
  ASSERT_EQ(r->DrawTileBlended(&wall.handle, 100, 100, 255, 0), 1u);
  EXPECT_EQ(Draws().back().blendEnable, 1u);
  EXPECT_EQ(Draws().back().vertices[0].diffuse >> 24, 192u);
  ASSERT_EQ(r->DrawTileAlpha(&wall.handle, 100, 100, kWhite, 0, 128), 1u);
  EXPECT_EQ(Draws().back().blendEnable, 1u);
  ASSERT_EQ(r->DrawTileAlpha(&wall.handle, 100, 100, kWhite, 0, 255), 1u);
  EXPECT_EQ(Draws().back().blendEnable, 0u);
}

TEST_F(D3DWall, ThePanelShiftsEveryProjectedVertexAQuarterOfTheWidth) {
  // The fixture has already opened the 640 x 480 display, so it must be shut down before another
  // size is opened.
  r->Shutdown();
  Open(2);  // 800 x 600
  m_settings.perspectiveOn = 1;
  r->PerspectiveSetCenter(0, 0);
  for (bool wall : {true, false}) {
    Tile tile = Tile::Wall({{0, -32}, {64, -64}});
    PlatD3DClearLog();
    const u32 drawn = wall ? r->DrawTile(&tile.handle, 0, 0, kWhite, 0) : r->DrawTileBlended(&tile.handle, 0, 0, 255, 0);
    ASSERT_EQ(drawn, 1u);
    // This has to be a copy: Draws() refers to the recorder's own list, which the next clear
    // empties.
    const std::vector<PlatD3DDrawn> plain = Draws();
    PlatD3DClearLog();
    const u32 shifted = wall ? r->DrawTile(&tile.handle, 0, 0, kWhite, 2) : r->DrawTileBlended(&tile.handle, 0, 0, 255, 2);
    ASSERT_EQ(shifted, 1u);
    ASSERT_EQ(Draws().size(), plain.size());
    for (size_t d = 0; d < plain.size(); ++d) {
      EXPECT_EQ(Draws()[d].type, static_cast<u32>(D3DPT_TRIANGLESTRIP));
      ASSERT_EQ(Draws()[d].vertices.size(), 22u) << "the 22-index strip";
      // A quarter of 800 is 200, and the shift must be the same for each vertex, or the mesh would
      // be distorted instead of moved.
      for (size_t v = 0; v < 22; ++v) EXPECT_EQ(Draws()[d].vertices[v].x - plain[d].vertices[v].x, 200.0f);
    }
  }
}

TEST_F(D3DWall, WallTypesAndColumnsPastTheGeometryDrawNothing) {
  m_settings.perspectiveOn = 1;
  r->PerspectiveSetCenter(0, 0);
  // The column is the block's offset divided by 32, so 160 gives column 5.
  Tile column5 = Tile::Wall({{160, -32}});
  EXPECT_THAT(Logged([&] { EXPECT_EQ(r->DrawTile(&column5.handle, 0, 0, kWhite, 0), 0u); }), HasSubstr("column 5"));
  Tile type10 = Tile::Wall({{0, -32}}, 10);
  EXPECT_THAT(Logged([&] { EXPECT_EQ(r->DrawTile(&type10.handle, 0, 0, kWhite, 0), 0u); }), HasSubstr("wall type 10"));
  EXPECT_TRUE(Draws().empty());
  // The limits belong to the perspective geometry alone; the same tile is accepted once the flat
  // view is back.
  m_settings.perspectiveOn = 0;
  EXPECT_EQ(r->DrawTile(&column5.handle, 100, 100, kWhite, 0), 1u) << "flat blocks read the nearest column's lights";
}

TEST_F(D3DFloor, LightQualityLightsTheCornersOrAllThirtySixVertices) {
  const std::vector<u8> g = Grid();
  Tile floor = Tile::Floor();
  m_settings.lightQuality = 1;
  ASSERT_EQ(r->DrawFloorBlock(&floor.handle, g.data(), 0, 0, 0, 0, 255, 0, 0), 1u);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].type, static_cast<u32>(D3DPT_TRIANGLEFAN));
  ASSERT_EQ(Draws()[0].vertices.size(), 4u);
  // The fan's second vertex is grid vertex 5, whose x is 100 + 16 * 5 = 180.
  EXPECT_EQ(Draws()[0].vertices[1].x, 100.0f + 16 * 5) << "the corners 0, 5, 35, 30";
  PlatD3DClearLog();
  m_settings.lightQuality = 0;
  ASSERT_EQ(r->DrawFloorBlock(&floor.handle, g.data(), 0, 0, 0, 0, 128, 0, 1), 1u);
  // Lighting at each vertex needs a strip for each row of cells, and a strip joins two rows of six
  // vertices, hence 12.
  ASSERT_EQ(Draws().size(), 5u) << "five rows of five cells";
  for (const PlatD3DDrawn& d : Draws()) {
    EXPECT_EQ(d.type, static_cast<u32>(D3DPT_TRIANGLESTRIP));
    EXPECT_EQ(d.vertices.size(), 12u);
    EXPECT_EQ(d.blendEnable, 1u);
    EXPECT_EQ(d.vertices[0].diffuse >> 24, 128u);
  }
  EXPECT_EQ(PlatD3DGetTextureStageState(gD3DDrawDevice, 0, D3DTSS_MAGFILTER), static_cast<u32>(D3DTFG_LINEAR));
}

}  // namespace
