// One road for input on the SDL backend: a scripted line enters as an SDL
// event and a real one is an SDL event too, so both leave the game's pointer
// and hover alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientHarness.h"
#include "TownGate.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatWindowLocal.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/CORE/ClientPump.h"
#include "VqClient/GAME/Select.h"
#include "VqCommon/UNITS/Units.h"

namespace vqtest {
namespace {

TEST(PlatInputRoad, AScriptedMoveAndARealMotionLeaveThePointerAndTheHoverAlike) {
  ClientHarness h;
  // Clicks at the view's edge walk toward the gate (the pointer back on empty
  // floor after each), an aim puts the pointer on it, a move takes it off onto
  // the corner.
  std::vector<std::string> lines = WalkToTheGateLines();
  lines.push_back("at 11000 aim 5 1");
  lines.push_back("at 13000 move 5 5");
  ASSERT_TRUE(h.Script(lines));
  HarnessOptions o;
  o.seed = 7;
  o.sdl = true;
  o.taps = false;
  std::string why;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  // Past the aim (11 s at 40 ms a step, the start before it).
  ASSERT_EQ(h.Step(300), 300u);
  Unit* gate = HoveredGate();
  ASSERT_NE(gate, nullptr) << "the scripted aim did not hover the gate";
  const u32 id = gate->dwUnitId;
  const i32 x = GetMouseX(), y = GetMouseY();
  // Past the move onto the corner.
  ASSERT_EQ(h.Step(60), 60u);
  EXPECT_EQ(HoveredGate(), nullptr);
  EXPECT_EQ(GetMouseX(), 5);
  EXPECT_EQ(GetMouseY(), 5);

  // The same point as a real motion, pushed to SDL as the desktop does.
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = SDL_GetWindowID(platwin::SdlWindowOf(ClientGetMainWindow()));
  e.motion.x = x;
  e.motion.y = y;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  h.Step(2);
  EXPECT_EQ(GetMouseX(), x);
  EXPECT_EQ(GetMouseY(), y);
  ASSERT_NE(HoveredGate(), nullptr) << "the real motion did not hover the gate";
  EXPECT_EQ(HoveredGate()->dwUnitId, id);
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest
