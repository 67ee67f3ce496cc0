// Loose test files for the controls that draw text: fonts whose glyphs all
// have one advance, and string tables, under an install folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqTest.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinState.h"
#include "kit/CelWriter.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "kit/FontWriter.h"
#include "kit/StringTableWriter.h"

namespace wintext {

inline void WriteFont(const std::string& install, const std::string& name, u8 height, u8 advance) {
  std::vector<vqdata::FontGlyph> glyphs;
  for (u16 c = 0; c < 256; ++c) glyphs.push_back({c, advance, c});
  const std::vector<u8> table = vqdata::BuildFontTable(height, glyphs);
  const std::filesystem::path folder = std::filesystem::path(install) / "DATA/LOCAL/Font/Latin";
  std::filesystem::create_directories(folder);
  vqdata::CelSource source;
  std::string error;
  ASSERT_TRUE(vqdata::ParseCelSource("size 4 " + std::to_string(height) + "\nframes 256\nshape fill 9\n", &source,
                                     &error))
      << error;
  const std::vector<u8> cel = vqdata::BuildCel(source);
  vqtest::WriteText((folder / (name + ".vc6")).string(), std::string(cel.begin(), cel.end()));
  vqtest::WriteText((folder / (name + ".tbl")).string(), std::string(table.begin(), table.end()));
}

// source: "ID\tKEY\tTEXT" lines.
inline void WriteStringTable(const std::string& install, const std::string& file, const std::string& source) {
  std::vector<vqdata::StringEntry> entries;
  std::vector<u8> bytes;
  std::string error;
  ASSERT_TRUE(vqdata::ParseStringSource(source, &entries, &error)) << error;
  ASSERT_TRUE(vqdata::BuildStringTable(entries, &bytes, &error)) << error;
  const std::filesystem::path folder = std::filesystem::path(install) / "data/local/lng/ENG";
  std::filesystem::create_directories(folder);
  vqtest::WriteText((folder / file).string(), std::string(bytes.begin(), bytes.end()));
}

// Loose files from the install folder, the renderer (a copy of the recording
// one with the test's hooks) and the fonts.
inline void Start(const std::string& install, RendererInterface* renderer) {
  sgtWindowData = WindowData{};
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(install) + "\\").c_str());
  vqgfxtest::InstallRenderer(1, renderer);
  vqgfxtest::RecordingReset();
  ASSERT_EQ(VqGfxInitialize(nullptr, nullptr, 1, 1), 1u);
  VqWinInitFonts();
}

// Destroys the controls still alive and stops what Start started.
inline void Stop() {
  while (ControlRecord* c = VqWinGetLiveControls()) VqWinDestroyControl(&c);
  sgtWindowData.deadChildrenLocked = 0;
  VqWinFreeDeadControls();
  VqWinFreeFonts();
  VqGfxShutdown();
  vqgfxtest::ClearRenderers();
  KFileDestroy();
}

}  // namespace wintext
