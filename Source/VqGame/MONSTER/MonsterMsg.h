// What the server tells a client about a monster that changed: the message of
// its current mode (0x67-0x6D), its skill use and the other updates.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;
struct ClientRecord;

// A mode's message row, by monster mode.
struct MonsterModeMessageRow {
  u32 bTargetAllowed;
  u32 bLastStep;   // the path's last step (1) or the current position (0) as the point
  u32 bMoving;     // 0x67 / 0x68
  u32 bPositioned; // 0x6B / 0x6C
  u32 nPointAction;
  u32 nUnitAction;
};
extern const MonsterModeMessageRow MonsterModeMessageTable[16];

void MonsterSendModeMessage(KGAMEDATA* game, Unit* monster, ClientRecord* client);
void MonsterSendSkillMessage(Unit* monster, ClientRecord* client);
void MonsterSendUpdates(KGAMEDATA* game, Unit* monster, ClientRecord* client, BOOL skipStates);
// Stat 352 takes the life fraction; then message 0x0C with the hit.
void MonsterMsgSendHit(Unit* monster, ClientRecord* client);
// A monster's items to a client that starts seeing it: a hireling's worn
// items (0x9D action 6 each) to its owner's client, the one that equips it;
// a vendor's stock goes when a talk becomes a transaction, not here.
void MonsterSendItems(KGAMEDATA* game, Unit* monster, ClientRecord* client);
// The speed stat as the messages carry it.
i16 MonsterMsgSpeed(i32 velocity);
