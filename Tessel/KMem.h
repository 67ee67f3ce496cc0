// The core library's allocator. Every call names its caller (a source name and
// a line) and each caller gets a heap of its own; allocation never returns
// null: running out of memory is fatal. Data is 16-byte aligned.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

// Allocation flags.
enum : u32 {
  KMEM_FLAG_ZERO = 0x08,           // zero the data (KMemReAlloc: the grown part)
  KMEM_FLAG_NO_MOVE = 0x10,        // KMemReAlloc: resize in place or return null
  KMEM_FLAG_NO_LEAK = 0x4000000,   // never report the block as leaked
  KMEM_FLAG_KEEP = 0x8000000,      // keep the heap while the block exists
};

// Debug options of KMemSetDebugFlags.
enum : u32 {
  KMEM_DEBUG_GUARD = 0x01,    // guard word behind each block
  KMEM_DEBUG_SHOW = 0x02,     // show recoverable heap errors
  KMEM_DEBUG_PROTECT = 0x04,  // own pages for every block
  KMEM_DEBUG_FILL = 0x08,     // fill patterns
};

using HKHEAP = u32;

// Caller heaps.
void* KMemAlloc(u32 size, const char* name, i32 line, u32 flags);
BOOL KMemFree(void* ptr, const char* name, i32 line, u32 flags);
void* KMemReAlloc(void* ptr, u32 size, const char* name, i32 line, u32 flags);
i32 KMemGetSize(void* ptr, const char* name, i32 line);
u32 KMemGetHeapByCaller(const char* name, i32 line);
u32 KMemGetHeapByPtr(void* ptr);

// Explicit heaps.
HKHEAP KMemHeapCreate(u32 options, u32 initialSize, u32 ignored);
BOOL KMemHeapDestroy(HKHEAP heap);
void* KMemHeapAlloc(HKHEAP heap, u32 flags, u32 size);
BOOL KMemHeapFree(HKHEAP heap, u32 flags, void* ptr);
i32 KMemHeapSize(HKHEAP heap, u32 flags, void* ptr);
void* KMemHeapReAlloc(HKHEAP heap, u32 flags, void* ptr, u32 size);

// Walking and reporting.
struct HEAPINFO {
  u32 size;  // must be sizeof(HEAPINFO) == 296
  u32 heapId;
  char name[260];
  i32 line;
  u32 reserved0;
  u32 committed;
  u32 reservedBytes;
  u32 limit;  // always 0x7FFFFFFF
  u32 blockCount;
  u32 bytesInUse;
};
static_assert(sizeof(HEAPINFO) == 296, "HEAPINFO is 296 bytes");

struct BLOCKINFO {
  u32 size;  // must be sizeof(BLOCKINFO)
  void* data;
  u32 allocated;
  u32 valid;
  u32 dataSize;
  u32 overhead;
  u32 reserved0;
};

BOOL KMemFindNextHeap(u32 previousId, u32* outId, HEAPINFO* info);
BOOL KMemFindNextBlock(u32 heapId, void* previous, void** out, BLOCKINFO* info);
using KMemDumpCallback = void (*)(void* parameter, const char* text);
BOOL KMemDumpState(KMemDumpCallback callback, void* parameter);

// Life and options. KMemInitialize runs before the program's entry and again
// on the first call after KMemDestroy. While a thread starts the heaps, and
// after the exit-time teardown, KMemAlloc serves from the C heap; every KMem
// call accepts such blocks.
void KMemInitialize();
BOOL KMemDestroy();
void KMemSetDebugFlags(u32 values, u8 mask);

// The global operator new and delete go through these (the sanitizer builds
// leave the operators to the sanitizer runtime). Blocks are kept past the
// exit-time teardown and never reported as leaks.
void* KMemOperatorNew(std::size_t size);
void* KMemOperatorNewAligned(std::size_t size, std::size_t alignment);
void KMemOperatorDelete(void* ptr);

// The heap teardown that runs at process exit: leaks are reported, and later
// calls never start the heaps again.
void KMemExitTeardown();

// Memory routines (no parameter checks).
void KMemCopy(void* dest, const void* src, u32 count);
void KMemMove(void* dest, const void* src, u32 count);
void KMemFill(void* dest, u32 count, u8 value);
void KMemZero(void* dest, u32 count);
int KMemCompare(const void* a, const void* b, u32 count);

#define KMEM_ALLOC(size) KMemAlloc((size), __FILE__, __LINE__, 0)
#define KMEM_ALLOC_ZERO(size) KMemAlloc((size), __FILE__, __LINE__, KMEM_FLAG_ZERO)
#define KMEM_FREE(ptr) KMemFree((ptr), __FILE__, __LINE__, 0)
#define KMEM_REALLOC(ptr, size) KMemReAlloc((ptr), (size), __FILE__, __LINE__, 0)
