// Both sides of the game transport over loopback, under load.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "Corbel/Src/PacketHuffman.h"
#include "Corbel/tests/QServer/QsTest.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KBytes.h"
#include "net/SRC/Client.h"
#include "net/SRC/Server.h"

namespace {

using Bytes = std::vector<u8>;
using qstest::WaitFor;

// A random client game message of any id with a size (0x14/0x15 with strings).
Bytes RandomClientMessage(std::mt19937& rng) {
  // Draws ids until one has an entry in the size table, so each returned message is one the server
  // can cut.
  for (;;) {
    // Ids run from 1 to just below the first connection id. The server therefore puts them all on
    // the game list, the only list this test reads.
    const u8 id = static_cast<u8>(1 + rng() % (NET_C2S_FIRST_CONNECTION - 1));
    const i32 entry = NetClientSizeEntry(id);
    if (entry == NET_SIZE_NONE) continue;
    Bytes m;
    if (entry == NET_SIZE_VARIABLE) {
      m = {id, static_cast<u8>(rng()), static_cast<u8>(rng())};
      for (int s = 0; s < 2; ++s) {
        const u32 len = rng() % 20;
        for (u32 i = 0; i < len; ++i) m.push_back(static_cast<u8>(0x41 + rng() % 26));
        m.push_back(0);
      }
      // A count of 0 to 99 keeps the top bit clear; 0x80 and up would count as negative and be
      // refused. The longest message is 3 + 20 + 20 + 1 + 99 = 143 bytes.
      const u8 count = static_cast<u8>(rng() % 100);
      m.push_back(count);
      for (u32 i = 0; i < count; ++i) m.push_back(static_cast<u8>(rng()));
    } else {
      m.resize(static_cast<size_t>(entry));
      for (u8& b : m) b = static_cast<u8>(rng());
      m[0] = id;
    }
    return m;
  }
}

// A random server game message: fixed sizes, or 0x16 of up to 516 bytes.
Bytes RandomServerMessage(std::mt19937& rng) {
  for (;;) {
    if (rng() % 3 == 0) {
      // The remainder is 0 to 503, giving sizes from 13 to 516.
      const u32 size = 13 + rng() % (NET_MAX_MESSAGE - 12);
      Bytes m(size);
      for (u8& b : m) b = static_cast<u8>(rng());
      m[0] = 0x16;
      // Bytes 1-2 must hold the true size, since messages are sent back to back in one block and
      // the client has to find where the next one starts.
      KStore16(m.data() + 1, static_cast<u16>(size));
      return m;
    }
    const u8 id = static_cast<u8>(rng() % NET_S2C_FIRST_SYSTEM);
    const i32 entry = NetServerSizeEntry(id);
    if (entry <= 0 || id == NET_S2C_RECEIVE_TIME) continue;
    Bytes m(static_cast<size_t>(entry));
    for (u8& b : m) b = static_cast<u8>(rng() % 16);
    m[0] = id;
    return m;
  }
}

// The parameter picks the server's socket layer: true passes 1 to NetServerInit, false passes 0.
class NetServerStress : public testing::TestWithParam<bool> {};

// 10,000 random messages each way between the real client and the real
// server: both ends see exactly what the other sent, in order.
TEST_P(NetServerStress, TenThousandMessagesEachWayArriveByteIdentical) {
  HuffmanInit();
  QSSetListenAddress(qstest::LoopbackAddress(1));
  ASSERT_NE(NetServerInit(NET_MODE_SOCKETS, GetParam() ? 1 : 0, 0), nullptr);
  NetClient client(NetServerGetPort());
  ASSERT_EQ(client.Start(NET_MODE_SOCKETS, "127.0.0.1"), 1);
  i32 state = NET_CONNECT_PENDING;
  while (state == NET_CONNECT_PENDING) state = client.WaitConnected();
  ASSERT_EQ(state, NET_CONNECT_DONE);
  // The server's receive call puts a 4-byte client id before the message, hence the extra room.
  u8 buffer[4 + NET_MAX_MESSAGE];
  ASSERT_TRUE(WaitFor([&] { return client.PopSystemMessage(buffer, sizeof(buffer)) == 2; }));
  ASSERT_TRUE(WaitFor([] { return NetServerGetClientCount() == 1; }));

  constexpr int kCount = 10000;
  // Fixed seeds make every run of a layer send the same messages.
  std::mt19937 rng(GetParam() ? 1 : 2);
  std::vector<Bytes> up, down;
  for (int i = 0; i < kCount; ++i) up.push_back(RandomClientMessage(rng));
  for (int i = 0; i < kCount; ++i) down.push_back(RandomServerMessage(rng));

  // Sending has its own thread so that this one can drain both directions meanwhile. Neither
  // vector changes once the thread runs.
  std::thread sender([&] {
    for (const Bytes& m : up) ASSERT_EQ(client.Send(m.data(), static_cast<u32>(m.size())), m.size());
  });
  // The server answers while it takes the client's messages.
  size_t got = 0, sent = 0, received = 0;
  // Stays 0 until the first client message brings the id, and the server sends nothing before
  // that.
  u32 clientId = 0;
  bool same = true;
  const u64 until = PlatMonotonicMs() + 60000;
  while ((got < up.size() || received < down.size()) && PlatMonotonicMs() < until) {
    bool idle = true;
    const i32 n = NetServerReceiveGameMessage(buffer, sizeof(buffer));
    if (n >= 0) {
      idle = false;
      clientId = KLoad32(buffer);
      // A mismatch is only noted, so the loop runs on and the sender thread still gets joined.
      same = same && Bytes(buffer + 4, buffer + 4 + n) == up[got];
      ++got;
    }
    if (clientId && sent < down.size()) {
      // Several messages per send, as the game server's blocks go out.
      Bytes block;
      // Packs whole messages while they fit: a block of 500 bytes takes one of 16 more, but leaves
      // one of 17 for the next send. No single message exceeds the limit, so every block holds at
      // least one.
      while (sent < down.size() && block.size() + down[sent].size() <= NET_MAX_MESSAGE)
        block.insert(block.end(), down[sent].begin(), down[sent].end()), ++sent;
      ASSERT_GT(NetServerSendToClient(NET_SEND_FRAMED, clientId, block.data(), static_cast<u32>(block.size())), 0u);
      idle = false;
    }
    const i32 m = client.PopGameMessage(buffer, sizeof(buffer));
    if (m >= 0) {
      idle = false;
      same = same && Bytes(buffer, buffer + m) == down[received];
      ++received;
    }
    if (idle) std::this_thread::yield();
  }
  sender.join();
  EXPECT_EQ(got, up.size());
  EXPECT_EQ(received, down.size());
  EXPECT_TRUE(same);
  EXPECT_TRUE(client.IsConnected());
  client.Close();
  NetServerStop();
}

// A megabyte of frames to a client that pops slowly arrives whole and in order.
TEST_P(NetServerStress, MegabyteToASlowReaderArrivesInOrder) {
  HuffmanInit();
  QSSetListenAddress(qstest::LoopbackAddress(1));
  ASSERT_NE(NetServerInit(NET_MODE_SOCKETS, GetParam() ? 1 : 0, 0), nullptr);
  NetClient client(NetServerGetPort());
  client.Start(NET_MODE_SOCKETS, "127.0.0.1");
  i32 state = NET_CONNECT_PENDING;
  while (state == NET_CONNECT_PENDING) state = client.WaitConnected();
  ASSERT_EQ(state, NET_CONNECT_DONE);
  u8 buffer[NET_MAX_MESSAGE];
  ASSERT_TRUE(WaitFor([&] { return client.PopSystemMessage(buffer, sizeof(buffer)) == 2; }));
  ASSERT_TRUE(WaitFor([] { return NetServerGetClientCount() == 1; }));
  u32 clientId = 0;
  // This client sends no game message that would reveal its id, so the low ids are probed for one
  // with an address.
  for (u32 id = 1; id < 16 && !clientId; ++id)
    if (NetServerGetClientAddress(id)) clientId = id;
  ASSERT_NE(clientId, 0u);

  // 0x16 messages of 500 bytes numbered in their bytes 3-6: 2098 of them.
  constexpr u32 kMessages = (1u << 20) / 500 + 1;
  for (u32 i = 0; i < kMessages; ++i) {
    // The fill is the low byte of the number (message 300 is filled with 44), so checking the last
    // byte shows that the tail belongs to the same message as the number.
    Bytes m(500, static_cast<u8>(i));
    m[0] = 0x16;
    KStore16(m.data() + 1, 500);
    KStore32(m.data() + 3, i);
    // Every frame is sent before the first game message is popped, so the backlog has to be held
    // without loss.
    ASSERT_GT(NetServerSendToClient(NET_SEND_FRAMED, clientId, m.data(), 500), 0u) << i;
  }
  u32 next = 0;
  const u64 until = PlatMonotonicMs() + 30000;
  while (next < kMessages && PlatMonotonicMs() < until) {
    const i32 n = client.PopGameMessage(buffer, sizeof(buffer));
    if (n < 0) {
      PlatSleep(1);
      continue;
    }
    ASSERT_EQ(n, 500);
    ASSERT_EQ(KLoad32(buffer + 3), next);
    ASSERT_EQ(buffer[499], static_cast<u8>(next));
    ++next;
    // Pauses 8 times over the 2098 messages, after numbers 256, 512 and so on.
    if (next % 256 == 0) PlatSleep(5);  // slow
  }
  EXPECT_EQ(next, kMessages);
  client.Close();
  NetServerStop();
}

INSTANTIATE_TEST_SUITE_P(NetServerLayers, NetServerStress, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Poll" : "Epoll"; });

}  // namespace
