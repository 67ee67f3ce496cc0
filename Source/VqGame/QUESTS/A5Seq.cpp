// The fifth act's sequence record: five townspeople introduce themselves
// once a difficulty, three of them with words of their own for two character
// classes; NPC 513's introduction opens the act's first quest.
#include "VqCommon/UNITS/Units.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

// 513 appears in three roles that must agree: a row in kGreeters, the NPC whose news mark shows,
// and the one whose heard text starts quest 31.
constexpr i32 kNewsNpc = 513, kFirstQuest = 31;

// Per NPC: its texts of sets 0, 1 and 2 and the character classes of sets 1
// and 2 (-1: none).
struct Greeter {
  i32 npc;
  u16 texts[3];
  i32 classes[2];
};
constexpr Greeter kGreeters[] = {
    {512, {20014, 20014, 20014}, {-1, -1}},
    {513, {20037, 20039, 20038}, {4, 1}},
    {514, {20053, 20054, 20055}, {6, 2}},
    {515, {20065, 20067, 20066}, {5, 3}},
    {520, {20003, 20003, 20003}, {-1, -1}},
};

// The row index is the set number that A5SeqOnNpcActivate passes on. Each text must also stand in
// the NPC's kGreeters row, because A5SeqOnNpcMessage drops a text it cannot find there and the NPC
// would stay ungreeted.
const NpcTextSet A5SeqNpcTexts[3] = {
    {{{512, 20014, 0}, {513, 20037, 0}, {514, 20053, 0}, {515, 20065, 0}, {520, 20003, 0}}, 5},
    {{{512, 20014, 0}, {513, 20039, 0}, {514, 20054, 0}, {515, 20067, 0}, {520, 20003, 0}}, 5},
    {{{512, 20014, 0}, {513, 20038, 0}, {514, 20055, 0}, {515, 20066, 0}, {520, 20003, 0}}, 5},
};

const Greeter* GreeterOf(i32 npc) {
  for (const Greeter& g : kGreeters)
    if (g.npc == npc) return &g;
  return nullptr;
}

BOOL A5SeqGetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8* status) {
  *status = 0;
  return 0;
}

// The news mark shows for NPC 513 alone and goes out once the player has greeted it, which
// A5SeqOnNpcMessage records.
BOOL A5SeqNpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer*, Unit*) {
  return npcClass == kNewsNpc && !QuestScriptGreeted(quest->pGame, player, kNewsNpc) ? 1 : 0;
}

void A5SeqOnNpcActivate(QuestControl* quest, QuestEvent* event) {
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  const Greeter* g = GreeterOf(npc);
  if (!g || !event->pPlayer || QuestScriptGreeted(quest->pGame, event->pPlayer, npc)) return;
  const i32 k = static_cast<i32>(event->pPlayer->dwClassId);
  // At NPC 513, class 4 gets set 1 (text 20039), class 1 gets set 2 (20038) and class 0 falls
  // through to set 0 (20037).
  const i32 set = k == g->classes[0] ? 1 : k == g->classes[1] ? 2 : 0;
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), npc, set);
}

void A5SeqOnNpcMessage(QuestControl* quest, QuestEvent* event) {
  const Greeter* g = GreeterOf(event->nExtra1);
  if (!g || !event->pPlayer) return;
  const u16 text = static_cast<u16>(event->nExtra2);
  // A text of any set counts, whatever the player's class; other texts of the same NPC leave the
  // greeting open.
  if (text != g->texts[0] && text != g->texts[1] && text != g->texts[2]) return;
  QuestScriptSetGreeted(quest->pGame, event->pPlayer, g->npc);
  if (g->npc != kNewsNpc) return;
  QuestControl* first = QuestsGetQuest(quest->pGame, kFirstQuest);
  // Only an available quest still in state 0 moves to 1, so a later player's greeting cannot set
  // back a quest that is further on.
  if (first && first->nState == 0 && first->bAvailable) first->nState = 1;
}

}  // namespace

void A5SeqInit(KGAMEDATA*, QuestControl* quest) {
  // Every slot is cleared first, so events without a handler here hold null.
  for (QuestEventCallback& fn : quest->apfnEvents) fn = nullptr;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A5SeqOnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A5SeqOnNpcMessage;
  quest->pNpcTexts = A5SeqNpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->pData = nullptr;
  quest->nFlagIndex = 42;
  quest->pfnStatus = A5SeqGetStatus;
  quest->pfnNpcNews = A5SeqNpcHasNews;
}
