/*
 * Encodes animation frames into the bit streams of a cell-based animation file and assembles the
 * file around them. A direction's frames share one bounding box, divided into cells of 4 pixels;
 * the encoder remembers for a cell its last colour entry and where its pixels last lay, so later
 * frames can be written against earlier ones. Data runs from source frames through colour
 * reduction, colour numbering and cell coding into separate bit streams, which are then joined
 * behind the frame headers. The steps depend on that order: the numbering needs the reduced
 * pixels, and the field widths need the values of all frames.
 */
#include "kit/VccWriter.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "kit/CelWriter.h"
#include "media/FastCmp.h"
#include "media/VqCMPCel.h"

namespace vqdata {

// Writes the low n bits of value, lowest first, and grows the buffer a byte at a time. Put(5, 3)
// then Put(1, 2) gives bits 1, 0, 1, 1, 0, so byte 0 is 13 and bits is 5. An n of 0 writes
// nothing, which is how fields of width 0 vanish from the headers; n must not pass 32.
void VccBits::Put(u32 value, u32 n) {
  for (u32 i = 0; i < n; ++i, ++bits) {
    if (bits / 8 >= bytes.size()) bytes.push_back(0);
    if (value >> i & 1) bytes[bits / 8] |= static_cast<u8>(1u << (bits % 8));
  }
}

// Copies bit by bit because the two streams seldom share a byte phase: the first appended bit
// lands right after the last one here, with no padding.
void VccBits::Append(const VccBits& other) {
  for (u64 i = 0; i < other.bits; ++i) Put(other.bytes[i / 8] >> (i % 8) & 1, 1);
}

// Pads with up to seven 0 bits; a stream already on a byte boundary stays as it is.
void VccBits::Align() {
  while (bits % 8) Put(0, 1);
}

// Tries the codes in ascending order and takes the first whose width holds all the values, so the
// width table's order decides the result. No values, or only zeros, fit a width of 0.
u32 VccWidthCode(const std::vector<i64>& values, bool isSigned) {
  for (u32 code = 0; code < 16; ++code) {
    const u32 n = VCC_FIELD_WIDTHS[code];
    bool fits = true;
    for (i64 v : values) {
      if (n == 0)
        fits = v == 0;
      else if (isSigned)
        fits = n == 32 ? (v >= INT32_MIN && v <= INT32_MAX) : (v >= -(i64{1} << (n - 1)) && v < (i64{1} << (n - 1)));
      else
        fits = v >= 0 && (n == 32 ? v <= 0xFFFFFFFFll : v < (i64{1} << n));
      if (!fits) break;
    }
    if (fits) return code;
  }
  return 15;
}

// Lays the parts out in the fixed reading order; nothing marks the boundaries, so one field out of
// place shifts everything behind it. codeStartBit, if given, receives the pixel codes' position
// counted from the start of the direction.
std::vector<u8> AssembleVccDirection(const VccDirectionParts& p, u64* codeStartBit) {
  VccBits b;
  b.Put(p.decodedSize, 32);
  b.Put(p.flags, 2);
  for (u32 c : p.widthCodes) b.Put(c, 4);
  u32 w[VCC_FIELD_COUNT];
  for (u32 i = 0; i < VCC_FIELD_COUNT; ++i) w[i] = VCC_FIELD_WIDTHS[p.widthCodes[i] & 15];
  for (const VccFrameInfo& f : p.frames) {
    b.Put(f.variable0, w[VCC_FIELD_VARIABLE0]);
    b.Put(f.width, w[VCC_FIELD_WIDTH]);
    b.Put(f.height, w[VCC_FIELD_HEIGHT]);
    // The cast keeps the two's complement pattern, of which Put writes the low bits: -3 in a width
    // of 4 goes out as 13.
    b.Put(static_cast<u32>(f.offsetX), w[VCC_FIELD_OFFSET_X]);
    b.Put(static_cast<u32>(f.offsetY), w[VCC_FIELD_OFFSET_Y]);
    b.Put(f.optionalBytes, w[VCC_FIELD_OPTIONAL]);
    b.Put(f.codedBytes, w[VCC_FIELD_CODED]);
    b.Put(f.topDown, 1);
  }
  // The padding exists only when there are optional bytes; without them the stream sizes follow
  // the last frame header directly, on whatever bit it ended.
  if (!p.optional.empty()) {
    b.Align();
    for (u8 byte : p.optional) b.Put(byte, 8);
  }
  // The equal, type and raw sizes are written only under their flags, while the streams below are
  // appended regardless. Parts made by hand must therefore leave a stream empty when its flag is
  // off. The code stream comes last and has no size field.
  if (p.flags & VCC_EQUAL_CELLS) b.Put(static_cast<u32>(p.equal.bits), 20);
  b.Put(static_cast<u32>(p.mask.bits), 20);
  if (p.flags & VCC_RAW_PIXELS) {
    b.Put(static_cast<u32>(p.type.bits), 20);
    b.Put(static_cast<u32>(p.raw.bits), 20);
  }
  for (u32 k : p.colorKey) b.Put(k, 32);
  b.Append(p.equal);
  b.Append(p.mask);
  b.Append(p.type);
  b.Append(p.raw);
  if (codeStartBit) *codeStartBit = b.bits;
  b.Append(p.code);
  return b.bytes;
}

std::vector<u8> AssembleVccFile(u32 version, u32 fileFlags, u32 frames, const std::vector<std::vector<u8>>& directions) {
  const u32 count = static_cast<u32>(directions.size());
  std::vector<u8> file(VCC_HEADER_SIZE + 4 * count, 0);
  file[0] = VCC_SIGNATURE;
  file[1] = static_cast<u8>(version);
  file[2] = static_cast<u8>(count);
  KStore32(file.data() + 3, frames);
  KStore32(file.data() + 7, fileFlags);
  for (u32 d = 0; d < count; ++d) {
    // The file's size at this moment is where the direction will start, so the offset has to be
    // stored before the insert. data() is fetched anew each time since the insert may move the
    // buffer.
    KStore32(file.data() + VCC_HEADER_SIZE + 4 * d, static_cast<u32>(file.size()));
    file.insert(file.end(), directions[d].begin(), directions[d].end());
  }
  return file;
}

namespace {

bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// A frame that is not top-down has its offset at the bottom edge: offsetY 0 and height 32 give
// -32. The cast to i64 matters, as an i32 minus a u32 would be computed unsigned and wrap.
i64 TopEdge(const VccFrameSource& f) { return f.topDown ? f.offsetY : static_cast<i64>(f.offsetY) - f.height; }

// A repeated slot marks the end of the usable colours, so only the first three slots are compared.
// Three and four colours both need 2 bits.
u32 BitsPerPixel(const u8* e) { return e[1] == e[0] ? 0 : (e[2] == e[1] ? 1 : 2); }

// How a cell's colour entry is written.
struct Choice {
  u32 mask = 0;
  u8 values[4] = {};
  u32 count = 0;
  bool raw = false;
  u8 entry[4] = {};
  // Starts at the largest value so that the first entry that fits replaces it.
  u64 cost = ~0ull;
};

// How many 4-bit steps an increment takes: a 15 means that more follows, so 14 takes one, 15 takes
// two (15, 0) and 40 takes three (15, 15, 10). Must agree with the loop in EncodeVccDirection that
// writes them.
u64 Nibbles(u32 d) { return d / 15 + 1; }

// The cheapest entry whose usable colours hold the cell's, over every mask
// (only 0xF without a previous entry) and every order of the cell's colours
// for the set slots, stopping early where fewer values are needed.
class EntryChooser {
 public:
  EntryChooser(u32 flags, VccValues values) : m_flags(flags), m_values(values) {}

  // Expects at most four colours, which ReduceCell ensures; with five no entry could hold them all
  // and the empty Choice would come back.
  Choice Choose(const u8* previous, const std::vector<u8>& colors, u32 pixels) {
    // The key must contain all that the answer depends on. Flags and value mode are left out
    // because they are fixed for the chooser's lifetime; the colour count keeps keys of different
    // lengths apart.
    std::string key(1, previous ? '\1' : '\0');
    if (previous) key.append(reinterpret_cast<const char*>(previous), 4);
    key.push_back(static_cast<char>(colors.size()));
    key.append(colors.begin(), colors.end());
    key.push_back(static_cast<char>(pixels));
    auto found = m_memo.find(key);
    if (found != m_memo.end()) return found->second;
    Choice best;
    std::vector<u8> order;
    for (u32 mask = previous ? 0 : 15; mask < 16; ++mask) Search(previous, mask, colors, pixels, &order, &best);
    m_memo[key] = best;
    return best;
  }

 private:
  void Search(const u8* previous, u32 mask, const std::vector<u8>& colors, u32 pixels, std::vector<u8>* order,
              Choice* best) {
    const u32 slots = static_cast<u32>(__builtin_popcount(mask));
    // Prices the order as it stands before extending it, so that shorter lists ended by a stop
    // compete too. With four nonzero colours and four slots that makes 1 + 4 + 12 + 24 + 24 = 65
    // candidates.
    Consider(previous, mask, *order, pixels, colors, best);
    if (order->size() == slots) return;
    for (u8 c : colors) {
      if (std::find(order->begin(), order->end(), c) != order->end()) continue;
      if (order->empty() && c == 0) continue;  // a first value of 0 ends the entry at once
      order->push_back(c);
      Search(previous, mask, colors, pixels, order, best);
      order->pop_back();
    }
  }

  void Consider(const u8* previous, u32 mask, const std::vector<u8>& order, u32 pixels, const std::vector<u8>& colors,
                Choice* best) {
    Choice c;
    c.mask = mask;
    c.count = static_cast<u32>(order.size());
    std::copy(order.begin(), order.end(), c.values);
    // The entry comes from the media library's own composing function, so slots outside the mask
    // are filled by the same rule for pricing and for the final choice.
    VqCMPVccComposeEntry(previous, mask, c.values, c.count, c.entry);
    const u32 bits = BitsPerPixel(c.entry);
    const u32 usable = bits == 0 ? 1 : (bits == 1 ? 2 : 4);
    for (u8 color : colors)
      if (std::find(c.entry, c.entry + usable, color) == c.entry + usable) return;
    // Fewer values than set slots need a stop, which is charged below as one more value.
    const bool stops = c.count < static_cast<u32>(__builtin_popcount(mask));
    // The type bit exists only when the mask sets a slot and the flag allows raw values. Without
    // it increments are used, whatever the value mode asks for.
    const bool typed = mask && (m_flags & VCC_RAW_PIXELS);
    for (u32 raw = 0; raw < 2; ++raw) {
      if (raw && !typed) continue;
      if (typed && m_values == VccValues::Raw && !raw) continue;
      if (m_values == VccValues::Codes && raw) continue;
      // Counts the bits this choice adds to the streams, except the equal-cell bit, which is spent
      // either way. Any change to what the encoder writes for a cell has to be mirrored here.
      u64 cost = (previous ? 4 : 0) + (typed ? 1 : 0) + static_cast<u64>(pixels) * bits;
      u8 last = 0;
      for (u32 i = 0; i < c.count; ++i) {
        // The difference wraps in a byte, so order matters: 3 then 20 costs 4 + 8 = 12 bits, but
        // 20 then 3 costs 8 + 64 = 72, as 3 - 20 becomes 239.
        cost += raw ? 8 : 4 * Nibbles(static_cast<u8>(c.values[i] - last));
        last = c.values[i];
      }
      if (stops) cost += raw ? 8 : 4;
      // The strict comparison lets the earliest candidate win a tie, which keeps the output
      // repeatable.
      if (cost < best->cost) {
        *best = c;
        best->raw = raw != 0;
        best->cost = cost;
      }
    }
  }

  u32 m_flags;
  VccValues m_values;
  std::map<std::string, Choice> m_memo;
};

// What the encoder remembers of a box cell between frames: its last coded entry, and the canvas
// position and size of the block last painted for it.
struct CellState {
  bool visited = false;
  u8 entry[4] = {};
  u64 dest = 0;
  u32 width = 0, height = 0;
};

// Keeps a cell's four commonest colours; each other pixel takes the nearest of them.
bool ReduceCell(std::vector<u8>& px, u32 pitch, u64 x, u64 y, u32 w, u32 h) {
  u32 counts[256] = {};
  for (u32 r = 0; r < h; ++r)
    for (u32 k = 0; k < w; ++k) ++counts[px[(y + r) * pitch + x + k]];
  std::vector<u8> present;
  for (u32 c = 0; c < 256; ++c)
    if (counts[c]) present.push_back(static_cast<u8>(c));
  if (present.size() <= 4) return false;
  // The list starts in ascending index order and the sort is stable, so equally common colours are
  // kept lowest index first.
  std::stable_sort(present.begin(), present.end(), [&](u8 a, u8 b) { return counts[a] > counts[b]; });
  present.resize(4);
  for (u32 r = 0; r < h; ++r)
    for (u32 k = 0; k < w; ++k) {
      u8& p = px[(y + r) * pitch + x + k];
      u8 best = present[0];
      for (u8 c : present)
        if (std::abs(c - p) < std::abs(best - p)) best = c;
      // Nearness is the distance between palette indices, not between the colours they show. With
      // 10, 20, 30 and 40 kept, a 50 becomes 40; on a tie the commoner colour stays.
      p = best;
    }
  return true;
}

// Every cell of a frame with the box cell it belongs to and its place in the frame.
template <typename Visit>
void ForEachCell(const VccFrameSource& f, i64 left, i64 top, u64 across, Visit visit) {
  // The frame's position is taken from the box's corner, so the same cell number means the same
  // place in the box for all frames. Cells come row by row, left to right, and that is the order
  // in which the streams are written.
  const u64 x = static_cast<u64>(f.offsetX - left), y = static_cast<u64>(TopEdge(f) - top);
  std::vector<u32> columns(f.width / 4 + 2), rows(f.height / 4 + 2);
  columns.resize(VqCMPVccCutCells(x, f.width, columns.data(), static_cast<u32>(columns.size())));
  rows.resize(VqCMPVccCutCells(y, f.height, rows.data(), static_cast<u32>(rows.size())));
  u64 cy = 0;
  for (u32 j = 0; j < rows.size(); ++j) {
    u64 cx = 0;
    for (u32 i = 0; i < columns.size(); ++i) {
      visit((x / 4 + i) + (y / 4 + j) * across, cx, cy, columns[i], rows[j]);
      cx += columns[i];
    }
    cy += rows[j];
  }
}

}  // namespace

// Works on copies of the pixels and writes out and stats only after the last check, so a failure
// leaves both untouched.
bool EncodeVccDirection(const std::vector<VccFrameSource>& frames, const VccOptions& o, std::vector<u8>* out,
                        VccEncodeStats* stats, std::string* why) {
  if (o.checkLimits && frames.size() > VCC_MAX_FRAMES) return Fail(why, "more than 256 frames a direction");
  for (const VccFrameSource& f : frames)
    if (f.pixels.size() != static_cast<u64>(f.width) * f.height) return Fail(why, "a frame's pixels do not fill it");
  i64 left = 0, top = 0, right = 0, bottom = 0;
  // A frame without pixels still stretches the box by its offset, though its cells are skipped
  // later.
  for (size_t i = 0; i < frames.size(); ++i) {
    const VccFrameSource& f = frames[i];
    const i64 l = f.offsetX, t = TopEdge(f);
    if (i == 0 || l < left) left = l;
    if (i == 0 || t < top) top = t;
    if (i == 0 || l + f.width > right) right = l + f.width;
    if (i == 0 || t + f.height > bottom) bottom = t + f.height;
  }
  const u64 boxWidth = static_cast<u64>(right - left), boxHeight = static_cast<u64>(bottom - top);
  const u64 across = (boxWidth + 3) / 4, down = (boxHeight + 3) / 4;
  if (o.checkLimits && (boxWidth * boxHeight > VCC_MAX_CANVAS || across * down > VCC_MAX_CELLS))
    return Fail(why, "the frames' box passes 120000 pixels or 5625 cells");
  // Holds even with checkLimits off, because the canvas below takes a byte for each pixel of the
  // box.
  if (boxWidth * boxHeight > (64u << 20)) return Fail(why, "the frames' box is too large to encode");

  // Cells of more than four colours lose their rarest first.
  std::vector<std::vector<u8>> work;
  u32 reduced = 0;
  for (const VccFrameSource& f : frames) {
    work.push_back(f.pixels);
    if (f.width && f.height)
      ForEachCell(f, left, top, across, [&](u64, u64 cx, u64 cy, u32 w, u32 h) {
        reduced += ReduceCell(work.back(), f.width, cx, cy, w, h);
      });
  }
  u8 number[256] = {};
  VccDirectionParts parts;
  parts.flags = o.flags & 3;
  {
    bool used[256] = {};
    for (const std::vector<u8>& px : work)
      for (u8 c : px) used[c] = true;
    u32 n = 0;
    for (u32 c = 0; c < 256; ++c)
      if (used[c]) {
        // Entries use dense numbers instead of palette indices, which keeps increments small. If
        // the pixels use 0, 31 and 40, these become 0, 1 and 2, and the key gets bits 0 and 31 of
        // word 0 and bit 8 of word 1.
        number[c] = static_cast<u8>(n++);
        parts.colorKey[c / 32] |= 1u << (c % 32);
      }
  }

  std::vector<CellState> cells(static_cast<size_t>(across * down));
  std::vector<u8> canvas(static_cast<size_t>(boxWidth * boxHeight), 0);
  EntryChooser chooser(parts.flags, o.values);
  // Kept apart while the cells are coded, because the code stream holds the increments of all
  // frames ahead of the first pixel index.
  VccBits increments, indices;
  for (size_t fi = 0; fi < frames.size(); ++fi) {
    const VccFrameSource& f = frames[fi];
    const std::vector<u8>& px = work[fi];
    if (!f.width || !f.height) continue;
    const u64 fx = static_cast<u64>(f.offsetX - left), fy = static_cast<u64>(TopEdge(f) - top);
    ForEachCell(f, left, top, across, [&](u64 box, u64 cx, u64 cy, u32 w, u32 h) {
      CellState& b = cells[box];
      const u64 dest = (fy + cy) * boxWidth + fx + cx;
      auto block = [&](u32 r, u32 k) { return px[(cy + r) * f.width + cx + k]; };
      auto paint = [&] {
        for (u32 r = 0; r < h; ++r)
          for (u32 k = 0; k < w; ++k) canvas[dest + r * boxWidth + k] = block(r, k);
        b.dest = dest;
        b.width = w;
        b.height = h;
      };
      if (b.visited) {
        bool equal = (parts.flags & VCC_EQUAL_CELLS) != 0;
        for (u32 r = 0; r < h && equal; ++r)
          for (u32 k = 0; k < w && equal; ++k)
            equal = block(r, k) == (b.width == w && b.height == h ? canvas[b.dest + r * boxWidth + k] : 0);
        if (parts.flags & VCC_EQUAL_CELLS) parts.equal.Put(equal, 1);
        if (equal) return paint();
      }
      std::vector<u8> colors;
      for (u32 r = 0; r < h; ++r)
        for (u32 k = 0; k < w; ++k)
          if (std::find(colors.begin(), colors.end(), number[block(r, k)]) == colors.end())
            colors.push_back(number[block(r, k)]);
      std::sort(colors.begin(), colors.end());
      const Choice c = chooser.Choose(b.visited ? b.entry : nullptr, colors, w * h);
      if (b.visited) parts.mask.Put(c.mask, 4);
      if (c.mask && (parts.flags & VCC_RAW_PIXELS)) parts.type.Put(c.raw, 1);
      u8 last = 0;
      auto value = [&](u8 v) {
        if (c.raw) {
          parts.raw.Put(v, 8);
        } else {
          u32 d = static_cast<u8>(v - last);
          for (; d >= 15; d -= 15) increments.Put(15, 4);
          increments.Put(d, 4);
        }
        last = v;
      };
      for (u32 i = 0; i < c.count; ++i) value(c.values[i]);
      if (c.count < static_cast<u32>(__builtin_popcount(c.mask))) value(last);  // the stop
      std::memcpy(b.entry, c.entry, 4);
      b.visited = true;
      const u32 bits = BitsPerPixel(c.entry);
      if (bits)
        for (u32 r = 0; r < h; ++r)
          for (u32 k = 0; k < w; ++k)
            indices.Put(static_cast<u32>(std::find(c.entry, c.entry + 4, number[block(r, k)]) - c.entry), bits);
      paint();
    });
  }
  parts.code = increments;
  parts.code.Append(indices);
  for (const VccBits* s : {&parts.equal, &parts.mask, &parts.type, &parts.raw})
    if (s->bits >= (1u << 20)) return Fail(why, "a stream passes the 20-bit sizes");

  std::vector<i64> fields[VCC_FIELD_COUNT];
  for (size_t fi = 0; fi < frames.size(); ++fi) {
    const VccFrameSource& f = frames[fi];
    VccFrameInfo info{f.variable0, f.width, f.height, f.offsetX, f.offsetY,
                      static_cast<u32>(f.optional.size()), 0, f.topDown};
    if (f.width && f.height) {
      u32 length = 0;
      u8* runs = FastCmpEncodeFrame(work[fi].data(), f.width, f.height, f.topDown, &length);
      MEM_FREE(runs);
      info.codedBytes = length;
    }
    parts.decodedSize += CEL_FRAME_HEADER_SIZE + info.codedBytes + CEL_FRAME_TRAILER;
    parts.optional.insert(parts.optional.end(), f.optional.begin(), f.optional.end());
    const i64 values[VCC_FIELD_COUNT] = {info.variable0, info.width, info.height, info.offsetX, info.offsetY,
                                         info.optionalBytes, info.codedBytes};
    for (u32 k = 0; k < VCC_FIELD_COUNT; ++k) fields[k].push_back(values[k]);
    parts.frames.push_back(info);
  }
  for (u32 k = 0; k < VCC_FIELD_COUNT; ++k)
    parts.widthCodes[k] = VccWidthCode(fields[k], k == VCC_FIELD_OFFSET_X || k == VCC_FIELD_OFFSET_Y);
  VccEncodeStats s;
  s.reducedCells = reduced;
  *out = AssembleVccDirection(parts, &s.codeStartBit);
  s.bytes = static_cast<u32>(out->size());
  if (stats) *stats = s;
  return true;
}

bool BuildVccFile(const std::vector<std::vector<VccFrameSource>>& directions, const VccOptions& o,
                  std::vector<u8>* file, std::vector<VccEncodeStats>* stats, std::string* why) {
  if (directions.empty() || directions.size() > 255) return Fail(why, "a file holds 1 to 255 directions");
  std::vector<std::vector<u8>> bytes(directions.size());
  if (stats) stats->clear();
  for (size_t d = 0; d < directions.size(); ++d) {
    if (directions[d].size() != directions[0].size()) return Fail(why, "the directions hold different frame counts");
    VccEncodeStats s;
    std::string reason;
    if (!EncodeVccDirection(directions[d], o, &bytes[d], &s, &reason))
      return Fail(why, "direction " + std::to_string(d) + ": " + reason);
    if (stats) stats->push_back(s);
  }
  *file = AssembleVccFile(0, 0, static_cast<u32>(directions[0].size()), bytes);
  return true;
}

std::vector<std::vector<VccFrameSource>> VccFramesOfCel(const CelSource& s) {
  std::vector<std::vector<VccFrameSource>> out(s.directions);
  for (u32 d = 0; d < s.directions; ++d) {
    u32 sector = 0;
    if (s.directions > 2)
      while (VqCMPMapDirection(sector * (64 / s.directions), s.directions) != d) ++sector;
    for (u32 f = 0; f < s.frames; ++f) {
      VccFrameSource fr;
      fr.variable0 = s.flip;
      fr.topDown = s.flip;
      fr.width = s.width;
      fr.height = s.height;
      fr.offsetX = s.offsetX;
      fr.offsetY = s.offsetY;
      fr.pixels = CelSourcePixels(s, sector, f);
      out[d].push_back(std::move(fr));
    }
  }
  return out;
}

bool VccOptionsForCoding(const std::string& coding, VccOptions* o) {
  if (coding == "raw") {
    o->flags = VCC_EQUAL_CELLS | VCC_RAW_PIXELS;
    o->values = VccValues::Raw;
    return true;
  }
  if (coding == "codes") {
    o->flags = VCC_EQUAL_CELLS;
    o->values = VccValues::Codes;
    return true;
  }
  return false;
}

bool BuildVccFromCel(const CelSource& source, const VccOptions& options, const std::string& spoil,
                     std::vector<u8>* file, u32* reducedCells, std::string* why) {
  if (!spoil.empty() && spoil != "box" && spoil != "cut") return Fail(why, "--break takes box or cut");
  std::vector<std::vector<VccFrameSource>> directions = VccFramesOfCel(source);
  VccOptions o = options;
  if (spoil == "box") {
    directions[0].back().offsetX += 4000;
    o.checkLimits = false;
  }
  std::vector<VccEncodeStats> stats;
  if (!BuildVccFile(directions, o, file, &stats, why)) return false;
  if (reducedCells) {
    *reducedCells = 0;
    for (const VccEncodeStats& s : stats) *reducedCells += s.reducedCells;
  }
  if (spoil == "cut") {
    const u32 last = KLoad32(file->data() + VCC_HEADER_SIZE + 4 * (source.directions - 1));
    const u64 codes = stats.back().codeStartBit / 8;
    file->resize(static_cast<size_t>(last + codes + (stats.back().bytes - codes) / 2));
  }
  return true;
}

}  // namespace vqdata
