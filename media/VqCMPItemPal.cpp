/*
 * Reads eight colour-map files into fixed memory slots and hands out pointers to single 256-byte
 * maps. The loader fills slots 1-8 and then raises a flag; VqCMPGetItemColorMap gives null until
 * that flag is set, while VqCMPGetItemPaletteTransform does not look at it.
 */
#include "media/VqCMPItemPal.h"

#include <atomic>
#include <cstdio>

#include "Source/Corbel/Src/ErrorManager.h"
#include "Source/Corbel/Src/FileSystem.h"
#include "Source/Corbel/Src/LogManager.h"
#include "Source/Corbel/Src/Support.h"

namespace {

u8 gSlots[ITEM_PALETTE_SLOTS][ITEM_PALETTE_FILE_SIZE];
u32 gAct = 0;
// Set once every slot is read; the game's threads read the maps after.
std::atomic<bool> gLoaded{false};

// The position fixes the transform number: entry i goes into slot i + 1, so "gold" is transform 3.
const char* const kNames[] = {"grey", "grey2", "gold", "brown", "greybrown", "invgrey", "invgrey2", "invgreybrown"};

}  // namespace

void VqCMPLoadItemPalettes() {
  for (u32 i = 0; i < 8; ++i) VqCMPLoadItemPalette(kNames[i], i + 1);
  // Stored last, so a thread that sees the flag also sees the finished maps.
  gLoaded.store(true);
}

const u8* VqCMPGetItemColorMap(i32 table, i32 colour) {
  // Negative values are refused before the casts would turn them into large unsigned numbers.
  if (!gLoaded.load() || table < 0 || colour < 0) return nullptr;
  return GfxGetColorMap(static_cast<u32>(table), static_cast<u32>(colour));
}

void VqCMPLoadItemPalette(const char* name, u32 slot) {
  if (!name || slot == 0 || slot >= ITEM_PALETTE_SLOTS) ERROR_HALT(__LINE__);
  char path[260];
  const int n = std::snprintf(path, sizeof(path), "Data\\Global\\Items\\Palette\\%s.dat", name);
  if (n < 0 || n >= static_cast<int>(sizeof(path))) ERROR_HALT(__LINE__);
  HKFILE file = nullptr;
  // A short file is as unusable as a missing one.
  if (!ArchiveOpenFile(nullptr, path, &file, 1) || !file) {
    LogPrintf("Item palette %s cannot be opened", path);
    ERROR_HALT(__LINE__);
  }
  const u32 size = FileGetSize(file, nullptr);
  // 0xFFFFFFFF would pass the minimum test, so it is refused separately.
  if (size < ITEM_PALETTE_FILE_SIZE || size == 0xFFFFFFFFu) {
    LogPrintf("Item palette %s is shorter than %u bytes", path, ITEM_PALETTE_FILE_SIZE);
    ArchiveCloseFile(nullptr, file);
    ERROR_HALT(__LINE__);
  }
  ArchiveReadFileData(nullptr, file, gSlots[slot], ITEM_PALETTE_FILE_SIZE);
  ArchiveCloseFile(nullptr, file);
}

const u8* VqCMPGetItemPaletteTransform(u32 transform, u32 colorIndex) {
  // Slots 3 and 4 are loaded, yet their maps are not given out.
  const bool handed = transform == 1 || transform == 2 || (transform >= 5 && transform <= 8);
  if (!handed || colorIndex >= ITEM_PALETTE_MAPS) return nullptr;
  // The last map, 20, starts at 5120 and ends exactly at the slot's 5376 bytes.
  return gSlots[transform] + colorIndex * 256;
}

void VqCMPSetItemPaletteAct(u32 act) { gAct = act; }
u32 VqCMPGetItemPaletteAct() { return gAct; }
