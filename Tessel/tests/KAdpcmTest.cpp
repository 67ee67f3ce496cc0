// ADPCM codec: the control codes, clamping, two-channel turns, damaged
// headers and the quality of a coded sound.
#include <gtest/gtest.h>

#include <cmath>

#include "KCodecTestInputs.h"
#include "Tessel/KAdpcm.h"

using namespace kcodectest;

namespace {

// Pairs the bytes low byte first, the order in which Header writes them; an odd last byte forms no
// sample. For example 0x2E, 0xFB becomes -1234.
std::vector<i16> Samples(const Bytes& b) {
  std::vector<i16> s(b.size() / 2);
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<i16>(b[2 * i] | (b[2 * i + 1] << 8));
  return s;
}

// Builds the shortest stream that decodes: a zero byte, the shift, then one 16-bit first sample
// for each channel, so 4 bytes for mono and 6 for stereo. The cases append their codes after it.
Bytes Header(u8 shift, std::initializer_list<i16> first) {
  Bytes b = {0, shift};
  for (i16 s : first) {
    b.push_back(static_cast<u8>(s));
    b.push_back(static_cast<u8>(static_cast<u16>(s) >> 8));
  }
  return b;
}

// The size goes in as the room and comes back as the bytes written, and out is filled from that
// count whatever the status. A case that expects an empty out after a failure therefore also
// checks that the decoder reported no samples.
u32 Decode(const Bytes& stream, std::size_t room, u32 channels, std::vector<i16>* out) {
  ExactBuffer buf(room);
  u32 size = static_cast<u32>(room);
  u32 status = KAdpcmDecompress(buf.data, &size, stream.data(), static_cast<u32>(stream.size()), channels);
  EXPECT_LE(size, room);
  *out = Samples(buf.Take(size));
  return status;
}

// step table entries the cases below use
constexpr i32 kStep41 = 371, kStep44 = 494, kStep52 = 1060, kStep0 = 7;

// The expected values spell out the decoding rule. Each channel starts at step index 44. A sample
// code adds step >> shift, plus step for bit 0 and step >> 1 for bit 1, and bit 0x40 makes the
// difference negative. 0x80 repeats the last sample and lowers the index by 1, 0x81 raises it by 8
// and 0x82 lowers it by 8.
TEST(KAdpcm, DecodesHandBuiltStreams) {
  struct Case {
    const char* name;
    Bytes stream;
    u32 channels;
    std::vector<i16> expected;
  };
  auto with = [](Bytes b, std::initializer_list<u8> codes) {
    b.insert(b.end(), codes);
    return b;
  };
  Bytes many80 = Header(4, {1000});
  for (int i = 0; i < 50; ++i) many80.push_back(0x80);
  many80.push_back(0x01);
  // The header's sample and 50 repeats make 51. The index reaches 0 after 44 repeats and stays
  // there for the other six, so the last code adds (7 >> 4) + 7 = 7 and gives 1007.
  std::vector<i16> many80Expected(51, 1000);
  many80Expected.push_back(static_cast<i16>(1000 + (kStep0 >> 4) + kStep0));

  // Three 0x80 codes bring the index to 41, so 0x01 gives 1000 + 23 + 371 = 1394. Code 0x03 gives
  // 61 + 494 + 247 = 802. 0x81 yields no sample and keeps the turn: the first channel gets 66 +
  // 1060 = 1126 and the second 30 + 494 = 524. 0x90 yields no sample but passes the turn, so 0x80
  // repeats the second channel's 6.
  Case cases[] = {
      {"header only", Header(4, {-1234}), 1, {-1234}},
      {"0x80 repeats and lowers the index", with(Header(4, {1000}), {0x80, 0x80, 0x80, 0x01}), 1,
       {1000, 1000, 1000, 1000, static_cast<i16>(1000 + (kStep41 >> 4) + kStep41)}},
      {"the index never goes below 0", many80, 1, many80Expected},
      {"a rising code", with(Header(3, {0}), {0x03}), 1, {0, static_cast<i16>((kStep44 >> 3) + kStep44 + (kStep44 >> 1))}},
      {"a falling code", with(Header(3, {0}), {0x41}), 1, {0, static_cast<i16>(-((kStep44 >> 3) + kStep44))}},
      {"clamped at 32767", with(Header(2, {32000}), {0x3F}), 1, {32000, 32767}},
      {"clamped at -32768", with(Header(2, {-32000}), {0x7F}), 1, {-32000, -32768}},
      {"0x81 and the next code belong to one channel", with(Header(4, {0, 0}), {0x81, 0x01, 0x01}), 2,
       {0, 0, static_cast<i16>((kStep52 >> 4) + kStep52), static_cast<i16>((kStep44 >> 4) + kStep44)}},
      {"other controls are skipped and use the turn", with(Header(4, {5, 6}), {0x90, 0x80}), 2, {5, 6, 6}},
      {"0x82 lowers the step by 8", with(Header(4, {0}), {0x82, 0x82, 0x82, 0x82, 0x82, 0x82, 0x01}), 1,
       {0, static_cast<i16>((kStep0 >> 4) + kStep0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<i16> out;
    ASSERT_EQ(Decode(c.stream, 4096, c.channels, &out), KCODEC_OK);
    EXPECT_EQ(out, c.expected);
  }
}

// The stream holds 11 samples, 22 bytes. Seven bytes of room take three whole samples and one byte
// takes none; a full buffer ends the decoding with success, not with an error.
TEST(KAdpcm, StopsWithAnEvenCountWhenTheRoomIsOdd) {
  Bytes stream = Header(4, {1});
  for (int i = 0; i < 10; ++i) stream.push_back(0x80);
  std::vector<i16> out;
  ASSERT_EQ(Decode(stream, 7, 1, &out), KCODEC_OK);
  EXPECT_EQ(out.size(), 3u);
  ASSERT_EQ(Decode(stream, 1, 1, &out), KCODEC_OK);
  EXPECT_TRUE(out.empty());
}

TEST(KAdpcm, DamagedHeadersFail) {
  struct Case {
    const char* name;
    Bytes stream;
    u32 channels;
  } cases[] = {
      {"empty", {}, 1},
      {"mono header cut", {0, 4, 1}, 1},
      {"stereo header cut", {0, 4, 1, 2, 3}, 2},
      {"shift 32", Header(32, {0}), 1},
      {"shift 255", Header(255, {0, 0}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<i16> out;
    EXPECT_EQ(Decode(c.stream, 100, c.channels, &out), KCODEC_BAD_HEADER);
    EXPECT_TRUE(out.empty());
  }
}

// Gives the signal's energy over the error's energy in decibels. got must have at least as many
// samples as ref. An exact match has no error energy, so 1 replaces it to keep the division
// defined.
double SignalToNoise(const std::vector<i16>& ref, const std::vector<i16>& got) {
  double sig = 0, err = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    sig += static_cast<double>(ref[i]) * ref[i];
    double d = static_cast<double>(ref[i]) - got[i];
    err += d * d;
  }
  return 10 * std::log10(sig / (err > 0 ? err : 1));
}

TEST(KAdpcm, CodedSoundKeepsItsLengthAndShape) {
  Bytes sound = SoundBytes(20000);
  for (u32 channels : {1u, 2u}) {
    for (u32 bits : {4u, 5u, 6u}) {
      SCOPED_TRACE("channels " + std::to_string(channels) + " bits " + std::to_string(bits));
      Bytes coded(sound.size());
      u32 size = static_cast<u32>(coded.size());
      ASSERT_EQ(KAdpcmCompress(coded.data(), &size, sound.data(), static_cast<u32>(sound.size()), channels, bits),
                KCODEC_OK);
      // One code byte for each 16-bit sample is already half the input; the rest of the 60% leaves
      // space for the header and for step raises, which carry no sample.
      EXPECT_LT(size, sound.size() * 6 / 10);
      EXPECT_EQ(coded[1], bits - 1);
      coded.resize(size);
      std::vector<i16> out;
      ASSERT_EQ(Decode(coded, sound.size(), channels, &out), KCODEC_OK);
      ASSERT_EQ(out.size(), sound.size() / 2);
      EXPECT_GT(SignalToNoise(Samples(sound), out), 4.0 * bits);
    }
  }
}

TEST(KAdpcm, SuddenJumpsRaiseTheStepAndAreFollowed) {
  // A square wave needs the 0x81 raises to follow its edges.
  Bytes square(4000);
  for (std::size_t i = 0; i < square.size() / 2; ++i) {
    // Each level lasts 100 samples, so every edge is a jump of 60000.
    i16 v = (i / 100) % 2 ? 30000 : -30000;
    square[2 * i] = static_cast<u8>(v);
    square[2 * i + 1] = static_cast<u8>(static_cast<u16>(v) >> 8);
  }
  Bytes coded(square.size());
  u32 size = static_cast<u32>(coded.size());
  ASSERT_EQ(KAdpcmCompress(coded.data(), &size, square.data(), static_cast<u32>(square.size()), 1, 5), KCODEC_OK);
  coded.resize(size);
  // The search starts behind the 4-byte mono header, whose shift and first sample are not codes.
  EXPECT_NE(std::find(coded.begin() + 4, coded.end(), 0x81), coded.end());
  std::vector<i16> out;
  ASSERT_EQ(Decode(coded, square.size(), 1, &out), KCODEC_OK);
  EXPECT_GT(SignalToNoise(Samples(square), out), 15.0);
}

TEST(KAdpcm, EncoderRefusesWhatItCannotCodeOrFit) {
  Bytes sound = SoundBytes(1000);
  Bytes out(4000);
  u32 size = 4000;
  EXPECT_EQ(KAdpcmCompress(out.data(), &size, sound.data(), 1999, 1, 5), KCODEC_INVALID_ARG);  // odd
  EXPECT_EQ(KAdpcmCompress(out.data(), &size, sound.data(), 2, 2, 5), KCODEC_INVALID_ARG);     // no stereo pair
  EXPECT_EQ(KAdpcmCompress(out.data(), &size, sound.data(), 100, 3, 5), KCODEC_INVALID_ARG);
  // The first three rooms cannot hold the 4-byte mono header; 500 bytes hold it but not all the
  // codes.
  for (u32 room : {0u, 1u, 3u, 500u}) {
    ExactBuffer buf(room);
    size = room;
    EXPECT_EQ(KAdpcmCompress(buf.data, &size, sound.data(), static_cast<u32>(sound.size()), 1, 5), KCODEC_NO_ROOM);
  }
}

// Level 9 gets the same 5 bits as level 0, so a level outside 1 to 3 does not fail.
TEST(KAdpcm, LevelsPickBitCountsAndHuffmanTables) {
  EXPECT_EQ(KAdpcmBitsForLevel(0), 5u);
  EXPECT_EQ(KAdpcmBitsForLevel(1), 4u);
  EXPECT_EQ(KAdpcmBitsForLevel(2), 4u);
  EXPECT_EQ(KAdpcmBitsForLevel(3), 6u);
  EXPECT_EQ(KAdpcmBitsForLevel(9), 5u);
  EXPECT_EQ(KAdpcmHuffmanTypeForBits(4), 6u);
  EXPECT_EQ(KAdpcmHuffmanTypeForBits(5), 7u);
  EXPECT_EQ(KAdpcmHuffmanTypeForBits(6), 8u);
}

}  // namespace
