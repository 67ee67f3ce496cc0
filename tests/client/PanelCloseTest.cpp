// Every panel a player can open in the game closes again by the clear-screen
// key (Escape), and by its close button where it draws one, through the same
// event queue a real keyboard and mouse use.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "PanelInput.h"
#include "VqClient/UI/UIPanels.h"
#include "VqClient/UI/UIStates.h"

namespace vqtest {
namespace {

struct Point {
  i32 x, y;
};
using Button = std::optional<Point> (*)(i32 w, i32 h);

// The close buttons' middles as the panels lay them out, at the panels'
// offset for the resolution.
std::optional<Point> InventoryClose(i32 w, i32 h) {
  return Point{w - UIGetPanelOffsetX() - 286, UIGetPanelOffsetY() + h - 80};
}
std::optional<Point> CharacterClose(i32, i32 h) {
  return Point{UIGetPanelOffsetX() + 144, UIGetPanelOffsetY() + h - 480 + 404};
}
std::optional<Point> NoButton(i32, i32) { return std::nullopt; }

struct Case {
  const char* name;
  u32 state;
  Button close;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PanelClose : public ::testing::TestWithParam<Case> {};

TEST_P(PanelClose, EscapeAndTheCloseButtonCloseIt) {
  const Case& c = GetParam();
  ClientHarness h;
  HarnessOptions o;
  o.seed = 3;
  o.sdl = true;
  o.taps = false;
  std::string why;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  h.Step(25);
  ASSERT_NE(SetUIState(c.state, 0, 0), 0u);
  h.Step(2);
  PanelInputTap(h, SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(GetUIState(c.state), 0u) << "Escape left it open";
  i32 w = 0, hgt = 0;
  ClientGetScreenSize(&w, &hgt);
  if (const std::optional<Point> p = c.close(w, hgt)) {
    ASSERT_NE(SetUIState(c.state, 0, 0), 0u);
    h.Step(2);
    PanelInputClick(h, p->x, p->y);
    EXPECT_EQ(GetUIState(c.state), 0u) << "its close button left it open";
  }
  EXPECT_EQ(h.Leave(), 0);
}

const Case kCases[] = {
    {"Inventory", UIStateInventory, InventoryClose},
    {"CharacterPanel", UIStateCharacter, CharacterClose},
    {"SkillTree", UIStateSkillTree, NoButton},
    {"QuestLog", UIStateQuestLog, NoButton},
    {"Waypoints", UIStateWaypoints, NoButton},
    {"PartyScreen", UIStateParty, NoButton},
    {"Shop", UIStateShop, InventoryClose},
    {"Stash", UIStateStash, InventoryClose},
    {"Cube", UIStateCube, InventoryClose},
    {"Trade", UIStateTrade, InventoryClose},
    {"HelpScreen", UIStateHelp, NoButton},
};
INSTANTIATE_TEST_SUITE_P(EveryPanel, PanelClose, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace vqtest
