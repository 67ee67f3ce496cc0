// vqscene: starts the graphics front with a test renderer in the windowed
// mode, opens the main window over the sample data of a folder, draws a scene
// and writes the last frame as a PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatPng.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatWindow.h"
#include "VqWin/Src/VqWinPalette.h"
#include "media/VqGfx.h"
#include "media/testing/VqGfxTestRenderers.h"
#include "tools/ToolRoot.h"

namespace {

const char kHelp[] =
    "usage: vqscene DIR --scene palette --act A --out FILE [--renderer mem|rec]\n"
    "               [--res ID] [--frames N] [--open-fails N]\n"
    "Starts the graphics front with a test renderer in the windowed mode, opens\n"
    "the main window and draws a scene over the sample data in DIR (as\n"
    "\"vqdata make DIR\" writes it; its archives are opened there and loose files\n"
    "there stand in for the archived ones), then writes the last frame as a PNG.\n"
    "\n"
    "  --scene palette  loads the palette of act index A (0-4 are acts 1-5, any\n"
    "                   other gives act 1) and draws the 256 colours as cells of\n"
    "                   30 x 30 pixels, 16 a row, the rest of the frame colour 0\n"
    "  --act A          the act index handed to the palette load (0-255)\n"
    "  --out FILE       the PNG of the last frame, at the frame's size\n"
    "  --renderer R     mem: the memory renderer (default); rec: the recording\n"
    "                   renderer, whose call log goes to standard output\n"
    "  --res ID         the resolution id of the window (default 0: 640 x 480)\n"
    "  --frames N       frames drawn (default 1)\n"
    "  --open-fails N   the first N display opens of the renderer fail\n"
    "\n"
    "The settings \"Gamma\" and \"Contrast\" under \"Vharune II\" reach the renderer.\n"
    "VQ_FRAME_DUMP=DIR writes every presented frame as a PNG as well;\n"
    "VQ_LOG_TO_STDERR=1 shows the log on standard error.\n"
    "Exit status 0 when the frame was written, 1 for a usage or set-up error or\n"
    "when the front or its window could not start (one copy of the game per\n"
    "state root), 255 when a check of the program failed.\n";

int Usage(const std::string& why) {
  std::fprintf(stderr, "vqscene: %s (vqscene --help)\n", why.c_str());
  return 1;
}

// A whole number within [low, high].
bool Number(const std::string& text, long low, long high, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end || v < low || v > high) return false;
  *out = v;
  return true;
}

ArchiveRecord* gData = nullptr;
ArchiveRecord* gPatch = nullptr;

void CloseArchives() {
  ArchiveClose(gPatch);
  ArchiveClose(gData);
  gPatch = gData = nullptr;
}

// Window messages are taken between frames, as the game's loops do.
void PumpMessages() {
  PlatMsg msg{};
  while (PlatPeekMessage(&msg, true)) {
    if (msg.message == PLAT_WM_QUIT) continue;
    PlatTranslateMessage(&msg);
    PlatDispatchMessage(&msg);
  }
}

void DrawPaletteCells() {
  ClearScreen(0);
  for (u32 i = 0; i < 256; ++i) {
    i32 x = static_cast<i32>(30 * (i % 16)), y = static_cast<i32>(30 * (i / 16));
    GfxRect cell{x, y, x + 30, y + 30};
    FillRectSolid(&cell, static_cast<u8>(i));
  }
}

}  // namespace

int main(int argc, char** argv) {
  toolroot::UseTemporaryRoot("vqscene");
  namespace fs = std::filesystem;
  std::string dir, scene, out, renderer = "mem";
  long act = -1, res = 0, frames = 1, openFails = 0;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return false;
      *into = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    } else if (a == "--scene") {
      if (!value(&scene)) return Usage("--scene needs a name");
    } else if (a == "--out") {
      if (!value(&out)) return Usage("--out needs a file");
    } else if (a == "--renderer") {
      if (!value(&renderer) || (renderer != "mem" && renderer != "rec")) return Usage("--renderer is mem or rec");
    } else if (a == "--act") {
      if (!value(&v) || !Number(v, 0, 255, &act)) return Usage("--act needs an index 0-255");
    } else if (a == "--res") {
      if (!value(&v) || !Number(v, 0, 0x7FFFFFFF, &res)) return Usage("--res needs a resolution id");
    } else if (a == "--frames") {
      if (!value(&v) || !Number(v, 1, 1000000, &frames)) return Usage("--frames needs a count of 1 or more");
    } else if (a == "--open-fails") {
      if (!value(&v) || !Number(v, 0, 1000, &openFails)) return Usage("--open-fails needs a count");
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (dir.empty()) {
      dir = a;
    } else {
      return Usage("one folder only");
    }
  }
  if (dir.empty()) return Usage("no folder");
  if (scene != "palette") return Usage(scene.empty() ? "no scene" : "unknown scene " + scene);
  if (act < 0) return Usage("the palette scene needs --act");
  if (out.empty()) return Usage("no --out file");
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Usage("no folder " + dir);
  out = fs::absolute(out, ec).string();
  // The archives must be the folder's own: the archive search would otherwise
  // fall back to the game's install folder.
  for (const char* name : {"vqdata.yaq", "patch_vq.yaq"})
    if (!fs::is_regular_file(fs::path(dir) / name, ec)) return Usage(std::string("cannot open ") + name + " in " + dir);
  if (!PlatSetCurrentFolder(dir.c_str())) return Usage("cannot enter " + dir);

  LogSetPrefix("VqScene");
  ErrorManagerInit("vqscene", "", 0);
  FileSystemStart(1, 0);
  std::atexit(CloseArchives);
  gData = ArchiveOpen("vqdata.yaq", 0, nullptr, 1000);
  gPatch = ArchiveOpen("patch_vq.yaq", 0, nullptr, 5000);
  if (!gData || !gPatch) return Usage("cannot open vqdata.yaq and patch_vq.yaq in " + dir);

  const bool recording = renderer == "rec";
  constexpr VideoMode kWindowed = 1;
  if (recording || openFails) {
    vqgfxtest::RecordingReset(static_cast<u32>(openFails));
    vqgfxtest::InstallRenderer(kWindowed, vqgfxtest::RecordingRenderer());
  } else {
    vqgfxtest::MemoryReset();
    vqgfxtest::InstallRenderer(kWindowed, vqgfxtest::MemoryRenderer());
  }
  auto finish = [&](int code) {
    if (recording) std::fputs(vqgfxtest::RecordingText().c_str(), stdout);
    LogFlush();
    return code;
  };
  if (!VqGfxInitialize(nullptr, PlatDefWindowProc, kWindowed, 1)) {
    std::fprintf(stderr, "vqscene: the graphics front did not start\n");
    return finish(1);
  }
  if (!VqGfxCreateWindow(1, static_cast<u32>(res))) {
    VqGfxShutdown();
    std::fprintf(stderr, "vqscene: the main window did not open\n");
    return finish(1);
  }
  VqWinLoadActPalette(static_cast<u8>(act));
  for (long f = 0; f < frames; ++f) {
    PumpMessages();
    if (VqGfxUpdateMinimized()) continue;
    if (!BeginScene(0, 0, 0, 0)) continue;
    DrawPaletteCells();
    VqGfxEndFrame();
  }
  i32 w = 0, h = 0;
  GetScreenSize(&w, &h);
  std::vector<u8> rgb(static_cast<std::size_t>(w) * h * 3);
  int code = 0;
  if (!ReadFrameBuffer(rgb.data())) {
    std::fprintf(stderr, "vqscene: the frame could not be read\n");
    code = 1;
  } else if (!PlatWritePng(out.c_str(), rgb.data(), static_cast<u32>(w), static_cast<u32>(h),
                           static_cast<u32>(w) * 3)) {
    std::fprintf(stderr, "vqscene: cannot write %s\n", out.c_str());
    code = 1;
  }
  VqGfxDestroyWindow();
  VqGfxShutdown();
  return finish(code);
}
