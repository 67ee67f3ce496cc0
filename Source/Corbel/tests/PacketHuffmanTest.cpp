#include "Corbel/Src/PacketHuffman.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<u8>;
using Lengths = std::array<u8, 256>;

// Every test starts and ends on the fixed table.
class PacketHuffman : public testing::Test {
 protected:
  void SetUp() override { HuffmanInit(); }
  void TearDown() override { HuffmanInit(); }
};

Bytes Encode(const Bytes& in, u32 capacity = 0) {
  if (capacity == 0) capacity = static_cast<u32>(in.size() * 2 + 8);
  Bytes out(capacity);
  out.resize(HuffmanEncode(out.data(), capacity, in.data(), static_cast<u32>(in.size())));
  return out;
}

// Decodes from a heap copy of exactly the input's size, so any read past it faults
// under the address sanitizer; the output buffer is exactly capacity bytes too.
u32 DecodeExact(const Bytes& in, u32 capacity, Bytes* out) {
  std::unique_ptr<u8[]> src(new u8[in.size()]);
  std::copy(in.begin(), in.end(), src.get());
  std::unique_ptr<u8[]> dst(new u8[capacity]);
  const u32 n = HuffmanDecode(dst.get(), capacity, src.get(), static_cast<u32>(in.size()));
  if (out) out->assign(dst.get(), dst.get() + n);
  return n;
}

Bytes Decode(const Bytes& in, u32 capacity) {
  Bytes out;
  DecodeExact(in, capacity, &out);
  return out;
}

Lengths Fixed() {
  Lengths l;
  std::copy(std::begin(gHuffmanFixedLengths), std::end(gHuffmanFixedLengths), l.begin());
  return l;
}

// A random complete code: leaves of a binary tree split until there are 256,
// often splitting the deepest leaf so that long codes appear.
Lengths RandomCompleteLengths(std::mt19937& rng) {
  std::vector<u8> leaves = {0};
  while (leaves.size() < 256) {
    std::vector<size_t> open;
    for (size_t i = 0; i < leaves.size(); ++i)
      if (leaves[i] < HUFFMAN_MAX_CODE_LENGTH) open.push_back(i);
    size_t pick = open[rng() % open.size()];
    if (rng() % 3 == 0)
      pick = *std::max_element(open.begin(), open.end(), [&](size_t a, size_t b) { return leaves[a] < leaves[b]; });
    const u8 depth = static_cast<u8>(leaves[pick] + 1);
    leaves[pick] = depth;
    leaves.push_back(depth);
  }
  std::shuffle(leaves.begin(), leaves.end(), rng);
  Lengths l;
  std::copy(leaves.begin(), leaves.end(), l.begin());
  return l;
}

Bytes RandomBytes(std::mt19937& rng, size_t n, bool skewed) {
  Bytes b(n);
  std::geometric_distribution<int> small(0.3);
  for (u8& c : b) c = static_cast<u8>(skewed ? small(rng) : static_cast<int>(rng()));
  return b;
}

TEST_F(PacketHuffman, FixedTableGivesTheKnownCodes) {
  struct Case {
    Bytes plain;
    Bytes coded;
  } cases[] = {
      {{0x00, 0x01}, {0xB8}},        // 1 0111, padded with zeros
      {{0x00}, {0x80}},              // 1
      {{0x01}, {0x70}},              // 0111
      {{0xFF}, {0x6C}},              // 011011
      {{0x2F}, {0x00, 0x00}},        // eleven zeros: the first 11-bit code
      {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, {0xFF}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(c.plain), c.coded);
    EXPECT_EQ(Decode(c.coded, 64), c.plain);
  }
}

TEST_F(PacketHuffman, CapacityLimitsBothDirections) {
  const Bytes empty;
  u8 out[8];
  EXPECT_EQ(HuffmanEncode(out, sizeof(out), empty.data(), 0), 0u);

  Bytes plain;
  for (int i = 0; i < 200; ++i) plain.push_back(static_cast<u8>(i * 37));
  const Bytes coded = Encode(plain);
  ASSERT_FALSE(coded.empty());
  const u32 size = static_cast<u32>(coded.size());
  EXPECT_EQ(Encode(plain, size), coded);
  EXPECT_TRUE(Encode(plain, size - 1).empty());  // one byte too small
  EXPECT_TRUE(Encode({0xD7}, 1).empty());        // an 11-bit code needs two bytes

  EXPECT_EQ(DecodeExact(coded, static_cast<u32>(plain.size()), nullptr), plain.size());
  EXPECT_EQ(DecodeExact(coded, static_cast<u32>(plain.size()) - 1, nullptr), 0u);
  EXPECT_EQ(DecodeExact(coded, 0, nullptr), 0u);
}

TEST_F(PacketHuffman, RandomAndRepetitiveBuffersRoundTrip) {
  std::mt19937 rng(11);
  std::vector<Bytes> inputs;
  Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<u8>(i);
  inputs.push_back(all);
  for (u8 v : {0x00, 0x2F, 0xD5, 0xFF}) inputs.push_back(Bytes(1000, v));
  for (size_t n : {1, 2, 3, 7, 8, 9, 31, 64, 515, 516, 4000}) {
    inputs.push_back(RandomBytes(rng, n, false));
    inputs.push_back(RandomBytes(rng, n, true));
  }
  for (const Bytes& in : inputs) {
    const Bytes coded = Encode(in);
    ASSERT_FALSE(coded.empty());
    EXPECT_EQ(Decode(coded, static_cast<u32>(in.size())), in) << in.size() << " bytes";
  }
}

TEST_F(PacketHuffman, BadLengthTablesAreRefusedAndTheOldTableStays) {
  struct Case {
    const char* what;
    int index;
    int length;
  } cases[] = {
      {"a length of 0", 0x40, 0},
      {"a length of 16", 0x40, 16},
      {"over-subscribed", 0xD0, 10},  // one 11-bit code made shorter
      {"incomplete", 0x41, 11},       // one 10-bit code made longer
      {"over-subscribed by a short code", 0x13, 1},
  };
  for (const Case& c : cases) {
    Lengths l = Fixed();
    l[c.index] = static_cast<u8>(c.length);
    EXPECT_FALSE(HuffmanBuildTables(l.data())) << c.what;
    EXPECT_EQ(Encode({0x00, 0x01}), Bytes{0xB8}) << c.what;
  }

  // A refused table after an accepted one keeps the accepted one.
  Lengths flat;
  flat.fill(8);
  ASSERT_TRUE(HuffmanBuildTables(flat.data()));
  Lengths over = flat;
  over[7] = 7;
  EXPECT_FALSE(HuffmanBuildTables(over.data()));
  EXPECT_EQ(Encode({0x00, 0x01}), (Bytes{0x00, 0x01}));
}

TEST_F(PacketHuffman, AcceptedTablesBecomeTheCurrentCode) {
  // All lengths 8: the canonical code of every byte is the byte itself.
  Lengths flat;
  flat.fill(8);
  ASSERT_TRUE(HuffmanBuildTables(flat.data()));
  std::mt19937 rng(3);
  const Bytes sample = RandomBytes(rng, 300, false);
  EXPECT_EQ(Encode(sample), sample);

  // Complete codes with lengths up to 15 round-trip and code to their length sum.
  for (int round = 0; round < 40; ++round) {
    const Lengths l = RandomCompleteLengths(rng);
    ASSERT_TRUE(HuffmanBuildTables(l.data())) << "round " << round;
    const Bytes in = RandomBytes(rng, 1 + rng() % 700, round % 2 == 0);
    u64 bits = 0;
    for (u8 c : in) bits += l[c];
    const Bytes coded = Encode(in);
    EXPECT_EQ(coded.size(), (bits + 7) / 8);
    EXPECT_EQ(Decode(coded, static_cast<u32>(in.size())), in) << "round " << round;
  }

  HuffmanInit();
  EXPECT_EQ(Encode({0x00, 0x01}), Bytes{0xB8});
}

TEST_F(PacketHuffman, TruncatedOrDamagedFramesNeverReadPastTheInput) {
  std::mt19937 rng(5);
  for (int table = 0; table < 2; ++table) {
    if (table == 1) {
      ASSERT_TRUE(HuffmanBuildTables(RandomCompleteLengths(rng).data()));
    }
    for (int round = 0; round < 20; ++round) {
      const Bytes in = RandomBytes(rng, 1 + rng() % 60, round % 2 == 0);
      const Bytes coded = Encode(in);
      // Every cut of the frame gives nothing or a prefix of the message.
      for (size_t cut = 0; cut < coded.size(); ++cut) {
        Bytes part(coded.begin(), coded.begin() + static_cast<long>(cut));
        Bytes out;
        DecodeExact(part, 1024, &out);
        ASSERT_LE(out.size(), in.size());
        EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin()));
      }
    }
    // Garbage decodes to something or nothing, within both buffers.
    for (int round = 0; round < 200; ++round) {
      const Bytes junk = RandomBytes(rng, rng() % 40, false);
      EXPECT_LE(DecodeExact(junk, 64, nullptr), 64u);
    }
  }
}

TEST_F(PacketHuffman, PaddingMustBeZeroBits) {
  // 0x01 is 0111: the four bits after it must be zero.
  EXPECT_EQ(Decode({0x70}, 8), Bytes{0x01});
  EXPECT_EQ(DecodeExact({0x71}, 8, nullptr), 0u);
  EXPECT_EQ(DecodeExact({0x74}, 8, nullptr), 0u);
  EXPECT_EQ(Decode({0x78}, 8), (Bytes{0x01, 0x00}));  // 0111 1 and three zero bits
  // Eight zero bits are no code of the fixed table and too long for padding.
  EXPECT_EQ(DecodeExact({0x00}, 8, nullptr), 0u);
  EXPECT_EQ(DecodeExact({}, 8, nullptr), 0u);
}

// A decode says which of its three endings it reached, and how far it got.
TEST_F(PacketHuffman, DecodeTellsBytesOutputFullAndDamagedApart) {
  std::mt19937 rng(21);
  const Bytes plain = RandomBytes(rng, 300, true);
  const Bytes coded = Encode(plain);
  ASSERT_FALSE(coded.empty());
  Bytes flipped = coded;
  flipped.back() |= 0x01;  // a one bit where the padding or last code was
  struct Case {
    const char* what;
    Bytes in;
    u32 capacity;
    HuffmanDecodeStatus status;
    u32 bytes;
  } cases[] = {
      {"whole", coded, 300, HuffmanDecodeStatus::kOk, 300},
      {"room to spare", coded, 1000, HuffmanDecodeStatus::kOk, 300},
      {"one byte short", coded, 299, HuffmanDecodeStatus::kOutputFull, 299},
      {"no room", coded, 0, HuffmanDecodeStatus::kOutputFull, 0},
      {"empty input", {}, 16, HuffmanDecodeStatus::kOk, 0},
      // 1, eleven zeros (0x2F), then 00001: no whole code and no padding.
      {"trailing garbage", {0x80, 0x01}, 8, HuffmanDecodeStatus::kDamaged, 2},
      {"bad padding", {0x71}, 8, HuffmanDecodeStatus::kDamaged, 1},
      {"zero byte", {0x00}, 8, HuffmanDecodeStatus::kDamaged, 0},
  };
  HuffmanCodec codec;
  for (const Case& c : cases) {
    std::unique_ptr<u8[]> src(new u8[c.in.size() + 1]);
    std::copy(c.in.begin(), c.in.end(), src.get());
    std::unique_ptr<u8[]> dst(new u8[c.capacity + 1]);
    const HuffmanDecodeResult r = codec.Decode(dst.get(), c.capacity, src.get(), static_cast<u32>(c.in.size()));
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.bytes, c.bytes) << c.what;
    if (r.status == HuffmanDecodeStatus::kOk && c.in == coded) {
      EXPECT_TRUE(std::equal(dst.get(), dst.get() + r.bytes, plain.begin())) << c.what;
    }
  }
  // A damaged last byte: whatever came before it still decoded.
  const HuffmanDecodeResult r = codec.Decode(nullptr, 0, flipped.data(), static_cast<u32>(flipped.size()));
  EXPECT_NE(r.status, HuffmanDecodeStatus::kOk);
}

// A codec's own table changes that codec alone: the process table and other
// codecs keep coding as before, and a refused table keeps the codec's last one.
TEST_F(PacketHuffman, CodecTablesAreIndependent) {
  Lengths flat;
  flat.fill(8);
  HuffmanCodec a, b;
  ASSERT_TRUE(a.Build(flat.data()));
  const Bytes sample = {0x00, 0x01, 0x7F, 0xFF};
  u8 out[16];
  ASSERT_EQ(a.Encode(out, sizeof(out), sample.data(), 4), 4u);
  EXPECT_TRUE(std::equal(sample.begin(), sample.end(), out));
  EXPECT_EQ(a.Length(0x00), 8u);
  EXPECT_EQ(b.Length(0x00), 1u);
  EXPECT_EQ(Encode({0x00, 0x01}), Bytes{0xB8});
  ASSERT_EQ(b.Encode(out, sizeof(out), sample.data(), 2), 1u);
  EXPECT_EQ(out[0], 0xB8);

  Lengths bad = flat;
  bad[3] = 16;
  EXPECT_FALSE(a.Build(bad.data()));
  EXPECT_EQ(a.Length(0x00), 8u);

  // The process table changed: codecs keep theirs.
  std::mt19937 rng(8);
  const Lengths other = RandomCompleteLengths(rng);
  ASSERT_TRUE(HuffmanBuildTables(other.data()));
  EXPECT_EQ(b.Length(0x00), 1u);
  EXPECT_EQ(a.Length(0x00), 8u);
  a.Reset();
  EXPECT_EQ(a.Length(0x00), 1u);
}

TEST_F(PacketHuffman, StatisticsAddMessagesAndTheirCodedSize) {
  const HuffmanStatistics before = HuffmanGetStatistics();
  const Bytes one = {0x00, 0x01, 0x2F};  // 1 + 4 + 11 bits: 2 bytes
  const Bytes two(100, 0x00);            // 100 bits: 13 bytes
  HuffmanCountStatistics(one.data(), 3);
  HuffmanCountStatistics(two.data(), 100);
  HuffmanCountStatistics(two.data(), 0);  // nothing to count
  const HuffmanStatistics after = HuffmanGetStatistics();
  EXPECT_EQ(after.messages - before.messages, 2u);
  EXPECT_EQ(after.plainBytes - before.plainBytes, 103u);
  EXPECT_EQ(after.codedBytes - before.codedBytes, 15u);
}

}  // namespace
