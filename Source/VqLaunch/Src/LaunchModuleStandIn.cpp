// Stand-in launcher until the front-end menus come: the launch background,
// the pointer, one line of text and a "Quit" button on the window library's
// menu loop, with the menus' sounds and, by the music option, menu music,
// until Quit, Escape or the close button; then the program ends.
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "VqLaunch/Src/LaunchModule.h"
#include "VqWin/Src/VqWinArchive.h"
#include "VqWin/Src/VqWinControls.h"
#include "VqWin/Src/VqWinFont.h"
#include "VqWin/Src/VqWinMain.h"
#include "media/VqGfx.h"
#include "media/VqSound.h"
#include "media/VqSoundFast.h"

namespace {

void* gInstance = nullptr;
ModuleInterface gInterface = {LaunchRun};

constexpr const char16_t* kNotice = u"The menus are still to come: Quit or Escape ends.";
constexpr u32 kTextColor = 0;
constexpr const char* kButtonCel = "DATA\\GLOBAL\\UI\\ControlTest\\Button272";
constexpr i32 kButtonWidth = 272, kButtonHeight = 35;

void DrawNotice(ControlRecord* control) {
  VqWinSetFont(1);
  // Centred on the screen: the control's x is the screen's middle.
  VqWinDrawText(kNotice, control->nX - VqWinGetTextWidth(kNotice) / 2, control->nY, kTextColor, 0);
}

u32 OnQuit(ControlRecord*, MSGPARAMS*) {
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
  VqWinControlRegister(c);
  return c;
}

// Below the text, also pressed by Escape.
ControlRecord* MakeQuit(CelFile** cel) {
  i32 width = 0, height = 0;
  GetScreenSize(&width, &height);
  ControlCreateInfo info{};
  info.word[0] = VqWIN_BUTTON;
  info.word[1] = static_cast<std::uintptr_t>(width / 2 - kButtonWidth / 2);
  info.word[2] = static_cast<std::uintptr_t>(height / 2 + 80);
  info.word[3] = kButtonWidth;
  info.word[4] = kButtonHeight;
  info.word[7] = reinterpret_cast<std::uintptr_t>(cel);
  info.word[8] = reinterpret_cast<std::uintptr_t>(VqWinClickSlot(OnQuit));
  ControlRecord* quit = VqWinCreateControl(&info);
  VqWinButtonSetLabel(quit, 0, u"Quit", 0);
  VqWinSetEscapeButton(quit);
  return quit;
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
  VqSoundUiLoad(VqWIN_BUTTON_SOUND);
  VqSoundSetMenuMusic(VqSoundGetOptionsMusic());
  CelFile* background = VqWinLoadCelFile("DATA\\GLOBAL\\UI\\Launch\\Background", 0);
  CelFile* pointer = VqWinLoadCelFile("DATA\\GLOBAL\\UI\\Cursor\\Pointer", 0);
  VqWinSetBackground(background);
  VqWinSetCursorCel(pointer);
  CelFile* buttonCel = VqWinLoadCelFile(kButtonCel, 0);
  ControlRecord* notice = MakeNotice();
  ControlRecord* quit = MakeQuit(&buttonCel);
  VqWinMessageLoop(nullptr);
  VqWinDestroyControl(&quit);
  VqWinDestroyControl(&notice);
  VqWinSetBackground(nullptr);
  VqWinSetCursorCel(nullptr);
  VqSoundStopMenuMusic();
  VqSoundUiShutdown();
  VqWinStopControls();
  VqWinFreeCelFile(buttonCel);
  VqWinFreeCelFile(pointer);
  VqWinFreeCelFile(background);
  LogPrintf("Launcher: ending.");
  return MODE_END;
}
