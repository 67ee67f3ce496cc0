/*
 * Shows 8-bit panel pictures and videos inside a renderer's frame, and plays cutscenes in a
 * blocking loop. SoftwarePanel keeps the decoded pixels and a 256-byte remap: opening fills or
 * prepares them, drawing advances a video when a frame is due and copies the pixels through the
 * remap, and closing releases them. A cutscene reads its movie from an open file, or from memory
 * when that file cannot be opened, starts its sound and then alternates between window messages
 * and frames. The remap must be rebuilt when the video's palette changes, or its indices would
 * pick wrong display colours.
 */
#include "media/VqVideoPlay.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KBmp.h"
#include "Tessel/KFile.h"
#include "media/VqCMPColor.h"
#include "media/VqGfx.h"
#include "media/VqSoundChannel.h"

namespace {

// Panel files are loose downloads or archive entries: a path, then a bare name.
constexpr u32 kPanelSearch = KFILE_SEARCH_PATH | KFILE_SEARCH_BARE_NAME;
constexpr u32 kHoldMs = 500;

// The line is passed as an argument, so a percent sign in it is not read as a format.
void ProgramLog(const char* line) { LogPrintf("%s", line); }

// Copies the file into out and frees the loader's block at once; out is untouched on failure.
bool LoadWhole(const char* name, std::vector<u8>* out) {
  void* data = nullptr;
  u32 size = 0;
  if (!name || !KFileLoadFileEx(nullptr, name, &data, &size, 0, kPanelSearch, nullptr)) return false;
  out->assign(static_cast<const u8*>(data), static_cast<const u8*>(data) + size);
  KFileFreeFile(data);
  return true;
}

// The movie's sound as a WAVE image the mixer's channel plays from memory.
struct MovieSound {
  // No destructor frees the channel, so a Start must be paired with a Stop while this object still
  // exists.
  std::vector<u8> image;
  SoundChannel* channel = nullptr;

  // Leaves channel null when there is no sound, the format is not supported or the mixer refuses
  // it; the movie then plays silently.
  void Start(const PlatVideoHandle* movie) {
    u32 rate = 0, channels = 0;
    const std::vector<i16>& pcm = PlatMovieSound(movie, &rate, &channels);
    if (pcm.empty()) return;
    if (rate != 22050 || (channels != 1 && channels != 2)) {
      LogPrintf("Video: sound of %u Hz, %u channels not played", rate, channels);
      return;
    }
    const u32 bytes = static_cast<u32>(pcm.size() * 2);
    // A 44-byte header precedes the samples. One second of stereo is 44100 samples or 88200 bytes,
    // so the image has 88244 bytes and the RIFF size field holds 88236.
    image.resize(44 + bytes);
    auto put32 = [this](u32 at, u32 v) { std::memcpy(&image[at], &v, 4); };
    auto put16 = [this](u32 at, u16 v) { std::memcpy(&image[at], &v, 2); };
    std::memcpy(&image[0], "RIFF", 4);
    put32(4, 36 + bytes);
    std::memcpy(&image[8], "WAVEfmt ", 8);
    put32(16, 16);
    // Format 1 is plain PCM; the fields after it give channels, rate, bytes per second, bytes per
    // sample frame and bits per sample.
    put16(20, 1);
    put16(22, static_cast<u16>(channels));
    put32(24, rate);
    put32(28, rate * channels * 2);
    put16(32, static_cast<u16>(channels * 2));
    put16(34, 16);
    std::memcpy(&image[36], "data", 4);
    put32(40, bytes);
    std::memcpy(&image[44], pcm.data(), bytes);
    channel = VqSoundChannelCreate(channels == 2 ? u32{SOUND_CHANNEL_STEREO} : 0u, 1);
    if (!channel) return;
    // A channel that cannot play is freed here, so a non-null channel means that playback was
    // started.
    if (!VqSoundChannelSetSample(channel, image.data(), static_cast<u32>(image.size())) ||
        !VqSoundChannelPlay(channel)) {
      VqSoundChannelFree(channel);
      channel = nullptr;
    }
  }
  // Does nothing without a channel, so it may follow a failed Start or an earlier Stop.
  void Stop() {
    if (!channel) return;
    VqSoundChannelStop(channel);
    VqSoundChannelFree(channel);
    channel = nullptr;
  }
};

}  // namespace

void VideoUseProgramLog() { PlatVideoSetLog(ProgramLog); }

PlatVideoHandle* VideoPanelOpen(const char* name) {
  // Set before opening, so that messages from the open itself reach the program's log.
  VideoUseProgramLog();
  std::vector<u8> bytes;
  if (!LoadWhole(name, &bytes)) {
    LogPrintf("Video: refused %s (cannot read the file)", name ? name : "?");
    return nullptr;
  }
  return PlatVideoOpen(name, bytes.data(), bytes.size());
}

// On failure pixels may already have been written to, while rgb is filled only on success.
bool VideoPictureLoad(const char* name, u8 pixels[VIDEO_PICTURE_BYTES], u8 rgb[768]) {
  std::vector<u8> bytes;
  if (!LoadWhole(name, &bytes) || bytes.empty()) return false;
  KBMPPALENTRY palette[256] = {};
  u32 w = 0, h = 0, bits = 0;
  // The decoder writes no more than the buffer holds, whatever the picture's size.
  const bool decoded = KBmpLoadImage(KBMP_TYPE_PCX, bytes.data(), static_cast<u32>(bytes.size()), palette, pixels,
                                     VIDEO_PICTURE_BYTES, &w, &h, &bits);
  if (!decoded || w != VIDEO_PICTURE_WIDTH || h != VIDEO_PICTURE_HEIGHT || bits != 8) return false;
  for (u32 i = 0; i < 256; ++i) {
    rgb[i * 3] = palette[i].red;
    rgb[i * 3 + 1] = palette[i].green;
    rgb[i * 3 + 2] = palette[i].blue;
  }
  return true;
}

void VideoBuildRemap(const u8 rgb[768], const PaletteEntry* display, u8 remap[256]) {
  for (u32 i = 0; i < 256; ++i)
    remap[i] = static_cast<u8>(VqCMPGetNearestColor(display, 256, rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]));
}

void VideoCopyRemapped(const u8* source, u32 sourcePitch, u32 columns, u32 rows, const u8 remap[256], u8* frame,
                       i32 width, i32 height, i32 x, i32 bottom) {
  if (!source || !frame) return;
  // bottom is the row just below the picture, so the top row can be negative.
  const i32 top = bottom - static_cast<i32>(rows);
  const i32 x0 = std::max(x, 0), x1 = std::min(x + static_cast<i32>(columns), width);
  const i32 y0 = std::max(top, 0), y1 = std::min(bottom, height);
  for (i32 y = y0; y < y1; ++y) {
    // Source rows count from the unclipped top. With 60 rows and bottom at 40, top is -20 and the
    // first visible frame row shows source row 20.
    const u8* in = source + static_cast<std::size_t>(y - top) * sourcePitch;
    u8* out = frame + static_cast<std::size_t>(y) * static_cast<u32>(width);
    for (i32 c = x0; c < x1; ++c) out[c] = remap[in[c - x]];
  }
}

u32 VideoMovieFlags(u32 mode) {
  switch (mode) {
    case 1: return 0x30800000u;
    case 2: return 0x10800000u;
    case 3: return 0x40800000u;
    default: return 0x00800000u;
  }
}

void VideoMoviePlace(u32 screenWidth, u32 screenHeight, u32 width, u32 height, u32* x, u32* y) {
  *x = screenWidth > width ? (screenWidth - width) >> 1 : 0;
  // A movie 318 wide on a 640 screen starts at 161, which is raised to 164.
  if (*x % 4) *x += 4 - *x % 4;
  *y = screenHeight > height ? (screenHeight - height) >> 1 : 0;
}

CutsceneResult VideoPlayCutscene(const char* name, u32 mode, void (*callback)(), u32 width, u32 height,
                                 const CutsceneHooks& hooks) {
  CutsceneResult result;
  // Returns before anything is opened, with played still false.
  if (hooks.minimized()) return result;
  VideoUseProgramLog();
  HKFILE file = nullptr;
  PlatFile* handle = nullptr;
  PlatVideoHandle* movie = nullptr;
  if (name && KFileOpenFileEx(nullptr, name, FileGetDirectAccess() ? 5 : 4, &file)) {
    // The file stays open for as long as the movie reads from it, and is closed here or after the
    // loop.
    handle = reinterpret_cast<PlatFile*>(file);
    movie = PlatMovieOpen(handle, VideoMovieFlags(mode), name);
  } else {
    // A packed archive entry cannot be read in place: it is read whole.
    std::vector<u8> bytes;
    if (!LoadWhole(name, &bytes)) {
      LogPrintf("Video: refused %s (no such file)", name ? name : "?");
      return result;
    }
    movie = PlatMovieOpenBytes(name, bytes.data(), bytes.size(), VideoMovieFlags(mode));
  }
  if (!movie) {
    if (handle) PlatFileClose(handle);
    return result;
  }
  result.played = true;
  u32 x = 0, y = 0;
  VideoMoviePlace(width, height, movie->width, movie->height, &x, &y);
  MovieSound sound;
  sound.Start(movie);
  const u32 deadline = PlatGetTickCount() + kHoldMs;
  bool finished = false, skip = false;
  // A pass handles one message or one frame. Messages come first, so input waiting in the queue is
  // taken before the next frame is decoded.
  for (;;) {
    // The signed difference survives the wrap of the tick counter: a tick of 0xFFFFFFF0 against a
    // deadline of 100 gives -116, still before it.
    if (finished && static_cast<i32>(PlatGetTickCount() - deadline) >= 0) break;
    if (hooks.minimized()) break;
    if (callback) callback();
    // Tested after the callback, which therefore runs once more after the key or button press.
    if (skip) break;
    PlatMsg msg{};
    if (PlatPeekMessage(&msg, true)) {
      switch (msg.message) {
        case PLAT_WM_QUIT:
          // A quit stops further frames but still waits for the deadline; a skip does not.
          finished = true;
          result.quit = true;
          break;
        case PLAT_WM_CHAR:
        case PLAT_WM_LBUTTONDOWN:
        case PLAT_WM_RBUTTONDOWN:
        case PLAT_WM_MBUTTONDOWN:
          skip = true;
          break;
        default:
          break;
      }
      PlatTranslateMessage(&msg);
      PlatDispatchMessage(&msg);
      continue;
    }
    if (finished || PlatMovieWait(movie)) {
      PlatSleep(1);
      continue;
    }
    // With no display open the movie stays at its current frame, while messages are still handled.
    if (!hooks.windowOpen()) {
      PlatSleep(1);
      continue;
    }
    PlatMovieDoFrame(movie);
    hooks.show(movie, x, y);
    result.frames = movie->frameNum;
    // The last frame is on the screen now, so the movie is not advanced again.
    if (movie->frameNum == movie->frames) {
      finished = true;
    } else {
      PlatMovieNextFrame(movie);
    }
  }
  LogPrintf("Video: cutscene %s ended at frame %u", name, result.frames);
  // Silences the output before the channel is stopped; the volume goes to full once movie and file
  // are closed.
  VqSoundSetMasterVolume(0);
  sound.Stop();
  PlatMovieClose(movie);
  if (handle) PlatFileClose(handle);
  VqSoundSetMasterVolume(255);
  return result;
}

void SoftwarePanel::Open(const char* name, VideoRecord* record, u8 kind, const PaletteEntry* palette) {
  if (!record) return;
  // The kind is set before loading, so it remains after a failure; the empty pixel buffer then
  // keeps Draw from copying.
  record->kind = kind;
  if (kind == 'p') {
    m_pixels.assign(VIDEO_PICTURE_BYTES, 0);
    u8 rgb[768];
    if (!VideoPictureLoad(name, m_pixels.data(), rgb)) {
      m_pixels.clear();
      return;
    }
    VideoBuildRemap(rgb, palette, m_remap);
  } else if (kind == 's' && !record->handle) {
    record->handle = VideoPanelOpen(name);
    if (!record->handle) return;
    m_pixels.assign(static_cast<std::size_t>(record->handle->width) * record->handle->height, 0);
    // Frames are decoded into m_pixels from here on, so it must not be resized while the video is
    // open.
    PlatVideoToBuffer(record->handle, 0, 0, record->handle->width, record->handle->height, m_pixels.data(), 0);
    // Nothing is drawn until the first palette has produced a remap.
    m_ready = false;
  }
}

void SoftwarePanel::Draw(const VideoRecord* record, const SoftwarePanelTarget& target, u32 rows, u32 columns) const {
  // Also catches the empty buffer left by a failed load or a close.
  if (m_pixels.size() < static_cast<std::size_t>(rows) * columns) return;
  VideoCopyRemapped(m_pixels.data(), columns, columns, rows, m_remap, target.frame, target.width, target.height,
                    record->x, record->y);
}

void SoftwarePanel::DrawFrame(VideoRecord* record, const SoftwarePanelTarget& target) {
  if (!record) return;
  if (record->kind == 'p') {
    if (!target.minimized) Draw(record, target, VIDEO_PICTURE_HEIGHT, VIDEO_PICTURE_WIDTH);
    return;
  }
  PlatVideoHandle* video = record->handle;
  if (record->kind != 's' || !video) return;
  const u32 rows = video->height, columns = video->width;
  // Zero means that a frame is due. Otherwise the previous picture is drawn again, since the
  // caller's frame may have been cleared.
  if (PlatVideoWait(video) == 0) {
    if (!target.windowOpen) return;
    // The remap is rebuilt before the frame that uses the new palette is decoded.
    if (video->newPalette) {
      VideoBuildRemap(video->palette, target.palette, m_remap);
      m_ready = true;
    }
    PlatVideoDoFrame(video);
    if (video->frameNum == video->frames) {
      // The last frame was shown by the call before; the video ends here.
      Close(record);
      return;
    }
    PlatVideoNextFrame(video);
  }
  if (!target.minimized && m_ready) Draw(record, target, rows, columns);
}

// The picture goes even without a record; a video handle is closed once and then set to null.
void SoftwarePanel::Close(VideoRecord* record) {
  m_pixels.clear();
  if (!record) return;
  if (record->kind == 's' && record->handle) {
    PlatVideoClose(record->handle);
    record->handle = nullptr;
  }
  if (m_clearsKind) record->kind = 0;
}
