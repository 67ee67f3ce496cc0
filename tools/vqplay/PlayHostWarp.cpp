// The host's move of its remote players to a level, on the server's side.
#include "PlayKit.h"

#include <cstring>

#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/InProc.h"
#include "VqGame/GAME/Level.h"

namespace playkit {

void MoveRemotePlayersToLevel(i32 level, const char* own, std::set<u32>* moved) {
  KGAMEDATA* game = SrvLockInProcessGame();
  if (!game) return;
  // The set outlives the call, so a client id already in it is skipped even if that player is back
  // in town.
  for (ClientRecord* c = ClientGetFirstInGame(game); c; c = c->pNextInGame) {
    if (moved->count(c->nClientId)) continue;
    Unit* player = ClientGetPlayerUnit(c, 1);
    // A player without a unit, in another mode or outside a room is passed over without being
    // noted, so a later call can still move them.
    if (!player || player->dwMode != PLRMODE_TOWNNEUTRAL || !UnitGetRoom(player)) continue;
    if (std::strcmp(UnitGetPlayerData(player)->szName, own) == 0) continue;
    moved->insert(c->nClientId);
    LevelWarpPlayer(game, player, level, 0);
  }
  SrvUnlockInProcessGame(game);
}

}  // namespace playkit
