// Stand-ins for the credits and cinematics screens until they come: each
// says so in a notice that leads back to the main menu.
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"

namespace {

void NotBuiltYet(const char* screen, const char16_t* text) {
  LaunchLogScreen(screen);
  MenuTitleBackground();
  MenuNoticeOpen(text, MainMenuOpen, 1);
}

}  // namespace

void CreditsOpen() { NotBuiltYet("credits", u"The credits are not built yet."); }

void CinematicsOpen() { NotBuiltYet("cinematics", u"The cinematics are not built yet."); }
