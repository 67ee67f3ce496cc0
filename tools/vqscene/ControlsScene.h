// The controls scene: a picture, a framed panel, six buttons, a scroll bar
// driving a progress bar, an animated image and a one-shot timer on the
// window library's menu loop, printing what their callbacks hear.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

namespace vqscene {

// Runs over the sample data opened in the current folder until the window
// closes or after frames frames (0: no limit); out, when not empty, gets the
// last frame as a PNG. The program's exit status.
int RunControlsScene(u32 frames, u32 resolutionId, const std::string& out);

// The last frame as the renderer reads it back, as a PNG; 0, or 1 with a line
// on standard error.
int SaveLastFrame(const std::string& out);

}  // namespace vqscene
