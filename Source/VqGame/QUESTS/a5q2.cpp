// Act 5, quest 2: up to three camps of five prisoners. Killing a guard near
// them frees them; freed prisoners walk out through a door the script makes
// beside their camp. Twelve freed with every prisoner gone wins the quest,
// five killed loses it; NPC 515 pays one to three runes.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A2Patterns.h"
#include "VqGame/QUESTS/A5Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

// These numbers are unit class ids that the handlers compare with dwClassId or the NPC of an
// event; the door is created as an object, the other three are monsters.
constexpr i32 kGiver = 515, kPrisoner = 534, kGuard = 434, kDoor = 189;
constexpr i32 kIndex = 36;
constexpr u32 kQuestId = 32, kNextQuest = 33;
constexpr i32 kTown = 109, kCampField = 111, kCampFieldLast = 112;
constexpr u16 kTaskText = 20096, kRewardText = 20110;
// Bit numbers inside this quest's slot of a player's record. Bits 2 and 3 repeat the quest state
// so that a later game can restore it, bit 4 lasts for one session, and bits 5 to 7 store how well
// the rescue went until the runes are paid.
constexpr i32 kBitTask = 2, kBitAway = 3, kBitDoorSeen = 4, kBitAll = 5, kBitFourteen = 6, kBitTwelve = 7;
constexpr i32 kCamps = 3, kPerCamp = 5, kMaxFreed = kCamps * kPerCamp;
constexpr i32 kSpawnTries = 25, kFreeDistance = 15, kDoorDelay = 25, kDoorCycles = 5;
constexpr i32 kFailKills = 5, kWinFreed = 12;
constexpr u32 kDeathMode = 0, kDeadMode = 12;
constexpr u16 kUnitEventWon = 81;
constexpr u32 kMarkFlags = 0x01000000u | 0x02000000u;

constexpr u32 Code(const char (&c)[5]) { return QuestScriptCode(c); }
constexpr u32 kRewards[3] = {Code("r07 "), Code("r08 "), Code("r09 ")};

// State of one game's rescue, zeroed by A5Q2Init, so ids, flags and counters all start at 0. The
// prisoners still to be decided are nSpawned - nFreed - nKilled; a freed prisoner who dies later
// stays in nFreed and is not added to nKilled.
struct A5Q2Data {
  u8 bSpeechGiven;
  u8 abCampRegistered[kCamps];
  i32 anCampPos[kCamps][2];
  i32 nSpawned;
  i32 nKilled;
  i32 nFreed;
  u32 adwPrisoners[kCamps][kPerCamp];
  u32 adwDoor[kCamps];
  u8 abDoorMade[kCamps];
  // Counts door events only after the camp is empty, so the door stays open however long the last
  // prisoner takes.
  i32 anDoorTicks[kCamps];
  u8 abCampEmpty[kCamps];
  u8 abDoorClosed[kCamps];
  u8 abDoorRequested[kCamps];
  // Prisoners of the camp who walked out or died, whether freed before or not. At kPerCamp the
  // camp counts as empty.
  i32 anGone[kCamps];
  // Ids of the freed prisoners, filled up to nFreedCount. The kill handler looks here to avoid
  // freeing one twice and to tell a freed victim from a captive one.
  u32 adwFreed[kMaxFreed];
  i32 nFreedCount;
};

// Each row holds NPC class, text id and a third value, and the number after the rows says how many
// are used. A5Q2OnNpcActivate picks the set: nState - 1 in the ordinary case, 3 while a reward is
// pending, 4 after it was paid, 5 once a door was requested.
const NpcTextSet A5Q2NpcTexts[6] = {
    {{{515, 20096, 0}}, 1},
    {{{511, 20100, 2}, {520, 20098, 2}, {512, 20099, 2}, {513, 20101, 2}, {514, 20102, 2}, {515, 20097, 2}}, 6},
    {{{511, 20107, 2}, {520, 20105, 2}, {512, 20106, 2}, {513, 20108, 2}, {514, 20109, 2}, {515, 20103, 2}}, 6},
    {{{511, 20113, 2}, {520, 20111, 2}, {512, 20112, 2}, {513, 20114, 2}, {514, 20115, 2}, {515, 20110, 0}}, 6},
    {{{511, 20113, 2}, {520, 20111, 2}, {512, 20112, 2}, {513, 20114, 2}, {514, 20115, 2}, {515, 20110, 2}}, 6},
    {{{515, 20104, 2}}, 1},
};

A5Q2Data* DataOf(QuestControl* quest) { return static_cast<A5Q2Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
// True while the player has neither finished the quest nor earned its reward; only such records
// are changed by Sync, MarkMissed and the rescue credit.
bool Open(BitBuffer* r) { return !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, QUEST_FLAG_REWARD_PENDING); }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

i32 A5Q2SendStatus(KGAMEDATA* game, Unit* player, void* context) { return QuestScriptSendStatus(game, player, context); }

// The notice kind is stored before QuestsSetState, so it is in place if the status callback runs
// inside that call. The default of 0 also wipes a kind left by an earlier call, such as the 32
// from Settle.
void Show(QuestControl* quest, u8 shown, u8 noticeKind = 0) {
  quest->nNoticeKind = noticeKind;
  QuestsSetState(quest, shown, A5Q2SendStatus, quest, 1);
}

// Copies the quest state into the record of every player still on the quest. Callers change nState
// first, because the bit is chosen from it; A5Q2OnFirstPlayerLoaded later turns the bits back into
// a state.
void Sync(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void* c) -> i32 {
        auto* q = static_cast<QuestControl*>(c);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || !Open(r)) return 0;
        if (q->nState == 2) QuestScriptSetBit(r, kIndex, kBitTask);
        if (q->nState == 3) QuestScriptSetBit(r, kIndex, kBitAway);
        return 0;
      },
      quest);
}

// The camp that holds the prisoner's id, or -1.
i32 CampOf(const A5Q2Data* d, const Unit* prisoner) {
  // Units are looked up by type and id together, so an id alone could belong to an object or a
  // player. The registered test below keeps the zeroed ids of an unused camp from matching.
  if (!prisoner || prisoner->eType != UNIT_MONSTER) return -1;
  for (i32 c = 0; c < kCamps; ++c)
    for (u32 id : d->adwPrisoners[c])
      if (d->abCampRegistered[c] && id == prisoner->dwUnitId) return c;
  return -1;
}

bool IsFreed(const A5Q2Data* d, u32 id) {
  for (i32 i = 0; i < d->nFreedCount; ++i)
    if (d->adwFreed[i] == id) return true;
  return false;
}

// A camp of -1 is ignored, so the result of CampOf can be passed straight in. The fifth call for a
// camp brings anGone to 5 and sets the flag that lets its door begin to close. Nothing here
// detects the same prisoner counted twice.
void CountGone(A5Q2Data* d, i32 camp) {
  if (camp < 0) return;
  if (++d->anGone[camp] >= kPerCamp) d->abCampEmpty[camp] = 1;
}

// Calls fn for every monster of the room and those beside it.
template <typename Fn>
void EachMonsterNear(GameRoom* room, Fn fn) {
  // The list of adjacent rooms may or may not hold the room itself. The scan for it makes sure the
  // room is walked once: a second walk would hand each of its monsters to fn again. The next
  // pointer is read after fn returns, so fn must not unlink the unit.
  if (!room) return;
  GameRoom** list = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &list, &count);
  bool selfListed = false;
  for (u32 i = 0; i < count; ++i) selfListed |= list[i] == room;
  auto walk = [&](GameRoom* r) {
    for (Unit* u = *DungeonGetRoomUnitList(r); u; u = u->ptRoomNext)
      if (u->eType == UNIT_MONSTER) fn(u);
  };
  if (!selfListed) walk(room);
  for (u32 i = 0; i < count; ++i) walk(list[i]);
}

// The rooms searched are those around one unit, while the distance is measured from the other:
// RequestDoor searches around the player but needs the guard near the prisoner. A distance of 14
// passes and 15 does not. With a null from, a dead guard anywhere in those rooms is enough.
Unit* DeadGuardNear(Unit* around, Unit* from) {
  Unit* found = nullptr;
  EachMonsterNear(UnitGetRoom(around), [&](Unit* m) {
    if (!found && static_cast<i32>(m->dwClassId) == kGuard && m->dwMode == kDeadMode &&
        (!from || UnitGetDistance(m, from) < kFreeDistance))
      found = m;
  });
  return found;
}

// Tells everyone who earned nothing that the quest is closed. Winners must be credited before this
// runs, or they would be marked as missed too. The missed bit is not tested, so each further call
// sends the message again.
void MarkMissed(QuestControl* quest) {
  GameForEachPlayer(
      quest->pGame,
      [](KGAMEDATA* game, Unit* player, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || !Open(r) || Has(r, QUEST_FLAG_CHANGED)) return 0;
        QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
        QuestsSendClosed(player, static_cast<i32>(kQuestId), 0);
        return 0;
      },
      nullptr);
}

// The rescue bit of the freed count: all, fourteen, or twelve or thirteen.
i32 RescueBit(const A5Q2Data* d) { return d->nFreed >= kMaxFreed ? kBitAll : d->nFreed == 14 ? kBitFourteen : kBitTwelve; }

// Also used as the callback for party members. The rescue bit written here fixes the later
// payment, so nFreed has to be final: 13 freed gives bit 7 and one rune, 14 gives bit 6 and two,
// 15 gives bit 5 and three.
void CreditRescue(QuestControl* quest, Unit*, BitBuffer* r) {
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  QuestScriptSetBit(r, kIndex, RescueBit(DataOf(quest)));
}

// Runs after each accepted door request and decides whether the quest is over. With 15 spawned, 2
// killed and 13 freed the sum matches and the quest is won; 4 killed and 11 freed also match, but
// 11 is below kWinFreed and the quest is missed.
void Settle(QuestControl* quest, Unit* player) {
  A5Q2Data* d = DataOf(quest);
  // Without this test the first camp alone would settle the quest: 5 spawned and 5 freed already
  // balance while two camps have not been found.
  const bool allRegistered = d->abCampRegistered[0] && d->abCampRegistered[1] && d->abCampRegistered[2];
  if (d->nSpawned == d->nKilled + d->nFreed && allRegistered) {
    if (d->nFreed < kWinFreed) {
      MarkMissed(quest);
      return;
    }
    Show(quest, 3);
    // The requesting player is credited first, then the party, and MarkMissed comes last because
    // it skips records that already carry the reward.
    if (BitBuffer* r = RecordOf(quest, player); r && Open(r)) CreditRescue(quest, player, r);
    QuestScriptShareWithParty(quest, CreditRescue);
    MarkMissed(quest);
    QuestScriptUnitEvent(quest, kUnitEventWon);
    return;
  }
  // Prisoners are still undecided. This bit makes the giver use text set 5 while the quest is in
  // state 3.
  QuestScriptSetBit(RecordOf(quest, player), kIndex, kBitDoorSeen);
  if (d->nKilled < kFailKills) Show(quest, 2, 32);
  d->bSpeechGiven = 0;
}

// Handles three kinds of death: a guard frees the prisoners around it, a freed prisoner only
// leaves its camp emptier, and other deaths raise nKilled towards the failure limit.
void A5Q2OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  Unit* dead = event->pUnit;
  if (!quest->bAvailable || !dead) return;
  A5Q2Data* d = DataOf(quest);
  if (static_cast<i32>(dead->dwClassId) == kGuard) {
    // DeadGuardNear later searches the room's unit list for this body before a door can be made,
    // so the room is kept from being untiled.
    if (GameRoom* room = UnitGetRoom(dead)) DungeonSetRoomUnTileAllowed(room, 0);
    // Only prisoners neither freed nor killed can be freed: without them the rooms need no walk.
    if (d->nSpawned > d->nFreed + d->nKilled)
      EachMonsterNear(UnitGetRoom(dead), [&](Unit* m) {
        // Prisoners in mode 0 or 12 are dying or dead and can no longer be freed.
        if (static_cast<i32>(m->dwClassId) != kPrisoner || m->dwMode == kDeathMode || m->dwMode == kDeadMode) return;
        // A prisoner already freed counts once.
        if (UnitGetDistance(m, dead) >= kFreeDistance || IsFreed(d, m->dwUnitId)) return;
        if (d->nFreedCount < kMaxFreed) d->adwFreed[d->nFreedCount++] = m->dwUnitId;
        ++d->nFreed;
      });
  } else if (IsFreed(d, dead->dwUnitId)) {
    // A freed prisoner already counts in nFreed. Returning here keeps it out of nKilled, which
    // would otherwise break the balance tested in Settle.
    CountGone(d, CampOf(d, dead));
    return;
  } else {
    ++d->nKilled;
  }
  // The fifth kill fails the quest. The test for shown state 12 keeps later deaths from repeating
  // the closing messages.
  if (d->nKilled >= kFailKills && quest->nShownState != 12) {
    Show(quest, 12);
    d->bSpeechGiven = 0;
    MarkMissed(quest);
  }
  // A captive who dies will not walk out, so the death counts towards emptying the camp; otherwise
  // its door would wait forever.
  if (static_cast<i32>(dead->dwClassId) == kPrisoner) CountGone(d, CampOf(d, dead));
}

void A5Q2OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kGiver || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  A5Q2Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (event->nExtra2 == kTaskText) {
    d->bSpeechGiven = 1;
    QuestsChangeState(quest, 2);
    Sync(quest);
  } else if (event->nExtra2 == kRewardText && Has(r, QUEST_FLAG_REWARD_PENDING)) {
    if (Has(r, QUEST_FLAG_CHANGED) && quest->nState != 5) {
      // The state must be 5 before pfnOpen is called: in any other state an available quest
      // answers for itself in A5Q2Open and the next quest is not opened.
      QuestsChangeState(quest, 5);
      quest->pfnOpen(quest);
      quest->nNoticeKind = 0;
      QuestsSetState(quest, 13, A5Q2SendStatus, quest, 0);
    }
    quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
    // Bit 6 means two runes and bit 7 one. With neither set all fifteen were freed, and the whole
    // kRewards list is handed out.
    const i32 n = Has(r, kBitFourteen) ? 2 : Has(r, kBitTwelve) ? 1 : 3;
    bool given = false;
    for (i32 i = 0; i < n; ++i) given |= QuestsGiveItem(game, event->pPlayer, kRewards[i], 0, 2, 1) != nullptr;
    // If no rune could be given the pending bit stays, so the player can talk to the giver again
    // and be paid then.
    if (given) {
      QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
      QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
      QUESTRECORDClearQuestProgress(r, kIndex);
      QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
      const u8 m[6] = {0x5D, static_cast<u8>(kQuestId), 2, 0, 0, 0};
      if (ClientRecord* client = SUnitGetClient(event->pPlayer)) SCmdAppendToClient(client, m, sizeof m);
    }
  }
  QuestsRefreshNpc(game, event->pPlayer, event->pUnit);
}

// The order of the tests matters. A pending reward comes first, so it can still be claimed when
// the quest is no longer available or has moved past state 3. State 0 leaves the set at -1 and
// adds no text.
void A5Q2OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  i32 set = -1;
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) set = 3;
  else if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) set = 4;
  else if (Has(r, QUEST_FLAG_COMPLETED) || (quest->nState > 3 && !Has(r, QUEST_FLAG_CHANGED)) || !quest->bAvailable)
    return;
  else if (npc == kGiver && quest->nState == 3 && Has(r, kBitDoorSeen)) set = 5;
  else if (quest->nState >= 1 && quest->nState <= 5) set = quest->nState - 1;
  if (set >= 0) QuestsAddNpcTexts(quest, list, npc, set);
}

// The quest log entry appears when the talk ends, not when the text starts. The handler then
// unhooks itself for the whole quest, since this step is needed once.
void A5Q2OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A5Q2Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kGiver || !d->bSpeechGiven || d->nKilled >= kFailKills) return;
  Show(quest, 1);
  d->bSpeechGiven = 0;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
}

// Here nExtra1 is the level left and nExtra2 the level entered. Reaching the camp fields moves the
// quest to state 3 even if nobody spoke to the giver. Leaving town does so only from state 2, so a
// direct move from town to the field does not advance it twice.
void A5Q2OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  A5Q2Data* d = DataOf(quest);
  const bool going = quest->bAvailable && d->nKilled < kFailKills;
  if (event->nExtra2 >= kCampField && event->nExtra2 <= kCampFieldLast && going) {
    bool changed = false;
    if (quest->nState == 1 || quest->nState == 2) {
      QuestsChangeState(quest, 3);
      changed = true;
    }
    if (quest->nShownState == 0) {
      Show(quest, 1);
      d->bSpeechGiven = 0;
      changed = true;
    }
    if (changed) Sync(quest);
  }
  if (event->nExtra1 != kTown) return;
  QuestsRemoveEventPlayer(quest, event);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (quest->nState != 2 || !r || !Open(r)) return;
  QuestsChangeState(quest, 3);
  Sync(quest);
  if (quest->nShownState == 0 && going) Show(quest, 1);
}

void A5Q2OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

void A5Q2OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  QuestScriptClearBit(RecordOf(quest, event->pPlayer), kIndex, kBitDoorSeen);
}

void A5Q2OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  QuestScriptClearBit(r, kIndex, kBitDoorSeen);
  if (!Open(r) || Has(r, QUEST_FLAG_CLOSED)) return;
  // Bit 3 is tested before bit 2 because a player who took the task and then left town carries
  // both, and the later state must win.
  if (Has(r, kBitAway)) {
    QuestsChangeState(quest, 3);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  } else if (Has(r, kBitTask)) {
    QuestsChangeState(quest, 2);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  }
}

BOOL A5Q2NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (npcClass == kGiver) {
    if (quest->nState == 1) return Open(r) ? 1 : 0;
    return Has(r, QUEST_FLAG_REWARD_PENDING) ? 1 : 0;
  }
  return npcClass == kPrisoner && Open(r) ? 1 : 0;
}

// Returns 1 when this quest is the one now open, raising state 0 to 1 on the way. Once it is in
// state 5 or unavailable, the question passes to the next quest.
BOOL A5Q2Open(QuestControl* quest) {
  if (quest->bAvailable && quest->nState != 5) {
    if (quest->nState == 0) QuestsChangeState(quest, 1);
    return 1;
  }
  return QuestScriptOpenNext(quest);
}

// Places the door on the camp's y line beside the guard's x. For a guard at x 100 and a camp at y
// 50 it tries (102, 50), then (100, 50), and at last a free spot near the camp's own position.
// Returns null if all three fail.
Unit* MakeDoor(KGAMEDATA* game, A5Q2Data* d, i32 camp, Unit* guard) {
  const i32 y = d->anCampPos[camp][1];
  GameRoom* room = UnitGetRoom(guard);
  for (i32 x : {UnitGetX(guard) + 2, UnitGetX(guard)}) {
    // The point may lie in a different room from the guard, so the room that holds it is looked
    // up; the guard's room is only the fallback.
    GameRoom* holder = game->apActs[4] ? DungeonFindRoomInAct(game->apActs[4], x, y) : room;
    if (Unit* door = SUnitCreate(game, UNIT_OBJECT, kDoor, x, y, holder ? holder : room, SUNIT_CREATE_PLACE, 1, 0)) return door;
  }
  i32 x = d->anCampPos[camp][0], yy = y;
  GameRoom* spot = nullptr;
  QuestsFindFreeSpot(room, &x, &yy, 2, 0x8000, &spot, QUESTS_RING_LIMIT);
  return spot ? SUnitCreate(game, UNIT_OBJECT, kDoor, x, yy, spot, SUNIT_CREATE_PLACE, 1, 0) : nullptr;
}

// Gives back the quest as well as the camp. A camp of 0 or more implies that the quest is not
// null, which the callers below rely on.
i32 CampOfKnownPrisoner(KGAMEDATA* game, Unit* prisoner, QuestControl** out) {
  QuestControl* quest = QuestOf(game);
  *out = quest;
  return quest ? CampOf(DataOf(quest), prisoner) : -1;
}

}  // namespace

void A5Q2Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nCompletionState = 4;
  quest->nFlagIndex = kIndex;
  quest->dwNextQuestId = kNextQuest;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A5Q2Data));
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A5Q2NpcHasNews;
  quest->pfnOpen = A5Q2Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A5Q2OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A5Q2OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A5Q2OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A5Q2OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A5Q2OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A5Q2OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A5Q2OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A5Q2OnPlayerLoaded;
  quest->pNpcTexts = A5Q2NpcTexts;
}

// A camp not yet registered counts as five prisoners. With one camp known, 5 spawned, 2 freed and
// 1 killed, the result is 2 + 10 = 12.
u16 A5Q2GetRemaining(QuestControl* quest) {
  if (!quest || !quest->pData) return 0;
  const A5Q2Data* d = DataOf(quest);
  i32 n = d->nSpawned - d->nFreed - d->nKilled;
  for (u8 registered : d->abCampRegistered)
    if (!registered) n += kPerCamp;
  return static_cast<u16>(n > 0 ? n : 0);
}

void ObjInitPrisonerCamp(ObjInitParams* params) {
  KGAMEDATA* game = params->pGame;
  QuestControl* quest = QuestOf(game);
  if (!quest || !quest->bAvailable) return;
  A5Q2Data* d = DataOf(quest);
  if (quest->nState < 2) QuestsChangeState(quest, 2);
  if (quest->nShownState == 0 && d->nKilled < kFailKills) Show(quest, 1);
  i32 camp = -1;
  for (i32 c = 0; c < kCamps; ++c) {
    // A camp is recognised by its exact position, so initialising the same object again does not
    // spawn five more prisoners.
    if (d->abCampRegistered[c] && d->anCampPos[c][0] == params->nX && d->anCampPos[c][1] == params->nY) return;
    if (camp < 0 && !d->abCampRegistered[c]) camp = c;
  }
  if (camp < 0) {
    LogPrintf("[quests] a fourth prisoner camp at (%d, %d) is not kept", params->nX, params->nY);
    return;
  }
  d->anCampPos[camp][0] = params->nX;
  d->anCampPos[camp][1] = params->nY;
  i32 made = 0;
  // Some attempts may find no place, so 25 tries are allowed for five prisoners. Without a room
  // the loop is skipped and the camp is registered with none.
  for (i32 tries = 0; tries < kSpawnTries && made < kPerCamp && params->pRoom; ++tries) {
    Unit* m = MonsterSpawnAt(game, params->pRoom, params->nX, params->nY, kPrisoner, 1, 5, 0);
    if (!m) continue;
    m->dwFlags |= kMarkFlags;
    d->adwPrisoners[camp][made++] = m->dwUnitId;
    QuestsNotifySpecialUnit(game, m, static_cast<i32>(kQuestId));
  }
  // Adds the number really made, not five, so that the sum in Settle can still come out even for a
  // camp that was only partly filled.
  d->nSpawned += made;
  d->abCampRegistered[camp] = 1;
  d->abDoorRequested[camp] = 0;
}

// Steps the door through modes 1 to 4, one step per event at most. It waits in mode 2 until its
// camp is empty; from then on five events only count, and the sixth makes the ticks exceed
// kDoorCycles and moves it to mode 3. Each event schedules the next one.
void A5Q2OnDoorEvent(QuestControl* quest, Unit* door) {
  if (!quest || !quest->pData || !door) return;
  A5Q2Data* d = DataOf(quest);
  for (i32 c = 0; c < kCamps; ++c) {
    if (!d->abDoorMade[c] || d->adwDoor[c] != door->dwUnitId) continue;
    if (door->dwMode == 1) {
      UnitSetMode(door, 2);
    } else if (door->dwMode == 2) {
      if (d->abCampEmpty[c] && ++d->anDoorTicks[c] > kDoorCycles) d->abDoorClosed[c] = 1;
      if (d->abDoorClosed[c]) UnitSetMode(door, 3);
    } else if (door->dwMode == 3) {
      UnitSetMode(door, 4);
    }
    ObjectsScheduleEvent(quest->pGame, door, 7, kDoorDelay);
    return;
  }
}

// Answers for the camp, not for this prisoner: it is true as soon as one of the camp's prisoners
// is gone.
BOOL A5Q2PrisonerHasLeft(KGAMEDATA* game, Unit* prisoner) {
  QuestControl* quest = nullptr;
  const i32 camp = CampOfKnownPrisoner(game, prisoner, &quest);
  return camp >= 0 && quest->bAvailable && DataOf(quest)->anGone[camp] >= 1 ? 1 : 0;
}

void A5Q2CountPrisonerGone(KGAMEDATA* game, Unit* prisoner) {
  QuestControl* quest = nullptr;
  const i32 camp = CampOfKnownPrisoner(game, prisoner, &quest);
  if (camp < 0) {
    if (quest) LogPrintf("[quests] a prisoner without a camp left: nothing counted");
    return;
  }
  CountGone(DataOf(quest), camp);
}

// Works once per camp. Until a dead guard lies near the prisoner nothing is recorded, so the
// request can be repeated. After that the flag stays set even if no door could be placed, and
// Settle runs in both cases.
void A5Q2RequestDoor(KGAMEDATA* game, Unit* prisoner, Unit* player) {
  QuestControl* quest = nullptr;
  const i32 camp = CampOfKnownPrisoner(game, prisoner, &quest);
  if (camp < 0 || !player) return;
  A5Q2Data* d = DataOf(quest);
  if (d->abDoorRequested[camp]) return;
  Unit* guard = DeadGuardNear(player, prisoner);
  if (!guard) return;
  d->abDoorRequested[camp] = 1;
  if (Unit* door = MakeDoor(game, d, camp, guard)) {
    d->abDoorMade[camp] = 1;
    d->adwDoor[camp] = door->dwUnitId;
    ObjectsScheduleEvent(game, door, 7, kDoorDelay);
    if (GameRoom* room = UnitGetRoom(door)) DungeonSetRoomUnTileAllowed(room, 0);
  }
  Settle(quest, player);
}

// The door is looked up by id on each call because the unit may no longer exist. The output is
// cleared first, so a failed call leaves null in it.
BOOL A5Q2FindDoor(KGAMEDATA* game, Unit* prisoner, Unit** outDoor) {
  QuestControl* quest = nullptr;
  const i32 camp = CampOfKnownPrisoner(game, prisoner, &quest);
  if (outDoor) *outDoor = nullptr;
  if (camp < 0 || !DataOf(quest)->abDoorMade[camp]) return 0;
  Unit* door = SUnitFindUnit(game, UNIT_OBJECT, DataOf(quest)->adwDoor[camp]);
  if (outDoor) *outDoor = door;
  return door ? 1 : 0;
}

void A5Q2MarkFirstSight(KGAMEDATA* game, Unit*) {
  QuestControl* quest = QuestOf(game);
  if (quest && quest->bAvailable && quest->nShownState != 5 && DataOf(quest)->nKilled < kFailKills) Show(quest, 5);
}

// The player is preferred as the centre of the search and the monster stands in when there is
// none. No distance limit applies here, only the rooms around that unit.
BOOL A5Q2GuardDeadNear(KGAMEDATA*, Unit* player, Unit* monster) {
  Unit* around = player ? player : monster;
  return around && DeadGuardNear(around, nullptr) ? 1 : 0;
}
