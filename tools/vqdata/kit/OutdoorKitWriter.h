// The outdoor builders' preset pieces, from one role table
// (data/maps/outdoor.txt): each line names a range of lvlprest defs, their
// size in cells, how many files the automatic choice cycles through and one
// map shape a file. The table gives both the lvlprest rows and their maps.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "kit/ExcelTableWriter.h"
#include "kit/PresetMapWriter.h"

namespace vqdata {

class Kit;

struct OutdoorRole {
  i32 firstDef = 0, lastDef = 0;
  i32 cellsX = 1, cellsY = 1;
  i32 files = 0;                    // the automatic choice's cycle
  std::vector<std::string> shapes;  // File1.. in order: a shape, or a map path ending in .vpm
  i32 groundMain = 0, groundSub = 0;  // the floor the shapes start from ("ground MAIN SUB" lines)
  u32 line = 0;
};

// The table's lines; false with the line and the reason.
bool ParseOutdoorRoles(const std::string& text, std::vector<OutdoorRole>* out, std::string* error);

// A data folder's table, read once a make for both the lvlprest rows and the
// maps; a folder without one has no roles and leaves lvlprest as it is.
struct OutdoorTable {
  bool present = false;
  std::vector<OutdoorRole> roles;
};
// Reads data/maps/outdoor.txt; false with the file, the line and the reason.
bool ReadOutdoorTable(const std::filesystem::path& data, OutdoorTable* out, std::string* error);
// Lines of the table's form in the file (a broken set's outdoor.roles), when
// it is there, stand in for the table's lines of the same defs; a line of
// other defs is refused with the file and the line.
bool OverlayOutdoorRoles(const std::filesystem::path& file, OutdoorTable* table, std::string* error);

// The map of a shape over the role's cells of 8 x 8 tiles. A shape is parts
// joined by "+", drawn in order over the role's ground (the last column and
// row, the next room's first, stay empty): "open", "edge:SIDES"
// (a cliff a tile deep along each of the sides n, e, s, w), "gate:SIDE:A-B"
// (that side's cliff taken off along cells A..B, or the one cell A, but for
// the side's two end tiles), "nook:CORNER" (a
// cliff tile in the corner ne, nw, se or sw), "road:SIDES" (a road two tiles
// wide from the middle to each side), "bank:SIDES" (ground a tile deep along
// the sides, over water), "water", "bridge" (water with a road
// across from west to east), "stone" (a rock of 2 x 2 tiles in the
// middle) and "start" (the start object in the middle). False with the reason for a shape it does not know.
bool BuildOutdoorShape(const std::string& shape, const OutdoorRole& role, PresetMapSource* out, std::string* why);
// Where the kit packs a shape's map, below DATA\GLOBAL\TILES: named after the
// shape, or after its hash where that name would not fit a File column.
std::string OutdoorShapePath(const std::string& shape, const OutdoorRole& role);

// Puts the table's rows into lvlprest in place of its placeholder rows; a def
// that is already a row of its own is refused.
bool ApplyOutdoorRoles(const OutdoorTable& table, ExcelTableSource* lvlprest, std::string* error);
// The same with the data folder's table.
bool ApplyOutdoorRoles(const std::filesystem::path& data, ExcelTableSource* lvlprest, std::string* error);
// The step of make: every shape of the kit's table into vqdata.yaq.
bool AddOutdoorMaps(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
