#include "kit/GfxTestWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/CelWriter.h"
#include "kit/Kit.h"
#include "kit/TileWriter.h"
#include "kit/VccWriter.h"

namespace vqdata {

namespace fs = std::filesystem;

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool ReadText(const fs::path& path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The ".txt" sources of a folder, sorted.
std::vector<fs::path> Sources(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

bool AddGfxTest(Kit& kit, const fs::path& data, std::string* error) {
  for (const fs::path& source : Sources(data / "gfx" / "cel")) {
    std::string text, why;
    CelSource cel;
    if (!ReadText(source, &text)) return Fail(error, "cannot read " + source.string());
    if (!ParseCelSource(text, &cel, &why)) return Fail(error, source.string() + ": " + why);
    kit.Add("vqdata.yaq", std::string(kGfxTestFolder) + source.stem().string() + ".vc6", BuildCel(cel));
  }
  // The overlays' and the missiles' pictures at the paths their table rows
  // name, in both the cel and the animation form the compressed-data setting
  // may ask for; the weather's splash and bubble pictures, plain cel files.
  const struct {
    const char* folder;
    const char* root;
    bool animation;
  } pictures[] = {{"overlay", "DATA\\GLOBAL\\OVERLAY\\", true},
                  {"missile", "DATA\\GLOBAL\\MISSILES\\", true},
                  {"uncomp", "DATA\\GLOBAL\\UncompOverlays\\", false}};
  for (const auto& p : pictures)
    for (const fs::path& source : Sources(data / "gfx" / p.folder)) {
      std::string text, why;
      CelSource cel;
      if (!ReadText(source, &text)) return Fail(error, "cannot read " + source.string());
      if (!ParseCelSource(text, &cel, &why)) return Fail(error, source.string() + ": " + why);
      const std::string stem = p.root + source.stem().string();
      kit.Add("vqdata.yaq", stem + ".vc6", BuildCel(cel));
      if (!p.animation) continue;
      std::vector<u8> vcc;
      u32 reduced = 0;
      if (!BuildVccFromCel(cel, VccOptions{}, "", &vcc, &reduced, &why)) return Fail(error, source.string() + ": " + why);
      kit.Add("vqdata.yaq", stem + ".vcc", std::move(vcc));
    }
  const fs::path tiles = data / "gfx" / "tile" / "test.txt";
  if (!fs::exists(tiles)) return true;
  std::string text, why;
  std::vector<u8> image;
  if (!ReadText(tiles, &text)) return Fail(error, "cannot read " + tiles.string());
  if (!QuantizeToAct1(data, error)) return false;
  if (!BuildTileFile(text, &image, &why)) return Fail(error, tiles.string() + ": " + why);
  kit.Add("vqdata.yaq", std::string(kGfxTestFolder) + "test.zi1", std::move(image));
  return true;
}

}  // namespace vqdata
