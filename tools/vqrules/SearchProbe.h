// The unit search soak: random units of every type, mode and size in a 3 x 3
// block of rooms on level 21 and in one on the town level 1, and random
// searches, distances and line tests over them, each set against a brute
// force model over the units of the rooms the search covers.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct FindSoakOptions {
  u32 seed = 1;
  i32 layouts = 100;
  bool check = false;
};

// Runs the soak; the dump gets one line per layout. Without check a
// disagreement is only counted in the last line. False with the reason when a
// check fails or the rooms cannot be built. Needs the data tables loaded.
bool FindSoak(const FindSoakOptions& o, std::string* dump, std::string* why);

// "DATADIR find-soak --seed S --layouts N [--check] [--dump F]": the exit
// status of the subcommand.
int FindSoakCommand(const std::string& dir, const std::vector<std::string>& args);

}  // namespace vqrules
