// The server side of the game transport: a thin layer over the game host's
// queue server. It tells the queue server how to cut and sort the clients'
// plain streams, hands received messages to the game server by kind, codes
// and frames what the game server sends, and offers the queue server's client
// and ban calls. In the in-process modes nothing goes over a socket: sends go
// into the process's client transport, and its sends come in as client 0.
#pragma once

#include "Corbel/Src/QServer/QServer.h"
#include "Platform/PlatTypes.h"
#include "net/SRC/VqNet.h"

// Message lists of the game host.
enum : u32 {
  NET_LIST_CONNECTION = 0,  // client ids 0x67-0x70
  NET_LIST_GAME = 1,        // client ids 0x01-0x65
  NET_LIST_CONTROL = 2,     // client id 0xFF, from trusted networks
  NET_LIST_COUNT = 3,
};

// NetServerSendToClient modes.
enum : u32 {
  NET_SEND_NORMAL = 0,  // framed, but a message starting 0xAF goes out plain
  NET_SEND_FRAMED = 1,
  NET_SEND_PLAIN = 2,
};

// Spam weight of every connection message.
inline constexpr u32 NET_CONNECTION_SPAM_WEIGHT = 100;
// The in-process client.
inline constexpr u32 NET_LOCAL_CLIENT = 0;

// Creates the game host's queue server with three lists: mode 0 listens on the
// port (0: any free one, see NetServerGetPort), 1 and 2 keep lists only and
// link the process's client transport. Null when a server exists already.
TQSERVER* NetServerInit(u32 mode, BOOL forceSelect, u16 port = NET_DEFAULT_PORT);
// Puts the one plain byte 0xB0 on every connection, then shuts the queue
// server down. 1.
BOOL NetServerStop();
TQSERVER* NetServerGet();
u16 NetServerGetPort();

// The queue server's validation hook (see the queue server's verdicts).
u32 NetServerValidateClientMessage(TQSERVER* server, const u8* bytes, u32 count, u32* end, u32* start, u32* list,
                                   u32* weight, u32 clientId, u32 userValue, u32 address);
// The same answers for every message of a read, written straight into the
// queue (the queue server's cutting hook).
u32 NetServerCutClientMessages(TQSERVER* server, const u8* bytes, u32 count, QSCutSink* sink, u32 clientId,
                               u32 userValue, u32 address);

// The oldest message of a list: the sender's u32 client id, then the message.
// Its size, or -1 when the list is empty.
i32 NetServerReceiveSystemMessage(void* buffer, u32 capacity);
i32 NetServerReceiveGameMessage(void* buffer, u32 capacity);
i32 NetServerReceiveControlMessage(void* buffer, u32 capacity);

// Bytes handed to the queue server (the length, or the frame's length), 0
// when it refused them. A length above 516 is a broken invariant.
u32 NetServerSendToClient(u32 sendMode, u32 clientId, const u8* bytes, u32 length);
// Sees every send to a client (the bytes before framing, the in-process
// client as client 0) as it is handed on: a driver's trace; null removes it.
using NetServerSendTap = void (*)(u32 clientId, const u8* bytes, u32 length);
void NetServerSetSendTap(NetServerSendTap tap);
// Queues bytes as if the client (or client 0) had sent them: 1 when queued.
BOOL NetServerInjectMessage(const u8* bytes, u32 length, u32 clientId);
BOOL NetServerInjectLocal(const u8* bytes, u32 length);
void NetServerCloseClient(u32 clientId);
// One value kept with a client; client 0 keeps it in the transport.
void NetServerSetClientData(u32 clientId, u32 value);
u32 NetServerGetClientData(u32 clientId);

// Bans; file and line name the caller in the HACK log.
void NetServerBanClient(u32 clientId, const char* file, int line);
void NetServerBanAddress(u32 address, const char* file, int line);
void NetServerUnbanAddress(u32 address, const char* file, int line);
void NetServerDisconnectAddress(u32 address, const char* file, int line);

// Settings and queries of the queue server.
void NetServerSetMaxConnectionsPerAddress(i32 n);
void NetServerSetBanning(BOOL on);
// The connections an address may hold before it is barred (at least 1).
void NetServerSetBanThreshold(i32 n);
// Switches the ban list's handling on or off.
void NetServerSetHackListEnabled(BOOL on);
void NetServerAddTrustedNetwork(u32 address, u32 prefix);
void NetServerSetBanHook(QSBanHook hook);
u32 NetServerGetClientCount();
u32 NetServerGetClientAddress(u32 clientId);
void NetServerGetClientAddressText(u32 clientId, char* buffer, u32 size);
PlatSocketHandle NetServerGetClientSocket(u32 clientId);
// Bytes read from the client's socket since its accept; 0 when not found.
u64 NetServerGetClientReceivedBytes(u32 clientId);
// 1 while the server listens for peers over TCP (NetServerInit's mode 0).
BOOL NetServerServesSockets();
u32 NetServerSwapPortValue(u32 port, u32 value);
BOOL NetServerWaitForMessages(u32 milliseconds);
BOOL NetServerPollMessages(u32 milliseconds);

// What the host took in and sent since NetServerInit, kept after its stop:
// connections the accept checks saw (accepted + refused), the client
// messages the game server received and their bytes, the messages it sent
// and the bytes they took on the wire.
struct NetServerCounters {
  u32 connections, accepted, refused;
  u64 msgsIn, msgsOut, bytesIn, bytesOut;
};
NetServerCounters NetServerGetCounters();

// Hooks given to the queue server.
u32 NetServerOnClientConnected(TQSERVER* server, u32 clientId);
u32 NetServerOnClientClosed(TQSERVER* server, u32 clientId);
u32 NetServerDeliverLocal(TQSERVER* server, const u8* bytes, u32 length);

// The game host over the queue server's harness clients (no socket, no
// thread): tests and tools connect peers and read back what they were sent.
inline constexpr u32 NET_SERVER_MODE_HARNESS = 3;

// Every open client with its accept tick (the queue server's clock), called
// with none of the transport's locks held.
using NetClientVisitor = void (*)(void* context, u32 clientId, u32 acceptTick);
void NetServerForEachClient(NetClientVisitor visit, void* context);
