/*
 * Hands out pool blocks through a fixed array of slots that move between a free list and a used
 * list. The used list runs from least to most recently used: an allocation or a touch puts a slot
 * at the tail, and room is made by releasing from the head. bytesUsed and entriesUsed describe the
 * used list, so both change together with it.
 */
#include "media/LRUCache.h"

#include <cstring>

#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/MemPool.h"

namespace {

void Unlink(LRUCacheEntry*& head, LRUCacheEntry*& tail, LRUCacheEntry* e) {
  if (e->prev) e->prev->next = e->next; else head = e->next;
  if (e->next) e->next->prev = e->prev; else tail = e->prev;
  e->next = e->prev = nullptr;
}

void Append(LRUCacheEntry*& head, LRUCacheEntry*& tail, LRUCacheEntry* e) {
  e->next = nullptr;
  e->prev = tail;
  if (tail) tail->next = e; else head = e;
  tail = e;
}

LRUCacheEntry* TakeSlot(LRUCache* c, u32 size) {
  // Summed in 64 bits so that a large size cannot wrap past the limit.
  if (!c->freeHead || c->bytesUsed + static_cast<u64>(size) > c->byteLimit) return nullptr;
  LRUCacheEntry* e = c->freeHead;
  Unlink(c->freeHead, c->freeTail, e);
  Append(c->usedHead, c->usedTail, e);
  ++c->entriesUsed;
  c->bytesUsed += size;
  return e;
}

}  // namespace

void LRUCacheInit(LRUCache* cache, PoolSystem* pool, u32 byteLimit, LRUCacheDropCallback drop, u32 slotCount) {
  if (!cache || slotCount == 0) ERROR_HALT(__LINE__);
  std::memset(cache, 0, sizeof(*cache));
  cache->pool = pool;
  cache->byteLimit = byteLimit;
  cache->drop = drop;
  cache->slotCount = slotCount;
  cache->entries = static_cast<LRUCacheEntry*>(MEM_POOL_ALLOC(pool, slotCount * sizeof(LRUCacheEntry)));
  std::memset(cache->entries, 0, slotCount * sizeof(LRUCacheEntry));
  for (u32 i = 0; i < slotCount; ++i) Append(cache->freeHead, cache->freeTail, &cache->entries[i]);
}

// A size below the limit lets the loop end, since an emptied cache can take the block. With a
// limit of 100 and blocks of 40 and 50 in use, a request for 30 drops the older 40 and leaves 50 +
// 30.
LRUCacheEntry* LRUCacheAlloc(LRUCache* cache, u32 size, void* owner) {
  if (!cache || size >= cache->byteLimit) ERROR_HALT(__LINE__);
  ++cache->allocations;
  ++cache->accesses;
  LRUCacheEntry* e;
  while (!(e = TakeSlot(cache, size))) LRUCacheRelease(cache, nullptr);
  e->data = MEM_POOL_ALLOC(cache->pool, size);
  e->size = size;
  e->owner = owner;
  return e;
}

// The entry must be in use, as it is unlinked from the used list.
void LRUCacheTouch(LRUCache* cache, LRUCacheEntry* entry) {
  if (!entry) ERROR_HALT(__LINE__);
  if (cache->entriesUsed == 0) return;
  ++cache->accesses;
  Unlink(cache->usedHead, cache->usedTail, entry);
  Append(cache->usedHead, cache->usedTail, entry);
}

void LRUCacheRelease(LRUCache* cache, LRUCacheEntry* entry) {
  if (cache->entriesUsed == 0) return;
  if (!entry) entry = cache->usedHead;
  Unlink(cache->usedHead, cache->usedTail, entry);
  cache->bytesUsed -= entry->size;
  // The callback runs while data is still allocated and the entry is on neither list.
  if (entry->owner && cache->drop) cache->drop(entry);
  if (entry->data) {
    MEM_POOL_FREE(cache->pool, entry->data);
    entry->data = nullptr;
    entry->size = 0;
    entry->owner = nullptr;
  }
  Append(cache->freeHead, cache->freeTail, entry);
  --cache->entriesUsed;
}

// Gives up the slots as well, so the cache needs LRUCacheInit before another LRUCacheAlloc.
void LRUCacheFlush(LRUCache* cache) {
  while (cache->entriesUsed) LRUCacheRelease(cache, nullptr);
  if (cache->entries) MEM_POOL_FREE(cache->pool, cache->entries);
  cache->entries = nullptr;
  cache->freeHead = cache->freeTail = nullptr;
  cache->slotCount = 0;
}

void LRUCacheForEach(LRUCache* cache, LRUCacheVisit visit, void* argument) {
  for (LRUCacheEntry* e = cache->usedHead; e;) {
    // Taken first so that the visitor may release the entry it is given.
    LRUCacheEntry* next = e->next;
    if (!visit(e, argument)) return;
    e = next;
  }
}
