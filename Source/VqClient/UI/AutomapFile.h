// The automap file of a character: an index "NAME.map" that gives each of
// the last four games (known by the first word of their map seed) a slot, and
// per slot a file "NAME.ma0" to "NAME.ma3" holding, per map layer, a chain of
// blocks of the cells found since the layer was last loaded or saved. The
// byte layouts are handled on whole files in memory; a save rewrites the file
// through a temporary file and a rename, so a crash leaves the old one whole.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

inline constexpr u32 AUTOMAP_FILE_VERSION = 12;
inline constexpr u32 AUTOMAP_INDEX_SIZE = 24;
inline constexpr u32 AUTOMAP_SLOTS = 4;
inline constexpr u32 AUTOMAP_FILE_LAYERS = 100;        // entries of the layer table
inline constexpr u32 AUTOMAP_LAYER_TABLE_SIZE = 400;
inline constexpr u32 AUTOMAP_BLOCK_HEADER_SIZE = 32;
inline constexpr u32 AUTOMAP_FILE_CELL_SIZE = 6;

struct AutomapFileCell {
  i16 frame;
  i16 x;
  i16 y;
};

struct AutomapBlockCells {
  std::vector<AutomapFileCell> trees[4];
};

// ---- the layouts, on whole files ----
// Picks the game's slot in the index bytes (made anew when short or of
// another version). *rewrite tells whether the index must be written back,
// *deleteMask which slot files go (bit n for slot n).
u32 AutomapIndexPickSlot(std::vector<u8>* index, u32 seed1, bool* rewrite, u32* deleteMask);
// Appends one block of the layer to the slot file bytes (an unreadable layer
// table becomes an empty one); false, file unchanged, for a layer of 100 or
// more or nothing to write.
bool AutomapSlotAppend(std::vector<u8>* file, u32 layer, u32 sheet, u32 seed2, const AutomapBlockCells& cells);
// The frames each sheet has; a loaded cell must be below its sheet's count.
struct AutomapSheetFrames {
  i32 frames[4];
};
using AutomapLoadVisit = void (*)(i32 tree, const AutomapFileCell& cell, void* context);
// Reads every block of the layer, cells in file order; a block of another
// layer, a frame out of range, a block or cell array past the end, a size not
// a multiple of 6 or a chain that comes back to a block it read cuts the
// chain before that block. True when the bytes changed (a cut) and must be
// written back.
bool AutomapSlotLoad(std::vector<u8>* file, u32 layer, u32 seed2, const AutomapSheetFrames& sheets,
                     AutomapLoadVisit visit, void* context);

// ---- the files of the client's character and game ----
// The slot file's host path for this game (index made or updated), or empty
// when the files cannot be opened.
std::string AutomapOpenFile();
// Appends the current layer's new cells as one block.
void AutomapSaveLevel();
// Reads the current layer's blocks into its trees, saved flag 1.
void AutomapLoadLevel();
// The frame counts the load checks against (set by the sheets' loading).
void AutomapFileSetSheetFrames(const AutomapSheetFrames& sheets);
AutomapSheetFrames AutomapFileGetSheetFrames();
