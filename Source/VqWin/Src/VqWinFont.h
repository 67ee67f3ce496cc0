// Bitmap fonts: 14 fonts loaded on first use and freed when idle, measuring,
// wrapping and drawing 16-bit text with colour codes, and the hover text.
#pragma once

#include "Platform/PlatTypes.h"

struct CelFile;

using FontId = u32;
inline constexpr FontId FONT_COUNT = 14;
inline constexpr u32 FONT_DWORDS_MAX = 8;
inline constexpr u32 FONT_TABLE_HEADER_SIZE = 12;
inline constexpr u32 FONT_GLYPH_RECORD_SIZE = 14;
inline constexpr u32 HOVER_TEXT_MAX = 1023;

// One line of wrapped text; a list, first line first.
struct TextLine {
  char16_t* text;
  TextLine* next;
};

void VqWinInitFonts();
void VqWinFreeFonts();
// Makes the font current, loading it when needed; the previous id.
FontId VqWinSetFont(FontId id);
FontId VqWinGetFont();
u32 VqWinGetFontHeight();

i32 VqWinGetTextWidth(const char16_t* text);
i32 VqWinGetTextWidthN(const char16_t* text, u32 n);
i32 VqWinMeasureTextForWrap(const char16_t* text, u32 n);
i32 VqWinGetTextBlockWidth(const char16_t* text);
i32 VqWinGetFirstLineWidth(const char16_t* text);
i32 VqWinGetTextBlockHeight(const char16_t* text);
void VqWinGetTextSize(const char16_t* text, i32* width, i32* height);
bool VqWinIsTypeableChar(char16_t c);

void VqWinDrawText(const char16_t* text, i32 x, i32 y, u32 color, u32 centre);
// Tools: called for each line, or colour run of a line, VqWinDrawText and
// VqWinDrawTextBlend draw (null: none).
using VqWinTextRecorder = void (*)(const char16_t* text, i32 x, i32 y, u32 colour);
void VqWinSetTextRecorder(VqWinTextRecorder recorder);
void VqWinDrawTextBlend(const char16_t* text, i32 x, i32 y, u32 color, u32 centre, u32 blend);
void VqWinDrawTextScrolled(const char16_t* text, i32 x, i32 y, u32 color, i32 offset, i32 width);
void VqWinDrawTextRows(const char16_t* text, i32 x, i32 y, i32 firstRow, i32 rowCount);
void VqWinDrawFramedText(const char16_t* text, i32 x, i32 y, u8 boxColor, u32 boxBlend, u32 textColor);
void VqWinDrawFramedTextTight(const char16_t* text, i32 x, i32 y, u8 boxColor, u32 boxBlend, u32 textColor);
void VqWinDrawFramedTextBox(const char16_t* text, i32 x, i32 y, i32 boxWidth, u8 boxColor, u32 boxBlend,
                            u32 textColor);
void VqWinDrawCelStrip(CelFile* cel, i32 x, i32 y, u32 alignment, u32 blend, i32 color);

void VqWinSetHoverText(const char16_t* text, i32 x, i32 y, u32 color, u32 centre);
void VqWinSetHoverTextFill(const char16_t* text, i32 x, i32 y, u32 color, u32 centre, u32 fill);
void VqWinDrawHoverText();
// The box the hover text set this frame is drawn on; false when none is set.
bool VqWinGetHoverTextBox(i32* left, i32* top, i32* right, i32* bottom);
// Test view: the kept hover text (empty when none) and its anchor.
const char16_t* VqWinGetHoverText(i32* x, i32* y, u32* color, u32* centre);
// The hover text's bar fill in 128ths (0: no bar).
u32 VqWinGetHoverFill();

TextLine* VqWinWrapText(const char16_t* text, u32* count, i32 width);
void VqWinFreeTextLines(TextLine* first);
bool VqWinFontIsLoaded(FontId id);  // test view
