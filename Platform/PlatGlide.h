// The layer's board library: the 45 operations of the Glide 3 interface that
// the Glide renderer binds by name from the built-in module "glide3x.dll",
// with the constants it passes. Two backends share the state: OpenGL 3.3 core
// (PlatGl) draws; the recording one keeps a call log and the draws with their
// state and draws nothing. Both keep texture memory as bytes: a download
// replaces what was at its addresses, and a texture is read from memory when
// it is sourced.
//
// Conventions of the layer: window coordinates with the origin at the upper
// left, pixel (x, y) covering [x, x + 1) x [y, y + 1); points and both ends of
// a line light the pixel they fall in. Colours in the RGBA colour format are
// 0xRRGGBBAA, packed vertex colours 0xAARRGGBB. 8-bit palettised texels are
// looked up in the downloaded palette; bilinear filtering mixes the looked-up
// colours, and the chroma key compares the looked-up (filtered) colour.
// Two RGBA colour buffers swap; presentation applies the gamma table.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatModule.h"
#include "Platform/PlatTypes.h"

// ---- values the renderer passes ----------------------------------------------------

enum : i32 {
  GR_RESOLUTION_640x480 = 7,
  GR_RESOLUTION_800x600 = 8,
  GR_REFRESH_60Hz = 0,
  GR_COLORFORMAT_RGBA = 2,
  GR_ORIGIN_UPPER_LEFT = 0,
};

// grGet queries.
enum : u32 {
  GR_NUM_BOARDS = 1,
  GR_NUM_TMU = 2,
  GR_TEXTURE_ALIGN = 3,
  GR_MEMORY_UMA = 4,
  GR_GAMMA_TABLE_ENTRIES = 5,
  GR_BITS_GAMMA = 6,
};

// Combine functions, factors and sources.
enum : u32 {
  GR_COMBINE_FUNCTION_ZERO = 0,
  GR_COMBINE_FUNCTION_LOCAL = 1,
  GR_COMBINE_FUNCTION_LOCAL_ALPHA = 2,
  GR_COMBINE_FUNCTION_SCALE_OTHER = 3,
  GR_COMBINE_FUNCTION_SCALE_OTHER_ADD_LOCAL = 4,
};
enum : u32 {
  GR_COMBINE_FACTOR_ZERO = 0,
  GR_COMBINE_FACTOR_LOCAL = 1,
  GR_COMBINE_FACTOR_OTHER_ALPHA = 2,
  GR_COMBINE_FACTOR_LOCAL_ALPHA = 3,
  GR_COMBINE_FACTOR_ONE = 8,
};
enum : u32 {
  GR_COMBINE_LOCAL_ITERATED = 0,
  GR_COMBINE_LOCAL_CONSTANT = 1,
};
enum : u32 {
  GR_COMBINE_OTHER_ITERATED = 0,
  GR_COMBINE_OTHER_TEXTURE = 1,
  GR_COMBINE_OTHER_CONSTANT = 2,
};
// Blend factors.
enum : u32 {
  GR_BLEND_ZERO = 0,
  GR_BLEND_SRC_ALPHA = 1,
  GR_BLEND_SRC_COLOR = 2,
  GR_BLEND_DST_ALPHA = 3,
  GR_BLEND_ONE = 4,
  GR_BLEND_ONE_MINUS_SRC_ALPHA = 5,
  GR_BLEND_ONE_MINUS_SRC_COLOR = 6,
};

enum : u32 {
  GR_CHROMAKEY_DISABLE = 0,
  GR_CHROMAKEY_ENABLE = 1,
  GR_DITHER_DISABLE = 0,
  GR_DITHER_2x2 = 1,
  GR_DITHER_4x4 = 2,
  GR_WINDOW_COORDS = 0,
  GR_CLIP_COORDS = 1,
};

// Vertex layout parameters.
enum : u32 {
  GR_PARAM_XY = 1,
  GR_PARAM_PARGB = 2,
  GR_PARAM_Q0 = 3,
  GR_PARAM_ST0 = 4,
  GR_PARAM_Q1 = 5,
  GR_PARAM_ST1 = 6,
  GR_PARAM_DISABLE = 0,
  GR_PARAM_ENABLE = 1,
};

// Primitives of the vertex-array draws.
enum : u32 {
  GR_POINTS = 0,
  GR_LINE_STRIP = 1,
  GR_LINES = 2,
  GR_POLYGON = 3,
  GR_TRIANGLE_STRIP = 4,
  GR_TRIANGLE_FAN = 5,
  GR_TRIANGLES = 6,
};

// Texture units, filters, formats, levels and tables.
enum : i32 {
  GR_TMU0 = 0,
  GR_TMU1 = 1,
  GR_TMU2 = 2,
};
enum : u32 {
  GR_TEXTUREFILTER_POINT_SAMPLED = 0,
  GR_TEXTUREFILTER_BILINEAR = 1,
  GR_TEXFMT_P_8 = 5,
  GR_MIPMAPLEVELMASK_EVEN = 1,
  GR_MIPMAPLEVELMASK_ODD = 2,
  GR_MIPMAPLEVELMASK_BOTH = 3,
  GR_TEXTABLE_PALETTE = 2,
  GR_MIPMAP_DISABLE = 0,
};
// Level of detail: the base-2 logarithm of the larger side (0 for 1 to 8
// for 256). Aspect: the base-2 logarithm of width / height, -3 to 3.
enum : i32 {
  GR_LOD_LOG2_8 = 3,
  GR_LOD_LOG2_16 = 4,
  GR_LOD_LOG2_32 = 5,
  GR_LOD_LOG2_64 = 6,
  GR_LOD_LOG2_128 = 7,
  GR_LOD_LOG2_256 = 8,
  GR_ASPECT_LOG2_1x2 = -1,
  GR_ASPECT_LOG2_1x1 = 0,
  GR_ASPECT_LOG2_2x1 = 1,
};

// Frame-buffer locks.
enum : u32 {
  GR_LFB_READ_ONLY = 0,
  GR_LFB_WRITE_ONLY = 1,
  GR_BUFFER_FRONTBUFFER = 0,
  GR_BUFFER_BACKBUFFER = 1,
  GR_LFBWRITEMODE_565 = 0,
  GR_LFBWRITEMODE_8888 = 5,  // 0xAARRGGBB words
  GR_LFBWRITEMODE_ANY = 0xFF,
};

struct GrTexInfo {
  i32 smallLodLog2;
  i32 largeLodLog2;
  i32 aspectRatioLog2;
  u32 format;
  void* data;
};

struct GrLfbInfo {
  u32 size;  // of this record
  void* lfbPtr;
  u32 strideInBytes;
  u32 writeMode;
  u32 origin;
};

// The width and height in texels of a texture description (0 when the level
// or aspect is outside the ranges above).
void PlatGlideTexSize(const GrTexInfo* info, u32* width, u32* height);

// ---- the entry points, as the renderer's pointers are typed ---------------------------

using GrGammaCorrectionRGBFn = void (*)(float red, float green, float blue);
using GrDrawPointFn = void (*)(const void* point);
using GrDrawLineFn = void (*)(const void* a, const void* b);
using GrDrawTriangleFn = void (*)(const void* a, const void* b, const void* c);
using GrVertexLayoutFn = void (*)(u32 param, i32 offset, u32 mode);
using GrDrawVertexArrayFn = void (*)(u32 mode, u32 count, void* pointers);
using GrDrawVertexArrayContiguousFn = void (*)(u32 mode, u32 count, void* vertices, u32 stride);
using GrBufferClearFn = void (*)(u32 color, u32 alpha, u32 depth);
using GrBufferSwapFn = void (*)(u32 swapInterval);
using GrFinishFn = void (*)();
using GrSstWinOpenFn = u32 (*)(u32 window, i32 resolution, i32 refresh, i32 colorFormat, i32 origin,
                               i32 colorBuffers, i32 auxBuffers);
using GrSstWinCloseFn = i32 (*)(u32 context);
using GrSstSelectFn = void (*)(i32 which);
using GrAlphaBlendFunctionFn = void (*)(u32 rgbSource, u32 rgbDestination, u32 alphaSource, u32 alphaDestination);
using GrCombineFn = void (*)(u32 function, u32 factor, u32 local, u32 other, i32 invert);
using GrChromakeyModeFn = void (*)(u32 mode);
using GrChromakeyValueFn = void (*)(u32 color);
using GrClipWindowFn = void (*)(u32 minX, u32 minY, u32 maxX, u32 maxY);
using GrColorMaskFn = void (*)(i32 rgb, i32 alpha);
using GrConstantColorValueFn = void (*)(u32 color);
using GrDepthBufferFunctionFn = void (*)(u32 function);
using GrDepthBufferModeFn = void (*)(u32 mode);
using GrDepthMaskFn = void (*)(i32 mask);
using GrDitherModeFn = void (*)(u32 mode);
using GrLoadGammaTableFn = void (*)(u32 entries, const u32* red, const u32* green, const u32* blue);
using GrGetFn = u32 (*)(u32 query, u32 bytes, i32* values);
using GrGetStringFn = const char* (*)(u32 query);
using GrGetProcAddressFn = void* (*)(const char* name);
using GrEnableFn = void (*)(u32 mode);
using GrCoordinateSpaceFn = void (*)(u32 mode);
using GrTexTextureMemRequiredFn = u32 (*)(u32 evenOdd, const GrTexInfo* info);
using GrTexAddressFn = u32 (*)(i32 tmu);
using GrTexSourceFn = void (*)(i32 tmu, u32 address, u32 evenOdd, const GrTexInfo* info);
using GrTexCombineFn = void (*)(i32 tmu, u32 rgbFunction, u32 rgbFactor, u32 alphaFunction, u32 alphaFactor,
                                i32 rgbInvert, i32 alphaInvert);
using GrTexFilterModeFn = void (*)(i32 tmu, u32 minify, u32 magnify);
using GrTexDownloadMipMapFn = void (*)(i32 tmu, u32 address, u32 evenOdd, const GrTexInfo* info);
using GrTexDownloadTableFn = void (*)(u32 type, const void* data);
using GrTexMipMapModeFn = void (*)(i32 tmu, u32 mode, i32 lodBlend);
using GrLfbLockFn = i32 (*)(u32 type, u32 buffer, u32 writeMode, u32 origin, i32 pixelPipeline, GrLfbInfo* info);
using GrLfbUnlockFn = i32 (*)(u32 type, u32 buffer);
using GrVoidFn = void (*)();

// The module "glide3x.dll" with its 45 decorated names.
const PlatModuleTable* PlatGlideModule();

// ---- tests, tools and the renderer's presentation ----------------------------------

// What the board reports. Default: the OpenGL backend with one board when an
// OpenGL 3.3 core context can be made, 2 texture units of 4 MB (addresses 0 to
// 0x400000), alignment 8, not UMA.
struct PlatGlideBoard {
  i32 boards = 1;
  i32 tmus = 2;
  u32 tmuBytes = 0x400000;
  u32 alignment = 8;
  u32 uma = 0;
  bool gammaQueries = true;  // the gamma-table queries answer
};

// The recording backend with the board given (every window open succeeds
// unless failed below), or back to the default.
void PlatGlideUseRecording(const PlatGlideBoard& board);
void PlatGlideUseDefault();
bool PlatGlideIsRecording();
// The next n window opens, closes or buffer locks fail.
void PlatGlideFailNext(u32 opens, u32 closes, u32 locks);

// One draw as the layer took it: the primitive, each vertex's x, y, packed
// colour, s and t (unit 0's), and the state that applied.
struct PlatGlideVertex {
  float x, y;
  u32 argb;
  float q, s, t;
};
struct PlatGlideDraw {
  u32 primitive;
  std::vector<PlatGlideVertex> vertices;
  u32 colorMode[5];  // function, factor, local, other, invert
  u32 alphaMode[5];
  u32 blend[2];      // rgb source and destination
  u32 constant;
  u32 chromaOn, chromaValue;
  i32 tmu;           // the unit whose texture is read, -1 for none
  u32 address;       // the sourced texture's address on that unit
  u32 width, height; // and its size
  u32 filter;
};

// The recording backend's log: one line a call ("grColorCombine 3 1 0 1 0"),
// and its draws.
const std::vector<std::string>& PlatGlideCallLog();
const std::vector<PlatGlideDraw>& PlatGlideDraws();
void PlatGlideClearLog();
// The bytes of a unit's texture memory (tmuBytes of them).
const std::vector<u8>& PlatGlideTextureMemory(i32 tmu);
// The gamma table presentation applies (256 entries a channel, 0-255).
void PlatGlideGammaTable(u8 red[256], u8 green[256], u8 blue[256]);
// The dither mode last set.
u32 PlatGlideDitherMode();

// Hands the buffer shown by the last swap to the display recorder (the
// frame dump and PlatDisplayLastPresented), as RGB after gamma, read back
// only when asked. The renderer calls it once a presented frame.
void PlatGlideRecordPresented();
