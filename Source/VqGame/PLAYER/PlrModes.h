// The player modes, the unit messages of players and the party screen as the
// rest of the server calls them. Until the player modes are built these are
// stand-ins: starts refuse (0), senders send nothing, the default event
// handler reports its calls. PlrModesCanAct is real; SUnitSendToClient
// introduces players (0x59) and room tiles (0x09), PlrModesSendPlayerState
// sends a player's forced or resynced position (0x15).
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;
struct Inventory;

// The players' default timed-event handler.
void EventDefaultHandlerTable(KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
// 0 for a missing player, one carrying state 54 and one in mode 0 or 17.
i32 PlrModesCanAct(KGAMEDATA* game, Unit* player, i32 one, i32 zero, i32 zero2);
i32 StartModeXY(KGAMEDATA* game, Unit* player, i32 skill, u32 mode, i32 x, i32 y, BOOL forced);
i32 StartModeID(KGAMEDATA* game, Unit* player, i32 skill, u32 mode, u32 targetType, u32 targetId, BOOL forced);
void PlrModesSendPlayerState(KGAMEDATA* game, Unit* player, ClientRecord* client, BOOL fullState);
// The unit's full state to the client.
void SUnitSendToClient(KGAMEDATA* game, Unit* unit, ClientRecord* client);
void InvModeSendPlayerItems(KGAMEDATA* game, Unit* unit, ClientRecord* client, Inventory* inventory);

// ---- players ----
void PlayerRefreshHandEquipment(KGAMEDATA* game, Unit* player);
void PlayerTakeCorpse(KGAMEDATA* game, Unit* player, Unit* deadPlayer);

// ---- party screen ----
i32 PartyScreenAction(KGAMEDATA* game, Unit* player, i32 action, u32 otherPlayerId, i32 value);
void PartyScreenMemberJoined(Unit* member);
void PartyScreenMemberLeft(KGAMEDATA* game, Unit* unit);
