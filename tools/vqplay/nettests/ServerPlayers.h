// The in-process server's own record of its game's players, behind a header
// of its own: the client's module header and the server's client records
// name one constant alike.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace nettest {

struct ServerPlayer {
  u32 id = 0;
  std::string name;
  u32 charClass = 0;
  u32 level = 0;
  bool operator==(const ServerPlayer&) const = default;
};

// Game 1's players with a player unit: id, character name, class and level.
std::vector<ServerPlayer> ServerPlayers();

}  // namespace nettest
