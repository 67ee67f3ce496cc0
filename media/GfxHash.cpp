/*
 * Keeps two chained hash tables for the sprite cache: one finds a loaded direction group from a
 * unit's CelContext, the other finds a file header from its base name. For a unit,
 * GfxHashDirectionGroup first turns context and header into a group number, which enters both the
 * bucket key and the comparison, so a lookup needs the same header state as the insert. Entries
 * remember their bucket and can be unlinked without the context. The tables point to records and
 * headers but do not free them.
 */
#include "media/GfxHash.h"

#include <cstring>

#include "Source/Corbel/Src/AsyncData.h"
#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/MemPool.h"
#include "Tessel/KStr.h"
#include "media/VqCMPCel.h"

namespace {

enum : u32 { UNIT_PLAYER = 0, UNIT_MONSTER = 1, UNIT_MISSILE = 3, UNIT_ITEM = 4, UNIT_OVERLAY = 6 };

// Mixes the upper bytes into the low bits that the bucket masks keep: 0x01020304 ends up in bucket
// 4 under 0x1FFF.
u32 Fold(u32 x) { return x ^ (x >> 8) ^ (x >> 16) ^ (x >> 24); }

bool ByName(const CelContext* c) {
  const u32 t = c->tUnitInfo.eUnitType;
  return t == UNIT_MISSILE || t == UNIT_ITEM || (t == UNIT_OVERLAY && (c->tUnitInfo.bUnitFlags & 2));
}

// The id that tells by-name units apart; 0 for units known by their tokens, where GfxHashFind
// skips the comparison.
u32 ClassOrOverlay(const CelContext* c) {
  const u32 t = c->tUnitInfo.eUnitType;
  if (t == UNIT_MISSILE || t == UNIT_ITEM) return c->tUnitInfo.nClassId;
  if (t == UNIT_OVERLAY && (c->tUnitInfo.bUnitFlags & 2)) return c->tUnitInfo.nOverlayId;
  return 0;
}

void Tokens(const CelContext* c, u32* out) {
  out[0] = c->tUnitInfo.dwUnitToken;
  out[1] = c->tUnitInfo.dwComponentToken;
  out[2] = c->tUnitInfo.dwStyleToken;
  out[3] = c->tUnitInfo.dwModeToken;
  out[4] = c->tUnitInfo.dwWClassToken;
}

// Adding the group gives the direction groups of one graphic different keys. A file name picks the
// bucket only: entries do not store it, and GfxHashFind compares tokens, id and group.
u32 Key(const CelContext* c, u32 group) {
  if (ByName(c)) {
    if (!c->tUnitInfo.pszFileName) ERROR_HALT(__LINE__);
    return KStrHash(c->tUnitInfo.pszFileName, KSTR_HASH_NO_FOLD, 0) + group;
  }
  u32 t[5];
  Tokens(c, t);
  return t[0] + t[1] + t[2] + t[3] + t[4] + group;
}

// Stops after 32 characters, so a result of 32 means the name is too long.
u32 NameLength(const char* name) {
  u32 n = 0;
  while (n < CEL_DATA_HASH_NAME && name[n]) ++n;
  return n;
}

}  // namespace

void GfxHashInit(GfxHash* table) {
  if (!table) ERROR_HALT(__LINE__);
  std::memset(table, 0, sizeof(*table));
}

// Picks the directions that are loaded together and how many they are. A player in file direction
// 13 with groups of 8 gets group 1; a monster in file direction 6 of 8 gets group 6 / 4 = 1.
u32 GfxHashDirectionGroup(const CelContext* c, const SpriteHeader* header, u32* groupSize) {
  if (!c || !header || !groupSize) ERROR_HALT(__LINE__);
  const bool failed = header->state & 1;
  // The mask keeps the direction within 0 to 63, outside which VqCMPMapDirection halts.
  const u32 fileDirection = failed ? 0 : VqCMPMapDirection(c->nDirection & 63, header->directions);
  const u32 mode = c->tUnitInfo.nMode;
  switch (c->tUnitInfo.eUnitType) {
    case UNIT_PLAYER:
      *groupSize = (mode == 0 || mode == 17 || (c->dwCelFlags & 2)) ? 1 : 8;
      return failed ? 0 : fileDirection / *groupSize;
    case UNIT_MONSTER:
      // Leaves before the division below, since a failed monster file reports a group size of 0.
      if (failed) {
        *groupSize = 0;
        return 0;
      }
      *groupSize = header->directions == 8 ? 4 : 1;
      return fileDirection / *groupSize;
    case UNIT_MISSILE:
      *groupSize = 1;
      return fileDirection;
    case UNIT_ITEM:
      *groupSize = 1;
      return c->nDirection;
    case UNIT_OVERLAY:
      *groupSize = 1;
      return (c->tUnitInfo.bUnitFlags & 2) ? fileDirection : 0;
    default:
      *groupSize = 1;
      return 0;
  }
}

// group and groupSize are filled on a miss too, which tells the caller what is wanted.
GfxHashEntry* GfxHashFind(GfxHash* table, const CelContext* c, u32* group, u32* groupSize,
                          const SpriteHeader* header) {
  if (!table || !c || !group || !groupSize) ERROR_HALT(__LINE__);
  *group = GfxHashDirectionGroup(c, header, groupSize);
  u32 t[5];
  Tokens(c, t);
  const u32 extra = ClassOrOverlay(c);
  const bool compareExtra = ByName(c);
  for (GfxHashEntry* e = table->heads[Fold(Key(c, *group)) & 0x1FFF]; e; e = e->next) {
    // Different tokens can add up to the same key and different keys can share a bucket, so the
    // tokens themselves are compared.
    if (std::memcmp(e->tokens, t, sizeof(t)) != 0) continue;
    if (compareExtra && e->classOrOverlay != extra) continue;
    if (e->group == *group) return e;
  }
  return nullptr;
}

// Does not look for an existing entry: a second insert of the same group goes in front and hides
// the first from GfxHashFind.
GfxHashEntry* GfxHashInsert(PoolSystem* pool, GfxHash* table, SpriteRecord* record, const CelContext* c,
                            const SpriteHeader* header) {
  if (!table || !c) ERROR_HALT(__LINE__);
  u32 size = 0;
  const u32 group = GfxHashDirectionGroup(c, header, &size);
  auto* e = static_cast<GfxHashEntry*>(MEM_POOL_ALLOC(pool, sizeof(GfxHashEntry)));
  // The zeroed prev marks the entry as the head of its bucket, which GfxHashUnlink relies on.
  std::memset(e, 0, sizeof(*e));
  e->bucket = Fold(Key(c, group)) & 0x1FFF;
  e->classOrOverlay = ClassOrOverlay(c);
  Tokens(c, e->tokens);
  e->group = group;
  e->record = record;
  e->next = table->heads[e->bucket];
  if (e->next) e->next->prev = e;
  table->heads[e->bucket] = e;
  return e;
}

void GfxHashUnlink(GfxHash* table, GfxHashEntry* e) {
  if (!table || !e) ERROR_HALT(__LINE__);
  if (e->prev) e->prev->next = e->next; else table->heads[e->bucket] = e->next;
  if (e->next) e->next->prev = e->prev;
  e->prev = e->next = nullptr;
}

// Expects an entry that is already unlinked; the record itself is not freed.
void GfxHashRelease(PoolSystem* pool, GfxHashEntry* e) {
  if (!e) ERROR_HALT(__LINE__);
  if (SpriteRecord* r = e->record) {
    if (r->frameIndex) {
      CelFrameSlotCallback release = VqCMPGetFrameSlotCallback();
      // Must match the length of frameIndex, as it bounds the walk below.
      const u32 frames = r->groupSize * r->framesPerDir;
      for (u32 i = 0; i < frames; ++i) {
        CelFrame& f = r->frameIndex[i].frame;
        if (!f.slot) continue;
        if (release) release(f.slot);
        f.slot = nullptr;
      }
      MEM_POOL_FREE(pool, r->frameIndex);
      r->frameIndex = nullptr;
    }
    if (r->load) {
      AsyncDataFree(r->load);
      r->load = nullptr;
    }
  }
  MEM_POOL_FREE(pool, e);
}

void GfxHashRemove(PoolSystem* pool, GfxHash* table, GfxHashEntry* e) {
  GfxHashUnlink(table, e);
  GfxHashRelease(pool, e);
}

void CelDataHashInit(CelDataHash* table) {
  if (!table) ERROR_HALT(__LINE__);
  std::memset(table, 0, sizeof(*table));
}

CelDataHashEntry* CelDataHashFind(CelDataHash* table, const char* name) {
  if (!table || !name) ERROR_HALT(__LINE__);
  const u32 n = NameLength(name);
  if (n == 0 || n >= CEL_DATA_HASH_NAME) return nullptr;
  // The closing NUL is compared as well, so "AB" does not match "ABC"; case matters.
  for (CelDataHashEntry* e = table->heads[Fold(KStrHash(name, KSTR_HASH_NO_FOLD, 0)) & 0x1FF]; e; e = e->next)
    if (std::memcmp(e->name, name, n + 1) == 0) return e;
  return nullptr;
}

CelDataHashEntry* CelDataHashInsert(PoolSystem* pool, CelDataHash* table, SpriteHeader* value, const char* name) {
  if (!table || !name) ERROR_HALT(__LINE__);
  const u32 n = NameLength(name);
  if (n >= CEL_DATA_HASH_NAME) return nullptr;
  auto* e = static_cast<CelDataHashEntry*>(MEM_POOL_ALLOC(pool, sizeof(CelDataHashEntry)));
  std::memset(e, 0, sizeof(*e));
  e->bucket = Fold(KStrHash(name, KSTR_HASH_NO_FOLD, 0)) & 0x1FF;
  // The memset above supplies the closing NUL, as n is at most 31.
  std::memcpy(e->name, name, n);
  e->value = value;
  e->next = table->heads[e->bucket];
  if (e->next) e->next->prev = e;
  table->heads[e->bucket] = e;
  return e;
}

void CelDataHashRemove(PoolSystem* pool, CelDataHash* table, CelDataHashEntry* e) {
  if (!table || !e) ERROR_HALT(__LINE__);
  if (e->prev) e->prev->next = e->next; else table->heads[e->bucket] = e->next;
  if (e->next) e->next->prev = e->prev;
  MEM_POOL_FREE(pool, e);
}

void CelDataHashClear(PoolSystem* pool, CelDataHash* table) {
  if (!table) ERROR_HALT(__LINE__);
  for (u32 b = 0; b < CEL_DATA_HASH_BUCKETS; ++b) {
    for (CelDataHashEntry* e = table->heads[b]; e;) {
      CelDataHashEntry* next = e->next;
      MEM_POOL_FREE(pool, e);
      e = next;
    }
    table->heads[b] = nullptr;
  }
}
