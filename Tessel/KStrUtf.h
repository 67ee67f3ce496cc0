// UTF-16 <-> UTF-8 conversion with surrogate pairs, single UTF-8 characters,
// and three single-byte code pages (KCodePage.h).
//
// Lengths count units (bytes of UTF-8, 16-bit units of UTF-16); a length of
// KUTF_UNBOUNDED means "up to the terminator". Ill-formed UTF-8 (stray
// continuation bytes, overlong forms, encoded surrogates, values above
// U+10FFFF) never decodes to the value it spells: the converters write
// U+FFFD in its place and KUtf8DecodeChar reports it as broken.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 KUTF_UNBOUNDED = 0x7FFFFFFF;

// KUtf8DecodeChar results besides a code point.
inline constexpr u32 KUTF_END = 0xFFFFFFFF;     // null pointer, terminator, or a terminator inside a sequence
inline constexpr u32 KUTF_BROKEN = 0x80000000;  // stray continuation byte or broken sequence

// UTF-8 bytes needed for src up to and including its terminator; -1 when the
// length ends first (or src is null or the length 0). *unitsRead gets the
// units looked at in either case.
int KUtf16ToUtf8Length(const char16_t* src, u32 length, u32* unitsRead);

// UTF-16 units needed for src, terminator included; -(trailing count + 1)
// when the last sequence is cut off by the length; -1 when the length ends
// first.
int KUtf8ToUtf16Length(const char* src, u32 length, u32* bytesRead);

// Converts UTF-16 to UTF-8. 0 when the terminator was converted (and counted
// in *bytesWritten); -1 when the source ended without one; when the
// destination is full, the byte length of the character that did not fit.
int KUtf16ToUtf8(char* dest, u32 destSize, const char16_t* src, u32 srcLength, u32* bytesWritten, u32* unitsRead);

// Converts UTF-8 to UTF-16. 0 when the terminator was converted; -1 when the
// source ended without one; 1 when the destination is full; -(trailing count
// + 1) when the last sequence is cut off by the source length.
int KUtf8ToUtf16(char16_t* dest, u32 destUnits, const char* src, u32 srcLength, u32* unitsWritten, u32* bytesRead);

// The code point at p (1 to 6 bytes, shortest form only); *bytes gets the
// bytes read. KUTF_END or KUTF_BROKEN as described above.
u32 KUtf8DecodeChar(const char* p, u32* bytes);

// Writes the code point as 1 to 6 bytes and a terminator; returns the
// terminator's address. A negative code point writes an empty string; a null
// destination writes nothing (and returns null).
char* KUtf8EncodeChar(i32 codePoint, char* dest);

// The start of the character holding position: moves back over continuation
// bytes, stopping at the text's first byte.
const char* KUtf8CharStart(const char* text, const char* position);
// The start of the character after the one at position; stays on a terminator.
const char* KUtf8NextChar(const char* text, const char* position);

// Text of the system code page (Windows-1252 here) to UTF-16 into a
// destination of destChars characters; always terminated (unless destChars is
// 0). Returns the characters written, the terminator included. The five bytes
// that Windows-1252 leaves unassigned keep their own values.
u32 KStrAnsiToWide(char16_t* dest, const char* src, u32 destChars);

// KUtf16ToUtf8 under its older name.
int KStrWideToUtf8(char* dest, u32 destSize, const char16_t* src, u32 srcLength, u32* bytesWritten, u32* unitsRead);
