// The window layer's controls in a fuzz target: headless, drawn by the
// memory renderer, on the target's own clock, with a font of 256 glyphs
// written under the run's root for each font name given.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Platform/PlatTime.h"
#include "Platform/PlatWindow.h"
#include "Tessel/KFile.h"
#include "VqWin/Src/VqWinControls.h"
#include "kit/CelWriter.h"
#include "kit/FontWriter.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

// Writes one generated glyph table and one generated 256-frame image under every font name given,
// then brings up the window layer on them. FuzzControlsStart calls FuzzWriteFonts before
// VqWinInitFonts, so the files exist by the time the fonts are initialised. A font file that
// cannot be opened or a renderer that does not start aborts the run.
inline void FuzzWriteFonts(const std::string& root, std::initializer_list<const char*> names) {
  std::vector<vqdata::FontGlyph> glyphs;
  // The counter is wider than a byte, as a u8 could never reach 256 and the loop would not end.
  // Widths cycle from 4 to 12: code 65 gets 4 + 65 % 9 = 6.
  for (u16 c = 0; c < 256; ++c) glyphs.push_back({c, static_cast<u8>(4 + c % 9), c});
  const std::vector<u8> table = vqdata::BuildFontTable(16, glyphs);
  const std::filesystem::path folder = std::filesystem::path(root) / "DATA/LOCAL/Font/Latin";
  std::filesystem::create_directories(folder);
  vqdata::CelSource source;
  std::string error;
  if (!vqdata::ParseCelSource("size 4 16\nframes 256\nshape fill 9\n", &source, &error)) std::abort();
  const std::vector<u8> cel = vqdata::BuildCel(source);
  for (const char* name : names) {
    for (const auto& [extension, bytes] : {std::pair{".vc6", &cel}, std::pair{".tbl", &table}}) {
      std::FILE* f = std::fopen((folder / (std::string(name) + extension)).c_str(), "wb");
      if (!f) std::abort();
      std::fwrite(bytes->data(), 1, bytes->size(), f);
      std::fclose(f);
    }
  }
}

inline void FuzzControlsStart(const std::string& root, u64 (*clock)(), std::initializer_list<const char*> fonts) {
  PlatLayerSetHeadless(true);
  PlatSetClockSource(clock);
  FileSystemStart(1, 0);
  // The base path is given in the game's form and closed with a backslash.
  KFileSetBasePath((PlatHostToGamePath(root) + "\\").c_str());
  FuzzWriteFonts(root, fonts);
  vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
  if (!VqGfxInitialize(nullptr, nullptr, 1, 1)) std::abort();
  VqWinInitFonts();
}
