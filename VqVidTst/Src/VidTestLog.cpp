/*
 * Holds one record for the whole process, behind a mutex: the operating system's kind and version,
 * looked up on first demand unless set beforehand, and the lines logged so far. A logged line is
 * formatted once, passed to the base library's log, then kept in memory and, when switched on,
 * appended to a text file. Tests can search the kept lines. Two further functions make and destroy
 * a 640 by 480 popup window, flagged for OpenGL on request.
 */
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/SysInfo.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatWindow.h"
#include "VqVidTst/Src/VidTestTool.h"

namespace {

struct Shared {
  std::mutex mutex;
  std::vector<std::string> lines;
  bool osSet = false;
  bool logToFile = false;
  VidTestOs os;
};

Shared& S() {
  // Never deleted, so code that logs while static objects are being destroyed still finds it.
  static Shared* s = new Shared;
  return *s;
}

}  // namespace

const VidTestOs& VidTestGetOs() {
  Shared& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.osSet) {
    // The base library numbers only the NT family (1 before version 5); the
    // kernel answers as one of it, with its own version.
    if (!SysGetSystemInfo()) SysFillSystemInfo();
    if (const SysInfoRecord* r = SysGetSystemInfo()) {
      // VidTestIsOldNt looks for kind 4 with a version below 5: 4.0 passes, 5.0 does not.
      s.os.kind = r->osKind ? 4 : 0;
      s.os.version = r->osVersion;
      s.os.physicalBytes = r->totalPhysicalBytes;
    }
    s.osSet = true;
  }
  return s.os;
}

void VidTestSetOs(const VidTestOs& os) {
  Shared& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.os = os;
  // Marks the record as known, so the first VidTestGetOs does not overwrite it with the system's
  // answer.
  s.osSet = true;
}

bool VidTestIsOldNt() {
  const VidTestOs& os = VidTestGetOs();
  return os.kind == 4 && os.version < 5.0f;
}

void VidTestLog(const char* format, ...) {
  char text[2048];
  va_list args;
  va_start(args, format);
  // A longer text is cut to 2047 characters and its closing zero.
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // Goes through %s, since a percent sign in the finished text would otherwise be read as a new
  // conversion.
  LogPrintfTo("VqVideoTest", "%s", text);
  Shared& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lines.emplace_back(text);
  // The tool's own log beside its lock file: each line is on disk before the
  // next step, so a run that ends inside a test leaves what it did.
  if (s.logToFile) {
    const std::string path = PlatGetFolder(PLAT_FOLDER_STATE) + "/VqVideoTest.txt";
    if (FILE* f = std::fopen(path.c_str(), "a")) {
      std::fprintf(f, "%s\n", text);
      std::fclose(f);
    }
  }
}

void VidTestLogToFile(bool on) { S().logToFile = on; }

const std::vector<std::string>& VidTestLogLines() { return S().lines; }

void VidTestClearLogLines() {
  Shared& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.lines.clear();
}

bool VidTestLogHas(const std::string& text) {
  Shared& s = S();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const std::string& l : s.lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

PlatHwnd VidTestCreateEnumWindow(const char* title, bool gl) {
  PlatWndClass info;
  if (!PlatGetClassInfo("Enumeration Class", &info)) {
    PlatWndClass wc{};
    wc.proc = &PlatDefWindowProc;
    wc.className = "Enumeration Class";
    PlatRegisterClass(&wc);
  }
  return PlatWindowCreateEx("Enumeration Class", title, PLAT_WS_POPUP, PLAT_WS_EX_APPWINDOW | (gl ? PLAT_WS_EX_OPENGL : 0),
                            0, 0, 640, 480, &PlatDefWindowProc);
}

void VidTestDestroyEnumWindow(PlatHwnd window) {
  if (window) PlatWindowDestroy(window);
}
