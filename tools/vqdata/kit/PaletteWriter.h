// Act palettes of the sample data: a source of colour ramps becomes the act's
// "pal.pl2" (palette and the 72-table block, built by the codec's builder) and
// "pal.dat" (the palette as 256 {blue, green, red} triples).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "media/VqCMPColor.h"

namespace vqdata {

class Kit;

// Lines "ramp FIRST LAST R G B R G B": entries FIRST..LAST run evenly from the
// first colour to the second. '#' starts a comment. Entries no ramp names stay
// black; entry 0 must be black and no entry may be named twice.
bool ParsePaletteSource(const std::string& text, PaletteEntry* palette, std::string* error);
// The whole "pal.pl2" of a palette.
std::vector<u8> BuildPl2(const PaletteEntry* palette);
// The 768-byte "pal.dat" of a palette.
std::vector<u8> BuildPalDat(const PaletteEntry* palette);

// Rebuilds the tables of a "pal.pl2" from its own palette. True when every
// byte matches; else a one-line reason naming the size, or the first differing
// offset and its table.
bool CheckPl2(const std::vector<u8>& file, std::string* reason);
// The table a "pal.pl2" offset lies in, such as "light 16" or "transparency B".
std::string Pl2TableAt(u32 offset);

// gfx/palette/actN.txt, sky.txt and fechar.txt -> DATA\GLOBAL\palette\NAME\pal.pl2 and pal.dat in vqdata.yaq.
bool AddPalettes(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
