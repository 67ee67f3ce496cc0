// Palette shifts: the 256-byte remap tables that draw one monster class in
// several colour variants, loaded per class from the class's folder, plus the
// thirty random transforms and the green-blood table shared by all classes.
#pragma once

#include "Platform/PlatTypes.h"

struct Unit;

inline constexpr u32 PALSHIFT_TABLE_SIZE = 256;
inline constexpr u32 PALSHIFT_TABLES = 8;
inline constexpr u32 PALSHIFT_RANDOM_TABLES = 30;
// Transform indexes from 8 up name the random tables.
inline constexpr u32 PALSHIFT_RANDOM_BASE = 8;

struct PalShiftRecord {
  u32 classId;
  u8 shift[PALSHIFT_TABLES][PALSHIFT_TABLE_SIZE];
  u8 greenBlood[PALSHIFT_TABLES][PALSHIFT_TABLE_SIZE];
  PalShiftRecord* next;
};

struct PalShiftClassEntry {
  u32 classId;
  PalShiftRecord* record;
};

// Game start: no class loaded, the random transforms and the green-blood
// table read when their files are there.
void PalShiftInit();
// Game end: every record and table freed.
void PalShiftFree();
// The class's eight tables, read once; nothing when the class has no file.
void PalShiftLoadClass(i32 classId);
PalShiftRecord* PalShiftFind(i32 classId);
// The loaders' reading of the files' bytes (null: no file).
void PalShiftReadShared(const u8* random, u32 randomSize, const u8* green, u32 greenSize);
// A class's record from its file's bytes; null when the class has no row or
// is already loaded.
PalShiftRecord* PalShiftReadClass(i32 classId, const u8* bytes, u32 size);
// The table a monster unit is drawn with, or null for none.
const u8* PalShiftGetUnitTable(Unit* unit);
// A unit's random transform index, 9-38, the same for the same class and value.
u32 PalShiftRollRandomTransform(Unit* unit, u32 value);
const u8* PalShiftGetGreenBloodTable();
