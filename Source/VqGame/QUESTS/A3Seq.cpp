// The third act's sequence record: six townspeople introduce themselves once
// a difficulty to each player, four of them with words of their own for one
// character class.
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

#include <iterator>

namespace {

constexpr i32 kNewsNpc = 245;
constexpr QuestGreeter kGreeters[] = {{245, 458, 458, -1}, {252, 490, 491, 0}, {254, 501, 502, 2},
                                      {255, 514, 515, 3},  {264, 478, 479, 4}, {297, 453, 453, -1}};

// The second set has no row for NPC 245, so its count is 5 against 6. NPC 297 also has a single
// message, yet stands in both sets.
const NpcTextSet A3SeqNpcTexts[2] = {
    {{{297, 453, 0}, {245, 458, 0}, {264, 478, 0}, {252, 490, 0}, {254, 501, 0}, {255, 514, 0}}, 6},
    {{{297, 453, 0}, {264, 479, 0}, {252, 491, 0}, {254, 502, 0}, {255, 515, 0}}, 5},
};

BOOL A3SeqGetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8* status) {
  *status = 0;
  return 0;
}

// NPC 245 alone can have news, and only the greeting ends it: the player's record is not looked
// at, whereas the first act also tests a completed flag.
BOOL A3SeqNpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer*, Unit*) {
  return npcClass == kNewsNpc && !QuestScriptGreeted(quest->pGame, player, kNewsNpc) ? 1 : 0;
}

void A3SeqOnNpcActivate(QuestControl* quest, QuestEvent* event) {
  // Activation and message handlers pass the same table and its computed size, so a row added to
  // kGreeters reaches both.
  QuestScriptIntroduce(quest, event, kGreeters, static_cast<i32>(std::size(kGreeters)));
}

void A3SeqOnNpcMessage(QuestControl* quest, QuestEvent* event) {
  QuestScriptIntroduced(quest, event, kGreeters, static_cast<i32>(std::size(kGreeters)));
}

}  // namespace

void A3SeqInit(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->nFlagIndex = 42;
  quest->pfnStatus = A3SeqGetStatus;
  quest->pfnNpcNews = A3SeqNpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3SeqOnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3SeqOnNpcMessage;
  // The record keeps a pointer to the constant table, which lives as long as the program and needs
  // no freeing.
  quest->pNpcTexts = A3SeqNpcTexts;
}
