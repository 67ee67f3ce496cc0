/*
 * Sets a quest's shown state, looks for carried items, sends one player a sub-status, passes an
 * opening along a chain of quests and runs a function on every player. The helpers keep no state
 * of their own. They act on the quest or player handed in.
 */
#include "VqGame/QUESTS/A3Conventions.h"

#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"

void A3Show(QuestControl* quest, u8 shownState, BOOL withSender) {
  // Cleared before the state call, so the sender, which is handed the quest, finds kind 0 in it.
  quest->nNoticeKind = 0;
  if (withSender)
    QuestsSetState(quest, shownState, QuestScriptSendStatus, quest, 1);
  else
    QuestsSetState(quest, shownState, nullptr, nullptr, 0);
}

BOOL A3Carries(KGAMEDATA* game, Unit* player, u32 code) {
  return player && player->eType == UNIT_PLAYER && player->pInventory && ItemsFindByCode(game, player, code) ? 1 : 0;
}

void A3SendSubStatus(Unit* player, i32 questId, u8 noticeKind, u8 subStatus) {
  ClientRecord* client = player ? SUnitGetClient(player) : nullptr;
  if (!client) return;
  const u8 m[6] = {0x5D, static_cast<u8>(questId), noticeKind, subStatus, 0, 0};
  SCmdSendQuestState(client, m);
}

BOOL A3OpenChain(QuestControl* quest, u8 finalState, BOOL raise) {
  if (!quest) return 0;
  // With final state 4, an available quest in state 2 answers 1 here; in state 4 it goes on to the
  // next.
  if (quest->bAvailable && quest->nState < finalState) {
    if (raise && quest->nState == 0) QuestsChangeState(quest, 1);
    return 1;
  }
  return QuestScriptOpenNext(quest);
}

namespace {

struct Each {
  QuestControl* quest;
  A3PlayerFn fn;
  void* context;
};

}  // namespace

void A3ForEveryPlayer(QuestControl* quest, A3PlayerFn fn, void* context) {
  Each each{quest, fn, context};
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA*, Unit* player, void* c) -> i32 {
        auto* e = static_cast<Each*>(c);
        e->fn(e->quest, player, e->context);
        return 0;
      },
      &each);
}
