// Memory pools: named pool systems with power-of-two size classes; every call
// names its caller's source file and line. Allocation never returns null.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;

// Sets up a pool system for blocks up to largest bytes; a null handle makes the
// global pool system.
void PoolSystemCreate(PoolSystem** handle, const char* name, u32 largest, u32 unused);
void PoolSystemDestroy(PoolSystem* system);
void PoolSystemTrim(PoolSystem* system);
void PoolSystemSetDirect(PoolSystem* system, BOOL direct);
u32 PoolSystemGetBytes(PoolSystem* system);

void* PoolAlloc(PoolSystem* system, u32 size, const char* file, int line);
void PoolFree(PoolSystem* system, void* block, const char* file, int line);
void* PoolRealloc(PoolSystem* system, void* block, u32 size, const char* file, int line);

// The wrappers every caller uses (global pool system / the caller's pool system).
void* MemAlloc(u32 size, const char* file, int line);
BOOL MemFree(void* block, const char* file, int line);
void* MemRealloc(void* block, u32 size, const char* file, int line);
void* MemPoolAlloc(PoolSystem* pool, u32 size, const char* file, int line);
BOOL MemPoolFree(PoolSystem* pool, void* block, const char* file, int line);
void* MemPoolRealloc(PoolSystem* pool, void* block, u32 size, const char* file, int line);

#define MEM_ALLOC(size) MemAlloc((size), __FILE__, __LINE__)
#define MEM_FREE(block) MemFree((block), __FILE__, __LINE__)
#define MEM_REALLOC(block, size) MemRealloc((block), (size), __FILE__, __LINE__)
#define MEM_POOL_ALLOC(pool, size) MemPoolAlloc((pool), (size), __FILE__, __LINE__)
#define MEM_POOL_FREE(pool, block) MemPoolFree((pool), (block), __FILE__, __LINE__)
#define MEM_POOL_REALLOC(pool, block, size) MemPoolRealloc((pool), (block), (size), __FILE__, __LINE__)
