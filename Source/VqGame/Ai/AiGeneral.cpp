/*
 * Keeps each monster's AI record and runs its thinks. The record holds a circular command list, an
 * owner reference, a list of follower ids, three values and the installed think function, and
 * AiGeneralGetControl is the way in to it. MonsterAIAssign turns a state into a table row and
 * installs that row's think. MonsterAIThinkTraced builds a fresh context and passes it through
 * pre-think, target search and post-search, each of which can end the turn, before the installed
 * think is called. Members of a group share state through their leader's record.
 */
#include "VqGame/Ai/AiGeneral.h"

#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Levels.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DATATBLS/Objects.h"
#include "VqCommon/DRLG/Preset.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkBurrow.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/OBJECTS/Objects.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

// The type check has to come before the cast, because uTypeData is read as MonsterData only for
// monsters. Null is an accepted argument, which lets callers pass the result of a failed unit
// search straight in.
MonsterAiControl* AiGeneralGetControl(Unit* monster) {
  if (!monster || monster->eType != UNIT_MONSTER || !monster->uTypeData) return nullptr;
  return static_cast<MonsterAiControl*>(static_cast<MonsterData*>(monster->uTypeData)->pAiControl);
}

namespace {

// Marks an empty unit reference. Zero is not used for this, so a zeroed record still has to be
// initialised.
constexpr u32 kNoId = 0xFFFFFFFFu;

// The game's pool comes first and the monster's own is the fallback. Adding and removing a command
// both choose through here, so pass the same game to both and the node goes back to the pool it
// came from.
PoolSystem* PoolOf(KGAMEDATA* game, Unit* monster) {
  return game ? game->pMemPool : monster ? monster->pMemPool : nullptr;
}
// These three return references, so the record's untyped pointers can be assigned as well as read.
// Current is the cursor in the command circle and First its head; both are null when the circle is
// empty.
AiCommand*& Current(MonsterAiControl* c) { return reinterpret_cast<AiCommand*&>(c->pCurrentCommand); }
AiCommand*& First(MonsterAiControl* c) { return reinterpret_cast<AiCommand*&>(c->pCommands); }
AiFollowerNode*& Followers(MonsterAiControl* c) { return reinterpret_cast<AiFollowerNode*&>(c->pFollowers); }

// An empty reference is this pair of values, the same that AiGeneralInitControl writes. The flags
// are left as they are.
void ClearOwner(MonsterAiControl* c) {
  c->dwOwnerId = kNoId;
  c->dwOwnerType = UNIT_MONSTER;
}

void FreeCommands(PoolSystem* pool, MonsterAiControl* c) {
  AiCommand* first = First(c);
  if (!first) return;
  // The last node's pNext becomes null so that the loop can end. With a single node, pPrev is the
  // node itself and this still works.
  first->pPrev->pNext = nullptr;  // open the circle
  for (AiCommand* n = first; n;) {
    // The link must be read before the node is released.
    AiCommand* next = n->pNext;
    MEM_POOL_FREE(pool, n);
    n = next;
  }
  First(c) = Current(c) = nullptr;
}

Unit* FindIn(KGAMEDATA* game, u32 type, u32 id) { return game && id != kNoId ? SUnitFindUnit(game, type, id) : nullptr; }

}  // namespace

// Slots are numbered from 1 to 3 and stored from index 0; other numbers are ignored.
void AiGeneralSetValue(Unit* monster, i32 slot, i32 value) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (c && slot >= 1 && slot <= 3) c->anValues[slot - 1] = value;
}

// A bad slot or a missing record answers 0, which a caller can't tell from a stored 0.
i32 AiGeneralGetValue(Unit* monster, i32 slot) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  return c && slot >= 1 && slot <= 3 ? c->anValues[slot - 1] : 0;
}

u32 AiGeneralGetSpawnClass(Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  return c ? c->dwSpawnClass : kNoId;
}

// Links a zeroed node in just before the current one: with A, B and current B the circle becomes
// A, new, B. The cursor stays where it was, except in an empty circle, where the new node becomes
// both first and current.
AiCommand* AiGeneralAddCommand(KGAMEDATA* game, Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return nullptr;
  auto* node = static_cast<AiCommand*>(MEM_POOL_ALLOC_ZERO(PoolOf(game, monster), sizeof(AiCommand)));
  AiCommand* at = Current(c);
  if (!at) {
    node->pNext = node->pPrev = node;
    First(c) = Current(c) = node;
    return node;
  }
  node->pNext = at;
  node->pPrev = at->pPrev;
  at->pPrev->pNext = node;
  at->pPrev = node;
  // Inserting before the head would otherwise put the new node at the end of the order.
  if (First(c) == at) First(c) = node;
  return node;
}

// Copies the id and the four parameters but not the links, so the record may live on the caller's
// stack. The new command becomes current and the former one follows it, so the last push is served
// first.
AiCommand* AiGeneralPushCommand(KGAMEDATA* game, Unit* monster, const AiCommand* record) {
  AiCommand* node = record ? AiGeneralAddCommand(game, monster) : nullptr;
  if (!node) return nullptr;
  node->dwId = record->dwId;
  for (i32 i = 0; i < 4; ++i) node->adwParams[i] = record->adwParams[i];
  Current(AiGeneralGetControl(monster)) = node;
  return node;
}

AiCommand* AiGeneralFindCommand(Unit* monster, u32 id, BOOL makeCurrent) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  AiCommand* at = c ? Current(c) : nullptr;
  if (!at) return nullptr;
  // The search starts behind the cursor and tests the current node last. With duplicate ids,
  // repeated calls that move the cursor therefore visit them in turn.
  for (AiCommand* n = at->pNext;; n = n->pNext) {
    if (n->dwId == id) {
      if (makeCurrent) Current(c) = n;
      return n;
    }
    if (n == at) return nullptr;
  }
}

// A command created here has zero parameters and becomes current even when makeCurrent is 0,
// because it goes through AiGeneralPushCommand.
AiCommand* AiGeneralFindOrAddCommand(KGAMEDATA* game, Unit* monster, u32 id, BOOL makeCurrent) {
  if (AiCommand* found = AiGeneralFindCommand(monster, id, makeCurrent)) return found;
  AiCommand record{};
  record.dwId = id;
  return AiGeneralPushCommand(game, monster, &record);
}

AiCommand* AiGeneralGetCurrentCommand(Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  return c ? Current(c) : nullptr;
}

AiCommand* AiGeneralGetFirstCommand(Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  return c ? First(c) : nullptr;
}

void AiGeneralRemoveCurrentCommand(KGAMEDATA* game, Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  AiCommand* node = c ? Current(c) : nullptr;
  if (!node) return;
  // A node that is its own neighbour is the last one, so both pointers must be cleared rather than
  // moved.
  if (node->pNext == node) {
    First(c) = Current(c) = nullptr;
  } else {
    node->pPrev->pNext = node->pNext;
    node->pNext->pPrev = node->pPrev;
    // The cursor passes to the following command, and the head moves too if it was the one
    // removed, so neither points at the released node.
    Current(c) = node->pNext;
    if (First(c) == node) First(c) = node->pNext;
  }
  MEM_POOL_FREE(PoolOf(game, monster), node);
}

void AiGeneralRemoveAllCommands(KGAMEDATA* game, Unit* monster) {
  while (AiGeneralGetCurrentCommand(monster)) AiGeneralRemoveCurrentCommand(game, monster);
}

// A given node wins over the step count and is not looked up, so it must belong to this monster's
// circle. Otherwise positive steps go forward and negative ones back, wrapping round the circle.
void AiGeneralMoveCurrent(Unit* monster, i32 steps, AiCommand* node) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return;
  if (node) {
    Current(c) = node;
    return;
  }
  AiCommand* at = Current(c);
  for (; at && steps > 0; --steps) at = at->pNext;
  for (; at && steps < 0; ++steps) at = at->pPrev;
  Current(c) = at;
}

// Flags are only added here: passing 0 for leader or keepGroup leaves a flag that is already set.
// The game is stored too, and the group functions prefer it when they look up members.
void AiGeneralSetOwner(KGAMEDATA* game, Unit* monster, u32 ownerId, u32 ownerType, BOOL leader, BOOL keepGroup) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return;
  c->pOwnerGame = game;
  c->dwOwnerId = ownerId;
  c->dwOwnerType = ownerType;
  if (leader) c->dwFlags |= AI_FLAG_LEADER;
  if (keepGroup) c->dwFlags |= AI_FLAG_KEEP_GROUP;
}

void AiGeneralGetOwnerRef(Unit* monster, u32* ownerId, u32* ownerType) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  u32 id = c ? c->dwOwnerId : kNoId, type = c ? c->dwOwnerType : UNIT_MONSTER;
  // stand-in (summons and pets): a monster without an owner reference answers
  // its unit's owner, which the summoning code not built yet sets.
  if (id == kNoId && monster && UnitTestFlagEx(monster, UNIT_FLAGEX_HAS_OWNER)) {
    id = monster->dwOwnerId;
    type = monster->dwOwnerType;
  }
  // Either output may be null when the caller needs only the other.
  if (ownerId) *ownerId = id;
  if (ownerType) *ownerType = type;
}

Unit* AiGeneralGetOwner(KGAMEDATA* game, Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  u32 id = kNoId, type = UNIT_MONSTER;
  AiGeneralGetOwnerRef(monster, &id, &type);
  // The stored game counts only when the control itself holds the reference. An id taken from the
  // unit's own owner fields is looked up in the game passed in, or in the monster's game if there
  // is none.
  KGAMEDATA* in = c && c->dwOwnerId != kNoId && c->pOwnerGame ? c->pOwnerGame : game ? game : monster ? monster->pGame
                                                                                               : nullptr;
  return FindIn(in, type, id);
}

// The node goes to the front, so the list runs from newest to oldest. Only the leader's side is
// written; the follower's reference has to be set by AiGeneralSetOwner, as AiGeneralPromoteLeader
// does. A null follower is stored as an empty id, which later searches skip.
void AiGeneralAddFollower(KGAMEDATA* game, Unit* leader, Unit* follower) {
  MonsterAiControl* c = AiGeneralGetControl(leader);
  if (!c) return;
  auto* node = static_cast<AiFollowerNode*>(MEM_POOL_ALLOC_ZERO(PoolOf(game, leader), sizeof(AiFollowerNode)));
  node->dwUnitId = follower ? follower->dwUnitId : kNoId;
  node->pNext = Followers(c);
  Followers(c) = node;
}

// Copies ids without looking the units up, so an id may belong to a unit that is gone. The
// caller's array needs room for max entries.
i32 AiGeneralGetFollowers(Unit* leader, u32* ids, i32 max) {
  MonsterAiControl* c = AiGeneralGetControl(leader);
  i32 n = 0;
  for (AiFollowerNode* p = c ? Followers(c) : nullptr; p && n < max; p = p->pNext) ids[n++] = p->dwUnitId;
  return n;
}

void AiGeneralFreeFollowerList(KGAMEDATA* game, AiFollowerNode* list) {
  while (list) {
    AiFollowerNode* next = list->pNext;
    MEM_POOL_FREE(game ? game->pMemPool : nullptr, list);
    list = next;
  }
}

void AiGeneralFreeFollowers(KGAMEDATA* game, MonsterAiControl* control) {
  if (!control) return;
  AiGeneralFreeFollowerList(game, Followers(control));
  // The head is cleared so that the record does not keep a pointer to released nodes.
  Followers(control) = nullptr;
}

void AiGeneralLeaveLeader(Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return;
  KGAMEDATA* game = c->pOwnerGame ? c->pOwnerGame : monster->pGame;
  Unit* leader = c->dwOwnerType == UNIT_MONSTER ? FindIn(game, UNIT_MONSTER, c->dwOwnerId) : nullptr;
  if (MonsterAiControl* lc = leader ? AiGeneralGetControl(leader) : nullptr) {
    // Walking the address of each link lets the head and the inner nodes be unlinked in the same
    // way. The break is needed: after the last node is removed *at is null, and the loop's step
    // would read through it.
    for (AiFollowerNode** at = &Followers(lc); *at; at = &(*at)->pNext)
      if ((*at)->dwUnitId == monster->dwUnitId) {
        AiFollowerNode* gone = *at;
        *at = gone->pNext;
        MEM_POOL_FREE(PoolOf(game, leader), gone);
        break;
      }
  }
  // The reference is cleared even if the leader could not be found.
  ClearOwner(c);
}

void AiGeneralDisband(Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  // Only a monster whose owner reference names itself may disband a group; for a plain follower
  // this does nothing.
  if (!c || c->dwOwnerType != UNIT_MONSTER || c->dwOwnerId != monster->dwUnitId) return;
  KGAMEDATA* game = c->pOwnerGame ? c->pOwnerGame : monster->pGame;
  // The followers' references are cleared first, since the list that names them is released next.
  // A follower that no longer exists gives a null control and is skipped.
  for (AiFollowerNode* p = Followers(c); p; p = p->pNext)
    if (MonsterAiControl* fc = AiGeneralGetControl(FindIn(game, UNIT_MONSTER, p->dwUnitId))) ClearOwner(fc);
  AiGeneralFreeFollowers(game, c);
}

// Can be called on a follower as well as on the leader, because the list is taken from the monster
// that the owner reference names. A missing callback halts the program.
void AiGeneralForEachFollower(Unit* monster, void* argument, i32 extra, AiFollowerCallback callback) {
  if (!callback) ERROR_HALT(__LINE__);
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return;
  KGAMEDATA* game = c->pOwnerGame ? c->pOwnerGame : monster->pGame;
  Unit* leader = c->dwOwnerType == UNIT_MONSTER ? FindIn(game, UNIT_MONSTER, c->dwOwnerId) : nullptr;
  MonsterAiControl* lc = AiGeneralGetControl(leader);
  for (AiFollowerNode* p = lc ? Followers(lc) : nullptr; p;) {
    // Only the follower being visited may be taken out: the next node has already been chosen and
    // must survive the callback.
    AiFollowerNode* next = p->pNext;  // the callback may take the follower out
    if (Unit* f = FindIn(game, UNIT_MONSTER, p->dwUnitId)) callback(f, argument, extra);
    p = next;
  }
}

void AiGeneralBroadcastCommand(KGAMEDATA* game, Unit* monster, const AiCommand* record) {
  if (!record) return;
  // The callback has a single argument pointer, so game and record travel together. A local is
  // enough, as the calls finish before this function returns.
  struct Push {
    KGAMEDATA* game;
    const AiCommand* record;
  } push{game, record};
  AiGeneralForEachFollower(
      monster, &push, 0,
      [](Unit* follower, void* arg, i32) {
        auto* p = static_cast<Push*>(arg);
        AiGeneralPushCommand(p->game, follower, p->record);
      });
}

void AiGeneralPromoteLeader(MonsterAiControl* control, Unit* oldLeader) {
  if (!control || !oldLeader) return;
  KGAMEDATA* game = control->pOwnerGame ? control->pOwnerGame : oldLeader->pGame;
  Unit* leader = nullptr;
  AiFollowerNode* p = Followers(control);
  // The step runs once more after the leader is found, so p then stands behind it. With a list of
  // X (gone), B, C, B becomes the leader and p points at C.
  for (; p && !leader; p = p->pNext) leader = FindIn(game, UNIT_MONSTER, p->dwUnitId);
  if (!leader) return;
  AiGeneralSetOwner(game, leader, leader->dwUnitId, UNIT_MONSTER, 1, 1);
  AiGeneralSetOwner(game, oldLeader, leader->dwUnitId, UNIT_MONSTER, 0, 0);
  // The old leader joins the new one's list as an ordinary member.
  AiGeneralAddFollower(game, leader, oldLeader);
  // Goes on from where the search stopped; the nodes before that point had no living unit or were
  // the new leader itself.
  for (; p; p = p->pNext) {
    Unit* f = FindIn(game, UNIT_MONSTER, p->dwUnitId);
    if (!f || f == leader) continue;
    AiGeneralSetOwner(game, f, leader->dwUnitId, UNIT_MONSTER, 0, 0);
    AiGeneralAddFollower(game, leader, f);
  }
}

// A group marked to stay together gets a new leader, while the others just lose their owner
// reference. Monsters without the leader flag are left alone.
void AiGeneralOnLeaderDeath(Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c || !(c->dwFlags & AI_FLAG_LEADER)) return;
  if (c->dwFlags & AI_FLAG_KEEP_GROUP) {
    AiGeneralPromoteLeader(c, monster);
    return;
  }
  KGAMEDATA* game = c->pOwnerGame ? c->pOwnerGame : monster->pGame;
  for (AiFollowerNode* p = Followers(c); p; p = p->pNext)
    if (MonsterAiControl* fc = AiGeneralGetControl(FindIn(game, UNIT_MONSTER, p->dwUnitId))) ClearOwner(fc);
}

// Moves the group state out of a record so that AiGeneralRestoreGroupState can put it into
// another. If there is nothing to take, only ownerId is written, as the empty id, and the other
// outputs keep the caller's values.
void AiGeneralTakeGroupState(Unit* monster, u32* ownerId, u32* ownerType, BOOL* leader, BOOL* keepGroup,
                             AiFollowerNode** followers) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (ownerId) *ownerId = kNoId;
  if (!c || c->dwOwnerType != UNIT_MONSTER) return;
  if (ownerId) *ownerId = c->dwOwnerId;
  if (ownerType) *ownerType = c->dwOwnerType;
  if (leader) *leader = (c->dwFlags & AI_FLAG_LEADER) ? 1 : 0;
  if (keepGroup) *keepGroup = (c->dwFlags & AI_FLAG_KEEP_GROUP) ? 1 : 0;
  if (followers) {
    *followers = Followers(c);
    // Ownership of the nodes passes to the caller. Clearing the head keeps a later release of this
    // record from freeing them as well.
    Followers(c) = nullptr;
  }
  c->dwOwnerId = kNoId;
}

// Frees the followers already present before it adopts the given list. Without a control record
// the list is not taken over and remains the caller's.
void AiGeneralRestoreGroupState(KGAMEDATA* game, Unit* monster, u32 ownerId, u32 ownerType, BOOL leader,
                                BOOL keepGroup, AiFollowerNode* followers) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  if (!c) return;
  AiGeneralFreeFollowers(game, c);
  AiGeneralSetOwner(game, monster, ownerId, ownerType, leader, keepGroup);
  Followers(c) = followers;
}

MonsterAiControl* AiGeneralCreateControl(KGAMEDATA* game) {
  auto* c = static_cast<MonsterAiControl*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(MonsterAiControl)));
  // Zeroed memory would read as references to unit 0, so the empty ids have to be written before
  // the record is used.
  AiGeneralInitControl(c);
  return c;
}

void AiGeneralFreeControl(KGAMEDATA* game, MonsterAiControl* control) {
  if (!control) return;
  // The path, followers and commands are reached only through the record, so they are released
  // before it.
  AiGeneralFreeHandedOver(game, control);
  AiGeneralFreeFollowers(game, control);
  FreeCommands(game ? game->pMemPool : nullptr, control);
  MEM_POOL_FREE(game->pMemPool, control);
}

// ---- the AI core ----------------------------------------------------------------------

namespace {

constexpr i32 kStateMonsterHeld = 54;  // no assignment while it is carried
constexpr i32 kStateSwitchHold = 12;
constexpr i32 kStateSkipThink = 21;
// The distance that stands for no target. It is larger than the ranges used here, so a plain
// less-than test rejects it.
constexpr i32 kFarAway = 0x7FFFFFFF;
constexpr i32 kSlotRange = 55;
constexpr u16 kCollisionDoor = 0x800;
constexpr i32 kScanClosedDoor = 8;
constexpr i32 kDefaultRange = 35;
constexpr i32 kOtherRange = 35;
constexpr u32 kModeWalk = 2;
constexpr u16 kFootprintMask = 64;
constexpr u32 kUnitFlagTargetable = 0x4;
constexpr u32 kTypeFlagAlerting = 0x8;
constexpr u32 kTypeFlagSwitchStrict = 0x2;
constexpr i32 kAlertClass = 250;
constexpr i32 kAlertRange = 20;

// Null counts as dead, which saves callers a separate check. The second mode tested differs
// between players and other units.
bool IsDead(Unit* u) {
  if (!u) return true;
  if (u->eType == UNIT_PLAYER) return u->dwMode == 0 || u->dwMode == 17;
  return u->dwMode == 0 || u->dwMode == 12;
}

bool CanWalk(Unit* monster) { return DataTablesMonsterHasMode(static_cast<i32>(monster->dwClassId), kModeWalk); }

const MonStatsRecord* RowOf(Unit* monster) {
  auto* d = monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
  return d ? d->pMonStatsTxt : nullptr;
}

// Takes a bit number, not a mask; a missing row has no flags.
bool RowFlag(const MonStatsRecord* row, i32 bit) { return row && (row->dwFlags & (1u << bit)); }

i32 ActOf(Unit* u) {
  GameRoom* room = UnitGetRoom(u);
  return room ? DungeonGetActFromLevelId(DungeonGetLevelId(room)) : -1;
}

// Larger axis plus half the smaller, between two squares.
i32 SlotDistance(i32 ax, i32 ay, i32 bx, i32 by) {
  const i32 dx = std::abs(ax - bx), dy = std::abs(ay - by);
  // With dx = 10 and dy = 4 this gives 10 + 2 = 12.
  return std::max(dx, dy) + std::min(dx, dy) / 2;
}

// Starts from a cleared context so that nothing carries over from the last think. It fails if the
// control or one of the two class rows is missing, and callers must not use the context then.
bool BuildContext(Unit* monster, MonsterAiThinkContext* ctx) {
  *ctx = {};
  ctx->pControl = AiGeneralGetControl(monster);
  ctx->pMonStats = RowOf(monster);
  ctx->pMonStats2 = monster ? DataTablesGetMonStats2Record(static_cast<i32>(monster->dwClassId)) : nullptr;
  ctx->nDistance = kFarAway;
  return ctx->pControl && ctx->pMonStats && ctx->pMonStats2;
}

// Keeps two nearest units, one for low-threat monsters and one for the rest, so that a near but
// unimportant unit does not displace a proper target.
struct OtherScan {
  KGAMEDATA* game;
  Unit* monster;
  Unit* best;
  i32 bestDistance;
  Unit* low;
  i32 lowDistance;
};

i32 ScanRoom(GameRoom* room, void* data) {
  auto* s = static_cast<OtherScan*>(data);
  if (!room || DungeonIsTownRoom(room)) return 1;
  for (Unit* u = *DungeonGetRoomUnitList(room); u; u = u->ptRoomNext) {
    if (u == s->monster || IsDead(u)) continue;
    if (u->eType != UNIT_PLAYER && !(u->eType == UNIT_MONSTER && (u->dwFlags & kUnitFlagTargetable))) continue;
    if (!SUnitsAreHostile(s->game, s->monster, u)) continue;
    const i32 d = UnitGetDistance(s->monster, u);
    // The range is exclusive: 34 counts and 35 does not.
    if (d >= kOtherRange) continue;
    // Players have no class row, so they are never low threat.
    const MonStatsRecord* row = RowOf(u);
    const bool lowThreat = row && row->nThreat < 2;
    if (lowThreat) {
      if (d < s->lowDistance) s->low = u, s->lowDistance = d;
    } else if (d < s->bestDistance) {
      s->best = u, s->bestDistance = d;
    }
  }
  return 1;  // on to the next room
}

}  // namespace

void AiGeneralInitControl(MonsterAiControl* c) {
  if (!c) return;
  c->dwTrackedId = 0xFFFFFFFFu;
  c->dwTrackedType = UNIT_MONSTER;
  c->dwOwnerId = 0xFFFFFFFFu;
  c->dwOwnerType = UNIT_MONSTER;
  c->dwSpawnClass = 0xFFFFFFFFu;
}

// The handed-over pointer is released as a PresetUnitPath, so whatever is stored through
// AiGeneralGetParams must be one.
void AiGeneralFreeHandedOver(KGAMEDATA* game, MonsterAiControl* control) {
  if (!control || !control->pHandedOver) return;
  PresetFreePath(game ? game->pMemPool : nullptr, static_cast<PresetUnitPath*>(control->pHandedOver));
  control->pHandedOver = nullptr;
}

// Gives the address of the field rather than its content, so the caller can replace or clear the
// pointer in place.
void** AiGeneralGetParams(Unit* monster) {
  MonsterAiControl* c = AiGeneralGetControl(monster);
  return c ? &c->pHandedOver : nullptr;
}

BOOL MonsterCanSwitchAI(Unit* monster) {
  const MonStatsRecord* row = RowOf(monster);
  // stand-in (second-table switch test): the class's own columns decide.
  return row && !RowFlag(row, MONSTATS_FLAG_BOSS) && RowFlag(row, MONSTATS_FLAG_SWITCHAI) ? 1 : 0;
}

// Only states 10, 11 and 12 are restricted; the others are accepted at once. The strict form also
// refuses monsters that carry the type flag.
BOOL MonsterAICanSwitchState(Unit* monster, i32 state, BOOL strict) {
  if (state != 10 && state != 11 && state != 12) return 1;
  auto* d = monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
  if (strict && d && (d->dwTypeFlags & kTypeFlagSwitchStrict)) return 0;
  return MonsterCanSwitchAI(monster);
}

const MonsterAiRow* MonsterAIGetRow(Unit* monster, i32 state) {
  auto own = [&]() -> const MonsterAiRow* {
    const MonStatsRecord* row = RowOf(monster);
    // The index is read as signed, so 0xFFFF becomes -1 and falls back to row 0, as does an index
    // past the table.
    const i32 n = row ? static_cast<i16>(row->wAI) : -1;
    return MonsterAITableRow(n >= 0 && n < AI_TABLE_ROWS ? n : 0);
  };
  if (state == 0) return own();
  // A monster that refuses the switch keeps its own row, so the caller still gets an AI for it.
  if (state == 10 || state == 11 || state == 12) return MonsterCanSwitchAI(monster) ? MonsterAIOverrideRow(state) : own();
  return MonsterAIOverrideRow(state);
}

// The value -666 means leave this slot alone, so a single value can be changed without reading the
// others first.
void MonsterAISetVars(MonsterAiControl* c, i32 v1, i32 v2, i32 v3) {
  if (!c) return;
  if (v1 != -666) c->anValues[0] = v1;
  if (v2 != -666) c->anValues[1] = v2;
  if (v3 != -666) c->anValues[2] = v3;
}

// Quietly skips a held monster, whereas MonsterAIAssign halts on one. Callers that can't rule out
// the held state should come through here.
void MonsterAIAssignOwn(KGAMEDATA* game, Unit* monster, i32 state) {
  auto* d = monster && monster->eType == UNIT_MONSTER ? static_cast<MonsterData*>(monster->uTypeData) : nullptr;
  if (d && d->pAiControl && !UnitHasState(monster, kStateMonsterHeld))
    MonsterAIAssign(game, monster, d->pAiControl, state);
}

void MonsterAIAssign(KGAMEDATA* game, Unit* monster, void* controlRecord, i32 state) {
  if (monster && UnitHasState(monster, kStateMonsterHeld)) ERROR_HALT(__LINE__);
  auto* c = static_cast<MonsterAiControl*>(controlRecord);
  if (!game || !monster || !c || state < 0 || state >= AI_STATES || monster->eType != UNIT_MONSTER) return;
  if (!RowOf(monster)) state = 1;
  if (c->pThink) {
    const MonsterAiRow* current = MonsterAIGetRow(monster, c->nState);
    const AiThinkFn think = current && current->pfnThink ? current->pfnThink : &AiThinkDefault;
    // If the running think belongs to the current row and that row has a hand-over function, this
    // function takes the think's place and only the new state is recorded. Values and commands
    // survive, and the new row's own think is not installed by this call.
    if (current && reinterpret_cast<void*>(think) == c->pThink && current->pfnHandOver) {
      c->nState = state;
      c->pThink = reinterpret_cast<void*>(current->pfnHandOver);
      return;
    }
  }
  // Clearing comes before the row's assign hook, so that what the hook stores is still there at
  // the first think.
  c->anValues[0] = c->anValues[1] = c->anValues[2] = 0;
  AiGeneralRemoveAllCommands(game, monster);
  const MonsterAiRow* row = MonsterAIGetRow(monster, state);
  if (!row) return;
  if (row->pfnOnAssign) {
    MonsterAiThinkContext ctx;
    if (!BuildContext(monster, &ctx)) return;
    // The hook must work on the record that was passed in, which need not be the one the context
    // builder looked up.
    ctx.pControl = c;
    row->pfnOnAssign(game, monster, &ctx);
  }
  c->nState = state;
  c->pThink = reinterpret_cast<void*>(row->pfnThink ? row->pfnThink : &AiThinkDefault);
  // A diver given an AI that does not burrow comes up now, or tries again at
  // its next think.
  if (row->pfnThink != &AiThinkBurrower && row->pfnThink != &AiThinkSubmergedAmbusher && AiIsSubmerged(monster) &&
      !AiEmerge(game, monster))
    AiTaticsThinkAfter(game, monster, 12);
}

void AiThinkNone(KGAMEDATA*, Unit*, MonsterAiThinkContext*) {}

void AiThinkDefault(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext*) {
  // Without a room no further think is scheduled from here.
  if (UnitGetRoom(monster)) AiTaticsIdle(game, monster, 200);
}

namespace {

// A monster of a group reads and writes its leader's record.
MonsterAiControl* GroupRecord(KGAMEDATA* game, Unit* monster) {
  // A group exists only under a monster; one owned by a player gets no shared record.
  Unit* leader = AiGeneralGetOwner(game, monster);
  return leader && leader->eType == UNIT_MONSTER ? AiGeneralGetControl(leader) : nullptr;
}

}  // namespace

// Tries the remembered target first. Failing that, alignment 0 searches the game's target lists
// and other alignments scan the surrounding rooms. Both outputs are preset, so they hold usable
// values on each early return.
Unit* AiTaticsFindTarget(KGAMEDATA* game, Unit* monster, MonsterAiControl* c, i32* distance, u8* inRange) {
  *distance = kFarAway;
  *inRange = 0;
  GameRoom* room = UnitGetRoom(monster);
  if (!room || !c) return nullptr;
  bool clearLine = false;
  MonsterAiControl* group = GroupRecord(game, monster);
  i32 alternation = -1;  // not read
  // The refused-walk flag works once: it is cleared as soon as it has influenced a search.
  if (c->dwFlags & AI_FLAG_WALK_REFUSED) {
    clearLine = true;
    c->dwFlags &= ~AI_FLAG_WALK_REFUSED;
  } else if (!DungeonRoomLevelTest(room)) {
    // A monster that has had no target yet searches with clearLine set, unless the group's
    // alternation value is nonzero.
    clearLine = !(c->dwFlags & AI_FLAG_HAD_TARGET);
    if (group) {
      alternation = group->bGroupAlternation;
      if (alternation) clearLine = false;
    }
  }
  Unit* target = nullptr;
  i32 d = kFarAway;
  if (AiTaticsGetRememberedTarget(game, monster, clearLine, 0, &target, &d)) {
    *distance = d;
    *inRange = UnitIsInAttackRange(monster, target, 0) ? 1 : 0;
    return target;
  }
  const i32 alignment = UnitGetAlignment(monster);
  i32 nearestPlayer = kFarAway;
  if (alignment == 0) {
    const MonStatsRecord* row = RowOf(monster);
    // The difficulty indexes a three-column array, so it is clamped to 0 through 2 first. A column
    // of 0 falls back to the default range.
    const i32 diff = std::clamp<i32>(game->bDifficulty, 0, 2);
    const i32 range = row && row->nAiDist[diff] ? row->nAiDist[diff] : kDefaultRange;
    const i32 act = ActOf(monster);
    // The monster's square and size once; each player's once.
    i32 mx = 0, my = 0;
    UnitGetCoords(monster, &mx, &my);
    const i32 size = UnitGetSizeX(monster);
    // One variable serves as both limit and best score: it starts at the class's range and shrinks
    // with each hit. Comparisons are strict, so a unit at exactly the range is refused and the
    // first of two equals stays.
    i32 best = range;
    auto inAct = [&](Unit* u) {
      GameRoom* at = u ? UnitGetRoom(u) : nullptr;
      // A unit without a room has no act, and the monster's room has one.
      return at && DungeonGetActFromLevelId(DungeonGetLevelId(at)) == act;
    };
    auto distanceTo = [&](Unit* u) {
      i32 ux = 0, uy = 0;
      UnitGetCoords(u, &ux, &uy);
      return UnitGetDistanceOfSquares(mx, my, size, ux, uy, UnitGetSizeX(u));
    };
    auto candidate = [&](Unit* u) { return u && u != monster && !IsDead(u) && inAct(u); };
    auto consider = [&](Unit* u, i32 ud) {
      if (ud >= best || (clearLine && UnitsAreInMeleeRange(monster, u, 4))) return;
      best = ud;
      target = u;
    };
    for (i32 list = 0; list < TARGET_PLAYER_LISTS; ++list) {
      // The head of each list is the player and the nodes behind it are weighed only if that
      // player passes. A player who is dead, in town, in another act or too far off rules out the
      // whole list.
      TargetListNode* head = TargetsGetList(game, list);
      Unit* player = head ? head->pUnit : nullptr;
      if (!player || !inAct(player) || DungeonIsTownRoom(UnitGetRoom(player)) || IsDead(player)) continue;
      i32 px = 0, py = 0;
      UnitGetCoords(player, &px, &py);
      // A cheap estimate from coordinates comes before the distance that accounts for unit sizes.
      if (SlotDistance(px, py, mx, my) >= kSlotRange) continue;
      const i32 pd = distanceTo(player);
      // Recorded even when the player is beyond the range, because this distance is reported when
      // no target is found.
      nearestPlayer = std::min(nearestPlayer, pd);
      consider(player, pd);
      for (TargetListNode* n = head->pNext; n; n = n->pNext)
        if (candidate(n->pUnit)) consider(n->pUnit, distanceTo(n->pUnit));
    }
    for (TargetListNode* n = TargetsGetList(game, 8); n; n = n->pNext)
      if (candidate(n->pUnit)) consider(n->pUnit, distanceTo(n->pUnit));
    // Units of this list compete among themselves first. The nearest one replaces the target found
    // so far only if AiTaticsCheckPathToTarget agrees, so a shorter distance alone is not enough.
    Unit* nearest = nullptr;
    i32 nearestDistance = range;
    for (TargetListNode* n = TargetsGetList(game, 9); n; n = n->pNext) {
      Unit* u = n->pUnit;
      if (!candidate(u)) continue;
      const i32 ud = distanceTo(u);
      if (ud >= nearestDistance || (clearLine && UnitsAreInMeleeRange(monster, u, 4))) continue;
      nearest = u;
      nearestDistance = ud;
    }
    if (nearest && nearest != target &&
        AiTaticsCheckPathToTarget(game, monster, &target, &best, nearest, nearestDistance)) {
      target = nearest;
      best = nearestDistance;
    }
    d = target ? best : kFarAway;
  } else {
    // The monster's own room comes first and then its neighbours, with results gathered in one
    // record. The low-threat unit is weighed against the best one only at the end.
    OtherScan scan{game, monster, nullptr, kFarAway, nullptr, kFarAway};
    ScanRoom(room, &scan);
    DungeonForEachAdjacentRoom(room, &ScanRoom, &scan);
    target = scan.best;
    d = scan.bestDistance;
    if (scan.low && AiTaticsCheckPathToTarget(game, monster, &target, &d, scan.low, scan.lowDistance)) {
      target = scan.low;
      d = scan.lowDistance;
    }
  }
  if (!target) {
    *distance = nearestPlayer;
    return nullptr;
  }
  if (alignment != 2) {
    c->dwFlags |= AI_FLAG_HAD_TARGET;
    // The value flips with each target found: 0 or unread (-1) becomes 1, and 1 becomes 0. It
    // lives in the leader's record, so the members take turns.
    if (group) group->bGroupAlternation = alternation <= 0 ? 1 : 0;
  }
  *distance = d;
  *inRange = UnitIsInAttackRange(monster, target, 0) ? 1 : 0;
  return target;
}

// Answers 1 only after operating a door, and has then already scheduled the next think, so the
// caller must end the turn. The class flag and the collision test come before the unit scan
// because they rule out most calls cheaply.
BOOL MonsterAIOpenDoor(KGAMEDATA* game, Unit* monster) {
  const MonStatsRecord* row = RowOf(monster);
  GameRoom* room = UnitGetRoom(monster);
  if (!row || !room || !(row->dwFlags & (1u << MONSTATS_FLAG_OPENDOORS))) return 0;
  if (!CollisionGetFlagsAt(room, UnitGetX(monster), UnitGetY(monster), kCollisionDoor)) return 0;
  AiSearchRecord s;
  AiTaticsScanUnits(game, monster, &s, nullptr, kScanClosedDoor);
  const ObjectsRecord* door = s.pBest ? DataTablesGetObjectsRecord(static_cast<i32>(s.pBest->dwClassId)) : nullptr;
  if (!door || !door->nMonsterOK) return 0;
  ObjectsOperateFromUnit(game, monster, UNIT_OBJECT, s.pBest->dwUnitId);
  AiTaticsIdle(game, monster, 5);
  return 1;
}

// An answer of 1 means the turn is used up and something has been scheduled. Tracking is dropped
// when the monster can't walk or the tracked unit is gone or dead.
BOOL MonsterAIPreThink(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (UnitHasState(monster, kStateSkipThink)) {
    AiTaticsIdle(game, monster, 3);
    return 1;
  }
  if (MonsterAIOpenDoor(game, monster)) return 1;
  MonsterAiControl* c = ctx->pControl;
  if (c->dwTrackedId == 0xFFFFFFFFu) return 0;
  if (!CanWalk(monster)) {
    c->dwTrackedId = 0xFFFFFFFFu;
    c->dwTrackedType = UNIT_MONSTER;
    return 0;
  }
  Unit* tracked = SUnitFindUnit(game, c->dwTrackedType, c->dwTrackedId);
  if (!tracked || IsDead(tracked)) {
    c->dwTrackedId = 0xFFFFFFFFu;
    c->dwTrackedType = UNIT_MONSTER;
    return 0;
  }
  const i32 d = UnitGetDistance(monster, tracked);
  if (d < 2 && tracked->eType == UNIT_PLAYER) {
    // Too close to a player: step away, and if that is refused wander nearby, so that the monster
    // still gets an action.
    if (!AiTaticsWalkAway(game, monster, tracked, 19, 0)) AiTaticsWanderNearUnit(game, monster, tracked, 19);
    return 1;
  }
  // From 21 on the monster heads back towards the tracked unit. Distances from 2 to 20 fall
  // through to a normal think, and so does a tracked unit closer than 2 that is not a player.
  if (d >= 21) {
    AiTaticsSetMoveParams(monster, 7, 0, 40);
    AiTaticsWanderNearUnit(game, monster, tracked, 19);
    return 1;
  }
  return 0;
}

// An answer of 1 ends the turn. Mode 0 goes on without searching, modes 3 and above 5 stop at
// once, and mode 2 goes on with or without a target. Modes 1, 4 and 5 differ in what they do when
// nothing is found.
BOOL MonsterAISearchTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  const MonsterAiRow* row = MonsterAIGetRow(monster, ctx->pControl->nState);
  const u32 mode = row ? row->nSearchMode : 3;
  if (mode == 0) return 0;
  if (mode == 3 || mode > 5) return 1;
  ctx->pTarget = AiTaticsFindTarget(game, monster, ctx->pControl, &ctx->nDistance, &ctx->bInRange);
  if (mode == 2 || ctx->pTarget) return 0;
  // Crowded where it stands (the footprint test) and able to walk: asked
  // only where the answer decides.
  auto stuck = [&] {
    i32 x = 0, y = 0;
    UnitGetCoords(monster, &x, &y);
    return CollisionTestPattern(UnitGetRoom(monster), x, y, PathGetUnitSize(monster), kFootprintMask) &&
           CanWalk(monster);
  };
  if (mode == 1) {
    if ((AiTaticsWasJustHit(monster) && CanWalk(monster)) || stuck()) {
      AiTaticsWander(game, monster, 5);
    } else {
      // Without a target the context holds the nearest player's distance, and the waiting time is
      // derived from it.
      AiTaticsIdle(game, monster, AiSearchIdleFrames(ctx->nDistance));
    }
    return 1;
  }
  if (stuck()) AiTaticsWander(game, monster, 5);
  else AiTaticsThinkAfter(game, monster, 20);
  // Mode 5 schedules like mode 4 but still lets the think run, which must then cope with a null
  // target.
  return mode == 4 ? 1 : 0;
}

BOOL MonsterAIPostSearch(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  Unit* target = ctx->pTarget;
  if (!target) return 0;
  MonsterAiControl* c = ctx->pControl;
  auto* d = static_cast<MonsterData*>(monster->uTypeData);
  const bool alerting = monster->dwClassId == kAlertClass || (d->dwTypeFlags & kTypeFlagAlerting) ||
                        RowFlag(ctx->pMonStats, MONSTATS_FLAG_BOSS);
  // The flag makes the alert happen once for each control record. It costs the monster this turn,
  // and the distance must be below 20.
  if (alerting && target->eType == UNIT_PLAYER && ctx->nDistance < kAlertRange && !(c->dwFlags & AI_FLAG_ALERTED)) {
    SUnitSetEventId(monster, 16, 0);
    c->dwFlags |= AI_FLAG_ALERTED;
    AiTaticsIdle(game, monster, 20);
    return 1;
  }
  // stand-in (skills): the reposition step's skill 184 is refused, so it never acts.
  if (!RowFlag(ctx->pMonStats, MONSTATS_FLAG_ISMELEE) || !CanWalk(monster)) return 0;
  const LevelsRecord* level = DataTablesGetLevelsRecord(MonsterGetLevelId(monster));
  const i32 spcWalk = level ? level->nMonSpcWalk : 0;
  // A level value of 0 turns this check off. Otherwise only targets farther away than the value
  // are tested for an open approach.
  if (spcWalk > 0 && ctx->nDistance > spcWalk) {
    if (AiTaticsIsApproachOpen(monster, target)) return 0;
    AiSearchRecord open;
    // The blocked target is excluded, or the scan could return the unit that was just rejected.
    open.pExcluded = target;
    AiTaticsScanUnits(game, monster, &open, nullptr, 11);
    if (open.pBest) {
      // Target, distance and range flag are replaced together, since the think reads them as one
      // set.
      ctx->pTarget = open.pBest;
      ctx->nDistance = open.nBestDistance;
      ctx->bInRange = UnitIsInAttackRange(monster, open.pBest, 0) ? 1 : 0;
      return 0;
    }
    AiTaticsWander(game, monster, 4);
    return 1;
  }
  return 0;
}

// The result tells which stage ended the turn. The order matters: pre-think can act without a
// target, the search fills in the context, and post-search needs it filled.
AiThinkOutcome MonsterAIThinkTraced(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !BuildContext(monster, ctx)) return AI_THINK_NO_ROWS;
  ++game->dwAiThinks;
  // A diver whose think is no longer a burrowing one comes up before anything
  // else, retried each think: no untouchable monster stays in a level.
  const auto think = reinterpret_cast<AiThinkFn>(ctx->pControl->pThink);
  if (AiIsSubmerged(monster) && think != &AiThinkBurrower && think != &AiThinkSubmergedAmbusher &&
      !AiEmerge(game, monster)) {
    AiTaticsThinkAfter(game, monster, 12);
    return AI_THINK_SKIPPED_PRE;
  }
  if (MonsterAIPreThink(game, monster, ctx)) return AI_THINK_SKIPPED_PRE;
  if (MonsterAISearchTarget(game, monster, ctx)) {
    // A diver that lost its prey comes up rather than wait untouchable for
    // a target that may never come back.
    if (!ctx->pTarget && AiIsSubmerged(monster) && !AiEmerge(game, monster)) AiTaticsThinkAfter(game, monster, 12);
    return AI_THINK_SKIPPED_SEARCH;
  }
  if (MonsterAIPostSearch(game, monster, ctx)) return AI_THINK_SKIPPED_POST;
  // A monster held when its class changed got no think; it takes one now.
  if (!ctx->pControl->pThink) MonsterAIAssignOwn(game, monster, 0);
  // Assigning does nothing for a monster that is still held, so the pointer can remain null;
  // halting here prevents a call through it.
  if (!ctx->pControl->pThink) ERROR_HALT(__LINE__);
  // The pointer is read again from the control because the assignment above may have set it after
  // the local copy was made.
  reinterpret_cast<AiThinkFn>(ctx->pControl->pThink)(game, monster, ctx);
  return AI_THINK_RAN;
}

// The form without a result: it supplies the context, drops the outcome and ignores the last two
// arguments.
void MonsterAIThink(KGAMEDATA* game, Unit* monster, u32, u32) {
  MonsterAiThinkContext ctx;
  MonsterAIThinkTraced(game, monster, &ctx);
}

i64 MonsterAIGetDistanceSquared(Unit* a, Unit* b) {
  i32 ax = 0, ay = 0, bx = 0, by = 0;
  UnitGetCoords(a, &ax, &ay);
  UnitGetCoords(b, &bx, &by);
  // Widened before multiplying: a difference of 50000 squares to 2500000000, which no longer fits
  // 32 bits.
  const i64 dx = ax - bx, dy = ay - by;
  return dx * dx + dy * dy;
}

// Reads the record's first four bytes as a number, so the record must begin with a 32-bit field.
// Null answers 0.
i32 MonsterAIGetFirstField(const void* record) { return record ? *static_cast<const i32*>(record) : 0; }
