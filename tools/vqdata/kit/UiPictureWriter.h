// Drawn interface pictures of the sample data kit: panels with their rims,
// sunk slots and cell grids, globes, rings, bevelled buttons and small marks,
// from the drawing lines of a data/gfx/ui source whose shape is "picture".
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "kit/CelWriter.h"

namespace vqdata {

struct UiPictureOp {
  std::string name;
  std::vector<i32> n;
  std::string text;      // mark: the mark's name; words: the words
  std::vector<u32> only;  // the frames it is drawn on (empty: every frame)
};

struct UiPicture {
  u32 sheetWidth = 0, sheetHeight = 0;  // a sheet: every frame a window into one picture
  std::vector<std::pair<i32, i32>> windows;  // per frame; set flags in `windowed`
  std::vector<u8> windowed;
  std::vector<std::string> marks;  // per frame, cycling; "none" draws nothing
  std::vector<u32> ramps;          // the marks' ramps, spread evenly over the frames
  bool rampsCycle = false;         // "ramps each": one a frame, cycling
  std::vector<UiPictureOp> ops;
  std::vector<u32> only;  // the frames the next ops are drawn on
};

// Takes one source line when it is a drawing line: true and nothing else when
// it is and is well formed; false with `why` set when it is malformed; false
// with `why` empty when it is no drawing line.
bool UiPictureLine(const std::vector<std::string>& words, UiPicture* picture, std::string* why);
// The frames of a picture of `frames` frames of w x h, or false with the
// reason; `looks` are the frames' button looks (raised, sunk or flat).
bool UiPictureFrames(const UiPicture& picture, u32 w, u32 h, u32 frames, const std::vector<std::string>& looks,
                     std::vector<CelFrameImage>* out, std::string* why);

}  // namespace vqdata
