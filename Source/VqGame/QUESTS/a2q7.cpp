// Act 2's first speech quest: NPC 377's speeches, the first ones until the
// act's first quest is under way, then one of the later ones at random.
#include <initializer_list>

#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

// Picks a speech when the speaker is activated, then moves the player's record on when the message
// for that speech arrives. Two bits under index 30 hold the progress: CHANGED after text 59 or 60,
// COMPLETED after 61 to 63. Activation and the news test both read these bits, and the init
// function hooks the handlers into the quest.
constexpr i32 kIndex = 30;
constexpr i32 kSpeaker = 377;
// The same quest goes by 9 in the flag calls and by 8 in QuestsGetQuest, so the two numbers can't
// be swapped.
constexpr i32 kFirstQuestIndex = 9;
constexpr u32 kFirstQuest = 8;
constexpr u16 kFirstSpeeches[] = {59, 60};
constexpr u16 kFirstText = 59, kLastText = 63;

// Order matters: activation passes an index into this table, with 0 and 1 for the opening speeches
// and 2 to 4 for the later ones.
constexpr NpcTextSet A2Q7NpcTexts[5] = {
    {{{377, 59, 1}}, 1}, {{{377, 60, 1}}, 1}, {{{377, 61, 1}}, 1}, {{{377, 62, 1}}, 1}, {{{377, 63, 1}}, 1},
};

bool FirstQuestUnderWay(KGAMEDATA* game, BitBuffer* r) {
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return true;
  for (i32 bit : {QUEST_FLAG_COMPLETED, QUEST_FLAG_CHANGED, QUEST_FLAG_REWARD_PENDING})
    if (QuestScriptBit(r, kFirstQuestIndex, bit)) return true;
  if (QuestsGetGameFlag(game, kFirstQuestIndex, QUEST_FLAG_CHANGED)) return true;
  // With no bit or flag set, the quest itself decides: it is under way once bAvailable is clear,
  // while a null quest counts as not begun.
  QuestControl* first = QuestsGetQuest(game, static_cast<i32>(kFirstQuest));
  return first && !first->bAvailable;
}

void A2Q7OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kSpeaker || !event->pPlayer) return;
  BitBuffer* r = QuestScriptRecord(quest->pGame, event->pPlayer);
  if (!r) return;
  SeedRecord* seed = &event->pPlayer->tSeed;
  // A player made without a seed of its own would roll the same speech for
  // ever: it takes one from the quest seed first.
  if (seed->dwLow == 0 && seed->dwHigh == 0) {
    SeedRecord* source = QuestsGetSeed(quest->pGame);
    SeedStep(source);
    SeedInit(seed, SeedGetLow(source));
  }
  i32 set = 0;
  // Either test is enough, so a player who has heard 59 or 60 gets a later speech even before the
  // quest begins. A roll of 1 then gives set 3, text 62.
  if (FirstQuestUnderWay(quest->pGame, r) || QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED))
    set = 2 + static_cast<i32>(SeedRoll(seed, 3));
  else
    set = static_cast<i32>(SeedRoll(seed, 2));
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), kSpeaker, set);
}

void A2Q7OnMonsterKilled(QuestControl*, QuestEvent*) {}

void A2Q7OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  // Other texts must be dropped here, because the code below takes whatever isn't 59 or 60 for a
  // later speech.
  if (event->nExtra1 != kSpeaker || event->nExtra2 < kFirstText || event->nExtra2 > kLastText) return;
  BitBuffer* r = QuestScriptRecord(quest->pGame, event->pPlayer);
  const bool first = event->nExtra2 == kFirstSpeeches[0] || event->nExtra2 == kFirstSpeeches[1];
  QuestScriptSetBit(r, kIndex, first ? QUEST_FLAG_CHANGED : QUEST_FLAG_COMPLETED);
}

BOOL A2Q7GetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

BOOL A2Q7NpcHasNews(QuestControl*, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kSpeaker) return 0;
  const bool later = QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED);
  if (!later && !QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED)) return 1;
  // After an opening speech, there is news again only once the player's record has CHANGED for
  // index 9, and it ends when a later speech sets COMPLETED.
  return QuestScriptBit(r, kFirstQuestIndex, QUEST_FLAG_CHANGED) && !later;
}

}  // namespace

void A2Q7Init(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  // No states: the record never counts as completed.
  quest->nCompletionState = 0xFF;
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = A2Q7GetStatus;
  quest->pfnNpcNews = A2Q7NpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q7OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A2Q7OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q7OnNpcMessage;
  quest->pNpcTexts = A2Q7NpcTexts;
}
