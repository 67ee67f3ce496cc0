// The first act's intro: the NPC at the act's start plays the opening
// speech once, and the player's record keeps that it was heard.
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

#include "VqCommon/UNITS/Units.h"

namespace {

constexpr i32 kSpeaker = 155;
constexpr i32 kOwnSpeechClass = 3;

// The set index equals the text number: set 0 holds text 0 and set 1 holds text 1.
// A1Q0OnNpcMessage accepts both.
const NpcTextSet A1Q0NpcTexts[2] = {{{{kSpeaker, 0, 0}}, 1}, {{{kSpeaker, 1, 0}}, 1}};

BOOL A1Q0GetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

// A null record reads as not completed, so the speaker then has news.
BOOL A1Q0NpcHasNews(QuestControl*, i32 npcClass, Unit*, BitBuffer* record, Unit*) {
  return npcClass == kSpeaker && !QuestScriptBit(record, 0, QUEST_FLAG_COMPLETED) ? 1 : 0;
}

// Offers the speech on each activation until the completed bit is set, which happens only when the
// message arrives, not when the text is added.
void A1Q0OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kSpeaker || !event->pPlayer) return;
  if (QuestScriptBit(QuestScriptRecord(quest->pGame, event->pPlayer), 0, QUEST_FLAG_COMPLETED)) return;
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), kSpeaker,
                    event->pPlayer->dwClassId == kOwnSpeechClass ? 1 : 0);
}

void A1Q0OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (static_cast<u16>(event->nExtra1) != kSpeaker || (event->nExtra2 != 0 && event->nExtra2 != 1)) return;
  // This one bit ends both the news mark and the offer of the speech.
  QuestScriptSetBit(QuestScriptRecord(quest->pGame, event->pPlayer), 0, QUEST_FLAG_COMPLETED);
}

}  // namespace

void A1Q0Init(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  // The hooks above use a literal 0 as the record index, so the two must stay equal.
  quest->nFlagIndex = 0;
  quest->pfnStatus = A1Q0GetStatus;
  quest->pfnNpcNews = A1Q0NpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1Q0OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1Q0OnNpcMessage;
  quest->pNpcTexts = A1Q0NpcTexts;
}
