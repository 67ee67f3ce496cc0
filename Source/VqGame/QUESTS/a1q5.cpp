// Act 1, quest 5: the unique monster and the quest objects. A quest object
// tells the task; the monster bound to the quest dies in level 25; those who
// stood there are done at once and hear closing words in town; a monster
// spawned at the kill spot fires at each of the quest's objects.
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr i32 kIndex = 5;
// Levels as the change-level event and QuestScriptLevelOf report them: 20 moves the task on, and
// standing in 25 at the kill earns credit.
constexpr i32 kTaskLevel = 20, kKillLevel = 25, kTown = 1;
// The closing range covers exactly the texts in sets 2 and 3 of A1Q5NpcTexts, 140 to 145; a
// closing text added outside it would not move the player off the waiting list.
constexpr u16 kObjectText = 127, kFirstClosing = 140, kLastClosing = 145;
constexpr i32 kShooterClass = 326, kShot = 332;
constexpr u16 kUnitEventDone = 37;
constexpr i32 kRetryFrames = 10;
constexpr i32 kListSize = 12, kObjects = 8;
// The same six classes that appear in each row of A1Q5NpcTexts. A closing text counts as heard
// only when one of these speaks it.
constexpr i32 kClosers[] = {154, 150, 265, 155, 148, 147};

// Only the first wCount entries are valid, in no lasting order because Remove moves the last entry
// into the gap. A zero-filled list is an empty one.
struct IdList12 {
  u32 adwIds[kListSize];
  u16 wCount;
};
struct IdList8 {
  u32 adwIds[kObjects];
  u16 wCount;
};

// State for one game, allocated zero-filled in A1Q5Init, so zero has to remain the right starting
// value for anything added here.
struct A1Q5Data {
  // A credited player's id goes into tWaiting at the kill and moves to tHeard once a closing text
  // is heard. It is dropped when the player leaves the game, and from tHeard also by the town
  // check in A1Q5OnChangeLevel.
  IdList12 tHeard;
  IdList12 tWaiting;
  IdList8 tObjects;
  i32 nKillX;
  i32 nKillY;
  // Set at the kill and required by SpawnStep; bSpawned then ends both spawning and the retries.
  u8 bFinished;
  u8 bSpawned;
  // Raised at the kill and cleared by the first closing text from a player with the CHANGED bit,
  // so the next quest is opened once.
  u8 bOpenNextPending;
  u8 bObjectTextShown;
  u8 bTimerPending;
};

// The row is picked in A1Q5OnNpcActivate: 0 for state 2, 1 for state 3, 2 for players still
// waiting for closing words, 3 for those who heard them. Rows 2 and 3 share text numbers and
// differ in the third value.
const NpcTextSet A1Q5NpcTexts[4] = {
    {{{265, 131, 2}, {154, 129, 2}, {148, 130, 2}, {155, 132, 2}, {150, 133, 2}, {147, 128, 2}}, 6},
    {{{150, 134, 2}, {155, 136, 2}, {154, 137, 2}, {148, 138, 2}, {265, 135, 2}, {147, 139, 2}}, 6},
    {{{150, 140, 0}, {155, 141, 0}, {265, 145, 0}, {154, 144, 0}, {148, 143, 0}, {147, 142, 0}}, 6},
    {{{150, 140, 2}, {155, 141, 2}, {265, 145, 2}, {154, 144, 2}, {148, 143, 2}, {147, 142, 2}}, 6},
};

A1Q5Data* DataOf(QuestControl* quest) { return static_cast<A1Q5Data*>(quest->pData); }

BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }

template <typename List>
bool Contains(const List& list, u32 id) {
  for (u16 i = 0; i < list.wCount; ++i)
    if (list.adwIds[i] == id) return true;
  return false;
}

template <typename List>
void Append(List& list, u32 id, u16 limit) {
  // A full list or a duplicate id is ignored silently. The limit is not compared with the array
  // size, so the caller must pass the capacity of the list it hands in.
  if (list.wCount < limit && !Contains(list, id)) list.adwIds[list.wCount++] = id;
}

template <typename List>
bool Remove(List& list, u32 id) {
  for (u16 i = 0; i < list.wCount; ++i)
    if (list.adwIds[i] == id) {
      // Fills the gap with the last entry: removing 7 from {7, 8, 9} leaves {9, 8} and a count of
      // 2.
      list.adwIds[i] = list.adwIds[--list.wCount];
      return true;
    }
  return false;
}

// Lets the list lookups take a null unit without dereferencing it.
u32 IdOf(Unit* unit) { return unit ? unit->dwUnitId : 0xFFFFFFFFu; }

i32 A1Q5SendStatus(KGAMEDATA* game, Unit* player, void* context) {
  BitBuffer* r = QuestScriptRecord(game, player);
  // Everyone is sent the state except a player whose quest is completed with neither CHANGED nor
  // MISSED set.
  if (!QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED) ||
      QuestScriptBit(r, kIndex, QUEST_FLAG_MISSED))
    QuestsSendQuestState(game, player, static_cast<i32>(static_cast<QuestControl*>(context)->dwQuestId));
  return 0;
}

void Show(QuestControl* quest, u8 shown) { QuestsSetState(quest, shown, A1Q5SendStatus, quest, 1); }

// Writes the shared progress into each unfinished player's record, where A1Q5OnFirstPlayerLoaded
// reads it back. Call it after both the state and the shown state are updated, since it reads
// both.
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
        // Shown states 1 to 4 map to bits 3 to 6, so state 3 with shown state 2 sets bit 4.
        // Earlier bits are not cleared and pile up.
        if (quest->nState == 3 && quest->nShownState >= 1 && quest->nShownState <= 4)
          QuestScriptSetBit(r, kIndex, 2 + quest->nShownState);
        return 0;
      },
      quest);
}

// The shooter spawned once after the kill, at the kill spot or beside the
// first object that has room; it fires at each object.
void SpawnStep(QuestControl* quest) {
  A1Q5Data* d = DataOf(quest);
  if (!d->bFinished || d->bSpawned) return;
  KGAMEDATA* game = quest->pGame;
  Unit* shooter = nullptr;
  // The objects serve as anchors: a room is searched for from the room of an object, so nothing
  // can spawn until a listed object exists and has one.
  for (u16 i = 0; i < d->tObjects.wCount; ++i) {
    Unit* object = SUnitFindUnit(game, UNIT_OBJECT, d->tObjects.adwIds[i]);
    GameRoom* at = object ? UnitGetRoom(object) : nullptr;
    if (!at) continue;
    if (!shooter) {
      // The kill spot is tried first. If it gives no shooter, the fallback is five units off the
      // object on both axes: an object at (100, 200) gives (105, 205).
      if (GameRoom* room = RoomFindContainingPoint(at, d->nKillX, d->nKillY))
        shooter = MonsterSpawnAt(game, room, d->nKillX, d->nKillY, kShooterClass, 12, -1, 8);
      const i32 x = UnitGetX(object) + 5, y = UnitGetY(object) + 5;
      if (!shooter)
        if (GameRoom* room = RoomFindContainingPoint(at, x, y))
          shooter = MonsterSpawnAt(game, room, x, y, kShooterClass, 12, -1, 8);
      if (!shooter) continue;
      // Set only once a shooter exists, so a failed pass leaves the retry alive. The same pass
      // goes on to fire at this object and those after it in the list.
      d->bSpawned = 1;
    }
    if (Unit* shot = SkillsFireMissile(game, shooter, 0, 1, kShot, UnitGetX(object), UnitGetY(object))) {
      // The missile carries the id of the object it was aimed at.
      MissileSetUserValue1(shot, object->dwUnitId);
      MissileSetUserValue2(shot, 0);
      if (GameRoom* room = UnitGetRoom(shot)) DungeonSetRoomUnTileAllowed(room, 0);
    }
  }
}

// The objects' retry while the shooter could not be placed yet.
void RetryLater(QuestControl* quest, Unit* object) {
  A1Q5Data* d = DataOf(quest);
  // Nothing is queued before the kill or after the spawn. A retry asked for at frame 500 comes due
  // at frame 510.
  if (object && d->bFinished && !d->bSpawned)
    EventAddToUnit(quest->pGame, object, 7, quest->pGame->nFrame + kRetryFrames, 0, 0);
}

void A1Q5OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || !quest->bAvailable) return;
  A1Q5Data* d = DataOf(quest);
  const u32 id = event->pPlayer->dwUnitId;
  const bool done = QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED);
  const bool changed = QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED);
  // A record that is completed without CHANGED gets no texts from this quest.
  if (done && !changed) return;
  const bool waiting = Contains(d->tWaiting, id), heard = Contains(d->tHeard, id);
  if (quest->nState >= 4 && !waiting && !heard) return;
  i32 set = -1;
  // Waiting is tested first, so a credited player gets the closing row even though the quest state
  // is already 5. A player done through ShareDone is on neither list and has returned above.
  if (waiting) set = 2;
  else if (done && changed) set = heard ? 3 : -1;
  else if (quest->nState >= 2) set = quest->nState - 2;
  if (set >= 0 && set <= 3)
    QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), QuestScriptNpcClass(event->pUnit), set);
}

bool IsCloser(i32 npc) {
  for (i32 c : kClosers)
    if (c == npc) return true;
  return false;
}

void A1Q5OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  A1Q5Data* d = DataOf(quest);
  if (event->nExtra2 == kObjectText && quest->bAvailable) {
    bool shownChanged = false;
    // The flag comes from operating the object while the shown state was 0. Operating at state 0
    // makes the state 2; the text message then raises the shown state to 1, and SyncProgress sets
    // bit 2.
    if (d->bObjectTextShown) {
      if (quest->nShownState == 0) {
        Show(quest, 1);
        shownChanged = true;
      } else if (quest->nShownState == 3) {
        Show(quest, 2);
        shownChanged = true;
        if (quest->nState < 3) QuestsChangeState(quest, 3);
      }
    }
    if (quest->nState < 2) {
      QuestsChangeState(quest, 2);
      SyncProgress(quest);
    } else if (shownChanged) {
      SyncProgress(quest);
    }
    return;
  }
  if (!IsCloser(event->nExtra1) || event->nExtra2 < kFirstClosing || event->nExtra2 > kLastClosing) return;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // The flag is cleared and the state set to 5 before pfnOpen, because A1Q5Open on an available
  // quest goes on to the next quest only in state 5.
  if (QuestScriptBit(r, kIndex, QUEST_FLAG_CHANGED) && d->bOpenNextPending) {
    d->bOpenNextPending = 0;
    QuestsChangeState(quest, 5);
    quest->pfnOpen(quest);
  }
  const u32 id = IdOf(event->pPlayer);
  // Appending only after a successful removal keeps players who were never credited, and repeated
  // messages, out of the heard list.
  if (Remove(d->tWaiting, id)) Append(d->tHeard, id, kListSize);
}

void A1Q5OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  A1Q5Data* d = DataOf(quest);
  const i32 entered = event->nExtra2;
  // While the quest is available, entering either quest level returns early, so the town check
  // further down is not reached for that move.
  if (quest->bAvailable && entered == kTaskLevel) {
    if (quest->nState == 0) {
      QuestsChangeState(quest, 2);
      Show(quest, 3);
      SyncProgress(quest);
    } else if (quest->nState <= 3 && quest->nShownState == 1) {
      Show(quest, 4);
      SyncProgress(quest);
    }
    return;
  }
  if (quest->bAvailable && entered == kKillLevel) {
    // Entering level 25 jumps straight to state 3 from any earlier state, so the task level need
    // not come first. Shown state 2 means this was already done.
    if (quest->nState < 4 && quest->nShownState != 2) {
      if (quest->nState != 3) QuestsChangeState(quest, 3);
      Show(quest, 2);
      SyncProgress(quest);
    }
    return;
  }
  if (event->nExtra1 != kTown) return;
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // Moving from state 2 to 3 switches the NPC texts from row 0 to row 1.
  if (quest->nState == 2 && r && !QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) {
    QuestsChangeState(quest, 3);
  } else if (quest->nState == 5 && quest->bAvailable) {
    // The quest goes inactive when the last heard player is removed and nobody is still waiting
    // for closing words.
    if (Remove(d->tHeard, IdOf(event->pPlayer)) && d->tHeard.wCount == 0 && d->tWaiting.wCount == 0)
      quest->bActive = 0;
  }
}

i32 A1Q5OnFinishTimer(KGAMEDATA*, QuestControl* quest) {
  if (quest->nState == 5) {
    quest->nNoticeKind = 0;
    Show(quest, 13);
  }
  // Cleared whether or not the state was still 5, since the flag only tracks that a timer is
  // outstanding.
  DataOf(quest)->bTimerPending = 0;
  return 1;
}

struct KillPass {
  QuestControl* quest;
};

// First pass at the kill: a player in level 25 is completed and put on the waiting list, while any
// other unfinished player is marked MISSED.
i32 CreditAtKill(KGAMEDATA* game, Unit* player, void* context) {
  QuestControl* quest = static_cast<KillPass*>(context)->quest;
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return 0;
  if (QuestScriptLevelOf(player) != kKillLevel) {
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
    return 0;
  }
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
  QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
  SUnitSetEventId(player, kUnitEventDone, 0);
  Append(DataOf(quest)->tWaiting, player->dwUnitId, kListSize);
  return 0;
}

// Gives the completion bits but no place on the waiting list, so a player finished this way gets
// no closing texts.
void ShareDone(QuestControl* quest, Unit*, BitBuffer* record) {
  QuestScriptSetBit(record, quest->nFlagIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(record, quest->nFlagIndex, QUEST_FLAG_COMPLETED);
}

i32 MarkMissed(KGAMEDATA* game, Unit* player, void* context) {
  QuestControl* quest = static_cast<KillPass*>(context)->quest;
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return 0;
  QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
  QuestsSendClosed(player, static_cast<i32>(quest->dwQuestId), 0);
  return 0;
}

void A1Q5OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A1Q5Data* d = DataOf(quest);
  if (event->pUnit) {
    // Stored before SpawnStep runs, and kept because the spawn may only succeed on a later retry,
    // when this event is gone.
    d->nKillX = UnitGetX(event->pUnit);
    d->nKillY = UnitGetY(event->pUnit);
  }
  if (quest->bAvailable) {
    QuestsDebugMessage(game, "Finished quest");
    QuestsChangeState(quest, 5);
    d->bOpenNextPending = 1;
    KillPass pass{quest};
    // The order matters: credit those present, share with parties, then let MarkMissed close the
    // quest for whoever is still not completed. Marking before sharing would send the closed
    // message to party members about to be completed.
    GameForEachPlayer(game, CreditAtKill, &pass);
    QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
    if (d->tWaiting.wCount == 0) quest->bActive = 0;
    d->bFinished = 1;
    // Takes this handler out of the quest's own table once the completion has run.
    quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = nullptr;
    QuestScriptShareWithParty(quest, ShareDone);
    GameForEachPlayer(game, MarkMissed, &pass);
    if (!d->bTimerPending) {
      d->bTimerPending = 1;
      QuestsAddTimer(quest, A1Q5OnFinishTimer, 7);
    }
  }
  SpawnStep(quest);
  if (!d->bSpawned && event->pUnit) EventAddToUnit(game, event->pUnit, 7, game->nFrame + kRetryFrames, 0, 0);
}

void A1Q5OnPlayerLeave(QuestControl* quest, QuestEvent* event) {
  A1Q5Data* d = DataOf(quest);
  Remove(d->tWaiting, IdOf(event->pPlayer));
  Remove(d->tHeard, IdOf(event->pPlayer));
}

void A1Q5OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, kIndex, QUEST_FLAG_CLOSED)) return;
  const struct {
    i32 bit;
    u8 state;
    // The first matching row wins, and bits pile up, so the order is a priority. With bits 2, 3
    // and 4 set, the first row gives state 3 and shown state 1; entering level 25 can then raise
    // it to 2 again.
    u8 shown;
  } marks[] = {{4, 3, 1}, {6, 3, 4}, {5, 2, 3}, {3, 3, 1}, {2, 2, 1}};
  for (const auto& m : marks)
    if (QuestScriptBit(r, kIndex, m.bit)) {
      QuestsChangeState(quest, m.state);
      // Unlike Show, this passes no status callback.
      QuestsSetState(quest, m.shown, nullptr, nullptr, 0);
      return;
    }
}

BOOL A1Q5NpcHasNews(QuestControl* quest, i32 npcClass, Unit* player, BitBuffer*, Unit*) {
  // Classes 155 and 147 never report news, though both have closing texts.
  return npcClass != 155 && npcClass != 147 && Contains(DataOf(quest)->tWaiting, IdOf(player)) ? 1 : 0;
}

BOOL A1Q5Open(QuestControl* quest) {
  // Returns 1 without touching the next quest while this one is available and unfinished; in state
  // 5, or when unavailable, it passes the request on.
  if (quest->bAvailable && quest->nState < 2) return 1;
  if (quest->nState != 5 && quest->bAvailable) return 1;
  return QuestScriptOpenNext(quest);
}

// Returns null without a game or a quest system, which lets the object functions below stop early.
QuestControl* Record(KGAMEDATA* game) { return game && QuestsGetSystem(game) ? QuestsGetQuest(game, 5) : nullptr; }

}  // namespace

void A1Q5Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->nCompletionState = 4;
  quest->dwNextQuestId = 3;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A1Q5Data));
  // ShareDone writes through this index while the other code uses kIndex, so the two must agree.
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A1Q5NpcHasNews;
  quest->pfnOpen = A1Q5Open;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1Q5OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A1Q5OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A1Q5OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A1Q5OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1Q5OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A1Q5OnFirstPlayerLoaded;
  quest->pNpcTexts = A1Q5NpcTexts;
}

void ObjInitA1Q5(ObjInitParams* params) {
  QuestControl* quest = Record(params ? params->pGame : nullptr);
  // Without quests (tools and their fixtures) the object stands as made.
  if (!quest || !params->pUnit) return;
  // An object made while the quest is unavailable starts in mode 3.
  if (!quest->bAvailable) UnitSetMode(params->pUnit, 3);
}

void ObjInitA1Q5B(ObjInitParams* params) {
  QuestControl* quest = Record(params ? params->pGame : nullptr);
  if (!quest || !params->pUnit) return;
  // Registered before SpawnStep so that this object can itself anchor the spawn, which matters
  // when the kill came before the object was made.
  Append(DataOf(quest)->tObjects, params->pUnit->dwUnitId, kObjects);
  SpawnStep(quest);
  RetryLater(quest, params->pUnit);
}

i32 ObjOperateA1Q5Object(ObjOperateParams* p) {
  KGAMEDATA* game = p ? p->pGame : nullptr;
  Unit* object = p ? p->pObject : nullptr;
  // The mode change runs even without a quest, and only from mode 0, so operating the object again
  // does not restart it.
  if (object && object->dwMode == 0) {
    UnitSetMode(object, 1);
    const ObjectsRecord* row = ObjectGetTxt(object);
    // The frame count is stored in 256ths: 2560 gives an event 10 frames ahead. Without a table
    // row the event falls on the current frame.
    EventAddToUnit(game, object, 1, game->nFrame + (row ? row->nFrameCnt[1] / 256 : 0), 0, 0);
  }
  QuestControl* quest = Record(game);
  if (!quest || !quest->bAvailable) return 0;
  // p cannot be null here, because a null p gives a null game, Record then returns null, and the
  // function has already returned.
  if (ClientRecord* client = p->pPlayer ? SUnitGetClient(p->pPlayer) : nullptr)
    QuestsSendObjectText(client, object, kObjectText);
  if (quest->nState <= 1) QuestsChangeState(quest, 2);
  if (quest->nShownState == 0) DataOf(quest)->bObjectTextShown = 1;
  return 0;
}

// Each failed attempt queues the next through RetryLater, so the tries repeat every 10 frames
// until the shooter is placed.
void A1Q5OnObjectEvent(QuestControl* quest, Unit* object) {
  if (!quest || !quest->pData) return;
  SpawnStep(quest);
  RetryLater(quest, object);
}
