#include "kit/TileListWriter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>

#include "Source/Corbel/Src/MemPool.h"
#include "kit/Kit.h"
#include "kit/KitText.h"
#include "kit/TileShapes.h"
#include "kit/TileWriter.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"

namespace vqdata {

namespace fs = std::filesystem;

namespace {

bool Number(const std::string& word, long long hi, long long* out) {
  char* end = nullptr;
  const long long v = std::strtoll(word.c_str(), &end, 0);
  if (word.empty() || *end || v < 0 || v > hi) return false;
  *out = v;
  return true;
}

// The transparent colour of the shapes' 24-bit pixels.
constexpr u32 kTransparent = 0xFF00FF;

// The shapes repeat their colours, and the quantiser's search over the
// palette is the slow part of a make: each colour of a file is looked up once.
std::unordered_map<u32, u8> gQuantized;

u8 QuantizeOnce(u8 first, u8 second, u8 third) {
  const auto [at, fresh] = gQuantized.try_emplace(static_cast<u32>(first) | second << 8 | third << 16, 0);
  if (fresh) at->second = VqCMPQuantizeColor(first, second, third);
  return at->second;
}

// The light-sample row a wall's picture asks of the drawing: the wall kinds
// 1-9 their own, the warp walls those of the west and north walls, a block
// the centre, the lower walls the first four; floors, shadows and roofs none.
u32 WallDirection(long long orientation) {
  if (orientation >= 1 && orientation <= 9) return static_cast<u32>(orientation);
  if (orientation == 10 || orientation == 11) return static_cast<u32>(orientation - 9);
  if (orientation == 14) return 5;
  if (orientation >= 16 && orientation <= 19) return static_cast<u32>(orientation - 15);
  return 0;
}

}  // namespace

bool BuildTileListFile(const std::string& text, std::vector<u8>* image, std::string* error) {
  struct Line {
    long long value[30];
    TileShape shape;
  };
  std::vector<Line> tiles;
  SourceLineReader lines(text, error);
  while (lines.Next()) {
    const std::vector<std::string>& w = lines.Words();
    if (w.size() != 31)
      return lines.Fail("a tile is ORIENTATION MAIN SUB RARITY FLAGS, 25 subtile bytes and a shape");
    Line l{};
    for (size_t i = 0; i < 30; ++i) {
      const long long hi = i == 4 ? 0xFFFF : i >= 5 ? 0xFF : 0xFFFFFFFF;
      if (!Number(w[i], hi, &l.value[i]))
        return lines.Fail("\"" + w[i] + "\" is not a number of 0-" + std::to_string(hi));
    }
    std::string why;
    if (!ParseTileShape(w[30], &l.shape, &why)) return lines.Fail(why);
    if (!TileShapeFitsOrientation(l.shape, static_cast<u32>(l.value[0])))
      return lines.Fail("the shape \"" + w[30] + "\" does not go with orientation " + w[0] +
                        " (floors have orientation 0, roofs 15)");
    tiles.push_back(l);
  }
  if (tiles.empty()) {
    *error = "no tiles";
    return false;
  }
  TileSetBuilder* set = VqCMPTileSetBuilderCreate(1, kTransparent);
  // The builder writes the last tile added first.
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
    u8 subtiles[25];
    for (u32 k = 0; k < 25; ++k) subtiles[k] = static_cast<u8>(it->value[5 + k]);
    TileBuilder* tile = VqCMPTileSetBuilderAddTile(
        set, static_cast<u16>(it->value[4]), TileShapeHeightOffset(it->shape), static_cast<u32>(it->value[0]), static_cast<u32>(it->value[1]),
        static_cast<u32>(it->value[2]), static_cast<u32>(it->value[3]), WallDirection(it->value[0]), subtiles);
    // An animated tile's rarity numbers its frame.
    AddTileShapeBlocks(tile, it->shape, kTransparent, static_cast<u32>(it->value[3]));
  }
  u8* out = nullptr;
  u32 size = 0;
  gQuantized.clear();
  const u32 result = VqCMPTileSetBuildImage(set, QuantizeOnce, &out, &size);
  VqCMPTileSetBuilderFree(set);
  if (result != 0) {
    *error = "no tiles";
    return false;
  }
  image->assign(out, out + size);
  MEM_FREE(out);
  return true;
}

bool AddTileLists(Kit& kit, const fs::path& data, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(data / "tiles", ec)) return true;
  if (!QuantizeToAct1(data, error)) return false;
  return AddTextSources(kit, (data / "tiles").string(), "DATA\\GLOBAL\\Tiles", BuildTileListFile, error);
}

}  // namespace vqdata
