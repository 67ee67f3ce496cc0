// The video test tool: tests the display layers and records the renderer the
// game uses.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Platform/PlatWindow.h"
#include "VqVidTst/Src/VidTestFlow.h"

namespace {

void Usage(FILE* to) {
  std::fprintf(to,
               "usage: VqVidTst [--answer ID=BUTTON]... [LANGUAGE]\n"
               "Tests the display devices and records the renderer the game uses.\n"
               "  LANGUAGE            a language number 0-12 (0 English)\n"
               "  --answer ID=BUTTON  when headless, dialog ID takes BUTTON (a push button of\n"
               "                      101, a radio button of 102, a check box of 105), and the\n"
               "                      message box of string ID its button (1 OK, 2 Cancel,\n"
               "                      6 Yes, 7 No); repeatable\n"
               "  --help              this text\n"
               "Without a display, or with VQ_HEADLESS=1, dialogs are printed and answer\n"
               "their default button unless an answer is given; a display there is still\n"
               "tested.\n");
}

}  // namespace

int main(int argc, char** argv) {
  VidTestOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    }
    if (a == "--answer" && i + 1 < argc) {
      const std::string v = argv[++i];
      const size_t eq = v.find('=');
      const std::string left = eq == std::string::npos ? "" : v.substr(0, eq);
      const std::string right = eq == std::string::npos ? "" : v.substr(eq + 1);
      char* end1 = nullptr;
      char* end2 = nullptr;
      const long id = std::strtol(left.c_str(), &end1, 10);
      const long button = std::strtol(right.c_str(), &end2, 10);
      if (left.empty() || right.empty() || *end1 || *end2 || id <= 0 || button <= 0) {
        std::fprintf(stderr, "VqVidTst: --answer wants ID=BUTTON, not '%s'\n", v.c_str());
        return 2;
      }
      options.answers[static_cast<i32>(id)].push_back(static_cast<i32>(button));
      continue;
    }
    if (!a.empty() && a[0] == '-') {
      std::fprintf(stderr, "VqVidTst: unknown option '%s'\n", a.c_str());
      Usage(stderr);
      return 2;
    }
    options.language = a;
  }
  // Dialogs are printed when asked or when nothing can show them; the layers
  // stay on a real display either way, so its 3D and Glide devices are tested.
  const char* asked = std::getenv("VQ_HEADLESS");
  std::string driver;
  PlatLayerSetHeadless(false);
  const bool shown = PlatLayerFindDisplay(&driver) && driver != "dummy" && driver != "offscreen";
  options.headless = (asked && std::strcmp(asked, "1") == 0) || !shown;
  PlatLayerSetHeadless(!shown);
  // The daily logs go to the state folder's log folder, never the current one.
  LogSetPrefix("");
  ErrorManagerInit("VqVidTst", "1.14", 1);
  return VidTestMain(options);
}
