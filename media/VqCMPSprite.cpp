#include "media/VqCMPSprite.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/PlatLock.h"
#include "Platform/PlatTime.h"
#include "Source/Corbel/Src/AsyncData.h"
#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/FileSystem.h"
#include "Source/Corbel/Src/LogManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/GfxHash.h"
#include "media/LRUCache.h"
#include "media/VqCMPApi.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPVcc.h"

namespace {

enum : u32 { UNIT_PLAYER = 0, UNIT_MONSTER = 1, UNIT_OBJECT = 2, UNIT_MISSILE = 3, UNIT_ITEM = 4, UNIT_OVERLAY = 6 };
constexpr u32 kCelMaxFrames = 16384;  // directions x frames of a cel header stay below
constexpr u32 kMaxSide = 256;         // a frame side the renderers take
constexpr i32 kLoadPriority = -2;

// How an eviction chooses: the older of the two heads (allocations and
// requests), or list A alone (the decode callback, which must not wait for
// another read).
enum class Evict { PreferOlder, ListAOnly };

SpriteCache gCache;
LRUCache gHeaders;
CelDataHash gNames;
GfxHash gRecords;
// Every hold of a stopped cache is void.
std::atomic<u32> gGeneration{1};

thread_local SpriteCacheNode* tHeld = nullptr;
thread_local u32 tHeldGeneration = 0;

PlatCritSect& Lock() {
  static PlatCritSect* lock = new PlatCritSect();
  return *lock;
}

bool Running() { return gCache.release != nullptr; }

SpriteRecord* RecordOf(const SpriteCacheNode* n) { return static_cast<SpriteRecord*>(n->block); }

// ---- lists ------------------------------------------------------------------------

void Append(SpriteCacheList& l, SpriteCacheNode* n) {
  n->next = nullptr;
  n->prev = l.tail;
  if (l.tail) l.tail->next = n; else l.head = n;
  l.tail = n;
}

void Unlink(SpriteCacheList& l, SpriteCacheNode* n) {
  if (n->prev) n->prev->next = n->next; else l.head = n->next;
  if (n->next) n->next->prev = n->prev; else l.tail = n->prev;
  n->next = n->prev = nullptr;
}

SpriteCacheList& ListOf(const SpriteCacheNode* n) { return (n->flags & SPRITE_NODE_ON_B) ? gCache.b : gCache.a; }

// The loads are polled under the lock only, and never while a thread waits
// for one: the loader's records are not made for two threads at once.
std::condition_variable_any& LoadArrived() {
  static auto* arrived = new std::condition_variable_any();
  return *arrived;
}

bool Unfinished(AsyncData* load) { return load && !AsyncDataIsLoaded(load) && !AsyncDataHasFailed(load); }

// Under the lock: the record's load has not finished (or a thread waits for it).
bool Pending(const SpriteRecord* r) { return r->waiting || Unfinished(r->load); }

bool Arrived(const SpriteRecord* r) { return !r->waiting && r->load && AsyncDataIsLoaded(r->load); }

// ---- ticks ------------------------------------------------------------------------
// A use only notes its place in the order of uses; the tick it stands for is
// the clock's first reading at or after it. Readings are taken at every
// allocation, every 32 uses and whenever a list head's tick is asked for, so
// no tick is earlier than the use it stamps: nothing looks older than it is,
// and a request's node, stamped at once, compares exactly with the uses
// before and after it.

struct Reading {
  u64 serial;  // the uses before it
  u32 tick;
};
constexpr u32 kReadings = 256;
Reading gReadings[kReadings];
u64 gReadingCount = 0;
u64 gSerial = 0;

// Under the lock.
u32 ReadClock() {
  const u32 now = PlatGetTickCount();
  gReadings[gReadingCount++ % kReadings] = Reading{gSerial, now};
  return now;
}

void Use(SpriteCacheNode* n) {
  n->serial = ++gSerial;
  n->stamped = 0;
  if (gSerial % 32 == 0) ReadClock();
}

// Under the lock: the tick of the node's last use.
u32 TickOf(SpriteCacheNode* n) {
  if (n->stamped) return n->tick;
  const u64 kept = gReadingCount < kReadings ? gReadingCount : kReadings;
  u64 lo = gReadingCount - kept, hi = gReadingCount;  // readings lo .. hi - 1, serials rising
  if (lo == hi || gReadings[(hi - 1) % kReadings].serial < n->serial) {
    n->tick = ReadClock();
  } else {
    while (lo < hi) {
      const u64 mid = lo + (hi - lo) / 2;
      if (gReadings[mid % kReadings].serial < n->serial) lo = mid + 1; else hi = mid;
    }
    n->tick = gReadings[lo % kReadings].tick;
  }
  n->stamped = 1;
  return n->tick;
}

// ---- eviction ---------------------------------------------------------------------

// Under the lock: takes the victim off its list, out of the record hash and
// out of the byte count; null when nothing may go.
SpriteCacheNode* TakeVictim(Evict how) {
  SpriteCacheNode* a = gCache.a.head;
  SpriteCacheNode* b = gCache.b.head;
  SpriteCacheNode* v = nullptr;
  if (how == Evict::ListAOnly)
    v = a;
  else if (!b)
    v = a;
  else if (!a)
    v = b;
  else
    v = static_cast<i32>(TickOf(b) - TickOf(a)) < 0 ? b : a;
  if (!v || (v->flags & SPRITE_NODE_LOCKED) || v->holds) return nullptr;
  SpriteRecord* r = RecordOf(v);
  if (how == Evict::ListAOnly && Pending(r)) return nullptr;
  Unlink(ListOf(v), v);
  ++v->generation;  // its remembered hits are void from here, before its data goes
  r->state |= SPRITE_RECORD_ABANDONED;
  gCache.charged -= v->charged;
  if (v->data) GfxHashUnlink(&gRecords, v->data);
  return v;
}

// Outside the lock: the victim's data goes (waiting for a read of it under
// way) and its node returns to the free list.
void FinishVictim(SpriteCacheNode* v) {
  if (v->data) gCache.release(v->data);
  MEM_POOL_FREE(gCache.pool, v->block);
  PlatCritSectLock hold(Lock());
  const u32 generation = v->generation;
  *v = SpriteCacheNode{};
  v->generation = generation;
  Append(gCache.free, v);
  --gCache.count;
}

// One eviction; false when nothing could go. Called with the lock held once.
bool EvictOne(Evict how) {
  SpriteCacheNode* v = TakeVictim(how);
  if (!v) return false;
  Lock().Leave();
  FinishVictim(v);
  Lock().Enter();
  return true;
}

// A node of this call's making that is given up again.
void DropNode(SpriteCacheNode* n) {
  {
    PlatCritSectLock hold(Lock());
    Unlink(ListOf(n), n);
    gCache.charged -= n->charged;
    if (n->data) GfxHashUnlink(&gRecords, n->data);
  }
  FinishVictim(n);
}

// ---- nodes ------------------------------------------------------------------------

// A node on list A or B with a zeroed record, held by the caller; null when
// none may be had.
SpriteCacheNode* AllocNode(u32 size, bool onB) {
  if (size >= gCache.limit) ERROR_HALT(__LINE__);
  PlatCritSectLock hold(Lock());
  u32 oldest = gCache.a.head ? TickOf(gCache.a.head) : 0;
  if (onB && gCache.b.head && TickOf(gCache.b.head) <= oldest) oldest = gCache.b.head->tick;
  for (;;) {
    SpriteCacheNode* n = gCache.free.head;
    if (gCache.count < SPRITE_CACHE_NODES && gCache.charged + size <= gCache.limit && n &&
        !(n->flags & SPRITE_NODE_LOCKED)) {
      Unlink(gCache.free, n);
      Append(onB ? gCache.b : gCache.a, n);
      n->tick = ReadClock();
      n->stamped = 1;
      n->flags = onB ? u32{SPRITE_NODE_ON_B} : 0u;
      n->charged = size;
      n->holds = 1;  // the caller's until it has filled the record
      n->block = MEM_POOL_ALLOC_ZERO(gCache.pool, sizeof(SpriteRecord));
      ++gCache.count;
      gCache.charged += size;
      ++gCache.allocations;
      ++gCache.uses;
      return n;
    }
    if (onB && ReadClock() - oldest < SPRITE_YOUNG_MS) return nullptr;
    if (!EvictOne(Evict::PreferOlder)) return nullptr;
  }
}

// Under the lock.
void Touch(SpriteCacheNode* n) {
  Unlink(ListOf(n), n);
  n->flags &= ~SPRITE_NODE_ON_B;
  Append(gCache.a, n);
  Use(n);
  ++gCache.uses;
}

// Charges bytes more to the node, then evicts while the cache is over its limit.
void Resize(SpriteCacheNode* n, u64 bytes, Evict how) {
  PlatCritSectLock hold(Lock());
  const bool wasLocked = n->flags & SPRITE_NODE_LOCKED;
  n->flags |= SPRITE_NODE_LOCKED;
  n->charged += static_cast<u32>(bytes > 0xFFFFFFFFu - n->charged ? 0xFFFFFFFFu - n->charged : bytes);
  gCache.charged += bytes;
  while (gCache.charged > gCache.limit) {
    SpriteCacheNode* v = TakeVictim(how);
    if (!v) break;
    if (v == n) ERROR_HALT(__LINE__);
    Lock().Leave();
    FinishVictim(v);
    Lock().Enter();
  }
  if (!wasLocked) n->flags &= ~SPRITE_NODE_LOCKED;
}

// ---- holds ------------------------------------------------------------------------

void Unhold(SpriteCacheNode* n) {
  PlatCritSectLock hold(Lock());
  if (n->holds) --n->holds;
}

// The hold this call took becomes the thread's, until its next call.
void KeepHold(SpriteCacheNode* n) {
  tHeld = n;
  tHeldGeneration = gGeneration.load();
}

// The thread's hold of its last frame ends; the caller holds the lock.
void DropThreadHoldLocked() {
  if (tHeldGeneration == gGeneration.load() && tHeld->holds) --tHeld->holds;
  tHeld = nullptr;
}

void DropThreadHold() {
  if (!tHeld) return;
  PlatCritSectLock hold(Lock());
  DropThreadHoldLocked();
}

// ---- headers ----------------------------------------------------------------------

// Each header cache slot counts the headers it has held and dropped.
u32 gHeaderGeneration[SPRITE_HEADER_ENTRIES];

void DropHeaderName(LRUCacheEntry* entry) {
  ++gHeaderGeneration[entry - gHeaders.entries];
  CelDataHashRemove(gCache.pool, &gNames, static_cast<CelDataHashEntry*>(entry->owner));
}

// Under the lock: the cached header of the name, marked used; null when none.
SpriteHeader* CachedHeader(const char* name) {
  CelDataHashEntry* e = CelDataHashFind(&gNames, name);
  if (!e) return nullptr;
  LRUCacheTouch(&gHeaders, &gHeaders.entries[e->value->cacheSlot]);
  return e->value;
}

void RefuseHeader(SpriteHeader* h, const char* path, const char* why) {
  h->state |= SPRITE_HEADER_FAILED;
  LogPrintf("Unit graphic %s refused: %s", path, why);
}

// A cel file's header: each direction's start is the offset of its first frame.
void ReadCelHeader(const char* path, SpriteHeader* h) {
  HKFILE file = nullptr;
  if (!FileOpen(path, &file) || !file) return RefuseHeader(h, path, "it does not open");
  const u32 size = FileGetSize(file, nullptr);
  u8 head[CEL_HEADER_SIZE];
  u32 got = 0;
  const char* why = nullptr;
  std::vector<u8> table;
  if (size == 0xFFFFFFFF || !FileReadEx(file, head, sizeof(head), &got, nullptr, nullptr, 0) || got != sizeof(head)) {
    why = "its header is short";
  } else {
    h->version = KLoad32(head);
    h->fileFlags = KLoad32(head + 4);
    h->encoding = KLoad32(head + 8);
    h->directions = KLoad32(head + 16);
    h->framesPerDir = KLoad32(head + 20);
    const u64 frames = static_cast<u64>(h->directions) * h->framesPerDir;
    if (h->version != 6 || !(h->fileFlags & CEL_FLAG_OFFSETS) || (h->fileFlags & CEL_FLAG_RAW24) || h->encoding != 0)
      why = "it is not a coded cel file of version 6";
    else if (h->directions == 0 || h->directions > SPRITE_MAX_DIRECTIONS)
      why = "its direction count is 0 or above 32";
    else if (h->framesPerDir == 0 || frames >= kCelMaxFrames)
      why = "its frame count is 0 or directions x frames reach 16384";
    else if (CEL_HEADER_SIZE + frames * 4 > size)
      why = "its frame table passes the end";
    if (!why) {
      table.resize(static_cast<size_t>(frames * 4));
      if (!FileReadEx(file, table.data(), static_cast<u32>(table.size()), &got, nullptr, nullptr, 0) ||
          got != table.size())
        why = "its frame table cannot be read";
    }
  }
  FileClose(file);
  if (why) return RefuseHeader(h, path, why);
  for (u32 d = 0; d < h->directions; ++d) h->offsets[d] = KLoad32(table.data() + 4ull * d * h->framesPerDir);
  h->offsets[h->directions] = size;
  if (h->offsets[0] < CEL_HEADER_SIZE + table.size()) return RefuseHeader(h, path, "its first frame lies inside its header");
  for (u32 d = 0; d < h->directions; ++d)
    if (h->offsets[d] >= h->offsets[d + 1])
      return RefuseHeader(h, path, "its direction offsets do not rise inside the file");
}

bool IsAnimationPath(const char* path) {
  const size_t n = std::strlen(path);
  return n >= 4 && std::strcmp(path + n - 4, ".vcc") == 0;
}

// The graphic's header, copied out, and its base name; false when the
// context names no graphic.
// The header of a name not cached: read from its file (failed when it cannot
// be read) and cached. False when the context has no path.
bool ReadHeader(CelContext* c, const char* name, SpriteHeader* out) {
  char path[SPRITE_PATH_SIZE];
  if (!VqCMPBuildSpritePath(c, name, path)) return false;
  SpriteHeader fresh{};
  if (IsAnimationPath(path)) {
    if (!VqCMPReadVccHeader(path, &fresh)) RefuseHeader(&fresh, path, "it is not a readable animation file");
  } else {
    ReadCelHeader(path, &fresh);
  }
  std::memcpy(fresh.baseName, name, std::strlen(name) + 1);
  PlatCritSectLock hold(Lock());
  if (SpriteHeader* h = CachedHeader(name)) {  // another thread read it meanwhile
    *out = *h;
    return true;
  }
  LRUCacheEntry* entry = LRUCacheAlloc(&gHeaders, SPRITE_HEADER_CHARGE, nullptr);
  auto* h = static_cast<SpriteHeader*>(entry->data);
  *h = fresh;
  h->cacheSlot = static_cast<u32>(entry - gHeaders.entries);
  ++gHeaderGeneration[h->cacheSlot];
  CelDataHashEntry* named = CelDataHashInsert(gCache.pool, &gNames, h, name);
  if (!named) ERROR_HALT(__LINE__);
  entry->owner = named;
  *out = *h;
  return true;
}

// The base name a context's graphic goes by; false when it has none the
// header cache can hold.
bool BaseName(CelContext* c, char* name) {
  return VqCMPBuildSpriteName(c, name) && std::strlen(name) < SPRITE_NAME_SIZE;
}

bool FindHeader(CelContext* c, SpriteHeader* out, char* name) {
  if (!BaseName(c, name)) return false;
  {
    PlatCritSectLock hold(Lock());
    if (SpriteHeader* h = CachedHeader(name)) {
      *out = *h;
      return true;
    }
  }
  return ReadHeader(c, name, out);
}

// ---- recent hits -------------------------------------------------------------------
// Players, monsters and objects found before are found again without their
// base name's hash and the group's search: a hit remembers the node, the
// header's slot and the frame, and holds while neither has been given up.

struct HitKey {
  u32 words[8];
  bool operator==(const HitKey& o) const { return std::memcmp(words, o.words, sizeof(words)) == 0; }
};

struct Hit {
  HitKey key;
  SpriteCacheNode* node;
  CelFrame* frame;
  u32 nodeGeneration;
  u32 headerGeneration;
  u32 headerSlot;
  u32 framesPerDir : 16;
  u32 celFlags : 1;   // what the base name sets
  u32 ahead : 1;      // its fetch ahead found a group there (the way's Ahead)
  u32 direction : 8;  // the context's nDirection afterwards
};
static_assert(sizeof(Hit) == 64);  // one cache line a way

// The group a remembered fetch ahead found there, beside its way.
struct Ahead {
  SpriteCacheNode* node;
  u32 generation;
};

constexpr u32 kHitSets = 2048;  // of two ways each
alignas(64) Hit gHits[2 * kHitSets];
Ahead gAhead[2 * kHitSets];

bool Hittable(const CelContext* c) {
  const CelUnitInfo& u = c->tUnitInfo;
  return u.eUnitType <= UNIT_OBJECT && u.nMode < 256 && c->nDirection < 256;
}

HitKey KeyOf(const CelContext* c) {
  const CelUnitInfo& u = c->tUnitInfo;
  const u32 packed = u.eUnitType | u.nMode << 8 | c->nDirection << 16 | (c->dwCelFlags & 2u) << 23 |
                     (u.bUnitFlags & 0xEu) << 24 | VqCMPGetCompressedData() << 28;
  return HitKey{{packed, u.dwUnitToken, u.dwComponentToken, u.dwStyleToken, u.dwModeToken, u.dwWClassToken,
                 u.nClassId, c->nFrame}};
}

Hit* SetOf(const HitKey& k) {
  const u32* w = k.words;
  const u32 x = (w[1] + w[2] * 3 + w[3] * 5 + w[4] * 7 + w[5] * 11) * 0x9E3779B1u ^
                (w[0] + w[6] * 13 + w[7] * 17) * 0x85EBCA77u;
  return &gHits[2 * ((x ^ (x >> 16)) & (kHitSets - 1))];
}

bool Fresh(const Hit& h) {
  if (!h.node || h.node->generation != h.nodeGeneration || gHeaderGeneration[h.headerSlot] != h.headerGeneration)
    return false;
  const Ahead& a = gAhead[&h - gHits];
  return !h.ahead || a.node->generation == a.generation;
}

// Under the lock: the remembered frame of the context, its node touched and
// held, its header marked used; null when it is not remembered or stale.
SpriteCacheNode* FindHit(CelContext* c, const HitKey& key) {
  Hit* set = SetOf(key);
  Hit* hit = set[0].key == key ? &set[0] : (set[1].key == key ? &set[1] : nullptr);
  // A record that gave out a frame has its index and never fails afterwards.
  if (!hit || !Fresh(*hit)) return nullptr;
  LRUCacheTouch(&gHeaders, &gHeaders.entries[hit->headerSlot]);
  Touch(hit->node);
  ++hit->node->holds;
  c->pFrame = hit->frame;
  c->nFramesPerDir = hit->framesPerDir;
  c->dwCelFlags |= hit->celFlags;
  c->nDirection = hit->direction;
  return hit->node;
}

// Under the lock, with the node held: ahead is the group the fetch ahead found
// there (its generation read under the same lock), or null.
void RememberHit(const HitKey& key, const CelContext* c, SpriteCacheNode* node, const SpriteHeader& h,
                 SpriteCacheNode* ahead = nullptr, u32 aheadGeneration = 0) {
  if (c->nFramesPerDir >= (1u << 16) || c->nDirection >= 256) return;
  // The header may have left its slot while the lock was let go.
  const CelDataHashEntry* named = CelDataHashFind(&gNames, h.baseName);
  if (!named || named->value->cacheSlot != h.cacheSlot) return;
  Hit* set = SetOf(key);
  Hit* way = (set[0].key == key || !Fresh(set[0])) ? &set[0] : &set[1];
  *way = Hit{key,        node, c->pFrame, node->generation, gHeaderGeneration[h.cacheSlot], h.cacheSlot,
             c->nFramesPerDir, c->dwCelFlags & 1u, ahead != nullptr, c->nDirection};
  gAhead[way - gHits] = Ahead{ahead, aheadGeneration};
}

// ---- frames -----------------------------------------------------------------------

void FailRecord(SpriteRecord* r, const char* why, u32 a, u32 b) {
  r->state |= SPRITE_RECORD_FAILED;
  LogPrintf("Unit graphic %s refused: %s (direction %u, %u)", r->path[0] ? r->path : r->baseName, why, a, b);
}

// Under the lock: walks the group's frames once, each inside the loaded bytes,
// coded, unflipped and at most 256 on a side, each direction starting where
// the frames before it end.
void BuildIndex(SpriteRecord* r, u8* bytes, u32 size) {
  if (!bytes) return FailRecord(r, "its bytes could not be read", r->firstDirection, r->groupSize);
  if (r->state & SPRITE_RECORD_DECODING) return FailRecord(r, "it was never decoded", r->firstDirection, r->groupSize);
  const u32 frames = r->framesPerDir;
  const u64 count = static_cast<u64>(r->groupSize) * frames;
  auto* index = static_cast<SpriteFrame*>(MEM_POOL_ALLOC_ZERO(gCache.pool, static_cast<u32>(count * sizeof(SpriteFrame))));
  u64 at = 0;
  for (u32 k = 0; k < r->groupSize; ++k) {
    const u32 d = r->firstDirection + k;
    if (r->offsets[d] < 0 || static_cast<u64>(r->offsets[d]) != at) {
      MEM_POOL_FREE(gCache.pool, index);
      return FailRecord(r, "a direction does not start where the frames before it end", d, 0);
    }
    for (u32 f = 0; f < frames; ++f) {
      const char* fault = at + CEL_FRAME_HEADER_SIZE > size ? "a frame passes the group's bytes" : nullptr;
      u8* h = bytes + at;
      if (!fault && (KLoad32(h) != 0 || KLoad32(h + 4) > kMaxSide || KLoad32(h + 8) > kMaxSide))
        fault = "a frame is flipped or above 256 on a side";
      if (!fault) fault = VqCMPCelFrameFault(h, size - at, 0);
      if (fault) {
        MEM_POOL_FREE(gCache.pool, index);
        return FailRecord(r, fault, d, f);
      }
      SpriteFrame& s = index[k * frames + f];
      std::memcpy(s.frame.header, h, CEL_FRAME_HEADER_SIZE);
      s.frame.pixels = h + CEL_FRAME_HEADER_SIZE;
      s.frame.slot = &s.slot;
      s.frame.owned = nullptr;
      at += CEL_FRAME_HEADER_SIZE + static_cast<u64>(KLoad32(h + 28)) + CEL_FRAME_TRAILER + KLoad32(h + 20);
    }
  }
  r->frameIndex = index;
}

// Under the lock: the context's frame in a record with a built index.
CelFrame* LookUp(CelContext* c, SpriteRecord* r) {
  c->nFramesPerDir = r->framesPerDir;
  if (!r->frameIndex || c->nFrame >= r->framesPerDir) return nullptr;
  u32 d;
  switch (c->tUnitInfo.eUnitType) {
    case UNIT_OBJECT: d = 0; break;
    case UNIT_ITEM: d = c->nDirection; break;
    default: d = VqCMPMapDirection(c->nDirection & 63, r->fileDirections); break;
  }
  if (d < r->firstDirection || d >= r->firstDirection + r->groupSize || r->offsets[d] < 0) return nullptr;
  return &r->frameIndex[(d - r->firstDirection) * r->framesPerDir + c->nFrame].frame;
}

// The context's frame into pFrame, building the record's index first (which
// waits for its load); the caller holds the record's node.
u32 FindFrame(CelContext* c, SpriteRecord* r) {
  std::unique_lock<PlatCritSect> hold(Lock());
  // One thread waits for the load and builds the index; the others wait for it.
  while (r->waiting) LoadArrived().wait(hold);
  if (!r->frameIndex && !(r->state & SPRITE_RECORD_FAILED) && r->load) {
    AsyncData* load = r->load;
    r->waiting = 1;
    hold.unlock();
    u8* bytes = static_cast<u8*>(AsyncDataGetBuffer(load));
    const u32 size = AsyncDataGetBufferSize(load);
    hold.lock();
    r->waiting = 0;
    LoadArrived().notify_all();
    if (!r->frameIndex && !(r->state & SPRITE_RECORD_FAILED)) BuildIndex(r, bytes, size);
  }
  if (r->state & SPRITE_RECORD_FAILED) return 0;
  c->pFrame = LookUp(c, r);
  return c->pFrame ? 1 : 0;
}

// ---- loads ------------------------------------------------------------------------

// Runs when an animation group's bytes have arrived (on the reader's thread
// for a background load): decodes them with the node locked against eviction.
void DecodeLanded(void* buffer, u32 size, AsyncDataCompletion* block) {
  auto* r = reinterpret_cast<SpriteRecord*>(block->user[0]);
  SpriteHeader h{};
  char path[SPRITE_PATH_SIZE];
  u32 first, count;
  {
    PlatCritSectLock hold(Lock());
    if (r->state & SPRITE_RECORD_ABANDONED) return;
    r->node->flags |= SPRITE_NODE_LOCKED;
    first = r->firstDirection;
    count = r->groupSize;
    h.directions = r->fileDirections;
    h.framesPerDir = r->framesPerDir;
    for (u32 d = first; d <= first + count; ++d) h.offsets[d] = static_cast<u32>(r->offsets[d]);
    std::memcpy(path, r->path, sizeof(path));
  }
  i32 offsets[SPRITE_MAX_DIRECTIONS + 1];
  u32 total = 0;
  void* out = VqCMPDecodeSprite(static_cast<const u8*>(buffer), gCache.pool, size, &h, offsets, first, count, &total, path);
  {
    PlatCritSectLock hold(Lock());
    r->state &= ~SPRITE_RECORD_DECODING;
    if (out) {
      for (u32 d = first; d < first + count; ++d) r->offsets[d] = offsets[d];
      r->offsets[first + count] = static_cast<i32>(total);
    } else {
      r->state |= SPRITE_RECORD_FAILED;
      if (SpriteHeader* header = CachedHeader(r->baseName)) {
        header->state |= SPRITE_HEADER_FAILED;
        ++gHeaderGeneration[header->cacheSlot];  // its remembered hits look groups up anew
      }
    }
  }
  if (out) {
    block->replacementBuffer = out;
    block->replacementSize = total;
    Resize(r->node, total, Evict::ListAOnly);
  }
  PlatCritSectLock hold(Lock());
  r->node->flags &= ~SPRITE_NODE_LOCKED;
}

// Loads the context's group into a new record: at once (then the frame into
// pFrame when frame is set) or in the background.
u32 LoadGroup(CelContext* c, const SpriteHeader& h, const char* path, bool async, bool frame) {
  const u32 type = c->tUnitInfo.eUnitType;
  const bool headerFailed = h.state & SPRITE_HEADER_FAILED;
  u32 g = 0;
  const u32 group = GfxHashDirectionGroup(c, &h, &g);
  u32 first = 0, end = 0;
  if (!headerFailed) {
    if (async && type != UNIT_PLAYER && type != UNIT_MONSTER) ERROR_HALT(__LINE__);
    if (async && type == UNIT_MONSTER && g == 1 && h.directions != 1) return 0;
    first = type == UNIT_OBJECT ? 0 : group * g;
    end = first + ((type == UNIT_PLAYER || (type == UNIT_MONSTER && g > 1)) ? g : 1);
    if (end > h.directions) end = h.directions;
  }
  SpriteCacheNode* n = AllocNode(SPRITE_RECORD_CHARGE, async);
  if (!n) return 0;
  SpriteRecord* r = RecordOf(n);
  {
    PlatCritSectLock hold(Lock());
    r->unitType = type;
    const u32 tokens[5] = {c->tUnitInfo.dwUnitToken, c->tUnitInfo.dwComponentToken, c->tUnitInfo.dwStyleToken,
                           c->tUnitInfo.dwModeToken, c->tUnitInfo.dwWClassToken};
    std::memcpy(r->tokens, tokens, sizeof(tokens));
    r->node = n;
    for (i32& o : r->offsets) o = -1;
    std::memcpy(r->baseName, h.baseName, sizeof(r->baseName));
    std::strncpy(r->path, path, sizeof(r->path) - 1);
    if (!headerFailed) {
      r->mode = c->tUnitInfo.nMode;
      r->classId = c->tUnitInfo.nClassId;
      r->fileDirections = h.directions;
      r->framesPerDir = h.framesPerDir;
      r->firstDirection = first;
      if (first >= end) {
        FailRecord(r, "its file direction lies outside the file's directions", first, h.directions);
      } else {
        r->groupSize = end - first;
        for (u32 d = first; d <= end; ++d) r->offsets[d] = static_cast<i32>(h.offsets[d] - h.offsets[first]);
        r->animation = (h.state & SPRITE_HEADER_ANIMATION) ? 1 : 0;
        if (r->animation) r->state |= SPRITE_RECORD_DECODING;
      }
    }
    n->data = GfxHashInsert(gCache.pool, &gRecords, r, c, &h);
    n->data->user = n;
  }
  bool failed;
  {
    PlatCritSectLock hold(Lock());
    failed = r->state & SPRITE_RECORD_FAILED;
  }
  if (!headerFailed && !failed) {
    AsyncDataCompletion decode{};
    decode.function = DecodeLanded;
    decode.user[0] = reinterpret_cast<std::uintptr_t>(r);
    const u32 bytes = h.offsets[end] - h.offsets[first];
    AsyncData* load = AsyncDataLoadFile(gCache.pool, path, async, h.offsets[first], static_cast<i32>(bytes), nullptr,
                                        r->animation ? &decode : nullptr, kLoadPriority, __FILE__, __LINE__);
    if (!load && async) {
      DropNode(n);
      return 0;
    }
    {
      PlatCritSectLock hold(Lock());
      r->load = load;
      if (!load) FailRecord(r, "its directions could not be read", first, end);
    }
    if (load) Resize(n, bytes, Evict::PreferOlder);
  }
  {
    PlatCritSectLock hold(Lock());
    if (headerFailed) r->state |= SPRITE_RECORD_FAILED;
    failed = r->state & SPRITE_RECORD_FAILED;
    if (async && !failed) r->state |= SPRITE_RECORD_ASYNC;
  }
  if (failed || async || !frame) {
    Unhold(n);
    return failed ? 0 : 1;
  }
  if (!FindFrame(c, r)) {
    Unhold(n);
    return 0;
  }
  KeepHold(n);
  return 1;
}

// Shows a direction of the first group in place of one whose group has not arrived.
void FallBack(CelContext* c, const SpriteHeader& h, u32 g) {
  const u32 n = h.directions;
  const u32 linear = ((c->nDirection & 63) * n) / 64;
  const u32 substitute = VqCMPDirectionFallback(linear, n, g, (c->tUnitInfo.bUnitFlags >> 2) & 1);
  c->nDirection = n <= 1 ? 1 : substitute * 64 / n;
}

// Fetches the graphic's second group after its first was loaded or used.
// True when nothing was to be fetched: not allowed, or the group is there
// already (then its node and generation into ahead).
bool Preload(CelContext* c, const SpriteHeader& h, u32 i, u32 g, u32 async, SpriteCacheNode** ahead,
             u32* aheadGeneration) {
  const CelUnitInfo& u = c->tUnitInfo;
  if (i != 0 || g <= 1 || (h.state & (SPRITE_HEADER_FAILED | SPRITE_HEADER_NO_PRELOAD))) return true;
  if (u.eUnitType == UNIT_PLAYER && (!(u.bUnitFlags & 8) || u.nMode == 0 || u.nMode == 17 || VqCMPIsLowMemory()))
    return true;
  c->nDirection = h.directions <= 1 ? 1 : (g == 8 ? 64 / h.directions : 0);
  {
    PlatCritSectLock hold(Lock());
    u32 next = 0, size = 0;
    if (GfxHashEntry* e = GfxHashFind(&gRecords, c, &next, &size, &h)) {
      *ahead = e->record->node;
      *aheadGeneration = e->record->node->generation;
      return true;
    }
    if (next != 1 || size <= 1) {
      if (SpriteHeader* cached = CachedHeader(h.baseName)) cached->state |= SPRITE_HEADER_NO_PRELOAD;
      LogPrintf("Unit graphic %s: its second group is group %u of %u directions and is not fetched ahead",
                h.baseName, next, size);
      return false;
    }
  }
  char path[SPRITE_PATH_SIZE];
  if (VqCMPBuildSpritePath(c, h.baseName, path)) LoadGroup(c, h, path, async != 0, false);
  return false;
}

// The fetch ahead after a use of the context's group; a use that needed
// nothing fetched is remembered as a hit (the node is the thread's hold).
void PreloadAndRemember(CelContext* c, const SpriteHeader& h, u32 i, u32 g, u32 async, bool hittable,
                        const HitKey& key, SpriteCacheNode* node) {
  SpriteCacheNode* ahead = nullptr;
  u32 aheadGeneration = 0;
  if (!Preload(c, h, i, g, async, &ahead, &aheadGeneration) || !hittable) return;
  PlatCritSectLock hold(Lock());
  if (node && node == tHeld) RememberHit(key, c, node, h, ahead, aheadGeneration);
}

// Frees the loads still under way (of list B alone, or of every record).
void CancelUnfinished(bool listBOnly) {
  std::vector<AsyncData*> loads;
  {
    PlatCritSectLock hold(Lock());
    if (!Running()) return;
    for (SpriteCacheList* l : {&gCache.b, &gCache.a}) {
      if (listBOnly && l == &gCache.a) continue;
      for (SpriteCacheNode* n = l->head; n; n = n->next) {
        SpriteRecord* r = RecordOf(n);
        if (!r->waiting && Unfinished(r->load)) {
          loads.push_back(r->load);
          r->load = nullptr;
          r->state |= SPRITE_RECORD_ABANDONED;
        }
      }
    }
  }
  for (AsyncData* load : loads) AsyncDataFree(load);
}

// Empties the cache (every hold void) and returns its nodes to the pool.
void Destroy() {
  CancelUnfinished(false);
  PlatCritSectLock hold(Lock());
  ++gGeneration;
  for (u32 i = 0; i < SPRITE_CACHE_NODES; ++i) gCache.nodes[i].holds = 0;
  while (EvictOne(Evict::PreferOlder)) {
  }
  MEM_POOL_FREE(gCache.pool, gCache.nodes);
  gCache.nodes = nullptr;
  gCache.release = nullptr;
}

void ReleaseEntry(GfxHashEntry* entry) { GfxHashRelease(gCache.pool, entry); }

// Pending: a background request that has neither failed nor finished.
template <typename Match>
u32 CountPending(Match match) {
  PlatCritSectLock hold(Lock());
  if (!Running()) return 0;
  u32 n = 0;
  for (SpriteCacheNode* node = gCache.b.head; node; node = node->next) {
    const SpriteRecord* r = RecordOf(node);
    if (!(r->state & SPRITE_RECORD_FAILED) && Pending(r) && match(r)) ++n;
  }
  return n;
}

}  // namespace

void VqCMPSpriteCacheStart(PoolSystem* pool, u32 spriteLimit, u32 headerCapacity) {
  if (Running()) Destroy();
  PlatCritSectLock hold(Lock());
  if (gHeaders.entries) LRUCacheFlush(&gHeaders);
  CelDataHashInit(&gNames);
  LRUCacheInit(&gHeaders, pool, headerCapacity, DropHeaderName, SPRITE_HEADER_ENTRIES);
  GfxHashInit(&gRecords);
  gReadingCount = 0;
  std::memset(static_cast<void*>(gHits), 0, sizeof(gHits));
  std::memset(static_cast<void*>(gAhead), 0, sizeof(gAhead));
  gCache = SpriteCache{};
  gCache.pool = pool;
  gCache.limit = spriteLimit;
  gCache.nodes = static_cast<SpriteCacheNode*>(MEM_POOL_ALLOC_ZERO(pool, SPRITE_CACHE_NODES * sizeof(SpriteCacheNode)));
  for (u32 i = 0; i < SPRITE_CACHE_NODES; ++i) Append(gCache.free, &gCache.nodes[i]);
  gCache.release = ReleaseEntry;
}

void VqCMPSpriteCacheStop(u32 release) {
  CancelUnfinished(false);
  if (release) {
    if (Running()) Destroy();
    PlatCritSectLock hold(Lock());
    if (gHeaders.entries) LRUCacheFlush(&gHeaders);
  }
  PlatCritSectLock hold(Lock());
  ++gGeneration;
  gCache = SpriteCache{};
  gHeaders = LRUCache{};
  CelDataHashInit(&gNames);
  GfxHashInit(&gRecords);
}

u32 VqCMPSpriteLoadUnit(CelContext* c, u32 queryOnly, u32 preloadAsync) {
  if (!c) return 0;
  c->pFrame = nullptr;
  const bool hittable = !queryOnly && Hittable(c);
  const HitKey key = hittable ? KeyOf(c) : HitKey{};
  // A hit takes the lock once: header, record, frame.
  std::unique_lock<PlatCritSect> hold(Lock());
  if (tHeld) DropThreadHoldLocked();
  if (!Running()) return 0;
  if (hittable) {
    if (SpriteCacheNode* n = FindHit(c, key)) {
      KeepHold(n);
      return 1;
    }
  }
  const u32 asked = c->nDirection;
  char name[SPRITE_PATH_SIZE];
  if (!BaseName(c, name)) return 0;
  SpriteHeader h;
  if (SpriteHeader* cached = CachedHeader(name)) {
    h = *cached;
  } else {
    hold.unlock();
    if (!ReadHeader(c, name, &h)) return 0;
    hold.lock();
  }
  u32 i = 0, g = 0;
  GfxHashEntry* e = GfxHashFind(&gRecords, c, &i, &g, &h);
  if (g > 1 && i > 0) {
    // Outside the first group: its own group if it has arrived, else a
    // substitute direction of the first group.
    if (e && !e->record->load) return 0;
    if (!e || !Arrived(e->record)) {
      e = nullptr;
      if (!(h.state & SPRITE_HEADER_FAILED)) {
        FallBack(c, h, g);
        e = GfxHashFind(&gRecords, c, &i, &g, &h);
      }
    }
  }
  if (e) {
    SpriteRecord* r = e->record;
    if ((r->state & SPRITE_RECORD_FAILED) || !r->load) return 0;
    if (queryOnly) return Arrived(r) ? 1 : 0;
    Touch(r->node);
    ++r->node->holds;
    if (r->frameIndex) {
      c->pFrame = LookUp(c, r);
    } else {
      hold.unlock();
      FindFrame(c, r);
      hold.lock();
    }
    if (!c->pFrame) {
      --r->node->holds;
      return 0;
    }
    KeepHold(r->node);
    // A substitute is found anew each time; a group that fetches ahead is
    // remembered once there was nothing to fetch.
    const bool remember = hittable && c->nDirection == asked;
    if (remember && !(i == 0 && g > 1)) RememberHit(key, c, r->node, h);
    SpriteCacheNode* const node = r->node;
    hold.unlock();
    PreloadAndRemember(c, h, i, g, preloadAsync, remember && i == 0 && g > 1, key, node);
    return 1;
  }
  if (queryOnly) return 0;
  hold.unlock();
  char path[SPRITE_PATH_SIZE];
  if (!VqCMPBuildSpritePath(c, name, path)) return 0;
  if (!LoadGroup(c, h, path, false, true)) return 0;
  const bool remember = hittable && c->nDirection == asked;
  if (remember && !(i == 0 && g > 1)) {
    hold.lock();
    RememberHit(key, c, tHeld, h);
    hold.unlock();
  }
  PreloadAndRemember(c, h, i, g, preloadAsync, remember && i == 0 && g > 1, key, tHeld);
  return 1;
}

u32 VqCMPLoadCelContext(CelContext* context, u32 queryOnly, u32 preloadAsync) {
  if (!context) return 0;
  context->pFrame = nullptr;
  if (context->hCel) {
    context->pFrame = VqCMPCelGetFrame(context);
    context->nFramesPerDir = context->hCel->framesPerDir;
    return 1;
  }
  return VqCMPSpriteLoadUnit(context, queryOnly, preloadAsync);
}

u32 VqCMPRequestCelContext(CelContext* c) {
  if (!c) ERROR_HALT(__LINE__);
  if (c->hCel) {
    c->pFrame = VqCMPCelGetFrame(c);
    return 1;
  }
  DropThreadHold();
  if (!Running()) return 0;
  SpriteHeader h;
  char name[SPRITE_PATH_SIZE];
  if (!FindHeader(c, &h, name)) return 0;
  {
    PlatCritSectLock hold(Lock());
    u32 i = 0, g = 0;
    GfxHashEntry* e = GfxHashFind(&gRecords, c, &i, &g, &h);
    // Outside the first group, the first group is what is asked for: it
    // stands in until the wanted one is drawn.
    if (!e && g > 1 && i > 0 && !(h.state & SPRITE_HEADER_FAILED)) {
      FallBack(c, h, g);
      e = GfxHashFind(&gRecords, c, &i, &g, &h);
    }
    if (e) {
      if (e->record->state & SPRITE_RECORD_FAILED) c->dwCelFlags |= 4;
      return 1;
    }
  }
  char path[SPRITE_PATH_SIZE];
  if (!VqCMPBuildSpritePath(c, name, path)) return 0;
  return LoadGroup(c, h, path, true, false);
}

u32 VqCMPCountPendingLoads() {
  return CountPending([](const SpriteRecord*) { return true; });
}

u32 VqCMPIsLoadPending(u32 unitType, u32 mode, u32 classId) {
  return CountPending([&](const SpriteRecord* r) {
           return r->unitType == unitType && r->mode == mode && r->classId == classId;
         }) != 0;
}

void VqCMPCancelPendingLoads() { CancelUnfinished(true); }

u32 VqCMPGetSpriteCacheUsed() {
  PlatCritSectLock hold(Lock());
  return gCache.charged > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(gCache.charged);
}

u32 VqCMPGetSpriteCacheLimit() { return gCache.limit; }

u32 VqCMPGetHeaderCacheUsed() {
  PlatCritSectLock hold(Lock());
  return gHeaders.bytesUsed;
}

u32 VqCMPGetHeaderCacheLimit() { return gHeaders.byteLimit; }

u32 VqCMPDirectionFallback(u32 a, u32 n, u32 groupSize, u32 second) {
  if (a >= n) ERROR_HALT(__LINE__);
  static const u8 eight[2][8] = {{1, 1, 3, 3, 5, 5, 7, 7}, {3, 3, 5, 5, 7, 7, 1, 1}};
  static const u8 sixteen[2][16] = {{0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14},
                                    {2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14, 0, 0}};
  if (n == 8 && groupSize == 4) return eight[second ? 1 : 0][a];
  if (n == 16 && groupSize == 8) return sixteen[second ? 1 : 0][a];
  return 0;
}
