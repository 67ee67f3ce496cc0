// Bytes choose the walls of a 3 x 3 block of rooms (40 x 40 squares each,
// from (200, 200)), then units one after another: a kind, a start, a path
// type and a target within 25 squares. Each unit asks for a path and walks
// it. Nothing may halt; no request may count more work than the budget; a
// walker only ever stands where it may stand; and once every unit is gone
// the maps hold their walls alone.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "Source/VqCommon/tests/world/CollisionRooms.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "fuzz/FuzzRoot.h"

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

GameRoom* RoomOf(collision_test::World& w, i32 x, i32 y) {
  return w.RoomAt(static_cast<size_t>(((y - kOrigin) / 40) * 3 + (x - kOrigin) / 40));
}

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
  FuzzRoot();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  Reader in{data, size};
  collision_test::World world;
  for (i32 ry = 0; ry < 3; ++ry)
    for (i32 rx = 0; rx < 3; ++rx) world.AddRoom(40 + rx * 8, 40 + ry * 8, 8, 8);
  world.Build();

  // Walls: a count, then squares and which of the tile bits they carry.
  constexpr u16 kBits[4] = {COL_BLOCK_WALK, COL_DOOR, COL_BLOCK_WALK | COL_BLOCK_MISSILE, COL_BLOCK_PLAYER};
  const i32 walls = in.Byte() * 2;
  for (i32 i = 0; i < walls && in.More(); ++i) {
    const i32 x = kOrigin + in.Byte() % kSide, y = kOrigin + in.Byte() % kSide;
    CollisionSetFlagsAt(RoomOf(world, x, y), x, y, kBits[in.Byte() & 3]);
  }
  std::vector<std::vector<u16>> tileWords;
  for (size_t r = 0; r < world.RoomCount(); ++r) tileWords.push_back(collision_test::World::Words(world.RoomAt(r)));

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
    GameRoom* room = RoomOf(world, sx, sy);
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
  for (size_t r = 0; r < world.RoomCount(); ++r)
    FuzzCheck(collision_test::World::Words(world.RoomAt(r)) == tileWords[r]);
  return 0;
}
