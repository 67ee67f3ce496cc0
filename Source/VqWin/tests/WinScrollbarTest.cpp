// The scroll bar: its drawing, arrows, page steps on the track, dragging the
// thumb, the wheel, the clamps and the short-track guard.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinImage.h"
#include "VqWin/Src/VqWinMain.h"
#include "VqWin/Src/VqWinScrollbar.h"
#include "VqWin/Src/VqWinState.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

std::vector<std::string> gDraws;
u32 DrawNote(CelContext* cel, i32, i32 y, u32, u32, const u8*) {
  gDraws.push_back(std::to_string(cel->nFrame) + "@" + std::to_string(y));
  return 1;
}
RendererInterface gRenderer;

std::vector<std::string> gCalls;
u32 Changed(ControlRecord* c, MSGPARAMS*) {
  gCalls.push_back("change " + std::to_string(VqWinScrollbarGetValue(c)));
  return 0;
}
u32 Clicked(ControlRecord*, MSGPARAMS*) {
  gCalls.push_back("click");
  return 9;
}

class WinScrollbar : public testing::Test {
 protected:
  void SetUp() override {
    sgtWindowData = WindowData{};
    gDraws.clear();
    gCalls.clear();
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawImage = DrawNote;
    vqgfxtest::InstallRenderer(1, &gRenderer);
    vqgfxtest::RecordingReset();
    ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
    vqdata::CelSource source;
    std::string error;
    ASSERT_TRUE(vqdata::ParseCelSource("size 10 10\nframes 6\nshape fill 9\n", &source, &error)) << error;
    std::vector<u8> bytes = vqdata::BuildCel(source);
    u8* image = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes.size())));
    std::memcpy(image, bytes.data(), bytes.size());
    VqCMPCelFileCreate(image, static_cast<u32>(bytes.size()), &cel_, __FILE__, __LINE__, -1);
  }
  void TearDown() override {
    while (ControlRecord* c = VqWinGetLiveControls()) VqWinControlUnregister(c);
    VqWinFreeDeadControls();
    VqCMPCelFileFree(cel_);
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
  }
  // At (600, 400): rows 300 .. 399 for height 100.
  ControlRecord* Make(i32 height, i32 maximum, i32 value = 0) {
    ControlCreateInfo info{};
    info.word[0] = VqWIN_SCROLLBAR;
    info.word[1] = 600;
    info.word[2] = 400;
    info.word[3] = 10;
    info.word[4] = static_cast<std::uintptr_t>(height);
    info.word[7] = reinterpret_cast<std::uintptr_t>(&cel_);
    info.word[8] = reinterpret_cast<std::uintptr_t>(VqWinClickSlot(Clicked));
    ControlRecord* c = VqWinCreateControl(&info);
    VqWinScrollbarSetMaxValue(c, maximum);
    VqWinScrollbarSetValue(c, value);
    VqWinScrollbarSetChangeCallback(c, Changed);
    return c;
  }
  // A press at local row ly.
  u32 Press(ControlRecord* c, i32 ly, u32 message = PLAT_WM_LBUTTONDOWN) {
    sgtWindowData.mouseX = 605;
    sgtWindowData.mouseY = c->nY - c->nHeight + ly;
    MSGPARAMS m{};
    m.message = message;
    return c->pfMouseDown(c, &m);
  }
  u32 Release(ControlRecord* c) {
    MSGPARAMS m{};
    m.message = PLAT_WM_LBUTTONUP;
    return c->pfMouseUp(c, &m);
  }
  CelFile* cel_ = nullptr;
};

TEST_F(WinScrollbar, DrawsArrowsTrackAndThumb) {
  ControlRecord* bar = Make(100, 10, 5);
  bar->pfDraw(bar);
  // Down arrow, 8 track pieces, up arrow, thumb at y - 100 + 19 + 35.
  const std::vector<std::string> want = {"1@399", "5@389", "5@379", "5@369", "5@359", "5@349", "5@339",
                                         "5@329", "5@319", "0@309", "4@354"};
  EXPECT_EQ(gDraws, want);
  // Pressed arrows show their own frames; no maximum draws nothing.
  gDraws.clear();
  Press(bar, 2);
  bar->pfDraw(bar);
  EXPECT_EQ(gDraws[9], "2@309");
  gDraws.clear();
  VqWinScrollbarSetMaxValue(bar, 0);
  bar->pfDraw(bar);
  EXPECT_TRUE(gDraws.empty());
}

TEST_F(WinScrollbar, ArrowsStepOncePerPressAndTheTrackPages) {
  struct Case {
    i32 height, maximum, value, pageStep, ly;
    i32 want;
  } cases[] = {
      {100, 10, 5, 0, 3, 4},      // up arrow
      {100, 10, 5, 0, 95, 6},     // down arrow
      {100, 10, 0, 0, 3, 0},      // up arrow at 0 stays 0
      {100, 100, 0, 0, 80, 14},   // track below the thumb: 100 / (70 / 10)
      {100, 100, 50, 0, 20, 36},  // above the thumb
      {100, 100, 0, 25, 80, 25},  // a set page step
      {100, 3, 0, 0, 80, 1},      // at least 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.maximum) + " " + std::to_string(c.value) + " " + std::to_string(c.ly));
    ControlRecord* bar = Make(c.height, c.maximum, c.value);
    VqWinScrollbarSetPageStep(bar, c.pageStep);
    gCalls.clear();
    EXPECT_EQ(Press(bar, c.ly), 9u);
    EXPECT_EQ(VqWinScrollbarGetValue(bar), c.want);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"change " + std::to_string(c.want), "click"}));
    Release(bar);
  }
  // Every press steps (holding does not repeat); while one arrow is held the
  // other does nothing until a release.
  ControlRecord* bar = Make(100, 10, 5);
  Press(bar, 3);
  Press(bar, 3);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 3);
  Press(bar, 95);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 3);
  EXPECT_EQ(Release(bar), 1u);
  EXPECT_EQ(Release(bar), 0u);
  Press(bar, 95);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 4);
  // A right press, a hidden bar or no maximum: consumed, nothing changes.
  gCalls.clear();
  EXPECT_EQ(Press(bar, 95, PLAT_WM_RBUTTONDOWN), 1u);
  VqWinScrollbarSetMaxValue(bar, 0);
  EXPECT_EQ(Press(bar, 95), 1u);
  EXPECT_TRUE(gCalls.empty());
}

TEST_F(WinScrollbar, DraggingTheThumbFollowsTheMouseAndClamps) {
  ControlRecord* bar = Make(100, 10, 0);
  EXPECT_EQ(Press(bar, 12), 9u);  // on the thumb (top 10)
  sgtWindowData.mouseDown = 1;
  struct Case {
    i32 ly, want;
  } cases[] = {{46, 5}, {-50, 0}, {81, 10}, {500, 10}};
  for (const Case& c : cases) {
    sgtWindowData.mouseY = bar->nY - bar->nHeight + c.ly;
    bar->pfDraw(bar);  // the draw runs the press while dragging
    EXPECT_EQ(VqWinScrollbarGetValue(bar), c.want) << c.ly;
  }
  // The draw lets go once the button is up.
  sgtWindowData.mouseDown = 0;
  sgtWindowData.mouseY = bar->nY - bar->nHeight + 46;
  bar->pfDraw(bar);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 10);
  EXPECT_EQ(Release(bar), 0u);
}

// 30 and 20 high: no room for the thumb to travel (0 and -10 pixels); it
// counts as 1 pixel, so dragging never divides by zero.
TEST_F(WinScrollbar, TrackUnderOnePixelCountsAsOne) {
  for (i32 height : {30, 20}) {
    ControlRecord* bar = Make(height, 10, 0);
    EXPECT_EQ(Press(bar, 15), 9u) << height;  // on the thumb at 10 .. 20
    sgtWindowData.mouseDown = 1;
    sgtWindowData.mouseY = bar->nY - height + 12;
    bar->pfDraw(bar);
    EXPECT_EQ(VqWinScrollbarGetValue(bar), 10) << height;
    sgtWindowData.mouseDown = 0;
    Release(bar);
  }
}

TEST_F(WinScrollbar, WheelStepsOncePerMessageAndSetValueClampsOnlyAbove) {
  ControlRecord* bar = Make(100, 10, 5);
  MSGPARAMS m{};
  EXPECT_EQ(VqWinScrollbarOnWheel(&m, bar, 3), 0u);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 4);
  // Down right after up, no release between: moves though up shows pressed.
  VqWinScrollbarOnWheel(&m, bar, -1);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 5);
  bar->pfDraw(bar);
  EXPECT_EQ(gDraws.front(), "3@399");
  EXPECT_EQ(gDraws[9], "2@309");
  EXPECT_EQ(gCalls, (std::vector<std::string>{"change 4", "change 5"}));
  // Ignored while dragging.
  Release(bar);
  Press(bar, 47);  // thumb top 10 + 35
  VqWinScrollbarOnWheel(&m, bar, 1);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 5);
  Release(bar);

  VqWinScrollbarSetValue(bar, 50);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 10);
  VqWinScrollbarSetValue(bar, -5);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), -5);
  VqWinScrollbarOnWheel(&m, bar, -1);
  EXPECT_EQ(VqWinScrollbarGetValue(bar), 0);
  VqWinScrollbarSetMaxValue(bar, -3);
  EXPECT_EQ(VqWinScrollbarGetMaxValue(bar), 0u);
}

TEST_F(WinScrollbar, WrongRecordHalts) {
  ControlRecord image{};
  image.eType = VqWIN_IMAGE;
  EXPECT_DEATH(VqWinScrollbarSetValue(&image, 1), "");
  EXPECT_DEATH(VqWinScrollbarGetMaxValue(nullptr), "");
}

}  // namespace
