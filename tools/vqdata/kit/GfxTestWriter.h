// The renderers' test graphics in the sample data: the cels of data/gfx/cel
// and the tiles of data/gfx/tile/test.txt, packed below DATA\GLOBAL\GFXTEST;
// and the overlays' pictures of data/gfx/overlay below DATA\GLOBAL\OVERLAY.
#pragma once

#include <filesystem>
#include <string>

namespace vqdata {

class Kit;

// The archive folder of the test graphics.
inline constexpr const char* kGfxTestFolder = "DATA\\GLOBAL\\GFXTEST\\";

// gfx/cel/NAME.txt -> NAME.vc6, gfx/overlay/NAME.txt -> OVERLAY\NAME.vc6 and
// .vcc, gfx/object/cel/NAME.txt -> OBJECTS\TT\CC\NAME.vc6 and .vcc, and
// gfx/tile/test.txt -> test.zi1 (coloured for act 1's palette) in
// vqdata.yaq.
bool AddGfxTest(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
