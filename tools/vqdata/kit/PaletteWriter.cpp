/*
 * Turns text lists of colour ramps into palettes, and each palette into two kit files, pal.pl2 and
 * pal.dat. AddPalettes reads a source, ParsePaletteSource fills 256 entries from it, and BuildPl2
 * and BuildPalDat produce the bytes. CheckPl2 goes the other way: it takes the palette at the head
 * of a finished file, builds the tables again with BuildPl2 and compares, with Pl2TableAt naming
 * the place of the first difference.
 */
#include "kit/PaletteWriter.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "kit/Kit.h"
#include "kit/KitText.h"

namespace vqdata {

namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// Accepts a word only when strtol uses up all of it, so "12x" fails. A number too large for a long
// comes back clamped to the type's limit and then fails the range test.
bool ReadNumber(std::istringstream& in, long min, long max, long* out) {
  std::string word;
  if (!(in >> word)) return false;
  char* end = nullptr;
  long v = std::strtol(word.c_str(), &end, 10);
  if (word.empty() || *end || v < min || v > max) return false;
  *out = v;
  return true;
}

}  // namespace

// The palette is cleared first and filled as lines are accepted, so after a failure it holds a
// part of the source; use it only when the result is true.
bool ParsePaletteSource(const std::string& text, PaletteEntry* palette, std::string* error) {
  std::memset(palette, 0, 256 * sizeof(PaletteEntry));
  bool named[256] = {};
  std::vector<std::string> lines = SplitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string where = "line " + std::to_string(n + 1) + ": ";
    std::istringstream in(lines[n]);
    std::string word;
    // A '#' counts only at the start of a line's first word. Behind the eight numbers it is one
    // word too many and fails the line.
    if (!(in >> word) || word[0] == '#') continue;
    if (word != "ramp") return Fail(error, where + "unknown item \"" + word + "\"");
    long v[8];
    for (int i = 0; i < 8; ++i)
      if (!ReadNumber(in, 0, 255, &v[i])) return Fail(error, where + "ramp FIRST LAST R G B R G B, numbers 0..255");
    if (in >> word) return Fail(error, where + "more than a ramp's eight numbers");
    if (v[0] > v[1]) return Fail(error, where + "FIRST is after LAST");
    long span = v[1] - v[0];
    for (long e = v[0]; e <= v[1]; ++e) {
      if (named[e]) return Fail(error, where + "entry " + std::to_string(e) + " is named twice");
      named[e] = true;
      long k = e - v[0];
      auto mix = [&](int c) {
        // Adding span / 2 rounds to the nearest value: from 0 to 255 over entries 32..63 the span
        // is 31, and entry 33 gets (255 + 15) / 31 = 8. A ramp of one entry has span 0 and takes
        // its first colour, which avoids a division by zero.
        return static_cast<u8>(span ? (v[2 + c] * (span - k) + v[5 + c] * k + span / 2) / span : v[2 + c]);
      };
      palette[e] = {mix(0), mix(1), mix(2), 0};
    }
  }
  if (palette[0].red || palette[0].green || palette[0].blue) return Fail(error, "entry 0 must be black");
  return true;
}

// The builder's block is copied and then freed here, so callers have only the vector to care for.
// An empty vector means that the build failed.
std::vector<u8> BuildPl2(const PaletteEntry* palette) {
  u8* block = VqCMPBuildColorTables(palette);
  if (!block) return {};
  std::vector<u8> out(block, block + PL2_SIZE);
  VqCMPFreeColorTables(block);
  return out;
}

std::vector<u8> BuildPalDat(const PaletteEntry* palette) {
  std::vector<u8> out(768);
  for (u32 i = 0; i < 256; ++i) {
    out[i * 3] = palette[i].blue;
    out[i * 3 + 1] = palette[i].green;
    out[i * 3 + 2] = palette[i].red;
  }
  return out;
}

std::string Pl2TableAt(u32 offset) {
  struct Region {
    u32 start, count, size;
    const char* name;
    int first;  // the number of the first table; -1 for a single table
  };
  static const Region regions[] = {
      {PL2_PALETTE, 1, 1024, "palette", -1},
      {PL2_LIGHT, 32, 256, "light", 1},
      {PL2_WHITEN, 16, 256, "whitening", 1},
      {PL2_SELECTION, 1, 256, "selection", -1},
      {PL2_ALPHA, 3, 65536, "transparency", -2},
      {PL2_ADDITIVE, 1, 65536, "additive", -1},
      {PL2_MULTIPLY, 1, 65536, "multiplicative", -1},
      {PL2_UNIT, 128, 256, "unit recolour", 0},
      {PL2_BRIGHTNESS, 1, 65536, "brightness-weighted", -1},
      {PL2_DARKEN, 1, 256, "darkening", -1},
      {PL2_TEXT_COLORS, 1, 39, "text colours", -1},
      {PL2_TEXT_TABLES, 13, 256, "text colour", 0},
  };
  for (const Region& r : regions) {
    if (offset < r.start || offset >= r.start + r.count * r.size) continue;
    // Offset PL2_LIGHT + 15 * 256 gives k = 15, and with a first number of 1 the name is "light
    // 16". A first number of -2 asks for letters instead: PL2_ALPHA + 65536 gives k = 1,
    // "transparency B".
    u32 k = (offset - r.start) / r.size;
    if (r.first == -1) return r.name;
    if (r.first == -2) return std::string(r.name) + " " + static_cast<char>('A' + k);
    return std::string(r.name) + " " + std::to_string(k + static_cast<u32>(r.first));
  }
  return "beyond the tables";
}

bool CheckPl2(const std::vector<u8>& file, std::string* reason) {
  // The size is tested first because the palette copy and the byte loop below rely on it to stay
  // inside the file.
  if (file.size() != PL2_SIZE)
    return Fail(reason, std::to_string(file.size()) + " bytes, expected " + std::to_string(PL2_SIZE));
  PaletteEntry palette[256];
  std::memcpy(palette, file.data(), sizeof(palette));
  std::vector<u8> built = BuildPl2(palette);
  if (built.size() != PL2_SIZE) return Fail(reason, "the tables cannot be built");
  for (u32 i = 0; i < PL2_SIZE; ++i)
    if (file[i] != built[i])
      return Fail(reason, "byte " + std::to_string(i) + " differs (" + Pl2TableAt(i) + "): " +
                              std::to_string(file[i]) + ", built " + std::to_string(built[i]));
  return true;
}

bool AddPalettes(Kit& kit, const std::filesystem::path& data, std::string* error) {
  // The acts' palettes, then the menus' ("sky"), the character screens' ("fechar")
  // and the loading screen's ("loading").
  std::vector<std::string> sources;
  for (int act = 1; act <= 5; ++act) sources.push_back("act" + std::to_string(act));
  sources.insert(sources.end(), {"sky", "fechar", "loading"});
  for (const std::string& stem : sources) {
    std::filesystem::path source = data / "gfx" / "palette" / (stem + ".txt");
    // A missing source is skipped without an error, so a data folder may hold only some of the
    // palettes.
    if (!std::filesystem::exists(source)) continue;
    std::ifstream in(source, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return Fail(error, "cannot read " + source.string());
    PaletteEntry palette[256];
    std::string why;
    if (!ParsePaletteSource(text, palette, &why)) return Fail(error, source.string() + ": " + why);
    std::vector<u8> pl2 = BuildPl2(palette);
    if (pl2.empty()) return Fail(error, source.string() + ": the tables cannot be built");
    std::vector<std::string> folders = {stem};
    // The end-game screen's pictures are drawn in act 1's colours.
    if (stem == "act1") folders.insert(folders.end(), {"endgame", "endgame2"});
    for (const std::string& name : folders) {
      std::string folder = "DATA\\GLOBAL\\palette\\" + name + "\\";
      kit.Add("vqdata.yaq", folder + "pal.pl2", pl2);
      kit.Add("vqdata.yaq", folder + "pal.dat", BuildPalDat(palette));
    }
  }
  return true;
}

}  // namespace vqdata
