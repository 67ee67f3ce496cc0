// Stand-in of the server-message dispatch until issue 57 builds it: the
// connection's system messages 0xAF (up) and 0xB0 (down) only; game messages
// are taken and dropped.
#include "VqClient/GAME/Msg.h"

#include "VqClient/CORE/ClientModule.h"
#include "net/SRC/VqNet.h"

void ClientHandleSystemMessage(const u8* message, i32 length) {
  if (!message || length < 1) return;
  if (message[0] == NET_S2C_CONNECTION) ClientSetConnected(1);
  if (message[0] == NET_S2C_DISCONNECTED) ClientSetConnected(0);
}

void DispatchServerMessages(const u8*, i32) {}
