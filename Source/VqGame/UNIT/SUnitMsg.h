// A server unit's update messages: what server code queues on a unit for its
// next update (sent to every client that sees the unit, then freed), the
// unit's states with their stats as bit streams, and its small notices
// (overlay, event sound, overhead text, removal).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct ClientRecord;
struct StatList;
struct BitBuffer;

inline constexpr u32 SUNIT_QUEUED_MSG_MAX = 512;

// One queued message, from the unit's pool: the message id, then its
// content (little-endian, per id).
struct SUnitQueuedMsg {
  SUnitQueuedMsg* pNext;
  u32 nSize;
  u8 abData[SUNIT_QUEUED_MSG_MAX];
};

// The state messages never exceed this (their size travels in one byte).
inline constexpr u32 SUNIT_STATE_MSG_MAX = 255;
// 0xAA begins another state only while its stream is shorter than this.
inline constexpr u32 SUNIT_ALL_STATES_BEGIN_LIMIT = 212;
// A state's stream takes at most this many entries of its stat list.
inline constexpr i32 SUNIT_STATE_STAT_ENTRIES = 16;

// Appends a node holding id and content (a null unit or more than 512 bytes
// is a broken invariant). The queue operations below also mark the unit
// changed, so its room's update sends the node.
void SUnitMsgQueue(Unit* unit, const u8* data, u32 size);

// The queue operations, one per message id (a null unit is fatal).
// 0x23: the unit's skill on a side, the item that grants it.
void SUnitMsgQueueSkillSelect(Unit* unit, u32 itemId, u16 skill, u8 side);
// 0x99: a skill used on a target unit.
void SUnitMsgQueueSkillOnUnit(Unit* unit, u32 skill, u8 level, u8 targetType, u32 targetId, u8 value);
// 0x9A: a skill used at a point.
void SUnitMsgQueueSkillAtPoint(Unit* unit, u32 skill, u8 level, u16 x, u16 y, u8 value);
// 0x9E / 0x9F / 0xA0 by the size of the value; a stat of 255 or more is fatal.
void SUnitMsgQueueStat(Unit* unit, u32 unitId, i32 stat, u32 value);
// 0xA3: a skill's progress against a target (null: type 6, id -1) or a point.
void SUnitMsgQueueSkillProgress(Unit* unit, u16 skill, u16 level, u8 value, Unit* target, u32 x, u32 y);
// 0xA4: the clients preload a monster class.
void SUnitMsgQueueMonsterPreload(Unit* unit, u32 monsterClass);
// 0xA5: a skill's ending; clears state 18 of the unit now.
void SUnitMsgQueueSkillEnd(Unit* unit, u32 skill);
// 0xAB: a unit's life in 128ths (type 6 for none).
void SUnitMsgQueueUpdate(Unit* unit, u8 unitType, u32 unitId, u8 lifePercent);

// The queued messages in order to one client; unknown ids are skipped. 0xAB
// reaches only a client whose player is hostile to the unit, and never while
// the unit has a hit update pending.
void SUnitMsgSendQueued(Unit* unit, ClientRecord* client);
// Frees every queued node and empties the queue.
void SUnitMsgFreeQueue(Unit* unit);

// One state's stat entries: for each of the list's first 16 entries whose
// stat has send bits, 9 bits id, the parameter, the value clamped to its
// bits; then 9 bits of 511. False when the stream ran out of room.
bool SUnitMsgWriteStateStats(BitBuffer* stream, StatList* list);
// 0xAA: every set state that is sent, with its stats.
void SUnitMsgSendAllStates(Unit* unit, ClientRecord* client);
// 0xA8 / 0xA7 / 0xA9 for each changed state that is sent.
void SUnitMsgSendChangedStates(Unit* unit, ClientRecord* client);
void SUnitMsgSendStates(Unit* unit, ClientRecord* client, BOOL all);

// 0x11 with the overlay of the unit's overlay list, when it names one.
void SUnitMsgSendOverlay(Unit* unit, ClientRecord* client);
// 0x2C with the pending event; an event aimed at a player goes only to that
// player's client.
void SUnitMsgSendEventId(Unit* unit, ClientRecord* client);
// 0x26 with the unit's overhead text (unless the two players shut each
// other out), or 0x76 once it is gone.
void SUnitMsgSendOverheadMessage(Unit* unit, ClientRecord* client);
// Message 0x0A to the client; never for missiles.
void SUnitRemoveFromClient(Unit* unit, ClientRecord* client);
