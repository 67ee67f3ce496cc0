/*
 * Fills 16-bit display texts from a format and a list of typed arguments. TextFormatFill first has
 * TextFormatCheck walk the format against the arguments and only then walks it again to write, so
 * the second walk takes arguments without testing their count or type. The initializer-list
 * overload and TextFormatString both end in that one function. The flags of logged ids are shared
 * by all calls and last until TextFormatResetLog.
 */
#include "VqClient/UI/TextFormat.h"

#include <cstdio>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"

namespace {

// One flag for each value a u16 can hold, so a string id indexes it without a range test.
std::vector<bool> gLogged(65536, false);

void CopyPlain(char16_t* dest, u32 size, const char16_t* text) {
  u32 n = 0;
  if (text)
    for (; text[n] && n + 1 < size; ++n) dest[n] = text[n];
  dest[n] = 0;
}

}  // namespace

bool TextFormatCheck(const char16_t* format, const TextFormatArg* args, u32 count) {
  if (!format) return false;
  u32 used = 0;
  for (const char16_t* p = format; *p; ++p) {
    if (*p != u'%') continue;
    const char16_t conv = p[1];
    if (conv == 0) break;  // a lone '%' at the end is written as it is
    if (conv != u'd' && conv != u'u' && conv != u's' && conv != u'%') return false;
    // "%%" counts here too: "%d%%" with one argument is refused at its second specifier.
    if (used >= count) return false;
    const TextFormatArg& a = args[used++];
    if (conv == u's' && !a.isText) return false;
    if ((conv == u'd' || conv == u'u') && a.isText) return false;
    ++p;
  }
  return true;
}

bool TextFormatFill(u16 stringId, char16_t* dest, u32 size, const char16_t* format, const TextFormatArg* args,
                    u32 count) {
  if (!dest || size == 0) return false;
  dest[0] = 0;
  if (!format) return false;
  if (!TextFormatCheck(format, args, count)) {
    CopyPlain(dest, size, format);
    if (!gLogged[stringId]) {
      gLogged[stringId] = true;
      LogPrintf("String %u is no format for its %u arguments; it is shown as it stands.", stringId, count);
    }
    return false;
  }
  u32 w = 0, used = 0;
  // Keeps the last cell for the terminator: with size 4 it takes characters 0 to 2 and refuses the
  // next.
  auto put = [&](char16_t c) {
    if (w + 1 >= size) return false;
    dest[w++] = c;
    return true;
  };
  for (const char16_t* p = format; *p;) {
    if (*p != u'%') {
      if (!put(*p++)) break;
      continue;
    }
    const char16_t conv = p[1];
    if (conv == 0) {
      put(u'%');
      break;
    }
    p += 2;
    const TextFormatArg& a = args[used++];
    bool full = false;
    if (conv == u'%') {
      full = !put(u'%');
    } else if (conv == u's') {
      for (const char16_t* s = a.text; s && *s && !full; ++s) full = !put(*s);
    } else {
      // The longest 32-bit number, "-2147483648", needs 11 characters and a terminator.
      char digits[16];
      const int n = conv == u'd' ? std::snprintf(digits, sizeof(digits), "%d", a.number)
                                 : std::snprintf(digits, sizeof(digits), "%u", static_cast<u32>(a.number));
      // A number goes in whole or not at all.
      if (n < 0 || w + static_cast<u32>(n) >= size) break;
      for (int i = 0; i < n; ++i) dest[w++] = static_cast<char16_t>(digits[i]);
    }
    if (full) break;
  }
  dest[w] = 0;
  // A text cut at size also counts as filled.
  return true;
}

bool TextFormatFill(u16 stringId, char16_t* dest, u32 size, const char16_t* format,
                    std::initializer_list<TextFormatArg> args) {
  return TextFormatFill(stringId, dest, size, format, args.begin(), static_cast<u32>(args.size()));
}

bool TextFormatString(u16 stringId, char16_t* dest, u32 size, std::initializer_list<TextFormatArg> args) {
  return TextFormatFill(stringId, dest, size, StringTableGetString(stringId), args);
}

void TextFormatResetLog() { gLogged.assign(65536, false); }
