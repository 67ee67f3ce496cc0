// Requests to end a program from outside it (SIGTERM, SIGINT): a program that
// serves until told to stop installs the catcher and polls the flag.
#pragma once

// Catches the termination and interrupt signals from now on; each sets the flag.
void PlatStopRequestInstall();
// True once such a signal arrived since the install.
bool PlatStopRequested();
