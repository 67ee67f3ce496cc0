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
  // The overlays' and the missiles' pictures where the sprite path builder
  // looks for the file names their table rows give, and the objects' layer pictures at the paths the sprite path builder
  // gives them (OBJECTS\TT\CC\NAME: type token TT, component CC), each in both
  // the cel and the animation form the compressed-data setting may ask for;
  // the weather's splash and bubble pictures and the items' ground and grid
  // pictures, plain cel files.
  const auto add = [&](const fs::path& source, const std::string& stem, bool animation) {
    std::string text, why;
    CelSource cel;
    if (!ReadText(source, &text)) return Fail(error, "cannot read " + source.string());
    if (!ParseCelSource(text, &cel, &why)) return Fail(error, source.string() + ": " + why);
    kit.Add("vqdata.yaq", stem + ".vc6", BuildCel(cel));
    if (!animation) return true;
    std::vector<u8> vcc;
    u32 reduced = 0;
    if (!BuildVccFromCel(cel, VccOptions{}, "", &vcc, &reduced, &why)) return Fail(error, source.string() + ": " + why);
    kit.Add("vqdata.yaq", stem + ".vcc", std::move(vcc));
    return true;
  };
  const struct {
    const char* folder;
    const char* root;
    bool animation;
  } pictures[] = {{"overlay", "DATA\\GLOBAL\\OVERLAYS\\", true},
                  {"missile", "DATA\\GLOBAL\\MISSILES\\", true},
                  {"uncomp", "DATA\\GLOBAL\\UncompOverlays\\", false},
                  {"item", "DATA\\GLOBAL\\items\\", false}};
  for (const auto& p : pictures)
    for (const fs::path& source : Sources(data / "gfx" / p.folder))
      if (!add(source, p.root + source.stem().string(), p.animation)) return false;
  for (const fs::path& source : Sources(data / "gfx" / "object" / "cel")) {
    const std::string name = source.stem().string();
    if (name.size() < 5) return Fail(error, source.string() + ": not an object layer picture's name");
    const std::string stem = "DATA\\GLOBAL\\OBJECTS\\" + name.substr(0, 2) + "\\" + name.substr(2, 2) + "\\" + name;
    if (!add(source, stem, true)) return false;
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
