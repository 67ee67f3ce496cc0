/*
 * Drives monsters with a scripted part: captives, walkers to a quest point, a summoner of
 * super-uniques and fighters with a set routine. A think passes Ready, reads target and distance
 * from the context, then asks AiTatics for an action or an idle. Progress between thinks lives in
 * the control record's AI values as counters, frame numbers or bits. Quest code supplies goals and
 * is told of arrivals. AiQuestVanish takes a monster out through its dying mode, while
 * AiQuestLeaveWorld removes the unit at once, so a caller must return without touching it again.
 */
#include "VqGame/Ai/AiThinkQuest.h"

#include <algorithm>

#include "Corbel/Src/LogManager.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/DataTbls.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/Skills.h"
#include "VqCommon/DATATBLS/SuperUniques.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/DUNGEON/DungeonRecords.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/SKILLS/SkillList.h"
#include "VqCommon/Stats/Stats.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitCombat.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"
#include "VqGame/Ai/AiTatics.h"
#include "VqGame/Ai/AiThinkKit.h"
#include "VqGame/Ai/AiThinkMelee.h"
#include "VqGame/Ai/AiThinkSkills.h"
#include "VqGame/GAME/Event.h"
#include "VqGame/GAME/Game.h"
#include "VqGame/GAME/SCmdPlayers.h"
#include "VqGame/GAME/Targets.h"
#include "VqGame/MONSTER/Monster.h"
#include "VqGame/MONSTER/MonsterSpawn.h"
#include "VqGame/MONSTER/MonsterSpecial.h"
#include "VqGame/QUESTS/A3Scripts.h"
#include "VqGame/QUESTS/QuestScripts.h"
#include "VqGame/UNIT/SUnit.h"
#include "VqGame/UNIT/SUnitMode.h"
#include "VqGame/UNIT/SUnitMove.h"
#include "VqGame/UNIT/SUnitMsg.h"
#include "VqGame/UNIT/SUnitTarget.h"

namespace {

constexpr u32 kModeDying = 0;
constexpr u32 kModeNeutral = 1;
constexpr u32 kModeA1 = 4;
constexpr u32 kModeA2 = 5;
constexpr u32 kModeS1 = 8;
constexpr u32 kModeS2 = 9;
constexpr u32 kModeS3 = 10;
constexpr i32 kEventThink = 2;
constexpr u32 kFlagNoTreasure = 0x20000;
constexpr u32 kNoTargetList = 11;
constexpr i32 kFreeList = 8;
constexpr i32 kStateHeld = 12;
constexpr i32 kStateTribeBusy = 141;
constexpr i32 kStateSummonerDone = 142;
constexpr i32 kStateLeft = 146;
constexpr i32 kStatSummonerClass = 355;
constexpr i32 kSummonerClass = 559;
constexpr i32 kAnnounceSkill = 285;
constexpr i32 kSummonSkill = 286;
constexpr i32 kCompanionSkill = 284;
constexpr i32 kRoomCasterSkill = 302;
constexpr i32 kGuardSkill = 300;
constexpr i32 kExitObjectClass = 563;
constexpr i32 kTribeFamily = 453;
constexpr i32 kTribeSpawnClass = 528;
constexpr i32 kSuperUniqueNumbers[5] = {61, 62, 63, 64, 65};
constexpr i32 kBombardSkills[5] = {287, 288, 303, 304, 305};

// Checks everything a think dereferences unasked, but not the target: a think that uses
// context->pTarget has to test it itself.
bool Ready(KGAMEDATA* game, Unit* m, MonsterAiThinkContext* ctx) { return game && m && ctx && ctx->pControl; }

using aithink::View;

bool InNoTargetList(Unit* m) { return m->dwTargetList == kNoTargetList; }
// Moves only a monster still on list 11, so calling it at every think, as the patroller does,
// changes nothing once it has joined.
void JoinFreeList(KGAMEDATA* game, Unit* m) {
  if (InNoTargetList(m)) TargetsAddUnit(game, m, 0, kFreeList);
}
bool Living(Unit* u) { return u && !SUnitIsDead(u); }
// A negative number stands for an empty skill slot and gives null, as does a skill the unit
// doesn't have.
Skill* Own(Unit* m, i32 skill) { return skill >= 0 ? SkillsGetUnitSkill(m, skill) : nullptr; }

// Looks through the whole act of the near room, so the point may lie in another room or level of
// it. Null when the act number is out of range or the game holds no such act.
GameRoom* RoomAt(KGAMEDATA* game, GameRoom* near, i32 x, i32 y) {
  const i32 act = DungeonGetActFromLevelId(DungeonGetLevelId(near));
  return act >= 0 && act < NUM_ACTS && game->apActs[act] ? DungeonFindRoomInAct(game->apActs[act], x, y) : nullptr;
}

bool RoomHoldsLivingClass(GameRoom* room, i32 cls) {
  for (Unit* u = DungeonSortRoomUnits(room); u; u = u->ptRoomNext)
    if (u->eType == UNIT_MONSTER && static_cast<i32>(u->dwClassId) == cls && !SUnitIsDead(u)) return true;
  return false;
}

}  // namespace

void AiAssignNone(KGAMEDATA*, Unit*, MonsterAiThinkContext*) {}

// The bits sit in anValues[1], the second AI value. A null control reads as no bit set.
BOOL AiTestValue2Bits(const MonsterAiControl* control, i32 mask) {
  return control && (control->anValues[1] & mask) != 0;
}

// Touches only the bits of the mask. The summoner relies on this: from 1, setting 2 gives 3, and
// clearing 1 then leaves 2.
void AiSetValue2Bits(MonsterAiControl* control, i32 mask, BOOL set) {
  if (!control) return;
  if (set)
    control->anValues[1] |= mask;
  else
    control->anValues[1] &= ~mask;
}

void AiQuestVanish(KGAMEDATA* game, Unit* monster) {
  // The flag goes on before the mode change, so it already stands when the dying starts.
  monster->dwFlags |= kFlagNoTreasure;
  AiTaticsModeAtPoint(game, monster, kModeDying, 0, 0);
}

// The order matters: the think events, the path steps and the room's pending entry are dealt with
// while the unit still has its path, room and id. The removal comes last, and the pointer is of no
// use to the caller after it.
void AiQuestLeaveWorld(KGAMEDATA* game, Unit* monster) {
  EventRemoveUnitEventsOfType(game, monster, kEventThink, 0);
  if (auto* path = static_cast<UnitPath*>(monster->hPath)) PathClearSteps(path);
  if (GameRoom* room = UnitGetRoom(monster)) DungeonAddRoomPendingEntry(room, monster->eType, monster->dwUnitId);
  SUnitRemove(game, monster);
}

BOOL AiFindClassAlongRooms(KGAMEDATA* game, Unit* monster) {
  GameRoom* room = UnitGetRoom(monster);
  if (!game || !room) return 0;
  // The class looked for lies 19 rows before the monster's own: class 500 would look for 481. A
  // result outside the table ends the search.
  const i32 wanted = static_cast<i32>(monster->dwClassId) - 19;
  if (wanted < 0 || wanted >= DataTablesGetMonStatsCount()) return 0;
  // The second of the class's pair: the side its rooms run to.
  i32 size = 0, direction = 0;
  DataTablesGetMonStatsPair(wanted, &size, &direction);
  i32 sx = 0, sy = 0;
  // Directions 1 and 2 both run to lower x. Any value outside 0 to 3 means no search at all.
  switch (direction) {
    case 0: sy = -1; break;
    case 1:
    case 2: sx = -1; break;
    case 3: sx = 1; break;
    default: return 0;
  }
  RoomCoords c{};
  DungeonGetRoomCoords(room, &c);
  i32 px = c.nGameX, py = c.nGameY;
  for (i32 i = 0; i < 3; ++i) {
    // Steps by the size of the monster's own room, not of the rooms met. From x 100 with a width
    // of 40 and direction 3 it probes 140, 180 and 220. A point without a room is passed over and
    // the next one is still tried.
    px += c.nSizeGameX * sx;
    py += c.nSizeGameY * sy;
    GameRoom* next = RoomAt(game, room, px, py);
    if (next && RoomHoldsLivingClass(next, wanted)) return 1;
  }
  return 0;
}

// ---- row 88 ----

void AiThinkStrikeThenDie(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  // Two thinks make the whole life: the first strikes at a point 10 to the side and leaves the 1
  // in value 2, the second finds it and vanishes.
  if (v.Value(2) != 1) {
    AiTaticsModeAtPoint(game, monster, kModeA1, UnitGetX(monster) - 10, UnitGetY(monster));
    v.Value(2) = 1;
    return;
  }
  AiQuestVanish(game, monster);
}

// ---- row 91 ----

void AiQuestWalkerStep(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context, i32 gx, i32 gy) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  // Value 1 is the stage: 0 not set up, 1 ready to set out, 2 on the way. Value 2 counts the walks
  // asked for again after the first.
  if (v.Value(1) == 0) MonsterAISetVars(context->pControl, 1, 0, 0);
  if (!context->pTarget) {
    v.Idle(10);
    return;
  }
  // Stage and count stand still while the target is 20 or more away, so the walk goes on only in
  // company.
  if (context->nDistance >= 20) {
    v.Idle(40);
    return;
  }
  if (v.Value(1) == 1) {
    AiTaticsWalkToPoint(game, monster, gx, gy);
    v.Value(1) = 2;
    return;
  }
  // The first walk is not counted, so at most four are asked for: one at stage 1 and three here,
  // with value 2 at 0, 1 and 2.
  if (AiTaticsGetPathDistanceToPoint(monster, gx, gy) >= 2 && v.Value(2) < 3) {
    ++v.Value(2);
    AiTaticsSetMoveParams(monster, 1, 0, 0);
    AiTaticsWalkToPoint(game, monster, gx, gy);
    return;
  }
  // Arrived or given up: the quest hears of it all the same.
  AiQuestVanish(game, monster);
  A3Q7OnArrival(game, monster);
}

void AiThinkQuestWalker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  i32 x = 0, y = 0;
  // Without a walk target from the quest the monster only idles, and its stage is not touched.
  if (!A3Q7GetWalkTarget(game, monster, &x, &y)) {
    AiTaticsIdle(game, monster, 10);
    return;
  }
  AiQuestWalkerStep(game, monster, context, x, y);
}

// ---- row 99 ----

void AiThinkCornerFighter(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  monster->dwFlags |= kFlagNoTreasure;
  Unit* t = context->pTarget;
  if (t && context->nDistance < 5) {
    // Value 1 remembers that the opening move was made; it is played once, when a target first
    // comes within 5. Value 2 is the frame after which the next strike may come.
    if (v.Value(1) == 0) {
      v.Value(1) = 1;
      v.Value(2) = v.Now();
      AiTaticsModeOnUnit(game, monster, kModeS2, t);
      return;
    }
    if (context->bInRange && v.Now() > v.Value(2)) {
      const i32 x = UnitGetX(monster), y = UnitGetY(monster), tx = UnitGetX(t), ty = UnitGetY(t);
      // The side of the target picks the blow. A monster at (10, 5) facing a target at (8, 7) has
      // the larger x and the smaller y and uses A1; from the opposite corner it uses A2. On the
      // same spot both tests hold and A1 wins by coming first.
      if (x >= tx && y <= ty) {
        AiTaticsModeOnUnit(game, monster, kModeA1, t);
        v.Value(2) = v.Now() + 35;
      } else if (x <= tx && y >= ty) {
        AiTaticsModeOnUnit(game, monster, kModeA2, t);
        v.Value(2) = v.Now() + 35;
      } else {
        // On the two remaining diagonals neither blow is used; S1 fills in, and the short wait of
        // 5 frames lets the position be tested again soon.
        AiTaticsModeOnUnit(game, monster, kModeS1, t);
        v.Value(2) = v.Now() + 5;
      }
      return;
    }
    AiTaticsModeOnUnit(game, monster, kModeS1, t);
    return;
  }
  // Before the opening move a far target only means waiting; after it the monster keeps S1 up even
  // at a distance.
  if (v.Value(1) == 0 || !t) {
    v.Idle(15);
    return;
  }
  AiTaticsModeOnUnit(game, monster, kModeS1, t);
}

// ---- row 126 ----

void AiThinkRandomSkillBombard(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  Unit* t = context->pTarget;
  // Value 3 is 0 only until the first think gets past this test, so the search along the rooms is
  // certain then and later depends on the roll. Finding the class ends the monster.
  if ((v.Value(3) == 0 || v.Roll(3)) && AiFindClassAlongRooms(game, monster)) {
    if (t)
      AiTaticsModeOnUnit(game, monster, kModeDying, t);
    else
      AiTaticsModeAtPoint(game, monster, kModeDying, 0, 0);
    return;
  }
  if (v.Value(3) == 0) v.Value(3) = 1;
  // Value 3 holds the frame of the last shot, or 1 before the first, and Aip(2) is the least
  // number of frames between shots.
  if (v.Now() >= v.Value(3) + v.Aip(2) && t && v.Roll(v.Aip(1))) {
    // Value 2 is how often the picked skill is still repeated. With Aip(5) at 3 a pick serves four
    // tries: the one that makes it and three that count 3 down to 0. The next try picks anew.
    if (v.Value(2) > 0) {
      --v.Value(2);
    } else {
      v.Value(1) = static_cast<i32>(SeedRoll(&monster->tSeed, 5));
      v.Value(2) = v.Aip(5);
    }
    const i32 index = std::clamp(v.Value(1), 0, 4);
    const i32 span = 2 * v.Aip(4);
    // Spreads the shot around the target: with Aip(4) at 5 the span is 10, and a roll of 0 to 9
    // less 5 gives -5 to 4. A span of 0 skips the roll and leaves the point on the target.
    auto offset = [&] { return (span > 0 ? static_cast<i32>(SeedRoll(&monster->tSeed, span)) : 0) - v.Aip(4); };
    WorldPoint p{UnitGetX(t), UnitGetY(t)};
    p.nX += offset();
    p.nY += offset();
    GameRoom* room = UnitGetRoom(monster);
    // The search works on p itself, so the shot goes to the free spot and not to the rolled one.
    // When none is found value 3 stays as it was, and the next think may try again without a new
    // wait.
    if (!room || !CollisionFindFreeCoordEx(room, &p, 2, 0x805, 3)) {
      v.Idle(15);
      return;
    }
    AiTaticsUseSkill(game, monster, kModeA1, kBombardSkills[index], nullptr, p.nX, p.nY);
    v.Value(3) = v.Now();
    return;
  }
  v.Idle(v.Aip(2));
}

// ---- row 127 ----

void AiThinkPatroller(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  JoinFreeList(game, monster);
  if (Unit* t = context->pTarget) {
    if (context->bInRange) {
      AiTaticsModeOnUnit(game, monster, kModeA1, t);
      AiTaticsThinkAfter(game, monster, v.Aip(1));
      return;
    }
    if (context->nDistance < v.Aip(3) && v.Roll(v.Aip(2))) {
      AiTaticsSetMoveParams(monster, 0, 100, 0);
      AiTaticsRunToUnitQuiet(game, monster, t);
      return;
    }
  }
  const i32 x = UnitGetX(monster), y = UnitGetY(monster);
  auto roll = [&] { return static_cast<i32>(SeedRoll(&monster->tSeed, 20)); };
  // The rolls are stored before the call because C++ doesn't fix the order in which arguments are
  // evaluated; drawn inside the call, x and y could swap their numbers.
  const i32 a = roll(), b = roll();
  // The first choice leads to lower x. From (100, 100) with rolls 5 and 12 it aims at (65, 102).
  if (AiTaticsWalkToPointHold(game, monster, x - 40 + a, y - 10 + b)) return;
  // When that walk fails, the sign picks one side along y and the third try takes the other. From
  // (100, 100) with s at 30 and rolls 4 and 3 the aim is (94, 123).
  const i32 s = (SeedRoll(&monster->tSeed, 2) & 1) ? -30 : 30;
  const i32 c = roll(), d = roll();
  if (AiTaticsWalkToPointHold(game, monster, x - 10 + c, y - 10 + d + s)) return;
  const i32 e = roll(), f = roll();
  if (AiTaticsWalkToPointHold(game, monster, x - 10 + e, y - 10 + f - s)) return;
  v.Idle(15);
}

// ---- row 128 ----

namespace {

struct ChiefScan {
  // Must stay the first member: the scan passes on the address of base, and the callback casts it
  // back to the whole ChiefScan.
  AiSearchRecord base;
  Unit* pFree = nullptr;
};

i32 ChiefScanCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* record) {
  auto* s = reinterpret_cast<ChiefScan*>(record);
  // Once pFree is set the later units fall out here, so the first fitting one is kept even though
  // the callback never stops the scan.
  if (s->pFree || u == monster || u->eType != UNIT_MONSTER || SUnitIsDead(u)) return 0;
  if (SUnitsAreHostile(game, monster, u)) return 0;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(static_cast<i32>(u->dwClassId));
  // The base id is compared, not the class, so the variants of the family fit as well.
  if (!row || row->wBaseId != kTribeFamily || UnitHasState(u, kStateTribeBusy)) return 0;
  if (MonsterTestTypeFlag(u, 0x8)) return 0;
  // Squared distance: 625 is 25 times 25, so a unit exactly 25 away is already too far.
  if (MonsterAIGetDistanceSquared(monster, u) >= 625) return 0;
  s->pFree = u;
  return 0;
}

}  // namespace

void AiThinkTribeChief(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  QuestsAdvanceQuest34(game);
  if (UnitHasState(monster, kStateHeld)) UnitSetState(monster, kStateHeld, 0);
  // A slot counts only when it names a skill and the monster really has that skill.
  auto holds = [&](i32 n) { return v.Skill(n) >= 0 && Own(monster, v.Skill(n)); };
  Unit* t = context->pTarget;
  if (!t) {
    if (holds(1) && AiTaticsWasJustHit(monster))
      AiTaticsSkillAtRandomPoint(game, monster, v.Aip(2), v.Skill(1), v.SkillMode(1));
    else
      v.Idle(25);
    return;
  }
  const i32 d = context->nDistance;
  auto use = [&](i32 n, Unit* at) { return AiTaticsUseSkill(game, monster, v.SkillMode(n), v.Skill(n), at, 0, 0); };
  // From here down the order is the priority. A skill or walk that can't start falls through to
  // the next choice where its result is part of the test.
  if (holds(1) && context->bInRange && v.Roll(v.Aip(1)) &&
      AiTaticsSkillAtRandomPoint(game, monster, v.Aip(2), v.Skill(1), v.SkillMode(1)))
    return;
  if (d < v.Aip(5) && v.Roll(40) && AiTaticsWalkAway(game, monster, t, 5, 1)) return;
  // The unit its skill acts on near the target: the target itself.
  if (v.Skill(3) > 0 && holds(3) && v.Roll(v.Aip(3)) && use(3, t)) return;
  if (v.Skill(4) > 0 && holds(4) && v.Roll(60) && d < 14) {
    use(4, t);
    return;
  }
  // Skill 2 needs a free tribe member near. Without one the chief tries to spawn with skill 5, and
  // failing that wanders.
  if (v.Skill(2) > 0 && v.Roll(v.Aip(4)) && AiTaticsClassHasSkill(monster, v.Skill(2))) {
    ChiefScan scan;
    AiTaticsScanUnits(game, monster, &scan.base, &ChiefScanCallback, 1);
    if (scan.pFree) {
      use(2, scan.pFree);
      return;
    }
    // The class is used only when the monster table reaches that far; -1 marks it as absent for
    // the spawn test.
    const i32 spawnClass = DataTablesGetMonStatsCount() > kTribeSpawnClass ? kTribeSpawnClass : -1;
    GameRoom* room = UnitGetRoom(monster);
    if (v.Skill(5) > 0 && AiCanSpawnAt(game, room, spawnClass, UnitGetX(monster), UnitGetY(monster))) {
      // Set before skill 5 is used, so that the class is already in the control record when the
      // skill runs.
      context->pControl->dwSpawnClass = static_cast<u32>(MonsterGetLevelVariant(room, kTribeFamily));
      use(5, t);
      return;
    }
    AiTaticsWander(game, monster, 6);
    return;
  }
  // A second chance for skill 4, this time without a roll, when nothing above led to an action.
  if (v.Skill(4) > 0 && holds(4) && d < 14 && use(4, t)) return;
  if (v.Roll(60)) AiTaticsWalkStep(game, monster, t);
  v.Idle(5);
}

// ---- row 130 ----

void AiThinkSkillOrMelee(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  Unit* t = context->pTarget;
  if (t && context->bInRange) {
    // A failed roll, in reach or out of it, ends in the idle at the bottom, so the monster pauses
    // between its tries.
    if (v.Roll(v.Aip(1))) {
      AiTaticsModeOnUnit(game, monster, kModeA1, t);
      return;
    }
  } else if (t) {
    if (v.Skill(1) >= 0 && context->nDistance < v.Aip(3) && v.Roll(v.Aip(4))) {
      AiTaticsUseSkill(game, monster, v.SkillMode(1), v.Skill(1), t, 0, 0);
      return;
    }
    if (v.Roll(v.Aip(2))) {
      AiTaticsWalkToUnit(game, monster, t, 0);
      return;
    }
  }
  v.Idle(15);
}

// ---- row 131 ----

BOOL AiCaptiveFreedStep(KGAMEDATA* game, Unit* monster, Unit* goal) {
  if (!game || !monster || !goal) return 0;
  const i32 gx = UnitGetX(goal), gy = UnitGetY(goal);
  // Either sign is enough to finish: the quest already counts the captive as gone, or the goal is
  // nearer than 4.
  if (!QuestsCaptiveHasLeft(game, monster) && AiTaticsGetPathDistanceToPoint(monster, gx, gy) >= 4) {
    const i32 r = AiThinkRoll(monster);
    if (r < 70) {
      AiTaticsMove(game, monster, nullptr, 2, gx, gy, 1, 7);
    } else if (r >= 10) {
      AiTaticsIdle(game, monster, 10);
    } else {
      AiTaticsWander(game, monster, 4);
    }
    return 0;
  }
  // Counted first, because the next call removes the unit. The 1 returned tells the caller that
  // the monster is gone.
  QuestsCaptiveCountLeave(game, monster);
  AiQuestLeaveWorld(game, monster);
  return 1;
}

void AiThinkCaptive(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  Unit* goal = nullptr;
  // True means the quest has taken the captive over: with a goal it heads there, without one it
  // idles below. False means it still waits for a player to free it.
  if (QuestsCaptiveGetGoal(game, monster, &goal)) {
    if (goal) {
      AiCaptiveFreedStep(game, monster, goal);
      return;
    }
  } else {
    Unit* p = AiTaticsFindNearestPlayer(game, monster, nullptr);
    if (p && p != monster && p->eType == UNIT_PLAYER) {
      if (QuestsCaptiveCanBeFreed(game, p, monster)) {
        QuestsCaptiveFree(game, p, monster);
        JoinFreeList(game, monster);
        AiTaticsIdle(game, monster, 25);
        return;
      }
      QuestsCaptiveNotify(game, monster);
      // Holds the message back to roughly one think in ten, so a player standing near is not sent
      // it every time.
      if (SeedRoll(&monster->tSeed, 1000) < 100) {
        u8 m[6] = {0x8A, 1};
        const u32 id = monster->dwUnitId;
        // Writes the unit id lowest byte first, whatever the machine's byte order: 0x12345678
        // becomes 78 56 34 12 in bytes 2 to 5.
        for (i32 i = 0; i < 4; ++i) m[2 + i] = static_cast<u8>(id >> (8 * i));
        if (ClientRecord* client = SUnitGetClient(p)) SCmdSendRecord6(client, m);
      }
    }
  }
  AiTaticsIdle(game, monster, 25);
}

// ---- row 132 ----

void AiThinkQuestRoomCaster(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  GameRoom* room = UnitGetRoom(monster);
  if (room && QuestsQuest35TestFlag17(game) && QuestsQuest35TestWord3(game) == 0 && !UnitHasState(monster, kStateLeft)) {
    // Nothing here records the cast. The monster casts again at every think until the quest's word
    // 3 or its own state changes.
    DungeonSetRoomUnTileAllowed(room, 0);
    AiTaticsUseSkill(game, monster, kModeA1, kRoomCasterSkill, nullptr, UnitGetX(monster), UnitGetY(monster));
    return;
  }
  AiTaticsIdle(game, monster, 25);
}

// ---- row 134 ----

BOOL AiSummonNextSuperUnique(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context, i32 classCode) {
  if (!Ready(game, monster, context)) return 0;
  Skill* own = Own(monster, kSummonSkill);
  if (!own) {
    LogPrintf("[AiSummonNextSuperUnique] monster %u has no record of its summoning skill; it stops",
              monster->dwUnitId);
    return 0;
  }
  // The skill reads its class from the monster's own skill record, so the code has to be in place
  // before the skill is used.
  SkillsSetSkillVar1(own, classCode);
  AiTaticsUseSkill(game, monster, kModeS3, kSummonSkill, nullptr, UnitGetX(monster), UnitGetY(monster) + 13);
  View v{game, monster, context};
  // Value 1 now numbers the next call, value 3 holds the summoner back for 100 frames, and
  // clearing bit 1 makes the next round start with an announcement.
  ++v.Value(1);
  v.Value(3) = v.Now() + 100;
  AiSetValue2Bits(context->pControl, 2, 1);
  AiSetValue2Bits(context->pControl, 1, 0);
  return 1;
}

namespace {

// The super-unique row of the summoner's n-th call; -1 when the table lacks it.
i32 SummonRow(i32 n) {
  // Calls run from 0 to 4; call 2 takes number 63. The number is looked up for its row in the
  // table, and a row past the table's end counts as missing.
  if (n < 0 || n >= 5) return -1;
  const i32 row = sgtDataTables.awSuperUniqueByHcIdx[kSuperUniqueNumbers[n]];
  return row < sgtDataTables.nNumSuperUniques ? row : -1;
}

}  // namespace

void AiThinkSuperUniqueSummoner(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  if (!context->pMonStats) {
    v.Idle(10);
    return;
  }
  // Value 3 is the frame before which nothing is done. The idle is as long as the rest of the
  // wait, so one think is enough to bridge it.
  if (v.Now() < v.Value(3)) {
    v.Idle(v.Value(3) - v.Now());
    return;
  }
  AiSearchRecord friends;
  friends.nRange = 64;
  AiTaticsScanUnits(game, monster, &friends, nullptr, 3);
  // As long as the scan finds a friend no new call is made, which keeps the waves apart. Meanwhile
  // the summoner only uses its first skill.
  if (friends.pBest) {
    Unit* t = context->pTarget;
    const i32 s1 = v.Skill(1);
    const SkillsRecord* rec = s1 >= 1 ? DataTablesGetSkillsRecord(s1) : nullptr;
    if (t && rec) {
      // The skill is held back while its state is on the summoner or on the target, so a running
      // effect is not renewed. A negative state number means the skill has none on that side.
      const bool carried = (rec->nAurastate >= 0 && UnitHasState(monster, rec->nAurastate)) ||
                           (rec->nAuratargetstate >= 0 && UnitHasState(t, rec->nAuratargetstate));
      if (!carried && v.Roll(v.Aip(1))) {
        AiTaticsUseSkill(game, monster, v.SkillMode(1), s1, t, 0, 0);
        return;
      }
    }
    v.Idle(10);
    return;
  }
  MonsterAiControl* c = context->pControl;
  // A round takes two passes: bit 1 off announces and waits 250 frames, bit 1 on summons. After
  // the fifth summons value 1 is 5, so one more announcement comes without a preload, and the pass
  // after it changes the class.
  if (!AiTestValue2Bits(c, 1)) {
    if (v.Value(1) < 5) {
      const i32 row = SummonRow(v.Value(1));
      const SuperUniquesRecord* su = row >= 0 ? &sgtDataTables.ptSuperUniques[row] : nullptr;
      if (!su || su->nClass < 0) {
        LogPrintf("[AiThinkSuperUniqueSummoner] monster %u: no super-unique for call %d; it waits",
                  monster->dwUnitId, v.Value(1));
        return;
      }
      SUnitMsgQueueMonsterPreload(monster, static_cast<u32>(su->nClass));
      if (su->nClass == 62) SUnitMsgQueueMonsterPreload(monster, 23);
      if (su->nClass == 105) SUnitMsgQueueMonsterPreload(monster, 381);
    }
    AiTaticsUseSkill(game, monster, kModeS3, kAnnounceSkill, monster, 0, 0);
    AiSetValue2Bits(c, 1, 1);
    v.Value(3) = v.Now() + 250;
    SUnitSetEventId(monster, 16, 0);
    return;
  }
  if (v.Value(1) < 5) {
    const i32 row = SummonRow(v.Value(1));
    if (row < 0) {
      LogPrintf("[AiThinkSuperUniqueSummoner] monster %u: no super-unique for call %d; it waits",
                monster->dwUnitId, v.Value(1));
      return;
    }
    // Adding the size of the monster table puts the code past the last plain class: with 700
    // classes, row 40 becomes 740, which can't be taken for a monster class.
    AiSummonNextSuperUnique(game, monster, context, row + DataTablesGetMonStatsCount());
    return;
  }
  // On failure the bits and value 1 are unchanged, so the next think comes straight back here and
  // tries again.
  if (!MonsterChangeClass(game, monster, kSummonerClass, 1)) {
    v.Idle(5);
    return;
  }
  // The new class came with its own AI record: the old one is gone.
  context->pControl = AiGeneralGetControl(monster);
  if (context->pControl) MonsterAIAssign(game, monster, context->pControl, 0);
  UnitSetState(monster, kStateSummonerDone, 1);
  // The list ties the class number to the state, so the two belong together on the unit. Without a
  // list the state set above stands alone.
  if (StatList* list = StatsAllocList(monster->pMemPool, 0, 0, monster->eType, monster->dwUnitId, __FILE__, __LINE__)) {
    StatsListSetState(list, kStateSummonerDone);
    StatsListSetStatValue(list, kStatSummonerClass, kSummonerClass, 0);
    StatsListLinkToUnit(monster, list, 1);
  }
  AiTaticsIdle(game, monster, 5);
}

// ---- row 136 ----

void AiThinkCompanion(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  Unit* t = context->pTarget;
  if (!t) {
    v.Idle(25);
    return;
  }
  if ((t->eType == UNIT_PLAYER || t->eType == UNIT_MONSTER) && t->dwMode == kModeNeutral) {
    // Counts thinks in a row with the target standing neutral; any other mode starts over. With
    // Aip(2) at 3 the fourth such think uses the skill.
    if (++v.Value(1) > v.Aip(2)) {
      v.Value(1) = 0;
      AiTaticsUseSkill(game, monster, kModeA1, kCompanionSkill, t, 0, 0);
      return;
    }
  } else {
    v.Value(1) = 0;
  }
  // Far behind, it jumps to its target instead of walking. When the teleport fails it goes on to
  // the walk below.
  if (context->nDistance > v.Aip(3)) {
    if (SUnitTeleport(game, monster, UnitGetRoom(t), UnitGetX(t), UnitGetY(t), 0, 0)) {
      v.Idle(25);
      return;
    }
  }
  if (context->nDistance > v.Aip(1)) {
    AiTaticsWalkStep(game, monster, t);
    return;
  }
  v.Idle(25);
}

// ---- row 137 ----

namespace {

// The first unit within 26 the guard's skill may act on: a living,
// targetable unit hostile to it.
i32 SkillTargetCallback(KGAMEDATA* game, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u == monster || !Living(u) || !AiTaticsIsValidTarget(game, monster, u)) return 0;
  if (!SUnitsAreHostile(game, monster, u)) return 0;
  const i32 d = UnitGetDistance(monster, u);
  if (d >= 26) return 0;
  s->pBest = u;
  s->nBestDistance = d;
  // The 1 ends the scan, so the unit kept is the first that fits and not necessarily the nearest.
  return 1;
}

}  // namespace

void AiThinkSkillGuard(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  Unit* t = context->pTarget;
  if (t && context->bInRange) {
    AiTaticsModeOnUnit(game, monster, kModeA1, t);
    return;
  }
  AiSearchRecord s;
  AiTaticsScanUnits(game, monster, &s, &SkillTargetCallback, 1);
  if (!s.pBest) {
    // With nobody for the skill, a target nearer than Aip(1) is still kept at a distance. Only the
    // low byte of Aip(2) counts for the walk: 0x105 gives 5.
    if (!t || context->nDistance >= v.Aip(1))
      v.Idle(25);
    else
      AiTaticsWalkAway(game, monster, t, v.Aip(2) & 0xFF, 0);
    return;
  }
  // The range is tested against the unit found by the scan, which may be another than the
  // context's target.
  if (UnitIsInAttackRange(monster, s.pBest, 0))
    AiTaticsUseSkill(game, monster, kModeS1, kGuardSkill, s.pBest, 0, 0);
  else
    AiTaticsWalkStep(game, monster, s.pBest);
}

// ---- row 138 ----

namespace {

i32 ExitObjectCallback(KGAMEDATA*, Unit* monster, Unit* u, AiSearchRecord* s) {
  if (u->eType != UNIT_OBJECT || static_cast<i32>(u->dwClassId) != kExitObjectClass) return 0;
  const i32 d = UnitGetDistance(monster, u);
  // Keeps the nearest exit object closer than 25; returning 0 lets the scan compare them all.
  if (d >= 25 || d >= s->nBestDistance) return 0;
  s->pBest = u;
  s->nBestDistance = d;
  return 0;
}

}  // namespace

void AiThinkExitSeeker(KGAMEDATA* game, Unit* monster, MonsterAiThinkContext* context) {
  if (!Ready(game, monster, context)) return;
  View v{game, monster, context};
  AiSearchRecord s;
  AiTaticsScanUnits(game, monster, &s, &ExitObjectCallback, 1);
  if (!s.pBest) {
    v.Idle(25);
    return;
  }
  // nBestDistance was filled by the callback along with pBest, so it is the distance to this very
  // exit.
  if (s.nBestDistance >= v.Aip(1)) {
    AiTaticsSetMoveParams(monster, 1, 0, 0);
    AiTaticsWalkStep(game, monster, s.pBest);
    return;
  }
  // The quest and the state come first, while the unit still exists; the last call removes it.
  QuestsAdvanceQuest36(game);
  UnitSetState(monster, kStateLeft, 1);
  AiQuestLeaveWorld(game, monster);
}
