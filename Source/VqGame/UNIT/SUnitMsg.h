// Messages a unit queues for its next update, and telling a client to drop a
// unit.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct ClientRecord;

inline constexpr u32 SUNIT_QUEUED_MSG_MAX = 512;

// One queued message, from the unit's pool.
struct SUnitQueuedMsg {
  SUnitQueuedMsg* pNext;
  u32 nSize;
  u8 abData[SUNIT_QUEUED_MSG_MAX];
};

// Appends a copy of the message (a null unit or more than 512 bytes is a
// broken invariant).
void SUnitMsgQueue(Unit* unit, const u8* data, u32 size);
// Frees every queued message and clears both links.
void SUnitMsgFreeQueue(Unit* unit);
// Message 0x0A to the client; never for missiles.
void SUnitRemoveFromClient(Unit* unit, ClientRecord* client);
// Stand-in until the skill messages are built: queues nothing.
void SUnitQueueHandSkillMessage(Unit* unit, i32 hand, i32 skill, u32 owner);
