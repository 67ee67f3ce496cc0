// The item record: the one bit-packed form in which an item leaves the
// process (save files, item copies, the item part of item messages). One
// writer builds it from an item unit, one reader rebuilds an item unit from
// it, and a small reader peeks at where an item lies and what it is.
#pragma once

#include "Platform/PlatTypes.h"

struct BitBuffer;
struct ItemStatCostRecord;
struct StatList;
struct Unit;

// The save form starts with this word; the message form has none.
inline constexpr u32 ITEM_RECORD_MARKER = 0x5158;
// The format version every record is written in, and the oldest one read:
// records of versions 72 to 95 are read with their older layouts.
inline constexpr i32 ITEM_RECORD_VERSION = 96;
inline constexpr u32 ITEM_RECORD_OLDEST_VERSION = 72;
// The buffer an item message carries its record in.
inline constexpr i32 ITEM_MESSAGE_RECORD_SIZE = 244;

// Header flag bits the record gives a meaning beyond the item's own word.
enum : u32 {
  ITEMFLAG_NEVER_STORED = 0x80000,
  ITEMFLAG_COMPACT_BODY = 0x200000,
  ITEMFLAG_WAS_READ = 0x800000,
  ITEMFLAG_BASE_ONLY = 0x2000000,
};

// What the start of a record tells without creating anything.
struct ItemStreamSummary {
  i32 nItemIndex;  // row of the items table, -1 for an unknown code
  u16 wX;
  u16 wY;
  u8 nMode;
  u32 dwFlags;  // as in the header
  u8 nPage;     // the stored page minus 1 (0xFF: no page)
  u8 nBodyLocation;
  i32 nSocketedCount;
};

// ---- writing (a null unit, a non-item, no item record or no base row is fatal) ----
// Writes one record (and, when asked, those of the items socketed into it)
// into the buffer; the bytes written, 0 when they did not fit.
i32 ITEMSWriteToSave(Unit* item, u8* buffer, i32 size, i32 saveForm, i32 withSocketed, i32 baseOnly);
// Header, body and socketed items at the stream's position; the bytes used
// so far in the stream.
i32 ITEMSWriteRecord(Unit* item, BitBuffer* bits, i32 saveForm, i32 withSocketed, i32 baseOnly);
void ITEMSWriteFullBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 baseOnly);
void ITEMSWriteCompactBody(Unit* item, BitBuffer* bits, i32 saveForm);
// The smaller of value and the field's largest value; 32 bits as they are.
void ITEMSWriteClampedBits(BitBuffer* bits, u32 value, i32 n);

// ---- reading ----
// Rebuilds the item unit (which must have its item record) from one record.
// version is the format version of the data the record comes from (96 for
// messages and copies; a save passes its own). *errorOut is 1 when the
// record was refused: a wrong marker, a version below 72 or above 96 (logged), a record
// that runs past the buffer or a body the reader refuses. *socketedCountOut gets the number of socketed items'
// records that follow. Answers the whole bytes consumed.
i32 ITEMSReadFromSave(Unit* item, const u8* buffer, i32 size, i32 saveForm, i32* socketedCountOut, i32 version,
                      i32* errorOut);
// 1 accepted, -1 refused.
i32 ITEMSReadFullBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 baseOnly, i32* socketedCountOut, i32 version);
// 1 accepted, -1 for a code without a base row.
i32 ITEMSReadCompactBody(Unit* item, BitBuffer* bits, i32 saveForm, i32 version);
// Reads the layer (when the row has parameter bits) and value of one entry
// into the list.
void ITEMSReadStatEntry(BitBuffer* bits, StatList* list, const ItemStatCostRecord* row, i32 stat, i32 version);
// ITEMSReadSummary at the current version.
i32 ITEMSReadSaveSimple(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* summaryOut);
// 1 with the summary filled; 0 for a wrong marker, a version below 72 or
// above 96, or a record shorter than its start.
i32 ITEMSReadSummary(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* summaryOut, i32 version);
// The server's name for it: the header of one record (the item row, -1 for an
// unknown code, and the count of socketed records that follow).
i32 ITEMSReadSaveHeader(const u8* buffer, i32 size, i32 saveForm, ItemStreamSummary* summaryOut, i32 version);
