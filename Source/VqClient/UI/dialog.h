// The in-game dialog box: a rectangle of up to ten lines, each optionally
// selectable with an action, and any number of widgets, drawn over the game
// and taking the mouse and keyboard while it is open. One is open at a time.
#pragma once

#include "Platform/PlatTypes.h"

class UIWidget;
struct CelFile;

inline constexpr u32 DIALOG_LINES = 10;
inline constexpr u32 DIALOG_LINE_CHARS = 120;
using DialogCallback = i32 (*)();

struct UIDialogLine {
  char16_t text[DIALOG_LINE_CHARS];
  i32 rowHeight;
  i32 centreOffset;
  i32 textWidth;
  i32 userValue;
  i32 font;
  i32 colour;
  DialogCallback action;
  i32 selectable;
};

struct UIDialogWidgetNode {
  UIWidget* widget;
  UIDialogWidgetNode* next;
};

struct UIDialog {
  u32 createdTick;
  u32 reserved;
  CelFile* image;
  i32 hasImage;
  i32 buttonDown;
  i32 layoutMode;
  i32 consumeChars;
  i32 cancelKeyInert;
  i32 keepChatKey;
  i32 refX, refY;
  i32 left, top, width, height;
  i32 selected;
  i32 hovered;
  i32 selectableCount;
  i32 lineCount;
  u32 framesDrawn;
  i32 autoSize;
  i32 selectStyle;
  DialogCallback onCancel;
  DialogCallback onOutsideClick;
  UIDialogLine lines[DIALOG_LINES];
  UIDialogWidgetNode* widgets;
  UIDialog* previous;
  u32 clampLogged;
};

UIDialog* DialogCreate(i32 refX, i32 refY, DialogCallback onCancel, DialogCallback onOutsideClick, i32 consumeChars,
                       i32 layoutMode, i32 autoSize, i32 width, i32 height, i32 cancelKeyInert, i32 keepChatKey);
UIDialog* DialogCreateWithImage(i32 left, i32 top, DialogCallback onCancel, DialogCallback onOutsideClick,
                                i32 imageIndex, i32 consumeChars);
void DialogAddLine(UIDialog* dialog, const char16_t* text, i32 rowHeight, i32 userValue, i32 colour, i32 font,
                   DialogCallback action, i32 selectable);
void DialogAddWidget(UIDialog* dialog, UIWidget* widget, i32 x, i32 y);
void DialogSetSelection(UIDialog* dialog, i32 index);
void DialogSetSelectStyle(UIDialog* dialog, i32 style);
i32 DialogGetSelection(const UIDialog* dialog);
const UIDialogLine* DialogGetLine(const UIDialog* dialog, i32 index);
struct UIRect;
void DialogGetRect(const UIDialog* dialog, UIRect* rect);
u32 DialogGetOpenCount();
UIDialog* DialogGetCurrent();
void DialogDraw(UIDialog* dialog);
void DialogClose(UIDialog* dialog);
// The panels' free-all and load-all.
void DialogUnloadAll();
void DialogLoadAll();
// The line under the point, -1 for none.
i32 DialogLineAtPoint(const UIDialog* dialog, i32 x, i32 y);
