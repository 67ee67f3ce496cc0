// Animation files (".vcc"): a header with the file offset of each direction,
// and per direction a bit stream of frame headers, cells of 4 x 4 pixels with
// colour entries of four colours, and pixel codes. Decoding turns directions
// into the frames of a cel file (32-byte header, runs, 3 spare bytes).
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct SpriteHeader;

inline constexpr u8 VCC_SIGNATURE = 0x74;
inline constexpr u32 VCC_HEADER_SIZE = 15;
// The decoder's storage; a direction beyond one of these is refused.
inline constexpr u32 VCC_MAX_FRAMES = 256;
inline constexpr u32 VCC_MAX_CANVAS = 120000;  // pixels of a direction's box
inline constexpr u32 VCC_MAX_CELLS = 5625;
inline constexpr u32 VCC_MAX_ENTRIES = 65536;
// The most one decode hands out.
inline constexpr u32 VCC_MAX_OUTPUT = 64u << 20;
// Field widths selected by the 4-bit width codes.
inline constexpr u8 VCC_FIELD_WIDTHS[16] = {0, 1, 2, 4, 6, 8, 10, 12, 14, 16, 20, 24, 26, 28, 30, 32};

enum : u32 {
  VCC_EQUAL_CELLS = 0x2,  // compression flag: the equal-cells stream is present
  VCC_RAW_PIXELS = 0x1,   // compression flag: the encoding-type and raw-pixel streams are present
};

// The order of the width codes and of a frame's fields.
enum : u32 {
  VCC_FIELD_VARIABLE0,
  VCC_FIELD_WIDTH,
  VCC_FIELD_HEIGHT,
  VCC_FIELD_OFFSET_X,
  VCC_FIELD_OFFSET_Y,
  VCC_FIELD_OPTIONAL,
  VCC_FIELD_CODED,
  VCC_FIELD_COUNT,
};

// A direction's frame header and its place in the direction's box.
struct VccFrameInfo {
  u32 variable0;
  u32 width, height;
  i32 offsetX, offsetY;
  u32 optionalBytes;
  u32 codedBytes;
  u32 topDown;
};

// What a direction's bit stream announces before its cells.
struct VccDirectionInfo {
  u32 decodedSize;
  u32 flags;
  u32 widthCodes[VCC_FIELD_COUNT];
  u32 frameCount;
  VccFrameInfo frames[VCC_MAX_FRAMES];
  // The box of all frames and its grid of cells.
  i64 boxLeft, boxTop;
  u64 boxWidth, boxHeight;
  u64 cellsAcross, cellsDown;
  // Stream sizes in bits, the first stream's start and the pixel codes'
  // start, counted from the direction's first bit.
  u32 equalBits, maskBits, typeBits, rawBits;
  u64 streamStart, codeStart;
  u32 colorKey[8];
};

// Reads a direction's headers from its bytes (frames a direction as the file
// header says); 0 with the reason when they pass its end or a limit.
u32 VqCMPVccReadDirection(const u8* bytes, u32 size, u32 frames, VccDirectionInfo* out, const char** why);

// Fills the header from the first bytes of an animation file of fileSize
// bytes: state bit 1, version, file flags, encoding 0, directions (at most 32
// kept), frames and the direction offsets closed by the file size. 0 when the
// bytes are short, foreign, announce no direction or no frame, or the offsets
// do not rise inside the file.
u32 VqCMPParseVccHeader(const u8* bytes, u32 size, u32 fileSize, SpriteHeader* header);
// The same from the file (opened through the archives); 0 also when it does not open.
u32 VqCMPReadVccHeader(const char* fileName, SpriteHeader* header);

// Decodes count directions from first on. source holds the file's bytes from
// the first direction's offset on (sourceSize of them); the header gives the
// offsets. The result is one block from the pool holding each direction's
// frames; offsets[d] gets direction d's place in it and *total its size. A
// stream that breaks (read past its bytes, a limit passed, runs that do not
// come to their coded length) logs "Sprite Decompression Error" naming the file
// and gives null.
void* VqCMPDecodeSprite(const u8* source, PoolSystem* pool, u32 sourceSize, const SpriteHeader* header, i32* offsets,
                        u32 first, u32 count, u32* total, const char* fileName);
// Why this thread's last decode gave null ("direction D: why"; empty before any).
const char* VqCMPVccLastRefusal();

// Counted start and stop; decodes are serialised by one lock either way.
void VqCMPVccStartup();
void VqCMPVccShutdown();

// The cells a frame at column x of its box (y likewise) is cut into: the first
// 4 - x mod 4 wide, or all of it when that leaves at most 5 - x mod 4; then 4
// wide unless 5 or fewer remain. Writes up to max widths; the count.
u32 VqCMPVccCutCells(u64 x, u64 width, u32* widths, u32 max);

// A colour entry from the entry of its box cell (null: none), the pixel mask
// and the values decoded for its set slots, visited from slot 3 down; fewer
// values than set slots means decoding stopped at a value equal to the one
// before it (the first compared with 0).
void VqCMPVccComposeEntry(const u8* previous, u32 mask, const u8* values, u32 count, u8* entry);
