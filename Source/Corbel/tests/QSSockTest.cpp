/*
 * Checks the framed socket over loopback, and the splitter, the queue and the number codes without
 * a connection. In the link tests the peer handles plain stream bytes while the object under test
 * sends or pops whole messages, so framing is compared with bytes built independently by Frame.
 * Messages arrive in the background, so the tests wait with Next and ClosedWithin instead of
 * looking once.
 */
#include "Corbel/Src/VqQSSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "LoopbackPeer.h"
#include "QSSockPeer.h"

namespace {

using looptest::Listener;
using namespace qssocktest;

class QSSockLink : public LinkTest {};

TEST_F(QSSockLink, SendFramesWithTheLengthIncludingItsTwoBytes) {
  Listener listener;
  Link link;
  Open(listener, link);
  const std::string ten = Message(10, 1);
  EXPECT_EQ(QSSockSend(link.sock, ten.data(), 10), 10);
  const std::string got = looptest::Read(link.peer, 12);
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(static_cast<u8>(got[0]), 0x0C);
  EXPECT_EQ(static_cast<u8>(got[1]), 0x00);
  EXPECT_EQ(got.substr(2), ten);
  // No bytes: an empty frame.
  EXPECT_EQ(QSSockSend(link.sock, nullptr, 5), 0);
  // Null data still sends a frame despite the 5 passed as length. Its length is 2 because the
  // field counts itself, and the explicit size keeps the zero byte in the expected string.
  EXPECT_EQ(looptest::Read(link.peer, 2), std::string("\x02\x00", 2));
  // The largest message that fits a frame.
  const std::string big = Message(QSSOCK_MAX_FRAME - 2, 2);
  EXPECT_EQ(QSSockSend(link.sock, big.data(), static_cast<u32>(big.size())), static_cast<i32>(big.size()));
  EXPECT_EQ(looptest::Read(link.peer, big.size() + 2), Frame(big));
}

TEST_F(QSSockLink, FramesAreDeliveredWholeHoweverTheStreamIsCut) {
  const std::vector<std::string> messages = {Message(1, 1), Message(10, 2), Message(700, 3),
                                             Message(QSSOCK_MAX_FRAME - 2, 4), Message(3, 5)};
  std::string stream;
  for (const auto& m : messages) stream += Frame(m);
  // Piece sizes the peer writes the stream in (0: all at once).
  const size_t cuts[] = {0, 1, 3, 1000, 8291, 8292};
  // The frames take 3, 12 and 702 bytes before the big one. A cut of 1 parts the two length bytes,
  // a cut of 3 ends the first piece exactly at a frame's end, and a cut of 1000 puts three whole
  // frames and 283 bytes of the fourth in one piece.
  for (size_t cut : cuts) {
    SCOPED_TRACE(cut);
    Listener listener;
    Link link;
    Open(listener, link);
    const size_t step = cut ? cut : stream.size();
    for (size_t at = 0; at < stream.size(); at += step) {
      ASSERT_TRUE(looptest::SendAll(link.peer, stream.substr(at, step)));
      // TCP may join small writes; the pause makes it likelier that the receiver sees them apart.
      if (cut && cut < 8) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    for (const auto& m : messages) EXPECT_EQ(Next(link.sock), m);
  }
}

// Answers 1, which consumes the message, when its first byte is odd. The length is tested first so
// that an empty message's byte is not read.
u32 TakeOdd(const u8* message, u32 length, void* user) {
  static_cast<std::atomic<u32>*>(user)->fetch_add(1);
  return length && (message[0] & 1);
}

TEST_F(QSSockLink, ADispatcherThatConsumesKeepsTheMessageOutOfTheQueue) {
  Listener listener;
  Link link;
  Open(listener, link);
  std::atomic<u32> seen{0};
  QSSockSetDispatcher(link.sock, TakeOdd, &seen);
  ASSERT_TRUE(looptest::SendAll(link.peer, Frame("\x01one") + Frame("\x02two") + Frame("\x03six") + Frame("\x04ten")));
  EXPECT_EQ(Next(link.sock), "\x02two");
  EXPECT_EQ(Next(link.sock), "\x04ten");
  // The dispatcher sees consumed and queued messages alike. The last one has been popped by now,
  // so the count is final.
  EXPECT_EQ(seen.load(), 4u);
}

TEST_F(QSSockLink, AFrameLengthThatCannotBeAFrameClosesTheConnectionWithALogLine) {
  // The smallest valid length is 2, an empty frame, so 0 and 1 fall below the range and the other
  // two above it.
  const u32 lengths[] = {0, 1, 8292, 0xFFFF};
  LogSetPrefix("VqQSSockTest");
  LogManagerStart();
  for (u32 length : lengths) {
    SCOPED_TRACE(length);
    Listener listener;
    Link link;
    Open(listener, link, "badframe");
    std::string bad = Frame("\x05good");
    // Written by hand because Frame would compute a matching length. 8292 is 0x2064, so it goes
    // out as 0x64, 0x20.
    bad += static_cast<char>(length & 0xFF);
    bad += static_cast<char>(length >> 8);
    bad += Message(40, 9);
    ASSERT_TRUE(looptest::SendAll(link.peer, bad));
    EXPECT_EQ(Next(link.sock), "\x05good") << "the frame before is delivered";
    EXPECT_TRUE(ClosedWithin(link.sock, 3000));
    EXPECT_EQ(looptest::Read(link.peer, 1, 3000), "") << "the peer sees the close";
    EXPECT_EQ(QSSockSend(link.sock, "x", 1), -1);
  }
  // Flushed before the size is taken, so that the range read below includes the lines just logged.
  LogFlush();
  const u32 size = LogGetFileSize(nullptr);
  char* text = size ? static_cast<char*>(LogReadRange(nullptr, 0, size)) : nullptr;
  const std::string log = text ? std::string(text, size) : std::string();
  // The buffer from LogReadRange belongs to the caller; the string already has its own copy.
  if (text) MEM_FREE(text);
  LogManagerStop();
  size_t lines = 0;
  for (size_t at = log.find("QSSock badframe: frame length out of range"); at != std::string::npos;
       at = log.find("QSSock badframe: frame length out of range", at + 1))
    ++lines;
  EXPECT_EQ(lines, std::size(lengths));
}

TEST_F(QSSockLink, APeerCloseEndsTheConnectionAndSendsFail) {
  Listener listener;
  Link link;
  Open(listener, link);
  looptest::Close(link.peer);
  // Keeps Link's destructor from closing the descriptor again, when its number may already belong
  // to something else.
  link.peer = -1;
  EXPECT_TRUE(ClosedWithin(link.sock, 3000));
  EXPECT_EQ(QSSockSend(link.sock, "abc", 3), -1);
  EXPECT_EQ(QSSockSendRaw(link.sock, "abc", 3), -1);
}

TEST_F(QSSockLink, NoConnectionMeansNoBaseSocketAndFailedSends) {
  // Creating succeeds though nobody listens on the port; the failed connect shows later as a null
  // base socket.
  QSSocket* sock = QSSockCreate("127.0.0.1", looptest::UnusedPort(), nullptr);
  ASSERT_NE(sock, nullptr);
  EXPECT_STREQ(sock->name, "UNKNOWN");
  EXPECT_EQ(QSSockSend(sock, "abc", 3), -1) << "before the connect";
  QSSockConnect(sock);
  EXPECT_EQ(QSSockGetSocket(sock), nullptr);
  EXPECT_EQ(QSSockSend(sock, "abc", 3), -1);
  EXPECT_EQ(QSSockSendRaw(sock, "abc", 3), -1);
  EXPECT_FALSE(QSSockSendRawBytes(sock, "abc", 3));
  QSSockDestroy(sock);
}

TEST_F(QSSockLink, RawSendsGoOutUnframed) {
  Listener listener;
  Link link;
  Open(listener, link);
  EXPECT_EQ(QSSockSendRaw(link.sock, "\x01", 1), 1);
  EXPECT_TRUE(QSSockSendRawBytes(link.sock, "hello", 5));
  EXPECT_EQ(looptest::Read(link.peer, 6), "\x01hello");
}

TEST(QSSockSplit, TheFourByteFramingCarriesTheWholeFrame) {
  // Never connected: the splitter works on the caller's buffer and fills the object's queue.
  QSSocket* sock = QSSockCreate("127.0.0.1", 1, "four");
  QSSockSetFraming(sock, 4, 2, 0x7A);
  // Class byte, the message's first byte, u16 length of the whole frame, the rest.
  u8 buffer[32] = {0x7A, 0x41, 7, 0, 'b', 'c', 'd', 0x7A, 0x42, 4, 0, 0x7A};
  // The 12 bytes hold a frame of 7 and one of 4, and the call returns the 1 left over.
  EXPECT_EQ(QSSockSplitFrames(sock, buffer, 12), 1) << "one byte of the next frame stays";
  EXPECT_EQ(buffer[0], 0x7A);
  u8 out[16];
  ASSERT_EQ(QSSockPopMessage(sock, out, sizeof(out)), 7u);
  // The four header bytes stay in the message here, while the two-byte framing strips its length.
  // The literal is split because b, c and d would otherwise be read as hex digits of the escape
  // before them.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 7), std::string("\x7A\x41\x07\x00" "bcd", 7));
  ASSERT_EQ(QSSockPopMessage(sock, out, sizeof(out)), 4u);
  // A length of 3 cannot cover the four header bytes.
  u8 tooShort[4] = {0x7A, 0x41, 3, 0};
  EXPECT_EQ(QSSockSplitFrames(sock, tooShort, 4), -1);
  QSSockDestroy(sock);
}

TEST(QSSockQueue, AnOversizedMessageIsDroppedAndFlagged) {
  QSQueue queue;
  QSQueueInit(&queue);
  const std::string a = Message(300, 1), b = Message(20, 2);
  QSQueuePush(&queue, a.data(), 300);
  QSQueuePush(&queue, "", 0);  // dropped: an empty message carries nothing
  QSQueuePush(&queue, b.data(), 20);
  u8 buffer[256];
  // The 300-byte message is removed although it does not fit in 256, so the next pop reaches the
  // one behind it. A result of 0 therefore does not prove the queue empty; the overflow flag tells
  // the two apart.
  EXPECT_EQ(QSQueuePop(&queue, buffer, sizeof(buffer)), 0u);
  EXPECT_EQ(QSQueueOverflowed(&queue), 1u);
  ASSERT_EQ(QSQueuePop(&queue, buffer, sizeof(buffer)), 20u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 20), b);
  EXPECT_EQ(QSQueuePop(&queue, buffer, sizeof(buffer)), 0u) << "empty";
  QSQueuePush(&queue, b.data(), 20);
  QSQueueFree(&queue);
  // Freeing discards the message still queued, and a pop afterwards finds nothing.
  EXPECT_EQ(QSQueuePop(&queue, buffer, sizeof(buffer)), 0u);
}

TEST(QSSockCode, NumberCodesWriteNoZeroBytesAndReadBack) {
  struct Case {
    u32 value;
    u8 bytes[2];
  };
  // Seven bits a byte, low part first, with the top bit set so no byte is zero: 300 is 2 * 128 +
  // 44, giving 0x80 + 44 = 0xAC and 0x80 + 2 = 0x82.
  const Case cases14[] = {{300, {0xAC, 0x82}}, {0, {0x80, 0x80}}, {127, {0xFF, 0x80}}, {16383, {0xFF, 0xFF}}};
  for (const auto& c : cases14) {
    SCOPED_TRACE(c.value);
    u8 out[2];
    QSSockEncode14Bit(c.value, out);
    EXPECT_EQ(out[0], c.bytes[0]);
    EXPECT_EQ(out[1], c.bytes[1]);
    EXPECT_EQ(QSSockDecode14Bit(out), c.value);
  }
  struct Case255 {
    u32 value;
    u8 bytes[4];
    u32 rest;
  };
  // Four base-255 digits, lowest first, each stored plus one: 255 has digits 0, 1, 0, 0 and
  // becomes 1, 2, 1, 1. Four digits reach 255^4 - 1 = 4228250624; one more wraps to all ones and
  // returns the carry 1.
  const Case255 cases255[] = {{0, {1, 1, 1, 1}, 0},
                              {255, {1, 2, 1, 1}, 0},
                              {254, {255, 1, 1, 1}, 0},
                              {4228250624u, {255, 255, 255, 255}, 0},
                              {4228250625u, {1, 1, 1, 1}, 1}};
  for (const auto& c : cases255) {
    SCOPED_TRACE(c.value);
    u8 out[4];
    EXPECT_EQ(QSSockEncodeBase255(c.value, out), c.rest);
    EXPECT_EQ(std::memcmp(out, c.bytes, 4), 0);
    // With a carry left over, the four bytes alone no longer hold the value.
    if (!c.rest) {
      EXPECT_EQ(QSSockDecodeBase255(out), c.value);
    }
  }
  // The bound is 4026531840, below 255^4, so each value tried fits in four digits and must read
  // back exactly.
  for (u32 v = 1; v < 0xF0000000u; v = v * 3 + 7) {
    u8 out[4];
    QSSockEncodeBase255(v, out);
    for (u8 b : out) ASSERT_NE(b, 0);
    ASSERT_EQ(QSSockDecodeBase255(out), v);
  }
}

}  // namespace
