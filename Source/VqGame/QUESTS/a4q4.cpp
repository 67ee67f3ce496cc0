// Act 4's word on its later quests: NPC 408 speaks of the forge until it was
// taken up, then of the seals until their boss is dead.
#include "VqGame/QUESTS/A4Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"

namespace {

// Chooses between two speeches from the player's record of the forge quest and the progress of the
// seals, and keeps no progress of its own.
constexpr i32 kSpeaker = 408;
constexpr i32 kIndex = 33, kForgeIndex = 27, kSealsIndex = 26;

const NpcTextSet A4Q4NpcTexts[2] = {{{{kSpeaker, 686, 2}}, 1}, {{{kSpeaker, 687, 2}}, 1}};

// A player who missed the forge still counts as untouched, because QUEST_FLAG_MISSED is not among
// the bits tested.
bool ForgeUntouched(BitBuffer* r) {
  return !QuestScriptBit(r, kForgeIndex, QUEST_FLAG_COMPLETED) &&
         !QuestScriptBit(r, kForgeIndex, QUEST_FLAG_REWARD_PENDING) && !QuestScriptBit(r, kForgeIndex, QUEST_FLAG_CHANGED);
}

void A4Q4OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  BitBuffer* r = QuestScriptRecord(quest->pGame, event->pPlayer);
  if (npc != kSpeaker || !r) return;
  i32 set = 0;
  if (!ForgeUntouched(r)) {
    // A dead boss silences the NPC only for players whose forge quest has moved on; the others
    // still get set 0.
    if (A4Q2BossDead(quest->pGame)) return;
    set = 1;
  }
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), npc, set);
}

BOOL A4Q4HasNpcTalk(QuestControl*, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kSpeaker) return 0;
  if (ForgeUntouched(r)) return 1;
  // Either bit of the seals quest, CHANGED or COMPLETED, is enough to end the news.
  if (QuestScriptBit(r, kSealsIndex, QUEST_FLAG_CHANGED)) return 0;
  return QuestScriptBit(r, kSealsIndex, QUEST_FLAG_COMPLETED) ? 0 : 1;
}

BOOL A4Q4StatusForLog(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

}  // namespace

void A4Q4Init(KGAMEDATA*, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A4Q4OnNpcActivate;
  quest->pfnStatus = A4Q4StatusForLog;
  quest->pfnNpcNews = A4Q4HasNpcTalk;
  quest->pNpcTexts = A4Q4NpcTexts;
}
