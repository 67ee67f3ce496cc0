// A client connection that frames messages with a length prefix: it connects
// by TCP, receives on a thread of its own, cuts the stream into messages and
// hands each to an installed dispatcher or queues it for the owner's thread.
// Also two number codes that never write a zero byte.
#pragma once

#include <atomic>

#include "Corbel/Src/Socket.h"
#include "Corbel/Src/VqQSQueue.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTypes.h"

// Frames are at most this long, the length prefix included.
inline constexpr u32 QSSOCK_MAX_FRAME = 8291;
inline constexpr u32 QSSOCK_RECEIVE_BUFFER = 8292;
inline constexpr u32 QSSOCK_HOST_CHARS = 259;

// Called in the receive thread with each message: non-zero when it consumed
// the message, zero to have it queued.
using QSSockDispatcher = u32 (*)(const u8* message, u32 length, void* user);

struct QSSocket {
  PlatThread* connectThread = nullptr;
  u32 connectThreadId = 0;
  char host[QSSOCK_HOST_CHARS + 1] = {};
  u32 port = 0;
  std::atomic<SockRecord*> base{nullptr};
  PlatEvent* messageEvent = nullptr;  // auto-reset
  u32 headerSize = 2;
  u32 lengthOffset = 0;
  u8 classByte = 0;
  std::atomic<u32> stop{0};
  char name[64] = {};
  std::atomic<QSSockDispatcher> dispatcher{nullptr};
  std::atomic<void*> dispatcherUser{nullptr};
  QSQueue queue;
};

// A host as dotted text shorter than 259 characters (a longer or missing one
// is the caller's fault); a null name gives "UNKNOWN".
QSSocket* QSSockCreate(const char* host, u32 port, const char* name);
// Stops, frees the queue, closes the connection (waiting for its receive
// thread) and frees the object.
void QSSockDestroy(QSSocket* sock);
// Connects on a thread of its own and waits for that thread to end.
void QSSockConnect(QSSocket* sock);
// The same without waiting: the connect thread, or null when one ran before.
PlatThread* QSSockConnectAsync(QSSocket* sock);
u32 QSSockConnectThread(QSSocket* sock);
// The two-byte framing (2, 0), or the four-byte one (4, 2) with its class byte.
void QSSockSetFraming(QSSocket* sock, u32 headerSize, u32 lengthOffset, u8 classByte);

// Frames and sends one message: length when the whole frame went out, 0 when
// the socket would block, -1 on an error or without a connection. Messages
// are kept below QSSOCK_MAX_FRAME by their callers.
i32 QSSockSend(QSSocket* sock, const void* bytes, u32 length);
// One unframed send under the connection's lock: bytes sent, 0 when it would
// block, -1 on an error (recorded on the connection) or without a connection.
i32 QSSockSendRaw(QSSocket* sock, const void* bytes, u32 length);
bool QSSockSendRawBytes(QSSocket* sock, const void* bytes, u32 length);

void QSSockSetDispatcher(QSSocket* sock, QSSockDispatcher dispatcher, void* user);
u32 QSSockPopMessage(QSSocket* sock, void* buffer, u32 capacity);
// True when a message was queued within the wait.
bool QSSockWaitMessage(QSSocket* sock, u32 ms);
void QSSockSignal(QSSocket* sock);

void QSSockStop(QSSocket* sock);
void QSSockCloseSocket(QSSocket* sock);
void QSSockFreeSocket(QSSocket* sock);
SockRecord* QSSockGetSocket(QSSocket* sock);

// The receive thread's cutting, over a buffer of count bytes: delivers every
// whole frame and moves the rest to the front. Answers the bytes left, or -1
// when a frame length cannot be a frame (the connection must close).
i32 QSSockSplitFrames(QSSocket* sock, u8* buffer, u32 count);

// v below 16384 as two bytes, neither zero.
void QSSockEncode14Bit(u32 value, u8 out[2]);
u32 QSSockDecode14Bit(const u8 in[2]);
// Four base-255 digits plus one, least significant first; answers what four
// digits cannot hold (value / 255^4).
u32 QSSockEncodeBase255(u32 value, u8 out[4]);
u32 QSSockDecodeBase255(const u8 in[4]);
