// Decodes any bytes as UTF-8 through every decoder and checks that they agree:
// the length functions predict what the converters write, nothing is written
// past a destination, a well-formed result encodes back to the same bytes, and
// the 16-bit string decoder never outruns its input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Corbel/Src/Unicode.h"
#include "Tessel/KStrUtf.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // The first byte picks a destination size; the rest is the text.
  u32 room = size ? data[0] : 0;
  std::vector<char> text(data + (size ? 1 : 0), data + size);
  u32 length = static_cast<u32>(text.size());
  text.push_back(0);
  const char* src = text.data();

  // The length function predicts the converter (the terminator included).
  u32 lengthRead = 0;
  int units = KUtf8ToUtf16Length(src, length + 1, &lengthRead);
  std::vector<char16_t> wide(length + 2, 0xABCD);
  u32 written = 0, read = 0;
  int r = KUtf8ToUtf16(wide.data(), length + 1, src, length + 1, &written, &read);
  FuzzCheck(written <= length + 1 && read <= length + 1);
  FuzzCheck(wide[length + 1] == 0xABCD);
  if (units >= 0) FuzzCheck(r == 0 && static_cast<int>(written) == units && read == lengthRead);
  if (r == 0) {
    // Back to UTF-8: a well-formed text (no replacement written) gives the same bytes.
    bool replaced = false;
    for (u32 i = 0; i < written; ++i) replaced |= wide[i] == 0xFFFD;
    std::vector<char> back(written * 3 + 1);
    u32 bytes = 0, unitsRead = 0;
    int b = KUtf16ToUtf8(back.data(), static_cast<u32>(back.size()), wide.data(), written, &bytes, &unitsRead);
    FuzzCheck(b == 0 && unitsRead == written);
    FuzzCheck(KUtf16ToUtf8Length(wide.data(), written, nullptr) == static_cast<int>(bytes));
    if (!replaced) FuzzCheck(bytes == read && std::memcmp(back.data(), src, bytes) == 0);
  }

  // A small destination is never overrun.
  std::vector<char16_t> small(room + 1, 0xABCD);
  KUtf8ToUtf16(small.data(), room, src, KUTF_UNBOUNDED, &written, &read);
  FuzzCheck(written <= room && small[room] == 0xABCD);

  // Character by character.
  for (const char* p = src; *p;) {
    u32 n = 0;
    u32 c = KUtf8DecodeChar(p, &n);
    FuzzCheck(n <= 6 && (n > 0 || c == KUTF_END));
    if (c == KUTF_END) break;
    if (c != KUTF_BROKEN) {
      char enc[8];
      FuzzCheck(KUtf8EncodeChar(static_cast<i32>(c), enc) == enc + n && std::memcmp(enc, p, n) == 0);
    }
    if (c != KUTF_BROKEN) FuzzCheck(KUtf8CharStart(src, p + n - 1) == p);
    p += n;
  }

  // The 16-bit string decoder: never more characters than bytes, always terminated.
  std::vector<char16_t> out(room + 2, 0xABCD);
  if (room > 0) {
    Unicode::toUnicode(out.data(), src, room);
    int count = Unicode::strlen(out.data());
    FuzzCheck(static_cast<u32>(count) < room && count <= static_cast<int>(length));
    FuzzCheck(out[room] == 0xABCD);
    char utf8[1024];
    Unicode::toUtf(utf8, out.data(), sizeof(utf8));
    FuzzCheck(std::strlen(utf8) < sizeof(utf8));
  }
  FuzzCheck(Unicode::utf8CharCount(src, length) <= static_cast<int>(length));
  return 0;
}
