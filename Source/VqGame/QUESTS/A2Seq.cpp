// The second act's sequence record: eight townspeople introduce themselves
// once a difficulty to each player, some classes hearing their own words.
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

#include <iterator>

#include "VqCommon/UNITS/Units.h"

namespace {

// Rows with class -1 repeat one message number, as 215 for NPC 175, since no character class has
// words of its own there; the others hold two, as 285 and 286 for NPC 177 and class 1.
constexpr QuestGreeter kGreeters[] = {{175, 215, 215, -1}, {177, 285, 286, 1}, {178, 263, 264, 3},
                                 {198, 190, 190, -1}, {199, 203, 204, 2}, {200, 230, 231, 4},
                                 {202, 274, 274, -1}, {210, 241, 242, 0}};

// Both sets list the same eight NPCs and differ only where a greeter row has two numbers. The 8
// after the rows is their count.
const NpcTextSet A2SeqNpcTexts[2] = {
    {{{175, 215, 0}, {177, 285, 0}, {178, 263, 0}, {198, 190, 0}, {199, 203, 0}, {200, 230, 0}, {202, 274, 0},
      {210, 241, 0}},
     8},
    {{{175, 215, 0}, {177, 286, 0}, {178, 264, 0}, {198, 190, 0}, {199, 204, 0}, {200, 231, 0}, {202, 274, 0},
      {210, 242, 0}},
     8},
};

BOOL A2SeqGetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8* status) {
  *status = 0;
  return 0;
}

// No NPC has news for this record, greeted or not, unlike NPC 148 in the first act and NPC 245 in
// the third.
BOOL A2SeqNpcHasNews(QuestControl*, i32, Unit*, BitBuffer*, Unit*) { return 0; }

void A2SeqOnNpcActivate(QuestControl* quest, QuestEvent* event) {
  QuestScriptIntroduce(quest, event, kGreeters, static_cast<i32>(std::size(kGreeters)));
}

void A2SeqOnNpcMessage(QuestControl* quest, QuestEvent* event) {
  QuestScriptIntroduced(quest, event, kGreeters, static_cast<i32>(std::size(kGreeters)));
}

}  // namespace

void A2SeqInit(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->nFlagIndex = 42;
  quest->pfnStatus = A2SeqGetStatus;
  quest->pfnNpcNews = A2SeqNpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2SeqOnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2SeqOnNpcMessage;
  quest->pNpcTexts = A2SeqNpcTexts;
}
