// The sprite cache's two lookups: unit graphics by tokens and direction group,
// and cel/animation file headers by base name.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;
struct AsyncData;
struct CelContext;
struct CelFrameSlot;

// What the hashes read of a graphic's file header and loaded group.
struct SpriteHeader {
  u32 state;       // bit 0: the file failed to load
  u32 directions;
};

struct SpriteRecord {
  AsyncData* load;
  CelFrameSlot** frameIndex;  // slot of each frame of the loaded group, null when not built
  u32 group;
  u32 framesPerDir;
  u32 groupSize;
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
void GfxHashRemove(PoolSystem* pool, GfxHash* table, GfxHashEntry* entry);

void CelDataHashInit(CelDataHash* table);
// A name of more than 31 characters finds nothing and is never inserted.
CelDataHashEntry* CelDataHashFind(CelDataHash* table, const char* name);
CelDataHashEntry* CelDataHashInsert(PoolSystem* pool, CelDataHash* table, SpriteHeader* value, const char* name);
void CelDataHashRemove(PoolSystem* pool, CelDataHash* table, CelDataHashEntry* entry);
void CelDataHashClear(PoolSystem* pool, CelDataHash* table);
