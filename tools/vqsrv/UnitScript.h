// One game's server units driven by text commands (one answer line each; a
// few answer several), and the world they stand in: a game of its own over a
// game table, the test clock from 1000000 ms, the game seed fixed, act 0 made
// when a room is first asked for. The tests and the fuzz target share it.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct GameRoom;
struct Unit;

namespace vqsrv {

inline constexpr u32 kUnitGameSeed = 1234;

// A script's number (decimal, 0x hexadecimal or octal) within low..high;
// false for another word.
bool ScriptNumber(const std::string& text, i64 low, i64 high, i64* out);

// The server's tables with one game, locked while the world lives. One at a
// time (the tables are the server's own).
class UnitWorld {
 public:
  explicit UnitWorld(u32 seed = kUnitGameSeed, u32 createFlags = 0);
  ~UnitWorld();
  UnitWorld(const UnitWorld&) = delete;
  UnitWorld& operator=(const UnitWorld&) = delete;

  KGAMEDATA* Game() const { return m_game; }
  // The town room of act 0 holding the square, activated; null when none.
  GameRoom* TownRoomAt(i32 x, i32 y);
  // The town level's rectangle in squares.
  void TownRect(i32* x, i32* y, i32* width, i32* height);
  // A square inside an activated town room (the n-th of a fixed walk, so two
  // units can stand apart).
  bool TownSquare(u32 n, i32* x, i32* y, GameRoom** room);
  // The first room of a level of act 0, activated; null when it has none.
  GameRoom* FirstRoomOfLevel(i32 levelId);
  // Builds a level of act 0 with every room activated: the number of rooms
  // and the level's corner square; -1 for a level outside act 0.
  i32 BuildLevel(i32 levelId, i32* cornerX, i32* cornerY);
  // The level built, and every room of it activated as the server activates
  // a room a player comes near (its presets, objects and monsters placed):
  // its rooms in the generator's order; empty for a level outside act 0.
  std::vector<GameRoom*> PopulateLevel(i32 levelId);
  // Frees the game (and every unit in it) now; the world is empty after.
  void Close();

 private:
  void EnsureAct();

  void* m_table = nullptr;
  u32 m_handle = 0;
  KGAMEDATA* m_game = nullptr;
  bool m_madeAct = false;
};

// The "units" commands over a world of their own.
class UnitsSession {
 public:
  UnitsSession();
  ~UnitsSession();
  UnitsSession(const UnitsSession&) = delete;
  UnitsSession& operator=(const UnitsSession&) = delete;

  // One command: its answer lines, or false with the reason for a line that
  // is no command.
  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);

 private:
  UnitWorld m_world;
  std::vector<Unit*> m_unplaced;  // made without "at": not in the store, freed at the end
  std::vector<std::string>* m_runs = nullptr;
  static void Report(void* self, KGAMEDATA* game, Unit* unit, i32 type, u32 arg1, u32 arg2);
};

}  // namespace vqsrv
