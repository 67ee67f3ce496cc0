// The sound requests a test's code makes: the instance system running over a
// sound table in which every row up to a count sounds (no files, no
// channels), so that requests are kept and can be read back.
#pragma once

#include <cstring>
#include <string>

#include "Corbel/Src/MemPool.h"
#include "VqClient/Sound/SoundHdr.h"
#include "VqClient/Sound/SoundInstance.h"
#include "VqClient/Sound/SoundPlay.h"

namespace soundrequests {

inline void* Block(const std::string& text) {
  void* block = MEM_ALLOC(static_cast<u32>(text.size()) + 16);
  std::memcpy(block, text.data(), text.size() + 1);
  return block;
}

// Rows 1..rows with volume 255.
inline void Start(i32 rows) {
  std::string sounds = "Sound\tFilename\tVolume\tBlock 1\tBlock 2\tBlock 3\r\n\t\t0\t-1\t-1\t-1\r\n";
  for (i32 r = 1; r <= rows; ++r) sounds += "r" + std::to_string(r) + "\tr.wav\t255\t-1\t-1\t-1\r\n";
  const std::string environs = "Song\r\n0\r\n";
  SoundTablesLoadFrom(Block(sounds), static_cast<u32>(sounds.size()), Block(environs),
                      static_cast<u32>(environs.size()));
  SoundInstancesInit();
}

inline void Stop() {
  SoundInstancesFree();
  SoundTablesFree();
}

// The row of the latest request (0: none).
inline i32 Last() {
  const SoundInstance* latest = nullptr;
  const SoundInstance* pool = SoundInstancePool();
  for (u32 i = 0; i < SOUND_INSTANCE_POOL; ++i)
    if (pool[i].inUse && (!latest || pool[i].handle > latest->handle)) latest = &pool[i];
  return latest ? latest->sound : 0;
}

}  // namespace soundrequests
