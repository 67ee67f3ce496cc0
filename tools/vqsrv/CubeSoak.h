// The cube soak: random cube contents from the kit recipes' inputs and other
// items, transmutations by the player's messages, closes, trade requests
// while the cube holds items, saves and reloads, each step checked against a
// model of the kit's recipes.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

namespace vqsrv {

inline constexpr char kCubeSoakUsage[] =
    "  DATADIR cube-soak --seed S --ops N\n"
    "      random cube contents, transmutations, closes, trade requests while the\n"
    "      cube holds items, saves and reloads against a model of the kit's\n"
    "      recipes (inputs taken only when an output was made, an output that\n"
    "      does not fit destroyed and counted); a JSON line with ops, made,\n"
    "      destroyed and mismatches\n";

struct CubeSoakResult {
  u64 ops = 0;
  u64 made = 0;       // transmutations that made something
  u64 destroyed = 0;  // outputs without a place
  u64 mismatches = 0;
  std::string firstMismatch;
};
CubeSoakResult CubeSoak(u32 seed, u64 ops);

}  // namespace vqsrv
