/*
 * Carries length-prefixed messages over a base socket that one thread connects and another reads.
 * Received bytes collect in the receive thread's own buffer and are split into frames; a message
 * goes to the dispatcher first, and to the queue with the event signalled when there is none or it
 * declines. Sending bypasses all this and runs on the caller's thread. The framing is read at
 * every split, so set it before connecting.
 */
#include "Corbel/Src/VqQSSocket.h"

#include <cstring>
#include <new>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatError.h"
#include "Tessel/KBytes.h"

namespace {

bool Usable(SockRecord* base) { return base->connected && !base->closing && base->errorKind == SOCK_ERROR_NONE; }

// The receive thread: the base socket's worker, started by its connect.
u32 QSSockReceiveThread(void* argument) {
  auto* sock = static_cast<QSSocket*>(argument);
  SockRecord* base;
  // This thread can run before QSSockConnectThread has stored the record that SockConnect returns,
  // so it polls for it; stop ends the wait when none arrives.
  while (!(base = sock->base.load())) {
    if (sock->stop) return 0;
    PlatSleep(0);
  }
  u8 buffer[QSSOCK_RECEIVE_BUFFER];
  u32 held = 0;
  while (!sock->stop && Usable(base)) {
    if (!SockWaitReadable(base)) continue;
    for (;;) {
      const u32 room = QSSOCK_RECEIVE_BUFFER - held;
      const i32 got = SockRecv(base, buffer + held, static_cast<i32>(room));
      if (got <= 0 || base->errorKind != SOCK_ERROR_NONE) {
        SockCloseRecordSocket(base);
        return 0;
      }
      const i32 left = QSSockSplitFrames(sock, buffer, held + static_cast<u32>(got));
      if (left < 0) {
        LogPrintf("QSSock %s: frame length out of range from %s:%u, closing", sock->name, sock->host, sock->port);
        SockCloseRecordSocket(base);
        return 0;
      }
      held = static_cast<u32>(left);
      // A read that filled the room may have left bytes waiting, so it reads again at once; a
      // shorter one goes back to waiting.
      if (static_cast<u32>(got) < room || sock->stop) break;
    }
  }
  SockCloseRecordSocket(base);
  return 0;
}

void ConnectThreadBody(void* argument) { QSSockConnectThread(static_cast<QSSocket*>(argument)); }

}  // namespace

QSSocket* QSSockCreate(const char* host, u32 port, const char* name) {
  if (!host || std::strlen(host) >= QSSOCK_HOST_CHARS) ERROR_HALT(__LINE__);
  auto* sock = new (std::nothrow) QSSocket;
  if (!sock) return nullptr;
  std::strcpy(sock->host, host);
  sock->port = port;
  const char* label = (name && *name) ? name : "UNKNOWN";
  std::strncpy(sock->name, label, sizeof(sock->name) - 1);
  QSQueueInit(&sock->queue);
  return sock;
}

u32 QSSockConnectThread(QSSocket* sock) {
  SockRecord* base = SockConnect(sock->host, static_cast<u16>(sock->port), QSSockReceiveThread, sock, sock->name, 0);
  if (!base) {
    LogPrintf("QSSock %s: cannot connect to %s:%u", sock->name, sock->host, sock->port);
  }
  sock->base = base;
  // The answer is 1 even after a failed connect; a null base is what tells the failure.
  return 1;
}

PlatThread* QSSockConnectAsync(QSSocket* sock) {
  // The handle stays set after the thread has ended, until QSSockDestroy joins it, so a second
  // call starts nothing and returns null.
  if (sock->connectThread) return nullptr;
  sock->stop = 0;
  if (!sock->messageEvent) sock->messageEvent = new PlatEvent(false, false);
  sock->connectThread = PlatThreadStart(ConnectThreadBody, sock, "QSSockConnect");
  sock->connectThreadId = 1;
  return sock->connectThread;
}

// Returns when the attempt is over, not when it succeeded.
void QSSockConnect(QSSocket* sock) {
  PlatThread* thread = QSSockConnectAsync(sock);
  if (!thread) return;
  while (!PlatThreadHasEnded(thread)) PlatSleep(10);
}

void QSSockSetFraming(QSSocket* sock, u32 headerSize, u32 lengthOffset, u8 classByte) {
  sock->headerSize = headerSize;
  sock->lengthOffset = lengthOffset;
  sock->classByte = classByte;
}

// The length field counts the whole frame. A 5-byte message under the 4-byte header becomes 8
// bytes: class byte, first message byte, the length 8, then the other four; otherwise it is the
// length 7 and the message. A partly sent frame answers -1, like an error.
i32 QSSockSend(QSSocket* sock, const void* bytes, u32 length) {
  if (!bytes) length = 0;
  u8 frame[QSSOCK_RECEIVE_BUFFER + 4];
  u32 frameLength;
  const auto* message = static_cast<const u8*>(bytes);
  if (sock->headerSize == 4) {
    frameLength = length + 3;
    if (length == 0 || frameLength > QSSOCK_MAX_FRAME) ERROR_HALT(__LINE__);
    frame[0] = sock->classByte;
    frame[1] = message[0];
    KStore16(frame + 2, static_cast<u16>(frameLength));
    std::memcpy(frame + 4, message + 1, length - 1);
  } else {
    frameLength = length + 2;
    if (frameLength > QSSOCK_MAX_FRAME) ERROR_HALT(__LINE__);
    KStore16(frame, static_cast<u16>(frameLength));
    if (length) std::memcpy(frame + 2, message, length);
  }
  SockRecord* base = sock->base.load();
  if (!base || !base->connected) return -1;
  const i32 sent = SockSend(base, frame, static_cast<i32>(frameLength));
  if (sent == static_cast<i32>(frameLength)) return static_cast<i32>(length);
  return sent == 0 ? 0 : -1;
}

i32 QSSockSendRaw(QSSocket* sock, const void* bytes, u32 length) {
  SockRecord* base = sock->base.load();
  if (!base || !base->connected) return -1;
  SockLock(base);
  const i32 sent = SockSendUnlocked(base, bytes, static_cast<i32>(length));
  i32 result = sent;
  if (sent < 0) {
    const u32 error = PlatGetLastError();
    // A full send buffer is not an error and gives 0; other failures mark the record, which also
    // ends the receive loop.
    result = error == PLAT_WSAEWOULDBLOCK ? 0 : -1;
    if (result < 0) base->errorKind = SOCK_ERROR_IO;
  }
  SockUnlock(base);
  return result;
}

bool QSSockSendRawBytes(QSSocket* sock, const void* bytes, u32 length) {
  SockRecord* base = sock->base.load();
  if (!base) return false;
  SockLock(base);
  const bool all = SockSend(base, bytes, static_cast<i32>(length)) == static_cast<i32>(length);
  SockUnlock(base);
  return all;
}

void QSSockSetDispatcher(QSSocket* sock, QSSockDispatcher dispatcher, void* user) {
  // Stored before the dispatcher, so a receive thread that sees the first dispatcher installed
  // also finds its user.
  sock->dispatcherUser = user;
  sock->dispatcher = dispatcher;
}

u32 QSSockPopMessage(QSSocket* sock, void* buffer, u32 capacity) { return QSQueuePop(&sock->queue, buffer, capacity); }

bool QSSockWaitMessage(QSSocket* sock, u32 ms) { return sock->messageEvent && sock->messageEvent->Wait(ms); }

void QSSockSignal(QSSocket* sock) {
  if (sock->messageEvent) sock->messageEvent->Set();
}

void QSSockStop(QSSocket* sock) {
  sock->stop = 1;
  SockRecord* base = sock->base.load();
  if (!base) return;
  SockLock(base);
  base->closing = 1;
  SockUnlock(base);
}

void QSSockCloseSocket(QSSocket* sock) {
  SockRecord* base = sock->base.load();
  if (base) SockCloseRecordSocket(base);
}

void QSSockFreeSocket(QSSocket* sock) {
  SockRecord* base = sock->base.exchange(nullptr);
  if (base) SockClose(base);
}

SockRecord* QSSockGetSocket(QSSocket* sock) { return sock->base.load(); }

void QSSockDestroy(QSSocket* sock) {
  if (!sock) return;
  QSSockStop(sock);
  if (sock->connectThread) {
    // Joined before the base is taken, since the connect thread may still store one.
    PlatThreadJoin(sock->connectThread);
    sock->connectThread = nullptr;
  }
  // The receive thread may queue until the socket is gone: the queue goes last.
  QSSockFreeSocket(sock);
  QSQueueFree(&sock->queue);
  delete sock->messageEvent;
  delete sock;
}

// Returns the bytes of an unfinished frame, moved to the front for the next read to extend, or -1
// for a bad length. With a 2-byte header and 7 bytes held, a first length of 5 delivers 3 message
// bytes; if the next length is also 5, its 2 bytes stay.
i32 QSSockSplitFrames(QSSocket* sock, u8* buffer, u32 count) {
  u32 at = 0;
  const u32 header = sock->headerSize;
  while (count - at >= header) {
    const u32 frameLength = KLoad16(buffer + at + sock->lengthOffset);
    // A length of 0 would never advance the loop.
    if (frameLength < header || frameLength > QSSOCK_MAX_FRAME) return -1;
    if (count - at < frameLength) break;
    const u8* message = buffer + at;
    u32 messageLength = frameLength;
    // Only the 2-byte header is stripped; a longer one stays in the message.
    if (header == 2) {
      message += 2;
      messageLength -= 2;
    }
    const QSSockDispatcher dispatcher = sock->dispatcher.load();
    // The message points into the receive buffer, so a dispatcher must copy what it keeps.
    if (!dispatcher || !dispatcher(message, messageLength, sock->dispatcherUser.load())) {
      QSQueuePush(&sock->queue, message, messageLength);
      QSSockSignal(sock);
    }
    at += frameLength;
  }
  std::memmove(buffer, buffer + at, count - at);
  return static_cast<i32>(count - at);
}

// Low seven bits first, with the top bit set so that neither byte is zero: 300 gives 172, 130.
// Bits above the fourteenth are lost.
void QSSockEncode14Bit(u32 value, u8 out[2]) {
  out[0] = static_cast<u8>((value & 0x7F) | 0x80);
  out[1] = static_cast<u8>(((value >> 7) & 0x7F) | 0x80);
}

u32 QSSockDecode14Bit(const u8 in[2]) { return (in[1] & 127u) * 128u + (in[0] & 127u); }

// Base-255 digits, lowest first, each plus one so no byte is zero: 1000 gives 236, 4, 1, 1. A
// nonzero return means the value did not fit in four digits.
u32 QSSockEncodeBase255(u32 value, u8 out[4]) {
  u32 rest = value;
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<u8>(rest % 255 + 1);
    rest /= 255;
  }
  return rest;
}

u32 QSSockDecodeBase255(const u8 in[4]) {
  // The constant is 255^3 + 255^2 + 255 + 1, the sum of the ones added to the digits.
  return ((static_cast<u32>(in[3]) * 255 + in[2]) * 255 + in[1]) * 255 + in[0] - 16646656u;
}
