// Act 1, quest 4's file. Built so far: the placeholder script of the quest
// table's rows that hold no quest (a townsman's idle words about quest 1).
#include "VqCommon/UNITS/Units.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

constexpr i32 kTalker = 266;
constexpr i32 kPlaceholderIndex = 29;

const NpcTextSet PlaceholderNpcTexts[5] = {
    {{{kTalker, 59, 1}}, 1}, {{{kTalker, 60, 1}}, 1}, {{{kTalker, 61, 1}}, 1},
    {{{kTalker, 62, 1}}, 1}, {{{kTalker, 63, 1}}, 1},
};

// Quest 1 still waits for this player: nobody has cleared its level.
bool FirstQuestAhead(KGAMEDATA* game, BitBuffer* record) {
  QuestControl* first = QuestsGetQuest(game, 1);
  return !QuestsGetGameFlag(game, 1, QUEST_FLAG_CHANGED) && first && first->bAvailable &&
         !QuestScriptBit(record, 1, QUEST_FLAG_COMPLETED) && !QuestScriptBit(record, 1, QUEST_FLAG_CHANGED) &&
         !QuestScriptBit(record, 1, QUEST_FLAG_REWARD_PENDING);
}

void QuestPlaceholderOnNpcActivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kTalker || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  SeedRecord* seed = &event->pPlayer->tSeed;
  const bool ahead = FirstQuestAhead(game, QuestScriptRecord(game, event->pPlayer));
  const i32 set = ahead ? static_cast<i32>(SeedRoll(seed, 2)) : 2 + static_cast<i32>(SeedRoll(seed, 3));
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), kTalker, set);
}

void QuestPlaceholderOnKill(QuestControl*, QuestEvent*) {}

BOOL QuestPlaceholderGetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

BOOL QuestPlaceholderNpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* record, Unit*) {
  return npcClass == kTalker && FirstQuestAhead(quest->pGame, record) ? 1 : 0;
}

}  // namespace

void QuestPlaceholderInit(KGAMEDATA*, QuestControl* quest) {
  for (QuestEventCallback& slot : quest->apfnEvents) slot = nullptr;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = QuestPlaceholderOnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = QuestPlaceholderOnKill;
  quest->pNpcTexts = PlaceholderNpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->nFlagIndex = kPlaceholderIndex;
  quest->pfnStatus = QuestPlaceholderGetStatus;
  quest->pfnNpcNews = QuestPlaceholderNpcHasNews;
}
