#include "kit/GfxTestWriter.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "kit/CelWriter.h"
#include "kit/Kit.h"
#include "kit/PaletteWriter.h"
#include "kit/TileWriter.h"
#include "media/VqCMPColor.h"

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

// The quantiser reads its palette from a file: act 1's "pal.dat" goes to a
// scratch file for the time of the build.
bool QuantizeToAct1(const fs::path& data, std::string* error) {
  const fs::path source = data / "gfx" / "palette" / "act1.txt";
  std::string text, why;
  PaletteEntry palette[256];
  if (!ReadText(source, &text)) return Fail(error, "cannot read " + source.string());
  if (!ParsePaletteSource(text, palette, &why)) return Fail(error, source.string() + ": " + why);
  const std::vector<u8> dat = BuildPalDat(palette);
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vqdata-pal.XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) return Fail(error, "cannot make a scratch file for the tile palette");
  const bool written = write(fd, dat.data(), dat.size()) == static_cast<ssize_t>(dat.size());
  close(fd);
  const bool ready = written && VqCMPQuantizerInit(name.data(), 1, 255);
  unlink(name.data());
  return ready ? true : Fail(error, "the tile palette cannot be read back");
}

}  // namespace

bool AddGfxTest(Kit& kit, const fs::path& data, std::string* error) {
  std::vector<fs::path> cels;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "gfx" / "cel", ec))
    if (e.is_regular_file() && e.path().extension() == ".txt") cels.push_back(e.path());
  std::sort(cels.begin(), cels.end());
  for (const fs::path& source : cels) {
    std::string text, why;
    CelSource cel;
    if (!ReadText(source, &text)) return Fail(error, "cannot read " + source.string());
    if (!ParseCelSource(text, &cel, &why)) return Fail(error, source.string() + ": " + why);
    kit.Add("vqdata.yaq", std::string(kGfxTestFolder) + source.stem().string() + ".vc6", BuildCel(cel));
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
