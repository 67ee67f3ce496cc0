// The older diagnostics of the base library: a stack crawl of a fault in the
// thread that started the error manager, written into the default log (module
// list, symbol loading, an annotated dump of the stack and a frame-by-frame
// crawl), a shared symbol session for quick walks, the program's own folder,
// and the small file of crash records whose summary the online client sends.
#pragma once

#include <cstddef>

#include "Platform/PlatCrash.h"
#include "Platform/PlatTypes.h"

// Loads the symbol engine and installs the fault translator on the calling
// thread; true when it can produce symbolic crawls.
bool ExcLoadImageHelp();
// Unloads it again at shut-down.
void ExcUnloadImageHelp();

// The translator: a crawl of the fault into the default log; the fault then
// goes on to the crash report unchanged.
void ExceptionHandler(u32 code, const PlatFault* fault);

// The crawl of one thread's fault (its context and the frames it recorded,
// which may be none). False when it is turned off or cannot be made.
bool sShowStack(u32 threadId, const PlatCpuContext* context, const u64* frames, u32 frameCount);

// The shared symbol session, counted: the first reference opens it.
bool s_DoSymInitialize();
// Drops one reference (all of them with all set); true while references remain.
bool ExcSymRelease(bool all);
void ExcSymReleaseAll();

// Short symbolic walks into a named log; refused while another runs. A null
// context walks the calling thread's own frames.
bool QuickStackWalk(const char* logName, u32 threadId, const PlatCpuContext* context);
void QuickStackWalkHere(const char* logName);

// The symbol search path: the program's folder, the current folder when it
// differs, and the folders the environment names; null when empty.
char* ExcBuildSymbolPath(char* buffer, std::size_t size);

// The program's path cut before its last "\", "/" or ":" (a ":" stays); false
// when the path has no separator or does not fit.
bool ExcGetModuleFolder(char* buffer, u32 size);

// One module of a list, in ascending order of base.
struct ExcModule {
  char path[260];
  char name[256];
  u64 base;
  u64 size;
  ExcModule* next;
};
// Lists the modules of this process into the default log and returns them.
ExcModule* ExcLogModuleList();
const ExcModule* ExcFindModule(u64 address, const ExcModule* list);
void ExcFreeModuleList(ExcModule* list);

// The module file name of an address ("unknown" when none) and its place in
// the module: the section number (1-based) and the offset in it.
bool ExcGetLogicalAddress(u64 address, char* name, std::size_t size, u32* section, u64* offset);

// A line sink for the annotated stack dump (the default log's raw text when null).
using ExcTextSink = void (*)(void* context, const char* text);
// The annotated dump of up to 4096 bytes of stack from the stack pointer: rows
// of up to 16 bytes, a row ending after a word that points into a listed
// module, which is then annotated with its module and symbol.
void ExcAnnotatedStackDump(u64 instructionPointer, u64 stackPointer, const ExcModule* list, ExcTextSink sink,
                           void* sinkContext);

// Writes "Stack bytes:" and "Code bytes:" into the default log with hex dumps
// into the log "ERR" of 4096 bytes at the thread's stack pointer and 32 at its
// instruction pointer, read when the dumps are written.
void ExcDumpThreadBytes(u32 threadId);

// ---- the crash record file ----

inline constexpr u32 CRASHDUMP_MAX_VALUES = 8;
// The largest summary entry: u16 repetitions, u32 a, b, c, one count byte and
// eight values.
inline constexpr u32 CRASHDUMP_SUMMARY_MAX_ENTRY = 15 + 4 * CRASHDUMP_MAX_VALUES;

// Appends one record (a, b, c, n, n values) to the file at path; refused for
// more than 8 values. False when it is not written.
bool CrashdumpAppendRecordTo(const char* path, u32 a, u32 b, u32 c, u32 n, const u32* values);
// Condenses records: equal records are counted once with their repetitions.
// The buffer gets the count byte and then one entry per distinct record while
// one of the largest size still fits. A record that claims more than 8 values,
// or runs past the end, stops the reading (what came before is kept).
void CrashdumpSummarize(const u8* data, std::size_t size, u8* buffer, u32* used, u32 capacity);
// Reads the file at path whole, deletes it and condenses it. False when it does
// not exist or cannot be read.
bool CrashdumpReadSummaryFrom(const char* path, u8* buffer, u32* inOutSize);
// The same for "Crashdump" in the log folder.
bool CrashdumpAppendRecord(u32 a, u32 b, u32 c, u32 n, const u32* values);
bool CrashdumpReadSummary(u8* buffer, u32* inOutSize);
