// Act 3, quest 6, the act's last: NPC 255 tells of the act boss; its death
// credits the killer, everyone in level 102 and the killers' party members,
// raises their reached act, drops one "mss" a credit and opens the two exit
// objects. NPC 297 waits at its spot until the boss is dead in the game.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A3Conventions.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr i32 kQuestId = 20, kIndex = 22;
constexpr i32 kTomeIndex = 17;
constexpr u8 kBossDead = 6, kRewarded = 7;
constexpr i32 kIntroNpc = 255, kSpotNpc = 297;
constexpr u16 kIntroText = 628, kFirstReward = 657, kLastReward = 663;
constexpr i32 kTownLevel = 75, kFirstLevel = 98, kWayLevel = 100, kBossLevel = 102, kBeyondLevel = 104;
constexpr i32 kThirdAct = 2, kReachedAct = 3;
// Set at the kill and cleared by the reward talk. This bit, not completion, says that a reward is
// still open, because CreditPlayer sets both at the same moment.
constexpr i32 kBitKilled = 11;
constexpr u16 kUnitEventCheer = 66;
constexpr u8 kClientEventBoss = 11;
constexpr u32 kShownDelay = 12;
constexpr i32 kExitPoll = 24, kSecondFirstPoll = 20, kExitReach = 18;
constexpr u32 kDrop = QuestScriptCode("mss ");

// State for the whole game, zeroed at init. dwFirstMode and dwSecondMode are the modes wanted for
// the two exit objects, kept here so that an object created later can take them over.
struct A3Q6Data {
  u8 bTimerStarted;
  u8 bFirstRegistered;
  u8 bSecondRegistered;
  u8 bIntroPending;
  u32 dwFirstId;
  u32 dwSecondId;
  u32 dwFirstMode;
  u32 dwSecondMode;
  u32 dwItemsDropped;
  u8 bItemDropped;
  u32 dwCredits;
  u32 dwNpcPlaced;
  u32 dwNpcId;
};

constexpr NpcTextSet Rewards(i32 kind) {
  return {{{254, 657, kind}, {255, 658, kind}, {264, 659, kind}, {252, 660, kind}, {253, 661, kind}, {245, 662, kind},
           {297, 663, kind}},
          7};
}
// States 1 to 5 use set state - 1. Sets 5 and 6 hold the same seven texts, 657 to 663, with a
// different kind; A3Q6OnNpcMessage tests for exactly that range.
const NpcTextSet A3Q6NpcTexts[7] = {
    {{{255, 628, 1}}, 1},
    {{{254, 629, 2}, {255, 631, 2}, {264, 633, 2}, {252, 635, 2}, {253, 637, 2}, {245, 639, 2}, {297, 641, 2}}, 7},
    {{{254, 630, 2}, {255, 632, 2}, {264, 634, 2}, {253, 638, 2}, {245, 640, 2}, {297, 642, 2}}, 6},
    {{{254, 643, 2}, {255, 645, 2}, {264, 647, 2}, {252, 649, 2}, {253, 651, 2}, {245, 653, 2}, {297, 655, 2}}, 7},
    {{{254, 644, 2}, {255, 646, 2}, {264, 648, 2}, {252, 650, 2}, {253, 652, 2}, {245, 654, 2}, {297, 656, 2}}, 7},
    Rewards(1),
    Rewards(2),
};

A3Q6Data* DataOf(QuestControl* quest) { return static_cast<A3Q6Data*>(quest->pData); }
QuestControl* Record(KGAMEDATA* game) { return QuestScriptQuestWithData(game, kQuestId); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
u8 LaterState(QuestControl* quest) { return QuestsGetGameFlag(quest->pGame, kTomeIndex, QUEST_FLAG_CHANGED) ? 4 : 5; }

void SyncProgress(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitKilled)) return;
  const u8 shown = quest->nShownState;
  switch (quest->nState) {
    case 2: Mark(r, 2); break;
    case 3: Mark(r, 3); break;
    // In states 4 and 5 the mark encodes state and shown state together: state 4 with shown 3
    // gives bit 5, state 5 with shown 4 gives bit 9. A3Q6OnFirstPlayerLoaded decodes them, so both
    // places must change together.
    case 4:
      if (shown >= 2 && shown <= 4) Mark(r, 2 + shown);
      break;
    case 5:
      if (shown >= 2 && shown <= 4) Mark(r, 5 + shown);
      break;
    default: break;
  }
}
void SyncAll(QuestControl* quest) { A3ForEveryPlayer(quest, SyncProgress, nullptr); }

// The killed bit is tested first because completion is set along with it: the other way round, a
// player with the reward open would be taken for one who has had it.
void A3Q6OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 c = QuestScriptNpcClass(event->pUnit);
  auto offer = [&](i32 set) { QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), c, set); };
  if (Has(r, kBitKilled)) return offer(5);
  if (Has(r, QUEST_FLAG_COMPLETED)) {
    if (QuestsHasPlayer(quest, event->pPlayer->dwUnitId)) offer(6);
    return;
  }
  if (quest->nState >= kBossDead) {
    if (Has(r, QUEST_FLAG_CHANGED)) offer(6);
    return;
  }
  if (quest->nState >= 1) offer(quest->nState - 1);
}

void A3Q6OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A3Q6Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kIntroNpc || !d->bIntroPending) return;
  A3Show(quest, 2, 1);
  d->bIntroPending = 0;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = nullptr;
}

void Install(QuestControl* quest) { quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A3Q6OnNpcDeactivate; }

void A3Q6OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  // Completion does not shut out the player by itself, as it is set at the kill. The messages are
  // ignored once the killed bit is gone too.
  if (!r || (Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitKilled))) return;
  const i32 c = event->nExtra1, v = event->nExtra2;
  if (c == kIntroNpc && v == kIntroText) {
    QuestsChangeState(quest, QuestsGetGameFlag(quest->pGame, kTomeIndex, QUEST_FLAG_CHANGED) ? 2 : 3);
    DataOf(quest)->bIntroPending = 1;
  } else if (v >= kFirstReward && v <= kLastReward) {
    // All seven reward texts count, whichever NPC speaks them. The first one clears the killed
    // bit, so a second is turned away at the top; the list entry lets the player hear set 6 from
    // then on.
    if (Has(r, kBitKilled)) {
      if (Has(r, QUEST_FLAG_CHANGED)) {
        A3Show(quest, 13, 0);
        QuestsChangeState(quest, kRewarded);
      }
      QuestScriptClearBit(r, kIndex, kBitKilled);
      QuestsPlayerListAdd(&quest->tPlayers, event->pPlayer->dwUnitId);
    }
  } else {
    return;
  }
  QuestsRefreshNpc(quest->pGame, event->pPlayer, event->pUnit);
}

// The tests form a sequence, and one move can pass several. Arriving in level 100 with the quest
// available, state 0, nothing shown and the tome flag set: the state becomes 1, shown 3, then
// state 4, and SyncAll marks bit 5.
void A3Q6OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  const i32 from = event->nExtra1, to = event->nExtra2;
  if (from == kTownLevel) {
    QuestsRemoveEventPlayer(quest, event);
    BitBuffer* r = RecordOf(quest, event->pPlayer);
    if ((quest->nState == 2 || quest->nState == 3) && r && !Has(r, QUEST_FLAG_COMPLETED) && !Has(r, kBitKilled)) {
      if (quest->nShownState < 3) A3Show(quest, 2, 0);
      QuestsChangeState(quest, LaterState(quest));
      SyncAll(quest);
    }
  }
  if (to >= kFirstLevel && quest->bAvailable && quest->nState == 0) {
    QuestsChangeState(quest, 1);
    Install(quest);
  }
  if (to == kWayLevel) {
    // Old values, read before A3Show and QuestsChangeState alter them; the return below uses them
    // to skip the sync when neither was changed.
    const u8 shown = quest->nShownState;
    const u8 state = quest->nState;
    if (shown == 0 || shown == 2) A3Show(quest, 3, 1);
    if (state == 1) QuestsChangeState(quest, LaterState(quest));
    if (state != 1 && shown != 0 && shown != 2) return;
    SyncAll(quest);
  } else if (to == kBossLevel) {
    if (quest->nShownState != 4) A3Show(quest, 4, 1);
    if (quest->nState != 4 && quest->nState != 5) QuestsChangeState(quest, LaterState(quest));
    SyncAll(quest);
  }
}

// Sets completion and the killed bit together and raises the reached act for the game's difficulty
// if the player has a client. It does not count: the callers raise dwCredits.
void CreditPlayer(QuestControl* quest, Unit* player) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r) return;
  Mark(r, QUEST_FLAG_CHANGED);
  Mark(r, QUEST_FLAG_COMPLETED);
  Mark(r, kBitKilled);
  if (ClientRecord* client = SUnitGetClient(player))
    ClientRaiseProgression(client, kReachedAct, quest->pGame->bDifficulty);
}

void CreditInBossLevel(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitKilled) || QuestScriptLevelOf(player) != kBossLevel) return;
  CreditPlayer(quest, player);
  ++DataOf(quest)->dwCredits;
}

// Party members in the third act are credited wherever in it they stand. Those credited before
// have COMPLETED and are skipped, so they do not raise dwCredits again. The quest travels as the
// context, since the lambda captures nothing.
void CreditParty(QuestControl* quest, Unit* player, void*) {
  if (!Has(RecordOf(quest, player), QUEST_FLAG_CHANGED)) return;
  const u16 party = PartyGetIdOfUnit(quest->pGame, player);
  if (party == PARTY_NONE) return;
  PartyForEachMember(
      quest->pGame, party,
      [](KGAMEDATA* game, Unit* member, void* q) -> i32 {
        auto* quest = static_cast<QuestControl*>(q);
        BitBuffer* m = QuestScriptRecord(game, member);
        if (!m || Has(m, QUEST_FLAG_COMPLETED) || QuestScriptActOf(member) != kThirdAct) return 0;
        CreditPlayer(quest, member);
        ++DataOf(quest)->dwCredits;
        return 0;
      },
      quest);
}

void CloseOthers(QuestControl* quest, Unit* player, void*) {
  BitBuffer* r = RecordOf(quest, player);
  if (!r || Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitKilled)) return;
  Mark(r, QUEST_FLAG_MISSED);
  QuestsSendClosed(player, kQuestId, 0);
}

void Cheer(QuestControl* quest, Unit* player, void*) {
  if (Has(RecordOf(quest, player), QUEST_FLAG_CHANGED)) SUnitSetEventId(player, kUnitEventCheer, 0);
}

i32 A3Q6ShownTimer(KGAMEDATA*, QuestControl* quest) {
  if (quest->nShownState != 4) A3Show(quest, 4, 1);
  DataOf(quest)->bTimerStarted = 0;
  return 1;
}

// The frame at which mode 1 has run out: from frame 1000, a stored count of 7680 gives 7680 >> 8 =
// 30 and so 1030. Without a table row it is the present frame.
i32 FrameAfterFirstMode(KGAMEDATA* game, Unit* object) {
  const ObjectsRecord* row = ObjectGetTxt(object);
  return game->nFrame + (row ? row->nFrameCnt[1] >> 8 : 0);
}

// Credit goes to the killer, then level 102, then the parties, and closing the others must wait
// for all three. The state, the game flag and the first exit change even when the quest is not
// available.
void A3Q6OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  QuestsDebugMessage(game, "killed boss for quest");
  A3Q6Data* d = DataOf(quest);
  Unit* boss = event->pUnit;
  QuestsChangeState(quest, kBossDead);
  if (quest->bAvailable) {
    Unit* p = event->pPlayer;
    BitBuffer* r = p ? RecordOf(quest, p) : nullptr;
    if (r && !Has(r, QUEST_FLAG_COMPLETED)) {
      if (!Has(r, kBitKilled)) ++d->dwCredits;
      CreditPlayer(quest, p);
    }
    A3ForEveryPlayer(quest, CreditInBossLevel, nullptr);
    A3ForEveryPlayer(quest, CreditParty, nullptr);
    A3ForEveryPlayer(quest, CloseOthers, nullptr);
    A3ForEveryPlayer(quest, Cheer, nullptr);
    if (!d->bTimerStarted) {
      QuestsAddTimer(quest, A3Q6ShownTimer, kShownDelay);
      d->bTimerStarted = 1;
    }
  }
  QuestsSetGameFlag(game, kIndex, QUEST_FLAG_CHANGED);
  if (Unit* first = d->bFirstRegistered ? SUnitFindUnit(game, UNIT_OBJECT, d->dwFirstId) : nullptr) {
    UnitSetMode(first, 1);
    EventAddToUnit(game, first, 1, FrameAfterFirstMode(game, first), 0, 0);
  }
  // Stored even when no first object is registered: ObjInitA3Q6First then puts it in mode 2 on
  // creation, and the second object's polling starts to look for players.
  d->dwFirstMode = 2;
  if (boss) {
    // Runs after the credits, as their number sets the number of drops: the killer, two more in
    // level 102 and one party member elsewhere in the act make four. The item code is handed over
    // in the boss's own field.
    boss->dwDropItemCode = kDrop;
    for (u32 i = 0; i < d->dwCredits; ++i)
      if (ItemsDropItemByCode(game, boss, 2, nullptr, nullptr)) {
        ++d->dwItemsDropped;
        d->bItemDropped = 1;
      }
  }
  QuestsSetClientEvent(game, kClientEventBoss);
}

void A3Q6OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, kBitKilled) ||
      QuestScriptBit(r, QUESTS_ACT3_DONE, QUEST_FLAG_COMPLETED)) {
    // With the act's end already behind this player, the flag keeps NPC 297 from being placed and
    // the first exit starts in mode 2.
    QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
    DataOf(quest)->dwFirstMode = 2;
    return;
  }
  // The highest progress mark names the state and the shown state.
  constexpr struct {
    i32 bit;
    u8 state, shown;
  } marks[] = {{9, 5, 4}, {8, 5, 3}, {7, 5, 2}, {6, 4, 4}, {5, 4, 3}, {4, 4, 2}, {3, 2, 2}, {2, 3, 2}};
  // The table must stay in falling bit order, since the first match wins. A record with bits 5 and
  // 9 gives state 5 and shown 4, from bit 9.
  for (const auto& m : marks) {
    if (!Has(r, m.bit)) continue;
    QuestsChangeState(quest, m.state);
    A3Show(quest, m.shown, 0);
    return;
  }
}

BOOL A3Q6NpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (Has(r, kBitKilled)) return 1;
  return npcClass == kIntroNpc && !Has(r, QUEST_FLAG_COMPLETED) && quest->nState == 1 ? 1 : 0;
}

// Reached from A3Q5Open as the next quest in the chain. It changes nothing unless the state is 0,
// so repeated calls do not set the quest back; the answer is 1 in either case.
BOOL A3Q6Open(QuestControl* quest) {
  if (quest->nState == 0 && quest->bAvailable) {
    QuestsChangeState(quest, 1);
    Install(quest);
  }
  return 1;
}

}  // namespace

void A3Q6Init(KGAMEDATA* game, QuestControl* quest) {
  quest->pNpcTexts = A3Q6NpcTexts;
  quest->bActive = 1;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A3Q6OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3Q6OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3Q6OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A3Q6OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q6OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = QuestsRemovePlayerIfDone;
  quest->pfnOpen = A3Q6Open;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->nCompletionState = kBossDead;
  quest->pfnStatus = nullptr;
  quest->pfnNpcNews = A3Q6NpcHasNews;
  quest->dwNextQuestId = 0;
  QuestsPlayerListClear(&quest->tPlayers);
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q6Data));
}

// Poll of the second exit, which books itself again at the end. While dwFirstMode is not 2 it just
// waits. An object in mode 2 returns at the top without a new event, and that ends the polling.
void A3Q6OnExitObjectEvent(QuestControl* quest, Unit* object) {
  if (!quest || !quest->pData || !object || object->dwMode == 2) return;
  A3Q6Data* d = DataOf(quest);
  KGAMEDATA* game = quest->pGame;
  if (d->dwFirstMode == 2) {
    Unit* near = nullptr;
    if (GameRoom* room = UnitGetRoom(object))
      for (Unit* u = *DungeonGetRoomUnitList(room); u && !near; u = u->ptRoomNext)
        if (u->eType == UNIT_PLAYER && UnitGetEdgeDistance(u, object) < kExitReach) near = u;
    if (near) {
      d->dwSecondMode = 2;
      // Two steps: a poll with a player near goes from mode 0 to 1, and the next, 24 frames later,
      // from 1 to 2 if someone is still near.
      UnitSetMode(object, object->dwMode == 0 ? 1 : 2);
    }
  }
  EventAddToUnit(game, object, 7, game->nFrame + kExitPoll, 0, 0);
}

// Stores the modes before touching the objects, so exits not yet created come up in mode 2; those
// registered are found by id and set now.
void A3Q6OnActTravel(KGAMEDATA* game, Unit*) {
  QuestControl* quest = Record(game);
  if (!quest) return;
  A3Q6Data* d = DataOf(quest);
  d->dwFirstMode = d->dwSecondMode = 2;
  if (Unit* first = d->bFirstRegistered ? SUnitFindUnit(game, UNIT_OBJECT, d->dwFirstId) : nullptr)
    QuestScriptSetObjectMode(first, 1);
  if (Unit* second = d->bSecondRegistered ? SUnitFindUnit(game, UNIT_OBJECT, d->dwSecondId) : nullptr)
    QuestScriptSetObjectMode(second, 2);
}

void ObjInitA3Q6First(ObjInitParams* p) {
  if (!p->pUnit) return;
  // The object in level 104 is not registered: its id would overwrite that of the exit which the
  // boss's death has to set going.
  if (QuestScriptLevelOf(p->pUnit) == kBeyondLevel) {
    if (p->pUnit->dwMode != 2) UnitSetMode(p->pUnit, 2);
    return;
  }
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  A3Q6Data* d = DataOf(quest);
  d->bFirstRegistered = 1;
  d->dwFirstId = p->pUnit->dwUnitId;
  if (p->pUnit->dwMode != d->dwFirstMode) UnitSetMode(p->pUnit, d->dwFirstMode);
}

void ObjInitA3Q6Second(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest || !p->pUnit) return;
  A3Q6Data* d = DataOf(quest);
  d->bSecondRegistered = 1;
  d->dwSecondId = p->pUnit->dwUnitId;
  if (p->pUnit->dwMode != d->dwSecondMode) UnitSetMode(p->pUnit, d->dwSecondMode);
  if (d->dwSecondMode != 2) EventAddToUnit(p->pGame, p->pUnit, 7, p->pGame->nFrame + kSecondFirstPoll, 0, 0);
}

// Keeps one NPC 297 placed until the boss's game flag is set. The class is compared as well, so a
// different monster found under the stored id does not pass for the NPC.
void ObjInitNpc297Spot(ObjInitParams* p) {
  KGAMEDATA* game = p->pGame;
  QuestControl* quest = Record(game);
  if (!quest || QuestsGetGameFlag(game, kIndex, QUEST_FLAG_CHANGED)) return;
  A3Q6Data* d = DataOf(quest);
  if (d->dwNpcPlaced) {
    Unit* npc = SUnitFindUnit(game, UNIT_MONSTER, d->dwNpcId);
    if (npc && npc->dwClassId == static_cast<u32>(kSpotNpc)) return;
  }
  Unit* npc = MonsterSpawnAt(game, p->pRoom, p->nX, p->nY, kSpotNpc, 1, -1, 0);
  // Second try, with 3 in place of -1 as the seventh argument. If that fails too, dwNpcPlaced is 0
  // and the next init starts over.
  if (!npc) npc = MonsterSpawnAt(game, p->pRoom, p->nX, p->nY, kSpotNpc, 1, 3, 0);
  d->dwNpcPlaced = npc ? 1 : 0;
  if (npc) d->dwNpcId = npc->dwUnitId;
}

A3Q6Progress A3Q6GetProgress(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A3Q6Data* d = DataOf(quest);
  return {d->dwFirstMode, d->dwSecondMode, d->dwItemsDropped, d->dwCredits, d->dwNpcPlaced ? d->dwNpcId : 0};
}
