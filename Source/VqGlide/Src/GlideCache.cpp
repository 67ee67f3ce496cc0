// The Glide renderer's texture caches: the division of texture memory at
// each window open and five caches of fixed-size blocks, used least recently
// first, whose owners are told when their block goes.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqGlide/Src/GlideLocal.h"

// Divides the board's texture memory into fixed-size blocks and takes back the least recently used
// one when a cache is full. GlidePlanTextureMemory lays out the ranges at window open, and
// CacheCreate threads the blocks of each range on a free list. CacheAllocate moves a block to the
// tail of the used list, CacheTouch moves it back there on use, and eviction takes the head.
// Owners record a one-based block number, zero meaning not cached, which ClearOwner resets when
// the block goes. GlideReleaseCaches writes through those owner pointers, so the owners must still
// exist when it runs.
TextureCache gtSpriteCaches[4] = {};
TextureCache gtSubtileCache = {};
TextureCache gtFloorCache = {};
RendererCacheStats gtGlideCacheStats = {};

namespace {

constexpr u32 kTwoMegabytes = 0x200000;
constexpr u32 kLargeBlock = 65536, kMediumBlock = 16384, kSmallBlock = 4096;
constexpr u32 kSubtileBlock = 1024, kFloorBlock = 32768;
constexpr u32 kMinimumMemory = 3670016;
constexpr u32 kFloorMinimum = 1887436;

// Serves the free and the used list alike, so the caller must pass the head and tail of the list
// the item is really on. Clearing both links at the end lets Append take the item next.
void Unlink(TextureCacheItem*& head, TextureCacheItem*& tail, TextureCacheItem* item) {
  if (item->previous)
    item->previous->next = item->next;
  else if (head == item)
    head = item->next;
  if (item->next)
    item->next->previous = item->previous;
  else if (tail == item)
    tail = item->previous;
  item->next = item->previous = nullptr;
}

void Append(TextureCacheItem*& head, TextureCacheItem*& tail, TextureCacheItem* item) {
  item->next = nullptr;
  item->previous = tail;
  if (tail)
    tail->next = item;
  else
    head = item;
  tail = item;
}

// The owner's reference to the block goes.
void ClearOwner(TextureCache* cache, TextureCacheItem* item) {
  // The owner pointer means something different in each kind of cache: a frame slot with one entry
  // per row, the bytes of a tile block, or a tile handle. A sprite owner may be null, because
  // GlideReleaseFrameSlot detaches slots that go away first.
  switch (cache->kind) {
    case GLIDE_CACHE_SPRITE:
      if (item->owner && item->row < 5) static_cast<CelFrameSlot*>(item->owner)->entries[item->row] = 0;
      break;
    case GLIDE_CACHE_SUBTILE:
      if (item->owner) KStore16(static_cast<u8*>(item->owner) + BLOCK_CACHE_INDEX, 0);
      break;
    case GLIDE_CACHE_FLOOR:
      // A floor block must have been given its owner before it can be evicted, flushed or freed; a
      // null one halts here.
      if (!item->owner) ERROR_HALT(__LINE__);
      KStore16(static_cast<TileHandle*>(item->owner)->record + TILE_CACHE_INDEX, 0);
      break;
  }
  item->owner = nullptr;
}

// The used list's oldest block back to the free list, its owner told.
void EvictHead(TextureCache* cache) {
  TextureCacheItem* item = cache->usedHead;
  Unlink(cache->usedHead, cache->usedTail, item);
  ClearOwner(cache, item);
  Append(cache->freeHead, cache->freeTail, item);
  --cache->usedCount;
}

i32 TakeFree(TextureCache* cache) {
  // Fullness is judged by the counts and not by an empty free list, because a block taken out by
  // the 2 MB rule counts as used yet is on neither list.
  if (cache->usedCount == cache->nMaxNumItems) return 0;
  TextureCacheItem* item = cache->freeHead;
  if (!item) ERROR_HALT(__LINE__);
  Unlink(cache->freeHead, cache->freeTail, item);
  Append(cache->usedHead, cache->usedTail, item);
  ++cache->usedCount;
  // One-based, so that 0 can mean that no block was free.
  return item->index + 1;
}

bool Usable(const TextureCache& c) { return c.nMaxNumItems - c.usedCount >= 1; }

}  // namespace

u32 GlideAlignBlock(u32 size, u32 alignment) {
  if (alignment == 0) return size;
  // Rounds up to the next multiple, which works only for a power of two. Size 128 at alignment 256
  // gives (255 | 128) + 1 = 256, while 4096 at 256 has no low bits set and stays 4096.
  return ((alignment - 1) & size) ? (((alignment - 1) | size) + 1) : size;
}

u32 CacheCreate(TextureCache* cache, u32 start, u32 end, u32 block, GlideCacheKind kind, u32 uma) {
  if (!cache || block == 0 || end < start) ERROR_HALT(__LINE__);
  *cache = TextureCache{};
  cache->kind = kind;
  cache->blockSize = block;
  // Bytes short of a whole block are left out: a range of 200000 bytes in blocks of 65536 makes 3
  // blocks and leaves 3392 bytes.
  cache->nMaxNumItems = static_cast<i32>((end - start) / block);
  const u32 n = static_cast<u32>(cache->nMaxNumItems);
  cache->tItems = n ? static_cast<TextureCacheItem*>(MEM_ALLOC(n * sizeof(TextureCacheItem))) : nullptr;
  if (n && !cache->tItems) ERROR_HALT(__LINE__);
  if (n) std::memset(cache->tItems, 0, n * sizeof(TextureCacheItem));
  TextureCacheItem* items = cache->tItems;
  for (u32 i = 0; i < n; ++i) {
    items[i].index = static_cast<i32>(i);
    items[i].address = start + i * block;
    items[i].next = i + 1 < n ? &items[i + 1] : nullptr;
    items[i].previous = i > 0 ? &items[i - 1] : nullptr;
  }
  cache->freeHead = n ? &items[0] : nullptr;
  cache->freeTail = n ? &items[n - 1] : nullptr;
  // On a board without unified memory, a block lying across the 2 MB line is kept from use. Block
  // size 65536 from address 2064384 would run to 2129920, past 2097152, and so be taken out.
  if (!uma && n >= 2) {
    for (u32 i = 1; i + 1 < n; ++i) {
      TextureCacheItem* item = &items[i];
      if (item->address < kTwoMegabytes && item->address + block > kTwoMegabytes) {
        Unlink(cache->freeHead, cache->freeTail, item);
        // An inner block keeps its index, so the maximum must stand; counting it as used makes the
        // cache full one block sooner.
        cache->usedCount = 1;
        break;
      }
    }
    TextureCacheItem* last = &items[n - 1];
    if (last->address < kTwoMegabytes && last->address + block > kTwoMegabytes) {
      // The last block can simply be dropped from the count, which also lowers the end returned
      // below.
      --cache->nMaxNumItems;
      Unlink(cache->freeHead, cache->freeTail, last);
    }
  }
  // The end of the last whole block, where a chained range starts, so the remainder passes to the
  // next cache.
  return start + static_cast<u32>(cache->nMaxNumItems) * block;
}

void CacheRelease(TextureCache* cache, u32 evict) {
  if (!cache) ERROR_HALT(__LINE__);
  // Evicting first resets the block numbers held by owners, which would otherwise name blocks of a
  // freed array. The count, not the list, ends the loop, so a block counted out by the 2 MB rule
  // is worked off too.
  if (evict)
    while (cache->usedCount > 0) CacheEvictOldest(cache);
  if (cache->tItems) MEM_FREE(cache->tItems);
  *cache = TextureCache{};
}

i32 CacheAllocate(TextureCache* cache) {
  if (!cache || !cache->tItems) ERROR_HALT(__LINE__);
  if (cache->kind == GLIDE_CACHE_FLOOR) {
    i32 got = TakeFree(cache);
    if (got) return got;
    // The used list is never empty here unless the count is wrong, so a single eviction must free
    // a block.
    CacheEvictOldest(cache);
    got = TakeFree(cache);
    if (!got) ERROR_HALT(__LINE__);
    return got;
  }
  for (;;) {
    const i32 got = TakeFree(cache);
    if (got) return got;
    // A cache with nothing to evict would never give a block; the plan
    // makes none such.
    if (cache->usedCount <= 0) ERROR_HALT(__LINE__);
    CacheEvictOldest(cache);
  }
}

// Takes the one-based number that CacheAllocate returned, whereas CacheFreeItem takes a zero-based
// index. The block must be in use, since Unlink is given the ends of the used list.
void CacheTouch(TextureCache* cache, i32 index) {
  if (cache->usedCount <= 1) return;
  if (index == 0 || index > cache->nMaxNumItems || index < 1) ERROR_HALT(__LINE__);
  TextureCacheItem* item = &cache->tItems[index - 1];
  Unlink(cache->usedHead, cache->usedTail, item);
  Append(cache->usedHead, cache->usedTail, item);
}

void CacheEvictOldest(TextureCache* cache) {
  if (cache->usedCount == 0) return;
  if (!cache->usedHead) {
    // Only the block the 2 MB rule took out is counted.
    --cache->usedCount;
    return;
  }
  EvictHead(cache);
}

// Gives back one block ahead of its turn, by zero-based index. The block must be on the used list,
// or the links and the count no longer agree.
void CacheFreeItem(TextureCache* cache, i32 index) {
  if (cache->usedCount == 0) return;
  if (index < 0 || index >= cache->nMaxNumItems || !cache->tItems) ERROR_HALT(__LINE__);
  TextureCacheItem* item = &cache->tItems[index];
  Unlink(cache->usedHead, cache->usedTail, item);
  ClearOwner(cache, item);
  Append(cache->freeHead, cache->freeTail, item);
  --cache->usedCount;
}

// Runs on the list rather than the count, so a block held back by the 2 MB rule stays counted and
// the cache remains fit for use.
void CacheFlush(TextureCache* cache) {
  while (cache->usedHead) EvictHead(cache);
}

u32 GlidePlanTextureMemory() {
  const u32 n = static_cast<u32>(gGlide.tmuCount);
  const u32 a = gGlide.textureAlign;
  const u32 large = GlideAlignBlock(kLargeBlock, a), medium = GlideAlignBlock(kMediumBlock, a);
  const u32 small = GlideAlignBlock(kSmallBlock, a), subtile = GlideAlignBlock(kSubtileBlock, a);
  const u32 floor = GlideAlignBlock(kFloorBlock, a), glyph = GlideAlignBlock(128, a);
  u32 total = 0;
  for (u32 t = 0; t < n; ++t) {
    gGlide.tmuLow[t] = gGr.grTexMinAddress(static_cast<i32>(t));
    gGlide.tmuHigh[t] = gGr.grTexMaxAddress(static_cast<i32>(t));
    total += gGlide.tmuHigh[t] - gGlide.tmuLow[t];
  }
  // The sum runs over all texture units, so a board with two units of 2 MB passes although neither
  // would do alone.
  if (total < kMinimumMemory) {
    LogPrintf("\t\tDoesn't have enough video memory (3.5 MB) to adequately run Vharune II!\n");
    return 0;
  }
  const u32 low0 = gGlide.tmuLow[0], high0 = gGlide.tmuHigh[0];
  const u32 uma = gGlide.uma;
  // Each range of the plan: a start at or above the last, within the unit.
  struct Range {
    TextureCache* cache;
    u32 start, end, block;
    GlideCacheKind kind;
    const char* name;
    bool chained;  // starts where the range before it ends
  };
  // Five is the most the plan makes: floor, subtile and three sprite caches.
  Range ranges[5];
  u32 count = 0;
  auto add = [&](TextureCache* c, u32 start, u32 end, u32 block, GlideCacheKind kind, const char* name) {
    ranges[count++] = Range{c, start, end, block, kind, name, false};
  };
  auto follow = [&](TextureCache* c, u32 end, u32 block, const char* name) {
    // The start is filled in when the cache before it in the array has been made, so a chained
    // range must directly follow its neighbour.
    ranges[count++] = Range{c, 0, end, block, GLIDE_CACHE_SPRITE, name, true};
  };
  // Done in 64 bits so that an oversized plan is caught before its addresses are narrowed to 32.
  auto fits = [](u64 start, u64 end, u64 low, u64 high) { return start >= low && end >= start && end <= high; };
  bool ok = true;
  const char* failed = "";
  if (gGlide.floorCaches) {
    // The debug font's glyphs, then the video panel's two textures of its own.
    const u64 glyphsEnd = static_cast<u64>(low0) + 96ull * glyph;
    const u64 c = glyphsEnd <= high0 ? glyphsEnd + GlideVideoPlaceTextures(static_cast<u32>(glyphsEnd), a) : glyphsEnd;
    ok = c <= high0;
    const u32 spare = ok ? high0 - static_cast<u32>(c) : 0;
    u64 floorEnd = c, subtileEnd = c;
    if (n >= 2) {
      // With two units, floors get three quarters of what is spare in unit 0 but at least the
      // minimum, and subtiles the rest. A spare of 2000000 would give 1500000, so floors take
      // 1887436 and subtiles 112564.
      const u64 f = static_cast<u64>(spare) * 3 / 4 > kFloorMinimum ? static_cast<u64>(spare) * 3 / 4 : kFloorMinimum;
      floorEnd = c + f;
      subtileEnd = high0;
    } else {
      // With one unit all caches share it. A spare of 8000000 gives floors the cap of 3145728 and
      // subtiles the cap of 1048576, leaving 3805696 for sprites.
      const u64 f = spare / 2 < 3145728 ? spare / 2 : 3145728;
      const u64 s = spare / 4 < 1048576 ? spare / 4 : 1048576;
      floorEnd = c + f;
      subtileEnd = floorEnd + s;
    }
    if (ok && (!fits(c, floorEnd, low0, high0) || !fits(floorEnd, subtileEnd, low0, high0))) ok = false;
    if (!ok) failed = "the floor and subtile caches";
    u64 base, end;
    if (n >= 2) {
      base = gGlide.tmuLow[1];
      end = gGlide.tmuHigh[1];
    } else {
      base = subtileEnd;
      end = high0;
    }
    if (ok && end < base) {
      ok = false;
      failed = "the sprite caches";
    }
    if (ok) {
      add(&gtFloorCache, static_cast<u32>(c), static_cast<u32>(floorEnd), floor, GLIDE_CACHE_FLOOR, "floor");
      add(&gtSubtileCache, static_cast<u32>(floorEnd), static_cast<u32>(subtileEnd), subtile, GLIDE_CACHE_SUBTILE,
          "subtile");
      const u64 r = end - base;
      // Cumulative ends at 25, 65 and 100 percent give large, medium and small sprites about 25,
      // 40 and 35 percent of the range.
      add(&gtSpriteCaches[1], static_cast<u32>(base), static_cast<u32>(base + r * 25 / 100), large,
          GLIDE_CACHE_SPRITE, "large sprite");
      follow(&gtSpriteCaches[2], static_cast<u32>(base + r * 65 / 100), medium, "medium sprite");
      follow(&gtSpriteCaches[3], static_cast<u32>(end), small, "small sprite");
    }
  } else {
    const u64 c = static_cast<u64>(low0) + GlideVideoPlaceTextures(low0, a);
    ok = c <= high0;
    if (!ok) failed = "the sprite caches";
    if (ok) {
      const u64 r = high0 - c;
      if (n >= 2) {
        add(&gtSpriteCaches[2], static_cast<u32>(c), static_cast<u32>(c + r * 50 / 100), medium, GLIDE_CACHE_SPRITE,
            "medium sprite");
        follow(&gtSpriteCaches[3], high0, small, "small sprite");
        if (gGlide.tmuHigh[1] < gGlide.tmuLow[1]) {
          ok = false;
          failed = "the large sprite cache";
        } else {
          add(&gtSpriteCaches[1], gGlide.tmuLow[1], gGlide.tmuHigh[1], large, GLIDE_CACHE_SPRITE, "large sprite");
        }
      } else {
        add(&gtSpriteCaches[1], static_cast<u32>(c), static_cast<u32>(c + r * 50 / 100), large, GLIDE_CACHE_SPRITE,
            "large sprite");
        follow(&gtSpriteCaches[2], static_cast<u32>(c + r * 75 / 100), medium, "medium sprite");
        follow(&gtSpriteCaches[3], high0, small, "small sprite");
      }
    }
  }
  // A board too small for the plan fails the open rather than make a cache
  // of no block.
  u32 made = 0;
  if (ok) {
    u32 previousEnd = 0;
    for (u32 i = 0; i < count && ok; ++i) {
      Range& r = ranges[i];
      if (r.chained) r.start = previousEnd;
      if (r.end < r.start) {
        ok = false;
        failed = r.name;
        break;
      }
      previousEnd = CacheCreate(r.cache, r.start, r.end, r.block, r.kind, uma);
      // Counted before the usability test, so that a cache found useless is released with the
      // others.
      ++made;
      if (!Usable(*r.cache)) {
        ok = false;
        failed = r.name;
      }
    }
  }
  if (!ok) {
    LogPrintf("Glide: the texture memory cannot hold %s of the texture memory plan", failed);
    // No block has been handed out yet, so there are no owners to tell.
    for (u32 i = 0; i < made; ++i) CacheRelease(ranges[i].cache, 0);
    return 0;
  }
  for (u32 s = 1; s <= 3; ++s)
    gtGlideCacheStats.spriteBytes[s - 1] = static_cast<u32>(gtSpriteCaches[s].nMaxNumItems) * gtSpriteCaches[s].blockSize;
  if (gGlide.floorCaches) {
    GlideDebugFontDownload(low0, a);
    gtGlideCacheStats.floorBytes = static_cast<u32>(ranges[0].end - ranges[0].start);
    gtGlideCacheStats.subtileBytes =
        n >= 2 ? high0 - ranges[0].end : static_cast<u32>(ranges[1].end - ranges[1].start);
  }
  GlideSpriteInit();
  // From here on a released tile hands its blocks back through GlideReleaseTile.
  VqCMPSetTileReleaseCallback(GlideReleaseTile);
  return 1;
}

void GlideReleaseFrameSlot(CelFrameSlot* slot) {
  if (!slot) return;
  for (u32 r = 0; r < 5; ++r) {
    // An entry packs the sprite cache number in its low half and the one-based block in its high
    // half: 0x0000000500000002 is tItems[4] of gtSpriteCaches[2].
    const u32 number = static_cast<u32>(slot->entries[r] & 0xFFFFFFFFu);
    const u32 block = static_cast<u32>(slot->entries[r] >> 32);
    if (number < 1 || number > 3 || block < 1) continue;
    TextureCache& c = gtSpriteCaches[number];
    if (!c.tItems || block > static_cast<u32>(c.nMaxNumItems)) continue;
    TextureCacheItem& item = c.tItems[block - 1];
    // The block stays on the used list without an owner and returns by ordinary eviction. The
    // owner is compared first because the block may have passed to another slot.
    if (item.owner == slot) item.owner = nullptr;
  }
}

void GlideReleaseTile(TileHandle* tile) {
  if (!tile || !tile->record) return;
  const i16 floorIndex = static_cast<i16>(KLoad16(tile->record + TILE_CACHE_INDEX));
  // The stored number is one-based, hence the minus one. CacheFreeItem also zeroes the number
  // through ClearOwner.
  if (floorIndex > 0 && gtFloorCache.tItems) CacheFreeItem(&gtFloorCache, floorIndex - 1);
  if (!tile->area) return;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* block = VqCMPTileGetBlock(tile, i);
    const i16 index = static_cast<i16>(KLoad16(block + BLOCK_CACHE_INDEX));
    if (index > 0 && gtSubtileCache.tItems) CacheFreeItem(&gtSubtileCache, index - 1);
  }
}

void GlideFlushTextureCaches() {
  if (gtFloorCache.tItems) CacheFlush(&gtFloorCache);
  if (gtSubtileCache.tItems) CacheFlush(&gtSubtileCache);
  for (u32 s = 1; s <= 3; ++s)
    if (gtSpriteCaches[s].tItems) CacheFlush(&gtSpriteCaches[s]);
}

void GlideReleaseCaches() {
  // Relies on floorCaches still holding the value from the open that made these caches, so the
  // window must be closed before another open changes it.
  if (gGlide.floorCaches) {
    CacheRelease(&gtFloorCache, 1);
    CacheRelease(&gtSubtileCache, 1);
  }
  for (u32 s = 1; s <= 3; ++s) CacheRelease(&gtSpriteCaches[s], 1);
}
