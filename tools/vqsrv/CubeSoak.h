// The cube soak: random cube contents from the kit recipes' inputs and other
// items, transmutations by the player's messages, closes, trade requests
// while the cube holds items, saves and reloads, each step checked against a
// model of the kit's recipes.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct KGAMEDATA;
struct Unit;

namespace vqsrv {

inline constexpr char kCubeSoakUsage[] =
    "  DATADIR cube [--seed S] [--date D-M-W]  lines on standard input over one\n"
    "      game (the date: day of month, month, day of week from 1 for Sunday):\n"
    "      player NAME [class C] [level L]      player NAME id ID (holding the cube)\n"
    "      put CODE [q Q] [sock N] [eth]        item ID (into the cube), or refused\n"
    "      transmute                            made N, then item ID CODE q Q sock N\n"
    "                                           for each item in the cube\n"
    "      close                                closed\n"
    "      check                                items N in one place, or a mismatch\n"
    "      a bad line answers \"error: WHY\"\n"
    "  DATADIR cube-soak --seed S --ops N\n"
    "      random cube contents, transmutations, closes, trade requests while the\n"
    "      cube holds items, saves and reloads against a model of the kit's\n"
    "      recipes (inputs taken only when an output was made, an output that\n"
    "      does not fit destroyed and counted); a JSON line with ops, made,\n"
    "      destroyed and mismatches\n";

// A normal item of the kit's code (seeds from n) made in the cursor mode, in
// the game's store; null for an unknown code.
Unit* CubeMakeItem(KGAMEDATA* game, const std::string& code, u32 n, i32 quality = 2, bool ethereal = false);
// Whether the game's item units outside sockets are exactly those the holders
// hold (null holders skipped); the two counts as text.
bool CubeItemsInOnePlace(KGAMEDATA* game, std::initializer_list<Unit*> holders, std::string* counts);

struct CubeSoakResult {
  u64 ops = 0;
  u64 made = 0;       // transmutations that made something
  u64 destroyed = 0;  // outputs without a place
  u64 mismatches = 0;
  std::string firstMismatch;
};
CubeSoakResult CubeSoak(u32 seed, u64 ops);

class PartySession;

// The cube probe: one player and his cube in an expansion game.
class CubeSession {
 public:
  CubeSession(u32 seed, i32 day, i32 weekday);
  ~CubeSession();
  CubeSession(const CubeSession&) = delete;
  CubeSession& operator=(const CubeSession&) = delete;
  // One line: its answer lines; false only for a line the probe cannot take.
  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);

 private:
  PartySession* m_session;
  std::string m_name;
  u32 m_made = 0;
};

}  // namespace vqsrv
