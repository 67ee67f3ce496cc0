// Whole-file loads from the archives, made at once or in the background
// through the core library's read worker: poll, wait, take the buffer, free.
//
// A load that cannot deliver every byte it asked for (a truncated archive, a
// damaged sector, a cancelled read) is never "loaded": a load made at once
// returns null, a background load finishes as failed, and its buffer is not
// handed out.
#pragma once

#include <cstdint>

#include "Platform/PlatTypes.h"
#include "Tessel/KFile.h"

struct PoolSystem;
struct AsyncData;

// The caller's completion block, copied into the load. The function gets the
// buffer, its size and the copy once every byte has arrived (on the read
// worker's thread for a background load, the caller's otherwise); it may store
// a replacement buffer from the load's pool and its size, which the load then
// holds instead (the first buffer is freed).
struct AsyncDataCompletion;
using AsyncDataCompletionFn = void (*)(void* buffer, u32 size, AsyncDataCompletion* block);
struct AsyncDataCompletion {
  AsyncDataCompletionFn function;
  std::uintptr_t user[4];
  void* replacementBuffer;
  u32 replacementSize;
};

// Slots for background loads: 256 made at start, at most 1024.
inline constexpr u32 ASYNC_DATA_INITIAL_SLOTS = 256;
inline constexpr u32 ASYNC_DATA_MAX_SLOTS = 1024;

// Starts the loader (a second start is fatal); without background every load
// is made at once.
void AsyncDataStart(BOOL background);
// Cancels and waits for the loads still under way (they finish as failed),
// then closes the slots.
void AsyncDataStop();

// Loads size bytes from position (the rest of the file when size is 0 or
// negative) into the caller's buffer, or into a new block of the pool made
// with the given source file and line. Null when the file cannot be opened,
// a load made at once comes short, or no slot is free for a background load.
// The priority is kept with the load; reads are paced alike until waited for.
AsyncData* AsyncDataLoadFile(PoolSystem* pool, const char* name, BOOL background, u32 position, i32 size,
                             void* buffer, const AsyncDataCompletion* completion, i32 priority, const char* file,
                             int line);
// Polls once; false for null and for a failed load.
BOOL AsyncDataIsLoaded(AsyncData* load);
// Polls once; true when the load finished without its data.
BOOL AsyncDataHasFailed(AsyncData* load);
// Makes the load's read urgent and blocks until it finished; true when loaded.
BOOL AsyncDataWait(AsyncData* load);
// Waits if needed; the buffer, or null for a failed load.
void* AsyncDataGetBuffer(AsyncData* load);
// The size asked for (or of the replacement buffer); 0 for a failed load.
u32 AsyncDataGetBufferSize(AsyncData* load);
// Cancels an unfinished load and waits for any piece in progress, then frees
// a buffer the load owns and the load.
void AsyncDataFree(AsyncData* load);
