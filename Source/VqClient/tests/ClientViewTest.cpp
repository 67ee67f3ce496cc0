// The view: the light ramps, the record's rectangles and offset, the world
// pass order, and the screen shake with its rumble on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/GAME/RoomDraw.h"
#include "VqClient/GAME/View.h"
#include "SoundRequests.h"
#include "VqClient/Sound/ClientSound.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

u64 gNow = 1000000;
u64 Clock() { return gNow; }

class ClientViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlatSetClockSource(Clock);
    vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
    VqGfxSelectRenderer(1);
    ViewBuildLightRamps();
    ViewStopShake();
    RoomDrawClearPassLog();
    soundrequests::Start(VIEW_RUMBLE_SOUND);
  }
  void TearDown() override {
    ViewStartShake(0, 0, 1, 0);  // a finished shake silences the rumble
    gNow += 10;
    i32 x = 0, y = 0;
    ViewApplyShake(&x, &y);
    for (int i = 0; i < 60 && ViewGetRumbleHandle(); ++i) ViewApplyShake(&x, &y);
    soundrequests::Stop();
    ViewFreeLightRamps();
    VqGfxClearRenderer();
    vqgfxtest::ClearRenderers();
    PlatSetClockSource(nullptr);
  }
};

std::vector<RoomDrawPassId> Passes() {
  u32 n = 0;
  const RoomDrawPassId* log = RoomDrawGetPassLog(&n);
  return std::vector<RoomDrawPassId>(log, log + n);
}

}  // namespace

TEST_F(ClientViewTest, RampsInterpolateLevelsInFixedPoint) {
  const struct {
    u32 a, b;
  } pairs[] = {{0, 31}, {31, 0}, {5, 5}, {3, 10}, {20, 7}};
  for (const auto& p : pairs) {
    const i32 d = static_cast<i32>(p.b) - static_cast<i32>(p.a);
    for (u32 k = 0; k < 32; ++k) {
      const i32 step32 = d * 65536 / 32;
      EXPECT_EQ(ViewLevel32(p.a, p.b, k), (static_cast<i32>(p.a) * 65536 + static_cast<i32>(k) * step32) / 65536);
    }
    for (u32 k = 0; k < 16; ++k) {
      const i32 step16 = d * 65536 / 16;
      EXPECT_EQ(ViewLevel16(p.a, p.b, k), (static_cast<i32>(p.a) * 65536 + static_cast<i32>(k) * step16) / 65536);
    }
    for (u32 k = 0; k < 8; ++k) {
      const i32 level = (static_cast<i32>(p.a) * 65536 + static_cast<i32>(k) * (d * 65536 / 8)) / 65536;
      EXPECT_EQ(ViewShadeRow(p.a, p.b, k), ViewShadeTableRow(static_cast<u32>(level)));
    }
    EXPECT_EQ(ViewShadeRow(p.a, p.b, 8), ViewShadeRow(p.a, p.b, 7));
    EXPECT_EQ(ViewLevel16(p.a, p.b, 0), p.a);
  }
  EXPECT_EQ(ViewLevel32(31, 0, 31), 0);  // truncation toward zero on the way down
  EXPECT_EQ(ViewLevel32(0, 31, 31), 30);
  EXPECT_DEATH(ViewBuildLightRamps(), "");
}

TEST_F(ClientViewTest, TheRecordNeedsRampsAndKeepsItsRectanglesAndOffset) {
  ViewFreeLightRamps();
  ViewFreeLightRamps();  // the shut-down's second free finds nothing to do
  EXPECT_DEATH(ViewCreateRecord(), "");
  ViewBuildLightRamps();

  ClientView* view = ViewCreateRecord();
  EXPECT_EQ(view->flags & VIEW_FLAG_DIRTY, VIEW_FLAG_DIRTY);
  EXPECT_EQ(view->screen.right, 0);
  ViewSetRect(view, 0, 0, 640, 440);
  EXPECT_EQ(view->draw.left, -80);
  EXPECT_EQ(view->draw.top, -80);
  EXPECT_EQ(view->draw.right, 640 + 80);
  EXPECT_EQ(view->draw.bottom, 480 - 47);
  ViewSetRect(nullptr, 0, 0, 1, 1);

  ViewUpdate(view, 0);
  EXPECT_EQ(view->flags & VIEW_FLAG_DIRTY, 0u);
  EXPECT_EQ(view->drawList.builds, 1u);
  ViewSetOffset(view, 0, 0);  // unchanged: stays clean
  EXPECT_EQ(view->flags & VIEW_FLAG_DIRTY, 0u);
  ViewSetOffset(view, 10, -4);
  EXPECT_EQ(view->flags & VIEW_FLAG_DIRTY, VIEW_FLAG_DIRTY);
  i32 x = 0, y = 0;
  ViewGetOffset(view, &x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, -4);
  EXPECT_DEATH(ViewUpdate(nullptr, 0), "");
  ViewFreeRecord(view);
}

TEST_F(ClientViewTest, PassesRunInTheirFixedOrderAndAnEmptyRectangleDrawsNothing) {
  ClientView* view = ViewCreateRecord();
  ViewDraw(view);
  ViewUpdate(view, 0);
  EXPECT_TRUE(Passes().empty());
  EXPECT_EQ(view->drawList.builds, 0u);

  ViewSetRect(view, 0, 0, 640, 440);
  const struct {
    u32 flags;
    std::vector<RoomDrawPassId> passes;
  } cases[] = {
      {0, {ROOM_PASS_PREPARE, ROOM_PASS_FLOOR, ROOM_PASS_WALL_UNIT, ROOM_PASS_CLOSE}},
      {VIEW_PASS_FIRST | VIEW_PASS_LAST | VIEW_PASS_WALL_PRE,
       {ROOM_PASS_PREPARE, ROOM_PASS_FIRST, ROOM_PASS_FLOOR, ROOM_PASS_WALL_PRE, ROOM_PASS_WALL_UNIT, ROOM_PASS_LAST,
        ROOM_PASS_CLOSE}},
      {VIEW_PASS_LAST, {ROOM_PASS_PREPARE, ROOM_PASS_FLOOR, ROOM_PASS_WALL_UNIT, ROOM_PASS_LAST, ROOM_PASS_CLOSE}},
  };
  for (const auto& c : cases) {
    RoomDrawClearPassLog();
    view->drawList.flags = c.flags;
    ViewDraw(view);
    EXPECT_EQ(Passes(), c.passes) << c.flags;
    EXPECT_EQ(VqGfxGetViewScale(), 256);
  }
  ViewFreeRecord(view);
}

TEST_F(ClientViewTest, ShakesRampDownThenStopAndTheRumbleFollows) {
  i32 dx = 0, dy = 0;
  u32 active = 0;
  // A zero hold does nothing.
  ViewStartShake(10, 100, 0, 100);
  i32 x = 0, y = 0;
  ViewApplyShake(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  ViewGetShakeOffset(&dx, &dy, &active);
  EXPECT_EQ(active, 0u);
  EXPECT_EQ(ViewGetRumbleHandle(), 0u);

  // (8, 0, 500, 250): at once up to 8 pixels, then fewer over 250 ms, then still.
  ViewStartShake(8, 0, 500, 250);
  const struct {
    u32 at;
    i32 most;
  } steps[] = {{0, 8}, {499, 8}, {500, 8}, {625, 4}, {700, 2}, {749, 1}, {751, 0}};
  const u64 start = gNow;
  for (const auto& s : steps) {
    gNow = start + s.at;
    i32 worst = 0;
    for (int i = 0; i < 40; ++i) {
      x = y = 0;
      ViewApplyShake(&x, &y);
      worst = std::max({worst, std::abs(x), std::abs(y)});
      EXPECT_LE(std::abs(x), s.most) << s.at;
      EXPECT_LE(std::abs(y), s.most) << s.at;
    }
    EXPECT_GE(worst, s.most - 1) << s.at;  // the amplitude of the moment is reached
  }
  ViewGetShakeOffset(&dx, &dy, &active);
  EXPECT_EQ(active, 0u);
  EXPECT_EQ(dx, 0);

  // Amplitude 80: the rumble 452 climbs 6 a frame to 255, then falls to silence.
  ViewStartShake(80, 0, 100000, 0);
  u32 frames = 0;
  ViewApplyShake(&x, &y);
  ASSERT_NE(ViewGetRumbleHandle(), 0u);
  EXPECT_EQ(SoundGetId(ViewGetRumbleHandle()), static_cast<i32>(VIEW_RUMBLE_SOUND));
  u32 volume = SoundGetVolume(ViewGetRumbleHandle());
  EXPECT_EQ(volume, 6u);
  while (volume < 255 && frames < 100) {
    ViewApplyShake(&x, &y);
    const u32 next = SoundGetVolume(ViewGetRumbleHandle());
    EXPECT_EQ(next, std::min(volume + 6, 255u));
    volume = next;
    ++frames;
  }
  EXPECT_EQ(volume, 255u);
  ViewStopShake();
  for (frames = 0; ViewGetRumbleHandle() && frames < 100; ++frames) ViewApplyShake(&x, &y);
  EXPECT_EQ(frames, (255 + 5) / 6);
}

TEST_F(ClientViewTest, TheStarFieldDrawsEveryStarAndMovesItEvery41Ms) {
  vqgfxtest::InstallRenderer(1, vqgfxtest::RecordingRenderer());
  ASSERT_TRUE(VqGfxSelectRenderer(1));
  vqgfxtest::RecordingReset();
  ViewDrawStarField();
  auto lines = [] {
    u32 n = 0;
    for (const std::string& line : vqgfxtest::RecordingLog()) n += line.rfind("DrawLine ", 0) == 0 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(lines(), static_cast<u32>(VIEW_STARS));
  std::vector<ViewStar> before(ViewGetStars(), ViewGetStars() + VIEW_STARS);
  for (const ViewStar& s : before) {
    EXPECT_TRUE(s.x >= 0 && s.x < 640 && s.y >= 0 && s.y < 480) << s.x << "," << s.y;
    EXPECT_TRUE(s.speed >= -5 && s.speed <= -1) << s.speed;
  }
  gNow += 40;  // not yet
  ViewDrawStarField();
  EXPECT_EQ(ViewGetStars()[0].x, before[0].x);
  gNow += 1;
  ViewDrawStarField();
  for (i32 i = 0; i < VIEW_STARS; ++i) {
    const ViewStar& s = ViewGetStars()[i];
    if (before[i].x + before[i].speed >= 0) {
      EXPECT_EQ(s.x, before[i].x + before[i].speed) << i;
    } else {
      EXPECT_TRUE(s.x >= 639 && s.x <= 646) << i << " placed again at " << s.x;
    }
  }
}

TEST(ClientViewSky, TheSummitBackdropScrollsAPixelForEightOfTheUnits) {
  const struct {
    i32 pixelX, offset, frame;
  } cases[] = {
      {10063, 0, 0},           // frames 0-3 from x = 0
      {10063 + 8, -1, 0},      // 8 pixels right: one pixel left
      {10063 + 8 * 255, -255, 0},
      {10063 + 8 * 256, 0, 1},  // the next frame leads
      {10063 - 8, 1, 0},       // left of the origin the remainder is negative
      {10063 + 8 * 256 * 5, 0, 1},
  };
  for (const auto& c : cases) {
    i32 offset = 99, frame = 99;
    ViewSummitScroll(c.pixelX, &offset, &frame);
    EXPECT_EQ(offset, c.offset) << c.pixelX;
    EXPECT_EQ(frame, c.frame) << c.pixelX;
  }
}

// A window point goes through the origin the view was last drawn with; under
// perspective (a hardware mode) the click is first taken back to the flat
// view's pixel, the centre column and the top row keeping their place.
TEST(ClientViewPoint, WindowPointsBecomeTheSquaresOfTheDrawnView) {
  vqgfxtest::InstallRenderer(6, vqgfxtest::MemoryRenderer());
  ASSERT_EQ(VqGfxInitialize(nullptr, PlatDefWindowProc, 6, 1), 1u);
  VqGfxSetPerspectiveCapable(1);
  ViewCreate();
  // A click reads the origin's x and the raw origin's y (the unit drawing's
  // own -8 does not apply to it).
  ViewSetShiftMode(0);
  const i32 ox = ViewGetOriginX(), oy = ViewGetRawOriginY();
  const struct {
    u32 perspective;
    i32 x, y;
    i32 flatX, flatY;  // the flat view's pixel under the point
  } cases[] = {
      {0, 320, 220, 320, 220}, {0, 0, 0, 0, 0},        {0, 639, 439, 639, 439},
      {1, 320, 200, 320, 195}, {1, 0, 0, -40, 0},      {1, 639, 0, 678, 0},
      {1, 480, 200, 476, 195}, {1, 160, 200, 164, 195}, {1, 480, 40, 495, 39},
  };
  for (const auto& c : cases) {
    VqGfxSetPerspective(c.perspective);
    i32 x = c.x, y = c.y;
    ViewScreenToWorld(&x, &y);
    i32 ex = ox + c.flatX, ey = oy + c.flatY;
    DungeonScreenToGameCoords(&ex, &ey);
    EXPECT_EQ(x, ex) << c.perspective << " " << c.x << ", " << c.y;
    EXPECT_EQ(y, ey) << c.perspective << " " << c.x << ", " << c.y;
  }
  ViewFree();
  ViewFreeLightRamps();
  VqGfxShutdown();
  vqgfxtest::ClearRenderers();
}

// Under perspective the projection's centre is the controlled unit's
// position, moved while a shake runs by the shake's pixels as game units.
TEST(ClientViewPoint, AShakeMovesThePerspectiveCentreWithTheView) {
  vqgfxtest::InstallRenderer(6, vqgfxtest::RecordingRenderer());
  vqgfxtest::RecordingReset();
  ASSERT_EQ(VqGfxInitialize(nullptr, PlatDefWindowProc, 6, 1), 1u);
  VqGfxSetPerspectiveCapable(1);
  VqGfxSetPerspective(1);
  Unit unit{};
  unit.eType = UNIT_PLAYER;  // without a path: at 0, 0
  SetPlayerUnit(&unit);
  ViewCreate();
  auto centre = [] {
    vqgfxtest::RecordingClear();
    ViewDraw(ViewGetClientView());
    for (const std::string& line : vqgfxtest::RecordingLog())
      if (line.rfind("PerspectiveSetCenter ", 0) == 0) return line;
    return std::string("none");
  };
  EXPECT_EQ(centre(), "PerspectiveSetCenter 0 0");
  ViewStartShake(40, 0, 100000, 0);
  i32 dx = 0, dy = 0, x = 0, y = 0;
  u32 active = 0;
  for (int i = 0; i < 20 && dx == 0 && dy == 0; ++i) {
    ViewApplyShake(&x, &y);
    ViewGetShakeOffset(&dx, &dy, &active);
  }
  ASSERT_TRUE(dx != 0 || dy != 0);
  // (dx, dy) pixels are (dx + 2 dy) / 32 and (2 dy - dx) / 32 squares.
  const i64 gx = (static_cast<i64>(dx) + 2 * dy) * 65536 / 32, gy = (2 * static_cast<i64>(dy) - dx) * 65536 / 32;
  EXPECT_EQ(centre(), "PerspectiveSetCenter " + std::to_string(gx) + " " + std::to_string(gy));
  ViewStopShake();
  EXPECT_EQ(centre(), "PerspectiveSetCenter 0 0");
  for (int i = 0; i < 60 && ViewGetRumbleHandle(); ++i) ViewApplyShake(&x, &y);
  SetPlayerUnit(nullptr);
  ViewFree();
  ViewFreeLightRamps();
  VqGfxShutdown();
  vqgfxtest::ClearRenderers();
}
