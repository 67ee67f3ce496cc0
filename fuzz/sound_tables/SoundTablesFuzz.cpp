// Bytes as the client's two sound tables, then every row's variant picks, its
// path, its distances and group references up and down: nothing halts or
// leaks, picks stay inside their group, paths fit their buffer.
//
// Input: sounds.txt, a NUL byte, soundenviron.txt (the whole input is the
// first table when it has no NUL).
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Corbel/Src/MemPool.h"
#include "VqClient/Sound/SoundCache.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzRoot.h"

namespace {

Unit gPlayer{};

// A text as the archive reader hands it: its own block, zeroed spare bytes.
void* Text(const uint8_t* data, size_t size) {
  void* block = MEM_ALLOC(static_cast<u32>(size) + 800);
  std::memset(block, 0, size + 800);
  if (size) std::memcpy(block, data, size);
  return block;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  const uint8_t* split = size ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
  const size_t first = split ? static_cast<size_t>(split - data) : size;
  const size_t second = split ? size - first - 1 : 0;
  SoundTablesLoadFrom(Text(data, first), static_cast<u32>(first), split ? Text(split + 1, second) : nullptr,
                      static_cast<u32>(second));
  SeedInit(&gPlayer.tSeed, static_cast<u32>(size));
  SetPlayerUnit(&gPlayer);
  const i32 count = SoundGetCount();
  for (i32 row = 0; row < count && row < 3000; ++row) {
    const i32 base = SoundGetGroupBase(row), n = SoundGetGroupSize(row);
    Check(row == 0 || (base >= 1 && base <= row && n >= 1 && row + n <= count));
    for (int pick = 0; pick < 4; ++pick) {
      const i32 chosen = SoundPickVariant(row);
      Check(chosen >= row && chosen < row + (n > 1 ? n : 1));
      SoundRecordChoice(row, chosen);
    }
    char path[SOUND_PATH_SIZE];
    if (SoundBuildPath(row, path)) Check(std::strlen(path) < SOUND_PATH_SIZE);
    Check(SoundGetMinDistance(row) <= SoundGetMaxDistance(row));
    SoundGroupAddRef(row, 1);
  }
  for (i32 row = count - 1; row >= 0 && row < 3000; --row) SoundGroupAddRef(row, -1);
  for (i32 row = 0; row < count && row < 3000; ++row) SoundGroupClearRef(row);
  if (SoundGetFirstSong() <= SoundGetLastSong()) Check(SoundGetSongPositions() != nullptr);
  for (i32 i = 0; i < SoundGetEnvironCount(); ++i) Check(SoundGetEnvironEntry(i) != nullptr);
  SetPlayerUnit(nullptr);
  SoundTablesFree();
  return 0;
}
