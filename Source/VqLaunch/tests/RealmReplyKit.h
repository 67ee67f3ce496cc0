// Realm character-list replies and portraits as the realm server sends them.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Tessel/KBytes.h"
#include "VqLaunch/Src/SaveLoad.h"

namespace launchtest {

// A realm reply: id, most, on the account, carried, then the records.
inline std::vector<u8> Reply(u8 id, u16 most, u32 onAccount, const std::vector<std::pair<std::string, std::vector<u8>>>& records,
                      u32 expiry = 0, i32 carried = -1) {
  std::vector<u8> r(9);
  r[0] = id;
  KStore16(r.data() + 1, most);
  KStore32(r.data() + 3, onAccount);
  KStore16(r.data() + 7, static_cast<u16>(carried < 0 ? records.size() : carried));
  for (const auto& [name, portrait] : records) {
    if (id == 0x19) {
      r.resize(r.size() + 4);
      KStore32(r.data() + r.size() - 4, expiry);
    }
    r.insert(r.end(), name.begin(), name.end());
    r.push_back(0);
    r.insert(r.end(), portrait.begin(), portrait.end());
    r.push_back(0);
  }
  return r;
}

// A realm portrait of the class with a tag.
inline std::vector<u8> RealmPortrait(u8 nClass, const char* tag = "", u32 fixed = 33) {
  std::vector<u8> p(33, 255);
  PortraitPutPair(p.data(), 0x101);
  for (u32 i = 2; i < 13; ++i) p[i] = static_cast<u8>(i);
  p[13] = static_cast<u8>(nClass + 1);
  p[25] = 60;
  PortraitPutPair(p.data() + 26, 0x20 | (2 << 8));
  PortraitPutPair(p.data() + 28, 3);
  p[30] = 1;
  p.resize(fixed);
  p.insert(p.end(), tag, tag + std::strlen(tag));
  return p;
}

}  // namespace launchtest
