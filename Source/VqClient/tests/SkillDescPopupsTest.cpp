// The skill description popups on an Amazon skill whose row the test
// rewrites: the tree's text for raisable, maximal, unlearned, bonus-only and
// locked skills, the selection popup's, the spend-points hint per controlled
// unit, where each box goes, and a text too long to show.
#include "SkillPanelKit.h"

#include <algorithm>

#include "Corbel/Src/StringTable.h"
#include "VqClient/UI/SkillDesc.h"
#include "VqClient/UI/SkillTree.h"

namespace {

// Texts for the three description lines, all different, so an expected line shows which block it
// came from.
constexpr u16 kA = 4227, kB = 4228, kC = 4229;
constexpr u16 kName = 4245, kLong = 4246, kShort = 4247;

using vqtest::U8;
std::string S(u16 id) { return U8(StringTableGetString(id)); }
// The name as the tree writes it, behind string 3994 and a 2. The selection popup shows the bare
// name, so its tests use S(kName) instead.
std::string Named() { return U8(std::u16string(StringTableGetString(3994)) + u"2") + S(kName); }

// A snapshot of the hover text: the raw string for measuring and the split lines for comparing.
struct Shown {
  std::vector<std::string> lines;  // top to bottom, blank lines included
  i32 x = 0, y = 0;
  u32 colour = 0, centre = 0;
  std::u16string text;
};

// The kept hover text as the screen shows it: its first line is the lowest.
Shown Hover() {
  // Splits the text at the line-end string and puts each part in front of the earlier ones, which
  // turns the stored bottom-up order into reading order: a, line end, b becomes {b, a}. Two line
  // ends in a row give a blank line, and a text without any, even an empty one, gives one line.
  Shown s;
  s.text = VqWinGetHoverText(&s.x, &s.y, &s.colour, &s.centre);
  const std::u16string end = StringTableGetString(SKILLDESC_LINE_END);
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = s.text.find(end, from);
    s.lines.insert(s.lines.begin(), U8(s.text.substr(from, at == std::u16string::npos ? at : at - from)));
    if (at == std::u16string::npos) break;
    from = at + end.size();
  }
  return s;
}

// Rewrites one Amazon skill and its description row so that the expected lines can be computed by
// hand. Tests reach the skill through m_skill and may change m_desc and m_row further.
class SkillDescPopups : public vqtest::SkillPanelKit {
 protected:
  void SetUp() override {
    SkillPanelKit::SetUp();
    // The spent-point answer outlives a test, so it is reset here; otherwise the hint to spend
    // points would depend on which test ran before.
    SkillDescForgetSpentPoint();
    m_descRow = vqtest::TwoFormulaDescRow();
    ASSERT_GE(m_descRow, 0);
    // Stops at the first Amazon skill that uses the chosen description row, so the edits to m_desc
    // below show up in that skill's popups.
    for (i32 s = 0; s < sgtDataTables.nNumSkills && m_skill < 0; ++s) {
      const SkillsRecord* row = DataTablesGetSkillsRecord(s);
      if (row && row->nCharclass == 0 && row->nSkilldesc == m_descRow) m_skill = s;
    }
    ASSERT_GE(m_skill, 0) << "an Amazon skill of that row";
    m_desc = &sgtDataTables.ptSkillDesc[m_descRow];
    m_row = DataTablesGetSkillsRecord(m_skill);
    // The keepers must get both rows before the first write below, while they still hold the
    // table's own values.
    m_keptDesc.Keep(m_desc);
    m_keptRow.Keep(m_row);
    // Line 0, 6 and 10 (one of each block) read 9 + level.
    const i32 calc = m_desc->nCalcA[0];
    // Switches every line off first, so only the three set below can appear.
    for (u32 i = 0; i < NUM_SKILLDESC_LINES; ++i) m_desc->nLineKind[i] = 0;
    const struct {
      u32 line;
      u16 text;
    } lines[] = {{0, kA}, {6, kB}, {10, kC}};
    for (const auto& l : lines) {
      // Kind 5 writes its text followed by the formula's number, the shape that Value() builds.
      m_desc->nLineKind[l.line] = 5;
      m_desc->wTextA[l.line] = l.text;
      m_desc->nCalcA[l.line] = calc;
    }
    m_desc->wStrName = kName;
    m_desc->wStrLong = kLong;
    m_desc->wStrShort = kShort;
    // With 10 and 1 the formula gives 10 at level 1 and one more for each further level, so a
    // number in an expected line tells its level: 12 is level 3.
    m_row->nParam1 = 10;
    m_row->nParam2 = 1;
    // No limit of its own: the locked test shows that a base level of 20 then counts as the
    // maximum.
    m_row->nMaxlvl = 0;
    m_row->nReqlevel = 12;
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  }
  // The hover text and the replaced strings don't belong to the fixture object, so they are
  // cleared by hand before the kit goes down.
  void TearDown() override {
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
    StringTableClearTestTexts();
    SkillPanelKit::TearDown();
  }
  // Gives the player the skill with this many levels of its own, as opposed to levels that come
  // from items.
  void Base(i32 level) { SkillsSetLevel(&m_player, m_skill, level, 0, 0, 0); }
  static std::string Value(u16 text, i32 v) { return S(text) + std::to_string(v); }
  static std::string Current(i32 level) { return S(4254) + std::to_string(level); }

  i32 m_descRow = -1;
  i32 m_skill = -1;
  SkillDescRecord* m_desc = nullptr;
  SkillsRecord* m_row = nullptr;
  vqtest::KeptRow<SkillDescRecord> m_keptDesc;
  vqtest::KeptRow<SkillsRecord> m_keptRow;
};

TEST_F(SkillDescPopups, TheTreesTextStacksItsBlocksUnderTheName) {
  struct Case {
    const char* what;
    i32 base;       // -1: no own record
    i32 bonus;      // all-skills levels
    i16 maxLevel;
    i32 level;      // the level the tree shows
    std::vector<std::string> lines;
  };
  // This string opens the stored text, so on screen it sits at the start of the lowest line,
  // whichever that is.
  const std::string open = S(4252);
  const Case cases[] = {
      {"a learned skill: next and current levels",
       2, 0, 0, 2,
       {Named(), S(kLong), "", Value(kB, 12), "", Current(2), Value(kA, 11), "", S(4253), Value(kA, 12), "",
        open + Value(kC, 12)}},
      {"at the maximum: no next level",
       2, 0, 2, 2,
       {Named(), S(kLong), "", Value(kB, 12), "", Current(2), Value(kA, 11), "", open + Value(kC, 12)}},
      {"unlearned: the first level, and the hint to spend points",
       -1, 0, 0, 0,
       {S(4372), "", Named(), S(kLong), "", Value(kB, 10), "", S(4269), Value(kA, 10), "", open + Value(kC, 10)}},
      {"known through items only",
       0, 2, 0, 2,
       {S(4372), "", S(4371), "", Named(), S(kLong), "", Value(kB, 12), "", Current(2) + S(4370), Value(kA, 11),
        "", S(4253), Value(kA, 12), "", open + Value(kC, 12)}},
  };
  for (const Case& c : cases) {
    // A learned skill in one case would otherwise count as a spent point in the next and hide the
    // hint that the unlearned cases expect.
    SkillDescForgetSpentPoint();
    // Removes the record left by the previous case, so that a base of -1 really means no levels of
    // its own.
    SkillsRemoveSkill(&m_player, m_skill, 0);
    if (c.base >= 0) Base(c.base);
    StatsSetUnitStat(&m_player, STATS_ITEM_ALLSKILLS, c.bonus, 0);
    m_row->nMaxlvl = c.maxLevel;
    SkillDescShowTreeHover(&m_player, m_skill, c.level, 0, 200, 300);
    const Shown s = Hover();
    EXPECT_EQ(s.lines, c.lines) << c.what;
    i32 w = 0, h = 0;
    // The vertical position depends on the height of the text, so it is measured here and not
    // written as a constant.
    VqWinGetTextSize(s.text.c_str(), &w, &h);
    EXPECT_EQ(s.x, 200 - 24) << c.what;
    EXPECT_EQ(s.y, 300 + h + 3) << c.what << ": the box's top 5 pixels below the icon";
    EXPECT_EQ(s.colour, 0u) << c.what;
    EXPECT_EQ(s.centre, 0u) << c.what;
  }
  StatsSetUnitStat(&m_player, STATS_ITEM_ALLSKILLS, 0, 0);
}

TEST_F(SkillDescPopups, ALockedSkillShowsItsRequirementOrTheMaximum) {
  const std::string open = S(4252);
  SkillDescShowLockedTreeHover(&m_player, m_skill, 0, 0, 200, 300);
  Shown s = Hover();
  EXPECT_EQ(s.lines, (std::vector<std::string>{S(4372), "", Named(), S(kLong), Value(4187, 12), "", Value(kB, 10),
                                               "", S(4269), Value(kA, 10), "", open + Value(kC, 10)}))
      << "level 0: its lines at level 1 and the level it needs";
  EXPECT_EQ(s.x, 200) << "the box at the icon's left edge";
  EXPECT_EQ(s.colour, 1u) << "drawn in colour 1";

  // Twenty base levels reach the maximum, so string 4369 takes the place of the requirement. They
  // also count as a spent point, which removes the hint from the top.
  Base(20);
  SkillDescShowLockedTreeHover(&m_player, m_skill, 20, 0, 200, 300);
  s = Hover();
  EXPECT_EQ(s.lines, (std::vector<std::string>{Named(), S(kLong), S(4369), "", Value(kB, 29), "", Current(20),
                                               Value(kA, 29), "", open + Value(kC, 30)}))
      << "at the maximum base level";
}

TEST_F(SkillDescPopups, TheSelectionPopupsTextAndItsCharges) {
  Base(3);
  SkillDescShowSelectHover(&m_player, m_skill, 3, 0, 1, 400, 350);
  Shown s = Hover();
  EXPECT_EQ(s.lines, (std::vector<std::string>{S(kName), S(kShort), "", Current(3), Value(kB, 12),
                                               S(4252) + Value(kA, 12)}));
  EXPECT_EQ(s.x, 400);
  EXPECT_EQ(s.colour, 1u) << "the popup's own colour";

  // An item-granted skill with charges shows them in place of its mana.
  m_desc->nLineKind[0] = 1;
  m_desc->wStrMana = kA;
  // Mana is stored shifted, in 256ths: 3 shifted left by 8 is 768, and 768 / 256 shows as 3.
  m_row->nMana = 3;
  m_row->nManashift = 8;
  SkillDescShowSelectHover(&m_player, m_skill, 3, 5, 0, 400, 350);
  s = Hover();
  const std::string charges = S(21252) + "5" + S(SKILLDESC_SPACE) + S(21248) + S(21253);
  EXPECT_EQ(s.lines.back(), S(4252) + charges);
  SkillDescShowSelectHover(&m_player, m_skill, 3, 0, 0, 400, 350);
  EXPECT_EQ(Hover().lines.back(), S(4252) + Value(kA, 3)) << "without charges, the mana";

  // A block whose lines all answer 0 gets no header.
  for (u32 i = 0; i < NUM_SKILLDESC_LINES; ++i) m_desc->nLineKind[i] = 76;
  SkillDescShowSelectHover(&m_player, m_skill, 3, 0, 0, 400, 350);
  EXPECT_EQ(Hover().lines, (std::vector<std::string>{S(kName), S(4252) + S(kShort)}));
}

TEST_F(SkillDescPopups, TheFirstSkillOfTheSeventhClassGetsItsWord) {
  const SkillDescRecord* zero = SkillsGetSkillDescRecord(0);
  ASSERT_NE(zero, nullptr);
  // Class ids count from 0, so 6 is the seventh class. The same call with class 0 further down
  // must not show the word.
  m_player.dwClassId = 6;
  SkillDescShowSelectHover(&m_player, 0, 1, 0, 0, 400, 350);
  const Shown s = Hover();
  ASSERT_GE(s.lines.size(), 2u);
  EXPECT_EQ(s.lines[1], S(22306) + S(zero->wStrShort)) << "in front of the short text, on its line";
  // If string 22306 were empty, both classes would give the same line and the comparison above
  // would prove nothing.
  ASSERT_FALSE(S(22306).empty());
  m_player.dwClassId = 0;
  SkillDescShowSelectHover(&m_player, 0, 1, 0, 0, 400, 350);
  EXPECT_EQ(Hover().lines[1], S(zero->wStrShort));
}

// Once a unit has spent a point the hint goes; a new controlled unit that
// has spent nothing sees it again.
TEST_F(SkillDescPopups, TheSpendPointsHintFollowsTheControlledUnit) {
  ASSERT_EQ(SkillsGetClass(0), SKILLS_NO_CLASS);
  // Skill 0 belongs to no class, so learning it must not count. This has to be checked before
  // Base(1), because a positive answer sticks to the unit.
  SkillsSetLevel(&m_player, 0, 1, 0, 0, 0);
  EXPECT_EQ(SkillDescHasSpentClassPoint(&m_player), 0u) << "a skill of no class is no class point";
  Base(1);
  EXPECT_EQ(SkillDescHasSpentClassPoint(&m_player), 1u);
  SkillsRemoveSkill(&m_player, m_skill, 0);
  EXPECT_EQ(SkillDescHasSpentClassPoint(&m_player), 1u) << "kept for the same unit";
  // Loading the skill selection drops the remembered answer, and the next query looks at the
  // unit's skills again.
  SkillSelectLoad();
  EXPECT_EQ(SkillDescHasSpentClassPoint(&m_player), 0u) << "a second character that has spent nothing";
  SkillDescShowTreeHover(&m_player, m_skill, 0, 0, 200, 300);
  EXPECT_EQ(Hover().lines.front(), S(4372));
}

// The limit applies to the whole popup, not just the long text: 900 characters plus the other
// lines stay below 1024, while 1200 can't fit. Such a text is dropped whole, not cut.
TEST_F(SkillDescPopups, ATextOfTheWindowsLimitIsNotShown) {
  const struct {
    std::size_t length;
    bool shown;
  } cases[] = {{900, true}, {1200, false}};
  for (const auto& c : cases) {
    const std::u16string longText(c.length, u'w');
    // Replaces the long text in the shared string table until TearDown clears it. The first case
    // leaves a shown text behind, so the second also proves that the old popup is taken away.
    StringTableSetTestText(kLong, longText.c_str());
    SkillDescShowTreeHover(&m_player, m_skill, 0, 0, 200, 300);
    const std::u16string shown = VqWinGetHoverText(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(!shown.empty(), c.shown) << c.length;
    EXPECT_LT(shown.size(), 1024u);
  }
}

// The real draws reach the popups: the selection popup's icon under the
// pointer and the tree's slot under it set their hover texts.
TEST_F(SkillDescPopups, TheIconsUnderThePointerShowTheirPopups) {
  Base(1);
  m_desc->nListRow = 1;
  // The first draw is only there to learn where the skill's icon lands; the second puts the
  // pointer on it.
  Show(0);
  i32 x = -1, y = -1;
  for (u32 i = 0; i < SkillSelectGetEntryCount(); ++i)
    if (SkillSelectGetEntry(i)->skill == m_skill) {
      x = SkillSelectGetEntry(i)->x;
      y = SkillSelectGetEntry(i)->y;
    }
  ASSERT_GE(x, 0) << "the skill is offered";
  VqWinSetHoverText(nullptr, 0, 0, 0, 0);
  // An entry's position is the icon's lower left corner, so a point inside it lies to the right
  // and above, at x + 20 and y - 20.
  Show(0, x + 20, y - 20);
  Shown s = Hover();
  ASSERT_FALSE(s.lines.empty());
  EXPECT_EQ(s.lines.front(), S(kName));
  EXPECT_EQ(s.x, x);
}

// The tree's slot under the pointer shows its popup: a learned skill the
// raisable form, an unlearned one with no points the locked form.
TEST_F(SkillDescPopups, TheTreesSlotUnderThePointerShowsItsPopup) {
  StatsSetUnitStat(&m_player, 12, 30, 0);
  // The slot is drawn only on the skill's own page, so that page must be selected before the draw.
  SkillTreeSetPage(m_desc->nSkillPage);
  const i32 x = SkillTreeGetColumnX(m_desc->nSkillColumn), y = SkillTreeGetRowY(m_desc->nSkillRow);
  ASSERT_GT(x, 0);
  ClientSetMousePos(x + 24, y - 24);
  SetUIState(UIStateSkillTree, 0, 0);
  // The left edge tells the two forms apart: the raisable popup starts 24 pixels left of the slot,
  // the locked one at its edge and in colour 1.
  const struct {
    i32 base;  // -1: not learned
    i32 left;
    u32 colour;
  } cases[] = {{1, x - 24, 0}, {-1, x, 1}};
  for (const auto& c : cases) {
    SkillsRemoveSkill(&m_player, m_skill, 0);
    if (c.base >= 0) Base(c.base);
    DrawUI(nullptr);
    const Shown s = Hover();
    ASSERT_FALSE(s.lines.empty()) << c.base;
    // Searched for anywhere in the lines, since hints can stand above the name.
    EXPECT_NE(std::find(s.lines.begin(), s.lines.end(), Named()), s.lines.end()) << c.base;
    EXPECT_EQ(s.x, c.left) << c.base;
    EXPECT_EQ(s.colour, c.colour) << c.base;
  }
}

}  // namespace
