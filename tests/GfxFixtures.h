// Fixtures of the hardware renderers' tests: a cel of one frame and a tile
// of blocks built in memory, each released as the codec releases its own.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

#include "Tessel/KBytes.h"
#include "kit/CelWriter.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPTile.h"

namespace vqtest {

// A cel of one frame of w x h pixels of colour 7.
struct GfxCel {
  std::vector<u8> bytes;
  CelFile* file = nullptr;
  CelContext context{};
  GfxCel(u32 w, u32 h, i32 ox = 0, i32 oy = 0) {
    vqdata::CelFrameImage f;
    f.width = w;
    f.height = h;
    f.offsetX = ox;
    f.offsetY = oy;
    f.pixels.assign(static_cast<size_t>(w) * h, 7);
    bytes = vqdata::BuildCelFromFrames({f});
    VqCMPCelFileCreate(bytes.data(), static_cast<u32>(bytes.size()), &file, __FILE__, __LINE__, -1);
    context.hCel = file;
  }
  ~GfxCel() { VqCMPCelFileFree(file); }
  GfxCel(const GfxCel&) = delete;
};

// A tile of blocks at the (x, y) given with the format word; walls of 32 rows
// of `pixel`, floors as diamonds of `pixel`, unless `data` gives the bytes.
struct GfxTile {
  std::vector<u8> record = std::vector<u8>(TILE_RECORD_SIZE, 0);
  std::vector<u8> area;
  TileHandle handle{};
  GfxTile(std::vector<std::pair<i16, i16>> at, u32 type, u16 format, u8 pixel = 5, std::vector<u8> data = {}) {
    if (data.empty()) {
      if (!(format & BLOCK_FORMAT_WALL)) {
        data.assign(TILE_DIAMOND_SIZE, pixel);
      } else {
        for (int row = 0; row < 32; ++row) {
          data.insert(data.end(), {0, 32});
          data.insert(data.end(), 32, pixel);
          data.insert(data.end(), {0, 0});
        }
      }
    }
    const u32 n = static_cast<u32>(at.size());
    area.assign(n * TILE_BLOCK_SIZE + n * data.size(), 0);
    for (u32 i = 0; i < n; ++i) {
      u8* b = area.data() + i * TILE_BLOCK_SIZE;
      KStore16(b + BLOCK_X, static_cast<u16>(at[i].first));
      KStore16(b + BLOCK_Y, static_cast<u16>(at[i].second));
      KStore16(b + BLOCK_FORMAT, format);
      KStore16(b + BLOCK_LENGTH, static_cast<u16>(data.size()));
      KStore32(b + BLOCK_DATA, n * TILE_BLOCK_SIZE + i * static_cast<u32>(data.size()));
      std::memcpy(area.data() + n * TILE_BLOCK_SIZE + i * data.size(), data.data(), data.size());
    }
    KStore32(record.data() + TILE_DIRECTION, type);
    KStore32(record.data() + TILE_BLOCK_COUNT, n);
    handle.record = record.data();
    handle.area = area.data();
    handle.areaLength = static_cast<u32>(area.size());
  }
  // As the codec does before it frees a tile.
  ~GfxTile() {
    if (VqCMPGetTileReleaseCallback()) VqCMPGetTileReleaseCallback()(&handle);
  }
  GfxTile(const GfxTile&) = delete;
  // Wall blocks at the 32-pixel columns given, on the base line.
  static std::vector<std::pair<i16, i16>> Columns(std::vector<i16> columns, i16 y = -32) {
    std::vector<std::pair<i16, i16>> at;
    for (i16 c : columns) at.emplace_back(static_cast<i16>(c * 32), y);
    return at;
  }
  static constexpr u16 kWall = BLOCK_FORMAT_8BIT | BLOCK_FORMAT_WALL;
  i16 FloorIndex() const { return static_cast<i16>(KLoad16(record.data() + TILE_CACHE_INDEX)); }
  i16 BlockIndex(u32 i) const {
    return static_cast<i16>(KLoad16(area.data() + i * TILE_BLOCK_SIZE + BLOCK_CACHE_INDEX));
  }
};

}  // namespace vqtest
