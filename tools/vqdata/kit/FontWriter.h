// Fonts of the window library: a glyph cel (one frame per character code,
// the kit's own letter shapes scaled to the font's height) and a glyph table
// ".tbl": a 12-byte header (record count at 8, line height at 10) and 14-byte
// glyph records (code at 0, advance at 3, glyph frame at 8). Bytes nobody
// reads are 0. Sources: data/gfx/font/NAME.txt, see data/README.md.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

struct FontGlyph {
  u16 code;
  u8 advance;
  u16 frame;
};

std::vector<u8> BuildFontTable(u8 height, const std::vector<FontGlyph>& glyphs);

struct FontSource {
  u32 height = 0;       // line height in pixels, 5-64
  u32 cap = 0;          // capital height in pixels; 0: 3/5 of the height
  double weight = 0.4;  // pen width in grid units (a capital is 6 units tall)
  double slant = 0;     // pixels right per pixel up
  bool smallCaps = false;
  u8 ink = 31;          // palette index of the strokes
  u8 outline = 0;       // palette index of a one-pixel rim, 0 for none
  u32 spacing = 1;      // pixels between glyphs
};

bool ParseFontSource(const std::string& text, FontSource* out, std::string* error);

// The glyph cel (256 frames, frame c for code c) and the table (256 records
// in code order) of a font.
void BuildFont(const FontSource& source, std::vector<u8>* cel, std::vector<u8>* table);

// A line of text in the font's letters, its ink centred in a w x h picture
// (px holds w x h indices; only the ink and rim are written). False when
// the text has no ink or its ink does not fit.
bool PaintTextLine(const FontSource& source, const std::string& text, std::vector<u8>* px, u32 w, u32 h);

// A table for tests: "records40" keeps the first 40 records (and says so in
// its count), so the codes past 39 have no record.
bool BreakFontTable(const std::string& how, std::vector<u8>* table);

// The 256 monster indicator marks, frame c for code c.
std::vector<u8> BuildMonsterIndicators();

// The names of the fourteen fonts, by font id.
extern const char* const kFontNames[14];

// Archive names of the font files (the cel loader adds ".vc6").
inline constexpr const char* kFontFolder = "DATA\\LOCAL\\Font\\Latin\\";
inline constexpr const char* kMonsterIndicatorsFile = "DATA\\GLOBAL\\UI\\Font\\MonsterIndicators.vc6";

// gfx/font/NAME.txt -> DATA\LOCAL\Font\Latin\NAME.vc6 and NAME.tbl, and the
// monster indicator cel, in vqdata.yaq.
bool AddFonts(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
