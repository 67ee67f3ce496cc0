// Cel files: directions of run-coded frames. The file bytes stay as read; a
// CelFile is a native record over them, one per image address.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"

inline constexpr u32 CELFILE_NUMGAMEDIRECTIONS = 64;
inline constexpr u32 CEL_HEADER_SIZE = 24;
inline constexpr u32 CEL_FRAME_HEADER_SIZE = 32;
inline constexpr u32 CEL_FRAME_TRAILER = 3;

enum : u32 {
  CEL_FLAG_OFFSETS = 0x1,   // frame table holds offsets (every stored file)
  CEL_FLAG_RESOLVED = 0x2,  // frames and slots attached
  CEL_FLAG_RAW24 = 0x4,     // raw 24-bit frames
};

// Renderer-private data of a frame; the codec never reads the first 40 bytes.
struct CelFrameSlot {
  u64 entries[5];
  const u8* extra;  // the frame's extra block, for flattening
};

// One frame: its 32 header bytes as stored, its pixels and its slot.
struct CelFrame {
  u8 header[CEL_FRAME_HEADER_SIZE];
  u8* pixels;
  CelFrameSlot* slot;
  u8* owned;  // built frames: the allocation holding header copy and pixels
};

struct CelFile {
  u8* image;  // null for a built cel
  u32 size;
  i32 version;
  u32 flags;  // as resolved: bit 1 set
  u32 encoding;
  u32 keyColor;
  u32 directions;
  u32 framesPerDir;
  CelFrame** frames;  // directions x frames, direction-major
  CelFrameSlot* slots;
  u32 imageOwned;  // Free releases the image
};

struct CelUnitInfo {
  u8 bUnitFlags;
  u8 nComponent;
  u32 eUnitType;
  u32 nClassId;
  u32 nMode;
  u32 nOverlayId;
  u32 dwUnitToken;
  u32 dwComponentToken;
  u32 dwStyleToken;
  u32 dwModeToken;
  u32 dwWClassToken;
  const char* pszFileName;
};

struct CelContext {
  u32 nFrame;
  CelUnitInfo tUnitInfo;
  u32 nFramesPerDir;
  CelFile* hCel;
  u32 unused;
  CelFrame* pFrame;
  u32 nDirection;
  u32 dwCelFlags;
};

using CelFrameSlotCallback = void (*)(CelFrameSlot* slot);

// Frame header fields.
u32 VqCMPCelGetFlip(const CelFrame* frame);
u32 VqCMPCelGetWidth(const CelFrame* frame);
u32 VqCMPCelGetHeight(const CelFrame* frame);
i32 VqCMPCelGetOffsetX(const CelFrame* frame);
i32 VqCMPCelGetOffsetY(const CelFrame* frame);
u32 VqCMPCelGetExtraSize(const CelFrame* frame);
u32 VqCMPCelGetLength(const CelFrame* frame);
u8* VqCMPCelGetData(const CelFrame* frame);
CelFrameSlot* VqCMPCelGetFrameSlot(const CelFrame* frame);

// 1 when the image is a sound cel file: header and frame table fit, every
// frame and extra block lies inside, every coded stream holds exactly height
// row ends within its length and no row is wider than the frame. A bad file
// logs a line naming it and gives 0. Every loader runs it before Create.
u32 VqCMPCelFileValidate(const u8* image, u32 size, const char* name);
// The checks of one frame with available bytes from its header on: its data
// and trailer inside, and (coded frames) runs of exactly height row ends
// within its length, no row wider than the frame; raw frames hold 3 bytes a
// pixel. Null when it passes, else the reason.
const char* VqCMPCelFrameFault(const u8* frame, u64 available, u32 raw);
// The reason the last validation on this thread failed ("" after a pass).
const char* VqCMPCelValidateReason();

// Resolves the image (flags bit 0 required; expectedVersion -1 = 6, halts
// otherwise). Resolving the same address twice gives the same handle.
void VqCMPCelFileCreate(u8* image, u32 size, CelFile** out, const char* file, int line, i32 expectedVersion);
// Releases every slot through the callback and frees them; 0 for null.
u32 VqCMPCelFileRelease(CelFile* cel);
// Releases and frees the record (and the image it owns).
void VqCMPCelFileFree(CelFile* cel);
// The name a cel was loaded by, kept until it is freed, so that records of
// drawing can tell pictures apart; null when unnamed.
void VqCMPCelFileSetName(const CelFile* cel, const char* name);
const char* VqCMPCelFileGetName(const CelFile* cel);
u32 VqCMPCelFileGetDirections(const CelFile* cel);
u32 VqCMPCelFileGetFramesPerDir(const CelFile* cel);
CelFrame* VqCMPCelGetFrame(CelContext* context);
u32 VqCMPCelContextIsValid(const CelContext* context);
void VqCMPSetFrameSlotCallback(CelFrameSlotCallback callback);
CelFrameSlotCallback VqCMPGetFrameSlotCallback();

u32 VqCMPMapDirection(u32 direction, u32 count);
u32 VqCMPQuantizeDirection(u32 direction, u32 count);

// tableA: map applied last, tableB: blend table, tableC: map applied first.
void VqCMPCelDrawFrame(CelContext* context, i32 x, i32 y, i32 left, i32 right, u8* dest, i32 bufferHeight,
                       i32 pitch, const u8* tableA, const u8* tableB, const u8* tableC);
void VqCMPCelDrawFrameRows(CelContext* context, i32 x, i32 y, i32 left, i32 right, u8* dest, i32 bufferHeight,
                           i32 pitch, i32 skipAboveBottom, i32 rowsToDraw, const u8* tableA, const u8* tableB,
                           const u8* tableC);
void VqCMPCelDrawShadow(CelContext* context, i32 x, i32 y, i32 left, i32 right, u8* dest, i32 bufferHeight,
                        i32 pitch, const u8* shadeTable, u32 shadeValue);
// Every literal index of every frame through the map, in place.
void VqCMPCelRemapColors(CelFile* cel, const u8* map);

// Built form: a record with frames in their own allocations and no image.
CelFile* VqCMPCelBuiltCreate(u32 directions, u32 framesPerDir, u32 flags);
// One frame allocation of 35 + length + extra bytes: header then data.
CelFrame* VqCMPCelFrameAlloc(u32 flip, u32 width, u32 height, i32 offsetX, i32 offsetY, const u8* data,
                             u32 length, const u8* extra, u32 extraSize);
// Writes the stored image (flags bit 0), allocated with MemAlloc.
u32 VqCMPCelFlatten(CelFile* cel, u8** out, u32* outSize);
// Converts an older (version 5) cel image to a stored version 6 image
// (MemAlloc). The source stays as read. A source that is not version 5 with
// offsets, or whose frame table, frames or extra blocks pass its end, gives 0
// and a log line naming it.
u32 VqCMPCelFromVersion5(const u8* image, u32 size, const char* name, u8** out, u32* outSize);
void VqCMPCelBufferFree(u8* buffer);

// Raw 24-bit cels (flags bit 2; three bytes a pixel, top row first).
using CelColorCallback = u8 (*)(u8 first, u8 second, u8 third);  // never 0
using CelColorVisit = void (*)(u32 color);
// A new built cel coded with the run coder: the key colour becomes 0, any other
// colour the callback's answer. Halts unless the source is raw.
CelFile* VqCMPCelEncode(const CelFile* raw, CelColorCallback color);
// The callback for every pixel of every frame that differs from the key colour.
void VqCMPCelEnumRawColors(const CelFile* raw, CelColorVisit visit);
// Copies width x height x 3 bytes of the frame at game direction and frame.
u32 VqCMPCelCopyRawFrame(const CelFile* raw, u32 direction, u32 frame, u8* destination);

// A cel list: frames added one by one, direction after direction, that the
// coders turn into a built cel (the cel builder's record; its handle table
// comes with the builder).
struct CelListEntry {
  u32 flip;
  u32 width;
  u32 height;
  u32 pixelCount;  // width x height
  i32 offsetX;
  i32 offsetY;
  u8* pixels;  // MemAlloc: rows of width x (3 if raw else 1) bytes, no gaps
};

struct CelList {
  u32 flags;  // CEL_FLAG_RAW24: 24-bit frames
  u32 encoding;
  u32 keyColor;  // raw lists: the transparent colour
  u32 directions;
  std::vector<CelListEntry> frames;  // in the order added
};

// Appends a copy of height rows of the source (rows pitch bytes apart); a zero
// width or height, or a pitch below the row, is fatal.
void VqCMPCelListAppend(CelList* list, const u8* pixels, u32 pitch, u32 height, u32 width, i32 offsetX,
                        i32 offsetY, u32 flip);
// Frees every frame's pixels and empties the list.
void VqCMPCelListClear(CelList* list);
// The frame-table slot of list frame i: with f frames a direction, frame i mod f
// of the file direction the game direction (i / f) x 64 / directions maps to;
// with one or two directions, of direction i / f (two directions would both
// map to 0, one overwriting the other).
u32 VqCMPCelListFrameSlot(u32 index, u32 directions, u32 framesPerDir);
// Fills every slot of the built raw cel (its directions, and frames a
// direction that divide the list) with a raw frame of the list: the 32-byte
// header, 3 x width x height pixel bytes and 3 spare bytes.
void VqCMPRawCelBuildFrames(const CelList* list, CelFile* raw);
// The callback for every pixel of the raw frame that differs from the key
// colour, row by row.
void VqCMPRawFrameEnumColors(const CelFrame* frame, CelColorVisit visit, u32 keyColor);
