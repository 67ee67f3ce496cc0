// The connection messages (create, join, enter, upload, ping, leave, lost:
// ids 0x67-0x70) and the hand-over of game messages to the dispatcher.
#pragma once

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct ClientRecord;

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
// Creates the game of a checked request: the creator's record (state 1,
// 0x01 0x00 then 0x02), the game offered to the scheduler. The handle, or 0
// (no game table, no free name or id).
u32 SrvCreateGame(u32 clientId, const CCmdCreateRequest& request);
