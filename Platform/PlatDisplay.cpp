// Presentation. The 8-bit frame goes through a 256-entry table into 32-bit
// pixels, which SDL stretches onto the window's surface. The headless backend
// keeps the frame and draws nothing.
#include "Platform/PlatDisplay.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "Platform/PlatError.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPng.h"
#include "Platform/PlatWindowLocal.h"

namespace {

struct DumpSettings {
  std::string folder;
  u32 every = 1;
  u32 limit = 100;
  u32 written = 0;
  bool byFrame = false;  // dumped as frames end, not as they are presented
};

// A value that does not parse ends the run with its name, as a broken input
// script does: a recording cut to a default nobody asked for misleads.
u32 EnvNumber(const char* name, u32 fallback) {
  // Unset and empty both give the fallback.
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  errno = 0;
  unsigned long long n = std::strtoull(v, &end, 10);
  // strtoull skips leading spaces and accepts a sign, so the first character must itself be a
  // digit: "-1" is refused instead of wrapping to a huge number. *end catches "12x", and the last
  // two tests catch values past 32 bits such as 4294967296.
  if (*v < '0' || *v > '9' || *end != 0 || errno == ERANGE || n > 0xFFFFFFFFull) {
    std::fprintf(stderr, "%s: \"%s\" is not a whole number from 0 to 4294967295\n", name, v);
    std::exit(1);
  }
  return static_cast<u32>(n);
}

// State shared by the presenting and reading functions, guarded by mutex. The last frame has one
// of three forms: indices in last with palette (rgbFrame false), a reader still to be called
// (rgbFrame true, reader set), or pixels kept in rgb after a detach (rgbFrame true, reader null).
struct DisplayState {
  std::mutex mutex;
  std::vector<u8> last;  // palette indices, rows packed
  PlatDisplayReadRgb reader = nullptr;  // a GPU frame: read on demand
  bool rgbFrame = false;                 // the last frame is RGB (reader or rgb)
  std::vector<u8> rgb;                   // a GPU frame read and kept
  PlatPaletteEntry palette[256]{};
  u32 width = 0, height = 0;
  u32 frames = 0;
  u32 ended = 0;  // frames the program ended (PlatDisplayFrameEnded)
  std::vector<u32> converted;
  DumpSettings dump;
  bool dumpRead = false;
};

DisplayState& State() {
  // Never freed, so calls made while static objects are being destroyed still find it valid.
  static DisplayState* s = new DisplayState;
  return *s;
}

// The caller holds s.mutex. The environment is read once, until PlatDisplayReset clears dumpRead;
// the fresh DumpSettings then also puts the count of written files back to 0.
void ReadDumpSettings(DisplayState& s) {
  if (s.dumpRead) return;
  s.dumpRead = true;
  const char* folder = std::getenv("VQ_FRAME_DUMP");
  s.dump = DumpSettings{};
  s.dump.folder = folder ? folder : "";
  s.dump.every = EnvNumber("VQ_FRAME_DUMP_EVERY", 1);
  // Dump takes a remainder by this value, so it must not be 0.
  if (s.dump.every == 0) s.dump.every = 1;
  s.dump.limit = EnvNumber("VQ_FRAME_DUMP_LIMIT", 100);
  s.dump.byFrame = EnvNumber("VQ_FRAME_DUMP_FRAMES", 0) != 0;
}

// The caller holds s.mutex, so a reader called from here must not call back into the functions
// that lock it. Its result counts only at the exact size: a 640 x 480 frame needs 921600 bytes.
bool ToRgb(const DisplayState& s, std::vector<u8>* rgb) {
  if (s.rgbFrame) {
    if (s.reader) return s.reader(rgb) && rgb->size() == static_cast<std::size_t>(s.width) * s.height * 3;
    *rgb = s.rgb;
    return true;
  }
  rgb->resize(static_cast<std::size_t>(s.width) * s.height * 3);
  u8* o = rgb->data();
  for (u8 i : s.last) {
    *o++ = s.palette[i].red;
    *o++ = s.palette[i].green;
    *o++ = s.palette[i].blue;
  }
  return true;
}

// The picture last presented as frame `number`.
void Dump(DisplayState& s, u32 number) {
  // Numbers start at 1, so with every = 3 the frames 1, 4 and 7 are written. The limit counts
  // files, not frames.
  if (s.dump.folder.empty() || s.dump.written >= s.dump.limit || (number - 1) % s.dump.every != 0) return;
  PlatMakeDirs(s.dump.folder.c_str());
  char name[32];
  // The longest name is 7 characters, 10 digits, 4 characters and the ending zero: 22 of the 32
  // bytes.
  std::snprintf(name, sizeof(name), "/frame-%06u.png", number);
  std::vector<u8> rgb;
  if (ToRgb(s, &rgb) && PlatWritePng((s.dump.folder + name).c_str(), rgb.data(), s.width, s.height, s.width * 3)) {
    ++s.dump.written;
  } else {
    std::fprintf(stderr, "frame dump: cannot write %s%s\n", s.dump.folder.c_str(), name);
    s.dump.written = s.dump.limit;  // one message, not one a frame
  }
}

// Draws the frame stored in s, so last, the size and the palette must be set before the call.
bool ShowOnSdl(DisplayState& s, SDL_Window* window) {
  SDL_Surface* target = SDL_GetWindowSurface(window);
  if (!target) return false;
  u32 table[256];
  // Packs an entry as 0x00RRGGBB, the layout of SDL_PIXELFORMAT_RGB888: red 255, green 128, blue 0
  // gives 0xFF8000.
  for (int i = 0; i < 256; ++i)
    table[i] = static_cast<u32>(s.palette[i].red) << 16 | static_cast<u32>(s.palette[i].green) << 8 | s.palette[i].blue;
  s.converted.resize(static_cast<std::size_t>(s.width) * s.height);
  PlatDisplayConvert(s.last.data(), s.width, s.height, s.width, table, s.converted.data(), s.width);
  // The surface borrows the pixels of converted, which must not be resized before SDL_FreeSurface.
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(s.converted.data(), static_cast<int>(s.width),
                                                          static_cast<int>(s.height), 32,
                                                          static_cast<int>(s.width * 4), SDL_PIXELFORMAT_RGB888);
  if (!frame) return false;
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
  int rc = (target->w == frame->w && target->h == frame->h) ? SDL_BlitSurface(frame, nullptr, target, nullptr)
                                                            : SDL_BlitScaled(frame, nullptr, target, nullptr);
  SDL_FreeSurface(frame);
  return rc == 0 && SDL_UpdateWindowSurface(window) == 0;
}

}  // namespace

namespace {

void ConvertPlain(const u8* pixels, u32 width, u32 height, u32 pitch, const u32* table, u32* out, u32 outPitch) {
  for (u32 y = 0; y < height; ++y) {
    const u8* __restrict src = pixels + static_cast<std::size_t>(y) * pitch;
    u32* __restrict dst = out + static_cast<std::size_t>(y) * outPitch;
    u32 x = 0;
    // Four pixels a pass, then one at a time: a width of 10 takes two passes and 2 single pixels.
    for (; x + 4 <= width; x += 4) {
      dst[x] = table[src[x]];
      dst[x + 1] = table[src[x + 1]];
      dst[x + 2] = table[src[x + 2]];
      dst[x + 3] = table[src[x + 3]];
    }
    for (; x < width; ++x) dst[x] = table[src[x]];
  }
}

// Two pixels a lookup: a table of every pair of indices, made again only when
// the palette changes (each thread keeps its own).
struct PairTable {
  u32 source[256] = {};
  std::vector<u64> pairs;
};

// The result belongs to the calling thread, and its contents change when that thread next passes
// another palette.
const u64* PairsOf(const u32* table) {
  thread_local PairTable cache;
  // The empty test is needed on a thread's first call: a table of all zeros equals the initial
  // source, and the comparison alone would return a table that was never filled.
  if (cache.pairs.empty() || std::memcmp(cache.source, table, sizeof(cache.source)) != 0) {
    std::memcpy(cache.source, table, sizeof(cache.source));
    cache.pairs.resize(65536);
    // The low byte of the index is the left pixel, and its colour takes the low half, which a
    // little-endian machine stores first. Bytes 5, 9 load as 0x0905: table[5] lands in the low
    // half and table[9] in the high half.
    for (u32 hi = 0; hi < 256; ++hi)
      for (u32 lo = 0; lo < 256; ++lo) cache.pairs[hi << 8 | lo] = table[lo] | static_cast<u64>(table[hi]) << 32;
  }
  return cache.pairs.data();
}

void ConvertPairs(const u8* pixels, u32 width, u32 height, u32 pitch, const u32* table, u32* out, u32 outPitch) {
  const u64* pairs = PairsOf(table);
  for (u32 y = 0; y < height; ++y) {
    const u8* __restrict src = pixels + static_cast<std::size_t>(y) * pitch;
    u32* __restrict dst = out + static_cast<std::size_t>(y) * outPitch;
    u32 x = 0;
    // Eight indices load as one 64-bit value and split into four pairs, lowest first, which is
    // pixel order on a little-endian machine. memcpy lets both rows start at any alignment. A
    // width of 20 takes two passes and 4 single pixels.
    for (; x + 8 <= width; x += 8) {
      u64 s;
      std::memcpy(&s, src + x, 8);
      u64 p[4] = {pairs[s & 0xFFFF], pairs[(s >> 16) & 0xFFFF], pairs[(s >> 32) & 0xFFFF], pairs[s >> 48]};
      std::memcpy(dst + x, p, sizeof(p));
    }
    for (; x < width; ++x) dst[x] = table[src[x]];
  }
}

}  // namespace

void PlatDisplayConvert(const u8* pixels, u32 width, u32 height, u32 pitch, const u32 table[256], u32* out,
                        u32 outPitch) {
  // Small frames do not pay for the pair table.
  if (static_cast<u64>(width) * height < 65536) {
    // 256 x 255 (65280 pixels) comes here; 256 x 256 takes the pair table, whose building alone
    // fills 65536 entries.
    ConvertPlain(pixels, width, height, pitch, table, out, outPitch);
  } else {
    ConvertPairs(pixels, width, height, pitch, table, out, outPitch);
  }
}

namespace platdisplay {

// Called ahead of the first present, this makes a malformed setting end the run here and not at
// the first frame.
void ReadSettings() {
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  ReadDumpSettings(s);
}

}  // namespace platdisplay

bool PlatDisplayPresent(PlatHwnd window, const u8* pixels, u32 width, u32 height, u32 pitch,
                        const PlatPaletteEntry palette[256]) {
  // The side limit also keeps the byte counts within an int: 8192 x 8192 x 4 is 268435456.
  if (!pixels || !palette || width == 0 || height == 0 || width > 8192 || height > 8192 || pitch < width) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  PlatRect client;
  if (!PlatGetClientRect(window, &client)) return false;
  SDL_Window* sdl = platwin::SdlWindowOf(window);
  platwin::NoteFrameSize(sdl, width, height);
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  ReadDumpSettings(s);
  s.width = width;
  s.height = height;
  s.last.resize(static_cast<std::size_t>(width) * height);
  // Rows are packed while copied: a pitch of 644 with a width of 640 drops 4 bytes a row.
  for (u32 y = 0; y < height; ++y)
    std::memcpy(s.last.data() + static_cast<std::size_t>(y) * width, pixels + static_cast<std::size_t>(y) * pitch,
                width);
  std::memcpy(s.palette, palette, sizeof(s.palette));
  // Forgets a GPU frame's reader, so a later PlatDisplayDetachRgb for it leaves this frame alone.
  s.rgbFrame = false;
  s.reader = nullptr;
  ++s.frames;
  // Dumped before it is shown, so a frame that has no SDL window or fails to draw is still
  // written.
  if (!s.dump.byFrame) Dump(s, s.frames);
  if (!sdl) return true;
  // Off the drawing thread the result is false, although the frame is already stored and counted.
  return platwin::IsDrawThreadOf(window) && ShowOnSdl(s, sdl);
}

bool PlatDisplayPresentRgb(PlatHwnd window, u32 width, u32 height, PlatDisplayReadRgb read) {
  PlatRect client;
  if (!read || width == 0 || height == 0 || width > 8192 || height > 8192) {
    PlatSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!PlatGetClientRect(window, &client)) return false;
  platwin::NoteFrameSize(platwin::SdlWindowOf(window), width, height);
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  ReadDumpSettings(s);
  s.width = width;
  s.height = height;
  // Drops the pixels of earlier frames; until a detach, the reader is the only source of this one.
  s.last.clear();
  s.rgb.clear();
  s.rgbFrame = true;
  s.reader = read;
  ++s.frames;
  if (!s.dump.byFrame) Dump(s, s.frames);
  return true;
}

// Only draws: the stored frame, the frame count and the dump are not touched, and no lock is
// taken.
bool PlatDisplayShowRgb(PlatHwnd window, const u8* rgb, u32 width, u32 height) {
  if (!rgb || width == 0 || height == 0 || width > 8192 || height > 8192) return false;
  SDL_Window* sdl = platwin::SdlWindowOf(window);
  if (!sdl || !platwin::IsDrawThreadOf(window)) return false;
  SDL_Surface* target = SDL_GetWindowSurface(sdl);
  if (!target) return false;
  SDL_Surface* frame =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<u8*>(rgb), static_cast<int>(width), static_cast<int>(height), 24,
                                         static_cast<int>(width * 3), SDL_PIXELFORMAT_RGB24);
  if (!frame) return false;
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
  const int rc = (target->w == frame->w && target->h == frame->h) ? SDL_BlitSurface(frame, nullptr, target, nullptr)
                                                                  : SDL_BlitScaled(frame, nullptr, target, nullptr);
  SDL_FreeSurface(frame);
  return rc == 0 && SDL_UpdateWindowSurface(sdl) == 0;
}

void PlatDisplayFrameEnded() {
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  ReadDumpSettings(s);
  // Frames ended before the first present are not numbered, as there is no picture to write yet.
  if (!s.dump.byFrame || s.frames == 0) return;
  ++s.ended;
  // Two frames ended with no present between them write the same picture under two numbers.
  Dump(s, s.ended);
}

void PlatDisplayDetachRgb(PlatDisplayReadRgb read) {
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A reader that is no longer the current one has nothing to save: its frame was replaced or
  // already read.
  if (!s.rgbFrame || s.reader != read) return;
  // A failed read or a wrong size leaves a black frame of the full size, so ToRgb can hand out rgb
  // unchecked once the reader is gone.
  std::vector<u8> rgb;
  if (read(&rgb) && rgb.size() == static_cast<std::size_t>(s.width) * s.height * 3)
    s.rgb = std::move(rgb);
  else
    s.rgb.assign(static_cast<std::size_t>(s.width) * s.height * 3, 0);
  s.reader = nullptr;
}

bool PlatDisplayLastPresented(std::vector<u8>* rgb, u32* width, u32* height) {
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!rgb || s.frames == 0) return false;
  // On failure *rgb may already have been changed by the reader; width and height have not.
  if (!ToRgb(s, rgb)) return false;
  if (width) *width = s.width;
  if (height) *height = s.height;
  return true;
}

bool PlatDisplayLastPresentedView(const u8** pixels, const PlatPaletteEntry** palette, u32* width, u32* height) {
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A GPU frame has no indices or palette to point at.
  if (!pixels || !palette || s.frames == 0 || s.rgbFrame) return false;
  *pixels = s.last.data();
  *palette = s.palette;
  if (width) *width = s.width;
  if (height) *height = s.height;
  return true;
}

u32 PlatDisplayFrameCount() {
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.frames;
}

void PlatDisplayReset() {
  DisplayState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.last.clear();
  s.rgb.clear();
  s.rgbFrame = false;
  s.reader = nullptr;
  s.width = s.height = 0;
  s.frames = 0;
  s.ended = 0;
  // The next present reads the environment again. The palette is left as it was: with frames at 0
  // no reader reaches it, and an indexed present overwrites it.
  s.dumpRead = false;
}

namespace {
// Atomic and outside DisplayState, so the depth is read and set without the display's mutex.
std::atomic<u32> gHeadlessDepth{32};
}  // namespace

u32 PlatDisplayDesktopBitsPerPixel() {
  if (PlatLayerIsHeadless()) return gHeadlessDepth.load();
  // Finding the display starts SDL's video when nothing has yet.
  PlatLayerFindDisplay(nullptr);
  SDL_DisplayMode mode{};
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0) return 0;
  // Counts colour bits, not storage: SDL_PIXELFORMAT_RGB888 takes 4 bytes a pixel but gives 24.
  return SDL_BITSPERPIXEL(mode.format);
}

void PlatDisplaySetHeadlessBitsPerPixel(u32 bits) { gHeadlessDepth = bits; }
