// The text scroll of expansion games: the server's chat line of type 7 opens
// it with its text and colour in expansion games only, and a click
// on the left half (through the main window's queue) closes it.
#include <cstring>

#include "ItemPanelKit.h"
#include "VqClient/UI/hireinv.h"

namespace {

// Watches the scroll from two sides, the UI state and the texts the window layer is told to draw.
// A recorder, set for each test and taken off after it, appends each drawn text to gTexts;
// DrewAtItsPlace empties that list, runs one frame and searches it. Chat plays the server's part
// by handing message bytes to the client's dispatch.
struct Drawn {
  std::u16string text;
  i32 x, y;
  u32 colour;
};
std::vector<Drawn> gTexts;
void KeepText(const char16_t* text, i32 x, i32 y, u32 colour) { gTexts.push_back({text, x, y, colour}); }

class ScrollMessage : public ItemPanelKit {
 protected:
  void SetUp() override {
    ItemPanelKit::SetUp();
    if (HasFatalFailure()) return;
    VqWinSetTextRecorder(KeepText);
  }
  void TearDown() override {
    VqWinSetTextRecorder(nullptr);
    ItemPanelKit::TearDown();
  }
  // 0x26 of type 7 from no unit, without a name.
  static void Chat(const std::string& text, u8 colour) {
    // These 11 bytes are the head. With no name to carry, the text follows directly and needs the
    // zero pushed below as its end.
    std::vector<u8> m = {0x26, 7, 0, UNIT_MONSTER, 0, 0, 0, 0, colour, 0, 0};
    m.insert(m.end(), text.begin(), text.end());
    m.push_back(0);
    Dispatch(m);
  }
  bool DrewAtItsPlace(const std::u16string& text, u32 colour) {
    gTexts.clear();
    Frame();
    // The whole text has to come as one draw, 80 right of the panel offset and 480 - 130 = 350
    // above Bottom().
    for (const Drawn& d : gTexts)
      if (d.text == text && d.colour == colour && d.x == UIGetPanelOffsetX() + 80 && d.y == Bottom() - 480 + 130)
        return true;
    return false;
  }
};

TEST_F(ScrollMessage, AChatLineOfType7ShowsItsTextInExpansionGamesOnly) {
  const struct Case {
    const char* what;
    bool expansion;
    bool drawn;
  } cases[] = {{"an expansion game", true, true}, {"a classic game", false, false}};
  SysSetExpansionInstalled(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClientSetExpansionGame(c.expansion ? 1 : 0);
    Chat("Three stones and a ring", 4);
    EXPECT_EQ(GetUIState(UIStateScrollMessage) != 0, c.drawn);
    // The text is kept in a classic game too; only the state and the drawing depend on the
    // expansion.
    EXPECT_EQ(std::u16string(ScrollMessageGetText()), u"Three stones and a ring");
    EXPECT_EQ(DrewAtItsPlace(u"Three stones and a ring", 4), c.drawn);
    SetUIState(UIStateScrollMessage, 1, 0);
  }
}

TEST_F(ScrollMessage, OnlyAClickOnTheLeftHalfClosesIt) {
  SysSetExpansionInstalled(1);
  ClientSetExpansionGame(1);
  i32 w = 0, h = 0;
  ClientGetScreenSize(&w, &h);
  // The scroll is opened once for all the cases, so the click that closes it has to stay last.
  const struct Case {
    const char* what;
    i32 x, y;
    bool open;
  } cases[] = {
      {"the right half", w / 2 + 20, h / 2, true},
      {"the control panel's row", 100, h - 20, true},
      {"the left half", 100, 200, false},
  };
  Chat("A long text that runs on", 0);
  ASSERT_TRUE(GetUIState(UIStateScrollMessage));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Click(c.x, UIGetPanelOffsetY() + c.y);
    EXPECT_EQ(GetUIState(UIStateScrollMessage) != 0, c.open);
  }
}

}  // namespace
