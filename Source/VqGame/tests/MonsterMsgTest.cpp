// What a client hears about a monster: the message each mode sends, with
// and without a target, the standing message, a walk along a path that
// aims at a unit, the speed carried in 16 bits and the hit message.
#include <gtest/gtest.h>

#include "TableKeep.h"
#include "UnitMsgKit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterMsg.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "Tessel/KBytes.h"

namespace {

// A mode, the message it sends, its size and its action code.
struct ModeCase {
  // Written straight into the monster's dwMode before the message is sent.
  u32 mode;
  u8 id;
  // The length of the whole message, id byte included.
  u32 size;
  // Compared with byte 5, just after the id byte and the four bytes of the unit id.
  u8 action;
};

// Fixture with one plain monster on a town square and a client viewing its room; each test reads
// back what that client was sent.
class MonsterMsg : public srvtest::UnitMsgKit {
 protected:
  void SetUp() override {
    UnitMsgKit::SetUp();
    const i32 cls = PlainMonsterClass();
    ASSERT_GE(cls, 0);
    i32 x = 0, y = 0;
    GameRoom* room = nullptr;
    // The square counter moves on with each use, so a later call asks for a different square.
    ASSERT_TRUE(m_world->TownSquare(m_square++, &x, &y, &room));
    m_monster = SUnitCreate(m_game, UNIT_MONSTER, cls, x, y, room, SUNIT_CREATE_PLACE, 1, 0);
    ASSERT_NE(m_monster, nullptr);
    m_clients[0]->pViewRoom = room;
    // Throws away whatever creating the monster queued, since One() expects exactly one message.
    Sent(0);
  }
  std::vector<u8> One() {
    auto all = Sent(0);
    EXPECT_EQ(all.size(), 1u);
    // A missing message is recorded as a failure and returned as an empty vector, so the caller's
    // size ASSERT stops the test before any byte is read.
    return all.empty() ? std::vector<u8>{} : all[0];
  }
  Unit* m_monster = nullptr;
};

TEST(MonsterMsgSpeed, TheSpeedIsClampedTo16Bits) {
  // A bare cast to 16 bits would turn 40000 into -25536 and send the monster backwards. Both
  // limits and a small value must come through unchanged.
  const i32 cases[][2] = {{40000, 32767}, {-40000, -32768}, {32767, 32767}, {-32768, -32768}, {75, 75}};
  for (const auto& c : cases) EXPECT_EQ(MonsterMsgSpeed(c[0]), c[1]) << c[0];
}

// The path has no target unit here, which is what selects the point form of each message.
TEST_F(MonsterMsg, EveryModeSendsItsMessageToAPoint) {
  const ModeCase cases[] = {{0, 0x69, 12, 8},   {2, 0x67, 16, 1},   {3, 0x69, 12, 6},   {4, 0x6B, 16, 11},
               {5, 0x6B, 16, 17},  {6, 0x69, 12, 18},  {7, 0x6B, 16, 4},   {8, 0x6B, 16, 12},
               {9, 0x6B, 16, 14},  {10, 0x6B, 16, 26}, {11, 0x6B, 16, 28}, {12, 0x69, 12, 9},
               {13, 0x67, 16, 20}, {15, 0x67, 16, 23}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    m_monster->dwMode = c.mode;
    MonsterSendModeMessage(m_game, m_monster, m_clients[0]);
    const std::vector<u8> m = One();
    ASSERT_EQ(m.size(), c.size);
    EXPECT_EQ(m[0], c.id);
    EXPECT_EQ(KLoad32(m.data() + 1), m_monster->dwUnitId);
    EXPECT_EQ(m[5], c.action);
  }
  m_monster->dwMode = 1;
}

TEST_F(MonsterMsg, AnAimedModeNamesItsTargetUnit) {
  auto* path = static_cast<UnitPath*>(m_monster->hPath);
  PathSetTargetUnit(path, m_players[0]);
  // With a target, modes 4, 6 and 2 switch to another id than in the point test, while mode 3
  // keeps 0x69 and names no unit.
  const ModeCase cases[] = {{4, 0x6C, 16, 10}, {6, 0x6A, 12, 18}, {2, 0x68, 21, 0}, {3, 0x69, 12, 6}};
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    m_monster->dwMode = c.mode;
    MonsterSendModeMessage(m_game, m_monster, m_clients[0]);
    const std::vector<u8> m = One();
    ASSERT_EQ(m.size(), c.size);
    EXPECT_EQ(m[0], c.id);
    EXPECT_EQ(m[5], c.action);
    // The target's id sits at a different offset in each form: byte 7 in 0x6C and 0x6A, byte 11 in
    // the longer 0x68.
    if (c.id == 0x6C || c.id == 0x6A) EXPECT_EQ(KLoad32(m.data() + 7), m_players[0]->dwUnitId);
    if (c.id == 0x68) EXPECT_EQ(KLoad32(m.data() + 11), m_players[0]->dwUnitId);
  }
  // A walk along a path of type 5 goes as a walk to a point of kind 1.
  PathSetType(path, 5);
  m_monster->dwMode = 2;
  // Above the 16-bit limit on purpose, so the message must carry 32767. The target is still set,
  // so only the path type can turn 0x68 into 0x67.
  StatsSetUnitStat(m_monster, 67, 40000, 0);
  MonsterSendModeMessage(m_game, m_monster, m_clients[0]);
  const std::vector<u8> m = One();
  ASSERT_EQ(m.size(), 16u);
  EXPECT_EQ(m[0], 0x67);
  EXPECT_EQ(m[12], 1);
  EXPECT_EQ(static_cast<i16>(KLoad16(m.data() + 13)), 32767);
  // The target is cleared and the mode put back before the fixture is torn down.
  PathSetTargetUnit(path, nullptr);
  m_monster->dwMode = 1;
}

TEST_F(MonsterMsg, AStandingMonsterSendsTenBytesAndCountsThem) {
  // Read before sending, because stat 328 goes up by one with the standing message.
  const i32 before = StatsGetUnitBaseStat(m_monster, 328, 0);
  MonsterSendModeMessage(m_game, m_monster, m_clients[0]);
  const std::vector<u8> m = One();
  ASSERT_EQ(m.size(), 10u);
  EXPECT_EQ(m[0], 0x6D);
  EXPECT_EQ(KLoad16(m.data() + 5), UnitGetX(m_monster));
  EXPECT_EQ(KLoad16(m.data() + 7), UnitGetY(m_monster));
  EXPECT_EQ(m[9], 128);
  EXPECT_EQ(StatsGetUnitBaseStat(m_monster, 328, 0), before + 1);
}

TEST_F(MonsterMsg, AHitSendsTheLifeFractionLessOne) {
  const i32 max = StatsGetUnitBaseStat(m_monster, 7, 0);
  // The life fraction is measured against this maximum, so a zero would leave the test without
  // meaning.
  ASSERT_GT(max, 0);
  StatsSetUnitStat(m_monster, 6, max / 2, 0);
  MonsterMsgSendHit(m_monster, m_clients[0]);
  const std::vector<u8> m = One();
  ASSERT_EQ(m.size(), 9u);
  EXPECT_EQ(m[0], 0x0C);
  EXPECT_EQ(m[1], UNIT_MONSTER);
  EXPECT_EQ(m[6], 19);
  EXPECT_EQ(m[8], MonsterGetLifeFraction(m_monster) - 1);
  // The stat keeps the full fraction while the message carries one less: a fraction of 64 is sent
  // as 63 and stored as 64.
  EXPECT_EQ(StatsGetUnitBaseStat(m_monster, 352, 0), MonsterGetLifeFraction(m_monster));
}

}  // namespace
