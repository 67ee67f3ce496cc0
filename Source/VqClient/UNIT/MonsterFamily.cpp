// The classes and families of monsters with effects of their own on the
// client. Each table row is keyed by a fixed class or family number.
#include "VqClient/UNIT/MonsterFamily.h"

#include "Corbel/Src/LogManager.h"
#include "VqClient/ENGINE/GfxOverlay.h"
#include "VqClient/ENGINE/Particle.h"
#include "VqClient/GAME/Game.h"
#include "VqClient/SKILLS/Skills.h"
#include "VqClient/Sound/SoundPlay.h"
#include "VqClient/UNIT/CUnit.h"
#include "VqClient/UNIT/Missile.h"
#include "VqClient/UNIT/Monster.h"
#include "VqClient/UNIT/UnitMode.h"
#include "VqCommon/COLLISN/Collision.h"
#include "VqCommon/DATATBLS/MonStats.h"
#include "VqCommon/DATATBLS/MonStats2.h"
#include "VqCommon/DUNGEON/Dungeon.h"
#include "VqCommon/Monsters/MonsterVolley.h"
#include "VqCommon/Monsters/Monsters.h"
#include "VqCommon/PATH/Path.h"
#include "VqCommon/RANDOM/Seed.h"
#include "VqCommon/Stats/UnitState.h"
#include "VqCommon/UNITS/UnitMode.h"
#include "VqCommon/UNITS/UnitPosition.h"
#include "VqCommon/UNITS/UnitRoom.h"
#include "VqCommon/UNITS/UnitSearch.h"
#include "VqCommon/UNITS/Units.h"

namespace {

// Lift passes this size to PathSetUnitSize; commands 14 and 10 of MonsterClientBurrow put the size
// back to 1.
constexpr i32 kFootprintLifted = 5;
constexpr i32 kBlockMaskStanding = 0x3C01;
// The same bits are cleared on command 12 and set again on 14 or 10, so both sides must keep using
// this one constant.
constexpr u16 kBurrowCollision = 0x1000 | 0x100;
constexpr u32 kBurrowFlags = UNIT_FLAG_SELECTABLE | UNIT_FLAG_ATTACKABLE | 0x8;
constexpr i32 kStateShatterIce = 184, kStateFrozen = 1;
constexpr i32 kGuardPostFamily = 298, kVolleyFamily = 63;
constexpr u32 kModeSequence = 14;

UnitPath* PathOf(Unit* unit) { return unit ? static_cast<UnitPath*>(unit->hPath) : nullptr; }

bool IsMonster(const Unit* unit) { return unit && unit->eType == UNIT_MONSTER; }

void Overlay(Unit* unit, i32 overlay) { ClientUnitAddOverlay(unit, overlay, 0); }

// May return null, so a caller that goes on to use the missile has to test it first.
Unit* MissileOnSquare(Unit* unit, i32 missile) {
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  return ClientCreateMissileAtPoint(unit, missile, x, y, 0, 1);
}

void Sound(Unit* unit, i32 row) { SoundPlayAtUnit(row, unit, 0, 0, 0); }

// The unit stands off the ground: nothing blocks it and it blocks nothing.
void Lift(Unit* unit) {
  // PathOf may give null here; the callers check for a path before they call.
  PathSetUnitSize(unit, kFootprintLifted);
  PathSetBlockMask(PathOf(unit), 0);
}

// Puts the unit straight into MONMODE_DEAD, past MONMODE_DEATH. MonsterClientFamilyDeath must
// clear its dies flag after this, or its last line would start the death mode on the hidden unit.
void HideAtOnce(Unit* unit) {
  unit->dwFlagsEx |= UNIT_FLAGEX_HIDDEN;
  unit->dwFlags |= UNIT_FLAG_NO_SHADOW;
  ClientUnitSetModeNoOverlay(unit, MONMODE_DEAD);
}

// The death overlay by family, -1 for the families that do more or nothing.
// clang-format off
struct FamilyOverlay {
  i32 family;
  i32 overlay;
};
// MonsterClientFamilyDeath walks the whole table without stopping at a match, so a family listed
// twice would get both overlays. A family that also has a case in the switch there would get the
// effects of both.
constexpr FamilyOverlay kDeathOverlays[] = {
    {118, 184},  // the burning walker
    {127, 79},
    {238, 78},
    {247, 82},
    {258, 157}, {261, 157},
    {310, 187}, {311, 187}, {312, 187},
    {360, 185}, {558, 185},
    {417, 271}, {418, 271},
    {469, 229}, {474, 229},
};
// The effect missiles of the flickering classes, by roll modulo 5.
constexpr i32 kRandomEffects[5] = {406, 410, 415, 418, 421};
// The eight-step direction a post looks along, turned by two steps.
constexpr i32 kGuardTurn[8] = {6, 7, 0, 1, 2, 3, 4, 5};
// The death sound of the four-voiced family, by eight-step direction modulo 4.
constexpr i32 kFourVoices[4] = {1308, 1311, 1314, 1317};
// clang-format on

}  // namespace

// Keyed by class id, whereas MonsterClientFamilyDeath is keyed by family and looks at the class
// only inside some cases.
void MonsterClientClassInitHook(Unit* unit, u32 classId) {
  if (!IsMonster(unit)) return;
  UnitPath* path = PathOf(unit);
  switch (classId) {
    case 157:
    case 158:
    case 319:
      if (path) Lift(unit);
      break;
    case 331:
      if (path) {
        // The target goes in first, because the facing call is given no target of its own.
        PathSetTargetUnit(path, GetPlayerUnit());
        ClientUnitFaceTarget(unit, 1);
      }
      break;
    case 344:
      if (Unit* control = GetPlayerUnit(); control && path) {
        // This advances the player's own seed, not the monster's, so it shifts whatever is rolled
        // from that seed next.
        SeedStep(&control->tSeed);
        // Turning is enabled just for this one change and left disabled afterwards. The mask keeps
        // the direction in 0..63: a low byte of 0xC5 gives 5.
        PathSetTurnEnabled(path, 1);
        PathSetDirection(path, static_cast<i32>(control->tSeed.dwLow & 0xFF) & 0x3F);
        PathSetTurnEnabled(path, 0);
      }
      break;
    case 413:
      if (Unit* missile = MissileOnSquare(unit, 392)) UnitSetOwnerRef(missile, unit);
      break;
    case 497:
    case 498:
    case 499:
    case 500:
      MonsterClientSpawnRandomEffect(unit);
      break;
    case 570:
      MissileOnSquare(unit, 613);
      break;
    default:
      break;
  }
}

// Gives the direction (0..63) of a post that has the unit exactly three steps away on its turned
// side. 0 means no match, so a post at direction 0 reads the same as none.
i32 MonsterFindGuardDirection(Unit* unit, Unit* candidate) {
  if (!IsMonster(unit) || !IsMonster(candidate) || candidate == unit) return 0;
  if (MonsterGetBaseId(candidate) != kGuardPostFamily || UnitGetDistance(unit, candidate) > 1) return 0;
  const i32 direction = static_cast<i32>(UnitGetDirection(candidate)) & 0x3F;
  i32 dx, dy;
  // An eight-step value of 3 becomes 1, and 1 becomes 7. With offsets of (1, 0), a post on (10,
  // 20) then matches only a unit on (13, 20).
  DirectionGetOffsets(kGuardTurn[DirectionConvert64To8(direction) & 7], &dx, &dy);
  i32 ux, uy, cx, cy;
  ClientUnitGetSquare(unit, &ux, &uy);
  ClientUnitGetSquare(candidate, &cx, &cy);
  return ux == cx + 3 * dx && uy == cy + 3 * dy ? direction : 0;
}

namespace {
struct GuardSearch {
  Unit* unit;
  GameRoom* room;
  i32 found;
};
// TryPost receives only the candidate, so the running search reaches it through this pointer. It
// points at a local of MonsterFindGuardDirectionNear and is null outside a search.
GuardSearch* gSearch = nullptr;

bool Near(GameRoom* a, GameRoom* b) { return a && b && (a == b || DungeonRoomsTouch(a, b)); }

void TryPost(Unit* candidate) {
  // The first nonzero direction stays; the walk still visits the remaining monsters, but they
  // change nothing.
  if (gSearch->found == 0 && Near(gSearch->room, UnitGetRoom(candidate)))
    gSearch->found = MonsterFindGuardDirection(gSearch->unit, candidate);
}
}  // namespace

i32 MonsterFindGuardDirectionNear(Unit* unit) {
  GameRoom* room = IsMonster(unit) ? UnitGetRoom(unit) : nullptr;
  // A call made while a search is running returns 0 instead of replacing that search's state.
  if (!room || gSearch) return 0;
  GuardSearch search{unit, room, 0};
  gSearch = &search;
  ClientForEachMonsterUnit(TryPost);
  gSearch = nullptr;
  return search.found;
}

void MonsterClientSpawnRandomEffect(Unit* unit) {
  if (!IsMonster(unit)) return;
  // A roll of 2 picks missile 415.
  const i32 missile = kRandomEffects[SeedRoll(&unit->tSeed, 5)];
  Unit* effect = MissileOnSquare(unit, missile);
  if (!effect) return;
  UnitSetOwnerRef(effect, unit);
  // The link back from monster to effect is what MonsterClientRunOwnerMissileHit follows, so both
  // owner references are needed.
  UnitSetOwnerRef(unit, effect);
  ParticleCreate(effect);
  ParticleSetFollowOwner(effect, 1);
  effect->dwFlagsEx |= UNIT_FLAGEX_HIDDEN;
}

void MonsterClientRunOwnerMissileHit(Unit* unit) {
  if (!unit) return;
  Unit* owner = UnitGetOwnerUnit(unit);
  if (!owner || owner->eType != UNIT_MISSILE) {
    LogPrintf("Monster %u: its owner is no missile, so there is no missile hit to run.", unit->dwUnitId);
    return;
  }
  // The effect missile bursts as against a wall and goes.
  MissileCltHitDispatch(owner, nullptr, 1);
}

void MonsterClientFamilyDeath(Unit* unit, i32 family) {
  if (!IsMonster(unit)) return;
  // Stays true for families that end in the ordinary death mode. A case that sets a mode itself
  // must clear it, or the last line would override that mode.
  bool dies = true;
  for (const FamilyOverlay& row : kDeathOverlays)
    if (row.family == family) Overlay(unit, row.overlay);
  switch (family) {
    case 110:
      Overlay(unit, 146);
      ClientUnitSetMode(unit, MONMODE_DEATH);
      dies = false;
      // A unit still in the air is sent down to height 0; one already on the ground keeps its
      // particle untouched.
      if (ParticleGetHeight(unit) != 0) {
        ParticleRestart(unit);
        ParticleSetLimitAbove(unit, 0);
        ParticleSetVelocity(unit, 0, 0, -16, 1);
        ParticleSetLimit(unit, 0, 0, 0, 0);
      }
      break;
    case 190:
      // Only a death out of the sequence mode is special; from other modes the family dies the
      // ordinary way. The frame is written after the mode change so that the change cannot
      // overwrite it.
      if (unit->dwMode == kModeSequence) {
        ClientUnitSetModeQuiet(unit, MONMODE_DEATH);
        unit->nAnimFrame = 0xE00;
        dies = false;
      }
      break;
    case 212:
      Overlay(unit, 188);
      Overlay(unit, 189);
      break;
    case 284: {
      ClientModeParams p{{216, 0, 0, 0, 1, 0, 0}};
      MonsterClientSetMode(unit, 21, &p);
      dies = false;
      break;
    }
    case 351:
    case 352:
    case 353:
      // Clearing comes first, or it would take away the overlay added next.
      GfxUnitRemoveAllOverlays(unit);
      // Class 351 gives overlay 178, class 353 gives 180.
      Overlay(unit, unit->dwClassId - 173);
      break;
    case 356:
      ClientSkillMissileToTarget(unit, 328, 0, 1);
      break;
    case 425:
    case 426:
    case 427:
      MissileOnSquare(unit, 470);
      ClientUnitSetMode(unit, MONMODE_DEATH);
      Sound(unit, 790);
      dies = false;
      break;
    case 441:
      // Adds half a turn and wraps at 64: direction 40 becomes 72, then 8.
      if (UnitPath* path = PathOf(unit)) PathSetNewDirection(path, (PathGetNewDirection(path) + 32) & 0x3F);
      break;
    case 453:
      // Opposite directions share a sound: 8 gives step 1 and 40 gives step 5, both index 1, sound
      // 1311.
      Sound(unit, kFourVoices[(UnitGetDirection(unit) >> 3) % 4]);
      break;
    case 461:
      Overlay(unit, 204);
      Sound(unit, 2419);
      break;
    case 497:
      // The family holds several classes; one not named here dies without an overlay.
      if (unit->dwClassId == 497 || unit->dwClassId == 499) Overlay(unit, 225);
      if (unit->dwClassId == 498) Overlay(unit, 226);
      break;
    case 570:
      MissileOnSquare(unit, 614);
      [[fallthrough]];
    case 559:
      HideAtOnce(unit);
      dies = false;
      break;
    default:
      break;
  }
  if (dies) ClientUnitSetMode(unit, MONMODE_DEATH);
}

// Command 12 lifts the unit and makes it unselectable and unattackable; 14 and 10 undo that, and
// other commands do nothing. Room and path are optional, and each part is skipped without its own.
void MonsterClientBurrow(Unit* unit, u32 command) {
  if (!IsMonster(unit)) return;
  GameRoom* room = UnitGetRoom(unit);
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  UnitPath* path = PathOf(unit);
  if (command == 12) {
    unit->dwFlags &= ~kBurrowFlags;
    if (room) CollisionClearFlagsAt(room, x, y, kBurrowCollision);
    if (path) Lift(unit);
    // The height test keeps a repeated command 12 from restarting the rise of a unit already in
    // the air.
    if (ParticleGetHeight(unit) == 0 && ParticleCreate(unit)) {
      ParticleRestart(unit);
      ParticleSetLimitAbove(unit, 1);
      ParticleSetVelocity(unit, 0, 0, 2, 1);
      ParticleSetLimit(unit, 0, 0, 160, 0);
    }
  } else if (command == 14 || command == 10) {
    unit->dwFlags |= kBurrowFlags;
    if (room) CollisionSetFlagsAt(room, x, y, kBurrowCollision);
    if (path) {
      PathSetUnitSize(unit, 1);
      PathSetBlockMask(path, kBlockMaskStanding);
    }
    if (ParticleGetHeight(unit) != 0) {
      ParticleRestart(unit);
      ParticleSetLimitAbove(unit, 0);
      // Comes down at 8 against the 2 of the rise, so four times as fast, and stops at 0.
      ParticleSetVelocity(unit, 0, 0, -8, 1);
      ParticleSetLimit(unit, 0, 0, 0, 0);
    }
  }
}

void MonsterClientShatter(Unit* unit) {
  if (!IsMonster(unit)) return;
  i32 pieces[2] = {427, 426};
  // The first pair of pieces remains only with the shatter state and without the frozen one.
  // Otherwise the first piece follows the monster's height: height 2 gives 273, and a missing
  // record counts as height 0.
  if (!UnitHasState(unit, kStateShatterIce) || UnitHasState(unit, kStateFrozen)) {
    const MonStats2Record* row2 = DataTablesGetMonStats2Record(unit->dwClassId);
    pieces[0] = 271 + (row2 ? row2->nHeight : 0);
    pieces[1] = 275;
  }
  i32 x, y;
  ClientUnitGetSquare(unit, &x, &y);
  for (const i32 missile : pieces) {
    ClientMissileParams p{};
    p.flags = CLT_MISSILE_RANDOM_FACING | CLT_MISSILE_TARGET_POINT;
    p.owner = p.source = unit;
    p.missile = missile;
    p.targetX = x;
    p.targetY = y;
    p.level = 1;
    ClientCreateMissile(&p);
  }
}

void MonsterClientFireVolley(Unit* unit, i32 missile, i32 targetX, i32 targetY) {
  if (!IsMonster(unit) || MonsterGetBaseId(unit) != kVolleyFamily) return;
  const MonStatsRecord* row = DataTablesGetMonStatsRecord(unit->dwClassId);
  if (!row) return;
  // Keeps the index within the three difficulty columns; a value of 3 or more reads column 0.
  const u32 d = ClientGetDifficulty() < 3 ? ClientGetDifficulty() : 0;
  MonsterVolleyShot shots[MONSTER_VOLLEY_MAX_SHOTS];
  // The offsets come from the unit id and the table parameter, with no seed handed in. An offset
  // of (2, -1) on target (50, 60) fires at (52, 59).
  const i32 n = MonsterVolleyOffsets(unit->dwUnitId, row->nAiParam[2][d], shots);
  for (i32 i = 0; i < n; ++i)
    ClientCreateMissileFromUnit(unit, missile, targetX + shots[i].dx, targetY + shots[i].dy, 0, 1);
}
