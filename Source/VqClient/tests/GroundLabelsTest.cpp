// The ground item labels over the kit's item rows: where each label is
// placed, how the overlap search pushes it, its colour, the hover it takes
// from the mouse and the frame's limit of 32.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "VqClient/CORE/ClientCursor.h"
#include "VqClient/GAME/Select.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/ViewOrigin.h"
#include "VqClient/UI/showitems.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinPalette.h"
#include "UIPanelKit.h"
#include "WidgetKit.h"

namespace {

class GroundLabels : public vqtest::UIPanelKit {
 protected:
  void SetUp() override {
    UIPanelKit::SetUp();
    VqWinInitFonts();
    m_near = &m_room;
    m_room.ppAdjacentRooms = &m_near;
    m_room.nAdjacentRooms = 1;
    ClientGetScreenSize(&m_w, &m_h);
    ClientSetMousePos(0, 0);
    ClearHoverUnit();
    m_places.reserve(64);
  }
  void TearDown() override {
    m_room.ptUnitFirst = nullptr;
    ClearHoverUnit();
    ClientUnitTablesClear();
    for (Unit* it : m_items) it->hPath = nullptr;
    ViewSetShiftMode(0);
    ClearHoverUnit();
    VqWinSetHoverText(nullptr, 0, 0, 0, 0);
    GroundLabelsSetForTest(nullptr, 0);
    VqWinFreeFonts();
    UIPanelKit::TearDown();
  }
  // A shown ground item whose anchor lands on screen point (x, y).
  Unit* Ground(const char* code, i32 x, i32 y, bool shown = true) {
    Unit* it = NewItem(code, 3);
    if (!it) return nullptr;
    m_places.push_back(StaticPath{&m_room, x + ViewGetOriginX(), y + 16 + ViewGetOriginY(), 0, 0, {0, 0}, 0, 0});
    it->hPath = &m_places.back();
    if (shown) it->dwFlagsEx |= UNIT_FLAGEX_VISIBLE;
    it->dwFlags |= UNIT_FLAG_SELECTABLE;
    // Kept in the room's list in the order made.
    Unit** tail = &m_room.ptUnitFirst;
    while (*tail) tail = &(*tail)->ptRoomNext;
    *tail = it;
    it->ptRoomNext = nullptr;
    return it;
  }
  static std::vector<GroundLabel> Labels() {
    u32 n = 0;
    const GroundLabel* l = GroundLabelsGet(&n);
    return std::vector<GroundLabel>(l, l + n);
  }
  static const GroundLabel* LabelOf(const std::vector<GroundLabel>& labels, const Unit* item) {
    for (const GroundLabel& l : labels)
      if (l.item == item) return &l;
    return nullptr;
  }
  GameRoom* m_near = nullptr;
  std::vector<StaticPath> m_places;
  i32 m_w = 640, m_h = 480;
};

TEST_F(GroundLabels, TheOverlapSearchKeepsTheLimitsThenMovesAwayFromTheFirstLabelHit) {
  const GroundLabel placed{200, 100, 260, 120, nullptr, {}, 0, 1, 0};
  const i32 floor = m_h - GROUND_LABEL_BOTTOM_BAND;
  const struct Case {
    const char* what;
    i32 l, t, r, b;
    u32 attempt;
    bool withPlaced;
    i32 wl, wt, wr, wb;
    u32 answer;
  } cases[] = {
      {"left of the left limit: starts at it", -10, 300, 30, 316, 0, false, 0, 300, 40, 316, 1},
      {"reaching the right limit: ends a pixel before it", m_w - 20, 300, m_w + 10, 316, 0, false, m_w - 31, 300,
       m_w - 1, 316, 1},
      {"above the top limit", 50, 0, 90, 16, 0, false, 50, 6, 90, 22, 1},
      {"into the control panel's band", 50, floor - 8, 90, floor + 8, 0, false, 50, floor - 16, 90, floor, 1},
      {"on a label: above it, 3 pixels clear", 210, 110, 250, 126, 0, true, 210, 81, 250, 97, 0},
      {"touching its right edge counts", 260, 110, 300, 126, 3, true, 260, 81, 300, 97, 0},
      {"one pixel past it does not", 261, 110, 300, 126, 3, true, 261, 110, 300, 126, 1},
      {"a one-pixel-high box goes below", 210, 110, 250, 111, 6, true, 210, 125, 250, 126, 0},
      {"attempt 7 moves right of it", 210, 110, 250, 126, 7, true, 261, 110, 301, 126, 0},
      {"attempt 11 too", 210, 110, 250, 126, 11, true, 261, 110, 301, 126, 0},
  };
  for (const Case& c : cases) {
    GroundLabelsSetForTest(&placed, c.withPlaced ? 1 : 0);
    i32 l = c.l, t = c.t, r = c.r, b = c.b;
    EXPECT_EQ(GroundLabelsResolveOverlap(&l, &t, &r, &b, c.attempt, m_w, 0), c.answer) << c.what;
    EXPECT_EQ((std::vector<i32>{l, t, r, b}), (std::vector<i32>{c.wl, c.wt, c.wr, c.wb})) << c.what;
  }
}

TEST_F(GroundLabels, ItemsOnOneSpotStackUpwardsThenSideways) {
  std::vector<Unit*> items;
  for (int i = 0; i < 9; ++i) items.push_back(Ground("hp1", 300, 200));
  GroundLabelsDraw();
  const auto labels = Labels();
  ASSERT_EQ(labels.size(), 9u);
  for (size_t i = 1; i < 8; ++i) {
    EXPECT_EQ(labels[i].bottom, labels[i - 1].top - 3) << "label " << i << " sits above the one before";
    EXPECT_EQ(labels[i].left, labels[0].left) << i;
  }
  // The ninth finds every place above taken by the stack: after seven
  // vertical moves it goes right of the label it meets.
  const GroundLabel& ninth = labels[8];
  EXPECT_GT(ninth.left, labels[0].right) << ninth.left;
  EXPECT_EQ(ninth.right - ninth.left, labels[0].right - labels[0].left);
}

TEST_F(GroundLabels, OnlyShownItemsInTheUncoveredPartGetALabel) {
  // A side panel on the right leaves the left half, cut 32 pixels short; one
  // on the left leaves the right half.
  const struct Case {
    u32 shiftMode;
    bool left, right;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
  for (const Case& c : cases) {
    ViewSetShiftMode(c.shiftMode);
    m_room.ptUnitFirst = nullptr;
    Unit* hidden = Ground("hp1", 100, 200, false);
    Unit* left = Ground("hp1", 100, 200);
    Unit* right = Ground("hp1", m_w - 100, 200);
    Unit* below = Ground("hp1", 300, m_h - 10);
    GroundLabelsDraw();
    const auto labels = Labels();
    EXPECT_EQ(LabelOf(labels, hidden), nullptr) << c.shiftMode;
    EXPECT_EQ(LabelOf(labels, left) != nullptr, c.left) << c.shiftMode;
    EXPECT_EQ(LabelOf(labels, right) != nullptr, c.right) << c.shiftMode;
    EXPECT_EQ(LabelOf(labels, below), nullptr) << "under the screen's last 16 rows";
    for (const GroundLabel& l : labels) {
      if (c.shiftMode == 1) EXPECT_LE(l.right, m_w / 2 - 32);
      if (c.shiftMode == 2) EXPECT_GE(l.left, m_w / 2);
    }
  }
}

TEST_F(GroundLabels, TheFirstLabelUnderTheMouseTakesTheHoverAndNoLabelClearsIt) {
  Unit* first = Ground("hp1", 300, 200);
  Unit* second = Ground("hp1", 300, 200);
  // The hover unit is looked up among the client's units.
  ASSERT_EQ(ClientUnitTableInsert(first), 1);
  ASSERT_EQ(ClientUnitTableInsert(second), 1);
  GroundLabelsDraw();
  auto labels = Labels();
  ASSERT_EQ(labels.size(), 2u);
  const u32 highlight = VqWinGetNearestPaletteIndex(0, 64, 128);
  // The second label stands above the first: the mouse on the second's
  // bottom row is on it alone.
  ClientSetMousePos(labels[1].left + 2, labels[1].bottom);
  GroundLabelsDraw();
  labels = Labels();
  EXPECT_EQ(GetHoverUnit(), second);
  EXPECT_EQ(labels[1].boxColour, highlight);
  EXPECT_EQ(labels[1].drawMode, 5u);
  EXPECT_EQ(labels[0].drawMode, 1u);
  // With the mouse on both (the first's box and the second's band below it),
  // only the first placed is highlighted.
  ClientSetMousePos(labels[0].left + 2, labels[0].top);
  GroundLabelsDraw();
  labels = Labels();
  EXPECT_EQ(GetHoverUnit(), first);
  EXPECT_EQ(labels[0].drawMode, 5u);
  EXPECT_EQ(labels[1].drawMode, 1u);
  // The mouse on no label: the hover unit and hover text go.
  VqWinSetHoverText(u"left over", 10, 10, 0, 0);
  ClientSetMousePos(10, 10);
  GroundLabelsDraw();
  EXPECT_EQ(GetHoverUnit(), nullptr);
  const char16_t* text = VqWinGetHoverText(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::u16string(text ? text : u""), u"");
}

TEST_F(GroundLabels, TheTextColourFollowsTheQualityAndQuestItemsOtherThanTheLegAreFour) {
  const struct Case {
    const char* code;
    i32 quality;
    u32 colour;
  } cases[] = {
      {"hp1", 2, 0}, {"hp1", 4, 3}, {"hp1", 5, 2}, {"hp1", 6, 9}, {"hp1", 7, 4},
      {"hp1", 8, 8}, {"hp1", 9, 10}, {"box", 2, 4}, {"box", 5, 4}, {"leg", 5, 2},
  };
  std::vector<Unit*> items;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Unit* it = Ground(cases[i].code, 60 + 55 * static_cast<i32>(i), 100 + 40 * static_cast<i32>(i % 2));
    ASSERT_NE(it, nullptr) << cases[i].code;
    ITEMSSetQuality(it, cases[i].quality);
    items.push_back(it);
  }
  GroundLabelsDraw();
  const auto labels = Labels();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const GroundLabel* l = LabelOf(labels, items[i]);
    ASSERT_NE(l, nullptr) << cases[i].code << " " << cases[i].quality;
    EXPECT_EQ(l->textColour, cases[i].colour) << cases[i].code << " quality " << cases[i].quality;
    EXPECT_EQ(l->boxColour, 0u);
  }
}

TEST_F(GroundLabels, AFrameLabelsAtMost32Items) {
  std::vector<Unit*> items;
  for (i32 i = 0; i < 36; ++i) items.push_back(Ground("hp1", 60 + 130 * (i % 4), 40 + 40 * (i / 4)));
  GroundLabelsDraw();
  const auto labels = Labels();
  ASSERT_EQ(labels.size(), 32u);
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(labels[i].item, items[i]) << "placed in the room's order";
  // They are drawn: one box a label.
  vqgfxtest::RecordingReset();
  GroundLabelsDraw();
  EXPECT_EQ(vqtest::FilledRects().size(), 32u);
}

}  // namespace
