// Act 1, quest 3: the quest item from the object. NPC 154 tells the task; a
// qualified player opens the quest object and takes the hammer it holds;
// bringing it to NPC 154 earns the reward her dealings then grant.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr i32 kGiver = 154;
constexpr i32 kIndex = 3;
constexpr i32 kTown = 1;
constexpr u16 kTaskText = 146, kBroughtText = 163;
// The first letter sits in the lowest byte: 0x68 is 'h', 0x64 'd', 0x6D 'm', and 0x20 is the space
// that pads the code to four letters. The find, drop and remove calls all take this value.
constexpr u32 kHammer = 0x206D6468;  // "hdm "
// The test is on the base stat and includes the limit: 7 is refused, 8 passes.
constexpr i32 kQualifyStat = 12, kQualifyValue = 8;
constexpr i32 kPickedUp = 6;
constexpr u16 kEventRefused = 19, kEventFirstPickup = 36;

// One record per game, shared by all players, so each player's own progress lives in the quest
// bits instead. The control's nState goes 0 to 1 in A1Q3Open, 2 when the task is told, 3 when a
// player leaves town, 4 when the object gives up its item and 5 when the item is brought back. The
// flags here carry facts between callbacks that run at different times.
struct A1Q3Data {
  u8 bObjectCreated;
  u8 bTaskTold;
  // Raised with state 5 and spent when the talk with NPC 154 ends, so the completion status goes
  // out after the conversation and not during it.
  u8 bCompletionNoticePending;
  u32 dwObjectId;
  QuestPlayerList tBrought;
  // The mode the object gets each time it is initialised. It starts at 0 and becomes 2 once the
  // item is out or the quest is unavailable, so a recreated object cannot be emptied twice.
  u32 dwRestoreMode;
  // Counts hammers in the game, including one that has dropped but is not yet picked up. The load
  // and leave handlers act on the steps 0 to 1 and 1 to 0, so each gain and loss must be counted
  // once.
  i32 nCarried;
  // Scratch result of A1Q3GetStatus, kept here because the party callback receives only this
  // record. It is rewritten on each status call that gets past the pending-reward test.
  u8 bPartyHolds;
  // Set when the first player to load already carries the hammer. The hand-in then opens the next
  // quest even though state 4 was not reached in this game.
  u8 bFirstCarried;
};

// Each row is an NPC class, a text number and a third value; the number after the rows must equal
// how many rows are filled. A1Q3OnNpcActivate picks the set: 0 to 2 for states 1 to 3, set 3 for a
// carrier, set 4 for state 5.
const NpcTextSet A1Q3NpcTexts[5] = {
    {{{154, 146, 1}}, 1},
    {{{148, 148, 2}, {150, 149, 2}, {265, 147, 2}, {154, 150, 2}, {147, 151, 2}, {155, 153, 2}}, 6},
    {{{150, 156, 2}, {155, 159, 2}, {154, 157, 2}, {265, 154, 2}, {148, 155, 2}, {147, 158, 2}}, 6},
    {{{150, 162, 2}, {155, 165, 2}, {154, 163, 0}, {265, 160, 2}, {148, 161, 2}, {147, 164, 2}}, 6},
    {{{150, 162, 2}, {155, 165, 2}, {265, 160, 2}, {148, 161, 2}, {147, 164, 2}}, 5},
};

A1Q3Data* DataOf(QuestControl* quest) { return static_cast<A1Q3Data*>(quest->pData); }

BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }

bool Qualified(Unit* player) { return player && StatsGetUnitBaseStat(player, kQualifyStat, 0) >= kQualifyValue; }

bool Carries(KGAMEDATA* game, Unit* player) { return player && ItemsFindByCode(game, player, kHammer) != nullptr; }

// Writes the shared state into the records of players who still have the quest to do. Call it
// after the state change, since it reads nState at that moment; states other than 2, 3 and 4 write
// nothing.
void SyncProgress(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* q) -> i32 {
        auto* quest = static_cast<QuestControl*>(q);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ||
            QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING))
          return 0;
        if (quest->nState == 2) QuestScriptSetBit(r, kIndex, 2);
        // State 4 leaves the same mark as state 3, so a saved record does not tell the two apart.
        if (quest->nState == 3 || quest->nState == 4) QuestScriptSetBit(r, kIndex, 3);
        return 0;
      },
      quest);
}

// Chooses the status by priority: a pending reward, then a hammer held by the player or the party,
// then availability, then the player's own bits, and last the shared state. The order matters
// because several of these can hold at once.
BOOL A1Q3GetStatus(QuestControl* quest, Unit* player, BitBuffer* game, BitBuffer* r, u8* status) {
  *status = 0;
  A1Q3Data* d = DataOf(quest);
  KGAMEDATA* g = quest->pGame;
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) {
    *status = 10;
    return 1;
  }
  d->bPartyHolds = Carries(g, player) ? 1 : 0;
  const u16 party = player ? PartyGetIdOfUnit(g, player) : PARTY_NONE;
  if (!d->bPartyHolds && party != PARTY_NONE)
    PartyForEachMember(
        g, party,
        [](KGAMEDATA* game, Unit* member, void* c) -> i32 {
          auto* data = static_cast<A1Q3Data*>(c);
          if (Carries(game, member)) data->bPartyHolds = 1;
          return 0;
        },
        d);
  // For a player who has completed the quest, a hammer in the party shows 0 instead of 2, so
  // another member's item does not bring the quest back.
  if (d->bPartyHolds) *status = QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ? 0 : 2;
  else if (!quest->bAvailable) *status = 0;
  else if (QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED)) *status = 13;
  else if (QuestScriptBit(r, kIndex, QUEST_FLAG_MISSED)) *status = 12;
  else if (quest->nState < 5) *status = quest->nShownState;
  else if (QuestScriptBit(game, kIndex, QUEST_FLAG_CHANGED)) *status = Qualified(player) ? 12 : 4;
  return 1;
}

void A1Q3OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const bool done = QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED);
  if (done && !QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED)) return;
  i32 set = -1;
  // A carrier gets the hand-in texts whatever the state is, because the hammer may have come in
  // with a loaded character.
  if (Carries(quest->pGame, event->pPlayer)) {
    if (!Qualified(event->pPlayer) || done) return;
    set = 3;
  } else if (done || quest->nState == 0 || quest->nState == 4) {
    return;
  } else {
    // States 1, 2 and 3 map to sets 0, 1 and 2. State 5 goes to set 4, because set 3 is kept for
    // carriers.
    set = quest->nState == 5 ? 4 : quest->nState - 1;
  }
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

struct Bringer {
  QuestControl* quest;
};

// Acts on two texts of NPC 154: the task text moves the state to 2, and the hand-in text trades
// the hammer for a pending reward. The hammer is looked up again here, since hearing the text
// alone must not earn anything.
void A1Q3OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kGiver) return;
  KGAMEDATA* game = quest->pGame;
  A1Q3Data* d = DataOf(quest);
  if (event->nExtra2 == kTaskText) {
    QuestsChangeState(quest, 2);
    d->bTaskTold = 1;
    QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
    return;
  }
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 != kBroughtText || !r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return;
  QuestsPlayerListAdd(&d->tBrought, event->pPlayer->dwUnitId);
  if (Carries(game, event->pPlayer)) {
    QuestScriptMarkReward(quest, event->pPlayer, r);
    QuestsSendQuestInfo(game, event->pPlayer);
    QuestsRemoveItemByCode(game, event->pPlayer, kHammer);
    d->nCarried -= 1;
    const u16 party = PartyGetIdOfUnit(game, event->pPlayer);
    if (party != PARTY_NONE) {
      Bringer b{quest};
      PartyForEachMember(
          game, party,
          [](KGAMEDATA* g, Unit* member, void* c) -> i32 {
            QuestControl* q = static_cast<Bringer*>(c)->quest;
            BitBuffer* mr = QuestScriptRecord(g, member);
            // Party members share the reward only if they are qualified themselves and have
            // neither completed the quest nor a reward waiting.
            if (!mr || !Qualified(member) || QuestScriptBit(mr, kIndex, QUEST_FLAG_COMPLETED) ||
                QuestScriptBit(mr, kIndex, QUEST_FLAG_REWARD_PENDING))
              return 0;
            QuestScriptMarkReward(q, member, mr);
            return 0;
          },
          &b);
    }
    // The state must be 5 before pfnOpen runs: at state 4 A1Q3Open just returns 1 and the next
    // quest would stay closed.
    if (quest->bAvailable && quest->nState == 4) {
      QuestsChangeState(quest, 5);
      d->bCompletionNoticePending = 1;
      QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
      quest->pfnOpen(quest);
    } else if (quest->bAvailable && d->bFirstCarried) {
      QuestScriptOpenNext(quest);
    }
  }
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
}

void A1Q3OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kGiver) return;
  A1Q3Data* d = DataOf(quest);
  if (d->bTaskTold) {
    SyncProgress(quest);
    QuestScriptShow(quest, 1, 0);
    d->bTaskTold = 0;
  } else if (d->bCompletionNoticePending) {
    QuestsSetState(quest, 13, QuestScriptSendStatus, quest, 1);
    d->bCompletionNoticePending = 0;
  }
}

// Advances state 2 to 3 when a player leaves level 1. The handler clears its own slot after that,
// or once the quest is unavailable, so the step happens once per game.
void A1Q3OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (!quest->bAvailable) {
    quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = nullptr;
    return;
  }
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra1 != kTown || quest->nState != 2 || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ||
      QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING))
    return;
  if (quest->nShownState != 1) QuestScriptShow(quest, 1, quest->nNoticeKind);
  QuestsChangeState(quest, 3);
  SyncProgress(quest);
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = nullptr;
}

void A1Q3OnItemPickup(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // Bit 6 remembers the first pickup in the player's record, so picking the hammer up again does
  // not repeat the event.
  if (r && !QuestScriptBit(r, kIndex, kPickedUp)) {
    QuestScriptSetBit(r, kIndex, kPickedUp);
    SUnitSetEventId(event->pPlayer, kEventFirstPickup, 0);
  }
  QuestScriptShow(quest, 2, 0);
}

bool Carrying(QuestControl* quest) { return quest->bAvailable && quest->nState != 5; }

void A1Q3OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A1Q3Data* d = DataOf(quest);
  if (!Carrying(quest) || !Carries(quest->pGame, event->pPlayer)) return;
  // The increment comes first in the condition, so the count is kept right even when the other
  // tests fail. Only the first hammer in the game changes the shown state.
  if (++d->nCarried == 1 && d->bObjectCreated && d->dwRestoreMode == 2) QuestsSetState(quest, 2, nullptr, nullptr, 0);
}

void A1Q3OnLeaveWithItem(QuestControl* quest, QuestEvent*) {
  A1Q3Data* d = DataOf(quest);
  if (!Carrying(quest)) return;
  // The mirror of the load handler: with two hammers around, the first loss gives 1 and shows
  // nothing, the second gives 0 and shows 3.
  if (--d->nCarried == 0 && d->bObjectCreated && d->dwRestoreMode == 2) QuestScriptShow(quest, 3, 0);
}

void A1Q3OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  A1Q3Data* d = DataOf(quest);
  if (Carries(quest->pGame, event->pPlayer)) {
    d->nCarried += 1;
    d->bFirstCarried = 1;
  }
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, kIndex, QUEST_FLAG_CLOSED)) return;
  if (QuestScriptBit(r, kIndex, 2)) {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 2);
  } else if (QuestScriptBit(r, kIndex, 3)) {
    QuestsChangeState(quest, 3);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  }
}

void A1Q3OnPlayerLeave(QuestControl* quest, QuestEvent* event) {
  QuestsPlayerListRemove(&DataOf(quest)->tBrought, event->pPlayer ? event->pPlayer->dwUnitId : 0xFFFFFFFFu);
}

BOOL A1Q3NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer* r, Unit*) {
  if (npcClass != kGiver || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return 0;
  if (quest->nState == 1 && !QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING)) return 1;
  return Qualified(player) && Carries(quest->pGame, player) ? 1 : 0;
}

// Starts the quest from state 0. In states 1 to 4 it reports success without change; at state 5,
// or when the quest is unavailable, it passes on to the next quest.
BOOL A1Q3Open(QuestControl* quest) {
  if (quest->nState == 0 && quest->bAvailable) {
    QuestsChangeState(quest, 1);
    return 1;
  }
  if (quest->nState != 5 && quest->bAvailable) return 1;
  return QuestScriptOpenNext(quest);
}

}  // namespace

void A1Q3Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 5;
  quest->dwNextQuestId = 6;
  // The zeroed block is the starting state: no item counted, no notice pending and object mode 0,
  // the only mode in which the object can be operated.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A1Q3Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = A1Q3GetStatus;
  quest->pfnNpcNews = A1Q3NpcHasNews;
  quest->pfnOpen = A1Q3Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1Q3OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A1Q3OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A1Q3OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A1Q3OnItemPickup;
  quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A1Q3OnLeaveWithItem;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A1Q3OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1Q3OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A1Q3OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A1Q3OnPlayerLoaded;
  quest->pNpcTexts = A1Q3NpcTexts;
}

void A1Q3OnObjectInit(QuestControl* quest, ObjInitParams* params) {
  if (!quest || !params || !params->pUnit) return;
  A1Q3Data* d = DataOf(quest);
  d->bObjectCreated = 1;
  d->dwObjectId = params->pUnit->dwUnitId;
  if (!quest->bAvailable) d->dwRestoreMode = 2;
  UnitSetMode(params->pUnit, d->dwRestoreMode);
}

// Gives the hammer to a qualified player once. The object leaves mode 0 only after the drop has
// succeeded, so a failed drop can be tried again.
i32 ObjOperateA1Q3Object(ObjOperateParams* p) {
  KGAMEDATA* game = p ? p->pGame : nullptr;
  QuestControl* quest = game && QuestsGetSystem(game) ? QuestsGetQuest(game, 3) : nullptr;
  Unit* object = p ? p->pObject : nullptr;
  if (!quest || !object) return 0;
  A1Q3Data* d = DataOf(quest);
  Unit* player = p->pPlayer;
  if (!quest->bAvailable) {
    UnitSetMode(object, 2);
    if (player) SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  BitBuffer* r = RecordOf(quest, player);
  if (object->dwMode != 0 || !r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) ||
      QuestScriptBit(r, kIndex, QUEST_FLAG_REWARD_PENDING))
    return 0;
  if (!Qualified(player)) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  object->dwDropItemCode = kHammer;
  if (!ItemsDropItemByCode(game, object, ITEM_QUALITY_NORMAL, nullptr, nullptr)) return 0;
  UnitSetMode(object, 2);
  d->bObjectCreated = 1;
  d->dwRestoreMode = 2;
  // The hammer is counted when it drops, not when it is picked up; counting it in the pickup
  // handler as well would keep the total from returning to 0.
  d->nCarried += 1;
  d->dwObjectId = object->dwUnitId;
  if (quest->nState != 4) {
    QuestsChangeState(quest, 4);
    SyncProgress(quest);
  }
  if (quest->nShownState != 1) {
    quest->nNoticeKind = 0;
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  }
  return 0;
}

void A1Q3UseReward(KGAMEDATA* game, Unit* player) {
  BitBuffer* r = QuestScriptRecord(game, player);
  // The record is settled before the quest system is looked up, so the reward is marked as used
  // even when there is no system to update.
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_CLOSED) || !QuestsGetSystem(game)) return;
  QuestControl* quest = QuestsGetQuest(game, 3);
  if (!quest) ERROR_HALT(__LINE__);
  quest->bActive = 0;
  QuestsDebugMessage(game, "deactivated tools of trade");
}
