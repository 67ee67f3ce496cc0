// The skill tree as a player reaches it: picking the right-hand skill with
// no points left, spending a point by press and release on one slot, the
// locked and highlighted slots, the tabs, the close button of every class and
// page, a skill placed outside the tree's rows, and the kit's own layout.
#include "SkillPanelKit.h"

#include <cstdio>
#include <set>
#include <tuple>

#include "VqClient/UI/SkillTree.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

using vqtest::Req;
using vqtest::Taken;

constexpr const char* kIcons = "DATA\\GLOBAL\\UI\\Spells\\AmSkillicon";

class SkillTree : public vqtest::SkillPanelKit {
 protected:
  void SetUp() override {
    SkillPanelKit::SetUp();
    StatsSetUnitStat(&m_player, 12, 30, 0);  // a level every kit skill allows
    SkillTreeSetPage(1);
    ClientSetMousePos(0, 0);
  }
  // The Amazon's class skill placed on page 1, column 1 of that row.
  static i32 ClassSkillAt(i32 treeRow) {
    for (i32 i = 0; i < SkillsGetCountByClass(0); ++i) {
      const i32 s = SkillsGetClassSkillByIndex(0, i);
      const SkillDescRecord* d = SkillsGetSkillDescRecord(s);
      if (d && d->nSkillPage == 1 && d->nSkillRow == treeRow && d->nSkillColumn == 1) return s;
    }
    ADD_FAILURE() << "no Amazon skill on page 1, row " << treeRow << ", column 1";
    return -1;
  }
  void Open() {
    if (!GetUIState(UIStateSkillTree)) SetUIState(UIStateSkillTree, 0, 0);
    Frame();
  }
  void Frame() {
    vqgfxtest::RecordingReset();
    DrawUI(nullptr);
  }
  void Press(i32 x, i32 y) {
    ClientSetMousePos(x, y);
    Post(PLAT_WM_LBUTTONDOWN, x, y, PLAT_MK_LBUTTON);
  }
  void Release(i32 x, i32 y) {
    ClientSetMousePos(x, y);
    Post(PLAT_WM_LBUTTONUP, x, y);
    Advance(250);
  }
  // The 0x3B requests sent since the last call, as their skill ids.
  static std::vector<u32> Spent() {
    std::vector<u32> out;
    std::vector<std::vector<u8>> rest;
    for (const std::vector<u8>& m : vqtest::gSkillSent) {
      if (m.size() == 3 && m[0] == 0x3B) out.push_back(KLoad16(m.data() + 1));
      else rest.push_back(m);
    }
    vqtest::gSkillSent = rest;
    return out;
  }
  // The icons drawn at column 1 of that row: "FRAME" or "FRAME COLOUR".
  static std::vector<std::string> AtSlot(i32 row, bool colour = false) {
    const std::string at = " 335 " + std::to_string(row == 1 ? 62 : 130);
    std::vector<std::string> out;
    for (const std::string& d : Recolored(kIcons, colour)) {
      const size_t p = d.find(at);
      if (p != std::string::npos) out.push_back(d.substr(0, p) + d.substr(p + at.size()));
    }
    return out;
  }
  // Marks the skill as one of the game's, the row kept for the test.
  void InGame(i32 skill) {
    SkillsRecord* row = DataTablesGetSkillsRecord(skill);
    m_rows.emplace_back(new vqtest::KeptRow<SkillsRecord>);
    m_rows.back()->Keep(row);
    row->abFlags[SKILL_FLAG_INGAME / 8] |= static_cast<u8>(1u << (SKILL_FLAG_INGAME % 8));
  }
  std::vector<std::unique_ptr<vqtest::KeptRow<SkillsRecord>>> m_rows;
  // The centre of the slot at page 1, row r, column 1 at 640 x 480.
  static i32 SlotX() { return 640 - 305 + 24; }
  static i32 SlotY(i32 row) { return 480 - (row == 1 ? 418 : 350) - 24; }
};

TEST_F(SkillTree, WithNoPointsALearnedSkillBecomesTheRightOneAndAnUnlearnedDoesNothing) {
  const i32 start = ClassSkillAt(1), below = ClassSkillAt(2);
  ASSERT_GE(start, 0);
  ASSERT_GE(below, 0);
  SkillsAddSkill(&m_player, start);
  Open();
  InGame(below);
  Frame();
  const u32 cel = SkillsGetSkillDescRecord(start)->nIconCel;
  // The learned skill in its own colour, the other locked.
  EXPECT_EQ(AtSlot(1, true), std::vector<std::string>{std::to_string(cel) + " 0"});
  ASSERT_FALSE(AtSlot(2, true).empty());
  EXPECT_EQ(AtSlot(2, true)[0], std::to_string(SkillsGetSkillDescRecord(below)->nIconCel) + " 5");
  Press(SlotX(), SlotY(2));
  Release(SlotX(), SlotY(2));
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(GetUIState(UIStateSkillTree), 1u);
  Press(SlotX(), SlotY(1));
  EXPECT_EQ(Taken(), std::vector<std::string>{Req(0x3C, static_cast<u32>(start), 0xFFFFFFFFu)});
  EXPECT_EQ(GetUIState(UIStateSkillTree), 0u);
}

TEST_F(SkillTree, APointIsSpentByPressAndReleaseOnOneSlotOnly) {
  const i32 start = ClassSkillAt(1), below = ClassSkillAt(2);
  SkillsAddSkill(&m_player, start);
  StatsSetUnitStat(&m_player, 5, 1, 0);
  Open();
  // Pressed, the icon shows its next frame.
  Press(SlotX(), SlotY(1));
  Frame();
  const u32 cel = SkillsGetSkillDescRecord(start)->nIconCel;
  EXPECT_EQ(AtSlot(1), std::vector<std::string>{std::to_string(cel + 1)});
  // Released over another slot: nothing spent, the press let go.
  Release(SlotX(), SlotY(2));
  EXPECT_TRUE(Spent().empty());
  Frame();
  EXPECT_EQ(AtSlot(1), std::vector<std::string>{std::to_string(cel)});
  Press(SlotX(), SlotY(1));
  Release(SlotX(), SlotY(1));
  EXPECT_EQ(Spent(), std::vector<u32>{static_cast<u32>(start)});
  EXPECT_EQ(SkillsGetOwnBaseLevel(&m_player, start), 1) << "the level waits for the server";
  (void)below;
}

TEST_F(SkillTree, ASkillCostingMoreThanThePointsIsLockedAndABonusLevelIsHighlighted) {
  const i32 start = ClassSkillAt(1), below = ClassSkillAt(2);
  // A kit cost formula that asks 1 point at level 1 and 2 at level 10.
  i32 formula = -1;
  for (i32 s = 0; s < sgtDataTables.nNumSkills && formula == -1; ++s) {
    const SkillsRecord* row = DataTablesGetSkillsRecord(s);
    if (row && row->nSkpoints != -1 && SkillsEvalCalc(&m_player, row->nSkpoints, start, 1) == 1 &&
        SkillsEvalCalc(&m_player, row->nSkpoints, start, 10) == 2)
      formula = row->nSkpoints;
  }
  ASSERT_NE(formula, -1) << "a kit skill with a point cost formula";
  InGame(below);
  SkillsRecord* row = DataTablesGetSkillsRecord(start);
  vqtest::KeptRow<SkillsRecord> kept;
  kept.Keep(row);
  row->nSkpoints = formula;
  SkillsAddSkill(&m_player, start);
  SkillsSetLevel(&m_player, start, 10, 0, 0, 0);
  ASSERT_EQ(SkillsEvalCalc(&m_player, formula, start, 10), 2);
  StatsSetUnitStat(&m_player, 5, 1, 0);
  // The unlearned skill below is known through two bonus levels.
  SkillsSetExtraLevels(&m_player, below, 2);
  Open();
  const std::string locked = std::to_string(SkillsGetSkillDescRecord(start)->nIconCel) + " 5";
  EXPECT_EQ(AtSlot(1, true), std::vector<std::string>{locked});
  ASSERT_FALSE(AtSlot(2, true).empty());
  EXPECT_EQ(AtSlot(2, true)[0], std::to_string(SkillsGetSkillDescRecord(below)->nIconCel) + " 3")
      << "known through bonus levels only";
  Press(SlotX(), SlotY(1));
  Release(SlotX(), SlotY(1));
  EXPECT_TRUE(Spent().empty());
}

TEST_F(SkillTree, TheTabsTurnThePagesAndEachClassAndPageHasItsCloseButton) {
  Open();
  struct Tab {
    i32 y;
    i32 page;
  } tabs[] = {{480 - 100, 1}, {480 - 300, 3}, {480 - 200, 2}, {480 - 460, 2}};
  for (const Tab& t : tabs) {
    Press(600, t.y);
    Release(600, t.y);
    EXPECT_EQ(SkillTreeGetPage(), t.page) << t.y;
  }
  const i32 offsets[7][3] = {{-149, -220, -305}, {-305, -305, -149}, {-305, -149, -305}, {-305, -220, -305},
                             {-149, -305, -149}, {-149, -149, -149}, {-220, -149, -305}};
  for (u32 cls = 0; cls < 7; ++cls) {
    for (i32 page = 1; page <= 3; ++page) {
      m_player.dwClassId = cls;
      SkillTreeSetPage(page);
      Open();
      const i32 x = 640 + offsets[cls][page - 1];
      // A press and release beside the button leave the tree open.
      Press(x - 2, 480 - 80);
      Release(x - 2, 480 - 80);
      ASSERT_EQ(GetUIState(UIStateSkillTree), 1u) << cls << " " << page;
      Press(x + 17, 480 - 80);
      Release(x + 17, 480 - 80);
      EXPECT_EQ(GetUIState(UIStateSkillTree), 0u) << "class " << cls << " page " << page;
    }
  }
}

TEST_F(SkillTree, ASkillOutsideTheTreesRowsHasNoIcon) {
  const i32 start = ClassSkillAt(1);
  SkillsAddSkill(&m_player, start);
  SkillDescRecord* d = SkillsGetSkillDescRecord(start);
  vqtest::KeptRow<SkillDescRecord> kept;
  kept.Keep(d);
  struct Place {
    u8 row, column;
  } places[] = {{7, 1}, {1, 4}, {0, 0}, {255, 2}};
  for (const Place& p : places) {
    d->nSkillRow = p.row;
    d->nSkillColumn = p.column;
    Open();
    for (const std::string& draw : Recolored(kIcons))
      EXPECT_EQ(draw.find(" 0 "), std::string::npos) << "no icon at the screen's edge: " << draw;
    EXPECT_EQ(SkillTreeGetRowY(p.row) == 0 || SkillTreeGetColumnX(p.column) == 0, true);
    Press(24, 480 - 442);
    Release(24, 480 - 442);
    EXPECT_TRUE(Taken().empty());
  }
}

// The kit's trees: every class skill of every class has a slot of its own
// inside the three pages, six rows and three columns, and a popup row 0-3.
TEST_F(SkillTree, EveryKitClassSkillHasItsOwnSlot) {
  for (i32 cls = 0; cls < 7; ++cls) {
    std::set<std::tuple<i32, i32, i32>> used;
    ASSERT_GT(SkillsGetCountByClass(cls), 0) << "class " << cls;
    for (i32 i = 0; i < SkillsGetCountByClass(cls); ++i) {
      const i32 s = SkillsGetClassSkillByIndex(cls, i);
      const SkillDescRecord* d = SkillsGetSkillDescRecord(s);
      ASSERT_NE(d, nullptr) << "class " << cls << " skill " << s;
      EXPECT_TRUE(d->nSkillPage >= 1 && d->nSkillPage <= 3) << s;
      EXPECT_NE(SkillTreeGetRowY(d->nSkillRow), 0) << s;
      EXPECT_NE(SkillTreeGetColumnX(d->nSkillColumn), 0) << s;
      EXPECT_LE(d->nListRow, 3) << s;
      EXPECT_TRUE(used.insert({d->nSkillPage, d->nSkillRow, d->nSkillColumn}).second)
          << "class " << cls << " skill " << s << " shares page " << int{d->nSkillPage} << " row "
          << int{d->nSkillRow} << " column " << int{d->nSkillColumn};
    }
  }
}

// The skill popup is drawn last on a see-through box: the tab labels the box
// covers must be left out, or they show through the popup's own lines.
struct DrawnText {
  std::u16string text;
  i32 x, y;
  bool operator<(const DrawnText& o) const { return std::tie(text, x, y) < std::tie(o.text, o.x, o.y); }
};
std::set<DrawnText> gTexts;

class SkillTreeTabs : public SkillTree {
 protected:
  void SetUp() override {
    SkillTree::SetUp();
    VqWinSetTextRecorder([](const char16_t* text, i32 x, i32 y, u32) { gTexts.insert({text, x, y}); });
  }
  void TearDown() override {
    VqWinSetTextRecorder(nullptr);
    SkillTree::TearDown();
  }
  // One frame with the pointer there: the texts drawn and the see-through box, if any.
  bool FrameAt(i32 x, i32 y, i32 box[4]) {
    gTexts.clear();
    ClientSetMousePos(x, y);
    Frame();
    for (const std::string& line : vqgfxtest::RecordingLog()) {
      i32 colour = -1, mode = -1;
      if (std::sscanf(line.c_str(), "DrawFilledRect %d %d %d %d %d %d", &box[0], &box[1], &box[2], &box[3], &colour,
                      &mode) == 6 &&
          colour == 0 && mode == 2)
        return true;
    }
    return false;
  }
};

TEST_F(SkillTreeTabs, TheLabelsAreNotDrawnOverAnOpenSkillPopup) {
  Open();
  i32 none[4];
  ASSERT_FALSE(FrameAt(640 - 318, 480 - 470, none)) << "a hover text with the pointer off every slot";
  // The labels: the texts in the tab column with nothing hovered.
  std::set<DrawnText> labels;
  for (const DrawnText& t : gTexts)
    if (t.x >= 640 - 90) labels.insert(t);
  ASSERT_GE(labels.size(), 12u);
  u32 covered = 0, popups = 0;
  for (i32 page = 1; page <= 3; ++page) {
    for (i32 i = 0; i < SkillsGetCountByClass(0); ++i) {
      const SkillDescRecord* d = SkillsGetSkillDescRecord(SkillsGetClassSkillByIndex(0, i));
      if (!d || d->nSkillPage != page) continue;
      SkillTreeSetPage(page);
      const i32 x = SkillTreeGetColumnX(d->nSkillColumn) + 24, y = SkillTreeGetRowY(d->nSkillRow) - 24;
      i32 box[4];
      if (!FrameAt(x, y, box)) continue;
      ++popups;
      for (const DrawnText& l : labels) {
        const bool under = l.x < box[2] && l.x + VqWinGetTextWidth(l.text.c_str()) > box[0] &&
                           l.y - VqWinGetTextBlockHeight(l.text.c_str()) < box[3] && l.y > box[1];
        covered += under ? 1 : 0;
        EXPECT_EQ(gTexts.count(l) == 0, under) << "page " << page << " row " << int{d->nSkillRow} << " column "
                                               << int{d->nSkillColumn} << " label at " << l.x << "," << l.y;
      }
    }
  }
  EXPECT_GT(popups, 0u);
  EXPECT_GT(covered, 0u) << "no popup reached the labels";
}

}  // namespace
