// A small tagged record of keyed value pairs: a 1024-byte block that starts
// with the magic "BOND" and a count, then entries of a key and two values (all
// little-endian 32-bit). Built in memory, copied into a caller's buffer, and
// found again inside a byte stream.
#pragma once

#include "Platform/PlatTypes.h"

// The block, seen only through these functions (a record found in a stream
// may sit at any byte offset).
struct IffRecord;

inline constexpr u32 IFF_RECORD_BLOCK = 1024;
inline constexpr u32 IFF_RECORD_MAX_ENTRIES = 84;
inline constexpr u32 IFF_OK = 0;
inline constexpr u32 IFF_NO_ROOM = 14;
inline constexpr u32 IFF_NOT_FOUND = 22;

IffRecord* IffCreateRecord();
void IffFreeRecord(IffRecord* record);
u32 IffAddEntry(u32 key, u32 value1, u32 value2, IffRecord* record);
// The key is the string hash of the name.
u32 IffAddNamedEntry(const char* name, u32 value1, u32 value2, IffRecord* record);
// The first entry of the key; outputs untouched when none matches.
u32 IffFindEntry(u32 key, const IffRecord* record, u32* value1, u32* value2);
u32 IffFindNamedEntry(const char* name, const IffRecord* record, u32* value1, u32* value2);
// Copies the record's 8 + 12 n bytes when they fit in remaining (then
// lowered); written is 0 otherwise.
u32 IffWriteRecord(const IffRecord* record, u8* destination, u32* written, i32* remaining);
// The record at the cursor, advancing past it; null (cursor and remaining
// kept) unless a whole well-formed record is there.
const IffRecord* IffReadRecord(const u8** cursor, i32* remaining);
// The record's entry count.
u32 IffGetEntryCount(const IffRecord* record);
