// Faults, thread snapshots and process memory for the crash report.
//
// Faults arrive as signals. The signal handler runs on an alternate stack,
// records the register state and the faulting thread's frames, and hands the
// fault to the crash thread, which was started before any fault; all the heavy
// work (files, heap, symbols) runs there. The faulting thread waits a bounded
// time for the crash thread to end the process, and ends it itself after that.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

// Which register groups a context holds.
enum : u32 {
  PLAT_CONTEXT_CONTROL = 0x01,   // rbp, rsp, rip, flags, cs, ss
  PLAT_CONTEXT_INTEGER = 0x02,   // rax ... r15 but rbp and rsp
  PLAT_CONTEXT_SEGMENTS = 0x04,  // ds, es, fs, gs
  PLAT_CONTEXT_FLOATING = 0x08,  // x87 control, status and registers (save area)
  PLAT_CONTEXT_EXTENDED = 0x10,  // the SSE registers of the save area
};

// The x86-64 register state of one thread.
struct PlatCpuContext {
  u32 flags = 0;
  u64 rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
  u64 r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
  u64 rbp = 0, rsp = 0, rip = 0, rflags = 0;
  u16 cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
  // The processor's 512-byte x87/SSE save area (x87 registers from byte 32,
  // SSE registers from byte 160).
  u8 fxsave[512] = {};
};

// Frames captured on a thread, innermost first.
inline constexpr u32 PLAT_MAX_FRAMES = 128;

// Exception codes a fault is reported with (the Windows values).
enum : u32 {
  PLAT_EXC_GUARD_PAGE = 0x80000001,
  PLAT_EXC_DATATYPE_MISALIGNMENT = 0x80000002,
  PLAT_EXC_BREAKPOINT = 0x80000003,
  PLAT_EXC_SINGLE_STEP = 0x80000004,
  PLAT_EXC_ACCESS_VIOLATION = 0xC0000005,
  PLAT_EXC_IN_PAGE_ERROR = 0xC0000006,
  PLAT_EXC_ILLEGAL_INSTRUCTION = 0xC000001D,
  PLAT_EXC_ARRAY_BOUNDS_EXCEEDED = 0xC000008C,
  PLAT_EXC_FLT_DENORMAL_OPERAND = 0xC000008D,
  PLAT_EXC_FLT_DIVIDE_BY_ZERO = 0xC000008E,
  PLAT_EXC_FLT_INEXACT_RESULT = 0xC000008F,
  PLAT_EXC_FLT_INVALID_OPERATION = 0xC0000090,
  PLAT_EXC_FLT_OVERFLOW = 0xC0000091,
  PLAT_EXC_FLT_STACK_CHECK = 0xC0000092,
  PLAT_EXC_FLT_UNDERFLOW = 0xC0000093,
  PLAT_EXC_INT_DIVIDE_BY_ZERO = 0xC0000094,
  PLAT_EXC_INT_OVERFLOW = 0xC0000095,
  PLAT_EXC_PRIV_INSTRUCTION = 0xC0000096,
  PLAT_EXC_STACK_OVERFLOW = 0xC00000FD,
  // A signal with no exception of its own (an abort): this base plus the signal number.
  PLAT_EXC_SIGNAL_BASE = 0xE0FF0000,
};

// One fault, as the crash thread receives it.
struct PlatFault {
  int signal = 0;
  int signalCode = 0;
  u64 faultAddress = 0;  // the address that faulted (memory faults), else the instruction
  u32 code = 0;          // the exception code (see above)
  u32 threadId = 0;
  PlatCpuContext context;
  u64 frames[PLAT_MAX_FRAMES] = {};  // from the faulting instruction outwards
  u32 frameCount = 0;                // 0 when the frames could not be captured
};

// Receives a fault on the crash thread. It is expected to end the process; when
// it returns, the process ends with exit status 255.
using PlatFaultHandler = void (*)(const PlatFault* fault);
// Runs on the crash thread before the handler for faults of the thread that
// registered it (a per-thread hook, as an exception translator is).
using PlatFaultTranslator = void (*)(const PlatFault* fault);

// Starts the crash thread (once) and installs the fault signals' handlers and an
// alternate stack on the calling thread. False when the thread cannot start.
bool PlatCrashInstall(PlatFaultHandler handler);
// Puts the default signal dispositions back; the crash thread stays.
void PlatCrashRemove();
bool PlatCrashInstalled();
// The crash thread's id (0 before it started), and its helper's.
u32 PlatCrashThreadId();
u32 PlatCrashHelperThreadId();
// Registers a translator for faults of the calling thread (null removes it).
void PlatCrashSetTranslator(PlatFaultTranslator translator);

// An alternate signal stack for the calling thread, so that a stack overflow
// there can still be reported. The thread layer calls these for its threads.
void PlatCrashPrepareThread();
void PlatCrashReleaseThread();

// The name of an exception code that came from a signal outside the Windows
// table (for example "Aborted"); false for other codes.
bool PlatCrashSignalText(u32 code, char* out, std::size_t size);

// Register state of the calling thread at the call (control, integer and
// segment groups).
void PlatCaptureContext(PlatCpuContext* out);

// Frames of the calling thread, innermost first, the caller of this function
// first. Returns the count.
u32 PlatCaptureFrames(u64* frames, u32 max);

// A snapshot of another thread: it is interrupted for the moment it records its
// own registers and frames, then runs on.
struct PlatThreadSnapshot {
  u32 threadId = 0;
  PlatCpuContext context;
  u64 frames[PLAT_MAX_FRAMES] = {};
  u32 frameCount = 0;
};
// False when the thread does not answer within the time (or is no thread of
// this process, or is the calling thread).
bool PlatCaptureThread(u32 threadId, PlatThreadSnapshot* out, u32 timeoutMs);

// The ids of the threads of this process, in the order the system lists them.
std::vector<u32> PlatListThreads();
// The thread that started the process.
u32 PlatMainThreadId();

// Copies memory of this process; false (and nothing copied) when any of it
// cannot be read. Never faults.
bool PlatSafeRead(u64 address, void* out, std::size_t size);

// The bounds of the stack that holds a stack pointer: top (highest address,
// exclusive) and base of its reservation. False when the address lies in no
// stack-like region.
bool PlatGetStackBounds(u64 stackPointer, u64* top, u64* base);

// A file mapped into the process (a program, a library or the system's
// in-memory image), at the lowest address it is mapped to.
struct PlatMappedImage {
  u64 base = 0;
  u64 end = 0;       // end of its last mapping
  std::string path;  // as the system lists it
};
// In ascending order of base.
std::vector<PlatMappedImage> PlatListMappedImages();

// Process facts for the report header (the process tree is in PlatSystem.h).
bool PlatIsAdministrator();

// ---- files and texts for the report path ----
// None of these allocates or takes a lock, so they serve a report written while
// another thread holds the heap's or any other lock. Paths are host paths.

// Creates one folder. False on failure; *existed says a folder or file of that
// name was there already (nothing is created then).
bool PlatCrashMakeFolder(const char* path, bool* existed);
// Creates the folder and every missing parent.
bool PlatCrashMakeFolders(const char* path);
// Opens a file for writing: appended to, or created anew (replacing nothing:
// an existing file fails). -1 on failure.
int PlatCrashOpenFile(const char* path, bool append);
bool PlatCrashWriteFile(int fd, const void* data, std::size_t size);
void PlatCrashCloseFile(int fd);
bool PlatCrashFileExists(const char* path);
// Copies a file; fails when the target exists.
bool PlatCrashCopyFile(const char* from, const char* to);
// Text straight to standard error, past the stream's buffer and lock.
void PlatCrashWriteStderr(const char* text);
// The program file of a process (0: this one) and its parent's id; false (or 0)
// when they cannot be read.
bool PlatCrashProcessPath(u32 processId, char* out, std::size_t size);
u32 PlatCrashParentProcessId(u32 processId);

// The threads of this process into ids (at most max), ascending; the count.
u32 PlatCrashListThreads(u32* ids, u32 max);
// The mapped images as PlatListMappedImages finds them, into fixed records.
struct PlatCrashImage {
  u64 base;
  u64 end;
  char path[256];
};
u32 PlatCrashListImages(PlatCrashImage* out, u32 max);

// A check of the heap the report will use, run on the helper thread before the
// translator and the handler see a fault (the program sets it: it knows its
// heaps). Whether it came back in time is kept for that fault.
void PlatCrashSetHeapProbe(void (*probe)());
// True unless the probe of the fault being reported did not come back.
bool PlatCrashHeapAnswers();

// Runs fn(arg) on a helper thread started with the crash thread and waits at
// most timeoutMs for it to return. False when it did not return in time (the
// helper is given up then) or there is no helper. For the steps of a report
// that may need what the faulting thread holds: the heap, above all.
bool PlatCrashRunBounded(void (*fn)(void*), void* arg, u32 timeoutMs);

// The argument and environment strings of the process lie at the top of the
// main thread's stack: their lowest address (0 when unknown) and the end of
// the environment's, read once at start-up so that a dump of the stack can stop
// below them.
u64 PlatProcessArgumentsStart();
u64 PlatProcessArgumentsEnd();
