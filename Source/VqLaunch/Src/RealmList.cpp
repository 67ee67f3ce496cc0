// RealmList: the online service's realm-list reply read into one sorted copy.
#include "VqLaunch/Src/RealmList.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Tessel/KBytes.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "net/Gh/GhClient.h"

namespace {

struct Realm {
  std::string name, description;
};
std::vector<Realm> gRealms;
i32 gCount = 0;

}  // namespace

void RealmListTakeReply(const u8* reply) {
  if (!reply) {
    gCount = -1;
    return;
  }
  u32 count = KLoad32(reply + 4);
  if (count > REALM_LIST_MAX) count = REALM_LIST_MAX;
  gRealms.clear();
  const u8* at = reply + 8;
  for (u32 i = 0; i < count; ++i) {
    at += 4;
    Realm r;
    r.name = reinterpret_cast<const char*>(at);
    at += r.name.size() + 1;
    r.description = reinterpret_cast<const char*>(at);
    at += r.description.size() + 1;
    gRealms.push_back(std::move(r));
  }
  std::sort(gRealms.begin(), gRealms.end(), [](const Realm& a, const Realm& b) { return a.name < b.name; });
  gCount = static_cast<i32>(count);
}

void RealmListLoad() {
  MenuWaitPopupOpen();
  const GhClientInterface* client = LaunchGetOnlineClient();
  const u8* reply = client && client->getRealmList ? client->getRealmList() : nullptr;
  MenuClearPopup();
  RealmListTakeReply(reply);
}

void RealmListFree() {
  gRealms.clear();
  gCount = 0;
}

i32 RealmListCount() { return gCount; }

const char* RealmListName(i32 index) {
  if (index < 0 || index >= static_cast<i32>(gRealms.size())) ERROR_HALT(__LINE__);
  return gRealms[static_cast<std::size_t>(index)].name.c_str();
}

const char* RealmListDescription(i32 index) {
  if (index < 0 || index >= static_cast<i32>(gRealms.size())) ERROR_HALT(__LINE__);
  return gRealms[static_cast<std::size_t>(index)].description.c_str();
}

bool RealmListContains(const char* name) {
  if (!name) return false;
  for (i32 i = 0; i < gCount && i < static_cast<i32>(gRealms.size()); ++i)
    if (strcasecmp(gRealms[static_cast<std::size_t>(i)].name.c_str(), name) == 0) return true;
  return false;
}
