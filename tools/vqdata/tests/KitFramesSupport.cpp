/*
 * Turns an animation file or a cel file into a flat list of byte strings, direction by direction,
 * so a test can compare the two index by index. One path decodes all directions into a single
 * buffer and walks it; the other reads the frame table the cel reader builds. Both copy the bytes
 * out before they free the source.
 */
#include "KitFrames.h"

#include <gtest/gtest.h>

#include "Corbel/Src/MemPool.h"
#include "Tessel/KBytes.h"
#include "media/GfxHash.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPVcc.h"

namespace kitframes {

std::vector<std::string> AnimationFrames(const std::vector<u8>& file, const char* name) {
  SpriteHeader h{};
  std::vector<std::string> frames;
  EXPECT_EQ(VqCMPParseVccHeader(file.data(), static_cast<u32>(file.size()), static_cast<u32>(file.size()), &h), 1u)
      << name;
  // A failed EXPECT does not return, so a header still zeroed stops here.
  if (!h.directions) return frames;
  i32 offsets[SPRITE_MAX_DIRECTIONS + 1] = {};
  u32 total = 0;
  auto* out = static_cast<u8*>(VqCMPDecodeSprite(file.data() + h.offsets[0], nullptr,
                                                 static_cast<u32>(file.size() - h.offsets[0]), &h, offsets, 0,
                                                 h.directions, &total, name));
  if (!out) return frames;
  for (u32 d = 0; d < h.directions; ++d) {
    u64 at = static_cast<u32>(offsets[d]);
    for (u32 f = 0; f < h.framesPerDir; ++f) {
      // The header's last four bytes hold the run length: 100 gives a 132-byte string, and the
      // next frame starts after the trailer, which is left out.
      const u64 size = CEL_FRAME_HEADER_SIZE + KLoad32(out + at + 28);
      frames.emplace_back(reinterpret_cast<const char*>(out + at), size);
      at += size + CEL_FRAME_TRAILER;
    }
  }
  MEM_FREE(out);
  return frames;
}

std::vector<std::string> CelFrames(std::vector<u8> image) {
  CelFile* cel = nullptr;
  VqCMPCelFileCreate(image.data(), static_cast<u32>(image.size()), &cel, __FILE__, __LINE__, -1);
  std::vector<std::string> frames;
  for (u32 i = 0; i < cel->directions * cel->framesPerDir; ++i) {
    const CelFrame* f = cel->frames[i];
    frames.push_back(std::string(reinterpret_cast<const char*>(f->header), CEL_FRAME_HEADER_SIZE) +
                     std::string(reinterpret_cast<const char*>(f->pixels), VqCMPCelGetLength(f)));
  }
  VqCMPCelFileFree(cel);
  return frames;
}

}  // namespace kitframes
