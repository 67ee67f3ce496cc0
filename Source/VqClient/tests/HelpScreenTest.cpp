// The help screen and its button over the kit's town: the key names filled
// into its lines, the mini panel it opens for itself, the close button and
// keys, and the help button remembered once used; input goes through the
// main window's queue.
#include "NpcTownKit.h"
#include "VqClient/UI/CmdTbl.h"
#include "VqClient/UI/helpscreen.h"

namespace {

std::vector<std::string> gTexts;
void KeepText(const char16_t* text, i32, i32, u32) { gTexts.push_back(Utf(text)); }

class HelpScreen : public NpcKit {
 protected:
  void SetUp() override {
    NpcKit::SetUp();
    HelpResetMenuSeen();
    gTexts.clear();
  }
  void TearDown() override {
    VqWinSetTextRecorder(nullptr);
    SetUIState(UIStateHelp, 1, 0);
    HelpResetMenuSeen();
    NpcKit::TearDown();
  }
  void Click(i32 x, i32 y) {
    Post(PLAT_WM_MOUSEMOVE, x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
    Post(PLAT_WM_LBUTTONUP, x, y);
  }
  static bool Shown(const std::string& text) {
    return std::find(gTexts.begin(), gTexts.end(), text) != gTexts.end();
  }
  // The line of the string with "%s" replaced by the text.
  static std::string Filled(u16 id, const std::string& with) {
    std::string s = S(id);
    const size_t at = s.find("%s");
    return at == std::string::npos ? s : s.substr(0, at) + with + s.substr(at + 2);
  }
};

TEST_F(HelpScreen, KeyLinesNameTheBindingOfSlotOneOrSayUnbound) {
  KeyBindingClear(34, 1);
  ASSERT_TRUE(SetUIState(UIStateHelp, 0, 0));
  VqWinSetTextRecorder(KeepText);
  Frame();
  EXPECT_TRUE(Shown(Filled(4199, S(3762)))) << "run unbound in slot 1";
  EXPECT_TRUE(Shown(S(4198)));
  if (KeyBindingGetKey(7, 1) >= 0) {
    EXPECT_TRUE(Shown(Filled(4202, Utf(KeyBindingGetKeyName(7, 1))))) << "the automap's key";
  }
}

TEST_F(HelpScreen, AMiniPanelItOpenedClosesWithItAndOneAlreadyOpenStays) {
  const struct Case {
    bool miniOpenBefore;
    bool byKey;
  } cases[] = {{false, true}, {true, true}, {false, false}};
  for (const Case& c : cases) {
    SetUIState(UIStateMiniPanel, c.miniOpenBefore ? 0 : 1, 0);
    ASSERT_EQ(GetUIState(UIStateMiniPanel) != 0, c.miniOpenBefore);
    ASSERT_TRUE(SetUIState(UIStateHelp, 0, 0));
    Frames(3);
    EXPECT_TRUE(GetUIState(UIStateMiniPanel)) << "open while the help is";
    if (c.byKey)
      Key(PLAT_VK_ESCAPE);
    else
      Click(540, 40);
    EXPECT_FALSE(GetUIState(UIStateHelp)) << c.byKey;
    EXPECT_EQ(GetUIState(UIStateMiniPanel) != 0, c.miniOpenBefore) << c.miniOpenBefore << " " << c.byKey;
  }
}

TEST_F(HelpScreen, TheHelpButtonOpensTheHelpOnceAndIsRememberedAfterwards) {
  ASSERT_EQ(HelpIsMenuSeen(), 0u);
  SetUIState(UIStateHelpOverlay, 0, 0);
  ASSERT_TRUE(GetUIState(UIStateHelpOverlay));
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // While the inventory is open the button is hidden and takes no click.
  ASSERT_TRUE(SetUIState(UIStateInventory, 0, 0));
  Frame();
  Click(w - 60, h - 180);
  EXPECT_FALSE(GetUIState(UIStateHelp));
  SetUIState(UIStateInventory, 1, 0);
  Frame();
  Click(w - 60, h - 180);
  EXPECT_TRUE(GetUIState(UIStateHelp));
  EXPECT_FALSE(GetUIState(UIStateHelpOverlay));
  // Kept in the settings: read afresh it is 1, and the button closes itself.
  HelpResetMenuSeen();
  EXPECT_EQ(HelpIsMenuSeen(), 1u);
  SetUIState(UIStateHelp, 1, 0);
  SetUIState(UIStateHelpOverlay, 0, 0);
  Frame();
  EXPECT_FALSE(GetUIState(UIStateHelpOverlay));
}

}  // namespace
