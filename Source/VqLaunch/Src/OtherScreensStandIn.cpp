// Stand-ins for the TCP/IP, gateway, credits, cinematics and logon screens and the online-service steps
// until they come: the screens say so in a notice that leads back to the
// main menu; the online client is only ever the one the options hold.
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "net/Gh/GhClient.h"

namespace {

void NotBuiltYet(const char* screen, const char16_t* text) {
  LaunchLogScreen(screen);
  MenuTitleBackground();
  MenuNoticeOpen(text, MainMenuOpen, 1);
}

}  // namespace

void TcpIpOpen() { NotBuiltYet("tcpip", u"TCP/IP games are not built yet."); }

void GatewayOpen() { NotBuiltYet("gateway", u"The gateway choice is not built yet."); }

void CreditsOpen() { NotBuiltYet("credits", u"The credits are not built yet."); }

void CinematicsOpen() { NotBuiltYet("cinematics", u"The cinematics are not built yet."); }

void LogonScreenOpen() { NotBuiltYet("logon", u"Online play is not built yet."); }

u32 ServiceClientAcquire(StartOptions* options) {
  LaunchSetOnlineClient(options->comInt);
  return 1;
}

bool ServiceConnect() {
  if (LaunchLoggedOn()) return true;
  LogonScreenOpen();
  return false;
}

void ServiceDisconnect() {
  const GhClientInterface* c = LaunchGetOnlineClient();
  if (c && c->disconnect) c->disconnect();
}

u32 ServiceLogon(StartOptions*, u32, u32) { return LaunchLoggedOn() ? 1 : 0; }
