/*
 * Runs monsters that bring out others or end their own lives, a step per think, with counts, frame
 * marks and phases kept in the AI values between thinks. Nest and the directional spawner produce
 * young by using Skill1 after AiCanSpawnAt has accepted a square, while the egg layer and the
 * birth-giver create units directly through SpawnYoung. Lives end through AiVanish, a plain change
 * to death mode or SUnitDmgKillUnit. Thinks built straight from ctx->pTarget can run without a
 * target, so they must test it before measuring a distance.
 */
#include "VqGame/Ai/AiThinkSpawners.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/UNIT/SUnitDmg.h"

using namespace aithink;

namespace {

constexpr u32 kModeDeath = 0, kModeNeutral = 1, kModeS1 = 8, kModeS3 = 10, kModeS4 = 11;
constexpr u32 kFlagNoDrop = 0x20000, kFlagSpawned = 0x4000000;
constexpr u16 kSpawnFlags = 66;
constexpr i32 kClassNest = 206, kClassHive = 228, kClassYoung = 298, kClassChain = 301, kClassMother = 711;
constexpr i32 kStateNewborn = 184, kOverlayNewborn = 202;
constexpr i32 kScanCountClass = 12;
constexpr i32 kEventMode = 0;

// A class number only when the monster table has that many rows.
i32 ClassIf(i32 classId) { return DataTablesGetMonStatsRecord(classId) ? classId : -1; }

// A class the AI record names that the table lacks: said once a class.
void LogUnknownClass(u32 classId) {
  // Both statics are shared by every caller in the process. The lock guards the set, and insert
  // reports true only the first time a class is added, which limits the message to one per class.
  static std::mutex lock;
  static std::set<u32> told;
  std::lock_guard<std::mutex> hold(lock);
  if (told.insert(classId).second)
    LogPrintf("A spawner's AI names monster class %u, which the table lacks; it spawns nothing.", classId);
}

// The class, mode and square of a spawner's young: its class row's spawn
// columns, or the AI record's spawn class when asked and set. -1 for none.
i32 YoungOf(Unit* m, bool fromRecord, i32* mode, i32* x, i32* y) {
  const i32 cls = MonsterGetSpawnInfo(m, 1, 0, 0, mode, x, y);
  if (!fromRecord) return cls;
  const u32 word = AiGeneralGetSpawnClass(m);
  // All bits set means the record names no class, and the class row's own young is used. A named
  // class that the table lacks gives -1 and does not fall back to the row.
  if (word == 0xFFFFFFFFu) return cls;
  if (!DataTablesGetMonStatsRecord(static_cast<i32>(word))) {
    LogUnknownClass(word);
    return -1;
  }
  // Without a young of its own the row offers no usable mode or square, so the spawner's own
  // position and neutral mode stand in. With one, the record's class takes over the row's mode and
  // square.
  if (cls < 0) {
    *mode = static_cast<i32>(kModeNeutral);
    UnitGetCoords(m, x, y);
  }
  return static_cast<i32>(word);
}

// Null when there is no class, no room holds the square or the spawn itself fails. Callers count
// only a unit that came back.
Unit* SpawnYoung(const Think& t, bool fromRecord) {
  i32 mode = static_cast<i32>(kModeNeutral), x = 0, y = 0;
  const i32 cls = YoungOf(t.m, fromRecord, &mode, &x, &y);
  if (cls < 0) return nullptr;
  GameRoom* room = RoomFindContainingPoint(UnitGetRoom(t.m), x, y);
  if (!room) return nullptr;
  return MonsterSpawnAt(t.game, room, x, y, cls, static_cast<u32>(mode), 2, kSpawnFlags);
}

void Nest(const Think& t, i32 far, i32 young, bool strict) {
  if (t.Distance() > far) {
    t.Idle(25);
    return;
  }
  // Reached only with the target within far, so a nest that has made its full number stays until a
  // target comes near.
  i32& last = t.Value(1);
  i32& made = t.Value(2);
  // The limits differ by one: with Aip(3) = 5 the plain nest vanishes once 5 are made, the strict
  // one once 6 are.
  if (strict ? made > t.Aip(3) : made >= t.Aip(3)) {
    AiVanish(t.game, t.m);
    return;
  }
  if (t.Skill1() >= 0 && std::abs(Now(t) - last) >= t.Aip(1)) {
    // The plain nest restarts its timer before the square is tested, so a blocked square costs a
    // full Aip(1) wait. The strict one stamps the time only on success and tries again at its next
    // think.
    if (!strict) last = Now(t);
    const i32 cls = ClassIf(young);
    if (cls >= 0 && AiCanSpawnAt(t.game, UnitGetRoom(t.m), cls, UnitGetX(t.m), UnitGetY(t.m))) {
      if (strict) last = Now(t);
      ++made;
      t.UseSkill1();
      return;
    }
  }
  t.Idle(20 + AiThinkRoll(t.m) % 10);
}

// Strikes (A1) or shots (Skill1) while the target stays within aip1, at
// most aip2 of them, an idle between each; then it vanishes.
void Limited(const Think& t, bool shots) {
  i32& done = t.Value(1);
  i32& rest = t.Value(2);
  // The target is tested first because Distance needs one. Losing the target or letting it get
  // beyond Aip(1) ends the monster; it does not merely wait.
  if (!t.target || t.Distance() > t.Aip(1) || done >= t.Aip(2)) {
    AiVanish(t.game, t.m);
    return;
  }
  // Acts and rests alternate: with Aip(2) = 2 it strikes, idles, strikes and vanishes on the think
  // after. A shooter without Skill1 idles here until its target leaves.
  if (rest || (shots && t.Skill1() < 0)) {
    rest = 0;
    t.Idle(t.Aip(3));
    return;
  }
  if (shots) t.UseSkill1();
  else t.Strike(kModeA1);
  ++done;
  rest = 1;
}

}  // namespace

void AiVanish(KGAMEDATA* game, Unit* monster) {
  if (!game || !monster) return;
  // Set before the mode change, so the flag is already on the unit when its death begins.
  monster->dwFlags |= kFlagNoDrop;
  AiTaticsModeAtPoint(game, monster, kModeDeath, 0, 0);
}

// Returns 1 only when the skill was issued, which is what lets the caller count a young. Needs
// Skill1 and a table row for the young's class.
BOOL AiSpawnInDirection(KGAMEDATA* game, Unit* monster, Unit* target, MonsterAiThinkContext* ctx) {
  static constexpr i32 kTurns[8] = {6, 4, 2, 2, 2, 0, 6, 6};
  static constexpr i32 kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
  static constexpr i32 kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
  if (!game || !monster || !target || !ctx || !ctx->pMonStats) return 0;
  const Think t{game, monster, ctx, target};
  const i32 cls = ClassIf(kClassYoung);
  if (t.Skill1() < 0 || cls < 0) return 0;
  // Reduces the direction to one of eight parts. Direction 20 gives 20 >> 3 = 2, kTurns[2] = 2 and
  // the offset (0, 1), so the first square tried is 3 below in y. kTurns holds only even entries,
  // so the squares tried are the four straight ones.
  const i32 start = (UnitGetDirectionToPoint(monster, UnitGetX(target), UnitGetY(target)) >> 3) & 7;
  for (i32 i = 0; i < 8; ++i) {
    const i32 d = kTurns[(start + i) & 7];
    const i32 x = UnitGetX(monster) + 3 * kDx[d], y = UnitGetY(monster) + 3 * kDy[d];
    if (!AiCanSpawnAt(game, UnitGetRoom(monster), cls, x, y)) continue;
    AiTaticsUseSkill(game, monster, ctx->pMonStats->nSkillMode[0], t.Skill1(), nullptr, x, y);
    return 1;
  }
  return 0;
}

void AiAssignSpawnTimer(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext*) {
  if (!game) return;
  // Matches the layout Nest reads, the frame of the last young and the number made, so a first
  // young waits Aip(1) frames from the assignment.
  AiGeneralSetValue(monster, 1, game->nFrame);
  AiGeneralSetValue(monster, 2, 0);
}

void AiThinkSpawnerA(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) { Nest(t, 20, kClassNest, false); });
}

void AiThinkSpawnerB(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) { Nest(t, 25, kClassHive, true); });
}

// One egg takes three thinks: start the laying mode, spawn, then rest. With Aip(2) = 4 the waits
// are 4, 4 and 4 * 25 = 100.
void AiThinkEggLayer(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  const Think t{game, monster, ctx, ctx->pTarget};
  i32& laid = t.Value(1);
  i32& laying = t.Value(2);
  i32& resting = t.Value(3);
  if (resting) {
    t.Idle(t.Aip(2) * 25);
    resting = 0;
    return;
  }
  if (!laying) {
    // With every egg laid it keeps its mode and thinks no more.
    if (laid >= t.Aip(1)) return;
    AiTaticsModeAtPointStep(game, monster, kModeS1, UnitGetX(monster), UnitGetY(monster));
    AiTaticsThinkAfter(game, monster, t.Aip(2));
    laying = 1;
    return;
  }
  // A failed spawn is not counted but still leads to the rest, so that egg is tried again in the
  // next round.
  if (Unit* egg = SpawnYoung(t, true)) {
    egg->dwFlags |= kFlagSpawned;
    ++laid;
  }
  AiTaticsThinkAfter(game, monster, t.Aip(2));
  laying = 0;
  resting = 1;
}

// The unit's mode is the state: neutral waits for a target within 5, then S3, S4 and the births
// follow. Any other mode, or S4 with none left, falls out of the switch into death.
void AiThinkBirthSpawner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  const Think t{game, monster, ctx, ctx->pTarget};
  i32& next = t.Value(1);
  i32& left = t.Value(2);
  // First think only: later thinks find a positive frame in next, so the number left is loaded
  // once.
  if (next < 1) {
    next = Now(t) + t.Aip(2);
    left = t.Aip(1);
  }
  switch (monster->dwMode) {
    case kModeNeutral:
      if (!t.target || t.Distance() > 5) {
        t.Idle(5);
      } else {
        AiTaticsModeAtPoint(game, monster, kModeS3, 0, 0);
        AiTaticsThinkAfter(game, monster, 20);
      }
      return;
    case kModeS3:
      AiTaticsModeAtPoint(game, monster, kModeS4, 0, 0);
      AiTaticsThinkAfter(game, monster, 20);
      return;
    case kModeS4:
      if (left >= 1) {
        if (Now(t) > next) {
          // The next birth time moves on even when the spawn fails, but left drops only for a
          // young that appeared.
          next = Now(t) + t.Aip(2);
          if (Unit* young = SpawnYoung(t, false)) {
            --left;
            young->dwFlags |= kFlagSpawned | kFlagNoDrop;
            if (monster->dwClassId == static_cast<u32>(kClassMother)) {
              UnitSetState(young, kStateNewborn, 1);
              UnitSetOverlay(young, kOverlayNewborn, 0);
            }
          }
        }
        AiTaticsThinkAfter(game, monster, t.Aip(2));
        return;
      }
      break;
    default: break;
  }
  AiTaticsModeAtPoint(game, monster, kModeDeath, 0, 0);
}

void AiThinkDirectionalSpawner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [ctx](const Think& t) {
    i32& made = t.Value(1);
    // Two limits apply: Aip(1) caps the young made over its life, Aip(2) those the scan counts
    // within 25 now.
    if (made < t.Aip(1) && UnitGetAlignment(t.m) == 0 && t.Roll(t.Aip(3))) {
      const MonStatsRecord* chain = DataTablesGetMonStatsRecord(kClassChain);
      AiSearchRecord count;
      count.nRange = 25;
      count.nClass = chain ? ClassIf(chain->wNextInClass) : -1;
      AiTaticsScanUnits(t.game, t.m, &count, nullptr, kScanCountClass);
      if (count.nCount < t.Aip(2) && AiSpawnInDirection(t.game, t.m, t.target, ctx)) {
        ++made;
        return;
      }
    }
    if (t.InReach()) {
      if (!t.Roll(t.Aip(4))) t.Idle(t.Aip(7));
      else t.Strike(kModeA1);
      return;
    }
    // While young remain to be made it hangs back, idling or closing in partly; once the number is
    // reached it walks straight to the target.
    if (made < t.Aip(1) && !t.Roll(t.Aip(5))) {
      if (!t.Roll(t.Aip(6))) t.Idle(15);
      else AiTaticsApproach(t.game, t.m, t.target, 4, 0);
      return;
    }
    t.Walk();
  });
}

void AiThinkSuicideSkill(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& used = t.Value(1);
    // The skill and the death are split over two thinks, so the skill has Aip(1) to play out
    // before its user is killed.
    if (used == 1) {
      SUnitDmgKillUnit(t.game, t.m, t.target, 0);
      t.Idle(t.Aip(1));
      return;
    }
    if (t.Skill1() >= 0 && t.Roll(t.Aip(2))) {
      t.UseSkill1();
      AiTaticsThinkAfter(t.game, t.m, t.Aip(1));
      used = 1;
      return;
    }
    t.Idle(t.Aip(1));
  });
}

void AiThinkKamikaze(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  WithTarget(game, monster, ctx, [](const Think& t) {
    i32& phase = t.Value(1);
    // Phases only go up: 0 waits for a near target or a hit, 1 chases, 2 kills the monster. A hit
    // wakes it at whatever distance the target stands.
    if (phase == 0 && (t.Distance() < t.Aip(2) || AiTaticsWasJustHit(t.m))) {
      t.Strike(kModeS1);
      phase = 1;
      return;
    }
    if (phase == 1) {
      if (t.InReach()) {
        t.Strike(kModeS1);
        EventAddToUnit(t.game, t.m, kEventMode, Now(t) + 1, 0, 0);
        phase = 2;
      } else if (!t.Roll(t.Aip(1))) {
        AiTaticsWander(t.game, t.m, 8);
      } else {
        t.WalkPlain();
      }
      return;
    }
    if (phase == 2) {
      SUnitDmgKillUnit(t.game, t.m, t.target, 0);
      return;
    }
    t.Idle(t.Aip(3));
  });
}

void AiThinkLimitedStrikes(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  Limited(Think{game, monster, ctx, ctx->pTarget}, false);
}

void AiThinkLimitedShots(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* ctx) {
  if (!game || !monster || !ctx || !ctx->pControl) return;
  Limited(Think{game, monster, ctx, ctx->pTarget}, true);
}
