// Bounded, always-terminated byte strings. Sizes count the destination buffer
// with its terminator; KSTR_UNBOUNDED means no limit.
#pragma once

#include <cstdarg>

#include "Platform/PlatTypes.h"

inline constexpr u32 KSTR_UNBOUNDED = 0x7FFFFFFF;

// KStrHash flags.
enum : u32 {
  KSTR_HASH_NO_FOLD = 0x01,  // keep case and slashes
};

char* KStrFindChar(const char* text, char ch);
char* KStrFindLastChar(const char* text, char ch);
char* KStrFindCharEx(const char* text, char ch, BOOL last);
int KStrCompare(const char* a, const char* b, u32 n);
int KStrCompareNoCase(const char* a, const char* b, u32 n);
u32 KStrLength(const char* text);
u32 KStrCopy(char* dest, const char* src, u32 size);
u32 KStrAppend(char* dest, const char* src, u32 size);
u32 KStrFormat(char* dest, u32 size, const char* format, ...) __attribute__((format(printf, 3, 4)));
u32 KStrFormatV(char* dest, u32 size, const char* format, va_list args);
char* KStrDuplicate(const char* text);
void KStrUpper(char* text);
void KStrLower(char* text);
void KStrTokenize(const char** cursor, char* out, u32 outSize, const char* separators, BOOL* quoted);
// Reads an optional '-' and then digits up to the first other character. Spaces and '+' are not
// skipped, so "+5" gives 0. Overflow wraps modulo 2^32.
i32 KStrToInt(const char* text);
u32 KStrToUInt(const char* text);
i64 KStrToInt64(const char* text);
double KStrToDouble(const char* text);
float KStrToFloat(const char* text);
// Builds the fraction table that KStrToDouble and KStrToFloat use. Both trigger it themselves when
// it has not run yet, so an early call only moves that cost.
void KStrInitialize();
// A seed of 0 selects the built-in start value. The result is 0 only for a null text.
u32 KStrHash(const char* text, u32 flags, u32 seed);
u64 KStrHash64(const char* text, u32 flags, u64 seed);
u32 KStrHashFolded(const char* text);
