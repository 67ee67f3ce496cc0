/*
 * Runs a monster that fights with a wind-up and a strike or cast, and now and then joins its kin
 * in a dance around the target. One of them gathers the others, writes a state and a dancer number
 * into each control, and from then on every dancer runs its own figures. They keep together
 * without messages, because all waits are aligned to multiples of the game's frame counter. AI
 * value 1 is the state; values 2 and 3 change meaning between fight and dance, so leaving a dance
 * must set value 3 anew.
 */
#include "VqGame/Ai/AiThinkDance.h"

#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/GAME/Event.h"

using namespace aithink;

namespace {

constexpr i32 kFamily = 118;
constexpr u32 kModeDying = 0, kModeWalk = 2, kModeCast = 7, kModeS1 = 8, kModeDead = 12;
constexpr i32 kLongBeat = 337, kShortBeat = 67;
constexpr i32 kRest = 1800;
constexpr i32 kGatherSquared = 32 * 32;
constexpr i32 kStatReward = 80;
constexpr i32 kRewardFrames = 1728000;
constexpr i32 kEventStatsExpire = 12;

// Offsets from the target's present square: px, py is where the dancer stands and cx, cy where it
// casts, so the whole figure moves along with the target.
struct Spot {
  i8 px, py, cx, cy;
};
// [state 6..12][dancer 1..4]
constexpr Spot kFour[7][4] = {
    {{-10, -3, 1, -5}, {1, -5, 6, 0}, {6, 0, 4, 10}, {4, 10, -10, -3}},
    {{-9, -2, 1, 8}, {-6, -11, -9, -2}, {-2, -5, -5, 4}, {6, 1, 1, 8}},
    {{0, 13, -12, 0}, {-12, 0, 7, 5}, {7, 5, -3, -11}, {-3, -11, 11, -2}},
    {{-15, -3, 7, 9}, {-6, -3, -15, -3}, {-4, -5, -6, -13}, {-6, -13, 9, 7}},
    {{-12, -2, -5, -7}, {-6, 2, -5, -7}, {-5, 5, 9, 0}, {1, 11, -12, -2}},
    {{-13, -6, -8, -11}, {-8, -11, -2, -6}, {-7, 0, -2, -6}, {1, 8, -13, -6}},
    {{-5, -8, -8, 1}, {-8, 1, 1, -6}, {1, -6, 6, 9}, {6, 9, 0, 0}},
};
// Each casts at another dancer's spot, in the order 1, 3, 5, 2, 4 and back to 1, which draws a
// star.
constexpr Spot kFive[5] = {{-5, -5, 6, 3}, {3, -5, 3, 6}, {6, 3, -5, 3}, {3, 6, -5, -5}, {-5, 3, 3, -5}};

// Waits to the next multiple of 337: at frame 1000 the remainder is 326, so the wait is 11 and
// ends at 1011. Exactly on a beat it waits a full 337, never 0.
void WaitLongBeat(KGAMEDATA* game, Unit* m) { AiTaticsIdle(game, m, kLongBeat - game->nFrame % kLongBeat); }
void Fight(const Think& t) {
  t.Value(1) = 2;
  t.Idle(8);
}
void EndDance(const Think& t) {
  t.Value(1) = 2;
  // Value 3 held the dancer number until now; from here it is the frame before which no new dance
  // may start.
  t.Value(3) = Now(t) + kRest;
  WaitLongBeat(t.game, t.m);
}

struct Gathering {
  AiSearchRecord base;
  Unit* kin[6] = {};
  i32 n = 0;
};
i32 GatherKin(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* record) {
  auto* g = reinterpret_cast<Gathering*>(record);
  if (!AiIsDanceKin(u)) return 0;
  const i64 dx = UnitGetX(u) - UnitGetX(monster), dy = UnitGetY(u) - UnitGetY(monster);
  if (dx * dx + dy * dy >= kGatherSquared) return 0;
  // Counts on past the array's end without storing, so a crowd of six or more is seen as too large
  // instead of being cut down to a fitting number.
  if (g->n < 6) g->kin[g->n] = u;
  ++g->n;
  return 0;
}

// Gives the player a timed stat of 50, 100 or 150 for difficulty 0, 1 or 2. The list's expiry and
// the event share one end frame, so they must be changed together.
void Reward(const Think& t) {
  Unit* p = t.target;
  if (!p || p->eType != UNIT_PLAYER || p->dwMode == kModeDying || p->dwMode == 17) return;
  const i32 end = Now(t) + kRewardFrames;
  StatList* list = StatsAllocList(t.game->pMemPool, STATLIST_TIMED, end, UNIT_PLAYER, UnitGetId(p), __FILE__, __LINE__);
  if (!list) return;
  StatsListSetStat(list, kStatReward, 50 * (t.game->bDifficulty + 1), 0);
  StatsListSetExpireFrame(list, end);
  StatsListLinkToUnit(p, list, 1);
  EventAddToUnit(t.game, p, kEventStatsExpire, end, 0, 0);
}

// One think of a figure: reach the spot, cast on three short beats, then move to the next state on
// a long beat. Value 2 counts the beats and starts at 0 for each figure.
void Figure(const Think& t, i32 state) {
  i32& beats = t.Value(2);
  const i32 dancer = t.Value(3);
  i32 px = 0, py = 0, cx = 0, cy = 0;
  if (!AiDanceSpot(state, dancer, &px, &py, &cx, &cy)) return Fight(t);
  const i32 tx = UnitGetX(t.target), ty = UnitGetY(t.target);
  if (AiTaticsGetPathDistanceToPoint(t.m, tx + px, ty + py) > 3) {
    if (t.Roll(34)) AiTaticsWander(t.game, t.m, 4);
    else AiTaticsModeAtPointFree(t.game, t.m, kModeWalk, tx + px, ty + py);
    return;
  }
  if (beats < 3) {
    // At frame 1000 the remainder by 67 is 62, so it waits 5 frames and acts at 1005, together
    // with every dancer already in place.
    if (Now(t) % kShortBeat != 0) {
      t.Idle(kShortBeat - Now(t) % kShortBeat);
      return;
    }
    ++beats;
    // A 0,0 cast offset means the dancer sits this beat out; it still counts.
    if (cx == 0 && cy == 0) t.Idle(kShortBeat);
    else AiTaticsModeAtPoint(t.game, t.m, kModeCast, tx + cx, ty + cy);
    return;
  }
  // The five-dancer figure is a single one and ends here, before the reward that each finished
  // four-dancer figure brings.
  if (state == 5) return EndDance(t);
  beats = 0;
  if (state == 12) {
    EndDance(t);
  } else {
    t.Value(1) = state + 1;
    WaitLongBeat(t.game, t.m);
  }
  Reward(t);
}

}  // namespace

BOOL AiIsDanceKin(Unit* unit) {
  return unit && unit->eType == UNIT_MONSTER && unit->dwMode != kModeDying && unit->dwMode != kModeDead &&
                 MonsterGetBaseId(unit) == kFamily
             ? 1
             : 0;
}

// Dancers are numbered from 1. Outside the tables it returns 0 and leaves the outputs unwritten.
BOOL AiDanceSpot(i32 state, i32 dancer, i32* px, i32* py, i32* cx, i32* cy) {
  const Spot* s = nullptr;
  if (state == 5 && dancer >= 1 && dancer <= 5) s = &kFive[dancer - 1];
  else if (state >= 6 && state <= 12 && dancer >= 1 && dancer <= 4) s = &kFour[state - 6][dancer - 1];
  if (!s) return 0;
  *px = s->px, *py = s->py, *cx = s->cx, *cy = s->cy;
  return 1;
}

// States 0 to 3 are the fight, 4 gathers the kin, 5 is the dance of five and 6 to 12 are the
// figures of four. In state 1, value 2 counts the walking thinks left before a wind-up.
void AiThinkGroupDance(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& state = t.Value(1);
    i32& counter = t.Value(2);
    if (state < 4 && Now(t) > t.Value(3)) {
      const i64 dx = UnitGetX(t.target) - UnitGetX(t.m), dy = UnitGetY(t.target) - UnitGetY(t.m);
      // The chance grows with difficulty: rolls 0 to 2 of 1000 pass at difficulty 0, and 0 to 4 at
      // difficulty 2. The gathering then follows in the same think.
      if (dx * dx + dy * dy < kGatherSquared &&
          static_cast<i32>(SeedRoll(&t.m->tSeed, 1000)) <= t.game->bDifficulty + 2)
        state = 4;
    }
    if (state == 4) {
      Gathering g;
      AiTaticsScanRoomUnits(t.game, t.m, &g.base, &GatherKin);
      if (g.n != 4 && g.n != 5) return Fight(t);
      for (i32 i = 0; i < g.n; ++i) {
        MonsterAiControl* c = AiGeneralGetControl(g.kin[i]);
        if (!c) continue;
        // Overwrites whatever each of the kin was doing; the beat count must start at 0, and the
        // scan order gives the dancer number.
        c->anValues[0] = g.n == 4 ? 6 : 5;
        c->anValues[1] = 0;
        c->anValues[2] = i + 1;
        WaitLongBeat(t.game, g.kin[i]);
      }
      WaitLongBeat(t.game, t.m);
      return;
    }
    if (state >= 5 && state <= 12) return Figure(t, state);
    if (state == 1) {
      // The wind-up only sets the state; the blow falls in the next think, as 3 for the strike and
      // 2 for the cast.
      if (counter <= 0) {
        if (t.InReach()) {
          AiTaticsModeAtPoint(t.game, t.m, kModeS1, 0, 0);
          state = 3;
          return;
        }
        if (t.Roll(t.Aip(1))) {
          AiTaticsModeAtPoint(t.game, t.m, kModeS1, 0, 0);
          state = 2;
          return;
        }
      }
      --counter;
      state = 1;
      if (t.Roll(t.Aip(3))) t.WalkPlain();
      else AiTaticsWander(t.game, t.m, 6);
      return;
    }
    // A prepared cast is dropped if the target has come into reach, as a prepared strike is if it
    // has left; the ordinary rolls then decide.
    if (!t.InReach() && (state == 2 || t.Roll(t.Aip(1)))) {
      t.Strike(kModeCast);
      state = 0;
      return;
    }
    if (t.InReach() && (state == 3 || t.Roll(t.Aip(2)))) {
      t.Strike(kModeA1);
      state = 0;
      return;
    }
    state = 1;
    counter = 3;
    if (t.Roll(t.Aip(3))) t.WalkPlain();
    else AiTaticsWander(t.game, t.m, 4);
  });
}
