// Act 1, quest 4: the stones and the captive. The scroll source yields the
// sealed scroll, NPC 148 deciphers it, the stones lit in the drawn order open
// the way to the captive, whose freeing earns the ring. The same file holds
// the cube's secret portal and its level's kill reward, the gold and visit
// objects, the NPC walking asks, and the placeholder script of the quest
// table's rows that hold no quest (a townsman's idle words about quest 1).
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/ITEMS/ItemBase.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/Items.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/QUESTS/QuestServices.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/ScriptCommon.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/Party.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitInactive.h"
#include "VqGame/UNIT/SUnitMode.h"

namespace {

constexpr i32 kQuestId = 4, kIndex = 4;
constexpr i32 kGiver = 148, kCaptive = 146, kFreed = 265;
constexpr i32 kTown = 1, kCaptiveLevel = 38, kSecretLevel = 39, kNextTown = 40;
constexpr i32 kFirstStone = 17, kLastStone = 21, kStones = 5;
// Item codes hold their first letter in the lowest byte: 0x62 is 'b', 0x6B 'k', 0x73 's', then a
// padding space. The sealed and opened scrolls differ in the third letter alone.
constexpr u32 kSealed = 0x20736B62;    // "bks "
constexpr u32 kOpened = 0x20646B62;    // "bkd "
constexpr u32 kRing = 0x206E6972;      // "rin "
constexpr u32 kSecretDrop = 0x20737076;  // "vps "
constexpr u32 kGold = 0x20646C67;      // "gld "
// These are bit numbers in a player's record for this quest, not values of nState.
// A1Q4OnFirstPlayerLoaded turns the first three back into a state.
constexpr i32 kProgressTold = 2, kProgressScroll = 3, kStonesDone = 4, kSecretTaken = 10;
constexpr u32 kMarkFlags = 0x03000000;
constexpr u16 kFreeMask = 0x100;
// Stands for "no unit". Zero cannot serve, because FindObject would look it up like any other id.
constexpr u32 kNoId = 0xFFFFFFFFu;
constexpr u16 kEventRefused = 19, kEventNoPortal = 20, kEventNoScroll = 39, kEventScroll = 45, kEventFreed = 48;

// Shared per-game record. The control's nState goes 1 when opened, 2 when told, 3 when a player
// leaves town or the scroll is lost, 4 when the source is used, 5 when the scroll is deciphered or
// used at a stone, 6 when the reward is claimed after a rescue and 7 when a player reaches the
// next town first. The flags cover what can happen out of that order.
struct A1Q4Data {
  // Holds the class, 17 to 21, that must be touched at each step. Zero means a slot not yet drawn.
  u16 awStoneOrder[kStones];
  // Serves as both the count of stones lit and the index of the next one in awStoneOrder.
  u16 wStonesLit;
  u32 adwLitIds[kStones];
  u32 dwMarkerId;
  // Counts touches without the opened scroll, so that the player's refusal event is raised on one
  // touch in 64.
  u16 wStoneMisses;
  u32 dwScrollSourceId;
  u32 dwCaptiveObjectId;
  u32 dwReleasingPlayerId;
  u32 dwFirstStoneId;
  u8 bPortalTimerOn, bPortalMade, bScrollSourceSeen, bCaptiveObjectKnown, bMarkerBound, bOrderDrawn;
  // A and B are set together when a loaded record is already past the stones. A is spent by the
  // first stone initialised, while B stays set for the rest.
  u8 bClosedBeforeA, bClosedBeforeB, bDeciphered, bStonesComplete, bCaptiveFreed, bTownNpcPlaced;
  // Due means the freed NPC should stand in town but has no place yet; placed means it has been
  // created. SpawnTownNpc moves it from one to the other.
  u8 bTownNpcDue, bTaskTold;
  // The captive object's and the scroll source's modes are kept here so that objects initialised
  // later, or again, get the mode the quest has reached.
  u32 dwCaptiveObjectMode;
  u32 dwScrollSourceMode;
  u8 bCaptiveDismissed, bRewardFlag, bDecipherTold, bLevel38PortalMade, bWalkStartSaved;
  u32 dwTownNpcId;
  u32 dwSpotObjectId;
  u8 bSpotObjectKnown;
  Unit* pLevel38Player;
  // Counts sealed and opened scrolls together. Deciphering swaps one for the other and leaves it
  // unchanged; reaching 0 lets the source be used again.
  i32 nScrollCount;
  i32 nVisits;
  i32 nGoldLeft;
  u8 bGoldStarted, bWalkDone, bWalkStopped, bCaptiveTalked, bMarkerPlaced, bMarkerAtNpc;
  i32 nWalkX, nWalkY;
  i32 nNpcWalkX, nNpcWalkY;
  // Players whose quest was closed by another's trip to the next town and who have yet to hear
  // text 125 from the freed NPC.
  QuestPlayerList tHeard;
  // Players who have already heard the freed NPC's thanks, so she stops showing news for them.
  QuestPlayerList tTold;
};

// The index is the set number passed to QuestsAddNpcTexts, and the count after the rows must match
// the rows filled. Sets 0 to 4 follow the quest's progress, 5 to 8 its outcome for the player, and
// 9 belongs to the captive.
const NpcTextSet A1Q4NpcTexts[10] = {
    {{{148, 97, 1}}, 1},
    {{{148, 99, 2}, {150, 98, 2}, {154, 100, 2}, {147, 102, 2}, {155, 101, 2}}, 5},
    {{{150, 105, 2}, {155, 107, 2}, {154, 103, 2}, {148, 104, 2}, {147, 106, 2}}, 5},
    {{{150, 108, 2}, {155, 111, 2}, {154, 109, 2}, {148, 112, 0}, {147, 110, 2}}, 5},
    {{{150, 113, 2}, {155, 116, 2}, {154, 114, 2}, {148, 117, 2}, {147, 115, 2}}, 5},
    {{{150, 119, 2}, {155, 122, 2}, {154, 121, 2}, {265, 123, 1}, {148, 118, 1}, {147, 120, 2}}, 6},
    {{{265, 125, 1}}, 1},
    {{{265, 123, 2}, {148, 118, 2}, {147, 120, 2}}, 3},
    {{{265, 125, 2}}, 1},
    {{{146, 124, 1}}, 1},
};

QuestControl* Record(KGAMEDATA* game) { return game && QuestsGetSystem(game) ? QuestsGetQuest(game, kQuestId) : nullptr; }
A1Q4Data* DataOf(QuestControl* quest) { return quest ? static_cast<A1Q4Data*>(quest->pData) : nullptr; }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Bit(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
// True once the quest has nothing more to give this player except a waiting reward. Most passes
// over players skip such records, so later events cannot add progress or missed marks to them.
bool Settled(BitBuffer* r) { return Bit(r, QUEST_FLAG_COMPLETED) || Bit(r, QUEST_FLAG_REWARD_PENDING); }
bool Carries(KGAMEDATA* game, Unit* player, u32 code) {
  return player && ItemsFindByCode(game, player, code) != nullptr;
}
u32 IdOf(Unit* unit) { return unit ? unit->dwUnitId : kNoId; }
Unit* FindObject(KGAMEDATA* game, u32 id) { return id == kNoId ? nullptr : SUnitFindUnit(game, UNIT_OBJECT, id); }
// Accepts a null unit and skips a mode the unit already has, so callers can hand it a failed
// lookup or repeat a call.
void SetMode(Unit* unit, u32 mode) {
  if (unit && unit->dwMode != mode) UnitSetMode(unit, mode);
}
void Trace(KGAMEDATA* game, const char* text) { QuestsDebugMessage(game, text); }
// The game's record exists once the first player has loaded; paths that run
// before (an NPC's travel in a bare game) read it as clear and set nothing.
bool GameRecordReady(KGAMEDATA* game) {
  QuestSystem* s = QuestsGetSystem(game);
  return s && s->bFirstPlayer;
}
bool GameFlag(KGAMEDATA* game, i32 bit) { return GameRecordReady(game) && QuestsGetGameFlag(game, kIndex, bit); }
void SetGameFlag(KGAMEDATA* game, i32 bit) {
  if (GameRecordReady(game)) QuestsSetGameFlag(game, kIndex, bit);
}

// ---- player passes ----

struct Pass {
  QuestControl* quest;
  i32 value;
};

// The pass lives on this stack frame, so callbacks may use it only during the loop and must not
// keep the pointer.
void EveryPlayer(QuestControl* quest, SUnitCallback fn, i32 value = 0) {
  Pass pass{quest, value};
  GameForEachPlayer(quest->pGame, fn, &pass);
}

// The progress marks the state keeps for players still on the quest.
void SyncProgress(QuestControl* quest) {
  EveryPlayer(quest, [](KGAMEDATA* game, Unit* player, void* a) -> i32 {
    QuestControl* q = static_cast<Pass*>(a)->quest;
    BitBuffer* r = QuestScriptRecord(game, player);
    if (!r || Settled(r)) return 0;
    if (q->nState == 2) QuestScriptSetBit(r, kIndex, kProgressTold);
    // States 3, 4 and 5 share one mark. A loaded player's actual scrolls then tell which of them
    // to resume.
    if (q->nState >= 3 && q->nState <= 5) QuestScriptSetBit(r, kIndex, kProgressScroll);
    return 0;
  });
}

void Show(QuestControl* quest, u8 shown, bool notify) {
  QuestsSetState(quest, shown, notify ? QuestScriptSendStatus : nullptr, quest, notify ? 1 : 0);
}

struct PartyPass {
  i32 bit;
  BOOL rescue;
};

// Sets the bit on one unsettled player. For a rescue it also makes the reward pending, which
// settles the record, so a second call for the same player does nothing.
i32 Credit(KGAMEDATA* game, Unit* member, void* c) {
  auto* p = static_cast<PartyPass*>(c);
  BitBuffer* r = QuestScriptRecord(game, member);
  if (!r || Settled(r)) return 0;
  QuestScriptSetBit(r, kIndex, p->bit);
  if (p->rescue) {
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
    QuestsSendQuestInfo(game, member);
  }
  return 0;
}

// The player and its party members in the first act who are still on the
// quest get the bit (with bit 1 and their record for a rescue).
void CreditWithParty(KGAMEDATA* game, Unit* player, i32 bit, BOOL rescue) {
  PartyPass pass{bit, rescue};
  // The player is credited directly, without the act test that party members must pass, and so
  // also when there is no party.
  Credit(game, player, &pass);
  const u16 party = PartyGetIdOfUnit(game, player);
  if (party == PARTY_NONE) return;
  PartyForEachMember(
      game, party,
      [](KGAMEDATA* g, Unit* member, void* c) -> i32 { return QuestScriptActOf(member) == 0 ? Credit(g, member, c) : 0; },
      &pass);
}

void ShareRescue(KGAMEDATA* game, Unit* player) { CreditWithParty(game, player, QUEST_FLAG_CHANGED, 1); }

// Everyone still on the quest is closed out by another's success.
void CloseUnfinished(QuestControl* quest, bool joinHeard) {
  EveryPlayer(
      quest,
      [](KGAMEDATA* game, Unit* player, void* a) -> i32 {
        auto* p = static_cast<Pass*>(a);
        BitBuffer* r = QuestScriptRecord(game, player);
        if (!r || Settled(r)) return 0;
        QuestScriptSetBit(r, kIndex, QUEST_FLAG_MISSED);
        // With joinHeard the player is put on the list for the freed NPC's text; otherwise the
        // closing message is sent at once.
        if (p->value) QuestsPlayerListAdd(&DataOf(p->quest)->tHeard, player->dwUnitId);
        else QuestsSendClosed(player, kQuestId, 0);
        return 0;
      },
      joinHeard ? 1 : 0);
}

// ---- the stones ----

void ShuffleStones(QuestControl* quest) {
  A1Q4Data* d = DataOf(quest);
  // The clearing is needed for a correct draw, since the loop below takes any nonzero slot as
  // used.
  std::memset(d->awStoneOrder, 0, sizeof(d->awStoneOrder));
  d->wStonesLit = 0;
  SeedRecord* seed = QuestsGetSeed(quest->pGame);
  for (i32 k = 0; k < kStones; ++k) {
    u32 slot = 0;
    do slot = SeedRoll(seed, kStones);
    while (d->awStoneOrder[slot] != 0);
    d->awStoneOrder[slot] = static_cast<u16>(kFirstStone + k);
    char line[48];
    std::snprintf(line, sizeof line, "stone %u is class %d", slot, kFirstStone + k);
    Trace(quest->pGame, line);
  }
  d->bOrderDrawn = 1;
}

void ShowOrder(QuestControl* quest, Unit* player) {
  A1Q4Data* d = DataOf(quest);
  // The order is drawn on first need, here or at the first stone touched, so the scroll and the
  // stones agree whichever comes first.
  if (!d->bOrderDrawn) ShuffleStones(quest);
  ClientRecord* client = SUnitGetClient(player);
  if (!client) return;
  u8 m[15] = {0x50, kQuestId, 0};
  for (i32 i = 0; i < kStones; ++i) {
    // The client gets 0 to 4 instead of the class. An undrawn 0 minus 17 wraps to 65519 as a u16,
    // so the test below catches it.
    const u32 v = static_cast<u16>(d->awStoneOrder[i] - kFirstStone);
    // A record's order that never came from the draw sends nothing.
    if (v >= kStones) {
      LogPrintf("[quests] stone slot %d holds %u: no order sent", i, v);
      return;
    }
    // Values go to bytes 3, 5, 7, 9 and 11; the bytes between them stay 0 from the initialiser.
    m[3 + 2 * i] = static_cast<u8>(v);
  }
  SCmdSendRecord15(client, m);
}

// Finds the stone of class 21, wherever it came in the drawn order. The lit ids are tried first,
// then the room of the touched stone and its neighbours.
Unit* LastStone(KGAMEDATA* game, A1Q4Data* d, Unit* touched) {
  for (i32 i = 0; i < kStones; ++i)
    if (Unit* o = FindObject(game, d->adwLitIds[i]); o && o->dwClassId == kLastStone) return o;
  GameRoom* room = UnitGetRoom(touched);
  if (!room) return nullptr;
  GameRoom** near = nullptr;
  u32 count = 0;
  DungeonGetAdjacentRooms(room, &near, &count);
  // Index 0 is the stone's own room and index i is neighbour i - 1, which is why the loop runs up
  // to and including count.
  for (u32 i = 0; i <= count; ++i) {
    GameRoom* r = i == 0 ? room : near[i - 1];
    for (Unit* u = r ? *DungeonGetRoomUnitList(r) : nullptr; u; u = u->ptRoomNext)
      if (u->eType == UNIT_OBJECT && u->dwClassId == kLastStone) return u;
  }
  return nullptr;
}

void CompleteStones(QuestControl* quest, Unit* player, Unit* stone) {
  KGAMEDATA* game = quest->pGame;
  A1Q4Data* d = DataOf(quest);
  SetMode(stone, 1);
  // Mode 6 ends the marker's sequence: the first four stones gave it modes 2 to 5.
  SetMode(FindObject(game, d->dwMarkerId), 6);
  d->bStonesComplete = 1;
  // The opened scroll is used up by the last stone. Copies held by other players are taken when
  // they next talk to an NPC.
  QuestsRemoveItemByCode(game, player, kOpened);
  d->nScrollCount -= 1;
  if (Unit* last = LastStone(game, d, stone)) {
    Unit* missile = SkillsFireMissile(game, player, 0, 1, 288, UnitGetX(last) + 6, UnitGetY(last) - 3);
    if (GameRoom* room = missile ? UnitGetRoom(missile) : nullptr) DungeonSetRoomUnTileAllowed(room, 0);
  }
  // Guards against stepping the shown state back, and against crediting the party again, when 4 or
  // more is already shown.
  if (quest->nShownState < 4) {
    Show(quest, 4, true);
    CreditWithParty(game, player, kStonesDone, 0);
  }
  QuestsSetClientEvent(game, 1);
}

// Opens the way to level 38 beside the first stone for a game in which the stones were already
// done. Returning 0 after a failed attempt leaves bPortalTimerOn set, so A1Q4InitStone does not
// add a second timer.
i32 PortalTimer(KGAMEDATA* game, QuestControl* quest) {
  A1Q4Data* d = DataOf(quest);
  Unit* stone = FindObject(game, d->dwFirstStoneId);
  if (!stone) {
    d->bPortalTimerOn = 0;
    return 1;
  }
  if (!SkillsCreatePortalObject(game, nullptr, UnitGetRoom(stone), UnitGetX(stone) + 4, UnitGetY(stone) + 4,
                                kCaptiveLevel, nullptr, 60, 1))
    return 0;
  d->bPortalMade = 1;
  d->bPortalTimerOn = 0;
  return 1;
}

// ---- the scroll ----

void ResetScroll(QuestControl* quest) {
  A1Q4Data* d = DataOf(quest);
  if (d->bScrollSourceSeen) {
    Unit* source = FindObject(quest->pGame, d->dwScrollSourceId);
    if (source && source->dwClassId == 30) SetMode(source, 0);
  }
  Show(quest, 1, true);
  QuestsChangeState(quest, 3);
  d->dwScrollSourceMode = 0;
  SyncProgress(quest);
}

// A player can carry both kinds, and then adds 2.
void CountScrolls(QuestControl* quest, Unit* player) {
  A1Q4Data* d = DataOf(quest);
  if (Carries(quest->pGame, player, kOpened)) d->nScrollCount += 1;
  if (Carries(quest->pGame, player, kSealed)) d->nScrollCount += 1;
}

// ---- the captive ----

void SendCaptiveStatus(KGAMEDATA*, Unit* player) {
  if (ClientRecord* client = SUnitGetClient(player)) {
    const u8 m[6] = {0x5D, kQuestId, 0, 1, 0, 0};
    SCmdSendQuestState(client, m);
  }
}

// Runs for each monster and returns 0 so that the search goes on past a match. A captive in
// conversation has the talk ended first and is not marked as dismissed.
i32 DismissCaptive(KGAMEDATA* game, Unit* monster, void* a) {
  if (monster->dwClassId != kCaptive) return 0;
  A1Q4Data* d = static_cast<A1Q4Data*>(a);
  NpcInteractionList* list = MonsterAIGetInteractionList(monster);
  if (!list || !MonsterAIHasInteractingPlayer(list)) {
    MonsterModeRequest request{};
    MonsterModeFillRequest(&request, 0, monster, nullptr, 0, 0);
    MonsterModeSet(game, &request);
    d->bCaptiveDismissed = 1;
  } else {
    MonsterAIReleaseAllInteractions(game, monster, SendCaptiveStatus, 0);
  }
  return 0;
}

void FreeCaptive(QuestControl* quest) {
  KGAMEDATA* game = quest->pGame;
  A1Q4Data* d = DataOf(quest);
  Unit* object = d->bCaptiveObjectKnown ? FindObject(game, d->dwCaptiveObjectId) : nullptr;
  if (object && object->dwClassId != 26) object = nullptr;
  // Read before SetMode changes the object, since afterwards the old mode is lost.
  const bool wasOpen = object && object->dwMode == 3;
  SetMode(object, 3);
  if (!wasOpen) d->dwCaptiveObjectMode = 3;
  if (d->bScrollSourceSeen) SetMode(FindObject(game, d->dwScrollSourceId), 1);
  SUnitFindByCallback(game, UNIT_MONSTER, DismissCaptive, d);
  // If no active captive was dismissed, the saved record is removed, so that she does not come
  // back when an inactive room is restored.
  if (!d->bCaptiveDismissed) SUnitInactiveRemoveRecord(game, UNIT_MONSTER, kCaptive, 0);
  d->bCaptiveFreed = 1;
  // Only asks for the town NPC; the placing waits until SpawnAtSpot or A1Q4InitSpot has a room for
  // her.
  if (!d->bTownNpcPlaced) d->bTownNpcDue = 1;
}

// The way to act 2 taken before the captive was freed.
void FreedOnTheWay(QuestControl* quest) {
  Trace(quest->pGame, "Started quest");
  FreeCaptive(quest);
  QuestsChangeState(quest, 7);
  Show(quest, 5, true);
  SetGameFlag(quest->pGame, QUEST_FLAG_CHANGED);
  CloseUnfinished(quest, true);
}

// Looks for a starting point inside the room, then leaves the exact placing to the spawn service.
// The flags change only if the NPC was created, so a failed spawn can be tried again later.
void SpawnTownNpc(QuestControl* quest, GameRoom* room, i32 x, i32 y) {
  if (!room) return;
  A1Q4Data* d = DataOf(quest);
  RoomCoords c{};
  DungeonGetRoomCoords(room, &c);
  // The last unit on each axis is left out: a room at 100 with size 40 accepts 100 to 138. The
  // sums are 64-bit so that coordinates near the i32 limits cannot overflow.
  auto inside = [&c](i64 px, i64 py) {
    return px >= c.nGameX && px < static_cast<i64>(c.nGameX) + c.nSizeGameX - 1 && py >= c.nGameY &&
           py < static_cast<i64>(c.nGameY) + c.nSizeGameY - 1;
  };
  i64 sx = c.nGameX + c.nSizeGameX / 2, sy = c.nGameY + c.nSizeGameY / 2;
  // Tries the spot and 20 steps down its diagonal; if none is inside, the room's centre chosen
  // above is used.
  for (i32 i = 0; i <= 20; ++i)
    if (inside(static_cast<i64>(x) + i, static_cast<i64>(y) + i)) {
      sx = static_cast<i64>(x) + i, sy = static_cast<i64>(y) + i;
      break;
    }
  // The service's own diagonal walk then starts on a point inside the room.
  Unit* npc = QuestsSpawnMonsterNear(quest->pGame, static_cast<i32>(sx), static_cast<i32>(sy), room, 1, kFreed);
  if (!npc) return;
  d->bTownNpcPlaced = 1;
  d->bTownNpcDue = 0;
  d->dwTownNpcId = npc->dwUnitId;
  // The freed NPC walks from where it was placed to the spot itself.
  d->nNpcWalkX = x;
  d->nNpcWalkY = y;
}

void SpawnAtSpot(QuestControl* quest) {
  A1Q4Data* d = DataOf(quest);
  Unit* spot = d->bSpotObjectKnown ? FindObject(quest->pGame, d->dwSpotObjectId) : nullptr;
  if (spot && d->bTownNpcDue && !d->bTownNpcPlaced) SpawnTownNpc(quest, UnitGetRoom(spot), UnitGetX(spot), UnitGetY(spot));
}

Unit* FindPlayerInLevel(KGAMEDATA* game, i32 level) {
  return SUnitFindByCallback(
      game, UNIT_PLAYER, [](KGAMEDATA*, Unit* p, void* l) -> i32 { return QuestScriptLevelOf(p) == *static_cast<i32*>(l) ? 1 : 0; },
      &level);
}

// ---- callbacks ----

void A1Q4OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A1Q4Data* d = DataOf(quest);
  Unit* player = event->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  auto add = [&](i32 set) { QuestsAddNpcTexts(quest, list, npc, set); };
  const u32 id = player->dwUnitId;
  if (npc == kCaptive) add(9);
  // Once the stones are done, an opened scroll left with another player is useless, so it is taken
  // here and removed from the count.
  if (d->bStonesComplete && Carries(game, player, kOpened)) {
    QuestsRemoveItemByCode(game, player, kOpened);
    d->nScrollCount -= 1;
  }
  const bool told = QuestsPlayerListContains(&d->tTold, id);
  if (npc == kFreed && !told && Bit(r, QUEST_FLAG_CHANGED)) return add(5);
  if (Bit(r, QUEST_FLAG_REWARD_PENDING)) return add(npc == kFreed && told ? 7 : 5);
  if (QuestsPlayerListContains(&d->tHeard, id)) return add(6);
  if (QuestsHasPlayer(quest, id)) {
    if (npc == kFreed && !told) add(5);
    else if (Bit(r, QUEST_FLAG_MISSED)) add(8);
    else if (Bit(r, QUEST_FLAG_COMPLETED)) add(7);
    return;
  }
  if (Bit(r, QUEST_FLAG_MISSED) || quest->nState == 0 || Bit(r, QUEST_FLAG_COMPLETED) || Bit(r, QUEST_FLAG_CLOSED))
    return;
  // A sealed scroll gets the deciphering texts whatever the state is, since it may have come from
  // another player.
  if (Carries(game, player, kSealed)) return add(3);
  // Indexed by nState: states 3 and 4 share set 2, and state 5 uses set 4 because set 3 belongs to
  // the sealed scroll. The -1 is not reached, as state 0 has returned above.
  static constexpr i32 kByState[6] = {-1, 0, 1, 2, 2, 4};
  if (quest->nState <= 5) add(kByState[quest->nState]);
}

// Difficulty 0 asks for level 7 and quality 4, difficulty 1 for 30 and 6, difficulty 2 for 60 and
// 6. The remainder keeps the index inside the tables.
void GiveRing(KGAMEDATA* game, Unit* player) {
  static constexpr i32 kLevel[3] = {7, 30, 60}, kQuality[3] = {4, 6, 6};
  const i32 diff = game->bDifficulty % 3;
  QuestsGiveItem(game, player, kRing, kLevel[diff], kQuality[diff], 1);
}

void A1Q4OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A1Q4Data* d = DataOf(quest);
  Unit* player = event->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  if (!r) return;
  const i32 text = event->nExtra2;
  if (event->nExtra1 == kGiver && text == 97) {
    d->bTaskTold = 1;
    QuestsChangeState(quest, 2);
    QuestsRefreshNpc(game, player, event->pUnit);
  } else if (event->nExtra1 == kGiver && text == 112) {
    if (!Carries(game, player, kSealed)) return;
    QuestsRemoveItemByCode(game, player, kSealed);
    // If the opened scroll cannot be given, the sealed one is already gone, so the count drops by
    // one. On success one scroll replaces the other and the count stays.
    if (!QuestsGiveItem(game, player, kOpened, 0, 2, 1)) {
      d->nScrollCount -= 1;
      return;
    }
    d->bDecipherTold = 1;
    d->bDeciphered = 1;
    Trace(game, "deciphered scroll");
    QuestsChangeState(quest, 5);
    Show(quest, 3, false);
  } else if (event->nExtra1 == kGiver && text == 118) {
    if (!Bit(r, QUEST_FLAG_REWARD_PENDING)) return;
    // Completed is set and pending cleared before the ring is given, so a repeated message fails
    // the pending test above and gives no second ring.
    QuestScriptSetBit(r, kIndex, QUEST_FLAG_COMPLETED);
    QuestScriptClearBit(r, kIndex, QUEST_FLAG_REWARD_PENDING);
    QuestsPlayerListAdd(&quest->tPlayers, player->dwUnitId);
    QuestsSendQuestInfo(game, player);
    GiveRing(game, player);
    QuestsSendNotice(player, kQuestId);
    QuestsRefreshNpc(game, player, event->pUnit);
    if (Bit(r, QUEST_FLAG_CHANGED)) {
      QuestsSetState(quest, 13, nullptr, nullptr, 0);
      if (quest->nState != 6) QuestsChangeState(quest, 6);
      // The game flag lets only the first claim open the next quest. State 6 has to be set by
      // then, because A1Q4Open passes on to the next quest only from that state or when this one
      // is unavailable.
      if (!GameFlag(game, QUEST_FLAG_CHANGED)) {
        SetGameFlag(game, QUEST_FLAG_CHANGED);
        if (!quest->pfnOpen) ERROR_HALT(__LINE__);
        quest->pfnOpen(quest);
      }
    }
    if (d->bRewardFlag) SetGameFlag(game, QUEST_FLAG_CHANGED);
  } else if (event->nExtra1 == kFreed && text == 125) {
    QuestsPlayerListAdd(&quest->tPlayers, player->dwUnitId);
    QuestsPlayerListRemove(&d->tHeard, player->dwUnitId);
    QuestsRefreshNpc(game, player, event->pUnit);
  } else if (event->nExtra1 == kFreed && (text == 126 || text == 123)) {
    QuestsPlayerListAdd(&d->tTold, player->dwUnitId);
    QuestsRefreshNpc(game, player, event->pUnit);
  }
}

void A1Q4OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A1Q4Data* d = DataOf(quest);
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  if (npc == kGiver && d->bTaskTold) {
    Show(quest, 1, true);
    d->bTaskTold = 0;
    SyncProgress(quest);
  } else if (npc == kGiver && d->bDecipherTold) {
    Show(quest, 3, true);
    SyncProgress(quest);
    d->bDecipherTold = 0;
  } else if (npc == kCaptive) {
    d->bCaptiveTalked = 1;
  }
}

void A1Q4OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  A1Q4Data* d = DataOf(quest);
  Unit* player = event->pPlayer;
  BitBuffer* r = RecordOf(quest, player);
  const i32 from = event->nExtra1, to = event->nExtra2;
  // A game marked as finished whose captive is still held goes back to state 5 when a player
  // enters level 38. Without that, releasing her would be refused, as it needs a state below 6.
  if (to == kCaptiveLevel && !d->bTownNpcPlaced && !d->bCaptiveFreed && quest->nState >= 6) {
    Trace(quest->pGame, "Started quest");
    QuestsChangeState(quest, 5);
    Show(quest, 4, false);
    SyncProgress(quest);
  }
  // Leaving town ends the player's turn to hear the freed NPC's closing words and moves a told
  // quest on to the search.
  if (from == kTown && to != kTown) {
    QuestsRemoveEventPlayer(quest, event);
    if (player) QuestsPlayerListRemove(&d->tHeard, player->dwUnitId);
    if (r && !Settled(r) && quest->nState == 2) QuestsChangeState(quest, 3);
  }
  if (to == kTown) SpawnAtSpot(quest);
  // Reaching level 40 with the quest unfinished frees the captive for the whole game and closes
  // the quest for the others.
  if (to == kNextTown && r && !Settled(r) && !d->bCaptiveFreed && quest->nState < 6) {
    FreedOnTheWay(quest);
    d->dwScrollSourceMode = 1;
  }
}

void A1Q4OnItemPickup(QuestControl* quest, QuestEvent*) {
  Trace(quest->pGame, "cairn stone item acquired");
  if (quest->bAvailable) SyncProgress(quest);
}

void A1Q4OnUnitEvent6(QuestControl* quest, QuestEvent*) {
  if (!DataOf(quest)->bStonesComplete && quest->nState < 6) ResetScroll(quest);
}

void A1Q4OnLeaveWithItem(QuestControl* quest, QuestEvent* event) {
  A1Q4Data* d = DataOf(quest);
  if (!quest->bAvailable || quest->nState == 6 || !event->pUnit || event->pUnit->eType != UNIT_ITEM) return;
  const u32 code = ITEMSGetCode(event->pUnit);
  if (code != kOpened && code != kSealed) return;
  // The count is lowered only for the two scroll codes. The source reopens when the last one is
  // gone, unless the stones no longer need it.
  if (--d->nScrollCount == 0 && quest->nState < 6 && !d->bStonesComplete && d->bScrollSourceSeen) ResetScroll(quest);
}

// Rewards a kill tied to level 39. A killer must have completed the act's last listed quest, index
// 40 with the expansion and 26 without, and not have taken this reward before; a kill with no
// player skips that check.
void A1Q4OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  const i32 doneIndex = game->bExpansion ? 40 : 26;
  Unit* killer = event->pPlayer;
  if (killer) {
    BitBuffer* r = RecordOf(quest, killer);
    if (!r || Bit(r, kSecretTaken) || !QuestScriptBit(r, doneIndex, QUEST_FLAG_COMPLETED)) return;
    QuestScriptSetBit(r, kIndex, kSecretTaken);
  }
  // Every player on the level is marked, not just the killer, so the visit counts for the whole
  // group.
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* p, void*) -> i32 {
        if (QuestScriptLevelOf(p) == kSecretLevel) QuestScriptSetBit(QuestScriptRecord(g, p), kIndex, kSecretTaken);
        return 0;
      },
      nullptr);
  if (Unit* dead = event->pUnit) {
    // The drop code stays on the dead unit, so the eight calls drop eight items of the same code.
    dead->dwDropItemCode = kSecretDrop;
    for (i32 i = 0; i < 8; ++i) ItemsDropItemByCode(game, dead, ITEM_QUALITY_NORMAL, nullptr, nullptr);
  }
}

void A1Q4OnPlayerLeave(QuestControl* quest, QuestEvent* event) {
  QuestsRemoveEventPlayer(quest, event);
  if (event->pPlayer) QuestsPlayerListRemove(&DataOf(quest)->tHeard, event->pPlayer->dwUnitId);
}

// Rebuilds the shared state from the first player's record, testing the furthest progress first
// since earlier bits can still be set. Scrolls are looked at last and override the result, because
// an item in hand is stronger evidence than a saved mark.
void A1Q4OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A1Q4Data* d = DataOf(quest);
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (Bit(r, QUEST_FLAG_COMPLETED)) {
    d->bTownNpcDue = 1;
    SetGameFlag(game, QUEST_FLAG_CHANGED);
    d->dwCaptiveObjectMode = 3;
    d->bClosedBeforeA = d->bClosedBeforeB = 1;
  } else if (Bit(r, QUEST_FLAG_CLOSED)) {
    d->bTownNpcDue = 1;
    d->bRewardFlag = 1;
    // Mode 3 is the opened state, so the captive's object comes up already used.
    d->dwCaptiveObjectMode = 3;
    d->bClosedBeforeA = d->bClosedBeforeB = 1;
  } else if (Bit(r, kStonesDone)) {
    QuestsSetState(quest, 4, nullptr, nullptr, 0);
    QuestsChangeState(quest, 5);
    d->bClosedBeforeA = d->bDeciphered = d->bClosedBeforeB = 1;
    d->dwScrollSourceMode = 1;
  } else if (Bit(r, kProgressScroll)) {
    QuestsChangeState(quest, 3);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  } else if (Bit(r, kProgressTold)) {
    QuestsChangeState(quest, 2);
    QuestsSetState(quest, 1, nullptr, nullptr, 0);
  }
  CountScrolls(quest, event->pPlayer);
  // The opened scroll is tested before the sealed one, so a player with both resumes at the later
  // step.
  if (Carries(game, event->pPlayer, kOpened)) {
    QuestsChangeState(quest, 5);
    QuestsSetState(quest, 3, nullptr, nullptr, 0);
    d->bDeciphered = 1;
    d->dwScrollSourceMode = 1;
  } else if (Carries(game, event->pPlayer, kSealed)) {
    QuestsChangeState(quest, 4);
    QuestsSetState(quest, 2, nullptr, nullptr, 0);
    d->dwScrollSourceMode = 1;
  }
}

void A1Q4OnPlayerLoaded(QuestControl* quest, QuestEvent* event) { CountScrolls(quest, event->pPlayer); }

// The giver has news when there is a task to tell, a sealed scroll to read or a reward to claim.
// The freed NPC has it for players waiting on her closing words or not yet thanked.
BOOL A1Q4NpcHasNews(QuestControl* quest, i32 npc, Unit* player, BitBuffer* r, Unit*) {
  A1Q4Data* d = DataOf(quest);
  const u32 id = IdOf(player);
  if (npc == kGiver) {
    if (quest->nState == 4 && !Settled(r) && Carries(quest->pGame, player, kSealed)) return 1;
    if (quest->nState == 1 && !Settled(r)) return 1;
    if (quest->nState == 6 && Bit(r, QUEST_FLAG_CHANGED) && !Bit(r, QUEST_FLAG_COMPLETED)) return 1;
    return Bit(r, QUEST_FLAG_REWARD_PENDING) ? 1 : 0;
  }
  if (npc == kFreed)
    return QuestsPlayerListContains(&d->tHeard, id) ||
                   (!QuestsPlayerListContains(&d->tTold, id) && Bit(r, QUEST_FLAG_CHANGED))
               ? 1
               : 0;
  return 0;
}

// Starts the quest from state 0, reports success while it is running, and passes on to the next
// quest at state 6 or when unavailable. State 7 counts as running here.
BOOL A1Q4Open(QuestControl* quest) {
  if (quest->nState == 0 && quest->bAvailable) {
    Trace(quest->pGame, "Started quest");
    QuestsChangeState(quest, 1);
    return 1;
  }
  if (quest->nState == 6 || !quest->bAvailable) return QuestScriptOpenNext(quest);
  return 1;
}

void RunMissing(const char* what) {
  // Saved records and client bytes reach these paths: a game without the
  // record does nothing rather than halt.
  LogPrintf("[quests] %s: the stones quest has no record", what);
}

// What an operate row works on; a missing record is logged when named.
struct Operation {
  KGAMEDATA* game;
  QuestControl* quest;
  A1Q4Data* d;
  Unit* object;
  Unit* player;
};

// Collects what an operate handler needs while accepting a null request, game or record. Callers
// must still test d, object and player before using them.
Operation Begin(ObjOperateParams* p, const char* needsRecord) {
  KGAMEDATA* game = p ? p->pGame : nullptr;
  QuestControl* quest = Record(game);
  Operation op{game, quest, DataOf(quest), p ? p->pObject : nullptr, p ? p->pPlayer : nullptr};
  if (!op.d && needsRecord) RunMissing(needsRecord);
  return op;
}

// A player done with the quest, or with its reward waiting, is refused.
bool RefusedSettled(BitBuffer* r, Unit* player) {
  if (!Settled(r)) return false;
  SUnitSetEventId(player, kEventRefused, 0);
  return true;
}

}  // namespace

void A1Q4Init(KGAMEDATA* game, QuestControl* quest) {
  auto* d = static_cast<A1Q4Data*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A1Q4Data)));
  // The block is zeroed, and FindObject would treat 0 as a real id, so each id has to be set to
  // kNoId.
  d->dwMarkerId = d->dwScrollSourceId = d->dwCaptiveObjectId = d->dwReleasingPlayerId = kNoId;
  d->dwFirstStoneId = d->dwTownNpcId = d->dwSpotObjectId = kNoId;
  for (u32& id : d->adwLitIds) id = kNoId;
  quest->pData = d;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A1Q4OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A1Q4OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A1Q4OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_ITEM_PICKUP] = A1Q4OnItemPickup;
  quest->apfnEvents[6] = A1Q4OnUnitEvent6;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A1Q4OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A1Q4OnLeaveWithItem;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A1Q4OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A1Q4OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A1Q4OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A1Q4OnPlayerLoaded;
  quest->pNpcTexts = A1Q4NpcTexts;
  quest->nFlagIndex = kIndex;
  quest->nShownState = 0;
  quest->bActive = 1;
  quest->pfnStatus = nullptr;
  quest->nCompletionState = 6;
  quest->pfnNpcNews = A1Q4NpcHasNews;
  quest->pfnOpen = A1Q4Open;
  quest->dwNextQuestId = 3;
  QuestsPlayerListClear(&quest->tPlayers);
}

// ---- object rows ----

void A1Q4InitStone(ObjInitParams* p) {
  if (!p || !p->pUnit) return;
  Unit* stone = p->pUnit;
  QuestControl* quest = Record(p->pGame);
  A1Q4Data* d = DataOf(quest);
  if (!d) return SetMode(stone, 2);
  if (!quest->bAvailable || d->bClosedBeforeA) {
    // Spent here on the first stone; the remaining ones still reach mode 2 through bClosedBeforeB
    // in the branch below.
    d->bClosedBeforeA = 0;
    if (!d->bPortalMade && stone->dwClassId == kFirstStone) {
      d->dwFirstStoneId = stone->dwUnitId;
      if (!d->bPortalTimerOn) {
        d->bPortalTimerOn = 1;
        QuestsAddTimer(quest, PortalTimer, 1);
      }
    }
    SetMode(stone, 2);
  } else if (d->bClosedBeforeB || d->bCaptiveFreed) {
    SetMode(stone, 2);
  }
}

void A1Q4InitScrollSource(ObjInitParams* p) {
  if (!p || !p->pUnit) return;
  QuestControl* quest = Record(p->pGame);
  A1Q4Data* d = DataOf(quest);
  if (!d) return SetMode(p->pUnit, 2);
  d->bScrollSourceSeen = 1;
  if (!quest->bAvailable || d->bCaptiveFreed) d->dwScrollSourceMode = 1;
  SetMode(p->pUnit, d->dwScrollSourceMode);
}

void A1Q4InitMarker(ObjInitParams* p) {
  if (!p || !p->pUnit) return;
  if (!Record(p->pGame)) return SetMode(p->pUnit, 2);
  QuestsNotifySpecialUnit(p->pGame, p->pUnit, kQuestId);
}

void A1Q4InitSpot(ObjInitParams* p) {
  QuestControl* quest = Record(p ? p->pGame : nullptr);
  A1Q4Data* d = DataOf(quest);
  if (!d || !p->pUnit) return;
  d->dwSpotObjectId = p->pUnit->dwUnitId;
  d->bSpotObjectKnown = 1;
  // Covers an NPC that became due before the spot existed. If she becomes due later, SpawnAtSpot
  // uses the id stored above.
  if (d->bTownNpcDue && !d->bTownNpcPlaced) SpawnTownNpc(quest, p->pRoom ? p->pRoom : UnitGetRoom(p->pUnit), p->nX, p->nY);
}

void A1Q4InitTimed(ObjInitParams* p) {
  if (!p || !p->pUnit) return;
  SetMode(p->pUnit, 1);
  EventAddToUnit(p->pGame, p->pUnit, 7, p->pGame->nFrame + 25, 0, 0);
}

// Lights a stone only if it is the next in the drawn order and the player carries the opened
// scroll. The quest may not have been told at all; the scroll is enough to bring the state to 5.
i32 ObjOperateA1Q4Stone(ObjOperateParams* p) {
  Operation op = Begin(p, "a stone");
  auto [game, quest, d, stone, player] = op;
  if (!d || !stone || !player) return 0;
  if (!d->bOrderDrawn) ShuffleStones(quest);
  BitBuffer* r = RecordOf(quest, player);
  if (RefusedSettled(r, player)) return 0;
  if (!Carries(game, player, kOpened)) {
    // The remainder is 0 at misses 0, 64 and 128, so the event comes once in 64 touches, and not
    // at all for players whose record shows later progress.
    if ((d->wStoneMisses & 63) == 0 && !Bit(r, kProgressScroll) && !Bit(r, kStonesDone))
      SUnitSetEventId(player, kEventNoScroll, 0);
    d->wStoneMisses += 1;
    return 0;
  }
  if (!quest->bAvailable || quest->nState > 5) return 0;
  Unit* marker = FindObject(game, d->dwMarkerId);
  if (d->bMarkerBound && !d->bDeciphered && marker && marker->dwClassId == 61 && quest->nState == 0) {
    Trace(game, "Started quest");
    QuestsChangeState(quest, 1);
  }
  if (d->bStonesComplete) return 0;
  if (quest->nState != 5) {
    if (quest->nState == 0) {
      Trace(game, "Started quest");
      QuestsChangeState(quest, 1);
    }
    QuestsChangeState(quest, 5);
  }
  // A wrong stone changes nothing and keeps earlier ones lit. With the order 19, 17, 21, 18, 20
  // and one stone lit, only class 17 is accepted next.
  if (d->wStonesLit >= kStones || stone->dwClassId != d->awStoneOrder[d->wStonesLit]) return 0;
  d->adwLitIds[d->wStonesLit] = stone->dwUnitId;
  d->wStonesLit += 1;
  if (stone->dwMode != 0) return 0;
  if (d->wStonesLit < kStones) {
    SetMode(stone, 1);
    // The marker runs one ahead of the count: one stone lit gives mode 2, four give mode 5.
    SetMode(marker, d->wStonesLit + 1u);
  } else {
    CompleteStones(quest, player, stone);
  }
  return 0;
}

// Drops the sealed scroll for a player who has neither kind. Source mode 1 is set only if the item
// was created, so a failed drop leaves the source usable.
i32 ObjOperateA1Q4ScrollSource(ObjOperateParams* p) {
  Operation op = Begin(p, "the scroll source");
  auto [game, quest, d, source, player] = op;
  if (!d || !source) return 0;
  if (!quest->bAvailable) {
    SetMode(source, 1);
    return 0;
  }
  BitBuffer* r = RecordOf(quest, player);
  if (quest->nState >= 6 || source->dwMode != 0 || !r || Settled(r)) return 0;
  if (Carries(game, player, kSealed) || Carries(game, player, kOpened)) {
    SUnitSetEventId(player, kEventRefused, 0);
    return 0;
  }
  SUnitSetEventId(player, kEventScroll, 0);
  source->dwDropItemCode = kSealed;
  Unit* scroll = ItemsDropItemByCode(game, source, ITEM_QUALITY_NORMAL, nullptr, nullptr);
  Trace(game, "Started quest");
  QuestsChangeState(quest, 4);
  if (scroll) {
    quest->apfnEvents[QUEST_EVENT_LEAVE_WITH_ITEM] = A1Q4OnLeaveWithItem;
    Show(quest, 2, true);
    // Counted at the drop, before anyone picks it up, so that a scroll lost from the ground can
    // still bring the count to 0.
    d->nScrollCount += 1;
    d->dwScrollSourceMode = 1;
    SetMode(source, 1);
  }
  d->bScrollSourceSeen = 1;
  d->dwScrollSourceId = source->dwUnitId;
  return 0;
}

// Starts the release and shares the reward at once; the captive herself comes later, through the
// object's events. It also works without a quest record, in which case only the players' records
// are used.
i32 ObjOperateA1Q4Release(ObjOperateParams* p) {
  Operation op = Begin(p, nullptr);
  auto [game, quest, d, object, player] = op;
  if (!object || !player) return 0;
  if (d && !(quest->bAvailable && !d->bCaptiveFreed && quest->nState < 6)) return 0;
  if (RefusedSettled(QuestScriptRecord(game, player), player)) return 0;
  if (object->dwMode != 0) return 0;
  UnitSetMode(object, 1);
  const ObjectsRecord* row = ObjectGetTxt(object);
  // The frame count is in 256ths of a frame, so a table value of 3840 gives 15 frames. With no
  // table row the event is due in the current frame.
  EventAddToUnit(game, object, 1, game->nFrame + (row ? row->nFrameCnt[1] / 256 : 0), 0, 0);
  if (d) {
    // Stored now, so an object initialised again before its event runs comes up opened and cannot
    // be released twice.
    d->dwCaptiveObjectMode = 3;
    d->dwReleasingPlayerId = player->dwUnitId;
  }
  EventAddToUnit(game, object, 7, game->nFrame + 17, 0, 0);
  if (GameRoom* room = UnitGetRoom(object)) DungeonSetRoomUnTileAllowed(room, 0);
  ShareRescue(game, player);
  return 0;
}

// ---- hooks the framework hands over ----

void A1Q4OnCaptiveObjectInit(QuestControl* quest, ObjInitParams* p) {
  A1Q4Data* d = DataOf(quest);
  if (!d || !p || !p->pUnit) return;
  SetMode(p->pUnit, d->dwCaptiveObjectMode);
  d->bCaptiveObjectKnown = 1;
  d->dwCaptiveObjectId = p->pUnit->dwUnitId;
}

void A1Q4OnCaptiveObjectEvent(KGAMEDATA* game, Unit* object) {
  QuestControl* quest = Record(game);
  A1Q4Data* d = DataOf(quest);
  if (!d) return RunMissing("the captive's object");
  if (!object || !quest->bAvailable || d->bCaptiveFreed) return;
  d->dwCaptiveObjectMode = 3;
  SetMode(object, 3);
  GameRoom* room = UnitGetRoom(object);
  const i32 x = UnitGetX(object), y = UnitGetY(object);
  // First tries 3 units beside the object, then asks for a free spot around that point. If both
  // fail, the game goes on without her and has the town NPC placed instead.
  Unit* captive = room ? MonsterSpawnAt(game, room, x + 3, y + 3, kCaptive, 1, -1, 0) : nullptr;
  if (!captive && room) {
    i32 fx = x + 3, fy = y + 3;
    GameRoom* free = nullptr;
    QuestsFindFreeSpot(room, &fx, &fy, 2, kFreeMask, &free, QUESTS_RING_LIMIT);
    if (free) captive = MonsterSpawnAt(game, free, fx, fy, kCaptive, 1, -1, 0);
  }
  if (captive) {
    captive->dwFlags |= kMarkFlags;
    if (Unit* releaser = d->dwReleasingPlayerId == kNoId ? nullptr
                                                         : SUnitFindUnit(game, UNIT_PLAYER, d->dwReleasingPlayerId))
      SUnitSetEventId(releaser, kEventFreed, 0);
  } else {
    Trace(game, "the captive was not created: look in town");
    d->pLevel38Player = FindPlayerInLevel(game, kCaptiveLevel);
    // The way to town opens only when a player is on level 38 to use it, and bLevel38PortalMade
    // keeps it to one.
    if (d->pLevel38Player && !d->bLevel38PortalMade && room &&
        SkillsCreatePortalObject(game, nullptr, room, x + 6, y + 6, kTown, nullptr, 59, 0))
      d->bLevel38PortalMade = 1;
    d->pLevel38Player = nullptr;
    if (!d->bTownNpcPlaced) d->bTownNpcDue = 1;
  }
  // Rescue credit must come before CloseUnfinished: it settles the records of players on the level
  // and their parties, and the closing pass then marks as missed only those left over.
  GameForEachPlayer(
      game,
      [](KGAMEDATA* g, Unit* p, void*) -> i32 {
        BitBuffer* r = QuestScriptRecord(g, p);
        if (r && !Settled(r) && QuestScriptLevelOf(p) == kCaptiveLevel) ShareRescue(g, p);
        return 0;
      },
      nullptr);
  CloseUnfinished(quest, false);
  Show(quest, 6, true);
}

void A1Q4OnSpecialObject(KGAMEDATA*, QuestControl* quest, Unit* unit) {
  A1Q4Data* d = DataOf(quest);
  if (!d) return;
  d->bMarkerBound = 1;
  d->dwMarkerId = IdOf(unit);
}

void A1Q4OnUseScroll(KGAMEDATA* game, Unit* player) {
  QuestControl* quest = Record(game);
  if (!DataOf(quest) || !player) return RunMissing("the scroll");
  ShowOrder(quest, player);
}

void A1Q4OnTravel(KGAMEDATA* game, Unit* player) {
  QuestControl* quest = Record(game);
  A1Q4Data* d = DataOf(quest);
  BitBuffer* r = QuestScriptRecord(game, player);
  // The state and freed tests make this harmless after A1Q4OnChangeLevel has handled the same
  // journey, and the other way round.
  if (!d || !r || Settled(r) || d->bCaptiveFreed || quest->nState >= 6) return;
  FreedOnTheWay(quest);
}

// Steps the object through modes 1 to 4, looking again every 25 frames. Mode 2 is the waiting one:
// in town it ends on the sixth visit or when the walk is stopped, elsewhere when the NPC has
// arrived.
void A1Q4OnVisitEvent(QuestControl* quest, Unit* object) {
  A1Q4Data* d = DataOf(quest);
  if (!d || !object) return;
  switch (object->dwMode) {
    case 1: UnitSetMode(object, 2); break;
    case 2:
      if (QuestScriptLevelOf(object) == kTown) {
        if (++d->nVisits > 5) d->bWalkStopped = 1;
        if (d->bWalkStopped) UnitSetMode(object, 3);
      } else if (d->bWalkDone) {
        UnitSetMode(object, 3);
      }
      break;
    case 3: UnitSetMode(object, 4); break;
    default: break;
  }
  EventAddToUnit(quest->pGame, object, 7, quest->pGame->nFrame + 25, 0, 0);
}

// Drops one pile per event, 10 frames apart, until the drawn number is used up. With 10 drawn, the
// last pile falls 90 frames after the first and no further event is added; a failed drop ends the
// sequence early.
void A1Q4OnGoldEvent(QuestControl* quest, Unit* object) {
  A1Q4Data* d = DataOf(quest);
  if (!d || !object) return;
  KGAMEDATA* game = quest->pGame;
  if (!d->bGoldStarted) {
    d->bGoldStarted = 1;
    d->nGoldLeft = SeedRandomBetween(QuestsGetSeed(game), 10, 19);
    object->dwDropItemCode = kGold;
  }
  if (d->nGoldLeft == 0 || !ItemsDropItemByCode(game, object, ITEM_QUALITY_NORMAL, nullptr, nullptr)) return;
  if (--d->nGoldLeft != 0) EventAddToUnit(game, object, 7, game->nFrame + 10, 0, 0);
}

i32 A1Q4OpenSecretPortal(KGAMEDATA* game, Unit* player) {
  BitBuffer* r = QuestScriptRecord(game, player);
  const i32 doneIndex = game && game->bExpansion ? 40 : 26;
  // Flag 11 allows one portal per game and kSecretTaken bars a player who already had the reward.
  // The player must also be in town and have completed the act's last listed quest.
  if (r && !GameFlag(game, 11) && !Bit(r, kSecretTaken) &&
      QuestScriptBit(r, doneIndex, QUEST_FLAG_COMPLETED) && QuestScriptLevelOf(player) == kTown) {
    i32 x = UnitGetX(player), y = UnitGetY(player);
    GameRoom* room = nullptr;
    QuestsFindFreeSpot(UnitGetRoom(player), &x, &y, 3, 0x400, &room, QUESTS_RING_LIMIT);
    if (room && SkillsCreatePortalObject(game, player, room, x, y, kSecretLevel, nullptr, 60, 0)) {
      // Set only after the portal exists, so a failed attempt does not use up the game's one
      // chance.
      SetGameFlag(game, 11);
      return 1;
    }
  }
  if (player) SUnitSetEventId(player, kEventNoPortal, 0);
  return 0;
}

i32 A1Q4CubeStub1(KGAMEDATA*, Unit*) { return 0; }
i32 A1Q4CubeStub2(KGAMEDATA*, Unit*) { return 0; }

// ---- NPC walking ----

BOOL A1Q4AiGetWalkTarget(KGAMEDATA* game, i32* x, i32* y) {
  A1Q4Data* d = DataOf(Record(game));
  // The position is known once the town NPC stands.
  if (!d || !d->bTownNpcPlaced || !d->bMarkerPlaced || d->bWalkStopped) return 0;
  if (x) *x = d->nNpcWalkX;
  if (y) *y = d->nNpcWalkY;
  return 1;
}

// Keeps the first position only; later calls would otherwise move the start along with the walking
// NPC.
void A1Q4AiSaveStart(KGAMEDATA* game, Unit* npc) {
  A1Q4Data* d = DataOf(Record(game));
  if (!d || !npc || d->bWalkStartSaved) return;
  d->nWalkX = UnitGetX(npc);
  d->nWalkY = UnitGetY(npc);
  d->bWalkStartSaved = 1;
}

// Returns 1 to ask for another call: the saved point lay in no room found from the NPC, so it was
// shifted by 3 on both axes. For example, 100, 200 becomes 103, 203 for the next try. It returns 0
// when there is nothing more to do.
i32 A1Q4AiPlaceMarker(KGAMEDATA* game, Unit* npc) {
  A1Q4Data* d = DataOf(Record(game));
  if (!d || !npc || d->bMarkerPlaced) return 0;
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(npc), d->nWalkX, d->nWalkY);
  if (!room) {
    d->nWalkX += 3;
    d->nWalkY += 3;
    return 1;
  }
  if (SUnitCreate(game, UNIT_OBJECT, 189, d->nWalkX, d->nWalkY, room, SUNIT_CREATE_PLACE, 1, 0)) d->bMarkerPlaced = 1;
  return 0;
}

void A1Q4AiGetMarker(KGAMEDATA* game, Unit* npc, i32* x, i32* y) {
  A1Q4Data* d = DataOf(Record(game));
  const bool placed = d && d->bMarkerPlaced;
  // Before the marker is placed the NPC's own position is returned, so the caller gets a point it
  // has already reached.
  if (x) *x = placed ? d->nWalkX : UnitGetX(npc);
  if (y) *y = placed ? d->nWalkY : UnitGetY(npc);
}

void A1Q4AiArrived(KGAMEDATA* game) {
  QuestControl* quest = Record(game);
  A1Q4Data* d = DataOf(quest);
  if (!d) return;
  d->bWalkDone = 1;
  // Set before SpawnAtSpot, which does nothing unless the NPC is due. If she already stands in
  // town, the placed flag prevents a second one.
  d->bTownNpcDue = 1;
  SpawnAtSpot(quest);
  Unit* npc = d->bTownNpcPlaced && d->dwTownNpcId != kNoId ? SUnitFindUnit(game, UNIT_MONSTER, d->dwTownNpcId) : nullptr;
  if (npc && SUnitCreate(game, UNIT_OBJECT, 189, UnitGetX(npc), UnitGetY(npc), UnitGetRoom(npc), SUNIT_CREATE_PLACE, 1, 0))
    d->bMarkerAtNpc = 1;
}

void A1Q4AiStop(KGAMEDATA* game) {
  if (A1Q4Data* d = DataOf(Record(game))) d->bWalkStopped = 1;
}

BOOL A1Q4IsCaptiveTalked(KGAMEDATA* game) {
  A1Q4Data* d = DataOf(Record(game));
  return d && d->bCaptiveTalked ? 1 : 0;
}

i32 A1Q4RemoveHeard(KGAMEDATA* game, Unit* player) {
  A1Q4Data* d = DataOf(Record(game));
  return d && player ? QuestsPlayerListRemove(&d->tHeard, player->dwUnitId) : 0;
}

// ---- the placeholder script ----

namespace {

constexpr i32 kTalker = 266;
constexpr i32 kPlaceholderIndex = 29;

const NpcTextSet PlaceholderNpcTexts[5] = {
    {{{kTalker, 59, 1}}, 1}, {{{kTalker, 60, 1}}, 1}, {{{kTalker, 61, 1}}, 1},
    {{{kTalker, 62, 1}}, 1}, {{{kTalker, 63, 1}}, 1},
};

// Quest 1 still waits for this player: nobody has cleared its level.
bool FirstQuestAhead(KGAMEDATA* game, BitBuffer* record) {
  // The game flag covers a clearing by anyone in this game, while the record bits cover what this
  // player did earlier.
  QuestControl* first = QuestsGetQuest(game, 1);
  return !QuestsGetGameFlag(game, 1, QUEST_FLAG_CHANGED) && first && first->bAvailable &&
         !QuestScriptBit(record, 1, QUEST_FLAG_COMPLETED) && !QuestScriptBit(record, 1, QUEST_FLAG_CHANGED) &&
         !QuestScriptBit(record, 1, QUEST_FLAG_REWARD_PENDING);
}

void QuestPlaceholderOnNpcActivate(QuestControl* quest, QuestEvent* event) {
  if (QuestScriptNpcClass(event->pUnit) != kTalker || !event->pPlayer) return;
  KGAMEDATA* game = quest->pGame;
  SeedRecord* seed = &event->pPlayer->tSeed;
  const bool ahead = FirstQuestAhead(game, QuestScriptRecord(game, event->pPlayer));
  // While quest 1 is ahead, the roll picks set 0 or 1; afterwards 2 plus a roll of 0 to 2 gives
  // sets 2 to 4. The player's own seed is used, so the game's seed is not advanced by idle talk.
  const i32 set = ahead ? static_cast<i32>(SeedRoll(seed, 2)) : 2 + static_cast<i32>(SeedRoll(seed, 3));
  QuestsAddNpcTexts(quest, static_cast<TextList*>(event->pTextList), kTalker, set);
}

void QuestPlaceholderOnKill(QuestControl*, QuestEvent*) {}

BOOL QuestPlaceholderGetStatus(QuestControl*, Unit*, BitBuffer*, BitBuffer*, u8*) { return 0; }

BOOL QuestPlaceholderNpcHasNews(QuestControl* quest, i32 npcClass, Unit*, BitBuffer* record, Unit*) {
  return npcClass == kTalker && FirstQuestAhead(quest->pGame, record) ? 1 : 0;
}

}  // namespace

void QuestPlaceholderInit(KGAMEDATA*, QuestControl* quest) {
  // All slots are cleared first, so that only the two handlers set below can run for a row that
  // holds no quest.
  for (QuestEventCallback& slot : quest->apfnEvents) slot = nullptr;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = QuestPlaceholderOnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = QuestPlaceholderOnKill;
  quest->pNpcTexts = PlaceholderNpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nShownState = 0;
  quest->nFlagIndex = kPlaceholderIndex;
  quest->pfnStatus = QuestPlaceholderGetStatus;
  quest->pfnNpcNews = QuestPlaceholderNpcHasNews;
}
