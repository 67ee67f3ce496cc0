// RealmList: the online service's realm-list reply read into one sorted copy.
#include "VqLaunch/Src/RealmList.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/LogManager.h"
#include "Tessel/KBytes.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "net/Gh/GhClient.h"
#include "net/Gh/GhSend.h"

namespace {

struct Realm {
  std::string name, description;
};
std::vector<Realm> gRealms;
// Holds -1 when no usable reply came, a state the vector's size cannot express. The loop in
// RealmListContains then runs zero times, even if gRealms still holds entries from an earlier
// reply.
i32 gCount = 0;

}  // namespace

void RealmListTakeReply(const u8* reply, u32 size) {
  if (!reply || size < 8) {
    gCount = -1;
    return;
  }
  // The count sits at offset 4 and the first four bytes are not looked at. A claimed count is only
  // an upper limit, because the loop below also ends when the bytes run out.
  u32 count = KLoad32(reply + 4);
  if (count > REALM_LIST_MAX) count = REALM_LIST_MAX;
  gRealms.clear();
  // Each entry: 4 bytes, the name, the description; both texts end inside.
  u32 at = 8, skipped = 0;
  for (u32 i = 0; i < count && at < size; ++i) {
    // at is below size here, so the unsigned subtraction cannot wrap. With at = 8 and the name
    // "Ab", the text starts at 12, its zero is at 14, the description starts at 15, and the next
    // entry starts one past the description's zero.
    const u8* end = size - at > 4 ? static_cast<const u8*>(std::memchr(reply + at + 4, 0, size - at - 4)) : nullptr;
    const u8* describedEnd =
        end && end + 1 < reply + size ? static_cast<const u8*>(std::memchr(end + 1, 0, reply + size - end - 1)) : nullptr;
    if (!describedEnd) {
      LogPrintf("Launcher: realm entry %u runs past the list", i);
      ++skipped;
      // Without the second zero the start of the next entry is unknown, so reading stops here. An
      // entry with an empty text can be passed over instead, since at has already moved beyond it.
      break;
    }
    Realm r{std::string(reinterpret_cast<const char*>(reply + at + 4)), std::string(reinterpret_cast<const char*>(end + 1))};
    at = static_cast<u32>(describedEnd - reply) + 1;
    if (r.name.empty() || r.description.empty()) {
      LogPrintf("Launcher: realm entry %u lacks a text, skipped", i);
      ++skipped;
      continue;
    }
    gRealms.push_back(std::move(r));
  }
  // The order is by byte value, so "Zed" comes before "abc", although RealmListContains ignores
  // case.
  std::sort(gRealms.begin(), gRealms.end(), [](const Realm& a, const Realm& b) { return a.name < b.name; });
  gCount = static_cast<i32>(gRealms.size());
  LogPrintf("Launcher: realms %d", gCount);
}

void RealmListLoad() {
  MenuWaitPopupOpen();
  const GhClientInterface* client = LaunchGetOnlineClient();
  const u8* reply = client && client->getRealmList ? client->getRealmList() : nullptr;
  MenuClearPopup();
  // The client keeps only a reply whose entries end inside it, and a reply
  // is never longer than a message's payload.
  RealmListTakeReply(reply, GH_FRAME_MAX - GH_FRAME_HEADER);
}

void RealmListFree() {
  gRealms.clear();
  gCount = 0;
}

i32 RealmListCount() { return gCount; }

// The returned pointer refers to the stored string, so it is good only until the list is next read
// or freed.
const char* RealmListName(i32 index) {
  if (index < 0 || index >= static_cast<i32>(gRealms.size())) return "";
  return gRealms[static_cast<std::size_t>(index)].name.c_str();
}

const char* RealmListDescription(i32 index) {
  if (index < 0 || index >= static_cast<i32>(gRealms.size())) return "";
  return gRealms[static_cast<std::size_t>(index)].description.c_str();
}

bool RealmListContains(const char* name) {
  if (!name) return false;
  for (i32 i = 0; i < gCount && i < static_cast<i32>(gRealms.size()); ++i)
    if (strcasecmp(gRealms[static_cast<std::size_t>(i)].name.c_str(), name) == 0) return true;
  return false;
}
