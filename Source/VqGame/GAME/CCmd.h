// The connection messages (create, join, enter, upload, ping, leave, lost:
// ids 0x67-0x70) and the hand-over of game messages to the dispatcher.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;
struct Unit;
struct SrvHostJoin;

// When the client has a player unit: 0x5C with its id to every other client
// of the game in state 4.
void SrvTellPlayerGone(KGAMEDATA* game, ClientRecord* client);

// Connection message sizes the handlers rely on.
inline constexpr u32 CCMD_CREATE_SIZE = 46;
inline constexpr u32 CCMD_JOIN_SIZE = 37;
inline constexpr u32 CCMD_NAME_TRIES = 99;

// Letters A-Z and a-z with at most one of ' - _ (neither first nor last),
// at least one letter and fewer than limit characters before the end; the
// name is read no further than limit bytes.
BOOL SrvIsValidCharName(const char* name, u32 limit);
// The name a new game gets: the requested one when free, else (cut to 11
// characters when longer than 12) "~1" upward, at most 99 tries. 0 when none
// is free.
BOOL SrvMakeGameName(const char* requested, char* out);

// The fields of a create request, read from its 46 bytes.
struct CCmdCreateRequest {
  char szGameName[16];
  u8 bGameType;
  u8 nClass;
  u8 bArenaByte;
  u8 bDifficulty;
  char szCharName[16];
  u32 dwFlags;
  u8 nLanguage;
};
// False when the bytes are not a create request of the right size.
bool CCmdReadCreate(const u8* message, u32 length, CCmdCreateRequest* out);
// 1 when the request may create a game. Game types 0 and 3 read the
// server's own disk, so only the in-process client may ask for them.
BOOL CCmdCheckCreateGame(u32 clientId, const u8* message, u32 length);
// 1 when a create request's character name, ended within 16 bytes, is none
// a character may have; such a creator gets the join failure below.
BOOL CCmdCreateRefusesName(const u8* message, u32 length);
inline constexpr u32 CCMD_JOIN_BAD_NAME = 6;
// Creates the game of a checked request: the creator's record (state 1,
// 0x01 0x00 then 0x02), the game offered to the scheduler. The handle, or 0
// (no game table, no free name or id).
u32 SrvCreateGame(u32 clientId, const CCmdCreateRequest& request);

// The fields of a join request, read from its 37 bytes.
struct CCmdJoinRequest {
  u32 dwToken;
  u16 wGameId;
  u8 nClass;
  u32 dwVersion;
  u32 adwBeside[2];  // the two words after the version
  u8 nLanguage;
  char szCharName[16];
};
bool CCmdReadJoin(const u8* message, u32 length, CCmdJoinRequest* out);
// 1 when the join may go on to SrvJoinGame. With an outside host its join
// check must accept too; what it answers goes to *host (null: not kept).
BOOL CCmdCheckJoinGame(u32 clientId, const CCmdJoinRequest& request, SrvHostJoin* host = nullptr);
// The join of a checked request: the record in the game (0x01 0x00, state
// 1, then 0x02), or 0xB0 and the connection closed when the game is full.
// With an outside host the record takes the account and token of its check,
// and a host that keeps characters is asked for this one in place of the
// 0x02 (sent once the character arrived). 1 joined.
BOOL SrvJoinGame(u32 clientId, const CCmdJoinRequest& request, const SrvHostJoin* host = nullptr);
// A whole 0x68: without an outside host a failed local check is answered
// with 0xB4 and the code, the address banned and the connection closed, and
// nothing else runs.
void CCmdProcessJoin(u32 clientId, const u8* message, u32 length);

// The pump's handlers: connection messages (0x67-0x70) and game messages
// (below 0x67, to the dispatcher for a client with a player unit).
void CCmdProcessConnectionMessage(u32 clientId, const u8* message, u32 length);
void ProcessClientMessage(u32 clientId, const u8* message, u32 length);
// The game messages kept for a scheduled game (ProcessClientMessage keeps
// them for its turn), each handed to its handler in arrival order; under the
// game's lock, before its frame.
void SrvDispatchDeferredMessages(KGAMEDATA* game);
// 0xB2 for every game (its client count, number and name), then the closing
// entry (0 clients, number 0xFFFF, no name).
void SrvSendGameList(u32 clientId);

// Connections closed a while after their last reply, so the reply leaves
// first: the flush closes those that are due (no sleep on the server thread).
inline constexpr u32 CCMD_CLOSE_DELAY_MS = 100;
void SrvCloseConnectionLater(u32 clientId, u32 delayMs);
void SrvCloseDueConnections(u32 now);
// Forgets every pending close (server start and stop).
void SrvClearPendingCloses();

// The game's seeds: the fixed seed when one is set, else from the clock.
void SrvInitGameSeed(KGAMEDATA* game);
// 0x6B from a client in state 1: its player is added and placed in its act
// (state 3), or the join code is sent, the client removed and its address
// banned.
void SrvJoinAct(u32 clientId);
// The act is made when missing and its settings sent (state 2), then the
// player is placed at the town's entry (state 3).
void SrvJoinPlaceInAct(KGAMEDATA* game, ClientRecord* client);
// A client leaves its game: 0x05, its save image in hosted games, 0x06 and
// 0xB0, then it is removed. The host's leaving empties the game.
void SrvRemoveClient(u32 clientId, BOOL notify);
// Drops the client from the game bound to the connection, if it is there.
void SrvLeaveGame(u32 clientId, u32 reason);
// function for every client of the game in state 4.
using SrvClientFunction = void (*)(ClientRecord* client, void* argument);
void SrvForEachInGameClient(KGAMEDATA* game, SrvClientFunction function, void* argument);
// Removes the host client when one is playing, else client, else the first
// playing client.
void SrvRemoveOneClientOfGame(KGAMEDATA* game, ClientRecord* client);
// Tells every playing client that sees the unit's room, then removes it.
void SrvRemoveUnitNotifyClients(KGAMEDATA* game, Unit* unit);
