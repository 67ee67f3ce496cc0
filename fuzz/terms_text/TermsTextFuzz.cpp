// Any bytes as the downloaded terms file, through the decoder and the wrap:
// every line holds 1 to 200 characters, none is only spaces, and a line
// over the width is one the wrap could not break within it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Corbel/Src/Unicode.h"
#include "VqLaunch/Src/Logon.h"
#include "fuzz/FuzzRoot.h"

namespace {

// Widths that differ by character, as a proportional font's do.
i32 Width(char16_t c) { return 3 + c % 11; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > TERMS_FILE_MAX) return 0;
  std::vector<u8> bytes(data, data + size);
  std::u16string text;
  if (!TermsDecode(size ? bytes.data() : nullptr, size, &text)) return 0;
  for (const std::u16string& line : TermsWrap(text, TERMS_WRAP_WIDTH, Width)) {
    if (line.empty() || line.size() > TERMS_LINE_MAX) std::abort();
    if (line.find_first_not_of(u' ') == std::u16string::npos) std::abort();
    i32 pixels = 0;
    for (char16_t c : line) pixels += Width(c);
    if (pixels <= static_cast<i32>(TERMS_WRAP_WIDTH) || line.size() == TERMS_LINE_MAX) continue;
    // Too wide: no break was allowed after its first character.
    for (std::size_t k = 1; k < line.size(); ++k)
      if (Unicode::isLineBreak(line.c_str(), static_cast<u32>(k))) {
        i32 head = 0;
        for (std::size_t j = 0; j < k; ++j) head += Width(line[j]);
        if (head <= static_cast<i32>(TERMS_WRAP_WIDTH)) std::abort();
      }
  }
  return 0;
}
