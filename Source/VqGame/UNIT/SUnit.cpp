#include "VqGame/UNIT/SUnit.h"

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Clients.h"

// stand-in: the unit tables of a game come with the server units.
Unit* SUnitFindUnit(KGAMEDATA*, u32, u32) { return nullptr; }

// The player data keeps the client's id plus one (0: none) in its first
// server word; the record is found again in the unit's game.
ClientRecord* SUnitGetClient(Unit* unit) {
  if (!unit || UnitGetType(unit) != UNIT_PLAYER || !unit->uTypeData || !unit->pGame) return nullptr;
  const u32 stored = UnitGetPlayerData(unit)->dwServer1;
  return stored ? ClientFindById(unit->pGame, stored - 1) : nullptr;
}

void SUnitSetClient(Unit* unit, ClientRecord* client) {
  if (!unit || UnitGetType(unit) != UNIT_PLAYER) ERROR_HALT(__LINE__);
  UnitGetPlayerData(unit)->dwServer1 = client ? client->nClientId + 1 : 0;
  if (client && !unit->pGame) unit->pGame = client->pGame;
}
