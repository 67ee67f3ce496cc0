// Unit overlays over a small overlay table of the test's own: one entry per
// row, the ten lifetime rules stepped on the test clock, follow-ups, the
// turns of state overlays and the lights they carry.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "Platform/PlatTime.h"
#include "VqClient/DRAW/dLightMap.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// The clock in milliseconds. No test sets it back, so each one goes on from where the last
// stopped, and comparisons must use differences, not fixed times.
u64 gNow = 5000000;
u64 Clock() { return gNow; }

// Rows 0-199: 4 frames at 256/16 frames a step (one frame per update);
// row 7 is long (100 frames), row 8 waits 1000 ms between loops, row 9 lights.
OverlayRecord gRows[200];
// Ids outside 0-199 answer null, which is how a test asks for a row that does not exist, such as
// 500.
const OverlayRecord* Row(i32 id) { return id >= 0 && id < 200 ? &gRows[id] : nullptr; }
// The states every unit has at the moment: HasState ignores its unit, so changing this set takes
// effect at the next query.
std::set<i32> gStates;
i32 HasState(Unit*, i32 state) { return gStates.count(state) ? 1 : 0; }
// Each row's picture has the frames the row names.
u32 Pictures(const OverlayRecord* row) { return static_cast<u32>(row->nFrames); }
const OverlayWorld kWorld = {Row, HasState, Pictures};

class ClientOverlay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(gRows, 0, sizeof(gRows));
    for (OverlayRecord& r : gRows) {
      // Positions count 256 to a frame, so 4 frames span 1024; at 256 an update the picture runs
      // through in four updates.
      r.nFrames = 4;
      r.nAnimRate = 16;
    }
    gRows[7].nFrames = 100;
    gRows[8].nLoopWaitTime = 1000;
    gRows[9].nInitRadius = 2;
    gRows[9].nRadius = 4;
    gStates.clear();
    GfxSetOverlayWorld(&kWorld);
    PlatSetClockSource(Clock);
    std::memset(&m_unit, 0, sizeof(m_unit));
    m_unit.eType = UNIT_OBJECT;
    m_unit.dwUnitId = 77;
    m_unit.pGfxData = GfxAllocUnitGfx();
  }
  // The unit's record goes first, while the lights its overlays point to still exist and the
  // test's rows can still be looked up.
  void TearDown() override {
    GfxFreeUnitGfx(&m_unit);
    LightFreeAll();
    GfxSetOverlayWorld(nullptr);
    PlatSetClockSource(nullptr);
  }
  // The clock moves before the update, so each update sees its own new time. At 40 ms each, 25
  // updates make one second.
  void Step(u32 times = 1) {
    for (u32 i = 0; i < times; ++i) {
      gNow += 40;
      GfxUpdateUnitOverlays(&m_unit);
    }
  }
  // Ids in list order. New entries go in at the head, so the latest overlay comes first.
  std::vector<u32> Ids() {
    std::vector<u32> ids;
    for (UnitOverlay* e = GfxGetRecord(&m_unit)->overlays; e; e = e->next) ids.push_back(e->overlay);
    return ids;
  }
  // The first match from the head, so of two entries with one id the newer is found; null when the
  // id is not on the list.
  UnitOverlay* Entry(u32 id) {
    for (UnitOverlay* e = GfxGetRecord(&m_unit)->overlays; e; e = e->next)
      if (e->overlay == id) return e;
    return nullptr;
  }
  // The states whose overlays show now.
  std::set<u32> Showing() {
    // A set, so several overlays of one state count once: rows 50 and 51 together read as {5}.
    std::set<u32> states;
    for (UnitOverlay* e = GfxGetRecord(&m_unit)->overlays; e; e = e->next)
      if (e->kind == OVERLAY_KIND_STATE && GfxOverlayIsShown(e, static_cast<u32>(gNow))) states.insert(e->state);
    return states;
  }
  Unit m_unit;
};

}  // namespace

// Five adds leave four entries: the second 20 is refused, while chain row 140 may stand twice.
TEST_F(ClientOverlay, ARowRunsOnceAUnitExceptTheChainRows) {
  for (u32 id : {20u, 20u, 140u, 140u, 21u}) GfxUnitAddOverlay(&m_unit, id, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
  EXPECT_EQ(Ids(), (std::vector<u32>{21, 140, 140, 20}));
  EXPECT_EQ(GfxUnitHasOverlay(&m_unit, 20), 1u);
  GfxUnitAddOverlay(&m_unit, 500, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);  // no such row
  EXPECT_EQ(Ids().size(), 4u);
  m_unit.dwFlagsEx = 0x40000;  // a unit that takes no overlays
  GfxUnitAddOverlay(&m_unit, 30, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
  EXPECT_EQ(GfxUnitHasOverlay(&m_unit, 30), 0u);
  // Adding an unknown row is ignored, but removing one aborts. The death check runs in a child
  // process, so this test's own list stays as it was.
  EXPECT_DEATH(GfxUnitRemoveOverlay(&m_unit, 500), "");
  GfxUnitRemoveAllOverlays(&m_unit);
  EXPECT_TRUE(Ids().empty());
  Unit bare{};
  GfxUnitRemoveOverlay(&bare, 20);  // no record: nothing
  EXPECT_DEATH(GfxUnitAddOverlay(&bare, 20, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0), "");
}

// Each case is checked twice: still there after updatesKept updates, gone after one more. An
// overlay of kind 2 outlives its four-update animation by one check, while kind 4 without
// follow-ups goes on the fourth update itself.
TEST_F(ClientOverlay, LifetimeRulesEndTheirOverlaysAfterTheirUpdates) {
  const struct {
    const char* what;
    u32 overlay, kind;
    i32 param1;
    u32 updatesKept;  // updates after which it is still there; the next removes it
  } cases[] = {
      {"kind 1 counting 3 (long row)", 7, OVERLAY_KIND_COUNTDOWN, 3, 3},
      {"kind 2 ends after its animation", 20, OVERLAY_KIND_ONCE, 0, 4},
      {"kind 4 (-1, -1) without follow-ups", 21, OVERLAY_KIND_FOLLOW, -1, 3},
      {"kind 0 of the shown mode stays", 22, OVERLAY_KIND_MODE, 0, 40},
      {"kind 0 of another mode goes", 23, OVERLAY_KIND_MODE, 5, 0},
  };
  for (const auto& c : cases) {
    GfxUnitAddOverlay(&m_unit, c.overlay, c.kind, 0, c.param1, -1, 0, 0);
    // With updatesKept 0 nothing is stepped: the overlay of mode 5 is accepted when added and goes
    // only at the first update.
    Step(c.updatesKept);
    EXPECT_EQ(GfxUnitHasOverlay(&m_unit, c.overlay), 1u) << c.what;
    // The case kept for 40 updates stands for one that does not end by itself, so no removal is
    // expected of it.
    if (c.updatesKept < 40) {
      Step();
      EXPECT_EQ(GfxUnitHasOverlay(&m_unit, c.overlay), 0u) << c.what;
      EXPECT_TRUE(Ids().empty()) << c.what;
    }
    GfxUnitRemoveAllOverlays(&m_unit);
  }
  // kind 5 stops on its last frame.
  GfxUnitAddOverlay(&m_unit, 24, OVERLAY_KIND_HOLD, 0, 0, 0, 0, 0);
  Step(10);
  // Ten updates would carry it far past the end; it is held at 1023, the last position still
  // inside the fourth frame, with its rate at 0.
  EXPECT_EQ(Entry(24)->position, 4 * 256 - 1);
  EXPECT_EQ(Entry(24)->rate, 0);
}

// Row 30 ends after four updates and hands over to 140, which carries the two ids that follow it.
// Four updates later both run, 141 added before 142.
TEST_F(ClientOverlay, ChainsFollowUpAndAFollowUpIdRemovesItsParent) {
  GfxUnitAddOverlay(&m_unit, 30, OVERLAY_KIND_CHAIN, 0, 0, 0, 0, 0);
  Step(4);
  ASSERT_EQ(Ids(), (std::vector<u32>{140}));
  EXPECT_EQ(Entry(140)->kind, OVERLAY_KIND_FOLLOW);
  EXPECT_EQ(Entry(140)->param1, 141);
  EXPECT_EQ(Entry(140)->param2, 142);
  Step(4);
  EXPECT_EQ(Ids(), (std::vector<u32>{142, 141}));
  EXPECT_EQ(Entry(141)->kind, OVERLAY_KIND_LOOP);

  GfxUnitRemoveAllOverlays(&m_unit);
  GfxUnitAddOverlay(&m_unit, 40, OVERLAY_KIND_FOLLOW, 0, 141, 142, 0, 0);
  // Overlay 141 is not on the list yet; the removal finds entry 40 through its param1 and takes
  // that away instead.
  GfxUnitRemoveOverlay(&m_unit, 141);
  EXPECT_TRUE(Ids().empty());
}

TEST_F(ClientOverlay, StateOverlaysTakeTurnsByState) {
  gStates = {5, 9};
  GfxUnitAddOverlay(&m_unit, 50, OVERLAY_KIND_STATE, 0, 5, 0, 0, 0);
  GfxUnitAddOverlay(&m_unit, 51, OVERLAY_KIND_STATE, 0, 5, 0, 0, 0);
  GfxUnitAddOverlay(&m_unit, 60, OVERLAY_KIND_STATE, 0, 9, 0, 0, 0);
  GfxUnitAddOverlay(&m_unit, 60, OVERLAY_KIND_STATE, 0, 9, 0, 0, 0);  // already there: ignored
  EXPECT_EQ(Ids().size(), 3u);
  EXPECT_EQ(Showing(), (std::set<u32>{5}));
  // The checks after 51, 101 and 151 updates lie 50 apart, one turn each, so every one of them
  // finds the other state showing.
  Step(49);
  EXPECT_EQ(Showing(), (std::set<u32>{5}));
  Step(2);  // the 51st update
  EXPECT_EQ(Showing(), (std::set<u32>{9}));
  Step(50);
  EXPECT_EQ(Showing(), (std::set<u32>{5}));
  Step(50);
  ASSERT_EQ(Showing(), (std::set<u32>{9}));
  // The turn must pass on within the removal itself: no update runs before the check, and
  // otherwise nothing would show.
  GfxUnitRemoveOverlay(&m_unit, 60);  // the last of 9, while it has the turn
  EXPECT_EQ(Showing(), (std::set<u32>{5}));
  gStates = {};  // the state is gone: its overlays with it
  Step();
  EXPECT_TRUE(Ids().empty());
}

TEST_F(ClientOverlay, AWaitingLoopIsHiddenForItsWaitThenPlaysAgain) {
  GfxUnitAddOverlay(&m_unit, 8, OVERLAY_KIND_WAIT, 0, 0, 0, 0, 0);
  UnitOverlay* e = Entry(8);
  // Starting at position 0 makes the loop four updates long, inside the bound of six below.
  e->position = 0;
  u32 loopEnd = 0;
  for (u32 i = 0; i < 6 && !loopEnd; ++i) {
    EXPECT_EQ(GfxOverlayIsShown(e, static_cast<u32>(gNow)), 1u) << i;
    Step();
    // A param1 of 0 after an update marks the end of the loop, and the wait is counted from that
    // update's time.
    if (e->param1 == 0) loopEnd = static_cast<u32>(gNow);
  }
  ASSERT_NE(loopEnd, 0u);
  const i32 held = e->position;
  while (gNow - loopEnd < 1000) {
    EXPECT_EQ(GfxOverlayIsShown(e, static_cast<u32>(gNow)), 0u);
    Step();
    // The step that completes the 1000 ms is left out, since the position is held only while the
    // wait lasts.
    if (gNow - loopEnd < 1000) {
      EXPECT_EQ(e->position, held);
    }
  }
  EXPECT_EQ(GfxOverlayIsShown(e, static_cast<u32>(gNow)), 1u);
  Step();
  EXPECT_GT(e->position, held);
}

TEST_F(ClientOverlay, ALightingRowCarriesALightThatGrowsAndGoesWithIt) {
  GfxUnitAddOverlay(&m_unit, 9, OVERLAY_KIND_LOOP, 0, 0, 0, 0, 0);
  LightRecord* light = Entry(9)->light;
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(LightGetFirst(), light);
  EXPECT_EQ(LightGetRadius(light), 2);
  // The target radius is kept at eight times the row's value, 4 becoming 32, while LightGetRadius
  // answers in the row's own units.
  EXPECT_EQ(light->targetRadius, 4 * 8);
  EXPECT_EQ(light->kind, LIGHT_KIND_PLAIN);
  GfxUnitRemoveOverlay(&m_unit, 9);
  EXPECT_EQ(LightGetFirst(), nullptr);
}
