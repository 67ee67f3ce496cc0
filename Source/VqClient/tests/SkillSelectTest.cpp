// The skill selection popup and the skill hot keys as a player reaches them:
// the popup's rows and pools, picks by click, hot keys assigned, used and
// cycled through the keys and the wheel, and the requests they send.
#include "SkillPanelKit.h"

#include <algorithm>

#include "VqClient/UI/CmdTbl.h"

namespace {

using vqtest::Req;
using vqtest::SkillPanelKit;
using vqtest::Taken;

class SkillSelect : public SkillPanelKit {};
class SkillHotkey : public SkillPanelKit {};

TEST_F(SkillSelect, RowsCloseUpOverAnEmptyRowAndAPoolShowsItsFirstSkill) {
  const i32 a = Learn(1, 0), b = Learn(2, 0), c = Learn(3, 2), d = Learn(5, 2, 7), e = Learn(6, 2, 7);
  ASSERT_NE(d, e);
  Show(0);
  // Right side: from 640 - 128 leftwards; row 0 at 480 - 86, row 2 just above.
  EXPECT_EQ(Entries(), (std::vector<std::string>{At(a, 512, 394), At(b, 464, 394), At(c, 512, 346),
                                                 At(d, 464, 346)}));
  // The left side offers only skills marked for the left hand, from 80 on.
  vqgfxtest::RecordingReset();
  Show(1);
  ASSERT_TRUE(SkillsRowHasFlag(DataTablesGetSkillsRecord(a), 30));
  EXPECT_EQ(Entries(), std::vector<std::string>{At(a, 80, 394)});
  // A skill of no class draws the generic icon file's frame iconcel, its
  // bottom left at the entry.
  const u32 cel = sgtDataTables.ptSkillDesc[1].nIconCel;
  EXPECT_EQ(Recolored("DATA\\GLOBAL\\UI\\Spells\\Skillicon"),
            std::vector<std::string>{std::to_string(cel) + " 80 394"});
}

TEST_F(SkillSelect, ItemSkillsTakeTheTopRowAndAnEmptyOneOnlyClosesThePopup) {
  const i32 a = Learn(1, 0);
  const i32 charged = SkillOfDesc(3);
  SkillsAddItemSkill(&m_player, 900, charged, 1, 0, 0);
  const i32 hidden = Learn(2, 0);
  SkillsSetFlags(SkillsGetSkillByIdAndOwner(&m_player, hidden, -1), 8);
  Show(0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{At(a, 512, 394), At(charged, 512, 346)}));
  // A click on the item skill without charges picks nothing and closes the popup.
  Click(536, 322);
  EXPECT_TRUE(Taken().empty());
  EXPECT_EQ(GetUIState(UIStateSkillSelect), 0u);
  // A click on an own skill asks for it; the hand waits for the server.
  const i32 before = Right();
  Show(0);
  Click(536, 370);
  EXPECT_EQ(Taken(), std::vector<std::string>{Req(0x3C, static_cast<u32>(a), 0xFFFFFFFFu)});
  EXPECT_EQ(GetUIState(UIStateSkillSelect), 0u);
  EXPECT_EQ(Right(), before);
  // The left side's pick carries the hand's bit and resets the side.
  Show(1);
  Click(104, 370);
  EXPECT_EQ(Taken(), std::vector<std::string>{Req(0x3C, 0x80000000u | static_cast<u32>(a), 0xFFFFFFFFu)});
  EXPECT_EQ(SkillSelectGetLeftSide(), 0u);
  // Above the panel but off the icons the popup closes; in the panel's rows it stays.
  Show(0);
  Click(300, 200);
  EXPECT_EQ(GetUIState(UIStateSkillSelect), 0u);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(SkillSelect, AScrollSkillShowsInItsRowOrWithItsQuantityInTheTopRow) {
  i32 portal = -1;
  for (i32 s = 0; s < sgtDataTables.nNumSkills && portal < 0; ++s) {
    const SkillsRecord* row = DataTablesGetSkillsRecord(s);
    if (row && SkillsRowHasFlag(row, SKILL_FLAG_SCROLL) && SkillsGetSkillDescRecord(s) && row->nSkilldesc > 0)
      portal = s;
  }
  ASSERT_GE(portal, 0) << "a kit skill granted by a tome";
  const i32 a = Learn(1, 0), b = Learn(2, 1), c = Learn(3, 3);
  SkillsAddSkill(&m_player, portal);
  SkillDescRecord* d = SkillsGetSkillDescRecord(portal);
  vqtest::KeptRow<SkillDescRecord> kept;
  kept.Keep(d);
  d->nListRow = 3;
  Show(0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{At(a, 512, 394), At(b, 512, 346), At(c, 512, 298),
                                                 At(portal, 464, 298)}));
  SkillsSetQuantity(SkillsGetSkillByIdAndOwner(&m_player, portal, -1), 3);
  Show(0);
  EXPECT_EQ(Entries(), (std::vector<std::string>{At(a, 512, 394), At(b, 512, 346), At(c, 512, 298),
                                                 At(portal, 512, 250)}));
  // The left side never counts it as an item's skill.
  Show(1);
  EXPECT_EQ(Entries(), std::vector<std::string>{At(a, 80, 394)});
}

TEST_F(SkillSelect, SixtySkillsAtMostAreOffered) {
  i32 learned = 0;
  for (i32 s = 0; s < sgtDataTables.nNumSkills; ++s) {
    const SkillsRecord* row = DataTablesGetSkillsRecord(s);
    if (!row || SkillsRowHasFlag(row, 4) || !SkillsGetSkillDescRecord(s)) continue;
    SkillsAddItemSkill(&m_player, 1000 + s, s, 1, 5, 0);
    ++learned;
  }
  ASSERT_GT(learned, 60);
  Show(0);
  EXPECT_EQ(SkillSelectGetEntryCount(), 60u);
  EXPECT_EQ(SkillSelectGetEntry(60), nullptr);
}

TEST_F(SkillHotkey, AKeyOverAnIconStoresItAndTakesItFromEveryOtherSlot) {
  const i32 a = Learn(1, 0), b = Learn(2, 0);
  // Slot 3 held the same skill for the other hand; slot 0 another skill.
  SkillHotkeySet(3, a, 1, -1);
  SkillHotkeySet(0, b, 0, -1);
  Show(0, 536, 370);
  Key(112);  // F1 while the popup is open
  EXPECT_EQ(Taken(), (std::vector<std::string>{Req(0x51, 0xFFFFu, 0xFFFFFFFFu),
                                                 Req(0x51, static_cast<u32>(a), 0xFFFFFFFFu),
                                                 Req(0x51, 0xFFFFu | (3u << 16), 0xFFFFFFFFu)}));
  EXPECT_EQ(SkillHotkeyGet(0)->skill, a);
  EXPECT_EQ(SkillHotkeyGet(0)->hand, 0);
  EXPECT_EQ(SkillHotkeyGet(3)->skill, -1);
  // The icon now carries the key's name, its right edge 13 pixels past x + 34.
  vqgfxtest::RecordingReset();
  Show(0, 536, 370);
  const std::vector<i32> rows = TextRows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), 394 - 35), rows.end()) << "a label at the icon's top right: " << ::testing::PrintToString(rows) << " " << ::testing::PrintToString(vqgfxtest::RecordingLog().size());
  // The left popup stores the left hand's mark.
  Show(1, 104, 370);
  Key(113);  // F2
  EXPECT_EQ(Taken(), (std::vector<std::string>{Req(0x51, 0x8000u | static_cast<u32>(a) | (1u << 16), 0xFFFFFFFFu),
                                                 Req(0x51, 0xFFFFu, 0xFFFFFFFFu)}));
  EXPECT_EQ(SkillHotkeyGet(1)->hand, 1);
  // With the popup closed the key uses its slot at once.
  UICloseAllPanels(1, 0);
  Key(113);
  EXPECT_EQ(Taken(), std::vector<std::string>{Req(0x3C, 0x80000000u | static_cast<u32>(a), 0xFFFFFFFFu)});
  EXPECT_EQ(SkillsGetSkillId(UnitGetLeftSkill(&m_player)), a);
}

TEST_F(SkillHotkey, AnEmptyItemSkillIsNeitherUsedNorCycledAndCyclingCountsUsableSlots) {
  const i32 a = Learn(1, 0), b = Learn(2, 0);
  const i32 charged = SkillOfDesc(3);
  SkillsAddItemSkill(&m_player, 900, charged, 1, 0, 0);
  SkillHotkeySet(2, a, 0, -1);
  SkillHotkeySet(5, charged, 0, 900);
  SkillHotkeySet(9, b, 0, -1);
  SkillHotkeySet(11, b, 1, -1);  // left hand: never cycled
  EXPECT_EQ(SkillHotkeyIsUsable(5), 0u);
  Key(117);  // F6: slot 5
  EXPECT_TRUE(Taken().empty());
  struct Step {
    i32 delta;
    i32 want;
  } steps[] = {{+1, b}, {+1, a}, {+1, b}, {-1, a}, {+3, a}, {0, a}};
  Key(114);  // F3 makes slot 2 the last used
  Taken();
  for (const Step& s : steps) {
    SkillHotkeyCycle(s.delta);
    EXPECT_EQ(Right(), s.want) << "delta " << s.delta;
    Advance(250);
  }
  // The previous-skill command (the wheel's) walks the same way.
  KeyCommandGet(CmdPrevSkill).down();
  EXPECT_EQ(Right(), b);
  Taken();
  // Without any usable right-hand slot cycling does nothing.
  for (u32 s = 0; s < SKILL_HOTKEY_SLOTS; ++s) SkillHotkeySet(s, -1, -1, -1);
  SkillHotkeySet(5, charged, 0, 900);
  SkillHotkeyCycle(+1);
  EXPECT_TRUE(Taken().empty());
}

TEST_F(SkillHotkey, AHotKeyOfAUsedUpTomeIsCleared) {
  i32 portal = -1;
  for (i32 s = 0; s < sgtDataTables.nNumSkills && portal < 0; ++s)
    if (SkillsRowHasFlag(DataTablesGetSkillsRecord(s), SKILL_FLAG_SCROLL) && SkillsGetSkillDescRecord(s)) portal = s;
  ASSERT_GE(portal, 0);
  SkillsAddSkill(&m_player, portal);
  SkillsSetQuantity(SkillsGetSkillByIdAndOwner(&m_player, portal, -1), 2);
  SkillHotkeySet(4, portal, 0, -1);
  Show(0);
  SkillHotkeyClearEmptyScrolls();
  EXPECT_EQ(SkillHotkeyGet(4)->skill, portal) << "two left";
  EXPECT_TRUE(Taken().empty());
  SkillsSetQuantity(SkillsGetSkillByIdAndOwner(&m_player, portal, -1), 0);
  SkillHotkeyClearEmptyScrolls();
  EXPECT_EQ(SkillHotkeyGet(4)->skill, -1);
  EXPECT_EQ(Taken(), std::vector<std::string>{Req(0x51, 0xFFFFu | (4u << 16), 0xFFFFFFFFu)});
}

}  // namespace
