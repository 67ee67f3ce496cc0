// Adaptive Huffman codec: round trips over every type, hand-built streams,
// and damaged streams that must fail without writing past the room.
#include <gtest/gtest.h>

#include "KCodecTestInputs.h"
#include "Tessel/KCodecConfig.h"
#include "Tessel/KHuff.h"

using namespace kcodectest;

namespace {

Bytes Encode(const Bytes& in, u32 type) {
  Bytes out(in.size() * 2 + 64);
  u32 size = static_cast<u32>(out.size());
  EXPECT_EQ(KHuffCompress(out.data(), &size, in.data(), static_cast<u32>(in.size()), type), KCODEC_OK);
  out.resize(size);
  return out;
}

u32 Decode(const Bytes& stream, std::size_t room, Bytes* out) {
  ExactBuffer buf(room);
  u32 size = static_cast<u32>(room);
  u32 status = KHuffDecompress(buf.data, &size, stream.data(), static_cast<u32>(stream.size()));
  EXPECT_LE(size, room);
  *out = buf.Take(size);
  return status;
}

TEST(KHuff, RoundTripsEveryTypeOverTheInputTable) {
  for (u32 type = 0; type < KHUFF_TYPE_COUNT; ++type) {
    for (const NamedInput& input : StandardInputs()) {
      SCOPED_TRACE("type " + std::to_string(type) + " " + input.name);
      Bytes stream = Encode(input.data, type);
      ASSERT_FALSE(stream.empty());
      EXPECT_EQ(stream[0], type);
      Bytes back;
      ASSERT_EQ(Decode(stream, input.data.size(), &back), KCODEC_OK);
      EXPECT_EQ(back, input.data);
    }
  }
}

TEST(KHuff, AdaptiveTypeShrinksSkewedDataAndSurvivesManyTreeChanges) {
  // Long text through type 0 reshapes the tree thousands of times; a decoder
  // that kept using stale cache entries would go wrong here.
  Bytes text = TextBytes(60000);
  Bytes stream = Encode(text, KHUFF_TYPE_ADAPTIVE);
  EXPECT_LT(stream.size(), text.size() * 7 / 10);
  Bytes back;
  ASSERT_EQ(Decode(stream, text.size(), &back), KCODEC_OK);
  EXPECT_EQ(back, text);
}

TEST(KHuff, ThreeEqualBytesOfTypeZeroMakeTheExpectedBits) {
  // Escape "000", the raw byte 97, the byte's code twice ("010" then "00",
  // the tree having adapted), and the end code "0110", after the type byte.
  const Bytes expected = {0x00, 0x08, 0x13, 0x06};
  Bytes in = {97, 97, 97};
  EXPECT_EQ(Encode(in, KHUFF_TYPE_ADAPTIVE), expected);
  Bytes back;
  ASSERT_EQ(Decode(expected, 3, &back), KCODEC_OK);
  EXPECT_EQ(back, in);
}

TEST(KHuff, EndSymbolFirstDecodesToNothing) {
  Bytes back;
  EXPECT_EQ(Decode({0x00, 0x04}, 100, &back), KCODEC_OK);  // type 0, end code "001"
  EXPECT_TRUE(back.empty());
}

TEST(KHuff, DecodingStopsWhenTheRoomIsFull) {
  Bytes text = TextBytes(1000);
  Bytes stream = Encode(text, KHUFF_TYPE_TEXT);
  Bytes back;
  ASSERT_EQ(Decode(stream, 300, &back), KCODEC_OK);
  EXPECT_EQ(back, Bytes(text.begin(), text.begin() + 300));
  ASSERT_EQ(Decode(stream, 0, &back), KCODEC_OK);
  EXPECT_TRUE(back.empty());
}

TEST(KHuff, DamagedStreamsFailCleanly) {
  Bytes text = TextBytes(2000);
  Bytes good = Encode(text, KHUFF_TYPE_ADAPTIVE);
  Bytes cut(good.begin(), good.end() - 3);
  struct Case {
    const char* name;
    Bytes stream;
    u32 status;
  } cases[] = {
      {"no type byte", {}, KCODEC_TRUNCATED},
      {"type byte 9", {9, 0, 0, 0}, KCODEC_BAD_HEADER},
      {"type byte 255", {255, 0xFF}, KCODEC_BAD_HEADER},
      // type 0, escape "000", then byte 0, which the tree already has
      {"escape of a byte in the tree", {0x00, 0x00, 0x00}, KCODEC_BAD_DATA},
      {"stream without its end", cut, KCODEC_TRUNCATED},
      {"type byte only", {0x03}, KCODEC_TRUNCATED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes back;
    EXPECT_EQ(Decode(c.stream, 4096, &back), c.status);
  }
}

TEST(KHuff, EscapesOfEveryByteFillThePoolExactly) {
  // Type 0 lets every byte in by escape: 256 escapes use the node pool to
  // the last node (a repeated escape, which would overflow it, fails above).
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<u8>(255 - i);
  Bytes stream = Encode(all, KHUFF_TYPE_ADAPTIVE);
  Bytes back;
  ASSERT_EQ(Decode(stream, all.size(), &back), KCODEC_OK);
  EXPECT_EQ(back, all);
}

TEST(KHuff, MutatedStreamsNeverWritePastTheRoom) {
  Bytes text = TextBytes(3000);
  std::mt19937 rng(99);
  for (u32 type : {0u, 1u, 2u, 5u}) {
    Bytes good = Encode(text, type);
    for (int trial = 0; trial < 300; ++trial) {
      Bytes bad = good;
      for (int k = 0; k < 1 + trial % 4; ++k) bad[1 + rng() % (bad.size() - 1)] ^= static_cast<u8>(1u << (rng() % 8));
      Bytes back;
      u32 status = Decode(bad, 1 + rng() % 4096, &back);
      EXPECT_LE(status, KCODEC_NO_ROOM);
    }
  }
}

TEST(KHuff, EncoderReportsNoRoomWithoutWritingPastIt) {
  Bytes data = RandomBytes(1000, 5);
  for (u32 room : {0u, 1u, 10u, 999u}) {
    ExactBuffer buf(room);
    u32 size = room;
    EXPECT_EQ(KHuffCompress(buf.data, &size, data.data(), static_cast<u32>(data.size()), KHUFF_TYPE_BINARY),
              KCODEC_NO_ROOM);
  }
  u32 size = 100;
  Bytes out(100);
  EXPECT_EQ(KHuffCompress(out.data(), &size, data.data(), 10, KHUFF_TYPE_COUNT), KCODEC_INVALID_ARG);
}

}  // namespace
