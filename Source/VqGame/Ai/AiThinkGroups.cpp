/*
 * Picks the next step for monsters that move in groups, follow orders or act under an imposed
 * behaviour: a move, a blow, a cast or a wait. Group thinks talk through AiCommand orders: a
 * leader broadcasts a point to walk to, a member broadcasts a disbanding, and each receiver looks
 * at its current order. What must last between thinks sits in the control's anValues, whose
 * meaning changes with the AI, so an assign function may have to fill them before a think reads
 * them. Several thinks hand the monster back to its own AI once their reason has ended.
 */
#include "VqGame/Ai/AiThinkGroups.h"

#include <utility>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DRLG/PresetMap.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/UNIT/SUnit.h"

using namespace aithink;

namespace {

// Modes 0 and 12 are the two treated as dead here; the delayed suicide also enters mode 0 to end
// itself.
constexpr u32 kModeDeath = 0;
constexpr i32 kModeRun = 15;
constexpr i32 kStateTakenOver = 56;
// Serves twice in AiThinkFlee: as the distance at which to stop when value 1 is 0, and as the
// distance given to the flight moves.
constexpr i32 kFleeLimit = 30;
// Order ids. Strike carries a target and an end frame, go carries a point, and disband is
// recognised by its id alone.
constexpr u32 kCommandStrike = 1, kCommandGo = 2, kCommandDisband = 8;
constexpr i32 kLegSteps = 5;
constexpr u32 kCommandHome = 10;
constexpr i32 kStateSummonedCaster = 143;
// The tribe caster reads its skills and random cast range from class 492, and its aimed cast's
// distance and chance from class 493, not from its own class.
constexpr i32 kTribeLeaderClass = 492, kTribeHelperClass = 493;
constexpr i32 kRouteRestart = 700;

// A leader is recorded as its own owner.
bool IsLeader(Unit* m, Unit* owner) { return owner == m; }

// The callback only ever sets the flag, so it must start at 0, and one dead follower is enough.
bool AnyFollowerDead(Unit* m) {
  BOOL dead = 0;
  AiGeneralForEachFollower(m, &dead, 0, &AiFindDeadFollowerCallback);
  return dead != 0;
}

bool CurrentIs(Unit* m, u32 id) {
  const AiCommand* c = AiGeneralGetCurrentCommand(m);
  return c && c->dwId == id;
}

void Broadcast(const Think& t, u32 id, i32 x = 0, i32 y = 0) {
  AiCommand rec{};
  rec.dwId = id;
  rec.adwParams[0] = static_cast<u32>(x);
  rec.adwParams[1] = static_cast<u32>(y);
  AiGeneralBroadcastCommand(t.game, t.m, &rec);
}

// Back to the monster's own AI.
void OwnAi(const Think& t) {
  MonsterAIAssignOwn(t.game, t.m, 0);
  t.Idle(10);
}

// The leader's next patrol leg: 5 squares north, east, south or west by the
// quarter value 3 falls in, with a small sideways drift. A value 3 outside
// 0..98 (another row's, kept over a hand-over) starts again from 0.
void Patrol(const Think& t) {
  // Runs through 0 to 99 and wraps, 25 walked legs to a side, so the patrol closes into a rough
  // square. With 29 kept, v3 is 30 and the leg 30 / 25 = 1: 5 squares along x, with the drift
  // along y.
  const i32 v3 = t.Value(3) < 0 || t.Value(3) >= 99 ? 0 : t.Value(3) + 1;
  const i32 side = static_cast<i32>(SeedRoll(&t.m->tSeed, 10)) * (SeedRoll(&t.m->tSeed, 2) ? -1 : 1);
  static constexpr i32 kDx[4] = {0, 1, 0, -1}, kDy[4] = {-1, 0, 1, 0};
  const i32 leg = v3 / 25;
  const i32 x = UnitGetX(t.m) + kDx[leg] * kLegSteps + kDy[leg] * side;
  const i32 y = UnitGetY(t.m) + kDy[leg] * kLegSteps + kDx[leg] * side;
  // A leg that cannot be walked skips a quarter and sends no order, so the followers are not sent
  // after a leader that stayed. From 30 the value becomes 55, and the next patrol step takes leg
  // 2.
  if (!AiTaticsWalkToPoint(t.game, t.m, x, y)) {
    t.Value(3) = (v3 + 25) % 100;
    return;
  }
  Broadcast(t, kCommandGo, x, y);
  t.Value(3) = v3;
}

// One byte of the monster's seed.
i32 SeedByte(Unit* m) { return static_cast<i32>(SeedRoll(&m->tSeed, 256)); }

// A class that talks to players never takes the induced swing.
bool CanSwing(const Think& t) {
  // A missing class record counts as a class that does not talk; the class must still have mode A1
  // to swing.
  const bool interact = t.ctx->pMonStats && (t.ctx->pMonStats->dwFlags & (1u << MONSTATS_FLAG_INTERACT)) != 0;
  return !interact && DataTablesMonsterHasMode(static_cast<i32>(t.m->dwClassId), static_cast<i32>(kModeA1));
}

}  // namespace

void AiThinkHoldBack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (AiTaticsWasJustHit(t.m) || t.Distance() < 4) {
      MonsterAIAssignOwn(t.game, t.m, 0);
      t.Idle(10);
      return;
    }
    // Value 1 is a latch: the monster closes in once, then loiters until the latch is cleared
    // below, instead of pressing on at each think.
    if (t.Distance() > 10 && t.Value1() == 0) {
      t.Value1() = 1;
      AiTaticsWanderNearUnit(t.game, t.m, t.target, 12);
      return;
    }
    if (SeedByte(t.m) < 77) {
      AiTaticsWander(t.game, t.m, 4);
      return;
    }
    // The first roll wanders on 77 of 256 (30 %); of the rest, 26 of 256 clear the latch. Together
    // that is about 7 % of the thinks that get this far.
    if (SeedByte(t.m) < 26) t.Value1() = 0;
    t.Idle(10);
  });
}

void AiFindDeadFollowerCallback(Unit* follower, void* flag, i32) {
  if (follower && flag && (follower->dwMode == kModeDeath || follower->dwMode == 12)) *static_cast<BOOL*>(flag) = 1;
}

void AiAssignFormationOffset(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  Unit* owner = AiGeneralGetOwner(game, monster);
  if (!owner) {
    // Its leader may have died since the order: the think sends it back.
    LogPrintf("[AiAssignFormationOffset] monster %u has no leader; it keeps its own AI", monster->dwUnitId);
    return;
  }
  // The offset is fixed at the moment of joining, and AiThinkFormation adds it to each ordered
  // point as values 1 and 2. The group thus keeps the shape it stood in; the leader's own offset
  // is 0, 0.
  ctx->pControl->anValues[0] = UnitGetX(monster) - UnitGetX(owner);
  ctx->pControl->anValues[1] = UnitGetY(monster) - UnitGetY(owner);
  // Only the leader patrols, so only it gets a value 3. The random start places it anywhere on the
  // patrol's square.
  if (owner == monster) ctx->pControl->anValues[2] = static_cast<i32>(SeedRoll(&monster->tSeed, 100));
}

// Breaking up is checked before any movement. A member that is hit or finds a dead follower sends
// the disband order while still in the group, then leaves; one that receives the order leaves
// without sending it on.
void AiThinkFormation(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    Unit* owner = AiGeneralGetOwner(t.game, t.m);
    if (CurrentIs(t.m, kCommandDisband) || !owner) {
      AiGeneralLeaveLeader(t.m);
      OwnAi(t);
      return;
    }
    if (AiTaticsWasJustHit(t.m) || AnyFollowerDead(t.m)) {
      Broadcast(t, kCommandDisband);
      AiGeneralLeaveLeader(t.m);
      OwnAi(t);
      return;
    }
    if (!IsLeader(t.m, owner)) {
      const AiCommand* c = AiGeneralGetCurrentCommand(t.m);
      if (!c) {
        t.Idle(15);
        return;
      }
      // An order to 100, 200 sends a follower with offset -3, 2 to 97, 202. The order is removed
      // after this one use, so the next think waits for a new one rather than walking the same leg
      // again.
      AiTaticsWalkToPoint(t.game, t.m, static_cast<i32>(c->adwParams[0]) + t.Value(1),
                          static_cast<i32>(c->adwParams[1]) + t.Value(2));
      AiGeneralRemoveCurrentCommand(t.game, t.m);
      return;
    }
    if (t.Roll(30)) t.Idle(10);
    else Patrol(t);
  });
}

// Waits in the group until it is hit, a follower dies or its target comes closer than 20: at 20 it
// still idles, at 19 it breaks up the group. A disband order makes it leave too, but is not
// broadcast again.
void AiThinkLeaveGroup(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (CurrentIs(t.m, kCommandDisband)) {
      AiGeneralLeaveLeader(t.m);
    } else if (!AnyFollowerDead(t.m) && !AiTaticsWasJustHit(t.m) && t.Distance() >= 20) {
      t.Idle(10);
      return;
    } else {
      Broadcast(t, kCommandDisband);
      AiGeneralLeaveLeader(t.m);
    }
    OwnAi(t);
  });
}

void AiThinkSkillInduced(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach() && CanSwing(t)) {
      t.Strike(kModeA1);
      return;
    }
    if (t.Roll(20)) AiTaticsWander(t.game, t.m, 3);
    else t.Idle(10);
  });
}

// Lasts while the monster has state 56; without it the own AI returns at the next frame or so.
// Beyond the limit it rests. Nearer, it first clears its old target and then keeps running,
// striking only what is in reach and wandering when no flight move can be made.
void AiThinkFlee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!UnitHasState(t.m, kStateTakenOver)) {
      MonsterAIAssignOwn(t.game, t.m, 0);
      AiTaticsThinkAfter(t.game, t.m, 1);
      return;
    }
    const i32 limit = t.Value(1) ? t.Value(1) : kFleeLimit;
    if (t.Distance() > limit) {
      t.Idle(10);
      return;
    }
    const i32 bonus = RunAdvantage(t.ctx->pMonStats);
    const bool runs = DataTablesMonsterHasMode(static_cast<i32>(t.m->dwClassId), kModeRun) != 0;
    auto away = [&](BOOL keep) {
      AiTaticsSetMoveParams(t.m, 2, bonus, 0);
      return runs ? AiTaticsRunAway(t.game, t.m, t.target, kFleeLimit, keep)
                  : AiTaticsWalkAway(t.game, t.m, t.target, kFleeLimit, keep);
    };
    // Value 3 marks that the flight has begun. Only this first pass drops the remembered target
    // and the pending type 2 events; later passes call away with keep set.
    if (t.Value(3) == 0) {
      // No target is remembered while fleeing: the flight starts afresh.
      t.Value(3) = 1;
      MonsterAISetRememberedTarget(t.m, 0, 0);
      EventRemoveUnitEventsOfType(t.game, t.m, 2, 0);
      away(0);
      return;
    }
    if (t.InReach() && CanSwing(t)) {
      t.Strike(kModeA1);
      return;
    }
    if (!away(1)) AiTaticsWander(t.game, t.m, 6);
  });
}

void AiThinkSecondAttack(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.InReach()) {
      if (t.Roll(95)) t.Strike(kModeA2);
      else t.Idle(10);
      return;
    }
    if (t.Roll(89)) t.Walk();
    else t.Idle(10);
  });
}

// Order 1 carries the unit's type, its id and the last frame it holds for.
Unit* OrderedTarget(KGAMEDATA* game, Unit* m) {
  // The order stays current while it is valid, so it is obeyed over many thinks. Holding until
  // frame 500, it still counts at 499 and is dropped at 500. An order with another id, or one
  // whose target is gone, is the monster itself, is a missile or cannot be targeted, is removed as
  // well.
  const AiCommand* c = AiGeneralGetCurrentCommand(m);
  if (!c) return nullptr;
  if (c->dwId == kCommandStrike && static_cast<i32>(c->adwParams[2]) > game->nFrame) {
    Unit* u = SUnitFindUnit(game, c->adwParams[0], c->adwParams[1]);
    if (u && u != m && u->eType != UNIT_MISSILE && AiTaticsIsTargetableUnit(u)) return u;
  }
  AiGeneralRemoveCurrentCommand(game, m);
  return nullptr;
}

// An ordered target replaces the one found by the search, and the walk and strike then skip their
// chance rolls. Target and reach must be swapped before WithTarget runs. The distance is not
// recomputed, so the decisions below go by reach alone.
void AiThinkCommandedStriker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  Unit* ordered = OrderedTarget(game, monster);
  if (ordered) {
    ctx->pTarget = ordered;
    ctx->bInRange = UnitIsInAttackRange(monster, ordered, 0) ? 1 : 0;
  }
  WithTarget(game, monster, ctx, [ordered](const Think& t) {
    if (!t.InReach()) {
      if (!ordered && !t.Roll(t.Aip(3))) t.Idle(t.Aip(4));
      else t.Walk();
      return;
    }
    if (!ordered && !t.Roll(t.Aip(1))) {
      t.Idle(t.Aip(2));
      return;
    }
    t.Strike(t.Roll(t.Aip(2)) ? kModeA2 : kModeA1);
  });
}

// Value 1 is the frame to die after, with 0 meaning not yet armed. Coming into reach arms it once;
// from then on the monster only waits, even if the target moves off. Armed at frame 1000 with aip5
// at 50, it dies at its first think after frame 1050.
void AiThinkDelayedSuicide(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.Value1() != 0) {
      if (Now(t) > t.Value1()) t.Strike(kModeDeath);
      else t.Idle(t.Aip(2));
      return;
    }
    if (t.InReach()) {
      t.Value1() = Now(t) + t.Aip(5);
      t.Idle(t.Aip(2));
      return;
    }
    if (t.Roll(t.Aip(3))) t.Walk();
    else t.Idle(t.Aip(2));
  });
}

void AiAssignRememberPathTarget(KGAMEDATA*, Unit* monster, MonsterAiThinkContext* ctx) {
  const MonStatsRecord* row = ctx ? ctx->pMonStats : nullptr;
  if (!monster || !row || !(row->dwFlags & (1u << MONSTATS_FLAG_SWITCHAI))) return;
  Unit* t = monster->hPath ? PathGetTargetUnit(static_cast<UnitPath*>(monster->hPath)) : nullptr;
  if (!t) return;
  // Remembered targets use kinds 1, 2 and 4 rather than the unit's own type. A unit of another
  // type gives 0 and leaves the memory untouched.
  const i32 kind = t->eType == UNIT_PLAYER ? 1 : t->eType == UNIT_MONSTER ? 2 : t->eType == UNIT_MISSILE ? 4 : 0;
  if (kind) MonsterAISetRememberedTarget(monster, kind, t->dwUnitId);
}

// Follows the unit its path aims at until that unit is gone, has no room or stands in town. If the
// chased unit is out of range, another target in range is struck instead, and walking is cleared
// so that the next think takes up the chase again before looking for blows.
void AiThinkChasePathTarget(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  Unit* chased = monster->hPath ? PathGetTargetUnit(static_cast<UnitPath*>(monster->hPath)) : nullptr;
  // A standing monster's path aims at itself: nothing to chase.
  if (chased == monster) chased = nullptr;
  GameRoom* room = chased ? UnitGetRoom(chased) : nullptr;
  if (!chased || !room || DungeonIsTownRoom(room)) {
    MonsterAIAssignOwn(game, monster, 0);
    AiTaticsThinkAfter(game, monster, 1);
    return;
  }
  i32& walking = ctx->pControl->anValues[0];
  auto chase = [&] {
    walking = 1;
    AiTaticsWalkToUnitDirect(game, monster, chased, 7);
  };
  if (walking == 0) return chase();
  if (UnitIsInAttackRange(monster, chased, 0)) {
    AiTaticsModeOnUnit(game, monster, kModeA1, chased);
    return;
  }
  i32 d = 0;
  u8 inRange = 0;
  Unit* found = AiTaticsFindTarget(game, monster, ctx->pControl, &d, &inRange);
  if (found && inRange) {
    walking = 0;
    AiTaticsModeOnUnit(game, monster, kModeA1, found);
    return;
  }
  chase();
}

// Casts the first skill at the next point of the route handed over and returns 1; 0 tells the
// caller that it may act otherwise. Value 0 is the next point and value 1 the frame of the last
// cast.
i32 AiPathSkillStep(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl || !ctx->pMonStats) return 0;
  const auto* route = static_cast<const PresetUnitPath*>(ctx->pControl->pHandedOver);
  if (!route || !route->pPoints) return 0;
  i32* v = ctx->pControl->anValues;
  // With three points, casts go to 0, 1 and 2, then nothing until 700 frames after the last cast.
  // A route broken off midway for that long also starts again from its first point.
  if (game->nFrame - v[1] >= kRouteRestart) v[0] = 0;
  if (v[0] < 0 || v[0] >= route->nPoints) return 0;
  const u16 skill = ctx->pMonStats->wSkill[0];
  const PresetUnitPathPoint& at = route->pPoints[v[0]];
  // 0xFFFF marks an empty skill slot; passed on as it is, it would widen to 65535 instead of -1.
  AiTaticsUseSkill(game, monster, kModeA1, skill == 0xFFFF ? -1 : skill, nullptr, at.nX, at.nY);
  ++v[0];
  v[1] = game->nFrame;
  return 1;
}

namespace {

// The post's square: command 10, made from where the guard stands when it
// has none, with an unset coordinate taking the guard's own.
void GuardHome(KGAMEDATA* game, Unit* m, i32* x, i32* y) {
  AiCommand* home = AiGeneralFindCommand(m, kCommandHome, 0);
  if (!home) {
    AiCommand rec{};
    rec.dwId = kCommandHome;
    home = AiGeneralPushCommand(game, m, &rec);
  }
  *x = home && home->adwParams[0] ? static_cast<i32>(home->adwParams[0]) : UnitGetX(m);
  *y = home && home->adwParams[1] ? static_cast<i32>(home->adwParams[1]) : UnitGetY(m);
  // Writing the square back fixes the post. Left at 0, a coordinate would be read as unset and
  // taken from wherever the guard stands at each think.
  if (home) {
    home->adwParams[0] = static_cast<u32>(*x);
    home->adwParams[1] = static_cast<u32>(*y);
  }
}

void RunHome(KGAMEDATA* game, Unit* m, i32 x, i32 y) {
  MonsterModeClearOverrides(m);
  AiTaticsRunToPointHold(game, m, x, y);
}

}  // namespace

// The post's area is the tile value at its square, and leaving it sends the guard home before
// anything else. A target outside the area is not chased: the guard returns to its exact square
// and at most casts along its route at a target nearer than 25. For one inside, the route casts
// come before blows and running.
void AiThinkGuardPost(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl || !ctx->pMonStats) return;
  GameRoom* room = UnitGetRoom(monster);
  if (!room) return;
  i32 hx = 0, hy = 0;
  GuardHome(game, monster, &hx, &hy);
  const i32 homeArea = DungeonGetRoomTileValueAt(room, hx, hy);
  if (DungeonGetRoomTileValueAt(room, UnitGetX(monster), UnitGetY(monster)) != homeArea) {
    return RunHome(game, monster, hx, hy);
  }
  Unit* t = ctx->pTarget;
  if (!t || DungeonGetRoomTileValueAt(room, UnitGetX(t), UnitGetY(t)) != homeArea) {
    if (UnitGetX(monster) != hx || UnitGetY(monster) != hy) return RunHome(game, monster, hx, hy);
    if (!(t && ctx->nDistance < 25 && AiPathSkillStep(game, monster, ctx))) AiTaticsIdle(game, monster, 10);
    return;
  }
  // The leash holds even inside the area, measured along the path when there is one: at 40 the
  // guard fights on, at 41 it turns back.
  const i32 fromHome =
      monster->hPath ? AiTaticsGetPathDistanceToPoint(monster, hx, hy) : AiTaticsGetPointDistance(monster, hx, hy);
  if (fromHome > 40) return RunHome(game, monster, hx, hy);
  if (AiPathSkillStep(game, monster, ctx)) return;
  const Think th{game, monster, ctx, t};
  if (th.InReach()) {
    // The class's chance is raised by 10: with aip3 at 60, rolls below 70 strike and the rest
    // idle.
    if (AiThinkRoll(monster) >= th.Aip(3) + 10) th.Idle(th.Aip(2));
    else th.Strike(kModeA1);
    return;
  }
  if (th.Roll(th.Aip(1))) {
    AiTaticsSetMoveParams(monster, 0, 100, 0);
    AiTaticsRunToUnit(game, monster, t, 0);
  } else {
    th.Idle(th.Aip(2));
  }
}

// Tries skill slots 3 and 5, counted from 1, in random order and keeps the first that is filled.
// If slot 5 comes up first but is empty, 3 is taken; 0 stays when both are empty or there is no
// class record.
void AiAssignPickSkill(KGAMEDATA*, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!monster || !ctx || !ctx->pControl) return;
  i32 slots[2] = {3, 5};
  if (SeedRoll(&monster->tSeed, 2)) std::swap(slots[0], slots[1]);
  ctx->pControl->anValues[1] = 0;
  ctx->pControl->anValues[2] = 0;
  const MonStatsRecord* row = ctx->pMonStats;
  for (i32 slot : slots) {
    if (row && row->wSkill[slot - 1] != 0xFFFF) {
      ctx->pControl->anValues[1] = slot;
      return;
    }
  }
}

void AiThinkSummonedTribeCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  Unit* owner = AiGeneralGetOwner(game, monster);
  if (!UnitHasState(monster, kStateSummonedCaster) || !owner) {
    MonsterAIAssignOwn(game, monster, 0);
    AiTaticsIdle(game, monster, 1);
    return;
  }
  const MonStatsRecord* leader = DataTablesGetMonStatsRecord(kTribeLeaderClass);
  const i32 slot = ctx->pControl->anValues[1];
  Unit* t = ctx->pTarget;
  const bool ownerLives = owner->dwMode != kModeDeath && owner->dwMode != 12;
  // The slot was chosen earlier, so its range is checked before slot - 1 indexes the leader
  // class's skills. Slot 0, a dead owner or a target at 25 or more all fall through to the cast at
  // a random point.
  if (t && ctx->nDistance < 25 && ownerLives && UnitGetAlignment(owner) == 0 && slot >= 1 && slot <= 8) {
    if (ctx->nDistance < ClassAip(game, kTribeHelperClass, 2) &&
        AiThinkRoll(monster) < ClassAip(game, kTribeHelperClass, 3)) {
      // A missing leader record also gives 0xFFFF, so the branch that reads the skill's mode runs
      // only when the record exists.
      const u16 skill = leader ? leader->wSkill[slot - 1] : 0xFFFF;
      if (skill == 0xFFFF) AiTaticsIdle(game, monster, 20);
      else AiTaticsUseSkill(game, monster, leader->nSkillMode[slot - 1], skill, t, 0, 0);
    } else if (AiThinkRoll(monster) < 50) {
      AiTaticsModeOnUnit(game, monster, 8, t);
    } else {
      AiTaticsIdle(game, monster, 20);
    }
    return;
  }
  const u16 skill = leader ? leader->wSkill[0] : 0xFFFF;
  AiTaticsSkillAtRandomPoint(game, monster, ClassAip(game, kTribeLeaderClass, 2), skill == 0xFFFF ? -1 : skill,
                             leader ? leader->nSkillMode[0] : kModeA1);
  ctx->pControl->anValues[0] = -1;
}
