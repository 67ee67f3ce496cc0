// Unit event hooks: removal by key, the trigger's order and result, a
// callback that removes its own hook, and freeing that leaves the unit's
// pool as it was.
#include <gtest/gtest.h>

#include <vector>

#include "Corbel/Src/MemPool.h"
#include "VqClient/UNIT/CUnitEvent.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Global because the hooks are plain functions with no state of their own. SetUp clears it.
std::vector<u32> gCalls;

// Logs value1, so gCalls shows the call order, and returns value2 plus the argument, so the
// trigger's result shows which hook it came from.
u32 Record(u32, Unit*, Unit*, u32 argument, u32 value1, u32 value2) {
  gCalls.push_back(value1);
  return value2 + argument;
}

// Its key 9, 9 must match the one it is added with. The returned 77 must not surface, because an
// older hook gives the trigger's result.
u32 RemoveSelf(u32, Unit* unit, Unit*, u32, u32 value1, u32) {
  gCalls.push_back(value1);
  ClientUnitEventRemove(unit, 9, 9);
  return 77;
}

class ClientUnitEvent : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls.clear();
    PoolSystemCreate(&m_pool, "hooks", 0x10000, 0);
    m_unit.pMemPool = m_pool;
  }
  void TearDown() override {
    // The hooks' memory comes from the unit's pool, so they go before the pool does.
    ClientUnitEventFreeAll(&m_unit);
    PoolSystemDestroy(m_pool);
  }
  u32 Count() {
    u32 n = 0;
    // The leading :: is needed: inside the fixture the plain name means the fixture class, not the
    // hook record.
    for (::ClientUnitEvent* e = ClientUnitGetEvents(&m_unit); e; e = e->next) ++n;
    return n;
  }
  PoolSystem* m_pool = nullptr;
  Unit m_unit{};
};

TEST_F(ClientUnitEvent, RemovalByKeyKeepsTheOthersLinked) {
  ClientUnitAddEvent(&m_unit, 1, 10, 0, Record, 5, 1);
  ClientUnitAddEvent(&m_unit, 1, 11, 0, Record, 6, 1);
  ClientUnitAddEvent(&m_unit, 1, 12, 0, Record, 5, 1);
  ClientUnitAddEvent(&m_unit, 2, 13, 0, Record, 5, 2);
  // Both parts of the key must match: 10 and 12 go, 11 differs in the first part (6) and 13 in the
  // second (2).
  ClientUnitEventRemove(&m_unit, 5, 1);
  ASSERT_EQ(Count(), 2u);
  ClientUnitEventTrigger(1, &m_unit, nullptr, 0);
  ClientUnitEventTrigger(2, &m_unit, nullptr, 0);
  EXPECT_EQ(gCalls, (std::vector<u32>{11, 13}));
  for (::ClientUnitEvent* e = ClientUnitGetEvents(&m_unit); e; e = e->next)
    if (e->next) EXPECT_EQ(e->next->previous, e);
  EXPECT_EQ(ClientUnitGetEvents(&m_unit)->previous, nullptr);
}

TEST_F(ClientUnitEvent, TriggerCallsNewestFirstAndAnswersTheOldest) {
  EXPECT_EQ(ClientUnitEventTrigger(1, &m_unit, nullptr, 0), 0u);
  ClientUnitAddEvent(&m_unit, 1, 1, 100, Record, 0, 0);
  ClientUnitAddEvent(&m_unit, 1, 2, 200, Record, 0, 0);
  ClientUnitAddEvent(&m_unit, 3, 9, 900, Record, 0, 0);
  ClientUnitAddEvent(&m_unit, 1, 3, 300, Record, 0, 0);
  // 100 + 5 from the hook added first. The hook of event 3 is not called, so neither 9 nor 905
  // shows up.
  EXPECT_EQ(ClientUnitEventTrigger(1, &m_unit, nullptr, 5), 105u);
  EXPECT_EQ(gCalls, (std::vector<u32>{3, 2, 1}));
  EXPECT_EQ(ClientUnitEventTrigger(4, &m_unit, nullptr, 5), 0u);
  // A callback may remove its own hook; the walk goes on to the next.
  ClientUnitAddEvent(&m_unit, 1, 4, 0, RemoveSelf, 9, 9);
  gCalls.clear();
  // Value 4 is logged first, as its hook is the newest, and the oldest still answers 100 + 0. Four
  // of the five hooks remain.
  EXPECT_EQ(ClientUnitEventTrigger(1, &m_unit, nullptr, 0), 100u);
  EXPECT_EQ(gCalls, (std::vector<u32>{4, 3, 2, 1}));
  EXPECT_EQ(Count(), 4u);
}

TEST_F(ClientUnitEvent, FreeingLeavesThePoolAsItWasAndANullUnitDoesNothing) {
  // Trimmed before both readings, so that they compare like with like.
  PoolSystemTrim(m_pool);
  const u32 before = PoolSystemGetBytes(m_pool);
  for (u32 i = 0; i < 50; ++i) ClientUnitAddEvent(&m_unit, i % 3, i, 0, Record, i % 2, 0);
  EXPECT_GT(PoolSystemGetBytes(m_pool), before);
  ClientUnitEventFreeAll(&m_unit);
  EXPECT_EQ(ClientUnitGetEvents(&m_unit), nullptr);
  PoolSystemTrim(m_pool);
  EXPECT_EQ(PoolSystemGetBytes(m_pool), before);

  EXPECT_EQ(ClientUnitAddEvent(nullptr, 1, 0, 0, Record, 0, 0), nullptr);
  ClientUnitEventRemove(nullptr, 0, 0);
  EXPECT_EQ(ClientUnitEventTrigger(1, nullptr, nullptr, 0), 0u);
  ClientUnitEventFreeAll(nullptr);
}

}  // namespace
