// The gateway choice: the list of the online client's gateways; choosing one
// makes it current and its realm the preferred one.
#pragma once

#include "Tessel/KMsg.h"
#include "VqWin/Src/VqWinMain.h"

void GatewayChoiceOpen();
// OK or a double click: the selected line's gateway, then the main menu.
void GatewayChoiceAccept();
void GatewayChoiceCancel();

// The rows' actions.
u32 GatewayListClick(ControlRecord* control, MSGPARAMS* message);
u32 GatewayOkAction(ControlRecord* control, MSGPARAMS* message);
u32 GatewayCancelAction(ControlRecord* control, MSGPARAMS* message);
