// vqscene compare: whether a GPU frame agrees with the GDI frame of the same
// scene once each GPU pixel takes the nearest colour of the scene's palette.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqscene {

struct CompareMask {
  i32 left, top, width, height;
};

struct CompareResult {
  u64 differing = 0, compared = 0;
  u32 left = 0, top = 0, right = 0, bottom = 0;  // the box of the differing pixels
  bool agrees = false;
  std::vector<u8> diff;  // the differing pixels red over a dimmed GPU frame
};

// The rule on two RGB frames of width x height and a palette of 256 RGB
// triples: a pixel differs when its nearest-palette colour and the GDI
// pixel differ by more than 16 in a channel; at most 0.5 % may.
// A pixel whose byte in `pixelMask` (width x height, may be empty) is not 0 is
// masked as well.
CompareResult CompareFrames(const std::vector<u8>& gpu, const std::vector<u8>& gdi, u32 width, u32 height,
                            const u8 palette[768], const std::vector<CompareMask>& masks,
                            const std::vector<u8>& pixelMask = {});
// "N of M pixels differ (S %) within (l, t) - (r, b)".
std::string CompareLine(const CompareResult& r);
// The command line after "compare"; the exit status.
int RunCompare(int argc, char** argv);

}  // namespace vqscene
