// The screens the launcher's flow opens, and the online-service steps it
// takes, each from the module that builds it.
#pragma once

#include "Corbel/Src/StartOptions.h"
#include "VqLaunch/Src/Service.h"

void LogoSequencePlay();
void MainMenuOpen();
// Mode 0: the program ends.
void MainMenuExit();
void CharacterSelectOpen();
void CharacterCreateOpen();
void TcpIpOpen();
void GatewayOpen();
void CreditsOpen();
void CinematicsOpen();
void LogonScreenOpen();

void NewAccountOpen();
// The e-mail registration screen the service may ask for after a logon: its
// wait ends when the screen is done; escaped when the player left it.
void EmailRegistrationOpen();
bool EmailRegistrationFinished();
bool EmailRegistrationEscaped();
// The old password the change-password screen holds.
const char* AccountOldPassword();
