/*
 * Keeps the file bytes of sound rows in memory under a byte budget. A row's nLoadState goes from 0
 * (absent) to 2 (ready) directly, or through 1 while a background load runs, and unloading returns
 * it to 0. Each load appends the row to a use list threaded through the sound entries, and
 * eviction walks that list from its oldest end. SoundDataPreload, called repeatedly with the
 * current frame, starts loads for referenced or cached rows and completes finished ones. The group
 * functions set the reference counts that preloading and eviction consult.
 */
#include "VqClient/Sound/SoundCache.h"

#include "Corbel/Src/AsyncData.h"
#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "VqClient/Sound/SoundChannels.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundSystem.h"

namespace {

// All three are counted in frames, and the now given to SoundDataPreload must run on the same
// clock as SoundGetFrame, because it is compared with lastFailure.
constexpr u32 kRecentFrames = 750;
constexpr u32 kPreloadInterval = 25;
constexpr u32 kFailureWait = 250;

// loaded includes background loads from the moment they start, so they cannot jointly overrun the
// budget unnoticed. The list ends are row numbers with 0 for none, which is why row 0 can never be
// cached.
struct Cache {
  u32 budget;
  u32 loaded;
  i32 oldest, newest;  // the use list's ends
  u32 inFlight;
  u32 lastFailure;
  u32 lastPreload;
};
Cache gCache;

// The links are row numbers, so the entry's own number is recovered from its distance to entry 0.
// In a list 5, 9, 12, unlinking 9 sets the next of 5 to 12 and the previous of 12 to 5. An end of
// the list moves only if this entry was that end.
void Unlink(SoundEntry* e) {
  if (e->nUsePrev)
    SoundGetEntry(e->nUsePrev)->nUseNext = e->nUseNext;
  else if (gCache.oldest == static_cast<i32>(e - SoundGetEntry(0)))
    gCache.oldest = e->nUseNext;
  if (e->nUseNext)
    SoundGetEntry(e->nUseNext)->nUsePrev = e->nUsePrev;
  else if (gCache.newest == static_cast<i32>(e - SoundGetEntry(0)))
    gCache.newest = e->nUsePrev;
  e->nUsePrev = e->nUseNext = 0;
}

bool Listed(i32 row) {
  const SoundEntry* e = SoundGetEntry(row);
  // The oldest row has no predecessor, just like an unlisted one, so it is told apart by the
  // list's end.
  return e && (e->nUsePrev || gCache.oldest == row);
}

// Logs on the first call for a row only; afterwards bBad makes SoundDataLoad return before it
// touches the file.
void MarkBad(i32 row, SoundEntry* e, const char* why) {
  if (!e->bBad) {
    LogPrintf("Sound row %d cannot be played: %s.", row, why);
    SoundReportEvent("bad %d %s", row, why);
  }
  e->bBad = 1;
}

// The rows eviction may take: not playing, not used lately when protecting.
bool Evictable(i32 row, const SoundEntry* e, bool protect) {
  if (SoundChannelFindById(row)) return false;
  // With protection, a row last used at frame 1000 can go from frame 1750 on.
  return !protect || SoundGetFrame() - e->nLastUse >= kRecentFrames;
}

// Unloads at most one row, the oldest that qualifies, so the caller can check the total after
// each. spareKept passes over referenced and cached rows.
bool UnloadFirst(bool spareKept, bool protect) {
  for (i32 row = gCache.oldest; row;) {
    SoundEntry* e = SoundGetEntry(row);
    const i32 next = e->nUseNext;
    if (Evictable(row, e, protect) && (!spareKept || (e->nRefCount == 0 && !e->nCache))) {
      SoundDataUnload(row);
      return true;
    }
    row = next;
  }
  return false;
}

}  // namespace

void SoundCacheReset() {
  // The budget is a setting rather than a counter, so it is carried over the clearing.
  const u32 budget = gCache.budget;
  gCache = Cache{};
  gCache.budget = budget;
}

void SoundSetMemoryBudget(u32 bytes) { gCache.budget = bytes; }
u32 SoundGetMemoryBudget() { return gCache.budget; }
u32 SoundGetLoadedBytes() { return gCache.loaded; }
u32 SoundGetLoadsInFlight() { return gCache.inFlight; }
i32 SoundGetOldestRow() { return gCache.oldest; }

void SoundDataTouch(i32 row) {
  SoundEntry* e = SoundGetEntry(row);
  if (!e || row == 0) return;
  e->nLastUse = SoundGetFrame();
  // A listed row is taken out first and then appended as the newest; appending it twice would
  // break the links.
  if (Listed(row)) Unlink(e);
  e->nUsePrev = gCache.newest;
  e->nUseNext = 0;
  if (gCache.newest)
    SoundGetEntry(gCache.newest)->nUseNext = row;
  else
    gCache.oldest = row;
  gCache.newest = row;
}

void SoundDataLoad(i32 row, BOOL wait, BOOL protectRecent) {
  SoundEntry* e = SoundGetEntry(row);
  // Bad and ready rows end here, so callers may ask for a load without checking first.
  if (!e || row == 0 || e->bBad || e->nLoadState == 2) return;
  if (e->nLoadState == 1) {
    if (wait) SoundDataFinishAsync(row);
    return;
  }
  char path[SOUND_PATH_SIZE];
  if (!SoundBuildPath(row, path)) {
    SoundReportEvent("bad %d path", row);
    return;
  }
  HKFILE file = nullptr;
  if (!FileOpen(path, &file) || !file) {
    MarkBad(row, e, "missing");
    return;
  }
  const u32 size = FileGetSize(file, nullptr);
  FileClose(file);
  // The sum is made in 64 bits so that it cannot wrap. With 900 loaded, a file of 300 and a budget
  // of 1000, eviction is asked for 200. wait doubles as force: an urgent load may push out
  // referenced rows, a background one may not.
  if (static_cast<u64>(gCache.loaded) + size > gCache.budget &&
      !SoundDataEvict(gCache.loaded + size - gCache.budget, wait, protectRecent)) {
    // Remembered so that preloading pauses for kFailureWait frames instead of failing again on
    // every pass.
    gCache.lastFailure = SoundGetFrame();
    return;
  }
  if (wait) {
    u32 got = 0;
    void* buffer = ArchiveLoadFile(nullptr, path, &got);
    if (!buffer || got == 0) {
      if (buffer) MEM_FREE(buffer);
      MarkBad(row, e, "empty");
      return;
    }
    e->pFileBuffer = buffer;
    e->nFileSize = got;
    e->pAsync = nullptr;
    gCache.loaded += got;
    SoundDataTouch(row);
    // Must precede SoundWaveParse, which halts on a row in any other state.
    e->nLoadState = 2;
    SoundReportEvent("load %d %u wait", row, got);
    SoundWaveParse(row);
    return;
  }
  AsyncData* load = AsyncDataLoadFile(nullptr, path, 1, 0, 0, nullptr, nullptr, 0, __FILE__, __LINE__);
  if (!load) return;
  e->pAsync = load;
  // Provisional size; SoundDataFinishAsync replaces it with the real one.
  e->nFileSize = size;
  gCache.loaded += size;
  SoundDataTouch(row);
  ++gCache.inFlight;
  e->nLoadState = 1;
  SoundReportEvent("load %d %u async", row, size);
}

void SoundDataFinishAsync(i32 row) {
  SoundEntry* e = SoundGetEntry(row);
  if (!e || e->nLoadState != 1) ERROR_HALT(__LINE__);
  void* buffer = AsyncDataGetBuffer(e->pAsync);
  const u32 size = buffer ? AsyncDataGetBufferSize(e->pAsync) : 0;
  if (!buffer || size == 0) {
    // Unload first, while the state is still 1: that gives back both the provisional bytes and the
    // in-flight count.
    SoundDataUnload(row);
    MarkBad(row, e, "empty");
    return;
  }
  // Swaps the provisional size for the real one: 1000 loaded with 300 assumed and 280 received
  // becomes 980.
  gCache.loaded = gCache.loaded - e->nFileSize + size;
  e->pFileBuffer = buffer;
  e->nFileSize = size;
  e->nLoadState = 2;
  --gCache.inFlight;
  SoundWaveParse(row);
}

void SoundDataUnload(i32 row) {
  SoundEntry* e = SoundGetEntry(row);
  if (!e || e->nLoadState == 0) return;
  // Unloading a playing row is a fatal error; Evictable filters such rows out beforehand.
  if (SoundChannelFindById(row)) ERROR_HALT(__LINE__);
  gCache.loaded -= e->nFileSize;
  Unlink(e);
  e->nLastUse = 0;
  // A row loaded in the background keeps pAsync after it is ready, and its buffer is released
  // through that handle. MEM_FREE is for buffers from the waiting path.
  if (e->pAsync) {
    if (e->nLoadState == 1) --gCache.inFlight;
    AsyncDataFree(e->pAsync);
  } else if (e->pFileBuffer) {
    MEM_FREE(e->pFileBuffer);
  }
  e->pAsync = nullptr;
  e->pFileBuffer = nullptr;
  e->nFileSize = 0;
  e->pSampleData = nullptr;
  e->nSampleSize = 0;
  e->nLoadState = 0;
  SoundReportEvent("unload %d", row);
}

BOOL SoundDataEvict(u32 need, BOOL force, BOOL protectRecent) {
  // A file larger than all that is loaded is let in without unloading.
  if (need > gCache.loaded) return 1;
  // With 1000 loaded and 200 needed the target is 800. Whole rows go, so the result may end well
  // below it.
  const u32 target = gCache.loaded - need;
  while (gCache.loaded > target) {
    bool unloaded = UnloadFirst(true, protectRecent);
    // Forced, cached and referenced rows go too, but only while the pass
    // has not made room yet.
    if (force && gCache.loaded > target) unloaded = UnloadFirst(false, protectRecent) || unloaded;
    // Nothing more can go. Rows already unloaded in earlier passes stay unloaded.
    if (!unloaded) return 0;
  }
  return 1;
}

void SoundDataPreload(u32 now) {
  if (now != 0 && now - gCache.lastPreload < kPreloadInterval) return;
  const i32 last = SoundGetCount() - 1 < SOUND_PRELOAD_LAST_ROW ? SoundGetCount() - 1 : SOUND_PRELOAD_LAST_ROW;
  for (i32 row = 1; row <= last; ++row) {
    SoundEntry* e = SoundGetEntry(row);
    if (e->nLoadState == 0 && (e->nRefCount != 0 || e->nCache) && !e->bBad) {
      // Frame 0 is the blocking preload: it loads every wanted row before returning, without the
      // in-flight limit or the failure pause.
      if (now == 0)
        SoundDataLoad(row, 1, 1);
      else if (gCache.inFlight < SOUND_MAX_IN_FLIGHT && now - gCache.lastFailure >= kFailureWait)
        SoundDataLoad(row, 0, 1);
    } else if (e->nLoadState == 1 && (AsyncDataIsLoaded(e->pAsync) || AsyncDataHasFailed(e->pAsync))) {
      // Failed loads are finished as well, since that is where they are unloaded and marked bad.
      SoundDataFinishAsync(row);
    }
  }
  gCache.lastPreload = now;
}

void SoundGroupAddRef(i32 row, i32 delta) {
  SoundEntry* e = SoundGetEntry(row);
  if (row == 0 || !e) return;
  if (e->nRefCount == 0 && delta == -1) return;
  // The count applies to the whole group: with base 40 and size 3, a call for row 41 changes 40,
  // 41 and 42.
  const i32 base = e->nGroupBase;
  const i32 size = SoundGetGroupSize(base);
  for (i32 r = base; r < base + size; ++r) {
    SoundEntry* member = SoundGetEntry(r);
    if (!member) break;
    // Overlapping groups of a table can leave a member at 0: it stays there.
    if (delta < 0 && member->nRefCount == 0) {
      static bool logged = false;
      if (!logged) LogPrintf("Sound row %d of row %d's group has no reference to drop.", r, row);
      logged = true;
      continue;
    }
    member->nRefCount += delta;
  }
}

void SoundGroupClearRef(i32 row) {
  SoundEntry* e = SoundGetEntry(row);
  if (!e) return;
  const i32 base = e->nGroupBase, size = SoundGetGroupSize(base);
  for (i32 r = base; r < base + size; ++r)
    if (SoundEntry* member = SoundGetEntry(r)) member->nRefCount = 0;
}
