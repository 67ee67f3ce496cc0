// Act 5, quest 6: the act boss. The way from level 131 to 132 opens once the
// watcher (AI 138) has met a player; the boss's death in level 132 ends the
// act for those there and their party, drops gold and saves everyone. NPC
// 521 then comes, its talk places the exit, and the exit takes a done player
// home with the act-end message.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Level.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/Treasure.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/PLAYER/Player.h"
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
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

// As in the other quests of the act, the record index and the quest id are separate numbers: bits
// go by 40, lookups by 36.
constexpr i32 kIndex = 40;
constexpr u32 kQuestId = 36, kNextQuest = 37;
constexpr i32 kActIndex = 4, kNextAct = 5;
constexpr i32 kTown = 109, kGateLevel = 131, kBossLevel = 132;
constexpr i32 kBitOpened = 2, kBitAway = 3, kBitActEnd = 10;
constexpr i32 kHerald = 521, kExitClass = 565, kEndMissile = 625;
constexpr u16 kUnitEventDone = 83, kUnitEventRefused = 19;
constexpr u8 kClientBossDead = 19, kActEndValue = 7;
constexpr i32 kDraws = 10;

// Zero-filled in A5Q6Init except for the two row modes, which start at 1.
struct A5Q6Data {
  // Set once by A5Q6OpenWay and not cleared again here. Both the warp check and the first object's
  // use depend on it.
  u8 bWayOpen;
  // Counts the players credited in level 132 itself, not those credited through a party, and so
  // sets the number of gold piles.
  i32 nCredited;
  GameRoom* pKillRoom;
  u8 bOpenedByChain;
  u32 dwRow75Mode;
  u8 bExitMade;
  // Starts at 1 and becomes 2 when the object is first initialised. The exit refuses to work until
  // it is 2.
  u32 dwRow77Mode;
  u8 bMonsterChosen;
  u32 dwChosenClass;
};

// Picked by position: 0 while the boss lives, 2 and 3 for unheard and heard closing texts, 4 and 5
// the same pair for NPC 520. The last number of each set is its count of entries.
const NpcTextSet A5Q6NpcTexts[6] = {
    {{{511, 20171, 2}, {520, 20170, 2}, {513, 20172, 2}, {515, 20174, 2}, {512, 20173, 2}}, 5},
    {{{511, 20178, 0}, {520, 20177, 0}, {513, 20179, 0}, {521, 20175, 0}, {515, 20180, 0}, {512, 20176, 0}}, 6},
    {{{511, 20178, 0}, {513, 20179, 0}, {521, 20175, 0}, {515, 20180, 0}, {512, 20176, 0}}, 5},
    {{{511, 20178, 2}, {513, 20179, 2}, {521, 20175, 2}, {515, 20180, 2}, {512, 20176, 2}}, 5},
    {{{520, 20177, 0}}, 1},
    {{{520, 20177, 2}}, 1},
};

// The closing texts and the heard bits they give.
struct Closing {
  i32 npc;
  u16 text;
  i32 bit;
};
// The bits here share the record with kBitOpened, kBitAway and kBitActEnd, so a new one must avoid
// 2, 3 and 10. Bit 5 of NPC 520 is also written out as a number in two functions below.
constexpr Closing kClosing[] = {{511, 20178, 4}, {512, 20176, 9}, {513, 20179, 6},
                                {515, 20180, 8}, {520, 20177, 5}, {521, 20175, 7}};

A5Q6Data* DataOf(QuestControl* quest) { return static_cast<A5Q6Data*>(quest->pData); }
BitBuffer* RecordOf(QuestControl* quest, Unit* player) { return QuestScriptRecord(quest->pGame, player); }
bool Has(BitBuffer* r, i32 bit) { return QuestScriptBit(r, kIndex, bit) != 0; }
void Mark(BitBuffer* r, i32 bit) { QuestScriptSetBit(r, kIndex, bit); }
// A pending reward counts as settled too, so such a player is neither synced nor credited again.
bool Settled(BitBuffer* r) { return Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_REWARD_PENDING); }
QuestControl* QuestOf(KGAMEDATA* game) { return QuestScriptQuestWithData(game, static_cast<i32>(kQuestId)); }

void RaiseAct(KGAMEDATA* game, Unit* player) {
  if (ClientRecord* client = SUnitGetClient(player)) ClientRaiseProgression(client, kNextAct, game->bDifficulty);
}

// Here the test is for being in the act, with no level requirement. States 2 and 3 become saved
// bits; other states write nothing.
void Sync(QuestControl* quest) {
  A3ForEveryPlayer(
      quest,
      [](QuestControl* q, Unit* player, void*) {
        BitBuffer* r = RecordOf(q, player);
        if (!r || Settled(r) || QuestScriptActOf(player) != kActIndex) return;
        if (q->nState == 2) Mark(r, kBitOpened);
        if (q->nState == 3) Mark(r, kBitAway);
      },
      nullptr);
}

void SendChosenMonster(A5Q6Data* d, Unit* player) {
  ClientRecord* client = player ? SUnitGetClient(player) : nullptr;
  if (!client) return;
  // The class goes out as two bytes, low one first: class 300 is sent as 44 and 1. The remaining
  // bytes are zero, and a class not yet chosen is sent as 0.
  u8 m[15] = {0x50, static_cast<u8>(kQuestId), 0, static_cast<u8>(d->dwChosenClass),
              static_cast<u8>(d->dwChosenClass >> 8)};
  SCmdSendRecord15(client, m);
}

BOOL A5Q6NpcHasNews(QuestControl*, i32 npcClass, Unit*, BitBuffer* r, Unit*) {
  if (!Has(r, QUEST_FLAG_COMPLETED)) return 0;
  // NPC 520 has its own rule: its news also ends with the act-end bit, even if its text was not
  // heard.
  if (npcClass == 520) return !Has(r, kBitActEnd) && !Has(r, 5) ? 1 : 0;
  for (const Closing& c : kClosing)
    if (c.npc == npcClass) return Has(r, c.bit) ? 0 : 1;
  return 0;
}

// Reached through pfnOpen when the quest before it is finished. It goes from state 0 straight to
// 2, so a second call changes nothing.
BOOL A5Q6Open(QuestControl* quest) {
  if (quest->bAvailable && quest->nState == 0) {
    DataOf(quest)->bOpenedByChain = 1;
    quest->nState = 2;
    A3Show(quest, 1, 1);
    Sync(quest);
  }
  return 1;
}

void A5Q6OnNpcActivate(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  const i32 npc = QuestScriptNpcClass(event->pUnit);
  auto* list = static_cast<TextList*>(event->pTextList);
  if (!Has(r, QUEST_FLAG_COMPLETED)) {
    if (quest->nState == 3) QuestsAddNpcTexts(quest, list, npc, 0);
    return;
  }
  const bool here = Has(r, QUEST_FLAG_CHANGED);
  if (npc == 520) {
    if (Has(r, kBitActEnd)) return;
    if (!Has(r, 5)) QuestsAddNpcTexts(quest, list, npc, 4);
    else if (here) QuestsAddNpcTexts(quest, list, npc, 5);
    return;
  }
  // NPC 521 speaks only to players with the changed flag, which Credit sets, and gets the same set
  // whether or not its text was heard.
  if (npc == kHerald) {
    if (here) QuestsAddNpcTexts(quest, list, npc, 2);
    return;
  }
  for (const Closing& c : kClosing) {
    if (c.npc != npc) continue;
    if (!Has(r, c.bit)) QuestsAddNpcTexts(quest, list, npc, 2);
    else if (here) QuestsAddNpcTexts(quest, list, npc, 3);
  }
}

// The end of a talk with NPC 521 places the exit beside a player found in level 132.
void A5Q6OnNpcDeactivate(QuestControl* quest, QuestEvent* event) {
  A5Q6Data* d = DataOf(quest);
  if (QuestScriptNpcClass(event->pUnit) != kHerald || d->bExitMade) return;
  KGAMEDATA* game = quest->pGame;
  Unit* there = SUnitFindByCallback(
      game, UNIT_PLAYER,
      [](KGAMEDATA*, Unit* p, void*) -> i32 { return QuestScriptLevelOf(p) == kBossLevel ? 1 : 0; }, nullptr);
  // Set before the placing, so a second talk cannot put down another exit.
  d->bExitMade = 1;
  GameRoom* room = there ? UnitGetRoom(there) : nullptr;
  if (!room) {
    LogPrintf("[quests] no player stands in level %d: the exit is not placed", kBossLevel);
    return;
  }
  i32 x = UnitGetX(there) + 5, y = UnitGetY(there);
  GameRoom* spot = nullptr;
  // The search starts five units to the side of the player and may move x and y. If spot stays
  // null, no exit is created.
  QuestsFindFreeSpot(room, &x, &y, 5, 0x400, &spot, QUESTS_RING_LIMIT);
  if (spot) SUnitCreate(game, UNIT_OBJECT, kExitClass, x, y, spot, SUNIT_CREATE_PLACE, 1, 0);
}

void A5Q6OnChangeLevel(QuestControl* quest, QuestEvent* event) {
  const i32 left = event->nExtra1, entered = event->nExtra2;
  if (entered == kTown) SendChosenMonster(DataOf(quest), event->pPlayer);
  if (left == kTown && quest->nState == 2) {
    BitBuffer* r = RecordOf(quest, event->pPlayer);
    if (r && !Settled(r)) {
      quest->nState = 3;
      if (quest->nShownState != 1) A3Show(quest, 1, 1);
      Sync(quest);
    }
  }
  // Takes in level 131 and the boss level behind it.
  if (entered >= kGateLevel) {
    if (quest->bAvailable && quest->nShownState < 2) A3Show(quest, 2, 1);
    Sync(quest);
  }
}

// The completed bit settles the quest. The changed bit is what the later passes, the closing texts
// and the exit look for.
void Credit(KGAMEDATA* game, Unit* player, BitBuffer* r) {
  Mark(r, QUEST_FLAG_CHANGED);
  Mark(r, QUEST_FLAG_COMPLETED);
  RaiseAct(game, player);
}

// Works in passes whose order matters: first the players in the boss level, then the parties of
// those credited, and then the rest are marked as missed. Swapping them would close the quest for
// party members who still have credit to come.
void A5Q6OnMonsterKilled(QuestControl* quest, QuestEvent* event) {
  KGAMEDATA* game = quest->pGame;
  A5Q6Data* d = DataOf(quest);
  Unit* dead = event->pUnit;
  QuestsSetClientEvent(game, kClientBossDead);
  GameRoom* room = dead ? UnitGetRoom(dead) : nullptr;
  if (quest->bAvailable) {
    d->pKillRoom = room;
    if (!room) return;
    A3Show(quest, 4, 1);
    BitBuffer* kr = QuestScriptRecord(game, event->pPlayer);
    if (kr) {
      // Read before the first pass, because that pass may complete the killer's own record and the
      // gold would then be lost.
      const bool gold = !Has(kr, QUEST_FLAG_COMPLETED);
      d->nCredited = 0;
      A3ForEveryPlayer(
          quest,
          [](QuestControl* q, Unit* player, void*) {
            BitBuffer* r = RecordOf(q, player);
            if (!r || Settled(r) || QuestScriptLevelOf(player) != kBossLevel) return;
            Credit(q->pGame, player, r);
            ++DataOf(q)->nCredited;
          },
          nullptr);
      A3ForEveryPlayer(
          quest,
          [](QuestControl* q, Unit* player, void*) {
            // The changed flag picks out the players credited just before. Their party members
            // need only be in the act, not in the boss level.
            if (!Has(RecordOf(q, player), QUEST_FLAG_CHANGED)) return;
            const u16 party = PartyGetIdOfUnit(q->pGame, player);
            if (party == PARTY_NONE) return;
            PartyForEachMember(
                q->pGame, party,
                [](KGAMEDATA* g, Unit* member, void*) -> i32 {
                  BitBuffer* r = QuestScriptRecord(g, member);
                  if (r && !Settled(r) && QuestScriptActOf(member) == kActIndex) Credit(g, member, r);
                  return 0;
                },
                nullptr);
          },
          nullptr);
      GameForEachPlayer(
          game,
          [](KGAMEDATA* g, Unit* player, void*) -> i32 {
            BitBuffer* r = QuestScriptRecord(g, player);
            if (!r) return 0;
            if (!Has(r, QUEST_FLAG_COMPLETED)) {
              Mark(r, QUEST_FLAG_MISSED);
              QuestsSendClosed(player, static_cast<i32>(kQuestId), 0);
            }
            if (Has(r, QUEST_FLAG_CHANGED)) {
              A3SendSubStatus(player, static_cast<i32>(kQuestId), 2, 0);
              SUnitSetEventId(player, kUnitEventDone, 0);
            }
            return 0;
          },
          nullptr);
      if (gold) {
        // Difficulty 2 gives a base of 12000, so a pile there is drawn between 13500 and 15000.
        // One pile drops for each player credited in level 132.
        const i32 base = game->bDifficulty * 6000;
        for (i32 i = 0; i < d->nCredited; ++i) {
          i32 amount = SeedRandomBetween(QuestsGetSeed(game), base + 1500, base + 3000);
          if (amount > 65535) amount = 65535;
          ItemsDropGoldPile(game, dead, amount);
        }
      }
      // Saving comes after the marks and the raised progression, so the saved characters contain
      // them.
      SrvSaveAllCharacters(game);
    }
    quest->nState = 5;
  }
  // Reached also when the quest is unavailable, so the missile at the boss's place is fired in
  // that case too.
  if (!dead || !room) return;
  if (Unit* missile = SkillsFireMissile(game, dead, 0, 1, kEndMissile, UnitGetX(dead), UnitGetY(dead)))
    if (GameRoom* at = UnitGetRoom(missile)) DungeonSetRoomUnTileAllowed(at, 0);
}

void A5Q6OnPlayerLeave(QuestControl* quest, QuestEvent* event) { QuestsRemoveEventPlayer(quest, event); }

void A5Q6OnNpcMessage(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  for (const Closing& c : kClosing)
    if (c.text == event->nExtra2) Mark(r, c.bit);
}

// Either saved bit resumes the quest in state 3. A player who already completed it is given the
// act-end bit and has the progression raised again, which makes up for leaving the last game
// without using the exit.
void A5Q6OnFirstPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (!r) return;
  if (Has(r, QUEST_FLAG_COMPLETED) || Has(r, QUEST_FLAG_CLOSED)) {
    Mark(r, kBitActEnd);
    RaiseAct(quest->pGame, event->pPlayer);
    return;
  }
  if (Has(r, QUEST_FLAG_REWARD_PENDING)) return;
  if (Has(r, kBitAway)) {
    quest->nShownState = 1;
    quest->nState = 3;
  } else if (Has(r, kBitOpened)) {
    DataOf(quest)->bOpenedByChain = 1;
    quest->nShownState = 1;
    quest->nState = 3;
  }
}

void A5Q6OnPlayerLoaded(QuestControl* quest, QuestEvent* event) {
  BitBuffer* r = RecordOf(quest, event->pPlayer);
  if (Has(r, QUEST_FLAG_COMPLETED)) Mark(r, kBitActEnd);
}

}  // namespace

void A5Q6Init(KGAMEDATA* game, QuestControl* quest) {
  for (QuestEventCallback& fn : quest->apfnEvents) fn = nullptr;
  quest->apfnEvents[QUEST_EVENT_NPC_ACTIVATE] = A5Q6OnNpcActivate;
  quest->apfnEvents[QUEST_EVENT_NPC_DEACTIVATE] = A5Q6OnNpcDeactivate;
  quest->apfnEvents[QUEST_EVENT_CHANGE_LEVEL] = A5Q6OnChangeLevel;
  quest->apfnEvents[QUEST_EVENT_MONSTER_KILLED] = A5Q6OnMonsterKilled;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LEAVE] = A5Q6OnPlayerLeave;
  quest->apfnEvents[QUEST_EVENT_NPC_MESSAGE] = A5Q6OnNpcMessage;
  quest->apfnEvents[QUEST_EVENT_FIRST_PLAYER_LOADED] = A5Q6OnFirstPlayerLoaded;
  quest->apfnEvents[QUEST_EVENT_PLAYER_LOADED] = A5Q6OnPlayerLoaded;
  quest->pNpcTexts = A5Q6NpcTexts;
  quest->bActive = 1;
  quest->nState = 0;
  quest->nFlagIndex = kIndex;
  quest->pfnStatus = nullptr;
  quest->nCompletionState = 4;
  quest->pfnNpcNews = A5Q6NpcHasNews;
  quest->pfnOpen = A5Q6Open;
  quest->dwNextQuestId = kNextQuest;
  auto* d = static_cast<A5Q6Data*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(A5Q6Data)));
  // Starting at 1 makes the first initialisation of each object differ from later ones, which find
  // 2.
  d->dwRow75Mode = 1;
  d->dwRow77Mode = 1;
  quest->pData = d;
}

void A5Q6OpenWay(KGAMEDATA* game) {
  QuestControl* quest = QuestOf(game);
  if (!quest) return;
  DataOf(quest)->bWayOpen = 1;
  // The shown state only moves forward, so a call after the boss's death does not set it back.
  if (quest->bAvailable && quest->nShownState < 3) A3Show(quest, 3, 1);
}

i32 A5Q6RefusesWarp(KGAMEDATA* game, Unit*, i32, i32) {
  QuestControl* quest = QuestOf(game);
  // Without a quest record the warp is refused, the opposite of the rule for the trial's level.
  return quest && DataOf(quest)->bWayOpen == 1 ? 0 : 1;
}

void A5Q6SpawnNpc521(KGAMEDATA* game, GameRoom* room, Unit* missile) {
  if (!game || !room || !missile) return;
  i32 x = UnitGetX(missile) - 5, y = UnitGetY(missile) - 5;
  GameRoom* spot = nullptr;
  QuestsFindFreeSpot(room, &x, &y, 5, 0x400, &spot, QUESTS_RING_LIMIT);
  // The spawn is tried only if a free spot was found; both failures end in the same log line.
  if (!spot || !MonsterSpawnAt(game, spot, x, y, kHerald, 1, 4, 66))
    LogPrintf("[quests] NPC %d found no place near the boss: not spawned", kHerald);
}

void ObjInitA5Q6B(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) {
    LogPrintf("[quests] act-boss object without the quest's record: its mode stays");
    return;
  }
  QuestScriptSetObjectMode(params->pUnit, DataOf(quest)->dwRow75Mode);
  // Raised after use, so this object gets mode 1 the first time and mode 2 from then on.
  DataOf(quest)->dwRow75Mode = 2;
}

void ObjInitA5Q6C(ObjInitParams* params) {
  QuestControl* quest = QuestOf(params->pGame);
  if (!quest) {
    LogPrintf("[quests] act-boss object without the quest's record: its mode stays");
    return;
  }
  QuestScriptSetObjectMode(params->pUnit, DataOf(quest)->dwRow77Mode);
  DataOf(quest)->dwRow77Mode = 2;
}

// Draws the monster class once per game and sends it to the players present. Those who enter town
// later get it from A5Q6OnChangeLevel.
void ObjInitA5Q6D(ObjInitParams* params) {
  KGAMEDATA* game = params->pGame;
  QuestControl* quest = QuestOf(game);
  if (!quest) return;
  A5Q6Data* d = DataOf(quest);
  if (d->bMonsterChosen) return;
  const i32 rows = DataTablesGetMonStatsCount();
  // At most ten draws are made, and with fewer than two rows none. If no drawn row has the flag,
  // the class stays 0 and is still sent, and no new draw follows.
  for (i32 i = 0; i < kDraws && rows > 1; ++i) {
    const i32 cls = SeedRandomBetween(QuestsGetSeed(game), 1, rows);
    const MonStatsRecord* row = DataTablesGetMonStatsRecord(cls);
    if (row && (row->dwFlags & (1u << MONSTATS_FLAG_ZOO))) {
      d->dwChosenClass = static_cast<u32>(cls);
      break;
    }
  }
  d->bMonsterChosen = 1;
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* player, void* c) -> i32 {
        SendChosenMonster(static_cast<A5Q6Data*>(c), player);
        return 0;
      },
      d);
}

i32 ObjOperateA5Q6Object1(ObjOperateParams* params) {
  KGAMEDATA* game = params->pGame;
  Unit* player = params->pPlayer;
  QuestControl* quest = QuestOf(game);
  if (!quest || !player || !UnitGetRoom(player) || !SUnitGetClient(player)) return 0;
  const i32 level = QuestScriptLevelOf(player);
  // From another level the object leads to level 131. Used in 131 it leads on to the boss level,
  // but only once the way is open.
  if (level != kGateLevel) LevelWarpPlayer(game, player, kGateLevel, 0);
  else if (DataOf(quest)->bWayOpen) LevelWarpPlayer(game, player, kBossLevel, 11);
  return 0;
}

i32 ObjOperateA5Q6Object2(ObjOperateParams* params) {
  KGAMEDATA* game = params->pGame;
  Unit* player = params->pPlayer;
  QuestControl* quest = QuestOf(game);
  if (!quest) {
    LogPrintf("[quests] the act's exit without the quest's record: nothing happens");
    return 0;
  }
  // The stored mode is 2 only after ObjInitA5Q6C has run once, so this also checks that the object
  // was set up.
  if (!player || DataOf(quest)->dwRow77Mode != 2) return 0;
  BitBuffer* r = QuestScriptRecord(game, player);
  if (!Has(r, QUEST_FLAG_CHANGED)) {
    SUnitSetEventId(player, kUnitEventRefused, 0);
    return 0;
  }
  ClientRecord* client = SUnitGetClient(player);
  if (client) LevelWarpPlayer(game, player, kTown, 0);
  SrvSaveAllCharacters(game);
  // A busy player has already been warped and saved but gets no message and no act-end bit here.
  // A5Q6OnPlayerLoaded sets that bit the next time the character is loaded.
  if (!client || PlayerIsBusy(player)) return 0;
  SUnitClearInteractTarget(player);
  UnitGetPlayerData(player)->dwActTravelMark = 1;
  const u8 m[2] = {0x61, kActEndValue};
  SCmdAppendToClient(client, m, sizeof m);
  Mark(r, kBitActEnd);
  return 0;
}

// The exit seeker's think (AI 138) asks this once a player came near.
void QuestsAdvanceQuest36(KGAMEDATA* game) { A5Q6OpenWay(game); }
