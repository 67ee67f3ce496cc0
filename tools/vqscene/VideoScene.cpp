#include "tools/vqscene/VideoScene.h"

#include <string>

#include "Corbel/Src/Support.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatVideo.h"
#include "media/VqGfx.h"

namespace vqscene {

namespace {

// Far past any frame's due time, so each scene frame brings exactly one picture.
constexpr u64 kFrameStepMs = 1000;

ArchiveRecord* gVideos = nullptr;
VideoRecord gVideo{nullptr, 0, 0, 0};
bool gOpened = false;
u64 gStart = 0;

}  // namespace

bool StartVideoScene(std::string* why) {
  gVideos = ArchiveOpen("vqvideo.yaq", 0, nullptr, 1000);
  if (!gVideos) {
    *why = "cannot open vqvideo.yaq";
    return false;
  }
  PlatTestClockEnable(true);
  gStart = PlatTestClockNow();
  return true;
}

void StopVideoScene() {
  if (gOpened) VideoClose(&gVideo);
  gOpened = false;
  PlatTestClockEnable(false);
  if (gVideos) ArchiveClose(gVideos);
  gVideos = nullptr;
}

void DrawVideoScene(const std::string& file, u32 frame, i32 width, i32 height) {
  PlatTestClockAdvanceTo(gStart + frame * kFrameStepMs);
  if (!gOpened) {
    // x is the left edge and y the bottom row of the 468 x 60 panel.
    gVideo = VideoRecord{nullptr, 0, (width - 468) / 2, height / 2 + 30};
    VideoOpen(file.c_str(), &gVideo, 's');
    gOpened = true;
  }
  VideoDrawFrame(&gVideo);
}

void DrawDebugTextScene(i32 width, i32 height) {
  (void)height;
  DebugPrintf(10, 20, "%s", "ab\ncd");
  DebugPrintf(width - 4, 60, "%s", "AB");   // B starts past the edge
  DebugPrintf(width - 6, 80, "%s", "AB");   // B starts at the edge
  DebugPrintf(-5, 100, "%s", "xyz");        // x lies left of the frame
  DebugPrintf(0, 120, "%s", "a\xC8z~#");    // a byte outside the font
  DebugPrintf(1, 140, "%d", 42);
  DebugPrintf(20, 160, "%s", "The quick brown fox 0123456789 !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
  DebugPrintf(0, 200, "%s", std::string(700, 'x').c_str());  // cut where the print stops
}

}  // namespace vqscene
