// Memory pools. Small blocks come from size classes of powers of two, packed
// into chunks of committed pages with one allocation bit per block; larger
// blocks come from the C heap behind a link header that files them in one of
// the system's buckets. Lock order: a class lock, then the system lock; the
// table lock is taken only with no pool lock held.
#include "Corbel/Src/MemPool.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Platform/PlatSanitizer.h"

#if defined(PLAT_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MathText.h"
#include "Platform/PlatException.h"
#include "Platform/PlatSystem.h"
#include "Platform/PlatVirtualMem.h"

namespace {

constexpr u32 kSystemCount = 8;
constexpr u32 kClassMax = 40;
// Class 27 holds 2 GB blocks, the largest power of two a 32-bit size reaches.
constexpr u32 kClassLimit = 28;
constexpr u32 kBucketCount = 1023;
constexpr u32 kIndexStep = 32;
constexpr u32 kIndexSlack = 64;
// Address space kept for each system's chunk index, committed as it grows: the
// index never moves, so it is searched without a lock.
constexpr u32 kIndexMaxEntries = 1u << 20;
constexpr u32 kGlobalLargest = 262144;
constexpr u32 kGlobalFourth = 32768;
constexpr u32 kSystemsExhausted = 0xE0000001u;

// The lines the pools' own fatal checks report.
enum : int {
  LINE_INDEX_INSERT = 609,
  LINE_INDEX_MISSING = 703,
  LINE_INDEX_GROW = 767,
  LINE_CHUNK_CREATE = 800,
  LINE_LARGE_ALLOC = 904,
  LINE_LARGE_REALLOC = 1057,
  LINE_BLOCK_INDEX = 1267,
  LINE_NO_CHUNK = 1272,
  LINE_BLOCK_IN_USE = 1279,
  LINE_REALLOC_NULL = 1581,
  LINE_REALLOC_LARGE = 1589,
  LINE_REALLOC_BEYOND = 1608,
  LINE_REALLOC_MOVE = 1675,
  LINE_REALLOC_FREE_BLOCK = 1696,
  LINE_CLASS_COUNT = 2150,
};

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// A short-held lock: every pool operation holds one for a few dozen
// instructions, where a sleeping lock would cost more than the work.
class PoolLock {
 public:
  constexpr PoolLock() = default;
  PoolLock(const PoolLock&) = delete;
  PoolLock& operator=(const PoolLock&) = delete;

  void Enter() {
    while (m_held.exchange(true, std::memory_order_acquire)) {
      for (u32 spins = 0; m_held.load(std::memory_order_relaxed); ++spins) {
        if (spins < 64) {
          Pause();
        } else {
          std::this_thread::yield();
        }
      }
    }
  }
  void Leave() { m_held.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> m_held{false};
};

class PoolHold {
 public:
  explicit PoolHold(PoolLock& lock) : m_lock(lock) { m_lock.Enter(); }
  ~PoolHold() { m_lock.Leave(); }
  PoolHold(const PoolHold&) = delete;
  PoolHold& operator=(const PoolHold&) = delete;

 private:
  PoolLock& m_lock;
};

struct SizeClass;

// A chunk's header lives on the C heap with its bitmap right behind it.
struct Chunk {
  u8* base;
  u32* bitmap;
  u32 used;
  u32 freeHint;  // the lowest bitmap word that may hold a clear bit
  Chunk* prev;
  Chunk* next;
  SizeClass* sizeClass;
};

struct SizeClass {
  PoolLock lock;
  u32 blockSize = 0;
  u32 blocksPerChunk = 0;
  u32 chunkBytes = 0;
  u32 chunkCount = 0;
  Chunk* first = nullptr;
  Chunk* last = nullptr;
};

// One row of the chunk index, sorted by base. The class is kept here too, so a
// free can find its class lock without touching a header it does not hold yet.
// Rows are read and written as atomic words: frees search the index without a
// lock while the system lock's holder changes it.
struct ChunkEntry {
  Chunk* chunk;
  u8* base;
  SizeClass* sizeClass;
};

// The link header of a large block: 16 bytes, so the data keeps the heap's
// 16-byte alignment.
struct LargeHeader {
  LargeHeader* next;
  u64 reserved;
};
static_assert(sizeof(LargeHeader) == 16, "large-block header keeps 16-byte alignment");

}  // namespace

struct PoolSystem {
  std::atomic<u32> live{0};
  std::atomic<u32> direct{0};
  std::atomic<u32> classCount{0};
  std::atomic<u32> flag{0};
  // Chunks taken out of the index so far: a free that looked a chunk up looks
  // again when this moved before it got the class lock.
  std::atomic<u32> removals{0};
  // Odd while the index changes; a search that saw it move searches again.
  std::atomic<u32> indexSequence{0};
  std::atomic<u32> chunkEntries{0};
  PoolLock lock;
  SizeClass classes[kClassMax];
  u32 chunkCapacity = 0;
  ChunkEntry* chunkIndex = nullptr;  // reserved once for the record, never released
  std::size_t indexCommitted = 0;    // bytes
  LargeHeader* buckets[kBucketCount] = {};
  u64 totalBytes = 0;
  char name[32] = {};
};

namespace {

constinit PoolSystem gSystems[kSystemCount];
constinit PoolLock gTableLock;
// Record 0 is the global pool system; the others are handed out in order and
// come back through the stack of released records.
u32 gReleased[kSystemCount];
u32 gReleasedCount = 0;
u32 gHandedOut = 1;

PoolSystem* Global() { return &gSystems[0]; }

// Blocks of the sanitizer builds are poisoned while free, and chunk memory is
// searched for pointers by the leak checker like any heap block.
void Poison(const void* p, std::size_t n) {
#if defined(PLAT_ASAN)
  ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}
void Unpoison(const void* p, std::size_t n) {
#if defined(PLAT_ASAN)
  ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p;
  (void)n;
#endif
}
void WatchForLeaks(const void* p, std::size_t n, bool on) {
#if defined(PLAT_ASAN)
  if (on)
    __lsan_register_root_region(p, n);
  else
    __lsan_unregister_root_region(p, n);
#else
  (void)p;
  (void)n;
  (void)on;
#endif
}

u32 ClassOf(u32 size) {
  if (size <= 16) return 0;
  return static_cast<u32>(32 - __builtin_clz(size - 1)) - 4;
}

u32 BlocksPerChunk(u32 blockSize) {
  const u64 b = blockSize;
  u32 blocks;
  if (b > 1000000 || b * 256 >= 262144)
    blocks = static_cast<u32>(524288 / b);
  else if (b * 256 >= 65536)
    blocks = 256;
  else
    blocks = static_cast<u32>(65536 / b);
  // Blocks above 512 KB get a chunk each rather than none.
  return blocks ? blocks : 1;
}

u32 BitmapWords(u32 blocks) { return (blocks + 31) / 32; }

u64 ChunkOverhead(const SizeClass* k) { return sizeof(Chunk) + u64{BitmapWords(k->blocksPerChunk)} * 4; }

// The out-of-memory report in the default log.
void OutOfMemoryReport(const char* message) {
  LogPrintf("--------------------------------------------------------");
  LogPrintf("ERROR: Out of memory!");
  LogPrintf("%s", message);
  PlatMemoryStatus m{};
  PlatGetMemoryStatus(&m);
  char v[32];
  LogPrintf("total physical:     %s", FormatThousands(v, sizeof(v), m.totalPhysical));
  LogPrintf("available physical: %s", FormatThousands(v, sizeof(v), m.availablePhysical));
  LogPrintf("total page:         %s", FormatThousands(v, sizeof(v), m.totalPage));
  LogPrintf("available page:     %s", FormatThousands(v, sizeof(v), m.availablePage));
  LogPrintf("total virtual:      %s", FormatThousands(v, sizeof(v), m.totalVirtual));
  LogPrintf("available virtual:  %s", FormatThousands(v, sizeof(v), m.availableVirtual));
  LogPrintf("%s", "");
}

// A fatal check found under a lock: the report and the halt wait until every
// pool lock is released, since both may allocate.
struct Failure {
  Failure() { message[0] = 0; }
  int line = 0;
  bool report = false;  // write the out-of-memory report with the message first
  char message[160];
};

// --- chunk index ---

template <typename T>
T LoadWord(T& word) {
  return std::atomic_ref<T>(word).load(std::memory_order_acquire);
}
template <typename T>
void StoreWord(T& word, T value) {
  std::atomic_ref<T>(word).store(value, std::memory_order_release);
}

ChunkEntry LoadEntry(ChunkEntry& e) { return {LoadWord(e.chunk), LoadWord(e.base), LoadWord(e.sizeClass)}; }
void StoreEntry(ChunkEntry& e, const ChunkEntry& v) {
  StoreWord(e.chunk, v.chunk);
  StoreWord(e.base, v.base);
  StoreWord(e.sizeClass, v.sizeClass);
}

// The position of the last entry of n whose base is at most p, or -1.
int FindEntry(PoolSystem* s, u32 n, const u8* p) {
  int lo = 0, hi = static_cast<int>(n) - 1, found = -1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    if (LoadWord(s->chunkIndex[mid].base) <= p) {
      found = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return found;
}

enum Where { IN_NO_CHUNK, IN_CHUNK, BEYOND_CHUNK };

// Finds the chunk of an address without a lock. *seen gets the removal count
// that goes with the index as searched.
Where Lookup(PoolSystem* s, const u8* p, ChunkEntry* out, u32* seen) {
  for (;;) {
    const u32 before = s->indexSequence.load(std::memory_order_acquire);
    if (before & 1) {
      Pause();
      continue;
    }
    const u32 n = s->chunkEntries.load(std::memory_order_acquire);
    const int i = FindEntry(s, n, p);
    Where where = IN_NO_CHUNK;
    if (i >= 0) {
      *out = LoadEntry(s->chunkIndex[i]);
      const SizeClass* k = out->sizeClass;
      if (!k || !k->blockSize) continue;  // read while it changed
      where = static_cast<u64>(p - out->base) / k->blockSize >= k->blocksPerChunk ? BEYOND_CHUNK : IN_CHUNK;
    }
    *seen = s->removals.load(std::memory_order_acquire);
    if (s->indexSequence.load(std::memory_order_relaxed) == before) return where;
  }
}

// Changes of the index run between these two (system lock held).
void BeginIndexChange(PoolSystem* s) {
  s->indexSequence.store(s->indexSequence.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}
void EndIndexChange(PoolSystem* s) {
  s->indexSequence.store(s->indexSequence.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Room for one more entry (system lock held); false when the index cannot grow.
bool EnsureIndexRoom(PoolSystem* s, u32* newCapacity) {
  *newCapacity = s->chunkCapacity;
  if (s->chunkEntries.load(std::memory_order_relaxed) < s->chunkCapacity) return true;
  *newCapacity = s->chunkCapacity + kIndexStep;
  if (!s->chunkIndex || *newCapacity > kIndexMaxEntries) return false;
  const std::size_t page = PlatPageSize();
  const std::size_t need = (sizeof(ChunkEntry) * *newCapacity + page - 1) & ~(page - 1);
  if (need > s->indexCommitted) {
    if (!PlatVmCommit(reinterpret_cast<u8*>(s->chunkIndex) + s->indexCommitted, need - s->indexCommitted,
                      PLAT_PAGE_READWRITE))
      return false;
    s->indexCommitted = need;
  }
  s->chunkCapacity = *newCapacity;
  return true;
}

void InsertEntry(PoolSystem* s, const ChunkEntry& e) {
  const u32 n = s->chunkEntries.load(std::memory_order_relaxed);
  const int at = FindEntry(s, n, e.base) + 1;
  BeginIndexChange(s);
  for (int i = static_cast<int>(n); i > at; --i) StoreEntry(s->chunkIndex[i], LoadEntry(s->chunkIndex[i - 1]));
  StoreEntry(s->chunkIndex[at], e);
  s->chunkEntries.store(n + 1, std::memory_order_release);
  EndIndexChange(s);
}

// Takes a chunk out of the index; false when it is not there. The capacity
// shrinks when much is unused (the pages stay: searches may still read them).
bool RemoveEntry(PoolSystem* s, const Chunk* c) {
  const u32 n = s->chunkEntries.load(std::memory_order_relaxed);
  const int at = FindEntry(s, n, c->base);
  if (at < 0 || LoadWord(s->chunkIndex[at].chunk) != c) return false;
  BeginIndexChange(s);
  for (u32 i = static_cast<u32>(at); i + 1 < n; ++i) StoreEntry(s->chunkIndex[i], LoadEntry(s->chunkIndex[i + 1]));
  s->chunkEntries.store(n - 1, std::memory_order_release);
  s->removals.fetch_add(1, std::memory_order_release);
  EndIndexChange(s);
  if (n - 1 + kIndexSlack < s->chunkCapacity) s->chunkCapacity -= kIndexStep;
  return true;
}

// --- chunk lists (class lock held) ---

void Unlink(SizeClass* k, Chunk* c) {
  (c->prev ? c->prev->next : k->first) = c->next;
  (c->next ? c->next->prev : k->last) = c->prev;
  c->prev = c->next = nullptr;
}

void PushFront(SizeClass* k, Chunk* c) {
  c->prev = nullptr;
  c->next = k->first;
  (k->first ? k->first->prev : k->last) = c;
  k->first = c;
}

void PushBack(SizeClass* k, Chunk* c) {
  c->next = nullptr;
  c->prev = k->last;
  (k->last ? k->last->next : k->first) = c;
  k->last = c;
}

// The lowest clear bit of the chunk, or blocksPerChunk when there is none.
u32 FindClearBit(Chunk* c, u32 blocks) {
  const u32 words = BitmapWords(blocks);
  for (u32 w = c->freeHint; w < words; ++w) {
    u32 clear = ~c->bitmap[w];
    if (w == words - 1 && (blocks & 31)) clear &= (1u << (blocks & 31)) - 1;
    if (clear) {
      c->freeHint = w;
      return w * 32 + static_cast<u32>(__builtin_ctz(clear));
    }
  }
  c->freeHint = words;
  return blocks;
}

void ReleaseChunk(const SizeClass* k, Chunk* c) {
  Unpoison(c->base, k->chunkBytes);
  WatchForLeaks(c->base, k->chunkBytes, false);
  PlatVmRelease(c->base, k->chunkBytes);
  std::free(c);
}

// A new chunk of the class, entered into the index (class lock held).
Chunk* NewChunk(PoolSystem* s, SizeClass* k, Failure* f) {
  u32 capacity = 0;
  {
    PoolHold hold(s->lock);
    if (!EnsureIndexRoom(s, &capacity)) {
      f->line = LINE_INDEX_GROW;
      std::snprintf(f->message, sizeof(f->message), "(1) Pool Blocks overflowed at %d", static_cast<int>(capacity));
      return nullptr;
    }
  }
  const u32 words = BitmapWords(k->blocksPerChunk);
  auto* c = static_cast<Chunk*>(std::malloc(sizeof(Chunk) + std::size_t{words} * 4));
  auto* memory = static_cast<u8*>(PlatVmReserve(k->chunkBytes));
  const bool committed = memory && PlatVmCommit(memory, k->chunkBytes, PLAT_PAGE_READWRITE);
  if (!c || !committed) {
    std::free(c);
    if (memory) PlatVmRelease(memory, k->chunkBytes);
    PoolHold hold(s->lock);
    f->line = LINE_CHUNK_CREATE;
    std::snprintf(f->message, sizeof(f->message), "(2) nPoolBlocks = %d/%d  nBlockSize = %d  nUsageTableSize = %d",
                  static_cast<int>(s->chunkEntries.load()), static_cast<int>(s->chunkCapacity),
                  static_cast<int>(k->chunkBytes), static_cast<int>(words * 4));
    return nullptr;
  }
  c->base = memory;
  c->bitmap = reinterpret_cast<u32*>(c + 1);
  std::memset(c->bitmap, 0, std::size_t{words} * 4);
  c->used = 0;
  c->freeHint = 0;
  c->prev = c->next = nullptr;
  c->sizeClass = k;
  ++k->chunkCount;
  Poison(memory, k->chunkBytes);
  WatchForLeaks(memory, k->chunkBytes, true);
  PoolHold hold(s->lock);
  if (!EnsureIndexRoom(s, &capacity)) {
    f->line = LINE_INDEX_INSERT;
    std::snprintf(f->message, sizeof(f->message), "(1) Pool Blocks overflowed at %d", static_cast<int>(capacity));
    return nullptr;
  }
  InsertEntry(s, {c, memory, k});
  s->totalBytes += k->chunkBytes + ChunkOverhead(k);
  return c;
}

[[noreturn]] void Fail(const Failure& f, const void* where) {
  if (f.report || f.message[0]) OutOfMemoryReport(f.message);
  ErrorHalt("", where, f.line);
}

// --- large blocks ---

u32 BucketOf(const LargeHeader* h) { return static_cast<u32>(reinterpret_cast<std::uintptr_t>(h) % kBucketCount); }

// Links (system lock held).
void LinkLarge(PoolSystem* s, LargeHeader* h) {
  LargeHeader*& head = s->buckets[BucketOf(h)];
  h->next = head;
  head = h;
}

// Unlinks by address alone: a block that is not there is never read.
bool UnlinkLarge(PoolSystem* s, const LargeHeader* h) {
  for (LargeHeader** link = &s->buckets[BucketOf(h)]; *link; link = &(*link)->next) {
    if (*link == h) {
      *link = h->next;
      return true;
    }
  }
  return false;
}

const LargeHeader* HeaderOf(const void* block) {
  const auto a = reinterpret_cast<std::uintptr_t>(block);
  return a < sizeof(LargeHeader) ? nullptr : reinterpret_cast<const LargeHeader*>(a - sizeof(LargeHeader));
}

// Null when the system went away meanwhile.
void* LargeAlloc(PoolSystem* s, u32 size) {
  auto* h = static_cast<LargeHeader*>(std::malloc(sizeof(LargeHeader) + std::size_t{size}));
  if (!h) {
    Failure f;
    {
      PoolHold hold(s->lock);
      std::snprintf(f.message, sizeof(f.message), "(3) Pool Blocks overflowed at %d",
                    static_cast<int>(s->chunkEntries.load()));
    }
    f.line = LINE_LARGE_ALLOC;
    Fail(f, GetReturnAddress());
  }
  {
    PoolHold hold(s->lock);
    if (s->live.load(std::memory_order_relaxed)) {
      LinkLarge(s, h);
      return h + 1;
    }
  }
  std::free(h);
  return nullptr;
}

void LargeFree(PoolSystem* s, void* block) {
  const LargeHeader* h = HeaderOf(block);
  {
    PoolHold hold(s->lock);
    // A pool destroyed meanwhile took its blocks with it.
    if (!s->live.load(std::memory_order_relaxed)) return;
    if (!h || !UnlinkLarge(s, h)) h = nullptr;
  }
  // Not in its bucket: freed twice, or freed into another pool.
  if (!h) ERROR_HALT(__LINE__);
  std::free(const_cast<LargeHeader*>(h));
}

// Null when the block is not one of the system's large blocks.
void* LargeRealloc(PoolSystem* s, void* block, u32 size) {
  const LargeHeader* h = HeaderOf(block);
  {
    PoolHold hold(s->lock);
    if (!s->live.load(std::memory_order_relaxed) || !h || !UnlinkLarge(s, h)) return nullptr;
  }
  auto* moved = static_cast<LargeHeader*>(std::realloc(const_cast<LargeHeader*>(h), sizeof(LargeHeader) + size));
  if (!moved) {
    Failure f;
    f.line = LINE_LARGE_REALLOC;
    f.report = true;  // with an empty message line
    Fail(f, GetReturnAddress());
  }
  PoolHold hold(s->lock);
  LinkLarge(s, moved);
  return moved + 1;
}

// The system of a call: null is the global one, made on first use.
PoolSystem* Resolve(PoolSystem* system) {
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount) ERROR_HALT(__LINE__);
  if (s->live.load(std::memory_order_acquire)) return s;
  if (s == Global()) {
    PoolSystemCreate(nullptr, "Global Pool System", kGlobalLargest, kGlobalFourth);
    return s;
  }
  // A pool system that was destroyed or never made.
  ERROR_HALT(__LINE__);
}

// Sets a record up (table lock held).
void Setup(PoolSystem* s, const char* name, u32 classCount) {
  PoolHold hold(s->lock);
  std::memset(s->name, 0, sizeof(s->name));
  if (name) std::strncpy(s->name, name, sizeof(s->name) - 1);
  for (u32 c = 0; c < classCount; ++c) {
    SizeClass& k = s->classes[c];
    k.blockSize = 1u << (c + 4);
    k.blocksPerChunk = BlocksPerChunk(k.blockSize);
    k.chunkBytes = k.blocksPerChunk * k.blockSize;
    k.chunkCount = 0;
    k.first = k.last = nullptr;
  }
  std::memset(s->buckets, 0, sizeof(s->buckets));
  if (!s->chunkIndex) s->chunkIndex = static_cast<ChunkEntry*>(PlatVmReserve(sizeof(ChunkEntry) * kIndexMaxEntries));
  BeginIndexChange(s);
  s->chunkEntries.store(0, std::memory_order_release);
  EndIndexChange(s);
  s->chunkCapacity = 0;
  s->totalBytes = 0;
  s->direct.store(0, std::memory_order_relaxed);
  s->classCount.store(classCount, std::memory_order_relaxed);
  s->live.store(1, std::memory_order_release);
}

}  // namespace

void PoolSystemCreate(PoolSystem** handle, const char* name, u32 largest, u32) {
  const u32 classCount = ClassOf(largest) + 1;
  if (classCount > kClassMax) ERROR_HALT(LINE_CLASS_COUNT);
  gTableLock.Enter();
  PoolSystem* s = Global();
  if (!handle) {
    if (s->live.load(std::memory_order_relaxed)) {
      gTableLock.Leave();
      return;
    }
  } else {
    u32 record;
    if (gReleasedCount)
      record = gReleased[--gReleasedCount];
    else if (gHandedOut < kSystemCount)
      record = gHandedOut++;
    else {
      gTableLock.Leave();
      *handle = nullptr;
      OutOfMemoryReport("Insufficient pre-allocated pool systems");
      PlatRaiseException(kSystemsExhausted);
      // Only a filter that lets execution continue comes back here.
      ERROR_HALT(__LINE__);
    }
    s = &gSystems[record];
    *handle = s;
  }
  Setup(s, name, classCount < kClassLimit ? classCount : kClassLimit);
  gTableLock.Leave();
}

void PoolSystemDestroy(PoolSystem* system) {
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount) return;
  // Held throughout, so the global system is not made again half torn down.
  PoolHold table(gTableLock);
  if (!s->live.load(std::memory_order_relaxed)) return;
  s->live.store(0, std::memory_order_release);
  const u32 classCount = s->classCount.load(std::memory_order_relaxed);
  for (u32 c = 0; c < classCount; ++c) {
    SizeClass& k = s->classes[c];
    PoolHold hold(k.lock);
    for (Chunk* chunk = k.first; chunk;) {
      Chunk* next = chunk->next;
      ReleaseChunk(&k, chunk);
      chunk = next;
    }
    k.first = k.last = nullptr;
    k.chunkCount = 0;
  }
  {
    PoolHold hold(s->lock);
    BeginIndexChange(s);
    s->chunkEntries.store(0, std::memory_order_release);
    s->removals.fetch_add(1, std::memory_order_release);
    EndIndexChange(s);
    s->chunkCapacity = 0;
    for (LargeHeader*& head : s->buckets) {
      while (LargeHeader* h = head) {
        head = h->next;
        std::free(h);
      }
    }
    s->totalBytes = 0;
    s->direct.store(0, std::memory_order_relaxed);
    s->classCount.store(0, std::memory_order_relaxed);
    std::memset(s->name, 0, sizeof(s->name));
  }
  if (s != Global()) gReleased[gReleasedCount++] = static_cast<u32>(s - gSystems);
}

void PoolSystemTrim(PoolSystem* system) {
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount || !s->live.load(std::memory_order_acquire)) return;
  const u32 classCount = s->classCount.load(std::memory_order_relaxed);
  for (u32 c = 0; c < classCount; ++c) {
    SizeClass& k = s->classes[c];
    Failure f;
    k.lock.Enter();
    for (Chunk* chunk = k.first; chunk && !f.line;) {
      Chunk* next = chunk->next;
      if (chunk->used == 0) {
        bool removed;
        {
          PoolHold hold(s->lock);
          removed = RemoveEntry(s, chunk);
          if (removed) s->totalBytes -= k.chunkBytes + ChunkOverhead(&k);
        }
        if (!removed) {
          f.line = LINE_INDEX_MISSING;
          break;
        }
        Unlink(&k, chunk);
        --k.chunkCount;
        ReleaseChunk(&k, chunk);
      }
      chunk = next;
    }
    k.lock.Leave();
    if (f.line) Fail(f, GetReturnAddress());
  }
}

void PoolSystemSetDirect(PoolSystem* system, BOOL direct) {
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount) return;
  PoolHold hold(s->lock);
  if (s->classCount.load(std::memory_order_relaxed) == 0) return;
  s->direct.store(direct ? 1u : 0u, std::memory_order_relaxed);
}

void PoolSystemSetFlag(PoolSystem* system, u32 value) {
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount) return;
  PoolHold hold(s->lock);
  if (s->classCount.load(std::memory_order_relaxed) == 0) return;
  s->flag.store(value, std::memory_order_relaxed);
}

u32 PoolSystemGetFlag(PoolSystem* system) {
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount) return 0;
  return s->flag.load(std::memory_order_relaxed);
}

u32 PoolSystemGetBytes(PoolSystem* system) {
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount) return 0;
  PoolHold hold(s->lock);
  return s->totalBytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(s->totalBytes);
}

void* PoolAlloc(PoolSystem* system, u32 size, const char*, int) {
  for (;;) {
    PoolSystem* s = Resolve(system);
    const u32 cls = ClassOf(size);
    if (s->direct.load(std::memory_order_relaxed) || cls >= s->classCount.load(std::memory_order_relaxed)) {
      if (void* p = LargeAlloc(s, size)) return p;
      continue;
    }
    SizeClass* k = &s->classes[cls];
    k->lock.Enter();
    if (!s->live.load(std::memory_order_relaxed)) {
      k->lock.Leave();
      continue;
    }
    Failure f;
    Chunk* c = k->first;
    u32 index = 0;
    if (!c || c->used >= k->blocksPerChunk) {
      c = NewChunk(s, k, &f);
      if (c) PushFront(k, c);
    } else {
      index = FindClearBit(c, k->blocksPerChunk);
    }
    if (!c) {
      if (!f.line) f.line = LINE_NO_CHUNK;
    } else if (index >= k->blocksPerChunk) {
      f.line = LINE_BLOCK_INDEX;
    } else if (c->bitmap[index >> 5] & (1u << (index & 31))) {
      f.line = LINE_BLOCK_IN_USE;
    }
    if (f.line) {
      k->lock.Leave();
      Fail(f, GetReturnAddress());
    }
    c->bitmap[index >> 5] |= 1u << (index & 31);
    ++c->used;
    if (c->used == k->blocksPerChunk && c->next && c->next->used < k->blocksPerChunk) {
      Unlink(k, c);
      PushBack(k, c);
    }
    u8* block = c->base + std::size_t{index} * k->blockSize;
    Unpoison(block, k->blockSize);
    k->lock.Leave();
    return block;
  }
}

void PoolFree(PoolSystem* system, void* block, const char*, int) {
  if (!block) return;
  PoolSystem* s = system ? system : Global();
  if (s < gSystems || s >= gSystems + kSystemCount) ERROR_HALT(__LINE__);
  // The pool and its blocks are gone: nothing to give back.
  if (!s->live.load(std::memory_order_acquire)) return;
  const u8* p = static_cast<const u8*>(block);
  for (;;) {
    ChunkEntry e{};
    u32 seen = 0;
    const Where where = Lookup(s, p, &e, &seen);
    if (where != IN_CHUNK) {
      LargeFree(s, block);
      return;
    }
    SizeClass* k = e.sizeClass;
    PoolHold hold(k->lock);
    if (!s->live.load(std::memory_order_relaxed)) return;
    if (s->removals.load(std::memory_order_relaxed) != seen) continue;
    Chunk* c = e.chunk;
    const u32 index = static_cast<u32>(static_cast<std::size_t>(p - e.base) / k->blockSize);
    const u32 word = index >> 5, bit = 1u << (index & 31);
    // A block freed twice is left alone.
    if (!(c->bitmap[word] & bit)) return;
    c->bitmap[word] &= ~bit;
    --c->used;
    if (word < c->freeHint) c->freeHint = word;
    Poison(e.base + std::size_t{index} * k->blockSize, k->blockSize);
    if (c->prev && c->prev->used == k->blocksPerChunk) {
      Unlink(k, c);
      PushFront(k, c);
    }
    return;
  }
}

void* PoolRealloc(PoolSystem* system, void* block, u32 size, const char* file, int line) {
  if (!block) {
    void* p = PoolAlloc(system, size, file, line);
    if (!p) ERROR_HALT(LINE_REALLOC_NULL);
    return p;
  }
  PoolSystem* s = Resolve(system);
  const u8* p = static_cast<const u8*>(block);
  for (;;) {
    ChunkEntry e{};
    u32 seen = 0;
    const Where where = Lookup(s, p, &e, &seen);
    if (where != IN_CHUNK) {
      void* moved = LargeRealloc(s, block, size);
      if (!moved) ERROR_HALT(where == IN_NO_CHUNK ? LINE_REALLOC_LARGE : LINE_REALLOC_BEYOND);
      return moved;
    }
    SizeClass* k = e.sizeClass;
    k->lock.Enter();
    if (!s->live.load(std::memory_order_relaxed)) {
      k->lock.Leave();
      ERROR_HALT(__LINE__);
    }
    if (s->removals.load(std::memory_order_relaxed) != seen) {
      k->lock.Leave();
      continue;
    }
    const u32 index = static_cast<u32>(static_cast<std::size_t>(p - e.base) / k->blockSize);
    const bool used = e.chunk->bitmap[index >> 5] & (1u << (index & 31));
    const u32 blockSize = k->blockSize;
    k->lock.Leave();
    if (!used) ERROR_HALT(LINE_REALLOC_FREE_BLOCK);
    if (blockSize >= size) return block;
    void* moved = PoolAlloc(s, size, file, line);
    if (!moved) ERROR_HALT(LINE_REALLOC_MOVE);
    std::memcpy(moved, block, blockSize);
    PoolFree(s, block, file, line);
    return moved;
  }
}

void* MemAlloc(u32 size, const char* file, int line) { return PoolAlloc(nullptr, size, file, line); }

BOOL MemFree(void* block, const char* file, int line) {
  PoolFree(nullptr, block, file, line);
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

void* MemPoolAllocZero(PoolSystem* pool, u32 size, const char* file, int line) {
  void* block = PoolAlloc(pool, size, file, line);
  if (!block) ERROR_HALT(__LINE__);
  std::memset(block, 0, size);
  return block;
}
