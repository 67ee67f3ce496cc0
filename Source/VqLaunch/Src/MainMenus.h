// The first screens: the logo sequence (once per process), the title screen,
// the main menu and its second column of multiplayer choices, and the
// registry value "Aux Gatherhall" that records the cinematics seen.
#pragma once

#include "Platform/PlatTypes.h"
#include "VqWin/Src/VqWinAux.h"

struct ControlRecord;
struct MSGPARAMS;

// Reads the value; when missing writes the default and answers false (the
// first run).
bool AuxValueEnsure();
// The value exists, the expansion's act was reached (bit 4) and its intro
// not yet seen (bit 7).
bool AuxValueExpansionIntroPending();

void TitleScreenOpen();
void OtherMultiplayerOpen();
void IntroPlay();
void ExpansionIntroPlay();
// The gateway button's caption, from the online client's current gateway.
void GatewayLabelUpdate();
// "v 1.14d", with " 71" appended for BUILD.
void MainMenuVersionText(bool build, char16_t* out, u32 size);

// The rows' actions.
u32 TitleScreenAction(ControlRecord* control, MSGPARAMS* message);
u32 TitleScreenKeyAction(ControlRecord* control, MSGPARAMS* message);
u32 MainMenuSinglePlayerAction(ControlRecord* control, MSGPARAMS* message);
u32 MainMenuOnlineAction(ControlRecord* control, MSGPARAMS* message);
u32 MainMenuGatewayAction(ControlRecord* control, MSGPARAMS* message);
u32 MainMenuOtherAction(ControlRecord* control, MSGPARAMS* message);
u32 MainMenuCreditsAction(ControlRecord* control, MSGPARAMS* message);
u32 MainMenuCinematicsAction(ControlRecord* control, MSGPARAMS* message);
u32 MainMenuExitAction(ControlRecord* control, MSGPARAMS* message);
u32 OtherMultiplayerOpenAction(ControlRecord* control, MSGPARAMS* message);
u32 OtherMultiplayerTcpIpAction(ControlRecord* control, MSGPARAMS* message);
u32 OtherMultiplayerBackAction(ControlRecord* control, MSGPARAMS* message);
