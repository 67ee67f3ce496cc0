#include "VqGame/GAME/CCmd.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmd.h"
#include "VqCommon/UNITS/Units.h"

namespace {
constexpr u8 kIdPlayerGone = 0x5C;
}

void SrvTellPlayerGone(KGAMEDATA* game, ClientRecord* client) {
  if (!game) ERROR_HALT(__LINE__);
  Unit* player = client ? ClientGetPlayerUnit(client, 0) : nullptr;
  if (!player) return;
  for (ClientRecord* c = game->pClientList; c; c = c->pNextInGame)
    if (c != client && ClientGetState(c) == CLIENT_STATE_PLAYING) SCmdSendDword(c, kIdPlayerGone, player->dwUnitId);
}
