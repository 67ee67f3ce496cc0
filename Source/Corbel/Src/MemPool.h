// Memory pools: named pool systems with power-of-two size classes; every call
// names its caller's source file and line. Allocation never returns null.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;

// In every call a null system is the global one, made on first use. Any
// thread may call any of them. Blocks are 16-byte aligned.

// Sets up a pool system for blocks up to largest bytes; a null handle makes the
// global pool system. Eight systems exist in all (the global one among them);
// asking for a ninth raises the software exception 0xE0000001.
void PoolSystemCreate(PoolSystem** handle, const char* name, u32 largest, u32 unused);
// Releases every chunk and large block of the system. Blocks freed afterwards
// are ignored.
void PoolSystemDestroy(PoolSystem* system);
// Releases the chunks that hold no block.
void PoolSystemTrim(PoolSystem* system);
// Gives the chunks that hold no block back to the operating system.
inline void PoolSystemReleaseUnused(PoolSystem* system) { PoolSystemTrim(system); }
// The system's flag word, kept for its owner (a made system only).
void PoolSystemSetFlag(PoolSystem* system, u32 value);
u32 PoolSystemGetFlag(PoolSystem* system);
// While set, every allocation of the system comes from the C heap.
void PoolSystemSetDirect(PoolSystem* system, BOOL direct);
// Bytes of the system's chunks with their headers (large blocks not counted).
u32 PoolSystemGetBytes(PoolSystem* system);

// Never null: exhausted memory ends in the out-of-memory report and ErrorHalt.
void* PoolAlloc(PoolSystem* system, u32 size, const char* file, int line);
// A small block freed twice is left alone; a large one that is not the
// system's (freed twice, or into another pool) ends in ErrorHalt.
void PoolFree(PoolSystem* system, void* block, const char* file, int line);
// Keeps the block while its class holds the size; otherwise moves it.
void* PoolRealloc(PoolSystem* system, void* block, u32 size, const char* file, int line);

// The wrappers every caller uses (global pool system / the caller's pool system).
void* MemAlloc(u32 size, const char* file, int line);
BOOL MemFree(void* block, const char* file, int line);
void* MemRealloc(void* block, u32 size, const char* file, int line);
void* MemPoolAlloc(PoolSystem* pool, u32 size, const char* file, int line);
BOOL MemPoolFree(PoolSystem* pool, void* block, const char* file, int line);
void* MemPoolRealloc(PoolSystem* pool, void* block, u32 size, const char* file, int line);
// A zeroed block; no block is fatal.
void* MemPoolAllocZero(PoolSystem* pool, u32 size, const char* file, int line);

#define MEM_ALLOC(size) MemAlloc((size), __FILE__, __LINE__)
#define MEM_FREE(block) MemFree((block), __FILE__, __LINE__)
#define MEM_REALLOC(block, size) MemRealloc((block), (size), __FILE__, __LINE__)
#define MEM_POOL_ALLOC(pool, size) MemPoolAlloc((pool), (size), __FILE__, __LINE__)
#define MEM_POOL_FREE(pool, block) MemPoolFree((pool), (block), __FILE__, __LINE__)
#define MEM_POOL_REALLOC(pool, block, size) MemPoolRealloc((pool), (block), (size), __FILE__, __LINE__)
#define MEM_POOL_ALLOC_ZERO(pool, size) MemPoolAllocZero((pool), (size), __FILE__, __LINE__)
