/*
 * Checks that values packed into bytes low bit first come back unchanged, and that the bytes match
 * those of a second writer that sets one bit at a time. A BitBuffer is set on a buffer to write
 * and set again on the same bytes to read, which takes it back to the first bit. Past the end the
 * directions differ: a read gives the bits that remain, a write stores nothing, and both raise the
 * overflow flag and stop at the end.
 */
#include "Corbel/Src/BitBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// An independent model of the layout: bit k of the stream is bit (k & 7) of byte k >> 3.
void ModelPut(std::vector<u8>& bytes, u32 pos, u32 value, int n) {
  // Stores the lowest bit of value first, and clears bits as well as setting them. Position 9 is
  // bit 1 of byte 1.
  for (int i = 0; i < n; ++i, ++pos) {
    if ((value >> i) & 1)
      bytes[pos >> 3] = static_cast<u8>(bytes[pos >> 3] | (1u << (pos & 7)));
    else
      bytes[pos >> 3] = static_cast<u8>(bytes[pos >> 3] & ~(1u << (pos & 7)));
  }
}

// The value must fit in width bits, because the round trip compares it whole with what is read
// back.
struct FieldCase {
  int width;
  u32 value;
};

// Every width with values that set its top bit, its bottom bit and mixed runs.
std::vector<FieldCase> FieldCases() {
  std::vector<FieldCase> cases;
  for (int w = 1; w <= 32; ++w) {
    // Shifting a 32-bit value by 32 is undefined, so the full width has its own mask.
    const u32 all = w == 32 ? 0xFFFFFFFFu : (1u << w) - 1;
    cases.push_back({w, all});
    cases.push_back({w, 1u << (w - 1)});
    // Width 4 keeps 0xE of the pattern; width 1 keeps 0, the one zero value among the cases.
    cases.push_back({w, 0xA5C3961Eu & all});
    cases.push_back({w, 1});
  }
  return cases;
}

TEST(BitBuffer, FieldsRoundTripAcrossByteBoundariesForEveryWidth) {
  for (const FieldCase& c : FieldCases()) {
    for (int lead = 0; lead < 8; ++lead) {
      SCOPED_TRACE(testing::Message() << "width " << c.width << " value " << c.value << " after " << lead << " bits");
      // Old contents must not leak into what the writer produces.
      std::vector<u8> bytes(7, 0xCC);
      BitBuffer b;
      BitBufferInit(&b, bytes.data(), static_cast<i32>(bytes.size()));
      // Only the low lead bits may be stored: a lead of 3 keeps 0b101 of 0x55, and a lead of 0
      // stores nothing.
      BitBufferWrite(&b, 0x55, lead);
      BitBufferWrite(&b, c.value, c.width);
      BitBufferWrite(&b, 0x5, 3);
      EXPECT_EQ(b.bOverflow, 0);
      // The longest case is 7 + 32 + 3 = 42 bits, which takes 6 of the 7 bytes.
      const u32 bits = static_cast<u32>(lead + c.width + 3);
      EXPECT_EQ(BitBufferGetBytesUsed(&b), static_cast<i32>((bits + 7) / 8));

      std::vector<u8> model(7, 0);
      ModelPut(model, 0, 0x55, lead);
      ModelPut(model, static_cast<u32>(lead), c.value, c.width);
      ModelPut(model, static_cast<u32>(lead + c.width), 0x5, 3);
      // Whole bytes are compared, so the unused top bits of the last one must be zero although the
      // buffer began as 0xCC.
      for (u32 i = 0; i < (bits + 7) / 8; ++i) EXPECT_EQ(bytes[i], model[i]) << "byte " << i;

      BitBuffer r;
      BitBufferInit(&r, bytes.data(), static_cast<i32>(bytes.size()));
      EXPECT_EQ(BitBufferReadBits(&r, lead), 0x55u & ((1u << lead) - 1));
      EXPECT_EQ(BitBufferReadUnsigned(&r, c.width), c.value);
      EXPECT_EQ(BitBufferReadBits(&r, 3), 0x5u);
      EXPECT_EQ(r.bOverflow, 0);
    }
  }
}

TEST(BitBuffer, WritePacksLowBitsFirst) {
  u8 bytes[2] = {0, 0};
  BitBuffer b;
  BitBufferInit(&b, bytes, 2);
  BitBufferWrite(&b, 0b10110, 5);
  // Its low three bits fill the top of byte 0, 0x16 + 0xE0 = 0xF6, and its fourth, a zero, starts
  // byte 1.
  BitBufferWrite(&b, 0b0111, 4);
  EXPECT_EQ(bytes[0], 0xF6);
  EXPECT_EQ(bytes[1], 0x00);
  EXPECT_EQ(BitBufferGetBytesUsed(&b), 2);
  EXPECT_EQ(b.nBit, 1);
  EXPECT_EQ(b.nBytesDone, 1);
  // A negative value writes its two's-complement bits.
  u8 one = 0;
  BitBufferInit(&b, &one, 1);
  BitBufferWrite(&b, static_cast<u32>(-3), 4);
  EXPECT_EQ(one, 0x0D);
}

TEST(BitBuffer, ReadPastTheEndReturnsWhatRemainsAndFlagsOverflow) {
  u8 byte = 0xB7;
  BitBuffer b;
  BitBufferInit(&b, &byte, 1);
  // Eight of the twelve bits exist; they come back as the low bits of the result.
  EXPECT_EQ(BitBufferReadBits(&b, 12), 0xB7u);
  EXPECT_EQ(b.bOverflow, 1);
  EXPECT_EQ(b.nBytesDone, 1);
  EXPECT_EQ(b.nBit, 0);
  EXPECT_EQ(BitBufferReadBits(&b, 32), 0u);  // at the end: nothing left, still no fault
  EXPECT_EQ(BitBufferGetBytesUsed(&b), 1);

  u8 two[2] = {0xFF, 0x0F};
  BitBufferInit(&b, two, 2);
  EXPECT_EQ(BitBufferReadBits(&b, 3), 7u);
  EXPECT_EQ(b.bOverflow, 0);
  EXPECT_EQ(BitBufferReadBits(&b, 32), 0x1FFu);  // the 13 bits left
  EXPECT_EQ(b.bOverflow, 1);
}

TEST(BitBuffer, WriteThatDoesNotFitChangesNothingAndMovesToTheEnd) {
  u8 bytes[3] = {0x11, 0x22, 0x33};
  BitBuffer b;
  // The buffer is declared one byte shorter than the array, so the third byte shows any write
  // beyond the end.
  BitBufferInit(&b, bytes, 2);
  BitBufferWrite(&b, 0x3, 2);
  BitBufferWrite(&b, 0xFFFF, 15);  // 17 bits into 16
  EXPECT_EQ(b.bOverflow, 1);
  // 0x03 and not 0x13: the first write into a byte also clears the bits above it.
  EXPECT_EQ(bytes[0], 0x03);  // only the first write landed
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(bytes[2], 0x33);
  EXPECT_EQ(b.nBytesDone, 2);
  EXPECT_EQ(b.nBit, 0);
  // At the end a further write, even of no bits, touches nothing behind the buffer.
  BitBufferWrite(&b, 1, 0);
  BitBufferWrite(&b, 1, 1);
  BitBufferByteAlign(&b);
  EXPECT_EQ(bytes[2], 0x33);
  EXPECT_EQ(BitBufferGetBytesUsed(&b), 2);

  // A write that fills the buffer exactly is no overflow.
  BitBufferInit(&b, bytes, 2);
  BitBufferWrite(&b, 0xBEEF, 16);
  EXPECT_EQ(b.bOverflow, 0);
  EXPECT_EQ(bytes[0], 0xEF);
  EXPECT_EQ(bytes[1], 0xBE);
  EXPECT_EQ(bytes[2], 0x33);
}

// The last bit read is the sign: 0b1110 in 4 bits is 14 - 16 = -2, and 0x10000 in 17 bits is
// -65536. A width of 0 reads as 0.
TEST(BitBuffer, ReadSignedExtendsTheTopBit) {
  struct Case {
    u32 bits;
    int width;
    i32 expected;
  } cases[] = {
      {0b1110, 4, -2},      {0b0110, 4, 6},           {1, 1, -1},          {0, 1, 0},
      {0x80000000u, 32, static_cast<i32>(0x80000000u)}, {0x7FFFFFFFu, 32, 0x7FFFFFFF},
      {0x1FFFF, 17, -1},    {0x10000, 17, -65536},    {0, 0, 0},
  };
  for (const Case& c : cases) {
    u8 bytes[4] = {};
    BitBuffer b;
    BitBufferInit(&b, bytes, 4);
    BitBufferWrite(&b, c.bits, c.width);
    BitBufferInit(&b, bytes, 4);
    EXPECT_EQ(BitBufferReadSigned(&b, c.width), c.expected) << c.bits << " in " << c.width;
  }
}

TEST(BitBuffer, ByteAlignStartsAClearedByte) {
  u8 bytes[3] = {0xFF, 0xFF, 0xFF};
  BitBuffer b;
  BitBufferInit(&b, bytes, 3);
  BitBufferByteAlign(&b);  // already aligned: nothing moves
  EXPECT_EQ(BitBufferGetBytesUsed(&b), 0);
  BitBufferWrite(&b, 1, 1);
  BitBufferByteAlign(&b);
  EXPECT_EQ(BitBufferGetBytesUsed(&b), 1);
  EXPECT_EQ(bytes[0], 0x01);
  // Aligning cleared the byte it moved to, while the byte after that keeps its 0xFF.
  EXPECT_EQ(bytes[1], 0x00);
  BitBufferWrite(&b, 0x5, 3);
  EXPECT_EQ(bytes[1], 0x05);
  EXPECT_EQ(bytes[2], 0xFF);
}

TEST(BitBuffer, InitOfANullStreamIsFatal) {
  u8 byte = 0;
  EXPECT_EXIT(BitBufferInit(nullptr, &byte, 1), testing::ExitedWithCode(255), "failed at \\(316\\)");
}

TEST(BitArray, SetTestAndClearAddressBitsLowFirst) {
  u8 array[4] = {};
  BitArraySet(array, 0);
  // Bit 9 is bit 1 of byte 1, hence 0x02 below.
  BitArraySet(array, 9);
  BitArraySet(array, 31);
  EXPECT_EQ(array[0], 0x01);
  EXPECT_EQ(array[1], 0x02);
  EXPECT_EQ(array[3], 0x80);
  EXPECT_NE(BitArrayTest(array, 9), 0u);
  EXPECT_EQ(BitArrayTest(array, 8), 0u);
  BitArrayClear(array, 9);
  EXPECT_EQ(array[1], 0x00);
  EXPECT_NE(BitArrayTest(array, 31), 0u);
}

// A value without set bits gives -1, and only the lowest bit counts: 0x0F000 gives 12.
TEST(BitMasks, LowestSetBitAndTheMaskTables) {
  struct Case {
    u32 value;
    i32 index;
  } cases[] = {{0, -1},   {1, 0},           {0x80, 7},        {0x100, 8},
               {0x0F000, 12}, {0x00800000, 23}, {0x80000000u, 31}, {0xFFFFFFFFu, 0}};
  for (const Case& c : cases) EXPECT_EQ(BitGetLowestSet(c.value), c.index) << c.value;
  for (u32 i = 0; i < 32; ++i) {
    EXPECT_EQ(gdwBitMasks[i], 1u << i);
    EXPECT_EQ(gdwInvBitMasks[i], ~(1u << i));
  }
}

}  // namespace
