// The second quest's reward: once its giver, who also sells mercenaries, has
// talked with the player, the reward's speech makes the first candidate of
// the hire list the player's mercenary, for nothing and only once.
#include <gtest/gtest.h>

#include <cstring>

#include "QuestKit.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/PLAYER/Pets.h"
#include "VqGame/PLAYER/PlrHire.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/SUnitProxy.h"

namespace {

constexpr i32 kGiver = 150;
constexpr u16 kRewardText = 92;

class MercenaryReward : public questtest::QuestKit {
 protected:
  void SpeechEnded(Unit* player, Unit* npc, u16 text) {
    u8 m[9] = {0x31};
    std::memcpy(m + 1, &npc->dwUnitId, 4);
    std::memcpy(m + 5, &text, 2);
    ASSERT_EQ(QuestsOnNpcMessage(Game(), player, m, 9), 0);
  }
  Unit* Mercenary(Unit* p) { return PlayerPetsGetMercenary(Game(), p, PET_KIND_MERCENARY, 1); }
};

TEST_F(MercenaryReward, TheRewardSpeechGivesTheFirstOfferedCandidateOnce) {
  Unit* p = Player("P");
  ASSERT_NE(p, nullptr);
  QuestsPlayerLoaded(Game(), p, 1);
  Unit* giver = Monster("giver", kGiver);
  ASSERT_NE(giver, nullptr);
  QUESTRECORDSetQuestState(Flags(p), 2, QUEST_FLAG_REWARD_PENDING);
  ASSERT_EQ(MonsterAIStartNpcInteraction(Game(), p, giver, nullptr), 0);
  const HireListEntry* list = NpcGetHireList(NpcProxyFind(Game(), kGiver, nullptr));
  ASSERT_NE(list, nullptr) << "the talk builds the seller's list";
  u16 first = 0;
  for (i32 i = 0; i < HIRE_LIST_ENTRIES && !first; ++i)
    if (list[i].bOffered && !list[i].bHired) first = list[i].wNameId;
  ASSERT_NE(first, 0);
  ASSERT_EQ(Mercenary(p), nullptr);
  SpeechEnded(p, giver, kRewardText);
  Unit* merc = Mercenary(p);
  ASSERT_NE(merc, nullptr) << "the quest's reward";
  EXPECT_EQ(PlayerPetsGetPetData(p, merc->dwUnitId)->dwNameId, first);
  EXPECT_TRUE(QUESTRECORDGetQuestState(Flags(p), 2, QUEST_FLAG_COMPLETED));
  // A second reward speech finds nothing pending and gives nothing more.
  SpeechEnded(p, giver, kRewardText);
  EXPECT_EQ(Mercenary(p), merc);
}

}  // namespace
