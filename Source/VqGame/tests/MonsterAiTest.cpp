// The monster AI core: which row a monster's AI number or state takes, the
// hand-over that waits for the next think, a full reassignment, the idle of
// search mode 1 without a target and the one clear-line search after a
// refused walk.
#include <gtest/gtest.h>

#include "TableKeep.h"
#include "UnitKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"

namespace {

using srvtest::Keep;

// Counts the runs of Counting, which the tests put into AI rows both as the think and as the
// on-assign function. SetUp sets it back to 0, as it is shared by the whole file.
i32 gCalls = 0;
void Counting(KGAMEDATA*, Unit*, MonsterAiThinkContext*) { ++gCalls; }

class MonsterAi : public srvtest::UnitKit {
 protected:
  void SetUp() override {
    UnitKit::SetUp();
    gCalls = 0;
    // The loop ends at the first enabled class of alignment 0 that also has a second-table row. If
    // none fits, cls stays -1 and the assertion below stops the test.
    for (i32 c = 0; c < sgtDataTables.nNumMonStats && cls < 0; ++c) {
      const MonStatsRecord* r = DataTablesGetMonStatsRecord(c);
      if (r && (r->dwFlags & (1u << MONSTATS_FLAG_ENABLED)) && r->nAlign == 0 && DataTablesGetMonStats2Record(c))
        cls = c;
    }
    ASSERT_GE(cls, 0);
    row = DataTablesGetMonStatsRecord(cls);
  }
  // Uses up one town square per call, so two monsters never ask for the same one. Returns null
  // when no square is left.
  Unit* Make() {
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    if (!m_world->TownSquare(m_square++, &x, &y, &room)) return nullptr;
    return SUnitCreate(m_game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
  }
  i32 cls = -1;
  MonStatsRecord* row = nullptr;
};

TEST_F(MonsterAi, AiNumbersOutsideTheTableRunRowZero) {
  Keep<MonStatsRecord> keep(row);
  for (i32 ai : {148, -1, 1000}) {
    SCOPED_TRACE(ai);
    // The cast turns -1 into 65535, so the cases lie just past the table, at the top of the 16-bit
    // range and in between.
    row->wAI = static_cast<u16>(ai);
    Unit* m = Make();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(MonsterAIGetRow(m, 0), MonsterAITableRow(0));
    // Creation may leave a think waiting. With it removed, an event found after the think below
    // could only come from row 0.
    EventRemoveUnitEventsOfType(m_game, m, 2, 0);
    MonsterAiThinkContext ctx;
    EXPECT_EQ(MonsterAIThinkTraced(m_game, m, &ctx), AI_THINK_RAN);
    // Row 0 never schedules a think of its own.
    EXPECT_EQ(EventGetNextFrameOfType(m, 2), 0);
  }
}

TEST_F(MonsterAi, AHandOverWaitsForTheNextThinkThenIdlesAFrame) {
  Keep<MonStatsRecord> keep(row);
  // The number and the row must be set before Make, because creation already assigns the AI:
  // pThink is Counting as soon as the monster exists.
  row->wAI = 7;
  Keep<MonsterAiRow> keepRow(MonsterAITableRow(7));
  *MonsterAITableRow(7) = {0, nullptr, &Counting, &AiHandOverReassign};
  Keep<MonsterAiRow> keepOverride(MonsterAIOverrideRow(2));
  *MonsterAIOverrideRow(2) = {0, nullptr, nullptr, nullptr};
  Unit* m = Make();
  ASSERT_NE(m, nullptr);
  MonsterAiControl* c = AiGeneralGetControl(m);
  ASSERT_EQ(c->pThink, reinterpret_cast<void*>(&Counting));
  gCalls = 0;
  c->anValues[0] = 5;
  // Row 7 has a hand-over function, so the assignment puts that function in pThink instead of
  // switching at once.
  MonsterAIAssign(m_game, m, c, 2);
  // Only the state is recorded; the values stay until the switch.
  EXPECT_EQ(c->nState, 2);
  EXPECT_EQ(c->pThink, reinterpret_cast<void*>(&AiHandOverReassign));
  EXPECT_EQ(c->anValues[0], 5);
  MonsterAiThinkContext ctx;
  // This think runs the hand-over, not the old think. Override row 2 names no functions, so the
  // default think takes its place.
  ASSERT_EQ(MonsterAIThinkTraced(m_game, m, &ctx), AI_THINK_RAN);
  EXPECT_EQ(gCalls, 0);
  EXPECT_EQ(c->pThink, reinterpret_cast<void*>(&AiThinkDefault));
  EXPECT_EQ(c->anValues[0], 0);
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), m_game->nFrame + 1);
}

TEST_F(MonsterAi, AFullReassignmentClearsTheValuesAndRunsTheOnAssignAgain) {
  Keep<MonStatsRecord> keep(row);
  row->wAI = 9;
  Keep<MonsterAiRow> keepRow(MonsterAITableRow(9));
  *MonsterAITableRow(9) = {0, &Counting, &Counting, nullptr};
  Unit* m = Make();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(gCalls, 1);
  MonsterAiControl* c = AiGeneralGetControl(m);
  c->anValues[0] = c->anValues[1] = c->anValues[2] = 3;
  // Row 9 has no hand-over, so the switch is done within the call: the on-assign count goes from 1
  // to 2 and the three values from 3 to 0.
  MonsterAIAssign(m_game, m, c, 0);
  EXPECT_EQ(gCalls, 2);
  EXPECT_EQ(c->anValues[0] + c->anValues[1] + c->anValues[2], 0);
  // The -666 is not stored: the values read back as 4, 0, 6.
  MonsterAISetVars(c, 4, -666, 6);
  EXPECT_EQ(c->anValues[0], 4);
  EXPECT_EQ(c->anValues[1], 0);
  EXPECT_EQ(c->anValues[2], 6);
  // A state of 18 or more changes nothing.
  MonsterAIAssign(m_game, m, c, 18);
  EXPECT_EQ(c->nState, 0);
}

TEST_F(MonsterAi, SearchModeOneIdlesByTheNearestPlayer) {
  // Pairs of distance and idle frames. Below 25 the idle is 10; from 25 to 35 it is the distance
  // less 10, so 30 gives 20; beyond that it stays at 25.
  const i32 cases[][2] = {{0, 10}, {24, 10}, {25, 15}, {30, 20}, {34, 24}, {35, 25}, {40, 25}, {0x7FFFFFFF, 25}};
  for (const auto& c : cases) EXPECT_EQ(AiSearchIdleFrames(c[0]), c[1]) << c[0];
  // Without a player in the game the monster idles the longest.
  Keep<MonStatsRecord> keep(row);
  row->wAI = 5;
  Unit* m = Make();
  ASSERT_NE(m, nullptr);
  EventRemoveUnitEventsOfType(m_game, m, 2, 0);
  MonsterAiThinkContext ctx;
  EXPECT_EQ(MonsterAIThinkTraced(m_game, m, &ctx), AI_THINK_SKIPPED_SEARCH);
  EXPECT_EQ(ctx.pTarget, nullptr);
  EXPECT_EQ(EventGetNextFrameOfType(m, 2), m_game->nFrame + 25);
}

TEST_F(MonsterAi, ARefusedWalkAsksForOneClearLineSearch) {
  Unit* m = Make();
  ASSERT_NE(m, nullptr);
  MonsterAiControl* c = AiGeneralGetControl(m);
  c->dwFlags |= AI_FLAG_WALK_REFUSED;
  // Both outputs start at values the test does not expect, so a search that finds nothing must
  // still write them.
  i32 d = 0;
  u8 inRange = 1;
  EXPECT_EQ(AiTaticsFindTarget(m_game, m, c, &d, &inRange), nullptr);
  EXPECT_FALSE(c->dwFlags & AI_FLAG_WALK_REFUSED);
  EXPECT_EQ(inRange, 0);
  EXPECT_EQ(d, 0x7FFFFFFF);
}

TEST_F(MonsterAi, ANewControlHasNoOwnerNoTrackedUnitAndNoSpawnClass) {
  Unit* m = Make();
  ASSERT_NE(m, nullptr);
  MonsterAiControl* c = AiGeneralGetControl(m);
  EXPECT_EQ(c->dwOwnerId, 0xFFFFFFFFu);
  EXPECT_EQ(c->dwTrackedId, 0xFFFFFFFFu);
  EXPECT_EQ(c->dwSpawnClass, 0xFFFFFFFFu);
  EXPECT_EQ(MonsterAIGetFirstField(c), c->nState);
}

}  // namespace
