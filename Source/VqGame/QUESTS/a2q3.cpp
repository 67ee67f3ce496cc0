// Act 2, quest 3: a while after a player first enters level 44 or 45 the
// act falls dark; the quest object ends the darkness, pays out an amulet to
// each player who lacks one, and the townspeople give the reward.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/ENVIRONMENT/Environment.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// Runs the darkness quest as a chain of states: 0 idle, 1 dark, 2 after the talk with NPC 177, 3
// once a player then leaves town, 4 when the object is used, 5 when a rewarded player has heard a
// reward text. Level changes, talks and the object drive it forward, and SyncProgress copies the
// progress into the records of players still on the quest, from which A2Q3OnFirstPlayerLoaded
// resumes in a later game. Darkness needs the act's record; if that is absent the start is put off
// and tried again from several entry points. Amulets made here are reported to the staff quest,
// which counts them.
constexpr i32 kIndex = 11;
constexpr u32 kQuestId = 10;
// The staff quest's index in a player's record, not its quest id. It happens to equal kQuestId
// above, which is this quest's id.
constexpr i32 kStaffIndex = 10;
constexpr i32 kTown = 40, kFirstDarkLevel = 44, kSecondDarkLevel = 45;
constexpr u8 kAct = 1;
constexpr u32 kNextQuest = 11;
constexpr u16 kTalkText = 348;
// The range spans all the texts of sets 3 and 4, so hearing any townsperson's reward text counts.
constexpr u16 kFirstRewardText = 362, kLastRewardText = 372;
// Progress saved with the player. The bits add up and are read from the furthest back, so an
// earlier one may stay set beside a later one.
constexpr i32 kBitDark = 2, kBitTalked = 3, kBitUnderWay = 4;
constexpr u32 kAmulet = 0x20706976, kJoined = 0x20747368;  // "vip " "hst "
constexpr u16 kEventRefused = 19, kEventDone = 52;
constexpr u8 kClientEventDone = 6;
constexpr i32 kAmuletQuality = 7;
constexpr u32 kAmuletItemFlag = 0x10;
constexpr u32 kStatusTimer = 10;
// The same ten classes that have a line in text set 3; a class added to one belongs in the other,
// or an NPC would signal news he cannot tell.
constexpr i32 kNewsNpcs[] = {175, 176, 177, 198, 199, 200, 201, 202, 210, 244};

struct A2Q3Data {
  // Set while the darkness timer runs, so a second entry into level 44 or 45 does not start
  // another.
  u8 bTimerPending;
  u8 bDarknessOn;
  // Darkness is due but the act had no record yet; StartDarkness clears it when it succeeds.
  u8 bDarknessDeferred;
  // Read by the staff quest: once this is set, an amulet count of zero means the amulets are lost.
  u8 bAmuletGiven;
  u8 bObjectSeen;
  u8 bStatusTimerPending;
  // Mode for the object when it is created: 0 until its first use, 2 afterwards, so an object
  // created again comes up as used.
  i32 nObjectMode;
  u32 dwObjectId;
  GameRoom* pObjectRoom;
  i32 nObjectLevel;
  i32 nAmuletCount;
};

// Sets 0 to 2 belong to states 1 to 3, set 3 to a pending reward and set 4 to players who have
// just taken it. Sets 0 and 1 differ just in the entry of NPC 177, whose talk moves the quest on.
const NpcTextSet A2Q3NpcTexts[5] = {
    {{{176, 344, 2},
      {175, 343, 2},
      {198, 341, 2},
      {199, 342, 2},
      {177, 348, 1},
      {202, 347, 2},
      {244, 350, 2},
      {210, 349, 2},
      {200, 345, 2},
      {201, 340, 2},
      {178, 346, 2}},
     11},
    {{{176, 344, 2},
      {175, 343, 2},
      {198, 341, 2},
      {199, 342, 2},
      {177, 348, 2},
      {202, 347, 2},
      {244, 350, 2},
      {210, 349, 2},
      {200, 345, 2},
      {201, 340, 2},
      {178, 346, 2}},
     11},
    {{{176, 361, 2},
      {175, 353, 2},
      {198, 352, 2},
      {199, 359, 2},
      {177, 358, 2},
      {202, 357, 2},
      {244, 360, 2},
      {210, 355, 2},
      {201, 351, 2},
      {200, 354, 2},
      {178, 356, 2}},
     11},
    {{{176, 368, 1},
      {175, 366, 1},
      {198, 363, 1},
      {199, 364, 1},
      {177, 371, 1},
      {202, 370, 1},
      {244, 372, 1},
      {210, 367, 1},
      {200, 365, 1},
      {201, 362, 1}},
     10},
    {{{176, 368, 2},
      {175, 366, 2},
      {198, 363, 2},
      {201, 362, 2},
      {199, 364, 2},
      {177, 371, 2},
      {202, 370, 2},
      {210, 367, 2},
      {200, 365, 2},
      {178, 369, 2}},
     10},
};

A2Q3Data* DataOf(QuestControl* quest) { return static_cast<A2Q3Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
// Still on the quest: neither finished nor waiting for the reward.
bool Open(BitBuffer* r) { return !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }

QuestControl* Record(KGAMEDATA* game) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, static_cast<i32>(kQuestId)) : nullptr;
  return q && q->pData ? q : nullptr;
}

void SendToAct(KGAMEDATA* game, const u8* bytes, u32 size, const u8* notice) {
  for (ClientRecord* c = game->pClientList; c; c = ClientGetNextInGame(c)) {
    if (ClientGetAct(c) != kAct) continue;
    SCmdAppendToClient(c, bytes, size);
    // A notice is taken to be six bytes long, so callers must pass an array of that size or null.
    if (notice) SCmdAppendToClient(c, notice, 6);
  }
}

// Copies the current state into the records of all players still on the quest. Bits are added and
// none cleared: in state 2 a player gets kBitDark and kBitTalked, in state 3 kBitDark and
// kBitUnderWay.
void SyncProgress(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* q = static_cast<QuestControl*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || !Open(r)) return 0;
        if (q->nState != 0) QuestScriptSetBit(r, kIndex, kBitDark);
        if (q->nState == 2) QuestScriptSetBit(r, kIndex, kBitTalked);
        if (q->nState == 3) QuestScriptSetBit(r, kIndex, kBitUnderWay);
        return 0;
      },
      quest);
}

// True when the act is dark now; without the act's record the start waits
// for it. An act already dark is never darkened again.
bool StartDarkness(QuestControl* quest) {
  A2Q3Data* d = DataOf(quest);
  KGAMEDATA* game = quest->pGame;
  // Callers take true to mean dark now, not newly dark; the timer checks the flag itself first to
  // skip a needless sync.
  if (d->bDarknessOn) return true;
  QuestScriptShow(quest, 1, 0);
  // Moves on from 0 alone, so a late or repeated start never sets a quest further along back to 1.
  // This comes before the act is looked up, so the state advances even when the darkness must
  // wait.
  if (quest->nState == 0) QuestsChangeState(quest, 1);
  WorldAct* act = game->apActs[kAct];
  if (!act) {
    // The later tries come from A2Q3OnActCreated, A2Q3OnTownEntered and a level change into town.
    d->bDarknessDeferred = 1;
    return false;
  }
  EnvironmentStartDarkness(act);
  const u8 dark[10] = {0x53, 5, 0, 0, 0, 0, 0, 0, 0, kAct};
  const u8 notice[6] = {0x5D, static_cast<u8>(kQuestId), 16, 0, 0, 0};
  SendToAct(game, dark, sizeof dark, notice);
  d->bDarknessOn = 1;
  d->bDarknessDeferred = 0;
  return true;
}

void EndDarkness(QuestControl* quest) {
  KGAMEDATA* game = quest->pGame;
  WorldAct* act = game->apActs[kAct];
  // Without the act's record nothing changes, not even the flag.
  if (!act) return;
  DataOf(quest)->bDarknessOn = 0;
  EnvironmentEndDarkness(act);
  const u8 light[10] = {0x53, 2, 0, 0, 0, 0, 0, 0, 0, 0};
  SendToAct(game, light, sizeof light, nullptr);
}

i32 A2Q3OnDarknessTimer(KGAMEDATA*, QuestControl* quest) {
  A2Q3Data* d = DataOf(quest);
  d->bTimerPending = 0;
  if (!d->bDarknessOn && StartDarkness(quest)) SyncProgress(quest);
  return 1;
}

void A2Q3OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  A2Q3Data* d = DataOf(quest);
  const i32 entered = event->nExtra2;
  // Besides the pending flag, the state guards against a second timer: once the first has fired
  // the state is no longer 0.
  if ((entered == kFirstDarkLevel || entered == kSecondDarkLevel) && quest->nState == 0 && quest->bAvailable &&
      !d->bTimerPending) {
    d->bTimerPending = 1;
    QuestsAddTimer(quest, A2Q3OnDarknessTimer,
                   static_cast<u32>(SeedRandomBetween(QuestsGetSeed(quest->pGame), 15, 17)));
  }
  // Another chance for a start that was put off; the sync follows just when the act is really
  // dark.
  if (entered == kTown && d->bDarknessDeferred && StartDarkness(quest)) SyncProgress(quest);
  if (event->nExtra1 == kTown) {
    QuestsRemoveEventPlayer(quest, event);
    // Leaving town after the talk switches the townspeople from set 1 to set 2.
    if (quest->nState == 2) QuestsChangeState(quest, 3);
  }
}

void A2Q3OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  i32 set = -1;
  // The order decides: a pending reward goes before all else, a missed quest gives silence, and a
  // player on the list hears the repeat. Otherwise states 1, 2 and 3 give sets 0, 1 and 2; from
  // state 4 on nothing is added, and -1 stands for no text.
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) set = 3;
  else if (Has(r, QUEST_FLAG_MISSED)) return;
  else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) set = 4;
  else if (quest->bAvailable && quest->nState != 0 && !Has(r, QUEST_FLAG_COMPLETED) && quest->nState < 4)
    set = quest->nState - 1;
  if (set >= 0)
    QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

void A2Q3OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (!event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  if (event->nExtra1 == 177 && event->nExtra2 == kTalkText && quest->bAvailable) {
    // The shown state and the quest state move separately, each from 1 to 2 alone, so hearing the
    // text again later changes nothing.
    if (quest->nShownState == 1) QuestsSetState(quest, 2, nullptr, nullptr, 0);
    if (quest->nState == 1) {
      QuestsChangeState(quest, 2);
      SyncProgress(quest);
    }
    return;
  }
  if (event->nExtra2 < kFirstRewardText || event->nExtra2 > kLastRewardText) return;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (quest->nState != 5 && quest->bAvailable && Has(r, QUEST_FLAG_CHANGED)) {
    QuestsSetState(quest, 13, nullptr, nullptr, 0);
    // The state must be 5 before pfnOpen is called: A2Q3Open returns early for an available quest
    // in any other state and would not open the next one.
    QuestsChangeState(quest, 5);
    quest->pfnOpen(quest);
  }
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
  // The rest is for a player with a reward to take; others have at most moved the quest on above.
  if (!Has(r, QUEST_FLAG_REWARD_PENDING)) return;
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  // Puts the player on the list that selects set 4 until he leaves town.
  QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
  if (!quest->bAvailable) QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
}

void A2Q3OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemovePlayerIfDone(quest, event); }

void A2Q3OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  // A player who has finished or is owed his reward brings no darkness; the game is marked as
  // changed instead.
  if (!Open(r)) {
    QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
    return;
  }
  if (!Has(r, kBitDark)) return;
  // When the start had to be put off, SendToAct has not run, so this player gets his notice
  // directly.
  if (!StartDarkness(quest)) {
    const u8 notice[6] = {0x5D, static_cast<u8>(kQuestId), 1, 0, 0, 0};
    if (ClientRecord* c = SUnitGetClient(event->pPlayer)) SCmdAppendToClient(c, notice, sizeof notice);
  }
  // Tests the furthest step first: a record with all three bits resumes in state 3, one with
  // kBitDark alone in state 1. StartDarkness has already raised the state to at least 1, and this
  // sets the final value.
  if (Has(r, kBitUnderWay)) {
    QuestsSetState(quest, 2, nullptr, nullptr, 0);
    QuestsChangeState(quest, 3);
  } else if (Has(r, kBitTalked)) {
    QuestsSetState(quest, 2, nullptr, nullptr, 0);
    QuestsChangeState(quest, 2);
  } else {
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
    QuestsChangeState(quest, 1);
  }
}

BOOL A2Q3NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (Has(r, QUEST_FLAG_COMPLETED)) return 0;
  if (Has(r, QUEST_FLAG_REWARD_PENDING))
    for (i32 npc : kNewsNpcs)
      if (npc == npcClass) return 1;
  // NPC 177 also signals while the act is dark and nobody has talked to him yet.
  return npcClass == 177 && quest->nState == 1 ? 1 : 0;
}

// An available quest that has not reached state 5 answers 1 and leaves the next quest alone;
// otherwise the answer comes from opening it.
BOOL A2Q3Open(QuestControl* quest) {
  if (quest->nState != 5 && quest->bAvailable) return 1;
  return QuestScriptOpenNext(quest);
}

i32 A2Q3OnStatusTimer(KGAMEDATA*, QuestControl* quest) {
  // If a reward text has already moved the quest to state 5, the delayed status is dropped.
  if (quest->nState == 4) QuestScriptShow(quest, 3, 0);
  DataOf(quest)->bStatusTimerPending = 0;
  return 1;
}

// The joined staff counts as an amulet, since joining uses one up, and a player done with the
// staff quest needs none.
bool OwedAmulet(KGAMEDATA* game, Unit* player, BitBuffer* r, void*) {
  return !A2PatternCarries(game, player, kAmulet) && !A2PatternCarries(game, player, kJoined) &&
         !QuestScriptBit(r, kStaffIndex, QUEST_FLAG_COMPLETED);
}

void AmuletMade(KGAMEDATA*, Unit* item, void* c) {
  ITEMSDataSetFlags(item, kAmuletItemFlag, 1);
  // The context is the local counter in ObjOperateAmuletQuestObject, which then reports the total
  // to the staff quest.
  ++*static_cast<i32*>(c);
}

void CreditInLevel(QuestControl* quest, i32 level) {
  // Carries two values through the single context pointer of GameForEachPlayer; it lives on the
  // stack, so it serves just for the length of this call.
  struct Pass {
    QuestControl* quest;
    i32 level;
  } pass{quest, level};
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* p = static_cast<Pass*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || QuestScriptLevelOf(player) != p->level || Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED))
          return 0;
        QuestScriptMarkReward(p->quest, player, r);
        return 0;
      },
      &pass);
}

}  // namespace

void A2Q3Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 4;
  quest->dwNextQuestId = kNextQuest;
  // Zeroed, so the object starts in mode 0, the one mode in which it can be used.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A2Q3Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A2Q3NpcHasNews;
  quest->pfnOpen = A2Q3Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A2Q3OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A2Q3OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A2Q3OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A2Q3OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A2Q3OnFirstPlayerLoaded;
  quest->pNpcTexts = A2Q3NpcTexts;
}

void A2Q3OnQuestObjectInit(QuestControl* quest, ObjInitParams* params) {
  if (!quest->pData || !params || !params->pUnit) return;
  A2Q3Data* d = DataOf(quest);
  d->bObjectSeen = 1;
  d->dwObjectId = params->pUnit->dwUnitId;
  if (quest->bAvailable) {
    // Reaching the object without the talk skips ahead: states 0 and 1 both become 3. Darkness
    // starts first, because StartDarkness itself moves 0 to 1 and the later change must have the
    // last word.
    if (quest->nState < 2) {
      StartDarkness(quest);
      QuestsChangeState(quest, 3);
    }
    if (quest->nShownState == 0) QuestsSetState(quest, 2, nullptr, nullptr, 0);
  }
  UnitSetMode(params->pUnit, static_cast<u32>(d->nObjectMode));
}

// Returns 0 on all paths, refused or not, so the result does not tell whether the object was used.
i32 ObjOperateAmuletQuestObject(ObjOperateParams* p) {
  KGAMEDATA* game = p ? p->pGame : nullptr;
  QuestControl* quest = Record(game);
  Unit* o = p ? p->pObject : nullptr;
  if (!quest || !o) return 0;
  A2Q3Data* d = DataOf(quest);
  Unit* player = p->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  // Refuses a player who already has his credit and either finished the staff quest or still
  // carries the amulet or the joined staff. With credit but without these he may go on.
  if (r && !Open(r) &&
      (QuestScriptBit(r, kStaffIndex, QUEST_FLAG_COMPLETED) || A2PatternCarries(game, player, kAmulet) ||
       A2PatternCarries(game, player, kJoined))) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  // The first use sets mode 1, so a further use stops here and cannot pay out twice.
  if (o->dwMode != 0) return 0;
  UnitSetMode(o, 1);
  d->nObjectMode = 2;
  d->bAmuletGiven = 1;
  if (quest->bAvailable) {
    d->pObjectRoom = UnitGetRoom(o);
    d->nObjectLevel = QuestScriptLevelOf(o);
    d->bObjectSeen = 1;
    d->dwObjectId = o->dwUnitId;
    EndDarkness(quest);
    QuestsDebugMessage(game, "Finished quest");
    QuestsChangeState(quest, 4);
    QuestsSetClientEvent(game, kClientEventDone);
  }
  // Counted before the drop, while the players' hands are still as they were. Of three players,
  // one with an amulet, two are owed.
  d->nAmuletCount = A2PatternCountPlayers(game, OwedAmulet, nullptr);
  if (quest->bAvailable) {
    if (r && !Has(r, QUEST_FLAG_COMPLETED)) {
      QuestScriptMarkReward(quest, player, r);
      QuestScriptClearBit(r, kIndex, QUEST_FLAG_MISSED);
    }
    // Credits players in the object's level who have not finished and are not closed out, before
    // the party share and before the missed marks further down.
    CreditInLevel(quest, d->nObjectLevel);
    QuestScriptShareWithParty(quest, QuestScriptMarkReward);
    QuestScriptUnitEvent(quest, kEventDone);
    QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  }
  i32 made = 0;
  A2PatternRewardDrop(p, kAmulet, d->nAmuletCount, kAmuletQuality, AmuletMade, &made);
  // Passes on the number really made: if two amulets appeared, the staff quest's count rises by 2.
  A2Q2AddAmulets(game, made);
  // A game in which the quest is not available still pays out amulets, but marks no missed players
  // and starts no timer.
  if (!quest->bAvailable) return 0;
  QuestScriptMarkMissed(quest, 0);
  if (!d->bStatusTimerPending) {
    d->bStatusTimerPending = 1;
    QuestsAddTimer(quest, A2Q3OnStatusTimer, kStatusTimer);
  }
  return 0;
}

// One of the ways to end a postponed start. A successful try clears the deferred flag, so the
// others then do nothing.
void A2Q3OnActCreated(KGAMEDATA* game, i32 act) {
  QuestControl* quest = Record(game);
  if (act != kAct || !quest || !DataOf(quest)->bDarknessDeferred) return;
  StartDarkness(quest);
}

void A2Q3OnTownEntered(KGAMEDATA* game, i32 act) {
  QuestControl* quest = Record(game);
  if (act != kAct || !quest || !DataOf(quest)->bDarknessDeferred) return;
  if (StartDarkness(quest)) SyncProgress(quest);
}

// Stays true for the rest of the game once the object was used; it says nothing about where the
// amulets are now.
BOOL A2Q3AmuletGiven(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest && DataOf(quest)->bAmuletGiven ? 1 : 0;
}

BOOL A2Q3IsDark(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  return quest && DataOf(quest)->bDarknessOn ? 1 : 0;
}
