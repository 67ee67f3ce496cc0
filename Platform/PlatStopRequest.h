// Requests to end a program from outside it (SIGTERM, SIGINT).
#pragma once

// For a program that serves until told to stop: catches the termination and
// interrupt signals from now on; each sets the flag it polls.
void PlatStopRequestInstall();
// True once such a signal arrived since the install.
bool PlatStopRequested();

// For a program with a message loop: the first termination or interrupt
// signal posts WM_CLOSE to the process's main window (the first shown window
// still alive), or the loop's quit while there is none, so that the ordered
// shut-down runs; a second one ends the process at once, by that signal.
// note (may be null) hears the signal first, on a thread of the layer.
using PlatStopNote = void (*)(int signal);
void PlatStopRequestPostsClose(PlatStopNote note);
