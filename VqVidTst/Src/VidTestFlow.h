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
  // 102, a check box (or 1) of 105.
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

// The whole run: the program's exit code.
int VidTestMain(const VidTestOptions& options);
