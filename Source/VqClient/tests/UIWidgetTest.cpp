// The dialogs' push button, edit box and spinner.
#include <gtest/gtest.h>

#include <string>

#include "Corbel/Src/Unicode.h"
#include "UIPanelKit.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/Widget.h"
#include "VqWin/Src/VqWinFont.h"
#include "WidgetKit.h"

namespace {

using vqtest::Char;
using vqtest::Mouse;
using vqtest::Wheel;

// Feeds key, mouse and wheel messages straight to the widgets' handlers and checks the answers,
// texts, caret and callback counts. The message builders come from the widget kit, and Utf turns a
// widget's text into something comparable. Callbacks take no arguments, so they report through
// globals: Count adds to gCalls, while Spin ticks the spinner that gSpinner points to. The fixture
// loads the fonts once the kit's world stands and frees them before it goes.
std::string Utf(const char16_t* text) {
  char out[64];
  Unicode::toUtf(out, text, sizeof(out));
  return out;
}

i32 gCalls = 0;
i32 Count() { return ++gCalls; }

class UIWidget : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    gCalls = 0;
  }
  void TearDown() override {
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
};

TEST_F(UIWidget, ADigitsOnlyBoxTypesClampsAndLeavesTheDialogsKeys) {
  // The largest value is 500, the length 10, and the last argument allows digits only.
  EditBoxWrapper box(100, 100, 0, 0, 500, 10, nullptr, 1);
  box.SetText("49");
  EditBoxImplementation* impl = box.Implementation();
  const struct Case {
    const char* what;
    u32 c;
    bool repeat;
    u32 answer;
    bool handled;
    const char* text;
    i32 caret;
  } cases[] = {
      {"a digit inserts", '0', false, 1, true, "490", 3},
      {"above the maximum becomes the maximum", '1', false, 1, true, "500", 3},
      {"a letter is swallowed", 'a', false, 1, true, "500", 3},
      {"space is the dialog's", ' ', false, 0, false, "500", 3},
      {"Enter is the dialog's", 13, false, 0, false, "500", 3},
      {"Escape is the dialog's", 27, false, 0, false, "500", 3},
      {"a held key types once", '4', true, 1, false, "500", 3},
      {"backspace removes before the caret", 8, false, 1, true, "50", 2},
  };
  // The cases share one box and build on each other: "49" and 0 give "490", a 1 would make 4901
  // and so gives "500", and the final backspace leaves "50".
  for (const Case& c : cases) {
    MSGPARAMS m = Char(c.c, c.repeat);
    EXPECT_EQ(box.OnChar(&m), c.answer) << c.what;
    // The return value and useResult are separate answers: a repeated key returns 1 but leaves
    // useResult at 0.
    EXPECT_EQ(m.useResult != 0, c.handled) << c.what;
    EXPECT_EQ(Utf(impl->Text()), c.text) << c.what;
    EXPECT_EQ(impl->Caret(), c.caret) << c.what;
  }
  MSGPARAMS left{};
  box.OnCursorLeft(&left);
  // Two steps bring the caret from 2 to 0, where backspace has nothing to remove.
  box.OnCursorLeft(&left);
  MSGPARAMS back = Char(8);
  box.OnChar(&back);
  EXPECT_EQ(Utf(impl->Text()), "50") << "backspace at position 0";
  // The character '.' has code 46, the same number as the Delete key's virtual key code.
  MSGPARAMS dot = Char('.');
  box.OnChar(&dot);
  EXPECT_EQ(Utf(impl->Text()), "0") << "'.' removes the character after the caret";
  EXPECT_EQ(impl->Caret(), 0);
}

TEST_F(UIWidget, LengthsAndValuesAtTheirBounds) {
  EditBoxWrapper box(100, 100, 400, 1, 0xFFFFFFFFu, 10, nullptr, 1);
  for (u32 i = 0; i < 12; ++i) {
    MSGPARAMS m = Char('7');
    box.OnChar(&m);
  }
  // Nine sevens stay below the maximum of 4294967295, so it is the length and not the value that
  // stops the typing.
  EXPECT_EQ(Utf(box.Implementation()->Text()), "777777777") << "typing fills at most 9 of 10";
  EditBoxWrapper wide(100, 100, 400, 1, 0xFFFFFFFFu, 10, nullptr, 1);
  wide.SetNumber(1234567890);
  EXPECT_EQ(Utf(wide.Implementation()->Text()), "1234567890") << "SetNumber fills all 10";
  EditBoxWrapper empty(100, 100, 0, 0, 500, 5, nullptr, 1);
  EXPECT_EQ(empty.GetValue(), 0);
  empty.SetNumber(499);
  EXPECT_EQ(empty.GetValue(), 499);
  empty.SetNumber(501);
  // SetNumber does not clamp as typing does: the text stays "501" while the value reads 0. A value
  // of 0 can thus mean an empty box or one above its maximum.
  EXPECT_EQ(empty.GetValue(), 0) << "above the maximum";
  char utf[8];
  empty.GetText(utf);
  EXPECT_STREQ(utf, "501");
}

TEST_F(UIWidget, AButtonRunsItsCallbackOnlyForAPressAndReleaseOnIt) {
  // The point given is the lower left corner: (201, 299) and (202, 298) are on the button, so it
  // extends upwards from y 300.
  ButtonWrapper button(200, 300, 0, Count);
  const struct Case {
    const char* what;
    i32 downX, downY, upX, upY;
    u32 downAnswer, upAnswer;
    i32 calls;
  } cases[] = {
      {"pressed and released outside", 150, 250, 150, 250, 0, 0, 0},
      {"pressed on it, released outside", 201, 299, 150, 250, 1, 0, 0},
      {"pressed and released on it", 201, 299, 202, 298, 1, 1, 1},
  };
  for (const Case& c : cases) {
    gCalls = 0;
    MSGPARAMS down = Mouse(PLAT_WM_LBUTTONDOWN, c.downX, c.downY), up = Mouse(PLAT_WM_LBUTTONUP, c.upX, c.upY);
    EXPECT_EQ(button.OnLeftButtonDown(&down), c.downAnswer) << c.what;
    EXPECT_EQ(button.OnLeftButtonUp(&up), c.upAnswer) << c.what;
    EXPECT_EQ(gCalls, c.calls) << c.what;
  }
  MSGPARAMS enter = Char(13);
  EXPECT_EQ(button.OnChar(&enter), 0u) << "Enter needs SetEnterActivates";
  button.SetEnterActivates(1);
  // An activated Enter answers 2, where a mouse press or release on the button answers 1.
  EXPECT_EQ(button.OnChar(&enter), 2u);
  MSGPARAMS held = Char(13, true);
  EXPECT_EQ(button.OnChar(&held), 0u) << "a repeat";
}

TEST_F(UIWidget, TheHoverTextShowsOnlyWithTheMouseOverTheButton) {
  ButtonWrapper button(200, 300, 1, Count);
  ClientSetMousePos(10, 10);
  vqgfxtest::RecordingClear();
  button.Draw();
  EXPECT_EQ(vqtest::Glyphs(), 0u);
  ClientSetMousePos(205, 295);
  vqgfxtest::RecordingClear();
  button.Draw();
  EXPECT_GT(vqtest::Glyphs(), 0u) << "the hover text";
}

i32 gSpinTicks = 0;
SpinnerWrapper* gSpinner = nullptr;
i32 Spin() {
  // Tick answers 1 when a step is due, so the sum counts steps and not calls. gSpinner must be set
  // before a spinner can run this.
  gSpinTicks += static_cast<i32>(gSpinner->Tick(0));
  return 0;
}

TEST_F(UIWidget, OneWheelNotchStepsTheSpinnerByOneInTheNextFrame) {
  SpinnerWrapper spinner(300, 200, 1, Spin);
  gSpinner = &spinner;
  gSpinTicks = 0;
  MSGPARAMS notch = Wheel(120);
  EXPECT_EQ(spinner.OnMouseWheel(&notch), 1u);
  EXPECT_EQ(spinner.GetValue(), 1) << "up held";
  spinner.Draw();
  // The first Draw takes the step and lets the arrow go; the second shows that the notch does not
  // repeat.
  spinner.Draw();
  EXPECT_EQ(gSpinTicks, 1);
  EXPECT_EQ(spinner.GetValue(), 0);
}

TEST_F(UIWidget, AHeldArrowStepsByItsHoldingTime) {
  SpinnerWrapper spinner(300, 200, 0, Spin);
  gSpinner = &spinner;
  gSpinTicks = 0;
  // The up arrow's frame is 12 x 10 at (301, 200).
  MSGPARAMS down = Mouse(PLAT_WM_LBUTTONDOWN, 305, 195);
  ASSERT_EQ(spinner.OnLeftButtonDown(&down), 1u);
  EXPECT_EQ(gSpinTicks, 1) << "the press itself steps once";
  Advance(30);
  EXPECT_EQ(spinner.Tick(0), 0u) << "within 70 ms of the last step";
  // The clock stands still while frames are drawn, so frame count and holding time are moved
  // separately.
  for (i32 i = 0; i < 20; ++i) spinner.Draw();
  Advance(1470);
  // Now 30 + 1470 = 1500 ms held, but 20 frames >> 5 is 0, so there is no step.
  EXPECT_EQ(spinner.Tick(0), 0u) << "repeat >> 5 at 1500 ms with fewer than 32 frames";
  for (i32 i = 0; i < 20; ++i) spinner.Draw();
  Advance(100);
  EXPECT_EQ(spinner.Tick(0), 1u) << "40 frames >> 5";
  MSGPARAMS up = Mouse(PLAT_WM_LBUTTONUP, 0, 0);
  // A release ends the hold even away from the arrow, here at (0, 0).
  EXPECT_EQ(spinner.OnLeftButtonUp(&up), 1u);
  EXPECT_EQ(spinner.Tick(0), 0u) << "released";
}

}  // namespace
