// The settings store file over any bytes: reading never fails hard, what the
// writer makes of the values it read reads back as the same values, and the
// store itself, given the bytes as its file, finds each key with its values.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PlatFile.h"
#include "fuzz/FuzzRoot.h"
#include "Platform/PlatRegistry.h"

namespace {

bool Same(const PlatRegStoreValue& a, const PlatRegStoreValue& b) {
  return a.key == b.key && a.name == b.name && a.type == b.type && a.data == b.data && a.isValue == b.isValue;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  const std::string store = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  PlatMakeDirs(store.substr(0, store.rfind('/')).c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<PlatRegStoreValue> values;
  PlatRegParseStore(data, size, &values);
  const std::string text = PlatRegFormatStore(values);
  std::vector<PlatRegStoreValue> again;
  PlatRegParseStore(text.data(), text.size(), &again);
  if (again.size() != values.size()) std::abort();
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!Same(values[i], again[i])) std::abort();
  // The writer's text is stable: written again it is the same text.
  if (PlatRegFormatStore(again) != text) std::abort();

  // The store reading the bytes as its file sees the same keys and values.
  const std::string store = PlatRegGetStorePath(PLAT_HKEY_CURRENT_USER);
  if (!PlatFileWriteAtomic(store.c_str(), data, size)) return 0;
  PlatRegResetCache();
  std::size_t at = 0;
  for (int keys = 0; keys < 4 && at < values.size(); ++keys) {
    const std::string& key = values[at].key;
    PlatRegKey* k = nullptr;
    if (PlatRegOpenKey(PLAT_HKEY_CURRENT_USER, key.c_str(), PLAT_KEY_READ, &k) != 0) std::abort();
    u32 index = 0;
    for (; at < values.size() && values[at].key == key; ++at) {
      if (!values[at].isValue) continue;
      char name[1024];
      u32 nameSize = sizeof(name), type = 0, dataSize = 0;
      const u32 rc = PlatRegEnumValue(k, index++, name, &nameSize, &type, nullptr, &dataSize);
      if (rc == 234) continue;  // a name longer than the buffer
      if (rc != 0 || type != values[at].type || dataSize != values[at].data.size() ||
          std::string(name, nameSize) != values[at].name)
        std::abort();
    }
    PlatRegCloseKey(k);
  }
  return 0;
}
