// The renderer's texture pools: fixed sets of device textures made when the
// display opens, handed out least recently used first; a slot taken back
// tells its former owner that its texels are gone.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "media/VqCMPTile.h"

// Keeps each pool as one item array threaded by two lists, free and in use, with the least
// recently used item at the head of the used list. Allocating moves an item from the free head to
// the used tail, touching moves it to the used tail again, and evicting clears the owner's
// reference and returns it to the free tail. Callers hold slot numbers counted from 1, with 0 for
// none, while positions inside the array count from 0. TextureCacheCreate must fill a pool before
// it can give out slots.
D3DTextureCache gtD3DSpriteCaches[3] = {};
D3DTextureCache gtD3DSubtileCache = {};
D3DTextureCache gtD3DFloorCache = {};

namespace {

// The item must be on the list whose ends are passed: a missing neighbour makes it move that
// list's head or tail instead. Removing a sole item leaves both ends null.
void Unlink(D3DCacheItem*& head, D3DCacheItem*& tail, D3DCacheItem* item) {
  (item->previous ? item->previous->next : head) = item->next;
  (item->next ? item->next->previous : tail) = item->previous;
  item->next = item->previous = nullptr;
}

void Append(D3DCacheItem*& head, D3DCacheItem*& tail, D3DCacheItem* item) {
  item->next = nullptr;
  item->previous = tail;
  (tail ? tail->next : head) = item;
  tail = item;
}

// The pool's kind decides what the owner pointer is: an array of u32 pairs indexed by ownerSlot, a
// block record, or a TileHandle whose record holds the word.
void ClearOwner(D3DTextureCache* cache, D3DCacheItem* item) {
  if (item->owner) {
    switch (cache->kind) {
      case D3D_CACHE_SPRITE:
        static_cast<u32*>(item->owner)[item->ownerSlot * 2] = 0;
        static_cast<u32*>(item->owner)[item->ownerSlot * 2 + 1] = 0;
        break;
      case D3D_CACHE_SUBTILE: KStore16(static_cast<u8*>(item->owner) + BLOCK_CACHE_INDEX, 0); break;
      case D3D_CACHE_FLOOR: KStore16(static_cast<TileHandle*>(item->owner)->record + TILE_CACHE_INDEX, 0); break;
    }
  }
  item->owner = nullptr;
}

// Both lists use the same two link fields, so the item must leave the used list before it joins
// the free one.
void GiveBack(D3DTextureCache* cache, D3DCacheItem* item) {
  Unlink(cache->usedHead, cache->usedTail, item);
  ClearOwner(cache, item);
  Append(cache->freeHead, cache->freeTail, item);
  --cache->nNumItems;
}

}  // namespace

// Returns the first address after the pool, so that another can follow it. With 32 x 32 textures
// of 2 bytes a texel, a range of 1048576 bytes holds 512 items of 2048 bytes each.
u32 TextureCacheCreate(D3DTextureCache* cache, D3DCacheKind kind, u32 start, u32 end, u32 width, u32 height) {
  if (!cache || !width || !height || end < start) ERROR_HALT(__LINE__);
  *cache = D3DTextureCache{};
  cache->kind = kind;
  cache->width = width;
  cache->height = height;
  cache->start = start;
  cache->end = end;
  const u32 itemBytes = 2 * width * height;
  const u32 cap = kind == D3D_CACHE_SUBTILE ? 2048 : 1024;
  u32 n = (end - start) / itemBytes;
  if (n > cap) n = cap;
  // A range too small for one texture leaves an empty pool without an item array; allocation from
  // it yields 0.
  if (!n) return start;
  cache->tItems = static_cast<D3DCacheItem*>(MEM_ALLOC(n * sizeof(D3DCacheItem)));
  if (!cache->tItems) ERROR_HALT(__LINE__);
  std::memset(cache->tItems, 0, n * sizeof(D3DCacheItem));
  D3DCacheItem* items = cache->tItems;
  u32 made = 0;
  for (; made < n; ++made) {
    items[made].nIndex = static_cast<i32>(made);
    if (!Direct3DCreateDeviceSurface(&items[made].surface, width, height)) break;
    items[made].previous = made ? &items[made - 1] : nullptr;
    if (made) items[made - 1].next = &items[made];
  }
  // Video memory ran out part-way: the pool keeps what it made.
  if (!made) ERROR_HALT(__LINE__);
  // Only the items that got a surface count, so the rest of the array is not handed out.
  cache->nMaxNumItems = static_cast<i32>(made);
  cache->freeHead = &items[0];
  cache->freeTail = &items[made - 1];
  return start + made * itemBytes;
}

i32 TextureCacheAlloc(D3DTextureCache* cache) {
  if (cache->nNumItems == cache->nMaxNumItems) return 0;
  D3DCacheItem* item = cache->freeHead;
  if (!item || item->nIndex >= cache->nMaxNumItems) ERROR_HALT(__LINE__);
  Unlink(cache->freeHead, cache->freeTail, item);
  Append(cache->usedHead, cache->usedTail, item);
  ++cache->nNumItems;
  return item->nIndex + 1;
}

i32 TextureCacheAllocOrEvict(D3DTextureCache* cache) {
  // An emptied pool has nothing to give: the draw draws nothing.
  if (cache->nMaxNumItems <= 0) return 0;
  while (cache->nNumItems >= cache->nMaxNumItems) TextureCacheEvictOldest(cache);
  return TextureCacheAlloc(cache);
}

void TextureCacheTouch(D3DTextureCache* cache, i32 index) {
  // With at most one item in use there is no order to change, and the index is not checked.
  if (cache->nNumItems <= 1) return;
  if (index < 1 || index > cache->nMaxNumItems) ERROR_HALT(__LINE__);
  D3DCacheItem* item = &cache->tItems[index - 1];
  Unlink(cache->usedHead, cache->usedTail, item);
  Append(cache->usedHead, cache->usedTail, item);
}

void TextureCacheEvictOldest(D3DTextureCache* cache) {
  if (cache->nNumItems <= 0 || !cache->usedHead) return;
  GiveBack(cache, cache->usedHead);
}

void TextureCacheEvictItem(D3DTextureCache* cache, i32 position) {
  if (cache->nNumItems <= 0) return;
  if (position < 0 || position >= cache->nMaxNumItems) ERROR_HALT(__LINE__);
  GiveBack(cache, &cache->tItems[position]);
}

void TextureCacheDestroy(D3DTextureCache* cache, u32 clearOwners) {
  if (!cache) ERROR_HALT(__LINE__);
  if (!cache->tItems) {
    if (cache->nNumItems != 0) ERROR_HALT(__LINE__);
    return;
  }
  for (i32 i = 0; i < cache->nMaxNumItems; ++i) {
    PlatD3DReleaseSurface(cache->tItems[i].surface);
    cache->tItems[i].surface = nullptr;
  }
  // Evicting walks the lists inside the item array, so it has to come before the array is freed.
  // With clearOwners zero the owners keep their old slot numbers.
  if (clearOwners)
    while (cache->nNumItems > 0) TextureCacheEvictOldest(cache);
  MEM_FREE(cache->tItems);
  *cache = D3DTextureCache{};
}

void TextureCacheRemake(D3DTextureCache* cache) {
  if (!cache->tItems) return;
  // Destroying resets the whole structure, so the settings are copied first. The owners are
  // cleared too, which makes their next bind fill a new slot.
  const D3DTextureCache was = *cache;
  TextureCacheDestroy(cache, 1);
  TextureCacheCreate(cache, was.kind, was.start, was.end, was.width, was.height);
}
