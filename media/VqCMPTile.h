// Tile files: a header, 96-byte tile records and one block area per tile
// (20-byte block records followed by their pixel data). The file bytes keep
// their offsets; a TileHandle is the native record of one tile.
#pragma once

#include <vector>

#include "Platform/PlatTypes.h"

struct LRUCacheEntry;
struct TileFile;

inline constexpr u32 TILE_FILE_HEADER_SIZE = 276;
inline constexpr u32 TILE_RECORD_SIZE = 96;
inline constexpr u32 TILE_BLOCK_SIZE = 20;
inline constexpr u32 TILE_DIAMOND_SIZE = 256;
inline constexpr u32 TILE_FILE_VERSION = 7;

// Tile record fields (offsets into the 96 bytes).
enum : u32 {
  TILE_DIRECTION = 0x00,
  TILE_HEIGHT_OFFSET = 0x04,
  TILE_FLAGS = 0x06,
  TILE_HEIGHT = 0x08,
  TILE_WIDTH = 0x0C,
  TILE_SPARE = 0x10,
  TILE_ORIENTATION = 0x14,
  TILE_MAIN_INDEX = 0x18,
  TILE_SUB_INDEX = 0x1C,
  TILE_RARITY = 0x20,
  TILE_TRANSPARENT = 0x24,
  TILE_SUBTILE_FLAGS = 0x28,
  TILE_CACHE_INDEX = 0x42,
  TILE_BUILD_FLAGS = 0x46,
  TILE_AREA_OFFSET = 0x48,
  TILE_AREA_LENGTH = 0x4C,
  TILE_BLOCK_COUNT = 0x50,
  TILE_BLOCK_POINTER = 0x54,
  TILE_NAME_POINTER = 0x58,
  TILE_CACHE_ENTRY = 0x5C,
};

// Block record fields.
enum : u32 {
  BLOCK_X = 0x00,
  BLOCK_Y = 0x02,
  BLOCK_CACHE_INDEX = 0x04,
  BLOCK_GRID_COLUMN = 0x06,
  BLOCK_GRID_ROW = 0x07,
  BLOCK_FORMAT = 0x08,
  BLOCK_LENGTH = 0x0A,
  BLOCK_DATA = 0x10,
};

enum : u16 {
  BLOCK_FORMAT_8BIT = 0x0001,
  BLOCK_FORMAT_FLOOR_RUNS = 0x0004,
  BLOCK_FORMAT_WALL = 0x1000,
  BLOCK_FORMAT_FLOOR24 = 0x2000,
};

// One tile: its record bytes and, while present, its block area (block
// records then data; data offsets are relative to the area and added at use).
struct TileHandle {
  u8* record;
  const u8* area;
  u32 areaLength;
  LRUCacheEntry* cacheEntry;
  TileFile* file;
  u32 refused;  // its area failed once (logged); it is not read again
};

// The block records of a tile with a checked area.
u32 VqCMPTileGetBlockCount(const TileHandle* tile);
const u8* VqCMPTileGetBlock(const TileHandle* tile, u32 index);
// The pixel data of a block record of the tile's area.
const u8* VqCMPTileGetBlockData(const TileHandle* tile, const u8* block);

// 1 when the area holds count sound blocks: records and data inside, diamonds
// of 256 bytes, run rows within 32 columns, their length and their row count.
// Otherwise 0 with the reason.
u32 VqCMPTileCheckBlockArea(const u8* area, u32 length, u32 count, char* reason, u32 reasonSize);

// Block coding. Pixels are 8-bit, 32 a row, 0 transparent.
// New MemAlloc buffer of the (skip, count) runs of rows rows.
u8* TileEncodeRunRows(const u8* pixels, u32 rows, u32* outLength);
// The 256 diamond bytes of a 32 x 15 floor area.
void TileExtractDiamond(const u8* pixels, u8* diamond);
// 1 when a pixel inside the diamond of the floor area is 0.
u32 TileDiamondHasHole(const u8* pixels);

// ---- tile files ---------------------------------------------------------------------
struct TileFindTable;

struct TileFile {
  u8* image;  // the whole file, kept by the caller
  u32 size;
  u32 flags;  // as parsed: bit 2 set, bit 1 clear
  u32 count;
  TileHandle* tiles;
  char name[260];
};

inline constexpr u32 TILE_FILE_SET_SLOTS = 32;
struct TileFileSet {
  TileFindTable* slot[TILE_FILE_SET_SLOTS];
};

using TileReleaseCallback = void (*)(TileHandle* tile);

// Parses a whole stored file (version 7, offsets flag): every tile gets its
// block area, each checked once. A bad file gives 0, a log line naming it and
// the reason in reason.
u32 VqCMPTileFileParseWhole(u8* image, u32 size, TileFile** out, const char* name, char* reason, u32 reasonSize);
// Parses the header and tile records alone (276 + 96 x count bytes from the
// start of a file): the tiles have no block areas until RelocateBlocks. The
// same refusals as the whole parse, without the areas.
u32 VqCMPTileFileParse(u8* image, u32 size, TileFile** out, const char* name, char* reason, u32 reasonSize);
// Gives a tile its block area after a load; an area that fails the check
// leaves the tile without blocks (logged once per tile). 1 when attached.
u32 VqCMPTileRelocateBlocks(TileHandle* tile, const u8* area, u32 length);
// Returns the tiles' cached areas to the tile data cache (release callback
// first) and frees the record; nothing when skip is nonzero. The image stays
// with the caller.
void VqCMPTileFileFree(TileFile* file, u32 skip);
// A MemAlloc copy of the header and tile records alone (276 + 96 x count
// bytes): records follow the header, no tile keeps blocks, flags are 4.
void VqCMPTileFileCopyHeaders(const TileFile* file, u8** copy, u32* size);
void VqCMPSetTileReleaseCallback(TileReleaseCallback callback);
TileReleaseCallback VqCMPGetTileReleaseCallback();
// The tile's cached area is being dropped: tells the renderers and forgets it.
void VqCMPTileDropBlocks(TileHandle* tile);

// Loads the file of the path through the registry (once per path) into the
// set's first empty slot; a set without one is fatal. Null, with the slot left
// empty, when the file cannot be loaded (logged once).
TileFile* VqCMPTileFileLoad(TileFileSet* set, const char* path);
// Clears the set's slot holding the file's find table; the file stays loaded.
void VqCMPTileFileUnload(TileFileSet* set, TileFile* file);

TileFindTable* VqCMPTileFileBuildFindTable(TileFile* file);
u32 TileFindTableLookup(const TileFindTable* table, TileHandle** out, u32 max, u32 orientation, u32 main, u32 sub);
void TileFindTableFree(TileFindTable* table);
u32 TileFindHash(u32 orientation, u32 main, u32 sub);
// Tiles of the key over the set's slots in order, at most max.
u32 VqCMPTileFind(const TileFileSet* set, u32 orientation, u32 main, u32 sub, TileHandle** out, u32 max);

u32 VqCMPTileGetDirection(const TileHandle* tile);
u16 VqCMPTileGetHeightOffset(const TileHandle* tile);
u32 VqCMPTileGetFlags(const TileHandle* tile);
i32 VqCMPTileGetHeight(const TileHandle* tile);
u32 VqCMPTileGetWidth(const TileHandle* tile);
u32 VqCMPTileGetSpareField(const TileHandle* tile);
u32 VqCMPTileGetOrientation(const TileHandle* tile);
u32 VqCMPTileGetMainIndex(const TileHandle* tile);
u32 VqCMPTileGetSubIndex(const TileHandle* tile);
u32 VqCMPTileGetRarity(const TileHandle* tile);
const u8* VqCMPTileGetSubtileFlags(const TileHandle* tile);
const char* VqCMPTileGetFileName(const TileHandle* tile);

// ---- building (the kit) -------------------------------------------------------------
struct TileSetBuilder;
struct TileBuilder;
using TileColorCallback = u8 (*)(u8 first, u8 second, u8 third);  // never 0
using TileColorVisit = void (*)(u32 color);

// Built form of a tile file: tiles and blocks in their own allocations, which
// the builder fills, the converter codes and the flattener writes out.
struct TileBuiltBlock {
  i16 x, y;
  u8 column, row;
  u16 format;
  std::vector<u8> data;  // 24-bit: 3072 (wall) or 1536 (32 x 16 floor) bytes
};

struct TileBuiltTile {
  u8 record[TILE_RECORD_SIZE];  // the block count set, area and run-time words 0
  std::vector<TileBuiltBlock> blocks;
};

struct TileBuiltFile {
  u32 flags;  // bit 0: the blocks hold 24-bit pixels
  std::vector<TileBuiltTile> tiles;
};

// Blocks are taken as 24-bit pixels and coded by the converter: raw24 must be
// set (fatal otherwise).
TileSetBuilder* VqCMPTileSetBuilderCreate(u32 raw24, u32 transparent);
void VqCMPTileSetBuilderFree(TileSetBuilder* builder);
TileBuilder* VqCMPTileSetBuilderAddTile(TileSetBuilder* builder, u16 flags, u16 heightOffset, u32 orientation,
                                        u32 main, u32 sub, u32 rarity, u32 direction, const u8* subtileFlags);
// 24-bit pixels of the block's top-left corner, pitch in bytes.
void VqCMPTileAddWallBlock(TileBuilder* tile, const u8* pixels, u32 pitch, u32 x, i32 y);
// 24-bit floor image 160 pixels wide, 80 rows.
void VqCMPTileSetFloorImage(TileBuilder* tile, const u8* pixels);
// The built file of the set, tiles and blocks last added first; the blocks'
// data moves into it. A tile holding 24-bit floor diamonds gets build flag
// 0x08. 0 on success, 0x85200004 (and null) when the builder holds no tile.
u32 VqCMPTileSetBuild(TileSetBuilder* builder, TileBuiltFile** out);
// An 8-bit built file with every block coded: walls as runs, floors as
// diamonds, or runs when a diamond has a hole (build flag 0x10). The source
// must hold 24-bit pixels.
void VqCMPTileFileConvert(const TileBuiltFile* source, TileBuiltFile** out, TileColorCallback color);
// The floor blocks of a 24-bit tile (build flag 0x08 required) coded into the
// destination tile's blocks of the same index, which must be as many; a block
// all of the transparent colour becomes empty with flags 0.
void VqCMPTileConvertFloorBlocks(const TileBuiltTile* source, TileBuiltTile* destination, u32 transparent,
                                 TileColorCallback color);
// Every pixel of every block of a 24-bit file, transparent ones included; the
// block form walks the 1024 pixels of one 32 x 32 24-bit block.
void VqCMPTileFileEnumColors(const TileBuiltFile* file, TileColorVisit visit);
void VqCMPTileBlockEnumColors(const u8* block, TileColorVisit visit);
// The stored image (MemAlloc): header, records, then each tile's block area;
// flags get bits 1 and 2. A file without tiles is fatal.
void VqCMPTileFileFlatten(const TileBuiltFile* file, u8** image, u32* size);
void VqCMPTileBuiltFileFree(TileBuiltFile* file);
// Build, convert and flatten in one: the file image the game reads.
u32 VqCMPTileSetBuildImage(TileSetBuilder* builder, TileColorCallback color, u8** image, u32* size);
