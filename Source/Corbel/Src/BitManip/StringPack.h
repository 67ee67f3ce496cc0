// Short single-byte strings packed below 8 bits a character: each character of
// an alphabet gets a code from 1 up, code 0 ends a string, and every code has
// the smallest width that holds them all. Also a 16-bit string hash.
#pragma once

#include "Platform/PlatTypes.h"

struct StrPack {
  i32 nPackedBits;  // bits per code; 0 until created
  u8 encode[256];   // code of each character, 0 outside the alphabet
  char decode[256];  // character of each code; code 0 is the terminator
};
static_assert(sizeof(StrPack) == 516);

// Builds the codes of the alphabet (repeats keep their first code) and answers
// the width. A null pack, an empty alphabet or one that needs maxBits or more
// bits is the caller's broken invariant.
i32 StringPackCreate(StrPack* pStrPack, i32 maxBits, const char* alphabet);
// Packs the string into bufferSize bytes: at most limit - 1 characters, limit
// being (bits * bufferSize + 7) / 8 less one when reserveEnd is set; the end
// code follows when reserveEnd is set or the string ended first.
void StringPackEncode(const StrPack* pStrPack, const char* szString, u8* pbBuffer, i32 bufferSize, i32 reserveEnd);
// Unpacks up to maxChars - 1 characters and terminates; never reads a code
// the buffer does not wholly hold.
void StringPackDecode(const StrPack* pStrPack, char* szString, const u8* pbBuffer, i32 bufferSize, i32 maxChars);
// 16-bit hash of a text; 0xFFFF for an empty one.
u16 StringHash16(const char* text);
