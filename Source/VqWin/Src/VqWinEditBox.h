// The edit box: up to 255 characters with a blinking caret, mouse and Shift
// selection, clipboard cut, copy, paste and select-all, password masking, a
// character filter, Tab order, Enter/Escape and change callbacks, and a
// multi-line form that wraps and keeps within its height.
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"

// EditBoxStyle bits.
enum : i32 {
  VqWIN_EDIT_PASSWORD = 1,
  VqWIN_EDIT_ENTERGOESON = 2,  // key handling continues after the Enter callback
  VqWIN_EDIT_TABTOFILTER = 4,
  VqWIN_EDIT_MULTILINE = 8,
  VqWIN_EDIT_ACCEPT0E = 16,
  VqWIN_EDIT_ACCEPTFF = 32,
};

inline constexpr u32 VqWIN_EDIT_TEXT_MAX = 255;
inline constexpr u32 VqWIN_CLIPBOARD_MAX = 511;

// Nonzero accepts; it may rewrite the character.
using EditBoxFilter = u32 (*)(ControlRecord* box, i32 caret, u8* character);
// The text on Enter, null on Escape.
using EditBoxEnterFn = void (*)(const char16_t* text);
using EditBoxChangeFn = void (*)(void* unused);

struct WinEditBoxRecord {
  ControlRecord head;
  i32 nMarginX;
  i32 nMarginY;
  i32 nCapacity;  // characters + the terminator
  i32 nFirstVisible;
  i32 nLastVisible;
  i32 nSelStart;  // -1 none
  i32 nSelEnd;    // the caret's side
  char16_t szText[VqWIN_EDIT_TEXT_MAX + 1];
  i32 nCaret;
  i32 nStyle;
  EditBoxEnterFn pfEnter;
  EditBoxFilter pfFilter;
  EditBoxChangeFn pfChange;
  FontId nFont;
  i32 nColor;
  ControlRecord* pNext;  // Tab
  ControlRecord* pPrev;  // Shift+Tab
  i32 bDragging;
};

// The factory's row: x, y, width, height, margin x, margin y, cel, enter
// callback, click callback, style, {font, colour} or null.
ControlRecord* VqWinEditBoxCreate(const std::uintptr_t* args, u32 count);
u32 VqWinEditBoxDestroy(ControlRecord* box);
const char16_t* VqWinEditBoxGetText(ControlRecord* box);
u32 VqWinEditBoxSetText(ControlRecord* box, const char16_t* text);
u32 VqWinEditBoxSetTextA(ControlRecord* box, const char* text);
// Above 256 counts as 256.
void VqWinEditBoxSetCapacity(ControlRecord* box, i32 capacity);
void VqWinEditBoxSetFilter(ControlRecord* box, EditBoxFilter filter);
void VqWinEditBoxSetChangeCallback(ControlRecord* box, EditBoxChangeFn callback);
void VqWinEditBoxLinkTab(ControlRecord* box, ControlRecord* next);
void VqWinEditBoxSelectAll(ControlRecord* box);
void VqWinEditBoxDeselect(ControlRecord* box);
u32 VqWinEditBoxHasSelection(ControlRecord* box);
void VqWinEditBoxDeleteSelection(ControlRecord* box);
u32 VqWinEditBoxFilterDigits(ControlRecord* box, i32 caret, u8* character);
u32 VqWinEditBoxFilterLetters(ControlRecord* box, i32 caret, u8* character);
// Bytes of the input code page, at most 511; "" when there is none.
const char* VqWinClipboardGetText();
u32 VqWinClipboardSetText(const char* text);
// 1 handled, 0 passed on.
u32 VqWinEditBoxOnChar(ControlRecord* box, MSGPARAMS* message);
u32 VqWinEditBoxOnKeyDown(ControlRecord* box, MSGPARAMS* message);
void VqWinEditBoxScrollToCaret(ControlRecord* box);
// The baseline advance from the first to the last wrapped line.
i32 VqWinEditBoxMeasureHeight(ControlRecord* box, const char16_t* text);
// Relative to the box's left and top edges; -1, -1 outside the shown lines.
void VqWinEditBoxGetCaretPos(ControlRecord* box, i32* x, i32* y);
// Relative to the text origin.
u32 VqWinEditBoxPlaceCaret(ControlRecord* box, MSGPARAMS* message, i32 lx, i32 ly);
void VqWinEditBoxDraw(ControlRecord* box);
void VqWinEditBoxMultiDraw(ControlRecord* box);
u32 VqWinEditBoxOnMouseDown(ControlRecord* box, MSGPARAMS* message);
u32 VqWinEditBoxMultiOnMouseDown(ControlRecord* box, MSGPARAMS* message);
u32 VqWinEditBoxOnMouseUp(ControlRecord* box, MSGPARAMS* message);
