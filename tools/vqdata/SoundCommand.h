// "vqdata wav": WAVE files from sound sources, spoiled on request, and the
// measurements of a WAVE file or of raw output recorded from the mixer.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

int WavCommand(const std::vector<std::string>& args);

}  // namespace vqdata
