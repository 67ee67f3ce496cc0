// Act 5, quest 4: for those who finished the frozen NPC's quest, NPC 512
// opens a portal to level 121; the death of the quest's monster there credits
// those near it and their party, and NPC 512 closes the quest. The script
// also places NPC 512 at its town spot for the quest before.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/WayPoint/WayPoint.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/PlrMsg.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// Two numbers stand for this one quest: 38 addresses its bits in a player's record, while kQuestId
// below finds its QuestControl and goes out in the closed message. They are not interchangeable.
constexpr i32 kIndex = 38, kBeforeIndex = 37;
constexpr u32 kQuestId = 34, kNextQuest = 35;
constexpr i32 kGiver = 512, kActIndex = 4;
constexpr i32 kTown = 109, kPortalLevel = 121, kWaypointLevel = 123;
constexpr i32 kPortalClass = 60, kPortalDx = 10, kPortalDy = 5, kRetryFrames = 12;
constexpr u16 kTaskText = 20137, kCloseText = 20148;
// Bits kept in each player's record beside the shared QUEST_FLAG ones. The first two let
// A5Q4OnFirstPlayerLoaded restore state 2 or 3; the third marks that the closing text was heard.
constexpr i32 kBitGiven = 2, kBitAway = 3, kBitTold = 4;
constexpr u16 kUnitEventKill = 82;
constexpr u8 kClientKill = 17;

// State shared by the whole game through quest->pData, unlike the record bits, which belong to one
// player.
struct A5Q4Data {
  u8 bTimerPending;
  u8 bSpeechPending;
  // A portal request stays set until A5Q4OpenPortal succeeds, so either the NPC's dialogue ending
  // or the spot object's event can fulfil it.
  u8 bPortalWanted;
  u8 bPortalMade;
  u8 bReturningPortal;
  // Set on each kill before the player passes run, since their captureless callbacks can reach it
  // only through the quest.
  GameRoom* pKillRoom;
};

// Sets 0 to 2 serve states 1 to 3. Sets 3 and 4 serve a player whose reward is pending, before and
// after the closing text, and differ only in the last value of NPC 512's entry. The number after
// each list must match its entries.
const NpcTextSet A5Q4NpcTexts[5] = {
    {{{512, 20137, 0}}, 1},
    {{{511, 20141, 2}, {520, 20139, 2}, {513, 20140, 2}, {515, 20142, 2}}, 4},
    {{{511, 20145, 2}, {520, 20144, 2}, {512, 20143, 2}, {513, 20146, 2}, {515, 20147, 2}}, 5},
    {{{511, 20150, 2}, {520, 20149, 2}, {512, 20148, 0}, {513, 20151, 2}, {515, 20152, 2}}, 5},
    {{{511, 20150, 2}, {520, 20149, 2}, {512, 20148, 2}, {513, 20151, 2}, {515, 20152, 2}}, 5},
};

A5Q4Data* DataOf(QuestControl* quest) { return static_cast<A5Q4Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
bool Settled(BitBuffer* r) { return Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_REWARD_PENDING); }
// Only the characters who finished the frozen NPC's quest may take this one.
bool Eligible(BitBuffer* r) {
  // A reward still waiting counts as finished, so the earlier quest's reward need not be collected
  // first.
  return QuestScriptBit(r, kBeforeIndex, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, kBeforeIndex, QUEST_FLAG_REWARD_PENDING);
}
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

// Copies the quest's state into the records of eligible, unsettled players. A player present for
// both steps ends up with both bits, so readers must test kBitAway before kBitGiven.
void Sync(QuestControl* quest) {
  A3ForEveryPlayer(
      quest,
      [](QuestControl* q, Unit* player, void*) {
        BitBuffer* r = RecordOf(q, player);
        if (!r || !Eligible(r) || Settled(r)) return;
        if (q->nState == 2) Mark(r, kBitGiven);
        if (q->nState == 3) Mark(r, kBitAway);
      },
      nullptr);
}

// Returns 1 only when this call made the portal. On failure bPortalWanted stays set, which keeps a
// later attempt possible. A unit at (100, 200) gets its portal at (110, 205).
BOOL A5Q4OpenPortal(QuestControl* quest, Unit* unit) {
  A5Q4Data* d = DataOf(quest);
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  if (d->bPortalMade || !room) return 0;
  if (!SkillsCreatePortalObject(quest->pGame, nullptr, room, UnitGetX(unit) + kPortalDx, UnitGetY(unit) + kPortalDy,
                                kPortalLevel, nullptr, kPortalClass, 1))
    return 0;
  d->bPortalMade = 1;
  d->bPortalWanted = 0;
  return 1;
}

BOOL A5Q4GetStatus(QuestControl* quest, Unit*, BitBuffer*, BitBuffer* r, u8* out) {
  *out = 0;
  if (Has(r, QUEST_FLAG_COMPLETED)) return 1;
  // A player without credit follows the quest's shared progress. MISSED is tested before the
  // state, so after the kill such a player gets 12 rather than 0.
  if (!Has(r, QUEST_FLAG_REWARD_PENDING) && !Has(r, QUEST_FLAG_CHANGED)) {
    if (!quest->bAvailable) *out = 0;
    else if (Has(r, QUEST_FLAG_MISSED)) *out = 12;
    else if (quest->nState >= 4) *out = 0;
    else *out = quest->nShownState;
    return 1;
  }
  *out = Has(r, kBitTold) ? 5 : 4;
  return 1;
}

BOOL A5Q4NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass != kGiver) return 0;
  // In state 1 the news is the task itself; in other states it is the kill, until the closing text
  // sets kBitTold.
  if (quest->nState == 1) return Eligible(r) && !Settled(r) ? 1 : 0;
  return Has(r, QUEST_FLAG_CHANGED) && !Has(r, kBitTold) ? 1 : 0;
}

// Only state 0 moves to 1; states 1 to 3 are left alone, so reopening does not lose progress. From
// state 4 on, or when the quest is unavailable, the call passes on to the next quest.
BOOL A5Q4Open(QuestControl* quest) {
  if (quest->bAvailable && quest->nState < 4) {
    if (quest->nState == 0) QuestsChangeState(quest, 1);
    return 1;
  }
  return QuestScriptOpenNext(quest);
}

void A5Q4OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || !Eligible(r)) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  if (npc == kGiver && quest->nState == 1) {
    if (!Settled(r)) QuestsAddNpcTexts(quest, list, npc, 0);
    return;
  }
  // Tested before the availability check below, so a player with a pending reward can still hear
  // the closing text when the quest is unavailable.
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) {
    QuestsAddNpcTexts(quest, list, npc, Has(r, kBitTold) ? 4 : 3);
    return;
  }
  if (Has(r, QUEST_FLAG_COMPLETED) || (quest->nState >= 4 && !Has(r, QUEST_FLAG_CHANGED)) || !quest->bAvailable) return;
  // State n uses set n - 1: in state 3, NPC 512 offers text 20143 from set 2.
  if (quest->nState >= 1 && quest->nState <= 5) QuestsAddNpcTexts(quest, list, npc, quest->nState - 1);
}

// Carries out what A5Q4OnNpcMessage only requested, so the quest log update and the portal wait
// until the dialogue with NPC 512 ends.
void A5Q4OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kGiver) return;
  A5Q4Data* d = DataOf(quest);
  if (d->bSpeechPending) {
    A3Show(quest, 1, 1);
    d->bSpeechPending = 0;
  }
  if (d->bPortalWanted && !d->bPortalMade) A5Q4OpenPortal(quest, event->pUnit);
}

// The two tests are independent: an event with nExtra1 109 and nExtra2 121 can move state 2 to 3
// and shown state 1 to 2 in one call.
void A5Q4OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 == kTown && quest->nState == 2) {
    QuestsChangeState(quest, 3);
    Sync(quest);
  }
  if (event->nExtra2 == kPortalLevel && quest->nShownState == 1) {
    A3Show(quest, 2, 1);
    // Drops a pending speech update, which would otherwise set the display back to 1 when the
    // dialogue ends.
    DataOf(quest)->bSpeechPending = 0;
  }
}

void A5Q4OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kGiver) return;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  A5Q4Data* d = DataOf(quest);
  if (event->nExtra2 == kTaskText) {
    if (!quest->bAvailable) return;
    QuestsChangeState(quest, 2);
    d->bSpeechPending = 1;
    d->bPortalWanted = 1;
    Sync(quest);
  } else if (event->nExtra2 == kCloseText && r) {
    A3Show(quest, quest->nShownState, 1);
    Mark(r, kBitTold);
    // The second case covers a player whose reward is pending in a game where the quest is
    // unavailable, so no kill here has set CHANGED.
    if (Has(r, QUEST_FLAG_CHANGED) || (!quest->bAvailable && Has(r, QUEST_FLAG_REWARD_PENDING))) {
      QuestsChangeState(quest, 5);
      // With state 5 just set, A5Q4Open falls through to QuestScriptOpenNext.
      A5Q4Open(quest);
    }
  }
}

i32 A5Q4CompletionTimer(KGAMEDATA*, QuestControl* quest) {
  if (quest->nShownState != 4) A3Show(quest, 4, 1);
  DataOf(quest)->bTimerPending = 0;
  return 1;
}

// Near means the same room or one in the adjacent list; a missing room on either side counts as
// not near.
bool NearRoom(GameRoom* own, GameRoom* kill) {
  if (!own || !kill) return false;
  if (own == kill) return true;
  GameRoom** list = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(own, &list, &count);
  for (u32 i = 0; i < count; ++i)
    if (list[i] == kill) return true;
  return false;
}

// Three passes whose order matters: credit players near the kill, spread credit to their parties,
// then mark the rest MISSED. Say A stands in the kill room, party member B is elsewhere in the
// act, and C is far off and alone: A, then B, gain credit and C is closed out. Marking MISSED
// earlier would shut B out.
void A5Q4OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  GameRoom* room = event->pUnit ? UnitGetRoom(event->pUnit) : nullptr;
  if (!quest->bAvailable || !room) return;
  KGAMEDATA* game = quest->pGame;
  A5Q4Data* d = DataOf(quest);
  d->pKillRoom = room;
  A3ForEveryPlayer(
      quest,
      [](QuestControl* q, Unit* player, void*) {
        BitBuffer* r = RecordOf(q, player);
        if (!r || Has(r, QUEST_FLAG_MISSED) || Has(r, QUEST_FLAG_COMPLETED) || !Eligible(r) || Settled(r)) return;
        if (!NearRoom(UnitGetRoom(player), DataOf(q)->pKillRoom)) return;
        Mark(r, QUEST_FLAG_REWARD_PENDING);
        Mark(r, QUEST_FLAG_CHANGED);
      },
      nullptr);
  A3ForEveryPlayer(
      quest,
      [](QuestControl* q, Unit* player, void*) {
        // Credit from the first pass is the seed here. Members credited during this pass may be
        // visited too, but their party is the same one, so nobody new is reached.
        if (!Has(RecordOf(q, player), QUEST_FLAG_CHANGED)) return;
        const u16 party = PartyGetIdOfUnit(q->pGame, player);
        if (party == PARTY_NONE) return;
        PartyForEachMember(
            q->pGame, party,
            [](KGAMEDATA* g, Unit* member, void*) -> i32 {
              BitBuffer* r = QuestScriptRecord(g, member);
              if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_MISSED) || Settled(r) ||
                  Has(r, QUEST_FLAG_CHANGED))
                return 0;
              // Distance does not matter for party members, but they must be in this act and
              // eligible themselves.
              if (QuestScriptActOf(member) != kActIndex || !Eligible(r)) return 0;
              Mark(r, QUEST_FLAG_REWARD_PENDING);
              Mark(r, QUEST_FLAG_CHANGED);
              return 0;
            },
            nullptr);
      },
      nullptr);
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(g, player);
        // A player told once is not told again by a later kill.
        if (!r || Settled(r) || Has(r, QUEST_FLAG_CHANGED) || Has(r, QUEST_FLAG_MISSED)) return 0;
        // MISSED also bars the player from credit in the passes above on any later kill.
        Mark(r, QUEST_FLAG_MISSED);
        QuestsSendClosed(player, static_cast<i32>(kQuestId), 0);
        return 0;
      },
      nullptr);
  QuestScriptUnitEvent(quest, kUnitEventKill);
  QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  QuestsSetClientEvent(game, kClientKill);
  QuestsChangeState(quest, 4);
  // Another kill before the timer has run must not queue a second one; A5Q4CompletionTimer clears
  // the flag.
  if (!d->bTimerPending) {
    d->bTimerPending = 1;
    QuestsAddTimer(quest, A5Q4CompletionTimer, 8);
  }
}

void A5Q4OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

void A5Q4OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  A5Q4Data* d = DataOf(quest);
  if (quest->bAvailable) {
    if (Has(r, QUEST_FLAG_REWARD_PENDING)) return;
    // Tested first because a record can hold both bits, and the further step must win: away
    // restores state 3 with shown state 2, given alone restores state 2 with shown state 1.
    if (Has(r, kBitAway)) {
      d->bPortalWanted = 1;
      A3Show(quest, 2, 1);
      QuestsChangeState(quest, 3);
    } else if (Has(r, kBitGiven)) {
      d->bPortalWanted = 1;
      A3Show(quest, 1, 1);
      QuestsChangeState(quest, 2);
    }
    return;
  }
  QuestsChangeState(quest, 5);
  u16 field = 0;
  WaypointRecord* wp = PlayerGetWaypointFlags(quest->pGame, event->pPlayer);
  // The index lookup must come first, as it fills field for the activation test. A player lacking
  // the level 123 waypoint gets a way back, opened later by A5Q4OnNpcThink.
  if (WaypointGetIndexFromLevel(kWaypointLevel, &field) && wp && !WaypointIsActivated(wp, field))
    d->bReturningPortal = 1;
}

}  // namespace

void A5Q4Init(KGAMEDATA* game, QuestControl* quest) {
  // Clears every slot first, so events not assigned below have no handler.
  for (QuestEventCallback& fn : quest->apfnEvents) fn = nullptr;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A5Q4OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A5Q4OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A5Q4OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A5Q4OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A5Q4OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A5Q4OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A5Q4OnFirstPlayerLoaded;
  quest->pNpcTexts = A5Q4NpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = A5Q4GetStatus;
  quest->nCompletionState = 4;
  quest->pfnNpcNews = A5Q4NpcHasNews;
  quest->pfnOpen = A5Q4Open;
  quest->dwNextQuestId = kNextQuest;
  // Zeroed memory is the starting state: no requests, no portal, no kill room. The handlers use
  // pData without a null check, so it must be set before events arrive.
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A5Q4Data));
}

void A5Q4OnPortalSpotEvent(KGAMEDATA* game, Unit* object) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !object || !DataOf(quest)->bPortalWanted) return;
  // Retries until the portal opens. If the dialogue path opens it first, bPortalWanted is cleared
  // and the next event stops at the test above.
  if (!A5Q4OpenPortal(quest, object)) ObjectsScheduleEvent(game, object, 7, kRetryFrames);
}

void ObjInitNpc512Spot(ObjInitParams* params) {
  KGAMEDATA* game = params->pGame;
  // Done before the quest lookup, so the earlier quest gets its spot even if this one is not
  // found.
  A5Q3RegisterNpc512Spot(game, params->pUnit);
  QuestControl* quest = QuestOf(game);
  if (quest && DataOf(quest)->bPortalWanted) ObjectsScheduleEvent(game, params->pUnit, 7, kRetryFrames);
}

void A5Q4RewardGiven(KGAMEDATA* game, Unit* player) {
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!r) return;
  // Setting COMPLETED before clearing the pending bit keeps Settled true throughout.
  Mark(r, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
}

void A5Q4OnBossThink(KGAMEDATA* game) {
  QuestControl* quest = QuestOf(game);
  // Thinks can repeat, so the test limits this to shown states below 3 and keeps a finished
  // display from being pulled back.
  if (quest && quest->bAvailable && quest->nShownState < 3) A3Show(quest, 3, 1);
}

void A5Q4OnNpcThink(KGAMEDATA* game, Unit* npc) {
  QuestControl* quest = QuestOf(game);
  if (!quest || !npc || !DataOf(quest)->bReturningPortal) return;
  GameRoom* room = UnitGetRoom(npc);
  if (!room || DungeonGetActFromLevelId(DungeonGetLevelId(room)) != kActIndex) return;
  // The flag is cleared only on success, so a failed placement is tried again at a later think.
  if (SkillsCreatePortalObject(game, nullptr, room, UnitGetX(npc) + kPortalDx, UnitGetY(npc) + kPortalDy, kPortalLevel,
                               nullptr, kPortalClass, 1))
    DataOf(quest)->bReturningPortal = 0;
}

// The tribe chief's think (AI 128) begins with this.
void QuestsAdvanceQuest34(KGAMEDATA* game) { A5Q4OnBossThink(game); }
