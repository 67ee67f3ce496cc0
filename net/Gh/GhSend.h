// The online-service connection: one TCP connection found among the
// gateway's servers, framed messages both ways ({0xFF, id, u16 total
// length} then the payload), the reply flags the calling thread waits on,
// and the receive thread that cuts frames and runs the reply handlers.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 GH_MESSAGE_IDS = 94;
inline constexpr u32 GH_FRAME_HEADER = 4;
inline constexpr u32 GH_FRAME_MAX = 8192;
inline constexpr u32 GH_REPLY_WAIT_MS = 45000;
inline constexpr u32 GH_KEEPALIVE_MS = 180000;
inline constexpr u16 GH_DEFAULT_PORT = 6112;
inline constexpr u8 GH_SELECTOR_MESSAGES = 0x01;
inline constexpr u8 GH_SELECTOR_DOWNLOADS = 0x02;
inline constexpr char GH_PRODUCT_KEY[] = "Vharune II";

enum : u32 {
  GH_PHASE_IDLE = 0,
  GH_PHASE_RESOLVING = 1,
  GH_PHASE_SEARCHING = 2,
  GH_PHASE_ACCOUNTS = 3,
  GH_PHASE_VERSION = 4,
};

// A reply handler: 1 handled, 0 refused.
using GhReplyHandler = u32 (*)(const u8* payload, u32 length);
extern GhReplyHandler GhReplyHandlers[GH_MESSAGE_IDS];

u32 GhConnect();
u32 GhDisconnect();
u32 GhIsConnected();
// The phase; a null pointer answers 0.
u32 GhGetConnectPhase(u32* phase);

// Bytes sent, 0 (not connected, stopping, or 8192 bytes or more) or -1.
i32 GhSendMessage(u32 id, const void* payload, u32 length);
void GhClearReply(u32 id);
// 1 when the reply arrived; 0 on abort (status 0x12) or after 45000 ms of
// the tick (status 0x11).
u32 GhWaitReply(u32 id);
u32 GhReplyReceived(u32 id);
u32 GhGetReplyValue(u32 id);
void GhSetReplyValue(u32 id, u32 value);
u32 GhGetLogonResult();
void GhSetLogonResult(u32 value);
void GhResetReplies();
void GhSetAbort();
u32 GhIsAborted();

// Cuts whole frames from buffer[0..n) and dispatches them; moves what is
// left to the front and answers its length.
u32 GhSplitFrames(u8* buffer, u32 n);
void GhDispatchMessage(u32 id, const u8* payload, u32 length);

// A process's own service address and port, before the settings (a probe's).
void GhSetServiceOverride(const char* address, u16 port);
// Whether the connect thread still runs.
u32 GhConnectRunning();
// The port of messages and downloads ("GATHERHALLPORT", 6112 by default).
u16 GhServicePort();
// The address text the connect uses: "GATHERHALLIP" when set, else the
// current gateway's.
void GhGetGatewayAddress(char* out, u32 size);
// The IPv4 addresses of a gateway text, shuffled so the last one stays last,
// as "a;b;c"; false with a log line when it does not resolve.
bool GhGetServersList(char* out, u32 size, const char* gateway);

// Tests: every frame the client would send goes here instead (null: the socket).
using GhSendHook = i32 (*)(const u8* frame, u32 length);
void GhSetSendHook(GhSendHook hook);
// The server's IPv4 address (network order), 0 without a connection.
u32 GhPeerAddress();
// The local IPv4 address of the connection (network order), 0 without one.
u32 GhLocalAddress();
