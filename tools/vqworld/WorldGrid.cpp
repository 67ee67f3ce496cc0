#include "WorldGrid.h"

#include <cstring>

#include "Corbel/Src/ErrorManager.h"
#include "Corbel/Src/FileSystem.h"
#include "Corbel/Src/MemPool.h"
#include "Corbel/Src/Support.h"
#include "Platform/PlatProcess.h"
#include "VqCommon/DRLG/Drlg.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "kit/Kit.h"

namespace vqworld {

namespace {

const char kFloorFile[] = "DATA\\GLOBAL\\Tiles\\Act1\\Town\\Floor.zi1";
const char kWallFile[] = "DATA\\GLOBAL\\Tiles\\Act1\\Town\\Wall.zi1";

ArchiveRecord* gData = nullptr;

void* PoolAllocZero(PoolSystem* pool, u32 size) {
  void* block = MEM_POOL_ALLOC(pool, size);
  if (!block) ERROR_HALT(__LINE__);
  std::memset(block, 0, size);
  return block;
}

void SetTile(DrlgTile* t, const DrlgRoom* room, i32 x, i32 y, TileHandle* tile) {
  const i32 lx = room->nTileX + x, ly = room->nTileY + y;
  t->nScreenX = (lx - (ly + 1)) * 80;
  t->nScreenY = (lx + ly + 1) * 40 + 40;
  t->nX = x;
  t->nY = y;
  t->ptTile = tile;
  t->nOrientation = static_cast<i32>(VqCMPTileGetOrientation(tile));
  t->bLight[0] = t->bLight[1] = t->bLight[2] = 255;
}

}  // namespace

bool GridOpenArchives(std::string* why) {
  static bool started = false;
  if (!started) {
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
  gData = nullptr;
}

bool GridOpenKit(const std::string& sourceDataDir, const std::string& outDir, std::string* why) {
  if (!vqdata::MakeSampleData(sourceDataDir, outDir, why)) return false;
  if (!PlatSetCurrentFolder(outDir.c_str())) {
    *why = "cannot enter " + outDir;
    return false;
  }
  return GridOpenArchives(why);
}

Grid* GridCreate(const GridSpec& spec, std::string* why) {
  if (spec.width < 1 || spec.height < 1 || spec.width > 64 || spec.height > 64) {
    *why = "a grid is 1 to 64 rooms each way";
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
  std::vector<TileHandle*> wallTiles;
  for (const GridWall& w : spec.walls) {
    TileHandle* tile = nullptr;
    if (VqCMPTileFind(&grid->tiles, w.orientation, w.main, w.sub, &tile, 1) == 0) {
      *why = "the town walls hold no tile (" + std::to_string(w.orientation) + ", " + std::to_string(w.main) +
             ", " + std::to_string(w.sub) + ")";
      delete grid;
      return nullptr;
    }
    if (w.nTileX < kGridOriginTile || w.nTileY < kGridOriginTile || w.nTileX >= right || w.nTileY >= bottom) {
      *why = "a wall at tile (" + std::to_string(w.nTileX) + ", " + std::to_string(w.nTileY) +
             ") lies outside the grid";
      delete grid;
      return nullptr;
    }
    wallTiles.push_back(tile);
  }

  grid->act = ActCreate(spec.actNo, spec.seed, spec.client, nullptr, 0, nullptr,
                        spec.client ? 0 : DungeonGetTownLevelId(spec.actNo), nullptr, nullptr);
  Drlg* drlg = ActGetDrlg(grid->act);
  PoolSystem* pool = ActGetMemPool(grid->act);
  DrlgLevel* level = DrlgAllocLevel(drlg, spec.levelId);
  grid->level = level;
  level->nTileX = kGridOriginTile;
  level->nTileY = kGridOriginTile;
  level->nTileWidth = spec.width * kGridRoomTiles;
  level->nTileHeight = spec.height * kGridRoomTiles;

  grid->rooms.assign(static_cast<size_t>(spec.width * spec.height), nullptr);
  for (i32 y = spec.height - 1; y >= 0; --y)
    for (i32 x = spec.width - 1; x >= 0; --x) {
      auto* room = static_cast<DrlgRoom*>(PoolAllocZero(pool, sizeof(DrlgRoom)));
      room->nTileX = kGridOriginTile + x * kGridRoomTiles;
      room->nTileY = kGridOriginTile + y * kGridRoomTiles;
      room->nTileWidth = kGridRoomTiles;
      room->nTileHeight = kGridRoomTiles;
      room->bStatus = DRLG_STATUS_NONE;
      room->nKind = 2;
      room->ptDrlgLevel = level;
      if (level->dwFlags & DRLGLEVEL_CLIENT) room->dwFlags |= DRLGROOM_KEEP_PRESET_UNITS;
      SeedInit(&room->tSeed, drlg->dwLevelSeedBase + static_cast<u32>(y * spec.width + x));
      DrlgLevelAddRoom(level, room);
      grid->rooms[static_cast<size_t>(y * spec.width + x)] = room;
    }

  for (i32 y = 0; y < spec.height; ++y)
    for (i32 x = 0; x < spec.width; ++x) {
      DrlgRoom* room = grid->rooms[static_cast<size_t>(y * spec.width + x)];
      room->ppNearby = static_cast<DrlgRoom**>(PoolAllocZero(pool, 9 * sizeof(DrlgRoom*)));
      for (i32 dy = -1; dy <= 1; ++dy)
        for (i32 dx = -1; dx <= 1; ++dx)
          if (DrlgRoom* near = GridDrlgRoom(grid, x + dx, y + dy)) room->ppNearby[room->nNearby++] = near;

      auto* tiles = static_cast<DrlgTiles*>(PoolAllocZero(pool, sizeof(DrlgTiles)));
      room->ptTiles = tiles;
      const i32 floors = kGridRoomTiles * kGridRoomTiles;
      tiles->ptFloorTiles = static_cast<DrlgTile*>(PoolAllocZero(pool, floors * sizeof(DrlgTile)));
      tiles->nFloors = tiles->nFloorCapacity = floors;
      for (i32 ty = 0; ty < kGridRoomTiles; ++ty)
        for (i32 tx = 0; tx < kGridRoomTiles; ++tx) SetTile(&tiles->ptFloorTiles[ty * kGridRoomTiles + tx], room, tx, ty, floor);
      i32 walls = 0;
      for (const GridWall& w : spec.walls)
        if (w.nTileX >= room->nTileX && w.nTileX < room->nTileX + kGridRoomTiles && w.nTileY >= room->nTileY &&
            w.nTileY < room->nTileY + kGridRoomTiles)
          ++walls;
      if (walls) {
        tiles->ptWalls = static_cast<DrlgTile*>(PoolAllocZero(pool, static_cast<u32>(walls) * sizeof(DrlgTile)));
        tiles->nWallCapacity = walls;
        for (size_t i = 0; i < spec.walls.size(); ++i) {
          const GridWall& w = spec.walls[i];
          if (w.nTileX >= room->nTileX && w.nTileX < room->nTileX + kGridRoomTiles && w.nTileY >= room->nTileY &&
              w.nTileY < room->nTileY + kGridRoomTiles)
            SetTile(&tiles->ptWalls[tiles->nWalls++], room, w.nTileX - room->nTileX, w.nTileY - room->nTileY,
                    wallTiles[i]);
        }
      }
      tiles->tLists.tWalls = {tiles->ptWalls, tiles->nWalls};
      tiles->tLists.tFloors = {tiles->ptFloorTiles, tiles->nFloors};
      tiles->tLists.tRoofs = {nullptr, 0};
    }

  for (DrlgRoom* room : grid->rooms) DrlgRoomCreateGameRoom(room);
  return grid;
}

DrlgRoom* GridDrlgRoom(const Grid* grid, i32 x, i32 y) {
  if (!grid || x < 0 || y < 0 || x >= grid->width || y >= grid->height) return nullptr;
  return grid->rooms[static_cast<size_t>(y * grid->width + x)];
}

GameRoom* GridRoom(const Grid* grid, i32 x, i32 y) {
  DrlgRoom* room = GridDrlgRoom(grid, x, y);
  return room ? room->ptGameRoom : nullptr;
}

void GridFree(Grid* grid) {
  if (!grid) return;
  if (grid->act) ActFree(grid->act);
  delete grid;
}

}  // namespace vqworld
