// The front end's own pictures in the sample data: the launch background
// (a 1024 x 768 picture in 12 frames of 256 x 256, four to a row, top row
// first) and the mouse pointer, drawn by the kit in act 1's colours.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

inline constexpr const char* kLaunchBackgroundFile = "DATA\\GLOBAL\\UI\\Launch\\Background.vc6";
inline constexpr const char* kPointerFile = "DATA\\GLOBAL\\UI\\Cursor\\Pointer.vc6";

// Each frame's bottom row lands at the drawing point (offset 0, 0).
std::vector<u8> BuildLaunchBackground();
// One 32 x 32 frame whose tip (top left pixel) lands at the drawing point.
std::vector<u8> BuildPointer();

// Both cels into vqdata.yaq.
bool AddUiGraphics(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
