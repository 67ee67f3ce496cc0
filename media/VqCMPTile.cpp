/*
 * Turns stored tile images into TileHandle records, finds tiles by orientation, main and sub
 * index, and builds new images from 24-bit pixels. Parsing copies no tile bytes: the handles point
 * into the caller's image, and find tables point at the handles, so the image must outlive the
 * TileFile and the TileFile must outlive its tables. Building runs one way: a TileSetBuilder
 * collects tiles and blocks, VqCMPTileSetBuild moves them into a TileBuiltFile,
 * VqCMPTileFileConvert codes them to 8 bits, and VqCMPTileFileFlatten writes the bytes that
 * parsing accepts. The release callback is the one piece of global state here.
 */
#include <cstdio>
#include <cstring>
#include <vector>

#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/LogManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/VqCMPTile.h"
#include "media/VqCMPTileCache.h"

// Link of a key's tile list. Tiles sharing a key are all kept, the one added last in front.
struct TileListItem {
  TileHandle* tile;
  TileListItem* next;
};

// One node per distinct key. Nodes whose keys hash alike are chained through next, so a bucket hit
// still needs all three numbers compared.
struct TileFindNode {
  u32 main, sub, orientation;
  TileListItem* list;
  TileFindNode* next;
  // The list's tiles in its order, laid out once the table is built: a
  // lookup copies them without walking the list.
  TileHandle** tiles;
  // Length of both list and tiles; it must be final before tiles is allocated.
  u32 count;
};

// The bucket count has to match the modulus in TileFindHash, or an index could run past the array.
struct TileFindTable {
  TileFindNode* bucket[128];
};
static_assert(sizeof(TileFindTable) == 128 * sizeof(void*));

namespace {

// Shared by all files; while it is null, dropping blocks notifies nobody.
TileReleaseCallback gTileRelease = nullptr;

void Reason(char* reason, u32 size, const char* text) {
  if (reason && size) std::snprintf(reason, size, "%s", text);
}

// Every getter below reads through this, so a null tile or a tile without a record halts instead
// of reading a stray address.
const u8* Record(const TileHandle* t) {
  if (!t || !t->record) ERROR_HALT(__LINE__);
  return t->record;
}

}  // namespace

namespace {

// All checks come before the first allocation and the first write to image, so a refusal leaves
// nothing to free and the image unchanged. With whole false the block areas are neither checked
// nor attached, because the buffer may end after the records.
u32 Parse(u8* image, u32 size, TileFile** out, const char* name, char* reason, u32 reasonSize, bool whole) {
  if (!out) ERROR_HALT(__LINE__);
  *out = nullptr;
  char why[160] = "";
  // Always passes two numbers. Formats that need one end in "%.0u" with a 0, which prints no
  // characters. It returns 0 so that a caller can refuse in a single return statement.
  auto refuse = [&](const char* format, u32 a, u32 b) {
    std::snprintf(why, sizeof(why), format, a, b);
    LogPrintf("Tile file %s refused: %s", name ? name : "(unnamed)", why);
    Reason(reason, reasonSize, why);
    return 0u;
  };
  if (!image || size < TILE_FILE_HEADER_SIZE) return refuse("header of %u bytes needs %u", size, TILE_FILE_HEADER_SIZE);
  const u32 version = KLoad32(image), flags = KLoad32(image + 4);
  const u32 count = KLoad32(image + 0x10C), records = KLoad32(image + 0x110);
  if (version != TILE_FILE_VERSION) return refuse("version %u is not %u", version, TILE_FILE_VERSION);
  if (!(flags & 0x2)) return refuse("flags 0x%x lack the offsets bit%.0u", flags, 0);
  if (flags & 0x1) return refuse("flags 0x%x: the tiles still hold 24-bit pixels%.0u", flags, 0);
  if (flags & 0x8) return refuse("flags 0x%x: bit 3 is no loadable form%.0u", flags, 0);
  // Summed in 64 bits because a 32-bit product can wrap: 0x08000000 records of 96 bytes would come
  // to exactly 0 and pass. The second test keeps the records from overlapping the header.
  if (static_cast<u64>(records) + static_cast<u64>(count) * TILE_RECORD_SIZE > size || records < TILE_FILE_HEADER_SIZE)
    return refuse("%u tile records at %u past the end", count, records);
  for (u32 i = 0; i < count; ++i) {
    const u8* r = image + records + i * TILE_RECORD_SIZE;
    const u32 at = KLoad32(r + TILE_AREA_OFFSET), length = KLoad32(r + TILE_AREA_LENGTH);
    // These two words have to be 0 in a stored image, which is how VqCMPTileFileFlatten writes
    // them.
    if (KLoad32(r + TILE_BLOCK_POINTER) || KLoad32(r + TILE_CACHE_ENTRY))
      return refuse("tile %u carries run-time words%.0u", i, 0);
    if (!whole) continue;
    // Also added in 64 bits, so a large offset plus a length cannot wrap to a small number. It
    // must precede the block check, which reads the area.
    if (static_cast<u64>(at) + length > size) return refuse("tile %u block area at %u past the end", i, at);
    char blocks[128];
    if (!VqCMPTileCheckBlockArea(image + at, length, KLoad32(r + TILE_BLOCK_COUNT), blocks, sizeof(blocks))) {
      // This reason is text, which refuse cannot format, so its steps are repeated here. The
      // longest result, 17 characters of prefix plus 127 of reason, fits in why.
      std::snprintf(why, sizeof(why), "tile %u: %s", i, blocks);
      LogPrintf("Tile file %s refused: %s", name ? name : "(unnamed)", why);
      Reason(reason, reasonSize, why);
      return 0;
    }
  }
  TileFile* f = new TileFile{};
  f->image = image;
  f->size = size;
  // Bit 1 goes and bit 2 comes in: flags 0x2 and 0x6 both end as 0x4.
  f->flags = (flags & ~0x2u) | 0x4u;
  f->count = count;
  std::snprintf(f->name, sizeof(f->name), "%s", name ? name : "");
  // An empty file still gets one element, so tiles is never null. The trailing parentheses zero
  // each handle, which leaves cacheEntry null and refused 0.
  f->tiles = new TileHandle[count ? count : 1]();
  for (u32 i = 0; i < count; ++i) {
    TileHandle& t = f->tiles[i];
    t.record = image + records + i * TILE_RECORD_SIZE;
    KStore32(t.record + TILE_NAME_POINTER, 0);  // the file's name is side data; the word stays 0
    // The stored offset counts from the start of the file, not from the end of the records.
    t.area = whole ? image + KLoad32(t.record + TILE_AREA_OFFSET) : nullptr;
    t.areaLength = whole ? KLoad32(t.record + TILE_AREA_LENGTH) : 0;
    t.file = f;
  }
  *out = f;
  return 1;
}

}  // namespace

u32 VqCMPTileFileParseWhole(u8* image, u32 size, TileFile** out, const char* name, char* reason, u32 reasonSize) {
  return Parse(image, size, out, name, reason, reasonSize, true);
}

u32 VqCMPTileFileParse(u8* image, u32 size, TileFile** out, const char* name, char* reason, u32 reasonSize) {
  return Parse(image, size, out, name, reason, reasonSize, false);
}

// Attaches area without copying it, so the bytes must stay in place while the tile uses them. The
// expected number of blocks comes from the record, not from the area. On failure an area attached
// earlier is forgotten too; cacheEntry is untouched either way.
u32 VqCMPTileRelocateBlocks(TileHandle* tile, const u8* area, u32 length) {
  if (!tile || !tile->record) ERROR_HALT(__LINE__);
  char why[128];
  if (!VqCMPTileCheckBlockArea(area, length, KLoad32(tile->record + TILE_BLOCK_COUNT), why, sizeof(why))) {
    LogPrintf("Tile %u %u %u of %s left without blocks: %s", KLoad32(tile->record + TILE_ORIENTATION),
              KLoad32(tile->record + TILE_MAIN_INDEX), KLoad32(tile->record + TILE_SUB_INDEX),
              tile->file ? tile->file->name : "(no file)", why);
    tile->area = nullptr;
    tile->areaLength = 0;
    return 0;
  }
  tile->area = area;
  tile->areaLength = length;
  return 1;
}

void VqCMPSetTileReleaseCallback(TileReleaseCallback callback) { gTileRelease = callback; }
TileReleaseCallback VqCMPGetTileReleaseCallback() { return gTileRelease; }

// The callback runs before the fields are cleared, so it can still see the old area and cache
// entry. Nothing is freed here.
void VqCMPTileDropBlocks(TileHandle* tile) {
  if (!tile) ERROR_HALT(__LINE__);
  if (gTileRelease) gTileRelease(tile);
  tile->area = nullptr;
  tile->areaLength = 0;
  tile->cacheEntry = nullptr;
}

// Each record is fetched through its handle and packed right behind the header, wherever the
// source image kept it. Ten tiles give 276 + 960 = 1236 bytes. The buffer comes from MEM_ALLOC and
// passes to the caller.
void VqCMPTileFileCopyHeaders(const TileFile* file, u8** copy, u32* size) {
  if (!file || !file->image || !copy || !size || (file->count && !file->tiles)) ERROR_HALT(__LINE__);
  const u64 total = TILE_FILE_HEADER_SIZE + static_cast<u64>(file->count) * TILE_RECORD_SIZE;
  if (total > 0x7FFFFFFF) ERROR_HALT(__LINE__);
  u8* out = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(total)));
  std::memcpy(out, file->image, TILE_FILE_HEADER_SIZE);
  // Bit 1 is absent, so the copy is not input for Parse, which requires that bit.
  KStore32(out + 4, 0x4);
  KStore32(out + 0x10C, file->count);
  KStore32(out + 0x110, TILE_FILE_HEADER_SIZE);
  for (u32 i = 0; i < file->count; ++i) {
    if (!file->tiles[i].record) ERROR_HALT(__LINE__);
    u8* r = out + TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE;
    std::memcpy(r, file->tiles[i].record, TILE_RECORD_SIZE);
    // A zero count tells readers there are no blocks to fetch, while the area offset and length
    // keep the values of the source record.
    KStore32(r + TILE_BLOCK_COUNT, 0);
    KStore32(r + TILE_BLOCK_POINTER, 0);
  }
  *copy = out;
  *size = static_cast<u32>(total);
}

// A nonzero skip returns before file is even looked at, so file may then be null. Find tables
// built from the file hold pointers to its handles and must not be used for lookups afterwards.
void VqCMPTileFileFree(TileFile* file, u32 skip) {
  if (skip) return;
  if (!file) ERROR_HALT(__LINE__);
  if (file->flags & 0x8) ERROR_HALT(__LINE__);
  // Cached areas go back while the handles still exist; the release call takes the handle's
  // address, which delete[] ends.
  for (u32 i = 0; i < file->count; ++i)
    if (file->tiles[i].cacheEntry) VqCMPReleaseTileData(&file->tiles[i]);
  delete[] file->tiles;
  delete file;
}

// Only the low byte of each number counts, and a negative sum wraps: orientation 3, main 1, sub 0
// gives -2, masked to 254, bucket 126. Building and looking up must both use this function.
u32 TileFindHash(u32 orientation, u32 main, u32 sub) {
  return ((2u * (sub & 0xFF) + (main & 0xFF) - (orientation & 0xFF)) & 0xFF) % 128;
}

// Makes two passes: the first groups the tiles by key, the second lays each group out as an array.
// Tiles are put in front, so tiles 0, 4 and 7 of one key come out as 7, 4, 0. Keys are read once;
// a record changed later stays under its old key.
TileFindTable* VqCMPTileFileBuildFindTable(TileFile* file) {
  if (!file) ERROR_HALT(__LINE__);
  TileFindTable* t = new TileFindTable{};
  for (u32 i = 0; i < file->count; ++i) {
    TileHandle* tile = &file->tiles[i];
    const u32 o = VqCMPTileGetOrientation(tile), m = VqCMPTileGetMainIndex(tile), s = VqCMPTileGetSubIndex(tile);
    // A reference to the bucket slot itself, so assigning head below links the new node into the
    // table.
    TileFindNode*& head = t->bucket[TileFindHash(o, m, s)];
    TileFindNode* node = head;
    while (node && !(node->main == m && node->sub == s && node->orientation == o)) node = node->next;
    if (!node) {
      // The old head is read as the new node's next before head is overwritten, which keeps the
      // rest of the chain.
      head = node = new TileFindNode{m, s, o, nullptr, head, nullptr, 0};
    }
    bool present = false;
    for (TileListItem* it = node->list; it; it = it->next) present = present || it->tile == tile;
    if (!present) {
      node->list = new TileListItem{tile, node->list};
      ++node->count;
    }
  }
  for (TileFindNode* head : t->bucket) {
    for (TileFindNode* node = head; node; node = node->next) {
      node->tiles = new TileHandle*[node->count];
      u32 i = 0;
      for (const TileListItem* it = node->list; it; it = it->next) node->tiles[i++] = it->tile;
    }
  }
  return t;
}

// Returns how many tiles were written, not how many exist: a key with 5 tiles and max 3 gives 3,
// with no sign of the cut. A null out is accepted only with max 0.
u32 TileFindTableLookup(const TileFindTable* table, TileHandle** out, u32 max, u32 o, u32 m, u32 s) {
  if (!table || (!out && max)) ERROR_HALT(__LINE__);
  if (max == 0) return 0;
  const TileFindNode* node = table->bucket[TileFindHash(o, m, s)];
  while (node && !(node->main == m && node->sub == s && node->orientation == o)) node = node->next;
  if (!node) return 0;
  const u32 n = node->count < max ? node->count : max;
  for (u32 i = 0; i < n; ++i) out[i] = node->tiles[i];
  return n;
}

// Frees the nodes, lists and arrays but not the tiles, which belong to their TileFile. Null is
// accepted.
void TileFindTableFree(TileFindTable* table) {
  if (!table) return;
  for (TileFindNode* head : table->bucket) {
    for (TileFindNode* node = head; node;) {
      for (TileListItem* it = node->list; it;) {
        // Read before the delete, since the item's memory is gone afterwards.
        TileListItem* next = it->next;
        delete it;
        it = next;
      }
      TileFindNode* next = node->next;
      delete[] node->tiles;
      delete node;
      node = next;
    }
  }
  delete table;
}

// Earlier slots win when room is short: with max 5, 3 matches in slot 0 and 4 in slot 1, the
// result is those 3 followed by the first 2 of slot 1.
u32 VqCMPTileFind(const TileFileSet* set, u32 o, u32 m, u32 s, TileHandle** out, u32 max) {
  if (!set) ERROR_HALT(__LINE__);
  // Most slots are empty: four are skipped at once when none holds a file.
  static_assert(TILE_FILE_SET_SLOTS % 4 == 0);
  u32 n = 0;
  for (u32 i = 0; i < TILE_FILE_SET_SLOTS && n < max; i += 4) {
    const TileFindTable* const* q = set->slot + i;
    // The OR of four pointers is 0 only when all four are null. The assertion above keeps q[3]
    // inside the array for the last group.
    if ((reinterpret_cast<uintptr_t>(q[0]) | reinterpret_cast<uintptr_t>(q[1]) | reinterpret_cast<uintptr_t>(q[2]) |
         reinterpret_cast<uintptr_t>(q[3])) == 0)
      continue;
    for (u32 j = 0; j < 4 && n < max; ++j)
      if (q[j]) n += TileFindTableLookup(q[j], out + n, max - n, o, m, s);
  }
  return n;
}

u32 VqCMPTileGetDirection(const TileHandle* t) { return KLoad32(Record(t) + TILE_DIRECTION); }
u16 VqCMPTileGetHeightOffset(const TileHandle* t) { return KLoad16(Record(t) + TILE_HEIGHT_OFFSET); }
u32 VqCMPTileGetFlags(const TileHandle* t) { return KLoad16(Record(t) + TILE_FLAGS); }
// Signed because built tiles store top minus bottom, which is 0 or negative: a floor tile has
// -128.
i32 VqCMPTileGetHeight(const TileHandle* t) { return static_cast<i32>(KLoad32(Record(t) + TILE_HEIGHT)); }
u32 VqCMPTileGetWidth(const TileHandle* t) { return KLoad32(Record(t) + TILE_WIDTH); }
u32 VqCMPTileGetSpareField(const TileHandle* t) { return KLoad32(Record(t) + TILE_SPARE); }
u32 VqCMPTileGetOrientation(const TileHandle* t) { return KLoad32(Record(t) + TILE_ORIENTATION); }
u32 VqCMPTileGetMainIndex(const TileHandle* t) { return KLoad32(Record(t) + TILE_MAIN_INDEX); }
u32 VqCMPTileGetSubIndex(const TileHandle* t) { return KLoad32(Record(t) + TILE_SUB_INDEX); }
u32 VqCMPTileGetRarity(const TileHandle* t) { return KLoad32(Record(t) + TILE_RARITY); }
// Points into the record itself, so it stays valid only as long as the image does.
const u8* VqCMPTileGetSubtileFlags(const TileHandle* t) { return Record(t) + TILE_SUBTILE_FLAGS; }
const char* VqCMPTileGetFileName(const TileHandle* t) {
  // Called only for its check, so that a null tile halts here as in the other getters.
  Record(t);
  return t->file ? t->file->name : "";
}

// ---- building -------------------------------------------------------------------------

struct TileBuilder {
  // Bounds start at the origin and only grow as wall blocks are added, so the origin is always
  // inside: a lone block at x 64 leaves left at 0 and gives a width of 96.
  i32 left = 0, bottom = 0, right = 0, top = 0;
  u32 direction = 0;
  u16 heightOffset = 0, flags = 0;
  u32 orientation = 0, main = 0, sub = 0, rarity = 0, transparent = 0;
  u8 subtiles[25] = {};
  std::vector<TileBuiltBlock> blocks;  // most recent first
};

// Owns its tiles through raw pointers, which keeps a TileBuilder at the same address while the
// vector grows.
struct TileSetBuilder {
  u32 raw24;
  u32 transparent;
  std::vector<TileBuilder*> tiles;  // most recent first
};

namespace {

// The first byte ends up lowest: bytes 1, 2, 3 give 0x030201. Transparent colours have to be given
// in the same order.
u32 Pixel24(const u8* p) { return p[0] | p[1] << 8 | static_cast<u32>(p[2]) << 16; }

}  // namespace

TileSetBuilder* VqCMPTileSetBuilderCreate(u32 raw24, u32 transparent) {
  if (!raw24) ERROR_HALT(__LINE__);  // blocks are only ever taken as 24-bit pixels
  // Masked because Pixel24 never exceeds 24 bits; with a high bit set, no pixel would compare
  // equal to the transparent colour.
  return new TileSetBuilder{raw24, transparent & 0xFFFFFF, {}};
}

// Needed after a build as well, since building empties the tiles' blocks but leaves the tiles
// here. Pointers from VqCMPTileSetBuilderAddTile end with it.
void VqCMPTileSetBuilderFree(TileSetBuilder* b) {
  if (!b) ERROR_HALT(__LINE__);
  for (TileBuilder* t : b->tiles) delete t;
  delete b;
}

// The returned tile stays owned by the builder. subtileFlags must supply 25 bytes, which are
// copied.
TileBuilder* VqCMPTileSetBuilderAddTile(TileSetBuilder* b, u16 flags, u16 heightOffset, u32 orientation, u32 main,
                                        u32 sub, u32 rarity, u32 direction, const u8* subtileFlags) {
  if (!b || !subtileFlags) ERROR_HALT(__LINE__);
  TileBuilder* t = new TileBuilder;
  t->flags = flags;
  t->heightOffset = heightOffset;
  t->orientation = orientation;
  t->main = main;
  t->sub = sub;
  t->rarity = rarity;
  t->direction = direction;
  t->transparent = b->transparent;
  std::memcpy(t->subtiles, subtileFlags, 25);
  // Inserted in front, so the tile added last becomes record 0 of the built file.
  b->tiles.insert(b->tiles.begin(), t);
  return t;
}

// A block whose 32 x 32 pixels are all transparent is ignored: it adds no data and leaves the
// bounds alone, whatever its position.
void VqCMPTileAddWallBlock(TileBuilder* t, const u8* pixels, u32 pitch, u32 x, i32 y) {
  if (!t || !pixels) ERROR_HALT(__LINE__);
  bool empty = true;
  for (u32 r = 0; r < 32 && empty; ++r)
    for (u32 c = 0; c < 32 && empty; ++c) empty = Pixel24(pixels + r * pitch + c * 3) == t->transparent;
  if (empty) return;
  if (x >= 65536 || y >= 65536 || y < -32768) ERROR_HALT(__LINE__);
  TileBuiltBlock b{static_cast<i16>(x), static_cast<i16>(y), 0, 0, 0x1001, std::vector<u8>(3072)};
  // Drops the caller's pitch: each row is stored as 32 x 3 = 96 bytes, directly after the one
  // before.
  for (u32 r = 0; r < 32; ++r) std::memcpy(b.data.data() + r * 96, pixels + r * pitch, 96);
  t->blocks.insert(t->blocks.begin(), std::move(b));
  const i32 xi = static_cast<i32>(x);
  // For the bounds, y is the lower edge and the block reaches up to y - 32. On a new tile, x 32
  // and y -32 give left 0, right 64, bottom 0 and top -64, so a width of 64 and a height of -64.
  t->left = xi < t->left ? xi : t->left;
  t->right = xi + 32 > t->right ? xi + 32 : t->right;
  t->bottom = y > t->bottom ? y : t->bottom;
  t->top = y - 32 < t->top ? y - 32 : t->top;
}

// Cuts the image into 5 x 5 overlapping cells and keeps the diamond in each. Blocks go in front of
// those the tile already has.
void VqCMPTileSetFloorImage(TileBuilder* t, const u8* pixels) {
  if (!t || !pixels) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < 25; ++i) {
    const u32 c = i % 5, r = i / 5;
    // A column step moves right 16 and down 8, a row step left 16 and down 8. Cell (0,0) lies at
    // (64,0), (4,0) at (128,32), (0,4) at (0,32) and (4,4) at (64,64), so x + 32 never passes 160.
    const i32 x = 64 + 16 * (static_cast<i32>(c) - static_cast<i32>(r)), y = 8 * static_cast<i32>(c + r);
    TileBuiltBlock b{static_cast<i16>(x), static_cast<i16>(y), static_cast<u8>(c), static_cast<u8>(r), 0x2001,
                     std::vector<u8>(1536)};
    // All 32 x 16 pixels start transparent, since the copy below fills only the diamond; the
    // corners and the sixteenth row stay this way.
    for (u32 k = 0; k < 512; ++k) {
      b.data[k * 3] = static_cast<u8>(t->transparent);
      b.data[k * 3 + 1] = static_cast<u8>(t->transparent >> 8);
      b.data[k * 3 + 2] = static_cast<u8>(t->transparent >> 16);
    }
    bool any = false;
    for (u32 row = 0; row < 15; ++row) {
      // The span widens by 4 down to row 7, then narrows: row 0 is 4 pixels from column 14, row 7
      // all 32 from column 0, row 14 again 4 from column 14. Together that is 256 pixels, the size
      // of a coded diamond.
      const u32 x0 = row <= 7 ? 14 - 2 * row : 2 * (row - 7), w = row <= 7 ? 4 + 4 * row : 32 - 4 * (row - 7);
      for (u32 k = 0; k < w; ++k) {
        const u8* src = pixels + ((y + row) * 160 + x + x0 + k) * 3;
        std::memcpy(b.data.data() + (row * 32 + x0 + k) * 3, src, 3);
        any = any || Pixel24(src) != t->transparent;
      }
    }
    // Cells with nothing visible are dropped, so a floor may have fewer than 25 blocks.
    if (any) t->blocks.insert(t->blocks.begin(), std::move(b));
  }
  // Fixed bounds replace whatever wall blocks had set, and hold even if no cell was kept.
  t->left = 0;
  t->bottom = 0;
  t->right = 160;
  t->top = -128;
}

// Moves the blocks out of the builder, so a second build from it would give the same tiles without
// blocks. An empty builder is the one failure reported by a return code.
u32 VqCMPTileSetBuild(TileSetBuilder* builder, TileBuiltFile** out) {
  if (!builder || !out) ERROR_HALT(__LINE__);
  *out = nullptr;
  if (builder->tiles.empty()) return 0x85200004;
  auto* file = new TileBuiltFile{builder->raw24 ? 1u : 0u, {}};
  file->tiles.resize(builder->tiles.size());
  for (u32 i = 0; i < builder->tiles.size(); ++i) {
    TileBuilder* t = builder->tiles[i];
    TileBuiltTile& bt = file->tiles[i];
    u8* r = bt.record;
    std::memset(r, 0, TILE_RECORD_SIZE);
    KStore32(r + TILE_DIRECTION, t->direction);
    KStore16(r + TILE_HEIGHT_OFFSET, t->heightOffset);
    KStore16(r + TILE_FLAGS, t->flags);
    KStore32(r + TILE_HEIGHT, static_cast<u32>(t->top - t->bottom));
    KStore32(r + TILE_WIDTH, static_cast<u32>(t->right - t->left));
    KStore32(r + TILE_ORIENTATION, t->orientation);
    KStore32(r + TILE_MAIN_INDEX, t->main);
    KStore32(r + TILE_SUB_INDEX, t->sub);
    KStore32(r + TILE_RARITY, t->rarity);
    KStore32(r + TILE_TRANSPARENT, t->transparent);
    std::memcpy(r + TILE_SUBTILE_FLAGS, t->subtiles, 25);
    // Counted before the move below, which takes the blocks out of t; the check after the loop
    // compares the two.
    KStore32(r + TILE_BLOCK_COUNT, static_cast<u32>(t->blocks.size()));
    bt.blocks = std::move(t->blocks);
    t->blocks.clear();
    // The converter of floor blocks asks for this mark.
    for (const TileBuiltBlock& b : bt.blocks)
      if (builder->raw24 && (b.format & BLOCK_FORMAT_FLOOR24)) r[TILE_BUILD_FLAGS] |= 0x08;
    if (KLoad32(r + TILE_BLOCK_COUNT) != bt.blocks.size()) ERROR_HALT(__LINE__);
  }
  if (file->tiles.size() != builder->tiles.size()) ERROR_HALT(__LINE__);
  *out = file;
  return 0;
}

namespace {

// 24-bit pixels to 8-bit through the callback; false when every one is transparent.
bool ToIndices(const std::vector<u8>& data, u32 transparent, TileColorCallback color, std::vector<u8>* px) {
  const u32 n = static_cast<u32>(data.size()) / 3;
  if (n == 0 || n >= 65536) ERROR_HALT(__LINE__);
  // Pixels start at 0, the transparent index, so skipping a transparent pixel is enough to code
  // it.
  px->assign(n, 0);
  bool any = false;
  for (u32 i = 0; i < n; ++i) {
    const u8* p = data.data() + i * 3;
    if (Pixel24(p) == (transparent & 0xFFFFFF)) continue;
    (*px)[i] = color(p[0], p[1], p[2]);
    // Index 0 means transparent, so a visible pixel mapped to it would turn into a hole.
    if ((*px)[i] == 0) ERROR_HALT(__LINE__);
    any = true;
  }
  return any;
}

void CodeRuns(TileBuiltBlock& b, const u8* px, u32 rows, u16 format) {
  u32 len = 0;
  u8* runs = TileEncodeRunRows(px, rows, &len);
  // The runs replace the 24-bit pixels in the vector's own storage, after which the encoder's
  // buffer can be released.
  b.data.assign(runs, runs + len);
  MEM_FREE(runs);
  b.format = format;
}

// A floor block of 8-bit pixels: a whole diamond, else runs (true).
bool CodeFloor(TileBuiltBlock& b, const u8* px) {
  // A diamond is stored as 256 plain bytes; once one of them would be 0, the floor is stored as
  // runs instead. Format 0x2005 combines the floor, runs and 8-bit bits, while a plain diamond
  // carries the 8-bit bit alone.
  if (!TileDiamondHasHole(px)) {
    b.data.resize(TILE_DIAMOND_SIZE);
    TileExtractDiamond(px, b.data.data());
    b.format = 0x0001;
    return false;
  }
  CodeRuns(b, px, 15, 0x2005);
  return true;
}

// A 24-bit block to its coded 8-bit form, or empty (bit 0 clear, no data).
void ConvertBlock(TileBuiltBlock& b, u32 transparent, TileColorCallback color, u8* buildFlags) {
  if (b.data.empty()) {
    b.format &= static_cast<u16>(~BLOCK_FORMAT_8BIT);
    return;
  }
  std::vector<u8> px;
  // Must come before coding, which overwrites b.data with the result.
  const bool any = ToIndices(b.data, transparent, color, &px);
  b.format |= BLOCK_FORMAT_8BIT;
  if (!any) {
    // The block itself stays in the tile with its position, so the block count in the record
    // remains right.
    b.data.clear();
    b.format &= static_cast<u16>(~BLOCK_FORMAT_8BIT);
    return;
  }
  if (b.format & BLOCK_FORMAT_WALL) {
    if (px.size() < 32 * 32) ERROR_HALT(__LINE__);
    CodeRuns(b, px.data(), 32, 0x1001);
  } else if (b.format & BLOCK_FORMAT_FLOOR24) {
    // Only 15 of the 16 stored rows, 480 of 512 pixels, are needed, as the diamond ends there.
    if (px.size() < 32 * 15) ERROR_HALT(__LINE__);
    if (CodeFloor(b, px.data())) *buildFlags |= 0x10;
  } else {
    ERROR_HALT(__LINE__);
  }
  // The block record holds the length in 16 bits.
  if (b.data.size() >= 65536) ERROR_HALT(__LINE__);
}

}  // namespace

// Works on a full copy, so source keeps its 24-bit pixels and the caller has to free both files.
void VqCMPTileFileConvert(const TileBuiltFile* source, TileBuiltFile** out, TileColorCallback color) {
  if (!source || !out || !color) ERROR_HALT(__LINE__);
  if (!(source->flags & 0x1)) ERROR_HALT(__LINE__);
  auto* file = new TileBuiltFile{source->flags & ~0x1u, source->tiles};
  for (TileBuiltTile& t : file->tiles) {
    const u32 transparent = KLoad32(t.record + TILE_TRANSPARENT);
    // Cleared because no 24-bit floor blocks remain; ConvertBlock may then set 0x10 in the same
    // byte.
    t.record[TILE_BUILD_FLAGS] &= static_cast<u8>(~0x08);
    for (TileBuiltBlock& b : t.blocks) ConvertBlock(b, transparent, color, &t.record[TILE_BUILD_FLAGS]);
  }
  *out = file;
}

// Source blocks that are not 24-bit floors are passed over, and the destination's blocks at those
// indexes stay as they are.
void VqCMPTileConvertFloorBlocks(const TileBuiltTile* source, TileBuiltTile* destination, u32 transparent,
                                 TileColorCallback color) {
  if (!source || !destination || !color) ERROR_HALT(__LINE__);
  if (!(source->record[TILE_BUILD_FLAGS] & 0x08) || destination->blocks.size() != source->blocks.size())
    ERROR_HALT(__LINE__);
  for (u32 i = 0; i < source->blocks.size(); ++i) {
    const TileBuiltBlock& from = source->blocks[i];
    if (!(from.format & BLOCK_FORMAT_FLOOR24)) continue;
    TileBuiltBlock& to = destination->blocks[i];
    to.x = from.x;
    to.y = from.y;
    to.column = from.column;
    to.row = from.row;
    std::vector<u8> px;
    // The size test comes first so that short or empty data counts as an empty block; ToIndices
    // would halt on zero pixels.
    if (from.data.size() < 512 * 3 || !ToIndices(from.data, transparent, color, &px)) {
      to.data.clear();
      to.format = 0;
      continue;
    }
    if (CodeFloor(to, px.data())) destination->record[TILE_BUILD_FLAGS] |= 0x10;
  }
  destination->record[TILE_BUILD_FLAGS] &= static_cast<u8>(~0x08);
}

void VqCMPTileFileEnumColors(const TileBuiltFile* file, TileColorVisit visit) {
  if (!file || !visit) ERROR_HALT(__LINE__);
  if (!(file->flags & 0x1)) ERROR_HALT(__LINE__);
  // Repeated colours are reported each time, and the loop stops before a trailing group of fewer
  // than 3 bytes.
  for (const TileBuiltTile& t : file->tiles)
    for (const TileBuiltBlock& b : t.blocks)
      for (size_t i = 0; i + 3 <= b.data.size(); i += 3) visit(Pixel24(b.data.data() + i));
}

void VqCMPTileBlockEnumColors(const u8* block, TileColorVisit visit) {
  if (!block || !visit) ERROR_HALT(__LINE__);
  for (u32 i = 0; i < 1024; ++i) visit(Pixel24(block + i * 3));
}

// Adds up the size first and writes afterwards; both passes must count the same bytes, or the
// writes would overrun the buffer.
void VqCMPTileFileFlatten(const TileBuiltFile* file, u8** image, u32* size) {
  if (!file || !image || !size || file->tiles.empty()) ERROR_HALT(__LINE__);
  const u32 count = static_cast<u32>(file->tiles.size());
  u64 total = TILE_FILE_HEADER_SIZE + static_cast<u64>(count) * TILE_RECORD_SIZE;
  for (const TileBuiltTile& t : file->tiles) {
    total += TILE_BLOCK_SIZE * static_cast<u64>(t.blocks.size());
    for (const TileBuiltBlock& b : t.blocks) {
      if (b.data.size() >= 65536) ERROR_HALT(__LINE__);
      total += b.data.size();
    }
  }
  if (total > 0x7FFFFFFF) ERROR_HALT(__LINE__);
  u8* out = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(total)));
  // Bytes not written below, such as the rest of the header and the unused block fields, are
  // therefore 0.
  std::memset(out, 0, static_cast<size_t>(total));
  KStore32(out, TILE_FILE_VERSION);
  // Bit 0 is kept if set, and Parse then refuses the image; a converted file has it clear.
  KStore32(out + 4, file->flags | 0x6);
  KStore32(out + 0x10C, count);
  KStore32(out + 0x110, TILE_FILE_HEADER_SIZE);
  u32 at = TILE_FILE_HEADER_SIZE + count * TILE_RECORD_SIZE;
  for (u32 i = 0; i < count; ++i) {
    const TileBuiltTile& t = file->tiles[i];
    u8* r = out + TILE_FILE_HEADER_SIZE + i * TILE_RECORD_SIZE;
    std::memcpy(r, t.record, TILE_RECORD_SIZE);
    const u32 n = static_cast<u32>(t.blocks.size());
    u32 areaSize = n * TILE_BLOCK_SIZE;
    for (const TileBuiltBlock& b : t.blocks) areaSize += static_cast<u32>(b.data.size());
    // Area offsets count from the image start, block data offsets from the area start. With two
    // tiles the first area is at 276 + 192 = 468. If it holds two 256-byte blocks, their data lies
    // at 40 and 296, the area is 552 bytes long and the next starts at 1020.
    KStore32(r + TILE_AREA_OFFSET, at);
    KStore32(r + TILE_AREA_LENGTH, areaSize);
    KStore32(r + TILE_BLOCK_COUNT, n);
    KStore32(r + TILE_BLOCK_POINTER, 0);
    KStore32(r + TILE_NAME_POINTER, 0);
    KStore32(r + TILE_CACHE_ENTRY, 0);
    u8* area = out + at;
    u32 dataAt = n * TILE_BLOCK_SIZE;
    for (u32 k = 0; k < n; ++k) {
      const TileBuiltBlock& b = t.blocks[k];
      u8* rec = area + k * TILE_BLOCK_SIZE;
      KStore16(rec + BLOCK_X, static_cast<u16>(b.x));
      KStore16(rec + BLOCK_Y, static_cast<u16>(b.y));
      rec[BLOCK_GRID_COLUMN] = b.column;
      rec[BLOCK_GRID_ROW] = b.row;
      KStore16(rec + BLOCK_FORMAT, b.format);
      KStore16(rec + BLOCK_LENGTH, static_cast<u16>(b.data.size()));
      KStore32(rec + BLOCK_DATA, dataAt);
      // An empty vector may return a null pointer, which memcpy must not be given even for zero
      // bytes.
      if (!b.data.empty()) std::memcpy(area + dataAt, b.data.data(), b.data.size());
      dataAt += static_cast<u32>(b.data.size());
    }
    at += areaSize;
  }
  *image = out;
  *size = static_cast<u32>(total);
}

void VqCMPTileBuiltFileFree(TileBuiltFile* file) {
  if (!file) ERROR_HALT(__LINE__);
  delete file;
}

// Consumes the builder's blocks but does not free the builder. If it holds no tile, the error code
// comes back with image null and size 0.
u32 VqCMPTileSetBuildImage(TileSetBuilder* builder, TileColorCallback color, u8** image, u32* size) {
  if (!builder || !color || !image || !size) ERROR_HALT(__LINE__);
  *image = nullptr;
  *size = 0;
  TileBuiltFile* built = nullptr;
  const u32 result = VqCMPTileSetBuild(builder, &built);
  if (result) return result;
  // Names the same file until conversion makes a second one, so each file is freed exactly once on
  // either path.
  TileBuiltFile* coded = built;
  if (built->flags & 0x1) {
    VqCMPTileFileConvert(built, &coded, color);
    VqCMPTileBuiltFileFree(built);
  }
  VqCMPTileFileFlatten(coded, image, size);
  VqCMPTileBuiltFileFree(coded);
  return 0;
}
