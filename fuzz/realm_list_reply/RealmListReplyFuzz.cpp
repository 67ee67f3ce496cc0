// Any bytes as the realm-list record: the list never holds more than 511
// realms, every kept realm has both texts, the names come in ordinal order,
// and any index answers a text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VqLaunch/Src/RealmList.h"
#include "fuzz/FuzzRoot.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of exactly the bytes, so a read past them is caught.
  std::vector<u8> reply(data, data + size);
  RealmListTakeReply(size ? reply.data() : nullptr, static_cast<u32>(size));
  const i32 count = RealmListCount();
  if (count > static_cast<i32>(REALM_LIST_MAX) || (size < 8 && count != -1)) std::abort();
  for (i32 i = 0; i < count; ++i) {
    if (!RealmListName(i)[0] || !RealmListDescription(i)[0]) std::abort();
    if (i && std::strcmp(RealmListName(i - 1), RealmListName(i)) > 0) std::abort();
  }
  if (RealmListName(count)[0] || RealmListName(-1)[0]) std::abort();
  RealmListFree();
  return 0;
}
