#include "Platform/PlatResource.h"

#include <strings.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/PlatError.h"

namespace {

struct Resource {
  std::string type, name;
  std::shared_ptr<std::vector<u8>> bytes;
};

struct Table {
  std::mutex lock;
  std::vector<Resource> items;
};

// Never destroyed: lookups may run from exit handlers.
Table& Resources() {
  static Table* t = new Table;
  return *t;
}

bool Same(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

void PlatResourceAdd(const char* type, const char* name, const void* data, u32 size) {
  if (!type || !name || (!data && size)) return;
  auto bytes = std::make_shared<std::vector<u8>>(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
  Table& t = Resources();
  std::lock_guard<std::mutex> hold(t.lock);
  for (Resource& r : t.items)
    if (Same(r.type, type) && Same(r.name, name)) {
      r.bytes = bytes;
      return;
    }
  t.items.push_back({type, name, bytes});
}

void PlatResourceRemove(const char* type, const char* name) {
  if (!type || !name) return;
  Table& t = Resources();
  std::lock_guard<std::mutex> hold(t.lock);
  for (std::size_t i = 0; i < t.items.size(); ++i)
    if (Same(t.items[i].type, type) && Same(t.items[i].name, name)) {
      t.items.erase(t.items.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
}

bool PlatResourceFind(const char* type, const char* name, const void** data, u32* size) {
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!type || !name) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  Table& t = Resources();
  std::lock_guard<std::mutex> hold(t.lock);
  for (Resource& r : t.items)
    if (Same(r.type, type) && Same(r.name, name)) {
      if (data) *data = r.bytes->data();
      if (size) *size = static_cast<u32>(r.bytes->size());
      return true;
    }
  PlatSetLastError(PLAT_ERROR_RESOURCE_TYPE_NOT_FOUND);
  return false;
}
