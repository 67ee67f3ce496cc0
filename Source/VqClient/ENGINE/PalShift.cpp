/*
 * Keeps the colour remap tables of monsters and picks the one a unit is drawn with. PalShiftInit
 * sizes an array by class id and reads the two shared files; loading a class then adds its record
 * to a linked list, and the array points into that list so drawing needs no search.
 * PalShiftGetUnitTable turns a unit's transform index into a class table or a shared random one.
 * The shared tables must be read before any class, because a record's green variant is worked out
 * once, while the record is built.
 */
#include "VqClient/ENGINE/PalShift.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr char kRandomTransformsFile[] = "Data\\Global\\Monsters\\RandTransforms.dat";
constexpr char kGreenBloodFile[] = "Data\\Global\\Monsters\\GreenBlood.dat";
constexpr u32 kRandomSize = PALSHIFT_RANDOM_TABLES * PALSHIFT_TABLE_SIZE;
constexpr u32 kShiftFileSize = PALSHIFT_TABLES * PALSHIFT_TABLE_SIZE;
constexpr u32 kLastTransform = PALSHIFT_RANDOM_BASE + PALSHIFT_RANDOM_TABLES - 1;
// Only these two classes use the first two shift tables.
constexpr i32 kLowShiftClasses[] = {363, 364};
constexpr u8 kGreenBloodKind = 2;

u8 gRandom[PALSHIFT_RANDOM_TABLES][PALSHIFT_TABLE_SIZE];
bool gRandomLoaded = false;
u8* gGreenBlood = nullptr;
// Indexed by class id. Its record pointers are borrowed: the gRecords list owns the records and
// frees them.
PalShiftClassEntry* gClasses = nullptr;
i32 gClassCount = 0;
PalShiftRecord* gRecords = nullptr;
bool gBadTransformLogged[256];

// Every one of these files may be missing: the whole file, or null.
u8* ReadFile(const char* path, u32* size) { return static_cast<u8*>(ArchiveLoadOptionalFile(nullptr, path, size)); }

bool GreenBloodClass(i32 classId) {
  const MonStats2Record* row = DataTablesGetMonStats2Record(classId);
  return row && row->nLocalBlood == kGreenBloodKind;
}

// Builds the green variant by passing each entry of the shift tables through the green-blood
// table, where 0 means no change. If shift[t][e] is 40 and gGreenBlood[40] is 7, the result is 7;
// if gGreenBlood[40] is 0, it stays 40.
void MakeGreenBlood(i32 classId, PalShiftRecord* record) {
  if (!GreenBloodClass(classId) || !gGreenBlood) return;
  std::memcpy(record->greenBlood, record->shift, sizeof(record->shift));
  for (u32 t = 0; t < PALSHIFT_TABLES; ++t)
    for (u32 e = 0; e < PALSHIFT_TABLE_SIZE; ++e)
      if (const u8 green = gGreenBlood[record->shift[t][e]]) record->greenBlood[t][e] = green;
}

}  // namespace

// Frees first, so a second call starts clean instead of leaking the earlier records. The file
// buffers belong to this function, and PalShiftReadShared copies what it keeps.
void PalShiftInit() {
  PalShiftFree();
  gClassCount = DataTablesGetMonStatsCount();
  if (gClassCount > 0) {
    gClasses = static_cast<PalShiftClassEntry*>(MEM_ALLOC(sizeof(PalShiftClassEntry) * gClassCount));
    for (i32 i = 0; i < gClassCount; ++i) gClasses[i] = {static_cast<u32>(i), nullptr};
  }
  u32 randomSize = 0, greenSize = 0;
  u8* random = ReadFile(kRandomTransformsFile, &randomSize);
  u8* green = ReadFile(kGreenBloodFile, &greenSize);
  PalShiftReadShared(random, randomSize, green, greenSize);
  if (random) MEM_FREE(random);
  if (green) MEM_FREE(green);
}

void PalShiftReadShared(const u8* random, u32 randomSize, const u8* green, u32 greenSize) {
  // A short file is refused whole: a table half read would draw garbage.
  gRandomLoaded = false;
  if (random && randomSize >= kRandomSize) {
    std::memcpy(gRandom, random, kRandomSize);
    gRandomLoaded = true;
  } else if (random) {
    LogPrintf("%s has %u bytes, not %u: monsters get no random colours.", kRandomTransformsFile, randomSize, kRandomSize);
  }
  // The old table goes even when the new bytes are null or too short, so a failed read leaves no
  // green blood rather than a stale table.
  if (gGreenBlood) MEM_FREE(gGreenBlood);
  gGreenBlood = nullptr;
  if (green && greenSize >= PALSHIFT_TABLE_SIZE) {
    gGreenBlood = static_cast<u8*>(MEM_ALLOC(PALSHIFT_TABLE_SIZE));
    std::memcpy(gGreenBlood, green, PALSHIFT_TABLE_SIZE);
  } else if (green) {
    LogPrintf("%s has %u bytes, not %u: no green blood.", kGreenBloodFile, greenSize, PALSHIFT_TABLE_SIZE);
  }
}

void PalShiftFree() {
  while (gRecords) {
    PalShiftRecord* next = gRecords->next;
    MEM_FREE(gRecords);
    gRecords = next;
  }
  if (gClasses) MEM_FREE(gClasses);
  gClasses = nullptr;
  gClassCount = 0;
  if (gGreenBlood) MEM_FREE(gGreenBlood);
  gGreenBlood = nullptr;
  gRandomLoaded = false;
}

PalShiftRecord* PalShiftFind(i32 classId) {
  for (PalShiftRecord* r = gRecords; r; r = r->next)
    if (static_cast<i32>(r->classId) == classId) return r;
  return nullptr;
}

// The folder name is the first two bytes of the row's code, low byte first, cut at a space or
// zero. The third array byte stays zero and ends the string.
void PalShiftLoadClass(i32 classId) {
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(classId);
  if (!row || PalShiftFind(classId)) return;
  char token[3] = {};
  for (u32 i = 0; i < 2; ++i) {
    const char c = static_cast<char>((row->dwCode >> (8 * i)) & 0xFF);
    if (c == ' ' || c == '\0') break;
    token[i] = c;
  }
  char path[96];
  std::snprintf(path, sizeof(path), "Data\\Global\\Monsters\\%s\\Cof\\palshift.dat", token);
  u32 size = 0;
  u8* bytes = ReadFile(path, &size);
  if (!bytes) return;
  PalShiftReadClass(classId, bytes, size);
  MEM_FREE(bytes);
}

// Copies the bytes, so the caller still owns its buffer. The returned record belongs to the list
// and lives until PalShiftFree.
PalShiftRecord* PalShiftReadClass(i32 classId, const u8* bytes, u32 size) {
  if (!DataTablesGetMonStatsRecord(classId) || PalShiftFind(classId)) return nullptr;
  auto* record = static_cast<PalShiftRecord*>(MEM_ALLOC(sizeof(PalShiftRecord)));
  std::memset(record, 0, sizeof(*record));
  // A short file leaves its missing tables zero.
  std::memcpy(record->shift, bytes, size < kShiftFileSize ? size : kShiftFileSize);
  MakeGreenBlood(classId, record);
  record->classId = static_cast<u32>(classId);
  record->next = gRecords;
  gRecords = record;
  // Drawing reads this array and not the list, so a record that isn't entered here is never drawn
  // with.
  if (classId < gClassCount) gClasses[classId].record = record;
  return record;
}

const u8* PalShiftGetUnitTable(Unit* unit) {
  if (!unit || unit->eType != UNIT_MONSTER) return nullptr;
  const i32 classId = static_cast<i32>(unit->dwClassId);
  PalShiftRecord* record =
      classId >= 0 && classId < gClassCount && gClasses[classId].record ? gClasses[classId].record : nullptr;
  if (!record) return nullptr;
  // Indexes 0-7 name the class's own tables and later ones the random tables, so index 10 gives
  // gRandom[2]. A class without a record has returned already and gets no random colours either.
  const u32 i = ClientUnitGetPaletteTransform2(unit);
  if (i < 2) {
    for (i32 c : kLowShiftClasses)
      if (c == classId) return record->shift[i];
    return nullptr;
  }
  if (i < PALSHIFT_TABLES)
    return ClientGetColorFileFlag() && GreenBloodClass(classId) ? record->greenBlood[i] : record->shift[i];
  if (!gRandomLoaded) return nullptr;
  // The index comes with the unit from the server's bytes: one past the
  // tables draws the unit plain.
  if (i > kLastTransform) {
    // Logged once per low byte of the index, since this runs whenever a unit's table is asked for.
    if (!gBadTransformLogged[i & 0xFF]) {
      gBadTransformLogged[i & 0xFF] = true;
      LogPrintf("Monster %u has colour transform %u, past the last (%u); it is drawn without one.", unit->dwUnitId, i,
                kLastTransform);
    }
    return nullptr;
  }
  return gRandom[i - PALSHIFT_RANDOM_BASE];
}

u32 PalShiftRollRandomTransform(Unit* unit, u32 value) {
  if (!unit) return 9;
  // Reseeds the unit's own seed, so whatever sequence it held is lost. Only the low 16 bits of
  // value count: 0x10005 and 5 give the same result for one class.
  SeedInit(&unit->tSeed, (value & 0xFFFF) + unit->dwClassId);
  SeedStep(&unit->tSeed);
  return unit->tSeed.dwLow % PALSHIFT_RANDOM_TABLES + 9;
}

const u8* PalShiftGetGreenBloodTable() { return gGreenBlood; }
