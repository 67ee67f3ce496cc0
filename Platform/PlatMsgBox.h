// Message boxes. With a window up, the window layer shows them; otherwise (and
// in tests and headless runs) the text goes to standard error and the debug
// sink and the box answers its default button at once. Tests can script answers.
#pragma once

#include <functional>
#include <string>

#include "Platform/PlatTypes.h"

// Styles and answers with their Windows values.
enum : u32 {
  PLAT_MB_OK = 0x0,
  PLAT_MB_OKCANCEL = 0x1,
  PLAT_MB_ABORTRETRYIGNORE = 0x2,
  PLAT_MB_YESNOCANCEL = 0x3,
  PLAT_MB_YESNO = 0x4,
  PLAT_MB_RETRYCANCEL = 0x5,
  PLAT_MB_TYPEMASK = 0xF,
  PLAT_MB_ICONERROR = 0x10,
  PLAT_MB_ICONQUESTION = 0x20,
  PLAT_MB_ICONWARNING = 0x30,
  PLAT_MB_ICONINFORMATION = 0x40,
  PLAT_MB_DEFBUTTON1 = 0x000,
  PLAT_MB_DEFBUTTON2 = 0x100,
  PLAT_MB_DEFBUTTON3 = 0x200,
  PLAT_MB_DEFMASK = 0xF00,
  PLAT_MB_TASKMODAL = 0x2000,
  PLAT_MB_SETFOREGROUND = 0x10000,
  PLAT_MB_TOPMOST = 0x40000,
};

enum : int {
  PLAT_IDOK = 1,
  PLAT_IDCANCEL = 2,
  PLAT_IDABORT = 3,
  PLAT_IDRETRY = 4,
  PLAT_IDIGNORE = 5,
  PLAT_IDYES = 6,
  PLAT_IDNO = 7,
};

// Shows a box and returns the answer.
int PlatMessageBox(const char* text, const char* title, u32 style);

// The answer a box of this style gives when nobody is asked.
int PlatMessageBoxDefaultAnswer(u32 style);

// The window layer installs a real box here (null removes it). It returns the
// answer, or 0 when it cannot show one (then the headless path answers).
using PlatMessageBoxBackend = int (*)(const char* text, const char* title, u32 style);
void PlatSetMessageBoxBackend(PlatMessageBoxBackend backend);

// Test hook: every box calls the script with its text, title and style and takes
// its answer; 0 from the script means the default button. Empty clears it.
using PlatMessageBoxScript = std::function<int(const std::string& text, const std::string& title, u32 style)>;
void PlatSetMessageBoxScript(PlatMessageBoxScript script);

// Quiet headless boxes: nothing goes to standard error (the debug sink still sees them).
void PlatSetMessageBoxQuiet(bool quiet);
