// What the Glide renderer's files share: the bound entry points, the
// renderer state, the vertex format, the texture caches and the operations
// one file offers the others.
#pragma once

#include <cstdint>

#include "Platform/PlatGlide.h"
#include "Platform/PlatLock.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"
#include "media/VqGfxGpu.h"

// ---- the library's entry points -------------------------------------------------------

struct GlideApi {
  GrGammaCorrectionRGBFn guGammaCorrectionRGB;
  GrDrawPointFn grDrawPoint;
  GrDrawLineFn grDrawLine;
  GrDrawTriangleFn grDrawTriangle;
  GrVertexLayoutFn grVertexLayout;
  GrDrawVertexArrayFn grDrawVertexArray;
  GrDrawVertexArrayContiguousFn grDrawVertexArrayContiguous;
  GrBufferClearFn grBufferClear;
  GrBufferSwapFn grBufferSwap;
  GrFinishFn grFinish;
  GrSstWinOpenFn grSstWinOpen;
  GrSstWinCloseFn grSstWinClose;
  GrSstSelectFn grSstSelect;
  GrAlphaBlendFunctionFn grAlphaBlendFunction;
  GrCombineFn grAlphaCombine;
  GrChromakeyModeFn grChromakeyMode;
  GrChromakeyValueFn grChromakeyValue;
  GrClipWindowFn grClipWindow;
  GrCombineFn grColorCombine;
  GrColorMaskFn grColorMask;
  GrConstantColorValueFn grConstantColorValue;
  GrDepthBufferFunctionFn grDepthBufferFunction;
  GrDepthBufferModeFn grDepthBufferMode;
  GrDepthMaskFn grDepthMask;
  GrDitherModeFn grDitherMode;
  GrLoadGammaTableFn grLoadGammaTable;
  GrGetFn grGet;
  GrGetStringFn grGetString;
  GrGetProcAddressFn grGetProcAddress;
  GrEnableFn grEnable;
  GrEnableFn grDisable;
  GrCoordinateSpaceFn grCoordinateSpace;
  GrTexTextureMemRequiredFn grTexTextureMemRequired;
  GrTexAddressFn grTexMinAddress;
  GrTexAddressFn grTexMaxAddress;
  GrTexSourceFn grTexSource;
  GrTexCombineFn grTexCombine;
  GrTexFilterModeFn grTexFilterMode;
  GrTexDownloadMipMapFn grTexDownloadMipMap;
  GrTexDownloadTableFn grTexDownloadTable;
  GrTexMipMapModeFn grTexMipMapMode;
  GrLfbLockFn grLfbLock;
  GrLfbUnlockFn grLfbUnlock;
  GrVoidFn grGlideInit;
  GrVoidFn grGlideShutdown;
};
static_assert(sizeof(GlideApi) == 45 * sizeof(void*));
extern GlideApi gGr;

// ---- vertices ---------------------------------------------------------------------------

struct GlideVertex {
  float x, y;
  u32 color;  // 0xAARRGGBB
  float q, s, t;
  u32 unused;
};
static_assert(sizeof(GlideVertex) == 28);

// ---- texture caches -----------------------------------------------------------------

enum GlideCacheKind : u32 { GLIDE_CACHE_SPRITE, GLIDE_CACHE_SUBTILE, GLIDE_CACHE_FLOOR };

struct TextureCacheItem {
  i32 index;
  u32 address;
  void* owner;  // sprite: the CelFrameSlot; subtile: the block record; floor: the TileHandle
  u32 row;      // sprite: the slot entry
  std::uintptr_t key;  // sprite: the remap table's address the texture was built with
  TextureCacheItem* next;
  TextureCacheItem* previous;
};

struct TextureCache {
  u32 blockSize;
  i32 nMaxNumItems;
  i32 usedCount;
  TextureCacheItem* usedHead;
  TextureCacheItem* usedTail;
  TextureCacheItem* freeHead;
  TextureCacheItem* freeTail;
  TextureCacheItem* tItems;
  GlideCacheKind kind;
};

// The cache numbers of the frame slot entries.
enum : u32 { SPRITE_CACHE_NONE = 0, SPRITE_CACHE_LARGE = 1, SPRITE_CACHE_MEDIUM = 2, SPRITE_CACHE_SMALL = 3 };

extern TextureCache gtSpriteCaches[4];  // [1] large, [2] medium, [3] small
extern TextureCache gtSubtileCache;
extern TextureCache gtFloorCache;

// The cache statistics record GetCacheStats hands out.
extern RendererCacheStats gtGlideCacheStats;

// The block size S rounded up for the alignment A.
u32 GlideAlignBlock(u32 size, u32 alignment);
// The address after the last block.
u32 CacheCreate(TextureCache* cache, u32 start, u32 end, u32 block, GlideCacheKind kind, u32 uma);
void CacheRelease(TextureCache* cache, u32 evict);
i32 CacheAllocate(TextureCache* cache);
void CacheTouch(TextureCache* cache, i32 index);
void CacheEvictOldest(TextureCache* cache);
void CacheFreeItem(TextureCache* cache, i32 item);
// Evicts every block handed out, so each owner builds its texture again; the
// block the 2 MB rule keeps out stays out.
void CacheFlush(TextureCache* cache);
u32 GlidePlanTextureMemory();
void GlideReleaseFrameSlot(CelFrameSlot* slot);
void GlideReleaseTile(TileHandle* tile);
void GlideFlushTextureCaches();
// Releases every cache the open window made.
void GlideReleaseCaches();

// ---- renderer state --------------------------------------------------------------------

struct GlideState {
  PlatModuleHandle library;
  i32 boardCount;
  u32 sgfInitialized;
  u32 sgfWindowOpen;
  u32 context;
  PlatHwnd window;
  i32 width, height;
  u32 minimized;
  u32 inScene;
  u32 cutscenePlaying;
  i32 contrast;
  i32 tmuCount;
  u32 uma;
  u32 textureAlign;
  u32 tmuLow[3], tmuHigh[3];
  u32 floorCaches;
  u32 firstOpen;
  u32 cachedColor, cachedAlpha, cachedFilter;
  i32 cachedUnit;
  FrontDisplaySettings* settings;
  SoftwareBlitCallbacks* callbacks;
  u32 palette[256];
  const u8* colorTables[COLOR_TABLE_COUNT];
  u8 ambient[3];
  u8* lightTable;  // 65536 bytes
  PlatCritSect* pcsPause;
  i32 spriteUnit[4];  // the unit the textures of each sprite cache come from
  bool exitHook;
};
extern GlideState gGlide;

void GlideSetColorMode(u32 mode);
void GlideSetAlphaMode(u32 mode);
void GlideSetFilterMode(u32 mode);
void GlideSetTextureUnit(i32 unit);
u32 GlidePaletteColor(u32 index);
void GlideVertexColorFromLevel(GlideVertex* vertex, u32 level);
void GlideVertexColorFromLight(GlideVertex* vertex, u32 light);
u32 GlideOpenWindow(PlatHwnd window, u32 id);
u32 GlideCloseWindow();
void GlideChromakey(u32 on);
// Plays a movie to its end or a skip, frames into the front buffer (GlideVideo.cpp).
void GlidePlayCutscene(const char* name, u32 mode, void (*callback)());
// The video panel's slots, and the place of its two textures on unit 0 that the
// texture memory plan gives them: the bytes they take from start.
void GlideVideoOpen(const char* name, VideoRecord* video, u8 kind);
void GlideVideoDrawFrame(VideoRecord* video);
void GlideVideoClose(VideoRecord* video);
u32 GlideVideoPlaceTextures(u32 start, u32 alignment);

// ---- images and tiles ------------------------------------------------------------------

// The sprite buffers and the frame-slot callback (each window open), their
// release (each close); the tile decoding buffers and templates
// (OpenDisplay .. Shutdown).
void GlideSpriteInit();
void GlideSpriteShutdown();
void GlideTileInit();
void GlideTileShutdown();

u32 GlideDrawFloorBlock(TileHandle* tile, const void* lightGrid, i32 x, i32 y, i32, i32, u8 alpha, u32 viewShift,
                        u32 filter);
u32 GlideDrawImagePerspective(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 viewShift, const u8* remap);
u32 GlideDrawImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* remap);
u32 GlideDrawImageRecolored(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 color);
void GlideDrawImageRows(CelContext* cel, i32 x, i32 y, i32 cut, i32 rows, u32 blend);
void GlideDrawShadow(CelContext* cel, i32 x, i32 y);
void GlideDrawImageOutline(CelContext* cel, i32 x, i32 y, u8 color);
void GlideDrawImageClipped(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend);
u32 GlideDrawTile(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 viewShift);
u32 GlideDrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 viewShift, u8 alpha);
u32 GlideDrawTileBlended(TileHandle* tile, i32 x, i32 y, u8 light, u32 viewShift);

// ---- primitives, debug font and perspective ---------------------------------------------

void GlidePerspectiveInit();
void GlidePerspectiveBuildTable();
void GlidePerspectiveFree();
u32 GlideIsPerspectiveOn();
extern GfxPerspective gGlidePerspective;
void GlidePerspectiveSetCenter(i32 x, i32 y);
void GlidePerspectiveProject(i32 x, i32 y, i32 z, i32* sx, i32* sy);
i32 GlidePerspectiveProjectScaled(i32 x, i32 y, i32, i32* sx, i32* sy, u32 flag);
void GlidePerspectiveResetScale();

void GlideDebugFontCreate();
u32 GlideDebugFontDownload(u32 start, u32 alignment);
void GlideDebugFontDestroy();

void GlideDrawDiamondFrame(const GfxRect* rect, u8 color);
void GlideDrawRectFrame(const GfxRect* rect, u8 color);
void GlideFillRectSolid(GfxRect* rect, u8 color);
void GlideDrawDot(const GfxPoint* point, u8 size, u8 color);
void GlideDrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend);
void GlideDrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha);
void GlideDrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8 alpha);
void GlideClearScreen(u32);
void GlideDebugPrintf(i32 x, i32 y, const char* format, va_list args);
void GlideDebugDrawLightGrid(const u8* lights, const u8* grid, i32 a, i32 b);
void GlideDrawRawBlock(i32 x, i32 y);
