// The automap file (see AutomapFile.h).
#include "VqClient/UI/AutomapFile.h"

#include <cstring>
#include <set>

#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/LogManager.h"
#include "Corbel/Src/StartOptions.h"
#include "Platform/PlatFile.h"
#include "Platform/PlatPath.h"
#include "VqClient/CORE/ClientModule.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/UI/Automap.h"

namespace {

// Keeps each character's explored cells on disk, in an index file and up to four slot files. The
// index ties a map seed to a slot; a slot file opens with a table of offsets by layer, each
// leading to a chain of blocks of cells. AutomapSaveLevel appends the unsaved cells as a new
// block, and AutomapLoadLevel walks the chain and adds the cells to the current level. Both get
// their path from AutomapOpenFile, which may also recycle a slot. The sheet frame counts held here
// must be set before a load, because they decide which stored cells are valid.
AutomapSheetFrames gSheets = {{0, 0, 0, 0}};

// Reads little-endian whatever the machine: bytes 12 34 00 00 give 0x3412. There is no range
// check, so callers compare with the file size first.
u32 Get32(const std::vector<u8>& b, u64 at) {
  return static_cast<u32>(b[at]) | static_cast<u32>(b[at + 1]) << 8 | static_cast<u32>(b[at + 2]) << 16 |
         static_cast<u32>(b[at + 3]) << 24;
}
// The result is signed, as cell coordinates can be negative: bytes FF FF give -1.
i16 Get16(const std::vector<u8>& b, u64 at) { return static_cast<i16>(b[at] | b[at + 1] << 8); }
// Overwrites four bytes in place and does not grow the vector; Push32 is the one that appends.
void Put32(std::vector<u8>* b, u64 at, u32 v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<u8>(v >> (8 * i));
}
void Push32(std::vector<u8>* b, u32 v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<u8>(v >> (8 * i)));
}
void Push16(std::vector<u8>* b, i16 v) {
  b->push_back(static_cast<u8>(static_cast<u16>(v)));
  b->push_back(static_cast<u8>(static_cast<u16>(v) >> 8));
}

// Cuts the chain before the block: the table entry, or the previous block's
// next offset, becomes 0.
void CutChain(std::vector<u8>* file, u32 layer, u32 previous) {
  if (previous == 0)
    Put32(file, layer * 4, 0);
  else
    Put32(file, previous, 0);
}

// ---- the files ----

bool NameIsPlain(const char* name) {
  if (!name || !*name) return false;
  if (std::strstr(name, "..")) return false;
  for (const char* c = name; *c; ++c)
    if (*c == '\\' || *c == '/' || *c == ':') return false;
  return true;
}

std::string Host(const std::string& gamePath) { return PlatPathToHost(gamePath.c_str()); }

// The game path of the folder the files live in, with its trailing backslash.
std::string ChooseFolder(const StartOptions* options, const std::string& character) {
  char save[PLAT_MAX_PATH] = {};
  if (!SysGetSavePath(save, sizeof(save))) return {};
  std::string folder = save;
  if (options && options->realm[0]) {
    // strnlen bounds the read in case the fixed array is full and has no terminator.
    const std::string realm(options->realm, strnlen(options->realm, sizeof(options->realm)));
    if (NameIsPlain(realm.c_str())) {
      const std::string realmFolder = folder + realm + "\\";
      FileCreateDirectoryTree(realmFolder.c_str());
      const std::string index = Host(realmFolder + character + ".map");
      if (!index.empty()) {
        // The realm folder is used only if the index can be opened for writing there; otherwise
        // the plain save folder serves. An index that is still empty after this test is built anew
        // by AutomapIndexPickSlot.
        if (PlatFile* f = PlatFileOpen(index.c_str(), PLAT_FILE_READ | PLAT_FILE_WRITE | PLAT_FILE_CREATE)) {
          PlatFileClose(f);
          return realmFolder;
        }
      }
    }
  }
  return folder;
}

// Slot 2 of a character named Hero is "Hero.ma2" in the folder.
std::string SlotName(const std::string& folder, const std::string& character, u32 slot) {
  return folder + character + ".ma" + std::to_string(slot);
}


void LoadVisit(i32 tree, const AutomapFileCell& cell, void*) {
  AutomapAddCell(cell.frame, cell.x, cell.y, tree, 1);
}

void CollectNew(const AutomapCell* cell, void* context) {
  if (cell->saved) return;
  static_cast<std::vector<AutomapFileCell>*>(context)->push_back(AutomapFileCell{cell->frame, cell->x, cell->y});
}

}  // namespace

// The index holds the version at 0, the next slot to reuse at 4 and one seed per slot from 8. A
// known seed returns its slot and changes nothing. Otherwise the caller must delete the slots in
// deleteMask and write the index back when rewrite is set.
u32 AutomapIndexPickSlot(std::vector<u8>* index, u32 seed1, bool* rewrite, u32* deleteMask) {
  *rewrite = false;
  *deleteMask = 0;
  if (index->size() >= AUTOMAP_INDEX_SIZE && Get32(*index, 0) == AUTOMAP_FILE_VERSION) {
    index->resize(AUTOMAP_INDEX_SIZE);
    for (u32 s = 0; s < AUTOMAP_SLOTS; ++s)
      if (Get32(*index, 8 + 4 * s) == seed1) return s;
    // A broken next slot still names one of the four.
    const u32 slot = Get32(*index, 4) % AUTOMAP_SLOTS;
    // Slots are reused in turn. With next slot 3, a new seed takes slot 3, the next slot wraps to
    // 0 and deleteMask is 8.
    Put32(index, 4, (slot + 1) % AUTOMAP_SLOTS);
    Put32(index, 8 + 4 * slot, seed1);
    *rewrite = true;
    *deleteMask = 1u << slot;
    return slot;
  }
  // A short index or one of another version says nothing reliable about the slots, so all four are
  // dropped and the seed takes slot 0.
  index->assign(AUTOMAP_INDEX_SIZE, 0);
  Put32(index, 0, AUTOMAP_FILE_VERSION);
  Put32(index, 4, 1);
  Put32(index, 8, seed1);
  *rewrite = true;
  *deleteMask = 0xF;
  return 0;
}

// Changes only the bytes in memory; the caller writes them out. False means there is nothing to
// write: a layer out of range, no cells, or a file that would grow too large.
bool AutomapSlotAppend(std::vector<u8>* file, u32 layer, u32 sheet, u32 seed2, const AutomapBlockCells& cells) {
  if (layer >= AUTOMAP_FILE_LAYERS) return false;
  size_t total = 0;
  for (const auto& t : cells.trees) total += t.size();
  if (total == 0) return false;
  if (file->size() < AUTOMAP_LAYER_TABLE_SIZE) file->assign(AUTOMAP_LAYER_TABLE_SIZE, 0);
  // Blocks hold 32-bit offsets: a file that would pass them is not grown.
  const u64 end = file->size();
  const u64 blockSize = AUTOMAP_BLOCK_HEADER_SIZE + total * AUTOMAP_FILE_CELL_SIZE;
  if (end + blockSize > 0xFFFFFFFFull) return false;
  const u32 entry = Get32(*file, layer * 4);
  if (entry == 0) {
    Put32(file, layer * 4, static_cast<u32>(end));
  } else {
    // Follow the chain to its last block; a broken link or a loop ends it
    // at the last good block, or at the table when none is good.
    std::set<u32> seen;
    u32 at = entry, last = 0;
    // The range test comes before the read of the next offset, and insert fails on an offset seen
    // before, which ends a loop.
    while (at != 0 && at >= AUTOMAP_LAYER_TABLE_SIZE && u64{at} + 4 <= end && seen.insert(at).second) {
      last = at;
      at = Get32(*file, at);
    }
    if (last == 0)
      Put32(file, layer * 4, static_cast<u32>(end));
    else
      Put32(file, last, static_cast<u32>(end));
  }
  // The block header: next offset 0 as the end of the chain, layer, sheet, seed and then the byte
  // size of each tree. AutomapSlotLoad reads these at 0, 4, 8, 12 and from 16, so both must change
  // together.
  Push32(file, 0);
  Push32(file, layer);
  Push32(file, sheet);
  Push32(file, seed2);
  for (const auto& t : cells.trees) Push32(file, static_cast<u32>(t.size() * AUTOMAP_FILE_CELL_SIZE));
  for (const auto& t : cells.trees)
    for (const AutomapFileCell& c : t) {
      Push16(file, c.frame);
      Push16(file, c.x);
      Push16(file, c.y);
    }
  return true;
}

// Returns true when the chain was cut, meaning that the caller must write the file back. False
// covers both an intact chain and a file too short to hold the table.
bool AutomapSlotLoad(std::vector<u8>* file, u32 layer, u32 seed2, const AutomapSheetFrames& sheets,
                     AutomapLoadVisit visit, void* context) {
  if (layer >= AUTOMAP_FILE_LAYERS || file->size() < AUTOMAP_LAYER_TABLE_SIZE) return false;
  const u64 size = file->size();
  std::set<u32> seen;
  u32 offset = Get32(*file, layer * 4);
  u32 previous = 0;
  std::vector<AutomapFileCell> good;
  std::vector<i32> goodTree;
  while (offset != 0) {
    const bool headerFits = offset >= AUTOMAP_LAYER_TABLE_SIZE && u64{offset} + AUTOMAP_BLOCK_HEADER_SIZE <= size;
    // headerFits must come first, since it guards the read of the layer. A repeated offset means a
    // loop, and a different layer means the link points into the wrong chain.
    if (!headerFits || !seen.insert(offset).second || Get32(*file, offset + 4) != layer) {
      CutChain(file, layer, previous);
      return true;
    }
    const u32 sheet = Get32(*file, offset + 8);
    const u32 blockSeed2 = Get32(*file, offset + 12);
    u64 at = u64{offset} + AUTOMAP_BLOCK_HEADER_SIZE;
    for (i32 tree = 0; tree < 4; ++tree) {
      const u32 bytes = Get32(*file, offset + 16 + 4 * tree);
      // The sum is 64-bit, so a huge size cannot wrap around and pass the test.
      if (bytes % AUTOMAP_FILE_CELL_SIZE != 0 || at + bytes > size) {
        CutChain(file, layer, previous);
        return true;
      }
      // The units tree counts only for the same second seed; the other trees load regardless. A
      // skipped tree is still measured, because the next tree starts behind it.
      const bool skip = tree == AUTOMAP_TREE_UNITS && blockSeed2 != seed2;
      if (!skip) {
        // Town cells are checked against the block's own sheet, the others against the general
        // one. A sheet number of 4 or more gives a limit of 0, so any town cell under it counts as
        // broken.
        const i32 limit = tree == AUTOMAP_TREE_TOWN ? (sheet < 4 ? sheets.frames[sheet] : 0) : sheets.frames[0];
        for (u64 c = at; c < at + bytes; c += AUTOMAP_FILE_CELL_SIZE) {
          const AutomapFileCell cell{Get16(*file, c), Get16(*file, c + 2), Get16(*file, c + 4)};
          if (cell.frame < 0 || cell.frame >= limit) {
            // Every cell read before the bad one stays.
            CutChain(file, layer, previous);
            return true;
          }
          visit(tree, cell, context);
        }
      }
      at += bytes;
    }
    previous = offset;
    offset = Get32(*file, offset);
  }
  return false;
}

void AutomapFileSetSheetFrames(const AutomapSheetFrames& sheets) { gSheets = sheets; }
AutomapSheetFrames AutomapFileGetSheetFrames() { return gSheets; }

// Returns the host path of the slot file, or an empty string on failure. It is more than a lookup:
// a new seed deletes an old slot file and rewrites the index.
std::string AutomapOpenFile() {
  const StartOptions* options = ClientGetStartOptions();
  if (!options) return {};
  const std::string character(options->name, strnlen(options->name, sizeof(options->name)));
  if (!NameIsPlain(character.c_str())) return {};
  const std::string folder = ChooseFolder(options, character);
  if (folder.empty()) return {};
  const std::string indexHost = Host(folder + character + ".map");
  if (indexHost.empty()) return {};
  u32 seed1 = 0, seed2 = 0;
  ClientGetActSeeds(&seed1, &seed2);
  std::vector<u8> index;
  // An index that exists but cannot be read ends the call; going on with an empty one would drop
  // all slots.
  if (PlatFileExists(indexHost.c_str()) && !PlatFileReadAll(indexHost.c_str(), &index)) return {};
  bool rewrite = false;
  u32 deleteMask = 0;
  const u32 slot = AutomapIndexPickSlot(&index, seed1, &rewrite, &deleteMask);
  for (u32 s = 0; s < AUTOMAP_SLOTS; ++s) {
    if (!(deleteMask & (1u << s))) continue;
    const std::string slotHost = Host(SlotName(folder, character, s));
    // Old slot files go before the new index is written. In the other order, a stop in between
    // would leave the new seed pointing at cells stored for another one.
    if (!slotHost.empty() && PlatFileExists(slotHost.c_str())) PlatDeleteFile(slotHost.c_str());
  }
  if (rewrite && !PlatFileWriteAtomic(indexHost.c_str(), index.data(), index.size())) {
    LogPrintf("Automap: the index %s cannot be written", indexHost.c_str());
    return {};
  }
  return Host(SlotName(folder, character, slot));
}

void AutomapSaveLevel() {
  AutomapLevel* level = AutomapGetCurrentLevel();
  if (!level || level->layer >= AUTOMAP_FILE_LAYERS) return;
  AutomapBlockCells cells;
  size_t total = 0;
  for (i32 t = 0; t < 4; ++t) {
    AutomapWalkTree(t, CollectNew, &cells.trees[t]);
    total += cells.trees[t].size();
  }
  // Leaves before AutomapOpenFile, so that a level with nothing new does not use up a slot.
  if (total == 0) return;
  const std::string slot = AutomapOpenFile();
  if (slot.empty()) return;
  std::vector<u8> file;
  // An unreadable slot file is left as it is; appending to an empty buffer would replace all its
  // layers.
  if (PlatFileExists(slot.c_str()) && !PlatFileReadAll(slot.c_str(), &file)) return;
  u32 seed1 = 0, seed2 = 0;
  ClientGetActSeeds(&seed1, &seed2);
  if (!AutomapSlotAppend(&file, level->layer, level->sheet, seed2, cells)) return;
  if (!PlatFileWriteAtomic(slot.c_str(), file.data(), file.size()))
    LogPrintf("Automap: the slot file %s cannot be written", slot.c_str());
}

void AutomapLoadLevel() {
  AutomapLevel* level = AutomapGetCurrentLevel();
  if (!level || level->layer >= AUTOMAP_FILE_LAYERS) return;
  // Without the general sheet every cell would look out of range: the file
  // is left whole rather than cut.
  if (gSheets.frames[0] <= 0) {
    LogPrintf("Automap: no general sheet; layer %u is not loaded", level->layer);
    return;
  }
  const std::string slot = AutomapOpenFile();
  if (slot.empty() || !PlatFileExists(slot.c_str())) return;
  std::vector<u8> file;
  if (!PlatFileReadAll(slot.c_str(), &file)) return;
  u32 seed1 = 0, seed2 = 0;
  ClientGetActSeeds(&seed1, &seed2);
  // Cells are added while the chain is walked, so those read before a break stay on the map even
  // if writing the cut file fails.
  if (AutomapSlotLoad(&file, level->layer, seed2, gSheets, LoadVisit, nullptr)) {
    LogPrintf("Automap: a broken block of layer %u in %s is cut off", level->layer, slot.c_str());
    if (!PlatFileWriteAtomic(slot.c_str(), file.data(), file.size()))
      LogPrintf("Automap: the slot file %s cannot be written", slot.c_str());
  }
}
