// The expansion games' left-hand text scroll (UI state 37): one text on a
// scroll picture until the player clicks the left half.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 SCROLL_MESSAGE_TEXT = 256;

// Copies the text (cut to fit), keeps the colour and opens UI state 37.
void ScrollMessageShow(const char16_t* text, u32 colour);
// UI state 37's draw and its input rows.
void ScrollMessageDraw();
void ScrollMessageOnLeftButtonDown(void* message);
void ScrollMessageOnMouseMove(void* message);
// The picture is freed with the panels' pictures.
void ScrollMessageFree();
// Views for tests.
const char16_t* ScrollMessageGetText();
u32 ScrollMessageGetColour();
