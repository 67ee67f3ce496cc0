// A conversation with a townsperson ends through the quests: every quest of
// the player's act that listens for an NPC's end hears it once, and a
// player who never started talking ends nothing.
#include <gtest/gtest.h>

#include "QuestKit.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/QUESTS/Quests.h"

namespace {

using NpcConversationQuest = questtest::QuestKit;

TEST_F(NpcConversationQuest, TheEndOfATalkReachesTheQuestsOnce) {
  Unit* hero = Player("Hero", 0);
  Unit* other = Player("Other", 1);
  QuestsPlayerLoaded(Game(), hero, 1);
  QuestsPlayerLoaded(Game(), other, 0);
  Unit* npc = Monster("giver", 148);
  ASSERT_NE(npc, nullptr);
  Hear(1, QUEST_EVENT_NPC_DEACTIVATE);
  const std::string heard = "1:" + std::to_string(QUEST_EVENT_NPC_DEACTIVATE);
  NpcInteractionList* list = MonsterAIGetInteractionList(npc);
  ASSERT_NE(list, nullptr);
  // Not talking: nothing ends.
  MonsterAIEndNpcInteraction(Game(), other, npc, list);
  EXPECT_TRUE(questtest::Heard().empty());
  ASSERT_EQ(MonsterAIStartNpcInteraction(Game(), hero, npc, nullptr), 0);
  MonsterAIEndNpcInteraction(Game(), hero, npc, list);
  EXPECT_EQ(questtest::Heard(), (std::vector<std::string>{heard}));
  MonsterAIEndNpcInteraction(Game(), hero, npc, list);
  EXPECT_EQ(questtest::Heard().size(), 1u) << "a second end of the same talk is no end";
}

}  // namespace
