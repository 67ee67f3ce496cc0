// The first act's sequence record: four townspeople greet each player once
// a difficulty, one character class each hearing its own greeting.
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

#include <iterator>

#include "VqCommon/UNITS/Units.h"

namespace {

// Each row holds an NPC class, the two message numbers that appear again in the text sets below,
// and a character class; renumbering a message means editing both tables.
constexpr QuestGreeter kGreeters[] = {{147, 45, 46, 2}, {148, 11, 12, 1}, {150, 24, 25, 0}, {154, 36, 37, 4}};

// The 4 closing each set is the count of its rows and has to follow them.
const NpcTextSet A1SeqNpcTexts[2] = {
    {{{147, 45, 0}, {148, 11, 0}, {150, 24, 0}, {154, 36, 0}}, 4},
    {{{147, 46, 0}, {148, 12, 0}, {150, 25, 0}, {154, 37, 0}}, 4},
};

BOOL A1SeqGetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8* status) {
  *status = 0;
  return 0;
}

// Only NPC 148 can have news here, until it has greeted the player or flag index 1 is completed;
// NPC 147 gives 0 even for a player it never greeted.
BOOL A1SeqNpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* record, Unit*) {
  return !QuestScriptBit(record, 1, QUEST_FLAG_COMPLETED) && npcClass == 148 &&
                 !QuestScriptGreeted(quest->pGame, player, 148)
             ? 1
             : 0;
}

void A1SeqOnNpcActivate(QuestControl* quest, QuestEvent* event) {
  QuestScriptIntroduce(quest, event, kGreeters, static_cast<i32>(std::size(kGreeters)));
}

void A1SeqOnNpcMessage(QuestControl* quest, QuestEvent* event) {
  QuestScriptIntroduced(quest, event, kGreeters, static_cast<i32>(std::size(kGreeters)));
}

}  // namespace

void A1SeqInit(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  // The second and third acts' sequence records use index 42 as well.
  quest->nFlagIndex = 42;
  quest->pfnStatus = A1SeqGetStatus;
  quest->pfnNpcNews = A1SeqNpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1SeqOnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1SeqOnNpcMessage;
  quest->pNpcTexts = A1SeqNpcTexts;
}
