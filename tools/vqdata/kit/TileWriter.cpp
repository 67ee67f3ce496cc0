/*
 * Turns the line-based tile source into a tile file image, and makes damaged variants of such an
 * image for tests. The quantiser has to be readied before a build, because the build hands its
 * 24-bit pixels to it for their palette indices. The builder collects tiles and their blocks line
 * by line and is turned into bytes once the source ends. The transparent colour is shared state:
 * the source's first line sets it, and the pixel generators read it to cut holes and to keep
 * painted pixels apart from it.
 */
#include "kit/TileWriter.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "kit/KitText.h"
#include "kit/PaletteWriter.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"

namespace vqdata {

namespace {

// Stays set after a build, so the pixel functions called on their own use the last source's key,
// or this value before any build.
u32 gKey = 0xFF00FF;

void Put(std::vector<u8>& px, size_t at, u32 rgb) {
  px[at] = static_cast<u8>(rgb);
  px[at + 1] = static_cast<u8>(rgb >> 8);
  px[at + 2] = static_cast<u8>(rgb >> 16);
}

// Base 0 accepts decimal, 0x hex and leading-zero octal, so 010 reads as 8. An empty word needs
// its own test, since strtoll then stops at the terminator and *end looks like a full parse.
bool Number(const std::string& word, long long lo, long long hi, long long* out) {
  char* end = nullptr;
  long long v = std::strtoll(word.c_str(), &end, 0);
  if (word.empty() || *end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

u8 Quantize(u8 first, u8 second, u8 third) { return VqCMPQuantizeColor(first, second, third); }

}  // namespace

// The quantiser reads its palette from a file: act 1's "pal.dat" goes to a
// scratch file for the time of the set-up.
bool QuantizeToAct1(const std::filesystem::path& data, std::string* error) {
  const std::filesystem::path source = data / "gfx" / "palette" / "act1.txt";
  std::ifstream in(source, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string why;
  PaletteEntry palette[256];
  // Iterating the stream buffer leaves the stream's own state alone, so this tests whether the
  // file could be opened.
  if (!in) {
    *error = "cannot read " + source.string();
    return false;
  }
  if (!ParsePaletteSource(text, palette, &why)) {
    *error = source.string() + ": " + why;
    return false;
  }
  const std::vector<u8> dat = BuildPalDat(palette);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vqdata-pal.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkstemp fills in the X's in place, so it needs a writable, terminated buffer.
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = "cannot make a scratch file for the tile palette";
    return false;
  }
  const bool written = write(fd, dat.data(), dat.size()) == static_cast<ssize_t>(dat.size());
  close(fd);
  // A short write skips the set-up; the scratch file is removed either way.
  const bool ready = written && VqCMPQuantizerInit(name.data(), 1, 255);
  unlink(name.data());
  if (!ready) *error = "the tile palette cannot be read back";
  return ready;
}

std::vector<u8> TileWallPixels(u32 seed) {
  std::vector<u8> px(32 * 32 * 3);
  for (u32 r = 0; r < 32; ++r)
    for (u32 c = 0; c < 32; ++c) {
      // Bricks with mortar lines; the top-right corner left open.
      const bool mortar = r % 8 == 7 || (c + (r / 8 % 2) * 8) % 16 == 15;
      // Courses are 8 rows high and bricks 16 columns wide, odd courses shifted by 8: row 0 has
      // upright joints at columns 15 and 31, row 8 at 7 and 23. The mask drops carries above 24
      // bits and leaves each channel a multiple of 16.
      u32 rgb = mortar ? 0x303030u : (0x204080u + seed * 0x181008u + (r * 3) * 0x10000u + c * 0x100u) & 0xF0F0F0u;
      // Flipping the lowest blue bit keeps a painted pixel from turning transparent. This comes
      // before the corner, which must keep the exact key.
      if (rgb == gKey) rgb ^= 1;
      if (r < 4 && c > 27) rgb = gKey;
      Put(px, (r * 32 + c) * 3, rgb);
    }
  return px;
}

std::vector<u8> TileFloorPixels(bool holes) {
  std::vector<u8> px(160 * 80 * 3);
  for (u32 y = 0; y < 80; ++y)
    for (u32 x = 0; x < 160; ++x) {
      // The largest values are 159 * 3 / 2 = 238 and 79 * 3 = 237, so neither ramp spills into the
      // next channel.
      u32 rgb = (static_cast<u32>(x * 3 / 2) << 16) | ((y * 3) << 8) | 0x60u;
      // Holes are cells of 6 x 3 pixels, one in seven, stepping diagonally: at y 0 they cover
      // columns 0 to 5, 42 to 47 and so on.
      if (holes && (x / 6 + y / 3) % 7 == 0) rgb = gKey;
      if (rgb == gKey && !holes) rgb ^= 1;
      Put(px, (y * 160 + x) * 3, rgb);
    }
  return px;
}

bool BuildTileFile(const std::string& text, std::vector<u8>* image, std::string* error) {
  TileSetBuilder* set = nullptr;
  TileBuilder* tile = nullptr;
  u32 walls = 0;
  const u8 noFlags[25] = {};
  SourceLineReader lines(text, error);
  // Errors found while reading leave through here, so the builder is freed before the reason is
  // reported.
  auto fail = [&](const std::string& why) {
    if (set) VqCMPTileSetBuilderFree(set);
    return lines.Fail(why);
  };
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    long long a = 0, b = 0, c = 0;
    if (w[0] == "transparent" && w.size() == 2 && !set) {
      if (!Number("0x" + w[1], 0, 0xFFFFFF, &a)) return fail("transparent takes six hex digits");
      gKey = static_cast<u32>(a);
      set = VqCMPTileSetBuilderCreate(1, gKey);
    } else if (w[0] == "tile" && w.size() >= 4 && set) {
      if (!Number(w[1], 0, 0xFFFFFFFF, &a) || !Number(w[2], 0, 0xFFFFFFFF, &b) || !Number(w[3], 0, 0xFFFFFFFF, &c))
        return fail("tile takes ORIENTATION MAIN SUB");
      long long rarity = 0, flags = 0, direction = 0, height = 0;
      // The bound lets a lone last word in so that it gets reported: "tile 0 0 0 rarity" has five
      // words, and at i = 4 no value follows.
      for (size_t i = 4; i + 1 < w.size() + 1; i += 2) {
        if (i + 1 >= w.size()) return fail("tile settings come in pairs");
        long long* to = w[i] == "rarity" ? &rarity : w[i] == "flags" ? &flags : w[i] == "direction" ? &direction
                      : w[i] == "heightoffset" ? &height : nullptr;
        // Flags and heightoffset are narrowed to 16 bits below, hence their lower limit.
        if (!to || !Number(w[i + 1], 0, w[i] == "flags" || w[i] == "heightoffset" ? 0xFFFF : 0xFFFFFFFF, to))
          return fail("unknown tile setting " + w[i]);
      }
      tile = VqCMPTileSetBuilderAddTile(set, static_cast<u16>(flags), static_cast<u16>(height), static_cast<u32>(a),
                                        static_cast<u32>(b), static_cast<u32>(c), static_cast<u32>(rarity),
                                        static_cast<u32>(direction), noFlags);
    } else if (w[0] == "floor" && w.size() == 2 && tile && (w[1] == "full" || w[1] == "holes")) {
      std::vector<u8> px = TileFloorPixels(w[1] == "holes");
      VqCMPTileSetFloorImage(tile, px.data());
    } else if (w[0] == "wall" && w.size() == 3 && tile) {
      if (!Number(w[1], 0, 4096, &a) || !Number(w[2], -4096, 4096, &b)) return fail("wall takes X Y");
      // The count runs on across tiles, so each wall block of the source has its own seed. A row
      // is 96 bytes, 32 pixels of three.
      std::vector<u8> px = TileWallPixels(walls++);
      VqCMPTileAddWallBlock(tile, px.data(), 96, static_cast<u32>(a), static_cast<i32>(b));
    } else {
      return fail(set ? "unknown or misplaced line \"" + lines.Text() + "\""
                      : "the first line names the transparent colour");
    }
  }
  if (!set) return fail("no transparent line");
  u8* out = nullptr;
  u32 size = 0;
  const u32 result = VqCMPTileSetBuildImage(set, Quantize, &out, &size);
  VqCMPTileSetBuilderFree(set);
  if (result != 0) {
    *error = "no tiles";
    return false;
  }
  image->assign(out, out + size);
  MEM_FREE(out);
  return true;
}

// Edits the image in place. False means an unknown name, an image too small for one record, or,
// for "runs", no wall block to damage.
bool BreakTileFile(const std::string& how, std::vector<u8>* image) {
  std::vector<u8>& b = *image;
  if (b.size() < TILE_FILE_HEADER_SIZE + TILE_RECORD_SIZE) return false;
  u8* r0 = b.data() + TILE_FILE_HEADER_SIZE;
  if (how == "count") {
    KStore32(b.data() + 0x10C, 0x08000000);
    return true;
  }
  if (how == "v6") {
    KStore32(b.data(), 6);
    return true;
  }
  if (how == "short") {  // three tiles promised, one record held
    KStore32(b.data() + 0x10C, 3);
    b.resize(TILE_FILE_HEADER_SIZE + TILE_RECORD_SIZE);
    return true;
  }
  if (how == "area") {
    // The first tile's area now begins four bytes before the end of the file.
    KStore32(r0 + TILE_AREA_OFFSET, static_cast<u32>(b.size()) - 4);
    return true;
  }
  if (how == "runs") {
    // The walk follows the counts and offsets stored in the image, so it needs a well-formed one;
    // it changes only the first wall block it meets.
    const u32 count = KLoad32(b.data() + 0x10C);
    for (u32 i = 0; i < count; ++i) {
      const u8* r = b.data() + TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE;
      u8* area = b.data() + KLoad32(r + TILE_AREA_OFFSET);
      for (u32 k = 0; k < KLoad32(r + TILE_BLOCK_COUNT); ++k) {
        u8* rec = area + k * TILE_BLOCK_SIZE;
        if (KLoad16(rec + BLOCK_FORMAT) & BLOCK_FORMAT_WALL) {
          area[KLoad32(rec + BLOCK_DATA)] = 33;  // the first row's first skip passes 32 columns
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace vqdata
