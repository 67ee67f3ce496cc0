// The windowed renderer: the sizes of the resolution ids, the presentation
// stretched onto the window's client area, the read-back through the last
// palette, the frame section and the minimised frame, the clears, the slots
// it leaves empty and the debug text.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <future>
#include <vector>

#include "Platform/PlatDisplay.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatWindow.h"
#include "VqDDraw/Src/Raster.h"
#include "gdi/GdiRenderer.h"
#include "media/VqGfxBlit.h"

namespace {

// Runs the renderer slot table against the headless platform layer. SetUp goes through Initialize
// and OpenDisplay only, so a test that draws calls CreateDisplay itself with a window from
// Window(). TearDown releases the display and shuts the renderer down before it destroys the
// windows, so no display outlives its window.
class Gdi : public testing::Test {
 protected:
  void SetUp() override {
    PlatLayerSetHeadless(true);
    PlatDisplayReset();
    VqGfxBlitInit(&m_callbacks);
    ASSERT_EQ(r->Initialize(nullptr), 1u);
    ASSERT_EQ(r->OpenDisplay(&m_settings, &m_callbacks), 1u);
  }
  void TearDown() override {
    r->ReleaseDisplay();
    r->Shutdown();
    for (PlatHwnd w : m_windows) PlatWindowDestroy(w);
  }
  // A window whose client area is width x height.
  PlatHwnd Window(i32 width, i32 height) {
    PlatRect rect{0, 0, width, height};
    // Grows the wanted client rectangle by the frame of the window, so the outer size passed on
    // leaves width x height inside.
    PlatAdjustWindowRectEx(&rect, 0, false, 0);
    PlatHwnd w = PlatWindowCreateEx("GdiTest", "GdiTest", 0, 0, 0, 0, rect.right - rect.left,
                                    rect.bottom - rect.top, PlatDefWindowProc);
    m_windows.push_back(w);
    return w;
  }
  static const PaletteEntry* Palette() {
    static PaletteEntry p[256];
    // Red alone tells the 256 entries apart, and green and blue catch swapped channels: entry 3 is
    // {3, 252, 21}.
    for (u32 i = 0; i < 256; ++i) p[i] = {static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i * 7), 0};
    return p;
  }
  // The sum wraps at 256. Neighbours differ by 3 across and 5 down, so a picture shifted by one
  // pixel or row fails the comparison.
  static u8 Pattern(i32 x, i32 y) { return static_cast<u8>(x * 3 + y * 5); }
  // Needs a created display. A failed ASSERT in here leaves only this helper; the test that called
  // it goes on.
  void DrawPattern() {
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    for (i32 y = 0; y < gnBufferHeight; ++y)
      for (i32 x = 0; x < gnBufferWidth; ++x) gpFrameBuffer[y * gnBufferWidth + x] = Pattern(x, y);
    ASSERT_EQ(r->EndScene(), 1u);
  }

  RendererInterface* r = &gtGdiRenderer;
  FrontDisplaySettings m_settings{};
  SoftwareBlitCallbacks m_callbacks{};
  std::vector<PlatHwnd> m_windows;
};

TEST_F(Gdi, TheSizesOfTheResolutionIds) {
  struct Case {
    u32 id;
    i32 width, height;
  } cases[] = {{0, 640, 480}, {1, 800, 600}, {2, 800, 600}, {3, 1344, 700}, {7, 800, 600}};
  PlatHwnd w = Window(640, 480);
  for (const Case& c : cases) {
    ASSERT_EQ(r->CreateDisplay(w, c.id), 1u);
    i32 width = 0, height = 0;
    r->GetScreenSize(&width, &height);
    EXPECT_EQ(width, c.width) << c.id;
    EXPECT_EQ(height, c.height) << c.id;
    r->ReleaseDisplay();
    // The second pass starts from 640 x 480, so for the other sizes SetResolution has to change
    // the display.
    ASSERT_EQ(r->CreateDisplay(w, 0), 1u);
    ASSERT_EQ(r->SetResolution(w, c.id), 1u);
    r->GetScreenSize(&width, &height);
    // The areas of the three sizes differ (307200, 480000, 940800); the rasteriser's width is
    // checked on its own once a scene is open.
    EXPECT_EQ(width * height, c.width * c.height) << c.id << " through SetResolution";
    ASSERT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
    EXPECT_EQ(gnBufferWidth, c.width) << "the rasteriser's frame";
    r->EndScene();
    r->ReleaseDisplay();
  }
}

TEST_F(Gdi, TheFrameIsStretchedOntoTheClientArea) {
  struct Case {
    const char* what;
    i32 width, height;
  } cases[] = {{"the same size", 640, 480}, {"twice the size: every pixel doubled", 1280, 960},
               {"another aspect: stretched", 960, 300}};
  for (const Case& c : cases) {
    ASSERT_EQ(r->CreateDisplay(Window(c.width, c.height), 0), 1u);
    r->SetPalette(Palette());
    DrawPattern();
    ASSERT_EQ(r->PresentFrame(), 1u);
    std::vector<u8> rgb;
    u32 w = 0, h = 0;
    ASSERT_TRUE(PlatDisplayLastPresented(&rgb, &w, &h)) << c.what;
    ASSERT_EQ(w, static_cast<u32>(c.width)) << c.what;
    ASSERT_EQ(h, static_cast<u32>(c.height)) << c.what;
    // Every third row and column, and the last ones.
    auto next = [](u32 v, u32 end) { return v + 3 < end || v + 1 == end ? v + 3 : end - 1; };
    // With h = 480 the rows run 0, 3 .. 477, then 479; the step from there to 482 ends the loop.
    for (u32 y = 0; y < h; y = next(y, h))
      for (u32 x = 0; x < w; x = next(x, w)) {
        // The expected source pixel is the scaled coordinate rounded down: in the 960 x 300
        // window, x = 3, y = 3 shows frame pixel 2, 4.
        const PaletteEntry& e = Palette()[Pattern(static_cast<i32>(x * 640 / w), static_cast<i32>(y * 480 / h))];
        const u8* p = &rgb[(y * w + x) * 3];
        ASSERT_TRUE(p[0] == e.red && p[1] == e.green && p[2] == e.blue) << c.what << " at " << x << ", " << y;
      }
    r->ReleaseDisplay();
  }
}

TEST_F(Gdi, ReadFrameBufferThroughTheLastPalette) {
  ASSERT_EQ(r->CreateDisplay(Window(640, 480), 0), 1u);
  std::vector<u8> rgb(640 * 480 * 3);
  r->SetPalette(Palette());
  // The buffer holds indices only, and nothing is presented here, so the colours read back come
  // from the palette set above.
  DrawPattern();
  ASSERT_EQ(r->ReadFrameBuffer(rgb.data()), 1u);
  for (i32 y = 0; y < 480; y += 7)
    for (i32 x = 0; x < 640; x += 3) {
      const PaletteEntry& e = Palette()[Pattern(x, y)];
      const u8* p = &rgb[(y * 640 + x) * 3];
      ASSERT_TRUE(p[0] == e.red && p[1] == e.green && p[2] == e.blue) << x << ", " << y;
    }
}

TEST_F(Gdi, FramesHoldTheSectionAndClearAboveThePanel) {
  ASSERT_EQ(r->CreateDisplay(Window(640, 480), 0), 1u);
  // Tries the section from a second thread, since a section that its owner may enter again would
  // look free to the drawing thread. It leaves at once so that the probe itself holds up no later
  // frame.
  auto freeElsewhere = [] {
    return std::async(std::launch::async, [] {
             PlatCritSect* s = GdiPauseSection();
             if (!s->TryEnter()) return false;
             s->Leave();
             return true;
           })
        .get();
  };
  DrawPattern();
  // The first argument asks for the clear. The three 9s leave no trace, as cleared pixels are 0;
  // the pattern values at the two probed pixels are 237 and 117, so a wrong clear shows.
  ASSERT_EQ(r->BeginScene(1, 9, 9, 9), 1u);
  EXPECT_FALSE(freeElsewhere());
  EXPECT_EQ(gpFrameBuffer[640 * 432 + 639], 0) << "rows 0-432 cleared";
  EXPECT_EQ(gpFrameBuffer[640 * 433], Pattern(0, 433)) << "the bottom 47 rows stay";
  // Refilled with a non-zero value so that the two ClearScreen calls are judged on their own, not
  // on what BeginScene cleared.
  std::memset(gpFrameBuffer, 7, 640 * 480);
  r->ClearScreen(1);
  EXPECT_EQ(gpFrameBuffer[640 * 432 + 639], 0);
  EXPECT_EQ(gpFrameBuffer[640 * 433], 7);
  r->ClearScreen(0);
  EXPECT_EQ(gpFrameBuffer[640 * 480 - 1], 0);
  ASSERT_EQ(r->EndScene(), 1u);
  EXPECT_TRUE(freeElsewhere());

  r->SetMinimized(0, 0, 1);
  // A refused scene returns 0 and is not paired with EndScene.
  EXPECT_EQ(r->BeginScene(1, 0, 0, 0), 0u);
  EXPECT_TRUE(freeElsewhere()) << "a minimised BeginScene does not take the section";
  r->SetMinimized(0, 0, 0);
  EXPECT_EQ(r->BeginScene(0, 0, 0, 0), 1u);
  EXPECT_EQ(r->EndScene(), 1u);
}

TEST_F(Gdi, TheSlotsItLeavesEmpty) {
  EXPECT_EQ(r->SetOption(8, 1), 0u);
  EXPECT_EQ(r->SetOption(11, 100), 0u);
  EXPECT_EQ(r->SetFullScreen(1), 0u);
  EXPECT_EQ(r->SetCutsceneMode(), 0u);
  EXPECT_EQ(r->IsCutscenePlaying(), 0u);
  EXPECT_EQ(r->IsGammaSupported(), 0u);
  EXPECT_EQ(r->GetCacheStats(), nullptr);
  ASSERT_EQ(r->CreateDisplay(Window(640, 480), 0), 1u);
  r->SetPalette(Palette());
  r->SetGamma(200);
  std::vector<u8> rgb(640 * 480 * 3);
  DrawPattern();
  ASSERT_EQ(r->ReadFrameBuffer(rgb.data()), 1u);
  // Pixel 1, 0 holds index 3, whose red is 3 with or without the SetGamma call.
  EXPECT_EQ(rgb[3 * 1], Palette()[Pattern(1, 0)].red) << "gamma changes nothing";
}

// DebugPrintf takes a va_list, so a variadic helper has to build one.
void Print(RendererInterface* r, i32 x, i32 y, const char* format, ...) {
  va_list args;
  va_start(args, format);
  r->DebugPrintf(x, y, format, args);
  va_end(args);
}

TEST_F(Gdi, DebugTextInTheIndexNearestWhite) {
  ASSERT_EQ(r->CreateDisplay(Window(640, 480), 0), 1u);
  PaletteEntry palette[256] = {};
  // The other entries are black, so index 77 is the one nearest to white.
  palette[77] = {240, 250, 255, 0};
  r->SetPalette(palette);
  ASSERT_EQ(r->BeginScene(1, 0, 0, 0), 1u);
  Print(r, 10, 20, "%s %d", "frame", 12);
  size_t ink = 0;
  for (i32 y = 0; y < 480; ++y)
    for (i32 x = 0; x < 640; ++x) {
      const u8 p = gpFrameBuffer[y * 640 + x];
      if (!p) continue;
      ++ink;
      EXPECT_EQ(p, 77);
      // "frame 12" has eight characters, in cells 6 wide: columns 10 to 57, rows 20 to 29.
      EXPECT_TRUE(x >= 10 && x < 10 + 8 * 6 && y >= 20 && y < 30) << x << ", " << y;
    }
  // Without this, a frame with no text at all would pass the loop.
  EXPECT_GT(ink, 0u);
  r->EndScene();
}

}  // namespace
