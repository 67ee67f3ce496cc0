// The panels' centred text and their two-line labels.
#include "UIPanelKit.h"

#include "VqClient/UI/PanelText.h"
#include "VqClient/UI/UIPanels.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

// The base fixture comes up first, then the fonts, then the panels; TearDown undoes them in the
// opposite order.
class PanelText : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    UIPanelsLoad();
  }
  void TearDown() override {
    UIPanelsFree();
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
  // Where the first glyph of the last text went.
  static i32 FirstGlyphX() {
    // Takes the first glyph line in the log and reads the x after the prefix, or returns -1 if
    // there is none. An older text still in the log would be found first, so the log must be
    // cleared between texts.
    const std::string glyph = "DrawImageRecolored ptr ";
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      i32 x = 0;
      if (line.rfind(glyph, 0) == 0 && std::sscanf(line.c_str() + glyph.size(), "%d", &x) == 1) return x;
    }
    return -1;
  }
};

TEST_F(PanelText, ATextIsCentredBetweenItsEdgesAndStartsAtTheLeftWhenItFillsThem) {
  const char16_t* text = u"Level";
  VqWinDrawText(text, 0, 100, 0, 0);
  const i32 offset = FirstGlyphX();  // the first glyph's own offset from the pen
  const i32 w = VqWinGetTextWidth(text);
  // Keeps x2 from falling left of x1 in the case that uses w - 3.
  ASSERT_GT(w, 2);
  struct Case {
    const char* what;
    i32 x1, x2, pen;
  } cases[] = {
      {"exactly as wide", 10, 10 + w - 1, 10},
      {"wider than the span", 10, 10 + w - 3, 10},
      {"an even difference", 10, 10 + w + 3, 10 + 2},
      {"an odd difference drops its remainder", 10, 10 + w + 4, 10 + 2},
  };
  for (const Case& c : cases) {
    vqgfxtest::RecordingClear();
    DrawTextCentered(c.x1, 100, c.x2, text, 0);
    EXPECT_EQ(FirstGlyphX() - offset, c.pen) << c.what;
  }
}

TEST_F(PanelText, ALabelIsCutAtItsFirstLineBreakOnly) {
  // A writable array is needed, since the split puts a terminator over the line break and rest
  // points into the same buffer.
  char16_t two[] = u"Fire\nResistance\nMore";
  char16_t* rest = two;
  EXPECT_EQ(TextSplitAtLineBreak(two, &rest), 1u);
  EXPECT_EQ(std::u16string(two), u"Fire");
  ASSERT_NE(rest, nullptr);
  EXPECT_EQ(std::u16string(rest), u"Resistance\nMore");
  char16_t one[] = u"Defence";
  // Starts as a valid pointer, so the null below must have been written by the call.
  rest = one;
  EXPECT_EQ(TextSplitAtLineBreak(one, &rest), 0u);
  EXPECT_EQ(rest, nullptr);
  EXPECT_EQ(std::u16string(one), u"Defence");
  char16_t first[] = u"\nBelow";
  EXPECT_EQ(TextSplitAtLineBreak(first, &rest), 1u);
  EXPECT_EQ(first[0], u'\0');
  EXPECT_EQ(std::u16string(rest), u"Below");
}

}  // namespace
