/*
 * Centres one line of text in a pixel span and cuts a label in place at its first line break.
 */
#include "VqClient/UI/PanelText.h"

#include "VqWin/Src/VqWinFont.h"

void DrawTextCentered(i32 x1, i32 y, i32 x2, const char16_t* text, u32 colour) {
  if (!text) return;
  // Both ends count: 10 to 19 spans 10 pixels.
  const i32 span = x2 - x1 + 1;
  const i32 width = VqWinGetTextWidth(text);
  const i32 x = width < span ? x1 + (span - width) / 2 : x1;
  VqWinDrawText(text, x, y, colour, 0);
}

u32 TextSplitAtLineBreak(char16_t* text, char16_t** rest) {
  if (rest) *rest = nullptr;
  if (!text) return 0;
  for (char16_t* c = text; *c; ++c) {
    if (*c != u'\n') continue;
    *c = 0;
    if (rest) *rest = c + 1;
    return 1;
  }
  return 0;
}
