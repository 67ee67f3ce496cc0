// Client bytes into the queue server's cutting with the game transport's
// validation hook (asked one message at a time, or cutting whole reads into the queue): the first
// byte picks the read sizes, banning, a trusted network and the hook's form; the rest arrives as reads into one client's buffer. Every queued
// message must be one whole client message of its size, and the buffer never
// overflows; a closed client takes no more bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/QServer/QServer.h"
#include "Corbel/Src/QServer/QServerLocal.h"
#include "net/SRC/Server.h"
#include "net/SRC/VqNet.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const u8 control = data[0];
  ++data;
  --size;
  static const u32 kReads[8] = {1, 2, 3, 7, 64, 516, 1000, READ_BUFFER_SIZE};
  const u32 readSize = kReads[control & 7];
  TQSERVER* s = QSInit(QS_MODE_IN_PROCESS, NET_LIST_COUNT, 0, 1, NetServerValidateClientMessage, nullptr, nullptr,
                       nullptr);
  if (control & 32) QSSetCutHook(s, NetServerCutClientMessages);
  QSSetBanning(s, (control & 8) ? 1 : 0);
  if (control & 16) QSAddTrustedNetwork(s, 0x0000007F, 8);
  TCLIENT* c = QSrvAddClient(s, PLAT_INVALID_SOCKET, 0x0100007F, 0);
  size_t at = 0;
  u8 buf[READ_BUFFER_SIZE];
  while (at < size && !c->closed.load()) {
    {
      PlatCritSectLock lock(c->lock);
      const u32 room = READ_BUFFER_SIZE - c->nMsgBuffSize;
      if (room == 0) break;  // the layers close a full buffer here
      u32 n = readSize < room ? readSize : room;
      if (n > size - at) n = static_cast<u32>(size - at);
      std::memcpy(c->readBuffer + c->nMsgBuffSize, data + at, n);
      c->nMsgBuffSize += n;
      at += n;
    }
    QSrvProcessMsg(s, c);
    FuzzCheck(c->nMsgBuffSize <= READ_BUFFER_SIZE);
    for (u32 list = 0; list < NET_LIST_COUNT; ++list) {
      i32 got;
      while ((got = QSReceiveMessage(s, list, buf, sizeof(buf))) >= 0) {
        FuzzCheck(got >= 1 && got <= 516);
        const u8* m = buf + 4;
        FuzzCheck(NetGetClientMessageSize(m, static_cast<u32>(got)) == static_cast<u32>(got));
        const u8 id = m[0];
        const u32 want = id == 0xFF ? NET_LIST_CONTROL : (id >= 0x67 ? NET_LIST_CONNECTION : NET_LIST_GAME);
        FuzzCheck(list == want);
      }
    }
  }
  QSReleaseClient(s, c);
  QSShutdown(s, nullptr, 0);
  return 0;
}
