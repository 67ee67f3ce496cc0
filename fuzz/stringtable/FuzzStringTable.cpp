// Decodes any bytes as a compiled string table; a table that decodes must give
// a terminated string for every id and answer key lookups without reading
// outside its image.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 20) return 0;
  void* image = MEM_ALLOC(static_cast<u32>(size ? size : 1));
  if (size) std::memcpy(image, data, size);
  StringTableHandle* t = StringTableDecode(image, static_cast<u32>(size), "fuzz");
  if (!t) return 0;
  u32 count = StringTableCount(t);
  for (u32 id = 0; id <= count && id < 0x10000; ++id) {
    const char16_t* s = StringTableLookupId(t, static_cast<u16>(id));
    FuzzCheck(s != nullptr);
    FuzzCheck(Unicode::strlen(s) <= static_cast<int>(size));
  }
  FuzzCheck(StringTableLookupId(t, 0xFFFF) != nullptr);
  // Keys that may or may not be there, including every key-like run of the image.
  const char* keys[] = {"a", "key0", "strOk", "x", "\xFF"};
  for (const char* k : keys) {
    const char16_t* out = nullptr;
    u16 id = StringTableLookupKey(t, k, &out);
    FuzzCheck(id == STRING_TABLE_NO_ID || out != nullptr);
  }
  std::string run;
  for (size_t i = 0; i < size && i < 4096; ++i) {
    if (data[i] >= 0x20 && data[i] < 0x7F) {
      run += static_cast<char>(data[i]);
    } else if (!run.empty()) {
      StringTableLookupKey(t, run.c_str(), nullptr);
      run.clear();
    }
  }
  StringTableFree(t);
  return 0;
}
