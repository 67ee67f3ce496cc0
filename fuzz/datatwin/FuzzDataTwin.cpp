// Takes any bytes as the compiled twin of one of the loaded tables (the first
// byte picks the table): the twin must be refused by the loader's checks or be
// read within its records, never beyond them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "VqCommon/DATATBLS/CodeLists.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/DifficultyLevels.h"
#include "fuzz/FuzzRoot.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

volatile u32 gSink;

enum Kind { KIND_CODES, KIND_NAMES, KIND_PETTYPE, KIND_DIFFICULTY, KIND_COUNT };
const u32 kRecordSize[KIND_COUNT] = {4, 2, sizeof(PetTypeRecord), sizeof(DifficultyLevelsRecord)};

void UseRecords(Kind kind, void* records, i32 rows) {
  DataTables& t = sgtDataTables;
  char why[160];
  switch (kind) {
    case KIND_CODES:
      t.ptCompCode = static_cast<u32*>(records);
      t.nNumCompCode = rows;
      for (i32 i = -2; i < rows + 2; ++i) {
        u32 code = DataTablesGetCompCode(i);
        if (i < 0 || i >= rows) Check(code == 0);
        gSink = gSink + code;
      }
      break;
    case KIND_NAMES:
      for (i32 i = 0; i < rows; ++i) gSink = gSink + static_cast<u16*>(records)[i];
      break;
    case KIND_PETTYPE: {
      i32 bad = -1;
      if (!DataTablesCheckPetTypes(static_cast<PetTypeRecord*>(records), rows, &bad, why, sizeof(why))) {
        Check(why[0] != 0 && bad >= -1 && bad < rows);
        break;
      }
      t.ptPetType = static_cast<PetTypeRecord*>(records);
      t.nNumPetType = rows;
      for (i32 r = 0; r < rows; ++r) {
        const PetTypeRecord& p = t.ptPetType[r];
        Check(p.dwPetType < static_cast<u32>(rows));
        for (i32 s = 0; s < p.nNumPetSkills; ++s) gSink = gSink + p.awPetSkills[s];
        // Accepted icons end inside their fields.
        Check(std::strlen(p.szBaseIcon) < sizeof(p.szBaseIcon) && std::strlen(p.szMIcon1) < sizeof(p.szMIcon1) &&
              std::strlen(p.szMIcon4) < sizeof(p.szMIcon4));
      }
      break;
    }
    case KIND_DIFFICULTY:
      if (!DataTablesCheckDifficultyLevels(rows, why, sizeof(why))) {
        Check(rows != NUM_DIFFICULTY_LEVELS && why[0] != 0);
        break;
      }
      t.ptDifficultyLevels = static_cast<DifficultyLevelsRecord*>(records);
      t.nNumDifficultyLevels = rows;
      for (i32 d = -1; d <= 7; ++d) gSink = gSink + DataTablesGetDifficultyLevelsRecord(d)->nGambleUltra;
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  Kind kind = static_cast<Kind>(data[0] % KIND_COUNT);
  u32 twinSize = static_cast<u32>(size - 1);
  // The twin in a pool block of exactly its size, as a file read leaves it.
  u8* twin = static_cast<u8*>(MEM_ALLOC(twinSize ? twinSize : 1));
  if (twinSize) std::memcpy(twin, data + 1, twinSize);
  i32 rows = -1;
  char why[160] = "";
  if (DataTablesCheckTwin(twin, twinSize, kRecordSize[kind], &rows, why, sizeof(why))) {
    Check(rows >= 0 && 4 + static_cast<u64>(rows) * kRecordSize[kind] <= twinSize);
    UseRecords(kind, twin + 4, rows);
  } else {
    Check(rows == 0 && why[0] != 0);
  }
  sgtDataTables = DataTables{};
  MEM_FREE(twin);
  return 0;
}
