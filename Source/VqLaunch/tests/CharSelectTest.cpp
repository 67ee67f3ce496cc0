// The selection screen's rules over the character list: slot places, the
// two-column grid's keys and scroll bar, clicks, the difficulties a
// character is offered and the realm's days line.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StringTable.h"
#include "LaunchFixture.h"
#include "Platform/PlatWindow.h"
#include "VqLaunch/Src/CharList.h"
#include "VqLaunch/Src/CharSel.h"
#include "VqLaunch/Src/SaveLoad.h"
#include "VqGame/PLAYER/PlrSave.h"

namespace {

// Drives the selection screen without drawing it: a test picks a layout, fills the shared list
// with filler rows, sends keys or clicks, and reads the selection and first visible row back from
// the list. Layout and list are global, so TearDown resets both before the base fixture ends.
class CharSelect : public launchtest::FrontEnd {
 protected:
  void SetUp() override {
    FrontEnd::SetUp();
    // The slot and days lines take their words from the string table, so it is loaded for each
    // test.
    ASSERT_TRUE(StringTableLoad(nullptr, 0));
  }
  void TearDown() override {
    CharacterListClear();
    CharacterSelectSetLayout(false, false);
    StringTableUnload();
    FrontEnd::TearDown();
  }
  // Rows that only count (the more row's kind never starts a game).
  static void Rows(int n) {
    CharacterListClear();
    for (int i = 0; i < n; ++i) CharacterListAddSpecialRow(u"row", nullptr, CHARLIST_MORE_ROW, CHARLIST_TOKEN_MORE);
    // Set even for n = 0, where no row 0 exists; the click test starts from that state and expects
    // the click to turn it into -1.
    CharacterListGet()->selected = 0;
    CharacterListGet()->firstVisible = 0;
  }
  static i32 Selected() { return CharacterListGet()->selected; }
  static i32 First() { return CharacterListGet()->firstVisible; }
};

TEST_F(CharSelect, SlotsSitOnTheirLayoutsBaseLines) {
  struct Case {
    bool two, online;
    i32 slots, y0, y3;
  } cases[] = {{true, false, 8, 178, 271}, {true, true, 8, 178, 271}, {false, false, 5, 153, 432},
               {false, true, 4, 246, 525}};
  // Slot rows are 93 apart. In two columns slot 3 is on the second row, 178 + 93 = 271; in one
  // column it is three rows down, 153 + 279 = 432. The online single column starts one row lower,
  // at 246, and so has four slots, not five.
  for (const Case& c : cases) {
    CharacterSelectSetLayout(c.two, c.online);
    EXPECT_EQ(CharacterSelectSlotCount(), c.slots);
    EXPECT_EQ(CharacterSelectSlotY(0), c.y0);
    EXPECT_EQ(CharacterSelectSlotY(3), c.y3);
  }
}

TEST_F(CharSelect, NineCharactersInTwoColumnsScrollOneStepAndEndShowsTheNinth) {
  CharacterSelectSetLayout(true, false);
  Rows(9);
  // Nine characters fill five grid rows and four are visible, so one step remains. Eight fit
  // exactly and give 0; eleven need six rows and give 2.
  EXPECT_EQ(CharacterSelectScrollRange(), 1);
  CharacterSelectKey(PLAT_VK_END);
  EXPECT_EQ(Selected(), 8);
  // The view starts at index 1, not at a full row, so its eight slots show 1 to 8.
  EXPECT_EQ(First(), 1);
  CharacterSelectKey(PLAT_VK_HOME);
  EXPECT_EQ(Selected(), 0);
  EXPECT_EQ(First(), 0);
  Rows(8);
  EXPECT_EQ(CharacterSelectScrollRange(), 0);
  Rows(11);
  EXPECT_EQ(CharacterSelectScrollRange(), 2);
}

TEST_F(CharSelect, TheGridsKeysStayInsideTheListAndScrollByScreenRows) {
  CharacterSelectSetLayout(true, false);
  Rows(11);
  CharacterSelectKey(PLAT_VK_UP);  // the top row: nowhere to go
  EXPECT_EQ(Selected(), 0);
  CharacterSelectKey(PLAT_VK_LEFT);  // already the left column
  EXPECT_EQ(Selected(), 0);
  CharacterSelectKey(PLAT_VK_RIGHT);
  EXPECT_EQ(Selected(), 1);
  CharacterSelectKey(PLAT_VK_RIGHT);  // already the right column
  EXPECT_EQ(Selected(), 1);
  // Down adds two, one grid row: 1, 3, 5, 7. Index 7 is the last of the eight slots, so the view
  // has not moved yet.
  for (int i = 0; i < 3; ++i) CharacterSelectKey(PLAT_VK_DOWN);
  EXPECT_EQ(Selected(), 7);
  EXPECT_EQ(First(), 0);
  CharacterSelectKey(PLAT_VK_DOWN);  // into the fifth screen row: the view moves one row
  EXPECT_EQ(Selected(), 9);
  EXPECT_EQ(First(), 2);
  // The scroll value counts grid rows, so a first visible index of 2 is value 1.
  EXPECT_EQ(CharacterSelectScrollValue(), 1);
  CharacterSelectKey(PLAT_VK_DOWN);  // 11 would leave the list
  // The move is refused outright, not shortened to index 10, the last one.
  EXPECT_EQ(Selected(), 9);
  for (int i = 0; i < 4; ++i) CharacterSelectKey(PLAT_VK_UP);
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(First(), 0);
  EXPECT_EQ(CharacterSelectScrollValue(), 0);
}

TEST_F(CharSelect, OneColumnKeysMoveByOneAndKeepTheSelectionInView) {
  CharacterSelectSetLayout(false, false);
  Rows(7);
  for (int i = 0; i < 5; ++i) CharacterSelectKey(PLAT_VK_DOWN);
  // Five slots are visible, so selecting index 5 moves the view to 1 to 5. End then selects 6 and
  // shows 2 to 6.
  EXPECT_EQ(Selected(), 5);
  EXPECT_EQ(First(), 1);
  CharacterSelectKey(PLAT_VK_LEFT);
  // Left has no meaning in one column and leaves the selection alone.
  EXPECT_EQ(Selected(), 5);
  CharacterSelectKey(PLAT_VK_END);
  EXPECT_EQ(Selected(), 6);
  EXPECT_EQ(First(), 2);
  CharacterSelectKey(PLAT_VK_DOWN);
  EXPECT_EQ(Selected(), 6);
}

TEST_F(CharSelect, ClicksSelectWithinTheListAndScrollingMovesTheView) {
  CharacterSelectSetLayout(false, false);
  Rows(0);
  CharacterListClick(0, 100);
  // A click in an empty list leaves nothing selected.
  EXPECT_EQ(Selected(), -1);
  Rows(6);
  CharacterListClick(2, 100);
  EXPECT_EQ(Selected(), 2);
  CharacterListScrollDown();
  EXPECT_EQ(First(), 1);
  // Scrolling moves the selection along with the view, so the same screen slot stays selected.
  EXPECT_EQ(Selected(), 3);
  CharacterListScrollDown();  // the last row already shows
  EXPECT_EQ(First(), 1);
  CharacterListClick(4, 2000);
  // Clicks give a screen slot: slot 4 with the view starting at 1 is index 5.
  EXPECT_EQ(Selected(), 5);
  CharacterListScrollUp();
  EXPECT_EQ(First(), 0);
  EXPECT_EQ(Selected(), 4);
  Rows(3);
  CharacterListClick(4, 3000);  // beyond the last row
  // Slot 4 has no row behind it in a list of three, so the click is ignored and the old selection
  // stays.
  EXPECT_EQ(Selected(), 0);
  CharacterSelectSetLayout(true, false);
  Rows(11);
  CharacterListScrollbarChanged(1);
  EXPECT_EQ(First(), 2);
  CharacterListScrollbarChanged(9);
  // Value 9 would mean index 18; it is held to the last index, 10.
  EXPECT_EQ(First(), 10);
}

TEST_F(CharSelect, TheDifficultiesOfferedFollowTheProgress) {
  struct Case {
    u32 progress;
    bool expansion;
    u32 offered;
  } cases[] = {{3, false, 1}, {4, false, 2}, {7, false, 2}, {8, false, 3}, {4, true, 1},
               {5, true, 2},  {9, true, 2},  {10, true, 3}, {10, false, 3}};
  for (const Case& c : cases) {
    // Progress sits from bit 8 up, so progress 5 with the expansion gives 0x524. A further
    // difficulty opens at 4 and 8 without the expansion, at 5 and 10 with it, and three is the
    // most offered.
    const u16 flags = static_cast<u16>((c.progress << 8) | (c.expansion ? 0x20 : 0) | 0x04);
    EXPECT_EQ(CharacterDifficultiesOffered(flags), c.offered) << c.progress << " " << c.expansion;
  }
}

TEST_F(CharSelect, TheDaysLineShowsFromSixtyDaysAndTurnsUrgentBelowFifteen) {
  const u32 now = 1000000;
  struct Case {
    u32 days;
    bool shown;
    i32 colour;
  } cases[] = {{0, true, 1}, {1, true, 1}, {10, true, 1}, {14, true, 1}, {15, true, 0},
               {20, true, 0}, {60, true, 0}, {61, false, 0}};
  for (const Case& c : cases) {
    std::u16string text;
    i32 colour = -1;
    // The extra hour keeps each case inside its day: 14 days and an hour still counts as 14, the
    // last urgent value.
    EXPECT_EQ(CharacterDaysLine(now + c.days * 86400 + 3600, now, &text, &colour), c.shown) << c.days;
    if (c.shown) {
      EXPECT_EQ(colour, c.colour) << c.days;
    }
  }
  std::u16string text;
  i32 colour = -1;
  // An expiry of 0 means none was given; it is not read as a date long past.
  EXPECT_FALSE(CharacterDaysLine(0, now, &text, &colour)) << "no expiry";
}

TEST_F(CharSelect, ASlotShowsOnlineDaysOnlyOnline) {
  CharacterListEntry e{};
  std::snprintf(e.name, sizeof(e.name), "Hero");
  e.kind = CHARLIST_CHARACTER;
  e.level = 12;
  e.flags = 0x20 | 0x04;
  e.ladder = 1;
  e.expiry = 1000000 + 20 * 86400;
  // The entry is passed in directly and never joins the list; only the layout is shared state. Its
  // class is 0 from the zeroing, which reads as Amazon.
  CharacterSelectSetLayout(true, true);
  std::vector<CharacterSlotLine> lines = CharacterSlotLines(e, 1000000);
  ASSERT_EQ(lines.size(), 6u);  // title, name, level and class, expansion, ladder, days
  EXPECT_EQ(lines[0].colour, 1);  // hardcore
  EXPECT_EQ(lines[1].text, u"Hero");
  EXPECT_EQ(lines[2].text, u"Level 12 Amazon");
  EXPECT_EQ(lines[3].colour, 2);
  EXPECT_EQ(lines[4].colour, 4);
  EXPECT_EQ(lines[5].colour, 0);
  EXPECT_EQ(lines[5].text, u"Expires in 20 days");
  CharacterSelectSetLayout(false, false);
  e.flags = 0;
  e.ladder = 0;
  std::snprintf(e.tag, sizeof(e.tag), "ab");
  lines = CharacterSlotLines(e, 1000000);
  // The expiry is still set, so the days line is gone because the layout is offline.
  ASSERT_EQ(lines.size(), 2u);  // title with the name, level and class
  EXPECT_EQ(lines[0].colour, 4);
  EXPECT_EQ(lines[0].text, u"Hero {ab}");  // no title before the first difficulty's end
  // A class number outside the known ones gets a placeholder name.
  e.nClass = 9;
  EXPECT_EQ(CharacterSlotLines(e, 1000000)[1].text, u"Level 12 Unnamed");
}

TEST_F(CharSelect, ConvertingALocalCharacterRewritesItsSaveOnceAndOnlyWithTheExpansion) {
  const std::string folder = s_root->Path() + "/convert/";
  std::filesystem::create_directories(folder);
  PlrSaveSetFolder(folder);
  SaveFileNewHeader("Hero", 3, nullptr, 0);
  ASSERT_TRUE(SaveFileWriteNew("Hero"));
  CharacterSelectSetLayout(true, false);
  SysSetExpansionInstalled(0);
  CharacterListLoadLocal();
  // Conversion acts on the selected row, so one must be selected first.
  CharacterListGet()->selected = 0;
  EXPECT_EQ(CharacterConvertToExpansion(), 0u) << "no expansion installed";
  SysSetExpansionInstalled(1);
  EXPECT_EQ(CharacterConvertToExpansion(), 1u);
  EXPECT_TRUE(CharacterListAt(0)->flags & 0x20);
  EXPECT_EQ(CharacterConvertToExpansion(), 0u) << "already an expansion character";
  // Dropping the entries and loading again means the expansion bit can now come only from the file
  // on disk.
  CharacterListClear();
  CharacterListLoadLocal();
  EXPECT_TRUE(CharacterListAt(0)->flags & 0x20) << "the save itself was converted";
  CharacterListClear();
  SysSetExpansionInstalled(-1);
  // The save folder and the expansion setting are global, so both are put back for later tests.
  PlrSaveSetFolder("");
}

}  // namespace
