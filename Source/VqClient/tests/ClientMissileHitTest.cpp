// The client missiles' hit slots through the hit dispatch: the slots that
// let a missile fly through units, the capped chain, the chain to the next
// unit, the nova of 16, the disc shower and a slot outside the table.
#include <gtest/gtest.h>

#include "ClientFxKit.h"
#include "VqClient/UNIT/MissilePatterns.h"

namespace vqtest {
namespace {

// Sends missiles of one row into a unit or a wall through MissileCltHitDispatch and checks whether
// the missile lives on and what it leaves behind. A unit is passed with a last argument of 0, a
// wall as a null unit with 1. Tests fill the shared row m_r, call Clear to drop the missiles of
// the case before, then Launch and dispatch.
constexpr i32 kRow = 0, kSub = 1, kSub2 = 2;

class ClientMissileHit : public ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    m_r = Plain(kRow);
    Plain(kSub);
    Plain(kSub2);
    m_target = Monster(60, 2);
    ASSERT_NE(m_target, nullptr);
  }
  Unit* Launch(i16 slot) {
    m_r->nCltHitFunc = slot;
    Unit* m = Fire(kRow);
    EXPECT_NE(m, nullptr);
    if (m) m_id = m->dwUnitId;
    return m;
  }
  bool Alive(Unit* m) { return FindLocalClientUnit(m_id, UNIT_MISSILE) == m; }
  // Only missiles go; the monsters stay, so m_target holds through all cases of a test.
  void Clear() {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
  }
  MissilesRecord* m_r = nullptr;
  Unit* m_target = nullptr;
  u32 m_id = 0;
};

TEST_F(ClientMissileHit, PassThroughSlotsLetTheMissileFlyThroughUnits) {
  m_r->wCltHitSubMissile1 = kSub;
  for (const i16 slot : {24, 31, 36, 37, 38, 41, 44, 54, 57, 61}) {
    Clear();
    Unit* m = Launch(slot);
    ASSERT_NE(m, nullptr);
    MissileCltHitDispatch(m, m_target, 0);
    EXPECT_TRUE(Alive(m)) << "slot " << slot << " on a unit";
    if (Alive(m)) MissileCltHitDispatch(m, nullptr, 1);
    EXPECT_FALSE(Alive(m)) << "slot " << slot << " on a wall ends it";
  }
  for (const i16 slot : {2, 3, 10, 19, 34}) {
    Clear();
    Unit* m = Launch(slot);
    ASSERT_NE(m, nullptr);
    MissileCltHitDispatch(m, m_target, 0);
    EXPECT_FALSE(Alive(m)) << "slot " << slot << " ends on a unit";
  }
}

TEST_F(ClientMissileHit, TheSecondChainMakesAtMostItsMaximum) {
  // Five more monsters give the chain more targets than its maximum of 2, so the maximum and not a
  // lack of units sets the count.
  for (u32 i = 0; i < 5; ++i) ASSERT_NE(Monster(70 + i, -2, static_cast<i32>(i) - 2), nullptr);
  m_r->wHitSubMissile1 = kSub;
  m_r->wCltHitSubMissile1 = kSub2;
  m_r->nCHitPar1 = 6;
  struct Case {
    const char* what;
    i32 most;
    bool named;
    i32 made;
  } cases[] = {{"two at most", 2, true, 2}, {"one at most", 1, true, 1}, {"no unit named", 2, false, 0}};
  for (const Case& c : cases) {
    Clear();
    m_r->nCHitPar2 = c.most;
    Unit* m = Launch(26);
    ASSERT_NE(m, nullptr);
    // Scratch A and B name the unit the chain starts from by id and type. No monster here has id
    // 9999, so that case finds none and makes nothing.
    MissileSetScratchA(m, c.named ? static_cast<i32>(m_target->dwUnitId) : 9999);
    MissileSetScratchB(m, UNIT_MONSTER);
    MissileCltHitDispatch(m, nullptr, 1);
    EXPECT_EQ(Count(kSub2), c.made) << c.what;
  }
}

TEST_F(ClientMissileHit, TheChainPassesToTheNextUnitWithOneHopLess) {
  Unit* next = Monster(61, 2, 2);
  ASSERT_NE(next, nullptr);
  m_r->nCHitPar1 = 8;
  struct Case {
    i32 hops;
    i32 made;
  } cases[] = {{3, 1}, {1, 0}, {0, 0}};
  for (const Case& c : cases) {
    Clear();
    Unit* m = Launch(16);
    ASSERT_NE(m, nullptr);
    MissileSetScratchA(m, c.hops);
    MissileCltHitDispatch(m, m_target, 0);
    // The chain makes a missile of its own row, so the launched one would be counted too if it
    // lived. With 3 hops the single one found is the new one, carrying 2.
    const std::vector<Unit*> made = MissilesOf(kRow);
    ASSERT_EQ(static_cast<i32>(made.size()), c.made) << c.hops;
    if (!made.empty()) {
      EXPECT_EQ(MissileGetScratchA(made[0]), c.hops - 1);
    }
  }
}

TEST_F(ClientMissileHit, TheNovaOf16AndTheDiscShower) {
  m_r->wCltHitSubMissile1 = kSub;
  sgtDataTables.ptMissiles[kSub].nParam1 = 4;
  sgtDataTables.ptMissiles[kSub].nParam2 = 4;
  struct Case {
    i16 slot;
    i32 h1, h2;
    // For slot 2 the values 1 and 2 give 23: steps of 2 reach 8 of the 16 directions, and steps of
    // 1 from direction 1 add 15. The count of slot 12 at 100 is not fixed, so it only gets bounds.
    i32 least, most;
  } cases[] = {{2, 0, 1, 16, 16}, {2, 1, 2, 23, 23}, {12, 1, 100, 1, 5}, {12, 2, 0, 0, 0}};
  for (const Case& c : cases) {
    Clear();
    m_r->nCHitPar1 = c.h1;
    m_r->nCHitPar2 = c.h2;
    Unit* m = Launch(c.slot);
    ASSERT_NE(m, nullptr);
    MissileCltHitDispatch(m, nullptr, 1);
    EXPECT_GE(Count(kSub), c.least) << c.slot << "/" << c.h1 << "/" << c.h2;
    EXPECT_LE(Count(kSub), c.most) << c.slot << "/" << c.h1 << "/" << c.h2;
  }
}

TEST_F(ClientMissileHit, ASlotOutsideTheTableRunsTheDefaultHit) {
  for (const i16 slot : {i16{81}, i16{-1}, i16{500}}) {
    Clear();
    Unit* m = Launch(slot);
    ASSERT_NE(m, nullptr);
    MissileCltHitDispatch(m, m_target, 0);
    EXPECT_FALSE(Alive(m)) << slot;
  }
}

TEST_F(ClientMissileHit, EverySlotHitsAUnitAndAWallWithoutHalting) {
  m_r->wCltHitSubMissile1 = kSub;
  m_r->wCltHitSubMissile2 = kSub2;
  m_r->wCltHitSubMissile3 = kSub;
  m_r->wCltHitSubMissile4 = kSub2;
  m_r->wHitSubMissile1 = kSub;
  m_r->nCHitPar1 = 2;
  m_r->nCHitPar2 = 2;
  m_r->nCHitPar3 = 1;
  for (i16 slot = 1; slot < CLT_MISSILE_HIT_SLOTS; ++slot) {
    // Getting through without a halt is the whole check. The cast gives the null the same type as
    // m_target, which the list needs.
    for (Unit* target : {m_target, static_cast<Unit*>(nullptr)}) {
      Clear();
      Unit* m = Launch(slot);
      ASSERT_NE(m, nullptr);
      // A count of 2 leaves the hop chain of slot 16 one to pass on.
      MissileSetScratchA(m, 2);
      MissileCltHitDispatch(m, target, target ? 0 : 1);
    }
  }
}

}  // namespace
}  // namespace vqtest
