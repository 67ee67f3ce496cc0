// The character panel in a whole session: C opens it, a shift-click on the
// strength button spends every point the server gave, the server raises the
// strength and the panel draws the new value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientHarness.h"
#include "PanelInput.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/charpanel.h"
#include "VqClient/UNIT/CUnit.h"
#include "Corbel/Src/StringTable.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/Stats/Stats.h"
#include "VqWin/Src/VqWinFont.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace vqtest {
namespace {

i32 Base(i32 stat) {
  Unit* own = GetPlayerUnit();
  return own ? StatsGetUnitBaseStat(own, stat, 0) : -1;
}

bool StepUntil(ClientHarness& h, i32 stat, i32 value) {
  for (u32 i = 0; i < 100; ++i) {
    if (Base(stat) == value) return true;
    if (h.Step(1) != 1) return false;
  }
  return false;
}

std::u16string Text(i32 value) {
  std::u16string s;
  for (char c : std::to_string(value)) s.push_back(static_cast<char16_t>(c));
  return s;
}

std::vector<std::u16string> gTexts;
void KeepText(const char16_t* text, i32, i32, u32) { gTexts.emplace_back(text); }

std::u16string gStrength;
void KeepStrength(i32, const CharPanelValue& v) {
  if (v.stat == 0) gStrength = v.text;
}

TEST(CharPanelSession, AShiftClickSpendsEveryPointAndAPlainClickOne) {
  const vqgfxtest::RecordingInstalled recording;
  ClientHarness h;
  std::string why;
  HarnessOptions o;
  o.seed = 7;
  o.sdl = true;
  ASSERT_TRUE(h.Start(o, &why)) << why;
  ASSERT_EQ(h.Step(20), 20u);
  const i32 strength = Base(0), dexterity = Base(2);
  ASSERT_GT(strength, 0);
  ASSERT_TRUE(h.GrantPoints(40, 0));
  ASSERT_TRUE(StepUntil(h, 4, 40)) << "the points never reached the client";

  PanelInputTap(h, SDL_SCANCODE_C);
  ASSERT_EQ(GetUIState(UIStateCharacter), 1u) << "C opens the panel";

  // Dexterity's button, once: one point.
  PanelInputClick(h, 137, 167 - 11);
  ASSERT_TRUE(StepUntil(h, 2, dexterity + 1));
  EXPECT_EQ(Base(4), 39);

  // Strength's button with shift held: the other 39.
  PanelInputKey(SDL_SCANCODE_LSHIFT, true);
  PanelInputClick(h, 137, 105 - 11);
  PanelInputKey(SDL_SCANCODE_LSHIFT, false);
  ASSERT_TRUE(StepUntil(h, 0, strength + 39));
  EXPECT_TRUE(StepUntil(h, 4, 0));
  CharPanelSetValueRecorder(KeepStrength);
  ASSERT_EQ(h.Step(2), 2u);
  CharPanelSetValueRecorder(nullptr);
  EXPECT_EQ(gStrength, Text(strength + 39));
  EXPECT_EQ(GetUIState(UIStateCharacter), 1u);

  // Over the left skill's attack rating: the chance to hit the reference
  // monster, its name and number filled in.
  PanelInputMove(240, 155);
  ASSERT_EQ(h.Step(2), 2u);
  VqWinSetTextRecorder(KeepText);
  ASSERT_EQ(h.Step(1), 1u);
  VqWinSetTextRecorder(nullptr);
  const std::u16string name = StringTableGetString(DataTablesGetMonStatsRecord(19)->wNameStr);
  bool shown = false;
  for (const std::u16string& t : gTexts)
    shown = shown || (t.rfind(name + u": ", 0) == 0 && t.back() == u'%' && t.find(u"%d") == std::u16string::npos);
  EXPECT_TRUE(shown) << "no chance-to-hit line for the reference monster";
  EXPECT_EQ(h.Leave(), 0);
}

}  // namespace
}  // namespace vqtest
