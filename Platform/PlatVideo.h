// The video layer: Ogg files holding one Theora picture stream and at most one
// Vorbis sound stream. Two faces over one decoder: the panel video (small
// looping-free clips drawn into a buffer the caller owns) and the movie
// (full-screen clips copied into a locked surface, with sound).
//
// Frame n is due at the open's tick + n frame durations (PlatGetTickCount, so
// the test clock drives it). Nothing is dropped or skipped: a late frame is
// decoded at the next wait. Damage in the middle of a file ends the video at
// the last frame that decoded whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct PlatFile;
struct PlatVideoState;

// An open video. The fields are read by the callers; the layer writes them.
struct PlatVideoHandle {
  u32 width = 0;       // picture size; a movie opened with PLAT_MOVIE_DOUBLE_ROWS reports twice the rows
  u32 height = 0;
  u32 frames = 0;      // frames in the file (or up to the damage once it is found)
  u32 frameNum = 0;    // frames decoded so far: k + 1 after frame k's do-frame
  u32 newPalette = 0;  // set while the next do-frame brings a new palette (only the first one does)
  u8 palette[768] = {};  // 256 red, green, blue triplets
  PlatVideoState* state = nullptr;
};

// To-buffer flag: the panel buffer takes 16-bit 5-5-5 pixels instead of palette indexes.
inline constexpr u32 PLAT_VIDEO_BUFFER_555 = 0x80000000u;

// Movie open flags: bit 0x10000000 doubles the rows; the other bits copy 1:1.
inline constexpr u32 PLAT_MOVIE_DOUBLE_ROWS = 0x10000000u;

// Movie copy formats (the copy flags' low byte).
enum : u32 {
  PLAT_MOVIE_COPY_24 = 1,   // blue, green, red bytes
  PLAT_MOVIE_COPY_32 = 2,   // blue, green, red, 0 bytes (a little-endian 0x00RRGGBB word)
  PLAT_MOVIE_COPY_565 = 3,  // 16-bit 5-6-5
  PLAT_MOVIE_COPY_555 = 4,  // 16-bit 5-5-5
};

// Where the layer's log lines go (the debugger output by default).
using PlatVideoLogSink = void (*)(const char* line);
void PlatVideoSetLog(PlatVideoLogSink sink);

// ---- the panel face ----------------------------------------------------------------------

// Opens a video from its bytes (copied); `name` is for the log. Null when the
// bytes are no such stream, logged "Video: refused NAME (WHY)".
PlatVideoHandle* PlatVideoOpen(const char* name, const u8* bytes, std::size_t size);
// Opens a video file by its host path.
PlatVideoHandle* PlatVideoOpenPath(const char* hostPath);
// Where do-frame writes: the picture at (left, top) of a buffer of `rows` rows of
// `pitch` bytes; the picture is clipped to the buffer. Flags: PLAT_VIDEO_BUFFER_555
// or 0 (8-bit palette indexes).
void PlatVideoToBuffer(PlatVideoHandle* video, u32 left, u32 top, u32 pitch, u32 rows, void* buffer, u32 flags);
// 0 when the next frame is due, 1 while it is not (or none is left).
u32 PlatVideoWait(PlatVideoHandle* video);
// Decodes the current frame (once) into the buffer given to PlatVideoToBuffer.
void PlatVideoDoFrame(PlatVideoHandle* video);
// Moves to the next frame (nothing after the last).
void PlatVideoNextFrame(PlatVideoHandle* video);
void PlatVideoClose(PlatVideoHandle* video);

// ---- the movie face ----------------------------------------------------------------------

// Opens a movie from a file's current position (an archive entry read in place
// ends at its last page). Null, logged, when it is no such stream.
PlatVideoHandle* PlatMovieOpen(PlatFile* file, u32 flags, const char* name);
// The same from the file's bytes (a packed archive entry, read whole).
PlatVideoHandle* PlatMovieOpenBytes(const char* name, const u8* bytes, std::size_t size, u32 flags);
u32 PlatMovieWait(PlatVideoHandle* movie);
void PlatMovieDoFrame(PlatVideoHandle* movie);
// Copies the last decoded picture at (x, y) into a surface of `rows` rows of
// `pitch` bytes in the format of the flags' low byte, clipped to the surface.
void PlatMovieCopyToBuffer(PlatVideoHandle* movie, void* dest, u32 pitch, u32 rows, u32 x, u32 y, u32 flags);
void PlatMovieNextFrame(PlatVideoHandle* movie);
void PlatMovieClose(PlatVideoHandle* movie);
// The movie's sound as 16-bit interleaved samples (empty without a sound
// stream), decoded at the open; the rate and channel count.
const std::vector<i16>& PlatMovieSound(const PlatVideoHandle* movie, u32* rate, u32* channels);

// ---- colour ------------------------------------------------------------------------------

// The fixed 8-bit palette: 0-215 a 6 x 6 x 6 cube of 0, 51 ... 255 (red slowest),
// 216-255 greys from black to white.
void PlatVideoFixedPalette(u8 rgb[768]);
// One BT.601 limited-range Y'CbCr sample as red, green, blue.
void PlatVideoYCbCrToRgb(u8 y, u8 cb, u8 cr, u8* r, u8* g, u8* b);
// The fixed palette's nearest entry to a colour.
u8 PlatVideoNearestIndex(u8 r, u8 g, u8 b);
