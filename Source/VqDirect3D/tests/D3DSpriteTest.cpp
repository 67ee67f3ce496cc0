// The renderer's images on the layer's recording backend: texture sizes and
// pools, re-decoding by colour map, the brightened entry, the vertex colour
// and blend of each draw, the vertex ring, row bands, the clip, perspective
// images and the projection's numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "D3DFixture.h"

namespace {

using d3dtest::Cel;
using d3dtest::r;

class D3DSprite : public d3dtest::D3DRendererTest {};

// The cache type counts from 1 for the 256 texture through 2 for 128 to 3 for 32. The larger side
// of the frame decides, and there is no 64 step, so 33 x 20 already lands in a 128 texture.
TEST_F(D3DSprite, FramesGetTheSmallestSquareTextureThatHoldsThem) {
  struct C {
    u32 w, h;
    u32 type;  // 0: not drawn
    u32 side;
  };
  // The sizes sit on both sides of each limit and on both axes: 20 x 129 leaves the 128 pool by
  // its height alone. Past 256 the call still answers 1 but draws nothing.
  for (const C& c : {C{32, 32, 3, 32}, C{33, 20, 2, 128}, C{128, 128, 2, 128}, C{20, 129, 1, 256},
                     C{256, 256, 1, 256}, C{257, 10, 0, 0}, C{10, 257, 0, 0}}) {
    Cel cel(c.w, c.h);
    PlatD3DClearLog();
    EXPECT_EQ(r->DrawImage(&cel.context, 300, 300, 0xFFFFFFFFu, 5, nullptr), 1u) << c.w << " x " << c.h;
    if (!c.type) {
      EXPECT_TRUE(Draws().empty()) << c.w << " x " << c.h;
      continue;
    }
    ASSERT_EQ(Draws().size(), 1u) << c.w << " x " << c.h;
    EXPECT_EQ(cel.Entry(1).first, c.type) << c.w << " x " << c.h;
    // The type in the entry is one-based while the cache array starts at zero, hence the minus
    // one.
    EXPECT_EQ(gtD3DSpriteCaches[c.type - 1].width, c.side);
    EXPECT_EQ(Extent(Draws()[0], false, true) - Extent(Draws()[0], false, false), static_cast<float>(c.w))
        << "the quad covers the frame's texels";
    // Texture coordinates are fractions of the texture's side, not of the frame: a width of 33 in
    // a 128 texture ends at 33 / 128, about 0.258.
    EXPECT_FLOAT_EQ(Draws()[0].vertices[2].u, static_cast<float>(c.w) / c.side);
    // The quad's lower edge is exclusive, so an anchor at 300 gives an edge at 301 and row 300 is
    // still covered.
    EXPECT_EQ(Extent(Draws()[0], true, true), 301.0f) << "the frame's bottom row on the anchor's line";
  }
}

// The item holds one decoding at a time, so alternating between two maps loads the texture on each
// change: one load for m_map, none for the repeat, then one for the other map and one for m_map
// again, three together.
TEST_F(D3DSprite, AColourMapChangeDecodesTheSameItemAgainAndShadowsNever) {
  Cel cel(20, 20);
  u8 other[256];
  for (int i = 0; i < 256; ++i) other[i] = static_cast<u8>(i);
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, m_map);
  const auto first = cel.Entry(1);
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, m_map);
  EXPECT_EQ(Count("LoadTexture"), 1u) << "a repeated draw only touches its item";
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, other);
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, m_map);
  EXPECT_EQ(Count("LoadTexture"), 3u);
  EXPECT_EQ(cel.Entry(1), first) << "one item, decoded again";
  r->DrawShadow(&cel.context, 100, 102);
  EXPECT_EQ(Count("LoadTexture"), 3u) << "the shadow shades whatever the plain item holds";
  // Four images and one shadow: the draws that loaded no texture still produced their quads.
  EXPECT_EQ(Draws().size(), 5u);
}

// The cel keeps two location entries for its frame, entry 1 for the plain decoding and entry 2 for
// the brightened one. An item index of 0 means that the entry holds no texture.
TEST_F(D3DSprite, BlendSevenBrightensInItsOwnEntryOnlyForFlatImages) {
  Cel cel(20, 20);
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 7, nullptr);
  EXPECT_NE(cel.Entry(2).second, 0u);
  EXPECT_EQ(cel.Entry(1).second, 0u);
  // Item indices are one-based, and a 20 x 20 frame lives in the 32-texel cache, which is element
  // 2.
  D3DCacheItem& item = gtD3DSpriteCaches[2].tItems[cel.Entry(2).second - 1];
  PlatD3DSurfaceDesc d;
  ASSERT_EQ(PlatD3DLock(item.surface, &d, DDLOCK_WAIT | DDLOCK_READONLY), D3D_OK);
  const u16* texels = static_cast<const u16*>(d.surface);
  // The frame sits in the lower left of its texture, so the first texel of row 31 belongs to it.
  // The pitch is in bytes and a texel takes two, hence the division.
  const u16 bottomLeft = texels[31 * (d.pitch / 2)];
  PlatD3DUnlock(item.surface);
  EXPECT_EQ(bottomLeft, Direct3DPaletteTexel(9)) << "colour 7 through the brightening table";
  m_settings.perspectiveOn = 1;
  r->PerspectiveSetCenter(0, 0);
  EXPECT_EQ(r->DrawImagePerspective(&cel.context, 0, 0, 0xFFFFFFFFu, 7, 0, nullptr), 1u);
  EXPECT_NE(cel.Entry(1).second, 0u) << "perspective images use the plain entry";
}

TEST_F(D3DSprite, FullLightOpaqueDrawsTexelsUnchangedAndBlackTransparent) {
  Cel cel(10, 10);
  r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, nullptr);
  ASSERT_EQ(Draws().size(), 1u);
  for (const auto& v : Draws()[0].vertices) EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(Draws()[0].blendEnable, 0u);
  D3DCacheItem& item = gtD3DSpriteCaches[2].tItems[cel.Entry(1).second - 1];
  PlatD3DSurfaceDesc d;
  ASSERT_EQ(PlatD3DLock(item.surface, &d, DDLOCK_WAIT | DDLOCK_READONLY), D3D_OK);
  const u16* texels = static_cast<const u16*>(d.surface);
  // A 10 x 10 frame fills only the lower left of the 32 x 32 texture: row 31 starts inside it,
  // while texel 0 in the top corner lies outside and must read as transparent.
  const u16 inside = texels[31 * (d.pitch / 2)], outside = texels[0];
  PlatD3DUnlock(item.surface);
  EXPECT_EQ(inside, Direct3DPaletteTexel(7));
  EXPECT_NE(inside & 0x8000, 0);
  EXPECT_EQ(outside, 0) << "black is the transparent texel";
}

TEST_F(D3DSprite, EachBlendSetsItsAlphaAndFactors) {
  struct C {
    u32 blend, enable, source, dest, alpha;
  };
  Cel cel(10, 10);
  // Blends 0, 1 and 2 share their factors and differ only in the vertex alpha of 64, 128 and 192.
  // The cases run on one device in this order, so 5 after 4 also shows that blending is switched
  // off again, and 6 that it comes back.
  for (const C& c : {C{0, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 64}, C{1, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 128},
                     C{2, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 192}, C{3, 1, D3DBLEND_ONE, D3DBLEND_ONE, 255},
                     C{4, 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 255}, C{5, 0, 0, 0, 255},
                     C{6, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 255}, C{7, 0, 0, 0, 255},
                     C{9, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 255}}) {
    PlatD3DClearLog();
    r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, c.blend, nullptr);
    ASSERT_EQ(Draws().size(), 1u) << c.blend;
    EXPECT_EQ(Draws()[0].blendEnable, c.enable) << c.blend;
    // With blending off the factors have no effect, so cases 5 and 7 leave them uncompared.
    if (c.enable) {
      EXPECT_EQ(Draws()[0].sourceBlend, c.source) << c.blend;
      EXPECT_EQ(Draws()[0].destBlend, c.dest) << c.blend;
    }
    EXPECT_EQ(Draws()[0].vertices[0].diffuse >> 24, c.alpha) << c.blend;
  }
}

// A quad takes four vertices, so before draw i the position is 4 * (i mod 11): 40 for i = 10, then
// 0 for i = 11 and again for i = 22.
TEST_F(D3DSprite, TheRingRestartsAtVertexZeroEveryEleventhQuad) {
  Cel cel(10, 10);
  EXPECT_EQ(Direct3DSpriteRingPosition(), 0u);
  std::vector<u32> starts;
  for (int i = 0; i < 23; ++i) {
    // The position is read before the draw because the draw itself moves it on.
    starts.push_back(Direct3DSpriteRingPosition());
    r->DrawImage(&cel.context, 100, 100, 0xFFFFFFFFu, 5, nullptr);
  }
  EXPECT_EQ(starts[10], 40u);
  EXPECT_EQ(starts[11], 0u) << "the twelfth quad";
  EXPECT_EQ(starts[22], 0u) << "and eleven quads later";
}

TEST_F(D3DSprite, RowBandsAndClipsNarrowTheTexture) {
  Cel cel(32, 32);
  r->DrawImageRows(&cel.context, 100, 100, 0, 32, 5);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_EQ(Draws()[0].vertices[0].v, 0.0f) << "a = 0, b = the texture height: the whole texture";
  EXPECT_EQ(Draws()[0].vertices[1].v, 1.0f);
  PlatD3DClearLog();
  // The band is measured up from the frame's bottom: skip 8 rows, take 4. In a 32-row texture it
  // runs from 32 - 12 = 20 to 32 - 8 = 24, and the quad is 4 high.
  r->DrawImageRows(&cel.context, 100, 100, 8, 4, 5);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[0].v, 20.0f / 32);
  EXPECT_FLOAT_EQ(Draws()[0].vertices[1].v, 24.0f / 32);
  EXPECT_EQ(Extent(Draws()[0], true, true) - Extent(Draws()[0], true, false), 4.0f);
  PlatD3DClearLog();
  const GfxClipRect clip{0, 640, 10, 480};
  r->DrawImageClipped(&cel.context, 100, 20, &clip, 5);
  ASSERT_EQ(Draws().size(), 1u);
  EXPECT_GE(Extent(Draws()[0], true, false), 12.0f) << "nothing above row 12";
  // The image is anchored at row 20, wholly above a clip that starts at row 100, so no primitive
  // may be recorded.
  const GfxClipRect none{0, 640, 100, 480};
  PlatD3DClearLog();
  r->DrawImageClipped(&cel.context, 100, 20, &none, 5);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(D3DSprite, PerspectiveImagesBelowThePanelLineDrawNothing) {
  Cel cel(10, 10);
  m_settings.perspectiveOn = 1;
  r->PerspectiveSetCenter(0, 0);
  EXPECT_EQ(r->DrawImagePerspective(&cel.context, 0, 0, 0xFFFFFFFFu, 5, 0, nullptr), 1u);
  EXPECT_EQ(Draws().size(), 1u);
  PlatD3DClearLog();
  // Twenty units down both axes: the frame's highest corner (two units back) projects below row H - 47.
  const i32 far = 20 << 16;
  i32 sy = 0;
  r->PerspectiveProject(far - (2 << 16), far - (2 << 16), 0, nullptr, &sy);
  // This guards the premise: if the chosen point projected above the panel line, the empty draw
  // list below would prove nothing.
  ASSERT_GE(sy, 480 - 47);
  EXPECT_EQ(r->DrawImagePerspective(&cel.context, far, far, 0xFFFFFFFFu, 5, 0, nullptr), 1u);
  EXPECT_TRUE(Draws().empty());
}

TEST_F(D3DSprite, TheProjectionsNumbers) {
  i32 sx = 0, sy = 0;
  // The centre is given in 16.16 fixed point, and projecting that same point must land in the
  // middle of the 640-wide screen, 32 rows above its half height.
  r->PerspectiveSetCenter(5 << 16, 7 << 16);
  r->PerspectiveProject(5 << 16, 7 << 16, 0, &sx, &sy);
  EXPECT_EQ(sx, 320);
  EXPECT_EQ(sy, 240 - 32);
  i32 raised = 0;
  r->PerspectiveProject(5 << 16, 7 << 16, 40, nullptr, &raised);
  EXPECT_LT(raised, sy) << "a higher point lies higher on the screen";
  r->PerspectiveProject(INT32_MAX, INT32_MIN, 0, &sx, &sy);  // wraps, never fails
  // The scaled projection also stores a sprite scale in gD3DPerspective, chosen by its last
  // argument. The value stays there until PerspectiveResetScale puts back 256, so a caller that
  // scales must reset afterwards.
  EXPECT_EQ(r->PerspectiveProjectScaled(5 << 16, 7 << 16, 0, &sx, &sy, 0), 240 - 16);
  EXPECT_EQ(gD3DPerspective.spriteScale, 254);
  r->PerspectiveProjectScaled(5 << 16, 7 << 16, 0, &sx, &sy, 1);
  EXPECT_EQ(gD3DPerspective.spriteScale, 277);
  r->PerspectiveResetScale();
  EXPECT_EQ(gD3DPerspective.spriteScale, 256);
  const i32* t = gD3DPerspective.table;
  EXPECT_EQ(t[1097], -512);
  EXPECT_EQ(t[1098], -512);
  EXPECT_EQ(t[4096], -1024);
  EXPECT_EQ(t[4224], -1069);
  EXPECT_EQ(t[7095], -3072000);
}

}  // namespace
