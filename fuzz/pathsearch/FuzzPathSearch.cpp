// Bytes choose the walls of a 3 x 3 test grid (rooms of 40 x 40 squares
// from (200, 200)), then units one after another: a kind, a start, a path
// type and a target within 25 squares. Each unit asks for a path and walks
// it. Nothing may halt; no request may count more work than the budget; a
// walker only ever stands where it may stand; and once every unit is gone
// the maps hold their walls alone. The grid is made once; each input's walls
// are taken off again at its end.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DataHost.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "WorldGrid.h"
#include "fuzz/FuzzSampleHost.h"
#include "kit/Kit.h"
#include "media/VqCMPTileCache.h"

namespace {

constexpr i32 kOrigin = 200;
constexpr i32 kSide = 120;

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  bool More() const { return at < size; }
  u8 Byte() { return at < size ? data[at++] : 0; }
};

vqworld::Grid* gGrid = nullptr;

GameRoom* RoomOf(i32 x, i32 y) { return vqworld::GridRoom(gGrid, (x - kOrigin) / 40, (y - kOrigin) / 40); }

std::vector<u16> Words(const GameRoom* room) {
  const RoomCollision* m = room->ptCollision;
  return std::vector<u16>(m->pGrid, m->pGrid + m->tCoords.nSizeGameX * m->tCoords.nSizeGameY);
}

void SetWords(GameRoom* room, const std::vector<u16>& words) {
  std::memcpy(room->ptCollision->pGrid, words.data(), words.size() * sizeof(u16));
}

// The words of the rooms without walls.
std::vector<std::vector<u16>> gFloorWords;

bool StandsFree(Unit* unit, UnitPath* path) {
  if (path->dwFlags & PATH_FLAG_NO_COLLISION) return true;
  PathRemoveUnitFootprint(unit, 1);
  const u16 mask = static_cast<u16>(path->nBlockMask == 0x3401 ? 0x3C01 : path->nBlockMask);
  const bool free =
      CollisionTestPattern(path->hRoom, PathGetX(path), PathGetY(path), path->nFootprintPattern, mask) == 0;
  PathAddUnitFootprint(unit);
  return free;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzDataHostScope host;
  FuzzStartSampleHost("pathsearch", FuzzTables::kArchivesOnly);
  std::string why;
  vqworld::GridSpec spec;
  spec.width = spec.height = 3;
  spec.levelId = 3;  // not a town: monsters may go anywhere on it
  gGrid = vqworld::GridCreate(spec, &why);
  if (!gGrid) {
    std::fprintf(stderr, "pathsearch: no test grid: %s\n", why.c_str());
    std::abort();
  }
  for (i32 r = 0; r < 9; ++r) gFloorWords.push_back(Words(RoomOf(kOrigin + (r % 3) * 40, kOrigin + (r / 3) * 40)));
  std::atexit([] {
    vqworld::GridFree(gGrid);
    VqCMPTileProjectFreeAll();
    vqdata::DataHostStop();
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Reader in{data, size};
  std::vector<GameRoom*> rooms;
  for (i32 r = 0; r < 9; ++r) rooms.push_back(RoomOf(kOrigin + (r % 3) * 40, kOrigin + (r / 3) * 40));

  // Walls: a count, then squares and which of the tile bits they carry.
  constexpr u16 kBits[4] = {COL_BLOCK_WALK, COL_DOOR, COL_BLOCK_WALK | COL_BLOCK_MISSILE, COL_BLOCK_PLAYER};
  const i32 walls = in.Byte() * 2;
  for (i32 i = 0; i < walls && in.More(); ++i) {
    const i32 x = kOrigin + in.Byte() % kSide, y = kOrigin + in.Byte() % kSide;
    CollisionSetFlagsAt(RoomOf(x, y), x, y, kBits[in.Byte() & 3]);
  }
  std::vector<std::vector<u16>> tileWords;
  for (GameRoom* room : rooms) tileWords.push_back(Words(room));

  constexpr i32 kWalkerTypes[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 11, 12, 13, 15, 16};
  constexpr i32 kMissileTypes[] = {PATH_TYPE_MISSILE, PATH_TYPE_ZIGZAG, PATH_TYPE_SPIRAL};
  for (i32 units = 0; units < 16 && in.More(); ++units) {
    const u8 kind = in.Byte();
    const i32 sx = kOrigin + in.Byte() % kSide, sy = kOrigin + in.Byte() % kSide;
    const u8 typeByte = in.Byte();
    const i32 tx = sx + static_cast<i32>(in.Byte() % 51) - 25, ty = sy + static_cast<i32>(in.Byte() % 51) - 25;
    Unit unit{};
    unit.eType = kind % 3 == 0 ? UNIT_PLAYER : kind % 3 == 1 ? UNIT_MONSTER : UNIT_MISSILE;
    unit.dwClassId = -1;
    unit.dwMode = 2;
    SeedInit(&unit.tSeed, kind);
    GameRoom* room = RoomOf(sx, sy);
    UnitPath* path = PathCreate(nullptr, nullptr, sx, sy, &unit, (kind >> 2) & 1);
    if (unit.eType != UNIT_MISSILE &&
        CollisionTestPattern(room, sx, sy, path->nFootprintPattern, static_cast<u16>(path->nBlockMask))) {
      PathFree(nullptr, path);
      continue;
    }
    path->hRoom = room;
    PathAddUnitFootprint(&unit);
    UnitAddToRoom(&unit, room);
    if (unit.eType == UNIT_MISSILE) {
      PathSetType(path, kMissileTypes[typeByte % 3]);
    } else {
      i32 type = kWalkerTypes[typeByte % 14];
      if (unit.eType == UNIT_PLAYER && type == PATH_TYPE_TOWARD) type = PATH_TYPE_PLAYER;
      if (type == PATH_TYPE_IDASTAR || type == PATH_TYPE_IDASTAR_RANDOM) {
        PathSetType(path, PATH_TYPE_IDASTAR);
        PathSetIdaStarParam(path, typeByte >> 1);
      }
      PathSetType(path, type);
      PathSetNDist(path, 10);
    }
    PathSetMaxDistance(path, (kind >> 3) + 10);
    PathSetTargetCoords(path, tx, ty);
    for (i32 request = 0; request < 3; ++request) {
      PathSetVelocity(path, 0x800 + (kind & 0x30) * 0x40);
      PathFindPath(path, &unit, kind & 0x40);
      if (unit.eType != UNIT_MISSILE) FuzzCheck(PathGetLastExpansionCount() <= PATH_EXPANSION_BUDGET);
      for (i32 frame = 0; frame < 120 && PathAdvanceStep(&unit, 1024); ++frame) {
        if (unit.eType != UNIT_MISSILE) FuzzCheck(StandsFree(&unit, path));
        PathTurnStep(path);
      }
      if (unit.eType == UNIT_MISSILE) break;
    }
    PathRemoveUnitFootprint(&unit, 1);
    if (path->hRoom) UnitRemoveFromRoom(&unit);
    PathFree(nullptr, path);
  }
  for (size_t r = 0; r < rooms.size(); ++r) {
    FuzzCheck(Words(rooms[r]) == tileWords[r]);
    SetWords(rooms[r], gFloorWords[r]);
  }
  return 0;
}
