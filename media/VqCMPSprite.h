// The sprite cache: unit graphics loaded on demand, one group of directions at
// a time, partly in the background, under a byte limit with least recently
// used eviction. Headers live in an LRU cache found by base name, loaded
// groups in sprite records found by the graphic and group, and every record in
// one of 5120 nodes on two lists: A in order of use, B in order of
// background request.
//
// One critical section guards the lists, the byte count, both hashes and the
// header cache; it is never held across a file read, a wait for a load or a
// decode. A node is locked while its decode runs, and held while a caller
// waits for its load and, after a frame was found, until that thread's next
// call: eviction stops at either, so a frame stays valid for the thread that
// got it while others load and evict.
#pragma once

#include "Platform/PlatTypes.h"

struct CelContext;
struct GfxHashEntry;
struct PoolSystem;

inline constexpr u32 SPRITE_CACHE_NODES = 5120;
inline constexpr u32 SPRITE_HEADER_ENTRIES = 4096;
inline constexpr u32 SPRITE_YOUNG_MS = 15000;  // background requests evict nothing used more recently

enum : u32 {
  SPRITE_NODE_ON_B = 0x1,
  SPRITE_NODE_LOCKED = 0x2,
};

struct SpriteCacheNode {
  void* block;  // the SpriteRecord
  u32 charged;
  GfxHashEntry* data;
  u32 flags;
  u32 tick;  // of last use, once stamped
  u32 stamped;
  u64 serial;  // its last use in the order of uses
  SpriteCacheNode* next;
  SpriteCacheNode* prev;
  u32 holds;  // threads that keep a frame of it or wait for its load
  u32 generation;  // counts the records it has held
};

struct SpriteCacheList {
  SpriteCacheNode* head;  // oldest
  SpriteCacheNode* tail;
};

struct SpriteCache {
  PoolSystem* pool;
  u32 limit;
  u64 charged;
  u32 count;
  SpriteCacheNode* nodes;
  SpriteCacheList a, b, free;
  void (*release)(GfxHashEntry* entry);
  u32 allocations;
  u32 uses;
};

// Started by VqCMPInit and stopped by VqCMPShutdown.
void VqCMPSpriteCacheStart(PoolSystem* pool, u32 spriteLimit, u32 headerCapacity);
void VqCMPSpriteCacheStop(u32 release);

// The codec's entry for every image draw: 1 with the context's pFrame and
// nFramesPerDir set; 0 (pFrame cleared) when the image is not there. Contexts
// of a cel file resolve through it, unit graphics through the cache. queryOnly
// asks without loading; preloadAsync lets the next direction group load in
// the background.
u32 VqCMPLoadCelContext(CelContext* context, u32 queryOnly, u32 preloadAsync);
// The unit-graphic road of VqCMPLoadCelContext (a context without hCel): 1
// with pFrame and nFramesPerDir set; query only answers whether the group is
// there without loading; preloadAsync fetches the graphic's second group in
// the background.
u32 VqCMPSpriteLoadUnit(CelContext* context, u32 queryOnly, u32 preloadAsync);
// Starts a background load of the context's group unless it is there.
u32 VqCMPRequestCelContext(CelContext* context);
// Background requests that have neither failed nor finished.
u32 VqCMPCountPendingLoads();
u32 VqCMPIsLoadPending(u32 unitType, u32 mode, u32 classId);
inline u32 VqCMPIsBlockPending(u32 unitType, u32 mode, u32 classId) { return VqCMPIsLoadPending(unitType, mode, classId); }
// Frees every unfinished background load (client shut-down, before the caches stop).
void VqCMPCancelPendingLoads();
u32 VqCMPGetSpriteCacheUsed();
u32 VqCMPGetSpriteCacheLimit();
u32 VqCMPGetHeaderCacheUsed();
u32 VqCMPGetHeaderCacheLimit();

// The direction of the graphic's first group shown for linear direction a of
// n while the wanted group has not arrived; the second table with second set.
u32 VqCMPDirectionFallback(u32 a, u32 n, u32 groupSize, u32 second);
