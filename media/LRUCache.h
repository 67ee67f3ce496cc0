// A cache of pool blocks under a byte budget and a slot count; the least
// recently used blocks are dropped to make room. It takes no locks.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;

struct LRUCacheEntry {
  void* data;
  u32 size;
  void* owner;  // null: dropped without the callback
  LRUCacheEntry* next;
  LRUCacheEntry* prev;
};

using LRUCacheDropCallback = void (*)(LRUCacheEntry* entry);
using LRUCacheVisit = u32 (*)(LRUCacheEntry* entry, void* argument);  // 0 stops the walk

struct LRUCache {
  PoolSystem* pool;
  u32 byteLimit;
  u32 bytesUsed;
  u32 entriesUsed;
  LRUCacheEntry* entries;
  u32 slotCount;
  LRUCacheEntry* usedHead;  // least recently used
  LRUCacheEntry* usedTail;  // most recently used
  LRUCacheEntry* freeHead;
  LRUCacheEntry* freeTail;
  LRUCacheDropCallback drop;
  u32 allocations;
  u32 accesses;
};

void LRUCacheInit(LRUCache* cache, PoolSystem* pool, u32 byteLimit, LRUCacheDropCallback drop, u32 slotCount);
// size must be below the byte limit.
LRUCacheEntry* LRUCacheAlloc(LRUCache* cache, u32 size, void* owner);
void LRUCacheTouch(LRUCache* cache, LRUCacheEntry* entry);
// Drops the entry, or the least recently used one when null.
void LRUCacheRelease(LRUCache* cache, LRUCacheEntry* entry);
void LRUCacheFlush(LRUCache* cache);
void LRUCacheForEach(LRUCache* cache, LRUCacheVisit visit, void* argument);
