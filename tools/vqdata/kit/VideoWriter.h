// Videos of the kit: a moving test card encoded as Ogg with a Theora picture
// stream and, on request, a Vorbis tone. Each frame carries its own number as
// a band of black and white cells along its top, so a decoded frame tells
// which one it is on every renderer.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

struct VideoCard {
  u32 width = 468;
  u32 height = 60;
  u32 frames = 25;
  u32 fps = 25;
  u32 toneHz = 0;  // 0: no sound stream
};

// Cells of the number band: bit i of the frame number (least first) is cell i,
// white when set.
inline constexpr u32 kVideoBandCells = 12;
// The band's height in rows for a picture of that height.
u32 VideoBandRows(u32 height);

// The test card's picture of frame `index` as red, green, blue bytes.
std::vector<u8> VideoCardPicture(const VideoCard& card, u32 index);
// Reads the band of a picture (3 bytes a pixel, `stride` bytes a row):
// the frame number, or -1 when a cell is neither black nor white.
int VideoBandNumber(const u8* rgb, u32 width, u32 height, u32 stride);

// The encoded file; false with the reason.
bool BuildVideo(const VideoCard& card, std::vector<u8>* file, std::string* why);

// The kit's videos: the intro, the act introductions, the logos and the menu
// panels; the broken sets "video-truncated" and "video-notogg" spoil the intro.
bool AddVideos(Kit& kit, std::string* error);

}  // namespace vqdata
