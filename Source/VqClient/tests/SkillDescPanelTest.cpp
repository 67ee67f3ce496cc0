// The character panel's skill sections: how damage ranges and stacked values
// are written, which slot numbers name a function, and the sections the
// panel draws for the player's two skills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIPanelKit.h"
#include "VqClient/UI/SkillDescPanel.h"
#include "VqWin/Src/VqWinFont.h"

namespace {

struct Drawn {
  std::u16string text;
  i32 y;
  u32 colour;
};
// File-wide because the recorder is a plain function that can't carry a fixture pointer. Tests
// that draw more than once clear it in between.
std::vector<Drawn> gDrawn;
void Keep(const char16_t* text, i32 y, u32 colour) { gDrawn.push_back({text, y, colour}); }

class SkillDescPanel : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    SkillDescPanelSetRecorder(Keep);
    gDrawn.clear();
  }
  // The recorder comes off first, so later draws no longer land in gDrawn.
  void TearDown() override {
    SkillDescPanelSetRecorder(nullptr);
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
};

// An upper bound not above the lower one becomes the lower plus 1: 5 and 2 read 5-6. Numbers from
// 10000 up are then cut to thousands, so 25400 reads 25K. The raise comes first: 9999 and 9999
// become 9999 and 10000, written 9999-10K.
TEST_F(SkillDescPanel, ADamageRangeIsAlwaysTwoNumbersAndLargeOnesCountThousands) {
  const struct Case {
    i32 min, max;
    const char16_t* text;
  } cases[] = {
      {7, 7, u"7-8"},          {3, 9, u"3-9"},           {5, 2, u"5-6"},
      {12000, 25400, u"12K-25K"}, {9000, 12000, u"9000-12K"}, {9999, 9999, u"9999-10K"},
      {0, 0, u"0-1"},
  };
  for (const Case& c : cases) {
    gDrawn.clear();
    SkillDescDrawDamageRange(c.min, c.max, 3, 100, 50, 200);
    ASSERT_EQ(gDrawn.size(), 1u) << c.min;
    EXPECT_EQ(gDrawn[0].text, c.text) << c.min << "-" << c.max;
    EXPECT_EQ(gDrawn[0].colour, 3u);
  }
}

// The row is at y 98, which puts the lines at 92 and 100.
TEST_F(SkillDescPanel, TwoValuesStackAboveAndBelowTheRowInTheirOwnColours) {
  SkillDescDrawTwoValues(u"4-9", u"2-5", 263, 98, 307, 1, 3);
  ASSERT_EQ(gDrawn.size(), 2u);
  EXPECT_EQ(gDrawn[0].text, u"4-9");
  EXPECT_EQ(gDrawn[0].y, 92) << "the upper line 6 above";
  EXPECT_EQ(gDrawn[0].colour, 1u);
  EXPECT_EQ(gDrawn[1].text, u"2-5");
  EXPECT_EQ(gDrawn[1].y, 100) << "the lower line 2 below";
  EXPECT_EQ(gDrawn[1].colour, 3u);
  gDrawn.clear();
  SkillDescDrawValue(1234, 0, 270, 160, 310);
  ASSERT_EQ(gDrawn.size(), 1u);
  EXPECT_EQ(gDrawn[0].text, u"1234");
  // The font chosen for the value stays selected after the draw, which is how the test can read
  // it.
  EXPECT_EQ(VqWinGetFont(), 0u) << "four digits take the small font";
}

TEST_F(SkillDescPanel, OnlyTheFilledSlotsNameAFunction) {
  // Slots below, between and beyond the filled ones must answer null instead of reading outside
  // the table.
  for (i32 slot : {-1, 0, 25, 30, 35, 36, 1000}) EXPECT_EQ(SkillDescGetDamageFunc(slot), nullptr) << slot;
  for (i32 slot = 1; slot <= 24; ++slot) EXPECT_NE(SkillDescGetDamageFunc(slot), nullptr) << slot;
  for (i32 slot : {-1, 0, 6, 17, 18}) EXPECT_EQ(SkillDescGetAttackFunc(slot), nullptr) << slot;
  for (i32 slot = 1; slot <= 5; ++slot) EXPECT_NE(SkillDescGetAttackFunc(slot), nullptr) << slot;
  EXPECT_EQ(SkillDescGetPanelAttackRating(nullptr, 1), 0) << "no unit, no rating";
}

}  // namespace
