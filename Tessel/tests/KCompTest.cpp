// The compression dispatch: round trips of every mask the writer may use,
// the stored and refused cases, and damaged sectors of every codec.
#include <gtest/gtest.h>
#include <zlib.h>

#include "KCodecTestInputs.h"
#include "Platform/PlatError.h"
#include "Tessel/KAdpcm.h"
#include "Tessel/KCodecConfig.h"
#include "Tessel/KComp.h"
#include "Tessel/KErr.h"

using namespace kcodectest;

namespace {

// Every mask the encoder accepts: any set of the lossless codecs, with at
// most one of the two ADPCM codecs before them.
std::vector<u32> LegalMasks() {
  std::vector<u32> masks;
  const u32 lossless[] = {KCOMP_HUFFMAN, KCOMP_ZLIB, KCOMP_IMPLODE};
  // Three ADPCM choices times eight lossless sets give 24 masks, among them 0, which asks for no
  // codec at all.
  for (u32 adpcm : {0u, static_cast<u32>(KCOMP_ADPCM_MONO), static_cast<u32>(KCOMP_ADPCM_STEREO)}) {
    for (u32 set = 0; set < 8; ++set) {
      u32 mask = adpcm;
      // Each bit of the set picks one codec: 5 is binary 101 and adds KCOMP_HUFFMAN and
      // KCOMP_IMPLODE.
      for (u32 i = 0; i < 3; ++i)
        if (set & (1u << i)) mask |= lossless[i];
      masks.push_back(mask);
    }
  }
  return masks;
}

// Compresses into a buffer just as large as the input. A result shorter than the input starts with
// a byte naming the codecs used; one of equal length is the plain data without such a byte. The
// hint is a copy, so what the compressor writes back to it is lost here.
Bytes Pack(const Bytes& in, u32 mask, u32 hint = 0, i32 level = 0) {
  Bytes out(in.size());
  u32 size = static_cast<u32>(out.size());
  EXPECT_TRUE(KCompCompress(out.data(), &size, in.data(), static_cast<u32>(in.size()), mask, &hint, level));
  out.resize(size);
  return out;
}

// What a sound comes back as after the lossy ADPCM stage alone.
Bytes AdpcmReference(const Bytes& in, u32 channels, i32 level) {
  Bytes coded(in.size());
  // One byte less than the input, because a packed sector also has to hold its leading mask byte.
  u32 size = static_cast<u32>(coded.size() - 1);
  EXPECT_EQ(KAdpcmCompress(coded.data(), &size, in.data(), static_cast<u32>(in.size()), channels,
                           KAdpcmBitsForLevel(level)),
            KCODEC_OK);
  Bytes back(in.size());
  u32 backSize = static_cast<u32>(back.size());
  EXPECT_EQ(KAdpcmDecompress(back.data(), &backSize, coded.data(), size, channels), KCODEC_OK);
  back.resize(backSize);
  return back;
}

TEST(KComp, RoundTripsEveryLegalMaskOverTheInputTable) {
  for (const NamedInput& input : StandardInputs()) {
    // Empty input is refused as an invalid argument, so there is no round trip to make.
    if (input.data.empty()) continue;
    for (u32 mask : LegalMasks()) {
      for (u32 hint : {0u, KCOMP_HINT_TEXT}) {
        for (i32 level : {0, 1}) {
          SCOPED_TRACE(input.name + " mask " + std::to_string(mask) + " hint " + std::to_string(hint) + " level " +
                       std::to_string(level));
          Bytes packed = Pack(input.data, mask, hint, level);
          ASSERT_LE(packed.size(), input.data.size());
          Bytes expected = input.data;
          // Only the length tells a stored sector from a packed one. Its first byte is data and
          // must not be read as a mask.
          if (packed.size() == input.data.size()) {
            EXPECT_EQ(packed, input.data);  // nothing paid off: stored plainly
          } else {
            u32 used = packed[0];
            // The compressor may leave out a codec that gains nothing, but it must not use one
            // that wasn't asked for.
            EXPECT_EQ(used & ~mask, 0u);
            // ADPCM loses detail, so the original can't be expected back. The lossless stages
            // after it must return just what ADPCM alone gives.
            if (used & KCOMP_ADPCM_MONO) expected = AdpcmReference(input.data, 1, level);
            if (used & KCOMP_ADPCM_STEREO) expected = AdpcmReference(input.data, 2, level);
          }
          ExactBuffer out(input.data.size());
          u32 size = static_cast<u32>(input.data.size());
          ASSERT_TRUE(KCompDecompress(out.data, &size, packed.data(), static_cast<u32>(packed.size()), "test.yaq"));
          // Taking the reported size compares the length along with the bytes.
          EXPECT_EQ(out.Take(size), expected);
        }
      }
    }
  }
}

TEST(KComp, EachCodecPaysOffOnItsKindOfData) {
  Bytes text = TextBytes(4096), sound = SoundBytes(2048);
  struct Case {
    const char* name;
    const Bytes* data;
    u32 mask;
  } cases[] = {{"huffman", &text, KCOMP_HUFFMAN},           {"zlib", &text, KCOMP_ZLIB},
               {"implode", &text, KCOMP_IMPLODE},           {"adpcm mono", &sound, KCOMP_ADPCM_MONO},
               {"adpcm stereo", &sound, KCOMP_ADPCM_STEREO}, {"adpcm and huffman", &sound, KCOMP_ADPCM_MONO | KCOMP_HUFFMAN}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes packed = Pack(*c.data, c.mask, KCOMP_HINT_TEXT);
    // The mask byte equals the request only if each codec was worth keeping, so the combined case
    // proves that both of its stages ran.
    EXPECT_EQ(packed[0], c.mask);
    // Less than 70 percent of the input: for 4096 bytes the limit is 2867.
    EXPECT_LT(packed.size(), c.data->size() * 7 / 10);
  }
}

TEST(KComp, HintAndLevelChooseTheCodecSettings) {
  // Implode: text literals for the text hint, the dictionary by input size,
  // and the hint is spent.
  for (auto [size, dictByte] : {std::pair<u32, u8>{1000, 4}, {2000, 5}, {4000, 6}}) {
    Bytes text = TextBytes(size);
    u32 hint = KCOMP_HINT_TEXT;
    Bytes out(size);
    u32 outSize = size;
    ASSERT_TRUE(KCompCompress(out.data(), &outSize, text.data(), size, KCOMP_IMPLODE, &hint, 0));
    // Byte 0 is the mask. The implode stream follows with its literal mode, 1 for text, and then
    // its dictionary size.
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], dictByte);
    EXPECT_EQ(hint, 0u);
  }
  // Without the text hint the literal mode is 0 for the same kind of data.
  EXPECT_EQ(Pack(TextBytes(4000), KCOMP_IMPLODE, 0)[1], 0);
  // Huffman takes the hint as its table.
  EXPECT_EQ(Pack(TextBytes(4000), KCOMP_HUFFMAN, KHUFF_TYPE_TEXT)[1], KHUFF_TYPE_TEXT);
  // ADPCM: the level gives the bit count, and the hint names the table for its codes.
  Bytes sound = SoundBytes(2048);
  for (auto [level, bits, type] : {std::tuple<i32, u8, u32>{0, 5, 7}, {1, 4, 6}, {3, 6, 8}}) {
    u32 hint = 0;
    Bytes out(sound.size());
    u32 outSize = static_cast<u32>(out.size());
    ASSERT_TRUE(KCompCompress(out.data(), &outSize, sound.data(), outSize, KCOMP_ADPCM_STEREO, &hint, level));
    // The stream holds the bit count less one: level 0 means 5 bits and is stored as 4.
    EXPECT_EQ(out[2], bits - 1);
    // Here the hint is an output: it went in as 0 and comes back naming a table for a later stage.
    EXPECT_EQ(hint, type);
  }
  // zlib: level 1 asks for the best compression, 2 for the fastest; the
  // stream is a standard one.
  Bytes text = TextBytes(4096);
  for (auto [level, flevel] : {std::pair<i32, int>{1, 3}, {2, 0}, {0, 2}}) {
    Bytes packed = Pack(text, KCOMP_ZLIB, 0, level);
    // Behind the mask byte lies the two-byte zlib header, and the top two bits of its second byte
    // record the compression level: 0 for fastest, 2 for the default and 3 for best.
    EXPECT_EQ(packed[2] >> 6, flevel);
    Bytes plain(text.size());
    uLongf plainSize = plain.size();
    // The library's own decoder reads the stream once the mask byte is skipped.
    ASSERT_EQ(uncompress(plain.data(), &plainSize, packed.data() + 1, packed.size() - 1), Z_OK);
    EXPECT_EQ(plain, text);
  }
}

TEST(KComp, StoredSectorIsCopiedWithoutLookingAtItsFirstByte) {
  Bytes sector = RandomBytes(4096, 8);
  // As a mask this value would be refused. Input and output sizes are equal, though, so the sector
  // counts as stored and the byte is plain data.
  sector[0] = 0x04;
  Bytes out(4096);
  u32 size = 4096;
  ASSERT_TRUE(KCompDecompress(out.data(), &size, sector.data(), 4096, nullptr));
  EXPECT_EQ(out, sector);
  EXPECT_EQ(size, 4096u);
}

TEST(KComp, UnknownCodecBitsFailWithoutAnErrorCodeOrOutput) {
  // The last value, 7, sets the refused bit next to others, and it must still fail as a whole.
  for (u8 mask : {0x04, 0x10, 0x20, 0x03 | 0x04}) {
    Bytes in(100, 0x11);
    in[0] = mask;
    Bytes out(200, 0xEE);
    u32 size = 200;
    KErrSetLastError(0);
    EXPECT_FALSE(KCompDecompress(out.data(), &size, in.data(), 100, nullptr));
    // This failure leaves the last error alone, unlike damaged data, which sets
    // PLAT_ERROR_INVALID_DATA.
    EXPECT_EQ(KErrGetLastError(), 0u);
    EXPECT_EQ(size, 0u);
    // The fill pattern has to survive, so the mask must be rejected before any stage writes to the
    // output.
    EXPECT_EQ(out, Bytes(200, 0xEE));
  }
  Bytes in = TextBytes(100), out(100);
  u32 size = 100, hint = 0;
  EXPECT_FALSE(KCompCompress(out.data(), &size, in.data(), 100, 0x10, &hint, 0));
}

TEST(KComp, MissingOrImpossibleArgumentsAreError87) {
  Bytes in(50, 1), out(100);
  u32 big = 100, small = 10, hint = 0;
  struct Case {
    const char* name;
    void* out;
    u32* size;
    const void* in;
    u32 inSize;
  } cases[] = {
      {"no output", nullptr, &big, in.data(), 50},  {"no size", out.data(), nullptr, in.data(), 50},
      {"no input", out.data(), &big, nullptr, 50},   {"empty input", out.data(), &big, in.data(), 0},
      {"output smaller than input", out.data(), &small, in.data(), 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KErrSetLastError(0);
    EXPECT_FALSE(KCompDecompress(c.out, c.size, c.in, c.inSize, nullptr));
    EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
    KErrSetLastError(0);
    EXPECT_FALSE(KCompCompress(c.out, c.size, c.in, c.inSize, KCOMP_ZLIB, &hint, 0));
    EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
  }
  // Two ADPCM coders in a row would damage the first one's stream.
  Bytes sound = SoundBytes(1000), packed(sound.size());
  u32 size = static_cast<u32>(packed.size());
  KErrSetLastError(0);
  EXPECT_FALSE(KCompCompress(packed.data(), &size, sound.data(), size, KCOMP_ADPCM_MONO | KCOMP_ADPCM_STEREO, &hint, 0));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_PARAMETER);
}

TEST(KComp, DecodesInPlace) {
  Bytes text = TextBytes(4096);
  // The masks ask for one, two and three codecs, so decoding in place is tried with different
  // numbers of stages.
  for (u32 mask : {static_cast<u32>(KCOMP_ZLIB), KCOMP_HUFFMAN | KCOMP_IMPLODE, KCOMP_HUFFMAN | KCOMP_ZLIB | KCOMP_IMPLODE}) {
    SCOPED_TRACE(mask);
    Bytes packed = Pack(text, mask);
    // The packed bytes lie once at the start of the output and once flush with its end; 1500
    // packed bytes of a 4096-byte sector would begin at 2596. In both places the decoder's output
    // overlaps its own input.
    for (std::size_t offset : {std::size_t{0}, text.size() - packed.size()}) {
      Bytes buffer(text.size(), 0);
      std::memcpy(buffer.data() + offset, packed.data(), packed.size());
      u32 size = static_cast<u32>(text.size());
      ASSERT_TRUE(KCompDecompress(buffer.data(), &size, buffer.data() + offset, static_cast<u32>(packed.size()), nullptr));
      EXPECT_EQ(buffer, text);
    }
  }
}

// The packed data must be shorter than the expected size. At equal length it would be copied as a
// stored sector and succeed, and when longer it would be refused with a different error code.
void ExpectFails(const Bytes& packed, std::size_t expected) {
  ExactBuffer out(expected);
  u32 size = static_cast<u32>(expected);
  KErrSetLastError(0);
  EXPECT_FALSE(KCompDecompress(out.data, &size, packed.data(), static_cast<u32>(packed.size()), nullptr));
  EXPECT_EQ(KErrGetLastError(), PLAT_ERROR_INVALID_DATA);
  EXPECT_EQ(size, 0u);
}

TEST(KComp, DamagedSectorsOfEveryCodecFail) {
  Bytes text = TextBytes(4096), sound = SoundBytes(2048), zeros(4096, 0);
  struct Case {
    const char* name;
    const Bytes* data;
    u32 mask;
    u32 kept;  // the codecs that pay off on this data
  } cases[] = {
      {"huffman", &text, KCOMP_HUFFMAN, KCOMP_HUFFMAN},
      {"zlib", &text, KCOMP_ZLIB, KCOMP_ZLIB},
      {"implode", &text, KCOMP_IMPLODE, KCOMP_IMPLODE},
      {"adpcm mono", &sound, KCOMP_ADPCM_MONO, KCOMP_ADPCM_MONO},
      {"adpcm stereo", &sound, KCOMP_ADPCM_STEREO, KCOMP_ADPCM_STEREO},
      {"huffman then implode", &zeros, KCOMP_HUFFMAN | KCOMP_IMPLODE, KCOMP_HUFFMAN | KCOMP_IMPLODE},
      {"adpcm then huffman", &sound, KCOMP_ADPCM_MONO | KCOMP_HUFFMAN, KCOMP_ADPCM_MONO | KCOMP_HUFFMAN},
      {"huffman then zlib", &zeros, KCOMP_HUFFMAN | KCOMP_ZLIB | KCOMP_IMPLODE, KCOMP_HUFFMAN | KCOMP_ZLIB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes packed = Pack(*c.data, c.mask);
    // Makes sure that the damage below hits the codecs the case is named for, and not a sector
    // where one of them was dropped.
    ASSERT_EQ(packed[0], c.kept);
    // Runs of zeros pack into very few bytes, so a short stream loses half its length instead of a
    // fixed 40 bytes.
    std::size_t cut = packed.size() > 80 ? 40 : packed.size() / 2;
    ExpectFails(Bytes(packed.begin(), packed.end() - cut), c.data->size());  // cut short
    // Three bytes are the mask and the first two bytes of the stream, too little to decode a
    // sector from.
    ExpectFails(Bytes(packed.begin(), packed.begin() + 3), c.data->size());
    // More decoded bytes expected than the stream holds (a short result once
    // passed as a whole sector).
    Bytes bigger = *c.data;
    // For a 4096-byte sector the decoder is now asked for 4160 bytes, and running out of data
    // early has to count as failure.
    bigger.resize(c.data->size() + 64);
    ExpectFails(packed, bigger.size());
  }
  // A damaged zlib stream fails on its checksum; bits flipped anywhere else
  // may decode, but only to a sector of the right size inside the output.
  Bytes zpacked = Pack(text, KCOMP_ZLIB);
  zpacked[zpacked.size() / 2] ^= 0x10;
  ExpectFails(zpacked, text.size());
  // The fixed seed makes each run damage the same bits.
  std::mt19937 rng(12);
  for (u32 mask : {static_cast<u32>(KCOMP_HUFFMAN), static_cast<u32>(KCOMP_IMPLODE), KCOMP_ADPCM_MONO | KCOMP_HUFFMAN}) {
    const Bytes& data = (mask & KCOMP_ADPCM_MONO) ? sound : text;
    Bytes packed = Pack(data, mask);
    for (int trial = 0; trial < 100; ++trial) {
      Bytes bad = packed;
      // The index runs from 1 to the last byte, so the mask byte stays intact and the damage
      // reaches the codecs. The shift picks one of eight bits, so exactly one bit changes.
      bad[1 + rng() % (bad.size() - 1)] ^= static_cast<u8>(1u << (rng() % 8));
      // Allocated to the exact size because a damaged stream may try to write further than a good
      // one.
      ExactBuffer out(data.size());
      u32 size = static_cast<u32>(data.size());
      if (KCompDecompress(out.data, &size, bad.data(), static_cast<u32>(bad.size()), nullptr))
        EXPECT_EQ(size, data.size());
      else
        EXPECT_EQ(size, 0u);
    }
  }
}

TEST(KComp, AZlibStreamForASmallerSectorFails) {
  Bytes text = TextBytes(3000);
  Bytes packed = Pack(text, KCOMP_ZLIB);
  ExpectFails(packed, 4096);  // decodes to 3000 bytes of a 4096-byte sector
  Bytes longer = TextBytes(6000);
  Bytes packedLonger = Pack(longer, KCOMP_ZLIB);
  // The packed form of the 6000 bytes has to stay below 4096 for this check, or the call would
  // fail on its arguments before it decoded anything.
  ExpectFails(packedLonger, 4096);  // more data than the sector holds
}

}  // namespace
