// The cached render-state switches and the screen primitives on the
// recording layer: what each mode sets, what a repeated mode leaves out, and
// the fans, lines and points each primitive hands the device.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "VqDirect3D/Src/D3DLocal.h"

namespace {

class D3DDraw : public testing::Test {
 protected:
  // Builds the device directly on the layer, without the renderer. The order matters: Direct3D is
  // queried from the DirectDraw object, the mode is set before the primary surface is made, and
  // the device draws to that surface.
  void SetUp() override {
    PlatD3DUseTestDevices({PlatD3DOpenGlDevice("test")});
    ASSERT_EQ(PlatD3DDirectDrawCreate(nullptr, &m_dd), D3D_OK);
    ASSERT_EQ(PlatD3DQueryDirect3D(m_dd, &m_d3d), D3D_OK);
    ASSERT_EQ(PlatD3DSetDisplayMode(m_dd, 640, 480, 32, 0), D3D_OK);
    PlatD3DSurfaceDesc desc;
    // The flags name the fields of the description that are filled in; DirectDraw reads only
    // those.
    desc.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    desc.backBufferCount = 1;
    ASSERT_EQ(PlatD3DCreateSurface(m_dd, &desc, &m_primary), D3D_OK);
    ASSERT_EQ(PlatD3DCreateDevice(m_d3d, m_primary, &gD3DDrawDevice), D3D_OK);
    // The remembered modes are global and outlive the device of the test before. Without this a
    // mode could count as already set on a device that never received it.
    Direct3DForgetStateModes();
    PaletteEntry palette[256] = {};
    // Index 7 is the colour the drawing tests use. It appears as 112233 in the low 24 bits of the
    // expected vertex colours, below the alpha byte.
    palette[7] = {0x11, 0x22, 0x33, 0};
    Direct3DSetPalette(palette);
    // These globals set the limits for clamping, so the largest coordinates expected below are 639
    // and 479.
    gD3DScreenWidth = 640;
    gD3DScreenHeight = 480;
    PlatD3DClearLog();
  }
  // Releases in the reverse order of creation. The global device pointer is cleared so that no
  // later code can reach the released device.
  void TearDown() override {
    PlatD3DReleaseDevice(gD3DDrawDevice);
    gD3DDrawDevice = nullptr;
    PlatD3DReleaseSurface(m_primary);
    PlatD3DReleaseObject(m_d3d);
    PlatD3DReleaseDraw(m_dd);
    PlatD3DUseDefault();
  }
  // The state calls since the last look.
  std::vector<std::string> Issued() {
    // Copies the calls before the log is cleared. Some tests call this only to empty the log, and
    // then ignore the result.
    std::vector<std::string> calls = PlatD3DLog();
    PlatD3DClearLog();
    return calls;
  }
  PlatD3DDraw* m_dd = nullptr;
  PlatD3DObject* m_d3d = nullptr;
  PlatD3DSurface* m_primary = nullptr;
};

u32 Stage(u32 state) { return PlatD3DGetTextureStageState(gD3DDrawDevice, 0, state); }
u32 Render(u32 state) { return PlatD3DGetRenderState(gD3DDrawDevice, state); }

TEST_F(D3DDraw, EachBlendModeSetsItsFactorsOnceAFrame) {
  struct Case {
    u32 mode, enable, source, dest;
  };
  // Comparing whole lists fixes the order and rules out extra calls. Mode 2 must give exactly 27
  // with 1, then 19 and 20 with 2, the value of D3DBLEND_ONE. Mode 1 sends its factors too,
  // although blending is off.
  for (const Case& c : {Case{1, 0, D3DBLEND_ONE, D3DBLEND_ZERO}, Case{2, 1, D3DBLEND_ONE, D3DBLEND_ONE},
                        Case{3, 1, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR}, Case{4, 1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}}) {
    Direct3DSetBlendMode(c.mode);
    EXPECT_EQ(Issued(), (std::vector<std::string>{
                            "SetRenderState 27 " + std::to_string(c.enable) + " = 0x0",
                            "SetRenderState 19 " + std::to_string(c.source) + " = 0x0",
                            "SetRenderState 20 " + std::to_string(c.dest) + " = 0x0",
                        }))
        << c.mode;
  }
  Direct3DSetBlendMode(2);
  Issued();
  Direct3DSetBlendMode(2);
  EXPECT_TRUE(Issued().empty()) << "the same mode again";
  Direct3DForgetStateModes();
  Direct3DSetBlendMode(2);
  EXPECT_EQ(Issued().size(), 3u) << "a new frame sets it again";
}

TEST_F(D3DDraw, TextureAndFilterModesSetTheStageAndAnUnknownModeIsOnlyRemembered) {
  Direct3DSetTextureMode(1);
  EXPECT_EQ(Stage(D3DTSS_COLOROP), u32{D3DTOP_MODULATE});
  EXPECT_EQ(Stage(D3DTSS_ALPHAOP), u32{D3DTOP_MODULATE});
  EXPECT_EQ(Render(D3DRENDERSTATE_ALPHATESTENABLE), 1u);
  Direct3DSetTextureMode(2);
  EXPECT_EQ(Stage(D3DTSS_COLOROP), u32{D3DTOP_SELECTARG2});
  EXPECT_EQ(Stage(D3DTSS_ALPHAOP), u32{D3DTOP_SELECTARG2});
  EXPECT_EQ(Render(D3DRENDERSTATE_ALPHATESTENABLE), 0u);
  Issued();
  // No call is made for the unknown mode, so the device keeps the settings of mode 2. Going back
  // to mode 1 then sends all three: colour operation, alpha operation and alpha test.
  Direct3DSetTextureMode(5);
  Direct3DSetTextureMode(5);
  EXPECT_TRUE(Issued().empty());
  Direct3DSetTextureMode(1);
  EXPECT_EQ(Issued().size(), 3u);
  Direct3DSetFilterMode(2);
  EXPECT_EQ(Stage(D3DTSS_MAGFILTER), u32{D3DTFG_LINEAR});
  EXPECT_EQ(Stage(D3DTSS_MINFILTER), u32{D3DTFN_LINEAR});
  Direct3DSetFilterMode(1);
  EXPECT_EQ(Stage(D3DTSS_MAGFILTER), u32{D3DTFG_POINT});
  Issued();
  Direct3DSetFilterMode(1);
  EXPECT_TRUE(Issued().empty());
}

// A draw as {type, x, y of each vertex}, with the first vertex's colour.
struct Shape {
  u32 type;
  std::vector<i32> points;
  u32 colour;
  bool operator==(const Shape&) const = default;
};
// Turns the recorded draws into shapes and empties the record, so each call returns only what was
// drawn since the last one. Coordinates are cut towards zero, which hides any fraction of a pixel.
// Only the first vertex's colour is kept, and every draw must have at least one vertex.
std::vector<Shape> Shapes() {
  std::vector<Shape> shapes;
  for (const PlatD3DDrawn& d : PlatD3DDrawnPrimitives()) {
    Shape s{d.type, {}, d.vertices[0].diffuse};
    for (const PlatD3DTLVertex& v : d.vertices) {
      s.points.push_back(static_cast<i32>(v.x));
      s.points.push_back(static_cast<i32>(v.y));
    }
    shapes.push_back(s);
  }
  PlatD3DClearLog();
  return shapes;
}
// Google Test finds this by argument lookup, so it has to stay in the same namespace as Shape. It
// makes a failed comparison print readable points and a hexadecimal colour.
void PrintTo(const Shape& s, std::ostream* os) {
  *os << "{" << s.type << ", " << testing::PrintToString(s.points) << ", 0x" << std::hex << s.colour << "}";
}

TEST_F(D3DDraw, FilledRectanglesAreClampedFansWithTheirBlendsAlpha) {
  struct Case {
    i32 left, top, right, bottom;
    u32 blend;
    std::vector<Shape> shapes;
  };
  const u32 fan = D3DPT_TRIANGLEFAN;
  // The fan runs top left, bottom left, bottom right, top right. Blends 0, 1 and 2 give the alphas
  // 0x40, 0x80 and 0xC0, while 5 and 7 are opaque. Clamping turns -5 into 0, 700 into 639 and 500
  // into 479. In the last row 600 and 700 both become 479, so no height is left and nothing is
  // drawn.
  const Case cases[] = {
      {10, 20, 30, 40, 0, {{fan, {10, 20, 10, 40, 30, 40, 30, 20}, 0x40112233u}}},
      {10, 20, 30, 40, 1, {{fan, {10, 20, 10, 40, 30, 40, 30, 20}, 0x80112233u}}},
      {10, 20, 30, 40, 2, {{fan, {10, 20, 10, 40, 30, 40, 30, 20}, 0xC0112233u}}},
      {10, 20, 30, 40, 7, {{fan, {10, 20, 10, 40, 30, 40, 30, 20}, 0xFF112233u}}},
      {-5, -5, 700, 500, 5, {{fan, {0, 0, 0, 479, 639, 479, 639, 0}, 0xFF112233u}}},
      {-50, 0, -10, 10, 5, {}},  // both sides clamp to 0
      {0, 600, 10, 700, 5, {}},
  };
  for (const Case& c : cases) {
    Direct3DDrawFilledRect(c.left, c.top, c.right, c.bottom, 7, c.blend);
    EXPECT_EQ(Shapes(), c.shapes) << c.left << " " << c.top << " blend " << c.blend;
  }
  Direct3DDrawFilledRectAlpha(0, 0, 4, 4, 7, 0);
  ASSERT_EQ(PlatD3DDrawnPrimitives().size(), 1u) << "alpha 0 still draws";
  // Refers to the layer's own record, so it must be read before the next Shapes or Issued call
  // clears it.
  const PlatD3DDrawn& d = PlatD3DDrawnPrimitives()[0];
  EXPECT_EQ(d.vertices[0].diffuse, 0x00112233u);
  EXPECT_EQ(std::vector<u32>({d.blendEnable, d.sourceBlend, d.destBlend}),
            std::vector<u32>({1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}));
  EXPECT_EQ(Stage(D3DTSS_COLOROP), u32{D3DTOP_SELECTARG2}) << "flat";
  EXPECT_EQ(Stage(D3DTSS_MAGFILTER), u32{D3DTFG_POINT});
  // A reversed rectangle ends the process with code 255, whereas one that clamping makes empty is
  // just skipped. The check runs in a child process, so the test itself goes on.
  EXPECT_EXIT(Direct3DDrawFilledRect(0, 10, 10, 5, 7, 5), testing::ExitedWithCode(255), "");
  GfxRect reversed{10, 0, 5, 10};
  EXPECT_EXIT(Direct3DFillRectSolid(&reversed, 7), testing::ExitedWithCode(255), "");
}

TEST_F(D3DDraw, DotsLinesAndFramesDrawTheirSquaresPointsAndEdges) {
  const u32 fan = D3DPT_TRIANGLEFAN, line = D3DPT_LINELIST;
  GfxPoint at{100, 50};
  // A dot of size n reaches from n - 1 before the point to n after it. Size 1 covers 100 to 101,
  // size 3 covers 98 to 103, and size 0 draws nothing.
  Direct3DDrawDot(&at, 1, 7);
  Direct3DDrawDot(&at, 3, 7);
  Direct3DDrawDot(&at, 0, 7);
  EXPECT_EQ(Shapes(), (std::vector<Shape>{{fan, {100, 50, 100, 51, 101, 51, 101, 50}, 0xFF112233u},
                                          {fan, {98, 48, 98, 53, 103, 53, 103, 48}, 0xFF112233u}}));
  // A line whose ends are the same becomes a single point. A line is dropped when both ends lie
  // beyond the same edge, and y = 480 is already outside, since the last row is 479.
  Direct3DDrawLine(5, 5, 5, 5, 7, 255);
  Direct3DDrawLine(-3, 0, -1, 100, 7, 255);  // both ends left of the screen
  Direct3DDrawLine(0, 480, 10, 500, 7, 255);
  EXPECT_EQ(Shapes(), (std::vector<Shape>{{D3DPT_POINTLIST, {5, 5}, 0xFF112233u}}));
  // This line crosses the screen, so its ends are passed on as they are, without clamping. Alpha
  // 100 is 0x64 in the colour and turns blending on; alpha 255 below leaves it off.
  Direct3DDrawLine(-3, 10, 700, 20, 7, 100);
  ASSERT_EQ(PlatD3DDrawnPrimitives().size(), 1u);
  EXPECT_EQ(PlatD3DDrawnPrimitives()[0].sourceBlend, u32{D3DBLEND_SRCALPHA});
  EXPECT_EQ(Shapes(), (std::vector<Shape>{{line, {-3, 10, 700, 20}, 0x64112233u}}));
  Direct3DDrawLine(0, 0, 9, 9, 7, 255);
  EXPECT_EQ(PlatD3DDrawnPrimitives()[0].blendEnable, 0u) << "opaque";
  Shapes();
  // The corners are the middles of the sides: 100 / 2 = 50 across and 50 / 2 = 25 down. Each edge
  // is a draw of its own, going clockwise from the top.
  GfxRect box{0, 0, 100, 50};
  Direct3DDrawDiamondFrame(&box, 7);
  const u32 c = 0xFF112233u;
  EXPECT_EQ(Shapes(), (std::vector<Shape>{{line, {50, 0, 100, 25}, c},
                                          {line, {100, 25, 50, 50}, c},
                                          {line, {50, 50, 0, 25}, c},
                                          {line, {0, 25, 50, 0}, c}}));
  // Unlike a line, a frame is clamped first: -10 becomes 0 and 600 becomes 479, so an edge outside
  // the screen is drawn along its border.
  GfxRect edges{-10, 20, 30, 600};
  Direct3DDrawRectFrame(&edges, 7);
  EXPECT_EQ(Shapes(), (std::vector<Shape>{{line, {0, 20, 30, 20}, c},
                                          {line, {30, 20, 30, 479}, c},
                                          {line, {30, 479, 0, 479}, c},
                                          {line, {0, 479, 0, 20}, c}}));
  // The first box has no width and the second lies wholly off the screen; both are skipped without
  // any draw.
  GfxRect flat{10, 10, 10, 40}, away{-100, -100, -10, -10};
  Direct3DDrawDiamondFrame(&flat, 7);
  Direct3DDrawDiamondFrame(&away, 7);
  Direct3DDrawRectFrame(&away, 7);
  EXPECT_TRUE(Shapes().empty());
}

}  // namespace
