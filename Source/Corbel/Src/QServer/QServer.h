// The queue server: a TCP server for many clients. It accepts connections,
// reads each client's stream into a read buffer, lets a validation hook cut
// the buffer into messages and pick each one's list, and queues them for the
// application, which pops them list by list from its own thread. It sends to
// clients, closes them, and guards itself with a ban list, a per-address
// connection limit, a reconnect-rate check, a spam check and trusted networks
// exempt from them. Two layers serve the sockets: the poll layer (one service
// thread) and the epoll layer (per port an accept thread and an epoll set with
// its reader thread). In-process modes open no socket: the lists only.
//
// Locks, always in this order: the main lock, then a client's lock. The
// connect and close hooks are never called under a client lock; the close
// hook runs in whichever thread drops a client's last reference.
#pragma once

#include <vector>

#include "Platform/PlatSocket.h"
#include "Platform/PlatTypes.h"
#include "Corbel/Src/QServer/QsLimits.h"

struct TQSERVER;
struct TCLIENT;

// Server modes.
enum : u32 {
  QS_MODE_SOCKETS = 0,
  QS_MODE_IN_PROCESS = 1,
  QS_MODE_IN_PROCESS_DELAYED = 2,
  QS_MODE_HARNESS = 3,  // clients without sockets: see QSHarnessConnect
};

// Verdicts of the validation hook on the bytes held for a client.
enum : u32 {
  QS_VERDICT_QUEUE = 1,       // queue bytes[start..end) on the list
  QS_VERDICT_QUEUE_SPAM = 2,  // the same after the spam check with the weight
  QS_VERDICT_WAIT = 3,        // wait for more bytes
  QS_VERDICT_INVALID = 4,     // invalid packet: the client is closed (and banned when banning is on)
  QS_VERDICT_DROP = 5,        // consume end bytes, queue nothing
};

// Every hook gets the server first, so a hook that runs before QSInit has
// returned (a client that connects at once) still reaches it.
//
// Validation: (bytes held, count held) -> verdict; for verdicts 1, 2 and 5 the
// hook sets *end (bytes consumed, 1..count) and for 1 and 2 also *start
// (start < end, end - start <= QS_MESSAGE_DATA_SIZE), *list and *weight. An end of 0
// with such a verdict is refused: the client is closed. Runs on the layers'
// threads under the main lock and the client's lock (and in
// QSInjectMessage's caller under none); it may call QSIsTrustedAddress.
using QSValidateHook = u32 (*)(TQSERVER* server, const u8* bytes, u32 count, u32* end, u32* start, u32* list,
                               u32* weight, u32 clientId, u32 userValue, u32 address);
// A cutting hook: the validation hook's answers for all the messages that
// follow one another in the bytes held, written straight into the queue. For
// each message, in order, it calls the sink (QsCut.h) as the validation
// hook's answer on the bytes after the ones consumed so far would have it:
// Queue for 1, QueueChecked for 2, Drop for 5, with positions counted from
// bytes[0]. Where the answer would be 3 or 4 it stops and returns that
// verdict (3 once every byte is consumed); it stops at once, whatever it
// returns, when the sink answers false. Runs under the queue server's main
// lock and the client's lock; it may call QSIsTrustedAddress.
struct QSCutSink;
using QSCutHook = u32 (*)(TQSERVER* server, const u8* bytes, u32 count, QSCutSink* sink, u32 clientId,
                          u32 userValue, u32 address);
// A client was admitted (its id); the answer is ignored.
using QSConnectHook = u32 (*)(TQSERVER* server, u32 clientId);
// A client's last reference is gone: it is closed and about to be freed.
using QSCloseHook = u32 (*)(TQSERVER* server, u32 clientId);
// In-process modes: what QSSendToClient hands over; its answer is the send's.
using QSDeliverHook = u32 (*)(TQSERVER* server, const u8* bytes, u32 length);
// An address (network order) is being banned; line is the caller's source line.
using QSBanHook = void (*)(TQSERVER* server, u32 address, int line);

// Per listening port of the epoll layer (under the statistics lock).
struct QSPortStatistics {
  u64 totalAcceptTime;   // performance-counter ticks spent in accepts
  u64 stepDurations[8];  // sums of the time between consecutive accept steps
  u64 stepStamps[9];     // before accept, after accept, ban, limit, reconnect, add, bind, connect hook, first read
  u32 acceptsTried;
  u32 acceptsFailed;
  u32 refused;
  u32 firstReadsFailed;
  u32 admitted;
  u32 portValue;
};

// Bucket counts for servers created later: client buckets (a power of two),
// address-count buckets, ban buckets; readInThread gives each epoll port a
// reader thread (on by default; off, QSPollMessages does the reading).
void QSSetHashSizes(u32 clientBuckets, u32 addressCountBuckets, u32 banBuckets, BOOL readInThread);

// The local address (network order) that servers created later listen on;
// 0, the default, is every address. Tests and loopback tools pick 127.0.0.1.
void QSSetListenAddress(u32 address);

// Creates a server with numLists message lists. Sockets mode opens the port
// (0: the system picks one, see QSGetPortNumber) with the epoll layer, or with
// the poll layer when forceSelect is set; a port that cannot be opened leaves a
// server without a listening socket. The validation hook may be null (nothing
// is ever queued from sockets then).
TQSERVER* QSInit(u32 mode, u32 numLists, u16 port, BOOL forceSelect, QSValidateHook validate, QSConnectHook onConnect,
                 QSCloseHook onClose, QSDeliverHook deliver);
// Gives the server a hook that cuts a client's reads; it must agree with the
// validation hook, which stays in use for injected messages.
void QSSetCutHook(TQSERVER* server, QSCutHook hook);
// Epoll layer only (a broken invariant on a poll-layer server): one more port, at most four.
BOOL QSAddPort(TQSERVER* server, u16 port);
// The number of open listening ports and the bound port of one (0 when not open).
u32 QSGetPortCount(TQSERVER* server);
u16 QSGetPortNumber(TQSERVER* server, u32 index);
// Sends the bytes (when any) to every client, stops the layer, releases the
// clients (their close hooks run), frees everything and the record. 1.
BOOL QSShutdown(TQSERVER* server, const void* bytes, u32 length);
// Starts the socket library and the layer again after a stop.
BOOL QSRestartSockets(TQSERVER* server);

// Pops the oldest message of a list into buffer: its u32 client id (little
// endian) then the message, min(capacity cut to 1460, size + 4) bytes. Answers
// the message's size, -1 when there is no server, the list is out of range or
// empty.
i32 QSReceiveMessage(TQSERVER* server, u32 list, void* buffer, u32 capacity);
i32 QSCountMessages(TQSERVER* server, u32 list);
i32 QSCountAllMessages(TQSERVER* server);
// Queues exactly one message as if the client had sent it: runs the
// validation hook (user value and address 0); 1 when queued.
BOOL QSInjectMessage(TQSERVER* server, const void* bytes, u32 length, u32 clientId);
// The select layer: waits for the message event (1 when it came); the epoll
// layer answers 0 at once. QSPollMessages: the select layer the same; the
// epoll layer reads what is ready when the ports have no reader thread.
BOOL QSWaitForMessageEvent(TQSERVER* server, u32 milliseconds);
BOOL QSPollMessages(TQSERVER* server, u32 milliseconds);

// Sends to an open client: 1 when the bytes went out or were kept to be sent
// in order; 0 for a missing or closed client, a socket error, or more than
// QS_MAX_PENDING_WRITE_BYTES waiting (the client is then closed). In-process
// modes: the delivery hook's answer.
BOOL QSSendToClient(TQSERVER* server, u32 clientId, const void* bytes, u32 length);
BOOL QSSendToClientId(TQSERVER* server, u32 clientId, const void* bytes, u32 length);
void QSSendToAll(TQSERVER* server, const void* bytes, u32 length);
// Closes a client's connection; the record goes with its last reference.
void QSrvCloseRemoteConnection(TQSERVER* server, u32 clientId);
void QSCloseClient(TQSERVER* server, u32 clientId);

// Bans (file and line name the caller in the HACK log).
void QSHackList(TQSERVER* server, u32 clientId, const char* file, int line);
void QSHackListIP(TQSERVER* server, u32 address, const char* file, int line);
void QSHackUnlistIP(TQSERVER* server, u32 address, const char* file, int line);
void QSDisconnectIP(TQSERVER* server, u32 address, const char* file, int line);
BOOL QSBanByAddr(TQSERVER* server, u32 address);
void QSHackListSize(TQSERVER* server);

// Settings.
void QSSetBanning(TQSERVER* server, BOOL on);
void QSSetBanHook(TQSERVER* server, QSBanHook hook);
// 0 counts as 1; a negative limit never refuses.
void QSSetMaxConnectionsPerAddress(TQSERVER* server, i32 n);
// Address in network order, prefix 0..32; at most 256 networks.
void QSAddTrustedNetwork(TQSERVER* server, u32 address, u32 prefix);
// Takes no lock: safe from a validation hook.
BOOL QSIsTrustedAddress(TQSERVER* server, u32 address);

// Client queries by id.
void QSSetClientData(TQSERVER* server, u32 clientId, u32 value);
u32 QSGetClientData(TQSERVER* server, u32 clientId);
u32 QSGetClientAddress(TQSERVER* server, u32 clientId);
// Bytes read from the client's socket since its accept (0 when not found).
u64 QSGetClientReceivedBytes(TQSERVER* server, u32 clientId);
// Dotted text, empty when the client is not found.
void QSGetClientAddressText(TQSERVER* server, u32 clientId, char* buffer, u32 size);
PlatSocketHandle QSGetClientSocket(TQSERVER* server, u32 clientId);
u32 QSGetClientLocalAddress(TQSERVER* server, u32 clientId);
u16 QSGetClientLocalPort(TQSERVER* server, u32 clientId);
u32 QSGetClientPeerAddress(TQSERVER* server, u32 clientId);
u16 QSGetClientPeerPort(TQSERVER* server, u32 clientId);
u32 QSGetClientCount(TQSERVER* server);
BOOL QSIsInProcess(TQSERVER* server);
// The old value of a port's value; replaced when value is non-zero.
u32 QSSwapPortValue(TQSERVER* server, u32 port, u32 value);
BOOL QSGetPortStatistics(TQSERVER* server, u32 port, QSPortStatistics* out);
// Connections the accept checks let in and refused since the server started.
void QSGetAdmitCounts(TQSERVER* server, u32* admitted, u32* refused);

// Test hooks.
// The layer clock: every rule with a time reads it. Started, it stands at
// startMs until stepped; stopped, it follows the millisecond tick again.
void QSTestClockStart(u32 startMs);
void QSTestClockAdvance(u32 ms);
void QSTestClockStop();
// Sees every line the queue server writes to a log (name "" for the default log).
using QSLogSink = void (*)(const char* logName, const char* line);
void QSSetLogSink(QSLogSink sink);

// Harness mode: the transport's code runs over clients that have no socket
// and no thread. A connect runs the accept checks and the connect hook and
// answers the new client's id (0 when refused); what the server sends such a
// client is kept until the peer takes it, up to the pending-write limit
// (past it the client is closed).
u32 QSHarnessConnect(TQSERVER* server, u32 address);
BOOL QSHarnessSend(TQSERVER* server, u32 clientId, const void* bytes, u32 length);
// Moves the bytes sent to the client so far behind *out; 0 when the client is
// gone (its bytes are gone with it).
BOOL QSHarnessTakeSent(TQSERVER* server, u32 clientId, std::vector<u8>* out);
BOOL QSHarnessIsOpen(TQSERVER* server, u32 clientId);

// Every open client's id and accept tick (layer clock), called with no
// queue-server lock held.
using QSClientVisitor = void (*)(void* context, u32 clientId, u32 acceptTick);
void QSForEachClient(TQSERVER* server, QSClientVisitor visit, void* context);
