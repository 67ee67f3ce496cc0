/*
 * Moves monsters between the surface and a submerged state and runs the thinks that use it. Diving
 * and surfacing change the unit flags, the submerged flag in the AI control, and the path's size
 * and block mask together, so these have to stay in step. The thinks keep their progress in the AI
 * values between calls: a counter of hops for one, a phase for the other. A new mode stamps the
 * unit again, so going under ground or renewing the diver path comes after the mode or skill has
 * been started.
 */
#include "VqGame/Ai/AiThinkBurrow.h"

#include <algorithm>

#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/UNIT/SUnitMove.h"

using namespace aithink;

namespace {

// Cleared together on diving and set together on surfacing.
constexpr u32 kFlagsReachable = 0x2 | 0x4 | 0x8;
constexpr u16 kFootprint = 256, kFootprintLarge = 4096;
constexpr i32 kDiverSize = 5, kSurfaceSize = 1;
constexpr i32 kSurfaceMask = 0x3C01;
constexpr u32 kModeS1 = 8, kModeDying = 0, kModeDead = 12;
// Compared with squared distances: 144 stands for 12 squares and 121 for 11.
constexpr i32 kFarSquared = 144, kPreySquared = 121;
constexpr i32 kStatLife = 6, kStatMaxLife = 7;
constexpr u16 kAmbushClear = 0xC01;

void Then(const Think& t, i32 frames) { AiTaticsThinkAfter(t.game, t.m, frames); }
// No footprint on its square, nothing blocks it and it stamps no centre. A
// new mode stamps the unit and sets its path's pattern again, so each move
// under ground asks for this anew.
void DiverPath(Unit* m) {
  if (GameRoom* room = UnitGetRoom(m)) {
    const i32 x = UnitGetX(m), y = UnitGetY(m);
    const i32 size = PathGetUnitSize(m);
    CollisionRemoveUnitFootprint(room, x, y, size, kFootprintLarge);
    CollisionRemoveUnitFootprint(room, x, y, size, kFootprint);
  }
  if (auto* path = static_cast<UnitPath*>(m->hPath)) {
    PathSetUnitSize(m, kDiverSize);
    PathSetBlockMask(path, 0);
  }
}

// The nearest wounded player or monster within 11 squares, at or below aip3
// percent of its life.
struct PreyScan {
  // Must stay the first member: the callback gets a pointer to it and casts that back to the whole
  // PreyScan.
  AiSearchRecord base;
  i32 percent = 0;
};
i32 AiFindWoundedCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<PreyScan*>(record);
  if (u == monster || (u->eType != UNIT_PLAYER && u->eType != UNIT_MONSTER)) return 0;
  if (u->dwMode == kModeDead || (u->eType == UNIT_MONSTER && u->dwMode == kModeDying)) return 0;
  const i64 d = SquaredDistance(monster, u);
  if (d > kPreySquared) return 0;
  const i64 life = StatsGetUnitStat(u, kStatLife, 0), max = StatsGetUnitStat(u, kStatMaxLife, 0);
  // The division comes first and drops the remainder: a maximum of 1050 at 30 percent gives 10 *
  // 30 = 300, so a life of 300 passes and 301 does not.
  if (life > max / 100 * s->percent) return 0;
  if (d < s->base.nBestSquared) s->base.nBestSquared = d, s->base.pBest = u;
  return 0;
}

// The hop destination nearest the stored one that is free, first in the
// target's room and then in the monster's own.
void FreeDestination(const Think& t, i32& x, i32& y) {
  // When neither room has a free square, x and y keep the stored destination.
  for (GameRoom* room : {UnitGetRoom(t.target), UnitGetRoom(t.m)}) {
    if (!room) continue;
    WorldPoint p{x, y};
    if (CollisionFindFreeCoord(room, &p, 1, 0xFFFF, 0)) {
      x = p.nX;
      y = p.nY;
      return;
    }
  }
}

// Makes one hop and takes one off the counter. The destination lives in AI values 2 and 3, where
// 0,0 means none is chosen yet; dx and dy refer to those values, so every adjustment here is
// remembered for the next hop.
void Hop(const Think& t, i32& counter) {
  i32& dx = t.Value(2);
  i32& dy = t.Value(3);
  AiSubmerge(t.game, t.m);
  if (dx || dy) {
    if (AiTaticsGetDistanceToPoint(t.m, dx, dy) >= 2) FreeDestination(t, dx, dy);
    --counter;
    AiTaticsSetMoveParams(t.m, 7, 0, 0);
  } else {
    // The spread around the target shrinks with the counter: 24 gives k = 32 and a least hop of 36
    // squares, while 2 gives k = 10 and a least hop of 20.
    const i32 k = counter + 8;
    dx = UnitGetX(t.target) + static_cast<i32>(SeedRoll(&t.m->tSeed, 2 * k)) - k;
    dy = UnitGetY(t.target) + static_cast<i32>(SeedRoll(&t.m->tSeed, 2 * k)) - k;
    const i32 least = std::clamp(2 * k, 12, 36);
    const i32 mx = UnitGetX(t.m), my = UnitGetY(t.m);
    // Pushes a point that is too near away from the monster, one square per axis and step. A point
    // on the monster itself has no direction, so it is nudged diagonally first. The guard ends the
    // loop after 64 steps even if the distance is still short.
    for (i32 guard = 0; guard < 64 && AiTaticsGetDistanceToPoint(t.m, dx, dy) < least; ++guard) {
      if (dx == mx && dy == my) {
        ++dx, ++dy;
        continue;
      }
      dx += dx > mx ? 1 : dx < mx ? -1 : 0;
      dy += dy > my ? 1 : dy < my ? -1 : 0;
    }
    AiTaticsSetMoveParams(t.m, 1, 0, 0);
    --counter;
  }
  AiTaticsModeAtPointStep(t.game, t.m, kModeS1, dx, dy);
  DiverPath(t.m);
  Then(t, 12);
}

}  // namespace

// Also demands a path and a control, which lets AiEmerge use the path without a test of its own.
BOOL AiIsSubmerged(const Unit* monster) {
  if (!monster || !monster->hPath || monster->dwMode == kModeDying || monster->dwMode == kModeDead) return 0;
  const MonsterAiControl* c = AiGeneralGetControl(const_cast<Unit*>(monster));
  return c && (c->dwFlags & AI_FLAG_SUBMERGED) ? 1 : 0;
}

void AiSubmerge(KGAMEDATA* game, Unit* monster) {
  // A dying monster keeps its square, and a think set now would wake it.
  if (!game || !monster || monster->dwMode == kModeDying || monster->dwMode == kModeDead) return;
  monster->dwFlags &= ~kFlagsReachable;
  AiTaticsSetFlag(AiGeneralGetControl(monster), AI_FLAG_SUBMERGED, 1);
  DiverPath(monster);
  AiTaticsThinkAfter(game, monster, 12);
}

// Tries the surface and falls back. On failure the flags are untouched and the diver path is
// restored, so the monster is still submerged and the caller may try again later; no think is set
// in that case.
BOOL AiEmerge(KGAMEDATA* game, Unit* monster) {
  if (!game || !AiIsSubmerged(monster)) return 0;
  auto* path = static_cast<UnitPath*>(monster->hPath);
  const i32 x = UnitGetX(monster), y = UnitGetY(monster);
  GameRoom* room = UnitGetRoom(monster);
  // Its own marks from moving under ground do not take its square.
  DiverPath(monster);
  // A monster without a room counts as blocked, and then the teleport is not attempted.
  const bool taken = !room || CollisionTestBySize(room, x, y, kSurfaceSize, kSurfaceMask) != 0;
  PathSetUnitSize(monster, kSurfaceSize);
  PathSetBlockMask(path, kSurfaceMask);
  if (taken || !SUnitTeleport(game, monster, nullptr, x, y, 1, 0)) {
    // Still under ground: the square is taken.
    DiverPath(monster);
    return 0;
  }
  monster->dwFlags |= kFlagsReachable;
  AiTaticsSetFlag(AiGeneralGetControl(monster), AI_FLAG_SUBMERGED, 0);
  // The room is looked up again, after the teleport, so the footprint lands where the unit now
  // stands.
  if (GameRoom* at = UnitGetRoom(monster))
    CollisionAddUnitFootprint(at, UnitGetX(monster), UnitGetY(monster), kSurfaceSize, kFootprint);
  AiTaticsThinkAfter(game, monster, 12);
  return 1;
}

// AI value 1 steers the think: 0 on the surface and free to dive, 2 or more for hops still to go,
// 1 to come up now, and -1 after surfacing until it next moves toward its target.
void AiThinkBurrower(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& counter = t.Value(1);
    const bool far = SquaredDistance(t.m, t.target) > kFarSquared;
    if (far && UnitGetRoom(t.target) != UnitGetRoom(t.m)) {
      if (counter < 1) {
        AiTaticsWalkToDistance(t.game, t.m, t.target, 9, 0);
        return;
      }
      if (AiEmerge(t.game, t.m)) {
        AiTaticsKeepDistance(t.game, t.m, kModeS2, t.m, 0, 0);
        Then(t, 12);
        counter = -1;
        return;
      }
    }
    // A count of 24 allows at most 23 hops before it reaches 1; prey or a near target can end the
    // journey sooner. An owned monster does not dive here.
    if (counter == 0 && !AiGeneralGetOwner(t.game, t.m) && far && t.Roll(60)) {
      AiSubmerge(t.game, t.m);
      counter = 24 + static_cast<i32>(SeedRandomMask(&t.m->tSeed, 8));
      AiTaticsKeepDistance(t.game, t.m, kModeS1, t.target, 8, 8);
      DiverPath(t.m);
      Then(t, 12);
      return;
    }
    PreyScan prey;
    prey.percent = t.Aip(3);
    AiTaticsScanUnits(t.game, t.m, &prey.base, &AiFindWoundedCallback, 0);
    if (counter >= 2) {
      // Setting 1 lets the surfacing step below run in this same think. The wounded unit only ends
      // the dive; the moves that follow still aim at the think's target.
      if (prey.base.pBest || (t.Distance() < 6 && t.Roll(15))) {
        counter = 1;
      } else {
        Hop(t, counter);
        return;
      }
    }
    if (counter == 1) {
      if (AiEmerge(t.game, t.m)) {
        AiTaticsKeepDistance(t.game, t.m, kModeS2, t.target, 2, 3);
        Then(t, 12);
        counter = -1;
        return;
      }
      counter = 8;
      Then(t, 12);
    }
    if (t.InReach()) {
      if (!t.Roll(t.Aip(1))) Then(t, t.Aip(2));
      else t.Strike(kModeA1);
      return;
    }
    // Fresh from the ground, at -1, it skips this pause and goes straight on to move.
    if (counter != -1 && !t.Roll(t.Aip(5))) {
      Then(t, t.Aip(2));
      return;
    }
    if (!t.Roll(t.Aip(4))) AiTaticsWalkToDistance(t.game, t.m, t.target, 9, 0);
    else AiTaticsApproach(t.game, t.m, t.target, 6, 0);
    // Only this move turns -1 back to 0, so a monster that surfaced within reach keeps fighting
    // and cannot dive again until it has had to follow its target.
    counter = 0;
    Then(t, 12);
  });
}

// Value 3 is the phase: 0 undecided, 1 lying under ground, 2 fighting on the surface. Value 2
// counts the waits of phase 1. Nothing in this think leads out of phase 2; AiHandOverSubmerge can
// set the phase back to 1.
void AiThinkSubmergedAmbusher(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl || !ctx->pMonStats) return;
  const Think t{game, monster, ctx, ctx->pTarget};
  i32& under = t.Value(2);
  i32& phase = t.Value(3);
  if (phase == 0) {
    if (t.target && t.Skill1() >= 0 && t.Distance() > 12) {
      UseOn(t, 1, t.target);
      Then(t, 8);
      phase = 1;
      AiSubmerge(game, monster);
      return;
    }
    // AiEmerge gives 0 for a monster that is not submerged, so this surfacing applies only to one
    // already under ground.
    if (SkillN(t, 2) >= 0 && AiEmerge(game, monster)) {
      UseOn(t, 2, monster);
      phase = 2;
      return;
    }
    GameRoom* room = UnitGetRoom(monster);
    if (!room || !CollisionGetFlagsAt(room, UnitGetX(monster), UnitGetY(monster), kAmbushClear)) phase = 2;
    t.Idle(12);
    return;
  }
  if (phase == 1) {
    // Patience widens the trigger: after 65 waits, set 24 frames apart (1560 frames), a target
    // nearer than 20 squares is enough, even beyond aip8.
    const bool close = t.target && (t.Distance() < t.Aip(8) || (t.Distance() < 20 && under >= 65));
    if (SkillN(t, 2) >= 0 && close && AiEmerge(game, monster)) {
      UseOn(t, 2, monster);
      phase = 2;
      return;
    }
    AiSubmerge(game, monster);
    Then(t, 24);
    ++under;
    phase = 1;
    return;
  }
  if (!t.target) {
    Then(t, 32);
    return;
  }
  if (t.InReach()) {
    // The rolls are tried in order, so each one counts only when those above it have failed; if
    // all fail, the monster waits aip7 frames at the end.
    if (t.Roll(t.Aip(2))) return (void)t.Strike(kModeA2);
    if (t.Roll(t.Aip(1))) return (void)t.Strike(kModeA1);
    if (t.Roll(t.Aip(3))) return (void)AiTaticsApproach(game, monster, t.target, 3, 0);
  } else if (t.Distance() >= t.Aip(6)) {
    // The same aip4 decides between approach and a short walk here, and between approach and
    // waiting at middle range below.
    if (!t.Roll(t.Aip(4))) AiTaticsWalkToUnitSteps(game, monster, t.target, 4);
    else AiTaticsApproach(game, monster, t.target, 3, 0);
    return;
  } else {
    if (t.Roll(t.Aip(5))) return (void)t.Strike(kModeA2);
    if (t.Roll(t.Aip(4))) return (void)AiTaticsApproach(game, monster, t.target, 4, 0);
  }
  Then(t, t.Aip(7));
}

// Sends a surfaced monster back under ground before its AI changes, or else makes the change at
// once.
void AiHandOverSubmerge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  MonsterAiControl* c = ctx->pControl;
  const Think t{game, monster, ctx, ctx->pTarget};
  if (c->nState != 10 && c->nState != 11 && c->anValues[2] >= 2 && t.Skill1() >= 0 && t.target) {
    // The skill goes first because its new mode would stamp the unit again; phase 1 then makes the
    // ambusher's think wait for a close target.
    UseOn(t, 1, t.target);
    c->anValues[2] = 1;
    AiSubmerge(game, monster);
    return;
  }
  MonsterAIAssign(game, monster, c, c->nState);
  AiTaticsThinkAfter(game, monster, 1);
}
