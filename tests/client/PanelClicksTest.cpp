// A press or release on an open panel, or on the control panel, is the
// panel's: with the figure standing or walking, no click on any panel's
// rectangle sends a walk, run or skill request aimed under it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

#include "PanelInput.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"

namespace vqtest {
namespace {

struct Point {
  i32 x, y;
};
using Points = std::function<std::vector<Point>(i32 w, i32 h)>;

// Corners (two pixels in) and the middle of an edge of each rectangle.
std::vector<Point> Box(i32 l, i32 t, i32 r, i32 b) {
  return {{l + 2, t + 2}, {r - 3, t + 2}, {l + 2, b - 2}, {r - 3, b - 2}, {(l + r) / 2, t + 2}};
}
const Points kControlPanel = [](i32 w, i32 h) { return Box(0, h - 48, w, h); };
const Points kRightHalf = [](i32 w, i32 h) { return Box(w / 2, 0, w, h - 49); };
const Points kLeftHalf = [](i32 w, i32 h) { return Box(0, 0, w / 2, h - 49); };
const Points kWholeScreen = [](i32 w, i32 h) { return Box(0, 0, w, h - 49); };

struct Case {
  const char* name;
  i32 state;  // -1: only the control panel (always open in a game)
  Points points;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const u32 kWalkAndAim[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x0C};

bool Moving() {
  Unit* u = GetPlayerUnit();
  return u && UnitIsInMovingMode(u);
}

class PanelClicks : public ::testing::TestWithParam<Case> {};

TEST_P(PanelClicks, NoPressOrReleaseOnItReachesTheWorld) {
  const Case& c = GetParam();
  ClientHarness h;
  HarnessOptions o;
  o.seed = 5;
  o.sdl = true;
  std::string why;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  h.Step(25);
  i32 w = 0, hgt = 0;
  ClientGetScreenSize(&w, &hgt);
  // World points to walk to, on no panel, one after the other.
  const Point away[] = {{w / 4, hgt / 4}, {3 * w / 4, 3 * hgt / 5}};
  u32 walks = 0;
  for (bool walking : {false, true}) {
    SCOPED_TRACE(walking ? "walking" : "standing");
    for (u32 i = 0; i < 200 && Moving(); ++i) h.Step(1);
    ASSERT_FALSE(Moving());
    if (walking) {
      const std::size_t before = h.ClientTrace().size();
      const Point p = away[walks++ % 2];
      PanelInputClick(h, p.x, p.y);
      ASSERT_FALSE(PanelInputSentSince(h.ClientTrace(), before, {0x01, 0x03}).empty()) << "the walk did not start";
      ASSERT_TRUE(Moving());
    }
    if (c.state >= 0) {
      ASSERT_NE(SetUIState(static_cast<u32>(c.state), 0, 0), 0u);
    }
    const std::size_t mark = h.ClientTrace().size();
    for (const Point& p : c.points(w, hgt)) {
      PanelInputClick(h, p.x, p.y, SDL_BUTTON_LEFT);
      PanelInputClick(h, p.x, p.y, SDL_BUTTON_RIGHT);
    }
    std::string sent;
    for (u32 id : kWalkAndAim) sent += PanelInputSentSince(h.ClientTrace(), mark, {id});
    EXPECT_EQ(sent, "") << "clicks on the panel reached the world";
    if (c.state >= 0) {
      EXPECT_NE(GetUIState(static_cast<u32>(c.state)), 0u) << "a click closed the panel";
      SetUIState(static_cast<u32>(c.state), 1, 0);
    }
  }
  EXPECT_EQ(h.Leave(), 0);
}

const Case kCases[] = {
    {"ControlPanel", -1, kControlPanel},
    {"ControlPanelUnderTheInventory", UIStateInventory, kControlPanel},
    {"Inventory", UIStateInventory, kRightHalf},
    {"CharacterPanel", UIStateCharacter, kLeftHalf},
    {"SkillTree", UIStateSkillTree, kRightHalf},
    {"QuestLog", UIStateQuestLog, kLeftHalf},
    {"Waypoints", UIStateWaypoints, kLeftHalf},
    {"PartyScreen", UIStateParty, kLeftHalf},
    {"Shop", UIStateShop, kWholeScreen},
    {"Stash", UIStateStash, kWholeScreen},
    {"Cube", UIStateCube, kWholeScreen},
    {"Trade", UIStateTrade, kWholeScreen},
    {"HelpScreen", UIStateHelp, kWholeScreen},
};
INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelClicks, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vqtest
