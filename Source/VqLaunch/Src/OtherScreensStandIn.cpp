// Stand-ins for the credits, cinematics and account screens
// until they come: the screens say so in a notice that leads back to the main
// menu.
#include "VqLaunch/Src/CharCreate.h"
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

// The account screens: with no connection the main menu opens underneath and
// the service is connected; the screens themselves say they are not built.
void LogonScreenOpen() {
  if (LaunchLoggedOn()) {
    NotBuiltYet("logon", u"Online play is not built yet.");
    return;
  }
  LaunchLogScreen("logon");
  MainMenuOpen();
  if (ServiceConnect()) MenuNoticeOpen(u"Online play is not built yet.", MainMenuOpen, 1);
}

void NewAccountOpen() { NotBuiltYet("new-account", u"Account creation is not built yet."); }

void EmailRegistrationOpen() { LaunchLogScreen("email"); }
bool EmailRegistrationFinished() { return true; }
bool EmailRegistrationEscaped() { return false; }

const char* AccountOldPassword() { return ""; }
