// The image and framed image controls: the cel grid, hot spots and the click
// callback, the nine-cell panel with tiled edges, the setters and the
// missing-frame guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatTime.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinState.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

// Set during static initialisation, ahead of the tests, because one of them counts log lines on
// captured stderr.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

std::vector<std::string> gDraws;

// The order is left, right, top, bottom, so "20,44,252,276" spans x 20 to 44 and y 252 to 276.
std::string Rect(const GfxClipRect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.right) + "," + std::to_string(r.top) + "," +
         std::to_string(r.bottom);
}
// Light is printed as signed, so the all-ones value reads as -1 in the expected strings.
u32 DrawNote(CelContext* cel, i32 x, i32 y, u32 light, u32 mode, const u8*) {
  gDraws.push_back("image " + std::to_string(cel->nFrame) + " " + std::to_string(x) + " " + std::to_string(y) +
                   " light " + std::to_string(static_cast<i32>(light)) + " mode " + std::to_string(mode));
  return 1;
}
void ClipNote(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 mode) {
  gDraws.push_back("clip " + std::to_string(cel->nFrame) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
                   Rect(*clip) + " mode " + std::to_string(mode));
}

RendererInterface gRenderer;

u64 gNow = 0;
u64 Now() { return gNow; }

std::vector<i32> gStateCalls;
// Keeps only lparam, in call order, which lets a test check both which state changes were reported
// and that no others were.
u32 StateChange(ControlRecord*, MSGPARAMS* m) {
  gStateCalls.push_back(static_cast<i32>(m->lparam));
  return 0;
}

// Frames are square and filled, with the number, size and offsets chosen by the caller. The
// offsets are set after parsing, so the parsed text cannot overwrite them.
CelFile* MakeCel(u32 frames, u32 size = 4, i32 offsetX = 0, i32 offsetY = 0) {
  vqdata::CelSource source;
  std::string error;
  const std::string s = std::to_string(size);
  EXPECT_TRUE(vqdata::ParseCelSource("size " + s + " " + s + "\nframes " + std::to_string(frames) + "\nshape fill 9\n",
                                     &source, &error))
      << error;
  source.offsetX = offsetX;
  source.offsetY = offsetY;
  std::vector<u8> bytes = vqdata::BuildCel(source);
  // The vector is gone when the function returns, so the cel is created over a copy in a pool
  // block.
  u8* image = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes.size())));
  std::memcpy(image, bytes.data(), bytes.size());
  CelFile* cel = nullptr;
  VqCMPCelFileCreate(image, static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
  return cel;
}

u32 gClicks = 0;
// Click returns 7, SpotA 11 and SpotB 0, all different, so the result of a mouse-down tells whose
// value was passed back.
u32 Click(ControlRecord*, MSGPARAMS*) {
  ++gClicks;
  return 7;
}
std::vector<int> gSpots;
u32 SpotA(ControlRecord*, MSGPARAMS*) {
  gSpots.push_back(1);
  return 11;
}
u32 SpotB(ControlRecord*, MSGPARAMS*) {
  gSpots.push_back(2);
  return 0;
}
u32 KeyHandler(ControlRecord*, MSGPARAMS*) { return 1; }

class WinImage : public testing::Test {
 protected:
  // Window state, draw logs and clock are globals shared by the tests, so each test starts by
  // resetting them. The renderer is filled in and installed before graphics are initialised.
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    sgtWindowData = WindowData{};
    gDraws.clear();
    gClicks = 0;
    gSpots.clear();
    gStateCalls.clear();
    gNow = 100000;
    PlatSetClockSource(Now);
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawImage = DrawNote;
    gRenderer.DrawImageClipped = ClipNote;
    vqgfxtest::InstallRenderer(1, &gRenderer);
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
  }
  void TearDown() override {
    while (ControlRecord* c = VqWinGetLiveControls()) VqWinControlUnregister(c);
    // The loop above has unregistered the controls. The lock is cleared before the dead ones are
    // freed, in case a test left it set.
    sgtWindowData.deadChildrenLocked = 0;
    VqWinFreeDeadControls();
    // The cels go after the controls that point at them and before graphics shut down.
    for (CelFile* c : cels_) VqCMPCelFileFree(c);
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    PlatSetClockSource(nullptr);
  }
  // Fills a creation row as a table would: type, position, a size of 50 x 50, frame time, draw
  // mode, cel, click, state rows and state callback. A mode of 0 ends up drawing in mode 5, as the
  // expected strings show.
  ControlRecord* Anim(CelFile* cel, i32 x, i32 y, i32 frameTime, const AnimImageStateRow* rows,
                      WinControlClickFn click = nullptr, i32 mode = 0) {
    cel_ = cel;
    ControlCreateInfo info{};
    info.word[0] = VqWIN_ANIMIMAGE;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = 50;
    info.word[4] = 50;
    info.word[5] = static_cast<std::uintptr_t>(frameTime);
    info.word[6] = static_cast<std::uintptr_t>(mode);
    info.word[7] = reinterpret_cast<std::uintptr_t>(&cel_);
    info.word[8] = reinterpret_cast<std::uintptr_t>(click ? VqWinClickSlot(click) : nullptr);
    // Functions are stored as the slot VqWinClickSlot returns for them, not as a raw pointer. Null
    // is passed through unchanged and means no callback.
    info.word[9] = reinterpret_cast<std::uintptr_t>(rows);
    info.word[10] = reinterpret_cast<std::uintptr_t>(StateChange);
    return VqWinCreateControl(&info);
  }
  // The controls read the mouse from the shared window state, so placing it there is enough to
  // make the next draw see a hover.
  void Mouse(i32 x, i32 y) {
    sgtWindowData.mouseX = x;
    sgtWindowData.mouseY = y;
  }
  // The frame the last draw showed.
  static std::string LastFrame() { return gDraws.empty() ? "-" : gDraws.back().substr(6, gDraws.back().find(' ', 6) - 6); }
  // The fixture keeps each cel and frees it in TearDown, so several controls may share one and no
  // test frees it itself.
  CelFile* Cel(u32 frames, u32 size = 4, i32 offsetX = 0, i32 offsetY = 0) {
    cels_.push_back(MakeCel(frames, size, offsetX, offsetY));
    return cels_.back();
  }
  // Through the factory, as the menus' tables make them.
  ControlRecord* Image(CelFile* cel, i32 x, i32 y, i32 w, i32 h, WinControlClickFn click = nullptr,
                       const ImageHotSpot* spots = nullptr) {
    cel_ = cel;
    ControlCreateInfo info{};
    info.word[0] = VqWIN_IMAGE;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    // The row carries the address of a cel pointer, not the cel itself. Using the member cel_
    // keeps that address valid after this function returns.
    info.word[7] = reinterpret_cast<std::uintptr_t>(&cel_);
    info.word[8] = reinterpret_cast<std::uintptr_t>(click ? VqWinClickSlot(click) : nullptr);
    info.word[9] = reinterpret_cast<std::uintptr_t>(spots);
    info.word[10] = reinterpret_cast<std::uintptr_t>(KeyHandler);
    return VqWinCreateControl(&info);
  }
  // In this kind of row words 5 and 6 are the width and height of a corner cell, where the
  // animated image has its frame time and draw mode.
  ControlRecord* Framed(CelFile* cel, i32 x, i32 y, i32 w, i32 h, i32 cw, i32 ch) {
    cel_ = cel;
    ControlCreateInfo info{};
    info.word[0] = VqWIN_FRAMEDIMAGE;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    info.word[5] = static_cast<std::uintptr_t>(cw);
    info.word[6] = static_cast<std::uintptr_t>(ch);
    info.word[7] = reinterpret_cast<std::uintptr_t>(&cel_);
    return VqWinCreateControl(&info);
  }
  // The message is left empty because the handler takes the position from the window state. The
  // return value is what the handler passes back: 0 lets the click go on.
  u32 ClickAt(ControlRecord* c, i32 x, i32 y) {
    sgtWindowData.mouseX = x;
    sgtWindowData.mouseY = y;
    MSGPARAMS m{};
    return c->pfMouseDown(c, &m);
  }

 private:
  std::vector<CelFile*> cels_;
  CelFile* cel_ = nullptr;
};

TEST_F(WinImage, FactoryRowFillsTheRecord) {
  CelFile* cel = Cel(6);
  // The empty second row ends the list; there is no separate count.
  ImageHotSpot spots[] = {{0, 10, 10, 10, SpotA}, {}};
  ControlRecord* c = Image(cel, 5, 300, 640, 480, Click, spots);
  ASSERT_NE(c, nullptr);
  // The factory's pointer is to the common control part, and the image's own fields are reached by
  // viewing it as the larger record.
  auto* r = reinterpret_cast<WinImageRecord*>(c);
  EXPECT_EQ(c->eType, VqWIN_IMAGE);
  EXPECT_EQ(c->hCelFile, cel);
  EXPECT_EQ(c->nX, 5);
  EXPECT_EQ(c->nY, 300);
  EXPECT_EQ(c->nWidth, 640);
  EXPECT_EQ(c->nHeight, 480);
  EXPECT_EQ(r->pHotSpots, spots);
  EXPECT_EQ(c->pfKeyDown, KeyHandler);
  EXPECT_EQ(c->pfCallback, VqWinClickSlot(Click));
  // Frame 0 and mode 5 are the starting values, though the row left words 5 and 6 at zero.
  EXPECT_EQ(r->nFirstFrame, 0);
  EXPECT_EQ(r->nDrawMode, 5);
  EXPECT_EQ(c->dwFlags, VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE);
  EXPECT_EQ(VqWinGetLiveControls(), c);
}

// Cells of 256 x 256, row-major from the first frame; the full rows' bottom
// lines sit 257 below the top, the last row on the bottom edge.
TEST_F(WinImage, DrawsTheCelGridRowMajor) {
  // 640 x 480 needs three columns and two rows, frames 0 to 5. The top row's bottom line is 480 -
  // 480 + 257 = 257 and the last row's is 480. The 100 x 600 case has one column of three rows, at
  // 257, 257 + 256 = 513 and 600, counted from frame 2.
  CelFile* cel = Cel(12);
  struct Case {
    i32 x, y, w, h, first;
    std::vector<std::string> want;
  } cases[] = {
      {0, 480, 640, 480, 0,
       {"image 0 0 257 light -1 mode 5", "image 1 256 257 light -1 mode 5", "image 2 512 257 light -1 mode 5",
        "image 3 0 480 light -1 mode 5", "image 4 256 480 light -1 mode 5", "image 5 512 480 light -1 mode 5"}},
      {10, 300, 256, 256, 0, {"image 0 10 300 light -1 mode 5"}},
      {0, 600, 100, 600, 2,
       {"image 2 0 257 light -1 mode 5", "image 3 0 513 light -1 mode 5", "image 4 0 600 light -1 mode 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w * 1000 + c.h);
    ControlRecord* image = Image(cel, c.x, c.y, c.w, c.h);
    // Sets the frame for the top left cell; the others count on from it.
    VqWinImageSetFrame(image, c.first);
    gDraws.clear();
    image->pfDraw(image);
    EXPECT_EQ(gDraws, c.want);
  }
}

TEST_F(WinImage, DrawsNothingHiddenDisabledOrWithoutCel) {
  CelFile* cel = Cel(6);
  ControlRecord* hidden = Image(cel, 0, 256, 256, 256);
  VqWinSetControlVisible(hidden, 0);
  ControlRecord* off = Image(cel, 0, 256, 256, 256);
  VqWinSetControlEnabled(off, 0);
  // Created last because the fixture's cel pointer is now null; the draw must check for that
  // before it looks for frames.
  ControlRecord* none = Image(nullptr, 0, 256, 256, 256);
  for (ControlRecord* c : {hidden, off, none}) c->pfDraw(c);
  EXPECT_TRUE(gDraws.empty());
}

// Frames past the cel's end are skipped, with one log line per cel.
TEST_F(WinImage, AFrameTheCelLacksIsSkippedAndReportedOnce) {
  // The area asks for six frames and the cel has four, so frames 4 and 5 are missing on each draw.
  // Four misses in two draws must still give a single line.
  CelFile* cel = Cel(4);
  ControlRecord* image = Image(cel, 0, 480, 640, 480);
  testing::internal::CaptureStderr();
  image->pfDraw(image);
  image->pfDraw(image);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(gDraws.size(), 8u);  // frames 0-3, twice
  size_t lines = 0;
  for (size_t at = log.find("not in its cel"); at != std::string::npos; at = log.find("not in its cel", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
}

TEST_F(WinImage, ClickGoesToTheFirstHotSpotHitElseTheCallback) {
  CelFile* cel = Cel(1);
  // Image at x 100, bottom 300, 200 x 100: its top is 200.
  ImageHotSpot spots[] = {{10, 30, 20, 20, SpotA}, {10, 30, 40, 40, SpotB}, {}};
  // A row holds x, bottom, width and height relative to the image's top left. SpotA covers x 10 to
  // 29 and y 10 to 29, SpotB x 10 to 49 up to the same bottom. A click at screen (129, 229) is
  // local (29, 29), the last point inside A.
  ControlRecord* withCallback = Image(cel, 100, 300, 200, 100, Click, spots);
  ControlRecord* bare = Image(cel, 100, 300, 200, 100, nullptr, spots);
  struct Case {
    ControlRecord* image;
    i32 x, y;
    u32 result;
    std::vector<int> spots;
    u32 clicks;
  } cases[] = {
      {withCallback, 110, 210, 11, {1}, 0},   // local (10, 10): both rows hold it, the first wins
      {withCallback, 129, 229, 11, {1}, 0},   // last pixel of A
      {withCallback, 130, 220, 0, {2}, 0},    // only B: its 0 is returned, no callback
      {withCallback, 160, 220, 7, {}, 1},     // no row: the callback
      {bare, 160, 220, 0, {}, 0},             // no row, no callback: passes the click on
      {withCallback, 110, 200 + 30, 7, {}, 1},  // bottom y is exclusive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    gSpots.clear();
    gClicks = 0;
    EXPECT_EQ(ClickAt(c.image, c.x, c.y), c.result);
    EXPECT_EQ(gSpots, c.spots);
    EXPECT_EQ(gClicks, c.clicks);
  }
  gClicks = 0;
  // A disabled image returns 0 and leaves the callback alone, at the very point that gave 7
  // before.
  VqWinSetControlEnabled(withCallback, 0);
  EXPECT_EQ(ClickAt(withCallback, 160, 220), 0u);
  EXPECT_EQ(gClicks, 0u);
}

// Corners keep their size; edges and the centre are tiled from their source
// cells, the last tile clipped.
TEST_F(WinImage, FramedImageTilesNineCells) {
  // One frame of 256 x 256 serves as the source for all nine cells, so with corners of 24 the
  // right and bottom cells begin at 232.
  CelFile* cel = Cel(1, 256);
  // 2 x edges: only the corners, each one clipped draw at its own size.
  ControlRecord* corners = Framed(cel, 20, 300, 48, 48, 24, 24);
  // The whole frame is placed so that the wanted cell falls under the clip rectangle: x is the
  // destination left minus the source left, 44 - 232 = -188 for the right corners. The y is the
  // frame's bottom line, so the bottom corners simply use 300.
  corners->pfDraw(corners);
  const std::vector<std::string> want = {
      "clip 0 20 508 20,44,252,276 mode 5",    // top-left: bottom 276 - 24 + 256
      "clip 0 -188 508 44,68,252,276 mode 5",  // top-right: source left 232
      "clip 0 20 300 20,44,276,300 mode 5",
      "clip 0 -188 300 44,68,276,300 mode 5",
  };
  EXPECT_EQ(gDraws, want);

  gDraws.clear();
  // The panel spans x 20 to 320 and y 100 to 300. Each of its three rows makes four draws: corner,
  // two tiles, corner. The second tile starts at 44 + 208 = 252 and is drawn at 252 - 24 = 228;
  // the right cells are drawn at 296 - 232 = 64.
  ControlRecord* panel = Framed(cel, 20, 300, 300, 200, 24, 24);
  panel->pfDraw(panel);
  // Edges: source [24, 232) is 208 long, destination [44, 296) 252: two
  // tiles, the second clipped at 296; the 152-high sides fit in one tile.
  const std::vector<std::string> panelWant = {
      "clip 0 20 356 20,44,100,124 mode 5",   "clip 0 20 356 44,252,100,124 mode 5",
      "clip 0 228 356 252,296,100,124 mode 5", "clip 0 64 356 296,320,100,124 mode 5",
      "clip 0 20 356 20,44,124,276 mode 5",   "clip 0 20 356 44,252,124,276 mode 5",
      "clip 0 228 356 252,296,124,276 mode 5", "clip 0 64 356 296,320,124,276 mode 5",
      "clip 0 20 300 20,44,276,300 mode 5",   "clip 0 20 300 44,252,276,300 mode 5",
      "clip 0 228 300 252,296,276,300 mode 5", "clip 0 64 300 296,320,276,300 mode 5",
  };
  EXPECT_EQ(gDraws, panelWant);
  // It draws whatever the flags; no cel draws nothing.
  gDraws.clear();
  VqWinSetControlVisible(panel, 0);
  panel->pfDraw(panel);
  EXPECT_EQ(gDraws.size(), 12u);
  gDraws.clear();
  ControlRecord* none = Framed(nullptr, 0, 100, 100, 100, 10, 10);
  none->pfDraw(none);
  EXPECT_TRUE(gDraws.empty());
  // Never consumes a click.
  EXPECT_EQ(ClickAt(panel, 30, 250), 0u);
}

TEST_F(WinImage, SettersClampTheFrameAndKeepModeFive) {
  CelFile* cel = Cel(6);
  ControlRecord* c = Image(cel, 0, 256, 256, 256);
  auto* r = reinterpret_cast<WinImageRecord*>(c);
  EXPECT_EQ(VqWinImageGetFrameCount(c), 6u);
  // Six frames make 0 to 5 the valid range. Higher requests end at 5 and negative ones at 0, and
  // the call returns 1 even when it had to clamp.
  for (auto [ask, got] : std::vector<std::pair<i32, i32>>{{0, 0}, {5, 5}, {6, 5}, {99, 5}, {-3, 0}}) {
    EXPECT_EQ(VqWinImageSetFrame(c, ask), 1u);
    EXPECT_EQ(r->nFirstFrame, got) << ask;
  }
  // The setter accepts any of these modes without changing the record, which keeps drawing in mode
  // 5.
  for (i32 mode : {0, 1, 4, 7}) {
    VqWinImageSetDrawMode(c, mode);
    EXPECT_EQ(r->nDrawMode, 5) << mode;
  }
  CelFile* other = Cel(2);
  // A list holding only its end row is valid and has no spots.
  ImageHotSpot spots[] = {{}};
  EXPECT_EQ(VqWinImageSetCel(c, other, spots), 1u);
  EXPECT_EQ(c->hCelFile, other);
  EXPECT_EQ(r->pHotSpots, spots);
  EXPECT_EQ(VqWinImageSetPosition(c, 40, 90), 1u);
  EXPECT_EQ(c->nX, 40);
  EXPECT_EQ(c->nY, 90);
}

// Hover by the frame's rectangle, a click opens and a second click (or Close)
// closes; opening and closing play once and hold, then hand over at n - 2.
TEST_F(WinImage, AnimatedImageRunsItsFiveStates) {
  // Frames are 10 x 10, so with the control at x 40 and bottom 460 the hit area is x 40 to 49 and
  // y 450 to 459, whatever the 50 x 50 in the creation row says.
  CelFile* cel = Cel(6, 10);
  CelFile* glow = Cel(6, 10);
  CelFile* mainVar = cel;
  CelFile* glowVar = glow;
  // One row per state, in the order idle, hover, opening, on, closing. Each gives a main cel, an
  // optional overlay with its draw mode, and a frame time. Only opening and closing have a time of
  // 1, which steps every 40 ms; the other states stay on frame 0.
  const AnimImageStateRow rows[5] = {{&mainVar, nullptr, 0, 0},
                                     {&mainVar, &glowVar, 2, 0},
                                     {&mainVar, nullptr, 0, 1},
                                     {&mainVar, nullptr, 0, 0},
                                     {&mainVar, nullptr, 0, 1}};
  // The control's own cel is null; what it draws comes from the rows. The finished record has the
  // plain image type although it was made from an animated image row.
  ControlRecord* a = Anim(nullptr, 40, 460, 0, rows, Click);
  EXPECT_EQ(a->eType, VqWIN_IMAGE);
  EXPECT_EQ(a->pfHitTest, VqWinAnimImageHitTest);
  Mouse(0, 0);
  // Hover is worked out during the draw, so moving the mouse has no effect on the state until the
  // next pfDraw.
  a->pfDraw(a);
  EXPECT_EQ(VqWinAnimImageGetState(a), VqWIN_ANIM_IDLE);
  EXPECT_EQ(gDraws, (std::vector<std::string>{"image 0 40 460 light -1 mode 5"}));
  Mouse(49, 459);  // last pixel of the 10 x 10 frame
  gDraws.clear();
  a->pfDraw(a);
  EXPECT_EQ(VqWinAnimImageGetState(a), VqWIN_ANIM_HOVER);
  EXPECT_EQ(gDraws, (std::vector<std::string>{"image 0 40 460 light -1 mode 5", "image 0 40 460 light -1 mode 2"}));
  EXPECT_EQ(VqWinAnimImageClose(a), 1u);  // nothing to close
  MSGPARAMS m{};
  // The click opens the control and also returns the callback's 7. A close is refused with 0 until
  // the opening has finished.
  EXPECT_EQ(a->pfMouseDown(a, &m), 7u);
  EXPECT_EQ(VqWinAnimImageGetState(a), VqWIN_ANIM_OPENING);
  EXPECT_EQ(VqWinAnimImageClose(a), 0u);  // busy
  struct Step {
    u64 advance;
    i32 state;  // after the draw
    const char* frame;  // drawn
  } steps[] = {
      {39, VqWIN_ANIM_OPENING, "0"}, {1, VqWIN_ANIM_OPENING, "0"},  // the frame moves after the draw
      {0, VqWIN_ANIM_OPENING, "1"},  {80, VqWIN_ANIM_OPENING, "1"}, {0, VqWIN_ANIM_OPENING, "3"},
      {400, VqWIN_ANIM_OPENING, "3"},  // steps past the end hold at n - 1 ...
      {0, VqWIN_ANIM_ON, "0"},  // ... and frame 5 >= n - 2 hands over: on, from frame 0
  };
  // Each draw shows the current frame and then takes the steps that have fallen due. After 39 + 1
  // ms frame 0 is still drawn and frame 1 is next; after 80 more, frame 1 is drawn and two steps
  // lead to 3.
  for (const Step& s : steps) {
    gNow += s.advance;
    gDraws.clear();
    a->pfDraw(a);
    EXPECT_EQ(VqWinAnimImageGetState(a), s.state) << gNow;
    EXPECT_EQ(LastFrame(), s.frame) << gNow;
  }
  EXPECT_EQ(VqWinAnimImageClose(a), 1u);
  EXPECT_EQ(VqWinAnimImageGetState(a), VqWIN_ANIM_CLOSING);
  gNow += 160;  // four steps: frame 4 = n - 2
  // The first draw shows the old frame and steps to 4; the second finds the end reached and leaves
  // the closing state. The mouse is still on the frame, so it lands in hover.
  a->pfDraw(a);
  a->pfDraw(a);
  EXPECT_EQ(VqWinAnimImageGetState(a), VqWIN_ANIM_HOVER);
  // One pixel left of the frame, which starts at x 40.
  Mouse(39, 459);
  a->pfDraw(a);
  EXPECT_EQ(VqWinAnimImageGetState(a), VqWIN_ANIM_IDLE);
  // The whole run gives exactly two calls, 1 and then 0. Entering and leaving hover is not
  // reported.
  EXPECT_EQ(gStateCalls, (std::vector<i32>{1, 0}));
}

// Without a table: the record's cel and frame time, frame 0's offsets moved
// to the corner, the loop over frames 0 .. n - 2.
TEST_F(WinImage, AnimatedImageLoopsWithoutATable) {
  // The last frame is left out of the loop, so five frames show 0 to 3 and then 0 again. With one
  // or two frames only frame 0 remains.
  struct Case {
    u32 frames;
    const char* seen;  // frames drawn at 0, 40, 80, ... ms
  } cases[] = {{1, "00000"}, {2, "00000"}, {3, "01010"}, {5, "01230"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // The frame offsets are 3 and -2, and the draw cancels them: 100 - 3 = 97 and 200 + 2 = 202.
    ControlRecord* a = Anim(Cel(c.frames, 8, 3, -2), 100, 200, 1, nullptr);
    EXPECT_EQ(a->pfHitTest, nullptr);
    std::string seen;
    for (int i = 0; i < 5; ++i) {
      gDraws.clear();
      a->pfDraw(a);  // draws the frame, then steps it
      // No time passes between the two draws, so the second shows the frame that the first stepped
      // to, and LastFrame reads that one.
      a->pfDraw(a);
      seen += LastFrame();
      gNow += 40;
    }
    EXPECT_EQ(seen, c.seen);
    EXPECT_NE(gDraws.back().find(" 97 202 "), std::string::npos) << gDraws.back();
  }
  // Not playing: the frame stays.
  ControlRecord* a = Anim(Cel(5, 8), 0, 100, 1, nullptr, nullptr, 3);
  // The 80 ms that follow would be two steps, yet frame 0 is still shown. The mode of 3 given at
  // creation is kept, unlike a mode of 0.
  VqWinAnimImageSetPlaying(a, 0);
  gNow += 80;
  a->pfDraw(a);
  a->pfDraw(a);
  EXPECT_EQ(gDraws.back(), "image 0 0 100 light -1 mode 3");
  // Neither cel nor table: nothing at all.
  gDraws.clear();
  ControlRecord* none = Anim(nullptr, 0, 100, 1, nullptr);
  none->pfDraw(none);
  EXPECT_TRUE(gDraws.empty());
}

TEST_F(WinImage, AnimatedStateRowWithoutMainCelIsNeverHit) {
  // All five rows are empty, so there is no frame whose size could give a hit area. The mouse is
  // placed where a 10 x 10 frame would have been hit.
  const AnimImageStateRow rows[5] = {};
  ControlRecord* a = Anim(nullptr, 40, 460, 0, rows, Click);
  Mouse(41, 455);
  EXPECT_EQ(VqWinAnimImageHitTest(a, 41), 0u);
  a->pfDraw(a);
  EXPECT_EQ(VqWinAnimImageGetState(a), VqWIN_ANIM_IDLE);
  EXPECT_TRUE(gDraws.empty());
  // With nothing hit, the draw leaves the state idle and makes no state call.
  EXPECT_TRUE(gStateCalls.empty());
}

TEST_F(WinImage, WrongRecordHalts) {
  // This is a bare control record with no image fields behind it, so the type has to be checked
  // before any of those fields is touched. Each call dies in a child process and the test itself
  // carries on.
  ControlRecord button{};
  button.eType = VqWIN_BUTTON;
  EXPECT_DEATH(VqWinImageSetCel(&button, nullptr, nullptr), "");
  EXPECT_DEATH(VqWinImageSetPosition(&button, 0, 0), "");
  EXPECT_DEATH(VqWinImageDraw(nullptr), "");
  EXPECT_DEATH(VqWinAnimImageClose(&button), "");
}

}  // namespace
