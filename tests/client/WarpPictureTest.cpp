// Warps are found where they are drawn: the town's gate hovers with the
// pointer anywhere on its drawn picture and not beside it, and an aim points
// at the picture's middle.
#include <gtest/gtest.h>

#include <string>

#include "ClientHarness.h"
#include "TownGate.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatWindowLocal.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/GAME/View.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/Units.h"

namespace vqtest {
namespace {

Unit* Gate() {
  for (Unit* head : ClientUnitTableRow(UNIT_ROOMTILE))
    for (Unit* u = head; u; u = u->pHashNext)
      if (u->dwClassId == 1) return u;
  return nullptr;
}

TEST(WarpPicture, TheGateHoversAnywhereOnItsPictureAndNotBesideIt) {
  ClientHarness h;
  // Clicks at the view's edge toward the gate walk there, the pointer back on
  // empty floor after each.
  ASSERT_TRUE(h.Script(WalkToTheGateLines()));
  HarnessOptions o;
  o.seed = 7;
  o.taps = false;
  std::string why;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  ASSERT_EQ(h.Step(280), 280u);
  Unit* gate = Gate();
  ASSERT_NE(gate, nullptr);
  HoverRect box{};
  ASSERT_TRUE(ClientRoomTileDrawnBox(gate, &box));
  const i32 left = box.left - ViewGetOriginX(), top = box.top - ViewGetOriginY();
  const i32 right = box.right - ViewGetOriginX(), bottom = box.bottom - ViewGetOriginY();
  // The kit's gate, wholly in the view above the control bar.
  EXPECT_EQ(right - left, 76);
  EXPECT_EQ(bottom - top, 166);
  ASSERT_GE(left, 0);
  ASSERT_GE(top, 0);
  ASSERT_LE(right, 640);
  ASSERT_LE(bottom, 480 - 49);

  // The aim takes the picture's middle.
  const SelectAim aim = SelectAimAt(UNIT_ROOMTILE, 1);
  EXPECT_EQ(aim.kind, SELECT_AIM_UNIT);
  EXPECT_EQ(aim.x, (left + right) / 2);
  EXPECT_EQ(aim.y, (top + bottom) / 2);

  // A pointer move as the headless window gets one from its user.
  auto pointAt = [&](i32 x, i32 y) {
    platinput::PostMouseMove(ClientGetMainWindow(), x, y);
    h.Step(1);
    return HoveredGate() != nullptr;
  };
  u32 points = 0, hovered = 0;
  for (i32 y = top + 1; y < bottom; y += (bottom - top) / 7)
    for (i32 x = left + 1; x < right; x += (right - left) / 5) {
      ++points;
      if (pointAt(x, y)) ++hovered;
      EXPECT_NE(HoveredGate(), nullptr) << "(" << x << ", " << y << ") on the picture";
    }
  EXPECT_EQ(hovered, points);
  // Beside the picture, on the floor around it: not the gate.
  const i32 middleX = (left + right) / 2, middleY = (top + bottom) / 2;
  for (const auto& [x, y] : {std::pair{left - 6, middleY}, std::pair{right + 6, middleY}, std::pair{middleX, top - 6}})
    EXPECT_FALSE(pointAt(x, y)) << "(" << x << ", " << y << ") beside the picture";
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest
