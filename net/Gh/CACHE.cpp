/*
 * Keeps downloaded files in one cache file, with the whole file held in memory as image and the
 * header and both tables held beside it as deciphered working copies. A read or write finds its
 * name through the hash table, which gives the block, which gives the place of record and data.
 * Changes are made to the working copies first, and Persist then enciphers the tables into the
 * image and writes everything out. All state sits in one Cache object behind one lock, and the
 * helpers here expect the caller to hold it. GhCacheOpen must succeed before reads and writes do
 * anything.
 */
#include "net/Gh/CACHE.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Corbel/Src/Checksum.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatFolders.h"
#include "Platform/PlatLock.h"
#include "Platform/PlatTime.h"
#include "Tessel/KArchiveConfig.h"
#include "Tessel/KArchiveCrypt.h"
#include "Tessel/KBytes.h"
#include "net/Gh/GhMessQueue.h"

namespace {

// These two sit in a hash entry's block field, where smaller values are block indexes. The
// difference matters to probing: a search stops at kEmpty but must walk on past kDeleted.
constexpr u32 kEmpty = 0xFFFFFFFFu;
constexpr u32 kDeleted = 0xFFFFFFFEu;
constexpr u32 kInUse = 0xC0000000u;
// Seconds from 1601 to 1970. File times count 100 ns units, so Unix time 0 becomes 11644473600 *
// 10000000 = 116444736000000000.
constexpr u64 kUnixToFileTime = 11644473600ull;

// 64-bit fields lie in the file as two 32-bit words, the low word first.
u64 Get64(const u8* p) { return KLoad32(p) | (static_cast<u64>(KLoad32(p + 4)) << 32); }
void Put64(u8* p, u64 v) {
  KStore32(p, static_cast<u32>(v));
  KStore32(p + 4, static_cast<u32>(v >> 32));
}

struct HashEntry {
  u32 hashA, hashB, locale, block;
};
struct BlockEntry {
  u32 offset, allocated, dataSize, flags;
};
// ReadTable and Persist move entries as four 32-bit words, so both types must stay exactly 16
// bytes.
static_assert(sizeof(HashEntry) == 16 && sizeof(BlockEntry) == 16);

// Header fields by offset.
enum : u32 {
  H_MAGIC = 0, H_SIZE = 4, H_END = 8, H_HASH_OFFSET = 16, H_BLOCK_OFFSET = 20, H_HASH_COUNT = 24,
  H_BLOCK_COUNT = 28, H_CRC = 32, H_HASH_CRC = 36, H_BLOCK_CRC = 40,
};
// Record fields by offset.
enum : u32 {
  R_SIZE = 0, R_CRC = 12, R_DATA_CRC = 16, R_ACCESS = 24, R_FILE_TIME = 32, R_STORED = 40, R_REFRESH = 48,
  R_EXPIRY = 56, R_NAME = 64,
};
// 324 - 64 = 260 bytes including the closing zero, so the longest name that can be stored has 259
// characters.
constexpr u32 kNameBytes = GH_CACHE_RECORD_SIZE - R_NAME;

u64 SystemNow() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const u64 hundreds = static_cast<u64>(std::chrono::duration_cast<std::chrono::microseconds>(since).count()) * 10;
  return hundreds + kUnixToFileTime * 10000000ull;
}

struct Cache {
  PlatCritSect lock;
  bool open = false;
  std::string path;
  std::string pathOverride;
  u64 (*clock)() = nullptr;
  // The tables inside the image are in their enciphered form and only as recent as the last
  // Persist. Lookups and changes go to hash, blocks and header below, never to these bytes.
  std::vector<u8> image;  // the file as it stands
  u8 header[GH_CACHE_HEADER_SIZE] = {};
  std::vector<HashEntry> hash;
  std::vector<BlockEntry> blocks;
};

Cache& C() {
  static Cache cache;
  return cache;
}

u64 Now(Cache& c) { return c.clock ? c.clock() : SystemNow(); }

u32 HashKey() { return KArchiveHashName(KARCHIVE_HASH_TABLE_NAME, KARCHIVE_HASH_KEY); }
u32 BlockKey() { return KArchiveHashName(KARCHIVE_BLOCK_TABLE_NAME, KARCHIVE_HASH_KEY); }

// Tries the persistent root, then XDG_CACHE_HOME, then HOME. The two variables count only when
// they hold an absolute path, and an empty result keeps the cache closed.
std::string DefaultPath() {
  const std::string root = PlatGetPersistentRoot();
  std::string folder;
  if (!root.empty()) {
    folder = root + "/cache";
  } else if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') {
    folder = std::string(xdg) + "/vharune2";
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    folder = std::string(home) + "/.cache/vharune2";
  } else {
    return "";
  }
  return folder + "/ghcache.dat";
}

// The checksum field lies inside the bytes it covers, so it is zeroed in a copy first. Storing and
// checking both go through here and therefore agree; RecordCrc does the same for records.
u32 HeaderCrc(const u8* header) {
  u8 copy[GH_CACHE_HEADER_SIZE];
  std::memcpy(copy, header, sizeof(copy));
  KStore32(copy + H_CRC, 0);
  return Crc32(copy, sizeof(copy));
}

u32 RecordCrc(const u8* record) {
  u8 copy[GH_CACHE_RECORD_SIZE];
  std::memcpy(copy, record, sizeof(copy));
  KStore32(copy + R_CRC, 0);
  return Crc32(copy, sizeof(copy));
}

// Lays out an empty cache in memory only. The fixed offsets follow from the sizes: 44 header bytes
// + 1024 * 16 = 16428 for the block table, and another 16384 gives 32812, where data begins.
void NewHeader(Cache& c) {
  std::memset(c.header, 0, sizeof(c.header));
  std::memcpy(c.header + H_MAGIC, GH_CACHE_MAGIC, 4);
  KStore32(c.header + H_SIZE, GH_CACHE_HEADER_SIZE);
  KStore32(c.header + H_END, GH_CACHE_FIRST_DATA);
  KStore32(c.header + H_HASH_OFFSET, GH_CACHE_HASH_OFFSET);
  KStore32(c.header + H_BLOCK_OFFSET, GH_CACHE_BLOCK_OFFSET);
  KStore32(c.header + H_HASH_COUNT, GH_CACHE_TABLE_ENTRIES);
  KStore32(c.header + H_BLOCK_COUNT, 0);
  c.hash.assign(GH_CACHE_TABLE_ENTRIES, HashEntry{kEmpty, kEmpty, kEmpty, kEmpty});
  c.blocks.assign(GH_CACHE_TABLE_ENTRIES, BlockEntry{0, 0, 0, 0});
}

// Creates the file anew (empty until the first store): false when it cannot be.
bool Replace(Cache& c) {
  c.image.clear();
  PlatDeleteFile(c.path.c_str());
  PlatFile* f = PlatFileOpen(c.path.c_str(), PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE);
  if (!f) return false;
  PlatFileClose(f);
  // The file on disk stays at zero bytes until the first Persist. If that never comes, the next
  // open finds an empty image and simply takes this path again.
  NewHeader(c);
  return true;
}

// A table of max(count, 1024) entries at offset, deciphered: 0, or
// shortCode when the file is too short for it, shortCode + 2 for its CRC.
template <typename Entry>
u32 ReadTable(const Cache& c, u32 offset, u32 count, u32 crc, u32 key, std::vector<Entry>* out, u32 shortCode) {
  const u64 entries = count > GH_CACHE_TABLE_ENTRIES ? count : GH_CACHE_TABLE_ENTRIES;
  // Counted in 64 bits so that a huge offset or count from the file can't wrap around and pass the
  // size check below.
  const u64 bytes = entries * sizeof(Entry);
  if (offset + bytes > c.image.size()) return shortCode;
  std::vector<u8> raw(c.image.begin() + offset, c.image.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
  // The checksum is over the enciphered bytes, as Persist computes it, so it has to be checked
  // before deciphering.
  if (Crc32(raw.data(), static_cast<u32>(bytes)) != crc) return shortCode + 2;
  KArchiveDecipher(raw.data(), static_cast<u32>(bytes), key);
  out->resize(entries);
  for (u64 i = 0; i < entries; ++i) {
    const u8* p = raw.data() + i * sizeof(Entry);
    const u32 words[4] = {KLoad32(p), KLoad32(p + 4), KLoad32(p + 8), KLoad32(p + 12)};
    std::memcpy(&(*out)[i], words, sizeof(Entry));
  }
  return 0;
}

// The checks of an open, in their order; 0 when the file is sound.
u32 CheckImage(Cache& c) {
  if (c.image.size() < GH_CACHE_HEADER_SIZE) return 1;
  // The working header is overwritten before it has been checked. After a failure it holds
  // whatever the file held, until Replace resets it through NewHeader.
  std::memcpy(c.header, c.image.data(), GH_CACHE_HEADER_SIZE);
  if (std::memcmp(c.header, GH_CACHE_MAGIC, 4) != 0) return 3;
  if (HeaderCrc(c.header) != KLoad32(c.header + H_CRC)) return 4;
  const u32 hashOffset = KLoad32(c.header + H_HASH_OFFSET), hashCount = KLoad32(c.header + H_HASH_COUNT);
  const u32 blockOffset = KLoad32(c.header + H_BLOCK_OFFSET), blockCount = KLoad32(c.header + H_BLOCK_COUNT);
  // The probe masks with count - 1: only a power of two reaches every slot.
  if (hashOffset == 0 || hashCount == 0 || (hashCount & (hashCount - 1))) return 5;
  // A block count of zero is refused because Persist only runs once at least one block has been
  // handed out; a cache that never stored anything is an empty file instead.
  if (blockOffset == 0 || blockCount == 0 || blockCount > GH_CACHE_TABLE_ENTRIES) return 6;
  if (KLoad32(c.header + H_END) > GH_CACHE_MAX_CACHE) return 1;
  if (u32 e = ReadTable(c, hashOffset, hashCount, KLoad32(c.header + H_HASH_CRC), HashKey(), &c.hash, 7)) return e;
  // The block count says how many entries are in use, not how long the table is: ReadTable still
  // takes in at least 1024 entries, so new blocks can be added in place.
  return ReadTable(c, blockOffset, blockCount, KLoad32(c.header + H_BLOCK_CRC), BlockKey(), &c.blocks, 10);
}

// Leaves the cache closed on each early return, and sets open only at the end, when either the
// file passed its checks or a new one was made. The caller must hold the lock.
void OpenLocked(Cache& c) {
  if (c.open) {
    c.open = false;
    c.image.clear();
  }
  c.path = c.pathOverride.empty() ? DefaultPath() : c.pathOverride;
  if (c.path.empty()) return;
  const std::string folder = c.path.substr(0, c.path.rfind('/'));
  if (!folder.empty() && !PlatIsDirectory(folder.c_str()) && !PlatMakeDirs(folder.c_str())) return;
  // Opening and closing at once shows that the file can be had for writing, and creates it if need
  // be. Without this a cache that can't be written would only fail at its first store.
  PlatFile* f = PlatFileOpen(c.path.c_str(), PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE);
  if (!f) return;
  PlatFileClose(f);
  c.image.clear();
  PlatFileReadAll(c.path.c_str(), &c.image);
  // An empty, oversized or old-format file is replaced without a warning; only a file that fails
  // CheckImage is logged as invalid.
  bool replace = c.image.empty() || c.image.size() > GH_CACHE_MAX_CACHE ||
                 (c.image.size() >= 4 && std::memcmp(c.image.data(), GH_CACHE_OLD_MAGIC, 4) == 0);
  if (!replace && CheckImage(c) != 0) {
    GhLogPrintf("WARNING- cache file is invalid. Replacing with new cache file");
    replace = true;
  }
  if (replace && !Replace(c)) return;
  c.open = true;
}

// The whole image with the tables enciphered and the header's CRCs, written
// over the file at once: false when it could not be.
bool Persist(Cache& c) {
  const u32 hashOffset = KLoad32(c.header + H_HASH_OFFSET), blockOffset = KLoad32(c.header + H_BLOCK_OFFSET);
  const u32 end = KLoad32(c.header + H_END);
  if (c.image.size() < end) c.image.resize(end);
  // Enciphers a copy, so the table in memory stays readable for the next lookup. It also puts the
  // table's checksum into the header, which is why both tables must be stored before the header's
  // own checksum is taken.
  auto store = [&](auto& table, u32 offset, u32 key, u32 crcField) {
    std::vector<u8> raw(table.size() * 16);
    for (size_t i = 0; i < table.size(); ++i) {
      u32 words[4];
      std::memcpy(words, &table[i], 16);
      for (int w = 0; w < 4; ++w) KStore32(raw.data() + i * 16 + w * 4, words[w]);
    }
    KArchiveEncipher(raw.data(), static_cast<u32>(raw.size()), key);
    KStore32(c.header + crcField, Crc32(raw.data(), static_cast<u32>(raw.size())));
    if (c.image.size() < offset + raw.size()) c.image.resize(offset + raw.size());
    std::memcpy(c.image.data() + offset, raw.data(), raw.size());
  };
  store(c.hash, hashOffset, HashKey(), H_HASH_CRC);
  store(c.blocks, blockOffset, BlockKey(), H_BLOCK_CRC);
  KStore32(c.header + H_CRC, HeaderCrc(c.header));
  // The header goes into the image last, when its three checksums are final.
  std::memcpy(c.image.data(), c.header, GH_CACHE_HEADER_SIZE);
  return PlatFileWriteAtomic(c.path.c_str(), c.image.data(), c.image.size());
}

// Drops every stored file, not just the one at hand. The reopen refills the tables and the image,
// so references or pointers into them must not be used after this call, and callers return 0 right
// away.
void Rebuild(Cache& c, u32 code) {
  GhLogPrintf("ghcache.dat is corrupt (%d) - rebuilding archive", code);
  PlatDeleteFile(c.path.c_str());
  c.open = false;
  OpenLocked(c);
}

u32 Slot(const Cache& c, const char* name) {
  // Masking works as a modulo because the table size is a power of two: with 1024 entries a hash
  // of 0x12345 starts at 0x345, slot 837. The table must not be empty, which holds while the cache
  // is open.
  return KArchiveHashName(name, KARCHIVE_HASH_OFFSET) & (static_cast<u32>(c.hash.size()) - 1);
}

bool Matches(const HashEntry& e, u32 a, u32 b) {
  return e.block != kDeleted && e.block != kEmpty && e.hashA == a && e.hashB == b && e.locale == 0;
}

// The hash entry of a name, or -1.
i64 Find(const Cache& c, const char* name) {
  const u32 a = KArchiveHashName(name, KARCHIVE_HASH_CHECK_A), b = KArchiveHashName(name, KARCHIVE_HASH_CHECK_B);
  const u32 count = static_cast<u32>(c.hash.size());
  const u32 start = Slot(c, name);
  // Linear probing with wrap-around, so slot 1023 is followed by slot 0. Returning to the start
  // ends the search in a table that has no empty slot left.
  for (u32 i = start;;) {
    const HashEntry& e = c.hash[i];
    if (e.block == kEmpty) return -1;
    if (Matches(e, a, b)) return i;
    i = (i + 1) % count;
    if (i == start) return -1;
  }
}

void Delete(Cache& c, const char* name) {
  const u32 a = KArchiveHashName(name, KARCHIVE_HASH_CHECK_A), b = KArchiveHashName(name, KARCHIVE_HASH_CHECK_B);
  for (HashEntry& e : c.hash) {
    if (!Matches(e, a, b)) continue;
    if (e.block < c.blocks.size()) {
      // The block keeps its offset and allocated size. Zero flags mark it as free, so GhCacheWrite
      // can give the same space to another file.
      c.blocks[e.block].dataSize = 0;
      c.blocks[e.block].flags = 0;
    }
    // Marked deleted, not empty: an empty slot would end Find's search early and hide names stored
    // further along the same probe run. The change is in memory only until the caller persists it.
    e.block = kDeleted;
  }
}

void FileError(Cache& c, const char* name, u32 code) {
  GhLogPrintf("File: '%s' in ghcache.dat is corrupt (%d) - deleting from cache", name, code);
  Delete(c, name);
  Persist(c);
}

// The record of a block when it lies whole in the file.
const u8* RecordAt(const Cache& c, const BlockEntry& block, u32* error) {
  if (static_cast<u64>(block.offset) + 4 > c.image.size()) {
    *error = 2;
    return nullptr;
  }
  if (KLoad32(c.image.data() + block.offset) != GH_CACHE_RECORD_SIZE) {
    *error = 3;
    return nullptr;
  }
  if (static_cast<u64>(block.offset) + GH_CACHE_RECORD_SIZE > c.image.size()) {
    *error = 4;
    return nullptr;
  }
  return c.image.data() + block.offset;
}

}  // namespace

void GhCacheOpen() {
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  OpenLocked(c);
}

void GhCacheClose() {
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  // Nothing needs writing here, since each successful store or read has already persisted its
  // changes.
  c.open = false;
  c.image.clear();
  c.image.shrink_to_fit();
  c.hash.clear();
  c.blocks.clear();
}

bool GhCacheIsOpen() {
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  return c.open;
}

u32 GhCacheRead(const char* name, u64* fileTime, void** data, u32* size) {
  if (fileTime) *fileTime = 0;
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!name || !*name || !fileTime || !data || !size) return 0;
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  if (!c.open) return 0;
  const i64 slot = Find(c, name);
  if (slot < 0) return 0;
  const u32 index = c.hash[static_cast<size_t>(slot)].block;
  // An index beyond the used blocks means the tables contradict each other, which can't be put
  // down to one file, so the whole cache is rebuilt.
  if (index >= KLoad32(c.header + H_BLOCK_COUNT) || index >= c.blocks.size()) {
    Rebuild(c, 1);
    return 0;
  }
  const BlockEntry block = c.blocks[index];
  // For a block not in use the record stays zeroed. Its name is then empty and fails the
  // comparison below, which removes the stray hash entry.
  u8 record[GH_CACHE_RECORD_SIZE] = {};
  if (block.flags & kInUse) {
    u32 error = 0;
    const u8* stored = RecordAt(c, block, &error);
    if (!stored) {
      Rebuild(c, error);
      return 0;
    }
    std::memcpy(record, stored, sizeof(record));
    if (RecordCrc(record) != KLoad32(record + R_CRC)) {
      FileError(c, name, 1);
      return 0;
    }
  }
  // Ends the name within the record, so the comparison can't run past the buffer.
  record[GH_CACHE_RECORD_SIZE - 1] = 0;
  // The hash entry matched on two hash values only; this comparison of the real names settles it.
  if (strcasecmp(reinterpret_cast<const char*>(record + R_NAME), name) != 0) {
    FileError(c, name, 2);
    return 0;
  }
  const u64 now = Now(c);
  // An expired file is dropped on the same path as a damaged one. A read at exactly the expiry
  // time still succeeds.
  if (now > Get64(record + R_EXPIRY)) {
    FileError(c, name, 3);
    return 0;
  }
  if (block.dataSize > GH_CACHE_MAX_FILE) {
    Rebuild(c, 5);
    return 0;
  }
  const u64 ownTime = Get64(record + R_FILE_TIME);
  // Stamps the last access, which changes the record, so its checksum is renewed before it goes
  // back into the image. Each read that gets this far therefore rewrites the cache file.
  Put64(record + R_ACCESS, now);
  KStore32(record + R_CRC, RecordCrc(record));
  std::memcpy(c.image.data() + block.offset, record, sizeof(record));
  if (!Persist(c)) {
    Rebuild(c, 6);
    return 0;
  }
  const u64 dataAt = static_cast<u64>(block.offset) + GH_CACHE_RECORD_SIZE;
  if (dataAt + block.dataSize > c.image.size() || block.dataSize == 0) {
    Rebuild(c, 7);
    return 0;
  }
  // Taken only after Persist, which may grow the image and so move its bytes.
  const u8* bytes = c.image.data() + dataAt;
  if (Crc32(bytes, block.dataSize) != KLoad32(record + R_DATA_CRC)) {
    FileError(c, name, 4);
    return 0;
  }
  // The caller owns this copy and stays independent of later changes to the image. It is allocated
  // with new[] to match the delete[] in GhCacheFree.
  auto* copy = new u8[block.dataSize];
  std::memcpy(copy, bytes, block.dataSize);
  *fileTime = ownTime;
  *data = copy;
  *size = block.dataSize;
  return 1;
}

u32 GhCacheWrite(const char* name, const void* data, u32 size, const u64* fileTime, u32 refreshSeconds,
                 u32 expirySeconds) {
  if (!name || !*name || !data || !fileTime || size == 0 || size > GH_CACHE_MAX_FILE || expirySeconds == 0) return 0;
  if (std::strlen(name) >= kNameBytes) return 0;
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  if (!c.open) return 0;
  // Frees the old block of this name first, so that it can be taken again below and the name never
  // stands in the table twice.
  Delete(c, name);
  const u32 need = size + GH_CACHE_RECORD_SIZE;
  const u32 blockCount = KLoad32(c.header + H_BLOCK_COUNT);
  const u64 now = Now(c);
  // The header and the tables are written after the data: a block that would
  // lie on them (a damaged table can say so) is never taken.
  const u64 hashStart = KLoad32(c.header + H_HASH_OFFSET), hashEnd = hashStart + c.hash.size() * 16;
  const u64 blockStart = KLoad32(c.header + H_BLOCK_OFFSET), blockEnd = blockStart + c.blocks.size() * 16;
  // Ranges are half open: a block that ends exactly where a table starts, or starts where one
  // ends, is clear of it.
  auto clear = [&](u64 from, u64 to) {
    return from >= GH_CACHE_HEADER_SIZE && (to <= hashStart || from >= hashEnd) && (to <= blockStart || from >= blockEnd);
  };
  // Only blocks inside the cache's size limit are taken again.
  auto fits = [&](const BlockEntry& b) {
    return b.allocated >= need && static_cast<u64>(b.offset) + b.allocated <= GH_CACHE_MAX_CACHE &&
           clear(b.offset, static_cast<u64>(b.offset) + need);
  };
  i64 chosen = -1;
  // First fit among the free blocks. The loop below runs only if this one found none, and takes
  // the first block whose file has expired or whose record can't be read.
  for (u32 i = 0; i < blockCount && chosen < 0; ++i)
    if (c.blocks[i].flags == 0 && fits(c.blocks[i])) chosen = i;
  for (u32 i = 0; i < blockCount && chosen < 0; ++i) {
    if (!fits(c.blocks[i])) continue;
    u32 error = 0;
    const u8* record = RecordAt(c, c.blocks[i], &error);
    if (!record || now > Get64(record + R_EXPIRY)) chosen = i;
  }
  if (chosen >= 0) {
    // An expired block may still be named by its old hash entry, which would now lead to the new
    // file's record.
    for (HashEntry& e : c.hash)
      if (e.block == static_cast<u32>(chosen)) e.block = kDeleted;
  } else {
    if (blockCount >= GH_CACHE_TABLE_ENTRIES) {
      Rebuild(c, 11);
      return 0;
    }
    u64 end = KLoad32(c.header + H_END);
    // Moves an end mark that points into the header or a table behind both tables. With the
    // standard layout an end of 0 becomes 32812.
    if (!clear(end, end + need)) end = std::max({end, hashEnd, blockEnd, u64{GH_CACHE_HEADER_SIZE}});
    // A cache past its size limit would be thrown away at the next open.
    if (static_cast<u64>(end) + need > GH_CACHE_MAX_CACHE) {
      GhLogPrintf("ghcache.dat is full - '%s' not stored", name);
      return 0;
    }
    chosen = blockCount;
    c.blocks[blockCount] = BlockEntry{static_cast<u32>(end), need, 0, 0};
    KStore32(c.header + H_END, static_cast<u32>(end + need));
    KStore32(c.header + H_BLOCK_COUNT, blockCount + 1);
  }
  const u32 count = static_cast<u32>(c.hash.size());
  const u32 start = Slot(c, name);
  i64 slot = -1;
  for (u32 i = start;;) {
    // A deleted slot may be reused at once: Delete has already removed this name everywhere, so no
    // second entry can be waiting further along.
    if (c.hash[i].block == kEmpty || c.hash[i].block == kDeleted) {
      slot = i;
      break;
    }
    i = (i + 1) % count;
    if (i == start) break;
  }
  if (slot < 0) {
    Rebuild(c, 12);
    return 0;
  }
  BlockEntry& block = c.blocks[static_cast<size_t>(chosen)];
  c.hash[static_cast<size_t>(slot)] = HashEntry{KArchiveHashName(name, KARCHIVE_HASH_CHECK_A),
                                                KArchiveHashName(name, KARCHIVE_HASH_CHECK_B), 0,
                                                static_cast<u32>(chosen)};
  // Only the data size changes with reuse; allocated keeps the block's full length. A block made
  // for 1000 bytes (1324 with its record) can hold 500 bytes now and 1000 again later.
  block.dataSize = size;
  block.flags = kInUse;
  // Starts zeroed, which ends the name and gives the unused bytes a fixed value under the
  // checksum.
  u8 record[GH_CACHE_RECORD_SIZE] = {};
  KStore32(record + R_SIZE, GH_CACHE_RECORD_SIZE);
  KStore32(record + R_DATA_CRC, Crc32(data, size));
  Put64(record + R_ACCESS, now);
  Put64(record + R_FILE_TIME, *fileTime);
  Put64(record + R_STORED, now);
  Put64(record + R_REFRESH, now + static_cast<u64>(refreshSeconds) * 10000000ull);
  // Seconds become 100 ns units: 3600 seconds add 36000000000.
  Put64(record + R_EXPIRY, now + static_cast<u64>(expirySeconds) * 10000000ull);
  std::memcpy(record + R_NAME, name, std::strlen(name));
  // Must follow all the other fields, since the checksum covers them.
  KStore32(record + R_CRC, RecordCrc(record));
  const u64 endOfBlock = static_cast<u64>(block.offset) + need;
  if (c.image.size() < endOfBlock) c.image.resize(endOfBlock);
  std::memcpy(c.image.data() + block.offset, record, sizeof(record));
  std::memcpy(c.image.data() + block.offset + GH_CACHE_RECORD_SIZE, data, size);
  if (!Persist(c)) {
    Rebuild(c, 13);
    return 0;
  }
  return 1;
}

u32 GhCacheFree(void* buffer) {
  if (!buffer) return 0;
  delete[] static_cast<u8*>(buffer);
  return 1;
}

u64 GhTimeFromNow(u32 seconds) {
  static PlatCritSect lock;
  static u32 lastTick = 0, lastSeconds = 0;
  static u64 lastValue = 0;
  PlatCritSectLock hold(lock);
  const u32 tick = PlatGetTickCount();
  // Repeated calls with the same seconds within one tick return the identical value. Zero in
  // lastValue means that nothing has been worked out yet.
  if (lastValue == 0 || tick != lastTick || seconds != lastSeconds) {
    Cache& c = C();
    lastValue = Now(c) + static_cast<u64>(seconds) * 10000000ull;
    lastTick = tick;
    lastSeconds = seconds;
  }
  return lastValue;
}

const char* GhCachePath() {
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  if (c.path.empty()) c.path = c.pathOverride.empty() ? DefaultPath() : c.pathOverride;
  // The text belongs to the cache and holds only until the path is next set or the cache is opened
  // again.
  return c.path.c_str();
}

void GhCacheSetPath(const char* hostPath) {
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  c.pathOverride = hostPath ? hostPath : "";
  c.path.clear();
}

void GhCacheSetClock(u64 (*now)()) {
  Cache& c = C();
  PlatCritSectLock hold(c.lock);
  c.clock = now;
}
