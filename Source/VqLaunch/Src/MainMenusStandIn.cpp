// Stand-ins for the logo sequence and the main menu until those screens come:
// the common backdrop with one message box, Enter for single player and
// Escape to end the program.
#include "Corbel/Src/ErrorManager.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/LaunchStartFields.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "media/VqSound.h"
#include "media/VqSoundChannel.h"
#include "media/VqSoundFast.h"

namespace {
constexpr u16 kOk = 5102, kCancel = 5103;
constexpr u32 kExitFadeMs = 180;
}  // namespace

void LogoSequencePlay() {
  if (launchfields::ShownLogo(LaunchGetOptions())) ERROR_HALT(__LINE__);
  LaunchLogScreen("logo");
  MainMenuOpen();
}

void MainMenuOpen() {
  LaunchLogScreen("main-menu");
  if (StartOptions* o = LaunchGetOptions()) o->serverIp[0] = 0;
  MenuTitleBackground();
  MenuMessageBox(nullptr, u"Enter: single player   Esc: quit", kOk, kCancel, SinglePlayerPressed, MainMenuExit, 1,
                 0);
  if (VqSoundGetOptionsMusic()) VqSoundSetMenuMusic(1);
}

void MainMenuExit() {
  LaunchSetNextMode(MODE_END);
  VqSoundFadeOut(kExitFadeMs);
  VqWinStopMessageLoop();
}
