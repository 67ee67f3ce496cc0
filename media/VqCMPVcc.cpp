/*
 * Decodes the directions of a sprite file into frames, each a header, run-coded rows and spare
 * bytes, in one block from the caller's pool. The header functions check the file header and its
 * direction offsets. VqCMPDecodeSprite then reads each wanted direction's headers to add up the
 * sizes, allocates once, and reads them again to run a Decoder. The Decoder walks the 4 x 4 cells
 * of the frames twice, first to gather colours and then to draw them on a canvas from which the
 * frames are encoded. Decoding works in a single shared Storage, so one lock is held throughout.
 */
#include "media/VqCMPVcc.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "Platform/PlatLock.h"
#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/FileSystem.h"
#include "Source/Corbel/Src/LogManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/FastCmp.h"
#include "media/GfxHash.h"
#include "media/VqCMPCel.h"

namespace {

std::atomic<u32> gStarts{0};

// Built on first use, which C++ guards against two threads at once, and not destroyed afterwards.
PlatCritSect& DecoderLock() {
  static PlatCritSect* lock = new PlatCritSect();
  return *lock;
}

// A read position over one direction's bytes, least significant bit first. A
// read past the bytes yields 0 and marks the overrun.
struct Bits {
  const u8* base;
  u64 bytes;
  // Counted in bits from base, so a stream can begin in the middle of a byte.
  u64 pos;
  // Shared by the streams of one decoder, and only ever set, so a single test at the end covers
  // them.
  bool* overrun;

  // From the byte 0xB4 (10110100), Read(3) gives 4 and the following Read(5) gives 22. A read of 0
  // bits gives 0 and cannot overrun.
  u32 Read(u32 n) {
    if (n == 0) return 0;
    if (pos + n > bytes * 8) {
      *overrun = true;
      // Just past the end, so later reads of one bit or more fail as well.
      pos = bytes * 8 + 1;
      return 0;
    }
    const u64 at = pos >> 3;
    u64 word = 0;
    // A shift of up to 7 plus 32 wanted bits fits the 64-bit word. Near the end the bytes are
    // gathered singly, so nothing beyond the buffer is touched.
    if (at + 8 <= bytes) {
      word = KLoad32(base + at) | static_cast<u64>(KLoad32(base + at + 4)) << 32;
    } else {
      for (u64 i = 0; at + i < bytes; ++i) word |= static_cast<u64>(base[at + i]) << (8 * i);
    }
    const u32 v = static_cast<u32>((word >> (pos & 7)) & ((1ull << n) - 1));
    pos += n;
    return v;
  }
  i32 ReadSigned(u32 n) {
    u32 v = Read(n);
    // Extends the sign: 13 read in 4 bits has its top bit set and becomes -3. For n of 32 the
    // value is already complete, and shifting a u32 by 32 would be undefined.
    if (n > 0 && n < 32 && ((v >> (n - 1)) & 1)) v |= ~0u << n;
    return static_cast<i32>(v);
  }
  void Skip(u64 n) {
    pos += n;
    if (pos > bytes * 8) *overrun = true;
  }
  // Rounds up to a whole byte: 13 becomes 16, and 16 stays.
  void Align() { pos = (pos + 7) & ~7ull; }
};

struct CellRecord {
  i32 entry;  // the entry the box cell got last (first pass), -1 none
  u32 dest;   // canvas index of the last frame cell drawn here (second pass)
  // Size of the cell at dest; an equal cell is copied only if its size matches.
  u32 width, height;
  u32 drawn;
};

// The one set of working storage, used under the decoder lock.
struct Storage {
  // The Decoder holds a reference to this, so no other direction may be read into it during a run.
  VccDirectionInfo info;
  u8 canvas[VCC_MAX_CANVAS];
  CellRecord cells[VCC_MAX_CELLS];
  // Four colours an entry: colour numbers during the first pass, palette bytes after it.
  u8 entries[VCC_MAX_ENTRIES][4];
  u32 columns[VCC_MAX_CELLS + 2], rows[VCC_MAX_CELLS + 2];
};
Storage& S() {
  static Storage* s = new Storage();
  return *s;
}

// For a bottom-up frame offsetY is the edge below the last row: offset 10 and height 4 give rows 6
// to 9, so the top is 6.
i64 TopEdge(const VccFrameInfo& f) { return f.topDown ? f.offsetY : static_cast<i64>(f.offsetY) - f.height; }

bool Empty(const VccFrameInfo& f) { return f.width == 0 || f.height == 0; }

// Bytes a frame takes in the output: header, runs and the spare bytes.
u64 FrameBytes(const VccFrameInfo& f) { return CEL_FRAME_HEADER_SIZE + static_cast<u64>(f.codedBytes) + CEL_FRAME_TRAILER; }

// Serves one direction. The caller must hold the decoder lock, because the canvas, cells and
// entries live in S().
class Decoder {
 public:
  Decoder(const u8* bytes, u32 size, const VccDirectionInfo& info) : m_bytes(bytes), m_size(size), m_info(info) {}

  // Decodes the direction's frames into out (its decoded size). Null on
  // success, else the reason.
  const char* Run(u8* out) {
    Storage& s = S();
    const VccDirectionInfo& in = m_info;
    m_across = static_cast<u32>(in.cellsAcross);
    m_pitch = static_cast<u32>(in.boxWidth);
    const u32 cells = static_cast<u32>(in.cellsAcross * in.cellsDown);
    u8 toColor[256] = {};
    // Numbers the colours whose key bit is set: with bits 0, 5 and 9 set, numbers 0, 1 and 2 stand
    // for colours 0, 5 and 9.
    for (u32 c = 0, n = 0; c < 256; ++c)
      if (in.colorKey[c / 32] >> (c % 32) & 1) toColor[n++] = static_cast<u8>(c);
    // The streams lie end to end in this order. The code stream comes last and has no stored size.
    m_equal = Stream(in.streamStart);
    m_mask = Stream(in.streamStart + in.equalBits);
    m_type = Stream(in.streamStart + in.equalBits + in.maskBits);
    m_raw = Stream(in.streamStart + in.equalBits + in.maskBits + in.typeBits);
    m_code = Stream(in.codeStart);

    ClearCells(cells);
    m_entries = 0;
    for (u32 f = 0; f < in.frameCount; ++f)
      if (!Empty(in.frames[f]))
        if (const char* why = WalkFrame(in.frames[f], true)) return why;
    // Done only after the whole first pass, because new entries take over slots of earlier ones,
    // and those must still be colour numbers.
    for (u32 e = 0; e < m_entries; ++e)
      for (u32 k = 0; k < 4; ++k) s.entries[e][k] = toColor[s.entries[e][k]];

    ClearCells(cells);
    std::memset(s.canvas, 0, static_cast<size_t>(in.boxWidth * in.boxHeight));
    // The second pass reads the equal bits again from the start. It visits the same cells in the
    // same order, so it skips entries exactly where the first pass made none. The code stream is
    // not rewound: its pixel codes follow the colour steps.
    m_equal = Stream(in.streamStart);
    m_used = 0;
    u64 at = 0;
    for (u32 f = 0; f < in.frameCount; ++f) {
      const VccFrameInfo& fr = in.frames[f];
      if (!Empty(fr))
        if (const char* why = WalkFrame(fr, false)) return why;
      // Tested before Encode writes, so output stays within the direction's share of the block.
      if (at + FrameBytes(fr) > in.decodedSize) return "frames pass the decoded size";
      if (const char* why = Encode(fr, out + at)) return why;
      at += FrameBytes(fr);
    }
    // An overrun stream yields zeros, so the passes still finish and one test here is enough.
    if (m_overrun) return "a stream passes the direction's bytes";
    return nullptr;
  }

 private:
  Bits Stream(u64 at) { return Bits{m_bytes, m_size, at, &m_overrun}; }

  void ClearCells(u32 cells) {
    for (u32 i = 0; i < cells; ++i) S().cells[i] = CellRecord{-1, 0, 0, 0, 0};
  }

  // Visits the frame's cells, left to right and rows of cells top to bottom.
  const char* WalkFrame(const VccFrameInfo& f, bool first) {
    Storage& s = S();
    // The box encloses every frame, so both differences are 0 or more.
    const u64 x = static_cast<u64>(f.offsetX - m_info.boxLeft), y = static_cast<u64>(TopEdge(f) - m_info.boxTop);
    const u32 nx = VqCMPVccCutCells(x, f.width, s.columns, VCC_MAX_CELLS + 2);
    const u32 ny = VqCMPVccCutCells(y, f.height, s.rows, VCC_MAX_CELLS + 2);
    u64 top = y;
    for (u32 j = 0; j < ny; ++j) {
      u64 left = x;
      for (u32 i = 0; i < nx; ++i) {
        // The cut follows the box's 4-pixel grid, so frame cell i lies in box column x / 4 + i.
        // With x = 6 the first cell is 2 wide in column 1, and the next begins at 8, in column 2.
        const u32 box = static_cast<u32>((x / 4 + i) + (y / 4 + j) * m_across);
        const char* why = first ? Entry(box) : Draw(box, static_cast<u32>(top * m_pitch + left), s.columns[i], s.rows[j]);
        if (why) return why;
        left += s.columns[i];
      }
      top += s.rows[j];
    }
    return nullptr;
  }

  // First pass: the cell's colour entry, in colour numbers.
  const char* Entry(u32 box) {
    Storage& s = S();
    CellRecord& b = s.cells[box];
    const u8* previous = b.entry >= 0 ? s.entries[b.entry] : nullptr;
    u32 mask = 0xF;
    if (previous) {
      // An equal cell keeps its entry, and no new one is made.
      if ((m_info.flags & VCC_EQUAL_CELLS) && m_equal.Read(1)) return nullptr;
      // The mask says which of the four slots get new values. A cell met for the first time has no
      // old slots, so it takes all four and reads no mask.
      mask = m_mask.Read(4);
    }
    const bool raw = mask && (m_info.flags & VCC_RAW_PIXELS) && m_type.Read(1);
    // Tested before the write. An empty mask still makes an entry, a copy of the old one, because
    // the second pass will take one for this cell.
    if (m_entries >= VCC_MAX_ENTRIES) return "more than 65536 colour entries";
    u8 values[4];
    u32 count = 0;
    u8 last = 0;
    for (i32 slot = 3; slot >= 0; --slot) {
      if (!(mask >> slot & 1)) continue;
      u8 v = last;
      if (raw) {
        v = static_cast<u8>(m_raw.Read(8));
      } else {
        // Steps add to the last value, and a step of 15 means another follows: from 10, steps 15
        // and 3 give 28.
        for (u32 step = 15; step == 15;) {
          step = m_code.Read(4);
          v = static_cast<u8>(v + step);
        }
      }
      // A repeated value ends the list early, so fewer values than mask bits can come out. A first
      // value of 0 also ends it, as last starts at 0.
      if (v == last) break;
      values[count++] = v;
      last = v;
    }
    VqCMPVccComposeEntry(previous, mask, values, count, s.entries[m_entries]);
    b.entry = static_cast<i32>(m_entries++);
    return nullptr;
  }

  // Second pass: the cell's pixels into the canvas.
  const char* Draw(u32 box, u32 dest, u32 width, u32 height) {
    Storage& s = S();
    CellRecord& b = s.cells[box];
    u8* to = s.canvas + dest;
    if (b.drawn && (m_info.flags & VCC_EQUAL_CELLS) && m_equal.Read(1)) {
      if (b.width == width && b.height == height) {
        // At the same place the pixels are already on the canvas and nothing needs doing.
        if (b.dest != dest) {
          // Cells are at most 5 x 5, hence 25 bytes. Old and new place can overlap, so the pixels
          // go through a copy.
          u8 scratch[25];
          for (u32 r = 0; r < height; ++r) std::memcpy(scratch + r * width, s.canvas + b.dest + r * m_pitch, width);
          for (u32 r = 0; r < height; ++r) std::memcpy(to + r * m_pitch, scratch + r * width, width);
        }
      } else {
        for (u32 r = 0; r < height; ++r) std::memset(to + r * m_pitch, 0, width);
      }
    } else {
      if (m_used >= m_entries) return "more cells drawn than colour entries made";
      // Entries are used up in the order the first pass made them.
      const u8* c = s.entries[m_used++];
      // Bits for each pixel: 0 when the first two colours match, 1 when the second and third do,
      // else 2. {5, 0, 0, 0} takes 1 bit, {9, 5, 0, 0} takes 2.
      const u32 bits = c[1] == c[0] ? 0 : (c[2] == c[1] ? 1 : 2);
      for (u32 r = 0; r < height; ++r)
        for (u32 k = 0; k < width; ++k) to[r * m_pitch + k] = bits ? c[m_code.Read(bits)] : c[0];
    }
    b = CellRecord{b.entry, dest, width, height, 1};
    return nullptr;
  }

  // The frame's header, runs and spare bytes at out.
  const char* Encode(const VccFrameInfo& f, u8* out) {
    const bool empty = Empty(f);
    // A frame with one side 0 is written as 0 x 0, but keeps its offsets.
    const u32 words[8] = {f.variable0, empty ? 0 : f.width, empty ? 0 : f.height, static_cast<u32>(f.offsetX),
                          static_cast<u32>(f.offsetY), 0, 0, f.codedBytes};
    for (u32 i = 0; i < 8; ++i) KStore32(out + 4 * i, words[i]);
    u64 length = 0;
    if (!empty) {
      const u64 x = static_cast<u64>(f.offsetX - m_info.boxLeft), y = static_cast<u64>(TopEdge(f) - m_info.boxTop);
      length = FastCmpEncodeRows(S().canvas + y * m_pitch + x, m_pitch, f.width, f.height, f.topDown,
                                 out + CEL_FRAME_HEADER_SIZE, f.codedBytes);
    }
    // An empty frame passes only if its coded byte count is 0.
    if (length != f.codedBytes) return "runs do not come to the coded byte count";
    std::memset(out + CEL_FRAME_HEADER_SIZE + f.codedBytes, 0, CEL_FRAME_TRAILER);
    return nullptr;
  }

  const u8* m_bytes;
  u32 m_size;
  const VccDirectionInfo& m_info;
  // The streams point at this member, so a copied Decoder would still report to the original.
  bool m_overrun = false;
  Bits m_equal{}, m_mask{}, m_type{}, m_raw{}, m_code{};
  u32 m_across = 0, m_pitch = 0;
  u32 m_entries = 0, m_used = 0;
};

// One text for each thread; it stays until that thread's next refusal, and a later success does
// not clear it.
thread_local char gLastRefusal[160];

void* Refuse(const char* fileName, u32 direction, const char* why) {
  std::snprintf(gLastRefusal, sizeof(gLastRefusal), "direction %u: %s", direction, why);
  LogPrintf("Sprite Decompression Error");
  LogPrintf("Sprite Decompression Error -- File:%s", fileName ? fileName : "(unnamed)");
  LogPrintf("Sprite Decompression Error -- direction %u: %s", direction, why);
  return nullptr;
}

}  // namespace

const char* VqCMPVccLastRefusal() { return gLastRefusal; }

// Cuts a width at the box's 4-pixel grid and joins a last single pixel to the cell before it. From
// x = 6, width 8 gives 2, 4, 2; from x = 0, width 9 gives 4, 5. So a cell is 1 to 5 pixels wide,
// and only the first can be narrowed by the grid.
u32 VqCMPVccCutCells(u64 x, u64 width, u32* widths, u32 max) {
  if (!widths) ERROR_HALT(__LINE__);
  const u64 a = x % 4;
  u32 n = 0;
  for (u64 left = width; left && n < max;) {
    u64 cell;
    if (n == 0)
      cell = left <= 5 - a ? left : 4 - a;
    else
      cell = left <= 5 ? left : 4;
    widths[n++] = static_cast<u32>(cell);
    left -= cell;
  }
  return n;
}

// Values fill the set slots from 3 down, and clear slots keep the old entry. With a full mask,
// values 1, 2, 3, 4 give {4, 3, 2, 1}, while 5, 9 alone give {9, 5, 0, 0}. With old {1, 2, 3, 4},
// slots 0, 1 and 3 set and the one value 7, the result is {7, 0, 3, 0}.
void VqCMPVccComposeEntry(const u8* previous, u32 mask, const u8* values, u32 count, u8* e) {
  if (!e || (count && !values)) ERROR_HALT(__LINE__);
  auto old = [&](i32 slot) { return previous ? previous[slot] : static_cast<u8>(0); };
  u32 used = 0;
  i32 stop = -1;
  for (i32 slot = 3; slot >= 0; --slot) {
    if (!(mask >> slot & 1))
      e[slot] = old(slot);
    else if (used < count)
      e[slot] = values[used++];
    else {
      stop = slot;
      break;
    }
  }
  if (stop < 0) return;
  // The values decoded so far move down into the set slots from slot 0; the
  // other set slots become 0, and the clear slots below the stop copy the old entry.
  u8 kept[4];
  // The values are copied out first because the loop after this overwrites the slots they sit in.
  u32 n = 0;
  for (i32 slot = stop + 1; slot < 4; ++slot)
    if (mask >> slot & 1) kept[n++] = e[slot];
  for (u32 slot = 0, k = 0; slot < 4; ++slot)
    if (mask >> slot & 1) e[slot] = k < n ? kept[k++] : 0;
  for (i32 slot = 0; slot < stop; ++slot)
    if (!(mask >> slot & 1)) e[slot] = old(slot);
}

// Reads the headers without decoding any cell. On failure *why is set and *out may be partly
// filled.
u32 VqCMPVccReadDirection(const u8* bytes, u32 size, u32 frames, VccDirectionInfo* out, const char** why) {
  if (!out || !why || (!bytes && size)) ERROR_HALT(__LINE__);
  *why = nullptr;
  if (frames > VCC_MAX_FRAMES) {
    *why = "more than 256 frames a direction";
    return 0;
  }
  bool overrun = false;
  Bits r{bytes, size, 0, &overrun};
  VccDirectionInfo& in = *out;
  in.decodedSize = r.Read(32);
  in.flags = r.Read(2);
  u32 widths[VCC_FIELD_COUNT];
  // A 4-bit code picks each field's width in bits for the whole direction; a field of width 0
  // reads as 0.
  for (u32 i = 0; i < VCC_FIELD_COUNT; ++i) widths[i] = VCC_FIELD_WIDTHS[in.widthCodes[i] = r.Read(4)];
  in.frameCount = frames;
  u64 optional = 0;
  for (u32 f = 0; f < frames; ++f) {
    VccFrameInfo& fr = in.frames[f];
    fr.variable0 = r.Read(widths[VCC_FIELD_VARIABLE0]);
    fr.width = r.Read(widths[VCC_FIELD_WIDTH]);
    fr.height = r.Read(widths[VCC_FIELD_HEIGHT]);
    fr.offsetX = r.ReadSigned(widths[VCC_FIELD_OFFSET_X]);
    fr.offsetY = r.ReadSigned(widths[VCC_FIELD_OFFSET_Y]);
    fr.optionalBytes = r.Read(widths[VCC_FIELD_OPTIONAL]);
    fr.codedBytes = r.Read(widths[VCC_FIELD_CODED]);
    fr.topDown = r.Read(1);
    optional += fr.optionalBytes;
  }
  // The optional bytes of all frames lie together after the last frame header, from the next whole
  // byte.
  if (optional) {
    r.Align();
    r.Skip(optional * 8);
  }
  in.equalBits = (in.flags & VCC_EQUAL_CELLS) ? r.Read(20) : 0;
  in.maskBits = r.Read(20);
  in.typeBits = (in.flags & VCC_RAW_PIXELS) ? r.Read(20) : 0;
  in.rawBits = (in.flags & VCC_RAW_PIXELS) ? r.Read(20) : 0;
  for (u32& k : in.colorKey) k = r.Read(32);
  in.streamStart = r.pos;
  in.codeStart = r.pos + in.equalBits + in.maskBits + in.typeBits + in.rawBits;
  // Nothing read above is relied on before this test, since an overrun read gives 0.
  if (overrun || in.codeStart > static_cast<u64>(size) * 8) {
    *why = "the headers and streams pass the direction's bytes";
    return 0;
  }
  i64 left = 0, top = 0, right = 0, bottom = 0;
  for (u32 f = 0; f < frames; ++f) {
    const VccFrameInfo& fr = in.frames[f];
    const i64 l = fr.offsetX, t = TopEdge(fr), rr = l + fr.width, b = t + fr.height;
    // Frame 0 sets the box, so it does not have to include the origin; later frames widen it.
    if (f == 0 || l < left) left = l;
    if (f == 0 || t < top) top = t;
    if (f == 0 || rr > right) right = rr;
    if (f == 0 || b > bottom) bottom = b;
  }
  in.boxLeft = left;
  in.boxTop = top;
  in.boxWidth = static_cast<u64>(right - left);
  in.boxHeight = static_cast<u64>(bottom - top);
  if (in.boxWidth * in.boxHeight > VCC_MAX_CANVAS) {
    *why = "the frames' box passes 120000 pixels";
    return 0;
  }
  in.cellsAcross = (in.boxWidth + 3) / 4;
  in.cellsDown = (in.boxHeight + 3) / 4;
  if (in.cellsAcross * in.cellsDown > VCC_MAX_CELLS) {
    *why = "the frames' box passes 5625 cells";
    return 0;
  }
  return 1;
}

u32 VqCMPParseVccHeader(const u8* bytes, u32 size, u32 fileSize, SpriteHeader* header) {
  if (!header) ERROR_HALT(__LINE__);
  if (!bytes || size < VCC_HEADER_SIZE || bytes[0] != VCC_SIGNATURE) return 0;
  const u32 announced = bytes[2], frames = KLoad32(bytes + 3);
  // Directions beyond the limit are dropped, and the last one kept then runs to the end of the
  // file.
  const u32 kept = announced < SPRITE_MAX_DIRECTIONS ? announced : SPRITE_MAX_DIRECTIONS;
  if (size < VCC_HEADER_SIZE + 4 * kept || kept == 0 || frames == 0) return 0;
  u32 offsets[SPRITE_MAX_DIRECTIONS + 1];
  for (u32 d = 0; d < kept; ++d) offsets[d] = KLoad32(bytes + VCC_HEADER_SIZE + 4 * d);
  // The file size closes the table, so direction d always spans offsets[d] to offsets[d + 1].
  offsets[kept] = fileSize;
  if (offsets[0] < VCC_HEADER_SIZE + 4 * kept) return 0;
  // Offsets must rise strictly, so no direction is empty. The header is changed only after this
  // last check.
  for (u32 d = 0; d < kept; ++d)
    if (offsets[d] >= offsets[d + 1]) return 0;
  header->state |= SPRITE_HEADER_ANIMATION;
  header->version = bytes[1];
  header->fileFlags = KLoad32(bytes + 7);
  header->encoding = 0;
  header->directions = kept;
  header->framesPerDir = frames;
  std::memcpy(header->offsets, offsets, sizeof(u32) * (kept + 1));
  return 1;
}

u32 VqCMPReadVccHeader(const char* fileName, SpriteHeader* header) {
  if (!header) ERROR_HALT(__LINE__);
  HKFILE file = nullptr;
  if (!fileName || !FileOpen(fileName, &file) || !file) return 0;
  const u32 fileSize = FileGetSize(file, nullptr);
  u8 bytes[VCC_HEADER_SIZE + 4 * SPRITE_MAX_DIRECTIONS];
  // Reads at most the header and the largest offset table; a smaller file is read whole, and the
  // parser works from the count that arrived.
  const u32 want = fileSize < sizeof(bytes) ? fileSize : static_cast<u32>(sizeof(bytes));
  u32 got = 0;
  const bool read = fileSize != 0xFFFFFFFF && FileReadEx(file, bytes, want, &got, nullptr, nullptr, 0);
  FileClose(file);
  return read ? VqCMPParseVccHeader(bytes, got, fileSize, header) : 0;
}

// The source begins at direction first, not at the start of the file. offsets is indexed by
// direction number, so it must reach first + count - 1. The block returned comes from the pool and
// passes to the caller; a refusal gives null and a total of 0.
void* VqCMPDecodeSprite(const u8* source, PoolSystem* pool, u32 sourceSize, const SpriteHeader* header, i32* offsets,
                        u32 first, u32 count, u32* total, const char* fileName) {
  if (!header || !offsets || !total || count == 0 || first + count > header->directions ||
      header->directions > SPRITE_MAX_DIRECTIONS)
    ERROR_HALT(__LINE__);
  *total = 0;
  if (!source) return Refuse(fileName, first, "no bytes");
  PlatCritSectLock hold(DecoderLock());
  VccDirectionInfo& info = S().info;
  const u32 base = header->offsets[first];
  // Each direction's bytes, its headers and its size first: nothing is
  // allocated for a stream whose sizes do not add up.
  u64 sum = 0;
  for (u32 d = first; d < first + count; ++d) {
    const u64 start = static_cast<u64>(header->offsets[d]) - base, end = static_cast<u64>(header->offsets[d + 1]) - base;
    if (header->offsets[d] < base || end < start || start > sourceSize)
      return Refuse(fileName, d, "the direction lies outside the bytes");
    // The bytes may end inside a direction, which is then cut short, and the stream checks decide
    // whether it still decodes.
    const u32 size = static_cast<u32>((end < sourceSize ? end : sourceSize) - start);
    const char* why = nullptr;
    if (!VqCMPVccReadDirection(source + start, size, header->framesPerDir, &info, &why)) return Refuse(fileName, d, why);
    u64 need = 0;
    for (u32 f = 0; f < info.frameCount; ++f) need += FrameBytes(info.frames[f]);
    // The sizes must match exactly, since both the block and the place of the next direction are
    // worked out from decodedSize.
    if (need != info.decodedSize) return Refuse(fileName, d, "the decoded size is not what the frames take");
    sum += need;
    if (sum > VCC_MAX_OUTPUT) return Refuse(fileName, d, "the decoded directions pass 64 MiB");
  }
  u8* out = static_cast<u8*>(MEM_POOL_ALLOC(pool, sum ? static_cast<u32>(sum) : 1u));
  u64 at = 0;
  for (u32 d = first; d < first + count; ++d) {
    const u64 start = static_cast<u64>(header->offsets[d]) - base, end = static_cast<u64>(header->offsets[d + 1]) - base;
    const u32 size = static_cast<u32>((end < sourceSize ? end : sourceSize) - start);
    const char* why = nullptr;
    // The info holds only one direction, so it is read again. These bytes passed the first round,
    // so a failure here halts.
    if (!VqCMPVccReadDirection(source + start, size, header->framesPerDir, &info, &why)) ERROR_HALT(__LINE__);
    offsets[d] = static_cast<i32>(at);
    if ((why = Decoder(source + start, size, info).Run(out + at))) {
      // The whole block is given back, although offsets of directions already decoded stay
      // written.
      MEM_POOL_FREE(pool, out);
      return Refuse(fileName, d, why);
    }
    at += info.decodedSize;
  }
  *total = static_cast<u32>(sum);
  return out;
}

void VqCMPVccStartup() {
  if (gStarts.fetch_add(1) == 0) DecoderLock();
}

void VqCMPVccShutdown() {
  u32 n = gStarts.load();
  // The exchange reloads n when another thread got in first, and the test for 0 stops surplus
  // calls from wrapping the count.
  while (n && !gStarts.compare_exchange_weak(n, n - 1)) {
  }
}
