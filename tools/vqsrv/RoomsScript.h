// The "rooms" commands: units of one level's rooms handed over as a room's
// release does and made again when the room comes back, on a monsters
// session (its level, player, spawn and frames lines stand as they are).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "MonsterScript.h"
#include "Platform/PlatTypes.h"

struct GameRoom;

namespace vqsrv {

extern const char kRoomsUsage[];

class RoomsSession {
 public:
  explicit RoomsSession(const MonsterOptions& options = {});
  // One command's answer lines; a bad line answers "error: WHY".
  std::vector<std::string> Run(const std::string& line);
  KGAMEDATA* Game() { return m_monsters.World().Game(); }

 private:
  GameRoom* Room(const std::string& index, std::string* why);
  bool Square(const std::string& xs, const std::string& ys, i32* x, i32* y, GameRoom** room, std::string* why);
  std::vector<std::string> Contents(GameRoom* room);

  MonsterSession m_monsters;
};

}  // namespace vqsrv
