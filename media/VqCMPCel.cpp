/*
 * Checks, resolves, builds, converts and draws cel files of version 6. A CelFile is either
 * resolved over an image in memory, with frames pointing into that image, or built without one,
 * with frames that own their memory; VqCMPCelFileFree tells the two apart by the image pointer.
 * Image bytes pass VqCMPCelFileValidate before VqCMPCelFileCreate resolves them, and
 * VqCMPCelFlatten turns either kind back into an image. The drawing calls clip rows and leave the
 * pixels to FastCmp. The map of images, the names, the slot callback and the direction table are
 * shared and used without a lock here.
 */
#include "media/VqCMPCel.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/LogManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/FastCmp.h"

static_assert(CEL_HEADER_SIZE == 24 && CEL_FRAME_HEADER_SIZE == 32);
static_assert(sizeof(CelFrameSlot) == 5 * 8 + sizeof(void*));

namespace {

// Byte offsets of the eight 32-bit words that fill a frame header. VqCMPCelFrameAlloc writes its
// words in this same order.
enum : u32 {
  FH_FLIP = 0,
  FH_WIDTH = 4,
  FH_HEIGHT = 8,
  FH_OFFSET_X = 12,
  FH_OFFSET_Y = 16,
  FH_EXTRA_SIZE = 20,
  FH_EXTRA_OFFSET = 24,
  FH_LENGTH = 28,
};

// One per thread, so a validation on another thread does not replace the reason before it is read.
thread_local char tReason[160];
// Keyed by address, so a cel must be freed before its image buffer is: a new image at the same
// address would otherwise be given the old record.
std::unordered_map<const u8*, CelFile*> gResolved;  // one record per image address
CelFrameSlotCallback gSlotCallback = nullptr;

// Indexed by the base-2 logarithm of the direction count plus one, then by sector. The rows for
// one and two directions stay 0, so both show file direction 0.
u8 gDirectionTable[8][64];
bool gDirectionTableBuilt = false;

// Interleaved storage order: odd sectors hold the directions added at each
// doubling, even sectors the order of half as many.
void BuildDirectionTable() {
  // Eight directions break the pattern, with the added ones at the even sectors, so this row is
  // written out and the larger ones grow from it.
  static const u8 eight[8] = {4, 0, 5, 1, 6, 2, 7, 3};
  std::memset(gDirectionTable, 0, sizeof(gDirectionTable));
  for (u32 s = 0; s < 4; ++s) gDirectionTable[3][s] = static_cast<u8>(s);
  for (u32 s = 0; s < 8; ++s) gDirectionTable[4][s] = eight[s];
  // In the row of 16, sector 3 is odd and gives 8 + 1 = 9, while sector 2 takes entry 1 of the row
  // of 8, which is 0.
  for (u32 row = 5, n = 16; row < 8; ++row, n *= 2)
    for (u32 s = 0; s < n; ++s)
      gDirectionTable[row][s] = (s & 1) ? static_cast<u8>(n / 2 + s / 2) : gDirectionTable[row - 1][s / 2];
  gDirectionTableBuilt = true;
}

// Records and logs the reason and returns 0, so a check can end with it. It passes exactly two
// values: a message that needs fewer uses %.0u with a 0, which prints nothing.
template <typename A, typename B>
u32 Fail(const char* name, const char* format, A a, B b) {
  char why[128];
  std::snprintf(why, sizeof(why), format, a, b);
  std::snprintf(tReason, sizeof(tReason), "%s", why);
  LogPrintf("Cel file %s refused: %s", name ? name : "(unnamed)", why);
  return 0;
}

// Reads the frame's own copy of its header, not the image.
u32 Field(const CelFrame* f, u32 at) {
  if (!f) ERROR_HALT(__LINE__);
  return KLoad32(f->header + at);
}

// Takes the caller's line so that the halt points at the entry function.
void CheckCel(const CelFile* cel, int line) {
  if (!cel || cel->version != 6) ERROR_HALT(line);
}

}  // namespace

u32 VqCMPCelGetFlip(const CelFrame* f) { return Field(f, FH_FLIP); }
u32 VqCMPCelGetWidth(const CelFrame* f) { return Field(f, FH_WIDTH); }
u32 VqCMPCelGetHeight(const CelFrame* f) { return Field(f, FH_HEIGHT); }
i32 VqCMPCelGetOffsetX(const CelFrame* f) { return static_cast<i32>(Field(f, FH_OFFSET_X)); }
i32 VqCMPCelGetOffsetY(const CelFrame* f) { return static_cast<i32>(Field(f, FH_OFFSET_Y)); }
u32 VqCMPCelGetExtraSize(const CelFrame* f) { return Field(f, FH_EXTRA_SIZE); }
u32 VqCMPCelGetLength(const CelFrame* f) { return Field(f, FH_LENGTH); }
u8* VqCMPCelGetData(const CelFrame* f) {
  if (!f) ERROR_HALT(__LINE__);
  return f->pixels;
}
CelFrameSlot* VqCMPCelGetFrameSlot(const CelFrame* f) {
  if (!f) ERROR_HALT(__LINE__);
  return f->slot;
}

const char* VqCMPCelValidateReason() { return tReason; }

// The checks run from the outside in, each making the reads after it possible: header, table,
// frame headers, then frame data. A file that fails is refused with a logged reason rather than a
// halt.
u32 VqCMPCelFileValidate(const u8* image, u32 size, const char* name) {
  tReason[0] = 0;
  if (!image || size < CEL_HEADER_SIZE) return Fail(name, "header of %u bytes needs %u", size, CEL_HEADER_SIZE);
  i32 version = static_cast<i32>(KLoad32(image));
  u32 flags = KLoad32(image + 4);
  u32 directions = KLoad32(image + 16), frames = KLoad32(image + 20);
  if (version != 6) return Fail(name, "version %u is not %u", static_cast<u32>(version), 6);
  if (!(flags & CEL_FLAG_OFFSETS)) return Fail(name, "flags 0x%x lack bit 0%.0u", flags, 0);
  // VqCMPMapDirection picks its row by the trailing zero bits, so a count of 12 would be taken for
  // 4; 12 & 11 is 8, not 0, and is refused here.
  if (directions == 0 || directions > 64 || (directions & (directions - 1)))
    return Fail(name, "%u directions is not a power of two up to %u", directions, 64);
  if (frames == 0) return Fail(name, "no frames%.0u%.0u", 0, 0);
  if (KLoad32(image + 8) != 0) return Fail(name, "encoding %u has no coder%.0u", KLoad32(image + 8), 0);
  // Computed in 64 bits. Once the table is known to fit in size, the 32-bit product in the loop
  // below cannot wrap.
  const u64 table = static_cast<u64>(directions) * frames * 4;
  if (CEL_HEADER_SIZE + table > size) return Fail(name, "frame table of %u directions x %u frames past the end", directions, frames);
  const bool raw = flags & CEL_FLAG_RAW24;
  for (u32 i = 0; i < directions * frames; ++i) {
    const u64 at = KLoad32(image + CEL_HEADER_SIZE + 4ull * i);
    if (at + CEL_FRAME_HEADER_SIZE > size) return Fail(name, "frame %u at %u past the end", i, static_cast<u32>(at));
    const u8* h = image + at;
    const u32 extraSize = KLoad32(h + FH_EXTRA_SIZE), extraAt = KLoad32(h + FH_EXTRA_OFFSET);
    if (const char* fault = VqCMPCelFrameFault(h, size - at, raw)) return Fail(name, "frame %u: %s", i, fault);
    // The offset of the extra block counts from the start of the image and is ignored when the
    // size is 0.
    if (extraSize && static_cast<u64>(extraAt) + extraSize > size)
      return Fail(name, "frame %u extra block at %u past the end", i, extraAt);
  }
  return 1;
}

// Returns null for a sound frame, else a fixed text saying what is wrong. available counts the
// bytes from the frame header to the end of the image, and the trailer after the data must fit as
// well.
const char* VqCMPCelFrameFault(const u8* h, u64 available, u32 raw) {
  if (!h) ERROR_HALT(__LINE__);
  if (available < CEL_FRAME_HEADER_SIZE) return "header past the end";
  const u32 width = KLoad32(h + FH_WIDTH), height = KLoad32(h + FH_HEIGHT);
  const u32 length = KLoad32(h + FH_LENGTH);
  if (CEL_FRAME_HEADER_SIZE + static_cast<u64>(length) + CEL_FRAME_TRAILER > available) return "data past the end";
  if (raw) return static_cast<u64>(width) * height * 3 == length ? nullptr : "raw length is not 3 bytes a pixel";
  const u8* p = h + CEL_FRAME_HEADER_SIZE;
  u32 ends = 0, column = 0;
  // A byte of 0x80 ends a row, a smaller one is followed by that many pixels, and a larger one
  // moves the column on by its low 7 bits without data. With width 5, the bytes 02 11 22 83 80
  // make one full row: 2 pixels, 3 skipped, end. Bytes left over after the last row are not looked
  // at.
  for (u32 k = 0; k < length && ends < height;) {
    u32 b = p[k++];
    if (b == 0x80) {
      ++ends;
      column = 0;
      continue;
    }
    u32 n = b & 0x7F;
    if (b < 0x80) {
      // k is already past the code byte, so k + n is where the run ends.
      if (k + n > length) return "run past its length";
      k += n;
    }
    column += n;
    if (column > width) return "row wider than the frame";
  }
  return ends == height ? nullptr : "row ends short of the height";
}

// Resolves an image without taking ownership of it: the frames keep pointers into it, so it must
// outlive the cel. A null image gives a null cel. A second call for the same image returns the
// same record with no count kept, so one VqCMPCelFileFree ends it for everyone. An expectedVersion
// of -1 stands for 6.
void VqCMPCelFileCreate(u8* image, u32 size, CelFile** out, const char* file, int line, i32 expectedVersion) {
  (void)file;
  (void)line;
  if (!out) ERROR_HALT(__LINE__);
  *out = nullptr;
  if (!image) return;
  if (size < CEL_HEADER_SIZE || !(KLoad32(image + 4) & CEL_FLAG_OFFSETS)) ERROR_HALT(__LINE__);
  const i32 version = static_cast<i32>(KLoad32(image));
  if (version != (expectedVersion == -1 ? 6 : expectedVersion)) ERROR_HALT(__LINE__);
  auto found = gResolved.find(image);
  if (found != gResolved.end()) {
    *out = found->second;
    return;
  }
  // The loaders validate first; a file that reaches here unchecked and bad is theirs to fix.
  if (!VqCMPCelFileValidate(image, size, "(unvalidated)")) ERROR_HALT(__LINE__);
  CelFile* cel = new CelFile{};
  cel->image = image;
  cel->size = size;
  cel->version = version;
  // The resolved mark goes into the record only; the image keeps its own flags.
  cel->flags = KLoad32(image + 4) | CEL_FLAG_RESOLVED;
  cel->encoding = KLoad32(image + 8);
  cel->keyColor = KLoad32(image + 12);
  cel->directions = KLoad32(image + 16);
  cel->framesPerDir = KLoad32(image + 20);
  const u32 count = cel->directions * cel->framesPerDir;
  cel->frames = new CelFrame*[count];
  // The records are one array whose start is frames[0], and VqCMPCelFileFree deletes it through
  // that pointer, so frames[0] must stay in place.
  CelFrame* records = new CelFrame[count];
  cel->slots = new CelFrameSlot[count]();
  for (u32 i = 0; i < count; ++i) {
    u8* h = image + KLoad32(image + CEL_HEADER_SIZE + 4 * i);
    CelFrame& f = records[i];
    std::memcpy(f.header, h, CEL_FRAME_HEADER_SIZE);
    f.pixels = h + CEL_FRAME_HEADER_SIZE;
    f.slot = &cel->slots[i];
    f.owned = nullptr;
    const u32 extraSize = KLoad32(h + FH_EXTRA_SIZE);
    // Points into the image, like the pixels.
    cel->slots[i].extra = extraSize ? image + KLoad32(h + FH_EXTRA_OFFSET) : nullptr;
    cel->frames[i] = &f;
  }
  gResolved[image] = cel;
  *out = cel;
}

// Hands the frame slots to the callback and then drops them. The frames stay, without slots. A
// second call on the same cel halts, which is why VqCMPCelFileFree looks at slots first.
u32 VqCMPCelFileRelease(CelFile* cel) {
  if (!cel) return 0;
  CheckCel(cel, __LINE__);
  if (!cel->slots) ERROR_HALT(__LINE__);
  const u32 count = cel->directions * cel->framesPerDir;
  for (u32 i = 0; i < count; ++i) {
    CelFrame* f = cel->frames[i];
    if (!f || !f->slot) continue;
    if (gSlotCallback) gSlotCallback(f->slot);
    // Cleared because the slot array it points into is deleted below.
    f->slot = nullptr;
  }
  delete[] cel->slots;
  cel->slots = nullptr;
  return 1;
}

namespace {
std::unordered_map<const CelFile*, std::string> gNames;
}  // namespace

void VqCMPCelFileSetName(const CelFile* cel, const char* name) {
  if (!cel) return;
  if (name) gNames[cel] = name;
  else gNames.erase(cel);
}

// The pointer holds until the name is set again or the cel is freed.
const char* VqCMPCelFileGetName(const CelFile* cel) {
  const auto it = gNames.find(cel);
  return it == gNames.end() ? nullptr : it->second.c_str();
}

// Frees the cel and its frames but not the image, which stays with the caller.
void VqCMPCelFileFree(CelFile* cel) {
  if (!cel) ERROR_HALT(__LINE__);
  // A later cel may be allocated at this address and must not inherit the name.
  gNames.erase(cel);
  if (cel->slots) VqCMPCelFileRelease(cel);
  const u32 count = cel->directions * cel->framesPerDir;
  if (cel->image) {
    gResolved.erase(cel->image);
    // Resolved frames share one array, so they go with a single delete.
    delete[] (count ? cel->frames[0] : nullptr);
  } else {
    for (u32 i = 0; i < count; ++i)
      if (cel->frames[i]) {
        // Each frame of a built cel has its own record and its own block, as VqCMPCelFrameAlloc
        // makes them.
        MEM_FREE(cel->frames[i]->owned);
        delete cel->frames[i];
      }
  }
  delete[] cel->frames;
  delete cel;
}

u32 VqCMPCelFileGetDirections(const CelFile* cel) {
  CheckCel(cel, __LINE__);
  return cel->directions;
}

u32 VqCMPCelFileGetFramesPerDir(const CelFile* cel) {
  CheckCel(cel, __LINE__);
  return cel->framesPerDir;
}

// Turns the context's direction of 64 into a file direction and indexes the frames, which are
// stored direction by direction. Direction 16 in a file of 8 falls in sector 20 / 8 = 2, stored as
// direction 5, so frame 3 of 10 is entry 53.
CelFrame* VqCMPCelGetFrame(CelContext* c) {
  if (!c) ERROR_HALT(__LINE__);
  CheckCel(c->hCel, __LINE__);
  if (c->nDirection >= CELFILE_NUMGAMEDIRECTIONS || c->nFrame >= c->hCel->framesPerDir) ERROR_HALT(__LINE__);
  const u32 d = VqCMPMapDirection(c->nDirection, c->hCel->directions);
  CelFrame* f = c->hCel->frames[d * c->hCel->framesPerDir + c->nFrame];
  if (!f) ERROR_HALT(__LINE__);
  return f;
}

// Makes the range checks of VqCMPCelGetFrame without halting; it does not look at whether a built
// cel's frame has been filled in.
u32 VqCMPCelContextIsValid(const CelContext* c) {
  return c && c->hCel && c->hCel->version == 6 && c->nDirection < CELFILE_NUMGAMEDIRECTIONS &&
                 c->nFrame < c->hCel->framesPerDir
             ? 1
             : 0;
}

void VqCMPSetFrameSlotCallback(CelFrameSlotCallback callback) { gSlotCallback = callback; }
CelFrameSlotCallback VqCMPGetFrameSlotCallback() { return gSlotCallback; }

// Maps a game direction (0 to 63) to the place where a file of count directions stores it. A count
// of 0 gives direction 0.
u32 VqCMPMapDirection(u32 direction, u32 count) {
  if (direction >= CELFILE_NUMGAMEDIRECTIONS) ERROR_HALT(__LINE__);
  if (!gDirectionTableBuilt) BuildDirectionTable();
  if (count == 0) return 0;
  u32 row = static_cast<u32>(__builtin_ctz(count)) + 1;
  if (row > 7) ERROR_HALT(__LINE__);
  const u32 n = 1u << (row - 1);
  // Adding half a sector centres each sector on its direction, and the remainder wraps the top
  // back to 0. With 8 directions, 62 becomes 66 % 64 = 2 and lands in sector 0, while 4 becomes 8
  // and lands in sector 1.
  const u32 sector = ((direction + 32 / n) % 64) / (64 / n);
  return gDirectionTable[row][sector];
}

// Gives the sector itself, without the storage order: direction 62 of 8 is 0 here, where
// VqCMPMapDirection returns 4.
u32 VqCMPQuantizeDirection(u32 direction, u32 count) {
  if (direction >= 64 || count == 0 || (count & (count - 1)) || count >= 128) ERROR_HALT(__LINE__);
  return ((direction + 32 / count) % 64) / (64 / count);
}

namespace {

// Drawing uses the frame set in pFrame and does not look it up from direction and frame number, so
// the caller sets it first. The cel is optional, but one that is present must not hold raw colour
// or an encoding.
const CelFrame* CheckDraw(CelContext* c, const u8* dest) {
  if (!c) ERROR_HALT(__LINE__);
  if (c->hCel) {
    CheckCel(c->hCel, __LINE__);
    if (c->hCel->flags & CEL_FLAG_RAW24) ERROR_HALT(__LINE__);
    if (c->hCel->encoding != 0) ERROR_HALT(__LINE__);
  }
  if (!dest || !c->pFrame) ERROR_HALT(__LINE__);
  return c->pFrame;
}

// Draws the buffer rows (low, high] of a frame whose bottom row is at bottom;
// the rows of a flipped frame are coded from its top.
void DrawBand(const CelFrame* f, i32 bottom, i64 high, i64 low, i32 x, i32 left, i32 right, u8* dest,
              i32 bufferHeight, i32 pitch, const u8* a, const u8* b, const u8* c) {
  // Rows are clipped to the buffer. low is exclusive, so its smallest value is -1.
  if (high > bufferHeight - 1) high = bufferHeight - 1;
  if (low < -1) low = -1;
  const i64 rows = high - low;
  if (rows <= 0) return;
  const i64 height = VqCMPCelGetHeight(f);
  i64 startRow, skip;
  // skip counts the coded rows passed over before the first visible one. With bottom 10, height 8
  // and a buffer of 6 rows, rows 5 to 3 are visible: unflipped, drawing starts at row 5 with skip
  // 10 - 5 = 5; flipped, it starts at row 3, the frame's top, with skip 0.
  if (VqCMPCelGetFlip(f) & 1) {
    startRow = low + 1;
    skip = startRow - (bottom - height + 1);
  } else {
    startRow = high;
    skip = bottom - high;
  }
  FastCmpDrawFrame(f, dest + startRow * pitch + x, x, left, right, pitch, static_cast<i32>(skip),
                   static_cast<i32>(rows), a, b, c);
}

}  // namespace

// The frame's offsets are added to x and y to give its left column and its bottom row; the frame
// extends upwards from there.
void VqCMPCelDrawFrame(CelContext* context, i32 x, i32 y, i32 left, i32 right, u8* dest, i32 bufferHeight,
                       i32 pitch, const u8* a, const u8* b, const u8* c) {
  const CelFrame* f = CheckDraw(context, dest);
  const i64 bottom = static_cast<i64>(y) + VqCMPCelGetOffsetY(f);
  const i64 column = static_cast<i64>(x) + VqCMPCelGetOffsetX(f);
  const i64 height = VqCMPCelGetHeight(f);
  if (bottom < 0) return;
  // With left and right both 0, a frame that starts left of column 0 is dropped whole.
  if (left == 0 && right == 0 && column < 0) return;
  // Keeps the positions well inside 32 bits before they are narrowed below.
  if (bottom > INT32_MAX / 2 || column > INT32_MAX / 2 || column < INT32_MIN / 2) return;
  DrawBand(f, static_cast<i32>(bottom), bottom, bottom - height, static_cast<i32>(column), left, right, dest,
           bufferHeight, pitch, a, b, c);
}

// Draws part of a frame, counted upwards from its bottom row. For a height of 10 with its bottom
// at row 50, a skip of 4 and a request for 20 rows is cut to 6 and covers rows 46 to 41.
void VqCMPCelDrawFrameRows(CelContext* context, i32 x, i32 y, i32 left, i32 right, u8* dest, i32 bufferHeight,
                           i32 pitch, i32 skipAboveBottom, i32 rowsToDraw, const u8* a, const u8* b, const u8* c) {
  const CelFrame* f = CheckDraw(context, dest);
  const i64 bottom = static_cast<i64>(y) + VqCMPCelGetOffsetY(f);
  const i64 column = static_cast<i64>(x) + VqCMPCelGetOffsetX(f);
  const i64 height = VqCMPCelGetHeight(f);
  if (skipAboveBottom < 0 || rowsToDraw <= 0 || skipAboveBottom >= height) return;
  if (rowsToDraw > height - skipAboveBottom) rowsToDraw = static_cast<i32>(height - skipAboveBottom);
  const i64 first = bottom - skipAboveBottom, last = first - rowsToDraw;
  if (first < 0 || last >= bufferHeight) return;
  if (bottom > INT32_MAX / 2 || column > INT32_MAX / 2 || column < INT32_MIN / 2) return;
  DrawBand(f, static_cast<i32>(bottom), first, last, static_cast<i32>(column), left, right, dest, bufferHeight,
           pitch, a, b, c);
}

// Draws half as many rows as the frame has, shifted by half its vertical offset both across and
// down.
void VqCMPCelDrawShadow(CelContext* context, i32 x, i32 y, i32 left, i32 right, u8* dest, i32 bufferHeight,
                        i32 pitch, const u8* shade, u32 value) {
  const CelFrame* f = CheckDraw(context, dest);
  const i32 h = VqCMPCelGetOffsetY(f) / 2;
  i64 column = static_cast<i64>(x) + VqCMPCelGetOffsetX(f) + h;
  i64 row = static_cast<i64>(y) + h;
  i64 rows = VqCMPCelGetHeight(f) / 2, skip = 0;
  // Keeps the rows from row up to row 0; a row above the buffer makes the count 0 or less and ends
  // the call.
  if (row - rows < 0) rows = row + 1;
  if (rows <= 0) return;
  if (row >= bufferHeight) {
    // Each row skipped at the bottom also moves the start one column left. With row 102 in a
    // buffer of 100 rows, skip is 3, drawing starts at row 99, and the column moves left by 3.
    skip = row - bufferHeight + 1;
    rows -= skip;
    if (rows <= 0) return;
    row = bufferHeight - 1;
  }
  if (column > INT32_MAX / 2 || column < INT32_MIN / 2) return;
  FastCmpDrawShadow(f, dest + row * pitch + column - skip, static_cast<i32>(column - skip), left, right, pitch,
                    static_cast<i32>(skip), static_cast<i32>(rows), shade, value);
}

void VqCMPCelRemapColors(CelFile* cel, const u8* map) {
  if (!cel || !map) ERROR_HALT(__LINE__);
  const u32 count = cel->directions * cel->framesPerDir;
  for (u32 i = 0; i < count; ++i)
    if (cel->frames[i]) FastCmpRemapFrame(cel->frames[i], map);
}

// Makes an empty cel of the built kind. The frame pointers start as null and are filled with
// frames from VqCMPCelFrameAlloc, which VqCMPCelFileFree knows how to free. The offsets and
// resolved flags are cleared because there is no image behind it.
CelFile* VqCMPCelBuiltCreate(u32 directions, u32 framesPerDir, u32 flags) {
  if (directions == 0 || directions > 64 || (directions & (directions - 1)) || framesPerDir == 0) ERROR_HALT(__LINE__);
  CelFile* cel = new CelFile{};
  cel->version = 6;
  cel->flags = flags & ~(CEL_FLAG_OFFSETS | CEL_FLAG_RESOLVED);
  cel->directions = directions;
  cel->framesPerDir = framesPerDir;
  cel->frames = new CelFrame*[directions * framesPerDir]();
  return cel;
}

// Copies everything into one block laid out as in a file: header, data, zeroed trailer, extra
// block. The caller's buffers are not kept.
CelFrame* VqCMPCelFrameAlloc(u32 flip, u32 width, u32 height, i32 offsetX, i32 offsetY, const u8* data,
                             u32 length, const u8* extra, u32 extraSize) {
  const u64 total = static_cast<u64>(CEL_FRAME_HEADER_SIZE) + length + CEL_FRAME_TRAILER + extraSize;
  if (total > 0x7FFFFFFF || (length && !data) || (extraSize && !extra)) ERROR_HALT(__LINE__);
  CelFrame* f = new CelFrame{};
  f->owned = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(total)));
  std::memset(f->owned, 0, static_cast<size_t>(total));
  // The extra offset stays 0, since it would count from the start of an image; VqCMPCelFlatten
  // fills it in.
  u32 words[8] = {flip, width, height, static_cast<u32>(offsetX), static_cast<u32>(offsetY), extraSize, 0, length};
  for (u32 i = 0; i < 8; ++i) KStore32(f->header + 4 * i, words[i]);
  std::memcpy(f->owned, f->header, CEL_FRAME_HEADER_SIZE);
  f->pixels = f->owned + CEL_FRAME_HEADER_SIZE;
  if (length) std::memcpy(f->pixels, data, length);
  f->slot = nullptr;
  if (extraSize) std::memcpy(f->pixels + length + CEL_FRAME_TRAILER, extra, extraSize);
  return f;
}

// Writes the cel as one image in two passes, the first adding up the size and the second copying.
// A missing frame halts before anything is allocated. The image is released with
// VqCMPCelBufferFree.
u32 VqCMPCelFlatten(CelFile* cel, u8** out, u32* outSize) {
  CheckCel(cel, __LINE__);
  if (!out || !outSize) ERROR_HALT(__LINE__);
  const u32 count = cel->directions * cel->framesPerDir;
  u64 size = CEL_HEADER_SIZE + 4ull * count;
  for (u32 i = 0; i < count; ++i) {
    const CelFrame* f = cel->frames[i];
    if (!f) ERROR_HALT(__LINE__);
    size += CEL_FRAME_HEADER_SIZE + static_cast<u64>(VqCMPCelGetLength(f)) + CEL_FRAME_TRAILER + VqCMPCelGetExtraSize(f);
  }
  if (size > 0x7FFFFFFF) ERROR_HALT(__LINE__);
  u8* image = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(size)));
  std::memset(image, 0, static_cast<size_t>(size));
  KStore32(image, 6);
  KStore32(image + 4, (cel->flags & ~CEL_FLAG_RESOLVED) | CEL_FLAG_OFFSETS);
  KStore32(image + 8, cel->encoding);
  KStore32(image + 12, cel->keyColor);
  KStore32(image + 16, cel->directions);
  KStore32(image + 20, cel->framesPerDir);
  // Frames follow the table directly: with 8 directions of 10 frames the first one starts at 24 +
  // 320 = 344.
  u64 at = CEL_HEADER_SIZE + 4ull * count;
  for (u32 i = 0; i < count; ++i) {
    const CelFrame* f = cel->frames[i];
    const u32 length = VqCMPCelGetLength(f), extraSize = VqCMPCelGetExtraSize(f);
    KStore32(image + CEL_HEADER_SIZE + 4 * i, static_cast<u32>(at));
    u8* h = image + at;
    std::memcpy(h, f->header, CEL_FRAME_HEADER_SIZE);
    std::memcpy(h + CEL_FRAME_HEADER_SIZE, f->pixels, length);
    // An owned frame has its extra block behind the trailer, a resolved one has it through its
    // slot. After VqCMPCelFileRelease the slot is gone and the space stays zeroed.
    const u8* extra = f->owned ? f->pixels + length + CEL_FRAME_TRAILER : (f->slot ? f->slot->extra : nullptr);
    const u64 extraAt = at + CEL_FRAME_HEADER_SIZE + length + CEL_FRAME_TRAILER;
    if (extraSize && extra) std::memcpy(image + extraAt, extra, extraSize);
    KStore32(h + FH_EXTRA_OFFSET, extraSize ? static_cast<u32>(extraAt) : 0);
    at = extraAt + extraSize;
  }
  *out = image;
  *outSize = static_cast<u32>(size);
  return 1;
}

// Rewrites a version 5 image, with its longer header and frame headers, as version 6. The first
// pass checks the frames and adds up the size, so a refusal has nothing to free. It does not
// examine the run codes or the direction count; VqCMPCelFileValidate does that on the result.
u32 VqCMPCelFromVersion5(const u8* image, u32 size, const char* name, u8** out, u32* outSize) {
  if (!out || !outSize) ERROR_HALT(__LINE__);
  *out = nullptr;
  *outSize = 0;
  auto refuse = [&](const char* why, u32 value) {
    LogPrintf("Version 5 cel %s refused: %s %u", name ? name : "(unnamed)", why, value);
    return 0u;
  };
  constexpr u32 kTable = 52, kFrame = 40;
  if (!image || size < kTable) return refuse("header of bytes", size);
  if (KLoad32(image) != 5) return refuse("version", KLoad32(image));
  const u32 flags = KLoad32(image + 4);
  if (!(flags & CEL_FLAG_OFFSETS)) return refuse("flags without offsets", flags);
  const u32 directions = KLoad32(image + 16), frames = KLoad32(image + 20);
  const u64 count = static_cast<u64>(directions) * frames;
  if (kTable + 4 * count > size) return refuse("frame table past the end, frames", static_cast<u32>(count));
  u64 total = CEL_HEADER_SIZE + 4 * count;
  for (u64 i = 0; i < count; ++i) {
    const u32 at = KLoad32(image + kTable + 4 * i);
    if (static_cast<u64>(at) + kFrame > size) return refuse("frame past the end at", at);
    const u32 extraSize = KLoad32(image + at + 28), extraAt = KLoad32(image + at + 32);
    const u32 length = KLoad32(image + at + 36);
    if (static_cast<u64>(at) + kFrame + length > size) return refuse("frame data past the end, length", length);
    if (extraSize && static_cast<u64>(extraAt) + extraSize > size) return refuse("extra block past the end at", extraAt);
    total += CEL_FRAME_HEADER_SIZE + static_cast<u64>(length) + CEL_FRAME_TRAILER + extraSize;
  }
  if (total > 0x7FFFFFFF) return refuse("converted size over 2 GiB, frames", static_cast<u32>(count));
  u8* o = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(total)));
  std::memset(o, 0, static_cast<size_t>(total));
  KStore32(o, 6);
  // Of the old flags the raw colour bit alone is kept; encoding and key colour stay 0 from the
  // memset.
  KStore32(o + 4, (flags & CEL_FLAG_RAW24) | CEL_FLAG_OFFSETS);
  KStore32(o + 16, directions);
  KStore32(o + 20, frames);
  u64 at = CEL_HEADER_SIZE + 4 * count;
  for (u64 i = 0; i < count; ++i) {
    const u8* src = image + KLoad32(image + kTable + 4 * i);
    const u32 extraSize = KLoad32(src + 28), length = KLoad32(src + 36);
    KStore32(o + CEL_HEADER_SIZE + 4 * i, static_cast<u32>(at));
    u8* h = o + at;
    // The old frame header holds the same values at other offsets; its words at 0 and 8 are not
    // carried over.
    KStore32(h + FH_FLIP, KLoad32(src + 4));
    KStore32(h + FH_WIDTH, KLoad32(src + 12));
    KStore32(h + FH_HEIGHT, KLoad32(src + 16));
    KStore32(h + FH_OFFSET_X, KLoad32(src + 20));
    KStore32(h + FH_OFFSET_Y, KLoad32(src + 24));
    KStore32(h + FH_EXTRA_SIZE, extraSize);
    KStore32(h + FH_LENGTH, length);
    std::memcpy(h + CEL_FRAME_HEADER_SIZE, src + kFrame, length);
    const u64 extraAt = at + CEL_FRAME_HEADER_SIZE + length + CEL_FRAME_TRAILER;
    if (extraSize) {
      std::memcpy(o + extraAt, image + KLoad32(src + 32), extraSize);
      KStore32(h + FH_EXTRA_OFFSET, static_cast<u32>(extraAt));
    }
    at = extraAt + extraSize;
  }
  *out = o;
  *outSize = static_cast<u32>(total);
  return 1;
}

void VqCMPCelBufferFree(u8* buffer) {
  if (!buffer) ERROR_HALT(__LINE__);
  MEM_FREE(buffer);
}

namespace {

void CheckRaw(const CelFile* raw, int line) {
  CheckCel(raw, line);
  if (!(raw->flags & CEL_FLAG_RAW24)) ERROR_HALT(line);
}

// The first byte is the lowest: 11 22 33 in hex gives 0x332211.
u32 Raw24(const u8* p) { return p[0] | p[1] << 8 | static_cast<u32>(p[2]) << 16; }

}  // namespace

// Returns a new built cel that the caller frees. The raw key colour is passed to the encoder, and
// the result has none of its own.
CelFile* VqCMPCelEncode(const CelFile* raw, CelColorCallback color) {
  CheckRaw(raw, __LINE__);
  if (!color) ERROR_HALT(__LINE__);
  CelFile* out = VqCMPCelBuiltCreate(raw->directions, raw->framesPerDir, raw->flags & ~7u);
  out->keyColor = 0;
  FastCmpEncodeRawCel(raw, out, color, raw->keyColor);
  return out;
}

// Calls visit once per pixel, repeats included, leaving out the key colour.
void VqCMPCelEnumRawColors(const CelFile* raw, CelColorVisit visit) {
  CheckRaw(raw, __LINE__);
  if (!visit) ERROR_HALT(__LINE__);
  const u32 count = raw->directions * raw->framesPerDir;
  for (u32 i = 0; i < count; ++i) {
    const CelFrame* f = raw->frames[i];
    if (!f) continue;
    const u64 pixels = static_cast<u64>(VqCMPCelGetWidth(f)) * VqCMPCelGetHeight(f);
    // Also stops at the end of the data: 4 pixels with a length of 10 give 3 visits.
    for (u64 k = 0; k < pixels && 3 * k + 3 <= VqCMPCelGetLength(f); ++k) {
      const u32 c = Raw24(f->pixels + 3 * k);
      if (c != (raw->keyColor & 0xFFFFFF)) visit(c);
    }
  }
}

// The destination needs 3 bytes for each pixel of the frame; rows are written without padding.
u32 VqCMPCelCopyRawFrame(const CelFile* raw, u32 direction, u32 frame, u8* destination) {
  CheckRaw(raw, __LINE__);
  if (!destination || direction >= CELFILE_NUMGAMEDIRECTIONS || frame >= raw->framesPerDir) ERROR_HALT(__LINE__);
  const CelFrame* f = raw->frames[VqCMPMapDirection(direction, raw->directions) * raw->framesPerDir + frame];
  if (!f) ERROR_HALT(__LINE__);
  const u64 n = 3ull * VqCMPCelGetWidth(f) * VqCMPCelGetHeight(f);
  if (n > VqCMPCelGetLength(f)) ERROR_HALT(__LINE__);
  std::memcpy(destination, f->pixels, static_cast<size_t>(n));
  return 1;
}

// ---- cel lists ------------------------------------------------------------------------

void VqCMPCelListAppend(CelList* list, const u8* pixels, u32 pitch, u32 height, u32 width, i32 offsetX,
                        i32 offsetY, u32 flip) {
  if (!list || !pixels || width == 0 || height == 0 || pitch < width) ERROR_HALT(__LINE__);
  const u32 bytes = (list->flags & CEL_FLAG_RAW24) ? 3 : 1;
  const u64 row = static_cast<u64>(width) * bytes, total = row * height;
  if (total > 0x7FFFFFFF || pitch < row) ERROR_HALT(__LINE__);
  u8* copy = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(total)));
  for (u32 r = 0; r < height; ++r) std::memcpy(copy + r * row, pixels + static_cast<u64>(r) * pitch, row);
  list->frames.push_back(CelListEntry{flip, width, height, width * height, offsetX, offsetY, copy});
}

void VqCMPCelListClear(CelList* list) {
  if (!list) ERROR_HALT(__LINE__);
  for (CelListEntry& e : list->frames) MEM_FREE(e.pixels);
  list->frames.clear();
}

u32 VqCMPCelListFrameSlot(u32 index, u32 directions, u32 framesPerDir) {
  if (directions == 0 || framesPerDir == 0 || directions > CELFILE_NUMGAMEDIRECTIONS) ERROR_HALT(__LINE__);
  // Two directions both map to file direction 0 (only the first is ever
  // shown), so they are stored in list order, as is the one of a single.
  const u32 group = index / framesPerDir;
  const u32 direction = directions <= 2 ? group : VqCMPMapDirection(group * 64 / directions, directions);
  return direction * framesPerDir + index % framesPerDir;
}

namespace {

void CheckListTarget(const CelList* list, const CelFile* cel, int line) {
  if (!list || !cel || cel->image || !cel->frames || cel->directions != list->directions ||
      static_cast<u64>(cel->directions) * cel->framesPerDir != list->frames.size())
    ERROR_HALT(line);
}

}  // namespace

void VqCMPRawCelBuildFrames(const CelList* list, CelFile* raw) {
  CheckListTarget(list, raw, __LINE__);
  if (!(list->flags & CEL_FLAG_RAW24) || !(raw->flags & CEL_FLAG_RAW24)) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < list->frames.size(); ++i) {
    const CelListEntry& e = list->frames[i];
    CelFrame*& slot = raw->frames[VqCMPCelListFrameSlot(i, raw->directions, raw->framesPerDir)];
    if (slot || static_cast<u64>(e.width) * e.height * 3 > 0x7FFFFFFF) ERROR_HALT(__LINE__);
    slot = VqCMPCelFrameAlloc(e.flip, e.width, e.height, e.offsetX, e.offsetY, e.pixels, 3 * e.width * e.height,
                              nullptr, 0);
  }
  raw->keyColor = list->keyColor;
}

void VqCMPRawFrameEnumColors(const CelFrame* frame, CelColorVisit visit, u32 keyColor) {
  if (!frame || !visit) ERROR_HALT(__LINE__);
  const u64 pixels = static_cast<u64>(VqCMPCelGetWidth(frame)) * VqCMPCelGetHeight(frame);
  if (3 * pixels > VqCMPCelGetLength(frame)) ERROR_HALT(__LINE__);
  for (u64 k = 0; k < pixels; ++k) {
    const u32 c = Raw24(frame->pixels + 3 * k);
    if (c != (keyColor & 0xFFFFFF)) visit(c);
  }
}
