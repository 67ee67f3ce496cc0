/*
 * Turns a text with escapes into UTF-16 units and draws it in four ways on one frame.
 * ParseSceneText does the decoding and reports bad escapes, while DrawTextScene expects the fonts
 * set up by StartTextScene, which StopTextScene frees.
 */
#include "tools/vqscene/TextScene.h"

#include "VqWin/Src/VqWinFont.h"
#include "media/VqGfx.h"

namespace vqscene {

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code of the UTF-8 sequence at i (advancing i), or -1 when none starts there.
long Utf8(const std::string& s, size_t* i) {
  const unsigned char b = static_cast<unsigned char>(s[*i]);
  const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
  if (!extra || b >= 0xF5 || *i + extra >= s.size()) return -1;
  long code = b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char c = static_cast<unsigned char>(s[*i + k]);
    if ((c & 0xC0) != 0x80) return -1;
    code = code << 6 | (c & 0x3F);
  }
  static const long kLeast[] = {0, 0x80, 0x800, 0x10000};
  // Refuses overlong forms, surrogates and codes above 0xFFFF, since the caller stores one
  // char16_t per code. All four-byte sequences therefore fail here.
  if (code < kLeast[extra] || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  *i += extra + 1;
  return code;
}

}  // namespace

// On a bad escape, out keeps what was decoded before it.
bool ParseSceneText(const std::string& text, std::u16string* out, std::string* why) {
  out->clear();
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (c == '\\') {
      // A backslash at the very end yields 0, which matches no escape and ends in the error.
      const char e = i + 1 < text.size() ? text[i + 1] : 0;
      if (e == 'n') {
        out->push_back(u'\n');
        i += 2;
      } else if (e == '\\') {
        out->push_back(u'\\');
        i += 2;
      } else if (e == 'x' && i + 3 < text.size() && Hex(text[i + 2]) >= 0 && Hex(text[i + 3]) >= 0) {
        out->push_back(static_cast<char16_t>(Hex(text[i + 2]) * 16 + Hex(text[i + 3])));
        i += 4;
      } else {
        *why = "the text's escape at character " + std::to_string(i + 1) + " is not \\n, \\\\ or \\xHH";
        return false;
      }
      continue;
    }
    // Utf8 moves i only on success. Otherwise the byte stands for itself, so a lone E9 becomes
    // U+00E9.
    const long code = static_cast<unsigned char>(c) >= 0x80 ? Utf8(text, &i) : -1;
    if (code >= 0) {
      out->push_back(static_cast<char16_t>(code));
    } else {
      out->push_back(static_cast<unsigned char>(c));
      ++i;
    }
  }
  return true;
}

void StartTextScene() { VqWinInitFonts(); }

void StopTextScene() { VqWinFreeFonts(); }

void DrawTextScene(const std::u16string& text, u32 font, i32 width, i32 height) {
  GfxRect all{0, 0, width, height};
  FillRectSolid(&all, 134);
  // The previous font is put back at the end, so the caller's choice survives the drawing.
  const FontId previous = VqWinSetFont(font);
  const char16_t* t = text.c_str();
  VqWinDrawText(t, 20, 460, 0, 0);
  VqWinDrawText(t, 20, 340, 0, 1);
  VqWinDrawFramedText(t, 20, 230, 0, 2, 0);
  VqWinSetHoverText(t, width / 2, 120, 0, 1);
  VqWinDrawHoverText();
  VqWinSetFont(previous);
}

}  // namespace vqscene
