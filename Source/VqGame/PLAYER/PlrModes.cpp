#include "VqGame/PLAYER/PlrModes.h"

#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"

namespace {
constexpr i32 kStateFrozenAlive = 54;
}

// stand-in (player modes).
void EventDefaultHandlerTable(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  EventReportStandInCall(game, unit, type, arg1, arg2);
}

i32 PlrModesCanAct(KGAMEDATA*, Unit* player, i32, i32, i32) {
  if (!player || UnitHasState(player, kStateFrozenAlive)) return 0;
  const u32 mode = player->dwMode;
  return mode == PLRMODE_DEATH || mode == PLRMODE_DEAD ? 0 : 1;
}

// stand-in (player modes) from here on.
i32 StartModeXY(KGAMEDATA*, Unit*, i32, u32, i32, i32, BOOL) { return 0; }
i32 StartModeID(KGAMEDATA*, Unit*, i32, u32, u32, u32, BOOL) { return 0; }
void PlrModesSendPlayerState(KGAMEDATA*, Unit*, ClientRecord*, BOOL) {}
void SUnitSendToClient(KGAMEDATA*, Unit*, ClientRecord*) {}
void InvModeSendPlayerItems(KGAMEDATA*, Unit*, ClientRecord*, Inventory*) {}
void PlayerRefreshHandEquipment(KGAMEDATA*, Unit*) {}
void PlayerTakeCorpse(KGAMEDATA*, Unit*, Unit*) {}
i32 PartyScreenAction(KGAMEDATA*, Unit*, i32, u32, i32) { return 0; }
void PartyScreenMemberJoined(Unit*) {}
void PartyScreenMemberLeft(KGAMEDATA*, Unit*) {}
