// The edit box: typing within the capacity and the accepted set, selection
// and the clipboard, pastes kept to what typing allows, caret keys over line
// breaks, the full multi-line box, double clicks on the test clock, Tab
// chains and rings, drag scrolling, the password's stars and caret, and the
// visible range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatClipboard.h"
#include "Platform/PlatInput.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinState.h"
#include "WinTextFixture.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

using ::testing::ElementsAre;

const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Font 1: 16 high, every glyph 10 wide.
std::vector<std::string> gDraws;
i32 gLastX = -100000, gLastY = -100000;
std::string gLine;
u32 GlyphNote(CelContext* cel, i32 x, i32 y, u32, u32, u32) {
  const char c = static_cast<char>(cel->nFrame);
  if (y == gLastY && x == gLastX + 10 && !gDraws.empty()) {
    gDraws.back() += c;
  } else {
    gDraws.push_back(std::to_string(x) + " " + std::to_string(y) + " " + c);
  }
  gLastX = x;
  gLastY = y;
  return 1;
}
void RectNote(i32 l, i32 t, i32 r, i32 b, u8, u32) {
  gDraws.push_back("box " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                   std::to_string(b));
  gLastY = -100000;
}
RendererInterface gRenderer;

u64 gNow = 0;
u64 Now() { return gNow; }

std::vector<std::string> gEnter;
void OnEnter(const char16_t* text) {
  std::string s = text ? "enter " : "escape";
  for (; text && *text; ++text) s += static_cast<char>(*text);
  gEnter.push_back(s);
}
u32 gChanges = 0;
void OnChange(void*) { ++gChanges; }

std::string N(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}
std::u16string U(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += static_cast<char16_t>(c);
  return out;
}

class WinEditBox : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    sgtWindowData = WindowData{};
    gDraws.clear();
    gEnter.clear();
    gChanges = 0;
    gNow = 1000000;
    PlatSetClockSource(Now);
    PlatInputSetKeyDown(PLAT_VK_SHIFT, false);
    PlatClipboardSetFailing(false);
    PlatLayerSetHeadless(true);
    wintext::WriteFont(m_root.Install(), "Font16", 16, 10);
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawImageRecolored = GlyphNote;
    gRenderer.DrawFilledRect = RectNote;
    wintext::Start(m_root.Install(), &gRenderer);
  }
  void TearDown() override {
    wintext::Stop();
    PlatInputSetKeyDown(PLAT_VK_SHIFT, false);
    PlatSetClockSource(nullptr);
  }
  // (x, bottom y, w, h), margins 4 and 2.
  ControlRecord* Make(i32 x, i32 y, i32 w, i32 h, i32 style = 0) {
    ControlCreateInfo info{};
    info.word[0] = VqWIN_EDITBOX;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    info.word[5] = 4;
    info.word[6] = 2;
    info.word[9] = reinterpret_cast<std::uintptr_t>(OnEnter);
    info.word[11] = static_cast<std::uintptr_t>(style);
    ControlRecord* b = VqWinCreateControl(&info);
    VqWinEditBoxSetChangeCallback(b, OnChange);
    return b;
  }
  static WinEditBoxRecord* R(ControlRecord* b) { return reinterpret_cast<WinEditBoxRecord*>(b); }
  static u32 Char(ControlRecord* b, u32 c) {
    MSGPARAMS m{};
    m.message = PLAT_WM_CHAR;
    m.wparam = c;
    return VqWinEditBoxOnChar(b, &m);
  }
  static void Type(ControlRecord* b, const std::string& s) {
    for (unsigned char c : s) Char(b, c);
  }
  static u32 Key(ControlRecord* b, u32 vk, bool shift = false) {
    PlatInputSetKeyDown(PLAT_VK_SHIFT, shift);
    MSGPARAMS m{};
    m.message = PLAT_WM_KEYDOWN;
    m.wparam = vk;
    const u32 r = VqWinEditBoxOnKeyDown(b, &m);
    PlatInputSetKeyDown(PLAT_VK_SHIFT, false);
    return r;
  }
  static void Select(ControlRecord* b, i32 start, i32 end) {
    R(b)->nSelStart = start;
    R(b)->nSelEnd = end;
    R(b)->nCaret = end;
  }
  static u32 Press(ControlRecord* b, i32 x, i32 y, u32 message = PLAT_WM_LBUTTONDOWN) {
    sgtWindowData.mouseX = x;
    sgtWindowData.mouseY = y;
    MSGPARAMS m{};
    m.message = message;
    return b->pfMouseDown(b, &m);
  }
  static void Draw(ControlRecord* b) {
    gDraws.clear();
    gLastY = -100000;
    b->pfDraw(b);
  }
  vqtest::TempRoot m_root;
};

TEST_F(WinEditBox, TypingKeepsToTheCapacityAndTheAcceptedBytes) {
  ControlRecord* b = Make(0, 100, 200, 24);
  VqWinEditBoxSetCapacity(b, 3);
  EXPECT_EQ(Char(b, 'a'), 1u);
  EXPECT_EQ(Char(b, 'b'), 1u);
  EXPECT_EQ(Char(b, 'c'), 0u);  // capacity 3: two characters
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "ab");
  EXPECT_EQ(gChanges, 2u);
  struct Case {
    i32 style;
    u32 c;
    u32 result;
    std::string text;
  } cases[] = {
      {0, 'x', 1, "x"},          {0, 0x7F, 0, ""},          {0, 0xFF, 0, ""},
      {VqWIN_EDIT_ACCEPTFF, 0xFF, 1, "\xFF"}, {0, 0x0E, 0, ""}, {VqWIN_EDIT_ACCEPT0E, 0x0E, 1, "\x0E"},
      {0, 0x0D, 0, ""},          {VqWIN_EDIT_MULTILINE, 0x0D, 1, "\r\n"}, {0, 0x09, 0, ""},
      {0, 0xE9, 1, "\xE9"},      {0, 0x1F, 0, ""},
  };
  for (const Case& c : cases) {
    ControlRecord* e = Make(0, 300, 200, 100, c.style);
    EXPECT_EQ(Char(e, c.c), c.result) << c.c;
    EXPECT_EQ(N(VqWinEditBoxGetText(e)), c.text) << c.c;
    VqWinEditBoxDestroy(e);
  }
  // A capacity above 256 holds 255 characters all the same.
  VqWinEditBoxSetCapacity(b, 1000);
  EXPECT_EQ(R(b)->nCapacity, 256);
  VqWinEditBoxSetText(b, std::u16string(300, u'z').c_str());
  EXPECT_EQ(std::u16string(VqWinEditBoxGetText(b)).size(), 255u);
  EXPECT_EQ(Char(b, 'q'), 0u);
  // A filter refuses, or rewrites.
  ControlRecord* d = Make(0, 100, 200, 24);
  VqWinEditBoxSetFilter(d, VqWinEditBoxFilterDigits);
  EXPECT_EQ(Char(d, 'a'), 0u);
  EXPECT_EQ(Char(d, '7'), 1u);
  VqWinEditBoxSetFilter(d, VqWinEditBoxFilterLetters);
  EXPECT_EQ(Char(d, '7'), 0u);
  EXPECT_EQ(Char(d, 'Q'), 1u);
  EXPECT_EQ(N(VqWinEditBoxGetText(d)), "7Q");
}

TEST_F(WinEditBox, SelectionTypingAndTheClipboardKeys) {
  ControlRecord* b = Make(0, 100, 200, 24);
  VqWinEditBoxSetText(b, u"hello");
  // Typing replaces the selection.
  Select(b, 1, 3);
  Char(b, 'X');
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "hXlo");
  EXPECT_EQ(R(b)->nCaret, 2);
  // Ctrl+C keeps the selection and the caret.
  Select(b, 3, 1);
  EXPECT_EQ(Char(b, 0x03), 1u);
  EXPECT_EQ(std::string(VqWinClipboardGetText()), "Xl");
  EXPECT_EQ(VqWinEditBoxHasSelection(b), 1u);
  EXPECT_EQ(R(b)->nCaret, 1);
  // Ctrl+X removes it; the caret stays at the start of what went.
  EXPECT_EQ(Char(b, 0x18), 1u);
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "ho");
  EXPECT_EQ(R(b)->nCaret, 1);
  EXPECT_EQ(VqWinEditBoxHasSelection(b), 0u);
  // Ctrl+V puts it back at the caret; Ctrl+A selects all.
  EXPECT_EQ(Char(b, 0x16), 1u);
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "hXlo");
  EXPECT_EQ(R(b)->nCaret, 3);
  Char(b, 0x01);
  EXPECT_EQ(R(b)->nSelStart, 0);
  EXPECT_EQ(R(b)->nSelEnd, 4);
  // A paste refused after the selection went: the range and the callback
  // still see the shorter text.
  ControlRecord* narrow = Make(0, 200, 58, 24);
  VqWinEditBoxSetText(narrow, u"abcdefghij");
  Select(narrow, 0, 10);
  ASSERT_EQ(VqWinClipboardSetText(std::string(300, 'k').c_str()), 1u);
  const u32 before = gChanges;
  EXPECT_EQ(Char(narrow, 0x16), 0u);
  EXPECT_EQ(N(VqWinEditBoxGetText(narrow)), "");
  EXPECT_EQ(R(narrow)->nLastVisible, -1);
  EXPECT_EQ(gChanges, before + 1);
  ASSERT_EQ(VqWinClipboardSetText("Xl"), 1u);
  // A clipboard that cannot be opened copies and pastes nothing.
  PlatClipboardSetFailing(true);
  Char(b, 0x03);
  Char(b, 0x16);
  PlatClipboardSetFailing(false);
  EXPECT_EQ(std::string(VqWinClipboardGetText()), "Xl");
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "");  // the paste replaced the selection with nothing
}

TEST_F(WinEditBox, PastesKeepToWhatTypingAllows) {
  struct Case {
    const char* name;
    i32 style;
    EditBoxFilter filter;
    std::string clip;
    u32 result;
    std::string text;
  } cases[] = {
      {"digits refuse letters", 0, VqWinEditBoxFilterDigits, "12ab", 0, "ab"},
      {"digits", 0, VqWinEditBoxFilterDigits, "12", 1, "a12b"},
      {"single-line drops the break", 0, nullptr, "x\r\ny", 1, "axyb"},
      {"multi-line keeps it", VqWIN_EDIT_MULTILINE, nullptr, "x\r\ny", 1, "ax\r\nyb"},
      {"control bytes and colour codes dropped", 0, nullptr, "\x01x\xFFy\x0E", 1, "axyb"},
      {"colour codes where allowed", VqWIN_EDIT_ACCEPTFF | VqWIN_EDIT_ACCEPT0E, nullptr, "\xFFz\x0E", 1, "a\xFFz\x0E" "b"},
      {"too long for the box", 0, nullptr, std::string(254, 'k'), 0, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRecord* b = Make(0, 300, 200, 100, c.style);
    VqWinEditBoxSetText(b, u"ab");
    R(b)->nCaret = 1;
    VqWinEditBoxSetFilter(b, c.filter);
    ASSERT_EQ(VqWinClipboardSetText(c.clip.c_str()), 1u);
    EXPECT_EQ(Char(b, 0x16), c.result);
    EXPECT_EQ(N(VqWinEditBoxGetText(b)), c.text);
    VqWinEditBoxDestroy(b);
  }
}

TEST_F(WinEditBox, CaretKeysTreatALineBreakAsOneAndEnterEscapeTabF1) {
  ControlRecord* b = Make(0, 300, 200, 100, VqWIN_EDIT_MULTILINE);
  VqWinEditBoxSetText(b, u"ab\r\ncd");
  R(b)->nCaret = 4;  // after the break
  EXPECT_EQ(Key(b, PLAT_VK_LEFT), 1u);
  EXPECT_EQ(R(b)->nCaret, 2);
  Key(b, PLAT_VK_RIGHT);
  EXPECT_EQ(R(b)->nCaret, 4);
  Key(b, PLAT_VK_BACK);
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "abcd");
  EXPECT_EQ(R(b)->nCaret, 2);
  VqWinEditBoxSetText(b, u"ab\r\ncd");
  R(b)->nCaret = 2;
  Key(b, PLAT_VK_DELETE);
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "abcd");
  // Shift extends from the caret; a plain move clears.
  Key(b, PLAT_VK_LEFT, true);
  Key(b, PLAT_VK_LEFT, true);
  EXPECT_EQ(R(b)->nSelStart, 2);
  EXPECT_EQ(R(b)->nSelEnd, 0);
  Key(b, PLAT_VK_END);
  EXPECT_EQ(VqWinEditBoxHasSelection(b), 0u);
  EXPECT_EQ(R(b)->nCaret, 4);
  // An anchor without a selection does not outlive an edit.
  Key(b, PLAT_VK_END, true);
  EXPECT_EQ(R(b)->nSelStart, 4);
  Key(b, PLAT_VK_BACK);
  EXPECT_EQ(R(b)->nSelStart, -1);
  VqWinEditBoxSetText(b, u"abcd");
  // Backspace with a selection deletes only it.
  Select(b, 1, 3);
  Key(b, PLAT_VK_BACK);
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "ad");

  ControlRecord* s = Make(0, 100, 200, 24);
  VqWinEditBoxSetText(s, u"go");
  EXPECT_EQ(Key(s, PLAT_VK_F1), 0u);  // F1 goes on to the other controls
  EXPECT_EQ(Key(s, PLAT_VK_RETURN), 1u);
  EXPECT_EQ(Key(s, PLAT_VK_ESCAPE), 1u);
  EXPECT_THAT(gEnter, ElementsAre("enter go", "escape"));
  // Up and Down are Home and End in one line.
  Key(s, PLAT_VK_UP);
  EXPECT_EQ(R(s)->nCaret, 0);
  Key(s, PLAT_VK_DOWN);
  EXPECT_EQ(R(s)->nCaret, 2);
  EXPECT_EQ(Key(s, 'Q'), 1u);  // any other registered key is consumed
}

TEST_F(WinEditBox, AMultiLineBoxFullInHeightConsumesEnterWithoutAChange) {
  // 36 high, margins 2: 32 of room, so a third line (32 of advance) does not fit.
  ControlRecord* b = Make(0, 300, 100, 32 + 4, VqWIN_EDIT_MULTILINE);
  Type(b, "abc");
  EXPECT_EQ(Char(b, 0x0D), 1u);
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "abc\r\n");
  const u32 changes = gChanges;
  EXPECT_EQ(Char(b, 0x0D), 1u);
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "abc\r\n");
  EXPECT_EQ(gChanges, changes);
  // Wrapping: 92 pixels less the caret's 10 take 8 characters a line.
  EXPECT_EQ(VqWinEditBoxMeasureHeight(b, u"12345678"), 0);
  EXPECT_EQ(VqWinEditBoxMeasureHeight(b, u"123456789"), 16);
  EXPECT_EQ(VqWinEditBoxMeasureHeight(b, u"a\r\rb\n"), 48);
}

TEST_F(WinEditBox, MultiLineCaretPlacesLinesAndDrawing) {
  // Text origin (104, 200 - 100 + 2); lines of 16 from there.
  ControlRecord* b = Make(100, 200, 200, 100, VqWIN_EDIT_MULTILINE);
  VqWinEditBoxSetText(b, u"abc\r\ndefg");
  i32 x = 0, y = 0;
  R(b)->nCaret = 8;  // after "def"
  VqWinEditBoxGetCaretPos(b, &x, &y);
  EXPECT_EQ(x, 4 + 30 - 1);
  EXPECT_EQ(y, 2 + 32 - 1);
  // Up and Down click a line away, in the character under the caret's place.
  Key(b, PLAT_VK_UP);
  EXPECT_EQ(R(b)->nCaret, 2);
  Key(b, PLAT_VK_DOWN);
  EXPECT_EQ(R(b)->nCaret, 6);
  // A click in the second line's band, and one below every line: the end.
  struct Click {
    i32 x, y;
    i32 caret;
  } clicks[] = {{115, 125, 6}, {104, 120, 5}, {150, 180, 9}, {125, 105, 2}};
  for (const Click& c : clicks) {
    Press(b, c.x, c.y, PLAT_WM_RBUTTONDOWN);
    EXPECT_EQ(R(b)->nCaret, c.caret) << c.x << "," << c.y;
  }
  // Drawn line by line; the selection filled; the caret after a break at the
  // next line's start.
  sgtWindowData.focus = b;
  gNow = 250;
  Select(b, 1, 6);
  R(b)->nCaret = 5;
  Draw(b);
  EXPECT_THAT(gDraws, ElementsAre("box 114 102 134 118", "104 118 abc", "box 104 118 114 134", "104 134 defg",
                                  "104 134 _"));
  // An empty box shows only its caret.
  VqWinEditBoxSetText(b, u"");
  Draw(b);
  EXPECT_THAT(gDraws, ElementsAre("104 118 _"));
}

TEST_F(WinEditBox, TwoClicksWithin300MsSelectAll) {
  ControlRecord* b = Make(100, 100, 200, 24);  // text from 104
  VqWinEditBoxSetText(b, u"abcdef");
  for (auto [gap, all] : {std::pair{299, true}, std::pair{300, false}}) {
    Press(b, 135, 90);  // 31 into the text: past three characters
    VqWinEditBoxOnMouseUp(b, nullptr);
    EXPECT_EQ(R(b)->nCaret, 3);
    gNow += gap;
    Press(b, 125, 90);
    VqWinEditBoxOnMouseUp(b, nullptr);
    EXPECT_EQ(VqWinEditBoxHasSelection(b), all ? 1u : 0u) << gap;
    if (!all) {
      EXPECT_EQ(R(b)->nCaret, 2);
    }
    EXPECT_EQ(sgtWindowData.requestedFocus, b);
    gNow += 1000;
  }
}

TEST_F(WinEditBox, TabFollowsTheLinksSkippingHiddenBoxes) {
  ControlRecord* a = Make(0, 100, 100, 24);
  ControlRecord* b = Make(0, 200, 100, 24);
  ControlRecord* c = Make(0, 300, 100, 24);
  VqWinEditBoxLinkTab(a, b);
  VqWinEditBoxLinkTab(b, c);
  sgtWindowData.requestedFocus = c;
  EXPECT_EQ(Key(c, PLAT_VK_TAB), 1u);  // the open end: nothing
  EXPECT_EQ(sgtWindowData.requestedFocus, c);
  VqWinEditBoxLinkTab(c, a);  // a ring
  VqWinSetControlVisible(b, 0);
  VqWinEditBoxSetText(c, u"xyz");
  Key(a, PLAT_VK_TAB);
  EXPECT_EQ(sgtWindowData.requestedFocus, c);
  EXPECT_EQ(R(c)->nSelEnd, 3);
  Key(c, PLAT_VK_TAB, true);  // back past the hidden one
  EXPECT_EQ(sgtWindowData.requestedFocus, a);
}

TEST_F(WinEditBox, DraggingLeftOfTheBoxScrollsOneCharacterAFrame) {
  ControlRecord* b = Make(100, 100, 58, 24);  // 50 for text: 4 characters and the caret
  VqWinEditBoxSetText(b, u"abcdefghij");
  EXPECT_EQ(R(b)->nFirstVisible, 7);
  EXPECT_EQ(R(b)->nLastVisible, 10);  // the caret's place after the end
  R(b)->nCaret = 8;
  VqWinEditBoxScrollToCaret(b);
  Press(b, 115, 90);  // on the second shown character
  const i32 caret = R(b)->nCaret;
  sgtWindowData.mouseDown = 1;
  sgtWindowData.mouseX = 50;  // left of the box
  std::vector<i32> firsts;
  for (int i = 0; i < 3; ++i) {
    Draw(b);
    firsts.push_back(R(b)->nFirstVisible);
  }
  EXPECT_EQ(firsts, (std::vector<i32>{firsts[0], firsts[0] - 1, firsts[0] - 2}));
  EXPECT_EQ(R(b)->nSelStart, caret);
  EXPECT_LT(R(b)->nSelEnd, caret);
  // The release ends it.
  sgtWindowData.mouseDown = 0;
  Draw(b);
  EXPECT_EQ(R(b)->bDragging, 0);
}

TEST_F(WinEditBox, APasswordShowsStarsAndItsCaretAfterThem) {
  ControlRecord* b = Make(100, 100, 200, 24, VqWIN_EDIT_PASSWORD);
  Type(b, "abcd");
  sgtWindowData.focus = b;
  gNow = 250;  // an odd quarter second: the caret shows
  Draw(b);
  // Baseline 100 - 24 + 2 + 16.
  EXPECT_THAT(gDraws, ElementsAre("104 94 ****_"));  // the caret right after the fourth star
  gNow = 500;
  Draw(b);
  EXPECT_THAT(gDraws, ElementsAre("104 94 ****"));
  EXPECT_EQ(N(VqWinEditBoxGetText(b)), "abcd");
}

TEST_F(WinEditBox, TheVisibleRangeFollowsTheCaret) {
  ControlRecord* b = Make(0, 100, 58, 24);  // 50 pixels: 5 characters, 4 with the caret
  struct Case {
    const char* text;
    u32 key;  // 0: as the text was set, the caret at its end
    i32 first, last;
  } cases[] = {
      {"abcd", 0, 0, 3},           // 40 and the caret's 10 fit
      {"abcde", 0, 2, 5},          // at the end the caret takes a place
      {"abcdefghij", 0, 7, 10},
      {"abcdefghij", PLAT_VK_HOME, 0, 3},
      {"abcdefghij", PLAT_VK_END, 7, 10},
      {"abcdefghij", PLAT_VK_LEFT, 6, 9},  // inside: pinned to the end, as much as fits
  };
  for (const Case& c : cases) {
    if (c.key == 0) VqWinEditBoxSetText(b, U(c.text).c_str());
    else Key(b, c.key);
    EXPECT_EQ(R(b)->nFirstVisible, c.first) << c.text << " " << c.key;
    EXPECT_EQ(R(b)->nLastVisible, c.last) << c.text << " " << c.key;
  }
  ControlRecord* image = VqWinNewControl(sizeof(ControlRecord), VqWIN_IMAGE, std::vector<std::uintptr_t>(4).data());
  EXPECT_DEATH(VqWinEditBoxGetText(image), "wrong type");
  MEM_FREE(image);
}

TEST(PlatClipboard, HeadlessTextStaysInTheProcessAndAFailingOneHoldsNothing) {
  PlatLayerSetHeadless(true);
  std::string out;
  ASSERT_TRUE(PlatClipboardSetText("h\xC3\xA9llo"));
  ASSERT_TRUE(PlatClipboardGetText(&out));
  EXPECT_EQ(out, "h\xC3\xA9llo");
  PlatClipboardSetFailing(true);
  EXPECT_FALSE(PlatClipboardGetText(&out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(PlatClipboardSetText("x"));
  PlatClipboardSetFailing(false);
  ASSERT_TRUE(PlatClipboardGetText(&out));
  EXPECT_EQ(out, "h\xC3\xA9llo");
  // Through the window library: the input code page's bytes (Windows-1252
  // without another map), characters it lacks dropped.
  ASSERT_TRUE(PlatClipboardSetText("\xE2\x82\xAC" "a\xD0\x96" "b"));
  EXPECT_EQ(std::string(VqWinClipboardGetText()), "\x80" "ab");
  ASSERT_EQ(VqWinClipboardSetText("\xE9\x80"), 1u);
  ASSERT_TRUE(PlatClipboardGetText(&out));
  EXPECT_EQ(out, "\xC3\xA9\xE2\x82\xAC");
}

}  // namespace
