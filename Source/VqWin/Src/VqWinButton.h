// The push button: a cel picture with a centred label, a pressed and an
// optional disabled look, a click sound, a hot key and wheel activation.
#pragma once

#include <cstdint>

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"

// ButtonStyle bits.
enum : i32 {
  VqWIN_BUTTON_STICKY = 1,     // a press sets it down; the callback runs on the press
  VqWIN_BUTTON_TOGGLE = 2,     // every press flips it; the callback runs on the press
  VqWIN_BUTTON_SILENT = 4,
  VqWIN_BUTTON_WHEELUP = 8,
  VqWIN_BUTTON_WHEELDOWN = 16,
  VqWIN_BUTTON_DISABLEDCEL = 32,  // the cel holds a disabled image
  VqWIN_BUTTON_TWOLINES = 64,
};

inline constexpr u32 VqWIN_BUTTON_LABEL_MAX = 256;
inline constexpr const char* VqWIN_BUTTON_SOUND = "data\\global\\sfx\\cursor\\button.wav";

struct WinButtonRecord {
  ControlRecord head;
  i32 nStyle;
  i32 bDown;
  i32 bShownDown;  // the pressed look needs both
  i32 nKeyPress;   // 1 and 2: the two draws of the look after a keyboard press
  i32 nHotKey;     // virtual key; 0 none
  i32 nFramesPerState;
  i32 nDisabledOffset;
  i32 nBaseFrame;
  FontId nFont;  // chosen again at every draw
  char16_t szLabel[VqWIN_BUTTON_LABEL_MAX];
  u32 dwLabelColor;
  ControlMessageFn pfHover;  // every frame, lParam the hovered flag
  i32 bHovered;
  i32 nSecondLineId;
};

// The factory's row: x, y, width, height, cel, click callback, hot key, base
// frame, style, label string id, hover callback.
ControlRecord* VqWinButtonCreate(const std::uintptr_t* args, u32 count);
u32 VqWinButtonDestroy(ControlRecord* button);
u32 VqWinButtonIsDown(ControlRecord* button);
void VqWinButtonSetDown(ControlRecord* button, i32 down);
// The font and colour last until the next draw; the text is cut to 255.
void VqWinButtonSetLabel(ControlRecord* button, FontId font, const char16_t* text, u32 color);
void VqWinButtonSetLabelId(ControlRecord* button, FontId font, u16 stringId, u32 color);
void VqWinButtonSetSecondLineId(ControlRecord* button, u16 stringId);
// Frames per state stay as computed at creation.
void VqWinButtonSetRect(ControlRecord* button, i32 x, i32 y, i32 width, i32 height);
void VqWinButtonSetBaseFrame(ControlRecord* button, i32 frame);
// A keyboard press: the mouse-down with the message, then the mouse-up.
u32 VqWinButtonPress(ControlRecord* button, MSGPARAMS* message);
// Always 0, so every button of the layer hears the notch.
u32 VqWinButtonOnWheel(MSGPARAMS* message, ControlRecord* button, i32 steps);
u32 VqWinButtonHitTest(ControlRecord* button, i32 px, i32 py);
void VqWinButtonDraw(ControlRecord* button);
u32 VqWinButtonOnMouseDown(ControlRecord* button, MSGPARAMS* message);
u32 VqWinButtonOnMouseUp(ControlRecord* button, MSGPARAMS* message);
u32 VqWinButtonOnKeyDown(ControlRecord* button, MSGPARAMS* message);
