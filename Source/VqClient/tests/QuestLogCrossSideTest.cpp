// The quest log across both sides: a player driven through the first act's
// opening quest on a real game's quest system, every message the server
// queues for him (0x28, 0x29, 0x52, 0x5D, 0x5E) passed through the client's
// cutter, and the log's state bytes and entries compared with what the
// server says the player sees.
#include <cstring>

#include "CrossSideClient.h"
#include "QuestKit.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/GAME/Msg.h"
#include "VqClient/GAME/SCmd.h"
#include "VqClient/UI/UIStates.h"
#include "VqClient/UI/npcmenu.h"
#include "VqClient/UI/questlog.h"
#include "VqClient/UI/uiactions.h"
#include "VqCommon/Text/Text.h"

namespace {

using namespace questtest;

u32 Drop(const u8*, u32 length) { return length; }

class QuestLogCrossSide : public QuestKit {
 protected:
  void SetUp() override {
    QuestKit::SetUp();
    if (HasFatalFailure()) return;
    ClientSetTransportSend(Drop);
    CrossSideResetClientSettings();
    ClientGameInit();
    NpcMenuLoad();
    QuestLogLoadAll();
    QuestLogLoadPlayer();
  }
  void TearDown() override {
    NpcMenuFree();
    ClientShutdown();
    ClientSetTransportSend(nullptr);
    QuestKit::TearDown();
  }
  // Everything the server queued for the player reaches the client; the ids
  // that came.
  std::vector<u8> Deliver(Unit* player) {
    std::vector<u8> ids;
    for (const auto& m : Sent(player)) {
      ids.push_back(m[0]);
      DispatchServerMessages(m.data(), static_cast<i32>(m.size()));
    }
    return ids;
  }
  // The log's request (0x40) and the server's answer.
  std::vector<u8> AskStates(Unit* player) {
    const u8 request[1] = {QUEST_LOG_MSG_OPENED};
    EXPECT_EQ(QuestsOnRequestStates(Game(), player, request, 1), 0);
    return Deliver(player);
  }
  // Each act-1 quest's state byte is the status the server gives the player,
  // and an entry in progress shows that state.
  void Compare(Unit* player) {
    for (u32 q = 1; q <= 6; ++q) {
      SCOPED_TRACE("quest " + std::to_string(q));
      const u8 status = QuestsGetStatus(Q(static_cast<i32>(q)), player);
      EXPECT_EQ(QuestLogGetStateByte(q), status);
      QuestLogEntry e{};
      e.quest = q;
      QuestLogBuildEntry(&e);
      if (e.status == QUEST_STATUS_OPEN && status != 0 &&
          !QUESTRECORDGetQuestState(ClientGetQuestRecord(), static_cast<i32>(q), 1))
        EXPECT_EQ(e.state, status);
      EXPECT_EQ(ClientGetQuestState(q), static_cast<u32>(Q(static_cast<i32>(q))->bAvailable));
    }
  }
  std::vector<u16> Talk(Unit* player, Unit* npc) {
    TextList* list = TextAllocList(Game()->pMemPool);
    QuestsTriggerEvent0(Game(), player, npc, list);
    std::vector<u16> out;
    for (TextListNode* n = list->pFirst; n; n = n->pNext) out.push_back(n->wMessageId);
    TextFreeList(list);
    return out;
  }
  void SpeechEnded(Unit* player, Unit* npc, u16 text) {
    u8 m[9] = {0x31};
    const u32 id = npc->dwUnitId;
    std::memcpy(m + 1, &id, 4);
    std::memcpy(m + 5, &text, 2);
    ASSERT_EQ(QuestsOnNpcMessage(Game(), player, m, 9), 0);
  }
  static bool Has(const std::vector<u8>& ids, u8 id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }
};

TEST_F(QuestLogCrossSide, TheServersQuestStatesReachTheLogAsThePlayerSeesThem) {
  Unit* hero = Player("Hero", 0);
  QuestsPlayerLoaded(Game(), hero, 1);
  const std::vector<u8> joined = Deliver(hero);
  EXPECT_TRUE(Has(joined, 0x5E) && Has(joined, 0x28) && Has(joined, 0x29));
  EXPECT_TRUE(Has(AskStates(hero), 0x52));
  Compare(hero);

  // The giver's task: the quest is taken.
  Unit* giver = Monster("giver", 148);
  const std::vector<u16> texts = Talk(hero, giver);
  ASSERT_NE(std::find(texts.begin(), texts.end(), 64), texts.end());
  SpeechEnded(hero, giver, 64);
  Deliver(hero);
  QuestsTriggerEvent2(Game(), hero, giver);
  const std::vector<u8> told = Deliver(hero);
  EXPECT_TRUE(Has(told, 0x5D)) << "the change is told";
  EXPECT_EQ(QuestLogGetState(), GetUIState(UIStateQuestNotice) ? 1u : 0u) << "the closed log raises the notice";
  AskStates(hero);
  Compare(hero);
  EXPECT_NE(QuestLogGetStateByte(1), 0);

  // Into the quest's level: the next step.
  QuestsTriggerEvent3(Game(), 7, 8, hero);
  Deliver(hero);
  AskStates(hero);
  Compare(hero);
  QuestLogEntry e{};
  e.quest = 1;
  QuestLogBuildEntry(&e);
  EXPECT_EQ(e.status, QUEST_STATUS_OPEN);
  EXPECT_NE(e.text[0], 0) << "the step has its text";
}

}  // namespace
