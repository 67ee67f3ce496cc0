// Client unit modes: the three ways into a mode (a command from a server
// message or from the player's own request, a position the server reports,
// a direct change), the per-frame update of one unit, and the moves outside
// the path steps (corrections, teleports, the in-process follow of game
// type 0).
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;
struct GameRoom;

// Set by the act's room release on a unit the client dropped with its room.
enum : u32 { UNIT_FLAG_ROOM_RELEASED = 0x800000 };
enum : u32 { UNIT_FLAGEX_REQUEST_STATE = 0x10 };

// The seven parameters of a mode command; those a message does not set are 0.
struct ClientModeParams {
  i32 p[7];
};

// Kinds of a position report: 0 by the mode's tolerance, 1 tolerance 10, 2 none.
enum : i32 { CLIENT_REPORT_TOLERANT = 0, CLIENT_REPORT_HIT = 1, CLIENT_REPORT_EXACT = 2 };

// 0 or 1: the player's handler's answer; every other type answers 1.
i32 ClientUnitModeFromMessage(Unit* unit, u32 command, ClientModeParams* params, i32 flag);
void ClientUnitSetModeFromServer(Unit* unit, i32 x, i32 y, i32 kind, i32 headingX, i32 headingY);
void ClientUnitSetMode(Unit* unit, u32 mode);
void ClientUnitSetModeQuiet(Unit* unit, u32 mode);
i32 ClientUnitSetModeNoOverlay(Unit* unit, u32 mode);
// The hit overlay a mode change adds: the overlay of the hit class, or -1.
i32 ClientUnitHitOverlayFor(Unit* unit, u32 mode);
void ClientUnitHitOverlay(Unit* unit, u32 mode);
i32 ClientUnitPathToPoint(Unit* unit, i32 x, i32 y);
i32 ClientUnitPathToUnit(Unit* unit, u32 type, u32 id);
void ClientUnitRefreshPathTarget(Unit* unit);
// 1 when the path has ended.
i32 ClientUnitStepPath(Unit* unit);
i32 ClientGetLatencySquares();
// The last measured round trip to the server (ms), which the latency term reads.
void ClientSetRoundTripMs(i32 ms);
// The hit overlay of a mode change (a unit without graphics shows none).
void ClientUnitAddOverlay(Unit* unit, i32 overlay, i32 kind);
// The tolerance of a report of the kind for the unit, in squares.
i32 ClientUnitReportTolerance(Unit* unit, i32 kind);
// The hit class (set by the players' hit commands).
void ClientUnitSetHitClass(Unit* unit, u32 hitClass);
u32 ClientUnitGetHitClass(const Unit* unit);
// The last point a server report carried.
void ClientUnitGetServerPosition(const Unit* unit, i32* x, i32* y);

// ---- positions ----
void ClientUnitSetPosition(Unit* unit, i32 x, i32 y, i32 flag);
void ClientUnitRestartStand(Unit* unit);
void ClientUnitSetAlignment(Unit* monster, u8 oldAlignment, u8 newAlignment);
// Game type 0: the client unit follows the in-process server's unit. Must run
// on the thread that steps that server.
void ClientUnitSyncWithServer(Unit* unit);
// Sets the thread the in-process server steps on (the current one by default).
void ClientSyncSetServerThread();
// Game type 0: whether the controlled unit agrees with the in-process
// server's (square, path type, mode class); true when there is nothing to
// compare. On disagreement, detail (when given) says both sides.
bool ClientSyncAgrees(char* detail, u32 size);
// Whether the mode classes (neutral, walk, run) of two player modes agree.
i32 ClientPlayerModeClass(u32 mode);

