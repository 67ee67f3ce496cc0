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
// 1 when client message id is taken but its handler is still to come, so the
// server does nothing of what the client expects of it.
BOOL PlrMsgIsStillToCome(u8 id);

// ---- notices ----
// The 40-byte 0x5A record unchanged to every client of the game in the game
// state, when its name (bytes 8-23) ends within those 16 bytes.
void PlrMsgBroadcastEvent(KGAMEDATA* game, const u8* record);
// The 40-byte 0x5A record of a client's coming and going: the kind, its
// character name from byte 8 and its account name from byte 24 (each cut to
// 15 characters), every other byte 0.
inline constexpr u8 PLRMSG_EVENT_JOINED = 2;
inline constexpr u8 PLRMSG_EVENT_LEFT = 3;
inline constexpr u32 PLRMSG_EVENT_SIZE = 40;
void PlrMsgBuildClientEvent(u8* record, u8 kind, const char* name, const char* account);
// A 0x26 line of kind 1 (system texts: 4) from nobody with the text (up to
// 255 characters) and the colour byte, to every client in the game state.
void PlrMsgBroadcastText(KGAMEDATA* game, u8 colour, const char* text);
void PlrMsgBroadcastSystemText(KGAMEDATA* game, u8 colour, const char* text);
// 0x14 a player's overhead text; 0x15 a line to everyone or a whisper by
// character name (2 for a text without its end, too long, or a message too
// short for its name); 0x3F a spoken phrase 25-32 (1 while an earlier one is
// still unsent).
i32 PlrMsgOnOverheadText(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnChat(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPhrase(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
// Every client learns that the player was slain and by whom (a player's
// monster counts as its owner). A dead unit that is no player is fatal.
void PlrMsgAnnounceDeath(KGAMEDATA* game, Unit* victim, Unit* killer);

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

// ---- player state to clients ----
// One stat of a unit to the receiver player's client (which must exist): the
// own-stat message for the receiver's own unit, the unit-stat message else.
void PlrMsgSendStatTo(Unit* unit, i32 stat, i32 value, Unit* receiver);
// The player's public stats (67, 68, 12, 0, 2), base values, to a client
// whose own player it is not.
void PlrMsgSendPublicStats(Unit* player, struct ClientRecord* client);
// The message that tells a client what the player's mode is doing (walks and
// runs are not told to the mover's own client).
void PlrMsgSendModeMessage(KGAMEDATA* game, Unit* player, struct ClientRecord* client);
// The own player's status to the receiver's client, kept in the client's
// status block so that an unforced update stays quiet until life moved by a
// tenth or the player moved on; 1 when the status was handled.
i32 PlrMsgUpdatePlayerStatus(Unit* player, Unit* receiver, BOOL forced);
// The percentages the status carries of a healing (state 100) and a mana
// (state 106) effect still running; 0 without one, at most 100.
i32 PlrMsgLifePercent(KGAMEDATA* game, Unit* player);
i32 PlrMsgManaPercent(KGAMEDATA* game, Unit* player);
// 0x0D with mode byte 19: the player's mode for a client being introduced.
void PlrMsgSendPlayerMode(KGAMEDATA* game, Unit* player, struct ClientRecord* client);
using PlrMsgModeSender = void (*)(KGAMEDATA* game, Unit* player, struct ClientRecord* client, u32 mode);
struct PlayerModeMessageRow {
  PlrMsgModeSender pfnSender;
  u32 nLocationKind;  // the move kind toward a point
  u32 nUnitKind;      // toward a unit
};
extern const PlayerModeMessageRow PlayerModeMessageTable[20];

// ---- movement and interaction ----
// A player's use of a unit (type, id); a nonzero mode word asks for its
// second way. Too far to use: the player runs there and uses it on arrival.
// The dispatcher's codes.
i32 PlrMsgInteract(KGAMEDATA* game, Unit* player, u32 type, u32 id, u32 modeWord);
inline i32 PlrMsgInteractWithUnit(KGAMEDATA* game, Unit* player, u32 type, u32 id, u32 modeWord) {
  return PlrMsgInteract(game, player, type, id, modeWord);
}
// A run to the unit, with the interaction pending (marker: -1 or -2, or the
// skill to use on arrival).
void PlrMsgMoveToInteract(KGAMEDATA* game, Unit* player, u32 type, u32 id, i32 marker);
// 0x15 with the player's position to the client.
void PlrMsgSendPosition(Unit* player, struct ClientRecord* client, u8 flag);
// The handlers: 0x01-0x04 walks and runs, 0x13 and 0x16 interaction, 0x53 and
// 0x54 the run and walk switch, 0x5F the client's report of its position.
i32 PlrMsgOnWalkToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnWalkToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRunToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRunToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnInteract(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnInteractEx(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnRunSwitch(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnWalkSwitch(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnReportPosition(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
// 0x41: a dead player back on its feet in its act's town, or, for a hardcore
// character, its client dropped.
i32 PlrMsgOnResurrect(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
// 0x3D an object (a door) tested again against what stands in it; 0x44 an
// object worked with an item (kind 2 take, 3 the cursor item); 0x48 a video
// ended (2 when the player was not held); 0x49 waypoint travel (1 and event
// 19 within 10 s of a relation change); 0x4B a unit sent again (3 for another
// player); 0x4D an NPC greeted; 0x58 a quest's flag set (2 from quest 42).
i32 PlrMsgOnObjectUpdate(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnOperateObjectWithItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnVideoEnded(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnWaypoint(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnResendUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcGreeted(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnSetQuestFlag(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
// The player's waypoint record of the game's difficulty (null for no player).
struct WaypointRecord* PlayerGetWaypointFlags(KGAMEDATA* game, Unit* player);
// A player's travel for the NPC menus and the objects: level 0 is his act's
// town, a level of his act is reached through a portal opened 5 squares west
// of him, a level of another act directly.
void PlrMsgTravelToLevel(KGAMEDATA* game, Unit* player, i32 levelId, i32 entry);

// ---- NPC dealings (0x2F, 0x30, 0x32-0x35, 0x37, 0x38) ----
// 0x2F: the talk the server opened goes on into its dealings (1 no such NPC
// or too far, 2 another act, 3 no NPC of a class with a proxy); 0x30 ends it.
inline constexpr i32 PLRMSG_NPC_TALK_RANGE = 10;
i32 PlrMsgOnNpcTalk(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcTalkEnd(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcBuy(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcSell(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcIdentifyAll(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcRepair(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnIdentifyItem(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
// 0x36 a hire (NPC id, name id in the low 16 bits) and 0x62 a resurrection
// (NPC id, expansion games only).
i32 PlrMsgOnNpcHire(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcResurrect(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcAction(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
// 0x4F a trade-screen action; 0x50 gold dropped (3 while busy in a trade with
// a player); 0x5D and 0x5E the party screen's commands (3 in a party-locked
// game or malformed, 2 for a command above 9).
// 0x46 and 0x47 the hired mercenary sent to a unit or a point (1 for another
// monster); 0x59 a talking monster asked to stop (1 when none in reach).
i32 PlrMsgOnMercenaryToUnit(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnMercenaryToLocation(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnNpcStop(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnTradeAction(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnDropGold(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPartyRelation(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
i32 PlrMsgOnPartyRequest(KGAMEDATA* game, Unit* player, const u8* message, i32 length);
