// The monsters' skill rows: where their missiles start and aim (beside the
// target, along a line across it, in two rings), the channel's range, and a
// revival that a wall on the corpse's square refuses.
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "MissileKit.h"

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/AnimData.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqGame/SKILLS/SkillMonst.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

using namespace missiletest;

using MonsterSkills = MissileKit;

constexpr i32 kSkill = 180;
constexpr i32 kMissile = 3;

struct Shot {
  i32 sx, sy, ax, ay;  // start and aim, relative to the caster
  bool operator<(const Shot& o) const { return std::tie(sx, sy, ax, ay) < std::tie(o.sx, o.sy, o.ax, o.ay); }
  bool operator==(const Shot& o) const = default;
};

// The game's missiles, their starts and aims relative to (x, y); removed.
std::vector<Shot> TakeShots(KGAMEDATA* game, i32 x, i32 y) {
  std::vector<Unit*> made;
  Unit** table = SUnitGetTable(game, UNIT_MISSILE);
  for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) made.push_back(u);
  std::vector<Shot> shots;
  for (Unit* u : made) {
    auto* path = static_cast<UnitPath*>(u->hPath);
    shots.push_back({UnitGetX(u) - x, UnitGetY(u) - y, PathGetTargetX(path) - x, PathGetTargetY(path) - y});
    SUnitRemove(game, u);
  }
  std::sort(shots.begin(), shots.end());
  return shots;
}

// The caster M with the kit row firing kMissile at the target P.
struct Caster {
  SkillsRecord* row = DataTablesGetSkillsRecord(kSkill);
  srvtest::Keep<i16> missile{&row->nSrvmissilea};
  srvtest::Keep<i32> calc1{&row->nCalc1}, calc2{&row->nCalc2}, p1{&row->nParam1}, p2{&row->nParam2};
  Caster() { row->nSrvmissilea = kMissile; }
};

// Row 93 aims beside a far target from a third of the way; row 105 lays its
// missiles on a line across the target point, two squares apart.
TEST_F(MonsterSkills, MissilesAimBesideTheTargetAndAlongALine) {
  Lines({"new M monster 0", "new P player 0"});
  Unit* m = U("M");
  Caster c;
  c.row->nCalc1 = ParamReading(m, kSkill, &c.row->nParam1);
  c.row->nParam1 = 3;
  PathSetTargetUnit(static_cast<UnitPath*>(m->hPath), U("P"));
  const i32 ux = UnitGetX(m), uy = UnitGetY(m);
  const struct {
    i32 (*row)(KGAMEDATA*, Unit*, i32, i32);
    i32 tx, ty;
    std::vector<Shot> shots;
  } cases[] = {
      {SrvDoMissileNearTarget, 10, 7, {{2, 0, 12, 4}}},
      {SrvDoMissileLine, 6, 0, {{2, 0, 8, -2}, {2, 0, 8, 0}, {2, 0, 8, 2}}},
      {SrvDoMissileLine, 6, 6, {{1, 2, 5, 10}, {2, 1, 10, 5}, {2, 2, 8, 8}}},
  };
  TakeShots(Game(), ux, uy);
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.tx << "," << k.ty);
    ASSERT_TRUE(m_session->World().MoveTo(U("P"), ux + k.tx, uy + k.ty));
    EXPECT_EQ(k.row(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(TakeShots(Game(), ux, uy), k.shots);
  }
  // A line of no missiles, and none without a missile row.
  c.row->nParam1 = 0;
  EXPECT_EQ(SrvDoMissileLine(Game(), m, kSkill, 1), 1);
  EXPECT_TRUE(TakeShots(Game(), ux, uy).empty());
  c.row->nSrvmissilea = -1;
  EXPECT_EQ(SrvDoMissileNearTarget(Game(), m, kSkill, 1), 0);
}

// Eight missiles on the even entries of the ring, then with calc2 4 the
// entries 1, 5, 9 and 13; with calc2 1 no second ring.
TEST_F(MonsterSkills, TheDoubleRingsSecondRingFollowsCalc2) {
  Lines({"new M monster 0"});
  Unit* m = U("M");
  Caster c;
  c.row->nCalc2 = ParamReading(m, kSkill, &c.row->nParam2);
  const i32 ux = UnitGetX(m), uy = UnitGetY(m);
  auto ring = [](std::vector<i32> entries) {
    std::vector<Shot> shots;
    for (i32 e : entries) {
      i32 dx = 0, dy = 0;
      SkillsGetRing16Offset(e, &dx, &dy);
      shots.push_back({0, 0, dx, dy});
    }
    std::sort(shots.begin(), shots.end());
    return shots;
  };
  const std::vector<i32> even = {0, 2, 4, 6, 8, 10, 12, 14};
  const struct {
    i32 calc2;
    std::vector<i32> entries;
  } cases[] = {{4, {0, 2, 4, 6, 8, 10, 12, 14, 1, 5, 9, 13}}, {1, even}, {0, even}, {8, {0, 2, 4, 6, 8, 10, 12, 14, 1, 9}}};
  TakeShots(Game(), ux, uy);
  for (const auto& k : cases) {
    SCOPED_TRACE(k.calc2);
    c.row->nParam2 = k.calc2;
    EXPECT_EQ(SrvDoDoubleRing(Game(), m, kSkill, 1), 1);
    EXPECT_EQ(TakeShots(Game(), ux, uy), ring(k.entries));
  }
  i32 dx = 0, dy = 0;
  SkillsGetRing16Offset(5, &dx, &dy);
  EXPECT_EQ(std::make_pair(dx, dy), std::make_pair(2, -1));
}

// calc1 0 takes the missile's "Param2" + level - 1; a large calc1 stops at
// 255 frames.
TEST_F(MonsterSkills, TheChannelsRangeComesFromCalc1OrTheMissile) {
  Lines({"new M monster 0"});
  Unit* m = U("M");
  Caster c;
  c.row->nCalc1 = ParamReading(m, kSkill, &c.row->nParam1);
  MissilesRecord* mr = DataTablesGetMissileRecord(kMissile);
  srvtest::Keep<i32> param2(&mr->nParam2);
  mr->nParam2 = 40;
  const struct {
    i32 calc1, level, frames;
  } cases[] = {{0, 3, 42}, {400, 3, 255}, {-5, 1, 40}, {17, 9, 17}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.calc1);
    c.row->nParam1 = k.calc1;
    MissileCreateParams p{};
    p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    p.hOwner = m;
    p.nMissile = kMissile;
    p.nX = UnitGetX(m);
    p.nY = UnitGetY(m);
    p.nTargetX = 3;
    p.nSkillLevel = 1;
    Unit* missile = MissilesCreateMissile(Game(), &p);
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(SkillsSetMissileRangeFromCalc(kSkill, missile, m, k.level), 1);
    EXPECT_EQ(MissileGetTotalFrames(missile), k.frames);
    // A path keeps at most 77 squares.
    EXPECT_EQ(PathGetMaxDistance(static_cast<UnitPath*>(missile->hPath)), std::min(k.frames, 77));
    SUnitRemove(Game(), missile);
  }
}

// A corpse whose square a wall has since taken stays dead; once clear it
// stands with full life.
TEST_F(MonsterSkills, ARevivalIsRefusedByAWallOnTheCorpse) {
  Lines({"new M monster 0", "new D monster 0"});
  Unit* m = U("M");
  Unit* d = U("D");
  ASSERT_TRUE(m_session->World().MoveTo(d, UnitGetX(m) + 3, UnitGetY(m)));
  Caster c;
  PathSetTargetUnit(static_cast<UnitPath*>(m->hPath), d);
  StatsSetUnitStat(d, 6, 0, 0);
  d->dwMode = 12;
  GameRoom* room = UnitGetRoom(d);
  ASSERT_NE(room, nullptr);
  CollisionSetFlagsAt(room, UnitGetX(d), UnitGetY(d), 0x1);
  EXPECT_EQ(SrvDoReviveTarget(Game(), m, kSkill, 1), 0);
  EXPECT_EQ(d->dwMode, 12u) << "still dead";
  EXPECT_EQ(StatsGetUnitStat(d, 6, 0), 0);
  CollisionClearFlagsAt(room, UnitGetX(d), UnitGetY(d), 0x1);
  PathRemoveFootprintIfAny(d);
  EXPECT_EQ(SrvDoReviveTarget(Game(), m, kSkill, 1), 1);
  EXPECT_NE(d->dwMode, 12u);
  EXPECT_EQ(StatsGetUnitStat(d, 6, 0), StatsGetUnitStat(d, 7, 0));
  EXPECT_EQ(SrvDoReviveTarget(Game(), m, kSkill, 1), 0) << "the living are not revived";
}

}  // namespace

// The next strike is prepared only while a later frame has an event: two
// frames ahead it is found, from the last frame there is none, and a frame
// count past what the animation holds finds none.
TEST_F(MonsterSkills, ALaterFrameEventIsFoundOnlyWithinTheAnimation) {
  Lines({"new M monster 0"});
  Unit* m = U("M");
  AnimDataRecord anim{};
  anim.dwFrames = 10;
  anim.abEvents[6] = 2;
  srvtest::Keep<const AnimDataRecord*> data(&m->pAnimData);
  srvtest::Keep<i32> frame(&m->nAnimFrame), count(&m->nFrameCount);
  m->pAnimData = &anim;
  const struct {
    i32 frame, count, event;
  } cases[] = {{4, 10, 2}, {6, 10, 0}, {9, 10, 0}, {0, 6, 0}, {0, 7, 2}, {4, 200, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame << " of " << c.count);
    m->nAnimFrame = c.frame << 8;
    m->nFrameCount = c.count << 8;
    EXPECT_EQ(SkillsHasLaterFrameEvent(m), c.event);
  }
}
