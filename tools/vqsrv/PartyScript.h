// One game's players in town with their clients, driven by text commands:
// client messages sent through the dispatcher with every message any client
// got printed back, and the parties, relations, trades and gold they leave.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "UnitScript.h"

struct ClientRecord;
struct Unit;

namespace vqsrv {

inline constexpr char kPartyUsage[] =
    "  DATADIR party [--seed S]\n"
    "      commands on standard input over one game (test clock), one answer each:\n"
    "      player NAME [level L] [gold G] [out] [item CODE]...   unit 0 ID\n"
    "                                       (in town unless out)\n"
    "      msg NAME HEX                     result R, then \"s2c NAME HEX\" per\n"
    "                                       message any client got\n"
    "      frames N, wait MS                ok\n"
    "      show NAME                        player NAME party P gold G trade T items N\n"
    "      relation A B                     flags F state S\n"
    "      gold NAME N                      a pile picked up: gold NAME G per player\n"
    "      count                            items N gold G\n"
    "      a bad line answers \"error: WHY\"\n"
    "  DATADIR trade-soak --seed S --ops N [--dump FILE]\n"
    "      random requests, accepts, offers, withdrawals, gold offers, item actions,\n"
    "      drops, deaths, leaves and saves mid-trade by 2-4 players; after every\n"
    "      step the items (code, seed, quality) and gold of the game equal the\n"
    "      start; a JSON line with ops, exchanges, resets and mismatches\n";

// A normal item of the kit's code (seeded from n) in the holder's grid, or
// null when the code is unknown or the grid is full.
Unit* PartyGiveItem(KGAMEDATA* game, Unit* holder, const std::string& code, u32 n);

class PartySession {
 public:
  // createFlags: the game's kind (classic by default).
  explicit PartySession(u32 seed = kUnitGameSeed, u32 createFlags = 0);
  ~PartySession();
  PartySession(const PartySession&) = delete;
  PartySession& operator=(const PartySession&) = delete;

  // One command: its answer lines; true (a bad line answers "error: WHY").
  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);
  UnitWorld& World() { return m_world; }
  Unit* Find(const std::string& name);
  // A player with his client; null when none could be made.
  Unit* MakePlayer(const std::string& name, i32 level, i32 gold, bool inTown, const std::vector<std::string>& items,
                   i32 playerClass = 0);
  // The message sent as the player's client's; the dispatcher's result.
  i32 Send(Unit* player, const std::vector<u8>& message);
  // What every client got since the last call, as "s2c NAME HEX".
  std::vector<std::string> Received();
  void Frames(i32 n);
  // A stored item of the page (the pick chooses which) moved to the other
  // page through the cursor as the item handlers move it, asking the trade
  // first; back where it was when the other page has no room.
  void MoveItem(Unit* player, u8 from, u8 to, u32 pick = 0);
  std::vector<std::string> Names() const;

 private:
  struct Seat {
    std::string name;
    u32 id;
    ClientRecord* client;
  };
  UnitWorld m_world;
  std::vector<Seat> m_seats;
  u32 m_square = 0;
  u32 m_nextClient = 2;
  u32 m_made = 0;
};

// The game's items (code, seed and quality, but the copies a trade shows the
// partner) and the players' gold, as one text to compare.
std::string PartyHoldings(PartySession& session);

struct TradeSoakResult {
  u64 ops = 0;
  u64 exchanges = 0;  // trades that finished
  u64 resets = 0;     // trades that ended or were reset without finishing
  u64 mismatches = 0;
  std::string firstMismatch;
  std::string log;  // one line per step
};
TradeSoakResult PartyTradeSoak(u32 seed, u64 ops);

}  // namespace vqsrv
