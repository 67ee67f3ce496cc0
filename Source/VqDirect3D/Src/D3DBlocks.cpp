// The renderer's tile textures: a floor tile decoded whole into one texture
// of the floor pool, every other block into a 32 x 32 texture of the subtile
// pool, each through a system-memory staging surface; the codec's release of
// a tile gives its slots back.
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "VqDirect3D/Src/D3DLocal.h"
#include "media/VqCMPTileCache.h"

namespace {

// Turns tiles and blocks into bound device textures on demand. BindCached reads the 16-bit slot
// number kept in the tile's or block's own record; if it names a slot, that texture is only bound,
// otherwise a pool slot is taken, palette indices are decoded into a buffer and uploaded through a
// staging surface, and the result is bound. Direct3DCreateStagingSurfaces must run before either
// bind; it also registers the callback that evicts a tile's slots when the codec releases it.
struct Blocks {
  PlatD3DSurface* floor = nullptr;  // the floor texture's size
  PlatD3DSurface* block = nullptr;  // 32 x 32
  u32 floorWidth = 256, floorHeight = 128;
  u8 blockBuffer[1024] = {};
  u8* floorBuffer = nullptr;  // floorWidth x floorHeight palette indices
};
Blocks sB;

void Bind(PlatD3DSurface* texture) {
  const PlatDDResult r = PlatD3DSetTexture(gD3DDrawDevice, 0, texture);
  if (r != D3D_OK) Direct3DLogError("Failed to set texture", r);
}

// The slot a record's 16-bit index names, filled by `fill` when it names
// none; false when the pool has no slots (a menu screen's).
template <class Fill>
bool BindCached(D3DTextureCache* cache, u8* indexWord, void* owner, Fill fill) {
  // Slot numbers are stored plus one, so a zeroed word means no texture and the value 1 names
  // tItems[0]. Negative values halt, as do those past the pool's end.
  const i16 index = static_cast<i16>(KLoad16(indexWord));
  if (index < 0) ERROR_HALT(__LINE__);
  if (index != 0) {
    if (index > cache->nMaxNumItems) ERROR_HALT(__LINE__);
    // A hit counts as a use and moves the slot to the newest end, away from eviction.
    TextureCacheTouch(cache, index);
    Bind(cache->tItems[index - 1].surface);
    return true;
  }
  // This may evict another owner's texture, and the pool then zeroes the word in that owner's
  // record.
  const i32 got = TextureCacheAllocOrEvict(cache);
  if (got == 0) return false;
  if (got < 1 || got > cache->nMaxNumItems) ERROR_HALT(__LINE__);
  // From here on the word names the item and the item names its owner; eviction follows the owner
  // back to this word to zero it.
  KStore16(indexWord, static_cast<u16>(got));
  D3DCacheItem& item = cache->tItems[got - 1];
  item.owner = owner;
  fill(item.surface);
  Bind(item.surface);
  return true;
}

}  // namespace

void Direct3DCreateStagingSurfaces() {
  const bool small = (gD3DDevice.flags & D3D_FLAG_SMALL_FLOORS) != 0;
  sB.floorWidth = small ? 160 : 256;
  sB.floorHeight = small ? 80 : 128;
  if (!Direct3DCreateMemorySurface(&sB.floor, sB.floorWidth, sB.floorHeight)) ERROR_HALT(__LINE__);
  if (!Direct3DCreateMemorySurface(&sB.block, 32, 32)) ERROR_HALT(__LINE__);
  // Sized for the larger floor, so one buffer serves both 256 x 128 and 160 x 80.
  if (!sB.floorBuffer) sB.floorBuffer = static_cast<u8*>(MEM_ALLOC(256 * 128));
  VqCMPSetTileReleaseCallback(Direct3DReleaseTileTextures);
}

void Direct3DReleaseStagingSurfaces() {
  PlatD3DReleaseSurface(sB.floor);
  PlatD3DReleaseSurface(sB.block);
  sB.floor = sB.block = nullptr;
  if (sB.floorBuffer) MEM_FREE(sB.floorBuffer);
  sB.floorBuffer = nullptr;
}

u32 Direct3DFloorTextureWidth() { return sB.floorWidth; }
u32 Direct3DFloorTextureHeight() { return sB.floorHeight; }

u32 Direct3DBindFloorTexture(TileHandle* tile) {
  if (!tile || !VqCMPGetTileData(tile)) return 0;
  if (!sB.floor || !sB.floorBuffer) ERROR_HALT(__LINE__);
  return BindCached(&gtD3DFloorCache, tile->record + TILE_CACHE_INDEX, tile, [&](PlatD3DSurface* texture) {
           GfxDecodeFloorTile("Direct3D", tile, sB.floorBuffer, sB.floorWidth, sB.floorHeight);
           Direct3DUploadStaging(sB.floor, texture, sB.floorBuffer, sB.floorWidth, sB.floorHeight);
         })
             ? 1
             : 0;
}

u32 Direct3DBindBlockTexture(TileHandle* tile, const u8* blockRecord) {
  if (!sB.block) ERROR_HALT(__LINE__);
  u8* block = const_cast<u8*>(blockRecord);
  return BindCached(&gtD3DSubtileCache, block + BLOCK_CACHE_INDEX, block, [&](PlatD3DSurface* texture) {
           // A failed decode is logged, yet the buffer is still uploaded and the slot kept, so the
           // block is not decoded again on the next draw.
           if (!GfxDecodeSubtile(VqCMPTileGetBlockData(tile, block), KLoad16(block + BLOCK_LENGTH), sB.blockBuffer))
             GfxLogTileOnce("Direct3D", tile, "a block's runs end past the block at x",
                            static_cast<i16>(KLoad16(block + BLOCK_X)));
           Direct3DUploadStaging(sB.block, texture, sB.blockBuffer, 32, 32);
         })
             ? 1
             : 0;
}

void Direct3DReleaseTileTextures(TileHandle* tile) {
  if (!tile || !tile->record) return;
  const i16 floorIndex = static_cast<i16>(KLoad16(tile->record + TILE_CACHE_INDEX));
  if (floorIndex > 0 && floorIndex <= gtD3DFloorCache.nMaxNumItems) TextureCacheEvictItem(&gtD3DFloorCache, floorIndex - 1);
  if (!tile->area) return;
  const u32 count = VqCMPTileGetBlockCount(tile);
  for (u32 i = 0; i < count; ++i) {
    const u8* block = VqCMPTileGetBlock(tile, i);
    const i16 index = static_cast<i16>(KLoad16(block + BLOCK_CACHE_INDEX));
    // A word of 0 holds no slot. Eviction takes a position, so the word 5 evicts item 4.
    if (index > 0 && index <= gtD3DSubtileCache.nMaxNumItems) TextureCacheEvictItem(&gtD3DSubtileCache, index - 1);
  }
}
