// The animation soak: players, monsters, objects and missiles change modes
// and advance their animations tick by tick from one seed, and the dump
// records every tick's modes, frames, events and sequence positions, so that
// two runs of one seed can be compared byte for byte.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct AnimSoakOptions {
  u32 seed = 1;
  i32 units = 200;
  i32 ticks = 500;
};
// The dump text; false with the reason when a check of the run fails. Needs
// the data tables loaded.
bool AnimSoak(const AnimSoakOptions& o, std::string* dump, std::string* why);

// "DATADIR anim-soak [--seed S] [--units N] [--ticks T] [--dump FILE]": the
// exit status of the subcommand.
int AnimSoakCommand(const std::string& dir, const std::vector<std::string>& args);

}  // namespace vqrules
