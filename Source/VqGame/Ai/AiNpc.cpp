/*
 * Keeps town NPCs busy and runs their talks with players. A think function tries its steps in
 * order of importance, such as setting home, greeting, running stored commands or drawing a route
 * entry, and a step that answers 1 ends the think. What must last between thinks lives on the NPC:
 * commands of four parameters found by id, and the numbered AI values 1 to 3. Talks live in a list
 * on the monster's data, one node for a player; starting links the node, a transaction moves its
 * stage from 0 to 1 to 2, and ending unlinks it. The greeting steps read that list, so an open
 * talk holds back walks and greetings.
 */
#include "VqGame/Ai/AiNpc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/QuestRecord/QuestRecord.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Text/Text.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiGeneral.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterRow.h"
#include "VqGame/PLAYER/Player.h"
#include "VqGame/PLAYER/PlrNpc.h"
#include "VqGame/QUESTS/A1Scripts.h"
#include "VqGame/QUESTS/A2Scripts.h"
#include "VqGame/SKILLS/Skills.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitProxy.h"
#include "VqGame/UNIT/SUnitTarget.h"
#include "VqGame/QUESTS/Quests.h"
#include "VqGame/QUESTS/A5Scripts.h"

namespace {

constexpr u32 kNoId = 0xFFFFFFFFu;
// Parameters by command: walk holds x, y, thinks left and idle length; wander holds moving thinks
// left, radius argument, thinks left in all and idle length; pose holds mode, x, y and walking
// tries left; home holds x, y and, in the fourth, the quest station's last acting frame.
constexpr u32 kCmdQuestWalk = 3, kCmdWalk = 4, kCmdWander = 5, kCmdPose = 7, kCmdHome = 10;
constexpr i32 kGreetRange = 15;
constexpr i32 kGreetEvent = 18;
constexpr i32 kGreetEvery = 60;
// One byte of message id, one of unit type, four of unit id, then the exported texts; the
// static_assert where the message is built ties this size to the text list's.
constexpr i32 kNpcInfoSize = 40;
constexpr u8 kNpcInfoId = 0x27, kQuestInfoId = 0x28;
constexpr u32 kModeNeutral = 1, kModeWalk = 2, kModeAttack = 4, kModeDead = 12;

UnitPath* PathOf(Unit* u) { return u ? static_cast<UnitPath*>(u->hPath) : nullptr; }
i32 ClassOf(Unit* u) { return static_cast<i32>(u->dwClassId); }

// A null list or null player simply finds nothing, so callers pass the result of
// MonsterAIGetInteractionList without testing it.
NpcInteractionNode* NodeOf(NpcInteractionList* list, Unit* player) {
  for (NpcInteractionNode* n = list && player ? list->pFirst : nullptr; n; n = n->pNext)
    if (n->dwPlayerId == player->dwUnitId) return n;
  return nullptr;
}

// The larger axis between the unit's square and the point.
i32 SquaresTo(Unit* u, i32 x, i32 y) {
  i32 ux = 0, uy = 0;
  UnitGetCoords(u, &ux, &uy);
  // From (10, 10) to (13, 11) this gives 3, so a diagonal step counts as one square.
  return std::max(std::abs(ux - x), std::abs(uy - y));
}

void StopPath(Unit* npc) {
  if (UnitPath* path = PathOf(npc)) PathClearSteps(path);
}

// A walk to the point (step limit 0: onto it) or toward the unit.
BOOL Walk(KGAMEDATA* game, Unit* npc, Unit* target, i32 x, i32 y, i32 stepLimit) {
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, kModeWalk, npc, target, x, y);
  if (UnitPath* path = PathOf(npc)) PathSetStepLimit(path, stepLimit);
  // An accepted request is not enough: the NPC must really be in the walk mode afterwards. Callers
  // rely on 0 here to give the NPC an idle instead, so that another think follows.
  return MonsterModeSet(game, &r) && npc->dwMode == kModeWalk ? 1 : 0;
}

BOOL Attack(KGAMEDATA* game, Unit* npc, Unit* target) {
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, kModeAttack, npc, target, 0, 0);
  return MonsterModeSet(game, &r) ? 1 : 0;
}

// Carries the search through the player loop's untyped argument; the first three fields are input,
// the last two the best find so far.
struct Nearest {
  Unit* npc;
  i32 level;
  i32 range;
  Unit* best;
  i32 distance;
};
// The nearest living player of the NPC's level within range; its distance.
Unit* NearestPlayer(KGAMEDATA* game, Unit* npc, i32 range, i32* distance) {
  GameRoom* room = UnitGetRoom(npc);
  // The distance starts at the largest i32, so the first fitting player wins, and the caller gets
  // that same number when nobody fits.
  Nearest n{npc, room ? DungeonGetLevelId(room) : -1, range, nullptr, 0x7FFFFFFF};
  GameForEachPlayer(
      game,
      [](KGAMEDATA*, Unit* p, void* arg) -> i32 {
        auto* s = static_cast<Nearest*>(arg);
        GameRoom* at = UnitGetRoom(p);
        if (!at || DungeonGetLevelId(at) != s->level || SUnitIsDead(p)) return 0;
        const i32 d = UnitGetDistance(s->npc, p);
        // The strict comparison keeps the first of equally near players: distances 7, 5, 5 give
        // the second player.
        if (d <= s->range && d < s->distance) s->best = p, s->distance = d;
        return 0;
      },
      &n);
  if (distance) *distance = n.distance;
  return n.best;
}

AiCommand* Command(Unit* npc, u32 id) { return AiGeneralFindCommand(npc, id, 0); }
// The command of the id (added when missing, without moving the current one).
AiCommand* NeedCommand(KGAMEDATA* game, Unit* npc, u32 id) {
  // An existing command is handed back with its parameters as they are. The answer is null when no
  // command can be added, so callers test it.
  if (AiCommand* c = Command(npc, id)) return c;
  AiCommand* c = AiGeneralAddCommand(game, npc);
  if (c) c->dwId = id;
  return c;
}
// Overwrites all four parameters, so giving a command again also refills its counters. Does
// nothing when the command can't be added.
void SetCommand(KGAMEDATA* game, Unit* npc, u32 id, u32 p1, u32 p2, u32 p3, u32 p4) {
  if (AiCommand* c = NeedCommand(game, npc, id)) {
    c->adwParams[0] = p1;
    c->adwParams[1] = p2;
    c->adwParams[2] = p3;
    c->adwParams[3] = p4;
  }
}

// The second act's guide and chamber figure ask their quests; for the other
// classes (stand-in, quest framework) no quest test holds and no quest step
// acts; a conversation's end reaches the quests through their NPC event.
BOOL QuestTest(KGAMEDATA* game, Unit* npc, i32 kind) {
  if (kind == 0 && ClassOf(npc) == 201) return A2Q4GuideFree(game);
  if (kind == 0 && ClassOf(npc) == 251) return A2Q6BossAiNoPlayerNear(game, npc);
  return 0;
}
void QuestStep(KGAMEDATA*, Unit*, i32) {}

// The trade code's transaction start: the NPC becomes the player's partner,
// and the healing classes (whose transaction is the heal) heal again.
void TransactionStart(KGAMEDATA*, Unit* player, Unit* npc) {
  if (!player || !npc) return;
  // The target must be set first, because the interaction start below looks at whom the player is
  // dealing with.
  SUnitSetInteractTarget(player, UNIT_MONSTER, npc->dwUnitId);
  NpcOnInteractStart(player, npc);
}
// The player's own store and visitor entry at the NPC's class go.
void ProxyClose(KGAMEDATA* game, Unit* npc, Unit* player) {
  if (npc) NpcProxyEndPlayer(game, static_cast<i32>(npc->dwClassId), player);
}

// A target of another unit type is left alone, since it does not belong to an NPC talk.
void ClearTargetIfMonster(Unit* player) {
  u32 type = 0, id = 0;
  if (SUnitGetInteractTarget(player, &type, &id) && type == UNIT_MONSTER) SUnitClearInteractTarget(player);
}

// The greeting countdown of the greeter rows: while the player is far it runs
// from 60 (started when spent); near, a running one counts down and a spent
// one greets and starts again.
void Countdown(KGAMEDATA* game, Unit* npc, Unit* player, bool far) {
  // AI value 2 is the count of thinks left. A greeting sets it to 60; the next 60 near thinks
  // bring it to 0 and the one after greets, so greetings come 61 thinks apart.
  const i32 left = AiGeneralGetValue(npc, 2);
  if (far) {
    // The count also runs and restarts without a greeting while the player is far, so someone
    // stepping near may wait anything from 0 to 60 thinks.
    AiGeneralSetValue(npc, 2, left > 0 ? left - 1 : kGreetEvery);
  } else if (left > 0) {
    AiGeneralSetValue(npc, 2, left - 1);
  } else {
    AiGeneralSetValue(npc, 2, kGreetEvery);
    if (player && player->eType == UNIT_PLAYER) SUnitEventTrigger(game, kGreetEvent, npc, player, nullptr);
  }
  AiTaticsIdle(game, npc, 20);
}

BOOL RandomWalk(KGAMEDATA* game, Unit* npc, i32 x, i32 y) {
  // Standing on the point already counts as no walk, and the move parameters stay untouched.
  if (SquaresTo(npc, x, y) == 0) return 0;
  AiTaticsSetMoveParams(npc, 7, 0, 0);
  return Walk(game, npc, nullptr, x, y, 0);
}
BOOL CmdWalk(KGAMEDATA* game, Unit* npc, i32 x, i32 y) {
  const BOOL walked = RandomWalk(game, npc, x, y);
  // The command is stored even when the walk did not start: AiNpcRunScript then takes it up for 12
  // thinks, idling 10 whenever it does not walk. The result only tells whether a walk began now.
  SetCommand(game, npc, kCmdWalk, static_cast<u32>(x), static_cast<u32>(y), 12, 10);
  return walked;
}
BOOL CmdWalkLong(KGAMEDATA* game, Unit* npc, i32 x, i32 y) {
  const BOOL walked = RandomWalk(game, npc, x, y);
  // Differs from CmdWalk only in the 20 thinks the command lasts.
  SetCommand(game, npc, kCmdWalk, static_cast<u32>(x), static_cast<u32>(y), 20, 10);
  return walked;
}
// Leaves no command behind, so a walk that is cut short is not taken up again.
BOOL CmdWalkPlain(KGAMEDATA* game, Unit* npc, i32 x, i32 y) { return RandomWalk(game, npc, x, y); }
BOOL Pose(KGAMEDATA* game, Unit* npc, i32 x, i32 y, u32 mode) {
  const BOOL walked = RandomWalk(game, npc, x, y);
  // A class lacking the mode stores neutral (1) instead. AiNpcRunScript accepts only modes 8 to
  // 11, so it then drops the pose with an idle of 50.
  const u32 m = DataTablesMonsterHasMode(ClassOf(npc), mode) ? mode : kModeNeutral;
  SetCommand(game, npc, kCmdPose, m, static_cast<u32>(x), static_cast<u32>(y), 4);
  // AiNpcRunScript looks at the walk first, so its 12 thinks run out before the pose is
  // considered; the pose's own 4 tries then close the last squares.
  SetCommand(game, npc, kCmdWalk, static_cast<u32>(x), static_cast<u32>(y), 12, 10);
  return walked;
}
BOOL CmdWalkAndPose(KGAMEDATA* game, Unit* npc, i32 x, i32 y) { return Pose(game, npc, x, y, 8); }
BOOL CmdWalkAndPose2(KGAMEDATA* game, Unit* npc, i32 x, i32 y) { return Pose(game, npc, x, y, 9); }

// 0xFF means the class has no set facing and keeps the one it has.
u8 FacingFor(i32 cls, u32 mode) {
  switch (cls) {
    case 154: return 56;
    case 155: return 52;
    case 178: return 4;
    case 405: return mode == 8 ? 52 : 48;
    default: return 0xFF;
  }
}

}  // namespace

// Indexed directly by a route entry's action. The null rows are called without a test, so
// AiRunRandomCommand must let only 1 to 5 through; a new row needs that range widened.
const AiRandomCommandFn AiRandomCommandTable[AI_RANDOM_COMMANDS] = {
    nullptr, CmdWalk, CmdWalkLong, CmdWalkPlain, CmdWalkAndPose, CmdWalkAndPose2, nullptr,
};

// ---- conversations ----

NpcInteractionList* MonsterAICreateInteractionList(KGAMEDATA* game) {
  // Zeroed memory is already a valid empty list. It must be freed through the same game, since the
  // pool comes from there.
  return static_cast<NpcInteractionList*>(MEM_POOL_ALLOC_ZERO(game ? game->pMemPool : nullptr, sizeof(NpcInteractionList)));
}

void MonsterAIFreeInteractionList(KGAMEDATA* game, NpcInteractionList* list) {
  if (!list) return;
  PoolSystem* pool = game ? game->pMemPool : nullptr;
  while (NpcInteractionNode* n = list->pFirst) {
    // The head moves on before the node is freed, because the next pointer lives inside the node.
    list->pFirst = n->pNext;
    MEM_POOL_FREE(pool, n);
  }
  MEM_POOL_FREE(pool, list);
}

NpcInteractionList* MonsterAIGetInteractionList(Unit* npc) {
  MonsterData* d = MonsterDataOf(npc);
  return d ? static_cast<NpcInteractionList*>(d->pInteractingPlayers) : nullptr;
}

// The checks run before anything is changed, so a refusal with 1 leaves player, NPC and list as
// they were.
i32 MonsterAIStartNpcInteraction(KGAMEDATA* game, Unit* player, Unit* npc, void*) {
  if (!game || !player || player->eType != UNIT_PLAYER || !MonsterDataOf(npc)) return 1;
  u32 type = 0, id = 0;
  // A player with an interaction target of whatever type is refused, which keeps a player in one
  // dealing at a time.
  if (SUnitGetInteractTarget(player, &type, &id)) return 1;
  if (npc->dwMode == 0 || npc->dwMode == kModeDead || PlayerIsBusy(player)) return 1;
  if (!MonsterRowFlag(MonsterRowOf(npc), MONSTATS_FLAG_INTERACT)) return 1;
  if (ClassOf(npc) == 146 && QuestTest(game, npc, 0)) return 1;
  NpcInteractionList* list = MonsterAIGetInteractionList(npc);
  // Refusing a listed player keeps one node for a player in the list; MonsterAIRemoveInteraction
  // depends on it, as it stops at the first match.
  if (!list || NodeOf(list, player)) return 1;
  auto* node = static_cast<NpcInteractionNode*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(NpcInteractionNode)));
  node->dwPlayerId = player->dwUnitId;
  node->pNext = list->pFirst;
  list->pFirst = node;
  // The trade code's opening heals at healers, which asks for the player's
  // interaction target to be the NPC already.
  SUnitSetInteractTarget(player, UNIT_MONSTER, npc->dwUnitId);
  NpcOnInteractStart(player, npc);
  ClientRecord* client = SUnitGetClient(player);
  // Without a client the talk still stands, with node and target set, but the quest event and the
  // messages below are left out.
  if (!client) return 0;
  // The quests hear the talk begin and fill the NPC's texts (news, tasks,
  // greetings); without them no quest speech could ever start.
  u8 info[kNpcInfoSize] = {};
  info[0] = kNpcInfoId;
  info[1] = static_cast<u8>(UNIT_MONSTER);
  std::memcpy(info + 2, &npc->dwUnitId, 4);
  if (TextList* texts = TextAllocList(game->pMemPool)) {
    QuestsTriggerEvent0(game, player, npc, texts);
    TextMsgList exported{};
    // The texts are copied into a flat buffer, so the list can go back to the pool before the
    // message is sent.
    TextExportList(texts, &exported);
    TextFreeList(texts);
    static_assert(6 + TEXT_MSG_LIST_BYTES == kNpcInfoSize);
    std::memcpy(info + 6, exported.abBytes, TEXT_MSG_LIST_BYTES);
  }
  SCmdSendNpcInfo(client, info);
  // Stays all zeros for a player without quest flags, and is sent like that.
  u8 record[QUEST_RECORD_BYTES] = {};
  if (auto* quests = reinterpret_cast<QuestRecord*>(PlayerGetQuestFlags(game, player)))
    QUESTRECORDCopyToBuffer(quests, record, QUEST_RECORD_BYTES);
  SCmdSendQuestInfo(client, static_cast<u8>(UNIT_MONSTER), npc->dwUnitId, record, 0);
  (void)kQuestInfoId;
  // Once as the talk begins, after the NPC's message so the client has a talk
  // to keep the candidates in; a transaction's start (the heal) sends none.
  NpcSendHireList(game, client, npc);
  return 0;
}

i32 MonsterAIStartNpcInteractionHandler(KGAMEDATA* game, Unit* npc, void* proxy, Unit* player) {
  return MonsterAIStartNpcInteraction(game, player, npc, proxy);
}

void MonsterAIEndNpcInteraction(KGAMEDATA* game, Unit* player, Unit* npc, NpcInteractionList* list) {
  NpcInteractionNode* node = NodeOf(list, player);
  if (!game || !node) return;
  // The quests hear of the end while the player is still listed and still has the NPC as target.
  QuestsTriggerEvent2(game, player, npc);
  // Read now because the removal below frees the node.
  const i32 stage = node->nStage;
  MonsterAIRemoveInteraction(game, player, list);
  ClearTargetIfMonster(player);
  // The player's entry is closed only if this talk reached a transaction and nobody else is
  // talking to the NPC. With two players listed, the first to leave closes nothing.
  if (stage >= 1 && !MonsterAIHasInteractingPlayer(list)) ProxyClose(game, npc, player);
}

void MonsterAIMarkInteractionActive(KGAMEDATA* game, Unit* player, Unit* npc, NpcInteractionList* list) {
  NpcInteractionNode* node = NodeOf(list, player);
  // Only stage 0 moves on, so a repeated call can't start the transaction, and with it the heal, a
  // second time.
  if (!node || node->nStage != 0) return;
  node->nStage = 1;
  TransactionStart(game, player, npc);
}

void MonsterAIAdvanceInteraction(Unit* npc, Unit* player) {
  NpcInteractionNode* node = NodeOf(MonsterAIGetInteractionList(npc), player);
  // Stage 0 stays 0: a talk can't be done without having been in a transaction.
  if (node && node->nStage == 1) node->nStage = 2;
}

BOOL MonsterAIIsInteractionDone(Unit* npc, Unit* player) {
  NpcInteractionNode* node = NodeOf(MonsterAIGetInteractionList(npc), player);
  return node && node->nStage == 2 ? 1 : 0;
}

BOOL MonsterAIIsInteractionActive(Unit* npc, Unit* player) {
  NpcInteractionList* list = MonsterAIGetInteractionList(npc);
  NpcInteractionNode* node = NodeOf(list, player);
  return !list || !node || node->nStage >= 1 ? 1 : 0;
}

i32 MonsterAICountInteractingPlayers(NpcInteractionList* list) {
  i32 n = 0;
  for (NpcInteractionNode* p = list ? list->pFirst : nullptr; p; p = p->pNext) ++n;
  return n;
}

BOOL MonsterAIHasInteractingPlayer(NpcInteractionList* list) { return list && list->pFirst ? 1 : 0; }

BOOL MonsterAIIsInteractingWith(NpcInteractionList* list, Unit* player) { return NodeOf(list, player) ? 1 : 0; }

void MonsterAIRemoveInteraction(KGAMEDATA* game, Unit* player, NpcInteractionList* list) {
  if (!list || !player) return;
  // Walks the links rather than the nodes, so removing the first node needs no case of its own.
  for (NpcInteractionNode** at = &list->pFirst; *at; at = &(*at)->pNext)
    if ((*at)->dwPlayerId == player->dwUnitId) {
      NpcInteractionNode* gone = *at;
      *at = gone->pNext;
      MEM_POOL_FREE(game ? game->pMemPool : nullptr, gone);
      return;
    }
}

void MonsterAIReleaseAllInteractions(KGAMEDATA* game, Unit* npc, NpcReleaseCallback callback, BOOL onlyMine) {
  NpcInteractionList* list = MonsterAIGetInteractionList(npc);
  if (!game || !list) return;
  while (NpcInteractionNode* n = list->pFirst) {
    // Unlinked before the callback runs, so a callback that looks at the list no longer finds this
    // player, and the loop goes on from whatever head is there afterwards.
    list->pFirst = n->pNext;
    // For a player no longer in the game just the node is freed.
    if (Unit* player = SUnitFindUnit(game, UNIT_PLAYER, n->dwPlayerId)) {
      if (ClientRecord* client = SUnitGetClient(player)) SCmdSendByteDword(client, 1, npc->dwUnitId);
      u32 type = 0, id = 0;
      // Has to be worked out before the target is cleared. With onlyMine, a player who has since
      // turned to another unit keeps that target.
      const bool mine = SUnitGetInteractTarget(player, &type, &id) && type == UNIT_MONSTER && id == npc->dwUnitId;
      if (!onlyMine || mine) SUnitClearInteractTarget(player);
      if (callback) callback(game, player);
    }
    MEM_POOL_FREE(game->pMemPool, n);
  }
}

// ---- NPC steps ----

BOOL AiIsInTown(Unit* unit) {
  GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return !room || DungeonIsTownRoom(room) ? 1 : 0;
}

BOOL AiNpcInitHome(KGAMEDATA* game, Unit* npc) {
  AiCommand* home = NeedCommand(game, npc, kCmdHome);
  // A point of (0, 0) means home is not set yet. Once it is, this answers 0, so think functions
  // can call it first on each think and lose only the very first one to it.
  if (!home || home->adwParams[0] || home->adwParams[1]) return 0;
  i32 x = 0, y = 0;
  UnitGetCoords(npc, &x, &y);
  home->adwParams[0] = static_cast<u32>(x);
  home->adwParams[1] = static_cast<u32>(y);
  AiTaticsIdle(game, npc, 20);
  return 1;
}

BOOL AiNpcReturnHome(KGAMEDATA* game, Unit* npc, i32 maxDistance) {
  AiCommand* home = Command(npc, kCmdHome);
  if (!home || (!home->adwParams[0] && !home->adwParams[1])) return AiNpcInitHome(game, npc);
  const i32 hx = static_cast<i32>(home->adwParams[0]), hy = static_cast<i32>(home->adwParams[1]);
  // With a limit of 16, an NPC 16 squares away stays and one 17 away is sent back.
  if (SquaresTo(npc, hx, hy) <= maxDistance) return 0;
  // Only stores the walk and idles; the steps themselves are made by AiNpcRunScript on a later
  // think.
  SetCommand(game, npc, kCmdWalk, home->adwParams[0], home->adwParams[1], 12, 10);
  AiTaticsIdle(game, npc, 10);
  return 1;
}

BOOL AiNpcGreetPlayer(KGAMEDATA* game, Unit* npc) {
  i32 d = 0;
  Unit* p = NearestPlayer(game, npc, kGreetRange, &d);
  NpcInteractionList* list = MonsterAIGetInteractionList(npc);
  const bool talking = p && (MonsterAIIsInteractingWith(list, p) || PlayerIsBusy(p));
  // AI value 1 is a hold-off in thinks. While it is above 0 the NPC takes the waiting branch
  // below, even with no player near.
  const i32 hold = AiGeneralGetValue(npc, 1);
  if (!talking && !MonsterAIHasInteractingPlayer(list) && hold <= 0) {
    // Nobody to greet: 0 lets the caller go on to scripts and routes.
    if (!p || p == npc) return 0;
    if (d >= 3 && d <= 23) {
      AiCommand* home = Command(npc, kCmdHome);
      // The NPC does not follow a player further than 16 squares from home; it turns back instead.
      if (home && SquaresTo(npc, static_cast<i32>(home->adwParams[0]), static_cast<i32>(home->adwParams[1])) > 16)
        return AiNpcReturnHome(game, npc, 16);
      // The last move parameter grows with the distance: 1 at distance 3, 2 at 4, and 3 from 5 on.
      AiTaticsSetMoveParams(npc, 1, 0, d < 5 ? d - 2 : 3);
      // A walk that can't start becomes an idle, and the answer is 1 either way, so no other step
      // acts in this think.
      return Walk(game, npc, p, 0, 0, 2) ? 1 : (AiTaticsIdle(game, npc, 20), 1);
    }
    StopPath(npc);
    // Counts down before testing, unlike Countdown: after a greeting sets 60, the 60th think here
    // reaches 0 and greets again.
    const i32 left = std::max(AiGeneralGetValue(npc, 2) - 1, 0);
    AiGeneralSetValue(npc, 2, left);
    if (left == 0) {
      AiGeneralSetValue(npc, 2, kGreetEvery);
      if (p->eType == UNIT_PLAYER) SUnitEventTrigger(game, kGreetEvent, npc, p, nullptr);
    }
    AiTaticsIdle(game, npc, 20);
    return 1;
  }
  // Values 2 and 3 are read as a point here, while the branch above uses value 2 as the greeting
  // countdown. A change to either use must keep the other in mind.
  const i32 px = AiGeneralGetValue(npc, 2), py = AiGeneralGetValue(npc, 3);
  // Walking to the point is allowed only early in the hold-off: set to 40, it permits walks at 40,
  // 39, 38 and 37, and from 36 on the NPC stands.
  if (SquaresTo(npc, px, py) >= 3 && hold >= 37 && Walk(game, npc, nullptr, px, py, 0)) {
    // walking there
  } else {
    StopPath(npc);
    // Also with the hold-off spent: a talk longer than it would leave the NPC
    // without any think to come.
    AiTaticsIdle(game, npc, 8);
  }
  AiGeneralSetValue(npc, 1, std::max(hold - 1, 0));
  return 1;
}

BOOL AiNpcRunScript(KGAMEDATA* game, Unit* npc) {
  // The walk comes before wander and pose, and blocks them until its count is used up. The signed
  // comparison treats a count of 0 or below as finished.
  if (AiCommand* walk = Command(npc, kCmdWalk); walk && static_cast<i32>(walk->adwParams[2]) >= 1) {
    const i32 x = static_cast<i32>(walk->adwParams[0]), y = static_cast<i32>(walk->adwParams[1]);
    bool walked = false;
    // The point (0, 0) stands for none, and within 3 squares counts as there; both cases only
    // idle.
    if ((x || y) && SquaresTo(npc, x, y) > 3) {
      // The step counter belongs to the game, not the NPC: on counts 0, 4, 8 and so on, whichever
      // NPC is walking gets 5 instead of 1.
      AiTaticsSetMoveParams(npc, game->dwNpcScriptSteps % 4 == 0 ? 5 : 1, 0, 0);
      walked = Walk(game, npc, nullptr, x, y, 0);
      ++game->dwNpcScriptSteps;
    }
    if (!walked) AiTaticsIdle(game, npc, std::max<i32>(static_cast<i32>(walk->adwParams[3]), 1));
    // Spent on idles and failed walks too, so a point that can't be reached ends after its count
    // instead of holding the NPC forever.
    --walk->adwParams[2];
    return 1;
  }
  if (AiCommand* wander = Command(npc, kCmdWander)) {
    u32* p = wander->adwParams;
    if (p[0] > 0 && p[2] > 0) {
      // Odd counts wander, even ones idle. With p[0] 4 and p[2] 6 the thinks go idle, wander,
      // idle, wander, and then two idles from the block below.
      if (p[2] & 1) {
        if (!AiTaticsWander(game, npc, static_cast<i32>(std::min<u32>(p[1], 64))))
          AiTaticsIdle(game, npc, static_cast<i32>(std::max<u32>(p[3], 1)));
      } else {
        AiTaticsIdle(game, npc, static_cast<i32>(std::max<u32>(p[3], 1)));
      }
      --p[0];
      --p[2];
      return 1;
    }
    if (p[0] == 0 && p[2] > 0) {
      AiTaticsIdle(game, npc, static_cast<i32>(std::max<u32>(p[3], 1)));
      --p[2];
      return 1;
    }
  }
  AiCommand* pose = Command(npc, kCmdPose);
  if (pose && pose->adwParams[0]) {
    u32* p = pose->adwParams;
    const u32 mode = p[0];
    if (mode < 8 || mode > 11) {
      p[0] = 0;
      AiTaticsIdle(game, npc, 50);
      return 1;
    }
    const i32 x = static_cast<i32>(p[1]), y = static_cast<i32>(p[2]);
    const i32 away = SquaresTo(npc, x, y);
    // Uses up its tries to reach the exact square, whether or not a walk starts.
    if (away > 0 && p[3] > 0) {
      AiTaticsSetMoveParams(npc, 7, 0, 0);
      if (!Walk(game, npc, nullptr, x, y, 0)) AiTaticsIdle(game, npc, 25);
      --p[3];
      return 1;
    }
    // With the tries spent, one square off is still good enough to pose; anything further drops
    // the pose.
    if (away > 1) {
      p[0] = 0;
      AiTaticsIdle(game, npc, 50);
      return 1;
    }
    if (const u8 facing = FacingFor(ClassOf(npc), mode); facing != 0xFF)
      if (UnitPath* path = PathOf(npc)) PathSetDirection(path, facing);
    // This class gives up the pose 95 times in 100, even though it has walked to the spot.
    if (ClassOf(npc) == 511 && SeedRoll(&npc->tSeed, 100) < 95) {
      p[0] = 0;
      AiTaticsIdle(game, npc, 50);
      return 1;
    }
    if (npc->dwMode != mode) {
      MonsterModeRequest r;
      MonsterModeFillRequest(&r, mode, npc, npc, 0, 0);
      MonsterModeSet(game, &r);
      // Spent once the mode is requested, whatever the outcome, so the pose is struck once and not
      // on each think.
      p[0] = 0;
    } else {
      AiTaticsIdle(game, npc, 50);
    }
    return 1;
  }
  // Takes effect on a later think, since 0 is still returned and the caller goes on. Only the mode
  // is written; point and tries stay what the command already holds.
  if (ClassOf(npc) == 178 && SeedRoll(&npc->tSeed, 100) < 66) {
    if (AiCommand* c = NeedCommand(game, npc, kCmdPose)) c->adwParams[0] = 8;
  }
  return 0;
}

BOOL AiRunRandomCommand(KGAMEDATA* game, Unit* npc) {
  // Rolls come from the NPC's own seed, so adding or dropping one shifts every later draw of that
  // NPC.
  if (SeedRoll(&npc->tSeed, 100) >= 66) return 0;
  void** slot = AiGeneralGetParams(npc);
  const auto* route = slot ? static_cast<const PresetUnitPath*>(*slot) : nullptr;
  if (!route || route->nPoints <= 0 || !route->pPoints) return 0;
  const PresetUnitPathPoint& e = route->pPoints[SeedRoll(&npc->tSeed, route->nPoints)];
  // Guards the table: rows 0 and 6 are null, and anything beyond lies outside it.
  if (e.nAction < 1 || e.nAction > 5) return 0;
  return AiRandomCommandTable[e.nAction](game, npc, e.nX, e.nY);
}

BOOL AiNpcRemoveWhenFree(KGAMEDATA* game, Unit* npc) {
  // Waits for the last talk to end, so no player is left dealing with an NPC that is gone.
  if (MonsterAIHasInteractingPlayer(MonsterAIGetInteractionList(npc))) return 0;
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, 0, npc, nullptr, 0, 0);
  MonsterModeSet(game, &r);
  return 1;
}

BOOL AiNpcQuestDeathStep(KGAMEDATA* game, Unit* npc) {
  AiCommand* walk = NeedCommand(game, npc, kCmdQuestWalk);
  if (!walk) return 0;
  // The point is chosen once, 3 squares further on both axes, and kept by later calls because it
  // is no longer (0, 0).
  if (!walk->adwParams[0] && !walk->adwParams[1]) {
    walk->adwParams[0] = static_cast<u32>(UnitGetX(npc) + 3);
    walk->adwParams[1] = static_cast<u32>(UnitGetY(npc) + 3);
  }
  if (!QuestTest(game, npc, 1)) {
    QuestStep(game, npc, 1);
    StatsSetUnitStat(npc, STATS_HITPOINTS, 0, 0);
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, kModeDead, npc, nullptr, UnitGetX(npc), UnitGetY(npc));
    MonsterModeSet(game, &r);
  }
  walk->adwParams[2] = 1;
  walk->adwParams[3] = 0;
  // Not for the corpse it just made: the idle's neutral mode would stand it up.
  if (npc->dwMode != 0 && npc->dwMode != kModeDead) AiTaticsIdle(game, npc, 1);
  return 1;
}

// The freed captive walks to the point its quest gives while farther than 2;
// there its quest step stops the walk and marks where it stands.
BOOL AiNpcQuestPointWalk(KGAMEDATA* game, Unit* npc) {
  A1Q4AiSaveStart(game, npc);
  if (A1Q4AiPlaceMarker(game, npc)) {
    AiTaticsIdle(game, npc, 8);
    return 1;
  }
  i32 x = 0, y = 0;
  // Without a target the answer is 0, and the NPC thinks on like other town NPCs.
  if (!A1Q4AiGetWalkTarget(game, &x, &y)) return 0;
  if (SquaresTo(npc, x, y) > 2) {
    if (!Walk(game, npc, nullptr, x, y, 0)) AiTaticsIdle(game, npc, 8);
    return 1;
  }
  A1Q4AiStop(game);
  A1Q4AiArrived(game);
  // Arriving costs no think: 0 lets greeting and scripts follow at once.
  return 0;
}

// ---- think functions ----

void AiThinkTownNpc(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext*) {
  if (AiNpcInitHome(game, npc)) return;
  if (ClassOf(npc) == 265 && AiNpcQuestPointWalk(game, npc)) return;
  // Does not end the think, so this class still greets and walks as usual.
  if (ClassOf(npc) == 512) A5Q4OnNpcThink(game, npc);
  // The quest scenes of classes 255 and 254 wait for their quests.
  if (ClassOf(npc) == 201) {
    // The way's walk: a started walk is the think's act; hold stands still.
    BOOL normal = 1, hold = 0;
    A2Q4GuideStep(game, npc, &normal, &hold);
    if (!normal) {
      if (hold) AiTaticsIdle(game, npc, 8);
      return;
    }
    // Until its quest test holds, this class only idles: no greeting, script or route.
    if (!QuestTest(game, npc, 0)) {
      AiTaticsIdle(game, npc, 40);
      return;
    }
  }
  // The order is the priority: a near player stops a script, and a script under way stops a new
  // route draw. The first step to act ends the think.
  if (AiNpcGreetPlayer(game, npc) || AiNpcRunScript(game, npc) || AiRunRandomCommand(game, npc)) return;
  AiTaticsIdle(game, npc, 8);
}

void AiThinkNpcWanderer(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext*) {
  // No greeting step here, so passing players do not interrupt the route.
  if (AiNpcInitHome(game, npc) || AiNpcRunScript(game, npc) || AiRunRandomCommand(game, npc)) return;
  AiTaticsIdle(game, npc, 12);
}

void AiThinkNpcGreeter(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext*) {
  i32 d = 0;
  // Searches the whole level; this NPC does not walk up to anyone but only counts and greets.
  Unit* p = NearestPlayer(game, npc, 0x7FFFFFFF, &d);
  NpcInteractionList* list = MonsterAIGetInteractionList(npc);
  if (p) {
    if (PlayerIsBusy(p) || MonsterAIIsInteractingWith(list, p)) {
      // The countdown stands still during a talk and goes on afterwards where it stopped.
      AiTaticsIdle(game, npc, 10);
      return;
    }
    // A player at distance 23 is near, one at 24 is far.
    Countdown(game, npc, p, d >= 24);
    return;
  }
  const i32 cls = ClassOf(npc);
  // Reached only with no living player on the level, so nobody there sees the NPC vanish.
  if ((cls == 251 || cls == 406) && QuestTest(game, npc, 0) && AiNpcRemoveWhenFree(game, npc)) return;
  AiTaticsIdle(game, npc, 20);
}

void AiThinkTownGuardGreeter(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context) {
  i32 d = 0;
  Unit* p = NearestPlayer(game, npc, 4, &d);
  if (MonsterAIHasInteractingPlayer(MonsterAIGetInteractionList(npc))) {
    AiTaticsIdle(game, npc, 10);
    return;
  }
  // With a free player within 4, two thinks in three go to the greeting countdown; the third, and
  // each think without such a player, goes to the strike.
  if (p && !PlayerIsBusy(p) && SeedRoll(&npc->tSeed, 3) < 2) {
    Countdown(game, npc, p, false);
    return;
  }
  AiThinkGuardStrike(game, npc, context);
}

void AiThinkGuardStrike(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext* context) {
  // The target is the one the context brings, and it may be missing. A refused attack falls
  // through to the idle, so the guard keeps thinking.
  if (context && context->pTarget && context->nDistance <= 25 && Attack(game, npc, context->pTarget)) return;
  AiTaticsIdle(game, npc, 50);
}

void AiThinkNpcQuestStation(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext*) {
  if (AiNpcInitHome(game, npc)) return;
  AiCommand* home = Command(npc, kCmdHome);
  if (!home) return AiTaticsIdle(game, npc, 20);
  // Without the quest's scene the station is home.
  const i32 hx = static_cast<i32>(home->adwParams[0]), hy = static_cast<i32>(home->adwParams[1]);
  // The fourth home parameter is the frame of the last act; AiNpcInitHome does not write it. After
  // acting at frame 1000 the NPC idles through 1199 and may act again from 1200.
  if (game->nFrame - static_cast<i32>(home->adwParams[3]) < 200) return AiTaticsIdle(game, npc, 20);
  if (SquaresTo(npc, hx, hy) > 1) {
    // Stamped before the walk is tried, so a failed walk also waits 200 frames for its next try.
    home->adwParams[3] = static_cast<u32>(game->nFrame);
    if (Walk(game, npc, nullptr, hx, hy, 0)) return;
    return AiTaticsIdle(game, npc, 20);
  }
  if (AiNpcGreetPlayer(game, npc)) {
    home->adwParams[3] = static_cast<u32>(game->nFrame);
    return;
  }
  AiTaticsIdle(game, npc, 20);
}

void AiThinkNpcQuestWalker(KGAMEDATA* game, Unit* npc, MonsterAiThinkContext*) {
  AiNpcQuestDeathStep(game, npc);
  // The step's answer does not tell whether the NPC died, so the mode is asked. A greeting or idle
  // after this point would give the corpse a new mode.
  if (npc->dwMode == 0 || npc->dwMode == kModeDead) return;
  if (MonsterAIHasInteractingPlayer(MonsterAIGetInteractionList(npc))) {
    AiTaticsIdle(game, npc, 40);
    return;
  }
  if (AiNpcGreetPlayer(game, npc)) return;
  AiTaticsIdle(game, npc, 20);
}
