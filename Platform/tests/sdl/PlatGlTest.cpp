// OpenGL 3.3 core through SDL on Mesa's software rasteriser: SDL's offscreen
// driver gives a context, its dummy driver none; the board library's OpenGL
// backend draws textured, keyed and blended triangles into its colour
// buffers, reads them back and hands the shown buffer to the display
// recorder. SDL picks its driver once a process: each case runs alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatGl.h"
#include "Platform/PlatGlide.h"
#include "Platform/PlatModule.h"
#include "Platform/PlatWindow.h"

namespace {

template <class Fn>
Fn Entry(const char* name) {
  // The name carries the stdcall decoration, an underscore in front and the bytes of arguments
  // after the @, so _grGet@12 takes three 4-byte arguments. The cast is unchecked: Fn has to match
  // the entry's real signature.
  return reinterpret_cast<Fn>(PlatModuleSymbol(PlatModuleLoad("glide3x.dll"), name));
}

void UseDriver(const char* driver) {
  // The last argument overwrites a driver already in the environment. This has to run before
  // anything starts SDL's video, which reads the variable then.
  setenv("SDL_VIDEODRIVER", driver, 1);
  PlatLayerSetHeadless(false);
}

TEST(PlatGl, OffscreenGivesACoreContextOf33OrMore) {
  UseDriver("offscreen");
  ASSERT_TRUE(PlatGlAvailable()) << PlatGlProbeLine();
  const std::string& line = PlatGlProbeLine();
  // rfind from position 0 can match at the very start alone, so this is a prefix test.
  ASSERT_EQ(line.rfind("Graphics: OpenGL ", 0), 0u) << line;
  // The prefix is 17 characters long: for "Graphics: OpenGL 4.5" offset 17 is the 4, 18 the dot
  // and 19 the 5. atoi stops at the dot.
  const int major = std::atoi(line.c_str() + 17), minor = std::atoi(line.c_str() + 19);
  EXPECT_TRUE(major > 3 || (major == 3 && minor >= 3)) << line;
  EXPECT_NE(line.find("Core Profile"), std::string::npos) << line;
}

TEST(PlatGl, DummyAndHeadlessHaveNone) {
  // The threadsafe style runs the binary afresh for the child, so SDL starts there with the driver
  // chosen inside the statement.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  // The pattern is matched against the child's stderr, which is why the probe line is printed
  // there; the expected absence of OpenGL becomes exit code 0.
  EXPECT_EXIT(
      {
        UseDriver("dummy");
        std::fprintf(stderr, "%s\n", PlatGlProbeLine().c_str());
        std::exit(PlatGlAvailable() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "no OpenGL 3.3 core context: .*OpenGL");
  // boards starts at 5, so a grGet that leaves it untouched fails as surely as one that finds a
  // board.
  EXPECT_EXIT(
      {
        PlatLayerSetHeadless(true);
        std::fprintf(stderr, "%s\n", PlatGlProbeLine().c_str());
        i32 boards = 5;
        Entry<GrGetFn>("_grGet@12")(GR_NUM_BOARDS, 4, &boards);
        std::exit(boards == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "no OpenGL 3.3 core context: the layer is headless");
}

// The layout SetUp declares to the board: x and y at 0, argb at 8, q at 12, s and t from 16.
// sizeof(V), 28, is the stride Quad passes, so changing a field means changing the offsets too.
struct V {
  float x, y;
  u32 argb;
  float q, s, t;
  u32 unused;
};

class PlatGlBoard : public testing::Test {
 protected:
  void SetUp() override {
    UseDriver("offscreen");
    PlatGlideUseDefault();
    PlatDisplayReset();
    m_window = PlatWindowCreateEx("PlatGlTest", "PlatGlTest", 0, PLAT_WS_EX_OPENGL, 0, 0, 64, 48, PlatDefWindowProc);
    ASSERT_NE(m_window, 0u);
    Entry<GrVoidFn>("_grGlideInit@0")();
    // The board's buffers are 640 x 480 whatever the window's size, here 64 x 48. The 2 asks for
    // two colour buffers, the 0 after it for no auxiliary one.
    m_context = Entry<GrSstWinOpenFn>("_grSstWinOpen@28")(m_window, GR_RESOLUTION_640x480, 0, GR_COLORFORMAT_RGBA, 0, 2, 0);
    ASSERT_NE(m_context, 0u);
    auto layout = Entry<GrVertexLayoutFn>("_grVertexLayout@12");
    layout(GR_PARAM_XY, 0, GR_PARAM_ENABLE);
    layout(GR_PARAM_PARGB, 8, GR_PARAM_ENABLE);
    layout(GR_PARAM_Q0, 12, GR_PARAM_ENABLE);
    layout(GR_PARAM_ST0, 16, GR_PARAM_ENABLE);
  }
  void TearDown() override {
    Entry<GrSstWinCloseFn>("_grSstWinClose@4")(m_context);
    Entry<GrVoidFn>("_grGlideShutdown@0")();
    PlatWindowDestroy(m_window);
  }
  // The back buffer through the frame-buffer lock, 5-6-5.
  std::vector<u16> Back() {
    // A failed lock returns an empty vector; the first test checks the size before it indexes.
    GrLfbInfo info{};
    std::vector<u16> out;
    if (!Entry<GrLfbLockFn>("_grLfbLock@24")(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER, GR_LFBWRITEMODE_ANY, 0, 0, &info))
      return out;
    const u16* p = static_cast<const u16*>(info.lfbPtr);
    // Copied before the unlock, as the pointer belongs to the lock. Pixel (x, y) is then at y *
    // 640 + x.
    out.assign(p, p + 640 * 480);
    Entry<GrLfbUnlockFn>("_grLfbUnlock@8")(GR_LFB_READ_ONLY, GR_BUFFER_BACKBUFFER);
    return out;
  }
  // A 32 x 32 quad at (x, y) of the texture at address 0.
  void Quad(float x, float y) {
    // Glide's s and t run from 0 to 256 over the texture's longer side, so 32 texels cover 32
    // pixels one to one. The corners go round the quad, as a fan needs.
    V v[4] = {{x, y, 0xFFFFFFFF, 1, 0, 0, 0}, {x, y + 32, 0xFFFFFFFF, 1, 0, 256, 0},
              {x + 32, y + 32, 0xFFFFFFFF, 1, 256, 256, 0}, {x + 32, y, 0xFFFFFFFF, 1, 256, 0, 0}};
    Entry<GrDrawVertexArrayContiguousFn>("_grDrawVertexArrayContiguous@16")(GR_TRIANGLE_FAN, 4, v, sizeof(V));
  }
  PlatHwnd m_window = 0;
  u32 m_context = 0;
};

TEST_F(PlatGlBoard, TexelsThroughThePaletteKeyedAndBlended) {
  u32 palette[256] = {};
  palette[7] = 0xFFFF0000u;
  palette[9] = 0xFF0000FFu;
  Entry<GrTexDownloadTableFn>("_grTexDownloadTable@8")(GR_TEXTABLE_PALETTE, palette);
  std::vector<u8> texels(32 * 32, 7);
  for (int x = 0; x < 32; ++x) texels[x] = 0;  // the top row keyed out
  GrTexInfo info{5, 5, 0, GR_TEXFMT_P_8, texels.data()};
  Entry<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16")(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
  Entry<GrTexSourceFn>("_grTexSource@16")(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
  // The texture colour is multiplied by the vertex colour, which Quad sets to white, so the
  // palette's colours arrive unchanged.
  Entry<GrCombineFn>("_grColorCombine@20")(GR_COMBINE_FUNCTION_SCALE_OTHER, GR_COMBINE_FACTOR_LOCAL,
                                            GR_COMBINE_LOCAL_ITERATED, GR_COMBINE_OTHER_TEXTURE, 0);
  // Colours passed to the board are RGBA here, so this is opaque black, the colour of palette
  // entry 0. The palette itself is ARGB.
  Entry<GrChromakeyValueFn>("_grChromakeyValue@4")(0x000000FF);
  Entry<GrChromakeyModeFn>("_grChromakeyMode@4")(GR_CHROMAKEY_ENABLE);
  Entry<GrBufferClearFn>("_grBufferClear@12")(0x00FF0000u, 0, 0);  // green
  Quad(10, 20);
  std::vector<u16> back = Back();
  ASSERT_EQ(back.size(), 640u * 480);
  const u16 red = 31 << 11, green = 63 << 5, blue = 31;
  EXPECT_EQ(back[20 * 640 + 10], green) << "texel 0 is keyed out";
  EXPECT_EQ(back[21 * 640 + 10], red);
  EXPECT_EQ(back[51 * 640 + 41], red) << "the quad's last pixel";
  EXPECT_EQ(back[52 * 640 + 42], green) << "and no more";
  // A download at the same address replaces the texture; additive blending
  // adds it to what is there.
  std::fill(texels.begin(), texels.end(), 9);
  // info still points at the same storage, since filling the vector does not reallocate it.
  Entry<GrTexDownloadMipMapFn>("_grTexDownloadMipMap@16")(GR_TMU0, 0, GR_MIPMAPLEVELMASK_BOTH, &info);
  Entry<GrAlphaBlendFunctionFn>("_grAlphaBlendFunction@16")(GR_BLEND_ONE, GR_BLEND_ONE, GR_BLEND_ZERO, GR_BLEND_ZERO);
  Quad(10, 20);
  back = Back();
  // The top row was keyed out before, so blue is added to the green clear colour; further down it
  // is added to red.
  EXPECT_EQ(back[20 * 640 + 10], green | blue);
  EXPECT_EQ(back[30 * 640 + 20], red | blue);
}

TEST_F(PlatGlBoard, TheSwapShowsTheBackBufferThroughGamma) {
  Entry<GrGammaCorrectionRGBFn>("_guGammaCorrectionRGB@12")(2.0f, 2.0f, 2.0f);
  Entry<GrBufferClearFn>("_grBufferClear@12")(0x40404000u, 0, 0);
  Entry<GrBufferSwapFn>("_grBufferSwap@4")(0);
  PlatGlideRecordPresented();
  std::vector<u8> rgb;
  u32 w = 0, h = 0;
  ASSERT_TRUE(PlatDisplayLastPresented(&rgb, &w, &h));
  EXPECT_EQ(w, 640u);
  EXPECT_EQ(h, 480u);
  // 64 / 255 is 0.251, its square root 0.501, and 0.501 * 255 rounds to 128.
  EXPECT_EQ(rgb[0], 128) << "0x40 through a gamma of 2";
  // The buffer behind holds the frame before it (none drawn: black).
  EXPECT_EQ(Back()[0], 0);
}

}  // namespace
