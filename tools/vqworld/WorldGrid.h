// The test grid: a level of W x H generator rooms of 8 x 8 tiles from level
// tile (40, 40), every tile the floor (0, 0, 1) of the kit's town files and
// walls of given keys at given tiles. Its level builder (registered for the
// grid's level id) makes the rooms row by row; they are a room kind of their
// own, and each is activated to its game room unless GridSpec::activate is off.
// vqworld, the tests and the benchmarks make their rooms with it.
#pragma once

#include <string>
#include <vector>

#include "Platform/PlatTypes.h"
#include "media/VqCMPTile.h"

struct WorldAct;
struct GameRoom;
struct DrlgRoom;
struct DrlgLevel;

namespace vqworld {

inline constexpr i32 kGridOriginTile = 40;
inline constexpr i32 kGridRoomTiles = 8;

// A wall tile: its position in level tiles and its key in the town walls.
struct GridWall {
  i32 nTileX;
  i32 nTileY;
  u32 orientation;
  u32 main;
  u32 sub;
};

struct GridSpec {
  i32 width = 1;   // rooms
  i32 height = 1;
  std::vector<GridWall> walls;
  u8 actNo = 0;
  u32 seed = 1;
  u32 client = 0;
  i32 levelId = 1;
  bool activate = true;  // every room built to its game room at creation
};

struct Grid {
  WorldAct* act = nullptr;
  DrlgLevel* level = nullptr;
  i32 width = 0;
  i32 height = 0;
  std::vector<DrlgRoom*> rooms;  // row by row; null while the level is released
  TileFileSet tiles{};           // the town floors and walls
};

// Makes the sample data of sourceDataDir (with a broken set of its, when
// named) into outDir, enters it and opens its archives; false with the reason.
bool GridOpenKit(const std::string& sourceDataDir, const std::string& outDir, std::string* why,
                 const std::string& broken = "");
// Opens the archives of a folder made by "vqdata make" that is already the
// working folder.
bool GridOpenArchives(std::string* why);
void GridCloseArchives();

// A new act with the grid's level and game rooms; null with the reason when a
// tile file or a wall key is missing or the walls lie outside the grid.
Grid* GridCreate(const GridSpec& spec, std::string* why);
// The game room of room (x, y) of the grid, null outside it.
GameRoom* GridRoom(const Grid* grid, i32 x, i32 y);
DrlgRoom* GridDrlgRoom(const Grid* grid, i32 x, i32 y);
// Frees the act with every room.
void GridFree(Grid* grid);

}  // namespace vqworld
