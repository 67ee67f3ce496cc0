// The archive reader: finding the header, loading and checking the tables,
// looking names up, and the decoding path of sectors with the one-sector
// cache. Every size taken from the file is checked before it is used.
#include <cstring>

#include "Platform/PlatError.h"
#include "Platform/PlatLock.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KArchiveCrypt.h"
#include "Tessel/KCodec.h"
#include "Tessel/KCodecConfig.h"
#include "Tessel/KComp.h"
#include "Tessel/KFileInternal.h"
#include "Tessel/KImplode.h"

namespace {

constexpr u8 kMagic[4] = {'Y', 'A', 'Q', 0x1A};

void ParseHeader(const u8* p, ArchiveHeader* h) {
  std::memcpy(h->magic, p, 4);
  h->headerSize = KLoad32(p + 4);
  h->archiveSize = KLoad32(p + 8);
  h->formatVersion = KLoad16(p + 12);
  h->sectorShift = KLoad16(p + 14);
  h->hashTableOffset = KLoad32(p + 16);
  h->blockTableOffset = KLoad32(p + 20);
  h->hashTableEntries = KLoad32(p + 24);
  h->blockTableEntries = KLoad32(p + 28);
}

// Reads exactly size bytes at an absolute offset; false on a failed or short read.
bool ReadExact(ARCHIVEREC* a, u64 offset, void* buffer, u32 size) {
  u32 got = 0;
  return KFileSystemRead(a->name, a->file, offset, buffer, size, &got) && got == size;
}

// One of the archive's tables, read whole and deciphered with its name's key;
// null with the error when it cannot be held or the file holds fewer bytes.
// The caller frees it.
u8* ReadTable(ARCHIVEREC* a, u64 offset, u32 bytes, const char* name, u32* error) {
  u8* raw = static_cast<u8*>(KFileAllocData(bytes, __FILE__, __LINE__, 0, error));
  if (!raw) return nullptr;
  if (!ReadExact(a, offset, raw, bytes)) {
    KMemFree(raw, __FILE__, __LINE__, 0);
    *error = PLAT_ERROR_INVALID_DATA;
    return nullptr;
  }
  KArchiveDecipher(raw, bytes, KArchiveHashName(name, KARCHIVE_HASH_KEY));
  return raw;
}

// The first candidate at a multiple of 512 from the region's start holding a
// header. 0 when found (archiveStart set), else the error.
u32 FindHeader(ARCHIVEREC* a, u8* header) {
  const u64 regionStart = a->archiveStart;
  const u64 regionSize = a->archiveEnd - regionStart;
  u8* window = static_cast<u8*>(KMemAlloc(KARCHIVE_SEARCH_WINDOW, __FILE__, __LINE__, 0));
  u64 windowAt = 0;
  u32 windowGot = 0;
  bool haveWindow = false;
  u32 result = KERR_NO_ARCHIVE_HEADER;
  for (u64 s = 0; s + KARCHIVE_HEADER_SIZE < regionSize; s += KARCHIVE_SEARCH_STEP) {
    if (!haveWindow || s < windowAt || s + KARCHIVE_HEADER_SIZE > windowAt + windowGot) {
      windowAt = s;
      windowGot = 0;
      u64 want = regionSize - s < KARCHIVE_SEARCH_WINDOW ? regionSize - s : KARCHIVE_SEARCH_WINDOW;
      if (!KFileSystemRead(a->name, a->file, regionStart + s, window, static_cast<u32>(want), &windowGot)) break;
      haveWindow = true;
      if (windowGot < KARCHIVE_HEADER_SIZE) break;
    }
    const u8* c = window + (s - windowAt);
    if (std::memcmp(c, kMagic, 4) == 0 && KLoad32(c + 4) >= KARCHIVE_HEADER_SIZE) {
      std::memcpy(header, c, KARCHIVE_HEADER_SIZE);
      a->archiveStart = static_cast<u32>(regionStart + s);
      result = 0;
      break;
    }
  }
  KMemFree(window, __FILE__, __LINE__, 0);
  return result;
}

constexpr u32 kReadWindow = 1 << 20;

bool IsPowerOfTwo(u32 v) { return v && (v & (v - 1)) == 0; }

// ---- sector decoding ------------------------------------------------------------

// Explode's one work area, kept for the life of the process, with its own lock.
struct ExplodeArea {
  PlatCritSect lock;
  void* work = nullptr;
};
ExplodeArea& Explode() {
  static ExplodeArea* area = new ExplodeArea;
  return *area;
}

struct ExplodeIo {
  const u8* in;
  u32 inLeft;
  u8* out;
  u32 outRoom;
  u32 written;
  bool overflow;
};

u32 ExplodeRead(char* buffer, u32* size, void* param) {
  auto* io = static_cast<ExplodeIo*>(param);
  u32 n = *size < io->inLeft ? *size : io->inLeft;
  std::memcpy(buffer, io->in, n);
  io->in += n;
  io->inLeft -= n;
  return n;
}

void ExplodeWrite(char* buffer, u32* size, void* param) {
  auto* io = static_cast<ExplodeIo*>(param);
  u32 n = *size;
  if (n > io->outRoom - io->written) {
    n = io->outRoom - io->written;
    io->overflow = true;
  }
  std::memcpy(io->out + io->written, buffer, n);
  io->written += n;
}

// An imploded sector must explode cleanly to exactly its decoded length.
bool ExplodeSector(u8* out, u32 decoded, const u8* in, u32 stored) {
  ExplodeArea& area = Explode();
  PlatCritSectLock hold(area.lock);
  if (!area.work) area.work = KMemAlloc(KEXPLODE_WORK_SIZE, __FILE__, __LINE__, KMEM_FLAG_NO_LEAK);
  ExplodeIo io{in, stored, out, decoded, 0, false};
  u32 status = KExplode(ExplodeRead, ExplodeWrite, area.work, &io);
  return status == KCODEC_OK && !io.overflow && io.written == decoded;
}

bool DecodeSector(ARCHIVEREC* a, u32 flags, u8* out, u32 decoded, const u8* in, u32 stored) {
  if (stored >= decoded) {  // stored as is: only the decoded length is the file's
    std::memcpy(out, in, decoded);
    return true;
  }
  u32 method = flags & BLOCK_COMPRESSION_MASK;
  if (method == BLOCK_IMPLODED) return ExplodeSector(out, decoded, in, stored);
  if (method == BLOCK_COMPRESSED) {
    if (stored == 0) return false;
    u32 size = decoded;
    return KCompDecompress(out, &size, in, stored, a->name) && size == decoded;
  }
  return false;  // compression bits of no known method
}

// Loads and checks a compressed file's sector offset table once: it must never
// decrease and must end within the stored size.
bool LoadOffsets(FILEREC* f) {
  if (f->offsetsLoaded) return !f->offsetsBad;
  ARCHIVEREC* a = f->archive;
  u32 words = f->sectorCount + 1;
  u32 bytes = words * 4;
  u8* raw = reinterpret_cast<u8*>(f->sectorOffsets);
  if (!ReadExact(a, f->block->dataPosition, raw, bytes)) return false;  // not kept: a later read tries again
  if (f->block->flags & BLOCK_ENCRYPTED) KArchiveDecipher(raw, bytes, f->key - 1);
  bool good = true;
  u32 prev = 0;
  for (u32 i = 0; i < words; ++i) {
    u32 v = KLoad32(raw + i * 4);
    f->sectorOffsets[i] = v;
    if (v < prev) good = false;
    prev = v;
  }
  if (f->sectorOffsets[words - 1] > f->block->storedSize) good = false;
  f->offsetsLoaded = true;
  f->offsetsBad = !good;
  return good;
}

u32 DecodedLength(const FILEREC* f, u32 sector) {
  u32 ss = f->archive->sectorSize;
  u32 rest = f->block->fileSize % ss;
  return (sector + 1 == f->sectorCount && rest) ? rest : ss;
}

// The decoding path: whole sectors at pos (a multiple of the sector size),
// the file's last sector possibly counted as a whole one. The bytes delivered;
// a damaged sector ends the delivery before it.
u32 ReadSectors(FILEREC* f, u32 pos, u8* dest, u32 len, u32* fault) {
  ARCHIVEREC* a = f->archive;
  const BlockEntry* b = f->block;
  const u32 ss = a->sectorSize;
  if (pos % ss) {
    KErrSetLastError(PLAT_ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (len == 0 || pos >= b->fileSize) return 0;
  const bool encrypted = (b->flags & BLOCK_ENCRYPTED) != 0;

  if (!(b->flags & BLOCK_COMPRESSION_MASK)) {
    u32 want = len < b->fileSize - pos ? len : b->fileSize - pos;
    u32 got = 0;
    KFileSystemRead(a->name, a->file, static_cast<u64>(b->dataPosition) + pos, dest, want, &got);
    if (encrypted)
      for (u32 o = 0; o < got; o += ss) {
        u32 n = got - o < ss ? got - o : ss;
        KArchiveDecipher(dest + o, n, f->key + (pos + o) / ss);
      }
    return got;
  }

  if (!LoadOffsets(f)) {
    *fault = PLAT_ERROR_INVALID_DATA;
    return 0;
  }
  const u32 first = pos / ss;
  u64 endSector = (static_cast<u64>(pos) + len + ss - 1) / ss;
  const u32 end = endSector < f->sectorCount ? static_cast<u32>(endSector) : f->sectorCount;
  if (first >= end) return 0;
  const u32* off = f->sectorOffsets;
  // The stored bytes come in with one read per window of sectors, a window
  // holding up to kReadWindow stored bytes (at least one sector), so that a
  // large read needs neither a buffer of its whole size nor a read per sector.
  u32 room = off[end] - off[first];
  if (room > kReadWindow) room = kReadWindow;
  for (u32 i = first; i < end; ++i)
    if (off[i + 1] - off[i] > room) room = off[i + 1] - off[i];
  u32 error = 0;
  u8* stored = static_cast<u8*>(KFileAllocData(static_cast<u64>(room) + 4, __FILE__, __LINE__, 0, &error));
  if (!stored) {
    *fault = error;
    return 0;
  }

  u32 delivered = 0;
  bool stop = false;
  for (u32 w = first; w < end && !stop;) {
    u32 wEnd = w + 1;
    while (wEnd < end && off[wEnd + 1] - off[w] <= room) ++wEnd;
    const u32 span = off[wEnd] - off[w];
    u32 got = 0;
    KFileSystemRead(a->name, a->file, static_cast<u64>(b->dataPosition) + off[w], stored, span, &got);
    for (u32 i = w; i < wEnd; ++i) {
      u32 at = off[i] - off[w];
      u32 storedLen = off[i + 1] - off[i];
      if (at + storedLen > got) {  // this sector did not arrive whole
        stop = true;
        break;
      }
      u8* in = stored + at;
      if (encrypted) KArchiveDecipher(in, storedLen, f->key + i);
      u32 decoded = DecodedLength(f, i);
      u8* place = dest + static_cast<u64>(i - first) * ss;
      if (!DecodeSector(a, b->flags, place, decoded, in, storedLen)) {
        std::memset(place, 0, decoded);  // nothing a failed decode left behind survives
        *fault = KERR_SECTOR_UNDECODABLE;
        stop = true;
        break;
      }
      delivered += decoded;
    }
    w = wEnd;
  }
  KMemFree(stored, __FILE__, __LINE__, 0);
  return delivered;
}

// Loads the sector at position s (a sector boundary) of the file into the cache.
bool LoadCache(FILEREC* f, u32 s, u32* fault) {
  ARCHIVEREC* a = f->archive;
  u32 ss = a->sectorSize;
  u32 need = f->block->fileSize - s < ss ? f->block->fileSize - s : ss;
  if (a->sectorBufferSize < need) {
    if (a->sectorBuffer) KMemFree(a->sectorBuffer, __FILE__, __LINE__, 0);
    a->sectorBufferSize = 0;
    a->sectorBuffer = static_cast<u8*>(KFileAllocData(need, __FILE__, __LINE__, 0, fault));
    if (!a->sectorBuffer) {
      a->cacheOwner = nullptr;
      return false;
    }
    a->sectorBufferSize = need;
  }
  a->cacheOwner = nullptr;
  u32 got = ReadSectors(f, s, a->sectorBuffer, need, fault);
  if (*fault) return false;
  a->cacheOwner = f;
  a->cachePosition = s;
  a->cacheValid = got;
  return true;
}

}  // namespace

bool KFileSystemRead(const char* name, PlatFile* file, u64 offset, void* buffer, u32 size, u32* got) {
  KFileState& g = KFileGlobals();
  *got = 0;
  for (u32 retry = 0;; ++retry) {
    if (PlatFileReadAt(file, offset, buffer, size, got)) {
      if (*got < size) KErrSetLastError(PLAT_ERROR_HANDLE_EOF);
      return true;
    }
    u32 error = PlatGetLastError();
    u32 mode = __atomic_load_n(&g.ioMode, __ATOMIC_RELAXED);
    KFileIoErrorCallback callback = __atomic_load_n(&g.ioCallback, __ATOMIC_RELAXED);
    if (mode == KFILE_IO_CALLBACK) {
      if (callback && callback(name, error, retry)) continue;
    } else if (mode == KFILE_IO_FATAL) {
      KErrDisplayError(error, name, KERR_LINE_FILE, nullptr, 0, 1);
      continue;  // only when the display returned
    }
    KErrSetLastError(error);
    return false;
  }
}

u32 KArchiveLoad(ARCHIVEREC* a) {
  u8 raw[KARCHIVE_HEADER_SIZE];
  if (u32 e = FindHeader(a, raw)) return e;
  ParseHeader(raw, &a->header);
  const ArchiveHeader& h = a->header;

  u32 shift = h.sectorShift & 0x1F;
  if (shift > KARCHIVE_MAX_SECTOR_SHIFT) return PLAT_ERROR_INVALID_DATA;
  if (!IsPowerOfTwo(h.hashTableEntries)) return PLAT_ERROR_INVALID_DATA;
  const u64 hashBytes = static_cast<u64>(h.hashTableEntries) * KARCHIVE_HASH_ENTRY_SIZE;
  const u64 blockBytes = static_cast<u64>(h.blockTableEntries) * KARCHIVE_BLOCK_ENTRY_SIZE;
  const u64 hashAt = static_cast<u64>(a->archiveStart) + h.hashTableOffset;
  const u64 blockAt = static_cast<u64>(a->archiveStart) + h.blockTableOffset;
  // Tables must lie in the file: nothing is allocated for sizes it cannot hold.
  if (hashBytes > 0xFFFFFFFFu || blockBytes > 0xFFFFFFFFu || hashAt + hashBytes > a->archiveEnd ||
      blockAt + blockBytes > a->archiveEnd)
    return PLAT_ERROR_INVALID_DATA;
  a->sectorSize = KARCHIVE_SEARCH_STEP << shift;

  u32 error = 0;
  u8* hashRaw = ReadTable(a, hashAt, static_cast<u32>(hashBytes), KARCHIVE_HASH_TABLE_NAME, &error);
  if (!hashRaw) return error;
  a->hashes = static_cast<HashEntry*>(KFileAllocData(hashBytes, "HashEntry", KERR_LINE_OBJECT, 0, &error));
  if (!a->hashes) {
    KMemFree(hashRaw, __FILE__, __LINE__, 0);
    return error;
  }
  bool slotsGood = true;
  for (u32 i = 0; i < h.hashTableEntries; ++i) {
    const u8* p = hashRaw + i * KARCHIVE_HASH_ENTRY_SIZE;
    HashEntry& e = a->hashes[i];
    e.checkA = KLoad32(p);
    e.checkB = KLoad32(p + 4);
    e.locale = KLoad16(p + 8);
    e.platform = p[10];
    e.reserved = p[11];
    e.blockIndex = KLoad32(p + 12);
    if (e.blockIndex < HASH_SLOT_DELETED && e.blockIndex >= h.blockTableEntries) slotsGood = false;
  }
  KMemFree(hashRaw, __FILE__, __LINE__, 0);
  if (!slotsGood) return PLAT_ERROR_INVALID_DATA;

  // Widened in memory to 44 bytes an entry: more than the file's own bytes.
  u64 wide = static_cast<u64>(h.blockTableEntries) * sizeof(BlockEntry);
  a->blocks = static_cast<BlockEntry*>(KFileAllocData(wide, "BlockEntry", KERR_LINE_OBJECT, KMEM_FLAG_ZERO, &error));
  if (!a->blocks) return error;
  if (blockBytes) {
    u8* blockRaw = ReadTable(a, blockAt, static_cast<u32>(blockBytes), KARCHIVE_BLOCK_TABLE_NAME, &error);
    if (!blockRaw) return error;
    for (u32 i = 0; i < h.blockTableEntries; ++i) {
      const u8* p = blockRaw + i * KARCHIVE_BLOCK_ENTRY_SIZE;
      BlockEntry& e = a->blocks[i];
      e.dataPosition = KLoad32(p);
      e.storedSize = KLoad32(p + 4);
      e.fileSize = KLoad32(p + 8);
      e.flags = KLoad32(p + 12);
      if (e.dataPosition) {
        u64 absolute = static_cast<u64>(e.dataPosition) + a->archiveStart;
        // Beyond 32 bits it lies past any archive end: opening the file fails.
        e.dataPosition = absolute > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<u32>(absolute);
      }
    }
    KMemFree(blockRaw, __FILE__, __LINE__, 0);
  }
  return 0;
}

void KArchiveFreeTables(ARCHIVEREC* a) {
  if (a->hashes) KMemFree(a->hashes, "HashEntry", KERR_LINE_OBJECT, 0);
  if (a->blocks) KMemFree(a->blocks, "BlockEntry", KERR_LINE_OBJECT, 0);
  if (a->sectorBuffer) KMemFree(a->sectorBuffer, __FILE__, __LINE__, 0);
  a->hashes = nullptr;
  a->blocks = nullptr;
  a->sectorBuffer = nullptr;
  a->sectorBufferSize = 0;
}

i64 KArchiveLookup(const ARCHIVEREC* a, const char* name, u16 locale, u8 platform) {
  if (!a->hashes) return -1;
  const u32 mask = a->header.hashTableEntries - 1;
  const u32 start = KArchiveHashName(name, KARCHIVE_HASH_OFFSET) & mask;
  const u32 checkA = KArchiveHashName(name, KARCHIVE_HASH_CHECK_A);
  const u32 checkB = KArchiveHashName(name, KARCHIVE_HASH_CHECK_B);
  i64 fallback = -1;
  u32 slot = start;
  do {
    const HashEntry& e = a->hashes[slot];
    if (e.blockIndex == HASH_SLOT_EMPTY) break;
    if (e.checkA == checkA && e.checkB == checkB && e.blockIndex != HASH_SLOT_DELETED) {
      if (e.locale == locale && e.platform == platform) return e.blockIndex;
      if ((e.locale == 0 || e.locale == locale) && (e.platform == 0 || e.platform == platform)) fallback = e.blockIndex;
    }
    slot = (slot + 1) & mask;
  } while (slot != start);
  return fallback;
}

u32 KArchiveCheckOffsets(FILEREC* f) {
  if (!f->archive || !(f->block->flags & BLOCK_COMPRESSION_MASK) || f->block->fileSize == 0) return 0;
  PlatCritSectLock hold(f->archive->cacheLock);
  return LoadOffsets(f) ? 0u : u32{PLAT_ERROR_INVALID_DATA};
}

void KArchiveDropCache(ARCHIVEREC* a) {
  PlatCritSectLock hold(a->cacheLock);
  a->cacheOwner = nullptr;
  a->cacheValid = 0;
}

u32 KArchiveReadCached(FILEREC* f, u32 p, u8* dest, u32 n, u32* fault) {
  ARCHIVEREC* a = f->archive;
  PlatCritSectLock hold(a->cacheLock);
  *fault = 0;
  const u32 size = f->block->fileSize;
  if (p >= size) return 0;
  if (n > size - p) n = size - p;
  const u32 ss = a->sectorSize;
  u32 done = 0;

  if (p % ss) {
    u32 s = p - p % ss;
    if (!(a->cacheOwner == f && a->cachePosition == s) && !LoadCache(f, s, fault)) return 0;
    u32 off = p - s;
    u32 avail = a->cacheValid > off ? a->cacheValid - off : 0;
    u32 take = n < avail ? n : avail;
    std::memcpy(dest, a->sectorBuffer + off, take);
    done = take;
    bool whole = a->cacheValid == ss;
    if (done == n || !whole) return done;
  }

  u32 rest = n - done;
  // The whole sectors go straight into the caller's buffer; a tail that ends
  // the file is decoded in place as well, since its sector ends there too.
  u32 direct = p + n == size ? rest : rest - rest % ss;
  if (direct) {
    u32 got = ReadSectors(f, p + done, dest + done, direct, fault);
    if (got > direct) got = direct;
    done += got;
    if (got < direct || *fault) return done;
  }

  rest = n - done;
  if (rest) {
    u32 s = p + done;
    if (!(a->cacheOwner == f && a->cachePosition == s) && !LoadCache(f, s, fault)) return done;
    u32 take = rest < a->cacheValid ? rest : a->cacheValid;
    std::memcpy(dest + done, a->sectorBuffer, take);
    done += take;
  }
  return done;
}
