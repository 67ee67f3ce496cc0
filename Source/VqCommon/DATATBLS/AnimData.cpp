/*
 * Checks the loaded animation file, lays a table of 256 block pointers over its bytes and answers
 * lookups by name from it. The records are not copied out: each lookup walks from the name's byte
 * sum to a block and then through that block's records, so the table and every record pointer
 * depend on the file buffer staying allocated. The load step must run before the unit and by-name
 * queries, which halt without a table. Names that match no record get the default record or its
 * values, except in the plain find, which returns null.
 */
#include "VqCommon/DATATBLS/AnimData.h"

#include <cstdio>
#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Tessel/KBytes.h"
#include "VqCommon/COMPOSIT/Composit.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/UNITS/Units.h"

namespace {

constexpr u32 kCountSize = 4;
constexpr u32 kRecordSize = sizeof(AnimDataRecord);

u32 BlockCount(const u8* block) { return KLoad32(block); }

const AnimDataRecord* BlockRecords(const u8* block) {
  return reinterpret_cast<const AnimDataRecord*>(block + kCountSize);
}

// The length of a name as the file keeps it: up to its first NUL, counted
// on into the frame count when the 8 bytes hold none.
bool NameTooLong(const AnimDataRecord& r) {
  // The frame count follows the 8 name bytes, so its low byte is where a ninth character would
  // lie. Eight letters with a frame count of 16 are refused, while the same letters with 256 pass,
  // because the low byte is then 0.
  return std::memchr(r.szName, 0, ANIMDATA_NAME_SIZE) == nullptr && (r.dwFrames & 0xFF) != 0;
}

// Writes the upper-cased letters back into the caller's buffer, so the name must be writable. Of
// duplicate names in a block the first one wins.
AnimDataRecord* Find(AnimDataTable* table, char* name) {
  if (!table || !name) return nullptr;
  const std::size_t length = strnlen(name, ANIMDATA_NAME_SIZE + 1);
  if (length > static_cast<std::size_t>(ANIMDATA_NAME_SIZE)) ERROR_HALT(__LINE__);
  for (std::size_t i = 0; i < length; ++i)
    if (name[i] >= 'a' && name[i] <= 'z') name[i] = static_cast<char>(name[i] - 'a' + 'A');
  // The zero padding lets memcmp compare all 8 bytes, as the file pads its names the same way. The
  // hash must be taken from this upper-cased key, since lower-case letters would sum to another
  // block.
  char key[ANIMDATA_NAME_SIZE] = {};
  std::memcpy(key, name, length);
  const u8* block = table->apBlocks[AnimDataBlockOfName(key)];
  const u32 n = BlockCount(block);
  auto* records = const_cast<AnimDataRecord*>(BlockRecords(block));
  for (u32 i = 0; i < n; ++i)
    if (std::memcmp(records[i].szName, key, ANIMDATA_NAME_SIZE) == 0) return &records[i];
  return nullptr;
}

// The name of a unit's animation into an 8-byte buffer and a NUL; empty when
// none is formed.
void UnitAnimName(const Unit* unit, i32 unitClass, i32 mode, u32 unitType, void* inventory, char name[9]) {
  // Cleared first, so that the callers can test name[0] to learn whether a name was formed.
  std::memset(name, 0, 9);
  u32 code = 0;
  COMPOSITGetAnimName(unit, unitClass, mode, unitType, inventory, name, 9, &code, 0, 1);
}

}  // namespace

// Bytes are added as unsigned and the sum is cut to its low 8 bits: "AB" gives 65 + 66 = 131, and
// "ZZZZ" gives 360, which becomes block 104.
u8 AnimDataBlockOfName(const char* name) {
  u32 sum = 0;
  for (i32 i = 0; i < ANIMDATA_NAME_SIZE && name[i]; ++i) sum += static_cast<u8>(name[i]);
  return static_cast<u8>(sum);
}

// Nothing is allocated until all blocks have passed, so on failure the file buffer still belongs
// to the caller and there is no table to release.
AnimDataTable* AnimDataBuild(u8* file, u32 size, i32* badBlock, char* why, u32 whySize) {
  *badBlock = -1;
  const u8* apBlocks[ANIMDATA_BLOCKS];
  u64 at = 0;
  for (i32 b = 0; b < ANIMDATA_BLOCKS; ++b) {
    *badBlock = b;
    if (!file || at + kCountSize > size) {
      std::snprintf(why, whySize, "the file of %u bytes ends before the block's record count", size);
      return nullptr;
    }
    const u32 n = KLoad32(file + at);
    // Computed in 64 bits, since a corrupt record count times 160 could wrap in 32 bits and pass
    // the size test. Two records take 4 + 320 = 324 bytes.
    const u64 end = at + kCountSize + static_cast<u64>(n) * kRecordSize;
    if (end > size) {
      std::snprintf(why, whySize, "its %u records run past the file's %u bytes", n, size);
      return nullptr;
    }
    apBlocks[b] = file + at;
    for (u32 i = 0; i < n; ++i) {
      AnimDataRecord r;
      std::memcpy(&r, file + at + kCountSize + static_cast<u64>(i) * kRecordSize, kRecordSize);
      if (NameTooLong(r)) {
        std::snprintf(why, whySize, "its record %u has a name longer than 8 characters", i);
        return nullptr;
      }
    }
    at = end;
  }
  *badBlock = -1;
  auto* table = static_cast<AnimDataTable*>(MEM_ALLOC(sizeof(AnimDataTable)));
  std::memset(table, 0, sizeof(*table));
  table->pFile = file;
  table->nFileSize = size;
  std::memcpy(table->apBlocks, apBlocks, sizeof(apBlocks));
  table->tDefault.dwFrames = ANIMDATA_DEFAULT_FRAMES;
  table->tDefault.dwSpeed = ANIMDATA_DEFAULT_SPEED;
  return table;
}

AnimDataTable* DataTablesLoadAnimData(HKARCHIVE archive) {
  u32 size = 0;
  u8* file = static_cast<u8*>(ArchiveLoadFile(archive, ANIMDATA_PATH, &size));
  if (!file) {
    DataTablesFatalText(__LINE__, "Animation data %s: the file cannot be read", ANIMDATA_PATH);
  }
  i32 block = -1;
  char why[128];
  AnimDataTable* table = AnimDataBuild(file, size, &block, why, sizeof(why));
  if (!table) {
    DataTablesFatalText(__LINE__, "Animation data %s, block %d: %s", ANIMDATA_PATH, block, why);
  }
  return table;
}

// The block pointers lead into pFile, so records handed out earlier die with it.
void DataTablesFreeAnimData(AnimDataTable* table) {
  if (!table) return;
  if (table->pFile) MEM_FREE(table->pFile);
  MEM_FREE(table);
}

void DataTablesLoadAnimDataStep(HKARCHIVE archive) { sgtDataTables.pAnimData = DataTablesLoadAnimData(archive); }

void DataTablesFreeAnimDataStep() {
  DataTablesFreeAnimData(sgtDataTables.pAnimData);
  sgtDataTables.pAnimData = nullptr;
}

AnimDataRecord* AnimDataFind(char* name) { return Find(sgtDataTables.pAnimData, name); }

const AnimDataRecord* DataTablesGetUnitAnimInfo(const Unit* unit, i32 unitClass, i32 mode, u32 unitType,
                                                void* inventory) {
  AnimDataTable* table = sgtDataTables.pAnimData;
  if (!table) ERROR_HALT(__LINE__);
  char name[9];
  UnitAnimName(unit, unitClass, mode, unitType, inventory, name);
  // An empty name skips the search, and the result is never null.
  const AnimDataRecord* r = name[0] ? Find(table, name) : nullptr;
  return r ? r : &table->tDefault;
}

BOOL DataTablesGetAnimInfoByName(char* name, u32* frames, u32* speed, u32* firstEvent) {
  AnimDataTable* table = sgtDataTables.pAnimData;
  if (!table) ERROR_HALT(__LINE__);
  const AnimDataRecord* r = Find(table, name);
  if (!r) {
    *frames = table->tDefault.dwFrames;
    *speed = table->tDefault.dwSpeed;
    *firstEvent = ANIMDATA_DEFAULT_FRAMES;
    return 0;
  }
  *frames = r->dwFrames;
  *speed = r->dwSpeed;
  // Event marks exist for 144 frames only, so longer animations are scanned that far. Without a
  // mark the first event equals this limit: 20 for 20 frames, 144 for 200.
  const u32 limit = r->dwFrames < static_cast<u32>(ANIMDATA_EVENT_FRAMES) ? r->dwFrames : ANIMDATA_EVENT_FRAMES;
  u32 f = 0;
  while (f < limit && !r->abEvents[f]) ++f;
  *firstEvent = f;
  return 1;
}

void DataTablesUnitAnimInfoDebugSet(const Unit* unit, u32 speed) {
  AnimDataTable* table = sgtDataTables.pAnimData;
  if (!unit || !table) return;
  char name[9];
  UnitAnimName(unit, unit->dwClassId, static_cast<i32>(unit->dwMode), unit->eType, unit->pInventory, name);
  AnimDataRecord* r = name[0] ? Find(table, name) : nullptr;
  // Changes the shared record in memory, so all units using this animation see the new speed until
  // the table is reloaded. The default record is left alone when no name matches.
  if (r) r->dwSpeed = speed;
}
