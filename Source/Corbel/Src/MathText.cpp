// Math and text helpers of the base library.
#include "Corbel/Src/MathText.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "Corbel/Src/ErrorManager.h"

namespace {

// Must stay a power of two, since the lookups wrap by masking with kSineSteps - 1. The 128 in
// MathGetCos is a quarter of it and has to change with it.
constexpr int kSineSteps = 512;

const float* SineTable() {
  static const struct Table {
    float v[kSineSteps];
    Table() {
      for (int i = 0; i < kSineSteps; ++i) v[i] = static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kSineSteps));
    }
  } table;
  return table.v;
}

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Built on the first call. Index it with an unsigned byte; bytes outside A-Z map to themselves.
const u8* LowerTable() {
  static const struct Table {
    u8 v[256];
    Table() {
      for (int i = 0; i < 256; ++i) v[i] = static_cast<u8>(AsciiLower(static_cast<char>(i)));
    }
  } table;
  return table.v;
}

}  // namespace

// The unsigned cast lets negative steps wrap: -1 becomes 0xFFFFFFFF, which masks to 511, the step
// before 0.
float MathGetSin(i32 i) { return SineTable()[static_cast<u32>(i) & (kSineSteps - 1)]; }

// A cosine is the sine a quarter turn ahead. Adding after the cast keeps an i near the i32 maximum
// from overflowing a signed integer.
float MathGetCos(i32 i) { return SineTable()[(static_cast<u32>(i) + 128) & (kSineSteps - 1)]; }

void GammaRampBuild(i32 gamma, void* out, double contrast, i32 elementSize, i32 count, u32 maximum) {
  if (elementSize != 1 && elementSize != 2 && elementSize != 4) ERROR_HALT(14);
  if (gamma < 0) ERROR_HALT(15);
  // Written as a negated range test so that a NaN contrast halts too.
  if (!(contrast >= 0.0 && contrast <= 100.0)) ERROR_HALT(16);
  if (!out || count <= 0) return;
  // A one-entry ramp has no span to divide by; it holds the bottom entry.
  const double span = count > 1 ? static_cast<double>(count - 1) : 1.0;
  const double top = static_cast<double>(maximum);
  u8* dest = static_cast<u8*>(out);
  for (i32 x = 0; x < count; ++x) {
    const double ratio = x / span;
    // Gamma 0 is the limit of the curve: dark everywhere but at the top.
    const double p = gamma > 0 ? std::pow(ratio, 100.0 / gamma) : (ratio >= 1.0 ? 1.0 : 0.0);
    double lin = x * (gamma / 100.0) * top / span;
    if (lin > top) lin = top;
    // Contrast weighs the line against the curve. With gamma 200, maximum 200, count 3 and
    // contrast 50, x = 1 gives a curve value of 141.4 and a line value of 200, so v is 170.7 and
    // the entry 170.
    double v = (p * top * (100.0 - contrast) + lin * contrast) / 100.0;
    if (!(v >= 0.0)) v = 0.0;
    if (v > top) v = top;
    const u32 entry = static_cast<u32>(v);
    if (elementSize == 1) {
      dest[x] = static_cast<u8>(entry);
    } else if (elementSize == 2) {
      const u16 e = static_cast<u16>(entry);
      // Copied bytewise, so out needs no particular alignment.
      std::memcpy(dest + 2 * x, &e, 2);
    } else {
      std::memcpy(dest + 4 * static_cast<size_t>(x), &entry, 4);
    }
  }
}

void StringCapitalizeWords(char* text) {
  if (!text) return;
  if (strnlen(text, 1024) >= 1024) ERROR_HALT(120);
  bool wordStart = true;
  for (char* p = text; *p; ++p) {
    *p = wordStart ? AsciiUpper(*p) : AsciiLower(*p);
    // Only a space starts a word: "one-two THREE" becomes "One-two Three".
    wordStart = *p == ' ';
  }
}

void CorbelStringLower(char* text, u32 length) {
  if (!text) return;
  const u8* table = LowerTable();
  // The length is tested first, so text[length] is never read.
  for (u32 i = 0; i < length && text[i]; ++i) text[i] = static_cast<char>(table[static_cast<u8>(text[i])]);
}

char* StringEscapeControls(char* out, const char* text, u32 size, char quote) {
  if (!out) ERROR_HALT(192);
  if (size == 0) return out;
  if (!text) {
    static const char kNull[] = "<NULL>";
    u32 n = 0;
    while (n + 1 < size && kNull[n]) {
      out[n] = kNull[n];
      ++n;
    }
    out[n] = 0;
    return out;
  }
  static const char kHex[] = "0123456789ABCDEF";
  u32 pos = 0;
  // A piece of n characters fits while n more and the terminator fit.
  auto fits = [&](u32 n) { return static_cast<u64>(pos) + n + 1 <= size; };
  if (quote && fits(1)) out[pos++] = quote;
  for (const u8* s = reinterpret_cast<const u8*>(text); *s; ++s) {
    char piece[4];
    u32 n;
    if (*s >= 0x20 && *s < 0x80) {
      piece[0] = static_cast<char>(*s);
      n = 1;
    } else if (*s == 13 || *s == 10 || *s == 9) {
      piece[0] = '\\';
      piece[1] = *s == 13 ? 'r' : (*s == 10 ? 'n' : 't');
      n = 2;
    } else {
      piece[0] = '\\';
      piece[1] = 'x';
      piece[2] = kHex[*s >> 4];
      piece[3] = kHex[*s & 15];
      n = 4;
    }
    // An escape is written whole or not at all. With size 5 and a quote, a, b and a newline stop
    // after b: the newline would need 3 + 2 + 1 bytes, while the closing quote still fits.
    if (!fits(n)) break;
    std::memcpy(out + pos, piece, n);
    pos += n;
  }
  if (quote && fits(1)) out[pos++] = quote;
  out[pos] = 0;
  return out;
}

char* FormatThousands(char* out, u32 size, u64 value) {
  if (!out || size == 0) return out;
  if (size > 32) size = 32;
  // Built from the right: 20 digits and 6 commas at most.
  char digits[32];
  u32 len = 0;
  for (u32 group = 0; value != 0; ++group) {
    // Digits come out lowest first, so 1234 is stored as "432,1" and reversed below.
    if (group != 0 && group % 3 == 0) digits[len++] = ',';
    digits[len++] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  // The terminator needs a byte too: 1234 takes five characters, so size 5 gives "****" and size 6
  // gives "1,234".
  if (len > size - 1) {
    std::memset(out, '*', size - 1);
    out[size - 1] = 0;
    return out;
  }
  for (u32 i = 0; i < len; ++i) out[i] = digits[len - 1 - i];
  out[len] = 0;
  return out;
}
