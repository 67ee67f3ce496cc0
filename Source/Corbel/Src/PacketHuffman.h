// The packet Huffman code of the game transport: a static canonical prefix code
// over bytes, given by 256 code lengths that both sides share.
#pragma once

#include "Platform/PlatTypes.h"

// Longest code the tables accept.
inline constexpr u32 HUFFMAN_MAX_CODE_LENGTH = 15;

// The length table the process starts with: a complete code of up to 11 bits.
// Row = high nibble of the byte value, column = low nibble.
inline constexpr u8 gHuffmanFixedLengths[256] = {
    1,  4,  6,  7,  7,  6,  7,  7,  7,  8,  7,  8,  8,  7,  9,  8,   // 0x00
    8,  8,  7,  6,  6,  7,  8,  8,  8,  9,  9,  10, 10, 8,  7,  8,   // 0x10
    8,  10, 10, 10, 10, 9,  10, 10, 9,  10, 10, 10, 10, 10, 10, 11,  // 0x20
    9,  9,  10, 10, 10, 10, 10, 10, 10, 10, 10, 9,  10, 10, 10, 10,  // 0x30
    9,  10, 10, 9,  10, 9,  10, 10, 10, 10, 10, 10, 9,  9,  10, 11,  // 0x40
    9,  8,  9,  10, 11, 9,  9,  10, 9,  10, 10, 10, 11, 10, 10, 10,  // 0x50
    10, 10, 9,  9,  9,  10, 10, 7,  7,  7,  10, 9,  8,  7,  10, 10,  // 0x60
    10, 11, 10, 10, 10, 10, 10, 10, 10, 10, 10, 11, 10, 10, 10, 10,  // 0x70
    7,  10, 10, 10, 11, 11, 11, 11, 11, 10, 10, 11, 11, 11, 11, 10,  // 0x80
    9,  11, 11, 10, 11, 9,  9,  9,  10, 11, 11, 11, 11, 11, 11, 11,  // 0x90
    10, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 0xA0
    10, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11,  // 0xB0
    10, 11, 10, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 10, 11,  // 0xC0
    11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11, 11,  // 0xD0
    10, 11, 10, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 11,  // 0xE0
    10, 11, 11, 11, 11, 11, 11, 11, 10, 11, 11, 11, 11, 11, 11, 6,   // 0xF0
};

struct HuffmanTables;

// What a decode ended with: every input bit used as codes and zero padding
// (kOk), codes left once the output was full (kOutputFull), or input that is
// no whole number of codes and padding (kDamaged).
enum class HuffmanDecodeStatus : u8 { kOk, kOutputFull, kDamaged };
struct HuffmanDecodeResult {
  HuffmanDecodeStatus status;
  u32 bytes;  // bytes written; whole message only with kOk
};

// One code with its encode and decode tables. A connection that may be sent a
// new length table keeps a codec of its own, so the update reaches nothing
// else. Not shared between threads while Build runs.
class HuffmanCodec {
 public:
  HuffmanCodec();  // the fixed length table
  ~HuffmanCodec();
  HuffmanCodec(const HuffmanCodec&) = delete;
  HuffmanCodec& operator=(const HuffmanCodec&) = delete;

  // As HuffmanBuildTables, for this codec only.
  bool Build(const u8 lengths[256]);
  // Back to the fixed table.
  void Reset();
  // As HuffmanEncode.
  u32 Encode(u8* out, u32 outCapacity, const u8* in, u32 inLength) const;
  // Decodes inLength coded bytes into at most outCapacity bytes; never reads
  // past the input. Empty input is kOk with 0 bytes.
  HuffmanDecodeResult Decode(u8* out, u32 outCapacity, const u8* in, u32 inLength) const;
  // The code length of a byte value.
  u32 Length(u8 value) const;

 private:
  const HuffmanTables* m_tables;
  HuffmanTables* m_own;  // null while the fixed table is in use
};

// The process table: what the free functions below code with.
// Makes the fixed table current again. Frees the tables HuffmanBuildTables
// replaced, so it runs while nothing codes with the process table (start-up).
void HuffmanInit();
// Makes lengths[b] (the code length of byte b) current. Refused, with the
// current tables kept, unless every length is 1..15 and together they form a
// complete prefix code. A replaced table stays valid for coders still using
// it until HuffmanInit.
bool HuffmanBuildTables(const u8 lengths[256]);
// Encodes inLength bytes; the encoded byte count, or 0 when the input is empty
// or the result does not fit in outCapacity bytes.
u32 HuffmanEncode(u8* out, u32 outCapacity, const u8* in, u32 inLength);
// Decodes inLength encoded bytes; the decoded byte count, or 0 when the output
// would pass outCapacity or the input does not end in the zero padding of its
// last whole code (a truncated or damaged frame). Never reads past the input.
u32 HuffmanDecode(u8* out, u32 outCapacity, const u8* in, u32 inLength);

// Running totals of what was counted for sending; updated from any thread.
struct HuffmanStatistics {
  u64 messages;
  u64 plainBytes;
  u64 codedBytes;  // the size each message codes to with the process table
};
// Adds one message's bytes and coded size to the totals; no other effect.
void HuffmanCountStatistics(const u8* bytes, u32 length);
HuffmanStatistics HuffmanGetStatistics();
