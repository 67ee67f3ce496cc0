// Item requests from anywhere: the bytes are cut into client messages
// 0x16-0x2A, 0x60 and 0x63 (of their own length or any other) naming the
// items of a player who holds kit items (worn, stored, belted, a tome and its
// scrolls, a socketed helm with a gem, the cube, a cursor item, and a corpse
// holding more), with game frames and the corpse's take-back between them.
// After each step every item is in one place; nothing halts or leaks.
//
// Input: ten bytes a step: the kind, the length, then four fields of two.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataHost.h"
#include "ItemScript.h"
#include "VqCommon/ITEMS/ItemRules.h"
#include "VqCommon/ITEMS/ItemsData.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/ITEMS/ItemMode.h"
#include "VqGame/UNIT/SUnit.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr size_t kStep = 10;
constexpr size_t kMaxSteps = 48;
constexpr uint8_t kIds[] = {0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22,
                            0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x60, 0x63};
// Each id's own length.
uint32_t OwnLength(uint8_t id) {
  switch (id) {
    case 0x60: return 1;
    case 0x1C: return 3;
    case 0x17: case 0x19: case 0x22: case 0x24: case 0x63: return 5;
    case 0x16: case 0x20: case 0x26: return 13;
    case 0x18: case 0x1F: return 17;
    default: return 9;
  }
}

std::string Hex(const std::vector<uint8_t>& m) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : m) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// The answer's first line, as the session gives it.
std::string Run(vqsrv::ItemsSession& s, const std::string& line) {
  std::vector<std::string> out;
  std::string why;
  s.Run(line, &out, &why);
  return out.empty() ? std::string() : out[0];
}

// A new item of the code: its id, 0 when refused.
uint32_t Create(vqsrv::ItemsSession& s, const char* code) {
  const std::string line = Run(s, std::string("create ") + code + " quality 2");
  return line.rfind("item ", 0) == 0 ? static_cast<uint32_t>(std::stoul(line.substr(5))) : 0;
}

// A new item of the code picked up by the player (onto the cursor when
// asked): its id.
uint32_t Pick(vqsrv::ItemsSession& s, const char* code, bool cursor) {
  const uint32_t id = Create(s, code);
  if (!id) return 0;
  if (Unit* it = SUnitFindUnit(s.World().Game(), UNIT_ITEM, id)) ITEMSDataSetFlags(it, ITEMFLAG_IDENTIFIED, 1);
  Run(s, "ground " + std::to_string(id));
  Run(s, "pick " + std::to_string(id) + (cursor ? " cursor" : ""));
  return id;
}

// The player and his items; every item id of the game.
std::vector<uint32_t> Holder(vqsrv::ItemsSession& s) {
  Run(s, "player 0");
  KGAMEDATA* game = s.World().Game();
  // What his corpse takes first: a worn cap and the cursor ring.
  Pick(s, "cap", false);
  Pick(s, "rin", true);
  Run(s, "corpse");
  for (const char* code : {"cap", "dag", "tbk", "tsc", "tsc", "box", "amu"}) Pick(s, code, false);
  for (int pos = 0; pos < 3; ++pos) {
    const uint32_t potion = Pick(s, "hp1", true);
    Run(s, "belt " + std::to_string(potion) + " " + std::to_string(pos));
  }
  if (const uint32_t helm = Pick(s, "hlm", true)) {
    Run(s, "autoplace " + std::to_string(helm) + " 0");
    if (Unit* h = SUnitFindUnit(game, UNIT_ITEM, helm)) {
      ITEMSDataSetFlags(h, ITEMFLAG_SOCKETED, 1);
      ITEMSSetSocketCount(h, 2);
    }
    const uint32_t gem = Pick(s, "gms", true);
    Run(s, "socket " + std::to_string(gem) + " " + std::to_string(helm));
  }
  Pick(s, "hp1", true);
  std::vector<uint32_t> ids;
  Unit** table = SUnitGetTable(game, UNIT_ITEM);
  for (uint32_t b = 0; b < GAME_UNIT_BUCKETS; ++b)
    for (Unit* u = table[b]; u; u = u->pHashNext) ids.push_back(u->dwUnitId);
  return ids;
}

// A field: mostly an item of the game, else a small number (cells, pages,
// locations, positions), a missing id or anything.
uint32_t Field(const std::vector<uint32_t>& ids, uint8_t a, uint8_t b) {
  if (a < 144 && !ids.empty()) return ids[b % ids.size()];
  if (a < 224) return b % 16;
  if (a < 240) return 0x7FFFFF00u + b;
  return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(b) << 16 | static_cast<uint32_t>(a ^ b) << 8 | b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("item_messages");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kStep || size > kStep * kMaxSteps) return 0;
  vqsrv::ItemsSession session;
  const std::vector<uint32_t> ids = Holder(session);
  KGAMEDATA* game = session.World().Game();
  for (size_t at = 0; at + kStep <= size; at += kStep) {
    const uint8_t* b = data + at;
    if (b[0] >= 0xF8) {
      Run(session, b[0] == 0xFF ? std::string("takeback") : "frames " + std::to_string(1 + b[1] % 4));
    } else {
      const uint8_t id = kIds[b[0] % sizeof(kIds)];
      std::vector<uint8_t> m{id};
      for (int f = 0; f < 4; ++f) {
        // A pick-up names the unit type first: mostly an item's.
        const uint32_t v = id == 0x16 && f == 0 && b[2] < 192 ? UNIT_ITEM : Field(ids, b[2 + 2 * f], b[3 + 2 * f]);
        for (int i = 0; i < 4; ++i) m.push_back(static_cast<uint8_t>(v >> (8 * i)));
      }
      // Mostly its own length, else any from 1 to 20.
      m.resize(b[1] < 0xD0 ? OwnLength(id) : 1 + b[1] % 20);
      const std::string answer = Run(session, "msg " + Hex(m));
      FuzzCheck(answer.rfind("result ", 0) == 0);
    }
    Unit* player = SUnitFindUnit(game, UNIT_PLAYER, 1);
    FuzzCheck(player != nullptr);
    const std::string bad = vqsrv::ItemModeCheckHolder(game, player);
    if (!bad.empty()) std::fprintf(stderr, "item_messages: step %zu: %s\n", at / kStep, bad.c_str());
    FuzzCheck(bad.empty());
  }
  return 0;
}
