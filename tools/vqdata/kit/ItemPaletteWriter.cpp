/*
 * Blends each colour of act 1's palette in 21 steps towards a tint computed from its own
 * luminance, and stores the palette index closest to each blend. AddItemPalettes parses the
 * palette source once and has BuildItemPalette make one file per name from it. The maps hold
 * indices, not colours, so they only fit the palette they were built from.
 */
#include "kit/ItemPaletteWriter.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "kit/Kit.h"
#include "kit/PaletteWriter.h"
#include "media/VqCMPItemPal.h"

namespace vqdata {

const char* const kItemPaletteNames[8] = {"grey",     "grey2",   "gold",     "brown",
                                          "greybrown", "invgrey", "invgrey2", "invgreybrown"};

namespace {

struct Rgb {
  double r, g, b;
};

// The colour a transform moves a colour towards; false for an unknown name.
bool Target(const std::string& base, const Rgb& c, Rgb* out) {
  // The weights sum to 100, so l stays within 0-255: (200, 100, 50) gives 124.5.
  const double l = (30 * c.r + 59 * c.g + 11 * c.b) / 100;
  const Rgb grey{l, l, l}, brown{l * 0.75, l * 0.5, l * 0.3};
  // Gold's red is the one channel scaled above l, hence its cap: l = 240 would give 276.
  if (base == "grey")
    *out = grey;
  else if (base == "grey2")
    *out = {l * 0.75, l * 0.75, l * 0.75};
  else if (base == "gold")
    *out = {std::min(255.0, l * 1.15), l * 0.9, l * 0.35};
  else if (base == "brown")
    *out = brown;
  else if (base == "greybrown")
    *out = {(grey.r + brown.r) / 2, (grey.g + brown.g) / 2, (grey.b + brown.b) / 2};
  else
    return false;
  return true;
}

u8 Nearest(const PaletteEntry* palette, const Rgb& c) {
  // Index 0 is never a candidate, and the strict comparison below lets the lowest index win among
  // equal colours.
  u32 best = 1;
  double bestDistance = 1e30;
  for (u32 i = 1; i < 256; ++i) {
    const double dr = palette[i].red - c.r, dg = palette[i].green - c.g, db = palette[i].blue - c.b;
    const double d = dr * dr + dg * dg + db * db;
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<u8>(best);
}

}  // namespace

std::vector<u8> BuildItemPalette(const std::string& name, const PaletteEntry* palette) {
  const bool inverse = name.rfind("inv", 0) == 0;
  const std::string base = inverse ? name.substr(3) : name;
  std::vector<u8> out(ITEM_PALETTE_FILE_SIZE, 0);
  // Entry 0 is skipped, so it keeps the 0 from the fill in each map.
  for (u32 i = 1; i < 256; ++i) {
    const Rgb c{static_cast<double>(palette[i].red), static_cast<double>(palette[i].green),
                static_cast<double>(palette[i].blue)};
    Rgb t;
    if (!Target(base, c, &t)) return {};
    for (u32 r = 0; r < ITEM_PALETTE_MAPS; ++r) {
      const double k = r / 20.0;
      // Step r = 5 moves a quarter of the way, so 100 heading for 60 becomes 90; it lands in map
      // 5, or map 15 when inverse.
      const u32 map = inverse ? ITEM_PALETTE_MAPS - 1 - r : r;
      out[map * 256 + i] = Nearest(palette, {c.r + (t.r - c.r) * k, c.g + (t.g - c.g) * k, c.b + (t.b - c.b) * k});
    }
  }
  return out;
}

bool AddItemPalettes(Kit& kit, const std::filesystem::path& data, std::string* error) {
  const std::filesystem::path source = data / "gfx" / "palette" / "act1.txt";
  std::ifstream in(source, std::ios::binary);
  if (!in) return true;  // a data folder without palettes has no item palettes either
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  PaletteEntry palette[256];
  std::string why;
  // Parsing comes before the first Add, so a bad source adds none of the eight files.
  if (!ParsePaletteSource(text, palette, &why)) {
    *error = source.string() + ": " + why;
    return false;
  }
  for (const char* name : kItemPaletteNames)
    kit.Add("vqdata.yaq", std::string("Data\\Global\\Items\\Palette\\") + name + ".dat", BuildItemPalette(name, palette));
  return true;
}

}  // namespace vqdata
