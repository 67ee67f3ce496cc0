// "vqdata video": the kit's moving test card as a video file, and what a
// video file holds frame by frame.
#pragma once

#include <string>
#include <vector>

namespace vqdata {

int VideoCommand(const std::vector<std::string>& args);

}  // namespace vqdata
