// The town as the game draws it: the view's floors and walls, the controlled
// figure at the view's centre, the world passes in the recording renderer's
// log, the same frame in two runs, and a long walk that the camera follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "ClientHarness.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/UnitDraw.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace vqtest {
namespace {

struct Point {
  i32 x, y;
};

// Where the camera puts the controlled unit.
// Where the camera keeps the controlled unit: the middle of the view's width,
// and 8 pixels above the screen's middle (the origin is taken 16 pixels up
// and units are drawn 8 pixels below it), over the view that ends 40 pixels
// above the screen's bottom.
Point ViewCentre() {
  const ViewRect r = ViewGetRect(ViewGetClientView());
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  return {(r.left + r.right) / 2, h / 2 - 8};
}

Point UnitScreenPoint(const Unit* unit) {
  return {UnitGetPixelX(unit) - ViewGetOriginX(), UnitGetPixelY(unit) - ViewGetOriginY()};
}

// A presented frame as red, green, blue a pixel.
std::vector<u8> Rgb(const HarnessFrame& f) {
  std::vector<u8> rgb(f.pixels.size() * 3);
  for (size_t i = 0; i < f.pixels.size(); ++i)
    for (u32 c = 0; c < 3; ++c) rgb[i * 3 + c] = f.palette[f.pixels[i] * 4u + c];
  return rgb;
}

// The controlled unit drawn alone by the room pass's own unit draw into the
// cleared back buffer, between two game frames.
std::vector<u8> FigureAlone(u32 width, u32 height) {
  std::vector<u8> rgb(size_t{width} * height * 3);
  if (!BeginScene(0, 0, 0, 0)) return {};
  ClearScreen(0);
  DrawListDrawUnit(GetPlayerUnit(), 255, 0);
  ReadFrameBuffer(rgb.data());
  gpGfxRenderer->EndScene();
  return rgb;
}

bool Lit(const std::vector<u8>& rgb, size_t i) { return rgb[i * 3] || rgb[i * 3 + 1] || rgb[i * 3 + 2]; }
bool Same(const std::vector<u8>& a, const std::vector<u8>& b, size_t i) {
  return a[i * 3] == b[i * 3] && a[i * 3 + 1] == b[i * 3 + 1] && a[i * 3 + 2] == b[i * 3 + 2];
}

struct Look {
  std::vector<u8> frame, figure;
  u32 width = 0, height = 0;
  Point centre{}, unit{};
  i32 squareX = 0, squareY = 0;
};

Look TakeLook(const ClientHarness& h) {
  Look l;
  const HarnessFrame f = h.Frame();
  l.width = f.width;
  l.height = f.height;
  l.frame = Rgb(f);
  l.figure = FigureAlone(f.width, f.height);
  l.centre = ViewCentre();
  l.unit = UnitScreenPoint(GetPlayerUnit());
  ClientUnitGetSquare(GetPlayerUnit(), &l.squareX, &l.squareY);
  return l;
}

// The figure's pixels within 40 pixels of the view's centre: how many, and
// how many of them the presented frame shows.
void FigureNearCentre(const Look& l, u32* near, u32* shown) {
  *near = *shown = 0;
  for (u32 y = 0; y < l.height; ++y)
    for (u32 x = 0; x < l.width; ++x) {
      const size_t i = size_t{y} * l.width + x;
      const i64 dx = static_cast<i64>(x) - l.centre.x, dy = static_cast<i64>(y) - l.centre.y;
      if (!Lit(l.figure, i) || dx * dx + dy * dy > 40 * 40) continue;
      ++*near;
      if (Same(l.figure, l.frame, i)) ++*shown;
    }
}

// seen: no wall stands in front of the figure there.
void ExpectFigureAtCentre(const Look& l, const char* when, bool seen = true) {
  SCOPED_TRACE(when);
  EXPECT_EQ(l.unit.x, l.centre.x);
  EXPECT_EQ(l.unit.y, l.centre.y);
  if (!seen) return;
  u32 near = 0, shown = 0;
  FigureNearCentre(l, &near, &shown);
  EXPECT_GE(near, 400u);
  // The cursor may lie over a few of them.
  EXPECT_GE(shown * 10, near * 9) << shown << " of " << near;
}

TEST(TownView, FloorsAndWallsFillTheFrameAndTheFigureStandsAtItsCentre) {
  ClientHarness h;
  std::string why;
  HarnessOptions o;
  o.seed = 7;
  o.taps = false;
  std::vector<u8> first;
  for (u32 run = 0; run < 2; ++run) {
    ASSERT_TRUE(h.Start(o, &why)) << why;
    ASSERT_EQ(h.Step(99), 99u);
    const HarnessFrame f = h.Frame();
    ASSERT_EQ(f.width, 640u);
    ASSERT_EQ(f.height, 480u);
    if (run == 1) {
      EXPECT_TRUE(Rgb(f) == first) << "two runs drew different frames";
      EXPECT_EQ(h.Leave(), 0);
      break;
    }
    first = Rgb(f);
    const Look l = TakeLook(h);
    ExpectFigureAtCentre(l, "step 100");
    // Everything the frame shows besides the figure and the cursor is the
    // level's floors and walls.
    u32 world = 0;
    for (size_t i = 0; i < size_t{l.width} * l.height; ++i)
      if (!Lit(l.figure, i) && Lit(l.frame, i)) ++world;
    EXPECT_GT(world * 2, l.width * l.height) << world;
    EXPECT_EQ(h.Leave(), 0);
  }
}

struct Call {
  std::string slot;
  i32 x = 0, y = 0;
  u32 light = 0, blend = 0;
};

// The calls of the last frame in the recording renderer's log (a frame
// begins with its scene); the two integers after the first pointer are the
// point of the draws that take one.
std::vector<Call> LastFrameCalls() {
  const std::vector<std::string>& log = vqgfxtest::RecordingLog();
  size_t begin = log.size();
  while (begin > 0 && log[begin - 1].rfind("BeginScene", 0) != 0) --begin;
  if (begin > 0) --begin;
  std::vector<Call> calls;
  for (size_t i = begin; i < log.size(); ++i) {
    Call c;
    char slot[64] = {};
    std::sscanf(log[i].c_str(), "%63s ptr %d %d %u %u", slot, &c.x, &c.y, &c.light, &c.blend);
    c.slot = slot;
    calls.push_back(c);
  }
  return calls;
}

TEST(TownView, TheFrameAfterStep100DrawsFloorsThenWallsAndTheFiguresThreeLayersInTheirTurn) {
  const vqgfxtest::RecordingInstalled recording;
  ClientHarness h;
  std::string why;
  HarnessOptions o;
  o.seed = 7;
  o.taps = false;
  std::vector<std::string> logs[2];
  for (u32 run = 0; run < 2; ++run) {
    vqgfxtest::RecordingReset();
    ASSERT_TRUE(h.Start(o, &why)) << why;
    ASSERT_EQ(h.Step(98), 98u);
    vqgfxtest::RecordingClear();
    ASSERT_EQ(h.Step(1), 1u);
    logs[run] = vqgfxtest::RecordingLog();
    if (run == 1) break;
    const std::vector<Call> calls = LastFrameCalls();
    const Point figure = UnitScreenPoint(GetPlayerUnit());
    size_t lastFloor = 0, firstWall = calls.size(), floors = 0;
    std::vector<size_t> layers;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].slot == "DrawFloorBlock") lastFloor = i, ++floors;
      if (calls[i].slot == "DrawTile") firstWall = std::min(firstWall, i);
      // An overlay at the same point (a state's) takes a blend of its own.
      if (calls[i].slot == "DrawImage" && calls[i].x == figure.x && calls[i].y == figure.y &&
          (layers.empty() || calls[i].blend == calls[layers.front()].blend))
        layers.push_back(i);
    }
    EXPECT_GT(floors, 0u);
    ASSERT_LT(firstWall, calls.size()) << "no wall drawn";
    EXPECT_LT(lastFloor, firstWall);
    ASSERT_EQ(layers.size(), 3u);
    // The figure comes in its cell's turn: after the floors, before the walls
    // of the cells in front of it.
    EXPECT_GT(layers.front(), lastFloor);
    EXPECT_EQ(layers.back() - layers.front(), 2u) << "the layers are not drawn one after the other";
    EXPECT_EQ(h.Leave(), 0);
  }
  EXPECT_EQ(h.Leave(), 0);
  EXPECT_FALSE(logs[0].empty());
  EXPECT_TRUE(logs[0] == logs[1]) << "two runs drew differently";
}

TEST(TownView, OnALongWalkTheCameraKeepsTheFigureAtTheCentreWhileTheFloorMoves) {
  // The button held six squares east of the figure (a square east lies 16
  // pixels right and 8 down) from the start until late in the walk.
  const i32 cx = 640 / 2, cy = (480 - CLIENT_PANEL_HEIGHT) / 2;
  const std::string at = std::to_string(cx + 6 * 16) + " " + std::to_string(cy + 6 * 8);
  ClientHarness h;
  std::string why;
  ASSERT_TRUE(h.Script({"at 3000 move " + at, "at 3000 ldown", "at 14000 lup"}, &why)) << why;
  HarnessOptions o;
  o.seed = 7;
  o.taps = false;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  ASSERT_EQ(h.Step(119), 119u);
  const Look a = TakeLook(h);
  ASSERT_EQ(h.Step(160), 160u);
  const Look b = TakeLook(h);
  ExpectFigureAtCentre(a, "step 120");
  // By then the figure stands north-west of the town's long wall, which is
  // drawn in front of it.
  ExpectFigureAtCentre(b, "step 280", false);
  EXPECT_NE(GetPlayerUnit()->dwFlags & UNIT_FLAG_DRAWN, 0u) << "the figure was not drawn behind the wall";
  EXPECT_GE(b.squareX - a.squareX, 10) << "the figure did not walk east";
  // Around the figure, away from both its pictures, the floor has moved on.
  u32 around = 0, moved = 0;
  for (i32 y = a.centre.y - 100; y < a.centre.y + 100; ++y)
    for (i32 x = a.centre.x - 100; x < a.centre.x + 100; ++x) {
      const size_t i = static_cast<size_t>(y) * a.width + static_cast<size_t>(x);
      if (Lit(a.figure, i) || Lit(b.figure, i)) continue;
      ++around;
      if (!Same(a.frame, b.frame, i)) ++moved;
    }
  EXPECT_GT(moved * 2, around) << moved << " of " << around;
  EXPECT_EQ(h.Leave(), 0);
}

// The square of the first walk request in a client trace from a place on
// (c2s 0x01: x and y, 16 bits each); false without one.
bool FirstWalkRequest(const std::string& trace, size_t from, i32* x, i32* y) {
  const std::string tag = " c2s 01 ";
  const size_t at = trace.find(tag, from);
  if (at == std::string::npos) return false;
  const std::string hex = trace.substr(at + tag.size(), 10);
  auto word = [&](size_t byte) { return static_cast<i32>(std::stoul(hex.substr(byte * 2 + 2, 2) + hex.substr(byte * 2, 2), nullptr, 16)); };
  *x = word(1);
  *y = word(3);
  return true;
}

// A click names the square drawn under it: the view's origin as last drawn
// turns the point back, also while a shake moves the view each frame.
TEST(TownView, AClickWalksToTheSquareDrawnUnderTheCursorAlsoWhileTheViewShakes) {
  for (const bool shake : {false, true}) {
    SCOPED_TRACE(shake ? "shaking" : "still");
    ClientHarness h;
    std::string why;
    HarnessOptions o;
    o.seed = 7;
    ASSERT_TRUE(h.Start(o, &why)) << why;
    ASSERT_EQ(h.Step(20), 20u);
    Unit* unit = GetPlayerUnit();
    if (shake) {
      // Until a drawn frame is shaken off by more than half a square, so that
      // a point taken through the unshaken origin would name another square.
      ViewStartShake(40, 0, 100000, 0);
      i32 dx = 0, dy = 0;
      u32 active = 0;
      for (int i = 0; i < 20 && std::abs(dx) + 2 * std::abs(dy) < 16; ++i) {
        ASSERT_EQ(h.Step(1), 1u);
        ViewGetShakeOffset(&dx, &dy, &active);
      }
      ASSERT_GE(std::abs(dx) + 2 * std::abs(dy), 16) << "the shake never moved the view that far";
      const Point p = UnitScreenPoint(unit), c = ViewCentre();
      EXPECT_EQ(p.x, c.x - dx);
      EXPECT_EQ(p.y, c.y - dy);
    }
    i32 sx = 0, sy = 0;
    ClientUnitGetSquare(unit, &sx, &sy);
    // Some squares east (another for each case: the sends drop a repeat of
    // the last message within a short time, which the test clock of a new
    // session may bring back), at the middle of its diamond.
    const i32 tx = sx + (shake ? 5 : 4), ty = sy;
    i32 px = tx, py = ty;
    DungeonGameToScreenCoords(&px, &py);
    px -= ViewGetOriginX();
    py += 8 - ViewGetRawOriginY();  // clicks map through the raw origin
    const u32 at = static_cast<u32>(px) | static_cast<u32>(py) << 16;
    const size_t before = h.ClientTrace().size();
    ASSERT_TRUE(h.Post(PLAT_WM_MOUSEMOVE, 0, at));
    ASSERT_TRUE(h.Post(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, at));
    ASSERT_EQ(h.Step(1), 1u);
    ASSERT_TRUE(h.Post(PLAT_WM_LBUTTONUP, 0, at));
    ASSERT_EQ(h.Step(1), 1u);
    // The press's request; the release's may name another square, the one
    // under the cursor in the shaken frame drawn since.
    i32 wx = 0, wy = 0;
    ASSERT_TRUE(FirstWalkRequest(h.ClientTrace(), before, &wx, &wy)) << "no walk request";
    EXPECT_EQ(wx, tx);
    EXPECT_EQ(wy, ty);
    ViewStopShake();
    EXPECT_EQ(h.Leave(), 0);
  }
}

}  // namespace
}  // namespace vqtest
