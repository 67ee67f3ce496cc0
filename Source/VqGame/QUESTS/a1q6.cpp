// Act 1, quest 6: the act's last monster. NPC 265 tells the task; the
// monster's death credits those in its level (and their parties in the
// act), lets them into the second act, opens a portal home and leaves three
// townspeople with closing words; NPC 155 gives the reward.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// Runs one quest on nState: 0 unopened, 1 task on offer, 2 task told, 3 under way, 4 monster dead,
// 5 closed. A1Q6Init hooks the handlers into the quest's event table, and they move nState on,
// while nShownState is raised separately. Each player's lasting progress sits in his flag record
// under kIndex; A1Q6Data holds what concerns this game alone. The kill handler is the hinge: it
// credits players, fills the speech lists, starts the portal timer and changes the hooks.
// Conversations afterwards read the record and lists to choose texts, and NPC messages clear them.
constexpr i32 kGiver = 265, kRewarder = 155;
constexpr i32 kIndex = 6;
constexpr i32 kLastLevel = 37, kNextTown = 40, kTown = 1;
// A1Q6OnNpcMessage recognises a speech by its text id, so these must agree with A1Q6NpcTexts: 166
// in set 0, 183 in sets 3 and 4.
constexpr u16 kTaskText = 166, kRewardText = 183;
constexpr u16 kUnitEventDone = 33;
constexpr i32 kPortalClass = 59;

// The three townspeople with closing words, each with its text.
constexpr struct {
  i32 npc;
  u16 text;
} kClosers[3] = {{265, 184}, {148, 179}, {150, 181}};

struct A1Q6Data {
  // Unit ids of credited players who still have to hear the closer; index i pairs with
  // kClosers[i], so NPC 148 owns list 1.
  QuestPlayerList aSpeeches[3];  // in the order of kClosers
  u32 dwDeadId;
  // Set to 1 at the kill and raised by each call of the portal timer.
  u16 wTimer;
  u8 bKilled;
  // Set by the task text and used up when the talk with the giver ends, which is when the notice
  // is shown.
  u8 bTaskTold;
};

// Sets 0 to 4 normally follow nState 1 to 5. Set 3 also serves players with a speech or reward
// outstanding, set 4 those who have had theirs.
const NpcTextSet A1Q6NpcTexts[5] = {
    {{{265, 166, 1}}, 1},
    {{{148, 168, 2}, {150, 172, 2}, {154, 169, 2}, {265, 167, 2}, {147, 170, 2}, {155, 171, 2}}, 6},
    {{{150, 178, 2}, {155, 177, 2}, {147, 175, 2}, {265, 173, 2}, {154, 176, 2}, {148, 174, 2}}, 6},
    {{{150, 181, 0}, {265, 184, 0}, {154, 180, 2}, {147, 182, 2}, {155, 183, 0}, {148, 179, 0}}, 6},
    {{{150, 181, 2}, {265, 184, 2}, {154, 180, 2}, {147, 182, 2}, {155, 183, 2}, {148, 179, 2}}, 6},
};

// Packs four characters with the first in the lowest byte: "gcv " becomes 0x20766367. The array
// reference of length 5 makes the compiler reject codes of another length, and the u8 casts
// prevent sign extension.
constexpr u32 Code(const char (&c)[5]) {
  return static_cast<u32>(static_cast<u8>(c[0])) | static_cast<u32>(static_cast<u8>(c[1])) << 8 |
         static_cast<u32>(static_cast<u8>(c[2])) << 16 | static_cast<u32>(static_cast<u8>(c[3])) << 24;
}
constexpr u32 kGemsFirst[7] = {Code("gcv "), Code("gcr "), Code("gcb "), Code("gcy "),
                               Code("gcg "), Code("gcw "), Code("skc ")};
constexpr u32 kGemsSecond[7] = {Code("gsv "), Code("gsr "), Code("gsb "), Code("gsy "),
                                Code("gsg "), Code("gsw "), Code("sku ")};

A1Q6Data* DataOf(QuestControl* quest) { return static_cast<A1Q6Data*>(quest->pData); }

BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }

// The closer's list of the NPC class; null for the others.
QuestPlayerList* SpeechesOf(QuestControl* quest, i32 npcClass) {
  for (i32 i = 0; i < 3; ++i)
    if (kClosers[i].npc == npcClass) return &DataOf(quest)->aSpeeches[i];
  return nullptr;
}

void A1Q6Credit(QuestControl* quest, Unit* player, BitBuffer* record) {
  // The record is marked even when the unit has no client; just the progression step depends on
  // one.
  QuestScriptMarkReward(quest, player, record);
  if (ClientRecord* client = SUnitGetClient(player)) ClientRaiseProgression(client, 1, quest->pGame->bDifficulty);
}

// Credited with the closing words still to hear.
void CreditWithSpeeches(QuestControl* quest, Unit* player, BitBuffer* record) {
  // The id goes into all three lists because each closer's speech is ticked off on its own.
  for (QuestPlayerList& list : DataOf(quest)->aSpeeches) QuestsPlayerListAdd(&list, player->dwUnitId);
  A1Q6Credit(quest, player, record);
}

void A1Q6OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  const u32 id = event->pPlayer->dwUnitId;
  QuestPlayerList* speeches = SpeechesOf(quest, npc);
  i32 set = -1;
  // The first match wins, so an unheard closing speech takes precedence over every flag and state
  // below.
  if (speeches && QuestsPlayerListContains(speeches, id)) {
    set = 3;
  } else if (QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) {
    // A closer reaching this line has already been heard, hence the later set; other NPCs still
    // speak from set 3.
    set = speeches ? 4 : 3;
  } else if (QuestsHasPlayer(quest, id)) {
    // This must precede the COMPLETED test below, which would leave a player who took the reward
    // in this game without a text.
    set = 4;
  } else if (quest->nState == 1 && npc == kGiver && !QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) {
    set = 0;
  } else if (quest->nState == 0 || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ||
             (quest->nState >= 4 && !QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED))) {
    // No text before the quest opens, after completion, or once the monster is dead for a player
    // whose record lacks CHANGED.
    return;
  } else {
    // State 2 gives set 1 and state 3 gives set 2; with CHANGED, states 4 and 5 give sets 3 and 4.
    set = quest->nState - 1;
  }
  if (set >= 0 && set <= 4) QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), npc, set);
}

void A1Q6OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A1Q6Data* d = DataOf(quest);
  // The all-ones id stands for an absent player, so the list calls below need no null test.
  const u32 id = event->pPlayer ? event->pPlayer->dwUnitId : 0xFFFFFFFFu;
  if (event->nExtra1 == kGiver && event->nExtra2 == kTaskText) {
    QuestsChangeState(quest, 2);
    d->bTaskTold = 1;
    QuestScriptSyncProgress(quest);
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  for (i32 i = 0; i < 3; ++i)
    if (event->nExtra1 == kClosers[i].npc && event->nExtra2 == kClosers[i].text)
      QuestsPlayerListRemove(&d->aSpeeches[i], id);
  if (event->nExtra1 != kRewarder || event->nExtra2 != kRewardText) return;
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // Text 183 is also in set 4 and can come again; the pending flag, cleared below, lets the reward
  // be settled once.
  if (!QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) return;
  // With CHANGED the collection closes the quest for the game. Without it the player's own record
  // is settled and nState stays put.
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED)) {
    quest->nNoticeKind = 0;
    QuestsSetState(quest, 13, nullptr, nullptr, 0);
    QuestsChangeState(quest, 5);
    QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  }
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestsPlayerListAdd(&quest->tPlayers, id);
  QuestsSendQuestInfo(game, event->pPlayer);
}

void A1Q6OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A1Q6Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || !d->bTaskTold) return;
  QuestScriptShow(quest, 1, 0);
  d->bTaskTold = 0;
  // The handler unhooks itself, so the notice for the told task comes from here once a game.
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
}

void A1Q6OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  const i32 entered = event->nExtra2;
  // Players may reach levels 34 to 37 without hearing the task, so any state below 3 jumps to 3.
  // Entering 35 from state 1 gives state 3 and shown state 1; entering 37 later raises the shown
  // state to 2.
  if (entered >= 34 && entered <= kLastLevel && quest->bAvailable) {
    const bool changed = quest->nState < 3;
    if (changed) QuestsChangeState(quest, 3);
    bool shown = false;
    if (entered == kLastLevel && quest->nShownState < 2) {
      QuestScriptShow(quest, 2, quest->nNoticeKind);
      shown = true;
    } else if (entered != kLastLevel && quest->nShownState == 0) {
      QuestsSetState(quest, 1, nullptr, nullptr, 0);
      shown = true;
    }
    if (shown || changed) QuestScriptSyncProgress(quest);
    QuestsDebugMessage(quest->pGame, "started quest by jumping to level");
  } else if (entered == kNextTown && quest->nState == 4) {
    QuestsChangeState(quest, 5);
  } else if (event->nExtra1 == kTown) {
    // Leaving town gets here only if neither branch above matched. A told task then counts as
    // under way, unless this player has finished it or is owed the reward.
    QuestsRemoveEventPlayer(quest, event);
    BitBuffer* r = RecordOf(quest, event->pPlayer);
    if (quest->nState == 2 && !QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) &&
        !QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) {
      QuestsChangeState(quest, 3);
      QuestScriptSyncProgress(quest);
    }
  }
}

i32 FirstInLastLevel(KGAMEDATA* game, Unit* player, void* context) {
  auto* done = static_cast<bool*>(context);
  // The shared flag, not the return value, limits the walk to one portal, placed at the first
  // player found in the last level.
  if (*done || QuestScriptLevelOf(player) != kLastLevel) return 0;
  *done = true;
  Unit* portal = nullptr;
  SkillsCreatePortalObject(game, player, UnitGetRoom(player), UnitGetX(player), UnitGetY(player), kTown, &portal,
                           kPortalClass, 0);
  return 0;
}

i32 A1Q6OnPortalTimer(KGAMEDATA* game, QuestControl* quest) {
  A1Q6Data* d = DataOf(quest);
  d->wTimer += 1;
  // The count starts at 1, so the ninth call brings it to 10 and opens the portal. The equality
  // test keeps later calls from opening another.
  if (d->wTimer == 10) {
    bool done = false;
    GameForEachPlayer(game, FirstInLastLevel, &done);
  }
  if (d->wTimer < 12) return 0;
  // A reward collected during the delay has already shown state 13, which must not fall back to 3.
  if (quest->nShownState != 3 && quest->nShownState != 13) QuestScriptShow(quest, 3, 0);
  return 1;
}

struct Pass {
  QuestControl* quest;
};

i32 CreditInLastLevel(KGAMEDATA* game, Unit* player, void* context) {
  QuestControl* quest = static_cast<Pass*>(context)->quest;
  BitBuffer* r = QuestScriptRecord(game, player);
  // REWARD_PENDING is not tested, so a player already owed the reward can still pass and receive
  // the closing speeches.
  if (!r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, kIndex, QUEST_FLAG_CLOSED)) return 0;
  if (QuestScriptLevelOf(player) == kLastLevel) CreditWithSpeeches(quest, player, r);
  return 0;
}

i32 TellDone(KGAMEDATA* game, Unit* player, void*) {
  BitBuffer* r = QuestScriptRecord(game, player);
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING) && QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED))
    SUnitSetEventId(player, kUnitEventDone, 0);
  return 0;
}

void A1Q6OnPlayerLeave(QuestControl* quest, QuestEvent* event) {
  QuestsRemovePlayerIfDone(quest, event);
  const u32 id = event->pPlayer ? event->pPlayer->dwUnitId : 0xFFFFFFFFu;
  // The lists are filled at the kill, so hooking this handler there is early enough to drop every
  // leaver's id.
  for (QuestPlayerList& list : DataOf(quest)->aSpeeches) QuestsPlayerListRemove(&list, id);
}

// Two drops from the first gem table and one from the second, each code
// one step of the game's quest seed.
void DropGems(KGAMEDATA* game, Unit* monster) {
  SeedRecord* seed = QuestsGetSeed(game);
  for (i32 i = 0; i < 3; ++i) {
    SeedStep(seed);
    // The low 16 bits modulo 7 give an index from 0 to 6: 4660 leaves 5, which is "gcw " in the
    // first table or "gsw " in the second.
    const u32 pick = (seed->dwLow & 0xFFFF) % 7;
    monster->dwDropItemCode = i < 2 ? kGemsFirst[pick] : kGemsSecond[pick];
    ItemsDropItemByCode(game, monster, ITEM_QUALITY_NORMAL, nullptr, nullptr);
  }
  // The drop call takes its code from this field, so it is cleared once the gems are out.
  monster->dwDropItemCode = 0;
}

void A1Q6OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A1Q6Data* d = DataOf(quest);
  // With the monster dead, ending a talk with the giver must no longer bring up the told-task
  // notice.
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
  Pass pass{quest};
  if (quest->bAvailable) {
    BitBuffer* killer = RecordOf(quest, event->pPlayer);
    // The gems depend on the killer: one who has completed the quest or is owed its reward brings
    // none, though others may still be credited below.
    if (killer && !QuestScriptBit(killer, kIndex, QUEST_FLAG_COMPLETED) &&
        !QuestScriptBit(killer, kIndex, QUEST_FLAG_REWARD_PENDING)) {
      A1Q6Credit(quest, event->pPlayer, killer);
      if (event->pUnit) DropGems(game, event->pUnit);
    }
    GameForEachPlayer(game, CreditInLastLevel, &pass);
    QuestScriptShareWithParty(quest, CreditWithSpeeches);
    // Runs after all the credits, so that those who earned the reward are already marked.
    QuestScriptMarkMissed(quest, 0);
  }
  d->dwDeadId = event->pUnit ? event->pUnit->dwUnitId : 0xFFFFFFFFu;
  // Must be set before the timer is added, as A1Q6OnPortalTimer counts on from it.
  d->wTimer = 1;
  if (quest->bAvailable) {
    QuestsAddTimer(quest, A1Q6OnPortalTimer, 1);
    GameForEachPlayer(game, TellDone, nullptr);
  }
  d->bKilled = 1;
  // State 4 is reached even when the quest is not available; credits, portal timer and player
  // events are then left out.
  QuestsChangeState(quest, 4);
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A1Q6OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = nullptr;
}

void A1Q6OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  QuestScriptRestoreProgress(quest, RecordOf(quest, event->pPlayer));
}

BOOL A1Q6NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  const u32 id = player ? player->dwUnitId : 0xFFFFFFFFu;
  const bool done = QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED);
  const bool pending = QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestPlayerList* speeches = SpeechesOf(quest, npcClass);
  // The giver is also a closer, so he has news both while the task is on offer and while his
  // closing speech is unheard.
  if (npcClass == kGiver)
    return QuestsPlayerListContains(speeches, id) || (!done && quest->nState == 1 && !pending) ? 1 : 0;
  if (npcClass == kRewarder) return !done && pending ? 1 : 0;
  return speeches && QuestsPlayerListContains(speeches, id) ? 1 : 0;
}

i32 A1Q6OnOpenTimer(KGAMEDATA*, QuestControl* quest) {
  // Players may have jumped to a later level during the delay; without this test state 3 would
  // drop back to 1.
  if (quest->nState == 0) QuestsChangeState(quest, 1);
  return 1;
}

BOOL A1Q6Open(QuestControl* quest) {
  if (quest->nState == 0 && quest->bAvailable) QuestsAddTimer(quest, A1Q6OnOpenTimer, 20);
  return 1;
}

}  // namespace

void A1Q6Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  // The quest waits in state 0 until A1Q6Open starts the timer or a player enters its levels.
  quest->nState = 0;
  quest->nShownState = 0;
  quest->nCompletionState = 4;
  quest->dwNextQuestId = 37;
  // The zeroed block is the starting state: empty speech lists and cleared flags, with no further
  // set-up.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A1Q6Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A1Q6NpcHasNews;
  quest->pfnOpen = A1Q6Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1Q6OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A1Q6OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A1Q6OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A1Q6OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1Q6OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A1Q6OnFirstPlayerLoaded;
  quest->pNpcTexts = A1Q6NpcTexts;
}
