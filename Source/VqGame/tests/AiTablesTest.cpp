// The AI tables: their rows' search modes and functions, the rows that are
// marked as waiting for a think family, a think that does nothing, the rows
// that never search and the rows whose reassignment passes through a
// hand-over first.
#include <gtest/gtest.h>

#include <cstring>

#include "AiKit.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/Ai/AiTables.h"
#include "VqGame/Ai/AiThinkBurrow.h"
#include "VqGame/Ai/AiThinkDance.h"
#include "VqGame/Ai/AiThinkFighters.h"
#include "VqGame/Ai/AiThinkGroups.h"
#include "VqGame/Ai/AiThinkTribes.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/Ai/AiThinkRanged.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/Ai/AiThinkSpawners.h"
#include "VqGame/Ai/AiThinkBosses.h"
#include "VqGame/Ai/AiThinkSupport.h"
#include "VqGame/Ai/AiThinkQuest.h"
#include "VqGame/Ai/AiThinkDoubles.h"

namespace {

using srvtest::AiKit;
using AiTables = AiKit;

// The rows are compared by function address, so swapping two thinks of the same signature in a
// table fails here even though it compiles. Each case is checked twice, in the raw array and
// through the lookup functions, so a lookup that picked the wrong table or an offset row would
// fail as well.
TEST_F(AiTables, RowsHoldTheirSearchModesAndFunctions) {
  const struct {
    // The same number names different rows in the two tables: row 12 thinks with AiThinkBasicMelee
    // in the monster table but with AiThinkChasePathTarget in the override table.
    bool overrideTable;
    i32 row;
    u32 search;
    AiThinkFn think;
    // Null for a row that has no hand-over; the comparison below is exact, so a hand-over added to
    // such a row fails its case.
    AiThinkFn handOver;
    // False in every case here, so the loop also proves that none of these rows is marked as
    // waiting.
    bool awaits;
  } cases[] = {
      {false, 0, 0, &AiThinkNone, nullptr, false},
      {false, 1, 0, &AiThinkDefault, nullptr, false},
      {false, 2, 1, &AiThinkMeleeOrIdle, nullptr, false},
      {false, 12, 1, &AiThinkBasicMelee, nullptr, false},
      {false, 19, 1, &AiThinkBasicMelee, nullptr, false},
      {false, 15, 4, &AiThinkSkillPhases, &AiHandOverCastOnce, false},
      {false, 38, 1, &AiThinkAlternateStrike, nullptr, false},
      {false, 43, 1, &AiThinkSpawnerA, nullptr, false},
      {false, 78, 1, &AiThinkColumnTurret, nullptr, false},
      {false, 49, 1, &AiThinkPackHealerLeaper, nullptr, false},
      {false, 65, 1, &AiThinkMinionMaster, &AiHandOverClearState12, false},
      {false, 52, 5, &AiThinkSubmergedAmbusher, &AiHandOverSubmerge, false},
      {false, 53, 1, &AiThinkElementalCaster, nullptr, false},
      {false, 22, 1, &AiThinkHealerRaiser, nullptr, false},
      {false, 25, 1, &AiThinkGroupDance, nullptr, false},
      {false, 74, 1, &AiThinkKinGuard, nullptr, false},
      {false, 85, 1, &AiThinkHealerCaster, nullptr, false},
      {false, 56, 2, &AiThinkBoundMinion, nullptr, false},
      {false, 60, 0, &AiThinkUnownedHireling, nullptr, false},
      {false, 61, 0, &AiThinkPetFollow, &AiHandOverReassign, false},
      {false, 67, 0, &AiThinkHireling, nullptr, false},
      {false, 100, 0, &AiThinkDefault, nullptr, false},
      {false, 128, 2, &AiThinkTribeChief, &AiHandOverReassign, false},
      {false, 88, 1, &AiThinkStrikeThenDie, nullptr, false},
      {false, 91, 1, &AiThinkQuestWalker, nullptr, false},
      {false, 99, 1, &AiThinkCornerFighter, nullptr, false},
      {false, 126, 1, &AiThinkRandomSkillBombard, nullptr, false},
      {false, 127, 2, &AiThinkPatroller, nullptr, false},
      {false, 130, 1, &AiThinkSkillOrMelee, nullptr, false},
      {false, 131, 2, &AiThinkCaptive, nullptr, false},
      {false, 132, 0, &AiThinkQuestRoomCaster, nullptr, false},
      {false, 134, 2, &AiThinkSuperUniqueSummoner, nullptr, false},
      {false, 136, 1, &AiThinkCompanion, nullptr, false},
      {false, 137, 1, &AiThinkSkillGuard, nullptr, false},
      {false, 138, 1, &AiThinkExitSeeker, nullptr, false},
      {false, 106, 2, &AiThinkSkillfulDouble, nullptr, false},
      {false, 143, 2, &AiThinkSkillfulDouble, nullptr, false},
      {false, 135, 0, &AiThinkFinalBoss, &AiHandOverKeepHome, false},
      {false, 140, 0, &AiThinkFinalBossClone, &AiHandOverKeepHome, false},
      {false, 51, 1, &AiThinkThreatBoss, &AiHandOverKeepHome, false},
      {false, 133, 2, &AiThinkGuardTrio, nullptr, false},
      {false, 145, 1, &AiThinkFinalBossIdle, &AiHandOverKeepHome, false},
      {false, 147, 1, &AiThinkNone, &AiHandOverKeepHome, false},
      {true, 1, 0, &AiThinkDefault, nullptr, false},
      {true, 4, 0, &AiThinkPetFollow, &AiHandOverReassign, false},
      {true, 5, 0, &AiThinkUnownedHireling, nullptr, false},
      {true, 6, 0, &AiThinkUnownedHirelingMelee, nullptr, false},
      {true, 7, 0, &AiThinkHireling, nullptr, false},
      {true, 17, 2, &AiThinkSkillInduced, nullptr, false},
      {true, 12, 0, &AiThinkChasePathTarget, nullptr, false},
      {true, 13, 1, &AiThinkGuardPost, nullptr, false},
      {true, 16, 1, &AiThinkSummonedTribeCaster, nullptr, false},
      {false, 96, 1, &AiThinkCommandedSkirmisher, nullptr, false},
      {false, 120, 1, &AiThinkTribeShaman, nullptr, false},
      {false, 121, 1, &AiThinkTribeSummoner, nullptr, false},
      {false, 122, 1, &AiThinkTribeMinion, nullptr, false},
  };
  for (const auto& c : cases) {
    // The prefix is needed because the row number alone is ambiguous: row 1 appears in the cases
    // of both tables.
    SCOPED_TRACE(testing::Message() << (c.overrideTable ? "override " : "row ") << c.row);
    // The arrays are indexed directly, with no range check, so a case's row must lie inside its
    // table.
    const MonsterAiTableEntry& e = c.overrideTable ? MonsterAiOverrideTable[c.row] : MonsterAiTable[c.row];
    EXPECT_EQ(e.nSearchMode, c.search);
    EXPECT_EQ(e.pfnThink, c.think);
    EXPECT_EQ(e.pfnHandOver, c.handOver);
    // Only the presence of the text matters, not its wording.
    EXPECT_EQ(e.pszAwaits != nullptr, c.awaits);
    // The rows a monster takes are the tables' rows.
    const MonsterAiRow* row = c.overrideTable ? MonsterAIOverrideRow(c.row) : MonsterAITableRow(c.row);
    // A fatal check, because the pointer is read on the next lines; a failure ends the whole test,
    // not just this case.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->pfnThink, c.think);
    EXPECT_EQ(row->nSearchMode, c.search);
  }
  // The count itself is the first number past the last row, and both lookups must answer null for
  // it.
  EXPECT_EQ(MonsterAITableRow(AI_TABLE_ROWS), nullptr);
  EXPECT_EQ(MonsterAIOverrideRow(AI_STATES), nullptr);
}

TEST_F(AiTables, EveryRowIsWholeAndNamesItsThink) {
  auto check = [](const MonsterAiTableEntry& e) {
    // No row searches in mode 3 or above 5, and none has a think without a name.
    EXPECT_LE(e.nSearchMode, 5u);
    EXPECT_NE(e.nSearchMode, 3u);
    // A fatal check inside the lambda returns from the lambda only, so the loops below still go on
    // to the remaining rows.
    ASSERT_NE(e.pfnThink, nullptr);
    ASSERT_NE(e.pszThink, nullptr);
    if (e.pszAwaits) {
      // A waiting row thinks as the default one with nothing of its own.
      EXPECT_EQ(e.pfnThink, &AiThinkDefault) << e.pszThink;
      EXPECT_EQ(e.pfnOnAssign, nullptr) << e.pszThink;
    } else {
      // A built row's think is the function its name says (the ai line reads it).
      EXPECT_STREQ(AiFunctionName(reinterpret_cast<const void*>(e.pfnThink)), e.pszThink);
    }
    if (e.pfnHandOver) EXPECT_STRNE(AiFunctionName(reinterpret_cast<const void*>(e.pfnHandOver)), "?");
  };
  for (const MonsterAiTableEntry& e : MonsterAiTable) check(e);
  // Starts at 1 because override row 0 has no think and would fail the null check; the line after
  // the loop pins that down.
  for (i32 s = 1; s < AI_STATES; ++s) check(MonsterAiOverrideTable[s]);
  EXPECT_EQ(MonsterAiOverrideTable[0].pfnThink, nullptr);
}

TEST_F(AiTables, RowOneFortyFiveOnlyActsWhenItsStateChanges) {
  // The row number has to be set before the monster is made, since its control is expected to hold
  // that row's think from the start.
  row->wAI = 145;
  Unit* m = At(0, 2);
  ASSERT_NE(m, nullptr);
  MonsterAiControl* c = AiGeneralGetControl(m);
  ASSERT_EQ(c->pThink, reinterpret_cast<void*>(&AiThinkFinalBossIdle));
  ClearThinks(m);
  MonsterAiThinkContext ctx;
  // Row 145 has search mode 1, and with no target for it the result is a skipped search instead of
  // a run think.
  EXPECT_EQ(MonsterAIThinkTraced(m_game, m, &ctx), AI_THINK_SKIPPED_SEARCH);
  ClearThinks(m);
  // Called directly, since the traced call stopped at the search. The think itself must schedule
  // nothing either, which NextThink reports as -1.
  AiThinkFinalBossIdle(m_game, m, &ctx);
  EXPECT_EQ(NextThink(m), -1);
  // A new state goes through the home-keeping hand-over at the next think.
  MonsterAIAssign(m_game, m, c, 1);
  EXPECT_EQ(c->pThink, reinterpret_cast<void*>(&AiHandOverKeepHome));
  // Built by hand because the hand-over is called straight from pThink and not through
  // MonsterAIThinkTraced: no target, the largest i32 and the monster's own control.
  ctx = Context(nullptr, 0x7FFFFFFF, false);
  ctx.pControl = c;
  reinterpret_cast<AiThinkFn>(c->pThink)(m_game, m, &ctx);
  // State 1 is override row 1, whose think is AiThinkDefault, so one call of the hand-over
  // completes the change.
  EXPECT_EQ(c->pThink, reinterpret_cast<void*>(&AiThinkDefault));
  EXPECT_EQ(c->nState, 1);
  EXPECT_EQ(NextThink(m), 1);
}

TEST_F(AiTables, RowsZeroAndOneNeverSearch) {
  // Rows 0 and 1 run their think without looking for a target.
  for (i32 ai : {0, 1}) {
    SCOPED_TRACE(ai);
    row->wAI = static_cast<u16>(ai);
    Unit* m = At(0, 2);
    ASSERT_NE(m, nullptr);
    MonsterAiThinkContext ctx;
    EXPECT_EQ(MonsterAIThinkTraced(m_game, m, &ctx), AI_THINK_RAN);
    EXPECT_EQ(ctx.pTarget, nullptr);
    // Row 1 idles 200 frames, row 0 never thinks by itself.
    ClearThinks(m);
    // Run a second time after clearing, so that the frame read next comes from this think alone
    // and not from the monster's creation.
    MonsterAIThinkTraced(m_game, m, &ctx);
    EXPECT_EQ(NextThink(m), ai == 0 ? -1 : 200);
  }
}

// Follows a reassignment in two steps: MonsterAIAssign only installs the hand-over, and the next
// think switches the state, clears the values and installs the new think.
TEST_F(AiTables, ReassigningRowsSixtyOneAndOneTwentyEightPassesTheHandOver) {
  const struct {
    i32 ai;
    AiThinkFn think;
  } rows[] = {{61, &AiThinkPetFollow}, {128, &AiThinkTribeChief}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ai);
    row->wAI = static_cast<u16>(r.ai);
    Unit* m = At(0, 2);
    ASSERT_NE(m, nullptr);
    MonsterAiControl* c = AiGeneralGetControl(m);
    ASSERT_EQ(c->pThink, reinterpret_cast<void*>(r.think));
    // A marker: it must survive MonsterAIAssign and be 0 once the hand-over has run, which shows
    // which of the two steps clears it.
    c->anValues[1] = 9;
    MonsterAIAssign(m_game, m, c, 1);
    EXPECT_EQ(c->pThink, reinterpret_cast<void*>(&AiHandOverReassign));
    EXPECT_EQ(c->anValues[1], 9);
    MonsterAiThinkContext ctx;
    // Expected to run for both, although row 61 has search mode 0 and row 128 has mode 2.
    ASSERT_EQ(MonsterAIThinkTraced(m_game, m, &ctx), AI_THINK_RAN);
    EXPECT_EQ(c->nState, 1);
    EXPECT_EQ(c->pThink, reinterpret_cast<void*>(&AiThinkDefault));
    EXPECT_EQ(c->anValues[1], 0);
    // The hand-over leaves a think pending for the next frame, so the new state starts without
    // waiting for another event.
    EXPECT_EQ(NextThink(m), 1);
  }
}

}  // namespace
