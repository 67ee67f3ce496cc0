// Driver files for the sound start-up's version checks: a linear executable
// ("MZ", then "LE" at the offset in 0x3C) whose version resource holds a
// version block with the fixed file information of major.minor.0.build.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

// how: "" a sound file, "norsrc" a version resource of length 0, "lepast" the
// "LE" offset past the end of the file.
std::vector<u8> BuildVxd(u32 major, u32 minor, u32 build, const std::string& how = "");

}  // namespace vqdata
