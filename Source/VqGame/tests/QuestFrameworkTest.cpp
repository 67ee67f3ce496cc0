// The quest framework's records, their broadcast order and its timers.
#include "QuestKit.h"

namespace {

using namespace questtest;
using QuestFramework = QuestKit;

TEST_F(QuestFramework, RecordsRunFromTheActSequenceDownThroughTheQuestTable) {
  std::vector<u32> ids;
  for (QuestControl* q = QuestsGetSystem(Game())->pFirst; q; q = q->pNext) ids.push_back(q->dwQuestId);
  ASSERT_EQ(ids.size(), 41u);
  EXPECT_EQ(std::vector<u32>(ids.begin(), ids.begin() + 4), (std::vector<u32>{40, 39, 38, 37}));
  for (i32 row = 36; row >= 0; --row)
    EXPECT_EQ(ids[4 + 36 - row], static_cast<u32>(QuestTable[row].nQuestId)) << row;
  // The inits: the row's flag index (42 for the act records; the two rows
  // without a quest share 29), active, the next quest of the act, and the
  // act records start unavailable.
  EXPECT_EQ(Q(30)->nFlagIndex, 29);
  EXPECT_EQ(Q(25)->nFlagIndex, 29);
  EXPECT_EQ(Q(7)->nFlagIndex, 8);
  EXPECT_EQ(Q(38)->nFlagIndex, 42);
  EXPECT_EQ(Q(1)->dwNextQuestId, 2u);
  EXPECT_EQ(Q(4)->dwNextQuestId, 3u);
  EXPECT_EQ(Q(5)->dwNextQuestId, 3u);
  EXPECT_EQ(Q(6)->dwNextQuestId, 37u);
  EXPECT_EQ(Q(38)->bAvailable, 0);
  EXPECT_EQ(Q(38)->bActive, 1);
  EXPECT_EQ(Q(1)->bAvailable, 1);
  EXPECT_EQ(Q(99), nullptr);
}

TEST_F(QuestFramework, ABroadcastVisitsTheHigherRowFirstAndTheActRecordsBeforeAll) {
  Unit* p = Player("P");
  for (i32 id : {2, 5, 37}) Hear(id, QUEST_EVENT_CHANGE_LEVEL);
  QuestsTriggerEvent3(Game(), 1, 2, p);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"37:3", "5:3", "2:3"}));
  // Unforced: only active records; the player's act: only records of it.
  Heard().clear();
  Q(5)->bActive = 0;
  Hear(8, QUEST_EVENT_CHANGE_LEVEL);
  QuestEvent e{Game(), QUEST_EVENT_CHANGE_LEVEL, nullptr, p, 0, 0, nullptr};
  QuestsBroadcastEvent(&e, 0, 0);
  EXPECT_EQ(Heard(), (std::vector<std::string>{"37:3", "8:3", "2:3"}));
}

TEST_F(QuestFramework, TimersRunEveryIntervalPlusOneUpdatesUntilTheyAnswerOne) {
  static std::vector<std::pair<u32, u32>> runs;  // (quest, update)
  runs.clear();
  struct Timer {
    static i32 Again(KGAMEDATA* game, QuestControl* q) {
      runs.emplace_back(q->dwQuestId, QuestsGetSystem(game)->dwUpdateCount);
      return 0;
    }
    static i32 Once(KGAMEDATA* game, QuestControl* q) {
      runs.emplace_back(q->dwQuestId, QuestsGetSystem(game)->dwUpdateCount);
      return 1;
    }
  };
  QuestsUpdate(Game());  // c = 1
  QuestsAddTimer(Q(3), Timer::Again, 3);
  QuestsAddTimer(Q(4), Timer::Once, 0);
  for (i32 i = 0; i < 12; ++i) QuestsUpdate(Game());
  std::vector<u32> three, four;
  for (auto [q, u] : runs) (q == 3 ? three : four).push_back(u);
  EXPECT_EQ(three, (std::vector<u32>{5, 9, 13}));
  EXPECT_EQ(four, (std::vector<u32>{2})) << "interval 0 runs at the next update, once";
}

}  // namespace
