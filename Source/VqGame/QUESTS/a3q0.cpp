// The third act's arrival: NPC 253 waits at its first spot until somebody in
// the game has met it, and stands at its second spot from then on; meeting
// it marks the player's arrival.
#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

// The id 14 finds the quest's control record, while 16 picks its flags, both in a player's record
// and among the game's flags, so the two numbers are not interchangeable.
constexpr i32 kQuestId = 14, kIndex = 16;
constexpr i32 kNpc = 253;
constexpr u16 kText = 465, kClassText = 466;
constexpr i32 kClassHearingOwn = 1;
constexpr u32 kSecondSpotFlags = 0x3000000;

// Placement state shared by the two spot initializers below. dwNpcId means something only once
// bFirstSpot or bSecondSpot is 1.
struct A3Q0Data {
  u8 bFirstSpot;
  u8 bSecondSpot;
  u8 bSecondKnown;
  u8 bFoundExisting;
  i32 nSecondX;
  i32 nSecondY;
  u32 dwNpcId;
};

// A3Q0OnNpcActivate passes the position in this table: 1 for a player of class 1, 0 for the other
// classes.
const NpcTextSet A3Q0NpcTexts[2] = {{{{kNpc, kText, 1}}, 1}, {{{kNpc, kClassText, 1}}, 1}};

A3Q0Data* DataOf(QuestControl* quest) { return static_cast<A3Q0Data*>(quest->pData); }
// Gives null as long as A3Q0Init has not attached pData, so a caller that gets a record can use
// DataOf without another check.
QuestControl* Record(KGAMEDATA* game) {
  QuestControl* q = game && QuestsGetSystem(game) ? QuestsGetQuest(game, kQuestId) : nullptr;
  return q && q->pData ? q : nullptr;
}
bool Met(KGAMEDATA* game) { return QuestsGetGameFlag(game, kIndex, QUEST_FLAG_CHANGED) != 0; }

BOOL A3Q0GetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

BOOL A3Q0NpcHasNews(QuestControl*, i32 npcClass, Unit*, BitBuffer* record, Unit*) {
  return npcClass == kNpc && !QuestScriptBit(record, kIndex, QUEST_FLAG_COMPLETED) ? 1 : 0;
}

void A3Q0OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = QuestScriptRecord(quest->pGame, event->pPlayer);
  if (!r || QuestScriptNpcClass(event->pUnit) != kNpc || QuestScriptBit(r, kIndex, QUEST_FLAG_COMPLETED)) return;
  const i32 set = static_cast<i32>(event->pPlayer->dwClassId) == kClassHearingOwn ? 1 : 0;
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), kNpc, set);
}

// Either text sets two marks: the completed bit in the player's own record, and the game flag that
// Met reads, which keeps the first spot from being filled again.
void A3Q0OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  if (event->nExtra1 != kNpc || (event->nExtra2 != kText && event->nExtra2 != kClassText)) return;
  QuestScriptSetBit(QuestScriptRecord(quest->pGame, event->pPlayer), kIndex, QUEST_FLAG_COMPLETED);
  QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
}

// Carries a meeting from an earlier game into this one, so that the NPC goes to its second spot.
void A3Q0OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptBit(QuestScriptRecord(quest->pGame, event->pPlayer), kIndex, QUEST_FLAG_COMPLETED))
    QuestsSetGameFlag(quest->pGame, kIndex, QUEST_FLAG_CHANGED);
}

bool Alive(KGAMEDATA* game, u32 id) { return SUnitFindUnit(game, UNIT_MONSTER, id) != nullptr; }

Unit* Spawn(ObjInitParams* p) { return MonsterSpawnAt(p->pGame, p->pRoom, p->nX, p->nY, kNpc, 1, -1, 0); }

}  // namespace

void A3Q0Init(KGAMEDATA* game, QuestControl* quest) {
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->pData = MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A3Q0Data));
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = A3Q0GetStatus;
  quest->pfnNpcNews = A3Q0NpcHasNews;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A3Q0OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A3Q0OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A3Q0OnFirstPlayerLoaded;
  quest->pNpcTexts = A3Q0NpcTexts;
}

void ObjInitIntroNpcFirstSpot(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest || Met(p->pGame)) return;
  A3Q0Data* d = DataOf(quest);
  // A repeated setup of the spot must not add a second NPC. bFirstSpot alone would not do: if the
  // unit no longer exists, the lookup fails and a new one is spawned.
  if (d->bFirstSpot && Alive(p->pGame, d->dwNpcId)) return;
  if (Unit* npc = Spawn(p)) {
    d->dwNpcId = npc->dwUnitId;
    d->bFirstSpot = 1;
  }
}

void ObjInitIntroNpcSecondSpot(ObjInitParams* p) {
  QuestControl* quest = Record(p->pGame);
  if (!quest) return;
  A3Q0Data* d = DataOf(quest);
  // The position is stored ahead of the checks, so it is known even when nothing is spawned here.
  d->bSecondKnown = 1;
  d->nSecondX = p->nX;
  d->nSecondY = p->nY;
  if (!Met(p->pGame) || d->bSecondSpot) return;
  // Spawning while the NPC from the first spot still exists would put two in the game. bSecondSpot
  // stays 0, so a later setup can still place it.
  if (d->bFirstSpot && Alive(p->pGame, d->dwNpcId)) {
    d->bFoundExisting = 1;
    return;
  }
  if (Unit* npc = Spawn(p)) {
    d->dwNpcId = npc->dwUnitId;
    d->bSecondSpot = 1;
    npc->dwFlags |= kSecondSpotFlags;
  }
}

A3Q0Placement A3Q0GetPlacement(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  if (!quest) return {};
  const A3Q0Data* d = DataOf(quest);
  return {d->bFirstSpot, d->bSecondSpot, d->bSecondKnown, d->bFoundExisting, d->dwNpcId};
}
