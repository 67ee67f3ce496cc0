// The text box: lines of text in up to five columns, wrapped at spaces,
// scrolled as lines come unless the user has scrolled back, optionally
// selectable, scrolling sideways or upwards, with a scroll bar kept in step.
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"

// TextBoxStyle bits.
enum : i32 {
  VqWIN_TEXTBOX_SELECTABLE = 1,  // also sets NOWRAP
  VqWIN_TEXTBOX_CENTRE = 2,
  VqWIN_TEXTBOX_SCROLLBAR = 4,
  VqWIN_TEXTBOX_CLAMPCLICK = 8,  // a click past the lines selects the nearest end
  VqWIN_TEXTBOX_RIGHT = 16,
  VqWIN_TEXTBOX_NOWRAP = 32,
  VqWIN_TEXTBOX_MARQUEE = 64,
  VqWIN_TEXTBOX_TICKER = 128,
};

inline constexpr u32 MAX_TEXTBOX_COLUMNS = 5;
// Texts are cut to this many characters (chat and lists come from the network).
inline constexpr u32 VqWIN_TEXTBOX_TEXT_MAX = 1023;

struct TextBoxLine {
  char16_t* szText[MAX_TEXTBOX_COLUMNS];  // null: empty cell
  i32 nColor;
  u8 bContinued;
  TextBoxLine* pNext;
};

struct TextBoxRecord {
  ControlRecord head;
  i32 nMarginX;
  i32 nMarginY;
  TextBoxLine* pFirst;
  TextBoxLine* pLast;
  TextBoxLine* pFirstVisible;
  i32 nLineCount;
  i32 nFirstVisible;
  i32 nStyle;
  i32 nSelected;  // -1 none
  i32 nNumColumns;
  i32 nColumnX[MAX_TEXTBOX_COLUMNS];
  i32 nColumnAlign[MAX_TEXTBOX_COLUMNS];
  ControlRecord* pScrollbar;
  FontId nFont;
  i32 nColor;
  i32 nScrollOffset;
  i32 nContinuedSpacing;
  i32 nEntrySpacing;
  i32 nLineGap;
};

// The factory's row: x, y, width, height, margin x, margin y, cel, click
// callback, style, {font, colour} or null, scroll bar {x, bottom y, height} or null.
ControlRecord* VqWinTextBoxCreate(const std::uintptr_t* args, u32 count);
u32 VqWinTextBoxDestroy(ControlRecord* box);
// Indent 1: a hanging indent of five spaces for the wrapped lines; 2: every line.
u32 VqWinTextBoxAddLine(ControlRecord* box, const char16_t* text, i32 color, u32 continued, u32 indent);
u32 VqWinTextBoxAddLineA(ControlRecord* box, const char* text);
u32 VqWinTextBoxAddLineUtf8(ControlRecord* box, const char* text, i32 color);
u32 VqWinTextBoxAddLineGold(ControlRecord* box, const char16_t* text);
// Copies without wrapping or scrolling; the first visible line stays.
u32 VqWinTextBoxAddLines(ControlRecord* box, const char16_t* text, i32 count, i32 color, u32 continued);
u32 VqWinTextBoxClear(ControlRecord* box);
u32 VqWinTextBoxSetCellText(ControlRecord* box, const char16_t* text, i32 line, i32 column);
u32 VqWinTextBoxSetCellTextA(ControlRecord* box, const char* text, i32 line, i32 column);
u32 VqWinTextBoxClearLineCells(ControlRecord* box, i32 line);
const char16_t* VqWinTextBoxGetCellText(ControlRecord* box, i32 line, i32 column);
const char16_t* VqWinTextBoxGetSelectedText(ControlRecord* box);
// Line -1 recolours every line.
u32 VqWinTextBoxSetLineColor(ControlRecord* box, i32 line, i32 color);
u32 VqWinTextBoxSetColumnCount(ControlRecord* box, i32 count);
u32 VqWinTextBoxSetColumnX(ControlRecord* box, i32 column, i32 x);
u32 VqWinTextBoxSetColumnAlign(ControlRecord* box, i32 column, i32 flags);
u32 VqWinTextBoxSetLineSpacing(ControlRecord* box, i32 continued, i32 entry);
i32 VqWinTextBoxGetLineCount(ControlRecord* box);
i32 VqWinTextBoxGetTopLine(ControlRecord* box);
i32 VqWinTextBoxGetSelection(ControlRecord* box);
i32 VqWinTextBoxGetLastLineIndex(ControlRecord* box);
u32 VqWinTextBoxSetSelection(ControlRecord* box, i32 index);
u32 VqWinTextBoxScrollTo(ControlRecord* box, i32 index);
// Makes the box's font current.
i32 VqWinTextBoxGetVisibleLines(ControlRecord* box);
// The box's scroll bar.
u32 VqWinTextBoxSetScrollMax(ControlRecord* box, i32 maximum);
i32 VqWinTextBoxGetScrollValue(ControlRecord* box);
u32 VqWinTextBoxSetScrollValue(ControlRecord* box, i32 value);
u32 VqWinTextBoxLinkScrollbar(ControlRecord* box, ControlRecord* textBox);
u32 VqWinTextBoxSetScrollCallback(ControlRecord* box, ControlMessageFn callback);
u32 VqWinTextBoxSetPageStep(ControlRecord* box, i32 step);
i32 VqWinTextBoxGetPageStep(ControlRecord* box);
// For boxes created afterwards.
void VqWinSetTextBoxCompactSpacing(u32 on);
i32 VqWinTextBoxUpdateLineGap(FontId font);
void VqWinTextBoxDraw(ControlRecord* box);
u32 VqWinTextBoxOnMouseDown(ControlRecord* box, MSGPARAMS* message);
u32 VqWinTextBoxOnKeyDown(ControlRecord* box, MSGPARAMS* message);
