// What the four renderers' video slots share: the panel's files and pictures
// read through the archives, and the cutscene loop, which owns the thread's
// message pump until the movie ends or is skipped. Each renderer brings its
// own way of showing a frame.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"
#include "Platform/PlatVideo.h"

struct PaletteEntry;
struct VideoRecord;

// The panel picture's size: 468 x 60 at 8 bits.
inline constexpr u32 VIDEO_PICTURE_WIDTH = 468;
inline constexpr u32 VIDEO_PICTURE_HEIGHT = 60;
inline constexpr u32 VIDEO_PICTURE_BYTES = VIDEO_PICTURE_WIDTH * VIDEO_PICTURE_HEIGHT;

// Sends the video layer's log lines to the program's log.
void VideoUseProgramLog();

// Opens a panel video through the archives (or a loose file); null, logged,
// when it cannot be read or is no video.
PlatVideoHandle* VideoPanelOpen(const char* name);

// Loads a 468 x 60 8-bit PCX picture into pixels (468 bytes a row) and its
// palette (red, green, blue triplets); false for any other file.
bool VideoPictureLoad(const char* name, u8 pixels[VIDEO_PICTURE_BYTES], u8 rgb[768]);

// For each of a video's 256 colours the nearest entry of the display palette.
void VideoBuildRemap(const u8 rgb[768], const PaletteEntry* display, u8 remap[256]);

// Copies rows x columns 8-bit pixels (sourcePitch apart) through a remap into
// an 8-bit frame of width x height at (x, bottom - rows), clipped to the frame.
void VideoCopyRemapped(const u8* source, u32 sourcePitch, u32 columns, u32 rows, const u8 remap[256], u8* frame,
                       i32 width, i32 height, i32 x, i32 bottom);

// The open flags of a scaling mode: 1, 2, 3 and any other.
u32 VideoMovieFlags(u32 mode);

// A movie's place on the screen: centred, x raised to a multiple of 4; a
// movie larger than the screen sits at its edge.
void VideoMoviePlace(u32 screenWidth, u32 screenHeight, u32 width, u32 height, u32* x, u32* y);

// How a renderer takes part in the cutscene loop.
struct CutsceneHooks {
  // True while the window is minimised (the loop ends).
  bool (*minimized)();
  // True while a display is open; frames are decoded only then.
  bool (*windowOpen)();
  // Copies the decoded frame at (x, y) onto the screen; false when the
  // surface could not be locked (the frame is skipped, the movie goes on).
  bool (*show)(PlatVideoHandle* movie, u32 x, u32 y);
};

struct CutsceneResult {
  bool played = false;  // a movie opened
  bool quit = false;    // a quit message came
  u32 frames = 0;       // frames shown
};

// Plays a movie on a screen of width x height: from its file through the
// archives, centred (x raised to a multiple of 4), to its last frame but not
// before 500 ms after the start, or until a key or button press, a quit
// message or a minimise. Logs "Video: cutscene NAME ended at frame F".
CutsceneResult VideoPlayCutscene(const char* name, u32 mode, void (*callback)(), u32 width, u32 height,
                                 const CutsceneHooks& hooks);

// Where a software renderer's panel is drawn this frame.
struct SoftwarePanelTarget {
  bool minimized = false;
  bool windowOpen = false;
  u8* frame = nullptr;  // 8-bit, width bytes a row; null outside a frame
  i32 width = 0, height = 0;
  const PaletteEntry* palette = nullptr;  // the display's 256 colours
};

// The 8-bit renderers' panel: one decoded picture and its remap to the
// display palette, copied into the frame through the remap and clipped to it.
class SoftwarePanel {
 public:
  // clearsKind: closing forgets the record's kind as well.
  explicit SoftwarePanel(bool clearsKind) : m_clearsKind(clearsKind) {}
  void Open(const char* name, VideoRecord* record, u8 kind, const PaletteEntry* palette);
  void DrawFrame(VideoRecord* record, const SoftwarePanelTarget& target);
  // Frees the picture and closes the video.
  void Close(VideoRecord* record);
  bool HasPicture() const { return !m_pixels.empty(); }

 private:
  void Draw(const VideoRecord* record, const SoftwarePanelTarget& target, u32 rows, u32 columns) const;
  std::vector<u8> m_pixels;
  u8 m_remap[256] = {};
  bool m_ready = false;
  bool m_clearsKind;
};
