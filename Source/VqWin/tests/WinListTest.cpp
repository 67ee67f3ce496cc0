// The list and the account list: rows by font, the arrow keys with wrap and
// scrolling, clicks and double clicks on the test clock, hot keys, the
// pentagrams beside the selection, the name grid and its clicks, removal and
// the name cut, the item text cut and the halts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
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
using ::testing::HasSubstr;

const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

std::vector<std::string> gDraws;
i32 gLastY = -100000;
u32 GlyphNote(CelContext*, i32 x, i32 y, u32, u32, u32) {
  if (y == gLastY) return 1;
  gLastY = y;
  gDraws.push_back("text " + std::to_string(x) + " " + std::to_string(y));
  return 1;
}
u32 ImageNote(CelContext* cel, i32 x, i32 y, u32, u32 mode, const u8*) {
  gDraws.push_back("star " + std::to_string(cel->nFrame) + " " + std::to_string(x) + " " + std::to_string(y) + " m" +
                   std::to_string(mode));
  return 1;
}
void RectNote(i32 l, i32 t, i32 r, i32 b, u8 color, u32 blend) {
  gDraws.push_back("rect " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                   std::to_string(b) + " " + std::to_string(color) + " m" + std::to_string(blend));
  gLastY = -100000;
}
RendererInterface gRenderer;

u64 gNow = 0;
u64 Now() { return gNow; }

std::vector<std::string> gRuns;
u32 RunA(ControlRecord*, MSGPARAMS*) {
  gRuns.push_back("A");
  return 5;
}
u32 RunB(ControlRecord*, MSGPARAMS*) {
  gRuns.push_back("B");
  return 6;
}

class WinList : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kLogToStderr);
    sgtWindowData = WindowData{};
    gDraws.clear();
    gRuns.clear();
    gNow = 100000;
    PlatSetClockSource(Now);
    // Every glyph 10 wide; the heights as the list's table has them.
    const char* names[] = {"Font8", "Font16", "Font30", "Font42"};
    const u8 heights[] = {8, 16, 30, 42};
    for (int i = 0; i < 4; ++i) wintext::WriteFont(m_root.Install(), names[i], heights[i], 10);
    wintext::WriteStringTable(m_root.Install(), "string.tbl", "0\tnone\t\n1\tplay\tPlay\n2\tquit\tQuit\n");
    wintext::WriteStringTable(m_root.Install(), "patchstring.tbl", "0\tpatch\tp\n");
    gRenderer = *vqgfxtest::RecordingRenderer();
    gRenderer.DrawImageRecolored = GlyphNote;
    gRenderer.DrawImage = ImageNote;
    gRenderer.DrawFilledRect = RectNote;
    wintext::Start(m_root.Install(), &gRenderer);
    ASSERT_TRUE(StringTableLoad("ENG", 0));
  }
  void TearDown() override {
    wintext::Stop();
    VqWinListFreePentagram();
    StringTableUnload();
    PlatSetClockSource(nullptr);
  }
  ControlRecord* MakeList(i32 x, i32 y, i32 w, i32 h, i32 font, const ListItemDef* defs = nullptr) {
    m_font = font;
    ControlCreateInfo info{};
    info.word[0] = VqWIN_LIST;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = static_cast<std::uintptr_t>(w);
    info.word[4] = static_cast<std::uintptr_t>(h);
    info.word[9] = reinterpret_cast<std::uintptr_t>(defs);
    info.word[10] = reinterpret_cast<std::uintptr_t>(&m_font);
    return VqWinCreateControl(&info);
  }
  ControlRecord* MakeAccounts(i32 x, i32 y) {
    ControlCreateInfo info{};
    info.word[0] = VqWIN_ACCOUNTLIST;
    info.word[1] = static_cast<std::uintptr_t>(x);
    info.word[2] = static_cast<std::uintptr_t>(y);
    info.word[3] = 720;
    info.word[4] = 80;
    return VqWinCreateControl(&info);
  }
  static u32 Key(ControlRecord* c, u32 message, u32 vk) {
    MSGPARAMS m{};
    m.message = message;
    m.wparam = vk;
    return message == PLAT_WM_CHAR ? c->pfChar(c, &m) : c->pfKeyDown(c, &m);
  }
  static u32 Click(ControlRecord* c, i32 x, i32 y) {
    sgtWindowData.mouseX = x;
    sgtWindowData.mouseY = y;
    MSGPARAMS m{};
    return c->pfMouseDown(c, &m);
  }
  static void Draw(ControlRecord* c) {
    gDraws.clear();
    gLastY = -100000;
    c->pfDraw(c);
  }
  vqtest::TempRoot m_root;
  i32 m_font = 1;
};

TEST_F(WinList, CreationFromATableSelectsTheFirstItem) {
  const ListItemDef defs[] = {{1, 'p', 0, RunA}, {2, 'q', 0, RunB}, {0, 0, 0, nullptr}};
  ControlRecord* l = MakeList(100, 300, 200, 100, 1, defs);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(VqWinListGetCount(l), 2);
  EXPECT_EQ(std::u16string(VqWinListGetItem(l, 0)->szText), u"Play");
  EXPECT_EQ(std::u16string(VqWinListGetItem(l, 1)->szText), u"Quit");
  EXPECT_EQ(VqWinListGetItem(l, 2), nullptr);
  EXPECT_EQ(VqWinListGetSelectedIndex(l), 0);
  EXPECT_EQ(VqWinListGetItem(l, 0)->nWidth, 48);  // 4 glyphs of 10, + 8
  // At the front, or at the end and selected.
  VqWinListAddItem(l, u"First", nullptr, 0, 0, 1, 0);
  VqWinListAddItem(l, u"Last", nullptr, 0, 0, 0, 1);
  EXPECT_EQ(std::u16string(VqWinListGetItem(l, 0)->szText), u"First");
  EXPECT_EQ(VqWinListGetSelectedIndex(l), 3);
  // An empty list selects nothing.
  EXPECT_EQ(VqWinListGetSelectedIndex(MakeList(0, 100, 10, 10, 0)), -1);
}

TEST_F(WinList, ArrowsWrapAndScrollTheSelectionIntoView) {
  // Font 2: rows of 30 + 2 x 7 = 44; 200 / 44 - 1 = 3.
  ControlRecord* l = MakeList(0, 300, 200, 200, 2);
  for (int i = 0; i < 8; ++i) VqWinListAddItemA(l, ("item " + std::to_string(i)).c_str(), nullptr, 0, 0, 0, i == 0);
  auto* r = reinterpret_cast<ListRecord*>(l);
  EXPECT_EQ(r->nRowHeight, 30);
  EXPECT_EQ(r->nGap, 7);
  EXPECT_EQ(r->nLastShownOffset, 3);
  struct Step {
    u32 key;
    i32 selected, firstShown;
  } steps[] = {{0x28, 1, 0}, {0x28, 2, 0}, {0x28, 3, 0}, {0x28, 4, 1},  // down to 4 scrolls by one
               {0x26, 3, 1}, {0x26, 2, 1}, {0x26, 1, 1}, {0x26, 0, 0},
               {0x26, 7, 4},                                          // up from the first wraps to the last
               {0x28, 0, 0}};                                         // and down from the last to the first
  for (const Step& s : steps) {
    sgtWindowData.requestedFocus = l;
    EXPECT_EQ(Key(l, PLAT_WM_KEYDOWN, s.key), 1u);
    EXPECT_EQ(VqWinListGetSelectedIndex(l), s.selected);
    EXPECT_EQ(r->nFirstShown, s.firstShown) << s.selected;
    EXPECT_EQ(sgtWindowData.requestedFocus, nullptr);
  }
  // Drawn from the first shown: rows of 44 while the baseline is above y.
  r->nFirstShown = 4;
  Draw(l);
  EXPECT_THAT(gDraws, ElementsAre("text 66 137", "text 66 181", "text 66 225", "text 66 269"));
}

TEST_F(WinList, ClicksSelectAndASecondWithin300MsRunsTheItem) {
  ControlRecord* l = MakeList(100, 300, 200, 100, 1);  // rows of 24 from 200
  VqWinListAddItem(l, u"one", RunA, '1', 0, 0, 1);
  VqWinListAddItem(l, u"two", RunB, '2', 0x70, 0, 0);
  VqWinListAddItem(l, u"three", nullptr, '3', 0, 0, 0);
  Draw(l);
  // Item rectangles: (100, 300) across, rows 200-224, 224-248, 248-272, held strictly.
  struct Press {
    u64 at;
    i32 x, y;
    u32 result;
    i32 selected;
    std::vector<std::string> runs;
  } presses[] = {
      {100000, 150, 230, 0, 1, {}},        // selects "two"
      {100299, 150, 230, 6, 1, {"B"}},     // again within 300 ms: runs it
      {100600, 150, 230, 0, 1, {"B"}},     // the run did not count as a click: 300 ms after the last
      {100700, 150, 230, 6, 1, {"B", "B"}},
      {101200, 150, 224, 0, 1, {"B", "B"}},  // on the border: nothing
      {101300, 150, 250, 0, 2, {"B", "B"}},  // "three": selected, it has no handler
      {101400, 150, 250, 0, 2, {"B", "B"}},
  };
  for (const Press& c : presses) {
    gNow = c.at;
    EXPECT_EQ(Click(l, c.x, c.y), c.result) << c.at;
    EXPECT_EQ(VqWinListGetSelectedIndex(l), c.selected) << c.at;
    EXPECT_EQ(gRuns, c.runs) << c.at;
  }
  // Hot keys run their item whatever is selected; Enter runs the selection.
  gRuns.clear();
  EXPECT_EQ(Key(l, PLAT_WM_CHAR, '1'), 5u);
  EXPECT_EQ(Key(l, PLAT_WM_CHAR, '3'), 0u);  // no handler
  EXPECT_EQ(Key(l, PLAT_WM_KEYDOWN, 0x70), 6u);
  EXPECT_EQ(Key(l, PLAT_WM_CHAR, 0x70), 0u);
  EXPECT_EQ(Key(l, PLAT_WM_KEYDOWN, 0x0D), 0u);  // "three" has none
  Key(l, PLAT_WM_KEYDOWN, 0x26);
  EXPECT_EQ(Key(l, PLAT_WM_KEYDOWN, 0x0D), 6u);
  EXPECT_THAT(gRuns, ElementsAre("A", "B", "B"));
}

TEST_F(WinList, ThePentagramsSpinBesideTheSelection) {
  const std::string cursor = m_root.Install() + "/DATA/GLOBAL/UI/CURSOR";
  std::filesystem::create_directories(cursor);
  vqdata::CelSource source;
  std::string error;
  ASSERT_TRUE(vqdata::ParseCelSource("size 20 20\nframes 8\nshape fill 9\n", &source, &error)) << error;
  const std::vector<u8> cel = vqdata::BuildCel(source);
  vqtest::WriteText(cursor + "/Pentspin.vc6", std::string(cel.begin(), cel.end()));
  VqWinListLoadPentagram();
  ASSERT_NE(VqWinListGetPentagram(), nullptr);
  EXPECT_DEATH(VqWinListLoadPentagram(), "loaded already");
  ControlRecord* l = MakeList(100, 300, 200, 100, 2);
  VqWinListAddItem(l, u"abc", nullptr, 0, 0, 0, 0);
  VqWinListAddItem(l, u"abcdefghij", nullptr, 0, 0, 0, 1);  // widest: 108
  for (u32 frame = 0; frame < 9; ++frame) {
    Draw(l);
    // Second row: baseline 200 + 7 + 30 + 44 = 281, +3 +6 for font 2; a
    // quarter of (200 - 108) is 23.
    const std::string f = std::to_string(frame % 8);
    EXPECT_THAT(gDraws, ElementsAre("text 181 237", "star " + f + " 98 290 m5", "star " + f + " 252 290 m5",
                                    "text 146 281"));
  }
}

TEST_F(WinList, TextsOf256CharactersAreCutAndFontsOutsideTheTableHalt) {
  ControlRecord* l = MakeList(0, 100, 10, 10, 0);
  testing::internal::CaptureStderr();
  VqWinListAddItem(l, std::u16string(300, u'x').c_str(), nullptr, 0, 0, 0, 0);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("cut to 255"));
  EXPECT_EQ(std::u16string(VqWinListGetItem(l, 0)->szText).size(), 255u);
  VqWinListAddItem(l, std::u16string(255, u'y').c_str(), nullptr, 0, 0, 0, 0);
  EXPECT_EQ(std::u16string(VqWinListGetItem(l, 1)->szText).size(), 255u);
  for (i32 font : {-1, 4, 9}) EXPECT_DEATH(MakeList(0, 100, 10, 10, font), "list font outside 0-3") << font;
  ControlRecord* accounts = MakeAccounts(0, 100);
  EXPECT_DEATH(VqWinListGetCount(accounts), "wrong type");
  EXPECT_DEATH(VqWinAccountListAdd(l, "x"), "wrong type");
}

TEST_F(WinList, AccountNamesInSixColumnsNewestFirst) {
  ControlRecord* a = MakeAccounts(20, 590);  // top 510
  for (int i = 1; i <= 7; ++i) VqWinAccountListAdd(a, ("acc" + std::to_string(i)).c_str());
  Draw(a);
  // Newest first: acc7 at column 0 row 0 ... acc1 at column 0 row 1. Text
  // top 510 + 16.
  ASSERT_EQ(gDraws.size(), 14u);
  EXPECT_EQ(gDraws[0], "rect 20 512 48 526 85 m5");
  EXPECT_EQ(gDraws[1], "text 52 526");
  EXPECT_EQ(gDraws[13], "text 52 546");
  char name[50] = "";
  EXPECT_EQ(VqWinAccountListGetSelected(a, name), 0u);
  // 130 right of x in the top row: the second newest.
  EXPECT_EQ(Click(a, 150, 515), 1u);
  ASSERT_EQ(VqWinAccountListGetSelected(a, name), 1u);
  EXPECT_STREQ(name, "acc6");
  Draw(a);
  EXPECT_EQ(gDraws[4], "rect 139 510 258 527 255 m1");
  // Row 1 column 0: acc1; past the names: none.
  struct Case {
    i32 x, y;
    const char* name;
  } cases[] = {{25, 535, "acc1"}, {145, 535, nullptr}, {25, 512, "acc7"}};
  for (const Case& c : cases) {
    Click(a, c.x, c.y);
    const u32 got = VqWinAccountListGetSelected(a, name);
    EXPECT_EQ(got, c.name ? 1u : 0u) << c.x << "," << c.y;
    if (c.name) {
      EXPECT_STREQ(name, c.name);
    }
  }
  // Removing the selected name leaves none selected; a missing name is 0.
  Click(a, 150, 515);
  EXPECT_EQ(VqWinAccountListRemove(a, "acc6"), 1u);
  EXPECT_EQ(VqWinAccountListGetSelected(a, name), 0u);
  EXPECT_EQ(VqWinAccountListRemove(a, "acc6"), 0u);
  EXPECT_EQ(VqWinAccountListRemove(a, "acc"), 0u);
  // A 60-character name keeps its first 49.
  VqWinAccountListAdd(a, std::string(60, 'n').c_str());
  Click(a, 25, 515);
  ASSERT_EQ(VqWinAccountListGetSelected(a, name), 1u);
  EXPECT_EQ(std::string(name), std::string(49, 'n'));
  VqWinAccountListClear(a);
  EXPECT_EQ(Click(a, 25, 515), 0u);
  Draw(a);
  EXPECT_TRUE(gDraws.empty());
}

}  // namespace
