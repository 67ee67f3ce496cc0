// The video test tool's run: language, single copy, warning, crash markers,
// the detection phase and the final choice; dialogs in a window, or printed
// with scripted answers when headless.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

struct VidTestOptions {
  bool headless = false;
  // Answers by dialog id, taken in order: a button of 101, a radio button of
  // 102, a check box (or 1) of 105; a message box's by its text's string id
  // (19 the colour warning, 14 the old DirectX, 30 the second copy).
  std::map<i32, std::vector<i32>> answers;
  std::string language;  // the command line's language number, when given
};

// Selects the language table's row when number is 0-12 and answers the
// language id.
u32 VidTestSetLanguage(i32 number);
u32 VidTestGetLanguageId();
u32 VidTestGetCodePage();
// The string of the current language, else the English one.
std::string VidTestLoadString(i32 id);

// The progress window (dialog 104) on a thread of its own, which makes it and
// runs its messages; printed when asked. Answers whether it came up within
// ten steps of a second.
bool VidTestOpenProgress(bool printed);
// Appends the string to the window's text (at most 4095 bytes), through the
// window; without one, logs that it cannot.
void VidTestSetProgressText(i32 id);
// The window's text as last shown.
std::string VidTestProgressText();
// Ends the window and its thread.
void VidTestCloseProgress();

// The whole run: the program's exit code.
int VidTestMain(const VidTestOptions& options);
