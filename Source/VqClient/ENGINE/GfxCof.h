// Composite animation files (COF): the layout as the client reads it, the
// check made whole at load, and the two name-keyed caches with the act's
// common pack. Everything drawn from a cached COF trusts the check.
#pragma once

#include <cstddef>

#include "Platform/PlatTypes.h"

// ---- file layout ---------------------------------------------------------------------

// Header (28 bytes), then L layer records (9 bytes), F frame bytes and the
// D x F x L layer-order bytes.
struct CofHeader {
  u8 layers;       // L
  u8 frames;       // F, per direction
  u8 directions;   // D, at most 64
  u8 unread0[5];
  u8 boxLeft[4];   // i32 each, pixels relative to the unit's screen point
  u8 boxRight[4];
  u8 boxTop[4];
  u8 boxBottom[4];
  u8 unread1[4];
};
static_assert(sizeof(CofHeader) == 28);
static_assert(offsetof(CofHeader, boxLeft) == 8 && offsetof(CofHeader, unread1) == 24);

struct CofLayerRecord {
  u8 component;   // 0-15
  u8 shadow;      // casts a ground shadow
  u8 selectable;  // outlined
  u8 ownBlend;    // byte 4 is the layer's blend
  u8 blend;
  u8 unread[4];
};
static_assert(sizeof(CofLayerRecord) == 9);

inline constexpr u32 COF_HEADER_SIZE = sizeof(CofHeader);
inline constexpr u32 COF_LAYER_SIZE = sizeof(CofLayerRecord);
inline constexpr u32 COF_MAX_DIRECTIONS = 64;
inline constexpr u32 COF_COMPONENTS = 16;
inline constexpr u32 COF_NAME_SIZE = 8;  // 7 characters and the NUL

// The smallest file that holds the layout its header announces.
u32 CofExpectedSize(u32 layers, u32 frames, u32 directions);
// The whole file: size, L, F and D not 0, D at most 64, every order byte
// below 16. False with the reason (for the log line) otherwise.
bool CofCheck(const u8* data, u32 size, const char** why);

// Readers of checked data.
u32 CofGetLayerCount(const u8* cof);
u32 CofGetFrameCount(const u8* cof);
u32 CofGetDirectionCount(const u8* cof);
i32 CofGetBoxLeft(const u8* cof);
i32 CofGetBoxRight(const u8* cof);
i32 CofGetBoxTop(const u8* cof);
i32 CofGetBoxBottom(const u8* cof);
// The L component numbers of a direction and frame in painting order; null
// for no data and for a frame or direction the file does not have.
const u8* CofGetFrameOrder(const u8* cof, u32 direction, u32 frame);
// Bytes 1, 2 and 3 of the component's layer record; 0 without a record or
// for a component of 16 or more.
u32 CofLayerCastsShadow(const u8* cof, u32 component);
u32 CofLayerIsSelectable(const u8* cof, u32 component);
u32 CofLayerHasOwnBlend(const u8* cof, u32 component);
// Byte 4 of the component's layer record; 5 without one.
u32 CofLayerGetBlend(const u8* cof, u32 component);

// ---- the pack record -----------------------------------------------------------------

// A pack is a run of these, each followed by its N data bytes. The two
// pointer slots stay in the file bytes unread.
struct CofPackRecord {
  u8 nextSlot[4];
  u8 flags[4];
  u8 size[4];  // N
  char name[COF_NAME_SIZE];
  u8 dataSlot[4];
};
static_assert(sizeof(CofPackRecord) == 24);
inline constexpr u32 COF_PACK_RECORD_SIZE = sizeof(CofPackRecord);

// ---- caches --------------------------------------------------------------------------

inline constexpr u32 COF_ENTRY_ALONE = 0x1;  // entry and data were loaded alone; the clear frees them
inline constexpr u32 COF_BUCKETS = 512;
inline constexpr u32 COF_ENTRY_COST = 28;    // what a single load counts for its entry
inline constexpr u32 GFX_COF_MEMORY_BUDGET = 2097152;  // the game screen's budget

struct CofCacheEntry {
  CofCacheEntry* next;  // same bucket
  u32 flags;
  u32 size;
  char name[COF_NAME_SIZE];
  const u8* data;       // owned when COF_ENTRY_ALONE, else inside the pack bytes
};

struct CofCache {
  u32 loaded;
  u8* pack;
  u32 packSize;
  CofCacheEntry* packEntries;  // one block for every record of the pack
  CofCacheEntry* heads[COF_BUCKETS];
};

extern CofCache PlayerCofCache;
extern CofCache ActCofCache;

// Bucket 0-511 of a name; a name of 8 or more characters is fatal.
u32 CofCacheHash(const char* name);
// The characters between the last backslash and the last four, when the
// fourth from the end is a point; else empty. At most 8 bytes with the NUL
// are written; a longer name leaves its first 8 characters unterminated in
// full (see CofNameLength).
void CofNameFromPath(const char* path, char* name, u32 size);
CofCacheEntry* CofCacheFind(CofCache* cache, const char* path);
// Loads one COF file. Null when its name is cached already, too long, or
// the file cannot be read or fails the check (one log line).
CofCacheEntry* CofCacheLoad(CofCache* cache, const char* path);
// Loads a pack into an empty cache once. A pack that cannot be read is
// fatal (the kit writes every act's); one whose records fail the check is
// refused with a log line and adds nothing.
void CofCacheLoadPack(CofCache* cache, const char* path);
// Checks a pack's bytes whole; false with the reason otherwise.
bool CofPackCheck(const u8* bytes, u32 size, const char** why);
void CofCacheClear(CofCache* cache);

// The act's pack (act 0-4 by the argument's low byte) into ActCofCache.
void GfxLoadActCofPack(u32 act);
void GfxFreeActCofCache();
void GfxFreePlayerCofCache();
void GfxInit(u32 budget);
void GfxShutdown();
// Between GfxInit and GfxShutdown: the act packs load only then.
u32 GfxIsStarted();
// The character archive was missing at the start (loads then block).
u32 GfxIsCharArchiveMissing();
u32 GfxGetCofMemory();
u32 GfxGetCofMemoryBudget();
