// Cel sources of the sample data (data/gfx/cel/NAME.txt) and their ".vc6"
// images; see data/README.md for the lines.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

// The walker figure's parts, as its pixels belong to them.
enum WalkerPart : u8 {
  kWalkerNone,
  kWalkerLegLeft,
  kWalkerLegRight,
  kWalkerArm,
  kWalkerBodyShade,
  kWalkerBodyLit,
  kWalkerHead,
  kWalkerMarker,
};

// The walker's facing (radians counter-clockwise from screen right) and the
// motion of one frame.
struct WalkerPose {
  double angle = 0;
  double legReach = 0;     // the feet's reach along the facing, in widths
  bool alternate = false;  // the right foot's reach mirrors the left's
  double armReach = 0;     // the hands' reach against the feet's; no arms when 0
  double lift = 0;         // body and head raised, in pixels
  double lean = 0;         // body and head moved along the facing, in pixels
  double limb = 1.6;       // the legs' and arms' half thickness, in pixels
  double head = 0.14;      // the head's radius, in widths
  double marker = 0.35;    // the marker's radius, in head radii
  double markerAt = 0.45;  // its middle from the head's along the facing, in head radii
  double markerUp = 0.22;  // and up the screen for a facing away, in head radii
};

// The part of every pixel of a width x height frame, top row first: a capsule
// body lit on its facing side, a head with a marker towards the facing, legs
// from the body to the frame's foot and arms at the body's sides. Head and
// body keep apart and the marker stays inside the head.
std::vector<u8> WalkerParts(u32 width, u32 height, const WalkerPose& pose);

struct CelSource {
  u32 directions = 1, frames = 1;
  u32 width = 0, height = 0;
  i32 offsetX = 0, offsetY = 0;
  u32 flip = 0;
  u32 extra = 0;
  std::string shape;           // arrow, stripes, fill, pixels
  u32 fill = 0;                // fill colour
  std::vector<std::vector<u8>> rows;  // pixels: top row first
  // Set by the kit's own figures: the frame of a sector (top row first) in
  // place of the shape.
  std::function<std::vector<u8>(u32 sector, u32 frame)> paint;
};

bool ParseCelSource(const std::string& text, CelSource* out, std::string* error);
// The frame of file direction slot (sector) s, frame f, top row first.
std::vector<u8> CelSourcePixels(const CelSource& source, u32 sector, u32 frame);
// The flattened image of every direction and frame.
std::vector<u8> BuildCel(const CelSource& source);
// One frame of a hand-built cel: palette indices, top row first; the frame's
// bottom row lands offsetY rows below the drawing point, its left column
// offsetX right of it.
struct CelFrameImage {
  u32 width = 1, height = 1;
  i32 offsetX = 0, offsetY = 0;
  std::vector<u8> pixels;
};
// A cel of one direction whose frames may differ in size.
std::vector<u8> BuildCelFromFrames(const std::vector<CelFrameImage>& frames);

// Broken images for tests: "short" cuts the file to 10 bytes, "offset" moves the first frame past the end,
// "rowends" makes the first frame one row taller than its row ends, "dirs33"
// announces 33 directions, "order" swaps the first frames of directions 0
// and 1 in the frame table (direction offsets that fall).
bool BreakCel(const std::string& how, std::vector<u8>* image);

}  // namespace vqdata
