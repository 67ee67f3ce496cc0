// "vqdata pal": builds an act's "pal.pl2" from a palette source and checks one.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

int PalCommand(const std::vector<std::string>& args);

}  // namespace vqdata
