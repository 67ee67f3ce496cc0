// One game's town vendors driven by text commands: players made with gold,
// kit NPCs, talks, and every dealing sent as the client's message through
// the dispatcher with its 0x2A answer read back; and the soak that trades at
// random against a model of gold and stock. The tests and the fuzz target
// share it.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "UnitScript.h"

struct ClientRecord;
struct Unit;

namespace vqsrv {

inline constexpr char kNpcUsage[] =
    "  DATADIR npc [--difficulty D] [--classic]\n"
    "      commands on standard input over one game (test clock, seed 1234), one\n"
    "      answer each; NPCs stand in the first act's town:\n"
    "      player CLASS [level L] [gold G] [stash S]   unit 0 ID (the current player)\n"
    "      npc CLASS                        unit 1 ID (a kit NPC, its store linked)\n"
    "      talk NPC                         ok (the current talk ended first)\n"
    "      open NPC [gamble]                store N, then \"item ID CODE q Q page P x X\n"
    "                                       y Y price P lvl L\" per item announced\n"
    "      buy NPC ITEM [fill] [gamble], sell NPC ITEM, repair NPC ITEM|all,\n"
    "      identify NPC, identbought ITEM, action NPC A ARG, hire NPC NAME,\n"
    "      resurrect NPC\n"
    "                                       each sent as its client message:\n"
    "                                       result KIND R ID GOLD per answer | none\n"
    "      gold                             gold G stash S\n"
    "      leave town|game, wait MS         ok\n"
    "      proxy CLASS                      proxy CLASS built B pending P tick T stock N\n"
    "      a bad line answers \"error: WHY\"\n"
    "  DATADIR store-soak --seed S --ops N\n"
    "      random opens, buys (fill, gamble), sells, repairs, identifies and town\n"
    "      leaves by two players at the kit's vendors against a model of gold and\n"
    "      stock; a JSON line with ops, refused, bought, sold, repaired and\n"
    "      mismatches\n";

struct NpcGameKind {
  u8 difficulty = 0;
  bool classic = false;
};

// One 0x2A answer as the client got it.
struct NpcResult {
  u8 kind, result;
  u32 id, gold;
};

class NpcSession {
 public:
  explicit NpcSession(const NpcGameKind& kind = {});
  ~NpcSession();
  NpcSession(const NpcSession&) = delete;
  NpcSession& operator=(const NpcSession&) = delete;

  // One command: its answer lines (a bad line answers "error: WHY"); true.
  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);
  UnitWorld& World() { return m_world; }
  // The current player, null before one is made.
  Unit* Player();
  // Sends a client message of the current player through the dispatcher,
  // runs the item announcements of the NPCs and players, and gives the 0x2A
  // answers; the dispatcher's result into *dispatched.
  std::vector<NpcResult> Send(const std::vector<u8>& message, i32* dispatched);
  // The store items the current player's client was announced since the
  // last call (ids, in order).
  std::vector<u32> Announced() const { return m_announced; }
  // Makes a player of the class with the level and gold; its id (0: none).
  u32 MakePlayer(i32 cls, i32 level, i32 gold, i32 stash);
  // Makes a kit NPC in the town next to the current player; its id (0: none).
  u32 MakeNpc(i32 cls);
  // Ends the current talk and starts one with the NPC; false when it did not.
  bool Talk(u32 npcId);
  // Leaves the town (and comes back) or the game.
  void LeaveTown();
  void LeaveGame();
  // The players' ids, the current one last.
  std::vector<u32> Players() const;
  void UsePlayer(u32 id);

 private:
  struct Seat {
    u32 id;
    ClientRecord* client;
  };
  void Announce();
  std::vector<NpcResult> Take();
  Seat* Current();

  UnitWorld m_world;
  std::vector<Seat> m_seats;
  std::vector<u32> m_npcs;
  std::vector<u32> m_announced;
  u32 m_square = 0;
  u32 m_nextClient = 2;
};

// "" when every store item lies in one store and in no player's hands and
// no player's gold is negative; otherwise what is wrong.
std::string NpcCheckStores(NpcSession& session);

struct NpcSoakResult {
  u64 ops = 0;
  u64 refused = 0;
  u64 bought = 0, sold = 0, repaired = 0;  // answers of each kind
  u64 mismatches = 0;
  std::string firstMismatch;
};

// Random opens, buys (fill, gamble), sells, repairs, identifies and town
// leaves by two players at the kit's vendors; each answer checked against
// the gold and stock it must leave.
NpcSoakResult NpcStoreSoak(u32 seed, u64 ops);

}  // namespace vqsrv
