// The text scene of vqscene: a text in one of the window library's fonts,
// drawn plain, centred, framed and as the hover text.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

namespace vqscene {

// A command-line text as 16-bit codes: "\n" a line feed, "\xHH" the code HH,
// "\\" a backslash; other bytes as UTF-8 where they form it, else as their own
// codes. False with the reason for a malformed escape.
bool ParseSceneText(const std::string& text, std::u16string* out, std::string* why);

// Loads the fonts (the window library's start does it in the game).
void StartTextScene();
void StopTextScene();

// Over a blue ground: the text plain at (20, 460) in colour 0, its lines
// centred in their block at (20, 340), framed at (20, 230) and as the centred
// hover text at (width / 2, 120), all in font id.
void DrawTextScene(const std::u16string& text, u32 font, i32 width, i32 height);

}  // namespace vqscene
