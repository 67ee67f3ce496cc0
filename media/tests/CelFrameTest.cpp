// Cel files and their run coding: the direction table, the coder, the
// blitters against a per-pixel model of the source image, validation of bad
// files and the fatal checks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/FastCmp.h"
#include "media/VqCMPCel.h"

namespace {

using Bytes = std::vector<u8>;

struct Image {
  u32 width, height;
  i32 offsetX, offsetY;
  // 0 codes the bottom row first and 1 the top row first; pixels keeps the top row first in both
  // cases.
  u32 flip;
  Bytes pixels;  // top row first
};

// The braces evaluate left to right, so width, height and flip take their random numbers in a
// fixed order. Both sizes are at least 1, and offsets start at 0 for the caller to set.
Image RandomImage(std::mt19937& rng, u32 maxW, u32 maxH) {
  Image im{1 + rng() % maxW, 1 + rng() % maxH, 0, 0, rng() % 2, {}};
  im.pixels.resize(im.width * im.height);
  const u32 density = rng() % 5;  // 4: every pixel set, so runs reach 127
  for (u8& p : im.pixels) p = (rng() % 4) < density ? static_cast<u8>(1 + rng() % 255) : 0;
  return im;
}

// A flattened cel image of directions x frames images (direction-major).
Bytes MakeCel(const std::vector<Image>& images, u32 directions, u32 frames, u32 extraSize = 0) {
  // Takes each image through the coder, a built frame and the flattener, the way a cel image comes
  // about. Fewer images than frames are reused in turn, so a single image can fill the whole
  // table.
  CelFile* built = VqCMPCelBuiltCreate(directions, frames, 0);
  Bytes extra(extraSize, 0x5A);
  for (u32 i = 0; i < directions * frames; ++i) {
    const Image& im = images[i % images.size()];
    u32 length = 0;
    u8* runs = FastCmpEncodeFrame(im.pixels.data(), im.width, im.height, im.flip, &length);
    built->frames[i] = VqCMPCelFrameAlloc(im.flip, im.width, im.height, im.offsetX, im.offsetY, runs, length,
                                          extra.data(), extraSize);
    // The runs are freed before the cel is flattened, so the frame cannot depend on this buffer.
    MEM_FREE(runs);
  }
  u8* flat = nullptr;
  u32 size = 0;
  VqCMPCelFlatten(built, &flat, &size);
  Bytes out(flat, flat + size);
  // The flat image and the built cel are separate allocations, each with its own release call; out
  // keeps the bytes.
  VqCMPCelBufferFree(flat);
  VqCMPCelFileFree(built);
  return out;
}

struct Tables {
  const u8* a;
  const u8* b;
  const u8* c;
};

u8 Apply(u8 dest, u8 s, const Tables& t) {
  // With both a and b set, c is ignored. Otherwise c comes first and its result goes through
  // whichever of a and b is present; with no table the source index is stored as it is.
  if (t.a && t.b) return t.b[dest * 256 + t.a[s]];
  u32 v = s;
  if (t.c) v = t.c[v];
  if (t.a) v = t.a[v];
  return t.b ? t.b[dest * 256 + v] : static_cast<u8>(v);
}

// What drawing the image with its bottom-left at (column, bottom) must leave.
void Model(const Image& im, i64 column, i64 bottom, i32 left, i32 right, Bytes& buf, u32 w, u32 h, const Tables& t) {
  for (u32 r = 0; r < im.height; ++r) {
    // bottom is the row of the image's last line, inclusive, and row 0 lands height - 1 above it.
    // The unsigned part cannot wrap because r stays below the height.
    const i64 y = bottom - (im.height - 1 - r);
    if (y < 0 || y >= static_cast<i64>(h)) continue;
    for (u32 c = 0; c < im.width; ++c) {
      const i64 x = column + c;
      const u8 p = im.pixels[r * im.width + c];
      if (!p) continue;
      // Bounds of 0 and 0 mean no horizontal clipping, not an empty range. Otherwise left is
      // inclusive and right exclusive.
      if (!(left == 0 && right == 0) && (x < left || x >= right)) continue;
      u8& d = buf[y * w + x];
      d = Apply(d, p, t);
    }
  }
}

struct TableSet {
  Bytes a, b, c;
  explicit TableSet(u32 seed) : a(256), b(65536), c(256) {
    std::mt19937 rng(seed);
    for (u8& v : a) v = static_cast<u8>(rng());
    for (u8& v : b) v = static_cast<u8>(rng());
    for (u8& v : c) v = static_cast<u8>(rng());
  }
  // Bit 0 selects a, bit 1 b and bit 2 c, so masks 0 to 7 cover each combination; 3 gives a and b
  // without c. The pointers aim into this object, which must outlive them.
  Tables Pick(u32 mask) const {
    return {mask & 1 ? a.data() : nullptr, mask & 2 ? b.data() : nullptr, mask & 4 ? c.data() : nullptr};
  }
};

// Ties a resolved cel to the bytes it was made from: the destructor frees the cel before the image
// member goes away. It must not be copied, since both objects would free the same cel.
struct Resolved {
  Bytes image;
  CelFile* cel = nullptr;
  explicit Resolved(Bytes bytes) : image(std::move(bytes)) {
    // Validation comes first because it reports a reason for bad bytes, while VqCMPCelFileCreate
    // ends the process on some of them.
    EXPECT_EQ(VqCMPCelFileValidate(image.data(), static_cast<u32>(image.size()), "test"), 1u)
        << VqCMPCelValidateReason();
    VqCMPCelFileCreate(image.data(), static_cast<u32>(image.size()), &cel, __FILE__, __LINE__, -1);
  }
  ~Resolved() {
    if (cel) VqCMPCelFileFree(cel);
  }
  // direction is a game direction, 0 to 63, whatever number of directions the file has. The frame
  // lookup needs the other three fields, so it is filled in last.
  CelContext Context(u32 direction, u32 frame) {
    CelContext c{};
    c.hCel = cel;
    c.nDirection = direction;
    c.nFrame = frame;
    c.pFrame = VqCMPCelGetFrame(&c);
    return c;
  }
};

TEST(CelDirections, GameDirectionsToFileDirections) {
  struct Case {
    u32 count;
    u32 file[3];  // for game directions 0, 31, 63
  };
  // 64 game directions are rounded to the nearest sector and then mapped to the file's order. With
  // 8 directions, 31 / 8 rounds to sector 4, which is file direction 6, and 63 wraps round to
  // sector 0, file direction 4. A file of two directions answers 0 for each.
  const Case cases[] = {{1, {0, 0, 0}}, {2, {0, 0, 0}}, {4, {0, 2, 0}}, {8, {4, 6, 4}},
                        {16, {4, 6, 4}}, {32, {4, 6, 4}}, {0, {0, 0, 0}}, {24, {4, 6, 4}}};
  const u32 games[3] = {0, 31, 63};
  for (const Case& c : cases)
    for (u32 i = 0; i < 3; ++i)
      EXPECT_EQ(VqCMPMapDirection(games[i], c.count), c.file[i]) << c.count << " dirs, game " << games[i];

  // The stored orders of 16, 32 and 64 directions, sector by sector.
  const std::vector<u32> rows[3] = {
      {4, 8, 0, 9, 5, 10, 1, 11, 6, 12, 2, 13, 7, 14, 3, 15},
      {4, 16, 8, 17, 0, 18, 9, 19, 5, 20, 10, 21, 1, 22, 11, 23, 6, 24, 12, 25, 2, 26, 13, 27, 7, 28, 14, 29, 3, 30, 15, 31},
      {4,  32, 16, 33, 8,  34, 17, 35, 0,  36, 18, 37, 9,  38, 19, 39, 5,  40, 20, 41, 10, 42,
       21, 43, 1,  44, 22, 45, 11, 46, 23, 47, 6,  48, 24, 49, 12, 50, 25, 51, 2,  52, 26, 53,
       13, 54, 27, 55, 7,  56, 28, 57, 14, 58, 29, 59, 3,  60, 30, 61, 15, 62, 31, 63}};
  for (const auto& row : rows) {
    const u32 n = static_cast<u32>(row.size());
    for (u32 s = 0; s < n; ++s) {
      // With 16 directions a sector spans 4 game directions, so sector 3 is tried at direction 12
      // and must answer file direction 9.
      const u32 d = s * (64 / n);  // the sector's own direction
      EXPECT_EQ(VqCMPQuantizeDirection(d, n), s);
      EXPECT_EQ(VqCMPMapDirection(d, n), row[s]) << n << " dirs, sector " << s;
    }
  }
  // Ties go to the higher direction: halfway between sectors 0 and 1 of 8.
  EXPECT_EQ(VqCMPQuantizeDirection(4, 8), 1u);
  EXPECT_EQ(VqCMPQuantizeDirection(3, 8), 0u);
}

TEST(FastCmpEncode, ChosenRows) {
  struct Case {
    const char* name;
    u32 width, height, flip;
    Bytes pixels;
    Bytes runs;
  };
  Bytes wideRow(301, 0);
  wideRow[300] = 9;
  Bytes tall(4 * 3, 0);
  tall[0] = 5;  // top-left pixel only; the rows below are empty
  Bytes full(130, 7);
  Bytes fullRuns = {127};
  fullRuns.insert(fullRuns.end(), 127, 7);
  fullRuns.insert(fullRuns.end(), {3, 7, 7, 7, 0x80});
  // A byte from 1 to 127 announces that many literal pixels, a byte above 0x80 skips its low seven
  // bits' worth, and 0x80 ends a row. The 300 transparent pixels become skips of 127, 127 and 46.
  // Transparent pixels at the end of a row are covered by the row end alone.
  const Case cases[] = {
      {"300 transparent then one", 301, 1, 0, wideRow, {0xFF, 0xFF, 0xAE, 0x01, 9, 0x80}},
      {"bottom-up: empty rows first", 4, 3, 0, tall, {0x80, 0x80, 1, 5, 0x80}},
      {"top-down", 4, 3, 1, tall, {1, 5, 0x80, 0x80, 0x80}},
      {"trailing transparent not coded", 5, 1, 0, {0, 3, 4, 0, 0}, {0x81, 2, 3, 4, 0x80}},
      {"literal split at 127", 130, 1, 0, full, fullRuns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    u32 length = 0;
    // The coder allocates the runs and reports their length; the caller frees them with MEM_FREE.
    u8* runs = FastCmpEncodeFrame(c.pixels.data(), c.width, c.height, c.flip, &length);
    EXPECT_EQ(Bytes(runs, runs + length), c.runs);
    MEM_FREE(runs);
  }
}

// Draws every frame of random cels through the cel codec in random places with
// random bounds and table sets, both paths, and compares with the model.
TEST(CelDrawProperty, SpecialisedAndGenericEqualTheSource) {
  // 10000 random draws from a fixed seed. The model works from the source pixels, so an error in
  // the coder shows here as well as one in a blitter.
  std::mt19937 rng(1234);
  const TableSet tables(99);
  const u32 W = 160, H = 80;
  for (u32 round = 0; round < 10000; ++round) {
    // One round in four allows widths up to 150, wide enough for runs to be split at 127; the
    // others stay within 40.
    Image im = RandomImage(rng, round % 4 ? 40 : 150, 40);
    im.offsetX = static_cast<i32>(rng() % 21) - 10;
    im.offsetY = static_cast<i32>(rng() % 21) - 10;
    Resolved cel(MakeCel({im}, 1, 1));
    CelContext ctx = cel.Context(0, 0);
    const i32 x = static_cast<i32>(rng() % (W + 40)) - 20, y = static_cast<i32>(rng() % (H + 60)) - 10;
    i32 left = 0, right = 0;
    if (rng() % 4) {
      left = static_cast<i32>(rng() % (W / 2));
      // right may equal left. If both come out as 0 the pair means unclipped drawing, which is why
      // the next test looks at the values and not at whether this branch ran.
      right = left + static_cast<i32>(rng() % (W - left + 1));
    }
    // The draw call adds the frame's offsets itself, so the model gets the sums while
    // VqCMPCelDrawFrame below gets the bare x and y.
    const i64 column = static_cast<i64>(x) + im.offsetX, bottom = static_cast<i64>(y) + im.offsetY;
    if (left == 0 && right == 0) {
      // Unclipped drawing must stay inside the buffer to be checked.
      if (column < 0 || column + im.width > W) {
        left = 0;
        right = static_cast<i32>(W);
      }
    }
    const Tables t = tables.Pick(rng() % 8);
    Bytes start(W * H);
    for (u8& v : start) v = static_cast<u8>(rng());
    Bytes expect = start;
    // With bottom below 0 each row lies above the buffer, and expect stays equal to start.
    if (bottom >= 0) Model(im, column, bottom, left, right, expect, W, H, t);
    // Specialised with vector lookups (where the processor has them), scalar, generic.
    const char* const paths[] = {"specialised", "specialised scalar", "generic"};
    for (u32 path = 0; path < 3; ++path) {
      // The setter returns the earlier state, and the generic path is a toggle that must be
      // flipped an even number of times. Both are put back before the assertion, which leaves the
      // test at once when it fails.
      const u32 wide = FastCmpSetWideLookups(path == 0);
      if (path == 2) FastCmpToggleGenericPath();
      Bytes buf = start;
      VqCMPCelDrawFrame(&ctx, x, y, left, right, buf.data(), static_cast<i32>(H), static_cast<i32>(W), t.a, t.b, t.c);
      if (path == 2) FastCmpToggleGenericPath();
      FastCmpSetWideLookups(wide);
      ASSERT_EQ(buf, expect) << "round " << round << " " << paths[path] << " flip " << im.flip << " at " << x << ","
                             << y << " bounds " << left << "-" << right;
    }
  }
}

// Lit and plain runs of lengths around the group sizes of the routines (8, 16,
// 64, the 127 limit), whole or cut by the left bound: exactly the run's pixels
// drawn, the pixels after it untouched, on every path.
TEST(CelDrawFrame, LitRunLengthsStopAtTheRunEnd) {
  struct Case {
    u32 length;
    i32 left;
  };
  const Case cases[] = {{1, 0},  {2, 0},  {3, 0},   {7, 0},   {8, 0},    {9, 0},    {16, 0},  {17, 0},
                        {63, 0}, {64, 0}, {65, 0}, {127, 0}, {127, 64}, {127, 63}, {100, 37}};
  u8 map[256];
  for (u32 v = 0; v < 256; ++v) map[v] = static_cast<u8>(v ^ 0x5A);
  const u32 W = 200;
  for (const Case& c : cases) {
    // Three transparent pixels follow the run, so a group that writes past the run's end lands in
    // columns that must keep 0xEE.
    Image im{c.length + 3, 1, 0, 0, 0, Bytes(c.length + 3, 0)};
    // The values are 1 + (i * 7) % 250, from 1 to 250, so none is transparent and the row stays a
    // single run.
    for (u32 i = 0; i < c.length; ++i) im.pixels[i] = static_cast<u8>(1 + i * 7 % 250);
    Resolved cel(MakeCel({im}, 1, 1));
    CelContext ctx = cel.Context(0, 0);
    for (u32 path = 0; path < 6; ++path) {
      // Even paths use the light map and odd ones draw plain; path / 2 selects wide lookups,
      // scalar or generic. Path 3 is plain and scalar.
      const u8* a = path % 2 ? nullptr : map;
      SCOPED_TRACE(testing::Message() << "length " << c.length << " left " << c.left << " path " << path);
      const u32 wide = FastCmpSetWideLookups(path / 2 == 0);
      if (path / 2 == 2) FastCmpToggleGenericPath();
      Bytes buf(W, 0xEE);
      VqCMPCelDrawFrame(&ctx, 0, 0, c.left, static_cast<i32>(W), buf.data(), 1, static_cast<i32>(W), a, nullptr,
                        nullptr);
      if (path / 2 == 2) FastCmpToggleGenericPath();
      FastCmpSetWideLookups(wide);
      for (u32 i = 0; i < W; ++i) {
        // The left bound cuts into the run but must not shift its values: length 127 with left 64
        // draws pixels 64 to 126, each with the value of its own column.
        const bool drawn = i < c.length && static_cast<i32>(i) >= c.left;
        ASSERT_EQ(buf[i], drawn ? (a ? a[im.pixels[i]] : im.pixels[i]) : 0xEE) << "pixel " << i;
      }
    }
  }
}

TEST(CelDrawFrame, VerticalAndHorizontalEdges) {
  Image im{10, 4, 0, 0, 0, Bytes(40, 3)};
  Resolved cel(MakeCel({im}, 1, 1));
  CelContext ctx = cel.Context(0, 0);
  struct Case {
    const char* name;
    i32 x, y, left, right;
    u32 drawnRows;   // buffer rows holding pixels
    u32 drawnCount;  // pixels written
  };
  const u32 W = 32, H = 8;
  // y is the bottom row of a 10 x 4 image in a buffer of 8 rows. At y = 8 the image covers rows 5
  // to 8 and three of them exist. At x = 5 with left 8, seven of ten columns remain, 28 pixels. At
  // x = 22 the last column is 31, just inside the right bound of 32. Without bounds, a start left
  // of the buffer draws nothing at all.
  const Case cases[] = {
      {"bottom row -1 above the buffer", 0, -1, 0, 0, 0, 0},
      {"bottom row 0 draws one row", 0, 0, 0, 0, 1, 10},
      {"bottom at height: lower rows skipped", 0, 8, 0, 0, 3, 30},
      {"bottom far below", 0, 11, 0, 0, 0, 0},
      {"run 3 left of the left bound keeps 7", 5, 5, 8, 32, 4, 28},
      {"touching the right bound draws every pixel", 22, 5, 1, 32, 4, 40},
      {"left of 0 without bounds: nothing", -1, 5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes buf(W * H, 0);
    // The call takes the buffer's height before its width.
    VqCMPCelDrawFrame(&ctx, c.x, c.y, c.left, c.right, buf.data(), H, W, nullptr, nullptr, nullptr);
    u32 rows = 0, count = 0;
    for (u32 r = 0; r < H; ++r) {
      u32 n = 0;
      for (u32 col = 0; col < W; ++col) n += buf[r * W + col] != 0;
      rows += n != 0;
      count += n;
    }
    EXPECT_EQ(rows, c.drawnRows);
    EXPECT_EQ(count, c.drawnCount);
  }
}

TEST(CelDrawFrame, BandsAndShadows) {
  // Each row r (from the top) of a 6 x 40 frame holds the value r + 1 in column 0.
  Image im{6, 40, 0, 0, 0, Bytes(240, 0)};
  // Giving each row its own value shows which image row landed where; a plain block would hide a
  // shifted band.
  for (u32 r = 0; r < 40; ++r) im.pixels[r * 6] = static_cast<u8>(r + 1);
  for (u32 flip = 0; flip < 2; ++flip) {
    SCOPED_TRACE(flip ? "top-down" : "bottom-up");
    im.flip = flip;
    Resolved cel(MakeCel({im}, 1, 1));
    CelContext ctx = cel.Context(0, 0);
    const u32 W = 64, H = 64;
    Bytes buf(W * H, 0);
    // Skip 3 rows above the bottom, draw 5: image rows 32..36 from the top.
    VqCMPCelDrawFrameRows(&ctx, 0, 50, 0, 0, buf.data(), H, W, 3, 5, nullptr, nullptr, nullptr);
    for (u32 y = 0; y < H; ++y) {
      const u8 want = (y >= 43 && y <= 47) ? static_cast<u8>(40 - (50 - y)) : 0;
      EXPECT_EQ(buf[y * W], want) << "row " << y;
    }
    // A shadow of 20 rows draws every second coded row, one pixel left per row.
    std::fill(buf.begin(), buf.end(), 0);
    // The first shadow row lies at the given point, and each further one is a row higher and a
    // column to the left, from (30, 40) to (11, 21). Half of 40 rows makes 20, so (10, 20) must
    // stay clear. Without a table the pixels take the colour passed in.
    VqCMPCelDrawShadow(&ctx, 30, 40, 0, 0, buf.data(), H, W, nullptr, 0x77);
    u32 drawn = 0;
    for (u32 k = 0; k < 20; ++k) {
      drawn += buf[(40 - k) * W + 30 - k] == 0x77;
    }
    EXPECT_EQ(drawn, 20u);
    EXPECT_EQ(buf[20 * W + 10], 0);
  }
}

TEST(CelFile, ResolveReleaseRemapFlatten) {
  std::mt19937 rng(5);
  std::vector<Image> images;
  for (u32 i = 0; i < 8; ++i) images.push_back(RandomImage(rng, 12, 12));
  Bytes bytes = MakeCel(images, 4, 2, 16);
  Resolved cel(bytes);
  CelFile* again = nullptr;
  // Resolving the same bytes again answers the same CelFile rather than a second one. 6 is
  // accepted as the wanted version here, while the death tests show 5 ending the process.
  VqCMPCelFileCreate(cel.image.data(), static_cast<u32>(cel.image.size()), &again, __FILE__, __LINE__, 6);
  EXPECT_EQ(again, cel.cel);
  EXPECT_EQ(VqCMPCelFileGetDirections(cel.cel), 4u);
  EXPECT_EQ(VqCMPCelFileGetFramesPerDir(cel.cel), 2u);
  EXPECT_EQ(cel.image, bytes);  // resolving writes nothing into the bytes

  // Flattening a resolved file gives the same bytes, extra blocks included.
  u8* flat = nullptr;
  u32 size = 0;
  VqCMPCelFlatten(cel.cel, &flat, &size);
  EXPECT_EQ(Bytes(flat, flat + size), bytes);
  VqCMPCelBufferFree(flat);

  // Remap: literal indices change, skips and row ends stay.
  Bytes map(256);
  for (u32 i = 0; i < 256; ++i) map[i] = static_cast<u8>(255 - i);
  // Changes the cel in place, so the comparison with the original bytes and the flattening have to
  // come before it.
  VqCMPCelRemapColors(cel.cel, map.data());
  CelContext ctx = cel.Context(16, 1);  // 4 dirs: game 16 is file direction 1, frame 1 = image 3
  const Image& im = images[3];
  Bytes buf(im.width * im.height, 0), expect = buf;
  // The buffer is exactly the size of the image: its width is the pitch, and the bottom row goes
  // to height - 1.
  VqCMPCelDrawFrame(&ctx, 0, static_cast<i32>(im.height) - 1, 0, 0, buf.data(), im.height, im.width, nullptr,
                    nullptr, nullptr);
  for (u32 i = 0; i < expect.size(); ++i) expect[i] = im.pixels[i] ? map[im.pixels[i]] : 0;
  EXPECT_EQ(buf, expect);

  // Static because the callback is a plain function pointer and its lambda can capture nothing; it
  // is set to 0 separately so that a repeated run of the test starts fresh.
  static u32 released;
  released = 0;
  VqCMPSetFrameSlotCallback([](CelFrameSlot*) { ++released; });
  // Release reports each of the 4 x 2 frames once and clears their slots, yet the cel itself
  // stays: contexts are still checked against it below, and the destructor of Resolved frees it.
  EXPECT_EQ(VqCMPCelFileRelease(cel.cel), 1u);
  VqCMPSetFrameSlotCallback(nullptr);
  EXPECT_EQ(released, 8u);
  EXPECT_EQ(VqCMPCelGetFrameSlot(ctx.pFrame), nullptr);
  EXPECT_EQ(VqCMPCelFileRelease(nullptr), 0u);
  CelContext bad = ctx;
  // Frames count from 0, so with two per direction index 2 is the first invalid one.
  bad.nFrame = 2;
  EXPECT_EQ(VqCMPCelContextIsValid(&ctx), 1u);
  EXPECT_EQ(VqCMPCelContextIsValid(&bad), 0u);
}

// An older image of the same frames: a 52-byte header, its frame table, frames
// with 40-byte headers, and the extra blocks gathered after the frames.
Bytes MakeVersion5(const std::vector<Image>& images, u32 directions, u32 frames, u32 extraSize) {
  const u32 count = directions * frames;
  // The frame table follows the header directly, with one 32-bit offset for each frame counted
  // from the start of the image.
  Bytes out(52 + 4 * count, 0);
  KStore32(out.data(), 5);
  KStore32(out.data() + 4, 1);
  KStore32(out.data() + 16, directions);
  KStore32(out.data() + 20, frames);
  std::vector<u32> frameAt;
  for (u32 i = 0; i < count; ++i) {
    const Image& im = images[i % images.size()];
    u32 length = 0;
    u8* runs = FastCmpEncodeFrame(im.pixels.data(), im.width, im.height, im.flip, &length);
    const u32 at = static_cast<u32>(out.size());
    // Remembered because the extra blocks come after the last frame, so their offsets can only be
    // written once all frames are in place.
    frameAt.push_back(at);
    KStore32(out.data() + 52 + 4 * i, at);
    out.resize(at + 40 + length, 0);
    // Taken after the resize, which may move the storage; a pointer from before it would dangle.
    u8* h = out.data() + at;
    KStore32(h + 4, im.flip);
    KStore32(h + 12, im.width);
    KStore32(h + 16, im.height);
    // Negative offsets are stored as their 32-bit two's complement pattern.
    KStore32(h + 20, static_cast<u32>(im.offsetX));
    KStore32(h + 24, static_cast<u32>(im.offsetY));
    KStore32(h + 28, extraSize);
    KStore32(h + 36, length);
    std::memcpy(h + 40, runs, length);
    MEM_FREE(runs);
  }
  // Without extra data the loop ends at once and the offset field at +32 keeps its 0.
  for (u32 i = 0; i < count && extraSize; ++i) {
    KStore32(out.data() + frameAt[i] + 32, static_cast<u32>(out.size()));
    out.resize(out.size() + extraSize, 0x5A);
  }
  return out;
}

TEST(CelFile, Version5ConvertsToTheStoredForm) {
  std::mt19937 rng(77);
  std::vector<Image> images;
  for (u32 i = 0; i < 8; ++i) {
    images.push_back(RandomImage(rng, 30, 20));
    // The offsets run from (-4, 0) to (3, -7), so a conversion that lost the sign would be caught.
    images.back().offsetX = static_cast<i32>(i) - 4;
    images.back().offsetY = -static_cast<i32>(i);
  }
  struct Case {
    u32 directions, frames, extra;
  };
  for (const Case& c : {Case{1, 1, 0}, Case{4, 2, 0}, Case{8, 1, 16}}) {
    SCOPED_TRACE(testing::Message() << c.directions << " x " << c.frames << " extra " << c.extra);
    const Bytes v5 = MakeVersion5(images, c.directions, c.frames, c.extra);
    u8* out = nullptr;
    u32 size = 0;
    ASSERT_EQ(VqCMPCelFromVersion5(v5.data(), static_cast<u32>(v5.size()), "v5", &out, &size), 1u);
    const Bytes converted(out, out + size);
    VqCMPCelBufferFree(out);
    // The same bytes as the frames built and flattened directly.
    EXPECT_EQ(converted, MakeCel(images, c.directions, c.frames, c.extra));
    EXPECT_EQ(VqCMPCelFileValidate(converted.data(), size, "converted"), 1u) << VqCMPCelValidateReason();
  }

  const Bytes good = MakeVersion5(images, 2, 1, 4);
  // With two frames the table ends at 52 + 8 = 60, and that is where the first frame begins.
  const u32 frame0 = KLoad32(good.data() + 52);
  struct Broken {
    const char* name;
    void (*spoil)(Bytes&, u32 frame);
  };
  // Each entry spoils one field of an otherwise good image. 0x10000 x 0x10000 wraps to 0 in 32
  // bits and would pass for an empty table. A frame offset 8 bytes before the end leaves no room
  // for the 40-byte header, and a length of 0xFFFFFFF0 wraps when added to an offset. The 4-byte
  // extra block at size - 2 runs two bytes over.
  const Broken broken[] = {
      {"short header", [](Bytes& b, u32) { b.resize(40); }},
      {"version 6", [](Bytes& b, u32) { KStore32(b.data(), 6); }},
      {"offsets flag clear", [](Bytes& b, u32) { KStore32(b.data() + 4, 0); }},
      {"directions x frames overflow", [](Bytes& b, u32) {
         KStore32(b.data() + 16, 0x10000);
         KStore32(b.data() + 20, 0x10000);
       }},
      {"frame past the end", [](Bytes& b, u32) { KStore32(b.data() + 52, static_cast<u32>(b.size()) - 8); }},
      {"length past the end", [](Bytes& b, u32 f) { KStore32(b.data() + f + 36, 0xFFFFFFF0); }},
      {"extra block past the end", [](Bytes& b, u32 f) { KStore32(b.data() + f + 32, static_cast<u32>(b.size()) - 2); }},
  };
  for (const Broken& c : broken) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    c.spoil(b, frame0);
    // Both results start out nonzero, so the checks below prove that a refusal clears them instead
    // of leaving them alone.
    u8* out = reinterpret_cast<u8*>(1);
    u32 size = 1;
    EXPECT_EQ(VqCMPCelFromVersion5(b.data(), static_cast<u32>(b.size()), c.name, &out, &size), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(size, 0u);
  }
}

TEST(CelFileValidate, RefusesBrokenImages) {
  Image im{8, 5, 0, 0, 0, Bytes(40, 4)};
  const Bytes good = MakeCel({im}, 2, 1, 4);
  ASSERT_EQ(VqCMPCelFileValidate(good.data(), static_cast<u32>(good.size()), "good"), 1u);
  // The stored form has its frame table at byte 24, against 52 in version 5, and 32-byte frame
  // headers, so the runs begin at frame + 32.
  const u32 frame0 = KLoad32(good.data() + 24);
  struct Case {
    const char* name;
    void (*spoil)(Bytes&, u32 frame);
  };
  // 64 x 0x04000001 wraps to 64 in 32 bits. A height of 6 asks for one row end more than the five
  // rows hold, and a width of 7 is too small for their 8 pixels. The runs take 5 x 10 = 50 bytes,
  // so a first literal count of 127 reaches past them.
  const Case cases[] = {
      {"short header", [](Bytes& b, u32) { b.resize(20); }},
      {"version 5", [](Bytes& b, u32) { KStore32(b.data(), 5); }},
      {"offsets flag clear", [](Bytes& b, u32) { KStore32(b.data() + 4, 0); }},
      {"directions not a power of two", [](Bytes& b, u32) { KStore32(b.data() + 16, 3); }},
      {"directions x frames overflow", [](Bytes& b, u32) {
         KStore32(b.data() + 16, 64);
         KStore32(b.data() + 20, 0x04000001);
       }},
      {"frame past the end", [](Bytes& b, u32) { KStore32(b.data() + 28, static_cast<u32>(b.size()) - 8); }},
      {"length past the end", [](Bytes& b, u32 f) { KStore32(b.data() + f + 28, 0x7FFFFFF0); }},
      {"extra block past the end", [](Bytes& b, u32 f) { KStore32(b.data() + f + 24, static_cast<u32>(b.size()) - 2); }},
      {"height - 1 row ends", [](Bytes& b, u32 f) { KStore32(b.data() + f + 8, 6); }},
      {"row wider than width", [](Bytes& b, u32 f) { KStore32(b.data() + f + 4, 7); }},
      {"literal past the length", [](Bytes& b, u32 f) { b[f + 32] = 0x7F; }},
      {"truncated", [](Bytes& b, u32) { b.resize(b.size() - 10); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = good;
    c.spoil(b, frame0);
    EXPECT_EQ(VqCMPCelFileValidate(b.data(), static_cast<u32>(b.size()), c.name), 0u);
    // A refusal must also leave a text behind, since callers print the reason.
    EXPECT_STRNE(VqCMPCelValidateReason(), "");
  }
}

TEST(CelFileDeath, FatalChecks) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"frame index equal to frames per direction", [] {
         Resolved cel(MakeCel({Image{2, 2, 0, 0, 0, Bytes(4, 1)}}, 1, 2));
         CelContext c{};
         c.hCel = cel.cel;
         // Two frames per direction allow 0 and 1; this is the first index past them.
         c.nFrame = 2;
         VqCMPCelGetFrame(&c);
       }},
      {"direction 64", [] {
         Resolved cel(MakeCel({Image{2, 2, 0, 0, 0, Bytes(4, 1)}}, 1, 1));
         CelContext c{};
         c.hCel = cel.cel;
         // Game directions end at 63, however many directions the file holds.
         c.nDirection = 64;
         VqCMPCelGetFrame(&c);
       }},
      {"create without the offsets flag", [] {
         Bytes b = MakeCel({Image{2, 2, 0, 0, 0, Bytes(4, 1)}}, 1, 1);
         KStore32(b.data() + 4, 0);
         CelFile* c;
         VqCMPCelFileCreate(b.data(), static_cast<u32>(b.size()), &c, "", 0, -1);
       }},
      {"create with another version", [] {
         Bytes b = MakeCel({Image{2, 2, 0, 0, 0, Bytes(4, 1)}}, 1, 1);
         CelFile* c;
         VqCMPCelFileCreate(b.data(), static_cast<u32>(b.size()), &c, "", 0, 5);
       }},
      {"draw without a destination", [] {
         Resolved cel(MakeCel({Image{2, 2, 0, 0, 0, Bytes(4, 1)}}, 1, 1));
         CelContext c = cel.Context(0, 0);
         VqCMPCelDrawFrame(&c, 0, 0, 0, 0, nullptr, 10, 10, nullptr, nullptr, nullptr);
       }},
      {"blit rows past the height", [] {
         Resolved cel(MakeCel({Image{2, 2, 0, 0, 0, Bytes(4, 1)}}, 1, 1));
         u8 buf[64];
         // Calls the blitter directly, without the clipping of the cel calls: skipping 1 row and
         // drawing 2 asks for 3 of a frame that has 2.
         FastCmpDrawFrame(cel.Context(0, 0).pFrame, buf + 32, 0, 0, 0, 8, 1, 2, nullptr, nullptr, nullptr);
       }},
      {"pitch below the width", [] {
         Resolved cel(MakeCel({Image{9, 2, 0, 0, 0, Bytes(18, 1)}}, 1, 1));
         u8 buf[64];
         // Nine pixels in a buffer row of 8 would run into the next row, so the blitter must
         // refuse the frame.
         FastCmpDrawFrame(cel.Context(0, 0).pFrame, buf + 32, 0, 0, 0, 8, 0, 1, nullptr, nullptr, nullptr);
       }},
      {"quantize 3 directions", [] { VqCMPQuantizeDirection(0, 3); }},
      {"free null", [] { VqCMPCelFileFree(nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs in a child process, so the fatal exit with code 255 ends the child and the
    // loop goes on. The empty pattern accepts whatever is printed.
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), "");
  }
}

}  // namespace

namespace {

// The result lies between 1 and 255. It must not be 0, which means transparent and which the raw
// coder treats as fatal.
u8 RawColor(u8 a, u8 b, u8 c) { return static_cast<u8>(1 + (a ^ (b * 3) ^ (c * 5)) % 255); }

// Raw 24-bit frames coded through the colour callback draw as their colours.
TEST(CelRawEncode, EncodeThenDrawGivesTheSource) {
  std::mt19937 rng(17);
  const u32 key = 0x00FF00;
  CelFile* raw = VqCMPCelBuiltCreate(4, 1, CEL_FLAG_RAW24);
  raw->flags |= CEL_FLAG_RAW24;
  raw->keyColor = key;
  std::vector<Bytes> sources;
  for (u32 d = 0; d < 4; ++d) {
    const u32 w = 1 + rng() % 30, h = 1 + rng() % 30;
    Bytes px(w * h * 3);
    for (u32 k = 0; k < w * h; ++k) {
      // One pixel in three is the key colour, the raw form's transparent one. A random colour that
      // happens to equal it causes no trouble, since the check below compares colours and does not
      // remember this choice.
      const u32 c = rng() % 3 == 0 ? key : (rng() & 0xFFFFFF);
      // The lowest byte of the colour is stored first, the order in which the colours are put
      // together again below.
      px[3 * k] = static_cast<u8>(c), px[3 * k + 1] = static_cast<u8>(c >> 8), px[3 * k + 2] = static_cast<u8>(c >> 16);
    }
    // Odd directions have flip set. The raw pixels lie top row first either way, so the drawn
    // picture can be compared with the source index by index.
    raw->frames[d] = VqCMPCelFrameAlloc(d & 1, w, h, 0, 0, px.data(), static_cast<u32>(px.size()), nullptr, 0);
    sources.push_back(px);
  }
  static u32 visited;
  visited = 0;
  // The key colour must be left out of the enumeration. The lambda cannot capture key, hence the
  // literal and the static counter.
  VqCMPCelEnumRawColors(raw, [](u32 c) {
    EXPECT_NE(c, 0x00FF00u);
    ++visited;
  });
  EXPECT_GT(visited, 0u);
  CelFile* coded = VqCMPCelEncode(raw, RawColor);
  u8* flat = nullptr;
  u32 size = 0;
  VqCMPCelFlatten(coded, &flat, &size);
  Resolved cel(Bytes(flat, flat + size));
  VqCMPCelBufferFree(flat);
  for (u32 d = 0; d < 4; ++d) {
    CelContext ctx{};
    ctx.hCel = cel.cel;
    ctx.nDirection = d * 16;  // 4 directions: sector d, file direction d
    ctx.pFrame = VqCMPCelGetFrame(&ctx);
    const u32 w = VqCMPCelGetWidth(ctx.pFrame), h = VqCMPCelGetHeight(ctx.pFrame);
    Bytes buf(w * h, 0);
    VqCMPCelDrawFrame(&ctx, 0, static_cast<i32>(h) - 1, 0, 0, buf.data(), static_cast<i32>(h), static_cast<i32>(w),
                      nullptr, nullptr, nullptr);
    Bytes copy(w * h * 3);
    // Copies the raw pixels unchanged, key colour included. It takes a game direction, as the
    // drawing does, so d * 16 reaches the same frame.
    VqCMPCelCopyRawFrame(raw, d * 16, 0, copy.data());
    EXPECT_EQ(copy, sources[d]);
    for (u32 k = 0; k < w * h; ++k) {
      const u8* p = &sources[d][3 * k];
      const u32 c = p[0] | p[1] << 8 | static_cast<u32>(p[2]) << 16;
      // Key pixels are not drawn and keep the buffer's 0. RawColor never gives 0, so a 0 here can
      // only be transparency.
      ASSERT_EQ(buf[k], c == key ? 0 : RawColor(p[0], p[1], p[2])) << "direction " << d << " pixel " << k;
    }
  }
  VqCMPCelFileFree(coded);
  VqCMPCelFileFree(raw);
}

// A list of frames added direction after direction: frame i of a list with f
// frames a direction lands in frame i mod f of the file direction that game
// direction (i / f) x 64 / directions maps to.
TEST(CelList, FramesTakeTheirSlotsInListOrder) {
  struct Case {
    u32 directions, count;
    std::vector<u32> slots;  // frame-table slot of each list frame
  };
  // In the first case f is 2. List frame 5 belongs to list direction 2, which is game direction 16
  // and file direction 5, and is frame 1 there, so its slot is 5 * 2 + 1 = 11. Two directions keep
  // their list order instead, because otherwise the second would land on the first.
  const Case cases[] = {
      {8, 16, {8, 9, 0, 1, 10, 11, 2, 3, 12, 13, 4, 5, 14, 15, 6, 7}},
      {1, 3, {0, 1, 2}},
      {2, 4, {0, 1, 2, 3}},  // both would map to file direction 0
      {4, 4, {0, 1, 2, 3}},
      {16, 16, {4, 8, 0, 9, 5, 10, 1, 11, 6, 12, 2, 13, 7, 14, 3, 15}},
  };
  std::mt19937 rng(23);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directions);
    const u32 f = c.count / c.directions;
    CelList list{};
    list.directions = c.directions;
    std::vector<Image> images;
    for (u32 i = 0; i < c.count; ++i) {
      images.push_back(RandomImage(rng, 20, 20));
      Image& im = images.back();
      // Doubles as a label: the x offset names the list frame, so the check after resolving shows
      // which one ended up in the slot.
      im.offsetX = static_cast<i32>(i);
      // Rows a few bytes apart in the source: only width bytes of each are copied.
      const u32 pitch = im.width + 3;
      // The padding holds 0xEE, an opaque index, so any of it taken for picture data would be
      // drawn.
      Bytes src(pitch * im.height, 0xEE);
      for (u32 r = 0; r < im.height; ++r) std::memcpy(&src[r * pitch], &im.pixels[r * im.width], im.width);
      // Height comes before width here. src goes away at the end of each pass while the list is
      // coded after the loop, so the list has to hold its own pixels.
      VqCMPCelListAppend(&list, src.data(), pitch, im.height, im.width, im.offsetX, -2, im.flip);
      EXPECT_EQ(VqCMPCelListFrameSlot(i, c.directions, f), c.slots[i]) << i;
    }
    CelFile* built = VqCMPCelBuiltCreate(c.directions, f, 0);
    FastCmpEncodeCelList(&list, built);
    // The list is emptied before the flattening, so the built frames cannot refer to it.
    VqCMPCelListClear(&list);
    u8* flat = nullptr;
    u32 size = 0;
    VqCMPCelFlatten(built, &flat, &size);
    VqCMPCelFileFree(built);
    Resolved cel(Bytes(flat, flat + size));
    VqCMPCelBufferFree(flat);
    // Each list frame lies in its slot, is found at its game direction and
    // frame (two directions show only the first), and draws as its source.
    for (u32 i = 0; i < c.count; ++i) {
      SCOPED_TRACE(i);
      CelContext ctx{};
      ctx.hCel = cel.cel;
      // Fetched by slot and not by direction, since the second direction of a two-direction cel
      // cannot be reached through a lookup.
      ctx.pFrame = cel.cel->frames[c.slots[i]];
      if (c.directions != 2) EXPECT_EQ(cel.Context((i / f) * 64 / c.directions, i % f).pFrame, ctx.pFrame);
      ASSERT_EQ(VqCMPCelGetOffsetX(ctx.pFrame), static_cast<i32>(i));
      EXPECT_EQ(VqCMPCelGetOffsetY(ctx.pFrame), -2);
      EXPECT_EQ(VqCMPCelGetFlip(ctx.pFrame), images[i].flip);
      const Image& im = images[i];
      Bytes buf(im.width * im.height, 0), want = buf;
      Model(im, 0, im.height - 1, 0, 0, want, im.width, im.height, Tables{});
      // x and y cancel the stored offsets, i and -2, so the picture starts at column 0 with its
      // bottom row at height - 1, where the model puts it.
      VqCMPCelDrawFrame(&ctx, -ctx.pFrame->header[12], static_cast<i32>(im.height) - 1 + 2, 0, 0, buf.data(),
                        static_cast<i32>(im.height), static_cast<i32>(im.width), nullptr, nullptr, nullptr);
      ASSERT_EQ(buf, want);
    }
  }
}

TEST(CelList, RawFramesKeepTheirColoursAndCodeThroughTheCallback) {
  std::mt19937 rng(29);
  const u32 key = 0x123456;
  CelList list{};
  list.flags = CEL_FLAG_RAW24;
  list.keyColor = key;
  list.directions = 2;
  std::vector<Bytes> sources;
  for (u32 i = 0; i < 4; ++i) {
    const u32 w = 1 + rng() % 25, h = 1 + rng() % 25;
    Bytes px(w * h * 3);
    for (u32 k = 0; k < w * h; ++k) {
      const u32 c = rng() % 4 == 0 ? key : (rng() & 0xFFFFFF);
      px[3 * k] = static_cast<u8>(c), px[3 * k + 1] = static_cast<u8>(c >> 8), px[3 * k + 2] = static_cast<u8>(c >> 16);
    }
    // The pitch counts bytes, three to a pixel, not pixels. The offsets 1 and 2 have to be undone
    // when the coded frame is drawn below.
    VqCMPCelListAppend(&list, px.data(), w * 3, h, w, 1, 2, 1);
    sources.push_back(px);
  }
  CelFile* raw = VqCMPCelBuiltCreate(2, 2, CEL_FLAG_RAW24);
  raw->flags |= CEL_FLAG_RAW24;
  VqCMPRawCelBuildFrames(&list, raw);
  VqCMPCelListClear(&list);
  // Only the list was given the key colour; building the frames has to carry it over to the cel.
  EXPECT_EQ(raw->keyColor, key);
  // Two directions: the file shows its first direction only, so the raw frames
  // are read back by slot.
  static u32 visits;
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const CelFrame* f = raw->frames[VqCMPCelListFrameSlot(i, 2, 2)];
    const u32 w = VqCMPCelGetWidth(f), h = VqCMPCelGetHeight(f);
    EXPECT_EQ(VqCMPCelGetLength(f), 3 * w * h);
    EXPECT_EQ(Bytes(f->pixels, f->pixels + 3 * w * h), sources[i]);
    u32 opaque = 0;
    // Counts pixels and not distinct colours: the enumeration calls back once for each pixel that
    // is not the key, repeats included.
    for (u32 k = 0; k < w * h; ++k) opaque += (sources[i][3 * k] | sources[i][3 * k + 1] << 8 | sources[i][3 * k + 2] << 16) != key;
    visits = 0;
    VqCMPRawFrameEnumColors(f, [](u32 c) {
      EXPECT_NE(c, 0x123456u);
      ++visits;
    }, key);
    EXPECT_EQ(visits, opaque);
  }
  // The raw coder keeps every frame in its slot.
  CelFile* coded = VqCMPCelBuiltCreate(2, 2, 0);
  // Works from slot to slot, so raw->frames[n] and coded->frames[n] are the same picture and need
  // no direction mapping.
  FastCmpEncodeRawCel(raw, coded, RawColor, key);
  u8* flat = nullptr;
  u32 size = 0;
  VqCMPCelFlatten(coded, &flat, &size);
  VqCMPCelFileFree(coded);
  Resolved cel(Bytes(flat, flat + size));
  VqCMPCelBufferFree(flat);
  for (u32 slot = 0; slot < 4; ++slot) {
    SCOPED_TRACE(slot);
    const CelFrame* rf = raw->frames[slot];
    CelFrame* cf = cel.cel->frames[slot];
    const u32 w = VqCMPCelGetWidth(rf), h = VqCMPCelGetHeight(rf);
    ASSERT_EQ(VqCMPCelGetWidth(cf), w);
    CelContext ctx{};
    ctx.hCel = cel.cel;
    ctx.pFrame = cf;
    Bytes buf(w * h, 0);
    // With the offsets 1 and 2 added, the picture begins at column -1 + 1 = 0 and its bottom row
    // is h - 3 + 2 = h - 1, which fills the buffer exactly.
    VqCMPCelDrawFrame(&ctx, -1, static_cast<i32>(h) - 3, 0, 0, buf.data(), static_cast<i32>(h), static_cast<i32>(w),
                      nullptr, nullptr, nullptr);
    // Flip set: the rows were coded top first and draw downward from the bottom row given.
    for (u32 k = 0; k < w * h; ++k) {
      const u8* p = rf->pixels + 3 * k;
      const u32 c = p[0] | p[1] << 8 | static_cast<u32>(p[2]) << 16;
      ASSERT_EQ(buf[k], c == key ? 0 : RawColor(p[0], p[1], p[2])) << k;
    }
  }
  // Freed last, because the loop above still reads the source pixels out of its frames.
  VqCMPCelFileFree(raw);
}

TEST(CelListDeath, FatalChecks) {
  struct Case {
    const char* name;
    void (*run)();
  };
  const Case cases[] = {
      {"zero width", [] {
         CelList l{};
         u8 px[4] = {};
         VqCMPCelListAppend(&l, px, 4, 1, 0, 0, 0, 0);
       }},
      {"pitch below a raw row", [] {
         CelList l{};
         l.flags = CEL_FLAG_RAW24;
         u8 px[12] = {};
         // Four raw pixels take 12 bytes, so a pitch of 4, enough for an 8-bit row of that width,
         // is too small once the list has the raw flag.
         VqCMPCelListAppend(&l, px, 4, 1, 4, 0, 0, 0);
       }},
      {"coding a raw list", [] {
         CelList l{};
         l.flags = CEL_FLAG_RAW24;
         l.directions = 1;
         u8 px[3] = {1, 2, 3};
         VqCMPCelListAppend(&l, px, 3, 1, 1, 0, 0, 0);
         FastCmpEncodeCelList(&l, VqCMPCelBuiltCreate(1, 1, 0));
       }},
      {"list count other than the cel's frames", [] {
         CelList l{};
         l.directions = 2;
         u8 px[1] = {1};
         // Three frames neither divide evenly over two directions nor match the 2 x 1 frames of
         // the cel.
         for (u32 i = 0; i < 3; ++i) VqCMPCelListAppend(&l, px, 1, 1, 1, 0, 0, 0);
         FastCmpEncodeCelList(&l, VqCMPCelBuiltCreate(2, 1, 0));
       }},
      {"raw frames from an 8-bit list", [] {
         // The flags stay 0, which makes this an 8-bit list, while the cel it is built into is
         // marked raw.
         CelList l{};
         l.directions = 1;
         u8 px[1] = {1};
         VqCMPCelListAppend(&l, px, 1, 1, 1, 0, 0, 0);
         CelFile* raw = VqCMPCelBuiltCreate(1, 1, CEL_FLAG_RAW24);
         raw->flags |= CEL_FLAG_RAW24;
         VqCMPRawCelBuildFrames(&l, raw);
       }},
      {"raw coder answering 0", [] {
         CelFile* raw = VqCMPCelBuiltCreate(1, 1, CEL_FLAG_RAW24);
         raw->flags |= CEL_FLAG_RAW24;
         const u8 px[3] = {1, 2, 3};
         raw->frames[0] = VqCMPCelFrameAlloc(0, 1, 1, 0, 0, px, 3, nullptr, 0);
         // The pixel differs from the key colour 0, so it is opaque and the callback is asked for
         // its index; an answer of 0 would silently turn it transparent.
         FastCmpEncodeRawCel(raw, VqCMPCelBuiltCreate(1, 1, 0), [](u8, u8, u8) -> u8 { return 0; }, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(c.run(), testing::ExitedWithCode(255), "");
  }
}

}  // namespace
