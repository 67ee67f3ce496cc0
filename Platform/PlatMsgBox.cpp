/*
 * Answers a message box from the first source that can: the script, the installed backend, or the
 * style's default button. Script and headless boxes are also logged to the debug sink; a box the
 * backend answers is not.
 */
#include "Platform/PlatMsgBox.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

#include "Platform/PlatDebug.h"

namespace {
std::mutex gMutex;
PlatMessageBoxScript gScript;
std::atomic<PlatMessageBoxBackend> gBackend{nullptr};
std::atomic<bool> gQuiet{false};
}  // namespace

int PlatMessageBoxDefaultAnswer(u32 style) {
  // Rows follow the box type, columns the default button. Shorter boxes repeat their last button,
  // so a default past the end still gives a valid answer.
  static const int kButtons[6][3] = {
      {PLAT_IDOK, PLAT_IDOK, PLAT_IDOK},
      {PLAT_IDOK, PLAT_IDCANCEL, PLAT_IDCANCEL},
      {PLAT_IDABORT, PLAT_IDRETRY, PLAT_IDIGNORE},
      {PLAT_IDYES, PLAT_IDNO, PLAT_IDCANCEL},
      {PLAT_IDYES, PLAT_IDNO, PLAT_IDNO},
      {PLAT_IDRETRY, PLAT_IDCANCEL, PLAT_IDCANCEL},
  };
  // Style 0x104 gives type 4 and def 1, so the answer is PLAT_IDNO.
  u32 type = style & PLAT_MB_TYPEMASK;
  if (type > 5) type = 0;
  u32 def = (style & PLAT_MB_DEFMASK) >> 8;
  if (def > 2) def = 0;
  return kButtons[type][def];
}

void PlatSetMessageBoxBackend(PlatMessageBoxBackend backend) { gBackend.store(backend); }

void PlatSetMessageBoxScript(PlatMessageBoxScript script) {
  std::lock_guard<std::mutex> lock(gMutex);
  gScript = std::move(script);
}

void PlatSetMessageBoxQuiet(bool quiet) { gQuiet.store(quiet); }

int PlatMessageBox(const char* text, const char* title, u32 style) {
  std::string t = text ? text : "";
  std::string c = title ? title : "";
  PlatMessageBoxScript script;
  {
    std::lock_guard<std::mutex> lock(gMutex);
    // Copied under the lock and called outside it, so a script may itself open a box or replace
    // the script without deadlock.
    script = gScript;
  }
  if (script) {
    PlatDebugOutput(("[box] " + c + ": " + t + "\n").c_str());
    int answer = script(t, c, style);
    return answer ? answer : PlatMessageBoxDefaultAnswer(style);
  }
  if (PlatMessageBoxBackend backend = gBackend.load()) {
    if (int answer = backend(t.c_str(), c.c_str(), style)) return answer;
  }
  PlatDebugOutput(("[box] " + c + ": " + t + "\n").c_str());
  if (!gQuiet.load()) std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
  return PlatMessageBoxDefaultAnswer(style);
}
