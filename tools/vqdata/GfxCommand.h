// "vqdata cel" and "vqdata tile": make, list and render cel and tile files.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

int CelCommand(const std::vector<std::string>& args);
int TileCommand(const std::vector<std::string>& args);

}  // namespace vqdata
