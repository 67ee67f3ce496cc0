/*
 * Converts text between UTF-16 and UTF-8, steps through single UTF-8 characters and widens
 * Windows-1252 text. The converters and their length counterparts share one loop shape: read a
 * character, size it, advance, and stop after a zero character, which is counted. Because each
 * pair uses the same readers, a measured length matches what the conversion writes.
 * KUtf8DecodeChar has its own reader, since it works without a length and reports broken input
 * instead of replacing it. No state is kept between calls; progress goes back through optional out
 * pointers.
 */
#include "Tessel/KStrUtf.h"

#include "Tessel/KCodePage.h"

namespace {

// Continuation bytes a lead byte announces (0x80..0xBF are no lead bytes and
// count 0, so a stray one is seen at once).
u32 Trailing(u8 c) {
  if (c < 0xC0) return 0;
  if (c < 0xE0) return 1;
  if (c < 0xF0) return 2;
  if (c < 0xF8) return 3;
  if (c < 0xFC) return 4;
  return 5;
}

// Subtracted after summing a sequence of n + 1 bytes shifted by 6 bits each:
// it removes the lead and continuation marks in one step.
const u32 kOffsets[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};
// Indexed by the total byte count, not the trailing count that the other two tables use.
const u8 kFirstMarks[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
// The smallest value each length may carry; anything less is an overlong form.
const u32 kSmallest[6] = {0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

constexpr u32 kReplacement = 0xFFFD;

bool IsContinuation(u8 c) { return (c & 0xC0) == 0x80; }

struct Sequence {
  u32 value;
  u32 used;
};

// One sequence of the converters; the caller has checked that n more bytes lie
// inside the source length. Ill-formed input gives U+FFFD and consumes the
// lead byte with the continuation bytes that did follow it, so a terminator
// inside a sequence is never swallowed.
Sequence ReadSequence(const u8* s, u32 n) {
  u8 c = s[0];
  if (c >= 0x80 && c < 0xC0) return {kReplacement, 1};
  u32 v = c;
  for (u32 k = 1; k <= n; ++k) {
    // k is the lead plus the continuation bytes accepted so far. E2 41 gives U+FFFD with 1 byte
    // used, and 41 is then read as a character of its own.
    if (!IsContinuation(s[k])) return {kReplacement, k};
    v = (v << 6) + s[k];
  }
  // For E2 82 AC the shifted sum is 0xE412C; less 0xE2080 that is 0x20AC.
  v -= kOffsets[n];
  if (n > 3 || v < kSmallest[n] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return {kReplacement, n + 1};
  return {v, n + 1};
}

u32 Utf8Size(u32 v) {
  if (v < 0x80) return 1;
  if (v < 0x800) return 2;
  if (v < 0x10000) return 3;
  return 4;
}

// The code point at src[r] (joining a surrogate pair); *used gets 1 or 2. False
// when a high surrogate is the source's last unit.
bool ReadUtf16(const char16_t* src, u32 r, u32 length, u32* value, u32* used) {
  u32 u = src[r];
  *used = 1;
  if (u >= 0xD800 && u <= 0xDBFF) {
    if (r + 1 >= length) return false;
    u32 low = src[r + 1];
    if (low >= 0xDC00 && low <= 0xDFFF) {
      // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
      u = ((u - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
      *used = 2;
    }
  }
  *value = u;
  return true;
}

void WriteUtf8(u8* d, u32 v, u32 size) {
  // Fills from the last byte back, taking six bits each time. 0x20AC in 3 bytes writes AC, then
  // 82, and leaves 2 for the lead, E2.
  for (u32 k = size - 1; k > 0; --k) {
    d[k] = static_cast<u8>((v & 0x3F) | 0x80);
    v >>= 6;
  }
  d[0] = static_cast<u8>(v | kFirstMarks[size]);
}

void Store(u32* out, u32 value) {
  if (out) *out = value;
}

}  // namespace

int KUtf16ToUtf8Length(const char16_t* src, u32 length, u32* unitsRead) {
  u32 r = 0;
  int bytes = 0;
  int result = -1;
  if (src) {
    while (r < length) {
      u32 v, used;
      if (!ReadUtf16(src, r, length, &v, &used)) break;
      bytes += static_cast<int>(Utf8Size(v));
      r += used;
      if (v == 0) {
        result = bytes;
        break;
      }
    }
  }
  Store(unitsRead, r);
  return result;
}

int KUtf8ToUtf16Length(const char* src, u32 length, u32* bytesRead) {
  const u8* s = reinterpret_cast<const u8*>(src);
  u32 r = 0;
  int units = 0;
  int result = -1;
  if (s) {
    while (r < length) {
      u32 n = Trailing(s[r]);
      // Tested before any trailing byte is read, so ReadSequence stays inside the length. E2 82
      // with length 2 gives -3. A byte with no trailing count cannot fail here, so this result
      // never equals the -1 for a missing terminator.
      if (r + n >= length) {
        result = -static_cast<int>(n + 1);
        break;
      }
      Sequence q = ReadSequence(s + r, n);
      units += q.value > 0xFFFF ? 2 : 1;
      r += q.used;
      if (q.value == 0) {
        result = units;
        break;
      }
    }
  }
  Store(bytesRead, r);
  return result;
}

int KUtf16ToUtf8(char* dest, u32 destSize, const char16_t* src, u32 srcLength, u32* bytesWritten, u32* unitsRead) {
  u8* d = reinterpret_cast<u8*>(dest);
  // With no room at all, the first character read already reports its size as not fitting.
  if (!d) destSize = 0;
  u32 r = 0, w = 0;
  int result = -1;
  if (src) {
    while (r < srcLength) {
      u32 v, used;
      if (!ReadUtf16(src, r, srcLength, &v, &used)) break;
      u32 size = Utf8Size(v);
      // Checked before anything is written or r moves, so no character is split and *unitsRead
      // stops at the one that did not fit.
      if (w + size > destSize) {
        result = static_cast<int>(size);
        break;
      }
      WriteUtf8(d + w, v, size);
      w += size;
      r += used;
      if (v == 0) {
        result = 0;
        break;
      }
    }
  }
  Store(bytesWritten, w);
  Store(unitsRead, r);
  return result;
}

int KUtf8ToUtf16(char16_t* dest, u32 destUnits, const char* src, u32 srcLength, u32* unitsWritten, u32* bytesRead) {
  const u8* s = reinterpret_cast<const u8*>(src);
  if (!dest) destUnits = 0;
  u32 r = 0, w = 0;
  int result = -1;
  if (s) {
    while (r < srcLength) {
      u32 n = Trailing(s[r]);
      if (r + n >= srcLength) {
        result = -static_cast<int>(n + 1);
        break;
      }
      Sequence q = ReadSequence(s + r, n);
      u32 need = q.value > 0xFFFF ? 2 : 1;
      if (w + need > destUnits) {
        result = 1;
        break;
      }
      if (need == 2) {
        // 0x1F600 less 0x10000 is 0xF600, whose top bits 0x3D give D83D. The low ten bits, 0x200,
        // give DE00; subtracting 0x10000 does not alter them.
        dest[w++] = static_cast<char16_t>(0xD800 + ((q.value - 0x10000) >> 10));
        dest[w++] = static_cast<char16_t>(0xDC00 + (q.value & 0x3FF));
      } else {
        dest[w++] = static_cast<char16_t>(q.value);
      }
      r += q.used;
      if (q.value == 0) {
        result = 0;
        break;
      }
    }
  }
  Store(unitsWritten, w);
  Store(bytesRead, r);
  return result;
}

u32 KUtf8DecodeChar(const char* p, u32* bytes) {
  Store(bytes, 0);
  if (!p) return KUTF_END;
  const u8* s = reinterpret_cast<const u8*>(p);
  u8 c = s[0];
  if (c == 0) return KUTF_END;
  // FE and FF need their own test because Trailing counts 5 for them.
  if (IsContinuation(c) || c >= 0xFE) {
    Store(bytes, 1);
    return KUTF_BROKEN;
  }
  u32 n = Trailing(c);
  // The mask keeps the lead's value bits: for E2, n is 2, the mask is 0x0F and 2 remains.
  u32 v = n ? (c & (0x3Fu >> n)) : c;
  for (u32 k = 1; k <= n; ++k) {
    // Must come before the continuation test, which would report a terminator as broken. Stopping
    // here also keeps the loop from reading past the end of the text.
    if (s[k] == 0) {
      Store(bytes, k);
      return KUTF_END;
    }
    if (!IsContinuation(s[k])) {
      Store(bytes, k);
      return KUTF_BROKEN;
    }
    v = (v << 6) | (s[k] & 0x3F);
  }
  Store(bytes, n + 1);
  // C0 80 decodes to 0, below the 0x80 that two bytes must carry, so it is broken although *bytes
  // is 2.
  if (v < kSmallest[n] || (v >= 0xD800 && v <= 0xDFFF)) return KUTF_BROKEN;
  return v;
}

// The destination needs up to 7 bytes: six for the largest code point and one for the terminator.
char* KUtf8EncodeChar(i32 codePoint, char* dest) {
  if (!dest) return nullptr;
  if (codePoint < 0) {
    dest[0] = 0;
    return dest;
  }
  u32 v = static_cast<u32>(codePoint);
  // kSmallest[size] is the first value needing size + 1 bytes. 0x20AC passes 0x80 and 0x800 but
  // not 0x10000, so size ends at 3.
  u32 size = 1;
  while (size < 6 && v >= kSmallest[size]) ++size;
  WriteUtf8(reinterpret_cast<u8*>(dest), v, size);
  dest[size] = 0;
  return dest + size;
}

const char* KUtf8CharStart(const char* text, const char* position) {
  if (!text || !position) return position;
  while (position > text && *position && IsContinuation(static_cast<u8>(*position))) --position;
  return position;
}

// From inside a character this also lands on the start of the next one.
const char* KUtf8NextChar(const char* text, const char* position) {
  if (!text || !position || !*position) return position;
  ++position;
  while (*position && IsContinuation(static_cast<u8>(*position))) ++position;
  return position;
}

u32 KStrAnsiToWide(char16_t* dest, const char* src, u32 destChars) {
  if (!dest || destChars == 0) return 0;
  const u16* table = KCodePageTable(KCODEPAGE_WINDOWS_1252);
  u32 w = 0;
  if (src) {
    // The + 1 reserves the terminator's place: with destChars 4, at most three characters are
    // copied and 4 is returned.
    for (const u8* s = reinterpret_cast<const u8*>(src); *s && w + 1 < destChars; ++s) {
      u16 c = table[*s];
      dest[w++] = static_cast<char16_t>(c == KCODEPAGE_UNASSIGNED ? *s : c);
    }
  }
  dest[w++] = 0;
  return w;
}

int KStrWideToUtf8(char* dest, u32 destSize, const char16_t* src, u32 srcLength, u32* bytesWritten, u32* unitsRead) {
  return KUtf16ToUtf8(dest, destSize, src, srcLength, bytesWritten, unitsRead);
}
