// The kill log in a player's data: counts, the seen mark, the cap, clearing;
// the component bytes and the switched-off transform entry.
#include <gtest/gtest.h>

#include "VqCommon/DATATBLS/TransformTbls.h"
#include "VqCommon/Monsters/MonsterKillsLog.h"
#include "VqCommon/UNITS/Units.h"
#include "VqTest.h"

namespace {

// Tests the kill log, which keeps one word per monster class in the player's data, with the kill
// count and the seen mark sharing that word. The tests change it through the KillLog calls and use
// Word to preset or inspect the raw value. SetUp allocates the unit and then its player data,
// which all the log calls need, and TearDown releases them in reverse.
class KillLog : public testing::Test {
 protected:
  void SetUp() override {
    m_player = UnitAlloc(nullptr, UNIT_PLAYER, __FILE__, __LINE__);
    PlayerDataAlloc(m_player, __FILE__, __LINE__);
  }
  void TearDown() override {
    // Goes before UnitFree because the data is reached through the unit.
    PlayerDataFree(nullptr, m_player, __FILE__, __LINE__);
    UnitFree(m_player, __FILE__, __LINE__);
  }
  u32& Word(i32 eType) { return UnitGetPlayerData(m_player)->adwKillLog[eType]; }
  vqtest::TempRoot m_root;
  Unit* m_player = nullptr;
};

// Each case presets the raw word, marks, then kills. At the cap a further kill must leave the
// count alone and not spill into the seen bits.
TEST_F(KillLog, CountsAndTheSeenMarkKeepApart) {
  struct Case {
    const char* what;
    u32 before;
    int seen;   // marks before the kills
    int kills;
    u32 count;
    i32 isSeen;
  };
  const Case cases[] = {
      {"seen, never killed", 0, 1, 0, 0, 1},
      {"killed, never marked", 0, 0, 3, 3, 0},
      {"marked then killed", 0, 1, 2, 2, 1},
      {"at the cap", KILL_LOG_MAX_KILLS, 0, 1, KILL_LOG_MAX_KILLS, 0},
      {"at the cap and seen", KILL_LOG_MAX_KILLS | KILL_LOG_SEEN_MASK, 0, 5, KILL_LOG_MAX_KILLS, 1},
      {"one flag bit set", 0x10000000u | 7, 0, 1, 8, 1},
  };
  for (const Case& c : cases) {
    Word(5) = c.before;
    for (int i = 0; i < c.seen; ++i) EXPECT_EQ(KillLogMarkSeen(m_player, 5), UnitGetPlayerData(m_player));
    for (int i = 0; i < c.kills; ++i) EXPECT_EQ(KillLogAddKill(m_player, 5), UnitGetPlayerData(m_player));
    EXPECT_EQ(KillLogGetKills(m_player, 5), c.count) << c.what;
    EXPECT_EQ(KillLogIsSeen(m_player, 5), c.isSeen) << c.what;
    // Checks the raw bits, as KillLogIsSeen tells only yes or no. A kill must keep them as they
    // were: the word 0x10000007 becomes 0x10000008, and its single flag bit already counts as
    // seen.
    EXPECT_EQ(Word(5) & KILL_LOG_SEEN_MASK, (c.before & KILL_LOG_SEEN_MASK) | (c.seen ? KILL_LOG_SEEN_MASK : 0u))
        << c.what;
  }
}

TEST_F(KillLog, ClassesAreApartAndClearingResetsAll) {
  KillLogAddKill(m_player, 0);
  // The last valid class; the next number up halts, as the following test shows.
  KillLogMarkSeen(m_player, NUM_MONSTERCLASS - 1);
  KillLogAddKill(m_player, NUM_MONSTERCLASS - 1);
  EXPECT_EQ(KillLogGetKills(m_player, 0), 1u);
  EXPECT_EQ(KillLogIsSeen(m_player, 0), 0);
  EXPECT_EQ(KillLogGetKills(m_player, 1), 0u);
  EXPECT_EQ(KillLogGetKills(m_player, NUM_MONSTERCLASS - 1), 1u);
  EXPECT_EQ(KillLogClear(m_player), 0);
  for (i32 t = 0; t < NUM_MONSTERCLASS; ++t) ASSERT_EQ(Word(t), 0u) << t;
}

TEST_F(KillLog, AClassOutsideTheTableHalts) {
  // The halt happens in a child process, so the fixture's player is still there for the next
  // check.
  EXPECT_EXIT(KillLogAddKill(m_player, NUM_MONSTERCLASS), testing::ExitedWithCode(255), "eType < NUM_MONSTERCLASS");
  EXPECT_EXIT(KillLogIsSeen(m_player, -1), testing::ExitedWithCode(255), "eType < NUM_MONSTERCLASS");
}

TEST_F(KillLog, ComponentBytesAndTheTransformEntry) {
  Unit* monster = UnitAlloc(nullptr, UNIT_MONSTER, __FILE__, __LINE__);
  struct Case {
    i32 classId;
    u8 bytes[NUM_COMPONENTS];
  };
  const Case cases[] = {
      {0, {7, 3, 3, 3, 3, 10, 0, 5, 12, 12, 0, 0, 0, 0, 0, 0}},
      {5, {3, 3, 3, 3, 3, 0, 0, 0, 3, 3, 3, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // The same unit changes class between cases, so the bytes must follow its current class id.
    monster->dwClassId = c.classId;
    for (i32 k = 0; k < NUM_COMPONENTS; ++k) EXPECT_EQ(MonsterGetComponentByte(monster, k), c.bytes[k]) << k;
  }
  // TearDown frees only the player, so the monster is released here.
  UnitFree(monster, __FILE__, __LINE__);
  EXPECT_EQ(TransformTableStub(nullptr, nullptr), 0);
}

}  // namespace
