// Random items made as the item generator makes them: base rows, qualities
// 1-9 with fitting affixes, hi-quality, rare, unique and set rows, sockets
// filled with gems or a rune word's runes, ethereal items, format versions 0
// and 100. Shared by the item-gen subcommand and the price probes; it needs
// the data tables loaded.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct Unit;

namespace vqrules {

// The probes' own seeded generator, so that the items do not depend on the
// game's roll.
struct GenRng {
  u64 state;
  explicit GenRng(u32 seed) : state(0x2545F4914F6CDD1Dull ^ (static_cast<u64>(seed) << 17 | seed)) {}
  u32 Next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<u32>(state >> 32);
  }
  u32 Below(u32 n) { return n ? Next() % n : 0; }
  bool Chance(u32 in) { return Below(in) == 0; }
};

// The units a run makes, from one pool (null: the client's global pool),
// freed together: inventories first, as they unlink the items they hold.
class GenItems {
 public:
  explicit GenItems(PoolSystem* pool) : m_pool(pool) {}
  GenItems(const GenItems&) = delete;
  GenItems& operator=(const GenItems&) = delete;
  ~GenItems() { Clear(); }
  // A plain item of the row, identified, level 1, unit id counting from 1.
  Unit* New(i32 row);
  void Clear();
  PoolSystem* Pool() const { return m_pool; }

 private:
  PoolSystem* m_pool;
  std::vector<Unit*> m_units;
  u32 m_nextId = 1;
};

struct ItemGenOptions {
  i32 version = -1;  // the item format version; -1 picks 0 or 100 per item
};

// One random item with its stats and socketed items; never null.
Unit* ItemGenMake(GenItems& items, GenRng& r, const ItemGenOptions& o);

// The item's lines: its code, quality, version, level, flags, rows and every
// stat of its totals, then each socketed item's lines indented.
std::string ItemGenDescribe(Unit* item);

// vqrules DATADIR item-gen ...; the exit status.
int ItemGenCommand(const std::string& dir, const std::vector<std::string>& args);

}  // namespace vqrules
