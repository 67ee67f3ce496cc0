// Act 4's introduction: NPC 367 greets the players once.
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

// Offers one greeting text to a player whose COMPLETED bit under flag 24 is clear, and sets that
// bit when the message for the text comes back. The bit in the player's record is the only
// progress kept, so nState stays 0, and the activation handler and A4Q0HasNpcTalk agree by both
// asking Greeted.
constexpr i32 kGreeter = 367;
constexpr i32 kIndex = 24;
constexpr u16 kGreeting = 664;

const NpcTextSet A4Q0NpcTexts[1] = {{{{kGreeter, kGreeting, 0}}, 1}};

bool Greeted(QuestControl* quest, Unit* player) {
  return QuestScriptBit(QuestScriptRecord(quest->pGame, player), kIndex, QUEST_FLAG_COMPLETED) != 0;
}

void A4Q0OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  // A player without a record is turned away before Greeted would look at it.
  if (npc != kGreeter || !QuestScriptRecord(quest->pGame, event->pPlayer) || Greeted(quest, event->pPlayer)) return;
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), npc, 0);
}

void A4Q0OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  // Both the NPC class and the text number must match before the greeting counts as heard.
  if (event->nExtra1 != kGreeter || event->nExtra2 != kGreeting) return;
  QuestScriptSetBit(QuestScriptRecord(quest->pGame, event->pPlayer), kIndex, QUEST_FLAG_COMPLETED);
}

BOOL A4Q0HasNpcTalk(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer*, Unit*) {
  return npcClass == kGreeter && !Greeted(quest, player) ? 1 : 0;
}

BOOL A4Q0StatusForLog(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

}  // namespace

void A4Q0Init(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A4Q0OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A4Q0OnNpcMessage;
  quest->pfnStatus = A4Q0StatusForLog;
  quest->pfnNpcNews = A4Q0HasNpcTalk;
  quest->pNpcTexts = A4Q0NpcTexts;
}
