/*
 * Checks the server-to-client byte stream from both ends: how a frame is built and its head read,
 * and how a received stream is cut back into messages. NetFrameBuild codes plain bytes into a body
 * behind a one- or two-byte length prefix. NetClientStream takes bytes as plain messages until a
 * switch message, then as frames, which it decodes and cuts into messages for the callback, here
 * Cut::Sink. Messages and frames need not line up, so a stream can hold part of a frame and part
 * of a decoded message. Each stream has its own code table, apart from the process-wide one, and a
 * drop ends it for good.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/PacketHuffman.h"
#include "net/SRC/Client.h"
#include "net/SRC/VqNet.h"

namespace {

using Bytes = std::vector<u8>;

// The length counts the prefix too. A first byte below 0xF0 is the whole length; from 0xF0 up, its
// low four bits go above the second byte, so F4 0A gives 0x40A = 1034. The prefix width follows
// from the length found, not from the form it was written in.
TEST(NetFrame, HeadsTellLengthAndPrefix) {
  struct Case {
    const char* what;
    Bytes bytes;
    NetFrameKind kind;
    u32 length, prefix;
  } cases[] = {
      {"one byte held", {0x05}, NetFrameKind::kOpen, 0, 0},
      {"short frame", {0x05, 0x00}, NetFrameKind::kFrame, 5, 1},
      {"smallest", {0x02, 0x80}, NetFrameKind::kFrame, 2, 1},
      {"last one-byte prefix", {0xEF, 0x00}, NetFrameKind::kFrame, 0xEF, 1},
      {"first two-byte prefix", {0xF0, 0xF1}, NetFrameKind::kFrame, 0xF1, 2},
      {"longest", {0xF4, 0x0A}, NetFrameKind::kFrame, 1034, 2},
      {"one past the longest", {0xF4, 0x0B}, NetFrameKind::kTooLong, 1035, 2},
      {"largest length", {0xFF, 0xFF}, NetFrameKind::kTooLong, 0xFFF, 2},
      {"length 0", {0x00, 0x00}, NetFrameKind::kTooShort, 0, 1},
      {"length 1", {0x01, 0x00}, NetFrameKind::kTooShort, 1, 1},
      // A long form with a small length takes the width its length gives.
      {"long form of 5", {0xF0, 0x05}, NetFrameKind::kFrame, 5, 1},
      {"long form of 1", {0xF0, 0x01}, NetFrameKind::kTooShort, 1, 1},
  };
  for (const Case& c : cases) {
    const NetFrameHead h = NetFrameReadHead(c.bytes.data(), static_cast<u32>(c.bytes.size()));
    EXPECT_EQ(h.kind, c.kind) << c.what;
    // With one byte held there is no length yet, so the zeros in that row are not compared.
    if (c.kind != NetFrameKind::kOpen) {
      EXPECT_EQ(h.length, c.length) << c.what;
      EXPECT_EQ(h.prefix, c.prefix) << c.what;
    }
  }
}

// Byte 0x09 codes to 8 bits with the fixed table, so n of them make an n-byte body.
TEST(NetFrame, BuildPutsTheBodyBehindItsPrefix) {
  HuffmanInit();
  struct Case {
    u32 plain;
    u32 frame;
    Bytes prefix;
  } cases[] = {
      {1, 2, {0x02}},
      {238, 239, {0xEF}},
      {239, 241, {0xF0, 0xF1}},
      {516, 518, {0xF2, 0x06}},
  };
  // The prefix counts itself, which makes 240 a length that is not built: 238 + 1 = 239 still fits
  // one byte as EF, but 239 + 1 = 240 would read as a long form, so it takes two bytes and becomes
  // 241, F0 F1.
  for (const Case& c : cases) {
    const Bytes plain(c.plain, 0x09);
    u8 out[NET_FRAME_BUILD_ROOM];
    // A value that no build here gives, so a start left unset would show. The frame need not begin
    // at out[0]; it is read from out + start.
    u32 start = 99;
    ASSERT_EQ(NetFrameBuild(out, plain.data(), c.plain, &start), c.frame) << c.plain;
    const Bytes head(out + start, out + start + c.prefix.size());
    EXPECT_EQ(head, c.prefix) << c.plain;
    const NetFrameHead h = NetFrameReadHead(out + start, c.frame);
    ASSERT_EQ(h.kind, NetFrameKind::kFrame);
    EXPECT_EQ(h.length, c.frame);
    HuffmanCodec codec;
    u8 back[NET_MAX_MESSAGE];
    // A new codec holds the fixed table, the one the frame was coded with. The body is what
    // remains of the frame length after the prefix.
    const HuffmanDecodeResult r = codec.Decode(back, sizeof(back), out + start + h.prefix, h.length - h.prefix);
    ASSERT_EQ(r.status, HuffmanDecodeStatus::kOk);
    EXPECT_EQ(Bytes(back, back + r.bytes), plain);
  }
  u8 out[NET_FRAME_BUILD_ROOM];
  u32 start;
  const Bytes big(NET_MAX_MESSAGE + 1, 0);
  // Both empty input and one byte more than a message may have are answered with 0, not with a
  // frame.
  EXPECT_EQ(NetFrameBuild(out, big.data(), 0, &start), 0u);
  EXPECT_EQ(NetFrameBuild(out, big.data(), NET_MAX_MESSAGE + 1, &start), 0u);
}

// Byte 1 does double duty: it marks the message as an update and also holds the first two code
// lengths. The fill therefore shows only from byte 2 on.
Bytes CodeUpdate(u8 fill) {
  Bytes m(NET_CODE_UPDATE_SIZE, fill);
  m[0] = NET_S2C_CONNECTION;
  m[1] = NET_CODE_UPDATE;
  return m;
}

// An update that is a complete code: 0 and 1 get 2 and 9 bits (from the 0x81
// itself), 129 values 8 bits and 125 values 9 bits.
Bytes ValidCodeUpdate() {
  // Complete means the codes use up the whole code space. In units of 1/512, the 2-bit code takes
  // 128, the 129 codes of 8 bits take 258, and the 126 codes of 9 bits, value 1 included, take
  // 126: 512 in all. Changing one length breaks that sum.
  Bytes m = CodeUpdate(0x88);
  // Byte k holds values 2k - 2 (low nibble) and 2k - 1 (high nibble), each as length minus one.
  // Bytes 2 to 65 thus give values 2 to 129 eight bits, and 0x87 in byte 66 gives 130 eight bits
  // and 131 nine.
  for (int k = 1; k <= 64; ++k) m[1 + k] = 0x77;
  m[1 + 65] = 0x87;
  return m;
}

TEST(NetFrame, CodeUpdateLengthsComeFromBytesOneTo128) {
  Bytes m = ValidCodeUpdate();
  m[129] = 0xFF;  // the last byte is not read
  u8 lengths[256];
  ASSERT_TRUE(NetCodeUpdateLengths(m.data(), static_cast<u32>(m.size()), lengths));
  EXPECT_EQ(lengths[0], 2);
  EXPECT_EQ(lengths[1], 9);
  EXPECT_EQ(lengths[2], 8);
  EXPECT_EQ(lengths[130], 8);
  EXPECT_EQ(lengths[131], 9);
  EXPECT_EQ(lengths[255], 9);
  HuffmanCodec codec;
  EXPECT_TRUE(codec.Build(lengths));
  // A nibble of 15 is a length of 16: the codec refuses the whole table.
  for (u8 bad : {0xF8, 0x8F}) {
    // The two values put the 15 in the high and then the low nibble. Reading the lengths still
    // succeeds, since the range is checked only by Build, and a refused Build leaves the codec's
    // former table in place.
    m[40] = bad;
    ASSERT_TRUE(NetCodeUpdateLengths(m.data(), static_cast<u32>(m.size()), lengths));
    HuffmanCodec fresh;
    EXPECT_FALSE(fresh.Build(lengths)) << int{bad};
    EXPECT_EQ(fresh.Length(0), gHuffmanFixedLengths[0]);
  }
  // One byte short is refused, and so is a message of the right size whose second byte is not the
  // update mark.
  EXPECT_FALSE(NetCodeUpdateLengths(m.data(), 129, lengths));
  m[1] = 0x01;
  EXPECT_FALSE(NetCodeUpdateLengths(m.data(), 130, lengths));
}

// ------------------------------------------------- cutting the server stream

struct Cut {
  std::vector<Bytes> messages;
  // The callback is a plain function, so the collector comes in through self. The bytes are
  // copied, so the list does not depend on the stream's buffers.
  static void Sink(void* self, const u8* m, u32 size) { static_cast<Cut*>(self)->messages.emplace_back(m, m + size); }
};

void AddFrame(Bytes* stream, const Bytes& plain) {
  u8 out[NET_FRAME_BUILD_ROOM];
  u32 start = 0;
  const u32 n = NetFrameBuild(out, plain.data(), static_cast<u32>(plain.size()), &start);
  // ASSERT works only in a function returning void, hence the stream passed by pointer. A failure
  // returns from this helper alone: the caller goes on with the frame absent.
  ASSERT_GT(n, 0u);
  stream->insert(stream->end(), out + start, out + start + n);
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Messages of fixed and variable sizes, one of them split over both frames.
struct Capture {
  Bytes stream;
  std::vector<Bytes> messages;
  Capture() {
    HuffmanInit();
    const Bytes hello = {0xAF, 0x01};
    const Bytes a(16, 0x0F);  // 0x0F: 16 bytes
    Bytes b = {0x3E, 0x06, 1, 2, 3, 4};
    Bytes c(300, 0x44);  // 0x16 of 300 bytes
    c[0] = 0x16;
    c[1] = 300 & 0xFF;
    c[2] = 300 >> 8;
    const Bytes d = {0x02};
    messages = {hello, a, b, c, d};
    stream = hello;
    // The first frame carries 16 + 6 + 100 = 122 plain bytes and ends inside c; the second brings
    // the other 200 and then d. The 100 bytes must be held across the frame border.
    const Bytes first = Join({a, b, Bytes(c.begin(), c.begin() + 100)});
    const Bytes second = Join({Bytes(c.begin() + 100, c.end()), d});
    AddFrame(&stream, first);
    AddFrame(&stream, second);
  }
};

TEST(NetFrame, CaptureSplitAtEveryByteCutsAlike) {
  const Capture cap;
  // Both ends are included, so an empty Feed must succeed before any byte has come as well as
  // after the last.
  for (size_t split = 0; split <= cap.stream.size(); ++split) {
    Cut cut;
    NetClientStream stream(&Cut::Sink, &cut);
    ASSERT_TRUE(stream.Feed(cap.stream.data(), static_cast<u32>(split), 0)) << split;
    ASSERT_TRUE(stream.Feed(cap.stream.data() + split, static_cast<u32>(cap.stream.size() - split), 0)) << split;
    EXPECT_EQ(cut.messages, cap.messages) << "split at " << split;
    EXPECT_TRUE(stream.Framed());
    EXPECT_EQ(stream.HeldFrameBytes(), 0u);
    EXPECT_EQ(stream.HeldRecordBytes(), 0u);
  }
}

// Frames that arrive in the same read as the switch message are frames.
TEST(NetFrame, BytesBehindTheSwitchInTheSameReadAreFrames) {
  Cut cut;
  NetClientStream stream(&Cut::Sink, &cut);
  Bytes read = {0xAF, 0x01};
  AddFrame(&read, {0x05, 0x02});
  // Read as plain, this byte would be a whole message and make four; as a frame's first byte it is
  // held, and three are cut.
  read.push_back(0x02);  // the first byte of the next frame
  ASSERT_TRUE(stream.Feed(read.data(), static_cast<u32>(read.size()), 0));
  ASSERT_EQ(cut.messages.size(), 3u);
  EXPECT_EQ(cut.messages[1], Bytes{0x05});
  EXPECT_EQ(cut.messages[2], Bytes{0x02});
  EXPECT_TRUE(stream.Framed());
  EXPECT_EQ(stream.HeldFrameBytes(), 1u);
  EXPECT_EQ(stream.HeldRecordBytes(), 0u);
}

// Each 0x8F gets the receive tick of the read that completed it.
TEST(NetFrame, ReceiveTimeIsWrittenIntoEach8F) {
  Cut cut;
  NetClientStream stream(&Cut::Sink, &cut);
  const Bytes hello = {0xAF, 0x01};
  ASSERT_TRUE(stream.Feed(hello.data(), 2, 0));
  Bytes ping(33, 0xEE);
  ping[0] = 0x8F;
  Bytes frames;
  AddFrame(&frames, Join({ping, ping}));
  ASSERT_TRUE(stream.Feed(frames.data(), static_cast<u32>(frames.size()), 0x12345678));
  ASSERT_EQ(cut.messages.size(), 3u);
  for (size_t i = 1; i < 3; ++i) {
    const Bytes& m = cut.messages[i];
    // The tick is written low byte first into bytes 13 to 16. The 0xEE on either side shows that
    // nothing beyond those four is touched.
    EXPECT_EQ(Bytes(m.begin() + 13, m.begin() + 17), (Bytes{0x78, 0x56, 0x34, 0x12}));
    EXPECT_EQ(m[12], 0xEE);
    EXPECT_EQ(m[17], 0xEE);
  }
}

// A code-length update reaches the frames behind it, and only this stream.
TEST(NetFrame, CodeUpdateChangesOnlyItsStream) {
  HuffmanInit();
  Cut cut;
  NetClientStream stream(&Cut::Sink, &cut);
  NetClientStream other(&Cut::Sink, &cut);
  const Bytes update = ValidCodeUpdate();
  u8 lengths[256];
  ASSERT_TRUE(NetCodeUpdateLengths(update.data(), NET_CODE_UPDATE_SIZE, lengths));
  HuffmanCodec sender;
  ASSERT_TRUE(sender.Build(lengths));

  // The update is itself handed to the callback, so it is the first of the three messages counted
  // below.
  ASSERT_TRUE(stream.Feed(update.data(), NET_CODE_UPDATE_SIZE, 0));  // plain, and switches
  EXPECT_TRUE(stream.Framed());
  EXPECT_EQ(stream.Codec().Length(2), 8u);
  EXPECT_EQ(other.Codec().Length(2), gHuffmanFixedLengths[2]);
  u8 probe[8];
  const u8 zero = 0;
  EXPECT_EQ(HuffmanEncode(probe, sizeof(probe), &zero, 1), 1u);
  EXPECT_EQ(probe[0], 0x80);  // the process table is the fixed one still

  // A frame coded with the new table.
  const Bytes plain = {0x02, 0x5C, 1, 2, 3, 4};
  u8 body[64];
  const u32 n = sender.Encode(body, sizeof(body), plain.data(), static_cast<u32>(plain.size()));
  ASSERT_GT(n, 0u);
  // NetFrameBuild takes no codec, so this frame is put together by hand. The body has at most 64
  // bytes, so one prefix byte is enough, and it counts itself.
  Bytes frame = {static_cast<u8>(n + 1)};
  frame.insert(frame.end(), body, body + n);
  ASSERT_TRUE(stream.Feed(frame.data(), static_cast<u32>(frame.size()), 0));
  ASSERT_EQ(cut.messages.size(), 3u);
  EXPECT_EQ(cut.messages[1], Bytes{0x02});
  EXPECT_EQ(cut.messages[2], (Bytes{0x5C, 1, 2, 3, 4}));

  // A refused update still switches, and the table stays.
  NetClientStream third(&Cut::Sink, &cut);
  // Each 0xF7 holds a nibble of 15, a length of 16, so the table is refused. Had it been taken,
  // value 0 would have 2 bits in place of its fixed one.
  Bytes bad = CodeUpdate(0xF7);
  ASSERT_TRUE(third.Feed(bad.data(), NET_CODE_UPDATE_SIZE, 0));
  EXPECT_TRUE(third.Framed());
  EXPECT_EQ(third.Codec().Length(0), gHuffmanFixedLengths[0]);
}

// Bytes no server of ours sends end the stream; nothing after them is cut.
TEST(NetFrame, HostileStreamsAreDropped) {
  HuffmanInit();
  const Bytes hello = {0xAF, 0x01};
  // Only 13 of the claimed 600 bytes are there: the size field alone must end the stream, without
  // waiting for the rest.
  Bytes oversize(13, 0);  // 0x16 of 600 bytes
  oversize[0] = 0x16;
  oversize[1] = 600 & 0xFF;
  oversize[2] = 600 >> 8;
  Bytes badBody = {0x03, 0x00, 0x01};  // 0x2F's eleven zeros, then 00001: no code
  Bytes tooBig;                         // a body that decodes to 2000 bytes
  {
    const Bytes zeros(2000 / 8, 0xFF);  // 0x00 is a one-bit code: 8 per byte
    // 250 body bytes and 2 of prefix make 252, written F0 FC. That is a valid frame length, so the
    // fault is found only on decoding.
    tooBig = {static_cast<u8>(0xF0 | ((zeros.size() + 2) >> 8)), static_cast<u8>(zeros.size() + 2)};
    tooBig.insert(tooBig.end(), zeros.begin(), zeros.end());
  }
  Bytes framedOversize;
  AddFrame(&framedOversize, oversize);
  Bytes open = {0x26};
  open.insert(open.end(), 520, 0x41);
  struct Case {
    const char* what;
    Bytes plain;  // before the switch
    Bytes framed;
    NetClientDrop drop;
  } cases[] = {
      {"id without a size", {0xB5, 0x00}, {}, NetClientDrop::kNoSize},
      {"size above 516", oversize, {}, NetClientDrop::kMalformedSize},
      {"size inside its rule", {0x3E, 0x01}, {}, NetClientDrop::kMalformedSize},
      {"string without an end", open, {}, NetClientDrop::kNoSize},
      {"frame too long", hello, {0xF4, 0x0B}, NetClientDrop::kFrameTooLong},
      {"frame too short", hello, {0x01, 0x00}, NetClientDrop::kFrameTooShort},
      {"damaged body", hello, badBody, NetClientDrop::kDamagedBody},
      {"body too large", hello, tooBig, NetClientDrop::kBodyTooLarge},
      {"framed size above 516", hello, framedOversize, NetClientDrop::kMalformedSize},
  };
  for (const Case& c : cases) {
    Cut cut;
    NetClientStream stream(&Cut::Sink, &cut);
    const Bytes all = Join({c.plain, c.framed, {0x02}});
    EXPECT_FALSE(stream.Feed(all.data(), static_cast<u32>(all.size()), 0)) << c.what;
    EXPECT_EQ(stream.Drop(), c.drop) << c.what;
    for (const Bytes& m : cut.messages) EXPECT_NE(m, Bytes{0x02}) << c.what;
    // Starts at 1 so that the 0 must come from ReadPlace: a dropped stream offers no room, and
    // even an empty Received fails.
    u32 room = 1;
    stream.ReadPlace(&room);
    EXPECT_EQ(room, 0u) << c.what;
    EXPECT_FALSE(stream.Received(0, 0)) << c.what;
  }
}

// Random messages of every id with a size, framed in random sends and read
// in random pieces, come out whole and in order.
TEST(NetFrame, RandomStreamsRoundTrip) {
  HuffmanInit();
  // The fixed seed makes each run draw the same messages, so a failing round can be repeated.
  std::mt19937 rng(77);
  std::vector<u8> fixed;
  for (u32 id = 0; id < NET_S2C_FIRST_SYSTEM; ++id) {
    const i32 e = NetServerSizeEntry(static_cast<u8>(id));
    // A positive entry is the message's full size. NET_S2C_RECEIVE_TIME is left out because a tick
    // written into the message would make it differ from what was sent.
    if (e > 0 && id != NET_S2C_RECEIVE_TIME) fixed.push_back(static_cast<u8>(id));
  }
  for (int round = 0; round < 20; ++round) {
    std::vector<Bytes> messages = {{0xAF, 0x01}};
    Bytes stream = messages[0];
    Bytes pending;
    for (int m = 0; m < 200; ++m) {
      Bytes msg;
      if (rng() % 4 == 0) {
        // Gives 13 to 512 bytes, within the 516 a message may have.
        const u32 size = 13 + rng() % 500;
        msg.resize(size);
        for (u8& b : msg) b = static_cast<u8>(rng());
        msg[0] = 0x16;
        msg[1] = static_cast<u8>(size);
        msg[2] = static_cast<u8>(size >> 8);
      } else {
        const u8 id = fixed[rng() % fixed.size()];
        msg.resize(static_cast<u32>(NetServerSizeEntry(id)));
        for (u8& b : msg) b = static_cast<u8>(rng() % 7);
        msg[0] = id;
      }
      messages.push_back(msg);
      pending.insert(pending.end(), msg.begin(), msg.end());
      // Sends of at most 516 bytes, cut anywhere.
      while (pending.size() > 516 || (rng() % 3 == 0 && !pending.empty())) {
        const size_t n = std::min<size_t>(pending.size(), 1 + rng() % 516);
        AddFrame(&stream, Bytes(pending.begin(), pending.begin() + static_cast<long>(n)));
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(n));
      }
    }
    // Sends what the random cuts left over; without it the last messages would never be completed.
    if (!pending.empty()) AddFrame(&stream, pending);
    Cut cut;
    NetClientStream s(&Cut::Sink, &cut);
    size_t at = 0;
    while (at < stream.size()) {
      const size_t n = std::min<size_t>(stream.size() - at, 1 + rng() % 1460);
      ASSERT_TRUE(s.Feed(stream.data() + at, static_cast<u32>(n), 0));
      at += n;
    }
    // Must stop the test on a mismatch, as the loop below indexes both lists by the same i.
    ASSERT_EQ(cut.messages.size(), messages.size()) << "round " << round;
    for (size_t i = 0; i < messages.size(); ++i) ASSERT_TRUE(cut.messages[i] == messages[i]) << round << " " << i;
  }
}

}  // namespace
