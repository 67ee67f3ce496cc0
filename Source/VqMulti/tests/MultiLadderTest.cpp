// The ladder panes as the player clicks them, against the local service's
// realm: which ladder a choice opens, the lines drawn from the realm's
// ranking, the pages asked for as the list scrolls, the tabs, the look-up
// of one character and the replies that do not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LobbyRealmFixture.h"
#include "VqMulti/Src/MultiLadder.h"
#include "VqWin/Src/VqWinButton.h"

namespace {

using namespace chattest;

constexpr u32 kHc = SAVE_CHAR_HARDCORE, kDied = SAVE_CHAR_DIED, kExp = SAVE_CHAR_EXPANSION;

std::string Cell(u32 line, u32 column) { return Narrow(VqWinTextBoxGetCellText(LadderList(), line, column)); }
i32 Colour(u32 line) {
  auto* box = reinterpret_cast<TextBoxRecord*>(LadderList());
  TextBoxLine* l = box->pFirst;
  for (u32 i = 0; l && i < line; ++i) l = l->pNext;
  return l ? l->nColor : -1;
}

// Names the realm accepts: letters only.
std::string NameOf(u32 i) {
  return std::string("Hero") + static_cast<char>('a' + i / 676) + static_cast<char>('a' + i / 26 % 26) +
         static_cast<char>('a' + i % 26);
}

class MultiLadder : public LobbyRealm {};

// Each choice opens its ladder: its title, six tabs for a classic ladder and
// eight for an expansion one, the overall page 0 asked of the realm, and the
// realm's ranking drawn rank for rank (rank, name, class, level and the
// experience with its digit grouping); a dead character's line has colour 5.
TEST_F(MultiLadder, EachChoiceDrawsItsLaddersRankingFromTheRealm) {
  AddCharacters({{"Alda", 0, kHc, 30, 900000},
                 {"Brom", 4, kHc | kDied, 40, 1500000},
                 {"Cira", 1, 0, 20, 300000},
                 {"Dorn", 3, 0, 25, 450000},
                 {"Esk", 5, kExp, 60, 9000000},
                 {"Fyra", 6, kExp | kHc | kDied, 10, 5000},
                 {"Gale", 2, kExp, 12, 6000}});
  Connect();
  struct Case {
    const char* what;
    u32 choice;
    u16 title;
    u32 category, tabs;
    std::vector<std::vector<std::string>> lines;  // rank, name's end, class, level, experience
    std::vector<i32> colours;
  } cases[] = {
      {"classic hardcore", 0, 5318, 0, 6, {{"1", "Brom", "bar", "40", "1,500,000"}, {"2", "Alda", "ama", "30", "900,000"}}, {5, 4}},
      {"classic softcore", 1, 5317, 9, 6, {{"1", "Dorn", "pal", "25", "450,000"}, {"2", "Cira", "sor", "20", "300,000"}}, {4, 4}},
      {"expansion hardcore", 2, 10091, 19, 8, {{"1", "Fyra", "asn", "10", "5,000"}}, {5}},
      {"expansion softcore", 3, 10090, 27, 8, {{"1", "Esk", "dru", "60", "9,000,000"}, {"2", "Gale", "nec", "12", "6,000"}}, {4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(Click(300, kLadderButton) + Click(700, kChoice[c.choice]));
    Run(2500);
    ASSERT_NE(LadderList(), nullptr);
    EXPECT_EQ(LadderCurrentCategory(), c.category);
    EXPECT_EQ(VqWinTextBoxGetLineCount(LadderList()), 1000);
    const std::vector<std::string> asked = RealmLog("ladder " + std::to_string(c.category) + " start ");
    ASSERT_EQ(asked.size(), 1u) << "one page while the top shows";
    EXPECT_EQ(asked[0], "ladder " + std::to_string(c.category) + " start 0");
    for (u32 i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(Cell(i, 0), c.lines[i][0]);
      const std::string name = Cell(i, 1);
      EXPECT_EQ(name.substr(name.size() - c.lines[i][1].size()), c.lines[i][1]) << name;
      EXPECT_EQ(Cell(i, 2), c.lines[i][2]);
      EXPECT_EQ(Cell(i, 3), c.lines[i][3]);
      EXPECT_EQ(Cell(i, 4), c.lines[i][4]);
      EXPECT_EQ(Colour(i), c.colours[i]);
    }
    EXPECT_EQ(Cell(static_cast<u32>(c.lines.size()), 0), "-") << "ranks the realm has not are placeholders";
    u32 tabs = 0;
    for (ControlRecord* ctl = VqWinGetLiveControls(); ctl; ctl = ctl->pNext)
      if (MultiPaneHolds(ctl) && VqWinGetControlType(ctl) == VqWIN_BUTTON && ctl->nY == 149) ++tabs;
    EXPECT_EQ(tabs, c.tabs);
    Close();
    std::lock_guard<std::mutex> hold(m_logLock);
    m_realmLog.clear();
  }
}

// Dragging the scroll bar's thumb to the bottom of the overall tab asks for
// the pages in view there, up to the one from 992; scrolling a class tab
// page by page asks for each of its pages once, in order, at most one a
// second.
TEST_F(MultiLadder, ScrollingAsksForThePagesInViewOncePerSecond) {
  // A full ladder: 200 Amazons and 800 of the other classes.
  std::vector<Ranked> many;
  for (u32 i = 0; i < 1000; ++i) {
    const u8 nClass = static_cast<u8>(i < 200 ? 0 : 1 + i % 6);
    many.push_back({NameOf(i), nClass, kExp, static_cast<u8>(1 + i % 99), 2000000u - i});
  }
  AddCharacters(many);
  Connect();
  Open();
  LadderOpen(LADDER_EXPANSION_SOFTCORE, true);
  const i32 shown = VqWinTextBoxGetVisibleLines(LadderList());
  Close();
  ASSERT_GT(shown, 1);
  // The bar stands right of the list (narrowed by the bar's room): its
  // thumb on top, its travel below.
  const i32 barX = 434 + 313 - 26 + 8 + 5, barTop = 389 - 202;
  std::string drag = Click(300, kLadderButton) + Click(700, kChoice[3]);
  drag += "at 3000 move " + std::to_string(barX) + " " + std::to_string(barTop + 15) + "\nat 3020 ldown\n";
  drag += "at 3100 move " + std::to_string(barX) + " " + std::to_string(barTop + 201) + "\nat 4500 lup\n";
  const u32 dragRun = 3000 + 1000 * static_cast<u32>(shown / 16 + 3);
  Open(drag);
  Run(dragRun);
  std::vector<std::string> asked = RealmLog("ladder 27 start ");
  ASSERT_GE(asked.size(), 2u) << Log();
  EXPECT_EQ(asked.front(), "ladder 27 start 0");
  EXPECT_EQ(asked.back(), "ladder 27 start 992");
  EXPECT_LE(asked.size(), dragRun / 1000 + 1) << "at most one a second";
  // Page starts only, each further down than the one before.
  for (std::size_t i = 0; i < asked.size(); ++i) {
    const int start = std::atoi(asked[i].c_str() + std::strlen("ladder 27 start "));
    EXPECT_EQ(start % 16, 0) << asked[i];
    if (i > 0) EXPECT_GT(start, std::atoi(asked[i - 1].c_str() + std::strlen("ladder 27 start "))) << asked[i];
  }
  ASSERT_NE(LadderList(), nullptr);
  EXPECT_EQ(VqWinTextBoxGetTopLine(LadderList()) + shown, 1000);
  EXPECT_EQ(Cell(999, 0), "1000");
  EXPECT_EQ(Cell(1000 - static_cast<u32>(shown), 0), std::to_string(1001 - shown)) << "every line in view filled";
  Close();
  {
    std::lock_guard<std::mutex> hold(m_logLock);
    m_realmLog.clear();
  }

  // The Amazon tab: 200 lines, paged through by clicks on the bar below its
  // thumb, each left long enough for the pages it brings into view.
  const u32 gap = 1000 * static_cast<u32>(shown / 16 + 2) + 100;
  const u32 clicks = 200 / static_cast<u32>(shown - 1 > 1 ? shown - 1 : 1) + 2;
  std::string pages = Click(300, kLadderButton) + Click(700, kChoice[3]) + Click(2000, LadderTab(1));
  for (u32 k = 0; k < clicks; ++k) pages += Click(3500 + gap * k, {barX, barTop + 182});
  Open(pages);
  Run(3500 + gap * clicks + 2000);
  ASSERT_NE(LadderList(), nullptr);
  EXPECT_EQ(LadderCurrentCategory(), 28u);
  EXPECT_EQ(VqWinTextBoxGetLineCount(LadderList()), 200);
  asked = RealmLog("ladder 28 start ");
  std::vector<std::string> want;
  for (u32 start = 0; start < 200; start += 16) want.push_back("ladder 28 start " + std::to_string(start));
  EXPECT_EQ(asked, want) << "shown " << shown << ", top " << VqWinTextBoxGetTopLine(LadderList());
  EXPECT_EQ(Cell(0, 4), "2,000,000") << "the best Amazon of the realm";
  EXPECT_EQ(Cell(199, 0), "200");
  Close();
}

// Looking a character up asks the realm to find it; its page is scrolled to
// the top with its line in colour 0. One the ladder does not rank gives the
// message that names it.
TEST_F(MultiLadder, ALookUpScrollsToTheCharactersPageInColourZero) {
  std::vector<Ranked> many;
  for (u32 i = 0; i < 40; ++i) many.push_back({NameOf(i), static_cast<u8>(i % 5), 0, static_cast<u8>(1 + i), 100u * (40 - i)});
  AddCharacters(many);
  Connect();
  struct Case {
    const char* what;
    std::string name;
    i32 top, line;  // -1: not ranked
  } cases[] = {{"ranked 35th", NameOf(34), 32, 34}, {"ranked first", NameOf(0), 0, 0}, {"not ranked", "Nobody", -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    LadderOpen(LADDER_CLASSIC_SOFTCORE, false);
    LadderLookup(c.name.c_str(), false, false);
    Run(1500);
    if (c.line < 0) {
      EXPECT_EQ(Narrow(MultiPaneText()), "Player 'Nobody' is not on the ladder.");
    } else {
      ASSERT_NE(LadderList(), nullptr);
      EXPECT_EQ(VqWinTextBoxGetTopLine(LadderList()), c.top);
      EXPECT_EQ(Colour(static_cast<u32>(c.line)), 0);
      EXPECT_EQ(Colour(static_cast<u32>(c.line == 0 ? 1 : c.line - 1)), 4);
      EXPECT_NE(Cell(static_cast<u32>(c.line), 1).find(c.name), std::string::npos);
      EXPECT_EQ(RealmLog("ladder 9 search ").size(), 1u);
    }
    Close();
    std::lock_guard<std::mutex> hold(m_logLock);
    m_realmLog.clear();
  }
}

// The realm client's callback takes only replies that fit the open list:
// another category than the tab's is ignored, and a category outside the
// ranges, entries past the entry count or a name that does not end inside
// its field drop the reply whole with a log line.
TEST_F(MultiLadder, RepliesThatDoNotFitTheListAreDropped) {
  auto entry = [](u64 exp, u32 flags, const std::string& name, u32 nameBytes = 16) {
    std::string e(12 + nameBytes, '\0');
    for (u32 b = 0; b < 8; ++b) e[b] = static_cast<char>(exp >> (8 * b));
    for (u32 b = 0; b < 4; ++b) e[8 + b] = static_cast<char>(flags >> (8 * b));
    std::memcpy(&e[12], name.data(), std::min<std::size_t>(name.size(), nameBytes));
    return e;
  };
  const std::string ok = entry(5000, 3 | (7u << 16), "Vala");
  launchfields::ConnectedRealm(&m_options)[0] = 0;  // no realm to be down
  struct Case {
    const char* what;
    u32 first, count, nameBytes, category;
    std::string entries;
    bool drawn, logged;
  } cases[] = {
      {"the tab's own", 0, 1, 16, 9, ok, true, false},
      {"another tab's", 0, 1, 16, 10, ok, false, false},
      {"a category outside the ranges", 0, 1, 16, 8, ok, false, true},
      {"a category past the last range", 0, 1, 16, 35, ok, false, true},
      {"past the entry count", 990, 16, 16, 9, std::string(16 * 28, '\0'), false, true},
      {"a name without its end", 0, 1, 16, 9, entry(1, 0, std::string(16, 'x')), false, true},
      {"a name field over 16", 0, 1, 20, 9, entry(1, 0, "Vala", 20), false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    LadderOpen(LADDER_CLASSIC_SOFTCORE, false);
    ASSERT_NE(LadderList(), nullptr);
    const std::size_t before = Count(Log(), "ladder reply");
    LadderReply(c.first, c.count, c.nameBytes, c.category, reinterpret_cast<const u8*>(c.entries.data()));
    EXPECT_EQ(Cell(0, 0), c.drawn ? "1" : "-");
    if (c.drawn) EXPECT_NE(Cell(0, 1).find("Vala"), std::string::npos);
    EXPECT_EQ(Count(Log(), "ladder reply") > before, c.logged);
    Close();
  }
}

// A realm character whose realm connection is down gets the message
// instead of a ladder; Cancel on a ladder goes back to the choice, and the
// choice's Cancel gives the right-hand buttons back.
TEST_F(MultiLadder, TheRealmDownAndTheCancelButtonsLeadBack) {
  Open(Click(300, kLadderButton) + Click(700, kChoice[1]));
  Run(1500);
  EXPECT_EQ(LadderList(), nullptr);
  EXPECT_EQ(Narrow(MultiPaneText()), StringOf(5139));
  Close();

  Connect();
  Open(Click(300, kLadderButton) + Click(700, kChoice[1]) + Click(1500, kLadderCancel));
  Run(2500);
  EXPECT_EQ(LadderList(), nullptr) << "back on the choice";
  bool choice = false;
  for (ControlRecord* ctl = VqWinGetLiveControls(); ctl; ctl = ctl->pNext)
    choice = choice || (MultiPaneHolds(ctl) && VqWinGetControlType(ctl) == VqWIN_BUTTON && ctl->nWidth == 272);
  EXPECT_TRUE(choice);
  Close();

  Open(Click(300, kLadderButton) + Click(900, kChoiceCancel));
  Run(1500);
  for (ControlRecord* ctl = VqWinGetLiveControls(); ctl; ctl = ctl->pNext)
    EXPECT_FALSE(MultiPaneHolds(ctl)) << "no pane left";
  EXPECT_TRUE(MultiButtonEnabled(MULTI_BUTTON_LADDER));
  EXPECT_TRUE(MultiInfoShown());
  Close();
}

}  // namespace
