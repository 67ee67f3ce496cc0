// The NPC news flags: the quests raise an NPC's bit in the record of the
// game's difficulty, and the client's word that the player heard it (0x4D)
// clears that bit alone; the introductions stay.
#include <gtest/gtest.h>

#include <vector>

#include "PlayerClientKit.h"
#include "Tessel/KBytes.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

namespace {

class NpcIntroFlags : public srvtest::PlayerClientKit {
 protected:
  PlrIntroRecord* Record(u32 difficulty) { return UnitGetPlayerData(m_player)->apNpcIntro[difficulty]; }
  i32 Heard(u16 cls) {
    u8 m[3] = {0x4D};
    KStore16(m + 1, cls);
    return PlrMsgDispatch(m_game, m_player, m, 3);
  }
};

TEST_F(NpcIntroFlags, HearingAnNpcClearsItsNewsBitInTheGamesDifficultyOnly) {
  struct Case {
    i32 heard;
    std::vector<i32> stillNews;  // of 147, 150, 515 and an unlisted class (bit 0)
  };
  const i32 kClasses[] = {147, 150, 515, 9};
  const Case cases[] = {
      {150, {147, 515, 9}},
      {515, {147, 150, 9}},
      {9, {147, 150, 515}},
      {3, {147, 150, 515}},  // another unlisted class shares bit 0
  };
  for (const Case& c : cases) {
    for (u32 d = 0; d < NUM_DIFFICULTIES; ++d) {
      ASSERT_NE(Record(d), nullptr);
      for (i32 cls : kClasses) PlrIntroSetNews(Record(d), cls);
    }
    PlrIntroSetIntroduced(m_player, m_game, c.heard);
    EXPECT_EQ(Heard(static_cast<u16>(c.heard)), 0);
    const u32 now = m_game->bDifficulty % NUM_DIFFICULTIES;
    for (i32 cls : kClasses) {
      bool expect = false;
      for (i32 s : c.stillNews) expect |= s == cls;
      EXPECT_EQ(PlrIntroHasNews(Record(now), cls) != 0, expect) << "heard " << c.heard << ", class " << cls;
      for (u32 d = 0; d < NUM_DIFFICULTIES; ++d)
        if (d != now) EXPECT_TRUE(PlrIntroHasNews(Record(d), cls)) << "difficulty " << d;
    }
    EXPECT_TRUE(PlrIntroIsIntroduced(m_player, m_game, c.heard)) << "the introduction stays";
    for (u32 d = 0; d < NUM_DIFFICULTIES; ++d) {
      u8 zero[8] = {};
      PlrIntroSetSets(Record(d), zero, zero);
    }
  }
}

TEST_F(NpcIntroFlags, AClassPastTheMonsterTableIsRefused) {
  PlrIntroSetNews(Record(m_game->bDifficulty % NUM_DIFFICULTIES), 150);
  EXPECT_NE(Heard(0xFFFF), 0);
  EXPECT_TRUE(PlrIntroHasNews(Record(m_game->bDifficulty % NUM_DIFFICULTIES), 150));
}

}  // namespace
