// The sprite cache's two lookups: unit graphics by tokens and direction group,
// and cel/animation file headers by base name.
#pragma once

#include "Platform/PlatTypes.h"
#include "media/VqCMPCel.h"

struct PoolSystem;
struct AsyncData;
struct SpriteCacheNode;

inline constexpr u32 SPRITE_MAX_DIRECTIONS = 32;
inline constexpr u32 SPRITE_NAME_SIZE = 32;  // base names of at most 31 characters
inline constexpr u32 SPRITE_PATH_SIZE = 260;
// What the caches charge for a header and a record, whatever their native size.
inline constexpr u32 SPRITE_HEADER_CHARGE = 192;
inline constexpr u32 SPRITE_RECORD_CHARGE = 184;

enum : u32 {
  SPRITE_HEADER_FAILED = 0x1,     // the graphic draws nothing
  SPRITE_HEADER_ANIMATION = 0x2,  // an animation file
  SPRITE_HEADER_NO_PRELOAD = 0x4, // its second group is not group 1: never fetched ahead
};

// A unit graphic file's header: where each direction's bytes lie in the file.
struct SpriteHeader {
  u32 state;
  u32 version;
  u32 fileFlags;
  u32 encoding;
  u32 directions;  // at most 32
  u32 framesPerDir;
  // Direction d occupies [offsets[d], offsets[d + 1]); the last closes at the file size.
  u32 offsets[SPRITE_MAX_DIRECTIONS + 1];
  char baseName[SPRITE_NAME_SIZE];
  u32 cacheSlot;  // the header cache's entry that holds it
};
static_assert(sizeof(SpriteHeader) <= SPRITE_HEADER_CHARGE);

enum : u32 {
  SPRITE_RECORD_FAILED = 0x1,
  SPRITE_RECORD_ASYNC = 0x2,      // requested in the background
  SPRITE_RECORD_DECODING = 0x4,   // the animation decode has not run yet
  SPRITE_RECORD_ABANDONED = 0x80, // its load was cancelled or it is being evicted
};

// One frame of a loaded group: the frame record the renderers get and its slot.
struct SpriteFrame {
  CelFrame frame;
  CelFrameSlot slot;
};

// One loaded group of directions of a unit graphic.
struct SpriteRecord {
  u32 unitType;
  u32 mode;
  u32 classId;
  u32 tokens[5];
  u32 state;
  u32 groupSize;       // directions loaded
  u32 firstDirection;  // file direction where the group starts
  u32 fileDirections;  // directions in the file
  u32 framesPerDir;
  u32 animation;
  // Frames of the group in order (directions in group x frames), null until built.
  SpriteFrame* frameIndex;
  // By file direction: the start of its frames in the loaded bytes, -1 outside the group.
  i32 offsets[SPRITE_MAX_DIRECTIONS + 1];
  AsyncData* load;
  u32 waiting;  // a thread waits for the load outside the cache's lock: nobody else touches it
  SpriteCacheNode* node;
  char baseName[SPRITE_NAME_SIZE];
  char path[SPRITE_PATH_SIZE];
};

inline constexpr u32 GFX_HASH_BUCKETS = 8192;
inline constexpr u32 CEL_DATA_HASH_BUCKETS = 512;
inline constexpr u32 CEL_DATA_HASH_NAME = 32;

struct GfxHashEntry {
  u32 bucket;
  u32 classOrOverlay;
  u32 tokens[5];
  u32 group;
  SpriteRecord* record;
  void* user;
  GfxHashEntry* prev;
  GfxHashEntry* next;
};

struct GfxHash {
  GfxHashEntry* heads[GFX_HASH_BUCKETS];
};

struct CelDataHashEntry {
  u32 bucket;
  char name[CEL_DATA_HASH_NAME];
  SpriteHeader* value;
  CelDataHashEntry* prev;
  CelDataHashEntry* next;
};

struct CelDataHash {
  CelDataHashEntry* heads[CEL_DATA_HASH_BUCKETS];
};

void GfxHashInit(GfxHash* table);
u32 GfxHashDirectionGroup(const CelContext* context, const SpriteHeader* header, u32* groupSize);
GfxHashEntry* GfxHashFind(GfxHash* table, const CelContext* context, u32* group, u32* groupSize,
                          const SpriteHeader* header);
GfxHashEntry* GfxHashInsert(PoolSystem* pool, GfxHash* table, SpriteRecord* record, const CelContext* context,
                            const SpriteHeader* header);
// Unlinks the entry and releases it (below).
void GfxHashRemove(PoolSystem* pool, GfxHash* table, GfxHashEntry* entry);
// The two halves of a removal: the unlink touches the table alone; the
// release hands the record's frame slots to the renderers' callback, frees its
// frame index and its load (which may wait for a read), then the entry.
void GfxHashUnlink(GfxHash* table, GfxHashEntry* entry);
void GfxHashRelease(PoolSystem* pool, GfxHashEntry* entry);

void CelDataHashInit(CelDataHash* table);
// A name of more than 31 characters finds nothing and is never inserted.
CelDataHashEntry* CelDataHashFind(CelDataHash* table, const char* name);
CelDataHashEntry* CelDataHashInsert(PoolSystem* pool, CelDataHash* table, SpriteHeader* value, const char* name);
void CelDataHashRemove(PoolSystem* pool, CelDataHash* table, CelDataHashEntry* entry);
void CelDataHashClear(PoolSystem* pool, CelDataHash* table);
