// The online-service client's download cache: one file, "ghcache.dat", that
// keeps downloaded files with their own times so that an unchanged file is
// not fetched again. A header, a hash table and a block table (both
// enciphered as the data archives' tables are), then per file a 324-byte
// record and its bytes; CRC-32 checks on every part. A damaged file is
// dropped, a damaged cache rebuilt empty, an unavailable cache answers 0.
// Every change is written as a whole new file renamed over the old one, so a
// killed writer leaves the old cache whole.
#pragma once

#include "Platform/PlatTypes.h"

inline constexpr u32 GH_CACHE_HEADER_SIZE = 44;
inline constexpr u32 GH_CACHE_RECORD_SIZE = 324;
inline constexpr u32 GH_CACHE_TABLE_ENTRIES = 1024;
inline constexpr u32 GH_CACHE_HASH_OFFSET = 44;
inline constexpr u32 GH_CACHE_BLOCK_OFFSET = 16428;
inline constexpr u32 GH_CACHE_FIRST_DATA = 32812;
inline constexpr u32 GH_CACHE_MAX_FILE = 16u << 20;   // one stored file
inline constexpr u32 GH_CACHE_MAX_CACHE = 10u << 20;  // the whole cache file
inline constexpr u8 GH_CACHE_MAGIC[4] = {'G', 'H', '3', 0x1A};
inline constexpr u8 GH_CACHE_OLD_MAGIC[4] = {'G', 'H', '2', 0x1A};

// Opens (or creates) the cache; closed when no folder or file can be had.
void GhCacheOpen();
void GhCacheClose();
bool GhCacheIsOpen();
// 1 with the file's own time and a new buffer of its bytes (freed with
// GhCacheFree), else 0 with the outputs cleared.
u32 GhCacheRead(const char* name, u64* fileTime, void** data, u32* size);
u32 GhCacheWrite(const char* name, const void* data, u32 size, const u64* fileTime, u32 refreshSeconds,
                 u32 expirySeconds);
u32 GhCacheFree(void* buffer);
// Now plus the seconds as a file time (100 ns units since 1601, UTC).
u64 GhTimeFromNow(u32 seconds);

// The cache file's host path: $XDG_CACHE_HOME/vharune2/ghcache.dat, or
// cache/ghcache.dat under the persistent root; empty when there is none.
const char* GhCachePath();
// Tests: another path (null restores the default) and another clock (null
// restores the system's), both taking effect at the next open or call.
void GhCacheSetPath(const char* hostPath);
void GhCacheSetClock(u64 (*now)());
