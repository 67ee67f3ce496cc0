// The frames of the kit's unit graphics, for the tests that compare them:
// every frame of a file by file direction, its 32-byte header and its runs.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace kitframes {

// An animation file's frames as the decoder gives them; none when it does not decode.
std::vector<std::string> AnimationFrames(const std::vector<u8>& file, const char* name);
// A cel file's frames as the cel reader holds them.
std::vector<std::string> CelFrames(std::vector<u8> image);

}  // namespace kitframes
