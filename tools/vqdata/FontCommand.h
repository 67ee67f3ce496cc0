// "vqdata font" and "vqdata vxd": the window library's fonts and the sound
// start-up's driver files, with the spoiled forms the loaders' tests use.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

int FontCommand(const std::vector<std::string>& args);
int VxdCommand(const std::vector<std::string>& args);

}  // namespace vqdata
