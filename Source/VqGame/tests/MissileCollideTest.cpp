// Missile collisions: terrain under the missile, a forced collision at rest,
// the collision table with the damageable types, and the next-hit delay.
#include "MissileKit.h"

namespace {

using namespace missiletest;
using MissileCollide = MissileKit;

// Checks how a missile on the server meets terrain, units or the end of its time, and what follows
// from it. The cases that make a missile place it, step the game with frame commands, then judge
// by its unit id, the hit slot or the reported hits. The hit slot is a watcher, set before the
// frames run so that it sees the collision. The table case runs no frames and compares masks and
// damageable types row by row.
TEST_F(MissileCollide, BlockingTerrainUnderTheMissileEndsItWithoutTheHitSlot) {
  Lines({"new P player 0"});
  HitSlot slot;
  slot.result = MISSILE_HIT_END;
  MissileWatcher w{nullptr, &HitSlot::Call, &slot};
  MissileSrvSetWatcher(&w);
  Unit* p = U("P");
  const i32 x = UnitGetX(p) + 2, y = UnitGetY(p);
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(p), x, y);
  ASSERT_NE(room, nullptr);
  const u16 before = CollisionGetFlagsAt(room, x, y, 0xFFFF);
  CollisionSetFlagsAt(room, x, y, 0x4);
  MissileCreateParams m{};
  // The velocity flag is set while nVelocity stays 0, so the missile stands on the flagged square
  // in spite of its aim offset of 5.
  m.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY;
  m.hOwner = p;
  m.nMissile = Row("kitnexthit");
  m.nX = x;
  m.nY = y;
  m.nTargetX = 5;
  Unit* missile = MissilesCreateMissile(Game(), &m);
  ASSERT_NE(missile, nullptr);
  const u32 id = missile->dwUnitId;
  Run("frames 1");
  EXPECT_FALSE(Alive(id));
  EXPECT_TRUE(slot.units.empty());
  // Takes the bit away only if this test put it there: with 0x4 already in before, the mask is 0
  // and the terrain stays as it was found.
  CollisionClearFlagsAt(room, x, y, static_cast<u16>(0x4 & ~before));
}

TEST_F(MissileCollide, OneFrameLeftAtRestIsAForcedCollisionThatRunsTheHitSlot) {
  Lines({"new P player 0"});
  HitSlot slot;
  slot.result = MISSILE_HIT_END;
  MissileWatcher w{nullptr, &HitSlot::Call, &slot};
  MissileSrvSetWatcher(&w);
  Unit* m = Fire("kitnexthit", 5, 0, 0);
  ASSERT_NE(m, nullptr);
  MissileSetCurrentFrame(m, 1);
  const u32 id = m->dwUnitId;
  Run("frames 1");
  EXPECT_FALSE(Alive(id));
  // One entry means one call of the slot, unlike the terrain case, where the list stays empty.
  EXPECT_EQ(slot.units, (std::vector<u32>{0}));
}

TEST_F(MissileCollide, TheCollisionTableAndTheDamageableTypes) {
  const i32 masks[] = {0, 0x84, 0x104, 0x184, 0, 0x104, 0x4, 0x40, 0x185};
  const bool checks[] = {false, true, true, true, false, true, false, true, true};
  // Both arrays hold nine entries, for rows 0 to 8. A longer table needs them extended first, or
  // the loop reads past their end.
  for (i32 t = 0; t < MISSILE_COLLIDE_ROWS; ++t) {
    EXPECT_EQ(MissileCollisionTable[t].nMask, masks[t]) << t;
    EXPECT_EQ(MissileCollisionTable[t].pfnCheck != nullptr, checks[t]) << t;
    EXPECT_EQ(MissilesGetCollisionMask(t), masks[t]) << "creation blocks on the same mask";
  }
  Unit player{};
  player.eType = UNIT_PLAYER;
  Unit monster{};
  monster.eType = UNIT_MONSTER;
  const struct {
    i32 type;
    bool player, monster;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}, {8, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(MissileSrvCanDamageType(c.type, &player) != 0, c.player) << c.type;
    EXPECT_EQ(MissileSrvCanDamageType(c.type, &monster) != 0, c.monster) << c.type;
  }
}

TEST_F(MissileCollide, NextHitKeepsAUnitSafeForTheDelay) {
  Row3(2, 1);
  Unit* m1 = U("M1");
  // A standing missile on M1's square that lives long.
  MissileCreateParams c{};
  c.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_RANGE;
  c.hOwner = U("P");
  c.nMissile = Row("kitnexthit");
  c.nX = UnitGetX(m1);
  c.nY = UnitGetY(m1);
  c.nTargetX = 1;
  // Forty frames outlast the single frame below plus the 19 passes the loop can make.
  c.nRange = 40;
  Unit* m = MissilesCreateMissile(Game(), &c);
  ASSERT_NE(m, nullptr);
  const i32 x = UnitGetX(m1), y = UnitGetY(m1);
  ASSERT_EQ(Hits(Run("frames 1")).size(), 1u);
  EXPECT_TRUE(UnitHasState(m1, kStateNextHit));
  // Held on the missile's square, it is not hit again while the state lasts.
  i32 frame = 1, again = 0;
  // The increment runs before again is tested, so a hit in pass k leaves frame at k + 1. The
  // bounds 10 and 12 thus accept a second hit in passes 9 to 11.
  for (; frame < 20 && !again; ++frame) {
    ASSERT_TRUE(m_session->World().MoveTo(m1, x, y));
    again = static_cast<i32>(Hits(Run("frames 1")).size());
  }
  EXPECT_EQ(again, 1);
  EXPECT_GE(frame, 10) << "not before the delay of 10 frames";
  EXPECT_LE(frame, 12);
}

}  // namespace
