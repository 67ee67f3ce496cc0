/*
 * Walks the in-process game's client list between lock and unlock, copying plain values so that
 * the result holds no pointer into the game afterwards.
 */
#include "ServerPlayers.h"

#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/InProc.h"

namespace nettest {

std::vector<ServerPlayer> ServerPlayers() {
  constexpr i32 kStatLevel = 12;
  std::vector<ServerPlayer> out;
  KGAMEDATA* game = SrvLockInProcessGame();
  // With no game locked, the list is empty and no unlock is due.
  if (!game) return out;
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame) {
    Unit* unit = ClientGetPlayerUnit(c, 0);
    if (!unit) continue;
    out.push_back({unit->dwUnitId, c->szName, static_cast<u32>(unit->dwClassId),
                   static_cast<u32>(StatsGetUnitStat(unit, kStatLevel, 0))});
  }
  SrvUnlockInProcessGame(game);
  return out;
}

}  // namespace nettest
