// Animation files: the header, the cell cut and the colour entries, hand-made
// directions that pin the decoder's rules, broken streams refused with the
// decompression error, and random frame sets through the kit's encoder and
// back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "kit/VccWriter.h"
#include "media/FastCmp.h"
#include "media/GfxHash.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPVcc.h"

namespace {

using Bytes = std::vector<u8>;
using ::testing::HasSubstr;
using vqdata::VccBits;
using vqdata::VccDirectionParts;
using vqdata::VccFrameSource;
// Runs before main, so the variable is set before a test can log. The comma operator makes the
// constant true whatever setenv answers.
const bool kLogToStderr = (setenv("VQ_LOG_TO_STDERR", "1", 1), true);

// A frame with no width or height has no runs, and the encoder isn't called for it. Otherwise its
// buffer is copied and handed back to the pool.
Bytes Runs(const Bytes& pixels, u32 w, u32 h, u32 flip) {
  if (!w || !h) return {};
  u32 length = 0;
  u8* runs = FastCmpEncodeFrame(pixels.data(), w, h, flip, &length);
  Bytes out(runs, runs + length);
  MEM_FREE(runs);
  return out;
}

// Every direction of a file decoded; empty when the decode refuses it.
struct Decoded {
  bool ok = false;
  std::vector<std::vector<Bytes>> frames;  // per direction, each frame's header, runs and spare bytes
};

// Parses the header and decodes all directions in one call, then cuts the result into frames so
// that a test can compare them one by one. A refused header or stream leaves ok false; a refused
// stream must also leave the total at 0.
Decoded Decode(const Bytes& file, const char* name = "test.vcc") {
  Decoded d;
  SpriteHeader h{};
  if (!VqCMPParseVccHeader(file.data(), static_cast<u32>(file.size()), static_cast<u32>(file.size()), &h)) return d;
  i32 offsets[SPRITE_MAX_DIRECTIONS + 1] = {};
  u32 total = 0;
  auto* out = static_cast<u8*>(VqCMPDecodeSprite(file.data() + h.offsets[0], nullptr,
                                                 static_cast<u32>(file.size() - h.offsets[0]), &h, offsets, 0,
                                                 h.directions, &total, name));
  if (!out) {
    EXPECT_EQ(total, 0u);
    return d;
  }
  d.ok = true;
  for (u32 dir = 0; dir < h.directions; ++dir) {
    u64 at = static_cast<u32>(offsets[dir]);
    d.frames.emplace_back();
    for (u32 f = 0; f < h.framesPerDir; ++f) {
      // The word at byte 28 gives the length of the runs, so a frame's start is found only by
      // walking from the one before.
      const u64 size = CEL_FRAME_HEADER_SIZE + KLoad32(out + at + 28) + CEL_FRAME_TRAILER;
      EXPECT_LE(at + size, total);
      d.frames.back().emplace_back(out + at, out + at + size);
      at += size;
    }
  }
  MEM_FREE(out);
  return d;
}

// What a frame decodes to: its header, the runs of its pixels, 3 zero bytes.
Bytes Expected(u32 var0, u32 w, u32 h, i32 x, i32 y, u32 td, const Bytes& pixels) {
  const bool empty = !w || !h;
  const Bytes runs = Runs(pixels, w, h, td);
  Bytes out(CEL_FRAME_HEADER_SIZE + runs.size() + CEL_FRAME_TRAILER, 0);
  // Eight words: variable 0, width, height, x, y, two zeros and the length of the runs, at byte
  // 28. A frame empty in one dimension has both written as 0 and keeps its x and y.
  const u32 words[8] = {var0, empty ? 0 : w, empty ? 0 : h, static_cast<u32>(x), static_cast<u32>(y), 0, 0,
                        static_cast<u32>(runs.size())};
  for (u32 i = 0; i < 8; ++i) KStore32(out.data() + 4 * i, words[i]);
  std::copy(runs.begin(), runs.end(), out.begin() + CEL_FRAME_HEADER_SIZE);
  return out;
}

TEST(VccHeader, ParsesKeepsAndRefuses) {
  auto file = [](u32 directions, u32 frames) {
    // With 40 directions this makes 810 bytes. Direction 31 starts at 710, and as the last one
    // read it runs to 810, not to 720 where direction 32 begins.
    Bytes b(400 + 10 * directions + 10, 0);  // directions of 10 bytes from offset 400
    b[0] = VCC_SIGNATURE;
    b[1] = 3;
    b[2] = static_cast<u8>(directions);
    KStore32(b.data() + 3, frames);
    KStore32(b.data() + 7, 0xABCD);
    for (u32 d = 0; d < directions; ++d) KStore32(b.data() + VCC_HEADER_SIZE + 4 * d, 400 + 10 * d);
    return b;
  };
  {
    SCOPED_TRACE("40 directions are read as 32, the last closed by the file size");
    const Bytes b = file(40, 6);
    SpriteHeader h{};
    ASSERT_EQ(VqCMPParseVccHeader(b.data(), static_cast<u32>(b.size()), static_cast<u32>(b.size()), &h), 1u);
    EXPECT_EQ(h.directions, 32u);
    EXPECT_EQ(h.framesPerDir, 6u);
    EXPECT_EQ(h.version, 3u);
    EXPECT_EQ(h.fileFlags, 0xABCDu);
    EXPECT_EQ(h.state, SPRITE_HEADER_ANIMATION);
    EXPECT_EQ(h.offsets[31], 400u + 310);
    EXPECT_EQ(h.offsets[32], b.size());
  }
  struct Case {
    const char* name;
    void (*spoil)(Bytes& b);
  };
  // The sample has offsets 400, 410, 420 and 430 in 450 bytes. Offset 390 for direction 1 falls
  // below the one before; 450 for direction 3 leaves it no byte.
  const Case refused[] = {
      {"foreign signature", [](Bytes& b) { b[0] = 0x75; }},
      {"no direction", [](Bytes& b) { b[2] = 0; }},
      {"no frame", [](Bytes& b) { KStore32(b.data() + 3, 0); }},
      {"offsets that fall", [](Bytes& b) { KStore32(b.data() + VCC_HEADER_SIZE + 4, 390); }},
      {"a direction at the file's end", [](Bytes& b) { KStore32(b.data() + VCC_HEADER_SIZE + 12, static_cast<u32>(b.size())); }},
      {"a direction inside the header", [](Bytes& b) { KStore32(b.data() + VCC_HEADER_SIZE, 20); }},
      {"the offset table cut", [](Bytes& b) { b.resize(VCC_HEADER_SIZE + 6); }},
      {"shorter than the header", [](Bytes& b) { b.resize(14); }},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    Bytes b = file(4, 2);
    c.spoil(b);
    SpriteHeader h{};
    EXPECT_EQ(VqCMPParseVccHeader(b.data(), static_cast<u32>(b.size()), static_cast<u32>(b.size()), &h), 0u);
  }
}

TEST(VccCells, FramesCutOnTheBoxGrid) {
  struct Case {
    u64 x, width;
    std::vector<u32> widths;
  };
  // The first cell reaches to the next multiple of 4, the others are 4 wide, and a single column
  // left over joins the cell before it. x 3 and width 3 give 1 and 2; x 3 and width 2 give 1, then
  // the one left over joins to make 2.
  const Case cases[] = {
      {0, 9, {4, 5}},  {0, 5, {5}},    {0, 6, {4, 2}},     {0, 13, {4, 4, 5}}, {3, 2, {2}},
      {3, 3, {1, 2}},  {1, 8, {3, 5}}, {2, 3, {3}},        {6, 4, {2, 2}},     {0, 0, {}},
      {5, 1, {1}},     {4, 12, {4, 4, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " width " << c.width);
    u32 widths[8];
    const u32 n = VqCMPVccCutCells(c.x, c.width, widths, 8);
    EXPECT_EQ(std::vector<u32>(widths, widths + n), c.widths);
  }
}

TEST(VccCells, EntriesComposeFromTheirBoxCell) {
  const u8 old[4] = {5, 6, 7, 8};
  struct Case {
    const char* name;
    const u8* previous;
    u32 mask;
    std::vector<u8> values;
    std::array<u8, 4> entry;
  };
  // Set mask slots are filled in rising order from the values, last one read first, and get 0 when
  // the values run out; clear slots keep the old entry. Mask 0xA sets slots 1 and 3: with the one
  // value 9, slot 1 takes 9 and slot 3 takes 0.
  const Case cases[] = {
      {"a first value of 0 keeps nothing", nullptr, 0xF, {}, {0, 0, 0, 0}},
      {"one value moves to slot 0", nullptr, 0xF, {1}, {1, 0, 0, 0}},
      {"two values reversed into slots 0 and 1", nullptr, 0xF, {1, 2}, {2, 1, 0, 0}},
      {"four values from slot 3 down", nullptr, 0xF, {1, 2, 3, 4}, {4, 3, 2, 1}},
      {"mask 0 repeats the old entry", old, 0x0, {}, {5, 6, 7, 8}},
      {"an early stop zeroes the set slots", old, 0x5, {}, {0, 6, 0, 8}},
      {"a stop below a clear slot", old, 0xA, {9}, {5, 9, 7, 0}},
      {"one new slot", old, 0x1, {9}, {9, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled with 0xEE so that a slot the call leaves unwritten shows.
    u8 e[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    VqCMPVccComposeEntry(c.previous, c.mask, c.values.data(), static_cast<u32>(c.values.size()), e);
    EXPECT_EQ((std::array<u8, 4>{e[0], e[1], e[2], e[3]}), c.entry);
  }
}

// A direction written by hand: 32-bit fields, the frames' expected pixels
// giving their coded lengths, colours 10, 20, 30 and 40 numbered 0-3.
struct Hand {
  VccDirectionParts p;
  std::vector<Bytes> pixels;
  explicit Hand(u32 flags) {
    p.flags = flags;
    for (u32& c : p.widthCodes) c = 15;
    // One bit per colour value: 40 is word 1, bit 8. Colours are numbered by rising value, so 10
    // is number 0.
    for (u32 c : {10, 20, 30, 40}) p.colorKey[c / 32] |= 1u << (c % 32);
  }
  // The coded length is taken from the real encoder and summed into the decoded size, so a
  // direction is consistent until a test changes one of these fields by hand.
  void Frame(u32 w, u32 h, i32 x, i32 y, u32 td, const Bytes& px) {
    const u32 coded = static_cast<u32>(Runs(px, w, h, td).size());
    p.frames.push_back(VccFrameInfo{0, w, h, x, y, 0, coded, td});
    p.decodedSize += CEL_FRAME_HEADER_SIZE + coded + CEL_FRAME_TRAILER;
    pixels.push_back(px);
  }
  Bytes File() const { return vqdata::AssembleVccFile(0, 0, static_cast<u32>(p.frames.size()), {vqdata::AssembleVccDirection(p)}); }
  void Check(const Decoded& d) const {
    ASSERT_TRUE(d.ok);
    for (size_t f = 0; f < p.frames.size(); ++f) {
      const VccFrameInfo& i = p.frames[f];
      EXPECT_EQ(d.frames[0][f], Expected(0, i.width, i.height, i.offsetX, i.offsetY, i.topDown, pixels[f])) << "frame " << f;
    }
  }
};

// Increments from one colour number to the next, 15 continuing.
void Step(VccBits& b, u8 from, u8 to) {
  // The step wraps at 256: from 3 to 0 is 253, written as sixteen 15s and a 13. A step of exactly
  // 15 needs a closing 0. A step from a number to itself writes one 0, which the tests use to end
  // a cell's values early.
  u32 d = static_cast<u8>(to - from);
  for (; d >= 15; d -= 15) b.Put(15, 4);
  b.Put(d, 4);
}

const u8 kColor[4] = {10, 20, 30, 40};

// Entry [0, 3, 2, 1]: slots 3, 2, 1 get 1, 2, 3 and slot 0 wraps round to 0.
void FullEntry(VccBits& code) {
  Step(code, 0, 1);
  Step(code, 1, 2);
  Step(code, 2, 3);
  Step(code, 3, 0);
}

// Indices (r + k) mod 4 of a 4 x 4 cell, and the pixels they give through entry e.
Bytes Pattern(VccBits& code, const u8* e) {
  // Two bits per pixel pick a slot of e, and the slot's colour number picks the pixel; the written
  // bits and the expected pixels come from one loop and cannot drift apart.
  Bytes px;
  for (u32 r = 0; r < 4; ++r)
    for (u32 k = 0; k < 4; ++k) {
      code.Put((r + k) % 4, 2);
      px.push_back(kColor[e[(r + k) % 4]]);
    }
  return px;
}

TEST(VccDecode, HandMadeDirectionsFollowTheDecodersRules) {
  ASSERT_TRUE(kLogToStderr);
  const u8 full[4] = {0, 3, 2, 1};
  {
    SCOPED_TRACE("an early stop sets the set slots to 0, the clear ones copy");
    Hand h(0);
    VccBits indices;
    FullEntry(h.p.code);
    Step(h.p.code, 0, 0);   // frame 1: stops at once
    h.p.mask.Put(0x5, 4);   // slots 0 and 2 set
    const Bytes first = Pattern(indices, full);
    const u8 second[4] = {0, 3, 0, 1};
    const Bytes again = Pattern(indices, second);
    // Pixel codes go behind the entries of all frames, so they are gathered apart and appended
    // once both entries are written.
    h.p.code.Append(indices);
    h.Frame(4, 4, 0, 4, 0, first);
    h.Frame(4, 4, 0, 4, 0, again);
    h.Check(Decode(h.File()));
  }
  {
    SCOPED_TRACE("c[0] = c[1] fills the cell and reads no pixel codes");
    Hand h(0);
    VccBits indices;
    FullEntry(h.p.code);
    // After the one set slot has its value no stop is needed. The entry becomes [3, 3, 2, 1]; its
    // first two slots agree, so the cell is solid in colour 40.
    Step(h.p.code, 0, 3);   // frame 1: slot 0 becomes 3, the rest copy [_, 3, 2, 1]
    h.p.mask.Put(0x1, 4);
    const Bytes first = Pattern(indices, full);
    h.p.code.Append(indices);  // frame 1 adds none: any read of them would pass the end
    h.Frame(4, 4, 0, 4, 0, first);
    h.Frame(4, 4, 0, 4, 0, Bytes(16, kColor[3]));
    h.Check(Decode(h.File()));
  }
  {
    SCOPED_TRACE("five pixels left make one cell 5 wide");
    Hand h(0);
    Step(h.p.code, 0, 0);  // cell of columns 0-3: colour number 0 alone
    Step(h.p.code, 0, 1);  // cell of columns 4-8: [1, 0, 0, 0], one bit a pixel
    Step(h.p.code, 1, 1);
    Bytes px(36, kColor[0]);
    for (u32 r = 0; r < 4; ++r)
      for (u32 k = 0; k < 5; ++k) {
        const u32 bit = (r * 5 + k) % 3 == 0;
        h.p.code.Put(bit, 1);
        // The bit is a slot of [1, 0, 0, 0]: 0 picks colour number 1, which is 20, and 1 picks
        // number 0, which is 10.
        px[r * 9 + 4 + k] = bit ? kColor[0] : kColor[1];
      }
    h.Frame(9, 4, 0, 4, 0, px);
    h.Check(Decode(h.File()));
  }
  {
    SCOPED_TRACE("a top-down frame's top edge is its y offset and its rows run top first");
    Hand h(VCC_EQUAL_CELLS);
    VccBits indices;
    FullEntry(h.p.code);
    const Bytes first = Pattern(indices, full);
    h.p.code.Append(indices);
    h.p.equal.Put(1, 1);  // frame 1 repeats the cell of frame 0 in place
    h.Frame(4, 4, 0, 4, 0, first);
    // Frame 0 runs bottom-up and its top edge is y less height, 4 - 4 = 0, so y 0 with top-down
    // set puts frame 1 on the same rows.
    h.Frame(4, 4, 0, 0, 1, first);
    h.Check(Decode(h.File()));
  }
}

TEST(VccDecode, CellsEqualAfterTheFirstFrameReadNothingMore) {
  VccFrameSource f;
  f.width = 23;
  f.height = 17;
  f.offsetX = -11;
  for (u32 i = 0; i < 23 * 17; ++i) f.pixels.push_back(static_cast<u8>(i % 23 < 8 ? 0 : 1 + (i / 23) % 3));
  const std::vector<VccFrameSource> frames(4, f);
  vqdata::VccOptions o;
  Bytes dir;
  std::string why;
  ASSERT_TRUE(vqdata::EncodeVccDirection(frames, o, &dir, nullptr, &why)) << why;
  static VccDirectionInfo info;
  const char* reason = nullptr;
  ASSERT_EQ(VqCMPVccReadDirection(dir.data(), static_cast<u32>(dir.size()), 4, &info, &reason), 1u) << reason;
  EXPECT_EQ(info.maskBits, 0u);  // no cell past frame 0 has a mask
  const Decoded d = Decode(vqdata::AssembleVccFile(0, 0, 4, {dir}));
  ASSERT_TRUE(d.ok);
  for (u32 k = 0; k < 4; ++k) EXPECT_EQ(d.frames[0][k], Expected(0, 23, 17, -11, 0, 0, f.pixels)) << k;
}

// Frames of a size filled with one colour.
std::vector<VccFrameSource> Solid(u32 count, u32 w, u32 h) {
  VccFrameSource f;
  f.width = w;
  f.height = h;
  f.pixels.assign(static_cast<size_t>(w) * h, 0);
  return std::vector<VccFrameSource>(count, f);
}

// With the limits off, the encoder writes directions that the decoder has to refuse.
Bytes Unchecked(const std::vector<VccFrameSource>& frames, u32 flags) {
  vqdata::VccOptions o;
  o.flags = flags;
  o.checkLimits = false;
  Bytes file;
  std::string why;
  EXPECT_TRUE(vqdata::BuildVccFile({frames}, o, &file, nullptr, &why)) << why;
  return file;
}

TEST(VccDecode, BrokenStreamsAreRefusedWithTheDecompressionError) {
  struct Case {
    const char* name;
    Bytes file;
  };
  std::vector<Case> cases;
  {
    Bytes file = Unchecked(Solid(2, 30, 30), 0);
    file.resize(file.size() - 40);
    cases.push_back({"a stream cut short", file});
  }
  // 23000 columns make 5750 cells of 4, and 300 x 300 makes 75 x 75 = 5625 cells a frame, 67500
  // entries over 12 frames.
  cases.push_back({"a box of 160000 pixels", Unchecked(Solid(1, 400, 400), 0)});
  cases.push_back({"5750 cells in one row", Unchecked(Solid(1, 23000, 1), 0)});
  cases.push_back({"67500 colour entries", Unchecked(Solid(12, 300, 300), 0)});
  {
    Bytes file = Unchecked(Solid(2, 8, 8), 0);
    // Only the count in the file header changes; the stream still has two frames.
    KStore32(file.data() + 3, 300);
    cases.push_back({"300 frames a direction", file});
  }
  {
    Hand h(0);
    Step(h.p.code, 0, 0);
    h.Frame(4, 4, 0, 0, 0, Bytes(16, kColor[0]));
    // Both sizes are raised together, so they still agree and the mismatch lies in the runs alone;
    // the next case raises the decoded size by itself.
    h.p.frames[0].codedBytes += 1;
    h.p.decodedSize += 1;
    cases.push_back({"runs a byte short of their coded length", h.File()});
  }
  {
    Hand h(0);
    Step(h.p.code, 0, 0);
    h.Frame(4, 4, 0, 0, 0, Bytes(16, kColor[0]));
    h.p.decodedSize += 1;
    cases.push_back({"a decoded size the frames do not take", h.File()});
  }
  {
    Hand h(0);
    h.Frame(0, 4, 0, 0, 0, {});
    h.p.frames[0].codedBytes = 4;
    h.p.decodedSize += 4;
    cases.push_back({"an empty frame with coded bytes", h.File()});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The capture sees the log because logging was sent to stderr at start-up.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Decode(c.file, "broken.vcc").ok);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_THAT(log, HasSubstr("Sprite Decompression Error\n"));
    EXPECT_THAT(log, HasSubstr("Sprite Decompression Error -- File:broken.vcc"));
  }
}

// Frames of random sizes, places and colours (at most four a frame, so every
// cell holds at most four), some repeating the frame before.
std::vector<VccFrameSource> RandomFrames(std::mt19937& rng) {
  std::vector<VccFrameSource> frames(1 + rng() % 5);
  for (size_t i = 0; i < frames.size(); ++i) {
    VccFrameSource& f = frames[i];
    if (i > 0 && rng() % 3 == 0) {
      f = frames[i - 1];
      if (rng() % 2) {  // the same rows drawn the other way round, at the same top edge
        // Bottom-up at y 5 with height 10 has its top edge at -5, so top-down it takes y -5; going
        // back adds the height again.
        f.offsetY = f.topDown ? f.offsetY + static_cast<i32>(f.height) : f.offsetY - static_cast<i32>(f.height);
        f.topDown ^= 1;
      }
      continue;
    }
    const bool wide = rng() % 40 == 0;
    // Now and then a frame is empty in one dimension, and about one in 40 is 130 to 329 wide and
    // at most 3 high, for long rows of cells.
    f.width = rng() % 12 == 0 ? 0 : (wide ? 130 + rng() % 200 : 1 + rng() % 24);
    f.height = rng() % 12 == 0 ? 0 : (wide ? 1 + rng() % 3 : 1 + rng() % 24);
    f.offsetX = static_cast<i32>(rng() % 41) - 20;
    f.offsetY = static_cast<i32>(rng() % 41) - 20;
    f.topDown = rng() % 2;
    f.variable0 = rng() % 3;
    if (rng() % 5 == 0) f.optional.assign(1 + rng() % 6, static_cast<u8>(rng()));
    u8 palette[4];
    for (u8& c : palette) c = static_cast<u8>(rng());
    if (rng() % 10 < 7) palette[0] = 0;
    const u32 kind = rng() % 4;
    const u8 solid = palette[rng() % 4];
    for (u32 r = 0; r < f.height; ++r) {
      const u8 band = palette[rng() % 4];
      for (u32 k = 0; k < f.width; ++k) {
        // Kind 0 is noise from the palette, 1 gives each row one colour, 2 the whole frame, and 3
        // turns about four in five pixels to the first palette colour, so cells range from solid
        // to four colours.
        u8 v = palette[rng() % 4];
        if (kind == 1) v = band;
        if (kind == 2) v = solid;
        if (kind == 3) v = rng() % 5 ? palette[0] : v;
        f.pixels.push_back(v);
      }
    }
  }
  return frames;
}

TEST(VccRoundTrip, RandomFrameSetsDecodeToTheRunsOfTheirPixels) {
  // The fixed seed makes a failing set number come back in the next run.
  std::mt19937 rng(49);
  const vqdata::VccValues values[] = {vqdata::VccValues::Codes, vqdata::VccValues::Raw, vqdata::VccValues::Cheapest};
  for (u32 set = 0; set < 2000; ++set) {
    SCOPED_TRACE(set);
    std::vector<std::vector<VccFrameSource>> directions(1 + rng() % 2);
    directions[0] = RandomFrames(rng);
    for (size_t d = 1; d < directions.size(); ++d) {
      directions[d] = RandomFrames(rng);
      // All directions of a file share one frame count, so this one is cut or filled up with its
      // last frame.
      directions[d].resize(directions[0].size(), directions[d].back());
    }
    vqdata::VccOptions o;
    o.flags = rng() % 4;
    o.values = values[rng() % 3];
    Bytes file;
    std::string why;
    ASSERT_TRUE(vqdata::BuildVccFile(directions, o, &file, nullptr, &why)) << why;
    const Decoded d = Decode(file);
    ASSERT_TRUE(d.ok);
    for (size_t dir = 0; dir < directions.size(); ++dir)
      for (size_t k = 0; k < directions[dir].size(); ++k) {
        const VccFrameSource& f = directions[dir][k];
        ASSERT_EQ(d.frames[dir][k], Expected(f.variable0, f.width, f.height, f.offsetX, f.offsetY, f.topDown, f.pixels))
            << "direction " << dir << " frame " << k;
      }
  }
}

}  // namespace
