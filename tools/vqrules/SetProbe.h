// The set soak: set items put on, taken off, broken, mended and swapped on a
// player, each step followed by the calls an equip code makes, and with
// --check the set bookkeeping checked after every step against its rules and
// against a fresh player given copies of the worn items at once.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqrules {

struct SetSoakOptions {
  u32 seed = 1;
  i32 ops = 1000;
  bool check = false;
};
// False with the step and the reason when a check fails. Needs the data
// tables loaded.
bool SetSoak(const SetSoakOptions& o, std::string* why);
// "DATADIR set-soak [--seed S] [--ops N] [--check]": the exit status.
int SetSoakCommand(const std::string& dir, const std::vector<std::string>& args);

}  // namespace vqrules
