// Outside text through the string routines: tokenizing with the bytes' own
// separator set, number parsing, hashing and the bounded copies, each checked
// against the bounds it promises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Tessel/KStr.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  // First byte: output size; second: separator count; then separators, then text.
  u32 outSize = data[0] % 40;
  std::size_t sepCount = data[1] % 6;
  if (size < 2 + sepCount) return 0;
  std::string separators(reinterpret_cast<const char*>(data + 2), sepCount);
  separators = separators.c_str();  // up to the first zero
  std::string text(reinterpret_cast<const char*>(data + 2 + sepCount), size - 2 - sepCount);
  text = text.c_str();

  const char* cursor = text.c_str();
  const char* end = cursor + text.size();
  std::vector<char> out(outSize + 8, '#');
  for (int tokens = 0; *cursor && tokens < 10000; ++tokens) {
    const char* before = cursor;
    BOOL quoted = 0;
    KStrTokenize(&cursor, outSize ? out.data() : nullptr, outSize, separators.c_str(), &quoted);
    FuzzCheck(cursor >= before && cursor <= end);
    for (u32 i = outSize; i < out.size(); ++i) FuzzCheck(out[i] == '#');
    if (outSize) FuzzCheck(std::strlen(out.data()) < outSize);
    if (cursor == before) break;
  }

  KStrToInt(text.c_str());
  KStrToUInt(text.c_str());
  KStrToInt64(text.c_str());
  KStrToDouble(text.c_str());
  KStrToFloat(text.c_str());
  KStrHash(text.c_str(), 0, 0);
  KStrHash64(text.c_str(), 1, 0);
  KStrHashFolded(text.c_str());

  std::vector<char> buf(outSize + 8, '#');
  if (outSize) {
    u32 n = KStrCopy(buf.data(), text.c_str(), outSize);
    FuzzCheck(n < outSize && buf[n] == 0 && n == std::strlen(buf.data()));
    n = KStrAppend(buf.data(), separators.c_str(), outSize);
    FuzzCheck(n < outSize && buf[n] == 0);
    n = KStrFormat(buf.data(), outSize, "%s|%s", text.c_str(), separators.c_str());
    FuzzCheck(n < outSize && buf[n] == 0);
  }
  for (u32 i = outSize; i < buf.size(); ++i) FuzzCheck(buf[i] == '#');
  return 0;
}
