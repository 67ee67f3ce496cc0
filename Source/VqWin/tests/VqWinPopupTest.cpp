// The popup: its place and size at the cursor, the hovered row by the mouse,
// the click that runs a row and closes it, and the one-at-a-time rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "VqWin/Src/VqWinPopup.h"
#include "WinTextFixture.h"

namespace {

// The defaulted comparison lets EXPECT_EQ compare whole vectors of these.
struct Rect {
  i32 left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};
std::vector<Rect> gFrames, gFills;
void FrameNote(const GfxRect* r, u8) { gFrames.push_back({r->left, r->top, r->right, r->bottom}); }
void FillNote(i32 l, i32 t, i32 r, i32 b, u8, u32) { gFills.push_back({l, t, r, b}); }
struct Row {
  i32 x, y;
  u32 colour;
  bool operator==(const Row&) const = default;
};
std::vector<Row> gRows;
// The text is dropped; only place and colour of a row are compared.
void RowNote(const char16_t*, i32 x, i32 y, u32 colour) { gRows.push_back({x, y, colour}); }
std::vector<std::string> gRan;
void RunA() { gRan.push_back("a"); }
void RunB() { gRan.push_back("b"); }
void RunC() { gRan.push_back("c"); }
u32 gControlClicks = 0;
// Counts the click and then returns 1; the comma puts both into one statement.
u32 ControlClick(ControlRecord*, MSGPARAMS*) { return ++gControlClicks, 1; }

RendererInterface gRenderer;
// The advance given to every character of the test font, so a text's width is its length times 7.
constexpr i32 kAdvance = 7;

class VqWinPopup : public testing::Test {
 protected:
  void SetUp() override {
    gFrames.clear();
    gFills.clear();
    gRan.clear();
    gControlClicks = 0;
    // The font file has to be in the install folder before wintext::Start is given that folder.
    wintext::WriteFont(m_root.Install(), "Font16", 12, kAdvance);
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawRectFrame = FrameNote;
    gRenderer.DrawFilledRect = FillNote;
    wintext::Start(m_root.Install(), &gRenderer);
  }
  void TearDown() override {
    VqWinSetTextRecorder(nullptr);
    // Runs even when a click has already closed the popup, and comes before the text system stops.
    VqWinPopupDestroy();
    wintext::Stop();
  }
  static void Mouse(i32 x, i32 y) {
    sgtWindowData.mouseX = x;
    sgtWindowData.mouseY = y;
  }
  static PopupItem Item(const char16_t* text, void (*handler)()) {
    PopupItem item{};
    // Copies the characters without their terminator, which the zeroed item supplies. The text
    // must therefore be shorter than the item's array.
    std::memcpy(item.text, text, std::char_traits<char16_t>::length(text) * 2);
    item.handler = handler;
    return item;
  }
  static void Click(i32 x, i32 y) {
    MSGPARAMS m{};
    m.message = PLAT_WM_LBUTTONDOWN;
    // x goes into the low 16 bits and y into the high ones, so both must lie between 0 and 65535.
    m.lparam = static_cast<PlatLParam>(static_cast<u32>(x) | static_cast<u32>(y) << 16);
    VqWinOnMouseButton(&m);
  }
  vqtest::TempRoot m_root;
};

TEST_F(VqWinPopup, ThreeRowsGrowUpwardFromTheCursor) {
  Mouse(300, 200);
  VqWinPopupCreate();
  PopupRecord* p = VqWinPopupCurrent();
  ASSERT_NE(p, nullptr);
  const PopupItem a = Item(u"Whisper", RunA), b = Item(u"Invite to party", RunB), c = Item(u"Ignore", RunC);
  for (const PopupItem* item : {&a, &b, &c}) EXPECT_EQ(VqWinPopupAddItem(item), 1u);
  const i32 width = 15 * kAdvance;  // the widest row
  EXPECT_EQ(p->head.nX, 300);
  EXPECT_EQ(p->head.nY, 200);
  EXPECT_EQ(p->head.nWidth, width);
  // Three rows of 20. nY stays at the cursor's 200 and is the bottom edge, so the rows cover y 140
  // to 200.
  EXPECT_EQ(p->head.nHeight, 60);
  EXPECT_EQ(p->head.dwFlags, VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE | VqWIN_FLAG_MODAL);
  EXPECT_EQ(VqWinPopupIsActive(), 1u);
  VqWinSetTextRecorder(RowNote);
  Mouse(310, 165);  // the middle row
  // The tick works out the hovered row, (165 - 140) / 20 = 1, and the draw then gives that row
  // colour 3. Without it the draw would use an outdated row.
  VqWinPopupTick(&p->head);
  EXPECT_EQ(VqWinPopupDraw(&p->head), 1u);
  EXPECT_EQ(gRows, (std::vector<Row>{{300, 160, 0}, {300, 180, 3}, {300, 200, 0}}));
  // The box reaches 5 pixels past the rows on every side: the top is 200 - 60 - 5 = 135.
  const Rect box{295, 135, 300 + width + 5, 205};
  EXPECT_EQ(gFrames, std::vector<Rect>{box});
  EXPECT_EQ(gFills, std::vector<Rect>{box});
  // All four edges count as inside. At y 200 the division gives 60 / 20 = 3, one past the last
  // row, and code that uses the hovered row has to allow for that. Outside, the row is -1.
  struct Hover {
    i32 x, y, row;
  } hovers[] = {
      {300, 140, 0}, {310, 159, 0}, {310, 160, 1}, {310, 199, 2},
      {310, 200, 3},  // the bottom edge: a row that does not exist
      {299, 150, -1}, {300 + width, 150, 0}, {301 + width, 150, -1}, {310, 139, -1}, {310, 201, -1},
  };
  for (const Hover& h : hovers) {
    Mouse(h.x, h.y);
    EXPECT_EQ(VqWinPopupTick(&p->head), 1u);
    EXPECT_EQ(p->hovered, h.row) << h.x << "," << h.y;
  }
}

TEST_F(VqWinPopup, AClickRunsTheHoveredRowAndClosesIt) {
  // A control under the popup sees the clicks the popup does not take.
  ControlCreateInfo info{};
  // The control must take in x 305, y 200, the one click below that is to reach it.
  info.word[0] = VqWIN_IMAGE;
  info.word[1] = 250;
  info.word[2] = 250;
  info.word[3] = 300;
  info.word[4] = 200;
  ControlRecord* under = VqWinCreateControl(&info);
  ASSERT_NE(under, nullptr);
  under->pfCallback = VqWinClickSlot(ControlClick);
  // y 170 is row 1 and 145 is row 0. At 200 the hovered row is 3, so nothing runs and the click
  // goes on to the control, yet the popup closes all the same.
  struct Case {
    i32 y;
    std::vector<std::string> ran;
    u32 reaches;
  } cases[] = {{170, {"b"}, 0}, {200, {}, 1}, {145, {"a"}, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    gRan.clear();
    gControlClicks = 0;
    Mouse(300, 200);
    VqWinPopupCreate();
    const PopupItem a = Item(u"one", RunA), b = Item(u"two", RunB), d = Item(u"three", RunC);
    for (const PopupItem* item : {&a, &b, &d}) VqWinPopupAddItem(item);
    Mouse(305, c.y);
    // The popup was created with the cursor at 300, 200, so a tick must follow the move before the
    // click can find the right row.
    VqWinPopupTick(&VqWinPopupCurrent()->head);
    Click(305, c.y);
    EXPECT_EQ(gRan, c.ran);
    EXPECT_EQ(VqWinPopupCurrent(), nullptr);
    EXPECT_EQ(VqWinPopupIsActive(), 0u);
    EXPECT_EQ(gControlClicks, c.reaches);
  }
}

TEST_F(VqWinPopup, ANinthRowIsRefusedAndASecondPopupReplacesTheFirst) {
  Mouse(100, 400);
  VqWinPopupCreate();
  PopupRecord* first = VqWinPopupCurrent();
  const PopupItem row = Item(u"row", RunA);
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(VqWinPopupAddItem(&row), 1u);
  EXPECT_EQ(VqWinPopupAddItem(&row), 0u);
  EXPECT_EQ(first->count, 8);
  // Eight rows of 20; the refused ninth adds no height.
  EXPECT_EQ(first->head.nHeight, 160);
  Mouse(50, 60);
  // The first popup is gone after this call, so its pointer must not be used again. The checks
  // look at the contents and not at the address, which a new popup could share.
  VqWinPopupCreate();
  PopupRecord* second = VqWinPopupCurrent();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->count, 0);
  EXPECT_EQ(second->head.nX, 50);
  // Only the second is among the live controls.
  u32 popups = 0;
  for (ControlRecord* c = VqWinGetLiveControls(); c; c = c->pNext) popups += c->eType == VqWIN_POPUP;
  EXPECT_EQ(popups, 1u);
  // The factory makes no popups.
  ControlCreateInfo info{};
  info.word[0] = VqWIN_POPUP;
  EXPECT_EQ(VqWinCreateControl(&info), nullptr);
}

}  // namespace
