// The entry scene: edit boxes, text boxes, a list and an account list on the
// window library's menu loop, printing what changes.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

namespace vqscene {

// Over the sample data opened in the current folder, until the window closes
// or after frames frames (0: no limit); out gets the last frame as a PNG.
int RunEntryScene(u32 frames, const std::string& out);

}  // namespace vqscene
