#include "MissileSoak.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "DamageScript.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/Missiles.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/MissileData.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MISSILES/Missiles.h"
#include "VqGame/UNIT/SUnit.h"

namespace vqsrv {

namespace {

constexpr u16 kTerrain = 0x1 | 0x4;
constexpr i32 kMaxAim = 30;
constexpr i32 kFixedSquare = 65536;

// The model's fixed position after f steps: the path's step formula
// (velocity x 1024 >> 6, along a unit vector of length 4096).
struct Line {
  double x0, y0, sx, sy;
  i32 SquareX(i64 f) const { return static_cast<i32>(std::floor((x0 + sx * f) / kFixedSquare)); }
  i32 SquareY(i64 f) const { return static_cast<i32>(std::floor((y0 + sy * f) / kFixedSquare)); }
};

}  // namespace

bool RunMissileSoak(u32 seed, u32 count, MissileSoakResult* out, std::string* why) {
  DamageOptions options;
  options.seed = seed;
  DamageWorld world(options);
  Unit* p = world.NewPlayer("P", 0, false, why);
  if (!p) return false;
  KGAMEDATA* game = world.Game();
  SeedRecord rng{};
  SeedInit(&rng, seed);
  const i32 rows = sgptDataTables->nNumMissiles;
  const i32 x = UnitGetX(p), y = UnitGetY(p);
  for (u32 n = 0; n < count; ++n) {
    const i32 row = static_cast<i32>(SeedRoll(&rng, rows));
    const i32 vel = 1 + static_cast<i32>(SeedRoll(&rng, 12));
    const i32 range = 5 + static_cast<i32>(SeedRoll(&rng, 56));
    i32 dx = 0, dy = 0;
    while (dx == 0 && dy == 0) {
      dx = static_cast<i32>(SeedRoll(&rng, 2 * kMaxAim + 1)) - kMaxAim;
      dy = static_cast<i32>(SeedRoll(&rng, 2 * kMaxAim + 1)) - kMaxAim;
    }
    // The model is the plain missile: a row with a do or hit function of its
    // own moves and ends by that function (the rolls above are taken all the
    // same, so the other rows keep their cases).
    const MissilesRecord* record = DataTablesGetMissileRecord(row);
    if (!record || record->nSrvDoFunc > 1 || record->nSrvHitFunc != 0) continue;
    MissileCreateParams c{};
    c.dwFlags = MISSILE_CREATE_AT_POINT | MISSILE_CREATE_TARGET_OFFSET | MISSILE_CREATE_VELOCITY | MISSILE_CREATE_RANGE;
    c.hOwner = p;
    c.nMissile = row;
    c.nX = x;
    c.nY = y;
    c.nTargetX = dx;
    c.nTargetY = dy;
    c.nVelocity = vel;
    c.nRange = range;
    c.nSkillLevel = 1;
    Unit* m = MissilesCreateMissile(game, &c);
    if (!m) continue;
    ++out->count;
    const u32 id = m->dwUnitId;
    auto* path = static_cast<UnitPath*>(m->hPath);
    PathVector v{};
    i32 direction = 0;
    const u32 fx = PathGetFixedX(path), fy = PathGetFixedY(path);
    PathComputeStepDirection(&v, &direction, fx, fy, static_cast<u32>(x + dx) * kFixedSquare + kFixedSquare / 2,
                             static_cast<u32>(y + dy) * kFixedSquare + kFixedSquare / 2);
    const double step = static_cast<double>((static_cast<i64>(PathGetVelocity(path)) * 1024) >> 6);
    const Line line{static_cast<double>(fx), static_cast<double>(fy), v.nX * step / 4096.0, v.nY * step / 4096.0};
    // The model's end: the range, or the first frame whose square is blocked
    // terrain or lies outside the rooms.
    const i32 size = UnitGetSizeX(m);
    GameRoom* start = UnitGetRoom(m);
    i64 end = range;
    for (i64 f = 1; f <= range; ++f) {
      GameRoom* room = RoomFindContainingPoint(start, line.SquareX(f), line.SquareY(f));
      if (!room || (CollisionTestBySize(room, line.SquareX(f), line.SquareY(f), std::max(size, 1), kTerrain))) {
        end = f;
        break;
      }
    }
    bool faulted = false;
    i64 f = 0;
    for (; f < range + 2; ++f) {
      world.Frames(1);
      ++out->frames;
      Unit* now = SUnitFindUnit(game, UNIT_MISSILE, id);
      if (!now) break;
      const i32 mx = UnitGetX(now), my = UnitGetY(now);
      if (!faulted && (std::abs(mx - line.SquareX(f + 1)) > 1 || std::abs(my - line.SquareY(f + 1)) > 1)) {
        faulted = true;
        ++out->offLine;
        if (out->first.empty())
          out->first = "row " + std::to_string(row) + " frame " + std::to_string(f + 1) + " at " + std::to_string(mx) +
                       "," + std::to_string(my) + " model " + std::to_string(line.SquareX(f + 1)) + "," +
                       std::to_string(line.SquareY(f + 1));
      }
    }
    // Ended on frame f + 1; the model's blocked square may be reached a frame
    // either side, as a step crosses several squares.
    const i64 ended = f + 1;
    if (std::llabs(ended - end) > 1) {
      ++out->wrongEnd;
      if (out->first.empty())
        out->first = "row " + std::to_string(row) + " ended on frame " + std::to_string(ended) + ", model " +
                     std::to_string(end);
    }
    if (Unit* left = SUnitFindUnit(game, UNIT_MISSILE, id)) SUnitRemove(game, left);
  }
  if (out->count == 0) return *why = "no missile could be made", false;
  return true;
}

}  // namespace vqsrv
