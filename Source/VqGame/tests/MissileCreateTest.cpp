// Missile creation and the skill services that fire missiles: velocity,
// the aim rules, refusals, range and the frame budget, the nova and spread
// patterns, and the item cast that aims past its target point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "DamageKit.h"
#include "PlayerClientKit.h"
#include "SkillScript.h"
#include "TableKeep.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/PLAYER/PlrIntro.h"
#include "VqGame/UNIT/SUnit.h"
#include "Tessel/KBytes.h"
#include "net/SRC/VqNet.h"

namespace {

// Creates missiles directly, through the skill services and through script commands, then reads
// back their paths, frames, levels and intro messages. Most cases take the server missile of this
// one skill, so the expected numbers rest on that row's values. The fixture walks the game's
// missile table to count and inspect what was made, and fills creation parameters for an owner's
// square. Cases that alter the shared missile row put the fields under Keep before they write to
// them.
constexpr i32 kSrvBolt = 180;  // its server missile is the kit's firebolt (Vel 10, VelLev 5)

// Shared fixture for the creation tests: it finds the missile row through the skill, reaches a
// missile's path, and lists or clears the missiles of the game. Since the row number is looked up
// at each use, the tests don't depend on its position in the table.
class MissileKit : public srvtest::SessionKit<vqsrv::SkillSession> {
 protected:
  static i32 Firebolt() { return DataTablesGetSkillsRecord(kSrvBolt)->nSrvmissile; }
  static UnitPath* PathOf(Unit* m) { return static_cast<UnitPath*>(m->hPath); }
  // Every missile of the game.
  std::vector<Unit*> Missiles() {
    std::vector<Unit*> out;
    Unit** table = SUnitGetTable(Game(), UNIT_MISSILE);
    // Missiles are chained in hash buckets, so each bucket is followed to its end. The resulting
    // order is that of the hash, not of creation, so a caller that compares several missiles has
    // to sort.
    for (u32 b = 0; b < GAME_UNIT_BUCKETS; ++b)
      for (Unit* u = table[b]; u; u = SUnitGetNextInHash(u)) out.push_back(u);
    return out;
  }
  void RemoveMissiles() { MissilesRemoveAll(Game()); }
  // Fills a request that starts on the owner's square. dx and dy are offsets from that start, not
  // map squares, because of the target offset flag; velocity and range come from the row until a
  // test adds their flags.
  MissileCreateParams At(Unit* owner, i32 missile, i32 dx, i32 dy) {
    MissileCreateParams p{};
    p.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET;
    p.hOwner = owner;
    p.nMissile = missile;
    p.nX = UnitGetX(owner);
    p.nY = UnitGetY(owner);
    p.nTargetX = dx;
    p.nTargetY = dy;
    p.nSkillLevel = 1;
    return p;
  }
};

using MissileCreate = MissileKit;

TEST_F(MissileCreate, VelocityComesFromTheRowTheLevelAndThreeQuarters) {
  Lines({"new P player 1"});
  Unit* p = U("P");
  const struct {
    i32 level;
    u32 flags;
    i32 velocity, want;
  } cases[] = {
      {5, 0, 0, 2496},                                                      // (25 / 8 + 10) * 256 * 3 / 4
      {1, 0, 0, 1920},                                                      // (5 / 8 + 10) * 256 * 3 / 4
      {1, MISSILE_CREATE_VELOCITY, 4, 768},                                 // an override in squares
      {1, MISSILE_CREATE_VELOCITY | MISSILE_CREATE_RAW_VELOCITY, 400, 300},  // already in 1/256
  };
  for (const auto& c : cases) {
    MissileCreateParams m = At(p, Firebolt(), 10, 0);
    m.nSkillLevel = c.level;
    m.dwFlags |= c.flags;
    // The velocity is filled in for every case, but the first two carry no velocity flag, so their
    // 0 must be ignored and the row's speed used.
    m.nVelocity = c.velocity;
    Unit* missile = MissilesCreateMissile(Game(), &m);
    ASSERT_NE(missile, nullptr) << c.level;
    // At level 5 the division gives 25 / 8 = 3, so 13 * 256 * 3 / 4 = 2496. At level 1 it gives 5
    // / 8 = 0 and the level adds nothing. An override of 4 squares becomes 1024 and then 768,
    // while the raw 400 skips the factor 256 and becomes 300.
    EXPECT_EQ(PathGetVelocity(PathOf(missile)), c.want) << c.level << " " << c.flags;
    EXPECT_EQ(MissileGetLevel(missile), c.level);
    EXPECT_EQ(missile->dwOwnerId, p->dwUnitId);
  }
}

TEST_F(MissileCreate, TheAimMustLieWithinAHundredSquaresAndNeverOnTheStart) {
  Lines({"new P player 1"});
  Unit* p = U("P");
  const i32 x = UnitGetX(p), y = UnitGetY(p);
  // The limit is tested for each axis on its own and 100 is already too far: (-99, 99) is accepted
  // although its straight distance is about 140.
  const struct {
    i32 dx, dy;
    bool made;
  } cases[] = {{100, 0, false}, {0, -100, false}, {99, 0, true}, {-99, 99, true}, {0, 0, true}};
  for (const auto& c : cases) {
    MissileCreateParams m = At(p, Firebolt(), c.dx, c.dy);
    Unit* missile = MissilesCreateMissile(Game(), &m);
    EXPECT_EQ(missile != nullptr, c.made) << c.dx << " " << c.dy;
    if (!missile) continue;
    // An aim on the start square would give no direction, so it is moved by one square on both
    // axes: an offset of (0, 0) ends up as (1, 1).
    const bool onStart = c.dx == 0 && c.dy == 0;
    EXPECT_EQ(PathGetTargetX(PathOf(missile)), x + c.dx + (onStart ? 1 : 0));
    EXPECT_EQ(PathGetTargetY(PathOf(missile)), y + c.dy + (onStart ? 1 : 0));
  }
  // The three are the offsets (99, 0), (-99, 99) and (0, 0). No frame has run, so none of them can
  // have ended yet.
  EXPECT_EQ(Missiles().size(), 3u) << "refusals leave nothing behind";
}

TEST_F(MissileCreate, RefusalsAndTheFrameBudget) {
  Lines({"new P player 1", "new M monster 0"});
  Unit* p = U("P");
  // Rows count from 0, so the number of missiles is itself the first index past the end.
  MissileCreateParams m = At(p, sgptDataTables->nNumMissiles, 5, 0);
  EXPECT_EQ(MissilesCreateMissile(Game(), &m), nullptr) << "a row past the table";
  m = At(p, -1, 5, 0);
  EXPECT_EQ(MissilesCreateMissile(Game(), &m), nullptr);
  m = At(p, Firebolt(), 5, 0);
  m.hOwner = nullptr;
  EXPECT_EQ(MissilesCreateMissile(Game(), &m), nullptr);
  // Without the at-point flag the start no longer comes from nX and nY. The owner is put back
  // afterwards so that the missing origin is the only reason left for a refusal.
  m.dwFlags = 0;  // from the origin, which is missing
  m.hOwner = p;
  EXPECT_EQ(MissilesCreateMissile(Game(), &m), nullptr);
  // A monster owner works as a player does.
  m = At(U("M"), Firebolt(), 5, 0);
  EXPECT_NE(MissilesCreateMissile(Game(), &m), nullptr);
  RemoveMissiles();
  EXPECT_TRUE(Missiles().empty());
  // Range: "Range" + "LevRange" x level, or the override, at most 32767.
  MissilesRecord* row = DataTablesGetMissileRecord(Firebolt());
  m = At(p, Firebolt(), 5, 0);
  m.dwFlags |= MISSILE_CREATE_RANGE;
  m.nRange = 70000;
  Unit* longest = MissilesCreateMissile(Game(), &m);
  ASSERT_NE(longest, nullptr);
  // The request of 70000 would not fit a signed 16-bit count, whose largest value is 32767; it is
  // cut to that and not refused.
  EXPECT_EQ(MissileGetTotalFrames(longest), 32767);
  RemoveMissiles();
  m = At(p, Firebolt(), 5, 0);
  m.nSkillLevel = 3;
  // Standing, so that it meets nothing while its frames run out.
  m.dwFlags |= MISSILE_CREATE_VELOCITY;
  m.nVelocity = 0;
  Unit* bolt = MissilesCreateMissile(Game(), &m);
  ASSERT_NE(bolt, nullptr);
  // The level of 3 was set on the request above, so the growth per level counts three times here.
  const i32 frames = row->nRange + row->nLevRange * 3;
  EXPECT_EQ(MissileGetTotalFrames(bolt), frames);
  // The id is kept because the unit is gone after the last frame; from then on it has to be looked
  // up and the old pointer must not be read.
  const u32 id = bolt->dwUnitId;
  // Stopping one frame short pins the lifetime exactly: still found after frames - 1 steps, gone
  // after one more.
  Lines({"frames " + std::to_string(frames - 1)});
  EXPECT_NE(SUnitFindUnit(Game(), UNIT_MISSILE, id), nullptr);
  Lines({"frames 1"});
  EXPECT_EQ(SUnitFindUnit(Game(), UNIT_MISSILE, id), nullptr) << "gone when its frames are spent";
}

TEST_F(MissileCreate, AStandingMissileIsNeitherNudgedNorHeldToTheAimRule) {
  Lines({"new P player 1"});
  MissilesRecord* row = DataTablesGetMissileRecord(Firebolt());
  srvtest::Keep<u8> vel(&row->nVel), lev(&row->nVelLev);
  // With base and growth both 0 the speed is 0 at any level, and this time it comes from the row
  // and not from an override flag.
  row->nVel = 0;
  row->nVelLev = 0;
  // An offset of 150 would be refused for a flying missile, as the hundred-square case shows.
  MissileCreateParams m = At(U("P"), Firebolt(), 150, 0);
  Unit* cloud = MissilesCreateMissile(Game(), &m);
  ASSERT_NE(cloud, nullptr);
  EXPECT_EQ(PathGetVelocity(PathOf(cloud)), 0);
  m = At(U("P"), Firebolt(), 0, 0);
  Unit* still = MissilesCreateMissile(Game(), &m);
  ASSERT_NE(still, nullptr);
  // The offset here is (0, 0). A flying missile would aim one square further, so the owner's own x
  // proves that there was no nudge.
  EXPECT_EQ(PathGetTargetX(PathOf(still)), UnitGetX(U("P")));
}

TEST_F(MissileCreate, ANovaFiresSixtyFourMissilesAlongItsTable) {
  Lines({"new P player 1"});
  Unit* p = U("P");
  const double pi = std::acos(-1.0);
  std::vector<std::pair<i32, i32>> want;
  for (i32 i = 0; i < SKILLS_NOVA_DIRECTIONS; ++i) {
    // The cast drops the fraction toward zero on both sides of the circle. Step 8 gives 21.2 and
    // becomes (21, 21), step 24 gives -21.2 and becomes -21, not -22. Rounding down or to the
    // nearest would break the match with the table.
    const std::pair<i32, i32> e{static_cast<i32>(30 * std::cos(2 * pi * i / 64)),
                                static_cast<i32>(30 * std::sin(2 * pi * i / 64))};
    i32 dx = 0, dy = 0;
    SkillsGetNovaOffset(i, &dx, &dy);
    EXPECT_EQ(std::make_pair(dx, dy), e) << i;
    want.push_back(e);
  }
  EXPECT_NE(SkillsFireNova(Game(), p, p, Firebolt(), kSrvBolt, 1, 0), nullptr);
  std::vector<std::pair<i32, i32>> got;
  for (Unit* m : Missiles())
    got.emplace_back(PathGetTargetX(PathOf(m)) - UnitGetX(p), PathGetTargetY(PathOf(m)) - UnitGetY(p));
  // The missiles come back in hash order, so both lists are sorted before they are compared.
  // Repeated offsets are kept, which makes the comparison check the number of missiles as well.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
}

TEST_F(MissileCreate, ASpreadFollowsItsRingsAndIsCutAtForty) {
  Lines({"new P player 1"});
  Unit* p = U("P");
  // The number made can exceed the number asked for: 11 gives 13 and 40 gives 42. Since 41 also
  // gives 42, the cut applies to the request and not to the result.
  const struct {
    i32 count, made;
  } cases[] = {{1, 1}, {10, 10}, {11, 13}, {40, 42}, {41, 42}, {0, 0}};
  for (const auto& c : cases) {
    // Each case counts every missile in the game, so those of the case before have to go first.
    RemoveMissiles();
    MissileCreateParams m = At(p, Firebolt(), 0, 0);
    EXPECT_EQ(SkillsSpreadMissiles(Game(), c.count, &m), c.made) << c.count;
    EXPECT_EQ(Missiles().size(), static_cast<size_t>(c.made)) << c.count;
    if (c.count == 1) {
      ASSERT_EQ(Missiles().size(), 1u);
      Unit* only = Missiles()[0];
      EXPECT_EQ(PathGetTargetX(PathOf(only)) - UnitGetX(p), 14);
      EXPECT_EQ(PathGetTargetY(PathOf(only)) - UnitGetY(p), -14);
    }
  }
}

TEST_F(MissileCreate, FiringServicesAimAtTheTargetPointAndRespectTheirLimits) {
  Lines({"new P player 1", "new M monster 0"});
  Unit* p = U("P");
  // The monster only supplies a target square away from the player; the calls below pass its
  // coordinates, not the unit.
  Unit* m = U("M");
  // No target point: nothing.
  EXPECT_EQ(SkillsFireMissileToTarget(Game(), Firebolt(), p, kSrvBolt, 1, 0, 0, 0, 0, 0), nullptr);
  Unit* to = SkillsFireMissileToTarget(Game(), Firebolt(), p, kSrvBolt, 1, 0, 0, UnitGetX(m), UnitGetY(m), 0);
  ASSERT_NE(to, nullptr);
  EXPECT_EQ(MissileGetSkill(to), kSrvBolt);
  EXPECT_EQ(PathGetTargetX(PathOf(to)), UnitGetX(m));
  // A point 101 squares away is refused; a nearer one stands the missile there.
  EXPECT_EQ(SkillsFireMissile(Game(), p, kSrvBolt, 1, Firebolt(), UnitGetX(p) + 101, UnitGetY(p)), nullptr);
  Unit* at = SkillsFireMissile(Game(), p, kSrvBolt, 1, Firebolt(), UnitGetX(m), UnitGetY(m));
  ASSERT_NE(at, nullptr);
  // This service places the missile on the given point, while SkillsFireMissileToTarget above only
  // aims at it.
  EXPECT_EQ(UnitGetX(at), UnitGetX(m));
  // Taking ammunition without any: nothing.
  EXPECT_EQ(SkillsFireMissileToTarget(Game(), Firebolt(), p, kSrvBolt, 1, 0, 0, UnitGetX(m), UnitGetY(m), 1), nullptr);
}

TEST_F(MissileCreate, FromAnItemTheMissileAimsPastTheTargetPoint) {
  Lines({"new P player 1", "new M monster 0", "skill P 180 1"});
  Unit* p = U("P");
  Unit* m = U("M");
  // The script line below names no point, so the target has to be set on the unit before the skill
  // is done.
  UnitSetTargetUnit(p, m);
  ASSERT_EQ(Field(Run("do P 180 1 owned 1 from 1"), "do"), 1);
  ASSERT_EQ(Missiles().size(), 1u);
  Unit* missile = Missiles()[0];
  const i32 tx = UnitGetX(m), ty = UnitGetY(m);
  EXPECT_EQ(UnitGetX(missile), tx) << "it starts at the target point";
  EXPECT_EQ(UnitGetY(missile), ty);
  // The aim is the caster's square mirrored through the target. With the caster at x 10 and the
  // target at 14, the missile starts at 14 and aims at 2 * 14 - 10 = 18, so it flies on in the
  // same direction.
  EXPECT_EQ(PathGetTargetX(PathOf(missile)), 2 * tx - UnitGetX(p));
  EXPECT_EQ(PathGetTargetY(PathOf(missile)), 2 * ty - UnitGetY(p));
  // Not from an item: from the unit toward its target point.
  RemoveMissiles();
  ASSERT_EQ(Field(Run("do P 180 1 owned 1"), "do"), 1);
  ASSERT_EQ(Missiles().size(), 1u);
  EXPECT_EQ(UnitGetX(Missiles()[0]), UnitGetX(p));
  EXPECT_EQ(PathGetTargetX(PathOf(Missiles()[0])), tx);
}

TEST_F(MissileCreate, TheSkillsCommandFiresNovasAndSpreads) {
  Lines({"new P player 1"});
  Unit* p = U("P");
  const std::string bolt = std::to_string(Firebolt());
  const std::string x = std::to_string(UnitGetX(p)), y = std::to_string(UnitGetY(p));
  const struct {
    std::string line, want;  // want: the answer, or a word it holds
  } cases[] = {
      {"fire P " + bolt + " offset 10 0 level 5", "vel 2496"},
      {"fire P " + bolt + " offset 100 0", "refused"},
      {"fire P " + bolt + " offset 0 -99", "row " + bolt},
      {"fire P " + bolt, "aim " + std::to_string(UnitGetX(p) + 1) + " " + std::to_string(UnitGetY(p) + 1)},
      {"fire P " + bolt + " at " + x + " " + y + " aim 1 1", "refused"},
      {"fire P 60000", "refused"},
      {"fire P " + bolt + " offset 5", "error"},
      {"fire Z " + bolt, "error"},
      {"spread P " + bolt + " 1", "missiles 1\noffset 14 -14"},
      {"spread P " + bolt + " 41", "missiles 42"},
      {"nova P " + bolt, "missiles 64\noffset 30 0"},
  };
  for (const auto& c : cases) {
    const std::string answer = Run(c.line);
    // A search for part of the answer lets a case name just the words it cares about. Where the
    // count is followed by a line break, as in the spread of 1, it cannot match a longer number
    // such as 10.
    EXPECT_NE(answer.find(c.want), std::string::npos) << c.line << ": " << answer;
  }
}

// A new missile is shown at once to the clients that see its room: the
// frame's end would clear its placement's room mark before its first step.
TEST_F(MissileCreate, ANewMissileIsShownToTheClientsThatSeeItsRoom) {
  Lines({"new P player 1", "new Q player 1"});
  Unit* p = U("P");
  MissilesRecord* row = DataTablesGetMissileRecord(Firebolt());
  srvtest::Keep<u32> flags(&row->dwFlags);
  ClientRecord* client = SUnitGetClient(U("Q"));
  ASSERT_NE(client, nullptr);
  // The same creation runs with the flag set and then cleared, so the flag alone accounts for the
  // difference between one intro and none.
  for (const bool send : {true, false}) {
    row->dwFlags = send ? row->dwFlags | MISSILE_CLIENT_SEND : row->dwFlags & ~MISSILE_CLIENT_SEND;
    // Empties the client's queue, so that messages from joining or from the pass before are not
    // counted.
    srvtest::TakeQueuedMessages(client);
    MissileCreateParams m = At(p, Firebolt(), 20, 5);
    ASSERT_NE(MissilesCreateMissile(Game(), &m), nullptr);
    i32 intros = 0;
    // Creation may queue other messages too, so only those whose first byte is the intro id count.
    // The test for an empty message has to come before that byte is read.
    for (const std::vector<u8>& b : srvtest::TakeQueuedMessages(client))
      if (!b.empty() && b[0] == MISSILES_INTRO_ID) {
        ++intros;
        EXPECT_EQ(KLoad16(b.data() + 5), static_cast<u16>(Firebolt()));
        EXPECT_EQ(KLoad32(b.data() + 15), static_cast<u32>(UnitGetX(p) + 20)) << "with its target";
      }
    EXPECT_EQ(intros, send ? 1 : 0) << (send ? "a ClientSend row" : "a row without ClientSend");
  }
}

TEST_F(MissileCreate, AClientSendMissileIsIntroducedWithItsOwnerAndFrames) {
  Lines({"new P player 1", "new Q player 1"});
  Unit* p = U("P");
  MissilesRecord* row = DataTablesGetMissileRecord(Firebolt());
  srvtest::Keep<u32> flags(&row->dwFlags);
  ClientRecord* client = SUnitGetClient(U("Q"));
  ASSERT_NE(client, nullptr);
  auto sent = [&]() { return srvtest::TakeQueuedMessages(client); };
  MissileCreateParams m = At(p, Firebolt(), 20, 5);
  m.nSkillLevel = 4;
  Unit* bolt = MissilesCreateMissile(Game(), &m);
  ASSERT_NE(bolt, nullptr);
  // Creating the bolt may itself have queued an intro; it is thrown away here so that the checks
  // below see only the explicit sends.
  sent();
  row->dwFlags &= ~MISSILE_CLIENT_SEND;
  SUnitSendToClient(Game(), bolt, client);
  EXPECT_TRUE(sent().empty()) << "only rows with ClientSend";
  row->dwFlags |= MISSILE_CLIENT_SEND;
  SUnitSendToClient(Game(), bolt, client);
  const auto msgs = sent();
  ASSERT_EQ(msgs.size(), 1u);
  const std::vector<u8>& b = msgs[0];
  // This has to stop the test on a mismatch, since the reads below go up to byte 31.
  ASSERT_EQ(b.size(), MISSILES_INTRO_SIZE) << "the size table agrees";
  EXPECT_EQ(b[0], MISSILES_INTRO_ID);
  // The fields follow each other without padding: a one-byte id, four bytes that are 0 here, the
  // row in two bytes at 5, then start and target as four 32-bit squares from 7 to 22. They are
  // read by byte offset because several are not aligned.
  EXPECT_EQ(KLoad32(b.data() + 1), 0u);
  EXPECT_EQ(KLoad16(b.data() + 5), static_cast<u16>(Firebolt()));
  EXPECT_EQ(KLoad32(b.data() + 7), static_cast<u32>(UnitGetX(p)));
  EXPECT_EQ(KLoad32(b.data() + 11), static_cast<u32>(UnitGetY(p)));
  EXPECT_EQ(KLoad32(b.data() + 15), static_cast<u32>(UnitGetX(p) + 20));
  EXPECT_EQ(KLoad32(b.data() + 19), static_cast<u32>(UnitGetY(p) + 5));
  // Frames, owner type, owner id and level follow from byte 23; the level is the 4 set on the
  // request, so a default of 1 would show.
  EXPECT_EQ(KLoad16(b.data() + 23), static_cast<u16>(MissileGetCurrentFrame(bolt)));
  EXPECT_EQ(b[25], UNIT_PLAYER);
  EXPECT_EQ(KLoad32(b.data() + 26), p->dwUnitId);
  EXPECT_EQ(b[30], 4);
  EXPECT_EQ(b[31], 0);
}

}  // namespace
