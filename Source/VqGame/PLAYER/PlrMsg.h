// The dispatch of a client's game messages (ids 0x01-0x65) to their
// handlers, and the checks many handlers share. A handler answers 0 (handled
// or ignored), 1 (target missing or out of reach), 2 (out of range, other act
// or refused by a rule) or 3 (malformed); no answer makes a reply by itself.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

using ClientMessageHandler = i32 (*)(KGAMEDATA* game, Unit* player, const u8* message, i32 length);

struct ClientMessageRow {
  ClientMessageHandler pfnHandler;  // null: no handler
  u32 dwFlags;                      // carried, never consulted
};

inline constexpr u32 PLRMSG_LAST_ID = 0x65;
inline constexpr u32 PLRMSG_ROWS = PLRMSG_LAST_ID + 1;
extern const ClientMessageRow ClientMessageTable[PLRMSG_ROWS];

// The game is locked by the caller. message holds length bytes.
i32 PlrMsgDispatch(KGAMEDATA* game, Unit* player, const u8* message, i32 length);

// ---- shared checks ----
// 0 when (x, y) (as u16) lies within range squares of the unit on both axes.
i32 PlrMsgCheckPointRange(Unit* unit, i32 x, i32 y, i32 range);
// 0, 1 (no such unit, or out of range) or 2 (another act).
i32 PlrMsgCheckUnitTarget(KGAMEDATA* game, Unit* player, u32 type, u32 id, i32 range);
// 0 in the same act, else 2 (a unit in no room counts as another act).
i32 PlrMsgCheckSameAct(Unit* player, Unit* unit);
// id, u16 x, u16 y: 0 with the point, else 1, 2 or 3.
i32 PlrMsgParseMoveToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length, i32* x, i32* y);
// id, u32 type, u32 id: 0 with the target, else 1, 2 or 3.
i32 PlrMsgParseMoveToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length, u32* type, u32* id);

// The range of the move checks, and the refused moves' snap-back period.
inline constexpr i32 PLRMSG_MOVE_RANGE = 50;
inline constexpr i32 PLRMSG_SNAP_FRAMES = 25;

// The stat sender of the player messages (a StatsChangedCallback): one
// changed stat of the player to its own client.
void PlrMsgSendStat(Unit* player, i32 stat, i32 value, i32 layer);

// The player's public stats (67, 68, 12, 0, 2) to a client whose own player
// it is not.
void PlrMsgSendPublicStats(Unit* player, struct ClientRecord* client);
