// The realm-server client over the framed connection: requests built here,
// replies cut apart and applied to a small shared state that the lobby reads.
// Reply 0x01 is handled in the receive thread; every other reply in the thread
// that calls McpPoll, the same thread that sends requests and reads the state.
#pragma once

#include "Platform/PlatTypes.h"
#include "net/Mcp.h"

namespace mcp {

inline constexpr u32 MCP_POLL_BUFFER = 1024;
inline constexpr u32 MCP_TEXT_BYTES = 1024;  // all texts of one request, terminators included
inline constexpr u32 MCP_TABLE_BUFFER = 27784;
inline constexpr u32 MCP_STRIP_LIMIT = 500;
inline constexpr u16 MCP_MARKER_STRING = 3994;

// Statuses the client sets itself.
inline constexpr u32 MCP_STATUS_LOST = 2;
inline constexpr u32 MCP_STATUS_SEND_FAILED = 11;
inline constexpr u32 MCP_STATUS_NO_ADDRESS = 40;
inline constexpr u32 MCP_STATUS_GAME_MINUS1 = 50;
inline constexpr u32 MCP_STATUS_GAME_MINUS2 = 51;

// What a create-game request takes from its caller.
struct McpCreateGameRecord {
  char name[16];
  char password[16];
  char description[32];
  u32 value;
  u8 bytes[3];
};

using McpHook = void (*)(const u8* message, u32 length);
using McpTableEntryHook = void (*)(u32 n, u32 kind, const u8* entries);
using McpTableEndHook = void (*)();

// Starts the connect thread unless one runs; the record is copied.
void McpStartConnect(const McpConnectParams& params);
// True once the connect thread ended (or none was started); *startupOk
// receives what it answered.
bool McpConnectThreadHasEnded(u32* startupOk = nullptr);
// Whether a connect thread was started and not yet collected by McpDisconnect.
bool McpConnectStarted();
void McpDisconnect();
u32 McpIsConnected();
// One queued reply dispatched (*dispatched tells whether one was there): 0
// without a connection.
u32 McpPoll(u32* dispatched = nullptr);
// The receive thread's dispatcher: 1 when it handled the message.
u32 McpDispatchReplyNow(const u8* message, u32 length, void* user);
// Applies one reply; false when it was dropped as malformed or unknown.
bool McpDispatchReply(const u8* message, u32 length);
// Keeps a copy of a character-list reply; false when it is not one.
bool McpParseCharacterList(const u8* message, u32 length);
// Cuts a text of MCP_STRIP_LIMIT characters or more, then removes every
// marker that a character follows, together with that character.
void McpStripMarkers(char16_t* text);

// Requests: false when not sent (texts too long, no connection, send error).
bool McpSendRequest02(u32 value, u16 word, const char* text);
bool McpSendCreateGame(u16 requestId, const McpCreateGameRecord& record);
bool McpSendJoinGame(u16 requestId, const char* name, const char* password);
bool McpSendGameListRequest(u16 requestId, u32 value, const char* text);
bool McpSendGameInfoRequest(u16 requestId, const char* name);
bool McpSendRequest07(const char* text);
bool McpSendRequest08(u16 requestId, const char* text);
bool McpSendRequest09(u16 requestId, const char* text);
bool McpSendRequest0A(u16 requestId, const char* text);
bool McpSendRequest0B(const char* first, const char* second);
bool McpSendRequest0C(const char* text);
bool McpSendBareRequest(u8 id);  // 0x0D, 0x0F, 0x10, 0x12, 0x13
bool McpSendRequest11(u8 kind, u16 start);
bool McpSendRequest16(u32 first, u32 second, const char* text);
bool McpSendRequest18(const char* text);
bool McpSendCharacterListRequest();
// Any bytes as one frame, for probes of the server; false when not sent.
bool McpSendRawFrame(const u8* bytes, u32 length);

u32 McpGetStatus();
void McpSetStatus(u32 status);
// The flags of replies 0x02, 0x07, 0x0A, 0x0B, 0x0C, 0x0D, 0x0F, 0x10, 0x14, 0x18.
u32 McpGetReplyFlag(u8 id);
void McpSetReplyFlag(u8 id, u32 value);
u32 McpGetQueueValue();
u16 McpGetPendingRequestId();
u16 McpGetReplyRequestId();
u32 McpGetGameToken();
u32 McpGetGameHash();
const char* McpGetGameServerAddress();
const McpGameInfo& McpGetGameInfo();
void McpClearGameInfo();
// The last realm message's kind (0 none) and its texts (buffers of 256).
u32 McpGetMessage(char* first, char* second);
const u8* McpGetCharacterListReply(u32* length);
// Forgets the kept list, so the next one can be told from it.
void McpClearCharacterList();
// Replies dropped as malformed since start-up (each also gave a log line).
u32 McpGetDroppedReplies();

void McpSetHook08(McpHook hook);
void McpSetHook09(McpHook hook);
void McpSetTableHooks(McpTableEntryHook entry, McpTableEndHook end);
// While the entry hook runs: the record's first word and its entry count
// (both 0 for the empty reply).
void McpGetTableRecord(u32* first, u32* count);
void McpSetHook12(McpHook hook);
// The index byte of the realm message the 0x12 hook is hearing.
u8 McpGetMessageIndex();
// How long the startup reply is awaited (tests shorten it).
void McpSetStartupWaitMs(u32 ms);

}  // namespace mcp
