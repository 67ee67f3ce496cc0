/*
 * Drives monsters that serve an owner. Most thinks settle the distance to the owner first, by
 * recall, teleport or following, and only then look at targets, corpses and idling. The shared
 * mover AiHirelingChooseMove is asked through Choose, and a nonzero answer ends the think. AI
 * values mean different things per pet: value 3 is the owner's id for the recalling and melee
 * pets, kept so that they can find the player once the owner lookup fails, but a circling side for
 * the charged pet. Changing a monster from one of these thinks to another therefore needs its
 * values set afresh.
 */
#include "VqGame/Ai/AiThinkPets.h"

#include <algorithm>

#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillCalc.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqGame/Ai/AiHireling.h"
#include "VqGame/Ai/AiNpc.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/SKILLS/SkillServices.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitDmg.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kModeAttack = 4;
constexpr u32 kModeS1 = 8;
constexpr u32 kModeWalk = 2;
constexpr i32 kModeEventType = 0;
constexpr i32 kStateFrozen = 2;
constexpr i32 kStateSated = 138;
constexpr i32 kStatPoisonResist = 45;
constexpr i32 kClassFighter = 420;
constexpr i32 kClassLifeFeeder = 426;
constexpr i32 kClassManaFeeder = 427;

// Adds the owner's moves and the skill calls to the shared view. Skills count from 1, and UseAt
// and UseOn do not check for a missing one, so callers test Skill(n) first.
struct Pet : aithink::View {
  i32 UseAt(i32 n, i32 x, i32 y) const { return AiTaticsUseSkill(game, m, SkillMode(n), Skill(n), nullptr, x, y); }
  i32 UseOn(i32 n, Unit* u) const { return AiTaticsUseSkill(game, m, SkillMode(n), Skill(n), u, 0, 0); }
  i32 Move(Unit* owner, i32 move, BOOL run, i32 speed, i32 distance) const {
    return AiHirelingMoveQuiet(game, owner, m, move, run, speed, distance);
  }
  i32 Choose(Unit* target, Unit* owner, BOOL inRange, BOOL lazy) const {
    return AiHirelingChooseMove(game, m, target, owner, inRange, ctx, lazy, 6);
  }
  // Sets the time of the next think itself, so column 1 acts as the pause between strikes where
  // the callers pass it.
  void Strike(Unit* t, i32 next) const {
    AiTaticsModeOnUnit(game, m, kModeAttack, t);
    AiTaticsThinkAfter(game, m, next);
  }
};

// Every think and assignment below starts with this test, because Value() reads pControl
// unchecked.
bool Ready(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) { return game && m && ctx && ctx->pControl; }

// A dead owner counts as none, which sends the pet down its ownerless branch.
Unit* Owner(KGAMEDATA* game, Unit* m) {
  Unit* o = AiGeneralGetOwner(game, m);
  return o && !SUnitIsDead(o) ? o : nullptr;
}

bool OwnerWalks(Unit* o) { return o->dwMode == 2 || o->dwMode == 6; }
bool OwnerRuns(Unit* o) { return o->dwMode == 3; }
i32 UnitDist(Unit* a, Unit* b) { return AiTaticsGetUnitDistance(a, b); }

// The owner's search result: the target the pet's control finds from the
// owner's square (the control's flags are what the search leaves).
Unit* OwnersFind(const Pet& p, Unit* owner, i32* distance) {
  u8 inRange = 0;
  i32 d = 0;
  Unit* t = AiTaticsFindTarget(p.game, owner, p.ctx->pControl, &d, &inRange);
  if (distance) *distance = d;
  return t;
}

// The recall: the skill at the owner's (or remembered player's) square, the
// mode's frame event after a few frames and the next think after more.
void Recall(const Pet& p, i32 n, Unit* at, i32 eventAfter, i32 thinkAfter) {
  p.UseAt(n, UnitGetX(at), UnitGetY(at));
  EventAddToUnit(p.game, p.m, kModeEventType, p.Now() + eventAfter, 0, 0);
  AiTaticsThinkAfter(p.game, p.m, thinkAfter);
}

// Finds the player by the id stored in value 3 while the owner was alive; null when no such player
// is found.
Unit* Remembered(const Pet& p) {
  return SUnitFindUnit(p.game, UNIT_PLAYER, static_cast<u32>(p.Value(3)));
}

i32 SkillLevel(Unit* m, i32 skill) {
  Skill* s = skill >= 0 ? SkillsGetUnitSkill(m, skill) : nullptr;
  return s ? SkillsGetLevel(m, s, 1) : 0;
}

}  // namespace

// How much faster the class runs than it walks, in percent, capped at 100: run 9 over velocity 6
// gives 50, run 15 over 5 gives 100 instead of 200. A run slower than the walk gives a negative
// bonus, and a class without a velocity gets 100.
i32 AiPetSpeedBonus(const MonsterAiThinkContext* context) {
  const MonStatsRecord* row = context ? context->pMonStats : nullptr;
  if (!row || row->nVelocity <= 0) return 100;
  return std::min(100, row->nRun * 100 / row->nVelocity - 100);
}

void AiAssignChargedPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  // Value 1 is the strikes left, with -1 meaning not yet counted; value 2 is the frame after which
  // the next strike is allowed; value 3 picks the side it circles on, taken from the low bit of
  // the freshly advanced seed.
  p.Value(1) = -1;
  p.Value(2) = p.Aip(3) + 1;
  SeedRoll(&monster->tSeed, 2);
  p.Value(3) = static_cast<i32>(SeedGetLow(&monster->tSeed) & 1);
}

void AiAssignPetReset(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (Ready(game, monster, context)) context->pControl->anValues[0] = 0;
}

// Walks at the unit with a sideways distance and a path type that picks the side. The maximum
// distance is set after the request is filled, so the filling cannot overwrite it. Returns 1 only
// when the walk mode was accepted, which lets the caller try the other side.
BOOL AiPetWalkBeside(KGAMEDATA* game, Unit* pet, Unit* unit, i32 distance, i32 pathType) {
  if (!game || !pet || !unit) return 0;
  AiTaticsSetMoveParams(pet, pathType, 0, std::clamp(distance, -126, 126));
  MonsterModeRequest r;
  MonsterModeFillRequest(&r, kModeWalk, pet, unit, UnitGetX(unit), UnitGetY(unit));
  r.nMaxDistance = 1;
  return MonsterModeSet(game, &r) ? 1 : 0;
}

void AiThinkChargedPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  Unit* owner = Owner(game, monster);
  if (!owner || !context->pMonStats) {
    p.Idle(10);
    return;
  }
  // Counted on the first think that finds an owner, from the level the owner has in the pet's own
  // first skill; a class without that skill gets 3 strikes.
  if (p.Value(1) == -1) {
    const i32 s = p.Skill(1);
    p.Value(1) = s >= 0 ? SkillsGetParam56ByLevel(s, SkillLevel(owner, s)) : 3;
  }
  // The last strike brings the count to 0, so the pet kills itself on the think after it.
  if (p.Value(1) <= 0) {
    SUnitDmgKillUnit(game, monster, monster, 1);
    return;
  }
  const i32 d = UnitDist(monster, owner);
  if (d >= 51) {
    p.Move(owner, AI_HIRELING_TELEPORT, 0, 0, 0);
    return;
  }
  if (d >= 29) {
    p.Move(owner, AI_HIRELING_AHEAD, 0, AiPetSpeedBonus(context), 0);
    return;
  }
  // The result is dropped on purpose: the call matters for what it leaves in the pet's control,
  // while the strike below uses the context's target.
  OwnersFind(p, owner, nullptr);
  Unit* t = context->pTarget;
  const i32 mid = (p.Aip(1) + p.Aip(2)) / 2;
  // The frame test comes before the roll, so a waiting pet uses no seed here. With column 3 at 5,
  // a strike at frame 1000 sets 1050 and the next is possible from 1051. Walking up to the target
  // costs neither a strike nor the wait.
  if (t && p.Value(2) < p.Now() && p.Roll(p.Aip(4)) && context->nDistance < p.Aip(5)) {
    if (context->bInRange) {
      AiTaticsModeOnUnit(game, monster, kModeAttack, t);
      --p.Value(1);
      p.Value(2) = p.Now() + 10 * p.Aip(3);
    } else {
      AiTaticsWalkToUnit(game, monster, t, 0);
    }
    return;
  }
  // Between columns 2 and 1 from the owner the pet circles. A refused walk flips the side and
  // tries once more, and the flip is kept, so the pet goes on the other way round. Outside that
  // ring it steps to the middle: columns 8 and 4 give 6.
  if (d >= p.Aip(2) && d <= p.Aip(1)) {
    if (AiPetWalkBeside(game, monster, owner, 4, p.Value(3) ? 5 : 6)) return;
    p.Value(3) ^= 1;
    if (AiPetWalkBeside(game, monster, owner, 4, p.Value(3) ? 5 : 6)) return;
  }
  if (!AiTaticsStepAlongLine(game, monster, owner, mid)) p.Move(owner, AI_HIRELING_TRAIL, 0, 0, 0);
}

void AiThinkRecallPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  if (monster->dwClassId == static_cast<u32>(kClassFighter))
    AiThinkRecallPetFighter(game, monster, context);
  else
    AiThinkRecallPetCorpseUser(game, monster, context);
}

namespace {

// What the recalling pets share: the owner's side of the think (town, the
// choice of target) before each one's own steps. False when it ended.
struct RecallPick {
  Unit* target = nullptr;
  u8 inRange = 0;
};

bool RecallStart(const Pet& p, Unit* owner, bool corpseUser, RecallPick* out) {
  // Stored before anything can end the think, so the id is fresh if the owner dies later.
  p.Value(3) = static_cast<i32>(owner->dwUnitId);
  if (AiIsInTown(p.m)) {
    if (!p.Choose(nullptr, owner, 0, 0)) p.Idle(33);
    return false;
  }
  // The pet's own target wins; the owner's is taken only when the first is missing or its approach
  // is blocked. The corpse user measures the owner's target from the owner, the fighter from
  // itself.
  const i32 limit = p.Aip(4);
  i32 d1 = 0;
  u8 r = 0;
  Unit* t1 = AiTaticsFindTargetWithin(p.game, p.m, p.ctx->pControl, &d1, &r, limit);
  i32 ownerD = 0;
  Unit* t0 = OwnersFind(p, owner, &ownerD);
  Unit* t = nullptr;
  if (t1 && AiTaticsIsApproachOpen(p.m, t1))
    t = t1;
  else if (t0 && (corpseUser ? ownerD : UnitDist(p.m, t0)) < limit && AiTaticsIsApproachOpen(p.m, t0))
    t = t0;
  // The corpse user drops a target when both it and the target are beyond the limit from the
  // owner, so a fight cannot keep it away.
  if (corpseUser && t && UnitDist(p.m, owner) > limit && UnitDist(owner, t) > limit) t = nullptr;
  out->target = t;
  out->inRange = r;
  return true;
}

}  // namespace

void AiThinkRecallPetFighter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  Unit* owner = Owner(game, monster);
  if (!owner) {
    Unit* was = Remembered(p);
    if (was && p.Skill(1) >= 0)
      Recall(p, 1, was, 6, 8);
    else
      p.Idle(10);
    return;
  }
  RecallPick pick;
  if (!RecallStart(p, owner, false, &pick)) return;
  Unit* t = pick.target;
  const i32 dO = UnitGetDistance(monster, owner);
  // From 51 squares the skill brings the pet back; a class without it falls through to running.
  if (p.Skill(1) >= 0 && dO >= 51) {
    Recall(p, 1, owner, 4, 10);
    return;
  }
  // Beyond column 5 it runs whatever the owner does; between columns 3 and 5 it copies the owner's
  // pace and leaves a standing owner alone. A refused move falls through to the fight.
  if (dO > p.Aip(5) && p.Move(owner, AI_HIRELING_AHEAD, 1, 100, 0)) return;
  if (dO > p.Aip(3)) {
    if (OwnerWalks(owner) && p.Move(owner, AI_HIRELING_AHEAD, 0, 0, 0)) return;
    if (OwnerRuns(owner) && p.Move(owner, AI_HIRELING_AHEAD, 1, 100, 0)) return;
  }
  if (p.Choose(t, owner, pick.inRange, 1)) return;
  if (t) {
    if (pick.inRange) {
      p.Strike(t, p.Aip(1));
    } else if (UnitGetDistance(owner, t) < p.Aip(4)) {
      AiTaticsSetMoveParams(monster, 0, AiPetSpeedBonus(context), 0);
      AiTaticsRunToUnitQuiet(game, monster, t);
    } else if (dO < 11) {
      p.Idle(15);
    } else {
      AiTaticsWalkToDistance(game, monster, owner, 8, 6);
    }
    return;
  }
  if (p.Roll(p.Aip(2)) && AiTaticsWander(game, monster, 10)) return;
  p.Idle(15);
}

void AiThinkRecallPetCorpseUser(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  Unit* owner = Owner(game, monster);
  if (!owner) {
    Unit* was = Remembered(p);
    if (was && p.Skill(2) >= 0)
      Recall(p, 2, was, 6, 8);
    else
      p.Idle(10);
    return;
  }
  RecallPick pick;
  if (!RecallStart(p, owner, true, &pick)) return;
  Unit* t = pick.target;
  const i32 limit = p.Aip(4);
  const i32 dO = UnitGetDistance(monster, owner);
  if (p.Skill(2) >= 0 && dO >= 51) {
    Recall(p, 2, owner, 2, 10);
    return;
  }
  // Unlike the fighter, this pet ends its think here even when the move is refused.
  if (dO > p.Aip(5)) {
    p.Move(owner, AI_HIRELING_AHEAD, 1, 100, 0);
    return;
  }
  if (dO > limit && (OwnerRuns(owner) || OwnerWalks(owner))) {
    if (OwnerRuns(owner))
      p.Move(owner, AI_HIRELING_AHEAD, 1, 100, 0);
    else
      p.Move(owner, AI_HIRELING_AHEAD, 0, 0, 0);
    return;
  }
  if (p.Choose(t, owner, pick.inRange, 1)) return;
  bool feed = p.Skill(1) >= 0;
  // While the state lasts no corpse is sought, and value 1 is cleared so that an earlier walk to
  // one is not resumed.
  if (feed && UnitHasState(monster, kStateSated)) {
    p.Value(1) = 0;
    feed = false;
  }
  // Goes for a corpse when the roll succeeds, when there is no target, or when value 1 says it was
  // already on its way. The roll comes first, so it uses the seed in all three cases.
  if (feed && !(!p.Roll(p.Aip(3)) && t && p.Value(1) == 0)) {
    // Searched around the owner but accepted only within half the limit of the pet. On the way, an
    // enemy in reach is struck before the pet goes on.
    Unit* k = SkillsFindCorpseNear(game, owner, 10);
    if (k && UnitGetDistance(k, monster) < limit / 2) {
      if (UnitIsInAttackRange(monster, k, 0)) {
        p.Value(1) = 0;
        p.UseOn(1, k);
      } else if (pick.inRange && t) {
        p.Strike(t, p.Aip(1));
      } else {
        AiTaticsRunToUnitQuiet(game, monster, k);
        p.Value(1) = 1;
        p.Value(2) = static_cast<i32>(k->dwUnitId);
      }
      return;
    }
  }
  if (t && pick.inRange) {
    p.Strike(t, p.Aip(1));
  } else if (t) {
    AiTaticsSetMoveParams(monster, 0, AiPetSpeedBonus(context), 0);
    AiTaticsRunToUnitQuiet(game, monster, t);
  } else if (!(p.Roll(p.Aip(2)) && AiTaticsWander(game, monster, 10))) {
    p.Idle(15);
  }
}

void AiThinkTeleportingPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  Unit* owner = Owner(game, monster);
  if (!owner) {
    p.Idle(10);
    return;
  }
  i32 td = 0;
  u8 r = 0;
  Unit* t = AiTaticsFindTargetWithin(game, monster, context->pControl, &td, &r, 24);
  // An enemy in reach may make it step away first; if the roll or the step fails, the think goes
  // on.
  if (t && r && p.Roll(p.Aip(1)) && AiTaticsWalkAway(game, monster, t, 6, 1)) return;
  // With this chance the pet forgets its target for one think, so Choose below sees only the
  // owner.
  if (p.Roll(p.Aip(2))) {
    t = nullptr;
    r = 0;
  }
  const i32 d = UnitGetDistance(monster, owner);
  // A refused teleport does not end the think; the pet may then still follow on foot.
  if (d > p.Aip(3) && SUnitTeleport(game, monster, UnitGetRoom(owner), UnitGetX(owner), UnitGetY(owner), 0, 1)) {
    p.Idle(25);
    return;
  }
  if (d > p.Aip(4)) {
    if (OwnerWalks(owner) && p.Move(owner, AI_HIRELING_AHEAD, 0, 0, 0)) return;
    if (OwnerRuns(owner) && p.Move(owner, AI_HIRELING_AHEAD, 0, 60, 0)) return;
  }
  if (!p.Choose(t, owner, r, 0)) p.Idle(25);
}

void AiThinkRangedPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  Unit* owner = Owner(game, monster);
  if (!owner) {
    p.Idle(25);
    return;
  }
  if (UnitGetDistance(monster, owner) >= p.Aip(5) && p.Move(owner, AI_HIRELING_TELEPORT, 0, 0, 6)) return;
  if (AiIsInTown(monster)) {
    if (!p.Choose(nullptr, owner, 0, 0)) p.Idle(p.Aip(3));
    return;
  }
  i32 d = 0;
  u8 r = 0;
  Unit* t = AiTaticsFindTargetInRange(game, monster, &d, &r);
  // Targets at column 2 or farther are ignored; with none found, the later test for a null target
  // handles it.
  if (d >= p.Aip(2)) t = nullptr;
  if (p.Choose(t, owner, r, 0)) return;
  if (!t) {
    p.Idle(p.Aip(3));
    return;
  }
  // Backs off from a target that is frozen or whose poison resistance is exactly 100, instead of
  // using its skill on it.
  if (UnitHasState(t, kStateFrozen) || StatsGetUnitStat(t, kStatPoisonResist, 0) == 100) {
    AiTaticsWalkAway(game, monster, t, p.Aip(4) & 0xFF, 0);
    return;
  }
  // The wait starts only when the skill was accepted, so a refused use may be tried on the next
  // think. With column 1 at 50, a use at frame 1000 allows the next from 1051.
  if (!r)
    AiTaticsWalkToUnit(game, monster, t, 7);
  else if (p.Skill(1) < 0 || p.Now() <= p.Value(2) + p.Aip(1))
    p.Idle(p.Aip(3));
  else if (p.UseOn(1, t))
    p.Value(2) = p.Now();
}

void AiThinkCorpseEaterPet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  Unit* owner = Owner(game, monster);
  if (!owner) return;
  if (UnitGetDistance(monster, owner) >= p.Aip(5) && p.Move(owner, AI_HIRELING_TELEPORT, 0, 0, 6)) return;
  Unit* t = context->pTarget && !SUnitIsDead(context->pTarget) ? context->pTarget : nullptr;
  const bool r = t && context->bInRange;
  Unit* k = nullptr;
  BOOL rk = 0;
  const i32 s = p.Skill(1);
  const SkillsRecord* rec = s > 0 ? DataTablesGetSkillsRecord(s) : nullptr;
  if (rec && SkillsGetUnitSkill(monster, s)) {
    // The radius comes from the skill's own formula at the pet's level, held to 5 to 50. It is
    // measured from the owner; the corpse must also lie closer to the pet than column 2.
    const i32 radius = std::clamp(SkillsEvalCalc(monster, rec->nAurarangecalc, s, SkillLevel(monster, s)), 5, 50);
    k = SkillsFindCorpseNear(game, owner, radius);
    if (k && UnitGetDistance(k, monster) >= p.Aip(2))
      k = nullptr;
    else if (k)
      rk = UnitIsInAttackRange(monster, k, 0) ? 1 : 0;
  }
  // Choose is given the corpse instead of the enemy, so the shared mover weighs the way to the
  // corpse.
  if (p.Choose(k, owner, rk, 0)) return;
  // The two feeder classes use a corpse only while the owner lacks life or mana respectively;
  // other classes are not held back.
  bool allowed = true;
  if (monster->dwClassId == static_cast<u32>(kClassLifeFeeder))
    allowed = StatsGetUnitStat(owner, STATS_HITPOINTS, 0) < StatsGetUnitMaxHitPoints(owner);
  else if (monster->dwClassId == static_cast<u32>(kClassManaFeeder))
    allowed = StatsGetUnitStat(owner, 8, 0) < StatsGetUnitMaxMana(owner);
  // The wait starts with the attempt, whether or not the skill was accepted.
  if (k && rk && allowed && p.Value(2) + p.Aip(1) < p.Now()) {
    AiTaticsUseSkill(game, monster, kModeS1, s, k, 0, 0);
    p.Value(2) = p.Now();
    return;
  }
  if (t && r && p.Roll(25)) {
    AiTaticsWalkAway(game, monster, t, p.Aip(4) & 0xFF, 0);
    return;
  }
  if (k)
    AiTaticsWalkToUnit(game, monster, k, 7);
  else
    p.Idle(p.Aip(3));
}

void AiThinkMeleePet(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Pet p{{game, monster, context}};
  Unit* owner = Owner(game, monster);
  // Without an owner it teleports to the remembered player, or idles when that player cannot be
  // found.
  if (!owner) {
    if (Unit* was = Remembered(p))
      p.Move(was, AI_HIRELING_TELEPORT, 0, 0, 0);
    else
      p.Idle(10);
    return;
  }
  p.Value(3) = static_cast<i32>(owner->dwUnitId);
  const i32 d = UnitDist(monster, owner);
  // Fixed distances instead of class columns: teleport from 51, follow from 29 whatever the owner
  // does, and from 19 only while the owner walks or runs.
  if (d >= 51) {
    p.Move(owner, AI_HIRELING_TELEPORT, 0, 0, 0);
    return;
  }
  if (d >= 29) {
    p.Move(owner, AI_HIRELING_AHEAD, 0, 100, 0);
    return;
  }
  if (d > 18) {
    if (OwnerWalks(owner) && p.Move(owner, AI_HIRELING_AHEAD, 0, 0, 0)) return;
    if (OwnerRuns(owner) && p.Move(owner, AI_HIRELING_AHEAD, 0, 100, 0)) return;
  }
  Unit* t0 = OwnersFind(p, owner, nullptr);
  i32 d1 = 0;
  u8 r = 0;
  Unit* t1 = AiTaticsFindTargetWithin(game, monster, context->pControl, &d1, &r, 28);
  Unit* t = nullptr;
  if (t1 && AiTaticsIsApproachOpen(monster, t1))
    t = t1;
  else if (t0 && UnitDist(monster, t0) < 28 && AiTaticsIsApproachOpen(monster, t0))
    t = t0;
  // The speed bonus is set only on a successful roll and must come before the step it is meant
  // for.
  if (!r && t) {
    if (p.Roll(p.Aip(2))) AiTaticsSetMoveParams(monster, 0, AiPetSpeedBonus(context), 40);
    AiTaticsWalkStep(game, monster, t);
    return;
  }
  if (r && t) {
    // Column 3 is the chance of the skill, so at 0 the pet only strikes. Only the strike sets the
    // time of the next think here.
    if (!p.Roll(p.Aip(3)))
      p.Strike(t, p.Aip(1));
    else
      AiTaticsSequenceSkill(game, monster, p.Skill(1), t, 0, 0);
    return;
  }
  if (d > 16)
    p.Move(owner, AI_HIRELING_AHEAD, 0, 0, 0);
  else
    p.Idle(15);
}
