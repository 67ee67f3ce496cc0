/*
 * Keeps units in doubly linked lists whose first nodes sit in the game's slots, with nodes drawn
 * from the game's memory pool. The index stored in a unit ties it to its list: adding requires
 * that it be unset, so a unit joins one list at a time, and removal uses it to pick the list to
 * search. A player must start a list before other units can join behind it.
 */
#include "VqGame/GAME/Targets.h"

#include "Corbel/Src/MemPool.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/UNIT/SUnit.h"

namespace {

constexpr u32 kMaxClientsForAList = 9;

bool Listable(Unit* u) { return u && (u->eType == UNIT_PLAYER || u->eType == UNIT_MONSTER); }

// The zeroed allocation leaves both links null, which marks a list's ends, so callers set only the
// links they need.
TargetListNode* NewNode(KGAMEDATA* game, Unit* unit, u32 flags) {
  auto* n = static_cast<TargetListNode*>(MEM_POOL_ALLOC_ZERO(game->pMemPool, sizeof(TargetListNode)));
  if (n) {
    n->pUnit = unit;
    n->dwFlags = flags;
  }
  return n;
}

}  // namespace

TargetListNode* TargetsGetList(KGAMEDATA* game, i32 list) {
  return game && list >= 0 && list < TARGET_LISTS ? game->apTargetLists[list] : nullptr;
}

void TargetsStartPlayerList(KGAMEDATA* game, Unit* player, u32 flags) {
  if (!game || !player || player->eType != UNIT_PLAYER || player->dwTargetList != SUNIT_NO_TARGET_LIST) return;
  // With 9 or more clients the player stays in no list.
  if (game->nClients >= kMaxClientsForAList) return;
  for (i32 i = 0; i < TARGET_PLAYER_LISTS; ++i) {
    if (game->apTargetLists[i]) continue;
    TargetListNode* n = NewNode(game, player, flags);
    if (!n) return;
    game->apTargetLists[i] = n;
    player->dwTargetList = static_cast<u32>(i);
    return;
  }
}

void TargetsAddUnit(KGAMEDATA* game, Unit* unit, u32 flags, i32 list) {
  if (!game || (list != 8 && list != 9) || !Listable(unit) || unit->dwTargetList != SUNIT_NO_TARGET_LIST) return;
  TargetListNode* n = NewNode(game, unit, flags);
  if (!n) return;
  n->pNext = game->apTargetLists[list];
  if (n->pNext) n->pNext->pPrev = n;
  game->apTargetLists[list] = n;
  // Set only once the node is linked, so a failed allocation leaves the unit free to be added
  // later.
  unit->dwTargetList = static_cast<u32>(list);
}

void TargetsAddUnitToList(KGAMEDATA* game, Unit* unit, u32 flags, i32 list) {
  if (!game || list < 0 || list >= TARGET_PLAYER_LISTS || !Listable(unit) ||
      unit->dwTargetList != SUNIT_NO_TARGET_LIST)
    return;
  TargetListNode* head = game->apTargetLists[list];
  if (!head || !head->pUnit) return;
  TargetListNode* n = NewNode(game, unit, flags);
  if (!n) return;
  // The player keeps the slot: with P, A listed, adding B gives P, B, A.
  n->pPrev = head;
  n->pNext = head->pNext;
  if (n->pNext) n->pNext->pPrev = n;
  head->pNext = n;
  unit->dwTargetList = static_cast<u32>(list);
}

void TargetsRemoveUnit(KGAMEDATA* game, Unit* unit) {
  if (!game || !Listable(unit) || unit->dwTargetList == SUNIT_NO_TARGET_LIST) return;
  const u32 list = unit->dwTargetList;
  unit->dwTargetList = SUNIT_NO_TARGET_LIST;
  if (list >= TARGET_LISTS) return;
  TargetListNode* n = game->apTargetLists[list];
  // A player list's head is never taken out this way.
  if (n && list < TARGET_PLAYER_LISTS) n = n->pNext;
  for (; n; n = n->pNext) {
    if (n->pUnit != unit) continue;
    // No previous node means first in list 8 or 9, so the slot itself must move on.
    if (n->pPrev) n->pPrev->pNext = n->pNext;
    else game->apTargetLists[list] = n->pNext;
    if (n->pNext) n->pNext->pPrev = n->pPrev;
    MEM_POOL_FREE(game->pMemPool, n);
    return;
  }
}

// Any member will do, not just the head; the whole list goes.
void TargetsFreeList(KGAMEDATA* game, Unit* unit) {
  if (!game || !unit || unit->dwTargetList >= TARGET_LISTS) return;
  const u32 list = unit->dwTargetList;
  for (TargetListNode* n = game->apTargetLists[list]; n;) {
    // Read before the node is freed.
    TargetListNode* next = n->pNext;
    if (n->pUnit) n->pUnit->dwTargetList = SUNIT_NO_TARGET_LIST;
    MEM_POOL_FREE(game->pMemPool, n);
    n = next;
  }
  game->apTargetLists[list] = nullptr;
  unit->dwTargetList = SUNIT_NO_TARGET_LIST;
}
