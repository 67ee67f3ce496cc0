// Threads with timed join.
#pragma once

#include "Platform/PlatTypes.h"

struct PlatThread;
using PlatThreadProc = void (*)(void* arg);

// Starts a thread running proc(arg); null when the system refuses a thread.
PlatThread* PlatThreadStart(PlatThreadProc proc, void* arg, const char* name = nullptr);

// Waits up to timeoutMs for the thread to end. True (and the record is freed)
// when it ended; false leaves it running and the record valid.
bool PlatThreadJoin(PlatThread* thread, u32 timeoutMs = PLAT_INFINITE);

// True once the thread's procedure has returned.
bool PlatThreadHasEnded(const PlatThread* thread);

// Lets the thread run on by itself; the record is freed when it ends.
void PlatThreadDetach(PlatThread* thread);

// A small number unique among the live threads of the process.
u32 PlatThreadCurrentId();

void PlatSleep(u32 ms);
