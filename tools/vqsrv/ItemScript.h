// One game's items driven by text commands (one answer each; a few answer
// several lines), and the soak that re-makes random items from their records
// and from their creation records. The tests and the fuzz target share it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "UnitScript.h"

struct ClientRecord;
struct KGAMEDATA;
struct Unit;

namespace vqsrv {

struct ItemGameKind {
  u8 difficulty = 0;
  bool classic = false;
  bool ladder = false;
};

// An item code as text, its padding dropped.
std::string ItemCodeText(u32 code);
// The item's line: "item ID CODE q Q file F pre A,B,C suf A,B,C auto N sock
// N eth 0|1 ident 0|1 dur D/M qty N gold N".
std::string ItemLine(Unit* item);
// The same from "CODE" on (what two makings of one item share).
std::string ItemLineBody(Unit* item);
// An item code's text, its padding blanks left out.
std::string ItemCodeText(u32 code);
// The game-creation flags of a kind.
u32 ItemGameFlags(const ItemGameKind& kind);

// The "items" commands over a world of their own.
class ItemsSession {
 public:
  explicit ItemsSession(const ItemGameKind& kind = {});
  ~ItemsSession();
  ItemsSession(const ItemsSession&) = delete;
  ItemsSession& operator=(const ItemsSession&) = delete;

  // One command: its answer lines (a bad line answers "error: WHY"); true.
  bool Run(const std::string& line, std::vector<std::string>* out, std::string* why);
  UnitWorld& World() { return m_world; }
  // The item-mode commands on the player (their "drop ID" even for an id
  // naming nothing); false for any other command.
  bool RunItemMode(const std::vector<std::string>& words, std::vector<std::string>* out);

 private:
  // The belt, stack, use, socket, durability and skill commands; false when
  // the answer line is already written.
  bool RunItemUse(const std::vector<std::string>& words, const std::vector<u32>& n, i32* done, BOOL* flag,
                  std::vector<std::string>* out);
  Unit* Player();
  std::vector<std::string> Sent();

  UnitWorld m_world;
  ClientRecord* m_client = nullptr;
  u32 m_playerId = 0;
  u32 m_corpseId = 0;  // the player's last corpse
};

// "" when every item the player holds is in one place agreeing with its
// mode, page, node page and body location, and no ground item is held;
// otherwise what is wrong.
std::string ItemModeCheckHolder(KGAMEDATA* game, Unit* player);
// "at MODE page P x X y Y loc L flags 0xF cmd 0xC".
std::string ItemModeWhere(Unit* item);

// The soaks' random numbers (a 64-bit linear congruential generator).
struct ItemSoakRandom {
  u64 s;
  u32 Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<u32>(s >> 33);
  }
  u32 Below(u32 n) { return n ? Next() % n : 0; }
};

struct ItemModeSoakResult {
  u64 ops = 0;
  u64 refused = 0;
  u64 mismatches = 0;
  std::string firstMismatch;
};

// ops random item-mode commands of a player holding kit items (with missing
// ids, wrong modes and ids of other kinds); after each: every item in one
// place (ItemModeCheckHolder), the player's strength, dexterity and maximum
// life as his base values and applied items give them, and a refusal
// changing nothing. `lead`: commands run first, in place of random ones;
// `onSent`: after each command, the "s2c HEX" lines his client was sent,
// with the game as they left it. `messages`: each command that a client
// message asks for goes as that message through the dispatcher, and a
// nonzero result must change nothing.
using ItemModeSoakSent = std::function<void(KGAMEDATA* game, const std::vector<std::string>& sent)>;
ItemModeSoakResult ItemModeSoak(u32 seed, u64 ops, const std::vector<std::string>* lead = nullptr,
                                const ItemModeSoakSent& onSent = {}, bool messages = false);
// The client message (as hex) that asks for the item-mode command; "" for a
// command no message asks for.
std::string ItemModeCommandMessage(const std::vector<std::string>& words, i32 x, i32 y);

struct ItemSoakResult {
  u64 count = 0;
  u64 mismatches = 0;
  u64 qualities[10] = {};
  std::string firstMismatch;
};

// count random items over every row, qualities 0-9, formats 2 and 101, with
// and without kept seeds and restore; each compared with its re-making from
// its record and from its creation record.
ItemSoakResult ItemSoak(u32 seed, u64 count);

}  // namespace vqsrv
