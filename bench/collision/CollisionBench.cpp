// The collision map's single-square and cross reads in the hint room, and its
// line trace, each against the same work on a flat copy of the words: plain
// array reads and a digital line walk. The same points and lines for both
// sides of each pair.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/tests/world/CollisionRooms.h"

namespace {

using collision_test::World;

constexpr i32 kPoints = 1 << 14;
constexpr u16 kMask = 0x1C09;
// A bit no tile and no unit sets: every line is walked to its end.
constexpr u16 kTraceMask = 0x4000;

// A 3 x 3 block of rooms of 8 x 8 tiles (40 x 40 squares) with random tile
// bits, the middle one the hint; and one room of 16 x 16 tiles for long lines.
struct Fixture {
  Fixture() {
    std::mt19937 rng(5);
    for (i32 ry = 0; ry < 3; ++ry)
      for (i32 rx = 0; rx < 3; ++rx) rooms.push_back(world.AddRoom(10 + rx * 8, 10 + ry * 8, 8, 8));
    big = world.AddRoom(100, 100, 16, 16);
    for (GameRoom* r : rooms)
      for (i32 ty = 0; ty < 8; ++ty)
        for (i32 tx = 0; tx < 8; ++tx) {
          collision_test::Subtiles s;
          for (u8& v : s) v = static_cast<u8>(rng() & 0x7F);
          world.AddTile(r, collision_test::TileList::Floors, tx, ty, s);
        }
    for (i32 ty = 0; ty < 16; ++ty)
      for (i32 tx = 0; tx < 16; ++tx) {
        collision_test::Subtiles s;
        for (u8& v : s) v = static_cast<u8>(rng() & 0x3F);
        world.AddTile(big, collision_test::TileList::Floors, tx, ty, s);
      }
    world.Build();
    hint = rooms[4];
    const RoomCoords& c = hint->tRoomCoords;
    flat = World::Words(hint);
    for (i32 i = 0; i < kPoints; ++i) {
      // Inside the hint, one square off its edges so the cross stays in it.
      const i32 x = 1 + static_cast<i32>(rng() % (c.nSizeGameX - 2));
      const i32 y = 1 + static_cast<i32>(rng() % (c.nSizeGameY - 2));
      points.push_back({c.nGameX + x, c.nGameY + y});
    }
    bigFlat = World::Words(big);
    const RoomCoords& b = big->tRoomCoords;
    for (i32 i = 0; i < kPoints; ++i) {
      // 40 squares along the major axis, any direction, inside the room.
      const i32 fx = 20 + static_cast<i32>(rng() % 40), fy = 20 + static_cast<i32>(rng() % 40);
      const i32 minor = static_cast<i32>(rng() % 41) - 20, sign = (rng() & 1) ? 1 : -1;
      WorldPoint from{b.nGameX + fx, b.nGameY + fy}, to;
      if (rng() & 1)
        to = {from.nX + sign * 20, from.nY + minor};
      else
        to = {from.nX + minor, from.nY + sign * 20};
      // Walk 40: from one end 20 back to 20 ahead.
      from = {2 * from.nX - to.nX, 2 * from.nY - to.nY};
      lines.push_back({from, to});
    }
  }
  World world;
  std::vector<GameRoom*> rooms;
  GameRoom* hint = nullptr;
  GameRoom* big = nullptr;
  std::vector<u16> flat, bigFlat;
  std::vector<WorldPoint> points;
  std::vector<std::pair<WorldPoint, WorldPoint>> lines;
};

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}

void BM_GetFlagsAt(benchmark::State& state) {
  Fixture& f = F();
  size_t i = 0;
  for (auto _ : state) {
    const WorldPoint& p = f.points[i++ & (kPoints - 1)];
    benchmark::DoNotOptimize(CollisionGetFlagsAt(f.hint, p.nX, p.nY, kMask));
  }
}
BENCHMARK(BM_GetFlagsAt);

void BM_ArrayRead(benchmark::State& state) {
  Fixture& f = F();
  const RoomCoords c = f.hint->tRoomCoords;
  const u16* words = f.flat.data();
  size_t i = 0;
  for (auto _ : state) {
    const WorldPoint& p = f.points[i++ & (kPoints - 1)];
    benchmark::DoNotOptimize(static_cast<u16>(words[(p.nY - c.nGameY) * c.nSizeGameX + (p.nX - c.nGameX)] & kMask));
  }
}
BENCHMARK(BM_ArrayRead);

void BM_CrossRead(benchmark::State& state) {
  Fixture& f = F();
  size_t i = 0;
  for (auto _ : state) {
    const WorldPoint& p = f.points[i++ & (kPoints - 1)];
    benchmark::DoNotOptimize(CollisionTestBySize(f.hint, p.nX, p.nY, 2, kMask));
  }
}
BENCHMARK(BM_CrossRead);

void BM_FiveArrayReads(benchmark::State& state) {
  Fixture& f = F();
  const RoomCoords c = f.hint->tRoomCoords;
  const u16* words = f.flat.data();
  const i32 w = c.nSizeGameX;
  size_t i = 0;
  for (auto _ : state) {
    const WorldPoint& p = f.points[i++ & (kPoints - 1)];
    const u16* q = words + (p.nY - c.nGameY) * w + (p.nX - c.nGameX);
    benchmark::DoNotOptimize(static_cast<u16>((q[0] | q[-1] | q[1] | q[-w] | q[w]) & kMask));
  }
}
BENCHMARK(BM_FiveArrayReads);

void BM_TraceLine(benchmark::State& state) {
  Fixture& f = F();
  size_t i = 0;
  for (auto _ : state) {
    const auto& l = f.lines[i++ & (kPoints - 1)];
    WorldPoint to = l.second;
    benchmark::DoNotOptimize(CollisionTraceLine(f.big, &l.first, &to, kTraceMask));
    benchmark::DoNotOptimize(to);
  }
}
BENCHMARK(BM_TraceLine);

// The same digital walk over the flat copy.
i32 FlatWalk(const u16* words, const RoomCoords& c, WorldPoint from, WorldPoint* to, u16 mask) {
  i32 x = from.nX, y = from.nY;
  const i32 dx = to->nX - x, dy = to->nY - y, sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const i32 ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
  const bool xMajor = ax >= ay;
  const i32 major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
  i32 e = 0;
  for (i32 i = 0;; ++i) {
    if (words[(y - c.nGameY) * c.nSizeGameX + (x - c.nGameX)] & mask) {
      *to = {x, y};
      return 1;
    }
    if (i == major) return 0;
    if (xMajor) {
      x += sx;
      e += minor;
      if (e >= major) y += sy, e -= major;
    } else {
      y += sy;
      e += minor;
      if (e >= major) x += sx, e -= major;
    }
  }
}

void BM_FlatWalk(benchmark::State& state) {
  Fixture& f = F();
  const RoomCoords c = f.big->tRoomCoords;
  size_t i = 0;
  for (auto _ : state) {
    const auto& l = f.lines[i++ & (kPoints - 1)];
    WorldPoint to = l.second;
    benchmark::DoNotOptimize(FlatWalk(f.bigFlat.data(), c, l.first, &to, kTraceMask));
    benchmark::DoNotOptimize(to);
  }
}
BENCHMARK(BM_FlatWalk);

}  // namespace
