// The classes and families of monsters with effects of their own, over the
// kit's husk given each family in turn: deaths (overlays, sounds, missiles,
// modes), the four voices, burrowing, shattering, the volley, the set-up
// hooks and the owner missile's hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ClientFxKit.h"
#include "ClientSoundLevelKit.h"
#include "SoundRequests.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/GfxUnit.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/MonsterFamily.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Overlay.h"
#include "VqCommon/Monsters/MonsterVolley.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"

namespace {

OverlayRecord gAnyRow{};
// Every id from 0 up gets the same blank row, so overlays can be put on a unit without their table
// data. A negative id still means no overlay.
const OverlayRecord* AnyRow(i32 id) { return id >= 0 ? &gAnyRow : nullptr; }
// Reports each state as absent, so no state can influence which overlays are kept.
i32 NoState(Unit*, i32) { return 0; }
const OverlayWorld kWorld = {AnyRow, NoState};

// Walks the linked list on the unit's graphics record. Two overlays with the same id count once,
// and a unit without a record gives an empty set.
std::set<u32> Overlays(Unit* u) {
  std::set<u32> out;
  if (const UnitGfxRecord* g = GfxGetRecord(u))
    for (const UnitOverlay* e = g->overlays; e; e = e->next) out.insert(e->overlay);
  return out;
}


// The tests turn one husk row into each family by editing the shared table in place. The row is
// copied in SetUp and written back in TearDown, so those edits do not reach other tests.
class ClientMonsterFamily : public vqtest::ClientFxKit {
 protected:
  void SetUp() override {
    ClientFxKit::SetUp();
    // A failed ASSERT in the kit's SetUp only returns from that function, so the failure has to be
    // checked before anything is built on it.
    if (HasFatalFailure()) return;
    soundrequests::Start(2600);
    GfxSetOverlayWorld(&kWorld);
    m_row = DataTablesGetMonStatsRecord(kHusk);
    ASSERT_NE(m_row, nullptr);
    m_kept = *m_row;
  }
  void TearDown() override {
    // The row is null when SetUp stopped early, and then no copy was taken either.
    if (m_row) *m_row = m_kept;
    GfxSetOverlayWorld(nullptr);
    soundrequests::Stop();
    ClientFxKit::TearDown();
  }
  // A husk of the family beside the player, its announcement's sounds gone.
  Unit* OfFamily(u32 id, i32 family, i32 dx = 3) {
    // Written before the monster is made, so that its creation already sees the family. The family
    // belongs to the class row, not to the unit, so husks made earlier change family as well.
    m_row->wBaseId = static_cast<u16>(family);
    Unit* u = Monster(id, dx);
    EXPECT_NE(u, nullptr);
    SoundInstancesFree();
    SoundInstancesInit();
    return u;
  }
  // Values fill the parameters from the first on, at most seven, and those not given stay 0.
  static void Command(Unit* u, u32 command, std::vector<i32> values) {
    ClientModeParams p{};
    for (size_t i = 0; i < values.size() && i < 7; ++i) p.p[i] = values[i];
    MonsterClientSetMode(u, command, &p);
  }
  // Reads all 16 collision bits of the square the unit stands on, looked up through the unit's own
  // room.
  static u16 SquareBits(Unit* u) {
    i32 x, y;
    ClientUnitGetSquare(u, &x, &y);
    return CollisionGetFlagsAt(UnitGetRoom(u), x, y, 0xFFFF);
  }
  MonStatsRecord* m_row = nullptr;
  MonStatsRecord m_kept{};
};

TEST_F(ClientMonsterFamily, EachFamilyDiesWithItsOwnOverlaySoundMissileAndMode) {
  // A case with classId 0 goes through the whole death command. The others call the family's death
  // directly with the class swapped, since families such as 497 choose by class: 497 and 499 give
  // overlay 225, 498 gives 226 and 500 gives none.
  struct Case {
    i32 family;
    i32 classId;  // 0: the husk's own, through the death command
    std::set<u32> overlays;
    std::set<i32> sounds;
    i32 missile;  // -1: none made
    u32 mode;
    bool hidden;
  } cases[] = {
      {118, 0, {184}, {}, -1, 0, false},
      {212, 0, {188, 189}, {}, -1, 0, false},
      {258, 0, {157}, {}, -1, 0, false},
      {311, 0, {187}, {}, -1, 0, false},
      {461, 0, {204}, {2419}, -1, 0, false},
      {474, 0, {229}, {}, -1, 0, false},
      {425, 0, {}, {790}, 470, 0, false},
      {110, 0, {146}, {}, -1, 0, false},
      {559, 0, {}, {}, -1, 12, true},
      {570, 0, {}, {}, 614, 12, true},
      {7, 0, {}, {}, -1, 0, false},
      {497, 497, {225}, {}, -1, 0, false},
      {497, 499, {225}, {}, -1, 0, false},
      {497, 498, {226}, {}, -1, 0, false},
      {497, 500, {}, {}, -1, 0, false},
      {352, 352, {179}, {}, -1, 0, false},
  };
  u32 id = 100;
  for (const Case& c : cases) {
    const std::string what = "family " + std::to_string(c.family) + " class " + std::to_string(c.classId);
    Unit* u = OfFamily(id++, c.family);
    ASSERT_NE(u, nullptr) << what;
    // Missiles of earlier cases may still be flying, so the check is for one more than before and
    // not for a total of one.
    const i32 before = c.missile >= 0 ? Count(c.missile) : 0;
    if (c.classId == 0) {
      // Checked first, because otherwise the flag being clear after the command would prove
      // nothing.
      ASSERT_NE(u->dwFlags & UNIT_FLAG_SELECTABLE, 0u) << what;
      Command(u, 8, {});
      EXPECT_EQ(u->dwFlags & UNIT_FLAG_SELECTABLE, 0u) << what << ": a dead monster cannot be picked";
    } else {
      // The class's own look, the husk's graphics.
      u->dwClassId = c.classId;
      MonsterClientFamilyDeath(u, c.family);
      // The class is changed only for the one call. The checks that follow look at a normal husk
      // again.
      u->dwClassId = kHusk;
    }
    std::set<u32> overlays = Overlays(u);
    // The death mode's hit overlay, when the kit gives one, is none of these.
    for (u32 o : c.overlays) EXPECT_EQ(overlays.count(o), 1u) << what << " overlay " << o;
    // A case without overlays must show none that belongs to another family. Family 7 and class
    // 500 serve as the plain cases here.
    if (c.overlays.empty()) {
      for (const Case& other : cases)
        for (u32 o : other.overlays) EXPECT_EQ(overlays.count(o), 0u) << what << " overlay " << o;
    }
    const std::set<i32> sounds = vqtest::SoundsAsked();
    // Sounds are checked for presence only; others asked for by the death do not fail the case.
    for (i32 s : c.sounds) EXPECT_EQ(sounds.count(s), 1u) << what << " sound " << s;
    if (c.missile >= 0) {
      EXPECT_EQ(Count(c.missile), before + 1) << what;
    }
    EXPECT_EQ(UnitGetMode(u), c.mode) << what;
    EXPECT_EQ((u->dwFlagsEx & UNIT_FLAGEX_HIDDEN) != 0, c.hidden) << what;
    if (c.hidden) {
      EXPECT_NE(u->dwFlags & UNIT_FLAG_NO_SHADOW, 0u) << what;
    }
  }
}

TEST_F(ClientMonsterFamily, TheTurningFamilyFacesAboutAndTheFourVoicedOneSpeaksByItsFacing) {
  // Facings run through 64 steps, so turning about adds 32 and wraps: 40 + 32 = 72, which is 8,
  // and 63 + 32 = 95, which is 31. For family 453 opposite facings share a voice: 8 and 40 both
  // give 1311, 24 and 56 both give 1317.
  struct Case {
    i32 family;
    i32 facing;    // 0..63
    i32 expected;  // the new facing (441) or the sound (453)
  } cases[] = {
      {441, 10, 42}, {441, 40, 8}, {441, 63, 31},
      {453, 0, 1308}, {453, 40, 1311}, {453, 8, 1311}, {453, 16, 1314}, {453, 24, 1317}, {453, 56, 1317},
  };
  u32 id = 200;
  for (const Case& c : cases) {
    Unit* u = OfFamily(id++, c.family);
    ASSERT_NE(u, nullptr);
    auto* path = static_cast<UnitPath*>(u->hPath);
    ASSERT_NE(path, nullptr);
    // Has to come before the command, because both families read the facing while they die.
    PathSetDirection(path, c.facing);
    Command(u, 8, {});
    EXPECT_EQ(UnitGetMode(u), 0u);
    if (c.family == 441) {
      // The turn shows in the new direction, the one the path is to take up, so that is the value
      // read here.
      EXPECT_EQ(PathGetNewDirection(path), c.expected) << "from " << c.facing;
    } else {
      EXPECT_EQ(vqtest::SoundsAsked().count(c.expected), 1u) << "facing " << c.facing;
    }
  }
}

TEST_F(ClientMonsterFamily, TheBurrowerLeavesItsSquareAndTakesItBack) {
  Unit* u = OfFamily(300, 110);
  ASSERT_NE(u, nullptr);
  const i32 id = static_cast<i32>(m_player->dwUnitId);
  ASSERT_NE(SquareBits(u) & 0x1100, 0) << "a standing monster blocks its square";
  // Command 12 takes the monster under, 10 and 14 bring it up again. 10 is given a unit by type
  // and id, the others a square. Going under twice shows that coming up restores enough to repeat
  // it.
  struct Step {
    u32 command;
    std::vector<i32> params;
    bool under;
  } steps[] = {
      {12, {m_x, m_y}, true},
      {10, {UNIT_PLAYER, id}, false},
      {12, {m_x, m_y}, true},
      {14, {m_x, m_y}, false},
      {4, {m_x, m_y}, false},  // no burrow command
  };
  for (const Step& s : steps) {
    Command(u, s.command, s.params);
    // The three bits move together: all clear under ground, all set above it.
    const u32 flags = u->dwFlags & 0xE;
    if (s.under) {
      EXPECT_EQ(flags, 0u) << s.command << ": neither pickable nor attackable under ground";
      // Under ground the square has to be free for others, so the collision bits go along with the
      // unit's size and block mask. Coming up must put all three back, or the monster could be
      // walked through.
      EXPECT_EQ(SquareBits(u) & 0x1100, 0) << s.command;
      EXPECT_EQ(PathGetUnitSize(u), 5) << s.command;
      EXPECT_EQ(PathGetBlockMask(static_cast<UnitPath*>(u->hPath)), 0) << s.command;
    } else {
      EXPECT_EQ(flags, 0xEu) << s.command;
      EXPECT_EQ(SquareBits(u) & 0x1100, 0x1100) << s.command;
      EXPECT_EQ(PathGetUnitSize(u), 1) << s.command;
      EXPECT_EQ(PathGetBlockMask(static_cast<UnitPath*>(u->hPath)), 0x3C01) << s.command;
    }
  }
  // Another family's skill command leaves it where it stands.
  Unit* other = OfFamily(301, 7, -3);
  ASSERT_NE(other, nullptr);
  Command(other, 12, {m_x, m_y});
  EXPECT_EQ(other->dwFlags & 0xE, 0xEu);
}

TEST_F(ClientMonsterFamily, ShatteredPiecesFollowTheIceState) {
  MonStats2Record* row2 = DataTablesGetMonStats2Record(kHusk);
  ASSERT_NE(row2, nullptr);
  const u8 height = row2->nHeight;
  // The height sits in a shared row that the fixture does not save, so the test keeps the old
  // value and writes it back at its end.
  row2->nHeight = 2;
  // Only state 184 without state 1 gives the ice pieces 427 and 426. Once state 1 is set as well,
  // the ordinary 273 and 275 come back.
  struct Case {
    bool ice, frozen;
    std::vector<i32> pieces;
  } cases[] = {
      {true, false, {427, 426}},
      {true, true, {273, 275}},
      {false, false, {273, 275}},
  };
  u32 id = 400;
  for (const Case& c : cases) {
    Unit* u = OfFamily(id++, 7);
    ASSERT_NE(u, nullptr);
    UnitSetState(u, 184, c.ice);
    UnitSetState(u, 1, c.frozen);
    const size_t before = MissileList().size();
    MonsterClientShatter(u);
    EXPECT_EQ(MissileList().size(), before + 2);
    for (i32 m : c.pieces) {
      const std::vector<Unit*> all = MissilesOf(m);
      // Counts only the pieces this monster owns. The last two cases make the same two rows, so
      // pieces of the earlier monster may still be in the list.
      EXPECT_EQ(std::count_if(all.begin(), all.end(), [u](Unit* piece) { return UnitGetOwnerUnit(piece) == u; }), 1)
          << "ice " << c.ice << " frozen " << c.frozen << " piece " << m;
    }
  }
  row2->nHeight = height;
}

TEST_F(ClientMonsterFamily, TheVolleyFamilyRingsTheAimPointFromItsOwnSeed) {
  Still(Plain(90));
  // The second index is the difficulty: family 63 fires 4 shots at difficulty 0 and 2 at
  // difficulty 1. Family 64 fires none, although it reads the same row.
  m_row->nAiParam[2][0] = 4;
  m_row->nAiParam[2][1] = 2;
  struct Case {
    i32 family;
    u32 difficulty;
    i32 shots;
  } cases[] = {{63, 0, 4}, {63, 1, 2}, {64, 0, 0}};
  u32 id = 500;
  const i32 tx = m_x + 6, ty = m_y;
  for (const Case& c : cases) {
    ClientSetDifficulty(c.difficulty);
    Unit* u = OfFamily(id++, c.family);
    ASSERT_NE(u, nullptr);
    const i32 before = Count(90);
    MonsterClientFireVolley(u, 90, tx, ty);
    EXPECT_EQ(Count(90) - before, c.shots) << c.family << " at " << c.difficulty;
    std::vector<std::pair<i32, i32>> aims;
    for (Unit* m : MissilesOf(90)) {
      // The second monster's check would otherwise also pick up the four shots of the first.
      if (UnitGetOwnerUnit(m) != u) continue;
      auto* path = static_cast<UnitPath*>(m->hPath);
      const i32 dx = PathGetTargetX(path) - tx, dy = PathGetTargetY(path) - ty;
      // Each shot aims 5 squares off on both axes, so the targets are the four corners around the
      // aim point, such as (tx + 5, ty - 5).
      EXPECT_EQ(std::abs(dx), 5);
      EXPECT_EQ(std::abs(dy), 5);
      aims.emplace_back(dx, dy);
    }
    // The other side rolls the same shots for the same shooter.
    MonsterVolleyShot shots[MONSTER_VOLLEY_MAX_SHOTS];
    // The unit id is the seed. Rolling again from the same id and count must give the same
    // offsets, which is what lets two sides agree without sending them.
    const i32 n = MonsterVolleyOffsets(u->dwUnitId, c.shots, shots);
    std::vector<std::pair<i32, i32>> expect;
    for (i32 i = 0; i < n; ++i) expect.emplace_back(shots[i].dx, shots[i].dy);
    // The missile list need not be in firing order, so both sides are sorted and compared as plain
    // collections.
    std::sort(aims.begin(), aims.end());
    std::sort(expect.begin(), expect.end());
    EXPECT_EQ(aims, expect);
  }
  ClientSetDifficulty(0);
  // The signs flip by the rolls: a long volley reaches all four corners.
  MonsterVolleyShot shots[MONSTER_VOLLEY_MAX_SHOTS];
  // A request for 100 shots is cut to the array's size. The ASSERT matters for the loop below,
  // which reads the whole array and needs every entry filled.
  ASSERT_EQ(MonsterVolleyOffsets(77, 100, shots), MONSTER_VOLLEY_MAX_SHOTS);
  std::set<std::pair<i32, i32>> corners;
  for (const MonsterVolleyShot& s : shots) corners.insert({s.dx, s.dy});
  EXPECT_EQ(corners.size(), 4u);
  EXPECT_EQ(MonsterVolleyOffsets(77, 0, shots), 0);
}

TEST_F(ClientMonsterFamily, ClassHooksAtSetUp) {
  for (i32 row : {392, 613, 406, 410, 415, 418, 421}) Still(Plain(row));
  struct Case {
    u32 classId;
    std::vector<i32> missiles;  // one of these is made
    bool lifted, facesPlayer, tiedBothWays;
  } cases[] = {
      {157, {}, true, false, false},  {319, {}, true, false, false},
      {331, {}, false, true, false},  {413, {392}, false, false, false},
      {570, {613}, false, false, false}, {498, {406, 410, 415, 418, 421}, false, false, true},
      {1, {}, false, false, false},
  };
  u32 id = 600;
  for (const Case& c : cases) {
    Unit* u = OfFamily(id++, 7, 4);
    ASSERT_NE(u, nullptr);
    const auto before = Missiles();
    // The hook is told the class directly while the unit itself stays a husk, so no table data for
    // these classes is needed.
    MonsterClientClassInitHook(u, c.classId);
    const auto after = Missiles();
    i32 made = 0;
    for (const auto& [row, n] : after) {
      // A row that was not there before counts as 0, so a first missile of its kind is seen as
      // new.
      const i32 was = before.count(row) ? before.at(row) : 0;
      if (n == was) continue;
      made += n - was;
      EXPECT_NE(std::find(c.missiles.begin(), c.missiles.end(), row), c.missiles.end()) << c.classId << " made " << row;
      for (Unit* m : MissilesOf(row)) {
        if (UnitGetOwnerUnit(m) != u) continue;
        // For class 498 the link runs both ways: the missile belongs to the monster and the
        // monster names the missile as its owner. The owner missile's hit relies on the second
        // link.
        if (c.tiedBothWays) {
          EXPECT_EQ(UnitGetOwnerUnit(u), m) << c.classId;
          EXPECT_NE(m->dwFlagsEx & UNIT_FLAGEX_HIDDEN, 0u) << c.classId;
        }
      }
    }
    EXPECT_EQ(made, c.missiles.empty() ? 0 : 1) << c.classId;
    auto* path = static_cast<UnitPath*>(u->hPath);
    // Lifted is the same pair of values the burrower has under ground: size 5 and an empty block
    // mask.
    EXPECT_EQ(PathGetUnitSize(u) == 5 && PathGetBlockMask(path) == 0, c.lifted) << c.classId;
    EXPECT_EQ(PathGetTargetUnit(path) == m_player, c.facesPlayer) << c.classId;
  }
  // Class 344 takes its facing from the controlled player's seed.
  Unit* u = OfFamily(id++, 7, 4);
  ASSERT_NE(u, nullptr);
  // A copy is stepped ahead to foretell the roll. The hook steps the player's own seed once, so
  // the two agree only if the copy is taken before the call.
  SeedRecord seed = m_player->tSeed;
  SeedStep(&seed);
  MonsterClientClassInitHook(u, 344);
  // The low six bits of the roll give a facing from 0 to 63; a low word of 0x1234, for example,
  // gives 0x34, which is 52.
  EXPECT_EQ(PathGetDirection(static_cast<UnitPath*>(u->hPath)), seed.dwLow & 0x3F);
  EXPECT_EQ(m_player->tSeed.dwLow, seed.dwLow);
}

TEST_F(ClientMonsterFamily, TheOwnerMissilesHitBurstsItOnlyForAMissileOwner) {
  // The same five rows that class 498 may make at set-up; the random effect below is expected to
  // be one of them.
  for (i32 row : {406, 410, 415, 418, 421}) Still(Plain(row));
  Unit* u = OfFamily(700, 497);
  ASSERT_NE(u, nullptr);
  // No owner, then a player owner: nothing to run, nothing made or lost.
  const auto none = Missiles();
  MonsterClientRunOwnerMissileHit(u);
  // A player is a valid owner but no missile, so the hit must leave both the player and the
  // missile counts alone.
  UnitSetOwnerRef(u, m_player);
  MonsterClientRunOwnerMissileHit(u);
  EXPECT_EQ(Missiles(), none);
  MonsterClientRunOwnerMissileHit(nullptr);

  // Replaces the player as owner with the new effect, which turns the same call from one that does
  // nothing into one that bursts the missile.
  MonsterClientSpawnRandomEffect(u);
  Unit* effect = UnitGetOwnerUnit(u);
  ASSERT_NE(effect, nullptr);
  ASSERT_EQ(effect->eType, static_cast<u32>(UNIT_MISSILE));
  // Kept from before the hit, since the effect may be gone afterwards and must not be read then.
  const u32 effectId = effect->dwUnitId;
  ASSERT_TRUE(Alive(effect, effectId));
  MonsterClientRunOwnerMissileHit(u);
  EXPECT_FALSE(Alive(effect, effectId)) << "the effect bursts and goes";
}

}  // namespace
