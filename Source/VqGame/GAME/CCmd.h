// The connection messages (create, join, enter, upload, ping, leave, lost:
// ids 0x67-0x70) and the hand-over of game messages to the dispatcher.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;

// When the client has a player unit: 0x5C with its id to every other client
// of the game in state 4.
void SrvTellPlayerGone(KGAMEDATA* game, ClientRecord* client);
