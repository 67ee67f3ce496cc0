#include "Corbel/Src/Unicode.h"

#include "Platform/PlatInput.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Corbel/Src/StringTable.h"
#include "Tessel/KMem.h"
#include "Tessel/KStrUtf.h"

// Identity except the letters of Latin 1 and the Windows-1252 letters above 0x80.
const u16 Unicode::_toUpperTable[256] = {
#define ROW(b) b, b + 1, b + 2, b + 3, b + 4, b + 5, b + 6, b + 7
    ROW(0x00), ROW(0x08), ROW(0x10), ROW(0x18), ROW(0x20), ROW(0x28), ROW(0x30), ROW(0x38),
    ROW(0x40), ROW(0x48), ROW(0x50), ROW(0x58),
    0x60, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 0x7B, 0x7C, 0x7D, 0x7E, 0x7F,
    ROW(0x80), ROW(0x88),
    0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x8A, 0x9B, 0x8C, 0x9D, 0x9E, 0x9F,
    ROW(0xA0), ROW(0xA8), ROW(0xB0), ROW(0xB8), ROW(0xC0), ROW(0xC8), ROW(0xD0), ROW(0xD8),
    ROW(0xC0), ROW(0xC8), 0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xF7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE,
    0x9F,
#undef ROW
};

namespace {

// The FSS-UTF table: first-byte mask and value, shift, largest and smallest value.
struct Utf8Row {
  u32 mask, value, shift, largest, smallest;
};
const Utf8Row kUtf8Rows[6] = {
    {0x80, 0x00, 0, 0x7F, 0},
    {0xE0, 0xC0, 6, 0x7FF, 0x80},
    {0xF0, 0xE0, 12, 0xFFFF, 0x800},
    {0xF8, 0xF0, 18, 0x1FFFFF, 0x10000},
    {0xFC, 0xF8, 24, 0x3FFFFFF, 0x200000},
    {0xFE, 0xFC, 30, 0x7FFFFFFF, 0x4000000},
};

// Decodes one sequence of at most `avail` bytes; false for an invalid one
// (bad lead byte, missing continuation, overlong form).
bool DecodeUtf8(const u8* s, u32 avail, u32* value, u32* length) {
  if (avail == 0) return false;
  u32 c0 = s[0];
  u32 l = c0;
  for (u32 r = 0; r < 6; ++r) {
    const Utf8Row& row = kUtf8Rows[r];
    if ((c0 & row.mask) == row.value) {
      l &= row.largest;
      if (l < row.smallest) return false;
      *value = l;
      *length = r + 1;
      return true;
    }
    if (avail <= r + 1) return false;
    u32 c = s[r + 1] ^ 0x80;
    if (c & 0xC0) return false;
    l = (l << 6) | c;
  }
  return false;
}

u32 Utf8Length(u32 c) {
  for (u32 r = 0; r < 6; ++r)
    if (c <= kUtf8Rows[r].largest) return r + 1;
  return 6;
}

// Writes the sequence of c (length bytes) at d.
void EncodeUtf8(u8* d, u32 c, u32 length) {
  const Utf8Row& row = kUtf8Rows[length - 1];
  d[0] = static_cast<u8>((c >> row.shift) | row.value);
  for (u32 k = 1; k < length; ++k) d[k] = static_cast<u8>(((c >> (row.shift - 6 * k)) & 0x3F) | 0x80);
}

bool IsSpace(char16_t c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool IsAsciiAlnum(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Formats into dest[0 .. size - 1]; the caller has checked the format when it
// came from data.
void FormatV(u32 size, char16_t* dest, const char16_t* format, va_list ap) {
  if (!format || !dest || size == 0) return;
  u32 w = 0;
  for (const char16_t* p = format; *p;) {
    if (*p != u'%') {
      if (w + 1 >= size) break;
      dest[w++] = *p++;
      continue;
    }
    char16_t conv = p[1];
    if (conv == 0) {
      if (w + 1 < size) dest[w++] = u'%';
      break;
    }
    p += 2;
    bool stop = false;
    switch (conv) {
      case u'%':
        (void)va_arg(ap, int);
        if (w + 1 >= size) stop = true;
        else dest[w++] = u'%';
        break;
      case u'd':
      case u'u': {
        char digits[16];
        int n = conv == u'd' ? std::snprintf(digits, sizeof(digits), "%d", va_arg(ap, int))
                             : std::snprintf(digits, sizeof(digits), "%u", va_arg(ap, unsigned));
        if (n < 0 || w + static_cast<u32>(n) >= size) {
          stop = true;
          break;
        }
        for (int i = 0; i < n; ++i) dest[w++] = static_cast<char16_t>(digits[i]);
        break;
      }
      case u's': {
        const char16_t* s = va_arg(ap, const char16_t*);
        if (!s) break;
        for (; *s; ++s) {
          if (w + 1 >= size) {
            stop = true;
            break;
          }
          dest[w++] = *s;
        }
        break;
      }
      default:
        ERROR_HALT(__LINE__);
    }
    if (stop) break;
  }
  dest[w] = 0;
}

// ---- the code-page map --------------------------------------------------------

struct CodePageEntry {
  u16 code;
  u16 ch;
};

struct CodePageMap {
  bool loaded = false;
  char name[41] = {};
  u32 rangeCount = 0;
  u8* ranges = nullptr;  // lo, hi pairs
  u32 entryCount = 0;
  CodePageEntry* entries = nullptr;  // in character order
  u16* index = nullptr;              // entry numbers in code order
};
CodePageMap gMap;

void* MapAlloc(u32 size) { return KMemAlloc(size ? size : 1, "new[]", -1, 0); }
void MapFree(void* p) {
  if (p) KMemFree(p, "delete[]", -1, 0);
}

bool IsSingleByte(u32 b) {
  if (b < 0x20) return true;
  for (u32 i = 0; i < gMap.rangeCount; ++i)
    if (b >= gMap.ranges[2 * i] && b <= gMap.ranges[2 * i + 1]) return true;
  return false;
}

// Reads the code at src (one byte or a lead byte and the next); 0 at the end.
u32 ReadCode(const u8* src, u32 avail, u32* used) {
  u32 b = src[0];
  if (b == 0 || avail == 0) {
    *used = 0;
    return 0;
  }
  if (IsSingleByte(b) || avail < 2 || src[1] == 0) {
    // A lead byte that has nothing behind it is read as a code of its own.
    *used = 1;
    return b;
  }
  *used = 2;
  return (b << 8) | src[1];
}

// Bytes of a code in text: 1 for a single-byte code, 2 (high byte first)
// otherwise; 0 for a code whose two bytes would start with a NUL and end the text.
u32 CodeBytes(u32 code) {
  if (code < 256) return IsSingleByte(code) ? 1 : 0;
  return 2;
}

bool Fail(const char* what, const char* reason) {
  LogPrintf("Code-page map %s: %s", what ? what : "", reason);
  return false;
}

}  // namespace

// ---- conversion ---------------------------------------------------------------

char16_t* Unicode::toUnicode(char16_t* dest, const char* utf8, u32 size) {
  if (!dest || size == 0) return dest;
  u32 w = 0;
  if (utf8) {
    const u8* s = reinterpret_cast<const u8*>(utf8);
    while (w + 1 < size && *s) {
      u32 v, len;
      // The text ends at its terminator, which no continuation byte can be.
      if (!DecodeUtf8(s, 0xFFFFFFFF, &v, &len)) break;
      dest[w++] = static_cast<char16_t>(v);
      s += len;
    }
  }
  dest[w] = 0;
  return dest;
}

char* Unicode::toUtf(char* dest, const char16_t* src, u32 size) {
  if (!dest || size == 0) return dest;
  u32 w = 0;
  if (src) {
    for (; *src; ++src) {
      u32 len = Utf8Length(*src);
      if (w + len + 1 > size) break;
      EncodeUtf8(reinterpret_cast<u8*>(dest + w), *src, len);
      w += len;
    }
  }
  dest[w] = 0;
  return dest;
}

u32 Unicode::utfLength(const char16_t* src, u32 n) {
  u32 bytes = 0;
  if (!src) return 0;
  for (u32 i = 0; i < n && src[i]; ++i) bytes += Utf8Length(src[i]);
  return bytes;
}

int Unicode::utf8CharCount(const char* utf8, u32 nbytes) {
  if (!utf8) return 0;
  const u8* s = reinterpret_cast<const u8*>(utf8);
  int count = 0;
  u32 pos = 0;
  while (pos < nbytes && s[pos]) {
    u32 v, len;
    if (DecodeUtf8(s + pos, nbytes - pos, &v, &len)) {
      ++count;
      pos += len;
    } else {
      ++pos;
    }
  }
  return count;
}

char16_t* Unicode::utf8ToUnicode(char16_t* dest, const char* utf8, u32 size) {
  if (!dest || size == 0) return dest;
  char16_t buffer[1024];
  u32 written = 0;
  int r = KUtf8ToUtf16(buffer, 1023, utf8, KUTF_UNBOUNDED, &written, nullptr);
  if (r == 0 && written > 0) --written;  // the terminator
  buffer[written] = 0;
  u32 n = written < size - 1 ? written : size - 1;
  std::memcpy(dest, buffer, n * sizeof(char16_t));
  dest[n] = 0;
  return dest;
}

char16_t* Unicode::win2Unicode(char16_t* dest, const char* src, u32 size) {
  if (!dest || size == 0) return dest;
  u32 w = 0;
  if (src)
    for (; src[w] && w + 1 < size; ++w) dest[w] = static_cast<u8>(src[w]);
  dest[w] = 0;
  return dest;
}

char* Unicode::unicode2Win(char* dest, const char16_t* src, u32 size) {
  if (!dest || size == 0) return dest;
  u32 w = 0;
  if (src)
    for (; src[w] && w + 1 < size; ++w) dest[w] = static_cast<char>(src[w] & 0xFF);
  dest[w] = 0;
  return dest;
}

// ---- comparison and search --------------------------------------------------------

int Unicode::strlen(const char16_t* s) {
  int n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

int Unicode::strcmp(const char16_t* a, const char16_t* b) {
  static const char16_t empty = 0;
  if (!a) a = &empty;
  if (!b) b = &empty;
  while (*a && *a == *b) ++a, ++b;
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int Unicode::strncmp(const char16_t* a, const char16_t* b, u32 n) {
  if (!a || !b) return 0;
  for (u32 i = 0; i < n; ++i) {
    if (!a[i] || !b[i]) return 0;
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

char16_t Unicode::toUpper(char16_t c) { return c < 256 ? static_cast<char16_t>(_toUpperTable[c]) : c; }

int Unicode::stricmp(const char16_t* a, const char16_t* b) {
  static const char16_t empty = 0;
  if (!a) a = &empty;
  if (!b) b = &empty;
  for (;; ++a, ++b) {
    char16_t x = toUpper(*a), y = toUpper(*b);
    if (x != y) return x < y ? -1 : 1;
    if (!x) return 0;
  }
}

int Unicode::strnicmp(const char16_t* a, const char16_t* b, u32 n) {
  if (!a || !b) return 0;
  for (u32 i = 0; i < n; ++i) {
    if (!a[i] || !b[i]) return 0;
    char16_t x = toUpper(a[i]), y = toUpper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

BOOL Unicode::compareCharNoCase(char16_t a, char16_t b) { return toUpper(a) == toUpper(b); }

const char16_t* Unicode::strchr(const char16_t* s, char16_t c) {
  if (!s || c == 0) return nullptr;
  for (; *s; ++s)
    if (*s == c) return s;
  return nullptr;
}

const char16_t* Unicode::strstr(const char16_t* haystack, const char16_t* needle) {
  if (!haystack || !needle || !*needle) return nullptr;
  int n = strlen(needle);
  int left = strlen(haystack);
  for (; left >= n; ++haystack, --left)
    if (strncmp(haystack, needle, static_cast<u32>(n)) == 0) return haystack;
  return nullptr;
}

const char16_t* Unicode::stristr(const char16_t* haystack, const char16_t* needle) {
  if (!haystack || !needle || !*needle) return nullptr;
  int n = strlen(needle);
  int left = strlen(haystack);
  for (; left >= n; ++haystack, --left)
    if (strnicmp(haystack, needle, static_cast<u32>(n)) == 0) return haystack;
  return nullptr;
}

// ---- copying ----------------------------------------------------------------------

char16_t* Unicode::strcpy(char16_t* dest, const char16_t* src) {
  char16_t* d = dest;
  while ((*d++ = *src++) != 0) {
  }
  return dest;
}

char16_t* Unicode::strcat(char16_t* dest, const char16_t* src) {
  strcpy(dest + strlen(dest), src);
  return dest;
}

char16_t* Unicode::strncpy(char16_t* dest, const char16_t* src, u32 n) {
  u32 i = 0;
  for (; i < n && src[i]; ++i) dest[i] = src[i];
  for (; i < n; ++i) dest[i] = 0;
  return dest;
}

char16_t* Unicode::strncat(char16_t* dest, const char16_t* src, u32 n) {
  char16_t* d = dest + strlen(dest);
  u32 i = 0;
  for (; i < n && src[i]; ++i) d[i] = src[i];
  d[i] = 0;
  return dest;
}

// ---- formatting ----------------------------------------------------------------------

void Unicode::sprintf(u32 size, char16_t* dest, const char16_t* format, ...) {
  va_list ap;
  va_start(ap, format);
  FormatV(size, dest, format, ap);
  va_end(ap);
}

bool Unicode::formatMatches(const char16_t* format, const char* expected) {
  if (!format || !expected) return false;
  const char* e = expected;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') continue;
    char16_t conv = p[1];
    if (conv == 0) break;  // a lone '%' at the end is written as it is
    if (conv != u'd' && conv != u'u' && conv != u's' && conv != u'%') return false;
    if (*e != static_cast<char>(conv)) return false;
    ++e;
    ++p;
  }
  return *e == 0;
}

bool Unicode::sprintfChecked(u32 size, char16_t* dest, const char16_t* format, const char* expected, ...) {
  if (!format || !dest || size == 0) return false;
  if (!formatMatches(format, expected)) {
    u32 n = static_cast<u32>(strlen(format));
    if (n > size - 1) n = size - 1;
    std::memcpy(dest, format, n * sizeof(char16_t));
    dest[n] = 0;
    return false;
  }
  va_list ap;
  va_start(ap, expected);
  FormatV(size, dest, format, ap);
  va_end(ap);
  return true;
}

// ---- language rules --------------------------------------------------------------------

BOOL Unicode::isLineBreak(const char16_t* text, u32 position) {
  return isLineBreak(text, position, StringTableGetLanguage());
}

BOOL Unicode::isLineBreak(const char16_t* text, u32 position, int language) {
  if (position == 0 || !text) return 1;
  char16_t c = text[position];
  if (language == 6 || language == 8 || language == 9) {
    switch (c) {
      case 0x2026: case 0x3001: case 0x3002: case 0xFF01: case 0xFF0C:
      case 0xFF0E: case 0xFF1F: case 0xFF61: case 0xFF64:
        return 0;
      default:
        break;
    }
    if (IsAsciiAlnum(c)) return 0;
    if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A) || (c >= 0xFF10 && c <= 0xFF19)) return 0;
    return 1;
  }
  if (c < 256 && IsSpace(c)) return 0;
  char16_t before = text[position - 1];
  return before < 256 && IsSpace(before);
}

BOOL Unicode::isLeftToRight(char16_t c) { return !(c >= 0x0590 && c <= 0x06FF); }

int Unicode::directionClass(char16_t c) {
  if (c >= 0x0590 && c <= 0x08FF) return UNICODE_DIR_RTL;
  if ((c >= '0' && c <= '9') || (c >= 0x40 && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '&') return UNICODE_DIR_LTR;
  if (c < 0x40) return UNICODE_DIR_NEUTRAL;
  if (c >= 0x3040 && c <= 0x8BFF) return UNICODE_DIR_LTR;
  if (c >= 0x00C0 && c <= 0x058F && c != 0xD7 && c != 0xF7) return UNICODE_DIR_LTR;
  if (c >= 0x0900 && c <= 0x10FF) return UNICODE_DIR_LTR;
  if (c < 0x2000 || c > 0x21FF) return UNICODE_DIR_NEUTRAL;
  if ((c >= 0x2160 && c <= 0x2182) || (c >= 0x20D0 && c <= 0x20FF) || c == 0x200E) return UNICODE_DIR_LTR;
  if (c == 0x200F) return UNICODE_DIR_RTL;
  return UNICODE_DIR_NEUTRAL;
}

namespace {
bool InSet(const char* set, char16_t c) {
  if (!set) return false;
  for (u32 i = 0; i < 20 && set[i]; ++i)
    if (static_cast<u8>(set[i]) == c) return true;
  return false;
}
}  // namespace

bool Unicode::startsWithOneOf(const char* set, const char16_t* word) {
  if (!word || !*word) return false;
  return InSet(set, word[0]);
}

bool Unicode::endsWithOneOf(const char* set, const char16_t* word) {
  int n = strlen(word);
  if (n == 0) return false;
  return InSet(set, word[n - 1]);
}

void Unicode::composePossessive(char16_t* dest, const char16_t* owner, const char16_t* thing, u32 size,
                                int language) {
  if (!dest || !owner || !thing) return;
  u32 ownerLength = static_cast<u32>(strlen(owner));
  u32 thingLength = static_cast<u32>(strlen(thing));
  // The longest joiner is four characters, plus the terminator.
  if (ownerLength + thingLength + 5 > size) {
    if (thingLength < size) strcpy(dest, thing);
    return;
  }
  switch (language) {
    case 0:
    case 12:
      strcpy(dest, owner);
      strcat(dest, endsWithOneOf("s", owner) ? u"' " : u"'s ");
      strcat(dest, thing);
      break;
    case 1:
      strcpy(dest, thing);
      strcat(dest, u" de ");
      strcat(dest, owner);
      break;
    case 2:
      strcpy(dest, owner);
      strcat(dest, endsWithOneOf("sz", owner) ? u"' " : u"s ");
      strcat(dest, thing);
      break;
    case 3:
      strcpy(dest, thing);
      strcat(dest, startsWithOneOf("aeiou", owner) ? u" d'" : u" de ");
      strcat(dest, owner);
      break;
    case 5:
      strcpy(dest, thing);
      strcat(dest, u" di ");
      strcat(dest, owner);
      break;
    case 10:
      strcpy(dest, thing);
      strcat(dest, u"(");
      strcat(dest, owner);
      strcat(dest, u") ");
      break;
    default:
      strcpy(dest, u"(");
      strcat(dest, owner);
      strcat(dest, u") ");
      strcat(dest, thing);
      break;
  }
}

// ---- the code-page map ----------------------------------------------------------------

namespace {
// The byte a typed character gives; 0 when the map has none.
u8 MapTyped(u32 codePoint) {
  const int code = codePoint < 0x10000 ? Unicode::charToCode(static_cast<int>(codePoint)) : -1;
  return code > 0 && code < 256 ? static_cast<u8>(code) : 0;
}
}  // namespace

BOOL Unicode::loadCodePageMap(ARCHIVEREC* archive, const char* path) {
  u32 size = 0;
  void* file = ArchiveLoadFile(archive, path, &size);
  if (!file) return 0;
  BOOL ok = loadCodePageMapFromMemory(file, size, path);
  MEM_FREE(file);
  return ok;
}

BOOL Unicode::loadCodePageMapFromMemory(const void* data, u32 size, const char* what) {
  const u8* b = static_cast<const u8*>(data);
  if (!b || size < 6 || std::memcmp(b, "KAMAP", 5) != 0) return Fail(what, "not a code-page map (bad magic)");
  u32 pos = 6;
  u32 nameLength = 0;
  while (pos + nameLength < size && b[pos + nameLength] != 0x1A) {
    if (++nameLength > 40) return Fail(what, "the name is longer than 40 bytes");
  }
  if (pos + nameLength >= size) return Fail(what, "the name has no end mark");
  pos += nameLength + 1;
  // 4 bytes not read, the entry count and the range count.
  if (size - pos < 7) return Fail(what, "the file ends inside its counts");
  u32 entries = b[pos + 4] | (static_cast<u32>(b[pos + 5]) << 8);
  u32 rangeCount = b[pos + 6];
  pos += 7;
  u64 need = static_cast<u64>(rangeCount) * 2 + static_cast<u64>(entries) * 4 + static_cast<u64>(entries) * 2;
  if (need > size - pos) return Fail(what, "the ranges, entries and index do not fit the file");

  const u8* rangeBytes = b + pos;
  const u8* entryBytes = rangeBytes + rangeCount * 2;
  const u8* indexBytes = entryBytes + entries * 4;
  for (u32 i = 0; i < rangeCount; ++i)
    if (rangeBytes[2 * i] > rangeBytes[2 * i + 1]) return Fail(what, "a range ends before it starts");
  for (u32 i = 1; i < entries; ++i)
    if (entryBytes[4 * i + 2] < entryBytes[4 * (i - 1) + 2]) return Fail(what, "the entries are not in character order");
  u32 previousCode = 0;
  for (u32 i = 0; i < entries; ++i) {
    u32 e = indexBytes[2 * i] | (static_cast<u32>(indexBytes[2 * i + 1]) << 8);
    if (e >= entries) return Fail(what, "an index entry names no entry");
    u32 code = entryBytes[4 * e];
    if (code < previousCode) return Fail(what, "the index is not in code order");
    previousCode = code;
  }

  u8* ranges = static_cast<u8*>(MapAlloc(rangeCount * 2));
  CodePageEntry* table = static_cast<CodePageEntry*>(MapAlloc(entries * sizeof(CodePageEntry)));
  u16* index = static_cast<u16*>(MapAlloc(entries * 2));
  std::memcpy(ranges, rangeBytes, rangeCount * 2);
  for (u32 i = 0; i < entries; ++i) {
    // Byte 0 is the code and byte 2 the character; bytes 1 and 3 are not read.
    table[i].code = entryBytes[4 * i];
    table[i].ch = entryBytes[4 * i + 2];
    index[i] = static_cast<u16>(indexBytes[2 * i] | (indexBytes[2 * i + 1] << 8));
  }
  freeCodePageMap();
  std::memcpy(gMap.name, b + 6, nameLength);
  gMap.name[nameLength] = 0;
  gMap.rangeCount = rangeCount;
  gMap.ranges = ranges;
  gMap.entryCount = entries;
  gMap.entries = table;
  gMap.index = index;
  gMap.loaded = true;
  // Typing goes through the map, unless it is the Windows-1252 one the layer uses.
  PlatInputSetCharMapper(std::strcmp(gMap.name, "LATIN") != 0 ? MapTyped : nullptr);
  return 1;
}

void Unicode::freeCodePageMap() {
  PlatInputSetCharMapper(nullptr);
  MapFree(gMap.ranges);
  MapFree(gMap.entries);
  MapFree(gMap.index);
  gMap = CodePageMap();
}

const char* Unicode::codePageMapName() { return gMap.name; }

int Unicode::codeToChar(int code) {
  if (code < 32) return code;
  u32 lo = 0, hi = gMap.entryCount;
  while (lo < hi) {
    u32 mid = (lo + hi) / 2;
    const CodePageEntry& e = gMap.entries[gMap.index[mid]];
    if (e.code == code) return e.ch;
    if (e.code < code) lo = mid + 1;
    else hi = mid;
  }
  return -1;
}

int Unicode::charToCode(int c) {
  if (c < 32) return c;
  u32 lo = 0, hi = gMap.entryCount;
  while (lo < hi) {
    u32 mid = (lo + hi) / 2;
    const CodePageEntry& e = gMap.entries[mid];
    if (e.ch == c) return e.code;
    if (e.ch < c) lo = mid + 1;
    else hi = mid;
  }
  return -1;
}

char16_t* Unicode::codePageToUnicode(char16_t* dest, const char* src, u32 size) {
  if (!gMap.loaded) return win2Unicode(dest, src, size);
  if (!dest || size == 0) return dest;
  u32 w = 0;
  if (src) {
    const u8* s = reinterpret_cast<const u8*>(src);
    while (w + 1 < size) {
      u32 used;
      u32 code = ReadCode(s, 2, &used);
      if (used == 0) break;
      s += used;
      int c = codeToChar(static_cast<int>(code));
      if (c >= 0) dest[w++] = static_cast<char16_t>(c);
    }
  }
  dest[w] = 0;
  return dest;
}

char* Unicode::unicodeToCodePage(char* dest, const char16_t* src, u32 size) {
  if (!gMap.loaded) return unicode2Win(dest, src, size);
  if (!dest || size == 0) return dest;
  u32 w = 0;
  if (src) {
    for (; *src; ++src) {
      int code = charToCode(*src);
      if (code < 0) continue;
      u32 n = CodeBytes(static_cast<u32>(code));
      if (n == 0) continue;
      if (w + n + 1 > size) break;
      if (n == 2) dest[w++] = static_cast<char>(code >> 8);
      dest[w++] = static_cast<char>(code & 0xFF);
    }
  }
  dest[w] = 0;
  return dest;
}

int Unicode::codePageLength(const char16_t* src, u32 n) {
  if (!src) return 0;
  int bytes = 0;
  for (u32 i = 0; i < n && src[i]; ++i) {
    if (!gMap.loaded) {
      ++bytes;
      continue;
    }
    int code = charToCode(src[i]);
    if (code >= 0) bytes += static_cast<int>(CodeBytes(static_cast<u32>(code)));
  }
  return bytes;
}

int Unicode::codePageCharCount(const char* src, u32 nbytes) {
  if (!src) return 0;
  const u8* s = reinterpret_cast<const u8*>(src);
  int count = 0;
  u32 pos = 0;
  while (pos < nbytes && s[pos]) {
    u32 used = 1;
    if (gMap.loaded) ReadCode(s + pos, nbytes - pos, &used);
    pos += used;
    ++count;
  }
  return count;
}
