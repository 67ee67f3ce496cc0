// The level-up buttons in a whole session: points the server gives open both
// buttons, drawn in their 640 x 480 places; a click on the new-stats button
// opens the character panel; the buttons close when the points are gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientHarness.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatWindow.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/Stats/Stats.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace vqtest {
namespace {

const std::string kButton = "DATA\\GLOBAL\\UI\\Panel\\Level";

// Steps until the client's controlled unit holds the points (at most 100).
bool StepUntilPoints(ClientHarness& h, i32 stats, i32 skills) {
  for (u32 i = 0; i < 100; ++i) {
    Unit* own = GetPlayerUnit();
    if (own && StatsGetUnitBaseStat(own, 4, 0) == stats && StatsGetUnitBaseStat(own, 5, 0) == skills) return true;
    if (h.Step(1) != 1) return false;
  }
  return false;
}

u32 Point(i32 x, i32 y) { return (static_cast<u32>(y) << 16) | static_cast<u32>(x); }

TEST(LevelUpButtons, ServerPointsOpenBothButtonsAndAClickOpensTheCharacterPanel) {
  const vqgfxtest::RecordingInstalled recording;
  vqgfxtest::RecordingReset();
  ClientHarness h;
  std::string why;
  HarnessOptions o;
  o.seed = 7;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  ASSERT_EQ(h.Step(20), 20u);
  EXPECT_EQ(GetUIState(UIStateNewStats), 0u);
  EXPECT_EQ(GetUIState(UIStateNewSkills), 0u);

  ASSERT_TRUE(h.GrantPoints(3, 1));
  ASSERT_TRUE(StepUntilPoints(h, 3, 1)) << "the points never reached the client";
  vqgfxtest::RecordingClear();
  ASSERT_EQ(h.Step(1), 1u);
  EXPECT_EQ(GetUIState(UIStateNewStats), 1u);
  EXPECT_EQ(GetUIState(UIStateNewSkills), 1u);
  const std::vector<std::string> drawn = vqgfxtest::RecordingDrawn(kButton);
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(drawn.end() - 2, drawn.end()), (std::vector<std::string>{"0 43 371", "0 570 371"}));

  ASSERT_TRUE(h.Post(PLAT_WM_MOUSEMOVE, 0, Point(55, 360)));
  ASSERT_TRUE(h.Post(PLAT_WM_LBUTTONDOWN, PLAT_MK_LBUTTON, Point(55, 360)));
  ASSERT_TRUE(h.Post(PLAT_WM_LBUTTONUP, 0, Point(55, 360)));
  ASSERT_EQ(h.Step(2), 2u);
  EXPECT_EQ(GetUIState(UIStateCharacter), 1u);
  EXPECT_EQ(GetUIState(UIStateNewStats), 0u);
  // Spending nothing keeps the new-skills button.
  ASSERT_EQ(h.Step(10), 10u);
  EXPECT_EQ(GetUIState(UIStateNewSkills), 1u);

  ASSERT_TRUE(h.GrantPoints(3, 0));
  ASSERT_TRUE(StepUntilPoints(h, 3, 0));
  ASSERT_EQ(h.Step(1), 1u);
  EXPECT_EQ(GetUIState(UIStateNewSkills), 0u);
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest
