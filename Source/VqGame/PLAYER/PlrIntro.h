// What a client learns about one server unit: everything it needs to create
// the unit from nothing (a unit entering its view, a join, a rebuilt view),
// and what changed about a player since the last frame. Both only choose and
// order messages; the builders are the outgoing blocks' and the unit update
// messages'.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

// The unit's creation message by type, then its state. A client learns its
// own player from 0x0B, so nothing goes to it about that unit here. A corpse
// whose owner has left goes without its owner (a log line says so).
void SUnitSendToClient(KGAMEDATA* game, Unit* unit, ClientRecord* client);
// A player's changes of this frame to the client: its position (forced, or
// resynced for other clients), items, mode, queued messages, notices, hit,
// changed states and overlay, and its public stats for another player's
// client. fullState: the client got the whole unit already, so no items.
void PlrModesSendPlayerState(KGAMEDATA* game, Unit* player, ClientRecord* client, BOOL fullState);

// The unit's worn items to a client (0x9D action 6 each).
void PlayerSendEquipment(KGAMEDATA* game, Unit* unit, ClientRecord* client);
