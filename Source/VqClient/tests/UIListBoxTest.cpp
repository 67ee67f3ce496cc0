// The list box: rows, selection, keys, clicks, the scroll bar and its thumb.
#include <gtest/gtest.h>

#include <string>

#include "UIPanelKit.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/UI/Widget.h"
#include "WidgetKit.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

using vqtest::Char;
using vqtest::Mouse;
using vqtest::Wheel;

// Counts the runs of Activate. Lists built with that callback can be activated, while lists built
// with nullptr are read-only and only scroll. SetUp zeroes the count, and the Enter test lets it
// grow across its cases, while the click test clears it for each one.
i32 gActivated = 0;
i32 Activate() {
  ++gActivated;
  return 1;
}

// A list at (10, 10) of 300 x 200: the scroll bar at x 292, its up arrow
// over y 14-26, its track down to y 182, its down arrow over y 182-194;
// one-line rows 16 pixels apart (gap 2), row r hit at y 30 + 16 r.
class UIListBox : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    ListBoxLoadSliderImage();
    gActivated = 0;
  }
  void TearDown() override {
    ListBoxFreeSliderImage();
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
  // The caller owns the list, and the tests put it into a unique_ptr at once. Each row's value is
  // its index, so GetRowValue(127) is 127.
  static ListBoxWrapper* Make(u32 rows, UIWidgetCallback callback) {
    auto* list = new ListBoxWrapper(10, 10, 300, 200, 2, 0, 1, callback, 0);
    for (u32 i = 0; i < rows; ++i) list->AddRow(u"row", nullptr, nullptr, nullptr, nullptr, nullptr, i, 0, 1, 14);
    return list;
  }
  static u32 Click(ListBoxWrapper* list, i32 downY, i32 upY, i32 x = 100) {
    // Press and release go straight to the list and not through the window's queue, and only the
    // release's answer is returned. The default x of 100 lies over the rows, while 300 lies over
    // the scroll bar.
    MSGPARAMS down = Mouse(PLAT_WM_LBUTTONDOWN, x, downY), up = Mouse(PLAT_WM_LBUTTONUP, x, upY);
    list->OnLeftButtonDown(&down);
    return list->OnLeftButtonUp(&up);
  }
};

TEST_F(UIListBox, RowsStopAt128AndClearKeepsTheSelection) {
  std::unique_ptr<ListBoxWrapper> list(Make(129, Activate));
  EXPECT_EQ(list->GetRowCount(), 128u) << "the 129th row is ignored";
  EXPECT_EQ(list->GetRowValue(127), 127u);
  list->Implementation()->SetSelection(100);
  list->Clear();
  EXPECT_EQ(list->GetRowCount(), 0u);
  EXPECT_EQ(list->GetValue(), 100) << "Clear keeps the selection";
  list->AddRow(u"again", nullptr, nullptr, nullptr, nullptr, nullptr, 5, 0, 1, 14);
  EXPECT_EQ(list->GetValue(), 100) << "and AddRow leaves it";
  // Two frames are drawn so that Enter is not refused for coming too early, and the stale
  // selection is what stops the activation.
  list->Draw();
  list->Draw();
  MSGPARAMS enter = Char(13);
  EXPECT_EQ(list->OnChar(&enter), 1u);
  EXPECT_EQ(gActivated, 0) << "a stale selection past the rows activates nothing";
}

TEST_F(UIListBox, EnterActivatesOnlyAfterTwoFramesButIsAlwaysSwallowed) {
  std::unique_ptr<ListBoxWrapper> list(Make(3, Activate));
  const struct Case {
    u32 framesBefore;
    u32 answer;
    i32 activated;
  } cases[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}};
  for (const Case& c : cases) {
    for (u32 i = 0; i < c.framesBefore; ++i) list->Draw();
    MSGPARAMS enter = Char(13);
    EXPECT_EQ(list->OnChar(&enter), c.answer);
    EXPECT_EQ(enter.useResult, 1);
    EXPECT_EQ(gActivated, c.activated);
  }
  std::unique_ptr<ListBoxWrapper> readOnly(Make(3, nullptr));
  MSGPARAMS enter = Char(13);
  EXPECT_EQ(readOnly->OnChar(&enter), 0u);
  EXPECT_EQ(enter.useResult, 0) << "a read-only list leaves the key";
}

TEST_F(UIListBox, AClickActivatesOnlyWhenPressAndReleaseMeetOneRow) {
  std::unique_ptr<ListBoxWrapper> list(Make(5, Activate));
  list->Draw();
  const struct Case {
    const char* what;
    i32 downY, upY;
    u32 answer;
    i32 activated;
  } cases[] = {
      {"press on row 0, release on row 1", 30, 46, 0, 0},
      {"press and release on row 2", 62, 62, 1, 1},
  };
  for (const Case& c : cases) {
    gActivated = 0;
    EXPECT_EQ(Click(list.get(), c.downY, c.upY), c.answer) << c.what;
    EXPECT_EQ(gActivated, c.activated) << c.what;
  }
  EXPECT_EQ(list->GetValue(), 2);
  // The fifth and last row is hit at 30 + 16 * 4 = 94, so y 190 is inside the box but below the
  // rows.
  MSGPARAMS move = Mouse(PLAT_WM_MOUSEMOVE, 100, 190);
  list->OnMouseMove(&move);
  EXPECT_EQ(list->GetValue(), -1) << "below the rows nothing is selected";
}

TEST_F(UIListBox, AReadOnlyListScrollsByOneRowWithTheKeysAndTheWheel) {
  std::unique_ptr<ListBoxWrapper> list(Make(40, nullptr));
  list->Draw();
  ListBoxImplementation* impl = list->Implementation();
  ASSERT_EQ(impl->VisibleRows(), 11);
  MSGPARAMS key{};
  list->OnNext(&key);
  // A read-only list has nothing to choose, so the key moves the first shown row instead of a
  // selection.
  EXPECT_EQ(impl->FirstShown(), 1);
  list->OnNext(&key);
  EXPECT_EQ(impl->FirstShown(), 2);
  list->OnPrevious(&key);
  EXPECT_EQ(impl->FirstShown(), 1);
  MSGPARAMS notch = Wheel(-120);
  EXPECT_EQ(list->OnMouseWheel(&notch), 1u);
  EXPECT_EQ(notch.useResult, 1);
  EXPECT_EQ(impl->FirstShown(), 2);
}

TEST_F(UIListBox, AHeldArrowScrollsOnNineOfTenFrames) {
  std::unique_ptr<ListBoxWrapper> list(Make(100, nullptr));
  ListBoxImplementation* impl = list->Implementation();
  list->Draw();
  MSGPARAMS key{};
  // Scrolls to row 60 first, which leaves enough rows above for ten steps up without reaching the
  // top.
  for (i32 i = 0; i < 60; ++i) list->OnNext(&key);
  const i32 start = impl->FirstShown();
  MSGPARAMS down = Mouse(PLAT_WM_LBUTTONDOWN, 300, 20);
  // The scrolling happens in the Draw calls below, which are handed no mouse message, so the
  // cursor position is set as well as the press.
  ClientSetMousePos(300, 20);
  ASSERT_EQ(list->OnLeftButtonDown(&down), 1u);
  for (i32 i = 0; i < 10; ++i) list->Draw();
  // Ten frames with the button held give nine steps, from row 60 to row 51.
  EXPECT_EQ(start - impl->FirstShown(), 9);
}

TEST_F(UIListBox, TheTrackPagesOnlyWithAThumb) {
  // Five rows fit into the eleven visible ones, so there is nothing to scroll and the thumb's
  // start and end coincide.
  std::unique_ptr<ListBoxWrapper> fits(Make(5, nullptr));
  fits->Draw();
  EXPECT_EQ(fits->Implementation()->ThumbStart(), fits->Implementation()->ThumbEnd()) << "no thumb";
  Click(fits.get(), 150, 150, 300);
  EXPECT_EQ(fits->Implementation()->FirstShown(), 0) << "no page step";
  std::unique_ptr<ListBoxWrapper> many(Make(60, nullptr));
  many->Draw();
  ListBoxImplementation* impl = many->Implementation();
  EXPECT_EQ(impl->ThumbStart(), 0);
  // The whole-number divisions must stay in this order: 11 * 128 / 60 is 23, and 18 * 23 / 128 is
  // 3, so the thumb ends at 3.
  EXPECT_EQ(impl->ThumbEnd(), 18 * (11 * 128 / 60) / 128);
  Click(many.get(), 150, 150, 300);
  // A page is the number of visible rows, so one click on the track goes from row 0 to row 11.
  EXPECT_EQ(impl->FirstShown(), 11) << "a page below the thumb";
}

TEST_F(UIListBox, ALongRowIsCutOnScreenOnlyAndRowsBeyondTheBoxAreNotDrawn) {
  std::u16string longText(120, u'W');
  auto list = std::make_unique<ListBoxWrapper>(10, 10, 300, 200, 2, 0, 1, nullptr, 0);
  list->AddRow(longText.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 1, 14);
  // The recording is emptied before each Draw, so the glyph count covers that one frame.
  vqgfxtest::RecordingClear();
  list->Draw();
  const u32 drawn = vqtest::Glyphs();
  EXPECT_GT(drawn, 0u);
  EXPECT_LT(drawn, longText.size()) << "cut to width - 50";
  vqgfxtest::RecordingClear();
  list->Draw();
  EXPECT_EQ(vqtest::Glyphs(), drawn) << "the row keeps its text; it is cut again";
  std::unique_ptr<ListBoxWrapper> many(Make(40, nullptr));
  vqgfxtest::RecordingClear();
  many->Draw();
  // Forty rows exist, but only eleven are drawn with three letters each, which makes 33 glyphs.
  EXPECT_EQ(vqtest::Glyphs(), 11u * 3u) << "eleven rows of \"row\" fit";
}

}  // namespace
