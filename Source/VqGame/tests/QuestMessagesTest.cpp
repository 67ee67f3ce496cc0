// What the first loaded player closes for the game and the quest messages a
// client gets.
#include "QuestKit.h"

namespace {

using namespace questtest;
using QuestMessages = QuestKit;

TEST_F(QuestMessages, TheFirstPlayersHistoryClosesItsQuestsForTheGame) {
  Unit* p = Player("P");
  Unit* later = Player("L");
  QUESTRECORDSetQuestState(Flags(p), 1, QUEST_FLAG_COMPLETED);
  QUESTRECORDSetQuestState(Flags(later), 2, QUEST_FLAG_COMPLETED);
  Hear(38, QUEST_EVENT_FIRST_PLAYER_LOADED);
  Sent(p);
  QuestsPlayerLoaded(Game(), p, 0);
  EXPECT_EQ(Q(1)->bAvailable, 0);
  EXPECT_EQ(Q(1)->bActive, 0);
  EXPECT_EQ(Q(1)->nShownState, 0);
  EXPECT_EQ(QuestsGetGameFlag(Game(), 1, QUEST_FLAG_CLOSED), 1);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"38:13"}));
  // The open hooks: quest 1 is closed, so its act's next quest opens.
  EXPECT_EQ(Q(2)->nState, 1);
  EXPECT_EQ(Q(8)->nState, 1);
  QuestsPlayerLoaded(Game(), later, 0);
  EXPECT_EQ(Q(2)->bAvailable, 1) << "a later player's history changes nothing";
  const auto msgs = Sent(later);
  const std::vector<u8>* avail = Find(msgs, 0x5E);
  ASSERT_NE(avail, nullptr);
  ASSERT_EQ(avail->size(), 38u);
  EXPECT_EQ((*avail)[1 + 1], 0) << "row 1";
  EXPECT_EQ((*avail)[1 + 2], 1);
  ASSERT_NE(Find(msgs, 0x29), nullptr);
  EXPECT_NE(Find(msgs, 0x28), nullptr);
  EXPECT_EQ(QuestsTestQuestFlag(Game(), 1), 0);
  EXPECT_EQ(QuestsTestQuestFlag(Game(), 2), 1);
  EXPECT_EQ(QuestsTestQuestFlag(Game(), 99), 1);
}

TEST_F(QuestMessages, ANewFirstCharacterClosesNothingButOpensTheActs) {
  Unit* p = Player("P");
  QUESTRECORDSetQuestState(Flags(p), 1, QUEST_FLAG_COMPLETED);
  Hear(38, QUEST_EVENT_FIRST_PLAYER_LOADED);
  QuestsPlayerLoaded(Game(), p, 1);
  EXPECT_EQ(Q(1)->bAvailable, 1);
  EXPECT_TRUE(Heard().empty());
  for (i32 id : {1, 8, 22, 31}) EXPECT_EQ(Q(id)->nState, 1) << id;
  // The third act's head answers open and keeps its state.
  EXPECT_EQ(Q(18)->nState, 0);
  EXPECT_TRUE(Q(18)->pfnOpen(Q(18)));
}

TEST_F(QuestMessages, AllStatesCarryZeroForEveryQuestNotShown) {
  Unit* p = Player("P");
  QuestsPlayerLoaded(Game(), p, 1);
  // A record on the default status (quest 8, table row 9).
  Q(8)->nShownState = 5;
  Q(8)->nCompletionState = 0xFF;
  Sent(p);
  const u8 request[1] = {0x40};
  EXPECT_EQ(QuestsOnRequestStates(Game(), p, request, 1), 0);
  EXPECT_EQ(QuestsOnRequestStates(Game(), p, request, 2), 3) << "a wrong size is dropped";
  const auto msgs = Sent(p);
  const std::vector<u8>* states = Find(msgs, 0x52);
  ASSERT_NE(states, nullptr);
  ASSERT_EQ(states->size(), 42u);
  for (i32 i = 1; i < 42; ++i) EXPECT_EQ((*states)[i], i == 1 + 9 ? 5 : 0) << i;
  // Past its completion state, the default status is 12 once it is shown.
  Q(8)->nCompletionState = 0;
  EXPECT_EQ(QuestsGetStatus(Q(8), p), 12);
}

}  // namespace
