// Two text routines the panels share: a text centred between two x
// positions, and a two-line label cut at its line break.
#pragma once

#include "Platform/PlatTypes.h"

// Draws the text in the current font between x1 and x2 (both included); a
// text as wide as that span or wider starts at x1.
void DrawTextCentered(i32 x1, i32 y, i32 x2, const char16_t* text, u32 colour);
// Cuts the text at its first line break: 1 with the break made the end and
// rest at the character after it; 0 with rest null when there is none.
u32 TextSplitAtLineBreak(char16_t* text, char16_t** rest);
