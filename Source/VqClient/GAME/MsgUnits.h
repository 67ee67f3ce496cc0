// The server's unit messages: units appear and go, move, change mode, and
// the controlled player's vitals and position. The row table names these.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

void OnUnitAppear(const u8* m);     // 0x09
void OnUnitRemove(const u8* m);     // 0x0A
void OnOwnUnit(const u8* m);        // 0x0B
void OnUnitOverlay(const u8* m);    // 0x11
void OnUnitSetPosition(const u8* m);  // 0x15
void OnUnitPositions(const u8* m);  // 0x16
void OnPlayerVitals(const u8* m);   // 0x18, 0x95, 0x96
void OnUnitSound(const u8* m);      // 0x2C
void OnObjectAppear(const u8* m);   // 0x51
void OnPlayerAppear(const u8* m);   // 0x59
void OnMissileAppear(const u8* m);  // 0x73
void OnMonsterValue(const u8* m);   // 0x98
void OnMonsterClassPreload(const u8* m);  // 0xA4
void OnMonsterAppear(const u8* m);  // 0xAC

// Replayed from the unit's queue.
void OnUnitModeMessage(Unit* unit, const u8* m);  // 0x0C-0x10, 0x4C, 0x4D, 0x67-0x6D

// A heading delta byte: 0x00-0x7F as they stand, 0x80 is +128, 0x81-0xFF
// count down from -127.
i32 ClientSignedDelta(u32 byte);

// The controlled unit's hold-until time that 0x15 raises (ms ticks).
u32 ClientGetHoldUntil();
