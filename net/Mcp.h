// The realm-server client: one connection to the realm server that keeps
// the online characters and hands out games. Requests carry a 16-bit id
// matched with the reply; replies set a status and a flag per kind that the
// callers clear, send and poll.
#pragma once

#include "Platform/PlatTypes.h"

// What the online service's realm logon hands over for the connection.
struct McpConnectParams {
  u8 logon1[16];
  u32 address;  // IPv4, network byte order
  u32 port;
  u8 logon2[48];
  char name[256];
};
// Offsets in the logon payload; the name follows the fixed part.
inline constexpr u32 MCP_PARAMS_FIXED_BYTES = 72;

// A game-list or game-information reply.
struct McpGameInfo {
  u32 moreFollows;
  u32 requestId;
  u32 gameToken;
  u32 upTime;
  u8 level;
  u8 levelDifference;
  u8 maximumPlayers;
  u32 characters;
  u32 gameStatus;
  char name[16];
  char description[32];
  u16 classes[16];
  u16 levels[16];
  char characterNames[16][16];
};

// The connect step's handle: null while none runs.
using McpConnectHandle = const void*;

void McpStartConnect(const McpConnectParams& params);
// Closes the connection (also when none is open) and waits for its thread.
void McpDisconnect();
u32 McpIsConnected();
McpConnectHandle McpGetConnectThread();
u32 McpConnectThreadHasEnded(McpConnectHandle handle);
// Dispatches the replies that came; 0 without a connection.
u32 McpPoll();
// 0 success; 2 the connection failed or was lost, and the realm's own codes.
u32 McpGetStatus();
u16 McpGetReplyId();

void McpCharacterLogon(const char* name);
u32 McpGetLogonDone();
void McpSetLogonDone(u32 done);
void McpCreateCharacter(const char* name, u32 characterClass, u32 flags);
u32 McpGetCreateDone();
void McpSetCreateDone(u32 done);
void McpDeleteCharacter(const char* name);
u32 McpGetDeleteDone();
void McpSetDeleteDone(u32 done);
void McpConvertCharacter(const char* name);
u32 McpGetConvertDone();
void McpSetConvertDone(u32 done);
// Clears the list kept and asks for the account's characters: 0 when no
// connection is up to send it.
u32 McpRequestCharacterList();
void McpParseCharacterList(const u8* reply, u32 size);
// The list reply once it came (null before), and its length in bytes.
const u8* McpGetCharacterListReply();
u32 McpGetCharacterListReplySize();

void McpCreateGame(const u8* record, u16 requestId);
void McpJoinGame(const char* name, const char* password, u16 requestId);
void McpGetGameList(const u8* filter, u16 requestId);
void McpGetGameInfo(const char* name, u16 requestId);
void McpGetLadder(u8 category, u16 start);
void McpRequestMessages();
void McpCancelCreation();
void McpFindLadderCharacter(const char* name, u32 hardcore, u32 expansion);
const char* McpGetGameServerAddress();
u32 McpGetGameToken();
u32 McpGetGameHash();
u32 McpGetQueuePosition();
u32 McpGetCreationQueued();
void McpSetCreationQueued(u32 queued);
const McpGameInfo* McpGetReplyRecord();
void McpClearReplyRecord();
using McpMessageCallback = void (*)(u32 index, const char* text);
void McpSetMessageCallback(McpMessageCallback callback);
// One record of a ladder reply: its first rank index, its entry count, the
// name field's size (each entry is that plus 12 bytes), the category and the
// entries; all 0 and null for the empty reply.
using McpLadderReplyCallback = void (*)(u32 first, u32 count, u32 nameBytes, u32 category, const u8* entries);
using McpLadderDoneCallback = void (*)();
void McpSetLadderCallbacks(McpLadderReplyCallback reply, McpLadderDoneCallback done);

// The protocol's two-byte numbers: (second & 127) * 128 + (first & 127).
u16 McpReadPackedWord(const u8* bytes);
void McpWritePackedWord(u8* bytes, u16 value);
