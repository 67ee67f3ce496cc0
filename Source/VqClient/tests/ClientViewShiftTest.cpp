// The world view's shift: the shift and the view's rectangle of every mode at
// both screen sizes, no world in mode 3, the origin centred on the controlled
// unit, and clicks taken back through it.
#include <gtest/gtest.h>

#include <utility>

#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatMsgBox.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KMsg.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/RoomDraw.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

class ClientViewShift : public testing::Test {
 protected:
  void SetUp() override {
    SysFillSystemInfo();
    PlatLayerSetHeadless(true);
    PlatMsgReset();
    m_renderer = *vqgfxtest::MemoryRenderer();
    vqgfxtest::InstallRenderer(1, &m_renderer);
    ASSERT_EQ(VqWinStartGraphics(nullptr, 1, 1, 1), 1u);
    ASSERT_EQ(VqWinInit(1, 0), 1u);
    ViewBuildLightRamps();
    ViewCreate();
  }
  void TearDown() override {
    ViewSetShiftMode(0);
    SetPlayerUnit(nullptr);
    ViewFree();
    ViewFreeLightRamps();
    VqWinShutdown();
    VqGfxShutdown();
    vqgfxtest::ClearRenderers();
    KMsgUnregisterAllWindows();
  }
  RendererInterface m_renderer{};
  Unit* m_player = nullptr;
};

TEST_F(ClientViewShift, EachModeShiftsTheViewAndItsRectangle) {
  struct Case {
    u32 screen, mode;
    i32 shift, left, top, right, bottom;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0, 640, 440},         {0, 1, -160, -160, 0, 480, 440}, {0, 2, 160, 160, 0, 800, 440},
      {0, 3, 0, 0, 0, 640, 440},         {2, 2, 200, 200, 0, 1000, 560}, {2, 1, -200, -200, 0, 600, 560},
      {2, 3, 0, 0, 0, 800, 560},
  };
  for (const Case& c : cases) {
    ClientSetResolution(c.screen);
    ViewSetShiftMode(c.mode);
    EXPECT_EQ(ViewGetShiftMode(), c.mode);
    EXPECT_EQ(ViewGetShift(), c.shift) << c.screen << " " << c.mode;
    EXPECT_EQ(VqGfxGetViewShift(), c.shift) << "the graphics front has it";
    const ViewRect r = ViewGetRect(ViewGetClientView());
    EXPECT_EQ(r.left, c.left) << c.screen << " " << c.mode;
    EXPECT_EQ(r.top, c.top);
    EXPECT_EQ(r.right, c.right) << c.screen << " " << c.mode;
    EXPECT_EQ(r.bottom, c.bottom) << c.screen << " " << c.mode;
  }
  // A mode above 3 keeps the shift it had.
  ClientSetResolution(0);
  ViewSetShiftMode(1);
  ViewSetShiftMode(7);
  EXPECT_EQ(ViewGetShift(), -160);
  // A resolution change applies the mode again at the new width.
  ViewSetShiftMode(2);
  ClientSetResolution(2);
  EXPECT_EQ(ViewGetShift(), 200);
  EXPECT_EQ(ViewGetRect(ViewGetClientView()).right, 1000);
}

TEST_F(ClientViewShift, BothHalvesCoveredDrawNoWorld) {
  ClientSetResolution(0);
  ViewSetShiftMode(0);
  RoomDrawClearPassLog();
  ViewDrawWorld();
  u32 shown = 0;
  RoomDrawGetPassLog(&shown);
  EXPECT_GT(shown, 0u);
  // The last frame's world, then a frame with both halves covered: none of
  // it stays under the panels.
  GfxRect whole{0, 0, 640, 480};
  FillRectSolid(&whole, 77);
  ViewSetShiftMode(3);
  RoomDrawClearPassLog();
  ViewDrawWorld();
  u32 none = 99;
  RoomDrawGetPassLog(&none);
  EXPECT_EQ(none, 0u);
  const u8* frame = vqgfxtest::MemoryFrame();
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(vqgfxtest::MemoryWidth(), 640);
  for (i32 row : {0, 220, 439, 479})
    for (i32 x : {0, 320, 639}) EXPECT_EQ(frame[row * 640 + x], 0) << x << " " << row;
}

TEST_F(ClientViewShift, TheOriginCentresTheUnitAndMovesByTheShift) {
  ClientSetResolution(0);
  // A unit on a path of its own, away from the world's corner.
  Unit unit{};
  unit.eType = UNIT_PLAYER;
  ASSERT_NE(PathCreate(nullptr, nullptr, 130, 70, &unit, 1), nullptr);
  m_player = &unit;
  SetPlayerUnit(m_player);
  ASSERT_NE(UnitGetPixelX(m_player), 0);
  ViewSetShiftMode(0);
  ViewUpdateOrigin();
  const i32 rawX = ViewGetRawOriginX(), rawY = ViewGetRawOriginY();
  EXPECT_EQ(rawX, UnitGetPixelX(m_player) - 320);
  EXPECT_EQ(rawY, UnitGetPixelY(m_player) - 240 + 16);
  EXPECT_EQ(ViewGetOriginX(), rawX);
  EXPECT_EQ(ViewGetOriginY(), rawY - 8);
  for (u32 mode : {1u, 2u}) {
    ViewSetShiftMode(mode);
    ViewUpdateOrigin();
    EXPECT_EQ(ViewGetRawOriginX(), rawX) << "the raw origin stays on the unit";
    EXPECT_EQ(ViewGetOriginX(), rawX - ViewGetShift()) << mode;
  }
  // With perspective off a click lands on the world pixel under it.
  VqGfxSetPerspective(0);
  for (u32 mode : {0u, 1u, 2u}) {
    ViewSetShiftMode(mode);
    for (const auto& p : {std::pair<i32, i32>{0, 0}, {320, 220}, {639, 439}, {17, 401}}) {
      i32 x = p.first, y = p.second;
      ViewScreenToWorld(&x, &y);
      i32 ex = p.first + ViewGetOriginX(), ey = p.second + ViewGetRawOriginY();
      DungeonScreenToGameCoords(&ex, &ey);
      EXPECT_EQ(x, ex) << mode << " " << p.first << ", " << p.second;
      EXPECT_EQ(y, ey) << mode << " " << p.first << ", " << p.second;
    }
  }
  SetPlayerUnit(nullptr);
  PathFree(nullptr, static_cast<UnitPath*>(unit.hPath));
  m_player = nullptr;
}

}  // namespace
