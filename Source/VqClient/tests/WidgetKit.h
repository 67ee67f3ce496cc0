// Window messages as the dialogs hand them to widgets, and the glyphs the
// text layer drew, for the widget, list box, dialog and text tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "Corbel/Src/StringTable.h"
#include "Corbel/Src/Unicode.h"
#include "Platform/PlatWindow.h"
#include "VqClient/UI/text.h"
#include "Tessel/KMsg.h"
#include "media/testing/VqGfxTestRenderers.h"

namespace vqtest {

inline MSGPARAMS Message(u32 id, u32 wparam = 0, u32 lparam = 0) {
  MSGPARAMS m{};
  m.message = id;
  m.wparam = wparam;
  m.lparam = lparam;
  return m;
}
inline MSGPARAMS Mouse(u32 id, i32 x, i32 y) {
  return Message(id, 0, static_cast<u32>(x & 0xFFFF) | (static_cast<u32>(y & 0xFFFF) << 16));
}
inline MSGPARAMS Char(u32 c, bool repeat = false) { return Message(PLAT_WM_CHAR, c, repeat ? 1u << 30 : 0); }
inline MSGPARAMS Wheel(i32 delta) { return Message(PLAT_WM_MOUSEWHEEL, static_cast<u32>(delta & 0xFFFF) << 16); }

// Glyphs the text layer drew since the log was cleared (one per character).
inline u32 Glyphs() {
  u32 n = 0;
  for (const std::string& line : vqgfxtest::RecordingLog())
    if (line.rfind("DrawImageRecolored", 0) == 0) ++n;
  return n;
}

// The filled rectangles drawn: "left top right bottom".
inline std::vector<std::string> FilledRects() {
  std::vector<std::string> out;
  const std::string key = "DrawFilledRect ";
  for (const std::string& line : vqgfxtest::RecordingLog()) {
    if (line.rfind(key, 0) != 0) continue;
    i32 x = 0, y = 0, w = 0, h = 0;
    if (std::sscanf(line.c_str() + key.size(), "%d %d %d %d", &x, &y, &w, &h) == 4)
      out.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
  }
  return out;
}

// 16-bit text, a string-table text and a message's lines joined, as UTF-8.
inline std::string Utf(const char16_t* text) {
  char out[2048];
  Unicode::toUtf(out, text ? text : u"", sizeof(out));
  return out;
}
inline std::string S(u16 id) { return Utf(StringTableGetString(id)); }
inline std::string Text(const TextMessage* m) {
  std::string all;
  for (u32 i = 0; m && i < m->lineCount; ++i) all += Utf(m->lines[i]);
  return all;
}

}  // namespace vqtest
