// The video and debug text scenes of vqscene: a panel video played frame by
// frame on the test clock, and the renderer's debug text at its edges.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

namespace vqscene {

// Opens vqvideo.yaq of the data folder (loose files stand in for its files)
// and puts the program on the test clock; false with the reason.
bool StartVideoScene(std::string* why);
void StopVideoScene();

// Scene frame f of panel video `file`, centred in the frame: the video is
// opened at frame 0 and each frame brings its next picture (frame f shows
// picture f; past the video's end nothing is drawn).
void DrawVideoScene(const std::string& file, u32 frame, i32 width, i32 height);

// The debug text's edge cases, one a row: a line feed, texts reaching the
// right edge, starting left of the frame, bytes outside the font, a number
// through the format and a text longer than the print takes.
void DrawDebugTextScene(i32 width, i32 height);

}  // namespace vqscene
