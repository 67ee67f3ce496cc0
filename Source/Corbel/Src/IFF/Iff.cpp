/*
 * Builds, searches and copies records whose entry i starts at byte 8 + 12 * i. Fields go through
 * Load and Store one byte at a time, so a record may lie unaligned in a stream and has the same
 * layout on every host. IffWriteRecord copies a built record out, and IffReadRecord hands back a
 * pointer into the stream.
 */
#include "Corbel/Src/IFF/Iff.h"

#include <cstring>

#include "Tessel/KMem.h"
#include "Tessel/KStr.h"

namespace {

constexpr u32 kMagic = 0x444E4F42;  // "BOND" read little-endian
constexpr u32 kHeader = 8;
constexpr u32 kEntry = 12;

u32 Load(const IffRecord* r, u32 at) {
  const u8* p = reinterpret_cast<const u8*>(r) + at;
  return u32{p[0]} | u32{p[1]} << 8 | u32{p[2]} << 16 | u32{p[3]} << 24;
}

void Store(IffRecord* r, u32 at, u32 v) {
  u8* p = reinterpret_cast<u8*>(r) + at;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<u8>(v >> (8 * i));
}

// Also the offset of the next entry: two entries take 32 bytes, and the third starts at byte 32.
u32 SizeOf(u32 count) { return kHeader + kEntry * count; }

}  // namespace

IffRecord* IffCreateRecord() {
  void* block = KMemAlloc(IFF_RECORD_BLOCK, __FILE__, __LINE__, KMEM_FLAG_ZERO);
  if (!block) return nullptr;
  IffRecord* r = static_cast<IffRecord*>(block);
  Store(r, 0, kMagic);
  Store(r, 4, 0);
  return r;
}

// Only for records from IffCreateRecord; one from IffReadRecord belongs to its stream.
void IffFreeRecord(IffRecord* record) {
  if (record) KMemFree(record, __FILE__, __LINE__, 0);
}

u32 IffGetEntryCount(const IffRecord* record) { return Load(record, 4); }

u32 IffAddEntry(u32 key, u32 value1, u32 value2, IffRecord* record) {
  const u32 n = Load(record, 4);
  // The size after adding is 12 * n + 20. With n = 83 it is 1016 and fits; with n = 84 it is 1028
  // and is refused.
  if (u64{kEntry} * n + 20 > IFF_RECORD_BLOCK) return IFF_NO_ROOM;
  const u32 at = SizeOf(n);
  Store(record, at, key);
  Store(record, at + 4, value1);
  Store(record, at + 8, value2);
  Store(record, 4, n + 1);
  return IFF_OK;
}

u32 IffAddNamedEntry(const char* name, u32 value1, u32 value2, IffRecord* record) {
  return IffAddEntry(KStrHash(name, 0, 0), value1, value2, record);
}

u32 IffFindEntry(u32 key, const IffRecord* record, u32* value1, u32* value2) {
  const u32 n = Load(record, 4);
  // The second bound keeps the search inside the block whatever the count says.
  for (u32 i = 0; i < n && i < IFF_RECORD_MAX_ENTRIES; ++i) {
    const u32 at = SizeOf(i);
    if (Load(record, at) != key) continue;
    *value1 = Load(record, at + 4);
    *value2 = Load(record, at + 8);
    return IFF_OK;
  }
  return IFF_NOT_FOUND;
}

u32 IffFindNamedEntry(const char* name, const IffRecord* record, u32* value1, u32* value2) {
  return IffFindEntry(KStrHash(name, 0, 0), record, value1, value2);
}

u32 IffWriteRecord(const IffRecord* record, u8* destination, u32* written, i32* remaining) {
  *written = 0;
  const u32 size = SizeOf(Load(record, 4));
  if (static_cast<i64>(size) > *remaining) return IFF_NO_ROOM;
  *written = size;
  *remaining -= static_cast<i32>(size);
  std::memcpy(destination, record, size);
  return IFF_OK;
}

const IffRecord* IffReadRecord(const u8** cursor, i32* remaining) {
  if (!cursor || !*cursor || !remaining || *remaining < static_cast<i32>(kHeader)) return nullptr;
  const IffRecord* r = reinterpret_cast<const IffRecord*>(*cursor);
  if (Load(r, 0) != kMagic) return nullptr;
  // Worked out in 64 bits, as a count of 357913942 would wrap to 16 bytes in 32.
  const u64 size = kHeader + u64{kEntry} * Load(r, 4);
  if (size > IFF_RECORD_BLOCK || size > static_cast<u64>(*remaining)) return nullptr;
  *cursor += size;
  *remaining -= static_cast<i32>(size);
  return r;
}
