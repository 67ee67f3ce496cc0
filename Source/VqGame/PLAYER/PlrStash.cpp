/*
 * Opens the town stash for a player and moves gold between what he carries and what is stored.
 * Operating the stash object makes it the player's interaction target; a later gold action names
 * the stash by id, and its class and both town rooms are then checked again. Gold lives in two
 * neighbouring stats that are read together, worked on in 64 bits and written back as a pair.
 */
#include "VqGame/PLAYER/PlrStash.h"

#include <algorithm>

#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/ITEMS/ItemEffects.h"
#include "VqGame/OBJECTS/ObjMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u8 kTradeCodeStash = 16;

bool InTown(Unit* unit) {
  const GameRoom* room = unit ? UnitGetRoom(unit) : nullptr;
  return room && DungeonIsTownRoom(room);
}

i64 Carried(Unit* p) { return StatsGetUnitStat(p, STATS_GOLD, 0); }
i64 Stashed(Unit* p) { return StatsGetUnitStat(p, STATS_GOLD + 1, 0); }
// Narrows to 32 bits, so callers must have checked both amounts against their limits first.
void SetGold(Unit* p, i64 carried, i64 stashed) {
  StatsSetUnitStat(p, STATS_GOLD, static_cast<i32>(carried), 0);
  StatsSetUnitStat(p, STATS_GOLD + 1, static_cast<i32>(stashed), 0);
}

}  // namespace

i32 PlrStashOperate(ObjOperateParams* p) {
  if (!p || !p->pGame || !p->pObject || !p->pPlayer || p->pPlayer->eType != UNIT_PLAYER) return 0;
  if (p->nClass != STASH_OBJECT_CLASS || !InTown(p->pPlayer) || !InTown(p->pObject)) return 0;
  SUnitSetInteractTarget(p->pPlayer, UNIT_OBJECT, p->pObject->dwUnitId);
  if (ClientRecord* client = SUnitGetClient(p->pPlayer)) SCmdSendTradeAction(client, kTradeCodeStash);
  ItemModeRefreshItems(p->pGame, p->pPlayer, 0);
  return 0;
}

void PlrStashOnGoldAction(KGAMEDATA* game, Unit* player, u32 stashId, i32 action, u32 amount) {
  if (!game || !player || player->eType != UNIT_PLAYER) return;
  Unit* stash = SUnitFindUnit(game, UNIT_OBJECT, stashId);
  if (!stash || stash->dwClassId != static_cast<u32>(STASH_OBJECT_CLASS) || !InTown(stash) || !InTown(player)) return;
  // An amount of 0xFFFFFFFF becomes -1 here and fails the n <= 0 tests below.
  const i64 n = static_cast<i32>(amount);  // signed, as the client sent it
  const i64 carried = Carried(player), stashed = Stashed(player);
  switch (action) {
    case STASH_ACTION_CLOSE: {
      u32 type = 0, id = 0;
      if (SUnitGetInteractTarget(player, &type, &id) && type == UNIT_OBJECT) SUnitClearInteractTarget(player);
      ItemModeRefreshItems(game, player, 0);
      return;
    }
    case STASH_ACTION_WITHDRAW:
      if (n <= 0 || n > stashed) return;
      // A withdrawal is all or nothing, unlike a deposit, which is cut to the room left.
      if (carried + n > UnitGetGoldLimit(player)) {
        SUnitSetEventId(player, STASH_EVENT_TOO_MUCH_GOLD, 0);
        return;
      }
      SetGold(player, carried + n, stashed - n);
      return;
    case STASH_ACTION_DEPOSIT: {
      if (n <= 0 || n > carried) return;
      // With a limit of 50000 and 49900 stashed, a deposit of 300 moves 100. A stash already past
      // its limit gives 0 room, not a negative amount.
      const i64 moved = std::min(n, std::max<i64>(UnitGetStashGoldLimit(player) - stashed, 0));
      if (moved > 0) SetGold(player, carried - moved, stashed + moved);
      return;
    }
    default:
      return;
  }
}
