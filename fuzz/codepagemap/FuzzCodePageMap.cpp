// Loads any bytes as a font code-page map; a map that loads must answer every
// code and character and convert text both ways within its destinations.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Corbel/Src/Unicode.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  std::vector<u8> copy(data, data + size);  // the exact size: a read past it is caught
  if (!Unicode::loadCodePageMapFromMemory(copy.empty() ? nullptr : copy.data(), static_cast<u32>(size), "fuzz"))
    return 0;
  FuzzCheck(std::strlen(Unicode::codePageMapName()) <= 40);
  for (int v = 0; v < 0x10000; v += 7) {
    int c = Unicode::codeToChar(v);
    int code = Unicode::charToCode(v);
    FuzzCheck(c >= -1 && c <= 0xFFFF && code >= -1 && code <= 0xFFFF);
  }
  // Text both ways, with guards behind each destination.
  const char bytes[] = "A\x81\x82 z\xFE\x01\xFF";
  char16_t wide[6];
  wide[5] = 0xABCD;
  Unicode::codePageToUnicode(wide, bytes, 5);
  FuzzCheck(wide[5] == 0xABCD && Unicode::strlen(wide) < 5);
  const char16_t text[] = {u'A', 0x20, 0xE9, 0x7F, 0x4E00, u'q', 0};
  char narrow[5];
  narrow[4] = 0x5A;
  Unicode::unicodeToCodePage(narrow, text, 4);
  FuzzCheck(narrow[4] == 0x5A && std::strlen(narrow) < 4);
  FuzzCheck(Unicode::codePageLength(text, 6) <= 12);
  FuzzCheck(Unicode::codePageCharCount(bytes, sizeof(bytes)) <= static_cast<int>(sizeof(bytes)));
  Unicode::freeCodePageMap();
  return 0;
}
