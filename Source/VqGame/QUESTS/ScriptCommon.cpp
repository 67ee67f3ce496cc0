/*
 * Holds the helpers that the quest scripts build on: null-tolerant access to a player's quest
 * record, greeting handling, status display, and passes over the players of a game. The record
 * bits are each player's own, while the state and shown state in QuestControl belong to the whole
 * game; syncing copies game state into records and restoring goes the other way. At a quest's
 * finish the passes depend on order: direct credit first, then party sharing, then marking the
 * rest as missed, then the unit event.
 */
#include "VqGame/QUESTS/ScriptCommon.h"

#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrTrade.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/PLAYER/PlrIntroFlags.h"

BitBuffer* QuestScriptRecord(KGAMEDATA* game, Unit* player) {
  return player && player->eType == UNIT_PLAYER ? PlayerGetQuestFlags(game, player) : nullptr;
}

BOOL QuestScriptBit(BitBuffer* record, i32 index, i32 bit) {
  return record && QUESTRECORDGetQuestState(record, index, bit) ? 1 : 0;
}

void QuestScriptSetBit(BitBuffer* record, i32 index, i32 bit) {
  if (record) QUESTRECORDSetQuestState(record, index, bit);
}

void QuestScriptClearBit(BitBuffer* record, i32 index, i32 bit) {
  if (record) QUESTRECORDClearQuestState(record, index, bit);
}

i32 QuestScriptLevelOf(Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return room ? DungeonGetLevelId(room) : -1;
}

// A failed step gives -1 and is passed on: no unit or room yields level -1, which skips the table
// lookup. Level 0 still goes to the table.
i32 QuestScriptActOf(Unit* unit) {
  const i32 level = QuestScriptLevelOf(unit);
  const LevelsRecord* row = level >= 0 ? DataTablesGetLevelsRecord(level) : nullptr;
  return row ? row->nAct : -1;
}

BOOL QuestScriptGreeted(KGAMEDATA* game, Unit* player, i32 npcClass) {
  return !PlrIntroOfGame(game, player) || PlrIntroIsIntroduced(player, game, npcClass) ? 1 : 0;
}

void QuestScriptSetGreeted(KGAMEDATA* game, Unit* player, i32 npcClass) { PlrIntroSetIntroduced(player, game, npcClass); }

namespace {

// The first matching entry wins. A missing unit arrives here as class -1, so it finds nothing as
// long as no table entry uses -1.
const QuestGreeter* GreeterOf(const QuestGreeter* greeters, i32 count, i32 npcClass) {
  for (i32 i = 0; i < count; ++i)
    if (greeters[i].npcClass == npcClass) return &greeters[i];
  return nullptr;
}

}  // namespace

// Adds text set 1 when the player's class equals the greeter's characterClass and set 0 otherwise.
// Nothing is marked here, so the introduction is offered again until QuestScriptIntroduced sees
// the speech end.
void QuestScriptIntroduce(QuestControl* quest, QuestEvent* event, const QuestGreeter* greeters, i32 count) {
  const QuestGreeter* g = GreeterOf(greeters, count, QuestScriptNpcClass(event->pUnit));
  if (!g || !event->pPlayer || QuestScriptGreeted(quest->pGame, event->pPlayer, g->npcClass)) return;
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), g->npcClass,
                    static_cast<i32>(event->pPlayer->dwClassId) == g->characterClass ? 1 : 0);
}

void QuestScriptIntroduced(QuestControl* quest, QuestEvent* event, const QuestGreeter* greeters, i32 count) {
  const QuestGreeter* g = GreeterOf(greeters, count, event->nExtra1);
  // Either text counts, whichever set the player was offered.
  if (!g || (event->nExtra2 != g->greeting && event->nExtra2 != g->classGreeting)) return;
  QuestScriptSetGreeted(quest->pGame, event->pPlayer, g->npcClass);
}

QuestControl* QuestScriptQuestWithData(KGAMEDATA* game, i32 questId) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, questId) : nullptr;
  return q && q->pData ? q : nullptr;
}

void QuestScriptSetObjectMode(Unit* object, u32 mode) {
  UnitSetMode(object, mode);
  object->dwFlags |= OBJECT_FLAG_STATE_CHANGED;
  UnitMarkChanged(object);
}

i32 QuestScriptNpcClass(Unit* npc) { return npc ? static_cast<i32>(npc->dwClassId) : -1; }

// For a completed or closed quest the state goes out only if bit 13 or 14 is set as well. With bit
// 0 alone nothing is sent; with bits 0 and 13 it is. A null record reads as unsettled, so the
// state is sent.
i32 QuestScriptSendStatus(KGAMEDATA* game, Unit* player, void* context) {
  auto* quest = static_cast<QuestControl*>(context);
  BitBuffer* r = QuestScriptRecord(game, player);
  const i32 q = quest->nFlagIndex;
  const bool settled = QuestScriptBit(r, q, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, q, QUEST_FLAG_CLOSED);
  const bool told = QuestScriptBit(r, q, QUEST_FLAG_CHANGED) || QuestScriptBit(r, q, QUEST_FLAG_MISSED);
  if (!settled || told) QuestsSendQuestState(game, player, static_cast<i32>(quest->dwQuestId));
  return 0;
}

void QuestScriptShow(QuestControl* quest, u8 shownState, u8 noticeKind) {
  // Stored before the state is set, so that the notice kind is already in place when the sender
  // runs for the players.
  quest->nNoticeKind = noticeKind;
  QuestsSetState(quest, shownState, QuestScriptSendStatus, quest, 1);
}

namespace {

// Context for the player callbacks. They are captureless lambdas, since a plain function pointer
// is expected, so whatever they need travels through the void pointer. Each Pass lives on its
// caller's stack and is valid only during that call.
struct Pass {
  QuestControl* quest;
  QuestScriptCredit credit;
  // The sendRecord choice in QuestScriptMarkMissed, the event id in QuestScriptUnitEvent,
  // otherwise 0.
  i32 value;
};

void EachPlayer(QuestControl* quest, SUnitCallback fn, Pass* pass) { GameForEachPlayer(quest->pGame, fn, pass); }

// A null record counts as open because its bits read 0, so callers test the pointer first.
bool Open(BitBuffer* r, i32 q) {
  return !QuestScriptBit(r, q, QUEST_FLAG_COMPLETED) && !QuestScriptBit(r, q, QUEST_FLAG_REWARD_PENDING);
}

}  // namespace

void QuestScriptSyncProgress(QuestControl* quest) {
  Pass pass{quest, nullptr, 0};
  EachPlayer(
      quest,
      [](KGAMEDATA* game, Unit* player, void* a) -> i32 {
        QuestControl* q = static_cast<Pass*>(a)->quest;
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || !Open(r, q->nFlagIndex)) return 0;
        if (q->nState == 2) QuestScriptSetBit(r, q->nFlagIndex, 2);
        // Depends on the shown state, so a caller that changes both should show first. State 3
        // with shown state 2 gives bit 4; with shown state 1 it gives bit 3.
        if (q->nState == 3) QuestScriptSetBit(r, q->nFlagIndex, q->nShownState == 1 ? 3 : 4);
        return 0;
      },
      &pass);
}

void QuestScriptRestoreProgress(QuestControl* quest, BitBuffer* r) {
  const i32 q = quest->nFlagIndex;
  if (!r || QuestScriptBit(r, q, QUEST_FLAG_COMPLETED) || QuestScriptBit(r, q, QUEST_FLAG_CLOSED)) return;
  // Progress bits add up, since syncing never clears an earlier one. The furthest mark is
  // therefore tested first: a record with bits 2 and 4 restores state 3 with shown state 2, which
  // syncs back to bit 4. No sender is passed, so restoring sets the states without a status
  // callback.
  if (QuestScriptBit(r, q, 4)) {
    QuestsSetState(quest, 2, nullptr, nullptr, 0);
    QuestsChangeState(quest, 3);
  } else if (QuestScriptBit(r, q, 3)) {
    QuestsChangeState(quest, 3);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  } else if (QuestScriptBit(r, q, 2)) {
    QuestsChangeState(quest, 2);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  }
}

BOOL QuestScriptOpenNext(QuestControl* quest) {
  QuestControl* next = QuestsGetQuest(quest->pGame, static_cast<i32>(quest->dwNextQuestId));
  // A quest that names itself as its successor would call its own hook without end, hence the
  // comparison. Hooks that call this function pass the request along the chain.
  return next && next != quest && next->pfnOpen ? next->pfnOpen(next) : 0;
}

// Has the QuestScriptCredit signature, hence the unused unit. Setting the pending bit also makes
// the record no longer open, so later passes neither credit the player again nor mark him missed.
void QuestScriptMarkReward(QuestControl* quest, Unit*, BitBuffer* record) {
  QuestScriptSetBit(record, quest->nFlagIndex, QUEST_FLAG_CHANGED);
  QuestScriptSetBit(record, quest->nFlagIndex, QUEST_FLAG_REWARD_PENDING);
}

// Needs the direct credits to be in place, because bit 13 picks whose parties are walked. If A has
// the bit and B is in his party, B is credited through A; when B's own turn comes, members already
// credited fail the Open test.
void QuestScriptShareWithParty(QuestControl* quest, QuestScriptCredit credit) {
  Pass pass{quest, credit, 0};
  EachPlayer(
      quest,
      [](KGAMEDATA* game, Unit* player, void* a) -> i32 {
        Pass* p = static_cast<Pass*>(a);
        if (!QuestScriptBit(QuestScriptRecord(game, player), p->quest->nFlagIndex, QUEST_FLAG_CHANGED)) return 0;
        const u16 party = PartyGetIdOfUnit(game, player);
        if (party == PARTY_NONE) return 0;
        PartyForEachMember(
            game, party,
            [](KGAMEDATA* g, Unit* member, void* c) -> i32 {
              Pass* pp = static_cast<Pass*>(c);
              BitBuffer* r = QuestScriptRecord(g, member);
              // A member without a room has act -1 and so does not match a quest in a real act.
              if (!r || !Open(r, pp->quest->nFlagIndex) || QuestScriptActOf(member) != pp->quest->nAct) return 0;
              pp->credit(pp->quest, member, r);
              return 0;
            },
            p);
        return 0;
      },
      &pass);
}

// Belongs after all crediting, since everyone whose record is still open is taken to have missed
// the quest.
void QuestScriptMarkMissed(QuestControl* quest, BOOL sendRecord) {
  Pass pass{quest, nullptr, sendRecord};
  EachPlayer(
      quest,
      [](KGAMEDATA* game, Unit* player, void* a) -> i32 {
        Pass* p = static_cast<Pass*>(a);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || !Open(r, p->quest->nFlagIndex)) return 0;
        QuestScriptSetBit(r, p->quest->nFlagIndex, QUEST_FLAG_MISSED);
        QuestsSendClosed(player, static_cast<i32>(p->quest->dwQuestId), 0);
        if (p->value) QuestsSendQuestInfo(game, player);
        return 0;
      },
      &pass);
}

void QuestScriptUnitEvent(QuestControl* quest, u16 eventId) {
  Pass pass{quest, nullptr, eventId};
  EachPlayer(
      quest,
      [](KGAMEDATA* game, Unit* player, void* a) -> i32 {
        Pass* p = static_cast<Pass*>(a);
        if (QuestScriptBit(QuestScriptRecord(game, player), p->quest->nFlagIndex, QUEST_FLAG_CHANGED))
          SUnitSetEventId(player, static_cast<u16>(p->value), 0);
        return 0;
      },
      &pass);
}
