// The second act's opening: NPC 201 marks the player's arrival, and NPC 244
// tells a player who freed the first act's captive what became of her, once
// a game.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

// Handles two unrelated talks without using quest states: nothing here moves nState after
// A2Q0Init. The greeter's arrival text is settled in the player's record and so outlasts the game,
// while the teller's story is tracked by unit id in a list that lives with this game. Activation
// offers a text, and the matching NPC message then records it as heard.
constexpr i32 kIndex = 8;
constexpr i32 kGreeter = 201, kTeller = 244;
constexpr u16 kArrivalText = 253, kCaptiveText = 125;
// These address another quest's flags in the same player record, which this code reads but does
// not write.
constexpr i32 kCaptiveIndex = 4, kCaptiveToldBit = 14;

const NpcTextSet A2Q0NpcTexts[2] = {{{{kGreeter, kArrivalText, 0}}, 1}, {{{kTeller, kCaptiveText, 0}}, 1}};

// pData is the bare player list, with no struct around it.
QuestPlayerList* HeardOf(QuestControl* quest) { return static_cast<QuestPlayerList*>(quest->pData); }

BOOL A2Q0GetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

BOOL A2Q0NpcHasNews(QuestControl*, i32 npcClass, Unit*, BitBuffer* record, Unit*) {
  // The teller is left out, so his story is offered without being announced as news.
  return npcClass == kGreeter && !QuestScriptBit(record, kIndex, QUEST_FLAG_COMPLETED) ? 1 : 0;
}

void A2Q0OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = QuestScriptRecord(quest->pGame, event->pPlayer);
  if (!r) return;
  auto* list = static_cast<TextList*>(event->pTextList);
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  if (npc == kGreeter && !QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) {
    QuestsAddNpcTexts(quest, list, npc, 0);
  } else if (npc == kTeller && QuestScriptBit(r, kCaptiveIndex, kCaptiveToldBit) &&
             !QuestsPlayerListContains(HeardOf(quest), event->pPlayer->dwUnitId)) {
    QuestsAddNpcTexts(quest, list, npc, 1);
    // Happens as the story is offered, before the message confirms that it was heard.
    A1Q4RemoveHeard(quest->pGame, event->pPlayer);
  }
}

void A2Q0OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (!event->pPlayer) return;
  if (event->nExtra1 == kGreeter && event->nExtra2 == kArrivalText) {
    QuestScriptSetBit(QuestScriptRecord(quest->pGame, event->pPlayer), kIndex, QUEST_FLAG_COMPLETED);
    QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
  } else if (event->nExtra1 == kTeller && event->nExtra2 == kCaptiveText) {
    // Adding the id here rather than on activation keeps the story on offer until its message
    // arrives.
    QuestsPlayerListAdd(HeardOf(quest), event->pPlayer->dwUnitId);
  }
}

void A2Q0OnPlayerLeave(QuestControl* quest, QuestEvent* event) {
  // A dropped id means the story can be offered to that player again.
  if (event->pPlayer) QuestsPlayerListRemove(HeardOf(quest), event->pPlayer->dwUnitId);
}

void A2Q0OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  // Carries an arrival from an earlier game over to this game's flags.
  if (QuestScriptBit(QuestScriptRecord(quest->pGame, event->pPlayer), kIndex, QUEST_FLAG_COMPLETED))
    QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
}

}  // namespace

void A2Q0Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(QuestPlayerList));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = A2Q0GetStatus;
  quest->pfnNpcNews = A2Q0NpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q0OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A2Q0OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q0OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A2Q0OnFirstPlayerLoaded;
  quest->pNpcTexts = A2Q0NpcTexts;
}
