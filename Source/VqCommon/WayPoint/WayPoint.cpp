/*
 * Holds each record as raw bytes and reads or changes it one 16-bit word at a time, so copying to
 * or from a buffer is a plain 16-byte move. A constant table turns a field number into a word and
 * a mask, and both activation calls go through it. Word 0 is the version marker: it is checked,
 * and upgraded if old, before a record is freed or copied out, while a copy in judges the marker
 * of the source instead. The activation calls do not look at the marker.
 */
#include "VqCommon/WayPoint/WayPoint.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"

namespace {

constexpr WaypointFieldTableRecord MakeFieldTable() {
  WaypointFieldTableRecord t{};
  t.sgNumAddress = MAX_WAYPOINT_FIELDS;
  // Word 0 is the marker, so fields start at word 1: field 20 is word 2, mask 0x10, and field 111
  // is word 7, mask 0x8000, the last bit of the record.
  for (i32 i = 0; i < MAX_WAYPOINT_FIELDS; ++i)
    t.aFields[i] = {static_cast<u16>(1 + i / 16), static_cast<u16>(1u << (i % 16))};
  return t;
}

u16 Word(const WaypointRecord* r, i32 word) { return KLoad16(r->abBytes + 2 * word); }
void SetWord(WaypointRecord* r, i32 word, u16 v) { KStore16(r->abBytes + 2 * word, v); }

void MakeFresh(WaypointRecord* r) {
  std::memset(r->abBytes, 0, sizeof(r->abBytes));
  SetWord(r, 0, WAYPOINT_VERSION);
}

// Does no range check: callers pass 0 or a field they have already checked.
void SetField(WaypointRecord* r, i32 field) {
  const WaypointField& f = WaypointFieldTable.aFields[field];
  SetWord(r, f.wWord, static_cast<u16>(Word(r, f.wWord) | f.wMask));
}

bool KnownMarker(u16 marker) {
  return marker == WAYPOINT_VERSION || marker == WAYPOINT_VERSION_OLD || marker == WAYPOINT_VERSION_NONE;
}

}  // namespace

const WaypointFieldTableRecord WaypointFieldTable = MakeFieldTable();
static_assert(MakeFieldTable().sgNumAddress == MAX_WAYPOINT_FIELDS);

WaypointRecord* WaypointRecordAlloc(PoolSystem* pool, const char* file, int line) {
  auto* r = static_cast<WaypointRecord*>(MemPoolAlloc(pool, sizeof(WaypointRecord), file, line));
  MakeFresh(r);
  SetField(r, 0);
  return r;
}

i32 WaypointRecordCheckVersion(WaypointRecord* pHistory) {
  if (!pHistory) ERROR_HALT(__LINE__);
  u16 marker = Word(pHistory, 0);
  if (marker == WAYPOINT_VERSION) return 1;
  if (!KnownMarker(marker)) ERROR_HALT(__LINE__);
  // Only the marker changes here and the field bits stay, unlike a copy in, where an old marker
  // clears them.
  SetWord(pHistory, 0, WAYPOINT_VERSION);
  return 0;
}

void WaypointRecordFree(PoolSystem* pool, WaypointRecord* pHistory, const char* file, int line) {
  WaypointRecordCheckVersion(pHistory);
  MemPoolFree(pool, pHistory, file, line);
}

i32 WaypointRecordCopyFromBuffer(WaypointRecord* pHistory, const u8* source) {
  if (!pHistory) ERROR_HALT(__LINE__);
  // The bytes come from a save or a message: an unknown marker is refused,
  // not trusted, and the record stays usable.
  u16 marker = KLoad16(source);
  i32 taken = 1;
  if (marker == WAYPOINT_VERSION) {
    std::memcpy(pHistory->abBytes, source, WAYPOINT_RECORD_BYTES);
  } else {
    MakeFresh(pHistory);
    taken = KnownMarker(marker) ? 1 : 0;
  }
  // Comes after both branches, since either one overwrites the whole record.
  SetField(pHistory, 0);
  return taken;
}

void WaypointRecordCopyToBuffer(WaypointRecord* pHistory, u8* destination) {
  WaypointRecordCheckVersion(pHistory);
  std::memcpy(destination, pHistory->abBytes, WAYPOINT_RECORD_BYTES);
}

i32 WaypointIsActivated(const WaypointRecord* pHistory, i32 wField) {
  if (!pHistory || wField < 0 || wField >= static_cast<i32>(WaypointFieldTable.sgNumAddress)) ERROR_HALT(__LINE__);
  const WaypointField& f = WaypointFieldTable.aFields[wField];
  return (Word(pHistory, f.wWord) & f.wMask) != 0 ? 1 : 0;
}

void WaypointActivate(WaypointRecord* pHistory, i32 wField) {
  if (!pHistory || wField < 0 || wField >= static_cast<i32>(WaypointFieldTable.sgNumAddress)) ERROR_HALT(__LINE__);
  SetField(pHistory, wField);
}

void WaypointRecordWrite(WaypointRecord* pHistory, u8* slot) { WaypointRecordCopyToBuffer(pHistory, slot); }
i32 WaypointRecordRead(WaypointRecord* pHistory, const u8* slot) { return WaypointRecordCopyFromBuffer(pHistory, slot); }
