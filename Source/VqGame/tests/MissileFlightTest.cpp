// Missiles in flight: their line and frame budget, pierce, to-hit misses,
// a hit slot that ignores the collision and the town rules.
#include "MissileKit.h"

namespace {

using namespace missiletest;
using MissileFlight = MissileKit;

TEST_F(MissileFlight, AMissileFliesItsLineAndEndsWhenItsFramesAreSpent) {
  Lines({"new P player 0"});
  Unit* p = U("P");
  Unit* m = Fire("kitpoison", 0, 10);
  ASSERT_NE(m, nullptr);
  const u32 id = m->dwUnitId;
  MissileSetCurrentFrame(m, 4);
  const std::string answer = Run("frames 6");
  const auto lines = With(answer, "missile");
  ASSERT_EQ(lines.size(), 3u) << answer;
  // Velocity 8 x 3/4 = 6 squares a frame, straight along the aim line.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_NE(lines[i].find("x " + std::to_string(UnitGetX(p)) + " y "), std::string::npos) << lines[i];
    EXPECT_NE(lines[i].find("left " + std::to_string(3 - i)), std::string::npos) << lines[i];
  }
  EXPECT_EQ(With(answer, "end").size(), 1u) << answer;
  EXPECT_FALSE(Alive(id));
}

TEST_F(MissileFlight, APiercingMissilePassesTwoUnitsAndEndsOnTheThird) {
  Row3(3);
  StatsSetUnitStat(U("P"), kStatPierce, 100, 0);
  Unit* m = Fire("kitpierce", 20, 0);
  ASSERT_NE(m, nullptr);
  StatsSetUnitStat(m, kStatPierceCount, 2, 0);
  const u32 id = m->dwUnitId;
  const std::string answer = Run("frames 20");
  EXPECT_EQ(Hits(answer), (std::vector<long long>{U("M1")->dwUnitId, U("M2")->dwUnitId, U("M3")->dwUnitId})) << answer;
  EXPECT_FALSE(Alive(id));
  for (const char* n : {"M1", "M2", "M3"}) EXPECT_LT(Stat(U(n), 6), 1000000) << n << " took damage";
  // Without the owner's pierce stat the first unit ends it.
  StatsSetUnitStat(U("P"), kStatPierce, 0, 0);
  Unit* plain = Fire("kitpierce", 20, 0);
  ASSERT_NE(plain, nullptr);
  StatsSetUnitStat(plain, kStatPierceCount, 2, 0);
  EXPECT_EQ(Hits(Run("frames 20")), (std::vector<long long>{U("M1")->dwUnitId}));
}

TEST_F(MissileFlight, AToHitMissEndsTheMissileAndAlwaysExplodeStillRunsTheHitSlot) {
  const struct {
    bool miss;
    u8 alwaysExplode;
    i32 slotCalls;
    bool damaged;
  } cases[] = {{true, 1, 1, false}, {true, 0, 0, false}, {false, 1, 1, true}};
  for (const auto& c : cases) {
    Open({});
    Row3(4, 1);
    MissilesRecord* row = DataTablesGetMissileRecord(Row("kittohit"));
    srvtest::Keep<u8> keep(&row->nAlwaysExplode);
    row->nAlwaysExplode = c.alwaysExplode;
    HitSlot slot;
    slot.result = MISSILE_HIT_DAMAGE | MISSILE_HIT_END;
    MissileWatcher w{nullptr, &HitSlot::Call, &slot};
    MissileSrvSetWatcher(&w);
    Unit* m = Fire("kittohit", 20, 0);
    ASSERT_NE(m, nullptr);
    const u32 id = m->dwUnitId;
    U("P")->tSeed = SeedRolling(c.miss);
    // The roll comes at the collision: nothing else draws from P's seed first.
    for (i32 f = 0; f < 10 && Alive(id); ++f) Run("frames 1");
    EXPECT_FALSE(Alive(id)) << c.miss;
    EXPECT_EQ(static_cast<i32>(slot.units.size()), c.slotCalls) << c.miss << " " << int{c.alwaysExplode};
    EXPECT_EQ(Stat(U("M1"), 6) < 1000000, c.damaged) << c.miss;
    MissileSrvSetWatcher(nullptr);
  }
}

TEST_F(MissileFlight, AHitSlotAnsweringFourLeavesTheMissileFlyingWithoutDamage) {
  Row3(3, 1);
  HitSlot slot;
  slot.result = MISSILE_HIT_IGNORE | MISSILE_HIT_DAMAGE | MISSILE_HIT_END;
  MissileWatcher w{nullptr, &HitSlot::Call, &slot};
  MissileSrvSetWatcher(&w);
  Unit* m = Fire("kitpierce", 20, 0);
  ASSERT_NE(m, nullptr);
  const u32 id = m->dwUnitId;
  const std::string answer = Run("frames 12");
  ASSERT_FALSE(slot.units.empty()) << answer;
  EXPECT_EQ(slot.units[0], U("M1")->dwUnitId);
  EXPECT_TRUE(Alive(id));
  EXPECT_EQ(Stat(U("M1"), 6), 1000000);
  EXPECT_TRUE(MissileIsTarget(m, U("M1"))) << "it stays the last collided unit";
  EXPECT_EQ(slot.units.size(), 1u) << "never the same unit twice in a row";
}

TEST_F(MissileFlight, TheTownRulesRemoveMissiles) {
  Lines({"new P player 0", "new T player 0 town"});
  Unit* t = U("T");
  MissileCreateParams m{};
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
  m.hOwner = t;
  m.nMissile = Row("kitpoison");
  m.nX = UnitGetX(t);
  m.nY = UnitGetY(t);
  m.nTargetX = 5;
  Unit* missile = MissilesCreateMissile(Game(), &m);
  ASSERT_NE(missile, nullptr);
  const u32 id = missile->dwUnitId;
  Run("frames 1");
  EXPECT_FALSE(Alive(id)) << "a player owner standing in town";
}

// A missile of a row without the town flags goes in the frame it is found in
// a town room, whoever owns it and wherever the owner stands; a player's
// missile also goes while its owner stands in town.
TEST_F(MissileFlight, TheTownRulesLookAtTheOwnersRoomAndTheMissilesOwn) {
  struct Case {
    const char* owner;  // the script line making the owner, named O
    bool intoTown;      // the missile is moved onto the town player T's square
    bool alive;
  };
  const Case cases[] = {
      {"new O monster 0 town", false, false},  // in its town owner's own room
      {"new O monster 0", true, false},        // a wild owner's missile in town
      {"new O player 0", true, false},
      {"new O player 0", false, true},
      {"new O monster 0", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.owner) + (c.intoTown ? ", moved into town" : ""));
    Open({});  // a fresh game each case
    Lines({c.owner, "new T player 0 town"});
    Unit* o = U("O");
    Unit* missile = FireFrom(o, "kitpoison", 0, 10, 1);
    ASSERT_NE(missile, nullptr);
    if (c.intoTown) {
      ASSERT_TRUE(m_session->World().MoveTo(missile, UnitGetX(U("T")), UnitGetY(U("T"))));
      ASSERT_NE(UnitGetRoom(missile), UnitGetRoom(o));
    }
    const u32 id = missile->dwUnitId;
    Run("frames 1");
    EXPECT_EQ(Alive(id), c.alive);
  }
}

}  // namespace
