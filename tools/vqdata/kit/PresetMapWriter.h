// Preset map files of the sample data and the tests: a writer of every file
// version (1..18), and the kit's text form of maps (data/maps/PATH.txt
// becomes DATA\GLOBAL\TILES\PATH; see data/README.md).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/PlatTypes.h"

namespace vqdata {

class Kit;

struct PresetMapObject {
  i32 type, id, x, y, flags;
};
struct PresetMapGroup {
  i32 x, y, width, height, extra;
};
struct PresetMapPathPoint {
  i32 x, y, action;
};
struct PresetMapPath {
  i32 x, y;  // the object it belongs to
  std::vector<PresetMapPathPoint> points;
};

// A map as the writer lays it out; fields a version lacks are not written.
struct PresetMapSource {
  i32 version = 16;
  i32 sizeX = 0;
  i32 sizeY = 0;
  i32 act = 0;
  i32 tagType = 0;
  std::vector<std::string> files;
  // Layers of (sizeX + 1) x (sizeY + 1) cells, row after row; Resize() makes
  // them. Before version 4 only layer 0 of walls, orientations and floors,
  // and the tag layer, are written.
  std::vector<std::vector<u32>> walls, orientations, floors;
  std::vector<u32> shadow, tag;
  std::vector<PresetMapObject> objects;
  i32 groupLead = 0;  // the value before the groups (version 18)
  std::vector<PresetMapGroup> groups;
  std::vector<PresetMapPath> paths;

  // Zeroed layers for the size: wallLayers wall and orientation layers,
  // floorLayers floor layers, a shadow and a tag layer.
  void Resize(i32 wallLayers, i32 floorLayers);
  u32& Cell(std::vector<u32>& layer, i32 x, i32 y) { return layer[static_cast<size_t>(y) * (sizeX + 1) + x]; }
};

// The file's bytes. With boundaries, the offset after every field written
// (each number, name and layer), in order; the last is the file's size.
std::vector<u8> BuildPresetMapFile(const PresetMapSource& map, std::vector<u32>* boundaries = nullptr);

// The text form; false with the line and the reason.
bool ParsePresetMapSource(const std::string& text, PresetMapSource* out, std::string* error);
// Every map below data/maps into vqdata.yaq.
bool AddPresetMaps(Kit& kit, const std::filesystem::path& data, std::string* error);

// A maze chamber of size x size tiles: floors, walls on the sides the mask
// (1 west, 8 north, 2 east, 4 south) leaves closed, each corner between two
// closed sides blocking both, and the stairs (the warp of exit slot 0) or a
// chest (object 3) at its centre. With doors each closed side has a door four
// tiles wide in its middle. A monster preset number >= 0 puts that monster
// at the centre with a path of two points (its AI's parameter list).
enum class ChamberExtra { kNone, kStairs, kChest };
PresetMapSource BuildChamberMap(i32 size, i32 mask, ChamberExtra extra, bool doors = false, i32 monster = -1);
// The chambers data/chambers.txt lists ("chamber PATH SIZE MASK [stairs|chest]
// [doors] [monster N]") into vqdata.yaq below DATA\GLOBAL\TILES.
bool AddMazeChambers(Kit& kit, const std::filesystem::path& data, std::string* error);

}  // namespace vqdata
