// The screens the launcher's flow opens, and the online-service steps it
// takes, each from the module that builds it.
#pragma once

#include "Corbel/Src/StartOptions.h"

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

// The online-service client for this run (kept in COMINT).
u32 ServiceClientAcquire(StartOptions* options);
// True when logged on at the end.
bool ServiceConnect();
// Leaves the online service.
void ServiceDisconnect();
u32 ServiceLogon(StartOptions* options, u32 createAccount, u32 changePassword);
