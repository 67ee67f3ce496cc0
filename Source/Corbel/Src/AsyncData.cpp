#include "Corbel/Src/AsyncData.h"

#include <cstring>
#include <new>
#include <vector>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatEvent.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatThread.h"

namespace {

constexpr u32 kTag = 0x41737960;
constexpr u32 kTagMask = 0xFFFFFFF0;
enum : u32 {
  kLoaded = 0x1,
  kOwnsBuffer = 0x2,
  kFailed = 0x4,  // finished without every byte
};
constexpr u32 kReadRate = 262144;
constexpr u32 kChunkSize = 16384;

struct AsyncSlot {
  PlatEvent* event;
  bool free;
  AsyncData* owner;
};

}  // namespace

// What the read worker hands back with the bytes: the load it belongs to.
struct AsyncArrival {
  KFILECOMPLETION base;
  AsyncData* load;
};

struct AsyncData {
  HKFILE file;
  PoolSystem* pool;
  KFILEOVERLAPPED overlapped;
  AsyncDataCompletion completion;
  AsyncArrival arrival;
  AsyncSlot* slot;
  void* buffer;
  u32 size;
  u32 flags;
  i32 priority;
  bool waiting;  // its thread waits for the slot's event: the slot is not taken over
};

namespace {

// The slot table and the state of every unfinished load are changed only
// under this lock; it is never held while waiting or reading.
struct Loader {
  PlatCritSect lock;
  AsyncSlot* slots = nullptr;
  u32 count = 0;
  bool running = false;
  bool background = false;
};
Loader& L() {
  static auto* loader = new Loader();
  return *loader;
}

bool Finished(const AsyncData* d) { return (d->flags & (kLoaded | kFailed)) != 0; }

void CheckTag(const AsyncData* d, int nullLine, int tagLine) {
  if (!d) ERROR_HALT(nullLine);
  if ((d->flags & kTagMask) != kTag) ERROR_HALT(tagLine);
}

// Every byte arrived: the worker notes the bytes of a read before it sets the event.
bool BackgroundWhole(const AsyncData* d) { return d->overlapped.internalHigh == d->size; }

// Finishing happens once, under the loader lock: the slot goes back, the file
// is closed, and a replacement buffer from the completion takes the place of
// the first one.
void Finish(AsyncData* d, bool whole) {
  if (Finished(d)) return;
  if (AsyncSlot* s = d->slot) {
    s->event->Reset();
    s->free = true;
    s->owner = nullptr;
    d->slot = nullptr;
  }
  if (d->file) {
    FileClose(d->file);
    d->file = nullptr;
  }
  if (!whole) {
    d->flags |= kFailed;
    LogPrintf("A background load of %u bytes failed after %u bytes.", d->size,
              static_cast<u32>(d->overlapped.internalHigh));
    return;
  }
  d->flags |= kLoaded;
  if (d->completion.replacementBuffer) {
    if ((d->flags & kOwnsBuffer) && d->buffer) MemPoolFree(d->pool, d->buffer, __FILE__, __LINE__);
    d->buffer = d->completion.replacementBuffer;
    d->size = d->completion.replacementSize;
    d->flags |= kOwnsBuffer;
    std::memset(&d->completion, 0, sizeof(d->completion));
  }
}

PlatEvent* NewEvent() { return new PlatEvent(true, false); }

// A free slot; else one whose load has arrived unasked (that load is finished
// here); else a new one while fewer than the most exist. Under the lock.
AsyncSlot* TakeSlot() {
  Loader& l = L();
  if (!l.background) return nullptr;
  AsyncSlot* found = nullptr;
  for (u32 i = 0; i < l.count && !found; ++i)
    if (l.slots[i].free) found = &l.slots[i];
  for (u32 i = 0; i < l.count && !found; ++i) {
    AsyncSlot& s = l.slots[i];
    if (s.owner && !s.owner->waiting && s.event->IsSet()) {
      Finish(s.owner, BackgroundWhole(s.owner));
      found = &s;
    }
  }
  if (!found && l.count < ASYNC_DATA_MAX_SLOTS) {
    found = &l.slots[l.count++];
    found->event = NewEvent();
  }
  if (found) found->free = false;
  return found;
}

void FreeRecord(AsyncData* d) {
  PoolSystem* pool = d->pool;
  d->flags = 0;
  MemPoolFree(pool, d, __FILE__, __LINE__);
}

// Undoes a load that is handed to nobody.
void Discard(AsyncData* d) {
  if (d->file) FileClose(d->file);
  if ((d->flags & kOwnsBuffer) && d->buffer) MemPoolFree(d->pool, d->buffer, __FILE__, __LINE__);
  FreeRecord(d);
}

// Runs on the read worker's thread once the read's pieces are in: the
// caller's completion sees only whole data.
void Arrived(void*, u32 bytes, KFILECOMPLETION* record) {
  AsyncData* d = reinterpret_cast<AsyncArrival*>(record)->load;
  if (bytes != d->size || !d->completion.function) return;
  d->completion.function(d->buffer, d->size, &d->completion);
}

// Blocks until the slot's event is set; the caller marked the load as waiting.
void WaitForSlot(PlatEvent* event, int line) {
  if (!event->Wait(PLAT_INFINITE)) ERROR_HALT(line);
}

}  // namespace

void AsyncDataStart(BOOL background) {
  Loader& l = L();
  PlatCritSectLock hold(l.lock);
  if (l.running) ERROR_HALT(123);
  KFileSetReadRate(kReadRate);
  KFileSetDataChunkSize(kChunkSize);
  l.running = true;
  if (!background) return;
  l.slots = static_cast<AsyncSlot*>(MemAlloc(ASYNC_DATA_MAX_SLOTS * sizeof(AsyncSlot), __FILE__, __LINE__));
  if (!l.slots) ERROR_HALT(137);
  std::memset(l.slots, 0, ASYNC_DATA_MAX_SLOTS * sizeof(AsyncSlot));
  for (u32 i = 0; i < ASYNC_DATA_INITIAL_SLOTS; ++i) l.slots[i] = {NewEvent(), true, nullptr};
  l.count = ASYNC_DATA_INITIAL_SLOTS;
  l.background = true;
}

void AsyncDataStop() {
  Loader& l = L();
  struct Pending {
    AsyncData* load;
    PlatEvent* event;
  };
  std::vector<Pending> pending;
  {
    PlatCritSectLock hold(l.lock);
    if (!l.running) return;
    for (u32 i = 0; i < l.count; ++i)
      if (AsyncData* d = l.slots[i].owner) {
        pending.push_back({d, l.slots[i].event});
        d->waiting = true;
      }
  }
  // A read still queued would set an event that is gone: each is cancelled
  // and its piece in progress waited for. On the read worker's own thread (a
  // fatal error inside a read) nothing can arrive any more, so the events are
  // left to the process's end instead.
  bool onWorker = false;
  if (!pending.empty()) {
    u32 worker = 0;
    KFileStartReadWorker(&worker, nullptr);
    onWorker = worker == PlatThreadCurrentId();
  }
  if (!onWorker) {
    for (const Pending& p : pending) KFileCancelRequests(p.load->buffer);
    for (const Pending& p : pending) WaitForSlot(p.event, __LINE__);
  }
  PlatCritSectLock hold(l.lock);
  for (const Pending& p : pending) {
    p.load->waiting = false;
    Finish(p.load, !onWorker && BackgroundWhole(p.load));
  }
  if (!onWorker) {
    for (u32 i = 0; i < l.count; ++i) delete l.slots[i].event;
    MemFree(l.slots, __FILE__, __LINE__);
  }
  l.slots = nullptr;
  l.count = 0;
  l.background = false;
  l.running = false;
}

AsyncData* AsyncDataLoadFile(PoolSystem* pool, const char* name, BOOL background, u32 position, i32 size,
                             void* buffer, const AsyncDataCompletion* completion, i32 priority, const char* file,
                             int line) {
  auto* d = static_cast<AsyncData*>(MemPoolAlloc(pool, sizeof(AsyncData), __FILE__, __LINE__));
  std::memset(static_cast<void*>(d), 0, sizeof(AsyncData));
  d->flags = kTag;
  d->pool = pool;
  if (!name || !FileOpen(name, &d->file)) {
    d->file = nullptr;
    FreeRecord(d);
    return nullptr;
  }
  d->priority = priority;
  if (position != 0 && FileSetPosition(d->file, static_cast<i32>(position), nullptr, 0) == FILE_INVALID_POSITION)
    ERROR_HALT(322);
  if (size > 0) {
    d->size = static_cast<u32>(size);
  } else {
    // The whole file, or what lies behind the position.
    u32 total = FileGetSize(d->file, nullptr);
    if (total == 0xFFFFFFFF) total = 0;
    d->size = position < total ? total - position : 0;
  }
  if (buffer) {
    d->buffer = buffer;
  } else {
    d->buffer = MemPoolAlloc(pool, d->size ? d->size : 1, file, line);
    d->flags |= kOwnsBuffer;
  }
  if (completion) d->completion = *completion;

  Loader& l = L();
  AsyncSlot* slot = nullptr;
  if (background) {
    PlatCritSectLock hold(l.lock);
    slot = TakeSlot();
    if (l.background && !slot) {
      Discard(d);
      return nullptr;
    }
    if (slot) {
      slot->owner = d;
      d->slot = slot;
    }
  }

  if (slot) {
    d->overlapped.offset = position;
    d->overlapped.event = slot->event;
    d->arrival = {{Arrived}, d};
    if (!FileReadEx(d->file, d->buffer, d->size, nullptr, &d->overlapped,
                    d->completion.function ? &d->arrival.base : nullptr, 0)) {
      // Served at once and came short: the event is set already.
      {
        PlatCritSectLock hold(l.lock);
        Finish(d, false);
      }
      Discard(d);
      return nullptr;
    }
    return d;
  }

  u32 got = 0;
  if (!FileReadEx(d->file, d->buffer, d->size, &got, nullptr, nullptr, 0) || got != d->size) {
    LogPrintf("Loading %s failed after %u of %u bytes.", name, got, d->size);
    Discard(d);
    return nullptr;
  }
  if (d->completion.function) d->completion.function(d->buffer, d->size, &d->completion);
  Finish(d, true);
  return d;
}

BOOL AsyncDataIsLoaded(AsyncData* d) {
  if (!d) return 0;
  PlatCritSectLock hold(L().lock);
  CheckTag(d, __LINE__, __LINE__);
  if (!Finished(d) && d->slot && d->slot->event->IsSet()) Finish(d, BackgroundWhole(d));
  return (d->flags & kLoaded) ? 1 : 0;
}

BOOL AsyncDataHasFailed(AsyncData* d) {
  if (!d) return 0;
  AsyncDataIsLoaded(d);
  PlatCritSectLock hold(L().lock);
  return (d->flags & kFailed) ? 1 : 0;
}

namespace {

// The event of an unfinished load, which is marked as waited for (its slot
// is not taken over meanwhile); null when it has finished.
PlatEvent* BeginWait(AsyncData* d, int nullLine, int tagLine) {
  PlatCritSectLock hold(L().lock);
  CheckTag(d, nullLine, tagLine);
  if (Finished(d)) return nullptr;
  d->waiting = true;
  return d->slot->event;
}

void EndWait(AsyncData* d) {
  PlatCritSectLock hold(L().lock);
  d->waiting = false;
  Finish(d, BackgroundWhole(d));
}

u32 Flags(const AsyncData* d) {
  PlatCritSectLock hold(L().lock);
  return d->flags;
}

}  // namespace

BOOL AsyncDataWait(AsyncData* d) {
  if (PlatEvent* event = BeginWait(d, 562, 563)) {
    KFileSetRequestPriority(d->buffer, 1);
    WaitForSlot(event, 584);
    EndWait(d);
  }
  return (Flags(d) & kLoaded) ? 1 : 0;
}

void* AsyncDataGetBuffer(AsyncData* d) {
  {
    PlatCritSectLock hold(L().lock);
    CheckTag(d, 607, 608);
  }
  if (!AsyncDataWait(d)) return nullptr;
  if (!(Flags(d) & kLoaded)) ERROR_HALT(614);
  return d->buffer;
}

u32 AsyncDataGetBufferSize(AsyncData* d) {
  PlatCritSectLock hold(L().lock);
  CheckTag(d, 625, 626);
  return (d->flags & kFailed) ? 0 : d->size;
}

void AsyncDataFree(AsyncData* d) {
  if (PlatEvent* event = BeginWait(d, 656, 657)) {
    // The worker may be filling the buffer right now: it is freed only after
    // the read in progress has set the event.
    KFileCancelRequests(d->buffer);
    WaitForSlot(event, __LINE__);
    EndWait(d);
  }
  const u32 flags = Flags(d);
  if (flags & kOwnsBuffer) {
    if (!d->buffer) ERROR_HALT(707);
    MemPoolFree(d->pool, d->buffer, __FILE__, __LINE__);
  }
  FreeRecord(d);
}
