// The "objects" commands: world objects made, operated and run on one game
// (test clock, seed 1234 unless given), one answer line each.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "UnitScript.h"

struct ClientRecord;

namespace vqsrv {

inline constexpr const char* kObjectsUsage =
    "  DATADIR objects [--seed S] [--difficulty D]  lines on standard input:\n"
    "      level L -> level L rooms R (a level of act 0 built, its rooms active)\n"
    "      new CLASS X Y [mode M] [flag80] (from the level's corner) ->\n"
    "        object ID class C mode M sel S att A param P, or refused\n"
    "      show ID; player NAME X Y [cursor] -> unit 0 ID\n"
    "      operate ID [by NAME] -> operate R mode M\n"
    "      frames N -> F object ID mode M for each change and F s2c HEX for each\n"
    "        message a player's client gets of it, then frame F\n"
    "      shrine CLASS LEVEL -> shrine S; a bad line answers error: WHY\n";

class ObjectsSession {
 public:
  ObjectsSession(u32 seed, u8 difficulty);
  ~ObjectsSession();
  ObjectsSession(const ObjectsSession&) = delete;
  ObjectsSession& operator=(const ObjectsSession&) = delete;
  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);

 private:
  std::string Answer(const std::vector<std::string>& words);
  std::string Describe(u32 id);
  GameRoom* RoomAt(i32 x, i32 y);

  UnitWorld m_world;
  i32 m_level = 0;
  i32 m_cornerX = 0, m_cornerY = 0;
  std::map<std::string, u32> m_players;
  std::map<u32, u32> m_modes;  // object id -> mode last told
  std::vector<ClientRecord*> m_clients;
};

}  // namespace vqsrv
