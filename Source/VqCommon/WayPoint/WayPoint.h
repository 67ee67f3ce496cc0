// Which waypoints a player has activated in one difficulty: a version marker
// word, then 112 field bits in seven little-endian words. The 16 bytes are
// what character saves and server messages carry, byte for byte.
#pragma once

#include "Platform/PlatTypes.h"

struct PoolSystem;

inline constexpr i32 MAX_WAYPOINT_FIELDS = 112;
inline constexpr i32 WAYPOINT_RECORD_BYTES = 16;
inline constexpr u16 WAYPOINT_VERSION = 0x102;
// Older forms, upgraded on sight.
inline constexpr u16 WAYPOINT_VERSION_OLD = 0x101;
inline constexpr u16 WAYPOINT_VERSION_NONE = 0;

// The record argument is the player's history of one difficulty.
struct WaypointRecord {
  u8 abBytes[WAYPOINT_RECORD_BYTES];
};
static_assert(sizeof(WaypointRecord) == WAYPOINT_RECORD_BYTES);

// Where field i lives: word 1 + i / 16 under the mask 1 << (i % 16).
struct WaypointField {
  u16 wWord;
  u16 wMask;
};
struct WaypointFieldTableRecord {
  u32 sgNumAddress;
  WaypointField aFields[MAX_WAYPOINT_FIELDS];
};
extern const WaypointFieldTableRecord WaypointFieldTable;

// A fresh record: marker 0x102, field 0 set.
WaypointRecord* WaypointRecordAlloc(PoolSystem* pool, const char* file, int line);
// 1 for the current marker; 0 after upgrading marker 0 or 0x101 in place. Any
// other marker is fatal.
i32 WaypointRecordCheckVersion(WaypointRecord* pHistory);
// Checks the marker as above, then frees.
void WaypointRecordFree(PoolSystem* pool, WaypointRecord* pHistory, const char* file, int line);
// Loads 16 bytes from outside: 1 when they are taken (marker 0x102 keeps the
// fields, 0 or 0x101 give a fresh record); 0 for any other marker, which
// leaves a fresh record. Field 0 is set in every case.
i32 WaypointRecordCopyFromBuffer(WaypointRecord* pHistory, const u8* source);
// Checks and upgrades the marker as above, then copies the 16 bytes out.
void WaypointRecordCopyToBuffer(WaypointRecord* pHistory, u8* destination);
// The save code's names: writing is the copy out; reading the copy in, whose
// unknown markers leave a fresh record rather than halting (the bytes come
// from a file).
void WaypointRecordWrite(WaypointRecord* pHistory, u8* slot);
i32 WaypointRecordRead(WaypointRecord* pHistory, const u8* slot);

// Whether field 0..111 is set; a null record or a field of 112 or more is fatal.
i32 WaypointIsActivated(const WaypointRecord* pHistory, i32 wField);
void WaypointActivate(WaypointRecord* pHistory, i32 wField);
