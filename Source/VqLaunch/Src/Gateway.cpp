// Gateway: the gateway choice screen over the online client's gateway list.
#include "VqLaunch/Src/Gateway.h"

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StringTable.h"
#include "Tessel/KReg.h"
#include "VqLaunch/Src/Launch.h"
#include "VqLaunch/Src/LaunchScreens.h"
#include "VqLaunch/Src/MainMenus.h"
#include "VqLaunch/Src/MenuToolkit.h"
#include "VqWin/Src/VqWinTextBox.h"
#include "net/Gh/GatherhallGW.h"
#include "net/Gh/GhClient.h"

namespace {

constexpr const char* kProductKey = "Vharune II";
constexpr u16 kTitle = 11055, kHelp = 11056;

// Set while the choice screen is open and null otherwise, which GatewayChoiceAccept reads as no
// selection.
ControlRecord* gList = nullptr;

// Null when there is no client or it offers no gateway list; callers treat that as an empty list.
GHGatewayAccess* Gateways() {
  const GhClientInterface* c = LaunchGetOnlineClient();
  return c && c->getGateways ? c->getGateways() : nullptr;
}

}  // namespace

void GatewayOpen() { GatewayChoiceOpen(); }

void GatewayChoiceOpen() {
  LaunchLogScreen("gateways");
  MenuTitleBackground();
  MenuAddControl(71);
  VqWinTextBoxAddLine(MenuAddControl(72), StringTableGetString(kTitle), 0, 0, 0);
  MenuTextBoxAddText(MenuAddControl(73), StringTableGetString(kHelp));
  gList = MenuAddControl(74);
  MenuAddControl(75);
  MenuAddControl(76);
  GHGatewayAccess* gateways = Gateways();
  const u32 count = gateways ? gateways->NumGateways() : 0;
  // Gateways count from 1 and the box's lines from 0, so gateway n sits on line n - 1.
  for (u32 n = 1; n <= count; ++n) VqWinTextBoxAddLineUtf8(gList, gateways->Name(n), 0);
  if (!count) return;
  // The current gateway's line is shown, first when it lay out of view.
  const i32 line = static_cast<i32>(gateways->CurGateway()) - 1;
  const i32 top = VqWinTextBoxGetTopLine(gList);
  if (line >= 0 && (line < top || line >= top + VqWinTextBoxGetVisibleLines(gList))) VqWinTextBoxScrollTo(gList, line);
  if (line >= 0) VqWinTextBoxSetSelection(gList, line);
}

void GatewayChoiceAccept() {
  GHGatewayAccess* gateways = Gateways();
  const i32 line = gList ? VqWinTextBoxGetSelection(gList) : -1;
  // Without a valid selection nothing is saved, yet the screen still closes to the main menu.
  if (gateways && line >= 0 && static_cast<u32>(line) < gateways->NumGateways()) {
    const u32 n = static_cast<u32>(line) + 1;
    gateways->SetCurGateway(n);
    // The realm and name are read before SaveAndUnload gives up the list they come from.
    KRegSaveString(kProductKey, "Preferred Realm", 0, gateways->Realm(n));
    LogPrintf("Launcher: gateway %u %s realm %s", n, gateways->Name(n), gateways->Realm(n));
    // The choice outlives the run: recorded now, the list read back.
    gateways->SaveAndUnload();
    gateways->Load();
  }
  gList = nullptr;
  MenuClearScreen();
  MainMenuOpen();
}

void GatewayChoiceCancel() {
  gList = nullptr;
  MenuClearScreen();
  MainMenuOpen();
}

u32 GatewayListClick(ControlRecord*, MSGPARAMS* message) {
  // A single click does nothing more here; only a double click accepts.
  if (message && MenuDoubleClick(message)) GatewayChoiceAccept();
  return 1;
}

u32 GatewayOkAction(ControlRecord*, MSGPARAMS*) {
  GatewayChoiceAccept();
  return 1;
}

u32 GatewayCancelAction(ControlRecord*, MSGPARAMS*) {
  GatewayChoiceCancel();
  return 1;
}
