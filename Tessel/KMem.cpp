// The core heaps. Each caller (name and line) hashes to a heap id; a heap is a
// reserved range committed page by page and carved into blocks with an 8-byte
// header. Records and blocks hold offsets and a 16-bit heap key, which indexes
// a table of heap records, so nothing depends on the width of an address.
//
// Blocks are multiples of 16 bytes and start 8 bytes before a 16-byte
// boundary, so every data pointer is 16-byte aligned.
//
// A heap's whole range is made usable when it is reserved; "committed" is the
// count the heap reports and grows page by page as blocks are carved, while
// the system hands out pages only as they are touched. Released 64 KB ranges
// wait in a small cache for the next heap, so a call site whose heap empties
// and returns costs no system calls. No bucket lock is held across a system
// call or a fill: records and large blocks' pages are made before the lock is
// taken and given back after it is dropped.
//
// In the address-sanitizer builds this file is compiled without the
// sanitizer's checks and tells it instead which bytes are a caller's: every
// byte of a heap but the data of live blocks (headers, guard words, slack,
// free blocks, the uncarved rest) is poisoned, so a write past a block or a
// read of a freed one is reported where it happens.
#include "Tessel/KMem.h"

#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "Platform/PlatDebug.h"
#include "Platform/PlatSanitizer.h"
#include "Platform/PlatError.h"
#include "Platform/PlatProcess.h"
#include "Platform/PlatRegistry.h"
#include "Platform/PlatVirtualMem.h"
#include "Tessel/KCoreOptions.h"
#include "Tessel/KErr.h"
#include "Tessel/KReg.h"
#include "Tessel/KStr.h"

#if defined(PLAT_ASAN) || defined(VQ_HEAP_POISON)
#define KMEM_LSAN_ROOTS 1
#endif
#if defined(VQ_SANITIZED) || defined(KMEM_LSAN_ROOTS) || defined(PLAT_TSAN)
#define KMEM_SANITIZER_RUNTIME 1
#endif
#ifdef KMEM_LSAN_ROOTS
#include <sanitizer/lsan_interface.h>
#endif
#ifdef VQ_HEAP_POISON
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr u16 kSignature = 0x6F6D;  // "mo"
constexpr u16 kGuardWord = 0x12B1;
constexpr u32 kBucketCount = 256;
constexpr u32 kListCount = 9;
constexpr u32 kAlign = 16;
constexpr u32 kHeader = 8;
constexpr u32 kMinFreeBlock = 16;
constexpr u32 kMaxBlockSize = 65520;  // the largest multiple of 16 a 16-bit size holds
constexpr u32 kLargeAbove = 65159;    // larger requests get pages of their own
constexpr u32 kHeapReserve = 65536;
constexpr u32 kFirstCommit = 4096;
constexpr u32 kCommitStep = 4096;
constexpr u32 kMaxExplicitCommit = 65536;
constexpr u32 kReserveCap = 0x10000000;
constexpr u32 kMaxStoredName = 259;
constexpr u32 kMaxRequest = 0x7FFFFFFF;
constexpr u32 kFirstExplicitId = 0x80000000;
constexpr u32 kKeyCount = 65536;
constexpr u32 kCachedRanges = 16;  // released 64 KB ranges kept for new heaps
constexpr u8 kFillNew = 0xEE;
constexpr u8 kFillFreed = 0xDD;

// KMemSetDebugFlags bits, kept as they are.
constexpr u32 kOptDebug = KMEM_DEBUG_GUARD;
constexpr u32 kOptShow = KMEM_DEBUG_SHOW;
constexpr u32 kOptProtect = KMEM_DEBUG_PROTECT;
constexpr u32 kOptFill = KMEM_DEBUG_FILL;

enum : u8 {
  BF_GUARD = 0x01,       // a guard word follows the data
  BF_FREE = 0x02,        // the block is free
  BF_LARGE = 0x04,       // the block holds a LargeRef to data in pages of its own
  BF_LARGE_DATA = 0x08,  // header in front of large data: a LargeHdr leads back to the block
  BF_PREV_FREE = 0x10,   // the block in front is free (a hint for the merge counter)
  BF_C_HEAP = 0x20,      // a block of the C heap (key 0)
  BF_NO_LEAK = 0x40,     // never reported as leaked
  BF_KEEP = 0x80,        // keeps its heap alive through destruction
};

struct BlockHdr {
  u16 size;  // the whole block: header, data, guard and slack
  u8 slack;
  u8 flags;
  u16 key;
  u16 signature;
};
static_assert(sizeof(BlockHdr) == kHeader);

// In front of a large block's data.
struct LargeHdr {
  u32 requested;
  u32 blockOffset;  // of the heap block, from its heap record
  BlockHdr hdr;     // size (requested + 65535) >> 16, flags BF_LARGE | BF_LARGE_DATA
};
static_assert(sizeof(LargeHdr) == 16);

// What a large block's heap block holds.
struct LargeRef {
  u8* data;
  u32 regionSize;
  u32 unused;
};
static_assert(sizeof(LargeRef) == 16);

// In front of a C-heap block's data.
struct CHeapHdr {
  u32 requested;
  u32 baseOffset;  // from the malloc'd base to the data
  BlockHdr hdr;    // key 0, flags BF_C_HEAP
};
static_assert(sizeof(CHeapHdr) == 16);

// At the start of each heap's reserved range; the caller's name follows it.
struct HeapRec {
  HeapRec* next;
  u32 id;
  u32 bucket;
  u32 signature;  // the heap key in the low half, 0x6F6D in the high half
  u32 current;    // 1 while this record takes the id's new blocks
  u32 blockCount;
  u32 bytesInUse;
  u32 firstBlock;  // offsets from the record
  u32 top;
  u32 mergeHint;
  u32 commitStep;
  u32 committed;  // as reported; the whole reserve is usable
  u32 reserved;
  u32 largeBytes;
  u32 freeLists[kListCount];
  u32 topPrevFree;  // the block right below the top is free
  i32 line;
};
constexpr u32 kNameOffset = sizeof(HeapRec);

// A lock held for a handful of instructions; never held across a call out.
class SpinLock {
 public:
  void lock() {
    for (int spins = 0; m_locked.exchange(true, std::memory_order_acquire);) {
      while (m_locked.load(std::memory_order_relaxed)) {
        if (++spins > 64) std::this_thread::yield();
      }
    }
  }
  void unlock() { m_locked.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_locked{false};
};

struct Bucket {
  SpinLock lock;
  HeapRec* head = nullptr;
  std::atomic<bool> releasePending{false};
};

// All of this is constant-initialised and trivially destroyed, so the heaps
// work before static constructors run and after static destructors.
Bucket gBuckets[kBucketCount];
std::atomic<HeapRec*> gKeyTable[kKeyCount];
SpinLock gKeyLock;
u16 gFreeKeys[kKeyCount];
u32 gFreeKeyCount = 0;
u32 gNextKey = 1;  // key 0 marks C-heap blocks

SpinLock gCacheLock;
void* gCachedRange[kCachedRanges];
u32 gCachedCount = 0;

SpinLock gExplicitIdLock;
u32 gLastExplicitId = 0x7FFFFFFF;

std::atomic<u32> gOptions{0};
std::atomic<HeapRec*> gLastEmptied{nullptr};
std::atomic<bool> gMemoOff{false};

enum : u32 { kNotStarted, kStarting, kStarted, kStopping, kFinished };
std::atomic<u32> gState{kNotStarted};
// Set when the heaps started before the registry store could be read (during
// static start-up); the store reads them as soon as it is ready.
std::atomic<bool> gOptionsPending{false};
bool gEverStarted = false;  // under gInitMutex
std::mutex gInitMutex;
bool gExitRegistered = false;
thread_local bool tStarting = false;

// The caller-hash memo, one per thread.
struct Memo {
  const char* name = nullptr;
  i32 line = 0;
  u32 first4 = 0;
  u32 id = 0;
};
thread_local Memo tMemo;

// ---- small helpers ----

inline u32 AlignUp(u32 v, u32 a) { return static_cast<u32>((static_cast<u64>(v) + a - 1) / a * a); }
inline u8* Base(HeapRec* r) { return reinterpret_cast<u8*>(r); }
inline char* NameOf(HeapRec* r) { return reinterpret_cast<char*>(r) + kNameOffset; }
inline BlockHdr* HdrAt(HeapRec* r, u32 off) { return reinterpret_cast<BlockHdr*>(Base(r) + off); }
inline u8* DataOf(BlockHdr* b) { return reinterpret_cast<u8*>(b) + kHeader; }
inline u16 KeyOf(const HeapRec* r) { return static_cast<u16>(r->signature & 0xFFFF); }
inline u32 ListOf(u32 size) { return size / 32 < 8 ? size / 32 : 8; }
inline LargeRef* RefOf(BlockHdr* b) { return reinterpret_cast<LargeRef*>(DataOf(b)); }
inline LargeHdr* LargeOf(u8* data) { return reinterpret_cast<LargeHdr*>(data - sizeof(LargeHdr)); }

// What the address sanitizer may let callers touch (no-ops elsewhere).
#ifdef VQ_HEAP_POISON
inline void Poison(const void* p, std::size_t n) {
  if (n) __asan_poison_memory_region(p, n);
}
inline void Unpoison(const void* p, std::size_t n) {
  if (n) __asan_unpoison_memory_region(p, n);
}
#else
inline void Poison(const void*, std::size_t) {}
inline void Unpoison(const void*, std::size_t) {}
#endif

// Bytes the sanitizer keeps poisoned are read and written with plain loads
// and stores, never through the C library's routines, which it checks.
inline u32 Load32(const u8* p) {
  return static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
         static_cast<u32>(p[3]) << 24;
}
inline void Store32(u8* p, u32 v) {
  p[0] = static_cast<u8>(v);
  p[1] = static_cast<u8>(v >> 8);
  p[2] = static_cast<u8>(v >> 16);
  p[3] = static_cast<u8>(v >> 24);
}

// Free blocks chain through the first word of their data.
inline u32 NextFree(HeapRec* r, u32 off) { return Load32(Base(r) + off + kHeader); }
inline void SetNextFree(HeapRec* r, u32 off, u32 next) { Store32(Base(r) + off + kHeader, next); }

inline u32 GuardBytes(const BlockHdr* b) { return (b->flags & BF_GUARD) ? 2 : 0; }

// Data size of a block that is not large.
inline u32 SmallDataSize(const BlockHdr* b) { return b->size - kHeader - b->slack - GuardBytes(b); }

u32 RequestedSize(BlockHdr* b) {
  if (b->flags & BF_LARGE) {
    LargeRef* ref = RefOf(b);
    return ref->data ? LargeOf(ref->data)->requested : 0;
  }
  return SmallDataSize(b);
}

u8* UserData(BlockHdr* b) { return (b->flags & BF_LARGE) ? RefOf(b)->data : DataOf(b); }

void WriteGuard(u8* at) {
  at[0] = static_cast<u8>(kGuardWord);
  at[1] = static_cast<u8>(kGuardWord >> 8);
}
bool GuardIntact(const u8* at) { return (at[0] | at[1] << 8) == kGuardWord; }

void RegisterRoot(void* p, std::size_t n) {
#ifdef KMEM_LSAN_ROOTS
  // Pointers kept in the heaps keep C-heap blocks alive for the leak checker.
  __lsan_register_root_region(p, n);
#else
  (void)p;
  (void)n;
#endif
}
void UnregisterRoot(void* p, std::size_t n) {
#ifdef KMEM_LSAN_ROOTS
  __lsan_unregister_root_region(p, n);
#else
  (void)p;
  (void)n;
#endif
}

[[noreturn]] void Fatal(u32 code, const char* name, i32 line) {
  KErrDisplayError(code, name, line, nullptr, 0, 1);
  PlatTerminateProcess(1);
}

[[noreturn]] void FatalNoMemory(const char* name, i32 line) {
  if (name && *name)
    Fatal(PLAT_ERROR_NOT_ENOUGH_MEMORY, name, line);
  Fatal(PLAT_ERROR_NOT_ENOUGH_MEMORY, "KMemHeapAlloc()", KERR_LINE_FUNCTION);
}

// A recoverable heap error: the last error, and the display when asked for.
void Report(u32 code, const char* name, i32 line) {
  KErrSetLastError(code);
  if (gOptions.load(std::memory_order_relaxed) & kOptShow) KErrDisplayError(code, name, line, nullptr, 1, 1);
}

// ---- heap keys and records ----

u16 TakeKey() {
  std::lock_guard<SpinLock> lock(gKeyLock);
  // Fresh keys first, so a stale pointer rarely meets a recycled key.
  if (gNextKey < kKeyCount) return static_cast<u16>(gNextKey++);
  if (gFreeKeyCount) return gFreeKeys[--gFreeKeyCount];
  return 0;
}

void GiveKey(u16 key) {
  std::lock_guard<SpinLock> lock(gKeyLock);
  gFreeKeys[gFreeKeyCount++] = key;
}

u32 PageAlign(u32 v) { return AlignUp(v, PlatPageSize()); }

void* TakeCachedRange() {
  std::lock_guard<SpinLock> lock(gCacheLock);
  return gCachedCount ? gCachedRange[--gCachedCount] : nullptr;
}

bool CacheRange(void* base) {
  std::lock_guard<SpinLock> lock(gCacheLock);
  if (gCachedCount == kCachedRanges) return false;
  gCachedRange[gCachedCount++] = base;
  return true;
}

// Reserves and starts a heap record; null when the system refuses. Called
// with no lock held; the record is found by nothing until Link publishes it.
HeapRec* CreateRecord(u32 id, const char* name, i32 line, u32 reserve, u32 firstCommit, u32 commitStep) {
  u32 nameLen = name ? static_cast<u32>(strnlen(name, kMaxStoredName)) : 0;
  u32 first = AlignUp(kNameOffset + nameLen + 1 + kHeader, kAlign) - kHeader;
  firstCommit = PageAlign(firstCommit > first + kAlign ? firstCommit : first + kAlign);
  commitStep = PageAlign(commitStep);
  if (firstCommit > reserve) return nullptr;
  u16 key = TakeKey();
  if (!key) return nullptr;
  void* base = reserve == kHeapReserve ? TakeCachedRange() : nullptr;
  if (!base) {
    base = PlatVmReserve(reserve, kHeapReserve);
    if (!base) {
      GiveKey(key);
      return nullptr;
    }
    if (!PlatVmCommit(base, reserve)) {
      PlatVmRelease(base, reserve);
      GiveKey(key);
      return nullptr;
    }
  }
  Unpoison(base, first);
  Poison(static_cast<u8*>(base) + first, reserve - first);
  auto* r = static_cast<HeapRec*>(base);
  std::memset(r, 0, sizeof(HeapRec));
  r->id = id;
  r->bucket = id & 0xFF;
  r->signature = key | (static_cast<u32>(kSignature) << 16);
  r->current = 1;
  r->firstBlock = first;
  r->top = first;
  r->commitStep = commitStep;
  r->committed = firstCommit;
  r->reserved = reserve;
  r->line = line;
  if (nameLen) std::memcpy(NameOf(r), name, nameLen);
  NameOf(r)[nameLen] = 0;
  RegisterRoot(base, reserve);
  return r;
}

// Puts a record at the head of its bucket's chain and lets pointers find it;
// the bucket is locked.
void Link(Bucket& bucket, HeapRec* r) {
  r->next = bucket.head;
  bucket.head = r;
  gKeyTable[KeyOf(r)].store(r, std::memory_order_release);
}

// Gives a record's range back (to the cache when it has room); no lock held.
void ReleaseRecord(HeapRec* r) {
  u16 key = KeyOf(r);
  u32 reserved = r->reserved;
  gKeyTable[key].store(nullptr, std::memory_order_release);
  UnregisterRoot(r, reserved);
  // Poisoned before another thread can take it from the cache: a stale
  // pointer into a cached range is still caught.
  Poison(r, reserved);
  if (reserved != kHeapReserve || !CacheRange(r)) {
    Unpoison(r, reserved);  // the address may serve other code next
    PlatVmRelease(r, reserved);
  }
  GiveKey(key);
}

HeapRec* FirstOf(const Bucket& b, u32 id) {
  for (HeapRec* r = b.head; r; r = r->next)
    if (r->id == id) return r;
  return nullptr;
}

// ---- block layout ----

struct Layout {
  bool large;
  bool guard;
  u32 blockSize;
  u32 slack;
};

Layout LayoutFor(u32 n, u32 options) {
  Layout l;
  l.large = (options & kOptProtect) || n > kLargeAbove;
  l.guard = (options & kOptDebug) && !l.large;
  u32 carried = l.large ? static_cast<u32>(sizeof(LargeRef)) : n;
  u32 raw = kHeader + carried + (l.guard ? 2 : 0);
  l.blockSize = AlignUp(raw, kAlign);
  l.slack = l.blockSize - raw;
  return l;
}

void PushFree(HeapRec* r, u32 off) {
  u32 list = ListOf(HdrAt(r, off)->size);
  SetNextFree(r, off, r->freeLists[list]);
  r->freeLists[list] = off;
}

// Rebuilds the free lists in address order, joining neighbouring free blocks.
void Merge(HeapRec* r) {
  u32 tails[kListCount] = {};
  for (u32& head : r->freeLists) head = 0;
  auto append = [&](u32 off) {
    u32 list = ListOf(HdrAt(r, off)->size);
    SetNextFree(r, off, 0);
    if (tails[list])
      SetNextFree(r, tails[list], off);
    else
      r->freeLists[list] = off;
    tails[list] = off;
  };
  u32 pending = 0;
  for (u32 off = r->firstBlock; off < r->top; off += HdrAt(r, off)->size) {
    BlockHdr* b = HdrAt(r, off);
    if (!(b->flags & BF_FREE)) {
      if (pending) append(pending);
      pending = 0;
      continue;
    }
    if (pending) {
      BlockHdr* p = HdrAt(r, pending);
      if (pending + p->size == off && p->size + b->size <= kMaxBlockSize) {
        u32 joined = p->size + b->size;
        off = pending;  // the loop steps over the joined block
        p->size = static_cast<u16>(joined);
        continue;
      }
      append(pending);
    }
    pending = off;
  }
  if (pending) append(pending);
  r->mergeHint = 0;
}

// Cuts the block at off down to s bytes: the rest goes back to the top,
// becomes a free block, or stays in the block; returns the bytes that stay.
u32 Cut(HeapRec* r, u32 off, u32 s) {
  BlockHdr* b = HdrAt(r, off);
  u32 size = b->size;
  u32 end = off + size;
  if (end == r->top) {
    b->size = static_cast<u16>(s);
    r->top = off + s;
    r->topPrevFree = 0;
    return 0;
  }
  u32 rest = size - s;
  if (rest >= kMinFreeBlock) {
    b->size = static_cast<u16>(s);
    BlockHdr* f = HdrAt(r, off + s);
    *f = BlockHdr{static_cast<u16>(rest), 0, BF_FREE, KeyOf(r), kSignature};
    PushFree(r, off + s);
    HdrAt(r, end)->flags |= BF_PREV_FREE;
    return 0;
  }
  HdrAt(r, end)->flags &= static_cast<u8>(~BF_PREV_FREE);
  return rest;
}

// Takes a block of at least s bytes off the free lists: one list, best fit
// with a tolerance that grows as the search improves. 0 when none fits.
u32 TakeFree(HeapRec* r, u32 s, u32* extraSlack) {
  u32 c = ListOf(s);
  if (r->mergeHint >= 4 && r->freeLists[c] == 0) Merge(r);
  u32 list = c;
  while (list < kListCount && r->freeLists[list] == 0) ++list;
  if (list == kListCount) return 0;
  u32 tolerance = 16, bestExcess = 0xFFFFFFFF, best = 0, bestPrev = 0;
  for (u32 prev = 0, off = r->freeLists[list]; off; prev = off, off = NextFree(r, off)) {
    u32 size = HdrAt(r, off)->size;
    if (size < s) continue;
    u32 excess = size - s;
    if (excess < bestExcess) {
      bestExcess = excess;
      best = off;
      bestPrev = prev;
      if (excess < tolerance) break;
      tolerance += 4;
    }
  }
  if (!best) return 0;
  if (bestPrev)
    SetNextFree(r, bestPrev, NextFree(r, best));
  else
    r->freeLists[list] = NextFree(r, best);
  BlockHdr* b = HdrAt(r, best);
  u32 end = best + b->size;
  if (r->mergeHint && ((b->flags & BF_PREV_FREE) || (end != r->top && (HdrAt(r, end)->flags & BF_FREE))))
    --r->mergeHint;
  *extraSlack = Cut(r, best, s);
  return best;
}

// Grows the reported commit to cover the carved area up to newTop.
void CommitTo(HeapRec* r, u64 newTop) {
  if (newTop <= r->committed) return;
  u32 grow = AlignUp(static_cast<u32>(newTop - r->committed), r->commitStep);
  if (static_cast<u64>(r->committed) + grow > r->reserved) grow = r->reserved - r->committed;
  r->committed += grow;
}

// Makes room at the top. 0 when the reserve is exhausted.
u32 CarveTop(HeapRec* r, u32 s) {
  u64 newTop = static_cast<u64>(r->top) + s;
  if (newTop > r->reserved) return 0;
  CommitTo(r, newTop);
  u32 off = r->top;
  r->top = static_cast<u32>(newTop);
  return off;
}

// A large block's pages: made before the bucket lock is taken, released
// after it is dropped.
struct Region {
  u8* base = nullptr;
  u8* data = nullptr;
  u32 size = 0;
};

void ReleaseRegion(const Region& region) {
  if (!region.base) return;
  UnregisterRoot(region.base, region.size);
  Unpoison(region.base, region.size);
  PlatVmRelease(region.base, region.size);
}

// The regions a destruction took from its blocks, released once the lock is
// dropped. Grown with the C heap: an allocation from the heaps could need the
// lock held.
struct Regions {
  Region* items = nullptr;
  u32 count = 0, capacity = 0;
  void Add(const Region& region) {
    if (!region.base) return;
    if (count == capacity) {
      u32 cap = capacity ? capacity * 2 : 8;
      auto* grown = static_cast<Region*>(std::realloc(items, cap * sizeof(Region)));
      if (!grown) {
        ReleaseRegion(region);  // the lock is held, but losing the pages would be worse
        return;
      }
      items = grown;
      capacity = cap;
    }
    items[count++] = region;
  }
  void ReleaseAll() {
    for (u32 i = 0; i < count; ++i) ReleaseRegion(items[i]);
    count = 0;
  }
  ~Regions() {
    ReleaseAll();
    std::free(items);
  }
};

// Pages of its own for a large block of n bytes. With Protect Memory the data
// ends at the end of a page (within the 16-byte alignment) and the next page
// stays inaccessible. False when the system refuses.
bool MakeLargeRegion(u32 n, u32 options, Region* region) {
  u32 page = PlatPageSize();
  u64 need = static_cast<u64>(n) + sizeof(LargeHdr);
  u32 rem = static_cast<u32>(need % page);
  u32 offset = 0;
  if (options & (kOptProtect | kOptDebug)) offset = rem ? (page - rem) & ~(kAlign - 1) : 0;
  u64 commit = (static_cast<u64>(offset) + need + page - 1) / page * page;
  u64 reserve = commit + ((options & kOptProtect) ? page : 0);
  if (reserve > 0xFFFFFFFFull) return false;
  auto* base = static_cast<u8*>(PlatVmReserve(static_cast<std::size_t>(reserve)));
  if (!base) return false;
  if (!PlatVmCommit(base, static_cast<std::size_t>(commit))) {
    PlatVmRelease(base, static_cast<std::size_t>(reserve));
    return false;
  }
  RegisterRoot(base, static_cast<std::size_t>(reserve));
  region->base = base;
  region->data = base + offset + sizeof(LargeHdr);
  region->size = static_cast<u32>(reserve);
  Poison(base, offset + sizeof(LargeHdr));
  Poison(region->data + n, static_cast<std::size_t>(commit) - offset - sizeof(LargeHdr) - n);
  return true;
}

// Hands a made region to the heap block at off; the bucket is locked.
u8* AttachRegion(HeapRec* r, u32 off, u32 n, const Region& region) {
  auto* lh = reinterpret_cast<LargeHdr*>(region.data - sizeof(LargeHdr));
  lh->requested = n;
  lh->blockOffset = off;
  lh->hdr = BlockHdr{static_cast<u16>((static_cast<u64>(n) + 65535) >> 16), 0, BF_LARGE | BF_LARGE_DATA, KeyOf(r),
                     kSignature};
  LargeRef* ref = RefOf(HdrAt(r, off));
  ref->data = region.data;
  ref->regionSize = region.size;
  return region.data;
}

Region RegionOf(const LargeRef* ref) {
  u8* hdr = ref->data - sizeof(LargeHdr);
  auto page = static_cast<std::uintptr_t>(PlatPageSize());
  Region region;
  region.base = reinterpret_cast<u8*>(reinterpret_cast<std::uintptr_t>(hdr) & ~(page - 1));
  region.data = ref->data;
  region.size = ref->regionSize;
  return region;
}

// Frees a used block (its bucket is locked). A large block's pages come back
// in *pages for the caller to release once the lock is dropped; a fill of the
// freed data is the caller's too, done before.
void FreeBlockLocked(HeapRec* r, u32 off, Region* pages) {
  BlockHdr* b = HdrAt(r, off);
  u32 n = RequestedSize(b);
  if (b->flags & BF_LARGE) {
    LargeRef* ref = RefOf(b);
    if (ref->data) {
      *pages = RegionOf(ref);
      r->largeBytes -= n;
    }
  } else {
    Poison(DataOf(b), n);
  }
  r->bytesInUse -= n;
  --r->blockCount;
  b->flags = BF_FREE | (b->flags & BF_PREV_FREE);
  b->slack = 0;
  u32 end = off + b->size;
  if (end == r->top) {
    r->top = off;
    r->topPrevFree = (b->flags & BF_PREV_FREE) ? 1 : 0;
  } else {
    BlockHdr* next = HdrAt(r, end);
    next->flags |= BF_PREV_FREE;
    PushFree(r, off);
    if ((b->flags & BF_PREV_FREE) || (next->flags & BF_FREE)) ++r->mergeHint;
  }
  if (r->blockCount == 0) {
    r->top = r->firstBlock;
    for (u32& head : r->freeLists) head = 0;
    r->mergeHint = 0;
    r->topPrevFree = 0;
    if (r->id < kFirstExplicitId) {
      gBuckets[r->bucket].releasePending.store(true, std::memory_order_relaxed);
      gLastEmptied.store(r, std::memory_order_relaxed);
    }
  }
}

// The reserve of the overflow record that follows r.
u32 OverflowReserve(const HeapRec* r) { return r->reserved >= kReserveCap ? r->reserved : r->reserved * 2; }

struct Allocated {
  u8* data = nullptr;
  bool large = false;
  u32 overflowReserve = 0;  // no room: an overflow record of this reserve is needed
};

// Allocates n bytes of layout l from the record, or from *spare (made by the
// caller without the lock) as the overflow record that takes over from it;
// the bucket is locked. A large block takes *pages. When r is full and no
// fitting spare was given, nothing changes and overflowReserve says what to make.
Allocated AllocLocked(Bucket& bucket, HeapRec*& r, u32 n, u32 callerFlags, const Layout& l, HeapRec** spare,
                      Region* pages) {
  u32 extraSlack = 0;
  u32 off = TakeFree(r, l.blockSize, &extraSlack);
  BlockHdr* b;
  if (off) {
    b = HdrAt(r, off);
  } else {
    off = CarveTop(r, l.blockSize);
    if (!off) {
      u32 reserve = OverflowReserve(r);
      HeapRec* o = *spare;
      if (!o || o->reserved != reserve || o->id != r->id) {
        Allocated need;
        need.overflowReserve = reserve;
        return need;
      }
      *spare = nullptr;
      r->current = 0;
      Link(bucket, o);
      r = o;
      off = CarveTop(r, l.blockSize);
      if (!off) return {};
    }
    b = HdrAt(r, off);
    b->size = static_cast<u16>(l.blockSize);
    b->flags = r->topPrevFree ? BF_PREV_FREE : 0;
    r->topPrevFree = 0;
  }
  b->slack = static_cast<u8>(l.slack + extraSlack);
  b->flags = static_cast<u8>((b->flags & BF_PREV_FREE) | (l.large ? BF_LARGE : 0) | (l.guard ? BF_GUARD : 0) |
                             ((callerFlags & KMEM_FLAG_NO_LEAK) ? BF_NO_LEAK : 0) |
                             ((callerFlags & KMEM_FLAG_KEEP) ? BF_KEEP : 0));
  b->key = KeyOf(r);
  b->signature = kSignature;
  ++r->blockCount;
  r->bytesInUse += n;
  u8* data = DataOf(b);
  if (l.guard) WriteGuard(data + n);
  if (!l.large) {
    Unpoison(data, n);
    return {data, false, 0};
  }
  *RefOf(b) = LargeRef{nullptr, 0, 0};
  u8* big = AttachRegion(r, off, n, *pages);
  *pages = Region{};
  r->largeBytes += n;
  return {big, true, 0};
}

// ---- release of empty caller heaps ----

void ReleaseEmptyHeaps() {
  gLastEmptied.store(nullptr, std::memory_order_relaxed);
  for (Bucket& b : gBuckets) {
    if (!b.releasePending.load(std::memory_order_relaxed)) continue;
    HeapRec* dead = nullptr;
    {
      std::lock_guard<SpinLock> lock(b.lock);
      b.releasePending.store(false, std::memory_order_relaxed);
      for (HeapRec** link = &b.head; *link;) {
        HeapRec* r = *link;
        if (r->blockCount == 0 && r->id < kFirstExplicitId) {
          *link = r->next;
          r->next = dead;
          dead = r;
        } else {
          link = &r->next;
        }
      }
    }
    while (dead) {
      HeapRec* next = dead->next;
      ReleaseRecord(dead);
      dead = next;
    }
  }
}

void AfterAlloc(const HeapRec* used) {
  HeapRec* last = gLastEmptied.load(std::memory_order_relaxed);
  if (last && last != used) ReleaseEmptyHeaps();
}

// ---- the C heap, for the windows in which the heaps cannot serve ----

void* CHeapAlloc(u32 size, u32 flags, const char* name, i32 line) {
  if (size > kMaxRequest) FatalNoMemory(name, line);
  auto* base = static_cast<u8*>(std::malloc(sizeof(CHeapHdr) + size));
  if (!base) FatalNoMemory(name, line);
  auto* h = reinterpret_cast<CHeapHdr*>(base);
  *h = CHeapHdr{size, static_cast<u32>(sizeof(CHeapHdr)), BlockHdr{0, 0, BF_C_HEAP, 0, kSignature}};
  u8* data = base + sizeof(CHeapHdr);
  if (flags & KMEM_FLAG_ZERO) std::memset(data, 0, size);
  return data;
}

void* CHeapAllocAligned(std::size_t size, std::size_t alignment) {
  if (size > kMaxRequest || alignment > 0x10000) FatalNoMemory("operator new", KERR_LINE_FUNCTION);
  std::size_t total = (alignment + size + alignment - 1) / alignment * alignment;
  auto* base = static_cast<u8*>(std::aligned_alloc(alignment, total));
  if (!base) FatalNoMemory("operator new", KERR_LINE_FUNCTION);
  u8* data = base + alignment;
  auto* h = reinterpret_cast<CHeapHdr*>(data - sizeof(CHeapHdr));
  *h = CHeapHdr{static_cast<u32>(size), static_cast<u32>(alignment), BlockHdr{0, 0, BF_C_HEAP, 0, kSignature}};
  return data;
}

u32 CHeapSize(void* data) { return reinterpret_cast<CHeapHdr*>(static_cast<u8*>(data) - sizeof(CHeapHdr))->requested; }

void CHeapFree(void* data) {
  auto* h = reinterpret_cast<CHeapHdr*>(static_cast<u8*>(data) - sizeof(CHeapHdr));
  u32 offset = h->baseOffset;
  h->hdr.signature = 0;  // a second free is then refused as "not a block"
  std::free(static_cast<u8*>(data) - offset);
}

// ---- start-up state ----

void StartHeaps(bool readRegistry);

// True when the heaps serve allocations; false while this thread starts them
// and during or after their teardown (then the C heap serves).
bool HeapsServe() {
  u32 s = gState.load(std::memory_order_acquire);
  if (s == kStarted) return true;
  if (s >= kStopping || tStarting) return false;
  StartHeaps(false);
  return gState.load(std::memory_order_acquire) == kStarted;
}

// Frees, sizes and look-ups never start the heaps: the buckets and records
// are valid in every state, and a free may come from inside the registry
// store that a start would read. The walks, explicit-heap creation and
// explicit allocation need started heaps.
bool HeapsAvailable() {
  u32 s = gState.load(std::memory_order_acquire);
  if (s == kStarted || tStarting) return true;
  if (s >= kStopping) return false;
  StartHeaps(false);
  return gState.load(std::memory_order_acquire) == kStarted;
}

// ---- caller ids ----

u32 First4(const char* name) {
  u32 v = 0;
  for (int i = 0; i < 4 && name[i]; ++i) v |= static_cast<u32>(static_cast<u8>(name[i])) << (8 * i);
  return v;
}

u32 CallerId(const char* name, i32 line) {
  if (!name) return 1;
  bool memoOn = !gMemoOff.load(std::memory_order_relaxed);
  Memo& m = tMemo;
  if (memoOn && m.id && m.name == name && m.line == line) {
    u32 first4 = First4(name);
    if (first4 == m.first4) return m.id;
    // The same pointer holds another text: names are not stable, stop trusting them.
    gMemoOff.store(true, std::memory_order_relaxed);
    memoOn = false;
  }
  u32 id = KStrHash(name, KSTR_HASH_NO_FOLD, static_cast<u32>(line)) & 0x7FFFFFFF;
  if (id == 0) id = 1;
  if (memoOn) m = Memo{name, line, First4(name), id};
  return id;
}

// ---- the allocation road ----

// Allocates from the first record of the id, creating a caller heap when it
// has none (explicit ids must exist: a missing one is fatal). Records and a
// large block's pages are made while no lock is held, then the lookup is
// done again.
void* AllocById(u32 id, const char* name, i32 line, u32 size, u32 flags, bool explicitHeap) {
  Bucket& bucket = gBuckets[id & 0xFF];
  u32 options = gOptions.load(std::memory_order_relaxed);
  Layout layout = LayoutFor(size, options);
  Region pages;
  bool pagesRefused = layout.large && !MakeLargeRegion(size, options, &pages);
  HeapRec* spare = nullptr;
  Allocated got;
  HeapRec* r = nullptr;
  char heapName[kMaxStoredName + 1];
  i32 heapLine = line;
  for (;;) {
    bucket.lock.lock();
    r = FirstOf(bucket, id);
    if (!r && spare && !explicitHeap && spare->reserved == kHeapReserve) {
      Link(bucket, spare);
      r = spare;
      spare = nullptr;
    }
    if (!r) {
      bucket.lock.unlock();
      if (explicitHeap) {
        ReleaseRegion(pages);
        Fatal(PLAT_ERROR_INVALID_HANDLE, "KMemHeapAlloc()", KERR_LINE_FUNCTION);
      }
      if (spare) ReleaseRecord(spare);
      spare = CreateRecord(id, name, line, kHeapReserve, kFirstCommit, kCommitStep);
      if (!spare) {
        ReleaseRegion(pages);
        KStrCopy(heapName, name ? name : "", sizeof(heapName));
        FatalNoMemory(heapName, heapLine);
      }
      continue;
    }
    if (!pagesRefused) got = AllocLocked(bucket, r, size, flags, layout, &spare, &pages);
    if (!got.data) {
      KStrCopy(heapName, NameOf(r), sizeof(heapName));
      heapLine = r->line;
    }
    bucket.lock.unlock();
    if (got.data || !got.overflowReserve) break;
    // The heap is full: make its overflow record and try again.
    if (spare) ReleaseRecord(spare);
    u32 reserve = got.overflowReserve;
    spare = CreateRecord(id, heapName, heapLine, reserve, reserve / 8, reserve / 8);
    if (!spare) break;
    got = {};
  }
  if (spare) ReleaseRecord(spare);
  if (!got.data) {
    ReleaseRegion(pages);
    FatalNoMemory(heapName, heapLine);
  }
  AfterAlloc(r);
  if (flags & KMEM_FLAG_ZERO) {
    if (!got.large) std::memset(got.data, 0, size);  // fresh pages are zero already
  } else if (gOptions.load(std::memory_order_relaxed) & kOptFill) {
    std::memset(got.data, kFillNew, size);
  }
  return got.data;
}

// ---- the pointer check ----

enum class Found { kNull, kBad, kFreed, kCBlock, kBlock };

struct Lookup {
  Found what = Found::kBad;
  HeapRec* rec = nullptr;
  u32 off = 0;
  bool guardBad = false;
};

u32 CodeOf(Found f) {
  switch (f) {
    case Found::kNull: return KERR_HEAP_NULL_POINTER;
    case Found::kFreed: return KERR_HEAP_ALREADY_FREED;
    default: return KERR_HEAP_NOT_A_BLOCK;
  }
}

// Checks a data pointer. For kBlock the block's bucket stays locked and the
// caller unlocks it with Unlock.
Lookup Check(void* ptr) {
  Lookup l;
  if (!ptr) {
    l.what = Found::kNull;
    return l;
  }
  auto* data = static_cast<u8*>(ptr);
  auto* h = reinterpret_cast<BlockHdr*>(data - kHeader);
  // Only the key and signature are read unlocked: a live block's neighbours
  // never write them.
  if (h->signature != kSignature) return l;
  u16 key = h->key;
  if (key == 0) {
    if (h->flags & BF_C_HEAP) l.what = Found::kCBlock;
    return l;
  }
  HeapRec* r = gKeyTable[key].load(std::memory_order_acquire);
  if (!r) return l;
  Bucket& bucket = gBuckets[r->bucket];
  bucket.lock.lock();
  u8* base = Base(r);
  auto inBlocks = [&](u32 off) { return off >= r->firstBlock && off < r->top && (off + kHeader) % kAlign == 0; };
  u32 off;
  if (data - kHeader >= base && data - base <= static_cast<std::ptrdiff_t>(r->reserved) &&
      inBlocks(static_cast<u32>(data - kHeader - base))) {
    off = static_cast<u32>(data - kHeader - base);
    if (HdrAt(r, off)->flags & BF_LARGE) off = 0;  // the block of a large one is not the caller's
  } else if (h->flags & BF_LARGE_DATA) {
    off = LargeOf(data)->blockOffset;
    if (!inBlocks(off)) {
      off = 0;
    } else {
      BlockHdr* b = HdrAt(r, off);
      if (b->signature != kSignature || b->key != key || !(b->flags & BF_LARGE) || RefOf(b)->data != data) off = 0;
    }
  } else {
    off = 0;
  }
  BlockHdr* b = off ? HdrAt(r, off) : nullptr;
  if (!b || b->signature != kSignature) {
    bucket.lock.unlock();
    return l;
  }
  if (b->flags & BF_FREE) {
    bucket.lock.unlock();
    l.what = Found::kFreed;
    return l;
  }
  if ((b->flags & BF_GUARD) && !GuardIntact(DataOf(b) + SmallDataSize(b))) l.guardBad = true;
  l.what = Found::kBlock;
  l.rec = r;
  l.off = off;
  return l;
}

void Unlock(const Lookup& l) { gBuckets[l.rec->bucket].lock.unlock(); }

// Frees a checked block (its bucket locked on entry, unlocked on return). With
// Fill on, the data is filled with the lock dropped and the block checked
// again before it is freed; a large block's pages are released unlocked.
inline void FreeChecked(Lookup& l, void* ptr) {
  BlockHdr* b = HdrAt(l.rec, l.off);
  if ((gOptions.load(std::memory_order_relaxed) & kOptFill) && !(b->flags & BF_LARGE)) [[unlikely]] {
    u32 n = SmallDataSize(b);
    bool guardBad = l.guardBad;
    Unlock(l);
    std::memset(ptr, kFillFreed, n);
    l = Check(ptr);
    l.guardBad = l.guardBad || guardBad;
    if (l.what != Found::kBlock) return;  // another thread freed it meanwhile
  }
  Region pages;
  FreeBlockLocked(l.rec, l.off, &pages);
  Unlock(l);
  ReleaseRegion(pages);
}

// ---- resizing ----

// Resizes a block that is not large without moving it; the bucket is locked.
bool ResizeInPlace(HeapRec* r, u32 off, u32 newN, const Layout& l) {
  BlockHdr* b = HdrAt(r, off);
  u32 s = l.blockSize;
  u32 extraSlack;
  if (s <= b->size) {
    extraSlack = Cut(r, off, s);
  } else {
    if (s > kMaxBlockSize) return false;
    u32 total = b->size, end = off + b->size;
    bool reachesTop = false;
    while (total < s) {
      if (end == r->top) {
        reachesTop = true;
        break;
      }
      BlockHdr* next = HdrAt(r, end);
      if (!(next->flags & BF_FREE)) return false;
      total += next->size;
      end += next->size;
      if (total > kMaxBlockSize) return false;
    }
    if (reachesTop) {
      u64 newTop = static_cast<u64>(off) + s;
      if (newTop > r->reserved) return false;
      CommitTo(r, newTop);
      r->top = static_cast<u32>(newTop);
      r->topPrevFree = 0;
      b->size = static_cast<u16>(s);
      extraSlack = 0;
    } else {
      b->size = static_cast<u16>(total);
      extraSlack = Cut(r, off, s);
    }
    u32 after = off + b->size;
    if (after != r->top) HdrAt(r, after)->flags &= static_cast<u8>(~BF_PREV_FREE);
    Merge(r);  // blocks that were swallowed were still listed
  }
  b->slack = static_cast<u8>(l.slack + extraSlack);
  b->flags = static_cast<u8>((b->flags & ~BF_GUARD) | (l.guard ? BF_GUARD : 0));
  if (l.guard) WriteGuard(DataOf(b) + newN);
  return true;
}

// The resize road shared by the caller-heap and explicit-heap forms; the
// looked-up block's bucket is locked on entry.
void* Resize(const Lookup& found, void* ptr, u32 size, const char* name, i32 line, u32 flags) {
  HeapRec* r = found.rec;
  BlockHdr* b = HdrAt(r, found.off);
  u32 oldN = RequestedSize(b);
  bool wasLarge = (b->flags & BF_LARGE) != 0;
  if (!wasLarge && size == oldN) {
    Unlock(found);
    return ptr;
  }
  Layout l = LayoutFor(size, gOptions.load(std::memory_order_relaxed));
  if (!wasLarge && !l.large && ResizeInPlace(r, found.off, size, l)) {
    r->bytesInUse = r->bytesInUse - oldN + size;
    if (size > oldN)
      Unpoison(ptr, size);
    else
      Poison(static_cast<u8*>(ptr) + size, oldN - size);
    Unlock(found);
    if (size > oldN) {
      if (flags & KMEM_FLAG_ZERO)
        std::memset(static_cast<u8*>(ptr) + oldN, 0, size - oldN);
      else if (gOptions.load(std::memory_order_relaxed) & kOptFill)
        std::memset(static_cast<u8*>(ptr) + oldN, kFillNew, size - oldN);
    }
    return ptr;
  }
  // Moving keeps the block's leak and keep marks.
  u32 keep = ((b->flags & BF_NO_LEAK) ? u32{KMEM_FLAG_NO_LEAK} : 0u) | ((b->flags & BF_KEEP) ? u32{KMEM_FLAG_KEEP} : 0u);
  u32 id = r->id;
  Unlock(found);
  if (flags & KMEM_FLAG_NO_MOVE) return nullptr;
  auto* moved = static_cast<u8*>(HeapsServe() ? AllocById(id, name, line, size, keep, id >= kFirstExplicitId)
                                              : CHeapAlloc(size, 0, name, line));
  std::memcpy(moved, ptr, oldN < size ? oldN : size);
  Lookup again = Check(ptr);
  if (again.what == Found::kBlock) FreeChecked(again, ptr);
  if (size > oldN && (flags & KMEM_FLAG_ZERO)) std::memset(moved + oldN, 0, size - oldN);
  return moved;
}

// Moves a C-heap block into whichever allocator serves now.
void* ResizeCBlock(void* ptr, u32 size, const char* name, i32 line, u32 flags) {
  u32 oldN = CHeapSize(ptr);
  if (size == oldN) return ptr;
  if (flags & KMEM_FLAG_NO_MOVE) return nullptr;
  auto* moved = static_cast<u8*>(KMemAlloc(size, name, line, 0));
  std::memcpy(moved, ptr, oldN < size ? oldN : size);
  CHeapFree(ptr);
  if (size > oldN && (flags & KMEM_FLAG_ZERO)) std::memset(moved + oldN, 0, size - oldN);
  return moved;
}

// ---- destruction ----

// What a destruction found, reported once the bucket lock is dropped.
struct Note {
  bool handle;  // an explicit heap handle never destroyed; else leaked blocks
  u32 id;
  i32 line;
  u32 count;
  char name[kMaxStoredName + 1];
};

struct Notes {
  Note* items = nullptr;
  u32 count = 0, capacity = 0;
  // Grown with the C heap: an allocation from the heaps could need the lock held.
  void Add(const Note& n) {
    if (count == capacity) {
      u32 cap = capacity ? capacity * 2 : 8;
      auto* grown = static_cast<Note*>(std::realloc(items, cap * sizeof(Note)));
      if (!grown) return;
      items = grown;
      capacity = cap;
    }
    items[count++] = n;
  }
  ~Notes() { std::free(items); }
};

// Frees every block but the kept ones, noting the leaks and the large blocks'
// pages; true when the record may be released (no kept block remains). The
// bucket is locked. Freed data is filled only when the record stays (it holds
// kept blocks); a released record's bytes are gone anyway.
bool DestroyRecord(HeapRec* r, Notes* notes, Regions* pages) {
  u32 leaked = 0, kept = 0;
  for (u32 off = r->firstBlock; off < r->top; off += HdrAt(r, off)->size) {
    BlockHdr* b = HdrAt(r, off);
    if (!(b->flags & BF_FREE) && (b->flags & BF_KEEP)) ++kept;
  }
  bool fill = kept && (gOptions.load(std::memory_order_relaxed) & kOptFill);
  for (u32 off = r->firstBlock; off < r->top;) {
    BlockHdr* b = HdrAt(r, off);
    u32 size = b->size;
    if (!(b->flags & BF_FREE) && !(b->flags & BF_KEEP)) {
      if (!(b->flags & BF_NO_LEAK)) ++leaked;
      if (fill && !(b->flags & BF_LARGE)) std::memset(DataOf(b), kFillFreed, SmallDataSize(b));
      Region region;
      FreeBlockLocked(r, off, &region);
      pages->Add(region);
    }
    off += size;
  }
  if (leaked) {
    Note n{false, r->id, r->line, leaked, {}};
    KStrCopy(n.name, NameOf(r), sizeof(n.name));
    notes->Add(n);
  }
  return kept == 0;
}

void Announce(const Notes& notes) {
  for (u32 i = 0; i < notes.count; ++i) {
    const Note& n = notes.items[i];
    if (n.handle) {
      char id[16];
      KStrFormat(id, sizeof(id), "0x%08x", n.id);
      KErrReportHandleLeak("HKHEAP", id);
      continue;
    }
    for (u32 k = 0; k < n.count; ++k) {
      if (KCoreGetOption(KOPT_MEMORY_LEAKS_TO_DEBUGGER)) {
        char text[kMaxStoredName + 64];
        KStrFormat(text, sizeof(text), "Tessel Error : memory never released -- %s, %i\n", n.name, n.line);
        PlatDebugOutput(text);
      } else {
        Report(KERR_MEMORY_LEAK, n.name, n.line);
      }
    }
  }
}

// Destroys the records of one id (every id when all is set) in a bucket.
bool DestroyInBucket(Bucket& bucket, u32 id, bool all) {
  Notes notes;
  Regions pages;
  HeapRec* dead = nullptr;
  bool found = false;
  {
    std::lock_guard<SpinLock> lock(bucket.lock);
    if (all) bucket.releasePending.store(false, std::memory_order_relaxed);
    for (HeapRec** link = &bucket.head; *link;) {
      HeapRec* r = *link;
      if (!all && r->id != id) {
        link = &r->next;
        continue;
      }
      found = true;
      bool release;
      if (r->blockCount) {
        release = DestroyRecord(r, &notes, &pages);
      } else {
        if (all && r->id >= kFirstExplicitId && r->current) {
          Note n{true, r->id, 0, 0, {}};
          notes.Add(n);
        }
        release = true;
      }
      if (release) {
        *link = r->next;
        r->next = dead;
        dead = r;
      } else {
        link = &r->next;
      }
    }
  }
  pages.ReleaseAll();
  while (dead) {
    HeapRec* next = dead->next;
    if (gLastEmptied.load(std::memory_order_relaxed) == dead) gLastEmptied.store(nullptr, std::memory_order_relaxed);
    ReleaseRecord(dead);
    dead = next;
  }
  Announce(notes);
  return found;
}

void DestroyAll() {
  for (Bucket& b : gBuckets) DestroyInBucket(b, 0, true);
  gLastEmptied.store(nullptr, std::memory_order_relaxed);
}

// ---- walks ----

void FillHeapInfo(const Bucket& bucket, HeapRec* r, HEAPINFO* info) {
  info->heapId = r->id;
  KStrCopy(info->name, NameOf(r), sizeof(info->name));
  info->line = r->line;
  info->reserved0 = 0;
  info->limit = 0x7FFFFFFF;
  info->committed = info->reservedBytes = info->blockCount = info->bytesInUse = 0;
  (void)bucket;
  for (HeapRec* o = r; o; o = o->next) {
    if (o->id != r->id) continue;
    info->committed += o->committed + o->largeBytes;
    info->reservedBytes += o->reserved + o->largeBytes;
    info->blockCount += o->blockCount;
    info->bytesInUse += o->bytesInUse;
  }
}

void FillBlockInfo(HeapRec* r, u32 off, BLOCKINFO* info) {
  BlockHdr* b = HdrAt(r, off);
  bool used = !(b->flags & BF_FREE);
  info->data = used ? UserData(b) : DataOf(b);
  info->allocated = used ? 1 : 0;
  info->valid = used ? 1 : 0;
  if (!used) {
    info->dataSize = b->size - kHeader;
    info->overhead = kHeader;
  } else if (b->flags & BF_LARGE) {
    info->dataSize = RequestedSize(b);
    info->overhead = b->slack + kHeader + static_cast<u32>(sizeof(LargeRef) + sizeof(LargeHdr));
  } else {
    info->dataSize = SmallDataSize(b);
    info->overhead = kHeader + b->slack + GuardBytes(b);
  }
  info->reserved0 = 0;
}

void ExitTeardownOnce() { KMemExitTeardown(); }

// Reads "Debug Memory" and "Protect Memory" of "Internal". The caller marks
// this thread as starting, so the read's own allocations use the C heap.
void ReadRegistryOptions() {
  u32 savedError = KErrGetLastError(), savedSystemError = PlatGetLastError();
  u32 debug = 0, protect = 0;
  bool haveDebug = KRegLoadValue("Internal", "Debug Memory", 0, &debug);
  bool haveProtect = KRegLoadValue("Internal", "Protect Memory", 0, &protect);
  u32 options = gOptions.load();
  if (haveDebug) options = debug ? options | kOptDebug : options & ~kOptDebug;
  if (haveProtect) options = protect ? options | kOptProtect : options & ~kOptProtect;
  gOptions.store(options);
  KErrNoteDebugMemory(haveDebug ? debug : 0);
  KErrSetLastError(savedError);
  PlatSetLastError(savedSystemError);
}

// Called by the registry store once it is ready, outside any store call.
void ReadPendingOptions() {
  std::lock_guard<std::mutex> lock(gInitMutex);
  if (!gOptionsPending.load()) return;
  bool outer = tStarting;
  tStarting = true;
  ReadRegistryOptions();
  gOptionsPending.store(false);
  tStarting = outer;
}

// Starts the heaps. The registry options are read on the first start and on
// explicit calls; a start caused by a heap call after KMemDestroy keeps the
// options as they are, since that call may come from inside the registry store.
void StartHeaps(bool readRegistry) {
  if (gState.load(std::memory_order_acquire) == kStarted || tStarting) return;
  std::lock_guard<std::mutex> lock(gInitMutex);
  if (gState.load(std::memory_order_acquire) == kStarted) return;
  gState.store(kStarting, std::memory_order_release);
  tStarting = true;  // this thread's allocations go to the C heap until the end

  if (!gExitRegistered) {
    // Touch the debugger output's sink list (without calling any sink), so its
    // state is built before the exit teardown is registered and so outlives it:
    // exit handlers run in reverse order.
    PlatRemoveDebugSink(0);
  }
  if (readRegistry || !gEverStarted) {
    if (PlatRegistryReady()) {
      ReadRegistryOptions();
      gOptionsPending.store(false);
    } else {
      gOptionsPending.store(true);
      PlatRegistryWhenReady(ReadPendingOptions);
    }
  }
  gEverStarted = true;
  KStrInitialize();
  if (!gExitRegistered) {
    gExitRegistered = true;
    std::atexit(ExitTeardownOnce);
  }
  tStarting = false;
  gState.store(kStarted, std::memory_order_release);
}

// The core library starts before the program's entry.
struct CoreLibraryStart {
  CoreLibraryStart() {
    KMemInitialize();
    KStrInitialize();
  }
};
CoreLibraryStart gCoreLibraryStart;

}  // namespace

// ---- life and options ----

void KMemInitialize() { StartHeaps(true); }

BOOL KMemDestroy() {
  std::lock_guard<std::mutex> lock(gInitMutex);
  if (gState.load(std::memory_order_acquire) != kStarted) return 1;
  gState.store(kStopping, std::memory_order_release);
  DestroyAll();
  gState.store(kNotStarted, std::memory_order_release);
  return 1;
}

void KMemExitTeardown() {
  std::lock_guard<std::mutex> lock(gInitMutex);
  if (gState.load(std::memory_order_acquire) == kStarted) {
    gState.store(kStopping, std::memory_order_release);
    DestroyAll();
  }
  gState.store(kFinished, std::memory_order_release);
}

void KMemSetDebugFlags(u32 values, u8 mask) {
  u32 m = mask & (kOptDebug | kOptShow | kOptProtect | kOptFill);
  u32 old = gOptions.load();
  while (!gOptions.compare_exchange_weak(old, (old & ~m) | (values & m))) {
  }
}

// ---- caller heaps ----

void* KMemAlloc(u32 size, const char* name, i32 line, u32 flags) {
  if (!HeapsServe()) return CHeapAlloc(size, flags, name, line);
  if (size > kMaxRequest) FatalNoMemory(name, line);
  return AllocById(CallerId(name, line), name, line, size, flags, false);
}

BOOL KMemFree(void* ptr, const char* name, i32 line, u32) {
  Lookup l = Check(ptr);
  if (l.what == Found::kCBlock) {
    CHeapFree(ptr);
    return 1;
  }
  if (l.what != Found::kBlock) {
    Report(CodeOf(l.what), name, line);
    return 0;
  }
  FreeChecked(l, ptr);
  if (l.guardBad) Report(KERR_HEAP_GUARD_DAMAGED, name, line);
  return 1;
}

void* KMemReAlloc(void* ptr, u32 size, const char* name, i32 line, u32 flags) {
  if (!ptr) return KMemAlloc(size, name, line, flags);
  if (size > kMaxRequest) FatalNoMemory(name, line);
  Lookup l = Check(ptr);
  if (l.what == Found::kCBlock) return ResizeCBlock(ptr, size, name, line, flags);
  if (l.what != Found::kBlock) {
    Report(CodeOf(l.what), name, line);
    return KMemAlloc(size, name, line, flags);
  }
  bool guardBad = l.guardBad;
  void* result = Resize(l, ptr, size, name, line, flags);
  if (guardBad) Report(KERR_HEAP_GUARD_DAMAGED, name, line);
  return result;
}

i32 KMemGetSize(void* ptr, const char* name, i32 line) {
  Lookup l = Check(ptr);
  if (l.what == Found::kCBlock) return static_cast<i32>(CHeapSize(ptr));
  if (l.what != Found::kBlock) {
    Report(CodeOf(l.what), name, line);
    return -1;
  }
  u32 n = RequestedSize(HdrAt(l.rec, l.off));
  Unlock(l);
  if (l.guardBad) Report(KERR_HEAP_GUARD_DAMAGED, name, line);
  return static_cast<i32>(n);
}

u32 KMemGetHeapByCaller(const char* name, i32 line) {
  return CallerId(name, line);
}

u32 KMemGetHeapByPtr(void* ptr) {
  Lookup l = Check(ptr);
  if (l.what != Found::kBlock) return 0;
  u32 id = l.rec->id;
  Unlock(l);
  return id;
}

// ---- explicit heaps ----

HKHEAP KMemHeapCreate(u32 options, u32 initialSize, u32) {
  if (!HeapsAvailable()) {
    KErrSetLastError(KERR_HEAP_NOT_STARTED);
    return 0;
  }
  if (options != 0) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  u64 rounded = (static_cast<u64>(initialSize) + kCommitStep - 1) / kCommitStep * kCommitStep;
  u32 commit = rounded < kFirstCommit ? kFirstCommit : rounded > kMaxExplicitCommit ? kMaxExplicitCommit : static_cast<u32>(rounded);
  // The record is made first; it takes its id under the locks.
  HeapRec* r = CreateRecord(kFirstExplicitId, nullptr, 0, kHeapReserve, commit, kCommitStep);
  if (!r) Fatal(PLAT_ERROR_NOT_ENOUGH_MEMORY, "KMemHeapCreate()", KERR_LINE_FUNCTION);
  std::lock_guard<SpinLock> idLock(gExplicitIdLock);
  for (;;) {
    u32 id = gLastExplicitId == 0xFFFFFFFF ? kFirstExplicitId : gLastExplicitId + 1;
    gLastExplicitId = id;
    Bucket& bucket = gBuckets[id & 0xFF];
    std::lock_guard<SpinLock> lock(bucket.lock);
    if (FirstOf(bucket, id)) continue;
    r->id = id;
    r->bucket = id & 0xFF;
    Link(bucket, r);
    return id;
  }
}

BOOL KMemHeapDestroy(HKHEAP heap) {
  if (!HeapsAvailable()) {
    KErrSetLastError(KERR_HEAP_NOT_STARTED);
    return 0;
  }
  if (heap == 0) return 0;
  return DestroyInBucket(gBuckets[heap & 0xFF], heap, false) ? 1 : 0;
}

void* KMemHeapAlloc(HKHEAP heap, u32 flags, u32 size) {
  if (!HeapsAvailable()) Fatal(KERR_HEAP_NOT_STARTED, "KMemHeapAlloc()", KERR_LINE_FUNCTION);
  if (size > kMaxRequest) FatalNoMemory(nullptr, KERR_LINE_FUNCTION);
  return AllocById(heap, nullptr, KERR_LINE_FUNCTION, size, flags, true);
}

BOOL KMemHeapFree(HKHEAP heap, u32, void* ptr) {
  Lookup l = Check(ptr);
  if (l.what == Found::kCBlock) return 0;
  if (l.what != Found::kBlock) {
    Report(CodeOf(l.what), "KMemHeapFree()", KERR_LINE_FUNCTION);
    return 0;
  }
  if (l.rec->id != heap) {
    Unlock(l);
    return 0;
  }
  FreeChecked(l, ptr);
  if (l.guardBad) Report(KERR_HEAP_GUARD_DAMAGED, "KMemHeapFree()", KERR_LINE_FUNCTION);
  return 1;
}

i32 KMemHeapSize(HKHEAP heap, u32, void* ptr) {
  Lookup l = Check(ptr);
  if (l.what == Found::kCBlock) return -1;
  if (l.what != Found::kBlock) {
    Report(CodeOf(l.what), "KMemHeapSize()", KERR_LINE_FUNCTION);
    return -1;
  }
  if (l.rec->id != heap) {
    Unlock(l);
    return -1;
  }
  u32 n = RequestedSize(HdrAt(l.rec, l.off));
  Unlock(l);
  return static_cast<i32>(n);
}

void* KMemHeapReAlloc(HKHEAP heap, u32 flags, void* ptr, u32 size) {
  if (!HeapsAvailable()) Fatal(KERR_HEAP_NOT_STARTED, "KMemHeapReAlloc()", KERR_LINE_FUNCTION);
  if (size > kMaxRequest) FatalNoMemory(nullptr, KERR_LINE_FUNCTION);
  Lookup l = Check(ptr);
  if (l.what == Found::kCBlock) return nullptr;
  if (l.what != Found::kBlock) {
    if (ptr) Report(CodeOf(l.what), "KMemHeapReAlloc()", KERR_LINE_FUNCTION);
    return KMemHeapAlloc(heap, flags, size);
  }
  if (l.rec->id != heap) {
    Unlock(l);
    return nullptr;
  }
  return Resize(l, ptr, size, nullptr, KERR_LINE_FUNCTION, flags);
}

// ---- walking and reporting ----

BOOL KMemFindNextHeap(u32 previousId, u32* outId, HEAPINFO* info) {
  if (!HeapsAvailable()) {
    KErrSetLastError(KERR_HEAP_NOT_STARTED);
    return 0;
  }
  if (!outId || !info || info->size != sizeof(HEAPINFO)) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  bool passed = previousId == 0;
  for (u32 i = previousId & 0xFF; i < kBucketCount; ++i) {
    Bucket& bucket = gBuckets[i];
    std::lock_guard<SpinLock> lock(bucket.lock);
    for (HeapRec* r = bucket.head; r; r = r->next) {
      if (!r->current) continue;
      if (!passed) {
        if (r->id == previousId) passed = true;
        continue;
      }
      FillHeapInfo(bucket, r, info);
      *outId = r->id;
      return 1;
    }
    passed = true;
  }
  return 0;
}

BOOL KMemFindNextBlock(u32 heapId, void* previous, void** out, BLOCKINFO* info) {
  if (!HeapsAvailable()) {
    KErrSetLastError(KERR_HEAP_NOT_STARTED);
    return 0;
  }
  if (!heapId || !out || !info || info->size != sizeof(BLOCKINFO)) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  Bucket& bucket = gBuckets[heapId & 0xFF];
  std::lock_guard<SpinLock> lock(bucket.lock);
  // The id's records from the oldest (the chain's tail) to the newest.
  HeapRec* records[64];
  u32 count = 0;
  for (HeapRec* r = bucket.head; r && count < 64; r = r->next)
    if (r->id == heapId) records[count++] = r;
  bool passed = previous == nullptr;
  for (u32 i = count; i-- > 0;) {
    HeapRec* r = records[i];
    for (u32 off = r->firstBlock; off < r->top; off += HdrAt(r, off)->size) {
      BlockHdr* b = HdrAt(r, off);
      void* data = (b->flags & BF_FREE) ? DataOf(b) : UserData(b);
      if (!passed) {
        if (data == previous) passed = true;
        continue;
      }
      FillBlockInfo(r, off, info);
      *out = data;
      return 1;
    }
  }
  return 0;
}

BOOL KMemDumpState(KMemDumpCallback callback, void* parameter) {
  if (!callback) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  HEAPINFO info;
  info.size = sizeof(info);
  u32 id = 0;
  while (KMemFindNextHeap(id, &id, &info)) {
    char line[kMaxStoredName + 96];
    KStrFormat(line, sizeof(line), "%s:%d  blocks=%u  %uk/%uk/%uk", info.name, info.line, info.blockCount,
               (info.bytesInUse + 512) >> 10, (info.committed + 512) >> 10, (info.reservedBytes + 512) >> 10);
    callback(parameter, line);
  }
  return 1;
}

// ---- the global operators' road ----

void* KMemOperatorNew(std::size_t size) {
  if (size > kMaxRequest) FatalNoMemory("operator new", KERR_LINE_FUNCTION);
  // One heap per power-of-two size class keeps like sizes together.
  i32 sizeClass = static_cast<i32>(std::bit_width(size | 15));
  return KMemAlloc(static_cast<u32>(size), "operator new", sizeClass, KMEM_FLAG_KEEP | KMEM_FLAG_NO_LEAK);
}

void* KMemOperatorNewAligned(std::size_t size, std::size_t alignment) {
  if (alignment <= kAlign) return KMemOperatorNew(size);
  return CHeapAllocAligned(size, alignment);
}

void KMemOperatorDelete(void* ptr) {
  if (ptr) KMemFree(ptr, "operator delete", KERR_LINE_FUNCTION, 0);
}

// The global operator new and delete go through the heaps; the sanitizer builds
// (the fuzz builds among them) leave them to the sanitizer runtime, which then
// sees every misuse of new and delete (the heaps' own tests run there all the same).
#ifndef KMEM_SANITIZER_RUNTIME
#include "Tessel/KMemNew.h"
#endif
