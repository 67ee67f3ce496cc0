// The automap's explored cells: per map layer four balanced trees of cells
// (floors, walls, objects and monsters, town pieces), added as the player
// walks, as preset rooms are built and as units are seen. The file keeps
// them per character (AutomapFile.h); the drawing reads them (AutomapDraw.h).
#pragma once

#include "Platform/PlatTypes.h"

struct GameRoom;
struct Unit;
struct DrlgTile;

inline constexpr i32 AUTOMAP_TREES = 4;
inline constexpr i32 AUTOMAP_TREE_FLOORS = 0;   // tree 1
inline constexpr i32 AUTOMAP_TREE_WALLS = 1;    // tree 2
inline constexpr i32 AUTOMAP_TREE_UNITS = 2;    // tree 3: objects and monsters
inline constexpr i32 AUTOMAP_TREE_TOWN = 3;     // tree 4: pre-drawn town pieces
inline constexpr i32 AUTOMAP_BLOCK_CELLS = 512;
inline constexpr i32 AUTOMAP_CLASS_FRAMES = 2048;

// Tile and unit flags the exploration keeps so each is looked at once.
inline constexpr u32 ROOMTILE_ON_AUTOMAP = 0x40000;
inline constexpr u32 ROOMTILE_HIDDEN = 0x08;
inline constexpr u32 UNIT_FLAG_ON_AUTOMAP = 0x20000000;

struct AutomapCell {
  u32 saved;  // 1 when read from the file
  i16 frame;
  i16 x;
  i16 y;
  i16 balance;  // -1, 0 or +1
  AutomapCell* left;
  AutomapCell* right;
};

struct AutomapLevel {
  u32 layer;
  u32 sheet;  // 0 general, 1..3 the town sheets of tree 4
  AutomapCell* trees[AUTOMAP_TREES];
  AutomapLevel* next;
};

// ---- the cell order and the trees ----
// The class of an automap frame, -1 for none (frames outside the table too).
i32 AutomapGetCellClass(i32 frame);
// Order of a new cell n against a node c: y, then x, then (when the classes
// differ and n has one) frame; 0 means n is a duplicate.
i32 AutomapCompareCells(const AutomapCell* n, const AutomapCell* c);
// Height-balanced insert; false when an equal node kept its place.
bool AutomapInsertCell(AutomapCell* cell, AutomapCell** root);
// The next cell slot, zeroed (blocks of 512, reused after a reset).
AutomapCell* AutomapAllocCell();
// Frees every block and empties the current layer's trees (the count is 0).
void AutomapFreeCells();
// Cell slots used since the last reset.
u32 AutomapGetCellSlotsUsed();

// ---- layers ----
// Finds or makes the layer's record; a change saves the old layer, frees the
// cells and loads the new one from the file.
AutomapLevel* AutomapSetLevel(u32 layer);
AutomapLevel* AutomapGetCurrentLevel();
// The "Layer" of a level id, 0 for an unknown level.
u32 AutomapGetLevelLayer(i32 levelId);
// Adds a cell (saved flag given) to the current layer's tree, after the
// 16-bit checks: a value outside them is dropped and logged once a layer.
// True when the tree took it.
bool AutomapAddCell(i32 frame, i32 x, i32 y, i32 tree, u32 saved);
// Nodes of one tree of the current layer, and all four.
u32 AutomapCountTree(i32 tree);
u32 AutomapCountCells();
// In order (y first, then x), as drawn and saved.
using AutomapCellVisit = void (*)(const AutomapCell* cell, void* context);
void AutomapWalkTree(i32 tree, AutomapCellVisit visit, void* context);

// ---- exploration ----
void AutomapAddTile(DrlgTile* tile, GameRoom* room, i32 tree);
void AutomapAddUnitCell(Unit* unit, i32 frame, i32 tree);
void AutomapRevealRoom(GameRoom* room, u32 force);
// Once a client frame: every 80 pixel units of the controlled unit's walk
// reveals the rooms around it that lie on its layer.
void AutomapUpdate();
// The next two exploration steps do nothing (after the unit was put elsewhere).
void AutomapSkipUpdates();
// The act's room callbacks: a preset room built, and a town's grid of pieces.
void AutomapPresetRoomBuilt(GameRoom* room);
void AutomapAddTownMap(i32 levelId, i32 variant, i32 tileX, i32 tileY);

// Builds the class table and forgets every layer (the panels' load).
void AutomapCellsInit();
// Saves the current layer and frees the cells and every layer record.
void AutomapCellsShutdown();
