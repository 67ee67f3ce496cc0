// The running process: its executable, working folder, host name, exit, and the
// Windows-only services that have no Linux counterpart.
#pragma once

#include <string>

#include "Platform/PlatTypes.h"

// Full host path of the running executable.
std::string PlatGetExecutablePath();

// The working folder (host path, no trailing slash) and changing it.
std::string PlatGetCurrentFolder();
bool PlatSetCurrentFolder(const char* hostPath);
// The working folder the process was started in, whatever changed it since,
// and a path given by the user read from there (an absolute one as it is).
std::string PlatGetStartFolder();
std::string PlatPathFromStartFolder(const char* hostPath);

// The machine's name as the system reports it.
std::string PlatGetComputerName();
std::string PlatGetUserName();

// Process id.
u32 PlatGetProcessId();

// True when a debugger traces the process.
bool PlatIsDebuggerPresent();

// Ends the process through the C run time (exit handlers run).
[[noreturn]] void PlatExitProcess(int code);
// Ends the process at once (no exit handlers).
[[noreturn]] void PlatTerminateProcess(int code);

// Named kernel events shared between programs do not exist here: opening one
// always answers "not found" (last error 2).
struct PlatNamedEvent;
PlatNamedEvent* PlatOpenNamedEvent(const char* name);
void PlatSetNamedEvent(PlatNamedEvent* ev);
void PlatCloseNamedEvent(PlatNamedEvent* ev);

// There is no service manager: no service is ever installed (last error 1060).
bool PlatServiceIsInstalled(const char* name);

// Starts a program with the given arguments, each passed as its own word (no
// shell). Does not wait. Returns the process id, or 0 on failure.
u32 PlatStartProgram(const char* hostPath, const char* const* args, int argCount);
// Waits for a program PlatStartProgram started: its exit status (0-255), or
// -1 when a signal ended it or the id is not a child of this process.
int PlatWaitProgram(u32 processId);
