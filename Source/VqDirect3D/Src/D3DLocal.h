// The renderer's state shared between its files.
#pragma once

#include <cstdint>

#include "VqDirect3D/Src/Direct3D.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPCel.h"
#include "media/VqGfx.h"
#include "media/VqGfxGpu.h"

struct D3DDisplayMode {
  u32 flags, bitsPerPixel, width, height, refreshRate;
};

struct D3DDeviceRecord {
  u32 flags;
  u8 guid[16];
  u32 vendorId, deviceId;
  char name[256];
  u32 videoTotal, videoFree, textureTotal, textureFree, localTotal, localFree, agpTotal, agpFree;
  D3DDisplayMode modes[32];
  u32 modeCount;
};

// The selected device (Initialize).
struct D3DSelected {
  u32 flags;
  u8 guid[16];
  char name[256];
};

extern D3DSelected gD3DDevice;
extern VideoCandidate gD3DCandidates[5];

// The 3D result's published name ("D3D_OK" for 0), null for other codes.
const char* Direct3DResultName(PlatDDResult result);
// "***** Direct3D error: ..." for the 3D names, else the display logger.
void Direct3DLogError(const char* message, PlatDDResult result);

// The palette's tables: 32-bit colours and A1R5G5B5 texels (black is 0 in both).
void Direct3DSetPalette(const PaletteEntry* entries);
u32 Direct3DPaletteColor(u32 index);
u16 Direct3DPaletteTexel(u32 index);
// Rows of palette indices (width bytes apart) to texels (destPitch texels apart).
void Direct3DConvertRows(const u8* source, u16* dest, u32 width, u32 rows, u32 destPitch);
// Option 11 is the contrast of the gamma ramp (1); others answer 0.
u32 Direct3DSetOption(u32 option, std::uintptr_t value);
// Red, green and blue ramps of the gamma at the contrast (clamped to 100).
void Direct3DBuildGammaRamp(u32 gamma, u16 ramp[3][256]);

// The division of texture memory at a display open: byte ranges of the
// floor, subtile and three sprite pools (256, 128 and 32 texels square).
struct D3DRange {
  u32 begin, end;
};
struct D3DMemoryPlan {
  bool agpInUse;
  u32 agpFree;  // capped when AGP is in use
  u32 budget;
  u32 floorBytes, subtileBytes;
  D3DRange floor, subtile, big, medium, small;
};
// firstOffset: where the fixed textures end (the debug font on game
// screens, the video panel otherwise).
D3DMemoryPlan Direct3DPlanTextureMemory(u32 flags, u32 localFree, u32 agpFree, bool gameScreen, u32 firstOffset);

// Every vertex the renderer hands the 3D device: transformed and lit, in
// screen pixels (z 0.5, reciprocal w 1.0), colours A8R8G8B8.
using D3DScreenVertex = PlatD3DTLVertex;

// The product table: [a][b] = a x b / 255, rounded down.
void Direct3DBuildProductTable();
u8 Direct3DProduct(u32 a, u32 b);
// The ambient colour of lit draws (slot 30); each frame starts at white.
void Direct3DSetAmbientColor(u8 red, u8 green, u8 blue);
// The vertex's diffuse colour from one light byte over the ambient colour.
void Direct3DLightColor(D3DScreenVertex* vertex, u8 light, u8 alpha);
// ... from a packed light: byte 0 intensity, bytes 1-3 red, green, blue.
void Direct3DPackedLightColor(D3DScreenVertex* vertex, u32 packed, u8 alpha);

// The 3D device of the open display (null while none is open).
extern PlatD3DDevice* gD3DDrawDevice;
// The cached state switches: a mode equal to the remembered one issues
// nothing; any other is issued (only the listed ones set states) and
// remembered. Texture 1 textured, 2 flat; blend 1 opaque, 2 additive,
// 3 multiplicative, 4 alpha; filter 1 point, 2 linear.
void Direct3DSetTextureMode(u32 mode);
void Direct3DSetBlendMode(u32 mode);
void Direct3DSetFilterMode(u32 mode);
// Forgets the three remembered modes (each frame starts with them unset).
void Direct3DForgetStateModes();

// The open display's size in pixels.
extern i32 gD3DScreenWidth, gD3DScreenHeight;
// Screen primitives (slots 42-48): one untextured fan, line or point each.
void Direct3DDrawDiamondFrame(const GfxRect* rect, u8 color);
void Direct3DDrawRectFrame(const GfxRect* rect, u8 color);
void Direct3DFillRectSolid(GfxRect* rect, u8 color);
void Direct3DDrawDot(const GfxPoint* point, u8 size, u8 color);
void Direct3DDrawFilledRect(i32 left, i32 top, i32 right, i32 bottom, u8 color, u32 blend);
void Direct3DDrawFilledRectAlpha(i32 left, i32 top, i32 right, i32 bottom, u8 color, u8 alpha);
void Direct3DDrawLine(i32 x1, i32 y1, i32 x2, i32 y2, u8 color, u8 alpha);

// ---- texture pools ----------------------------------------------------------------------
enum D3DCacheKind : u32 { D3D_CACHE_SPRITE, D3D_CACHE_SUBTILE, D3D_CACHE_FLOOR };

struct D3DCacheItem {
  i32 nIndex;
  void* owner;      // sprite: the location table (two words an entry); subtile: the block record; floor: the TileHandle
  i32 ownerSlot;    // sprite: the entry naming this item
  const u8* colorMap;
  PlatD3DSurface* surface;  // the device texture, the pool's for its life
  D3DCacheItem* next;
  D3DCacheItem* previous;
};

struct D3DTextureCache {
  i32 nMaxNumItems;
  i32 nNumItems;
  D3DCacheItem* usedHead;  // least recently used first
  D3DCacheItem* usedTail;
  D3DCacheItem* freeHead;
  D3DCacheItem* freeTail;
  D3DCacheItem* tItems;
  D3DCacheKind kind;
  u32 width, height;
  u32 start, end;  // the texture-memory range it was made in
};

// Sprite pools of 256, 128 and 32 texels square; the tile pools.
extern D3DTextureCache gtD3DSpriteCaches[3];
extern D3DTextureCache gtD3DSubtileCache;
extern D3DTextureCache gtD3DFloorCache;

// Builds the pool in [start, end) of texture memory (capped at 1024 items,
// 2048 for subtiles) and returns the first byte after what it took.
u32 TextureCacheCreate(D3DTextureCache* cache, D3DCacheKind kind, u32 start, u32 end, u32 width, u32 height);
// 1-based item indices; 0: none free.
i32 TextureCacheAlloc(D3DTextureCache* cache);
// Evicts as needed; 0 only from a pool of capacity 0.
i32 TextureCacheAllocOrEvict(D3DTextureCache* cache);
void TextureCacheTouch(D3DTextureCache* cache, i32 index);
void TextureCacheEvictOldest(D3DTextureCache* cache);
// Tile pools: the item at 0-based `position`.
void TextureCacheEvictItem(D3DTextureCache* cache, i32 position);
void TextureCacheDestroy(D3DTextureCache* cache, u32 clearOwners);
// Empties a made pool with its owners cleared and makes it again in its range.
void TextureCacheRemake(D3DTextureCache* cache);

// ---- display ----------------------------------------------------------------------------
// A device texture in video memory (A1R5G5B5), 1 / 0; an out-of-video-memory answer is not logged.
u32 Direct3DCreateDeviceSurface(PlatD3DSurface** surface, u32 width, u32 height);
// A staging surface in system memory (A1R5G5B5) with a texture interface.
u32 Direct3DCreateMemorySurface(PlatD3DSurface** surface, u32 width, u32 height);
u32 Direct3DOpenWindow(PlatHwnd window, u32 id);
void Direct3DCloseWindow();
u32 Direct3DOpenCutsceneWindow();
void Direct3DClearRenderSurface();
// Plays a movie on the open cutscene display to its end or a skip (D3DVideo.cpp).
void Direct3DPlayBinkFile(const char* name, u32 mode, void (*callback)());
// The video panel's two staging surfaces and textures of 256 x 64 in the
// 65536 bytes a menu screen keeps for them, made when a panel first opens
// there (failures are fatal): start + 65536.
u32 Direct3DCreateVideoTextures(u32 start);
void Direct3DReleaseVideoTextures();
void Direct3DVideoOpen(const char* name, VideoRecord* video, u8 kind);
void Direct3DVideoDrawFrame(VideoRecord* video);
void Direct3DVideoClose(VideoRecord* video);
// The debug font (D3DDebugText.cpp): 96 glyph textures of 8 x 16, made when a
// game screen first prints and released with the display; slot 50.
void Direct3DBuildDebugFont();
void Direct3DReleaseDebugFont();
// Draws one character at (x, y); the pixels to advance.
u32 Direct3DDrawDebugChar(u32 code, i32 x, i32 y);
void Direct3DDebugPrintf(i32 x, i32 y, const char* format, va_list args);
// Tests: a character's glyph texture (null before the font is built).
PlatD3DSurface* Direct3DDebugGlyph(u32 code);
// A white screen vertex at depth 0.5 with texture coordinates (u, v).
D3DScreenVertex Direct3DTexturedVertex(float x, float y, float u, float v);
// Tests: the device texture of a panel half (null before a panel opened).
PlatD3DSurface* Direct3DVideoTexture(u32 half);
void Direct3DCopySurface(PlatD3DSurface* destination, PlatD3DSurface* source, u32 rows);
// Decodes-done palette rows (width x rows bytes) into the staging surface,
// then into the device texture: copied under locks with device bit 10, else
// by the texture's load operation. Lock failures are logged and go on.
void Direct3DUploadStaging(PlatD3DSurface* staging, PlatD3DSurface* texture, const u8* image, u32 width, u32 rows);

// ---- drawing -----------------------------------------------------------------------------
// The front's settings and colour tables the open display keeps.
FrontDisplaySettings* Direct3DSettings();
const u8* Direct3DColorTable(u32 n);

// Perspective (slots 24-27): the table is built when the display opens.
extern GfxPerspective gD3DPerspective;
void Direct3DPerspectiveStartup();
void Direct3DPerspectiveShutdown();
// The front's perspective setting is on and perspective is possible.
u32 Direct3DIsPerspectiveOn();
void Direct3DPerspectiveSetCenter(i32 x, i32 y);
void Direct3DPerspectiveProject(i32 x, i32 y, i32 height, i32* screenX, i32* screenY);
i32 Direct3DPerspectiveProjectScaled(i32 x, i32 y, i32, i32* screenX, i32* screenY, u32 large);
void Direct3DPerspectiveResetScale();

// Images (slots 32-38, 52): buffers, staging surfaces and the vertex ring
// from each display window's open to its close.
void Direct3DSpritesStartup();
void Direct3DSpritesShutdown();
void Direct3DSpriteReleaseLocations(CelFrameSlot* slot);
// The first vertex of the next quad in the ring (0, 4, ... 40).
u32 Direct3DSpriteRingPosition();
u32 Direct3DDrawImagePerspective(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 panel, const u8* map);
u32 Direct3DDrawImage(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, const u8* map);
u32 Direct3DDrawImageRecolored(CelContext* cel, i32 x, i32 y, u32 light, u32 blend, u32 text);
void Direct3DDrawImageRows(CelContext* cel, i32 x, i32 y, i32 skip, i32 rows, u32 blend);
void Direct3DDrawShadow(CelContext* cel, i32 x, i32 y);
void Direct3DDrawImageOutline(CelContext* cel, i32 x, i32 y, u8 color);
void Direct3DDrawImageClipped(CelContext* cel, i32 x, i32 y, const GfxClipRect* clip, u32 blend);
void Direct3DDrawRawBlock(i32 x, i32 y);

// Tile textures (floor pool and subtile pool) through two staging surfaces
// made with each display window; the codec's release gives a tile's slots back.
void Direct3DCreateStagingSurfaces();
void Direct3DReleaseStagingSurfaces();
u32 Direct3DFloorTextureWidth();
u32 Direct3DFloorTextureHeight();
// 1 with the tile's floor texture on stage 0; 0 without decoded data or slots.
u32 Direct3DBindFloorTexture(TileHandle* tile);
u32 Direct3DBindBlockTexture(TileHandle* tile, const u8* block);
void Direct3DReleaseTileTextures(TileHandle* tile);

// Tiles and floors (slots 31, 39-41): the mesh and quad templates (OpenDisplay),
// the floor vertex buffer (each display window).
void Direct3DTileTemplates();
void Direct3DCreateFloorVertexBuffer();
void Direct3DReleaseFloorVertexBuffer();
u32 Direct3DDrawFloorBlock(TileHandle* tile, const void* grid, i32 x, i32 y, i32, i32, u8 alpha, u32 panel, u32 filter);
u32 Direct3DDrawTile(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 panel);
u32 Direct3DDrawTileAlpha(TileHandle* tile, i32 x, i32 y, const u32* lights, u32 panel, u8 alpha);
u32 Direct3DDrawTileBlended(TileHandle* tile, i32 x, i32 y, u8 light, u32 panel);
