// The string packer over a fuzzed alphabet and packed bytes: decoding stays
// inside its buffer and its character limit and gives only characters of the
// alphabet; a decoded string packs again into the same codes.
//
// Input: an alphabet length byte, the alphabet, a limit byte, then the packed
// bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "Corbel/Src/BitManip/StringPack.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t alen = data[0];
  if (alen > size - 2) alen = size - 2;
  std::string alphabet;
  for (size_t i = 0; i < alen; ++i)
    if (data[1 + i] && alphabet.find(static_cast<char>(data[1 + i])) == std::string::npos)
      alphabet.push_back(static_cast<char>(data[1 + i]));
  if (alphabet.empty()) return 0;
  const i32 maxChars = data[1 + alen] % 40 + 1;
  const size_t n = size - 2 - alen;
  std::unique_ptr<u8[]> bytes(new u8[n ? n : 1]);
  if (n) std::memcpy(bytes.get(), data + 2 + alen, n);
  StrPack p;
  StringPackCreate(&p, 8, alphabet.c_str());
  char out[48];
  std::memset(out, 0x7F, sizeof(out));
  StringPackDecode(&p, out, bytes.get(), static_cast<i32>(n), maxChars);
  const size_t len = strnlen(out, sizeof(out));
  if (len >= static_cast<size_t>(maxChars) || len * static_cast<size_t>(p.nPackedBits) > n * 8) std::abort();
  for (size_t i = 0; i < len; ++i)
    if (alphabet.find(out[i]) == std::string::npos) std::abort();
  // Packing it again, with room for every code and the end even at one bit a
  // code, reads back the same.
  const i32 room = static_cast<i32>((len + 2) * 8);
  std::unique_ptr<u8[]> again(new u8[static_cast<size_t>(room)]());
  StringPackEncode(&p, out, again.get(), room, 1);
  char back[48];
  StringPackDecode(&p, back, again.get(), room, 48);
  if (std::strcmp(back, out) != 0) std::abort();
  return 0;
}
