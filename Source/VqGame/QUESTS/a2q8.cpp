// Act 2's second speech quest: NPC 378's one hint while the act's last quest
// waits to be started.
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

// Offers text 303 on activation and marks it as heard in the player's record under index 31. The
// speech and the news test share one check on the final quest, then differ: the speech also looks
// at the state of quest 10, the news test at a game flag for index 11.
constexpr i32 kIndex = 31;
constexpr i32 kHinter = 378;
constexpr u16 kHint = 303;
constexpr u32 kFinalQuest = 13, kStaffQuest = 10;
constexpr i32 kFinalIndex = 14, kDarknessIndex = 11;

constexpr NpcTextSet A2Q8NpcTexts[1] = {{{{378, 303, 1}}, 1}};

bool FinalWaits(KGAMEDATA* game, BitBuffer* r) {
  QuestControl* final = QuestsGetQuest(game, static_cast<i32>(kFinalQuest));
  // Two sources must agree: the game's quest has to exist, be available and be below state 2, and
  // the player's own record must show neither REWARD_PENDING nor COMPLETED.
  return final && final->bAvailable && final->nState < 2 && !QuestScriptBit(r, kFinalIndex, QUEST_FLAG_REWARD_PENDING) &&
         !QuestScriptBit(r, kFinalIndex, QUEST_FLAG_COMPLETED);
}

void A2Q8OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kHinter || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  BitBuffer* r = QuestScriptRecord(game, event->pPlayer);
  if (!r || !FinalWaits(game, r)) return;
  QuestControl* staff = QuestsGetQuest(game, static_cast<i32>(kStaffQuest));
  // An available quest 10 holds the hint back up to and including state 3; from state 4, or if
  // that quest is null or unavailable, the hint is given.
  if (staff && staff->bAvailable && staff->nState <= 3) return;
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), kHinter, 0);
}

void A2Q8OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 == kHinter && event->nExtra2 == kHint)
    QuestScriptSetBit(QuestScriptRecord(quest->pGame, event->pPlayer), kIndex, QUEST_FLAG_COMPLETED);
}

BOOL A2Q8GetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

BOOL A2Q8NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kHinter) return 0;
  return FinalWaits(quest->pGame, r) && QuestsGetGameFlag(quest->pGame, kDarknessIndex, QUEST_FLAG_CHANGED) ? 1 : 0;
}

}  // namespace

void A2Q8Init(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  // No states: the record never counts as completed.
  quest->nCompletionState = 0xFF;
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = A2Q8GetStatus;
  quest->pfnNpcNews = A2Q8NpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q8OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q8OnNpcMessage;
  quest->pNpcTexts = A2Q8NpcTexts;
}
