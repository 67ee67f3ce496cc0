// Missiles of random kit rows flown one at a time from a player standing in
// the damage world's room: every frame's square is checked against a line
// model of the path's step, and where each missile ends against its range,
// the model's first blocked square and the edge of the rooms.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

namespace vqsrv {

struct MissileSoakResult {
  u64 count = 0;     // missiles flown
  u64 offLine = 0;   // a frame more than one square from the model
  u64 wrongEnd = 0;  // ended elsewhere than the model says
  u64 frames = 0;
  std::string first;  // the first fault, as text
};

// False with why when no missile could be made at all.
bool RunMissileSoak(u32 seed, u32 count, MissileSoakResult* out, std::string* why);

}  // namespace vqsrv
