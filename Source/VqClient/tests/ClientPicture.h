// A one-colour picture of the kit's cel writer, as the codec keeps it, for
// the units the tests give a picture.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/MemPool.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"

// width x height pixels in `directions` directions of one frame, standing
// offset from the drawing point; null when the writer refuses the source.
// Freed with VqCMPCelFileFree.
inline CelFile* MakeClientPicture(u32 width, u32 height, u32 directions = 1, i32 offsetX = 0, i32 offsetY = 0) {
  vqdata::CelSource source;
  std::string error;
  const std::string text = "size " + std::to_string(width) + " " + std::to_string(height) + "\ndirections " +
                           std::to_string(directions) + "\nframes 1\nhotspot " + std::to_string(offsetX) + " " +
                           std::to_string(offsetY) + "\nshape fill 9\n";
  if (!vqdata::ParseCelSource(text, &source, &error)) return nullptr;
  const std::vector<u8> bytes = vqdata::BuildCel(source);
  u8* image = static_cast<u8*>(MEM_ALLOC(static_cast<u32>(bytes.size())));
  std::memcpy(image, bytes.data(), bytes.size());
  CelFile* cel = nullptr;
  VqCMPCelFileCreate(image, static_cast<u32>(bytes.size()), &cel, __FILE__, __LINE__, -1);
  return cel;
}
