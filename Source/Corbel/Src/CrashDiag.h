// Crash diagnostics: symbols of code addresses, other threads' registers and
// frames, stack measurement, the module list with its debug identities, and the
// section writers of the crash report. Every writer hands finished texts to a
// line callback.
#pragma once

#include <cstddef>

#include "Platform/PlatCrash.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatTypes.h"

// One captured frame.
struct CrashFrame {
  u64 address = 0;
  u64 framePointer = 0;
  u64 stackPointer = 0;  // first frame: the context's; later: the slot that held its address (0: unknown)
  u32 reserved = 0;
  bool parametersValid = false;
  u64 parameters[4] = {};
};
inline constexpr u32 CRASH_MAX_FRAMES = 128;

// The resolved text of one address.
struct CrashFrameInfo {
  char symbol[512];
  u64 displacement;
  char module[64];
  char source[256];
  u32 line;
};

struct CrashGuid {
  u32 data1;
  u16 data2;
  u16 data3;
  u8 data4[8];
};

struct CrashModuleRecord {
  u64 base;
  u32 size;
  char name[256];  // file name part of the listed name
  char path[256];  // the listed name
  u32 signature;   // no such record in these images: 0
  CrashGuid guid;  // the first 16 bytes of the image's build identity (zero without one)
  u32 age;
  u32 timeStamp;    // the images carry none: 0
  u32 headerStamp;  // 0 when absent
};
inline constexpr u32 CRASH_MAX_MODULES = 256;

struct CrashModuleList {
  u32 count;
  CrashModuleRecord modules[CRASH_MAX_MODULES];
};

using CrashLineCallback = void (*)(void* context, const char* text);

// ---- the crash thread's locks ----

// Whether the calling thread is the one that reports faults.
bool CrashOnCrashThread();
// Holds a lock. Other threads wait for it as usual; the crash thread tries it
// for a short while only (the faulting thread may hold it for ever) and goes
// on without it, so callers check Held().
class CrashReportLock {
 public:
  explicit CrashReportLock(PlatCritSect& lock);
  ~CrashReportLock();
  CrashReportLock(const CrashReportLock&) = delete;
  CrashReportLock& operator=(const CrashReportLock&) = delete;
  bool Held() const { return m_held; }

 private:
  PlatCritSect& m_lock;
  bool m_held = false;
};

// Longest text a section writer hands over, with its newline and terminator.
inline constexpr std::size_t CRASH_LINE_MAX = 1024;

// ---- the symbol engine (every call under one lock) ----

// Starts the engine once; false when it cannot.
bool DbgHelpLoad();
// Sets the symbol session up over the process's modules (once).
bool DbgHelpSymInit();
// Image name (256) and load address of the module holding the address.
bool DbgHelpGetModule(u64 address, char* imageName, u64* base);
// Function name (512) and displacement; only from full symbol tables, so that
// a far exported name never stands for a function it does not hold.
bool DbgHelpGetSymbol(u64 address, char* name, u64* displacement);
// Source file (256) and line.
bool DbgHelpGetLine(u64 address, char* file, u32* line);
// Extra folders for separate debug files (":" separated); kept for the next start
// and applied at once when the engine runs.
void DbgHelpSetSearchPath(const char* path);
bool DbgHelpIsLoaded();
// Ends the symbol session (a later lookup starts a new one).
void DbgHelpSymCleanup();

// ---- threads ----

// The registers of a thread: the calling thread captures its own control,
// integer and segment groups; another thread is interrupted for the moment it
// records all its groups.
bool CrashGetThreadContext(u32 threadId, PlatCpuContext* context);
// The thread's stack pointer, the top of its stack and the size of the stack's reservation.
bool CrashGetThreadStack(u32 threadId, u64* stackPointer, u64* stackTop, u64* reservedSize);
// Top and base of the stack that holds a stack pointer.
bool CrashGetStackBounds(u64 stackPointer, u64* stackTop, u64* stackBase);
u32 CrashGetMainThreadId();
// "Main Thread" for the main thread, else "".
const char* CrashGetThreadName(u32 threadId);
// The thread count of the process, -1 when it cannot be read.
i32 CrashGetThreadCount();
bool CrashIsDebuggerPresent();
[[noreturn]] void CrashTerminate(u32 exitCode);

// ---- frames ----

// Captures up to CRASH_MAX_FRAMES frames, dropping the skip innermost. With a
// context: a walk of its frame-pointer chain. Without: the thread's own frames
// (for the calling thread, its caller first).
u32 CrashCaptureFrames(const PlatCpuContext* context, u32 threadId, CrashFrame* frames, u32 skip);
// Module, symbol and source line of an address; parts that fail stay empty.
// While the heap does not answer only the module is found (from the mappings).
void CrashResolveFrame(u64 address, CrashFrameInfo* info);
// False on the crash thread when the heap did not answer the fault's probe:
// the report then uses nothing that allocates (no symbol engine).
bool CrashHeapAnswers();

// ---- line formats ----

// "Thread 0x..." with the thread's name and stack figures when known; newline included.
void CrashFormatThreadHeader(u32 threadId, bool haveStack, u64 stackTop, u64 usedBytes, u64 reservedBytes,
                             char* out, std::size_t size);
// One frame with symbols, or the raw DBG-ADDR form when info.symbol is empty
// and symbols is false; newline included, cut to fit.
void CrashFormatFrameLine(const CrashFrame& frame, const CrashFrameInfo& info, bool symbols, char* out,
                          std::size_t size);
// One DBG-MODULE line, newline included.
void CrashFormatModuleLine(const CrashModuleRecord& module, char* out, std::size_t size);

// ---- modules ----

// Reads the image headers at base into the record (size, build identity). False
// when the memory there is no readable image.
bool CrashReadModuleHeaders(u64 base, CrashModuleRecord* record);
// Adds the image at base; false when its headers are not valid (it is skipped).
bool CrashAddModule(CrashModuleList* list, u64 base, const char* name);
void CrashListModules(CrashModuleList* list);

// ---- section writers ----

void CrashDumpThreadStack(u32 threadId, const PlatCpuContext* context, CrashLineCallback callback, void* cbContext,
                          bool symbols, bool header, u32 skip);
void CrashWriteFrames(u32 threadId, const CrashFrame* frames, u32 count, CrashLineCallback callback, void* cbContext,
                      bool symbols, bool header);
// The register groups a context holds.
void CrashDumpContextRegisters(const PlatCpuContext& context, CrashLineCallback callback, void* cbContext);
void CrashDumpRegisters(u32 threadId, CrashLineCallback callback, void* cbContext);
// Every thread of the process but the excluded one, the calling one and the crash thread.
void CrashDumpOtherThreads(CrashLineCallback callback, void* cbContext, u32 excludedThreadId);
void CrashDumpModules(CrashLineCallback callback, void* cbContext);

// ---- minidumps: there is no writer for them on this system ----

void MiniDumpInit();
// Always false: no minidump can be written here.
bool MiniDumpWrite(const char* path, const char* comment, const void* exception, u32 threadId);
void MiniDumpShutdown();

// ---- files (host paths; longer than 260 characters fail) ----

bool CrashFileExists(const char* path);
// Opens for writing in text mode; null on failure.
void* CrashOpenTextFile(const char* path);
// Fails when the target exists.
bool CrashCopyFile(const char* from, const char* to);
// The folder crash reports go under (the per-user state folder).
bool CrashGetTempFolder(char* buffer, std::size_t size);
bool CrashCreateFolderTree(const char* path);
// Starts a program with each argument as its own word; does not wait.
bool CrashLaunchProcess(const char* program, const char* const* args, int argCount);
