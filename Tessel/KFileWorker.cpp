// The read worker: one thread that serves queued reads (urgent ones at once,
// paced ones one per interval in disk order), feeds the audio streams, and
// runs completions and events after each read.
#include <atomic>

#include "Platform/PlatError.h"
#include "Platform/PlatThread.h"
#include "Platform/PlatTime.h"
#include "Tessel/KErr.h"
#include "Tessel/KFile.h"
#include "Tessel/KFileInternal.h"

namespace {

constexpr u32 kNoDeadline = 0x7FFFFFFF;
constexpr i32 kUrgentCap = 1000;
constexpr u32 kIdleWait = 250;
constexpr u64 kBehindPenalty = 0x8000000;
constexpr u64 kOtherArchive = 0xFFFFFFFE;

std::atomic<u32> gWorkerId{0};
// Set in the worker thread only: asking needs no system call.
thread_local bool tOnWorker = false;

void FreeRequest(REQUEST* r) {
  if (r->file) KFileReleaseFile(r->file);
  if (r->stream) KFileReleaseStream(r->stream);
  KFileFreeRecord(r, "REQUEST");
}

// A piece that will never be served: its group is cancelled, and when nothing
// of it is left the worker sets its event in its next cycle.
void CancelPiece(KFileState& g, REQUEST* r) {
  READGROUP* group = r->group;
  if (!group) return;
  if (group->lastQueued == r) group->lastQueued = nullptr;
  group->cancelled = true;
  group->broken = true;
  if (--group->pending == 0) {
    auto* e = KFileNewRecord<EVENTREC>("EVENTREC");
    e->group = group;
    g.events.LinkNode(e, TKLINK_BEFORE);
    g.wake.Set();
  }
}

void NotePiece(READGROUP* group, const REQUEST* r) {
  if (r->fault && !group->fault) group->fault = r->fault;
  if (group->broken) return;
  group->delivered += r->bytesRead;
  if (r->bytesRead < r->length || r->fault) group->broken = true;
}

u64 PositionScore(const KFileState& g, const REQUEST* r) {
  if (!g.seekOrder || r->stream) return 0;
  const ARCHIVEREC* a = r->file->archive;
  if (a != g.lastServedArchive) return kOtherArchive;
  u32 sector = a ? a->sectorSize : 0;
  u32 back = g.lastServedKey > sector ? g.lastServedKey - sector : 0;
  return r->sortKey >= back ? static_cast<u64>(r->sortKey - back) : r->sortKey + kBehindPenalty;
}

bool StreamsActive(const KFileState& g) {
  for (const AUDIOSTREAM* s = g.streams.Head(); s; s = g.streams.Next(s))
    if (s->state != STREAM_FINISHED) return true;
  return false;
}

// How long an idle cycle may sleep while streams play: a quarter of a chunk's
// playing time, so the ring is refilled long before it runs dry.
u32 StreamWait(const KFileState& g) {
  u32 wait = kIdleWait;
  for (const AUDIOSTREAM* s = g.streams.Head(); s; s = g.streams.Next(s)) {
    if (s->state == STREAM_FINISHED || !s->avgBytesPerSec) continue;
    u64 ms = static_cast<u64>(s->chunk) * 1000 / s->avgBytesPerSec / 4;
    if (ms < 1) ms = 1;
    if (ms < wait) wait = static_cast<u32>(ms);
  }
  return wait;
}

// Serves one request: read outside the lock, then the audio copy, the
// completion (outside the lock), the request's release and its group's event.
void Serve(KFileState& g, REQUEST* r, u32 now) {
  g.servedAny = true;
  g.lastServedArchive = r->file->archive;
  g.lastServedKey = r->sortKey;
  g.lastServedTime = now;
  g.current = r;
  g.requests.UnlinkNode(r);
  if (r->group && r->group->lastQueued == r) r->group->lastQueued = nullptr;
  u8* dest = r->dest;
  if (r->stream) {
    if (g.audioScratchSize < r->length) {
      if (g.audioScratch) KMemFree(g.audioScratch, __FILE__, __LINE__, 0);
      g.audioScratch = static_cast<u8*>(KMemAlloc(r->length, __FILE__, __LINE__, KMEM_FLAG_NO_LEAK));
      g.audioScratchSize = r->length;
    }
    dest = g.audioScratch;
  }
  g.lock.Leave();

  u32 fault = 0;
  r->bytesRead = KFileReadNow(r->file, r->position, dest, r->length, &fault);
  r->fault = fault;

  g.lock.Enter();
  if (r->stream) KFileAudioPieceDone(r, dest);
  READGROUP* group = r->group;
  bool finished = false;
  if (group) {
    NotePiece(group, r);
    finished = --group->pending == 0;
  }
  KFILECOMPLETION* completion = finished && !group->cancelled ? group->completion : nullptr;
  g.lock.Leave();
  if (completion && completion->function) completion->function(group->ownerTag, group->delivered, completion);
  g.lock.Enter();
  g.current = nullptr;
  FreeRequest(r);
  if (finished && group->overlapped) group->overlapped->internalHigh = group->delivered;
  if (finished) {
    // The group outlives the event's setting: the waiter may free its own
    // event the moment it wakes, never while Set runs.
    if (group->event) group->event->Set();
    KFileReleaseGroup(group);
  }
  g.lock.Leave();
}

// One cycle's choice (under the file lock, after the events and the pump):
// the request to serve now, or null with how long to wait.
REQUEST* Choose(KFileState& g, u32 now, u32 pacing, u32* wait) {
  REQUEST* best = nullptr;
  u64 bestScore = 0;
  REQUEST* urgent = nullptr;
  i32 urgentWait = 0;
  const REQUEST* prev = nullptr;
  for (REQUEST* r = g.requests.Head(); r;) {
    // The pieces of one read are served in order: a request is no candidate
    // when the one before it has the same owner tag.
    if (!(r->ownerTag && prev && prev->ownerTag == r->ownerTag)) {
      u64 score = PositionScore(g, r);
      if (!best || score <= bestScore) {
        best = r;
        bestScore = score;
      }
      i32 w = static_cast<i32>(r->deadline - now);
      if (r->urgent && w > kUrgentCap) w = kUrgentCap;
      if (!urgent || w < urgentWait) {
        urgent = r;
        urgentWait = w;
      }
    }
    // The rest of this read follows it and shares its tag: none of it is a candidate.
    REQUEST* last = r->group && r->group->lastQueued ? r->group->lastQueued : r;
    prev = last;
    r = g.requests.Next(last);
  }

  u32 since = now - g.lastServedTime;
  if (urgent && urgentWait <= kUrgentCap) return urgent;
  if (best && (!g.servedAny || since >= pacing)) return best;
  *wait = best ? pacing - since : (StreamsActive(g) ? StreamWait(g) : kIdleWait);
  return nullptr;
}

void WorkerMain(void*) {
  KFileState& g = KFileGlobals();
  gWorkerId.store(PlatThreadCurrentId());
  tOnWorker = true;
  for (;;) {
    g.lock.Enter();
    // Read under the lock: a request queued after an earlier reading would be
    // stamped later than "now", and its far deadline would wrap to overdue.
    u32 now = PlatGetTickCount();
    if (g.stop) {
      g.stop = false;
      g.lock.Leave();
      break;
    }
    if (g.held) {  // the cycles run in the holder's thread
      g.lock.Leave();
      g.wake.Wait(kIdleWait);
      continue;
    }
    u32 pacing = g.readRate ? static_cast<u32>(static_cast<u64>(g.chunkSize) * 1000 / g.readRate) : 0;
    KFileRunEventRecords();
    if (!g.stoppingStreams) KFileAudioPump(now);
    u32 wait = 0;
    if (REQUEST* r = Choose(g, now, pacing, &wait)) {
      Serve(g, r, now);
    } else {
      g.lock.Leave();
      g.wake.Wait(wait);
    }
  }
  tOnWorker = false;
  gWorkerId.store(0);
}

}  // namespace

void KFileReleaseGroup(READGROUP* group) {
  if (--group->refs == 0) KFileFreeRecord(group, "READGROUP");
}

void KFileRunEventRecords() {
  KFileState& g = KFileGlobals();
  while (EVENTREC* e = g.events.Head()) {
    g.events.UnlinkNode(e);
    READGROUP* group = e->group;
    if (group->overlapped) group->overlapped->internalHigh = group->delivered;
    if (group->event) group->event->Set();
    KFileReleaseGroup(group);
    KFileFreeRecord(e, "EVENTREC");
  }
}

bool KFileStartWorkerLocked() {
  KFileState& g = KFileGlobals();
  if (g.worker) return true;
  g.stop = false;
  g.worker = PlatThreadStart(WorkerMain, nullptr, "KFileWorker");
  return g.worker != nullptr;
}

void KFileWakeWorker() { KFileGlobals().wake.Set(); }

void KFileHoldWorker(bool hold) {
  KFileState& g = KFileGlobals();
  // Held only once the request being served, if any, is done.
  for (;;) {
    {
      PlatCritSectLock lock(g.lock);
      if (!hold || !g.current) {
        g.held = hold;
        break;
      }
    }
    PlatSleep(1);
  }
  g.wake.Set();
}

bool KFileWorkerStep() {
  KFileState& g = KFileGlobals();
  g.lock.Enter();
  u32 now = PlatGetTickCount();
  KFileRunEventRecords();
  if (!g.stoppingStreams) KFileAudioPump(now);
  u32 wait = 0;
  REQUEST* r = g.current ? nullptr : Choose(g, now, 0, &wait);
  if (!r) {
    g.lock.Leave();
    return false;
  }
  Serve(g, r, now);
  return true;
}

bool KFileServeIdleLocked(FILEREC* f, u32 position, u8* dest, u32 length, u32* got, u32* fault) {
  KFileState& g = KFileGlobals();
  if (g.held || g.current || !g.requests.IsEmpty() || !g.events.IsEmpty() || StreamsActive(g) || length > g.chunkSize)
    return false;
  KFileStartWorkerLocked();
  g.servedAny = true;
  g.lastServedArchive = f->archive;
  g.lastServedKey = f->archive ? f->block->dataPosition + position / 2 : position;
  g.lastServedTime = PlatGetTickCount();
  *got = KFileReadNow(f, position, dest, length, fault);
  return true;
}

bool KFileOnWorkerThread() { return tOnWorker; }

void KFileStopWorker() {
  KFileState& g = KFileGlobals();
  PlatThread* worker;
  {
    PlatCritSectLock hold(g.lock);
    worker = g.worker;
    if (!worker) return;
    g.stop = true;
    g.wake.Set();
  }
  // Without a time limit: the worker may be inside a read, and what it reads
  // into is freed right after.
  PlatThreadJoin(worker, PLAT_INFINITE);
  PlatCritSectLock hold(g.lock);
  g.worker = nullptr;
  g.stop = false;
}

READGROUP* KFileQueueRead(FILEREC* f, u32 position, u8* dest, u32 length, bool synchronous, KFILEOVERLAPPED* ov,
                          KFILECOMPLETION* completion) {
  KFileState& g = KFileGlobals();
  KFileStartWorkerLocked();
  const u32 chunk = g.chunkSize;
  const u32 pieces = static_cast<u32>((static_cast<u64>(length) + chunk - 1) / chunk);
  auto* group = KFileNewRecord<READGROUP>("READGROUP");
  group->refs = synchronous ? 2 : 1;
  group->pending = pieces;
  group->ownerTag = dest;
  group->overlapped = ov;
  group->event = ov ? ov->event : (synchronous ? &group->ownEvent : nullptr);
  group->completion = completion;
  const u32 now = PlatGetTickCount();
  for (u32 i = 0; i < pieces; ++i) {
    auto* r = KFileNewRecord<REQUEST>("REQUEST");
    u32 offset = i * chunk;
    r->group = group;
    r->file = f;
    ++f->refs;
    r->position = position + offset;
    r->sortKey = f->archive ? f->block->dataPosition + r->position / 2 : r->position;
    r->deadline = now + kNoDeadline;
    r->urgent = synchronous ? 1 : 0;
    r->dest = dest + offset;
    r->ownerTag = dest;
    r->length = length - offset < chunk ? length - offset : chunk;
    r->deleteWhenDone = 1;
    g.requests.LinkNode(r, TKLINK_BEFORE);
    group->lastQueued = r;
  }
  g.wake.Set();
  return group;
}

bool KFileCancelMatching(void* ownerTag, PlatSoundBuffer* buffer) {
  KFileState& g = KFileGlobals();
  bool removed = false;
  for (REQUEST* r = g.requests.Head(); r;) {
    REQUEST* next = g.requests.Next(r);
    bool match = ownerTag ? r->ownerTag == ownerTag : (buffer && r->soundBuffer == buffer);
    if (match) {
      g.requests.UnlinkNode(r);
      CancelPiece(g, r);
      FreeRequest(r);
      removed = true;
    }
    r = next;
  }
  if (buffer && g.current && g.current->soundBuffer == buffer) g.current->soundBuffer = nullptr;
  return removed;
}

void KFileCancelAll() {
  KFileState& g = KFileGlobals();
  while (REQUEST* r = g.requests.Head()) {
    g.requests.UnlinkNode(r);
    CancelPiece(g, r);
    FreeRequest(r);
  }
}

// ---- public calls -----------------------------------------------------------------

void KFileCancelRequests(void* ownerTag) { KFileCancelRequestsEx(ownerTag); }

BOOL KFileCancelRequestsEx(void* ownerTag) {
  if (!ownerTag) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  PlatCritSectLock hold(KFileGlobals().lock);
  return KFileCancelMatching(ownerTag, nullptr) ? 1 : 0;
}

void KFileSetRequestPriority(void* ownerTag, i32 priority) {
  if (!ownerTag) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return;
  }
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  for (REQUEST* r = g.requests.Head(); r; r = g.requests.Next(r))
    if (r->ownerTag == ownerTag) r->urgent = priority > 0 ? 1 : 0;
  if (priority >= 1) g.wake.Set();
}

void KFileSetDataChunkSize(u32 size) {
  if (size == 0 || (size & (size - 1)) != 0) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return;
  }
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  g.chunkSize = size;
}

void KFileSetReadRate(u32 bytesPerSecond) {
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  g.readRate = bytesPerSecond;
}

void KFileSetSeekOrder(BOOL on) {
  KFileState& g = KFileGlobals();
  PlatCritSectLock hold(g.lock);
  g.seekOrder = on != 0;
}

u32 KFileStartReadWorker(u32* threadId, void** threadHandle) {
  KFileState& g = KFileGlobals();
  {
    PlatCritSectLock hold(g.lock);
    if (!KFileStartWorkerLocked()) return 0;
    if (threadHandle) *threadHandle = g.worker;
  }
  u32 id;
  while ((id = gWorkerId.load()) == 0) PlatSleep(1);
  if (threadId) *threadId = id;
  return id;
}
