// Bounded byte strings: searching, comparing, copying, formatting, tokenizing.
// Copies behave as if the source were read whole before the destination is
// written, so overlapping buffers give a defined result.
#include "Tessel/KStr.h"

#include <cstdio>
#include <cstring>

#include "Platform/PlatError.h"
#include "Tessel/KErr.h"
#include "Tessel/KMem.h"

namespace {

inline unsigned char AsciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
inline unsigned char AsciiUpper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }

void BadParameter() { KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER); }

// The line KStrDuplicate names as its caller, so its blocks share one heap.
constexpr i32 kDuplicateLine = 498;

}  // namespace

char* KStrFindChar(const char* text, char ch) {
  if (!text) {
    BadParameter();
    return nullptr;
  }
  if (ch == 0) return nullptr;
  return const_cast<char*>(std::strchr(text, ch));
}

char* KStrFindLastChar(const char* text, char ch) {
  if (!text) {
    BadParameter();
    return nullptr;
  }
  if (ch == 0) return nullptr;
  return const_cast<char*>(std::strrchr(text, ch));
}

char* KStrFindCharEx(const char* text, char ch, BOOL last) {
  return last ? KStrFindLastChar(text, ch) : KStrFindChar(text, ch);
}

int KStrCompare(const char* a, const char* b, u32 n) {
  if (!a || !b) {
    BadParameter();
    return a == b ? 0 : (a ? 1 : -1);
  }
  return std::strncmp(a, b, n);
}

int KStrCompareNoCase(const char* a, const char* b, u32 n) {
  if (!a || !b) {
    BadParameter();
    return a == b ? 0 : (a ? 1 : -1);
  }
  for (u32 i = 0; i < n; ++i) {
    unsigned char ca = AsciiLower(static_cast<unsigned char>(a[i]));
    unsigned char cb = AsciiLower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

u32 KStrLength(const char* text) {
  if (!text) {
    BadParameter();
    return 0;
  }
  return static_cast<u32>(std::strlen(text));
}

u32 KStrCopy(char* dest, const char* src, u32 size) {
  if (!dest || !src) {
    BadParameter();
    return 0;
  }
  if (size == 0) return 0;
  std::size_t n = strnlen(src, size - 1);
  std::memmove(dest, src, n);
  dest[n] = 0;
  return static_cast<u32>(n);
}

u32 KStrAppend(char* dest, const char* src, u32 size) {
  if (!dest || !src) {
    BadParameter();
    return 0;
  }
  if (size == 0) return 0;
  if (size != KSTR_UNBOUNDED) dest[size - 1] = 0;
  std::size_t len = std::strlen(dest);
  std::size_t n = strnlen(src, size - 1 - len);
  std::memmove(dest + len, src, n);
  dest[len + n] = 0;
  return static_cast<u32>(len + n);
}

u32 KStrFormatV(char* dest, u32 size, const char* format, va_list args) {
  if (!dest || !format) {
    BadParameter();
    return 0;
  }
  if (size == 0) return 0;
  int n = size == KSTR_UNBOUNDED ? std::vsprintf(dest, format, args) : std::vsnprintf(dest, size, format, args);
  if (n < 0) {
    dest[0] = 0;
    return 0;
  }
  if (size != KSTR_UNBOUNDED && static_cast<u32>(n) >= size) return size - 1;
  return static_cast<u32>(n);
}

u32 KStrFormat(char* dest, u32 size, const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  u32 n = KStrFormatV(dest, size, format, ap);
  va_end(ap);
  return n;
}

char* KStrDuplicate(const char* text) {
  if (!text) {
    BadParameter();
    return nullptr;
  }
  std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(KMemAlloc(static_cast<u32>(n), __FILE__, kDuplicateLine, 0));
  std::memcpy(copy, text, n);
  return copy;
}

void KStrUpper(char* text) {
  if (!text) {
    BadParameter();
    return;
  }
  for (; *text; ++text) *text = static_cast<char>(AsciiUpper(static_cast<unsigned char>(*text)));
}

void KStrLower(char* text) {
  if (!text) {
    BadParameter();
    return;
  }
  for (; *text; ++text) *text = static_cast<char>(AsciiLower(static_cast<unsigned char>(*text)));
}

void KStrTokenize(const char** cursor, char* out, u32 outSize, const char* separators, BOOL* quoted) {
  if (!cursor || !*cursor || !separators || (!out && outSize)) {
    BadParameter();
    return;
  }
  auto isSeparator = [separators](char c) { return c && std::strchr(separators, c) != nullptr; };
  const bool quotes = std::strchr(separators, '"') != nullptr;
  const char* p = *cursor;
  bool inQuote = false, wasQuoted = false, unquotedText = false;
  u32 stored = 0;

  while (isSeparator(*p)) {
    if (quotes && *p == '"') {
      ++p;
      inQuote = wasQuoted = true;
      break;
    }
    ++p;
  }
  while (*p) {
    char c = *p;
    if (quotes && c == '"') {
      if (!inQuote && unquotedText) break;  // left for the next token
      ++p;
      inQuote = !inQuote;
      wasQuoted = true;
      if (!inQuote) break;
      continue;
    }
    if (!inQuote && isSeparator(c)) {
      ++p;
      break;
    }
    if (!inQuote) unquotedText = true;
    if (stored + 1 < outSize) out[stored++] = c;
    ++p;
  }
  if (outSize) out[stored] = 0;
  *cursor = p;
  if (quoted) *quoted = wasQuoted ? 1 : 0;
}
