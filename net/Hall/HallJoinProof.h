// What a client joining a realm game sends beside its version: the hash of
// the realm's join reply and a fold of its account's name, which the game
// host checks against the account the hash was made for.
#pragma once

#include <cctype>
#include <string>

#include "Platform/PlatTypes.h"

// FNV-1a over the name in lower case: account names are kept in any case.
inline u32 HallAccountFold(const std::string& name) {
  u32 h = 2166136261u;
  for (unsigned char c : name) {
    h ^= static_cast<u32>(std::tolower(c));
    h *= 16777619u;
  }
  return h;
}

// The realm's game token carries the game server's id of the game in its low
// 16 bits.
inline u16 HallGameIdOfToken(u32 token) { return static_cast<u16>(token & 0xFFFF); }
