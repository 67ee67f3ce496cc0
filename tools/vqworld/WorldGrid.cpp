/*
 * Lays out a level as a rectangle of equal rooms, floored with one tile and walled from a list, by
 * hooking a level builder and room steps into the DRLG code. GridCreate checks the spec, publishes
 * a GridState and creates the act; the hooks then run from inside DRLG calls and find that state
 * through the level's Drlg. The states, the pending state and the per-level user counts are shared
 * between grids under gLock. GridFree withdraws the state before it frees the act, and the last
 * grid on a level id removes the builder override.
 */
#include "WorldGrid.h"

#include <cstring>
#include <map>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "Tessel/CCritSect.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonCoords.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "kit/Kit.h"

namespace vqworld {

namespace {

const char kFloorFile[] = "DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.zi1";
const char kWallFile[] = "DATA\\GLOBAL\\Tiles\\Act1\\Town\\Wall.zi1";
// GridLevelBuild creates its rooms with this kind and GridCreate registers kGridSteps under it;
// the two must agree, or the rooms would not reach the steps below.
constexpr i32 kGridRoomKind = 3;

// Null while the archive is closed, which is how GridOpenArchives knows whether it has to open it.
ArchiveRecord* gData = nullptr;

// What the grid's level builder and room steps need of a grid; found by the
// generator, or the one being made while its act is created.
struct GridState {
  // A copy, so the hooks can still read the spec after the caller's own is gone.
  GridSpec spec;
  Grid* grid = nullptr;
};

// Guards States(), LevelUsers() and gPending. It is released before ActCreate and ActFree, because
// the hooks they run take it again in FindState.
CCritSect gLock;
// Never destroyed: a program that halts with grids alive still reaches them.
std::map<const Drlg*, GridState*>& States() {
  static auto* states = new std::map<const Drlg*, GridState*>;
  return *states;
}
// Grids alive per level id. The builder override is set per level id, not per act, so grids on the
// same level share it.
std::map<i32, i32>& LevelUsers() {
  static auto* users = new std::map<i32, i32>;
  return *users;
}
// Stands in for the map entry while ActCreate runs: the Drlg that serves as key is not known until
// that call returns.
GridState* gPending = nullptr;

// With orPending false, a Drlg absent from the map gives null even while another grid is being
// made.
GridState* FindState(const DrlgLevel* level, bool orPending = true) {
  PlatCritSectLock hold(gLock);
  auto it = States().find(level->ptDrlg);
  return it != States().end() ? it->second : orPending ? gPending : nullptr;
}

// For hooks that cannot work without a spec: halts rather than hand back null, so callers use the
// result unchecked.
GridState* StateOf(const DrlgLevel* level) {
  GridState* state = FindState(level);
  if (!state) ERROR_HALT(__LINE__);
  return state;
}


// x and y count from the room's corner. They are stored as they are in nX and nY, while the screen
// point is worked out from level tiles.
void SetTile(DrlgTile* t, const DrlgRoom* room, i32 x, i32 y, TileHandle* tile) {
  // The screen point of level tile (x, y + 1), as the room-tile builder places its tiles.
  i32 sx = room->nTileX + x, sy = room->nTileY + y + 1;
  DungeonTileToScreenCoords(&sx, &sy);
  t->nScreenX = sx;
  t->nScreenY = sy + 40;
  t->nX = x;
  t->nY = y;
  t->ptTile = tile;
  t->nOrientation = static_cast<i32>(VqCMPTileGetOrientation(tile));
  t->bLight[0] = t->bLight[1] = t->bLight[2] = 255;
}

// The far edges are excluded, so a wall on a border belongs to one room only: with nTileX 100 and
// nTileWidth 8 a room takes 100 to 107, and 108 falls to its neighbour.
bool InRoom(const GridWall& w, const DrlgRoom* room) {
  return w.nTileX >= room->nTileX && w.nTileX < room->nTileX + room->nTileWidth && w.nTileY >= room->nTileY &&
         w.nTileY < room->nTileY + room->nTileHeight;
}

// ---- the level builder -----------------------------------------------------------
void GridLevelInit(DrlgLevel* level) {
  const GridSpec& spec = StateOf(level)->spec;
  level->nTileX = kGridOriginTile;
  level->nTileY = kGridOriginTile;
  level->nTileWidth = spec.width * kGridRoomTiles;
  level->nTileHeight = spec.height * kGridRoomTiles;
}

void GridLevelBuild(DrlgLevel* level) {
  GridState* state = StateOf(level);
  const GridSpec& spec = state->spec;
  // A width of 0 marks a level whose init step has not run yet; GridCreate uses the same test.
  if (level->nTileWidth == 0) GridLevelInit(level);
  for (i32 y = 0; y < spec.height; ++y)
    for (i32 x = 0; x < spec.width; ++x) {
      DrlgRoom* room = DrlgRoomCreate(level, kGridRoomKind);
      room->nTileX = kGridOriginTile + x * kGridRoomTiles;
      room->nTileY = kGridOriginTile + y * kGridRoomTiles;
      room->nTileWidth = kGridRoomTiles;
      room->nTileHeight = kGridRoomTiles;
      DrlgLevelAddRoom(level, room);
      // Row by row, the order GridDrlgRoom reads back: in a grid 3 rooms wide, room (2, 1) is at 1
      // * 3 + 2 = 5.
      if (state->grid) state->grid->rooms[static_cast<size_t>(y * spec.width + x)] = room;
    }
}

// Also called while the act is freed, when the grid is gone already.
void GridLevelFree(DrlgLevel* level, u32) {
  // Without the pending fallback, so freeing some other act's level cannot clear the rooms of a
  // grid in the making. The vector keeps its size, which lets GridLevelBuild fill it again.
  GridState* state = FindState(level, false);
  if (state && state->grid) state->grid->rooms.assign(state->grid->rooms.size(), nullptr);
}

const DrlgLevelBuilder kGridBuilder = {GridLevelInit, GridLevelBuild, GridLevelFree};

// ---- the room steps --------------------------------------------------------------
void GridRoomPrepare(DrlgRoom* room) {
  TileHandle* probe = nullptr;
  // The floor tile being found means both files are already loaded for this room, so a repeated
  // call adds nothing.
  if (VqCMPTileFind(&room->tTileFiles, 0, 0, 1, &probe, 1) != 0) return;
  VqCMPTileFileLoad(&room->tTileFiles, kFloorFile);
  VqCMPTileFileLoad(&room->tTileFiles, kWallFile);
}

void GridRoomBuild(DrlgRoom* room) {
  const GridSpec& spec = StateOf(room->ptDrlgLevel)->spec;
  PoolSystem* pool = room->ptDrlgLevel->ptDrlg->ptMemPool;
  TileHandle* floor = nullptr;
  if (VqCMPTileFind(&room->tTileFiles, 0, 0, 1, &floor, 1) == 0) ERROR_HALT(__LINE__);  // checked at creation
  DrlgRoomAllocTiles(room);
  DrlgTiles* tiles = room->ptTiles;
  const i32 floors = room->nTileWidth * room->nTileHeight;
  tiles->ptFloorTiles = static_cast<DrlgTile*>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(floors) * sizeof(DrlgTile)));
  tiles->nFloors = tiles->nFloorCapacity = floors;
  for (i32 ty = 0; ty < room->nTileHeight; ++ty)
    for (i32 tx = 0; tx < room->nTileWidth; ++tx)
      SetTile(&tiles->ptFloorTiles[ty * room->nTileWidth + tx], room, tx, ty, floor);
  i32 walls = 0;
  // A first pass counts this room's walls to size the array exactly; the second must use the same
  // InRoom test or it would overrun it. Several walls on one tile each get their own entry.
  for (const GridWall& w : spec.walls)
    if (InRoom(w, room)) ++walls;
  if (walls) {
    tiles->ptWalls = static_cast<DrlgTile*>(MEM_POOL_ALLOC_ZERO(pool, static_cast<u32>(walls) * sizeof(DrlgTile)));
    tiles->nWallCapacity = walls;
    for (const GridWall& w : spec.walls) {
      if (!InRoom(w, room)) continue;
      TileHandle* tile = nullptr;
      if (VqCMPTileFind(&room->tTileFiles, w.orientation, w.main, w.sub, &tile, 1) == 0) ERROR_HALT(__LINE__);
      SetTile(&tiles->ptWalls[tiles->nWalls++], room, w.nTileX - room->nTileX, w.nTileY - room->nTileY, tile);
    }
  }
  // Filled last, since the lists take the pointers and counts as they stand now; before the loop
  // above, nWalls would not yet count the walls.
  tiles->tLists.tWalls = {tiles->ptWalls, tiles->nWalls};
  tiles->tLists.tFloors = {tiles->ptFloorTiles, tiles->nFloors};
  tiles->tLists.tRoofs = {nullptr, 0};
}

const DrlgRoomKindSteps kGridSteps = {nullptr, GridRoomPrepare, GridRoomBuild, nullptr};

}  // namespace

bool GridOpenArchives(std::string* why) {
  static bool started = false;
  if (!started) {
    // Set before the call and never reset, so the file system is started once per process even if
    // the archive is closed and opened again.
    started = true;
    FileSystemStart(1, 0);
  }
  if (!gData) gData = ArchiveOpen("vqdata.yaq", 0, nullptr, 1000);
  if (!gData) {
    *why = "cannot open vqdata.yaq";
    return false;
  }
  return true;
}

void GridCloseArchives() {
  ArchiveClose(gData);
  // Lets a later GridOpenArchives open the archive anew.
  gData = nullptr;
}

bool GridOpenKit(const std::string& sourceDataDir, const std::string& outDir, std::string* why,
                 const std::string& broken) {
  if (!vqdata::MakeSampleData(sourceDataDir, outDir, why, broken)) return false;
  // The archive is opened by bare name, so the folder has to be entered first. The whole process
  // stays in outDir afterwards, even when opening the archive fails.
  if (!PlatSetCurrentFolder(outDir.c_str())) {
    *why = "cannot enter " + outDir;
    return false;
  }
  return GridOpenArchives(why);
}

// Returns null with the reason in why when the spec or its tiles are unusable. These checks all
// come before anything is registered, so a failure only has the Grid to delete.
Grid* GridCreate(const GridSpec& spec, std::string* why) {
  if (spec.width < 1 || spec.height < 1 || spec.width > 64 || spec.height > 64) {
    *why = "a grid is 1 to 64 rooms each way";
    return nullptr;
  }
  if (spec.levelId < 1 || spec.levelId >= 1024) {
    *why = "a grid's level id is 1 to 1023";
    return nullptr;
  }
  auto* grid = new Grid;
  grid->width = spec.width;
  grid->height = spec.height;
  if (!VqCMPTileFileLoad(&grid->tiles, kFloorFile) || !VqCMPTileFileLoad(&grid->tiles, kWallFile)) {
    *why = std::string("cannot load ") + kFloorFile + " and " + kWallFile;
    delete grid;
    return nullptr;
  }
  TileHandle* floor = nullptr;
  if (VqCMPTileFind(&grid->tiles, 0, 0, 1, &floor, 1) == 0) {
    *why = "the town floors hold no floor (0, 0, 1)";
    delete grid;
    return nullptr;
  }
  const i32 right = kGridOriginTile + spec.width * kGridRoomTiles;
  const i32 bottom = kGridOriginTile + spec.height * kGridRoomTiles;
  // GridRoomBuild halts on a tile it cannot find, so every wall is looked up here first, where the
  // failure can still be reported.
  for (const GridWall& w : spec.walls) {
    TileHandle* tile = nullptr;
    if (VqCMPTileFind(&grid->tiles, w.orientation, w.main, w.sub, &tile, 1) == 0) {
      *why = "the town walls hold no tile (" + std::to_string(w.orientation) + ", " + std::to_string(w.main) +
             ", " + std::to_string(w.sub) + ")";
      delete grid;
      return nullptr;
    }
    // right and bottom are the first tiles past the grid; a wall there would lie in no room and
    // silently go missing.
    if (w.nTileX < kGridOriginTile || w.nTileY < kGridOriginTile || w.nTileX >= right || w.nTileY >= bottom) {
      *why = "a wall at tile (" + std::to_string(w.nTileX) + ", " + std::to_string(w.nTileY) +
             ") lies outside the grid";
      delete grid;
      return nullptr;
    }
  }
  grid->rooms.assign(static_cast<size_t>(spec.width * spec.height), nullptr);

  auto* state = new GridState{spec, grid};
  {
    // A server act builds its town at creation: the builder is in place first.
    PlatCritSectLock hold(gLock);
    // Must precede ActCreate, whose builder calls reach StateOf before the map has an entry and
    // would halt without it.
    gPending = state;
    ++LevelUsers()[spec.levelId];
  }
  DrlgSetLevelBuilderOverride(spec.levelId, &kGridBuilder);
  DrlgRoomSetKindSteps(kGridRoomKind, &kGridSteps);
  grid->act = ActCreate(spec.actNo, spec.seed, spec.client, nullptr, 0, nullptr,
                        spec.client ? 0 : DungeonGetTownLevelId(spec.actNo), nullptr, nullptr);
  Drlg* drlg = ActGetDrlg(grid->act);
  {
    PlatCritSectLock hold(gLock);
    // The map entry and the end of the pending state change under one lock, so a lookup sees one
    // or the other.
    States()[drlg] = state;
    gPending = nullptr;
  }
  DrlgLevel* level = DrlgGetLevel(drlg, spec.levelId);
  grid->level = level;
  // ActCreate may already have initialised and built this level, as for a server act's town; both
  // tests keep that from happening twice.
  if (level->nTileWidth == 0) GridLevelInit(level);
  if (!level->ptRoomFirst) DrlgBuildLevel(level);
  if (spec.activate)
    for (DrlgRoom* room : grid->rooms) DrlgActivateRoom(room);
  return grid;
}

// Null for a null grid or a position outside it, so callers can probe neighbours without checking
// bounds.
DrlgRoom* GridDrlgRoom(const Grid* grid, i32 x, i32 y) {
  if (!grid || x < 0 || y < 0 || x >= grid->width || y >= grid->height) return nullptr;
  // A released level has no rooms, whichever step freed them.
  if (grid->level && !grid->level->ptRoomFirst) return nullptr;
  return grid->rooms[static_cast<size_t>(y * grid->width + x)];
}

// Null both when there is no DRLG room and when that room has no game room at the moment.
GameRoom* GridRoom(const Grid* grid, i32 x, i32 y) {
  DrlgRoom* room = GridDrlgRoom(grid, x, y);
  return room ? room->ptGameRoom : nullptr;
}

void GridFree(Grid* grid) {
  if (!grid) return;
  GridState* state = nullptr;
  i32 levelId = 0;
  if (grid->act) {
    {
      PlatCritSectLock hold(gLock);
      auto it = States().find(ActGetDrlg(grid->act));
      if (it != States().end()) {
        state = it->second;
        levelId = state->spec.levelId;
        // Out of the map before ActFree, so GridLevelFree finds no state and leaves the grid
        // alone. The state itself is kept until the override has been dealt with.
        States().erase(it);
      }
    }
    ActFree(grid->act);
  }
  if (state) {
    bool last = false;
    {
      PlatCritSectLock hold(gLock);
      // With two grids on one level, the first free leaves 1 and keeps the override the other
      // still needs; the second reaches 0 and removes it.
      last = --LevelUsers()[levelId] == 0;
    }
    if (last) DrlgSetLevelBuilderOverride(levelId, nullptr);
    delete state;
  }
  delete grid;
}

}  // namespace vqworld
