/*
 * Decodes one table image into a handle and looks strings up in it by id or key. StringTableDecode
 * checks the index, the nodes and the texts once and converts every string up front; the lookups
 * rely on those checks and do not repeat them. Ids go through the index to a node, keys through
 * the hash to the same nodes, and both end at the converted text filed under the node's number.
 */
#include "Corbel/Src/StringTable.h"

#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Unicode.h"
#include "Tessel/KBytes.h"

namespace {

// ---- the file ----------------------------------------------------------------------

constexpr u32 kHeaderSize = 21;
constexpr u32 kNodeSize = 17;


// One hash node as stored (17 bytes, packed).
struct HashNode {
  u8 used;
  u16 id;
  u32 keyOffset;
  u32 stringOffset;
  u16 length;
};
// Fields are read byte-wise because packed nodes are not aligned. Bytes 3 to 6 are skipped; the
// offsets count from the start of the image.
HashNode ReadNode(const u8* p) { return {p[0], KLoad16(p + 1), KLoad32(p + 7), KLoad32(p + 11), KLoad16(p + 15)}; }

struct CrcTable {
  u16 entries[256];
  constexpr CrcTable() : entries() {
    for (u32 i = 0; i < 256; ++i) {
      u32 c = i << 8;
      // Only bit 15 is tested, and bits shifted above it are dropped by the cast. For i = 1, seven
      // shifts turn 0x100 into 0x8000 and the eighth step leaves 0x1021.
      for (int k = 0; k < 8; ++k) c = (c & 0x8000) ? (c << 1) ^ 0x1021 : c << 1;
      entries[i] = static_cast<u16>(c);
    }
  }
};
constexpr CrcTable kCrc;

const char16_t kEmpty[1] = {0};

}  // namespace

// Owns the image, the pointer array and the block. The pointers in strings lead into block and are
// never freed singly.
struct StringTableHandle {
  u8* image;
  u32 size;
  u32 count;       // N, the number of ids
  u32 nodes;       // H
  u32 maxProbe;
  u32 dataEnd;
  char16_t** strings;  // one per node
  char16_t* block;     // every decoded string
};

u16 StringTableCrc16(const void* data, u32 size) {
  const u8* p = static_cast<const u8*>(data);
  u16 crc = 0xFFFF;
  for (u32 i = 0; i < size; ++i) crc = static_cast<u16>((crc << 8) ^ kCrc.entries[((crc >> 8) ^ p[i]) & 0xFF]);
  return crc;
}

u32 StringTableHashKey(const char* key) {
  u32 h = 0;
  for (const char* p = key; *p; ++p) {
    // Characters are added as signed values, so a byte of 0xE9 adds -23. The tables are filed by
    // this hash, and an unsigned sum would miss such keys.
    h = (h << 4) + static_cast<u32>(static_cast<i32>(static_cast<signed char>(*p)));
    u32 g = h & 0xF0000000;
    // Folds the top four bits back in and clears them, so the hash stays below 2^28. "AB" gives
    // 0x41, then 0x410 + 0x42 = 0x452.
    if (g) h = (h ^ (g >> 24)) & 0x0FFFFFFF;
  }
  return h;
}

namespace {

// Frees the image, so a caller must return at once and not touch it again.
StringTableHandle* Refuse(void* image, const char* what, const char* reason) {
  LogPrintf("String table %s is damaged: %s", what ? what : "", reason);
  MEM_FREE(image);
  return nullptr;
}

// True when a NUL ends the text at offset before the data end.
bool Terminated(const u8* image, u32 offset, u32 dataEnd) {
  return offset < dataEnd && std::memchr(image + offset, 0, dataEnd - offset) != nullptr;
}

}  // namespace

StringTableHandle* StringTableDecode(void* imageBytes, u32 size, const char* what) {
  u8* image = static_cast<u8*>(imageBytes);
  if (!image) return nullptr;
  if (size < kHeaderSize) return Refuse(image, what, "shorter than its header");
  u32 count = KLoad16(image + 2);
  i32 nodes = static_cast<i32>(KLoad32(image + 4));
  u32 dataStart = KLoad32(image + 9);
  u32 maxProbe = KLoad32(image + 13);
  u32 dataEnd = KLoad32(image + 17);
  if (nodes <= 0) return Refuse(image, what, "no hash nodes");
  // Summed in 64 bits, since a large node count times 17 would wrap in 32 and pass the size test.
  u64 nodesEnd = kHeaderSize + 2ull * count + static_cast<u64>(nodes) * kNodeSize;
  if (nodesEnd > size) return Refuse(image, what, "the index and hash nodes run past the end of the file");
  if (dataEnd > size) return Refuse(image, what, "the data end lies past the end of the file");
  if (dataStart > dataEnd) return Refuse(image, what, "the data starts after it ends");
  // Needs the two range checks above, as it reads from dataStart to dataEnd. It covers that range
  // only, so the index and nodes get checks of their own below.
  if (StringTableCrc16(image + dataStart, dataEnd - dataStart) != KLoad16(image))
    return Refuse(image, what, "the checksum does not match");

  const u8* index = image + kHeaderSize;
  const u8* nodeBytes = index + 2 * count;
  for (u32 id = 0; id < count; ++id) {
    u32 n = KLoad16(index + 2 * id);
    // StringTableLookupId uses this entry as an array index without testing it again.
    if (n >= static_cast<u32>(nodes)) return Refuse(image, what, "an id names a hash node that does not exist");
    if (!ReadNode(nodeBytes + n * kNodeSize).used) return Refuse(image, what, "an id names an unused hash node");
  }
  u64 characters = 0;
  // Unused nodes are checked too, because the second pass converts a string for every node.
  for (u32 n = 0; n < static_cast<u32>(nodes); ++n) {
    HashNode node = ReadNode(nodeBytes + n * kNodeSize);
    if (!Terminated(image, node.keyOffset, dataEnd) || !Terminated(image, node.stringOffset, dataEnd))
      return Refuse(image, what, "a text lies outside the data or has no end");
    const char* text = reinterpret_cast<const char*>(image + node.stringOffset);
    characters += static_cast<u64>(Unicode::codePageCharCount(text, node.length)) + 1;
  }
  // Keeps the block under 2 GiB, so the casts to u32 below lose nothing.
  if (characters > 0x7FFFFFFF / sizeof(char16_t)) return Refuse(image, what, "too many characters");

  StringTableHandle* t = static_cast<StringTableHandle*>(MEM_ALLOC(sizeof(StringTableHandle)));
  t->image = image;
  t->size = size;
  t->count = count;
  t->nodes = static_cast<u32>(nodes);
  // Capped at the node count, so a key search visits no node twice.
  t->maxProbe = maxProbe < t->nodes ? maxProbe : t->nodes;
  t->dataEnd = dataEnd;
  t->strings = static_cast<char16_t**>(MEM_ALLOC(static_cast<u32>(sizeof(char16_t*) * t->nodes)));
  t->block = static_cast<char16_t*>(MEM_ALLOC(static_cast<u32>(characters * sizeof(char16_t))));
  char16_t* next = t->block;
  for (u32 n = 0; n < t->nodes; ++n) {
    HashNode node = ReadNode(nodeBytes + n * kNodeSize);
    const char* text = reinterpret_cast<const char*>(image + node.stringOffset);
    // Must be computed exactly as in the counting pass, or the strings would outgrow the block.
    u32 room = static_cast<u32>(Unicode::codePageCharCount(text, node.length)) + 1;
    Unicode::toUnicode(next, text, room);
    t->strings[n] = next;
    next += room;
  }
  return t;
}

void StringTableFree(StringTableHandle* table) {
  if (!table) return;
  MEM_FREE(table->block);
  MEM_FREE(table->strings);
  MEM_FREE(table->image);
  MEM_FREE(table);
}

u32 StringTableCount(const StringTableHandle* table) { return table ? table->count : 0; }

const char16_t* StringTableLookupId(const StringTableHandle* table, u16 id) {
  if (!table) return kEmpty;
  u32 i = id;
  if (i >= table->count) i = STRING_TABLE_FALLBACK_ID;
  // A table too small for the fallback string has nothing to give.
  if (i >= table->count) return kEmpty;
  u32 node = KLoad16(table->image + kHeaderSize + 2 * i);
  return table->strings[node];
}

u16 StringTableLookupKey(const StringTableHandle* table, const char* key, const char16_t** out) {
  // Strings without a key are reachable by their ids only.
  if (!table || !key || !*key) return STRING_TABLE_NO_ID;
  const u8* nodeBytes = table->image + kHeaderSize + 2 * table->count;
  u32 n = StringTableHashKey(key) % table->nodes;
  // Probes neighbouring nodes, wrapping at the end. An unused node does not stop the search; only
  // a match or maxProbe does.
  for (u32 probe = 0; probe < table->maxProbe; ++probe) {
    HashNode node = ReadNode(nodeBytes + n * kNodeSize);
    if (node.used && std::strcmp(reinterpret_cast<const char*>(table->image + node.keyOffset), key) == 0) {
      if (out) *out = table->strings[n];
      return node.id;
    }
    if (++n == table->nodes) n = 0;
  }
  return STRING_TABLE_NO_ID;
}

