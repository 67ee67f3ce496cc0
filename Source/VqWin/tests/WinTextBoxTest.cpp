// The text box: appending and scrolling with and without the user's scroll
// bar, wrapping with indents and hard cuts, columns, the selection by keys and
// clicks, drawing of selected, marquee and ticker lines, the text limit and
// the halts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinState.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "WinTextFixture.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

using ::testing::ElementsAre;

const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// Font 1: 16 high, every glyph 10 wide; the line gap is 4, so a row is 20.
constexpr u8 kHeight = 16;
constexpr i32 kAdvance = 10;

// Where each drawn line starts: "x y colour", and the highlight boxes.
std::vector<std::string> gDraws;
i32 gLastY = -100000, gLastX = -100000;
u32 GlyphNote(CelContext*, i32 x, i32 y, u32, u32, u32 color) {
  if (y == gLastY && x == gLastX + kAdvance) {
    gLastX = x;
    return 1;
  }
  gLastX = x;
  gLastY = y;
  gDraws.push_back(std::to_string(x) + " " + std::to_string(y) + " c" + std::to_string(color));
  return 1;
}
void RectNote(i32 l, i32 t, i32 r, i32 b, u8, u32 blend) {
  gDraws.push_back("box " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                   std::to_string(b) + " b" + std::to_string(blend));
  gLastY = -100000;
}
RendererInterface gRenderer;

u32 gClicks = 0;
u32 Click(ControlRecord*, MSGPARAMS*) {
  ++gClicks;
  return 9;
}

std::u16string U(const std::string& s) { return std::u16string(s.begin(), s.end()); }
std::string N(const char16_t* s) {
  std::string out;
  for (; s && *s; ++s) out += static_cast<char>(*s);
  return out;
}

class WinTextBox : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    sgtWindowData = WindowData{};
    gDraws.clear();
    gClicks = 0;
    wintext::WriteFont(m_root.Install(), "Font16", kHeight, kAdvance);
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawImageRecolored = GlyphNote;
    gRenderer.DrawFilledRect = RectNote;
    wintext::Start(m_root.Install(), &gRenderer);
  }
  void TearDown() override {
    // A box and its scroll bar are both on the list: each leaves it once.
    while (ControlRecord* c = VqWinGetLiveControls()) {
      if (c->eType == VqWIN_TEXTBOX) VqWinTextBoxClear(c);
      VqWinControlUnregister(c);
    }
    wintext::Stop();
  }
  // Through the factory: (x, bottom y, w, h), margins, style.
  ControlRecord* Make(i32 x, i32 y, i32 w, i32 h, i32 mx, i32 my, i32 style, const i32* bar = nullptr) {
    ControlCreateInfo info{};
    info.word[0] = VqWIN_TEXTBOX;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    info.word[5] = static_cast<std::uintptr_t>(mx);
    info.word[6] = static_cast<std::uintptr_t>(my);
    info.word[8] = reinterpret_cast<std::uintptr_t>(VqWinClickSlot(Click));
    info.word[9] = reinterpret_cast<std::uintptr_t>(bar);
    info.word[11] = static_cast<std::uintptr_t>(style);
    return VqWinCreateControl(&info);
  }
  static void Add(ControlRecord* b, const std::string& text, i32 color = 0, u32 indent = 0) {
    VqWinTextBoxAddLine(b, U(text).c_str(), color, 0, indent);
  }
  static std::vector<std::string> Lines(ControlRecord* b) {
    std::vector<std::string> out;
    for (TextBoxLine* l = reinterpret_cast<TextBoxRecord*>(b)->pFirst; l; l = l->pNext)
      out.push_back(N(l->szText[0]) + (l->bContinued ? "|" : ""));
    return out;
  }
  static void Draw(ControlRecord* b) {
    gDraws.clear();
    gLastY = -100000;
    b->pfDraw(b);
  }
  static u32 Key(ControlRecord* b, u32 vk) {
    MSGPARAMS m{};
    m.message = PLAT_WM_KEYDOWN;
    m.wparam = vk;
    return b->pfKeyDown(b, &m);
  }
  vqtest::TempRoot m_root;
};

TEST_F(WinTextBox, TheEleventhLineScrollsUnlessTheUserScrolledBack) {
  // 200 high, no margins: (200 - 20) / 20 + 1 = 10 lines.
  ControlRecord* plain = Make(0, 300, 200, 200, 0, 0, 0);
  EXPECT_EQ(VqWinTextBoxGetVisibleLines(plain), 10);
  for (int i = 0; i < 11; ++i) Add(plain, "line " + std::to_string(i));
  EXPECT_EQ(VqWinTextBoxGetTopLine(plain), 1);
  EXPECT_EQ(N(reinterpret_cast<TextBoxRecord*>(plain)->pFirstVisible->szText[0]), "line 1");

  // With a scroll bar (beside the box: 26 pixels of its width go to it).
  ControlRecord* box = Make(300, 300, 226, 200, 0, 0, VqWIN_TEXTBOX_SCROLLBAR);
  auto* r = reinterpret_cast<TextBoxRecord*>(box);
  ASSERT_NE(r->pScrollbar, nullptr);
  EXPECT_EQ(box->nWidth, 200);
  EXPECT_EQ(r->pScrollbar->nX, 508);
  EXPECT_EQ(r->pScrollbar->nY, 298);
  EXPECT_EQ(r->pScrollbar->nHeight, 184);
  EXPECT_EQ(VqWinTextBoxGetPageStep(box), 9);
  for (int i = 0; i < 10; ++i) Add(box, "line " + std::to_string(i));
  EXPECT_EQ(VqWinTextBoxGetTopLine(box), 0);
  Add(box, "line 10");
  EXPECT_EQ(VqWinTextBoxGetTopLine(box), 1);
  EXPECT_EQ(VqWinTextBoxGetScrollValue(box), 1);
  EXPECT_EQ(VqWinScrollbarGetMaxValue(r->pScrollbar), 1u);
  // The user drags the bar to the top: the next lines leave the view alone.
  VqWinTextBoxSetScrollValue(box, 0);
  VqWinTextBoxScrollTo(box, 0);
  for (int i = 11; i < 13; ++i) Add(box, "line " + std::to_string(i));
  EXPECT_EQ(VqWinTextBoxGetTopLine(box), 0);
  EXPECT_EQ(VqWinTextBoxGetScrollValue(box), 0);
  EXPECT_EQ(VqWinScrollbarGetMaxValue(r->pScrollbar), 3u);
  // Back at the bottom, lines scroll again.
  VqWinTextBoxSetScrollValue(box, 3);
  VqWinTextBoxScrollTo(box, 3);
  Add(box, "line 13");
  EXPECT_EQ(VqWinTextBoxGetTopLine(box), 4);
  EXPECT_EQ(VqWinTextBoxGetScrollValue(box), 4);
}

TEST_F(WinTextBox, WrappingAtSpacesWithIndentsAndHardCuts) {
  struct Case {
    const char* name;
    i32 width;
    std::string text;
    u32 indent;
    std::vector<std::string> lines;
  } cases[] = {
      // 30 characters, 300 pixels; the 20th character reaches 200.
      {"at the last space", 200, "aaaa bbbb cccc dddd eeee ffff", 0,
       {"aaaa bbbb cccc dddd|", "eeee ffff"}},
      {"hanging indent", 200, "aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii", 1,
       {"aaaa bbbb cccc dddd|", "     eeee ffff gggg|", "     hhhh iiii"}},
      // 150 pixels left: the space at 14 is where the 15th character reaches them.
      {"every line indented", 200, "aaaa bbbb cccc dddd eeee ffff", 2,
       {"     aaaa bbbb cccc|", "     dddd eeee ffff"}},
      {"no space: cut at the crossing character", 200, std::string(25, 'x'), 0,
       {std::string(19, 'x') + "|", std::string(6, 'x')}},
      {"leading spaces skipped", 200, "   \t word", 0, {"word"}},
      // A character wider than the whole width goes alone; no width: no split.
      {"wider than the box", 5, "abc", 0, {"a|", "b|", "c"}},
      {"no room", 0, "abc def", 0, {"abc def"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ControlRecord* b = Make(0, 300, c.width, 400, 0, 0, 0);
    Add(b, c.text, 0, c.indent);
    EXPECT_EQ(Lines(b), c.lines);
    VqWinTextBoxDestroy(b);
  }
  // No wrapping with style 32, nor in selectable boxes or with columns.
  for (i32 style : {VqWIN_TEXTBOX_NOWRAP, VqWIN_TEXTBOX_SELECTABLE}) {
    ControlRecord* b = Make(0, 300, 200, 400, 0, 0, style);
    Add(b, "aaaa bbbb cccc dddd eeee ffff");
    EXPECT_EQ(Lines(b).size(), 1u) << style;
  }
  // The continued spacing follows a continued line, the entry spacing the others.
  ControlRecord* b = Make(0, 300, 200, 400, 0, 0, 0);
  VqWinTextBoxSetLineSpacing(b, 3, 7);
  Add(b, "aaaa bbbb cccc dddd eeee ffff");
  Add(b, "next");
  Draw(b);
  // First baseline 300 - 400 + 16 = -84; then +3+20, then +7+20.
  EXPECT_THAT(gDraws, ElementsAre("0 -84 c0", "0 -61 c0", "0 -34 c0"));
}

TEST_F(WinTextBox, ColumnsAlignAndCutAtTheirWidth) {
  ControlRecord* b = Make(100, 300, 300, 100, 10, 0, 0);
  VqWinTextBoxSetColumnCount(b, 3);
  VqWinTextBoxSetColumnX(b, 1, 100);
  VqWinTextBoxSetColumnX(b, 2, 200);
  VqWinTextBoxSetColumnAlign(b, 1, VqWIN_TEXTBOX_RIGHT);
  VqWinTextBoxSetColumnAlign(b, 2, VqWIN_TEXTBOX_CENTRE);
  Add(b, "a very long first cell");  // 220 pixels, cut before reaching 100
  VqWinTextBoxSetCellText(b, u"abc", 0, 1);
  VqWinTextBoxSetCellText(b, u"xy", 0, 2);
  Draw(b);
  // Column 0 at the margin (110), cut to 9 characters; column 1 right-aligned
  // in its 100 from 210: 210 + 100 - 30; column 2 centred in the 100 the
  // box's width leaves it: 310 + (100 - 20) / 2.
  EXPECT_THAT(gDraws, ElementsAre("110 216 c0", "280 216 c0", "350 216 c0"));
  // A line stops at its first empty cell.
  Add(b, "second");
  VqWinTextBoxSetCellText(b, u"third cell", 1, 2);
  Draw(b);
  EXPECT_EQ(gDraws.size(), 4u);
  // Centred and right-aligned boxes without column places: a right-aligned
  // text ends at the box's x.
  struct Case {
    i32 style;
    const char* at;
  } cases[] = {{VqWIN_TEXTBOX_CENTRE, "220 216 c0"}, {VqWIN_TEXTBOX_RIGHT, "40 216 c0"}, {0, "110 216 c0"}};
  for (const Case& c : cases) {
    ControlRecord* one = Make(100, 300, 300, 100, 10, 0, c.style);
    Add(one, "abcdef");
    Draw(one);
    EXPECT_THAT(gDraws, ElementsAre(c.at)) << c.style;
    VqWinTextBoxDestroy(one);
  }
}

TEST_F(WinTextBox, SelectionByKeysClicksAndTheSetter) {
  ControlRecord* b = Make(0, 300, 200, 200, 0, 0, VqWIN_TEXTBOX_SELECTABLE);  // 10 visible
  for (int i = 0; i < 20; ++i) Add(b, "line " + std::to_string(i));
  VqWinTextBoxScrollTo(b, 0);
  struct Case {
    const char* name;
    i32 top, sel;
    u32 key;
    i32 top2, sel2;
  } cases[] = {
      {"page down on the last visible line", 0, 9, 0x22, 9, 18},
      {"page down inside the view", 0, 3, 0x22, 0, 9},
      {"page down at the end", 10, 19, 0x22, 10, 19},
      {"page up at the top of the view", 9, 9, 0x21, 0, 0},
      {"page up at line 0", 0, 0, 0x21, 0, 0},
      {"page up inside the view", 4, 8, 0x21, 4, 4},
      {"end", 0, 3, 0x23, 10, 19},
      {"home", 10, 15, 0x24, 0, 0},
      {"up past the top of the view", 5, 5, 0x26, 4, 4},
      {"down past the bottom of the view", 0, 9, 0x28, 1, 10},
      {"up at line 0", 0, 0, 0x26, 0, 0},
      {"down at the last line", 10, 19, 0x28, 10, 19},
      {"another key", 0, 3, 0x41, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VqWinTextBoxScrollTo(b, c.top);
    VqWinTextBoxSetSelection(b, c.sel);
    gClicks = 0;
    EXPECT_EQ(Key(b, c.key), 0u);
    EXPECT_EQ(VqWinTextBoxGetTopLine(b), c.top2);
    EXPECT_EQ(VqWinTextBoxGetSelection(b), c.sel2);
    EXPECT_EQ(gClicks, c.sel2 != c.sel ? 1u : 0u);
  }
  // Nothing while a control has the focus or without a selection.
  VqWinTextBoxScrollTo(b, 0);
  VqWinTextBoxSetSelection(b, 3);
  sgtWindowData.focus = b;
  Key(b, 0x28);
  EXPECT_EQ(VqWinTextBoxGetSelection(b), 3);
  sgtWindowData.focus = nullptr;
  VqWinTextBoxSetSelection(b, -1);
  Key(b, 0x28);
  EXPECT_EQ(VqWinTextBoxGetSelection(b), -1);

  // The setter clamps into the lines.
  ControlRecord* three = Make(0, 300, 200, 200, 0, 0, VqWIN_TEXTBOX_SELECTABLE | VqWIN_TEXTBOX_CLAMPCLICK);
  for (const char* t : {"a", "b", "c"}) Add(three, t);
  for (auto [in, out] : {std::pair{1000, 2}, std::pair{-5, -1}, std::pair{1, 1}, std::pair{2, 2}}) {
    VqWinTextBoxSetSelection(three, in);
    EXPECT_EQ(VqWinTextBoxGetSelection(three), out) << in;
  }
  EXPECT_EQ(N(VqWinTextBoxGetSelectedText(three)), "c");
  // Clicks: rows of 20 from the top (100); past the lines the clamping box
  // picks the nearest end, the other none; the click callback's result.
  ControlRecord* plain = Make(300, 300, 200, 200, 0, 0, VqWIN_TEXTBOX_SELECTABLE);
  for (const char* t : {"a", "b", "c"}) Add(plain, t);
  struct Click {
    i32 y;
    i32 clamped, plain;
  } clicks[] = {{105, 0, 0}, {125, 1, 1}, {145, 2, 2}, {299, 2, -1}, {95, 0, 0}};
  for (const Click& c : clicks) {
    sgtWindowData.mouseY = c.y;
    MSGPARAMS m{};
    sgtWindowData.mouseX = 50;
    EXPECT_EQ(three->pfMouseDown(three, &m), 9u);
    EXPECT_EQ(VqWinTextBoxGetSelection(three), c.clamped) << c.y;
    sgtWindowData.mouseX = 350;
    plain->pfMouseDown(plain, &m);
    EXPECT_EQ(VqWinTextBoxGetSelection(plain), c.plain) << c.y;
  }
  // Scrolled, the row counts from the first visible line.
  VqWinTextBoxScrollTo(b, 10);
  sgtWindowData.mouseY = 145;
  MSGPARAMS m{};
  b->pfMouseDown(b, &m);
  EXPECT_EQ(VqWinTextBoxGetSelection(b), 12);
}

TEST_F(WinTextBox, ASelectedLineInColourFourIsDrawnInZeroOnTheHighlight) {
  ControlRecord* b = Make(10, 300, 200, 100, 5, 0, VqWIN_TEXTBOX_SELECTABLE);
  Add(b, "gold", 4);
  Add(b, "other", 2);
  VqWinTextBoxSetSelection(b, 0);
  Draw(b);
  ASSERT_EQ(gDraws.size(), 3u);
  EXPECT_EQ(gDraws[0].rfind("box 11 ", 0), 0u) << gDraws[0];  // from the text's left, 4 before it
  EXPECT_THAT(gDraws[0], ::testing::EndsWith(" b5"));
  EXPECT_EQ(gDraws[1].substr(gDraws[1].find(" c")), " c0");
  EXPECT_EQ(gDraws[2], "15 236 c2");
}

TEST_F(WinTextBox, ScrollToClampsToTheLastLineWithItsOwnIndex) {
  const i32 place[3] = {500, 300, 100};
  ControlRecord* b = Make(0, 300, 200, 100, 0, 0, VqWIN_TEXTBOX_SCROLLBAR, place);
  VqWinTextBoxAddLines(b, u"copy", 6, 1, 0);
  // Added lines do not show until scrolled to (the box was empty).
  EXPECT_EQ(reinterpret_cast<TextBoxRecord*>(b)->pFirstVisible, nullptr);
  EXPECT_EQ(VqWinTextBoxGetLineCount(b), 6);
  // 5 visible lines of 6.
  EXPECT_EQ(VqWinScrollbarGetMaxValue(reinterpret_cast<TextBoxRecord*>(b)->pScrollbar), 1u);
  for (auto [in, out] : {std::pair{2, 2}, std::pair{6, 5}, std::pair{100, 5}, std::pair{0, 0}}) {
    VqWinTextBoxScrollTo(b, in);
    EXPECT_EQ(VqWinTextBoxGetTopLine(b), out) << in;
    EXPECT_EQ(VqWinTextBoxGetScrollValue(b), out > 1 ? 1 : out) << in;
  }
  // The scroll bar moves the box: a click on its down arrow.
  ControlRecord* bar = reinterpret_cast<TextBoxRecord*>(b)->pScrollbar;
  sgtWindowData.mouseX = 505;
  sgtWindowData.mouseY = 295;
  MSGPARAMS m{};
  m.message = PLAT_WM_LBUTTONDOWN;
  bar->pfMouseDown(bar, &m);
  EXPECT_EQ(VqWinTextBoxGetTopLine(b), 1);
  VqWinTextBoxClear(b);
  EXPECT_EQ(VqWinTextBoxGetLineCount(b), 0);
  EXPECT_EQ(VqWinTextBoxGetLastLineIndex(b), 0);
}

TEST_F(WinTextBox, TextsOverTheLimitAreCutAtAppendCellAndDraw) {
  ControlRecord* b = Make(0, 300, 200, 100, 0, 0, VqWIN_TEXTBOX_NOWRAP);
  VqWinTextBoxSetColumnCount(b, 2);
  const std::u16string huge(5000, u'x');
  VqWinTextBoxAddLine(b, huge.c_str(), 0, 0, 0);
  VqWinTextBoxSetCellText(b, huge.c_str(), 0, 1);
  EXPECT_EQ(std::u16string(VqWinTextBoxGetCellText(b, 0, 0)).size(), 1023u);
  EXPECT_EQ(std::u16string(VqWinTextBoxGetCellText(b, 0, 1)).size(), 1023u);
  // Indented, the five spaces count within the limit.
  ControlRecord* wrapless = Make(0, 300, 200, 100, 0, 0, VqWIN_TEXTBOX_NOWRAP);
  VqWinTextBoxAddLine(wrapless, huge.c_str(), 0, 0, 2);
  EXPECT_EQ(std::u16string(VqWinTextBoxGetCellText(wrapless, 0, 0)).size(), 1023u);
  Draw(b);
  EXPECT_FALSE(gDraws.empty());
}

TEST_F(WinTextBox, MarqueeAndTickerMoveTwoPixelsADraw) {
  ControlRecord* m = Make(0, 300, 200, 100, 0, 0, VqWIN_TEXTBOX_MARQUEE | VqWIN_TEXTBOX_NOWRAP);
  Add(m, "abc");  // 30 wide
  auto* r = reinterpret_cast<TextBoxRecord*>(m);
  for (int i = 0; i < 15; ++i) Draw(m);
  EXPECT_EQ(r->nScrollOffset, -30);
  Draw(m);
  EXPECT_EQ(r->nScrollOffset, 200);  // off the left edge: back at the right
  ControlRecord* t = Make(0, 300, 200, 100, 0, 0, VqWIN_TEXTBOX_TICKER);
  Add(t, "one");
  Add(t, "two");
  auto* tr = reinterpret_cast<TextBoxRecord*>(t);
  for (int i = 0; i < 10; ++i) Draw(t);
  EXPECT_EQ(tr->nScrollOffset, -20);
  EXPECT_EQ(gDraws.front(), "0 196 c0");  // 216 - 20
  Draw(t);
  EXPECT_EQ(tr->nScrollOffset, 0);
  EXPECT_EQ(N(tr->pFirstVisible->szText[0]), "two");
  EXPECT_EQ(VqWinTextBoxGetTopLine(t), 0);
}

TEST_F(WinTextBox, CellsColoursAndTheHalts) {
  ControlRecord* b = Make(0, 300, 200, 100, 0, 0, 0);
  Add(b, "a", 1);
  Add(b, "b", 2);
  VqWinTextBoxSetLineColor(b, -1, 3);
  VqWinTextBoxSetLineColor(b, 1, 5);
  Draw(b);
  EXPECT_THAT(gDraws, ElementsAre("0 216 c3", "0 236 c5"));
  VqWinTextBoxSetCellText(b, u"past", 7, 0);  // an index past the end: nothing
  VqWinTextBoxClearLineCells(b, 1);
  EXPECT_EQ(VqWinTextBoxGetCellText(b, 1, 0), nullptr);
  EXPECT_EQ(VqWinTextBoxGetSelectedText(b), nullptr);  // not selectable
  VqWinTextBoxAddLineA(b, "\xE9t\xE9");
  EXPECT_EQ(std::u16string(VqWinTextBoxGetCellText(b, 2, 0)), u"\u00E9t\u00E9");
  VqWinTextBoxAddLineUtf8(b, "\xC3\xA9t\xC3\xA9", 2);
  EXPECT_EQ(std::u16string(VqWinTextBoxGetCellText(b, 3, 0)), u"\u00E9t\u00E9");

  ControlRecord* image = VqWinNewControl(sizeof(ControlRecord), VqWIN_IMAGE, std::vector<std::uintptr_t>(4).data());
  EXPECT_DEATH(VqWinTextBoxGetLineCount(image), "wrong type");
  EXPECT_DEATH(VqWinTextBoxGetLineCount(nullptr), "wrong type");
  EXPECT_DEATH(VqWinTextBoxSetCellText(b, u"x", 0, 1), "no such column");
  EXPECT_DEATH(VqWinTextBoxSetCellText(b, u"x", 0, 0), "already has text");
  EXPECT_DEATH(VqWinTextBoxClearLineCells(b, 4), "no such line");
  EXPECT_DEATH(VqWinTextBoxGetCellText(b, 9, 0), "no such line");
  EXPECT_DEATH(VqWinTextBoxSetLineColor(b, 4, 1), "no such line");
  EXPECT_DEATH(VqWinTextBoxSetColumnCount(b, 6), "column count");
  VqWinTextBoxSetColumnCount(b, 2);
  EXPECT_DEATH(VqWinTextBoxSetColumnCount(b, 1), "column count");
  EXPECT_DEATH(VqWinTextBoxSetColumnX(b, 2, 5), "no such column");
  MEM_FREE(image);
}

}  // namespace
