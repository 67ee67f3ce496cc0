// One player in the town walks by 0x01 to random squares the movement's
// search reaches, over a harness peer; each walk is checked for its time, its
// end and the position history it leaves. A walk a town NPC stepped into and
// stopped is asked again from where it stopped, so its new path goes round
// the NPC; the last leg is checked.
#pragma once

#include <cstdio>
#include <string>

#include "Platform/PlatTypes.h"

namespace vqsrv {

struct WalkSoakResult {
  u64 targets = 0;  // walks to a square the search reaches
  u64 late = 0;     // arrived later than the path's frames + 2
  u64 wrong = 0;    // not on the square, or not standing in the town after
  u64 history = 0;  // a history entry too close to or too soon after the last
  u64 frames = 0;
  std::string first;  // the first fault, as text
};

// False with why when the player cannot be brought into the town. With a
// log: "mapseed S" (the seed of the game's act), then per counted walk
// "walk X Y to TX TY ended EX EY".
bool RunWalkSoak(u32 seed, u32 targets, WalkSoakResult* out, std::string* why, std::FILE* log = nullptr);

}  // namespace vqsrv
