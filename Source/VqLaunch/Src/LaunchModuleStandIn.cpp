// Stand-in launcher until the front-end menus come: the launch background,
// the pointer, one line of text and a "Quit" button on the window library's
// menu loop, with the menus' sounds and, by the music option, menu music.
// Enter starts a single-player game (game type 0, the default name and
// class); Quit, Escape or the close button end the program.
#include <cstdio>
#include <string>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatWindow.h"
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

constexpr const char16_t* kNotice = u"Enter: single player   Esc: quit";
constexpr u32 kSinglePlayerGameType = 0;
bool gSinglePlayer = false;
constexpr u32 kTextColor = 0;
constexpr const char* kButtonCel = "DATA\\GLOBAL\\UI\\ControlTest\\Button272";
constexpr i32 kButtonWidth = 272, kButtonHeight = 35;

void DrawNotice(ControlRecord* control) {
  VqWinSetFont(1);
  // Centred on the screen: the control's x is the screen's middle.
  VqWinDrawText(kNotice, control->nX - VqWinGetTextWidth(kNotice) / 2, control->nY, kTextColor, 0);
}

u32 OnKeyDown(ControlRecord*, MSGPARAMS* m) {
  if (static_cast<u32>(m->wparam) != PLAT_VK_RETURN) return 0;
  gSinglePlayer = true;
  VqWinStopMessageLoop();
  return 1;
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
  c->pfKeyDown = OnKeyDown;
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

// The single-player character: the name the options give, else the user's;
// the client module makes its file when it has none, as the creation menus
// would.
void PrepareCharacter(StartOptions* options) {
  if (!options->name[0] || (options->name[0] == '0' && !options->name[1])) {
    const std::string user = PlatGetUserName();
    std::snprintf(options->name, sizeof(options->name), "%s", user.empty() ? "noname" : user.c_str());
  }
}

}  // namespace

ModuleInterface* LaunchQueryInterface(void* instance) {
  gInstance = instance;
  return &gInterface;
}

void LaunchReleaseInterface() {}

u32 LaunchRun(StartOptions* options) {
  gSinglePlayer = false;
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
  if (gSinglePlayer && options) {
    options->gameType = kSinglePlayerGameType;
    PrepareCharacter(options);
    LogPrintf("Launcher: starting a single-player game.");
    return MODE_EXPAND;
  }
  LogPrintf("Launcher: ending.");
  return MODE_END;
}
