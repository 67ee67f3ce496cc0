// One game's hits, deaths and upkeep driven by text commands, one answer
// line each: named players (each with its client record) and monsters side
// by side in the first room of level 21 (or the town), their stats, states
// and modes, and the damage code's rolls, prepared and resolved hits, kills,
// corpses and frames. The tests, the benchmark and the fuzz target share it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "UnitScript.h"

struct ClientRecord;
struct KGAMEDATA;
struct Unit;

namespace vqsrv {

inline constexpr u32 kDamageLevel = 21;
// A game holds at most this many client records.
inline constexpr u32 kDamageMaxPlayers = 8;

struct DamageOptions {
  u32 seed = kUnitGameSeed;
  u32 difficulty = 0;
  bool expansion = false;
};

// The world of the damage commands and the unit lines other scripts share:
// "new", "stat", "state", "mode", "frames" and "show".
class DamageWorld {
 public:
  explicit DamageWorld(const DamageOptions& options = {});
  ~DamageWorld();
  DamageWorld(const DamageWorld&) = delete;
  DamageWorld& operator=(const DamageWorld&) = delete;

  KGAMEDATA* Game() const { return m_world.Game(); }
  UnitWorld& Units() { return m_world; }
  // A placed player (class 0-6, with its start items and client) or monster
  // (an enabled monstats row) beside the last; null with the reason.
  Unit* NewPlayer(const std::string& name, i32 cls, bool town, std::string* why);
  // The same at the square of an activated room.
  Unit* NewPlayerAt(const std::string& name, i32 cls, i32 x, i32 y, GameRoom* room, std::string* why);
  Unit* NewMonster(const std::string& name, i32 cls, bool town, std::string* why);
  // The unit a name stands for, null when it is gone or was never made.
  Unit* Find(const std::string& name) const;
  // Every name given so far, in order.
  std::vector<std::string> Names() const;
  void Frames(u32 n);
  // Sets the unit down at (x, y) of a room beside its own or of the town;
  // false when no such room holds the square.
  bool MoveTo(Unit* unit, i32 x, i32 y);
  std::string Show(const std::string& name);
  // The unit lines; false when the line is not one of them (why empty) or
  // does not parse (why set); out gets the answer.
  bool RunUnitLine(const std::vector<std::string>& words, std::string* out, std::string* why);

 private:
  struct Named {
    u32 type;
    u32 id;
  };
  bool Square(bool town, i32* x, i32* y, GameRoom** room);
  // At the next square beside the last, or at the given one.
  Unit* Place(const std::string& name, u32 type, i32 cls, bool town, std::string* why, GameRoom* atRoom = nullptr,
              i32 atX = 0, i32 atY = 0);
  Unit* MakePlayer(const std::string& name, i32 cls, bool town, std::string* why, GameRoom* atRoom, i32 atX, i32 atY);
  void DropMessages();

  UnitWorld m_world;
  std::map<std::string, Named> m_names;
  std::vector<ClientRecord*> m_clients;
  u32 m_placed = 0;
};

class DamageSession {
 public:
  explicit DamageSession(const DamageOptions& options = {}) : m_world(options) {}
  // One command and its answer; a bad line answers "error: WHY" and changes
  // nothing.
  std::string Run(const std::string& line);
  DamageWorld& World() { return m_world; }

 private:
  DamageWorld m_world;
};

// The usage lines of the damage subcommand.
extern const char kDamageUsage[];

}  // namespace vqsrv
