/*
 * Runs the thinks of melee monsters as small state machines. WithTarget hands the lambda a Think,
 * and rolls against the monster's Aip numbers choose between a strike, a walk and an idle. What
 * must outlast one think is kept in the monster's AI values or as the current command of its
 * queue. CryCharge feeds that queue: a leader calls it, and the scatter and leader thinks then
 * follow command 1 until it is dropped.
 */
#include "VqGame/Ai/AiThinkPhases.h"

#include <algorithm>

#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"

using namespace aithink;

namespace {

constexpr i32 kEventThink = 2;
constexpr u32 kModeDeath = 0, kModeNeutral = 1, kModeDead = 12;
constexpr u32 kCommandCharge = 1;
constexpr i32 kStatRegen = 74;
constexpr i32 kStateChargedA = 90, kStateChargedB = 91;
constexpr i32 kOverlayChargedA = 150, kOverlayChargedB = 46;
constexpr i32 kAllySearches = 7;

i32 Stat(Unit* u, i32 stat) { return StatsGetUnitBaseStat(u, stat, 0); }

// The leader is its own owner, so a monster that follows another fails this test and can't raise
// the cry.
bool Leads(const Think& t) { return AiGeneralGetOwner(t.game, t.m) == t.m; }

// Command 1 to the pack and as the monster's own.
void CryCharge(const Think& t) {
  // The braces zero the fields not set here. The push puts the command in the leader's own queue,
  // where AiThinkLeaderCharge reads it back right after the call.
  AiCommand c{};
  c.dwId = kCommandCharge;
  AiGeneralBroadcastCommand(t.game, t.m, &c);
  AiGeneralPushCommand(t.game, t.m, &c);
}

}  // namespace

i32 AiFindNearestAllyCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u == monster || u->eType != UNIT_MONSTER || UnitGetAlignment(u) != 0) return 0;
  const i64 d2 = MonsterAIGetDistanceSquared(monster, u);
  // Strictly nearer, so of two equally far monsters the first one scanned stays. Returning 0 even
  // on a match lets the scan go on to nearer ones.
  if (d2 < s->nBestSquared) s->pBest = u, s->nBestSquared = d2;
  return 0;
}

void AiThinkCautiousMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (!t.InReach() && AiTaticsWasJustHit(t.m)) {
      t.Strike(kModeA2);
      return;
    }
    const i32 life = AiTaticsGetLifePercent(t.m);
    // The unit found may differ from t.target, and the roll is spent only once there is one. False
    // means no action was asked for, so the caller must choose another.
    auto strikeFound = [&](i32 chance) {
      i32 d = 0;
      u8 in = 0;
      Unit* other = AiTaticsFindTargetInRange(t.game, t.m, &d, &in);
      if (!other || !t.Roll(chance)) return false;
      AiTaticsModeOnUnit(t.game, t.m, kModeA2, other);
      return true;
    };
    // Aip(1) parts bold from cautious by life percentage: with 40, a monster at 40 still presses
    // the attack and one at 39 hangs back.
    if (life >= t.Aip(1)) {
      if (t.InReach()) t.Strike(kModeA1);
      else if (!(t.Distance() < 15 && strikeFound(t.Aip(3)))) t.Walk();
      return;
    }
    if (t.Distance() >= 3) {
      if (t.Distance() > 15) AiTaticsWalkToUnitSteps(t.game, t.m, t.target, 6);
      else if (strikeFound(t.Aip(4))) return;
      else if (!t.Roll(t.Aip(2))) t.Idle(10);
      else AiTaticsApproach(t.game, t.m, t.target, 3, 0);
      return;
    }
    AiTaticsSetMoveParams(t.m, 0, 50, 0);
    // Closer than 3 the hurt monster backs off; when no way out is found it fights instead of
    // standing still.
    if (!AiTaticsWalkAway(t.game, t.m, t.target, 5, 1)) t.Strike(kModeA2);
  });
}

void AiThinkLungeMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // A 1 marks a lunge begun by an earlier think. It is good for one think only: out of reach it
    // is cleared below and a new roll decides.
    if (t.Value1() == 1 && t.InReach()) {
      t.Value1() = 0;
      t.Strike(kModeA1);
      return;
    }
    t.Value1() = 0;
    const i32 r = AiThinkRoll(t.m);
    auto backOff = [&] {
      AiTaticsSetMoveParamsFromData(t.m, 0, t.Aip(4), 0);
      if (!AiTaticsWalkAway(t.game, t.m, t.target, 4, 1)) t.Strike(kModeA1);
    };
    if (t.InReach()) {
      if (r < t.Aip(3)) t.Strike(kModeA1);
      else backOff();
      return;
    }
    if (r < t.Aip(1)) {
      AiTaticsSetMoveParamsFromData(t.m, 0, t.Aip(5), t.Distance());
      t.Value1() = 1;
      t.WalkPlain();
      return;
    }
    if (t.Distance() > 3) {
      if (!t.Roll(t.Aip(2))) {
        AiTaticsSetMoveParams(t.m, 0, 0, 0);
        AiTaticsWander(t.game, t.m, 3);
      } else {
        AiTaticsSetMoveParams(t.m, 0, -50, 0);
        AiTaticsWander(t.game, t.m, 4);
      }
      return;
    }
    backOff();
  });
}

void AiThinkScatterOnAllyDeath(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    if (t.m->dwMode == kModeDeath || t.m->dwMode == kModeDead) return;
    // Drops the thinks already queued, so that the one following from the choice below is not
    // joined by an older one.
    EventRemoveUnitEventsOfType(t.game, t.m, kEventThink, 0);
    // stand-in (room death rings): rooms keep no ring of their last deaths
    // yet, so no dying pack member is seen and the scatter never starts.
    if (t.m->dwMode != kModeNeutral) {
      t.Idle(10);
      return;
    }
    // A command outranks the rest of the think. Command 1 stays current through walks, idles and
    // strikes, and goes when a walk can't start; other ids are dropped unanswered.
    if (AiCommand* c = AiGeneralGetCurrentCommand(t.m)) {
      if (c->dwId != kCommandCharge) {
        AiGeneralRemoveCurrentCommand(t.game, t.m);
        t.Idle(10);
      } else if (!t.InReach()) {
        if (!t.WalkPlain()) AiGeneralRemoveCurrentCommand(t.game, t.m);
      } else if (!t.Roll(t.Aip(3))) {
        t.Idle(5);
      } else {
        t.Strike(!t.Roll(t.Aip(4)) ? kModeA2 : kModeA1);
      }
      return;
    }
    if (!t.InReach() && AiTaticsWasJustHit(t.m)) {
      t.WalkPlain();
      return;
    }
    if (t.Distance() < 15 && Leads(t) && t.Roll(t.Aip(1))) {
      CryCharge(t);
      t.Strike(kModeS2);
      return;
    }
    if (!t.InReach()) {
      if (t.Distance() <= t.Aip(2)) t.Walk();
      else if (!t.Roll(30)) t.Idle(10);
      else AiTaticsWander(t.game, t.m, 3);
      return;
    }
    if (t.Value1() == 0 && !t.Roll(t.Aip(3))) {
      if (t.Roll(30)) t.Strike(kModeS2);
      else t.Idle(10);
      return;
    }
    t.Value1() = 0;
    t.Strike(!t.Roll(t.Aip(4)) ? kModeA2 : kModeA1);
  });
}

void AiThinkChargeUpMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    // References into the AI values, so what is written here is still there at the next think.
    // count numbers the thinks of a cycle, and regroups counts vain searches for an ally.
    i32& count = t.Value(1);
    i32& charged = t.Value(2);
    i32& regroups = t.Value(3);
    const bool kindA = t.Aip(6) == 1;
    if (count == 0) {
      UnitSetState(t.m, kStateChargedA, 0);
      UnitSetState(t.m, kStateChargedB, 0);
      charged = 0;
    }
    count += 1;
    // Reaching Aip(5) only shows the overlay and waits; the state and the charge come one think
    // later. With Aip(5) at 10, count 10 shows the overlay and count 11 charges.
    if (count == t.Aip(5)) {
      UnitSetOverlay(t.m, kindA ? kOverlayChargedA : kOverlayChargedB, 0);
      t.Idle(t.AiDel() + 1);
      return;
    }
    if (count > t.Aip(5)) {
      UnitSetState(t.m, kindA ? kStateChargedA : kStateChargedB, 1);
      charged = 1;
    }
    // Only empty scans raise regroups, and this think never sets it back: after seven of them a
    // hurt monster stops looking for allies.
    if (regroups < kAllySearches && AiTaticsGetLifePercent(t.m) < t.Aip(1)) {
      AiSearchRecord ally;
      AiTaticsScanUnits(t.game, t.m, &ally, &AiFindNearestAllyCallback, 0);
      if (ally.pBest) {
        AiTaticsWalkToUnit(t.game, t.m, ally.pBest, 0);
        return;
      }
      regroups += 1;
    }
    bool acted = false;
    if (t.Distance() >= 5 && !charged && t.Roll(t.Aip(2))) acted = AiTaticsApproach(t.game, t.m, t.target, 0, 0);
    if (!acted && t.InReach()) {
      if (charged && t.Skill1() >= 0) {
        t.UseSkill1();
        // With count at 0 the next think clears the state, which ends the charge the skill has
        // spent.
        count = 0;
        charged = 0;
        return;
      }
      if (t.Roll(t.Aip(3))) acted = t.Strike(!t.Roll(t.Aip(7)) ? kModeA1 : kModeA2);
    } else if (!acted) {
      if (charged) acted = t.WalkPlain();
      else if (t.Roll(t.Aip(4))) acted = t.WalkPlain();
    }
    // The cycle ends by its count whatever this think did; the idle only
    // when it asked for nothing else.
    const i32 limit = std::max(24 - t.Aip(5), 6);
    // With Aip(5) at 10 the limit is 14 and count 25 resets; with 20 it is 6 and count 27 resets.
    // The test is not for equality because early returns above may skip it.
    if (count > t.Aip(5) + limit) count = charged = 0;
    if (!acted) t.Idle(15);
  });
}

void AiThinkSprintMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& left = t.Value(1);
    i32& struck = t.Value(2);
    i32& bonus = t.Value(3);
    const i32 life = AiTaticsGetLifePercent(t.m);
    const i32 advantage = RunAdvantage(t.ctx->pMonStats);
    if (left != 0) {
      struck = 0;
      left -= 1;
      // Takes off exactly what was added and zeroes bonus, so passing here again subtracts
      // nothing.
      if (left <= 0 || life > 75) {
        StatsSetUnitStat(t.m, kStatRegen, Stat(t.m, kStatRegen) - bonus, 0);
        bonus = 0;
      }
      if (t.InReach()) {
        if (t.Roll(33)) {
          t.Strike(t.Roll(t.Aip(4)) ? kModeA1 : kModeA2);
          return;
        }
      } else if (life > 75) {
        left = 0;
        AiTaticsSetMoveParams(t.m, 13, advantage, 0);
        AiTaticsWalkToUnitDirect(t.game, t.m, t.target, kWalkFlags);
        return;
      }
      if (t.Distance() >= 24 && !AiTaticsWasJustHit(t.m)) {
        if (t.Roll(33)) AiTaticsApproach(t.game, t.m, t.target, 4, 0);
        t.Idle(20);
        return;
      }
      AiTaticsSetMoveParams(t.m, 2, advantage, 0);
      if (AiTaticsWalkAway(t.game, t.m, t.target, 15, 1)) return;
      if (!t.InReach()) AiTaticsWander(t.game, t.m, 5);
      else t.Strike(!t.Roll(t.Aip(4)) ? kModeA2 : kModeA1);
      return;
    }
    if (!t.InReach()) {
      AiTaticsWalkToUnitDirect(t.game, t.m, t.target, kWalkFlags);
      return;
    }
    const bool hit = AiTaticsWasJustHit(t.m);
    if (hit && life < t.Aip(1) && t.Roll(50)) {
      left = static_cast<i32>(SeedRoll(&t.m->tSeed, 5)) + 2;
      const i32 regen = Stat(t.m, kStatRegen);
      // With Aip(5) at 4 and a regeneration of 20 the bonus is 10. The division drops fractions,
      // so a small product gives 0 and leaves the stat alone.
      bonus = regen != 0 ? t.Aip(5) * regen / 8 : 0;
      if (bonus) StatsSetUnitStat(t.m, kStatRegen, regen + bonus, 0);
      AiTaticsSetMoveParams(t.m, 2, advantage, 0);
      AiTaticsWalkAway(t.game, t.m, t.target, 15, 0);
      return;
    }
    if (hit && struck && t.Roll(20)) {
      AiTaticsApproach(t.game, t.m, t.target, 3, 0);
      struck = 0;
      return;
    }
    // The first blow needs no Aip(3) roll; struck makes the later ones pass it.
    if (struck && !t.Roll(t.Aip(3))) {
      if (t.Roll(t.Aip(2))) {
        AiTaticsApproach(t.game, t.m, t.target, 3, 0);
        struck = 0;
      }
      t.Idle(15);
      return;
    }
    struck = 1;
    t.Strike(t.Roll(t.Aip(4)) ? kModeA1 : kModeA2);
  });
}

void AiThinkLeaderCharge(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    AiCommand* c = AiGeneralGetCurrentCommand(t.m);
    if (!c && t.Distance() < 20 && Leads(t) && t.Roll(t.Aip(5))) {
      CryCharge(t);
      // The cry has just filled this monster's own queue, so reading again starts the charge in
      // the same think.
      c = AiGeneralGetCurrentCommand(t.m);
    }
    if (c && c->dwId == kCommandCharge) {
      if (t.InReach() && t.Skill1() >= 0) {
        AiGeneralRemoveCurrentCommand(t.game, t.m);
        t.UseSkill1();
      } else {
        AiTaticsSetMoveParams(t.m, 2, 100, 0);
        // Without this way out, a blocked monster would keep the command and try the same walk at
        // every think.
        if (!t.WalkPlain()) AiGeneralRemoveCurrentCommand(t.game, t.m);
      }
      return;
    }
    if (t.InReach()) {
      if (!t.Roll(t.Aip(1))) t.Idle(t.Aip(3));
      else if (t.Skill1() >= 0 && t.Roll(t.Aip(4))) t.UseSkill1();
      else t.Strike(!t.Roll(t.Aip(2)) ? kModeA2 : kModeA1);
      return;
    }
    // Value1 alternates the two ways of closing in: one approach, then walks until a roll above 10
    // allows the next approach.
    if (t.Value1() == 0) {
      AiTaticsApproach(t.game, t.m, t.target, 0, 0);
      t.Value1() = 1;
      return;
    }
    AiTaticsSetMoveParams(t.m, 2, 0, 4);
    t.Walk();
    if (AiThinkRoll(t.m) > 10) t.Value1() = 0;
  });
}
