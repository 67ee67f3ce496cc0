// The client missiles' per-frame slots stepped through the dispatch: the
// endless slot, the trail's range, the paired shower with no pair, the
// scripted frame tables, the ring walk, the shakes' checks and a slot
// outside the table.
#include <gtest/gtest.h>

#include "ClientFxKit.h"
#include "VqClient/UNIT/MissilePatterns.h"
#include "VqCommon/PATH/Path.h"

namespace vqtest {
namespace {

// Drives missiles of one table row through MissileCltDoDispatch, one call a frame, and checks what
// a slot does to its missile and which other missiles it makes. A test writes its parameters into
// the shared row m_r, Launch adds the slot number and fires, and the test then dispatches and
// counts. The row is edited in place, so cases in a loop set the fields they depend on again, and
// missiles of earlier cases must go before a count means anything.
constexpr i32 kRow = 0, kPiece = 1, kOther = 2, kThird = 3;

class ClientMissileDo : public ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    m_r = Plain(kRow);
    for (const i32 row : {kPiece, kOther, kThird}) Plain(row);
  }
  // The slot is written before firing so that the new missile finds it in its row. Failure is only
  // an EXPECT here because ASSERT needs a void function; the callers assert the returned pointer.
  Unit* Launch(i16 slot) {
    m_r->nCltDoFunc = slot;
    Unit* m = Fire(kRow);
    EXPECT_NE(m, nullptr);
    if (m) m_id = m->dwUnitId;
    return m;
  }
  // The pointer is compared but not followed, so this may be asked after the missile is gone. It
  // knows the last Launch alone, as m_id is overwritten each time.
  bool Alive(Unit* m) { return FindLocalClientUnit(m_id, UNIT_MISSILE) == m; }
  MissilesRecord* m_r = nullptr;
  u32 m_id = 0;
};

TEST_F(ClientMissileDo, TheEndlessSlotNeverRunsOut) {
  Still(m_r);
  Unit* m = Launch(23);
  ASSERT_NE(m, nullptr);
  // 120 steps are three times the range of 40, so a missile that simply counted down would be
  // gone.
  for (i32 i = 0; i < 120 && Alive(m); ++i) MissileCltDoDispatch(m);
  ASSERT_TRUE(Alive(m)) << "range 40 would have ended it";
  // The count ends above the 40 it would start from, so the slot raises it and does not just spare
  // the missile.
  EXPECT_GE(MissileGetCurrentFrame(m), 99);
}

TEST_F(ClientMissileDo, TheTrailTakesItsRangeFromTheFirstPiece) {
  m_r->wCltSubMissile1 = kPiece;
  m_r->wCltSubMissile2 = kOther;
  sgtDataTables.ptMissiles[kPiece].nRange = 7;
  sgtDataTables.ptMissiles[kOther].nRange = 30;
  Unit* m = Launch(6);
  ASSERT_NE(m, nullptr);
  for (i32 i = 0; i < 30 && Alive(m); ++i) MissileCltDoDispatch(m);
  const std::vector<Unit*> pieces = MissilesOf(kPiece), others = MissilesOf(kOther);
  // One of the two rows is enough; with both lists empty the loops below would check nothing and
  // pass.
  ASSERT_FALSE(pieces.empty() && others.empty()) << "a moving trail drops pieces";
  for (Unit* u : others) EXPECT_LE(MissileGetTotalFrames(u), 7) << "the second row flies the first row's range";
  for (Unit* u : pieces) EXPECT_LE(MissileGetTotalFrames(u), 7);
}

TEST_F(ClientMissileDo, TheTrailWithoutItsRowEndsTheMissile) {
  m_r->wCltSubMissile1 = static_cast<u16>(sgtDataTables.nNumMissiles + 3);
  Unit* m = Launch(6);
  ASSERT_NE(m, nullptr);
  for (i32 i = 0; i < 10 && Alive(m); ++i) MissileCltDoDispatch(m);
  EXPECT_FALSE(Alive(m));
}

TEST_F(ClientMissileDo, ThePairedShowerWithNoValidPairEndsOnItsFirstFrame) {
  struct Case {
    const char* what;
    u16 sub1;
    i32 period;
    bool endsAtOnce;
  } cases[] = {{"no row", 0xFFFF, 5, true}, {"a period of 0", kPiece, 0, true}, {"a valid pair", kPiece, 5, false}};
  for (const Case& c : cases) {
    m_r->wCltSubMissile1 = c.sub1;
    m_r->nCltParam2 = c.period;
    Unit* m = Launch(56);
    ASSERT_NE(m, nullptr);
    MissileCltDoDispatch(m);
    EXPECT_EQ(!Alive(m), c.endsAtOnce) << c.what;
    // A survivor is removed here because the next Launch overwrites m_id and Alive could no longer
    // follow it.
    if (Alive(m)) MissileClientRemove(m);
  }
}

TEST_F(ClientMissileDo, TheScriptedTablesUseTheirLastRowAtTheBottom) {
  // Slot 32: at cur 310 the first row (period 25, value 1); at 20 the last row
  // (period 100, value 0).
  struct Case {
    i32 cur;
    i32 made;
    // A piece appears when cur divides by the period of its row: 325 is 13 times 25 and makes one
    // with value 1, while 310 leaves 10 and makes none. In the last row 20 leaves 20 of 100, but 0
    // makes one with value 0. Where made is 0 the value is not compared.
    i32 value;
  } cases[] = {{325, 1, 1}, {310, 0, 0}, {260, 1, 3}, {200, 1, 4}, {96, 1, 4}, {32, 1, 3}, {30, 0, 0}, {20, 0, 0}, {0, 1, 0}};
  Still(m_r);
  for (const Case& c : cases) {
    Unit* m = Launch(32);
    ASSERT_NE(m, nullptr);
    MissileSetTotalFrames(m, 500);
    MissileSetCurrentFrame(m, c.cur);
    // Pieces of the case before go first, so the count below belongs to this one dispatch.
    for (Unit* u : MissilesOf(348)) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    MissileCltDoDispatch(m);
    const std::vector<Unit*> made = MissilesOf(348);
    EXPECT_EQ(static_cast<i32>(made.size()), c.made) << c.cur;
    if (!made.empty()) {
      EXPECT_EQ(MissileGetScratchA(made[0]), c.value) << c.cur;
      EXPECT_EQ(MissileGetScratchB(made[0]), c.cur) << c.cur;
    }
    if (Alive(m)) MissileClientRemove(m);
  }
}

TEST_F(ClientMissileDo, TheRingWalkStepsItsIndex) {
  m_r->wCltSubMissile1 = kPiece;
  m_r->nCltParam1 = 1;
  m_r->nCltParam2 = 10;
  Still(m_r);
  Unit* m = Launch(19);
  ASSERT_NE(m, nullptr);
  // The index grows by nCltParam2 and wraps at 64: after 60 comes 70 - 64 = 6. Seven dispatches
  // make seven pieces, one each.
  const i32 expect[] = {10, 20, 30, 40, 50, 60, 6};
  for (const i32 e : expect) {
    MissileCltDoDispatch(m);
    ASSERT_TRUE(Alive(m));
    EXPECT_EQ(MissileGetScratchA(m), e);
  }
  EXPECT_EQ(Count(kPiece), 7);
}

TEST_F(ClientMissileDo, SlotsThatNeedTheirParametersRemoveTheMissile) {
  struct Case {
    const char* what;
    i16 slot;
    // For slot 12 p1 is the amplitude and p2 the length, and a 0 in either removes the missile on
    // the first dispatch.
    i32 p1, p2;
    u16 sub1;
    bool alive;
  } cases[] = {
      {"a shake of amplitude 0", 12, 0, 2, 0xFFFF, false},
      {"a shake of length 0", 12, 3, 0, 0xFFFF, false},
      {"a shake", 12, 3, 2, 0xFFFF, true},
      {"a periodic shower without its row", 10, 1, 1, 0xFFFF, false},
      {"a periodic shower", 10, 1, 1, kPiece, true},
      {"a ring walk without its row", 19, 1, 1, 0xFFFF, false},
      {"pairs without their row", 52, 0, 0, 0xFFFF, false},
  };
  for (const Case& c : cases) {
    m_r->nCltParam1 = c.p1;
    m_r->nCltParam2 = c.p2;
    m_r->wCltSubMissile1 = c.sub1;
    Unit* m = Launch(c.slot);
    ASSERT_NE(m, nullptr);
    MissileCltDoDispatch(m);
    EXPECT_EQ(Alive(m), c.alive) << c.what;
    if (Alive(m)) MissileClientRemove(m);
  }
}

TEST_F(ClientMissileDo, ASlotOutsideTheTableRunsTheDefaultStep) {
  Still(m_r);
  // 91 and 300 lie above the table and -4 below it, so both bounds are tried. The braces give the
  // list one element type.
  for (const i16 slot : {i16{91}, i16{300}, i16{-4}}) {
    Unit* m = Launch(slot);
    ASSERT_NE(m, nullptr);
    const i32 before = MissileGetCurrentFrame(m);
    MissileCltDoDispatch(m);
    ASSERT_TRUE(Alive(m)) << slot;
    EXPECT_EQ(MissileGetCurrentFrame(m), before - 1) << slot;
    MissileClientRemove(m);
  }
}

TEST_F(ClientMissileDo, EveryFilledSlotStepsAMissileWithoutHalting) {
  // Every slot, with each sub-missile and parameter set, over a few frames.
  for (i16 slot = 1; slot < CLT_MISSILE_DO_SLOTS; ++slot) {
    m_r->wCltSubMissile1 = kPiece;
    m_r->wCltSubMissile2 = kOther;
    m_r->wCltSubMissile3 = kThird;
    m_r->nCltParam1 = 2;
    m_r->nCltParam2 = 3;
    m_r->nCltParam3 = 1;
    m_r->nCltParam4 = 10;
    m_r->nCltParam5 = 1;
    Unit* m = Launch(slot);
    ASSERT_NE(m, nullptr) << slot;
    for (i32 i = 0; i < 6 && Alive(m); ++i) MissileCltDoDispatch(m);
    if (Alive(m)) MissileClientRemove(m);
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
  }
}

TEST_F(ClientMissileDo, AFollowerTakesItsLeadersPhase) {
  Plain(kPiece);
  struct Case {
    i32 leaderPhase, ownPhase;
    i32 phaseAfter;  // -1: either (a roll decides)
  } cases[] = {{2, 0, 2}, {3, 0, 3}, {4, 1, 4}, {1, 1, 1}, {3, 3, 3}, {2, 2, 2}, {0, 0, -1}};
  for (const Case& c : cases) {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    Unit* leader = Fire(kPiece, 6, 0);
    ASSERT_NE(leader, nullptr);
    MissileSetScratchA(leader, c.leaderPhase);
    Unit* m = Launch(34);
    ASSERT_NE(m, nullptr);
    // The follower finds its leader by the unit id in its scratch A and keeps its own phase in
    // scratch B, while the leader's phase is in the leader's scratch A.
    MissileSetScratchA(m, static_cast<i32>(leader->dwUnitId));
    MissileSetScratchB(m, c.ownPhase);
    MissileCltDoDispatch(m);
    ASSERT_TRUE(Alive(m)) << c.leaderPhase << "/" << c.ownPhase;
    if (c.phaseAfter >= 0) {
      EXPECT_EQ(MissileGetScratchB(m), c.phaseAfter) << c.leaderPhase << "/" << c.ownPhase;
    }
  }
}

TEST_F(ClientMissileDo, TheStoredCircleShowerNeedsARadius) {
  m_r->wCltSubMissile1 = kPiece;
  m_r->nCltParam1 = 10;
  Still(m_r);
  struct Case {
    const char* what;
    // A stored row of 0 means none, and the slot falls back on wCltSubMissile1. Radius 1 covers
    // the centre and its four neighbours, hence 5 pieces.
    i32 stored, radius;
    bool alive;
    i32 row, made;
  } cases[] = {{"no radius", 0, 0, false, kPiece, 0},
               {"the first sub-missile, radius 1", 0, 1, true, kPiece, 5},
               {"its own stored row", kOther, 1, true, kOther, 5}};
  for (const Case& c : cases) {
    for (Unit* u : MissileList()) RemoveLocalClientUnit(u->dwUnitId, UNIT_MISSILE);
    Unit* m = Launch(17);
    ASSERT_NE(m, nullptr);
    MissileSetSubMissile(m, c.stored);
    MissileSetRadius(m, c.radius);
    MissileCltDoDispatch(m);
    EXPECT_EQ(Alive(m), c.alive) << c.what;
    EXPECT_EQ(Count(c.row), c.made) << c.what;
  }
}

TEST_F(ClientMissileDo, ATrailOfItsOwnRowStopsAtTheCap) {
  m_r->wCltSubMissile1 = kRow;
  Unit* m = Launch(6);
  ASSERT_NE(m, nullptr);
  // Every missile drops a piece of its own row each frame it moves.
  for (i32 frame = 0; frame < 16; ++frame) {
    // The ids are copied first because a dispatch adds to the missile list and can end missiles in
    // it; the lookup skips those that are gone. Doubling each frame, one missile could become
    // 65536 in 16 frames.
    std::vector<u32> ids;
    for (Unit* u : MissileList()) ids.push_back(u->dwUnitId);
    for (const u32 id : ids)
      if (Unit* u = FindLocalClientUnit(id, UNIT_MISSILE)) MissileCltDoDispatch(u);
    ASSERT_LE(MissileCltCount(), CLT_MISSILE_CAP) << frame;
  }
  for (i32 i = 0; i < 100; ++i) Fire(kRow);
  EXPECT_LE(MissileCltCount(), CLT_MISSILE_CAP);
}

}  // namespace
}  // namespace vqtest
