// The client's missiles over the kit's arrow row in a town room: speed,
// slowing, aim and range at creation, the pierce roll, the travel sound and
// the owner's sound it stops, the arc's height, and the hit dispatch's
// last-hit, hit-function, kill, pierce, town and next-hit rules.
#include <gtest/gtest.h>

#include <vector>

#include "ClientTownRoom.h"
#include "Platform/PlatWindow.h"
#include "SoundRequests.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/HandOver.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/UnitSnd.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldKit.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"

namespace {

// Fires missiles of the arrow row from a free square in a loaded town room and follows them from
// creation through their hits to removal. SetUp builds a game with a local player and brings the
// arrow's record in the shared data table to a known state, and TearDown puts the saved copy back.
// Tests change the record further before Fire or between Fire and a dispatch, since both read it.
// Sounds are checked by counting or finding instances in the sound pool, so soundrequests is
// started before missiles are fired.
constexpr i32 kArrow = 0, kHitSound = 77, kTravelSound = 78, kOwnerSound = 314;
constexpr u32 kHusk = 690;

class ClientMissile : public vqtest::WorldKit {
 protected:
  static void SetUpTestSuite() { OpenKit(true); }
  static void TearDownTestSuite() { CloseKit(); }
  void SetUp() override {
    ClientGameInit();
    m_room = vqtest::ClientLoadTownRoom();
    ASSERT_NE(m_room, nullptr);
    ASSERT_TRUE(vqtest::ClientFreeSquare(m_room, &m_x, &m_y)) << "no free spot in the town room";
    m_player = ClientCreatePlayer(1, 0, m_x, m_y, "Hero");
    ASSERT_NE(m_player, nullptr);
    SetPlayerUnit(m_player);
    m_row = DataTablesGetMissileRecord(kArrow);
    ASSERT_NE(m_row, nullptr);
    // Kept before the first change, since the record belongs to the table and outlives the test.
    m_kept = *m_row;
    // The room is a town, where the frame dispatch ends a missile whose row lacks this flag.
    m_row->dwFlags |= MISSILE_TOWN;
    m_row->wHitSound = kHitSound;
    // 0xFFFF stands for no sound here, and for no missile in the explosion field below.
    m_row->wTravelSound = 0xFFFF;
    m_row->wExplosionMissile = 0xFFFF;
    m_row->nCltHitFunc = 0;
    m_row->nCollideKill = 1;
    soundrequests::Start(100);
    HandOverClear();
  }
  void TearDown() override {
    *m_row = m_kept;
    ClientShutdown();
    soundrequests::Stop();
    HandOverClear();
  }
  Unit* Monster(u32 id, i32 dx) {
    const ClientMonsterRecord record{id, kHusk, m_x + dx, m_y, 0, 0, 1};
    Unit* u = ClientCreateMonster(&record, nullptr, nullptr, 0, 0, 0);
    if (u) u->dwFlags |= 0x4 | 0x8;
    return u;
  }
  Unit* Fire(Unit* owner, i32 tx, i32 ty, u32 extra = 0) {
    // Fields the braces leave at zero are those the flags do not announce, such as the velocity,
    // so the row's own speed applies.
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | extra;
    p.owner = owner;
    p.missile = kArrow;
    p.x = m_x;
    p.y = m_y;
    p.targetX = tx;
    p.targetY = ty;
    p.level = 1;
    return ClientCreateMissile(&p);
  }
  // The id has to be saved before the dispatch, since a removed missile can no longer be asked for
  // it.
  static bool Alive(Unit* missile, u32 id) { return FindLocalClientUnit(id, UNIT_MISSILE) == missile; }
  // Instances of the row; with going, only those not being stopped.
  static u32 Requests(i32 row, bool going = false) {
    u32 n = 0;
    for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i) {
      const SoundInstance& in = SoundInstancePool()[i];
      if (in.inUse && in.sound == row && !(going && in.stopping)) ++n;
    }
    return n;
  }
  // The owner slowed to the factor (state 87 with base stat 161).
  static void Slow(Unit* owner, i32 factor) {
    StatList* list = StatsAllocList(nullptr, 0, 0, owner->eType, owner->dwUnitId, __FILE__, __LINE__);
    StatsListSetState(list, 87);
    StatsListSetStatValue(list, 161, factor, 0);
    StatsListLinkToUnit(owner, list, 1);
    UnitSetState(owner, 87, 1);
    // This changes the shared row, so the caller has to clear the flag before it fires a missile
    // meant to fly unslowed.
    m_row->dwFlags |= MISSILE_CAN_SLOW;
  }
  GameRoom* m_room = nullptr;
  Unit* m_player = nullptr;
  static inline MissilesRecord* m_row = nullptr;
  MissilesRecord m_kept{};
  i32 m_x = 0, m_y = 0;
};

TEST_F(ClientMissile, SpeedSlowingAndRangeAtCreation) {
  // Missiles are fired at level 1 here, where the range is the base plus one nLevRange.
  const i32 range = m_row->nRange + m_row->nLevRange;
  struct Case {
    const char* what;
    u8 vel;
    i32 slow;  // -1: not slowed
    // A moving missile aimed 100 squares off is refused, while one at velocity 0 is made even for
    // 500.
    i32 aimDx;
    bool made, moving;
    i32 frames;
  } cases[] = {
      {"plain", m_row->nVel, -1, 5, true, true, range},
      {"velocity 0 sits and skips the far check", 0, -1, 500, true, false, range},
      {"too far", m_row->nVel, -1, 100, false, false, 0},
      {"slowed to 0 stops, range unchanged", m_row->nVel, 0, 5, true, false, range},
      {"slowed to 50 triples the range", m_row->nVel, 50, 5, true, true, 3 * range},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own owner, with ids 10 to 14 from the case's index, so the slowing state
    // of one does not reach the next.
    Unit* owner = ClientCreatePlayer(10 + static_cast<u32>(&c - cases), 0, m_x, m_y, "Other");
    ASSERT_NE(owner, nullptr);
    if (c.slow >= 0) Slow(owner, c.slow);
    m_row->nVel = c.vel;
    Unit* missile = Fire(owner, m_x + c.aimDx, m_y);
    m_row->nVel = m_kept.nVel;
    m_row->dwFlags &= ~MISSILE_CAN_SLOW;
    ASSERT_EQ(missile != nullptr, c.made);
    if (!missile) continue;
    EXPECT_EQ(PathGetVelocity(static_cast<UnitPath*>(missile->hPath)) != 0, c.moving);
    EXPECT_EQ(MissileGetTotalFrames(missile), c.frames);
    EXPECT_EQ(MissileGetCurrentFrame(missile), c.frames);
  }
}

TEST_F(ClientMissile, ADistanceFitNeedsAPositiveVelocity) {
  const i32 range = m_row->nRange + m_row->nLevRange;
  struct Case {
    i32 velocity;
    bool fitted;
  } cases[] = {{-2, false}, {0, false}, {4, true}};
  for (const Case& c : cases) {
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_AT_POINT | CLT_MISSILE_TARGET_POINT | CLT_MISSILE_VELOCITY | CLT_MISSILE_FIT_DISTANCE;
    p.owner = m_player;
    p.missile = kArrow;
    p.x = m_x;
    p.y = m_y;
    p.targetX = m_x + 4;
    p.targetY = m_y;
    p.velocity = c.velocity;
    p.level = 1;
    Unit* missile = ClientCreateMissile(&p);
    ASSERT_NE(missile, nullptr) << c.velocity;
    // Only a positive velocity can turn a distance into frames; with -2 or 0 the row's range
    // stays.
    EXPECT_EQ(MissileGetTotalFrames(missile) != range, c.fitted) << c.velocity;
  }
  // A server message naming a class the table lacks makes nothing.
  u8 m[32] = {0x73};
  // Low byte first, these two make 0x7FFF, so the class is 32767.
  m[5] = 0xFF;
  m[6] = 0x7F;
  EXPECT_EQ(ClientCreateMissileFromMessage(m), nullptr);
}

TEST_F(ClientMissile, AnAimAtItsOwnStartFliesToTheOwnersFacing) {
  // A target equal to the start gives no direction, so creation has to put another point in its
  // place, here at most 3 squares off.
  Unit* missile = Fire(m_player, m_x, m_y);
  ASSERT_NE(missile, nullptr);
  auto* path = static_cast<UnitPath*>(missile->hPath);
  EXPECT_FALSE(PathGetTargetX(path) == m_x && PathGetTargetY(path) == m_y);
  EXPECT_LE(std::abs(PathGetTargetX(path) - m_x) + std::abs(PathGetTargetY(path) - m_y), 3);
}

TEST_F(ClientMissile, AnotherPlayersPierceChanceGivesTheFullCount) {
  m_row->dwFlags |= MISSILE_PIERCE;
  Unit* other = ClientCreatePlayer(20, 0, m_x, m_y, "Other");
  ASSERT_NE(other, nullptr);
  StatsSetUnitStat(other, 166, 1, 0);
  // The chance is just 1, yet all five get the full count of 4: for an owner that is not the local
  // player no roll is made. A single missile could have passed by luck.
  for (int i = 0; i < 5; ++i) {
    Unit* missile = Fire(other, m_x + 5, m_y);
    ASSERT_NE(missile, nullptr);
    EXPECT_EQ(StatsGetUnitStat(missile, 328, 0), 4);
  }
  StatsSetUnitStat(other, 166, 0, 0);
  Unit* none = Fire(other, m_x + 5, m_y);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(StatsGetUnitStat(none, 328, 0), 0) << "no chance, no roll";
}

TEST_F(ClientMissile, TheTravelSoundAndTheArcsHeight) {
  EXPECT_NE(Fire(m_player, m_x + 5, m_y), nullptr);
  EXPECT_EQ(soundrequests::Last(), 0) << "no travel sound";
  m_row->wTravelSound = kTravelSound;
  Unit* missile = Fire(m_player, m_x + 5, m_y);
  ASSERT_NE(missile, nullptr);
  EXPECT_EQ(Requests(kTravelSound), 1u);
  Unit* arc = ClientCreateMissileArc(m_player, kArrow, 0, 0, m_x + 6, m_y + 1, 0, 1, 0);
  ASSERT_NE(arc, nullptr);
  const Particle* p = ParticleGetRecord(arc);
  ASSERT_NE(p, nullptr);
  EXPECT_GT(p->z, 0) << "the arc rises from height 30 after its first step";
  // Without an aim point the arc takes the unit's target point, which is the
  // point ahead of it when it has no target.
  i32 tx = 0, ty = 0;
  UnitGetTargetPoint(m_player, &tx, &ty);
  Unit* ahead = ClientCreateMissileArc(m_player, kArrow, 0, 0, 0, 0, 0, 1, 0);
  ASSERT_NE(ahead, nullptr) << "no aim point";
  EXPECT_EQ(PathGetTargetX(static_cast<UnitPath*>(ahead->hPath)), tx);
  EXPECT_EQ(PathGetTargetY(static_cast<UnitPath*>(ahead->hPath)), ty);
  // A height of 0 is an arc of exactly 30: the same start as 30, not 29 or 31.
  auto start = [&](i32 height) {
    Unit* a = ClientCreateMissileArc(m_player, kArrow, 0, 0, m_x + 6, m_y + 1, 0, 1, height);
    const Particle* r = a ? ParticleGetRecord(a) : nullptr;
    // An empty list stands for a missile that was not made. It is ruled out for height 0 first, or
    // two failures would compare equal.
    return r ? std::vector<i32>{r->z, r->vz, r->framesLeft} : std::vector<i32>{};
  };
  const std::vector<i32> zero = start(0);
  ASSERT_FALSE(zero.empty());
  EXPECT_EQ(zero, start(30));
  EXPECT_NE(zero, start(29));
  EXPECT_NE(zero, start(31));
}

TEST_F(ClientMissile, OnlyATravelSoundStopsTheOwnersSound314) {
  // The owner's sound is found among its playing sounds, which needs channels.
  soundrequests::Stop();
  PlatLayerSetHeadless(true);
  VqSoundInit(0, 0);
  ASSERT_NE(VqSoundIsEnabled(), nullptr);
  VqSoundStopMixerThread();
  struct Case {
    const char* what;
    // 0 and 0xFFFF both mean that the missile has no travel sound, so the owner's sound plays on.
    u16 travel;
    bool stopped;
  } cases[] = {{"travel sound 0", 0, false}, {"no travel sound", 0xFFFF, false}, {"a travel sound", kTravelSound, true}};
  for (const Case& c : cases) {
    soundrequests::Start(400);
    SoundChannelsInit(0);
    ASSERT_TRUE(SoundChannelsReady());
    // The owner's sound must be playing before Fire, which is where it gets stopped.
    const SoundHandle own = SoundPlayAtUnit(kOwnerSound, m_player, 0, 0, 0);
    ASSERT_NE(own, 0u);
    m_row->wTravelSound = c.travel;
    EXPECT_NE(Fire(m_player, m_x + 5, m_y), nullptr) << c.what;
    // Stopping only marks the instance, so it is still found and its flag can be read.
    ASSERT_NE(SoundFindInstance(own), nullptr) << c.what;
    EXPECT_EQ(SoundFindInstance(own)->stopping != 0, c.stopped) << c.what;
    // The player's sounds are released while the channels still exist; the next case sets up new
    // ones.
    UnitSndReleaseAll(m_player, 1);
    SoundChannelsDestroy();
    soundrequests::Stop();
  }
  VqSoundShutdown();
  soundrequests::Start(100);
}

TEST_F(ClientMissile, TheHitDispatchsRules) {
  Unit* a = Monster(100, 3);
  Unit* b = Monster(101, -3);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  struct Case {
    const char* what;
    bool lastCollide;
    i32 hitFunc;
    u8 kill;
    std::vector<Unit*> targets;
    // removedAfter[i] tells whether the missile is gone after targets[i]. In the first case the
    // owner and the second a are skipped, which leaves two sounds, for a and b. In the third the
    // kill is 1, yet a hit function answering 0 leaves the missile alive.
    std::vector<bool> removedAfter;
    u32 hitSounds;
  } cases[] = {
      {"last collide: the owner and a repeat are skipped", true, 0, 0, {m_player, a, a, b}, {0, 0, 0, 0}, 2},
      {"without it the same unit is hit again", false, 0, 0, {a, a}, {0, 0}, 2},
      {"a hit function answering 0 keeps it silent", false, 40, 1, {a}, {0}, 0},
      {"a killing hit ends it", false, 0, 1, {a, b}, {1, 1}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    soundrequests::Stop();
    soundrequests::Start(100);
    m_row->dwFlags = c.lastCollide ? m_row->dwFlags | MISSILE_LAST_COLLIDE : m_row->dwFlags & ~MISSILE_LAST_COLLIDE;
    m_row->nCltHitFunc = static_cast<i16>(c.hitFunc);
    m_row->nCollideKill = c.kill;
    Unit* missile = Fire(m_player, m_x + 5, m_y);
    ASSERT_NE(missile, nullptr);
    const u32 id = missile->dwUnitId;
    bool gone = false;
    // The loop ends once the missile is gone, as it must not be dispatched again; in the last case
    // b is therefore never hit.
    for (std::size_t i = 0; i < c.targets.size() && !gone; ++i) {
      MissileCltHitDispatch(missile, c.targets[i], 0);
      gone = !Alive(missile, id);
      EXPECT_EQ(gone, static_cast<bool>(c.removedAfter[i])) << i;
    }
    EXPECT_EQ(Requests(kHitSound), c.hitSounds);
    EXPECT_EQ(Requests(kHitSound, true), c.hitSounds) << "a hit sound outlives its missile";
    if (!gone) MissileClientRemove(missile);
  }
}

TEST_F(ClientMissile, APierceCountOfTwoPassesTwoAndEndsOnTheThird) {
  m_row->dwFlags |= MISSILE_PIERCE;
  m_row->dwFlags &= ~MISSILE_LAST_COLLIDE;
  StatsSetUnitStat(m_player, 156, 1, 0);
  Unit* targets[3] = {Monster(110, 2), Monster(111, 3), Monster(112, 4)};
  Unit* missile = Fire(m_player, m_x + 5, m_y);
  ASSERT_NE(missile, nullptr);
  // Set after Fire so that it replaces whatever count creation gave. nCollideKill is 1 from SetUp,
  // and only the count keeps the missile alive: the first two hits use it up and the third ends
  // it.
  StatsSetUnitStat(missile, 328, 2, 0);
  const u32 id = missile->dwUnitId;
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(targets[i], nullptr);
    MissileCltHitDispatch(missile, targets[i], 0);
    EXPECT_EQ(Alive(missile, id), i < 2) << i;
  }
}

TEST_F(ClientMissile, ATownRoomEndsAMissileWithoutTownAndNextHitLocksTheTarget) {
  Unit* missile = Fire(m_player, m_x + 5, m_y);
  ASSERT_NE(missile, nullptr);
  const u32 id = missile->dwUnitId;
  MissileCltDoDispatch(missile);
  EXPECT_TRUE(Alive(missile, id));
  // The dispatch reads the flag from the row on each step, so a missile already in flight is ended
  // too.
  m_row->dwFlags &= ~MISSILE_TOWN;
  MissileCltDoDispatch(missile);
  EXPECT_FALSE(Alive(missile, id));
  m_row->dwFlags |= MISSILE_TOWN;

  m_row->nNextHit = 1;
  m_row->nNextDelay = 10;
  // With no kill on a hit, the lock is all that holds the second missile back.
  m_row->nCollideKill = 0;
  Unit* target = Monster(120, 3);
  ASSERT_NE(target, nullptr);
  Unit* first = Fire(m_player, m_x + 5, m_y);
  Unit* second = Fire(m_player, m_x + 5, m_y);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  MissileCltHitDispatch(first, target, 0);
  // State 86 is the lock. It sits on the target and not on the missile, so it also turns away the
  // second missile, which has hit nothing yet.
  EXPECT_TRUE(UnitHasState(target, 86));
  MissileCltHitDispatch(second, target, 0);
  EXPECT_EQ(Requests(kHitSound), 1u) << "locked: the second missile does not hit";
  const u32 start = ClientGetGameFrame();
  // The delay is 10 frames and the check below allows 11. The bound of 12 keeps a lock that does
  // not end from hanging the test.
  for (int i = 0; i < 12 && UnitHasState(target, 86); ++i) ClientGameFrame();
  EXPECT_FALSE(UnitHasState(target, 86));
  EXPECT_LE(ClientGetGameFrame() - start, 11u);
}

}  // namespace
