// "vqdata cel", "vqdata vcc" and "vqdata tile": make, list and render cel,
// animation and tile files.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

int CelCommand(const std::vector<std::string>& args);
int VccCommand(const std::vector<std::string>& args);
int TileCommand(const std::vector<std::string>& args);
// "vqdata cof": make, list and pack composite animation files.
int CofCommand(const std::vector<std::string>& args);

}  // namespace vqdata
