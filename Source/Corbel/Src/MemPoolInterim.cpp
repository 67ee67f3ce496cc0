// Interim pools: the C heap, fatal on exhaustion.
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"

// Makes no pool: the caller's handle, if given, is set to null, and the calls below ignore their
// system argument, so all pools share the C heap.
void PoolSystemCreate(PoolSystem** handle, const char*, u32, u32) {
  if (handle) *handle = nullptr;
}
// Frees nothing; blocks live until each is passed to PoolFree.
void PoolSystemDestroy(PoolSystem*) {}
void PoolSystemTrim(PoolSystem*) {}
void PoolSystemSetDirect(PoolSystem*, BOOL) {}
u32 PoolSystemGetBytes(PoolSystem*) { return 0; }

void* PoolAlloc(PoolSystem*, u32 size, const char*, int) {
  // malloc(0) may return null, which the next line would take for exhaustion, so size 0 asks for 1
  // byte.
  void* p = std::malloc(size ? size : 1);
  if (!p) ERROR_HALT(904);
  return p;
}
void PoolFree(PoolSystem*, void* block, const char*, int) { std::free(block); }
void* PoolRealloc(PoolSystem*, void* block, u32 size, const char*, int) {
  // A null block makes this a plain allocation. Size 0 becomes 1, since realloc to 0 may free the
  // block and return null.
  void* p = std::realloc(block, size ? size : 1);
  if (!p) ERROR_HALT(1057);
  return p;
}

void* MemAlloc(u32 size, const char* file, int line) { return PoolAlloc(nullptr, size, file, line); }
BOOL MemFree(void* block, const char* file, int line) {
  PoolFree(nullptr, block, file, line);
  // Constant: it tells nothing about the block, and a null one also gives 1.
  return 1;
}
void* MemRealloc(void* block, u32 size, const char* file, int line) {
  return PoolRealloc(nullptr, block, size, file, line);
}
void* MemPoolAlloc(PoolSystem* pool, u32 size, const char* file, int line) { return PoolAlloc(pool, size, file, line); }
BOOL MemPoolFree(PoolSystem* pool, void* block, const char* file, int line) {
  PoolFree(pool, block, file, line);
  return 1;
}
void* MemPoolRealloc(PoolSystem* pool, void* block, u32 size, const char* file, int line) {
  return PoolRealloc(pool, block, size, file, line);
}
