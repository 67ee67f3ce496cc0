#include "VqGame/Ai/AiTatics.h"

#include <algorithm>
#include <cstdlib>

#include "Corbel/Src/ErrorManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"

namespace {

constexpr i32 kEventAi = 2;
constexpr i32 kStatLife = 6;
constexpr u32 kModeNeutral = 1;
constexpr u32 kModeWalk = 2;
constexpr u16 kApproachMask = 0x805;

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }

i32 Walk(KGAMEDATA* game, Unit* monster, Unit* target, i32 x, i32 y) {
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, kModeWalk, monster, target, x, y);
  if (UnitPath* path = PathOf(monster)) PathSetStepLimit(path, 1);
  return MonsterModeSet(game, &r);
}

i32 Sign(i32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

void AiTaticsThinkAfter(KGAMEDATA* game, Unit* monster, i32 frames) {
  if (!game || !monster) return;
  EventRemoveUnitEventsOfType(game, monster, kEventAi, 0);
  EventAddToUnit(game, monster, kEventAi, game->nFrame + std::max(frames, 1), 0, 0);
}

void AiTaticsIdle(KGAMEDATA* game, Unit* monster, i32 frames) {
  if (!game || !monster) return;
  if (monster->dwMode != kModeNeutral) {
    MonsterModeRequest r;
    MonsterModeFillRequest(&r, kModeNeutral, monster, monster, 0, 0);
    MonsterModeSet(game, &r);
  }
  AiTaticsThinkAfter(game, monster, frames);
}

i32 AiTaticsWander(KGAMEDATA* game, Unit* monster, i32 range) {
  if (!game || !monster || range <= 0) return 0;
  SeedRecord* seed = &monster->tSeed;
  SeedStep(seed);
  const u32 order = SeedGetLow(seed);
  SeedStep(seed);
  const u32 signs = SeedGetLow(seed);
  i32 dx = 0, dy = 0;
  if (order & 1) {
    dx = static_cast<i32>(SeedRoll(seed, range));
    dy = static_cast<i32>(SeedRoll(seed, range));
  } else {
    dy = static_cast<i32>(SeedRoll(seed, range));
    dx = static_cast<i32>(SeedRoll(seed, range));
  }
  if (signs & 1) dx = -dx;
  if (signs & 2) dy = -dy;
  i32 x = 0, y = 0;
  UnitGetCoords(monster, &x, &y);
  return Walk(game, monster, nullptr, x + dx, y + dy);
}

i32 AiTaticsWanderNearUnit(KGAMEDATA* game, Unit* monster, Unit* unit, i32 range) {
  if (!unit) return AiTaticsWander(game, monster, 2);
  if (!game || !monster || range <= 0) return 0;
  i32 x = 0, y = 0;
  UnitGetCoords(unit, &x, &y);
  x += static_cast<i32>(SeedRoll(&monster->tSeed, 2 * range + 1)) - range;
  y += static_cast<i32>(SeedRoll(&monster->tSeed, 2 * range + 1)) - range;
  return Walk(game, monster, nullptr, x, y);
}

i32 AiTaticsWalkAway(KGAMEDATA* game, Unit* monster, Unit* unit, i32 n, BOOL keep) {
  if (!game || !monster || !unit) return 0;
  i32 mx = 0, my = 0, ux = 0, uy = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(unit, &ux, &uy);
  if (n > 5) AiTaticsSetMoveParams(monster, 0, 0, std::min(n, 126));
  const i32 done = Walk(game, monster, nullptr, mx + Sign(mx - ux) * n, my + Sign(my - uy) * n);
  if (!done && keep) EventRemoveUnitEventsOfType(game, monster, kEventAi, 0);
  return done;
}

void AiTaticsSetMoveParams(Unit* monster, i32 kind, i32 value, i32 distance) {
  if (distance < -126 || distance > 126) ERROR_HALT(__LINE__);
  MonsterModeSetOverrides(monster, kind == 1 ? 7 : kind, value, distance);
}

BOOL AiTaticsWasJustHit(Unit* monster) {
  const i32 last = MonsterGetLastMode(monster);
  return last == 3 || last == 19 ? 1 : 0;
}

i32 AiTaticsGetLifePercent(Unit* unit) {
  if (!unit) return 100;
  const i64 max = StatsGetUnitStat(unit, STATS_MAXHP, 0);
  if (max <= 0) return 100;
  return static_cast<i32>(static_cast<i64>(StatsGetUnitStat(unit, kStatLife, 0)) * 100 / max);
}

BOOL AiTaticsGetRememberedTarget(KGAMEDATA*, Unit*, BOOL, BOOL, Unit** target, i32* distance) {
  // stand-in (unit event hooks): no monster remembers a target kind yet.
  if (target) *target = nullptr;
  if (distance) *distance = 0x7FFFFFFF;
  return 0;
}

BOOL AiTaticsCheckPathToTarget(KGAMEDATA*, Unit* monster, Unit** best, i32* bestDistance, Unit* alternative,
                               i32 alternativeDistance) {
  if (!best || !*best) return 1;
  if (alternativeDistance > 5 || !alternative) return 0;
  UnitPath* path = PathOf(monster);
  if (!path) return 0;
  // A clear line to the best stands for the trial path's steps.
  i32 mx = 0, my = 0, bx = 0, by = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(*best, &bx, &by);
  (void)bestDistance;
  return CollisionLineIsClear(mx, my, bx, by, UnitGetRoom(monster), 0x1C01) ? 0 : 1;
}

BOOL AiTaticsIsApproachOpen(Unit* monster, Unit* target) {
  if (!monster || !target) return 0;
  i32 mx = 0, my = 0, tx = 0, ty = 0;
  UnitGetCoords(monster, &mx, &my);
  UnitGetCoords(target, &tx, &ty);
  const i32 d = UnitGetDistance(monster, target);
  const i32 step = d <= 2 ? 2 : d <= 10 ? 3 : d <= 24 ? 4 : 3;
  // Perpendicular to the line from the monster: (dy, -dx) in signs.
  const i32 px = Sign(ty - my), py = -Sign(tx - mx);
  const i32 points[3][2] = {{tx, ty}, {tx + px * step, ty + py * step}, {tx - px * step, ty - py * step}};
  GameRoom* room = UnitGetRoom(monster);
  for (const auto& p : points)
    if (CollisionLineIsClear(mx, my, p[0], p[1], room, kApproachMask)) return 1;
  return 0;
}

BOOL UnitsAreInMeleeRange(Unit* a, Unit* b, i32) {
  if (!a || !b) return 0;
  return UnitIsInAttackRange(a, b, 0) || UnitIsInAttackRange(b, a, 0) ? 1 : 0;
}
