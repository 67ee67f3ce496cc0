#include "kit/TileListWriter.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Source/Corbel/Src/MemPool.h"
#include "kit/Kit.h"
#include "kit/KitText.h"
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

// The files have no blocks, so no colour is ever asked for.
u8 NoColor(u8, u8, u8) { return 1; }

}  // namespace

bool BuildTileListFile(const std::string& text, std::vector<u8>* image, std::string* error) {
  struct Line {
    u32 number;
    long long value[30];
  };
  std::vector<Line> tiles;
  u32 lineNo = 0;
  for (const std::string& raw : SplitLines(text)) {
    ++lineNo;
    const std::vector<std::string> w = SourceWords(raw);
    if (w.empty()) continue;
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(lineNo) + ": " + why;
      return false;
    };
    if (w.size() != 30) return fail("a tile is ORIENTATION MAIN SUB RARITY FLAGS and 25 subtile bytes");
    Line l{lineNo, {}};
    for (size_t i = 0; i < w.size(); ++i) {
      const long long hi = i == 4 ? 0xFFFF : i >= 5 ? 0xFF : 0xFFFFFFFF;
      if (!Number(w[i], hi, &l.value[i])) return fail("\"" + w[i] + "\" is not a number of 0-" + std::to_string(hi));
    }
    tiles.push_back(l);
  }
  if (tiles.empty()) {
    *error = "no tiles";
    return false;
  }
  TileSetBuilder* set = VqCMPTileSetBuilderCreate(1, 0);
  // The builder writes the last tile added first.
  for (auto it = tiles.rbegin(); it != tiles.rend(); ++it) {
    u8 subtiles[25];
    for (u32 k = 0; k < 25; ++k) subtiles[k] = static_cast<u8>(it->value[5 + k]);
    VqCMPTileSetBuilderAddTile(set, static_cast<u16>(it->value[4]), 0, static_cast<u32>(it->value[0]),
                               static_cast<u32>(it->value[1]), static_cast<u32>(it->value[2]),
                               static_cast<u32>(it->value[3]), 0, subtiles);
  }
  u8* out = nullptr;
  u32 size = 0;
  const u32 result = VqCMPTileSetBuildImage(set, NoColor, &out, &size);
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
  return AddTextSources(kit, (data / "tiles").string(), "DATA\\GLOBAL\\Tiles", BuildTileListFile, error);
}

}  // namespace vqdata
