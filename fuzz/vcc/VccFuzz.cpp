// Any bytes as an animation file: its header read from the file as the sprite
// cache reads it (and alike from memory), then every direction decoded on its
// own and all of them at once. A decode that succeeds hands out frames that
// pass the cel frame checks, back to back, filling exactly the size it says;
// the sanitizers catch any access outside the bytes, the storage or the block.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Platform/PlatPath.h"
#include "Tessel/KBytes.h"
#include "Tessel/KFile.h"
#include "fuzz/FuzzRoot.h"
#include "media/GfxHash.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPVcc.h"

namespace {

// The frames of directions first .. first + count - 1 in a decoded block.
void CheckFrames(const u8* out, u32 total, const SpriteHeader& h, const i32* offsets, u32 first, u32 count) {
  u64 at = 0;
  for (u32 d = first; d < first + count; ++d) {
    FuzzCheck(offsets[d] >= 0 && static_cast<u64>(offsets[d]) == at);
    for (u32 f = 0; f < h.framesPerDir; ++f) {
      FuzzCheck(at + CEL_FRAME_HEADER_SIZE <= total);
      const u8* frame = out + at;
      FuzzCheck(VqCMPCelFrameFault(frame, total - at, 0) == nullptr);
      FuzzCheck(KLoad32(frame + 20) == 0 && KLoad32(frame + 24) == 0);
      at += CEL_FRAME_HEADER_SIZE + static_cast<u64>(KLoad32(frame + 28)) + CEL_FRAME_TRAILER;
    }
  }
  FuzzCheck(at == total);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FileSystemStart(1, 0);
  KFileSetBasePath((PlatHostToGamePath(FuzzRoot()) + "\\").c_str());
  VqCMPVccStartup();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const std::string path = FuzzRoot() + "/input.vcc";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  const bool written = std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) return 0;  // a full disk is no find
  SpriteHeader h{};
  const u32 read = VqCMPReadVccHeader("input.vcc", &h);
  SpriteHeader m{};
  FuzzCheck(VqCMPParseVccHeader(data, static_cast<u32>(size), static_cast<u32>(size), &m) == read);
  if (!read) return 0;
  FuzzCheck(std::memcmp(h.offsets, m.offsets, sizeof(h.offsets)) == 0 && h.directions == m.directions);
  FuzzCheck(h.directions >= 1 && h.directions <= SPRITE_MAX_DIRECTIONS && h.offsets[h.directions] == size);
  for (u32 first = 0; first <= h.directions; ++first) {
    const u32 count = first < h.directions ? 1 : h.directions;  // each alone, then all
    const u32 from = first < h.directions ? first : 0;
    i32 offsets[SPRITE_MAX_DIRECTIONS + 1];
    u32 total = 7;
    auto* out = static_cast<u8*>(VqCMPDecodeSprite(data + h.offsets[from], nullptr,
                                                   static_cast<u32>(size - h.offsets[from]), &h, offsets, from, count,
                                                   &total, "fuzz"));
    if (!out) {
      FuzzCheck(total == 0);
      continue;
    }
    for (u32 d = from; d < from + count; ++d) offsets[d] -= offsets[from];
    CheckFrames(out, total, h, offsets, from, count);
    MEM_FREE(out);
  }
  return 0;
}
