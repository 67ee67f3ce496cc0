// Stand-in launcher until the front-end menus come: the launch background,
// the pointer and one line of text on the window library's menu loop, with
// the menus' sounds and, by the music option, menu music, until Escape or the
// close button; then the program ends.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqLaunch/Src/LaunchModule.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundFast.h"

namespace {

void* gInstance = nullptr;
ModuleInterface gInterface = {LaunchRun};

constexpr const char16_t* kNotice = u"The menus are still to come: Escape ends.";
constexpr u32 kTextColor = 0;
constexpr const char* kButtonSound = "data\\global\\sfx\\cursor\\button.wav";

void DrawNotice(ControlRecord* control) {
  VqWinSetFont(1);
  // Centred on the screen: the control's x is the screen's middle.
  VqWinDrawText(kNotice, control->nX - VqWinGetTextWidth(kNotice) / 2, control->nY, kTextColor, 0);
}

u32 OnKeyDown(ControlRecord*, MSGPARAMS* message) {
  if (message->wparam != PLAT_VK_ESCAPE) return 0;
  VqWinStopMessageLoop();
  return 1;
}

// A text line as a control of its own, so the frame draws it over the background.
ControlRecord* MakeNotice() {
  auto* c = static_cast<ControlRecord*>(MEM_ALLOC(sizeof(ControlRecord)));
  *c = ControlRecord{};
  c->eType = VqWIN_IMAGE;
  c->dwFlags = VqWIN_FLAG_ENABLED | VqWIN_FLAG_VISIBLE;
  i32 width = 0, height = 0;
  GetScreenSize(&width, &height);
  c->nX = width / 2;
  c->nY = height / 2;
  c->pfDraw = DrawNotice;
  c->pfKeyDown = OnKeyDown;
  VqWinControlRegister(c);
  return c;
}

}  // namespace

ModuleInterface* LaunchQueryInterface(void* instance) {
  gInstance = instance;
  return &gInterface;
}

void LaunchReleaseInterface() {}

u32 LaunchRun(StartOptions*) {
  LogPrintf("Launcher: the front-end menus are not built yet; showing the launch screen.");
  VqWinStartControls();
  VqSoundUiInit();
  VqSoundUiLoad(kButtonSound);
  VqSoundSetMenuMusic(VqSoundGetOptionsMusic());
  CelFile* background = VqWinLoadCelFile("DATA\\GLOBAL\\UI\\Launch\\Background", 0);
  CelFile* pointer = VqWinLoadCelFile("DATA\\GLOBAL\\UI\\Cursor\\Pointer", 0);
  VqWinSetBackground(background);
  VqWinSetCursorCel(pointer);
  ControlRecord* notice = MakeNotice();
  VqWinMessageLoop(nullptr);
  VqWinDestroyControl(&notice);
  VqWinSetBackground(nullptr);
  VqWinSetCursorCel(nullptr);
  VqSoundStopMenuMusic();
  VqSoundUiShutdown();
  VqWinStopControls();
  VqWinFreeCelFile(pointer);
  VqWinFreeCelFile(background);
  LogPrintf("Launcher: ending.");
  return MODE_END;
}
