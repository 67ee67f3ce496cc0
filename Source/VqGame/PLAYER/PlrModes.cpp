#include "VqGame/PLAYER/PlrModes.h"
#include "VqGame/PLAYER/PlrMsg.h"

#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/Units.h"
#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqGame/GAME/Clients.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/SCmd.h"
#include "VqGame/UNIT/SUnit.h"

namespace {
constexpr i32 kStateFrozenAlive = 54;
constexpr u32 kFlagExForcedPosition = 0x10000;
constexpr u32 kFlagExResync = 0x800;
}  // namespace

// stand-in (player modes).
void EventDefaultHandlerTable(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2) {
  EventReportStandInCall(game, unit, type, arg1, arg2);
}

i32 PlrModesCanAct(KGAMEDATA*, Unit* player, i32, i32, i32) {
  if (!player || UnitHasState(player, kStateFrozenAlive)) return 0;
  const u32 mode = player->dwMode;
  return mode == PLRMODE_DEATH || mode == PLRMODE_DEAD ? 0 : 1;
}

// A player's position: forced after a warp or teleport; plain to the other
// clients after a resync (the own client already knows where it stands).
void PlrModesSendPlayerState(KGAMEDATA*, Unit* player, ClientRecord* client, BOOL) {
  if (!player || !client) return;
  u8 flag = 0;
  if (player->dwFlagsEx & kFlagExForcedPosition) flag = 1;
  else if (!(player->dwFlagsEx & kFlagExResync) || ClientGetPlayerUnit(client, 0) == player) return;
  SCmdSendUnitSetPosition(client, static_cast<u8>(UnitGetType(player)), UnitGetId(player),
                          static_cast<u16>(UnitGetX(player)), static_cast<u16>(UnitGetY(player)), flag);
  // stand-in (player modes): the items, mode, queued messages, sounds, states
  // and stats of a player's state come with them.
}

// What a client needs to create the unit. Players and room tiles for now.
void SUnitSendToClient(KGAMEDATA*, Unit* unit, ClientRecord* client) {
  if (!unit || !client) ERROR_HALT(__LINE__);
  const u16 x = static_cast<u16>(UnitGetX(unit)), y = static_cast<u16>(UnitGetY(unit));
  switch (UnitGetType(unit)) {
    case UNIT_PLAYER:
      // A client learns its own player from 0x0B, never from 0x59.
      if (SUnitGetClient(unit) == client) break;
      SCmdSendPlayerAppear(client, UnitGetId(unit), static_cast<u8>(UnitGetClassId(unit)),
                           UnitGetPlayerData(unit)->szName, x, y);
      PlrMsgSendPublicStats(unit, client);
      // stand-in (player messages): the roster entry, equipment, states and
      // mode come with their senders.
      break;
    case UNIT_MONSTER:
    case UNIT_OBJECT:
    case UNIT_MISSILE:
    case UNIT_ITEM:
      // stand-in (unit state messages): these types' creation messages come
      // with the rest of a unit's state.
      break;
    default:
      SCmdSendUnitAppear(client, static_cast<u8>(UnitGetType(unit)), UnitGetId(unit),
                         static_cast<u8>(UnitGetClassId(unit)), x, y);
      break;
  }
}

// stand-in (player modes) from here on.
i32 StartModeXY(KGAMEDATA*, Unit*, i32, u32, i32, i32, BOOL) { return 0; }
i32 StartModeID(KGAMEDATA*, Unit*, i32, u32, u32, u32, BOOL) { return 0; }
void InvModeSendPlayerItems(KGAMEDATA*, Unit*, ClientRecord*, Inventory*) {}
void PlayerRefreshHandEquipment(KGAMEDATA*, Unit*) {}
void PlayerTakeCorpse(KGAMEDATA*, Unit*, Unit*) {}
i32 PartyScreenAction(KGAMEDATA*, Unit*, i32, u32, i32) { return 0; }
void PartyScreenMemberJoined(Unit*) {}
void PartyScreenMemberLeft(KGAMEDATA*, Unit*) {}
