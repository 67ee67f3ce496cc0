// Critters over the kit's first room (taken for a wild level): placement by
// the level's critter columns, the player table, the waits by distance, and
// the kinds that flee, die under a player's feet or pass by and vanish. A
// class a kind needs takes the husk's rows for the test.
#include <gtest/gtest.h>

#include <vector>

#include "ClientFxKit.h"
#include "VqClient/UNIT/Critter.h"
#include "VqClient/UNIT/Monster.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Runs critter placement, waits and behaviour on units in the fixture's room, with the level's and
// the husk's rows edited in place. SetUp copies those rows and TearDown writes them back before
// the base fixture closes; AsHusk lends the husk's row to other classes in the same way. Tests
// step each critter's timer by hand and then read its wait, its mode or the local unit table. The
// player table and the controlled unit are separate state, and a test sets both to choose a wait.
class ClientCritters : public vqtest::ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be checked here
    // before the room is used.
    if (HasFatalFailure()) return;
    m_levelRow = DataTablesGetLevelsRecord(DungeonGetLevelId(m_room));
    ASSERT_NE(m_levelRow, nullptr);
    m_keptLevel = *m_levelRow;
    m_husk = DataTablesGetMonStatsRecord(kHusk);
    m_keptHusk = *m_husk;
  }
  void TearDown() override {
    // TearDown also runs after a SetUp that stopped early; a null row then means that no copy was
    // taken.
    if (m_levelRow) *m_levelRow = m_keptLevel;
    if (m_husk) *m_husk = m_keptHusk;
    for (auto& [row, kept] : m_borrowed) *row = kept;
    ClientFxKit::TearDown();
  }
  // The class behaves as the kit's husk under its own number.
  void AsHusk(i32 classId) {
    // Borrow a class only once per test: a second copy would hold the husk's values, and being
    // restored last it would leave them in the table.
    MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
    ASSERT_NE(row, nullptr);
    m_borrowed.emplace_back(row, *row);
    *row = *m_husk;
  }
  // The result is a snapshot, so callers can remove units while looping over it without breaking
  // the hash chains.
  static std::vector<Unit*> Locals(i32 classId) {
    std::vector<Unit*> out;
    for (Unit* head : LocalClientUnitTableRow(UNIT_MONSTER))
      for (Unit* u = head; u; u = u->pHashNext)
        if (u->dwClassId == classId) out.push_back(u);
    return out;
  }
  // A failed creation is only noted here, since a fatal assertion cannot be used in a function
  // that returns a value; callers check for null.
  Unit* Critter(i32 classId, i32 dx, i32 dy = 0) {
    Unit* c = ClientCreateLocalUnit(static_cast<u32>(classId), m_x + dx, m_y + dy, UNIT_MONSTER, 0);
    EXPECT_NE(c, nullptr);
    return c;
  }
  // A player that far from the fixture's, or null when the act has no room there.
  Unit* FarPlayer(u32 id, i32 distance) {
    // Four directions are tried because the fixture's room may lie at an edge of the act. On null
    // the callers skip the checks that need a far player.
    for (auto [dx, dy] : {std::pair{distance, 0}, {-distance, 0}, {0, distance}, {0, -distance}}) {
      GameRoom* room = RoomFindContainingPoint(m_room, m_x + dx, m_y + dy);
      if (!room) continue;
      if (Unit* p = ClientCreatePlayer(id, 0, m_x + dx, m_y + dy, "Far")) return p;
    }
    return nullptr;
  }
  LevelsRecord* m_levelRow = nullptr;
  LevelsRecord m_keptLevel{};
  MonStatsRecord* m_husk = nullptr;
  MonStatsRecord m_keptHusk{};
  std::vector<std::pair<MonStatsRecord*, MonStatsRecord>> m_borrowed;
};

TEST_F(ClientCritters, TheLevelsColumnsPlaceCrittersInAnActiveRoom) {
  // The maximum of 5 is not reached: one group holds at most 4, so an amount of 3 allows 12. An
  // amount of 0 counts as one group.
  m_husk->nMinGrp = 2;
  m_husk->nMaxGrp = 5;
  struct Case {
    const char* what;
    i32 cmon[2];
    i16 pct, amount;
    i32 least, most;
  } cases[] = {
      {"a first column of -1 ends the list", {-1, static_cast<i32>(kHusk)}, 100, 0, 0, 0},
      {"a sure roll times three", {static_cast<i32>(kHusk), -1}, 100, 3, 1, 12},
      {"without an amount", {static_cast<i32>(kHusk), -1}, 100, 0, 1, 4},
      {"a chance of 0", {static_cast<i32>(kHusk), -1}, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    // Critters of the case before would otherwise be counted in this one.
    for (Unit* u : Locals(kHusk)) RemoveLocalClientUnit(u->dwUnitId, UNIT_MONSTER);
    // 0xFFFF is -1 in 16 bits, the end mark. Clearing every column first keeps the level's own
    // critters out of the count.
    for (i32 i = 0; i < NUM_LEVEL_AMBIENT; ++i) m_levelRow->wCMon[i] = 0xFFFF;
    m_levelRow->wCMon[0] = static_cast<u16>(c.cmon[0]);
    m_levelRow->wCMon[1] = static_cast<u16>(c.cmon[1]);
    m_levelRow->nCPct[0] = m_levelRow->nCPct[1] = c.pct;
    m_levelRow->nCAmt[0] = m_levelRow->nCAmt[1] = c.amount;
    CritterSpawnRoom(m_room);
    const std::vector<Unit*> made = Locals(kHusk);
    EXPECT_GE(static_cast<i32>(made.size()), c.least) << c.what;
    EXPECT_LE(static_cast<i32>(made.size()), c.most) << c.what;
    for (Unit* u : made) {
      EXPECT_EQ(UnitGetRoom(u), m_room) << c.what;
      EXPECT_NE(u->dwFlags & UNIT_FLAG_CLIENT_ONLY, 0u) << c.what;
    }
  }
  // Across many rooms' rolls the count keeps within min..max times the amount.
  m_levelRow->wCMon[0] = static_cast<u16>(kHusk);
  m_levelRow->nCPct[0] = 100;
  m_levelRow->nCAmt[0] = 3;
  m_levelRow->wCMon[1] = 0xFFFF;
  std::vector<size_t> counts;
  for (i32 r = 0; r < 12; ++r) {
    for (Unit* u : Locals(kHusk)) RemoveLocalClientUnit(u->dwUnitId, UNIT_MONSTER);
    CritterSpawnRoom(m_room);
    counts.push_back(Locals(kHusk).size());
  }
  for (size_t n : counts) EXPECT_LE(n, 12u);
  // Only the fullest of the twelve runs must reach 6, the smallest group of 2 times 3, so a run
  // that finds too little space does not fail the test.
  EXPECT_GE(*std::max_element(counts.begin(), counts.end()), 6u) << "a free room fits the group";
}

TEST_F(ClientCritters, ThePlayerTableKeepsEightInTheFirstFreeSlots) {
  CritterPlayerReset();
  std::vector<Unit*> players;
  // Creating a player also enters it in the table. The ninth finds all eight slots taken and is
  // left out.
  for (u32 i = 0; i < 9; ++i) players.push_back(ClientCreatePlayer(10 + i, 0, m_x, m_y, "P"));
  for (i32 s = 0; s < CRITTER_PLAYER_SLOTS; ++s) EXPECT_EQ(CritterPlayerAt(s), players[s]) << s;
  CritterPlayerRemove(players[3]);
  EXPECT_EQ(CritterPlayerAt(3), nullptr);
  CritterPlayerAdd(players[8]);
  EXPECT_EQ(CritterPlayerAt(3), players[8]) << "the first free slot";
  CritterPlayerAdd(players[8]);
  for (i32 s = 4; s < CRITTER_PLAYER_SLOTS; ++s) EXPECT_NE(CritterPlayerAt(s), players[8]) << "entered once";
  CritterPlayerReset();
  for (i32 s = 0; s < CRITTER_PLAYER_SLOTS; ++s) EXPECT_EQ(CritterPlayerAt(s), nullptr);
}

TEST_F(ClientCritters, ADecisionWaitsByTheNearestPlayersDistance) {
  Unit* c = Critter(kHusk, 2);
  ASSERT_NE(c, nullptr);
  // Only the controlled unit, not in the table: the longest wait.
  CritterPlayerReset();
  // A step with the wait at 0 makes a decision and sets the next wait.
  CritterTimerStep(c);
  EXPECT_EQ(*MonsterClientGetTimer(c), 200);
  // Each step takes one off, and the step that reaches 0 does not decide yet; the following one
  // does.
  for (i32 i = 0; i < 200; ++i) CritterTimerStep(c);
  EXPECT_EQ(*MonsterClientGetTimer(c), 0);
  // No one at all.
  SetPlayerUnit(nullptr);
  // The wait has just run out, so this step decides again.
  CritterTimerStep(c);
  EXPECT_EQ(*MonsterClientGetTimer(c), 25);
  SetPlayerUnit(m_player);
  *MonsterClientGetTimer(c) = 0;
  // The wait is the distance less 15, so a distance of 40 would give 25. The table is reset first
  // so that the far player is its only entry.
  if (Unit* far = FarPlayer(50, 40)) {
    CritterPlayerReset();
    CritterPlayerAdd(far);
    CritterTimerStep(c);
    EXPECT_EQ(*MonsterClientGetTimer(c), UnitGetDistance(c, far) - 15);
  }
  // A longer wait is cut to the limit of 200.
  CritterSetTimer(1000, c);
  EXPECT_EQ(*MonsterClientGetTimer(c), 200);
}

TEST_F(ClientCritters, TheKindsFleeDieUnderfootAndPassBy) {
  // All three classes share the husk's values, so the differences below come from the class
  // number.
  for (i32 cls : {149, 227, 157}) AsHusk(cls);
  // 227 on the player's square dies at its next decision; 227 beside it lives.
  Unit* under = Critter(227, 0);
  Unit* beside = Critter(227, 3);
  ASSERT_NE(under, nullptr);
  ASSERT_NE(beside, nullptr);
  CritterTimerStep(under);
  CritterTimerStep(beside);
  // Mode 0 is a dead monster's mode.
  EXPECT_EQ(UnitGetMode(under), 0u);
  EXPECT_NE(UnitGetMode(beside), 0u);

  // 149 near a unit runs from it.
  Unit* shy = Critter(149, 2);
  ASSERT_NE(shy, nullptr);
  CritterTimerStep(shy);
  auto* path = static_cast<UnitPath*>(shy->hPath);
  ASSERT_NE(path, nullptr);
  i32 sx, sy;
  ClientUnitGetSquare(shy, &sx, &sy);
  // There is an aim to compare only if the decision took the critter out of mode 1. Distance is
  // the sum of both offsets: standing 2 to the side gives 2, so the aim must give at least 3.
  if (UnitGetMode(shy) != 1) {
    const i32 tx = PathGetTargetX(path), ty = PathGetTargetY(path);
    EXPECT_GT(std::abs(tx - m_x) + std::abs(ty - m_y), std::abs(sx - m_x) + std::abs(sy - m_y))
        << "its aim lies farther from the player than it stands";
  }

  // 157 passes once, then goes when the player is far.
  Unit* passer = Critter(157, -3);
  ASSERT_NE(passer, nullptr);
  // The id is kept because the pointer must not be read once the critter has been removed.
  const u32 id = passer->dwUnitId;
  CritterTimerStep(passer);
  EXPECT_EQ(*MonsterClientGetCritterState(passer), 1);
  CritterTimerStep(passer);
  EXPECT_EQ(FindLocalClientUnit(id, UNIT_MONSTER), passer) << "the player is still near";
  if (Unit* far = FarPlayer(60, 30)) {
    // With the far player in control and the wait cleared, the next step decides at once and
    // removes the critter.
    SetPlayerUnit(far);
    *MonsterClientGetTimer(passer) = 0;
    CritterTimerStep(passer);
    EXPECT_EQ(FindLocalClientUnit(id, UNIT_MONSTER), nullptr);
    SetPlayerUnit(m_player);
  }
  // A corpse never stands up by its own timer.
  CritterTimerStep(under);
  EXPECT_EQ(UnitGetMode(under), 0u);
}

TEST_F(ClientCritters, SpawnsNearAUnitStayWithinTwoSquares) {
  Unit* centre = Monster(90, 3);
  ASSERT_NE(centre, nullptr);
  i32 cx, cy;
  ClientUnitGetSquare(centre, &cx, &cy);
  const i32 made = ClientSpawnMonstersNear(centre, kHusk, 4);
  // Four is a limit and not a promise, so the number made has to be taken from the return value.
  EXPECT_GE(made, 1);
  EXPECT_LE(made, 4);
  const std::vector<Unit*> near = Locals(kHusk);
  EXPECT_EQ(static_cast<i32>(near.size()), made);
  for (Unit* u : near) {
    i32 x, y;
    ClientUnitGetSquare(u, &x, &y);
    // Each axis is checked by itself, so a critter 2 across and 2 down is still within reach.
    EXPECT_LE(std::abs(x - cx), 2);
    EXPECT_LE(std::abs(y - cy), 2);
  }
  EXPECT_EQ(ClientSpawnMonstersNear(centre, 60000, 4), 0) << "a class without rows";
  EXPECT_EQ(ClientSpawnMonstersNear(nullptr, kHusk, 4), 0);
}

}  // namespace
