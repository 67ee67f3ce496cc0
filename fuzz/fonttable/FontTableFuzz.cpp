// Any bytes as a font's glyph table, with a glyph cel of the kit's, then
// random text measured, wrapped and drawn through the memory renderer. The
// first two bytes give the table's length; the rest is the text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Platform/PlatPath.h"
#include "Tessel/KFile.h"
#include "VqWin/Src/VqWinFont.h"
#include "fuzz/FuzzRoot.h"
#include "kit/FontWriter.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace {

std::string gFolder;

void Write(const std::string& path, const u8* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string root = FuzzRoot();
  gFolder = root + "/DATA/LOCAL/Font/Latin";
  std::filesystem::create_directories(gFolder);
  // The kit's Font16 glyphs: 256 frames of its own sizes.
  vqdata::FontSource source;
  std::string error;
  if (!vqdata::ParseFontSource("height 16\ncap 9\nweight 0.4\noutline 1\n", &source, &error)) std::abort();
  std::vector<u8> cel, table;
  vqdata::BuildFont(source, &cel, &table);
  Write(gFolder + "/Font16.vc6", cel.data(), cel.size());
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(root) + "\\").c_str());
  vqgfxtest::InstallRenderer(1, vqgfxtest::MemoryRenderer());
  if (VqGfxInitialize(nullptr, nullptr, 1, 1) != 1) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  size_t table = data[0] | (data[1] << 8);
  if (table > size - 2) table = size - 2;
  Write(gFolder + "/Font16.tbl", data + 2, table);
  VqWinFreeFonts();
  VqWinInitFonts();
  std::u16string text;
  for (size_t i = 2 + table; i + 1 < size && text.size() < 400; i += 2)
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  const char16_t* t = text.c_str();
  i32 w = 0, h = 0;
  VqWinGetTextSize(t, &w, &h);
  VqWinMeasureTextForWrap(t, static_cast<u32>(text.size()) + 3);
  u32 count = 0;
  TextLine* lines = VqWinWrapText(t, &count, 1 + (table % 300));
  u32 seen = 0;
  for (TextLine* l = lines; l; l = l->next) ++seen;
  if (seen != count) std::abort();
  VqWinFreeTextLines(lines);
  VqWinDrawText(t, 20, 460, 1, 0);
  VqWinDrawText(t, 320, 240, 2, 1);
  VqWinDrawTextRows(t, 10, 100, 2, 5);
  VqWinDrawTextScrolled(t, 10, 200, 0, -30, 200);
  VqWinDrawFramedText(t, 600, 470, 0, 2, 1);
  VqWinSetHoverText(t, 630, 5, 0, 1);
  VqWinDrawHoverText();
  return 0;
}
