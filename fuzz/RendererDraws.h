// What the renderers' texture fuzz targets draw: any bytes as a cel file or
// a tile file through every image and tile slot, flat and projected, at
// places around the screen's edges.
#pragma once

#include <cstdint>
#include <vector>

#include "Tessel/KBytes.h"
#include "media/VqCMPCel.h"
#include "media/VqCMPColor.h"
#include "media/VqCMPTile.h"
#include "media/VqGfx.h"

namespace fuzzdraw {

// Colour tables of any content and the settings the targets draw under
// (perspective possible, blended shadows).
struct Setup {
  FrontDisplaySettings settings{};
  SoftwareBlitCallbacks callbacks{};
  // Three tables of 65536 bytes come first, then room for 69 of 256 bytes, so COLOR_TABLE_COUNT
  // may be at most 72 before this size has to grow. The entries of tables point into this buffer:
  // don't resize it, and don't copy a Setup, as the copy would still point at the original's
  // bytes.
  std::vector<u8> bytes = std::vector<u8>(3 * 65536 + 69 * 256);
  const u8* tables[COLOR_TABLE_COUNT] = {};
  Setup() {
    // 13 * 256 is a multiple of 256, so without the i >> 8 term every 256-byte row would be the
    // same; with it, byte 0 is 0 and byte 256 is 1.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 13 + (i >> 8));
    for (u32 t = 0; t < 3; ++t) tables[t] = bytes.data() + t * 65536;
    for (u32 t = 3; t < COLOR_TABLE_COUNT; ++t) tables[t] = bytes.data() + 3 * 65536 + (t - 3) * 256;
    settings.perspectiveCapable = 1;
    settings.blendedShadows = 1;
  }
};

inline const i32 kPlaces[][2] = {{0, 0}, {-31, 470}, {600, 200}, {320, 900}, {639, 479}, {-300, -20}};

inline void DrawCel(RendererInterface* r, CelFile* cel, const std::vector<u8>& bytes) {
  const u32 dirs = VqCMPCelFileGetDirections(cel), frames = VqCMPCelFileGetFramesPerDir(cel);
  u8 remap[256];
  // The file's own bytes repeat to fill the map, so bytes must not be empty.
  for (int i = 0; i < 256; ++i) remap[i] = static_cast<u8>(bytes[i % bytes.size()]);
  // The caps bound the work at 32 frames, each drawn 14 times at each of the 6 places.
  for (u32 d = 0; d < dirs && d < 8; ++d)
    for (u32 f = 0; f < frames && f < 4; ++f) {
      CelContext c{};
      c.hCel = cel;
      // Spreads the file's directions over the game's by whole division; a file with more
      // directions than the game has gets step 0 and draws direction 0 each time.
      c.nDirection = d * (CELFILE_NUMGAMEDIRECTIONS / (dirs ? dirs : 1));
      c.nFrame = f;
      for (const auto& p : kPlaces) {
        for (u32 blend = 0; blend < 8; ++blend) r->DrawImage(&c, p[0], p[1], 0xFFFFFF80u, blend, blend & 1 ? remap : nullptr);
        r->DrawImageRecolored(&c, p[0], p[1], 0xFFFFFFFFu, 5, f % 13);
        r->DrawImageRows(&c, p[0], p[1], static_cast<i32>(f), 3, 5);
        r->DrawShadow(&c, p[0], p[1]);
        r->DrawImageOutline(&c, p[0], p[1], 9);
        const GfxClipRect clip{p[0] - 10, p[0] + 20, p[1] - 30, p[1] + 5};
        r->DrawImageClipped(&c, p[0], p[1], &clip, 2);
        r->DrawImagePerspective(&c, p[0] << 12, p[1] << 12, 0xFFFFFFFFu, 5, f % 3, nullptr);
      }
    }
}

inline void DrawTiles(RendererInterface* r, TileFile* file, const u8* data, size_t size) {
  u8 grid[36 * 12];
  // Taken from the caller's bytes, not the parsed copy; size must not be 0.
  for (size_t i = 0; i < sizeof(grid); ++i) grid[i] = data[i % size];
  const u32 lights[6] = {0xFFFFFFFFu, 0x80808080u, 0xFFFFFF10u, 0, 0xFF00FF40u, 0xFFFFFFFFu};
  for (u32 t = 0; t < file->count; ++t) {
    TileHandle* tile = &file->tiles[t];
    for (const auto& p : kPlaces) {
      for (u32 shift = 0; shift < 3; ++shift) {
        r->DrawTile(tile, p[0], p[1], lights, shift);
        r->DrawTileAlpha(tile, p[0], p[1], lights, shift, 0x80);
        r->DrawTileBlended(tile, p[0], p[1], 100, shift);
      }
      r->DrawFloorBlock(tile, grid, p[0], p[1], 0, 0, 0xFF, 0, t & 1);
    }
  }
}

// Both ways of drawing (the settings' perspective and light quality) of the
// bytes, inside one scene.
inline void DrawBytes(RendererInterface* r, FrontDisplaySettings* settings, const uint8_t* data, size_t size) {
  // Kept unchanged, so that both passes parse the same bytes, each in a copy of its own that
  // outlives the cel or tile file made from it.
  std::vector<u8> image(data, data + size);
  r->BeginScene(0, 0, 0, 0);
  for (u32 perspective = 0; perspective < 2; ++perspective) {
    settings->perspectiveOn = perspective;
    settings->lightQuality = perspective;
    r->PerspectiveSetCenter(320 << 12, 240 << 12);
    if (VqCMPCelFileValidate(image.data(), static_cast<u32>(size), "fuzz")) {
      std::vector<u8> copy = image;
      CelFile* cel = nullptr;
      VqCMPCelFileCreate(copy.data(), static_cast<u32>(copy.size()), &cel, __FILE__, __LINE__, -1);
      // 24-bit frames have a draw of their own that no image slot takes.
      if (!(cel->flags & CEL_FLAG_RAW24)) DrawCel(r, cel, copy);
      VqCMPCelFileFree(cel);
      continue;
    }
    std::vector<u8> copy = image;
    TileFile* file = nullptr;
    char why[200];
    if (!VqCMPTileFileParseWhole(copy.data(), static_cast<u32>(size), &file, "fuzz", why, sizeof(why))) {
      if (!VqCMPTileFileParse(copy.data(), static_cast<u32>(size), &file, "fuzz", why, sizeof(why))) continue;
      for (u32 t = 0; t < file->count; ++t) {
        const u8* rec = file->tiles[t].record;
        // Held in 64 bits so the sum can't wrap: 0xFFFFFFFF + 1 stays above size instead of
        // becoming 0.
        const u64 at = KLoad32(rec + TILE_AREA_OFFSET), length = KLoad32(rec + TILE_AREA_LENGTH);
        // A tile whose area runs past the bytes, or that counts no blocks, is not relocated but is
        // still drawn.
        if (at + length <= size && KLoad32(rec + TILE_BLOCK_COUNT))
          VqCMPTileRelocateBlocks(&file->tiles[t], copy.data() + at, static_cast<u32>(length));
      }
    }
    DrawTiles(r, file, data, size);
    VqCMPTileFileFree(file, 0);
  }
  // The loop is left only by running out, so the scene is closed even when neither format takes
  // the bytes.
  r->EndScene();
  r->FlushTextureCaches();
}

}  // namespace fuzzdraw
