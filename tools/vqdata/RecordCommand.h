// "vqdata record": a recording for the game's message recorder from an input
// script.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

int RecordCommand(const std::vector<std::string>& args);

}  // namespace vqdata
