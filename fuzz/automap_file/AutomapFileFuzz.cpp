// Bytes as a character's automap index and slot file in the save folder, then
// the game's road: load a layer, add cells, save it by leaving, load it again.
// The layouts are also run on the bytes alone: a load that cut the chain
// loads cleanly the next time, an appended block comes back whole at the end
// of its chain, and nothing is read or written past the bytes.
//
// Input: a byte of general-sheet frames (times 4), a byte of town-sheet
// frames, a layer byte, a byte count of the index (at most 64), the index,
// then the slot file.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/Automap.h"
#include "VqClient/UI/AutomapFile.h"
#include "fuzz/FuzzRoot.h"

namespace {

StartOptions gOptions;
std::string gIndexPath, gSlotPath;

struct Count {
  u32 cells = 0;
  i32 lastFrame = -1;
};
void Counted(i32, const AutomapFileCell& cell, void* context) {
  auto* c = static_cast<Count*>(context);
  ++c->cells;
  c->lastFrame = cell.frame;
}

void CheckLayouts(std::vector<u8> file, u32 layer, const AutomapSheetFrames& sheets) {
  Count first;
  const bool cut = AutomapSlotLoad(&file, layer, 7, sheets, Counted, &first);
  Count second;
  if (AutomapSlotLoad(&file, layer, 7, sheets, Counted, &second)) std::abort();
  if (cut && second.cells > first.cells) std::abort();
  if (!cut && second.cells != first.cells) std::abort();
  AutomapBlockCells cells;
  cells.trees[0].push_back(AutomapFileCell{0, 1, 2});
  const size_t before = file.size() < AUTOMAP_LAYER_TABLE_SIZE ? AUTOMAP_LAYER_TABLE_SIZE : file.size();
  if (!AutomapSlotAppend(&file, layer, 0, 7, cells)) {
    if (layer < AUTOMAP_FILE_LAYERS && before + 38 <= 0xFFFFFFFFull) std::abort();
    return;
  }
  if (file.size() != before + AUTOMAP_BLOCK_HEADER_SIZE + AUTOMAP_FILE_CELL_SIZE) std::abort();
  Count third;
  if (sheets.frames[0] > 0) {
    AutomapSlotLoad(&file, layer, 7, sheets, Counted, &third);
    if (third.lastFrame != 0 || third.cells != second.cells + 1) std::abort();
  }
}

void Write(const std::string& path, const u8* data, size_t size) {
  if (!PlatFileWriteAtomic(path.c_str(), data, size)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzRoot();
  std::memset(&gOptions, 0, sizeof(gOptions));
  std::strcpy(gOptions.name, "Hero");
  ClientSetStartOptions(&gOptions);
  ClientGameInit();  // the seed pair lives with the game
  char save[PLAT_MAX_PATH] = {};
  if (!SysGetSavePath(save, sizeof(save))) std::abort();
  gIndexPath = PlatPathToHost((std::string(save) + "Hero.map").c_str());
  gSlotPath = PlatPathToHost((std::string(save) + "Hero.ma0").c_str());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4 || size > 65536) return 0;
  const AutomapSheetFrames sheets{{data[0] * 4, data[1], data[1], data[1]}};
  const u32 layer = data[2] % 104;  // a few past the table too
  const size_t indexSize = std::min<size_t>(data[3] % 65, size - 4);
  const u8* index = data + 4;
  const u8* slot = index + indexSize;
  const size_t slotSize = size - 4 - indexSize;

  CheckLayouts(std::vector<u8>(slot, slot + slotSize), layer, sheets);

  // The files: the game is the index's first one when it names one, so the
  // slot file is the one read.
  u32 seed1 = 1;
  if (indexSize >= 12) std::memcpy(&seed1, index + 8, 4);
  ClientSetActSeeds(seed1, 7);
  Write(gIndexPath, index, indexSize);
  Write(gSlotPath, slot, slotSize);
  AutomapFileSetSheetFrames(sheets);
  AutomapCellsInit();
  AutomapSetLevel(layer);
  AutomapAddCell(0, 3, 4, AUTOMAP_TREE_FLOORS, 0);
  AutomapAddCell(1, 3, 4, AUTOMAP_TREE_TOWN, 0);
  AutomapSetLevel(layer + 1);  // saves
  AutomapSetLevel(layer);      // loads what was saved
  AutomapCellsShutdown();
  // Layers from 100 on are never saved, so only a lower one must leave a whole index.
  std::vector<u8> after;
  if (layer < 100 && (!PlatFileReadAll(gIndexPath.c_str(), &after) || after.size() < AUTOMAP_INDEX_SIZE)) std::abort();
  PlatDeleteFile(gSlotPath.c_str());
  for (int s = 1; s < 4; ++s) {
    const std::string other = gSlotPath.substr(0, gSlotPath.size() - 1) + std::to_string(s);
    if (PlatFileExists(other.c_str())) PlatDeleteFile(other.c_str());
  }
  return 0;
}
