#include "Corbel/Src/BitManip/StringPack.h"

#include <array>
#include <cstring>

#include "Corbel/Src/BitBuffer.h"
#include "Corbel/Src/ErrorManager.h"

namespace {

constexpr const char* kSource = "Corbel/Src/BitManip/StringPack";

[[noreturn]] void Broken(const char* what, int line) {
  ErrorHaltWithReason(what, kSource, GetReturnAddress(), line);
}

void CheckPack(const StrPack* p, const void* text, const void* buffer, int line) {
  if (!p) Broken("pStrPack", line);
  if (!text) Broken("szString", line);
  if (!buffer) Broken("pbBuffer", line);
  if (!p->nPackedBits) Broken("pStrPack->nPackedBits", line);
}

// The CRC-16 table of the polynomial 0x1021, most significant bit first.
constexpr std::array<u16, 256> MakeCrcTable() {
  std::array<u16, 256> t{};
  for (u32 i = 0; i < 256; ++i) {
    u32 c = i << 8;
    for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
    t[i] = static_cast<u16>(c);
  }
  return t;
}
constexpr std::array<u16, 256> kCrc = MakeCrcTable();

}  // namespace

i32 StringPackCreate(StrPack* pStrPack, i32 maxBits, const char* alphabet) {
  if (!pStrPack) Broken("pStrPack", __LINE__);
  if (!alphabet || !*alphabet) Broken("Tried to create a StrPack with no characters", __LINE__);
  std::memset(pStrPack, 0, sizeof(*pStrPack));
  const i64 room = maxBits >= 0 && maxBits < 31 ? (i64{1} << maxBits) : (i64{1} << 31);
  i32 count = 0;
  for (const char* c = alphabet; *c; ++c) {
    const u8 ch = static_cast<u8>(*c);
    if (pStrPack->encode[ch]) continue;
    ++count;
    if (count >= room) Broken("Tried to create StringPack with illegal size", __LINE__);
    if (count > 255) Broken("Tried to create a StrPack with an illegal size", __LINE__);
    pStrPack->encode[ch] = static_cast<u8>(count);
    pStrPack->decode[count] = *c;
  }
  i32 w = 1;
  while ((i32{1} << w) <= count) ++w;
  pStrPack->nPackedBits = w;
  return w;
}

void StringPackEncode(const StrPack* pStrPack, const char* szString, u8* pbBuffer, i32 bufferSize, i32 reserveEnd) {
  CheckPack(pStrPack, szString, pbBuffer, __LINE__);
  if (bufferSize <= 0) return;
  BitBuffer bits;
  BitBufferInit(&bits, pbBuffer, bufferSize);
  const i32 bitsPer = pStrPack->nPackedBits;
  i32 limit = (bitsPer * bufferSize + 7) / 8;
  if (reserveEnd) --limit;
  i32 count = 0;
  for (const char* c = szString; *c; ++c) {
    if (++count >= limit) break;
    BitBufferWrite(&bits, pStrPack->encode[static_cast<u8>(*c)], bitsPer);
  }
  if (reserveEnd || count < limit) BitBufferWrite(&bits, 0, bitsPer);
}

void StringPackDecode(const StrPack* pStrPack, char* szString, const u8* pbBuffer, i32 bufferSize, i32 maxChars) {
  CheckPack(pStrPack, szString, pbBuffer, __LINE__);
  if (maxChars <= 0) return;
  const i32 bitsPer = pStrPack->nPackedBits;
  // Whole codes only: the last few bits of the buffer hold no character.
  i32 n = bufferSize > 0 ? bufferSize * 8 / bitsPer : 0;
  if (n > maxChars - 1) n = maxChars - 1;
  BitBuffer bits;
  BitBufferInit(&bits, const_cast<u8*>(pbBuffer), bufferSize > 0 ? bufferSize : 0);
  for (i32 i = 0; i < n; ++i) {
    const u32 code = BitBufferReadBits(&bits, bitsPer);
    szString[i] = pStrPack->decode[code & 0xFF];
    if (code == 0) return;
  }
  szString[n] = 0;
}

u16 StringHash16(const char* text) {
  u32 h = 0xFFFF;
  for (const u8* p = reinterpret_cast<const u8*>(text); *p; ++p) h = (h >> 2) ^ kCrc[(h & 0xFF) ^ *p];
  return static_cast<u16>(h);
}
