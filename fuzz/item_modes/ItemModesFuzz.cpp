// Item-mode commands from anywhere: the bytes choose the operations of a
// player holding kit items and the ids, cells, pages and locations they
// name; after each, every item is in one place, the player's stats are what
// his base and applied items give, and a refusal changed nothing. Nothing
// halts or leaks.
//
// Input: five bytes an operation: the operation, then four argument bytes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "DataHost.h"
#include "ItemScript.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"

namespace {

constexpr size_t kMaxOps = 64;

// An id: mostly one of the kit items (the soak makes them from 1 up), else
// one naming nothing or anything.
std::string Id(uint8_t a, uint8_t b) {
  if (a < 224) return std::to_string(a % 112);
  if (a < 240) return std::to_string(0x7FFFFF00u + b);
  return std::to_string((static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(b) << 8) | b);
}
std::string Small(uint8_t v, int low, int high) { return std::to_string(low + v % (high - low + 1)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("item_modes");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5 || size > 5 * kMaxOps) return 0;
  static const char* const kOps[] = {"pick", "drop", "place", "autoplace", "take", "swap", "cube", "equip",
                                     "inhand", "unequip", "swapeq", "swaphand", "switch"};
  std::vector<std::string> lines;
  for (size_t at = 0; at + 5 <= size; at += 5) {
    const uint8_t* b = data + at;
    const std::string op = kOps[b[0] % (sizeof(kOps) / sizeof(kOps[0]))];
    std::string line = op;
    if (op == "pick") line += " " + Id(b[1], b[2]) + (b[3] & 1 ? " cursor" : "");
    else if (op == "drop" || op == "take") line += " " + Id(b[1], b[2]);
    else if (op == "place") line += " " + Id(b[1], b[2]) + " " + Small(b[3], -1, 10) + " " + Small(b[4], -1, 8) + " " + Small(b[4] >> 4, 0, 5);
    else if (op == "autoplace") line += " " + Id(b[1], b[2]) + " " + Small(b[3], 0, 5);
    else if (op == "swap") line += " " + Id(b[1], 0) + " " + Id(b[2], 0) + " " + Small(b[3], -1, 10) + " " + Small(b[4], -1, 8);
    else if (op == "cube") line += " " + Id(b[1], 0) + " " + Id(b[2], 0);
    else if (op == "unequip") line += " " + Small(b[1], 0, 13);
    else if (op != "switch") line += " " + Id(b[1], b[2]) + " " + Small(b[3], 0, 13);
    lines.push_back(line);
  }
  const vqsrv::ItemModeSoakResult r = vqsrv::ItemModeSoak(1, lines.size(), &lines);
  if (r.mismatches) std::fprintf(stderr, "item_modes: %s\n", r.firstMismatch.c_str());
  FuzzCheck(r.mismatches == 0);
  return 0;
}
